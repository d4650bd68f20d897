#pragma once
// What the settings library does to the database, apart from its windows: operators and their
// rights, the clearing of business records, the shop's own data and the event log query.
// Database failures throw DbError; a refused change returns its reason and leaves the
// database as it was.
#include "pRefusal.h"
#include "RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class TDBOperator;

// ---- Rights ---------------------------------------------------------------------------
// The right that lets an operator manage operators (CommandId::OperatorManagement) must always
// stay with somebody.

// One grantable command: the group of the main menu it belongs to, an optional sub-group
// (the buttons inside one window), its code and what the operator sees.
struct TRightEntry {
    QString group;
    QString subGroup;
    int code = 0;
    QString caption;
};
// Every command code an operator can be granted, grouped as the main menu groups them.
const QList<TRightEntry> &RightEntries();

// The lines of an operinfo.rights text: trimmed, empty lines dropped.
QStringList SplitRights(const QString &rightsText);
// The stored form: one code per line, without repeats, numeric codes in ascending order.
QString JoinRights(const QStringList &codes);

// ---- Operators ------------------------------------------------------------------------
// The operator list (operid, opername, isdef by number) and one operator's stored row
// (opername, psw, rights, isdef; empty when there is none).
RowSet LoadOperatorList(TDBOperator &db);
RowSet LoadOperatorRow(TDBOperator &db, const QString &operID);

struct TOperatorInput {
    bool isNew = false;
    QString operID;   // surrounding blanks are dropped
    QString operName; // surrounding blanks are dropped
    bool isDef = false;
    // A new operator always gets the password typed (empty is allowed); an existing one
    // keeps the stored password unless changePassword is set.
    bool changePassword = false;
    QString password;
    QString confirm; // must repeat password
    QStringList rights;
};

// What operator management refuses. A refusal of the operator's own fields names the input
// of the operator form that gets the focus.
namespace OperText {
inline const QString EmptyID = QStringLiteral("请输入操作员编号！");
inline const QString EmptyName = QStringLiteral("请输入操作员名称！");
inline const QString PasswordMismatch = QStringLiteral("两次输入的密码不一致！");
inline const QString DuplicateID = QStringLiteral("操作员编号已经存在！");           // adding one that exists
inline const QString UnknownOperator = QStringLiteral("该操作员已不存在！");         // editing or removing one that does not
inline const QString NoManagerLeft = QStringLiteral("至少要保留一个拥有“操作员管理”权限的操作员！");
inline const QString LastOperator = QStringLiteral("至少要保留一个操作员！");       // nobody could log in any more
inline const QString DeleteSelf = QStringLiteral("不能删除当前登录的操作员！");     // logged in on this workstation
inline const QString InUse = QStringLiteral("该操作员已有业务记录，不能删除！可以取消其全部权限。");
} // namespace OperText

// Adds or changes one operator in one transaction: the password goes in only as a hash,
// the rights one code per line. With a non-empty actorID the change is logged under it.
std::optional<TRefusal> SaveOperator(TDBOperator &db, const TOperatorInput &input, const QString &actorID = {});
// Removes an operator in one transaction, unless it is currentOperID, the last operator, the
// last holder of the operator-management right, or named by business records (whose lists
// join the operator's name and would lose those rows).
std::optional<TRefusal> DeleteOperator(TDBOperator &db, const QString &operID, const QString &currentOperID);

// ---- Clearing the business records ----------------------------------------------------
// Rows removed per table, in the order cleared.
using TClearReport = QList<QPair<QString, int>>;

// Empties documents and their lines, money lines, payments, stored-value and points logs,
// the shift log, parked counter lines and the event log, in one transaction. Master data
// stays; what was only a running total of the removed records goes back to zero with them:
// member stored value, points and total spent, supplier prepayments, stock counts and the
// last-sale dates. The clearing itself is the first line of the new event log.
TClearReport ClearBusinessData(TDBOperator &db, const QString &actorID = {});

// DBBackDirectory/yyyyMMddHHmm-before-clear.fbk for `now`, with "-2", "-3", ... added when an
// earlier clearing of the same minute left its file there: that one may hold the only copy.
QString BeforeClearBackupPath(const QString &backupDirectory, const QDateTime &now);

// ---- The shop's own data --------------------------------------------------------------
struct TCompanyInfo {
    QString name;
    QString address;
    QString tel;
    QString receiptLines; // lines separated by '\n'

    bool operator==(const TCompanyInfo &) const = default;
};
// The row of ID 1; empty fields when there is none yet.
TCompanyInfo LoadCompanyInfo(TDBOperator &db);
// Writes the row of ID 1 (created when missing); blanks around the fields are dropped.
void SaveCompanyInfo(TDBOperator &db, const TCompanyInfo &info);

// ---- Event log ------------------------------------------------------------------------
// Log lines of the days from..to (both included) whose text, operator identifier or operator
// name contains `text` (any letter case; blanks around it ignored; empty finds all), newest
// first. Fields: ID, EVENTDATE, OPERID, OPERNAME, CONTEXT. Lines of removed operators stay.
RowSet QueryLog(TDBOperator &db, const QDate &from, const QDate &to, const QString &text);
