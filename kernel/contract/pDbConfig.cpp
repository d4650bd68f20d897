#include "pDbConfig.h"

#include "pKernel.h"

#include <QSettings>


TDbConfig LoadDbConfig()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vonamng"), QStringLiteral("dbcfg"));
    TDbConfig c;
    c.server = s.value(QStringLiteral("server")).toString();
    c.userName = s.value(QStringLiteral("username")).toString();
    c.password = s.value(QStringLiteral("password")).toString();
    c.dbName = s.value(QStringLiteral("dbname")).toString();
    return c;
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
