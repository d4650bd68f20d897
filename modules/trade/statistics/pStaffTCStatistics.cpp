/*
 * Shows one grid of sales, received, unpaid, discount and commission amounts per staff member for
 * the chosen period. The footer counts the staff names and sums the money columns. Export and
 * print come from exportAndPrint. FormShow resets the period to today, and Query reloads the whole
 * list from StaffCommission.
 */
#include "pStaffTCStatistics.h"

#include "DataGrid.h"
#include "PeriodChooser.h"
#include "StatisticsRules.h"
#include "pKernel.h"

#include <QAction>
#include <QVBoxLayout>

TStaffTCFrm::TStaffTCFrm(QWidget *parent)
    : TStatisticsForm(QStringLiteral("员工销售提成统计"), parent)
{
    FPeriod->setDisableDatesOnAll(false);
    const QString money = QStringLiteral("￥0.00");
    DBGridEh1 = makeGrid("DBGridEh1");
    DBGridEh1->setShowRowNumbers(true);
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("staffid"), QStringLiteral("员工编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("staffname"), QStringLiteral("员工名称")).count(),
        TGridColumn(QStringLiteral("transmoney"), QStringLiteral("销售金额"), money).money().sum(money),
        TGridColumn(QStringLiteral("paidmoney"), QStringLiteral("已收金额"), money).money().sum(money),
        TGridColumn(QStringLiteral("wsmoney"), QStringLiteral("未收金额"), money).money().sum(money),
        TGridColumn(QStringLiteral("offersmoney"), QStringLiteral("优惠金额"), money).money().sum(money),
        TGridColumn(QStringLiteral("TiCheng"), QStringLiteral("提成比例"), QStringLiteral("0.00")),
        TGridColumn(QStringLiteral("tcmoney"), QStringLiteral("提成金额"), money).money().sum(money),
    });
    content->addWidget(DBGridEh1, 1);
    exportAndPrint(DBGridEh1, QStringLiteral("员工销售提成统计"), QMarginsF(1, 1, 1, 1));
}

void TStaffTCFrm::FormShow()
{
    FPeriod->resetToToday();
    Query();
}

void TStaffTCFrm::Query()
{
    // Each query replaces the grid's rows entirely; nothing is read in pages here.
    DBGridEh1->setRowSet(StaffCommission(DBOperator(), fromDate(), toDate()));
}
