#pragma once

// Chinese lunar calendar for the status bar and the perpetual calendar.
//
// Dates from 1901-01-01 to 2050-12-31 are converted from a constant year table;
// nothing is cached and nothing is shared, so every function is safe to call from
// any thread and cheap enough to call once a second.

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// First and last calendar year that the year table covers.
inline constexpr int LunarFirstYear = 1901;
inline constexpr int LunarLastYear = 2050;

// One entry per calendar year, at index (year - LunarFirstYear), packed as 0xB0B1B2B3:
//   B0 bit 7     the lunar month in progress on 1 January is 12 (set) or 11 (clear);
//   B0 bits 0-6  the lunar day of 1 January;
//   B1:B2        16 month lengths, bit 15 for the month in progress on 1 January and
//                each lower bit for the month after; set = 30 days, clear = 29 days;
//   B3           the leap month follows the month with this number (0: none in the entry).
extern const std::array<std::uint32_t, LunarLastYear - LunarFirstYear + 1> LunarYearTable;

// Month names for months 1 to 12 (index 0 is month 1) and day names for days 1 to 30.
extern const std::array<const char16_t *, 12> LunarMonthNames;
extern const std::array<const char16_t *, 30> LunarDayNames;

// The day's number within its calendar year: 1 for 1 January, 366 for 31 December of a
// leap year. 0 for an invalid date.
int DayNumberOfYear(const QDate &date);

// The lunar date code: month * 100 + day for a day of an ordinary month (1120 is day 20
// of month 11), the negative of that for a day of a leap month (-401 is day 1 of the leap
// month after month 4), 0 for a date outside 1901-2050 or an invalid date.
int LunarDate(const QDate &date);

// Month part of the text: month name + "月" ("冬月"), or "闰" + month name for a leap
// month ("闰四", no "月"). Empty when LunarDate is 0.
QString LunarMonthText(const QDate &date);

// Day part of the text ("初一" .. "三十"). Empty when LunarDate is 0.
QString LunarDayText(const QDate &date);

// LunarMonthText followed by LunarDayText ("冬月二十", "闰四初一"). Empty when LunarDate is 0.
QString LunarDateText(const QDate &date);

// The lunar part of the status bar's date panel: " 农历：" followed by LunarDateText, or
// an empty string for a date the table does not cover, so that the panel then shows no
// lunar label at all.
QString LunarStatusText(const QDate &date);
