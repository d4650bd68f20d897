#pragma once
// Where the database is and how to reach it, from the stored database settings (values under
// vonamng/dbcfg, QSettings native format). Each workstation keeps its own.
//
//   server       empty: the file AppPath + "data/vona.fdb", opened in-process (embedded
//                engine, one program at a time); "host" or "host/port": a Firebird server
//                shared by several workstations
//   dbname       the database's path on that server (used only with a server)
//   username     the database user on any server (the program's, vona-admin's, a backup's
//                and a restore's alike), also when `server` is empty; empty: SYSDBA
//   password     that user's password; empty: dbpassword
//   dbpassword   the password of the database user of the embedded file (and the default
//                for a server); it is never logged or built into a statement text
//   locktimeout  seconds a statement waits for a row another workstation holds (default 5)
#include <QString>

struct TDbConfig {
    QString server;
    QString userName;
    QString password;
    QString dbName;
    int lockTimeout = 5;
};

TDbConfig LoadDbConfig();

// What the engine is asked to attach: the local file, or "host[/port]:dbname".
QString DatabaseTarget(const TDbConfig &c);
// The user and password for that target.
QString DatabaseUser(const TDbConfig &c);
QString DatabasePassword(const TDbConfig &c);

struct TDbCredentials {
    QString user;
    QString password;
};
// The one source of the login for every connection and service: a server target
// ("host[/port]:path") takes username/password of the settings, a file the embedded user.
TDbCredentials DatabaseCredentials(const QString &target);
// True for "host[/port]:path", false for a plain file path.
bool IsServerTarget(const QString &target);
// "host[/port]:path" from a server ("host" or "host/port") and the path on it.
QString ServerTarget(const QString &server, const QString &path);

// The database file of the program folder.
QString LocalDatabasePath();
// The database user and its password of the embedded file.
QString DbUser();
QString DbPassword();
