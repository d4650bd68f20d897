/*
 * Money entry with a drop-down calculator. TMoneyCalculator keeps a running amount, a pending
 * operator and the digits typed so far, and folds them together left to right. TCalculatorPopup
 * feeds it button clicks and keys, and on OK hides and passes the result to its TMoneyEdit through
 * takeResult. TMoneyEdit holds the exact Money value: it shows editable digits while focused and
 * the formatted pattern otherwise. Typed text is taken into the value on editing, on editing
 * finished, on focus out and before the calculator opens.
 */
#include "MoneyEdit.h"
#include "DisplayFormat.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ten digits: amounts stay below 10^10 yuan, the bound every stored amount is checked against,
// which keeps every product and sum far inside the 64-bit raw value.
constexpr int MaxIntegerDigits = 10;

// Divides and rounds half away from zero. Examples: 7/2 truncates to 3 with remainder 1, and 2·1 ≥
// 2 gives 4. For -7/2, q = -3, |r| = 1, the signs differ, so the result is -4. The 128-bit
// operands let callers scale a raw value before dividing.
qint64 roundedQuotient(__int128 num, __int128 den)
{
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0)
        r = -r;
    const __int128 d = den < 0 ? -den : den;
    if (2 * r >= d)
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return qint64(q);
}

QIcon calculatorIcon()
{
    // Draws a 14×14 calculator glyph: an outline, a display bar and two rows of three keys.
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.drawRect(1, 0, 11, 13);
    p.fillRect(3, 2, 8, 3, QColor(80, 80, 80));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(3 + c * 3, 7 + r * 3, 2, 2, QColor(80, 80, 80));
    return QIcon(pm);
}

} // namespace

// TMoneyCalculator -------------------------------------------------------------------

void TMoneyCalculator::clear()
{
    m_acc = Money();
    m_op = QChar();
    m_entry.clear();
    m_hasAcc = false;
    m_error = false;
}

void TMoneyCalculator::setValue(const Money &value)
{
    clear();
    m_acc = value;
    m_hasAcc = true;
}

Money TMoneyCalculator::value() const
{
    // Digits being typed take precedence over the running amount, so the value matches the
    // display.
    if (!m_entry.isEmpty())
        return Money::fromString(m_entry);
    return m_acc;
}

QString TMoneyCalculator::displayText() const
{
    if (m_error)
        return QStringLiteral("错误");
    if (!m_entry.isEmpty())
        return m_entry;
    return m_acc.toString();
}

bool TMoneyCalculator::apply()
{
    // Combines the running amount with the entry by the pending operator. With no operator, the
    // entry simply replaces the amount.
    const Money b = Money::fromString(m_entry);
    switch (m_op.unicode()) {
    case u'+':
        m_acc += b;
        break;
    case u'-':
        m_acc -= b;
        break;
    case u'*':
        m_acc = m_acc.times(b);
        break;
    case u'/':
        // On division by zero the error flag is raised and the running amount is left as it was.
        if (b.isZero()) {
            m_error = true;
            return false;
        }
        // The raw numerator is multiplied by Money::Scale in 128 bits before dividing, so the
        // quotient comes out in raw units without overflow.
        m_acc = Money::fromRaw(roundedQuotient(__int128(m_acc.raw()) * Money::Scale, b.raw()));
        break;
    default:
        m_acc = b;
        break;
    }
    return true;
}

bool TMoneyCalculator::input(QChar key)
{
    // After an error, any key first clears everything. C, E and backspace then stop there, and
    // other keys go on as the first key of a new calculation.
    if (m_error) {
        // After an error the next key starts over.
        clear();
        if (key == u'C' || key == u'E' || key == u'\b')
            return true;
    }
    if (key.isDigit()) {
        const int point = int(m_entry.indexOf(u'.'));
        // Digits past Money::Decimals places after the point, or past ten digits before any point,
        // are swallowed but still reported as handled.
        if (point >= 0 && m_entry.size() - point - 1 >= Money::Decimals)
            return true;
        if (point < 0 && m_entry.size() >= MaxIntegerDigits)
            return true;
        // A lone "0" is replaced, so typing 0 then 5 gives "5", not "05".
        if (m_entry == u"0")
            m_entry.clear();
        if (m_op.isNull() && m_hasAcc && m_entry.isEmpty())
            m_hasAcc = false; // a digit after a result starts a new number
        m_entry += key;
        return true;
    }
    switch (key.unicode()) {
    case u'.':
    case u',':
        // A comma acts as the point. A second point is ignored, and a point on an empty entry
        // gives "0.".
        if (!m_entry.contains(u'.'))
            m_entry += m_entry.isEmpty() ? QStringLiteral("0.") : QStringLiteral(".");
        return true;
    case u'\b':
        m_entry.chop(1);
        return true;
    case u'C':
        clear();
        return true;
    case u'E':
        m_entry.clear();
        return true;
    case u'+':
    case u'-':
    case u'*':
    case u'/':
        // Operators chain left to right. For 2 + 3 * 4, the "*" applies the pending "+" first (5),
        // and "=" gives 20. With no entry, a new operator only replaces the pending one.
        if (!m_entry.isEmpty()) {
            if (m_op.isNull())
                m_acc = Money::fromString(m_entry);
            else if (!apply())
                return true;
            m_entry.clear();
        }
        m_hasAcc = true;
        m_op = key;
        return true;
    case u'%':
        // With an operator pending, the entry becomes that percentage of the running amount. For
        // example, 200 + 10 % turns the entry into 20, and "=" then gives 220.
        if (!m_entry.isEmpty() && !m_op.isNull()) {
            const Money pct = m_acc.times(Money::fromString(m_entry));
            m_entry = Money::fromRaw(roundedQuotient(pct.raw(), 100)).toString();
        }
        return true;
    case u'=':
        // With an operator but no entry, "=" drops the operator and keeps the running amount.
        if (!m_op.isNull() && !m_entry.isEmpty()) {
            if (!apply())
                return true;
        } else if (!m_entry.isEmpty()) {
            m_acc = Money::fromString(m_entry);
        }
        m_entry.clear();
        m_op = QChar();
        m_hasAcc = true;
        return true;
    default:
        return false;
    }
}

// TCalculatorPopup -------------------------------------------------------------------

TCalculatorPopup::TCalculatorPopup(TMoneyEdit *edit)
    : QFrame(edit, Qt::Popup)
    , m_edit(edit)
{
    // As a Qt::Popup it closes when the user clicks outside it.
    setFrameShape(QFrame::Box);
    setProperty("ownEnter", true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    m_display = new QLabel(this);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::StyledPanel);
    m_display->setMinimumHeight(fontMetrics().height() + 10);
    m_display->setAutoFillBackground(true);
    m_display->setBackgroundRole(QPalette::Base);
    lay->addWidget(m_display);
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    // The first character of each string is the key passed to press. The backspace, E, * and /
    // keys get friendlier captions.
    const char *keys[5][4] = {{"C", "E", "\b", "/"}, {"7", "8", "9", "*"}, {"4", "5", "6", "-"},
                              {"1", "2", "3", "+"}, {"0", ".", "%", "="}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            const QChar k = QLatin1Char(keys[r][c][0]);
            auto *b = new QToolButton(this);
            // The buttons never take focus, so typed keys keep reaching this frame's
            // keyPressEvent.
            b->setFocusPolicy(Qt::NoFocus);
            b->setText(k == u'\b' ? QStringLiteral("←") : k == u'E' ? QStringLiteral("CE")
                                                        : k == u'*' ? QStringLiteral("×")
                                                        : k == u'/' ? QStringLiteral("÷")
                                                                    : QString(k));
            b->setMinimumSize(32, 26);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            connect(b, &QToolButton::clicked, this, [this, k] { press(k); });
            grid->addWidget(b, r, c);
        }
    auto *ok = new QToolButton(this);
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setText(QStringLiteral("确定"));
    ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(ok, &QToolButton::clicked, this, &TCalculatorPopup::accept);
    // OK spans the whole sixth row.
    grid->addWidget(ok, 5, 0, 1, 4);
    lay->addLayout(grid);
}

void TCalculatorPopup::start(const Money &value, QChar firstKey)
{
    m_calc.setValue(value);
    // A first key typed in the edit, such as "+", is replayed, so it appears as the pending
    // operator.
    if (!firstKey.isNull())
        m_calc.input(firstKey);
    refresh();
    adjustSize();
    // The popup opens right-aligned just below the edit.
    QPoint pos = m_edit->mapToGlobal(QPoint(m_edit->width() - width(), m_edit->height()));
    if (QScreen *s = m_edit->screen()) {
        const QRect avail = s->availableGeometry();
        // If it would run past the bottom of the screen, it opens above the edit instead. X is
        // clamped to keep it on screen, pinned to the left edge when it is wider than the screen.
        if (pos.y() + height() > avail.bottom())
            pos.setY(m_edit->mapToGlobal(QPoint(0, 0)).y() - height());
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - width())));
    }
    move(pos);
    show();
    setFocus(Qt::PopupFocusReason);
}

void TCalculatorPopup::press(QChar key)
{
    m_calc.input(key);
    refresh();
}

void TCalculatorPopup::accept()
{
    m_calc.input(u'=');
    // On an error (division by zero) the popup stays open and shows the error text.
    if (m_calc.hasError()) {
        refresh();
        return;
    }
    const Money result = m_calc.value();
    // Hiding first makes hideEvent return the focus to the edit before takeResult sets the value
    // there.
    hide();
    m_edit->takeResult(result);
}

void TCalculatorPopup::refresh()
{
    static const QHash<QChar, QString> symbols = {{u'+', QStringLiteral("+")}, {u'-', QStringLiteral("-")},
                                                  {u'*', QStringLiteral("×")}, {u'/', QStringLiteral("÷")}};
    const QChar op = m_calc.pendingOperator();
    // The operator symbol is appended only while it waits for its second number.
    m_display->setText(op.isNull() ? m_calc.displayText() : m_calc.displayText() + u' ' + symbols.value(op));
}

void TCalculatorPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Backspace:
        press(u'\b');
        return;
    // Delete clears everything; Escape above hides without handing over a result.
    case Qt::Key_Delete:
        press(u'C');
        return;
    default:
        break;
    }
    const QString t = event->text();
    if (t.size() == 1) {
        QChar k = t[0];
        // "x" and "X" are taken as multiplication, and "c" as clear-all.
        if (k == u'x' || k == u'X')
            k = u'*';
        if (k == u'c' || k == u'C')
            k = u'C';
        if (k.isDigit() || QStringLiteral(".,+-*/=%C").contains(k)) {
            press(k);
            return;
        }
    }
    QFrame::keyPressEvent(event);
}

void TCalculatorPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Focus goes back only to a visible edit.
    if (m_edit->isVisible())
        m_edit->setFocus(Qt::PopupFocusReason);
}

// TMoneyEdit -------------------------------------------------------------------------

TMoneyEdit::TMoneyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_format = QStringLiteral("￥0.00");
    QAction *drop = addAction(calculatorIcon(), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("计算器 (F4)"));
    connect(drop, &QAction::triggered, this, [this] { showCalculator(); });
    // Text that does not parse leaves the value as it was. An empty field or a lone "-" reads as
    // zero.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Follow the typing so a form reading the value mid-entry gets what is shown.
        const QString s = t.trimmed();
        const std::optional<Money> m = s.isEmpty() || s == u"-" ? std::optional<Money>(Money()) : Money::parse(s);
        if (m && *m != m_value) {
            m_value = *m;
            emit valueChanged(m_value);
        }
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commitText(); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Emptied from outside (a form clearing its edits): the value is zero, shown as such.
        if (!t.isEmpty() || hasFocus())
            return;
        if (!(m_value.isZero())) {
            m_value = Money();
            emit valueChanged(m_value);
        }
        // The formatted zero is queued so that it follows the caller's setText. It is checked
        // again in case focus or text changed meanwhile.
        QMetaObject::invokeMethod(this, [this] {
            if (!hasFocus() && text().isEmpty())
                showValue();
        }, Qt::QueuedConnection);
    });
    updateValidator();
    showValue();
}

void TMoneyEdit::setValue(const Money &value)
{
    const bool changed = value != m_value;
    m_value = value;
    if (hasFocus()) {
        // While focused, the text is exact: with two decimals, 12.5 shows "12.50", but 12.3456
        // shows in full through toString. The text is refreshed even when the value is unchanged;
        // only the signal depends on a change.
        setText(m_value.rounded(m_decimals) == m_value ? m_value.toFixed(m_decimals) : m_value.toString());
        selectAll();
    } else {
        showValue();
    }
    if (changed)
        emit valueChanged(m_value);
}

void TMoneyEdit::setDecimals(int decimals)
{
    // The count is clamped to 0..Money::Decimals. A format set with setDisplayFormat is replaced
    // by the rebuilt "￥0.00"-style pattern.
    m_decimals = qBound(0, decimals, Money::Decimals);
    QString pat = QStringLiteral("0");
    if (m_decimals > 0)
        pat += u'.' + QString(m_decimals, u'0');
    m_format = (m_symbol ? QStringLiteral("￥") : QString()) + pat;
    if (!hasFocus())
        showValue();
}

void TMoneyEdit::setDisplayFormat(const QString &pattern)
{
    m_format = pattern;
    if (!hasFocus())
        showValue();
}

void TMoneyEdit::setCurrencySymbol(bool on)
{
    m_symbol = on;
    // Rebuilds the pattern through setDecimals, so the symbol change takes effect.
    setDecimals(m_decimals);
}

void TMoneyEdit::setAllowNegative(bool on)
{
    m_allowNegative = on;
    updateValidator();
}

void TMoneyEdit::updateValidator()
{
    // The validator allows an optional minus, up to ten integer digits and up to four decimals.
    const QString re = (m_allowNegative ? QStringLiteral("-?") : QString())
                       + QStringLiteral("\\d{0,%1}(\\.\\d{0,4})?").arg(MaxIntegerDigits);
    setValidator(new QRegularExpressionValidator(QRegularExpression(re), this));
}

void TMoneyEdit::showValue()
{
    setText(FormatMoney(m_format, m_value));
}

void TMoneyEdit::commitText()
{
    const QString s = text().trimmed();
    // An empty field or a lone "-" commits zero.
    if (s.isEmpty() || s == u"-") {
        if (!m_value.isZero()) {
            m_value = Money();
            emit valueChanged(m_value);
        }
        return;
    }
    // Text that does not parse is dropped without a signal, and showValue then restores the
    // previous amount.
    if (const auto m = Money::parse(s)) {
        if (*m != m_value) {
            m_value = *m;
            emit valueChanged(m_value);
        }
    }
}

void TMoneyEdit::focusInEvent(QFocusEvent *event)
{
    // The editable text is set before the base handler.
    setText(m_value.rounded(m_decimals) == m_value ? m_value.toFixed(m_decimals) : m_value.toString());
    QLineEdit::focusInEvent(event);
    // Typing replaces the amount; a click would place the cursor after this, so select again then.
    selectAll();
    // Selecting again through the queue covers a mouse press that would otherwise leave the cursor
    // where it was clicked.
    QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void TMoneyEdit::focusOutEvent(QFocusEvent *event)
{
    // The text is committed before the base handler, and the formatted value is shown after it.
    commitText();
    QLineEdit::focusOutEvent(event);
    showValue();
}

void TMoneyEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalculator();
        return;
    }
    const QString t = event->text();
    if (t.size() == 1 && !isReadOnly()) {
        const QChar k = t[0];
        const bool wholeSelected = !selectedText().isEmpty() && selectedText() == text();
        // A "-" at the start, over a full selection or in an empty field is a sign and is typed
        // normally. Elsewhere it opens the calculator: for "12" with the cursor at the end, the
        // calculator starts at 12 with minus pending.
        const bool signPosition = cursorPosition() == 0 || wholeSelected || text().isEmpty();
        if (k == u'+' || k == u'*' || k == u'/' || (k == u'-' && !signPosition)) {
            commitText();
            showCalculator(k);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TMoneyEdit::showCalculator(QChar firstKey)
{
    if (isReadOnly() || !isEnabled())
        return;
    // Typed text is committed first, so the calculator starts from what is shown.
    commitText();
    // The popup is created on first use and reused afterwards.
    if (!m_popup)
        m_popup = new TCalculatorPopup(this);
    m_popup->start(m_value, firstKey);
}

void TMoneyEdit::takeResult(const Money &value)
{
    setValue(value);
    // `calculated` is emitted even when the result equals the current value; valueChanged is not.
    emit calculated(value);
}
