/*
 * Helpers the master-data list frames share: reading the key of the current row, reloading rows
 * while keeping the selection on the same key, and running an add/edit dialog that the call takes
 * ownership of.
 */
#include "KeyedList.h"

#include "BaseForm.h"
#include "DataGrid.h"
#include "GridModel.h"

#include <memory>

namespace ListUi {

QString CurrentKey(const TDataGrid *grid, const QString &keyField)
{
    const int row = grid->currentRow();
    return row < 0 ? QString() : grid->model()->text(row, keyField).trimmed();
}

void Reload(TDataGrid *grid, const QString &keyField, const std::function<RowSet()> &query)
{
    // The key is read before setRowSet replaces the rows it comes from. If that key's row is gone
    // afterwards, the current row stays wherever setRowSet left it.
    const QString key = CurrentKey(grid, keyField);
    grid->setRowSet(query());
    if (!key.isEmpty()) {
        const int row = grid->model()->findRow(keyField, key);
        if (row >= 0)
            grid->setCurrentRow(row);
    }
}

void RunEditor(TBaseForm *list, TBaseForm *dlg, TEditMode mode, const char *keyProperty, const QString &key)
{
    // Takes ownership, so the dialog is deleted when this returns after exec().
    std::unique_ptr<TBaseForm> owned(dlg);
    owned->setTag(mode);
    owned->setParentFrm(list);
    if (mode == TEditMode::Edit)
        owned->setProperty(keyProperty, key);
    owned->exec();
}

} // namespace ListUi
