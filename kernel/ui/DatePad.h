#pragma once
// The perpetual calendar of the main window's menu item "万年历", with the lunar calendar of
// DateCn.h (the pad itself is TDatePad in CorePack).
#include "DatePadWidget.h"

class QWidget;

// The lunar texts of DateCn for the pad: the day name under each date, the month name
// ("五月", "闰四月") on the first day of a lunar month; nothing outside 1901-2050.
TLunarTexts ChineseLunarTexts();

// Shows the perpetual calendar modally, opened on today.
void ShowDatePad(QWidget *parent = nullptr);
