/*
 * Recomputes each running total from the rows that justify it and reports every mismatch as a
 * TLedgerBreach. CheckLedger runs the private checks in turn, and each one appends to a single
 * shared list. Stock is matched in C++ from two single-pass queries. The other checks compare in
 * SQL and return only the rows that differ, with money cast to text so it never passes through a
 * double. The Record functions insert ledgeradjust rows, which the stock, balance and points
 * checks add to their expected totals.
 */
#include "pLedger.h"

#include "pCommon.h"
#include "pDBOperator.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Families by type text. The texts are the system's own; 'starting with' keeps them literal.
const QString SalesFamily = QStringLiteral("(h.transtype starting with '销售' or h.transtype starting with 'POS')");
// This is the sales family plus purchase types. checkDocuments applies its paid and amount rules
// only to these, while its cost rule covers every header.
const QString GoodsDocFamily = QStringLiteral(
    "(h.transtype starting with '采购' or h.transtype starting with '销售' or h.transtype starting with 'POS')");

// Money is compared in SQL (exact NUMERIC arithmetic) and fetched as text for the message,
// so no amount passes through a double on its way here.
QString moneyText(const QVariant &v)
{
    // A null or blank value prints as "0", which is what a missing sum means here. Any other text
    // goes through Money::fromString, so both sides of a message print alike.
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? QStringLiteral("0") : Money::fromString(s).toString();
}

// The stock rule compares two totals per (storage, goods): the stock row and the sum of the
// movements. Each side is read once, as one pass of the engine over its tables, and the two
// are matched here: a join of the stock rows to the grouped movements made the engine group
// every movement again for each stock row, which grows with the square of the store.
struct StockKey {
    QString sid, gid;
    bool operator==(const StockKey &o) const { return sid == o.sid && gid == o.gid; }
    // Orders by storage and then by goods, so the sorted breaches come out grouped by storage.
    bool operator<(const StockKey &o) const { return sid != o.sid ? sid < o.sid : gid < o.gid; }
};
size_t qHash(const StockKey &k, size_t seed = 0) { return qHashMulti(seed, k.sid, k.gid); }

// The tolerance is relative: a millionth of (1 + |expected|). With expected 1000 the allowance is
// 0.001001, so a stored 1000.0005 passes and 1000.002 is a breach. Near zero the allowance is
// about 0.000001.
bool stockDiffers(double stored, double expected)
{
    return std::abs(stored - expected) > 0.000001 * (1 + std::abs(expected));
}

void checkStock(TDBOperator &db, QList<TLedgerBreach> &out)
{
    // Each movement becomes one signed row. The first branch takes every non-transfer document and
    // negates sales-family and '积分兑换' lines; coalesce makes a null type an ordinary, added
    // document. Transfers count twice, minus in storageid and plus in istorageid. Recorded 'stock'
    // adjustments are added as they are.
    const QString moves = QStringLiteral(
        "select h.storageid as sid, d.goodsid as gid,"
        " case when %1 or h.transtype='积分兑换' then -d.factnum else d.factnum end as q"
        " from transdetail d join transinfo h on h.transcode=d.transcode"
        " where coalesce(h.transtype, '')<>'仓库调拨' "
        "union all select h.storageid, d.goodsid, -d.factnum from transdetail d join transinfo h"
        " on h.transcode=d.transcode where h.transtype='仓库调拨' "
        "union all select h.istorageid, d.goodsid, d.factnum from transdetail d join transinfo h"
        " on h.transcode=d.transcode where h.transtype='仓库调拨' "
        "union all select storageid, objectid, quantity from ledgeradjust where adjkind='stock'")
                              .arg(SalesFamily);
    // Goods that keep stock; movements of any other (or of no goods row) are not counted.
    QSet<QString> stockGoods;
    {
        // This set is loaded once so that grouped movements can be dropped in C++ when their goods
        // keep no stock or have no goodsinfo row.
        const RowSet rs = db.Query(QStringLiteral("select goodsid from goodsinfo where isstorage<>0"));
        stockGoods.reserve(rs.count());
        for (int i = 0; i < rs.count(); ++i)
            stockGoods.insert(rs.text(i, QStringLiteral("goodsid")));
    }
    struct Found {
        StockKey key;
        double stored, expected;
    };
    QList<Found> found;
    QHash<StockKey, double> expected;
    {
        // The engine groups all movements once. Each result row is one (storage, goods) total,
        // with coalesce turning null quantities into 0.
        const RowSet rs = db.Query(QStringLiteral("select mv.sid, mv.gid, sum(coalesce(mv.q, 0)) as q from (%1) mv"
                                                  " group by mv.sid, mv.gid")
                                       .arg(moves));
        expected.reserve(rs.count());
        for (int i = 0; i < rs.count(); ++i) {
            const QString gid = rs.text(i, QStringLiteral("gid"));
            if (!stockGoods.contains(gid))
                continue;
            const double q = rs.value(i, QStringLiteral("q")).toDouble();
            if (rs.value(i, QStringLiteral("sid")).isNull()) { // matches no stock row: listed under an empty storage
                if (stockDiffers(0, q))
                    found.append({{QString(), gid}, 0, q});
                continue;
            }
            // Each entry is either consumed below by its stock row or, if no stock row claims it,
            // reported after the loop.
            expected.insert({rs.text(i, QStringLiteral("sid")), gid}, q);
        }
    }
    // This is the stored side. The join limits it to goods that keep stock, the same filter
    // stockGoods applies to the movements.
    const RowSet rows = db.Query(QStringLiteral("select gs.storageid, gs.goodsid, coalesce(gs.storagecount, 0) as stored"
                                                " from GoodsStorageInfo gs join goodsinfo g on g.goodsid=gs.goodsid"
                                                " where g.isstorage<>0"));
    for (int i = 0; i < rows.count(); ++i) {
        const StockKey key{rows.text(i, QStringLiteral("storageid")), rows.text(i, QStringLiteral("goodsid"))};
        const double stored = rows.value(i, QStringLiteral("stored")).toDouble();
        // A stock row without movements expects 0, so a row holding 5 with no documents is
        // reported as 5 against 0.
        double want = 0;
        if (const auto it = expected.constFind(key); it != expected.cend()) {
            want = it.value();
            // Erasing the matched total leaves in the hash only the movement groups that no stock
            // row claimed, and the next loop reports those. Without the erase, matched totals
            // would be reported again as missing rows.
            expected.erase(it);
        }
        if (stockDiffers(stored, want))
            found.append({key, stored, want});
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) // movements without a stock row
        if (stockDiffers(0, it.value()))
            found.append({it.key(), 0, it.value()});
    // QHash iteration order is unspecified, so sorting keeps the report stable between runs.
    // Entries with an empty storage sort first.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.key < b.key; });
    for (const Found &f : found)
        out.append({QStringLiteral("库存"), f.key.sid + u'/' + f.key.gid,
                    QStringLiteral("库存数量 %1，按单据应为 %2")
                        .arg(QString::number(f.stored, 'g', 15), QString::number(f.expected, 'g', 15))});
}

// What the triggers of 11_stockkept.sql keep in a stock row `s`, worked out from scratch.
QString KeptListed()
{
    // The listed count is the number of base units (isbase=1) of the goods. It applies only while
    // the goods has isstorage exactly 1, is not stopped and has an existing category; otherwise
    // the result is 0, and it is also 0 when the goods row is missing.
    return QStringLiteral(
        "coalesce((select case when g.isstorage=1 and g.isstop=0 and exists(select 1 from goodscategory c "
        "where c.categoryid=g.categoryid) then (select count(*) from goodsunitdetail u where u.goodsid=g.goodsid "
        "and u.isbase=1) else 0 end from goodsinfo g where g.goodsid=s.goodsid),0)");
}

QString KeptValue()
{
    // Stock value is cost price times count, rounded to four places in numeric(18,4). A cost of
    // 2.5 and a count of 3 give 7.5000; a missing goods row gives 0.
    return QStringLiteral("coalesce((select cast(round(g.costprice*s.storagecount,4) as numeric(18,4)) from goodsinfo g "
                          "where g.goodsid=s.goodsid),0)");
}

QString KeptBelowFloor()
{
    // The flag is 1 only when a non-zero floor is set and the count is at or below it. With
    // mincount 10, a count of 10 gives 1; with mincount 0, the result is 0 at any count.
    return QStringLiteral("coalesce((select case when coalesce(g.mincount,0)<>0 and s.storagecount<=g.mincount then 1 else 0 end "
                          "from goodsinfo g where g.goodsid=s.goodsid),0)");
}

QString KeptStockTotal()
{
    // This sums the goods' count over all its stock rows. It is null when the goods has no stock
    // rows, which callers coalesce to 0.
    return QStringLiteral("(select sum(s.storagecount) from GoodsStorageInfo s where s.goodsid=g.goodsid)");
}

QString KeptUnsoldRows()
{
    // The result is the goods' base-unit count when the goods has at least one stock row and an
    // existing category, and 0 otherwise.
    return QStringLiteral("(case when exists(select 1 from GoodsStorageInfo s where s.goodsid=g.goodsid) and exists(select 1 "
                          "from goodscategory c where c.categoryid=g.categoryid) then (select count(*) from goodsunitdetail u "
                          "where u.goodsid=g.goodsid and u.isbase=1) else 0 end)");
}

// The stock rows' and the goods' kept figures against what they come from.
void checkKeptStock(TDBOperator &db, QList<TLedgerBreach> &out)
{
    // The same expressions supply the expected columns and, through KeptStockDiffers, the filter.
    // So only rows that disagree come back, ordered by storage and goods.
    const RowSet rs = db.Query(QStringLiteral("select s.storageid,s.goodsid,s.listed,s.stockvalue,s.belowfloor,") + KeptListed()
                               + QStringLiteral(" as wantlisted,") + KeptValue() + QStringLiteral(" as wantvalue,")
                               + KeptBelowFloor()
                               + QStringLiteral(" as wantfloor from GoodsStorageInfo s where ") + KeptStockDiffers()
                               + QStringLiteral(" order by s.storageid,s.goodsid"));
    for (int i = 0; i < rs.count(); ++i)
        out.append({QStringLiteral("库存汇总"),
                    rs.text(i, QStringLiteral("storageid")) + u'/' + rs.text(i, QStringLiteral("goodsid")),
                    QStringLiteral("报表行数 %1，应为 %2；库存金额 %3，应为 %4；低于库存下限 %5，应为 %6")
                        .arg(rs.text(i, QStringLiteral("listed")), rs.text(i, QStringLiteral("wantlisted")),
                             moneyText(rs.value(i, QStringLiteral("stockvalue"))),
                             moneyText(rs.value(i, QStringLiteral("wantvalue"))), rs.text(i, QStringLiteral("belowfloor")),
                             rs.text(i, QStringLiteral("wantfloor")))});
    const RowSet goods = db.Query(QStringLiteral("select g.goodsid,coalesce(g.stocktotal,0) as stocktotal,g.unsoldrows,coalesce(")
                                  + KeptStockTotal() + QStringLiteral(",0) as wanttotal,") + KeptUnsoldRows()
                                  + QStringLiteral(" as wantrows from goodsinfo g where ") + KeptGoodsDiffers()
                                  + QStringLiteral(" order by g.goodsid"));
    for (int i = 0; i < goods.count(); ++i)
        out.append({QStringLiteral("库存汇总"), goods.text(i, QStringLiteral("goodsid")),
                    QStringLiteral("各仓库存合计 %1，应为 %2；滞销报表行数 %3，应为 %4")
                        .arg(QString::number(goods.value(i, QStringLiteral("stocktotal")).toDouble(), 'g', 15),
                             QString::number(goods.value(i, QStringLiteral("wanttotal")).toDouble(), 'g', 15),
                             goods.text(i, QStringLiteral("unsoldrows")), goods.text(i, QStringLiteral("wantrows")))});
}

void checkDocuments(TDBOperator &db, QList<TLedgerBreach> &out)
{
    // The comparison runs in SQL on exact numbers, and both sides are cast to text for the
    // message. The left join makes a document with no money lines expect 0.
    const RowSet paid = db.Query(QStringLiteral(
        "select h.transcode, cast(coalesce(h.paidmoney, 0) as varchar(40)) as stored,"
        " cast(coalesce(m.s, 0) as varchar(40)) as expected from transinfo h"
        " left join (select transcode, sum(coalesce(checkoutmoney, 0)) as s from transmoneylist group by transcode) m"
        " on m.transcode=h.transcode"
        " where %1 and coalesce(h.paidmoney, 0)<>coalesce(m.s, 0) order by h.transcode")
                                     .arg(GoodsDocFamily));
    for (int i = 0; i < paid.count(); ++i)
        out.append({QStringLiteral("付款"), paid.text(i, QStringLiteral("transcode")),
                    QStringLiteral("已付金额 %1，收付款明细合计 %2")
                        .arg(moneyText(paid.value(i, QStringLiteral("stored"))),
                             moneyText(paid.value(i, QStringLiteral("expected"))))});

    // Same pattern for the document amount, compared against the sum of its lines' nmoney. A
    // document without lines expects 0.
    const RowSet amount = db.Query(QStringLiteral(
        "select h.transcode, cast(coalesce(h.transmoney, 0) as varchar(40)) as stored,"
        " cast(coalesce(d.s, 0) as varchar(40)) as expected from transinfo h"
        " left join (select transcode, sum(coalesce(nmoney, 0)) as s from transdetail group by transcode) d"
        " on d.transcode=h.transcode"
        " where %1 and coalesce(h.transmoney, 0)<>coalesce(d.s, 0) order by h.transcode")
                                       .arg(GoodsDocFamily));
    for (int i = 0; i < amount.count(); ++i)
        out.append({QStringLiteral("金额"), amount.text(i, QStringLiteral("transcode")),
                    QStringLiteral("单据金额 %1，明细金额合计 %2")
                        .arg(moneyText(amount.value(i, QStringLiteral("stored"))),
                             moneyText(amount.value(i, QStringLiteral("expected"))))});

    // The cost kept in every header (all document kinds) for the statistics.
    const RowSet cost = db.Query(QStringLiteral(
        "select h.transcode, cast(h.costmoney as varchar(40)) as stored,"
        " cast(coalesce(d.s, 0) as varchar(40)) as expected from transinfo h"
        " left join (select transcode, sum(cast(coalesce(goodscost, 0)*cast(coalesce(factnum, 0) as numeric(18,4))"
        " as numeric(18,4))) as s from transdetail group by transcode) d on d.transcode=h.transcode"
        " where h.costmoney<>coalesce(d.s, 0) order by h.transcode"));
    // Cost breaches cover headers of every type. Each line's cost is goodscost times factnum,
    // rounded to four places before summing.
    for (int i = 0; i < cost.count(); ++i)
        out.append({QStringLiteral("成本"), cost.text(i, QStringLiteral("transcode")),
                    QStringLiteral("单据成本 %1，明细成本合计 %2")
                        .arg(moneyText(cost.value(i, QStringLiteral("stored"))),
                             moneyText(cost.value(i, QStringLiteral("expected"))))});
}

// One query serves both owners. For members it uses memberinfo, memid, fillmoneylog flag 0, the
// sales family and 'memberbalance'; otherwise it uses supplierinfo, supplierid, flag 1, purchase
// types and 'supplierbalance'.
void checkBalances(TDBOperator &db, QList<TLedgerBreach> &out, bool members)
{
    const QString table = members ? QStringLiteral("memberinfo") : QStringLiteral("supplierinfo");
    const QString key = members ? QStringLiteral("memid") : QStringLiteral("supplierid");
    const QString family = members ? SalesFamily : QStringLiteral("h.transtype starting with '采购'");
    const QString kind = members ? QStringLiteral("memberbalance") : QStringLiteral("supplierbalance");
    // The expected balance is deposits minus mode-'02' payments plus adjustments, used in both the
    // select and the filter. Fills of 100 with 10 added, 30 paid in mode 02 and a -5 adjustment
    // give 75.
    const QString expected = QStringLiteral("coalesce(f.s, 0) - coalesce(p.s, 0) + coalesce(a.s, 0)");
    const QString sql = QStringLiteral(
        "select t.%1 as id, cast(coalesce(t.balance, 0) as varchar(40)) as stored, cast(%2 as varchar(40)) as expected"
        " from %3 t"
        " left join (select memid, sum(coalesce(fillmoney, 0) + coalesce(addmoney, 0)) as s from fillmoneylog"
        "   where flag=%4 group by memid) f on f.memid=t.%1"
        " left join (select h.csid, sum(coalesce(l.checkoutmoney, 0)) as s from transmoneylist l"
        "   join transinfo h on h.transcode=l.transcode where l.checkoutid='02' and %5 group by h.csid) p"
        "   on p.csid=t.%1"
        " left join (select objectid, sum(coalesce(amount, 0)) as s from ledgeradjust where adjkind='%6'"
        "   group by objectid) a on a.objectid=t.%1"
        " where coalesce(t.balance, 0)<>%2 order by 1")
                            .arg(key, expected, table, members ? QStringLiteral("0") : QStringLiteral("1"), family, kind);
    const RowSet rs = db.Query(sql);
    for (int i = 0; i < rs.count(); ++i)
        out.append({members ? QStringLiteral("会员余额") : QStringLiteral("供货商余额"), rs.text(i, QStringLiteral("id")),
                    QStringLiteral("余额 %1，按充值和储值付款应为 %2")
                        .arg(moneyText(rs.value(i, QStringLiteral("stored"))),
                             moneyText(rs.value(i, QStringLiteral("expected"))))});
}

void checkPoints(TDBOperator &db, QList<TLedgerBreach> &out)
{
    // Points are summed and compared in SQL. The stored value reads as a 64-bit integer, while the
    // expected value goes through a double and is truncated to qint64 for the text.
    const RowSet rs = db.Query(QStringLiteral(
        "select m.memid, coalesce(m.integral, 0) as stored, coalesce(l.s, 0) + coalesce(a.s, 0) as expected"
        " from memberinfo m"
        " left join (select memid, sum(coalesce(mcintegral, 0)) as s from mintegralchangelog group by memid) l"
        " on l.memid=m.memid"
        " left join (select objectid, sum(coalesce(quantity, 0)) as s from ledgeradjust where adjkind='points'"
        " group by objectid) a on a.objectid=m.memid"
        " where coalesce(m.integral, 0)<>coalesce(l.s, 0) + coalesce(a.s, 0) order by 1"));
    for (int i = 0; i < rs.count(); ++i)
        out.append({QStringLiteral("积分"), rs.text(i, QStringLiteral("memid")),
                    QStringLiteral("积分 %1，积分变动记录合计 %2")
                        .arg(rs.value(i, QStringLiteral("stored")).toLongLong())
                        .arg(qint64(rs.value(i, QStringLiteral("expected")).toDouble()))});
}

// Each probe selects (id, code) for rows whose reference resolves nowhere; the exists templates
// receive the column name through arg. Empty paycode and mctranscode values are skipped, while
// transdetail and money-line transcodes are always checked.
void checkOrphans(TDBOperator &db, QList<TLedgerBreach> &out)
{
    const QString isDoc = QStringLiteral("exists (select 1 from transinfo h where h.transcode=%1)");
    const QString isFill = QStringLiteral("exists (select 1 from fillmoneylog f where f.fillcode=%1)");
    const QString isPay = QStringLiteral("exists (select 1 from paymenttransinfo p where p.paycode=%1)");
    struct Probe {
        QString table, what, sql;
    };
    const QList<Probe> probes = {
        {QStringLiteral("transdetail"), QStringLiteral("单据明细指向不存在的单据 %1"),
         QStringLiteral("select d.id, d.transcode as code from transdetail d where not ") + isDoc.arg(QStringLiteral("d.transcode"))},
        {QStringLiteral("transmoneylist"), QStringLiteral("收付款明细指向不存在的单据 %1"),
         QStringLiteral("select l.id, l.transcode as code from transmoneylist l where not ")
             + isDoc.arg(QStringLiteral("l.transcode")) + QStringLiteral(" and not ") + isFill.arg(QStringLiteral("l.transcode"))},
        {QStringLiteral("transmoneylist"), QStringLiteral("收付款明细的付款单号 %1 不存在"),
         QStringLiteral("select l.id, l.paycode as code from transmoneylist l where coalesce(l.paycode, '')<>'' and not ")
             + isPay.arg(QStringLiteral("l.paycode")) + QStringLiteral(" and not ") + isDoc.arg(QStringLiteral("l.paycode"))
             + QStringLiteral(" and not ") + isFill.arg(QStringLiteral("l.paycode"))},
        {QStringLiteral("mintegralchangelog"), QStringLiteral("积分变动记录指向不存在的单据 %1"),
         QStringLiteral("select g.id, g.mctranscode as code from mintegralchangelog g where coalesce(g.mctranscode, '')<>'' and not ")
             + isDoc.arg(QStringLiteral("g.mctranscode")) + QStringLiteral(" and not ") + isFill.arg(QStringLiteral("g.mctranscode"))},
    };
    for (const Probe &p : probes) {
        // Ordering by the first column lists each probe's rows by id. The subject names the table
        // and row id, and the detail names the code the row points at.
        const RowSet rs = db.Query(p.sql + QStringLiteral(" order by 1"));
        for (int i = 0; i < rs.count(); ++i)
            out.append({QStringLiteral("缺少单据"), p.table + QStringLiteral(" ID=") + rs.text(i, QStringLiteral("id")),
                        p.what.arg(rs.text(i, QStringLiteral("code")))});
    }
}

// This is the single writer of ledgeradjust rows. An empty storage or source becomes null, the
// reason is cut to 200 characters, and the event time comes from NowText. It only inserts, so the
// caller's transaction carries the record.
void recordChange(TDBOperator &db, const QString &kind, const QString &storageID, const QString &id, double quantity,
                  const Money &amount, const QString &reason, const QString &operID, const QString &sourceCode)
{
    db.Exec(QStringLiteral("insert into ledgeradjust(adjkind,storageid,objectid,quantity,amount,reason,sourcecode,eventdate,operid) "
                           "values(:kind,:sid,:oid,:qty,:amt,:rsn,:src,:ed,:op)"),
            SqlArgs{{QStringLiteral("kind"), kind},
                    {QStringLiteral("sid"), storageID.isEmpty() ? QVariant() : QVariant(storageID)},
                    {QStringLiteral("oid"), id},
                    {QStringLiteral("qty"), quantity},
                    {QStringLiteral("amt"), QVariant::fromValue(amount)},
                    {QStringLiteral("rsn"), reason.left(200)},
                    {QStringLiteral("src"), sourceCode.isEmpty() ? QVariant() : QVariant(sourceCode)},
                    {QStringLiteral("ed"), NowText()},
                    {QStringLiteral("op"), operID}});
}

} // namespace

// 'is distinct from' treats a null kept column as differing from a computed value, where '<>'
// would yield null and drop the row. The text refers to the alias s, so the caller must name the
// GoodsStorageInfo row s.
QString KeptStockDiffers()
{
    return QStringLiteral("(s.listed is distinct from ") + KeptListed() + QStringLiteral(" or s.stockvalue is distinct from ")
        + KeptValue() + QStringLiteral(" or s.belowfloor is distinct from ") + KeptBelowFloor() + u')';
}

// The goods row must be aliased g. The stock total is allowed an absolute 0.000001, while
// unsoldrows must match exactly.
QString KeptGoodsDiffers()
{
    // stocktotal is a sum of doubles: worked out in another order it may differ in the last bits
    return QStringLiteral("(abs(coalesce(g.stocktotal,0)-coalesce(") + KeptStockTotal()
        + QStringLiteral(",0))>0.000001 or g.unsoldrows is distinct from ") + KeptUnsoldRows() + u')';
}

// The checks append to the same list in turn: stock, kept figures, documents, member then supplier
// balances, points, and finally orphans.
QList<TLedgerBreach> CheckLedger(TDBOperator &db)
{
    QList<TLedgerBreach> out;
    checkStock(db, out);
    checkKeptStock(db, out);
    checkDocuments(db, out);
    checkBalances(db, out, true);
    checkBalances(db, out, false);
    checkPoints(db, out);
    checkOrphans(db, out);
    return out;
}

QStringList LedgerBreachTexts(const QList<TLedgerBreach> &breaches)
{
    QStringList out;
    for (const TLedgerBreach &b : breaches)
        out << QStringLiteral("[%1] %2: %3").arg(b.Rule, b.Subject, b.Detail);
    return out;
}

void RecordStockChange(TDBOperator &db, const QString &storageID, const QString &goodsID, double change,
                       const QString &reason, const QString &operID, const QString &sourceCode)
{
    // Stock changes carry the quantity with a zero amount. checkStock adds that quantity to the
    // storage's expected count.
    recordChange(db, QStringLiteral("stock"), storageID, goodsID, change, Money(), reason, operID, sourceCode);
}

void RecordBalanceChange(TDBOperator &db, TBalanceOwner owner, const QString &id, const Money &change,
                         const QString &reason, const QString &operID, const QString &sourceCode)
{
    // Balance changes carry the amount with quantity 0, under the kind that checkBalances reads
    // for the owner. No storage is recorded.
    recordChange(db, owner == TBalanceOwner::Member ? QStringLiteral("memberbalance") : QStringLiteral("supplierbalance"),
                 QString(), id, 0, change, reason, operID, sourceCode);
}

void RecordPointsChange(TDBOperator &db, const QString &memID, qint64 change, const QString &reason,
                        const QString &operID, const QString &sourceCode)
{
    // Points go into the quantity column as a double. checkPoints adds that column to the member's
    // expected points.
    recordChange(db, QStringLiteral("points"), QString(), memID, double(change), Money(), reason, operID, sourceCode);
}
