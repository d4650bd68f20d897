#pragma once
// Guessing an operator's password is slowed down wherever one is checked: the login, the lock
// screen, the stand-in unlock and the shift handover. After PasswordFreeTries failures in a row
// each further try waits until PasswordWaitSeconds have passed since the last failure; every
// failure writes a line to the event log naming the place. The run of failures is kept on the
// operator's row (operinfo.pswfailures, pswfailedat, the database's own clock), so neither a
// restart of the program nor another workstation starts it again; a right password ends it.
#include <QString>

class TDBOperator;

inline constexpr int PasswordFreeTries = 5;
inline constexpr int PasswordWaitSeconds = 5;

enum class TPasswordVerdict { Ok, Wrong, Wait };

struct TPasswordTry {
    TPasswordVerdict Verdict = TPasswordVerdict::Wrong;
    int WaitSeconds = 0; // for Wait: whole seconds, rounded up
    bool Legacy = false; // Ok against an older plain text: the caller replaces it by its hash
};

// Whole seconds still to wait before a password of `operID` may be tried; 0 when it may now.
int PasswordSecondsToWait(TDBOperator &db, const QString &operID);

// Checks `typed` against `stored` (the hash kept for `operID`, or an older plain text) under
// the rule above. While a pause runs nothing is compared (Wait). A failure counts and is
// logged as "<place>失败：操作员密码不正确" under `operID`; a success ends the run. An `operID`
// without a row (an operator removed while the screen was locked) is counted nowhere but logged.
TPasswordTry TryOperatorPassword(TDBOperator &db, const QString &operID, const QString &stored, const QString &typed,
                                 const QString &place);

// What the operator is told while a pause runs.
QString PasswordWaitMessage(int seconds);
