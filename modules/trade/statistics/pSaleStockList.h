#pragma once
// Every purchase or sales line of a period, read page by page as the grid scrolls, with the
// totals of all of them below.
#include "GoodsStatForm.h"

class QLabel;

class TSaleStockListFrm : public TGoodsStatForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSaleStockListFrm(QWidget *parent = nullptr);
    void Query() override;
    // Reads the next page; false when every line is loaded.
    bool readMore();
    TDataGrid *Grid() const { return DBGridEh1; }
    QLabel *TotalsLabel() const { return lblTotals; }
    static constexpr int PageSize = 500;

protected:
    void FormShow() override;

private:
    void setColumns();
    void readAll();

    TDataGrid *DBGridEh1;
    QLabel *lblTotals;
    TGoodsStatFilter m_filter;
    bool m_more = false;
};
