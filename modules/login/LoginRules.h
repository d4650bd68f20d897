#pragma once
// The operator checks behind the login dialog, the lock screen and the password form.
// Passwords in operinfo.psw are Argon2id hashes; a plain text left by an older database is
// still accepted and is replaced by its hash at the next login.
#include <QString>
#include <QtGlobal>
#include <optional>

class TDBOperator;

struct TOperRow {
    QString operID;
    QString operName;
    QString psw; // as stored: a hash, or an older plain text
    int isDef = 0;
};

// The operinfo row of an identifier (surrounding blanks ignored); nullopt when there is none.
std::optional<TOperRow> FindOperator(TDBOperator &db, const QString &operID);

enum class LoginStatus { Ok, UnknownOperator, WrongPassword };

struct LoginResult {
    LoginStatus status = LoginStatus::UnknownOperator;
    QString operID; // trimmed
    QString operName; // trimmed
    int isDef = 0;
};

// Checks an identifier and a typed password (compared whole, blanks included). On success a
// stored plain text is replaced by its hash; a failure is written to the event log.
LoginResult CheckLogin(TDBOperator &db, const QString &operID, const QString &password);

// Writes a failed login of the typed identifier to the event log, with why it failed.
void RecordFailedLogin(TDBOperator &db, const QString &operID, LoginStatus status);

// Failed logins in a row on this workstation: after FreeTries of them, each further try waits
// until WaitSeconds have passed since the last failure. Times are milliseconds of a monotonic
// clock (LoginClockMs()).
class TLoginThrottle {
public:
    static constexpr int FreeTries = 5;
    static constexpr int WaitSeconds = 5;

    // Whole seconds (rounded up) still to wait at `nowMs`; 0 when a try may go now.
    int secondsToWait(qint64 nowMs) const;
    void failed(qint64 nowMs);
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
    qint64 m_lastFailureMs = 0;
};

// Milliseconds of a monotonic clock, for the throttle.
qint64 LoginClockMs();

// The one throttle of the process, kept across the login dialogs of a session.
TLoginThrottle &LoginThrottle();

// The lock screen compares with the value read when it opened.
bool CheckUnlock(const QString &storedPsw, const QString &typed);

enum class StandInUnlock { Ok, UnknownOperator, NoRight, WrongPassword };

// The lock screen of an operator whose row has gone is unlocked by another operator holding the
// operator-management right, with that operator's own password; the stand-in is written to
// the event log under that operator.
StandInUnlock CheckStandInUnlock(TDBOperator &db, const QString &operID, const QString &typed,
                                 const QString &lockedOperID);

enum class PswChangeStatus { Done, WrongOldPassword, NotConfirmed };

// Replaces the operator's password by the hash of `newPw` when `oldPw` is right and `confirmPw`
// repeats `newPw`; the old password is checked first. An identifier without a row has no
// password that could be right, so nothing is written for it.
PswChangeStatus ChangePassword(TDBOperator &db, const QString &operID, const QString &oldPw,
                               const QString &newPw, const QString &confirmPw);
