#pragma once
// Pieces only the member module's windows share: combos keyed by id, the member pick list and
// the refresh of the member list that opened a window. Named controls come from FormUi.
#include "RowSet.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

namespace MemberUi {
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

enum class TMaskDate { Date, Birthday };
// Checks a "9999-99-99" date or "99-99" birthday mask when the focus leaves it: a text that is
// no date says "您输入的日期是非法日期！" and takes the focus back. Switching to another window
// does not count as leaving.
void CheckDateOnLeave(QLineEdit *edit, TMaskDate kind);

// "yyyy-MM-dd" text of a mask edit shown as "yyyyMMdd" digits, and back.
QString MaskDigits(const QString &dateText);
} // namespace MemberUi
