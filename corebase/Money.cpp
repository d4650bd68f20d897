/*
 * Parses, prints, rounds and multiplies Money by working on its raw count of ten-thousandths.
 * parse strips currency decoration, rewrites exponent form as plain decimal text, and builds the
 * count in 128-bit integers so intermediate values cannot wrap. Output writes the magnitude and
 * then prepends the sign. Exact products round through roundDiv128, while double paths go through
 * checkedRound, which calls Money::overflow when the result leaves the 64-bit range.
 */
#include "Money.h"

#include <stdexcept>

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// Rounds num/den to the nearest integer, halves away from zero; den must be positive. Example:
// -15/10 truncates to -1, |r| = 5 and 2·5 >= 10, so the result is -2.
__int128 roundDiv128(__int128 num, qint64 den)
{
    // half away from zero
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0) ? -1 : 1;
    return q;
}

qint64 roundDiv(__int128 num, qint64 den)
{
    return qint64(roundDiv128(num, den));
}

// A product or quotient worked out in double that does not fit the 64-bit count.
qint64 checkedRound(double v)
{
    // 9.2e18 lies just below INT64_MAX (about 9.223e18), so llround never sees a value it cannot
    // represent; NaN and infinities are refused too.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        Money::overflow();
    return qint64(std::llround(v));
}

qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        // These characters are dropped wherever they stand, so "￥1,234.50" becomes "1234.50".
        if (c == u',' || c == u' ' || c == u'￥' || c == u'¥' || c == QChar(0x3000))
            continue;
        t.append(c);
    }
    if (t.isEmpty())
        return std::nullopt;
    // Exponent form ("1e-04"), as a database driver may write a decimal it read as double:
    // shift the decimal point in the text, never through a double.
    if (const qsizetype e = t.indexOf(u'e', 0, Qt::CaseInsensitive); e > 0) {
        bool ok = false;
        const int exp = t.mid(e + 1).toInt(&ok);
        // An exponent beyond ±30 is refused, which keeps the zero padding below small.
        if (!ok || exp > 30 || exp < -30)
            return std::nullopt;
        QString mant = t.left(e);
        QString sign;
        if (mant.startsWith(u'-') || mant.startsWith(u'+')) {
            sign = mant.startsWith(u'-') ? QStringLiteral("-") : QString();
            mant.remove(0, 1);
        }
        qsizetype dot = mant.indexOf(u'.');
        QString digits = mant;
        if (dot < 0)
            dot = mant.size();
        else
            digits.remove(dot, 1);
        if (digits.isEmpty() || digits.contains(u'.'))
            return std::nullopt;
        // Example "1.25e-3": dot 1, digits "125", point -2; two zeros are prepended and the text
        // becomes "0.00125", which rounds to 0.0013.
        qsizetype point = dot + exp;
        if (point <= 0) {
            digits.prepend(QString(-point, u'0'));
            point = 0;
        } else if (point > digits.size()) {
            digits.append(QString(point - digits.size(), u'0'));
        }
        // The rebuilt text has no 'e', so the recursion ends after one step; a leading 'e' (e ==
        // 0) is left to the digit loop, which refuses it.
        return parse(QString(sign + (point == 0 ? QStringLiteral("0") : digits.left(point)) + u'.' + digits.mid(point)));
    }
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    __int128 intPart = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        intPart = intPart * 10 + (t[i].unicode() - u'0');
        // Checked after every digit so that intPart·Scale still fits in qint64.
        if (intPart > std::numeric_limits<qint64>::max() / Scale)
            return std::nullopt;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i, ++fracDigits) {
            // Digits after the 18th are consumed but ignored, so they never take part in rounding.
            if (fracDigits < 18)
                frac = frac * 10 + (t[i].unicode() - u'0');
        }
    }
    // Refuses trailing characters and a lone sign or point; "5." and ".5" are accepted.
    if (i != t.size() || (digits == 0 && fracDigits == 0))
        return std::nullopt;
    const int used = std::min(fracDigits, 18);
    __int128 total = intPart * pow10(used) + frac;
    // Example "12.5": total 125 with one decimal, times 10^3, gives raw 125000. "0.00005" gives
    // roundDiv(5, 10), which is raw 1.
    qint64 raw = used <= Decimals ? qint64(total * pow10(Decimals - used))
                                  : roundDiv(total, pow10(used - Decimals));
    return fromRaw(neg ? -raw : raw);
}

Money Money::fromDouble(double d)
{
    if (!std::isfinite(d))
        return Money();
    return fromRaw(checkedRound(d * double(Scale)));
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    // Integers are whole yuan; anything not numeric goes through text, and unparsable text gives
    // zero.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromYuan(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        return fromString(v.toString());
    }
}

QString Money::toString() const
{
    // Example raw -125000: "12", then fraction 5000 becomes "5000", which is trimmed to "5",
    // giving "-12.5". Raw 1 pads to "0001" and gives "0.0001".
    qint64 a = m_raw < 0 ? -m_raw : m_raw;
    QString s = QString::number(a / Scale);
    qint64 f = a % Scale;
    if (f) {
        QString fs = QString::number(f).rightJustified(Decimals, u'0');
        while (fs.endsWith(u'0'))
            fs.chop(1);
        s += u'.' + fs;
    }
    if (m_raw < 0)
        s.prepend(u'-');
    return s;
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    const qint64 unit = pow10(Decimals - decimals);
    // Example rounded(2) of raw 125050 (12.505): unit 100, 1250.5 rounds to 1251, which gives
    // 12.51.
    return fromRaw(roundDiv(m_raw, unit) * unit);
}

QString Money::toFixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    const Money r = rounded(decimals);
    qint64 a = r.m_raw < 0 ? -r.m_raw : r.m_raw;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        // Keeps only the leading `decimals` digits of the already rounded fraction: 5100 / 100 =
        // 51.
        const qint64 f = (a % Scale) / pow10(Decimals - decimals);
        s += u'.' + QString::number(f).rightJustified(decimals, u'0');
    }
    if (r.m_raw < 0)
        s.prepend(u'-');
    return s;
}

QString Money::toCurrencyText(int decimals) const
{
    return QStringLiteral("￥") + toFixed(decimals);
}

void Money::overflow()
{
    throw std::overflow_error("金额超出范围，无法计算！");
}

Money Money::times(double factor) const
{
    if (!std::isfinite(factor))
        return Money();
    // Go through the factor's shortest decimal form so that 0.1 multiplies as one tenth.
    const std::optional<Money> f = parse(QString::number(factor, 'f', 10));
    if (f) {
        const double back = f->toDouble();
        if (std::fabs(back - factor) <= 1e-12 * std::max(1.0, std::fabs(factor)))
            return times(*f);
    }
    return fromRaw(checkedRound(double(m_raw) * factor));
}

Money Money::times(const Money &factor) const
{
    // The raw product carries 10^8 scale; dividing by Scale with rounding returns to
    // ten-thousandths. Example: 12.5 × 0.1 is 125000·1000 / 10000, which gives 12500, or 1.25.
    const __int128 r = roundDiv128(__int128(m_raw) * factor.m_raw, Scale);
    if (r > INT64_MAX || r < INT64_MIN)
        overflow();
    return fromRaw(qint64(r));
}

Money Money::dividedBy(double divisor) const
{
    if (divisor == 0.0 || !std::isfinite(divisor))
        return Money();
    // The quotient is worked out in double and rounded to the nearest raw unit.
    return fromRaw(checkedRound(double(m_raw) / divisor));
}
