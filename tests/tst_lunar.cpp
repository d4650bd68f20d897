// Lunar calendar: the worked dates, the edges of the year table, and a day-by-day walk
// over 1901-2050 against ICU's Chinese calendar as an independent computation.

#include "DateCn.h"

#include <QTest>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Spans where ICU's Chinese calendar is known to be wrong and the table right. ICU
// computes every year for UTC+8 and with a low-precision ephemeris (errors of several
// minutes), so it misplaces new moons and principal solar terms that fall within about
// twenty minutes of midnight. Each span was checked against an accurate ephemeris; the
// times are Beijing time (UTC+8) unless marked LMT, the local time of the 116°25' E
// meridian that was the reference before 1929 (UTC+7:45:40).
struct IcuException {
    QDate first;
    QDate last;
    int expectedFirst; // the correct lunar date code of `first`
    const char *why;
};

const IcuException icuExceptions[] = {
    {QDate(1914, 11, 17), QDate(1914, 12, 16), 1001,
     "new moon 1914-11-17 23:47 LMT (00:01 UTC+8 on the 18th)"},
    {QDate(1916, 2, 3), QDate(1916, 3, 3), 101,
     "new moon 1916-02-03 23:51 LMT (00:05 UTC+8 on the 4th)"},
    {QDate(1917, 3, 23), QDate(1917, 5, 20), -201,
     "principal term Guyu 1917-04-21 00:17, the day the next month starts: the month from "
     "03-23 has none and is the leap month; ICU puts Guyu on 04-20 and leaps after month 3"},
    {QDate(1920, 11, 10), QDate(1920, 12, 9), 1001,
     "new moon 1920-11-10 23:50 LMT (00:04 UTC+8 on the 11th)"},
    {QDate(1922, 6, 25), QDate(1922, 8, 22), -501,
     "principal term Dashu 1922-07-24 00:19, the day the next month starts: leap month "
     "after month 5; ICU leaps after month 6"},
    {QDate(1954, 2, 3), QDate(1954, 3, 4), 101, "new moon 1954-02-03 23:55"},
    {QDate(1955, 2, 22), QDate(1955, 3, 23), 201, "new moon 1955-02-22 23:54"},
    {QDate(1987, 7, 26), QDate(1987, 9, 22), -601,
     "principal term Chushu 1987-08-24 00:10, the day the next month starts: leap month "
     "after month 6; ICU leaps after month 7"},
    {QDate(1999, 1, 17), QDate(1999, 2, 15), 1201, "new moon 1999-01-17 23:46"},
    {QDate(2012, 8, 17), QDate(2012, 9, 15), 701, "new moon 2012-08-17 23:54"},
    {QDate(2018, 11, 7), QDate(2018, 12, 6), 930, "new moon 2018-11-08 00:02"},
    {QDate(2027, 2, 6), QDate(2027, 3, 7), 101, "new moon 2027-02-06 23:56"},
    {QDate(2030, 2, 2), QDate(2030, 3, 3), 1230, "new moon 2030-02-03 00:07"},
};

const IcuException *icuExceptionFor(const QDate &date)
{
    for (const IcuException &e : icuExceptions)
        if (date >= e.first && date <= e.last)
            return &e;
    return nullptr;
}

class ChineseCalendar
{
public:
    ChineseCalendar()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The zone only sets where ICU's civil day begins; noon UTC then lies inside the
        // wanted day whatever the zone.
        m_calendar.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone("UTC"),
                                                       icu::Locale("zh_CN@calendar=chinese"),
                                                       status));
        m_ok = U_SUCCESS(status) && m_calendar
               && QByteArrayView(m_calendar->getType()) == "chinese";
    }

    bool isValid() const { return m_ok; }

    // The lunar date code of `date`, in the form LunarDate returns; 0 on an ICU error.
    int code(const QDate &date)
    {
        UErrorCode status = U_ZERO_ERROR;
        const qint64 days = QDate(1970, 1, 1).daysTo(date);
        m_calendar->setTime(UDate(days) * U_MILLIS_PER_DAY + 12.0 * U_MILLIS_PER_HOUR, status);
        const int month = m_calendar->get(UCAL_MONTH, status) + 1;
        const bool leap = m_calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int day = m_calendar->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return 0;
        return leap ? -(month * 100 + day) : month * 100 + day;
    }

private:
    std::unique_ptr<icu::Calendar> m_calendar;
    bool m_ok = false;
};

} // namespace

class TestLunar : public QObject
{
    Q_OBJECT

private slots:
    void dayNumberOfYear_data();
    void dayNumberOfYear();
    void lunarDate_data();
    void lunarDate();
    void outsideTable_data();
    void outsideTable();
    void statusText();
    void walkIsContinuous();
    void walkMatchesIcu();
    void icuExceptionsHoldTheTableValue_data();
    void icuExceptionsHoldTheTableValue();
};

void TestLunar::dayNumberOfYear_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 January") << QDate(2013, 1, 1) << 1;
    QTest::newRow("1 March, common year") << QDate(2013, 3, 1) << 60;
    QTest::newRow("1 March, leap year") << QDate(2012, 3, 1) << 61;
    QTest::newRow("1 March 1900, no leap day") << QDate(1900, 3, 1) << 60;
    QTest::newRow("1 March 2000, leap day") << QDate(2000, 3, 1) << 61;
    QTest::newRow("31 December, common year") << QDate(2013, 12, 31) << 365;
    QTest::newRow("31 December, leap year") << QDate(2012, 12, 31) << 366;
    QTest::newRow("invalid date") << QDate() << 0;
}

void TestLunar::dayNumberOfYear()
{
    QFETCH(QDate, date);
    QFETCH(int, expected);
    QCOMPARE(DayNumberOfYear(date), expected);
}

void TestLunar::lunarDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("monthText");
    QTest::addColumn<QString>("dayText");

    QTest::newRow("2013-01-01") << QDate(2013, 1, 1) << 1120 << u"冬月"_s << u"二十"_s;
    QTest::newRow("2013-02-09") << QDate(2013, 2, 9) << 1229 << u"蜡月"_s << u"廿九"_s;
    QTest::newRow("2013-02-10 new year") << QDate(2013, 2, 10) << 101 << u"正月"_s << u"初一"_s;
    QTest::newRow("2013-08-28") << QDate(2013, 8, 28) << 722 << u"七月"_s << u"廿二"_s;
    QTest::newRow("2012-06-19") << QDate(2012, 6, 19) << 501 << u"五月"_s << u"初一"_s;

    // The month after a leap month, and the leap month after a 30-day month.
    QTest::newRow("2012-05-20 last of a 30-day month") << QDate(2012, 5, 20) << 430 << u"四月"_s << u"三十"_s;
    QTest::newRow("2012-05-21 leap month") << QDate(2012, 5, 21) << -401 << u"闰四"_s << u"初一"_s;
    QTest::newRow("2014-10-24 leap month") << QDate(2014, 10, 24) << -901 << u"闰九"_s << u"初一"_s;
    QTest::newRow("2023-03-22 leap month") << QDate(2023, 3, 22) << -201 << u"闰二"_s << u"初一"_s;
    QTest::newRow("2017-07-23 leap month") << QDate(2017, 7, 23) << -601 << u"闰六"_s << u"初一"_s;

    QTest::newRow("2000-02-05 new year") << QDate(2000, 2, 5) << 101 << u"正月"_s << u"初一"_s;
    QTest::newRow("2023-01-22 new year") << QDate(2023, 1, 22) << 101 << u"正月"_s << u"初一"_s;
    QTest::newRow("2024-02-10 new year") << QDate(2024, 2, 10) << 101 << u"正月"_s << u"初一"_s;

    // Both ends of the table.
    QTest::newRow("1901-01-01 first day") << QDate(1901, 1, 1) << 1111 << u"冬月"_s << u"十一"_s;
    QTest::newRow("1901-02-19 new year") << QDate(1901, 2, 19) << 101 << u"正月"_s << u"初一"_s;
    QTest::newRow("2050-12-31 last day") << QDate(2050, 12, 31) << 1118 << u"冬月"_s << u"十八"_s;

    // 1 January inside a leap month that began the year before (leap 11th month of 2033).
    QTest::newRow("2033-12-22 leap 11th month") << QDate(2033, 12, 22) << -1101 << u"闰冬"_s << u"初一"_s;
    QTest::newRow("2034-01-01 still in it") << QDate(2034, 1, 1) << -1111 << u"闰冬"_s << u"十一"_s;
    QTest::newRow("2034-01-20 the 12th month") << QDate(2034, 1, 20) << 1201 << u"蜡月"_s << u"初一"_s;

    // Corrected months: the 5th month of 2013 and the 7th month of 1989 begin a day
    // later than the year table once had them.
    QTest::newRow("2013-06-07") << QDate(2013, 6, 7) << 429 << u"四月"_s << u"廿九"_s;
    QTest::newRow("2013-06-08") << QDate(2013, 6, 8) << 501 << u"五月"_s << u"初一"_s;
    QTest::newRow("2013-06-12 Dragon Boat") << QDate(2013, 6, 12) << 505 << u"五月"_s << u"初五"_s;
    QTest::newRow("2013-07-07") << QDate(2013, 7, 7) << 530 << u"五月"_s << u"三十"_s;
    QTest::newRow("2013-07-08") << QDate(2013, 7, 8) << 601 << u"六月"_s << u"初一"_s;
    QTest::newRow("1989-08-01") << QDate(1989, 8, 1) << 630 << u"六月"_s << u"三十"_s;
    QTest::newRow("1989-08-02") << QDate(1989, 8, 2) << 701 << u"七月"_s << u"初一"_s;
    QTest::newRow("1989-08-31") << QDate(1989, 8, 31) << 801 << u"八月"_s << u"初一"_s;
}

void TestLunar::lunarDate()
{
    QFETCH(QDate, date);
    QFETCH(int, code);
    QFETCH(QString, monthText);
    QFETCH(QString, dayText);

    QCOMPARE(LunarDate(date), code);
    QCOMPARE(LunarMonthText(date), monthText);
    QCOMPARE(LunarDayText(date), dayText);
    QCOMPARE(LunarDateText(date), monthText + dayText);
}

void TestLunar::outsideTable_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("1900-12-31") << QDate(1900, 12, 31);
    QTest::newRow("2051-01-01") << QDate(2051, 1, 1);
    QTest::newRow("year 1") << QDate(1, 1, 1);
    QTest::newRow("invalid") << QDate();
}

void TestLunar::outsideTable()
{
    QFETCH(QDate, date);
    QCOMPARE(LunarDate(date), 0);
    QVERIFY(LunarMonthText(date).isEmpty());
    QVERIFY(LunarDayText(date).isEmpty());
    QVERIFY(LunarDateText(date).isEmpty());
    QVERIFY(LunarStatusText(date).isEmpty());
}

void TestLunar::statusText()
{
    QCOMPARE(LunarStatusText(QDate(2013, 1, 1)), u" 农历：冬月二十"_s);
    QCOMPARE(LunarStatusText(QDate(2012, 5, 21)), u" 农历：闰四初一"_s);
    QCOMPARE(LunarStatusText(QDate(2050, 12, 31)), u" 农历：冬月十八"_s);
}

// The table alone, without any outside calendar: days count up within a month of 29 or
// 30 days, and a new month is the next month, or the leap month of the month just ended
// (at most one leap month in a row, never a leap after a leap).
void TestLunar::walkIsContinuous()
{
    const QDate first(LunarFirstYear, 1, 1);
    const QDate last(LunarLastYear, 12, 31);
    int previous = LunarDate(first);
    QVERIFY(previous != 0);
    for (QDate date = first.addDays(1); date <= last; date = date.addDays(1)) {
        const int code = LunarDate(date);
        const int month = code / 100, day = qAbs(code) % 100;
        const int prevMonth = previous / 100, prevDay = qAbs(previous) % 100;
        if (day == prevDay + 1) {
            if (month != prevMonth)
                QFAIL(qPrintable(QStringLiteral("%1: month changes mid-month (%2 after %3)")
                                     .arg(date.toString(Qt::ISODate)).arg(code).arg(previous)));
        } else {
            if (day != 1 || (prevDay != 29 && prevDay != 30))
                QFAIL(qPrintable(QStringLiteral("%1: day %2 follows day %3")
                                     .arg(date.toString(Qt::ISODate)).arg(day).arg(prevDay)));
            const int next = qAbs(prevMonth) % 12 + 1;
            const bool ok = month == next || (prevMonth > 0 && month == -prevMonth);
            if (!ok)
                QFAIL(qPrintable(QStringLiteral("%1: month %2 follows month %3")
                                     .arg(date.toString(Qt::ISODate)).arg(month).arg(prevMonth)));
        }
        previous = code;
    }
}

void TestLunar::walkMatchesIcu()
{
    ChineseCalendar icu;
    if (!icu.isValid())
        QSKIP("ICU has no Chinese calendar here");

    int compared = 0;
    const QDate last(LunarLastYear, 12, 31);
    for (QDate date(LunarFirstYear, 1, 1); date <= last; date = date.addDays(1)) {
        if (icuExceptionFor(date))
            continue;
        const int ours = LunarDate(date);
        const int theirs = icu.code(date);
        if (ours != theirs)
            QFAIL(qPrintable(QStringLiteral("%1: table %2, ICU %3")
                                 .arg(date.toString(Qt::ISODate)).arg(ours).arg(theirs)));
        ++compared;
    }
    QVERIFY(compared > 54000);
}

// Where ICU is not trusted, the table still has to give the value worked out by hand: the
// first day of each such span, and the day after the span (where ICU agrees again).
void TestLunar::icuExceptionsHoldTheTableValue_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("expectedFirst");
    QTest::addColumn<QString>("why");
    for (const IcuException &e : icuExceptions)
        QTest::newRow(qPrintable(e.first.toString(Qt::ISODate)))
            << e.first << e.last << e.expectedFirst << QString::fromUtf8(e.why);
}

void TestLunar::icuExceptionsHoldTheTableValue()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, expectedFirst);
    QFETCH(QString, why);
    QVERIFY2(LunarDate(first) == expectedFirst,
             qPrintable(QStringLiteral("table %1, expected %2: %3")
                            .arg(LunarDate(first)).arg(expectedFirst).arg(why)));
    // The span is exactly the rest of a lunar month (or two, for a displaced leap month).
    QCOMPARE(qAbs(LunarDate(last.addDays(1))) % 100, 1);

    ChineseCalendar icu;
    if (icu.isValid()) {
        QCOMPARE(icu.code(first.addDays(-1)), LunarDate(first.addDays(-1)));
        QCOMPARE(icu.code(last.addDays(1)), LunarDate(last.addDays(1)));
    }
}

QTEST_GUILESS_MAIN(TestLunar)
#include "tst_lunar.moc"
