#pragma once
// Paying a supplier in advance: the money becomes the supplier's balance for later purchases.
#include "BaseForm.h"
#include "RowSet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMoneyEdit;
class TlumPopDBGrid;

class TFTSFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFTSFrm(QWidget *parent = nullptr);
    // Enter in the search edit: one match is taken, several drop down a list to choose from.
    void Search();
    void TakeSupplier(const RowSet &rows, int row);
    bool Save();
    QString SupplierID() const { return FSupplierID; }

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edtFind;
    QLabel *lblID;
    QLabel *lblName;
    QLabel *lblLinker;
    QLabel *lblTel;
    QLabel *lblBalance;
    QComboBox *DBL_Mode;
    TMoneyEdit *ceMoney;
    QPlainTextEdit *mmRemark;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    TlumPopDBGrid *popSupplier;
    QString FSupplierID;
};
