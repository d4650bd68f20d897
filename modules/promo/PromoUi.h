#pragma once
// What the promotion editors share beyond the common form pieces (FormLayout.h): the weekday
// ticks, and the reload of the list that opened an editor.
#include <QString>

#include <array>

class QCheckBox;
class QObject;
class QGroupBox;
class QWidget;

namespace PromoUi {
// Group "星期设置" with "星期一" .. "星期六", "星期天" (named chkWeek1 .. chkWeek7), all ticked.
QGroupBox *WeekGroup(QWidget *parent, std::array<QCheckBox *, 7> &boxes);
std::array<bool, 7> Ticks(const std::array<QCheckBox *, 7> &boxes);
void SetTicks(const std::array<QCheckBox *, 7> &boxes, const std::array<bool, 7> &ticks);

// Asks the list that opened an editor to reload its current rows.
void ReloadOpener(QObject *parentFrm);
} // namespace PromoUi
