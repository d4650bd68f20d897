#pragma once
// Shared business functions every library compiles in. Each one that reads or writes the
// database takes the library's TDBOperator first; the overload without it works on this
// library's DBOperator(). None of them begins or ends a transaction: a caller that saves
// several rows wraps the calls in its own.
#include "pRefusal.h"
#include "Money.h"
#include "RowSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class TDBOperator;

// The operator's rights, one command code per line of operinfo.rights; nullopt when the
// operator's row does not exist.
std::optional<QStringList> LoadOperRights(const QString &operID);
std::optional<QStringList> LoadOperRights(TDBOperator &db, const QString &operID);

// Appends one line to the event log, dated now.
void WriteSysLog(const QString &operID, const QString &text);
void WriteSysLog(TDBOperator &db, const QString &operID, const QString &text);

// "YYYY-MM-DD HH:MM:SS" of now, the layout every stored date-time uses.
QString NowText();

// ---- Document codes -------------------------------------------------------------------
// A code is prefix + date "yyMMdd" + a workstation flag + a zero-padded serial
// (three digits for documents and payments, two for stored-value codes). The code is
// computed, not reserved: insert its row in the same transaction before asking again.

// Thrown when the serials of a prefix, day and workstation are used up. Nothing is stored;
// the save that asked for the code must stop. A refusal like any other: shown as it is.
class CodeRangeError : public TRefused {
public:
    explicit CodeRangeError(const QString &message)
        : TRefused(message) {}
};

// Document codes are prefix + yyMMdd + workstation flag + serial: three digits for documents
// and payments, two for stored-value records, then longer serials that keep text order (see
// CodeSerialText in pCommon.cpp), so nothing stops at the 1000th sale or the 100th recharge.
inline constexpr int CodeSerialStages = 3; // 3 digits: up to 99 999 codes a day; 2: up to 9 999
// The serial text of number `n` (from 1); empty beyond CodeSerialLimit.
QString CodeSerialText(qint64 n, int width);
// The number of a serial text, -1 when it is none of this width's.
qint64 CodeSerialNumber(const QString &serial, int width);
qint64 CodeSerialLimit(int width);

// The overloads with `localFlag` use that workstation flag; rules code passes the one of its
// TWorkContext (or of the document it stores), so the code and the stored fromflag agree.
QString NewTransCode(TDBOperator &db, const QString &prefix, const QDate &date, const QString &localFlag);
QString NewPayCode(TDBOperator &db, const QString &prefix, const QDate &date, const QString &localFlag);
QString NewFillCode(TDBOperator &db, const QString &prefix, const QDate &date, const QString &localFlag);
QString NewTransCode(TDBOperator &db, const QString &prefix, const QDate &date); // transinfo
QString NewTransCode(const QString &prefix, const QDate &date);
QString NewPayCode(TDBOperator &db, const QString &prefix, const QDate &date); // paymenttransinfo
QString NewPayCode(const QString &prefix, const QDate &date);
QString NewFillCode(TDBOperator &db, const QString &prefix, const QDate &date); // fillmoneylog
QString NewFillCode(const QString &prefix, const QDate &date);

// ---- Goods and stock ------------------------------------------------------------------
// goodsinfo.isstorage of the goods; false for a service item and for an unknown goods id.
bool IsStorageGoods(TDBOperator &db, const QString &goodsID);
bool IsStorageGoods(const QString &goodsID);

// Adds a signed change to the goods' count in one storage, creating the stock row when the
// goods was never kept there. Goods that keep no stock are left alone. Counts may go negative.
void UpdateStockCount(TDBOperator &db, const QString &storageID, const QString &goodsID, double change);
void UpdateStockCount(const QString &storageID, const QString &goodsID, double change);

// goodsinfo.lastsale := dateText.
void SetLastSaleDate(TDBOperator &db, const QString &goodsID, const QString &dateText);
void SetLastSaleDate(const QString &goodsID, const QString &dateText);

// The moving average cost of the goods after a receipt of `quantity` base units worth `money`
// (both negative for a return), from the stock over all storages before the receipt and the
// current cost price. The caller stores it, or the line's unit price when it is negative.
Money NewAverageCost(TDBOperator &db, const QString &goodsID, Money money, double quantity);
Money NewAverageCost(const QString &goodsID, Money money, double quantity);

// x rounded to `decimals` places (half away from zero); x itself when x is 0 or decimals < 0.
double RoundDecimals(int decimals, double x);
// Money keeps four places, so more than four leaves it as it is.
Money RoundDecimals(int decimals, Money x);

// ---- Defaults for new documents -------------------------------------------------------
// The payment mode marked isdefpay, or "01" (cash) when none is marked.
QString DefaultCheckoutID(TDBOperator &db);
QString DefaultCheckoutID();
// The supplier / staff member marked isdef, or empty.
QString DefaultSupplierID(TDBOperator &db);
QString DefaultSupplierID();
QString DefaultStaffID(TDBOperator &db);
QString DefaultStaffID();

// ---- The store ------------------------------------------------------------------------
// The rows of companyinfo in ID order, as the printed documents take them.
RowSet CompanyInfoRows(TDBOperator &db);
// The store's name (row 1), trimmed; empty when there is none.
QString CompanyName(TDBOperator &db);

// ---- Balances and members -------------------------------------------------------------
// What is still open on the partner's purchase ("采购%") or sale ("销售%") documents:
// amounts less discounts less payments; 0 when there is none.
Money SupplierArrears(TDBOperator &db, const QString &supplierID);
Money SupplierArrears(const QString &supplierID);
Money CustomerArrears(TDBOperator &db, const QString &customerID);
Money CustomerArrears(const QString &customerID);

// For a member with AutoUpgrade on: the highest level whose updatepoint its lifetime points
// reach, whether that is up or down. No reachable level leaves the member as it is.
void UpgradeMemberLevel(TDBOperator &db, const QString &memID);
void UpgradeMemberLevel(const QString &memID);

// ---- Category rows --------------------------------------------------------------------
// One category as the trees show it; the root's parent id is "0".
struct TCategoryRow {
    QString ID;
    QString Name;
    QString ParentID;
};
using TCategoryRows = QList<TCategoryRow>;

enum class TCategoryKind {
    Goods,  // goodscategory: categoryid, category, parentid
    Member, // memcategory: mcategoryid, mcategory, parentid
};

// This library's category rows, in display order (dspidx desc, id, parent id).
TCategoryRows &CategoryRows();
// Replaces CategoryRows() with the rows of the database.
void LoadCategoryRows(TDBOperator &db, TCategoryKind kind = TCategoryKind::Goods);
void LoadCategoryRows(TCategoryKind kind = TCategoryKind::Goods);

// Moves a goods category up (step > 0) or down (step < 0) in display order; the order never
// goes below 0.
void BumpCategoryOrder(TDBOperator &db, const QString &categoryID, int step);
void BumpCategoryOrder(const QString &categoryID, int step);

// ---- Small helpers of the rules files -------------------------------------------------
class SqlArgs;
class RowSet;
class QVariant;
// Whether a number is made of the digits 0-9 only (and not empty): the numbers of every
// master table are.
bool IsDigitsOnly(const QString &text);
// How a yes/no travels to a SMALLINT flag column, and how it is read back (non-zero is yes).
inline int FlagValue(bool on) { return on ? 1 : 0; }
bool FlagOf(const QVariant &value);
bool FlagOf(const RowSet &rows, const char *column, int row = 0);
// Whether the query gives at least one row.
bool RowExists(TDBOperator &db, const QString &sql, const SqlArgs &args);
