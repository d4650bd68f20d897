/*
 * Rules for the four promotion families stored in PromotionsInfo. The goods family holds a special
 * price nprice for one goods unit. The category and whole families hold a rate sprice and a daily
 * time window. The spend-over family holds a threshold sprice and a reduction nprice. One list
 * loader per family splits current rules from expired ones by end date alone, or by end date and
 * daily end time for the rate families. SavePromotion runs CheckPromotion, clears the fields the
 * family does not use, and inserts or updates inside a transaction, returning the row ID. The
 * goods-unit helpers look up units and retail prices for the goods family.
 */
#include "PromoRules.h"

#include "pCommon.h"
#include "pSearch.h"

#include <algorithm>

namespace {

// Dates are bound as zero-padded yyyy-MM-dd text, which sorts in the same order as the dates
// themselves.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

QString dayText(const QDate &d)
{
    return d.toString(DateFormat);
}

QString timeText(const QTime &t)
{
    // An unset time becomes an empty string. SavePromotion calls this only for the rate families,
    // and CheckPromotion has already required valid times for them.
    return t.isValid() ? t.toString(TimeFormat) : QString();
}

// Goods and spend-over rules hold for whole days.
QString dayCondition(bool expired)
{
    // A rule whose end date is today is still current. It moves to the expired list only from the
    // next day.
    return expired ? QStringLiteral(" and T1.enddate<:d") : QStringLiteral(" and T1.enddate>=:d");
}

// A rule with a daily window that ends today is over once its end time has passed; a rule
// ending later is listed as current all day, whatever the time.
QString windowCondition(bool expired)
{
    // A null or empty endtime means the rule has no daily end. For example, at 18:00 a rule ending
    // today at 17:00 is expired, but the same rule ending tomorrow is current. The expired branch
    // wraps this same expression in "not".
    const QString current = QStringLiteral(
        "(T1.enddate>:d or (T1.enddate=:d and (T1.endtime is null or T1.endtime='' or T1.endtime>=:t)))");
    return expired ? QStringLiteral(" and not ") + current : QStringLiteral(" and ") + current;
}

SqlArgs listArgs(const QString &family, const QDateTime &now, bool withTime)
{
    // :t is bound only for the queries whose condition uses it.
    SqlArgs a{{QStringLiteral("tt"), family}, {QStringLiteral("d"), dayText(now.date())}};
    if (withTime)
        a.add(QStringLiteral("t"), now.time().toString(TimeFormat));
    return a;
}

QDate readDate(const RowSet &rs, const QString &field)
{
    // left(10) keeps the date part of a value that also carries a time.
    return QDate::fromString(rs.text(0, field).left(10), DateFormat);
}

QTime readTime(const RowSet &rs, const QString &field)
{
    const QString t = rs.text(0, field).trimmed();
    // A blank value reads as an invalid QTime, meaning unset. Text not in HH:mm:ss form also
    // yields an invalid time.
    return t.isEmpty() ? QTime() : QTime::fromString(t, TimeFormat);
}

bool isRateFamily(const QString &family)
{
    // The category and whole families share the rate fields: sprice as a rate in (0, 1] and a
    // begintime–endtime window.
    return family == PromoFamilyCategory || family == PromoFamilyWhole;
}

} // namespace

TPromotionRow NewPromotion(const QString &family, const QDate &today)
{
    // A new rule spans one month from today. The rate families also get the full-day window
    // 00:00:00–23:59:59 and a rate of 1. beijian is set only for spend-over.
    TPromotionRow r;
    r.transtype = family;
    r.begindate = today;
    r.enddate = today.addMonths(1);
    if (isRateFamily(family)) {
        r.begintime = QTime(0, 0, 0);
        r.endtime = QTime(23, 59, 59);
        r.sprice = Money::fromYuan(1);
    }
    r.beijian = family == PromoFamilySpendOver;
    return r;
}

// ---- Lists ----------------------------------------------------------------------------

RowSet LoadGoodsPromotions(TDBOperator &db, bool expired, const QDateTime &now)
{
    // The inner joins hide any rule whose goods, unit or operator row is missing. Newest transdate
    // comes first, and ID breaks ties.
    return db.Query(QStringLiteral("select T1.id,T1.transdate,T1.begindate,T1.enddate,T1.begintime,T1.endtime,T1.remark,"
                                   "T3.goodsname,T1.goodsid,T4.spec,T4.barcode,T1.guincode,T4.unit,T1.nprice,T1.week_1,"
                                   "T1.week_2,T1.week_3,T1.week_4,T1.week_5,T1.week_6,T1.week_7,T1.ismem,T5.opername "
                                   "from PromotionsInfo T1 join goodsinfo T3 on T1.goodsid=T3.goodsid "
                                   "join GoodsUnitDetail T4 on T1.guincode=T4.guincode "
                                   "join operinfo T5 on T1.operid=T5.operid where T1.transtype=:tt")
                        + dayCondition(expired) + QStringLiteral(" order by T1.transdate desc,T1.id desc"),
                    listArgs(PromoFamilyGoods, now, false));
}

RowSet LoadCategoryPromotions(TDBOperator &db, bool expired, const QDateTime &now)
{
    // For this family T1.goodsid holds the category id, which is why it joins GoodsCategory on
    // categoryid.
    return db.Query(QStringLiteral("select T1.*,T2.category,T3.opername from PromotionsInfo T1 "
                                   "join GoodsCategory T2 on T1.goodsid=T2.categoryid "
                                   "join operinfo T3 on T1.operid=T3.operid where T1.transtype=:tt")
                        + windowCondition(expired) + QStringLiteral(" order by T1.transdate desc,T1.id desc"),
                    listArgs(PromoFamilyCategory, now, true));
}

RowSet LoadWholePromotions(TDBOperator &db, bool expired, const QDateTime &now)
{
    return db.Query(QStringLiteral("select T1.*,T2.opername from PromotionsInfo T1 "
                                   "join operinfo T2 on T1.operid=T2.operid where T1.transtype=:tt")
                        + windowCondition(expired) + QStringLiteral(" order by T1.transdate desc,T1.id desc"),
                    listArgs(PromoFamilyWhole, now, true));
}

RowSet LoadSpendOverPromotions(TDBOperator &db, bool expired, const QDateTime &now)
{
    return db.Query(QStringLiteral("select T1.*,T2.opername from PromotionsInfo T1 "
                                   "join operinfo T2 on T1.operid=T2.operid where T1.transtype=:tt")
                        + dayCondition(expired) + QStringLiteral(" order by T1.transdate desc,T1.id desc"),
                    listArgs(PromoFamilySpendOver, now, false));
}

std::optional<TPromotionRow> LoadPromotion(TDBOperator &db, int id)
{
    // Returns nullopt when no row has this ID. Id and type texts are trimmed, and each nonzero
    // flag column reads as true.
    const RowSet rs = db.Query(QStringLiteral("select * from PromotionsInfo where ID=:id"), SqlArgs{{QStringLiteral("id"), id}});
    if (rs.isEmpty())
        return std::nullopt;
    TPromotionRow r;
    r.ID = id;
    r.transtype = rs.text(0, QStringLiteral("transtype")).trimmed();
    r.begindate = readDate(rs, QStringLiteral("begindate"));
    r.enddate = readDate(rs, QStringLiteral("enddate"));
    r.begintime = readTime(rs, QStringLiteral("begintime"));
    r.endtime = readTime(rs, QStringLiteral("endtime"));
    r.goodsid = rs.text(0, QStringLiteral("goodsid")).trimmed();
    r.guincode = rs.text(0, QStringLiteral("guincode")).trimmed();
    for (int k = 0; k < 7; ++k)
        r.week[size_t(k)] = rs.value(0, QStringLiteral("week_%1").arg(k + 1)).toInt() != 0;
    r.sprice = Money::fromVariant(rs.value(0, QStringLiteral("sprice")));
    r.nprice = Money::fromVariant(rs.value(0, QStringLiteral("nprice")));
    r.beijian = rs.value(0, QStringLiteral("beijian")).toInt() != 0;
    r.remark = rs.text(0, QStringLiteral("remark"));
    r.ismem = rs.value(0, QStringLiteral("ismem")).toInt() != 0;
    return r;
}

// ---- Saving ---------------------------------------------------------------------------

std::optional<TRefusal> CheckPromotion(TDBOperator &db, const TPromotionRow &row)
{
    // The family rules run first, then the shared date, time and weekday rules. The first failure
    // is returned with an object name such as edtPrice. A family not listed here skips straight to
    // the shared rules.
    const QString &f = row.transtype;
    if (f == PromoFamilyGoods) {
        if (row.goodsid.isEmpty() || row.guincode.isEmpty())
            return TRefusal{PromoNoGoodsText, QStringLiteral("edtSearch")};
        const std::optional<TPromoUnit> unit = LoadPromoUnit(db, row.goodsid, row.guincode);
        if (!unit)
            return TRefusal{PromoNoGoodsText, QStringLiteral("edtSearch")};
        if (row.nprice < Money())
            return TRefusal{PromoPriceNegativeText, QStringLiteral("edtPrice")};
        // The special price may be zero or equal to retail, but it may not exceed retail. For
        // example, with saleprice1 at 10.00, a price of 10.00 passes and 10.01 is refused.
        if (row.nprice > unit->saleprice1)
            return TRefusal{PromoPriceAboveRetailText.arg(unit->saleprice1.toFixed(2)), QStringLiteral("edtPrice")};
    } else if (isRateFamily(f)) {
        if (f == PromoFamilyCategory && row.goodsid.trimmed().isEmpty())
            return TRefusal{PromoNoCategoryText, QStringLiteral("cbCategory")};
        // The rate must lie in (0, 1]. Zero has its own message, while a negative rate or one
        // above 1 gets the range message. For example, 0.85 and 1 both pass.
        if (row.sprice.isZero())
            return TRefusal{PromoNoRateText, QStringLiteral("edtRebate")};
        if (row.sprice < Money() || row.sprice > Money::fromYuan(1))
            return TRefusal{PromoRateRangeText, QStringLiteral("edtRebate")};
    } else if (f == PromoFamilySpendOver) {
        // Both amounts must be positive, and the reduction must stay below the threshold. For
        // example, with threshold 100, a reduction of 100 is refused and 99.99 passes.
        if (row.sprice <= Money())
            return TRefusal{PromoNoThresholdText, QStringLiteral("edtThreshold")};
        if (row.nprice <= Money())
            return TRefusal{PromoNoReductionText, QStringLiteral("edtReduction")};
        if (row.nprice >= row.sprice)
            return TRefusal{PromoReductionTooBigText, QStringLiteral("edtReduction")};
    }
    // Equal begin and end dates are allowed, giving a one-day rule. The same holds for equal times
    // in the rate families.
    if (!row.begindate.isValid() || !row.enddate.isValid() || row.enddate < row.begindate)
        return TRefusal{PromoDatesText, QStringLiteral("dtEnd")};
    if (isRateFamily(f) && (!row.begintime.isValid() || !row.endtime.isValid() || row.endtime < row.begintime))
        return TRefusal{PromoTimesText, QStringLiteral("tmEnd")};
    // At least one weekday must be ticked.
    if (std::none_of(row.week.begin(), row.week.end(), [](bool on) { return on; }))
        return TRefusal{PromoNoWeekdayText, QStringLiteral("chkWeek1")};
    return std::nullopt;
}

int SavePromotion(TDBOperator &db, const TPromotionRow &row, const TWorkContext &ctx)
{
    // A refused row throws before anything is written.
    if (const std::optional<TRefusal> no = CheckPromotion(db, row))
        throw TRefused(*no);
    const bool goods = row.transtype == PromoFamilyGoods;
    const bool rate = isRateFamily(row.transtype);
    const bool spendOver = row.transtype == PromoFamilySpendOver;

    TPromotionRow r = row;
    // The goods family drops its remark and stores the unit's current retail price in sprice.
    // CheckPromotion has already found this unit, so the lookup here is repeated only to read that
    // price.
    r.remark = goods ? QString() : row.remark.trimmed();
    if (goods)
        r.sprice = LoadPromoUnit(db, r.goodsid, r.guincode)->saleprice1;
    // nprice is kept only for goods and spend-over, beijian only for spend-over, and the times
    // only for the rate families. goodsid is kept for goods and category, guincode only for goods.
    if (!goods && !spendOver)
        r.nprice = Money();
    if (!spendOver)
        r.beijian = false;
    if (!rate) {
        r.begintime = QTime();
        r.endtime = QTime();
    }
    if (!goods && r.transtype != PromoFamilyCategory)
        r.goodsid.clear();
    if (!goods)
        r.guincode.clear();

    // Empty ids and unused times bind as null QVariants, so they are written as SQL NULL rather
    // than as empty text.
    SqlArgs a{{QStringLiteral("bd"), dayText(r.begindate)},
              {QStringLiteral("ed"), dayText(r.enddate)},
              {QStringLiteral("bt"), rate ? QVariant(timeText(r.begintime)) : QVariant()},
              {QStringLiteral("et"), rate ? QVariant(timeText(r.endtime)) : QVariant()},
              {QStringLiteral("gid"), r.goodsid.isEmpty() ? QVariant() : QVariant(r.goodsid)},
              {QStringLiteral("gu"), r.guincode.isEmpty() ? QVariant() : QVariant(r.guincode)},
              {QStringLiteral("sp"), QVariant::fromValue(r.sprice)},
              {QStringLiteral("np"), QVariant::fromValue(r.nprice)},
              {QStringLiteral("bj"), r.beijian ? 1 : 0},
              {QStringLiteral("rm"), r.remark},
              {QStringLiteral("im"), r.ismem ? 1 : 0}};
    for (int k = 0; k < 7; ++k)
        a.add(QStringLiteral("w%1").arg(k + 1), r.week[size_t(k)] ? 1 : 0);

    // Everything up to tg.commit() belongs to one transaction. An exception thrown before that
    // point leaves the guard uncommitted.
    TransGuard tg(db);
    int id = r.ID;
    // ID 0 marks a new row. The family, creation time and operator are bound only here, because
    // the update never changes them. Both paths set iflag to 1.
    if (id == 0) {
        a.add(QStringLiteral("tt"), r.transtype);
        const QString created = NowText();
        a.add(QStringLiteral("td"), created);
        a.add(QStringLiteral("op"), ctx.OperID);
        db.Exec(QStringLiteral("insert into PromotionsInfo(transtype,transdate,begindate,enddate,begintime,endtime,goodsid,"
                               "guincode,week_1,week_2,week_3,week_4,week_5,week_6,week_7,sprice,nprice,beijian,remark,operid,"
                               "iflag,ismem) values(:tt,:td,:bd,:ed,:bt,:et,:gid,:gu,:w1,:w2,:w3,:w4,:w5,:w6,:w7,:sp,:np,:bj,"
                               ":rm,:op,1,:im)"),
                a);
        // The driver cannot read a value back from an insert; the newest row of this operator
        // at this second, seen from inside the transaction, is the one just written.
        id = db.Scalar(QStringLiteral("select max(ID) from PromotionsInfo where transtype=:tt and transdate=:td and operid=:op"),
                       SqlArgs{{QStringLiteral("tt"), r.transtype},
                               {QStringLiteral("td"), created},
                               {QStringLiteral("op"), ctx.OperID}})
                 .toInt();
    } else {
        a.add(QStringLiteral("id"), id);
        db.Exec(QStringLiteral("update PromotionsInfo set begindate=:bd,enddate=:ed,begintime=:bt,endtime=:et,goodsid=:gid,"
                               "guincode=:gu,week_1=:w1,week_2=:w2,week_3=:w3,week_4=:w4,week_5=:w5,week_6=:w6,week_7=:w7,"
                               "sprice=:sp,nprice=:np,beijian=:bj,remark=:rm,iflag=1,ismem=:im where ID=:id"),
                a);
        // No affected row means the promotion was deleted meanwhile. The refusal is thrown before
        // commit.
        if (db.lastAffected() == 0)
            throw TRefused(PromoGoneText);
    }
    tg.commit();
    // Returns the new ID after an insert, or the unchanged ID after an update.
    return id;
}

void DeletePromotion(TDBOperator &db, int id)
{
    TransGuard tg(db);
    // Deleting an ID that no longer exists affects no row and is not reported.
    db.Exec(QStringLiteral("delete from PromotionsInfo where ID=:id"), SqlArgs{{QStringLiteral("id"), id}});
    tg.commit();
}

// ---- Goods units ----------------------------------------------------------------------

RowSet SearchPromoUnits(TDBOperator &db, const QString &text)
{
    // The same :p pattern, built from the trimmed text, is matched against goods id, name, simple
    // code and barcode. At most 200 units come back, ordered by goods, with the base unit first
    // within each goods.
    return db.Query(QStringLiteral("select first 200 T1.goodsid,T1.goodsname,T2.barcode,T2.unit,T2.spec,"
                                   "T2.saleprice1 as SalePrice1,T2.saleprice2 as SalePrice2,T2.guincode "
                                   "from goodsinfo T1 join goodsunitdetail T2 on T1.goodsid=T2.goodsid where ")
                        + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("T2.barcode"), QStringLiteral("p"))
                        + QStringLiteral(" order by T1.goodsid,T2.isbase desc,T2.guincode"),
                    SqlArgs{{QStringLiteral("p"), ContainsPattern(text.trimmed())}});
}

// Reads the given row of a unit set, whether a search grid row or LoadPromoUnit's single row. The
// ids are trimmed, while the display texts are kept as read.
TPromoUnit PromoUnitOf(const RowSet &units, int row)
{
    TPromoUnit u;
    u.goodsid = units.text(row, QStringLiteral("goodsid")).trimmed();
    u.guincode = units.text(row, QStringLiteral("guincode")).trimmed();
    u.goodsname = units.text(row, QStringLiteral("goodsname"));
    u.barcode = units.text(row, QStringLiteral("barcode"));
    u.spec = units.text(row, QStringLiteral("spec"));
    u.unit = units.text(row, QStringLiteral("unit"));
    u.saleprice1 = Money::fromVariant(units.value(row, QStringLiteral("saleprice1")));
    u.saleprice2 = Money::fromVariant(units.value(row, QStringLiteral("saleprice2")));
    return u;
}

std::optional<TPromoUnit> LoadPromoUnit(TDBOperator &db, const QString &goodsid, const QString &guincode)
{
    // Needs an exact goodsid and guincode match. A missing unit gives nullopt, which
    // CheckPromotion turns into PromoNoGoodsText.
    const RowSet rs = db.Query(QStringLiteral("select T1.goodsid,T1.goodsname,T2.barcode,T2.unit,T2.spec,T2.saleprice1,"
                                              "T2.saleprice2,T2.guincode from goodsinfo T1 join goodsunitdetail T2 "
                                              "on T1.goodsid=T2.goodsid where T2.goodsid=:g and T2.guincode=:u"),
                               SqlArgs{{QStringLiteral("g"), goodsid}, {QStringLiteral("u"), guincode}});
    if (rs.isEmpty())
        return std::nullopt;
    return PromoUnitOf(rs, 0);
}

RowSet LoadPromoCategories(TDBOperator &db)
{
    // Lists every category ordered by id, with no parameters.
    return db.Query(QStringLiteral("select categoryid,category from goodscategory order by categoryid"), SqlArgs{});
}
