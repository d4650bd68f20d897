// The ledger check on a real database: documents stored by the settlement leave clean books,
// each kind of damage is found and named with the row at fault, recorded direct changes keep
// the books balanced, and `vona-admin check` answers with its exit status.
#include "Money.h"
#include "MoneyTest.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pLedger.h"
#include "pSchema.h"

#include <QProcess>
#include <QtTest>
#include <functional>

using Damage = std::function<void(TDBOperator &)>;
// Registers the callable type so QFETCH can carry one damaging action per data row.
Q_DECLARE_METATYPE(Damage)

using namespace Qt::StringLiterals;

namespace {

// Every stored document shares this transaction date.
const QString Day = QStringLiteral("2024-05-06 10:11:12");

} // namespace

class TestLedger : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Each helper and case goes through the one TestDb connection created in initTestCase, so they
    // share its data.
    TDBOperator &db() { return t->db(); }

    void addGoods(const QString &gid, bool keepsStock = true)
    {
        // Goods share a cost price of 2; keepsStock false stores isstorage 0, which the purchase
        // uses for its line SV.
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,costprice,isstorage) values(:g,:g,2,:s)"),
                  {{"g", gid}, {"s", keepsStock ? 1 : 0}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,inprice,isbase) values(:u,:g,'个',1,2,1)"),
                  {{"u", gid + u'U'}, {"g", gid}});
    }

    // Builds a settlement line whose amount is price times quantity; for example G1 with 10 at 2.5
    // gives an NMoney of 25.
    static TSettleLine line(const QString &gid, double num, Money price, int integral = 0)
    {
        TSettleLine l;
        l.GoodsID = gid;
        l.GUinCode = gid + u'U';
        // Every line costs 2 regardless of its sale price, so the cost totals the check recomputes
        // are predictable.
        l.CostPrice = M("2");
        l.GoodsPrice = price;
        l.RePrice = price;
        l.Num = num;
        l.NMoney = price * num;
        l.Integral = integral;
        return l;
    }

    static TSettlePayment pay(const QString &mode, Money amount)
    {
        // Only the stored-value mode gets the prepayment name; every other mode is labelled as
        // cash.
        return {mode, mode == StoredValueModeID ? QStringLiteral("储值卡/预付款") : QStringLiteral("现金"), amount, {}};
    }

    // A purchase paid partly from the supplier's prepayment with the change deposited, a sale
    // to a member earning points and paid partly from stored value, and a sales return.
    void storeDocuments()
    {
        db().Exec(QStringLiteral("insert into supplierinfo(supplierid,supplier,balance) values('S1','供货商',0)"));
        db().Exec(QStringLiteral("insert into memberinfo(memid,memname,balance,integral) values('M1','会员',0,0)"));
        addGoods(QStringLiteral("G1"));
        addGoods(QStringLiteral("G2"));
        addGoods(QStringLiteral("SV"), false);

        TSettleInput p;
        p.ReckonType = SettleKind::Purchase;
        p.BillNo = QStringLiteral("CG240506010001");
        p.StorageID = QStringLiteral("001");
        p.CSID = QStringLiteral("S1");
        p.TransDate = Day;
        p.LocalFlag = QStringLiteral("01");
        p.OperID = QStringLiteral("001");
        // The three lines come to 25 + 5 + 3 = 33, the BillMoney below.
        p.Lines = {line(QStringLiteral("G1"), 10, M("2.5")), line(QStringLiteral("G2"), 4, M("1.25")),
                   line(QStringLiteral("SV"), 1, M("3"))};
        p.BillMoney = M("33");
        p.Payments = {pay(QStringLiteral("01"), M("33"))};
        // Tendering 40 on a bill of 33 leaves change of 7, which ChangeToDeposit credits to
        // supplier S1; documentsLeaveCleanBooks expects that 7.
        p.Tendered = M("40");
        p.ChangeToDeposit = true;
        SaveSettlement(db(), p);

        TSettleInput s;
        s.ReckonType = SettleKind::Sale;
        s.StorageID = QStringLiteral("001");
        s.CSID = QStringLiteral("M1");
        s.TransDate = Day;
        s.LocalFlag = QStringLiteral("01");
        s.OperID = QStringLiteral("001");
        // The lines give 13.5 + 2 = 15.5, and the second line earns 2 points for the member.
        s.Lines = {line(QStringLiteral("G1"), 3, M("4.5")), line(QStringLiteral("G2"), 1, M("2"), 2)};
        s.BillMoney = M("15.5");
        s.Tendered = M("20");
        s.Payments = {pay(QStringLiteral("01"), M("15.5"))};
        s.ChangeToDeposit = true; // 4.5 goes to the member's stored value
        SaveSettlement(db(), s);

        // The copy keeps the member, storage and date of the first sale and replaces the lines and
        // payment.
        TSettleInput s2 = s;
        s2.Lines = {line(QStringLiteral("G2"), 1, M("2"))};
        s2.BillMoney = M("2");
        // The 4.5 deposited by the first sale is what this sale draws 2 from, leaving the 2.5
        // checked later.
        s2.Balance = M("4.5");
        s2.Payments = {pay(QStringLiteral("02"), M("2"))};
        s2.Tendered.reset();
        s2.ChangeToDeposit = false;
        SaveSettlement(db(), s2);

        // Copied from the first sale, so the return goes to the same member and storage.
        TSettleInput r = s;
        r.ReckonType = SettleKind::SaleReturn;
        // A negative sign makes the return move stock and money back: G1 ends at 10 − 3 + 1 = 8.
        r.Sign = -1;
        r.Lines = {line(QStringLiteral("G1"), 1, M("4.5"))};
        r.BillMoney = M("4.5");
        r.Payments = {pay(QStringLiteral("01"), M("4.5"))};
        r.Tendered.reset();
        r.ChangeToDeposit = false;
        SaveSettlement(db(), r);
    }

private slots:
    // One database for all: each case damages it inside a transaction that is rolled back.
    void initTestCase()
    {
        // The documents are stored once and the cases only read or damage them inside rolled-back
        // transactions, so later cases see the same books.
        t = std::make_unique<TestDb>();
        storeDocuments();
    }
    void cleanupTestCase() { t.reset(); }
    void cleanup()
    {
        // A case that fails while its transaction is still open would otherwise leave damage
        // behind for the next case.
        if (db().InTransaction())
            db().RollbackTrans();
    }

    void documentsLeaveCleanBooks()
    {
        // Checks the books saved by the settlement first, so a breach in any damage case below
        // comes from that case's own change.
        QCOMPARE(LedgerBreachTexts(CheckLedger(db())), QStringList());
        // the fixture really moved every total the check looks at
        QCOMPARE(db().Scalar(QStringLiteral("select storagecount from goodsstorageinfo where goodsid='G1'")).toDouble(), 8.0);
        QCOMPARE(Money::fromVariant(db().Scalar(QStringLiteral("select balance from supplierinfo where supplierid='S1'"))), M("7"));
        QCOMPARE(Money::fromVariant(db().Scalar(QStringLiteral("select balance from memberinfo where memid='M1'"))), M("2.5"));
        // The points earned by the sale are checked only as non-zero, since the shown code does
        // not give a points rate.
        QVERIFY(db().Scalar(QStringLiteral("select integral from memberinfo where memid='M1'")).toInt() != 0);
    }

    void damageIsFound_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("subject");
        // Wraps a fixed SQL statement as a Damage; the text is converted once and captured by
        // value so the action outlives the data function.
        const auto exec = [](const char *sql) {
            const QString s = QString::fromUtf8(sql);
            return Damage([s](TDBOperator &db) { db.Exec(s); });
        };
        QTest::newRow("stock set by hand") << exec("update goodsstorageinfo set storagecount=100 where goodsid='G2'")
                                           << u"库存"_s << u"001/G2"_s;
        QTest::newRow("stock row lost") << exec("delete from goodsstorageinfo where goodsid='G1'") << u"库存"_s
                                        << u"001/G1"_s;
        // Storage 002 never appears in any stored document, so any stock row there is unexplained.
        QTest::newRow("stock of goods never moved") << exec("insert into goodsstorageinfo(storageid,goodsid,storagecount) "
                                                            "select '002',goodsid,1 from goodsinfo where goodsid='G1'")
                                                    << u"库存"_s << u"002/G1"_s;
        // A change of 0.0001 must still be caught, so the check compares money at four decimal
        // places.
        QTest::newRow("paidmoney off by a ten-thousandth")
            << exec("update transinfo set paidmoney=paidmoney+0.0001 where transcode='CG240506010001'") << u"付款"_s
            << u"CG240506010001"_s;
        QTest::newRow("money line lost") << exec("delete from transmoneylist where transcode='CG240506010001'")
                                         << u"付款"_s << u"CG240506010001"_s;
        // Removing the SV line leaves the header amount of 33 without the 3 that line carried.
        QTest::newRow("amount without its lines")
            << exec("delete from transdetail where transcode='CG240506010001' and goodsid='SV'") << u"金额"_s
            << u"CG240506010001"_s;
        QTest::newRow("cost set by hand")
            << exec("update transinfo set costmoney=costmoney+0.0001 where transcode='CG240506010001'") << u"成本"_s
            << u"CG240506010001"_s;
        QTest::newRow("member balance") << exec("update memberinfo set balance=balance+1 where memid='M1'")
                                        << u"会员余额"_s << u"M1"_s;
        // The supplier's balance of 7 comes from the deposited change; deleting its record leaves
        // the balance unexplained.
        QTest::newRow("deposit lost") << exec("delete from fillmoneylog where memid='S1'") << u"供货商余额"_s
                                      << u"S1"_s;
        QTest::newRow("points") << exec("update memberinfo set integral=integral-1 where memid='M1'") << u"积分"_s
                                << u"M1"_s;
        // The lines outlive their header, so the breach names a transdetail row; only the prefix
        // is fixed because the row ID varies.
        QTest::newRow("header removed, lines left")
            << exec("delete from transinfo where transcode='CG240506010001'") << u"缺少单据"_s
            << u"transdetail ID="_s;
        QTest::newRow("settlement record removed")
            << Damage([](TDBOperator &db) {
                   // Repoints the purchase's money lines at a paycode under which no settlement
                   // was stored, so the breach names a transmoneylist row.
                   db.Exec(QStringLiteral("update transmoneylist set paycode='FK240506010001' where transcode='CG240506010001'"));
               })
            << u"缺少单据"_s << u"transmoneylist ID="_s;
    }
    void damageIsFound()
    {
        QFETCH(Damage, damage);
        QFETCH(QString, rule);
        QFETCH(QString, subject);
        // The guard undoes the damage when the case ends, keeping the shared database clean for
        // the next row.
        TransGuard rollsBack(db());
        damage(db());
        const QList<TLedgerBreach> found = CheckLedger(db());
        QVERIFY2(!found.isEmpty(), "nothing found");
        bool named = false;
        // Any one breach naming the expected rule and subject is enough; other breaches the damage
        // also causes are allowed.
        for (const TLedgerBreach &b : found)
            named = named || (b.Rule == rule && b.Subject.startsWith(subject));
        // On failure the message lists every breach found, to show what was named instead.
        QVERIFY2(named, qPrintable(LedgerBreachTexts(found).join(u'\n')));
    }

    // The header's cost follows its lines whatever writes them and in whatever order.
    void costFollowsLines()
    {
        TransGuard rollsBack(db());
        // Reads the header's costmoney as Money, so four-decimal values compare exactly.
        const auto cost = [&](const char *code) {
            return Money::fromVariant(db().Scalar(QStringLiteral("select costmoney from transinfo where transcode=:c"),
                                                  SqlArgs{{"c", QString::fromLatin1(code)}}));
        };
        // Collects only the cost-rule breaches, with subject and detail, so the final comparison
        // shows what went wrong.
        const auto costBreaches = [&] {
            QStringList out;
            for (const TLedgerBreach &b : CheckLedger(db()))
                if (b.Rule == u"成本"_s)
                    out << b.Subject + u": "_s + b.Detail;
            return out;
        };
        // lines first, then the header: 0.3333 x 3.5 = 1.16655 is 1.1666, not the double's 1.1665
        db().Exec(u"insert into transdetail(transcode,goodsid,goodscost,factnum) values('X1','G1',0.3333,3.5)"_s);
        db().Exec(u"insert into transdetail(transcode,goodsid,goodscost,factnum) values('X1','G2',2,-1)"_s);
        db().Exec(u"insert into transinfo(transcode,transtype,transdate) values('X1','销售出库','2024-05-07 10:00:00')"_s);
        // The two lines give 1.1666 + 2 × −1 = −0.8334.
        QCOMPARE(cost("X1"), M("-0.8334"));
        // the header first, then its lines
        db().Exec(u"insert into transinfo(transcode,transtype,transdate) values('X2','销售出库','2024-05-07 10:00:00')"_s);
        db().Exec(u"insert into transdetail(transcode,goodsid,goodscost,factnum) values('X2','G1',1.5,2)"_s);
        // A line with a null cost adds nothing, so the header stays at 1.5 × 2 = 3.
        db().Exec(u"insert into transdetail(transcode,goodsid,goodscost,factnum) values('X2','G2',null,2)"_s);
        QCOMPARE(cost("X2"), M("3"));
        // a line changed, moved to another document, removed
        db().Exec(u"update transdetail set factnum=4 where transcode='X2' and goodsid='G1'"_s);
        // Raising the quantity from 2 to 4 doubles the first line to 6.
        QCOMPARE(cost("X2"), M("6"));
        db().Exec(u"update transdetail set transcode='X2' where transcode='X1' and goodsid='G2'"_s);
        // Moving the −2 line leaves X1 with only 1.1666, and X2 goes from 6 to 6 − 2 = 4.
        QCOMPARE(cost("X1"), M("1.1666"));
        QCOMPARE(cost("X2"), M("4"));
        db().Exec(u"delete from transdetail where transcode='X1'"_s);
        // With no lines left, the header's cost falls back to 0 rather than keeping its old value.
        QCOMPARE(cost("X1"), M("0"));
        // The header costs tracked by these triggers must match what the check recomputes from the
        // lines.
        QCOMPARE(costBreaches(), QStringList());
    }

    // What an import, an opening balance or a transfer between cards does: it changes the
    // total and records the change in the same transaction.
    void recordedChangesBalance()
    {
        {
            TransGuard rollsBack(db());
            // Every direct change to a total is paired with the matching record call of the same
            // amount, in the same transaction, so the check finds no breach.
            db().Exec(QStringLiteral("update goodsstorageinfo set storagecount=storagecount+2.5 where goodsid='G1'"));
            RecordStockChange(db(), QStringLiteral("001"), QStringLiteral("G1"), 2.5, QStringLiteral("期初库存"), QStringLiteral("001"));
            // A new stock row in storage 002 is balanced by recording the whole 7 as an import.
            db().Exec(QStringLiteral("insert into goodsstorageinfo(storageid,goodsid,storagecount) values('002','G2',7)"));
            RecordStockChange(db(), QStringLiteral("002"), QStringLiteral("G2"), 7, QStringLiteral("导入"), QStringLiteral("001"));
            // A large amount with four decimals also has to balance exactly against its record.
            db().Exec(QStringLiteral("update memberinfo set balance=balance+123456789.1234, integral=integral+50 where memid='M1'"));
            RecordBalanceChange(db(), TBalanceOwner::Member, QStringLiteral("M1"), M("123456789.1234"),
                                QStringLiteral("导入"), QStringLiteral("001"));
            RecordPointsChange(db(), QStringLiteral("M1"), 50, QStringLiteral("导入"), QStringLiteral("001"));
            // Clearing the supplier's 7 is recorded as −7, bringing the balance to zero without a
            // breach.
            db().Exec(QStringLiteral("update supplierinfo set balance=balance-7 where supplierid='S1'"));
            RecordBalanceChange(db(), TBalanceOwner::Supplier, QStringLiteral("S1"), M("-7"), QStringLiteral("清零"),
                                QStringLiteral("001"));
            QCOMPARE(LedgerBreachTexts(CheckLedger(db())), QStringList());
        }
    }

    // Last: it changes the database for good.
    void adminCheckExitStatus()
    {
        // The tool is looked for in the build directory and the case is skipped when it is not
        // there.
        const QString admin = QStringLiteral(VONA_BUILD_DIR "/vona-admin");
        if (!QFileInfo::exists(admin))
            QSKIP("vona-admin is not built");
        // The test's own connection holds the embedded database; let the tool have it.
        CloseDatabase(t->connectionName());
        // The tool runs as a separate process against the database file, so its exit code is the
        // result being tested.
        QProcess p;
        p.start(admin, {QStringLiteral("check"), QStringLiteral("--database"), t->path()});
        QVERIFY(p.waitForFinished(60000));
        // Exit status 0 means the check found the stored documents balanced.
        QCOMPARE(p.exitCode(), 0);

        OpenDatabase(t->connectionName(), t->path());
        // This runs outside any transaction, so the damage stays in the file for the tool's next
        // run and for good.
        db().Exec(QStringLiteral("update memberinfo set integral=integral+1 where memid='M1'"));
        // The connection is closed again before the tool runs, as for the first check.
        CloseDatabase(t->connectionName());
        p.start(admin, {QStringLiteral("check"), QStringLiteral("--database"), t->path()});
        QVERIFY(p.waitForFinished(60000));
        // Exit status 1 signals that a breach was found; the output has to name the points rule
        // for M1.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("[积分] M1")),
                 "the breach is listed");
        // a database of this version has nothing to be brought up to
        p.start(admin, {QStringLiteral("upgrade"), QStringLiteral("--database"), t->path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("Up to date")));
        // Reopens the test's connection after the tool has finished with the file.
        OpenDatabase(t->connectionName(), t->path());
    }
};

// The ledger test needs no windows, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
