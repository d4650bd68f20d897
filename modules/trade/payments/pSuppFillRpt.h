#pragma once
// Prepayments to suppliers and change kept as a supplier's balance, over a period.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;
class TDataGrid;
class TPeriodChooser;

class TSuppFillRptFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSuppFillRptFrm(QWidget *parent = nullptr);
    void Query();
    TDataGrid *Grid() const { return DBGridEh1; }

protected:
    void FormShow() override;

private:
    TPeriodChooser *FPeriod;
    QLineEdit *edtFind;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
};
