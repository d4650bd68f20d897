/*
 * Sums, per member or per supplier, the forward, returned and net amounts of a period for the
 * partners whose number, name or simple code contains the search text. Tag picks the side: 1 gives
 * purchases per supplier, any other value sales per member. FormShow lays out the grid columns for
 * that side, and Query reads PartnerSummary with the current period and text.
 */
#include "pMSCollect.h"

#include "DataGrid.h"
#include "PeriodChooser.h"
#include "StatisticsRules.h"
#include "pKernel.h"
#include "pSearch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMSCollectFrm::TMSCollectFrm(QWidget *parent)
    : TStatisticsForm(QStringLiteral("会员消费汇总"), parent)
{
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    // The search text is capped at MaxSearchText characters before it reaches the contains match.
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setProperty("ownEnter", true);
    edtFind->setPlaceholderText(QStringLiteral("请输入编号、名称或简码进行查询"));
    // Label and field are inserted ahead of the last two items of the filter row. The label goes
    // in first, which raises the count by one, so the field lands right after it.
    filter->insertWidget(filter->count() - 2, new QLabel(QStringLiteral("查询内容："), this));
    filter->insertWidget(filter->count() - 2, edtFind);
    // Pressing Enter in the field presses the query button.
    connect(edtFind, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
    DBGridEh1 = makeGrid("DBGridEh1");
    content->addWidget(DBGridEh1, 1);
    exportAndPrint(DBGridEh1, {});
}

void TMSCollectFrm::FormShow()
{
    const QString money = QStringLiteral("￥0.00");
    // Purchases retitle the window and switch to supplier columns; sales keep the constructor's
    // title. Field names must match the columns PartnerSummary returns for that side.
    if (isPurchase()) {
        setWindowTitle(QStringLiteral("供货商采购汇总"));
        DBGridEh1->setColumns({
            TGridColumn(QStringLiteral("supplierid"), QStringLiteral("供货商编号")).footerLabel(QStringLiteral("合计")),
            TGridColumn(QStringLiteral("supplier"), QStringLiteral("供货商")),
            TGridColumn(QStringLiteral("linker"), QStringLiteral("联系人")),
            TGridColumn(QStringLiteral("tel"), QStringLiteral("联系电话")),
            TGridColumn(QStringLiteral("smoney"), QStringLiteral("进货金额"), money).money().sum(money),
            TGridColumn(QStringLiteral("tmoney"), QStringLiteral("退货金额"), money).money().sum(money),
            TGridColumn(QStringLiteral("fmoney"), QStringLiteral("实际进货"), money).money().sum(money),
        });
    } else {
        // Members without a valid level are left out by PartnerSummary, so they never appear as
        // rows here.
        DBGridEh1->setColumns({
            TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")).footerLabel(QStringLiteral("合计")),
            TGridColumn(QStringLiteral("memname"), QStringLiteral("会员名称")),
            TGridColumn(QStringLiteral("sex"), QStringLiteral("性别")),
            TGridColumn(QStringLiteral("levelname"), QStringLiteral("会员级别")),
            TGridColumn(QStringLiteral("cardtype"), QStringLiteral("证件类型")),
            TGridColumn(QStringLiteral("cardid"), QStringLiteral("证件号码")),
            TGridColumn(QStringLiteral("smoney"), QStringLiteral("消费金额"), money).money().sum(money),
            TGridColumn(QStringLiteral("tmoney"), QStringLiteral("退货金额"), money).money().sum(money),
            TGridColumn(QStringLiteral("fmoney"), QStringLiteral("实际消费"), money).money().sum(money),
        });
    }
    // The period starts again at today on each show.
    FPeriod->resetToToday();
    Query();
}

void TMSCollectFrm::Query()
{
    // tmoney arrives positive, and fmoney is the forward amount less the returns.
    DBGridEh1->setRowSet(PartnerSummary(DBOperator(), isPurchase(), fromDate(), toDate(), edtFind->text()));
}
