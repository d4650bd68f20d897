#pragma once
// The member consumption statistics ("会员消费统计"): per member, sales, returns, discounts, cost and margin at the counter.
#include "pMemReport.h"

class TMemConsumeRptFrm : public TMemReportFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemConsumeRptFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
};
