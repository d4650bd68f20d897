#pragma once
// Money and points on member cards: recharges with the scheme's gift, the card change that
// moves a member's history to a new number, balance transfers between cards, state changes,
// points adjustments and exchanges of points for goods, and the reports over them.
// Each operation runs in one transaction with its log lines: refused or failed, it leaves
// every balance, point total and log exactly as before.
#include "Money.h"
#include "RowSet.h"
#include "pRefusal.h"
#include "pWorkContext.h"

#include <QList>
#include <QString>
#include <optional>

class TDBOperator;

// ---- Finding members --------------------------------------------------------------------

// Cards (not the walk-in member) whose number, name, simple code or telephone contain the
// text; with level name, balance and points. Members whose level row is gone are found too.
RowSet FindMembers(TDBOperator &db, const QString &text);
// The same with the text as a whole value (the state dialog); '%' typed by the operator still
// works as a wildcard there.
RowSet FindMembersWhole(TDBOperator &db, const QString &text);
// The one card a transfer box names: by number first, then by telephone, name or simple code
// when exactly one card has it. Refuses no match, several matches and the walk-in member.
struct TCardMember {
    QString MemID;
    QString MemName;
    QString CardType;
    QString CardID;
    QString Tel;
    Money Balance;
    int Integral = 0;
};
TOutcome<TCardMember> LookupCardMember(TDBOperator &db, const QString &text);

// ---- Recharge ---------------------------------------------------------------------------

RowSet LoadFillModes(TDBOperator &db); // checkoutID, checkoutname
RowSet LoadCompanyRow(TDBOperator &db); // the shop's name, address and receipt lines

struct TRechargeInput {
    QString MemID;
    QString CheckoutID;
    Money Amount;
    QString Remark;
};
struct TRechargeResult {
    QString FillCode;
    Money Gift;
    Money BalanceAfter;
};
// Raises the balance by amount + gift of the scheme active on ctx.Today, with its
// fillmoneylog row, money line and log line. Refuses a zero or negative amount, no member,
// an unknown member and the walk-in member.
TRechargeResult Recharge(TDBOperator &db, const TWorkContext &ctx, const TRechargeInput &in);

// Reports.
RowSet LoadFillReport(TDBOperator &db, const QString &from, const QString &to, const QString &search);
RowSet LoadConsumeStats(TDBOperator &db, const QString &from, const QString &to, const QString &search);
RowSet LoadConsumeList(TDBOperator &db, const QString &from, const QString &to, const QString &search, bool byGoods);

// ---- Card change, transfer, state -------------------------------------------------------

// Gives the member `oldID` the number `newID` and the password `password`, and moves to the new
// number: the members it introduced, its "销售%" documents, its recharges, its points log and
// its parked counter lines. Front-counter and exchange documents and member payments keep the
// old number. Refuses an empty or non-digit new number, one in use, and a missing member.
void ChangeCard(TDBOperator &db, const TWorkContext &ctx, const QString &oldID, const QString &newID,
                const QString &password, const QString &passwordAgain);

// Moves `amount` of stored value from one card to another. Refuses a missing or equal card, an
// amount that is not positive and one larger than the out card's balance.
void TransferBalance(TDBOperator &db, const TWorkContext &ctx, const QString &outID, const QString &inID, Money amount);

void ChangeMemberState(TDBOperator &db, const TWorkContext &ctx, const QString &memID, const QString &state);

// ---- Points -----------------------------------------------------------------------------

// Adds `delta` (signed) to the member's usable points with its log lines.
void AdjustPoints(TDBOperator &db, const TWorkContext &ctx, const QString &memID, int delta, const QString &remark);

// Goods offered for exchange (base unit, ischange=1) whose number, name, simple code or
// barcode contain the text.
RowSet FindExchangeGoods(TDBOperator &db, const QString &text);

// Whether one more line worth `cost` points may be added to an exchange list already worth
// `listTotal`, for a member with `points` usable points.
std::optional<TRefusal> ExchangeAddRefusal(int points, int listTotal, int cost);

struct TExchangeLine {
    QString GoodsID;
    QString GUinCode;
    Money CostPrice;
    double Num = 1;
    double CRates = 1;
    int Points = 0; // points of the whole line
};
// Stores a "积分兑换" document: header, lines, stock out of ctx.ShopID, the member's points
// and the log line. Refuses an empty list, a walk-in or missing member and a list worth more
// points than the member has now. Returns the "DH" code.
QString SaveExchange(TDBOperator &db, const TWorkContext &ctx, const QString &memID, const QList<TExchangeLine> &lines);

RowSet LoadExchangeReport(TDBOperator &db, const QString &from, const QString &to, const QString &search, bool byGoods);
RowSet LoadPointsLog(TDBOperator &db, const QString &memID);
