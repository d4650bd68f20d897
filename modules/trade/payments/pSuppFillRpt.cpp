/*
 * Lists supplier prepayment documents of a period, filtered by the search text, with the prepaid
 * money summed in the footer. FormShow sets the columns, resets the period to today and runs the
 * first query. RunQuery passes the period and the search text to PrepayList.
 */
#include "pSuppFillRpt.h"

#include "DataGrid.h"
#include "OtherIORules.h"
#include "PeriodChooser.h"
#include "pKernel.h"

#include <QLineEdit>

TSuppFillRptFrm::TSuppFillRptFrm(QWidget *parent)
    : TPeriodListForm(parent, {QStringLiteral("预付货款明细"), 900, 520})
{
}

void TSuppFillRptFrm::FormShow()
{
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("fillcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("filldate"), QStringLiteral("单据日期")).count(),
        TGridColumn(QStringLiteral("SupplierID"), QStringLiteral("供货商编号")),
        TGridColumn(QStringLiteral("Supplier"), QStringLiteral("供货商名称")),
        TGridColumn(QStringLiteral("fillmoney"), QStringLiteral("预付金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    });
    // The period starts at today on every show.
    FPeriod->resetToToday();
    Query();
}

void TSuppFillRptFrm::RunQuery()
{
    DBGridEh1->setRowSet(PrepayList(DBOperator(), FPeriod->fromDate(), FPeriod->toDate(), edtFind->text()));
}
