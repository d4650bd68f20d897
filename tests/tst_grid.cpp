// The data grid and the in-house controls of CorePack: display patterns, footer sums and the
// filter row, sorting, keyboard entry in editable grids, export files, money entry with the
// calculator, the period chooser and the tri-state tree.
#include "CheckTree.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "FieldBinder.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "MoneyEdit.h"
#include "NumberEdit.h"
#include "MoneyTest.h"
#include "NumberEdit.h"
#include "PeriodChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QHash>
#include <QtTest>

namespace {

// Document lines as a query returns them: amounts as decimal text, quantities as doubles.
RowSet sampleRows()
{
    RowSet r;
    // The upper-case column names meet the lower-case field names of sampleColumns, so the grid is
    // expected to match a row set's columns to fields while ignoring case.
    r.columns = {QStringLiteral("TRANSCODE"), QStringLiteral("TRANSDATE"), QStringLiteral("TRANSMONEY"),
                 QStringLiteral("NUM")};
    // Four records, two with CG codes and two with XS codes, over two days. The amounts add to
    // 19.3 (0.1 + 10 + 0.2 + 9) and the quantities to 3.75. The fourth quantity is a null
    // QVariant, which the tests expect sums, filters and sorts as empty.
    r.rows = {
        {QStringLiteral("CG13082801001"), QStringLiteral("2013-08-28"), QStringLiteral("0.1"), 1.5},
        {QStringLiteral("XS13082801001"), QStringLiteral("2013-08-28"), QStringLiteral("10"), 2.0},
        {QStringLiteral("CG13082801002"), QStringLiteral("2013-08-29"), QStringLiteral("0.2"), 0.25},
        {QStringLiteral("XS13082901001"), QStringLiteral("2013-08-29"), QStringLiteral("9"), QVariant()},
    };
    return r;
}

// These columns cover every footer kind: a fixed label, a count through the pattern "0条记录", a sum
// of money and a sum of plain numbers. A title containing '|' gives a group and a caption, so the
// last two columns share the group 金额 in a two-row header, and the exports show that group as
// merged cells.
QList<TGridColumn> sampleColumns()
{
    return {
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("单据日期")).count(QStringLiteral("0条记录")),
        TGridColumn(QStringLiteral("transmoney"), QStringLiteral("金额|单据金额"), QStringLiteral("￥0.00")).money().sum(),
        TGridColumn(QStringLiteral("num"), QStringLiteral("金额|数量"), QStringLiteral("#0.00")).number().sum(),
    };
}

// viewRows() gives record numbers after filtering and sorting, and text() reads each one by
// record. The returned list therefore shows both which records pass and the order they are shown
// in.
QStringList codesShown(const TDataGrid &g)
{
    QStringList out;
    for (int r : g.viewRows())
        out << g.model()->text(r, QStringLiteral("transcode"));
    return out;
}

QString readUtf8(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string, so the comparisons that follow fail on
    // it.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray b = f.readAll();
    // Strips the three-byte UTF-8 byte-order mark, so the first line compares equal whether or not
    // the export wrote one.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return QString::fromUtf8(b);
}

// One member of a zip archive, through unzip or, without it, python's zipfile.
QByteArray zipMember(const QString &zip, const QString &member)
{
    QProcess p;
    // unzip -p writes the member to standard output. The python fallback writes the same bytes
    // through zipfile, with the archive and the member passed as arguments.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    else
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys,zipfile;sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                 zip, member});
    // Waits at most 30 seconds. A non-zero exit gives an empty array, which the spreadsheet test
    // reports as an unreadable archive.
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

} // namespace

// Each private slot runs as one test. A slot ending in _data fills a table, and the slot of the
// same name runs once for each of its rows, reading the values back with QFETCH.
class TestGrid : public QObject {
    Q_OBJECT

private slots:
    void displayFormat_data();
    void displayFormat();
    void footerSumsAndFilterRow();
    void footerNeverCut();
    void filterOperators_data();
    void filterOperators();
    void sorting();
    void editableGridKeepsMoneyAndMovesOnEnter();
    void multiSelectKeepsPickOrder();
    void detailPanelFollowsCurrentRow();
    void exportFileNames_data();
    void exportFileNames();
    void exportTextAndHtml();
    void exportSpreadsheetThroughDialog();
    void printPreviewPages();
    void calculator_data();
    void calculator();
    void moneyEditTypedArithmeticIsExact();
    void entryStaysWithinStoreBounds();
    void periodChooser_data();
    void periodChooser();
    void checkTreeTriState();
    void checkTreeParentFollowsChildren_data();
    void checkTreeParentFollowsChildren();
    void fieldBinderLoadsAndSaves();
    void gridModelAppendsPages();
};

void TestGrid::displayFormat_data()
{
    // Each row holds a display pattern, a value and the text FormatDisplay is expected to give. M
    // builds Money from decimal text, so the money rows never pass through a binary double.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("currency") << "￥0.00" << QVariant::fromValue(M("12.5")) << "￥12.50";
    // The minus sign goes in front of the currency mark, not between the mark and the digits.
    QTest::newRow("currency negative") << "￥0.00" << QVariant::fromValue(M("-3.5")) << "-￥3.50";
    // -0.004 rounds to zero at two places and is then shown without a sign, rather than as -￥0.00.
    QTest::newRow("rounds to zero without sign") << "￥0.00" << QVariant::fromValue(M("-0.004")) << "￥0.00";
    // 1.2345 as a double is slightly below, so only exact decimal rounding gives 1.235.
    QTest::newRow("money half away") << "#0.00#" << QVariant::fromValue(M("1.2345")) << "1.235";
    // The trailing '#' permits a third decimal only when one is needed. The value 2.5 fills the
    // two required places and stops there.
    QTest::newRow("optional decimal unused") << "#0.00#" << QVariant(2.5) << "2.50";
    QTest::newRow("double two places") << "#0.00" << QVariant(3.14159) << "3.14";
    // Halves of doubles also round away from zero: 2.5 with no decimals gives 3.
    QTest::newRow("double half away") << "0" << QVariant(2.5) << "3";
    // The digit placeholder inside a text pattern is replaced by the number, and the words around
    // it are kept. The next row shows the same with a prefix and a zero value.
    QTest::newRow("count") << "0条记录" << QVariant(qlonglong(5)) << "5条记录";
    QTest::newRow("count with prefix") << "合计：0条记录" << QVariant(0) << "合计：0条记录";
    // Digits are grouped in threes and the value is rounded to two places: 1234567.891 becomes
    // 1,234,567.89.
    QTest::newRow("thousands") << "#,##0.00" << QVariant::fromValue(M("1234567.891")) << "1,234,567.89";
    // Decimal text is read as a number and rounded, so 12.345 becomes 12.35.
    QTest::newRow("decimal text") << "#0.00" << QVariant(QStringLiteral("12.345")) << "12.35";
    // With an empty pattern, text passes through unchanged, which keeps the leading zero of a
    // code.
    QTest::newRow("code text untouched") << "" << QVariant(QStringLiteral("0329")) << "0329";
    // With an empty pattern, Money is shown in its shortest form: 12.50 becomes 12.5.
    QTest::newRow("no pattern money") << "" << QVariant::fromValue(M("12.50")) << "12.5";
    // A null value shows as an empty string, even under a currency pattern.
    QTest::newRow("null") << "￥0.00" << QVariant() << "";
}

void TestGrid::displayFormat()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(FormatDisplay(pattern, value), shown);
}

// The count and sums of a whole result arrive after its first page and are far longer than the
// page's own: the columns widen so the footer shows every character.
void TestGrid::footerNeverCut()
{
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setRowSet(sampleRows());
    g.resize(900, 300);
    g.show();
    // The widths checked below are those of a laid-out window, so the grid is shown and its
    // exposure is awaited first.
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // The whole result's count and sums replace the page's own footer values. The page holds four
    // rows, yet the footer reports 145562.
    g.model()->setResultCount(145562);
    g.model()->setResultSums({{QStringLiteral("transmoney"), QVariant::fromValue(M("1021770.05"))}});
    QCOMPARE(g.footerText(1), QStringLiteral("145562条记录"));
    QCOMPARE(g.footerText(2), QStringLiteral("￥1021770.05"));
    // Footer text is measured in the view's font made bold, which is the width the column must
    // hold.
    QFont boldFont = g.view()->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    for (const int c : {1, 2}) {
        // Eight pixels on top of the text advance cover the footer's margins. If a column is too
        // narrow, the failure message gives the text and the width.
        const int needed = bold.horizontalAdvance(g.footerText(c)) + 8; // the footer's own margins
        // QTRY_VERIFY2 retries for a while, since the widening may arrive through later events
        // rather than inside the setter calls.
        QTRY_VERIFY2(g.view()->columnWidth(c) >= needed,
                     qPrintable(g.footerText(c) + u' ' + QString::number(g.view()->columnWidth(c))));
    }
}

void TestGrid::footerSumsAndFilterRow()
{
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setRowSet(sampleRows());
    // The footer is expected to be shown as soon as any column asks for a count or a sum.
    QVERIFY(g.isFooterShown());
    QCOMPARE(g.footerText(0), QStringLiteral("合计"));
    QCOMPARE(g.footerText(1), QStringLiteral("4条记录"));
    // 19.3 is 0.1 + 10 + 0.2 + 9, shown through the column pattern as ￥19.30.
    QCOMPARE(g.footerText(2), QStringLiteral("￥19.30"));
    QCOMPARE(g.footerText(3), QStringLiteral("3.75")); // the empty quantity counts as nothing

    // Sums over text amounts are made in Money: 0.1 + 0.2 is exactly 0.3.
    g.setFilterRowVisible(true);
    // A plain filter is a substring test that ignores case, so "cg" keeps both CG codes.
    g.setFilterText(QStringLiteral("transcode"), QStringLiteral("cg"));
    QCOMPARE(codesShown(g), (QStringList{"CG13082801001", "CG13082801002"}));
    QCOMPARE(g.footerText(1), QStringLiteral("2条记录"));
    // A raw() of 3000 for 0.3 shows that Money counts in units of 0.0001. The sum is therefore the
    // exact integer 1000 + 2000.
    QCOMPARE(g.footerSum(QStringLiteral("transmoney")).value<Money>().raw(), 3000);
    QCOMPARE(g.footerText(2), QStringLiteral("￥0.30"));

    // Two filters at once; then nothing shown gives zero, not the sum of everything.
    g.setFilterText(QStringLiteral("transdate"), QStringLiteral("08-29"));
    // Filters on two columns combine: a row must have a CG code and a date containing the second
    // filter text.
    QCOMPARE(codesShown(g), QStringList{"CG13082801002"});
    g.setFilterText(QStringLiteral("transdate"), QStringLiteral("2014"));
    // With no row shown, the count pattern still renders as "0条记录" and the money sum is zero.
    QCOMPARE(g.shownRowCount(), 0);
    QCOMPARE(g.footerText(1), QStringLiteral("0条记录"));
    QCOMPARE(g.footerText(2), QStringLiteral("￥0.00"));

    // A new query keeps the filter; F3 hides the row and with it the filter.
    g.setFilterText(QStringLiteral("transdate"), QString());
    // Only the date filter was cleared, so the reloaded rows are narrowed by "cg" to two again.
    g.setRowSet(sampleRows());
    QCOMPARE(g.shownRowCount(), 2);
    g.show();
    // Key clicks reach the view only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&g));
    g.view()->setFocus();
    // F3 toggles the filter row. Hiding the row also drops its filters, so all four rows and the
    // full sum return.
    QTest::keyClick(g.view(), Qt::Key_F3);
    QVERIFY(!g.isFilterRowVisible());
    QCOMPARE(g.shownRowCount(), 4);
    QCOMPARE(g.footerText(2), QStringLiteral("￥19.30"));
    QTest::keyClick(g.view(), Qt::Key_F3);
    // Showing the row again starts it with empty filters and puts focus in a filter edit, which
    // the next step types into.
    QVERIFY(g.isFilterRowVisible());
    QCOMPARE(g.filterText(0), QString());

    // Typing into the filter row's edit filters as the operator types.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // focusWidget() is the edit that F3 focused. A null here means the focus landed elsewhere.
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("XS"));
    // Each key filters at once. No Enter is sent, yet "XS" already leaves the two XS records,
    // whose amounts sum to 10 + 9.
    QCOMPARE(codesShown(g), (QStringList{"XS13082801001", "XS13082901001"}));
    QCOMPARE(g.footerText(2), QStringLiteral("￥19.00"));
}

void TestGrid::filterOperators_data()
{
    // Each row sets one filter text and lists the codes left. The codes are in record order, since
    // nothing is sorted.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("codes");
    // A leading operator makes the filter a numeric comparison: 0.1 fails > 0.15, while 10, 0.2
    // and 9 pass.
    QTest::newRow("money greater") << "transmoney" << ">0.15"
                                   << QStringList{"XS13082801001", "CG13082801002", "XS13082901001"};
    // As numbers 9 < 10; as text "9" > "10".
    QTest::newRow("money below ten") << "transmoney" << "<10" << QStringList{"CG13082801001", "CG13082801002", "XS13082901001"};
    // Equality is numeric too, so "=0.20" matches the amount stored as 0.2.
    QTest::newRow("money equal") << "transmoney" << "=0.20" << QStringList{"CG13082801002"};
    // <> keeps every record whose date text differs from the one given.
    QTest::newRow("not equal") << "transdate" << "<>2013-08-28" << QStringList{"CG13082801002", "XS13082901001"};
    // Without an operator, the filter is a substring match that ignores case.
    QTest::newRow("contains any case") << "transcode" << "xs1308290" << QStringList{"XS13082901001"};
    // The record with a null quantity fails >= 1.5, and so does the one with 0.25.
    QTest::newRow("quantity at least") << "num" << ">=1.5" << QStringList{"CG13082801001", "XS13082801001"};
}

void TestGrid::filterOperators()
{
    QFETCH(QString, field);
    QFETCH(QString, filter);
    QFETCH(QStringList, codes);
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setRowSet(sampleRows());
    g.setFilterRowVisible(true);
    g.setFilterText(field, filter);
    QCOMPARE(codesShown(g), codes);
}

void TestGrid::sorting()
{
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setRowSet(sampleRows());
    g.show();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    // Record 2 is CG13082801002. It is made current so the test can check that it stays current
    // through the sort.
    g.setCurrentRow(2);

    // A title click sorts ascending, a second one descending; amounts compare as numbers.
    QHeaderView *h = g.view()->horizontalHeader();
    // columnOf gives the view column of a field. Here it aims the click at the middle of that
    // title, 5 pixels down.
    const int money = g.model()->columnOf(QStringLiteral("transmoney"));
    const QPoint title(h->sectionViewportPosition(money) + h->sectionSize(money) / 2, 5);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
    // Ascending by amount gives 0.1, 0.2, 9, 10. Compared as text, 10 would come before 9.
    QCOMPARE(codesShown(g), (QStringList{"CG13082801001", "CG13082801002", "XS13082901001", "XS13082801001"}));
    // currentRow() counts records, not view positions. Record 2 now sits second in the view, yet
    // still reads 2.
    QCOMPARE(g.currentRow(), 2); // the current record stays current
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
    // A second click on the same title reverses the order.
    QCOMPARE(codesShown(g), (QStringList{"XS13082801001", "XS13082901001", "CG13082801002", "CG13082801001"}));
    QCOMPARE(g.sortOrder(), Qt::DescendingOrder);

    // An empty cell sorts first; the record numbers follow the shown order.
    g.sortBy(QStringLiteral("num"));
    // Sorting by quantity puts the record with the null quantity first.
    QCOMPARE(codesShown(g).first(), QStringLiteral("XS13082901001"));

    // Sorting survives a new query.
    g.sortBy(QStringLiteral("transcode"), Qt::DescendingOrder);
    // Reloading the rows reapplies the sort. In descending code order, XS13082901001 leads because
    // ...2901... sorts above ...2801....
    g.setRowSet(sampleRows());
    QCOMPARE(codesShown(g).first(), QStringLiteral("XS13082901001"));
}

void TestGrid::editableGridKeepsMoneyAndMovesOnEnter()
{
    TDataGrid g;
    // Editing is turned on for the grid as a whole, and the Enter moves below only visit columns
    // marked editable().
    g.setReadOnly(false);
    g.setColumns({
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("iszs"), QStringLiteral("赠品")).picks({{0, QStringLiteral("否")}, {1, QStringLiteral("是")}}),
        TGridColumn(QStringLiteral("goodsprice"), QStringLiteral("进价"), QStringLiteral("￥0.00")).money().editable(),
        TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().editable().sum(),
        TGridColumn(QStringLiteral("nmoney"), QStringLiteral("金额"), QStringLiteral("￥0.00")).money().sum(),
    });
    // The model carries guincode in addition to the shown columns, as a field with no column of
    // its own.
    g.model()->setFields({QStringLiteral("goodsid"), QStringLiteral("iszs"), QStringLiteral("goodsprice"),
                          QStringLiteral("num"), QStringLiteral("nmoney"), QStringLiteral("guincode")});
    // appendRow returns the new record number, which later calls use to address the row.
    const int a = g.model()->appendRow({{QStringLiteral("goodsid"), QStringLiteral("1001")},
                                        {QStringLiteral("iszs"), 0},
                                        {QStringLiteral("goodsprice"), QStringLiteral("0.1")},
                                        {QStringLiteral("num"), 1},
                                        {QStringLiteral("nmoney"), 0.1}});
    // The second row gives its price as a double and has no nmoney yet. Its nmoney is then set as
    // text, so the footer sum mixes a double 0.1 with text 0.2.
    const int b = g.model()->appendRow({{QStringLiteral("goodsid"), QStringLiteral("1002")},
                                        {QStringLiteral("iszs"), 1},
                                        {QStringLiteral("goodsprice"), 0.2},
                                        {QStringLiteral("num"), 2}});
    g.model()->setValue(b, QStringLiteral("nmoney"), QStringLiteral("0.2"));
    // A money column stores its values as Money even when the input was text.
    QCOMPARE(g.model()->value(a, QStringLiteral("goodsprice")).metaType(), QMetaType::fromType<Money>());
    // A raw() of 3000 is exactly 0.3, so the double 0.1 became Money without a binary remainder.
    QCOMPARE(g.footerSum(QStringLiteral("nmoney")).value<Money>().raw(), 3000);
    // The num column has no pattern, so its sum of 1 + 2 shows as a plain 3.
    QCOMPARE(g.footerText(3), QStringLiteral("3"));
    QCOMPARE(g.model()->displayText(b, 1), QStringLiteral("是"));

    // Text that is not a number does not overwrite an amount.
    QVERIFY(!g.model()->setData(g.model()->index(a, 2), QStringLiteral("abc")));
    QCOMPARE(g.model()->money(a, QStringLiteral("goodsprice")), M("0.1"));

    // Enter goes from editable cell to editable cell, row by row, skipping read-only ones.
    g.show();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    // goodsprice is view column 2 and the first editable column of the row.
    g.setCurrentCell(a, QStringLiteral("goodsprice"));
    g.view()->setFocus();
    QTest::keyClick(g.view(), Qt::Key_Return);
    // Enter moves to num, the next editable column.
    QCOMPARE(g.view()->currentIndex().column(), 3);
    QTest::keyClick(g.view(), Qt::Key_Return);
    // From the last editable column, Enter wraps to the next record's first editable column,
    // passing over nmoney and the goods fields.
    QCOMPARE(g.currentRow(), b);
    QCOMPARE(g.view()->currentIndex().column(), 2);

    // Typing edits the cell; Enter stores it exactly and moves on.
    QTest::keyClick(g.view(), '3');
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".3333"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The editor commits and closes through events after Return, so the move is awaited with
    // QTRY_COMPARE.
    QTRY_COMPARE(g.view()->currentIndex().column(), 3);
    // All four decimals survive, since Money holds units of 0.0001.
    QCOMPARE(g.model()->money(b, QStringLiteral("goodsprice")), M("3.3333"));

    // Removing a line updates the footer.
    g.model()->deleteRow(a);
    QCOMPARE(g.footerText(4), QStringLiteral("￥0.20"));
    QCOMPARE(g.model()->recordCount(), 1);
}

void TestGrid::multiSelectKeepsPickOrder()
{
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setRowSet(sampleRows());
    g.setMultiSelect(true);
    // The selection is cleared so that the picks below start from none.
    g.view()->clearSelection();
    auto *sm = g.view()->selectionModel();
    // Rows are picked through the selection model by record number, deliberately out of order.
    for (int rec : {3, 0, 2})
        sm->select(g.view()->model()->index(rec, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // selectedRows() keeps the order of picking, not the order of records.
    QCOMPARE(g.selectedRows(), (QList<int>{3, 0, 2}));
    sm->select(g.view()->model()->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Deselecting removes one record and leaves the others in pick order.
    QCOMPARE(g.selectedRows(), (QList<int>{3, 2}));
    g.setMultiSelect(false);
    // Leaving multi-select keeps a single selected row.
    QCOMPARE(g.selectedRows().size(), 1);
}

void TestGrid::detailPanelFollowsCurrentRow()
{
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setFrozenColumns(2);
    g.setRowSet(sampleRows());
    int built = -1;
    // The builder receives the record number and a parent for the panel widget. built records
    // which record it was called for.
    g.setDetailPanel([&built, &g](int row, QWidget *parent) {
        built = row;
        return new QLabel(g.model()->text(row, QStringLiteral("transcode")), parent);
    }, QSize(500, 160));
    g.resize(700, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    // This is the row height before any panel opens, and every later check returns to it.
    const int base = g.view()->rowHeight(1);
    g.setCurrentRow(1);
    g.view()->setFocus();
    // Ctrl+Down opens the detail panel under the current row.
    QTest::keyClick(g.view(), Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(g.isDetailShown());
    QCOMPARE(built, 1);
    // The row is now its base height plus the panel's 160.
    QCOMPARE(g.view()->rowHeight(1), base + 160);
    QCOMPARE(qobject_cast<QLabel *>(g.detailWidget())->text(), QStringLiteral("XS13082801001"));

    // Another row closes it; sorting closes it and leaves no tall row behind.
    g.setCurrentRow(2);
    QVERIFY(!g.isDetailShown());
    QCOMPARE(g.view()->rowHeight(1), base);
    g.setCurrentRow(0);
    // showDetail(true) opens the panel without the key press.
    g.showDetail(true);
    g.sortBy(QStringLiteral("transmoney"), Qt::DescendingOrder);
    QVERIFY(!g.isDetailShown());
    // After the sort, every shown row is back at the base height, so no row kept the panel's extra
    // space.
    for (int r = 0; r < g.shownRowCount(); ++r)
        QCOMPARE(g.view()->rowHeight(r), base);
}

void TestGrid::exportFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("path");
    // GridExportFileName appends the format's extension when the name lacks it.
    QTest::newRow("text") << "/tmp/report" << int(TExportFormat::Text) << "/tmp/report.txt";
    QTest::newRow("spreadsheet") << "/tmp/report" << int(TExportFormat::Spreadsheet) << "/tmp/report.xlsx";
    QTest::newRow("web") << "/tmp/report" << int(TExportFormat::Html) << "/tmp/report.htm";
    // An existing extension is recognised in any letter case and kept as written.
    QTest::newRow("has it, other case") << "/tmp/report.TXT" << int(TExportFormat::Text) << "/tmp/report.TXT";
    // .xls is not the spreadsheet extension, so .xlsx is appended after it.
    QTest::newRow("old spreadsheet name") << "/tmp/report.xls" << int(TExportFormat::Spreadsheet) << "/tmp/report.xls.xlsx";
    // Letters that match an extension count only after a dot.
    QTest::newRow("letters without dot") << "/tmp/reporttxt" << int(TExportFormat::Text) << "/tmp/reporttxt.txt";
}

void TestGrid::exportFileNames()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QString, path);
    QCOMPARE(GridExportFileName(name, static_cast<TExportFormat>(format)), path);
}

void TestGrid::exportTextAndHtml()
{
    QTemporaryDir dir;
    TDataGrid g;
    auto cols = sampleColumns();
    // A hidden column is added to check that both exports leave it out.
    cols.append(TGridColumn(QStringLiteral("hidden"), QStringLiteral("不导出")).hidden());
    g.setColumns(cols);
    g.setRowSet(sampleRows());
    g.setMultiSelect(true);
    // With multi-select on, a current row must not narrow the export to that row.
    g.setCurrentRow(1); // a selection does not narrow the export
    // The export follows the shown order, here sorted by code, so CG13082801001 comes first and
    // XS13082901001 last.
    g.sortBy(QStringLiteral("transcode"));

    const QString txt = dir.filePath(QStringLiteral("report.txt"));
    QString error;
    // error receives the reason when the export fails, and QVERIFY2 prints it.
    QVERIFY2(ExportGridToFile(&g, txt, TExportFormat::Text, QStringLiteral("单据"), &error), qPrintable(error));
    // Lines end in CRLF, and SkipEmptyParts drops the empty piece after the final line break.
    const QStringList lines = readUtf8(txt).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Two header lines for the grouped titles, one line per record and one footer line.
    QCOMPARE(lines.size(), 2 + 4 + 1);
    // The group line leaves ungrouped columns empty and repeats 金额 over each grouped column.
    QCOMPARE(lines[0], QStringLiteral("\t\t金额\t金额"));
    QCOMPARE(lines[1], QStringLiteral("单据编号\t单据日期\t单据金额\t数量"));
    // Values are written raw rather than through display patterns: 0.1, not ￥0.10.
    QCOMPARE(lines[2], QStringLiteral("CG13082801001\t2013-08-28\t0.1\t1.5"));
    // The null quantity becomes an empty last field after the final tab.
    QCOMPARE(lines[5], QStringLiteral("XS13082901001\t2013-08-29\t9\t"));
    // The footer line carries the label, the count text and the sums, with the money sum
    // unformatted as 19.3.
    QCOMPARE(lines[6], QStringLiteral("合计\t4条记录\t19.3\t3.75"));

    const QString htm = dir.filePath(QStringLiteral("report.htm"));
    // The title contains < and >, which must reach the HTML escaped.
    QVERIFY(ExportGridToFile(&g, htm, TExportFormat::Html, QStringLiteral("单据<列表>"), &error));
    const QString html = readUtf8(htm);
    // The group title spans its two columns, while an ungrouped title spans both header rows.
    QVERIFY(html.contains(QStringLiteral("<th colspan=\"2\">金额</th>")));
    QVERIFY(html.contains(QStringLiteral("<th rowspan=\"2\">单据编号</th>")));
    // Numeric cells are right-aligned; 0.2 is the amount of CG13082801002.
    QVERIFY(html.contains(QStringLiteral("<td align=\"right\">0.2</td>")));
    QVERIFY(html.contains(QStringLiteral("单据&lt;列表&gt;")));
    QVERIFY(!html.contains(QStringLiteral("不导出")));
    // Seven table rows, the same count as the text file's lines.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 2 + 4 + 1);

    // A file that cannot be written is reported, not claimed.
    QVERIFY(!ExportGridToFile(&g, dir.filePath(QStringLiteral("no/such/dir/x.txt")), TExportFormat::Text, {}, &error));
    QVERIFY(!error.isEmpty());
}

void TestGrid::exportSpreadsheetThroughDialog()
{
    QTemporaryDir dir;
    TDataGrid g;
    g.setColumns(sampleColumns());
    g.setRowSet(sampleRows());
    QStringList offered;
    // ExportGrid opens a modal file dialog and blocks. The zero-delay timer fires once that
    // dialog's event loop runs, reads its filters and accepts a name given without an extension.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        offered = dlg->nameFilters();
        dlg->selectFile(dir.filePath(QStringLiteral("report")));
        QMetaObject::invokeMethod(dlg, "accept");
    });
    const QString written = ExportGrid(nullptr, &g, QStringLiteral("单据列表"));
    // The first filter offered names *.xlsx, and the name typed without an extension comes back
    // with .xlsx added.
    QVERIFY(offered.first().contains(QStringLiteral("*.xlsx")));
    QCOMPARE(written, dir.filePath(QStringLiteral("report.xlsx")));
    QVERIFY(QFileInfo::exists(written));
    // No file with the .part suffix may remain beside the result.
    QVERIFY(!QFileInfo::exists(written + QStringLiteral(".part")));

    // The sheet XML is read out of the archive. An empty result means the archive or the member
    // could not be read.
    const QString sheet = QString::fromUtf8(zipMember(written, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY2(!sheet.isEmpty(), "the file is not a readable spreadsheet archive");
    // Row 3 is the first data row under two title rows; amounts and quantities are numbers.
    QVERIFY2(QRegularExpression(QStringLiteral("<c r=\"C3\"( s=\"\\d+\")?><v>0.1</v></c>")).match(sheet).hasMatch(),
             qPrintable(sheet.left(2000)));
    // D4 holds the second record's quantity, 2.0, written as the number 2.
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"D4\"( s=\"\\d+\")?><v>2</v></c>")).match(sheet).hasMatch());
    // Row 7 is the footer (2 title rows + 4 records + 1), and C7 holds the amount sum.
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"C7\"( s=\"\\d+\")?><v>19.3</v></c>")).match(sheet).hasMatch());
    // Codes are text cells, stored as shared strings and marked with t="s".
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"A3\"[^>]*t=\"s\"")).match(sheet).hasMatch());
    // The group title 金额 spans C1 and D1 as one merged cell.
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"C1:D1\"/>")));
    // The shared strings hold the titles and the codes.
    const QString strings = QString::fromUtf8(zipMember(written, QStringLiteral("xl/sharedStrings.xml")));
    QVERIFY(strings.contains(QStringLiteral("单据金额")));
    QVERIFY(strings.contains(QStringLiteral("CG13082801001")));
}

void TestGrid::printPreviewPages()
{
    QTemporaryDir dir;
    TDataGrid g;
    g.setColumns(sampleColumns());
    RowSet many = sampleRows();
    // Appends 120 copies cycling through the first four records, giving 124 rows in all.
    for (int i = 0; i < 120; ++i)
        many.rows.append(many.rows[i % 4]);
    g.setRowSet(many);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    TGridPrintOptions o;
    o.title = QStringLiteral("当前库存报表");
    // The margins are in millimetres. Even with almost no margin, 124 rows must need at least two
    // pages.
    o.marginsMm = QMarginsF(1, 1, 1, 1);
    const int pages = PrintGrid(&printer, &g, o);
    QVERIFY(pages >= 2);
    // A PDF larger than 1000 bytes shows that pages were drawn into the file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("grid.pdf"))).size() > 1000);
}

void TestGrid::calculator_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::newRow("tenths") << "0.1+0.2=" << "0.3";
    // Operators apply in keying order, not by precedence: (2 + 3) * 4 = 20.
    QTest::newRow("left to right") << "2+3*4=" << "20";
    // Results are rounded to four decimals, so 2/3 gives 0.6667.
    QTest::newRow("quotient rounded") << "2/3=" << "0.6667";
    QTest::newRow("product rounded") << "0.005*0.5=" << "0.0025";
    QTest::newRow("negative") << "5-8=" << "-3";
    // % takes the entry as a percent of the pending value: 10% of 200 is 20, and adding it gives
    // 220.
    QTest::newRow("percent") << "200+10%=" << "220";
    // \b removes the 2 of 12, and 3 then makes 13. E clears the entry 4, and 5 replaces it: 13 + 5
    // = 18.
    QTest::newRow("back and clear entry") << "12\b3+4E5=" << "18";
    // Digits past the fourth decimal are not taken, so the entry stays 0.1234 instead of rounding
    // to 0.1235.
    QTest::newRow("only four decimals") << "0.123456+0=" << "0.1234";
    // A digit typed after = starts a new number rather than extending the result 2.
    QTest::newRow("new number after result") << "1+1=7+1=" << "8";
    // Division by zero shows an error text, which the slot reads through displayText.
    QTest::newRow("divide by zero") << "10/0=" << "错误";
    // After an error, the next key starts a fresh calculation: 5 + 1.
    QTest::newRow("next key after an error starts over") << "10/0=5+1=" << "6";
}

void TestGrid::calculator()
{
    QFETCH(QString, keys);
    QFETCH(QString, result);
    TMoneyCalculator c;
    for (QChar k : keys)
        QVERIFY(c.input(k));
    // When an error is set the shown text is compared, otherwise the text of the value.
    QCOMPARE(c.hasError() ? c.displayText() : c.value().toString(), result);
}

void TestGrid::moneyEditTypedArithmeticIsExact()
{
    QWidget w;
    auto *e = new TMoneyEdit(&w);
    // A second box to move focus to, so that the money box leaves editing and shows its formatted
    // text.
    auto *other = new QLineEdit(&w);
    other->move(0, 40);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    other->setFocus();
    // An empty box shows zero through the currency pattern.
    QCOMPARE(e->text(), QStringLiteral("￥0.00"));

    // Typing an operator after an amount drops the calculator down with that amount.
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("0.1"));
    // An operator key typed after an amount opens the calculator popup, carrying 0.1 into it.
    QTest::keyClick(e, Qt::Key_Plus, Qt::NoModifier);
    QVERIFY(e->calculatorPopup() && e->calculatorPopup()->isVisible());
    QTest::keyClicks(e->calculatorPopup(), QStringLiteral("0.2"));
    // Return in the popup closes it and writes the result back, exactly 0.3.
    QTest::keyClick(e->calculatorPopup(), Qt::Key_Return);
    QVERIFY(!e->calculatorPopup()->isVisible());
    QCOMPARE(e->value().raw(), 3000);
    other->setFocus();
    // The formatted text arrives after focus moves, through events, so it is awaited with
    // QTRY_COMPARE.
    QTRY_COMPARE(e->text(), QStringLiteral("￥0.30"));

    // Shown rounded, kept exact; cleared from outside means zero.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("12.345"));
    other->setFocus();
    // The box shows two places but keeps the typed 12.345; the valueText property returns that
    // exact text.
    QCOMPARE(e->text(), QStringLiteral("￥12.35"));
    QCOMPARE(e->value(), M("12.345"));
    QCOMPARE(e->property("valueText").toString(), QStringLiteral("12.345"));
    // clear() called from code sets the value to zero and the display back to ￥0.00.
    e->clear();
    QCOMPARE(e->value(), Money());
    QTRY_COMPARE(e->text(), QStringLiteral("￥0.00"));
}

// Money and quantity boxes take what a store can type: amounts below 10^10 yuan, quantities
// within ±10^7; further digits are refused as they are typed.
void TestGrid::entryStaysWithinStoreBounds()
{
    QWidget w;
    auto *money = new TMoneyEdit(&w);
    auto *qty = new TNumberEdit(&w);
    qty->move(0, 40);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    money->setFocus();
    money->selectAll();
    // Fifteen digits are typed. Only the first ten stay, giving 1234567890, since an eleventh
    // digit would reach 10^10.
    QTest::keyClicks(money, QStringLiteral("123456789012345"));
    // Moving focus ends the entry before the value is read.
    qty->setFocus();
    QCOMPARE(money->value(), M("1234567890"));
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("123456789012"));
    money->setFocus();
    QCOMPARE(qty->value(), 1e7);
}

void TestGrid::periodChooser_data()
{
    // Each row gives the day taken as today, the item chosen and the range expected.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate d(2013, 3, 31);
    QTest::newRow("today") << d << "当日" << d << d;
    QTest::newRow("this month") << d << "当月" << QDate(2013, 3, 1) << QDate(2013, 3, 31);
    // From the last day of a 31-day month, last month is the whole month before, ending on that
    // month's own last day.
    QTest::newRow("last month from 31 March") << d << "上月" << QDate(2013, 2, 1) << QDate(2013, 2, 28);
    QTest::newRow("last month, leap year") << QDate(2012, 3, 31) << "上月" << QDate(2012, 2, 1) << QDate(2012, 2, 29);
    // In January, last month falls in the previous year.
    QTest::newRow("last month in January") << QDate(2013, 1, 15) << "上月" << QDate(2012, 12, 1) << QDate(2012, 12, 31);
    QTest::newRow("this year") << d << "当年" << QDate(2013, 1, 1) << QDate(2013, 12, 31);
    QTest::newRow("last year") << d << "上年" << QDate(2012, 1, 1) << QDate(2012, 12, 31);
    // 所有 gives the widest fixed range, and the slot expects both pickers to be disabled for it.
    QTest::newRow("all") << d << "所有" << QDate(1900, 1, 1) << QDate(9999, 12, 31);
}

void TestGrid::periodChooser()
{
    QFETCH(QDate, today);
    QFETCH(QString, item);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    TPeriodChooser p;
    // setToday fixes the day that every item counts from. The chooser is expected to start on 当日.
    p.setToday(today);
    QCOMPARE(p.combo()->currentText(), QStringLiteral("当日"));
    QCOMPARE(p.fromDate(), today);
    // The item is chosen through the combo by its text, as a user would choose it.
    p.combo()->setCurrentIndex(p.combo()->findText(item));
    QCOMPARE(p.fromDate(), from);
    QCOMPARE(p.toDate(), to);
    // fromText gives the start date as yyyy-MM-dd.
    QCOMPARE(p.fromText(), from.toString(QStringLiteral("yyyy-MM-dd")));
    const bool all = item == QStringLiteral("所有");
    QCOMPARE(p.fromEdit()->isEnabled(), !all);
    QCOMPARE(p.toEdit()->isEnabled(), !all);
    if (all) {
        TPeriodChooser editable;
        // setDisableDatesOnAll(false) keeps the pickers usable while 所有 is chosen.
        editable.setDisableDatesOnAll(false);
        editable.setPeriod(TPeriodChooser::All);
        QVERIFY(editable.fromEdit()->isEnabled());
        p.setPeriod(TPeriodChooser::ThisMonth); // leaving "所有" gives the pickers back
        QVERIFY(p.fromEdit()->isEnabled());
    }
}

void TestGrid::checkTreeTriState()
{
    TCheckTree t;
    // Keys are text here, and the root 0 holds every category.
    QTreeWidgetItem *root = t.addNode(nullptr, QStringLiteral("所有类别"), QStringLiteral("0"));
    QTreeWidgetItem *a = t.addNode(root, QStringLiteral("食品"), QStringLiteral("01"));
    t.addNode(a, QStringLiteral("饮料"), QStringLiteral("0101"));
    t.addNode(a, QStringLiteral("零食"), QStringLiteral("0102"));
    t.addNode(root, QStringLiteral("日用"), QStringLiteral("02"));

    // One ticked child makes both its parent and the root partly ticked.
    t.findNode(QStringLiteral("0101"))->setCheckState(0, Qt::Checked);
    QCOMPARE(a->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(root->checkState(0), Qt::PartiallyChecked);
    // Ticking 01 ticks both of its children.
    a->setCheckState(0, Qt::Checked);
    // checkedKeys(true) lists only leaves. Without the argument, ticked inner nodes join the list,
    // but the partly ticked root does not.
    QCOMPARE(t.checkedKeys(true), (QVariantList{QStringLiteral("0101"), QStringLiteral("0102")}));
    QCOMPARE(t.checkedKeys(), (QVariantList{QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0102")}));
    // setCheckedKeys replaces every tick with the keys given. The children of 01 clear, and 02
    // alone leaves the root partly ticked.
    t.setCheckedKeys({QStringLiteral("02")});
    QCOMPARE(a->checkState(0), Qt::Unchecked);
    QCOMPARE(root->checkState(0), Qt::PartiallyChecked);
    root->setCheckState(0, Qt::Checked);
    // Ticking the root ticks all three leaves: 0101, 0102 and 02.
    QCOMPARE(t.checkedKeys(true).size(), 3);
}

void TestGrid::checkTreeParentFollowsChildren_data()
{
    // Steps: "+X" ticks node X, "-X" unticks it, "=a,b" loads the stored keys a and b.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("states"); // G1, S, G2: 0 unticked, 1 partly, 2 ticked
    // Unticking every child of G1 unticks G1, and S as well, since its children 3 and 4 are among
    // them.
    QTest::newRow("group ticked, then every child unticked") << "+G1 -1 -2 -3 -4" << "000";
    // Unticking S clears 3 and 4, leaving G1 partly ticked through 1 and 2.
    QTest::newRow("group ticked, then its sub-group unticked") << "+G1 -S" << "100";
    // One of S's two children makes both S and G1 partly ticked.
    QTest::newRow("one command of the sub-group") << "+3" << "110";
    QTest::newRow("the whole sub-group") << "+3 +4" << "120";
    // All four leaves tick both S and G1.
    QTest::newRow("every command of the group") << "+1 +2 +3 +4" << "220";
    // Loading keys 3 and 4 gives the same states as ticking them by hand.
    QTest::newRow("stored keys of the sub-group") << "=3,4" << "120";
    // Loaded keys replace earlier ticks: G1 clears, and G2 is ticked through its only child, 5.
    QTest::newRow("stored keys of another group") << "+G1 =5" << "002";
    // An empty key list clears every tick.
    QTest::newRow("no stored key") << "+G1 +G2 =" << "000";
}

// A parent shows ticked only when all its children are, partly when some are, whatever way the
// states were set.
void TestGrid::checkTreeParentFollowsChildren()
{
    QFETCH(QString, steps);
    QFETCH(QString, states);
    TCheckTree t;
    QHash<QString, QTreeWidgetItem *> node;
    // Groups get no key, while leaves get integer keys, which is why the = steps convert text to
    // int before loading.
    node[QStringLiteral("G1")] = t.addNode(nullptr, QStringLiteral("G1"));
    node[QStringLiteral("1")] = t.addNode(node[QStringLiteral("G1")], QStringLiteral("1"), 1);
    node[QStringLiteral("2")] = t.addNode(node[QStringLiteral("G1")], QStringLiteral("2"), 2);
    node[QStringLiteral("S")] = t.addNode(node[QStringLiteral("G1")], QStringLiteral("S"));
    node[QStringLiteral("3")] = t.addNode(node[QStringLiteral("S")], QStringLiteral("3"), 3);
    node[QStringLiteral("4")] = t.addNode(node[QStringLiteral("S")], QStringLiteral("4"), 4);
    node[QStringLiteral("G2")] = t.addNode(nullptr, QStringLiteral("G2"));
    node[QStringLiteral("5")] = t.addNode(node[QStringLiteral("G2")], QStringLiteral("5"), 5);
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        const QString what = step.mid(1);
        if (step.startsWith(u'=')) {
            QVariantList keys;
            for (const QString &k : what.split(u',', Qt::SkipEmptyParts))
                keys << k.toInt();
            t.setCheckedKeys(keys);
        } else {
            // + ticks the node and - unticks it.
            node.value(what)->setCheckState(0, step.startsWith(u'+') ? Qt::Checked : Qt::Unchecked);
        }
    }
    QString seen;
    // Qt::Unchecked, PartiallyChecked and Checked are 0, 1 and 2, giving one digit per node.
    for (const char *name : {"G1", "S", "G2"})
        seen += QString::number(int(node.value(QString::fromLatin1(name))->checkState(0)));
    QCOMPARE(seen, states);
}

namespace {
// A plain aggregate used both as input to the binder and as its output. Its member order sets the
// order of the brace initialisers below.
struct TBoundRow {
    QString Name;
    QString Code;
    Money Price;
    double Count = 0;
    int Points = 0;
    int Days = 0;
    bool Stop = false;
    QString Kind;
    QString KindID;
    QDate Born;
    QString Made; // "YYYY-MM-DD"
};
} // namespace

// Every widget kind the editors use, both ways; a field bound load-only is shown and not saved;
// a combo value the list lacks shows its first item, an item-data value it lacks no choice.
void TestGrid::fieldBinderLoadsAndSaves()
{
    QWidget w;
    auto *name = new QLineEdit(&w);
    auto *code = new QLineEdit(&w);
    auto *price = new TMoneyEdit(&w);
    auto *count = new TNumberEdit(&w);
    auto *points = new TNumberEdit(&w);
    auto *days = new QSpinBox(&w);
    // The range must cover the 30 days loaded, or the spin box would clamp them.
    days->setRange(0, 1000);
    auto *stop = new QCheckBox(&w);
    auto *kind = new QComboBox(&w);
    kind->addItems({QStringLiteral("入库"), QStringLiteral("出库")});
    auto *kindID = new QComboBox(&w);
    // Item data holds the stored code, while the text is only what is shown.
    kindID->addItem(QStringLiteral("现金"), QStringLiteral("01"));
    kindID->addItem(QStringLiteral("银行卡"), QStringLiteral("03"));
    auto *born = new QDateEdit(&w);
    auto *made = new QDateEdit(&w);

    TFieldBinder<TBoundRow> fields;
    // field binds a widget to a member, and loadOnly applies to the binding just before it, here
    // code. fieldData matches a combo by item data, and dateText keeps a date as text.
    fields.field(name, &TBoundRow::Name)
        .field(code, &TBoundRow::Code)
        .loadOnly()
        .field(price, &TBoundRow::Price)
        .field(count, &TBoundRow::Count)
        .field(points, &TBoundRow::Points)
        .field(days, &TBoundRow::Days)
        .field(stop, &TBoundRow::Stop)
        .field(kind, &TBoundRow::Kind)
        .fieldData(kindID, &TBoundRow::KindID)
        .field(born, &TBoundRow::Born)
        .dateText(made, &TBoundRow::Made);

    // The initialisers follow TBoundRow's member order. The Made text carries a time of day after
    // the date.
    TBoundRow in{QStringLiteral("可乐"), QStringLiteral("G001"), M("3.5"), 2.25, 12, 30, true,
                 QStringLiteral("出库"), QStringLiteral("03"), QDate(2024, 2, 29), QStringLiteral("2024-03-01 08:00:00")};
    fields.load(in);
    QCOMPARE(name->text(), in.Name);
    QCOMPARE(code->text(), in.Code);
    QCOMPARE(price->value(), in.Price);
    QCOMPARE(count->value(), 2.25);
    QCOMPARE(points->intValue(), 12);
    QCOMPARE(days->value(), 30);
    QVERIFY(stop->isChecked());
    QCOMPARE(kind->currentIndex(), 1);
    QCOMPARE(kindID->currentIndex(), 1);
    QCOMPARE(born->date(), in.Born);
    // dateText reads only the date part of the text.
    QCOMPARE(made->date(), QDate(2024, 3, 1));

    name->setText(QStringLiteral("雪碧"));
    // Typed over, but code is load-only, so the saved row keeps the base row's value.
    code->setText(QStringLiteral("typed over"));
    price->setValue(M("4.05"));
    kind->setCurrentIndex(0);
    // saved starts from the row given and writes each saving binding's widget value over it, so
    // Code stays "kept".
    const TBoundRow out = fields.saved(TBoundRow{QString(), QStringLiteral("kept")});
    QCOMPARE(out.Name, QStringLiteral("雪碧"));
    QCOMPARE(out.Code, QStringLiteral("kept"));
    QCOMPARE(out.Price, M("4.05"));
    // Widgets that were not touched write back the values loaded into them.
    QCOMPARE(out.Count, 2.25);
    QCOMPARE(out.Points, 12);
    QCOMPARE(out.Days, 30);
    QVERIFY(out.Stop);
    // A combo bound by text saves the text of its current item.
    QCOMPARE(out.Kind, QStringLiteral("入库"));
    QCOMPARE(out.KindID, QStringLiteral("03"));
    QCOMPARE(out.Born, in.Born);
    // The saved date text has no time part.
    QCOMPARE(out.Made, QStringLiteral("2024-03-01"));

    TBoundRow unknown = in;
    unknown.Kind = QStringLiteral("盘点");
    unknown.KindID = QStringLiteral("99");
    fields.load(unknown);
    // Text missing from the list selects the first item.
    QCOMPARE(kind->currentIndex(), 0);
    // An item-data value missing from the list selects nothing (index -1) and saves an empty code.
    QCOMPARE(kindID->currentIndex(), -1);
    QCOMPARE(fields.saved().KindID, QString());
}

// A further page lands after the rows already read, its columns matched by name.
void TestGrid::gridModelAppendsPages()
{
    TGridModel m;
    m.setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("编号")),
                  TGridColumn(QStringLiteral("price"), QStringLiteral("价格")).money()});
    RowSet first;
    first.columns = {QStringLiteral("goodsid"), QStringLiteral("price")};
    first.rows = {{QStringLiteral("G1"), QStringLiteral("1.5")}};
    m.setRowSet(first);
    RowSet next;
    // The second page lists its columns in another order and in upper case; they still match by
    // name, ignoring case.
    next.columns = {QStringLiteral("PRICE"), QStringLiteral("goodsid")};
    next.rows = {{QStringLiteral("2.25"), QStringLiteral("G2")}, {QStringLiteral("3"), QStringLiteral("G3")}};
    m.appendRowSet(next);
    // The appended rows follow the one already held, as records 1 and 2.
    QCOMPARE(m.recordCount(), 3);
    QCOMPARE(m.text(2, QStringLiteral("goodsid")), QStringLiteral("G3"));
    // The text 2.25 from the page is read as Money in the money column.
    QCOMPARE(m.money(1, QStringLiteral("price")), M("2.25"));
}

// QTEST_MAIN builds the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
