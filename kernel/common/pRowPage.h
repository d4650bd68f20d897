#pragma once
// One page of a list query, so a long list is read as the view scrolls instead of at once.
#include <QString>

#include <climits>

struct TRowPage {
    int Offset = 0; // rows before the page
    int Limit = 0;  // rows in the page; 0: every row from Offset on

    // The clause that ends the statement (after its order by): rows Offset+1 to Offset+Limit.
    QString Clause() const
    {
        if (Limit <= 0)
            return Offset > 0 ? QStringLiteral(" rows %1 to %2").arg(Offset + 1).arg(INT_MAX) : QString();
        return QStringLiteral(" rows %1 to %2").arg(Offset + 1).arg(qint64(Offset) + Limit);
    }
};
