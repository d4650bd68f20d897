#pragma once
// Rules of the front counter: finding goods and members from what the cashier types or scans,
// the price a line sells at, and the line table handed to the settlement dialog. Everything
// here runs without a window; the counter form only gathers keys and shows the results.
#include "Money.h"
#include "RowSet.h"
#include "pPromotion.h"
#include "pRefusal.h"
#include "pScaleBarcode.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class TDBOperator;
class TGridModel;

// Refusals the cashier must read are thrown as TRefused: the message is shown as it is.

// One sellable unit of a goods item.
struct TPosGoods {
    QString GoodsID;
    QString GUinCode;
    QString GoodsName;
    QString Unit;
    QString BarCode;
    QString Spec;
    double CRates = 1;
    Money CostPrice;
    Money SalePrice[4]; // saleprice1 (retail) .. saleprice4
    int Integral = 0;   // points rule: -1 none, 0 by money, n >= 1 per base unit
    QString CategoryID;
    bool NoRebate = false;   // norebate: the cashier may not change the discount, no rate applies
    bool NoMPrice = false;   // nomprice: the cashier may not change the price, no special price applies
    Money LowestPrice;       // lowestprice of the unit: the floor of what the cashier types
    bool IsStorage = true;
    bool IsBase = false;
    double StorageCount = 0; // in the counter's storage
};

// Goods units for what the cashier typed: an exact barcode, then an exact goods number (all
// its units, base unit first), then goods whose simple code, name or number contains the
// text. Stopped goods are never offered. Empty when nothing matches.
QList<TPosGoods> FindSaleGoods(TDBOperator &db, const QString &text, const QString &storageID);

// A scanned scale label: the goods unit with the label's scale code (its stock in `storageID`)
// and what the label says. nullopt when the code is no scale code under `layouts`; a refusal
// for a wrong check digit or a scale code no goods in use has.
struct TPosScaleGoods {
    TPosGoods Goods;
    TScaleRead Read;
};
std::optional<TOutcome<TPosScaleGoods>> FindScaleSaleGoods(TDBOperator &db, const QString &code,
                                                           const QList<TScaleLayout> &layouts, const QString &storageID);

struct TPosMember {
    QString MemID;
    QString MemName;
    QString State;
    QString Tel;
    QString BirthdayType; // "", "公历", "农历"
    QString Birthday;     // "MM-DD" or empty
    QString LevelName;
    QString Remark;
    bool IsDef = false;   // the walk-in customer
    int UsePrice = 1;     // which sale price applies: 1 retail, 2 member, 3 wholesale, 4
    Money Balance;        // stored value
    int Integral = 0;
    double LevelRate = 1;  // memlevel.mrebate of the member's level
    double MemberRate = 1; // memberinfo.MemRebate
};

inline const QString MemberStateNormal = QStringLiteral("正常");

// The staff the counter offers: those in service, by number (staffid, staffname).
RowSet LoadCounterStaff(TDBOperator &db);

// The walk-in customer (memberinfo.IsDef = 1); a refusal when the database has none.
TPosMember DefaultMember(TDBOperator &db);
// The member with this card number, or else with this telephone number. Refuses an unknown
// card, a telephone shared by several members, and a card whose state is not "正常".
TPosMember FindMember(TDBOperator &db, const QString &cardOrTel);

// Whether `today` is the member's birthday, on the solar or the lunar calendar as the member
// keeps it.
bool IsBirthday(const TPosMember &member, const QDate &today);

// The list price of a unit for a customer: the retail price for the walk-in customer; for a
// card holder the price kind the member uses, falling back to retail when that price is not set.
Money LinePrice(const TPosGoods &goods, const TPosMember &member);

// ---- Promotions at the counter --------------------------------------------------------
// The price a line sells at `at`: the best of the list price, the promotions in force and
// the member's rates (BestLinePrice).
TLinePrice PosLinePrice(const TPromoRules &rules, const TPosGoods &goods, const TPosMember &member, const QDateTime &at);

// The rules in force, loaded once per minute and on a new day rather than per line.
class TPosPromotions {
public:
    const TPromoRules &rules(TDBOperator &db, const QDateTime &now);
    // The next call loads again (after the promotions were changed).
    void invalidate() { m_loaded = {}; }
    QDateTime loadedAt() const { return m_loaded; }

private:
    TPromoRules m_rules;
    QDateTime m_loaded;
};

// What the cashier typed as a quantity or a line discount. Refuses text that is not a number,
// zero and negative values; a discount is a rate above 0 up to 1 (0.9 = 10 % off).
double ParseQuantity(const QString &text);
double ParseRebate(const QString &text);

// ---- The line table handed to the settlement dialog ------------------------------------
// Its fields, as the settlement dialog reads them.
QStringList PosLineFields();
// Adds `num` of the unit at `price`, or adds to an equal line (same unit, price, discount and
// promotion, not changed by hand) when `merge` is on. Returns the row. The amounts use
// `currencyDecimals` places. The line's remark names the promotion that gave its price.
int AddPosLine(TGridModel &lines, const TPosGoods &goods, const TLinePrice &price, double num, bool merge,
               int currencyDecimals = 2);
int AddPosLine(TGridModel &lines, const TPosGoods &goods, Money price, double num, bool merge, int currencyDecimals = 2);
// The line of a scale label, never merged with another: a weight sells its kilograms, a count
// its pieces; an amount sells amount / price to the gram and the line's money is the label's
// amount to the fen. Refuses an amount label of goods selling at 0.
int AddScaleLine(TGridModel &lines, const TPosGoods &goods, const TLinePrice &price, const TScaleRead &read,
                 int currencyDecimals = 2);
// Gives a line not changed by hand a new price (another customer, another moment).
void RepricePosLine(TGridModel &lines, int row, const TLinePrice &price, int currencyDecimals = 2);
// What the cashier types on a line: a discount (refused for norebate goods) or a unit price
// (refused for nomprice goods); either is refused when it sells below the lowest sale price.
// The line then carries no promotion and keeps its price when the customer changes.
void SetPosLineRebateByHand(TGridModel &lines, int row, double rebate, int currencyDecimals = 2);
void SetPosLinePriceByHand(TGridModel &lines, int row, Money price, int currencyDecimals = 2);
// What the cashier typed as a unit price: a number of at least 0.
Money ParsePrice(const QString &text);
void SetPosLineQuantity(TGridModel &lines, int row, double num, int currencyDecimals = 2);
void SetPosLineRebate(TGridModel &lines, int row, double rebate, int currencyDecimals = 2);
Money PosLinesTotal(const TGridModel &lines);
// Base units of a goods item in the table, optionally leaving one row out.
double PosGoodsQuantity(const TGridModel &lines, const QString &goodsID, int exceptRow = -1);

// Refuses selling `wanted` base units when the store does not sell below its stock and the
// goods keeps stock.
void CheckSaleStock(const TPosGoods &goods, double wanted, bool allowZeroStock);
// The stock of a goods item in a storage.
double GoodsStock(TDBOperator &db, const QString &goodsID, const QString &storageID);
