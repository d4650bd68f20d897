#include "StockReportRules.h"

#include "pDBOperator.h"
#include "pRowPage.h"
#include "pSearch.h"

#include <QStringList>

#include <cmath>

namespace {

QString day(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Number, name, simple code or base barcode contains the bound pattern :p.
QString goodsMatch()
{
    return QStringLiteral("(") + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T4.barcode"), QStringLiteral("p")) + QStringLiteral(")");
}

const QString StockColumns = QStringLiteral(
    "select T1.goodsid,T1.goodsname,T1.costprice,T1.placeoforigin,T4.spec,T5.storagecount,"
    "T1.costprice*T5.storagecount as summoney,T6.storage,T4.unit,T3.category,T4.barcode");
const QString StockFrom = QStringLiteral(
    " from goodsstorageinfo T5 join goodsinfo T1 on T1.goodsid=T5.goodsid "
    "join goodsunitdetail T4 on T4.goodsid=T1.goodsid and T4.isbase=1 "
    "join goodscategory T3 on T3.categoryid=T1.categoryid "
    "join storageinfo T6 on T6.storageid=T5.storageid "
    "where T5.storageid=:sid and T1.isstorage=1");

// `limit` rows of the statement `sql`, which ends with its conditions, in `order`, or all
// (0). A goods item with two base units has two rows: a page ends with all of its last item's
// rows, so the next page, which starts after that item, loses none of them.
RowSet goodsPage(TDBOperator &db, const QString &sql, const QString &order, SqlArgs args, int limit)
{
    RowSet rs = db.Query(sql + order + TRowPage{0, limit}.Clause(), args);
    if (limit <= 0 || rs.count() < limit)
        return rs;
    const QString last = rs.text(rs.count() - 1, QStringLiteral("goodsid"));
    while (!rs.isEmpty() && rs.text(rs.count() - 1, QStringLiteral("goodsid")) == last)
        rs.rows.removeLast();
    args.add(QStringLiteral("last"), last);
    rs.rows += db.Query(sql + QStringLiteral(" and T1.goodsid=:last"), args).rows;
    return rs;
}

// Numerals of the age texts, 1 to 11; the sixth is the "half" of half a year.
const char16_t *const Numerals[] = {u"一", u"两", u"三", u"四", u"五", u"半", u"七", u"八", u"九", u"十", u"十一"};

QString numeral(int n)
{
    return n >= 1 && n <= 11 ? QString::fromUtf16(Numerals[n - 1]) : QString::number(n);
}

} // namespace

namespace {

// The warning reads the storage's few stock rows marked below their floor first and joins the
// goods to them; the outer join keeps the engine to that order (the conditions on the goods
// below make it an inner join all the same), where it would otherwise walk the whole catalogue.
const QString WarningFrom = QString(StockFrom).replace(QStringLiteral(" join goodsinfo T1 "), QStringLiteral(" left join goodsinfo T1 "));

// The warning's condition after WarningFrom, with its values.
QString warningWhere(const QString &text, const QString &storageID, SqlArgs &args)
{
    args.add(QStringLiteral("sid"), storageID);
    args.add(QStringLiteral("p"), ContainsPattern(text.trimmed(), SearchCase::Upper));
    // belowfloor, kept with the stock row, finds the few rows at once; the goods' own condition
    // stays as the rule.
    return QStringLiteral(" and T5.belowfloor=1 and ") + goodsMatch()
        + QStringLiteral(" and T1.mincount<>0 and T5.storagecount<=T1.mincount");
}

} // namespace

RowSet StockWarning(TDBOperator &db, const QString &text, const QString &storageID)
{
    return StockWarningAfter(db, text, storageID, std::nullopt);
}

RowSet StockWarningAfter(TDBOperator &db, const QString &text, const QString &storageID,
                         const std::optional<QString> &afterGoodsID, int limit)
{
    SqlArgs args;
    QString sql = StockColumns + QStringLiteral(",T1.MinCount") + WarningFrom + warningWhere(text, storageID, args);
    if (afterGoodsID) {
        sql += QStringLiteral(" and T1.goodsid>:after");
        args.add(QStringLiteral("after"), *afterGoodsID);
    }
    return goodsPage(db, sql, QStringLiteral(" order by T1.goodsid"), args, limit);
}

namespace {
// The totals a count-and-sum statement gave: its first column the rows, its second the stock.
TStockCountTotals CountTotalsOf(const RowSet &rs)
{
    TStockCountTotals t;
    if (rs.isEmpty())
        return t;
    t.Count = rs.value(0, 0).toInt();
    t.StorageCount = rs.value(0, 1).toDouble();
    return t;
}
} // namespace

TStockCountTotals StockWarningTotals(TDBOperator &db, const QString &text, const QString &storageID)
{
    SqlArgs args;
    const QString where = warningWhere(text, storageID, args);
    const RowSet rs = db.Query(QStringLiteral("select count(*),coalesce(sum(T5.storagecount),0)") + WarningFrom + where, args);
    return CountTotalsOf(rs);
}

QStringList StockStateNames()
{
    return {QStringLiteral("显示库存大于零"), QStringLiteral("显示库存等于零"), QStringLiteral("显示库存小于零"),
            QStringLiteral("显示全部")};
}

namespace {

// The statement's condition after StockFrom, with its values.
QString currentStockWhere(const TCurrentStockFilter &f, SqlArgs &args)
{
    QString sql = QStringLiteral(" and T1.isstop=0");
    args.add(QStringLiteral("sid"), f.StorageID);
    if (!f.CategoryID.isEmpty()) {
        // The category and the ones below it, whose numbers begin with its number.
        sql += QStringLiteral(" and T1.categoryid like cast(:cat as varchar(100)) escape '\\'");
        args.add(QStringLiteral("cat"), PrefixPattern(f.CategoryID, SearchCase::Exact));
    }
    const QString t = f.Text.trimmed();
    if (!t.isEmpty()) {
        sql += QStringLiteral(" and ") + goodsMatch();
        args.add(QStringLiteral("p"), ContainsPattern(t, SearchCase::Upper));
    }
    switch (f.State) {
    case TStockState::Positive: sql += QStringLiteral(" and T5.storagecount>0"); break;
    case TStockState::Zero: sql += QStringLiteral(" and T5.storagecount=0"); break;
    case TStockState::Negative: sql += QStringLiteral(" and T5.storagecount<0"); break;
    case TStockState::All: break;
    }
    return sql;
}

} // namespace

RowSet CurrentStock(TDBOperator &db, const QString &categoryID, const QString &text, const QString &storageID,
                    TStockState state)
{
    return CurrentStock(db, TCurrentStockFilter{storageID, categoryID, text, state});
}

RowSet CurrentStock(TDBOperator &db, const TCurrentStockFilter &f)
{
    return CurrentStockAfter(db, f, std::nullopt);
}

RowSet CurrentStockAfter(TDBOperator &db, const TCurrentStockFilter &f, const std::optional<QString> &afterGoodsID,
                         int limit)
{
    SqlArgs args;
    QString sql = StockColumns + QStringLiteral(",T4.saleprice1,T4.saleprice1*T5.storagecount as nmoney") + StockFrom
        + currentStockWhere(f, args);
    if (afterGoodsID) {
        // Read on from the goods item, walking the key of goodsinfo from there.
        sql += QStringLiteral(" and T1.goodsid>:after");
        args.add(QStringLiteral("after"), *afterGoodsID);
    }
    return goodsPage(db, sql, QStringLiteral(" order by T1.goodsid"), args, limit);
}

TCurrentStockTotals CurrentStockTotals(TDBOperator &db, const TCurrentStockFilter &f)
{
    RowSet rs;
    if (f.CategoryID.isEmpty() && f.Text.trimmed().isEmpty()) {
        // The whole storage: each stock row keeps how many rows it makes in the report and its
        // value (see GoodsStorageInfo), so the footer reads the stock rows alone instead of
        // joining every one of them to its goods, units and category.
        QString state;
        switch (f.State) {
        case TStockState::Positive: state = QStringLiteral(" and T5.storagecount>0"); break;
        case TStockState::Zero: state = QStringLiteral(" and T5.storagecount=0"); break;
        case TStockState::Negative: state = QStringLiteral(" and T5.storagecount<0"); break;
        case TStockState::All: break;
        }
        rs = db.Query(QStringLiteral("select coalesce(sum(T5.listed),0),coalesce(sum(T5.listed*T5.storagecount),0),"
                                     "coalesce(sum(T5.listed*T5.stockvalue),0) from goodsstorageinfo T5 "
                                     "where T5.storageid=:sid and T5.listed>0 and exists(select 1 from storageinfo T6 "
                                     "where T6.storageid=:sid)")
                          + state,
                      SqlArgs{{"sid", f.StorageID}});
    } else {
        SqlArgs args;
        const QString where = currentStockWhere(f, args);
        // Each row's value is rounded as the grid rounds it, so the footer is the sum of the rows.
        rs = db.Query(QStringLiteral("select count(*),coalesce(sum(T5.storagecount),0),"
                                     "coalesce(sum(cast(round(T1.costprice*T5.storagecount,4) as numeric(18,4))),0)")
                          + StockFrom + where,
                      args);
    }
    TCurrentStockTotals t;
    if (rs.isEmpty())
        return t;
    t.Count = rs.value(0, 0).toInt();
    t.StorageCount = rs.value(0, 1).toDouble();
    t.SumMoney = Money::fromVariant(rs.value(0, 2));
    return t;
}

RowSet TrackGoodsLookup(TDBOperator &db, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return db.Query(QStringLiteral("select T1.*,T4.unit,T4.guincode,T4.spec,T4.barcode from goodsinfo T1 "
                                   "join goodsunitdetail T4 on T1.goodsid=T4.goodsid and T4.isbase=1 "
                                   "where T1.isstorage=1 and ")
                        + goodsMatch() + QStringLiteral(" order by T1.goodsid rows 500"),
                    SqlArgs{{"p", ContainsPattern(t, SearchCase::Upper)}});
}

RowSet GoodsMovements(TDBOperator &db, const QString &goodsID, const QDate &from, const QDate &to,
                      const QString &storageID)
{
    const QString head = QStringLiteral("select T1.transtype,T1.transdate,%1 as num,T1.transcode "
                                        "from transinfo T1 join transdetail T2 on T1.transcode=T2.transcode "
                                        "where T2.goodsid=:gid and %2 and left(T1.transdate,10)>=:d1 "
                                        "and left(T1.transdate,10)<=:d2 and T1.storageid=:sid");
    // Stock moves by each line's factnum, the signed quantity in base units; sales store it
    // with the sign of the sale and take it off the stock. A stocktaking shows its whole
    // correction in one row (in base units, whatever unit was counted in).
    const QStringList parts{
        head.arg(QStringLiteral("-1*T2.factnum"), QStringLiteral("T1.transtype starting with '销售'")),
        head.arg(QStringLiteral("T2.factnum"), QStringLiteral("T1.transtype starting with '采购'")),
        head.arg(QStringLiteral("sum(T2.factnum)"), QStringLiteral("T1.transtype='库存盘点'"))
            + QStringLiteral(" group by T1.transcode,T1.transtype,T1.transdate"),
        head.arg(QStringLiteral("-1*T2.factnum"), QStringLiteral("T1.transtype='积分兑换'")),
        head.arg(QStringLiteral("T2.factnum"), QStringLiteral("T1.transcode starting with 'QT'")),
        head.arg(QStringLiteral("T2.factnum"), QStringLiteral("T1.transcode starting with 'CF'")),
    };
    return db.Query(parts.join(QStringLiteral(" union all ")),
                    SqlArgs{{"gid", goodsID}, {"d1", day(from)}, {"d2", day(to)}, {"sid", storageID}});
}

// ---- Goods that do not sell -----------------------------------------------------------

QStringList UnsoldChoiceNames()
{
    return {QStringLiteral("大于一周"),   QStringLiteral("大于两周"),   QStringLiteral("大于三周"),
            QStringLiteral("大于一个月"), QStringLiteral("大于两个月"), QStringLiteral("大于三个月"),
            QStringLiteral("大于半年"),   QStringLiteral("大于一年")};
}

QDate UnsoldCutoff(const QDate &today, int tag)
{
    if (tag <= 2)
        return today.addDays(-7 * (std::max(0, tag) + 1));
    if (tag <= 5)
        return today.addMonths(-(tag - 2));
    return today.addMonths(-6 * (std::min(tag, 7) - 5));
}

QString UnsoldConditionText(int tag, const QDate &cutoff)
{
    const QStringList names = UnsoldChoiceNames();
    return QStringLiteral(" 查询条件：%1无销售（即：截至%2后无销售的商品）")
        .arg(names.value(std::clamp(tag, 0, int(names.size()) - 1)), day(cutoff));
}

namespace {

// The unsold goods' statement up to its order, with its values. The stock is that of every
// storage; goods never stocked anywhere are left out. "lastsale<:next" says no more than the
// day's condition but lets the engine walk the index of last sales from the oldest.
const QString UnsoldFrom = QStringLiteral(
    " from goodsinfo T1 join goodsunitdetail T2 on T1.goodsid=T2.goodsid and T2.isbase=1 "
    "join goodscategory T3 on T1.categoryid=T3.categoryid "
    "where left(T1.lastsale,10)<=:p1 and T1.lastsale<:next "
    "and exists(select 1 from goodsstorageinfo S2 where S2.goodsid=T1.goodsid)");
const QString UnsoldStock = QStringLiteral("(select sum(S.storagecount) from goodsstorageinfo S where S.goodsid=T1.goodsid)");

SqlArgs unsoldArgs(const QDate &cutoff)
{
    return SqlArgs{{"p1", day(cutoff)}, {"next", day(cutoff.addDays(1))}};
}

} // namespace

RowSet UnsoldGoods(TDBOperator &db, const QDate &cutoff)
{
    return UnsoldGoodsAfter(db, cutoff, std::nullopt);
}

RowSet UnsoldGoodsAfter(TDBOperator &db, const QDate &cutoff, const std::optional<TUnsoldKey> &after, int limit)
{
    QString sql = QStringLiteral("select T1.goodsid,T1.goodsname,T1.placeoforigin,T2.unit,T2.barcode,T2.spec,T2.guincode,"
                                 "T3.category,")
        + UnsoldStock + QStringLiteral(" as storagecount,left(T1.lastsale,10) as lastsale,T1.lastsale as saletime")
        + UnsoldFrom;
    SqlArgs args = unsoldArgs(cutoff);
    if (after) {
        // ">=" bounds the walk along the index; the rest skips the rows of that time read already.
        sql += QStringLiteral(" and T1.lastsale>=:at and (T1.lastsale>:at or T1.goodsid>:ag)");
        args.add(QStringLiteral("at"), after->SaleTime);
        args.add(QStringLiteral("ag"), after->GoodsID);
    }
    return goodsPage(db, sql, QStringLiteral(" order by T1.lastsale,T1.goodsid"), args, limit);
}

TStockCountTotals UnsoldGoodsTotals(TDBOperator &db, const QDate &cutoff)
{
    // Each goods row keeps how many rows it makes in the list and its stock over every storage
    // (see goodsinfo), so the footer reads the goods alone along the index of last sales.
    const RowSet rs = db.Query(QStringLiteral("select coalesce(sum(T1.unsoldrows),0),coalesce(sum(T1.unsoldrows*T1.stocktotal),0) "
                                              "from goodsinfo T1 where left(T1.lastsale,10)<=:p1 and T1.lastsale<:next "
                                              "and T1.unsoldrows>0"),
                               unsoldArgs(cutoff));
    return CountTotalsOf(rs);
}

TUnsoldAge UnsoldAge(const QString &lastSale, const QDate &today)
{
    QDate d = QDate::fromString(lastSale.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = today;
    const qint64 days = d.daysTo(today);
    const int weeks = int(days / 7);
    const int months = int(std::trunc(double(days) / 30.4375));
    const int years = int(std::trunc(double(days) / 365.25));
    const QString date = day(d);
    TUnsoldAge a;
    if (weeks <= 3) {
        a.tone = TUnsoldAge::Weeks;
        a.text = weeks <= 0 ? QStringLiteral("%1  一周内").arg(date)
                            : QStringLiteral("%1  %2周前").arg(date, numeral(weeks));
    } else if (months <= 11) {
        a.tone = TUnsoldAge::Months;
        // Four weeks and more, yet under a month by the average month, reads as a month ago.
        const int m = std::max(1, months);
        a.text = m == 6 ? QStringLiteral("%1  %2年前").arg(date, numeral(6))
                        : QStringLiteral("%1  %2个月前").arg(date, numeral(m));
    } else {
        a.tone = TUnsoldAge::Years;
        a.text = QStringLiteral("%1  %2年前").arg(date, numeral(years));
    }
    return a;
}
