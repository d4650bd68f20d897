#include "StatisticsRules.h"

#include "pDBOperator.h"
#include "pSearch.h"

#include <QHash>
#include <algorithm>

namespace {

// The document type texts the figures are split by.
const QString TypePurchase = QStringLiteral("采购进货");
const QString TypePurchaseReturn = QStringLiteral("采购退货");
const QString TypeSale = QStringLiteral("销售出库");
const QString TypeSaleReturn = QStringLiteral("销售退货");
const QString TypeIncome = QStringLiteral("收入");
const QString TypeExpense = QStringLiteral("支出");

void RefuseBadPeriod(const QDate &from, const QDate &to)
{
    if (const auto bad = CheckStatPeriod(from, to))
        throw TRefused(*bad);
}

// The sales types ("销售出库", "销售退货") as one condition on a document header.
QString SalesTypes(const QString &alias = {})
{
    return alias + QStringLiteral("transtype in ('销售出库','销售退货')");
}

// The day bounds of a period as a condition on a header's date, served by the day index.
QString DayBetween(const QString &column)
{
    return QStringLiteral("left(%1,10)>=:D1 and left(%1,10)<=:D2").arg(column);
}

// The conditions of the goods filter on the document header T, and on the goods G and
// unit U, with their values.
struct TGoodsFilterSql {
    QString docs;
    QString goods;
    SqlArgs args;
};

TGoodsFilterSql GoodsFilterSql(const TGoodsStatFilter &f, const QString &goodsIdColumn)
{
    TGoodsFilterSql q;
    q.docs = QStringLiteral("T.transtype in (:tf,:tr) and ") + DayBetween(QStringLiteral("T.transdate"))
             + QStringLiteral(" and T.storageid=:sid");
    q.args.add(QStringLiteral("tf"), f.Purchase ? TypePurchase : TypeSale)
        .add(QStringLiteral("tr"), f.Purchase ? TypePurchaseReturn : TypeSaleReturn)
        .add(QStringLiteral("D1"), StatDayText(f.From))
        .add(QStringLiteral("D2"), StatDayText(f.To))
        .add(QStringLiteral("sid"), f.ShopID);
    if (!f.PartnerID.trimmed().isEmpty()) {
        q.docs += QStringLiteral(" and T.csid=:cs");
        q.args.add(QStringLiteral("cs"), f.PartnerID.trimmed());
    }
    if (!f.OperID.trimmed().isEmpty()) {
        q.docs += QStringLiteral(" and T.operid=:op");
        q.args.add(QStringLiteral("op"), f.OperID.trimmed());
    }
    const QString text = f.Text.trimmed().left(MaxSearchText);
    QStringList goods;
    if (!text.isEmpty()) {
        const QStringList columns{goodsIdColumn, QStringLiteral("G.goodsname"), QStringLiteral("U.barcode"),
                                  QStringLiteral("G.simplecode")};
        QStringList any;
        if (f.Exact) {
            for (const QString &c : columns)
                any << QStringLiteral("upper(%1)=cast(:ex as varchar(%2))").arg(c).arg(MaxSearchText);
            q.args.add(QStringLiteral("ex"), text.toUpper());
        } else {
            for (const QString &c : columns)
                any << LikeCondition(c, QStringLiteral("q"));
            q.args.add(QStringLiteral("q"), ContainsPattern(text));
        }
        goods << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    if (!f.CategoryID.trimmed().isEmpty()) {
        goods << LikeCondition(QStringLiteral("G.categoryid"), QStringLiteral("cat"), SearchCase::Exact);
        q.args.add(QStringLiteral("cat"), PrefixPattern(f.CategoryID.trimmed(), SearchCase::Exact));
    }
    q.goods = goods.isEmpty() ? QString() : QStringLiteral(" and ") + goods.join(QStringLiteral(" and "));
    return q;
}

} // namespace

std::optional<TRefusal> CheckStatPeriod(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return TRefusal{QStringLiteral("请选择查询日期！"), QStringLiteral("Period")};
    if (to < from)
        return TRefusal{QStringLiteral("结束日期不能早于开始日期！"), QStringLiteral("Period")};
    return std::nullopt;
}

QString StatDayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// The business figures of [D1, D2] by period of n characters of the date ("7": months,
// "10": days). The headers of the months up to :S2 come from their month summaries when
// `summaries` is set (then :S1..:S2 are those months and :D1 the first day after them), the
// rest from the headers themselves.
QString BusinessSql(const QString &n, bool summaries)
{
    // Every branch filters by the day prefix, which the expression index on left(x,10) serves,
    // and sums before the union: the outer query only adds a few rows per period. The cost of
    // the goods sold is the headers' costmoney, which triggers keep equal to the sum of the
    // lines' goodscost x factnum, each rounded to money (factnum is a double, which would
    // round 0.3333 x 3.5 the wrong way): a period of years reads headers only.
    const QString zero = QStringLiteral("cast(0 as numeric(18,4))");
    const QString sums = QStringLiteral(
        "sum(case when transtype=:p1 then transmoney else 0 end) as cg,"
        "-1*sum(case when transtype=:p2 then transmoney else 0 end) as ct,"
        "sum(case when transtype in (:p1,:p2) then paidmoney else 0 end) as cpm,"
        "sum(case when transtype=:p3 then transmoney else 0 end) as xs,"
        "-1*sum(case when transtype=:p4 then transmoney else 0 end) as xt,"
        "sum(case when transtype in (:p3,:p4) then offersmoney else 0 end) as yh,"
        "sum(case when transtype in (:p3,:p4) then paidmoney else 0 end) as xpm,"
        "sum(case when transtype in (:p3,:p4) then costmoney else 0 end) as cb,"
        "sum(case when transtype=:p6 then transmoney else 0 end) as sr,"
        "sum(case when transtype=:p7 then transmoney else 0 end) as zc,"
        "%1 as mfill,%1 as sfill").arg(zero);
    QString sql = QStringLiteral(
        "select TM.transdate,cg,ct,(cg-ct) as cfm,cpm,(cg-ct-cpm) as cqk,xs,xt,yh,(xs-xt-yh) as xfm,xpm,"
        "(xs-xt-yh-xpm) as xqk,cb,(xs-xt-yh-cb) as ml,sr,zc,mfill,sfill,%1 as xsk,%1 as cfk from ("
        " select transdate,sum(cg) as cg,sum(ct) as ct,sum(cpm) as cpm,sum(xs) as xs,sum(xt) as xt,sum(yh) as yh,"
        "sum(xpm) as xpm,sum(cb) as cb,sum(sr) as sr,sum(zc) as zc,sum(mfill) as mfill,sum(sfill) as sfill from (")
                      .arg(zero);
    if (summaries)
        sql += QStringLiteral(" select period as transdate,") + sums
               + QStringLiteral(" from statmonth where period>=:S1 and period<=:S2 group by period union all");
    sql += QStringLiteral(" select left(transdate,%1) as transdate,").arg(n) + sums
           + QStringLiteral(" from transinfo where left(transdate,10)>=:D1 and left(transdate,10)<=:D2"
                            " and transtype in (:p1,:p2,:p3,:p4,:p6,:p7) group by left(transdate,%1)"
                            " union all"
                            // stored-value deposits: members (flag 0) and supplier prepayments (flag 1)
                            " select left(filldate,%1),%2,%2,%2,%2,%2,%2,%2,%2,%2,%2,"
                            "sum(case when flag=0 then fillmoney else 0 end),sum(case when flag=1 then fillmoney else 0 end)"
                            " from fillmoneylog where left(filldate,10)>=:F1 and left(filldate,10)<=:D2 and flag in (0,1)"
                            " group by left(filldate,%1)"
                            " ) as TB group by transdate) as TM order by TM.transdate desc")
                  .arg(n, zero);
    return sql;
}

SqlArgs BusinessArgs()
{
    return SqlArgs{{"p1", TypePurchase}, {"p2", TypePurchaseReturn}, {"p3", TypeSale},
                   {"p4", TypeSaleReturn}, {"p6", TypeIncome},       {"p7", TypeExpense}};
}

QString MonthText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM"));
}

// Makes the summary of every closed month in [first, last] that has none or whose change
// marks have moved since it was made, in the caller's transaction. A month whose headers no
// transaction ever touched has nothing to sum.
void RefreshMonthSummaries(TDBOperator &db, const QDate &first, const QDate &last)
{
    const SqlArgs range{{"a", MonthText(first)}, {"b", MonthText(last)}};
    QHash<QString, std::pair<qint64, qint64>> marks;
    const RowSet now = db.Query(QStringLiteral("select period,count(*) as n,sum(txid) as s from statstamp"
                                               " where period>=:a and period<=:b group by period"),
                                range);
    for (int i = 0; i < now.count(); ++i)
        marks.insert(now.text(i, QStringLiteral("period")),
                     {now.value(i, QStringLiteral("n")).toLongLong(), now.value(i, QStringLiteral("s")).toLongLong()});
    QHash<QString, std::pair<qint64, qint64>> made;
    const RowSet sig = db.Query(QStringLiteral("select period,stampcount,stampsum from statmonthsig"
                                               " where period>=:a and period<=:b"),
                                range);
    for (int i = 0; i < sig.count(); ++i)
        made.insert(sig.text(i, QStringLiteral("period")), {sig.value(i, QStringLiteral("stampcount")).toLongLong(),
                                                            sig.value(i, QStringLiteral("stampsum")).toLongLong()});
    for (QDate m = first; m <= last; m = m.addMonths(1)) {
        const QString month = MonthText(m);
        const auto mark = marks.find(month);
        const auto have = made.find(month);
        if (have == made.end() ? mark == marks.end() : (mark != marks.end() && *mark == *have))
            continue;
        // The month's marks are folded into one of this transaction, which the summary
        // remembers: a change committed later adds a mark and so makes the summary old.
        // Marks of transactions this one cannot see stay, and count.
        const SqlArgs one{{"m", month}};
        db.Exec(QStringLiteral("delete from statmonth where period=:m"), one);
        db.Exec(QStringLiteral("delete from statmonthsig where period=:m"), one);
        db.Exec(QStringLiteral("delete from statstamp where period=:m"), one);
        db.Exec(QStringLiteral("insert into statstamp(period,txid) values(:m,current_transaction)"), one);
        SqlArgs types = BusinessArgs();
        types.add(QStringLiteral("m"), month);
        db.Exec(QStringLiteral("insert into statmonth(period,transtype,transmoney,paidmoney,offersmoney,costmoney)"
                               " select :m,transtype,coalesce(sum(transmoney),0),coalesce(sum(paidmoney),0),"
                               "coalesce(sum(offersmoney),0),coalesce(sum(costmoney),0) from transinfo"
                               " where left(transdate,7)=:m and transtype in (:p1,:p2,:p3,:p4,:p6,:p7) group by transtype"),
                types);
        db.Exec(QStringLiteral("insert into statmonthsig(period,stampcount,stampsum) values(:m,1,current_transaction)"), one);
    }
}

} // namespace

RowSet BusinessStatisticsByStatement(TDBOperator &db, TStatGrain grain, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    QDate first = from;
    QDate last = to;
    if (grain == TStatGrain::Month) {
        first = QDate(from.year(), from.month(), 1);
        last = QDate(to.year(), to.month(), to.daysInMonth());
    }
    SqlArgs args = BusinessArgs();
    args.add(QStringLiteral("D1"), StatDayText(first)).add(QStringLiteral("F1"), StatDayText(first)).add(QStringLiteral("D2"), StatDayText(last));
    return db.Query(BusinessSql(grain == TStatGrain::Month ? QStringLiteral("7") : QStringLiteral("10"), false), args);
}

RowSet BusinessStatistics(TDBOperator &db, TStatGrain grain, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QDate first(from.year(), from.month(), 1);
    const QDate last(to.year(), to.month(), to.daysInMonth());
    // Days, periods of the running month only, and reads inside a caller's transaction
    // (which must not be committed here) sum the headers themselves.
    if (grain != TStatGrain::Month || first >= thisMonth || db.InTransaction())
        return BusinessStatisticsByStatement(db, grain, from, to);
    const QDate lastClosed = std::min(last, thisMonth.addDays(-1));
    try {
        TransGuard tg(db);
        RefreshMonthSummaries(db, first, QDate(lastClosed.year(), lastClosed.month(), 1));
        SqlArgs args = BusinessArgs();
        args.add(QStringLiteral("S1"), MonthText(first))
            .add(QStringLiteral("S2"), MonthText(lastClosed))
            .add(QStringLiteral("D1"), StatDayText(lastClosed.addDays(1)))
            .add(QStringLiteral("F1"), StatDayText(first))
            .add(QStringLiteral("D2"), StatDayText(last));
        const RowSet rs = db.Query(BusinessSql(QStringLiteral("7"), true), args);
        tg.commit();
        return rs;
    } catch (const DbError &) {
        // another workstation is making the same summaries: this time the headers answer
        return BusinessStatisticsByStatement(db, grain, from, to);
    }
}

// ---- Goods and partner statistics -------------------------------------------------------

namespace {
// The partner of a document: members for sales, suppliers for purchases.
QString PartnerJoin(bool purchase)
{
    return purchase ? QStringLiteral(" join supplierinfo P on P.supplierid=T.csid")
                    : QStringLiteral(" join memberinfo P on P.memid=T.csid");
}
QString LinesFrom(bool purchase)
{
    return QStringLiteral(" from transinfo T join transdetail T1 on T1.transcode=T.transcode"
                          " join goodsinfo G on G.goodsid=T1.goodsid"
                          " join goodsunitdetail U on U.guincode=T1.guincode"
                          " join storageinfo S on S.storageid=T.storageid")
           + PartnerJoin(purchase);
}
} // namespace

RowSet GoodsLines(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page)
{
    RefuseBadPeriod(f.From, f.To);
    const TGoodsFilterSql q = GoodsFilterSql(f, QStringLiteral("G.goodsid"));
    const QString sql = QStringLiteral("select T1.transcode,T.transdate,T.transtype,T1.goodsid,T1.goodscost,T1.goodsprice,"
                                       "T1.rebate,T1.reprice,T1.num,T1.nmoney,G.goodsname,U.unit,U.spec,U.barcode,S.storage,")
                        + (f.Purchase ? QStringLiteral("P.supplier") : QStringLiteral("P.memname"))
                        + QStringLiteral(" as csname") + LinesFrom(f.Purchase) + QStringLiteral(" where ") + q.docs + q.goods
                        + QStringLiteral(" order by T.transdate,T1.transcode,T1.ID") + page.Clause();
    return db.Query(sql, q.args);
}

TGoodsLineTotals GoodsLineTotals(TDBOperator &db, const TGoodsStatFilter &f)
{
    RefuseBadPeriod(f.From, f.To);
    const TGoodsFilterSql q = GoodsFilterSql(f, QStringLiteral("G.goodsid"));
    const RowSet rs = db.Query(QStringLiteral("select count(*) as n,coalesce(sum(T1.num),0) as num,"
                                              "coalesce(sum(T1.nmoney),0) as nmoney")
                                   + LinesFrom(f.Purchase) + QStringLiteral(" where ") + q.docs + q.goods,
                               q.args);
    TGoodsLineTotals t;
    t.Count = rs.value(0, QStringLiteral("n")).toInt();
    t.Num = rs.value(0, QStringLiteral("num")).toDouble();
    t.NMoney = Money::fromVariant(rs.value(0, QStringLiteral("nmoney")));
    return t;
}

namespace {
// The goods statistics summed per goods unit and storage, without names: goodsid, guincode,
// storageid, snum, tnum, smoney, tmoney, cb. Each line's cost is worked out in decimals and
// rounded to money before it is summed, as the business figures do. The goods and units are
// joined line by line only when the filter asks about them; otherwise the names are read
// for the rows shown only, which is most of the work of a month of a large catalogue.
QString GoodsGroups(const TGoodsFilterSql &q)
{
    return QStringLiteral(
               "select T1.goodsid,T1.guincode,T.storageid,"
               "sum(case when T.transtype=:tf then T1.num else 0 end) as snum,"
               "-1*sum(case when T.transtype=:tr then T1.num else 0 end) as tnum,"
               "sum(case when T.transtype=:tf then T1.nmoney else 0 end) as smoney,"
               "-1*sum(case when T.transtype=:tr then T1.nmoney else 0 end) as tmoney,"
               "sum(cast(T1.goodscost*cast(T1.factnum as numeric(18,4)) as numeric(18,4))) as cb"
               " from transinfo T join transdetail T1 on T1.transcode=T.transcode")
           + (q.goods.isEmpty() ? QString()
                                : QStringLiteral(" join goodsinfo G on G.goodsid=T1.goodsid"
                                                 " join goodsunitdetail U on U.guincode=T1.guincode and U.goodsid=T1.goodsid"))
           + QStringLiteral(" where ") + q.docs + q.goods + QStringLiteral(" group by T1.goodsid,T1.guincode,T.storageid");
}
} // namespace

namespace {
// A page of the goods groups with their names; with `totals`, every row also carries the sums
// over all groups (window sums, worked out before the page is cut).
RowSet goodsStatisticsPage(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page, TGoodsStatTotals *totals)
{
    RefuseBadPeriod(f.From, f.To);
    const TGoodsFilterSql q = GoodsFilterSql(f, QStringLiteral("G.goodsid"));
    const QString groups = totals ? QStringLiteral("select X.*,count(*) over () as alln,sum(snum) over () as allsnum,"
                                                   "sum(tnum) over () as alltnum,sum(smoney) over () as allsmoney,"
                                                   "sum(tmoney) over () as alltmoney,sum(cb) over () as allcb from (")
                                        + GoodsGroups(q) + QStringLiteral(") as X")
                                  : GoodsGroups(q);
    const QString sql = QStringLiteral(
                            "select TB.goodsid,TB.guincode,TB.storageid,snum,tnum,(snum-tnum) as fnum,smoney,tmoney,"
                            "(smoney-tmoney) as fmoney,cb,(smoney-tmoney-cb) as mlmoney,G.goodsname,U.unit,U.spec,U.barcode,"
                            "S.storage")
                        + (totals ? QStringLiteral(",alln,allsnum,alltnum,allsmoney,alltmoney,allcb") : QString())
                        + QStringLiteral(" from (") + groups + QStringLiteral(" order by 1,2,3") + page.Clause()
                        + QStringLiteral(") as TB"
                                         " left join goodsinfo G on G.goodsid=TB.goodsid"
                                         " left join goodsunitdetail U on U.guincode=TB.guincode and U.goodsid=TB.goodsid"
                                         " left join storageinfo S on S.storageid=TB.storageid"
                                         " order by TB.goodsid,TB.guincode,TB.storageid");
    RowSet rs = db.Query(sql, q.args);
    if (totals) {
        *totals = TGoodsStatTotals();
        if (!rs.isEmpty()) {
            totals->Count = rs.value(0, QStringLiteral("alln")).toInt();
            totals->SNum = rs.value(0, QStringLiteral("allsnum")).toDouble();
            totals->TNum = rs.value(0, QStringLiteral("alltnum")).toDouble();
            totals->SMoney = Money::fromVariant(rs.value(0, QStringLiteral("allsmoney")));
            totals->TMoney = Money::fromVariant(rs.value(0, QStringLiteral("alltmoney")));
            totals->Cost = Money::fromVariant(rs.value(0, QStringLiteral("allcb")));
        } else if (page.Offset > 0) {
            // a page past the end says nothing of the rows before it
            *totals = GoodsStatisticsTotals(db, f);
        }
    }
    return rs;
}
} // namespace

RowSet GoodsStatistics(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page)
{
    return goodsStatisticsPage(db, f, page, nullptr);
}

RowSet GoodsStatisticsWithTotals(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page, TGoodsStatTotals &totals)
{
    return goodsStatisticsPage(db, f, page, &totals);
}

TGoodsStatTotals GoodsStatisticsTotals(TDBOperator &db, const TGoodsStatFilter &f)
{
    RefuseBadPeriod(f.From, f.To);
    const TGoodsFilterSql q = GoodsFilterSql(f, QStringLiteral("G.goodsid"));
    const RowSet rs = db.Query(QStringLiteral("select count(*) as n,coalesce(sum(snum),0) as snum,coalesce(sum(tnum),0) as tnum,"
                                              "coalesce(sum(smoney),0) as smoney,coalesce(sum(tmoney),0) as tmoney,"
                                              "coalesce(sum(cb),0) as cb from (")
                                   + GoodsGroups(q) + QStringLiteral(") as TB"),
                               q.args);
    TGoodsStatTotals t;
    t.Count = rs.value(0, QStringLiteral("n")).toInt();
    t.SNum = rs.value(0, QStringLiteral("snum")).toDouble();
    t.TNum = rs.value(0, QStringLiteral("tnum")).toDouble();
    t.SMoney = Money::fromVariant(rs.value(0, QStringLiteral("smoney")));
    t.TMoney = Money::fromVariant(rs.value(0, QStringLiteral("tmoney")));
    t.Cost = Money::fromVariant(rs.value(0, QStringLiteral("cb")));
    return t;
}

RowSet PartnerSummary(TDBOperator &db, bool purchase, const QDate &from, const QDate &to, const QString &text)
{
    RefuseBadPeriod(from, to);
    // The document amounts are the sums of their lines (the settlement stores them so), so
    // the headers answer without reading a line.
    const QString inner = QStringLiteral(
        " select csid,sum(case when transtype=:tf then transmoney else 0 end) as smoney,"
        "-1*sum(case when transtype=:tr then transmoney else 0 end) as tmoney"
        " from transinfo T where transtype in (:tf,:tr) and ")
                          + DayBetween(QStringLiteral("T.transdate")) + QStringLiteral(" group by csid");
    QString sql;
    QStringList columns;
    if (purchase) {
        sql = QStringLiteral("select P.supplierid,P.supplier,P.linker,P.tel,smoney,tmoney,(smoney-tmoney) as fmoney from (")
              + inner + QStringLiteral(") as TB join supplierinfo P on P.supplierid=TB.csid");
        columns = {QStringLiteral("P.supplierid"), QStringLiteral("P.supplier"), QStringLiteral("P.simplecode")};
    } else {
        sql = QStringLiteral("select P.memid,P.memname,P.sex,L.levelname,P.cardtype,P.cardid,smoney,tmoney,"
                             "(smoney-tmoney) as fmoney from (")
              + inner
              + QStringLiteral(") as TB join memberinfo P on P.memid=TB.csid join memlevel L on L.levelid=P.memlevelid");
        columns = {QStringLiteral("P.memid"), QStringLiteral("P.memname"), QStringLiteral("P.simplecode")};
    }
    SqlArgs args{{"tf", purchase ? TypePurchase : TypeSale},
                 {"tr", purchase ? TypePurchaseReturn : TypeSaleReturn},
                 {"D1", StatDayText(from)},
                 {"D2", StatDayText(to)}};
    if (!text.trimmed().isEmpty()) {
        QStringList any;
        for (const QString &c : columns)
            any << LikeCondition(c, QStringLiteral("q"));
        sql += QStringLiteral(" where (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
        args.add(QStringLiteral("q"), ContainsPattern(text.trimmed()));
    }
    sql += QStringLiteral(" order by 1");
    return db.Query(sql, args);
}

RowSet StatPartners(TDBOperator &db, bool purchase, const QString &text)
{
    const QString sql = purchase ? QStringLiteral("select supplierid as csid,supplier as csname,tel as cstel from supplierinfo where ")
                                       + LikeCondition(QStringLiteral("supplierid"), QStringLiteral("q")) + QStringLiteral(" or ")
                                       + LikeCondition(QStringLiteral("supplier"), QStringLiteral("q"))
                                 : QStringLiteral("select memid as csid,memname as csname,tel as cstel from memberinfo where ")
                                       + LikeCondition(QStringLiteral("memid"), QStringLiteral("q")) + QStringLiteral(" or ")
                                       + LikeCondition(QStringLiteral("memname"), QStringLiteral("q"));
    return db.Query(sql + QStringLiteral(" order by 1 rows 200"), SqlArgs{{"q", ContainsPattern(text.trimmed())}});
}

RowSet StatOperators(TDBOperator &db)
{
    return db.Query(QStringLiteral("select operid,opername from operinfo order by operid"), SqlArgs{});
}

// ---- Staff and payment modes --------------------------------------------------------------

RowSet StaffSales(TDBOperator &db, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    return db.Query(QStringLiteral("select T.staffid,S.staffname,sum(T.transmoney) as totalmoney from transinfo T"
                                   " join staffinfo S on S.staffid=T.staffid where ")
                        + SalesTypes(QStringLiteral("T.")) + QStringLiteral(" and ") + DayBetween(QStringLiteral("T.transdate"))
                        + QStringLiteral(" group by T.staffid,S.staffname order by T.staffid"),
                    SqlArgs{{"D1", StatDayText(from)}, {"D2", StatDayText(to)}});
}

RowSet StaffSaleLines(TDBOperator &db, const QString &staffID, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    return db.Query(QStringLiteral("select left(T.transdate,10) as transdate,T1.transcode,T.transtype,T1.goodsid,G.goodsname,"
                                   "U.barcode,U.unit,U.spec,T1.goodsprice,T1.rebate,T1.reprice,T1.num,T1.nmoney"
                                   " from transinfo T join transdetail T1 on T1.transcode=T.transcode"
                                   " join goodsinfo G on G.goodsid=T1.goodsid"
                                   " join goodsunitdetail U on U.guincode=T1.guincode and U.goodsid=T1.goodsid where ")
                        + SalesTypes(QStringLiteral("T.")) + QStringLiteral(" and ") + DayBetween(QStringLiteral("T.transdate"))
                        + QStringLiteral(" and T.staffid=:sid order by T.transdate,T1.transcode,T1.ID"),
                    SqlArgs{{"D1", StatDayText(from)}, {"D2", StatDayText(to)}, {"sid", staffID}});
}

RowSet StaffCommission(TDBOperator &db, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    return db.Query(QStringLiteral("select TB1.staffid,TB2.staffname,transmoney,paidmoney,(transmoney-paidmoney) as wsmoney,"
                                   "offersmoney,TB2.TiCheng,cast(coalesce(TB2.TiCheng,0)*(transmoney-offersmoney) as numeric(18,4)) as tcmoney"
                                   " from (select staffid,sum(transmoney) as transmoney,sum(paidmoney) as paidmoney,"
                                   "sum(offersmoney) as offersmoney from transinfo T where ")
                        + SalesTypes(QStringLiteral("T.")) + QStringLiteral(" and ") + DayBetween(QStringLiteral("T.transdate"))
                        + QStringLiteral(" group by staffid) as TB1 join staffinfo TB2 on TB2.staffid=TB1.staffid order by TB1.staffid"),
                    SqlArgs{{"D1", StatDayText(from)}, {"D2", StatDayText(to)}});
}

RowSet PayModeStatistics(TDBOperator &db, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    // A join from the period's headers to their money lines: a deposit of change carries its
    // deposit code, which names no document, so it is not counted.
    return db.Query(QStringLiteral("select M.checkoutid,C.checkoutname,sum(M.checkoutmoney) as totalmoney"
                                   " from transinfo T join TransMoneyList M on M.transcode=T.transcode"
                                   " join CheckOutModeInfo C on C.checkoutid=M.checkoutid where ")
                        + SalesTypes(QStringLiteral("T.")) + QStringLiteral(" and ") + DayBetween(QStringLiteral("T.transdate"))
                        + QStringLiteral(" group by M.checkoutid,C.checkoutname order by M.checkoutid"),
                    SqlArgs{{"D1", StatDayText(from)}, {"D2", StatDayText(to)}});
}

// ---- Shift log --------------------------------------------------------------------------

RowSet ShiftLog(TDBOperator &db, const QDate &from, const QDate &to)
{
    RefuseBadPeriod(from, to);
    return db.Query(QStringLiteral("select T1.*,T2.opername as curoper,T3.opername as nextoper from opershiftlog T1"
                                   " join operinfo T2 on T2.operid=T1.operid join operinfo T3 on T3.operid=T1.nextoperid where ")
                        + DayBetween(QStringLiteral("T1.shifttime")) + QStringLiteral(" order by T1.shifttime desc,T1.ID desc"),
                    SqlArgs{{"D1", StatDayText(from)}, {"D2", StatDayText(to)}});
}
