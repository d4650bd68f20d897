#pragma once
// The barcodes label scales print for weighed goods: an EAN-13 code whose first two digits
// ("20"–"29", the range kept for in-store codes) say which of the store's layouts it follows,
// then the goods' scale code, then the weight, the amount or the count, and the check digit.
// Widget-free; the counter, the purchase form and the stocktake read codes through here.
#include "Money.h"
#include "pRefusal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDBOperator;

// What the value digits of a layout mean.
enum class TScaleValueKind : int {
    Weight = 0, // grams
    Amount = 1, // fen
    Count = 2,  // pieces
};

struct TScaleLayout {
    QStringList Prefixes; // two digits each, "20".."29"
    int CodeDigits = 5;   // right after the prefix
    int ValueDigits = 5;  // right before the check digit; digits between code and value are skipped
    TScaleValueKind Kind = TScaleValueKind::Weight;

    bool operator==(const TScaleLayout &) const = default;
};

// Layouts as setup.ini keeps them: "20,21/5/5/0;23/5/5/1" (prefixes/code digits/value
// digits/kind, one layout after another). Parts that do not parse are left out.
QList<TScaleLayout> ParseScaleLayouts(const QString &text);
QString ScaleLayoutsText(const QList<TScaleLayout> &layouts);
// Refuses a layout the codes cannot follow: a prefix outside "20"–"29", no code or value
// digits, more of them than an EAN-13 code holds, a prefix two layouts share.
std::optional<TRefusal> CheckScaleLayouts(const QList<TScaleLayout> &layouts);

// The check digit of the first twelve digits of an EAN-13 code.
int Ean13CheckDigit(const QString &first12);

struct TScaleRead {
    QString ScaleCode;  // as printed, leading zeros kept
    TScaleValueKind Kind = TScaleValueKind::Weight;
    qint64 Value = 0;   // grams, fen or pieces

    double Kilograms() const { return double(Value) / 1000.0; }
    Money Amount() const { return Money::fromRaw(Value * 100); }
};

// What a scanned code says when it follows one of `layouts`: nullopt when it is no scale code
// at all (not 13 digits, or a prefix no layout has), so the caller looks it up as a barcode;
// a refusal when it has a layout's prefix but its check digit is wrong.
std::optional<TOutcome<TScaleRead>> ReadScaleBarcode(const QString &code, const QList<TScaleLayout> &layouts);

// The quantity in kilograms, to the gram, of a label that prints an amount for goods at `pricePerKg`,
// chosen so that the price times the quantity, rounded to `currencyDecimals`, gives the amount
// whenever some gram does; refuses a price of zero.
double ScaleAmountQuantity(Money amount, Money pricePerKg, int currencyDecimals = 2);

// ---- Goods units by scale code ----------------------------------------------------------
// Scale codes compare without their leading zeros: the label prints "00123" for code "123".
struct TScaleUnit {
    QString GoodsID;
    QString GUinCode;
    QString GoodsName;
    QString Unit;
    Money Retail; // saleprice1: the price per kilogram of weighed goods
};
// The unit of goods in use (any, with `includeStopped`) whose scale code is `scaleCode`,
// leaving out the units of `exceptGoodsID`.
std::optional<TScaleUnit> FindScaleUnit(TDBOperator &db, const QString &scaleCode, const QString &exceptGoodsID = {},
                                        bool includeStopped = false);

// A scanned scale label as a document line: the unit and its quantity (kilograms for a weight,
// the amount divided by the retail price for an amount, pieces for a count).
struct TScaleHit {
    TScaleUnit Unit;
    TScaleRead Read;
    double Quantity = 0;
};
// nullopt when `code` is no scale code under `layouts`; a refusal for a wrong check digit, a
// scale code no goods in use has, or an amount label of goods without a retail price.
std::optional<TOutcome<TScaleHit>> LookupScaleBarcode(TDBOperator &db, const QString &code,
                                                      const QList<TScaleLayout> &layouts);

// Weighed goods in use with a scale code, as the CSV list label scales load: a header line, then
// scale code, name, retail price per kilogram, unit; GB18030 text, CRLF line ends, by scale code.
QByteArray WeighedGoodsCsv(TDBOperator &db);
// The list written to `file` whole or not at all; nullopt when written, else why not.
std::optional<QString> WriteWeighedGoodsCsv(TDBOperator &db, const QString &file);
