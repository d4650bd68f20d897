#pragma once
// Saving a grid to a file the operator can open elsewhere: a spreadsheet (.xlsx), tab-separated
// text (.txt) or a web page table (.htm). What is written is what the grid shows: every shown
// row in the shown order (the filter row, when used, narrows it), the visible columns with
// their captions (two-level captions as two title rows), and the footer row. Numbers are
// written as numbers (Money exactly as its decimal), so they can be summed where they land.
#include "corepack_global.h"
#include <QString>

class QWidget;
class TDataGrid;
class TGridModel;

enum class TExportFormat { Spreadsheet = 1, Text = 2, Html = 3 };

// The extension of a format without the dot: "xlsx", "txt", "htm".
COREPACK_EXPORT QString GridExportExtension(TExportFormat format);
// `name` with "." + extension appended unless it already ends with it (any letter case).
COREPACK_EXPORT QString GridExportFileName(const QString &name, TExportFormat format);

// Writes without asking; false with a reason in `error` when the file cannot be written.
COREPACK_EXPORT bool ExportGridToFile(const TDataGrid *grid, const QString &path, TExportFormat format,
                                      const QString &title = {}, QString *error = nullptr);
// The same for a model not shown in a grid: all its rows and visible columns.
COREPACK_EXPORT bool ExportModelToFile(const TGridModel *model, const QString &path, TExportFormat format,
                                       const QString &title = {}, QString *error = nullptr);

// The export command of the screens: a save dialog offering the spreadsheet first, then text,
// then web page; the chosen kind decides the format and the extension added. A failure is
// shown in "系统提示". Returns the file written, or empty when cancelled or failed.
COREPACK_EXPORT QString ExportGrid(QWidget *parent, TDataGrid *grid, const QString &title = {});
