#pragma once
// Number display patterns as the screens write them: "￥0.00", "#0.00", "#0.00#", "0条记录",
// "合计：0条记录", "#,##0.00". A pattern is literal text around one run of digit
// placeholders: '0' is a digit always shown, '#' a digit shown only when it is needed,
// '.' the decimal point, ',' (anywhere in the integer part) asks for thousands separators.
// Text in single or double quotes is literal. An optional second section after ';' is
// used for negative values (without a minus sign), an optional third one for zero.
#include "corepack_global.h"
#include <QString>
#include <QVariant>

class Money;

// Formats Money exactly (no binary floating point on the way); text that reads as a decimal
// number is formatted as Money, integers exactly, doubles rounded half away from zero.
// Null values give empty text; other values their plain text. An empty pattern gives
// the plain text of the value (Money as its shortest exact decimal).
COREPACK_EXPORT QString FormatDisplay(const QString &pattern, const QVariant &value);
COREPACK_EXPORT QString FormatMoney(const QString &pattern, const Money &value);
COREPACK_EXPORT QString FormatNumber(const QString &pattern, double value);

// How many decimals a pattern shows at least and at most ("#0.00#" gives 2 and 3).
COREPACK_EXPORT void PatternDecimals(const QString &pattern, int *minDecimals, int *maxDecimals);

// The same pattern as a spreadsheet number format (literal text quoted), for export.
COREPACK_EXPORT QString SpreadsheetNumberFormat(const QString &pattern);

// Whether a value is numeric for display, sorting and export: Money, integers, doubles.
COREPACK_EXPORT bool IsNumericValue(const QVariant &value);
