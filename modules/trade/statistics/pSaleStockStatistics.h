#pragma once
// Purchases or sales per goods unit over a period: quantities, amounts, returns netted and,
// for sales, the gross profit. A month of a large store has tens of thousands of goods units:
// the grid reads them a page at a time as it scrolls, its footers sum all of them.
#include "GoodsStatForm.h"

class TSaleStockStatisticsFrm : public TGoodsStatForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSaleStockStatisticsFrm(QWidget *parent = nullptr);
    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }
    // Reads the next page; false when every row is loaded.
    bool readMore();
    void setPageSize(int rows) { m_pageSize = rows; }

protected:
    void FormShow() override;

private:
    void readAll();

    TDataGrid *DBGridEh1;
    TGoodsStatFilter m_filter;
    bool m_more = false;
    int m_pageSize = 500;
};
