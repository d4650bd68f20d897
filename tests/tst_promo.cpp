// Promotions: the counter's price of a line over the rule families, the rules kept by the
// promotion manager (lists, saves and refusals), and the manager's windows.
#include "DataGrid.h"
#include "FormTest.h"
#include "MoneyTest.h"
#include "NumberEdit.h"
#include "MoneyEdit.h"
#include "PopDBGrid.h"
#include "pAddGoodsPro.h"
#include "pAllProEdit.h"
#include "pPosSale.h"
#include "pProList.h"
#include "pProMng.h"
#include "pTradeSettle.h"
#include "GridModel.h"
#include "Money.h"
#include "PosRules.h"
#include "PromoRules.h"
#include "Report.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pPromotion.h"
#include "pSysConfCls.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The Monday the tables are written for.
const QDate Day(2026, 12, 14);

// One rule in a line of text: "W 0.9", "C 01 0.8", "G 100101 8.5", then options: "mem"
// (members only), "from=-1" / "to=0" (days from Day), "wk=1111100" (Monday first),
// "t=08:00:00-18:00:00".
TPromoRule ParseRule(const QString &text, int id)
{
    // Splits on spaces, so word 0 picks the family and every later word is an option; any first
    // word other than "W" or "C" is read as a goods rule. For example, "C 01 0.8 wk=0000011" gives
    // a category rule on 01 at rate 0.8, with options starting at word 3.
    const QStringList w = text.split(u' ', Qt::SkipEmptyParts);
    TPromoRule r;
    r.ID = id;
    // With no "from=" or "to=", a rule runs from a week before Day to 30 days after, so it is
    // active on Day and on the "+5" Saturday rows.
    r.BeginDate = Day.addDays(-7);
    r.EndDate = Day.addDays(30);
    // Each weekday starts ticked, so only a "wk=" option can exclude a day.
    r.Weekdays.fill(true);
    int next = 1;
    if (w[0] == u"W") {
        r.TransType = PromoFamilyWhole;
        // For a whole-store rule, word 1 is the rate and options start at word 2.
        r.Rate = w[1].toDouble();
        next = 2;
    } else if (w[0] == u"C") {
        r.TransType = PromoFamilyCategory;
        r.GoodsID = w[1];
        r.Rate = w[2].toDouble();
        next = 3;
    } else {
        // A goods rule is always on goods 1001, the goods that linePrice prices. Word 1 is the
        // unit code and word 2 the special price, so "G 100102 5" names the box unit and leaves
        // unit 100101 at list price.
        r.TransType = PromoFamilyGoods;
        r.GoodsID = QStringLiteral("1001");
        r.GUinCode = w[1];
        r.NPrice = M(w[2]);
        next = 3;
    }
    // Words that match no option are skipped. In "wk=", character 3 + k is weekday k with Monday
    // at 0, so "wk=0111111" clears only Monday, which is Day itself.
    for (int i = next; i < w.size(); ++i) {
        const QString o = w[i];
        if (o == u"mem")
            r.MembersOnly = true;
        else if (o.startsWith(u"from="))
            r.BeginDate = Day.addDays(o.mid(5).toInt());
        else if (o.startsWith(u"to="))
            r.EndDate = Day.addDays(o.mid(3).toInt());
        else if (o.startsWith(u"wk="))
            for (int k = 0; k < 7; ++k)
                r.Weekdays[size_t(k)] = o.at(3 + k) == u'1';
        else if (o.startsWith(u"t=")) {
            // "t=08:00:00-18:00:00" becomes "08:00:00-18:00:00", and the split on '-' gives the
            // daily window's start and end.
            const QStringList t = o.mid(2).split(u'-');
            r.BeginTime = QTime::fromString(t[0], QStringLiteral("HH:mm:ss"));
            r.EndTime = QTime::fromString(t[1], QStringLiteral("HH:mm:ss"));
        }
    }
    return r;
}

// Runs `work` once on the first modal dialog of type T that comes up.
template <typename T>
void WhenModal(QObject *owner, std::function<void(T *)> work)
{
    // The timer is parented to owner, so it goes away with owner even if no dialog ever comes up.
    // It polls every 20 ms because a modal dialog blocks its caller inside exec(), so the work can
    // only run from the event loop that exec() spins.
    auto *timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        // Until a visible modal widget of type T is active, the timer keeps polling; a modal of
        // another type is ignored.
        if (!dlg || !dlg->isVisible())
            return;
        // The timer is stopped before work runs because work may spin the event loop (QTRY_COMPARE
        // does). Without the stop, the timer would fire again and run work a second time.
        // deleteLater keeps the timer, and with it this lambda, alive until control returns to the
        // event loop.
        timer->stop();
        timer->deleteLater();
        work(dlg);
    });
    timer->start();
}

} // namespace

// All tests share one TestDb built in initTestCase. Tests that save rules delete them again, and
// later counts depend on this: counterLines expects exactly two loaded rules, and
// wholeStoreSaleAtTheCounter expects a single whole-store rule.
class TestPromo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;

    TDBOperator &db() { return t->db(); }
    // Counts the stored rules of one family. refusals compares this count before and after a
    // refused save to prove nothing was written.
    int count(const QString &family)
    {
        return db().Scalar(QStringLiteral("select count(*) from promotionsinfo where transtype=:t"),
                           SqlArgs{{QStringLiteral("t"), family}})
            .toInt();
    }
    // The operator 001 set here is what storedValues finds in the operid column.
    static TWorkContext ctx()
    {
        TWorkContext c;
        c.OperID = QStringLiteral("001");
        return c;
    }
    // A valid rule of each family, to be spoilt by the refusal table.
    TPromotionRow validRow(const QString &family)
    {
        // The fields that make each family valid: a special price of 8 on the bottle, whose retail
        // is 10; rate 0.85 on category 01; rate 0.9 store-wide. The remaining family is
        // spend-over, where sprice holds the threshold of 100 and nprice the reduction of 10.
        // sprice is therefore a rate or a threshold depending on the family.
        TPromotionRow r = NewPromotion(family, QDate::currentDate());
        if (family == PromoFamilyGoods) {
            r.goodsid = QStringLiteral("3001");
            r.guincode = QStringLiteral("300101");
            r.nprice = M(QStringLiteral("8"));
        } else if (family == PromoFamilyCategory) {
            r.goodsid = QStringLiteral("01");
            r.sprice = M(QStringLiteral("0.85"));
        } else if (family == PromoFamilyWhole) {
            r.sprice = M(QStringLiteral("0.9"));
        } else {
            r.sprice = M(QStringLiteral("100"));
            r.nprice = M(QStringLiteral("10"));
        }
        return r;
    }
    // A linear scan of the ID column, used to tell in which list (current or expired) a saved rule
    // shows up.
    static bool listed(const RowSet &rs, int id)
    {
        for (int i = 0; i < rs.count(); ++i)
            if (rs.value(i, QStringLiteral("ID")).toInt() == id)
                return true;
        return false;
    }

private slots:
    // The program folder comes first so that the settings file and receipt template exist before
    // anything reads them. Then the shared DBOperator is pointed at the test connection so that
    // the windows, which use it, see the same rows.
    void initTestCase()
    {
        // Its own program folder: the settings file and the receipt template.
        MakeTestProgramFolder(QStringLiteral("promo-app"));
        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        // The operator and shop are both 001; counterLines looks goods up in shop 001.
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurShopID = QStringLiteral("001");
        // The tree runs 0101 under 01, with 02 as a separate root. The rows that put a category
        // rule on 01 rely on this for goods of 0101.
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','食品','0')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('0101','饮料','01')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('02','日用','0')"));
        // A drink of category 0101 sold by the bottle and by the box of 12; soap of another
        // category with a lowest price; salt that keeps its price and discount.
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,costprice,isstorage) "
                                 "values('3001','矿泉水','KQS','0101',0.5,0)"));
        // Retail (saleprice1) is 10 for the bottle and 100 for the box of 12; saleprice2 is 9.5
        // and 96. counterLines shows a customer with UsePrice 2 getting 96 as the box's
        // goodsprice.
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase) "
                                 "values('300101','3001','瓶','6900000300011',1,10,9.5,1)"));
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase) "
                                 "values('300102','3001','箱','6900000300028',12,100,96,0)"));
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,costprice,isstorage) "
                                 "values('4001','香皂50%装','XZ','02',1,0)"));
        // Soap has a lowestprice of 4. At retail 5, a 0.7 rate gives 3.5 and a 0.9 rate gives 4.5,
        // one on each side of it.
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,"
                                 "lowestprice,isbase) values('400101','4001','块','6900000400018',1,5,5,4,1)"));
        // Salt is in category 01 and would fall under any category or store-wide rate, but it
        // carries norebate and nomprice.
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,costprice,isstorage,"
                                 "norebate,nomprice) values('5001','食盐','SY','01',1,0,1,1)"));
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase) "
                                 "values('500101','5001','袋','6900000500015',1,2,2,1)"));
    }

    void cleanupTestCase()
    {
        // Releases the database before QTEST_MAIN tears down the application.
        t.reset();
    }

    // ---- The counter's price of a line --------------------------------------------------
    void linePrice_data()
    {
        // A row may hold several rules joined by ';', each in ParseRule's text form.
        QTest::addColumn<QString>("rules");    // ';' between rules
        QTest::addColumn<QString>("goods");    // "", "norebate", "nomprice", "gift"
        QTest::addColumn<QString>("customer"); // "walkin" or "member [level=r] [own=r] [list=p]"
        QTest::addColumn<QString>("at");       // time of day on Day, or "+n hh:mm:ss" days later
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("source");
        // Sources travel as ints so the data table can hold them, and are compared back as
        // int(p.Source).
        const int L = int(TPriceSource::List), G = int(TPriceSource::Goods), C = int(TPriceSource::Category),
                  W = int(TPriceSource::Whole), LV = int(TPriceSource::Level), MB = int(TPriceSource::Member);

        // The goods in every row has retail 10, unit 100101 and category 0101, so each price below
        // follows from that 10.
        QTest::newRow("no rule") << "" << "" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("whole store") << "W 0.9" << "" << "walkin" << "12:00:00" << "9" << W;
        // The special price of 8.5 is below 0.9 × 10 = 9, so the goods rule wins. In the next row,
        // 9.5 is above 9 and the rate wins.
        QTest::newRow("special below the rate") << "W 0.9;G 100101 8.5" << "" << "walkin" << "12:00:00" << "8.5" << G;
        QTest::newRow("rate below the special") << "G 100101 9.5;W 0.9" << "" << "walkin" << "12:00:00" << "9" << W;
        QTest::newRow("special of another unit") << "G 100102 5" << "" << "walkin" << "12:00:00" << "10" << L;
        // A tie at 9 goes to the goods rule. In the "no stacking" row, a tie between category and
        // whole store goes to the category rule, and 0.9 × 0.9 = 8.1 is never offered.
        QTest::newRow("equal: the goods rule") << "W 0.9;G 100101 9" << "" << "walkin" << "12:00:00" << "9" << G;
        QTest::newRow("lowest of two whole") << "W 0.9;W 0.8" << "" << "walkin" << "12:00:00" << "8" << W;
        QTest::newRow("own category") << "C 0101 0.85" << "" << "walkin" << "12:00:00" << "8.5" << C;
        // Here the rule on parent 01 reaches goods of 0101 through CategoryParent. In the next
        // row, "010" is a text prefix of 0101 but not its parent, and gives nothing.
        QTest::newRow("category above") << "C 01 0.8" << "" << "walkin" << "12:00:00" << "8" << C;
        QTest::newRow("other category") << "C 02 0.8;C 010 0.5" << "" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("no stacking") << "C 01 0.9;W 0.9" << "" << "walkin" << "12:00:00" << "9" << C;
        // "to=0" ends on Day, and 23:59:59 is still inside. "+1 00:00:00" is the Tuesday, already
        // past the end.
        QTest::newRow("ends today") << "W 0.9 to=0" << "" << "walkin" << "23:59:59" << "9" << W;
        QTest::newRow("ended yesterday") << "W 0.9 to=-1" << "" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("expired tomorrow") << "W 0.9 to=0" << "" << "walkin" << "+1 00:00:00" << "10" << L;
        QTest::newRow("starts today") << "W 0.9 from=0" << "" << "walkin" << "00:00:00" << "9" << W;
        QTest::newRow("starts tomorrow") << "W 0.9 from=1" << "" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("Monday not ticked") << "W 0.9 wk=0111111" << "" << "walkin" << "12:00:00" << "10" << L;
        // "+5" from Monday Day is the Saturday, which "0000011" ticks. The next row prices the
        // same rule on Monday, which it does not tick.
        QTest::newRow("weekend rule on Saturday") << "C 01 0.8 wk=0000011" << "" << "walkin" << "+5 19:00:00" << "8" << C;
        QTest::newRow("weekend rule on Monday") << "C 01 0.8 wk=0000011" << "" << "walkin" << "19:00:00" << "10" << L;
        // These four rows show the daily window holds at both 08:00:00 and 18:00:00, and fails one
        // second outside it at either end.
        QTest::newRow("window start") << "W 0.9 t=08:00:00-18:00:00" << "" << "walkin" << "08:00:00" << "9" << W;
        QTest::newRow("before the window") << "W 0.9 t=08:00:00-18:00:00" << "" << "walkin" << "07:59:59" << "10" << L;
        QTest::newRow("window end 18:00") << "W 0.9 t=08:00:00-18:00:00" << "" << "walkin" << "18:00:00" << "9" << W;
        QTest::newRow("after 18:00") << "W 0.9 t=08:00:00-18:00:00" << "" << "walkin" << "18:00:01" << "10" << L;
        QTest::newRow("members only, walk-in") << "W 0.8 mem" << "" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("members only, member") << "W 0.8 mem" << "" << "member" << "12:00:00" << "8" << W;
        // The member's level rate of 0.85 gives 8.5, below the rule's 9, so Level wins. At level
        // 0.95 (9.5), the rule wins.
        QTest::newRow("level rate below the rule") << "W 0.9" << "" << "member level=0.85" << "12:00:00" << "8.5" << LV;
        QTest::newRow("rule below the level rate") << "W 0.9" << "" << "member level=0.95" << "12:00:00" << "9" << W;
        // With no rule, the member's own rate of 0.8 gives 8 and beats the level rate's 9.5. The
        // walk-in row after it carries the same rates and must ignore them.
        QTest::newRow("member's own rate") << "" << "" << "member level=0.95 own=0.8" << "12:00:00" << "8" << MB;
        QTest::newRow("walk-in has no member rate") << "" << "" << "walkin level=0.8 own=0.8" << "12:00:00" << "10" << L;
        // "list=9" is a member price. Rule 0.95 gives 9.5 on retail, so the list price of 9
        // stands. In the next row, 0.8 is taken on retail 10 to give 8, not on 9 (which would be
        // 7.2).
        QTest::newRow("member price lowest") << "W 0.95" << "" << "member list=9" << "12:00:00" << "9" << L;
        QTest::newRow("rate on retail, not on member price") << "W 0.8" << "" << "member list=9" << "12:00:00" << "8" << W;
        // norebate removes every rate, the level rate included, but the next row shows a goods
        // special price still applies.
        QTest::newRow("norebate: no rate") << "W 0.9;C 01 0.8" << "norebate" << "member level=0.8" << "12:00:00" << "10" << L;
        QTest::newRow("norebate: special price holds") << "W 0.9;G 100101 8" << "norebate" << "walkin" << "12:00:00" << "8" << G;
        // nomprice removes only the special price; rates and the member list price still hold.
        QTest::newRow("nomprice: no special price") << "G 100101 8" << "nomprice" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("nomprice: rates hold") << "G 100101 8;W 0.9" << "nomprice" << "walkin" << "12:00:00" << "9" << W;
        QTest::newRow("nomprice: member price holds") << "" << "nomprice" << "member list=9" << "12:00:00" << "9" << L;
        QTest::newRow("gift line left alone") << "W 0.5;G 100101 1" << "gift" << "member own=0.5" << "12:00:00" << "10" << L;
        // Rates of 0 and 1, and 1.5 (above 1), give no discount at all, so the price stays at the
        // list price of 10.
        QTest::newRow("rates 0 and 1 mean nothing") << "W 0;W 1;C 01 1.5" << "" << "walkin" << "12:00:00" << "10" << L;
        QTest::newRow("special price to four places") << "G 100101 9.9999" << "" << "walkin" << "12:00:00" << "9.9999" << G;
        QTest::newRow("0.85 of 10") << "W 0.85" << "" << "walkin" << "12:00:00" << "8.5" << W;
    }

    void linePrice()
    {
        QFETCH(QString, rules);
        QFETCH(QString, goods);
        QFETCH(QString, customer);
        QFETCH(QString, at);
        QFETCH(QString, price);
        QFETCH(int, source);

        TPromoRules set;
        set.Day = Day;
        // Maps each category to its parent; this is what lets "C 01" reach goods of 0101.
        set.CategoryParent = {{QStringLiteral("01"), QStringLiteral("0")},
                              {QStringLiteral("0101"), QStringLiteral("01")},
                              {QStringLiteral("02"), QStringLiteral("0")}};
        // Rule IDs run from 1 in the order the rules are listed.
        int id = 0;
        for (const QString &r : rules.split(u';', Qt::SkipEmptyParts))
            set.add(ParseRule(r, ++id));

        TPriceGoods g;
        g.GoodsID = QStringLiteral("1001");
        g.GUinCode = QStringLiteral("100101");
        g.CategoryID = QStringLiteral("0101");
        g.Retail = M(QStringLiteral("10"));
        // ListPrice starts at retail and is only changed by a customer's "list=" word.
        g.ListPrice = g.Retail;
        g.NoRebate = goods == u"norebate";
        g.NoMPrice = goods == u"nomprice";
        g.Gift = goods == u"gift";

        TPriceCustomer c;
        // "walkin" sets no flag, but its "level=" and "own=" words are still parsed, so Member
        // stays false while the rates are set.
        for (const QString &w : customer.split(u' ')) {
            if (w == u"member")
                c.Member = true;
            else if (w.startsWith(u"level="))
                c.LevelRate = w.mid(6).toDouble();
            else if (w.startsWith(u"own="))
                c.MemberRate = w.mid(4).toDouble();
            else if (w.startsWith(u"list="))
                g.ListPrice = M(w.mid(5));
        }

        // For "+5 19:00:00", mid(1, indexOf(' ') - 1) gives "5", so d is Saturday, and the text
        // after the space is the time.
        QDate d = Day;
        QString time = at;
        if (at.startsWith(u'+')) {
            d = Day.addDays(at.mid(1, at.indexOf(u' ') - 1).toInt());
            time = at.mid(at.indexOf(u' ') + 1);
        }
        const QDateTime when(d, QTime::fromString(time, QStringLiteral("HH:mm:ss")));

        const TLinePrice p = BestLinePrice(set, g, c, when);
        QCOMPARE(p.Price, M(price));
        QCOMPARE(int(p.Source), source);
        QCOMPARE(p.ListPrice, g.ListPrice);
        // Only a line at list price has no text; every promotion source must name itself.
        QCOMPARE(p.Text.isEmpty(), source == int(TPriceSource::List));
        // Rebate is relative to the list price, not retail. For "list=9" with rule 0.8, the price
        // is 8, so the rebate must turn 9 into 8.
        QCOMPARE(g.ListPrice.times(p.Rebate), M(price));
    }

    // The line names what gave its price, for the counter's grid and the receipt.
    void linePriceText()
    {
        TPromoRules set;
        set.add(ParseRule(QStringLiteral("W 0.85"), 7));
        TPriceGoods g;
        g.GoodsID = QStringLiteral("1001");
        g.GUinCode = QStringLiteral("100101");
        g.Retail = g.ListPrice = M(QStringLiteral("10"));
        // An empty customer is a walk-in, and noon on Day falls inside ParseRule's default dates.
        const TLinePrice p = BestLinePrice(set, g, {}, QDateTime(Day, QTime(12, 0)));
        QCOMPARE(p.Text, QStringLiteral("全场促销 0.85"));
        QCOMPARE(p.RuleID, 7);
        // Empties the set so the goods rule below is the only rule.
        set = {};
        set.add(ParseRule(QStringLiteral("G 100101 7.8"), 3));
        // The special price is shown with two decimals, so 7.8 reads 7.80.
        QCOMPARE(BestLinePrice(set, g, {}, QDateTime(Day, QTime(12, 0))).Text, QStringLiteral("商品促销 特价7.80"));
    }

    // ---- The manager's rules --------------------------------------------------------------
    // Current and expired lists: a rule ending today is current all day and expired from
    // tomorrow; a daily window only ends a rule on its last day.
    void lists_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("endDays");   // end date from today
        QTest::addColumn<QString>("endTime");
        QTest::addColumn<int>("nowDays");   // the moment the list is loaded
        QTest::addColumn<QString>("nowTime");
        QTest::addColumn<bool>("current");
        // Dates here are relative to the real current date, because validRow and the loaders work
        // from it.
        QTest::newRow("goods ends today") << PromoFamilyGoods << 0 << "" << 0 << "23:59:59" << true;
        QTest::newRow("goods, the next day") << PromoFamilyGoods << 0 << "" << 1 << "00:00:00" << false;
        QTest::newRow("spend-over ends today") << PromoFamilySpendOver << 0 << "" << 0 << "12:00:00" << true;
        QTest::newRow("spend-over, the next day") << PromoFamilySpendOver << 0 << "" << 1 << "12:00:00" << false;
        // The rule ends in 30 days, so a time past today's 18:00 window end does not make it
        // expired. The next three rows show that on the last day, 18:00:00 still counts as current
        // and 18:00:01 does not.
        QTest::newRow("whole store, next month, after 18:00") << PromoFamilyWhole << 30 << "18:00:00" << 0 << "18:30:00" << true;
        QTest::newRow("whole store, last day, before 18:00") << PromoFamilyWhole << 0 << "18:00:00" << 0 << "17:59:59" << true;
        QTest::newRow("whole store, last day, at 18:00") << PromoFamilyWhole << 0 << "18:00:00" << 0 << "18:00:00" << true;
        QTest::newRow("whole store, last day, after 18:00") << PromoFamilyWhole << 0 << "18:00:00" << 0 << "18:00:01" << false;
        QTest::newRow("category, the next day") << PromoFamilyCategory << 0 << "23:59:59" << 1 << "00:00:00" << false;
    }
    void lists()
    {
        QFETCH(QString, family);
        QFETCH(int, endDays);
        QFETCH(QString, endTime);
        QFETCH(int, nowDays);
        QFETCH(QString, nowTime);
        QFETCH(bool, current);
        // Saving and loading go through the real database, so rows are placed around the real
        // current date, not around Day.
        const QDate today = QDate::currentDate();
        TPromotionRow r = validRow(family);
        r.begindate = today.addDays(-3);
        r.enddate = today.addDays(endDays);
        // An empty endTime keeps whatever end time NewPromotion gave.
        if (!endTime.isEmpty())
            r.endtime = QTime::fromString(endTime, QStringLiteral("HH:mm:ss"));
        const int id = SavePromotion(db(), r, ctx());
        QVERIFY(id > 0);
        const QDateTime now(today.addDays(nowDays), QTime::fromString(nowTime, QStringLiteral("HH:mm:ss")));
        // Spend-over is the fallback for any family not named here.
        auto load = [&](bool expired) {
            if (family == PromoFamilyGoods)
                return LoadGoodsPromotions(db(), expired, now);
            if (family == PromoFamilyCategory)
                return LoadCategoryPromotions(db(), expired, now);
            if (family == PromoFamilyWhole)
                return LoadWholePromotions(db(), expired, now);
            return LoadSpendOverPromotions(db(), expired, now);
        };
        // The rule must appear in exactly one of the two lists.
        QCOMPARE(listed(load(false), id), current);
        QCOMPARE(listed(load(true), id), !current);
        // Deleted so later tests start without this rule; the next check confirms it is gone.
        DeletePromotion(db(), id);
        QVERIFY(!LoadPromotion(db(), id));
    }

    // Bad input is refused before anything is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // "goods=" with nothing after it empties both goodsid and guincode. "399999" names a unit
        // that is not in goodsunitdetail.
        QTest::newRow("no goods") << PromoFamilyGoods << "goods=" << PromoNoGoodsText << "edtSearch";
        QTest::newRow("unknown unit") << PromoFamilyGoods << "goods=399999" << PromoNoGoodsText << "edtSearch";
        QTest::newRow("special price below 0") << PromoFamilyGoods << "nprice=-0.01" << PromoPriceNegativeText << "edtPrice";
        // The bottle's retail of 10 appears in the message as "10.00".
        QTest::newRow("special price above retail") << PromoFamilyGoods << "nprice=10.01"
                                                    << PromoPriceAboveRetailText.arg(QStringLiteral("10.00")) << "edtPrice";
        QTest::newRow("no category") << PromoFamilyCategory << "goods=" << PromoNoCategoryText << "cbCategory";
        QTest::newRow("rate 0") << PromoFamilyCategory << "sprice=0" << PromoNoRateText << "edtRebate";
        QTest::newRow("rate above 1") << PromoFamilyWhole << "sprice=1.01" << PromoRateRangeText << "edtRebate";
        QTest::newRow("rate below 0") << PromoFamilyWhole << "sprice=-0.5" << PromoRateRangeText << "edtRebate";
        QTest::newRow("end before start") << PromoFamilyGoods << "end=-1" << PromoDatesText << "dtEnd";
        QTest::newRow("spend-over end before start") << PromoFamilySpendOver << "end=-1" << PromoDatesText << "dtEnd";
        // refusals sets begintime to 08:00, so an end of 07:59:59 comes before the start.
        QTest::newRow("window end before start") << PromoFamilyWhole << "endtime=07:59:59" << PromoTimesText << "tmEnd";
        QTest::newRow("no weekday") << PromoFamilyCategory << "noweek" << PromoNoWeekdayText << "chkWeek1";
        // For spend-over, sprice is the threshold and nprice the reduction. A reduction of 100
        // equals validRow's threshold of 100 and is refused.
        QTest::newRow("threshold 0") << PromoFamilySpendOver << "sprice=0" << PromoNoThresholdText << "edtThreshold";
        QTest::newRow("reduction 0") << PromoFamilySpendOver << "nprice=0" << PromoNoReductionText << "edtReduction";
        QTest::newRow("reduction equal to threshold") << PromoFamilySpendOver << "nprice=100" << PromoReductionTooBigText
                                                      << "edtReduction";
    }
    void refusals()
    {
        QFETCH(QString, family);
        QFETCH(QString, spoil);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TPromotionRow r = validRow(family);
        r.begintime = QTime(8, 0, 0);
        // For "noweek" there is no '=', so indexOf gives -1, mid(0) returns the whole word, and
        // the value goes unused.
        const QString value = spoil.mid(spoil.indexOf(u'=') + 1);
        if (spoil.startsWith(u"goods="))
            r.goodsid = r.guincode = value;
        else if (spoil.startsWith(u"nprice="))
            r.nprice = M(value);
        else if (spoil.startsWith(u"sprice="))
            r.sprice = M(value);
        else if (spoil.startsWith(u"end="))
            r.enddate = r.begindate.addDays(value.toInt());
        else if (spoil.startsWith(u"endtime="))
            r.endtime = QTime::fromString(value, QStringLiteral("HH:mm:ss"));
        else if (spoil == u"noweek")
            r.week.fill(false);
        const int before = count(family);
        // A save that returns instead of throwing TRefused fails the row.
        try {
            SavePromotion(db(), r, ctx());
            QFAIL("saved");
        } catch (const TRefused &e) {
            // The refusal names both the message and the editor field to focus, and both must
            // match the table.
            QCOMPARE(e.message(), message);
            QCOMPARE(e.field(), field);
        }
        // The count is unchanged and no transaction is left open, so the refusal came before any
        // write.
        QCOMPARE(count(family), before);
        QVERIFY(!db().InTransaction());
    }

    // What is stored: 0.85 as 0.85 with nprice 0; a goods rule keeps the retail price of the
    // moment; an edit changes the same row.
    void storedValues()
    {
        TPromotionRow c = validRow(PromoFamilyCategory);
        // The surrounding spaces are expected to be trimmed away in the stored remark.
        c.remark = QStringLiteral("  周末晚市 ");
        c.week = {false, false, false, false, false, true, true};
        c.begintime = QTime(18, 0, 0);
        const int cid = SavePromotion(db(), c, ctx());
        const RowSet rs = db().Query(QStringLiteral("select * from promotionsinfo where id=:id"), SqlArgs{{QStringLiteral("id"), cid}});
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("sprice"))), M(QStringLiteral("0.85")));
        // Cast to text, the column reads "0.8500", so rates are stored with four decimals.
        QCOMPARE(db().Scalar(QStringLiteral("select cast(sprice as varchar(20)) from promotionsinfo where id=:id"),
                             SqlArgs{{QStringLiteral("id"), cid}}).toString(), QStringLiteral("0.8500"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("nprice"))), Money());
        QCOMPARE(rs.text(0, QStringLiteral("goodsid")), QStringLiteral("01"));
        QCOMPARE(rs.text(0, QStringLiteral("begintime")), QStringLiteral("18:00:00"));
        // This rule sets only a begin time; its end time reads back as 23:59:59.
        QCOMPARE(rs.text(0, QStringLiteral("endtime")), QStringLiteral("23:59:59"));
        QCOMPARE(rs.text(0, QStringLiteral("remark")), QStringLiteral("周末晚市"));
        QCOMPARE(rs.text(0, QStringLiteral("operid")), QStringLiteral("001"));
        // week_1 is Monday and week_7 is Sunday, matching the Saturday-and-Sunday ticks set above.
        QCOMPARE(rs.value(0, QStringLiteral("week_1")).toInt(), 0);
        QCOMPARE(rs.value(0, QStringLiteral("week_7")).toInt(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("iflag")).toInt(), 1);

        TPromotionRow g = validRow(PromoFamilyGoods);
        // The 999 given here is not kept; the row reads back the bottle's retail of 10 at the time
        // of saving.
        g.sprice = M(QStringLiteral("999"));
        const int gid = SavePromotion(db(), g, ctx());
        std::optional<TPromotionRow> back = LoadPromotion(db(), gid);
        QVERIFY(back);
        QCOMPARE(back->sprice, M(QStringLiteral("10")));
        QCOMPARE(back->nprice, M(QStringLiteral("8")));
        // A goods rule saved without a window has no begin time.
        QVERIFY(!back->begintime.isValid());

        const int before = count(PromoFamilyWhole);
        TPromotionRow w = validRow(PromoFamilyWhole);
        // The first save inserts and returns the new ID. The second save with that ID updates the
        // same row, so the family count rises by one only.
        w.ID = SavePromotion(db(), w, ctx());
        w.sprice = M(QStringLiteral("0.8"));
        w.ismem = true;
        QCOMPARE(SavePromotion(db(), w, ctx()), w.ID);
        QCOMPARE(count(PromoFamilyWhole), before + 1);
        back = LoadPromotion(db(), w.ID);
        QCOMPARE(back->sprice, M(QStringLiteral("0.8")));
        QVERIFY(back->ismem);

        // An edit of a rule another workstation deleted is refused, not stored again.
        DeletePromotion(db(), w.ID);
        // Once the row is gone, a save carrying its ID throws and does not insert a new row; the
        // count is back to before.
        QVERIFY_THROWS_EXCEPTION(TRefused, SavePromotion(db(), w, ctx()));
        QCOMPARE(count(PromoFamilyWhole), before);
        DeletePromotion(db(), cid);
        DeletePromotion(db(), gid);
    }

    // The goods editor's search: each unit its own row; search text is taken literally.
    void searchUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("units");
        // A match on the goods name yields one row per unit, bottle first, then box.
        QTest::newRow("two units, two rows") << "矿泉水" << QStringList{QStringLiteral("300101"), QStringLiteral("300102")};
        // A middle part of the box barcode 6900000300028 finds only the box.
        QTest::newRow("barcode of the box") << "0300028" << QStringList{QStringLiteral("300102")};
        QTest::newRow("simple code, any case") << "kqs" << QStringList{QStringLiteral("300101"), QStringLiteral("300102")};
        // The '%' must match literally, so only the soap, whose name contains it, is found. The
        // underscore row must find nothing, although as a pattern wildcard it would match every
        // name.
        QTest::newRow("percent sign is text") << "50%" << QStringList{QStringLiteral("400101")};
        QTest::newRow("underscore is text") << "_" << QStringList{};
        QTest::newRow("quote") << "' or '1'='1" << QStringList{};
    }
    void searchUnits()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, units);
        const RowSet rs = SearchPromoUnits(db(), text);
        QStringList got;
        // PromoUnitOf turns result row i into a unit, and only its guincode is compared.
        for (int i = 0; i < rs.count(); ++i)
            got << PromoUnitOf(rs, i).guincode;
        QCOMPARE(got, units);
    }

    // The spend-over rule as the editor stores it and the settlement applies it.
    void spendOver_data()
    {
        QTest::addColumn<bool>("perMultiple");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("discount"); // empty: none
        // With validRow's threshold 100 and reduction 10: 250 "per multiple" holds two hundreds,
        // giving 20; once gives 10; 99 is below the threshold and gets none; exactly 100
        // qualifies.
        QTest::newRow("250, multiples") << true << "250" << "20";
        QTest::newRow("250, once") << false << "250" << "10";
        QTest::newRow("99") << true << "99" << "";
        QTest::newRow("100") << false << "100" << "10";
    }
    void spendOver()
    {
        QFETCH(bool, perMultiple);
        QFETCH(QString, amount);
        QFETCH(QString, discount);
        TPromotionRow r = validRow(PromoFamilySpendOver);
        // The rule ends today, so the lookup for tomorrow below must find nothing.
        r.enddate = QDate::currentDate();
        r.beijian = perMultiple;
        const int id = SavePromotion(db(), r, ctx());
        const std::optional<TSpendOver> so = FindSpendOver(db(), QDate::currentDate(), M(amount), true);
        QCOMPARE(so.has_value(), !discount.isEmpty());
        if (so) {
            QCOMPARE(so->Discount, M(discount));
            // The remark carries the threshold and reduction with two decimals each.
            QCOMPARE(so->Remark, QStringLiteral("超额直减【满100.00直减10.00】"));
        }
        QVERIFY(!FindSpendOver(db(), QDate::currentDate().addDays(1), M(amount), true));
        DeletePromotion(db(), id);
    }

    // ---- At the counter --------------------------------------------------------------------
    // Rules stored by the manager, read back and applied to counter lines: the line names its
    // promotion; the cashier's own discount and price respect norebate, nomprice and the
    // lowest price; promotions may go below the lowest price.
    void counterLines()
    {
        const QDate today = QDate::currentDate();
        TPromotionRow w = validRow(PromoFamilyWhole);
        // The store-wide rule is 0.7; the goods rule below is a members-only special of 60 on the
        // box.
        w.sprice = M(QStringLiteral("0.7"));
        const int wid = SavePromotion(db(), w, ctx());
        TPromotionRow g = validRow(PromoFamilyGoods);
        g.guincode = QStringLiteral("300102");
        g.nprice = M(QStringLiteral("60"));
        g.ismem = true;
        const int gid = SavePromotion(db(), g, ctx());

        // Exactly two rules are loaded, which holds only if earlier tests deleted theirs.
        const TPromoRules rules = LoadPromoRules(db(), today);
        QCOMPARE(rules.count(), 2);
        const QDateTime noon(today, QTime(12, 0));
        TPosMember walkIn = DefaultMember(db());
        TPosMember member;
        // UsePrice 2 selects saleprice2 as the list price: 96 for the box, as checked below.
        member.MemID = QStringLiteral("M9");
        member.UsePrice = 2;

        // Goods are looked up by the first four characters of the unit code (the goods id) in shop
        // 001, and the exact unit is then picked. A default TPosGoods comes back if none matches.
        auto unit = [this](const QString &code) {
            for (const TPosGoods &u : FindSaleGoods(db(), code.left(4), QStringLiteral("001")))
                if (u.GUinCode == code)
                    return u;
            return TPosGoods{};
        };
        const TPosGoods bottle = unit(QStringLiteral("300101")), box = unit(QStringLiteral("300102")),
                        soap = unit(QStringLiteral("400101")), salt = unit(QStringLiteral("500101"));
        QCOMPARE(box.CategoryID, QStringLiteral("0101"));
        QCOMPARE(soap.LowestPrice, M(QStringLiteral("4")));
        QVERIFY(salt.NoRebate && salt.NoMPrice);

        TGridModel lines;
        lines.setFields(PosLineFields());
        // The bottle costs 10 × 0.7 = 7, and 2 of them make 14.
        const int r1 = AddPosLine(lines, bottle, PosLinePrice(rules, bottle, walkIn, noon), 2, true);
        QCOMPARE(lines.money(r1, QStringLiteral("goodsprice")), M(QStringLiteral("10")));
        QCOMPARE(lines.money(r1, QStringLiteral("reprice")), M(QStringLiteral("7")));
        QCOMPARE(lines.money(r1, QStringLiteral("nmoney")), M(QStringLiteral("14")));
        QCOMPARE(lines.text(r1, QStringLiteral("remark")), QStringLiteral("全场促销 0.7"));
        // A second add of the same unit returns row r1 rather than a new row.
        QCOMPARE(AddPosLine(lines, bottle, PosLinePrice(rules, bottle, walkIn, noon), 1, true), r1);

        // The box: 70 for everybody, the members' special price of 60 for a card holder.
        const int r2 = AddPosLine(lines, box, PosLinePrice(rules, box, walkIn, noon), 1, true);
        // A walk-in does not get the members-only special on the box, only 0.7 × 100 = 70.
        // Repriced for the member, the list price becomes 96 and the special of 60 beats 70.
        QCOMPARE(lines.money(r2, QStringLiteral("reprice")), M(QStringLiteral("70")));
        RepricePosLine(lines, r2, PosLinePrice(rules, box, member, noon));
        QCOMPARE(lines.money(r2, QStringLiteral("goodsprice")), M(QStringLiteral("96")));
        QCOMPARE(lines.money(r2, QStringLiteral("reprice")), M(QStringLiteral("60")));
        QCOMPARE(lines.text(r2, QStringLiteral("remark")), QStringLiteral("商品促销 特价60.00"));

        // Soap at 3.50 under the promotion, below its lowest price 4; the cashier may not go there.
        const int r3 = AddPosLine(lines, soap, PosLinePrice(rules, soap, walkIn, noon), 1, true);
        // The promotion takes soap to 5 × 0.7 = 3.5, below its lowest price of 4; the cashier's
        // rebate of 0.7 (also 3.5) and a price of 3.99 are both refused.
        QCOMPARE(lines.money(r3, QStringLiteral("reprice")), M(QStringLiteral("3.5")));
        QVERIFY_THROWS_EXCEPTION(TRefused, SetPosLineRebateByHand(lines, r3, 0.7));
        QVERIFY_THROWS_EXCEPTION(TRefused, SetPosLinePriceByHand(lines, r3, M(QStringLiteral("3.99"))));
        // The refused attempts leave the line at 3.5.
        QCOMPARE(lines.money(r3, QStringLiteral("reprice")), M(QStringLiteral("3.5")));
        // A price of 4.5, above the lowest price, is taken and clears the promotion text from the
        // line.
        SetPosLinePriceByHand(lines, r3, M(QStringLiteral("4.5")));
        QCOMPARE(lines.money(r3, QStringLiteral("reprice")), M(QStringLiteral("4.5")));
        QCOMPARE(lines.text(r3, QStringLiteral("remark")), QString());
        // Changed by hand, it keeps its price when the customer changes.
        RepricePosLine(lines, r3, PosLinePrice(rules, soap, member, noon));
        // The price set by hand survives the reprice for the member.
        QCOMPARE(lines.money(r3, QStringLiteral("reprice")), M(QStringLiteral("4.5")));

        // Salt: neither the store-wide rate nor the cashier changes it.
        const int r4 = AddPosLine(lines, salt, PosLinePrice(rules, salt, walkIn, noon), 1, true);
        // Salt stays at 2 despite the 0.7 store-wide rule, and the cashier can change neither its
        // rebate nor its price.
        QCOMPARE(lines.money(r4, QStringLiteral("reprice")), M(QStringLiteral("2")));
        QVERIFY_THROWS_EXCEPTION(TRefused, SetPosLineRebateByHand(lines, r4, 0.9));
        QVERIFY_THROWS_EXCEPTION(TRefused, SetPosLinePriceByHand(lines, r4, M(QStringLiteral("1.8"))));
        // ParsePrice refuses a negative number and text that is not a number.
        QVERIFY_THROWS_EXCEPTION(TRefused, ParsePrice(QStringLiteral("-1")));
        QVERIFY_THROWS_EXCEPTION(TRefused, ParsePrice(QStringLiteral("abc")));

        DeletePromotion(db(), wid);
        DeletePromotion(db(), gid);
    }

    // The counter reads the rules once a minute, on a new day, or when told to.
    void rulesCached()
    {
        // t0 is 10:00 today, so t0 plus up to 62 seconds stays within the same day and only the
        // one-minute rule is exercised.
        const QDateTime t0(QDate::currentDate(), QTime(10, 0, 0));
        TPosPromotions cache;
        QCOMPARE(cache.rules(db(), t0).count(), 0);
        const int id = SavePromotion(db(), validRow(PromoFamilyWhole), ctx());
        // The rule was saved after the first read, but 59 s later the cached empty set is still
        // returned; at 60 s it is read again.
        QCOMPARE(cache.rules(db(), t0.addSecs(59)).count(), 0);
        QCOMPARE(cache.rules(db(), t0.addSecs(60)).count(), 1);
        DeletePromotion(db(), id);
        // Only 1 s has passed since the reload at 60 s, so the deleted rule is still served until
        // invalidate forces a fresh read.
        QCOMPARE(cache.rules(db(), t0.addSecs(61)).count(), 1);
        cache.invalidate();
        QCOMPARE(cache.rules(db(), t0.addSecs(62)).count(), 0);
    }

    // ---- The windows -----------------------------------------------------------------------
    // The manager holds the four lists on its pages; "修改" on an empty list does nothing; a
    // goods rule goes without a question, a whole-store rule only after "是否删除当前选择的记录？".
    void managerPages()
    {
        // One goods rule and one whole-store rule are saved before the window opens, so they are
        // listed from the start.
        const int g = SavePromotion(db(), validRow(PromoFamilyGoods), ctx());
        const int w = SavePromotion(db(), validRow(PromoFamilyWhole), ctx());
        TProMngFrm mng;
        mng.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mng));
        QTabWidget *pages = mng.pages();
        QCOMPARE(pages->count(), 4);
        const QStringList captions{QStringLiteral("商品促销"), QStringLiteral("分类促销"), QStringLiteral("全场促销"),
                                   QStringLiteral("超额直减")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pages->tabText(i), captions[i]);
            QVERIFY(mng.list(i));
            // Each list sits inside its own page rather than being a separate window.
            QCOMPARE(mng.list(i)->TempParent(), pages->widget(i));
            QVERIFY(!mng.list(i)->isWindow());
        }
        QCOMPARE(pages->currentIndex(), 0);
        TProListFrm *goods = mng.list(0), *category = mng.list(1), *whole = mng.list(2);

        // The keyboard: Ctrl+Tab to the next page, whose list then answers F2 with its editor.
        mng.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mng));
        // The first Ctrl+Tab goes from the goods grid to page 1; the second is sent to whatever
        // took focus, reaching page 2.
        QTest::keyClick(goods->grid()->view(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 2);
        QString opened;
        // The handler is set before F2 because the editor is modal and the key click does not
        // return until it closes.
        WhenModal<QDialog>(&mng, [&](QDialog *dlg) {
            opened = dlg->windowTitle();
            dlg->reject();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(opened, QStringLiteral("全场促销编辑"));
        // The goods list shows the one saved goods rule, and the category list is empty.
        QCOMPARE(goods->grid()->model()->recordCount(), 1);
        QCOMPARE(category->grid()->model()->recordCount(), 0);

        {
            // The answerer replies No to each message box and records its text in seen.
            BoxAnswerer no(QMessageBox::No);
            category->EditClick(); // nothing to edit: no editor, no box
            QCOMPARE(no.seen, QStringList());
            // The goods rule is deleted with no box asked, from the database and from the list.
            goods->DeleteClick();
            QCOMPARE(no.seen, QStringList());
            QVERIFY(!LoadPromotion(db(), g));
            QCOMPARE(goods->grid()->model()->recordCount(), 0);
            // The whole-store delete asks first; answered No, the rule stays.
            whole->DeleteClick();
            QCOMPARE(no.seen, QStringList{QStringLiteral("是否删除当前选择的记录？")});
            QVERIFY(LoadPromotion(db(), w));
        }
        {
            BoxAnswerer yes(QMessageBox::Yes);
            whole->DeleteClick();
        }
        QVERIFY(!LoadPromotion(db(), w));

        // The expired rows on request, the current ones again after.
        TPromotionRow old = validRow(PromoFamilyWhole);
        // A rule that ended yesterday belongs in the expired list only.
        old.begindate = QDate::currentDate().addDays(-10);
        old.enddate = QDate::currentDate().addDays(-1);
        const int o = SavePromotion(db(), old, ctx());
        whole->ActExpired->trigger();
        QCOMPARE(whole->grid()->model()->recordCount(), 1);
        whole->ActCurrent->trigger();
        // Back on current rules, the list is empty because w has already been deleted.
        QCOMPARE(whole->grid()->model()->recordCount(), 0);
        DeletePromotion(db(), o);
        mng.reject();
    }

    // The goods editor: a search with two units of one goods item drops both down, the box is
    // picked with the keyboard; after a save in add mode the editor stays open for the next
    // goods; a save without goods is refused.
    void goodsEditor()
    {
        const int before = count(PromoFamilyGoods);
        TAddGoodsProFrm dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *search = child<QLineEdit>(dlg, "edtSearch");
        auto *pop = dlg.findChild<TlumPopDBGrid *>();
        QVERIFY(pop);
        int offered = 0;
        // The popup is polled every 20 ms; once it has dropped, the number of offered rows is
        // recorded and Down then Return picks the second row, the box. These picks have happened
        // by the time the Return on the search box returns, which the checks below rely on.
        QTimer keys;
        keys.setInterval(20);
        connect(&keys, &QTimer::timeout, &dlg, [&] {
            if (!pop->isDropped())
                return;
            keys.stop();
            offered = pop->grid()->model()->rowCount();
            QTest::keyClick(pop->grid(), Qt::Key_Down);
            QTest::keyClick(pop->grid(), Qt::Key_Return);
        });
        keys.start();
        search->setText(QStringLiteral("矿泉水"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(offered, 2);
        // The box is loaded with its retail of 100.00, the price starts at that retail, and the
        // search text is cleared.
        QCOMPARE(child<QLineEdit>(dlg, "edtUnit")->text(), QStringLiteral("箱"));
        QCOMPARE(child<QLineEdit>(dlg, "edtRetail")->text(), QStringLiteral("100.00"));
        auto *price = child<TMoneyEdit>(dlg, "edtPrice");
        QCOMPARE(price->value(), M(QStringLiteral("100")));
        QVERIFY(search->text().isEmpty());
        price->setValue(M(QStringLiteral("88")));

        BoxAnswerer boxes;
        // A save in add mode shows no box, keeps the dialog open and clears the goods fields for
        // the next entry.
        dlg.SaveClick();
        QCOMPARE(boxes.seen, QStringList());
        QVERIFY(dlg.isVisible());
        QCOMPARE(count(PromoFamilyGoods), before + 1);
        QVERIFY(child<QLineEdit>(dlg, "edtGoodsName")->text().isEmpty());
        QCOMPARE(price->value(), Money());
        // The newest goods rule by ID is the box unit that was picked.
        QCOMPARE(db().Scalar(QStringLiteral("select guincode from promotionsinfo where transtype=:t order by id desc"),
                             SqlArgs{{QStringLiteral("t"), PromoFamilyGoods}}).toString(),
                 QStringLiteral("300102"));

        // Saving the cleared form is refused with PromoNoGoodsText in a box, and nothing is added.
        dlg.SaveClick();
        QCOMPARE(boxes.seen, QStringList{PromoNoGoodsText});
        QCOMPARE(count(PromoFamilyGoods), before + 1);
        // Deletes every rule so the next test's count of one whole-store rule is exact.
        db().Exec(QStringLiteral("delete from promotionsinfo"), SqlArgs{});
    }

    // The whole-store editor refuses a rate above 1 and keeps the dialog and its input; a
    // rate of 0.9 is stored and listed; the counter then sells two items at 90 % and the
    // stored lines and the receipt name the promotion.
    void wholeStoreSaleAtTheCounter()
    {
        TProMngFrm mng;
        mng.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mng));
        TProListFrm *whole = mng.list(2);
        QStringList seen;
        // This runs inside the editor that AddClick below opens modally.
        WhenModal<TAllProEditFrm>(&mng, [&](TAllProEditFrm *dlg) {
            BoxAnswerer ok;
            auto *rate = child<TNumberEdit>(*dlg, "edtRebate");
            // A rate of 1.5 is refused with a box, and focus goes back to edtRebate. QTRY_COMPARE
            // waits for the box while the dialog's own event loop keeps running.
            rate->setValue(1.5);
            dlg->SaveClick();
            QTRY_COMPARE(ok.seen.size(), 1);
            seen << ok.seen;
            seen << (dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString());
            // At 0.9 the save goes through and the second box is the completion text; the editor
            // is then closed by hand.
            rate->setValue(0.9);
            dlg->SaveClick();
            QTRY_COMPARE(ok.seen.size(), 2);
            seen << ok.seen.last();
            dlg->reject();
        });
        // AddClick returns only after the handler above has closed the editor.
        whole->AddClick();
        QCOMPARE(seen, (QStringList{PromoRateRangeText, QStringLiteral("edtRebate"), QStringLiteral("保存完成！")}));
        QCOMPARE(count(PromoFamilyWhole), 1);
        QCOMPARE(whole->grid()->model()->recordCount(), 1);
        QCOMPARE(whole->grid()->model()->money(0, QStringLiteral("sprice")), M(QStringLiteral("0.9")));
        mng.reject();

        QString receipt;
        // The printer is swapped for a lambda that keeps the receipt's HTML and reports success.
        TTradeSettleFrm::SetReceiptPrinter([&receipt](const TReport &report, const QString &, int) {
            receipt = report.PageHtml();
            return true;
        });
        TPosSaleFrm::SetSettleFactory([](QWidget *parent) -> QDialog * { return new TTradeSettleFrm(parent); });
        // Printing on settlement and merging same goods are saved to the settings file that
        // initTestCase's folder holds; SaveSet must succeed.
        SysConf().setPosReckonPrint(true);
        SysConf().setPosMergeSameGoods(true);
        QVERIFY(SysConf().SaveSet());
        {
            BoxAnswerer boxes;
            TPosSaleFrm pos;
            pos.show();
            pos.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&pos));
            // The bottle is entered by barcode and the soap by its simple code "XZ".
            QTest::keyClicks(pos.focusWidget(), QStringLiteral("6900000300011"));
            QTest::keyClick(pos.focusWidget(), Qt::Key_Return);
            QTest::keyClicks(pos.focusWidget(), QStringLiteral("XZ"));
            QTest::keyClick(pos.focusWidget(), Qt::Key_Return);
            QCOMPARE(boxes.seen, QStringList());
            TGridModel *lines = pos.lines();
            QCOMPARE(lines->recordCount(), 2);
            // At 0.9 the bottle costs 9 and the soap 4.5, which is above its lowest price of 4,
            // for a total of 13.50.
            QCOMPARE(lines->money(0, QStringLiteral("reprice")), M(QStringLiteral("9")));
            QCOMPARE(lines->money(1, QStringLiteral("reprice")), M(QStringLiteral("4.5")));
            QCOMPARE(lines->text(1, QStringLiteral("remark")), QStringLiteral("全场促销 0.9"));
            QCOMPARE(child<QLabel>(pos, "lblTotal")->text(), QStringLiteral("13.50"));
            // Return in the settlement dialog finishes the sale. F5 opens that dialog, and
            // afterwards the lines are empty.
            WhenModal<TTradeSettleFrm>(&pos, [](TTradeSettleFrm *dlg) {
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
            });
            QTest::keyClick(pos.focusWidget(), Qt::Key_F5);
            QCOMPARE(lines->recordCount(), 0);
        }
        // Both hooks are reset, so no window keeps the lambda that refers to the local receipt
        // string.
        TPosSaleFrm::SetSettleFactory({});
        TTradeSettleFrm::SetReceiptPrinter({});
        // Ordered by goodsid, row 0 is the bottle (3001) and row 1 the soap (4001).
        const RowSet d = db().Query(QStringLiteral("select goodsid,goodsprice,reprice,nmoney,gremark from transdetail order by goodsid"),
                                    SqlArgs{});
        QCOMPARE(d.count(), 2);
        QCOMPARE(Money::fromVariant(d.value(0, QStringLiteral("goodsprice"))), M(QStringLiteral("10")));
        QCOMPARE(Money::fromVariant(d.value(0, QStringLiteral("reprice"))), M(QStringLiteral("9")));
        QCOMPARE(Money::fromVariant(d.value(1, QStringLiteral("nmoney"))), M(QStringLiteral("4.5")));
        QCOMPARE(d.text(1, QStringLiteral("gremark")), QStringLiteral("全场促销 0.9"));
        // On failure, the message prints the whole receipt.
        QVERIFY2(receipt.contains(QStringLiteral("全场促销 0.9")), qPrintable(receipt));
    }
};

// QTEST_MAIN creates the QApplication that the windows and modal dialogs need.
QTEST_MAIN(TestPromo)
#include "tst_promo.moc"
