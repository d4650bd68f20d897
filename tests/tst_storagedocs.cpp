// Storage documents: stocktaking with packing units, unmanaged goods and the batch fill read a
// page at a time; other stock changes by type and direction; split and assembly; the storage
// document query and removals that put the stock back; and one property over a generated run
// of every kind of document: each goods item's stock equals the sum of its movements as the
// tracking screen lists them.
#include "CountListModel.h"
#include "FormTest.h"
#include "SettleRules.h"
#include "StockReportRules.h"
#include "StorageRules.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "NumberEdit.h"
#include "PeriodChooser.h"
#include "DataGrid.h"
#include "LookupCombo.h"
#include "OtherIORules.h"
#include "pInventory.h"
#include "pOtherBD.h"
#include "pOtherStorageBDQuery.h"
#include "pSAA.h"
#include "pKernel.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

namespace {

// Drives the storage-document rules and screens against one TestDb opened in initTestCase. Its
// goods, units, categories, staff, change types and supplier persist across tests, while init
// empties the transaction, stock and log tables before each one. Helpers write goods, units and
// stock rows straight into that database and assemble stocktaking, other-change and split
// documents with fixed dates and staff 01; the rule functions then save, check or remove them
// under the operator context built here. Screen tests drive the forms by keystrokes and let
// Answers click through the message boxes they raise. A test that alters a shared table such as
// StorageChangeType must put it back itself, since init does not reset it.
TWorkContext Ctx()
{
    TWorkContext c;
    c.OperID = QStringLiteral("001");
    c.OperName = QStringLiteral("管理员");
    c.LocalFlag = QStringLiteral("01");
    c.ShopID = QStringLiteral("001");
    return c;
}

// Answers message boxes in turn: the i-th box gets answers[i] (the last one repeats).
class Answers {
public:
    explicit Answers(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers))
    {
        // Polls every 10 ms instead of waiting for a signal: a modal box runs its own event loop,
        // and the timer still fires inside that loop, so the slot can find the box and click it
        // shut.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << box->text();
            // The box's text was appended to seen just before this, so seen.size() - 1 is its
            // position among the boxes answered; past the end of the list, value falls back to the
            // last answer.
            const auto a = m_answers.value(seen.size() - 1, m_answers.constLast());
            // When the box has no button of the wanted kind, its first button is clicked so the
            // box still closes and the test does not hang.
            QAbstractButton *b = box->button(a);
            (b ? b : box->buttons().constFirst())->click();
        });
        m_timer.start();
    }
    // Texts of the boxes answered so far, in order; tests wait on its size or contents to know the
    // dialogs have passed.
    QStringList seen;

private:
    QList<QMessageBox::StandardButton> m_answers;
    // The timer stops when the Answers object is destroyed, which is why tests keep it in an inner
    // block: boxes raised after the block are no longer answered.
    QTimer m_timer;
};

} // namespace

// QtTest runs the private slots as test functions in declaration order, calling init before each.
// The data-driven ones run once per row of their matching _data slot.
class TestStorageDocs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Every helper and rule call goes through this shared connection, so all tests see the master
    // rows written in initTestCase.
    TDBOperator &db() { return t->db(); }

    // Inserts one goods row named 商品 plus the id. Its simple code is SP plus the id, which the
    // look-up and keyboard tests type in lower case. A split value of 1 marks it for the split and
    // assembly screens.
    void goods(const QString &gid, const QString &cat, int storage, int stop, const QString &cost, int split = 0)
    {
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop,costprice,"
                                 "issplit) values(:g,:n,:s,:c,:st,:sp,:cp,:sl)"),
                  SqlArgs{{"g", gid}, {"n", QStringLiteral("商品") + gid}, {"s", QStringLiteral("SP") + gid},
                          {"c", cat}, {"st", storage}, {"sp", stop}, {"cp", cost}, {"sl", split}});
    }
    // Adds a packing unit: rates is how many base units it holds, 12 for the carton C1X, and base
    // marks the base unit. The barcode is 69 followed by the unit code.
    void unit(const QString &code, const QString &gid, const QString &u, double rates, int base)
    {
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,inprice,isbase,spec) "
                                 "values(:c,:g,:u,:b,:r,1,:base,'')"),
                  SqlArgs{{"c", code}, {"g", gid}, {"u", u}, {"b", QStringLiteral("69") + code}, {"r", rates}, {"base", base}});
    }
    // Deleting first keeps at most one stock row per goods and storage, so a second call replaces
    // the quantity instead of adding a row.
    void setStock(const QString &gid, double qty, const QString &storage = QStringLiteral("001"))
    {
        db().Exec(QStringLiteral("delete from goodsstorageinfo where goodsid=:g and storageid=:s"), SqlArgs{{"g", gid}, {"s", storage}});
        db().Exec(QStringLiteral("insert into goodsstorageinfo(storageid,goodsid,storagecount) values(:s,:g,:q)"),
                  SqlArgs{{"s", storage}, {"g", gid}, {"q", qty}});
    }
    // Reads storage 001 only; the tests take an invalid result as the absence of a stock row, as
    // for goods that keep no stock.
    QVariant stock(const QString &gid)
    {
        return db().Scalar(QStringLiteral("select storagecount from goodsstorageinfo where storageid='001' and goodsid=:g"),
                           SqlArgs{{"g", gid}});
    }
    int count(const QString &table)
    {
        return db().Scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    // Builds a count line the way the stocktaking screen would: the chosen unit's position in the
    // goods' unit list, the current book stock in storage 001 and the goods' cost price. For goods
    // without a stock row, the invalid stock reads as a book of 0.
    TCountRow countRow(const QString &gid, const QString &unitCode, double counted)
    {
        const RowSet units = GoodsUnits(db(), gid);
        int u = 0;
        // Stops at the row whose guincode matches, so for C1 with C1X the count is taken in
        // cartons rather than bottles.
        while (u < units.count() && units.text(u, QStringLiteral("guincode")) != unitCode)
            ++u;
        const double book = stock(gid).toDouble();
        const Money cost = Money::fromVariant(db().Scalar(QStringLiteral("select costprice from goodsinfo where goodsid=:g"),
                                                          SqlArgs{{"g", gid}}));
        return MakeCountRow(gid, gid, units, u, cost, book, counted);
    }
    // The fixed date also fixes the document number, so every stocktaking saved here gets a code
    // built from that day.
    TStocktakingDoc countDoc(QList<TCountRow> rows)
    {
        TStocktakingDoc d;
        d.TransDate = QStringLiteral("2026-03-05 10:00:00");
        d.StaffID = QStringLiteral("01");
        d.Rows = std::move(rows);
        return d;
    }
    // Change type 01 is a stock-out and 02 a stock-in, as set up in initTestCase. The direction is
    // looked up in the table at save time, not kept in the document.
    TOtherChangeDoc changeDoc(const QString &type, QList<TChangeLine> lines)
    {
        TOtherChangeDoc d;
        d.TransDate = QStringLiteral("2026-03-05 11:00:00");
        d.StaffID = QStringLiteral("01");
        d.ChangeTypeID = type;
        d.Lines = std::move(lines);
        return d;
    }
    // Always pairs carton K1 with bottle C1, each in its base unit at rate 1, with cost 24 for the
    // carton and 2 for the bottle. mainQty and compQty are given as positive numbers; the save
    // chooses each side's sign from the mode.
    TSplitDoc splitDoc(bool assembly, double mainQty, double compQty)
    {
        TSplitDoc d;
        d.TransDate = QStringLiteral("2026-03-05 12:00:00");
        d.Assembly = assembly;
        d.StaffID = QStringLiteral("01");
        d.Main = TSplitLine{QStringLiteral("K1"), QStringLiteral("K1B"), 1, Money::fromYuan(24), mainQty};
        d.Components << TSplitLine{QStringLiteral("C1"), QStringLiteral("C1B"), 1, Money::fromYuan(2), compQty};
        return d;
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests: creates the program folder and the database, points the
        // global operator and host state at it, and writes the master data every test shares.
        MakeTestProgramFolder(QStringLiteral("storagedocs-app"));
        t = std::make_unique<TestDb>();
        // Rule code and forms that use the global DBOperator rather than db() must reach the same
        // test database.
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("管理员");
        HostState().CurShopID = QStringLiteral("001");
        SysConf().setAmountDecimal(2);
        // 0101 lies under 01, which the batch test uses to show that a category filter takes only
        // goods filed under that exact category.
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','食品','0')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('0101','饮料','01')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('02','日用','0')"));
        // C1: bottles, also sold by the carton of 12; K1: a carton goods item split into C1.
        goods(QStringLiteral("C1"), QStringLiteral("0101"), 1, 0, QStringLiteral("2"), 1);
        unit(QStringLiteral("C1B"), QStringLiteral("C1"), QStringLiteral("瓶"), 1, 1);
        // A carton of C1 holds 12 bottles, so counting 2 cartons means 24 bottles in stock.
        unit(QStringLiteral("C1X"), QStringLiteral("C1"), QStringLiteral("箱"), 12, 0);
        goods(QStringLiteral("C2"), QStringLiteral("01"), 1, 0, QStringLiteral("3"));
        unit(QStringLiteral("C2B"), QStringLiteral("C2"), QStringLiteral("袋"), 1, 1);
        goods(QStringLiteral("C3"), QStringLiteral("02"), 0, 0, QStringLiteral("5")); // no stock kept
        unit(QStringLiteral("C3B"), QStringLiteral("C3"), QStringLiteral("次"), 1, 1);
        goods(QStringLiteral("C4"), QStringLiteral("02"), 1, 1, QStringLiteral("1")); // stopped
        unit(QStringLiteral("C4B"), QStringLiteral("C4"), QStringLiteral("个"), 1, 1);
        // K1 is marked splitable like C1, so both appear in the split look-up.
        goods(QStringLiteral("K1"), QStringLiteral("0101"), 1, 0, QStringLiteral("24"), 1);
        unit(QStringLiteral("K1B"), QStringLiteral("K1"), QStringLiteral("箱"), 1, 1);
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname,isdef) values('01','张三',1)"));
        // update or insert … matching keeps one type row per id. Type 01 goes out and type 02
        // comes in; every other-change test relies on these two.
        db().Exec(QStringLiteral("update or insert into StorageChangeType(SChangeID,SChange,SCInOut) values('01','报损','出库') matching (SChangeID)"));
        db().Exec(QStringLiteral("update or insert into StorageChangeType(SChangeID,SChange,SCInOut) values('02','报溢','入库') matching (SChangeID)"));
        // Supplier S1 is the counterpart of the purchases made in stockEqualsMovements.
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance) values('S1','供货商一',0)"));
    }

    void init()
    {
        // Only documents, stock and the log are cleared between tests. Goods, units, categories,
        // staff and change types stay, so a test that changes them must restore them.
        for (const char *table : {"transdetail", "transinfo", "transmoneylist", "goodsstorageinfo", "syslog"})
            db().Exec(QStringLiteral("delete from ") + QLatin1StringView(table));
    }

    void cleanupTestCase() { t.reset(); }

    // A counted quantity is a plain number, not negative, with no more decimals than allowed.
    void parseCount_data()
    {
        // 1.500 passes because trailing zeros are not counted as decimals, while 1.255 and 2.125
        // exceed two decimals. A double in the QVariant is checked the same way as text.
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << QVariant(QStringLiteral("12")) << true << 12.0;
        QTest::newRow("two decimals") << QVariant(QStringLiteral("1.25")) << true << 1.25;
        QTest::newRow("trailing zeros") << QVariant(QStringLiteral("1.500")) << true << 1.5;
        QTest::newRow("three decimals") << QVariant(QStringLiteral("1.255")) << false << 0.0;
        QTest::newRow("negative") << QVariant(QStringLiteral("-1")) << false << 0.0;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << false << 0.0;
        QTest::newRow("empty") << QVariant(QString()) << false << 0.0;
        QTest::newRow("double") << QVariant(2.5) << true << 2.5;
        QTest::newRow("double too fine") << QVariant(2.125) << false << 0.0;
    }
    void parseCount()
    {
        QFETCH(QVariant, input);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // 2 is the number of decimals allowed; an empty optional means the input was refused.
        const auto q = ParseCountQuantity(input, 2);
        QCOMPARE(q.has_value(), ok);
        if (ok)
            QCOMPARE(*q, value);
    }

    // The stock is corrected by (counted - book) x rate base units; goods that keep no stock
    // get their line but no stock row.
    void stocktaking_data()
    {
        // A book of -1 means no stock row is written before the count. fact is the correction in
        // base units: in the first row, 2 cartons × 12 = 24 counted minus 25 on the books gives
        // -1, leaving 24.
        QTest::addColumn<QString>("gid");
        QTest::addColumn<QString>("unitCode");
        QTest::addColumn<double>("book");
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("fact");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("carton of 12, 25 on the books, counted 2") << "C1" << "C1X" << 25.0 << 2.0 << -1.0 << QVariant(24.0);
        QTest::newRow("base unit") << "C2" << "C2B" << 7.0 << 5.0 << -2.0 << QVariant(5.0);
        QTest::newRow("counted 0 empties the stock") << "C2" << "C2B" << 7.0 << 0.0 << -7.0 << QVariant(0.0);
        // Nothing on the books and 3 cartons counted: 3 × 12 = 36 bottles are added.
        QTest::newRow("more than the books") << "C1" << "C1X" << 0.0 << 3.0 << 36.0 << QVariant(36.0);
        // C3 keeps no stock, so its line stores the counted 3 as its fact but no stock row is
        // created, leaving after invalid.
        QTest::newRow("no stock kept") << "C3" << "C3B" << -1.0 << 3.0 << 3.0 << QVariant();
    }
    void stocktaking()
    {
        QFETCH(QString, gid);
        QFETCH(QString, unitCode);
        QFETCH(double, book);
        QFETCH(double, counted);
        QFETCH(double, fact);
        QFETCH(QVariant, after);
        if (book >= 0)
            setStock(gid, book);
        // Each data row is saved as the first document of that day, because init has cleared
        // transinfo before every row.
        const QString code = SaveStocktaking(db(), Ctx(), countDoc({countRow(gid, unitCode, counted)}));
        QCOMPARE(code, QStringLiteral("PD26030501001")); // the document's date, not today's
        QCOMPARE(stock(gid).isValid(), after.isValid());
        if (after.isValid())
            QCOMPARE(stock(gid).toDouble(), after.toDouble());
        const RowSet line = db().Query(QStringLiteral("select * from transdetail where transcode=:c"), SqlArgs{{"c", code}});
        QCOMPARE(line.count(), 1);
        // factnum is in base units and pdcount in the counted unit, so the carton row stores -1
        // bottle against a count of 2 cartons.
        QCOMPARE(line.value(0, QStringLiteral("factnum")).toDouble(), fact);
        QCOMPARE(line.value(0, QStringLiteral("pdcount")).toDouble(), counted);
        const RowSet head = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), SqlArgs{{"c", code}});
        QCOMPARE(head.text(0, QStringLiteral("transtype")), QStringLiteral("库存盘点"));
        QCOMPARE(head.value(0, QStringLiteral("pdgoodsrecordcount")).toInt(), 1);
        QCOMPARE(head.text(0, QStringLiteral("fromflag")), QStringLiteral("01"));
    }

    // Refusals store nothing; a failing line rolls the whole document back, stock included.
    void stocktakingRefusedOrFailed()
    {
        // C2 starts at 7 so the rollback can be checked against it.
        setStock(QStringLiteral("C2"), 7);
        TStocktakingDoc noStaff = countDoc({countRow(QStringLiteral("C2"), QStringLiteral("C2B"), 1)});
        noStaff.StaffID.clear();
        // SaveStocktaking throws TRefused for the same check that CheckStocktaking reports without
        // saving anything.
        QVERIFY_THROWS_EXCEPTION(TRefused, SaveStocktaking(db(), Ctx(), noStaff));
        QCOMPARE(CheckStocktaking(noStaff)->message, QStringLiteral("请选择经办人！"));
        QCOMPARE(CheckStocktaking(countDoc({}))->message, QStringLiteral("没有要保存的数据！"));
        const TCountRow row = countRow(QStringLiteral("C2"), QStringLiteral("C2B"), 1);
        // The same goods twice in one document is refused.
        QCOMPARE(CheckStocktaking(countDoc({row, row}))->message, QStringLiteral("该商品已经添加到盘点列表！"));

        TCountRow bad = countRow(QStringLiteral("C1"), QStringLiteral("C1B"), 1);
        bad.GoodsID = QString(40, u'X'); // longer than the column: the line insert fails
        // The first line changes C2's stock before the second line's insert fails. The checks
        // below show that the failure undid it: C2 is back at 7, with no head or line rows.
        QVERIFY_THROWS_EXCEPTION(DbError, SaveStocktaking(db(), Ctx(), countDoc({row, bad})));
        QCOMPARE(stock(QStringLiteral("C2")).toDouble(), 7.0);
        QCOMPARE(count(QStringLiteral("transinfo")), 0);
        QCOMPARE(count(QStringLiteral("transdetail")), 0);
    }

    // Only goods with a stock row in the storage, in use and keeping stock; a category means
    // exactly that one. Pages follow the goods order.
    void batchFill()
    {
        // C3 keeps no stock and C4 is stopped, so of these four goods with a row in 001, only C1
        // and K1 qualify.
        for (const char *g : {"C1", "C3", "C4", "K1"})
            setStock(QLatin1StringView(g), 5);
        // C2 has stock only in storage 002 and so never appears for storage 001.
        setStock(QStringLiteral("C2"), 9, QStringLiteral("002")); // another storage
        const auto ids = [](const QList<TCountRow> &rows) {
            QStringList l;
            for (const TCountRow &r : rows)
                l << r.GoodsID;
            return l;
        };
        const TBatchScope all{QStringLiteral("001"), {}};
        // A page holds the goods after the given id, in goods order, at most limit rows: an empty
        // id gives C1 first, and after C1 comes K1.
        QCOMPARE(ids(BatchCountPage(db(), all, {}, 100)), (QStringList{"C1", "K1"}));
        QCOMPARE(ids(BatchCountPage(db(), all, {}, 1)), (QStringList{"C1"}));
        QCOMPARE(ids(BatchCountPage(db(), all, QStringLiteral("C1"), 1)), (QStringList{"K1"}));
        // C2, the only goods filed in 01 itself, has no stock in 001. C1 and K1 sit in 0101 and
        // are not taken, so the result is empty.
        QCOMPARE(ids(BatchCountPage(db(), {QStringLiteral("001"), QStringLiteral("01")}, {}, 100)), QStringList());
        QCOMPARE(ids(BatchCountPage(db(), {QStringLiteral("001"), QStringLiteral("0101")}, {}, 100)),
                 (QStringList{"C1", "K1"}));
        // Totals cover all matching rows regardless of paging: 2 rows, 5 + 5 = 10 on the books,
        // valued at 5 × 2 + 5 × 24 = 130.
        const TBatchTotals totals = BatchCountTotals(db(), all);
        QCOMPARE(totals.Rows, 2);
        QCOMPARE(totals.Book, 10.0);
        QCOMPARE(totals.Value, Money::fromYuan(5 * 2 + 5 * 24));
        const TCountRow first = BatchCountPage(db(), all, {}, 1).constFirst();
        // Batch rows start uncounted at 0, in the base unit, carrying the book stock.
        QCOMPARE(first.PDCount, 0.0);
        QCOMPARE(first.StorageCount(), 5.0);
        QCOMPARE(first.GUinCode, QStringLiteral("C1B"));
    }

    // The count list reads one page, then more as the grid asks; the footer counts the rows
    // still to come; goods already in the list keep their row.
    void countListPages()
    {
        for (const char *g : {"C1", "C2", "K1"})
            setStock(QLatin1StringView(g), 4);
        TCountListModel list;
        // Page size 1 forces one fetch per goods item. K1 is added by hand before the batch so the
        // batch's own K1 can be shown not to duplicate it.
        list.setPageSize(1);
        list.appendRow(countRow(QStringLiteral("K1"), QStringLiteral("K1B"), 4));
        const TBatchScope all{QStringLiteral("001"), {}};
        // The model pulls pages through this callback, passing the last goods id it holds and the
        // page size; the totals are read once, up front.
        list.startBatch([this, all](const QString &after, int limit) { return BatchCountPage(db(), all, after, limit); },
                        BatchCountTotals(db(), all));
        // K1, added by hand, plus the first page, which is C1.
        QCOMPARE(list.rowCount(), 2);
        QVERIFY(list.canFetchMore({}));
        QCOMPARE(list.totalRows(), 4); // K1 appears twice until its page is read
        QCOMPARE(list.sumCYCount(), -12.0 + 0.0);
        list.fetchMore({});
        QCOMPARE(list.rowCount(), 3);
        // fetchAll reads the remaining pages; the batch's K1 does not add a second K1 row.
        list.fetchAll();
        QVERIFY(!list.canFetchMore({}));
        QCOMPARE(list.rowCount(), 3); // K1 was not added twice
        QCOMPARE(list.totalRows(), 3);
        // C1 and C2, counted 0 from 4 on the books, give -4 each, and K1, counted at its book of
        // 4, adds 0: -8 in all.
        QCOMPARE(list.sumCYCount(), -8.0);
        // Typed counts follow ParseCountQuantity, so negative and three-decimal inputs are
        // refused.
        QVERIFY(!list.setCounted(0, QStringLiteral("-1")));
        QVERIFY(!list.setCounted(0, QStringLiteral("1.234")));
        QVERIFY(list.setCounted(0, QStringLiteral("3.5")));
        // Row 0 is K1 with 4 on the books, so 3.5 counted gives a difference of -0.5.
        QCOMPARE(list.row(0).FactNum(), -0.5);
    }

    // The look-ups offer goods that keep stock and are in use, found in any letter case;
    // split and assembly only goods marked for it.
    void lookups()
    {
        const auto ids = [](const RowSet &rs) {
            QStringList l;
            for (int i = 0; i < rs.count(); ++i)
                l << rs.text(i, QStringLiteral("goodsid"));
            return l;
        };
        const QString shop = QStringLiteral("001");
        // spc matches SPC1 to SPC4 whatever the case. C3 keeps no stock and C4 is stopped, leaving
        // C1 and C2.
        QCOMPARE(ids(LookupStorageGoods(db(), QStringLiteral("spc"), shop, TStorageGoodsKind::Counted)),
                 (QStringList{"C1", "C2"}));
        QCOMPARE(ids(LookupStorageGoods(db(), QStringLiteral("SP"), shop, TStorageGoodsKind::Splitable)),
                 (QStringList{"C1", "K1"}));
        // A percent sign finds nothing, so it is not taken as a wildcard that matches every goods
        // item. Blank input finds nothing either.
        QCOMPARE(ids(LookupStorageGoods(db(), QStringLiteral("%"), shop, TStorageGoodsKind::Counted)), QStringList());
        QVERIFY(LookupStorageGoods(db(), QStringLiteral("  "), shop, TStorageGoodsKind::Counted).isEmpty());
    }

    // A stock-out of 2 cartons of 12 lowers the stock by 24 and is stored negative; the type's
    // direction is read when the document is saved, so switching the type after the lines were
    // added switches every line.
    void otherChange_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("switchType");
        QTest::addColumn<double>("after");
        QTest::addColumn<int>("sign");
        // 100 in stock and 2 cartons of 12: a stock-out leaves 76 and a stock-in gives 124. sign
        // is the expected sign of the stored quantities and line amounts.
        QTest::newRow("stock out") << "01" << false << 76.0 << -1;
        QTest::newRow("stock in") << "02" << false << 124.0 << 1;
        QTest::newRow("type turned to stock in after the lines") << "01" << true << 124.0 << 1;
    }
    void otherChange()
    {
        QFETCH(QString, type);
        QFETCH(bool, switchType);
        QFETCH(double, after);
        QFETCH(int, sign);
        setStock(QStringLiteral("C1"), 100);
        TOtherChangeDoc doc = changeDoc(type, {TChangeLine{QStringLiteral("C1"), QStringLiteral("C1X"), 12,
                                                           Money::fromString(u"24.50"), 2}});
        // The document was built for type 01; the type row is turned to stock-in only now, just
        // before the save.
        if (switchType)
            db().Exec(QStringLiteral("update StorageChangeType set SCInOut='入库' where SChangeID='01'"));
        const QString code = SaveOtherChange(db(), Ctx(), doc);
        // Type 01 is put back to stock-out before any check, since a failing QCOMPARE returns at
        // once and init does not reset change types.
        db().Exec(QStringLiteral("update StorageChangeType set SCInOut='出库' where SChangeID='01'"));
        QCOMPARE(code, QStringLiteral("QT26030501001"));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), after);
        const RowSet line = db().Query(QStringLiteral("select * from transdetail where transcode=:c"), SqlArgs{{"c", code}});
        // num is in cartons and factnum in bottles: 2 and 24, both negative for a stock-out.
        QCOMPARE(line.value(0, QStringLiteral("num")).toDouble(), 2.0 * sign);
        QCOMPARE(line.value(0, QStringLiteral("factnum")).toDouble(), 24.0 * sign);
        // 2 × 24.50 = 49, carrying the line's sign. The head's transmoney stays positive, and
        // ioflag carries the direction.
        QCOMPARE(Money::fromVariant(line.value(0, QStringLiteral("nmoney"))), Money::fromYuan(49) * sign);
        const RowSet head = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), SqlArgs{{"c", code}});
        QCOMPARE(head.value(0, QStringLiteral("ioflag")).toInt(), sign);
        QCOMPARE(head.text(0, QStringLiteral("transtype")), type == u"01" ? QStringLiteral("报损") : QStringLiteral("报溢"));
        QCOMPARE(Money::fromVariant(head.value(0, QStringLiteral("transmoney"))), Money::fromYuan(49));
    }

    void otherChangeRefused_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("no staff") << "" << "01" << true << "请选择经办人！";
        QTest::newRow("no lines") << "01" << "01" << false << "没有要保存的数据！";
        QTest::newRow("no type") << "01" << "" << true << "请选择变动类型！";
        // An id missing from StorageChangeType is refused with the same message as an empty one.
        QTest::newRow("unknown type") << "01" << "99" << true << "请选择变动类型！";
    }
    void otherChangeRefused()
    {
        QFETCH(QString, staff);
        QFETCH(QString, type);
        QFETCH(bool, lines);
        QFETCH(QString, message);
        setStock(QStringLiteral("C2"), 5);
        TOtherChangeDoc doc = changeDoc(type, {});
        doc.StaffID = staff;
        if (lines)
            doc.Lines << TChangeLine{QStringLiteral("C2"), QStringLiteral("C2B"), 1, Money::fromYuan(3), 1};
        // A save that returns counts as a failure; otherwise the TRefused message must match the
        // row.
        try {
            SaveOtherChange(db(), Ctx(), doc);
            QFAIL("saved");
        } catch (const TRefused &e) {
            QCOMPARE(e.message(), message);
        }
        // Nothing is stored, and C2 keeps its 5.
        QCOMPARE(count(QStringLiteral("transinfo")), 0);
        QCOMPARE(stock(QStringLiteral("C2")).toDouble(), 5.0);
    }

    // Removing a stocktaking, a stock-out or a split takes its stock changes off again, logs
    // the reason, and is refused without a reason or for a purchase.
    void removal()
    {
        setStock(QStringLiteral("C1"), 25);
        setStock(QStringLiteral("K1"), 3);
        // One carton counted against 25 bottles corrects the stock by 12 - 25 = -13, leaving 12.
        const QString pd = SaveStocktaking(db(), Ctx(), countDoc({countRow(QStringLiteral("C1"), QStringLiteral("C1X"), 1)}));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 12.0);
        const QString qt = SaveOtherChange(db(), Ctx(), changeDoc(QStringLiteral("01"),
            {TChangeLine{QStringLiteral("C1"), QStringLiteral("C1X"), 12, Money::fromYuan(24), 2}}));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), -12.0);
        // Splitting 1 K1 into 12 C1 brings C1 to 0 and K1 to 2.
        const QString cf = SaveSplit(db(), Ctx(), splitDoc(false, 1, 12));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 0.0);
        QCOMPARE(stock(QStringLiteral("K1")).toDouble(), 2.0);

        // A reason made only of blanks counts as no reason.
        QVERIFY_THROWS_EXCEPTION(TRefused, RemoveStorageDoc(db(), Ctx(), qt, QStringLiteral("   ")));
        // Each removal reverses only its own document. Removing the stock-out returns 24. Removing
        // the split then takes back the 12 bottles and returns the carton. Removing the
        // stocktaking undoes its -13, restoring 25.
        RemoveStorageDoc(db(), Ctx(), qt, QStringLiteral("录错"));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 24.0);
        RemoveStorageDoc(db(), Ctx(), cf, QStringLiteral("录错"));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 12.0);
        QCOMPARE(stock(QStringLiteral("K1")).toDouble(), 3.0);
        RemoveStorageDoc(db(), Ctx(), pd, QStringLiteral("重盘"));
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 25.0);
        QCOMPARE(count(QStringLiteral("transinfo")), 0);
        QCOMPARE(count(QStringLiteral("transdetail")), 0);
        // The newest log line starting with 删除 records the last removal's code and reason.
        QCOMPARE(db().Scalar(QStringLiteral("select first 1 context from syslog where context starting with '删除' order by ID desc")).toString(),
                 QStringLiteral("删除单据，单据编号：%1,删除原因：重盘").arg(pd));

        // A purchase head is written directly, to show that removal refuses documents that are not
        // storage documents, just as it refuses an unknown code.
        db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,storageid) values('CG26030501001','采购进货','001')"));
        QVERIFY_THROWS_EXCEPTION(TRefused, RemoveStorageDoc(db(), Ctx(), QStringLiteral("CG26030501001"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(TRefused, RemoveStorageDoc(db(), Ctx(), QStringLiteral("QT00000000000"), QStringLiteral("x")));
    }

    // The query lists the documents of its kind in the period and the storage, with their lines.
    void query()
    {
        // C1 starts at 30. Taking 3 bottles out leaves 27, so counting 20 stores a difference of
        // -7.
        setStock(QStringLiteral("C1"), 30);
        const QString qt = SaveOtherChange(db(), Ctx(), changeDoc(QStringLiteral("01"),
            {TChangeLine{QStringLiteral("C1"), QStringLiteral("C1B"), 1, Money::fromYuan(2), 3}}));
        const QString pd = SaveStocktaking(db(), Ctx(), countDoc({countRow(QStringLiteral("C1"), QStringLiteral("C1B"), 20)}));
        // An assembly of 1 K1 from 12 C1.
        TSplitDoc split = splitDoc(true, 1, 12);
        split.StaffID.clear(); // a document saved without staff is still listed
        const QString cf = SaveSplit(db(), Ctx(), split);
        const QDate day(2026, 3, 5);
        // Dates wide enough to take in every document.
        const QDate all0(1900, 1, 1), all1(9999, 12, 31);
        const QString shop = QStringLiteral("001");
        // Results are filtered by kind, period, the fourth argument and storage. A day outside the
        // period, storage 002, or x as the fourth argument each empties the result.
        QCOMPARE(QueryStorageDocs(db(), TStorageDocKind::OtherChange, day, day, {}, shop).text(0, QStringLiteral("transcode")), qt);
        QCOMPARE(QueryStorageDocs(db(), TStorageDocKind::OtherChange, day.addDays(1), day.addDays(1), {}, shop).count(), 0);
        QCOMPARE(QueryStorageDocs(db(), TStorageDocKind::OtherChange, all0, all1, {}, QStringLiteral("002")).count(), 0);
        QCOMPARE(QueryStorageDocs(db(), TStorageDocKind::OtherChange, all0, all1, QStringLiteral("x"), shop).count(), 0);
        QCOMPARE(QueryStorageDocs(db(), TStorageDocKind::Stocktaking, all0, all1, {}, shop).text(0, QStringLiteral("transcode")), pd);
        const RowSet cfDocs = QueryStorageDocs(db(), TStorageDocKind::SplitAssembly, all0, all1, {}, shop);
        QCOMPARE(cfDocs.count(), 1);
        // The split document is listed under its main goods K1, with the assembly caption.
        QCOMPARE(cfDocs.text(0, QStringLiteral("goodsid")), QStringLiteral("K1"));
        QCOMPARE(cfDocs.text(0, QStringLiteral("transtype")), QStringLiteral("拆装【商品组装】"));
        const RowSet comp = StorageDocLines(db(), TStorageDocKind::SplitAssembly, cf);
        QCOMPARE(comp.count(), 1);
        // The component line of an assembly is the 12 bottles used up, stored negative.
        QCOMPARE(comp.value(0, QStringLiteral("num")).toDouble(), -12.0);
        const RowSet pdLines = StorageDocLines(db(), TStorageDocKind::Stocktaking, pd);
        QCOMPARE(pdLines.value(0, QStringLiteral("cycount")).toDouble(), -7.0);
        QCOMPARE(pdLines.text(0, QStringLiteral("goodsname")), QStringLiteral("商品C1"));
    }

    // The other-change screen by the keyboard: type, goods by simple code, quantity, F5.
    void otherChangeForm()
    {
        setStock(QStringLiteral("C2"), 10);
        TOtherBDFrm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *type = child<TLookupCombo>(form, "DBL_Type");
        // The quantity label follows the chosen type's direction: type 01 shows the stock-out
        // label, type 02 the stock-in one.
        QCOMPARE(child<QLabel>(form, "lblNum")->text(), QStringLiteral("出库数量："));
        type->setCurrentKey(QStringLiteral("02"));
        QCOMPARE(child<QLabel>(form, "lblNum")->text(), QStringLiteral("入库数量："));
        auto *name = child<QLineEdit>(form, "txtGoodsName");
        name->setFocus();
        // Lower-case simple code; Return looks it up and fills in the goods id.
        QTest::keyClicks(name, QStringLiteral("spc2"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(form, "txtGoodsID")->text(), QStringLiteral("C2"));
        auto *num = child<TNumberEdit>(form, "cneNum");
        num->setFocus();
        num->selectAll();
        QTest::keyClicks(num, QStringLiteral("3"));
        // Return in the quantity field adds the line.
        QTest::keyClick(num, Qt::Key_Return);
        QCOMPARE(form.Lines()->recordCount(), 1);
        // A negative quantity written into the line grid is rejected, and the line keeps 3.
        form.Lines()->setValue(0, QStringLiteral("num"), QStringLiteral("-4")); // refused: the 3 stays
        QCOMPARE(form.Lines()->value(0, QStringLiteral("num")).toDouble(), 3.0);
        {
            // One box, the save confirmation, is answered Yes; ending the block stops the
            // answering before the checks.
            Answers answers({QMessageBox::Yes});
            QTest::keyClick(&form, Qt::Key_F5);
            QTRY_COMPARE(answers.seen.size(), 1);
        }
        // A stock-in of 3 on 10 gives 13, and the lines are cleared for the next document.
        QCOMPARE(stock(QStringLiteral("C2")).toDouble(), 13.0);
        QCOMPARE(form.Lines()->recordCount(), 0);
        form.close();
    }

    // The query screen opens in the mode of its Tag with its caption, lists and shows lines.
    void queryForm()
    {
        setStock(QStringLiteral("C2"), 10);
        SaveStocktaking(db(), Ctx(), countDoc({countRow(QStringLiteral("C2"), QStringLiteral("C2B"), 4)}));
        TOtherStorageBDQueryFrm form;
        // Tag 1 opens the stocktaking query, as the caption shows.
        form.setTag(1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("库存盘点查询"));
        // Choosing the whole period disables the from date.
        form.Period()->setPeriod(TPeriodChooser::All);
        QVERIFY(!form.Period()->fromEdit()->isEnabled());
        form.Query();
        // One stocktaking document is listed, and its one line shows the count of 4.
        QCOMPARE(form.Documents()->model()->recordCount(), 1);
        QCOMPARE(form.Details()->model()->recordCount(), 1);
        QCOMPARE(form.Details()->model()->value(0, QStringLiteral("pdcount")).toDouble(), 4.0);
        form.close();
    }

    // Splitting 1 carton into 12 bottles and assembling them back; the main line carries the
    // opposite sign of the components, cost prices stay as they are.
    void splitAndAssembly_data()
    {
        QTest::addColumn<bool>("assembly");
        QTest::addColumn<double>("main");
        QTest::addColumn<double>("bottles");
        // K1 starts at 5 and C1 has no stock row. A split gives K1 4 and C1 12; an assembly gives
        // K1 6 and C1 -12.
        QTest::newRow("split") << false << 4.0 << 12.0;
        QTest::newRow("assembly") << true << 6.0 << -12.0;
    }
    void splitAndAssembly()
    {
        QFETCH(bool, assembly);
        QFETCH(double, main);
        QFETCH(double, bottles);
        setStock(QStringLiteral("K1"), 5);
        const QString code = SaveSplit(db(), Ctx(), splitDoc(assembly, 1, 12));
        // Unlike the stocktaking and other-change codes, the split code carries today's date
        // rather than the document's.
        QVERIFY(code.startsWith(QStringLiteral("CF") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + "01"));
        QCOMPARE(stock(QStringLiteral("K1")).toDouble(), main);
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), bottles);
        const RowSet lines = db().Query(QStringLiteral("select * from transdetail where transcode=:c order by ID"), SqlArgs{{"c", code}});
        QCOMPARE(lines.count(), 2);
        // In ID order, rebate 0 marks the main line and rebate 1 the component. The main line is
        // -1 on a split and +1 on an assembly, and the component has the opposite sign.
        QCOMPARE(lines.value(0, QStringLiteral("rebate")).toInt(), 0);
        QCOMPARE(lines.value(0, QStringLiteral("num")).toDouble(), assembly ? 1.0 : -1.0);
        QCOMPARE(Money::fromVariant(lines.value(0, QStringLiteral("nmoney"))), Money::fromYuan(assembly ? 24 : -24));
        QCOMPARE(lines.value(1, QStringLiteral("rebate")).toInt(), 1);
        QCOMPARE(lines.value(1, QStringLiteral("num")).toDouble(), bottles);
        // The head's type is the text SplitTransType gives for the mode.
        QCOMPARE(db().Scalar(QStringLiteral("select transtype from transinfo where transcode=:c"), SqlArgs{{"c", code}}).toString(),
                 SplitTransType(assembly));
        // K1's cost price is still 24 after the split or assembly.
        QCOMPARE(Money::fromVariant(db().Scalar(QStringLiteral("select costprice from goodsinfo where goodsid='K1'"))),
                 Money::fromYuan(24));

        // The same goods as main and component is refused, and so is a missing main goods, with a
        // message naming the mode.
        TSplitDoc same = splitDoc(assembly, 1, 1);
        same.Components.first().GoodsID = QStringLiteral("K1");
        QCOMPARE(CheckSplit(same)->message, QStringLiteral("商品相同不能操作！"));
        TSplitDoc noMain = splitDoc(assembly, 1, 1);
        noMain.Main.GoodsID.clear();
        QCOMPARE(CheckSplit(noMain)->message, assembly ? QStringLiteral("请选择待组装商品") : QStringLiteral("请选择待拆分商品"));
    }

    // The split screen by the keyboard: main goods and component found by simple code.
    void splitForm()
    {
        setStock(QStringLiteral("K1"), 2);
        TSAAFrm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *mainName = child<QLineEdit>(form, "txtMainName");
        auto *compName = child<QLineEdit>(form, "txtCompName");
        mainName->setFocus();
        // The main goods is found by its simple code, then the component. The component quantity
        // is set directly, and Add puts the line in the list.
        QTest::keyClicks(mainName, QStringLiteral("spk1"));
        QTest::keyClick(mainName, Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(form, "txtIDMain")->text(), QStringLiteral("K1"));
        compName->setFocus();
        QTest::keyClicks(compName, QStringLiteral("spc1"));
        QTest::keyClick(compName, Qt::Key_Return);
        child<TNumberEdit>(form, "cneNumComp")->setValue(12);
        child<QPushButton>(form, "btnAdd")->click();
        QCOMPARE(form.Lines()->recordCount(), 1);
        QTest::keyClick(&form, Qt::Key_F5);
        // QTRY waits until the save has stored the document and cleared the list.
        QTRY_COMPARE(form.Lines()->recordCount(), 0);
        // One carton split: K1 goes from 2 to 1 and C1 from 0 to 12.
        QCOMPARE(stock(QStringLiteral("K1")).toDouble(), 1.0);
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 12.0);
        form.close();
    }

    // A new database comes with change types of both directions and with incomes and
    // expenses, so a new store's first stock change and first expense need no setup first.
    void newDatabaseTypes()
    {
        // A separate, fresh database that initTestCase's inserts never touched, so only its own
        // default rows are seen.
        TestDb fresh;
        QSet<int> signs;
        for (const TChangeType &t : ChangeTypes(fresh.db()))
            signs << t.Sign();
        // Both signs are present: at least one stock-out type and one stock-in type.
        QCOMPARE(signs, (QSet<int>{-1, 1}));
        QVERIFY(!CostTypes(fresh.db(), 1).isEmpty());
        QVERIFY(!CostTypes(fresh.db(), -1).isEmpty());
    }

    // Quantities beyond what a store can type are refused with the field to correct before
    // anything is stored: no engine error, no overflow, the stock as it was.
    void quantityBounds_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("field"); // empty: stored
        // 1e7 is accepted and 1e9 refused; five decimals are refused too. field is the widget the
        // refusal points at: the grid for counts, change lines and components, and cneNumMain for
        // the split's main quantity.
        QTest::newRow("count at the bound") << "PD" << 1e7 << "";
        QTest::newRow("count 1e9") << "PD" << 1e9 << "DBGridEh1";
        QTest::newRow("count 1e13") << "PD" << 1e13 << "DBGridEh1";
        QTest::newRow("count 1e15") << "PD" << 1e15 << "DBGridEh1";
        QTest::newRow("count of five decimals") << "PD" << 1.23456 << "DBGridEh1";
        QTest::newRow("change at the bound") << "QT" << 1e7 << "";
        QTest::newRow("change 1e9") << "QT" << 1e9 << "DBGridEh1";
        QTest::newRow("change 1e15") << "QT" << 1e15 << "DBGridEh1";
        QTest::newRow("split main 1e9") << "CF main" << 1e9 << "cneNumMain";
        QTest::newRow("split component 1e15") << "CF component" << 1e15 << "DBGridEh1";
    }
    void quantityBounds()
    {
        QFETCH(QString, doc);
        QFETCH(double, qty);
        QFETCH(QString, field);
        setStock(QStringLiteral("C2"), 5);
        setStock(QStringLiteral("K1"), 5);
        // Each branch builds a document with qty in one place, checks it without saving, and keeps
        // a save call to try next.
        std::optional<TRefusal> refusal;
        std::function<QString()> save;
        if (doc == u"PD") {
            TStocktakingDoc d = countDoc({countRow(QStringLiteral("C2"), QStringLiteral("C2B"), 0)});
            // The count is set after countRow, so the line holds exactly the tested quantity.
            d.Rows.first().PDCount = qty;
            refusal = CheckStocktaking(d);
            save = [this, d] { return SaveStocktaking(db(), Ctx(), d); };
        } else if (doc == u"QT") {
            const TOtherChangeDoc d = changeDoc(QStringLiteral("02"),
                {TChangeLine{QStringLiteral("C2"), QStringLiteral("C2B"), 1, Money::fromYuan(3), qty}});
            refusal = CheckOtherChange(d);
            save = [this, d] { return SaveOtherChange(db(), Ctx(), d); };
        } else {
            const bool main = doc == u"CF main";
            // CF main puts qty on the main goods and 1 on the component; CF component does the
            // reverse.
            const TSplitDoc d = splitDoc(false, main ? qty : 1, main ? 1 : qty);
            refusal = CheckSplit(d);
            save = [this, d] { return SaveSplit(db(), Ctx(), d); };
        }
        QCOMPARE(refusal.has_value(), !field.isEmpty());
        if (!refusal) {
            // An accepted document must save and return a code.
            QVERIFY(!save().isEmpty());
            return;
        }
        QCOMPARE(refusal->field, field);
        // The save refuses the same document by itself, and nothing is stored: no head, and C2 and
        // K1 still at 5.
        QVERIFY_THROWS_EXCEPTION(TRefused, save());
        QCOMPARE(count(QStringLiteral("transinfo")), 0);
        QCOMPARE(stock(QStringLiteral("C2")).toDouble(), 5.0);
        QCOMPARE(stock(QStringLiteral("K1")).toDouble(), 5.0);
    }

    // A code that finds nothing says so on every storage screen, as the purchase screen does,
    // instead of looking like a scanner that does not work.
    void unmatchedScan_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("edit");
        QTest::newRow("stocktaking") << 0 << "txtGoodsName";
        QTest::newRow("other change") << 1 << "txtGoodsName";
        QTest::newRow("split, main goods") << 2 << "txtMainName";
        QTest::newRow("split, component") << 2 << "txtCompName";
    }
    void unmatchedScan()
    {
        QFETCH(int, screen);
        QFETCH(QString, edit);
        // All three screens are dialogs, so one owning pointer serves each row.
        std::unique_ptr<QDialog> form;
        if (screen == 0)
            form = std::make_unique<TInventoryFrm>();
        else if (screen == 1)
            form = std::make_unique<TOtherBDFrm>();
        else
            form = std::make_unique<TSAAFrm>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *name = form->findChild<QLineEdit *>(edit);
        QVERIFY(name);
        name->setFocus();
        // Digits that match no barcode or code of the fixture goods.
        QTest::keyClicks(name, QStringLiteral("6999999999999"));
        {
            Answers answers({QMessageBox::Ok});
            QTest::keyClick(name, Qt::Key_Return);
            // Exactly one box, saying no record was found.
            QTRY_COMPARE(answers.seen, QStringList{QStringLiteral("查无此记录！")});
        }
        // Focus comes back to the same edit after the box.
        QCOMPARE(form->focusWidget(), name); // ready for the next scan
        form->close();
    }

    // A store without change types is asked to add one when it wants a line, rather than
    // refused with a list that has nothing to choose.
    void otherChangeWithoutTypes()
    {
        // The shared change types are saved before all of them are deleted. The guard writes them
        // back when the test leaves, even through a failed check.
        const RowSet kept = db().Query(QStringLiteral("select * from StorageChangeType"));
        db().Exec(QStringLiteral("delete from StorageChangeType"));
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < kept.count(); ++i)
                db().Exec(QStringLiteral("insert into StorageChangeType(SChangeID,SChange,SCInOut) values(:i,:n,:d)"),
                          SqlArgs{{"i", kept.value(i, 0)}, {"n", kept.value(i, 1)}, {"d", kept.value(i, 2)}});
        });
        setStock(QStringLiteral("C2"), 10);
        TOtherBDFrm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *name = child<QLineEdit>(form, "txtGoodsName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("spc2"));
        QTest::keyClick(name, Qt::Key_Return);
        {
            Answers answers({QMessageBox::No});
            // Adding a line with goods chosen but no types asks whether to add one. Answering No
            // leaves the list empty and the add-type button visible.
            child<QPushButton>(form, "btnAdd")->click();
            QTRY_COMPARE(answers.seen, QStringList{QStringLiteral("还没有库存变动类型（如报损、报溢），现在添加吗？")});
        }
        QCOMPARE(form.Lines()->recordCount(), 0);
        QVERIFY(child<QPushButton>(form, "btnAddType")->isVisible());
        form.close();
    }

    // The stocktaking is saved with F5 while a count is still being typed into the grid: the
    // count is taken and the document stored.
    void inventorySavedWithF5FromTheGrid()
    {
        setStock(QStringLiteral("C2"), 3);
        TInventoryFrm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Category 01 loads C2, the only goods filed in 01 with stock in 001.
        form.BatchFill(QStringLiteral("01"));
        QCOMPARE(form.List()->rowCount(), 1);
        QTableView *grid = form.Grid();
        grid->setFocus();
        grid->setCurrentIndex(form.List()->index(0, TCountListModel::PDCount));
        // Typing into the current cell opens an editor inside the grid, and that editor takes the
        // focus.
        QTest::keyClicks(grid, QStringLiteral("7"));
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
        {
            Answers answers({QMessageBox::Yes, QMessageBox::No});
            // F5 reaches the form from the open editor, and the typed 7 is taken before the save.
            // The two boxes are the confirmation, answered Yes, and the print question, answered
            // No.
            QTest::keyClick(editor, Qt::Key_F5);
            QTRY_COMPARE(answers.seen.size(), 2);
        }
        QCOMPARE(stock(QStringLiteral("C2")).toDouble(), 7.0);
        QCOMPARE(form.List()->rowCount(), 0);
        form.close();
    }

    // After any run of purchases, sales, returns, stocktakings, other changes, splits,
    // assemblies and removals, each goods item's stock equals the sum of its movements as the
    // tracking screen lists them.
    void stockEqualsMovements()
    {
        // A fixed seed makes every run draw the same sequence of operations.
        QRandomGenerator rnd(20261214);
        const QStringList stocked{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("K1")};
        // C1 is moved in cartons half the time, so unit rates enter the movements.
        const auto pickUnit = [&](const QString &gid) -> std::pair<QString, double> {
            if (gid == u"C1" && rnd.bounded(2))
                return {QStringLiteral("C1X"), 12.0};
            return {gid + QStringLiteral("B"), 1.0};
        };
        QStringList storageDocs;
        QMap<QString, int> kinds;
        for (int step = 0; step < 60; ++step) {
            // op 0 to 3 are settlements, 4 a stocktaking, 5 an other change, 6 a split or
            // assembly, and 7 the removal of a stored storage document, if any remain.
            const int op = rnd.bounded(8);
            const QString gid = stocked.at(rnd.bounded(stocked.size()));
            const auto [unitCode, rate] = pickUnit(gid);
            const double qty = 1 + rnd.bounded(5);
            if (op <= 1 || op == 2 || op == 3) {
                // purchase, purchase return, sale, sales return through the settlement's save
                static const SettleKind kindOf[] = {SettleKind::Purchase, SettleKind::PurchaseReturn, SettleKind::Sale,
                                             SettleKind::SaleReturn};
                TSettleInput in;
                in.ReckonType = kindOf[op];
                // Odd ops, the two returns, get sign -1.
                in.Sign = op % 2 ? -1 : 1;
                const bool purchase = op <= 1;
                // Only purchases get a bill number from NewTransCode for today: CT for the return
                // and CG otherwise.
                in.BillNo = purchase ? NewTransCode(db(), op ? QStringLiteral("CT") : QStringLiteral("CG"),
                                                    QDate::currentDate(), QStringLiteral("01"))
                                     : QString();
                TSettleLine l;
                l.GoodsID = gid;
                l.GUinCode = unitCode;
                l.CRates = rate;
                l.GoodsPrice = Money::fromYuan(3);
                l.RePrice = l.GoodsPrice;
                l.CostPrice = Money::fromYuan(2);
                l.Num = qty;
                l.NMoney = Money::fromYuan(3).times(qty);
                in.Lines << l;
                in.BillMoney = l.NMoney;
                in.StorageID = QStringLiteral("001");
                // Purchases go to supplier S1; sales go to the customer id 00000000 with DefMem
                // set.
                in.CSID = purchase ? QStringLiteral("S1") : QStringLiteral("00000000");
                in.DefMem = !purchase;
                in.StaffID = QStringLiteral("01");
                in.TransDate = NowText();
                // Paid in full in cash, matching the bill amount.
                in.Payments << TSettlePayment{QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, {}};
                in.OperID = QStringLiteral("001");
                in.LocalFlag = QStringLiteral("01");
                SaveSettlement(db(), in);
                kinds[QStringLiteral("goods")]++;
            } else if (op == 4) {
                // Counts from 0 to 19 in the unit drawn.
                TCountRow r = countRow(gid, unitCode, rnd.bounded(20));
                storageDocs << SaveStocktaking(db(), Ctx(), countDoc({r}));
                kinds[QStringLiteral("PD")]++;
            } else if (op == 5) {
                storageDocs << SaveOtherChange(db(), Ctx(), changeDoc(rnd.bounded(2) ? QStringLiteral("01") : QStringLiteral("02"),
                    {TChangeLine{gid, unitCode, rate, Money::fromYuan(1), qty}}));
                kinds[QStringLiteral("QT")]++;
            } else if (op == 6) {
                // Splits always use K1 and C1, whatever gid was drawn: qty cartons against 12 ×
                // qty bottles.
                storageDocs << SaveSplit(db(), Ctx(), splitDoc(rnd.bounded(2), qty, qty * 12));
                kinds[QStringLiteral("CF")]++;
            } else if (!storageDocs.isEmpty()) {
                // A random remaining document is removed; takeAt drops it from the list so it
                // cannot be removed twice.
                RemoveStorageDoc(db(), Ctx(), storageDocs.takeAt(rnd.bounded(storageDocs.size())), QStringLiteral("核对"));
                kinds[QStringLiteral("removed")]++;
            }
        }
        // All five kinds must have occurred at least once, or the run proves little; the message
        // lists the kinds that did.
        QVERIFY2(kinds.size() == 5, qPrintable(QStringList(kinds.keys()).join(u',')));
        for (const QString &gid : stocked) {
            // Movements of all time in storage 001, as the tracking query returns them.
            const RowSet moves = GoodsMovements(db(), gid, QDate(1900, 1, 1), QDate(9999, 12, 31), QStringLiteral("001"));
            double sum = 0;
            for (int i = 0; i < moves.count(); ++i)
                sum += moves.value(i, QStringLiteral("num")).toDouble();
            // The sum is rounded to six decimals so that float error from adding doubles does not
            // fail the comparison.
            QCOMPARE(stock(gid).toDouble(), RoundDecimals(6, sum));
        }
    }

    // The stocktaking screen: a batch fill, a count typed into the grid, a refused count, the
    // save with its confirmation, and a new document after it.
    void inventoryForm()
    {
        setStock(QStringLiteral("C1"), 10);
        setStock(QStringLiteral("C2"), 3);
        TInventoryFrm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A new stocktaking number is built from today's date.
        QVERIFY(form.BillNo().startsWith(QStringLiteral("PD") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + "01"));
        // An empty category takes all eligible goods: C1 and C2.
        form.BatchFill({});
        QCOMPARE(form.List()->rowCount(), 2);
        QTableView *grid = form.Grid();
        grid->setFocus();
        grid->setCurrentIndex(form.List()->index(0, TCountListModel::PDCount));
        // Row 0 is C1; Return commits the 8 and moves to the next row.
        QTest::keyClicks(grid, QStringLiteral("8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(form.List()->row(0).PDCount, 8.0);
        QTRY_COMPARE(grid->currentIndex().row(), 1);
        // Text is refused as a count.
        QVERIFY(!form.List()->setData(form.List()->index(1, TCountListModel::PDCount), QStringLiteral("x")));
        {
            // Yes confirms the save, and No declines printing.
            Answers answers({QMessageBox::Yes, QMessageBox::No});
            QTest::keyClick(&form, Qt::Key_F5);
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(1), QStringLiteral("单据保存完成，是否打印？"));
        }
        // C1 was counted at 8; C2, left at its uncounted 0, drops from 3 to 0.
        QCOMPARE(stock(QStringLiteral("C1")).toDouble(), 8.0);
        QCOMPARE(stock(QStringLiteral("C2")).toDouble(), 0.0);
        // The list is emptied, ready for a new document.
        QCOMPARE(form.List()->rowCount(), 0);
        form.close();
    }
};

// Creates the application object the screens need, then runs the test slots.
QTEST_MAIN(TestStorageDocs)
#include "tst_storagedocs.moc"
