#pragma once
// Sales, payments, discounts and commission per staff member.
#include "StatisticsForm.h"

class TStaffTCFrm : public TStatisticsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStaffTCFrm(QWidget *parent = nullptr);
    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }

protected:
    void FormShow() override;

private:
    TDataGrid *DBGridEh1;
};
