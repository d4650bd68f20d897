#pragma once
// The period choice of the query and report screens: "当日", "当月", "上月", "当年", "上年",
// "所有" followed by two date pickers with "至" between them. Choosing an item sets the
// pickers; the pickers can then be changed by hand.
#include "corepack_global.h"

#include <QDate>
#include <QPair>
#include <QWidget>

class QComboBox;
class QDateEdit;

class COREPACK_EXPORT TPeriodChooser : public QWidget {
    Q_OBJECT
public:
    enum Period { Today = 0, ThisMonth, LastMonth, ThisYear, LastYear, All };
    Q_ENUM(Period)

    explicit TPeriodChooser(QWidget *parent = nullptr);

    static QStringList periodNames();
    // The dates an item stands for, counted from `today`.
    static QPair<QDate, QDate> range(Period period, const QDate &today);

    // The day the items count from; an invalid date (the default) means the system date.
    // Setting it applies the current item again.
    void setToday(const QDate &today);
    QDate today() const;

    Period period() const;
    void setPeriod(Period period);
    // Back to "当日" with both pickers on today, as a screen does when it opens.
    void resetToToday() { setPeriod(Today); }

    QDate fromDate() const;
    QDate toDate() const;
    // "YYYY-MM-DD", the way dates are compared with the first ten characters of stored dates.
    QString fromText() const { return fromDate().toString(QStringLiteral("yyyy-MM-dd")); }
    QString toText() const { return toDate().toString(QStringLiteral("yyyy-MM-dd")); }
    void setDates(const QDate &from, const QDate &to);

    // Whether "所有" disables the pickers (default true; some screens leave them editable).
    void setDisableDatesOnAll(bool on);

    QComboBox *combo() const { return m_combo; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }

signals:
    void periodChanged(TPeriodChooser::Period period);

private:
    void apply();
    QComboBox *m_combo;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QDate m_today;
    bool m_disableOnAll = true;
};
