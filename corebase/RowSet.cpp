/*
 * Name and index lookups over the columns and rows fields.
 */
#include "RowSet.h"

int RowSet::col(const QString &name) const
{
    // Linear scan; with duplicate names the first one wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, int column) const
{
    // Any index out of range, including -1 from col, gives an invalid QVariant.
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

QVariant RowSet::value(int row, const QString &name) const
{
    return value(row, col(name));
}

