#include "pBackup.h"

#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pSchema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ibase.h>
#include <csignal>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>
#include <optional>
#include <atomic>
#include <thread>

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

// The in-process engine's restore asks for the next volume of a backup that ends early on the
// process's own standard output and reads the answer from its standard input: a restore started
// from a terminal or a pipe would wait there for ever. While an action runs, standard input is
// the empty /dev/null, so the question meets the end of input at once and the restore fails.
class NoStdin {
public:
    NoStdin()
    {
        s_lock.lock();
        m_saved = ::dup(STDIN_FILENO);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    ~NoStdin()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDIN_FILENO);
            ::close(m_saved);
        } else {
            ::close(STDIN_FILENO);
        }
        s_lock.unlock();
    }
    NoStdin(const NoStdin &) = delete;
    NoStdin &operator=(const NoStdin &) = delete;

private:
    static inline QMutex s_lock;
    int m_saved = -1;
};


// Hands a restore reading "stdin" its backup: up to `max` bytes a call, empty at the end.
using TStdinFeed = std::function<QByteArray(int max)>;

// Runs one services-manager action to its end, passing its output lines on. Throws DbError
// with the engine's message when it cannot be started or ends in an error.
void runService(const QByteArray &service, const TDbCredentials &login, const ParamBlock &request, const QString &what,
                const TBackupProgress &progress, const TStdinFeed &feed = {})
{
    const NoStdin noStdin;
    ISC_STATUS_ARRAY status;
    isc_svc_handle svc = 0;

    ParamBlock attach(QByteArray(1, char(isc_spb_version)) + char(isc_spb_current_version));
    attach.shortString(isc_spb_user_name, login.user.toUtf8());
    attach.shortString(isc_spb_password, login.password.toUtf8());
    if (isc_service_attach(status, 0, service.constData(), &svc, ushort(attach.bytes().size()), attach.bytes().constData()))
        throw DbError(QStringLiteral("%1失败：%2").arg(what, statusText(status)));

    // The engine reports a failed action in the status of the query that ends it.
    QString error;
    const QSet<QString> before = threadIds();
    if (isc_service_start(status, &svc, nullptr, ushort(request.bytes().size()), request.bytes().constData())) {
        error = statusText(status);
    } else {
        // Asking for the service's wish for input as well: a restore that runs out of backup
        // asks for the next volume and would wait for an answer; that is a cut-off backup.
        const char items[] = {isc_info_svc_line, isc_info_svc_stdin};
        QByteArray buf(32 * 1024, '\0');
        QByteArray send; // the backup's next piece for a restore reading it from us
        bool fedToEnd = false;
        bool finished = false;
        while (!finished) {
            if (isc_service_query(status, &svc, nullptr, ushort(send.size()), send.isEmpty() ? nullptr : send.constData(),
                                  sizeof items, items, ushort(buf.size()), buf.data())) {
                error = statusText(status);
                break;
            }
            send.clear();
            const char *p = buf.constData();
            const char *end = p + buf.size();
            bool progressed = false;
            bool lineEnded = false;
            bool wantsInput = false;
            int wanted = 0;
            bool notReady = false;
            bool understood = true;
            while (p < end && *p != isc_info_end) {
                const char item = *p++;
                if (item == isc_info_truncated)
                    continue;
                // A restore fed by us: it is still at the last piece and has nothing to say yet.
                if (item == isc_info_data_not_ready && feed) {
                    notReady = true;
                    continue;
                }
                if (item == isc_info_svc_stdin && end - p >= 4) {
                    wanted = int(isc_vax_integer(p, 4));
                    wantsInput = wanted > 0;
                    p += 4;
                    continue;
                }
                if (item != isc_info_svc_line || end - p < 2) {
                    understood = false;
                    break;
                }
                const int len = int(isc_vax_integer(p, 2));
                p += 2;
                if (len == 0) {
                    lineEnded = true;
                    continue;
                }
                if (len > end - p) {
                    understood = false;
                    break;
                }
                const QString line = QString::fromUtf8(p, len).trimmed();
                p += len;
                progressed = true;
                if (progress && !line.isEmpty())
                    progress(line);
            }
            if (wantsInput && feed && !fedToEnd) {
                // Never more than the engine asked for; an empty piece tells it the backup ended.
                const QByteArray piece = feed(qMin(wanted, 32 * 1024));
                fedToEnd = piece.isEmpty();
                send += char(isc_info_svc_line);
                send += char(piece.size() & 0xff);
                send += char((piece.size() >> 8) & 0xff);
                send += piece;
                continue;
            }
            if (notReady && understood && !wantsInput)
                continue;
            if (wantsInput) {
                error = QStringLiteral("备份文件不完整（文件在结束之前就断了，引擎在要下一卷），可能已被截断或损坏");
                break;
            }
            if (lineEnded && understood) {
                finished = true;
                break;
            }
            if (!progressed) {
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

// The constraints, indexes and triggers of a database as texts that do not depend on the names the
// engine generated for them, each with how often it occurs; indexes only when active.
struct TSchemaShape {
    QMap<QString, int> items;
    QStringList inactive;
};

TSchemaShape readShape(TDBOperator &db)
{
    TSchemaShape shape;
    QMap<QString, QStringList> fields;
    const RowSet segs = db.Query(QStringLiteral(
        "select trim(rdb$index_name), trim(rdb$field_name) from rdb$index_segments order by 1, rdb$field_position"));
    for (const auto &r : segs.rows)
        fields[r[0].toString()] << r[1].toString();

    QMap<QString, QString> indexText; // index name -> relation(fields)
    const RowSet idx = db.Query(QStringLiteral(
        "select trim(rdb$index_name), trim(rdb$relation_name), coalesce(rdb$unique_flag,0), "
        "coalesce(rdb$index_type,0), coalesce(rdb$index_inactive,0), trim(rdb$foreign_key), "
        "coalesce(rdb$expression_source,'') from rdb$indices where coalesce(rdb$system_flag,0)=0"));
    for (const auto &r : idx.rows)
        indexText[r[0].toString()] = r[1].toString() + u'(' + fields.value(r[0].toString()).join(u',') + u')';
    for (const auto &r : idx.rows) {
        const QString name = r[0].toString();
        QString text = QStringLiteral("index %1 unique=%2 desc=%3").arg(indexText[name], r[2].toString(), r[3].toString());
        if (!r[5].toString().isEmpty())
            text += QStringLiteral(" refers %1").arg(indexText.value(r[5].toString()));
        if (!r[6].toString().isEmpty())
            text += QStringLiteral(" on %1").arg(r[6].toString().simplified());
        if (r[4].toInt() != 0)
            shape.inactive << name;
        else
            ++shape.items[text];
    }

    const RowSet cons = db.Query(QStringLiteral(
        "select trim(c.rdb$constraint_type), trim(c.rdb$relation_name), trim(c.rdb$index_name), "
        "trim(cc.rdb$trigger_name) from rdb$relation_constraints c "
        "left join rdb$check_constraints cc on cc.rdb$constraint_name=c.rdb$constraint_name "
        "and c.rdb$constraint_type='NOT NULL'"));
    for (const auto &r : cons.rows) {
        const QString type = r[0].toString();
        QString text = QStringLiteral("constraint %1 on %2").arg(type, r[1].toString());
        if (type == u"NOT NULL")
            text += u'.' + r[3].toString();
        else if (!r[2].toString().isEmpty())
            text += u' ' + indexText.value(r[2].toString());
        ++shape.items[text];
    }

    // The program's own triggers (the search marks among them) come last in a backup.
    const RowSet trig = db.Query(QStringLiteral(
        "select trim(rdb$trigger_name), trim(rdb$relation_name), coalesce(rdb$trigger_inactive,0) "
        "from rdb$triggers where coalesce(rdb$system_flag,0)=0"));
    for (const auto &r : trig.rows) {
        if (r[2].toInt() != 0)
            shape.inactive << r[0].toString();
        else
            ++shape.items[QStringLiteral("trigger %1 on %2").arg(r[0].toString(), r[1].toString())];
    }
    return shape;
}

TSchemaShape shapeOf(const QString &dbPath)
{
    const QString conn = QStringLiteral("vona-shape-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    TSchemaShape shape;
    try {
        OpenDatabase(conn, dbPath);
        TDBOperator db;
        db.setConnectionName(conn);
        shape = readShape(db);
    } catch (const DbError &e) {
        error = e.message();
    }
    CloseDatabase(conn);
    if (!error.isEmpty())
        throw DbError(error);
    return shape;
}

// The shape of the schema this program creates, made once per process in a scratch database.
const TSchemaShape &referenceShape()
{
    static QMutex lock;
    static std::optional<TSchemaShape> shape;
    QMutexLocker locker(&lock);
    if (!shape) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vona-schema-XXXXXX"));
        if (!dir.isValid())
            throw DbError(QStringLiteral("无法在临时文件夹 %1 中建立对照数据库").arg(QDir::tempPath()));
        const QString path = dir.filePath(QStringLiteral("reference.fdb"));
        CreateDatabase(path, QUuid::createUuid().toString(QUuid::WithoutBraces));
        shape = shapeOf(path);
    }
    return *shape;
}

// Throws DbError naming what the database at `dbPath` lacks against the schema: a backup whose
// end is missing restores its rows but not the constraints and indexes that come last.
void checkShape(const QString &dbPath)
{
    const TSchemaShape &want = referenceShape();
    const TSchemaShape have = shapeOf(dbPath);
    QStringList missing;
    for (auto it = want.items.cbegin(); it != want.items.cend(); ++it)
        if (have.items.value(it.key()) < it.value())
            missing << it.key();
    if (!have.inactive.isEmpty())
        missing << QStringLiteral("inactive indexes %1").arg(have.inactive.join(u','));
    if (missing.isEmpty())
        return;
    const QString some = QStringList(missing.mid(0, 3)).join(QStringLiteral("; "));
    throw DbError(QStringLiteral("恢复后的数据库不完整（缺少%1项约束或索引，如 %2），备份文件可能已损坏")
                      .arg(missing.size())
                      .arg(some));
}


// The shape check of a restored file. A backup of an earlier version lacks what later versions
// added to the schema; it is told from a damaged backup of this version by the schema digest it
// keeps as a row (rows come before the constraints, indexes and triggers that a cut-off end
// loses), brought up to date and then checked in full. A backup that says it is of this
// version must have every part as it stands.
void checkRestoredShape(const QString &dbPath)
{
    try {
        checkShape(dbPath);
        return;
    } catch (const DbError &) {
        const QString conn = QStringLiteral("vona-upgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bool older = false;
        QString error;
        try {
            OpenDatabase(conn, dbPath);
            TDBOperator db;
            db.setConnectionName(conn);
            older = StoredSchemaDigest(db) != SchemaDigest();
            if (older)
                UpgradeDatabase(db);
        } catch (const DbError &e) {
            error = e.message();
        }
        CloseDatabase(conn);
        if (!older)
            throw;
        if (!error.isEmpty())
            throw DbError(QStringLiteral("早期版本的备份无法升级：%1").arg(error));
    }
    checkShape(dbPath);
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// A backup is the engine's stream written through zstd (level 1, with the frame's checksum):
// about a third of the size, and on a second core it costs the backup no time. A file that
// does not start with zstd's magic number is a plain backup of an older version.
constexpr int kBackupLevel = 1;
constexpr char kZstdMagic[] = {'\x28', '\xb5', '\x2f', '\xfd'};

bool isCompressed(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray(kZstdMagic, 4);
}

// Why a write failed, in the operator's words.
QString writeFailureText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The engine writes a compressed backup into a pipe whose reader stops once the file cannot be
// written: the engine's next write must then fail, not end the program with SIGPIPE. The
// engine's worker thread for the backup is started from the thread that starts the action and
// takes its signal mask, so the signal is blocked there for as long as the action runs; one
// left pending is taken before the mask is put back. The process's own handling is untouched.
class TNoBrokenPipeSignal {
public:
    TNoBrokenPipeSignal()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_saved);
    }
    ~TNoBrokenPipeSignal()
    {
        const timespec now{};
        while (sigtimedwait(&m_set, nullptr, &now) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
    }
    TNoBrokenPipeSignal(const TNoBrokenPipeSignal &) = delete;
    TNoBrokenPipeSignal &operator=(const TNoBrokenPipeSignal &) = delete;

private:
    sigset_t m_set;
    sigset_t m_saved;
};

// Forces a written file, and the folder that names it, to the disk: a backup counts as taken
// only once a power cut can no longer leave its name on a file without its contents.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The engine writes its backup into a pipe; a thread of ours reads it and writes it compressed
// to `out`. The pipe lives in a private temporary folder (a backup folder on a memory stick
// cannot hold one). Whatever happens to the output, the pipe is read to its end, so the engine
// never waits on a full pipe.
class TCompressingPipe {
public:
    explicit TCompressingPipe(const QString &out) : m_out(out), m_dir(pipeFolder())
    {
        if (!m_dir.isValid())
            return;
        m_pipe = m_dir.filePath(QStringLiteral("backup.pipe"));
        if (::mkfifo(QFile::encodeName(m_pipe).constData(), 0600) != 0) {
            m_pipe.clear();
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~TCompressingPipe() { finish(); }
    TCompressingPipe(const TCompressingPipe &) = delete;
    TCompressingPipe &operator=(const TCompressingPipe &) = delete;

    // Empty when no pipe could be made (the backup is then written plain).
    QString pipe() const { return m_pipe; }

    // Waits for the thread; when the engine never opened the pipe, it is opened and closed here
    // so that the thread's wait for a writer ends. Returns the thread's error, if any.
    QString finish()
    {
        if (m_thread.joinable()) {
            // The open fails while the thread has not reached its own yet: tried until one of
            // them is through.
            while (!m_ended.load()) {
                const int fd = ::open(QFile::encodeName(m_pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    break;
                }
                QThread::msleep(1);
            }
            m_thread.join();
        }
        return m_error;
    }
    qint64 bytesIn() const { return m_in; }

private:
    // "vona-backup-PID-xxxxxx" in the temporary folder; those of processes that have gone are
    // removed first.
    static QString pipeFolder()
    {
        static const QRegularExpression re(QStringLiteral("^vona-backup-(\\d+)-"));
        const QDir temp(QDir::tempPath());
        for (const QString &name : temp.entryList({QStringLiteral("vona-backup-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const auto m = re.match(name);
            if (m.hasMatch() && !processAlive(m.captured(1).toLongLong()))
                QDir(temp.filePath(name)).removeRecursively();
        }
        return temp.filePath(QStringLiteral("vona-backup-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    }

    void run()
    {
        compress();
        m_ended = true;
    }

    void compress()
    {
        const int in = ::open(QFile::encodeName(m_pipe).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            m_error = QStringLiteral("无法读取备份数据");
            return;
        }
        // A larger pipe lets the engine write on while this thread waits for a core.
        ::fcntl(in, F_SETPIPE_SZ, 1 << 20);
        const int out = ::open(QFile::encodeName(m_out).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            m_error = QStringLiteral("无法写入备份文件（%1）：%2").arg(writeFailureText(errno), m_out);
        ZSTD_CCtx *ctx = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, kBackupLevel);
        ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
        QByteArray inBuf(int(ZSTD_CStreamInSize()) * 8, '\0');
        QByteArray outBuf(int(ZSTD_CStreamOutSize()), '\0');
        const auto pack = [&](const char *data, size_t size, ZSTD_EndDirective mode) {
            ZSTD_inBuffer input{data, size, 0};
            for (;;) {
                ZSTD_outBuffer output{outBuf.data(), size_t(outBuf.size()), 0};
                const size_t left = ZSTD_compressStream2(ctx, &output, &input, mode);
                if (ZSTD_isError(left)) {
                    m_error = QStringLiteral("压缩备份数据失败：%1").arg(QString::fromLatin1(ZSTD_getErrorName(left)));
                    return;
                }
                if (!writeAll(out, outBuf.constData(), output.pos)) {
                    m_error = QStringLiteral("写入备份文件失败（%1）：%2").arg(writeFailureText(errno), m_out);
                    return;
                }
                if (mode == ZSTD_e_end ? left == 0 : input.pos == input.size)
                    return;
            }
        };
        // Once the file cannot be written the rest of the stream is not read: the pipe closes,
        // the engine's next write fails and the backup ends at once instead of running on to
        // the end of the database for nothing.
        while (m_error.isEmpty() && out >= 0) {
            const ssize_t n = ::read(in, inBuf.data(), size_t(inBuf.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_error = QStringLiteral("读取备份数据失败");
                break;
            }
            m_in += n;
            if (n == 0) {
                pack(nullptr, 0, ZSTD_e_end);
                break;
            }
            pack(inBuf.constData(), size_t(n), ZSTD_e_continue);
        }
        ZSTD_freeCCtx(ctx);
        ::close(in);
        if (out >= 0) {
            if (m_error.isEmpty() && ::fsync(out) != 0)
                m_error = QStringLiteral("备份文件无法写入磁盘：%1").arg(m_out);
            ::close(out);
        }
    }

    QString m_out;
    QTemporaryDir m_dir;
    QString m_pipe;
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    QString m_error;
    qint64 m_in = 0;
};

// Reads a compressed backup back into the engine's stream, a piece at a time. A damaged file,
// a cut-off one and one whose checksum does not match end the stream early and leave `error`.
class TDecompressingSource {
public:
    explicit TDecompressingSource(const QString &path) : m_file(path), m_ctx(ZSTD_createDCtx())
    {
        if (!m_file.open(QIODevice::ReadOnly))
            m_error = QStringLiteral("无法读取备份文件 %1").arg(path);
    }
    ~TDecompressingSource() { ZSTD_freeDCtx(m_ctx); }
    TDecompressingSource(const TDecompressingSource &) = delete;
    TDecompressingSource &operator=(const TDecompressingSource &) = delete;

    QByteArray next(int max)
    {
        while (m_ready.size() - m_offset < max && m_error.isEmpty() && !m_done)
            fill();
        QByteArray piece = m_ready.mid(m_offset, max);
        m_offset += piece.size();
        if (m_offset >= m_ready.size()) {
            m_ready.clear();
            m_offset = 0;
        }
        // After an error the engine gets nothing more: the restore ends short and fails.
        return m_error.isEmpty() ? piece : QByteArray();
    }
    QString error() const { return m_error; }

private:
    void fill()
    {
        if (m_inPos >= m_in.size() && !m_outputFull) {
            m_in = m_file.read(1 << 17);
            m_inPos = 0;
            if (m_in.isEmpty()) {
                // The file ended: complete only when the last frame did (checksum included).
                if (m_lastHint != 0)
                    m_error = QStringLiteral("压缩的备份文件不完整，可能已被截断");
                m_done = true;
                return;
            }
        }
        ZSTD_inBuffer input{m_in.constData(), size_t(m_in.size()), size_t(m_inPos)};
        QByteArray out(int(ZSTD_DStreamOutSize()), '\0');
        ZSTD_outBuffer output{out.data(), size_t(out.size()), 0};
        const size_t hint = ZSTD_decompressStream(m_ctx, &output, &input);
        m_inPos = qsizetype(input.pos);
        if (ZSTD_isError(hint)) {
            m_error = QStringLiteral("压缩的备份文件已损坏：%1").arg(QString::fromLatin1(ZSTD_getErrorName(hint)));
            return;
        }
        m_lastHint = hint;
        m_outputFull = output.pos == output.size;
        if (m_offset > 0) {
            m_ready.remove(0, m_offset);
            m_offset = 0;
        }
        m_ready.append(out.constData(), qsizetype(output.pos));
    }

    QFile m_file;
    ZSTD_DCtx *m_ctx;
    QByteArray m_in;
    qsizetype m_inPos = 0;
    QByteArray m_ready;
    qsizetype m_offset = 0;
    size_t m_lastHint = 1;
    bool m_outputFull = false;
    bool m_done = false;
    QString m_error;
};

// "pid-random": names of scratch files carry the process that made them, so that what a
// killed process left can be told from what a running one is still writing.
QString scratchTag()
{
    return QString::number(QCoreApplication::applicationPid()) + u'-'
           + QUuid::createUuid().toString(QUuid::Id128).left(8);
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

QString BackupDatabase(const QString &dbPath, const QString &fbkPath, const TBackupProgress &progress,
                       TBackupTarget mode)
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

    // Written under a working name of its own first, so that a failed or cut-off backup never
    // sits under the name of a good one (nor replaces one), and two backups of the same minute
    // (the operator's and the one on exit) never write into one file.
    RemoveDeadBackupScratch(folder);
    const QString part = target + u'.' + scratchTag() + QStringLiteral(".part");
    QFile::remove(part);
    // A server writes the file on its own machine, plain; here the engine's stream goes
    // through the compressor unless no pipe can be made.
    std::optional<TCompressingPipe> pipe;
    if (!remote)
        pipe.emplace(part);
    const bool compressed = pipe && !pipe->pipe().isEmpty();
    ParamBlock req(QByteArray(1, char(isc_action_svc_backup)));
    req.string(isc_spb_dbname, serviceDbName(db));
    req.string(isc_spb_bkp_file, QFile::encodeName(compressed ? pipe->pipe() : part));
    req.tag(isc_spb_verbose);
    try {
        const TNoBrokenPipeSignal noSigpipe;
        runService(serviceName(db), DatabaseCredentials(db), req, QStringLiteral("数据库备份"), progress);
    } catch (const DbError &e) {
        // When our side of the pipe failed, that is the reason, not the engine's broken pipe.
        const QString written = pipe ? pipe->finish() : QString();
        QFile::remove(part);
        throw DbError(written.isEmpty() ? e.message() : QStringLiteral("数据库备份失败：%1").arg(written));
    } catch (...) {
        if (pipe)
            pipe->finish();
        QFile::remove(part);
        throw;
    }
    if (compressed) {
        const QString error = pipe->finish();
        if (!error.isEmpty() || pipe->bytesIn() <= 0) {
            QFile::remove(part);
            throw DbError(QStringLiteral("数据库备份失败：%1").arg(error.isEmpty() ? QStringLiteral("引擎没有写出备份数据") : error));
        }
    } else if (!remote && QFileInfo(part).size() > 0 && !syncFile(part)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：备份文件无法写入磁盘 %1").arg(target));
    }
    if (QFileInfo(part).size() <= 0) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：没有写出备份文件 %1").arg(target));
    }
    if (mode == TBackupTarget::KeepExisting) {
        // The rename refuses a name that exists, so a file appearing meanwhile is kept too.
        const QString dir = QFileInfo(target).absolutePath();
        const QString base = QFileInfo(target).completeBaseName();
        const QString ext = target.mid(dir.size() + 1 + base.size());
        for (int i = 1; i < 10000; ++i) {
            const QString candidate =
                dir + u'/' + base + (i == 1 ? QString() : u'-' + QString::number(i)) + ext;
            if (QFileInfo::exists(candidate))
                continue;
            if (QFile::rename(part, candidate)) {
                syncFolder(dir);
                return candidate;
            }
            if (!QFileInfo::exists(candidate))
                break;
        }
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：无法写出备份文件 %1").arg(target));
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：无法替换已有的文件 %1").arg(target));
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("数据库备份失败：无法写出备份文件 %1").arg(target));
    }
    syncFolder(folder);
    return target;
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

    // A compressed backup reaches the engine through the services manager's input, also on a
    // server (the file is read here then); a plain one the engine reads itself.
    std::optional<TDecompressingSource> source;
    if (isCompressed(fbk))
        source.emplace(fbk);
    ParamBlock req(QByteArray(1, char(isc_action_svc_restore)));
    req.string(isc_spb_bkp_file, source ? QByteArrayLiteral("stdin") : QFile::encodeName(fbk));
    req.string(isc_spb_dbname, serviceDbName(target));
    req.number(isc_spb_options, isc_spb_res_create);
    req.tag(isc_spb_verbose);
    try {
        runService(serviceName(target), DatabaseCredentials(target), req, QStringLiteral("数据库恢复"), progress,
                   source ? TStdinFeed([&source](int max) { return source->next(max); }) : TStdinFeed());
        if (source && !source->error().isEmpty())
            throw DbError(QStringLiteral("数据库恢复失败：%1").arg(source->error()));
    } catch (...) {
        if (!remote)
            QFile::remove(target);
        throw;
    }
    if (!remote && !QFileInfo(target).isFile())
        throw DbError(QStringLiteral("数据库恢复失败：没有生成数据库文件 %1").arg(target));
    // The engine may report success for a backup whose end is missing: only a file with every
    // constraint and index of the schema in force is a restored database.
    try {
        checkRestoredShape(target);
    } catch (const DbError &e) {
        // On a server the incomplete file stays there under its new name, never the live one.
        if (!remote)
            QFile::remove(target);
        throw DbError(QStringLiteral("数据库恢复失败：%1").arg(e.message()));
    }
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
    checkShape(IsServerTarget(dbPath) ? dbPath : QFileInfo(dbPath).absoluteFilePath());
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
            || marker.write(QFileInfo(target).fileName().toUtf8() + '\n'
                            + QFileInfo(fbkPath).absoluteFilePath().toUtf8() + '\n')
                   < 0
            || !marker.commit())
            throw DbError(QStringLiteral("无法写入恢复标记 %1").arg(marker.fileName()));
    } catch (...) {
        QFile::remove(target);
        throw;
    }
    return target;
}

TRestoreApply ApplyPendingRestore(const QString &appPath, QString *message, QString *backup)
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
    const QString content = QString::fromUtf8(marker.readAll());
    const QString name = content.section(u'\n', 0, 0).trimmed();
    if (backup)
        *backup = content.section(u'\n', 1, 1).trimmed();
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

QString RestoreAppliedText(const QString &backup, const QString &kept)
{
    QString text = QStringLiteral("已启用恢复的数据库");
    if (!backup.isEmpty())
        text += QStringLiteral("（备份文件：%1）").arg(QDir::toNativeSeparators(backup));
    text += QStringLiteral("。");
    if (!kept.isEmpty())
        text += QStringLiteral("\n原来的数据库文件保留为：%1").arg(QDir::toNativeSeparators(kept));
    text += QStringLiteral("\n备份之后所做的业务不在恢复的数据中。");
    return text;
}

QString RestoreQuestion(const QString &backup)
{
    return QStringLiteral("将从备份文件 %1 恢复数据库。\n备份之后所做的业务（单据、资料的增改等）不在备份中，恢复后将不再出现。\n"
                          "恢复完成后程序将重新启动，使用恢复的数据库；当前数据库文件会保留。确定要恢复吗？")
        .arg(QDir::toNativeSeparators(QFileInfo(backup).absoluteFilePath()));
}

bool IsCompressedBackup(const QString &fbkPath)
{
    return isCompressed(fbkPath);
}

void RemoveDeadBackupScratch(const QString &dir)
{
    // "NAME.fbk.PID-xxxxxxxx.part" of a backup and ".verify-PID-xxxxxx" of its check.
    static const QRegularExpression part(QStringLiteral("\\.(\\d+)-[0-9a-f]{8}\\.part$"));
    static const QRegularExpression verify(QStringLiteral("^\\.verify-(\\d+)-"));
    const QDir folder(dir);
    for (const QFileInfo &fi : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const auto m = (fi.isDir() ? verify : part).match(fi.fileName());
        if (!m.hasMatch() || processAlive(m.captured(1).toLongLong()))
            continue;
        if (fi.isDir())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

QString RestorePendingText()
{
    return QStringLiteral("数据库已经恢复，须重新启动程序才能使用恢复的数据库。\n现在录入的业务会随旧数据库一起被替换，"
                          "请先退出并重新启动程序。");
}

QString BackupLineSummary(const QString &raw)
{
    QString line = raw.trimmed();
    if (line.startsWith(QStringLiteral("gbak:"), Qt::CaseInsensitive))
        line = line.mid(5).trimmed();
    if (line.isEmpty())
        return {};
    struct TRule {
        const char *pattern;
        const char *text; // %1: the first captured part
    };
    static const TRule rules[] = {
        {"^writing data for table (\\S+)", "正在备份数据表 %1"},
        {"^(\\d+) records? written", "    已备份 %1 条记录"},
        {"^restoring data for table (\\S+)", "正在恢复数据表 %1"},
        {"^(\\d+) records? restored", "    已恢复 %1 条记录"},
        {"^readied database", "数据库已准备好，开始备份"},
        {"^creating file", "正在写入备份文件"},
        {"^closing file, committing, and finishing\\.?\\s*(\\d+)\\s*bytes written", "备份数据已全部写出（%1 字节）"},
        {"^closing file, committing, and finishing", "备份数据已全部写出"},
        {"^opened file", "已打开备份文件"},
        {"^created database", "已建立恢复用的新数据库文件"},
        {"deferred index (\\S+)", "正在建立索引 %1"},
        {"^committing metadata", "正在提交数据库结构"},
        {"^finishing, closing, and going home", "数据库恢复完成"},
        {"^writing ", "正在备份数据库结构......"},
        {"^restoring ", "正在恢复数据库结构......"},
    };
    static const QRegularExpression error(QStringLiteral("\\b(error|failed|unexpected|cannot|can't|unsuccessful)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (error.match(line).hasMatch())
        return QStringLiteral("引擎报告错误：%1").arg(line);
    for (const TRule &rule : rules) {
        const QRegularExpression re(QString::fromLatin1(rule.pattern), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            return re.captureCount() > 0 ? QString::fromUtf8(rule.text).arg(m.captured(1)) : QString::fromUtf8(rule.text);
    }
    return {};
}
