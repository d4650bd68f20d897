#pragma once
// Purchases or sales per goods unit over a period: quantities, amounts, returns netted and,
// for sales, the gross profit.
#include "GoodsStatForm.h"

class TSaleStockStatisticsFrm : public TGoodsStatForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSaleStockStatisticsFrm(QWidget *parent = nullptr);
    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }

protected:
    void FormShow() override;

private:
    TDataGrid *DBGridEh1;
};
