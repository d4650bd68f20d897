#pragma once
// Rules of the purchase document screen and the goods picker that need no window: the goods
// look-ups, the checks before a document goes to the settlement, and the line arithmetic.
#include "Money.h"
#include "RowSet.h"
#include "pRowPage.h"
#include "pRefusal.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class TDBOperator;

// Rows the look-up offers at most; a short text such as two initials matches thousands of
// goods in a large catalogue, and nobody picks from more than a screenful or two.
constexpr int StockLookupLimit = 200;

// The goods look-up of the purchase form: units of goods that keep stock and are in use whose
// goods number, name, simple code or unit barcode contains `text` (any letter case). One row
// per unit with goodsid, goodsname, simplecode, costprice, unit, barcode, spec, inprice,
// CRates, guincode, isbase and storagecount (null when the goods has no stock row in
// `storageID`); ordered by goods number, base unit first, at most `limit` rows (0: no limit).
// The text is bound as a parameter.
RowSet LookupGoods(TDBOperator &db, const QString &text, int limit,
                   const QString &storageID = QStringLiteral("001"));
// The same answer from the statements alone, without the in-memory index.
RowSet LookupGoodsByStatement(TDBOperator &db, const QString &text, int limit,
                   const QString &storageID = QStringLiteral("001"));
// The look-up's row of exactly one unit (a scale label names its unit): empty when the unit's
// goods does not keep stock or is not in use.
RowSet LookupGoodsUnit(TDBOperator &db, const QString &guincode, const QString &storageID = QStringLiteral("001"));

// The lists the purchase form offers: every supplier by number, the staff in service by
// number, the units of one goods item in the order they were stored.
RowSet LoadPurchaseSuppliers(TDBOperator &db);
RowSet LoadActiveStaff(TDBOperator &db);
RowSet GoodsUnitRows(TDBOperator &db, const QString &goodsID);
// The supplier's prepayment as it stands now (zero for an unknown supplier).
Money SupplierBalance(TDBOperator &db, const QString &supplierID);

// What the goods picker offers; its `Tag` is the number.
enum class TPickerGoods : int {
    InUse = 0,            // every goods item in use
    Stocked = 1,          // only goods that keep stock
    StockedBaseUnits = 2, // as Stocked, base units only
};

// The direction of a purchase document; the purchase form's `Tag` is the number, and it is
// also the sign of every stored amount.
enum class TStockDirection : int { Purchase = 1, Return = -1 };

// The goods picker's query, limited as `offer` says, the rows of `page` only. `text` is matched as typed (contains) against number, name, simple code and
// barcode; `categoryID` limits to that category and its sub-categories (empty: all).
// Columns: every goodsinfo column plus unit, barcode, spec, inprice, CRates, saleprice1..4,
// lowestprice, guincode, isbase and storagecount. Ordered by goods number.
RowSet PickerGoods(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID,
                   const QString &storageID, const TRowPage &page = {});
// How many rows PickerGoods gives for the whole result.
int CountPickerGoods(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID);
// The same answer from the statement alone, without the in-memory index.
RowSet PickerGoodsByStatement(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID,
                   const QString &storageID, const TRowPage &page );

// What is missing before a purchase document can be settled, in the order the form asks.
// The field is "Supplier", "Staff" or "Lines".
std::optional<TRefusal> ValidateStockDoc(const QString &supplierID, const QString &staffID, int lineCount);

// A quantity or a unit price as typed into the entry boxes or the line grid: a finite number
// that is not negative. nullopt refuses the entry (text that is not a number, a negative value,
// nothing at all).
std::optional<double> ParseQuantity(const QVariant &value);
std::optional<Money> ParsePrice(const QVariant &value);

// Line amount: quantity x unit price x rebate (1 on purchases), exact to Money's four places.
Money LineAmount(double quantity, Money price, double rebate = 1.0);
// The quantity in base units of a line.
double FactQuantity(double quantity, double rates);

// Whether a document code is stored already (another workstation with the same local flag got
// there first): the form then needs a new code before the next save.
bool TransCodeTaken(TDBOperator &db, const QString &code);

// The money of a stored purchase document for its printout: "应收金额" (the amount),
// "支付金额", "优惠金额", "本单欠款" (still owed on it) and "累计欠款" (owed to its supplier
// on every document). Empty when the code is not stored (a preview before the save).
QVariantMap StoredPurchaseMoney(TDBOperator &db, const QString &code);
