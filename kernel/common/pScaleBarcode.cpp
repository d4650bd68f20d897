/*
 * Reads 13-digit scale barcodes under configurable layouts, finds the goods unit they name, and
 * exports the weighed goods as a CSV file. Layouts travel as text: ParseScaleLayouts reads it,
 * ScaleLayoutsText writes it back and CheckScaleLayouts checks it. LookupScaleBarcode runs
 * ReadScaleBarcode, then FindScaleUnit on the scale code, then turns the value into a quantity
 * according to the layout's kind.
 */
#include "pScaleBarcode.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pEscPos.h"

#include <QSaveFile>

#include <cmath>

namespace {

constexpr int EanLength = 13;
constexpr int PrefixLength = 2;

bool validPrefix(const QString &p)
{
    // A prefix is two digits starting with 2, so only 20 to 29 are accepted.
    return p.size() == PrefixLength && p.at(0) == u'2' && p.at(1).isDigit();
}

} // namespace

QList<TScaleLayout> ParseScaleLayouts(const QString &text)
{
    QList<TScaleLayout> out;
    // The text is made of parts split by ';', each written as prefixes/code digits/value
    // digits/kind, as in "20,21/5/5/0;22/4/6/2". A part without four fields, with a non-number, or
    // with a kind outside 0 to 2 is dropped without notice.
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = part.trimmed().split(u'/');
        if (f.size() != 4)
            continue;
        TScaleLayout l;
        for (const QString &p : f[0].split(u',', Qt::SkipEmptyParts))
            l.Prefixes << p.trimmed();
        bool okCode = false, okValue = false, okKind = false;
        l.CodeDigits = f[1].trimmed().toInt(&okCode);
        l.ValueDigits = f[2].trimmed().toInt(&okValue);
        const int kind = f[3].trimmed().toInt(&okKind);
        if (!okCode || !okValue || !okKind || kind < 0 || kind > 2 || l.Prefixes.isEmpty())
            continue;
        l.Kind = TScaleValueKind(kind);
        out << l;
    }
    return out;
}

QString ScaleLayoutsText(const QList<TScaleLayout> &layouts)
{
    QStringList parts;
    for (const TScaleLayout &l : layouts)
        parts << QStringLiteral("%1/%2/%3/%4").arg(l.Prefixes.join(u','), QString::number(l.CodeDigits),
                                                    QString::number(l.ValueDigits), QString::number(int(l.Kind)));
    return parts.join(u';');
}

std::optional<TRefusal> CheckScaleLayouts(const QList<TScaleLayout> &layouts)
{
    QStringList seen;
    for (const TScaleLayout &l : layouts) {
        if (l.Prefixes.isEmpty())
            return TRefusal{QStringLiteral("请输入电子秤条码的前缀（20～29）！"), QStringLiteral("DZCLayouts")};
        for (const QString &p : l.Prefixes) {
            if (!validPrefix(p))
                return TRefusal{QStringLiteral("电子秤条码前缀“%1”不正确，只能是20～29！").arg(p), QStringLiteral("DZCLayouts")};
            // Prefixes must be unique across all layouts, because reading takes the first layout
            // whose prefixes contain the barcode's prefix.
            if (seen.contains(p))
                return TRefusal{QStringLiteral("电子秤条码前缀“%1”重复！").arg(p), QStringLiteral("DZCLayouts")};
            seen << p;
        }
        // Prefix, code, value and check digit must fit in 13 digits, so code digits plus value
        // digits are at most 10.
        if (l.CodeDigits < 1 || l.ValueDigits < 1 || PrefixLength + l.CodeDigits + l.ValueDigits + 1 > EanLength)
            return TRefusal{QStringLiteral("电子秤条码前缀“%1”的商品码位数加数值位数不能超过10位，且都至少1位！")
                                .arg(l.Prefixes.join(u',')),
                            QStringLiteral("DZCLayouts")};
    }
    return std::nullopt;
}

int Ean13CheckDigit(const QString &first12)
{
    int sum = 0;
    for (int i = 0; i < 12 && i < first12.size(); ++i)
        sum += first12.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

std::optional<TOutcome<TScaleRead>> ReadScaleBarcode(const QString &code, const QList<TScaleLayout> &layouts)
{
    const QString c = code.trimmed();
    // Anything other than 13 digits gives nullopt, meaning not a scale barcode at all, as distinct
    // from a refusal.
    if (c.size() != EanLength || !IsDigitsOnly(c))
        return std::nullopt;
    const QString prefix = c.left(PrefixLength);
    for (const TScaleLayout &l : layouts) {
        // A layout whose digit counts do not fit is passed over here too, so settings that were
        // never checked cannot read past the code.
        if (!l.Prefixes.contains(prefix) || l.CodeDigits < 1 || l.ValueDigits < 1
            || PrefixLength + l.CodeDigits + l.ValueDigits + 1 > EanLength)
            continue;
        // The check digit is tested only once a prefix matches, so a 13-digit code outside the
        // configured prefixes returns nullopt rather than a refusal.
        if (Ean13CheckDigit(c.left(12)) != c.at(12).digitValue())
            return TOutcome<TScaleRead>(TRefusal{QStringLiteral("电子秤条码“%1”的校验位不正确，请重新扫描！").arg(c)});
        TScaleRead r;
        r.ScaleCode = c.mid(PrefixLength, l.CodeDigits);
        r.Kind = l.Kind;
        // The code sits right after the prefix and the value right before the check digit: with a
        // 5/5 layout, 2200012001509 gives code 00012 and value 150. When the two counts add up to
        // less than 10, the digits between them are not read.
        r.Value = c.mid(EanLength - 1 - l.ValueDigits, l.ValueDigits).toLongLong();
        return TOutcome<TScaleRead>(r);
    }
    return std::nullopt;
}

double ScaleAmountQuantity(Money amount, Money pricePerKg, int currencyDecimals)
{
    if (pricePerKg <= Money())
        throw TRefused(QStringLiteral("商品没有售价，不能按金额条码计算重量！"));
    // grams = amount / price * 1000, in integers of the money's raw unit
    const qint64 a = amount.raw();
    const qint64 p = pricePerKg.raw();
    // The quantity is rounded to the nearest gram: 12.34 at 25.00 a kilogram is 493.6, so 494
    // grams.
    const qint64 nearest = (a * 1000 + p / 2) / p;
    const auto moneyOf = [&](qint64 grams) { return RoundDecimals(currencyDecimals, pricePerKg.times(double(grams) / 1000.0)); };
    // The nearest gram and up to two grams on either side are priced again with the currency's
    // rounding. The first that gives back the scanned amount exactly wins; otherwise the nearest
    // is used, with a minimum of 1 gram.
    for (qint64 step : {0, -1, 1, -2, 2}) {
        const qint64 g = nearest + step;
        if (g > 0 && moneyOf(g) == amount)
            return double(g) / 1000.0;
    }
    return double(std::max<qint64>(nearest, 1)) / 1000.0;
}

namespace {
QString withoutLeadingZeros(const QString &code)
{
    QString c = code.trimmed();
    // Leading zeros are dropped but one digit is kept, so "00012" looks for 12 and "000" for 0;
    // the query strips stored codes the same way.
    while (c.size() > 1 && c.startsWith(u'0'))
        c.remove(0, 1);
    return c;
}
} // namespace

std::optional<TScaleUnit> FindScaleUnit(TDBOperator &db, const QString &scaleCode, const QString &exceptGoodsID,
                                        bool includeStopped)
{
    const QString c = withoutLeadingZeros(scaleCode);
    if (c.isEmpty())
        return std::nullopt;
    // When several units share a scale code, the one with the lowest goods id, and then the lowest
    // unit code, is taken; exceptGoodsID leaves one goods item out of the search.
    const RowSet rs = db.Query(
        QStringLiteral("select first 1 T1.goodsid,T1.goodsname,T3.guincode,T3.unit,T3.saleprice1 from goodsunitdetail T3 "
                       "join goodsinfo T1 on T1.goodsid=T3.goodsid where T3.scalecode is not null "
                       "and trim(leading '0' from T3.scalecode)=cast(:c as varchar(10)) "
                       "and T3.goodsid<>:gid and (T1.isstop=0 or :all=1) order by T3.goodsid,T3.guincode"),
        SqlArgs{{"c", c}, {"gid", exceptGoodsID.trimmed()}, {"all", includeStopped ? 1 : 0}});
    if (rs.isEmpty())
        return std::nullopt;
    TScaleUnit u;
    u.GoodsID = rs.text(0, QStringLiteral("goodsid")).trimmed();
    u.GoodsName = rs.text(0, QStringLiteral("goodsname"));
    u.GUinCode = rs.text(0, QStringLiteral("guincode")).trimmed();
    u.Unit = rs.text(0, QStringLiteral("unit"));
    u.Retail = Money::fromVariant(rs.value(0, QStringLiteral("saleprice1")));
    return u;
}

std::optional<TOutcome<TScaleHit>> LookupScaleBarcode(TDBOperator &db, const QString &code,
                                                      const QList<TScaleLayout> &layouts)
{
    const auto read = ReadScaleBarcode(code, layouts);
    if (!read)
        return std::nullopt;
    if (!read->ok())
        return TOutcome<TScaleHit>(read->refusal());
    TScaleHit hit;
    hit.Read = read->value();
    const auto unit = FindScaleUnit(db, hit.Read.ScaleCode);
    if (!unit)
        return TOutcome<TScaleHit>(TRefusal{QStringLiteral("没有找到秤码为“%1”的商品（条码 %2）！").arg(hit.Read.ScaleCode, code.trimmed())});
    hit.Unit = *unit;
    switch (hit.Read.Kind) {
    case TScaleValueKind::Weight:
        hit.Quantity = hit.Read.Kilograms();
        break;
    case TScaleValueKind::Count:
        hit.Quantity = double(hit.Read.Value);
        break;
    case TScaleValueKind::Amount:
        // The check is made here so that the refusal names the goods; ScaleAmountQuantity would
        // throw instead.
        if (unit->Retail <= Money())
            return TOutcome<TScaleHit>(TRefusal{QStringLiteral("商品“%1”没有零售价，不能按金额条码计算重量！").arg(unit->GoodsName)});
        hit.Quantity = ScaleAmountQuantity(hit.Read.Amount(), unit->Retail);
        break;
    }
    return TOutcome<TScaleHit>(hit);
}

namespace {
QString csvField(QString t)
{
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    // Line breaks become spaces so that one row stays one line. A field with a comma or quote is
    // quoted and its quotes doubled, so a"b is written as "a""b".
    if (t.contains(u',') || t.contains(u'"')) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        t = u'"' + t + u'"';
    }
    return t;
}
} // namespace

QByteArray WeighedGoodsCsv(TDBOperator &db)
{
    // Sorting by the stripped code's length and then by its text orders codes as numbers, putting
    // 9 before 10. The price column skips csvField because a fixed two-decimal number has no comma
    // or quote.
    const RowSet rs = db.Query(QStringLiteral(
        "select T3.scalecode,T1.goodsname,T3.saleprice1,T3.unit from goodsunitdetail T3 join goodsinfo T1 "
        "on T1.goodsid=T3.goodsid where T3.isweigh=1 and T3.scalecode is not null and T1.isstop=0 "
        "order by char_length(trim(leading '0' from T3.scalecode)),trim(leading '0' from T3.scalecode)"));
    QString text = QStringLiteral("秤码,品名,单价(元/千克),单位\r\n");
    for (int i = 0; i < rs.count(); ++i)
        text += QStringList{csvField(rs.text(i, QStringLiteral("scalecode")).trimmed()),
                            csvField(rs.text(i, QStringLiteral("goodsname")).trimmed()),
                            Money::fromVariant(rs.value(i, QStringLiteral("saleprice1"))).toFixed(2),
                            csvField(rs.text(i, QStringLiteral("unit")).trimmed())}
                    .join(u',')
            + QStringLiteral("\r\n");
    return ToGb18030(text);
}

std::optional<QString> WriteWeighedGoodsCsv(TDBOperator &db, const QString &file)
{
    const QByteArray csv = WeighedGoodsCsv(db);
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.commit())
        return QStringLiteral("写入文件失败：%1").arg(out.errorString());
    return std::nullopt;
}
