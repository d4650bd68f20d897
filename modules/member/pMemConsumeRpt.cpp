/*
 * Builds the per-member consumption statistics report on the shared report frame. It passes no
 * search modes, so the mode box is hidden and mode() is always 0.
 */
#include "pMemConsumeRpt.h"

#include "DataGrid.h"
#include "MemCardRules.h"
#include "PeriodChooser.h"
#include "pDBOperator.h"
#include "pKernel.h"

#include <QLineEdit>

TMemConsumeRptFrm::TMemConsumeRptFrm(QWidget *parent)
    : TMemReportFrm(parent)
{
    // Makes a currency-formatted column that is summed in the footer. The field name is read as
    // Latin-1 and the caption as UTF-8.
    auto money = [](const char *f, const char *c) {
        return TGridColumn(QLatin1StringView(f), QString::fromUtf8(c), QStringLiteral("￥0.00")).money().sum();
    };
    setupReport(QStringLiteral("会员消费统计"), QStringLiteral("会员消费统计"), QStringLiteral("查询内容（编号、名称、简码）："),
                {TGridColumn(QStringLiteral("csid"), QStringLiteral("会员编号")).footerLabel(QStringLiteral("合计")),
                 TGridColumn(QStringLiteral("mname"), QStringLiteral("会员名称")).count(),
                 money("xf", "消费金额"), money("xt", "退货金额"), money("yh", "优惠金额"), money("fm", "实际金额"),
                 money("ml", "毛利"), TGridColumn(QStringLiteral("mll"), QStringLiteral("毛利率"), QStringLiteral("0.00%")).number()},
                {}, true);
    DBGrid->setFilterByF3(true);
}

RowSet TMemConsumeRptFrm::queryRows()
{
    // Each query passes the current period bounds and search text.
    return LoadConsumeStats(DBOperator(), Period->fromText(), Period->toText(), edtSearch->text());
}
