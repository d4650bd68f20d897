#pragma once
// What the master-data list frames (partner lists, code lists) have in common: a grid whose rows
// are known by one key field, reloaded without losing the operator's place, and the add/edit
// dialog opened on it.
#include "BaseForm.h"
#include "pDBOperator.h"

#include <QString>

#include <functional>

class TBaseForm;
class TDataGrid;

namespace ListUi {
// Key of the grid's current row, trimmed; empty when the grid has no current row.
QString CurrentKey(const TDataGrid *grid, const QString &keyField);
// Shows the rows `query` returns; the current row stays on its key when that still exists.
// When `query` throws, the grid keeps what it showed.
void Reload(TDataGrid *grid, const QString &keyField, const std::function<RowSet()> &query);
// Runs `dlg` modally for `list`: mode 0 adds, mode 1 edits the row `key`, handed to the dialog
// in its `keyProperty`. The dialog reaches the list through its ParentFrm.
void RunEditor(TBaseForm *list, TBaseForm *dlg, TEditMode mode, const char *keyProperty, const QString &key);
} // namespace ListUi
