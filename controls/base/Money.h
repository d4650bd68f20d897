#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths. Every amount and price of the
// system travels in this type; it is parsed from and written to decimal text so that no
// value passes through binary floating point on its way to the database.
#include "corebase_global.h"
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

class COREBASE_EXPORT Money {
public:
    static constexpr qint64 Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 raw) { Money m; m.m_raw = raw; return m; }
    static constexpr Money fromYuan(qint64 yuan) { return fromRaw(yuan * Scale); }

    // Decimal text such as "12.5", "-0.0003", "1,234.50", "￥3.00". More than four
    // decimals round half away from zero. Empty or malformed text gives nullopt.
    static std::optional<Money> parse(QStringView text);
    // Lenient: what parse gives, or zero.
    static Money fromString(QStringView text) { return parse(text).value_or(Money()); }
    // From a database or form value: Money, integer, decimal text or double
    // (a double is rounded to the nearest ten-thousandth).
    static Money fromVariant(const QVariant &v);
    static Money fromDouble(double d);

    constexpr qint64 raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    double toDouble() const { return double(m_raw) / Scale; }

    // Shortest exact decimal text with '.', e.g. "12.5", "-3", "0.0001": what the database gets.
    QString toString() const;
    // Rounded to `decimals` places and always shown with them, e.g. "12.50".
    QString toFixed(int decimals = 2) const;
    // "￥12.50"
    QString toCurrencyText(int decimals = 2) const;

    // Rounded half away from zero to the given number of decimals (0..4).
    Money rounded(int decimals) const;

    // Amount times a quantity or rate; the product is rounded to a ten-thousandth.
    Money times(double factor) const;
    Money times(const Money &factor) const;
    // Amount divided by a quantity; zero divisor gives zero.
    Money dividedBy(double divisor) const;

    constexpr Money operator-() const { return fromRaw(-m_raw); }
    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Money operator*(qint64 n) const { return fromRaw(m_raw * n); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

    operator QVariant() const { return QVariant::fromValue(*this); }

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Money)
