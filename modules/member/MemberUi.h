#pragma once
// Pieces the member module's windows share: named controls, the member pick list and the
// refresh of the member list that opened a window.
#include "RowSet.h"

#include <QKeySequence>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QToolBar;
class QWidget;

namespace MemberUi {
QLineEdit *Edit(QWidget *parent, const char *name, int maxLength = 100);
// Digits only, at most `maxLength` of them.
QLineEdit *DigitsEdit(QWidget *parent, const char *name, int maxLength = 30);
// A "9999-99-99" (date) or "99-99" (birthday) mask edit.
QLineEdit *MaskEdit(QWidget *parent, const char *name, const QString &mask);
QComboBox *Combo(QWidget *parent, const char *name, bool editable = false);
QPushButton *Button(QWidget *parent, const char *name, const QString &text);
QLabel *Value(QWidget *parent, const char *name); // a read-only value with a frame

// Fills a combo from rows: shows `textColumn` (or "id name" when both are given), keeps the
// id as the item data. `emptyFirst` adds a blank first item.
void FillCombo(QComboBox *box, const RowSet &rows, const QString &idColumn, const QString &textColumn,
               bool showID = false, bool emptyFirst = false);
// Selects the item whose data is `id`; the first item when none is.
void SelectID(QComboBox *box, const QString &id);
QString CurrentID(const QComboBox *box);

// The pick list of members under `anchor`: the chosen row, or -1.
int PickMember(QWidget *anchor, const RowSet &rows, int width);

// Reloads the member list that opened a window, when one did.
void ReloadMemberList(QObject *parentFrm);

// "yyyy-MM-dd" text of a mask edit shown as "yyyyMMdd" digits, and back.
QString MaskDigits(const QString &dateText);
} // namespace MemberUi
