/*
 * Counts an operator's failed passwords on their operinfo row and turns a long run of them into a
 * pause measured by the database clock. TryOperatorPassword asks PasswordSecondsToWait first and
 * compares only when no pause runs. It then either clears the run or adds one to it and logs the
 * failure.
 */
#include "pPasswordTries.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pPassword.h"

#include <algorithm>

int PasswordSecondsToWait(TDBOperator &db, const QString &operID)
{
    const RowSet rs = db.Query(QStringLiteral("select coalesce(pswfailures, 0) as n,"
                                              " datediff(millisecond from pswfailedat to current_timestamp) as ago"
                                              " from operinfo where operid=:id"),
                               SqlArgs{{"id", operID.trimmed()}});
    // A missing row, or fewer than PasswordFreeTries failures, means no pause. With 5 free tries,
    // the sixth try is the first that can be made to wait.
    if (rs.isEmpty() || rs.value(0, QStringLiteral("n")).toInt() < PasswordFreeTries)
        return 0;
    const QVariant ago = rs.value(0, QStringLiteral("ago"));
    if (ago.isNull())
        return 0;
    // a clock set back since the failure waits no longer than the pause itself
    const qint64 left = std::min<qint64>(qint64(PasswordWaitSeconds) * 1000 - ago.toLongLong(), PasswordWaitSeconds * 1000);
    // Rounded up: 2300 ms since the failure leaves 2700 ms, which is shown as 3 seconds.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

TPasswordTry TryOperatorPassword(TDBOperator &db, const QString &operID, const QString &stored, const QString &typed,
                                 const QString &place)
{
    TPasswordTry t;
    const QString id = operID.trimmed();
    t.WaitSeconds = PasswordSecondsToWait(db, id);
    if (t.WaitSeconds > 0) {
        t.Verdict = TPasswordVerdict::Wait;
        return t;
    }
    if (VerifyPassword(stored, typed, &t.Legacy)) {
        t.Verdict = TPasswordVerdict::Ok;
        // The pswfailures<>0 condition skips the write when there is no run to end.
        db.Exec(QStringLiteral("update operinfo set pswfailures=0, pswfailedat=null where operid=:id and pswfailures<>0"),
                SqlArgs{{"id", id}});
        return t;
    }
    t.Verdict = TPasswordVerdict::Wrong;
    // VerifyPassword sets the flag for any plain-text stored value, so it is cleared here; Legacy
    // then means only a successful match against plain text.
    t.Legacy = false;
    db.Exec(QStringLiteral("update operinfo set pswfailures=coalesce(pswfailures, 0)+1, pswfailedat=current_timestamp"
                           " where operid=:id"),
            SqlArgs{{"id", id}});
    WriteSysLog(db, id.left(30), QStringLiteral("%1失败：操作员密码不正确").arg(place));
    return t;
}

QString PasswordWaitMessage(int seconds)
{
    return QStringLiteral("密码错误次数过多，请等待 %1 秒后再试！").arg(seconds);
}
