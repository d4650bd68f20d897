#pragma once
// Making a new database: the file, every table and index, and the initial rows.
#include <QString>
#include <QStringList>

// The schema's statements in order, from the SQL files built into the program.
QStringList SchemaStatements();
// Splits a script into statements: each ends on a line ending in ';'; whole-line "--"
// comments are dropped.
QStringList SplitSqlScript(const QString &script);

// Creates `path` (refusing an existing file) with the schema and initial rows, and one
// administrator operator "001" holding every command code, with `adminPassword` stored as an
// Argon2id hash. Throws DbError on failure; a half-made file is removed.
void CreateDatabase(const QString &path, const QString &adminPassword);

// Opens a QIBASE connection named `connectionName` on `path` (local, in-process).
// Throws DbError when it cannot be opened.
void OpenDatabase(const QString &connectionName, const QString &path);
// Closes and forgets the connection named `connectionName`; nothing when there is none.
void CloseDatabase(const QString &connectionName);
