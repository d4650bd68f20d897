/*
 * Builds the business statistics screen: a day or month choice ahead of the period filter, a grid
 * showing the date and eighteen of the money columns BusinessStatistics returns, and a bar chart
 * beside it. Query reads the rows for the chosen grain and period once and hands the same RowSet
 * to the grid and the chart, so both show one result. FormShow resets the period before querying,
 * and print and export work on whatever the grid last received.
 */
#include "pBusinessStatistics.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PeriodChooser.h"
#include "StatChart.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Used by every money cell and its footer sum, so cells and totals show the same two decimals.
const QString MoneyFormat = QStringLiteral("￥0.00");

// Makes a money column whose footer sums it in the same format and whose cells carry its group's
// tint; the field must be one of the BusinessStatistics column names.
TGridColumn MoneyColumn(const char *field, const QString &caption, const QColor &tint)
{
    TGridColumn c(QString::fromLatin1(field), caption, MoneyFormat);
    c.money().sum(MoneyFormat).tint(tint);
    return c;
}
} // namespace

TBusinessStatisticsFrm::TBusinessStatisticsFrm(QWidget *parent)
    : TStatisticsForm(QStringLiteral("营业统计"), parent)
{
    buildFilter();
    buildGrid();
    FChart = new TStatChart(this);
    FChart->setObjectName(QStringLiteral("Chart"));
    setChart(DBGridEh1, FChart);
    connect(actExport, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, windowTitle()); });
    connect(actPrint, &QAction::triggered, this, [this] { print(); });
}

void TBusinessStatisticsFrm::buildFilter()
{
    // Day is checked at the start, so grain() answers Day until the month button is chosen.
    rbDay = new QRadioButton(QStringLiteral("按日统计"), this);
    rbDay->setObjectName(QStringLiteral("rbDay"));
    rbDay->setChecked(true);
    rbMonth = new QRadioButton(QStringLiteral("按月统计"), this);
    rbMonth->setObjectName(QStringLiteral("rbMonth"));
    // Both buttons go to the front of the filter row, followed by a 12-pixel gap before the filter
    // items already there.
    filter->insertWidget(0, rbDay);
    filter->insertWidget(1, rbMonth);
    filter->insertSpacing(2, 12);
    // Clicking either button presses the query button, so switching the grain refreshes the grid
    // without a separate click.
    for (QRadioButton *rb : {rbDay, rbMonth})
        connect(rb, &QRadioButton::clicked, this, [this] { btnQuery->click(); });
}

void TBusinessStatisticsFrm::buildGrid()
{
    DBGridEh1 = makeGrid("DBGridEh1");
    const QColor purchase(255, 255, 225); // info background
    const QColor sales(192, 220, 192);    // money green
    const QColor other(166, 202, 240);    // sky blue
    const QColor deposit(255, 251, 240);  // cream
    const QColor payment(0, 255, 255);    // aqua
    // transdate is the only column without a sum; its footer holds the total label instead.
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("日期")).footerLabel(QStringLiteral("合计：")),
        MoneyColumn("cg", QStringLiteral("采购|采购金额"), purchase),
        MoneyColumn("ct", QStringLiteral("采购|退货金额"), purchase),
        MoneyColumn("cfm", QStringLiteral("采购|实际采购"), purchase),
        MoneyColumn("cpm", QStringLiteral("采购|已付金额"), purchase),
        MoneyColumn("cqk", QStringLiteral("采购|欠款"), purchase),
        MoneyColumn("xs", QStringLiteral("销售|销售金额"), sales),
        MoneyColumn("xt", QStringLiteral("销售|退货金额"), sales),
        MoneyColumn("yh", QStringLiteral("销售|优惠金额"), sales),
        MoneyColumn("xfm", QStringLiteral("销售|实际金额"), sales),
        MoneyColumn("xpm", QStringLiteral("销售|已收金额"), sales),
        MoneyColumn("xqk", QStringLiteral("销售|欠款金额"), sales),
        MoneyColumn("ml", QStringLiteral("销售|毛利"), sales),
        MoneyColumn("sr", QStringLiteral("其它收入/支出|收入"), other),
        MoneyColumn("zc", QStringLiteral("其它收入/支出|支出"), other),
        MoneyColumn("mfill", QStringLiteral("预付款|会员充值"), deposit),
        MoneyColumn("sfill", QStringLiteral("预付款|预付货款"), deposit),
        MoneyColumn("xsk", QStringLiteral("收付款|销售收款"), payment),
        MoneyColumn("cfk", QStringLiteral("收付款|采购付款"), payment),
    });
}

TStatGrain TBusinessStatisticsFrm::grain() const
{
    // Radio buttons with one parent are exclusive, so checking only the month button is enough to
    // tell the two apart.
    return rbMonth->isChecked() ? TStatGrain::Month : TStatGrain::Day;
}

void TBusinessStatisticsFrm::FormShow()
{
    // The period is reset on every show; a Tag of 1 then widens it to the running month, while the
    // grain still starts as Day.
    FPeriod->resetToToday();
    if (Tag() == 1)
        FPeriod->setPeriod(TPeriodChooser::ThisMonth);
    Query();
}

void TBusinessStatisticsFrm::Query()
{
    // By month the bounds become whole months, so 15 March to 2 April covers March and April. A
    // reversed period throws TRefused from here instead of giving an empty grid.
    const RowSet rs = BusinessStatistics(DBOperator(), grain(), fromDate(), toDate());
    DBGridEh1->setRowSet(rs);
    // The chart plots the net sales xfm of each transdate row, in the newest-first order the rows
    // arrive in.
    FChart->showBars(rs, QStringLiteral("transdate"), QStringLiteral("xfm"), QStringLiteral("实际销售金额"));
}

void TBusinessStatisticsFrm::print()
{
    // An empty grid prints nothing.
    if (DBGridEh1->model()->recordCount() == 0)
        return;
    TGridPrintOptions o;
    o.title = QStringLiteral("营业统计");
    o.headerLeft = periodText();
    o.fitToPageWidth = true;
    // Near-zero margins, landscape and fit-to-width keep all nineteen columns within one page
    // width.
    o.marginsMm = QMarginsF(0.2, 0.2, 0.2, 0.2);
    o.orientation = QPageLayout::Landscape;
    PrintPreviewGrid(this, DBGridEh1, o);
}
