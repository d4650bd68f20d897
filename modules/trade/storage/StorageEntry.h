#pragma once
// Pieces the storage screens share besides the document base: the staff list, a look-up box
// that opens on Enter, the choice of a look-up row and how quantities are shown.
#include "RowSet.h"

#include <QString>

class QComboBox;
class QWidget;
class TLookupCombo;
class TlumPopDBGrid;

// Fills a staff box (number and name) and selects `defaultID` (nothing when it is not in the list).
void FillStaffCombo(TLookupCombo *box, const RowSet &staff, const QString &defaultID);
// Enter in an empty box opens its list.
void OpenListOnEnter(QComboBox *box);
// The row of `rows` the operator takes: the only one, or the one chosen in the pick list;
// -1 when there is none or the choice was cancelled.
int ChooseRow(TlumPopDBGrid *pop, QWidget *anchor, const RowSet &rows);
// A quantity as shown in the entry boxes and grids: up to six decimals, no trailing zeros.
QString QuantityText(double v);
