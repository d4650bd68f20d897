#pragma once
// The other income and expense entries of a period: list, export, remove.
#include "BaseForm.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TPeriodChooser;

class TOtherIOMngFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TOtherIOMngFrm(QWidget *parent = nullptr);
    void Query();
    void RemoveCurrent();
    TDataGrid *Grid() const { return DBGridEh1; }
    TPeriodChooser *Period() const { return FPeriod; }

protected:
    void FormShow() override;

private:
    QAction *actDelete;
    TPeriodChooser *FPeriod;
    QComboBox *cbType;
    QLineEdit *edtFind;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
};
