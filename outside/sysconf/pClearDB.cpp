/*
 * Window that clears the business records after a backup of the database. clearDatabase asks for
 * confirmation, marks the form busy, picks a fresh backup name and runs BackupAndVerify in the
 * background. The completion callback calls clearAfterBackup only when the work succeeded and no
 * verification error came back, then lifts busy and emits clearingFinished. clearAfterBackup runs
 * ClearBusinessData and writes its per-table report into the log pane.
 */
#include "pClearDB.h"

#include "pBackupStore.h"

#include "BusyLock.h"
#include "MsgBox.h"
#include "SysConfRules.h"
#include "pBackup.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pBackgroundWork.h"
#include "pSchema.h"
#include "pKernel.h"
#include "pSysConfCls.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlDatabase>
#include <QThread>
#include <QVBoxLayout>

TClearDBFrm::TClearDBFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("数据库清理"));
    resize(560, 420);

    auto *title = new QLabel(QStringLiteral("数据库清理"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);

    auto *text = new QLabel(this);
    text->setWordWrap(true);
    text->setText(QStringLiteral(
        "清理将删除全部业务记录：进货、销售、退货、盘点、库存变动、拆分组装、其它收支等单据及其明细，"
        "收付款记录，会员充值和供货商预付款记录，积分变动记录，交班记录，前台挂单和系统日志。\n\n"
        "商品、类别、会员、供货商、员工、仓库、收付款方式、操作员和促销设置等基础资料保留；"
        "会员储值余额、积分和累计消费，供货商预付款余额以及商品库存数量随单据一起归零。\n\n"
        "清理前会自动备份数据库，备份失败时不会清理。"));

    m_lblBackup = new QLabel(this);
    m_lblBackup->setObjectName(QStringLiteral("lblBackup"));
    m_lblBackup->setWordWrap(true);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("memoLog"));
    m_log->setReadOnly(true);

    m_btnClear = new QPushButton(QStringLiteral("开始清理"), this);
    m_btnClear->setObjectName(QStringLiteral("btnClear"));
    m_btnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {m_btnClear, m_btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto *root = new QVBoxLayout(this);
    root->addWidget(title);
    root->addWidget(text);
    root->addWidget(m_lblBackup);
    root->addWidget(m_log, 1);
    root->addLayout(buttons);

    ConnectBusy(m_btnClear, [this] { clearDatabase(); });
    connect(m_btnClose, &QPushButton::clicked, this, &TClearDBFrm::reject);
}

QString TClearDBFrm::databasePath() const
{
    // The database named by the current connection when it names one, otherwise the local database
    // path.
    const QString conn = DBOperator().connectionName();
    if (!conn.isEmpty()) {
        const QString name = DatabaseName(conn);
        if (!name.isEmpty())
            return name;
    }
    return LocalDatabasePath();
}

QString TClearDBFrm::backupDirectory() const
{
    // An empty setting falls back to dbbak under AppPath(); a relative one such as "bak" is
    // resolved against AppPath(), and an absolute one is kept.
    QString dir = SysConf().DBBackDirectory().trimmed();
    if (dir.isEmpty())
        dir = AppPath() + QStringLiteral("dbbak");
    return QDir::cleanPath(QDir(AppPath()).absoluteFilePath(dir));
}

void TClearDBFrm::FormShow()
{
    // Reloaded so the label shows the stored setting rather than one read earlier.
    SysConf().LoadSet();
    m_lblBackup->setText(QStringLiteral("备份文件夹：%1").arg(QDir::toNativeSeparators(backupDirectory())));
}

void TClearDBFrm::log(const QString &line)
{
    m_log->appendPlainText(line);
}

bool TClearDBFrm::clearDatabase()
{
    // A click while a run is under way returns false without asking.
    if (isBusy())
        return false;
    if (!AskYesNo(this, QStringLiteral("清理将删除全部业务单据、收付款、充值、积分、交班记录和系统日志，"
                                       "会员余额、积分和库存数量归零，且不能撤销。\n确定要清理数据库吗？")))
        return false;

    // Busy and the disabled close button last until the completion callback below, whatever the
    // outcome.
    setBusy(true);
    m_btnClose->setEnabled(false);
    // Reloaded again so that a folder changed since the window was shown is the one used.
    SysConf().LoadSet();
    const QString fbk = BeforeClearBackupPath(backupDirectory(), QDateTime::currentDateTime());
    const QString db = databasePath();
    log(QStringLiteral("正在备份数据库到 %1 ......").arg(QDir::toNativeSeparators(fbk)));
    // Nothing is cleared on the strength of a backup that was not proved to restore.
    auto verifyError = std::make_shared<QString>();
    // verifyError is shared by the worker and the completion callback: the worker fills it only
    // when a backup file exists but was not verified, and clearing starts only when the work
    // reported ok and the text is still empty.
    RunInBackground(
        this,
        [db, fbk, verifyError] {
            const TBackupOutcome out = BackupAndVerify(db, fbk, TBackupTarget::KeepExisting, std::nullopt);
            if (!out.Verified && QFileInfo(out.File).isFile())
                *verifyError = out.VerifyError;
        },
        [this, fbk, verifyError](const TWorkOutcome &backup) {
        bool ok = false;
        if (backup.ok && verifyError->isEmpty()) {
            ok = clearAfterBackup(fbk);
        } else {
            // A failed work item without text is reported as unknown; a verification failure shows
            // the verifier's own text.
            const QString error = !backup.ok ? (backup.error.isEmpty() ? QStringLiteral("未知错误") : backup.error)
                                             : *verifyError;
            log(QStringLiteral("备份失败：%1").arg(error));
            ShowError(this, QStringLiteral("数据库备份失败，没有清理任何数据。\n%1").arg(error));
        }
        setBusy(false);
        m_btnClose->setEnabled(true);
        // Emitted once per accepted run, after busy is lifted.
        emit clearingFinished(ok);
    });
    return true;
}

bool TClearDBFrm::clearAfterBackup(const QString &fbk)
{
    // Set before clearing, so lastBackupFile() names the backup even when the clearing fails.
    m_backupFile = fbk;
    log(QStringLiteral("备份完成。"));

    log(QStringLiteral("正在清理业务数据......"));
    TClearReport report;
    try {
        // ClearBusinessData works in one transaction, so a DbError leaves the tables as they were,
        // which is what the message states.
        report = ClearBusinessData(DBOperator(), HostState().CurOperID);
    } catch (const DbError &e) {
        // Another workstation holding a row is said the way every save says it.
        const QString why = e.isBusy() ? BusySaveMessage() : e.message();
        log(QStringLiteral("清理失败：%1").arg(why));
        ShowError(this, QStringLiteral("数据库清理失败，数据没有改动。\n%1").arg(why));
        return false;
    }
    // Display names for the report; a table not listed here is logged under its own name.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("transdetail"), QStringLiteral("单据明细")},
        {QStringLiteral("transmoneylist"), QStringLiteral("收付款明细")},
        {QStringLiteral("transinfo"), QStringLiteral("单据")},
        {QStringLiteral("paymenttransinfo"), QStringLiteral("收付款记录")},
        {QStringLiteral("fillmoneylog"), QStringLiteral("充值和预付款记录")},
        {QStringLiteral("mintegralchangelog"), QStringLiteral("积分变动记录")},
        {QStringLiteral("opershiftlog"), QStringLiteral("交班记录")},
        {QStringLiteral("tmptranslist"), QStringLiteral("前台挂单")},
        {QStringLiteral("syslog"), QStringLiteral("系统日志")},
        {QStringLiteral("ledgeradjust"), QStringLiteral("库存和余额调整记录")},
    };
    int total = 0;
    for (const auto &[table, rows] : std::as_const(report)) {
        log(QStringLiteral("  %1：删除 %2 条").arg(captions.value(table, table)).arg(rows));
        total += rows;
    }
    log(QStringLiteral("清理完成，共删除 %1 条记录。").arg(total));
    ShowInfo(this, QStringLiteral("数据库清理完成！清理前的数据已备份到：\n%1").arg(QDir::toNativeSeparators(fbk)));
    return true;
}


