#pragma once
// The supplier dialog ("供货商资料编辑"). `Tag` 0 adds (the supplier list, and the purchase
// form's "添加供货商[F8]" without a ParentFrm), `Tag` 1 edits the supplier numbered `SupID`.
// After adding, the fields are cleared and the dialog stays open for the next supplier.
#include "BaseForm.h"
#include "FieldBinder.h"
#include "PartnerRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TSupplierEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString SupID READ SupID WRITE setSupID)

public:
    Q_INVOKABLE explicit TSupplierEditFrm(QWidget *parent = nullptr);

    QString SupID() const { return FSupID; }
    void setSupID(const QString &id) { FSupID = id; }

    void SaveClick();

protected:
    void FormShow() override;

private:
    void propose();

    QLineEdit *edtName;
    QLineEdit *edtID;
    QLineEdit *edtSimpleCode;
    QLineEdit *edtLinker;
    QLineEdit *edtTel;
    QLineEdit *edtFax;
    QLineEdit *edtAddress;
    QLineEdit *edtEmail;
    QLineEdit *edtBankName;
    QLineEdit *edtBankCode;
    QLineEdit *edtTaxCode;
    QLineEdit *edtRemark;
    QCheckBox *chkDef;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QString FSupID;
    TFieldBinder<TSupplierRow> FFields;
};
