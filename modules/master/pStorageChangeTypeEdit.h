#pragma once
// Adds or edits one storage change type. `Tag` 0 adds (the number is proposed), 1 edits the type
// `SChangeID`.
#include "BaseForm.h"
#include "CodeListRules.h"
#include "FieldBinder.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TStorageChangeTypeEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString SChangeID READ SChangeID WRITE setSChangeID)

public:
    Q_INVOKABLE explicit TStorageChangeTypeEditFrm(QWidget *parent = nullptr);

    QString SChangeID() const { return FSChangeID; }
    void setSChangeID(const QString &id) { FSChangeID = id; }

protected:
    void FormShow() override;

private:
    void BtnSaveClick();

    QLineEdit *Edit_ID;
    QLineEdit *Edit_Name;
    QComboBox *CB_InOut;
    QPushButton *BtnSave;
    QPushButton *BtnCancel;
    QString FSChangeID;
    TFieldBinder<TSChangeRow> FFields;
};
