#pragma once
// The card change ("会员换卡"): a found member gets a new card number and password, and its
// history moves to the new number in one transaction. Stays open for the next card.
#include "BaseForm.h"
#include "MemberFinder.h"

class QLineEdit;

class TMemChangeCardFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemChangeCardFrm(QWidget *parent = nullptr);

    void SearchEnter();
    void OkClick();
    QString memID() const { return FMemID; }

protected:
    void FormShow() override;

private:
    void clearMember();

    TMemberFinder *edtSearch;
    QLineEdit *edtNewID, *edtPswAgain, *edtPsw;
    TMemberValues Values;
    QString FMemID;
};
