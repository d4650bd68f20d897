#pragma once
// Paying (Tag 0, a supplier) or collecting (Tag 1, a member) what is open on one document, in
// one or several payment modes, with a discount and an optional payment ticket.
#include "BaseForm.h"
#include "PayRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TLookupCombo;
class TMoneyEdit;
class TReport;

class TSinglePayMoneyFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSinglePayMoneyFrm(QWidget *parent = nullptr);

    // The document as the open-document list shows it; before the form is shown.
    void SetDocument(const QString &code, const QString &partnerID, const QString &partnerName, const QString &type,
                     Money billMoney, Money unpaid);
    // Enter in the amount box.
    void EnterAmount();
    // "确定": stores the payment; true when stored (the form then closes).
    bool Confirm();
    const TSinglePaySession &Session() const { return FSession; }
    const QString &PayCode() const { return FPayCode; }
    void FillTicket(TReport &report) const;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void askDiscount();
    bool handleKey(int key);

    QLabel *lblName;
    QLineEdit *edtCode;
    QLineEdit *edtCsid;
    QLineEdit *edtType;
    QLineEdit *edtName;
    TMoneyEdit *ceBill;
    TMoneyEdit *ceUnpaid;
    QComboBox *DBL_Mode;
    TMoneyEdit *ceTendered;
    TMoneyEdit *ceDiscount;
    TMoneyEdit *cePay;
    TMoneyEdit *ceChange;
    TLookupCombo *DBL_Staff;
    QLineEdit *edtRemark;
    QCheckBox *chkDeposit;
    QCheckBox *chkPrint;
    TDataGrid *DBGridEh1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    QString FCode;
    QString FPartnerID;
    QString FType;
    TSinglePaySession FSession;
    QString FPayCode;
    Money FChangeAtSave;
};
