#pragma once
// The recharge report ("会员充值明细"): recharges and deposits of change per day and member.
#include "pMemReport.h"

class TMemFillRptFrm : public TMemReportFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemFillRptFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
};
