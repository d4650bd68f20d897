// The goods document query and the removal of a stored document: documents stored by the real
// settlement are removed and the database is compared with its state before the document;
// refusals change nothing; the query's filters, literal code search and names that have gone;
// the screen's colours and its removal through the keyboard answers.
#include "DataGrid.h"
#include "FormTest.h"
#include "Money.h"
#include "MoneyTest.h"
#include "PeriodChooser.h"
#include "Report.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "TransQueryRules.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pQueryTrans.h"
#include "pRefusal.h"
#include "pSearchIndex.h"
#include "pWorkContext.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

// QtTest looks up a toString overload for a type when a QCOMPARE of that type fails; the buffer is
// made with qstrdup because QtTest frees the returned text with delete[].
char *toString(const Money &m)
{
    return qstrdup(m.toString().toUtf8().constData());
}

using Change = std::function<void(TSettleInput &)>;
// Registering the std::function type lets it be a data column through addColumn<Change> and be
// read back with QFETCH, so each row can carry its own edit of the settlement input.
Q_DECLARE_METATYPE(Change)

namespace {
// The one storage id used throughout: goods stock rows, every settlement's StorageID, the host's
// current shop and the query filters' ShopID all use it, so every document lands in the shop being
// queried.
const QString Storage = QStringLiteral("001");

} // namespace

// One TestDb serves every test function, so rows from earlier functions stay in the database; each
// function makes fresh ids and compares counts before and after rather than absolute totals.
class TestTransQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Shared by every prefix and never reset, so ids stay unique across test functions that share
    // one database.
    int m_seq = 0;
    // Passed to every RemoveTransDocument call; its operator id is set once in initTestCase.
    TWorkContext ctx;

    TDBOperator &db() { return t->db(); }
    // Pre-increments before use, so the first call gives e.g. "G1" and a following uid("M") gives
    // "M2".
    QString uid(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++m_seq); }

    // Creates a goods item whose name equals its id, with one base unit at rate 1 coded as the id
    // plus 'U' (input() builds the same code) and a stock row of `stock` in Storage.
    QString addGoods(double stock, Money cost)
    {
        const QString gid = uid("G");
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,costprice,isstorage) values(:g,:n,:c,1)"),
                  {{"g", gid}, {"n", gid}, {"c", cost}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,inprice,isbase) values(:u,:g,'个',1,:ip,1)"),
                  {{"u", gid + u'U'}, {"g", gid}, {"ip", cost}});
        db().Exec(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values(:s,:g,:c)"),
                  {{"s", Storage}, {"g", gid}, {"c", stock}});
        return gid;
    }
    // Starts the member at level '01' with Integral and TotalIntegral both equal to `integral`, so
    // a points change shows in both fields.
    QString addMember(Money balance, int integral)
    {
        const QString mid = uid("M");
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,balance,Integral,TotalIntegral,AutoUpgrade,IsDef) "
                                 "values(:m,:n,'01',:b,:i,:i,1,0)"),
                  {{"m", mid}, {"n", QStringLiteral("会员") + mid}, {"b", balance}, {"i", integral}});
        return mid;
    }
    // The supplier's balance is its prepayment; the removal tests read it back through state() and
    // the balance lambda.
    QString addSupplier(Money balance)
    {
        const QString sid = uid("S");
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance) values(:s,:n,:b)"),
                  {{"s", sid}, {"n", QStringLiteral("供货商") + sid}, {"b", balance}});
        return sid;
    }

    // Everything a document or its removal touches, in one comparable list.
    QStringList state(const QString &gid, const QString &partner)
    {
        // Every value is read back as text so the whole snapshot compares as one QStringList.
        auto one = [this](const QString &sql, const SqlArgs &p = {}) { return db().Scalar(sql, p).toString(); };
        // Entries 0–4 are row counts, 5 the stock, 6 the cost, 7 the member as
        // "balance/integral/totalintegral/level" and 8 the supplier balance; partner is either a
        // member or a supplier id, so one of the last two finds no row and reads the same in every
        // snapshot.
        return {one(QStringLiteral("select count(*) from transinfo")),
                one(QStringLiteral("select count(*) from transdetail")),
                one(QStringLiteral("select count(*) from transmoneylist")),
                one(QStringLiteral("select count(*) from fillmoneylog")),
                one(QStringLiteral("select count(*) from mintegralchangelog")),
                one(QStringLiteral("select storagecount from goodsstorageinfo where goodsid=:g"), {{"g", gid}}),
                Money::fromVariant(db().Scalar(QStringLiteral("select costprice from goodsinfo where goodsid=:g"), {{"g", gid}})).toString(),
                one(QStringLiteral("select balance||'/'||integral||'/'||totalintegral||'/'||memlevelid from memberinfo "
                                   "where memid=:m"),
                    {{"m", partner}}),
                Money::fromVariant(db().Scalar(QStringLiteral("select balance from supplierinfo where supplierid=:s"), {{"s", partner}}))
                    .toString()};
    }

    // Builds a one-line document of `num` units for `amount`, paid entirely in cash under payment
    // code "01"; e.g. 5 units for 60 give a unit price of 12 and a line total of 60.
    TSettleInput input(SettleKind kind, int sign, const QString &partner, const QString &gid, double num, Money amount)
    {
        TSettleInput in;
        in.ReckonType = kind;
        in.Sign = sign;
        in.StorageID = Storage;
        in.CSID = partner;
        in.StaffID = QStringLiteral("01");
        in.TransDate = QStringLiteral("2024-03-29 10:00:00");
        in.Settings.SaleIntegral = true;
        in.Settings.NMoneyToOne = 5; // 60 earns 12 points
        in.Settings.AllowArrearsReckon = true;
        in.OperID = QStringLiteral("001");
        in.LocalFlag = QStringLiteral("01");
        // Only purchase kinds get a bill number drawn here, with the prefix chosen by sign: +1
        // gives a CG code, -1 a CT code; sale kinds leave BillNo empty.
        if (!IsSaleKind(kind))
            in.BillNo = NewTransCode(db(), sign > 0 ? QStringLiteral("CG") : QStringLiteral("CT"), QDate(2024, 3, 29), QStringLiteral("01"));
        TSettleLine l;
        l.GoodsID = gid;
        l.GUinCode = gid + u'U';
        l.Num = num;
        l.GoodsPrice = amount.dividedBy(num);
        l.RePrice = l.GoodsPrice;
        l.NMoney = amount;
        // The line's cost is whatever goodsinfo holds now, so it must be read after addGoods.
        l.CostPrice = Money::fromVariant(db().Scalar(QStringLiteral("select costprice from goodsinfo where goodsid=:g"), {{"g", gid}}));
        l.Integral = 0;
        in.Lines << l;
        in.BillMoney = amount;
        in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), amount, QString()}};
        return in;
    }
    // Takes the syslog row with the highest ID, i.e. the entry written last, which the removal's
    // log line must be.
    QString lastLog() { return db().Scalar(QStringLiteral("select context from syslog order by ID desc rows 1")).toString(); }

private slots:
    // Runs once before all test functions: the host's operator, local flag and shop match the
    // values input() puts into each document.
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        MakeTestProgramFolder(QStringLiteral("transquery"));
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurLocalFlag = QStringLiteral("01");
        HostState().CurShopID = Storage;
        ctx.OperID = QStringLiteral("001");
        // Level '02' with 100 as its upgrade figure: the sale row's member reaches it with 95 + 12
        // = 107 points.
        db().Exec(QStringLiteral("insert into memlevel(levelid,levelname,mrebate,updatepoint,deflevel) values('02','金卡',1,100,0)"));
        // Staff '01' is the StaffID every document from input() names.
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('01','张三')"));
    }

    // Stored by the real settlement, then removed: everything is as before the document.
    void removeReversesEverything_data()
    {
        // The kind is carried as an int and cast back to SettleKind in the test body.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("sign");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("during"); // what the state shows while the document exists

        QTest::newRow("purchase") << int(SettleKind::Purchase) << 1 << Change([](TSettleInput &) {})
                                  << QStringLiteral("stock 15, cost 11");
        // Sign -1 takes the 5 units out of the stock of 10.
        QTest::newRow("purchase return") << int(SettleKind::PurchaseReturn) << -1 << Change([](TSettleInput &) {})
                                         << QStringLiteral("stock 5");
        QTest::newRow("sale with points") << int(SettleKind::Sale) << 1 << Change([](TSettleInput &) {})
                                          << QStringLiteral("stock 5, 12 points");
        // 30 from the prepayment, 25 in cash for a document of 50: 5 of change kept.
        QTest::newRow("purchase from prepayment, change deposited")
            << int(SettleKind::Purchase) << 1 << Change([](TSettleInput &in) {
                   in.Payments = {{QStringLiteral("02"), QStringLiteral("储值卡/预付款"), M("30"), QString()},
                                  {QStringLiteral("01"), QStringLiteral("现金"), M("20"), QString()}};
                   in.Tendered = M("55");
                   in.ChangeToDeposit = true;
               })
            << QStringLiteral("balance 75");
        // Only 10 of the 60 comes from the member's stored value and the rest is owed, so the
        // balance drops from 100 to 90 and the points check below is skipped.
        QTest::newRow("sale partly owed, from stored value")
            << int(SettleKind::Sale) << 1 << Change([](TSettleInput &in) {
                   in.Payments = {{QStringLiteral("02"), QStringLiteral("储值卡/预付款"), M("10"), QString()}};
                   in.Arrears = true;
               })
            << QStringLiteral("balance 90");
    }
    // Each row saves a document through SaveSettlement, checks that it changed the snapshot,
    // removes it, and checks that the snapshot, the log line and the money rows match the state
    // from before the save.
    void removeReversesEverything()
    {
        QFETCH(int, kind);
        QFETCH(int, sign);
        QFETCH(Change, change);
        const SettleKind sk = static_cast<SettleKind>(kind);
        const bool sale = IsSaleKind(sk);
        const QString gid = addGoods(10, M("10"));
        // Both kinds of partner start with a balance of 100; the member also starts with 95
        // points.
        const QString partner = sale ? addMember(M("100"), 95) : addSupplier(M("100"));
        // 5 units worth 60 (12 points for a sale)
        TSettleInput in = input(sk, sign, partner, gid, 5, M("60"));
        // The prepayment row's document is worth 50, not 60: only the head total and the line
        // total change, while the unit price stays 12 from the 60 / 5 split.
        if (QByteArray(QTest::currentDataTag()).contains("prepayment")) {
            in.BillMoney = M("50");
            in.Lines[0].NMoney = M("50");
        }
        // The row's edit runs after the defaults, so the payments it sets replace the single cash
        // payment.
        change(in);
        // Set after the row's edit so every row tells the settlement the partner's balance of 100
        // that was inserted.
        in.Balance = M("100");
        // Taken after the partner and goods exist, so the comparison covers only what the document
        // and its removal do.
        const QStringList before = state(gid, partner);
        const TSettleResult r = SaveSettlement(db(), in);
        const QStringList during = state(gid, partner);
        QVERIFY(during != before);
        // Only a plain sale that is not owed is checked for the upgrade; the owed sale and the
        // purchases skip it.
        if (sale && sk == SettleKind::Sale && !in.Arrears)
            QCOMPARE(during[7].section(u'/', 1, 3), QStringLiteral("107/107/02")); // 95 + 12 points reach the gold level

        RemoveTransDocument(db(), ctx, r.BillNo, QStringLiteral("录错了"));
        // After the removal the whole snapshot must match the one taken before the save: counts,
        // stock, cost and the partner row.
        QCOMPARE(state(gid, partner), before);
        QCOMPARE(lastLog(), QStringLiteral("删除单据，单据编号：%1,删除原因：录错了").arg(r.BillNo));
        // No money row may point at the removed document, whether as the document paid for or as
        // the paying document.
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transmoneylist where transcode=:c or paycode=:c"), {{"c", r.BillNo}}).toInt(), 0);
    }

    // Refusals leave every row as it was.
    void removeRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("paid later") << QStringLiteral("paid") << QStringLiteral("该单据已有付款记录，不能删除！");
        QTest::newRow("no lines") << QStringLiteral("nolines") << QStringLiteral("该单据下无任何明细记录，不能删除！");
        QTest::newRow("other kind") << QStringLiteral("income") << QStringLiteral("不是采购或销售单据");
        QTest::newRow("unknown") << QStringLiteral("unknown") << QStringLiteral("不存在");
        QTest::newRow("deposit spent") << QStringLiteral("spent") << QStringLiteral("已被使用");
        QTest::newRow("no reason") << QStringLiteral("noreason") << QStringLiteral("请填写删除原因！");
    }
    // Every row starts from a purchase of 60 with 40 paid in cash and 20 owed, sets up one reason
    // for refusal, and expects TRefused with the row's message and an unchanged snapshot.
    void removeRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        const QString gid = addGoods(10, M("10"));
        const QString sid = addSupplier(M("0"));
        TSettleInput in = input(SettleKind::Purchase, 1, sid, gid, 5, M("60"));
        in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), M("40"), QString()}};
        in.Arrears = true;
        QString code = SaveSettlement(db(), in).BillNo;
        QString reason = QStringLiteral("错单");
        if (setup == QLatin1String("paid")) {
            // A payment row for 20 that names this document as the one paid for, as a later
            // payment of the owed amount would.
            db().Exec(QStringLiteral("insert into transmoneylist(transcode,checkoutid,checkoutmoney,paycode) values(:c,'01',20,'FK24032901001')"),
                      {{"c", code}});
        } else if (setup == QLatin1String("nolines")) {
            // Leaves the head row without any detail rows.
            db().Exec(QStringLiteral("delete from transdetail where transcode=:c"), {{"c", code}});
        } else if (setup == QLatin1String("income")) {
            // A head row of another type with no lines, under a fresh code so it cannot clash with
            // earlier rows.
            code = uid("SZ");
            db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transmoney) values(:c,'收入',10)"), {{"c", code}});
        } else if (setup == QLatin1String("unknown")) {
            // A code that no document in this database has.
            code = QStringLiteral("CG999");
        } else if (setup == QLatin1String("spent")) {
            // A purchase of 10 with 15 tendered puts 5 of change into the supplier's balance (0 +
            // 5); the balance is then set to 2, so taking the 5 back would leave -3.
            TSettleInput dep = input(SettleKind::Purchase, 1, sid, gid, 1, M("10"));
            dep.Tendered = M("15");
            dep.ChangeToDeposit = true;
            code = SaveSettlement(db(), dep).BillNo;
            db().Exec(QStringLiteral("update supplierinfo set balance=2 where supplierid=:s"), {{"s", sid}});
        } else {
            // A reason of only spaces counts as no reason.
            reason = QStringLiteral("  ");
        }
        // Taken after the setup so only the refused removal is compared.
        const QStringList before = state(gid, sid);
        try {
            RemoveTransDocument(db(), ctx, code, reason);
            // Reached only when the removal returns without throwing.
            QFAIL("not refused");
        } catch (const TRefused &e) {
            // Matched by fragment, and the actual message is printed on failure.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(state(gid, sid), before);
        // A refusal must leave no transaction open on the shared connection.
        QVERIFY(!db().InTransaction());
    }

    // A purchase of 50 paid partly from the prepayment, 5 of change deposited, and the balance
    // then spent down to `left`: the removal takes the 5 back and gives the prepayment back,
    // and only a balance the whole removal leaves negative refuses it.
    void removeWeighsTheWholeRemoval_data()
    {
        // Worked rows, with the balance after saving being 100 - prepaid + 5: 2 - 5 + 30 = 27; 0 -
        // 5 + 5 = 0; 75 - 5 + 30 = 100; 2 - 5 + 2 = -1, which is refused; 2 - 5 + 0 = -3, which is
        // refused.
        QTest::addColumn<QString>("prepaid");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("after"); // empty: refused
        QTest::newRow("refund covers the spent change") << QStringLiteral("30") << QStringLiteral("2") << QStringLiteral("27");
        QTest::newRow("refund covers it exactly") << QStringLiteral("5") << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("nothing spent") << QStringLiteral("30") << QStringLiteral("75") << QStringLiteral("100");
        QTest::newRow("refund too small") << QStringLiteral("2") << QStringLiteral("2") << QString();
        QTest::newRow("no refund") << QStringLiteral("0") << QStringLiteral("2") << QString();
    }
    // Saves a purchase of 50 paid partly from the prepayment with 5 of change deposited,
    // overwrites the balance with `left`, and then expects either the `after` balance with the
    // head row gone, or a refusal that leaves the snapshot unchanged.
    void removeWeighsTheWholeRemoval()
    {
        QFETCH(QString, prepaid);
        QFETCH(QString, left);
        QFETCH(QString, after);
        const QString gid = addGoods(10, M("10"));
        const QString sid = addSupplier(M("100"));
        TSettleInput in = input(SettleKind::Purchase, 1, sid, gid, 5, M("50"));
        const Money fromPrepayment = Money::fromString(prepaid);
        in.Payments.clear();
        // A zero prepayment adds no prepayment line, so the "no refund" row pays all 50 in cash.
        if (!fromPrepayment.isZero())
            in.Payments << TSettlePayment{QStringLiteral("02"), QStringLiteral("储值卡/预付款"), fromPrepayment, QString()};
        in.Payments << TSettlePayment{QStringLiteral("01"), QStringLiteral("现金"), M("50") - fromPrepayment, QString()};
        // 55 tendered against cash that covers the rest of 50 leaves 5 of change, which is
        // deposited.
        in.Tendered = M("55");
        in.ChangeToDeposit = true;
        in.Balance = M("100");
        const QString code = SaveSettlement(db(), in).BillNo;
        auto balance = [&] {
            return Money::fromVariant(db().Scalar(QStringLiteral("select balance from supplierinfo where supplierid=:s"), {{"s", sid}}));
        };
        // Confirms the starting point of the worked rows, e.g. 100 - 30 + 5 = 75.
        QCOMPARE(balance(), M("105") - fromPrepayment);
        // Stands for the deposited balance being spent down between saving and removal.
        db().Exec(QStringLiteral("update supplierinfo set balance=:b where supplierid=:s"), {{"b", Money::fromString(left)}, {"s", sid}});
        const QStringList before = state(gid, sid);
        try {
            RemoveTransDocument(db(), ctx, code, QStringLiteral("录错了"));
            // Reaching this line means the removal went through, which is allowed only when the
            // row gives an `after` balance.
            QVERIFY2(!after.isEmpty(), "removed although the balance would turn negative");
            QCOMPARE(balance(), Money::fromString(after));
            QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transinfo where transcode=:c"), {{"c", code}}).toInt(), 0);
        } catch (const TRefused &e) {
            QVERIFY2(after.isEmpty(), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("已被使用")));
            QCOMPARE(state(gid, sid), before);
        }
        QVERIFY(!db().InTransaction());
    }

    // Inserts five head rows directly, with no lines, and checks each filter by the codes returned
    // in order: the date range, type, partner, code text, family and the joined names.
    void query()
    {
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('q1','李四')"));
        const QString sid = addSupplier(M("0"));
        const QString other = addSupplier(M("0"));
        auto head = [&](const QString &code, const QString &type, const QString &date, const QString &cs, const QString &staff,
                        const char *money, const char *paid) {
            db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,paidmoney,"
                                     "operid) values(:c,:t,:d,'001',:cs,:st,:m,:p,'001')"),
                      {{"c", code}, {"t", type}, {"d", date}, {"cs", cs}, {"st", staff}, {"m", QString::fromLatin1(money)}, {"p", QString::fromLatin1(paid)}});
        };
        head(QStringLiteral("CG25032901001"), QStringLiteral("采购进货"), QStringLiteral("2025-03-29 09:00:00"), sid, QStringLiteral("q1"), "100", "100");
        // Its staff id names no staffinfo row, yet the document must still be listed.
        head(QStringLiteral("CT25032901001"), QStringLiteral("采购退货"), QStringLiteral("2025-03-29 10:00:00"), sid, QStringLiteral("gone"), "-30", "0");
        // Dated at the last second of the range's end day, so a To date of 03-31 must take in the
        // whole day.
        head(QStringLiteral("CG25033101001"), QStringLiteral("采购进货"), QStringLiteral("2025-03-31 23:59:59"), other, QStringLiteral("q1"), "50", "20");
        head(QStringLiteral("XS25032901001"), QStringLiteral("销售出库"), QStringLiteral("2025-03-29 11:00:00"), QStringLiteral("x"), QString(), "10", "10");
        // This code contains the LIKE wildcards _ and %, which the code search must match as plain
        // characters.
        head(QStringLiteral("CG25_0401%001"), QStringLiteral("采购进货"), QStringLiteral("2025-04-01 08:00:00"), sid, QStringLiteral("q1"), "5", "5");

        // Returns the listed codes in the query's own order, joined by spaces.
        auto codes = [&](const TTransFilter &f) {
            const RowSet rs = QueryTransDocs(db(), f);
            QStringList l;
            for (int i = 0; i < rs.count(); ++i)
                l << rs.text(i, QStringLiteral("transcode"));
            return l.join(u' ');
        };
        TTransFilter f;
        // With the family left at its default, the sale dated inside this range is not listed, and
        // the document of 04-01 falls outside it.
        f.From = QDate(2025, 3, 29);
        f.To = QDate(2025, 3, 31);
        f.ShopID = Storage;
        // newest first; the return whose staff member has gone is listed too
        QCOMPARE(codes(f), QStringLiteral("CG25033101001 CT25032901001 CG25032901001"));
        f.TransType = QStringLiteral("采购退货");
        QCOMPARE(codes(f), QStringLiteral("CT25032901001"));
        f.TransType.clear();
        f.PartnerID = other;
        QCOMPARE(codes(f), QStringLiteral("CG25033101001"));
        f.PartnerID.clear();
        // The text matches the two purchase codes of 03-29; the sale code also contains it but is
        // excluded by the family.
        f.CodeText = QStringLiteral("0329");
        QCOMPARE(codes(f), QStringLiteral("CT25032901001 CG25032901001"));
        // Widened so that the document of 04-01 comes into range.
        f.From = QDate(1900, 1, 1);
        f.To = QDate(9999, 12, 31);
        f.CodeText = QStringLiteral("_0401%");
        QCOMPARE(codes(f), QStringLiteral("CG25_0401%001"));
        // A quote in the search text is taken as text: no code contains it, so the list is empty.
        f.CodeText = QStringLiteral("'0401");
        QCOMPARE(codes(f), QString());
        f.CodeText.clear();
        f.Family = TTransFamily::Sale;
        QCOMPARE(codes(f), QStringLiteral("XS25032901001"));

        f.Family = TTransFamily::Purchase;
        f.CodeText = QStringLiteral("CG25033101001");
        const RowSet rs = QueryTransDocs(db(), f);
        // The owed amount is the total less the paid amount: 50 - 20 = 30.
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("qkmoney"))), M("30"));
        QCOMPARE(rs.text(0, QStringLiteral("staffname")), QStringLiteral("李四"));
        QCOMPARE(rs.text(0, QStringLiteral("csname")), QStringLiteral("供货商") + other);

        // A supplier is found by its id as text; "%" finds no supplier, so it is not treated as a
        // wildcard either.
        const RowSet partners = TransPartners(db(), TTransFamily::Purchase, other);
        QCOMPARE(partners.count(), 1);
        QCOMPARE(TransPartners(db(), TTransFamily::Purchase, QStringLiteral("%")).count(), 0);
    }

    // Pages of the list join up to the whole list in the same order (documents of one second
    // are ordered by code, so no page repeats or skips one), and the summary is the whole list's.
    void pagesAndSummary()
    {
        const QString sid = addSupplier(M("0"));
        const QStringList dates = {QStringLiteral("2023-05-01 08:00:00"), QStringLiteral("2023-05-01 08:00:00"),
                                   QStringLiteral("2023-05-02 09:30:00"), QStringLiteral("2023-05-02 09:30:00"),
                                   QStringLiteral("2023-05-02 09:30:00"), QStringLiteral("2023-05-03 18:00:00"),
                                   QStringLiteral("2023-05-04 07:00:00")};
        for (int i = 0; i < dates.size(); ++i)
            db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,transmoney,paidmoney,"
                                     "offersmoney,operid) values(:c,'采购进货',:d,'001',:cs,:m,:p,:o,'001')"),
                      {{"c", QStringLiteral("PG2305%1").arg(7 - i, 2, 10, QLatin1Char('0'))}, {"d", dates.at(i)}, {"cs", sid}, {"m", M("10.15").times(double(i + 1))}, {"p", M("3.3333")}, {"o", M(i % 2 ? "0.01" : "0")}});
        TTransFilter f;
        f.From = QDate(2023, 5, 1);
        f.To = QDate(2023, 5, 31);
        f.ShopID = Storage;
        const RowSet whole = QueryTransDocs(db(), f);
        QCOMPARE(whole.count(), dates.size());
        // Size 7 equals the whole list, so its first page is full and an empty second page ends
        // the loop; the same happens for size 1.
        for (const int size : {1, 2, 3, 7}) {
            QStringList paged;
            // Offset paging stops at the first page shorter than the size, which may be an empty
            // one.
            for (int from = 0;; from += size) {
                const RowSet page = QueryTransDocs(db(), f, TRowPage{from, size});
                QVERIFY(page.count() <= size);
                for (int i = 0; i < page.count(); ++i)
                    paged << page.text(i, QStringLiteral("transcode"));
                if (page.count() < size)
                    break;
            }
            QStringList all;
            for (int i = 0; i < whole.count(); ++i)
                all << whole.text(i, QStringLiteral("transcode"));
            QCOMPARE(paged, all);
            // read on from the last document of each page, as the screen does (documents of one
            // second included), and the rest after the first page in one statement
            QStringList after;
            // Keyset reading: each page after the first starts after the last document's date and
            // code, and an empty page ends the loop.
            RowSet page = QueryTransDocs(db(), f, TRowPage{0, size});
            while (page.count() > 0) {
                for (int i = 0; i < page.count(); ++i)
                    after << page.text(i, QStringLiteral("transcode"));
                const int last = page.count() - 1;
                page = QueryTransDocsAfter(db(), f, {page.text(last, QStringLiteral("transdate")),
                                                     page.text(last, QStringLiteral("transcode"))}, size);
            }
            QCOMPARE(after, all);
            // With no size, all documents after the first page come in one statement; for size 7
            // the key is the last document, so the rest is empty, as all.mid(7) is.
            const RowSet rest = QueryTransDocsAfter(db(), f, {whole.text(size - 1, QStringLiteral("transdate")),
                                                              whole.text(size - 1, QStringLiteral("transcode"))});
            QStringList tail;
            for (int i = 0; i < rest.count(); ++i)
                tail << rest.text(i, QStringLiteral("transcode"));
            QCOMPARE(tail, all.mid(size));
        }

        // The summary must equal the sums over the whole list read row by row, and the owed total
        // must equal the totals less the paid amounts and the offers.
        const TTransDocsSummary s = TransDocsSummary(db(), f);
        Money trans, paid, offers, owed;
        for (int i = 0; i < whole.count(); ++i) {
            trans += Money::fromVariant(whole.value(i, QStringLiteral("transmoney")));
            paid += Money::fromVariant(whole.value(i, QStringLiteral("paidmoney")));
            offers += Money::fromVariant(whole.value(i, QStringLiteral("offersmoney")));
            owed += Money::fromVariant(whole.value(i, QStringLiteral("qkmoney")));
        }
        QCOMPARE(s.Count, whole.count());
        QCOMPARE(s.TransMoney, trans);
        QCOMPARE(s.PaidMoney, paid);
        QCOMPARE(s.OffersMoney, offers);
        QCOMPARE(s.QkMoney, owed);
        QCOMPARE(s.QkMoney, M("284.2") - M("23.3331") - M("0.03"));
        // the summary takes the list's own filters
        f.CodeText = QStringLiteral("230507");
        QCOMPARE(TransDocsSummary(db(), f).Count, 1);
        f.CodeText.clear();
        // With no document matching, the count is 0 and the total is a zero Money.
        f.TransType = QStringLiteral("采购退货");
        QCOMPARE(TransDocsSummary(db(), f).Count, 0);
        QCOMPARE(TransDocsSummary(db(), f).TransMoney, Money());
    }

    // The screen: owed rows pink, paid rows white; removal through its answers.
    void screen()
    {
        const QString gid = addGoods(10, M("10"));
        const QString sid = addSupplier(M("0"));
        TSettleInput in = input(SettleKind::Purchase, 1, sid, gid, 2, M("20"));
        in.TransDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        in.BillNo = NewTransCode(db(), QStringLiteral("CG"), QDate::currentDate(), QStringLiteral("01"));
        const QString paid = SaveSettlement(db(), in).BillNo;
        in.BillNo = NewTransCode(db(), QStringLiteral("CG"), QDate::currentDate(), QStringLiteral("01"));
        in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), M("5"), QString()}};
        in.Arrears = true;
        const QString owed = SaveSettlement(db(), in).BillNo;

        // Points the global operator at the test database, so the form reads the same rows.
        DBOperator().setConnectionName(t->connectionName());
        // The form is given these rights as already loaded; with them its delete action is
        // expected to be enabled.
        HostState().OperRights = QStringList{QStringLiteral("203"), QStringLiteral("205"), QStringLiteral("218")};
        HostState().RightsLoaded = true;
        TQueryTransFrm f;
        // Tag 0 opens the purchase query and tag 1 the sales query, as the window titles checked
        // after show() confirm.
        f.setTag(0);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("采购单查询"));
        QVERIFY(child<QAction>(f, "actDelete")->isEnabled());
        TGridModel *m = f.Docs()->model();
        const int rOwed = m->findRow(QStringLiteral("transcode"), owed);
        const int rPaid = m->findRow(QStringLiteral("transcode"), paid);
        QVERIFY(rOwed >= 0 && rPaid >= 0);
        // The owed row's background is this pink and the fully paid row's is white.
        QCOMPARE(m->data(m->index(rOwed, 0), Qt::BackgroundRole).value<QColor>(), QColor(250, 163, 237));
        QCOMPARE(m->data(m->index(rPaid, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        // Selecting the owed document loads its single line into the lines grid.
        f.Docs()->setCurrentRow(rOwed);
        QCOMPARE(f.Lines()->model()->recordCount(), 1);

        TReport report;
        // Argument 1 fills the print of the current document and 0 the print of the list.
        QVERIFY(f.FillReport(report, 1));
        QVERIFY2(report.PageHtml().contains(owed), "document print shows its code");
        QVERIFY(f.FillReport(report, 0));
        QVERIFY(report.Render().ok());

        // Replaces the reason dialog with a fixed reason, while the BoxAnswerer answers Yes to the
        // confirmation box inside this scope; the prompt is reset afterwards so it does not carry
        // over to later forms.
        TQueryTransFrm::SetReasonPrompt([] { return QStringLiteral("重复录入"); });
        {
            BoxAnswerer yes(QMessageBox::Yes);
            // The row is looked up again, so the selection is the owed document whatever the model
            // holds by now.
            f.Docs()->setCurrentRow(f.Docs()->model()->findRow(QStringLiteral("transcode"), owed));
            child<QAction>(f, "actDelete")->trigger();
        }
        TQueryTransFrm::SetReasonPrompt({});
        // The owed document is gone from both the database and the grid, while the paid one stays
        // in the grid.
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transinfo where transcode=:c"), {{"c", owed}}).toInt(), 0);
        QCOMPARE(f.Docs()->model()->findRow(QStringLiteral("transcode"), owed), -1);
        QVERIFY(f.Docs()->model()->findRow(QStringLiteral("transcode"), paid) >= 0);
    }

    // The sales query's member box starts empty (a store has tens of thousands of members) and
    // finds members by a typed text, at most MemberPartnerLimit of them in card number order,
    // the same with or without the in-memory index.
    void memberPartnersFoundByText()
    {
        QStringList mine;
        for (int i = 0; i < MemberPartnerLimit + 5; ++i) {
            const QString mid = QStringLiteral("P%1").arg(i, 4, 10, QChar(u'0'));
            db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,tel) values(:m,:n,'01',:t)"),
                      {{"m", mid}, {"n", QStringLiteral("伙伴%1").arg(i)}, {"t", QStringLiteral("139%1").arg(i, 8, 10, QChar(u'0'))}});
            mine << mid;
        }
        const auto ids = [](const RowSet &rs) {
            QStringList out;
            for (int i = 0; i < rs.count(); ++i)
                out << rs.text(i, QStringLiteral("csid"));
            return out;
        };
        // Each search is run both without and with the in-memory index, and must give the same
        // members in the same order.
        for (const bool indexed : {false, true}) {
            SetSearchIndexEnabled(indexed);
            // With no text the partner query returns no members.
            QCOMPARE(TransPartners(db(), TTransFamily::Sale).count(), 0);
            QCOMPARE(ids(TransPartners(db(), TTransFamily::Sale, QStringLiteral("伙伴"))), mine.mid(0, MemberPartnerLimit));
            QCOMPARE(ids(TransPartners(db(), TTransFamily::Sale, QStringLiteral("伙伴204"))), QStringList{mine.at(204)});
            QCOMPARE(ids(TransPartners(db(), TTransFamily::Sale, QStringLiteral("13900000204"))), QStringList{mine.at(204)});
            // A lowercase "p0003" finds P0003, so the id search ignores case.
            QCOMPARE(ids(TransPartners(db(), TTransFamily::Sale, QStringLiteral("p0003"))), QStringList{mine.at(3)});
        }
        // The index is left switched on for the form below.
        SetSearchIndexEnabled(true);

        DBOperator().setConnectionName(t->connectionName());
        HostState().OperRights = QStringList{QStringLiteral("203"), QStringLiteral("205"), QStringLiteral("218")};
        HostState().RightsLoaded = true;
        TQueryTransFrm f;
        f.setTag(1);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("销售单查询"));
        // The form's own name for the member box is used as it stands.
        auto *box = child<QComboBox>(f, "DBL_FInd");
        QCOMPARE(box->count(), 0);
        box->lineEdit()->setFocus();
        // Typing the phone and pressing Return must fill the empty box with exactly the one
        // matching member.
        QTest::keyClicks(box->lineEdit(), QStringLiteral("13900000204"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(box->count(), 1);
        // Closes any list the search left open before the form is destroyed.
        box->hidePopup();
    }

    // A long list shows its first page with footers of the whole list; scrolling to the end
    // reads the next page, and printing the list reads every document first.
    void screenReadsAsItScrolls()
    {
        const QString sid = addSupplier(M("0"));
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        {
            TransGuard tg(db());
            for (int i = 0; i < 450; ++i)
                db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,transmoney,paidmoney,"
                                         "operid) values(:c,'采购进货',:d,'001',:cs,'1.25','1','001')"),
                          {{"c", QStringLiteral("PL%1").arg(i, 4, 10, QLatin1Char('0'))}, {"d", day + QStringLiteral(" 12:00:00")}, {"cs", sid}});
            tg.commit();
        }
        TTransFilter all;
        all.From = all.To = QDate::currentDate();
        all.ShopID = Storage;
        const TTransDocsSummary whole = TransDocsSummary(db(), all);
        // Documents from other test functions dated today are counted too, so the total is more
        // than 450.
        QVERIFY(whole.Count > 450);

        DBOperator().setConnectionName(t->connectionName());
        TQueryTransFrm f;
        f.setTag(0);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TGridModel *m = f.Docs()->model();
        QCOMPARE(m->recordCount(), 200);
        // The count footer comes from the summary of the whole list, not from the 200 rows loaded.
        QCOMPARE(f.Docs()->footerText(m->columnOf(QStringLiteral("transdate"))), QStringLiteral("%1条记录").arg(whole.Count));
        QStringList sums;
        // The sum footers are recorded while only the first page is loaded, to be compared once
        // every row has been read.
        for (const char *field : {"transmoney", "paidmoney", "offersmoney", "qkmoney"})
            sums << f.Docs()->footerText(m->columnOf(QString::fromLatin1(field)));

        QScrollBar *bar = f.Docs()->view()->verticalScrollBar();
        // Scrolling to the bottom reads the next page of 200.
        bar->setValue(bar->maximum());
        QCOMPARE(m->recordCount(), 400);

        TReport report;
        // The list print reads every remaining document before filling the report.
        QVERIFY(f.FillReport(report, 0));
        QCOMPARE(m->recordCount(), whole.Count);
        QCOMPARE(f.Docs()->footerText(m->columnOf(QStringLiteral("transdate"))), QStringLiteral("%1条记录").arg(whole.Count));
        // the sums read every row now: the same as the aggregate statement gave at once
        QStringList read;
        for (const char *field : {"transmoney", "paidmoney", "offersmoney", "qkmoney"})
            read << f.Docs()->footerText(m->columnOf(QString::fromLatin1(field)));
        QCOMPARE(read, sums);
        // None of the sum footers may be empty.
        QVERIFY(!sums.contains(QString()));
    }
};

QTEST_MAIN(TestTransQuery)
#include "tst_transquery.moc"
