#pragma once
// Rules of the storage documents that need no window: stocktaking ("PD"), other stock changes
// ("QT"), split and assembly ("CF"), the storage document query and the removal of a storage
// document. Every save and removal runs in one transaction of its own: a refusal (TRefused) or
// a failing statement (DbError) leaves nothing behind.
//
// Quantities of a line are in the line's unit; the stock moves in base units, the quantity
// times the unit's conversion rate, signed by the direction of the document.
#include "Money.h"
#include "RowSet.h"
#include "pRefusal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class TDBOperator;
struct TWorkContext;

// ---- Entry checks ---------------------------------------------------------------------

// A counted or moved quantity as typed: a finite number, not negative, with at most
// `decimals` decimals (the quantity decimals of the settings). nullopt refuses the entry.
std::optional<double> ParseCountQuantity(const QVariant &value, int decimals);

// ---- Goods of the storage screens -----------------------------------------------------

enum class TStorageGoodsKind {
    Counted,   // stocktaking and other changes: goods that keep stock and are in use
    Splitable, // split and assembly: goods that keep stock and are marked "允许拆装"
};

// Rows the goods look-ups of the storage screens offer at most.
constexpr int StorageLookupLimit = 200;

// Base units of the goods whose number, name, simple code or base barcode contains `text`
// (any letter case; blank text finds nothing). Columns: every goodsinfo column, unit, barcode,
// spec, inprice, saleprice1, guincode, crates and storagecount (null without a stock row in
// `storageID`). Ordered by goods number, at most `limit` rows.
RowSet LookupStorageGoods(TDBOperator &db, const QString &text, const QString &storageID, TStorageGoodsKind kind,
                          int limit = StorageLookupLimit);
// The same row of exactly one goods item (a scale label names it): empty when it is not one
// of `kind`.
RowSet StorageGoodsByID(TDBOperator &db, const QString &goodsID, const QString &storageID, TStorageGoodsKind kind);

// The units of one goods item, in the order they were made (the base unit is one of them).
RowSet GoodsUnits(TDBOperator &db, const QString &goodsID);

// Staff in service ("select * from StaffInfo where isstop=0"), by number.
RowSet ActiveStaff(TDBOperator &db);

// ---- Stocktaking ----------------------------------------------------------------------

// One row of the count list.
struct TCountRow {
    QString GoodsID;
    QString GoodsName;
    QString Unit;
    QString Spec;
    QString Barcode;
    QString GUinCode;
    double CRates = 1;   // base units per unit of the row
    Money CostPrice;     // per unit of the row: goods cost price x rate
    double BookBase = 0; // stock on the books when the row was made, in base units
    double PDCount = 0;  // counted, in units of the row

    // Book quantity in units of the row.
    double StorageCount() const;
    double CYCount() const;      // counted - book
    Money CYMoney() const;       // cost price x difference
    // The stock correction in base units: counted x rate - book.
    double FactNum() const;
};

// A row for goods found by a look-up or handed over by the picker: `unit` is a row of
// GoodsUnits (or any row with guincode, unit, spec, barcode and crates), `stockBase` the stock
// in base units, `goodsCost` the goods' cost price per base unit.
TCountRow MakeCountRow(const QString &goodsID, const QString &goodsName, const RowSet &unit, int unitRow,
                       Money goodsCost, double stockBase, double counted);

// What the batch fill lists: the goods with a stock row in the storage, in use, keeping stock;
// all of them or those of exactly one category (sub-categories not included).
struct TBatchScope {
    QString StorageID;
    QString CategoryID; // empty: every category
};

// One page of the batch fill in goods order: the rows after goods number `after` (empty: from
// the first), at most `limit`. Each row is counted as 0 in the base unit.
QList<TCountRow> BatchCountPage(TDBOperator &db, const TBatchScope &scope, const QString &after, int limit);

// Number of goods and total stock and stock value (at cost) the whole batch fill lists.
struct TBatchTotals {
    int Rows = 0;
    double Book = 0;
    Money Value;
};
TBatchTotals BatchCountTotals(TDBOperator &db, const TBatchScope &scope);

struct TStocktakingDoc {
    QString TransCode; // proposed code; a fresh one is taken when it is empty or stored already
    QString TransDate; // "YYYY-MM-DD HH:MM:SS"
    QString StaffID;
    QString Remark;
    QList<TCountRow> Rows;
};

// The checks before the confirmation, in the order the form asks: the person in charge, a
// list that is not empty, each goods item once.
std::optional<TRefusal> CheckStocktaking(const TStocktakingDoc &doc);

// Stores the header, one line per row and the corrections of the stock of ctx.ShopID.
// Returns the code stored.
QString SaveStocktaking(TDBOperator &db, const TWorkContext &ctx, const TStocktakingDoc &doc);

// ---- Other stock changes --------------------------------------------------------------

struct TChangeType {
    QString SChangeID;
    QString SChange; // stored as the document type
    QString SCInOut; // "出库" or "入库"
    // -1 for a stock out, +1 otherwise.
    int Sign() const;
};
QList<TChangeType> ChangeTypes(TDBOperator &db);

struct TChangeLine {
    QString GoodsID;
    QString GUinCode;
    double CRates = 1;
    Money Price; // per unit of the line
    double Num = 0; // in units of the line, unsigned

    Money NMoney() const;
    double FactNum() const; // unsigned, base units
};

struct TOtherChangeDoc {
    QString TransCode;
    QString TransDate;
    QString StaffID;
    QString ChangeTypeID; // the direction is the type's as stored when the document is saved
    QString Remark;
    QList<TChangeLine> Lines;
};

std::optional<TRefusal> CheckOtherChange(const TOtherChangeDoc &doc);
QString SaveOtherChange(TDBOperator &db, const TWorkContext &ctx, const TOtherChangeDoc &doc);

// ---- Split and assembly ---------------------------------------------------------------

struct TSplitLine {
    QString GoodsID;
    QString GUinCode; // the goods' base unit
    double CRates = 1;
    Money Cost;       // unit cost as typed; recorded only
    double Num = 0;   // unsigned

    double FactNum() const;
};

struct TSplitDoc {
    QString TransCode;
    QString TransDate;
    bool Assembly = false; // false: "商品拆分"
    QString StaffID;
    QString Remark;
    TSplitLine Main;
    QList<TSplitLine> Components;
};

// "商品拆分" / "商品组装", and the stored type "拆装【…】".
QString SplitKindText(bool assembly);
QString SplitTransType(bool assembly);

std::optional<TRefusal> CheckSplit(const TSplitDoc &doc);
QString SaveSplit(TDBOperator &db, const TWorkContext &ctx, const TSplitDoc &doc);

// ---- Storage document query and removal -----------------------------------------------

// Modes of the storage document query.
enum class TStorageDocKind { OtherChange = 0, Stocktaking = 1, Transfer = 2, SplitAssembly = 3 };

// Documents of a kind in the storage dated from..to (days), whose code contains `codeText`.
RowSet QueryStorageDocs(TDBOperator &db, TStorageDocKind kind, const QDate &from, const QDate &to,
                        const QString &codeText, const QString &storageID);
// Lines of one document; for split and assembly only the component lines.
RowSet StorageDocLines(TDBOperator &db, TStorageDocKind kind, const QString &transCode);

// Removes a storage document and takes its stock changes off again, in the storage the
// document was made for; logs the removal with the reason. Refuses a blank reason, a document
// that does not exist and one that is not a storage document.
void RemoveStorageDoc(TDBOperator &db, const TWorkContext &ctx, const QString &transCode, const QString &reason);

// ---- Small reads of the storage screens -------------------------------------------------

// The shop's row of companyinfo, for the printed documents.
RowSet CompanyInfo(TDBOperator &db);
// The name of a storage, empty when it has none.
QString StorageName(TDBOperator &db, const QString &storageID);
