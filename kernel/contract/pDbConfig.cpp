#include "pDbConfig.h"

#include "pKernel.h"

#include <QSettings>


TDbConfig LoadDbConfig()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vonamng"), QStringLiteral("dbcfg"));
    TDbConfig c;
    c.server = s.value(QStringLiteral("server")).toString().trimmed();
    c.userName = s.value(QStringLiteral("username")).toString();
    c.password = s.value(QStringLiteral("password")).toString();
    c.dbName = s.value(QStringLiteral("dbname")).toString().trimmed();
    bool ok = false;
    const int t = s.value(QStringLiteral("locktimeout")).toInt(&ok);
    // A wait of zero would refuse at once and an endless one would freeze the counter.
    if (ok && t >= 1 && t <= 120)
        c.lockTimeout = t;
    return c;
}

bool IsServerTarget(const QString &target)
{
    const qsizetype colon = target.indexOf(u':');
    return colon > 0 && !target.startsWith(u'/');
}

QString ServerTarget(const QString &server, const QString &path)
{
    return server.trimmed() + u':' + path.trimmed();
}

QString DatabaseTarget(const TDbConfig &c)
{
    return c.server.isEmpty() ? LocalDatabasePath() : ServerTarget(c.server, c.dbName);
}

QString DatabaseUser(const TDbConfig &c)
{
    return c.server.isEmpty() || c.userName.trimmed().isEmpty() ? DbUser() : c.userName.trimmed();
}

QString DatabasePassword(const TDbConfig &c)
{
    return c.server.isEmpty() || c.password.isEmpty() ? DbPassword() : c.password;
}

TDbCredentials DatabaseCredentials(const QString &target)
{
    TDbConfig c = LoadDbConfig();
    // A server named on vona-admin's command line is reached with the settings' user even
    // where the settings name no server (the server machine itself).
    if (!IsServerTarget(target))
        c.server.clear();
    else if (c.server.isEmpty())
        c.server = target.section(u':', 0, 0);
    return {DatabaseUser(c), DatabasePassword(c)};
}

QString LocalDatabasePath()
{
    return AppPath() + QStringLiteral("data/vona.fdb");
}

QString DbUser()
{
    return QStringLiteral("SYSDBA");
}

QString DbPassword()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vonamng"), QStringLiteral("dbcfg"));
    return s.value(QStringLiteral("dbpassword"), QStringLiteral("bluefjord")).toString();
}
