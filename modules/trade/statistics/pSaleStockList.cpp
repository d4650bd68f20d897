/*
 * Lists every purchase or sales line of a period, page by page. Query reads the totals of all
 * matching lines and the first 500 lines, and readMore appends the next page at the offset of the
 * rows already in the grid. m_filter keeps the filter of the last query so later pages use it, not
 * whatever has been typed since. m_more records whether the last page came back full, and readAll
 * keeps reading until a page is short or empty.
 */
#include "pSaleStockList.h"

#include "DataGrid.h"
#include "pKernel.h"

#include <QLabel>
#include <QVBoxLayout>

TSaleStockListFrm::TSaleStockListFrm(QWidget *parent)
    : TGoodsStatForm(QStringLiteral("商品销售明细"), QStringLiteral("商品采购明细"), parent)
{
    lblFind->setText(QStringLiteral("查询内容（商品编号、名称、条码、简码）"));
    DBGridEh1 = makeGrid("DBGridEh1");
    // The footer would sum only the pages read so far; the totals of every line stand below.
    DBGridEh1->setFooterVisible(false);
    placeGrid(DBGridEh1);
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblTotals->setStyleSheet(QStringLiteral("background:#ffffa0;font-weight:bold;padding:3px"));
    // The totals label sits below the grid and only Query rewrites it.
    content->addWidget(lblTotals);
    // The three callbacks give the paged grid m_more, readMore and readAll.
    setUpPagedGrid(
        DBGridEh1, [this] { return m_more; }, [this] { return readMore(); }, [this] { readAll(); },
        QStringLiteral("销售明细"), QStringLiteral("采购明细"));
}

void TSaleStockListFrm::setColumns()
{
    const QString money = QStringLiteral("￥0.00");
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("单据日期")),
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("csname"), isPurchase() ? QStringLiteral("供货商名称") : QStringLiteral("会员名称")),
        TGridColumn(QStringLiteral("GoodsID"), QStringLiteral("商品编号")),
        TGridColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
        TGridColumn(QStringLiteral("Unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("Spec"), QStringLiteral("规格型号")),
        TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number(),
        TGridColumn(QStringLiteral("goodsprice"), QStringLiteral("单价"), money).money(),
        TGridColumn(QStringLiteral("rebate"), QStringLiteral("折扣"), QStringLiteral("0.00")),
        TGridColumn(QStringLiteral("reprice"), QStringLiteral("折后单价"), money).money(),
        TGridColumn(QStringLiteral("nmoney"), QStringLiteral("合计金额"), money).money(),
    });
}

void TSaleStockListFrm::FormShow()
{
    // Columns are set before the base show runs.
    setColumns();
    TGoodsStatForm::FormShow();
}

void TSaleStockListFrm::Query()
{
    const TGoodsStatFilter f = filter();
    // The totals come from their own database sum over every line, not from the pages loaded.
    const TGoodsLineTotals totals = GoodsLineTotals(DBOperator(), f);
    const RowSet first = GoodsLines(DBOperator(), f, {0, PageSize});
    m_filter = f;
    // A full page means more may follow. With exactly 500 lines, one more read returns nothing and
    // clears m_more.
    m_more = first.count() >= PageSize;
    DBGridEh1->setRowSet(first);
    lblTotals->setText(QStringLiteral("合计：%1条记录    数量：%2    合计金额：￥%3")
                           .arg(totals.Count)
                           .arg(QString::number(totals.Num, 'g', 12), QString::number(totals.NMoney.toDouble(), 'f', 2)));
}

bool TSaleStockListFrm::readMore()
{
    if (!m_more)
        return false;
    const RowSet next = GoodsLines(DBOperator(), m_filter, {DBGridEh1->model()->recordCount(), PageSize});
    m_more = next.count() >= PageSize;
    appendPage(DBGridEh1, next);
    // Returns true whenever rows were added. readAll therefore ends on the call after a short
    // page, or on an empty page.
    return next.count() > 0;
}

void TSaleStockListFrm::readAll()
{
    // Example: 1200 lines with 500 loaded. The loop loads 500, then 200, and the next call returns
    // false.
    while (readMore()) {
    }
}
