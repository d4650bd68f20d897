#pragma once
// The storage document query of the current storage: other stock changes (Tag 0),
// stocktakings (1), transfers (2) or splits and assemblies (3), their lines, export, printing
// and removal with the stock put back.
#include "BaseForm.h"

class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class TDataGrid;
class TPeriodChooser;

class TOtherStorageBDQueryFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherStorageBDQueryFrm(QWidget *parent = nullptr);

    TDataGrid *Documents() const { return DBGridEh1; }
    TDataGrid *Details() const { return DBGridEh2; }
    TPeriodChooser *Period() const { return period; }
    void Query();
    // Removes the current document after the operator confirmed it and gave a reason.
    void DeleteCurrent();

protected:
    void FormShow() override;

private:
    void applyLayout();
    void showLines();

    QToolBar *ToolBar;
    QAction *actDelete;
    QAction *actExport;
    QAction *actPrint;
    QAction *actClose;
    TPeriodChooser *period;
    QLineEdit *txtCode;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
    TDataGrid *DBGridEh2;
};
