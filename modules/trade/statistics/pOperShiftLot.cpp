/*
 * Lists the shift handovers of a period, newest first, with the names of the outgoing and incoming
 * operators. The constructor builds the grid once. FormShow resets the period to today and
 * queries, and Query refills the grid from ShiftLog.
 */
#include "pOperShiftLot.h"

#include "DataGrid.h"
#include "PeriodChooser.h"
#include "StatisticsRules.h"
#include "pKernel.h"

#include <QAction>
#include <QVBoxLayout>

TOperShiftLogFrm::TOperShiftLogFrm(QWidget *parent)
    : TStatisticsForm(QStringLiteral("交班记录查询"), parent)
{
    DBGridEh1 = makeGrid("DBGridEh1");
    DBGridEh1->setShowRowNumbers(true);
    const QString money = QStringLiteral("￥0.00");
    // The curoper footer counts the rows, starting from the zero-record text. The two money
    // columns are formatted but have no sums.
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("curoper"), QStringLiteral("当前操作员|名称")).count(QStringLiteral("合计：0条记录")),
        TGridColumn(QStringLiteral("starttime"), QStringLiteral("当前操作员|开始时间")),
        TGridColumn(QStringLiteral("endtime"), QStringLiteral("当前操作员|结束时间")),
        TGridColumn(QStringLiteral("SHIFTMONEY"), QStringLiteral("当前操作员|上交金额"), money).money(),
        TGridColumn(QStringLiteral("WITHDRAWAL"), QStringLiteral("当前操作员|下放备用金"), money).money(),
        TGridColumn(QStringLiteral("nextoper"), QStringLiteral("接班操作员|名称")),
        TGridColumn(QStringLiteral("shifttime"), QStringLiteral("接班操作员|接班时间")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
    });
    // The first two columns, the outgoing operator's name and start time, stay in view while
    // scrolling sideways.
    DBGridEh1->setFrozenColumns(2);
    content->addWidget(DBGridEh1, 1);
    exportAndPrint(DBGridEh1, QStringLiteral("交班记录"));
}

void TOperShiftLogFrm::FormShow()
{
    FPeriod->resetToToday();
    Query();
}

void TOperShiftLogFrm::Query()
{
    // Handovers whose operator no longer exists are not listed, so the count can be lower than the
    // number of stored log entries.
    DBGridEh1->setRowSet(ShiftLog(DBOperator(), fromDate(), toDate()));
}
