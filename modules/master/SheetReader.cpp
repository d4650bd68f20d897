/*
 * Reads a spreadsheet file into a TWorkbook of named sheets, each with a header and data rows of
 * text. ReadWorkbook picks the reader from the file's first bytes: a zip signature goes to
 * ReadXlsx, the OLE signature to ReadXls, and otherwise a .csv or .txt name goes to ParseCsv.
 * ReadXlsx uses minizip and a depth-bounded QXmlStreamReader; ReadXls uses FreeXL. Every reader
 * passes raw rows through SheetBounds::add and then MakeSheet. These bound rows, columns and cell
 * length, drop empty rows and take the first non-empty row as header. Unpacked size, XML depth and
 * shared-text count are also bounded, and the first breach comes back as a TRefusal.
 */
#include "SheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unzip.h>

#include <freexl.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// This one text is used for any file that no reader accepts or that has no readable sheet.
const QString NotSheet = QStringLiteral("所选文件不是有效的电子表格文件（支持.xls、.xlsx、.csv）！");

QString TooManyRows(const QString &sheet)
{
    return QStringLiteral("工作表【%1】超过%2行，不能导入！请分成几个文件导入。").arg(sheet).arg(MaxSheetRows);
}
QString TooManyColumns(const QString &sheet)
{
    return QStringLiteral("工作表【%1】超过%2列，不能导入！").arg(sheet).arg(MaxSheetColumns);
}
QString CellTooLong(const QString &sheet)
{
    return QStringLiteral("工作表【%1】有单元格超过%2个字符，不能导入！").arg(sheet).arg(MaxCellText);
}
QString TooLarge()
{
    // Shifting by 20 turns bytes into whole mebibytes, rounding down.
    return QStringLiteral("电子表格文件解压后超过%1MB，不能导入！").arg(MaxPartBytes >> 20);
}
const QString TooDeep = QStringLiteral("电子表格文件的结构嵌套过深，不是有效的电子表格文件！");
const QString TooManyTexts = QStringLiteral("电子表格文件的文字内容过多，不能导入！");

// The bounds of one sheet's rows as they are read; the first breach is kept as the refusal.
struct SheetBounds {
    QString sheet;
    QString refusal;
    // Counts only rows actually kept, so blank rows do not use up the row bound.
    int rows = 0;
    // Adds the row when it holds something; false (and the refusal set) beyond a bound.
    bool add(QList<QStringList> &rows, const QStringList &row)
    {
        // Once refused, every later call refuses too, so the first breach's message is the one
        // kept.
        if (!refusal.isEmpty())
            return false;
        bool any = false;
        for (const QString &c : row) {
            // Cell length is checked on every cell, even in a row that turns out blank.
            if (c.size() > MaxCellText) {
                refusal = CellTooLong(sheet);
                return false;
            }
            any = any || !c.trimmed().isEmpty();
        }
        if (!any)
            return true;
        qsizetype last = row.size() - 1; // empty cells at the end are formatting alone
        while (last >= 0 && row[last].trimmed().isEmpty())
            --last;
        // last is a zero-based index. With a bound of 3, the row 'a','','','b' (last 3) is
        // refused, while 'a','b','c','' (last 2) is kept as three cells.
        if (last >= MaxSheetColumns) {
            refusal = TooManyColumns(sheet);
            return false;
        }
        // The row is counted before it is kept, so the row that would be number MaxSheetRows+1 is
        // refused.
        if (++this->rows > MaxSheetRows) {
            refusal = TooManyRows(sheet);
            return false;
        }
        rows << row.mid(0, last + 1);
        return true;
    }
};

// A reader that refuses nesting deeper than any workbook part has: the reader keeps a stack of
// the open elements, and a tiny part of nested tags would grow it without end.
class BoundedXml {
public:
    explicit BoundedXml(const QByteArray &xml) : r(xml) {}
    // Callers read names and attributes through r but must advance with this class's readNext,
    // never r.readNext, or m_depth drifts.
    QXmlStreamReader r;
    QXmlStreamReader::TokenType readNext()
    {
        const QXmlStreamReader::TokenType t = r.readNext();
        // A raised error makes atEnd true, so every loop over the reader stops. m_tooDeep tells
        // this refusal apart from malformed XML.
        if (t == QXmlStreamReader::StartElement && ++m_depth > MaxXmlDepth) {
            m_tooDeep = true;
            r.raiseError(TooDeep);
        } else if (t == QXmlStreamReader::EndElement) {
            --m_depth;
        }
        return t;
    }
    // The text of the current element; nested elements (a run of formatted text) add theirs.
    QString elementText()
    {
        QString text;
        // The current element's start is already counted, so the loop ends at the end tag that
        // takes m_depth below it. For <t>a<b>c</b></t> at depth 3, leaving b returns to 3 and goes
        // on; leaving t drops to 2 and ends, giving 'ac'.
        const int depth = m_depth;
        while (!r.atEnd()) {
            const QXmlStreamReader::TokenType t = readNext();
            if (t == QXmlStreamReader::Characters)
                text += r.text();
            else if (t == QXmlStreamReader::EndElement && m_depth < depth)
                break;
            // The raised error ends the loop at the next atEnd test, and m_tooLong marks it as a
            // length refusal.
            if (text.size() > MaxCellText) {
                m_tooLong = true;
                r.raiseError(QStringLiteral("单元格内容过长"));
            }
        }
        return text;
    }
    void skipElement()
    {
        // Uses the same depth rule as elementText, so nested children of the skipped element are
        // passed over with it.
        const int depth = m_depth;
        while (!r.atEnd()) {
            if (readNext() == QXmlStreamReader::EndElement && m_depth < depth)
                break;
        }
    }
    bool tooDeep() const { return m_tooDeep; }
    bool tooLong() const { return m_tooLong; }

private:
    int m_depth = 0;
    bool m_tooDeep = false;
    bool m_tooLong = false;
};

// A number as the operator sees it in the sheet: no exponent, no trailing zeros.
QString NumberText(double v)
{
    // Whole values under 1e15 in magnitude print as integers, e.g. 12.0 gives '12'.
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
        return QString::number(qint64(v));
    // Other values print with six decimals and lose trailing zeros. For example, 2.5 gives
    // '2.500000' and then '2.5', 1/3 gives '0.333333', and 1e-7 gives '0.000000' and then '0'.
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

bool RowEmpty(const QStringList &row)
{
    for (const QString &c : row) {
        // Whitespace-only cells count as empty.
        if (!c.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Turns raw rows into a sheet: the first non-empty row names the columns.
TSheet MakeSheet(const QString &name, QList<QStringList> rows)
{
    TSheet s;
    s.Name = name;
    qsizetype first = 0;
    while (first < rows.size() && RowEmpty(rows[first]))
        ++first;
    // All rows empty: the sheet keeps its name but has no header and no rows.
    if (first >= rows.size())
        return s;
    for (const QString &h : rows[first])
        s.Header << h.trimmed();
    // Trailing blank header names are dropped, which also narrows every data row below.
    while (!s.Header.isEmpty() && s.Header.last().isEmpty())
        s.Header.removeLast();
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        if (RowEmpty(rows[i]))
            continue;
        // Each row is cut to the header's width, so values under unnamed trailing columns are
        // lost. Shorter rows stay short, and TSheet::cell answers empty for their missing cells.
        QStringList r = rows[i].mid(0, s.Header.size());
        s.Rows << r;
    }
    return s;
}

// ---- .xlsx --------------------------------------------------------------------------------

// The workbook's parts through the system's minizip: the same library the spreadsheet export
// already loads. A second copy of minizip (QuaZip bundles one, exporting the same zip/unz
// names) would interpose on it within one process and crash the export.
class ZipArchive {
public:
    // m_zip stays null when the archive cannot be opened, and every later read then fails.
    explicit ZipArchive(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    // The destructor closes the handle, so a copy would close it twice.
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;
    bool isOpen() const { return m_zip != nullptr; }
    // A part that would unpack beyond MaxPartBytes is not unpacked; minizip reads no further
    // than the size the entry declares, so that size is the bound.
    bool tooLarge() const { return m_tooLarge; }
    // The entry's bytes; false when the archive has no such entry, it is too large or it cannot
    // be read.
    bool read(const QString &name, QByteArray *out)
    {
        // 2: names compared without letter case
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // The declared size is checked before anything is unpacked. Once set, m_tooLarge stays set
        // for later reads.
        if (info.uncompressed_size > quint64(MaxPartBytes)) {
            m_tooLarge = true;
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        // The buffer is sized once from the declared size, and the loop fills it.
        out->resize(qsizetype(info.uncompressed_size));
        qsizetype done = 0;
        bool ok = true;
        while (done < out->size()) {
            // At most 1 MiB per call keeps the count within the unsigned length minizip takes.
            const int n = unzReadCurrentFile(m_zip, out->data() + done, unsigned(std::min<qsizetype>(out->size() - done, 1 << 20)));
            if (n <= 0) {
                // A read that stops before the declared size leaves ok false.
                ok = n == 0 && done == out->size();
                break;
            }
            done += n;
        }
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            ok = false; // a bad checksum
        return ok && done == out->size();
    }

private:
    unzFile m_zip;
    bool m_tooLarge = false;
};

int ColumnIndex(QStringView ref)
{
    int col = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        // Reads the letters of a reference as base 26 with A as 1, stopping at the first
        // non-capital. For example, 'A1' gives 0, 'Z9' 25 and 'AB12' 27. The clamp keeps long
        // letter runs from overflowing, and no leading capital gives -1.
        col = std::min(col * 26 + (c.unicode() - u'A' + 1), MaxSheetColumns + 1); // any far column is just "too far"
    }
    return col - 1;
}

// The workbook's texts; an empty string list and the refusal set when it goes beyond a bound.
QStringList SharedStrings(const QByteArray &xml, QString *refusal)
{
    QStringList out;
    BoundedXml x(xml);
    QXmlStreamReader &r = x.r;
    QString current;
    bool inSi = false;
    // A missing or empty part yields no si elements, so the result is an empty list and no
    // refusal.
    while (!r.atEnd()) {
        x.readNext();
        if (r.isStartElement()) {
            // Each si starts a fresh text; the t runs inside it are added together until its end.
            if (r.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (inSi && r.name() == u"t") {
                current += x.elementText();
                if (current.size() > MaxCellText) { // runs of formatted text add up
                    *refusal = QStringLiteral("电子表格文件有单元格超过%1个字符，不能导入！").arg(MaxCellText);
                    return {};
                }
            } else if (inSi && (r.name() == u"rPh" || r.name() == u"phoneticPr")) {
                x.skipElement(); // pronunciation hints are no part of the text
            }
        } else if (r.isEndElement() && r.name() == u"si") {
            // The count is checked before appending, so the list never holds more than
            // MaxSharedStrings texts.
            if (out.size() >= MaxSharedStrings) {
                *refusal = TooManyTexts;
                return {};
            }
            out << current;
            inSi = false;
        }
    }
    if (x.tooDeep())
        *refusal = TooDeep;
    else if (x.tooLong())
        *refusal = QStringLiteral("电子表格文件有单元格超过%1个字符，不能导入！").arg(MaxCellText);
    // On a depth or length breach the partial list is discarded.
    return x.tooDeep() || x.tooLong() ? QStringList() : out;
}

// The rows of a sheet part. `refusal` is set when the sheet goes beyond a bound, `error` when
// the part is no well-formed XML.
QList<QStringList> SheetRows(const QByteArray &xml, const QStringList &shared, SheetBounds &bounds, QString *error)
{
    QList<QStringList> rows;
    BoundedXml x(xml);
    QXmlStreamReader &r = x.r;
    QStringList row;
    bool inRow = false;
    qint64 rowNumber = 0;
    while (!r.atEnd()) {
        x.readNext();
        if (r.isStartElement() && r.name() == u"row") {
            // Rows left out of the file, and rows with nothing in them, are not kept: a far row
            // costs nothing until it holds a value, and then it is beyond the bound.
            row.clear();
            inRow = true;
            const qint64 n = r.attributes().value(QLatin1StringView("r")).toLongLong();
            // The r attribute is the 1-based row number; a missing or invalid one counts on from
            // the previous row, e.g. r=5 followed by an unnumbered row gives 6.
            rowNumber = n > 0 ? n : rowNumber + 1;
        } else if (r.isStartElement() && r.name() == u"c") {
            const QXmlStreamAttributes a = r.attributes();
            const QString type = a.value(QLatin1StringView("t")).toString();
            // A cell without a usable reference goes to the next free column of the row.
            int col = ColumnIndex(a.value(QLatin1StringView("r")));
            if (col < 0)
                col = int(row.size());
            QString value;
            // Reads the cell's children up to its end tag, collecting both value (v) and inline
            // text (t) elements.
            while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
                x.readNext();
                if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
                    value += x.elementText();
                    if (value.size() > MaxCellText) {
                        bounds.refusal = CellTooLong(bounds.sheet);
                        return {};
                    }
                }
                else if (r.isStartElement() && (r.name() == u"rPh" || r.name() == u"phoneticPr"))
                    x.skipElement();
            }
            if (type == u"s") {
                const int i = value.toInt();
                // Shared-text indexes outside the table give an empty cell rather than an error.
                value = i >= 0 && i < shared.size() ? shared[i] : QString();
            } else if (type == u"b") {
                // Booleans become exactly '1' or '0'.
                value = value == u"1" ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type.isEmpty() || type == u"n") {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok)
                    value = NumberText(d);
            }
            if (value.trimmed().isEmpty())
                continue; // formatting alone, wherever it stands
            // Column and row bounds apply only to cells holding text, so far-off formatting alone
            // never refuses a sheet.
            if (col >= MaxSheetColumns) {
                bounds.refusal = TooManyColumns(bounds.sheet);
                return {};
            }
            // The bound follows the row's number, not the count kept, so text on a row beyond
            // MaxSheetRows is refused even if the rows before it are empty.
            if (rowNumber > MaxSheetRows) {
                bounds.refusal = TooManyRows(bounds.sheet);
                return {};
            }
            if (value.size() > MaxCellText) {
                bounds.refusal = CellTooLong(bounds.sheet);
                return {};
            }
            while (row.size() <= col)
                row << QString();
            // A second cell with the same column overwrites the first.
            row[col] = value;
        } else if (r.isEndElement() && r.name() == u"row" && inRow) {
            inRow = false;
            if (!bounds.add(rows, row))
                return {};
        }
    }
    if (x.tooDeep())
        bounds.refusal = TooDeep;
    else if (x.tooLong())
        bounds.refusal = CellTooLong(bounds.sheet);
    else if (r.hasError())
        *error = r.errorString();
    // Any refusal discards the rows read so far.
    return bounds.refusal.isEmpty() ? rows : QList<QStringList>();
}

TOutcome<TWorkbook> ReadXlsx(const QString &path)
{
    ZipArchive zip(path);
    if (!zip.isOpen())
        return TRefusal{NotSheet, {}};
    QByteArray workbook, rels, shared;
    // The workbook and its relationships are required; without either the file is no workbook.
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook)
        || !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels))
        return TRefusal{NotSheet, {}};
    // Shared strings are optional; a failed read leaves the buffer empty and the rest reads on.
    zip.read(QStringLiteral("xl/sharedStrings.xml"), &shared);
    // m_tooLarge is sticky, so this one test covers all three reads above.
    if (zip.tooLarge())
        return TRefusal{TooLarge(), {}};
    QString refusal;
    const QStringList strings = SharedStrings(shared, &refusal);
    if (!refusal.isEmpty())
        return TRefusal{refusal, {}};
    // The raw bytes are released once parsed, since only the strings are needed.
    shared.clear();

    QHash<QString, QString> targets;
    BoundedXml rx(rels);
    QXmlStreamReader &rr = rx.r;
    while (!rr.atEnd()) {
        if (rx.readNext() == QXmlStreamReader::StartElement && rr.name() == u"Relationship") {
            QString target = rr.attributes().value(QLatin1StringView("Target")).toString();
            // An absolute target drops its slash, and a relative one is rooted at xl/. For
            // example, '/xl/worksheets/sheet1.xml' and 'worksheets/sheet1.xml' both give
            // 'xl/worksheets/sheet1.xml'.
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else
                target = QStringLiteral("xl/") + target;
            targets.insert(rr.attributes().value(QLatin1StringView("Id")).toString(), target);
        }
    }
    if (rx.tooDeep())
        return TRefusal{TooDeep, {}};
    TWorkbook book;
    BoundedXml wx(workbook);
    QXmlStreamReader &wr = wx.r;
    while (!wr.atEnd()) {
        if (wx.readNext() != QXmlStreamReader::StartElement || wr.name() != u"sheet")
            continue;
        const QString name = wr.attributes().value(QLatin1StringView("name")).toString();
        QString rid;
        // The relationship id is matched by local name, so r:id is found whatever prefix it
        // carries.
        for (const QXmlStreamAttribute &a : wr.attributes()) {
            if (a.name() == u"id")
                rid = a.value().toString();
        }
        QByteArray xml;
        // An unknown id looks up an empty path, the read fails and the sheet is skipped.
        if (!zip.read(targets.value(rid), &xml)) {
            if (zip.tooLarge())
                return TRefusal{TooLarge(), {}};
            continue; // a chart sheet or a missing part: no rows to offer
        }
        QString error;
        SheetBounds bounds{name, {}};
        const QList<QStringList> rows = SheetRows(xml, strings, bounds, &error);
        if (!bounds.refusal.isEmpty())
            return TRefusal{bounds.refusal, {}};
        if (!error.isEmpty())
            return TRefusal{QStringLiteral("工作表【%1】无法读取：%2").arg(name, error), {}};
        book.Sheets << MakeSheet(name, rows);
    }
    if (wx.tooDeep())
        return TRefusal{TooDeep, {}};
    // A workbook with no readable sheet is refused as a whole.
    if (book.Sheets.isEmpty())
        return TRefusal{NotSheet, {}};
    return book;
}

// ---- .xls ---------------------------------------------------------------------------------

TOutcome<TWorkbook> ReadXls(const QString &path)
{
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        // A handle left by a failed open is closed here, since the unique_ptr below is not made
        // yet.
        if (h)
            freexl_close(h);
        return TRefusal{NotSheet, {}};
    }
    // From here the handle is closed on every return.
    std::unique_ptr<const void, int (*)(const void *)> handle(h, freexl_close);
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return TRefusal{NotSheet, {}};
    TWorkbook book;
    for (unsigned short s = 0; s < count; ++s) {
        const char *name = nullptr;
        // A sheet whose name or selection fails is skipped, not refused.
        if (freexl_get_worksheet_name(h, s, &name) != FREEXL_OK || freexl_select_active_worksheet(h, s) != FREEXL_OK)
            continue;
        unsigned int rowCount = 0;
        unsigned short colCount = 0;
        if (freexl_worksheet_dimensions(h, &rowCount, &colCount) != FREEXL_OK)
            continue;
        SheetBounds bounds{QString::fromUtf8(name), {}};
        QList<QStringList> rows;
        for (unsigned int r = 0; r < rowCount; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < colCount; ++c) {
                FreeXL_CellValue v;
                QString text;
                // A cell that cannot be read, or one of a type not listed, stays an empty string.
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                    switch (v.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = NumberText(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    // Date and time cells use the text the library gives them.
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = QString::fromUtf8(v.value.text_value);
                        break;
                    default:
                        break;
                    }
                }
                row << text;
            }
            // Rows go through the same bounds as the other formats, and the first breach refuses
            // the whole file.
            if (!bounds.add(rows, row))
                return TRefusal{bounds.refusal, {}};
        }
        book.Sheets << MakeSheet(bounds.sheet, rows);
    }
    if (book.Sheets.isEmpty())
        return TRefusal{NotSheet, {}};
    return book;
}

// ---- .csv ---------------------------------------------------------------------------------

QString FromGbk(const QByteArray &bytes)
{
    UErrorCode err = U_ZERO_ERROR;
    // GB18030 also covers every GBK byte sequence.
    UConverter *cv = ucnv_open("GB18030", &err);
    // If the converter cannot be opened, the local 8-bit codec decodes instead.
    if (U_FAILURE(err))
        return QString::fromLocal8Bit(bytes);
    // Each input byte gives at most one UTF-16 unit (four-byte sequences give two), and the extra
    // unit holds the terminating zero ucnv_toUChars may write.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(cv, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), bytes.constData(),
                                    int32_t(bytes.size()), &err);
    ucnv_close(cv);
    // A failed conversion gives an empty text rather than part of one.
    out.truncate(U_SUCCESS(err) ? n : 0);
    return out;
}

} // namespace

QString TSheet::cell(int row, const QString &columnName) const
{
    const int c = column(columnName);
    // An out-of-range row, an unknown column or a row shorter than the header gives an empty
    // string.
    if (row < 0 || row >= Rows.size() || c < 0 || c >= Rows[row].size())
        return {};
    return Rows[row][c];
}

QStringList TWorkbook::sheetNames() const
{
    QStringList names;
    for (const TSheet &s : Sheets)
        names << s.Name;
    return names;
}

QString DecodeCsvText(const QByteArray &bytes)
{
    // The UTF-8 byte order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are read as GB18030 instead.
    if (!utf8.hasError())
        return text;
    return FromGbk(bytes);
}

QList<QStringList> ParseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowHasText = false;
    // Beyond the column bound only the first value is kept, to mark the row as too wide.
    const auto endCell = [&] {
        const bool empty = cell.trimmed().isEmpty();
        rowHasText = rowHasText || !empty;
        // For example, with a bound of 3, 'a,b,c,d' keeps four cells so SheetBounds::add refuses
        // the row, while 'a,b,c,,' keeps three.
        if (row.size() < MaxSheetColumns || (row.size() == MaxSheetColumns && !empty))
            row << cell;
        cell.clear();
    };
    const auto endRow = [&] {
        endCell();
        // Rows of blanks are never collected.
        if (rowHasText)
            rows << row;
        row.clear();
        rowHasText = false;
    };
    // Parsing stops once one row more than the bound is collected, which is enough for
    // SheetBounds::add to refuse.
    for (qsizetype i = 0; i < text.size() && rows.size() <= MaxSheetRows; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            // A quote opens quoting anywhere in a cell, so 'a"b,c"d' is the single cell 'ab,cd'.
            quoted = true;
        } else if (c == u',') {
            endCell();
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one line break and a lone CR as one too; breaks inside quotes stay in
            // the cell.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            cell += c;
        }
    }
    // Collects a last line that has no line break after it.
    if (!cell.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

TOutcome<TWorkbook> ReadWorkbook(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return TRefusal{QStringLiteral("找不到文件：%1").arg(path), {}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TRefusal{QStringLiteral("无法打开文件：%1").arg(path), {}};
    // peek leaves the read position unchanged for readAll below.
    const QByteArray head = f.peek(8);
    const QString suffix = info.suffix().toLower();
    // The content decides, not the name: a workbook saved under the other extension still reads.
    if (head.startsWith("PK\x03\x04"))
        return ReadXlsx(path);
    // This is the OLE compound-file signature of .xls.
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return ReadXls(path);
    // Only text files are left for the csv path, and it is taken by extension.
    if (suffix != u"csv" && suffix != u"txt")
        return TRefusal{NotSheet, {}};
    // Size is checked before the whole file is read into memory.
    if (f.size() > MaxPartBytes)
        return TRefusal{TooLarge(), {}};
    const QByteArray bytes = f.readAll();
    // A zero byte marks a binary file, which is refused rather than parsed as text.
    if (bytes.contains('\0'))
        return TRefusal{NotSheet, {}};
    // The single sheet is named from the file name without its last suffix, e.g. 'price.list.csv'
    // gives 'price.list'.
    SheetBounds bounds{info.completeBaseName(), {}};
    QList<QStringList> rows;
    for (const QStringList &row : ParseCsv(DecodeCsvText(bytes))) {
        if (!bounds.add(rows, row))
            return TRefusal{bounds.refusal, {}};
    }
    TWorkbook book;
    book.Sheets << MakeSheet(bounds.sheet, rows);
    return book;
}
