#pragma once
// The payment records: supplier payments (Tag 1) or member receipts (Tag 0) of a period.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;
class TDataGrid;
class TPeriodChooser;

class TPayGetQueryFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPayGetQueryFrm(QWidget *parent = nullptr);
    void Query();
    TDataGrid *Grid() const { return DBGridEh1; }
    TPeriodChooser *Period() const { return FPeriod; }

protected:
    void FormShow() override;

private:
    TPeriodChooser *FPeriod;
    QLineEdit *edtFind;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
};
