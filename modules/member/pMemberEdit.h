#pragma once
// The member editor ("会员资料编辑"). `Tag` 0 adds members one after the other (the window stays
// open with a new number proposed), `Tag` 1 edits the member `CltID` and closes after saving.
#include "BaseForm.h"
#include "MemberRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TMemberEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString CltID READ CltID WRITE setCltID)

public:
    Q_INVOKABLE explicit TMemberEditFrm(QWidget *parent = nullptr);

    QString CltID() const { return FCltID; }
    void setCltID(const QString &id) { FCltID = id; }

    void SaveClick();
    void ClearIntroClick();

protected:
    void FormShow() override;

private:
    TMemberRow row() const;
    void fill(const TMemberRow &r);
    void resetForNext();

    QLineEdit *edtMemID, *edtMemName, *edtSimpleCode, *edtPsw, *edtRebate, *edtBirthday, *edtCardID, *edtTel,
        *edtAddress, *edtEmail, *edtPostCode, *edtIMCode, *edtInDate, *edtExpireDate;
    QComboBox *cbLevel, *cbCategory, *cbPrice, *cbState, *cbSex, *cbBirthdayType, *cbCardType, *cbIntro;
    QLabel *lblBalance, *lblIntegral;
    QPlainTextEdit *memoRemark;
    QCheckBox *chkAutoUpgrade;
    QPushButton *btnSave, *btnCancel, *btnClearIntro;
    QString FCltID;
};
