#pragma once
// The operator checks behind the login dialog, the lock screen and the password form.
// Passwords in operinfo.psw are Argon2id hashes; a plain text left by an older database is
// still accepted and is replaced by its hash at the next login.
#include "pPasswordTries.h"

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

// MustWait: the operator's password was typed wrong too often just now; nothing was compared.
enum class LoginStatus { Ok, UnknownOperator, WrongPassword, MustWait };

struct LoginResult {
    LoginStatus status = LoginStatus::UnknownOperator;
    QString operID; // trimmed
    QString operName; // trimmed
    int isDef = 0;
    int waitSeconds = 0; // MustWait: whole seconds still to wait
};

// Checks an identifier and a typed password (compared whole, blanks included) under the rule
// of every password check (pPasswordTries.h). On success a stored plain text is replaced by its
// hash; a failure is written to the event log.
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

// The lock screen compares with the value read when it opened, under the rule of every
// password check: a failure counts for the locked operator and is logged.
TPasswordTry CheckUnlock(TDBOperator &db, const QString &operID, const QString &storedPsw, const QString &typed);

enum class StandInUnlock { Ok, UnknownOperator, NoRight, WrongPassword, MustWait };

// The lock screen of an operator whose row has gone is unlocked by another operator holding the
// operator-management right, with that operator's own password (under the rule of every
// password check; `*waitSeconds` is set for MustWait); the stand-in is written to the event
// log under that operator.
StandInUnlock CheckStandInUnlock(TDBOperator &db, const QString &operID, const QString &typed,
                                 const QString &lockedOperID, int *waitSeconds = nullptr);

enum class PswChangeStatus { Done, WrongOldPassword, NotConfirmed, MustWait };

// Replaces the operator's password by the hash of `newPw` when `oldPw` is right and `confirmPw`
// repeats `newPw`; the old password is checked first. An identifier without a row has no
// password that could be right, so nothing is written for it.
// The old password is checked under the rule of every password check (`*waitSeconds` is set
// for MustWait).
PswChangeStatus ChangePassword(TDBOperator &db, const QString &operID, const QString &oldPw,
                               const QString &newPw, const QString &confirmPw, int *waitSeconds = nullptr);
