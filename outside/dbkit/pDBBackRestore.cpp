#include "pDBBackRestore.h"

#include "MsgBox.h"
#include "pBackup.h"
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

#include <exception>
#include <memory>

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
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    root->addWidget(m_progress);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    root->addWidget(m_status);

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(2000);
    root->addWidget(m_log, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnStart = new QPushButton(this);
    m_btnStart->setObjectName(QStringLiteral("btnStart"));
    m_btnStart->setAutoDefault(false);
    buttons->addWidget(m_btnStart);
    m_btnClose = new QPushButton(QStringLiteral("关闭"), this);
    m_btnClose->setAutoDefault(false);
    buttons->addWidget(m_btnClose);
    root->addLayout(buttons);

    connect(m_btnBrowse, &QToolButton::clicked, this, &TfrmDBBackRestore::browse);
    connect(m_btnStart, &QPushButton::clicked, this, &TfrmDBBackRestore::start);
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmDBBackRestore::reject);
}

QString TfrmDBBackRestore::databasePath() const
{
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
        QString file = m_file;
        if (file.trimmed().isEmpty()) {
            SysConf().LoadSet();
            QString dir = SysConf().DBBackDirectory();
            if (dir.trimmed().isEmpty())
                dir = AppPath() + QStringLiteral("dbbak");
            dir = QDir(AppPath()).absoluteFilePath(dir);
            file = QDir::cleanPath(dir) + u'/'
                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".fbk");
        }
        m_edFile->setText(file);
        m_status->setText(QStringLiteral("备份当前数据库到指定的文件。"));
        if (m_auto == 1) {
            // Runs from the dialog's own event loop, so that closing it ends that loop.
            QTimer::singleShot(0, this, [this] {
                runBackup(m_edFile->text().trimmed(), [this](bool ok) {
                    if (!ok)
                        ShowError(this, m_message);
                    done(ok ? QDialog::Accepted : QDialog::Rejected);
                });
            });
        }
    } else {
        setWindowTitle(QStringLiteral("数据库恢复"));
        m_title->setText(QStringLiteral("数据库恢复"));
        m_btnStart->setText(QStringLiteral("开始恢复"));
        m_edFile->setText(m_file);
        m_status->setText(QStringLiteral("从备份文件恢复数据库。恢复的数据库在下次启动程序时生效，当前数据库文件会保留。"));
    }
}

void TfrmDBBackRestore::browse()
{
    const QString filter = QStringLiteral("数据库备份文件 (*.fbk);;所有文件 (*)");
    QString start = m_edFile->text().trimmed();
    if (start.isEmpty())
        start = QDir(AppPath()).absoluteFilePath(SysConf().DBBackDirectory());
    const QString file = backupMode()
                             ? QFileDialog::getSaveFileName(this, QStringLiteral("备份文件"), start, filter)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("备份文件"), start, filter);
    if (!file.isEmpty())
        m_edFile->setText(file);
}

void TfrmDBBackRestore::start()
{
    if (isBusy())
        return;
    const QString file = m_edFile->text().trimmed();
    if (file.isEmpty()) {
        ShowWarning(this, QStringLiteral("请选择备份文件！"));
        m_edFile->setFocus();
        return;
    }
    if (backupMode()) {
        if (QFileInfo::exists(file)
            && !AskYesNo(this, QStringLiteral("文件 %1 已存在，要覆盖吗？").arg(QDir::toNativeSeparators(file))))
            return;
        runBackup(file, [this](bool ok) {
            if (ok)
                ShowInfo(this, QStringLiteral("数据库备份成功！"));
            else
                ShowError(this, m_message);
        });
        return;
    }
    if (!QFileInfo(file).isFile()) {
        ShowWarning(this, QStringLiteral("备份文件不存在！"));
        m_edFile->setFocus();
        return;
    }
    if (!AskYesNo(this, QStringLiteral("恢复数据库将在下次启动程序时生效，当前数据库文件会保留。确定要恢复吗？")))
        return;
    runRestore(file, [this](bool ok) {
        if (ok)
            ShowInfo(this, QStringLiteral("数据库已恢复，将在下次启动程序时生效。"));
        else
            ShowError(this, m_message);
    });
}

void TfrmDBBackRestore::runBackup(const QString &file, const std::function<void(bool)> &then)
{
    const QString db = databasePath();
    m_log->appendPlainText(QStringLiteral("开始备份 %1 到 %2").arg(db, file));
    runWork([db, file](const TProgress &progress) { BackupDatabase(db, file, progress); },
            [this, file, then](const QString &error) { then(backupEnded(file, error)); });
}

bool TfrmDBBackRestore::backupEnded(const QString &file, const QString &error)
{
    m_ok = error.isEmpty();
    if (!m_ok) {
        m_message = error;
        m_status->setText(m_message);
        return false;
    }
    m_message = QStringLiteral("数据库已备份到 %1").arg(QDir::toNativeSeparators(file));
    m_status->setText(m_message);
    try {
        WriteSysLog(HostState().CurOperID, QStringLiteral("数据库备份：%1").arg(file));
    } catch (const DbError &) {
        // The backup is written; a log line that cannot be stored does not undo that.
    }
    return true;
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
    m_ok = error.isEmpty();
    if (!m_ok) {
        m_message = error;
        m_status->setText(m_message);
        return false;
    }
    m_message = QStringLiteral("数据库已恢复到新文件 %1，将在下次启动程序时生效；当前数据库文件会保留。")
                    .arg(QDir::toNativeSeparators(restored));
    m_status->setText(m_message);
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
    QPointer<TfrmDBBackRestore> self(this);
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
                        then(outcome.ok ? QString()
                                        : (outcome.error.isEmpty() ? QStringLiteral("未知错误") : outcome.error));
                    });
}

void TfrmDBBackRestore::showBusy(bool busy)
{
    TBaseForm::setBusy(busy);
    m_edFile->setEnabled(!busy);
    m_btnBrowse->setEnabled(!busy);
    m_btnStart->setEnabled(!busy);
    m_btnClose->setEnabled(!busy);
    m_progress->setRange(0, busy ? 0 : 1);
    m_progress->setValue(busy ? 0 : 1);
    if (busy)
        m_status->setText(backupMode() ? QStringLiteral("正在备份数据库，请稍候......")
                                       : QStringLiteral("正在恢复数据库，请稍候......"));
}

void TfrmDBBackRestore::log(const QString &line)
{
    m_log->appendPlainText(line);
}


