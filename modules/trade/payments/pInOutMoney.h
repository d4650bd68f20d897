#pragma once
// Documents with money still open: suppliers to pay (Tag 0) or members to collect from
// (Tag 1); the starting point of paying one document or one sum over a partner's documents.
#include "BaseForm.h"

class QAction;
class QLineEdit;
class QPushButton;
class TDataGrid;

class TInOutMoneyFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TInOutMoneyFrm(QWidget *parent = nullptr);

    void Query();
    TDataGrid *Grid() const { return DBGridEh1; }
    // Opens the single-document payment for the current row / the summary payment.
    void PaySingle();
    void PayMulti();

protected:
    void FormShow() override;

private:
    QAction *actSingle;
    QAction *actMulti;
    QAction *actExport;
    QAction *actPrint;
    QAction *actClose;
    QLineEdit *edtFind;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
};
