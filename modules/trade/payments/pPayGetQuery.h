#pragma once
// The payment records: supplier payments (Tag 1) or member receipts (Tag 0) of a period.
#include "PeriodListForm.h"

class TPayGetQueryFrm : public TPeriodListForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPayGetQueryFrm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
    void RunQuery() override;
};
