// Shared business functions: document codes, stock and cost, defaults, balances, member
// levels, category rows and trees, operator rights on command controls, clearing forms.
#include "Money.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pCommonUI.h"
#include "pKernel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// A money edit as forms will have one: a line edit whose value is Money.
class MoneyEditStub : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Money value READ value WRITE setValue)

public:
    using QLineEdit::QLineEdit;
    // The value is parsed back from the shown text, so it reports what the edit displays.
    // clearForms expects a cleared edit to read "0.00", which means clearing writes the value
    // through this property.
    Money value() const { return Money::fromString(text()); }
    // Two fixed decimals: a value of 12.5 shows as "12.50", and zero shows as "0.00".
    void setValue(const Money &m) { setText(m.toFixed(2)); }
};

namespace {

// Every generated code is built for this day. Its yymmdd form "130828" follows the two-letter
// prefix in each expected code, then the two-character workstation flag, then the serial: CG +
// 130828 + 01 + 001.
const QDate CodeDay(2013, 8, 28);

// "name(id)" per node, children in brackets, siblings separated by ';'.
QString Dump(const QTreeWidgetItem *node)
{
    // Children are visited in stored order, so comparing dumps also checks sibling order. The id
    // comes from CategoryIdRole on column 0.
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *c = node->child(i);
        QString s = c->text(0) + u'(' + c->data(0, CategoryIdRole).toString() + u')';
        // A bracketed part is written only when a node has children, so a leaf prints as just
        // "name(id)".
        if (c->childCount())
            s += u'[' + Dump(c) + u']';
        parts << s;
    }
    return parts.join(u';');
}

// Same text format as the tree-widget overload, but for model items filled for a drop-down tree.
// Model items carry the role without a column.
QString Dump(const QStandardItem *node)
{
    QStringList parts;
    for (int i = 0; i < node->rowCount(); ++i) {
        const QStandardItem *c = node->child(i);
        QString s = c->text() + u'(' + c->data(CategoryIdRole).toString() + u')';
        if (c->rowCount())
            s += u'[' + Dump(c) + u']';
        parts << s;
    }
    return parts.join(u';');
}

} // namespace

// Each private slot is one test, and a slot named with _data supplies the rows that its namesake
// runs. All tests share one database, so each test deletes the rows it depends on before inserting
// its own.
class TestCommon : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Forwards to the shared test database's operator.
    TDBOperator &db() { return t->db(); }

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        // Every code test assumes workstation flag "01" unless its row says otherwise.
        HostState().CurLocalFlag = u"01"_s;
    }

    // ---- Document codes ---------------------------------------------------------------

    void documentCodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("expected");
        // With no codes stored yet, the serial starts at 001.
        QTest::newRow("first of the day") << u"trans"_s << QStringList{} << u"01"_s << u"CG13082801001"_s;
        // The next serial is one past the largest stored one, and gaps are not filled: 001 and 007
        // give 008, not 002.
        QTest::newRow("after 001 and 007") << u"trans"_s << QStringList{u"CG13082801001"_s, u"CG13082801007"_s} << u"01"_s
                                           << u"CG13082801008"_s;
        // Codes carrying flag 02 do not count toward the serials of workstation 01.
        QTest::newRow("another workstation's codes") << u"trans"_s << QStringList{u"CG13082802002"_s, u"CG13082802005"_s}
                                                     << u"01"_s << u"CG13082801001"_s;
        // With flag 02 only CG13082802003 counts, so the result is 004. CG13082801009 belongs to
        // workstation 01 and is ignored.
        QTest::newRow("own serial on workstation 02") << u"trans"_s << QStringList{u"CG13082801009"_s, u"CG13082802003"_s}
                                                      << u"02"_s << u"CG13082802004"_s;
        // A code from day 130827 and a code with prefix CT do not match CG on 130828, so counting
        // starts over at 001.
        QTest::newRow("other day and prefix") << u"trans"_s << QStringList{u"CG13082701005"_s, u"CT13082801004"_s} << u"01"_s
                                              << u"CG13082801001"_s;
        // 998 is followed by 999, the last serial that fits three digits.
        QTest::newRow("last serial of the day") << u"trans"_s << QStringList{u"CG13082801998"_s} << u"01"_s
                                                << u"CG13082801999"_s;
        // a busy day goes on with longer serials that still sort after the shorter ones
        QTest::newRow("after 999") << u"trans"_s << QStringList{u"CG13082801998"_s, u"CG13082801999"_s} << u"01"_s
                                   << u"CG130828019991000"_s;
        // The largest serial is 1000, read from the long form, so the next is 1001. The short
        // forms 999 and 500 lose to it.
        QTest::newRow("1001, both lengths in use")
            << u"trans"_s << QStringList{u"CG13082801999"_s, u"CG130828019991000"_s, u"CG13082801500"_s} << u"01"_s
            << u"CG130828019991001"_s;
        // 9999 is written "999" + "9999". 10000 then begins the next length, prefixed by that
        // whole text: "9999999" + "10000".
        QTest::newRow("after 9999") << u"trans"_s << QStringList{u"CG130828019999999"_s} << u"01"_s
                                    << u"CG13082801999999910000"_s;
        // Payment codes use the same scheme with prefix FK and a three-digit first width.
        QTest::newRow("payment after 999") << u"pay"_s << QStringList{u"FK13082801999"_s} << u"01"_s
                                           << u"FK130828019991000"_s;
        // Stored-value codes start with two-digit serials. After 99 comes "99" + "100".
        QTest::newRow("stored value after 99") << u"fill"_s << QStringList{u"CZ1308280198"_s, u"CZ1308280199"_s} << u"01"_s
                                               << u"CZ1308280199100"_s;
        // The long form 100 outranks the short 99, so the next serial is 101.
        QTest::newRow("stored value 101, both lengths")
            << u"fill"_s << QStringList{u"CZ1308280199"_s, u"CZ1308280199100"_s} << u"01"_s << u"CZ1308280199101"_s;
        // The expected value shows that a stored code whose tail is not a number does not stop a
        // code from being handed out.
        QTest::newRow("tail not a number") << u"trans"_s << QStringList{u"CG1308280100A"_s} << u"01"_s << u"CG13082801002"_s;
        QTest::newRow("payment") << u"pay"_s << QStringList{u"FK13082801003"_s} << u"01"_s << u"FK13082801004"_s;
        // Stored-value serials start at "01", two digits wide.
        QTest::newRow("stored value first") << u"fill"_s << QStringList{} << u"01"_s << u"CZ1308280101"_s;
        // Two-digit serials are zero padded: 09 is followed by 10.
        QTest::newRow("stored value two digits") << u"fill"_s << QStringList{u"CZ1308280109"_s} << u"01"_s
                                                 << u"CZ1308280110"_s;
        // The stored-value table holds both CZ and YF codes. Only the requested prefix counts:
        // YF01 gives YF02, and CZ04 is ignored.
        QTest::newRow("supplier deposit") << u"fill"_s << QStringList{u"CZ1308280104"_s, u"YF1308280101"_s} << u"01"_s
                                          << u"YF1308280102"_s;
    }
    void documentCodes()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, existing);
        QFETCH(QString, flag);
        QFETCH(QString, expected);
        // Emptied for every row, so codes from earlier rows cannot raise the serial.
        clearCodeTables();
        for (const QString &c : existing)
            insertCode(kind, c);
        // The flag is changed only around the call. It is restored before QCOMPARE because a
        // failed compare returns from the function and would otherwise leave flag 02 set for later
        // tests.
        HostState().CurLocalFlag = flag;
        // The prefix is read from the expected code, so one column serves all three kinds.
        const QString prefix = expected.left(2);
        // Any kind other than trans or pay goes to the stored-value generator, matching the
        // fall-through branch in insertCode.
        const QString code = kind == u"trans"_s ? NewTransCode(db(), prefix, CodeDay)
                             : kind == u"pay"_s ? NewPayCode(db(), prefix, CodeDay)
                                                : NewFillCode(db(), prefix, CodeDay);
        HostState().CurLocalFlag = u"01"_s;
        QCOMPARE(code, expected);
    }

    // Serials keep plain text order and read back as their numbers across every change of length.
    void codeSerials_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        // Within the first width, serials are zero padded to that width.
        QTest::newRow("1") << 3 << qint64(1) << u"001"_s;
        QTest::newRow("998") << 3 << qint64(998) << u"998"_s;
        QTest::newRow("999") << 3 << qint64(999) << u"999"_s;
        // Each longer form repeats the last text of the shorter form and then appends the number.
        // Here that is "999" + "1000".
        QTest::newRow("1000") << 3 << qint64(1000) << u"9991000"_s;
        QTest::newRow("1001") << 3 << qint64(1001) << u"9991001"_s;
        // 9999 is "999" + "9999", the last text of the seven-character form.
        QTest::newRow("9999") << 3 << qint64(9999) << u"9999999"_s;
        // 10000 opens the twelve-character form: "9999999" + "10000".
        QTest::newRow("10000") << 3 << qint64(10000) << u"999999910000"_s;
        // 99999 is the largest serial that codesRunOut uses for three-digit codes. Ten characters
        // of prefix, day and flag plus these twelve make 22.
        QTest::newRow("99999") << 3 << qint64(99999) << u"999999999999"_s;
        QTest::newRow("two digits 99") << 2 << qint64(99) << u"99"_s;
        // With width 2 the scheme is the same one digit shorter: "99" + "100".
        QTest::newRow("two digits 100") << 2 << qint64(100) << u"99100"_s;
        QTest::newRow("two digits 999") << 2 << qint64(999) << u"99999"_s;
        // 1000 follows the last five-character text "99999".
        QTest::newRow("two digits 1000") << 2 << qint64(1000) << u"999991000"_s;
    }
    void codeSerials()
    {
        QFETCH(int, width);
        QFETCH(qint64, n);
        QFETCH(QString, text);
        // Both directions are checked, so the text parses back to exactly the number it was made
        // from.
        QCOMPARE(CodeSerialText(n, width), text);
        QCOMPARE(CodeSerialNumber(text, width), n);
        QVERIFY(u"CG13082801"_s.size() + text.size() <= 30); // the code columns' width
        // The order check runs against both neighbours. Across a change of length it holds because
        // a string sorts before its own extensions, e.g. "999" < "9991000".
        if (n > 1)
            QVERIFY(CodeSerialText(n - 1, width) < text);
        // Only below the limit is there a following serial. At the limit CodeSerialText must
        // return an empty text rather than a longer one.
        if (n < CodeSerialLimit(width))
            QVERIFY(text < CodeSerialText(n + 1, width));
        else
            QVERIFY(CodeSerialText(n + 1, width).isEmpty());
    }

    void codesRunOut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("last");
        // the last serial of the longest form the code columns take
        QTest::newRow("document 99 999") << u"trans"_s << u"CG13082801"_s + CodeSerialText(99999, 3);
        QTest::newRow("payment 99 999") << u"pay"_s << u"FK13082801"_s + CodeSerialText(99999, 3);
        // Stored-value codes run out at 9999 with the two-digit first width.
        QTest::newRow("stored value 9 999") << u"fill"_s << u"CZ13082801"_s + CodeSerialText(9999, 2);
    }
    void codesRunOut()
    {
        QFETCH(QString, kind);
        QFETCH(QString, last);
        // Only the single last code is stored, so the generator must derive the overflow from that
        // one row.
        clearCodeTables();
        insertCode(kind, last);
        const QString prefix = last.left(2);
        // Wrapped in a lambda so the same generator can be called again for the following day.
        auto next = [&](const QDate &day) {
            return kind == u"trans"_s ? NewTransCode(db(), prefix, day)
                   : kind == u"pay"_s ? NewPayCode(db(), prefix, day)
                                      : NewFillCode(db(), prefix, day);
        };
        // The generator must throw CodeRangeError. Reaching QFAIL means a code was returned
        // instead.
        try {
            const QString code = next(CodeDay);
            QFAIL(qPrintable(u"a code was handed out: "_s + code));
        } catch (const CodeRangeError &e) {
            // The message has to name the exhausted prefix and contain 用完. Printing it on failure
            // shows which part was missing.
            QVERIFY2(e.message().contains(prefix) && e.message().contains(u"用完"_s), qPrintable(e.message()));
        }
        // the next day starts again
        QCOMPARE(next(CodeDay.addDays(1)).right(kind == u"fill"_s ? 2 : 3), kind == u"fill"_s ? u"01"_s : u"001"_s);
    }

    // ---- Stock and cost ---------------------------------------------------------------

    void stockCount_data()
    {
        QTest::addColumn<int>("isstorage"); // -1: the goods does not exist
        QTest::addColumn<QVariant>("before"); // invalid: no stock row
        QTest::addColumn<double>("change");
        QTest::addColumn<QVariant>("after");
        // A goods with isstorage 0 keeps its existing stock row unchanged: 5 plus 3 stays 5.
        QTest::newRow("service goods keeps its row") << 0 << QVariant(5.0) << 3.0 << QVariant(5.0);
        // A service goods gets no stock row created either.
        QTest::newRow("service goods gets no row") << 0 << QVariant() << 3.0 << QVariant();
        // With no goods row at all, the update is no error and creates nothing.
        QTest::newRow("unknown goods") << -1 << QVariant() << 3.0 << QVariant();
        // A storage goods without a row gets a new row whose count is the change itself.
        QTest::newRow("new storage row") << 1 << QVariant() << 4.5 << QVariant(4.5);
        // A new row may also start negative when the first movement is an issue.
        QTest::newRow("issue on a new row") << 1 << QVariant() << -2.0 << QVariant(-2.0);
        QTest::newRow("receipt adds") << 1 << QVariant(10.0) << 2.5 << QVariant(12.5);
        // Counts are not floored at zero: 1 - 3 gives -2.
        QTest::newRow("issue may go negative") << 1 << QVariant(1.0) << -3.0 << QVariant(-2.0);
    }
    void stockCount()
    {
        QFETCH(int, isstorage);
        QFETCH(QVariant, before);
        QFETCH(double, change);
        QFETCH(QVariant, after);
        // Both tables are cleared so each row starts from only what it inserts itself.
        db().Exec(u"delete from goodsstorageinfo where goodsid='STK'"_s);
        db().Exec(u"delete from goodsinfo where goodsid='STK'"_s);
        if (isstorage >= 0)
            db().Exec(u"insert into goodsinfo(goodsid,goodsname,isstorage) values('STK','库存测试',:s)"_s, {{"s", isstorage}});
        if (before.isValid())
            db().Exec(u"insert into goodsstorageinfo(storageid,goodsid,storagecount) values('001','STK',:c)"_s, {{"c", before}});
        // The precondition check reports a storage goods only for isstorage 1, and never for an
        // unknown goods.
        QCOMPARE(IsStorageGoods(db(), u"STK"_s), isstorage == 1);

        // Storage "001" is the same storage as the inserted row, so the change must land on that
        // row.
        UpdateStockCount(db(), u"001"_s, u"STK"_s, change);

        const RowSet rs = db().Query(u"select storagecount from goodsstorageinfo where goodsid='STK'"_s);
        // There is a result exactly when a row is expected.
        QCOMPARE(rs.isEmpty(), !after.isValid());
        if (after.isValid()) {
            // Never more than one row per goods and storage: an update must not add a second row
            // beside an existing one.
            QCOMPARE(rs.count(), 1);
            QCOMPARE(rs.value(0, 0).toDouble(), after.toDouble());
        }
    }

    // Rows follow the cases of the moving average: s is the stock over all storages before
    // the receipt, c the cost price, r the receipt's own unit price.
    void averageCost_data()
    {
        QTest::addColumn<QList<double>>("stocks"); // one row per storage; none: no stock row
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("money");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expected");
        using L = QList<double>;
        // No stock row gives r = 100 / 8 = 12.5.
        QTest::newRow("no stock row: r") << L{} << u"9"_s << u"100"_s << 8.0 << u"12.5"_s;
        // 10 / 3 is cut to four places, 3.3333.
        QTest::newRow("r keeps four places") << L{} << u"9"_s << u"10"_s << 3.0 << u"3.3333"_s;
        QTest::newRow("s = 0: r") << L{0} << u"9"_s << u"100"_s << 8.0 << u"12.5"_s;
        // Storages 5 and -5 sum to s = 0, so r = 30 / 4 = 7.5.
        QTest::newRow("s = 0 over two storages: r") << L{5, -5} << u"9"_s << u"30"_s << 4.0 << u"7.5"_s;
        // s + q = 5 - 5 = 0, so the cost price c = 12 is kept.
        QTest::newRow("s+q = 0: c") << L{5} << u"12"_s << u"-60"_s << -5.0 << u"12"_s;
        // s + q = 5 - 8 = -3, so c is kept.
        QTest::newRow("s+q < 0: c") << L{5} << u"12"_s << u"-80"_s << -8.0 << u"12"_s;
        // s = -2 and q = 2 sum to 0, so c = 10 is kept.
        QTest::newRow("s < 0, s+q = 0: c") << L{-2} << u"10"_s << u"20"_s << 2.0 << u"10"_s;
        // s = -2 and s + q = 3, but the result is r = 60 / 5 = 12, not the weighted (-20 + 60) / 3
        // = 13.3333.
        QTest::newRow("s < 0, paid: r") << L{-2} << u"10"_s << u"60"_s << 5.0 << u"12"_s;
        // A free receipt onto negative stock gives r = 0.
        QTest::newRow("s < 0, free: r") << L{-2} << u"10"_s << u"0"_s << 5.0 << u"0"_s;
        // Weighted: (10 * 10 + 100) / (10 + 5) = 200 / 15 = 13.3333.
        QTest::newRow("s > 0: weighted") << L{10} << u"10"_s << u"100"_s << 5.0 << u"13.3333"_s;
        // Stocks 4 and 6 sum to s = 10: (100 + 50) / 15 = 10.
        QTest::newRow("s > 0 over storages: weighted") << L{4, 6} << u"10"_s << u"50"_s << 5.0 << u"10"_s;
        // Return: (100 - 60) / (10 - 5) = 8.
        QTest::newRow("s > 0, return: weighted") << L{10} << u"10"_s << u"-60"_s << -5.0 << u"8"_s;
        // Weighted: (120 + 0) / 15 = 8.
        QTest::newRow("s > 0, free receipt dilutes") << L{10} << u"12"_s << u"0"_s << 5.0 << u"8"_s;
        // Weighted: (120 + 0) / (10 - 4) = 20.
        QTest::newRow("s > 0, free return raises") << L{10} << u"12"_s << u"0"_s << -4.0 << u"20"_s;
        // Fractional stocks 0.1 and 0.2 against a return of -0.3 must count as s + q = 0, so c is
        // kept.
        QTest::newRow("weighed goods, whole stock returned: c") << L{0.1, 0.2} << u"10"_s << u"-3"_s << -0.3 << u"10"_s;
    }
    void averageCost()
    {
        QFETCH(QList<double>, stocks);
        QFETCH(QString, cost);
        QFETCH(QString, money);
        QFETCH(double, quantity);
        QFETCH(QString, expected);
        db().Exec(u"delete from goodsstorageinfo where goodsid='AVG'"_s);
        db().Exec(u"delete from goodsinfo where goodsid='AVG'"_s);
        // The cost is stored as Money so it reads back in the same form the function writes.
        db().Exec(u"insert into goodsinfo(goodsid,goodsname,costprice) values('AVG','均价测试',:c)"_s, {{"c", Money::fromString(cost)}});
        // The storage ids are S0, S1 and so on. An empty list inserts none, which covers the
        // no-stock-row cases.
        for (int i = 0; i < stocks.size(); ++i)
            db().Exec(u"insert into goodsstorageinfo(storageid,goodsid,storagecount) values(:s,'AVG',:n)"_s,
                      {{"s", u"S%1"_s.arg(i)}, {"n", stocks.at(i)}});
        const Money result = NewAverageCost(db(), u"AVG"_s, Money::fromString(money), quantity);
        // Both sides go through Money and toString, so "12" and "12.0000" compare equal.
        QCOMPARE(result.toString(), Money::fromString(expected).toString());
    }

    void roundDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("six places") << 6 << 1.0 / 3 << 0.333333;
        // Halves round away from zero: 2.5 gives 3, not the banker's 2.
        QTest::newRow("half away from zero") << 0 << 2.5 << 3.0;
        QTest::newRow("negative half") << 0 << -2.5 << -3.0;
        // 0.125 is exact in binary, so this is a true tie, and it goes up to 0.13.
        QTest::newRow("exact tie in binary") << 2 << 0.125 << 0.13;
        QTest::newRow("large") << 2 << 123456.789 << 123456.79;
        // A negative count of decimals returns x unchanged.
        QTest::newRow("negative decimals unchanged") << -1 << 1.23456 << 1.23456;
        QTest::newRow("zero") << 2 << 0.0 << 0.0;
        // An infinite input yields 0 rather than infinity.
        QTest::newRow("infinite reads as 0") << 3 << std::numeric_limits<double>::infinity() << 0.0;
    }
    void roundDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(double, x);
        QFETCH(double, expected);
        QCOMPARE(RoundDecimals(decimals, x), expected);
    }

    // ---- Defaults, balances, members --------------------------------------------------

    void defaults()
    {
        QCOMPARE(DefaultCheckoutID(db()), u"01"_s); // the initial rows mark cash
        // Marks only checkout mode 02 as the default payment.
        db().Exec(u"update checkoutmodeinfo set isdefpay=case checkoutid when '02' then 1 else 0 end"_s);
        QCOMPARE(DefaultCheckoutID(db()), u"02"_s);
        // With no mode marked, the expected result falls back to 01.
        db().Exec(u"update checkoutmodeinfo set isdefpay=0"_s);
        QCOMPARE(DefaultCheckoutID(db()), u"01"_s);
        // Puts back the initial marking so later tests find cash as the default.
        db().Exec(u"update checkoutmodeinfo set isdefpay=case checkoutid when '01' then 1 else 0 end"_s);

        // With no supplier or staff rows, both defaults are an empty QString.
        QCOMPARE(DefaultSupplierID(db()), QString());
        QCOMPARE(DefaultStaffID(db()), QString());
        db().Exec(u"insert into supplierinfo(supplierid,supplier,isdef) values('S1','甲',0)"_s);
        db().Exec(u"insert into supplierinfo(supplierid,supplier,isdef) values('S2','乙',1)"_s);
        db().Exec(u"insert into staffinfo(staffid,staffname,isdef) values('E1','张',0)"_s);
        db().Exec(u"insert into staffinfo(staffid,staffname,isdef) values('E2','李',1)"_s);
        // The row with isdef 1 is picked over the one inserted before it.
        QCOMPARE(DefaultSupplierID(db()), u"S2"_s);
        QCOMPARE(DefaultStaffID(db()), u"E2"_s);
        // The default rows are removed so other tests start without suppliers or staff.
        db().Exec(u"delete from supplierinfo"_s);
        db().Exec(u"delete from staffinfo"_s);
    }

    void arrears_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // Each document adds transmoney - offersmoney - paidmoney. A1 gives 100 - 5 - 60 = 35, and
        // the return A2 gives -20 - 0 + 10 = -10, so 25.
        QTest::newRow("supplier: purchases less returns") << true << u"P1"_s << u"25"_s;
        // M1 counts only its purchase A7 as a supplier, 100 - 0 - 0 = 100. Its sales are left out.
        QTest::newRow("supplier: sales do not count") << true << u"M1"_s << u"100"_s;
        QTest::newRow("supplier without documents") << true << u"P9"_s << u"0"_s;
        // A5 gives 80.1235 - 0.0234 - 50.1 = 30.0001, and the return A6 gives -10 - 0 + 10 = 0.
        // The four places must survive.
        QTest::newRow("customer: sales less returns") << false << u"M1"_s << u"30.0001"_s;
        // P1 as a customer counts only the sale A3, 50. Its purchases and purchase return are left
        // out.
        QTest::newRow("customer: purchases do not count") << false << u"P1"_s << u"50"_s;
        // M2 has only a purchase, so as a customer it owes 0.
        QTest::newRow("customer without sales") << false << u"M2"_s << u"0"_s;
    }
    void arrears()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        // Also removes any codes the document-code tests left in transinfo.
        db().Exec(u"delete from transinfo"_s);
        const QList<QStringList> docs{
            {u"A1"_s, u"P1"_s, u"采购进货"_s, u"100"_s, u"5"_s, u"60"_s},
            {u"A2"_s, u"P1"_s, u"采购退货"_s, u"-20"_s, u"0"_s, u"-10"_s},
            {u"A3"_s, u"P1"_s, u"销售出库"_s, u"50"_s, u"0"_s, u"0"_s},
            {u"A4"_s, u"P2"_s, u"采购进货"_s, u"999"_s, u"0"_s, u"0"_s},
            {u"A5"_s, u"M1"_s, u"销售出库"_s, u"80.1235"_s, u"0.0234"_s, u"50.1"_s},
            {u"A6"_s, u"M1"_s, u"销售退货"_s, u"-10"_s, u"0"_s, u"-10"_s},
            {u"A7"_s, u"M1"_s, u"采购进货"_s, u"100"_s, u"0"_s, u"0"_s},
            {u"A8"_s, u"M2"_s, u"采购进货"_s, u"70"_s, u"0"_s, u"0"_s},
        };
        for (const QStringList &d : docs)
            db().Exec(u"insert into transinfo(transcode,csid,transtype,transmoney,offersmoney,paidmoney) "
                      "values(:tc,:cs,:tt,:tm,:om,:pm)"_s,
                      {{"tc", d[0]}, {"cs", d[1]}, {"tt", d[2]}, {"tm", Money::fromString(d[3])}, {"om", Money::fromString(d[4])}, {"pm", Money::fromString(d[5])}});
        // The same document set serves both directions; only the function that reads it differs.
        const Money owed = supplier ? SupplierArrears(db(), id) : CustomerArrears(db(), id);
        QCOMPARE(owed.toString(), Money::fromString(expected).toString());
    }

    void upgradeMemberLevel_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("autoUpgrade");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        // The member gets the level with the highest updatepoint not above its points: 150 reaches
        // 02 at 100 but not 03 at 500.
        QTest::newRow("reaches silver") << true << 1 << 150 << u"01"_s << u"02"_s;
        // A threshold counts as reached when the points equal it exactly.
        QTest::newRow("exactly gold") << true << 1 << 500 << u"02"_s << u"03"_s;
        // Levels can go down: 50 points from level 03 ends at 01, whose threshold is 0.
        QTest::newRow("points fell: down to normal") << true << 1 << 50 << u"03"_s << u"01"_s;
        // With autoupgrade 0 the level stays, even at 600 points.
        QTest::newRow("no automatic upgrade") << true << 0 << 600 << u"01"_s << u"01"_s;
        // Points below every threshold leave the current level in place.
        QTest::newRow("no level reached") << true << 1 << -5 << u"02"_s << u"02"_s;
        // An unknown member gets no row, so the query finds nothing and an empty id is expected.
        QTest::newRow("unknown member") << false << 1 << 600 << u"01"_s << QString();
    }
    void upgradeMemberLevel()
    {
        QFETCH(bool, exists);
        QFETCH(int, autoUpgrade);
        QFETCH(int, points);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        db().Exec(u"delete from memlevel"_s);
        // The levels are inserted out of threshold order (0, 500, 100), so the result cannot come
        // from insertion order.
        db().Exec(u"insert into memlevel(levelid,levelname,updatepoint) values('01','普通会员',0)"_s);
        db().Exec(u"insert into memlevel(levelid,levelname,updatepoint) values('03','金卡',500)"_s);
        db().Exec(u"insert into memlevel(levelid,levelname,updatepoint) values('02','银卡',100)"_s);
        db().Exec(u"delete from memberinfo where memid='V1'"_s);
        if (exists)
            db().Exec(u"insert into memberinfo(memid,memname,memlevelid,totalintegral,autoupgrade) values('V1','王',:l,:p,:a)"_s,
                      {{"l", level}, {"p", points}, {"a", autoUpgrade}});
        UpgradeMemberLevel(db(), u"V1"_s);
        QCOMPARE(db().Scalar(u"select memlevelid from memberinfo where memid='V1'"_s).toString(), expected);
    }

    // ---- Categories -------------------------------------------------------------------

    void categoryTree()
    {
        // Replaces every category, so the expected order and tree depend only on the rows below.
        db().Exec(u"delete from goodscategory"_s);
        const QList<QStringList> rows{
            {u"01"_s, u"食品"_s, u"0"_s, u"0"_s},     {u"02"_s, u"日用"_s, u"0"_s, u"5"_s},
            {u"0101"_s, u"饼干"_s, u"01"_s, u"0"_s},  {u"0102"_s, u"饮料"_s, u"01"_s, u"1"_s},
            {u"010201"_s, u"果汁"_s, u"0102"_s, u"0"_s},
            {u"09"_s, u"无主"_s, u"99"_s, u"0"_s},    // parent gone: not shown
            {u"0"_s, u"坏行"_s, u"0"_s, u"0"_s},      // its own ancestor: must not loop
        };
        for (const QStringList &r : rows)
            db().Exec(u"insert into goodscategory(categoryid,category,parentid,dspidx) values(:i,:n,:p,:d)"_s,
                      {{"i", r[0]}, {"n", r[1]}, {"p", r[2]}, {"d", r[3].toInt()}});

        // CategoryRows() holds what was loaded, sorted by dspidx descending and then by id as
        // text. 02 (5) comes first, then 0102 (1), then all rows with 0 in id order.
        LoadCategoryRows(db());
        QStringList order;
        for (const TCategoryRow &r : CategoryRows())
            order << r.ID;
        QCOMPARE(order, (QStringList{u"02"_s, u"0102"_s, u"0"_s, u"01"_s, u"0101"_s, u"010201"_s, u"09"_s}));

        QTreeWidget tree;
        auto *root = new QTreeWidgetItem(&tree, QStringList{u"所有类别"_s});
        // Parent id "0" selects the top level. Orphan 09 and self-parented row "0" are not shown,
        // and 0102 (dspidx 1) precedes 0101 (dspidx 0).
        FillCategoryTree(u"0"_s, root, &tree);
        QCOMPARE(Dump(root), u"日用(02);食品(01)[饮料(0102)[果汁(010201)];饼干(0101)]"_s);

        QTreeWidget flat; // no root node of the caller's own: categories at the top level
        FillCategoryTree(u"0"_s, nullptr, &flat);
        QCOMPARE(flat.topLevelItemCount(), 2);
        // The second top-level item is 01, because 02 sorts first with the higher dspidx.
        QCOMPARE(flat.topLevelItem(1)->data(0, CategoryIdRole).toString(), u"01"_s);

        // member categories into a drop-down tree's model; the schema brings "01" 默认类别
        db().Exec(u"insert into memcategory(mcategoryid,mcategory,parentid,dspidx) values('0101','金卡会员','01',0)"_s);
        db().Exec(u"insert into memcategory(mcategoryid,mcategory,parentid,dspidx) values('02','企业会员','0',3)"_s);
        // Loading member categories replaces the goods rows. Three rows are left: the schema's 01
        // plus the two inserted.
        LoadCategoryRows(db(), TCategoryKind::Member);
        QCOMPARE(CategoryRows().size(), 3); // replaced whole, not added to
        QStandardItemModel model;
        FillCategoryTreeCombo(u"0"_s, model.invisibleRootItem());
        // The model gets the same tree shape through its invisible root, with 0101 nested under
        // 01.
        QCOMPARE(Dump(model.invisibleRootItem()), u"企业会员(02);默认类别(01)[金卡会员(0101)]"_s);
    }

    void bumpCategoryOrder_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("after");
        // The order never drops below zero, even from zero.
        QTest::newRow("0 never goes below 0") << 0 << -1 << 0;
        QTest::newRow("0 moves up") << 0 << 1 << 1;
        QTest::newRow("up") << 3 << 1 << 4;
        QTest::newRow("down") << 2 << -1 << 1;
        QTest::newRow("down to 0") << 1 << -1 << 0;
        // A step of -3 from 1 stops at 0 rather than reaching -2.
        QTest::newRow("a long step stops at 0") << 1 << -3 << 0;
    }
    void bumpCategoryOrder()
    {
        QFETCH(int, before);
        QFETCH(int, step);
        QFETCH(int, after);
        db().Exec(u"delete from goodscategory where categoryid='B1'"_s);
        db().Exec(u"insert into goodscategory(categoryid,category,parentid,dspidx) values('B1','排序','0',:d)"_s, {{"d", before}});
        BumpCategoryOrder(db(), u"B1"_s, step);
        // Read back from the table, so the function must write the new order, not just compute it.
        QCOMPARE(db().Scalar(u"select dspidx from goodscategory where categoryid='B1'"_s).toInt(), after);
        BumpCategoryOrder(db(), u"NOSUCH"_s, step); // an unknown category is no error and makes no row
        QCOMPARE(db().Scalar(u"select count(*) from goodscategory where categoryid='NOSUCH'"_s).toInt(), 0);
    }

    // ---- Rights -----------------------------------------------------------------------

    void operRights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("expected");
        const QStringList r{u"101"_s, u"102"_s};
        // A tag listed in the rights enables a command that started disabled.
        QTest::newRow("101 allowed") << r << true << 101 << false << true;
        QTest::newRow("102 allowed") << r << true << 102 << true << true;
        // A tag not in the rights disables a command that started enabled.
        QTest::newRow("103 refused") << r << true << 103 << true << false;
        // Tag 61 is never disabled, even when it is missing from the rights or the operator row is
        // gone.
        QTest::newRow("61 always available") << r << true << 61 << true << true;
        // Tag 61 is also not enabled, so its state stays as it was.
        QTest::newRow("61 otherwise left alone") << r << true << 61 << false << false;
        // Tag 99 stays disabled even though "99" is listed.
        QTest::newRow("99 left alone") << QStringList{u"99"_s} << true << 99 << false << false;
        // Tag 100 is checked against the rights and enabled.
        QTest::newRow("100 is coded") << QStringList{u"100"_s} << true << 100 << false << true;
        // Entries must equal the tag's text exactly: "1010", "10" and " 101" do not grant 101.
        QTest::newRow("whole lines only") << QStringList{u"1010"_s, u"10"_s, u" 101"_s} << true << 101 << true << false;
        QTest::newRow("empty rights") << QStringList{} << true << 101 << true << false;
        // When the rights were not loaded, a checked tag is disabled even if the list holds it.
        QTest::newRow("operator row gone") << r << false << 101 << true << false;
        QTest::newRow("operator row gone, 61") << QStringList{} << false << 61 << true << true;
    }
    void operRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, loaded);
        QFETCH(int, tag);
        QFETCH(bool, before);
        QFETCH(bool, expected);

        // One command of each kind, the same code on all, at different depths.
        QWidget form;
        // The button sits two levels down, inside a widget inside a group box, so the rights must
        // be applied recursively.
        auto *group = new QGroupBox(&form);
        auto *inner = new QWidget(group);
        auto *button = new QPushButton(u"添加"_s, inner);
        auto *toolButton = new QToolButton(&form);
        auto *toolBar = new QToolBar(&form);
        auto *ownedAction = new QAction(u"修改"_s, &form);
        toolBar->addAction(ownedAction);
        // The action is owned outside the form but shown on its tool bar. The check on it shows
        // that the rights reach actions through the widgets showing them.
        QObject elsewhere; // an action shown by the form but owned by something else
        auto *sharedAction = new QAction(u"删除"_s, &elsewhere);
        toolBar->addAction(sharedAction);
        auto *menuBar = new QMenuBar(&form);
        QMenu *menu = menuBar->addMenu(u"业务"_s);
        QMenu *subMenu = menu->addMenu(u"查询"_s);
        QAction *menuItem = subMenu->addAction(u"打印"_s);
        // The same Tag is set on a widget, a tool button, two actions, a submenu and a menu item,
        // so every kind must follow the same rule.
        const QList<QObject *> commands{button, toolButton, ownedAction, sharedAction, subMenu, menuItem};
        for (QObject *o : commands)
            o->setProperty("Tag", tag);
        button->setEnabled(before);
        toolButton->setEnabled(before);
        ownedAction->setEnabled(before);
        sharedAction->setEnabled(before);
        // A submenu is enabled through its menu action, which is also what gets checked.
        subMenu->menuAction()->setEnabled(before);
        menuItem->setEnabled(before);
        // An untagged, disabled button must stay disabled, so untagged commands are not switched
        // on.
        auto *untagged = new QPushButton(u"关闭"_s, &form);
        untagged->setEnabled(false);

        // The whole host state is saved and restored before any QCOMPARE, so a failing compare
        // cannot leave test rights in place for later tests.
        const THostState saved = HostState();
        HostState().OperRights = rights;
        HostState().RightsLoaded = loaded;
        ApplyOperRights(&form);
        HostState() = saved;

        QCOMPARE(button->isEnabled(), expected);
        QCOMPARE(toolButton->isEnabled(), expected);
        QCOMPARE(ownedAction->isEnabled(), expected);
        QCOMPARE(sharedAction->isEnabled(), expected);
        QCOMPARE(subMenu->menuAction()->isEnabled(), expected);
        QCOMPARE(menuItem->isEnabled(), expected);
        QVERIFY(!untagged->isEnabled());
        // The parent menu has no Tag and stays enabled after its submenu is disabled.
        QVERIFY(menu->menuAction()->isEnabled());
    }

    // ---- Forms ------------------------------------------------------------------------

    void clearForms()
    {
        QWidget form;
        auto *line = new QLineEdit(&form);
        auto *kept = new QLineEdit(&form);
        // Tag -1 excludes a control from clearing.
        kept->setProperty("Tag", -1);
        auto *memo = new QTextEdit(&form);
        auto *plain = new QPlainTextEdit(&form);
        auto *spin = new QSpinBox(&form);
        auto *dspin = new QDoubleSpinBox(&form);
        auto *money = new MoneyEditStub(&form);
        auto *check = new QCheckBox(&form);
        auto *lookup = new QComboBox(&form);
        lookup->addItems({u"现金"_s, u"储值卡"_s});
        // The date edit is never filled, and both passes expect its date unchanged, so dates are
        // not reset.
        auto *date = new QDateEdit(QDate(2013, 8, 28), &form);
        auto *group = new QGroupBox(&form);
        auto *deepLine = new QLineEdit(group);
        auto *deepCheck = new QCheckBox(group);
        auto *deepSpin = new QSpinBox(group);

        // Sets the same non-empty values before each pass, so both clearing functions start from
        // an equal state.
        auto fill = [&] {
            line->setText(u"abc"_s);
            kept->setText(u"keep"_s);
            memo->setPlainText(u"memo"_s);
            plain->setPlainText(u"plain"_s);
            spin->setValue(5);
            dspin->setValue(2.5);
            money->setValue(Money::fromString(u"12.5"));
            check->setChecked(true);
            lookup->setCurrentIndex(1);
            deepLine->setText(u"deep"_s);
            deepCheck->setChecked(true);
            deepSpin->setValue(7);
        };

        fill();
        // Clears only controls that are direct children of the container.
        ClearContainer(&form);
        QCOMPARE(line->text(), QString());
        QCOMPARE(kept->text(), u"keep"_s);
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(plain->toPlainText(), QString());
        QCOMPARE(spin->value(), 0);
        // The shown text is checked as well, so the display must read "0", not just the value.
        QCOMPARE(spin->text(), u"0"_s);
        QCOMPARE(dspin->value(), 0.0);
        QCOMPARE(money->text(), u"0.00"_s);
        QVERIFY(!check->isChecked());
        // A combo box is cleared to no selection, index -1.
        QCOMPARE(lookup->currentIndex(), -1);
        QCOMPARE(date->date(), QDate(2013, 8, 28));
        // only what lies directly on the container
        QCOMPARE(deepLine->text(), u"deep"_s);
        QVERIFY(deepCheck->isChecked());
        QCOMPARE(deepSpin->value(), 7);

        fill();
        // Goes through nested containers too, but leaves combo boxes as they were.
        ClearComponents(&form);
        QCOMPARE(line->text(), QString());
        QCOMPARE(kept->text(), u"keep"_s);
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(spin->text(), u"0"_s);
        QCOMPARE(money->text(), u"0.00"_s);
        QVERIFY(!check->isChecked());
        QCOMPARE(lookup->currentIndex(), 1); // lookups keep their choice
        QCOMPARE(deepLine->text(), QString());
        QVERIFY(!deepCheck->isChecked());
        QCOMPARE(deepSpin->value(), 0);
        QCOMPARE(deepSpin->text(), u"0"_s);
    }

    void isEditEmpty_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // A line edit with no text is empty.
        QTest::newRow("line empty") << u"line"_s << QString() << true;
        // Whitespace alone counts as empty.
        QTest::newRow("line blanks") << u"line"_s << u"  \t "_s << true;
        // Text with surrounding blanks is not empty.
        QTest::newRow("line text") << u"line"_s << u" a "_s << false;
        // A text edit holding only blank lines counts as empty.
        QTest::newRow("memo blank lines") << u"memo"_s << u"\n \n"_s << true;
        QTest::newRow("memo text") << u"memo"_s << u"\nx"_s << false;
        // A plain text edit is treated like the other text edits.
        QTest::newRow("plain memo blanks") << u"plain"_s << u"   "_s << true;
        // The money edit derives from QLineEdit, yet its empty text is not reported as empty.
        QTest::newRow("money edit is not a text edit") << u"money"_s << QString() << false;
        QTest::newRow("spin box") << u"spin"_s << QString() << false;
        QTest::newRow("check box") << u"check"_s << QString() << false;
        // For "none", w stays null and IsEditEmpty(nullptr) must return false.
        QTest::newRow("no control") << u"none"_s << QString() << false;
    }
    void isEditEmpty()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        std::unique_ptr<QWidget> w;
        if (kind == u"line"_s)
            w = std::make_unique<QLineEdit>(text);
        else if (kind == u"memo"_s)
            w = std::make_unique<QTextEdit>(text);
        else if (kind == u"plain"_s)
            w = std::make_unique<QPlainTextEdit>(text);
        else if (kind == u"money"_s) {
            auto m = std::make_unique<MoneyEditStub>();
            m->setText(text);
            w = std::move(m);
        } else if (kind == u"spin"_s)
            w = std::make_unique<QSpinBox>();
        else if (kind == u"check"_s)
            w = std::make_unique<QCheckBox>();
        QCOMPARE(IsEditEmpty(w.get()), expected);
    }

private:
    // The three tables that insertCode fills, one per code kind, so each code row starts from
    // empty tables.
    void clearCodeTables()
    {
        db().Exec(u"delete from transinfo"_s);
        db().Exec(u"delete from paymenttransinfo"_s);
        db().Exec(u"delete from fillmoneylog"_s);
    }
    // Only the code column is filled. Any kind other than trans or pay goes to fillmoneylog, as in
    // documentCodes.
    void insertCode(const QString &kind, const QString &code)
    {
        if (kind == u"trans"_s)
            db().Exec(u"insert into transinfo(transcode) values(:c)"_s, {{"c", code}});
        else if (kind == u"pay"_s)
            db().Exec(u"insert into paymenttransinfo(paycode) values(:c)"_s, {{"c", code}});
        else
            db().Exec(u"insert into fillmoneylog(fillcode) values(:c)"_s, {{"c", code}});
    }
};

// The Q_OBJECT classes defined in this file need the moc include on the next line.
QTEST_MAIN(TestCommon)
#include "tst_common.moc"
