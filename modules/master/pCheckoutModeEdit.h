#pragma once
// Adds or edits one payment (checkout) mode. `Tag` 0 adds (the number is proposed), 1 edits the
// mode `CheckoutID`. A mode the system provides keeps its name and cannot be stopped here.
#include "BaseForm.h"
#include "CodeListRules.h"
#include "FieldBinder.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TCheckoutModeEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString CheckoutID READ CheckoutID WRITE setCheckoutID)

public:
    Q_INVOKABLE explicit TCheckoutModeEditFrm(QWidget *parent = nullptr);

    QString CheckoutID() const { return FCheckoutID; }
    void setCheckoutID(const QString &id) { FCheckoutID = id; }

protected:
    void FormShow() override;

private:
    void BtnSaveClick();
    void clearInput();

    QLineEdit *Edit_ID;
    QLineEdit *Edit_Name;
    QLineEdit *Edit_Remark;
    QCheckBox *CB_Sale;
    QCheckBox *CB_Stock;
    QCheckBox *CB_IO;
    QCheckBox *CB_Fill;
    // Shown only when editing a mode of the shop's own. While hidden in add mode its state is
    // what a new mode's ISDISPLAY gets.
    QCheckBox *CB_Stop;
    QPushButton *BtnSave;
    QPushButton *BtnCancel;
    QString FCheckoutID;
    TFieldBinder<TCheckoutModeRow> FFields;
};
