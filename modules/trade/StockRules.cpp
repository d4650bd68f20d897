#include "StockRules.h"

#include "pCommon.h"
#include "pDBOperator.h"

#include <cmath>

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
    // A contains-match cannot use an index, so the rows are walked in goods-number order (the
    // primary key) and the walk stops once `limit` rows matched: a short, common text such as
    // two initials ends early, a rare one reads the catalogue once.
    QString sql = QStringLiteral(
        "select T1.goodsid,T1.goodsname,T1.simplecode,T1.costprice,T3.unit,T3.barcode,T3.spec,"
        "T3.inprice,T3.CRates,T3.guincode,T3.isbase,TB2.storagecount "
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid "
        "where T1.isstorage=1 and T1.isstop=0 and (upper(T1.goodsid) like :p escape '\\' "
        "or upper(T1.goodsname) like :p escape '\\' or upper(T1.simplecode) like :p escape '\\' "
        "or upper(T3.barcode) like :p escape '\\') "
        "order by T1.goodsid");
    if (limit > 0)
        sql += QStringLiteral(" rows %1").arg(limit);
    RowSet rs = db.Query(sql, {storageID, ContainsPattern(t)});
    // Units of one goods item: base unit first, then by unit code.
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
    return rs;
}

RowSet PickerGoods(TDBOperator &db, int tag, const QString &text, const QString &categoryID,
                   const QString &storageID)
{
    QString sql = QStringLiteral(
        "select T1.*,T3.unit,T3.barcode,T3.spec,T3.inprice,T3.CRates,T3.saleprice1,T3.saleprice2,"
        "T3.saleprice3,T3.saleprice4,T3.lowestprice,T3.guincode,T3.isbase,TB2.storagecount "
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid "
        "where T1.isstop=0 and (T1.goodsid like :p escape '\\' or T1.goodsname like :p escape '\\' "
        "or T1.simplecode like :p escape '\\' or T3.barcode like :p escape '\\') "
        "and T1.categoryid like :c escape '\\'");
    if (tag == 1 || tag == 2)
        sql += QStringLiteral(" and T1.isstorage=1");
    if (tag == 2)
        sql += QStringLiteral(" and T3.isbase=1");
    sql += QStringLiteral(" order by T1.goodsid,T3.isbase desc,T3.guincode");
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
