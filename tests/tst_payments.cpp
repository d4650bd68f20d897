// Open amounts, other income and expense, and supplier prepayments: payments against one
// document and one sum spread over a partner's documents (money lines always equal paidmoney,
// never more than was open), the payment form's arithmetic, entry codes, the income and
// expense list and removal, prepayments and their list, and one check per screen.
#include "DataGrid.h"
#include "FormTest.h"
#include "Money.h"
#include "MoneyEdit.h"
#include "MoneyTest.h"
#include "OtherIORules.h"
#include "PayRules.h"
#include "PeriodChooser.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "TransQueryRules.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pFillToSupplier.h"
#include "pInOutMoney.h"
#include "pKernel.h"
#include "pMultiPayMoeny.h"
#include "pOtherIO.h"
#include "pOtherIOMng.h"
#include "pPayGetQuery.h"
#include "pRefusal.h"
#include "pSinglePayMoeny.h"
#include "pSuppFillRpt.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// QtTest calls toString overloads to print the values when a QCOMPARE on Money fails. qstrdup
// allocates with new[], which QtTest releases with delete[].
char *toString(const Money &m)
{
    return qstrdup(m.toString().toUtf8().constData());
}

namespace {
} // namespace

// No slot clears tables, so every test creates its own partners and documents with fresh ids. ctx
// carries operator 001 into each rule that takes a work context.
class TestPayments : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // This counter is never reset and is shared by all prefixes. uid("S") can give S1 and a later
    // uid("M") gives M2, so ids stay unique for the whole run.
    int m_seq = 0;
    TWorkContext ctx;

    TDBOperator &db() { return t->db(); }
    QString uid(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++m_seq); }

    QString addSupplier(Money balance, const QString &name = {})
    {
        // Without a name the supplier is called 供货商 plus its id, which singlePayScreen relies on
        // when it checks csname.
        const QString sid = uid("S");
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,simplecode,balance) values(:s,:n,:c,:b)"),
                  {{"s", sid}, {"n", name.isEmpty() ? QStringLiteral("供货商") + sid : name}, {"c", QStringLiteral("GHS") + sid}, {"b", balance}});
        return sid;
    }
    QString addMember(Money balance)
    {
        // Members are created at level 01 and are not the default.
        const QString mid = uid("M");
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,balance,IsDef) values(:m,:n,'01',:b,0)"),
                  {{"m", mid}, {"n", QStringLiteral("会员") + mid}, {"b", balance}});
        return mid;
    }
    // A document header with what is still open on it.
    QString doc(const QString &type, const QString &partner, const char *money, const char *paid, const QString &date)
    {
        // Types that start with 采购 get the prefix CG and all others get XS, followed by the shared
        // counter.
        const QString code = uid(type.startsWith(QStringLiteral("采购")) ? "CG" : "XS");
        // Storage 001, staff 01 and operator 001 are fixed. Money and paid are bound as text.
        db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,paidmoney,operid) "
                                 "values(:c,:t,:d,'001',:cs,'01',:m,:p,'001')"),
                  {{"c", code}, {"t", type}, {"d", date}, {"cs", partner}, {"m", QString::fromLatin1(money)}, {"p", QString::fromLatin1(paid)}});
        // When something is already paid, one money line of mode 01 with the same amount is
        // written. Every document therefore starts with lines that sum to paidmoney, which
        // spread() checks even on documents it does not touch.
        if (QString::fromLatin1(paid) != QLatin1String("0"))
            db().Exec(QStringLiteral("insert into transmoneylist(transcode,checkoutid,checkoutmoney,eventdate) values(:c,'01',:m,:d)"),
                      {{"c", code}, {"m", QString::fromLatin1(paid)}, {"d", date}});
        return code;
    }
    // Reads one scalar and converts it with Money::fromVariant.
    Money money(const QString &sql, const SqlArgs &p = {}) { return Money::fromVariant(db().Scalar(sql, p)); }
    Money paidOf(const QString &code) { return money(QStringLiteral("select paidmoney from transinfo where transcode=:c"), {{"c", code}}); }
    Money linesOf(const QString &code)
    {
        // coalesce makes a document with no money lines give 0 instead of null.
        return money(QStringLiteral("select coalesce(sum(checkoutmoney),0) from transmoneylist where transcode=:c"), {{"c", code}});
    }
    // The newest syslog entry is the one with the highest ID. rows 1 is Firebird's limit clause.
    QString lastLog() { return db().Scalar(QStringLiteral("select context from syslog order by ID desc rows 1")).toString(); }

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        // The host operator, local flag, shop and right 218 are set once for all slots.
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurLocalFlag = QStringLiteral("01");
        HostState().CurShopID = QStringLiteral("001");
        HostState().OperRights = QStringList{QStringLiteral("218")};
        HostState().RightsLoaded = true;
        ctx.OperID = QStringLiteral("001");
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname,isdef) values('01','张三',1)"));
        db().Exec(QStringLiteral("update CheckOutModeInfo set isio=1,isfill=1"));
        // update or insert ... matching (ID) lets the setup run against a database that already
        // has these rows. Type 01 is an expense and 02 an income: otherIO relies on 01 being
        // refused for an income, and otherIOScreens relies on 01's remark.
        db().Exec(QStringLiteral("update or insert into CostTypeInfo(ID,InOutType,inout,remark) values('01','房租','支出','每月房租') matching (ID)"));
        db().Exec(QStringLiteral("update or insert into CostTypeInfo(ID,InOutType,inout,remark) values('02','废品','收入','废纸箱') matching (ID)"));
    }

    // One sum spread over a partner's documents, oldest first.
    void spread_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QStringList>("opens"); // type:amount, oldest first
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QString>("paymoney");
        QTest::addColumn<QString>("change");
        // 120 against 100 and then 50: the oldest gets its full 100, the next gets 20, and no
        // change is left.
        QTest::newRow("120 of 100+50") << false << QStringList{QStringLiteral("采购进货:100"), QStringLiteral("采购进货:50")}
                                       << QStringLiteral("120") << QStringList{QStringLiteral("100"), QStringLiteral("20")}
                                       << QStringLiteral("120") << QStringLiteral("0");
        // 200 against 150 open: both documents are paid in full, paymoney stops at 150, and 50 is
        // change.
        QTest::newRow("200 of 150") << false << QStringList{QStringLiteral("采购进货:100"), QStringLiteral("采购进货:50")}
                                    << QStringLiteral("200") << QStringList{QStringLiteral("100"), QStringLiteral("50")}
                                    << QStringLiteral("150") << QStringLiteral("50");
        // The older return of -30 is taken first, which raises what remains to 80. That covers the
        // sale exactly, so the shares are -30 and 80 for a total of 50.
        QTest::newRow("older return first") << true << QStringList{QStringLiteral("销售退货:-30"), QStringLiteral("销售出库:80")}
                                            << QStringLiteral("50") << QStringList{QStringLiteral("-30"), QStringLiteral("80")}
                                            << QStringLiteral("50") << QStringLiteral("0");
        // 30 only partly pays the oldest 80, so the newer 10 gets no share and only one share is
        // listed.
        QTest::newRow("part of the oldest") << true << QStringList{QStringLiteral("销售出库:80"), QStringLiteral("销售出库:10")}
                                            << QStringLiteral("30") << QStringList{QStringLiteral("30")}
                                            << QStringLiteral("30") << QStringLiteral("0");
    }
    void spread()
    {
        QFETCH(bool, member);
        QFETCH(QStringList, opens);
        QFETCH(QString, tendered);
        QFETCH(QStringList, shares);
        QFETCH(QString, paymoney);
        QFETCH(QString, change);
        // Each data row gets a fresh partner, since tables are never cleared between runs.
        const QString partner = member ? addMember(M("0")) : addSupplier(M("0"));
        QStringList codes;
        int day = 1;
        for (const QString &o : opens)
            codes << doc(o.section(u':', 0, 0), partner, o.section(u':', 1).toLatin1().constData(), "0",
                         QStringLiteral("2024-05-0%1 10:00:00").arg(day++));
        // a settled document and another partner's are not touched
        const QString settled = doc(member ? QStringLiteral("销售出库") : QStringLiteral("采购进货"), partner, "40", "40",
                                    QStringLiteral("2024-04-01 10:00:00"));

        TSpreadInput in;
        in.Family = member ? TTransFamily::Sale : TTransFamily::Purchase;
        in.PartnerID = partner;
        in.PartnerName = QStringLiteral("名");
        in.ModeID = QStringLiteral("01");
        in.Tendered = Money::fromString(tendered);
        in.StaffID = QStringLiteral("01");
        in.When = QDateTime(QDate(2024, 6, 1), QTime(9, 0));
        // r is empty when nothing is stored, as the last check shows.
        const auto r = PaySpread(db(), ctx, in);
        QVERIFY(r);
        QCOMPARE(r->Pay.Paid, Money::fromString(paymoney));
        QCOMPARE(r->Pay.Change, Money::fromString(change));
        // The pay code starts with FK, then the yyMMdd of When, then 01.
        QVERIFY(r->Pay.PayCode.startsWith(QStringLiteral("FK24060101")));
        QCOMPARE(r->Shares.size(), shares.size());
        for (int i = 0; i < shares.size(); ++i) {
            QCOMPARE(r->Shares[i].TransCode, codes[i]);
            QCOMPARE(r->Shares[i].Amount, Money::fromString(shares[i]));
        }
        // The lines still equal paidmoney on every document, including the settled one, so each
        // share is written as a money line.
        for (const QString &c : codes + QStringList{settled})
            QCOMPARE(linesOf(c), paidOf(c)); // money lines always sum to paidmoney
        QCOMPARE(money(QStringLiteral("select paymoney from paymenttransinfo where paycode=:p"), {{"p", r->Pay.PayCode}}),
                 Money::fromString(paymoney));
        // One money line is written per share, tied to the payment by paycode.
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transmoneylist where paycode=:p"), {{"p", r->Pay.PayCode}}).toInt(),
                 shares.size());
        QVERIFY(lastLog().startsWith(QStringLiteral("收付款【名:%1】,单号：%2").arg(partner, r->Pay.PayCode)));
        // nothing open any more for this partner: nothing is stored
        if (Money::fromString(change) > Money())
            QVERIFY(!PaySpread(db(), ctx, in));
    }

    void spreadRefusals()
    {
        // The supplier's balance is 10. Mode 02 draws on that balance, as singleDocument shows, so
        // the unchanged input of 50 is refused for the balance.
        const QString sid = addSupplier(M("10"));
        doc(QStringLiteral("采购进货"), sid, "100", "0", QStringLiteral("2024-05-01 10:00:00"));
        TSpreadInput in;
        in.PartnerID = sid;
        in.ModeID = QStringLiteral("02");
        in.Tendered = M("50");
        in.StaffID = QStringLiteral("01");
        const qint64 before = db().Scalar(QStringLiteral("select count(*) from paymenttransinfo")).toLongLong();
        // Each pair changes one field of a copy of the input. PaySpread must throw TRefused with
        // exactly that message, and QFAIL fires if it returns instead. Because the cleared staff
        // and the bad amounts produce their own messages, those checks run before the balance
        // check.
        for (const auto &[change, message] : std::initializer_list<std::pair<std::function<void(TSpreadInput &)>, QString>>{
                 {[](TSpreadInput &) {}, QStringLiteral("您的余额不足！")},
                 {[](TSpreadInput &i) { i.StaffID.clear(); }, QStringLiteral("请选择经手人！")},
                 {[](TSpreadInput &i) { i.Tendered = Money(); }, QStringLiteral("请填写金额！！")},
                 {[](TSpreadInput &i) { i.Tendered = M("-5"); }, QStringLiteral("金额不能小于0！")},
                 {[](TSpreadInput &i) { i.Tendered = M("1000000000"); }, QStringLiteral("金额太大，请检查输入！")}}) {
            TSpreadInput x = in;
            change(x);
            try {
                PaySpread(db(), ctx, x);
                QFAIL("not refused");
            } catch (const TRefused &e) {
                QCOMPARE(e.message(), message);
            }
        }
        // After all the refusals no payment header has been added, the balance is still 10, and no
        // transaction is left open after a throw.
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from paymenttransinfo")).toLongLong(), before);
        QCOMPARE(money(QStringLiteral("select balance from supplierinfo where supplierid=:s"), {{"s", sid}}), M("10"));
        QVERIFY(!db().InTransaction());
    }

    // 30 in cash and 20 from stored value for a member's open sale of 80.
    void singleDocument()
    {
        // The member starts with a balance of 100.
        const QString mid = addMember(M("100"));
        const QString code = doc(QStringLiteral("销售出库"), mid, "80", "0", QStringLiteral("2024-05-01 10:00:00"));
        TSinglePaySession s(M("80"), M("80"));
        s.SetPayMoney(M("30"));
        QVERIFY(s.Enter(QStringLiteral("01"), QStringLiteral("现金")));
        s.SetPayMoney(M("20"));
        QVERIFY(s.Enter(QStringLiteral("02"), QStringLiteral("储值卡")));
        // Change is the entered total less what is open, and it stays negative while the total is
        // short: 50 entered against 80 gives -30.
        QCOMPARE(s.Change(), M("-30"));
        // more than is open: the share stops at the open amount, the rest is change
        s.SetPayMoney(M("40"));
        QVERIFY(s.Enter(QStringLiteral("01"), QStringLiteral("现金")));
        QCOMPARE(s.ListTotal(), M("80"));
        QCOMPARE(s.Change(), M("10"));
        // Entering mode 01 again adds to its existing share instead of adding a line, capped so
        // that the list totals 80. Trace: 30 cash plus 20 card plus 40 cash would be 90, so the
        // cash share stops at 80 - 20 = 60 and the change is 90 - 80 = 10.
        QCOMPARE(s.Shares()[0].Amount, M("60"));

        TSinglePayInput in;
        in.TransCode = code;
        in.Shares = {{QStringLiteral("01"), QStringLiteral("现金"), M("30")}, {QStringLiteral("02"), QStringLiteral("储值卡"), M("20")}};
        in.Tendered = M("50");
        in.StaffID = QStringLiteral("01");
        const TPayResult r = PaySingleDocument(db(), ctx, in);
        QCOMPARE(r.Paid, M("50"));
        // The stored-value share of 20 comes off the member's balance, taking it from 100 to 80.
        QCOMPARE(money(QStringLiteral("select balance from memberinfo where memid=:m"), {{"m", mid}}), M("80"));
        QCOMPARE(linesOf(code), M("50"));
        QCOMPARE(paidOf(code), M("50"));
        // The payment header for this member sale is written with objectflag 2.
        QCOMPARE(db().Scalar(QStringLiteral("select objectflag from paymenttransinfo where paycode=:p"), {{"p", r.PayCode}}).toInt(), 2);

        // 40 more would pay beyond the 30 still open; stored value beyond the balance
        for (const auto &[shares, message] : std::initializer_list<std::pair<QList<TPayShare>, QString>>{
                 {{{QStringLiteral("01"), QStringLiteral("现金"), M("40")}}, QStringLiteral("不符")},
                 {{{QStringLiteral("02"), QStringLiteral("储值卡"), M("30")}}, QStringLiteral("您的余额不足！")}}) {
            db().Exec(QStringLiteral("update memberinfo set balance=10 where memid=:m"), {{"m", mid}});
            in.Shares = shares;
            in.Tendered = M("40");
            try {
                PaySingleDocument(db(), ctx, in);
                QFAIL("not refused");
            } catch (const TRefused &e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
            QCOMPARE(paidOf(code), M("50"));
        }
    }

    void openDocumentSearch()
    {
        const QString sid = addSupplier(M("0"), QStringLiteral("红星食品"));
        const QString code = doc(QStringLiteral("采购进货"), sid, "10", "0", QStringLiteral("2024-05-01 10:00:00"));
        auto found = [&](const QString &text) {
            const RowSet rs = OpenDocuments(db(), TTransFamily::Purchase, text);
            for (int i = 0; i < rs.count(); ++i)
                if (rs.text(i, QStringLiteral("transcode")) == code)
                    return true;
            return false;
        };
        // An empty text lists every open document of the family.
        QVERIFY(found(QString()));
        QVERIFY(found(QStringLiteral("红星食品")));
        QVERIFY(found(sid));
        // Without wildcards the text must match the whole name or the whole number. A percent sign
        // typed by the user acts as a wildcard, while a quote is only a character and leaves the
        // query working.
        QVERIFY(!found(QStringLiteral("红星")));
        QVERIFY(found(QStringLiteral("%红星%")));
        QVERIFY(!found(QStringLiteral("'红星")));
        // Sums what is open for the partner. This supplier's only document has 10 open.
        QCOMPARE(PartnerOpenTotal(db(), TTransFamily::Purchase, sid), M("10"));
    }

    void otherIO()
    {
        TOtherIOInput in;
        in.IOFlag = -1;
        in.Date = QDate(2024, 7, 1);
        in.CostTypeID = QStringLiteral("01");
        in.StaffID = QStringLiteral("01");
        in.ModeID = QStringLiteral("01");
        in.Amount = M("200");
        // The code is SZ, then the entry date as yyMMdd, then 01, then a three-digit sequence per
        // day. Two saves on one day end in 001 and 002, and a save dated the day before starts
        // again at 001, so the entry date drives the code and not today.
        const QString a = SaveOtherIO(db(), ctx, in);
        const QString b = SaveOtherIO(db(), ctx, in);
        QCOMPARE(a, QStringLiteral("SZ24070101001"));
        QCOMPARE(b, QStringLiteral("SZ24070101002"));
        in.Date = QDate(2024, 6, 30); // entered a day late
        QCOMPARE(SaveOtherIO(db(), ctx, in), QStringLiteral("SZ24063001001"));
        in.IOFlag = 1;
        in.CostTypeID = QStringLiteral("02");
        in.Amount = M("50");
        in.Remark = QStringLiteral("纸箱 50%");
        in.Date = QDate(2024, 7, 1);
        const QString c = SaveOtherIO(db(), ctx, in);
        // transmoney is stored as a positive 200, and the sign is kept in ioflag.
        QCOMPARE(db().Scalar(QStringLiteral("select transmoney||'/'||ioflag from transinfo where transcode=:c"), {{"c", a}}).toString(),
                 QStringLiteral("200.0000/-1"));
        QCOMPARE(linesOf(c), M("50"));

        const RowSet all = OtherIOList(db(), QStringLiteral("所有"), QDate(2024, 7, 1), QDate(2024, 7, 1), QString());
        Money sum;
        for (int i = 0; i < all.count(); ++i)
            sum += Money::fromVariant(all.value(i, QStringLiteral("iomoney")));
        // On that day the list sums -200, -200 and +50 to -350. The entry made a day late falls
        // outside the range.
        QCOMPARE(sum, M("-350")); // income less expenses
        QCOMPARE(OtherIOList(db(), QStringLiteral("收入"), QDate(2024, 7, 1), QDate(2024, 7, 1), QString()).count(), 1);
        // The percent sign in the remark matches only c's remark. Searching for the cost type name
        // finds all three expenses.
        QCOMPARE(OtherIOList(db(), QStringLiteral("所有"), QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("50%")).count(), 1);
        QCOMPARE(OtherIOList(db(), QStringLiteral("所有"), QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("房租")).count(), 3);

        // refusals at entry
        for (const auto &[amount, message] : std::initializer_list<std::pair<Money, QString>>{
                 {Money(), QStringLiteral("请填写金额！")}, {M("-1"), QStringLiteral("金额不能小于0！")},
                 {M("1000000000"), QStringLiteral("金额太大，请检查输入！")}}) {
            in.Amount = amount;
            QCOMPARE(CheckOtherIO(in)->first, message);
        }
        in.Amount = M("5");
        in.CostTypeID = QStringLiteral("01"); // an expense type for an income
        // A full save is refused by throwing.
        QVERIFY_THROWS_EXCEPTION(TRefused, SaveOtherIO(db(), ctx, in));

        // Removing an entry deletes its money lines too and logs its code. A purchase document is
        // refused, so only income and expense entries can be removed this way.
        RemoveOtherIO(db(), ctx, a);
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transmoneylist where transcode=:c"), {{"c", a}}).toInt(), 0);
        QCOMPARE(lastLog(), QStringLiteral("删除收支记录，单据编号：%1").arg(a));
        const QString cg = doc(QStringLiteral("采购进货"), addSupplier(M("0")), "1", "0", QStringLiteral("2024-05-01 10:00:00"));
        QVERIFY_THROWS_EXCEPTION(TRefused, RemoveOtherIO(db(), ctx, cg));
    }

    void prepayments()
    {
        const QString sid = addSupplier(M("0"));
        const QDateTime when(QDate(2024, 8, 1), QTime(9, 0));
        // The code is YF, then the yyMMdd of the date, then 01, then a two-digit sequence. The
        // returned balance is the supplier's balance after the entry.
        TPrepayResult r = SaveSupplierPrepay(db(), ctx, sid, QStringLiteral("01"), M("500"), QStringLiteral(" 预付 "), when);
        QCOMPARE(r.FillCode, QStringLiteral("YF2408010101"));
        QCOMPARE(r.Balance, M("500"));
        // money back from the supplier lowers the balance, but never below nothing
        r = SaveSupplierPrepay(db(), ctx, sid, QStringLiteral("01"), M("-100"), QString(), when);
        QCOMPARE(r.FillCode, QStringLiteral("YF2408010102"));
        QCOMPARE(money(QStringLiteral("select balance from supplierinfo where supplierid=:s"), {{"s", sid}}), M("400"));
        // -401 would take 400 below zero. A missing supplier and a zero amount are refused as
        // well.
        QVERIFY_THROWS_EXCEPTION(TRefused, SaveSupplierPrepay(db(), ctx, sid, QStringLiteral("01"), M("-401"), QString(), when));
        QVERIFY_THROWS_EXCEPTION(TRefused, SaveSupplierPrepay(db(), ctx, QString(), QStringLiteral("01"), M("1"), QString(), when));
        QVERIFY_THROWS_EXCEPTION(TRefused, SaveSupplierPrepay(db(), ctx, sid, QStringLiteral("01"), Money(), QString(), when));
        // The log line belongs to the last accepted entry and shows its amount with two decimals.
        QCOMPARE(lastLog(), QStringLiteral("预付货款【%1:供货商%1】,单号：YF2408010102,预付金额：-100.00").arg(sid));

        // change of 5.00 kept by a purchase is listed with its YF code
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,isstorage) values('PG1','PG1',1)"));
        // A purchase of 45 paid with 50 cash and ChangeToDeposit set keeps the 5 change as a
        // prepayment. SaveSettlement returns that entry's code as DepositCode.
        TSettleInput in;
        in.ReckonType = SettleKind::Purchase;
        in.BillNo = QStringLiteral("CG24080101001");
        in.BillMoney = M("45");
        in.StorageID = QStringLiteral("001");
        in.CSID = sid;
        in.StaffID = QStringLiteral("01");
        in.TransDate = QStringLiteral("2024-08-01 10:00:00");
        TSettleLine l;
        l.GoodsID = QStringLiteral("PG1");
        l.GUinCode = QStringLiteral("PG1U");
        l.Num = 1;
        l.GoodsPrice = M("45");
        l.NMoney = M("45");
        in.Lines << l;
        in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), M("45"), QString()}};
        in.Tendered = M("50");
        in.ChangeToDeposit = true;
        const TSettleResult sr = SaveSettlement(db(), in);
        // For that day and supplier, the list holds both manual entries and then the deposit from
        // the settlement.
        const RowSet list = PrepayList(db(), QDate(2024, 8, 1), QDate(2024, 8, 1), sid);
        QStringList codes;
        for (int i = 0; i < list.count(); ++i)
            codes << list.text(i, QStringLiteral("fillcode")) + u'=' + Money::fromVariant(list.value(i, QStringLiteral("fillmoney"))).toString();
        QCOMPARE(codes, (QStringList{QStringLiteral("YF2408010101=500"), QStringLiteral("YF2408010102=-100"), sr.DepositCode + QStringLiteral("=5")}));
        // An underscore as the supplier matches nothing, so it does not act as a one-character
        // wildcard.
        QCOMPARE(PrepayList(db(), QDate(2024, 8, 1), QDate(2024, 8, 1), QStringLiteral("_")).count(), 0);
    }

    // ---- one check per screen ----------------------------------------------------------

    void singlePayScreen()
    {
        const QString sid = addSupplier(M("0"));
        // 90 with 30 already paid leaves 60 open. The Tag 0 list is titled for purchase payments
        // and shows 60 as Arrears.
        const QString code = doc(QStringLiteral("采购进货"), sid, "90", "30", QStringLiteral("2024-05-01 10:00:00"));
        TInOutMoneyFrm list;
        list.setTag(0);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.windowTitle(), QStringLiteral("采购付款"));
        const int row = list.Grid()->model()->findRow(QStringLiteral("transcode"), code);
        QVERIFY(row >= 0);
        QCOMPARE(list.Grid()->model()->money(row, QStringLiteral("Arrears")), M("60"));

        TSinglePayMoneyFrm f;
        f.setTag(0);
        f.SetDocument(code, sid, QStringLiteral("名"), QStringLiteral("采购进货"), M("90"), M("60"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *pay = child<TMoneyEdit>(f, "cePay");
        // The pay field starts at the open amount of 60.
        QCOMPARE(pay->value(), M("60"));
        pay->setValue(M("25"));
        // Return in the pay field commits 25 to the session.
        QTest::keyClick(pay, Qt::Key_Return);
        QCOMPARE(f.Session().Tendered(), M("25"));
        QVERIFY(f.Confirm());
        // 30 already paid plus 25 gives 55, and the money lines follow.
        QCOMPARE(paidOf(code), M("55"));
        QCOMPARE(linesOf(code), M("55"));
        QVERIFY(!f.PayCode().isEmpty());

        // today's supplier payments list it
        TPayGetQueryFrm q;
        q.setTag(1);
        q.show();
        QVERIFY(QTest::qWaitForWindowExposed(&q));
        const int pr = q.Grid()->model()->findRow(QStringLiteral("paycode"), f.PayCode());
        QVERIFY(pr >= 0);
        QCOMPARE(q.Grid()->model()->money(pr, QStringLiteral("paymoney")), M("25"));
        // The name column shows the default name that addSupplier gave the supplier.
        QCOMPARE(q.Grid()->model()->text(pr, QStringLiteral("csname")), QStringLiteral("供货商") + sid);
    }

    void multiPayScreen()
    {
        const QString mid = addMember(M("0"));
        // Two member sales of 70 and 30 on consecutive days, so 100 is unpaid.
        const QString a = doc(QStringLiteral("销售出库"), mid, "70", "0", QStringLiteral("2024-05-01 10:00:00"));
        const QString b = doc(QStringLiteral("销售出库"), mid, "30", "0", QStringLiteral("2024-05-02 10:00:00"));
        TMultiPayMoenyFrm f;
        f.setTag(1);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.SelectPartner(mid);
        QCOMPARE(f.Unpaid(), M("100"));
        auto *pay = child<TMoneyEdit>(f, "cePay");
        pay->setValue(M("80"));
        QTest::keyClick(pay, Qt::Key_Return);
        QCOMPARE(f.Tendered(), M("80"));
        QVERIFY(f.Confirm());
        // 80 is spread oldest first: 70 pays the first sale in full and 10 goes to the second.
        QCOMPARE(paidOf(a), M("70"));
        QCOMPARE(paidOf(b), M("10"));
    }

    void otherIOScreens()
    {
        TOtherIOFrm f;
        f.setTag(-1);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("其它支出"));
        auto *type = child<QComboBox>(f, "DBL_Type");
        // Choosing type 01 fills the explanation with that type's remark.
        type->setCurrentIndex(type->findData(QStringLiteral("01")));
        QCOMPARE(child<QLineEdit>(f, "edtExplain")->text(), QStringLiteral("每月房租"));
        const QString code = f.Code();
        // With no date chosen, the proposed code uses today's date.
        QVERIFY(code.startsWith(QStringLiteral("SZ") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("01")));
        child<TMoneyEdit>(f, "ceMoney")->setValue(M("88"));
        {
            BoxAnswerer ok;
            QVERIFY(f.Save());
            QCOMPARE(ok.seen, QStringList{QStringLiteral("数据保存完成！")});
        }
        // After the save the amount is cleared and a new code is proposed.
        QCOMPARE(child<TMoneyEdit>(f, "ceMoney")->value(), Money());
        QVERIFY(f.Code() != code);
        QCOMPARE(money(QStringLiteral("select transmoney from transinfo where transcode=:c"), {{"c", code}}), M("88"));

        TOtherIOMngFrm m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        const int row = m.Grid()->model()->findRow(QStringLiteral("transcode"), code);
        QVERIFY(row >= 0);
        // The list shows the expense with a negative sign.
        QCOMPARE(m.Grid()->model()->money(row, QStringLiteral("iomoney")), M("-88"));
        m.Grid()->setCurrentRow(row);
        {
            // Answering Yes to the question lets RemoveCurrent delete the entry and reload the
            // list.
            BoxAnswerer yes(QMessageBox::Yes);
            m.RemoveCurrent();
        }
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transinfo where transcode=:c"), {{"c", code}}).toInt(), 0);
        QCOMPARE(m.Grid()->model()->findRow(QStringLiteral("transcode"), code), -1);
    }

    void prepayScreens()
    {
        // The name is unique, so a search for part of it matches only this supplier.
        const QString sid = addSupplier(M("20"), QStringLiteral("唯一的绿源果业"));
        TFTSFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *find = child<QLineEdit>(f, "edtFind");
        find->setFocus();
        find->setText(QStringLiteral("绿源果业"));
        QTest::keyClick(find, Qt::Key_Return); // one match: taken without a list
        QCOMPARE(f.SupplierID(), sid);
        // The balance label shows the supplier's current balance as currency text.
        QCOMPARE(child<QLabel>(f, "lblBalance")->text(), M("20").toCurrencyText());
        child<TMoneyEdit>(f, "ceMoney")->setValue(M("30"));
        {
            BoxAnswerer ok;
            QVERIFY(f.Save());
            QCOMPARE(ok.seen, QStringList{QStringLiteral("预付货款完成！")});
        }
        // The balance goes from 20 to 50 after the prepayment of 30.
        QCOMPARE(money(QStringLiteral("select balance from supplierinfo where supplierid=:s"), {{"s", sid}}), M("50"));

        TSuppFillRptFrm r;
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        // The supplier appears in the prepayment report.
        QCOMPARE(r.Grid()->model()->findRow(QStringLiteral("SupplierID"), sid) >= 0, true);
    }
};

// QTEST_MAIN creates the QApplication that the screen checks need. The moc include supplies the
// Q_OBJECT code for a class declared inside this .cpp file.
QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
