/*
 * Shows per-goods totals of quantities and amounts, with returns netted, for either sales or
 * purchases; one class serves both. It passes the sales and purchase titles to TGoodsStatForm, and
 * isPurchase() then picks the quantity and amount captions and hides the gross-profit column.
 * FormShow sets the grid's columns before handing over to the base class. Query replaces the
 * grid's rows with what GoodsStatistics returns for the current filter.
 */
#include "pSaleStockStatistics.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "PeriodChooser.h"
#include "pKernel.h"

#include <QAction>

TSaleStockStatisticsFrm::TSaleStockStatisticsFrm(QWidget *parent)
    : TGoodsStatForm(QStringLiteral("商品销售统计"), QStringLiteral("商品采购统计"), parent)
{
    FPeriod->setDisableDatesOnAll(false);
    DBGridEh1 = makeGrid("DBGridEh1");
    placeGrid(DBGridEh1);
    // The window title, which differs for sales and purchases, names the export.
    connect(actExport, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, windowTitle()); });
    // The base form chooses between the sales and the purchase caption for the printout.
    connect(actPrint, &QAction::triggered, this,
            [this] { printGrid(DBGridEh1, QStringLiteral("销售统计"), QStringLiteral("采购统计")); });
}

void TSaleStockStatisticsFrm::FormShow()
{
    const QString money = QStringLiteral("￥0.00");
    const bool buy = isPurchase();
    // Built apart from the column list so that purchases can hide it; its footer sums in the same
    // money format as the other amounts.
    TGridColumn profit = TGridColumn(QStringLiteral("mlmoney"), QStringLiteral("金额|毛利"), money).money().sum(money);
    if (buy)
        profit.hidden();
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("基本信息|商品编码")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("基本信息|商品品名")).count(),
        TGridColumn(QStringLiteral("Barcode"), QStringLiteral("基本信息|条码")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("基本信息|单位")),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("基本信息|规格")),
        TGridColumn(QStringLiteral("snum"), buy ? QStringLiteral("数量|采购数量") : QStringLiteral("数量|销售数量")).number().sum(),
        TGridColumn(QStringLiteral("tnum"), QStringLiteral("数量|退货数量")).number().sum(),
        TGridColumn(QStringLiteral("fNum"), QStringLiteral("数量|实际数量")).number().sum(),
        TGridColumn(QStringLiteral("smoney"), buy ? QStringLiteral("金额|采购金额") : QStringLiteral("金额|销售金额"), money)
            .money()
            .sum(money),
        TGridColumn(QStringLiteral("tmoney"), QStringLiteral("金额|退货金额"), money).money().sum(money),
        TGridColumn(QStringLiteral("fmoney"), QStringLiteral("金额|实际金额"), money).money().sum(money),
        profit,
    });
    TGoodsStatForm::FormShow();
}

void TSaleStockStatisticsFrm::Query()
{
    DBGridEh1->setRowSet(GoodsStatistics(DBOperator(), filter()));
}
