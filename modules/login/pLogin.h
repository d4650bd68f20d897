#pragma once
// The login dialog: the operator enters an identifier and a password; on success the opener
// reads LoginID and LoginName.
#include "BaseForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TLoginFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString LoginID READ LoginID)
    Q_PROPERTY(QString LoginName READ LoginName)
    Q_PROPERTY(int IsDefOper READ IsDefOper)

public:
    Q_INVOKABLE explicit TLoginFrm(QWidget *parent = nullptr);

    QString LoginID() const { return FLoginID; }
    QString LoginName() const { return FLoginName; }
    int IsDefOper() const { return FIsDefOper; }

protected:
    void FormShow() override;

private:
    void lookUpOperator();
    void login();

    QLineEdit *txtOperID;
    QLineEdit *txtOperName;
    QLineEdit *txtPsw;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QPushButton *Button1;
    QPushButton *Button2;

    QString FLoginID;
    QString FLoginName;
    int FIsDefOper = 0;
};
