// The front counter: goods and member lookups and line prices over the rules, and one member
// sale rung up with the keyboard and settled partly from stored value through the real
// settlement dialog.
#include "DataGrid.h"
#include "GridModel.h"
#include "Money.h"
#include "MoneyEdit.h"
#include "MoneyTest.h"
#include "PosRules.h"
#include "Report.h"
#include "FormTest.h"
#include "MsgBox.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pPosSale.h"
#include "pSysConfCls.h"
#include "pTradeSettle.h"
#include "pVonaEvents.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Answers every message box that comes up: notes its text and presses its first button.
// The shared answerer, noting boxes the way these checks compare them.
class BoxCatcher : public BoxAnswerer {
public:
    BoxCatcher() : BoxAnswerer(QMessageBox::Ok, Text) {}
};


void press(QWidget &form, Qt::Key key)
{
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, key);
}
void type(QWidget &form, const QString &text)
{
    QTest::keyClicks(form.focusWidget(), text);
}

} // namespace

class TestPos : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    QString m_app;
    QString m_receipt;

    TDBOperator &db() { return t->db(); }

    void addGoods(const QString &gid, const QString &name, const QString &simple, const QString &barcode, Money retail,
                  Money member, double stock, int integral = 0)
    {
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,costprice,integral,isstorage) "
                                 "values(:g,:n,:s,1,:i,1)"),
                  {{"g", gid}, {"n", name}, {"s", simple}, {"i", integral}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase) "
                                 "values(:u,:g,'个',:b,1,:p1,:p2,1)"),
                  {{"u", gid + QStringLiteral("01")}, {"g", gid}, {"b", barcode}, {"p1", retail}, {"p2", member}});
        if (stock != 0)
            db().Exec(QStringLiteral("insert into goodsstorageinfo(storageid,goodsid,storagecount) values('001',:g,:c)"),
                      {{"g", gid}, {"c", stock}});
    }
    Money moneyOf(const QString &sql, const SqlArgs &p = {}) { return Money::fromVariant(db().Scalar(sql, p)); }

private slots:
    void initTestCase()
    {
        // A program folder of the test's own: its settings file and the shipped templates.
        m_app = MakeTestProgramFolder(QStringLiteral("pos-app"));

        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("管理员");
        HostState().CurShopID = QStringLiteral("001");

        SysConf().setAllowZeroStorageSale(false);
        SysConf().setPosMergeSameGoods(true);
        SysConf().setSaleIntegral(true);
        SysConf().setNMoneyToOne(1);
        SysConf().setMemBirthdayDbl(true);
        SysConf().setChangeToFill(true);
        SysConf().setPosReckonPrint(true);
        SysConf().setPosMemArrearsHint(false);
        QVERIFY(SysConf().SaveSet());

        addGoods(QStringLiteral("1001"), QStringLiteral("可口可乐"), QStringLiteral("KKKL"), QStringLiteral("6901234500011"),
                 M("3.5"), M("3"), 50);
        addGoods(QStringLiteral("1002"), QStringLiteral("百事可乐"), QStringLiteral("BSKL"), QStringLiteral("6901234500028"),
                 M("3.2"), M("0"), 50);
        addGoods(QStringLiteral("2001"), QStringLiteral("大米5kg"), QStringLiteral("DM"), QStringLiteral("6909999000015"),
                 M("40"), M("36"), 10, 2);
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase) "
                                 "values('100102','1001','箱','6901234500035',24,80,72,0)"));
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,tel,balance,Integral,TotalIntegral,State,"
                                 "IsDef,useprice) values('M01','王五','01','13800001111',50,10,10,'正常',0,2)"));
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,tel,State,IsDef,useprice) "
                                 "values('M02','赵六','01','13800002222','挂失',0,2)"));
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,tel,State,IsDef,useprice) "
                                 "values('M03','甲','01','13900000000','正常',0,1)"));
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,tel,State,IsDef,useprice) "
                                 "values('M04','乙','01','13900000000','正常',0,1)"));

        TTradeSettleFrm::SetReceiptPrinter([this](const TReport &report, const QString &, int) {
            m_receipt = report.PageHtml();
            return true;
        });
        TPosSaleFrm::SetSettleFactory([](QWidget *parent) -> QDialog * { return new TTradeSettleFrm(parent); });
    }

    void cleanupTestCase()
    {
        TPosSaleFrm::SetSettleFactory({});
        TTradeSettleFrm::SetReceiptPrinter({});
        t.reset();
    }

    void findGoods_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("barcode") << "6901234500011" << QStringList{QStringLiteral("100101")};
        QTest::newRow("barcode of the box") << "6901234500035" << QStringList{QStringLiteral("100102")};
        QTest::newRow("number: every unit, base first") << "1001"
                                                        << QStringList{QStringLiteral("100101"), QStringLiteral("100102")};
        QTest::newRow("simple code, any case") << "bskl" << QStringList{QStringLiteral("100201")};
        QTest::newRow("part of the name") << "可乐"
                                          << QStringList{QStringLiteral("100101"), QStringLiteral("100102"),
                                                         QStringLiteral("100201")};
        QTest::newRow("quote is only text") << "1001' or '1'='1" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void findGoods()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, units);
        QStringList got;
        for (const TPosGoods &g : FindSaleGoods(db(), text, QStringLiteral("001")))
            got << g.GUinCode;
        QCOMPARE(got, units);
    }

    // Card number or telephone; the walk-in customer for an empty entry; lost cards and
    // shared telephones refused with a message the cashier can act on.
    void findMember()
    {
        QCOMPARE(FindMember(db(), QStringLiteral("M01")).MemName, QStringLiteral("王五"));
        const TPosMember byTel = FindMember(db(), QStringLiteral(" 13800001111 "));
        QCOMPARE(byTel.MemID, QStringLiteral("M01"));
        QCOMPARE(byTel.Balance, M("50"));
        QVERIFY(FindMember(db(), QString()).IsDef);
        QCOMPARE(DefaultMember(db()).MemID, QStringLiteral("00000000"));

        auto refusal = [this](const QString &text) {
            try {
                FindMember(db(), text);
            } catch (const TRefused &e) {
                return e.message();
            }
            return QString();
        };
        QVERIFY2(refusal(QStringLiteral("M02")).contains(QStringLiteral("挂失")), qPrintable(refusal(QStringLiteral("M02"))));
        QVERIFY(refusal(QStringLiteral("13800002222")).contains(QStringLiteral("挂失")));
        QVERIFY(refusal(QStringLiteral("13900000000")).contains(QStringLiteral("多个会员")));
        QVERIFY(refusal(QStringLiteral("X9")).contains(QStringLiteral("没有找到")));
    }

    // Retail for the walk-in customer; the member's price kind with a card, retail where that
    // price is not set. "No price change" (nomprice) keeps the cashier's hands off the price;
    // the member's own price kind still holds.
    void linePrice()
    {
        const TPosMember walkIn = DefaultMember(db());
        const TPosMember card = FindMember(db(), QStringLiteral("M01"));
        const TPosMember retailCard = FindMember(db(), QStringLiteral("M03"));
        TPosGoods cola = FindSaleGoods(db(), QStringLiteral("6901234500011"), QStringLiteral("001")).constFirst();
        const TPosGoods pepsi = FindSaleGoods(db(), QStringLiteral("1002"), QStringLiteral("001")).constFirst();
        QCOMPARE(LinePrice(cola, walkIn), M("3.5"));
        QCOMPARE(LinePrice(cola, card), M("3"));
        QCOMPARE(LinePrice(cola, retailCard), M("3.5"));
        QCOMPARE(LinePrice(pepsi, card), M("3.2"));
        cola.NoMPrice = true;
        QCOMPARE(LinePrice(cola, card), M("3"));
    }

    void birthday()
    {
        TPosMember m;
        m.Birthday = QStringLiteral("05-06");
        QVERIFY(IsBirthday(m, QDate(2024, 5, 6)));
        QVERIFY(!IsBirthday(m, QDate(2024, 5, 7)));
        // 10 February 2024 is the first day of the first lunar month.
        m.BirthdayType = QStringLiteral("农历");
        m.Birthday = QStringLiteral("01-01");
        QVERIFY(IsBirthday(m, QDate(2024, 2, 10)));
        QVERIFY(!IsBirthday(m, QDate(2024, 1, 1)));
        m.Birthday.clear();
        QVERIFY(!IsBirthday(m, QDate(2024, 2, 10)));
    }

    void refusedEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc";
        QTest::newRow("negative") << "-2";
        QTest::newRow("zero") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("number and text") << "2x";
    }
    void refusedEntry()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(TRefused, ParseQuantity(text));
        QVERIFY_THROWS_EXCEPTION(TRefused, ParseRebate(text));
    }

    // Lines: amounts from price, discount and quantity; equal lines merge; the stock rule.
    void lineTable()
    {
        TGridModel lines;
        lines.setFields(PosLineFields());
        const TPosGoods box = FindSaleGoods(db(), QStringLiteral("6901234500035"), QStringLiteral("001")).constFirst();
        const int r = AddPosLine(lines, box, M("80"), 2, true);
        QCOMPARE(lines.value(r, QStringLiteral("factnum")).toDouble(), 48.0);
        QCOMPARE(lines.money(r, QStringLiteral("nmoney")), M("160"));
        QCOMPARE(AddPosLine(lines, box, M("80"), 1, true), r);
        QCOMPARE(lines.value(r, QStringLiteral("num")).toDouble(), 3.0);
        SetPosLineRebate(lines, r, 0.9);
        QCOMPARE(lines.money(r, QStringLiteral("reprice")), M("72"));
        QCOMPARE(PosLinesTotal(lines), M("216"));
        QCOMPARE(PosGoodsQuantity(lines, QStringLiteral("1001")), 72.0);
        // 50 in stock: 72 refused unless the store sells below its stock.
        QVERIFY_THROWS_EXCEPTION(TRefused, CheckSaleStock(box, 72, false));
        CheckSaleStock(box, 72, true);
        CheckSaleStock(box, 50, false);
    }

    // The unsaved-sale question is answered with 10 only while lines are held; the cashier's
    // Escape does not throw them away, and a refused quantity leaves the line as it was.
    void unsavedSaleAnswer()
    {
        BoxCatcher boxes;
        TPosSaleFrm frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        TVonaEvent q1(VonaUnsavedSaleQuery);
        QCoreApplication::sendEvent(&frm, &q1);
        QCOMPARE(q1.result, 0);

        auto *entry = child<QLineEdit>(frm, "edtEntry");
        entry->setFocus();
        type(frm, QStringLiteral("1002"));
        press(frm, Qt::Key_Return);
        QCOMPARE(frm.lines()->recordCount(), 1);
        TVonaEvent q2(VonaUnsavedSaleQuery);
        QCoreApplication::sendEvent(&frm, &q2);
        QCOMPARE(q2.result, VonaUnsavedSaleAnswer);

        press(frm, Qt::Key_F2);
        type(frm, QStringLiteral("-3"));
        press(frm, Qt::Key_Return);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(frm.lines()->value(0, QStringLiteral("num")).toDouble(), 1.0);
        press(frm, Qt::Key_Escape);
        press(frm, Qt::Key_Escape);
        QVERIFY(frm.isVisible());
        QCOMPARE(frm.lines()->recordCount(), 1);

        press(frm, Qt::Key_F4);
        QCOMPARE(frm.lines()->recordCount(), 0);
        TVonaEvent q3(VonaUnsavedSaleQuery);
        QCoreApplication::sendEvent(&frm, &q3);
        QCOMPARE(q3.result, 0);
    }

    // A member sale rung up with the keyboard: the card by telephone, 2 bags of rice by simple
    // code at the member price, a cola by barcode; F5 hands it over; 30 from stored value and
    // the rest in cash. Stock, balance, points and the counter follow.
    void memberSaleSettled()
    {
        BoxCatcher boxes;
        m_receipt.clear();
        TPosSaleFrm frm;
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        QCOMPARE(frm.focusWidget()->objectName(), QStringLiteral("edtEntry"));
        QVERIFY(frm.member().IsDef);

        press(frm, Qt::Key_F6);
        type(frm, QStringLiteral("13800001111"));
        press(frm, Qt::Key_Return);
        QCOMPARE(frm.member().MemID, QStringLiteral("M01"));
        QCOMPARE(frm.focusWidget()->objectName(), QStringLiteral("edtEntry"));

        type(frm, QStringLiteral("2*dm"));
        press(frm, Qt::Key_Return);
        type(frm, QStringLiteral("6901234500011"));
        press(frm, Qt::Key_Return);
        QCOMPARE(boxes.seen, QStringList());
        TGridModel *lines = frm.lines();
        QCOMPARE(lines->recordCount(), 2);
        QCOMPARE(lines->money(0, QStringLiteral("reprice")), M("36"));
        QCOMPARE(lines->value(0, QStringLiteral("num")).toDouble(), 2.0);
        QCOMPARE(lines->money(1, QStringLiteral("reprice")), M("3"));
        QCOMPARE(child<QLabel>(frm, "lblTotal")->text(), QStringLiteral("75.00"));

        // The settlement dialog: "02" preselected with the whole balance (50); 30 of it, then
        // cash for the rest.
        QStringList seenInDialog;
        QTimer::singleShot(0, &frm, [&] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seenInDialog << QString::number(dlg->ReckonType()) << QString::number(dlg->Tag()) << dlg->CSID()
                         << dlg->BillMoney().toString() << dlg->Balance().toString() << dlg->MemName();
            auto *mode = child<QComboBox>(*dlg, "DBL_PAY");
            seenInDialog << mode->currentData().toString();
            QTest::keyClick(dlg->focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg->focusWidget(), QStringLiteral("30"));
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
            mode->setFocus();
            QTest::keyClick(mode, Qt::Key_Up); // to "01"
            QTest::keyClicks(dlg->focusWidget(), QStringLiteral("45"));
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return); // paid up: this Enter settles
        });
        press(frm, Qt::Key_F5);

        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(seenInDialog, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("M01"),
                                            QStringLiteral("75"), QStringLiteral("50"), QStringLiteral("王五"),
                                            QStringLiteral("02")}));
        const RowSet h = db().Query(QStringLiteral("select * from transinfo where csid='M01'"));
        QCOMPARE(h.count(), 1);
        const QString code = h.text(0, QStringLiteral("transcode"));
        QVERIFY2(code.startsWith(QStringLiteral("XS")), qPrintable(code));
        QCOMPARE(Money::fromVariant(h.value(0, QStringLiteral("transmoney"))), M("75"));
        QCOMPARE(h.value(0, QStringLiteral("ioflag")).toInt(), -1);
        QCOMPARE(moneyOf(QStringLiteral("select checkoutmoney from transmoneylist where transcode=:c and checkoutid='02'"), {{"c", code}}),
                 M("30"));
        QCOMPARE(moneyOf(QStringLiteral("select checkoutmoney from transmoneylist where transcode=:c and checkoutid='01'"), {{"c", code}}),
                 M("45"));
        // Stock: 10 - 2 bags, 50 - 1 cola.
        QCOMPARE(GoodsStock(db(), QStringLiteral("2001"), QStringLiteral("001")), 8.0);
        QCOMPARE(GoodsStock(db(), QStringLiteral("1001"), QStringLiteral("001")), 49.0);
        // Balance 50 - 30; points: rice 2 per bag (4), cola by money (3), on 10 before.
        QCOMPARE(moneyOf(QStringLiteral("select balance from memberinfo where memid='M01'")), M("20"));
        QCOMPARE(db().Scalar(QStringLiteral("select integral from memberinfo where memid='M01'")).toInt(), 17);
        QVERIFY2(m_receipt.contains(code), qPrintable(m_receipt));

        // The counter is ready for the next customer and shows the last sale.
        QCOMPARE(lines->recordCount(), 0);
        QVERIFY(frm.member().IsDef);
        QCOMPARE(child<QLabel>(frm, "lblTotal")->text(), QStringLiteral("0.00"));
        QVERIFY2(child<QLabel>(frm, "lblLast")->text().contains(QStringLiteral("75.00")),
                 qPrintable(child<QLabel>(frm, "lblLast")->text()));
        TVonaEvent q(VonaUnsavedSaleQuery);
        QCoreApplication::sendEvent(&frm, &q);
        QCOMPARE(q.result, 0);
    }

    // Embedded in the main window, the counter has its code field ready at once, and gets it
    // back after a message box or a trip elsewhere; a field the cashier was sent to keeps it.
    void focusStaysOnTheCodeField()
    {
        BoxCatcher boxes;
        QWidget host;
        auto *elsewhere = new QPushButton(QStringLiteral("其他"), &host);
        auto *frm = new TPosSaleFrm;
        frm->setParent(&host, Qt::Widget);
        auto *lay = new QVBoxLayout(&host);
        lay->addWidget(elsewhere);
        lay->addWidget(frm);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        elsewhere->setFocus();
        frm->show();
        frm->setFocus(); // what the main window does after embedding it
        auto *entry = child<QLineEdit>(*frm, "edtEntry");
        QCOMPARE(QApplication::focusWidget(), entry);

        QTest::keyClicks(entry, QStringLiteral("NOSUCH"));
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(boxes.seen.size(), 1);
        host.activateWindow(); // what the window manager does when the box goes
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QTRY_COMPARE(QApplication::focusWidget(), entry);

        // Focus wandered off, then a box came and went: back in the code field.
        elsewhere->setFocus();
        ShowInfo(&host, QStringLiteral("提示"));
        host.activateWindow(); // what the window manager does when the box goes
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QTRY_COMPARE(QApplication::focusWidget(), entry);

        // A refused quantity keeps the cashier in the quantity field.
        QTest::keyClicks(entry, QStringLiteral("6901234500011"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClick(entry, Qt::Key_F2);
        auto *qty = child<QLineEdit>(*frm, "edtQty");
        qty->setText(QStringLiteral("-3"));
        QTest::keyClick(qty, Qt::Key_Return);
        host.activateWindow(); // what the window manager does when the box goes
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QTRY_COMPARE(QApplication::focusWidget(), qty);
        QCOMPARE(boxes.seen.size(), 3);
        frm->lines()->clearRows();
    }

    // The counter's keys do not reach the settlement dialog it opened: F10 pressed there leaves
    // the sale underneath alone.
    void countersKeysStayOutOfTheDialog()
    {
        BoxCatcher boxes;
        TPosSaleFrm frm;
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        type(frm, QStringLiteral("6901234500011"));
        press(frm, Qt::Key_Return);
        QCOMPARE(frm.lines()->recordCount(), 1);
        int linesWhileOpen = -1;
        QTimer::singleShot(0, &frm, [&] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_F10);
            linesWhileOpen = frm.lines()->recordCount();
            dlg->reject();
        });
        press(frm, Qt::Key_F5);
        QCOMPARE(linesWhileOpen, 1);
        QCOMPARE(frm.lines()->recordCount(), 1);
        press(frm, Qt::Key_F10); // on the counter itself F10 still clears the sale
        QCOMPARE(frm.lines()->recordCount(), 0);
    }

    // A return: F7, the goods, F5; the settlement gets kind 1 and sign -1 and the stock comes back.
    void returnSettled()
    {
        BoxCatcher boxes;
        TPosSaleFrm frm;
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        press(frm, Qt::Key_F7);
        QVERIFY(frm.isReturn());
        type(frm, QStringLiteral("1002"));
        press(frm, Qt::Key_Return);
        int kind = -9, sign = 0;
        QTimer::singleShot(0, &frm, [&] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            kind = dlg->ReckonType();
            sign = dlg->Tag();
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        });
        press(frm, Qt::Key_Plus);
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(kind, 1);
        QCOMPARE(sign, -1);
        QCOMPARE(GoodsStock(db(), QStringLiteral("1002"), QStringLiteral("001")), 51.0);
        QCOMPARE(frm.lines()->recordCount(), 0);
        QVERIFY(!frm.isReturn());
    }
};

QTEST_MAIN(TestPos)
#include "tst_pos.moc"
