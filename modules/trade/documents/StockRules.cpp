#include "StockRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pSearch.h"
#include "pSearchIndex.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString LookupColumns = QStringLiteral(
    "select T1.goodsid,T1.goodsname,T1.simplecode,T1.costprice,T3.unit,T3.barcode,T3.spec,"
    "T3.inprice,T3.CRates,T3.guincode,T3.isbase,TB2.storagecount ");
const QString LookupStock = QStringLiteral(
    "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid ");
const QString LookupGoodsUnits = QStringLiteral(
    "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid ");

} // namespace

RowSet LookupGoods(TDBOperator &db, const QString &text, int limit, const QString &storageID)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return {};
    if (!SearchIndexEnabled())
        return LookupGoodsByStatement(db, text, limit, storageID);
    // Goods in use whose number, name or initials hold the text bring every unit; a unit whose
    // barcode holds it brings itself.
    QVector<int> ids;
    if (!WithGoodsIndex(db, [&](const TGoodsIndex &ix) {
            TGoodsIndex::Query q;
            q.Text = t;
            q.Keep = [&ix](int g, int) { return ix.IsStorage(g) == 1 && ix.IsStop(g) == 0; };
            q.Limit = std::max(limit, 0);
            ids = ix.Find(q);
        }))
        return LookupGoodsByStatement(db, text, limit, storageID);
    return RowsByIds(db, LookupColumns, LookupGoodsUnits + LookupStock + QStringLiteral("where "),
                     QStringLiteral("T3.ID"), ids, SqlArgs{{"sid", storageID}});
}

RowSet LookupGoodsUnit(TDBOperator &db, const QString &guincode, const QString &storageID)
{
    return db.Query(LookupColumns + LookupGoodsUnits + LookupStock
                        + QStringLiteral("where T1.isstorage=1 and T1.isstop=0 and T3.guincode=:u"),
                    SqlArgs{{"sid", storageID}, {"u", guincode.trimmed()}});
}

RowSet LookupGoodsByStatement(TDBOperator &db, const QString &text, int limit, const QString &storageID)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return {};
    const QString pattern = ContainsPattern(t);
    const QString &columns = LookupColumns;
    const QString &stock = LookupStock;
    const QString &goodsUnits = LookupGoodsUnits;
    static const QString inUse = QStringLiteral("T1.isstorage=1 and T1.isstop=0");
    static const QString goodsMatch = QStringLiteral("(") + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p"))
        + QStringLiteral(" or ") + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p"))
        + QStringLiteral(" or ") + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(")");
    static const QString barcodeMatch = LikeCondition(QStringLiteral("T3.barcode"), QStringLiteral("p"));

    // Units of one goods item: base unit first, then by unit code.
    const auto sortUnits = [](RowSet &rs) {
        const int g = rs.col(QStringLiteral("goodsid"));
        const int b = rs.col(QStringLiteral("isbase"));
        const int u = rs.col(QStringLiteral("guincode"));
        std::stable_sort(rs.rows.begin(), rs.rows.end(), [&](const QVariantList &x, const QVariantList &y) {
            const QString gx = x[g].toString(), gy = y[g].toString();
            if (gx != gy)
                return gx < gy;
            // an unset base mark sorts after every set one, as "isbase desc" does in the lists
            const int bx = x[b].isNull() ? -1 : x[b].toInt(), by = y[b].isNull() ? -1 : y[b].toInt();
            if (bx != by)
                return bx > by;
            return x[u].toString() < y[u].toString();
        });
    };

    if (limit <= 0) {
        // Everything that matches: one pass over the goods and their units.
        RowSet rs = db.Query(columns + goodsUnits + stock + QStringLiteral("where ") + inUse
                                 + QStringLiteral(" and (") + goodsMatch + QStringLiteral(" or ") + barcodeMatch
                                 + QStringLiteral(")"),
                             SqlArgs{{"sid", storageID}, {"p", pattern}});
        sortUnits(rs);
        return rs;
    }

    // A contains-match cannot use an index. Testing number, name and initials together with
    // the barcode made the engine join every goods to its units before it could tell, so a
    // rare text read the whole catalogue with its units and stock rows. The two halves are
    // asked apart instead, each on its own table.
    //
    // Goods found by number, name or initials bring every unit. Walking the goods in number
    // order stops after `limit` rows: a common text ends early, a rare one reads the goods once.
    //
    // The statements share one transaction: they see the same state of the goods, and a read
    // costs one commit rather than one per statement.
    std::optional<TransGuard> trans;
    if (!db.InTransaction())
        trans.emplace(db);
    const QString lim = QString::number(limit);
    QString last; // goods number of the last goods row when the walk below was full
    const auto byText = [&](const QString &bound) {
        QString sql = columns + goodsUnits + stock + QStringLiteral("where ") + inUse + QStringLiteral(" and ") + goodsMatch;
        SqlArgs params{{"sid", storageID}, {"p", pattern}};
        if (!bound.isEmpty()) {
            sql += QStringLiteral(" and T1.goodsid<=:b");
            params.add(QStringLiteral("b"), bound);
        }
        RowSet found = db.Query(sql + QStringLiteral(" order by T1.goodsid rows ") + lim, params);
        if (found.count() >= limit) {
            // The walk may have stopped inside the units of its last goods item; that one is
            // read whole so that its base unit is not left out by chance.
            const int g = found.col(QStringLiteral("goodsid"));
            last = found.rows.constLast().at(g).toString();
            found.rows.removeIf([&](const QVariantList &r) { return r.at(g).toString() == last; });
            found.rows += db.Query(columns + goodsUnits + stock + QStringLiteral("where T1.goodsid=:last and ") + inUse,
                                   SqlArgs{{"sid", storageID}, {"last", last}})
                              .rows;
        }
        return found;
    };

    // A unit found by barcode brings only itself. Without a bound, the units are read once in
    // storage order, cheaper than along the goods index for a rare text. With one (the walk
    // above was full), or when the text is in very many barcodes, only goods up to the one
    // holding the limit-th matching unit in goods order can show: that bound is found along the
    // goods index, and then every matching unit up to it is read, so a goods item at the bound
    // is not cut short either.
    static const QString barcodeUnits = QStringLiteral(" from goodsunitdetail U where ")
        + LikeCondition(QStringLiteral("U.barcode"), QStringLiteral("p"))
        + QStringLiteral(" and exists(select 1 from goodsinfo G where G.goodsid=U.goodsid and G.isstorage=1 and G.isstop=0)");
    const auto unitsByBarcode = [&](const QString &first, const QString &tail, SqlArgs params) {
        params.add(QStringLiteral("sid"), storageID);
        return db.Query(columns + QStringLiteral("from (select ") + first + QStringLiteral(" U.*") + barcodeUnits
                            + tail + QStringLiteral(") T3 join goodsinfo T1 on T1.goodsid=T3.goodsid ") + stock,
                        params);
    };
    const auto unitsUpTo = [&](QString &bound) {
        const QString upTo = QStringLiteral(" and U.goodsid<=:b");
        const RowSet ids = db.Query(QStringLiteral("select first %1 U.goodsid").arg(lim) + barcodeUnits
                                        + (bound.isEmpty() ? QString() : upTo) + QStringLiteral(" order by U.goodsid"),
                                    bound.isEmpty() ? SqlArgs{{"p", pattern}} : SqlArgs{{"p", pattern}, {"b", bound}});
        if (ids.count() >= limit || (bound.isEmpty() && !ids.isEmpty()))
            bound = ids.rows.constLast().at(0).toString();
        return bound.isEmpty() ? RowSet() : unitsByBarcode({}, upTo, SqlArgs{{"p", pattern}, {"b", bound}});
    };
    const int cap = limit * 5;
    RowSet rs, units;
    const bool digits = std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        // Letters and names: the goods walk first; a common text bounds the barcode search.
        rs = byText({});
        QString bound = last;
        if (!bound.isEmpty()) {
            units = unitsUpTo(bound);
        } else {
            units = unitsByBarcode(QStringLiteral("first %1").arg(cap), {}, SqlArgs{{"p", pattern}});
            if (units.count() >= cap)
                units = unitsUpTo(bound);
        }
    } else {
        // Digits are mostly part of a barcode: the barcodes first, and when they already fill
        // the list, the goods walk stops at the goods holding the limit-th of them.
        QString bound;
        units = unitsByBarcode(QStringLiteral("first %1").arg(cap), {}, SqlArgs{{"p", pattern}});
        if (units.count() >= cap) {
            units = unitsUpTo(bound);
        } else if (units.count() >= limit) {
            // All matching units are at hand; the limit-th in goods order is counted here when
            // the goods numbers are plain visible ASCII, which sorts as the database does.
            QStringList ids;
            const int g = units.col(QStringLiteral("goodsid"));
            bool plain = true;
            for (const QVariantList &r : std::as_const(units.rows)) {
                const QString id = r.at(g).toString();
                plain = plain && std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c > u' ' && c < QChar(0x7f); });
                ids << id;
            }
            if (plain) {
                std::sort(ids.begin(), ids.end());
                bound = ids.at(limit - 1);
            }
        }
        rs = byText(bound);
    }
    if (rs.columns.isEmpty())
        rs.columns = units.columns;
    if (!units.isEmpty()) {
        const int u = rs.col(QStringLiteral("guincode"));
        QSet<QString> taken;
        for (const QVariantList &r : std::as_const(rs.rows))
            taken.insert(r.at(u).toString());
        for (const QVariantList &r : std::as_const(units.rows)) {
            if (!taken.contains(r.at(u).toString()))
                rs.rows << r;
        }
    }
    if (trans)
        trans->commit();
    sortUnits(rs);
    if (rs.count() > limit)
        rs.rows.resize(limit);
    return rs;
}

RowSet LoadPurchaseSuppliers(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from SupplierInfo order by supplierid"));
}

RowSet LoadActiveStaff(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from StaffInfo where isstop=0 order by staffid"));
}

RowSet GoodsUnitRows(TDBOperator &db, const QString &goodsID)
{
    return db.Query(QStringLiteral("select * from goodsunitdetail where goodsid=:gid order by ID"),
                    SqlArgs{{"gid", goodsID}});
}

Money SupplierBalance(TDBOperator &db, const QString &supplierID)
{
    return Money::fromVariant(db.Scalar(QStringLiteral("select balance from supplierinfo where supplierid=:s"),
                                        SqlArgs{{"s", supplierID}}));
}

namespace {

// Compared as stored, the category as a prefix of the goods item's (no category: none).
TGoodsIndex::Query pickerQuery(const TGoodsIndex &ix, TPickerGoods offer, const QString &text, const QString &categoryID)
{
    TGoodsIndex::Query q;
    q.Text = text.trimmed();
    q.Goods = {false, false};
    q.Barcode = {false, false};
    q.Keep = [&ix, offer, category = categoryID.left(MaxSearchText)](int g, int u) {
        if (ix.IsStop(g) != 0 || ix.CategoryIsNull(g) || !ix.Category(g, false).startsWith(category))
            return false;
        if ((offer == TPickerGoods::Stocked || offer == TPickerGoods::StockedBaseUnits) && ix.IsStorage(g) != 1)
            return false;
        return offer != TPickerGoods::StockedBaseUnits || ix.IsBase(u) == 1;
    };
    return q;
}

} // namespace

int CountPickerGoods(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID)
{
    if (!SearchIndexEnabled())
        return PickerGoodsByStatement(db, offer, text, categoryID, QStringLiteral("001"), {}).count();
    int n = 0;
    if (!WithGoodsIndex(db, [&](const TGoodsIndex &ix) { n = int(ix.Find(pickerQuery(ix, offer, text, categoryID)).size()); }))
        return PickerGoodsByStatement(db, offer, text, categoryID, QStringLiteral("001"), {}).count();
    return n;
}

RowSet PickerGoods(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID,
                   const QString &storageID, const TRowPage &page)
{
    static const QString columns = QStringLiteral(
        "select T1.*,T3.unit,T3.barcode,T3.spec,T3.inprice,T3.CRates,T3.saleprice1,T3.saleprice2,"
        "T3.saleprice3,T3.saleprice4,T3.lowestprice,T3.guincode,T3.isbase,TB2.storagecount ");
    static const QString from = QStringLiteral(
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid ");
    if (!SearchIndexEnabled())
        return PickerGoodsByStatement(db, offer, text, categoryID, storageID, page);
    QVector<int> ids;
    if (!WithGoodsIndex(db, [&](const TGoodsIndex &ix) {
            TGoodsIndex::Query q = pickerQuery(ix, offer, text, categoryID);
            q.Offset = page.Offset;
            q.Limit = page.Limit;
            ids = ix.Find(q);
        }))
        return PickerGoodsByStatement(db, offer, text, categoryID, storageID, page);
    return RowsByIds(db, columns, from + QStringLiteral("where "), QStringLiteral("T3.ID"), ids,
                     SqlArgs{{"sid", storageID}});
}

RowSet PickerGoodsByStatement(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID,
                   const QString &storageID, const TRowPage &page)
{
    QString sql = QStringLiteral(
        "select T1.*,T3.unit,T3.barcode,T3.spec,T3.inprice,T3.CRates,T3.saleprice1,T3.saleprice2,"
        "T3.saleprice3,T3.saleprice4,T3.lowestprice,T3.guincode,T3.isbase,TB2.storagecount "
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid "
        "where T1.isstop=0 and (")
        + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p"), SearchCase::Exact) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p"), SearchCase::Exact) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p"), SearchCase::Exact) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T3.barcode"), QStringLiteral("p"), SearchCase::Exact) + QStringLiteral(") and ")
        + LikeCondition(QStringLiteral("T1.categoryid"), QStringLiteral("c"), SearchCase::Exact);
    if (offer == TPickerGoods::Stocked || offer == TPickerGoods::StockedBaseUnits)
        sql += QStringLiteral(" and T1.isstorage=1");
    if (offer == TPickerGoods::StockedBaseUnits)
        sql += QStringLiteral(" and T3.isbase=1");
    sql += QStringLiteral(" order by T1.goodsid,T3.isbase desc,T3.guincode") + page.Clause();
    // A category limits to itself and the ones numbered below it: a prefix.
    const QString category = PrefixPattern(categoryID, SearchCase::Exact);
    return db.Query(sql, SqlArgs{{"sid", storageID}, {"p", ContainsPattern(text.trimmed(), SearchCase::Exact)},
                                 {"c", category}});
}

std::optional<TRefusal> ValidateStockDoc(const QString &supplierID, const QString &staffID, int lineCount)
{
    if (supplierID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选择供货商！"), QStringLiteral("Supplier")};
    if (staffID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选经办人！"), QStringLiteral("Staff")};
    if (lineCount <= 0)
        return TRefusal{QStringLiteral("没有要保存的数据！"), QStringLiteral("Lines")};
    return {};
}

std::optional<double> ParseQuantity(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    double d = 0;
    if (value.userType() == qMetaTypeId<Money>())
        d = value.value<Money>().toDouble(), ok = true;
    else if (value.typeId() == QMetaType::QString)
        d = value.toString().trimmed().toDouble(&ok);
    else
        d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < 0)
        return std::nullopt;
    return d;
}

std::optional<Money> ParsePrice(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    std::optional<Money> m;
    if (value.userType() == qMetaTypeId<Money>())
        m = value.value<Money>();
    else if (value.typeId() == QMetaType::QString)
        m = Money::parse(value.toString().trimmed());
    else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok && std::isfinite(d))
            m = Money::fromDouble(d);
    }
    if (!m || *m < Money())
        return std::nullopt;
    return m;
}

Money LineAmount(double quantity, Money price, double rebate)
{
    const Money gross = price.times(quantity);
    return rebate == 1.0 ? gross : gross.times(rebate);
}

double FactQuantity(double quantity, double rates)
{
    return RoundDecimals(6, quantity * rates);
}

bool TransCodeTaken(TDBOperator &db, const QString &code)
{
    return db.Scalar(QStringLiteral("select count(*) from transinfo where transcode=:c"), SqlArgs{{"c", code}}).toInt() > 0;
}

QVariantMap StoredPurchaseMoney(TDBOperator &db, const QString &code)
{
    const RowSet rs = db.Query(QStringLiteral("select csid,transmoney,paidmoney,offersmoney from transinfo where transcode=:tc"),
                               SqlArgs{{"tc", code}});
    if (rs.isEmpty())
        return {};
    // Returns carry negative amounts; the printout shows them as they are stored.
    const Money amount = Money::fromVariant(rs.value(0, QStringLiteral("transmoney")));
    const Money paid = Money::fromVariant(rs.value(0, QStringLiteral("paidmoney")));
    const Money offers = Money::fromVariant(rs.value(0, QStringLiteral("offersmoney")));
    QVariantMap v;
    v[QStringLiteral("应收金额")] = QVariant::fromValue(amount);
    v[QStringLiteral("支付金额")] = QVariant::fromValue(paid);
    v[QStringLiteral("优惠金额")] = QVariant::fromValue(offers);
    v[QStringLiteral("本单欠款")] = QVariant::fromValue(amount - paid - offers);
    v[QStringLiteral("累计欠款")] = QVariant::fromValue(SupplierArrears(db, rs.text(0, QStringLiteral("csid"))));
    return v;
}
