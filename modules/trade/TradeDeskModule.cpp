// Exports of the TradeDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pBatchPD.h"
#include "pBusinessStatistics.h"
#include "pCheckInStatistic.h"
#include "pMSCollect.h"
#include "pOperShiftLot.h"
#include "pSaleStockList.h"
#include "pSaleStockStatistics.h"
#include "pStaffStatistics.h"
#include "pStaffTCStatistics.h"
#include "pInventory.h"
#include "pOtherBD.h"
#include "pOtherStorageBDQuery.h"
#include "pSAA.h"
#include "pStockReports.h"
#include "pFillToSupplier.h"
#include "pInOutMoney.h"
#include "pMultiPayMoeny.h"
#include "pOtherIO.h"
#include "pOtherIOMng.h"
#include "pPayGetQuery.h"
#include "pQueryTrans.h"
#include "pSinglePayMoeny.h"
#include "pSuppFillRpt.h"
#include "pSelGoods.h"
#include "pStockInOut.h"

namespace {
// Storage documents and stock reports.
const FormClassRegistrar storageRegistrar{&TInventoryFrm::staticMetaObject, &TBatchPDFrm::staticMetaObject,
                                         &TOtherBDFrm::staticMetaObject, &TOtherStorageBDQueryFrm::staticMetaObject,
                                         &TSAAFrm::staticMetaObject, &TGoodsWarningFrm::staticMetaObject,
                                         &TCurStorageRptFrm::staticMetaObject, &TGoodsTrackFrm::staticMetaObject,
                                         &TUnsalableQryFrm::staticMetaObject};
// Each registrar is a namespace-scope constant, so its class list is handed over during static
// initialisation, when the library is loaded.
const FormClassRegistrar registrar{&TStockFrm::staticMetaObject, &TSelGoodsFrm::staticMetaObject,
                                     &TQueryTransFrm::staticMetaObject,
                                     &TInOutMoneyFrm::staticMetaObject, &TSinglePayMoneyFrm::staticMetaObject,
                                     &TMultiPayMoenyFrm::staticMetaObject, &TPayGetQueryFrm::staticMetaObject,
                                     &TOtherIOFrm::staticMetaObject, &TOtherIOMngFrm::staticMetaObject,
                                     &TFTSFrm::staticMetaObject, &TSuppFillRptFrm::staticMetaObject};
// Statistics.
const FormClassRegistrar statisticsRegistrar{
    &TBusinessStatisticsFrm::staticMetaObject, &TSaleStockListFrm::staticMetaObject,
    &TSaleStockStatisticsFrm::staticMetaObject, &TMSCollectFrm::staticMetaObject,
    &TStaffStatisticsFrm::staticMetaObject, &TStaffTCFrm::staticMetaObject,
    &TCheckInStatisticFrm::staticMetaObject, &TOperShiftLogFrm::staticMetaObject};
// The purchase form reaches the settlement dialog, the member module and the master data
// through TradeDesk's own module table.
const bool modulesLoaded = [] {
    // The immediately invoked lambda runs once, during static initialisation, and loads each named
    // module into this library's module table. The bool exists only to give the lambda a place to
    // run. Within this file it runs after the registrars above, because constants in one
    // translation unit are initialised in the order they are defined.
    ModuleTable().Load(QStringLiteral("结帐"), QStringLiteral("TradeSettle"));
    ModuleTable().Load(QStringLiteral("会员管理"), QStringLiteral("MemberDesk"));
    ModuleTable().Load(QStringLiteral("基础资料"), QStringLiteral("MasterDesk"));
    return true;
}();
}
// The listed items are combined with | into the one set handed to the export macro.
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag | TakeShopID | ReloadSettings | ReloadRights)
