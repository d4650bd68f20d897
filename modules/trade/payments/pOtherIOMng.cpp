/*
 * Lists other income and expense documents for a chosen period, filtered by a type box and a
 * search text, and lets the user delete the selected one. The constructor adds the delete command
 * and the type filter. FormShow sets the grid columns and the default period, then runs the first
 * query. RunQuery hands the period, the type text and the search text to OtherIOList and shows the
 * rows it returns. RemoveCurrent deletes by the row's document code and reloads the list only
 * after the deletion went through.
 */
#include "pOtherIOMng.h"

#include "DataGrid.h"
#include "MsgBox.h"
#include "OtherIORules.h"
#include "PeriodChooser.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QLineEdit>

TOtherIOMngFrm::TOtherIOMngFrm(QWidget *parent)
    : TPeriodListForm(parent, {QStringLiteral("其它收支查询"), 900, 560, QStringLiteral("查询内容："),
                               QStringLiteral("收支类型、备注信息、单据编号")})
{
    actDelete = Lead(AddToolCommand(ToolBar(), {QStringLiteral("删除记录"), "actDelete", {CommandId::DeleteRecordExportReport}},
                                    [this] { RemoveCurrent(); }));
    FPeriod->setDisableDatesOnAll(false);
    cbType = new QComboBox;
    cbType->setObjectName(QStringLiteral("cbType"));
    // RunQuery passes the chosen caption itself, not its index, to OtherIOList, so these three
    // texts are also the values the query receives.
    cbType->addItems({QStringLiteral("所有"), QStringLiteral("收入"), QStringLiteral("支出")});
    AddFilter(QStringLiteral("单据类型："), cbType);
}

void TOtherIOMngFrm::FormShow()
{
    ApplyOperRights(this);
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("单据日期")).count(),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("InOutType"), QStringLiteral("收支类型")),
        TGridColumn(QStringLiteral("IOMoney"), QStringLiteral("金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("StaffName"), QStringLiteral("经手人")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    });
    // The code and date columns stay in view while the rest scroll sideways.
    DBGridEh1->setFrozenColumns(2);
    const QDate today = QDate::currentDate();
    // The default period runs from today to the same day of the next month, for example from the
    // 15th to the 15th.
    FPeriod->setDates(today, today.addMonths(1));
    Query();
}

void TOtherIOMngFrm::RunQuery()
{
    DBGridEh1->setRowSet(OtherIOList(DBOperator(), cbType->currentText(), FPeriod->fromDate(), FPeriod->toDate(), edtFind->text()));
}

void TOtherIOMngFrm::RemoveCurrent()
{
    const int r = DBGridEh1->currentRow();
    // With no current row there is nothing to delete, so no question is asked.
    if (r < 0)
        return;
    if (!AskYesNo(this, QStringLiteral("确定要删除选择记录吗？")))
        return;
    // The document code is read before the delete, because the row can be gone once the list is
    // reloaded.
    const QString code = DBGridEh1->model()->text(r, QStringLiteral("transcode"));
    // The list is reloaded only when GuardSlot reports the delete as done, so a failed delete
    // leaves the grid as it was, and a failing reload is reported on its own.
    if (GuardSlot(this, [&] { RemoveOtherIO(DBOperator(), CurrentWorkContext(), code); }))
        GuardSlot(this, [this] { RunQuery(); });
}
