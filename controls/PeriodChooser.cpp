/*
 * The combo's items follow the Period enum in order, and its index drives the widget. On each
 * change apply() computes the range for that item from today() and writes it into both date edits,
 * then periodChanged is emitted. The pickers stay editable afterwards, and fromDate/toDate read
 * the edits, so hand changes are what callers get. "所有" maps to the pickers' full range and,
 * unless setDisableDatesOnAll(false), disables them.
 */
#include "PeriodChooser.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// The same bounds limit the pickers and define the "所有" range, so that range always fits into the
// pickers.
const QDate FirstDay(1900, 1, 1);
const QDate LastDay(9999, 12, 31);
} // namespace

TPeriodChooser::TPeriodChooser(QWidget *parent)
    : QWidget(parent)
    , m_combo(new QComboBox(this))
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
{
    // period() casts the combo index straight to Period, so this order must match the enum.
    m_combo->addItems(periodNames());
    for (QDateEdit *e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setDateRange(FirstDay, LastDay);
    }
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    lay->addWidget(m_combo);
    lay->addWidget(m_from);
    lay->addWidget(new QLabel(QStringLiteral("至"), this));
    lay->addWidget(m_to);
    lay->addStretch(1);
    setFocusProxy(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        // Dates are written before the signal, so handlers already read the new range.
        apply();
        emit periodChanged(period());
    });
    // addItems on an empty combo makes item 0 current without going through the handler above, so
    // the pickers are filled here.
    apply();
}

QStringList TPeriodChooser::periodNames()
{
    return {QStringLiteral("当日"), QStringLiteral("当月"), QStringLiteral("上月"),
            QStringLiteral("当年"), QStringLiteral("上年"), QStringLiteral("所有")};
}

QPair<QDate, QDate> TPeriodChooser::range(Period period, const QDate &today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
    case Today:
        return {today, today};
    case ThisMonth:
        // The first of the next month minus one day gives the month's last day for 28- to 31-day
        // months alike.
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case LastMonth: {
        // addMonths(-1) crosses the year, so a day in January gives the previous December.
        const QDate start = monthStart.addMonths(-1);
        return {start, monthStart.addDays(-1)};
    }
    case ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case LastYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    case All:
        return {FirstDay, LastDay};
    }
    // Only reached for a value outside the enum.
    return {today, today};
}

void TPeriodChooser::setToday(const QDate &today)
{
    m_today = today;
    apply();
}

QDate TPeriodChooser::today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}

TPeriodChooser::Period TPeriodChooser::period() const
{
    // An empty combo's index -1 is read as Today.
    return static_cast<Period>(qMax(0, m_combo->currentIndex()));
}

void TPeriodChooser::setPeriod(Period period)
{
    // Choosing the current index again emits no currentIndexChanged, so apply() is called
    // directly. In that case periodChanged is not emitted.
    if (m_combo->currentIndex() == int(period))
        apply(); // the same item again still resets the pickers
    else
        m_combo->setCurrentIndex(int(period));
}

QDate TPeriodChooser::fromDate() const
{
    return m_from->date();
}

QDate TPeriodChooser::toDate() const
{
    return m_to->date();
}

void TPeriodChooser::setDates(const QDate &from, const QDate &to)
{
    // The combo is left alone; the next apply() overwrites these dates.
    m_from->setDate(from);
    m_to->setDate(to);
}

void TPeriodChooser::setDisableDatesOnAll(bool on)
{
    m_disableOnAll = on;
    apply();
}

void TPeriodChooser::apply()
{
    const auto r = range(period(), today());
    m_from->setDate(r.first);
    m_to->setDate(r.second);
    // Disabling follows the combo item and the flag together, so clearing the flag while "所有" is
    // chosen re-enables the pickers.
    const bool locked = period() == All && m_disableOnAll;
    m_from->setEnabled(!locked);
    m_to->setEnabled(!locked);
}
