#pragma once
// Reading the spreadsheets a store keeps its lists in: Excel workbooks (.xlsx and the older
// .xls) and comma-separated text (.csv, in UTF-8 or GBK). Every sheet comes back as its first
// row (the column names) and the rows under it, every cell as text: numbers in their plain
// decimal form ("12.5", "6901234567890"), dates as "yyyy-MM-dd".
#include "pRefusal.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// Reads the whole file. Refuses a file that is missing, is no spreadsheet of a known kind or
// cannot be read, saying so in the system's words. Rows with nothing in them are left out.
TOutcome<TWorkbook> ReadWorkbook(const QString &path);
// The text of a .csv file, decoded from UTF-8 (with or without a byte-order mark) or else GBK.
QString DecodeCsvText(const QByteArray &bytes);
// Rows of comma-separated text: quoted cells may hold commas, quotes ("") and line breaks.
QList<QStringList> ParseCsv(const QString &text);
