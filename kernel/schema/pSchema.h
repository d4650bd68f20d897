#pragma once
// Making a new database: the file, every table and index, and the initial rows.
#include <QString>
#include <QStringList>

// The schema's statements in order, from the SQL files built into the program.
QStringList SchemaStatements();
// Splits a script into statements: each ends on a line ending in ';'; whole-line "--"
// comments are dropped.
QStringList SplitSqlScript(const QString &script);

// Creates `path` (a file, or "host[/port]:path" on a server; refusing an existing file) with the schema and initial rows, and one
// administrator operator "001" holding every command code, with `adminPassword` stored as an
// Argon2id hash. Throws DbError on failure; a half-made file is removed.
void CreateDatabase(const QString &path, const QString &adminPassword);

// Brings a database made by an earlier version up to the schema: adds the tables, columns,
// indexes and triggers it lacks, each committed on its own, and works out once what a new
// trigger keeps from then on (the documents' cost, the months' change marks). Never drops or
// changes what is there; the initial rows are not added again. Returns what it added (empty
// for a database that is up to date). Throws DbError.
class TDBOperator;
QStringList UpgradeDatabase(TDBOperator &db);
// The digest of this program's schema statements, and the one a database keeps (empty when it
// was made before digests were kept).
QString SchemaDigest();
QString StoredSchemaDigest(TDBOperator &db);
// The number of the file's own tables (views and the engine's tables left out).
int UserTableCount(TDBOperator &db);

// Opens the connection named `connectionName` on `target`: a database file (embedded engine,
// in-process) or "host[/port]:path" on a Firebird server; as the database user of the
// settings unless one is given. Every library's TDBOperator finds it by that name.
// Throws DbError when it cannot be opened.
void OpenDatabase(const QString &connectionName, const QString &target);
void OpenDatabase(const QString &connectionName, const QString &target, const QString &user, const QString &password);
// The target the connection was opened on; empty when there is no such connection.
QString DatabaseName(const QString &connectionName);
// Closes and forgets the connection named `connectionName`; nothing when there is none.
void CloseDatabase(const QString &connectionName);
// Reads what the login reads (the operators), so that a damaged file that still attaches is
// found at start; throws DbError.
void ProbeDatabase(const QString &connectionName);
