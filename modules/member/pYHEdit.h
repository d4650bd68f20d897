#pragma once
// The recharge scheme editor ("优惠方式编辑"): `Tag` 0 adds under a proposed "LUM" code, `Tag` 1
// edits `YHID`.
#include "BaseForm.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class TMoneyEdit;

class TYHEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString YHID READ YHID WRITE setYHID)

public:
    Q_INVOKABLE explicit TYHEditFrm(QWidget *parent = nullptr);

    QString YHID() const { return FYHID; }
    void setYHID(const QString &id) { FYHID = id; }
    void SaveClick();

protected:
    void FormShow() override;

private:
    QLineEdit *edtID, *edtFactor, *edtRemark;
    QDateEdit *dtBegin, *dtEnd;
    TMoneyEdit *edtStart, *edtMax;
    QPushButton *btnSave, *btnCancel;
    QString FYHID;
};
