#pragma once
// The recharge window ("会员充值"): finds a member, takes the amount and payment mode, adds
// the gift of the scheme active today and prints a receipt when asked. Stays open for the next.
#include "BaseForm.h"
#include "MemberFinder.h"
#include "MemSetupRules.h"
#include "Money.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TMoneyEdit;

class TMemFillFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemFillFrm(QWidget *parent = nullptr);

    void SearchEnter();
    void OkClick();
    // The member the window works on (empty before a search).
    QString memID() const { return FMemID; }

protected:
    void FormShow() override;

private:
    void clearMember();
    void printReceipt(const QString &code, Money amount, Money gift, Money balance);

    TMemberFinder *edtSearch;
    QLineEdit *edtRemark;
    TMemberValues Values;
    QLabel *lblBalance, *lblScheme, *lblGift;
    QComboBox *cbMode;
    TMoneyEdit *edtMoney;
    QCheckBox *chkPrint;
    QString FMemID;
    std::optional<TSchemeRow> FScheme;
};
