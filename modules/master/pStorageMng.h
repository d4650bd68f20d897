/*
 * Declares the storage list form, which fills the shared partner list with storage rows, opens its
 * editor keyed by StorageID, and checks use before deleting.
 */
#pragma once
// The storage list ("仓库信息管理"). It has no print command.
#include "pPartnerList.h"

class TStorageMngFrm : public TPartnerListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TStorageMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "StorageID"; }
    bool deleteRow(const QString &key) override;
    QString exportTitle() const override { return QStringLiteral("仓库信息"); }
};
