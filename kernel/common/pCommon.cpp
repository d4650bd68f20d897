#include "pCommon.h"

#include "pDBOperator.h"
#include "pKernel.h"

#include <QDateTime>

QString NowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QStringList> LoadOperRights(TDBOperator &db, const QString &operID)
{
    const RowSet rs = db.Query(QStringLiteral("select rights as rt from operinfo where operid=:opid"), {operID});
    if (rs.isEmpty())
        return std::nullopt;
    QString rt = rs.text(0, QStringLiteral("rt"));
    rt.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = rt.split(u'\n');
    // a trailing line break leaves no code behind it
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QStringList> LoadOperRights(const QString &operID)
{
    return LoadOperRights(DBOperator(), operID);
}

void WriteSysLog(TDBOperator &db, const QString &operID, const QString &text)
{
    db.Exec(QStringLiteral("insert into syslog(eventdate,operid,context) values(:ed,:et,:ec)"),
            {NowText(), operID, text});
}

void WriteSysLog(const QString &operID, const QString &text)
{
    WriteSysLog(DBOperator(), operID, text);
}
