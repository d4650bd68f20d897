#pragma once
// What a store can sensibly type: amounts within ±10^10 yuan, quantities within ±10^7 with at
// most four decimals. Entry boxes refuse anything beyond, and the plain functions that store
// documents check their whole input against the same bounds, so a figure that cannot be right
// never reaches the books (and money arithmetic never comes near its 64-bit limit).
#include "Money.h"

#include <cmath>

inline constexpr qint64 MaxAmountYuan = 10'000'000'000LL;
inline constexpr double MaxQuantity = 1e7;
inline constexpr int MaxQuantityDecimals = 4;

inline bool AmountInBounds(Money m)
{
    const qint64 limit = MaxAmountYuan * Money::Scale;
    return m.raw() <= limit && m.raw() >= -limit;
}

// Finite, within ±MaxQuantity and with at most four decimals.
inline bool QuantityInBounds(double q)
{
    if (!std::isfinite(q) || std::fabs(q) > MaxQuantity)
        return false;
    const double scaled = q * 10000.0;
    return std::fabs(scaled - std::round(scaled)) < 1e-6;
}
