#pragma once
// Money entry: an edit that holds a Money value exactly, shows it as "￥0.00" while the focus
// is elsewhere, and drops down a calculator (the button at its right end, F4 or Alt+Down, or
// typing + * / after an amount) whose arithmetic is done in Money as well, so 0.1 + 0.2 is 0.3.
#include "corepack_global.h"
#include "Money.h"

#include <QFrame>
#include <QLineEdit>

class QLabel;

// A pocket calculator working left to right on Money (four decimals, products and quotients
// rounded half away from zero). Keys: digits, '.', + - * /, '=', '\b' (back), 'C' (clear all),
// 'E' (clear entry), '%' (the entry as a percentage of the running value).
class COREPACK_EXPORT TMoneyCalculator {
public:
    void clear();
    void setValue(const Money &value); // start from an amount
    bool input(QChar key);             // false when the key means nothing to the calculator
    Money value() const;               // what the display shows
    QString displayText() const;
    bool hasError() const { return m_error; }
    // The operator waiting for its second number, or a null QChar.
    QChar pendingOperator() const { return m_entry.isEmpty() ? m_op : QChar(); }

private:
    bool apply();
    Money m_acc;
    QChar m_op;
    QString m_entry;
    bool m_hasAcc = false;
    bool m_error = false;
};

class TMoneyEdit;

class COREPACK_EXPORT TCalculatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCalculatorPopup(TMoneyEdit *edit);
    TMoneyCalculator &calculator() { return m_calc; }
    void start(const Money &value, QChar firstKey = QChar());
    void press(QChar key);
    void accept(); // "=" and hand the result to the edit

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    TMoneyEdit *m_edit;
    TMoneyCalculator m_calc;
    QLabel *m_display;
};

class COREPACK_EXPORT TMoneyEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Money value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)

public:
    explicit TMoneyEdit(QWidget *parent = nullptr);

    Money value() const { return m_value; }
    void setValue(const Money &value);
    // Exact decimal text ("12.5") for code that passes amounts as text.
    QString valueText() const { return m_value.toString(); }
    void setValueText(const QString &text) { setValue(Money::fromString(text)); }

    // Decimals shown (the value itself keeps all four); also sets the pattern to "￥0.00".
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    // Pattern used while the edit does not have the focus (see DisplayFormat.h).
    void setDisplayFormat(const QString &pattern);
    QString displayFormat() const { return m_format; }
    void setCurrencySymbol(bool on); // "￥" in front (default on)
    void setAllowNegative(bool on);

    void showCalculator(QChar firstKey = QChar());
    TCalculatorPopup *calculatorPopup() const { return m_popup; }

signals:
    void valueChanged(const Money &value);
    // The calculator handed over a result.
    void calculated(const Money &value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TCalculatorPopup;
    void takeResult(const Money &value);
    void commitText();
    void showValue();
    void updateValidator();

    Money m_value;
    int m_decimals = 2;
    bool m_symbol = true;
    bool m_allowNegative = true;
    QString m_format;
    TCalculatorPopup *m_popup = nullptr;
};
