// Administration from the command line: creating, backing up and restoring the database.
#include "pBackup.h"
#include "pBackupStore.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pFirstRun.h"
#include "pInstanceLock.h"
#include "pKernel.h"
#include "pLedger.h"
#include "pPassword.h"
#include "pRefusal.h"
#include "pSchema.h"
#include "pSysConfCls.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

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
                 "usage: vona-admin create [--admin-password PASSWORD | --admin-password-stdin]\n"
                 "                         [--company NAME] [--staff NAME] [DATABASE]\n"
                 "       vona-admin backup FILE [DATABASE]\n"
                 "       vona-admin restore FILE [--server HOST[/PORT] --db NEWPATH]\n"
                 "       vona-admin check [DATABASE]\n"
                 "       vona-admin upgrade [DATABASE]\n"
                 "       vona-admin exit-backup FILE [--wait-pid PID] [--window] [DATABASE]\n"
                 "  DATABASE is --database FILE, or --server HOST[/PORT] --db PATH for a database on a\n"
                 "  Firebird server (PATH on the server); without it, data/vona.fdb of the program folder\n"
                 "  create   makes data/vona.fdb under the program folder (never overwrites a file);\n"
                 "           --admin-password-stdin reads the administrator's password from the\n"
                 "           first line of standard input, keeping it off the command line;\n"
                 "           --company names the shop (receipts, reports), --staff adds the first staff\n"
                 "           member, who handles purchases; asked for when run at a terminal\n"
                 "  backup   writes a backup of data/vona.fdb to FILE (.fbk, compressed with zstd: zstd -d\n"
                 "           gives the engine's plain form; a server writes it plain); while the program\n"
                 "           runs it holds the database, so back up from its menu then\n"
                 "  restore  restores FILE (compressed, or plain as older versions wrote) into a new\n"
                 "           database file and uses it from the next start; when the program is not\n"
                 "           running that happens at once. The current\n"
                 "           database file is always kept (data/vona.before-restore-*.fdb). With a server\n"
                 "           it restores into NEWPATH there (never over a database) and checks it\n"
                 "  check    verifies that stock, stored values and points agree with the documents\n"
                 "           and lists every breach; exit status 1 when there is any\n"
                 "  upgrade  brings a database made by an earlier version up to this one's schema (the\n"
                 "           program does it at its start too); on a server, run it while no\n"
                 "           workstation is working\n"
                 "  exit-backup  the program's backup on exit: waits until process PID has ended, copies\n"
                 "           the database file, to /dev/shm when there is room (the program may start\n"
                 "           again right after that), backs the copy up to FILE (a suffix when the\n"
                 "           name is taken), proves the backup by\n"
                 "           restoring it into a scratch database and trims the backup folder as\n"
                 "           setup.ini says; --window shows its progress in a small window\n");
    return 2;
}

// The first line of standard input without its line end; empty when there is none.
QString readPasswordLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// One answer typed at the terminal; empty when skipped or there is no terminal.
QString ask(const char *question)
{
    std::printf("%s", question);
    std::fflush(stdout);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readLine()).trimmed();
}

// The shop's name and the first staff member, so that the first purchase does not stop at
// "请选经办人！". Anything left out is offered again at the program's first start.
bool fillFirstDay(const QString &path, const QString &company, const QString &staff)
{
    if (company.isEmpty() && staff.isEmpty())
        return true;
    const QString conn = QStringLiteral("vona-admin-create");
    bool ok = true;
    try {
        OpenDatabase(conn, IsServerTarget(path) ? path : QFileInfo(path).absoluteFilePath());
        TDBOperator db;
        db.setConnectionName(conn);
        TransGuard tx(db);
        SetCompanyName(db, company);
        const QString staffID = AddFirstStaff(db, staff);
        tx.commit();
        if (!company.isEmpty())
            std::printf("Shop: %s\n", qPrintable(company));
        if (!staffID.isEmpty())
            std::printf("Staff member %s: %s (the default for new documents)\n", qPrintable(staffID), qPrintable(staff));
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: the database was created, but %s\n", qPrintable(e.message()));
        ok = false;
    } catch (const TRefused &e) {
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(e.message()));
        ok = false;
    }
    CloseDatabase(conn);
    return ok;
}

int create(QStringList args)
{
    QString password;
    const std::optional<QString> target = takeTarget(args, LocalDatabasePath());
    if (!target)
        return usage();
    const QString path = *target;
    bool generated = false;
    bool fromStdin = false;
    std::optional<QString> company, staff;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--admin-password") && i + 1 < args.size() && !fromStdin)
            password = args[++i];
        else if (args[i] == QStringLiteral("--admin-password-stdin") && password.isNull())
            fromStdin = true;
        else if (args[i] == QStringLiteral("--company") && i + 1 < args.size())
            company = args[++i].trimmed();
        else if (args[i] == QStringLiteral("--staff") && i + 1 < args.size())
            staff = args[++i].trimmed();
        else
            return usage();
    }
    if (fromStdin) {
        password = readPasswordLine();
        if (password.isEmpty()) {
            std::fprintf(stderr, "vona-admin: no password on standard input; nothing was created.\n");
            return 1;
        }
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

    // At a terminal the owner is asked; a script gives the options or nothing, and is never
    // held up by a question.
    const bool terminal = !fromStdin && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (terminal && !company && !staff) {
        std::printf("\nA few details for the first day (Enter skips; all can be changed in the program):\n");
        company = ask("  Shop name, printed on receipts and reports: ");
        staff = ask("  First staff member, who handles purchases and sales: ");
    }
    const bool filled = fillFirstDay(path, company.value_or(QString()), staff.value_or(QString()));
    std::printf("Next: log in as operator 001. Operators for the other staff are added under "
                "系统设置 -> 操作员管理; the first start offers these steps.\n");
    return filled ? 0 : 1;
}

bool programRunning()
{
    return TInstanceLock().heldByOther();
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
    std::printf("Restoring %s: work done after this backup was made will not be in the restored data.\n",
                qPrintable(QFileInfo(args[0]).absoluteFilePath()));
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
    const TInstanceLock instanceLock;
    const bool running = instanceLock.heldByOther();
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

// Runs `work` on the database the arguments name (data/vona.fdb by default) and returns its
// exit status; 2 with the reason on standard error when the database cannot be used.
int onDatabase(QStringList args, const QString &conn, const std::function<int(TDBOperator &, const QString &)> &work)
{
    const std::optional<QString> target = takeTarget(args, LocalDatabasePath());
    if (!target || !args.isEmpty())
        return usage();
    const QString path = *target;
    if (!IsServerTarget(path) && !QFileInfo::exists(path)) {
        std::fprintf(stderr, "vona-admin: %s: database file not found\n", qPrintable(path));
        return 2;
    }
    int status = 2;
    try {
        OpenDatabase(conn, IsServerTarget(path) ? path : QFileInfo(path).absoluteFilePath());
        TDBOperator db;
        db.setConnectionName(conn);
        status = work(db, path);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-admin: %s: %s\n", qPrintable(path), qPrintable(e.message()));
        status = 2;
    }
    CloseDatabase(conn);
    return status;
}

int check(const QStringList &args)
{
    return onDatabase(args, QStringLiteral("vona-admin-check"), [](TDBOperator &db, const QString &path) {
        const QList<TLedgerBreach> breaches = CheckLedger(db);
        for (const QString &line : LedgerBreachTexts(breaches))
            std::printf("%s\n", qPrintable(line));
        if (!breaches.isEmpty()) {
            std::printf("Ledger check: %lld breach(es) in %s\n", qint64(breaches.size()), qPrintable(path));
            return 1;
        }
        std::printf("Ledger check: clean (%s)\n", qPrintable(path));
        return 0;
    });
}

int upgrade(const QStringList &args)
{
    return onDatabase(args, QStringLiteral("vona-admin-upgrade"), [](TDBOperator &db, const QString &path) {
        const QStringList added = UpgradeDatabase(db);
        for (const QString &line : added)
            std::printf("added %s\n", qPrintable(line));
        std::printf(added.isEmpty() ? "Up to date: %s\n" : "Brought up to date: %s\n", qPrintable(path));
        return 0;
    });
}

// The small window of a backup on exit: the program vona-progress, reading the lines this one
// writes to it. It is a program of its own so that this one needs no screen, and goes on with
// the backup should the window or the desktop go away.
class TProgressWindow {
public:
    explicit TProgressWindow(bool wanted)
    {
        const QByteArray prog = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/vona-progress"));
        int fds[2];
        if (!wanted || ::access(prog.constData(), X_OK) != 0 || ::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        char *argv[] = {const_cast<char *>(prog.constData()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, prog.constData(), &actions, nullptr, argv, environ) == 0)
            m_fd = fds[1];
        else
            ::close(fds[1]);
        ::close(fds[0]);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TProgressWindow()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TProgressWindow(const TProgressWindow &) = delete;
    TProgressWindow &operator=(const TProgressWindow &) = delete;

    void progress(int percent, const QString &text) { send(QStringLiteral("P %1 %2").arg(percent).arg(text)); }
    void finished(const QString &text) { send(QStringLiteral("OK ") + text); }
    void failed(const QString &text) { send(QStringLiteral("ERR ") + text); }

private:
    void send(QString line)
    {
        if (m_fd < 0)
            return;
        line.replace(u'\n', u' ');
        const QByteArray bytes = line.toUtf8() + '\n';
        if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    int m_fd = -1;
};

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool waitForExit(qint64 pid, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (processAlive(pid)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The copy of the database the backup on exit works on, removed should this process be ended
// by a signal (a kill that cannot be caught leaves it to the next backup on exit).
char g_snapshot[4096] = {};

void removeSnapshotAndEnd(int sig)
{
    if (g_snapshot[0])
        ::unlink(g_snapshot);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void holdSnapshot(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::snprintf(g_snapshot, sizeof g_snapshot, "%s", path.isEmpty() ? "" : bytes.constData());
}

// Seconds since `clock` started, for the figures the backup on exit prints.
double seconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

int tableCount(const QString &db)
{
    const QString conn = QStringLiteral("vona-admin-tables");
    int n = 0;
    try {
        OpenDatabase(conn, db);
        TDBOperator op;
        op.setConnectionName(conn);
        n = UserTableCount(op);
    } catch (const DbError &) {
    }
    CloseDatabase(conn);
    return n;
}

int exitBackup(QStringList args)
{
    // The window may be closed by the operator; writing to it must not end the backup.
    ::signal(SIGPIPE, SIG_IGN);
    const bool window = args.removeAll(QStringLiteral("--window")) > 0;
    qint64 waitPid = 0;
    if (const int i = int(args.indexOf(QStringLiteral("--wait-pid"))); i >= 0) {
        if (i + 1 >= args.size())
            return usage();
        waitPid = args[i + 1].toLongLong();
        args.remove(i, 2);
    }
    const std::optional<QString> target = takeTarget(args, LocalDatabasePath());
    if (!target || args.size() != 1)
        return usage();
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    TProgressWindow win(window);
    const auto fail = [&win](const QString &why) {
        std::fprintf(stderr, "vona-admin: %s\n", qPrintable(why));
        win.failed(why);
        return 1;
    };

    QString source = *target;
    QString snapshot;
    QElapsedTimer sinceExit; // from the moment the program has gone
    if (!IsServerTarget(*target)) {
        // The program holds the file until it has ended; the next start waits for this lock
        // only while the file is copied, never for the backup itself.
        const QString db = QFileInfo(*target).absoluteFilePath();
        QLockFile lock(ExitSnapshotLockPath(db));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(10000))
            return fail(QStringLiteral("另一个退出备份正在复制数据库，本次没有备份"));
        win.progress(0, QStringLiteral("正在等待程序退出......"));
        // Well within the minute a new start waits for the copy, so it never opens the file mid-copy.
        if (!waitForExit(waitPid, 30000))
            return fail(QStringLiteral("程序没有退出，本次没有备份"));
        sinceExit.start();
        for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            ::signal(sig, removeSnapshotAndEnd);
        const QStringList folders = ExitSnapshotFolders(db);
        RemoveDeadExitSnapshots(folders);
        win.progress(1, QStringLiteral("正在复制数据库文件......"));
        // Named before it is made, so that a signal during the copy removes what there is of it.
        holdSnapshot(folders.first() + QStringLiteral("/vona.exit-backup-%1.fdb").arg(QCoreApplication::applicationPid()));
        try {
            snapshot = TakeExitSnapshot(db, folders);
        } catch (const DbError &e) {
            holdSnapshot({});
            return fail(e.message());
        }
        holdSnapshot(snapshot);
        lock.unlock();
        std::printf("Database copied to %s after %.2f s\n", qPrintable(snapshot), seconds(sinceExit));
        std::fflush(stdout);
        source = snapshot;
    } else {
        sinceExit.start();
    }

    // The engine names each table as it writes it and again as the check restores it.
    const int tables = qMax(1, tableCount(source));
    int written = 0, restored = 0;
    const TBackupProgress progress = [&](const QString &line) {
        if (line.contains(QStringLiteral("writing data for table"))) {
            ++written;
            win.progress(5 + 45 * qMin(written, tables) / tables, QStringLiteral("正在备份数据库......"));
        } else if (line.contains(QStringLiteral("restoring data for table"))) {
            ++restored;
            win.progress(50 + 45 * qMin(restored, tables) / tables, QStringLiteral("正在校验备份（恢复到临时数据库）......"));
        }
    };
    win.progress(5, QStringLiteral("正在备份数据库......"));
    std::printf("Backup started after %.2f s\n", seconds(sinceExit));
    std::fflush(stdout);

    SysConf().LoadSet();
    QString folder = SysConf().DBBackDirectory().trimmed();
    if (folder.isEmpty())
        folder = AppPath() + QStringLiteral("dbbak");
    std::optional<TBackupPolicy> retention;
    if (QDir::cleanPath(QDir(AppPath()).absoluteFilePath(folder)) == QDir::cleanPath(QFileInfo(file).absolutePath()))
        retention = BackupPolicyOf(SysConf());

    TBackupOutcome out;
    QString error;
    // The copy is not needed once the backup is written: the check restores the backup.
    const auto whenWritten = [&](const QString &fbk) {
        if (!snapshot.isEmpty()) {
            QFile::remove(snapshot);
            holdSnapshot({});
        }
        std::printf("Backup safe after %.2f s: %s\n", seconds(sinceExit), qPrintable(fbk));
        std::fflush(stdout);
    };
    try {
        out = BackupAndVerify(source, file, TBackupTarget::KeepExisting, retention, progress, QDateTime::currentDateTime(),
                              whenWritten);
    } catch (const DbError &e) {
        error = e.message();
    }
    if (!snapshot.isEmpty())
        QFile::remove(snapshot);
    holdSnapshot({});
    if (!error.isEmpty())
        return fail(error);
    std::printf("Backup written: %s\n", qPrintable(out.File));
    for (const QString &name : std::as_const(out.Removed))
        std::printf("Removed by the retention: %s\n", qPrintable(name));
    if (!out.Verified && QFileInfo(out.File).isFile())
        return fail(QStringLiteral("数据库已备份到 %1，但备份文件校验没有通过，不能保证可以恢复：%2").arg(out.File, out.VerifyError));
    if (out.Verified)
        std::printf("Verified after %.2f s: it restores completely.\n", seconds(sinceExit));
    else
        std::printf("%s\n", qPrintable(out.VerifyError));
    win.finished(QStringLiteral("数据库已备份%1：%2")
                     .arg(out.Verified ? QStringLiteral("并校验") : QString(), QDir::toNativeSeparators(out.File)));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The backup on exit is started by the program, whose open files it inherits: among them
    // the database file, which the engine holds locked for as long as any copy of that
    // descriptor is open. Kept, it would keep the next start of the program from the database.
    if (argc > 1 && std::strcmp(argv[1], "exit-backup") == 0)
        ::closefrom(3);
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
    if (cmd == QStringLiteral("upgrade"))
        return upgrade(args);
    if (cmd == QStringLiteral("exit-backup"))
        return exitBackup(args);
    return usage();
}
