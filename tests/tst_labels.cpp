// Barcode labels: symbols that a decoder reads back, the label search, the two label layouts and
// the label form on the offscreen platform.
#include "Barcode.h"
#include "DataGrid.h"
#include "FormTest.h"
#include "GridModel.h"
#include "LabelRules.h"
#include "Report.h"
#include "TestDb.h"
#include "pGoodsBrowser.h"
#include "pKernel.h"
#include "pPrintBarcode.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString SourceDir = QStringLiteral(VONA_SOURCE_DIR "/");

// What zbar's decoder reads from a picture: "TYPE:data" lines.
QStringList decode(const QImage &image, const QString &dir)
{
    const QString file = dir + u"/symbol.png"_s;
    if (!image.save(file))
        return {u"(not saved)"_s};
    QProcess p;
    p.start(u"zbarimg"_s, {u"--quiet"_s, file});
    if (!p.waitForFinished(20000))
        return {u"(zbarimg hangs)"_s};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

RowSet labelRows(const QStringList &barcodes)
{
    RowSet rs;
    rs.columns = LabelFields();
    for (int i = 0; i < barcodes.size(); ++i) {
        QVariantList row;
        for (const QString &f : LabelFields()) {
            if (f == u"goodsid") row << u"G%1"_s.arg(i);
            else if (f == u"goodsname") row << u"康师傅红烧牛肉面 120g"_s;
            else if (f == u"barcode") row << barcodes[i];
            else if (f == u"saleprice1") row << u"4.5"_s;
            else if (f == u"unit") row << u"袋"_s;
            else row << QVariant();
        }
        rs.rows << row;
    }
    return rs;
}

} // namespace

class TstLabels : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        TDBOperator &db = t->db();
        const QString cat = u"insert into goodscategory(categoryid,category,parentid,dspidx) values(:i,:n,:p,0)"_s;
        db.Exec(cat, SqlArgs{{"i", u"01"_s}, {"n", u"食品"_s}, {"p", u"0"_s}});
        db.Exec(cat, SqlArgs{{"i", u"0101"_s}, {"n", u"饮料"_s}, {"p", u"01"_s}});
        db.Exec(cat, SqlArgs{{"i", u"02"_s}, {"n", u"日用品"_s}, {"p", u"0"_s}});
        struct G { const char *id, *name, *simple, *cat, *barcode; int stop; };
        const G goods[] = {
            {"1001", "可乐 ZX77", "KL", "0101", "6901234567892", 0},
            {"1002", "雪碧", "XB", "01", "6905555000017", 0}, // wrong check digit
            {"2001", "毛巾 7788", "MJ", "02", "AB-7788", 0},
            {"2002", "停用牙刷", "YS", "02", "6907777000014", 1},
        };
        for (const G &g : goods) {
            db.Exec(u"insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstop) values(:g,:n,:s,:c,:x)"_s,
                    SqlArgs{{"g", QString::fromUtf8(g.id)}, {"n", QString::fromUtf8(g.name)}, {"s", QString::fromUtf8(g.simple)},
                            {"c", QString::fromUtf8(g.cat)}, {"x", g.stop}});
            db.Exec(u"insert into goodsunitdetail(guincode,goodsid,unit,barcode,saleprice1,isbase) values(:u,:g,'个',:b,'3.5',1)"_s,
                    SqlArgs{{"u", QString::fromUtf8(g.id) + u"01"_s}, {"g", QString::fromUtf8(g.id)}, {"b", QString::fromUtf8(g.barcode)}});
        }
        // a larger unit's barcode is not the label's
        db.Exec(u"insert into goodsunitdetail(guincode,goodsid,unit,barcode,isbase) values('100102','1001','箱','9990001',0)"_s);
    }

    void cleanupTestCase() { t.reset(); }

    // Each text becomes the symbol its form calls for, and zbar reads back exactly the text.
    void symbolsScan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("read");
        QTest::newRow("EAN-13") << u"4006381333931"_s << int(TBarcodeKind::Ean13) << u"EAN-13:4006381333931"_s;
        QTest::newRow("EAN-8") << u"96385074"_s << int(TBarcodeKind::Ean8) << u"EAN-8:96385074"_s;
        QTest::newRow("letters") << u"AB-7788"_s << int(TBarcodeKind::Code128) << u"CODE-128:AB-7788"_s;
        QTest::newRow("12 digits") << u"690123456789"_s << int(TBarcodeKind::Code128) << u"CODE-128:690123456789"_s;
        QTest::newRow("EAN-13, wrong check digit") << u"4006381333932"_s << int(TBarcodeKind::Invalid) << QString();
        QTest::newRow("EAN-8, wrong check digit") << u"96385075"_s << int(TBarcodeKind::Invalid) << QString();
        QTest::newRow("Chinese") << u"条码12"_s << int(TBarcodeKind::Invalid) << QString();
        QTest::newRow("too long") << u"X"_s.repeated(300) << int(TBarcodeKind::Invalid) << QString();
        QTest::newRow("empty") << u"  "_s << int(TBarcodeKind::None) << QString();
    }
    void symbolsScan()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, read);
        const TBarcodePlan plan = PlanBarcode(text);
        QCOMPARE(int(plan.Kind), kind);
        QCOMPARE(plan.Problem.isEmpty(), plan.Kind != TBarcodeKind::Invalid);
        const QImage image = RenderBarcode(text, 36, 15);
        QCOMPARE(image.isNull(), read.isEmpty());
        if (read.isEmpty())
            return;
        QCOMPARE(image.size(), QSize(850, 354)); // 36 x 15 mm at 600 dpi
        QCOMPARE(decode(image, tmp.path()), QStringList{read});
        // the small symbol of the shelf label scans as well
        QCOMPARE(decode(RenderBarcode(text, 40, 10), tmp.path()), QStringList{read});
    }

    // Report helpers: a barcode picture, the text where none can be drawn; rows three at a time.
    void reportHelpers()
    {
        TReport r(SourceDir);
        r.SetTemplateText(u"{{#set_by3}}[{{#_cells}}{{^_blank}}{{#_barcode_30x12}}{{b}}{{/_barcode_30x12}}{{/_blank}}"
                          "{{#_blank}}-{{/_blank}};{{/_cells}}]{{/set_by3}}"_s);
        r.AddDataSet(u"set"_s, {u"b"_s}, {{u"96385074"_s}, {u"A&B"_s}, {u"4006381333932"_s}, {u"X1"_s}});
        const TReportResult res = r.Render();
        QVERIFY2(res.ok(), qPrintable(res.error));
        const QStringList groups = res.html.split(u"]["_s);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].count(u"data:image/png;base64,"_s), 2);
        QVERIFY(groups[0].contains(u"<span class=\"barcode-text\">4006381333932</span>"_s));
        QVERIFY(groups[1].contains(u"data:image/png;base64,"_s));
        QVERIFY(groups[1].endsWith(u";-;-;]"_s));
        // the value is encoded as stored, not as the page escapes it
        QVERIFY(res.html.contains(BarcodeHtml(u"A&B"_s, 30, 12)));
    }

    // Number, barcode and simple code anywhere; names, stopped goods and larger units' barcodes
    // never; a category includes the ones below it.
    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all") << QString() << QString() << QStringList{u"1001"_s, u"1002"_s, u"2001"_s};
        QTest::newRow("number inside") << u"00"_s << QString() << QStringList{u"1001"_s, u"1002"_s, u"2001"_s};
        QTest::newRow("barcode inside") << u"5555"_s << QString() << QStringList{u"1002"_s};
        QTest::newRow("barcode letters") << u"ab-77"_s << QString() << QStringList{u"2001"_s};
        QTest::newRow("simple code, lower case") << u"kl"_s << QString() << QStringList{u"1001"_s};
        QTest::newRow("name does not match") << u"ZX77"_s << QString() << QStringList{};
        QTest::newRow("stopped goods left out") << u"YS"_s << QString() << QStringList{};
        QTest::newRow("larger unit's barcode") << u"9990001"_s << QString() << QStringList{};
        QTest::newRow("category with sub-categories") << QString() << u"01"_s << QStringList{u"1001"_s, u"1002"_s};
        QTest::newRow("sub-category only") << QString() << u"0101"_s << QStringList{u"1001"_s};
        QTest::newRow("text within category") << u"1"_s << u"02"_s << QStringList{u"2001"_s};
    }
    void candidates()
    {
        QFETCH(QString, text);
        QFETCH(QString, category);
        QFETCH(QStringList, found);
        const RowSet rs = LabelCandidates(t->db(), text, category);
        QStringList ids;
        for (int i = 0; i < rs.count(); ++i)
            ids << rs.text(i, u"goodsid"_s);
        QCOMPARE(ids, found);
        if (!rs.isEmpty()) {
            QCOMPARE(rs.text(0, u"unit"_s), u"个"_s);
            QVERIFY(!rs.text(0, u"category"_s).isEmpty());
        }
    }

    // One label a page on the thermal label, 24 a sheet on the A4 layout; a goods item
    // selected twice prints twice.
    void layouts_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("pages");
        QTest::newRow("thermal, same goods twice") << u"barcode"_s << 2 << 2;
        QTest::newRow("thermal, one") << u"barcode"_s << 1 << 1;
        QTest::newRow("thermal, none: an empty page") << u"barcode"_s << 0 << 1;
        QTest::newRow("A4, a full sheet") << u"shelflabel"_s << 24 << 1;
        QTest::newRow("A4, one more") << u"shelflabel"_s << 25 << 2;
    }
    void layouts()
    {
        QFETCH(QString, layout);
        QFETCH(int, labels);
        QFETCH(int, pages);
        QStringList codes;
        for (int i = 0; i < labels; ++i)
            codes << u"6901234567892"_s;
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(layout));
        r.AddDataSet(u"frxDBDataset1"_s, LabelPrintRows(labelRows(codes)));
        const TReportResult res = r.Render();
        QVERIFY2(res.ok(), qPrintable(res.error));
        // barcode pictures, not counting the shelf sheet's spacers
        QCOMPARE(res.html.count(u"data:image/png;base64,"_s) - res.html.count(u"AAAAEAAAABCAAAAAA6fptV"_s), labels);
        QCOMPARE(res.html.count(u"康师傅红烧牛肉面 120g"_s), labels);
        QCOMPARE(res.html.contains(u"4.50"_s), labels > 0);
        QCOMPARE(r.PageCount(), pages);
        if (layout == u"barcode") {
            QCOMPARE(r.PageSetup().width, 40.0);
            QCOMPARE(r.PageSetup().height, 30.0);
        }
    }

    // The printed page itself: the symbol on a 40 x 30 label in a PDF scans.
    void printedLabelScans()
    {
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(u"barcode"_s));
        r.AddDataSet(u"frxDBDataset1"_s, LabelPrintRows(labelRows({u"6901234567892"_s})));
        const QString pdf = tmp.path() + u"/label.pdf"_s;
        QVERIFY(r.ExportPdf(pdf));
        if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
            QSKIP("pdftoppm is missing");
        QProcess p;
        p.start(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-png"_s, u"-singlefile"_s, pdf, tmp.path() + u"/page"_s});
        QVERIFY(p.waitForFinished(30000));
        QProcess z;
        z.start(u"zbarimg"_s, {u"--quiet"_s, tmp.path() + u"/page.png"_s});
        QVERIFY(z.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), u"EAN-13:6901234567892"_s);
    }

    // The form: candidates on show, a double click adds (twice gives two labels), "全选" adds
    // every candidate of the search, a double click on a selected row removes it, "全消" empties;
    // "查询" after a category searches every category;
    // a barcode that cannot be drawn is named before printing.
    void form()
    {
        HostState().RightsLoaded = true;
        HostState().OperRights = {u"812"_s, u"813"_s, u"814"_s};
        TPrintBarcodeFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *candidates = child<TDataGrid>(f, "DBGridEh1");
        auto *selected = child<TDataGrid>(f, "DBGridEh2");
        QCOMPARE(candidates->model()->recordCount(), 3);
        // a category lists its goods; "查询" afterwards searches every category again
        auto *tree = child<QTreeWidget>(f, "TV");
        auto *browser = f.findChild<TGoodsBrowser *>();
        QVERIFY(tree && browser);
        const QList<QTreeWidgetItem *> household = tree->findItems(u"日用品"_s, Qt::MatchRecursive);
        QCOMPARE(household.size(), 1);
        browser->showCategory(household.first());
        QCOMPARE(candidates->model()->recordCount(), 1);
        QTest::mouseClick(child<QPushButton>(f, "btnQuery"), Qt::LeftButton);
        QCOMPARE(candidates->model()->recordCount(), 3);
        f.AddCandidate(0);
        f.AddCandidate(0);
        QCOMPARE(selected->model()->recordCount(), 2);
        QCOMPARE(selected->model()->text(1, u"goodsid"_s), u"1001"_s);
        child<QAction>(f, "actSelectAll")->trigger();
        QCOMPARE(selected->model()->recordCount(), 5);
        f.RemoveSelected(0);
        QCOMPARE(selected->model()->recordCount(), 4);
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(f.TemplateName()));
        QStringList unencodable;
        f.PrepareReport(r, &unencodable);
        // listed once however often it is selected
        QCOMPARE(unencodable, QStringList{u"1002 雪碧（6905555000017）：13 位条码的校验位不对"_s});
        QCOMPARE(r.Render().html.count(u"可乐 ZX77"_s), 2);
        child<QAction>(f, "actClearAll")->trigger();
        QCOMPARE(selected->model()->recordCount(), 0);
        // the right to select all is the operator's
        HostState().OperRights = {u"814"_s};
        TPrintBarcodeFrm g;
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QVERIFY(!child<QAction>(g, "actSelectAll")->isEnabled());
        QVERIFY(child<QAction>(g, "actPrint")->isEnabled());
    }
};

QTEST_MAIN(TstLabels)
#include "tst_labels.moc"
