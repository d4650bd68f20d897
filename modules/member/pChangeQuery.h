#pragma once
// The points exchange report ("积分兑换查询"), printed per member from the memchangequery template.
#include "pMemReport.h"

class TChangeQueryFrm : public TMemReportFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TChangeQueryFrm(QWidget *parent = nullptr);
    void PrintClick() override;

protected:
    RowSet queryRows() override;
    void modeChanged(int mode) override;
};
