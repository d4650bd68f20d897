/*
 * Builds the member consumption detail report on the shared report frame. The constructor gives
 * setupReport a caption, the columns and two search modes. queryRows is what the frame's query
 * calls to get the grid rows.
 */
#include "pMemConsumeList.h"

#include "DataGrid.h"
#include "MemCardRules.h"
#include "PeriodChooser.h"
#include "pDBOperator.h"
#include "pKernel.h"

#include <QLineEdit>

TMemConsumeListFrm::TMemConsumeListFrm(QWidget *parent)
    : TMemReportFrm(parent)
{
    // The two modes get index 0 and 1 in the mode box. Quantity and amount are summed in the
    // footer. Passing true puts rights tags on export and print, so each press checks the operator
    // right first.
    setupReport(QStringLiteral("会员消费明细"), QStringLiteral("会员消费明细统计"), QStringLiteral("查询内容："),
                {TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")).footerLabel(QStringLiteral("合计")),
                 TGridColumn(QStringLiteral("mname"), QStringLiteral("会员名称")),
                 TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")),
                 TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
                 TGridColumn(QStringLiteral("transdate"), QStringLiteral("单据日期")),
                 TGridColumn(QStringLiteral("GoodsID"), QStringLiteral("商品编号")),
                 TGridColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称")),
                 TGridColumn(QStringLiteral("Unit"), QStringLiteral("单位")),
                 TGridColumn(QStringLiteral("Spec"), QStringLiteral("规格型号")),
                 TGridColumn(QStringLiteral("goodsprice"), QStringLiteral("单价"), QStringLiteral("￥0.00")).money(),
                 TGridColumn(QStringLiteral("rebate"), QStringLiteral("折扣")),
                 TGridColumn(QStringLiteral("reprice"), QStringLiteral("折后单价"), QStringLiteral("￥0.00")).money(),
                 TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().sum(),
                 TGridColumn(QStringLiteral("nmoney"), QStringLiteral("合计金额"), QStringLiteral("￥0.00")).money().sum()},
                {QStringLiteral("按会员查询"), QStringLiteral("按商品查询")}, true);
    DBGrid->setFilterByF3(true);
}

RowSet TMemConsumeListFrm::queryRows()
{
    // The last argument is true only while the second mode, "按商品查询", is chosen. mode() turns no
    // selection into 0, so an unset box counts as the first mode. The period texts and search text
    // are read at the moment of each query.
    return LoadConsumeList(DBOperator(), Period->fromText(), Period->toText(), edtSearch->text(), mode() == 1);
}
