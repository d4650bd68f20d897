#pragma once
// Sales per member (Tag 0) or purchases per supplier (Tag 1) over a period, returns netted.
#include "StatisticsForm.h"

class QLineEdit;

class TMSCollectFrm : public TStatisticsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMSCollectFrm(QWidget *parent = nullptr);
    void Query() override;
    TDataGrid *Grid() const { return DBGridEh1; }
    bool isPurchase() const { return Tag() == 1; }

protected:
    void FormShow() override;

private:
    TDataGrid *DBGridEh1;
    QLineEdit *edtFind;
};
