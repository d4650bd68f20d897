#pragma once
// Pieces the storage document screens share: the staff list, upper-case edits, the tool bar
// command and the choice of a look-up row.
#include "RowSet.h"

#include <QKeySequence>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class QWidget;
class TLookupCombo;
class TlumPopDBGrid;

// Fills a staff box (number and name) and selects `defaultID` (nothing when it is not in the list).
void FillStaffCombo(TLookupCombo *box, const RowSet &staff, const QString &defaultID);
// The number of the chosen entry, empty when none.
QString ChosenID(const TLookupCombo *box);
// Upper-cases what is typed, keeping the cursor where it was.
void MakeUpperCase(QLineEdit *edit);
// A tool bar command with an object name, an optional window-wide key and an optional Tag.
QAction *AddCommand(QToolBar *bar, const QString &text, const char *name, const QKeySequence &key = {}, int tag = 0);
// Enter in an empty box opens its list.
void OpenListOnEnter(QComboBox *box);
// The row of `rows` the operator takes: the only one, or the one chosen in the pick list;
// -1 when there is none or the choice was cancelled.
int ChooseRow(TlumPopDBGrid *pop, QWidget *anchor, const RowSet &rows);
// A quantity as shown in the entry boxes and grids: up to six decimals, no trailing zeros.
QString QuantityText(double v);
