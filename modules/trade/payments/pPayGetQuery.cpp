/*
 * Lists the payment records of a period: supplier payments when Tag is 1, member payments
 * otherwise, with a print command. FormShow relabels the partner columns by Tag, resets the period
 * to today and runs the first query. RunQuery asks PaymentRecords for kind 1 or kind 2 and shows
 * the rows.
 */
#include "pPayGetQuery.h"

#include "DataGrid.h"
#include "PayRules.h"
#include "PeriodChooser.h"
#include "pKernel.h"

TPayGetQueryFrm::TPayGetQueryFrm(QWidget *parent)
    : TPeriodListForm(parent, {QStringLiteral("收付款查询"), 960, 560})
{
    // The text box is offered, but the records are listed by period alone.
    AddPrint(QStringLiteral("收付款查询"));
}

void TPayGetQueryFrm::FormShow()
{
    // Tag is read here and in RunQuery, not in the constructor, so the same form class serves both
    // kinds.
    const bool suppliers = Tag() == 1;
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("paycode"), QStringLiteral("单据编号")).count(QStringLiteral("合计：0条记录")),
        TGridColumn(QStringLiteral("paydate"), QStringLiteral("单据日期")),
        TGridColumn(QStringLiteral("Csid"), suppliers ? QStringLiteral("供货商编号") : QStringLiteral("会员编号")),
        TGridColumn(QStringLiteral("csname"), suppliers ? QStringLiteral("供货商") : QStringLiteral("会员名称")),
        TGridColumn(QStringLiteral("paymoney"), QStringLiteral("付款金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("PrepaidMoney"), QStringLiteral("预付金额"), QStringLiteral("0.00")).money(),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("staffname"), QStringLiteral("经办人")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    });
    // The code and date columns stay in view while the others scroll sideways.
    DBGridEh1->setFrozenColumns(2);
    FPeriod->resetToToday();
    Query();
}

void TPayGetQueryFrm::RunQuery()
{
    // Any Tag other than 1 asks for kind 2, so Tag 0 and any other value list member records.
    DBGridEh1->setRowSet(PaymentRecords(DBOperator(), Tag() == 1 ? 1 : 2, FPeriod->fromDate(), FPeriod->toDate()));
}
