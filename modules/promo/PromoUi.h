#pragma once
// The pieces every promotion editor is built from, so the four of them look and behave alike:
// the weekday ticks, date and time fields, and the "保存"/"取消" row.
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QDialog;
class QObject;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace PromoUi {
// Group "星期设置" with "星期一" .. "星期六", "星期天" (named chkWeek1 .. chkWeek7), all ticked.
QGroupBox *WeekGroup(QWidget *parent, std::array<QCheckBox *, 7> &boxes);
std::array<bool, 7> Ticks(const std::array<QCheckBox *, 7> &boxes);
void SetTicks(const std::array<QCheckBox *, 7> &boxes, const std::array<bool, 7> &ticks);

// A day field "yyyy-MM-dd" with the calendar drop-down, and a time of day "HH:mm:ss".
QDateEdit *DateEdit(QWidget *parent, const char *name);
QTimeEdit *TimeEdit(QWidget *parent, const char *name);

// A fixed editor frame with the caption and a close button only.
void SetupEditor(QDialog *dlg, const QString &caption);

struct TSaveCancel {
    QPushButton *save;
    QPushButton *cancel;
    QHBoxLayout *row;
};
// "保存" (btnSave, also F5) runs `onSave` under the busy lock; "取消" (btnCancel) rejects.
TSaveCancel SaveCancel(QDialog *dlg, std::function<void()> onSave);

// Asks the list that opened an editor to reload its current rows.
void ReloadOpener(QObject *parentFrm);
} // namespace PromoUi
