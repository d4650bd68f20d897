#pragma once
// Money taken per payment mode by the sales of a period, as a grid and a pie.
#include "StatisticsForm.h"

class TStatChart;

class TCheckInStatisticFrm : public TStatisticsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCheckInStatisticFrm(QWidget *parent = nullptr);
    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }
    TStatChart *Pie() const { return FChart; }

protected:
    void FormShow() override;

private:
    void print();

    TDataGrid *DBGridEh1;
    TStatChart *FChart;
};
