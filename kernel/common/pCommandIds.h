/*
 * Names every command code as an inline constant, so forms and the catalogue refer to codes by
 * name. Most codes sit in hundreds by area: 1xx master data, 2xx business, 3xx storage, 4xx
 * statistics, 5xx members, 6xx system. ChangePassword, the label buttons and the report buttons
 * fall outside this scheme. A code is also a rights code, so changing a number changes which
 * stored rights lines grant the command.
 */
#pragma once
// The command codes by name. A code is also a rights code, so a form never types the number:
// it names the command here, and the catalogue (pCommandCatalog.cpp) declares the row with
// the same name. tst_commands checks that every name is a row of the catalogue.
namespace CommandId {
// System
inline constexpr int ChangePassword = 61;
// ChangePassword above, at 61, is below 100 and so open to every operator. The 6xx codes are
// usable only when granted.
inline constexpr int SystemSettings = 601;
inline constexpr int OperatorManagement = 602;
inline constexpr int SystemLog = 603;
inline constexpr int DatabaseClean = 604;
// DatabaseBackup, DatabaseRestore and PluginMenu carry the same values as BackupCommand,
// RestoreCommand and PluginMenuCommand in pCommandCatalog.h, so each pair must change together.
inline constexpr int DatabaseBackup = 605;
inline constexpr int DatabaseRestore = 606;
inline constexpr int PromotionSettings = 607;
inline constexpr int CompanyInfo = 609;
inline constexpr int PluginMenu = 611;

// Master data
inline constexpr int GoodsCategories = 101;
inline constexpr int GoodsList = 102;
inline constexpr int BarcodeLabels = 103;
inline constexpr int StaffList = 104;
inline constexpr int SupplierList = 105;
inline constexpr int PaymentModes = 106;
inline constexpr int StorageChangeTypes = 107;
inline constexpr int StorageList = 108;
inline constexpr int IncomeExpenseTypes = 109;
inline constexpr int MasterAdd = 110;
inline constexpr int MasterEdit = 111;
inline constexpr int MasterDelete = 112;
inline constexpr int MasterExport = 113;
inline constexpr int MasterPrint = 114;
// The label window's buttons use 812 to 814 rather than 1xx codes, though the catalogue files them
// under master data.
inline constexpr int LabelsSelectAll = 812;
inline constexpr int LabelsSelectNone = 813;
inline constexpr int LabelsPrint = 814;

// Business
inline constexpr int Purchase = 201;
inline constexpr int PurchaseReturn = 202;
inline constexpr int PurchaseQuery = 203;
inline constexpr int SupplierPayment = 204;
inline constexpr int SupplierPaymentQuery = 205;
// Must equal PosSaleCommand (206) in pCommandCatalog.h. Likewise OpenDrawer below must equal
// OpenDrawerCommand (220).
inline constexpr int PosSale = 206;
inline constexpr int SalesQuery = 209;
inline constexpr int MemberCollection = 210;
inline constexpr int MemberCollectionQuery = 211;
inline constexpr int OtherIncome = 212;
inline constexpr int OtherExpense = 213;
inline constexpr int IncomeExpenseQuery = 214;
inline constexpr int SupplierPrepay = 215;
inline constexpr int SupplierPrepayQuery = 216;
inline constexpr int DesignDocumentReport = 217;
inline constexpr int DeleteRecordExportReport = 218;
inline constexpr int PrintMemberConsumeReport = 219;
// The counter's key that opens the cash drawer without a sale.
inline constexpr int OpenDrawer = 220;

// Storage
inline constexpr int Stocktake = 301;
inline constexpr int OtherStockChange = 303;
inline constexpr int SplitAssembly = 304;
inline constexpr int StocktakeQuery = 305;
inline constexpr int TransferQuery = 306;
inline constexpr int OtherStockChangeQuery = 307;
inline constexpr int SplitAssemblyQuery = 308;
inline constexpr int StockWarning = 309;
inline constexpr int CurrentStock = 310;
inline constexpr int DeleteStorageDocument = 311;

// Statistics
inline constexpr int PurchaseStatistics = 401;
inline constexpr int PurchaseLines = 402;
inline constexpr int SupplierPurchaseSummary = 403;
inline constexpr int SalesStatistics = 404;
inline constexpr int SalesLines = 405;
inline constexpr int MemberConsumeSummary = 406;
inline constexpr int StaffSales = 408;
inline constexpr int BusinessStatistics = 409;
inline constexpr int PaymentModeStatistics = 410;
inline constexpr int GoodsTrack = 411;
inline constexpr int StaffCommission = 412;
inline constexpr int UnsoldGoods = 413;
inline constexpr int ShiftLog = 414;
// The report windows' export and print buttons take the two largest codes, so AllCommandCodes ends
// with 2003 and 2004.
inline constexpr int ReportExport = 2003;
inline constexpr int ReportPrint = 2004;

// Members
inline constexpr int MemberList = 501;
inline constexpr int MemberCategories = 502;
inline constexpr int MemberLevels = 503;
inline constexpr int MemberStates = 504;
inline constexpr int PointsExchange = 505;
inline constexpr int PointsExchangeQuery = 506;
inline constexpr int PointsAdjust = 507;
// Member codes do not follow menu order: the catalogue lists MemberAdd first although it is 508.
inline constexpr int MemberAdd = 508;
inline constexpr int MemberEdit = 509;
inline constexpr int MemberDelete = 510;
inline constexpr int MemberRecharge = 511;
inline constexpr int MemberChangeCard = 512;
inline constexpr int MemberTransfer = 513;
inline constexpr int PointsClear = 514;
inline constexpr int RechargeBonus = 515;
inline constexpr int RechargeList = 516;
inline constexpr int MemberImportExport = 517;
inline constexpr int MemberPrint = 518;
inline constexpr int MemberBatchAdd = 519;
} // namespace CommandId
