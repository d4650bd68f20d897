#pragma once
// The staff dialog ("员工信息编辑"). `Tag` 0 adds and stays open with the next number
// proposed, `Tag` 1 edits the staff member numbered `StaffID`.
#include "BaseForm.h"
#include "FieldBinder.h"
#include "PartnerRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TNumberEdit;

class TStaffEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString StaffID READ StaffID WRITE setStaffID)

public:
    Q_INVOKABLE explicit TStaffEditFrm(QWidget *parent = nullptr);

    QString StaffID() const { return FStaffID; }
    void setStaffID(const QString &id) { FStaffID = id; }

    void SaveClick();

protected:
    void FormShow() override;

private:
    void propose();

    QLineEdit *edtID;
    QLineEdit *edtName;
    QLineEdit *edtIDNumber;
    QLineEdit *edtTel;
    QLineEdit *edtAddress;
    QLineEdit *edtRemark;
    TNumberEdit *edtTiCheng;
    QCheckBox *chkDef;
    QCheckBox *chkStop;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QString FStaffID;
    TFieldBinder<TStaffRow> FFields;
};
