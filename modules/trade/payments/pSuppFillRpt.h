#pragma once
// Prepayments to suppliers and change kept as a supplier's balance, over a period.
#include "PeriodListForm.h"

class TSuppFillRptFrm : public TPeriodListForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSuppFillRptFrm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
    void RunQuery() override;
};
