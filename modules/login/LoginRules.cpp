#include "LoginRules.h"

#include "pCommandIds.h"
#include "pCommon.h"

#include "pDBOperator.h"
#include "pPassword.h"

#include <QElapsedTimer>

std::optional<TOperRow> FindOperator(TDBOperator &db, const QString &operID)
{
    // Only the identifier is trimmed; the query's first row is used and any further rows are
    // ignored.
    const RowSet rs = db.Query(QStringLiteral("select * from operinfo where operid=:p1"), SqlArgs{{"p1", operID.trimmed()}});
    if (rs.isEmpty())
        return std::nullopt;
    TOperRow r;
    r.operID = rs.text(0, QStringLiteral("operid"));
    r.operName = rs.text(0, QStringLiteral("opername"));
    r.psw = rs.text(0, QStringLiteral("psw"));
    r.isDef = rs.value(0, QStringLiteral("isdef")).toInt();
    return r;
}

LoginResult CheckLogin(TDBOperator &db, const QString &operID, const QString &password)
{
    LoginResult res;
    const std::optional<TOperRow> row = FindOperator(db, operID);
    if (!row) {
        // res.status is still the default UnknownOperator here, so the log entry says the typed
        // identifier does not exist.
        RecordFailedLogin(db, operID, res.status);
        return res;
    }
    const TPasswordTry t = TryOperatorPassword(db, row->operID, row->psw, password, QStringLiteral("登录"));
    if (t.Verdict == TPasswordVerdict::Wait) {
        res.status = LoginStatus::MustWait;
        res.waitSeconds = t.WaitSeconds;
        return res;
    }
    if (t.Verdict == TPasswordVerdict::Wrong) {
        res.status = LoginStatus::WrongPassword; // counted and logged
        return res;
    }
    // A verdict that is neither Wait nor Wrong counts as right; when the stored value matched as
    // an older plain text it is overwritten with the hash of the typed password, so the next check
    // compares hashes.
    if (t.Legacy)
        db.Exec(QStringLiteral("update operinfo set psw=:psw where operid=:opid"),
                SqlArgs{{"psw", HashPassword(password)}, {"opid", row->operID}});
    res.status = LoginStatus::Ok;
    // The identifier returned is the typed one trimmed, not the stored row's spelling of it.
    res.operID = operID.trimmed();
    res.operName = row->operName.trimmed();
    res.isDef = row->isDef;
    return res;
}

void RecordFailedLogin(TDBOperator &db, const QString &operID, LoginStatus status)
{
    // A MustWait result compared nothing, so there is no failure to write.
    if (status == LoginStatus::Ok || status == LoginStatus::MustWait)
        return;
    // The identifier is whatever was typed: kept to the column's width, the rest is no use.
    const QString id = operID.trimmed().left(30);
    WriteSysLog(db, id,
                status == LoginStatus::WrongPassword ? QStringLiteral("登录失败：操作员密码不正确")
                                                     : QStringLiteral("登录失败：操作员编号不存在（%1）").arg(id.left(20)));
}

int TLoginThrottle::secondsToWait(qint64 nowMs) const
{
    // Example: with 5 failures, the last at 10000 ms and now at 12300 ms, left is 10000 + 5000 -
    // 12300 = 2700, which rounds up to 3 seconds; from 15000 ms on it is 0. Fewer than FreeTries
    // failures never wait.
    if (m_failures < FreeTries)
        return 0;
    const qint64 left = m_lastFailureMs + qint64(WaitSeconds) * 1000 - nowMs;
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void TLoginThrottle::failed(qint64 nowMs)
{
    // The count has no upper limit; only succeeded() sets it back to zero.
    ++m_failures;
    m_lastFailureMs = nowMs;
}

qint64 LoginClockMs()
{
    // The lambda runs once, on the first call, so readings count from that moment.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

TLoginThrottle &LoginThrottle()
{
    static TLoginThrottle throttle;
    return throttle;
}

TPasswordTry CheckUnlock(TDBOperator &db, const QString &operID, const QString &storedPsw, const QString &typed)
{
    return TryOperatorPassword(db, operID, storedPsw, typed, QStringLiteral("解锁"));
}

StandInUnlock CheckStandInUnlock(TDBOperator &db, const QString &operID, const QString &typed,
                                 const QString &lockedOperID, int *waitSeconds)
{
    const std::optional<TOperRow> row = FindOperator(db, operID);
    if (!row)
        return StandInUnlock::UnknownOperator;
    const std::optional<QStringList> rights = LoadOperRights(db, row->operID);
    // A rights list that could not be loaded counts as no right; the right is matched by its
    // command number written as text.
    if (!rights || !rights->contains(QString::number(CommandId::OperatorManagement)))
        return StandInUnlock::NoRight;
    const TPasswordTry t = TryOperatorPassword(db, row->operID, row->psw, typed, QStringLiteral("代为解锁"));
    if (t.Verdict == TPasswordVerdict::Wait) {
        if (waitSeconds)
            *waitSeconds = t.WaitSeconds;
        return StandInUnlock::MustWait;
    }
    if (t.Verdict == TPasswordVerdict::Wrong)
        return StandInUnlock::WrongPassword;
    WriteSysLog(db, row->operID, QStringLiteral("代为解锁系统（被锁定的操作员%1已不存在）").arg(lockedOperID));
    return StandInUnlock::Ok;
}

PswChangeStatus ChangePassword(TDBOperator &db, const QString &operID, const QString &oldPw,
                               const QString &newPw, const QString &confirmPw, int *waitSeconds)
{
    // The identifier is used as given, without the trimming FindOperator does.
    const RowSet rs = db.Query(QStringLiteral("select psw from operinfo where operid=:opid"), SqlArgs{{"opid", operID}});
    if (rs.isEmpty())
        return PswChangeStatus::WrongOldPassword;
    const TPasswordTry t = TryOperatorPassword(db, operID, rs.text(0, QStringLiteral("psw")), oldPw, QStringLiteral("修改密码"));
    if (t.Verdict == TPasswordVerdict::Wait) {
        if (waitSeconds)
            *waitSeconds = t.WaitSeconds;
        return PswChangeStatus::MustWait;
    }
    if (t.Verdict == TPasswordVerdict::Wrong)
        return PswChangeStatus::WrongOldPassword;
    // The confirmation is compared only after the old password proved right, so a mistyped
    // confirmation is reported only to someone who knew the old password.
    if (newPw != confirmPw)
        return PswChangeStatus::NotConfirmed;
    db.Exec(QStringLiteral("update operinfo set psw=:psw where operid=:opid"), SqlArgs{{"psw", HashPassword(newPw)}, {"opid", operID}});
    return PswChangeStatus::Done;
}
