#pragma once
// Money in test tables: M("12.50"). A malformed text stops the test instead of reading as 0.
#include "Money.h"

#include <QString>
#include <QtGlobal>

inline Money M(const QString &text)
{
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

inline Money M(const char *text)
{
    return M(QString::fromUtf8(text));
}
