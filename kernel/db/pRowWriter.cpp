/*
 * Builds insert and update statements from a TRowValues list of column-value pairs whose names
 * compare without letter case, and runs them through TDBOperator::Exec with each column bound as a
 * named parameter of the same name.
 */
#include "pRowWriter.h"

#include <QStringList>

TRowValues::TRowValues(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[column, value] : values)
        set(column, value);
}

// A column set again in any letter case keeps its first spelling and position and takes the newest
// value.
TRowValues &TRowValues::set(const QString &column, const QVariant &value)
{
    for (auto &entry : m_values) {
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return *this;
        }
    }
    m_values.append({column, value});
    return *this;
}

TRowValues &TRowValues::set(const TRowValues &other)
{
    for (const auto &[column, value] : other.columns())
        set(column, value);
    return *this;
}

QVariant TRowValues::value(const QString &column) const
{
    for (const auto &entry : m_values)
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0)
            return entry.second;
    // An invalid QVariant when the column was never set.
    return {};
}

void InsertRow(TDBOperator &db, const QString &table, const TRowValues &row)
{
    // An empty row is refused, as it would give "insert into t() values()".
    if (row.columns().isEmpty())
        throw DbError(QStringLiteral("insert into %1 without columns").arg(table));
    QStringList names;
    QStringList params;
    SqlArgs args;
    for (const auto &[column, value] : row.columns()) {
        names << column;
        // Each parameter is named after its column: {"NAME", x} gives "insert into goods(NAME)
        // values(:NAME)".
        params << u':' + column;
        args.add(column, value);
    }
    db.Exec(QStringLiteral("insert into %1(%2) values(%3)").arg(table, names.join(u','), params.join(u',')), args);
}

void UpdateRow(TDBOperator &db, const QString &table, const TRowValues &row, const QString &keyColumn,
               const QVariant &key)
{
    if (row.columns().isEmpty())
        throw DbError(QStringLiteral("update of %1 without columns").arg(table));
    QStringList sets;
    SqlArgs args;
    for (const auto &[column, value] : row.columns()) {
        // Each column becomes "col=:col", all joined by commas into one SET list.
        sets << column + QStringLiteral("=:") + column;
        args.add(column, value);
    }
    // A parameter name no column has, so the key may be one of the row's columns too.
    args.add(QStringLiteral("row_key_"), key);
    db.Exec(QStringLiteral("update %1 set %2 where %3=:row_key_").arg(table, sets.join(u','), keyColumn), args);
}
