#pragma once
// The editor the category and whole-store promotions share: days, a daily window, weekdays, a
// discount rate, members only and a remark; the category family adds its category. After a
// save the editor stays open with its values, so the next save stores another, equal rule.
#include "BaseForm.h"
#include "PromoRules.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TNumberEdit;

class TRateProEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int ID READ ID WRITE setID)

public:
    int ID() const { return FID; }
    void setID(int id) { FID = id; }

    void SaveClick();

protected:
    TRateProEditFrm(QWidget *parent, const QString &family, const QString &caption);
    void FormShow() override;

    QComboBox *cbCategory = nullptr; // category family only
    QLineEdit *edtCategoryID = nullptr;
    QDateEdit *dtBegin;
    QDateEdit *dtEnd;
    QTimeEdit *tmBegin;
    QTimeEdit *tmEnd;
    std::array<QCheckBox *, 7> chkWeek{};
    TNumberEdit *edtRebate;
    QCheckBox *chkMem;
    QLineEdit *edtRemark;
    QPushButton *btnSave;
    QPushButton *btnCancel;

private:
    void fill(const TPromotionRow &row);
    QString FFamily;
    int FID = 0;
};
