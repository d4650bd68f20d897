/*
 * Shows one row per goods unit and storage for a period, with forward, returned and net quantity
 * and amount, and for sales the gross profit. Query reads the first page and the footer totals in
 * one statement. If that page came back full, the grid footer is replaced by those totals so it
 * also covers rows not yet loaded. readMore appends a page at the loaded-row offset using the
 * filter of the last query, and readAll fetches every remaining row in one read.
 */
#include "pSaleStockStatistics.h"

#include "DataGrid.h"
#include "PeriodChooser.h"
#include "pKernel.h"


TSaleStockStatisticsFrm::TSaleStockStatisticsFrm(QWidget *parent)
    : TGoodsStatForm(QStringLiteral("商品销售统计"), QStringLiteral("商品采购统计"), parent)
{
    FPeriod->setDisableDatesOnAll(false);
    DBGridEh1 = makeGrid("DBGridEh1");
    placeGrid(DBGridEh1);
    setUpPagedGrid(
        DBGridEh1, [this] { return m_more; }, [this] { return readMore(); }, [this] { readAll(); },
        QStringLiteral("销售统计"), QStringLiteral("采购统计"));
}

void TSaleStockStatisticsFrm::FormShow()
{
    const QString money = QStringLiteral("￥0.00");
    const bool buy = isPurchase();
    // For purchases the profit column is hidden, but it stays in the column list.
    TGridColumn profit = TGridColumn(QStringLiteral("mlmoney"), QStringLiteral("金额|毛利"), money).money().sum(money);
    if (buy)
        profit.hidden();
    // Rows for goods no longer in the catalogue have blank names but still count in the sums.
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
    // Columns are set before the base show runs.
    TGoodsStatForm::FormShow();
}

void TSaleStockStatisticsFrm::Query()
{
    const TGoodsStatFilter f = filter();
    TGoodsStatTotals t;
    // One statement groups the period's lines once, filling both the page and t.
    const RowSet first = GoodsStatisticsWithTotals(DBOperator(), f, {0, m_pageSize}, t);
    m_filter = f;
    m_more = first.count() >= m_pageSize;
    DBGridEh1->setRowSet(first);
    // Only when more rows remain are the footer sums and row count replaced by the database
    // totals. A first page that holds every row keeps the grid's own sums.
    if (m_more) {
        // The net and profit sums are derived from the totals: SMoney 100, TMoney 20 and Cost 50
        // give fmoney 80 and mlmoney 30.
        DBGridEh1->model()->setResultSums({{QStringLiteral("snum"), t.SNum},
                                           {QStringLiteral("tnum"), t.TNum},
                                           {QStringLiteral("fnum"), t.FNum()},
                                           {QStringLiteral("smoney"), QVariant::fromValue(t.SMoney)},
                                           {QStringLiteral("tmoney"), QVariant::fromValue(t.TMoney)},
                                           {QStringLiteral("fmoney"), QVariant::fromValue(t.FMoney())},
                                           {QStringLiteral("mlmoney"), QVariant::fromValue(t.Profit())}});
        DBGridEh1->model()->setResultCount(t.Count);
    }
}

bool TSaleStockStatisticsFrm::readMore()
{
    if (!m_more)
        return false;
    // The offset is the count of loaded rows, and m_filter, not the current filter fields, selects
    // them.
    const RowSet next = GoodsStatistics(DBOperator(), m_filter, {DBGridEh1->model()->recordCount(), m_pageSize});
    m_more = next.count() >= m_pageSize;
    appendPage(DBGridEh1, next);
    return next.count() > 0;
}

void TSaleStockStatisticsFrm::readAll()
{
    // the rest in one statement: every page would sum the period again
    if (!m_more)
        return;
    // A page size of 0 asks for every row from the offset onward.
    const RowSet rest = GoodsStatistics(DBOperator(), m_filter, {DBGridEh1->model()->recordCount(), 0});
    // Cleared before appending, so readMore answers false from then on.
    m_more = false;
    appendPage(DBGridEh1, rest);
}
