#pragma once
// Adds or edits one other income or expense item. `Tag` 0 adds (the number is proposed), 1 edits
// the item `CID`.
#include "BaseForm.h"
#include "CodeListRules.h"
#include "FieldBinder.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TOtherSZPEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString CID READ CID WRITE setCID)

public:
    Q_INVOKABLE explicit TOtherSZPEditFrm(QWidget *parent = nullptr);

    QString CID() const { return FCID; }
    void setCID(const QString &id) { FCID = id; }

protected:
    void FormShow() override;

private:
    void BtnSaveClick();

    QLineEdit *Edit_ID;
    QLineEdit *Edit_Name;
    QComboBox *CB_InOut;
    QLineEdit *Edit_Remark;
    QPushButton *BtnSave;
    QPushButton *BtnCancel;
    QString FCID;
    TFieldBinder<TCostTypeRow> FFields;
};
