// Administration from the command line: creating, backing up and restoring the database.
#include "pBackup.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pLedger.h"
#include "pPassword.h"
#include "pSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

// "--server host[/port] --db PATH" names a database on a Firebird server, "--database FILE" a
// file; both are taken out of `args`. Without either: `fallback`. Nullopt when malformed.
std::optional<QString> takeTarget(QStringList &args, const QString &fallback)
{
    QString server, db, file;
    for (int i = 0; i < args.size();) {
        const QString a = args[i];
        QString *slot = a == QStringLiteral("--server") ? &server
                        : a == QStringLiteral("--db")   ? &db
                        : a == QStringLiteral("--database") ? &file
                                                            : nullptr;
        if (!slot) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].trimmed().isEmpty())
            return std::nullopt;
        *slot = args[i + 1].trimmed();
        args.remove(i, 2);
    }
    if (!server.isEmpty() || !db.isEmpty()) {
        if (server.isEmpty() || db.isEmpty() || !file.isEmpty())
            return std::nullopt;
        return ServerTarget(server, db);
    }
    return file.isEmpty() ? fallback : file;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: vona-admin create [--admin-password PASSWORD] [DATABASE]\n"
                 "       vona-admin backup FILE [DATABASE]\n"
                 "       vona-admin restore FILE [--server HOST[/PORT] --db NEWPATH]\n"
                 "       vona-admin check [DATABASE]\n"
                 "  DATABASE is --database FILE, or --server HOST[/PORT] --db PATH for a database on a\n"
                 "  Firebird server (PATH on the server); without it, data/vona.fdb of the program folder\n"
                 "  create   makes data/vona.fdb under the program folder (never overwrites a file)\n"
                 "  backup   writes a backup of data/vona.fdb to FILE (.fbk); while the program runs it\n"
                 "           holds the database, so back up from its menu then\n"
                 "  restore  restores FILE into a new database file and uses it from the next start;\n"
                 "           when the program is not running that happens at once. The current\n"
                 "           database file is always kept (data/vona.before-restore-*.fdb). With a server\n"
                 "           it restores into NEWPATH there (never over a database) and checks it\n"
                 "  check    verifies that stock, stored values and points agree with the documents\n"
                 "           and lists every breach; exit status 1 when there is any\n");
    return 2;
}

int create(QStringList args)
{
    QString password;
    const std::optional<QString> target = takeTarget(args, LocalDatabasePath());
    if (!target)
        return usage();
    const QString path = *target;
    bool generated = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--admin-password") && i + 1 < args.size())
            password = args[++i];
        else
            return usage();
    }
    if (password.isNull()) {
        password = RandomPassword();
        generated = true;
    }
    if (!IsServerTarget(path) && QFileInfo::exists(path)) {
        std::fprintf(stderr, "vona-admin: %s already exists; it is left as it is.\n", qPrintable(path));
        return 1;
    }
    try {
        CreateDatabase(path, password);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Database created: %s\n", qPrintable(IsServerTarget(path) ? path : QFileInfo(path).absoluteFilePath()));
    std::printf("Administrator: operator 001 (系统管理员)\n");
    if (generated)
        std::printf("Administrator password (shown only this once): %s\n", qPrintable(password));
    return 0;
}

bool programRunning()
{
    QLockFile instanceLock(QDir::tempPath() + QStringLiteral("/VONA.lock"));
    instanceLock.setStaleLockTime(0);
    return !instanceLock.tryLock(0);
}

int backup(QStringList args)
{
    const std::optional<QString> target = takeTarget(args, LocalDatabasePath());
    if (!target || args.size() != 1)
        return usage();
    try {
        BackupDatabase(*target, args[0]);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(e.message()));
        // The in-process engine opens a database for one process at a time.
        if (programRunning())
            std::fprintf(stderr, "vona-admin: the program is running; back up from its menu (数据库备份).\n");
        return 1;
    }
    std::printf("Backup written: %s\n", qPrintable(QFileInfo(args[0]).absoluteFilePath()));
    return 0;
}

int restore(QStringList args)
{
    const std::optional<QString> target = takeTarget(args, QString());
    if (!target || args.size() != 1)
        return usage();
    if (!target->isEmpty()) {
        if (!IsServerTarget(*target))
            return usage();
        // A shared database is never replaced under the workstations: the backup becomes a new
        // database beside it, and the workstations are pointed at it once it is checked.
        try {
            RestoreDatabase(args[0], *target);
            CheckRestoredDatabase(*target);
        } catch (const DbError &e) {
            std::fprintf(stderr, "vona-admin: %s\n", qPrintable(e.message()));
            return 1;
        }
        std::printf("Restored and checked: %s\n", qPrintable(*target));
        std::printf("Set dbname on every workstation to its path to use it.\n");
        return 0;
    }
    // Held to the end, so that the program cannot start while the files are swapped.
    QLockFile instanceLock(QDir::tempPath() + QStringLiteral("/VONA.lock"));
    instanceLock.setStaleLockTime(0);
    const bool running = !instanceLock.tryLock(0);
    QString restored;
    try {
        restored = RestoreForNextStart(AppPath(), args[0]);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Restored and checked: %s\n", qPrintable(restored));
    if (running) {
        std::printf("The program is running: the restored database takes effect at its next start.\n");
        return 0;
    }
    QString message;
    switch (ApplyPendingRestore(AppPath(), &message)) {
    case TRestoreApply::Applied:
        std::printf("The restored database is now %s\n", qPrintable(LocalDatabasePath()));
        if (!message.isEmpty())
            std::printf("The former database was kept as %s\n", qPrintable(message));
        return 0;
    case TRestoreApply::Failed:
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(message));
        std::fprintf(stderr, "vona-admin: the restore is left for the next start of the program.\n");
        return 1;
    case TRestoreApply::Nothing:
        break;
    }
    return 1;
}

int check(QStringList args)
{
    const std::optional<QString> target = takeTarget(args, LocalDatabasePath());
    if (!target || !args.isEmpty())
        return usage();
    const QString path = *target;
    if (!IsServerTarget(path) && !QFileInfo::exists(path)) {
        std::fprintf(stderr, "vona-admin: %s: database file not found\n", qPrintable(path));
        return 2;
    }
    const QString conn = QStringLiteral("vona-admin-check");
    QList<TLedgerBreach> breaches;
    try {
        OpenDatabase(conn, IsServerTarget(path) ? path : QFileInfo(path).absoluteFilePath());
        TDBOperator db;
        db.setConnectionName(conn);
        breaches = CheckLedger(db);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: %s: %s\n", qPrintable(path), qPrintable(e.message()));
        CloseDatabase(conn);
        return 2;
    }
    CloseDatabase(conn);
    for (const QString &line : LedgerBreachTexts(breaches))
        std::printf("%s\n", qPrintable(line));
    if (!breaches.isEmpty()) {
        std::printf("Ledger check: %lld breach(es) in %s\n", qint64(breaches.size()), qPrintable(path));
        return 1;
    }
    std::printf("Ledger check: clean (%s)\n", qPrintable(path));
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
    if (cmd == QStringLiteral("backup"))
        return backup(args);
    if (cmd == QStringLiteral("restore"))
        return restore(args);
    if (cmd == QStringLiteral("check"))
        return check(args);
    return usage();
}
