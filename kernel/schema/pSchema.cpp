#include "pSchema.h"

#include "pCommandCatalog.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pLedger.h"
#include "pPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "FbConnection.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <ibase.h>

QStringList SplitSqlScript(const QString &script)
{
    QStringList out;
    QString cur;
    const QStringList lines = script.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        if (!cur.isEmpty())
            cur += u'\n';
        cur += raw;
        if (line.endsWith(u';')) {
            cur = cur.trimmed();
            cur.chop(1);
            out << cur;
            cur.clear();
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

QStringList SchemaStatements()
{
    QStringList out;
    QDir dir(QStringLiteral(":/schema"));
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取数据库结构文件 %1").arg(f));
        out << SplitSqlScript(QString::fromUtf8(file.readAll()));
    }
    return out;
}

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

QStringList upgradeSchema(TDBOperator &db);

// The catalogue's command codes as schemainfo.commands keeps them.
QString commandCodesText()
{
    QStringList codes;
    for (int code : AllCommandCodes())
        codes << QString::number(code);
    return codes.join(u',');
}

QString quoted(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

void createEmptyFile(const QString &path)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const TDbCredentials login = DatabaseCredentials(path);
    const QByteArray stmt = (QStringLiteral("CREATE DATABASE ") + quoted(path) + QStringLiteral(" USER ")
                             + quoted(login.user) + QStringLiteral(" PASSWORD ") + quoted(login.password)
                             + QStringLiteral(" PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8"))
                                .toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, stmt.constData(), 3, nullptr))
        throw DbError(QStringLiteral("无法创建数据库文件 %1：%2").arg(path, statusText(status)));
    isc_detach_database(status, &db);
}

} // namespace

void OpenDatabase(const QString &connectionName, const QString &target, const QString &user, const QString &password)
{
    TFbConnectParams p;
    p.database = target;
    p.user = user;
    p.password = password;
    p.lockTimeoutSeconds = LoadDbConfig().lockTimeout;
    try {
        TFbConnection::open(connectionName, p);
    } catch (const TFbError &e) {
        throw DbError(e.message(), e.kind() == TFbError::Busy);
    }
}

void OpenDatabase(const QString &connectionName, const QString &target)
{
    const TDbCredentials login = DatabaseCredentials(target);
    OpenDatabase(connectionName, target, login.user, login.password);
}

void CloseDatabase(const QString &connectionName)
{
    TFbConnection::close(connectionName);
}

QString DatabaseName(const QString &connectionName)
{
    const std::shared_ptr<TFbConnection> c = TFbConnection::find(connectionName);
    return c ? c->params().database : QString();
}

void CreateDatabase(const QString &path, const QString &adminPassword)
{
    // On a server the engine itself refuses a file that exists.
    const bool remote = IsServerTarget(path);
    const QString abs = remote ? path : QFileInfo(path).absoluteFilePath();
    if (!remote && QFileInfo::exists(abs))
        throw DbError(QStringLiteral("数据库文件已存在，不会覆盖：%1").arg(abs));
    if (!remote)
        QDir().mkpath(QFileInfo(abs).absolutePath());
    const QStringList statements = SchemaStatements();
    createEmptyFile(abs);

    const QString conn = QStringLiteral("vona-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    try {
        OpenDatabase(conn, abs);
        TDBOperator db;
        db.setConnectionName(conn);
        // Tables and indexes commit one by one; the rows go in together.
        int firstRow = int(statements.size());
        for (int i = 0; i < statements.size(); ++i) {
            if (statements[i].trimmed().startsWith(QStringLiteral("insert"), Qt::CaseInsensitive)) {
                firstRow = i;
                break;
            }
            db.Exec(statements[i]);
        }
        {
            TransGuard tg(db);
            for (int i = firstRow; i < statements.size(); ++i)
                db.Exec(statements[i]);
            QStringList rights;
            for (int code : AllCommandCodes())
                rights << QString::number(code);
            db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values(:id,:nm,:pw,:rt,1)"),
                    {{"id", QStringLiteral("001")}, {"nm", QStringLiteral("系统管理员")},
                     {"pw", HashPassword(adminPassword)}, {"rt", rights.join(u'\n')}});
            tg.commit();
        }
        // after the rows: the schema's later tables are made in the same transaction as they
        db.Exec(QStringLiteral("insert into schemainfo(id,digest,commands) values(1,:d,:c)"),
                SqlArgs{{"d", SchemaDigest()}, {"c", commandCodesText()}});
        ok = true;
    } catch (...) {
        CloseDatabase(conn);
        if (!remote)
            QFile::remove(abs);
        throw;
    }
    if (ok)
        CloseDatabase(conn);
}

void ProbeDatabase(const QString &connectionName)
{
    TDBOperator db;
    db.setConnectionName(connectionName);
    db.Scalar(QStringLiteral("select count(*) from operinfo"));
}

// ---- Bringing an older database up to the schema ------------------------------------------

namespace {

enum class TObjectKind { Table, Index, Trigger, None };

struct TSchemaObject {
    TObjectKind kind = TObjectKind::None;
    QString name; // upper case, as the engine keeps it
};

TSchemaObject objectOf(const QString &statement)
{
    static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const auto &[re, kind] : {std::pair{&table, TObjectKind::Table}, std::pair{&index, TObjectKind::Index},
                                   std::pair{&trigger, TObjectKind::Trigger}}) {
        const QRegularExpressionMatch m = re->match(statement);
        if (m.hasMatch())
            return {kind, m.captured(1).toUpper()};
    }
    return {};
}

// The column definitions of a CREATE TABLE statement written one to a line: name and the
// definition as it stands ("costmoney NUMERIC(18,4) DEFAULT 0 NOT NULL").
QList<std::pair<QString, QString>> columnsOf(const QString &createTable)
{
    QList<std::pair<QString, QString>> out;
    const int open = createTable.indexOf(u'(');
    const QStringList lines = createTable.mid(open + 1).split(u'\n');
    for (QString line : lines) {
        const int comment = line.indexOf(QStringLiteral("--"));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.endsWith(u','))
            line.chop(1);
        const QString first = line.section(u' ', 0, 0).toUpper();
        if (line.isEmpty() || line.startsWith(u')') || first == u"CONSTRAINT" || first == u"PRIMARY" || first == u"UNIQUE"
            || first == u"FOREIGN" || first == u"CHECK")
            continue;
        out.append({first, line});
    }
    return out;
}

// A trigger statement's body as the engine keeps it (rdb$trigger_source): from its AS on.
QString triggerBody(const QString &statement)
{
    static const QRegularExpression body(QStringLiteral("\\bPOSITION\\s+\\d+\\s+(AS\\b.*)$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    return body.match(statement).captured(1).trimmed();
}

QSet<QString> names(TDBOperator &db, const QString &sql)
{
    QSet<QString> out;
    for (const auto &row : db.Query(sql).rows)
        out.insert(row.value(0).toString().trimmed().toUpper());
    return out;
}

} // namespace

int UserTableCount(TDBOperator &db)
{
    return db.Scalar(QStringLiteral("select count(*) from rdb$relations where coalesce(rdb$system_flag,0)=0 "
                                    "and rdb$view_blr is null"))
        .toInt();
}

namespace {

struct TStoredVersion {
    QString digest;
    QString commands;
};

// The one row a start reads: empty parts for a file made before they were kept.
TStoredVersion storedVersion(TDBOperator &db)
{
    try {
        const RowSet r = db.Query(QStringLiteral("select digest, commands from schemainfo where id=1"));
        if (r.rows.isEmpty())
            return {};
        return {r.rows[0].value(0).toString(), r.rows[0].value(1).toString()};
    } catch (const DbError &) {
        return {StoredSchemaDigest(db), QString()};
    }
}

// Gives the administrator (the operator the database was made with, 001) each code of the
// catalogue that the file's last version did not know and their rights lack; every code they
// lack when the file never recorded what it knew. Other operators keep their rights: new
// commands reach them through the administrator. Returns what it gave.
QStringList grantNewCommands(TDBOperator &db, const QString &known)
{
    QSet<int> before;
    for (const QString &c : known.split(u',', Qt::SkipEmptyParts))
        before.insert(c.trimmed().toInt());
    QStringList done;
    TransGuard tg(db);
    const RowSet admins = db.Query(QStringLiteral("select operid, rights from operinfo where isdef=1 or operid='001'"));
    for (const auto &row : admins.rows) {
        const QString id = row.value(0).toString().trimmed();
        QStringList rights = row.value(1).toString().split(u'\n', Qt::SkipEmptyParts);
        for (QString &r : rights)
            r = r.trimmed();
        QStringList added;
        for (int code : AllCommandCodes())
            if (!before.contains(code) && !rights.contains(QString::number(code)))
                added << QString::number(code);
        if (added.isEmpty())
            continue;
        rights << added;
        rights.removeAll(QString());
        db.Exec(QStringLiteral("update operinfo set rights=:r where operid=:id"), SqlArgs{{"r", rights.join(u'\n')}, {"id", id}});
        done << QStringLiteral("rights of %1: %2").arg(id, added.join(u','));
    }
    db.Exec(QStringLiteral("update schemainfo set commands=:c where id=1"), SqlArgs{{"c", commandCodesText()}});
    tg.commit();
    return done;
}

} // namespace

QStringList UpgradeDatabase(TDBOperator &db)
{
    // The digest is written last: a file that has this schema's has every part of it, and the
    // start reads one row instead of the catalogue.
    const TStoredVersion stored = storedVersion(db);
    QStringList done;
    if (stored.digest != SchemaDigest())
        done = upgradeSchema(db);
    if (stored.commands != commandCodesText())
        done << grantNewCommands(db, stored.commands);
    return done;
}

namespace {

QStringList upgradeSchema(TDBOperator &db)
{
    const QSet<QString> tables = names(db, QStringLiteral("select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag,0)=0"));
    const QSet<QString> indexes = names(db, QStringLiteral("select rdb$index_name from rdb$indices where coalesce(rdb$system_flag,0)=0"));
    QHash<QString, QString> triggers; // name: body
    for (const auto &row : db.Query(QStringLiteral("select rdb$trigger_name,rdb$trigger_source from rdb$triggers "
                                                   "where coalesce(rdb$system_flag,0)=0"))
                               .rows)
        triggers.insert(row.value(0).toString().trimmed().toUpper(), row.value(1).toString().trimmed());
    QStringList done;
    // Each statement commits on its own, as when the database was made: a start that stops
    // half-way leaves what it made, and the next start goes on from there.
    for (const QString &statement : SchemaStatements()) {
        const TSchemaObject object = objectOf(statement);
        switch (object.kind) {
        case TObjectKind::Table:
            if (!tables.contains(object.name)) {
                db.Exec(statement);
                done << QStringLiteral("table ") + object.name;
                break;
            }
            {
                const QSet<QString> have = names(db, QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name='%1'")
                                                         .arg(object.name));
                for (const auto &[column, definition] : columnsOf(statement)) {
                    if (have.contains(column))
                        continue;
                    db.Exec(QStringLiteral("ALTER TABLE %1 ADD %2").arg(object.name, definition));
                    done << QStringLiteral("column %1.%2").arg(object.name, column);
                }
            }
            break;
        case TObjectKind::Index:
            if (!indexes.contains(object.name)) {
                db.Exec(statement);
                done << QStringLiteral("index ") + object.name;
            }
            break;
        case TObjectKind::Trigger:
            if (!triggers.contains(object.name)) {
                db.Exec(statement);
                done << QStringLiteral("trigger ") + object.name;
            } else if (triggers.value(object.name) != triggerBody(statement)) {
                // a trigger this version words differently: what it keeps follows the new words
                static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\b"),
                                                       QRegularExpression::CaseInsensitiveOption);
                db.Exec(QString(statement).replace(create, QStringLiteral("CREATE OR ALTER TRIGGER")));
                done << QStringLiteral("trigger body ") + object.name;
            }
            break;
        case TObjectKind::None:
            break; // the initial rows belong to a new database only
        }
    }
    // What the triggers keep is worked out again for the rows already there, since the file
    // was last brought up to another schema (or to none that it recorded): a start stopped
    // half-way does it again, and the sums come out the same.
    TransGuard tg(db);
    // only the headers that differ: a large file is rewritten no more than it must be
    const QString cost = QStringLiteral("(select coalesce(sum(cast(coalesce(goodscost,0)*cast(coalesce(factnum,0)"
                                        " as numeric(18,4)) as numeric(18,4))),0) from transdetail d where d.transcode=h.transcode)");
    db.Exec(QStringLiteral("update transinfo h set costmoney=%1 where costmoney<>%1").arg(cost));
    // stock rows made before their kept figures, or while a trigger was missing, get them
    db.Exec(QStringLiteral("update GoodsStorageInfo s set listed=null where ") + KeptStockDiffers());
    db.Exec(QStringLiteral("update goodsinfo g set stocktotal=null where ") + KeptGoodsDiffers());
    // every month with documents gets a change mark, so its summary is made again
    const RowSet months = db.Query(QStringLiteral("select distinct coalesce(left(transdate,7),'') from transinfo"));
    for (const auto &row : months.rows)
        db.Exec(QStringLiteral("update or insert into statstamp(period,txid) values(:m,current_transaction) matching (period,txid)"),
                SqlArgs{{"m", row.value(0).toString()}});
    db.Exec(QStringLiteral("update or insert into schemainfo(id,digest) values(1,:d) matching(id)"), SqlArgs{{"d", SchemaDigest()}});
    tg.commit();
    done << QStringLiteral("schema ") + SchemaDigest().left(12);
    return done;
}

} // namespace

QString SchemaDigest()
{
    static const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(SchemaStatements().join(QStringLiteral("\n;\n")).toUtf8(), QCryptographicHash::Sha256).toHex());
    return digest;
}

QString StoredSchemaDigest(TDBOperator &db)
{
    try {
        return db.Scalar(QStringLiteral("select digest from schemainfo where id=1")).toString();
    } catch (const DbError &) {
        return {}; // made before the digest was kept
    }
}
