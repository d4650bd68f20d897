#pragma once
// Promotion rules as the counter applies them, and the one function that prices a goods line.
//
// How the families combine (also written down in docs/ARCHITECTURE.md): every source of a
// lower price gives its own candidate for the line, and the line takes the lowest one; nothing
// is stacked on anything else.
//   - the customer's own list price (retail, or the member's price kind) is where it starts;
//   - a goods rule in force gives its special price for that goods unit;
//   - a category rule in force on the goods' category or any category above it, and a
//     whole-store rule in force, give the retail price times their rate;
//   - a card holder's level rate (memlevel.mrebate) and own rate (memberinfo.MemRebate) give
//     the retail price times that rate.
// On equal prices the earlier source in that list wins, and within a family the older rule.
// `nomprice` goods take no special price, `norebate` goods no rate; gift lines keep their
// price. The lowest sale price (lowestprice) bounds only what the cashier types by hand.
#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <array>

class TDBOperator;

inline const QString PromoFamilyGoods = QStringLiteral("商品促销");
inline const QString PromoFamilyCategory = QStringLiteral("分类促销");
inline const QString PromoFamilyWhole = QStringLiteral("全场促销");
inline const QString PromoFamilySpendOver = QStringLiteral("超额直减");

// One row of promotionsinfo, read for the counter.
struct TPromoRule {
    int ID = 0;
    QString TransType;
    QDate BeginDate;          // both days included
    QDate EndDate;
    QTime BeginTime;          // the daily window, both ends included; invalid: all day
    QTime EndTime;
    std::array<bool, 7> Weekdays{}; // Monday .. Sunday
    bool MembersOnly = false;
    QString GoodsID;          // the goods item, or the category id of a category rule
    QString GUinCode;         // the goods unit of a goods rule
    double Rate = 1;          // category and whole-store rules
    Money NPrice;             // the special price of a goods rule
};

// Whether the rule runs at `at` (day, weekday and time of day) for this customer.
bool PromoRuleInForce(const TPromoRule &rule, const QDateTime &at, bool member);

// The goods, category and whole-store rules whose period covers one day, indexed for the
// counter, with the category tree to find the categories above a goods item's own.
struct TPromoRules {
    QDate Day;
    QHash<QString, QList<TPromoRule>> ByUnit;     // goods rules by guincode
    QHash<QString, QList<TPromoRule>> ByCategory; // category rules by category id
    QList<TPromoRule> Whole;
    QHash<QString, QString> CategoryParent;       // category id -> parent id ("0" at the top)

    void add(const TPromoRule &rule);
    int count() const;
};

// The rules whose days include `day`, oldest first.
TPromoRules LoadPromoRules(TDBOperator &db, const QDate &day);

enum class TPriceSource { List, Goods, Category, Whole, Level, Member };

// What the price function needs to know of a goods unit.
struct TPriceGoods {
    QString GoodsID;
    QString GUinCode;
    QString CategoryID;
    Money Retail;        // saleprice1: the base of every rate
    Money ListPrice;     // the price kind of this customer (retail for walk-ins)
    bool NoRebate = false; // norebate: no rate may change it
    bool NoMPrice = false; // nomprice: no special price may replace it
    bool Gift = false;
};

struct TPriceCustomer {
    bool Member = false;   // a card holder, not the walk-in customer
    double LevelRate = 1;  // the member level's rate
    double MemberRate = 1; // the member's own rate
};

struct TLinePrice {
    Money ListPrice;       // shown as the original price (goodsprice)
    Money Price;           // the unit price the line sells at
    double Rebate = 1;     // Price / ListPrice
    TPriceSource Source = TPriceSource::List;
    int RuleID = 0;        // promotionsinfo.ID of a goods, category or whole-store rule
    QString Text;          // what gave the price, for the line and the receipt; empty for the list price
};

// The best price of one goods line at `at` (see the head of this file).
TLinePrice BestLinePrice(const TPromoRules &rules, const TPriceGoods &goods, const TPriceCustomer &customer,
                         const QDateTime &at);

// A rate as it is shown: "0.9", "0.85".
QString RateText(double rate);
