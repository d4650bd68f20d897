#pragma once
// Sales per staff member, and below it the lines of the chosen staff member.
#include "StatisticsForm.h"

class TStaffStatisticsFrm : public TStatisticsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStaffStatisticsFrm(QWidget *parent = nullptr);
    void Query() override;
    // Loads the lower grid for the staff member of the upper grid's current row.
    void QueryDetail();
    TDataGrid *Summary() const { return DBGridEh1; }
    TDataGrid *Detail() const { return DBGridEh2; }
    QString printHeader() const;

protected:
    void FormShow() override;

private:
    void buildGrids();
    void print();

    TDataGrid *DBGridEh1;
    TDataGrid *DBGridEh2;
};
