/*
 * Lists spend-over rules in the shared promotion list with threshold, reduction and per-multiple
 * columns. The editor is TOverFrm, and it receives the rule's key through its Sno property because
 * editorKeyProperty names "Sno". Deleting asks first.
 */
#include "pOverMng.h"

#include "MsgBox.h"
#include "PromoRules.h"
#include "pKernel.h"
#include "pOver.h"

#include <QDateTime>

TOverMngFrm::TOverMngFrm(QWidget *parent)
    : TProListFrm(parent)
{
    setObjectName(QStringLiteral("OverMngFrm"));
    QList<TGridColumn> c = PromoColumns::Head();
    // The footer record count sits on the begin-date column, right after the two Head columns.
    c << TGridColumn(QStringLiteral("begindate"), QStringLiteral("优惠时间段|开始日期")).count(QStringLiteral("0条记录"))
      << TGridColumn(QStringLiteral("enddate"), QStringLiteral("优惠时间段|结束日期"));
    c << PromoColumns::Weekdays();
    c << TGridColumn(QStringLiteral("sprice"), QStringLiteral("优惠信息|满额"), QStringLiteral("#0.00")).money()
      << TGridColumn(QStringLiteral("nprice"), QStringLiteral("优惠信息|直减"), QStringLiteral("#0.00")).money()
      << TGridColumn(QStringLiteral("beijian"), QStringLiteral("是否倍减")).check()
      << TGridColumn(QStringLiteral("isMem"), QStringLiteral("仅限会员")).check()
      << TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))
      << TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员"));
    setupList(QStringLiteral("超额直减"), QStringLiteral("超额直减列表"), c);
}

RowSet TOverMngFrm::queryRows(bool expired)
{
    // Current or expired is judged against the time of each load.
    return LoadSpendOverPromotions(DBOperator(), expired, QDateTime::currentDateTime());
}

TBaseForm *TOverMngFrm::createEditor()
{
    return new TOverFrm(this);
}

bool TOverMngFrm::confirmDelete()
{
    return AskYesNo(this, QStringLiteral("确定删除选择记录吗？"));
}
