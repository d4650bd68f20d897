#pragma once
// The logged-in operator changes the password. The opener hands over the operator's name in
// OperName.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;

class TModPswFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString OperName READ OperName WRITE setOperName)

public:
    Q_INVOKABLE explicit TModPswFrm(QWidget *parent = nullptr);

    QString OperName() const { return FOperName; }
    void setOperName(const QString &name) { FOperName = name; }

protected:
    void FormShow() override;

private:
    void save();

    QLineEdit *LumLabeledEdit5;
    QLineEdit *LumLabeledEdit1;
    QLineEdit *LumLabeledEdit2;
    QLineEdit *LumLabeledEdit3;
    QLineEdit *LumLabeledEdit4;
    QPushButton *Button1;
    QPushButton *Button2;
    QString FOperName;
};
