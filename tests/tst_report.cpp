// Printed documents: templates filled from data sets and variables, error pages for broken
// templates, PDF output, the preview and the template editor.
#include "GridModel.h"
#include "Money.h"
#include "Report.h"
#include "TestDb.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>

#include <functional>

namespace {

// The build defines VONA_SOURCE_DIR. The trailing slash lets the relative template paths below be
// appended directly, as in SourceDir + "report/Stockio.htm".
const QString SourceDir = QStringLiteral(VONA_SOURCE_DIR "/");

// A purchase line table as the purchase form hands it over (upper-case field names, money as
// Money or as the database's decimal text, quantities as doubles).
RowSet purchaseLines(int count = 3)
{
    // Column names are upper case on purpose, so templates that use mixed-case names such as
    // goodsname exercise the case-insensitive lookup.
    RowSet rs;
    rs.columns = {"GOODSID", "GOODSNAME", "SPEC", "UNIT", "NUM", "GOODSPRICE", "REBATE", "NMONEY", "GREMARK"};
    // The three fixed rows mix the money forms a caller may pass: a Money value, the database's
    // four-decimal text such as "3.2000", and a null remark. Rendering must still print two
    // decimals for each, for example 3.20 and 59.90.
    const QList<QVariantList> first = {
        {"690100001", "可口可乐 <500ml>", "500ml", "瓶", 24.0, QVariant::fromValue(Money::fromString(u"2.5")), 1.0,
         QVariant::fromValue(Money::fromString(u"60")), "整箱"},
        {"690100002", "康师傅红烧牛肉面", "105g", "袋", 2.5, "3.2000", 1.0, "8.0000", ""},
        {"690100003", "金龙鱼调和油", "5L", "桶", 1.0, QVariant::fromValue(Money::fromString(u"59.9")), 0.9,
         QVariant::fromValue(Money::fromString(u"53.91")), QVariant()},
    };
    // Rows past the third are generated, so count decides the line total. With count 80 the last
    // generated row has i = 79, giving the name suffix 80 and the code "69020" + "0079". The
    // receipt and PDF checks search for exactly those suffixes.
    for (int i = 0; i < count; ++i) {
        if (i < first.size()) {
            rs.rows << first[i];
        } else {
            // The arg call pads i to four digits with zeros, so i = 3 yields "690200003", nine
            // characters like the fixed codes.
            rs.rows << QVariantList{QStringLiteral("69020%1").arg(i, 4, 10, QChar(u'0')),
                                    QStringLiteral("测试商品%1").arg(i + 1), "", "个", 1.0,
                                    QVariant::fromValue(Money::fromYuan(1)), 1.0,
                                    QVariant::fromValue(Money::fromYuan(1)), ""};
        }
    }
    return rs;
}

// This fills the header and footer values that the purchase-style templates print. The money
// variables are Money values, so the expected text is formatted output: 100 becomes "100.00" and
// 320.5 becomes "320.50".
void fillPurchaseVariables(TReport &r)
{
    // The fourth argument is the closing line that the shipped templates print under the shop's
    // details.
    r.SetCompanyInfo(QStringLiteral("惠民超市"), QStringLiteral("人民路 8 号"), QStringLiteral("0571-88886666"),
                     QStringLiteral("谢谢惠顾"));
    r.SetVariable(QStringLiteral("单据名称"), QStringLiteral("采购进货"));
    r.SetVariable(QStringLiteral("单据编号"), QStringLiteral("CG2405180101"));
    r.SetVariable(QStringLiteral("开单日期"), QStringLiteral("2024-05-18"));
    r.SetVariable(QStringLiteral("供货商"), QStringLiteral("[0001] 杭州食品批发"));
    r.SetVariable(QStringLiteral("经办人"), QStringLiteral("张三"));
    r.SetVariable(QStringLiteral("操作员"), QStringLiteral("系统管理员"));
    r.SetVariable(QStringLiteral("备注信息"), QStringLiteral("周六送货"));
    // The amounts stay consistent with the lines: 60 + 8 + 53.91 = 121.91 due, and 121.91 - 100 -
    // 1.91 leaves 20 owed on this document.
    r.SetVariable(QStringLiteral("应收金额"), QVariant::fromValue(Money::fromString(u"121.91")));
    r.SetVariable(QStringLiteral("支付金额"), QVariant::fromValue(Money::fromString(u"100")));
    r.SetVariable(QStringLiteral("优惠金额"), QVariant::fromValue(Money::fromString(u"1.91")));
    r.SetVariable(QStringLiteral("本单欠款"), QVariant::fromValue(Money::fromString(u"20")));
    r.SetVariable(QStringLiteral("累计欠款"), QVariant::fromValue(Money::fromString(u"320.5")));
}

// This returns the PDF's text as extracted by poppler's pdftotext, or an empty string if the tool
// is missing or fails. Callers therefore check havePdfToText first so that a missing tool is not
// read as missing text.
QString pdfText(const QString &pdf)
{
    QProcess p;
    // The "-layout" option keeps columns on their lines, so the footer can be matched as one
    // phrase. The output file "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The wait allows up to 30 seconds and its result is ignored. Whatever output has arrived by
    // then is returned.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// First page size of a PDF in points, from the MediaBox Qt writes.
QSizeF pdfPageSize(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so the binary PDF can be searched with a regular
    // expression without decoding errors.
    const QString data = QString::fromLatin1(f.readAll());
    // Only a MediaBox anchored at "0 0" is matched. The first match wins, so for a multi-page file
    // this reads the first page's size.
    const auto m = QRegularExpression(QStringLiteral(R"re(/MediaBox \[\s*0 0 ([0-9.]+) ([0-9.]+)\s*\])re")).match(data);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int pdfPageCount(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The \b after "Page" stops the page-tree node "/Type /Pages" from being counted, because "s"
    // is a word character. Only the leaf page objects are counted.
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral(R"re(/Type\s*/Page\b)re"))));
}

// Runs `check` on the visible top-level widget of type W while `open` runs its modal loop,
// then closes it.
template <typename W>
void whenShown(const std::function<void(W *)> &check, const std::function<void()> &open)
{
    // This flag is set only after check has run to the end. The final QVERIFY therefore fails when
    // the widget never appeared or check returned early through a failed QVERIFY inside it.
    bool ran = false;
    // A zero-delay timer fires only once open has entered its modal event loop. This lets the
    // lambda find the dialog while open is still blocked inside it.
    QTimer::singleShot(0, [&] {
        W *w = nullptr;
        // This polls up to 100 times with 50 ms waits, about five seconds, and keeps the last
        // visible match.
        for (int i = 0; i < 100 && !w; ++i) {
            for (QWidget *tl : QApplication::topLevelWidgets())
                if (auto *x = qobject_cast<W *>(tl); x && x->isVisible())
                    w = x;
            if (!w)
                QTest::qWait(50);
        }
        if (!w)
            return;
        check(w);
        ran = true;
        // Closing the widget ends the modal loop, so open returns and control reaches the ran
        // check.
        w->close();
    });
    open();
    QVERIFY(ran);
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private:
    // Each PDF written by the tests goes here. The directory and its files are removed when the
    // test object is destroyed.
    QTemporaryDir m_tmp;

private slots:
    // Each row pairs a name as older code passed it with the file it should resolve to. The
    // resolver changes .fr3 to .htm, turns backslashes into slashes, adds the report folder and
    // extension to a bare name, and takes the case of the file actually in the source tree. A name
    // with no such file keeps the case it was given.
    void templateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("old path, lower case") << "report\\stockio.fr3" << "report/Stockio.htm";
        QTest::newRow("old path with backslash") << "report\\Stockio.fr3" << "report/Stockio.htm";
        QTest::newRow("bare name") << "Stockio" << "report/Stockio.htm";
        QTest::newRow("upper case, slash") << "report/POS58.FR3" << "report/pos58.htm";
        QTest::newRow("htm given") << "saleio.htm" << "report/saleio.htm";
        QTest::newRow("missing keeps the name") << "report\\StoragePD.fr3" << "report/StoragePD.htm";
    }
    void templateNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(TReport::ResolveTemplatePath(name, SourceDir), SourceDir + file);
    }

    // The shipped purchase document shows every value and every line, escaped, with money in
    // two decimals whatever form it arrives in, and the column sums.
    void purchaseDocument()
    {
        TReport r(SourceDir);
        // The old-style name with a backslash and lower case is used on purpose, so loading goes
        // through the same path resolution checked in templateNames.
        QVERIFY(r.LoadFromFile(QStringLiteral("report\\stockio.fr3")));
        r.AddDataSet(QStringLiteral("frxDB_List"), purchaseLines());
        fillPurchaseVariables(r);
        const TReportResult res = r.Render();
        QVERIFY2(res.ok(), qPrintable(res.error));
        for (const char *text : {"惠民超市", "采购进货", "CG2405180101", "2024-05-18", "[0001] 杭州食品批发", "张三",
                                 "系统管理员", "周六送货", "121.91", "100.00", "1.91", "20.00", "320.50",
                                 "可口可乐 &lt;500ml&gt;", "康师傅红烧牛肉面", "金龙鱼调和油", "690100003",
                                 "整箱", "105g", "2.5", "3.20", "8.00", "59.90", "53.91", "0.9", "60.00"})
            QVERIFY2(res.html.contains(QString::fromUtf8(text)), text);
        // The raw angle brackets must not appear, which shows that data values are HTML-escaped
        // rather than inserted as markup.
        QVERIFY(!res.html.contains(u"<500ml>"));
        // No "{{" may remain, meaning every tag in the shipped template was resolved or removed.
        QVERIFY(!res.html.contains(u"{{"));
        // Row numbers, the line count and the column sums (24 + 2.5 + 1; 60 + 8 + 53.91).
        QVERIFY(res.html.contains(u">3</td>"));
        QVERIFY(res.html.contains(u"共 3 项"));
        QVERIFY(res.html.contains(u"27.5"));
        QVERIFY(res.html.contains(u"121.91</td>"));
        // Three lines fit on a single page.
        QCOMPARE(r.PageCount(), 1);
    }

    // Every shipped template fills without error and shows the document code, the lines
    // and the shop's name.
    void shippedTemplates_data()
    {
        // The same line set and variables feed every shipped template, so each template must
        // tolerate variables it does not use.
        QTest::addColumn<QString>("name");
        QTest::newRow("purchase") << "report\\Stockio.fr3";
        QTest::newRow("sales") << "report\\saleio.fr3";
        QTest::newRow("receipt") << "report\\pos58.fr3";
    }
    void shippedTemplates()
    {
        QFETCH(QString, name);
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(name));
        r.AddDataSet(QStringLiteral("frxDB_List"), purchaseLines());
        fillPurchaseVariables(r);
        // The receipt template refers to the document code under a different variable name.
        // Setting it to the purchase code lets one expected string cover all three templates.
        r.SetVariable(QStringLiteral("销售单号"), QStringLiteral("CG2405180101"));
        const TReportResult res = r.Render();
        QVERIFY2(res.ok(), qPrintable(res.error));
        for (const char *text : {"惠民超市", "CG2405180101", "康师傅红烧牛肉面", "金龙鱼调和油", "53.91", "121.91"})
            QVERIFY2(res.html.contains(QString::fromUtf8(text)), text);
        QVERIFY(!res.html.contains(u"{{"));
        // The PDF takes its name from the resolved template file, so each data row writes a
        // separate file in the temporary directory.
        const QString pdf = m_tmp.filePath(QFileInfo(r.TemplatePath()).completeBaseName() + QStringLiteral(".pdf"));
        QVERIFY(r.ExportPdf(pdf));
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    // Names are found whatever their case; the provider is asked only for names nobody set,
    // and never for columns or data sets.
    void variablesAndProvider()
    {
        TReport r(SourceDir);
        // The template uses names in a different case from how they are set: Title against TITLE,
        // and GoodsName against the GOODSNAME column. This shows that lookup ignores case. The
        // section on "empty" shows that an empty string counts as false, while the inverted
        // section shows its text.
        r.SetTemplateText(QStringLiteral(
            "{{单据编号}}|{{Title}}|{{asked}}|{{#LIST}}{{GoodsName}}/{{_index}};{{/LIST}}|{{#empty}}hidden{{/empty}}"
            "{{^empty}}shown{{/empty}}|{{remark}}|{{list_count}}|{{list_sum.Num}}"));
        r.AddDataSet(QStringLiteral("list"), {QStringLiteral("GOODSNAME"), QStringLiteral("NUM")},
                     {{QStringLiteral("茶"), 1.5}, {QStringLiteral("米"), 2.0}});
        // In the expected output, the rows print a 1-based _index, giving "茶/1;米/2;". list_count
        // is 2 and list_sum.Num adds the NUM column, 1.5 + 2.0 = 3.5. The remark variable falls
        // through to the provider, whose invalid QVariant prints as nothing.
        r.SetVariable(QStringLiteral("单据编号"), QStringLiteral("XS001"));
        r.SetVariable(QStringLiteral("TITLE"), QStringLiteral("行一\n行二"));
        r.SetVariable(QStringLiteral("empty"), QString());
        QStringList asked;
        // The provider records every name it is asked for. Only "asked" and "remark" may appear,
        // because the other names are either set variables or resolved from the data set, such as
        // columns, _index, list_count and list_sum.
        r.SetVariableProvider([&](const QString &name) {
            asked << name;
            return name == QLatin1String("asked") ? QVariant(QStringLiteral("answered")) : QVariant();
        });
        const TReportResult res = r.Render();
        QVERIFY2(res.ok(), qPrintable(res.error));
        QCOMPARE(res.html, QStringLiteral("XS001|行一<br/>行二|answered|茶/1;米/2;|shown||2|3.5"));
        asked.sort();
        QCOMPARE(asked, QStringList({QStringLiteral("asked"), QStringLiteral("remark")}));
    }

    // Line tables from other libraries arrive as objects: the in-memory line table, or any
    // item model with its column names in the header.
    void dataSetFromTableObject()
    {
        TReport r(SourceDir);
        // The _money section formats its contents as money, so 3.5 prints as 3.50 and a whole 4
        // prints as 4.00.
        r.SetTemplateText(QStringLiteral("{{#frxDB_List}}{{goodsname}}={{#_money}}{{nmoney}}{{/_money}};{{/frxDB_List}}"));

        TGridModel lines;
        // The grid model's field names are in mixed case, while the template uses lower case. The
        // match ignores case, as for plain row sets.
        lines.setFields({QStringLiteral("GoodsName"), QStringLiteral("NMoney")});
        lines.appendRow({{QStringLiteral("GoodsName"), QStringLiteral("苹果")},
                         {QStringLiteral("NMoney"), QVariant::fromValue(Money::fromString(u"3.5"))}});
        lines.appendRow({{QStringLiteral("GoodsName"), QStringLiteral("香蕉")},
                         {QStringLiteral("NMoney"), QVariant::fromValue(Money::fromYuan(4))}});
        r.AddDataSet(QStringLiteral("frxDB_List"), &lines);
        QCOMPARE(r.Render().html, QStringLiteral("苹果=3.50;香蕉=4.00;"));

        // A QStandardItemModel provides its column names only through the horizontal header labels
        // set below.
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("goodsname"), QStringLiteral("nmoney")});
        model.setData(model.index(0, 0), QStringLiteral("梨"));
        model.setData(model.index(0, 1), QVariant::fromValue(Money::fromString(u"2.25")));
        // Adding a data set under a name already in use replaces the earlier one. Only the pear
        // row renders, and none of the grid model's rows appear.
        r.AddDataSet(QStringLiteral("frxDB_List"), &model);
        QCOMPARE(r.Render().html, QStringLiteral("梨=2.25;"));
    }

    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed section") << "<p>a</p>\n<p>b</p>\n<table>\n{{#frxDB_List}}<tr><td>{{goodsname}}</td></tr>\n</table>\n"
                                          << 4 << "frxDB_List";
        QTest::newRow("unclosed tag") << "<p>{{单据编号}}</p>\n<p>{{开单日期</p>\n<p>x</p>\n" << 2 << "}}";
        QTest::newRow("end without start") << "line1\nline2\nline3\n{{/frxDB_List}}\n" << 4 << "frxDB_List";
        QTest::newRow("mismatched end") << "{{#a}}\nx\n{{/b}}\n" << 1 << "a";
    }
    // A broken template names the line, and what would be printed is an error page with that
    // line, never a blank page.
    void syntaxErrors()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        // The base folder holds no templates, which is acceptable because the template text is
        // supplied directly and no file is loaded.
        TReport r(m_tmp.path());
        r.SetTemplateText(text);
        r.AddDataSet(QStringLiteral("frxDB_List"), purchaseLines());
        const TReportResult res = r.Render();
        QVERIFY(!res.ok());
        QCOMPARE(res.line, line);
        QVERIFY2(res.error.contains(message), qPrintable(res.error));
        // PageHtml is what preview and export draw. For a failed render it must contain the error
        // page with the line and the escaped message, not the partial output.
        const QString page = r.PageHtml();
        QVERIFY(page.contains(QStringLiteral("第 %1 行").arg(line)));
        QVERIFY(page.contains(res.error.toHtmlEscaped()));
        if (havePdfToText()) {
            const QString pdf = m_tmp.filePath(QStringLiteral("broken.pdf"));
            // Export still succeeds for a broken template, producing a PDF of the error page. The
            // text check runs only when pdftotext is installed.
            QVERIFY(r.ExportPdf(pdf));
            const QString shown = pdfText(pdf);
            QVERIFY2(shown.contains(u"报表模板有错误"), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("第 %1 行").arg(line)), qPrintable(shown));
        }
    }

    void missingTemplate()
    {
        TReport r(SourceDir);
        // A missing file makes LoadFromFile return false. Rendering then fails, and the page shown
        // names the resolved .htm file so the user can see which file was looked for.
        QVERIFY(!r.LoadFromFile(QStringLiteral("report\\NoSuchReport.fr3")));
        QVERIFY(!r.Render().ok());
        QVERIFY(r.PageHtml().contains(u"找不到报表模板"));
        QVERIFY(r.PageHtml().contains(u"NoSuchReport.htm"));
    }

    // A real PDF with the values readable back, long documents on several pages.
    void exportPdf()
    {
        TReport r(SourceDir);
        // A bare name is used, so resolution adds the report folder and the .htm extension.
        QVERIFY(r.LoadFromFile(QStringLiteral("Stockio")));
        // Eighty lines are enough to overflow one A4 page, so the file must have at least two
        // pages.
        r.AddDataSet(QStringLiteral("frxDB_List"), purchaseLines(80));
        fillPurchaseVariables(r);
        const QString pdf = m_tmp.filePath(QStringLiteral("stockio.pdf"));
        QVERIFY(r.ExportPdf(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with the "%PDF" header, so this confirms the output is a real PDF and
        // not HTML or text.
        QVERIFY(f.read(5).startsWith("%PDF"));
        const int pages = pdfPageCount(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // The page count from TReport must agree with the pages actually written to the file.
        QCOMPARE(r.PageCount(), pages);
        const QSizeF a4 = pdfPageSize(pdf);
        // A4 is 210 × 297 mm. At 72 points per 25.4 mm that is about 595 × 842 points, with a
        // tolerance of 2 points allowed.
        QVERIFY2(qAbs(a4.width() - 595) < 2 && qAbs(a4.height() - 842) < 2, qPrintable(QString::number(a4.width())));
        if (!havePdfToText())
            QSKIP("pdftotext (poppler-utils) is not installed; the text was not read back");
        const QString text = pdfText(pdf);
        // The name suffix "80" comes from the last generated row, which proves the final page
        // carries the end of the line table.
        for (const char *v : {"CG2405180101", "杭州", "调和油", "测试商品80", "121.91"})
            QVERIFY2(text.contains(QString::fromUtf8(v)), v);
        // The page footer.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral(R"re(第\s*1\s*页\s*/\s*共\s*%1)re").arg(pages))));
    }

    // Ideographs that CJK fonts draw with the glyph of a radical ("文" and the Kangxi radical
    // "⽂") are read back from the PDF as the ideographs, so the file can be searched.
    void pdfTextIsTheRealIdeographs()
    {
        if (!havePdfToText())
            QSKIP("pdftotext (poppler-utils) is not installed; the text was not read back");
        // These words contain characters such as 文, 日, 月, 水, 木, 金 and 長-family characters that CJK
        // fonts also draw for the radical code points. Putting them in the remark makes them reach
        // the PDF through the template.
        const QString words = QStringLiteral("文具 日用品 月结 水果 木材 金额 人民币 长春 见面 页码 门店 车辆");
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(QStringLiteral("Stockio")));
        r.AddDataSet(QStringLiteral("frxDB_List"), purchaseLines(2));
        fillPurchaseVariables(r);
        r.SetVariable(QStringLiteral("备注信息"), words);
        const QString pdf = m_tmp.filePath(QStringLiteral("ideographs.pdf"));
        QVERIFY(r.ExportPdf(pdf));
        const QString text = pdfText(pdf);
        for (const QString &w : words.split(u' '))
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" not in: ") + text));
        QVERIFY(text.contains(QChar(0x6587))); // 文
        // The range U+2E80 to U+2FDF spans the CJK Radicals Supplement and Kangxi Radicals blocks.
        // No extracted character may fall in either block.
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF,
                     qPrintable(QStringLiteral("radical U+%1 in the text").arg(c.unicode(), 4, 16)));
    }

    // The receipt is one 58 mm wide page as long as its lines, with the shop's data from the
    // companyinfo table.
    void receipt()
    {
        // TestDb provides a database whose companyinfo row supplies the shop's name, address,
        // phone and receipt closing lines. No SetCompanyInfo strings are given here, so the
        // thank-you text checked below must come from that row.
        TestDb t;
        const RowSet company =
            t.db().Query(QStringLiteral("select companyname,address,tel,receiptlines from companyinfo where id=1"));
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(QStringLiteral("report\\pos58.fr3")));
        r.SetCompanyInfo(company);
        RowSet lines = purchaseLines(30);
        r.AddDataSet(QStringLiteral("frxDB_List"), lines);
        // The payment table is a second data set under its own name. Its Money value renders as
        // "200.00" after the label and full-width colon.
        r.AddDataSet(QStringLiteral("frxDBDataset2"), {QStringLiteral("CheckOutName"), QStringLiteral("CheckOutMoney")},
                     {{QStringLiteral("现金"), QVariant::fromValue(Money::fromYuan(200))}});
        r.SetVariable(QStringLiteral("标题"), QStringLiteral("惠民超市\n欢迎光临"));
        r.SetVariable(QStringLiteral("销售单号"), QStringLiteral("XS240518010001"));
        r.SetVariable(QStringLiteral("收银员"), QStringLiteral("001"));
        r.SetVariable(QStringLiteral("应收金额"), QVariant::fromValue(Money::fromString(u"148.91")));
        r.SetVariable(QStringLiteral("支付金额"), QVariant::fromValue(Money::fromYuan(200)));
        // A default-constructed Money is passed for the discount, which the template must accept
        // as zero.
        r.SetVariable(QStringLiteral("优惠金额"), QVariant::fromValue(Money()));
        r.SetVariable(QStringLiteral("找零"), QVariant::fromValue(Money::fromString(u"51.09")));
        r.SetVariable(QStringLiteral("脚注"), QStringLiteral("请保留小票"));
        const TReportResult res = r.Render();
        QVERIFY2(res.ok(), qPrintable(res.error));
        QVERIFY(res.html.contains(u"惠民超市<br/>欢迎光临"));
        QVERIFY(res.html.contains(u"谢谢惠顾，欢迎再次光临！"));
        QVERIFY(res.html.contains(u"51.09"));
        QVERIFY(res.html.contains(u"现金：200.00"));

        const QString pdf = m_tmp.filePath(QStringLiteral("pos58.pdf"));
        QVERIFY(r.ExportPdf(pdf));
        QCOMPARE(pdfPageCount(pdf), 1);
        const QSizeF size = pdfPageSize(pdf);
        // A receipt 58 mm wide is 58 / 25.4 × 72, about 164.4 points. The height is not fixed, and
        // with 30 lines it must exceed 300 points while staying on one page.
        QVERIFY2(qAbs(size.width() - 58 / 25.4 * 72) < 1.5, qPrintable(QString::number(size.width())));
        QVERIFY2(size.height() > 300, qPrintable(QString::number(size.height())));
        if (havePdfToText()) {
            const QString text = pdfText(pdf);
            for (const char *v : {"XS240518010001", "测试商品30", "51.09", "请保留小票", "谢谢惠顾"})
                QVERIFY2(text.contains(QString::fromUtf8(v)), v);
        }
    }

    // The preview shows the pages (the error page for a broken template) and offers PDF export.
    void preview()
    {
        TReport r(SourceDir);
        // The section here is never closed, so the preview must show the error page. At least one
        // page must appear rather than an empty view.
        r.SetTemplateText(QStringLiteral("<p>第一行</p>\n{{#frxDB_List}}\n"));
        whenShown<QPrintPreviewDialog>(
            [](QPrintPreviewDialog *dlg) {
                auto *view = dlg->findChild<QPrintPreviewWidget *>();
                QVERIFY(view);
                // QTRY_VERIFY keeps processing events until the check passes or times out, because
                // the preview fills its pages after the dialog is shown.
                QTRY_VERIFY(view->pageCount() >= 1);
                // The export action is found by its object name, not its text, so changing its
                // label does not break the lookup.
                QVERIFY(dlg->findChild<QAction *>(QStringLiteral("exportPdf")));
            },
            [&] { r.ShowPreview(); });
    }

    // A printed document is named after itself: the preview's title and the print job carry the
    // document's type and code, and the preview fits the screen it opens on.
    void previewNamedAfterTheDocument()
    {
        TReport r(SourceDir);
        QVERIFY(r.LoadFromFile(QStringLiteral("Stockio")));
        // Before any variables are set, the title comes from the template. Once the document name
        // and code variables are filled, the title becomes "name code".
        QCOMPARE(r.DocumentTitle(), QStringLiteral("采购单据")); // the template's own title
        fillPurchaseVariables(r);
        QCOMPARE(r.DocumentTitle(), QStringLiteral("采购进货 CG2405180101"));
        QCOMPARE(TReport::PdfFileName(r.DocumentTitle()), QStringLiteral("采购进货 CG2405180101.pdf"));
        // Slash and colon are replaced by underscores, since they cannot appear in a file name,
        // and ".pdf" is appended.
        QCOMPARE(TReport::PdfFileName(QStringLiteral("a/b:c")), QStringLiteral("a_b_c.pdf"));
        r.SetDocumentTitle(QStringLiteral("会员充值 CZ24051801001"));
        QCOMPARE(r.DocumentTitle(), QStringLiteral("会员充值 CZ24051801001"));
        // Setting an empty title removes the override, so the preview falls back to the title
        // derived from the variables, as checked by the window title and printer document name.
        r.SetDocumentTitle({});
        whenShown<QPrintPreviewDialog>(
            [](QPrintPreviewDialog *dlg) {
                QCOMPARE(dlg->windowTitle(), QStringLiteral("打印预览 - 采购进货 CG2405180101"));
                QCOMPARE(dlg->printer()->docName(), QStringLiteral("采购进货 CG2405180101"));
                const QRect avail = dlg->screen()->availableGeometry();
                QVERIFY2(avail.contains(dlg->geometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                          .arg(dlg->width()).arg(dlg->height())
                                                                          .arg(avail.width()).arg(avail.height())));
            },
            [&] { r.ShowPreview(); });
    }

    // The editor shows errors with their line under a live preview and saves the template back.
    void designer()
    {
        // The template is copied into a temporary application folder so that saving from the
        // editor overwrites the copy and not the shipped file.
        QTemporaryDir app;
        QVERIFY(QDir(app.path()).mkpath(QStringLiteral("report")));
        QVERIFY(QFile::copy(SourceDir + QStringLiteral("report/Stockio.htm"),
                            app.filePath(QStringLiteral("report/Stockio.htm"))));
        TReport r(app.path());
        QVERIFY(r.LoadFromFile(QStringLiteral("report\\stockio.fr3")));
        r.AddDataSet(QStringLiteral("frxDB_List"), purchaseLines());
        fillPurchaseVariables(r);
        bool saved = false;
        whenShown<QDialog>(
            [](QDialog *dlg) {
                auto *edit = dlg->findChild<QPlainTextEdit *>();
                auto *view = dlg->findChild<QTextBrowser *>();
                QVERIFY(edit && view);
                // The editor's preview renders with the report's data sets and variables, so the
                // document code appears there too.
                QTRY_VERIFY(view->toPlainText().contains(u"CG2405180101"));
                edit->setPlainText(QStringLiteral("<p>{{单据编号}}</p>\n<p>新模板</p>\n{{#frxDB_List}}\n"));
                QTRY_VERIFY(view->toPlainText().contains(u"报表模板有错误"));
                bool lineShown = false;
                for (QLabel *l : dlg->findChildren<QLabel *>())
                    lineShown = lineShown || (l->isVisible() && l->text().contains(u"第 3 行"));
                QVERIFY(lineShown);
                edit->setPlainText(QStringLiteral("<p>{{单据编号}}</p>\n<p>新模板</p>\n"));
                QTRY_VERIFY(!view->toPlainText().contains(u"报表模板有错误"));
                QVERIFY(view->toPlainText().contains(u"新模板"));
                QVERIFY(view->toPlainText().contains(u"CG2405180101"));
                // The save action is found by its visible text on the toolbar. Triggering it
                // should write the file and close the editor, which lets Design return true.
                QAction *save = nullptr;
                for (QAction *a : dlg->findChild<QToolBar *>()->actions())
                    if (a->text() == QStringLiteral("保存"))
                        save = a;
                QVERIFY(save);
                save->trigger();
            },
            [&] { saved = r.Design(); });
        QVERIFY(saved);
        QFile f(app.filePath(QStringLiteral("report/Stockio.htm")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file must match the editor text exactly. Afterwards the same report object
        // renders with the new template without reloading.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("<p>{{单据编号}}</p>\n<p>新模板</p>\n"));
        QVERIFY(r.Render().html.contains(u"新模板"));
    }
};

// QTEST_MAIN creates a QApplication, which the preview and editor dialogs need, then runs the
// private slots as test cases in the order they are declared.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
