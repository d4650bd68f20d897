#pragma once
// Writing a row by column name. The statement is built from the columns the values name, so
// each value stands next to its column and a table's columns are listed once, where the row is
// put together:
//
//     TRowValues row = NewMemberRow(id);       // every column with its usual first value
//     row.set(QStringLiteral("MemName"), name); // what this write changes
//     InsertRow(db, QStringLiteral("memberinfo"), row);
#include "pDBOperator.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class TRowValues {
public:
    TRowValues() = default;
    TRowValues(std::initializer_list<std::pair<QString, QVariant>> values);

    // Sets a column's value; a column set again keeps its place and takes the new value.
    // Names compare without letter case, as the database's do.
    TRowValues &set(const QString &column, const QVariant &value);
    // Sets every column of `other` (see set).
    TRowValues &set(const TRowValues &other);
    QVariant value(const QString &column) const;
    const QList<std::pair<QString, QVariant>> &columns() const { return m_values; }

private:
    QList<std::pair<QString, QVariant>> m_values;
};

// "insert into table(a,b,...) values(:a,:b,...)" with the row's values. Throws DbError as
// Exec does; an empty row is refused as an error of the caller.
void InsertRow(TDBOperator &db, const QString &table, const TRowValues &row);
// "update table set a=:a,b=:b,... where keyColumn=<key>" with the row's values; lastAffected()
// of `db` then says how many rows it changed.
void UpdateRow(TDBOperator &db, const QString &table, const TRowValues &row, const QString &keyColumn,
               const QVariant &key);
