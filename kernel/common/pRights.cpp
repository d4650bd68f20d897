/*
 * Applies the rights rule to a given rights list or to the host's, and words the event-log line
 * for a refused command. The Operator functions read HostState, which gives no list until its
 * rights are loaded, so until then only codes below FirstRightsCode pass.
 */
#include "pRights.h"

#include "pCommandCatalog.h"
#include "pCommon.h"
#include "pKernel.h"

namespace {

std::optional<QStringList> hostRights()
{
    const THostState &hs = HostState();
    return hs.RightsLoaded ? std::optional<QStringList>(hs.OperRights) : std::nullopt;
}

} // namespace

bool HasRight(const std::optional<QStringList> &rights, int code)
{
    if (code < FirstRightsCode)
        return true;
    // The code's text must be a whole entry of the list: 205 passes only with a line "205", not
    // with "2050".
    return rights && rights->contains(QString::number(code));
}

std::optional<int> MissingRight(const std::optional<QStringList> &rights, const QList<int> &codes)
{
    // Codes are checked in the given order, and the first refused one is returned; an empty list
    // refuses nothing.
    for (int code : codes)
        if (!HasRight(rights, code))
            return code;
    return std::nullopt;
}

bool HasRights(const std::optional<QStringList> &rights, const QList<int> &codes)
{
    return !MissingRight(rights, codes).has_value();
}

bool OperatorHasRight(int code)
{
    return HasRight(hostRights(), code);
}

bool OperatorHasRights(const QList<int> &codes)
{
    return HasRights(hostRights(), codes);
}

QString RefusedCommandLogText(int code)
{
    const TCommandRow *row = FindCommandRow(code);
    QString what = row ? row->Caption : QString();
    // A subgroup is put before the caption. An unknown code, or a row with neither caption nor
    // subgroup, gives the text with the code alone.
    if (row && !row->SubGroup.isEmpty())
        what = row->SubGroup + QStringLiteral("：") + what;
    if (what.isEmpty())
        return QStringLiteral("无权使用命令（%1），已拒绝！").arg(code);
    return QStringLiteral("无权使用“%1”（%2），已拒绝！").arg(what).arg(code);
}

void LogRefusedCommand(TDBOperator &db, const QString &operID, int code)
{
    WriteSysLog(db, operID, RefusedCommandLogText(code));
}
