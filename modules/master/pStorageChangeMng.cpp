/*
 * Fills the code-list form with storage change types: setupList names SChangeID as the key and
 * grants the add, edit and delete commands, queryRows reads SChangeList, and
 * TStorageChangeTypeEditFrm is the editor. Deleting is split into checkDelete and doDelete, and
 * either one may refuse; an empty optional means no objection.
 */
#include "pStorageChangeMng.h"

#include "pCommandIds.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pStorageChangeTypeEdit.h"

TStorageChangeMngFrm::TStorageChangeMngFrm(QWidget *parent)
    : TCodeListMngFrm(parent)
{
    setupList(QStringLiteral("库存变动类型管理"), QStringLiteral("SChangeID"),
              {
                  TGridColumn(QStringLiteral("SChangeID"), QStringLiteral("编号")).footerLabel(QStringLiteral("合计")),
                  TGridColumn(QStringLiteral("SChange"), QStringLiteral("类型名称")).count(),
                  TGridColumn(QStringLiteral("SCInOut"), QStringLiteral("出库/入库")),
              },
              {CommandId::MasterAdd, CommandId::MasterEdit, CommandId::MasterDelete});
}

RowSet TStorageChangeMngFrm::queryRows()
{
    return SChangeList(DBOperator());
}

TBaseForm *TStorageChangeMngFrm::createEditor()
{
    return new TStorageChangeTypeEditFrm(this);
}

std::optional<TRefusal> TStorageChangeMngFrm::checkDelete(const QString &key)
{
    return SChangeDeleteCheck(DBOperator(), key);
}

std::optional<TRefusal> TStorageChangeMngFrm::doDelete(const QString &key)
{
    return DeleteSChange(DBOperator(), key);
}
