#pragma once
// Goods items and their units: the number proposals, the checks before a save, the save of an
// item with all its units in one transaction, the delete checks and the goods list query.
// The goods forms only gather input and show what these functions answer.
#include "pRefusal.h"
#include "Money.h"
#include "RowSet.h"
#include "pRowPage.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class TDBOperator;

// One selling unit of a goods item, as the editor's unit list holds it.
struct TGoodsUnit {
    QVariant ID;          // goodsunitdetail.ID; null for a unit not stored yet
    QString guincode;     // empty for a unit not stored yet: the save numbers it
    QString unit;
    QString spec;
    QString barcode;
    double crates = 1;    // base units in one of this unit; 1 for the base unit
    Money inprice;
    Money saleprice1;     // retail
    Money saleprice2;     // member
    Money saleprice3;     // wholesale
    Money saleprice4;     // never set by the editor: stored as 0
    Money lowestprice;
    int isbase = 0;       // 1 for the base unit
    bool isweigh = false; // "计重商品": sold by weight from the scale's labels
    QString scalecode;    // the goods' number in scale barcodes; empty: none

    bool isStored() const { return ID.isValid() && !ID.isNull() && !ID.toString().isEmpty(); }
};

// Everything the goods editor saves.
struct TGoodsInput {
    bool isNew = true;    // add a goods item; false: update the stored item `goodsid`
    QString goodsid;
    QString goodsname;
    QString simplecode;
    QString categoryid;
    QString placeoforigin;
    QString remark;
    int integral = 0;     // points a sale earns
    Money costprice;
    double mincount = 0;  // stock floor
    int isstorage = 1;    // 0 no stock kept, 1 stock kept
    bool isstop = false;
    bool norebate = false;
    bool nomprice = false;
    bool issplit = false;
    bool ishandsel = false;
    bool ischange = false;
    int ichange = 0;      // points for one unit when exchanged
    QList<TGoodsUnit> units;

    // Index of the first unit with a non-zero isbase, -1 when there is none.
    int baseRow() const;
};

// The goods editor's inputs a refusal puts the focus on (their object names). A refusal about
// a unit other than the base unit names the unit grid and the unit's row in it.
namespace GoodsField {
inline const QString Name = QStringLiteral("edtName");
inline const QString Number = QStringLiteral("edtNumber");
inline const QString BaseUnit = QStringLiteral("edtBaseUnit");
inline const QString Category = QStringLiteral("cmbCategory");
inline const QString ExchangePoints = QStringLiteral("spnChange");
inline const QString Barcode = QStringLiteral("edtBarcode");
inline const QString ScaleCode = QStringLiteral("edtScaleCode");
inline const QString CostPrice = QStringLiteral("edtCostPrice");
inline const QString Retail = QStringLiteral("edtRetail");
inline const QString Units = QStringLiteral("gridUnits");
} // namespace GoodsField

// ---- Numbering ------------------------------------------------------------------------
// The serial of a unit code: at least two digits ("01", "09", "100").
QString UnitSerialText(qint64 serial);
// The goods number proposed for a new item on the workstation with this local flag: the flag
// as a plain integer ("01" gives "1"; not a number gives "1") followed by one more than the
// highest serial stored after that prefix, at least three digits: "1001", after "1999" "11000".
QString NextGoodsID(TDBOperator &db, const QString &localFlag);
// The largest unit serial stored for the goods item, 0 when it has no unit yet.
qint64 GetInCode(TDBOperator &db, const QString &goodsID);
// The code of a unit added to a stored goods item: number + one more than the largest serial.
QString NextUnitCode(TDBOperator &db, const QString &goodsID);
// The initials of a goods name, at most as many characters as the name has.
QString ProposeSimpleCode(const QString &goodsName);

// ---- Checks and save ------------------------------------------------------------------
// The goods item, if any, whose unit carries this barcode, leaving out `exceptGoodsID`'s own
// units. Empty barcodes belong to nobody.
std::optional<QString> BarcodeOwner(TDBOperator &db, const QString &barcode, const QString &exceptGoodsID);
// The goods item, if any, whose unit carries this scale code (leading zeros aside), leaving out
// `exceptGoodsID`'s own units.
std::optional<QString> ScaleCodeOwner(TDBOperator &db, const QString &scaleCode, const QString &exceptGoodsID);
// Every refusal of a save, in the order the operator meets them; reads the database for the
// number and barcodes already in use.
std::optional<TRefusal> CheckGoods(TDBOperator &db, const TGoodsInput &in);
// Checks, then writes the goods row and every unit in one transaction. A refusal writes
// nothing and is returned; a database failure rolls everything back and throws DbError.
// New units of a new item are numbered by their position (number + "01", "02", ...), new
// units of a stored item by GetInCode + 1 each; stored units keep their code and isbase.
std::optional<TRefusal> SaveGoods(TDBOperator &db, const TGoodsInput &in);

// A stored goods item with its units (base unit first, isbase read as its absolute value).
std::optional<TGoodsInput> LoadGoods(TDBOperator &db, const QString &goodsID);
QList<TGoodsUnit> LoadGoodsUnits(TDBOperator &db, const QString &goodsID);

// ---- Deleting -------------------------------------------------------------------------
// False once any document line refers to the goods item.
bool CanDeleteGoods(TDBOperator &db, const QString &goodsID);
// The units and the goods row, in one transaction; DbError after a rollback.
void DeleteGoods(TDBOperator &db, const QString &goodsID);
// True once a document line refers to this unit of the goods item.
bool UnitInUse(TDBOperator &db, const QString &goodsID, const QString &guincode);
// Deletes one stored unit at once, on its own.
void DeleteStoredUnit(TDBOperator &db, const QVariant &unitID);

// ---- The goods list -------------------------------------------------------------------
enum class TGoodsState { InUse = 0, Stopped = 1, All = 2 };
// "%" for all categories, else the category number followed by "%", upper-cased, so that a
// category takes in its sub-categories.
QString CategoryFilter(const QString &categoryID);
// Goods with their base unit and category name whose number, name, simple code or barcode
// contains `text` (trimmed, any case), in the categories matching `categoryFilter`; the rows
// of `page` only.
RowSet SearchGoods(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state,
                   const TRowPage &page = {});
// How many rows SearchGoods gives for the whole result.
int CountGoods(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state);
// The same answers from the statements alone, without the in-memory index.
int CountGoodsByStatement(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state);
RowSet SearchGoodsByStatement(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state,
                   const TRowPage &page = {});
