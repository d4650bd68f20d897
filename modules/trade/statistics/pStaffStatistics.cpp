/*
 * Builds a two-grid staff sales screen. The upper grid holds per-staff totals for the chosen
 * period, and the lower one holds the document lines of the staff member in the upper grid's
 * current row. Query reloads the totals and empties the lines, so lines appear again only when a
 * totals row is clicked and QueryDetail runs. Both reads take the same fromDate/toDate, so the
 * lines always match the period of the totals they came from. Export opens a menu with one action
 * per grid. Print previews only the lower grid, headed by the current staff member.
 */
#include "pStaffStatistics.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PeriodChooser.h"
#include "StatisticsRules.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TStaffStatisticsFrm::TStaffStatisticsFrm(QWidget *parent)
    : TStatisticsForm(QStringLiteral("员工销售统计"), parent)
{
    FPeriod->setDisableDatesOnAll(false);
    buildGrids();
    auto *menu = new QMenu(this);
    QAction *expSum = menu->addAction(QStringLiteral("导出汇总"));
    expSum->setObjectName(QStringLiteral("actExportSummary"));
    QAction *expDetail = menu->addAction(QStringLiteral("导出明细"));
    expDetail->setObjectName(QStringLiteral("actExportDetail"));
    // With a menu attached and the button set to InstantPopup, a click on the export button opens
    // the menu straight away instead of triggering the bare action.
    actExport->setMenu(menu);
    if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(actExport)))
        b->setPopupMode(QToolButton::InstantPopup);
    connect(expSum, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, QStringLiteral("员工销售汇总")); });
    connect(expDetail, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh2, QStringLiteral("员工销售明细")); });
    connect(actPrint, &QAction::triggered, this, [this] { print(); });
}

void TStaffStatisticsFrm::buildGrids()
{
    const QString money = QStringLiteral("￥0.00");
    auto *top = new QGroupBox(QStringLiteral("销售汇总"), this);
    DBGridEh1 = makeGrid("DBGridEh1");
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("staffid"), QStringLiteral("员工编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("staffname"), QStringLiteral("员工名称")),
        TGridColumn(QStringLiteral("totalmoney"), QStringLiteral("销售金额"), money).money().sum(money),
    });
    (new QVBoxLayout(top))->addWidget(DBGridEh1);
    auto *bottom = new QGroupBox(QStringLiteral("销售明细"), this);
    DBGridEh2 = makeGrid("DBGridEh2");
    DBGridEh2->setColumns({
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("日期")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("GoodsID"), QStringLiteral("商品编号")),
        TGridColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
        TGridColumn(QStringLiteral("Unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("Spec"), QStringLiteral("规格型号")),
        TGridColumn(QStringLiteral("goodsprice"), QStringLiteral("单价"), money).money(),
        TGridColumn(QStringLiteral("rebate"), QStringLiteral("折扣"), QStringLiteral("0.00")),
        TGridColumn(QStringLiteral("reprice"), QStringLiteral("折后单价"), money).money(),
        TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().sum(),
        TGridColumn(QStringLiteral("nmoney"), QStringLiteral("合计金额"), money).money().sum(money),
    });
    (new QVBoxLayout(bottom))->addWidget(DBGridEh2);
    // The stretch factors 2 and 3 give the line grid three fifths of the height.
    content->addWidget(top, 2);
    content->addWidget(bottom, 3);
    // QueryDetail reads the upper grid's current row, so the clicked row picks the staff member;
    // the call runs inside GuardSlot.
    connect(DBGridEh1->view(), &QTableView::clicked, this, [this] { GuardSlot(this, [this] { QueryDetail(); }); });
}

void TStaffStatisticsFrm::FormShow()
{
    // Each showing starts again at today's period before reading.
    FPeriod->resetToToday();
    Query();
}

void TStaffStatisticsFrm::Query()
{
    const RowSet rs = StaffSales(DBOperator(), fromDate(), toDate());
    DBGridEh1->setRowSet(rs);
    // Emptying the lines keeps them from standing under totals they no longer belong to.
    DBGridEh2->model()->clearRows();
}

void TStaffStatisticsFrm::QueryDetail()
{
    const int row = DBGridEh1->currentRow();
    // With no current row (for example an empty totals grid), the line grid keeps whatever it
    // held.
    if (row < 0)
        return;
    // The staffid cell is read as text and passed with the same period as the totals.
    DBGridEh2->setRowSet(StaffSaleLines(DBOperator(), DBGridEh1->model()->text(row, QStringLiteral("staffid")), fromDate(),
                                        toDate()));
}

QString TStaffStatisticsFrm::printHeader() const
{
    const int row = DBGridEh1->currentRow();
    // Without a current row the staff name is empty, and the header still prints.
    const QString staff = row < 0 ? QString() : DBGridEh1->model()->text(row, QStringLiteral("staffname"));
    return periodText() + QStringLiteral("   业务员：") + staff + QStringLiteral("  打印时间：")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TStaffStatisticsFrm::print()
{
    // An empty line grid, as right after Query, prints nothing.
    if (DBGridEh2->model()->recordCount() == 0)
        return;
    TGridPrintOptions o;
    o.title = QStringLiteral("客户消费明细统计");
    o.headerLeft = printHeader();
    // One millimetre on every side, as the marginsMm field takes it.
    o.marginsMm = QMarginsF(1, 1, 1, 1);
    PrintPreviewGrid(this, DBGridEh2, o);
}
