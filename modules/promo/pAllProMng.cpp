/*
 * Shows the whole-store rules in the shared promotion list. queryRows reads current or expired
 * rows as of the present moment, createEditor opens TAllProEditFrm, and a delete needs a yes/no
 * answer.
 */
#include "pAllProMng.h"

#include "MsgBox.h"
#include "PromoRules.h"
#include "pAllProEdit.h"
#include "pKernel.h"

#include <QDateTime>

TAllProMngFrm::TAllProMngFrm(QWidget *parent)
    : TProListFrm(parent)
{
    setObjectName(QStringLiteral("AllProMngFrm"));
    setupList(QStringLiteral("全场促销"), QStringLiteral("全场促销列表"), PromoColumns::RateColumns(false));
}

RowSet TAllProMngFrm::queryRows(bool expired)
{
    return LoadWholePromotions(DBOperator(), expired, QDateTime::currentDateTime());
}

TBaseForm *TAllProMngFrm::createEditor()
{
    return new TAllProEditFrm(this);
}

bool TAllProMngFrm::confirmDelete()
{
    return AskYesNo(this, QStringLiteral("是否删除当前选择的记录？"));
}
