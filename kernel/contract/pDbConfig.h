#pragma once
// Where the database is and how to reach it. The database file is always
// AppPath + "data/vona.fdb", opened in-process. The stored database settings (the values
// "server", "username", "password", "dbname" under vonamng/dbcfg) are read but do not change
// which database is opened: they are the seam for a shared database on a Firebird server later.
#include <QString>

struct TDbConfig {
    QString server;
    QString userName;
    QString password;
    QString dbName;
};

TDbConfig LoadDbConfig();

// The database file of the program folder.
QString LocalDatabasePath();
// The database user and its password. The password is a setting ("dbpassword" under
// vonamng/dbcfg); it is never logged or built into a statement text.
QString DbUser();
QString DbPassword();
