#pragma once
// Shared business functions every library compiles in.
#include <QString>
#include <QStringList>
#include <optional>

class TDBOperator;

// The operator's rights, one command code per line of operinfo.rights; nullopt when the
// operator's row does not exist.
std::optional<QStringList> LoadOperRights(const QString &operID);
std::optional<QStringList> LoadOperRights(TDBOperator &db, const QString &operID);

// Appends one line to the event log, dated now.
void WriteSysLog(const QString &operID, const QString &text);
void WriteSysLog(TDBOperator &db, const QString &operID, const QString &text);

// "YYYY-MM-DD HH:MM:SS" of now, the layout every stored date-time uses.
QString NowText();
