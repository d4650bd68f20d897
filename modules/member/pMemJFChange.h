#pragma once
// The points adjustment ("会员积分增减"): adds or takes usable points from a found member.
#include "BaseForm.h"
#include "MemberFinder.h"

class QLineEdit;
class QRadioButton;

class TMemJFChangeFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemJFChangeFrm(QWidget *parent = nullptr);

    void SearchEnter();
    void OkClick();
    QString memID() const { return FMemID; }

protected:
    void FormShow() override;

private:
    void clearAll();

    TMemberFinder *edtSearch;
    QLineEdit *edtPoints, *edtRemark;
    TMemberValues Values;
    QRadioButton *rbAdd, *rbSub;
    QString FMemID;
};
