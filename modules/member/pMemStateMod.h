#pragma once
// The state change ("会员状态维护"): finds a card and sets it "正常", "挂失", "禁用" or "失效".
#include "BaseForm.h"
#include "MemberFinder.h"

class QComboBox;

class TMemStateModFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemStateModFrm(QWidget *parent = nullptr);

    void SearchEnter();
    void OkClick();
    QString memID() const { return FMemID; }

protected:
    void FormShow() override;

private:
    TMemberFinder *edtSearch;
    TMemberValues Values;
    QComboBox *cbState;
    QString FMemID;
};
