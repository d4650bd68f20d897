#pragma once
// The shift handover: the money an operator took in a shift per payment mode, the operators
// who may take over, the next operator's password check and the handover record.
#include "Money.h"
#include "RowSet.h"
#include "pRefusal.h"

#include <QList>
#include <QString>
#include <optional>

class TDBOperator;

struct TShiftMoneyRow {
    QString ItemName; // "销售收入--现金"
    Money ItemValue;
};

// What `operID` took between `start` and `end` (both "yyyy-MM-dd HH:mm:ss", inclusive), per
// payment mode and ordered by the mode's name: the money lines of the sales documents the
// operator made in the shift (stored value, mode "02", is no money in the till and is left
// out), the member top-ups the operator took ("会员充值") and the other income the operator
// entered ("其它收入"). Returns are net: their money lines are negative.
QList<TShiftMoneyRow> ShiftMoney(TDBOperator &db, const QString &operID, const QString &start, const QString &end);

// The operators who may take over from `curOperID` (everyone else): operid, opername.
RowSet NextOperators(TDBOperator &db, const QString &curOperID);

// No next operator, an unknown one or a password that does not match its stored hash:
// the refusal to show ("请选择操作员！", "操作员密码不正确，请重新输入！"). The password is
// checked under the rule of every password check (pPasswordTries.h): counted, logged, paused.
std::optional<TRefusal> CheckHandover(TDBOperator &db, const QString &nextOperID, const QString &password);

struct TShiftLogRow {
    QString OperID;
    QString StartTime;  // "yyyy-MM-dd HH:mm:ss"
    QString EndTime;
    QString ShiftTime;  // when the shift was handed over
    Money ShiftMoney;   // cash handed up
    Money Withdrawal;   // float left for the next operator
    QString NextOperID;
    QString Remark;
};

// Writes the handover record and its log line in one transaction. Refused (TRefused,
// nothing written): amounts below zero, no next operator.
void AppendShiftLog(TDBOperator &db, const TShiftLogRow &row);
