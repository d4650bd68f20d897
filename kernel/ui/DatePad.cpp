#include "DatePad.h"
#include "DateCn.h"

#include <cstdlib>

TLunarTexts ChineseLunarTexts()
{
    TLunarTexts texts;
    texts.cellText = [](const QDate &date) -> QString {
        const int code = LunarDate(date);
        if (code == 0)
            return {};
        if (std::abs(code) % 100 != 1)
            return LunarDayText(date);
        // A leap month's name has no "月" in the status bar's form ("闰四"); the grid cell
        // has room for it and reads better with it.
        const QString month = LunarMonthText(date);
        return month.endsWith(u'月') ? month : month + u'月';
    };
    texts.fullText = [](const QDate &date) { return LunarDateText(date); };
    return texts;
}

void ShowDatePad(QWidget *parent)
{
    TDatePad pad(ChineseLunarTexts(), parent);
    pad.setSelectedDate(QDate::currentDate());
    pad.exec();
}
