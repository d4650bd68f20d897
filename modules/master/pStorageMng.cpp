/*
 * Configures the storage list columns, reads rows with LoadStorageList, and opens TStorageEditFrm
 * for add and edit. deleteRow checks use before asking, so a storage in use is refused without a
 * question. It returns true only for a confirmed, unused storage that was deleted.
 */
#include "pStorageMng.h"

#include "DataGrid.h"
#include "MsgBox.h"
#include "PartnerRules.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pStorageEdit.h"

TStorageMngFrm::TStorageMngFrm(QWidget *parent)
    : TPartnerListFrm(parent)
{
    // Maps the isdef values 0 and 1 to 否 and 是 in the default column.
    const QList<QPair<QVariant, QString>> yesNo{{0, QStringLiteral("否")}, {1, QStringLiteral("是")}};
    setupList(QStringLiteral("仓库信息管理"), QStringLiteral("StorageID"),
              {TGridColumn(QStringLiteral("StorageID"), QStringLiteral("仓库编号")).footerLabel(QStringLiteral("合计")),
               TGridColumn(QStringLiteral("Storage"), QStringLiteral("仓库名称")).count(),
               TGridColumn(QStringLiteral("linker"), QStringLiteral("负责人")),
               TGridColumn(QStringLiteral("tel"), QStringLiteral("联系电话")),
               TGridColumn(QStringLiteral("address"), QStringLiteral("仓库地址")),
               TGridColumn(QStringLiteral("isdef"), QStringLiteral("默认")).picks(yesNo),
               TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))},
              false);
}

RowSet TStorageMngFrm::queryRows()
{
    return LoadStorageList(DBOperator());
}

TBaseForm *TStorageMngFrm::createEditor()
{
    return new TStorageEditFrm(this);
}

bool TStorageMngFrm::deleteRow(const QString &key)
{
    TDBOperator &db = DBOperator();
    // Here the use check comes before the question, the reverse of the staff and supplier lists,
    // which ask first.
    if (StorageInUse(db, key)) {
        ShowError(this, StorageInUseText);
        return false;
    }
    if (!AskYesNo(this, PartnerDeleteAskText))
        return false;
    DeleteStorage(db, key);
    return true;
}
