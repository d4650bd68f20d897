#pragma once
// Quantity entry: an edit for a number with a fixed count of decimals (0 for whole numbers),
// right-aligned, refusing anything but digits, one point and (if allowed) a leading minus.
#include "corepack_global.h"

#include <QLineEdit>

class COREPACK_EXPORT TNumberEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)

public:
    explicit TNumberEdit(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    int intValue() const { return qRound(m_value); }

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals); // 0..8, default 2
    // Pattern used while the edit does not have the focus; empty = the decimals as "0.00".
    void setDisplayFormat(const QString &pattern);
    void setAllowNegative(bool on);
    // Bounds applied when the entry is committed; equal bounds (the default) mean none.
    void setRange(double minimum, double maximum);

signals:
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void commitText();
    void showValue();
    QString editText() const;
    void updateValidator();

    double m_value = 0;
    int m_decimals = 2;
    bool m_allowNegative = true;
    double m_min = 0, m_max = 0;
    QString m_format;
};
