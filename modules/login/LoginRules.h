#pragma once
// The operator checks behind the login dialog, the lock screen and the password form.
// Passwords in operinfo.psw are Argon2id hashes; a plain text left by an older database is
// still accepted and is replaced by its hash at the next login.
#include <QString>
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
// stored plain text is replaced by its hash.
LoginResult CheckLogin(TDBOperator &db, const QString &operID, const QString &password);

// The lock screen compares with the value read when it opened.
bool CheckUnlock(const QString &storedPsw, const QString &typed);

// Code of the operator-management command: who holds it may unlock the screen of an operator
// whose row has gone.
inline constexpr int OperManageCommand = 602;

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
