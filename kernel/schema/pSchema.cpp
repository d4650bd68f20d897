#include "pSchema.h"

#include "pCommandCatalog.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "FbConnection.h"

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
    const QByteArray stmt = (QStringLiteral("CREATE DATABASE ") + quoted(path) + QStringLiteral(" USER ")
                             + quoted(DbUser()) + QStringLiteral(" PASSWORD ") + quoted(DbPassword())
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
    OpenDatabase(connectionName, target, DbUser(), DbPassword());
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
                    {QStringLiteral("001"), QStringLiteral("系统管理员"), HashPassword(adminPassword),
                     rights.join(u'\n')});
            tg.commit();
        }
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
