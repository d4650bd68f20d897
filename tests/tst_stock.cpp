// The purchase document screen and the goods picker: the goods look-up, the checks before a
// document goes to the settlement, the line arithmetic and gift lines, document codes, the
// picker's filters and choices through the opener's append method, and a purchase entered with
// the keyboard, settled in the real settlement dialog and found in the database.
#include "DataGrid.h"
#include "FormRegistry.h"
#include "GridModel.h"
#include "Money.h"
#include "MoneyEdit.h"
#include "MoneyTest.h"
#include "NumberEdit.h"
#include "PopDBGrid.h"
#include "StockRules.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pSelGoods.h"
#include "pStockInOut.h"
#include "pSysConfCls.h"
#include "pTradeSettle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QTimer>
#include <QtTest>

char *toString(const Money &m)
{
    return qstrdup(m.toString().toUtf8().constData());
}

namespace {

// Answers every message box that comes up: notes its text and presses its first button
// (or Yes/No as told).
// The shared answerer, noting boxes the way these checks compare them.
class BoxCatcher : public BoxAnswerer {
public:
    explicit BoxCatcher(bool yes = true) : BoxAnswerer(yes, TitleText) {}
};


// F5 of the form; the form is made active again first, as it is when a modal dialog over it closes.
void pressSave(QWidget &form)
{
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_F5);
}

void press(QWidget &form, Qt::Key key)
{
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, key);
}

QStringList column(const RowSet &rs, const QString &field)
{
    QStringList l;
    for (int i = 0; i < rs.count(); ++i)
        l << rs.text(i, field);
    return l;
}

// Runs `step` on every timer tick until it returns true (the modal window it waits for is up).
void whenReady(QObject *ctx, std::function<bool()> step)
{
    auto *t = new QTimer(ctx);
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, t, [t, step] {
        // stop at once: the step may run a nested event loop in which the timer would fire again
        t->stop();
        if (step())
            t->deleteLater();
        else
            t->start();
    });
    t->start();
}

} // namespace

// The opener's side of the picker's callback.
class Opener : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void AppendRecord(QObject *sender)
    {
        auto *g = qobject_cast<TDataGrid *>(sender);
        picked << (g ? g->currentValue(QStringLiteral("guincode")).toString() : QStringLiteral("?"));
    }
    QStringList picked;
};

class TestStock : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    TDBOperator &db() { return t->db(); }

    void goods(const QString &gid, const QString &name, const QString &sc, const QString &cat, int storage, int stop,
               const QString &cost)
    {
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop,costprice) "
                                 "values(:g,:n,:s,:c,:st,:sp,:cp)"),
                  {{"g", gid}, {"n", name}, {"s", sc}, {"c", cat}, {"st", storage}, {"sp", stop}, {"cp", cost}});
    }
    void unit(const QString &code, const QString &gid, const QString &u, const QString &bar, double rates,
              const QString &inprice, int base)
    {
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,inprice,isbase,spec) "
                                 "values(:c,:g,:u,:b,:r,:i,:base,'')"),
                  {{"c", code}, {"g", gid}, {"u", u}, {"b", bar}, {"r", rates}, {"i", inprice}, {"base", base}});
    }

    std::unique_ptr<TStockFrm> openForm(int tag)
    {
        auto f = std::make_unique<TStockFrm>();
        f->setTag(tag);
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f.get()))
            qWarning("form not active");
        return f;
    }

private slots:
    void initTestCase()
    {
        MakeTestProgramFolder(QStringLiteral("stock-app"));

        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("管理员");
        HostState().CurLocalFlag = QStringLiteral("01");
        HostState().CurShopID = QStringLiteral("001");
        SysConf().setAllowArrearsReckon(false);
        SysConf().setChangeToFill(true);
        QVERIFY(SysConf().SaveSet());
        TStockFrm::SetSettleFactory([] { return CreateForm(&TTradeSettleFrm::staticMetaObject); });

        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','食品','0')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('0101','饮料','01')"));
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('02','服务','0')"));
        goods(QStringLiteral("G001"), QStringLiteral("可口可乐"), QStringLiteral("KKKL"), QStringLiteral("0101"), 1, 0, QStringLiteral("2"));
        unit(QStringLiteral("G001U"), QStringLiteral("G001"), QStringLiteral("瓶"), QStringLiteral("690001"), 1, QStringLiteral("2"), 1);
        unit(QStringLiteral("G001B"), QStringLiteral("G001"), QStringLiteral("箱"), QStringLiteral("690002"), 12, QStringLiteral("24"), 0);
        unit(QStringLiteral("G001T"), QStringLiteral("G001"), QStringLiteral("提"), QStringLiteral("690003"), 6, QStringLiteral("12"), 0);
        goods(QStringLiteral("G002"), QStringLiteral("康师傅面"), QStringLiteral("KSFM"), QStringLiteral("01"), 1, 0, QStringLiteral("3"));
        unit(QStringLiteral("G002U"), QStringLiteral("G002"), QStringLiteral("袋"), QStringLiteral("690010"), 1, QStringLiteral("3"), 1);
        db().Exec(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values('001','G002',7)"));
        goods(QStringLiteral("G003"), QStringLiteral("停用可乐"), QStringLiteral("TYKL"), QStringLiteral("0101"), 1, 1, QStringLiteral("1"));
        unit(QStringLiteral("G003U"), QStringLiteral("G003"), QStringLiteral("瓶"), QStringLiteral("690020"), 1, QStringLiteral("1"), 1);
        goods(QStringLiteral("G004"), QStringLiteral("洗车服务"), QStringLiteral("XCFW"), QStringLiteral("02"), 0, 0, QStringLiteral("0"));
        unit(QStringLiteral("G004U"), QStringLiteral("G004"), QStringLiteral("次"), QStringLiteral("690030"), 1, QStringLiteral("0"), 1);
        goods(QStringLiteral("G005"), QStringLiteral("50%果汁"), QStringLiteral("50GZ"), QStringLiteral("0101"), 1, 0, QStringLiteral("4"));
        unit(QStringLiteral("G005U"), QStringLiteral("G005"), QStringLiteral("瓶"), QStringLiteral("690040"), 1, QStringLiteral("4"), 1);
        goods(QStringLiteral("G006"), QStringLiteral("500果汁"), QStringLiteral("500GZ"), QStringLiteral("0101"), 1, 0, QStringLiteral("5"));
        unit(QStringLiteral("G006U"), QStringLiteral("G006"), QStringLiteral("瓶"), QStringLiteral("690050"), 1, QStringLiteral("5"), 1);
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance,isdef) values('S1','供货商一',0,1)"));
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance,isdef) values('S2','供货商二',0,0)"));
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname,isdef) values('01','张三',1)"));
    }

    void cleanupTestCase()
    {
        TStockFrm::SetSettleFactory({});
        t.reset();
    }

    // The look-up matches number, name, barcode and simple code anywhere in them, in any
    // letter case; number, name and initials give every unit of the goods, base unit first, a
    // barcode only its own unit. Stopped goods and services are never offered, and typed wild
    // cards are plain characters.
    void lookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("number") << "g002" << QStringList{"G002U"};
        QTest::newRow("name") << "可口" << QStringList{"G001U", "G001B", "G001T"};
        QTest::newRow("initials, lower case") << "kl" << QStringList{"G001U", "G001B", "G001T"};
        QTest::newRow("barcode") << "690002" << QStringList{"G001B"};
        QTest::newRow("stopped only") << "TYKL" << QStringList{};
        QTest::newRow("service only") << "XCFW" << QStringList{};
        QTest::newRow("percent sign is literal") << "50%" << QStringList{"G005U"};
        QTest::newRow("underscore is literal") << "G_0" << QStringList{};
    }
    void lookup()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, units);
        const RowSet rs = LookupGoods(db(), text, StockLookupLimit);
        QCOMPARE(column(rs, QStringLiteral("guincode")), units);
    }

    void lookupStockAndLimit()
    {
        RowSet rs = LookupGoods(db(), QStringLiteral("G00"), 0);
        QCOMPARE(rs.count(), 6); // G001 x3, G002, G005, G006
        const int g2 = column(rs, QStringLiteral("guincode")).indexOf(QStringLiteral("G002U"));
        QCOMPARE(rs.value(g2, QStringLiteral("storagecount")).toDouble(), 7.0);
        QVERIFY(rs.value(0, QStringLiteral("storagecount")).isNull()); // G001 has no stock row
        QCOMPARE(rs.col(QStringLiteral("inprice")) >= 0 && rs.col(QStringLiteral("CRates")) >= 0, true);
        QCOMPARE(LookupGoods(db(), QStringLiteral("G00"), 2).count(), 2);
        QVERIFY(LookupGoods(db(), QStringLiteral("   "), 10).isEmpty());
    }

    // A short list must be the start of the full one: goods found by barcode and goods found
    // by number or name interleave in goods order, and a cut inside a goods item keeps its
    // base unit first.
    void lookupLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("cut inside a goods item") << "G00" << 2 << QStringList{"G001U", "G001B"};
        QTest::newRow("cut after a goods item") << "G00" << 4 << QStringList{"G001U", "G001B", "G001T", "G002U"};
        QTest::newRow("barcodes only, cut") << "6900" << 3 << QStringList{"G001U", "G001B", "G001T"};
        QTest::newRow("barcodes only, many") << "6900" << 1 << QStringList{"G001U"};
        QTest::newRow("barcodes only, all") << "6900" << 10
                                            << QStringList{"G001U", "G001B", "G001T", "G002U", "G005U", "G006U"};
        QTest::newRow("barcode and number") << "2" << 10 << QStringList{"G001B", "G002U"};
        QTest::newRow("barcode before a full list") << "2" << 1 << QStringList{"G001B"};
        QTest::newRow("no limit") << "2" << 0 << QStringList{"G001B", "G002U"};
    }
    void lookupLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, units);
        QCOMPARE(column(LookupGoods(db(), text, limit), QStringLiteral("guincode")), units);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier first") << "" << "" << 0 << "请选择供货商！";
        QTest::newRow("no staff") << "S1" << " " << 1 << "请选经办人！";
        QTest::newRow("no lines") << "S1" << "01" << 0 << "没有要保存的数据！";
        QTest::newRow("complete") << "S1" << "01" << 1 << "";
    }
    void validate()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, staff);
        QFETCH(int, lines);
        QFETCH(QString, message);
        QCOMPARE(ValidateStockDoc(supplier, staff, lines).value_or(TRefusal{}).message, message);
    }

    void numbers()
    {
        QCOMPARE(ParseQuantity(QStringLiteral("2.5")), std::optional<double>(2.5));
        QCOMPARE(ParseQuantity(0.0), std::optional<double>(0.0));
        for (const QVariant &bad : {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("-1")), QVariant(-0.5),
                                    QVariant(QString()), QVariant()})
            QVERIFY2(!ParseQuantity(bad) && !ParsePrice(bad), qPrintable(bad.toString()));
        QCOMPARE(ParsePrice(QStringLiteral("1.35")), std::optional<Money>(M("1.35")));
        QCOMPARE(LineAmount(3, M("1.35")), M("4.05"));
        QCOMPARE(LineAmount(0.1, M("0.3")), M("0.03"));
        QCOMPARE(LineAmount(2, M("10"), 0.85), M("17"));
        QCOMPARE(FactQuantity(2, 12), 24.0);
    }

    // Tag 0 lists every goods item in use, Tag 1 leaves out services, Tag 2 also every unit but
    // the base one; stopped goods never show. A category takes its sub-categories along, and a
    // search afterwards runs over all categories again.
    void pickerFilters()
    {
        TSelGoodsFrm p;
        p.setProperty("StorageID", QStringLiteral("001"));
        TGridModel *m = p.ResultGrid()->model();
        auto codes = [m] {
            QStringList l;
            for (int i = 0; i < m->recordCount(); ++i)
                l << m->text(i, QStringLiteral("guincode"));
            return l;
        };
        p.setTag(0);
        p.LoadData({});
        QCOMPARE(codes(), (QStringList{"G001U", "G001B", "G001T", "G002U", "G004U", "G005U", "G006U"}));
        p.setTag(1);
        p.LoadData({});
        QCOMPARE(codes(), (QStringList{"G001U", "G001B", "G001T", "G002U", "G005U", "G006U"}));
        p.setTag(2);
        p.LoadData({});
        QCOMPARE(codes(), (QStringList{"G001U", "G002U", "G005U", "G006U"}));

        p.setTag(0);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        auto *tv = child<QTreeWidget>(p, "TV");
        QCOMPARE(tv->topLevelItemCount(), 1);
        QTreeWidgetItem *food = tv->topLevelItem(0)->child(0);
        QCOMPARE(food->text(0), QStringLiteral("食品"));
        emit tv->itemClicked(food, 0);
        QCOMPARE(codes(), (QStringList{"G001U", "G001B", "G001T", "G002U", "G005U", "G006U"}));
        emit tv->itemClicked(tv->topLevelItem(0)->child(1), 0);
        QCOMPARE(codes(), QStringList{"G004U"});
        child<QLineEdit>(p, "edtSearch")->setText(QStringLiteral("果汁"));
        QTest::keyClick(child<QLineEdit>(p, "edtSearch"), Qt::Key_Return);
        QCOMPARE(codes(), (QStringList{"G005U", "G006U"}));
        child<QLineEdit>(p, "edtSearch")->setText(QStringLiteral("TYKL"));
        child<QPushButton>(p, "btnQuery")->click();
        QCOMPARE(codes(), QStringList{});
    }

    // Double click and "确定" call the opener's append method once for the current row (twice
    // when chosen twice); with multiple choice once per selected row, in the order picked.
    // Without Grid nothing is appended.
    void pickerChoice()
    {
        Opener opener;
        TGridModel grid;
        TSelGoodsFrm p;
        p.setTag(1);
        p.setProperty("ParentFrm", QVariant::fromValue<QObject *>(&opener));
        p.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        TDataGrid *g = p.ResultGrid();
        p.LoadData({});
        g->setCurrentRow(3);
        child<QPushButton>(p, "btnOK")->click();
        QCOMPARE(opener.picked, QStringList{});

        p.setProperty("Grid", QVariant::fromValue<QObject *>(&grid));
        child<QPushButton>(p, "btnOK")->click();
        emit g->rowDoubleClicked(3);
        QCOMPARE(opener.picked, (QStringList{"G002U", "G002U"}));

        opener.picked.clear();
        child<QCheckBox>(p, "chkMulti")->setChecked(true);
        QTableView *v = g->view();
        v->clearSelection();
        for (int proxyRow : {4, 0, 2})
            v->selectionModel()->select(v->model()->index(proxyRow, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        child<QPushButton>(p, "btnOK")->click();
        QCOMPARE(opener.picked, (QStringList{"G005U", "G001U", "G001T"}));
        QVERIFY(p.isVisible());
    }

    // The picker appends into the purchase form: price from the unit, quantity 1, base
    // quantity by the unit's rate, the amount, and the same unit twice gives two lines.
    void pickerIntoForm()
    {
        TStockFrm f;
        f.setTag(1);
        TSelGoodsFrm p;
        p.setTag(1);
        p.setProperty("Grid", QVariant::fromValue<QObject *>(f.findChild<TDataGrid *>(QStringLiteral("DBGridEh1"))));
        p.setProperty("ParentFrm", QVariant::fromValue<QObject *>(&f));
        p.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
        p.LoadData({});
        p.ResultGrid()->setCurrentRow(1); // G001B, 12 a box at 24
        emit p.ResultGrid()->rowDoubleClicked(1);
        emit p.ResultGrid()->rowDoubleClicked(1);
        TGridModel *l = f.Lines();
        QCOMPARE(l->recordCount(), 2);
        QCOMPARE(l->text(1, QStringLiteral("guincode")), QStringLiteral("G001B"));
        QCOMPARE(l->money(1, QStringLiteral("goodsprice")), M("24"));
        QCOMPARE(l->money(1, QStringLiteral("costprice")), M("2"));
        QCOMPARE(l->value(1, QStringLiteral("factnum")).toDouble(), 12.0);
        QCOMPARE(l->money(1, QStringLiteral("nmoney")), M("24"));
        QCOMPARE(l->text(1, QStringLiteral("storageid")), QStringLiteral("001"));
    }

    // Grid edits: a negative or non-numeric quantity or price is refused and the line keeps
    // its value; a gift line costs nothing and taking the mark off brings back the last typed
    // price; amounts follow quantity and price.
    void lineEditing()
    {
        TStockFrm f;
        f.setTag(1);
        TSelGoodsFrm p;
        p.setTag(1);
        p.setProperty("Grid", QVariant::fromValue<QObject *>(&f));
        p.setProperty("ParentFrm", QVariant::fromValue<QObject *>(&f));
        p.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
        p.LoadData({});
        p.ResultGrid()->setCurrentRow(3); // G002U at 3
        emit p.ResultGrid()->rowDoubleClicked(3);
        TGridModel *l = f.Lines();
        auto cell = [l](const char *field) { return l->index(0, l->columnOf(QLatin1StringView(field))); };

        QVERIFY(l->setData(cell("num"), QStringLiteral("4")));
        QVERIFY(l->setData(cell("goodsprice"), QStringLiteral("2.5")));
        QCOMPARE(l->money(0, QStringLiteral("nmoney")), M("10"));
        QVERIFY(!l->setData(cell("num"), QStringLiteral("abc")));
        l->setData(cell("num"), QStringLiteral("-2"));
        l->setData(cell("goodsprice"), QStringLiteral("-1"));
        QCOMPARE(l->value(0, QStringLiteral("num")).toDouble(), 4.0);
        QCOMPARE(l->money(0, QStringLiteral("goodsprice")), M("2.5"));
        QCOMPARE(l->money(0, QStringLiteral("nmoney")), M("10"));

        QVERIFY(l->setData(cell("iszs"), 1));
        QCOMPARE(l->money(0, QStringLiteral("goodsprice")), Money());
        QCOMPARE(l->money(0, QStringLiteral("nmoney")), Money());
        QCOMPARE(l->money(0, QStringLiteral("inprice")), M("2.5"));
        QVERIFY(l->setData(cell("iszs"), 0));
        QCOMPARE(l->money(0, QStringLiteral("goodsprice")), M("2.5"));
        QCOMPARE(l->money(0, QStringLiteral("nmoney")), M("10"));
    }

    // Refusals before the settlement, in the order the form asks, and the close question.
    void refusedSave()
    {
        auto f = openForm(1);
        auto *sup = child<QComboBox>(*f, "DBL_Supplier");
        auto *staff = child<QComboBox>(*f, "DBL_Staff");
        QCOMPARE(sup->currentText(), QStringLiteral("供货商一")); // the default supplier
        QCOMPARE(staff->currentText(), QStringLiteral("张三"));
        QAction *save = child<QAction>(*f, "actSave");
        {
            BoxCatcher boxes;
            save->trigger();
            sup->setEditText(QStringLiteral("不存在"));
            save->trigger();
            sup->setCurrentIndex(1);
            staff->setCurrentIndex(-1);
            save->trigger();
            QCOMPARE(boxes.seen, (QStringList{"系统提示|没有要保存的数据！", "系统提示|请选择供货商！", "系统提示|请选经办人！"}));
        }
        staff->setCurrentIndex(0);
        f->AppendRecord(nullptr);
        TDataGrid *lines = child<TDataGrid>(*f, "DBGridEh1");
        lines->model()->appendRow({{QStringLiteral("goodsid"), QStringLiteral("G002")}});
        {
            BoxCatcher no(false);
            f->reject();
            QCOMPARE(no.seen, QStringList{"系统提示|当前还有数据没有保存，确定退出吗？"});
            QVERIFY(f->isVisible());
        }
        BoxCatcher yes(true);
        f->reject();
        QVERIFY(!f->isVisible());
    }

    // Codes use today's date whatever the document date, the mode's prefix, and count on.
    void codes()
    {
        auto f = openForm(-1);
        QCOMPARE(f->windowTitle(), QStringLiteral("采购退货"));
        const QString today = QStringLiteral("CT") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("01");
        QCOMPARE(f->BillNo(), today + QStringLiteral("001"));
        child<QDateEdit>(*f, "dtpDate")->setDate(QDate::currentDate().addDays(-1));
        QCOMPARE(f->BillNo(), today + QStringLiteral("001"));
    }

    // A purchase entered with the keyboard: initials with a single hit, initials with three
    // units in the pop-up, price and quantity typed, F5, paid in cash in the settlement dialog.
    // The document, its stock and the moving cost are stored; the form starts a new document.
    // A return then carries the "CT" prefix and takes stock out. A cancelled settlement keeps
    // lines and code; a code taken meanwhile is replaced before the dialog opens.
    void purchaseByKeyboard()
    {
        auto f = openForm(1);
        QWidget &w = *f;
        const QString code = f->BillNo();
        QVERIFY(code.startsWith(QStringLiteral("CG")));
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("txtGoodsName"));

        QTest::keyClicks(w.focusWidget(), QStringLiteral("ksfm"));
        QCOMPARE(child<QLineEdit>(w, "txtGoodsName")->text(), QStringLiteral("KSFM"));
        press(w, Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(w, "txtGoodsID")->text(), QStringLiteral("G002"));
        QCOMPARE(child<TMoneyEdit>(w, "ceInprice")->value(), M("3"));
        QCOMPARE(child<TNumberEdit>(w, "cneStorage")->value(), 7.0);
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("DBL_Unit"));
        press(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("ceInprice"));
        QTest::keyClicks(w.focusWidget(), QStringLiteral("2.5"));
        press(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("cneAmount"));
        QTest::keyClicks(w.focusWidget(), QStringLiteral("-4")); // the minus is refused at entry
        press(w, Qt::Key_Return);
        QCOMPARE(f->Lines()->recordCount(), 1);
        QCOMPARE(f->Lines()->value(0, QStringLiteral("num")).toDouble(), 4.0);
        QCOMPARE(f->Lines()->money(0, QStringLiteral("nmoney")), M("10"));
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("txtGoodsName"));

        // Three units of one goods item: the pop-up lists them, Down + Enter takes the box.
        auto *pop = child<TlumPopDBGrid>(w, "popGoods");
        int popRows = 0;
        whenReady(f.get(), [&] {
            if (!pop->isDropped())
                return false;
            popRows = pop->grid()->model()->rowCount();
            QTest::keyClick(pop->grid(), Qt::Key_Down);
            QTest::keyClick(pop->grid(), Qt::Key_Return);
            return true;
        });
        QTest::keyClicks(w.focusWidget(), QStringLiteral("KKKL"));
        press(w, Qt::Key_Return);
        // The form gets its activation back from the pop-up asynchronously, and only an active
        // window hands out the focus events that select an edit's text for retyping: make sure
        // it is active before typing on.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(popRows, 3);
        QCOMPARE(child<QComboBox>(w, "DBL_Unit")->currentText(), QStringLiteral("箱"));
        QCOMPARE(child<TMoneyEdit>(w, "ceInprice")->value(), M("24"));
        QCOMPARE(child<TNumberEdit>(w, "cneStorage")->value(), 0.0);
        press(w, Qt::Key_Return);
        press(w, Qt::Key_Return);
        QTest::keyClicks(w.focusWidget(), QStringLiteral("2"));
        press(w, Qt::Key_Return);
        QCOMPARE(f->Lines()->recordCount(), 2);
        QCOMPARE(f->Lines()->value(1, QStringLiteral("factnum")).toDouble(), 24.0);

        const Money cost2 = NewAverageCost(db(), QStringLiteral("G002"), M("10"), 4);

        // Cancelled first: lines and code stay.
        whenReady(f.get(), [] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg)
                return false;
            dlg->reject();
            return true;
        });
        pressSave(w);
        QCOMPARE(f->Lines()->recordCount(), 2);
        QCOMPARE(f->BillNo(), code);

        // Paid in cash: one Enter takes the amount due and settles.
        child<QLineEdit>(w, "txtRemark")->setText(QStringLiteral(" 月初补货 "));
        QString dlgBill;
        Money dlgMoney;
        whenReady(f.get(), [&] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible() || !dlg->focusWidget())
                return false;
            dlgBill = dlg->BillNo();
            dlgMoney = dlg->BillMoney();
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return); // the amount due, paid: settled
            return true;
        });
        pressSave(w);
        QCOMPARE(dlgBill, code);
        QCOMPARE(dlgMoney, M("58"));
        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), {{"c", code}});
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.text(0, "transtype"), QStringLiteral("采购进货"));
        QCOMPARE(h.text(0, "csid"), QStringLiteral("S1"));
        QCOMPARE(h.text(0, "remark"), QStringLiteral("月初补货"));
        // Its printout shows what was paid and what is still owed; a preview before a save none.
        const QVariantMap printed = StoredPurchaseMoney(db(), code);
        QCOMPARE(printed.value(QStringLiteral("应收金额")).value<Money>(), M("58"));
        QCOMPARE(printed.value(QStringLiteral("支付金额")).value<Money>(), M("58"));
        QCOMPARE(printed.value(QStringLiteral("本单欠款")).value<Money>(), Money());
        QVERIFY(printed.contains(QStringLiteral("累计欠款")));
        QVERIFY(StoredPurchaseMoney(db(), QStringLiteral("CG-NOT-STORED")).isEmpty());
        QVERIFY(child<QLineEdit>(w, "txtRemark")->text().isEmpty()); // not carried into the next document
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")), M("58"));
        QCOMPARE(db().Scalar(QStringLiteral("select count(*) from transdetail where transcode=:c"), {{"c", code}}).toInt(), 2);
        QCOMPARE(db().Scalar(QStringLiteral("select StorageCount from GoodsStorageInfo where storageid='001' and goodsid='G002'")).toDouble(), 11.0);
        QCOMPARE(db().Scalar(QStringLiteral("select StorageCount from GoodsStorageInfo where storageid='001' and goodsid='G001'")).toDouble(), 24.0);
        QCOMPARE(Money::fromVariant(db().Scalar(QStringLiteral("select costprice from goodsinfo where goodsid='G002'"))), cost2);
        QCOMPARE(Money::fromVariant(db().Scalar(QStringLiteral("select costprice from goodsinfo where goodsid='G001'"))), M("2"));
        QCOMPARE(f->Lines()->recordCount(), 0);
        QCOMPARE(f->BillNo().left(10), code.left(10));
        QCOMPARE(f->BillNo().right(3), QStringLiteral("002"));

        // A code that another workstation stored meanwhile is replaced before the dialog opens.
        const QString taken = f->BillNo();
        db().Exec(QStringLiteral("insert into transinfo(transcode,transtype) values(:c,'采购进货')"), {{"c", taken}});
        f->Lines()->appendRow({{QStringLiteral("goodsid"), QStringLiteral("G002")}, {QStringLiteral("guincode"), QStringLiteral("G002U")},
                               {QStringLiteral("num"), 1.0}, {QStringLiteral("CRates"), 1.0},
                               {QStringLiteral("goodsprice"), QVariant::fromValue(M("3"))},
                               {QStringLiteral("nmoney"), QVariant::fromValue(M("3"))}});
        whenReady(f.get(), [&] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg)
                return false;
            dlgBill = dlg->BillNo();
            dlg->reject();
            return true;
        });
        pressSave(w);
        QVERIFY(dlgBill != taken);
        QCOMPARE(dlgBill.right(3), QStringLiteral("003"));
        BoxCatcher yes(true);
        f->reject();
    }

    // Two returns on one day: both "CT", consecutive serials, stock taken out.
    void purchaseReturns()
    {
        auto f = openForm(-1);
        QStringList saved;
        for (int i = 0; i < 2; ++i) {
            const QString code = f->BillNo();
            f->Lines()->appendRow({});
            const int r = f->Lines()->recordCount() - 1;
            for (const auto &[k, v] : std::initializer_list<std::pair<QString, QVariant>>{
                     {QStringLiteral("goodsid"), QStringLiteral("G002")}, {QStringLiteral("guincode"), QStringLiteral("G002U")},
                     {QStringLiteral("costprice"), QVariant::fromValue(M("3"))}, {QStringLiteral("CRates"), 1.0},
                     {QStringLiteral("goodsprice"), QVariant::fromValue(M("3"))}, {QStringLiteral("num"), 1.0}})
                f->Lines()->setValue(r, k, v);
            QCOMPARE(f->Lines()->money(r, QStringLiteral("nmoney")), M("3"));
            int kind = -1, sign = 0;
            whenReady(f.get(), [&] {
                auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
                if (!dlg || !dlg->isVisible() || !dlg->focusWidget())
                    return false;
                kind = dlg->ReckonType();
                sign = dlg->Tag();
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
                return true;
            });
            pressSave(*f);
            QCOMPARE(kind, 5);
            QCOMPARE(sign, -1);
            QCOMPARE(db().Scalar(QStringLiteral("select transtype from transinfo where transcode=:c"), {{"c", code}}).toString(),
                     QStringLiteral("采购退货"));
            saved << code;
        }
        QCOMPARE(saved[0].left(2), QStringLiteral("CT"));
        QCOMPARE(saved[1].left(10), saved[0].left(10));
        QCOMPARE(saved[1].right(3).toInt(), saved[0].right(3).toInt() + 1);
        QCOMPARE(db().Scalar(QStringLiteral("select StorageCount from GoodsStorageInfo where storageid='001' and goodsid='G002'")).toDouble(), 9.0);
    }

    // The keys the entry group's caption names: F3 the goods picker, F4 the price, F6 the
    // quantity, wherever the focus is in the form.
    void entryKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("target"); // the control that gets the focus, or the window that opens
        QTest::newRow("F4 price") << int(Qt::Key_F4) << "ceInprice";
        QTest::newRow("F6 quantity") << int(Qt::Key_F6) << "cneAmount";
        QTest::newRow("F3 picker") << int(Qt::Key_F3) << "TSelGoodsFrm";
    }
    void entryKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, target);
        auto f = openForm(1);
        QString opened;
        if (target.startsWith(u'T')) {
            whenReady(f.get(), [&] {
                auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!m)
                    return false;
                opened = QString::fromLatin1(m->metaObject()->className());
                m->reject();
                return true;
            });
        }
        child<QLineEdit>(*f, "txtRemark")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        if (target.startsWith(u'T'))
            QCOMPARE(opened, target);
        else
            QCOMPARE(QApplication::focusWidget()->objectName(), target);
    }

    // Adding a supplier (F8), a goods item (F9) or a staff member (F7) from the purchase form needs the rights of
    // that list and its "添加"; the purchase right alone is not enough, whatever the route.
    void addSupplierAndGoodsNeedTheirRights_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("granted");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("F8") << "actAddSupplier" << int(Qt::Key_F8) << "TSupplierEditFrm" << "105"
                            << "对不起，您没有“添加”的操作权限！";
        QTest::newRow("F9") << "actAddGoods" << int(Qt::Key_F9) << "TGoodsEditFrm" << "102"
                            << "对不起，您没有“添加”的操作权限！";
        QTest::newRow("F7") << "actAddStaff" << int(Qt::Key_F7) << "TStaffEditFrm" << "104"
                            << "对不起，您没有“添加”的操作权限！";
    }

    void addSupplierAndGoodsNeedTheirRights()
    {
        QFETCH(QString, action);
        QFETCH(int, key);
        QFETCH(QString, editor);
        QFETCH(QString, granted);
        QFETCH(QString, refusal);
        const QString countRefusals = QStringLiteral("select count(*) from syslog where context starting with :ct");
        const int before = db().Scalar(countRefusals, {{"ct", QStringLiteral("无权使用")}}).toInt();
        HostState().RightsLoaded = true;
        HostState().OperRights = {QStringLiteral("201"), granted};
        {
            auto f = openForm(1);
            auto *a = f->findChild<QAction *>(action);
            QVERIFY(a);
            QVERIFY(!a->isEnabled());
            BoxAnswerer boxes(QMessageBox::Ok);
            QTest::keyClick(f.get(), Qt::Key(key)); // a disabled command takes no key
            QVERIFY(boxes.seen.isEmpty());
            a->setEnabled(true);
            a->trigger();
            QCOMPARE(boxes.seen, QStringList{refusal});
        }
        QCOMPARE(db().Scalar(countRefusals, {{"ct", QStringLiteral("无权使用")}}).toInt(), before + 1);

        // with the add right too the editor is asked for (no master-data library in this test)
        HostState().OperRights << QStringLiteral("110");
        {
            auto f = openForm(1);
            auto *a = f->findChild<QAction *>(action);
            QVERIFY(a->isEnabled());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("基础资料.*") + editor));
            QTest::keyClick(f.get(), Qt::Key(key));
        }
        QCOMPARE(db().Scalar(countRefusals, {{"ct", QStringLiteral("无权使用")}}).toInt(), before + 1);
        HostState().RightsLoaded = false;
        HostState().OperRights.clear();
    }
};

QTEST_MAIN(TestStock)
#include "tst_stock.moc"
