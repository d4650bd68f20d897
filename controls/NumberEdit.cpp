/*
 * Holds a double in m_value and shows it two ways: while focused as editText() (pattern "0." plus
 * one '#' per decimal), otherwise through showValue() with the display pattern or fixed decimals.
 * Typing updates m_value live through textEdited. editingFinished and focus-out run commitText(),
 * which trims to the offered decimals and clamps to the range and to ±10^7. A regex validator
 * built from the decimals and the negative flag limits keystrokes and is rebuilt when either
 * changes. valueChanged is emitted only when the stored value actually differs.
 */
#include "NumberEdit.h"
#include "DisplayFormat.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <cmath>

TNumberEdit::TNumberEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        bool ok = false;
        const QString s = t.trimmed();
        // An empty text or a lone "-" (the start of a negative entry) counts as zero, so clearing
        // the field or beginning with a minus sign gives a value at once.
        const double v = s.isEmpty() || s == u"-" ? 0.0 : s.toDouble(&ok);
        // Text that does not parse leaves m_value as it was instead of turning it into zero.
        if ((ok || s.isEmpty() || s == u"-") && v != m_value) {
            m_value = v;
            emit valueChanged(m_value);
        }
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commitText(); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Emptied from outside (a form clearing its edits): the value is zero, shown as such.
        if (!t.isEmpty() || hasFocus())
            return;
        // The negated comparison also rewrites a stored negative zero, which compares equal to 0.0
        // and so emits nothing.
        if (!(m_value == 0.0)) {
            m_value = 0.0;
            emit valueChanged(m_value);
        }
        // Deferred rather than calling showValue() here, which would change the text from inside
        // its own textChanged. The focus and text are checked again because either may change
        // before the queued call runs.
        QMetaObject::invokeMethod(this, [this] {
            if (!hasFocus() && text().isEmpty())
                showValue();
        }, Qt::QueuedConnection);
    });
    updateValidator();
    showValue();
}

void TNumberEdit::setValue(double value)
{
    // NaN and infinities become 0. No range or ±10^7 clamp is applied here; those only happen on
    // commit or in setRange.
    if (!std::isfinite(value))
        value = 0;
    const bool changed = value != m_value;
    m_value = value;
    // While focused, the bare edit form is shown so the operator keeps editing a plain number
    // rather than the display pattern.
    if (hasFocus())
        setText(editText());
    else
        showValue();
    if (changed)
        emit valueChanged(m_value);
}

void TNumberEdit::setDecimals(int decimals)
{
    // For example, 12 becomes 8 and -1 becomes 0, keeping the validator's "\d{0,n}" well-formed.
    m_decimals = qBound(0, decimals, 8);
    updateValidator();
    if (!hasFocus())
        showValue();
}

void TNumberEdit::setDisplayFormat(const QString &pattern)
{
    m_format = pattern;
    if (!hasFocus())
        showValue();
}

void TNumberEdit::setAllowNegative(bool on)
{
    m_allowNegative = on;
    updateValidator();
}

void TNumberEdit::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    // Only a real range (minimum below maximum) clamps. For example, value 150 with range 0..100
    // goes through setValue(100), which emits valueChanged.
    if (m_min < m_max && (m_value < m_min || m_value > m_max))
        setValue(qBound(m_min, m_value, m_max));
}

void TNumberEdit::updateValidator()
{
    // Eight digits: quantities stay within ±10^7, the bound every stored quantity is checked against.
    QString re = (m_allowNegative ? QStringLiteral("-?") : QString()) + QStringLiteral("\\d{0,8}");
    // With 2 decimals and negatives allowed the expression is "-?\d{0,8}(\.\d{0,2})?"; with 0
    // decimals no point can be typed at all.
    if (m_decimals > 0)
        re += QStringLiteral("(\\.\\d{0,%1})?").arg(m_decimals);
    setValidator(new QRegularExpressionValidator(QRegularExpression(re), this));
}

QString TNumberEdit::editText() const
{
    return FormatNumber(m_decimals > 0 ? QStringLiteral("0.") + QString(m_decimals, u'#') : QStringLiteral("0"),
                        m_value);
}

void TNumberEdit::showValue()
{
    const QString pat = !m_format.isEmpty() ? m_format
                        : m_decimals > 0     ? QStringLiteral("0.") + QString(m_decimals, u'0')
                                             : QStringLiteral("0");
    setText(FormatNumber(pat, m_value));
}

void TNumberEdit::commitText()
{
    const QString s = text().trimmed();
    bool ok = true;
    double v = s.isEmpty() || s == u"-" ? 0.0 : s.toDouble(&ok);
    // An unparsable text falls back to the current value, so a commit never turns bad text into
    // zero.
    if (!ok)
        v = m_value;
    // Keep only the decimals the edit offers, so the value is what the operator saw.
    v = FormatNumber(m_decimals > 0 ? QStringLiteral("0.") + QString(m_decimals, u'#') : QStringLiteral("0"), v)
            .toDouble();
    if (m_min < m_max)
        v = qBound(m_min, v, m_max);
    // Applied even with no range. Eight typed digits such as 99999999 end up as 10000000.
    v = qBound(-1e7, v, 1e7);
    if (v != m_value) {
        m_value = v;
        emit valueChanged(m_value);
    }
}

void TNumberEdit::focusInEvent(QFocusEvent *event)
{
    // The text is replaced before the base handler runs, so the selection made below covers the
    // edit form.
    setText(editText());
    QLineEdit::focusInEvent(event);
    // Typing replaces the amount; a click would place the cursor after this, so select again then.
    selectAll();
    QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void TNumberEdit::focusOutEvent(QFocusEvent *event)
{
    commitText();
    QLineEdit::focusOutEvent(event);
    // After committing and letting the base class finish, the text switches back to the display
    // form.
    showValue();
}
