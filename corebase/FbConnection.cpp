/*
 * Runs SQL against a Firebird database through its object interface and returns results as Qt
 * values. Connections are opened by name into a process-wide registry; each holds one attachment,
 * an optional explicit transaction and a cache of prepared statements keyed by SQL text. execute
 * prepares or reuses a statement, binds each parameter as UTF-8 text or blob bytes, runs it in the
 * open transaction or in one of its own, and converts each output message into a QVariantList.
 * Read-only work, including TFbCursor, uses a separate non-waiting transaction and an uncached
 * statement.
 */
#include "FbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTime>

#include <firebird/Interface.h>
#include <ibase.h>

#include <cstring>
#include <vector>

using namespace Firebird;

namespace {

// Fetched once on first use; every engine call below goes through it.
IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

// Output columns in the CharsetOctets set are returned as raw bytes instead of decoded text; bound
// text parameters are declared CharsetUtf8.
constexpr unsigned CharsetUtf8 = 4;
constexpr unsigned CharsetOctets = 1;
// Cached statements per attachment before the cache is emptied and refilled.
constexpr int StatementCacheLimit = 400;

// fb_interpret advances p through the status vector and yields one message per call. The messages
// are joined with " - ", and an empty vector gives a generic database-error text.
QString statusText(const ISC_STATUS *vector)
{
    QString msg;
    char buf[1024];
    const ISC_STATUS *p = vector;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!msg.isEmpty())
            msg += QStringLiteral(" - ");
        msg += QString::fromUtf8(buf);
    }
    return msg.isEmpty() ? QStringLiteral("数据库错误") : msg;
}

// Returns the kind of the first error code that belongs to a known group. Conflicts and lock waits
// give Busy, a refused login gives Login, and network or I/O failures give Unavailable; anything
// else gives Other.
TFbError::Kind statusKind(const ISC_STATUS *v)
{
    while (v && *v != isc_arg_end) {
        const ISC_STATUS arg = v[0];
        if (arg == isc_arg_gds) {
            switch (v[1]) {
            case isc_lock_conflict:
            case isc_update_conflict:
            case isc_deadlock:
            case isc_lock_timeout:
                return TFbError::Busy;
            case isc_login:
                return TFbError::Login;
            case isc_network_error:
            case isc_net_connect_err:
            case isc_net_connect_listen_err:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_unavailable:
            case isc_io_error:
            case isc_bad_db_format:
            case isc_conn_lost:
                return TFbError::Unavailable;
            default:
                break;
            }
            v += 2;
        } else if (arg == isc_arg_cstring) {
            // A counted string occupies three slots (tag, length, pointer); every other argument
            // occupies two.
            v += 3;
        } else {
            v += 2;
        }
    }
    return TFbError::Other;
}

TFbError toError(IStatus *status)
{
    const ISC_STATUS *v = reinterpret_cast<const ISC_STATUS *>(status->getErrors());
    return TFbError(statusText(v), statusKind(v));
}

// A status for one call sequence; errors surface as FbException and are turned into TFbError
// by `guarded`.
class Status : public ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
};

// Runs f and returns its result. An engine exception leaving f is rethrown as TFbError with the
// interpreted text and kind, so callers catch a single error type.
template <typename F>
auto guarded(F &&f)
{
    try {
        return f();
    } catch (const FbException &e) {
        throw toError(e.getStatus());
    }
}

// Turns a scaled integer into exact decimal text without passing through a double. Example: -1250
// with scale -2 gives "1250", a point before the last two digits makes "12.50", and dropping
// trailing zeros gives "12.5", then "-12.5". A short value is padded first: 5 with scale -3
// becomes "0005", then "0.005". A positive scale appends zeros: 12 with scale 2 gives "1200".
QString decimalText(qint64 value, int scale)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit value from overflowing.
    quint64 a = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(a);
    const int places = -scale;
    if (places > 0) {
        if (digits.size() <= places)
            digits = QString(places - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - places, u'.');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        if (digits.endsWith(u'.'))
            digits.chop(1);
    } else if (places < 0) {
        digits += QString(-places, u'0');
    }
    if (negative && digits != QStringLiteral("0"))
        digits.prepend(u'-');
    return digits;
}

// Where one field lives inside a message buffer; nullOffset points at its 2-byte null indicator.
struct Column {
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A prepared statement plus what is needed to bind and read it. It is shared, so a statement taken
// from the cache stays alive for its current run even if the cache is emptied.
struct Statement {
    IStatement *st = nullptr;
    unsigned type = 0;
    // parameters as described, and the message they are bound through (text unless a blob)
    unsigned paramCount = 0;
    // capacity is the byte length of each text parameter's slot; it stays zero until bind first
    // builds the message.
    std::vector<bool> blobParam;
    std::vector<unsigned> capacity;
    IMessageMetadata *inMeta = nullptr;
    // These stay empty until the first bind, and their emptiness is what makes that bind build the
    // message.
    unsigned inLength = 0;
    std::vector<Column> inCols;
    // rows
    IMessageMetadata *outMeta = nullptr;
    unsigned outLength = 0;
    std::vector<Column> outCols;
    QStringList names;

    // free releases the statement when it succeeds; if the engine refuses, release drops the
    // handle instead.
    ~Statement()
    {
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        if (st) {
            try {
                Status s;
                st->free(&s);
            } catch (...) {
                st->release();
            }
        }
    }
};

// The lowest bit of the reported type only marks the field as nullable, so it is masked off before
// the type is compared with the SQL_ constants.
std::vector<Column> describe(Status &s, IMessageMetadata *meta)
{
    std::vector<Column> cols;
    const unsigned n = meta->getCount(&s);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Column c;
        c.type = meta->getType(&s, i) & ~1u;
        c.subType = meta->getSubType(&s, i);
        c.length = meta->getLength(&s, i);
        c.scale = meta->getScale(&s, i);
        c.charset = meta->getCharSet(&s, i);
        c.offset = meta->getOffset(&s, i);
        c.nullOffset = meta->getNullOffset(&s, i);
        cols.push_back(c);
    }
    return cols;
}

// Gives the type a null in this column carries, matching what readRow produces for a value: a
// scaled integer is decimal text, and text blobs and non-octets text are QString.
QMetaType metaTypeOf(const Column &c)
{
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
        return c.scale < 0 ? QMetaType::fromType<QString>() : QMetaType::fromType<int>();
    case SQL_INT64:
        return c.scale < 0 ? QMetaType::fromType<QString>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    case SQL_BLOB:
        return c.subType == 1 ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
    case SQL_TEXT:
    case SQL_VARYING:
        return c.charset == CharsetOctets ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// Prepares `sql` in `t` and describes its parameters and result columns.
std::shared_ptr<Statement> prepareStatement(Status &s, IAttachment *att, ITransaction *t, const QString &sql)
{
    auto stmt = std::make_shared<Statement>();
    const QByteArray text = sql.toUtf8();
    stmt->st = att->prepare(&s, t, unsigned(text.size()), text.constData(), SQL_DIALECT_V6,
                            IStatement::PREPARE_PREFETCH_METADATA);
    stmt->type = stmt->st->getType(&s);
    IMessageMetadata *in = stmt->st->getInputMetadata(&s);
    stmt->paramCount = in->getCount(&s);
    stmt->blobParam.resize(stmt->paramCount);
    stmt->capacity.assign(stmt->paramCount, 0);
    // The blob flag comes from the original description, before bind retypes the other parameters.
    for (unsigned i = 0; i < stmt->paramCount; ++i)
        stmt->blobParam[i] = (in->getType(&s, i) & ~1u) == SQL_BLOB;
    // A null inMeta means the statement has no placeholders, and a null outMeta means no row comes
    // back. Column names are the aliases, in output order.
    if (stmt->paramCount > 0)
        stmt->inMeta = in;
    else
        in->release();
    IMessageMetadata *out = stmt->st->getOutputMetadata(&s);
    if (out->getCount(&s) > 0) {
        stmt->outMeta = out;
        stmt->outLength = out->getMessageLength(&s);
        stmt->outCols = describe(s, out);
        for (unsigned i = 0; i < stmt->outCols.size(); ++i)
            stmt->names << QString::fromUtf8(out->getAlias(&s, i));
    } else {
        out->release();
    }
    return stmt;
}

// A read-only, read-committed transaction that never waits: what is only read needs no snapshot
// and must not hold up a workstation that saves.
ITransaction *StartReadOnlyTransaction(Status &s, IAttachment *att)
{
    IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(&s, IXpbBuilder::TPB, nullptr, 0);
    try {
        tpb->insertTag(&s, isc_tpb_read);
        tpb->insertTag(&s, isc_tpb_read_committed);
        tpb->insertTag(&s, isc_tpb_rec_version);
        tpb->insertTag(&s, isc_tpb_nowait);
        ITransaction *t = att->startTransaction(&s, tpb->getBufferLength(&s), tpb->getBuffer(&s));
        tpb->dispose();
        return t;
    } catch (...) {
        tpb->dispose();
        throw;
    }
}

// Lets go of a transaction that failed: rolled back when the engine still can, else released.
void AbandonTransaction(ITransaction *t)
{
    try {
        Status r;
        t->rollback(&r);
    } catch (...) {
        t->release();
    }
}

} // namespace

struct TFbConnection::Impl {
    TFbConnectParams params;
    IAttachment *att = nullptr;
    ITransaction *tra = nullptr;
    QByteArray tpb;
    QByteArray readCommittedTpb;
    QHash<QString, std::shared_ptr<Statement>> cache;

    // Starts a transaction from a parameter block built once in open: the snapshot block by
    // default, the read-committed one on request.
    ITransaction *start(Status &s, Isolation isolation = Isolation::Snapshot)
    {
        const QByteArray &p = isolation == Isolation::ReadCommitted ? readCommittedTpb : tpb;
        return att->startTransaction(&s, unsigned(p.size()), reinterpret_cast<const unsigned char *>(p.constData()));
    }

    std::shared_ptr<Statement> prepare(Status &s, ITransaction *t, const QString &sql)
    {
        // A hit needs exactly the same SQL text. At the limit the cache is emptied whole;
        // statements still held by a caller survive through their shared pointer.
        if (auto hit = cache.value(sql))
            return hit;
        if (cache.size() >= StatementCacheLimit)
            cache.clear();
        auto stmt = prepareStatement(s, att, t, sql);
        // A statement kept prepared holds the tables it names, and a change to their definition
        // would then wait for it: definitions are never kept, and they drop the others.
        if (stmt->type == isc_info_sql_stmt_ddl)
            cache.clear();
        else
            cache.insert(sql, stmt);
        return stmt;
    }

    // The input message: every parameter travels as text the engine converts to the type
    // it needs (so a NUMERIC never passes through a double), a blob as its bytes.
    QByteArray bind(Status &s, ITransaction *t, Statement &stmt, const QVariantList &params, IMessageMetadata **meta)
    {
        *meta = nullptr;
        // With no placeholders there is no input message, and callers pass a null buffer.
        if (stmt.paramCount == 0)
            return {};
        std::vector<QByteArray> values(stmt.paramCount);
        std::vector<bool> nulls(stmt.paramCount, true);
        // The message is built on the first bind and rebuilt whenever a value is longer than its
        // slot; otherwise the previous layout is reused.
        bool grow = stmt.inCols.empty();
        for (unsigned i = 0; i < stmt.paramCount; ++i) {
            // Missing trailing parameters and invalid or null values are sent as SQL NULL.
            const QVariant v = i < unsigned(params.size()) ? params[int(i)] : QVariant();
            if (!v.isValid() || v.isNull())
                continue;
            nulls[i] = false;
            // A QByteArray is sent as its bytes; any other value is sent as its text form.
            values[i] = v.metaType() == QMetaType::fromType<QByteArray>() ? v.toByteArray() : v.toString().toUtf8();
            if (!stmt.blobParam[i] && unsigned(values[i].size()) > stmt.capacity[i])
                grow = true;
        }
        // Each text slot starts at 32 bytes and doubles until the value fits, up to 32765.
        // Capacities never shrink, so after a few calls the layout stops changing. Example: a
        // 100-byte value grows its slot 32, 64, 128; a 40000-byte value reaches 65536, is cut to
        // 32765 and is refused.
        if (grow) {
            IMetadataBuilder *b = stmt.inMeta->getBuilder(&s);
            for (unsigned i = 0; i < stmt.paramCount; ++i) {
                // Blob parameters keep the type they were described with.
                if (stmt.blobParam[i])
                    continue;
                const unsigned need = unsigned(values[i].size());
                unsigned cap = std::max(stmt.capacity[i], 32u);
                while (cap < need)
                    cap *= 2;
                cap = std::min(cap, 32765u);
                if (need > cap)
                    throw TFbError(QStringLiteral("参数值太长：第%1个参数").arg(i + 1));
                stmt.capacity[i] = cap;
                b->setType(&s, i, SQL_VARYING);
                b->setSubType(&s, i, 0);
                b->setScale(&s, i, 0);
                b->setCharSet(&s, i, CharsetUtf8);
                b->setLength(&s, i, cap);
            }
            IMessageMetadata *built = b->getMetadata(&s);
            b->release();
            // The old layout is released only after the new one has been built from it.
            if (stmt.inMeta)
                stmt.inMeta->release();
            stmt.inMeta = built;
            stmt.inLength = built->getMessageLength(&s);
            stmt.inCols = describe(s, built);
        }
        // The buffer starts zeroed, so bytes past each value are zero.
        QByteArray buf(int(stmt.inLength), '\0');
        char *base = buf.data();
        for (unsigned i = 0; i < stmt.paramCount; ++i) {
            const Column &c = stmt.inCols[i];
            // The indicator is -1 for NULL and 0 otherwise.
            auto *null = reinterpret_cast<short *>(base + c.nullOffset);
            *null = nulls[i] ? -1 : 0;
            if (nulls[i])
                continue;
            // A blob value is first written as a new blob in the same transaction, in segments of
            // 32000 bytes; the message carries only its id.
            if (stmt.blobParam[i]) {
                ISC_QUAD id;
                IBlob *blob = att->createBlob(&s, t, &id, 0, nullptr);
                const QByteArray &data = values[i];
                for (qsizetype at = 0; at < data.size(); at += 32000) {
                    const qsizetype n = std::min<qsizetype>(32000, data.size() - at);
                    blob->putSegment(&s, unsigned(n), data.constData() + at);
                }
                blob->close(&s);
                std::memcpy(base + c.offset, &id, sizeof id);
            } else {
                // A VARCHAR slot holds a 2-byte length followed by the bytes. The length always
                // fits, because each value was checked against its slot's capacity above.
                const auto len = ISC_USHORT(values[i].size());
                std::memcpy(base + c.offset, &len, sizeof len);
                std::memcpy(base + c.offset + sizeof len, values[i].constData(), len);
            }
        }
        *meta = stmt.inMeta;
        return buf;
    }

    // Reads the whole blob segment by segment. A segment longer than the chunk comes back in
    // pieces marked RESULT_SEGMENT, and any other result ends the loop.
    QByteArray readBlob(Status &s, ITransaction *t, ISC_QUAD id)
    {
        IBlob *blob = att->openBlob(&s, t, &id, 0, nullptr);
        QByteArray out;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(&s, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                out.append(chunk, int(got));
            else
                break;
        }
        blob->close(&s);
        return out;
    }

    // Converts one output message into Qt values, in column order.
    QVariantList readRow(Status &s, ITransaction *t, const Statement &stmt, const char *buf)
    {
        QVariantList row;
        row.reserve(int(stmt.outCols.size()));
        IUtil *util = master()->getUtilInterface();
        for (const Column &c : stmt.outCols) {
            // A nonzero null indicator gives a null QVariant typed as a value of that column would
            // be.
            if (*reinterpret_cast<const short *>(buf + c.nullOffset) != 0) {
                row << QVariant(metaTypeOf(c));
                continue;
            }
            const char *p = buf + c.offset;
            switch (c.type) {
            // CHAR is fixed width and padded with spaces, so the padding is cut from text but kept
            // in raw bytes.
            case SQL_TEXT: {
                QByteArray b(p, int(c.length));
                if (c.charset == CharsetOctets) {
                    row << b;
                } else {
                    while (b.endsWith(' '))
                        b.chop(1);
                    row << QString::fromUtf8(b);
                }
                break;
            }
            case SQL_VARYING: {
                ISC_USHORT len;
                std::memcpy(&len, p, sizeof len);
                const QByteArray b(p + sizeof len, int(len));
                if (c.charset == CharsetOctets)
                    row << b;
                else
                    row << QString::fromUtf8(b);
                break;
            }
            // Integers with a negative scale come back as exact text from decimalText; all others
            // come back as plain integers.
            case SQL_SHORT: {
                ISC_SHORT v;
                std::memcpy(&v, p, sizeof v);
                row << (c.scale < 0 ? QVariant(decimalText(v, c.scale)) : QVariant(int(v)));
                break;
            }
            case SQL_LONG: {
                ISC_LONG v;
                std::memcpy(&v, p, sizeof v);
                row << (c.scale < 0 ? QVariant(decimalText(v, c.scale)) : QVariant(int(v)));
                break;
            }
            case SQL_INT64: {
                ISC_INT64 v;
                std::memcpy(&v, p, sizeof v);
                row << (c.scale < 0 ? QVariant(decimalText(v, c.scale)) : QVariant(qlonglong(v)));
                break;
            }
            case SQL_FLOAT: {
                float v;
                std::memcpy(&v, p, sizeof v);
                row << double(v);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double v;
                std::memcpy(&v, p, sizeof v);
                row << v;
                break;
            }
            // Time fractions count ten-thousandths of a second, so dividing by 10 gives
            // milliseconds; for example, 12345 becomes 1234 ms.
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, p, sizeof ts);
                unsigned y, m, d, h, mi, sec, frac;
                util->decodeDate(ts.timestamp_date, &y, &m, &d);
                util->decodeTime(ts.timestamp_time, &h, &mi, &sec, &frac);
                row << QDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(sec), int(frac / 10)));
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE v;
                std::memcpy(&v, p, sizeof v);
                unsigned y, m, d;
                util->decodeDate(v, &y, &m, &d);
                row << QDate(int(y), int(m), int(d));
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME v;
                std::memcpy(&v, p, sizeof v);
                unsigned h, mi, sec, frac;
                util->decodeTime(v, &h, &mi, &sec, &frac);
                row << QTime(int(h), int(mi), int(sec), int(frac / 10));
                break;
            }
            case SQL_BOOLEAN:
                row << bool(*reinterpret_cast<const FB_BOOLEAN *>(p));
                break;
            // A blob column is read in full while its row is converted, in the same transaction;
            // subtype 1 is text.
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, p, sizeof id);
                const QByteArray data = readBlob(s, t, id);
                if (c.subType == 1)
                    row << QString::fromUtf8(data);
                else
                    row << data;
                break;
            }
            default:
                row << QVariant();
                break;
            }
        }
        return row;
    }
};

namespace {

QMutex &registryLock()
{
    static QMutex m;
    return m;
}

// The named connections of the process; every access holds registryLock.
QHash<QString, std::shared_ptr<TFbConnection>> &registry()
{
    static QHash<QString, std::shared_ptr<TFbConnection>> r;
    return r;
}

} // namespace

// Attaches a new connection and files it under name, replacing any earlier connection of that
// name. If attaching fails, the error propagates and nothing is registered.
std::shared_ptr<TFbConnection> TFbConnection::open(const QString &name, const TFbConnectParams &params)
{
    std::shared_ptr<TFbConnection> c(new TFbConnection);
    c->d = std::make_unique<Impl>();
    c->d->params = params;
    guarded([&] {
        Status s;
        IUtil *util = master()->getUtilInterface();
        IXpbBuilder *dpb = util->getXpbBuilder(&s, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&s, isc_dpb_user_name, params.user.toUtf8().constData());
        dpb->insertString(&s, isc_dpb_password, params.password.toUtf8().constData());
        dpb->insertString(&s, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&s, isc_dpb_sql_dialect, SQL_DIALECT_V6);
        // A server that is down or unreachable is reported within seconds, not minutes.
        dpb->insertInt(&s, isc_dpb_connect_timeout, 10);
        // The dispatcher and the parameter block are released on both the success and the failure
        // path.
        IProvider *provider = master()->getDispatcher();
        // A name that contains a colon and does not start with '/' is passed as UTF-8 text; any
        // other is encoded as a local file name.
        const QByteArray db = params.database.contains(u':') && !params.database.startsWith(u'/')
                                  ? params.database.toUtf8()
                                  : QFile::encodeName(params.database);
        try {
            c->d->att = provider->attachDatabase(&s, db.constData(), dpb->getBufferLength(&s), dpb->getBuffer(&s));
        } catch (...) {
            provider->release();
            dpb->dispose();
            throw;
        }
        provider->release();
        dpb->dispose();

        // Both blocks write and wait for locks, bounded by lockTimeoutSeconds when it is positive.
        // Snapshot uses concurrency; the other uses read-committed with record versions. They are
        // kept as bytes so each start can reuse them.
        const auto makeTpb = [&](Isolation isolation) {
            IXpbBuilder *tpb = util->getXpbBuilder(&s, IXpbBuilder::TPB, nullptr, 0);
            if (isolation == Isolation::ReadCommitted) {
                tpb->insertTag(&s, isc_tpb_read_committed);
                tpb->insertTag(&s, isc_tpb_rec_version);
            } else {
                tpb->insertTag(&s, isc_tpb_concurrency);
            }
            tpb->insertTag(&s, isc_tpb_write);
            tpb->insertTag(&s, isc_tpb_wait);
            if (params.lockTimeoutSeconds > 0)
                tpb->insertInt(&s, isc_tpb_lock_timeout, params.lockTimeoutSeconds);
            QByteArray bytes(reinterpret_cast<const char *>(tpb->getBuffer(&s)), int(tpb->getBufferLength(&s)));
            tpb->dispose();
            return bytes;
        };
        c->d->tpb = makeTpb(Isolation::Snapshot);
        c->d->readCommittedTpb = makeTpb(Isolation::ReadCommitted);
        return 0;
    });
    // The replaced connection is held here so that, if this was its last holder, its rollback and
    // detach happen after the lock is released.
    std::shared_ptr<TFbConnection> old;
    {
        QMutexLocker lock(&registryLock());
        old = registry().value(name);
        registry().insert(name, c);
    }
    return c;
}

std::shared_ptr<TFbConnection> TFbConnection::find(const QString &name)
{
    QMutexLocker lock(&registryLock());
    return registry().value(name);
}

void TFbConnection::close(const QString &name)
{
    // Taken out under the lock and dropped after it, so any rollback and detach happen outside the
    // lock.
    std::shared_ptr<TFbConnection> c;
    {
        QMutexLocker lock(&registryLock());
        c = registry().take(name);
    }
    // the attachment goes with the last holder (at once, unless a statement is running)
}

TFbConnection::~TFbConnection()
{
    if (!d)
        return;
    if (d->tra)
        rollback();
    // Cached statements are dropped before the detach, so statements held only by the cache are
    // freed while the attachment still exists.
    d->cache.clear();
    if (d->att) {
        try {
            Status s;
            d->att->detach(&s);
        } catch (...) {
            d->att->release();
        }
        d->att = nullptr;
    }
}

const TFbConnectParams &TFbConnection::params() const
{
    return d->params;
}

void TFbConnection::begin(Isolation isolation)
{
    // A connection allows only one explicit transaction at a time.
    if (d->tra)
        throw TFbError(QStringLiteral("事务已经开始，不能再开始一个事务"));
    guarded([&] {
        Status s;
        d->tra = d->start(s, isolation);
        return 0;
    });
}

void TFbConnection::commit()
{
    if (!d->tra)
        throw TFbError(QStringLiteral("没有要提交的事务"));
    guarded([&] {
        Status s;
        d->tra->commit(&s);
        // If the commit fails the handle stays set, so the caller can still roll back.
        d->tra = nullptr;
        return 0;
    });
}

void TFbConnection::rollback()
{
    // Never throws: without a transaction it does nothing, and a failed rollback still clears the
    // handle.
    if (!d->tra)
        return;
    try {
        Status s;
        d->tra->rollback(&s);
    } catch (...) {
        d->tra->release();
    }
    d->tra = nullptr;
}

bool TFbConnection::inTransaction() const
{
    return d->tra != nullptr;
}

TFbResult TFbConnection::execute(const QString &sql, const QVariantList &params, bool wantRows)
{
    return guarded([&] {
        Status s;
        // Outside an explicit transaction, the statement runs in its own snapshot transaction,
        // committed on success and abandoned on any failure. Inside one, it joins that transaction
        // and nothing is committed here.
        ITransaction *own = d->tra ? nullptr : d->start(s);
        ITransaction *t = d->tra ? d->tra : own;
        TFbResult result;
        try {
            std::shared_ptr<Statement> stmt = d->prepare(s, t, sql);
            IMessageMetadata *inMeta = nullptr;
            QByteArray in = d->bind(s, t, *stmt, params, &inMeta);
            void *inBuf = in.isEmpty() ? nullptr : in.data();
            const bool cursor = stmt->type == isc_info_sql_stmt_select || stmt->type == isc_info_sql_stmt_select_for_upd;
            // A select is read to its end even when rows are not wanted; wantRows only decides
            // whether they are kept.
            if (cursor) {
                IResultSet *rs = stmt->st->openCursor(&s, t, inMeta, inBuf, stmt->outMeta, 0);
                QByteArray out(int(stmt->outLength), '\0');
                try {
                    while (rs->fetchNext(&s, out.data()) == IStatus::RESULT_OK) {
                        if (wantRows)
                            result.rows << d->readRow(s, t, *stmt, out.constData());
                    }
                    rs->close(&s);
                } catch (...) {
                    rs->release();
                    throw;
                }
                result.columns = stmt->names;
            } else {
                // Other statements return at most the one output message, such as a procedure's
                // outputs.
                QByteArray out(int(stmt->outLength), '\0');
                stmt->st->execute(&s, t, inMeta, inBuf, stmt->outMeta, stmt->outMeta ? out.data() : nullptr);
                if (stmt->outMeta) {
                    result.columns = stmt->names;
                    if (wantRows)
                        result.rows << d->readRow(s, t, *stmt, out.constData());
                }
                // The affected count is requested only for these four kinds of statement.
                if (stmt->type == isc_info_sql_stmt_insert || stmt->type == isc_info_sql_stmt_update
                    || stmt->type == isc_info_sql_stmt_delete || stmt->type == isc_info_sql_stmt_exec_procedure)
                    result.affected = qint64(stmt->st->getAffectedRecords(&s));
            }
            if (own) {
                own->commit(&s);
                own = nullptr;
            }
        } catch (...) {
            if (own)
                AbandonTransaction(own);
            throw;
        }
        return result;
    });
}

// Runs one statement with no parameters in a fresh read-only transaction, separate from any
// explicit one. It reads back at most one output message and then always rolls the transaction
// back.
TFbResult TFbConnection::executeReadOnly(const QString &sql)
{
    return guarded([&] {
        Status s;
        ITransaction *t = StartReadOnlyTransaction(s, d->att);
        TFbResult result;
        try {
            // Its own statement: it is not kept prepared, as the console's statements are not.
            auto stmt = prepareStatement(s, d->att, t, sql);
            IMessageMetadata *inMeta = nullptr;
            QByteArray in = d->bind(s, t, *stmt, {}, &inMeta);
            QByteArray out(int(stmt->outLength), '\0');
            stmt->st->execute(&s, t, inMeta, in.isEmpty() ? nullptr : in.data(), stmt->outMeta,
                              stmt->outMeta ? out.data() : nullptr);
            if (stmt->outMeta) {
                result.columns = stmt->names;
                result.rows << d->readRow(s, t, *stmt, out.constData());
            }
            // The statement is freed before its transaction ends.
            stmt.reset();
            t->rollback(&s);
            t = nullptr;
        } catch (...) {
            if (t)
                AbandonTransaction(t);
            throw;
        }
        return result;
    });
}

// ---------------------------------------------------------------------------------------------

struct TFbCursor::Impl {
    // Holding the connection keeps its attachment alive for as long as the cursor exists.
    std::shared_ptr<TFbConnection> conn;
    ITransaction *tra = nullptr;
    std::shared_ptr<Statement> stmt;
    IResultSet *rs = nullptr;
    QByteArray out;
    QStringList names;
    bool query = false;
    bool transactionControl = false;
    // atEnd starts true, so a cursor never opened on a query returns no rows.
    bool atEnd = true;

    // Closes the result set, frees the statement, then ends the transaction. Each step clears what
    // it used, so calling close again does nothing.
    void close()
    {
        if (rs) {
            try {
                Status s;
                rs->close(&s);
            } catch (...) {
                rs->release();
            }
            rs = nullptr;
        }
        stmt.reset();
        if (tra) {
            // read only: nothing to keep, commit only ends it
            try {
                Status s;
                tra->commit(&s);
            } catch (...) {
                AbandonTransaction(tra);
            }
            tra = nullptr;
        }
        atEnd = true;
    }
};

TFbCursor::TFbCursor() : d(std::make_unique<Impl>()) {}

TFbCursor::~TFbCursor()
{
    close();
}

void TFbCursor::close()
{
    d->close();
}

bool TFbCursor::isQuery() const
{
    return d->query;
}

const QStringList &TFbCursor::columns() const
{
    return d->names;
}

bool TFbCursor::isTransactionControl() const
{
    return d->transactionControl;
}

bool TFbCursor::atEnd() const
{
    return d->atEnd;
}

QList<QVariantList> TFbCursor::fetch(int maxRows)
{
    QList<QVariantList> rows;
    // An exhausted or non-query cursor returns an empty list without touching the engine.
    if (d->atEnd || !d->rs)
        return rows;
    guarded([&] {
        Status s;
        // Reads up to maxRows; a zero or negative limit reads nothing and leaves the cursor open.
        while (rows.size() < maxRows) {
            if (d->rs->fetchNext(&s, d->out.data()) != IStatus::RESULT_OK) {
                d->atEnd = true;
                break;
            }
            // Rows go through the connection's readRow with the cursor's own transaction, so blob
            // columns are read there too.
            rows << d->conn->d->readRow(s, d->tra, *d->stmt, d->out.constData());
        }
        return 0;
    });
    if (d->atEnd) {
        // the rows are read: the transaction need not stay open while they are looked at
        d->close();
        d->atEnd = true;
    }
    return rows;
}

std::unique_ptr<TFbCursor> TFbConnection::openCursor(const std::shared_ptr<TFbConnection> &conn, const QString &sql)
{
    std::unique_ptr<TFbCursor> cursor(new TFbCursor);
    TFbCursor::Impl &c = *cursor->d;
    c.conn = conn;
    guarded([&] {
        Status s;
        c.tra = StartReadOnlyTransaction(s, conn->d->att);
        try {
            // Its own statement, not one of the cache: a cached one may be running elsewhere.
            auto stmt = prepareStatement(s, conn->d->att, c.tra, sql);
            c.stmt = stmt;
            c.names = stmt->names;
            // Flags statements that would commit, roll back or start a transaction, so the caller
            // can tell them apart.
            c.transactionControl = stmt->type == isc_info_sql_stmt_commit || stmt->type == isc_info_sql_stmt_rollback
                                   || stmt->type == isc_info_sql_stmt_start_trans;
            c.query = stmt->outMeta
                      && (stmt->type == isc_info_sql_stmt_select || stmt->type == isc_info_sql_stmt_select_for_upd);
            if (c.query) {
                IMessageMetadata *inMeta = nullptr;
                // No parameters are supplied, so any placeholder is bound as NULL.
                QByteArray inBuf = conn->d->bind(s, c.tra, *stmt, {}, &inMeta);
                c.rs = stmt->st->openCursor(&s, c.tra, inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(),
                                            stmt->outMeta, 0);
                c.out = QByteArray(int(stmt->outLength), '\0');
                c.atEnd = false;
            }
        } catch (...) {
            // Whatever was opened is closed again before the error propagates.
            c.close();
            throw;
        }
        return 0;
    });
    // Nothing runs for a statement that is not a query, and it is not kept prepared: it would
    // hold the tables it names while the caller runs it. Its columns stay known.
    if (!c.query)
        c.close();
    return cursor;
}
