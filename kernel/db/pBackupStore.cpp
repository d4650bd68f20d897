/*
 * Keeps a per-folder list file beside the backups that records, for each backup this program made,
 * whether it passed a check, together with the size and modification time it had then. ListBackups
 * joins the folder's ".fbk" files with that list, so a mark counts only while the file is
 * unchanged. RetentionVictims and ApplyRetention use the marks to choose which date-named backups
 * to delete. Every read-modify-write of the list happens under TListLock. VerifyBackup checks a
 * backup by restoring it into a scratch folder. The exit-snapshot functions copy the database
 * file, first to a memory disk, and coordinate through a lock file and per-process file names.
 */
#include "pBackupStore.h"

#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pSysConfCls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <memory>

namespace {

// Twelve digits in yyyyMMddHHmm form, optionally followed by "-" and one to four digits, then
// ".fbk" in any case. Capture 1 is the time and capture 2 is the suffix.
const QRegularExpression &autoName()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{12})(?:-(\\d{1,4}))?\\.fbk$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The "-n" of a date-time name (1 without one): later files of one minute have larger ones.
int suffixOf(const QString &name)
{
    const auto m = autoName().match(name);
    // A name ending in "-3.fbk" gives 3. A name without a suffix, or one the pattern rejects,
    // gives 1, so it sorts below a "-2" file of the same minute.
    return m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 1;
}

// One line of the list. Size and Modified must equal the file's current values for Check to be
// believed.
struct TListEntry {
    TBackupCheck Check = TBackupCheck::Unknown;
    qint64 Size = -1;
    qint64 Modified = -1; // seconds since the epoch
};

// Unknown is written as "unverified", and checkOf maps that text (or anything unrecognised) back
// to Unknown, so all three states survive a write and read.
QString checkText(TBackupCheck c)
{
    switch (c) {
    case TBackupCheck::Verified:
        return QStringLiteral("verified");
    case TBackupCheck::Failed:
        return QStringLiteral("failed");
    case TBackupCheck::Unknown:
        break;
    }
    return QStringLiteral("unverified");
}

TBackupCheck checkOf(const QString &text)
{
    if (text == u"verified")
        return TBackupCheck::Verified;
    if (text == u"failed")
        return TBackupCheck::Failed;
    return TBackupCheck::Unknown;
}

using TList = QHash<QString, TListEntry>;

// A missing or unreadable list gives an empty map, which makes every file foreign. Each line is
// name, check, size and time separated by tabs. When a name appears twice, the later line wins.
TList readList(const QString &dir)
{
    TList list;
    QFile f(BackupListPath(dir));
    if (!f.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList cells = QString::fromUtf8(raw).split(u'\t');
        const QString name = cells.value(0).trimmed();
        // Only plain names of this folder count: a list edited by hand cannot point elsewhere.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
            continue;
        TListEntry e;
        e.Check = checkOf(cells.value(1).trimmed());
        e.Size = cells.value(2).toLongLong();
        e.Modified = cells.value(3).toLongLong();
        list.insert(name, e);
    }
    return list;
}

void writeList(const QString &dir, const TList &list)
{
    // Names are sorted so the same contents always produce the same file.
    QStringList names = list.keys();
    names.sort();
    QByteArray out;
    for (const QString &n : names) {
        const TListEntry &e = list[n];
        out += QStringLiteral("%1\t%2\t%3\t%4\n").arg(n, checkText(e.Check)).arg(e.Size).arg(e.Modified).toUtf8();
    }
    // Replaced whole by a rename, so a reader never meets half a list. Not forced to the disk:
    // a list lost to a power cut only makes the files count as foreign (kept, not verified).
    const QString path = BackupListPath(dir);
    const QString part = path + QStringLiteral(".new");
    QFile f(part);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size();
    f.close();
    // The rename replaces the list in one step. On any failure the ".new" file is removed and
    // DbError is thrown, leaving the old list intact.
    if (!written || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        throw DbError(QStringLiteral("无法写入备份清单 %1").arg(path));
    }
}

// The list is read, changed and written by whoever holds this: the program and a backup
// finishing after it may both be at it. The lock goes with the process that held it.
class TListLock {
public:
    // Polls a non-blocking flock on a side file every 20 ms and gives up after 15 s with DbError.
    // An open failure gives up at once. The lock file itself is never deleted; only the lock on it
    // matters.
    explicit TListLock(const QString &dir)
    {
        const QString path = BackupListPath(dir) + QStringLiteral(".lock");
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QElapsedTimer clock;
        clock.start();
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (clock.elapsed() > 15000) {
                ::close(m_fd);
                m_fd = -1;
                break;
            }
            QThread::msleep(20);
        }
        if (m_fd < 0)
            throw DbError(QStringLiteral("备份清单无法使用：%1").arg(BackupListPath(dir)));
    }
    // Closing the descriptor releases the flock.
    ~TListLock() { ::close(m_fd); }
    TListLock(const TListLock &) = delete;
    TListLock &operator=(const TListLock &) = delete;

private:
    int m_fd = -1;
};

// Whole seconds, the same precision the list stores, so a stored time and a fresh reading compare
// equal.
qint64 modifiedOf(const QFileInfo &fi)
{
    return fi.lastModified().toSecsSinceEpoch();
}

// Newest first by Taken. Within equal times the larger "-n" suffix comes first, then the larger
// name, which gives sort a total order.
bool newerFirst(const TBackupFile &a, const TBackupFile &b)
{
    if (a.Taken != b.Taken)
        return a.Taken > b.Taken;
    const int sa = suffixOf(a.Name), sb = suffixOf(b.Name);
    if (sa != sb)
        return sa > sb;
    return a.Name > b.Name;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

TBackupPolicy BackupPolicyOf(const TSysConfCls &conf)
{
    return TBackupPolicy{conf.BackupKeepDays(), conf.BackupKeepWeeks(), conf.BackupKeepMonths()};
}

QString BackupListPath(const QString &dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath()) + QStringLiteral("/backups.list");
}

// A separator is added only when dir is non-empty and lacks one. An empty dir yields a bare
// relative name. Minute precision means two backups in one minute collide, which the KeepExisting
// suffix resolves.
QString AutoBackupPath(const QString &dir, const QDateTime &at)
{
    QString d = dir;
    if (!d.isEmpty() && !d.endsWith(u'/') && !d.endsWith(u'\\'))
        d += u'/';
    return d + at.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".fbk");
}

std::optional<QDateTime> AutoBackupTime(const QString &fileName)
{
    const auto m = autoName().match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern accepts any twelve digits. An impossible time such as month 13 fails here and
    // gives nullopt.
    const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmm"));
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QList<TBackupFile> ListBackups(const QString &dir)
{
    const TList list = readList(dir);
    QList<TBackupFile> out;
    // Name filters are matched case-insensitively, so one file can match both patterns. The seen
    // set keeps it from being listed twice.
    const QFileInfoList infos =
        QDir(dir).entryInfoList({QStringLiteral("*.fbk"), QStringLiteral("*.FBK")}, QDir::Files, QDir::Name);
    QSet<QString> seen;
    for (const QFileInfo &fi : infos) {
        if (seen.contains(fi.fileName()))
            continue;
        seen.insert(fi.fileName());
        TBackupFile f;
        f.Path = fi.absoluteFilePath();
        f.Name = fi.fileName();
        // Date-named files take their time from the name; any other file takes its modification
        // time.
        f.Taken = AutoBackupTime(f.Name).value_or(fi.lastModified());
        f.Size = fi.size();
        const auto it = list.constFind(f.Name);
        f.Ours = it != list.constEnd();
        // A mark holds only for the file as it was when it was checked.
        if (f.Ours && it->Size == f.Size && it->Modified == modifiedOf(fi))
            f.Check = it->Check;
        out << f;
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

// The result does not depend on input order, because the best is chosen by newerFirst. It is
// nullopt when nothing is verified.
std::optional<TBackupFile> NewestVerified(const QList<TBackupFile> &files)
{
    std::optional<TBackupFile> best;
    for (const TBackupFile &f : files)
        if (f.verified() && (!best || newerFirst(f, *best)))
            best = f;
    return best;
}

// Stores the file's current size and time with the mark, so the mark lapses if the file is later
// changed. The read-modify-write happens under the lock so a concurrent recorder's entry is not
// lost. May throw DbError from the lock or the write.
void RecordBackup(const QString &fbkPath, TBackupCheck check)
{
    const QFileInfo fi(fbkPath);
    const QString dir = fi.absolutePath();
    const TListLock lock(dir);
    TList list = readList(dir);
    TListEntry &e = list[fi.fileName()];
    e.Check = check;
    e.Size = fi.size();
    e.Modified = modifiedOf(fi);
    writeList(dir, list);
}

// Only files in the list that have date-time names are candidates. Copied-in or renamed backups
// are never chosen. The newest verified file is always kept.
QStringList RetentionVictims(const QList<TBackupFile> &files, const TBackupPolicy &policy, const QDateTime &now)
{
    QList<TBackupFile> ours;
    for (const TBackupFile &f : files)
        if (f.Ours && AutoBackupTime(f.Name))
            ours << f;
    std::sort(ours.begin(), ours.end(), newerFirst);

    QSet<QString> keep;
    if (const auto good = NewestVerified(ours))
        keep.insert(good->Name);

    // Negative policy values count as 0. A window of 0 ends at now, and since Taken > now fails,
    // it keeps nothing.
    const QDateTime allFrom = now.addDays(-qMax(0, policy.KeepAllDays));
    const QDateTime dailyFrom = now.addDays(-7 * qMax(0, policy.KeepDailyWeeks));
    const QDateTime monthlyFrom = now.addMonths(-qMax(0, policy.KeepMonthlyMonths));
    // One file per bucket, newest first: a verified one when the bucket has one.
    QHash<QString, const TBackupFile *> dayPick, monthPick;
    // Because ours is newest first, the first file seen in a bucket is kept unless an older
    // verified one arrives. Example: a day holding an unverified 18:00 file and a verified 09:00
    // file keeps 09:00. The pointers stay valid because ours is not changed afterwards.
    const auto pick = [](QHash<QString, const TBackupFile *> &picks, const QString &bucket, const TBackupFile &f) {
        const TBackupFile *&p = picks[bucket];
        if (!p || (!p->verified() && f.verified()))
            p = &f;
    };
    for (const TBackupFile &f : ours) {
        if (f.Taken > allFrom)
            keep.insert(f.Name);
        if (f.Taken > dailyFrom)
            pick(dayPick, f.Taken.toString(QStringLiteral("yyyyMMdd")), f);
        if (f.Taken > monthlyFrom)
            pick(monthPick, f.Taken.toString(QStringLiteral("yyyyMM")), f);
    }
    for (const TBackupFile *f : std::as_const(dayPick))
        keep.insert(f->Name);
    for (const TBackupFile *f : std::as_const(monthPick))
        keep.insert(f->Name);

    QStringList victims;
    for (const TBackupFile &f : ours)
        if (!keep.contains(f.Name))
            victims << f.Name;
    return victims;
}

QStringList ApplyRetention(const QString &dir, const TBackupPolicy &policy, const QDateTime &now)
{
    // The lock is held across listing, deletion and rewriting, so a RecordBackup elsewhere waits
    // until the list matches the folder.
    const TListLock lock(dir);
    const QStringList victims = RetentionVictims(ListBackups(dir), policy, now);
    if (victims.isEmpty())
        return {};
    TList list = readList(dir);
    QStringList removed;
    for (const QString &name : victims) {
        // A file that is already gone counts as removed and leaves the list. One that could not be
        // deleted stays listed and is not reported.
        if (QFile::remove(QDir(dir).filePath(name)) || !QFileInfo::exists(QDir(dir).filePath(name))) {
            list.remove(name);
            removed << name;
        }
    }
    writeList(dir, list);
    return removed;
}

namespace {

// Whether a restore failed because the disk under the new file did (full, read-only, a file
// size limit) rather than because of the backup: the engine says so as an I/O error.
bool diskFailed(const QString &error)
{
    for (const char *sign : {"I/O error", "No space left", "Read-only file system", "File too large", "Disk quota"})
        if (error.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

void VerifyBackup(const QString &fbkPath, const TBackupProgress &progress)
{
    // Beside the backup first, where there is room for a database of its size; the temporary
    // folder may be a small memory disk, so it is the second choice: when no scratch folder can
    // be made beside the backup, or the disk there cannot hold the scratch database.
    // Named after this process, so that what a killed check left is removed by the next one.
    RemoveDeadBackupScratch(folderOf(fbkPath));
    const QString name = QStringLiteral(".verify-%1-XXXXXX").arg(QCoreApplication::applicationPid());
    QStringList places{folderOf(fbkPath)};
    if (QDir(QDir::tempPath()).canonicalPath() != QDir(folderOf(fbkPath)).canonicalPath())
        places << QDir::tempPath();
    // Each QTemporaryDir deletes itself and the scratch database when it leaves scope, including
    // when an exception is thrown. The loop moves to the next place only on a disk-type failure
    // and only when another place exists. Any other failure is reported as a failed check.
    for (int i = 0; i < places.size(); ++i) {
        QTemporaryDir scratch(places[i] + u'/' + name);
        if (!scratch.isValid())
            continue;
        const QString db = scratch.filePath(QStringLiteral("verify.fdb"));
        try {
            RestoreDatabase(fbkPath, db, progress);
            CheckRestoredDatabase(db);
            return;
        } catch (const DbError &e) {
            if (i + 1 < places.size() && diskFailed(e.message())) {
                if (progress)
                    progress(QStringLiteral("备份文件夹放不下校验用的临时数据库，改在临时文件夹 %1 中校验").arg(places[i + 1]));
                continue;
            }
            throw DbError(QStringLiteral("备份文件校验没有通过：%1").arg(e.message()));
        }
    }
    throw DbError(QStringLiteral("无法建立校验备份所用的临时文件夹"));
}

// A failed check is recorded as Failed, not left unmarked. An exception from RecordBackup itself
// is not caught and propagates.
bool VerifyAndRecord(const QString &fbkPath, QString *error, const TBackupProgress &progress)
{
    bool ok = false;
    try {
        VerifyBackup(fbkPath, progress);
        ok = true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
    }
    RecordBackup(fbkPath, ok ? TBackupCheck::Verified : TBackupCheck::Failed);
    return ok;
}

TBackupOutcome BackupAndVerify(const QString &db, const QString &fbkPath, TBackupTarget mode,
                               const std::optional<TBackupPolicy> &retention, const TBackupProgress &progress,
                               const QDateTime &now, const std::function<void(const QString &file)> &written)
{
    TBackupOutcome out;
    out.File = BackupDatabase(db, fbkPath, progress, mode);
    if (written)
        written(out.File);
    if (!QFileInfo(out.File).isFile()) {
        // A server wrote it on its own machine: there is nothing here to restore from.
        out.VerifyError = QStringLiteral("备份文件由数据库服务器写在服务器上，本机无法校验：%1").arg(out.File);
        return out;
    }
    RecordBackup(out.File, TBackupCheck::Unknown);
    out.Verified = VerifyAndRecord(out.File, &out.VerifyError, progress);
    if (out.Verified && retention)
        out.Removed = ApplyRetention(folderOf(out.File), *retention, now);
    return out;
}

QString ExitSnapshotLockPath(const QString &dbPath)
{
    return QFileInfo(dbPath).absoluteFilePath() + QStringLiteral(".exit-backup.lock");
}

// Age alone never makes the lock stale. The function returns true once the lock could be taken, or
// when tryLock failed for a reason other than another holder. It returns false only if a holder
// kept the lock for the whole timeout.
bool WaitForExitSnapshot(const QString &dbPath, int timeoutMs)
{
    QLockFile lock(ExitSnapshotLockPath(dbPath));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(timeoutMs))
        return lock.error() != QLockFile::LockFailedError;
    lock.unlock();
    return true;
}

// 0 when the lock is free or its holder cannot be read; otherwise the holder's process id.
qint64 ExitSnapshotHolder(const QString &dbPath)
{
    QLockFile lock(ExitSnapshotLockPath(dbPath));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return 0;
    }
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
}

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// What the machine could still give a memory disk without pushing the program out of memory.
qint64 availableMemory()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

const QRegularExpression &snapshotName()
{
    static const QRegularExpression re(QStringLiteral("^vona\\.exit-backup-(\\d+)\\.fdb$"));
    return re;
}

// O_EXCL refuses an existing target, and the copy is not forced to disk. A zero-byte sendfile
// return before the end, for example because the source shrank, counts as failure. Errors on
// closing the target also count, and a failed copy's target is removed.
bool copyFile(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0;
    off_t offset = 0;
    while (ok && offset < st.st_size) {
        // Copies at most 1 GiB per call. For example, a 3 GiB file takes three calls.
        const ssize_t n = ::sendfile(out, in, &offset, size_t(qMin<qint64>(st.st_size - offset, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
    }
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        QFile::remove(to);
    return ok;
}

} // namespace

// Requires write access and free space of bytes + 64 MiB. On a memory disk, the machine must also
// have bytes + 512 MiB available. For example, a 200 MiB database on a memory disk needs 712 MiB
// of MemAvailable. Any statvfs failure returns false.
bool FolderHasRoom(const QString &folder, qint64 bytes)
{
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs vfs {};
    if (::statvfs(path.constData(), &vfs) != 0 || ::access(path.constData(), W_OK) != 0)
        return false;
    if (qint64(vfs.f_bavail) * qint64(vfs.f_frsize) < bytes + 64 * kMiB)
        return false;
    // A memory disk reports its size limit, not what the machine has free.
    struct statfs fs {};
    constexpr long tmpfsMagic = 0x01021994;
    if (::statfs(path.constData(), &fs) == 0 && long(fs.f_type) == tmpfsMagic)
        return availableMemory() >= bytes + 512 * kMiB;
    return true;
}

// The memory disk comes first when it exists, then the database's own folder, and TakeExitSnapshot
// tries them in that order.
QStringList ExitSnapshotFolders(const QString &dbPath)
{
    QStringList folders;
    const QString memory = QStringLiteral("/dev/shm");
    if (QFileInfo(memory).isDir())
        folders << memory;
    folders << QFileInfo(dbPath).absolutePath();
    return folders;
}

QString TakeExitSnapshot(const QString &dbPath, const QStringList &folders)
{
    const qint64 size = QFileInfo(dbPath).size();
    if (!QFileInfo(dbPath).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(dbPath));
    const QString name = QStringLiteral("vona.exit-backup-%1.fdb").arg(QCoreApplication::applicationPid());
    for (const QString &folder : folders) {
        if (!FolderHasRoom(folder, size))
            continue;
        const QString path = QDir(folder).absoluteFilePath(name);
        // copyFile refuses an existing target, so a copy left earlier under this process id is
        // cleared first.
        QFile::remove(path);
        if (copyFile(dbPath, path))
            return path;
    }
    // Reached when no folder had room or every copy failed.
    throw DbError(QStringLiteral("无法复制数据库文件 %1（空间不足？）").arg(dbPath));
}

void RemoveDeadExitSnapshots(const QStringList &folders)
{
    for (const QString &folder : folders) {
        for (const QString &name : QDir(folder).entryList({QStringLiteral("vona.exit-backup-*.fdb")}, QDir::Files)) {
            const auto m = snapshotName().match(name);
            const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong() : 0;
            // Signal 0 only probes whether the process exists. EPERM means it exists under another
            // user, so its file is kept. Names the pattern rejects give pid 0 and are never
            // removed.
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno != EPERM)
                QFile::remove(QDir(folder).filePath(name));
        }
    }
}
