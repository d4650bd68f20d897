#pragma once
// Payment (checkout) modes, other income and expense items and storage change types: the
// number proposals, the list queries, the checks before a save or a delete and the writes.
// Their list and edit forms only gather input and show what these functions answer.
//
// Numbers are digit strings compared as text. A refused save or delete writes nothing.
#include "RowSet.h"
#include "pRefusal.h"

#include <QString>
#include <QVariant>
#include <optional>

class TDBOperator;

// The editor inputs a refusal puts the focus on: the three editors name them alike. A check
// or a write answers with a refusal, or with none when accepted (and, for a write, done).
inline const QString CodeListNumberField = QStringLiteral("Edit_ID");
inline const QString CodeListNameField = QStringLiteral("Edit_Name");
inline const QString CodeListKindField = QStringLiteral("CB_InOut");

// ---- Number proposals -------------------------------------------------------------------
// The largest stored number read as an integer, plus one, with leading zeros to `width`
// digits. No stored number counts as 0; a stored number that is not an integer counts as 1.
QString NextCodeNumber(const QVariant &largest, int width);

QString ProposeCheckoutID(TDBOperator &db); // "00"
QString ProposeCostTypeID(TDBOperator &db); // "00"; "01" while there is none
QString ProposeSChangeID(TDBOperator &db);  // "00"

// ---- Payment (checkout) modes -----------------------------------------------------------
inline const QString CheckoutCashID = QStringLiteral("01");
inline const QString CheckoutStoredValueID = QStringLiteral("02");

struct TCheckoutModeRow {
    QString checkoutid;
    QString checkoutname;
    QString remark;
    bool isdef = false;   // provided by the system: keeps its name and stop flag, never deleted
    bool issale = false;
    bool isstock = false;
    bool isio = false;
    bool isfill = false;
    bool isstop = false;
};

RowSet CheckoutModeList(TDBOperator &db);
std::optional<TCheckoutModeRow> LoadCheckoutMode(TDBOperator &db, const QString &checkoutID);
// Add (`editMode` false) or update the row `row.checkoutid`. A new row gets isdef 0, isstop 0
// and ISDISPLAY = `isDisplay`; `row.isdef` is never written. Text values are trimmed.
std::optional<TRefusal> SaveCheckoutMode(TDBOperator &db, const TCheckoutModeRow &row, bool editMode, bool isDisplay = true);
// Why the mode may not be deleted (a system mode, or one a money line uses); ok() when it may.
std::optional<TRefusal> CheckoutModeDeleteCheck(TDBOperator &db, const QString &checkoutID);
// Checks again and deletes, both in one transaction.
std::optional<TRefusal> DeleteCheckoutMode(TDBOperator &db, const QString &checkoutID);

// ---- Other income and expense items -----------------------------------------------------
inline const QString CostIncome = QStringLiteral("收入");
inline const QString CostExpense = QStringLiteral("支出");

struct TCostTypeRow {
    QString id;
    QString inouttype; // name
    QString inout;     // CostIncome or CostExpense
    QString remark;
};

RowSet CostTypeList(TDBOperator &db);
std::optional<TCostTypeRow> LoadCostType(TDBOperator &db, const QString &id);
std::optional<TRefusal> SaveCostType(TDBOperator &db, const TCostTypeRow &row, bool editMode);
// An item that an income or expense entry uses may not be deleted.
std::optional<TRefusal> CostTypeDeleteCheck(TDBOperator &db, const QString &id);
std::optional<TRefusal> DeleteCostType(TDBOperator &db, const QString &id);

// ---- Storage change types ---------------------------------------------------------------
inline const QString SChangeOut = QStringLiteral("出库");
inline const QString SChangeIn = QStringLiteral("入库");
constexpr int SChangeIDMaxLength = 3;

struct TSChangeRow {
    QString schangeid;
    QString schange; // name; becomes transinfo.transtype of the change documents
    QString scinout; // SChangeOut or SChangeIn
};

RowSet SChangeList(TDBOperator &db);
std::optional<TSChangeRow> LoadSChange(TDBOperator &db, const QString &schangeID);
std::optional<TRefusal> SaveSChange(TDBOperator &db, const TSChangeRow &row, bool editMode);
// A type that an other-stock-change document carries (by its name) may not be deleted.
std::optional<TRefusal> SChangeDeleteCheck(TDBOperator &db, const QString &schangeID);
std::optional<TRefusal> DeleteSChange(TDBOperator &db, const QString &schangeID);
