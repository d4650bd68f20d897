/*
 * Builds the recharge detail report on the shared frame, with one row per recharge and summed
 * recharge and gift amounts. It passes no modes and no rights tags, so export and print run
 * without a rights check.
 */
#include "pMemFillRpt.h"

#include "MemCardRules.h"
#include "PeriodChooser.h"
#include "pDBOperator.h"
#include "pKernel.h"

#include <QLineEdit>

TMemFillRptFrm::TMemFillRptFrm(QWidget *parent)
    : TMemReportFrm(parent)
{
    setupReport(QStringLiteral("会员充值明细"), QStringLiteral("会员充值统计"), QStringLiteral("查询内容（编号、名称、简码）："),
                {TGridColumn(QStringLiteral("fillcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
                 TGridColumn(QStringLiteral("filldate"), QStringLiteral("单据日期")).count(),
                 TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")),
                 TGridColumn(QStringLiteral("memname"), QStringLiteral("会员名称")),
                 TGridColumn(QStringLiteral("fillmoney"), QStringLiteral("充值金额"), QStringLiteral("￥0.00")).money().sum(),
                 TGridColumn(QStringLiteral("addmoney"), QStringLiteral("赠送金额"), QStringLiteral("￥0.00")).money().sum(),
                 TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
                 TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员"))});
}

RowSet TMemFillRptFrm::queryRows()
{
    // The period bounds and the search text go to LoadFillReport on every query, including the one
    // FormShow runs.
    return LoadFillReport(DBOperator(), Period->fromText(), Period->toText(), edtSearch->text());
}
