#pragma once
// The balance transfer ("会员转账"): moves stored value from one card to another. Each box takes
// a card number (or a telephone, name or simple code that names exactly one card); the transfer
// works on the cards the boxes show, never on the typed text.
#include "BaseForm.h"
#include "MemCardRules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TMoneyEdit;

class TMemTransferFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemTransferFrm(QWidget *parent = nullptr);

    // Enter in a box: finds its card and shows it. False when the box names no card.
    bool LookupOut();
    bool LookupIn();
    void OkClick();

private:
    struct Side {
        QLineEdit *edit;
        QPushButton *pick;
        QLabel *name, *cardType, *cardID, *balance;
        QString memID;  // the card shown
        QString looked; // the box text it was found by
    };
    Side makeSide(QWidget *box, const char *editName, const char *prefix);
    bool lookup(Side &s);
    void pick(Side &s);
    void clearSide(Side &s);

    Side FOut, FIn;
    TMoneyEdit *edtMoney;
    QPushButton *btnOK, *btnCancel;
};
