/*
 * Fits the other income and expense types into TCodeListMngFrm. setupList supplies the caption,
 * the key field "ID", the columns and the command ids. Listing, the delete check and the delete go
 * to the cost-type functions over DBOperator(). Editing opens TOtherSZPEditFrm, which receives the
 * row key through its CID property.
 */
#include "pOtherSZPMng.h"

#include "pCommandIds.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pOtherSZPEdit.h"

TOtherSZPMngFrm::TOtherSZPMngFrm(QWidget *parent)
    : TCodeListMngFrm(parent)
{
    // The ID column's footer shows "合计", and the name column's footer counts the rows.
    setupList(QStringLiteral("其它收支类型管理"), QStringLiteral("ID"),
              {
                  TGridColumn(QStringLiteral("ID"), QStringLiteral("编号")).footerLabel(QStringLiteral("合计")),
                  TGridColumn(QStringLiteral("InOutType"), QStringLiteral("类型名称")).count(),
                  TGridColumn(QStringLiteral("InOut"), QStringLiteral("收入/支出")),
                  TGridColumn(QStringLiteral("Remark"), QStringLiteral("备注信息")),
              },
              {CommandId::MasterAdd, CommandId::MasterDelete, CommandId::MasterExport});
}

RowSet TOtherSZPMngFrm::queryRows()
{
    return CostTypeList(DBOperator());
}

TBaseForm *TOtherSZPMngFrm::createEditor()
{
    return new TOtherSZPEditFrm(this);
}

std::optional<TRefusal> TOtherSZPMngFrm::checkDelete(const QString &key)
{
    return CostTypeDeleteCheck(DBOperator(), key);
}

std::optional<TRefusal> TOtherSZPMngFrm::doDelete(const QString &key)
{
    return DeleteCostType(DBOperator(), key);
}
