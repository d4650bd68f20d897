#pragma once
// The shift log: the handovers of a period, newest first.
#include "StatisticsForm.h"

class TOperShiftLogFrm : public TStatisticsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOperShiftLogFrm(QWidget *parent = nullptr);
    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }

protected:
    void FormShow() override;

private:
    TDataGrid *DBGridEh1;
};
