// The shift handover and its log: the money of a shift per payment mode (stored value left
// out, other operators' and other times' money too), the next operator's password against
// its hash, one record per handover and none after a refusal, the printed summary, and the
// shift log's order and period.
#include "DataGrid.h"
#include "FormTest.h"
#include "LabeledEdit.h"
#include "LookupCombo.h"
#include "MemCardRules.h"
#include "Money.h"
#include "MoneyEdit.h"
#include "MoneyTest.h"
#include "OtherIORules.h"
#include "PeriodChooser.h"
#include "Report.h"
#include "SettleRules.h"
#include "StatisticsRules.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pOperChange.h"
#include "pOperShiftLot.h"
#include "pPassword.h"
#include "pShift.h"
#include "pWorkContext.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Bounds of the shift under test. The log row written by the form must give back these exact
// strings, and a sale at 16:00:01 falls one second past End.
const QString Start = QStringLiteral("2024-06-01 08:00:00");
const QString End = QStringLiteral("2024-06-01 16:00:00");

// Flattens money rows into name=value strings, so one QCOMPARE checks a whole result, including
// the order in which ShiftMoney returns its rows.
QStringList Texts(const QList<TShiftMoneyRow> &rows)
{
    QStringList l;
    for (const TShiftMoneyRow &r : rows)
        l << r.ItemName + u'=' + r.ItemValue.toString();
    return l;
}
} // namespace

// One TestDb serves every slot, and QtTest runs the slots in declaration order, so later slots
// rely on earlier rows: the form's grid expects the four money rows made by shiftMoney, and
// shiftLog's total of four includes the form's handover.
class TestShift : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    TDBOperator &db() { return t->db(); }

    // Saves one settlement for member M1 with a single line of G1 priced at the payment total.
    // Each pair is a mode id and an amount, so {01,50},{03,30} gives a BillMoney of 80 and a line
    // of 80. A sign of -1 books a SaleReturn.
    void sale(const QString &oper, const QString &when, const QList<std::pair<QString, const char *>> &payments, int sign = 1,
              const QString &member = QStringLiteral("M1"))
    {
        TSettleInput in;
        in.ReckonType = sign > 0 ? SettleKind::Sale : SettleKind::SaleReturn;
        in.Sign = sign;
        in.StorageID = QStringLiteral("001");
        in.CSID = member;
        in.StaffID = QStringLiteral("01");
        in.TransDate = when;
        in.OperID = oper;
        in.LocalFlag = QStringLiteral("01");
        // The same balance that initTestCase gives to M1.
        in.Balance = M("1000");
        for (const auto &[mode, amount] : payments) {
            in.Payments.append({mode, mode, M(amount), {}});
            in.BillMoney += M(amount);
        }
        TSettleLine l;
        l.GoodsID = QStringLiteral("G1");
        l.GUinCode = QStringLiteral("G1U");
        l.Num = 1;
        l.GoodsPrice = l.RePrice = l.NMoney = in.BillMoney;
        in.Lines = {l};
        in.Settings.ChangeToFill = false;
        SaveSettlement(db(), in);
    }

private slots:
    // Seeds operators 002 and 003 with HashPassword of their passwords in psw, so handovers are
    // checked against a hash. Also adds the staff, member, goods, unit, card mode 03 and income
    // type 02 used by later slots.
    void initTestCase()
    {
        MakeTestProgramFolder(QStringLiteral("shift-app"));
        t = std::make_unique<TestDb>();
        // Points the shared DBOperator at the test connection, so code going through DBOperator()
        // reads the same database as db().
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("系统管理员");
        HostState().CurLocalFlag = QStringLiteral("01");
        HostState().CurShopID = QStringLiteral("001");
        for (const auto &[id, name, pw] : {std::tuple{"002", "收银员甲", "jia-pass"}, {"003", "收银员乙", "yi-pass"}})
            db().Exec(QStringLiteral("insert into operinfo(operid,opername,psw,isdef) values(:i,:n,:p,0)"),
                      SqlArgs{{"i", QString::fromLatin1(id)}, {"n", QString::fromUtf8(name)}, {"p", HashPassword(QString::fromLatin1(pw))}});
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('01','张三')"));
        db().Exec(QStringLiteral("insert into memberinfo(memid,memname,memlevelid,balance,integral,isdef) values('M1','会员','01',1000,0,0)"));
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,costprice,isstorage) values('G1','商品',1,1)"));
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,isbase) values('G1U','G1','个',1,1)"));
        db().Exec(QStringLiteral("insert into CheckOutModeInfo(CheckOutID,CheckOutName,issale,isstock,isio,isfill,isstop) "
                                 "values('03','银行卡',1,1,1,1,0)"));
        // update or insert ... matching (ID) keeps this insert from failing if row 02 already
        // exists.
        db().Exec(QStringLiteral("update or insert into CostTypeInfo(ID,InOutType,inout) values('02','废品','收入') matching (ID)"));
    }
    void cleanupTestCase() { t.reset(); }

    // The money of 002's shift: sales in cash and by card net of a return, stored value left
    // out, a top-up and other income; another operator's sale and a sale after the shift not.
    void shiftMoney()
    {
        QVERIFY(ShiftMoney(db(), QStringLiteral("002"), Start, End).isEmpty()); // a shift with no sales
        // Nets with the 11:00 return of 5 in mode 01 to the expected cash of 50-5=45, plus card
        // 30.
        sale(QStringLiteral("002"), QStringLiteral("2024-06-01 09:00:00"), {{QStringLiteral("01"), "50"}, {QStringLiteral("03"), "30"}});
        // Mode 02 appears nowhere in the expected rows, so this 20 is the stored value that is
        // left out.
        sale(QStringLiteral("002"), QStringLiteral("2024-06-01 10:00:00"), {{QStringLiteral("02"), "20"}});
        sale(QStringLiteral("002"), QStringLiteral("2024-06-01 11:00:00"), {{QStringLiteral("01"), "5"}}, -1);
        // Neither operator 003's sale nor 002's sale after End may count.
        sale(QStringLiteral("003"), QStringLiteral("2024-06-01 12:00:00"), {{QStringLiteral("01"), "70"}});
        sale(QStringLiteral("002"), QStringLiteral("2024-06-01 16:00:01"), {{QStringLiteral("01"), "90"}});
        TWorkContext ctx;
        ctx.OperID = QStringLiteral("002");
        ctx.Today = QDate(2024, 6, 1);
        Recharge(db(), ctx, {QStringLiteral("M1"), QStringLiteral("01"), M("100"), {}});
        // Moves the top-up into the shift window, whatever time Recharge stamped on it.
        db().Exec(QStringLiteral("update fillmoneylog set filldate='2024-06-01 13:00:00'"));
        TOtherIOInput io;
        io.Date = QDate(2024, 6, 1);
        io.CostTypeID = QStringLiteral("02");
        io.StaffID = QStringLiteral("01");
        io.ModeID = QStringLiteral("03");
        io.Amount = M("8");
        SaveOtherIO(db(), ctx, io);
        // The same for the other income, found by its transtype.
        db().Exec(QStringLiteral("update transinfo set transdate='2024-06-01 14:00:00' where transtype='收入'"));
        // Rows compare in returned order: the two cash rows first, then the two card rows.
        QCOMPARE(Texts(ShiftMoney(db(), QStringLiteral("002"), Start, End)),
                 (QStringList{QStringLiteral("会员充值--现金=100"), QStringLiteral("销售收入--现金=45"),
                              QStringLiteral("其它收入--银行卡=8"), QStringLiteral("销售收入--银行卡=30")}));
    }

    void nextOperatorAndPassword()
    {
        // The outgoing operator 002 is left out, so 001 and 003 remain, in id order.
        const RowSet next = NextOperators(db(), QStringLiteral("002"));
        QStringList ids;
        for (int i = 0; i < next.count(); ++i)
            ids << next.text(i, QStringLiteral("operid"));
        QCOMPARE(ids, (QStringList{QStringLiteral("001"), QStringLiteral("003")}));
        // An empty operator id is refused before any password is checked.
        QCOMPARE(CheckHandover(db(), QString(), QStringLiteral("x"))->message, QStringLiteral("请选择操作员！"));
        // 002's own password does not pass for 003, because each operator is checked against its
        // own hash.
        QCOMPARE(CheckHandover(db(), QStringLiteral("003"), QStringLiteral("jia-pass"))->message,
                 QStringLiteral("操作员密码不正确，请重新输入！"));
        // the stored hash itself is no password
        const QString hash = db().Scalar(QStringLiteral("select psw from operinfo where operid='003'")).toString();
        QVERIFY(CheckHandover(db(), QStringLiteral("003"), hash).has_value());
        // No value means the handover may go ahead; a value carries the refusal message.
        QVERIFY(!CheckHandover(db(), QStringLiteral("003"), QStringLiteral("yi-pass")).has_value());
    }

    // The form: the current operator is not offered, a wrong password keeps it open and
    // writes nothing, the right one and Yes close it, and the opener's call writes one row.
    void handoverForm()
    {
        // The form takes the outgoing operator from HostState.
        HostState().CurOperID = QStringLiteral("002");
        HostState().CurOperName = QStringLiteral("收银员甲");
        // Only rows with an ID above this count are checked at the end.
        const int before = db().Scalar(QStringLiteral("select count(*) from opershiftlog")).toInt();
        TOperChangeFrm f;
        // The start is given as bare digits; the report below must show it formatted.
        f.setShiftStart(QStringLiteral("20240601080000"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(child<TLabeledEdit>(f, "LumLabeledEdit1")->text(), QStringLiteral("[002]收银员甲"));
        auto *end = child<QLineEdit>(f, "MaskEdit2");
        end->setText(QStringLiteral("2024-06-01 16:00:00"));
        // Button4 recounts from the start to the end typed into MaskEdit2, which gives the four
        // rows made by shiftMoney.
        child<QPushButton>(f, "Button4")->click();
        QCOMPARE(f.Grid()->model()->recordCount(), 4);
        auto *next = child<TLookupCombo>(f, "DBLookupComboboxEh1");
        QCOMPARE(next->findText(QStringLiteral("收银员甲")), -1);
        {
            // Every box shown while boxes lives is recorded in seen. The first click has no
            // operator chosen; the second has a wrong password.
            BoxAnswerer boxes;
            child<QPushButton>(f, "Button2")->click();
            QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("请选择操作员！")});
            next->setCurrentKey(QStringLiteral("003"));
            child<TLabeledEdit>(f, "LabeledEdit2")->setText(QStringLiteral("wrong"));
            child<QPushButton>(f, "Button2")->click();
            QTRY_COMPARE(boxes.seen.size(), 2);
            QCOMPARE(boxes.seen.last(), QStringLiteral("操作员密码不正确，请重新输入！"));
        }
        QVERIFY(f.isVisible());
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from opershiftlog")).toInt(), before);
        {
            // The password is right this time, so the only box is the confirmation, and answering
            // No leaves the form open.
            BoxAnswerer no(false);
            child<TLabeledEdit>(f, "LabeledEdit2")->setText(QStringLiteral("yi-pass"));
            child<QPushButton>(f, "Button2")->click();
            QTRY_COMPARE(no.seen, QStringList{QStringLiteral("确定开始交班吗？")});
            QVERIFY(f.isVisible());
        }
        child<TMoneyEdit>(f, "ATCurrencyEdit1")->setValue(M("145"));
        child<TMoneyEdit>(f, "ATCurrencyEdit2")->setValue(M("200"));
        // The spaces around the remark are gone in the log row checked at the end.
        child<TLabeledEdit>(f, "LabeledEdit1")->setText(QStringLiteral("  零钱够用  "));
        // the printed summary carries the grid and the variables
        const std::unique_ptr<TReport> report = f.buildReport();
        QVERIFY(report);
        const QString html = report->PageHtml();
        for (const QString &part : {QStringLiteral("交班报表"), QStringLiteral("销售收入--银行卡"), QStringLiteral("30.00"),
                                    QStringLiteral("开始时间：2024-06-01 08:00:00"), QStringLiteral("145.00"),
                                    QStringLiteral("[002]收银员甲")})
            QVERIFY2(html.contains(part), qPrintable(part));
        QVERIFY2(!html.contains(QStringLiteral("20240601080000")), "the start shown as bare digits");
        {
            BoxAnswerer yes(true);
            child<TLabeledEdit>(f, "LabeledEdit2")->setText(QStringLiteral("yi-pass"));
            child<QPushButton>(f, "Button2")->click();
            QTRY_VERIFY(!f.isVisible());
        }
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // invokeMethod calls the AppendShiftLog slot by name, as the opener would. starttime comes
        // back formatted although the form was given bare digits.
        QMetaObject::invokeMethod(&f, "AppendShiftLog");
        const RowSet rs = db().Query(QStringLiteral("select * from opershiftlog where ID>:n"), SqlArgs{{"n", before}});
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.text(0, QStringLiteral("operid")), QStringLiteral("002"));
        QCOMPARE(rs.text(0, QStringLiteral("nextoperid")), QStringLiteral("003"));
        QCOMPARE(rs.text(0, QStringLiteral("starttime")), Start);
        QCOMPARE(rs.text(0, QStringLiteral("endtime")), End);
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("SHIFTMONEY"))), M("145"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("WITHDRAWAL"))), M("200"));
        QCOMPARE(rs.text(0, QStringLiteral("remark")), QStringLiteral("零钱够用"));
    }

    // An empty shift prints nothing; a recount over a quiet time shows no money.
    void emptyShift()
    {
        HostState().CurOperID = QStringLiteral("002");
        TOperChangeFrm f;
        f.setShiftStart(QStringLiteral("20240601080000"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The grid starts filled from 2024-06-01 08:00, before the times are moved to a quiet hour
        // on the next day.
        QVERIFY(f.Grid()->model()->recordCount() > 0);
        child<QLineEdit>(f, "MaskEdit1")->setText(QStringLiteral("2024-06-02 08:00:00"));
        child<QLineEdit>(f, "MaskEdit2")->setText(QStringLiteral("2024-06-02 09:00:00"));
        child<QPushButton>(f, "Button4")->click();
        QCOMPARE(f.Grid()->model()->recordCount(), 0);
        // With no rows there is no report.
        QVERIFY(!f.buildReport());
        // Closes without a handover, so shiftLog sees no extra row.
        f.reject();
    }

    void shiftLog()
    {
        // Sets start, end and shift time to the same value, so the period and order checks depend
        // on that one time.
        auto add = [&](const char *oper, const char *next, const char *when) {
            TShiftLogRow r;
            r.OperID = QString::fromLatin1(oper);
            r.NextOperID = QString::fromLatin1(next);
            r.StartTime = r.EndTime = r.ShiftTime = QString::fromLatin1(when);
            AppendShiftLog(db(), r);
        };
        add("001", "002", "2024-07-01 08:00:00");
        add("002", "003", "2024-07-01 20:00:00");
        add("003", "999", "2024-07-01 21:00:00"); // the next operator is gone
        add("002", "001", "2024-07-03 08:00:00");
        // A row with nothing filled in is refused.
        QVERIFY_THROWS_EXCEPTION(TRefused, AppendShiftLog(db(), TShiftLogRow{}));
        // Three rows were added for 07-01, but only two come back, newest first. The one whose
        // next operator 999 has no operinfo row is missing.
        const RowSet day = ShiftLog(db(), QDate(2024, 7, 1), QDate(2024, 7, 1));
        QCOMPARE(day.count(), 2);
        QCOMPARE(day.text(0, QStringLiteral("shifttime")), QStringLiteral("2024-07-01 20:00:00"));
        QCOMPARE(day.text(0, QStringLiteral("curoper")), QStringLiteral("收银员甲"));
        QCOMPARE(day.text(0, QStringLiteral("nextoper")), QStringLiteral("收银员乙"));
        QCOMPARE(ShiftLog(db(), QDate(1900, 1, 1), QDate(9999, 12, 31)).count(), 4); // with the form's handover
        // A period whose start is after its end is refused.
        QVERIFY_THROWS_EXCEPTION(TRefused, ShiftLog(db(), QDate(2024, 7, 2), QDate(2024, 7, 1)));

        TOperShiftLogFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The All period disables the from-date edit.
        f.Period()->setPeriod(TPeriodChooser::All);
        QVERIFY(!f.Period()->fromEdit()->isEnabled());
        f.QueryButton()->click();
        QCOMPARE(f.Grid()->model()->recordCount(), 4);
        // The footer states the record count.
        QCOMPARE(f.Grid()->footerText(0), QStringLiteral("合计：4条记录"));
        // newest first: the form's handover of today, then the third of July
        QCOMPARE(f.Grid()->model()->text(1, QStringLiteral("shifttime")), QStringLiteral("2024-07-03 08:00:00"));
    }
};

QTEST_MAIN(TestShift)
#include "tst_shift.moc"
