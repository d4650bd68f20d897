#pragma once
// Goods and members imported from a sheet the store keeps. A sheet imports whole or not at
// all: the first bad row stops it, is named ("行：3  错误：商品编号不能为空") and nothing of the
// sheet is stored. Rows whose number is already stored are passed over, so importing the same
// sheet again adds nothing.
#include "SheetReader.h"
#include "pWorkContext.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDBOperator;

enum class TImportKind { Goods = 0, Members = 1 };

// Columns a sheet must have.
QStringList RequiredImportColumns(TImportKind kind);
// Columns a member sheet may have besides the required ones.
QStringList OptionalMemberColumns();

struct TImportResult {
    int Added = 0;
    int Skipped = 0; // rows whose number was already stored
};

// Told before each row (1-based) with the number of rows; returns false to cancel the import,
// which then stores nothing.
using TImportProgress = std::function<bool(int row, int rows)>;

// Imports the sheet in one transaction. Throws TRefused naming the first bad row (or the
// missing columns, an empty sheet, a cancel) and DbError for a failing statement; nothing is
// stored then.
TImportResult ImportSheet(TDBOperator &db, const TWorkContext &ctx, TImportKind kind, const TSheet &sheet,
                          const TImportProgress &progress = {});
