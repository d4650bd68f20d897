#pragma once
// The storage dialog ("仓库信息编辑"); every edit writes capitals. `Tag` 0 adds and stays open
// with the next number proposed, `Tag` 1 edits the storage numbered `StorageID`.
#include "BaseForm.h"
#include "FieldBinder.h"
#include "PartnerRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TStorageEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString StorageID READ StorageID WRITE setStorageID)

public:
    Q_INVOKABLE explicit TStorageEditFrm(QWidget *parent = nullptr);

    QString StorageID() const { return FStorageID; }
    void setStorageID(const QString &id) { FStorageID = id; }

    void SaveClick();

protected:
    void FormShow() override;

private:
    void propose();

    QLineEdit *edtID;
    QLineEdit *edtName;
    QLineEdit *edtLinker;
    QLineEdit *edtTel;
    QLineEdit *edtAddress;
    QLineEdit *edtRemark;
    QCheckBox *chkDef;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QString FStorageID;
    TFieldBinder<TStorageRow> FFields;
};
