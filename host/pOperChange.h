#pragma once
// The shift handover: the money of the shift per payment mode, the cash handed up and the
// float left, the next operator confirming with a password, the printed summary and the
// handover record the shift log lists.
#include "BaseForm.h"
#include "pShift.h"

class QLineEdit;
class QPushButton;
class TDataGrid;
class TLabeledEdit;
class TLookupCombo;
class TMoneyEdit;
class TReport;

#include <memory>

class TOperChangeFrm : public TBaseForm {
    Q_OBJECT
    // The start of the shift, 14 digits "yyyyMMddHHmmss" (the operator's login time).
    Q_PROPERTY(QString ShiftStart READ shiftStart WRITE setShiftStart)
public:
    Q_INVOKABLE explicit TOperChangeFrm(QWidget *parent = nullptr);

    QString shiftStart() const { return m_shiftStart; }
    void setShiftStart(const QString &digits) { m_shiftStart = digits; }

    // Recomputes the money rows of the shift from the two times shown.
    Q_INVOKABLE void QueryData();
    // Writes the handover record; the opener calls it after the form closed with OK.
    Q_INVOKABLE void AppendShiftLog();

    TDataGrid *Grid() const { return DBGridEh1; }
    // The report as "打印" fills it (null when there is nothing to print).
    std::unique_ptr<TReport> buildReport() const;
    // "yyyy-MM-dd HH:mm:ss" of a time edit, empty when it does not hold a valid time.
    static QString timeText(const QLineEdit *edit);

protected:
    void FormShow() override;

private:
    void buildInfo();
    void buildButtons();
    void loadNextOperators();
    void confirm();
    void print();

    QString m_shiftStart;
    TLabeledEdit *LumLabeledEdit1;
    TLabeledEdit *LumLabeledEdit2;
    QLineEdit *MaskEdit1;
    QLineEdit *MaskEdit2;
    TDataGrid *DBGridEh1;
    TMoneyEdit *ATCurrencyEdit1;
    TMoneyEdit *ATCurrencyEdit2;
    TLookupCombo *DBLookupComboboxEh1;
    TLabeledEdit *LabeledEdit2;
    TLabeledEdit *LabeledEdit1;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;
};
