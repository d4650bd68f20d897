#pragma once
// A detached snapshot of the rows of a query: what a screen loads into its grid.
#include "corebase_global.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A detached snapshot of the rows of a query. Empty means the query returned no row.
class COREBASE_EXPORT RowSet {
public:
    QStringList columns; // as the database names them (upper case for unquoted names)
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    int count() const { return int(rows.size()); }
    // Column index by name, case-insensitive; -1 when missing.
    int col(const QString &name) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &name) const;
    QString text(int row, const QString &name) const { return value(row, name).toString(); }
};

