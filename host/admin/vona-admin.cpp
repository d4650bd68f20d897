// Administration from the command line: creating the database (and later backup and restore).
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pPassword.h"
#include "pSchema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: vona-admin create [--admin-password PASSWORD] [--database FILE]\n"
                 "  create   makes data/vona.fdb under the program folder (never overwrites a file)\n");
    return 2;
}

int create(const QStringList &args)
{
    QString password;
    QString path = LocalDatabasePath();
    bool generated = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--admin-password") && i + 1 < args.size())
            password = args[++i];
        else if (args[i] == QStringLiteral("--database") && i + 1 < args.size())
            path = args[++i];
        else
            return usage();
    }
    if (password.isNull()) {
        password = RandomPassword();
        generated = true;
    }
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "vona-admin: %s already exists; it is left as it is.\n", qPrintable(path));
        return 1;
    }
    try {
        CreateDatabase(path, password);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Database created: %s\n", qPrintable(QFileInfo(path).absoluteFilePath()));
    std::printf("Administrator: operator 001 (系统管理员)\n");
    if (generated)
        std::printf("Administrator password (shown only this once): %s\n", qPrintable(password));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();
    if (cmd == QStringLiteral("create"))
        return create(args);
    return usage();
}
