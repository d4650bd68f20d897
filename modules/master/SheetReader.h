#pragma once
// Reading the spreadsheets a store keeps its lists in: Excel workbooks (.xlsx and the older
// .xls) and comma-separated text (.csv, in UTF-8 or GBK). Every sheet comes back as its first
// row (the column names) and the rows under it, every cell as text: numbers in their plain
// decimal form ("12.5", "6901234567890"), dates as "yyyy-MM-dd".
#include "pRefusal.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an import can sensibly hold. A sheet beyond them is refused rather than read: a cell
// that names a far row or column, or a part that unpacks far beyond its size, would otherwise
// take the memory of the machine. Empty cells and rows (formatting alone) are ignored wherever
// they are.
inline constexpr int MaxSheetRows = 100000;          // rows with something in them, header included
inline constexpr int MaxSheetColumns = 256;          // a cell with a value beyond it is refused
inline constexpr qint64 MaxPartBytes = 64LL << 20;   // one unpacked part of a workbook, or a .csv file
inline constexpr int MaxCellText = 4000;             // characters of one cell
inline constexpr int MaxSharedStrings = 1000000;     // distinct texts of a workbook
inline constexpr int MaxXmlDepth = 64;               // nesting of a part; a real sheet needs under ten

struct TSheet {
    QString Name;
    QStringList Header;      // the first row, trimmed
    QList<QStringList> Rows; // the rows under it; a row never has more cells than Header
    // The cell of a row under a column name; empty when the row or the column has none.
    QString cell(int row, const QString &column) const;
    int column(const QString &name) const { return int(Header.indexOf(name)); }
};

struct TWorkbook {
    QList<TSheet> Sheets;
    QStringList sheetNames() const;
};

// Reads the whole file. Refuses a file that is missing, is no spreadsheet of a known kind,
// cannot be read or goes beyond the bounds above, saying so in the system's words. Rows with
// nothing in them are left out.
TOutcome<TWorkbook> ReadWorkbook(const QString &path);
// The text of a .csv file, decoded from UTF-8 (with or without a byte-order mark) or else GBK.
QString DecodeCsvText(const QByteArray &bytes);
// Rows of comma-separated text: quoted cells may hold commas, quotes ("") and line breaks.
// Rows with nothing in them are left out. Reading stops after MaxSheetRows + 1 rows, and a row
// with a value beyond MaxSheetColumns columns keeps only the first such value, after the
// others: enough for the bounds to refuse it without holding the rest.
QList<QStringList> ParseCsv(const QString &text);
