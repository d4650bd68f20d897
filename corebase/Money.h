#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths. Every amount and price of the
// system travels in this type; it is parsed from and written to decimal text so that no
// value passes through binary floating point on its way to the database.
#include "corebase_global.h"
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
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

    // Arithmetic is checked: a result beyond the 64-bit range throws std::overflow_error
    // instead of wrapping into a wrong (even positive) amount.
    constexpr Money operator-() const { return fromRaw(checked(m_raw == INT64_MIN, -m_raw)); }
    constexpr Money operator+(Money o) const
    {
        qint64 r = 0;
        const bool over = __builtin_add_overflow(m_raw, o.m_raw, &r);
        return fromRaw(checked(over, r));
    }
    constexpr Money operator-(Money o) const
    {
        qint64 r = 0;
        const bool over = __builtin_sub_overflow(m_raw, o.m_raw, &r);
        return fromRaw(checked(over, r));
    }
    constexpr Money operator*(qint64 n) const
    {
        qint64 r = 0;
        const bool over = __builtin_mul_overflow(m_raw, n, &r);
        return fromRaw(checked(over, r));
    }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;

    operator QVariant() const { return QVariant::fromValue(*this); }

    // Throws std::overflow_error ("金额超出范围，无法计算！").
    [[noreturn]] static void overflow();

private:
    static constexpr qint64 checked(bool overflowed, qint64 value)
    {
        if (overflowed)
            overflow();
        return value;
    }
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Money)
