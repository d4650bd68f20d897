#pragma once
// The memberinfo row a new card starts as, for every place that creates cards (the member
// editor, batch cards, the spreadsheet import): each column a new card writes, with its first
// value. A writer sets what it knows and leaves the rest:
//
//     TRowValues row = NewMemberRow(id);
//     row.set(QStringLiteral("MemName"), name).set(QStringLiteral("MemLevelID"), level);
//     InsertRow(db, QStringLiteral("memberinfo"), row);
#include "pRowWriter.h"

// No name, codes or contact details, state "正常", no points, balance or purchases, category
// and introducer empty, discount 1, upgraded by points, not the walk-in card. `useprice` is left
// to the column's default unless the writer sets it.
TRowValues NewMemberRow(const QString &memID);
