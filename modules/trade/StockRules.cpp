#include "StockRules.h"

#include "pCommon.h"
#include "pDBOperator.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

QString ContainsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return LikeText(escaped);
}

RowSet LookupGoods(TDBOperator &db, const QString &text, int limit, const QString &storageID)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return {};
    const QString pattern = ContainsPattern(t);
    static const QString columns = QStringLiteral(
        "select T1.goodsid,T1.goodsname,T1.simplecode,T1.costprice,T3.unit,T3.barcode,T3.spec,"
        "T3.inprice,T3.CRates,T3.guincode,T3.isbase,TB2.storagecount ");
    static const QString stock = QStringLiteral(
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid ");
    static const QString goodsUnits = QStringLiteral(
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid ");
    static const QString inUse = QStringLiteral("T1.isstorage=1 and T1.isstop=0");
    static const QString goodsMatch = QStringLiteral(
        "(upper(T1.goodsid) like :p escape '\\' or upper(T1.goodsname) like :p escape '\\' "
        "or upper(T1.simplecode) like :p escape '\\')");

    // Units of one goods item: base unit first, then by unit code.
    const auto sortUnits = [](RowSet &rs) {
        const int g = rs.col(QStringLiteral("goodsid"));
        const int b = rs.col(QStringLiteral("isbase"));
        const int u = rs.col(QStringLiteral("guincode"));
        std::stable_sort(rs.rows.begin(), rs.rows.end(), [&](const QVariantList &x, const QVariantList &y) {
            const QString gx = x[g].toString(), gy = y[g].toString();
            if (gx != gy)
                return gx < gy;
            const int bx = x[b].toInt(), by = y[b].toInt();
            if (bx != by)
                return bx > by;
            return x[u].toString() < y[u].toString();
        });
    };

    if (limit <= 0) {
        // Everything that matches: one pass over the goods and their units.
        RowSet rs = db.Query(columns + goodsUnits + stock + QStringLiteral("where ") + inUse
                                 + QStringLiteral(" and (") + goodsMatch
                                 + QStringLiteral(" or upper(T3.barcode) like :p escape '\\')"),
                             {storageID, pattern});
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
        QVariantList params{storageID, pattern};
        if (!bound.isEmpty()) {
            sql += QStringLiteral(" and T1.goodsid<=:b");
            params << bound;
        }
        RowSet found = db.Query(sql + QStringLiteral(" order by T1.goodsid rows ") + lim, params);
        if (found.count() >= limit) {
            // The walk may have stopped inside the units of its last goods item; that one is
            // read whole so that its base unit is not left out by chance.
            const int g = found.col(QStringLiteral("goodsid"));
            last = found.rows.constLast().at(g).toString();
            found.rows.removeIf([&](const QVariantList &r) { return r.at(g).toString() == last; });
            found.rows += db.Query(columns + goodsUnits + stock + QStringLiteral("where T1.goodsid=:last and ") + inUse,
                                   {storageID, last})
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
    static const QString barcodeUnits = QStringLiteral(
        " from goodsunitdetail U where upper(U.barcode) like :p escape '\\' "
        "and exists(select 1 from goodsinfo G where G.goodsid=U.goodsid and G.isstorage=1 and G.isstop=0)");
    const auto unitsByBarcode = [&](const QString &first, const QString &tail, QVariantList params) {
        params << storageID;
        return db.Query(columns + QStringLiteral("from (select ") + first + QStringLiteral(" U.*") + barcodeUnits
                            + tail + QStringLiteral(") T3 join goodsinfo T1 on T1.goodsid=T3.goodsid ") + stock,
                        params);
    };
    const auto unitsUpTo = [&](QString &bound) {
        const QString upTo = QStringLiteral(" and U.goodsid<=:b");
        const RowSet ids = db.Query(QStringLiteral("select first %1 U.goodsid").arg(lim) + barcodeUnits
                                        + (bound.isEmpty() ? QString() : upTo) + QStringLiteral(" order by U.goodsid"),
                                    bound.isEmpty() ? QVariantList{pattern} : QVariantList{pattern, bound});
        if (ids.count() >= limit || (bound.isEmpty() && !ids.isEmpty()))
            bound = ids.rows.constLast().at(0).toString();
        return bound.isEmpty() ? RowSet() : unitsByBarcode({}, upTo, {pattern, bound});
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
            units = unitsByBarcode(QStringLiteral("first %1").arg(cap), {}, {pattern});
            if (units.count() >= cap)
                units = unitsUpTo(bound);
        }
    } else {
        // Digits are mostly part of a barcode: the barcodes first, and when they already fill
        // the list, the goods walk stops at the goods holding the limit-th of them.
        QString bound;
        units = unitsByBarcode(QStringLiteral("first %1").arg(cap), {}, {pattern});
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

RowSet PickerGoods(TDBOperator &db, TPickerGoods offer, const QString &text, const QString &categoryID,
                   const QString &storageID, const TRowPage &page)
{
    QString sql = QStringLiteral(
        "select T1.*,T3.unit,T3.barcode,T3.spec,T3.inprice,T3.CRates,T3.saleprice1,T3.saleprice2,"
        "T3.saleprice3,T3.saleprice4,T3.lowestprice,T3.guincode,T3.isbase,TB2.storagecount "
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid "
        "where T1.isstop=0 and (T1.goodsid like :p escape '\\' or T1.goodsname like :p escape '\\' "
        "or T1.simplecode like :p escape '\\' or T3.barcode like :p escape '\\') "
        "and T1.categoryid like :c escape '\\'");
    if (offer == TPickerGoods::Stocked || offer == TPickerGoods::StockedBaseUnits)
        sql += QStringLiteral(" and T1.isstorage=1");
    if (offer == TPickerGoods::StockedBaseUnits)
        sql += QStringLiteral(" and T3.isbase=1");
    sql += QStringLiteral(" order by T1.goodsid,T3.isbase desc,T3.guincode") + page.Clause();
    QString category = QStringLiteral("%");
    if (!categoryID.isEmpty()) {
        category = ContainsPattern(categoryID);
        category.remove(0, 1); // a prefix: the category and the ones numbered below it
    }
    return db.Query(sql, {storageID, ContainsPattern(text.trimmed()), category});
}

TStockCheck ValidateStockDoc(const QString &supplierID, const QString &staffID, int lineCount)
{
    if (supplierID.trimmed().isEmpty())
        return {TStockField::Supplier, QStringLiteral("请选择供货商！")};
    if (staffID.trimmed().isEmpty())
        return {TStockField::Staff, QStringLiteral("请选经办人！")};
    if (lineCount <= 0)
        return {TStockField::Lines, QStringLiteral("没有要保存的数据！")};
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
    return db.Scalar(QStringLiteral("select count(*) from transinfo where transcode=:c"), {code}).toInt() > 0;
}
