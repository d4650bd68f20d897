#pragma once
// Business statistics: per day or per month what was bought, returned, sold, discounted,
// paid, owed and earned, other income and expense, and stored-value deposits.
#include "StatisticsForm.h"
#include "StatisticsRules.h"

class QRadioButton;
class TStatChart;

class TBusinessStatisticsFrm : public TStatisticsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBusinessStatisticsFrm(QWidget *parent = nullptr);

    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }
    TStatGrain grain() const;

protected:
    void FormShow() override;

private:
    void buildFilter();
    void buildGrid();
    void print();

    QRadioButton *rbDay;
    QRadioButton *rbMonth;
    TDataGrid *DBGridEh1;
    TStatChart *FChart;
};
