// The settlement dialog driven like an operator would: a purchase paid in cash with the
// keyboard, a member sale partly from stored value with its receipt, a save that fails and
// keeps the dialog and its payments, and the discount window on F12. The line table arrives
// as the caller's own table object.
#include "DataGrid.h"
#include "GridModel.h"
#include "Money.h"
#include "MoneyEdit.h"
#include "MoneyTest.h"
#include "Report.h"
#include "SettleRules.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pReckonyh.h"
#include "pSysConfCls.h"
#include "pTradeSettle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

// Drives the settlement dialog TTradeSettleFrm through Qt Test against a test database, then
// checks both its widgets and the rows it stored. Each test makes goods with addGoods, fills a
// TGridModel line table with addLine, hands the table and the bill to the dialog through setUp's
// dynamic properties, shows it with showActive, and sends keys to whichever control has the focus.
// Afterwards it reads transinfo, transdetail, transmoneylist, stock and balances. initTestCase
// must run first: it creates the database, sets the operator and system settings, seeds partners
// and a payment mode, and routes receipts to a PDF. The toString overload lets QCOMPARE print
// Money values when a comparison fails.
char *toString(const Money &m)
{
    // QtTest frees the returned buffer with delete[]. The text is therefore copied with qstrdup;
    // the temporary QByteArray's data dies at the end of the statement.
    return qstrdup(m.toString().toUtf8().constData());
}

namespace {

// The transaction date every dialog gets through setUp. The pre-stored header in
// failedSaveKeepsDialog uses it too.
const QString Day = QStringLiteral("2024-05-06 10:11:12");

// Answers every message box that comes up: notes "title|text" and presses its button.
// The shared answerer, noting boxes the way these checks compare them.
class BoxCatcher : public BoxAnswerer {
public:
    // Tests that need a different answer build a BoxAnswerer directly, as partOwedNeedsTheSetting
    // does with Yes.
    BoxCatcher() : BoxAnswerer(QMessageBox::Ok, TitleText) {}
};

// The caller's side of the callbacks.
class Caller : public QObject {
    Q_OBJECT
public:
    // The dialog calls this through the "CheckPrint" property. Each call appends, so comparing
    // against {false} proves exactly one call, made with false.
    Q_INVOKABLE void CheckPrint(bool print) { prints << print; }
    // Arguments arrive in the order bill, discount, tendered, change. A member sale of 80 paid 30
    // plus 50 gives {80, 0, 80, 0}.
    Q_INVOKABLE void SetLastTransInfo(double bill, double discount, double tendered, double change)
    {
        last = {bill, discount, tendered, change};
    }
    QList<bool> prints;
    QList<double> last;
};


// The window has to be active before keys are sent, because press and type go to focusWidget. A
// timeout returns false, so the calling QVERIFY stops the test before any keys are sent.
bool showActive(QWidget &form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// Keys go where the operator's keys would: to the control that has the focus.
void press(QWidget &form, Qt::Key key)
{
    // Falls back to the form itself when no control has the focus, so the key is still delivered
    // somewhere.
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, key);
}
void type(QWidget &form, const QString &text)
{
    QTest::keyClicks(form.focusWidget(), text);
}

QString focusName(QWidget &form)
{
    // Returns an empty name when nothing has the focus, so the comparison fails instead of
    // dereferencing null.
    return form.focusWidget() ? form.focusWidget()->objectName() : QString();
}

} // namespace

// t holds the database from initTestCase until cleanupTestCase. The m_receipt fields are filled by
// the printer hook from the last printed receipt. m_seq runs across all tests, so every goods id
// is new.
class TestSettleDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    QString m_app;
    QString m_receiptHtml;
    QString m_receiptPrinter;
    int m_receiptCopies = 0;
    int m_seq = 0;

    // Valid only between initTestCase and cleanupTestCase, while t is set.
    TDBOperator &db() { return t->db(); }

    // Each call makes the next id G1, G2, and so on. It stores a base unit 个 with rate 1 and
    // inprice equal to cost, plus a box 箱 of 6 with inprice 0. The unit codes are the id plus U or
    // B, which addLine rebuilds from its unit argument. No stock row is written, so tests that
    // sell insert GoodsStorageInfo themselves.
    QString addGoods(Money cost)
    {
        const QString gid = QStringLiteral("G%1").arg(++m_seq);
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,costprice,isstorage) values(:g,:n,:c,1)"),
                  {{"g", gid}, {"n", QStringLiteral("商品") + gid}, {"c", cost}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,inprice,isbase) values(:u,:g,'个',1,:c,1)"),
                  {{"u", gid + u'U'}, {"g", gid}, {"c", cost}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,inprice,isbase) values(:u,:g,'箱',6,0,0)"),
                  {{"u", gid + u'B'}, {"g", gid}});
        return gid;
    }
    double stockOf(const QString &gid)
    {
        // Store 001 is the StorageID that setUp gives every dialog.
        return db().Scalar(QStringLiteral("select StorageCount from GoodsStorageInfo where storageid='001' and goodsid=:g"), {{"g", gid}})
            .toDouble();
    }
    int countOf(const QString &sql, const SqlArgs &params = {}) { return db().Scalar(sql, params).toInt(); }
    // Reads the value as Money so it compares exactly against M values rather than through a
    // double.
    Money moneyOf(const QString &sql, const SqlArgs &params = {}) { return Money::fromVariant(db().Scalar(sql, params)); }

    // A caller's line table as a document screen keeps it.
    static void addLine(TGridModel &table, const QString &gid, const QString &unit, double num, double factnum, Money price,
                        Money amount, int integral = -1)
    {
        // num is in the chosen unit and factnum in base units; the caller must keep them
        // consistent. Two boxes, for example, are num 2 and factnum 12. Unit "B" is shown as 箱 and
        // any other as 个. reprice equals price at rebate 1.0. integral defaults to -1.
        table.appendRow({{QStringLiteral("goodsid"), gid},
                         {QStringLiteral("goodsname"), QStringLiteral("商品") + gid},
                         {QStringLiteral("guincode"), gid + unit},
                         {QStringLiteral("unit"), unit == u"B" ? QStringLiteral("箱") : QStringLiteral("个")},
                         {QStringLiteral("costprice"), QVariant::fromValue(M("1"))},
                         {QStringLiteral("goodsprice"), QVariant::fromValue(price)},
                         {QStringLiteral("rebate"), 1.0},
                         {QStringLiteral("reprice"), QVariant::fromValue(price)},
                         {QStringLiteral("num"), num},
                         {QStringLiteral("factnum"), factnum},
                         {QStringLiteral("nmoney"), QVariant::fromValue(amount)},
                         {QStringLiteral("remark"), QString()},
                         {QStringLiteral("iszs"), 0},
                         {QStringLiteral("integral"), integral}});
    }

    void setUp(TTradeSettleFrm &dlg, SettleKind kind, int sign, TGridModel &lines, Money bill, const QString &partner,
               const QString &billNo = {})
    {
        // Everything is passed as dynamic properties before the dialog is shown. MemTableEh
        // carries a raw pointer to the caller's table, so the table must outlive the dialog; each
        // test declares lines before dlg for that reason.
        dlg.setProperty("ReckonType", int(kind));
        dlg.setProperty("Tag", sign);
        dlg.setProperty("MemTableEh", QVariant::fromValue<QObject *>(&lines));
        // An empty bill number leaves the dialog to make its own. memberSaleFromStoredValue reads
        // the generated code back from this property.
        dlg.setProperty("BillNo", billNo);
        dlg.setProperty("BillMoney", QVariant::fromValue(bill));
        dlg.setProperty("StorageID", QStringLiteral("001"));
        dlg.setProperty("CSID", partner);
        dlg.setProperty("StaffID", QStringLiteral("01"));
        dlg.setProperty("TransDate", Day);
    }

    // The receipt goes to a PDF file instead of a printer.
    void printReceiptsToFile()
    {
        // The hook is static and stays installed across tests until replaced. The lambda captures
        // this, so cleanupTestCase removes it before the test object goes away. The ExportPdf
        // result is returned as the printer's success.
        TTradeSettleFrm::SetReceiptPrinter([this](const TReport &report, const QString &printer, int copies) {
            m_receiptHtml = report.PageHtml();
            m_receiptPrinter = printer;
            m_receiptCopies = copies;
            return report.ExportPdf(m_app + QStringLiteral("/receipt.pdf"));
        });
    }

    static QStringList payments(TTradeSettleFrm &dlg)
    {
        // Rows are read in grid order as "mode=amount", so each comparison also checks the order
        // in which payments were entered.
        TGridModel *m = child<TDataGrid>(dlg, "DBGridEh_PayList")->model();
        QStringList l;
        for (int i = 0; i < m->recordCount(); ++i)
            l << m->text(i, QStringLiteral("CheckOutID")) + u'=' + m->money(i, QStringLiteral("CheckOutMoney")).toString();
        return l;
    }

private slots:
    void initTestCase()
    {
        // A program folder of the test's own: its settings file and the shipped templates.
        m_app = MakeTestProgramFolder(QStringLiteral("settledlg-app"));

        t = std::make_unique<TestDb>();
        // The dialog's shared database operator must use the test connection, or saves would go
        // elsewhere.
        DBOperator().setConnectionName(t->connectionName());
        // Operator 001 is the operid stored with each transaction.
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("管理员");
        HostState().CurLocalFlag = QStringLiteral("01");

        // Owed amounts start forbidden, which partOwedNeedsTheSetting relies on. PosPrintCount and
        // PrinterName reappear as the copies and the printer that the receipt hook records.
        SysConf().setAllowArrearsReckon(false);
        SysConf().setChangeToFill(true);
        SysConf().setSaleIntegral(true);
        SysConf().setNMoneyToOne(1);
        SysConf().setMemBirthdayDbl(true);
        SysConf().setPosReckonPrint(true);
        SysConf().setPosPrintCount(2);
        SysConf().setPrinterName(QStringLiteral("POS58"));
        SysConf().setPosSmallTitle(QStringLiteral("东街店/欢迎光临"));
        // The settings must reach storage, because partOwedNeedsTheSetting reloads them with
        // LoadSet.
        QVERIFY(SysConf().SaveSet());

        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('01','张三')"));
        // S1 starts at balance 0, so a zero balance after the cash purchase shows no prepayment
        // was kept.
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance) values('S1','供货商一',0)"));
        // M1 has 100 stored and 5 points. After the sale, 70 and 85 are expected.
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,balance,Integral,TotalIntegral,AutoUpgrade,IsDef) "
                                 "values('M1','李四','01',100,5,5,0,0)"));
        db().Exec(QStringLiteral("insert into CheckOutModeInfo(CheckOutID,CheckOutName,issale,isstock,isstop) values('03','银行卡',1,0,0)"));

        printReceiptsToFile();
    }

    void cleanupTestCase()
    {
        // Drops the hook before the database and the object it captures are destroyed.
        TTradeSettleFrm::SetReceiptPrinter({});
        t.reset();
    }

    // The caller's table is read by field name; factnum or else num x CRates gives the base
    // quantity, and a number that does not read refuses the save instead of storing zero.
    void readLines()
    {
        TGridModel table;
        // Field names differ in case from the ones addLine uses, and there is no factnum column
        // yet. The base quantity must therefore come from num times CRates: 2 × 6 = 12.
        table.setFields({QStringLiteral("GoodsID"), QStringLiteral("guincode"), QStringLiteral("CRates"),
                         QStringLiteral("goodscost"), QStringLiteral("goodsprice"), QStringLiteral("num"),
                         QStringLiteral("nmoney"), QStringLiteral("iszs")});
        // Numbers are given as strings and the gift flag as a bool, to show they are read by
        // conversion. With no integral field, Integral reads -1.
        table.appendRow({{QStringLiteral("GoodsID"), QStringLiteral("A")}, {QStringLiteral("guincode"), QStringLiteral("AB")},
                         {QStringLiteral("CRates"), 6}, {QStringLiteral("goodscost"), QStringLiteral("1.5")},
                         {QStringLiteral("goodsprice"), QStringLiteral("12.30")}, {QStringLiteral("num"), QStringLiteral("2")},
                         {QStringLiteral("nmoney"), QVariant::fromValue(M("24.6"))}, {QStringLiteral("iszs"), true}});
        QList<TSettleLine> lines = ReadSettleLines(&table, SettleKind::Purchase);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].GoodsID, QStringLiteral("A"));
        QCOMPARE(lines[0].FactNum(), 12.0);
        QCOMPARE(lines[0].CostPrice, M("1.5"));
        QCOMPARE(lines[0].RePrice, M("12.3"));
        QCOMPARE(lines[0].NMoney, M("24.6"));
        QVERIFY(lines[0].IsGift);
        QCOMPARE(lines[0].Integral, -1);

        // Once a factnum value is present it wins over num × CRates: 10, not 12.
        table.setValue(0, QStringLiteral("factnum"), 10.0);
        QCOMPARE(ReadSettleLines(&table, SettleKind::Purchase)[0].FactNum(), 10.0);

        // An amount that does not parse as a number makes the read throw TSettleError instead of
        // yielding zero; so does a null table.
        table.setValue(0, QStringLiteral("nmoney"), QStringLiteral("2x"));
        QVERIFY_THROWS_EXCEPTION(TSettleError, ReadSettleLines(&table, SettleKind::Purchase));
        QVERIFY_THROWS_EXCEPTION(TSettleError, ReadSettleLines(nullptr, SettleKind::Purchase));
    }

    // A purchase of two lines paid in cash with the keyboard: 100 handed over on 70, and the
    // one Enter that pays it up settles.
    void purchaseByKeyboard()
    {
        const QString g1 = addGoods(M("4"));
        const QString g2 = addGoods(M("2"));
        TGridModel lines;
        // Two boxes of g1 at 30 make 60 for 12 base units, and five units of g2 at 2 make 10. The
        // bill is 70.
        addLine(lines, g1, QStringLiteral("B"), 2, 12, M("30"), M("60"));
        addLine(lines, g2, QStringLiteral("U"), 5, 5, M("2"), M("10"));
        Caller caller;
        BoxCatcher boxes;

        TTradeSettleFrm dlg;
        setUp(dlg, SettleKind::Purchase, 1, lines, M("70"), QStringLiteral("S1"), QStringLiteral("JH240506001"));
        dlg.setProperty("CheckPrint", QVariant::fromValue<QObject *>(&caller));
        QVERIFY(showActive(dlg));

        // A purchase shows the type text 采购进货 and hides the remark field.
        QCOMPARE(child<QLineEdit>(dlg, "edtTransType")->text(), QStringLiteral("采购进货"));
        QVERIFY(!child<QWidget>(dlg, "txtRMK")->isVisible());
        // The dialog opens with the focus on the amount, preset to the bill, and with cash, mode
        // 01, selected.
        QCOMPARE(focusName(dlg), QStringLiteral("acePayMoney"));
        QCOMPARE(child<TMoneyEdit>(dlg, "acePayMoney")->value(), M("70"));
        QCOMPARE(child<QComboBox>(dlg, "DBL_PAY")->currentData().toString(), QStringLiteral("01"));

        // Typed digits replace the preset 70, so the change is 100 − 70 = 30.
        type(dlg, QStringLiteral("100"));
        QCOMPARE(child<TMoneyEdit>(dlg, "aceChangeMoney")->value(), M("30"));
        QVERIFY(child<QCheckBox>(dlg, "chkToFill")->isEnabled()); // F6 before Enter keeps the change
        QVERIFY(!child<QWidget>(dlg, "pnlArrearsHint")->isVisible());
        // Enter records the payment as the 70 owed, not the 100 handed over. The tendered 100
        // shows as paid.
        press(dlg, Qt::Key_Return);
        QCOMPARE(payments(dlg), QStringList{QStringLiteral("01=70")});
        QCOMPARE(child<TMoneyEdit>(dlg, "acePaiedMoney")->value(), M("100"));

        // No box, result 1 and a hidden dialog together show that this single Enter settled it.
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(dlg.result(), 1);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.property("BillNo").toString(), QStringLiteral("JH240506001"));
        QCOMPARE(caller.prints, QList<bool>{false});

        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode='JH240506001'"));
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.text(0, "transtype"), QStringLiteral("采购进货"));
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")), M("70"));
        QCOMPARE(Money::fromVariant(h.value(0, "paidmoney")), M("70"));
        QCOMPARE(h.value(0, "ioflag").toInt(), 1);
        QCOMPARE(h.text(0, "csid"), QStringLiteral("S1"));
        // One detail row per caller line.
        QCOMPARE(countOf(QStringLiteral("select count(*) from transdetail where transcode='JH240506001'")), 2);
        QCOMPARE(moneyOf(QStringLiteral("select sum(checkoutmoney) from transmoneylist where transcode='JH240506001' and checkoutid='01'")),
                 M("70"));
        // Stock is kept in base units: 12 for the two boxes, 5 for the loose units.
        QCOMPARE(stockOf(g1), 12.0);
        QCOMPARE(stockOf(g2), 5.0);
        // 12 base units for 60.00 on an empty stock: 5.00 a unit; the box's purchase price is 30.
        QCOMPARE(moneyOf(QStringLiteral("select costprice from goodsinfo where goodsid=:g"), {{"g", g1}}), M("5"));
        QCOMPARE(moneyOf(QStringLiteral("select inprice from goodsunitdetail where guincode=:u"), {{"u", g1 + u'B'}}), M("30"));
        // The change was handed back, not kept as a prepayment.
        QCOMPARE(moneyOf(QStringLiteral("select balance from supplierinfo where supplierid='S1'")), Money());
    }

    // Leaving part owed while the setting forbids it: the dialog says which setting allows it;
    // only an operator with the settings right gets the switch, which saves the setting and
    // logs it. Then F5 ticks the owed box and Enter on the amount settles.
    void partOwedNeedsTheSetting()
    {
        const QString g = addGoods(M("5"));
        TGridModel lines;
        addLine(lines, g, QStringLiteral("U"), 5, 5, M("5"), M("25"));
        const QString code = QStringLiteral("JH240506077");
        // The guard runs on every exit, including an early return from a failed QVERIFY. Later
        // tests therefore always see owed amounts forbidden again and no rights loaded.
        const auto restore = qScopeGuard([] {
            HostState().RightsLoaded = false;
            HostState().OperRights.clear();
            SysConf().setAllowArrearsReckon(false);
            SysConf().SaveSet();
        });
        HostState().RightsLoaded = true;
        // With only "201" the dialog must not offer the switch. Adding "601" below makes it
        // appear.
        HostState().OperRights = {QStringLiteral("201")};
        {
            BoxCatcher boxes;
            TTradeSettleFrm dlg;
            setUp(dlg, SettleKind::Purchase, 1, lines, M("25"), QStringLiteral("S1"), code);
            QVERIFY(showActive(dlg));
            QVERIFY(!child<QWidget>(dlg, "pnlArrearsHint")->isVisible()); // the whole amount is offered
            // 10 of 25 with nothing marked owed.
            type(dlg, QStringLiteral("10"));
            press(dlg, Qt::Key_Return);
            QVERIFY(dlg.isVisible()); // not paid up, nothing owed: Enter does not settle
            QCOMPARE(child<QLabel>(dlg, "lblArrearsHint")->text(), TTradeSettleFrm::ArrearsHintText);
            QVERIFY(child<QWidget>(dlg, "pnlArrearsHint")->isVisible());
            QVERIFY(!child<QWidget>(dlg, "btnAllowArrears")->isVisible());
            // F5 cannot tick the owed box while the setting forbids owing, and no box explains it.
            press(dlg, Qt::Key_F5);
            QVERIFY(!child<QCheckBox>(dlg, "chkArrears")->isChecked());
            QCOMPARE(boxes.seen, QStringList());
            // Cancelling stores nothing, which lets the second dialog reuse the same code.
            press(dlg, Qt::Key_Escape);
        }
        HostState().OperRights << QStringLiteral("601");
        // Yes accepts the confirmation that switches the setting on.
        BoxAnswerer boxes(QMessageBox::Yes, BoxAnswerer::TitleText);
        TTradeSettleFrm dlg;
        setUp(dlg, SettleKind::Purchase, 1, lines, M("25"), QStringLiteral("S1"), code);
        QVERIFY(showActive(dlg));
        type(dlg, QStringLiteral("10"));
        press(dlg, Qt::Key_Return);
        auto *allow = child<QPushButton>(dlg, "btnAllowArrears");
        QVERIFY(allow->isVisible());
        allow->click();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen[0].startsWith(QStringLiteral("系统提示|开启后")));
        QVERIFY(!child<QWidget>(dlg, "pnlArrearsHint")->isVisible());
        QVERIFY(child<QCheckBox>(dlg, "chkArrears")->isEnabled());
        // Clearing the flag in memory and reloading proves the value came from storage.
        SysConf().setAllowArrearsReckon(false);
        SysConf().LoadSet();
        QVERIFY(SysConf().AllowArrearsReckon()); // stored, not only switched in this dialog
        QCOMPARE(countOf(QStringLiteral("select count(*) from syslog where context=:t"),
                         {{"t", QStringLiteral("修改系统设置：允许欠款结算（少收款）")}}), 1);

        QCOMPARE(focusName(dlg), QStringLiteral("acePayMoney"));
        press(dlg, Qt::Key_F5);
        QVERIFY(child<QCheckBox>(dlg, "chkArrears")->isChecked());
        // With the box ticked, the same Enter now settles: 10 paid of 25, leaving 15 owed.
        press(dlg, Qt::Key_Return);
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(boxes.seen.size(), 1);
        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), {{"c", code}});
        QCOMPARE(h.count(), 1);
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")), M("25"));
        QCOMPARE(Money::fromVariant(h.value(0, "paidmoney")), M("10"));
    }

    // A member sale of 80 with 100 stored: "02" comes preselected with 80; 30 from stored value,
    // the rest in cash. The balance, points, the caller's last-sale line and the receipt follow.
    void memberSaleFromStoredValue()
    {
        const QString g = addGoods(M("3"));
        // Ten in stock, so the sale of 4 leaves 6.
        db().Exec(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values('001',:g,10)"), {{"g", g}});
        TGridModel lines;
        addLine(lines, g, QStringLiteral("U"), 4, 4, M("20"), M("80"), 0);
        Caller caller;
        BoxCatcher boxes;
        m_receiptHtml.clear();

        TTradeSettleFrm dlg;
        setUp(dlg, SettleKind::PosSale, 1, lines, M("80"), QStringLiteral("M1"));
        dlg.setProperty("Balance", QVariant::fromValue(M("100")));
        dlg.setProperty("MemName", QStringLiteral("李四"));
        dlg.setProperty("CurIntegral", 5);
        dlg.setProperty("SetLastTransInfo", QVariant::fromValue<QObject *>(&caller));
        QVERIFY(showActive(dlg));

        auto *mode = child<QComboBox>(dlg, "DBL_PAY");
        // Stored value covers the whole 80 from a balance of 100, so mode 02 comes preselected
        // with the full bill.
        QCOMPARE(mode->currentData().toString(), QStringLiteral("02"));
        QCOMPARE(child<TMoneyEdit>(dlg, "acePayMoney")->value(), M("80"));
        // A point-of-sale settlement shows the remark field and ticks printing, since
        // PosReckonPrint is on.
        QVERIFY(child<QWidget>(dlg, "txtRMK")->isVisible());
        QVERIFY(child<QCheckBox>(dlg, "chkPrint")->isChecked());

        type(dlg, QStringLiteral("30"));
        press(dlg, Qt::Key_Return);
        // After 30 from stored value, the change reads −50, meaning 50 is still to pay.
        QCOMPARE(child<TMoneyEdit>(dlg, "aceChangeMoney")->value(), M("-50"));
        mode->setFocus();
        // Relies on cash being the entry just above stored value in the mode list.
        QTest::keyClick(mode, Qt::Key_Up); // to "01"
        QCOMPARE(mode->currentData().toString(), QStringLiteral("01"));
        // Changing the mode moves the focus back to the amount, so typing continues there.
        QCOMPARE(focusName(dlg), QStringLiteral("acePayMoney"));
        type(dlg, QStringLiteral("50"));
        press(dlg, Qt::Key_Return);
        QCOMPARE(payments(dlg), (QStringList{QStringLiteral("02=30"), QStringLiteral("01=50")}));

        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(dlg.result(), 1);
        const QString code = dlg.property("BillNo").toString();
        QVERIFY2(code.startsWith(QStringLiteral("XS")), qPrintable(code));
        // 100 − 30 = 70 left on the card, both on the dialog and in memberinfo.
        QCOMPARE(dlg.property("Balance").value<Money>(), M("70"));
        // 80 points on an 80 sale with NMoneyToOne at 1. The stored 5 plus 80 makes 85.
        QCOMPARE(dlg.property("Points").toInt(), 80);
        QCOMPARE(moneyOf(QStringLiteral("select balance from memberinfo where memid='M1'")), M("70"));
        QCOMPARE(countOf(QStringLiteral("select integral from memberinfo where memid='M1'")), 85);
        QCOMPARE(moneyOf(QStringLiteral("select checkoutmoney from transmoneylist where transcode=:c and checkoutid='02'"), {{"c", code}}),
                 M("30"));
        QCOMPARE(stockOf(g), 6.0);
        QCOMPARE(caller.last, (QList<double>{80, 0, 80, 0}));

        // The 58 mm receipt on the counter's printer, twice, with the shop's name and the balance left.
        QCOMPARE(m_receiptPrinter, QStringLiteral("POS58"));
        // Two copies, from PosPrintCount.
        QCOMPARE(m_receiptCopies, 2);
        QVERIFY2(m_receiptHtml.contains(code), qPrintable(m_receiptHtml));
        // Part of PosSmallTitle appears as the shop name on the receipt.
        QVERIFY(m_receiptHtml.contains(QStringLiteral("东街店")));
        QVERIFY(m_receiptHtml.contains(QStringLiteral("商品") + g));
        QVERIFY(m_receiptHtml.contains(QStringLiteral("储值卡/预付款：30.00")));
        QVERIFY(m_receiptHtml.contains(QStringLiteral("70.00")));
        QVERIFY(m_receiptHtml.contains(QStringLiteral("谢谢惠顾")));
        // The working hook also wrote a non-empty PDF in the test's program folder.
        QVERIFY(QFileInfo(m_app + QStringLiteral("/receipt.pdf")).size() > 0);
    }

    // "打印单据 [F7]" ticked and the printer refuses: the sale is stored all the same and the
    // operator is told the receipt did not come out.
    void receiptNotPrintedIsSaid()
    {
        const QString g = addGoods(M("2"));
        db().Exec(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values('001',:g,10)"), {{"g", g}});
        TGridModel lines;
        addLine(lines, g, QStringLiteral("U"), 3, 3, M("2"), M("6"));
        BoxCatcher boxes;
        int tries = 0;
        // The lambda captures the local tries by reference, which is why the working hook is put
        // back right after the save.
        TTradeSettleFrm::SetReceiptPrinter([&tries](const TReport &, const QString &, int) {
            ++tries;
            return false;
        });

        TTradeSettleFrm dlg;
        // A walk-in customer marked by bDefMem, so no member balance is involved.
        setUp(dlg, SettleKind::PosSale, 1, lines, M("6"), QStringLiteral("00000000"));
        dlg.setProperty("bDefMem", 1);
        QVERIFY(showActive(dlg));
        QVERIFY(child<QCheckBox>(dlg, "chkPrint")->isChecked());
        // The amount is preset to the bill, so one Enter pays it up and saves.
        press(dlg, Qt::Key_Return);
        printReceiptsToFile();

        // One attempt, despite two copies configured: a refusal is not retried.
        QCOMPARE(tries, 1);
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("系统提示|单据已保存，但小票没有打印出来，请检查打印机！")});
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(countOf(QStringLiteral("select count(*) from transinfo where transcode=:c"), {{"c", dlg.property("BillNo")}}), 1);
        // 10 − 3 = 7: the stock moved even though the receipt failed.
        QCOMPARE(stockOf(g), 7.0);
    }

    // A code that is already stored: the error in "系统提示", nothing stored, the dialog stays
    // open with its payments; cancelling then gives 2.
    void failedSaveKeepsDialog()
    {
        const QString g = addGoods(M("2"));
        // A header already holding JH-TAKEN makes the dialog's save collide.
        db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,"
                                 "paidmoney,offersmoney,ioflag,fromflag,operid,IsVerify) values('JH-TAKEN','采购进货',:d,"
                                 "'001','S1','01',1,1,0,1,'01','001',1)"),
                  {{"d", Day}});
        TGridModel lines;
        addLine(lines, g, QStringLiteral("U"), 3, 3, M("2"), M("6"));
        // Counts are taken first, because the database is shared across tests and absolute numbers
        // depend on earlier ones.
        const int details = countOf(QStringLiteral("select count(*) from transdetail"));
        const int moneyLines = countOf(QStringLiteral("select count(*) from transmoneylist"));
        BoxCatcher boxes;

        TTradeSettleFrm dlg;
        setUp(dlg, SettleKind::Purchase, 1, lines, M("6"), QStringLiteral("S1"), QStringLiteral("JH-TAKEN"));
        QVERIFY(showActive(dlg));
        press(dlg, Qt::Key_Return);

        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].startsWith(QStringLiteral("系统提示|单据编号 JH-TAKEN 已被其他工作站使用")), qPrintable(boxes.seen[0]));
        QVERIFY(dlg.isVisible());
        // After the failure the caption returns to idle and OK is enabled again, so the operator
        // can retry or cancel.
        QCOMPARE(dlg.windowTitle(), TTradeSettleFrm::IdleCaption);
        QVERIFY(child<QPushButton>(dlg, "btnOK")->isEnabled());
        QCOMPARE(payments(dlg), QStringList{QStringLiteral("01=6")});
        QCOMPARE(countOf(QStringLiteral("select count(*) from transdetail")), details);
        QCOMPARE(countOf(QStringLiteral("select count(*) from transmoneylist")), moneyLines);
        // g has no stock row and the failed save wrote none.
        QCOMPARE(stockOf(g), 0.0);

        press(dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        // Cancelling gives 2, which the caller can tell apart from the 1 of a settlement.
        QCOMPARE(dlg.result(), 2);
    }

    // F12 opens the discount window; 5 off a 50 sale document leaves 45 to pay. The walk-in
    // customer cannot pick the stored-value mode.
    void discountOnF12()
    {
        const QString g = addGoods(M("3"));
        TGridModel lines;
        addLine(lines, g, QStringLiteral("U"), 5, 5, M("10"), M("50"));
        Caller caller;
        BoxCatcher boxes;

        TTradeSettleFrm dlg;
        setUp(dlg, SettleKind::Sale, 1, lines, M("50"), QStringLiteral("00000000"));
        dlg.setProperty("bDefMem", 1);
        dlg.setProperty("CheckPrint", QVariant::fromValue<QObject *>(&caller));
        QVERIFY(showActive(dlg));

        auto *mode = child<QComboBox>(dlg, "DBL_PAY");
        // Selecting stored value for the walk-in customer raises one box and puts the selection
        // back on cash.
        mode->setCurrentIndex(mode->findData(QStringLiteral("02")));
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("系统提示|不能使用该支付类型！")});
        QCOMPARE(mode->currentData().toString(), QStringLiteral("01"));
        // Cleared so the final check sees only boxes raised after this point.
        boxes.seen.clear();

        bool discountShown = false;
        // The discount window is modal, so the F12 press does not return while it is open. A
        // zero-delay timer runs inside its event loop, finds it as the active modal widget, enters
        // 5 and confirms.
        QTimer::singleShot(0, &dlg, [&] {
            auto *yh = qobject_cast<Treckonyhfrm *>(QApplication::activeModalWidget());
            if (!yh)
                return;
            discountShown = yh->windowTitle() == QStringLiteral("优惠金额");
            QTest::keyClicks(yh->focusWidget(), QStringLiteral("5"));
            QTest::keyClick(yh->focusWidget(), Qt::Key_Return);
        });
        // F12 has to reach the amount field, which press targets through the focus.
        child<TMoneyEdit>(dlg, "acePayMoney")->setFocus();
        press(dlg, Qt::Key_F12);
        QVERIFY(discountShown);
        // The discount shows as 5 and the amount to pay drops to 50 − 5 = 45, with no change.
        QCOMPARE(child<TMoneyEdit>(dlg, "ATCurrencyEdit1")->value(), M("5"));
        QCOMPARE(child<TMoneyEdit>(dlg, "acePayMoney")->value(), M("45"));
        QCOMPARE(child<TMoneyEdit>(dlg, "aceChangeMoney")->value(), Money());
        QCOMPARE(focusName(dlg), QStringLiteral("acePayMoney"));

        press(dlg, Qt::Key_Return);
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(dlg.result(), 1);
        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), {{"c", dlg.property("BillNo")}});
        QCOMPARE(h.count(), 1);
        // The header keeps the full 50 as transmoney and stores the 5 separately as offersmoney,
        // with 45 paid.
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")), M("50"));
        QCOMPARE(Money::fromVariant(h.value(0, "offersmoney")), M("5"));
        QCOMPARE(Money::fromVariant(h.value(0, "paidmoney")), M("45"));
        QCOMPARE(caller.prints, QList<bool>{false});
    }
};

// QTEST_MAIN builds a QApplication, which the dialogs and key events need.
QTEST_MAIN(TestSettleDlg)
#include "tst_settledlg.moc"
