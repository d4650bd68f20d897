// Stock reports: the warning floor, the current stock by category prefix, stock state and
// search text, the movements of one goods item from every document family, the unsold-goods
// cut-off and age texts, and one check of each screen; the long lists read page after page
// with their footers summed over the whole list.
#include "DataGrid.h"
#include "FormTest.h"
#include "PeriodChooser.h"
#include "SettleRules.h"
#include "StockReportRules.h"
#include "StorageRules.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "TransQueryRules.h"
#include "pKernel.h"
#include "pLedger.h"
#include "pSchema.h"
#include "pStockReports.h"
#include "pWorkContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <optional>

namespace {
// Goods ids of the rows in the order the report returned them. The checks compare these lists
// exactly, so they check the report's order as well as which goods it holds.
QStringList ids(const RowSet &rs)
{
    QStringList l;
    for (int i = 0; i < rs.count(); ++i)
        l << rs.text(i, QStringLiteral("goodsid"));
    return l;
}
// Storage id of the current shop. initTestCase stores it in HostState, so the screens report on
// it. It is also the default storage for stock().
const QString Shop = QStringLiteral("001");

// What tells two rows of one goods item apart: the goods and the barcode of its base unit.
QStringList rowKeys(const RowSet &rs)
{
    // The barcode is added because C11 gets a second base unit and so two rows. Going by goods id
    // alone, a page that dropped or repeated one of them could still look right.
    QStringList l;
    for (int i = 0; i < rs.count(); ++i)
        l << rs.text(i, QStringLiteral("goodsid")) + u'/' + rs.text(i, QStringLiteral("barcode"));
    return l;
}

// The rows of a list read `limit` at a time, each page read after the last row of the one
// before (`keyOf` that row, none for the first page), joined.
template <class Key>
QStringList pagesJoined(int limit, const std::function<RowSet(const std::optional<Key> &, int)> &read,
                        const std::function<Key(const RowSet &, int)> &keyOf)
{
    // The first page fixes the column list. Each later page only adds rows.
    RowSet joined;
    std::optional<Key> after;
    for (;;) {
        const RowSet page = read(after, limit);
        if (joined.columns.isEmpty())
            joined.columns = page.columns;
        joined.rows += page.rows;
        // A short page ends the read. A list whose length is a multiple of `limit` costs one more
        // read that returns nothing: 14 rows at a limit of 7 read 7, 7 and then 0. An empty list
        // stops after the first read.
        if (page.count() < limit)
            break;
        // The next page starts after the key of the last row read. The first page is read with no
        // key.
        after = keyOf(page, page.count() - 1);
    }
    return rowKeys(joined);
}

// Key for the current stock and warning pages: the goods id alone. Comparing the joined pages with
// the whole list then shows that reading on after C11 neither loses nor repeats its second
// base-unit row.
QString lastGoods(const RowSet &rs, int row)
{
    return rs.text(row, QStringLiteral("goodsid"));
}

// Adds up a column as doubles, one row at a time. It is used for the storage-count totals, which
// are compared as doubles, not as Money.
double summed(const RowSet &rs, const QString &field)
{
    double sum = 0;
    for (int i = 0; i < rs.count(); ++i)
        sum += rs.value(i, field).toDouble();
    return sum;
}
} // namespace

// The test slots run in the order they are declared and share one database. Later slots rely on
// rows left by earlier ones: the six A1 documents from movements(), the C goods added by the first
// paging slot, and the K goods.
class TestStockReports : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Valid only between initTestCase and cleanupTestCase, since it dereferences `t`.
    TDBOperator &db() { return t->db(); }

    // Inserts a goods item that keeps stock (isstorage=1) at a cost price of 2, with simple code
    // "SP"+id and one base unit of rate 1. The unit's guincode is id+"B" and its barcode is
    // "69"+id. settle() and the base-unit removal later rely on that guincode form. An empty
    // `lastsale` is stored as NULL, so the goods counts as never sold.
    void goods(const QString &gid, const QString &cat, int stop, double floor, const QString &lastsale = {})
    {
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop,costprice,"
                                 "mincount,lastsale) values(:g,:n,:s,:c,1,:sp,2,:mc,:ls)"),
                  SqlArgs{{"g", gid}, {"n", QStringLiteral("商品") + gid}, {"s", QStringLiteral("SP") + gid},
                          {"c", cat}, {"sp", stop}, {"mc", floor}, {"ls", lastsale.isEmpty() ? QVariant() : QVariant(lastsale)}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,isbase,spec) "
                                 "values(:c,:g,'个',:b,1,1,'')"),
                  SqlArgs{{"c", gid + QStringLiteral("B")}, {"g", gid}, {"b", QStringLiteral("69") + gid}});
    }
    // Each call inserts one more stock row and does not add to an existing one. The default
    // storage is the shop.
    void stock(const QString &gid, double qty, const QString &storage = Shop)
    {
        db().Exec(QStringLiteral("insert into goodsstorageinfo(storageid,goodsid,storagecount) values(:s,:g,:q)"),
                  SqlArgs{{"s", storage}, {"g", gid}, {"q", qty}});
    }

    // Sixty more goods in a category of their own, for the lists read in pages (added after
    // the checks above, which count the goods of the first fixture): every fifth
    // without stock, every seventh else below zero, a stock floor of 30 for every second one,
    // cost prices with four decimals, two in
    // three last sold at one of four times (many goods share one), and C11 with a second base
    // unit (two rows of one goods item).
    void addPagingGoods()
    {
        // Every paging slot and every data row calls this. Category 03 marks that the goods were
        // already added, so the sixty goods go in only once.
        if (!db().Query(QStringLiteral("select 1 from goodscategory where categoryid='03'")).isEmpty())
            return;
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('03','杂货','0')"));
        for (int i = 1; i <= 60; ++i) {
            // Ids are zero-padded to two digits, C01 to C60, so their text order matches their
            // number order.
            const QString gid = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
            goods(gid, QStringLiteral("03"), 0, 0);
            // Cost prices cycle through 1.2345 times 1 to 4; for example C03 costs 1.2345×4 =
            // 4.938. Even-numbered goods get a floor of 30, odd ones 0.
            db().Exec(QStringLiteral("update goodsinfo set costprice=:c,mincount=:m where goodsid=:g"),
                      SqlArgs{{"c", 1.2345 * (i % 4 + 1)}, {"m", i % 2 == 0 ? 30 : 0}, {"g", gid}});
            // Five is tested first. C35 gets 0 although it is also a multiple of seven, C14 gets
            // -14 and C13 gets 13.
            stock(gid, i % 5 == 0 ? 0 : i % 7 == 0 ? -i : i);
            // Goods whose number is a multiple of three keep a NULL last sale. The others get one
            // of four times, 2026-02-10 to 2026-05-10, chosen by i%4+1; C01 and C05, for example,
            // both fall on 2026-02-10.
            if (i % 3 != 0)
                db().Exec(QStringLiteral("update goodsinfo set lastsale=:s where goodsid=:g"),
                          SqlArgs{{"s", QStringLiteral("2026-0%1-10 08:00:00").arg(i % 4 + 1)}, {"g", gid}});
        }
        // Adds a second unit with isbase=1 for C11, so every report that joins the base unit lists
        // C11 twice.
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,isbase,spec) "
                                 "values('C11X','C11','包','69C11X',1,1,'')"));
    }

private slots:
    // The DBOperator connection name points the screens at the same test database that db() uses.
    void initTestCase()
    {
        MakeTestProgramFolder(QStringLiteral("stockreports-app"));
        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurShopID = Shop;
        db().Exec(QStringLiteral("insert into storageinfo(storageid,storage) values('002','二号仓')"));
        // Two top-level categories under '0': 01, with children 0101 and 0102, and 02. The
        // children let the category filter be checked as a prefix.
        for (const auto &[id, name, parent] : {std::tuple{"01", "食品", "0"}, {"0101", "饮料", "01"}, {"0102", "零食", "01"},
                                               {"02", "日用", "0"}})
            db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:i,:n,:p)"),
                      SqlArgs{{"i", QString::fromLatin1(id)}, {"n", QString::fromUtf8(name)}, {"p", QString::fromLatin1(parent)}});
        // Fixture in the shop: A1 has 5 against a floor of 5; A2 has -3 with no floor; A3 has 6
        // against 5; A5 is stopped with 0 against 5; A6 has 0 against 2. In storage 002, A3 has 4
        // and A4 has 1. Only A1, A2 and A4 have a last sale.
        goods(QStringLiteral("A1"), QStringLiteral("01"), 0, 5, QStringLiteral("2026-12-01 10:00:00"));
        stock(QStringLiteral("A1"), 5);
        goods(QStringLiteral("A2"), QStringLiteral("0101"), 0, 0, QStringLiteral("2026-05-28 09:00:00"));
        stock(QStringLiteral("A2"), -3);
        goods(QStringLiteral("A3"), QStringLiteral("0102"), 0, 5);
        stock(QStringLiteral("A3"), 6);
        stock(QStringLiteral("A3"), 4, QStringLiteral("002"));
        goods(QStringLiteral("A4"), QStringLiteral("02"), 0, 5, QStringLiteral("2024-10-06 08:00:00")); // no row here
        stock(QStringLiteral("A4"), 1, QStringLiteral("002"));
        goods(QStringLiteral("A5"), QStringLiteral("0101"), 1, 5); // stopped
        stock(QStringLiteral("A5"), 0);
        goods(QStringLiteral("A6"), QStringLiteral("02"), 0, 2);
        stock(QStringLiteral("A6"), 0);
    }
    void cleanupTestCase() { t.reset(); }

    // At or under a floor of 5, never with a floor of 0, never without a stock row here.
    void warning()
    {
        // A1 is listed at exactly its floor, and A5 is listed although stopped. A2 is left out for
        // its floor of 0, A3 because 6 is above 5, and A4 because it has no shop row.
        QCOMPARE(ids(StockWarning(db(), {}, Shop)), (QStringList{"A1", "A5", "A6"}));
        // The lower-case text matches the simple code SPA1 and nothing else.
        QCOMPARE(ids(StockWarning(db(), QStringLiteral("spa1"), Shop)), QStringList{"A1"});
        // In storage 002, A3 (4 against 5) and A4 (1 against 5) are at or under their floors.
        QCOMPARE(ids(StockWarning(db(), {}, QStringLiteral("002"))), (QStringList{"A3", "A4"}));
    }

    // The states run 0 for above zero, 1 for zero, 2 for below zero and 3 for all, as the expected
    // lists show. A4 has no shop row and A5 is stopped, so neither appears in any state.
    void currentStock_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all, above zero") << "" << "" << 0 << QStringList{"A1", "A3"};
        QTest::newRow("all states") << "" << "" << 3 << QStringList{"A1", "A2", "A3", "A6"};
        QTest::newRow("zero, stopped left out") << "" << "" << 1 << QStringList{"A6"};
        QTest::newRow("below zero") << "" << "" << 2 << QStringList{"A2"};
        // Category 01 takes in 0101 and 0102 as well, so A2 and A3 are listed with A1.
        QTest::newRow("category 01 and below") << "01" << "" << 3 << QStringList{"A1", "A2", "A3"};
        QTest::newRow("category 0101") << "0101" << "" << 3 << QStringList{"A2"};
        QTest::newRow("lower-case simple code") << "" << "spa3" << 3 << QStringList{"A3"};
        QTest::newRow("barcode") << "" << "69A1" << 3 << QStringList{"A1"};
    }
    void currentStock()
    {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QStringList, expected);
        // This form takes the shop, category, text and state as separate arguments. The paging
        // slots use the TCurrentStockFilter form.
        const RowSet rs = CurrentStock(db(), category, text, Shop, TStockState(state));
        QCOMPARE(ids(rs), expected);
        // The value of the first row is the cost price of 2 times its quantity; for A1 that is 2×5
        // = 10. The check is skipped on an empty result, which has no row 0 to read.
        if (!rs.isEmpty())
            QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("summoney"))),
                     Money::fromYuan(2).times(rs.value(0, QStringLiteral("storagecount")).toDouble()));
    }

    // A stocktaking that counted 8 against 10 is one row of -2 whatever unit it was counted in;
    // a sale of 3 is -3; a stock-out of 2 boxes of 12 is -24; other storages and dates stay out.
    void movements()
    {
        // Inserts a document header: its code, document type, time and storage.
        const auto doc = [this](const QString &code, const QString &type, const QString &date, const QString &storage) {
            db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid) values(:c,:t,:d,:s)"),
                      SqlArgs{{"c", code}, {"t", type}, {"d", date}, {"s", storage}});
        };
        // Every line is for A1. pdcount and storagecount are the counted and booked figures, used
        // only by the stocktaking line.
        const auto line = [this](const QString &code, double fact, double pd = 0, double book = 0) {
            db().Exec(QStringLiteral("insert into transdetail(transcode,goodsid,factnum,pdcount,storagecount) "
                                     "values(:c,'A1',:f,:p,:b)"),
                      SqlArgs{{"c", code}, {"f", fact}, {"p", pd}, {"b", book}});
        };
        // The stocktaking is expected to move by its factnum of -24. The counted 8 and booked 10
        // do not change the figure.
        doc(QStringLiteral("PD26030101001"), QStringLiteral("库存盘点"), QStringLiteral("2026-03-01 09:00:00"), Shop);
        line(QStringLiteral("PD26030101001"), -24, 8, 10); // counted in cartons of 12
        // Sales store a positive factnum and are expected back as -3, so the report flips the sign
        // for this type.
        doc(QStringLiteral("XS26030201001"), QStringLiteral("销售出库"), QStringLiteral("2026-03-02 09:00:00"), Shop);
        line(QStringLiteral("XS26030201001"), 3);
        // The loss already carries its minus sign and comes back unchanged as -24.
        doc(QStringLiteral("QT26030301001"), QStringLiteral("报损"), QStringLiteral("2026-03-03 09:00:00"), Shop);
        line(QStringLiteral("QT26030301001"), -24);
        doc(QStringLiteral("CG26030401001"), QStringLiteral("采购进货"), QStringLiteral("2026-03-04 09:00:00"), Shop);
        line(QStringLiteral("CG26030401001"), 10);
        doc(QStringLiteral("CF26030501001"), QStringLiteral("拆装【商品拆分】"), QStringLiteral("2026-03-05 09:00:00"), Shop);
        line(QStringLiteral("CF26030501001"), 12);
        // The points exchange is stored as 1 and expected as -1, an outgoing movement like a sale.
        doc(QStringLiteral("DH26030601001"), QStringLiteral("积分兑换"), QStringLiteral("2026-03-06 09:00:00"), Shop);
        line(QStringLiteral("DH26030601001"), 1);
        // A sale in storage 002 that must not show up in the shop's movements.
        doc(QStringLiteral("XS26030201002"), QStringLiteral("销售出库"), QStringLiteral("2026-03-02 10:00:00"), QStringLiteral("002"));
        line(QStringLiteral("XS26030201002"), 7);
        const RowSet all = GoodsMovements(db(), QStringLiteral("A1"), QDate(1900, 1, 1), QDate(9999, 12, 31), Shop);
        // The map is keyed by document code. A size of six means six different shop documents and
        // no entry for the 002 sale.
        QMap<QString, double> byCode;
        for (int i = 0; i < all.count(); ++i)
            byCode[all.text(i, QStringLiteral("transcode"))] = all.value(i, QStringLiteral("num")).toDouble();
        QCOMPARE(byCode.size(), 6);
        QCOMPARE(byCode.value(QStringLiteral("PD26030101001")), -24.0);
        QCOMPARE(byCode.value(QStringLiteral("XS26030201001")), -3.0);
        QCOMPARE(byCode.value(QStringLiteral("QT26030301001")), -24.0);
        QCOMPARE(byCode.value(QStringLiteral("CG26030401001")), 10.0);
        QCOMPARE(byCode.value(QStringLiteral("CF26030501001")), 12.0);
        QCOMPARE(byCode.value(QStringLiteral("DH26030601001")), -1.0);
        // 2026-03-02 to 2026-03-03 takes the sale and the loss. The loss at 09:00 on the end date
        // is included, so the end date counts as a whole day.
        QCOMPARE(GoodsMovements(db(), QStringLiteral("A1"), QDate(2026, 3, 2), QDate(2026, 3, 3), Shop).count(), 2);
    }

    // The tag picks a period: 0 is one week, 2 three weeks, 3 one month, 5 three months, 6 half a
    // year, 7 a year. The month cases fall back to the last day of a shorter month; for example
    // 2013-03-31 less a month gives 2013-02-28.
    void unsoldCutoff_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QDate>("cutoff");
        QTest::newRow("one week") << QDate(2013, 5, 31) << 0 << QDate(2013, 5, 24);
        QTest::newRow("three weeks") << QDate(2013, 5, 31) << 2 << QDate(2013, 5, 10);
        QTest::newRow("one month") << QDate(2013, 3, 31) << 3 << QDate(2013, 2, 28);
        QTest::newRow("three months at a month end") << QDate(2013, 5, 31) << 5 << QDate(2013, 2, 28);
        QTest::newRow("half a year") << QDate(2013, 8, 31) << 6 << QDate(2013, 2, 28);
        // A year back from 29 February lands on 28 February, since the earlier year has no 29th.
        QTest::newRow("a year from 29 February") << QDate(2016, 2, 29) << 7 << QDate(2015, 2, 28);
    }
    void unsoldCutoff()
    {
        QFETCH(QDate, today);
        QFETCH(int, tag);
        QFETCH(QDate, cutoff);
        QCOMPARE(UnsoldCutoff(today, tag), cutoff);
    }

    // Ages are counted back from 2026-12-14. The tone groups them: weeks up to at least 15 days,
    // months from 28 days to at least 250, years from 800 days.
    void unsoldAge_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("age");
        QTest::addColumn<int>("tone");
        QTest::newRow("15 days") << 15 << "两周前" << int(TUnsoldAge::Weeks);
        QTest::newRow("today") << 0 << "一周内" << int(TUnsoldAge::Weeks);
        QTest::newRow("28 days") << 28 << "一个月前" << int(TUnsoldAge::Months);
        QTest::newRow("62 days") << 62 << "两个月前" << int(TUnsoldAge::Months);
        QTest::newRow("200 days, half a year") << 200 << "半年前" << int(TUnsoldAge::Months);
        QTest::newRow("250 days") << 250 << "八个月前" << int(TUnsoldAge::Months);
        QTest::newRow("800 days") << 800 << "两年前" << int(TUnsoldAge::Years);
        // From the 4800-day case on, the text uses digits and the year count ("13年前") instead of a
        // word.
        QTest::newRow("13 years") << 4800 << "13年前" << int(TUnsoldAge::Years);
    }
    void unsoldAge()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, age);
        QFETCH(int, tone);
        const QDate today(2026, 12, 14);
        const QDate d = today.addDays(-daysAgo);
        const TUnsoldAge a = UnsoldAge(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"), today);
        // The text is the last-sale date, two spaces, then the age phrase; the time of day is
        // dropped.
        QCOMPARE(a.text, d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ") + age);
        QCOMPARE(int(a.tone), tone);
        // An input that does not parse reads as today's date and the shortest age.
        QCOMPARE(UnsoldAge(QStringLiteral("not a date"), today).text, QStringLiteral("2026-12-14  一周内"));
    }

    // Last sold on or before the cut-off, oldest first, stock summed over every storage; never
    // sold is not listed.
    void unsoldGoods()
    {
        // With a cut-off of 2026-11-30, A1 (sold 2026-12-01) is too recent, and A3, A5 and A6 were
        // never sold. That leaves A4 (2024) before A2 (2026-05).
        const RowSet rs = UnsoldGoods(db(), QDate(2026, 11, 30));
        QCOMPARE(ids(rs), (QStringList{"A4", "A2"}));
        // A4's stock exists only in storage 002, so this count shows the list sums every storage
        // and is not limited to the shop.
        QCOMPARE(rs.value(0, QStringLiteral("storagecount")).toDouble(), 1.0);
        // The last sale is shown as its date only.
        QCOMPARE(rs.text(1, QStringLiteral("lastsale")), QStringLiteral("2026-05-28"));
        QCOMPARE(UnsoldConditionText(5, QDate(2013, 2, 28)),
                 QStringLiteral(" 查询条件：大于三个月无销售（即：截至2013-02-28后无销售的商品）"));
    }

    // One check of each screen: what it lists when it opens and after its own controls are used.
    void screens()
    {
        {
            // Opens on the shop's warning list, the same three goods that StockWarning gives with
            // no text. The name column's footer counts them as varieties.
            TGoodsWarningFrm f;
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            QCOMPARE(f.Grid()->model()->recordCount(), 3);
            QCOMPARE(f.Grid()->footerText(f.Grid()->model()->columnOf(QStringLiteral("goodsname"))), QStringLiteral("3个品种"));
        }
        {
            TCurStorageRptFrm f;
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            // With no category chosen it opens on the above-zero state, which gives A1 and A3.
            QCOMPARE(f.Grid()->model()->recordCount(), 2);
            QCOMPARE(f.Grid()->frozenColumns(), 2); // number and name stay while the quantities scroll in
            QTreeWidgetItem *root = f.CategoryTree()->topLevelItem(0);
            QCOMPARE(root->text(0), QStringLiteral("所有类别"));
            // The order of the two top-level categories is not assumed; whichever child reads 食品
            // is clicked.
            QTreeWidgetItem *food = root->child(0)->text(0) == u"食品" ? root->child(0) : root->child(1);
            // Emitting the signal stands for a click. The filter narrows to 01 and below, while
            // the above-zero state still leaves A2 out.
            emit f.CategoryTree()->itemClicked(food, 0);
            QCOMPARE(ids(f.Grid()->model()->rowSet()), (QStringList{"A1", "A3"}));
        }
        {
            // The six movements expected here are the A1 documents that movements() added earlier.
            TGoodsTrackFrm f;
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            f.Period()->setPeriod(TPeriodChooser::All);
            // Lookup resolves the simple code to a single goods item and then empties the search
            // box.
            auto *search = child<QLineEdit>(f, "txtSearch");
            search->setText(QStringLiteral("spa1"));
            f.Lookup();
            QCOMPARE(f.TrackedGoods(), QStringLiteral("A1"));
            QVERIFY(search->text().isEmpty());
            QCOMPARE(f.Grid()->model()->recordCount(), 6);
        }
        {
            TUnsalableQryFrm f;
            // The date is set before show() so that the first list, built on opening, already uses
            // it.
            f.setToday(QDate(2026, 12, 14));
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            // The opening period reaches back far enough to include A1's sale of 2026-12-01,
            // oldest first.
            QCOMPARE(ids(f.Grid()->model()->rowSet()), (QStringList{"A4", "A2", "A1"}));
            const int last = f.Grid()->model()->columnOf(QStringLiteral("lastsale"));
            // A4's last sale, 2024-10-06, is about 800 days before 2026-12-14, so its cell reads
            // two years ago and is set in bold.
            QCOMPARE(f.Grid()->model()->displayText(0, last), QStringLiteral("2024-10-06  两年前"));
            QVERIFY(f.Grid()->model()->cellStyle(0, last).bold);
            // Tag 7, a year, moves the cut-off to 2025-12-14, so only A4 is left. The condition
            // text changes to match.
            f.Choose(7);
            QCOMPARE(ids(f.Grid()->model()->rowSet()), QStringList{"A4"});
            QVERIFY(f.ConditionText().contains(QStringLiteral("大于一年")));
        }
    }

    // Read page after page from the goods item last shown, the rows join up to the whole list,
    // the rows of one goods item staying together; the totals are the sums of the rows.
    void currentStockPages_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("above zero") << "" << "" << 0;
        QTest::newRow("all states") << "" << "" << 3;
        QTest::newRow("category 03, below zero") << "03" << "" << 2;
        QTest::newRow("search") << "" << "c1" << 3;
        QTest::newRow("nothing") << "" << "no such goods" << 3;
    }
    void currentStockPages()
    {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(int, state);
        // Called in every data row, relying on the category-03 guard so the goods are added once.
        addPagingGoods();
        const TCurrentStockFilter f{Shop, category, text, TStockState(state)};
        const RowSet whole = CurrentStock(db(), f);
        // A limit of 1 reads one row per page. 500 is larger than any of these lists, so the whole
        // list comes in one page followed by a stop.
        for (int limit : {1, 2, 7, 500})
            QCOMPARE(pagesJoined<QString>(
                         limit, [&](const std::optional<QString> &after, int n) { return CurrentStockAfter(db(), f, after, n); },
                         lastGoods),
                     rowKeys(whole));
        // Count counts rows, so C11's two rows count twice. The money is summed in Money from each
        // row's own summoney and must match exactly, not as doubles.
        const TCurrentStockTotals totals = CurrentStockTotals(db(), f);
        Money value;
        for (int i = 0; i < whole.count(); ++i)
            value += Money::fromVariant(whole.value(i, QStringLiteral("summoney")));
        QCOMPARE(totals.Count, whole.count());
        QCOMPARE(totals.StorageCount, summed(whole, QStringLiteral("storagecount")));
        QCOMPARE(totals.SumMoney, value);
    }

    // The stock warning likewise.
    void stockWarningPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << "";
        QTest::newRow("search") << "c1";
    }
    void stockWarningPages()
    {
        QFETCH(QString, text);
        addPagingGoods();
        // More than the three fixture rows, so the pages are really split. The even-numbered C
        // goods with a floor of 30 add to the list.
        const RowSet whole = StockWarning(db(), text, Shop);
        QVERIFY(whole.count() > 3);
        for (int limit : {1, 3, 500})
            QCOMPARE(pagesJoined<QString>(
                         limit,
                         [&](const std::optional<QString> &after, int n) { return StockWarningAfter(db(), text, Shop, after, n); },
                         lastGoods),
                     rowKeys(whole));
        const TStockCountTotals totals = StockWarningTotals(db(), text, Shop);
        QCOMPARE(totals.Count, whole.count());
        QCOMPARE(totals.StorageCount, summed(whole, QStringLiteral("storagecount")));
    }

    // The unsold goods likewise, for cut-offs that take some or all of them.
    void unsoldGoodsPages_data()
    {
        QTest::addColumn<QDate>("cutoff");
        // 2026-02-10 takes A4 and the C goods whose i%4 is 1. 2026-11-30 takes every sold C goods
        // together with A2 and A4. 2020-01-01 takes none.
        QTest::newRow("to 2026-02-10") << QDate(2026, 2, 10);
        QTest::newRow("to 2026-11-30") << QDate(2026, 11, 30);
        QTest::newRow("none") << QDate(2020, 1, 1);
    }
    void unsoldGoodsPages()
    {
        QFETCH(QDate, cutoff);
        addPagingGoods();
        const RowSet whole = UnsoldGoods(db(), cutoff);
        for (int limit : {1, 3, 500})
            QCOMPARE(pagesJoined<TUnsoldKey>(
                         limit,
                         [&](const std::optional<TUnsoldKey> &after, int n) { return UnsoldGoodsAfter(db(), cutoff, after, n); },
                         [](const RowSet &rs, int row) {
                             return TUnsoldKey{rs.text(row, QStringLiteral("saletime")), rs.text(row, QStringLiteral("goodsid"))};
                         }),
                     rowKeys(whole));
        // The times are compared as text. The yyyy-MM-dd hh:mm:ss form sorts in time order.
        for (int i = 1; i < whole.count(); ++i) // oldest sale first
            QVERIFY(whole.text(i - 1, QStringLiteral("saletime")) <= whole.text(i, QStringLiteral("saletime")));
        const TStockCountTotals totals = UnsoldGoodsTotals(db(), cutoff);
        QCOMPARE(totals.Count, whole.count());
        QCOMPARE(totals.StorageCount, summed(whole, QStringLiteral("storagecount")));
    }

    // The screen shows a first page with the footer of the whole list, reads on as it is
    // scrolled to the end, and reads the rest at once for print and export.
    void currentStockScreenReadsPages()
    {
        // Of C01 to C60, the twelve multiples of five and seven more multiples of seven are not
        // above zero. That leaves 41 goods, one more row for C11's second unit, and A1 and A3,
        // well over 40.
        addPagingGoods();
        const RowSet whole = CurrentStock(db(), TCurrentStockFilter{Shop, {}, {}, TStockState::Positive});
        QVERIFY(whole.count() > 40);
        TCurStorageRptFrm f;
        f.setPageSize(15);
        // The window is too short for 15 rows, so the view gets a scroll bar to drag.
        f.resize(900, 380); // the first page overflows the view
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TDataGrid *grid = f.Grid();
        QCOMPARE(grid->model()->recordCount(), 15);
        const int name = grid->model()->columnOf(QStringLiteral("goodsname"));
        const int count = grid->model()->columnOf(QStringLiteral("storagecount"));
        const int value = grid->model()->columnOf(QStringLiteral("summoney"));
        // Read while only 15 rows are loaded. The variety count must already be that of the whole
        // list.
        const QStringList footers{grid->footerText(name), grid->footerText(count), grid->footerText(value)};
        QCOMPARE(footers.at(0), QStringLiteral("%1个品种").arg(whole.count()));

        QScrollBar *bar = grid->view()->verticalScrollBar();
        // The scroll bar's range is set once the layout runs, so the check waits for it.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Reaching the end reads exactly one more page of 15.
        QTRY_COMPARE(grid->model()->recordCount(), 30);

        f.readAll(); // what print and export do first
        QCOMPARE(rowKeys(grid->model()->rowSet()), rowKeys(whole));
        // with every row read, the rows' own sums are the ones the first page showed
        grid->model()->setResultCount(-1);
        QCOMPARE((QStringList{grid->footerText(name), grid->footerText(count), grid->footerText(value)}), footers);
    }

    void warningScreenReadsPages()
    {
        addPagingGoods();
        const RowSet whole = StockWarning(db(), {}, Shop);
        TGoodsWarningFrm f;
        // A page size of 5 splits the warning list, which has more than 5 rows once the C goods
        // are in.
        f.setPageSize(5);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TDataGrid *grid = f.Grid();
        QCOMPARE(grid->model()->recordCount(), 5);
        const int name = grid->model()->columnOf(QStringLiteral("goodsname"));
        const int count = grid->model()->columnOf(QStringLiteral("storagecount"));
        const QStringList footers{grid->footerText(name), grid->footerText(count)};
        QCOMPARE(footers.at(0), QStringLiteral("%1个品种").arg(whole.count()));
        grid->setFilterRowVisible(true); // filters the whole list, not the page shown
        QCOMPARE(rowKeys(grid->model()->rowSet()), rowKeys(whole));
        grid->model()->setResultCount(-1);
        QCOMPARE((QStringList{grid->footerText(name), grid->footerText(count)}), footers);
    }

    void unsoldScreenReadsPages()
    {
        addPagingGoods();
        // This cut-off is a month before 2026-12-14, the same one Choose(3) gives.
        const RowSet whole = UnsoldGoods(db(), QDate(2026, 11, 14));
        QVERIFY(whole.count() > 20);
        TUnsalableQryFrm f;
        f.setToday(QDate(2026, 12, 14));
        f.setPageSize(10);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.Choose(3); // a month
        TDataGrid *grid = f.Grid();
        QCOMPARE(grid->model()->recordCount(), 10);
        const int name = grid->model()->columnOf(QStringLiteral("goodsname"));
        const int count = grid->model()->columnOf(QStringLiteral("storagecount"));
        const QStringList footers{grid->footerText(name), grid->footerText(count)};
        QCOMPARE(footers.at(0), QStringLiteral("%1个品种").arg(whole.count()));
        // readMore reports that it read a page, which brings in the next ten rows.
        QVERIFY(f.readMore());
        QCOMPARE(grid->model()->recordCount(), 20);
        f.readAll();
        QCOMPARE(rowKeys(grid->model()->rowSet()), rowKeys(whole));
        grid->model()->setResultCount(-1);
        QCOMPARE((QStringList{grid->footerText(name), grid->footerText(count)}), footers);
    }

    // The whole storage's footer reads what each stock row keeps; whatever documents and goods
    // changes come, it equals the footer worked out from scratch by joining every stock row to
    // its goods, base units, category and storage, in every stock state and storage, and the
    // ledger check finds nothing amiss.
    void keptFootersFollowEveryChange()
    {
        // The K goods sit in category 04 with floors of 0 and no stock rows yet. Category 05
        // exists so that a goods item can be moved into it and then lose it.
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('04','调料','0')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('05','临时','0')"));
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance) values('K','供货商K',0)"));
        for (const char *gid : {"K1", "K2", "K3"})
            goods(QString::fromLatin1(gid), QStringLiteral("04"), 0, 0);
        TWorkContext ctx;
        ctx.OperID = QStringLiteral("001");
        int n = 0;
        // Builds and saves one document. Returns carry a sign of -1. Sales have no supplier and
        // use the default member, while other kinds go to supplier K with bill numbers KP1, KP2
        // and so on. Each line uses the base unit id+"B" at rate 1 and is worth price×num. The
        // bill total is one cash payment.
        const auto settle = [&](SettleKind kind, const QString &storage, const QList<std::tuple<QString, double, Money>> &lines) {
            TSettleInput in;
            in.ReckonType = kind;
            in.Sign = kind == SettleKind::PurchaseReturn || kind == SettleKind::SaleReturn ? -1 : 1;
            in.StorageID = storage;
            const bool sale = IsSaleKind(kind);
            in.CSID = sale ? QString() : QStringLiteral("K");
            in.DefMem = sale;
            in.StaffID = QStringLiteral("01");
            in.OperID = QStringLiteral("001");
            in.TransDate = QStringLiteral("2026-06-01 10:00:00");
            in.BillNo = sale ? QString() : QStringLiteral("KP%1").arg(++n);
            for (const auto &[gid, num, price] : lines) {
                TSettleLine l;
                l.GoodsID = gid;
                l.GUinCode = gid + QStringLiteral("B");
                l.CRates = 1;
                l.Num = num;
                l.GoodsPrice = price;
                l.RePrice = price;
                l.NMoney = price.times(num);
                in.Lines << l;
                in.BillMoney += l.NMoney;
            }
            in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, QString()}};
            return SaveSettlement(db(), in, ctx).BillNo;
        };
        // Prices are parsed from text into Money, so four-decimal prices such as 3.3333 stay
        // exact.
        const auto M = [](const char *v) { return Money::fromString(QString::fromLatin1(v)); };
        // After each step, compares the kept totals with totals worked out from scratch. It does
        // this for the shop, storage 002 and storage 009, which this slot never stocks and so
        // should give zero everywhere.
        const auto agree = [&](const char *step) {
            for (const QString &storage : {Shop, QStringLiteral("002"), QStringLiteral("009")}) {
                for (int state = 0; state < 4; ++state) {
                    const TCurrentStockFilter f{storage, {}, {}, TStockState(state)};
                    const TCurrentStockTotals kept = CurrentStockTotals(db(), f);
                    // The conditions are in TStockState order: above zero, zero, below zero, then
                    // no condition for all states.
                    const QString cond = QStringList{QStringLiteral(" and T5.storagecount>0"), QStringLiteral(" and T5.storagecount=0"),
                                                     QStringLiteral(" and T5.storagecount<0"), QString()}
                                             .at(state);
                    // Inner joins drop any stock row that lacks a base unit, category or storage.
                    // A second base unit doubles a row. Stopped goods and goods that keep no stock
                    // are left out. Each row's value is rounded to four decimals before it is
                    // summed.
                    const RowSet scratch = db().Query(
                        QStringLiteral("select count(*),coalesce(sum(T5.storagecount),0),"
                                       "coalesce(sum(cast(round(T1.costprice*T5.storagecount,4) as numeric(18,4))),0) "
                                       "from goodsstorageinfo T5 join goodsinfo T1 on T1.goodsid=T5.goodsid "
                                       "join goodsunitdetail T4 on T4.goodsid=T1.goodsid and T4.isbase=1 "
                                       "join goodscategory T3 on T3.categoryid=T1.categoryid "
                                       "join storageinfo T6 on T6.storageid=T5.storageid "
                                       "where T5.storageid=:sid and T1.isstorage=1 and T1.isstop=0")
                            + cond,
                        SqlArgs{{"sid", storage}});
                    const QString where = QStringLiteral("%1, storage %2, state %3").arg(QLatin1String(step), storage).arg(state);
                    QVERIFY2(kept.Count == scratch.value(0, 0).toInt(), qPrintable(where));
                    // Adding 1 to both sides lets qFuzzyCompare handle totals of zero.
                    QVERIFY2(qFuzzyCompare(1 + kept.StorageCount, 1 + scratch.value(0, 1).toDouble()), qPrintable(where));
                    QVERIFY2(kept.SumMoney == Money::fromVariant(scratch.value(0, 2)), qPrintable(where));
                }
                // the stock warning finds its rows by the kept mark: the same as by the floor itself
                const TStockCountTotals warned = StockWarningTotals(db(), QString(), storage);
                // Unlike the stock query, this one has no isstop condition, so stopped goods are
                // still counted, as A5 was in warning().
                const RowSet below = db().Query(
                    QStringLiteral("select count(*),coalesce(sum(T5.storagecount),0) from goodsstorageinfo T5 "
                                   "join goodsinfo T1 on T1.goodsid=T5.goodsid "
                                   "join goodsunitdetail T4 on T4.goodsid=T1.goodsid and T4.isbase=1 "
                                   "join goodscategory T3 on T3.categoryid=T1.categoryid "
                                   "join storageinfo T6 on T6.storageid=T5.storageid "
                                   "where T5.storageid=:sid and T1.isstorage=1 and T1.mincount<>0 and T5.storagecount<=T1.mincount"),
                    SqlArgs{{"sid", storage}});
                const QString where = QStringLiteral("%1, warning of storage %2").arg(QLatin1String(step), storage);
                QVERIFY2(warned.Count == below.value(0, 0).toInt(), qPrintable(where));
                QVERIFY2(qFuzzyCompare(1 + warned.StorageCount, 1 + below.value(0, 1).toDouble()), qPrintable(where));
            }
            // the unsold goods' footer likewise, against the list's own statement summed up
            for (const QDate &cutoff : {QDate(2026, 6, 1), QDate(2027, 1, 1)}) {
                const TStockCountTotals kept = UnsoldGoodsTotals(db(), cutoff);
                // A goods item counts if its last-sale date is on or before the cut-off and it has
                // any stock row, whatever the storage. Its quantity is summed over all storages. A
                // NULL last sale fails the comparison.
                const RowSet scratch = db().Query(
                    QStringLiteral("select count(*),coalesce(sum((select sum(S.storagecount) from goodsstorageinfo S "
                                   "where S.goodsid=T1.goodsid)),0) from goodsinfo T1 "
                                   "join goodsunitdetail T2 on T1.goodsid=T2.goodsid and T2.isbase=1 "
                                   "join goodscategory T3 on T1.categoryid=T3.categoryid "
                                   "where left(T1.lastsale,10)<=:p1 "
                                   "and exists(select 1 from goodsstorageinfo S2 where S2.goodsid=T1.goodsid)"),
                    SqlArgs{{"p1", cutoff.toString(Qt::ISODate)}});
                const QString where = QStringLiteral("%1, unsold up to %2").arg(QLatin1String(step), cutoff.toString(Qt::ISODate));
                QVERIFY2(kept.Count == scratch.value(0, 0).toInt(), qPrintable(where));
                QVERIFY2(qFuzzyCompare(1 + kept.StorageCount, 1 + scratch.value(0, 1).toDouble()), qPrintable(where));
            }
            // No breach of the 库存汇总 rule may appear after any step.
            for (const TLedgerBreach &b : CheckLedger(db()))
                QVERIFY2(b.Rule != QStringLiteral("库存汇总"), qPrintable(QLatin1String(step) + u' ' + b.Subject + u' ' + b.Detail));
        };
        // Floors are set before any stock exists, so the warning figures are checked from the very
        // first stock rows on.
        db().Exec(QStringLiteral("update goodsinfo set mincount=4 where goodsid in ('K1','K2')"));
        agree("before");
        // K1 appears twice in one document, at two prices, so one stock row receives two lines.
        settle(SettleKind::Purchase, Shop, {{"K1", 10, M("3.3333")}, {"K2", 4, M("2.5555")}, {"K1", 2, M("4")}});
        agree("purchase into new stock rows");
        // 7 of K2 are sold against 4 bought, which takes its shop stock below zero.
        settle(SettleKind::Sale, Shop, {{"K1", 3, M("5")}, {"K2", 7, M("3")}});
        agree("sale below zero");
        // The bill number is kept so that this document can be removed further down.
        const QString other = settle(SettleKind::Purchase, QStringLiteral("002"), {{"K1", 6, M("1.1111")}, {"K3", 1, M("7")}});
        agree("purchase elsewhere changes the cost here");
        settle(SettleKind::PurchaseReturn, Shop, {{"K2", 1, M("2.5555")}});
        agree("purchase return");
        // Removes the 002 purchase, giving a reason text. Its effects must leave the kept totals
        // again.
        RemoveTransDocument(db(), ctx, other, QStringLiteral("录错"));
        agree("document removed");
        // Stopping K2 drops it from the current-stock totals but not from the warning totals.
        db().Exec(QStringLiteral("update goodsinfo set isstop=1 where goodsid='K2'"));
        agree("goods stopped");
        db().Exec(QStringLiteral("update goodsinfo set isstop=0,costprice=0.3333 where goodsid='K2'"));
        agree("goods back in use at another cost");
        // Changes stock directly, outside any document, and by a fraction.
        db().Exec(QStringLiteral("update goodsstorageinfo set storagecount=storagecount+2.5 where goodsid='K2'"));
        agree("stock changed by hand");
        db().Exec(QStringLiteral("update goodsinfo set mincount=20 where goodsid='K1'"));
        agree("a floor raised over the stock");
        db().Exec(QStringLiteral("update goodsinfo set mincount=0 where goodsid='K2'"));
        agree("a floor taken away");
        // Once its stock rows are gone, K3 also drops out of the unsold totals, which require a
        // stock row.
        db().Exec(QStringLiteral("delete from goodsstorageinfo where goodsid='K3'"));
        agree("stock rows removed");
        // A second base unit for K1 doubles its rows in every join on base units.
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,isbase,spec) "
                                 "values('K1X','K1','包','69K1X',1,1,'')"));
        agree("a second base unit");
        db().Exec(QStringLiteral("update goodsunitdetail set isbase=0 where guincode='K1X'"));
        agree("no longer a base unit");
        // K3 is moved to 05 and 05 is deleted, so the inner joins on category drop K3 until the
        // category is inserted again.
        db().Exec(QStringLiteral("update goodsinfo set categoryid='05' where goodsid='K3'"));
        db().Exec(QStringLiteral("delete from goodscategory where categoryid='05'"));
        agree("its category removed");
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('05','临时','0')"));
        agree("its category back");
        // A goods item that keeps no stock leaves the current-stock and warning figures. The
        // unsold query has no such condition.
        db().Exec(QStringLiteral("update goodsinfo set isstorage=0 where goodsid='K1'"));
        agree("goods keep no stock");
        db().Exec(QStringLiteral("update goodsinfo set isstorage=1 where goodsid='K1'"));
        // With its only base unit deleted, K2 leaves every query that joins base units.
        db().Exec(QStringLiteral("delete from goodsunitdetail where guincode='K2B'"));
        agree("base unit removed");
    }

    // A kept figure that went wrong (here written while its trigger was off) is listed by the
    // ledger check and put right when the database is next brought up to the schema.
    void keptFiguresCheckedAndRemade()
    {
        // The trigger is off during the update, so the stored stockvalue ends up one more than it
        // should be. The trigger is switched back on right after.
        db().Exec(QStringLiteral("alter trigger goodsstorageinfo_kept inactive"));
        db().Exec(QStringLiteral("update goodsstorageinfo set stockvalue=stockvalue+1 where storageid=:s and goodsid='A1'"),
                  SqlArgs{{"s", Shop}});
        db().Exec(QStringLiteral("alter trigger goodsstorageinfo_kept active"));
        db().Exec(QStringLiteral("alter trigger goodsinfo_kept inactive"));
        // The same is done on the goods table: A3's unsoldrows is set to 0 with its trigger off.
        db().Exec(QStringLiteral("update goodsinfo set unsoldrows=0 where goodsid='A3'"));
        db().Exec(QStringLiteral("alter trigger goodsinfo_kept active"));
        QStringList found;
        for (const TLedgerBreach &b : CheckLedger(db()))
            if (b.Rule == QStringLiteral("库存汇总"))
                found << b.Subject;
        // A stock-row breach is named storage/goods and a goods breach by the goods id alone,
        // listed in that order.
        QCOMPARE(found, (QStringList{Shop + QStringLiteral("/A1"), QStringLiteral("A3")}));
        // The stored digest is emptied before UpgradeDatabase runs. Afterwards the check must find
        // no 库存汇总 breach at all.
        db().Exec(QStringLiteral("update schemainfo set digest='' where id=1"));
        UpgradeDatabase(db());
        for (const TLedgerBreach &b : CheckLedger(db()))
            QVERIFY2(b.Rule != QStringLiteral("库存汇总"), qPrintable(b.Subject));
    }
};

// Expands to the main() that runs the slots in order.
QTEST_MAIN(TestStockReports)
#include "tst_stockreports.moc"
