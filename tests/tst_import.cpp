// Spreadsheet import of goods and members: .xlsx and .csv files read back with their header
// names, all-or-nothing imports naming the first bad row, repeated imports adding nothing,
// cancelling, and the import window on the offscreen platform.
#include "DataGrid.h"
#include "FormTest.h"
#include "GridExport.h"
#include "GridModel.h"
#include "ImportRules.h"
#include "SheetReader.h"
#include "TestDb.h"
#include "pImport.h"
#include "pKernel.h"

#include <QFile>
#include <QtTest>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Exercises import from two angles: ReadWorkbook turns a file into a TWorkbook of TSheets (Header
// plus Rows of strings) or a refusal, and ImportSheet stores a TSheet in the test database,
// returning Added and Skipped counts or throwing TRefused. Before each test, init empties the
// goods and member tables and inserts one category, '01'. Test files come from three writers:
// writeXlsx goes through the grid exporter, writeWorkbook zips hand-written worksheet XML, and
// writeFile stores raw bytes. Refusal cases check the exact message and then that nothing was
// stored. GoodsHeader comes from RequiredImportColumns, so the column order always matches the
// import rules.
const QStringList GoodsHeader = RequiredImportColumns(TImportKind::Goods);

// A goods row in the column order of GoodsHeader.
QVariantList GoodsRow(const QString &id, const QString &name, const QString &category = u"饮料"_s,
                      const QString &cost = u"2.5"_s)
{
    // Sixteen values, matching the sixteen required goods columns. Index 2 is the base unit, which
    // badSheets clears, and index 7 is the cost, which xlsxRoundTripAndRepeat reads back under the
    // 进价 header. The fourth value is "69" followed by the id, so it differs on every row.
    return {id, name, u"瓶"_s, u"69"_s + id, u"500ml"_s, category, u"0"_s, cost, u"5"_s, u"1"_s,
            u"3.5"_s, u"3.2"_s, u"3"_s, u"2.8"_s, u"备注"_s, u"本地"_s};
}

TSheet Sheet(const QStringList &header, const QList<QStringList> &rows)
{
    // Builds the sheet in memory, so the refusal tests check ImportSheet alone without any file
    // reading.
    TSheet s;
    s.Name = u"Sheet1"_s;
    s.Header = header;
    s.Rows = rows;
    return s;
}

QStringList Texts(const QVariantList &row)
{
    // TSheet rows hold strings, so GoodsRow's variants are converted before they go into a
    // hand-built sheet.
    QStringList out;
    for (const QVariant &v : row)
        out << v.toString();
    return out;
}

} // namespace

class TstImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void xlsxRoundTripAndRepeat();
    void badSheets_data();
    void badSheets();
    void csvTextAndFiles();
    void sheetBombs_data();
    void sheetBombs();
    void membersWithOpeningBalances();
    void cancelStoresNothing();
    void importWindow();

private:
    // m_t is only set in initTestCase, so this must not be called before that slot has run.
    TDBOperator &db() { return m_t->db(); }
    // Reads the first column of the first result row as an int; used for count(*) queries.
    int count(const QString &sql) { return db().Scalar(sql).toInt(); }
    QString writeXlsx(const QString &name, const QStringList &header, const QList<QVariantList> &rows);
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString writeWorkbook(const QString &name, const QByteArray &sheetData);
    TWorkContext ctx() const
    {
        // Only the operator id is set; every other field keeps its default.
        TWorkContext c;
        c.OperID = u"001"_s;
        return c;
    }

    std::unique_ptr<TestDb> m_t;
    QString m_dir;
};

void TstImport::initTestCase()
{
    m_t = std::make_unique<TestDb>();
    // Points the default DBOperator at the test connection, so code that does not take a database
    // argument, such as the import window, writes to the same database.
    DBOperator().setConnectionName(m_t->connectionName());
    m_dir = TestTempRoot() + u"/import"_s;
    QDir().mkpath(m_dir);
}

void TstImport::init()
{
    // Unit rows are deleted before the goods they belong to. Only members with isdef=0 are
    // removed, so default members stay. The money and points logs are cleared so the member test's
    // sums see only its own import.
    for (const char *sql : {"delete from goodsunitdetail", "delete from goodsinfo", "delete from goodscategory",
                            "delete from memberinfo where isdef=0", "delete from fillmoneylog",
                            "delete from mintegralchangelog"})
        db().Exec(QString::fromUtf8(sql));
    // A category named 饮料 with id '01' lets GoodsRow's default category resolve;
    // xlsxRoundTripAndRepeat expects '01' on the first goods.
    db().Exec(u"insert into goodscategory(categoryid,category,parentid) values('01','饮料','0')"_s);
}

QString TstImport::writeXlsx(const QString &name, const QStringList &header, const QList<QVariantList> &rows)
{
    TGridModel model;
    QList<TGridColumn> cols;
    QStringList fields;
    // Each header name becomes a column caption over a generated field name f0, f1 and so on, so
    // the exported header row is exactly the given names.
    for (int i = 0; i < header.size(); ++i) {
        fields << u"f%1"_s.arg(i);
        cols << TGridColumn(fields.last(), header[i]);
    }
    model.setColumns(cols);
    model.setFields(fields);
    for (const QVariantList &r : rows) {
        QVariantMap m;
        // Values are matched to fields by position, in the same order as the header.
        for (int i = 0; i < r.size(); ++i)
            m.insert(fields[i], r[i]);
        model.appendRow(m);
    }
    const QString path = m_dir + u"/"_s + name;
    QString error;
    // qFatal stops the whole run rather than one test, since without the file there is nothing to
    // read.
    if (!ExportModelToFile(&model, path, TExportFormat::Spreadsheet, u"商品"_s, &error))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

QString TstImport::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir + u"/"_s + name;
    QFile f(path);
    // Truncate replaces a file left by an earlier run.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

void TstImport::xlsxRoundTripAndRepeat()
{
    // Row two names a category that does not exist, and row three carries a four-decimal cost to
    // check precision survives both export and import.
    const QString path = writeXlsx(u"goods.xlsx"_s, GoodsHeader,
                                   {GoodsRow(u"1001"_s, u"可乐"_s), GoodsRow(u"1002"_s, u"雪碧"_s, u"没有的类别"_s),
                                    GoodsRow(u"1003"_s, u"芬达"_s, u"饮料"_s, u"12.3456"_s)});
    const TOutcome<TWorkbook> book = ReadWorkbook(path);
    QVERIFY(book);
    QCOMPARE(book->Sheets.size(), 1);
    const TSheet &sheet = book->Sheets.first();
    QCOMPARE(sheet.Header, GoodsHeader);
    QCOMPARE(sheet.Rows.size(), 3);
    // cell looks a value up by zero-based row index and header name, so row 2 is the third goods.
    QCOMPARE(sheet.cell(2, u"进价"_s), u"12.3456"_s);

    // All three are added, including the one whose category is unknown.
    const TImportResult r = ImportSheet(db(), ctx(), TImportKind::Goods, sheet);
    QCOMPARE(r.Added, 3);
    // The join yields one row per goods here, because each imported goods gets exactly one unit
    // row, as the count of three confirms.
    const RowSet g = db().Query(u"select g.goodsid,g.simplecode,g.categoryid,g.costprice,g.isstop,g.ischange,g.issplit,"
                                "u.guincode,u.unit,u.crates,u.saleprice1,u.saleprice4,u.isbase from goodsinfo g join "
                                "goodsunitdetail u on u.goodsid=g.goodsid order by g.goodsid"_s);
    QCOMPARE(g.count(), 3);
    QCOMPARE(g.text(0, u"guincode"_s), u"100101"_s);
    QCOMPARE(g.text(0, u"simplecode"_s), u"KL"_s);
    QCOMPARE(g.text(0, u"categoryid"_s), u"01"_s);
    QVERIFY(g.text(1, u"categoryid"_s).isEmpty()); // an unknown category leaves the goods without one
    // Money comparisons avoid double rounding; 12.3456 must come back exact.
    QCOMPARE(Money::fromVariant(g.value(2, u"costprice"_s)), Money::fromString(u"12.3456"));
    QCOMPARE(Money::fromVariant(g.value(0, u"saleprice1"_s)), Money::fromString(u"3.5"));
    QCOMPARE(g.value(0, u"crates"_s).toDouble(), 1.0);
    QCOMPARE(g.value(0, u"isbase"_s).toInt(), 1);
    // A sum of zero means the three flags are all off.
    QCOMPARE(g.value(0, u"isstop"_s).toInt() + g.value(0, u"ischange"_s).toInt() + g.value(0, u"issplit"_s).toInt(), 0);

    // The same sheet again: every goods number already exists, so all three are skipped and no
    // extra unit rows appear.
    const TImportResult again = ImportSheet(db(), ctx(), TImportKind::Goods, sheet);
    QCOMPARE(again.Added, 0);
    QCOMPARE(again.Skipped, 3);
    QCOMPARE(count(u"select count(*) from goodsunitdetail"_s), 3);
}

void TstImport::badSheets_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("message");
    // The valid row goes first in most cases, so the error lands on row 2. That shows rows are
    // numbered from 1 after the header, and that a good row before a bad one is still not stored.
    const QStringList ok1 = Texts(GoodsRow(u"2001"_s, u"甲"_s));
    QStringList noNumber = Texts(GoodsRow(u""_s, u"乙"_s));
    QStringList noUnit = Texts(GoodsRow(u"2002"_s, u"丙"_s));
    // Index 2 is the base unit column.
    noUnit[2].clear();
    QStringList textPrice = Texts(GoodsRow(u"2003"_s, u"丁"_s, u"饮料"_s, u"abc"_s));
    QStringList negative = Texts(GoodsRow(u"2004"_s, u"戊"_s, u"饮料"_s, u"-1"_s));
    QTest::newRow("empty number") << GoodsHeader << QList<QStringList>{ok1, noNumber} << u"行：2  错误：商品编号不能为空"_s;
    QTest::newRow("empty unit") << GoodsHeader << QList<QStringList>{ok1, noUnit} << u"行：2  错误：基本单位不能为空"_s;
    QTest::newRow("text in a number") << GoodsHeader << QList<QStringList>{ok1, textPrice}
                                      << u"行：2  错误：进价【abc】不是数字"_s;
    // With the bad row alone in the sheet, the reported row is 1.
    QTest::newRow("negative price") << GoodsHeader << QList<QStringList>{negative} << u"行：1  错误：进价不能为负数"_s;
    // The same goods number twice within one file is caught in the file itself; the database is
    // still empty.
    QTest::newRow("twice in the file") << GoodsHeader << QList<QStringList>{ok1, ok1}
                                       << u"行：2  错误：商品编号【2001】在文件中重复"_s;
    // Keeping the first 14 columns drops the last two, and the message names both of them in
    // header order.
    QTest::newRow("missing columns") << GoodsHeader.mid(0, 14) << QList<QStringList>{ok1.mid(0, 14)}
                                     << u"工作表缺少列：备注信息、产地"_s;
    QTest::newRow("no rows") << GoodsHeader << QList<QStringList>{} << u"没有要导入的数据！"_s;
}

void TstImport::badSheets()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    // Success here is a failure: ImportSheet reports refusals only by throwing TRefused.
    try {
        ImportSheet(db(), ctx(), TImportKind::Goods, Sheet(header, rows));
        QFAIL("imported");
    } catch (const TRefused &e) {
        QCOMPARE(e.message(), message);
    }
    // All-or-nothing: even the valid first row must not have been stored.
    QCOMPARE(count(u"select count(*) from goodsinfo"_s), 0);
    QCOMPARE(count(u"select count(*) from goodsunitdetail"_s), 0);
}

void TstImport::csvTextAndFiles()
{
    // Two encodings of the same name must decode alike: a legacy multibyte form without a BOM, and
    // UTF-8 with a BOM.
    QCOMPARE(DecodeCsvText(QByteArray::fromHex("d5c5c8fd")), u"张三"_s);          // GBK
    QCOMPARE(DecodeCsvText(QByteArray("\xEF\xBB\xBF") + u"张三"_s.toUtf8()), u"张三"_s); // UTF-8 with BOM
    // Covers quoted commas, doubled quotes, a newline inside quotes, and both CRLF and bare LF row
    // endings.
    QCOMPARE(ParseCsv(u"a,\"b,c\",\"say \"\"hi\"\"\"\r\n1,\"two\nlines\",3\n"_s),
             (QList<QStringList>{{u"a"_s, u"b,c"_s, u"say \"hi\""_s}, {u"1"_s, u"two\nlines"_s, u"3"_s}}));

    // Bytes in the same encoding as the first check, with CRLF endings and a trailing blank line.
    // The read must detect the encoding and drop the blank line, leaving one data row.
    const QString gbk = writeFile(u"members.csv"_s, QByteArray::fromHex("bbe1d4b1b1e0bac52cbbe1d4b1d0d5c3fb") + "\r\n"
                                                       + "10001," + QByteArray::fromHex("d5c5c8fd") + "\r\n\r\n");
    const TOutcome<TWorkbook> book = ReadWorkbook(gbk);
    QVERIFY(book);
    QCOMPARE(book->Sheets.first().Header, (QStringList{u"会员编号"_s, u"会员姓名"_s}));
    QCOMPARE(book->Sheets.first().Rows, QList<QStringList>{(QStringList{u"10001"_s, u"张三"_s})});

    // a value beyond the column bound refuses the file; empty cells there do not
    const TOutcome<TWorkbook> wide = ReadWorkbook(writeFile(u"wide.csv"_s, "a,b\n1" + QByteArray(300, ',') + "x\n"));
    QVERIFY(!wide);
    // The sheet is named after the file's base name, "wide".
    QCOMPARE(wide.refusal().message, u"工作表【wide】超过256列，不能导入！"_s);
    // Three hundred trailing empty cells are trimmed, so the row shrinks to the single value "1".
    const TOutcome<TWorkbook> blanks = ReadWorkbook(writeFile(u"blanks.csv"_s, "a,b\n1" + QByteArray(300, ',') + "\n"));
    QVERIFY(blanks);
    QCOMPARE(blanks->Sheets.first().Rows, QList<QStringList>{QStringList{u"1"_s}});

    QVERIFY(!ReadWorkbook(m_dir + u"/missing.xlsx"_s));
    // A PNG signature is refused with the generic not-a-spreadsheet message.
    const TOutcome<TWorkbook> notSheet = ReadWorkbook(writeFile(u"photo.png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8)));
    QVERIFY(!notSheet);
    QCOMPARE(notSheet.refusal().message, u"所选文件不是有效的电子表格文件（支持.xls、.xlsx、.csv）！"_s);
    // A zip signature followed by junk must also be refused, even though it starts like an xlsx.
    QVERIFY(!ReadWorkbook(writeFile(u"broken.xlsx"_s, QByteArray("PK\x03\x04garbage", 11))));
}

// A workbook of one sheet, "Sheet1", whose part holds `sheetData` as it is (the worksheet's
// XML), written with minizip as any spreadsheet program would.
QString TstImport::writeWorkbook(const QString &name, const QByteArray &sheetData)
{
    const QString path = m_dir + u"/"_s + name;
    // Each case starts from a fresh file rather than the previous case's bomb.
    QFile::remove(path);
    // Only the workbook, its relationships and one worksheet are written; the far-formatting case
    // shows the reader accepts a package this small.
    const QList<QPair<const char *, QByteArray>> parts = {
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetData},
    };
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        qFatal("cannot write %s", qPrintable(path));
    for (const auto &[part, bytes] : parts) {
        zip_fileinfo info{};
        // Deflate at level 9 squeezes long runs of padding down to a few bytes. Any failing zip
        // step aborts the run.
        if (zipOpenNewFileInZip64(z, part, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1) != ZIP_OK
            || zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())) != ZIP_OK || zipCloseFileInZip(z) != ZIP_OK)
            qFatal("cannot write %s", part);
    }
    zipClose(z, nullptr);
    return path;
}

// Tiny files that name far cells or unpack to far more than they weigh are refused before
// they take the memory; formatting alone, wherever it stands, is no reason to refuse.
void TstImport::sheetBombs_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QString>("message"); // empty: read, two rows
    // Every sheet starts with a header cell 编号 and one data row holding 1; each case appends its
    // own rows after them.
    const auto sheet = [](const QByteArray &rows) {
        return "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编号</t></is></c></row>"
               "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>" + rows + "</sheetData></worksheet>";
    };
    // The column letters point far past the 256-column bound, though the file holds only one cell.
    QTest::newRow("far cell") << sheet("<row r=\"3\"><c r=\"ZZZZZZ3\"><v>1</v></c></row>")
                              << u"工作表【Sheet1】超过256列，不能导入！"_s;
    // A single cell whose row number is far beyond the row bound.
    QTest::newRow("far row") << sheet("<row r=\"99999999\"><c r=\"A99999999\"><v>1</v></c></row>")
                             << u"工作表【Sheet1】超过100000行，不能导入！请分成几个文件导入。"_s;
    // One character over MaxCellText is enough to refuse.
    QTest::newRow("long cell") << sheet("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>" + QByteArray(MaxCellText + 1, 'x')
                                        + "</t></is></c></row>")
                               << u"工作表【Sheet1】有单元格超过4000个字符，不能导入！"_s;
    // MaxPartBytes spaces compress to almost nothing, so the refusal must come from the unpacked
    // size, not the file size.
    QTest::newRow("huge blank part") << sheet(QByteArray(MaxPartBytes, ' '))
                                     << u"电子表格文件解压后超过64MB，不能导入！"_s;
    // 200000 opening tags that are never closed must be refused for depth before the parser
    // descends through them.
    QByteArray nest;
    for (int i = 0; i < 200000; ++i)
        nest += "<r>";
    QTest::newRow("deep nesting") << sheet("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is>" + nest)
                                  << u"电子表格文件的结构嵌套过深，不是有效的电子表格文件！"_s;
    // Styled empty cells at the last column and the last row, one with a row height, carry no
    // values, so the sheet reads as its header and one data row.
    QTest::newRow("far formatting is ignored")
        << sheet("<row r=\"2\"><c r=\"XFD2\" s=\"1\"/></row><row r=\"1048576\" ht=\"30\"><c r=\"A1048576\" s=\"1\"/></row>")
        << QString();
}

void TstImport::sheetBombs()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QString, message);
    const QString path = writeWorkbook(u"bomb.xlsx"_s, sheetData);
    // The shift binds tighter than the comparison, so the bound is 1 MiB.
    QVERIFY(QFileInfo(path).size() < 1 << 20); // tiny on the disk, whatever it says inside
    const TOutcome<TWorkbook> book = ReadWorkbook(path);
    // An empty expected message means the file must read normally.
    if (message.isEmpty()) {
        QVERIFY(book);
        QCOMPARE(book->Sheets.first().Header, QStringList{u"编号"_s});
        QCOMPARE(book->Sheets.first().Rows, (QList<QStringList>{{u"1"_s}}));
        return;
    }
    QVERIFY(!book);
    QCOMPARE(book.refusal().message, message);
}

void TstImport::membersWithOpeningBalances()
{
    const QStringList header{u"会员编号"_s, u"会员姓名"_s, u"会员级别"_s, u"联系电话"_s, u"卡内余额"_s, u"当前积分"_s,
                             u"生日"_s};
    // The second member names an unknown level and leaves every optional field empty.
    const TSheet sheet = Sheet(header, {{u"20001"_s, u"王五"_s, u"普通会员"_s, u"13700000001"_s, u"88.8"_s, u"120"_s, u"03-15"_s},
                                        {u"20002"_s, u"赵六"_s, u"没有的级别"_s, u""_s, u""_s, u""_s, u""_s}});
    const TImportResult r = ImportSheet(db(), ctx(), TImportKind::Members, sheet);
    // Both are added; the empty balance and points on the second row are accepted.
    QCOMPARE(r.Added, 2);
    const RowSet m = db().Query(u"select memid,memlevelid,mcategoryid,balance,integral,totalintegral,birthday,state,"
                                "simplecode from memberinfo where isdef=0 order by memid"_s);
    QCOMPARE(m.count(), 2);
    QCOMPARE(Money::fromVariant(m.value(0, u"balance"_s)), Money::fromString(u"88.8"));
    QCOMPARE(m.value(0, u"integral"_s).toInt(), 120);
    QCOMPARE(m.text(0, u"birthday"_s), u"03-15"_s);
    // The simple code is derived from the name, just as for goods.
    QCOMPARE(m.text(0, u"simplecode"_s), u"WW"_s);
    QCOMPARE(m.text(1, u"memlevelid"_s), u"01"_s); // an unknown level name gives the default level
    QCOMPARE(m.text(1, u"mcategoryid"_s), u"01"_s);
    QCOMPARE(m.text(1, u"state"_s), u"正常"_s);
    // The opening balance and points are recorded, so balances and points still add up.
    QCOMPARE(Money::fromVariant(db().Scalar(u"select sum(fillmoney+addmoney) from fillmoneylog where memid='20001'"_s)),
             Money::fromString(u"88.8"));
    QCOMPARE(db().Scalar(u"select sum(mcintegral) from mintegralchangelog where memid='20001'"_s).toInt(), 120);

    // Re-importing skips both members by number. The money log still has one row, because only the
    // first member had a balance and the repeat adds no log rows.
    QCOMPARE(ImportSheet(db(), ctx(), TImportKind::Members, sheet).Skipped, 2);
    QCOMPARE(count(u"select count(*) from fillmoneylog"_s), 1);

    try {
        // Row 1 is valid and row 2 has a non-digit member number; the refusal must leave row 1
        // unstored too.
        ImportSheet(db(), ctx(), TImportKind::Members,
                    Sheet(header, {{u"20003"_s, u"甲"_s, {}, {}, {}, {}, {}}, {u"2000X"_s, u"乙"_s, {}, {}, {}, {}, {}}}));
        QFAIL("imported");
    } catch (const TRefused &e) {
        QCOMPARE(e.message(), u"行：2  错误：会员编号【2000X】只能由数字组成"_s);
    }
    QCOMPARE(count(u"select count(*) from memberinfo where memid='20003'"_s), 0);
}

void TstImport::cancelStoresNothing()
{
    QList<QStringList> rows;
    for (int i = 0; i < 5; ++i)
        rows << Texts(GoodsRow(QString::number(3000 + i), u"品"_s + QString::number(i)));
    int asked = 0;
    try {
        // The callback receives the current row and the total, and returning false cancels. It is
        // called four times and stops at the fourth, so rows are numbered from 1: rows 1 to 3
        // return true and row 4 returns false.
        ImportSheet(db(), ctx(), TImportKind::Goods, Sheet(GoodsHeader, rows), [&](int row, int total) {
            ++asked;
            Q_ASSERT(total == 5);
            return row < 4;
        });
        QFAIL("imported");
    } catch (const TRefused &e) {
        QCOMPARE(e.message(), u"导入已取消，没有导入任何数据！"_s);
    }
    QCOMPARE(asked, 4);
    // Cancelling after three rows were accepted still stores nothing.
    QCOMPARE(count(u"select count(*) from goodsinfo"_s), 0);
}

void TstImport::importWindow()
{
    const QString path = writeXlsx(u"window.xlsx"_s, GoodsHeader, {GoodsRow(u"4001"_s, u"面包"_s), GoodsRow(u"4002"_s, u"牛奶"_s)});
    TImportFrm f;
    // Flag 0 selects goods mode, which the window title reflects.
    f.setIFlag(0);
    QCOMPARE(f.windowTitle(), u"导入商品信息资料"_s);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Opening the file fills the grid with the sheet's rows and header captions.
    QVERIFY(f.OpenFile(path));
    QCOMPARE(f.grid()->shownRowCount(), 2);
    QCOMPARE(f.grid()->columnCaption(0), u"商品编号"_s);
    // The import runs to completion inside the click, because the status is checked immediately
    // afterwards.
    f.StartClick();
    QCOMPARE(f.status(), u"导入完成！新增2条。"_s);
    QCOMPARE(count(u"select count(*) from goodsinfo"_s), 2);
    // Flag 1 switches to member mode while the goods file stays loaded.
    f.setIFlag(1);
    QCOMPARE(f.windowTitle(), u"导入会员信息资料"_s);
    // BoxAnswerer collects the text of each message box the window shows in seen.
    BoxAnswerer boxes;
    f.StartClick(); // a goods sheet in member mode: the missing columns are named, nothing stored
    // The box may appear after the click returns, so the comparison retries until it appears or
    // times out.
    QTRY_COMPARE(boxes.seen, QStringList{u"工作表缺少列：会员编号、会员姓名"_s});
    QCOMPARE(f.status(), u"导入失败，没有导入任何数据。"_s);
}

QTEST_MAIN(TstImport)
#include "tst_import.moc"
