#include "pBackup.h"

#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pSchema.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <ibase.h>

namespace {

QString statusText(const ISC_STATUS *status)
{
    QString msg;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!msg.isEmpty())
            msg += u' ';
        msg += QString::fromLocal8Bit(buf);
    }
    return msg;
}

// Parameter blocks of the services manager: the attach block takes one-byte lengths, the
// request block two-byte lengths (little-endian) for strings and four bytes for numbers.
class ParamBlock {
public:
    explicit ParamBlock(QByteArray start = {}) : m_b(std::move(start)) {}
    void tag(char t) { m_b += t; }
    void shortString(char t, const QByteArray &s)
    {
        m_b += t;
        m_b += char(qMin<qsizetype>(s.size(), 255));
        m_b += s.left(255);
    }
    void string(char t, const QByteArray &s)
    {
        m_b += t;
        m_b += char(s.size() & 0xff);
        m_b += char((s.size() >> 8) & 0xff);
        m_b += s;
    }
    void number(char t, quint32 v)
    {
        m_b += t;
        for (int i = 0; i < 4; ++i)
            m_b += char((v >> (8 * i)) & 0xff);
    }
    const QByteArray &bytes() const { return m_b; }

private:
    QByteArray m_b;
};

// The engine's worker thread for a service action runs on for a moment after the action
// has reported its end and the service is detached. Stopping the engine in that moment (the
// program exits right after a backup) unloads the code under that thread and crashes, so the
// threads that appeared for the action are waited for (briefly) before going on.
QSet<QString> threadIds()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

void waitForThreads(const QSet<QString> &ids)
{
    if (ids.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && threadIds().intersects(ids))
        QThread::msleep(5);
}

// The services manager that reaches `target`: the embedded engine's for a file, the server's
// for "host[/port]:path".
QByteArray serviceName(const QString &target)
{
    if (!IsServerTarget(target))
        return QByteArrayLiteral("service_mgr");
    return (target.section(u':', 0, 0) + QStringLiteral(":service_mgr")).toUtf8();
}

// The database as the services manager names it: the absolute file, or the path on the server.
QByteArray serviceDbName(const QString &target)
{
    return IsServerTarget(target) ? target.section(u':', 1).toUtf8() : QFile::encodeName(QFileInfo(target).absoluteFilePath());
}

// Runs one services-manager action to its end, passing its output lines on. Throws DbError
// with the engine's message when it cannot be started or ends in an error.
void runService(const QByteArray &service, const ParamBlock &request, const QString &what, const TBackupProgress &progress)
{
    ISC_STATUS_ARRAY status;
    isc_svc_handle svc = 0;

    ParamBlock attach(QByteArray(1, char(isc_spb_version)) + char(isc_spb_current_version));
    attach.shortString(isc_spb_user_name, DbUser().toUtf8());
    attach.shortString(isc_spb_password, DbPassword().toUtf8());
    if (isc_service_attach(status, 0, service.constData(), &svc, ushort(attach.bytes().size()), attach.bytes().constData()))
        throw DbError(QStringLiteral("%1失败：%2").arg(what, statusText(status)));

    // The engine reports a failed action in the status of the query that ends it.
    QString error;
    const QSet<QString> before = threadIds();
    if (isc_service_start(status, &svc, nullptr, ushort(request.bytes().size()), request.bytes().constData())) {
        error = statusText(status);
    } else {
        const char items[] = {isc_info_svc_line};
        QByteArray buf(32 * 1024, '\0');
        bool finished = false;
        while (!finished) {
            if (isc_service_query(status, &svc, nullptr, 0, nullptr, sizeof items, items, ushort(buf.size()),
                                  buf.data())) {
                error = statusText(status);
                break;
            }
            const char *p = buf.constData();
            const char *end = p + buf.size();
            bool progressed = false;
            while (p < end && *p != isc_info_end) {
                const char item = *p++;
                if (item == isc_info_truncated)
                    continue;
                if (item != isc_info_svc_line || end - p < 2)
                    break;
                const int len = int(isc_vax_integer(p, 2));
                p += 2;
                if (len == 0) {
                    finished = true;
                    break;
                }
                if (len > end - p)
                    break;
                const QString line = QString::fromUtf8(p, len).trimmed();
                p += len;
                progressed = true;
                if (progress && !line.isEmpty())
                    progress(line);
            }
            if (!progressed && !finished) {
                // An answer we do not understand: the action may still be running, so it
                // must not pass for finished.
                error = QStringLiteral("服务返回了无法识别的应答");
                break;
            }
        }
    }
    const QSet<QString> workers = threadIds() - before;
    ISC_STATUS_ARRAY detachStatus;
    isc_service_detach(detachStatus, &svc);
    waitForThreads(workers);

    if (!error.isEmpty())
        throw DbError(QStringLiteral("%1失败：%2").arg(what, error));
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// `dir`/`base``ext`, or with "-2", "-3"... before the extension when that name is taken.
QString freeName(const QString &dir, const QString &base, const QString &ext)
{
    QString path = dir + u'/' + base + ext;
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = dir + u'/' + base + u'-' + QString::number(i) + ext;
    return path;
}

QString dataDir(const QString &appPath)
{
    return QDir::cleanPath(appPath + QStringLiteral("/data"));
}

} // namespace

void BackupDatabase(const QString &dbPath, const QString &fbkPath, const TBackupProgress &progress)
{
    // On a server the server writes the file: this runs on the server's machine then.
    const bool remote = IsServerTarget(dbPath);
    const QString db = remote ? dbPath : QFileInfo(dbPath).absoluteFilePath();
    const QString target = QFileInfo(fbkPath).absoluteFilePath();
    if (fbkPath.trimmed().isEmpty())
        throw DbError(QStringLiteral("没有指定备份文件"));
    if (!remote && !QFileInfo::exists(db))
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(db));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法创建备份文件夹：%1").arg(folder));

    // Written under a working name first, so that a failed or cut-off backup never sits
    // under the name of a good one (nor replaces one).
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    ParamBlock req(QByteArray(1, char(isc_action_svc_backup)));
    req.string(isc_spb_dbname, serviceDbName(db));
    req.string(isc_spb_bkp_file, QFile::encodeName(part));
    req.tag(isc_spb_verbose);
    try {
        runService(serviceName(db), req, QStringLiteral("数据库备份"), progress);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (QFileInfo(part).size() <= 0) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：没有写出备份文件 %1").arg(target));
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：无法替换已有的文件 %1").arg(target));
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：无法写出备份文件 %1").arg(target));
    }
}

void RestoreDatabase(const QString &fbkPath, const QString &newDbPath, const TBackupProgress &progress)
{
    // On a server the server reads the backup and writes the new file, and refuses one that
    // exists (isc_spb_res_create); this runs on the server's machine then.
    const bool remote = IsServerTarget(newDbPath);
    const QString fbk = QFileInfo(fbkPath).absoluteFilePath();
    const QString target = remote ? newDbPath : QFileInfo(newDbPath).absoluteFilePath();
    if (fbkPath.trimmed().isEmpty() || !QFileInfo(fbk).isFile())
        throw DbError(QStringLiteral("备份文件不存在：%1").arg(fbk));
    if (!remote && QFileInfo::exists(target))
        throw DbError(QStringLiteral("数据库文件已存在，不会覆盖：%1").arg(target));
    const QString folder = QFileInfo(target).absolutePath();
    if (!remote && !QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法创建文件夹：%1").arg(folder));

    ParamBlock req(QByteArray(1, char(isc_action_svc_restore)));
    req.string(isc_spb_bkp_file, QFile::encodeName(fbk));
    req.string(isc_spb_dbname, serviceDbName(target));
    req.number(isc_spb_options, isc_spb_res_create);
    req.tag(isc_spb_verbose);
    try {
        runService(serviceName(target), req, QStringLiteral("数据库恢复"), progress);
    } catch (...) {
        if (!remote)
            QFile::remove(target);
        throw;
    }
    if (!remote && !QFileInfo(target).isFile())
        throw DbError(QStringLiteral("数据库恢复失败：没有生成数据库文件 %1").arg(target));
}

int CheckRestoredDatabase(const QString &dbPath)
{
    const QString conn = QStringLiteral("vona-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int count = 0;
    QString error;
    try {
        OpenDatabase(conn, IsServerTarget(dbPath) ? dbPath : QFileInfo(dbPath).absoluteFilePath());
        TDBOperator db;
        db.setConnectionName(conn);
        count = db.Scalar(QStringLiteral("select count(*) from operinfo")).toInt();
    } catch (const DbError &e) {
        error = e.message();
    }
    CloseDatabase(conn);
    if (!error.isEmpty())
        throw DbError(QStringLiteral("恢复后的数据库无法读取：%1").arg(error));
    if (count <= 0)
        throw DbError(QStringLiteral("恢复后的数据库中没有操作员，无法登录"));
    return count;
}

QString PendingRestoreMarker(const QString &appPath)
{
    return dataDir(appPath) + QStringLiteral("/restore.pending");
}

QString RestoreForNextStart(const QString &appPath, const QString &fbkPath, const TBackupProgress &progress)
{
    const QString dir = dataDir(appPath);
    const QString target = freeName(dir, QStringLiteral("vona.restored-") + stamp(), QStringLiteral(".fdb"));
    RestoreDatabase(fbkPath, target, progress);
    try {
        CheckRestoredDatabase(target);
        QSaveFile marker(PendingRestoreMarker(appPath));
        if (!marker.open(QIODevice::WriteOnly)
            || marker.write(QFileInfo(target).fileName().toUtf8() + '\n') < 0 || !marker.commit())
            throw DbError(QStringLiteral("无法写入恢复标记 %1").arg(marker.fileName()));
    } catch (...) {
        QFile::remove(target);
        throw;
    }
    return target;
}

TRestoreApply ApplyPendingRestore(const QString &appPath, QString *message)
{
    const auto fail = [message](const QString &why) {
        if (message)
            *message = why;
        return TRestoreApply::Failed;
    };
    const QString markerPath = PendingRestoreMarker(appPath);
    QFile marker(markerPath);
    if (!marker.exists())
        return TRestoreApply::Nothing;
    if (!marker.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取恢复标记 %1").arg(markerPath));
    const QString name = QString::fromUtf8(marker.readAll()).section(u'\n', 0, 0).trimmed();
    marker.close();

    const QString dir = dataDir(appPath);
    const QString live = dir + QStringLiteral("/vona.fdb");
    const QString restored = dir + u'/' + name;
    // Only a database file beside the live one is ever swapped in; a marker naming anything
    // else, or a file that is gone, is put aside so that it is not tried at every start.
    const bool plainName = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."
                           && name != u".." && name.endsWith(QStringLiteral(".fdb"), Qt::CaseInsensitive)
                           && name.compare(QStringLiteral("vona.fdb"), Qt::CaseInsensitive) != 0;
    if (!plainName || !QFileInfo(restored).isFile()) {
        const QString aside = dir + QStringLiteral("/restore.failed");
        QFile::remove(aside);
        QFile::rename(markerPath, aside);
        return fail(plainName ? QStringLiteral("恢复后的数据库文件不存在：%1").arg(restored)
                              : QStringLiteral("恢复标记无效：%1").arg(markerPath));
    }

    QString kept;
    if (QFileInfo::exists(live)) {
        kept = freeName(dir, QStringLiteral("vona.before-restore-") + stamp(), QStringLiteral(".fdb"));
        if (!QFile::rename(live, kept))
            return fail(QStringLiteral("无法改名当前数据库文件 %1").arg(live));
    }
    if (!QFile::rename(restored, live)) {
        if (!kept.isEmpty())
            QFile::rename(kept, live);
        return fail(QStringLiteral("无法启用恢复后的数据库文件 %1").arg(restored));
    }
    QFile::remove(markerPath);
    if (message)
        *message = kept;
    return TRestoreApply::Applied;
}
