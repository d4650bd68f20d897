#pragma once
// The perpetual calendar: a month grid with the lunar day under every date, month and year
// navigation, today marked, and the chosen day's full date and lunar date under the grid.
//
// The lunar calendar itself lives in the kernel (DateCn); the pad receives it as functions,
// and kernel/common/DatePad.h opens it with the kernel's lunar texts (ShowDatePad).
#include "corepack_global.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QCalendarWidget;
class QLabel;

struct TLunarTexts {
    // Text under a day in the grid: the lunar day ("初二"), or the lunar month's name on the
    // first day of a lunar month, ending in "月" ("五月", "闰四月"); the grid sets that apart.
    // Empty when the date has no lunar date.
    std::function<QString(const QDate &)> cellText;
    // The lunar date for the line under the grid ("五月初一"). Empty when there is none.
    std::function<QString(const QDate &)> fullText;
};

class COREPACK_EXPORT TDatePad : public QDialog {
    Q_OBJECT
public:
    explicit TDatePad(TLunarTexts lunar, QWidget *parent = nullptr);

    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);
    // What the grid shows under `date`, and the line under the grid for the chosen day.
    QString cellText(const QDate &date) const;
    QString detailText() const;
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    void refreshDetail();

    TLunarTexts m_lunar;
    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_detail = nullptr;
};
