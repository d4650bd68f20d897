// Statistics against documents stored by the real settlement, payment and deposit functions:
// the business figures of worked days, month bounds, later payments, deposits, and one
// property over a generated set of documents (sales figures equal the documents, paid plus
// owed plus discount equals the amount, gross profit equals sales less the lines' cost).
#include "DataGrid.h"
#include "FormTest.h"
#include "Money.h"
#include "MoneyTest.h"
#include "OtherIORules.h"
#include "PayRules.h"
#include "PeriodChooser.h"
#include "SettleRules.h"
#include "StatChart.h"
#include "StatisticsRules.h"
#include "TestDb.h"
#include "TransQueryRules.h"
#include "pBusinessStatistics.h"
#include "pCheckInStatistic.h"
#include "pMSCollect.h"
#include "pSaleStockList.h"
#include "pSaleStockStatistics.h"
#include "pStaffStatistics.h"
#include "pStaffTCStatistics.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pLedger.h"
#include "pSchema.h"
#include "pWorkContext.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

// QtTest calls this overload to print both sides of a failed QCOMPARE on Money; the text is copied
// with qstrdup because QtTest releases the returned buffer with delete[].
char *toString(const Money &m)
{
    return qstrdup(m.toString().toUtf8().constData());
}

namespace {
// Storage id given to every settlement built through settle() and set as the current shop in
// initTestCase; goodsAndPartners filters on it and adds a second storage whose sale must stay out
// of the goods figures.
const QString Shop = QStringLiteral("001");

// The figures of one period row, by column name; an absent period reads as all zeros.
Money Fig(const RowSet &rs, const QString &period, const char *field)
{
    // The first row whose transdate text equals the period exactly wins, so the period must be
    // written as the statistics write it, e.g. "2019-03-05" by day or "2019-05" by month.
    for (int i = 0; i < rs.count(); ++i)
        if (rs.text(i, QStringLiteral("transdate")) == period)
            return Money::fromVariant(rs.value(i, QString::fromLatin1(field)));
    return Money();
}
// Keeps the rows' own order, so comparing the result checks both which periods have rows and that
// they run newest first.
QStringList Periods(const RowSet &rs)
{
    QStringList l;
    for (int i = 0; i < rs.count(); ++i)
        l << rs.text(i, QStringLiteral("transdate"));
    return l;
}
} // namespace

// Private slots run in declaration order against the one database made in initTestCase, so
// documents stored by a test stay for the later ones. The screen tests at the end read figures
// stored by workedDay, laterPaymentCountsOnDocumentDay, staffSales, commission, payModes and
// goodsAndPartners. Each data test uses its own year or month so that earlier documents do not
// fall into its period.
class TestStatistics : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Operator and local flag passed to every save, payment and removal; set in initTestCase
    // before any document is stored.
    TWorkContext ctx;
    TDBOperator &db() { return t->db(); }

    // Stores a goods record and its single base unit, coded as the goods id followed by 'U' with
    // rate 1 and the cost as purchase price. line() builds the same unit code, so every settlement
    // line points at this unit.
    void addGoods(const QString &gid, const char *cost, const QString &cat = QStringLiteral("01"))
    {
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,costprice,isstorage) "
                                 "values(:g,:n,:s,:c,:p,1)"),
                  SqlArgs{{"g", gid}, {"n", QStringLiteral("商品") + gid}, {"s", QStringLiteral("SP") + gid}, {"c", cat},
                          {"p", QString::fromLatin1(cost)}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,inprice,isbase,spec) "
                                 "values(:u,:g,'个',:b,1,:p,1,'')"),
                  SqlArgs{{"u", gid + u'U'}, {"g", gid}, {"b", QStringLiteral("69") + gid}, {"p", QString::fromLatin1(cost)}});
    }
    // A line of num units at price: NMoney is price × num, e.g. 4 × 2.5 = 10 in
    // laterPaymentCountsOnDocumentDay. CostPrice carries the unit cost that the gross profit
    // figures later subtract.
    static TSettleLine line(const QString &gid, double num, Money price, Money cost)
    {
        TSettleLine l;
        l.GoodsID = gid;
        l.GUinCode = gid + u'U';
        l.CostPrice = cost;
        l.GoodsPrice = price;
        l.RePrice = price;
        l.Num = num;
        l.NMoney = price.times(num);
        return l;
    }
    // One payment of the whole amount in mode "01", for tests that build their own TSettleInput.
    static TSettlePayment cash(Money amount) { return {QStringLiteral("01"), QStringLiteral("现金"), amount, {}}; }

public:
    // A goods document stored by the settlement: `lines` priced, `discount` off, `paid` paid
    // in cash (the rest owed). Returns its code.
    QString settle(SettleKind kind, const QString &partner, const QString &when, const QList<TSettleLine> &lines,
                   Money discount, Money paid, const QString &staff = QStringLiteral("01"),
                   const QString &mode = QStringLiteral("01"))
    {
        TSettleInput in;
        in.ReckonType = kind;
        // Return kinds are saved with sign -1, every other kind with 1.
        in.Sign = IsReturnKind(kind) ? -1 : 1;
        in.StorageID = Shop;
        in.CSID = partner;
        in.StaffID = staff;
        in.TransDate = when;
        in.Lines = lines;
        // The bill is the sum of the line amounts; discount and paid are taken against that sum.
        for (const TSettleLine &l : lines)
            in.BillMoney += l.NMoney;
        in.Discount = discount;
        // With nothing paid no payment row is added; otherwise one payment in the given mode,
        // shown by that mode's name, carries the whole paid amount.
        if (!paid.isZero())
            in.Payments = {{mode, mode == QLatin1String("01") ? QStringLiteral("现金") : QStringLiteral("银行卡"), paid, {}}};
        // Whatever stays unpaid is saved as owed; AllowArrearsReckon lets such a save go through,
        // and ChangeToFill false keeps any excess from being taken as stored value.
        in.Arrears = paid < in.Due();
        in.Settings.AllowArrearsReckon = true;
        in.Settings.ChangeToFill = false;
        // Only purchase kinds get a bill number here, made from their kind's prefix and the
        // document's day; other kinds leave BillNo as it came, and the code returned is the one
        // the save reports.
        if (kind == SettleKind::Purchase || kind == SettleKind::PurchaseReturn)
            in.BillNo = NewTransCode(db(), kind == SettleKind::Purchase ? QStringLiteral("CG") : QStringLiteral("CT"),
                                     QDate::fromString(when.left(10), QStringLiteral("yyyy-MM-dd")), ctx.LocalFlag);
        return SaveSettlement(db(), in, ctx).BillNo;
    }
    // A sale to member M1 of one G1 at the given amount with unit cost 1; amounts are given as
    // text so a test can state exact figures such as "100".
    QString sale(const QString &when, const char *amount, const char *discount, const char *paid,
                 const QString &staff = QStringLiteral("01"), const QString &mode = QStringLiteral("01"))
    {
        return settle(SettleKind::Sale, QStringLiteral("M1"), when, {line(QStringLiteral("G1"), 1, M(amount), M("1"))},
                      M(discount), M(paid), staff, mode);
    }
    // A return of one G1 from M1 with no discount, where paid is the money given back.
    QString saleReturn(const QString &when, const char *amount, const char *paid)
    {
        return settle(SettleKind::SaleReturn, QStringLiteral("M1"), when, {line(QStringLiteral("G1"), 1, M(amount), M("1"))},
                      Money(), M(paid));
    }

private slots:
    // Reference rows for the tests: staff 01 with ratio 0.05 for the commission, 02 with 0,
    // supplier S1, member M1, mode 03 as the card mode, cost types 01 and 02 used by the other
    // income and outgo steps, category 01 with sub-category 0101, and goods G1, G2, G3 with costs
    // 1, 2.5 and 0.3333.
    void initTestCase()
    {
        MakeTestProgramFolder(QStringLiteral("statistics-app"));
        t = std::make_unique<TestDb>();
        // The default DBOperator is pointed at the test connection, so code that uses it without a
        // passed database reads the same data.
        DBOperator().setConnectionName(t->connectionName());
        // Current operator, local flag and shop are set for the screens, which take them from
        // HostState rather than from ctx.
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurLocalFlag = QStringLiteral("01");
        HostState().CurShopID = Shop;
        ctx.OperID = QStringLiteral("001");
        ctx.LocalFlag = QStringLiteral("01");
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname,TiCheng) values('01','张三',0.05)"));
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname,TiCheng) values('02','李四',0)"));
        db().Exec(QStringLiteral("insert into supplierinfo(supplierid,supplier,simplecode,balance) values('S1','甲供货商','JGHS',0)"));
        db().Exec(QStringLiteral("insert into memberinfo(memid,memname,simplecode,memlevelid,balance,integral,isdef) "
                                 "values('M1','王五','WW','01',0,0,0)"));
        db().Exec(QStringLiteral("insert into CheckOutModeInfo(CheckOutID,CheckOutName,issale,isstock,isio,isfill,isstop) "
                                 "values('03','银行卡',1,1,1,1,0)"));
        // The update-or-insert form keeps these rows whether or not the schema already holds ids
        // 01 and 02.
        db().Exec(QStringLiteral("update or insert into CostTypeInfo(ID,InOutType,inout) values('01','房租','支出') matching (ID)"));
        db().Exec(QStringLiteral("update or insert into CostTypeInfo(ID,InOutType,inout) values('02','废品','收入') matching (ID)"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','大类','0')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('0101','子类','01')"));
        addGoods(QStringLiteral("G1"), "1");
        addGoods(QStringLiteral("G2"), "2.5");
        // G3 alone sits in sub-category 0101, so filtering by 0101 and by 01 give different sets
        // in goodsAndPartners.
        addGoods(QStringLiteral("G3"), "0.3333", QStringLiteral("0101"));
    }
    void cleanupTestCase()
    {
        // Runs after every test has stored its documents: the ledger check over the whole database
        // must give no breach text before the database is released.
        QCOMPARE(LedgerBreachTexts(CheckLedger(db())), QStringList());
        t.reset();
    }

    // A sale of 100 with 10 off and 60 paid, and a return of 20 paid back, on one day.
    void workedDay()
    {
        const QString day = QStringLiteral("2019-03-05");
        sale(day + QStringLiteral(" 09:00:00"), "100", "10", "60");
        saleReturn(day + QStringLiteral(" 15:00:00"), "20", "20");
        const RowSet rs = BusinessStatistics(db(), TStatGrain::Day, QDate(2019, 3, 5), QDate(2019, 3, 5));
        QCOMPARE(Periods(rs), QStringList{day});
        QCOMPARE(Fig(rs, day, "xs"), M("100"));
        QCOMPARE(Fig(rs, day, "xt"), M("20"));
        QCOMPARE(Fig(rs, day, "yh"), M("10"));
        // Traced: xfm 70 = 100 sold − 20 returned − 10 off; xpm 40 = 60 paid less 20 paid back;
        // xqk 30 = 100 − 10 − 60 still owed on the sale.
        QCOMPARE(Fig(rs, day, "xfm"), M("70"));
        QCOMPARE(Fig(rs, day, "xpm"), M("40"));
        QCOMPARE(Fig(rs, day, "xqk"), M("30"));
        // G1 costs 1 a unit: one sold, one returned
        QCOMPARE(Fig(rs, day, "cb"), M("0"));
        // ml 70 is xfm 70 less cb 0.
        QCOMPARE(Fig(rs, day, "ml"), M("70"));
        QCOMPARE(Fig(rs, day, "xsk"), M("0"));
    }

    // By month the bounds are whole months; by day they are the days themselves.
    void monthBounds()
    {
        sale(QStringLiteral("2019-05-01 08:00:00"), "7", "0", "7");
        sale(QStringLiteral("2019-05-31 20:00:00"), "8", "0", "8");
        sale(QStringLiteral("2019-06-20 20:00:00"), "9", "0", "9");
        sale(QStringLiteral("2019-07-01 00:00:01"), "11", "0", "11");
        // By month the period widens to whole months: the May 1 and May 31 sales (7 + 8 = 15)
        // count though the range starts on May 15, and the sale one second into July stays out of
        // a range ending June 2.
        const RowSet months = BusinessStatistics(db(), TStatGrain::Month, QDate(2019, 5, 15), QDate(2019, 6, 2));
        QCOMPARE(Periods(months), (QStringList{QStringLiteral("2019-06"), QStringLiteral("2019-05")}));
        QCOMPARE(Fig(months, QStringLiteral("2019-05"), "xs"), M("15"));
        QCOMPARE(Fig(months, QStringLiteral("2019-06"), "xs"), M("9"));
        // By day only 2019-05-31 and 2019-06-20 have documents in range; the 20:00 sale on the
        // last day counts, and days without documents get no row.
        const RowSet days = BusinessStatistics(db(), TStatGrain::Day, QDate(2019, 5, 15), QDate(2019, 6, 20));
        QCOMPARE(Periods(days), (QStringList{QStringLiteral("2019-06-20"), QStringLiteral("2019-05-31")}));
    }

    // A payment made later counts on the document's own day.
    void laterPaymentCountsOnDocumentDay()
    {
        const QString code = settle(SettleKind::Purchase, QStringLiteral("S1"), QStringLiteral("2019-08-01 10:00:00"),
                                    {line(QStringLiteral("G2"), 4, M("2.5"), M("2.5"))}, Money(), M("3"));
        TSinglePayInput pay;
        pay.TransCode = code;
        pay.Shares = {{QStringLiteral("01"), QStringLiteral("现金"), M("5")}};
        pay.Tendered = M("5");
        pay.StaffID = QStringLiteral("01");
        pay.When = QDateTime(QDate(2019, 8, 8), QTime(9, 0));
        PaySingleDocument(db(), ctx, pay);
        // The purchase is 4 × 2.5 = 10 with 3 paid; the payment of 5 on August 8 lifts cpm on
        // August 1 to 8 and leaves cqk at 2, while August 8 itself gets no row.
        const RowSet rs = BusinessStatistics(db(), TStatGrain::Day, QDate(2019, 8, 1), QDate(2019, 8, 8));
        QCOMPARE(Periods(rs), QStringList{QStringLiteral("2019-08-01")});
        QCOMPARE(Fig(rs, QStringLiteral("2019-08-01"), "cg"), M("10"));
        QCOMPARE(Fig(rs, QStringLiteral("2019-08-01"), "cpm"), M("8"));
        QCOMPARE(Fig(rs, QStringLiteral("2019-08-01"), "cqk"), M("2"));
    }

    // A day with nothing but a supplier's prepayment still has its row.
    void depositOnlyDay()
    {
        SaveSupplierPrepay(db(), ctx, QStringLiteral("S1"), QStringLiteral("01"), M("500"), QStringLiteral("预付"),
                           QDateTime(QDate(2019, 9, 9), QTime(11, 0)));
        const RowSet rs = BusinessStatistics(db(), TStatGrain::Day, QDate(2019, 9, 1), QDate(2019, 9, 30));
        // The prepayment alone makes the row: sfill is 500 and every other listed column reads
        // zero.
        QCOMPARE(Periods(rs), QStringList{QStringLiteral("2019-09-09")});
        QCOMPARE(Fig(rs, QStringLiteral("2019-09-09"), "sfill"), M("500"));
        for (const char *f : {"cg", "ct", "cfm", "cpm", "cqk", "xs", "xt", "yh", "xfm", "xpm", "xqk", "ml", "sr", "zc", "mfill"})
            QCOMPARE(Fig(rs, QStringLiteral("2019-09-09"), f), Money());
    }

    void reversedOrEmptyPeriod()
    {
        // A reversed period is refused with TRefused; a year with no documents gives no rows at
        // all rather than empty months.
        QVERIFY_THROWS_EXCEPTION(TRefused, BusinessStatistics(db(), TStatGrain::Day, QDate(2019, 3, 6), QDate(2019, 3, 5)));
        QCOMPARE(BusinessStatistics(db(), TStatGrain::Month, QDate(1990, 1, 1), QDate(1990, 12, 31)).count(), 0);
    }

    // The property: over a generated set of documents, for random periods by day and by
    // month, the figures equal the stored documents, paid + owed + discount = amount, and
    // gross profit = net sales less the cost of the lines.
    void agreesWithDocuments()
    {
        // Fixed seed: the same 70 steps, periods and checks repeat on every run, so a failure
        // reproduces.
        QRandomGenerator rng(20240607);
        const QDate start(2021, 1, 25);
        QStringList forward; // stored forward documents that can take a later payment or a removal
        const QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
        const QList<Money> costs{M("1"), M("2.5"), M("0.3333")};
        // Each step draws what from 0 to 9: 0–2 purchase, 3 purchase return paid in full, 4–6 sale
        // by staff 01 or 02, 7 sale return paid in full, 8 later payment or removal, 9 other
        // income or outgo with maybe a prepayment. When what is 8 but forward is still empty, the
        // last branch runs.
        for (int i = 0; i < 70; ++i) {
            const QDate day = start.addDays(rng.bounded(50));
            // Days fall in the 50 days from 2021-01-25 and the hour is "1" plus a digit 0–9, so
            // times run from 10:00 to 19:00.
            const QString when = day.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("1%1:00:00").arg(rng.bounded(10));
            const int what = rng.bounded(10);
            QList<TSettleLine> lines;
            for (int n = 1 + rng.bounded(3); n > 0; --n) {
                const int g = rng.bounded(3);
                // One to three lines, each of 1 to 4 units plus maybe a half, with a raw price
                // from 10000 to 2009999 and the goods' own cost.
                lines << line(goods[g], 1 + rng.bounded(4) + (rng.bounded(2) ? 0.5 : 0),
                              Money::fromRaw(10000 + rng.bounded(2000000)), costs[g]);
            }
            Money bill;
            for (const TSettleLine &l : lines)
                bill += l.NMoney;
            // One step in three gets a discount of up to a tenth of the bill; paid is either the
            // whole due or a random part of it, zero included, so some documents stay wholly owed.
            const Money discount = rng.bounded(3) == 0 ? Money::fromRaw(rng.bounded(int(bill.raw() / 10) + 1)) : Money();
            const Money due = bill - discount;
            const Money paid = rng.bounded(2) ? due : Money::fromRaw(rng.bounded(int(due.raw()) + 1));
            // Purchases are saved without a discount, but their paid amount is drawn against due,
            // which never exceeds the bill.
            if (what <= 2)
                forward << settle(SettleKind::Purchase, QStringLiteral("S1"), when, lines, Money(), paid);
            else if (what == 3)
                settle(SettleKind::PurchaseReturn, QStringLiteral("S1"), when, lines, Money(), bill);
            else if (what <= 6)
                forward << settle(SettleKind::Sale, QStringLiteral("M1"), when, lines, discount, paid,
                                  rng.bounded(2) ? QStringLiteral("01") : QStringLiteral("02"));
            else if (what == 7)
                settle(SettleKind::SaleReturn, QStringLiteral("M1"), when, lines, Money(), bill);
            else if (what == 8 && !forward.isEmpty()) {
                // a later payment of part of what a document still owes, or its removal
                const QString code = forward[rng.bounded(forward.size())];
                // Owed is read from the stored header as amount less paid less discount, so it
                // includes any payments made by earlier steps.
                const RowSet d = db().Query(QStringLiteral("select transmoney-paidmoney-offersmoney as owed from transinfo "
                                                           "where transcode=:c"),
                                            SqlArgs{{"c", code}});
                // Without a header the step is skipped; it still counts toward the 70.
                if (d.isEmpty())
                    continue;
                const Money owed = Money::fromVariant(d.value(0, QStringLiteral("owed")));
                // One time in three a removal is tried; when it is refused the document stays in
                // forward and can be drawn again.
                if (rng.bounded(3) == 0) {
                    try {
                        RemoveTransDocument(db(), ctx, code, QStringLiteral("录错"));
                        forward.removeAll(code);
                    } catch (const TRefused &) {
                        // paid later: such a document stays
                    }
                } else if (owed > Money()) {
                    TSinglePayInput pay;
                    pay.TransCode = code;
                    // The part runs from 1 raw unit up to the whole owed amount, so a payment
                    // never exceeds what is owed; its date lies 0–19 days after the step's day,
                    // often outside the checked period, yet it counts on the document's day.
                    const Money part = Money::fromRaw(1 + rng.bounded(int(owed.raw())));
                    pay.Shares = {{QStringLiteral("01"), QStringLiteral("现金"), part}};
                    pay.Tendered = part;
                    pay.StaffID = QStringLiteral("01");
                    pay.When = QDateTime(day.addDays(rng.bounded(20)), QTime(18, 0));
                    PaySingleDocument(db(), ctx, pay);
                }
            } else {
                TOtherIOInput io;
                // Income uses cost type 02 and outgo 01, both stored in initTestCase.
                io.IOFlag = rng.bounded(2) ? 1 : -1;
                io.Date = day;
                io.CostTypeID = io.IOFlag > 0 ? QStringLiteral("02") : QStringLiteral("01");
                io.StaffID = QStringLiteral("01");
                io.ModeID = QStringLiteral("01");
                io.Amount = Money::fromRaw(1 + rng.bounded(1000000));
                SaveOtherIO(db(), ctx, io);
                if (rng.bounded(2))
                    SaveSupplierPrepay(db(), ctx, QStringLiteral("S1"), QStringLiteral("01"), Money::fromRaw(1 + rng.bounded(1000000)),
                                       {}, QDateTime(day, QTime(12, 0)));
            }
        }

        // What the documents say, read row by row and summed here.
        struct Figures {
            // Sums per period read straight from the stored rows, compared field by field with the
            // statistics.
            Money cg, ct, cpm, xs, xt, yh, xpm, cb, sr, zc, sfill;
        };
        // n is the period's text length, 10 by day and 7 by month; the key is the first n
        // characters of the stored transdate, e.g. "2021-02-03 14:00:00" gives "2021-02-03" or
        // "2021-02".
        auto expected = [&](int n, const QDate &from, const QDate &to) {
            QMap<QString, Figures> f;
            const QString a = StatDayText(from), b = StatDayText(to);
            // Appending '~' to the end day, which sorts above digits, spaces and colons in ASCII,
            // keeps every time of day on that day below the bound.
            const RowSet docs = db().Query(QStringLiteral("select transcode,transtype,transdate,transmoney,paidmoney,offersmoney "
                                                          "from transinfo where transdate>=:a and transdate<:b"),
                                           SqlArgs{{"a", a}, {"b", b + QStringLiteral("~")}});
            for (int i = 0; i < docs.count(); ++i) {
                Figures &x = f[docs.text(i, QStringLiteral("transdate")).left(n)];
                const QString type = docs.text(i, QStringLiteral("transtype"));
                const Money amount = Money::fromVariant(docs.value(i, QStringLiteral("transmoney")));
                const Money paid = Money::fromVariant(docs.value(i, QStringLiteral("paidmoney")));
                const Money off = Money::fromVariant(docs.value(i, QStringLiteral("offersmoney")));
                // Returns subtract their stored amount while paid money and discounts are added as
                // stored, matching the sign each column carries in the statistics.
                if (type == QStringLiteral("采购进货"))
                    x.cg += amount, x.cpm += paid;
                else if (type == QStringLiteral("采购退货"))
                    x.ct -= amount, x.cpm += paid;
                else if (type == QStringLiteral("销售出库"))
                    x.xs += amount, x.yh += off, x.xpm += paid;
                else if (type == QStringLiteral("销售退货"))
                    x.xt -= amount, x.yh += off, x.xpm += paid;
                else if (type == QStringLiteral("收入"))
                    x.sr += amount;
                else if (type == QStringLiteral("支出"))
                    x.zc += amount;
                // Only the sale kinds add cost: each line's stored goodscost times factnum, so a
                // return adds with whatever sign its factnum holds.
                if (type.startsWith(QStringLiteral("销售"))) {
                    const RowSet ls = db().Query(QStringLiteral("select goodscost,factnum from transdetail where transcode=:c"),
                                                 SqlArgs{{"c", docs.text(i, QStringLiteral("transcode"))}});
                    for (int k = 0; k < ls.count(); ++k)
                        x.cb += Money::fromVariant(ls.value(k, QStringLiteral("goodscost")))
                                    .times(ls.value(k, QStringLiteral("factnum")).toDouble());
                }
            }
            // Only flag=1 rows of the fill log make sfill, summed on the period of their fill
            // date.
            const RowSet fills = db().Query(QStringLiteral("select filldate,fillmoney from fillmoneylog where flag=1 "
                                                           "and filldate>=:a and filldate<:b"),
                                            SqlArgs{{"a", a}, {"b", b + QStringLiteral("~")}});
            for (int i = 0; i < fills.count(); ++i)
                f[fills.text(i, QStringLiteral("filldate")).left(n)].sfill += Money::fromVariant(fills.value(i, QStringLiteral("fillmoney")));
            return f;
        };

        int checkedRows = 0;
        for (int round = 0; round < 12; ++round) {
            // Every third round is by month, so 4 of the 12 rounds.
            const bool byMonth = round % 3 == 2;
            // The start may lie up to 5 days before the first possible document day, so some
            // periods begin empty.
            QDate from = start.addDays(rng.bounded(50) - 5);
            QDate to = from.addDays(rng.bounded(40));
            const RowSet rs = BusinessStatistics(db(), byMonth ? TStatGrain::Month : TStatGrain::Day, from, to);
            // The expected sums use whole months, the same widening monthBounds shows, while the
            // query itself was given the raw dates.
            if (byMonth)
                from = QDate(from.year(), from.month(), 1), to = QDate(to.year(), to.month(), to.daysInMonth());
            const QMap<QString, Figures> want = expected(byMonth ? 7 : 10, from, to);
            // QMap keys ascend; reversed, they match the newest-first rows.
            QCOMPARE(Periods(rs), [&] { QStringList k = want.keys(); std::reverse(k.begin(), k.end()); return k; }());
            for (auto it = want.cbegin(); it != want.cend(); ++it) {
                const QString p = it.key();
                const Figures &w = it.value();
                QCOMPARE(Fig(rs, p, "cg"), w.cg);
                QCOMPARE(Fig(rs, p, "ct"), w.ct);
                QCOMPARE(Fig(rs, p, "cpm"), w.cpm);
                QCOMPARE(Fig(rs, p, "xs"), w.xs);
                QCOMPARE(Fig(rs, p, "xt"), w.xt);
                QCOMPARE(Fig(rs, p, "yh"), w.yh);
                QCOMPARE(Fig(rs, p, "xpm"), w.xpm);
                QCOMPARE(Fig(rs, p, "cb"), w.cb);
                QCOMPARE(Fig(rs, p, "sr"), w.sr);
                QCOMPARE(Fig(rs, p, "zc"), w.zc);
                QCOMPARE(Fig(rs, p, "sfill"), w.sfill);
                // paid + owed + discount = the net amount; gross profit = net sales less cost
                QCOMPARE(Fig(rs, p, "xpm") + Fig(rs, p, "xqk") + Fig(rs, p, "yh"), w.xs - w.xt);
                // Purchases carry no discount, so paid plus owed alone makes net purchases.
                QCOMPARE(Fig(rs, p, "cpm") + Fig(rs, p, "cqk"), w.cg - w.ct);
                QCOMPARE(Fig(rs, p, "ml"), w.xs - w.xt - w.yh - w.cb);
                ++checkedRows;
            }
        }
        // Guards against the random periods meeting only empty ranges, which would pass every
        // comparison without checking anything.
        QVERIFY(checkedRows > 20);
    }


    // By month the closed months come from summaries. Whatever changes a header of such a
    // month afterwards, here or through another attachment, the next figures equal the
    // headers' own sums again; a change not yet committed elsewhere is not in them, and is
    // once it commits.
    void monthSummariesFollowChanges()
    {
        // March to May 2016 holds only the documents this test makes.
        const QDate from(2016, 3, 1), to(2016, 5, 31);
        // Compares the summary-backed figures with the ones computed by statement: same columns,
        // same row count, and each column as Money and each period text equal, with the step,
        // period and column named on failure.
        const auto same = [&](const char *step) {
            const RowSet got = BusinessStatistics(db(), TStatGrain::Month, from, to);
            const RowSet want = BusinessStatisticsByStatement(db(), TStatGrain::Month, from, to);
            QVERIFY2(got.columns == want.columns, step);
            QCOMPARE(got.count(), want.count());
            for (int i = 0; i < want.count(); ++i)
                for (const QString &c : want.columns)
                    QVERIFY2(Money::fromVariant(got.value(i, c)) == Money::fromVariant(want.value(i, c))
                                 && got.text(i, QStringLiteral("transdate")) == want.text(i, QStringLiteral("transdate")),
                             qPrintable(QStringLiteral("%1: %2 %3").arg(QLatin1String(step), want.text(i, QStringLiteral("transdate")), c)));
        };
        const QString owed = sale(QStringLiteral("2016-03-05 10:00:00"), "100", "0", "40");
        const QString removed = sale(QStringLiteral("2016-03-06 10:00:00"), "30", "0", "30");
        settle(SettleKind::Purchase, QStringLiteral("S1"), QStringLiteral("2016-04-02 09:00:00"),
               {line(QStringLiteral("G2"), 3, M("2"), M("2"))}, Money(), M("6"));
        same("first");
        // Only March and April hold documents at this point; after the first query there are 2
        // rows for 2016 in statmonthsig, and the repeat must give the same figures.
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from statmonthsig where period starting with '2016-'")).toInt(), 2);
        same("again, from the summaries");

        TSinglePayInput pay; // paid today, counted on the document's day
        pay.TransCode = owed;
        pay.Shares = {{QStringLiteral("01"), QStringLiteral("现金"), M("25")}};
        pay.Tendered = M("25");
        pay.StaffID = QStringLiteral("01");
        // Dated now, far from 2016, yet the payment counts on March 5, the document's day.
        pay.When = QDateTime::currentDateTime();
        PaySingleDocument(db(), ctx, pay);
        same("later payment");
        RemoveTransDocument(db(), ctx, removed, QStringLiteral("录错"));
        same("removal");
        saleReturn(QStringLiteral("2016-05-09 10:00:00"), "7", "7");
        same("a month that had nothing");
        // Direct updates that bypass the settlement functions: the summaries must still follow a
        // changed line cost and a header moved across months.
        db().Exec(QStringLiteral("update transdetail set goodscost=goodscost+0.3333 where transcode=:c"), SqlArgs{{"c", owed}});
        same("a line's cost");
        db().Exec(QStringLiteral("update transinfo set transdate='2016-04-30 23:00:00' where transcode=:c"), SqlArgs{{"c", owed}});
        same("moved to the next month");

        // A second connection to the same database file, named apart from the test connection.
        const QString other = QStringLiteral("stat2-") + t->connectionName();
        OpenDatabase(other, t->path());
        TDBOperator second;
        second.setConnectionName(other);
        // Run outside any transaction begun here and checked as already committed.
        second.Exec(QStringLiteral("update transinfo set offersmoney=offersmoney+1 where transcode=:c"), SqlArgs{{"c", owed}});
        same("committed elsewhere");
        // While this transaction stays open its change must not show in the figures.
        second.Begintrans();
        second.Exec(QStringLiteral("update transinfo set transmoney=transmoney+5 where transcode=:c"), SqlArgs{{"c", owed}});
        same("open elsewhere");
        const Money before = Fig(BusinessStatistics(db(), TStatGrain::Month, from, to), QStringLiteral("2016-04"), "xs");
        second.CommitTrans();
        // April's xs rises by exactly 5 once committed, because the sale changed was moved to
        // April 30 above.
        QCOMPARE(Fig(BusinessStatistics(db(), TStatGrain::Month, from, to), QStringLiteral("2016-04"), "xs"), before + M("5"));
        same("committed after");
        CloseDatabase(other);
        // The amount is restored through the test connection after the second one is closed.
        db().Exec(QStringLiteral("update transinfo set transmoney=transmoney-5 where transcode=:c"), SqlArgs{{"c", owed}});
        same("put back");
        // inside a caller's transaction the headers answer and nothing is written
        const int marks = db().Scalar(QStringLiteral("select count(*) from statstamp")).toInt();
        {
            // Inside a transaction held on the test connection, a header update that changes no
            // value; the figures must still match, and the statstamp count must be the same
            // afterwards.
            TransGuard tg(db());
            db().Exec(QStringLiteral("update transinfo set paidmoney=paidmoney where transcode=:c"), SqlArgs{{"c", owed}});
            same("in a transaction");
        }
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from statstamp")).toInt(), marks);
    }

    // ---- Staff and payment modes -----------------------------------------------------

    // A sale of 100 and a return of 30 by one staff member: one row of 70, two detail lines;
    // a staff member not in the staff list is not counted.
    void staffSales()
    {
        sale(QStringLiteral("2018-01-10 10:00:00"), "100", "0", "100", QStringLiteral("02"));
        settle(SettleKind::SaleReturn, QStringLiteral("M1"), QStringLiteral("2018-01-11 10:00:00"),
               {line(QStringLiteral("G1"), 1, M("30"), M("1"))}, Money(), M("30"), QStringLiteral("02"));
        // Staff 99 has no row in staffinfo, so this sale is left out and only one staff row
        // remains.
        sale(QStringLiteral("2018-01-12 10:00:00"), "55", "0", "55", QStringLiteral("99"));
        const RowSet rs = StaffSales(db(), QDate(2018, 1, 1), QDate(2018, 1, 31));
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.text(0, QStringLiteral("staffname")), QStringLiteral("李四"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("totalmoney"))), M("70"));
        const RowSet lines = StaffSaleLines(db(), QStringLiteral("02"), QDate(2018, 1, 1), QDate(2018, 1, 31));
        QCOMPARE(lines.count(), 2);
        // The second line is the return: -1 unit and -30; the first is the sale dated 2018-01-10.
        QCOMPARE(lines.value(1, QStringLiteral("num")).toDouble(), -1.0);
        QCOMPARE(Money::fromVariant(lines.value(1, QStringLiteral("nmoney"))), M("-30"));
        QCOMPARE(lines.text(0, QStringLiteral("transdate")), QStringLiteral("2018-01-10"));
    }

    // Ratio 0.05, a sale of 200 with 20 off and 150 paid: unpaid 50, commission 9.
    void commission()
    {
        // Unpaid 50 = 200 − 20 off − 150 paid; the commission 9 equals 0.05 × (200 − 20).
        sale(QStringLiteral("2018-02-10 10:00:00"), "200", "20", "150", QStringLiteral("01"));
        const RowSet rs = StaffCommission(db(), QDate(2018, 2, 1), QDate(2018, 2, 28));
        QCOMPARE(rs.count(), 1);
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("transmoney"))), M("200"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("paidmoney"))), M("150"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("offersmoney"))), M("20"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("wsmoney"))), M("50"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("tcmoney"))), M("9"));
    }

    // Money per mode counts the period's sales with what was collected on them later, and
    // not a deposit of change.
    void payModes()
    {
        // Traced: cash is 30 from this sale plus 7 from the third, and the 3 of change kept as
        // stored value is not added, so 37; card is 20 from the second sale plus the later 50, so
        // 70.
        const QString code = sale(QStringLiteral("2018-03-10 10:00:00"), "80", "0", "30");
        sale(QStringLiteral("2018-03-11 10:00:00"), "20", "0", "20", QStringLiteral("01"), QStringLiteral("03"));
        TSinglePayInput pay;
        pay.TransCode = code;
        pay.Shares = {{QStringLiteral("03"), QStringLiteral("银行卡"), M("50")}};
        pay.Tendered = M("50");
        pay.StaffID = QStringLiteral("01");
        // Though made in April, this payment belongs to a March sale and so counts in March.
        pay.When = QDateTime(QDate(2018, 4, 20), QTime(9, 0)); // after the period
        PaySingleDocument(db(), ctx, pay);
        // change of a sale kept as the member's stored value
        TSettleInput in;
        in.ReckonType = SettleKind::Sale;
        in.StorageID = Shop;
        in.CSID = QStringLiteral("M1");
        in.StaffID = QStringLiteral("01");
        in.TransDate = QStringLiteral("2018-03-12 10:00:00");
        in.Lines = {line(QStringLiteral("G1"), 1, M("7"), M("1"))};
        in.BillMoney = M("7");
        in.Payments = {cash(M("7"))};
        in.Tendered = M("10");
        in.ChangeToDeposit = true;
        SaveSettlement(db(), in, ctx);
        const RowSet rs = PayModeStatistics(db(), QDate(2018, 3, 1), QDate(2018, 3, 31));
        QStringList got;
        for (int i = 0; i < rs.count(); ++i)
            got << rs.text(i, QStringLiteral("checkoutname")) + u'=' + Money::fromVariant(rs.value(i, QStringLiteral("totalmoney"))).toString();
        QCOMPARE(got, (QStringList{QStringLiteral("现金=37"), QStringLiteral("银行卡=70")}));
    }

    // ---- Goods and partners ----------------------------------------------------------

    void goodsAndPartners_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("goods");
        // addGoods names each goods with a fixed prefix and its id, simple code "SP" + id and
        // barcode "69" + id; G2 never appears because its only sale is in storage 002.
        QTest::newRow("all") << QString() << false << QString() << QStringList{QStringLiteral("G1"), QStringLiteral("G3")};
        QTest::newRow("contains") << QStringLiteral("g3") << false << QString() << QStringList{QStringLiteral("G3")};
        QTest::newRow("exact number") << QStringLiteral("g3") << true << QString() << QStringList{QStringLiteral("G3")};
        // An exact search on the shared name prefix matches nothing, since every name has the id
        // after it.
        QTest::newRow("exact is not a part") << QStringLiteral("商品G") << true << QString() << QStringList{};
        // Lower-case text still matches the simple code SPG1.
        QTest::newRow("exact simple code") << QStringLiteral("spg1") << true << QString() << QStringList{QStringLiteral("G1")};
        QTest::newRow("exact barcode") << QStringLiteral("69G3") << true << QString() << QStringList{QStringLiteral("G3")};
        QTest::newRow("sub-category") << QString() << false << QStringLiteral("0101") << QStringList{QStringLiteral("G3")};
        QTest::newRow("top category") << QString() << false << QStringLiteral("01") << QStringList{QStringLiteral("G1"), QStringLiteral("G3")};
    }
    // 5 sold and 2 returned of one goods unit; a sale in another storage is not counted.
    void goodsAndPartners()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(QString, category);
        QFETCH(QStringList, goods);
        // The test runs once per data row; the documents are stored only on the first row, while
        // 2017 has none yet.
        if (db().Scalar(QStringLiteral("select count(*) from transinfo where transdate starting with '2017-'")).toInt() == 0) {
            db().Exec(QStringLiteral("insert into storageinfo(storageid,storage) values('002','二号仓')"));
            // G1: 5 × 3 = 15 and G3: 1 × 2 = 2, paid 17; the return takes back 2 G1 for 6.
            settle(SettleKind::Sale, QStringLiteral("M1"), QStringLiteral("2017-05-01 10:00:00"),
                   {line(QStringLiteral("G1"), 5, M("3"), M("1")), line(QStringLiteral("G3"), 1, M("2"), M("0.3333"))}, Money(), M("17"));
            settle(SettleKind::SaleReturn, QStringLiteral("M1"), QStringLiteral("2017-05-02 10:00:00"),
                   {line(QStringLiteral("G1"), 2, M("3"), M("1"))}, Money(), M("6"));
            TSettleInput other;
            other.ReckonType = SettleKind::Sale;
            other.StorageID = QStringLiteral("002");
            other.CSID = QStringLiteral("M1");
            other.StaffID = QStringLiteral("01");
            other.TransDate = QStringLiteral("2017-05-03 10:00:00");
            other.Lines = {line(QStringLiteral("G2"), 1, M("9"), M("2.5"))};
            other.BillMoney = M("9");
            other.Payments = {cash(M("9"))};
            SaveSettlement(db(), other, ctx);
        }
        TGoodsStatFilter f;
        f.From = QDate(2017, 5, 1);
        f.To = QDate(2017, 5, 31);
        f.Text = text;
        f.Exact = exact;
        f.CategoryID = category;
        f.ShopID = Shop;
        const RowSet rs = GoodsStatistics(db(), f);
        QStringList got;
        for (int i = 0; i < rs.count(); ++i)
            got << rs.text(i, QStringLiteral("goodsid"));
        QCOMPARE(got, goods);
        // read a row at a time the pages make the whole; the footer sums every row
        QStringList paged;
        // Pages of one row at offset i; the offset one past the last row must give an empty page.
        for (int i = 0; i <= goods.size(); ++i) {
            const RowSet page = GoodsStatistics(db(), f, {i, 1});
            QCOMPARE(page.count(), i < goods.size() ? 1 : 0);
            if (!page.isEmpty())
                paged << page.text(0, QStringLiteral("goodsid"));
        }
        QCOMPARE(paged, goods);
        const TGoodsStatTotals totals = GoodsStatisticsTotals(db(), f);
        QCOMPARE(totals.Count, rs.count());
        // the first page carries the same footer over all rows, whatever the page's size
        for (int size : {1, 2, 500}) {
            TGoodsStatTotals withPage;
            const RowSet page = GoodsStatisticsWithTotals(db(), f, {0, size}, withPage);
            QCOMPARE(page.count(), std::min(size, int(goods.size())));
            QCOMPARE(withPage.Count, totals.Count);
            QCOMPARE(withPage.SNum, totals.SNum);
            QCOMPARE(withPage.TNum, totals.TNum);
            QCOMPARE(withPage.SMoney, totals.SMoney);
            QCOMPARE(withPage.TMoney, totals.TMoney);
            QCOMPARE(withPage.Cost, totals.Cost);
        }
        // The footer totals must equal the sums of the rows' own values.
        double snum = 0, tnum = 0;
        Money smoney, tmoney, profit;
        for (int i = 0; i < rs.count(); ++i) {
            snum += rs.value(i, QStringLiteral("snum")).toDouble();
            tnum += rs.value(i, QStringLiteral("tnum")).toDouble();
            smoney += Money::fromVariant(rs.value(i, QStringLiteral("smoney")));
            tmoney += Money::fromVariant(rs.value(i, QStringLiteral("tmoney")));
            profit += Money::fromVariant(rs.value(i, QStringLiteral("mlmoney")));
        }
        QCOMPARE(totals.SNum, snum);
        QCOMPARE(totals.TNum, tnum);
        QCOMPARE(totals.SMoney, smoney);
        QCOMPARE(totals.TMoney, tmoney);
        QCOMPARE(totals.Profit(), profit);
        // In every data row listing G1, G1 is the first row.
        if (!goods.contains(QStringLiteral("G1")))
            return;
        QCOMPARE(rs.value(0, QStringLiteral("snum")).toDouble(), 5.0);
        QCOMPARE(rs.value(0, QStringLiteral("tnum")).toDouble(), 2.0);
        QCOMPARE(rs.value(0, QStringLiteral("fnum")).toDouble(), 3.0);
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("smoney"))), M("15"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("tmoney"))), M("6"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("fmoney"))), M("9"));
        // fmoney 9 = 15 sold − 6 returned; mlmoney 6 = 9 less 3 net units at cost 1.
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("mlmoney"))), M("6")); // 9 less a cost of 3
        // the line list shows 5 and -2, and its totals come from every line
        const RowSet lines = GoodsLines(db(), f, {});
        QStringList nums;
        for (int i = 0; i < lines.count(); ++i)
            if (lines.text(i, QStringLiteral("goodsid")) == QLatin1String("G1"))
                nums << QString::number(lines.value(i, QStringLiteral("num")).toDouble());
        QCOMPARE(nums, (QStringList{QStringLiteral("5"), QStringLiteral("-2")}));
        const TGoodsLineTotals lineTotals = GoodsLineTotals(db(), f);
        QCOMPARE(lineTotals.Count, lines.count());
        if (category.isEmpty() && text.isEmpty()) {
            // NMoney 11 = 15 + 2 − 6, the lines in storage 001 only.
            QCOMPARE(lineTotals.NMoney, M("11"));
            // members: 17 bought here and 9 in the other storage, 6 returned
            const RowSet members = PartnerSummary(db(), false, f.From, f.To, QStringLiteral("王"));
            QCOMPARE(members.count(), 1);
            QCOMPARE(Money::fromVariant(members.value(0, QStringLiteral("smoney"))), M("26"));
            QCOMPARE(Money::fromVariant(members.value(0, QStringLiteral("tmoney"))), M("6"));
            QCOMPARE(Money::fromVariant(members.value(0, QStringLiteral("fmoney"))), M("20"));
            QCOMPARE(members.text(0, QStringLiteral("levelname")), QStringLiteral("普通会员"));
            QCOMPARE(PartnerSummary(db(), false, f.From, f.To, QStringLiteral("nobody")).count(), 0);
        }
    }

    // Reads the January 2018 sales of staffSales and the February commission of commission.
    void staffScreens()
    {
        TStaffStatisticsFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // today has no sales: clicking the empty summary leaves the lines empty
        QTest::mouseClick(f.Summary()->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.Detail()->model()->recordCount(), 0);
        f.Period()->setDates(QDate(2018, 1, 1), QDate(2018, 1, 31));
        f.QueryButton()->click();
        QCOMPARE(f.Summary()->model()->recordCount(), 1);
        // Clicks the centre of row 0, column 1, to select the only summary row.
        const QRect cell = f.Summary()->view()->visualRect(f.Summary()->view()->model()->index(0, 1));
        QTest::mouseClick(f.Summary()->view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.Detail()->model()->recordCount(), 2);
        QVERIFY(f.printHeader().startsWith(QStringLiteral("统计日期：2018-01-01至2018-01-31   业务员：李四  打印时间：")));
        f.QueryButton()->click();
        QCOMPARE(f.Detail()->model()->recordCount(), 0); // a new summary empties the lines

        TStaffTCFrm tc;
        tc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tc));
        tc.Period()->setDates(QDate(2018, 2, 1), QDate(2018, 2, 28));
        tc.QueryButton()->click();
        // ￥9.00 is the commission stored by the commission test; the staffname footer counts rows
        // instead of summing.
        QCOMPARE(tc.Grid()->footerText(tc.Grid()->model()->columnOf(QStringLiteral("tcmoney"))), QStringLiteral("￥9.00"));
        QCOMPARE(tc.Grid()->footerText(tc.Grid()->model()->columnOf(QStringLiteral("staffname"))), QStringLiteral("1条记录"));
    }

    void payModeScreen()
    {
        TCheckInStatisticFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The All period spans 1900-01-01 to 9999-12-31 and leaves the from edit enabled.
        f.Period()->setPeriod(TPeriodChooser::All);
        QCOMPARE(f.Period()->fromDate(), QDate(1900, 1, 1));
        QCOMPARE(f.Period()->toDate(), QDate(9999, 12, 31));
        QVERIFY(f.Period()->fromEdit()->isEnabled());
        f.Period()->setDates(QDate(2018, 3, 1), QDate(2018, 3, 31));
        f.QueryButton()->click();
        QCOMPARE(f.Grid()->model()->recordCount(), 2);
        QVERIFY(f.Pie()->isVisible());
        // Shares of 37 + 70 = 107: 37 / 107 = 34.6% and 70 / 107 = 65.4%.
        QCOMPARE(f.Pie()->labels(), (QStringList{QStringLiteral("现金 37 (34.6%)"), QStringLiteral("银行卡 70 (65.4%)")}));
    }

    // Reads the May 2017 documents of goodsAndPartners and the August 2019 purchase of
    // laterPaymentCountsOnDocumentDay.
    void goodsScreens()
    {
        TSaleStockStatisticsFrm st;
        st.show();
        QVERIFY(QTest::qWaitForWindowExposed(&st));
        QCOMPARE(st.windowTitle(), QStringLiteral("商品销售统计"));
        st.Period()->setDates(QDate(2017, 5, 1), QDate(2017, 5, 31));
        child<QLineEdit>(st, "edtFind")->setText(QStringLiteral("g1"));
        // Return in the find box runs the query; the single G1 row has profit 6.
        QTest::keyClick(child<QLineEdit>(st, "edtFind"), Qt::Key_Return);
        QCOMPARE(st.Grid()->model()->recordCount(), 1);
        QCOMPARE(st.Grid()->footerText(st.Grid()->model()->columnOf(QStringLiteral("mlmoney"))), QStringLiteral("￥6.00"));
        // a click on the sub-category narrows to it; "查询" looks in all again
        child<QLineEdit>(st, "edtFind")->clear();
        auto *tree = child<QTreeWidget>(st, "tvCategory");
        QTreeWidgetItem *sub = tree->findItems(QStringLiteral("子类"), Qt::MatchRecursive).value(0);
        QVERIFY(sub);
        // Emitting itemClicked stands for a click on the sub-category, which narrows the grid to
        // G3.
        emit tree->itemClicked(sub, 0);
        QCOMPARE(st.Grid()->model()->recordCount(), 1);
        // Query ignores the category chosen in the tree and lists G1 and G3 again.
        st.QueryButton()->click();
        QCOMPARE(st.Grid()->model()->recordCount(), 2);
        // read a row at a time, the footers still count and sum both
        const QString profit = st.Grid()->footerText(st.Grid()->model()->columnOf(QStringLiteral("mlmoney")));
        // With a page size of 1 only one row is read, but the footers still count 2 rows and give
        // the same profit; readMore loads the second and then reports nothing left.
        st.setPageSize(1);
        st.QueryButton()->click();
        QCOMPARE(st.Grid()->model()->recordCount(), 1);
        QCOMPARE(st.Grid()->footerText(st.Grid()->model()->columnOf(QStringLiteral("goodsname"))), QStringLiteral("2条记录"));
        QCOMPARE(st.Grid()->footerText(st.Grid()->model()->columnOf(QStringLiteral("mlmoney"))), profit);
        QVERIFY(st.readMore());
        QCOMPARE(st.Grid()->model()->recordCount(), 2);
        QVERIFY(!st.readMore());

        TSaleStockListFrm list;
        list.setTag(1); // purchases
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.windowTitle(), QStringLiteral("商品采购明细"));
        QCOMPARE(list.findChild<QLabel *>(QStringLiteral("lblFind"))->text(), QStringLiteral("查询内容（商品编号、名称、条码、简码）"));
        QCOMPARE(st.findChild<QLabel *>(QStringLiteral("lblFind"))->text(), QStringLiteral("查询内容："));
        // The one purchase of 2019-08-01: 4 units at 2.5, total 10.
        list.Period()->setDates(QDate(2019, 8, 1), QDate(2019, 8, 1));
        list.QueryButton()->click();
        QCOMPARE(list.Grid()->model()->recordCount(), 1);
        QCOMPARE(list.TotalsLabel()->text(), QStringLiteral("合计：1条记录    数量：4    合计金额：￥10.00"));

        TMSCollectFrm ms;
        ms.setTag(1);
        ms.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ms));
        QCOMPARE(ms.windowTitle(), QStringLiteral("供货商采购汇总"));
        ms.Period()->setDates(QDate(2019, 8, 1), QDate(2019, 8, 31));
        ms.QueryButton()->click();
        QCOMPARE(ms.Grid()->model()->recordCount(), 1);
        QCOMPARE(ms.Grid()->footerText(ms.Grid()->model()->columnOf(QStringLiteral("fmoney"))), QStringLiteral("￥10.00"));
    }

    void businessScreen()
    {
        TBusinessStatisticsFrm f;
        f.setTag(1); // this month
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.Period()->period(), TPeriodChooser::ThisMonth);
        QCOMPARE(f.windowTitle(), QStringLiteral("营业统计"));
        f.Period()->setDates(QDate(2019, 3, 1), QDate(2019, 3, 31));
        // No Query click comes between the new dates and the row count, so the grain change alone
        // reloads March 2019 as one month row with the workedDay sale of 100.
        child<QRadioButton>(f, "rbMonth")->click();
        QCOMPARE(f.grain(), TStatGrain::Month);
        QCOMPARE(f.Grid()->model()->recordCount(), 1);
        QCOMPARE(f.Grid()->columnCaption(f.Grid()->model()->columnOf(QStringLiteral("xfm"))), QStringLiteral("销售|实际金额"));
        QCOMPARE(f.Grid()->footerText(f.Grid()->model()->columnOf(QStringLiteral("xs"))), QStringLiteral("￥100.00"));
        auto *chart = qobject_cast<TStatChart *>(f.Chart());
        QVERIFY(chart);
        QCOMPARE(chart->labels(), QStringList{QStringLiteral("2019-03")});
        f.ChartAction()->toggle();
        QVERIFY(!chart->isVisible());
        // a reversed period is refused with a message and leaves the grid as it was
        f.Period()->setDates(QDate(2019, 3, 31), QDate(2019, 3, 1));
        // Records the text of each message box shown while it lives; QTRY_COMPARE waits until the
        // refusal message arrives.
        BoxAnswerer boxes;
        f.QueryButton()->click();
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("结束日期不能早于开始日期！")});
        QCOMPARE(f.Grid()->model()->recordCount(), 1);
    }
};

// QTEST_MAIN makes the application object the screens need and runs every private slot in order.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
