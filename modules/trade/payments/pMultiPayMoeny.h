#pragma once
// One sum paid to a supplier (Tag 0) or collected from a member (Tag 1), spread over the
// partner's open documents, oldest first.
#include "BaseForm.h"
#include "Money.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TLookupCombo;
class TMoneyEdit;

class TMultiPayMoenyFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMultiPayMoenyFrm(QWidget *parent = nullptr);

    void SelectPartner(const QString &partnerID);
    void EnterAmount();
    // "确定": true when stored or when there was nothing open (the form then closes).
    bool Confirm();
    Money Unpaid() const { return FUnpaid; }
    Money Tendered() const { return FTendered; }

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString partnerID() const;
    void partnerChanged();
    void refresh();

    TLookupCombo *DBL_Partner;
    TMoneyEdit *ceUnpaid;
    QDateTimeEdit *dtpDate;
    QComboBox *DBL_Mode;
    TMoneyEdit *ceTendered;
    TMoneyEdit *ceDiscount;
    TMoneyEdit *cePay;
    TMoneyEdit *ceChange;
    TLookupCombo *DBL_Staff;
    QLineEdit *edtRemark;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    Money FUnpaid;
    Money FTendered;
};
