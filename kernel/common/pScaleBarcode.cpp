#include "pScaleBarcode.h"

#include "pCommon.h"

#include <cmath>

namespace {

constexpr int EanLength = 13;
constexpr int PrefixLength = 2;

bool validPrefix(const QString &p)
{
    return p.size() == PrefixLength && p.at(0) == u'2' && p.at(1).isDigit();
}

} // namespace

QList<TScaleLayout> ParseScaleLayouts(const QString &text)
{
    QList<TScaleLayout> out;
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
            if (seen.contains(p))
                return TRefusal{QStringLiteral("电子秤条码前缀“%1”重复！").arg(p), QStringLiteral("DZCLayouts")};
            seen << p;
        }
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
    if (c.size() != EanLength || !IsDigitsOnly(c))
        return std::nullopt;
    const QString prefix = c.left(PrefixLength);
    for (const TScaleLayout &l : layouts) {
        if (!l.Prefixes.contains(prefix) || l.CodeDigits < 1 || l.ValueDigits < 1
            || PrefixLength + l.CodeDigits + l.ValueDigits + 1 > EanLength)
            continue;
        if (Ean13CheckDigit(c.left(12)) != c.at(12).digitValue())
            return TOutcome<TScaleRead>(TRefusal{QStringLiteral("电子秤条码“%1”的校验位不正确，请重新扫描！").arg(c)});
        TScaleRead r;
        r.ScaleCode = c.mid(PrefixLength, l.CodeDigits);
        r.Kind = l.Kind;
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
    const qint64 nearest = (a * 1000 + p / 2) / p;
    const auto moneyOf = [&](qint64 grams) { return RoundDecimals(currencyDecimals, pricePerKg.times(double(grams) / 1000.0)); };
    for (qint64 step : {0, -1, 1, -2, 2}) {
        const qint64 g = nearest + step;
        if (g > 0 && moneyOf(g) == amount)
            return double(g) / 1000.0;
    }
    return double(std::max<qint64>(nearest, 1)) / 1000.0;
}
