#pragma once
// "系统日志": the event log of a period, narrowed by a text found in the event, the operator's
// identifier or name, newest first, with export to a file.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;
class TDataGrid;
class TPeriodChooser;

class TSysLogFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSysLogFrm(QWidget *parent = nullptr);

    // Runs the query with the period and text shown; false (reason shown) on a failure.
    bool query();

protected:
    void FormShow() override;

private:
    TPeriodChooser *m_period = nullptr;
    QLineEdit *m_edText = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnExport = nullptr;
    QPushButton *m_btnClose = nullptr;
    TDataGrid *m_grid = nullptr;
};
