/*
 * Loads one day's promotion rules into lookup tables and prices a goods line by letting every
 * applicable source bid a lower unit price. LoadPromoRules reads promotionsinfo oldest first,
 * files each rule by family through TPromoRules::add, and reads the whole category tree.
 * BestLinePrice walks those tables for one line. It asks PromoRuleInForce about each rule's day,
 * weekday and time window, and offer keeps the lowest bid.
 */
#include "pPromotion.h"

#include "pDBOperator.h"

#include <cmath>

namespace {

// Rates are stored with four decimals; the driver hands them over as doubles.
double readRate(const QVariant &v)
{
    // A missing rate reads as 1, which usableRate rejects, so that rule gives no price. The
    // rounding turns a driver value such as 0.84999999 into 0.85.
    if (v.isNull())
        return 1;
    return std::round(v.toDouble() * 10000.0) / 10000.0;
}

bool usableRate(double rate)
{
    // Only a real discount counts: a rate of 0 or less, or of 1 or more, is ignored.
    return rate > 0 && rate < 1;
}

// Rates multiply as exact four-decimal factors, so 0.85 of 10.00 is 8.50 to the ten-thousandth.
Money rateFactor(double rate)
{
    return Money::fromRaw(std::llround(rate * Money::Scale));
}

QTime readTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Both HH:mm:ss and HH:mm are accepted. Empty or unreadable text stays an invalid time, and
    // PromoRuleInForce then applies no daily window.
    QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("HH:mm"));
    return time;
}

struct TCandidate {
    Money price;
    TPriceSource source = TPriceSource::List;
    int ruleID = 0;
    double rate = 1;
};

void offer(TCandidate &best, Money price, TPriceSource source, int ruleID, double rate)
{
    // Only a strictly lower price replaces the best one, so on a tie the source offered first
    // keeps the line; the order of the offer calls in BestLinePrice is the tie rule. A negative
    // price is never taken, but a zero one is.
    if (price < Money() || price >= best.price)
        return;
    best = {price, source, ruleID, rate};
}

QString sourceText(const TCandidate &c)
{
    switch (c.source) {
    case TPriceSource::List:
        return {};
    case TPriceSource::Goods:
        return QStringLiteral("%1 特价%2").arg(PromoFamilyGoods, c.price.toFixed(2));
    case TPriceSource::Category:
        return QStringLiteral("%1 %2").arg(PromoFamilyCategory, RateText(c.rate));
    case TPriceSource::Whole:
        return QStringLiteral("%1 %2").arg(PromoFamilyWhole, RateText(c.rate));
    case TPriceSource::Level:
        return QStringLiteral("会员等级折扣 %1").arg(RateText(c.rate));
    case TPriceSource::Member:
        return QStringLiteral("会员指定折扣 %1").arg(RateText(c.rate));
    }
    return {};
}

} // namespace

bool PromoRuleInForce(const TPromoRule &rule, const QDateTime &at, bool member)
{
    if (rule.MembersOnly && !member)
        return false;
    const QDate day = at.date();
    if (!rule.BeginDate.isValid() || !rule.EndDate.isValid() || day < rule.BeginDate || day > rule.EndDate)
        return false;
    // dayOfWeek runs from 1 (Monday) to 7, so Monday is Weekdays[0].
    if (!rule.Weekdays[size_t(day.dayOfWeek() - 1)])
        return false;
    if (rule.BeginTime.isValid() && rule.EndTime.isValid()) {
        // Times are kept to the second; a window ending at 18:00:00 still holds at 18:00:00.
        const QTime t = at.time();
        // Milliseconds are dropped, so 18:00:00.750 compares as 18:00:00.
        const QTime now(t.hour(), t.minute(), t.second());
        if (now < rule.BeginTime || now > rule.EndTime)
            return false;
    }
    return true;
}

void TPromoRules::add(const TPromoRule &rule)
{
    // Goods rules are keyed by goods unit, and category rules by the category id held in GoodsID;
    // a rule of any other family is not kept.
    if (rule.TransType == PromoFamilyGoods)
        ByUnit[rule.GUinCode].append(rule);
    else if (rule.TransType == PromoFamilyCategory)
        ByCategory[rule.GoodsID].append(rule);
    else if (rule.TransType == PromoFamilyWhole)
        Whole.append(rule);
}

int TPromoRules::count() const
{
    int n = int(Whole.size());
    for (const QList<TPromoRule> &l : ByUnit)
        n += int(l.size());
    for (const QList<TPromoRule> &l : ByCategory)
        n += int(l.size());
    return n;
}

TPromoRules LoadPromoRules(TDBOperator &db, const QDate &day)
{
    TPromoRules rules;
    rules.Day = day;
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    // Ordering by ID makes every list oldest first, which is how the older rule wins a tie within
    // a family.
    const RowSet rs = db.Query(
        QStringLiteral("select ID,transtype,begindate,enddate,begintime,endtime,goodsid,guincode,week_1,week_2,week_3,"
                       "week_4,week_5,week_6,week_7,sprice,nprice,ismem from promotionsinfo "
                       "where transtype in (:tg,:tc,:tw) and begindate<=:d and enddate>=:d order by ID"),
        SqlArgs{{QStringLiteral("tg"), PromoFamilyGoods},
                {QStringLiteral("tc"), PromoFamilyCategory},
                {QStringLiteral("tw"), PromoFamilyWhole},
                {QStringLiteral("d"), d}});
    for (int i = 0; i < rs.count(); ++i) {
        TPromoRule r;
        r.ID = rs.value(i, QStringLiteral("ID")).toInt();
        r.TransType = rs.text(i, QStringLiteral("transtype")).trimmed();
        r.BeginDate = QDate::fromString(rs.text(i, QStringLiteral("begindate")).left(10), QStringLiteral("yyyy-MM-dd"));
        r.EndDate = QDate::fromString(rs.text(i, QStringLiteral("enddate")).left(10), QStringLiteral("yyyy-MM-dd"));
        // Goods rules get no daily window, so they hold all day on their dates and weekdays.
        if (r.TransType != PromoFamilyGoods) {
            r.BeginTime = readTime(rs.text(i, QStringLiteral("begintime")));
            r.EndTime = readTime(rs.text(i, QStringLiteral("endtime")));
        }
        for (int k = 0; k < 7; ++k)
            r.Weekdays[size_t(k)] = rs.value(i, QStringLiteral("week_%1").arg(k + 1)).toInt() != 0;
        r.MembersOnly = rs.value(i, QStringLiteral("ismem")).toInt() != 0;
        r.GoodsID = rs.text(i, QStringLiteral("goodsid")).trimmed();
        r.GUinCode = rs.text(i, QStringLiteral("guincode")).trimmed();
        // A goods rule uses nprice as its special price; the other families read sprice as a rate.
        if (r.TransType == PromoFamilyGoods)
            r.NPrice = Money::fromVariant(rs.value(i, QStringLiteral("nprice")));
        else
            r.Rate = readRate(rs.value(i, QStringLiteral("sprice")));
        rules.add(r);
    }
    // The whole category tree is read, not just the categories that have rules, so BestLinePrice
    // can climb from any goods category.
    const RowSet cats = db.Query(QStringLiteral("select categoryid,parentid from goodscategory"), SqlArgs{});
    for (int i = 0; i < cats.count(); ++i)
        rules.CategoryParent.insert(cats.text(i, QStringLiteral("categoryid")).trimmed(),
                                    cats.text(i, QStringLiteral("parentid")).trimmed());
    return rules;
}

QString RateText(double rate)
{
    // The 'g' format with six digits drops trailing zeros: 0.8500 shows as 0.85.
    return QString::number(std::round(rate * 10000.0) / 10000.0, 'g', 6);
}

TLinePrice BestLinePrice(const TPromoRules &rules, const TPriceGoods &goods, const TPriceCustomer &customer,
                         const QDateTime &at)
{
    TLinePrice out;
    out.ListPrice = goods.ListPrice;
    out.Price = goods.ListPrice;
    // Gift lines, and lines without a positive list price, keep that price with Rebate 1 and no
    // text.
    if (goods.Gift || goods.ListPrice <= Money())
        return out;

    TCandidate best{goods.ListPrice, TPriceSource::List, 0, 1};
    const bool member = customer.Member;

    if (!goods.NoMPrice) {
        const auto unit = rules.ByUnit.constFind(goods.GUinCode);
        if (unit != rules.ByUnit.cend())
            for (const TPromoRule &r : *unit)
                if (r.GoodsID == goods.GoodsID && PromoRuleInForce(r, at, member))
                    offer(best, r.NPrice, TPriceSource::Goods, r.ID, 1);
    }
    // Rates apply to the retail price, not the customer's list price. With retail 10.00, a member
    // list price of 9.00 and a category rate of 0.85, the candidate 8.50 wins. A whole-store rate
    // of 0.9 gives 9.00, which is not lower, so it is dropped.
    if (!goods.NoRebate && goods.Retail > Money()) {
        const auto byRate = [&](const TPromoRule &r, TPriceSource source) {
            if (usableRate(r.Rate) && PromoRuleInForce(r, at, member))
                offer(best, goods.Retail.times(rateFactor(r.Rate)), source, r.ID, r.Rate);
        };
        // The goods' own category first, then each one above it.
        QString cat = goods.CategoryID;
        // The climb stops at an empty id, at the top id "0", or after 32 levels; the level limit
        // also ends a loop in the parent table.
        for (int depth = 0; !cat.isEmpty() && cat != QStringLiteral("0") && depth < 32; ++depth) {
            const auto it = rules.ByCategory.constFind(cat);
            if (it != rules.ByCategory.cend())
                for (const TPromoRule &r : *it)
                    byRate(r, TPriceSource::Category);
            cat = rules.CategoryParent.value(cat);
        }
        for (const TPromoRule &r : rules.Whole)
            byRate(r, TPriceSource::Whole);
        // The level rate is offered before the member's own rate, so on equal prices the level
        // rate is named.
        if (member && usableRate(customer.LevelRate))
            offer(best, goods.Retail.times(rateFactor(customer.LevelRate)), TPriceSource::Level, 0, customer.LevelRate);
        if (member && usableRate(customer.MemberRate))
            offer(best, goods.Retail.times(rateFactor(customer.MemberRate)), TPriceSource::Member, 0, customer.MemberRate);
    }

    out.Price = best.price;
    out.Source = best.source;
    out.RuleID = best.ruleID;
    out.Text = sourceText(best);
    // For example, 8.50 against a list price of 10.00 gives 0.85; the list price is positive at
    // this point.
    out.Rebate = best.price.toDouble() / goods.ListPrice.toDouble();
    return out;
}
