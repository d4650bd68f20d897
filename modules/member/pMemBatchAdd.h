#pragma once
// Batch card creation ("批量添加会员卡"): a run of blank cards, prefix + zero-padded serial, all
// with the same level, category, sex, state, dates, discount and upgrade setting. All or nothing.
#include "BaseForm.h"
#include "MemberRules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TMemBatchAddFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemBatchAddFrm(QWidget *parent = nullptr);

    void SaveClick();

protected:
    void FormShow() override;

private:
    void resetFields();

    QLineEdit *edtPrefix, *edtWidth, *edtStart, *edtCount, *edtInDate, *edtExpireDate, *edtRebate;
    QComboBox *cbLevel, *cbCategory, *cbSex, *cbState;
    QCheckBox *chkAutoUpgrade;
    QProgressBar *Progress;
    QPushButton *btnSave, *btnCancel;
};
