#pragma once
// One income (Tag 1) or expense (Tag -1) entry at a time; the form stays open for the next.
#include "BaseForm.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TLookupCombo;
class TMoneyEdit;

class TOtherIOFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TOtherIOFrm(QWidget *parent = nullptr);
    // "保存": true when stored.
    bool Save();
    QString Code() const;

protected:
    void FormShow() override;

private:
    void newCode();
    void typeChanged();
    void loadTypes();
    // The types are master data: a new store adds its first one here, in their own editor.
    void addType();

    QDateEdit *dtpDate;
    QLineEdit *edtCode;
    QComboBox *DBL_Type;
    QLineEdit *edtExplain;
    TLookupCombo *DBL_Staff;
    QComboBox *DBL_Mode;
    TMoneyEdit *ceMoney;
    QLineEdit *edtRemark;
    QPushButton *btnAddType;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QStringList FTypeRemarks;
};
