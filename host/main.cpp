// Entry of the host program: one instance, splash, settings, formats, database, module
// libraries, hidden main window, login, then the message loop.
#include "DateFormats.h"
#include "MsgBox.h"
#include "SafeApp.h"
#include "pDBOperator.h"
#include "pBackup.h"
#include "pBackupStore.h"
#include "pDM.h"
#include "pDbConfig.h"
#include "pCommandUI.h"
#include "pFirstRunGuide.h"
#include "pModuleForms.h"
#include "pHostLogin.h"
#include "pSearchIndex.h"
#include "pInstanceLock.h"
#include "pKernel.h"
#include "pCommandCatalog.h"
#include "pMainFrm.h"
#include "pModuleTable.h"
#include "pSplash.h"
#include "pSysConfCls.h"
#include "pTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLibrary>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>
#include <QLocale>
#include <cstdio>

namespace {

int signalPipe[2] = {-1, -1};
// Set once a termination signal has been taken: one that lands before the main loop runs
// must still end the program when the loop would start.
bool quitRequested = false;

// Termination signals are blocked in every thread (the database engine's threads inherit the
// mask) and taken by one thread of ours, which hands them to the event loop: the program then
// ends through its own loop and detaches the database in order. A signal landing in one of the
// engine's threads instead interrupts its waits and can leave it spinning in the detach, holding
// the engine's machine-wide locks.
void blockQuitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    std::thread([set] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) == 0) {
                const char c = char(sig);
                [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
            }
        }
    }).detach();
}

void quitOnSignals()
{
    if (signalPipe[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[1], &c, 1);
        quitRequested = true;
        QCoreApplication::exit(0);
    });
}

// Dates are always "yyyy-MM-dd" and times "HH:mm:ss", whatever the desktop's locale says:
// every stored date text and every date comparison relies on it.
void fixFormats()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    FixDateTimeFormats(QCoreApplication::instance());
}

// "--after-pid PID": a start made by the program itself on its way out (after a restore) waits
// for that run to end and free the database first.
void waitForEarlierRun(const QStringList &args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--after-pid"));
    if (i < 0 || i + 1 >= args.size())
        return;
    const pid_t pid = pid_t(args[i + 1].toLongLong());
    if (pid <= 1 || pid == ::getpid())
        return;
    for (int waited = 0; waited < 60000 && (::kill(pid, 0) == 0 || errno == EPERM); waited += 50)
        ::usleep(50 * 1000);
}

// Starts this program again once this run has ended, on the database a restore left for the
// next start; says so when it cannot.
void startAgain()
{
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--after-pid"), QString::number(QCoreApplication::applicationPid())}))
        ShowWarning(nullptr, QStringLiteral("程序无法自动重新启动，请手动启动程序以使用恢复的数据库。"));
}

} // namespace

int main(int argc, char *argv[])
{
    blockQuitSignals();
    TSafeApplication app(argc, argv);
    InstallQtTranslations(&app);
    // From here a termination signal ends every event loop, a message box's included.
    quitOnSignals();
    waitForEarlierRun(app.arguments());
    // Only one copy runs: a second one says so and ends, instead of vanishing without a word.
    const TInstanceLock instanceLock;
    if (instanceLock.heldByOther()) {
        std::fprintf(stderr, "vona: the program is already running (%s)\n", qPrintable(instanceLock.path()));
        ShowInfo(nullptr, QStringLiteral("系统已经在运行，请使用已经打开的窗口。"));
        return 0;
    }

    int rc = 0;
    try {
        TAnimationSplashForm splash;
        splash.StartSplash();
        splash.SetText(QStringLiteral("正在启动......"));
        // The main window carries the full caption itself; a display name would be appended to
        // every window title.
        QApplication::setApplicationName(QStringLiteral("朗鸥商超管理系统"));
        SysConf().LoadSet();
        fixFormats();

        TDM dm(&app);
        HostState().SysIntf = &dm;
        HostState().CurLocalFlag = QStringLiteral("01");

        // A restore chosen in the last run takes effect now, before the database opens.
        QString restoreNote;
        QString pendingBackup;
        switch (ApplyPendingRestore(AppPath(), &restoreNote, &pendingBackup)) {
        case TRestoreApply::Failed:
            ShowWarning(nullptr, QStringLiteral("数据库恢复没有完成，继续使用当前数据库。\n%1").arg(restoreNote));
            break;
        case TRestoreApply::Applied:
            ShowInfo(nullptr, RestoreAppliedText(pendingBackup, restoreNote));
            break;
        case TRestoreApply::Nothing:
            break;
        }

        // A backup on exit copies the database file once the last run has ended; the copy takes
        // moments, the backup itself goes on without us.
        if (const QString target = DatabaseTarget(LoadDbConfig()); !IsServerTarget(target)
                                                                    && ExitSnapshotHolder(target) != 0) {
            splash.SetText(QStringLiteral("正在复制上次退出时备份的数据库......"));
            WaitForExitSnapshot(target, 60000);
        }
        // A backup on exit that was killed leaves its copy, in memory perhaps: not until the next one.
        if (const QString target = DatabaseTarget(LoadDbConfig()); !IsServerTarget(target))
            RemoveDeadExitSnapshots(ExitSnapshotFolders(target));
        splash.SetText(QStringLiteral("正在连接数据库......"));
        const bool connected = dm.ConnectDB();
        if (!connected && dm.ConnectOutbox()) {
            // A counter whose server is gone sells from its outbox; the counter sends the
            // queue and attaches to the server again by itself once it answers.
            std::fprintf(stderr, "vona: cannot reach database %s (%s): selling offline from the counter's outbox\n",
                         qPrintable(dm.target()), qPrintable(dm.lastError()));
        } else if (!connected) {
            // Said on standard error for whoever started us, and in a box for the desktop user.
            std::fprintf(stderr, "vona: cannot open database %s: %s\n", qPrintable(dm.target()),
                         qPrintable(dm.lastError()));
            splash.CloseSplash(0);
            ShowError(nullptr, QStringLiteral("无法打开数据库：\n%1\n原因：%2")
                                   .arg(QDir::toNativeSeparators(dm.target()), dm.lastError()));
            return 1;
        }
        DBOperator().setConnectionName(dm.GetDBConnection());

        // Only the login's library is needed before the login window: the others are read while
        // the operator types, on a worker thread, and taken into the table after the login.
        const auto isLogin = [](const TModuleLibrary &m) { return m.File == QLatin1String("LoginDesk"); };
        for (const TModuleLibrary &m : ModuleLibraries()) {
            if (!isLogin(m))
                continue;
            splash.SetText(m.Progress);
            ModuleTable().Load(m.Key, m.File);
        }
        QStringList readAhead;
        for (const TModuleLibrary &m : ModuleLibraries())
            if (const QString local = AppPath() + m.File + QStringLiteral(".so"); !isLogin(m) && QFileInfo::exists(local))
                readAhead << local;
        // Loaded once more by the table below, the library is found in memory then.
        QFuture<void> reading = QtConcurrent::run([readAhead] {
            for (const QString &file : readAhead)
                QLibrary(file).load();
        });

        if (quitRequested || !LoginHandOff(&splash) || quitRequested) {
            reading.waitForFinished();
            return 0;
        }
        reading.waitForFinished();
        for (const TModuleLibrary &m : ModuleLibraries())
            if (!isLogin(m))
                ModuleTable().Load(m.Key, m.File);
        TForm1 mainWindow;
        // The catalogue and the members are read into the search index off the window's thread
        // from here on; the first look-up meanwhile searches by statement instead of waiting.
        StartSearchIndexReading(DBOperator());
        struct TStopReading {
            ~TStopReading() { StopSearchIndexReading(); }
        } stopReading;
        mainWindow.show();
        // A new store's first start: what the first purchase and sale need, one step at a time.
        QTimer::singleShot(0, &mainWindow, [&mainWindow] {
            TFirstRunGuide::Offer(DBOperator(), [&mainWindow](int code) {
                if (code == TFirstRunGuide::StaffCommand) {
                    // Straight to a new staff member: the list's own "添加" needs both rights.
                    if (CheckOperRights(&mainWindow, {TFirstRunGuide::StaffCommand, CommandId::MasterAdd}))
                        OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TStaffEditFrm"), 0);
                    return;
                }
                mainWindow.Dispatch(code);
            }, &mainWindow);
        });
        rc = app.exec();
        if (mainWindow.restartWanted() && !quitRequested)
            startAgain();
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona: %s\n", qPrintable(e.message()));
        ShowError(nullptr, QStringLiteral("系统运行失败，请检查数据库连接！"));
        rc = 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vona: %s\n", e.what());
        ShowError(nullptr, QStringLiteral("系统运行失败，请检查数据库连接！"));
        rc = 1;
    }
    return rc;
}
