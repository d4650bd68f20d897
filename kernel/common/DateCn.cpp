#include "DateCn.h"

// The lunar calendar as published for China: a month begins on the day of the new moon,
// reckoned in Beijing time (local time of the meridian 116°25' E before 1929, UTC+8
// since), and the leap month is the first month of a 13-month year without a principal
// solar term. The entries for 1989 and 2013 carry corrected month lengths: the 7th month
// of 1989 begins on 2 August (new moon 00:06 Beijing time), not 1 August, and the 5th
// month of 2013 on 8 June (new moon 23:56), not 9 June. The 4th month of 1906 stays as
// published, beginning on 24 April, although by local time at 116°25' E the new moon
// fell at 23:52 on the 23rd: the calendar in force then was computed by older methods.
const std::array<std::uint32_t, LunarLastYear - LunarFirstYear + 1> LunarYearTable = {
    /* 1901 */ 0x0B52BA00, 0x16A95D00, 0x83A93705, 0x0E749B00, 0x1AB65500, 0x87B55504, 0x1155AA00, 0x1CA6B500, 0x8AA57502, 0x1452BA00,
    /* 1911 */ 0x81526E06, 0x0DE93700, 0x18749700, 0x86EA9605, 0x106D5500, 0x1A35AA00, 0x884B6A02, 0x13A56D00, 0x1ED26E07, 0x0BD25E00,
    /* 1921 */ 0x17E92E00, 0x84D92D05, 0x0FDA9500, 0x195B5200, 0x8756D404, 0x114ADA00, 0x1CA55D00, 0x89A4BD02, 0x15D25D00, 0x82B25B06,
    /* 1931 */ 0x0DB52B00, 0x18BA9500, 0x86B6A505, 0x1056B400, 0x1A4ADA00, 0x8749BA03, 0x13A4BB00, 0x1EB25B07, 0x0B725700, 0x16752B00,
    /* 1941 */ 0x846D2A06, 0x0FAD5500, 0x1955AA00, 0x86556C04, 0x12C97600, 0x1C64B700, 0x8AE4AE02, 0x15EA5600, 0x83DA5507, 0x0D5B2A00,
    /* 1951 */ 0x18AD5500, 0x85AAD505, 0x10536A00, 0x1BA96D00, 0x88A95D03, 0x13D4AE00, 0x81D4AB08, 0x0CBA5500, 0x165AAA00, 0x8356AA06,
    /* 1961 */ 0x0FAAD500, 0x1952DA00, 0x8652BA04, 0x11A95D00, 0x1DD49B00, 0x8A749B03, 0x15B65500, 0x82AD5507, 0x0D55AA00, 0x18A5B500,
    /* 1971 */ 0x85A57505, 0x0F52B600, 0x1B693700, 0x89E93704, 0x13749700, 0x81EA9608, 0x0C6D5200, 0x162DAA00, 0x834B6A06, 0x0EA56D00,
    /* 1981 */ 0x1AD26E00, 0x87D25E04, 0x12E92E00, 0x1DEC960A, 0x0BDA9500, 0x155B5200, 0x8256D206, 0x0C2ADA00, 0x18A55D00, 0x85A4BD05,
    /* 1991 */ 0x10D25D00, 0x1BD92D00, 0x89B52B03, 0x14BA9500, 0x81B59508, 0x0B56B200, 0x162ADA00, 0x8349B605, 0x0E64BB00, 0x19B25B00,
    /* 2001 */ 0x876A5704, 0x12752B00, 0x1DB69500, 0x8AAD5502, 0x1555AA00, 0x82556C07, 0x0DC97600, 0x1764B700, 0x86E4AE05, 0x11EA5600,
    /* 2011 */ 0x1B6D2A00, 0x885AAA04, 0x14AB5500, 0x81AAD509, 0x0B52EA00, 0x16A96D00, 0x84A95D06, 0x0FD4AE00, 0x1AEA4D00, 0x87BA5504,
    /* 2021 */ 0x125AAA00, 0x1DAB5500, 0x8AA6D502, 0x1452DA00, 0x8252BA06, 0x0DA93B00, 0x18B49B00, 0x85749B05, 0x11B54D00, 0x1CD6A900,
    /* 2031 */ 0x8835AA03, 0x13A5B500, 0x81A5750B, 0x0B52B600, 0x16693700, 0x84E92F06, 0x10F49700, 0x1A754B00, 0x876D5205, 0x112D6900,
    /* 2041 */ 0x1D95B500, 0x8AA56D02, 0x15D26E00, 0x82D25E07, 0x0EE92E00, 0x19EA9600, 0x86DA9505, 0x105B4A00, 0x1CAB6900, 0x882AD803,
};

const std::array<const char16_t *, 12> LunarMonthNames = {
    u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"冬", u"蜡",
};

const std::array<const char16_t *, 30> LunarDayNames = {
    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
    u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
    u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十",
};

int DayNumberOfYear(const QDate &date)
{
    return date.isValid() ? date.dayOfYear() : 0;
}

int LunarDate(const QDate &date)
{
    if (!date.isValid())
        return 0;
    const int year = date.year();
    if (year < LunarFirstYear || year > LunarLastYear)
        return 0;

    const std::uint32_t entry = LunarYearTable[year - LunarFirstYear];
    const int b0 = int(entry >> 24);
    const int firstMonth = (b0 & 0x80) ? 12 : 11;
    const int firstDay = b0 & 0x7F;
    const unsigned lengthBits = (entry >> 8) & 0xFFFF;
    const int leapAfter = int(entry & 0xFF);

    // month[k] is the month that starts when month k - 1 (the month in progress on
    // 1 January for k = 0) ends; length[k] is the length of that earlier month.
    int length[16];
    int month[16];
    int previous = firstMonth;
    for (int k = 0; k < 16; ++k) {
        length[k] = (lengthBits & (1u << (15 - k))) ? 30 : 29;
        int next;
        if (previous == leapAfter)
            next = -leapAfter;
        else
            next = (previous < 0 ? -previous : previous) + 1;
        if (next > 12)
            next = 1;
        month[k] = next;
        previous = next;
    }

    const int n = DayNumberOfYear(date) - 1;
    const int lastOfFirstMonth = length[0] - firstDay;
    if (n <= lastOfFirstMonth) {
        // The month in progress on 1 January may be the leap month that the previous
        // year's entry ends with (a leap 11th or 12th month).
        int m = firstMonth;
        if (year > LunarFirstYear && LunarDate(QDate(year - 1, 12, 31)) < 0)
            m = -m;
        const int day = firstDay + n;
        return m > 0 ? m * 100 + day : m * 100 - day;
    }

    int s = lastOfFirstMonth;
    int i = 1;
    while (i < 16 && n > s + length[i]) {
        s += length[i];
        ++i;
    }
    const int m = month[i - 1];
    const int day = n - s;
    return m > 0 ? m * 100 + day : m * 100 - day;
}

namespace {

QString monthText(int code)
{
    const int q = code / 100;
    if (q > 0)
        return QString::fromUtf16(LunarMonthNames[q - 1]) + QStringLiteral("月");
    if (q < 0)
        return QStringLiteral("闰") + QString::fromUtf16(LunarMonthNames[-q - 1]);
    return {};
}

QString dayText(int code)
{
    if (code == 0)
        return {};
    const int day = (code < 0 ? -code : code) % 100;
    return QString::fromUtf16(LunarDayNames[day - 1]);
}

} // namespace

QString LunarMonthText(const QDate &date)
{
    return monthText(LunarDate(date));
}

QString LunarDayText(const QDate &date)
{
    return dayText(LunarDate(date));
}

QString LunarDateText(const QDate &date)
{
    const int code = LunarDate(date);
    return monthText(code) + dayText(code);
}

QString LunarStatusText(const QDate &date)
{
    const QString text = LunarDateText(date);
    if (text.isEmpty())
        return {};
    return QStringLiteral(" 农历：") + text;
}
