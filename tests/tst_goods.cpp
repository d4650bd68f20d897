// Goods items and their units: numbering, checks, the one-transaction save, deleting, the list
// query, and the goods list, goods editor and unit dialog driven on the offscreen platform.
#include "GoodsRules.h"
#include "DataGrid.h"
#include "GridModel.h"
#include "MoneyEdit.h"
#include "NumberEdit.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pCommonUI.h"
#include "pGoodsBrowser.h"
#include "pGoodsEdit.h"
#include "pGoodsMng.h"
#include "pGoodsUnitPriceEdit.h"
#include "pKernel.h"
#include "pSysConfCls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers every message box: notes its text and presses Yes when it has one (or No when told
// so), else its first button.
// The shared answerer, noting boxes the way these checks compare them.
class BoxCatcher : public BoxAnswerer {
public:
    // Answers Yes unless told otherwise. TitleText makes each noted box read as its title, a bar
    // and its text, which is the form hint() builds for the comparisons below.
    explicit BoxCatcher(bool answerYes = true) : BoxAnswerer(answerYes, TitleText) {}
};

// Builds the entry a noted box is expected to leave in seen. For example, hint("X") gives
// "系统提示|X", the title every refusal in these checks carries.
QString hint(const QString &text) { return u"系统提示|"_s + text; }


// Builds one unit row. The retail price comes as Latin-1 text so that a value like "3.5" goes
// through Money::fromString exactly. saleprice2 copies the retail price, so member and retail
// start equal; with no retail text given, both are 0.
TGoodsUnit unit(const QString &name, double rate, int isbase, const QString &barcode = {}, const char *retail = "0")
{
    TGoodsUnit u;
    u.unit = name;
    u.crates = rate;
    u.isbase = isbase;
    u.barcode = barcode;
    u.saleprice1 = Money::fromString(QString::fromLatin1(retail));
    u.saleprice2 = u.saleprice1;
    return u;
}

// Three units: the base unit 瓶 at rate 1 and retail 3.5, 箱 at rate 24 and retail 80, and 件 at rate
// 12 and retail 0. Category 01 is inserted once in initTestCase and never deleted, so every test
// can save this item. The simple code is proposed from the name, which simpleCodeProposal expects
// to be KKKL500ML.
TGoodsInput sampleGoods(const QString &id)
{
    TGoodsInput g;
    g.goodsid = id;
    g.goodsname = u"可口可乐500ml"_s;
    g.simplecode = ProposeSimpleCode(g.goodsname);
    g.categoryid = u"01"_s;
    g.costprice = Money::fromString(u"2.1");
    g.mincount = 5;
    g.units << unit(u"瓶"_s, 1, 1, {}, "3.5") << unit(u"箱"_s, 24, 0, {}, "80") << unit(u"件"_s, 12, 0);
    return g;
}

} // namespace

// Each test starts with no goods, units or document rows, because init() runs before each one (and
// before each data row). The categories from initTestCase stay for the whole run.
class TstGoods : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void unitCodesOfNewItem();
    void unitAddedToStoredItemTakesNextSerial();
    void nextGoodsID_data();
    void nextGoodsID();
    void simpleCodeProposal();
    void refusals_data();
    void refusals();
    void failingSaveLeavesNothing();
    void deleteChecks();
    void search();
    void browserReadsPages();

    void editorAddSaves();
    void editorTakesCategoryDefaults();
    void editorRefusesAndKeepsInput();
    void editorSavesOnF5();
    void editorEditSavesAndCloses();
    void unitDialog();
    void unitDialogEnterKeepsTypedPrices();
    void goodsList();

private:
    // Runs a scalar query and reads it as an int; a NULL or non-numeric result becomes 0 through
    // QVariant::toInt.
    int count(const QString &sql, const SqlArgs &params = {});
    // Records one document line on the given unit code, so the goods item and that unit count as
    // used by a document.
    void useDocument(const QString &goodsID, const QString &guincode);

    // Owns the test database for the whole run; every helper and test reaches it through
    // m_t->db().
    std::unique_ptr<TestDb> m_t;
};

void TstGoods::initTestCase()
{
    // The global DBOperator is pointed at the same connection, so forms that open DBOperator()
    // themselves read and write this test database.
    m_t = std::make_unique<TestDb>();
    DBOperator().setConnectionName(m_t->connectionName());
    // The local flag 01 makes new numbers start with 1. This is why the editor proposes 1001 on an
    // empty table, as the "no goods" row of nextGoodsID_data expects.
    HostState().CurLocalFlag = u"01"_s;
    SysConf().setCurrencyDecimal(2);
    SysConf().setAmountDecimal(2);
    TDBOperator &db = m_t->db();
    // Parent "0" marks a top-level category. 0101 (饮料) hangs under 01 (食品), so a filter on 01 also
    // reaches goods filed under 0101.
    const QString sql = u"insert into goodscategory(categoryid,category,parentid,dspidx) values(:i,:n,:p,0)"_s;
    db.Exec(sql, {{"i", u"01"_s}, {"n", u"食品"_s}, {"p", u"0"_s}});
    db.Exec(sql, {{"i", u"0101"_s}, {"n", u"饮料"_s}, {"p", u"01"_s}});
    db.Exec(sql, {{"i", u"02"_s}, {"n", u"日用品"_s}, {"p", u"0"_s}});
}

void TstGoods::init()
{
    // Documents go first, then units, then goods, so no row that names a goods item outlives it
    // during the clean-up. Categories are left alone.
    TDBOperator &db = m_t->db();
    db.Exec(u"delete from transdetail"_s);
    db.Exec(u"delete from goodsunitdetail"_s);
    db.Exec(u"delete from goodsinfo"_s);
}

int TstGoods::count(const QString &sql, const SqlArgs &params)
{
    return m_t->db().Scalar(sql, params).toInt();
}

void TstGoods::useDocument(const QString &goodsID, const QString &guincode)
{
    // A fixed document code with num and factnum of 1 is enough to make CanDeleteGoods and
    // UnitInUse see the item as used.
    m_t->db().Exec(u"insert into transdetail(transcode,goodsid,guincode,num,factnum) values('CG13082801001',:g,:u,1,1)"_s,
                   {{"g", goodsID}, {"u", guincode}});
}

// ---- Rules ------------------------------------------------------------------------------

void TstGoods::unitCodesOfNewItem()
{
    TDBOperator &db = m_t->db();
    TGoodsInput g = sampleGoods(u"0005"_s);
    g.ischange = true;
    g.ichange = 30;
    // SaveGoods returns an empty optional when it saves and a TRefusal when it refuses, so
    // !SaveGoods(...) asserts a successful save.
    QVERIFY(!SaveGoods(db, g));

    // Unit codes are the goods number followed by a two-digit serial in list order: 0005 plus 01,
    // 02, 03 gives 000501, 000502, 000503.
    const RowSet units =
        db.Query(u"select guincode,unit,isbase,CRates,saleprice1,saleprice4 from goodsunitdetail where goodsid='0005' order by guincode"_s);
    QCOMPARE(units.count(), 3);
    const QStringList codes{u"000501"_s, u"000502"_s, u"000503"_s};
    const QStringList names{u"瓶"_s, u"箱"_s, u"件"_s};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(units.text(r, u"guincode"_s), codes[r]);
        QCOMPARE(units.text(r, u"unit"_s), names[r]);
        QCOMPARE(units.value(r, u"isbase"_s).toInt(), r == 0 ? 1 : 0);
        // saleprice4 is never set by unit(), so it is stored as a zero Money for every unit.
        QCOMPARE(Money::fromVariant(units.value(r, u"saleprice4"_s)), Money());
    }
    // The rate column is read through Money::fromVariant, so a rate of 24 compares equal to
    // Money::fromYuan(24).
    QCOMPARE(Money::fromVariant(units.value(1, u"CRates"_s)), Money::fromYuan(24));
    QCOMPARE(Money::fromVariant(units.value(1, u"saleprice1"_s)), Money::fromYuan(80));

    const RowSet info = db.Query(u"select * from goodsinfo where goodsid='0005'"_s);
    QCOMPARE(info.text(0, u"goodsname"_s), u"可口可乐500ml"_s);
    QCOMPARE(info.text(0, u"simplecode"_s), u"KKKL500ML"_s);
    QCOMPARE(info.text(0, u"categoryid"_s), u"01"_s);
    QCOMPARE(Money::fromVariant(info.value(0, u"costprice"_s)), Money::fromString(u"2.1"));
    QCOMPARE(info.value(0, u"mincount"_s).toDouble(), 5.0);
    // isstorage is not set by sampleGoods, so 1 is the default the input carries;
    // editorEditSavesAndCloses sets it to 0 explicitly.
    QCOMPARE(info.value(0, u"isstorage"_s).toInt(), 1);
    // No supplier is given, so supplierid is stored empty and suptc as zero.
    QCOMPARE(info.text(0, u"supplierid"_s), QString());
    QCOMPARE(Money::fromVariant(info.value(0, u"suptc"_s)), Money());
    QCOMPARE(info.value(0, u"ischange"_s).toInt(), 1);
    QCOMPARE(info.value(0, u"ichange"_s).toInt(), 30);
    QCOMPARE(info.value(0, u"isstop"_s).toInt(), 0);
}

void TstGoods::unitAddedToStoredItemTakesNextSerial()
{
    TDBOperator &db = m_t->db();
    // With no units stored, the largest serial is 0 and the next code is the goods number plus 01.
    QCOMPARE(GetInCode(db, u"3001"_s), 0);
    QCOMPARE(NextUnitCode(db, u"3001"_s), u"300101"_s);

    // Stored codes ending in 01 and 03 (02 was deleted once); the base unit marked -1 by older data.
    QVERIFY(!SaveGoods(db, sampleGoods(u"3001"_s)));
    // After this delete the stored serials are 01 and 03. GetInCode reports 3, the largest serial,
    // not the count of 2, so new units never reuse a code that is still stored.
    db.Exec(u"delete from goodsunitdetail where guincode='300102'"_s);
    // isbase -1 stands for the base-unit mark as older data stored it; LoadGoods must still find
    // this row as the base.
    db.Exec(u"update goodsunitdetail set isbase=-1 where guincode='300101'"_s);
    QCOMPARE(GetInCode(db, u"3001"_s), 3);

    std::optional<TGoodsInput> g = LoadGoods(db, u"3001"_s);
    QVERIFY(g);
    // Only 瓶 (01) and 件 (03) are left after the delete.
    QCOMPARE(g->units.size(), 2);
    // baseRow() finds the -1 row, and the loaded input reports it with isbase 1, so the editor's
    // base-unit logic sees a normal base unit.
    const int base = g->baseRow();
    QVERIFY(base >= 0);
    QCOMPARE(g->units[base].unit, u"瓶"_s);
    QCOMPARE(g->units[base].isbase, 1);
    g->units[base].saleprice1 = Money::fromYuan(4);
    // The two new units take 04 and 05, continuing after the largest stored serial 03; the gap at
    // 02 is not filled.
    g->units << unit(u"盒"_s, 6, 0) << unit(u"托"_s, 480, 0);
    QVERIFY(!SaveGoods(db, *g));

    const RowSet units = db.Query(u"select guincode,unit,isbase,saleprice1 from goodsunitdetail where goodsid='3001' order by guincode"_s);
    QStringList seen;
    for (int r = 0; r < units.count(); ++r)
        seen << units.text(r, u"guincode"_s) + u'=' + units.text(r, u"unit"_s);
    QCOMPARE(seen, (QStringList{u"300101=瓶"_s, u"300103=件"_s, u"300104=盒"_s, u"300105=托"_s}));
    // A stored unit keeps its code and its base mark as stored.
    QCOMPARE(units.value(0, u"isbase"_s).toInt(), -1);
    // The price change on the loaded base unit is written into its stored row, 300101, and not
    // into a new row.
    QCOMPARE(Money::fromVariant(units.value(0, u"saleprice1"_s)), Money::fromYuan(4));
    // Past 99 the serial keeps all its digits: 100 becomes "100" and is not cut to two.
    QCOMPARE(UnitSerialText(100), u"100"_s);
}

void TstGoods::nextGoodsID_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    // With flag 01 and no goods, the first number is the prefix 1 followed by 001.
    QTest::newRow("no goods") << u"01"_s << QStringList{} << u"1001"_s;
    // The next number after 1999 would be 2000, which leaves the prefix 1, so the number grows to
    // 11000 and keeps it.
    QTest::newRow("after 1999") << u"01"_s << QStringList{u"1999"_s} << u"11000"_s;
    // A flag that is not a number behaves here like prefix 1: the stored 1005 leads to 1006.
    QTest::newRow("flag not a number") << u"AB"_s << QStringList{u"1005"_s} << u"1006"_s;
    // With flag 02 only numbers starting with 2 are considered: 2010 is the largest, giving 2011,
    // and 1999 is ignored.
    QTest::newRow("own prefix only") << u"02"_s << QStringList{u"2005"_s, u"2010"_s, u"1999"_s} << u"2011"_s;
    // Numbers that are not all digits, such as 1A-7, and the bare "1" are skipped, so 1003 is the
    // largest and 1004 follows.
    QTest::newRow("imported numbers with letters") << u"01"_s << QStringList{u"1A-7"_s, u"1003"_s, u"1"_s} << u"1004"_s;
}

void TstGoods::nextGoodsID()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    for (const QString &id : stored)
        m_t->db().Exec(u"insert into goodsinfo(goodsid,goodsname,categoryid) values(:g,'x','01')"_s, {{"g", id}});
    QCOMPARE(NextGoodsID(m_t->db(), flag), expected);
}

void TstGoods::simpleCodeProposal()
{
    // Each Chinese character gives its upper-case initial, and latin letters and digits are kept
    // upper-cased: 可口可乐 gives KKKL, and 500ml gives 500ML.
    QCOMPARE(ProposeSimpleCode(u"可口可乐500ml"_s), u"KKKL500ML"_s);
    // Punctuation is dropped: the hyphen in A-4 disappears, and 纸 gives Z.
    QCOMPARE(ProposeSimpleCode(u"A-4纸"_s), u"A4Z"_s);
    QCOMPARE(ProposeSimpleCode(QString()), QString());
}

void TstGoods::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    // The row column matters only when the field is the unit grid; for any other field the
    // expected row is -1.
    const QString grid = GoodsField::Units;
    QTest::newRow("empty name") << u"name"_s << u"请填写商品名称！"_s << GoodsField::Name << -1;
    QTest::newRow("empty number") << u"number"_s << u"请填写商品编号！"_s << GoodsField::Number << -1;
    QTest::newRow("no base unit") << u"nobase"_s << u"基本单位不能为空！"_s << GoodsField::BaseUnit << -1;
    QTest::newRow("blank base unit") << u"blankbase"_s << u"基本单位不能为空！"_s << GoodsField::BaseUnit << -1;
    QTest::newRow("no category") << u"category"_s << u"请选择商品类别！"_s << GoodsField::Category << -1;
    QTest::newRow("exchange for 0 points") << u"points"_s << u"兑换积分不能为 0 ！"_s << GoodsField::ExchangePoints << -1;
    // Surrounding spaces are trimmed before the number check, so " 2001 " collides with the stored
    // 2001.
    QTest::newRow("number in use") << u"usednumber"_s << u"商品编号已经存在，请更换！"_s << GoodsField::Number << -1;
    // "12" has two characters and is refused; a number must be longer than 2.
    QTest::newRow("two-character number") << u"short"_s << u"商品编号长度必须大于2！"_s << GoodsField::Number << -1;
    QTest::newRow("number with letters") << u"letters"_s << u"商品编号只能由数字组成！"_s << GoodsField::Number << -1;
    QTest::newRow("negative cost price") << u"cost"_s << u"价格不能为负数！"_s << GoodsField::CostPrice << -1;
    QTest::newRow("two base units") << u"twobase"_s << u"商品只能有一个基本单位！"_s << GoodsField::BaseUnit << -1;
    // Box and box are the same unit ignoring case; the refusal points at the later row, 2.
    QTest::newRow("unit twice, other case") << u"unitcase"_s << u"该单位已经存在！"_s << grid << 2;
    QTest::newRow("unit without name") << u"unitname"_s << u"请填写商品单位！"_s << grid << 2;
    QTest::newRow("rate 0") << u"rate0"_s << u"换算率必须大于0！"_s << grid << 1;
    QTest::newRow("negative rate") << u"rateneg"_s << u"换算率必须大于0！"_s << grid << 1;
    QTest::newRow("negative price") << u"price"_s << u"价格不能为负数！"_s << grid << 2;
    QTest::newRow("negative base price") << u"baseprice"_s << u"价格不能为负数！"_s << GoodsField::Retail << -1;
    // The barcode belongs to unit 箱 of item 2001, saved at the start of each run, so the message
    // names 2001.
    QTest::newRow("barcode of another item") << u"barcode"_s << u"条码“6900000000017”已被商品“2001”使用，请更换！"_s
                                             << grid << 2;
    QTest::newRow("barcode twice in the item") << u"barcodetwice"_s << u"条码“6911”在本商品中重复，请更换！"_s
                                               << grid << 2;
    QTest::newRow("base barcode of another item") << u"basebarcode"_s
                                                  << u"条码“6900000000017”已被商品“2001”使用，请更换！"_s
                                                  << GoodsField::Barcode << -1;
}

// Each refusal names its text and the editor input that gets the focus (a unit other than the
// base unit: the unit grid at its row).
void TstGoods::refusals()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(int, row);
    TDBOperator &db = m_t->db();
    // Item 2001 is saved first with barcode 6900000000017 on its 箱 unit. It gives the "number in
    // use" and barcode rows something to collide with, and it is the only item present when the
    // refused save is checked.
    TGoodsInput other = sampleGoods(u"2001"_s);
    other.units[1].barcode = u"6900000000017"_s;
    QVERIFY(!SaveGoods(db, other));

    // Each data row changes a single thing in an otherwise valid 2002, so the one refusal expected
    // is caused by that change.
    TGoodsInput g = sampleGoods(u"2002"_s);
    if (change == u"name") g.goodsname = u"  "_s;
    else if (change == u"number") g.goodsid = QString();
    else if (change == u"nobase") g.units[0].isbase = 0;
    else if (change == u"blankbase") g.units[0].unit = u" "_s;
    else if (change == u"category") g.categoryid = QString();
    else if (change == u"points") { g.ischange = true; g.ichange = 0; }
    else if (change == u"usednumber") g.goodsid = u" 2001 "_s;
    else if (change == u"short") g.goodsid = u"12"_s;
    else if (change == u"letters") g.goodsid = u"20A2"_s;
    else if (change == u"twobase") g.units[2].isbase = 1;
    else if (change == u"unitcase") { g.units[1].unit = u"Box"_s; g.units[2].unit = u"box"_s; }
    else if (change == u"unitname") g.units[2].unit = QString();
    else if (change == u"rate0") g.units[1].crates = 0;
    else if (change == u"rateneg") g.units[1].crates = -24;
    else if (change == u"price") g.units[2].lowestprice = Money::fromString(u"-0.01");
    else if (change == u"barcode") g.units[2].barcode = u"6900000000017"_s;
    else if (change == u"barcodetwice") { g.units[0].barcode = u"6911"_s; g.units[2].barcode = u"6911"_s; }
    else if (change == u"cost") g.costprice = Money::fromString(u"-1");
    else if (change == u"baseprice") g.units[0].saleprice1 = Money::fromString(u"-1");
    else if (change == u"basebarcode") g.units[0].barcode = u"6900000000017"_s;

    // The refusal carries the message text, the editor field to focus and, for the unit grid, the
    // row index within units.
    const std::optional<TRefusal> refused = SaveGoods(db, g);
    QVERIFY(refused);
    QCOMPARE(refused->message, message);
    QCOMPARE(refused->field, field);
    QCOMPARE(refused->row, field == GoodsField::Units ? row : -1);
    // Nothing of 2002 reaches the database: one goods row and three units, all from 2001.
    QCOMPARE(count(u"select count(*) from goodsinfo"_s), 1);
    QCOMPARE(count(u"select count(*) from goodsunitdetail"_s), 3);
}

void TstGoods::failingSaveLeavesNothing()
{
    TDBOperator &db = m_t->db();
    // A unit code already taken makes the second unit insert fail after the goods row is in.
    QVERIFY(!SaveGoods(db, sampleGoods(u"7777"_s)));
    // Renaming 777702 to 888802 makes the code that the second unit of 8888 will get already
    // taken, so its insert fails after the goods row and the first unit went in.
    db.Exec(u"update goodsunitdetail set guincode='888802' where guincode='777702'"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, SaveGoods(db, sampleGoods(u"8888"_s)));
    // Both counts of 0 show that the goods row and unit 888801 written before the failure were
    // rolled back with it.
    QCOMPARE(count(u"select count(*) from goodsinfo where goodsid='8888'"_s), 0);
    QCOMPARE(count(u"select count(*) from goodsunitdetail where goodsid='8888'"_s), 0);
    // The transaction is closed after the exception, so later statements on this connection do not
    // run inside a dead transaction.
    QVERIFY(!db.InTransaction());

    // The same on an update: the unit rows written before the failure are gone too.
    std::optional<TGoodsInput> g = LoadGoods(db, u"7777"_s);
    QVERIFY(g);
    g->goodsname = u"改过的名字"_s;
    g->units[0].unit = QString(21, u'x'); // longer than the column holds
    QVERIFY_THROWS_EXCEPTION(DbError, SaveGoods(db, *g));
    // The old name proves that the goods row update done before the failing unit write was undone
    // as well.
    QCOMPARE(db.Scalar(u"select goodsname from goodsinfo where goodsid='7777'"_s).toString(), u"可口可乐500ml"_s);
}

void TstGoods::deleteChecks()
{
    TDBOperator &db = m_t->db();
    QVERIFY(!SaveGoods(db, sampleGoods(u"4001"_s)));
    QVERIFY(!SaveGoods(db, sampleGoods(u"4002"_s)));
    // Item 4001 gets a document on its 箱 unit (400102); 4002 stays unused.
    useDocument(u"4001"_s, u"400102"_s);

    QVERIFY(!CanDeleteGoods(db, u"4001"_s));
    QVERIFY(CanDeleteGoods(db, u"4002"_s));
    // Only the unit the document names counts as in use; 400103 of the same item does not.
    QVERIFY(UnitInUse(db, u"4001"_s, u"400102"_s));
    QVERIFY(!UnitInUse(db, u"4001"_s, u"400103"_s));

    DeleteGoods(db, u"4002"_s);
    QCOMPARE(count(u"select count(*) from goodsinfo where goodsid='4002'"_s), 0);
    QCOMPARE(count(u"select count(*) from goodsunitdetail where goodsid='4002'"_s), 0);
    // Deleting 4002 takes its units with it and leaves all three units of 4001.
    QCOMPARE(count(u"select count(*) from goodsunitdetail where goodsid='4001'"_s), 3);
}

void TstGoods::search()
{
    TDBOperator &db = m_t->db();
    TGoodsInput cola = sampleGoods(u"5001"_s);
    // The three items differ in category (0101, 02, 01), in stop state (only 5003 is stopped) and
    // in barcode (only 5001 has one), so each query below picks a distinct subset.
    cola.categoryid = u"0101"_s;
    cola.units[0].barcode = u"6901234567892"_s;
    QVERIFY(!SaveGoods(db, cola));
    TGoodsInput soap = sampleGoods(u"5002"_s);
    soap.goodsname = u"舒肤佳香皂"_s;
    soap.simplecode = ProposeSimpleCode(soap.goodsname);
    soap.categoryid = u"02"_s;
    QVERIFY(!SaveGoods(db, soap));
    TGoodsInput stopped = sampleGoods(u"5003"_s);
    stopped.goodsname = u"可乐停产款"_s;
    stopped.simplecode = ProposeSimpleCode(stopped.goodsname);
    stopped.isstop = true;
    QVERIFY(!SaveGoods(db, stopped));

    auto ids = [&](const QString &text, const QString &category, TGoodsState state) {
        const RowSet rs = SearchGoods(db, text, category, state);
        QStringList out;
        for (int r = 0; r < rs.count(); ++r)
            out << rs.text(r, u"goodsid"_s).trimmed();
        return out;
    };
    const QString all = u"%"_s;
    // The lower-case kkkl matches the stored KKKL. 5003's simple code comes from its own name, and
    // it is stopped in any case.
    QCOMPARE(ids(u"kkkl"_s, all, TGoodsState::InUse), QStringList{u"5001"_s}); // initials, any case
    QCOMPARE(ids(u" SFJ "_s, all, TGoodsState::InUse), QStringList{u"5002"_s});
    // Part of a barcode is enough: 4567 lies inside 5001's barcode.
    QCOMPARE(ids(u"4567"_s, all, TGoodsState::InUse), QStringList{u"5001"_s}); // barcode
    QCOMPARE(ids(u"香皂"_s, all, TGoodsState::InUse), QStringList{u"5002"_s});
    // "500" is in every goods number, and All includes the stopped 5003, so all three match.
    QCOMPARE(ids(u"500"_s, all, TGoodsState::All), (QStringList{u"5001"_s, u"5002"_s, u"5003"_s}));
    QCOMPARE(ids(u"可乐"_s, all, TGoodsState::Stopped), QStringList{u"5003"_s});
    // The filter made from 01 also covers the sub-category 0101: 5001 (0101) and 5003 (01) match,
    // and 5002 (02) does not.
    QCOMPARE(ids(QString(), CategoryFilter(u"01"_s), TGoodsState::All), (QStringList{u"5001"_s, u"5003"_s}));
    QCOMPARE(ids(QString(), CategoryFilter(u"0101"_s), TGoodsState::All), QStringList{u"5001"_s});
    // No category turns into the bare wildcard, the same value as `all` above.
    QCOMPARE(CategoryFilter(QString()), u"%"_s);
    // The text travels as a parameter: quotes are only characters to look for.
    QCOMPARE(ids(u"' or 1=1 --"_s, all, TGoodsState::All), QStringList{});
}

// The browser shows the first page of every goods item at once and reads on page by page;
// a search or a category starts again from its own first page.
void TstGoods::browserReadsPages()
{
    TDBOperator &db = m_t->db();
    for (int i = 1; i <= 5; ++i) {
        TGoodsInput g = sampleGoods(u"600%1"_s.arg(i));
        // 6001 to 6004 go into 0101 and 6005 into 02, so the category 01 holds four items across
        // two pages.
        g.categoryid = i == 5 ? u"02"_s : u"0101"_s;
        QVERIFY(!SaveGoods(db, g));
    }
    LoadCategoryRows(db);
    TGoodsBrowser browser;
    // Pages of 2 split the five items into reads of 2, 2 and 1.
    browser.setPageSize(2);
    browser.setQuery([&db](const TGoodsSearch &s) {
        return SearchGoods(db, s.Text, CategoryFilter(s.CategoryID), TGoodsState::All, s.Page);
    });
    auto ids = [&browser] {
        QStringList out;
        for (int r = 0; r < browser.grid()->model()->recordCount(); ++r)
            out << browser.grid()->model()->text(r, u"goodsid"_s).trimmed();
        return out;
    };
    // The count query sees the same filter without a page, which gives the footer its total.
    browser.setCountQuery([&db](const TGoodsSearch &s) {
        return CountGoods(db, s.Text, CategoryFilter(s.CategoryID), TGoodsState::All);
    });
    // The column's count footer uses the text "0条记录" while empty; after showAll it reads the full
    // count.
    browser.grid()->setColumns({TGridColumn(u"goodsid"_s, u"商品编号"_s).count(u"0条记录"_s)});
    browser.loadCategories();
    browser.showAll();
    QCOMPARE(ids(), (QStringList{u"6001"_s, u"6002"_s}));
    // the count footer tells the whole result, not the rows read so far
    QCOMPARE(browser.grid()->footerText(0), u"5条记录"_s);
    QVERIFY(browser.readMore());
    // The second more-read brings the single last item; the following one finds nothing and
    // returns false.
    QVERIFY(browser.readMore());
    QCOMPARE(ids(), (QStringList{u"6001"_s, u"6002"_s, u"6003"_s, u"6004"_s, u"6005"_s}));
    QVERIFY(!browser.readMore());

    // The tree's first top-level item is a root whose first child is the 01 category.
    QTreeWidgetItem *food = browser.categoryTree()->topLevelItem(0)->child(0);
    QCOMPARE(food->text(0), u"食品"_s);
    browser.showCategory(food);
    // Choosing a category drops the rows read so far and starts again at its own first page: 6001
    // and 6002 of the four it holds.
    QCOMPARE(ids(), (QStringList{u"6001"_s, u"6002"_s}));
    QVERIFY(browser.readMore());
    QCOMPARE(ids().size(), 4);
    QVERIFY(!browser.readMore());

    browser.searchEdit()->setText(u"6005"_s);
    browser.search();
    // The search for 6005 fits on one page, so nothing more is read.
    QCOMPARE(ids(), QStringList{u"6005"_s});
    QVERIFY(!browser.readMore());
}

// ---- Forms ------------------------------------------------------------------------------

void TstGoods::editorAddSaves()
{
    TDBOperator &db = m_t->db();
    BoxCatcher boxes;
    TGoodsEditFrm ed;
    // Tag 0 opens the editor for a new item; editorEditSavesAndCloses uses Tag 1 with a stored
    // number.
    ed.setTag(0);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));

    auto *number = child<QLineEdit>(ed, "edtNumber");
    auto *name = child<QLineEdit>(ed, "edtName");
    auto *simple = child<QLineEdit>(ed, "edtSimpleCode");
    auto *retail = child<TMoneyEdit>(ed, "edtRetail");
    auto *member = child<TMoneyEdit>(ed, "edtMember");
    auto *inPrice = child<TMoneyEdit>(ed, "edtInPrice");
    auto *cost = child<TMoneyEdit>(ed, "edtCostPrice");
    // With the goods table empty and flag 01, the proposed number is 1001.
    QCOMPARE(number->text(), u"1001"_s);

    name->setText(u"农夫山泉"_s);
    // The simple code follows the typed name.
    QCOMPARE(simple->text(), u"NFSQ"_s);
    simple->setText(u"NFSQ550"_s); // the operator may change the proposal
    // A sub-category is picked with a click in the drop-down tree.
    auto *pick = child<TGoodsCategoryPick>(ed, "cmbCategory");
    pick->showPopup();
    auto *tree = qobject_cast<QTreeView *>(pick->view());
    QVERIFY(tree && tree->isVisible());
    const QModelIndexList drinks =
        pick->model()->match(pick->model()->index(0, 0), CategoryIdRole, u"0101"_s, 1, Qt::MatchRecursive);
    QCOMPARE(drinks.size(), 1);
    // A click at the centre of the 0101 row in the popup tree picks it and closes the popup.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(drinks.first()).center());
    QCOMPARE(pick->categoryID(), u"0101"_s);
    QCOMPARE(pick->currentText(), u"0101 饮料"_s);
    QTRY_VERIFY(!tree->isVisible());
    child<QLineEdit>(ed, "edtBaseUnit")->setText(u"瓶"_s);
    // Only digits are taken in the barcode, so typing 69a01 leaves 6901, as stored below.
    QTest::keyClicks(child<QLineEdit>(ed, "edtBarcode"), u"69a01"_s); // letters are not taken
    QTest::keyClicks(child<QLineEdit>(ed, "edtSpec"), u"550ml"_s);
    member->setValue(Money::fromYuan(9));
    retail->setValue(Money::fromString(u"2.5"));
    // Setting the retail price copies it into the member price, overwriting the 9 typed before.
    QCOMPARE(member->value(), Money::fromString(u"2.5")); // the retail price overwrites it
    inPrice->setValue(Money::fromString(u"1.2"));
    // The purchase price is copied into the cost price.
    QCOMPARE(cost->value(), Money::fromString(u"1.2"));
    child<TMoneyEdit>(ed, "edtWholesale")->setValue(Money::fromString(u"2.2"));
    child<TNumberEdit>(ed, "edtMinCount")->setValue(10);
    child<QCheckBox>(ed, "chkHandsel")->setChecked(true);
    auto *chkChange = child<QCheckBox>(ed, "chkChange");
    auto *points = child<QSpinBox>(ed, "spnChange");
    // The points box stays disabled until exchange is checked.
    QVERIFY(!points->isEnabled());
    chkChange->setChecked(true);
    QVERIFY(points->isEnabled());
    points->setValue(200);

    // "不管理库存" locks the purchase and cost prices.
    auto *storage = child<QComboBox>(ed, "cmbStorage");
    // Index 1 manages stock and is the default; index 0 does not manage stock.
    QCOMPARE(storage->currentIndex(), 1);
    storage->setCurrentIndex(0);
    QVERIFY(!inPrice->isEnabled() && !cost->isEnabled());
    storage->setCurrentIndex(1);
    QVERIFY(inPrice->isEnabled());

    // A second unit through the unit dialog, its prices made from the base prices.
    QTimer::singleShot(0, &ed, [] {
        auto *dlg = qobject_cast<TGoodsUnitPriceEditFrm *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        QCOMPARE(child<QLineEdit>(*dlg, "edtGoodsID")->text(), u"1001"_s);
        child<QLineEdit>(*dlg, "edtUnit")->setText(u"箱"_s);
        child<TNumberEdit>(*dlg, "edtRate")->setValue(12);
        child<QPushButton>(*dlg, "btnAutoPrice")->click();
        // The generated retail price is the base retail times the rate: 2.5 × 12 = 30.
        QCOMPARE(child<TMoneyEdit>(*dlg, "edtRetail")->value(), Money::fromYuan(30));
        child<QPushButton>(*dlg, "btnSave")->click();
        // In add mode the dialog stays open after a save, so it is closed here to return to the
        // editor.
        dlg->reject();
    });
    child<QPushButton>(ed, "btnUnitAdd")->click();
    // The grid holds the base row built from the editor fields plus 箱.
    QCOMPARE(ed.unitTable()->recordCount(), 2);

    child<QPushButton>(ed, "btnSave")->click();
    // No box at all means the save passed every check.
    QCOMPARE(boxes.seen, QStringList{});

    const RowSet info = db.Query(u"select * from goodsinfo where goodsid='1001'"_s);
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.text(0, u"goodsname"_s), u"农夫山泉"_s);
    QCOMPARE(info.text(0, u"simplecode"_s), u"NFSQ550"_s);
    QCOMPARE(info.text(0, u"categoryid"_s), u"0101"_s);
    QCOMPARE(Money::fromVariant(info.value(0, u"costprice"_s)), Money::fromString(u"1.2"));
    QCOMPARE(info.value(0, u"mincount"_s).toDouble(), 10.0);
    QCOMPARE(info.value(0, u"ishandsel"_s).toInt(), 1);
    QCOMPARE(info.value(0, u"ischange"_s).toInt(), 1);
    QCOMPARE(info.value(0, u"ichange"_s).toInt(), 200);
    QCOMPARE(info.value(0, u"isstorage"_s).toInt(), 1);

    const RowSet units = db.Query(u"select * from goodsunitdetail where goodsid='1001' order by guincode"_s);
    QCOMPARE(units.count(), 2);
    QCOMPARE(units.text(0, u"guincode"_s), u"100101"_s);
    QCOMPARE(units.text(0, u"unit"_s), u"瓶"_s);
    QCOMPARE(units.text(0, u"barcode"_s), u"6901"_s);
    QCOMPARE(units.text(0, u"spec"_s), u"550ml"_s);
    QCOMPARE(units.value(0, u"isbase"_s).toInt(), 1);
    QCOMPARE(Money::fromVariant(units.value(0, u"saleprice1"_s)), Money::fromString(u"2.5"));
    QCOMPARE(Money::fromVariant(units.value(0, u"saleprice2"_s)), Money::fromString(u"2.5"));
    // The wholesale price is stored as saleprice3.
    QCOMPARE(Money::fromVariant(units.value(0, u"saleprice3"_s)), Money::fromString(u"2.2"));
    QCOMPARE(Money::fromVariant(units.value(0, u"inprice"_s)), Money::fromString(u"1.2"));
    QCOMPARE(units.text(1, u"guincode"_s), u"100102"_s);
    QCOMPARE(units.text(1, u"unit"_s), u"箱"_s);
    QCOMPARE(units.value(1, u"isbase"_s).toInt(), 0);
    QCOMPARE(Money::fromVariant(units.value(1, u"CRates"_s)), Money::fromYuan(12));
    QCOMPARE(Money::fromVariant(units.value(1, u"saleprice1"_s)), Money::fromYuan(30));
    // The purchase price of 箱 came from the generator as the base purchase price times the rate:
    // 1.2 × 12 = 14.4.
    QCOMPARE(Money::fromVariant(units.value(1, u"inprice"_s)), Money::fromString(u"14.4"));

    // Ready for the next item: a new number, empty fields and units; category, stock policy
    // and exchange points stay.
    QVERIFY(ed.isVisible());
    QCOMPARE(number->text(), u"1002"_s);
    QCOMPARE(name->text(), QString());
    QCOMPARE(retail->value(), Money());
    // The exchange check is cleared for the next item, while its points value of 200 stays.
    QVERIFY(!chkChange->isChecked());
    QCOMPARE(points->value(), 200);
    QCOMPARE(ed.unitTable()->recordCount(), 0);
    QCOMPARE(child<TGoodsCategoryPick>(ed, "cmbCategory")->categoryID(), u"0101"_s);
}

// A new item takes its category's default unit and stock floor while the operator has not
// typed his own; the next item after a save takes them again.
void TstGoods::editorTakesCategoryDefaults()
{
    TDBOperator &db = m_t->db();
    // The categories survive between tests, so update or insert keeps a rerun from colliding on
    // the 03 key. Category 03 proposes the unit 包 and a stock floor of 5.
    db.Exec(u"update or insert into goodscategory(categoryid,category,unit,mincount,parentid,dspidx) "
            "values('03','散装','包',5,'0',0) matching(categoryid)"_s);
    BoxCatcher boxes;
    TGoodsEditFrm ed;
    ed.setTag(0);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    auto *pick = child<TGoodsCategoryPick>(ed, "cmbCategory");
    auto *unit = child<QLineEdit>(ed, "edtBaseUnit");
    auto *floor = child<TNumberEdit>(ed, "edtMinCount");

    // setCategoryID returns true when the category exists, and picking it fills in its defaults.
    QVERIFY(pick->setCategoryID(u"03"_s));
    QCOMPARE(unit->text(), u"包"_s);
    QCOMPARE(floor->value(), 5.0);
    // An empty ID returns false and clears the proposed unit.
    QVERIFY(!pick->setCategoryID(QString())); // no category: no defaults either
    QCOMPARE(unit->text(), QString());
    QVERIFY(pick->setCategoryID(u"03"_s));
    // 02 has no defaults, so the proposals made for 03 are taken back: no unit, and the floor at
    // 0.
    QVERIFY(pick->setCategoryID(u"02"_s)); // no defaults: the proposal goes with the choice
    QCOMPARE(unit->text(), QString());
    QCOMPARE(floor->value(), 0.0);
    QVERIFY(pick->setCategoryID(u"03"_s));
    unit->setText(u"袋"_s);
    floor->setValue(8);
    QVERIFY(pick->setCategoryID(u"02"_s));
    QVERIFY(pick->setCategoryID(u"03"_s));
    // After the operator types over them, the values stay through later category changes.
    QCOMPARE(unit->text(), u"袋"_s); // typed by the operator: kept
    QCOMPARE(floor->value(), 8.0);

    child<QLineEdit>(ed, "edtName")->setText(u"散装花生"_s);
    child<QPushButton>(ed, "btnSave")->click();
    QCOMPARE(boxes.seen, QStringList{});
    // The saved item keeps the floor of 8 typed by the operator.
    QCOMPARE(m_t->db().Scalar(u"select mincount from goodsinfo where goodsname='散装花生'"_s).toDouble(), 8.0);
    QCOMPARE(pick->categoryID(), u"03"_s);
    // The next item starts in category 03 again and takes its defaults afresh: 包 and 5.
    QCOMPARE(unit->text(), u"包"_s);
    QCOMPARE(floor->value(), 5.0);
}

void TstGoods::editorRefusesAndKeepsInput()
{
    TDBOperator &db = m_t->db();
    // Items 1001 and 1500 are stored, so the proposed number is one past the largest: 1501.
    QVERIFY(!SaveGoods(db, sampleGoods(u"1001"_s)));
    TGoodsInput other = sampleGoods(u"1500"_s);
    other.units[0].barcode = u"6977"_s;
    QVERIFY(!SaveGoods(db, other));

    BoxCatcher boxes;
    TGoodsEditFrm ed;
    ed.setTag(0);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    auto *number = child<QLineEdit>(ed, "edtNumber");
    auto *save = child<QPushButton>(ed, "btnSave");
    QCOMPARE(number->text(), u"1501"_s);

    // Each click meets the first check the current input fails. In turn these are an empty name,
    // an empty base unit, no category, the taken number 1001, and 1500's barcode 6977.
    save->click();
    child<QLineEdit>(ed, "edtName")->setText(u"雪碧"_s);
    save->click();
    child<QLineEdit>(ed, "edtBaseUnit")->setText(u"听"_s);
    save->click();
    child<TGoodsCategoryPick>(ed, "cmbCategory")->setCategoryID(u"01"_s);
    number->setText(u"1001"_s);
    save->click();
    number->setText(u"1502"_s);
    child<QLineEdit>(ed, "edtBarcode")->setText(u"6977"_s);
    save->click();
    QCOMPARE(boxes.seen, (QStringList{hint(u"请填写商品名称！"_s), hint(u"基本单位不能为空！"_s),
                                      hint(u"请选择商品类别！"_s), hint(u"商品编号已经存在，请更换！"_s),
                                      hint(u"条码“6977”已被商品“1500”使用，请更换！"_s)}));
    // The five refusals stored nothing: only 1001 and 1500 exist.
    QCOMPARE(count(u"select count(*) from goodsinfo"_s), 2);

    // A database failure is shown, rolled back, and the input stays for another try.
    child<QLineEdit>(ed, "edtBarcode")->setText(u"6978"_s);
    // The code of 1500's base unit is renamed to 150201, the code that 1502's base unit will get,
    // so the save fails in the database and not in the checks.
    db.Exec(u"update goodsunitdetail set guincode='150201' where guincode='150001'"_s);
    save->click();
    QCOMPARE(boxes.seen.size(), 6);
    // The database error is shown under the same title as the refusals.
    QVERIFY(boxes.seen.last().startsWith(u"系统提示|"_s));
    QCOMPARE(count(u"select count(*) from goodsinfo where goodsid='1502'"_s), 0);
    QCOMPARE(child<QLineEdit>(ed, "edtName")->text(), u"雪碧"_s);
    // With the code restored, the same input saves without a new box.
    db.Exec(u"update goodsunitdetail set guincode='150001' where guincode='150201'"_s);
    save->click();
    QCOMPARE(boxes.seen.size(), 6);
    QCOMPARE(count(u"select count(*) from goodsunitdetail where guincode='150201' and unit='听'"_s), 1);
}

// F5 saves the goods editor from whichever field has the focus.
void TstGoods::editorSavesOnF5()
{
    BoxCatcher boxes;
    TGoodsEditFrm ed;
    ed.setTag(0);
    ed.show();
    // The window must be active for the key event to reach the focused field.
    ed.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    auto *name = child<QLineEdit>(ed, "edtName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F5);
    // F5 in the name field runs the save and meets the empty-name refusal.
    QCOMPARE(boxes.seen, QStringList{hint(u"请填写商品名称！"_s)});
    name->setText(u"雪碧"_s);
    child<QLineEdit>(ed, "edtBaseUnit")->setText(u"听"_s);
    child<TGoodsCategoryPick>(ed, "cmbCategory")->setCategoryID(u"01"_s);
    ed.activateWindow(); // back from the message box
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    auto *retail = child<TMoneyEdit>(ed, "edtRetail");
    retail->setFocus();
    QTest::keyClick(retail, Qt::Key_F5);
    // F5 from the retail field saves with no new box.
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(count(u"select count(*) from goodsinfo where goodsname='雪碧'"_s), 1);
}

void TstGoods::editorEditSavesAndCloses()
{
    TDBOperator &db = m_t->db();
    TGoodsInput g = sampleGoods(u"6001"_s);
    g.units[0].barcode = u"6922"_s;
    // isstorage 0 makes the editor load with stock not managed and the cost price locked.
    g.isstorage = 0;
    QVERIFY(!SaveGoods(db, g));
    useDocument(u"6001"_s, u"600102"_s);

    BoxCatcher boxes;
    TGoodsEditFrm ed;
    // Tag 1 with a stored number opens that item for editing; the number field is locked.
    ed.setTag(1);
    ed.setInCode(u"6001"_s);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    auto *number = child<QLineEdit>(ed, "edtNumber");
    QCOMPARE(number->text(), u"6001"_s);
    QVERIFY(!number->isEnabled());
    QCOMPARE(child<QLineEdit>(ed, "edtName")->text(), u"可口可乐500ml"_s);
    QCOMPARE(child<QLineEdit>(ed, "edtBarcode")->text(), u"6922"_s);
    QCOMPARE(child<TMoneyEdit>(ed, "edtRetail")->value(), Money::fromString(u"3.5"));
    QCOMPARE(child<QComboBox>(ed, "cmbStorage")->currentIndex(), 0);
    QVERIFY(!child<TMoneyEdit>(ed, "edtCostPrice")->isEnabled());
    QCOMPARE(child<TGoodsCategoryPick>(ed, "cmbCategory")->categoryID(), u"01"_s);
    QCOMPARE(ed.unitTable()->recordCount(), 3);

    // The base unit and a unit a document uses cannot be deleted.
    auto *grid = child<TDataGrid>(ed, "gridUnits");
    grid->setCurrentRow(0);
    // Row 0 is the base unit and is refused; row 1 is 600102, which the document uses.
    child<QPushButton>(ed, "btnUnitDelete")->click();
    grid->setCurrentRow(1);
    child<QPushButton>(ed, "btnUnitDelete")->click();
    // A stored unit nobody uses goes at once, after the question.
    grid->setCurrentRow(2);
    // 600103 is unused, so after the Yes the BoxCatcher gives, it is deleted from the database at
    // once, before any save.
    child<QPushButton>(ed, "btnUnitDelete")->click();
    QCOMPARE(boxes.seen, (QStringList{hint(u"商品基本单位不能删除！"_s), hint(u"该单位已经发生业务记录，不能删除！"_s),
                                      hint(u"确定删除选择记录吗？"_s)}));
    QCOMPARE(count(u"select count(*) from goodsunitdetail where guincode='600103'"_s), 0);
    QCOMPARE(ed.unitTable()->recordCount(), 2);

    child<QLineEdit>(ed, "edtName")->setText(u"可口可乐1.25L"_s);
    child<TMoneyEdit>(ed, "edtRetail")->setValue(Money::fromString(u"5.8"));
    child<QCheckBox>(ed, "chkStop")->setChecked(true);
    // The unit is added straight into the grid model with column keys, without the unit dialog;
    // the save gives it the next code.
    ed.unitTable()->appendRow({{u"Unit"_s, u"提"_s}, {u"CRates"_s, 6.0}, {u"isbase"_s, 0},
                               {u"saleprice1"_s, QVariant::fromValue(Money::fromYuan(33))}});
    child<QPushButton>(ed, "btnSave")->click();
    QCOMPARE(boxes.seen.size(), 3);
    // In edit mode a save accepts the dialog and hides it.
    QCOMPARE(ed.result(), int(QDialog::Accepted));
    QVERIFY(!ed.isVisible());

    const RowSet info = db.Query(u"select * from goodsinfo where goodsid='6001'"_s);
    QCOMPARE(info.text(0, u"goodsname"_s), u"可口可乐1.25L"_s);
    // The simple code follows the new name: the dot in 1.25L is dropped, giving KKKL125L.
    QCOMPARE(info.text(0, u"simplecode"_s), u"KKKL125L"_s);
    QCOMPARE(info.value(0, u"isstop"_s).toInt(), 1);
    QCOMPARE(info.value(0, u"isstorage"_s).toInt(), 0);
    const RowSet units = db.Query(u"select guincode,unit,saleprice1,saleprice2 from goodsunitdetail where goodsid='6001' order by guincode"_s);
    QStringList seen;
    for (int r = 0; r < units.count(); ++r)
        seen << units.text(r, u"guincode"_s) + u'=' + units.text(r, u"unit"_s) + u'='
                    + Money::fromVariant(units.value(r, u"saleprice1"_s)).toString();
    // The new unit takes one more than the largest stored serial (03 was deleted, so 03 again).
    QCOMPARE(seen, (QStringList{u"600101=瓶=5.8"_s, u"600102=箱=80"_s, u"600103=提=33"_s}));
    // The member price of the base unit follows the retail change to 5.8.
    QCOMPARE(Money::fromVariant(units.value(0, u"saleprice2"_s)), Money::fromString(u"5.8"));
}

void TstGoods::unitDialog()
{
    BoxCatcher boxes;
    TGoodsEditFrm ed;
    ed.setTag(0);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    // The base unit Box makes the later "box" a clash ignoring case.
    child<QLineEdit>(ed, "edtBaseUnit")->setText(u"Box"_s);
    child<TMoneyEdit>(ed, "edtRetail")->setValue(Money::fromString(u"1.5"));

    // Add mode: a unit equal to another in any case, or a rate of 0, is refused; a good one is
    // added and the dialog stays ready for the next.
    {
        TGoodsUnitPriceEditFrm dlg(&ed);
        dlg.setTag(0);
        // setParentFrm links the dialog to the editor, whose unit table receives each saved unit
        // and supplies the base prices.
        dlg.setParentFrm(&ed);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *unitEdit = child<QLineEdit>(dlg, "edtUnit");
        auto *rate = child<TNumberEdit>(dlg, "edtRate");
        auto *save = child<QPushButton>(dlg, "btnSave");
        QCOMPARE(rate->value(), 1.0);
        // The first click finds no unit name.
        save->click();
        unitEdit->setText(u"box"_s);
        save->click();
        unitEdit->setText(u"Case"_s);
        rate->setValue(0);
        save->click();
        QCOMPARE(boxes.seen, (QStringList{hint(u"请填写商品单位！"_s), hint(u"该单位已经存在！"_s),
                                          hint(u"换算率必须大于0！"_s)}));
        // None of the three refusals added a row; only the base unit is there.
        QCOMPARE(ed.unitTable()->recordCount(), 1);
        rate->setValue(10);
        // The generated retail price is the base retail times the rate: 1.5 × 10 = 15.
        child<QPushButton>(dlg, "btnAutoPrice")->click();
        child<QLineEdit>(dlg, "edtBarcode")->setText(u"6999"_s);
        save->click();
        QCOMPARE(boxes.seen.size(), 3);
        // After a good save in add mode the dialog stays open with its fields reset and the rate
        // back to 1.
        QVERIFY(dlg.isVisible());
        QCOMPARE(ed.unitTable()->recordCount(), 2);
        QCOMPARE(unitEdit->text(), QString());
        QCOMPARE(rate->value(), 1.0);
        QCOMPARE(child<TMoneyEdit>(dlg, "edtRetail")->value(), Money());
        // The same barcode again in the same item
        unitEdit->setText(u"Pallet"_s);
        child<QLineEdit>(dlg, "edtBarcode")->setText(u"6999"_s);
        save->click();
        QCOMPARE(boxes.seen.last(), hint(u"条码“6999”在本商品中重复，请更换！"_s));
        QCOMPARE(ed.unitTable()->recordCount(), 2);
    }
    TGridModel *m = ed.unitTable();
    QCOMPARE(m->text(1, u"Unit"_s), u"Case"_s);
    QCOMPARE(m->value(1, u"isbase"_s).toInt(), 0);
    QCOMPARE(m->money(1, u"saleprice1"_s), Money::fromYuan(15));
    QCOMPARE(m->value(1, u"CRates"_s).toDouble(), 10.0);

    // Edit mode writes into the current row and closes.
    child<TDataGrid>(ed, "gridUnits")->setCurrentRow(1);
    TGoodsUnitPriceEditFrm dlg(&ed);
    dlg.setTag(1);
    dlg.setParentFrm(&ed);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(child<QLineEdit>(dlg, "edtUnit")->text(), u"Case"_s);
    QCOMPARE(child<TNumberEdit>(dlg, "edtRate")->value(), 10.0);
    child<QLineEdit>(dlg, "edtUnit")->setText(u"CASE"_s); // its own name in another case is fine
    child<TNumberEdit>(dlg, "edtRate")->setValue(20);
    child<QPushButton>(dlg, "btnSave")->click();
    // Unlike add mode, a save in edit mode accepts and closes the dialog without adding a row.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(m->text(1, u"Unit"_s), u"CASE"_s);
    QCOMPARE(m->value(1, u"CRates"_s).toDouble(), 20.0);
    QCOMPARE(m->recordCount(), 2);
}

// Enter after the last price goes to "保存" and saves the unit as typed; the price generator
// asks before it writes over typed prices and leaves them on No.
void TstGoods::unitDialogEnterKeepsTypedPrices()
{
    // No BoxCatcher yet: nothing before the generator may raise a message box.
    TGoodsEditFrm ed;
    ed.setTag(0);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    child<QLineEdit>(ed, "edtBaseUnit")->setText(u"瓶"_s);
    child<TMoneyEdit>(ed, "edtRetail")->setValue(Money::fromString(u"1.5"));

    TGoodsUnitPriceEditFrm dlg(&ed);
    dlg.setTag(0);
    dlg.setParentFrm(&ed);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    child<QLineEdit>(dlg, "edtUnit")->setText(u"箱"_s);
    child<TNumberEdit>(dlg, "edtRate")->setValue(12);
    auto *retail = child<TMoneyEdit>(dlg, "edtRetail");
    // A typed retail price makes the generator ask before overwriting it.
    retail->setValue(Money::fromYuan(16));
    {
        BoxCatcher no(false);
        child<QPushButton>(dlg, "btnAutoPrice")->click();
        QCOMPARE(no.seen, QStringList{hint(u"自动生成的价格将覆盖已经输入的价格，确定继续吗？"_s)});
        // On No the typed 16 is left as it was.
        QCOMPARE(retail->value(), Money::fromYuan(16));
    }
    {
        BoxCatcher yes(true);
        child<QPushButton>(dlg, "btnAutoPrice")->click();
        QCOMPARE(yes.seen.size(), 1);
        // On Yes the generated price replaces it: 1.5 × 12 = 18.
        QCOMPARE(retail->value(), Money::fromYuan(18));
    }
    retail->setValue(Money::fromYuan(16));
    dlg.activateWindow(); // back from the message boxes
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *wholesale = child<TMoneyEdit>(dlg, "edtWholesale");
    wholesale->setFocus();
    // Return in the last price field moves the focus to the save button instead of saving.
    QTest::keyClick(wholesale, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(dlg, "btnSave"));
    BoxCatcher boxes;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(boxes.seen, QStringList{});
    QCOMPARE(ed.unitTable()->recordCount(), 2);
    // The unit is saved with the typed 16, not the generated 18, and with no box raised.
    QCOMPARE(ed.unitTable()->money(1, u"saleprice1"_s), Money::fromYuan(16));
}

void TstGoods::goodsList()
{
    TDBOperator &db = m_t->db();
    // 1001 is in 0101, 1002 in 02, and the stopped 1003 in 01; 1002's base unit is used by a
    // document.
    TGoodsInput cola = sampleGoods(u"1001"_s);
    cola.categoryid = u"0101"_s;
    QVERIFY(!SaveGoods(db, cola));
    TGoodsInput soap = sampleGoods(u"1002"_s);
    soap.goodsname = u"舒肤佳香皂"_s;
    soap.simplecode = ProposeSimpleCode(soap.goodsname);
    soap.categoryid = u"02"_s;
    QVERIFY(!SaveGoods(db, soap));
    TGoodsInput stopped = sampleGoods(u"1003"_s);
    stopped.isstop = true;
    QVERIFY(!SaveGoods(db, stopped));
    useDocument(u"1002"_s, u"100201"_s);

    // A copy of the host state is restored at the end, so the rights set here do not reach later
    // tests.
    const THostState saved = HostState();
    HostState().RightsLoaded = true;
    // With these three rights loaded, the expected toolbar has 修改 and 打印 disabled and every other
    // command enabled.
    HostState().OperRights = {u"110"_s, u"112"_s, u"113"_s};
    BoxCatcher boxes;
    TGoodsMngFrm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Rights by tag; the import opens the spreadsheet import.
    QStringList commands;
    for (QAction *a : child<QToolBar>(list, "ToolBar")->actions()) {
        // Separators are skipped; + marks an enabled action and - a disabled one.
        if (!a->isSeparator())
            commands << a->text() + (a->isEnabled() ? u"+"_s : u"-"_s);
    }
    QCOMPARE(commands, (QStringList{u"添加+"_s, u"修改-"_s, u"删除+"_s, u"导入+"_s, u"导出+"_s, u"导出秤用商品+"_s, u"打印-"_s, u"关闭窗口+"_s}));

    auto *grid = child<TDataGrid>(list, "Grid");
    auto shown = [grid] {
        QStringList ids;
        for (int r : grid->viewRows())
            ids << grid->model()->text(r, u"goodsid"_s).trimmed();
        return ids;
    };
    // The default state hides stopped goods, so 1003 is not listed.
    QCOMPARE(shown(), (QStringList{u"1001"_s, u"1002"_s}));
    QCOMPARE(grid->footerText(grid->model()->columnOf(u"goodsname"_s)), u"2条记录"_s);

    auto *search = child<QLineEdit>(list, "edtSearch");
    QTest::keyClicks(search, u"sfj"_s);
    // Typed letters are shown upper-cased.
    QCOMPARE(search->text(), u"SFJ"_s);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shown(), QStringList{u"1002"_s});

    search->clear();
    auto *state = child<QComboBox>(list, "cmbState");
    // Index 2 lists goods in every state, so the stopped 1003 comes back once Query runs again.
    state->setCurrentIndex(2);
    list.Query();
    QCOMPARE(shown(), (QStringList{u"1001"_s, u"1002"_s, u"1003"_s}));
    const int stoppedRow = grid->model()->findRow(u"goodsid"_s, u"1003"_s);
    // A stopped item's row has a red background.
    QCOMPARE(grid->model()->data(grid->model()->index(stoppedRow, 0), Qt::BackgroundRole).value<QColor>(),
             QColor(255, 0, 0));

    // A click on a category lists it with its sub-categories; the next query searches all again.
    auto *tree = child<QTreeWidget>(list, "TV");
    QTreeWidgetItem *food = tree->topLevelItem(0)->child(0);
    QCOMPARE(food->text(0), u"食品"_s);
    emit tree->itemClicked(food, 0);
    // Category 01 lists 1001 from its sub-category 0101 and 1003 from 01 itself.
    QCOMPARE(shown(), (QStringList{u"1001"_s, u"1003"_s}));
    list.Query();
    // Query searches all categories again.
    QCOMPARE(shown().size(), 3);

    // Delete: refused for goods a document uses; otherwise after the question.
    grid->setCurrentRow(grid->model()->findRow(u"goodsid"_s, u"1002"_s));
    child<QAction>(list, "actDelete")->trigger();
    // 1002 is refused because its unit is used by a document.
    QCOMPARE(boxes.seen, QStringList{hint(u"该商品已经发生业务记录，不能删除！"_s)});
    grid->setCurrentRow(grid->model()->findRow(u"goodsid"_s, u"1003"_s));
    child<QAction>(list, "actDelete")->trigger();
    QCOMPARE(boxes.seen.last(), hint(u"确定删除选择记录吗？"_s));
    QCOMPARE(count(u"select count(*) from goodsinfo where goodsid='1003'"_s), 0);
    // After the Yes, 1003 and its units are deleted and the list is queried again.
    QCOMPARE(count(u"select count(*) from goodsunitdetail where goodsid='1003'"_s), 0);
    QCOMPARE(shown(), (QStringList{u"1001"_s, u"1002"_s}));

    // Adding from the list: the editor runs the list's query after its save.
    QTimer::singleShot(0, &list, [] {
        auto *ed = qobject_cast<TGoodsEditFrm *>(QApplication::activeModalWidget());
        if (!ed)
            return;
        QCOMPARE(ed->Tag(), 0);
        child<QLineEdit>(*ed, "edtName")->setText(u"新商品"_s);
        child<QLineEdit>(*ed, "edtBaseUnit")->setText(u"个"_s);
        child<TGoodsCategoryPick>(*ed, "cmbCategory")->setCategoryID(u"02"_s);
        child<QPushButton>(*ed, "btnSave")->click();
        ed->reject();
    });
    child<QAction>(list, "actAdd")->trigger();
    // The largest number left is 1002, so the new item gets 1003 again. The list, still showing
    // every state, lists it after the editor's save.
    QCOMPARE(shown(), (QStringList{u"1001"_s, u"1002"_s, u"1003"_s}));
    HostState() = saved;
}

// QTEST_MAIN creates the application object that every widget test here needs before the test
// slots run.
QTEST_MAIN(TstGoods)
#include "tst_goods.moc"
