/*
 * Exports what a grid shows, or a whole model, as a spreadsheet, tab-separated text or an HTML
 * table. buildSheet gathers captions, widths, patterns, typed cell values and the footer into one
 * Sheet, and writeSheet passes that Sheet to a single writer, so every format shows the same
 * values. Each writer works through a temporary or save file, so the target is replaced only after
 * a complete write. ExportGrid adds the save dialog, remembers the last folder for the session and
 * reports failures in a message box.
 */
#include "GridExport.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "GridModel.h"
#include "MsgBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <xlsxwriter.h>

namespace {

// What one export writes, gathered once from the grid so the three writers agree.
struct Sheet {
    QString title;
    QStringList upper, lower;
    QList<int> widths;        // pixels
    QStringList formats;      // display pattern of each column
    QList<QVariantList> rows; // numbers as Money / qlonglong / double, the rest as QString
    QVariantList footer;
    bool hasFooter = false;
    bool twoLevels = false;
};

bool isNumber(const QVariant &v)
{
    return IsNumericValue(v);
}

QVariant exportCell(const TGridModel *m, int row, int column)
{
    const TGridColumn &c = m->columns().at(column);
    const QVariant raw = m->cellValue(row, column);
    // These columns export the text shown on screen, for example a pick-list label instead of the
    // stored key.
    if (c.displayText || !c.pickList.isEmpty())
        return m->displayText(row, column);
    if (c.kind == TColumnKind::Check)
        return raw.toInt() ? QStringLiteral("是") : QStringLiteral("否");
    if (!raw.isValid() || raw.isNull())
        return QString();
    // Money is passed on as Money so its exact decimal value survives until a writer formats it.
    if (raw.metaType() == QMetaType::fromType<Money>())
        return raw;
    switch (raw.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return raw.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return raw.toLongLong();
    default:
        break;
    }
    // Decimal text shown through a number pattern is a number (amounts read back as text);
    // codes such as "0001" have no pattern and stay text.
    static const QRegularExpression dec(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    const QString t = raw.toString().trimmed();
    // Example: "12.50" in a column with pattern "#0.00" becomes Money, while "0001" in a column
    // without a pattern stays display text. Text that Money::parse rejects also falls back to the
    // display text.
    if (!c.format.isEmpty() && dec.match(t).hasMatch()) {
        if (const auto money = Money::parse(t))
            return QVariant::fromValue(*money);
    }
    return m->displayText(row, column);
}

Sheet buildSheet(const TGridModel *m, const QList<int> &rows, const QList<int> &columns,
                 const QList<int> &widths, bool footer, const std::function<QString(int)> &footerText,
                 const QString &title)
{
    Sheet s;
    s.title = title;
    for (int i = 0; i < columns.size(); ++i) {
        const TGridColumn &c = m->columns().at(columns[i]);
        // A caption "A|B" gives upper "A" and lower "B". A caption without '|' has an empty upper
        // part, and any '|' in any column turns on the two header rows.
        const int bar = int(c.caption.indexOf(u'|'));
        s.upper << (bar >= 0 ? c.caption.left(bar) : QString());
        s.lower << (bar >= 0 ? c.caption.mid(bar + 1) : c.caption);
        if (bar >= 0)
            s.twoLevels = true;
        // A column without a given width gets 80 pixels.
        s.widths << widths.value(i, 80);
        s.formats << c.format;
    }
    for (int r : rows) {
        QVariantList line;
        for (int c : columns)
            line << exportCell(m, r, c);
        s.rows << line;
    }
    s.hasFooter = footer;
    if (footer) {
        for (int c : columns) {
            const TGridColumn &col = m->columns().at(c);
            // Sum footers are recomputed over the exported rows. Every other footer takes the text
            // the callback gives.
            if (col.footer == TFooterKind::Sum)
                s.footer << m->sumColumn(c, rows);
            else
                s.footer << footerText(c);
        }
    }
    return s;
}

// Plain text of a number: Money exactly, doubles as their shortest round-trip form.
QString numberText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString cellText(const QVariant &v)
{
    return isNumber(v) ? numberText(v) : v.toString();
}

bool writeText(const Sheet &s, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any older file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Tabs and line breaks inside a value would split cells or rows, so they become spaces.
    auto clean = [](QString t) {
        t.replace(u'\t', u' ');
        t.replace(u'\r', u' ');
        t.replace(u'\n', u' ');
        return t;
    };
    QStringList lines;
    if (s.twoLevels) {
        QStringList up;
        for (const QString &u : s.upper)
            up << clean(u);
        lines << up.join(u'\t');
    }
    QStringList low;
    for (const QString &l : s.lower)
        low << clean(l);
    lines << low.join(u'\t');
    for (const auto &row : s.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << clean(cellText(v));
        lines << cells.join(u'\t');
    }
    if (s.hasFooter) {
        QStringList cells;
        for (const QVariant &v : s.footer)
            cells << clean(cellText(v));
        lines << cells.join(u'\t');
    }
    // The byte order mark lets spreadsheet programs recognise UTF-8 Chinese text.
    f.write("\xEF\xBB\xBF");
    // Lines end in CR LF, including the last one.
    f.write((lines.join(u"\r\n") + QStringLiteral("\r\n")).toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool writeHtml(const Sheet &s, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
         + s.title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
    if (!s.title.isEmpty())
        h += QStringLiteral("<h3>") + s.title.toHtmlEscaped() + QStringLiteral("</h3>\n");
    h += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead>\n");
    const int n = int(s.lower.size());
    // Example: with upper parts "", "X", "X", column 0 gets one cell spanning both header rows and
    // "X" one cell spanning two columns. The second row then holds only the lower captions of
    // columns 1 and 2.
    if (s.twoLevels) {
        h += QStringLiteral("<tr>");
        for (int i = 0; i < n;) {
            if (s.upper[i].isEmpty()) {
                h += QStringLiteral("<th rowspan=\"2\">") + s.lower[i].toHtmlEscaped() + QStringLiteral("</th>");
                ++i;
                continue;
            }
            int j = i;
            while (j < n && s.upper[j] == s.upper[i])
                ++j;
            h += QStringLiteral("<th colspan=\"%1\">").arg(j - i) + s.upper[i].toHtmlEscaped()
                 + QStringLiteral("</th>");
            i = j;
        }
        h += QStringLiteral("</tr>\n<tr>");
        for (int i = 0; i < n; ++i)
            if (!s.upper[i].isEmpty())
                h += QStringLiteral("<th>") + s.lower[i].toHtmlEscaped() + QStringLiteral("</th>");
        h += QStringLiteral("</tr>\n");
    } else {
        h += QStringLiteral("<tr>");
        for (const QString &l : s.lower)
            h += QStringLiteral("<th>") + l.toHtmlEscaped() + QStringLiteral("</th>");
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</thead>\n<tbody>\n");
    auto cell = [](const QVariant &v) {
        if (isNumber(v))
            return QStringLiteral("<td align=\"right\">") + numberText(v) + QStringLiteral("</td>");
        const QString t = v.toString();
        return QStringLiteral("<td>") + (t.isEmpty() ? QStringLiteral("&nbsp;") : t.toHtmlEscaped())
               + QStringLiteral("</td>");
    };
    for (const auto &row : s.rows) {
        h += QStringLiteral("<tr>");
        for (const QVariant &v : row)
            h += cell(v);
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody>\n");
    if (s.hasFooter) {
        h += QStringLiteral("<tfoot>\n<tr>");
        for (const QVariant &v : s.footer)
            h += cell(v);
        h += QStringLiteral("</tr>\n</tfoot>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    f.write(h.toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString sheetName(const QString &title)
{
    QString n = title;
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\']"));
    n.replace(bad, QStringLiteral(" "));
    n = n.trimmed().left(31);
    return n.isEmpty() ? QStringLiteral("Sheet1") : n;
}

bool writeSpreadsheet(const Sheet &s, const QString &path, QString *error)
{
    // The writer builds the archive at the path itself; write beside it and rename, so a
    // failed export never leaves half a file where an older one was.
    const QString tmp = path + QStringLiteral(".part");
    // Any .part file left by an earlier export is removed before the new one is written.
    QFile::remove(tmp);
    lxw_workbook *wb = workbook_new(QFile::encodeName(tmp).constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("不能创建文件 %1").arg(path);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName(s.title).toUtf8().constData());
    // If the writer rejects the name, a null name gives the library's default sheet name.
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_bg_color(head, 0xE8E8E8);
    lxw_format *foot = workbook_add_format(wb);
    format_set_bold(foot);
    const int n = int(s.lower.size());
    QList<lxw_format *> numFormats;
    QList<lxw_format *> footFormats;
    for (int i = 0; i < n; ++i) {
        // A column without a pattern has no number format and a plain bold footer. A column with a
        // pattern gets one format for body numbers and a bold copy for the footer.
        lxw_format *f = nullptr, *ff = foot;
        int minDec = 0, maxDec = 0;
        PatternDecimals(s.formats[i], &minDec, &maxDec);
        if (!s.formats[i].isEmpty()) {
            const QByteArray nf = SpreadsheetNumberFormat(s.formats[i]).toUtf8();
            f = workbook_add_format(wb);
            format_set_num_format(f, nf.constData());
            ff = workbook_add_format(wb);
            format_set_num_format(ff, nf.constData());
            format_set_bold(ff);
        }
        numFormats << f;
        footFormats << ff;
        // Pixels are divided by 7 to get character units, clamped to 4..60. Example: 80 pixels
        // gives about 11.4.
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), qBound(4.0, s.widths[i] / 7.0, 60.0), nullptr);
    }
    lxw_row_t r = 0;
    if (s.twoLevels) {
        for (int i = 0; i < n;) {
            if (s.upper[i].isEmpty()) {
                // A column without a group merges its caption over both header rows.
                worksheet_merge_range(ws, 0, lxw_col_t(i), 1, lxw_col_t(i), s.lower[i].toUtf8().constData(), head);
                ++i;
                continue;
            }
            int j = i;
            while (j < n && s.upper[j] == s.upper[i])
                ++j;
            // A merge needs more than one cell, so a group of one column is written as a plain
            // string.
            if (j - i > 1)
                worksheet_merge_range(ws, 0, lxw_col_t(i), 0, lxw_col_t(j - 1), s.upper[i].toUtf8().constData(), head);
            else
                worksheet_write_string(ws, 0, lxw_col_t(i), s.upper[i].toUtf8().constData(), head);
            for (int k = i; k < j; ++k)
                worksheet_write_string(ws, 1, lxw_col_t(k), s.lower[k].toUtf8().constData(), head);
            i = j;
        }
        r = 2;
    } else {
        for (int i = 0; i < n; ++i)
            worksheet_write_string(ws, 0, lxw_col_t(i), s.lower[i].toUtf8().constData(), head);
        r = 1;
    }
    // The header rows stay frozen while scrolling.
    worksheet_freeze_panes(ws, r, 0);
    auto put = [&](lxw_row_t row, int col, const QVariant &v, lxw_format *numFmt, lxw_format *textFmt) {
        if (isNumber(v)) {
            // Money becomes a double only here, because spreadsheet cells hold binary numbers. The
            // column's number format sets the decimals shown.
            const double d = v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toDouble()
                                                                          : v.toDouble();
            worksheet_write_number(ws, row, lxw_col_t(col), d, numFmt);
        } else {
            const QString t = v.toString();
            // Empty text writes nothing, so the cell stays blank.
            if (!t.isEmpty())
                worksheet_write_string(ws, row, lxw_col_t(col), t.toUtf8().constData(), textFmt);
        }
    };
    for (const auto &row : s.rows) {
        for (int i = 0; i < n; ++i)
            put(r, i, row.value(i), numFormats[i], nullptr);
        ++r;
    }
    if (s.hasFooter)
        for (int i = 0; i < n; ++i)
            put(r, i, s.footer.value(i), footFormats[i], foot);
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmp);
        if (error)
            *error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        if (error)
            *error = QStringLiteral("不能写入文件 %1").arg(path);
        return false;
    }
    return true;
}

bool writeSheet(const Sheet &s, const QString &path, TExportFormat format, QString *error)
{
    switch (format) {
    case TExportFormat::Spreadsheet:
        return writeSpreadsheet(s, path, error);
    case TExportFormat::Text:
        return writeText(s, path, error);
    case TExportFormat::Html:
        return writeHtml(s, path, error);
    }
    // A format outside the three cases fails without setting the error text.
    return false;
}

} // namespace

QString GridExportExtension(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Spreadsheet:
        return QStringLiteral("xlsx");
    case TExportFormat::Text:
        return QStringLiteral("txt");
    case TExportFormat::Html:
        return QStringLiteral("htm");
    }
    return QString();
}

QString GridExportFileName(const QString &name, TExportFormat format)
{
    const QString ext = u'.' + GridExportExtension(format);
    // The comparison ignores case, so "a.XLSX" is kept and not given a second extension.
    if (name.endsWith(ext, Qt::CaseInsensitive))
        return name;
    return name + ext;
}

bool ExportGridToFile(const TDataGrid *grid, const QString &path, TExportFormat format, const QString &title,
                      QString *error)
{
    const QList<int> cols = grid->visibleColumns();
    QList<int> widths;
    for (int c : cols)
        widths << grid->columnWidth(c);
    const Sheet s = buildSheet(grid->model(), grid->viewRows(), cols, widths, grid->isFooterShown(),
                               [grid](int c) { return grid->footerText(c); }, title);
    return writeSheet(s, path, format, error);
}

bool ExportModelToFile(const TGridModel *model, const QString &path, TExportFormat format, const QString &title,
                       QString *error)
{
    QList<int> cols, widths, rows;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->columns()[c].visible) {
            cols << c;
            // A width of zero or less becomes 80 pixels.
            widths << (model->columns()[c].width > 0 ? model->columns()[c].width : 80);
        }
    for (int r = 0; r < model->recordCount(); ++r)
        rows << r;
    const Sheet s = buildSheet(model, rows, cols, widths, model->hasFooter(),
                               [model, &rows](int c) { return model->footerText(c, rows); }, title);
    return writeSheet(s, path, format, error);
}

QString ExportGrid(QWidget *parent, TDataGrid *grid, const QString &title)
{
    if (!grid)
        return QString();
    // The folder is kept for the life of the process and starts at the user's documents folder.
    static QString lastDir;
    if (lastDir.isEmpty())
        lastDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList filters = {QStringLiteral("电子表格 (*.xlsx)"), QStringLiteral("文本文件 (*.txt)"),
                                 QStringLiteral("网页文件 (*.htm)")};
    QFileDialog dlg(parent, QStringLiteral("导出"), lastDir);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.first());
    if (!title.isEmpty())
        dlg.selectFile(title);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    const int idx = qMax(0, int(filters.indexOf(dlg.selectedNameFilter())));
    // The chosen filter's position plus one becomes the format, so the filter list must stay in
    // TExportFormat's order. An unrecognised filter counts as the first.
    const auto format = static_cast<TExportFormat>(idx + 1);
    const QString chosen = dlg.selectedFiles().first();
    const QString path = GridExportFileName(chosen, format);
    lastDir = QFileInfo(path).absolutePath();
    // The dialog asked about overwriting the name typed, not the one with the extension added.
    if (path != chosen && QFileInfo::exists(path)
        && !AskYesNo(parent, QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
        return QString();
    QString error;
    // On failure the error is shown and an empty path is returned. Callers get the written path
    // only on success.
    if (!ExportGridToFile(grid, path, format, title, &error)) {
        ShowError(parent, QStringLiteral("导出失败：%1").arg(error));
        return QString();
    }
    return path;
}
