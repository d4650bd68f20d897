/*
 * Lists category rules in the shared promotion list, with the category column that
 * RateColumns(true) adds. Rows are current or expired as of the present moment,
 * TCategoryProEditFrm edits them, and deleting asks first.
 */
#include "pCategoryProMng.h"

#include "MsgBox.h"
#include "PromoRules.h"
#include "pCategoryProEdit.h"
#include "pKernel.h"

#include <QDateTime>

TCategoryProMngFrm::TCategoryProMngFrm(QWidget *parent)
    : TProListFrm(parent)
{
    setObjectName(QStringLiteral("CategoryProMngFrm"));
    setupList(QStringLiteral("商品分类促销"), QStringLiteral("分类促销列表"), PromoColumns::RateColumns(true));
}

RowSet TCategoryProMngFrm::queryRows(bool expired)
{
    return LoadCategoryPromotions(DBOperator(), expired, QDateTime::currentDateTime());
}

TBaseForm *TCategoryProMngFrm::createEditor()
{
    return new TCategoryProEditFrm(this);
}

bool TCategoryProMngFrm::confirmDelete()
{
    return AskYesNo(this, QStringLiteral("确定删除选择记录吗？"));
}
