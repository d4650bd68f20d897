#pragma once
// "超额直减": the editor of a spend-over reduction. After a save it stays open with its
// values, so the next save stores another, equal rule.
#include "BaseForm.h"
#include "PromoRules.h"

#include <array>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TMoneyEdit;

class TOverFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int Sno READ Sno WRITE setSno)

public:
    Q_INVOKABLE explicit TOverFrm(QWidget *parent = nullptr);

    int Sno() const { return FSno; }
    void setSno(int id) { FSno = id; }

    void SaveClick();

protected:
    void FormShow() override;

private:
    QDateEdit *dtBegin;
    QDateEdit *dtEnd;
    QLineEdit *edtRemark;
    std::array<QCheckBox *, 7> chkWeek{};
    TMoneyEdit *edtThreshold;
    TMoneyEdit *edtReduction;
    QCheckBox *chkBeijian;
    QCheckBox *chkMem;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    int FSno = 0;
};
