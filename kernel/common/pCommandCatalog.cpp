/*
 * Builds the command catalogue once, as a list of rows in menu order, and answers every lookup
 * from that list. buildCatalog drives a Builder that appends one row per call and carries the
 * current group and sub-group into each new row. Chained calls (sep, operName, page) then adjust
 * the row just appended. CommandCatalog keeps the result in a function-local static, so every
 * query below scans the same list, and pointers into it stay valid after the first call.
 * ModuleLibraries is a separate static table of the libraries that Form rows name through
 * ModuleKey.
 */
#include "pCommandCatalog.h"

#include "pCommandIds.h"

#include <algorithm>

namespace {

// Adds rows under the current group; each call returns the row for the placements that follow.
class Builder {
public:
    explicit Builder(QList<TCommandRow> &rows)
        : m_rows(rows)
    {
    }

    // Starts a new group and resets the sub-group to `sub` or to empty. Buttons added straight
    // after a group call therefore sit directly under the group node, as DesignDocumentReport does
    // in 业务处理 and DeleteStorageDocument does in 库存管理.
    void group(const char16_t *g, const char16_t *sub = nullptr)
    {
        m_group = QString::fromUtf16(g);
        m_sub = sub ? QString::fromUtf16(sub) : QString();
    }
    // Changes only the sub-group. It holds for every later row until the next group or sub call.
    void sub(const char16_t *s) { m_sub = QString::fromUtf16(s); }

    // A command of the main menu that opens a form.
    Builder &menu(int code, const char16_t *caption, const char16_t *key, const char *cls, int tag = 0)
    {
        // add appends the row first, so last() below is that new row, and menu fills its own
        // fields on it afterwards.
        add(code, TCommandKind::Form, caption);
        TCommandRow &r = m_rows.last();
        r.InMenu = true;
        r.ModuleKey = QString::fromUtf16(key);
        r.FormClass = QString::fromLatin1(cls);
        r.OpenTag = tag;
        return *this;
    }
    // A command that opens a form but has no menu item (a page button at most).
    Builder &hidden(int code, const char16_t *caption, const char16_t *key, const char *cls, int tag = 0)
    {
        // Reuses menu and then clears InMenu, so a hidden row differs from a menu row only there.
        // It can still take page placements, as MemberBatchAdd and GoodsTrack do.
        menu(code, caption, key, cls, tag);
        m_rows.last().InMenu = false;
        return *this;
    }
    // A command the main window handles itself.
    Builder &own(int code, const char16_t *caption, bool inMenu)
    {
        add(code, TCommandKind::Own, caption);
        m_rows.last().InMenu = inMenu;
        return *this;
    }
    // A coded button inside a form.
    Builder &button(int code, const char16_t *caption)
    {
        // A Button row keeps InMenu false and gets no ModuleKey, FormClass or tag.
        add(code, TCommandKind::Button, caption);
        return *this;
    }

    // sep, operName and page change whatever row was appended last. They only make sense chained
    // onto the call that added that row, and the list must already hold a row.
    Builder &sep()
    {
        m_rows.last().SeparatorBefore = true;
        return *this;
    }
    Builder &operName()
    {
        m_rows.last().PassOperName = true;
        return *this;
    }
    // A row may take several placements: CurrentStock gets one on the storage page and one on the
    // statistics page.
    Builder &page(int page, int row, int column, const char16_t *caption, const char *icon)
    {
        m_rows.last().Pages.append({page, row, column, QString::fromUtf16(caption), QString::fromLatin1(icon)});
        return *this;
    }

private:
    // Each new row copies the current group and sub-group by value, so a later group or sub call
    // leaves rows already added untouched.
    void add(int code, TCommandKind kind, const char16_t *caption)
    {
        TCommandRow r;
        r.Code = code;
        r.Kind = kind;
        r.Group = m_group;
        r.SubGroup = m_sub;
        r.Caption = QString::fromUtf16(caption);
        m_rows.append(r);
    }

    QList<TCommandRow> &m_rows;
    QString m_group;
    QString m_sub;
};

// Pages: 0 business, 1 storage, 2 statistics, 3 members, 4 master data, 5 system.
// Purchase and sales documents share one form each; the sign of the opening tag tells the
// direction (1 purchase / income, -1 return / expense), the query forms take their mode from it.
QList<TCommandRow> buildCatalog()
{
    using namespace CommandId;
    QList<TCommandRow> rows;
    Builder b(rows);
    // Module keys name the library in ModuleLibraries, not the menu group. The storage and
    // statistics groups therefore still open their forms from the 业务处理 library.
    const char16_t *master = u"基础资料";
    const char16_t *trade = u"业务处理";
    const char16_t *member = u"会员管理";
    const char16_t *sys = u"系统设置";

    // The order of the group calls fixes the menu order and the order CommandGroups returns.
    b.group(u"系统设置");
    b.menu(SystemSettings, u"系统设置", sys, "TSysConfFrm").page(5, 0, 0, u"系统设置", "settings");
    b.menu(CompanyInfo, u"单位信息设置", sys, "TCompanyInfoSetFrm").page(5, 0, 3, u"单位信息设置", "company");
    b.own(DatabaseBackup, u"数据库备份", true).sep();
    b.own(DatabaseRestore, u"数据库恢复", true);
    b.menu(SystemLog, u"系统日志", sys, "TSysLogFrm").sep().page(5, 0, 2, u"系统日志", "syslog");
    // Sits in the system menu but opens its form from the 促销管理 library.
    b.menu(PromotionSettings, u"促销设置", u"促销管理", "TProMngFrm").page(5, 1, 0, u"促销管理", "promotion");
    b.menu(OperatorManagement, u"操作员管理", sys, "TOperMngFrm").page(5, 0, 1, u"操作员管理", "operators");
    // The only row with operName, so only this form is told which operator's password it changes.
    b.menu(ChangePassword, u"修改密码", u"系统登录", "TModPswFrm").operName().page(5, 1, 1, u"密码修改", "password");
    b.menu(DatabaseClean, u"数据库清理", sys, "TClearDBFrm").page(5, 1, 3, u"数据库清理", "db-clean");
    // the lock screen: a page button without a code (the menu has its own uncoded item)
    b.own(LockCommand, u"系统锁定", false).page(5, 1, 2, u"系统锁定", "lock");

    b.group(u"基础资料");
    b.menu(GoodsCategories, u"商品类别管理", master, "TGoodsCatagoryMngFrm").page(4, 0, 1, u"商品类别设置", "goods-category");
    b.menu(GoodsList, u"商品资料管理", master, "TGoodsMngFrm").page(4, 0, 0, u"商品资料管理", "goods");
    b.menu(BarcodeLabels, u"打印商品条码标签", master, "TPrintBarcodeFrm").page(4, 1, 0, u"打印商品条码", "barcode");
    b.menu(StaffList, u"员工信息管理", master, "TStaffMngFrm").sep().page(4, 1, 3, u"员工资料管理", "staff");
    b.menu(SupplierList, u"供货商资料管理", master, "TSupplierMngFrm").page(4, 0, 2, u"供货商资料管理", "supplier");
    b.menu(PaymentModes, u"收付款方式管理", master, "TCheckoutModeMngFrm").sep().page(4, 1, 1, u"收付款方式设置", "paymode");
    b.menu(StorageChangeTypes, u"库存变动类型管理", master, "TStorageChangeMngFrm")
        .page(4, 0, 3, u"库存变动类型设置", "change-type");
    // Has neither a menu item nor a page button, only a row that can be granted and dispatched.
    b.hidden(StorageList, u"仓库资料管理", master, "TStorageMngFrm");
    b.menu(IncomeExpenseTypes, u"其它收支类型管理", master, "TOtherSZPMngFrm").page(4, 1, 2, u"其它收支类型设置", "io-type");
    // From here the buttons go under this window's node until the next sub call.
    b.sub(u"打印商品条码窗口");
    b.button(LabelsSelectAll, u"全选");
    b.button(LabelsSelectNone, u"全消");
    b.button(LabelsPrint, u"打印条码");
    // the toolbars of the goods list, the goods categories and the partner lists
    b.sub(u"商品资料、商品类别窗口");
    b.button(MasterAdd, u"添加");
    b.button(MasterEdit, u"修改");
    b.button(MasterDelete, u"删除");
    b.button(MasterExport, u"导出");
    b.button(MasterPrint, u"打印");

    b.group(u"业务处理");
    // Purchase and PurchaseReturn open the same TStockFrm and are told apart only by tag 1 and -1.
    b.menu(Purchase, u"采购进货", trade, "TStockFrm", 1).page(0, 0, 2, u"采购进货", "purchase");
    b.menu(PurchaseReturn, u"采购退货", trade, "TStockFrm", -1).page(0, 0, 3, u"采购退货", "purchase-return");
    // Query forms read the tag as a mode: TQueryTransFrm takes 0 for purchases and 1 for sales. A
    // tag only has meaning for its own form. TInOutMoneyFrm opens supplier payment with 0, while
    // TPayGetQueryFrm opens the supplier payment query with 1.
    b.menu(PurchaseQuery, u"采购单查询", trade, "TQueryTransFrm", 0).page(0, 0, 4, u"采购单查询", "purchase-query");
    b.menu(SupplierPayment, u"采购付款", trade, "TInOutMoneyFrm", 0).page(0, 0, 6, u"采购付款", "pay");
    // No page call, so this command appears only in the menu.
    b.menu(SupplierPaymentQuery, u"付款记录查询", trade, "TPayGetQueryFrm", 1);
    b.menu(PosSale, u"前台POS销售", u"前台销售", "TPosSaleFrm").sep().page(0, 0, 0, u"前台POS销售", "pos");
    b.menu(SalesQuery, u"销售单查询", trade, "TQueryTransFrm", 1).page(0, 0, 1, u"销售单查询", "sale-query");
    b.menu(MemberCollection, u"销售收款", trade, "TInOutMoneyFrm", 1).page(0, 0, 5, u"销售收款", "receive");
    b.menu(MemberCollectionQuery, u"收款记录查询", trade, "TPayGetQueryFrm", 0);
    b.menu(OtherIncome, u"其它收入", trade, "TOtherIOFrm", 1).sep().page(0, 1, 1, u"其它收入", "income");
    b.menu(OtherExpense, u"其它支出", trade, "TOtherIOFrm", -1).page(0, 1, 0, u"其它支出", "expense");
    b.menu(IncomeExpenseQuery, u"其它收支查询", trade, "TOtherIOMngFrm").page(0, 1, 2, u"其它收支查询", "io-query");
    b.menu(SupplierPrepay, u"预付货款", trade, "TFTSFrm").sep().page(0, 1, 3, u"预付货款", "prepay");
    b.menu(SupplierPrepayQuery, u"预付货款查询", trade, "TSuppFillRptFrm").page(0, 1, 4, u"预付货款查询", "prepay-query");
    b.button(DesignDocumentReport, u"设计单据报表");
    b.button(DeleteRecordExportReport, u"删除收支记录、导出会员消费报表");
    b.sub(u"前台销售窗口");
    b.button(OpenDrawer, u"打开钱箱");

    b.group(u"库存管理");
    b.menu(Stocktake, u"库存盘点", trade, "TInventoryFrm").page(1, 0, 0, u"库存盘点", "stocktake");
    b.menu(OtherStockChange, u"其它库存变动", trade, "TOtherBDFrm").page(1, 0, 1, u"其它库存变动", "stock-change");
    b.menu(SplitAssembly, u"拆分组装", trade, "TSAAFrm").page(1, 1, 2, u"拆分与组装", "split-assemble");
    // TOtherStorageBDQueryFrm serves four commands: tag 1 stocktake, 2 transfers, 0 other stock
    // changes, 3 split and assembly.
    b.menu(StocktakeQuery, u"库存盘点查询", trade, "TOtherStorageBDQueryFrm", 1).sep().page(1, 1, 0, u"库存盘点查询", "stocktake-query");
    b.hidden(TransferQuery, u"仓库调拨查询", trade, "TOtherStorageBDQueryFrm", 2);
    b.menu(OtherStockChangeQuery, u"其它库存变动查询", trade, "TOtherStorageBDQueryFrm", 0)
        .page(1, 1, 1, u"其它库存变动查询", "stock-change-query");
    b.menu(SplitAssemblyQuery, u"拆分组装查询", trade, "TOtherStorageBDQueryFrm", 3);
    b.menu(StockWarning, u"库存预警", trade, "TGoodsWarningFrm").sep().page(1, 0, 2, u"库存预警", "stock-warning");
    b.menu(CurrentStock, u"当前库存查询", trade, "TCurStorageRptFrm")
        .page(1, 0, 3, u"当前库存统计", "stock-current")
        .page(2, 2, 3, u"当前库存统计", "stat-stock");
    b.button(DeleteStorageDocument, u"删除库存变动单据");

    b.group(u"会员管理");
    b.menu(MemberAdd, u"添加会员", member, "TMemberEditFrm").page(3, 0, 0, u"添加会员", "member-add");
    b.menu(MemberList, u"会员资料管理", member, "TMemberDeskFrm").page(3, 1, 2, u"会员资料管理", "member-manage");
    b.menu(MemberCategories, u"会员类别设置", member, "TMemCategoryMngFrm").sep().page(3, 0, 2, u"会员类别设置", "member-category");
    b.menu(MemberLevels, u"会员级别设置", member, "TMemLevelSetFrm").page(3, 0, 1, u"会员级别设置", "member-level");
    b.menu(RechargeBonus, u"充值优惠设置", member, "TMemYHFSFrm").page(3, 2, 3, u"充值优惠设置", "fill-bonus");
    b.menu(MemberStates, u"会员状态维护", member, "TMemStateModFrm").page(3, 1, 1, u"会员状态维护", "member-state");
    b.menu(MemberRecharge, u"会员充值", member, "TMemFillFrm").sep().page(3, 0, 3, u"会员充值", "member-fill");
    b.menu(MemberChangeCard, u"会员换卡", member, "TMemChangeCardFrm").page(3, 1, 0, u"会员换卡", "member-card-change");
    b.menu(MemberTransfer, u"卡间转账", member, "TMemTransferFrm").page(3, 1, 3, u"卡间转账", "member-transfer");
    // Filed in the member group for menu and rights, but its button sits on the statistics page
    // (2).
    b.menu(RechargeList, u"会员充值明细", member, "TMemFillRptFrm").page(2, 0, 3, u"会员充值明细", "member-fill-list");
    b.menu(PointsExchange, u"积分兑换", member, "TChangeJFFrm").sep().page(3, 2, 0, u"积分兑换", "points-exchange");
    b.menu(PointsExchangeQuery, u"积分兑换查询", member, "TChangeQueryFrm").page(3, 2, 1, u"积分兑换查询", "points-query");
    b.menu(PointsAdjust, u"会员积分调整", member, "TMemJFChangeFrm").page(3, 2, 2, u"积分调整", "points-adjust");
    b.hidden(MemberBatchAdd, u"批量制卡", member, "TMemBatchAddFrm").page(3, 2, 4, u"批量制卡", "member-batch");
    b.sub(u"会员资料窗口");
    b.button(MemberEdit, u"修改");
    b.button(MemberDelete, u"删除");
    b.button(PointsClear, u"积分清零");
    b.button(MemberImportExport, u"导入、导出");
    b.button(MemberPrint, u"打印");

    b.group(u"查询统计");
    // TSaleStockStatisticsFrm, TSaleStockListFrm and TMSCollectFrm each take 1 for the purchase
    // side and 0 for the sales side.
    b.menu(PurchaseStatistics, u"商品采购统计", trade, "TSaleStockStatisticsFrm", 1).page(2, 0, 0, u"商品采购统计", "stat-purchase");
    b.menu(PurchaseLines, u"商品采购明细", trade, "TSaleStockListFrm", 1).page(2, 1, 2, u"商品采购明细", "list-purchase");
    b.menu(SupplierPurchaseSummary, u"供货商采购汇总", trade, "TMSCollectFrm", 1).page(2, 0, 1, u"供货商采购汇总", "stat-supplier");
    b.menu(SalesStatistics, u"商品销售统计", trade, "TSaleStockStatisticsFrm", 0).sep().page(2, 1, 0, u"商品销售统计", "stat-sale");
    b.menu(SalesLines, u"商品销售明细", trade, "TSaleStockListFrm", 0).page(2, 1, 3, u"商品销售明细", "list-sale");
    b.menu(MemberConsumeSummary, u"会员消费汇总", trade, "TMSCollectFrm", 0).page(2, 0, 2, u"会员消费汇总", "stat-member");
    b.menu(BusinessStatistics, u"综合营业统计", trade, "TBusinessStatisticsFrm").sep().page(2, 2, 0, u"综合营业统计", "stat-business");
    b.menu(StaffSales, u"员工销售统计", trade, "TStaffStatisticsFrm").page(2, 2, 1, u"员工销售统计", "stat-staff");
    b.menu(StaffCommission, u"员工销售提成统计", trade, "TStaffTCFrm");
    b.menu(PaymentModeStatistics, u"收款方式统计", trade, "TCheckInStatisticFrm").page(2, 2, 2, u"收款方式统计", "stat-paymode");
    b.hidden(GoodsTrack, u"单品库存变动查询", trade, "TGoodsTrackFrm").page(2, 1, 1, u"单品库存变动查询", "goods-track");
    b.menu(UnsoldGoods, u"滞销商品查询", trade, "TUnsalableQryFrm").sep();
    b.menu(ShiftLog, u"交班记录查询", trade, "TOperShiftLogFrm");
    b.sub(u"报表窗口");
    b.button(ReportExport, u"导出报表");
    b.button(ReportPrint, u"打印报表");
    b.button(PrintMemberConsumeReport, u"打印会员消费报表");

    // This group holds only the plug-in row, which has no menu item of its own.
    b.group(u"辅助功能");
    // the plug-in sub-menu, which the main window fills itself
    b.own(PluginMenu, u"系统插件", false);
    // The Builder only held a reference to `rows`, so everything it appended is in this list.
    return rows;
}

} // namespace

const QList<TCommandRow> &CommandCatalog()
{
    // Built on the first call; a local static is initialised only once, even under concurrent
    // first calls. The list is never changed afterwards, so references and row pointers handed out
    // stay valid.
    static const QList<TCommandRow> rows = buildCatalog();
    return rows;
}

const TCommandRow *FindCommandRow(int code)
{
    // Code 0 belongs to the lock row and is refused before the scan, so the lock button never
    // resolves to a catalogue command. An unknown code also yields null, and if codes repeated,
    // the first row in catalogue order would be returned.
    if (code == LockCommand)
        return nullptr;
    for (const TCommandRow &r : CommandCatalog())
        if (r.Code == code)
            return &r;
    return nullptr;
}

// Returns copies of the rows, so the caller may change them without touching the catalogue.
QList<TCommandRow> FormCommands()
{
    QList<TCommandRow> out;
    for (const TCommandRow &r : CommandCatalog())
        if (r.Kind == TCommandKind::Form)
            out << r;
    return out;
}

// The lock row is left out. The sort is needed because the catalogue is in menu order: the result
// starts at 61 (ChangePassword) and ends at 2004 (ReportPrint).
QList<int> AllCommandCodes()
{
    QList<int> codes;
    for (const TCommandRow &r : CommandCatalog())
        if (r.Code != LockCommand)
            codes << r.Code;
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Groups come in order of first appearance, so 系统设置 is first and 辅助功能 last; contains() keeps each
// group once.
QStringList CommandGroups()
{
    QStringList groups;
    for (const TCommandRow &r : CommandCatalog())
        if (!groups.contains(r.Group))
            groups << r.Group;
    return groups;
}

const QList<TModuleLibrary> &ModuleLibraries()
{
    // The lambda runs once, on the first call.
    static const QList<TModuleLibrary> libs = [] {
        struct Row {
            const char16_t *key;
            const char *file;
            const char16_t *progress;
        };
        // Array order is load order. Each key must equal the ModuleKey text of the Form rows
        // served by that library.
        const Row rows[] = {
            {u"系统登录", "LoginDesk", u"正在载入系统登录模块......"},
            {u"基础资料", "MasterDesk", u"正在载入基础资料管理模块......"},
            {u"系统设置", "SysConf", u"正在载入系统设置模块......"},
            {u"前台销售", "Pos", u"正在载入前台POS销售模块......"},
            {u"业务处理", "TradeDesk", u"正在载入业务处理模块......"},
            {u"会员管理", "MemberDesk", u"正在载入会员管理模块......"},
            {u"促销管理", "PromoDesk", u"正在载入促销管理模块......"},
            {u"数据库工具", "DbKit", u"正在载入数据库备份与恢复模块......"},
        };
        QList<TModuleLibrary> out;
        for (const Row &r : rows)
            out.append({QString::fromUtf16(r.key), QString::fromLatin1(r.file), QString::fromUtf16(r.progress)});
        return out;
    }();
    return libs;
}
