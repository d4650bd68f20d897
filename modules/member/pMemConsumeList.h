#pragma once
// The member consumption detail ("会员消费明细"): every counter line of members, by member or by goods.
#include "pMemReport.h"

class TMemConsumeListFrm : public TMemReportFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemConsumeListFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
};
