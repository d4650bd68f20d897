/*
 * Builds the backup and restore dialog and drives both operations. start() checks the file name
 * and asks the operator; runBackup or runRestore then pass the engine call to runWork, which runs
 * it in the background while showBusy locks the controls. backupEnded or restoreEnded turn the
 * result into m_ok and m_message before the caller's continuation shows it. Engine progress lines
 * are posted back to the dialog through a QPointer and thinned out by log(). FormShow chooses the
 * mode from the Tag and fills in the file name or the list of backups; in automatic mode it starts
 * the backup itself, or hands it to the helper, once the event loop runs.
 */
#include "pDBBackRestore.h"

#include "DataGrid.h"
#include "MsgBox.h"
#include "pBackup.h"
#include "pBackupStore.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pBackgroundWork.h"
#include "pSchema.h"
#include "pKernel.h"
#include "pSysConfCls.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <exception>
#include <memory>

// Lays out the title, file row, progress bar, status, the backup list, the log box and the
// buttons. The list stays hidden until loadBackupList shows it. The title and start button get
// their mode-dependent text in FormShow.
TfrmDBBackRestore::TfrmDBBackRestore(QWidget *parent)
    : TBaseForm(parent)
{
    resize(560, 360);
    auto *root = new QVBoxLayout(this);

    m_title = new QLabel(this);
    QFont f = m_title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    m_title->setFont(f);
    root->addWidget(m_title);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("备份文件："), this));
    m_edFile = new QLineEdit(this);
    m_edFile->setObjectName(QStringLiteral("edFile"));
    fileRow->addWidget(m_edFile, 1);
    m_btnBrowse = new QToolButton(this);
    m_btnBrowse->setText(QStringLiteral("..."));
    m_btnBrowse->setToolTip(QStringLiteral("选择文件"));
    fileRow->addWidget(m_btnBrowse);
    root->addLayout(fileRow);

    m_progress = new QProgressBar(this);
    // A range of 0..1 at value 0 draws an empty bar. showBusy switches it to 0..0, which
    // QProgressBar draws as a busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    root->addWidget(m_progress);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    root->addWidget(m_status);

    m_grid = new TDataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridBackups"));
    m_grid->setColumns({TGridColumn(QStringLiteral("taken"), QStringLiteral("备份时间")).withWidth(130),
                        TGridColumn(QStringLiteral("size"), QStringLiteral("大小")).withWidth(80),
                        TGridColumn(QStringLiteral("checked"), QStringLiteral("校验")).withWidth(70),
                        TGridColumn(QStringLiteral("name"), QStringLiteral("文件名"))});
    m_grid->setSortable(false);
    m_grid->hide();
    root->addWidget(m_grid, 2);

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    // Caps the log at 2000 blocks, so long engine output drops its oldest lines instead of growing
    // without limit.
    m_log->setMaximumBlockCount(2000);
    root->addWidget(m_log, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnStart = new QPushButton(this);
    m_btnStart->setObjectName(QStringLiteral("btnStart"));
    // Auto-default is off so that Enter in the file edit does not press the start button by
    // accident.
    m_btnStart->setAutoDefault(false);
    buttons->addWidget(m_btnStart);
    m_btnClose = new QPushButton(QStringLiteral("关闭"), this);
    m_btnClose->setAutoDefault(false);
    buttons->addWidget(m_btnClose);
    root->addLayout(buttons);

    connect(m_btnBrowse, &QToolButton::clicked, this, &TfrmDBBackRestore::browse);
    connect(m_btnStart, &QPushButton::clicked, this, &TfrmDBBackRestore::start);
    // Close maps to reject, so the dialog result stays Rejected unless an operation calls accept
    // or done.
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmDBBackRestore::reject);
    connect(m_grid, &TDataGrid::currentRowChanged, this, &TfrmDBBackRestore::backupChosen);
    // Activating a row only moves focus to the start button, because currentRowChanged has already
    // put that row's path in the file edit.
    connect(m_grid, &TDataGrid::rowActivated, this, [this] { m_btnStart->setFocus(); });
}

QString TfrmDBBackRestore::backupFolder() const
{
    // Reloads the settings before reading the folder, so a changed backup folder is seen on every
    // call.
    SysConf().LoadSet();
    QString dir = SysConf().DBBackDirectory();
    // An empty setting falls back to dbbak beside the program. A relative setting is resolved
    // against AppPath, and cleanPath makes the result comparable with the folder test in
    // runBackup.
    if (dir.trimmed().isEmpty())
        dir = AppPath() + QStringLiteral("dbbak");
    return QDir::cleanPath(QDir(AppPath()).absoluteFilePath(dir));
}

namespace {
QString sizeText(qint64 bytes)
{
    // From 1 MiB up, the size shows one decimal in MB, so 1572864 bytes gives 1.5 MB. Smaller
    // sizes round up to whole KB: 1 byte shows 1 KB and 0 bytes shows 0 KB.
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

QString checkText(TBackupCheck c)
{
    // Unknown, and any value the switch does not name, falls through to the not-checked text.
    switch (c) {
    case TBackupCheck::Verified:
        return QStringLiteral("已校验");
    case TBackupCheck::Failed:
        return QStringLiteral("校验失败");
    case TBackupCheck::Unknown:
        break;
    }
    return QStringLiteral("未校验");
}
} // namespace

void TfrmDBBackRestore::loadBackupList(const QString &folder, const QString &prefer)
{
    // m_files keeps the same order as the grid rows, so a grid row index picks its file in
    // backupChosen directly.
    m_files = ListBackups(folder);
    RowSet rows;
    rows.columns = {QStringLiteral("taken"), QStringLiteral("size"), QStringLiteral("checked"), QStringLiteral("name")};
    int chosen = -1;
    for (int i = 0; i < m_files.size(); ++i) {
        const TBackupFile &f = m_files[i];
        rows.rows.append(QVariantList{f.Taken.toString(QStringLiteral("yyyy-MM-dd HH:mm")), sizeText(f.Size),
                                      checkText(f.Check), f.Name});
        // The preferred file is matched by absolute path. If it is not in the folder's list,
        // nothing is chosen from it.
        if (!prefer.isEmpty() && QFileInfo(prefer).absoluteFilePath() == f.Path)
            chosen = i;
    }
    // With no match for prefer, the newest verified backup is found by path. If there is none, no
    // row is selected and the file edit is left as it was.
    if (chosen < 0)
        if (const auto good = NewestVerified(m_files))
            for (int i = 0; i < m_files.size() && chosen < 0; ++i)
                if (m_files[i].Path == good->Path)
                    chosen = i;
    m_grid->setRowSet(rows);
    m_grid->setVisible(true);
    if (chosen >= 0) {
        m_grid->setCurrentRow(chosen);
        // Called directly so the edit is filled whether or not setCurrentRow emits
        // currentRowChanged.
        backupChosen(chosen);
    }
}

void TfrmDBBackRestore::backupChosen(int row)
{
    // Ignores -1 and any stale index beyond m_files.
    if (row >= 0 && row < m_files.size())
        m_edFile->setText(QDir::toNativeSeparators(m_files[row].Path));
}

QString TfrmDBBackRestore::databasePath() const
{
    // Prefers the database name of the open connection. With no connection name, or an empty
    // database name, it uses the local database path.
    const QString conn = DBOperator().connectionName();
    if (!conn.isEmpty()) {
        const QString name = DatabaseName(conn);
        if (!name.isEmpty())
            return name;
    }
    return LocalDatabasePath();
}

void TfrmDBBackRestore::FormShow()
{
    if (backupMode()) {
        setWindowTitle(QStringLiteral("数据库备份"));
        m_title->setText(QStringLiteral("数据库备份"));
        m_btnStart->setText(QStringLiteral("开始备份"));
        // A StrFile that is given is used as it stands. Only an empty one gets a generated name in
        // the backup folder.
        QString file = m_file;
        if (file.trimmed().isEmpty()) {
            // This minute's name, or the next free one of it: a backup of the same minute
            // already there is never offered for overwriting.
            const QString first = AutoBackupPath(backupFolder(), QDateTime::currentDateTime());
            file = first;
            // Each try cuts the last four characters of the first name and adds a counter. For
            // example, X.fbk becomes X-2.fbk, then X-3.fbk, until a name is free.
            for (int i = 2; QFileInfo::exists(file); ++i)
                file = first.chopped(4) + u'-' + QString::number(i) + QStringLiteral(".fbk");
        }
        m_edFile->setText(file);
        m_status->setText(QStringLiteral("备份当前数据库到指定的文件。"));
        if (m_auto == 1) {
            // Runs from the dialog's own event loop, so that closing it ends that loop.
            QTimer::singleShot(0, this, [this] {
                // With iDetach 1 the helper does the backup. If it does not take over, the backup
                // runs here, just as with iDetach 0.
                if (m_detach == 1 && handOverExitBackup(m_edFile->text().trimmed())) {
                    m_ok = true;
                    done(QDialog::Accepted);
                    return;
                }
                runBackup(m_edFile->text().trimmed(), [this](bool ok) {
                    if (!ok)
                        ShowError(this, m_message);
                    // The dialog result tells the caller whether the automatic backup succeeded; a
                    // failure has already been shown as an error.
                    done(ok ? QDialog::Accepted : QDialog::Rejected);
                });
            });
        }
    } else {
        setWindowTitle(QStringLiteral("数据库恢复"));
        m_title->setText(QStringLiteral("数据库恢复"));
        m_btnStart->setText(QStringLiteral("开始恢复"));
        m_status->setText(QStringLiteral("从备份文件恢复数据库。恢复完成后程序重新启动，使用恢复的数据库；当前数据库文件会保留。"
                                         "下表是备份文件夹中的备份，已选中最新一个校验通过的备份。"));
        // A folder given lists that folder; a file its own folder with it chosen.
        const QFileInfo given(m_file.trimmed());
        // QFileInfo::isDir is false for a path that does not exist, so a missing path is treated
        // as a file and its parent folder is listed.
        if (!m_file.trimmed().isEmpty() && given.isDir())
            loadBackupList(given.absoluteFilePath(), QString());
        else if (!m_file.trimmed().isEmpty())
            loadBackupList(given.absolutePath(), given.absoluteFilePath());
        else
            loadBackupList(backupFolder(), QString());
        // When no backup was chosen, the given text is shown as it is, even when it names no
        // listed file.
        if (m_edFile->text().isEmpty())
            m_edFile->setText(m_file);
    }
}

bool TfrmDBBackRestore::handOverExitBackup(const QString &file)
{
    // Beside the running program (the program folder, unless a test gave the data another one).
    QString admin = QCoreApplication::applicationDirPath() + QStringLiteral("/vona-admin");
    // Falls back to AppPath when the helper is not beside the executable.
    if (!QFileInfo(admin).isExecutable())
        admin = AppPath() + QStringLiteral("vona-admin");
    // A false return makes the caller run the backup in this process, so an empty file or a
    // missing helper still gets a backup.
    if (file.isEmpty() || !QFileInfo(admin).isExecutable())
        return false;
    // --wait-pid passes this process id so the helper can wait until this program ends.
    QStringList args{QStringLiteral("exit-backup"), QDir::fromNativeSeparators(file), QStringLiteral("--wait-pid"),
                     QString::number(QCoreApplication::applicationPid())};
    // A window is requested only on a display platform; offscreen and minimal have no screen to
    // show it on.
    if (QGuiApplication::platformName() != u"offscreen" && QGuiApplication::platformName() != u"minimal")
        args << QStringLiteral("--window");
    const QString db = databasePath();
    const bool server = IsServerTarget(db);
    // A server database is named to the helper by server and database from the config; a local one
    // by its file path.
    if (server) {
        const TDbConfig c = LoadDbConfig();
        args << QStringLiteral("--server") << c.server << QStringLiteral("--db") << c.dbName;
    } else {
        args << QStringLiteral("--database") << db;
    }
    qint64 pid = 0;
    // Hand-over fails when the process could not be started or no positive pid came back.
    if (!QProcess::startDetached(admin, args, AppPath(), &pid) || pid <= 0)
        return false;
    // For a server database, a started helper counts as taken over; only the local file has a lock
    // to wait for.
    if (server)
        return true;
    // The helper must hold the copy's lock before this program ends, or the next start could
    // open the file while it is being copied.
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 5 seconds in 10 ms steps, about 500 checks, until the helper's pid holds the
    // snapshot of db.
    while (clock.elapsed() < 5000) {
        if (ExitSnapshotHolder(db) == pid)
            return true;
        // kill with signal 0 only probes the process. EPERM means the process exists but cannot be
        // signalled, so only other errors count as the helper having ended.
        if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
            return false; // it ended without taking over
        QThread::msleep(10);
    }
    // A timeout returns false, so the caller then runs the backup here.
    return false;
}

void TfrmDBBackRestore::browse()
{
    const QString filter = QStringLiteral("数据库备份文件 (*.fbk);;所有文件 (*)");
    QString start = m_edFile->text().trimmed();
    if (start.isEmpty())
        start = QDir(AppPath()).absoluteFilePath(SysConf().DBBackDirectory());
    // A save dialog for a backup, since the file may be new; an open dialog for a restore, which
    // needs an existing file.
    const QString file = backupMode()
                             ? QFileDialog::getSaveFileName(this, QStringLiteral("备份文件"), start, filter)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("备份文件"), start, filter);
    if (!file.isEmpty())
        m_edFile->setText(file);
}

void TfrmDBBackRestore::start()
{
    // Ignores presses while work is running, so two operations never overlap.
    if (isBusy())
        return;
    const QString file = m_edFile->text().trimmed();
    if (file.isEmpty()) {
        ShowWarning(this, QStringLiteral("请选择备份文件！"));
        m_edFile->setFocus();
        return;
    }
    if (backupMode()) {
        const bool exists = QFileInfo::exists(file);
        if (exists && !AskYesNo(this, QStringLiteral("文件 %1 已存在，要覆盖吗？").arg(QDir::toNativeSeparators(file))))
            return;
        // Only a file the operator agreed to replace is replaced; any other name stays free.
        m_replace = exists;
        runBackup(file, [this](bool ok) {
            // Reset once the backup has ended, so a later run does not replace a file without
            // asking again.
            m_replace = false;
            if (ok)
                ShowInfo(this, m_message);
            else
                ShowError(this, m_message);
        });
        return;
    }
    // A restore needs an existing regular file; a folder or a missing path is refused before the
    // confirmation.
    if (!QFileInfo(file).isFile()) {
        ShowWarning(this, QStringLiteral("备份文件不存在！"));
        m_edFile->setFocus();
        return;
    }
    if (!AskYesNo(this, RestoreQuestion(file)))
        return;
    runRestore(file, [this](bool ok) {
        if (!ok) {
            ShowError(this, m_message);
            return;
        }
        ShowInfo(this, m_message);
        // accept closes the dialog only after a successful restore; on failure the dialog stays
        // open so the operator can choose another file.
        accept();
    });
}

void TfrmDBBackRestore::runBackup(const QString &file, const std::function<void(bool)> &then)
{
    const QString db = databasePath();
    // The path gets forward slashes so the folder test below compares like with like against
    // backupFolder.
    const QString target = QDir::fromNativeSeparators(file);
    // Only the backup folder is trimmed; a file saved elsewhere leaves its folder alone.
    std::optional<TBackupPolicy> retention;
    // Retention is set only when the cleaned folder of the target equals the configured backup
    // folder; otherwise it stays empty.
    if (QDir::cleanPath(QFileInfo(target).absolutePath()) == backupFolder())
        retention = BackupPolicyOf(SysConf());
    const TBackupTarget mode = m_replace ? TBackupTarget::Replace : TBackupTarget::KeepExisting;
    m_log->appendPlainText(QStringLiteral("开始备份 %1 到 %2").arg(db, target));
    // Written by the background work and read by the finishing lambda after it ends. The
    // shared_ptr keeps the outcome alive for both captures.
    auto outcome = std::make_shared<TBackupOutcome>();
    runWork([db, target, mode, retention, outcome](const TProgress &progress) {
                *outcome = BackupAndVerify(db, target, mode, retention, progress);
            },
            [this, outcome, then](const QString &error) { then(backupEnded(*outcome, error)); });
}

bool TfrmDBBackRestore::backupEnded(const TBackupOutcome &outcome, const QString &error)
{
    // A failure of the work itself leaves outcome unread, since the work may have stopped before
    // filling it.
    if (!error.isEmpty()) {
        m_ok = false;
        m_message = error;
        m_status->setText(m_message);
        return false;
    }
    const QString file = QDir::toNativeSeparators(outcome.File);
    try {
        WriteSysLog(HostState().CurOperID, QStringLiteral("数据库备份：%1").arg(outcome.File));
    } catch (const DbError &) {
        // The backup is written; a log line that cannot be stored does not undo that.
    }
    // A file not visible from here is taken as written on the server. That counts as success, even
    // though it cannot be verified locally.
    const bool local = QFileInfo(outcome.File).isFile();
    // Verified gives true, not local gives true, and a local file that failed verification gives
    // false.
    m_ok = outcome.Verified || !local;
    if (outcome.Verified)
        m_message = QStringLiteral("数据库备份成功，备份文件已校验，可以恢复。\n%1").arg(file);
    else if (!local)
        m_message = QStringLiteral("数据库已由服务器备份到 %1（在服务器上，本机无法校验）。").arg(file);
    else
        m_message = QStringLiteral("数据库已备份到 %1，但备份文件校验没有通过，不能保证可以恢复，请重新备份！\n%2")
                        .arg(file, outcome.VerifyError);
    // Files removed by retention are only logged; they do not change m_ok or the message.
    if (!outcome.Removed.isEmpty())
        m_log->appendPlainText(QStringLiteral("按保留设置删除了 %1 个旧备份：%2")
                                   .arg(outcome.Removed.size())
                                   .arg(outcome.Removed.join(QStringLiteral("，"))));
    m_status->setText(m_message);
    return m_ok;
}

void TfrmDBBackRestore::runRestore(const QString &fbk, const std::function<void(bool)> &then)
{
    const QString appPath = AppPath();
    m_log->appendPlainText(QStringLiteral("开始从 %1 恢复数据库").arg(fbk));
    // Written by the work, read once it has ended.
    auto restored = std::make_shared<QString>();
    runWork([appPath, fbk, restored](const TProgress &progress) {
                *restored = RestoreForNextStart(appPath, fbk, progress);
            },
            [this, fbk, restored, then](const QString &error) { then(restoreEnded(fbk, *restored, error)); });
}

bool TfrmDBBackRestore::restoreEnded(const QString &fbk, const QString &restored, const QString &error)
{
    // Success depends only on the work's error text being empty.
    m_ok = error.isEmpty();
    if (!m_ok) {
        m_message = error;
        m_status->setText(m_message);
        return false;
    }
    // Set only on success and never cleared, so RestoreDone stays true for the rest of the
    // dialog's life.
    m_restoreDone = true;
    m_message = QStringLiteral("数据库已恢复到新文件 %1，当前数据库文件会保留。\n"
                               "程序现在退出并重新启动，使用恢复的数据库。")
                    .arg(QDir::toNativeSeparators(restored));
    m_status->setText(m_message);
    // As with the backup, a log entry that cannot be written does not undo the restore.
    try {
        WriteSysLog(HostState().CurOperID,
                    QStringLiteral("数据库恢复：%1（下次启动时生效）").arg(QFileInfo(fbk).fileName()));
    } catch (const DbError &) {
    }
    return true;
}

void TfrmDBBackRestore::runWork(std::function<void(const TProgress &)> work,
                                std::function<void(const QString &error)> then)
{
    showBusy(true);
    // The QPointer lets queued progress calls that arrive after the dialog is destroyed do
    // nothing.
    QPointer<TfrmDBBackRestore> self(this);
    // The progress callback may be called from the worker; a queued invokeMethod runs log() in the
    // dialog's thread instead.
    const TProgress progress = [self](const QString &line) {
        QMetaObject::invokeMethod(
            self, [self, line] {
                if (self)
                    self->log(line);
            },
            Qt::QueuedConnection);
    };
    RunInBackground(this, [work = std::move(work), progress] { work(progress); },
                    [this, then = std::move(then)](const TWorkOutcome &outcome) {
                        // Lines still queued belong before the outcome.
                        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
                        showBusy(false);
                        // Success passes an empty string. A failure with no text gets a fixed
                        // unknown-error message, so then() always sees a failure as non-empty.
                        then(outcome.ok ? QString()
                                        : (outcome.error.isEmpty() ? QStringLiteral("未知错误") : outcome.error));
                    });
}

void TfrmDBBackRestore::showBusy(bool busy)
{
    // Besides disabling the controls, this goes through TBaseForm::setBusy, which the header says
    // keeps the form from closing while work runs.
    TBaseForm::setBusy(busy);
    m_edFile->setEnabled(!busy);
    m_btnBrowse->setEnabled(!busy);
    m_btnStart->setEnabled(!busy);
    m_btnClose->setEnabled(!busy);
    m_progress->setRange(0, busy ? 0 : 1);
    m_progress->setValue(busy ? 0 : 1);
    // The status is only set on entering busy; on leaving, the ending handler writes the outcome
    // message.
    if (busy)
        m_status->setText(backupMode() ? QStringLiteral("正在备份数据库，请稍候......")
                                       : QStringLiteral("正在恢复数据库，请稍候......"));
}

void TfrmDBBackRestore::log(const QString &line)
{
    // Lines with no summary are dropped, and a summary equal to the one just logged is not
    // repeated. The same summary after a different one is logged again.
    const QString summary = BackupLineSummary(line);
    if (summary.isEmpty() || summary == m_lastLogged)
        return;
    m_lastLogged = summary;
    m_log->appendPlainText(summary);
}


