/*
 * Shows how much the sales of the chosen period took per payment mode, as a grid inside a group
 * box and as a pie of the same rows. Query passes one RowSet from PayModeStatistics to both.
 * FormShow resets the period to today and queries once.
 */
#include "pCheckInStatistic.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PeriodChooser.h"
#include "StatChart.h"
#include "StatisticsRules.h"
#include "pKernel.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

TCheckInStatisticFrm::TCheckInStatisticFrm(QWidget *parent)
    : TStatisticsForm(QStringLiteral("收款方式统计"), parent)
{
    FPeriod->setDisableDatesOnAll(false);
    const QString money = QStringLiteral("￥0.00");
    auto *box = new QGroupBox(QStringLiteral("收款方式"), this);
    DBGridEh1 = makeGrid("DBGridEh1");
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("checkoutid"), QStringLiteral("编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("checkoutname"), QStringLiteral("名称")),
        TGridColumn(QStringLiteral("totalmoney"), QStringLiteral("金额"), money).money().sum(money),
    });
    (new QVBoxLayout(box))->addWidget(DBGridEh1);
    FChart = new TStatChart(this);
    FChart->setObjectName(QStringLiteral("Chart"));
    // The group box is paired with the pie, not the bare grid, so the box caption stays above the
    // grid.
    setChart(box, FChart);
    connect(actExport, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, windowTitle()); });
    connect(actPrint, &QAction::triggered, this, [this] { print(); });
}

void TCheckInStatisticFrm::FormShow()
{
    FPeriod->resetToToday();
    Query();
}

void TCheckInStatisticFrm::Query()
{
    const RowSet rs = PayModeStatistics(DBOperator(), fromDate(), toDate());
    DBGridEh1->setRowSet(rs);
    // Slices are labelled by checkoutname and sized by totalmoney. Later payments against the
    // period's sales count, deposits of change do not.
    FChart->showPie(rs, QStringLiteral("checkoutname"), QStringLiteral("totalmoney"), QStringLiteral("收款方式统计"));
}

void TCheckInStatisticFrm::print()
{
    // An empty result prints nothing.
    if (DBGridEh1->model()->recordCount() == 0)
        return;
    TGridPrintOptions o;
    o.title = QStringLiteral("收款方式统计");
    o.footerText = QStringLiteral("收款方式统计");
    o.headerLeft = periodText(QStringLiteral("到"));
    // The three columns are not stretched to the page; each margin is 1 mm.
    o.fitToPageWidth = false;
    o.marginsMm = QMarginsF(1, 1, 1, 1);
    PrintPreviewGrid(this, DBGridEh1, o);
}
