#pragma once
// The rules behind the member list, the member editor and the batch card run: the list
// query, number proposals, the save with its checks and the introducer's reward, the delete
// checks, the points reset, the last-sale age shown in the list and the card serials of a run.
// Every save runs in one transaction and leaves nothing behind when it is refused or fails.
#include "Money.h"
#include "RowSet.h"
#include "pRowPage.h"
#include "pRefusal.h"
#include "pWorkContext.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDBOperator;

inline const QStringList MemberStates = {QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("禁用"),
                                         QStringLiteral("失效")};

// ---- The list ---------------------------------------------------------------------------

struct TMemberListQuery {
    QString Search;      // what the operator typed; empty lists every member
    bool Exact = false;  // "精确查询": one of the searched fields equals the text
    QString CategoryID;  // a category and its sub-categories; empty: every member, with or without one
    QString State;       // one state; empty or "所有": every state
};
// The rows of the member list. Members without a category or whose level row is gone are
// listed too (their level name is empty), so no card can hide from the list.
RowSet LoadMemberList(TDBOperator &db, const TMemberListQuery &q, const TRowPage &page = {});
// The same answer from the statement alone, without the in-memory index.
RowSet LoadMemberListByStatement(TDBOperator &db, const TMemberListQuery &q, const TRowPage &page = {});
// The whole list's footer: how many cards and their balances together.
struct TMemberListSummary {
    int Count = 0;
    Money Balance;
};
TMemberListSummary MemberListSummary(TDBOperator &db, const TMemberListQuery &q);

// The age of a last-sale date as the list shows it ("2026-11-01  一个月前") and how its
// cell is painted.
enum class TAgeBand { Recent, Weeks, Months, Years };
struct TLastSaleAge {
    QString Text;
    TAgeBand Band = TAgeBand::Recent;
};
// Empty text for an empty date; a date that does not read counts as today.
TLastSaleAge LastSaleAge(const QString &lastDate, const QDate &today);
// 1 -> "一", 2 -> "两", 11 -> "十一", 12 -> "十二", 23 -> "二十三".
QString ChineseCount(int n);

// ---- One member -------------------------------------------------------------------------

struct TMemberRow {
    QString MemID;
    QString MemName;
    QString SimpleCode;
    QString MemLevelID;
    QString psw;
    QString Sex;
    QString BirthdayType;
    QString Birthday; // "MM-DD" or empty
    QString tel;
    QString Address;
    QString EMail;
    QString CardType;
    QString CardID;
    QString State = QStringLiteral("正常");
    QString mcategoryid;
    QString InDate;                                  // "yyyy-MM-dd" or empty
    QString exprisedate = QStringLiteral("9999-12-31");
    bool AutoUpgrade = true;
    QString Remark;
    double MemRebate = 1;
    QString IMCode;
    QString PostCode;
    QString IntroMemID;
    int useprice = 1;
    // Kept by recharges, sales and exchanges; shown, never written by the editor.
    Money balance;
    int Integral = 0;
    bool IsDef = false;
};

std::optional<TMemberRow> LoadMember(TDBOperator &db, const QString &memID);

// The number proposed for a new member: the largest number's digits from its first "0" on,
// plus one, four digits wide, after the workstation flag read as a number ("01" -> "1").
// Empty when there is no member at all.
QString ProposeMemberID(TDBOperator &db, const QString &localFlag);

// Checks that need no database: number, name, level, discount, dates, introducer.
std::optional<TRefusal> CheckMember(const TMemberRow &row);

struct TIntroReward {
    bool On = false; // setting MemIntro
    int Points = 0;  // setting MemIntroIntegral
};
// Adds (editMode false) or updates a member. Adding refuses a number in use and, when an
// introducer is named and the reward is on, gives the introducer the points with their log
// line in the same transaction. Throws TRefused or DbError; nothing is written then.
void SaveMember(TDBOperator &db, const TWorkContext &ctx, const TMemberRow &row, bool editMode,
                const TIntroReward &reward);

// Why the member may not be deleted, or nothing.
std::optional<TRefusal> MemberDeleteRefusal(TDBOperator &db, const QString &memID);
void DeleteMember(TDBOperator &db, const QString &memID);

// Every member's usable points to 0 and the whole points log emptied, in one transaction.
void ResetAllPoints(TDBOperator &db, const TWorkContext &ctx);

// Lists of the editors.
RowSet LoadLevelChoices(TDBOperator &db);    // levelid, levelname, deflevel
RowSet LoadCategoryChoices(TDBOperator &db); // mcategoryid, mcategory, parentid, isdef
RowSet LoadPriceItems(TDBOperator &db);      // itemid, itemname
RowSet LoadIntroducerChoices(TDBOperator &db, const QString &exceptID); // memid, memname

// "MMDD" of the mask edits to "MM-DD"; nullopt when it is no day of the year. Empty stays empty.
std::optional<QString> BirthdayFromMask(const QString &digits);
// "yyyyMMdd" of the mask edits to "yyyy-MM-dd"; nullopt when it is no date. Empty stays empty.
std::optional<QString> DateFromMask(const QString &digits);

// ---- Batch cards ------------------------------------------------------------------------

struct TBatchCards {
    QString Prefix;
    QString Width;    // digits of the serial, at least 3
    QString Start;
    QString Quantity;
    QString LevelID;
    QString CategoryID;
    QString Sex;
    QString State = QStringLiteral("正常");
    QString InDate;   // "yyyy-MM-dd" or empty
    QString ExpireDate = QStringLiteral("9999-12-31");
    double Rebate = 1;
    bool AutoUpgrade = true;
};
// The card numbers of a run, first to last; refuses what the run's checks refuse.
TOutcome<QStringList> BatchCardNumbers(const TBatchCards &b);
// Creates the run in one transaction; a number already in use refuses the whole run and names
// it. `progress` is told each card made (it may keep the window painted). Returns the count.
int CreateBatchCards(TDBOperator &db, const TBatchCards &b, const std::function<void(int done, int total)> &progress = {});
