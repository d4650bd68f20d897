#pragma once
// The rights rule, without widgets: a command code of 100 or more is allowed only when its
// decimal text is a line of the operator's rights; smaller codes are for everybody. No rights
// at all (the operator's row is gone) allows nothing coded.
//
// The rule is checked where a command runs (the dispatcher, a form's coded command), not only
// by enabling buttons: a key, a start-up step or another form reaches the same check.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDBOperator;

// Codes below this are for everybody.
inline constexpr int FirstRightsCode = 100;

bool HasRight(const std::optional<QStringList> &rights, int code);
// Every code of `codes` is allowed.
bool HasRights(const std::optional<QStringList> &rights, const QList<int> &codes);
// The same with this library's HostState().
bool OperatorHasRight(int code);
bool OperatorHasRights(const QList<int> &codes);

// The first code of `codes` the rights do not allow, or nullopt when all are allowed.
std::optional<int> MissingRight(const std::optional<QStringList> &rights, const QList<int> &codes);

// The event-log text of a refused command: its caption from the command catalogue and its code.
QString RefusedCommandLogText(int code);
// Writes one line for a refused attempt of `operID` at command `code`.
void LogRefusedCommand(TDBOperator &db, const QString &operID, int code);
