// The counter's hardware met through its wire formats: scale labels read into lines, the
// receipt printer's ESC/POS bytes captured on a listener at 127.0.0.1 and decoded back into
// lines, the cash drawer's pulse, and the window facing the customer; the purchase form and the
// stocktake reading scale labels.
#include "CountListModel.h"
#include "FormTest.h"
#include "GoodsRules.h"
#include "GridModel.h"
#include "Money.h"
#include "MoneyTest.h"
#include "MsgBox.h"
#include "PosRules.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "pCommandCatalog.h"
#include "pCustomerDisplay.h"
#include "pDBOperator.h"
#include "pEscPos.h"
#include "pInventory.h"
#include "pGoodsMng.h"
#include "pKernel.h"
#include "pPosSale.h"
#include "pScaleBarcode.h"
#include "pStockInOut.h"
#include "pSysConfCls.h"
#include "pTradeSettle.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unicode/ucnv.h>

namespace {

// Answers each message box with Ok while it lives; the tests read the texts it saw from `seen` and
// the titles from `titles`, so an empty `seen` means no box came up.
class BoxCatcher : public BoxAnswerer {
public:
    BoxCatcher() : BoxAnswerer(QMessageBox::Ok, Text) {}
};

// Decodes printer or CSV bytes as GB18030 with ICU; any ICU failure, including the output buffer
// running short, gives an empty string rather than a partial one.
QString fromGb18030(const QByteArray &bytes)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *conv = ucnv_open("GB18030", &err);
    // One UTF-16 unit per input byte plus one is the room given; ucnv_toUChars reports overflow
    // through `err` if it ever needs more.
    QList<UChar> out(bytes.size() + 1);
    // When ucnv_open failed, `err` already holds a failure, so ICU returns here without converting
    // and the result below is empty.
    const int32_t n = ucnv_toUChars(conv, out.data(), int32_t(out.size()), bytes.constData(), int32_t(bytes.size()), &err);
    ucnv_close(conv);
    return U_FAILURE(err) ? QString() : QString(reinterpret_cast<const QChar *>(out.constData()), n);
}

// What a printer makes of ESC/POS bytes: the printed lines in order, with "[DRAWER]" for a
// drawer pulse and "[CUT]" for a cut. Unknown commands fail the decoding.
QStringList decodeEscPos(const QByteArray &b, bool *ok)
{
    // Bytes between line feeds gather in `text` and become one decoded line at each '\n'; command
    // bytes never reach `text`.
    QStringList out;
    QByteArray text;
    *ok = true;
    // Each recognised command moves `i` past its parameters, and the loop's ++i then steps past
    // the command byte itself.
    for (int i = 0; i < b.size(); ++i) {
        const char c = b.at(i);
        // A 0x1B byte starts a command only when a command byte follows it; a 0x1B as the very
        // last byte falls through and is kept as text.
        if (c == 0x1B && i + 1 < b.size()) {
            const char cmd = b.at(i + 1);
            // The reset command has no parameters: skip just the command byte.
            if (cmd == '@') {
                i += 1;
            } else if (cmd == 'p' && i + 4 < b.size()) {
                // The drawer command is five bytes in all (prefix, 'p' and three parameters), and
                // only its presence is recorded, so the tests can ask whether the pulse was sent
                // without looking at its values.
                out << QStringLiteral("[DRAWER]");
                i += 4;
            } else if ((cmd == 'E' || cmd == 'a' || cmd == 'd') && i + 2 < b.size()) {
                // 'E', 'a' and 'd' each take one parameter byte, which is skipped; their effect on
                // layout is not modelled.
                i += 2;
            } else {
                *ok = false;
                // An unknown command, or a known one cut short at the end of the buffer, stops
                // decoding with `*ok` false and returns the lines decoded so far, which the tests
                // print as the failure message.
                return out;
            }
        } else if (c == 0x1D && i + 1 < b.size()) {
            // The 0x1D prefix has two commands here: '!' with one parameter, and 'V' when its next
            // byte is 66 followed by one more byte, recorded as a cut.
            const char cmd = b.at(i + 1);
            if (cmd == '!' && i + 2 < b.size()) {
                i += 2;
            } else if (cmd == 'V' && i + 3 < b.size() && b.at(i + 2) == 66) {
                out << QStringLiteral("[CUT]");
                i += 3;
            } else {
                *ok = false;
                return out;
            }
        } else if (c == '\n') {
            // An empty run between two line feeds still yields an empty line, so blank receipt
            // lines survive in the output.
            out << fromGb18030(text);
            text.clear();
        } else {
            text.append(c);
        }
    }
    // Text after the last line feed still counts as a line, so a buffer without a final newline
    // loses nothing.
    if (!text.isEmpty())
        out << fromGb18030(text);
    return out;
}

// A raw printer port on 127.0.0.1: accepts one connection and keeps what it sends.
class PrinterStandIn {
public:
    // Port 0 lets the system pick a free port; the tests hand `port()` to the code under test.
    PrinterStandIn() { QVERIFY(m_server.listen(QHostAddress::LocalHost, 0)); }
    quint16 port() const { return m_server.serverPort(); }
    // Returns everything sent on the first connection: it waits up to five seconds for a client,
    // then reads until the client closes, with up to two seconds per wait for more data. With no
    // connection it returns an empty array, and decoding that gives no "[CUT]", so the test fails.
    QByteArray received()
    {
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(5000))
            return {};
        // The socket is owned here and deleted when the read is done, which closes the connection
        // from this side.
        std::unique_ptr<QTcpSocket> s(m_server.nextPendingConnection());
        QByteArray all;
        // Data can still be buffered after the peer disconnects, so the loop also runs while bytes
        // remain available.
        while (s->state() == QAbstractSocket::ConnectedState || s->bytesAvailable() > 0) {
            all += s->readAll();
            if (s->state() != QAbstractSocket::ConnectedState)
                break;
            // A timeout here is not checked; the loop re-tests the state and stops once the client
            // has gone.
            s->waitForReadyRead(2000);
        }
        // A last readAll picks up anything that arrived between the final check and the return.
        return all + s->readAll();
    }

private:
    QTcpServer m_server;
};

// Three layouts split by ';': prefixes (comma-separated), code digits, value digits and kind. As
// readsScaleLabels shows, kind 0 is weight in grams, 1 an amount in fen and 2 a count. For
// example, "2000123012506" under 20/5/5/0 reads code 00123 and value 1250, i.e. 1.25 kg.
const QString Layouts = QStringLiteral("20,21/5/5/0;22/5/5/1;23/6/4/2");

} // namespace

// Slots run in declaration order against one test database built in initTestCase, so later tests
// see the goods and settings that earlier ones left. Each test that changes SysConf sets back the
// switches it depends on before it returns.
class TestHardware : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Filled by initTestCase and not read again in the tests.
    QString m_app;
    TDBOperator &db() { return t->db(); }

    // Saves one goods with a single base unit, sold at `retail` under both sale prices. `weigh`
    // and `scaleCode` make it a scale item, and a refusal from SaveGoods fails the test with its
    // message.
    void addGoods(const QString &gid, const QString &name, const QString &unit, Money retail, const QString &scaleCode,
                  bool weigh, int isstorage = 0, Money inprice = Money())
    {
        TGoodsInput in;
        in.goodsid = gid;
        in.goodsname = name;
        in.categoryid = QStringLiteral("01");
        in.isstorage = isstorage;
        TGoodsUnit u;
        u.unit = unit;
        u.isbase = 1;
        u.saleprice1 = u.saleprice2 = retail;
        u.inprice = inprice;
        u.isweigh = weigh;
        u.scalecode = scaleCode;
        in.units << u;
        const std::optional<TRefusal> c = SaveGoods(db(), in);
        // QVERIFY2 inside a helper returns only from the helper, so the calling test carries on
        // after a failed save.
        QVERIFY2(!c, c ? qPrintable(c->message) : "");
    }

    // Weighed beef that keeps stock: bought at 50.00 a kilogram, sold at 68.00, scale code 211.
    void addStockedBeef()
    {
        // Several tests and every data row of documentsReadScaleLabels call this, so the beef is
        // added only if it is not already in goodsinfo.
        if (db().Scalar(QStringLiteral("select count(*) from goodsinfo where goodsid='3011'")).toInt() == 0)
            addGoods(QStringLiteral("3011"), QStringLiteral("牛肉"), QStringLiteral("千克"), M("68.00"),
                     QStringLiteral("211"), true, 1, M("50.00"));
    }

    // The purchase form and the stocktake, open on the offscreen platform, reading scale labels.
    struct LabelForm {
        // Owns whichever form was built; exactly one of `purchase` or `stocktake` points into it,
        // and every accessor below chooses its source by testing `purchase`.
        std::unique_ptr<QDialog> dialog;
        TStockFrm *purchase = nullptr;
        TInventoryFrm *stocktake = nullptr;
        QLineEdit *name = nullptr;

        // Any kind other than "purchase" builds the stocktake form.
        explicit LabelForm(const QString &kind)
        {
            if (kind == u"purchase") {
                auto f = std::make_unique<TStockFrm>();
                f->setTag(1);
                purchase = f.get();
                dialog = std::move(f);
            } else {
                auto f = std::make_unique<TInventoryFrm>();
                stocktake = f.get();
                dialog = std::move(f);
            }
            dialog->show();
            // Both forms are expected to have a line edit with this object name; a missing one
            // leaves `name` null and scan() would crash.
            name = dialog->findChild<QLineEdit *>(QStringLiteral("txtGoodsName"));
        }
        // Focus first, so the Return key goes where a scanner's input would, into the goods name
        // entry.
        void scan(const QString &code)
        {
            name->setFocus();
            name->setText(code);
            QTest::keyClick(name, Qt::Key_Return);
        }
        // The purchase form counts records in its grid model and the stocktake counts rows in its
        // list, so "one line" means the same thing for both forms.
        int lines() const { return purchase ? purchase->Lines()->recordCount() : stocktake->List()->rowCount(); }
        QString goods(int row) const
        {
            return purchase ? purchase->Lines()->text(row, QStringLiteral("goodsid")).trimmed()
                            : stocktake->List()->row(row).GoodsID.trimmed();
        }
        double quantity(int row) const
        {
            return purchase ? purchase->Lines()->value(row, QStringLiteral("num")).toDouble()
                            : stocktake->List()->row(row).PDCount;
        }
        QString unit(int row) const
        {
            return purchase ? purchase->Lines()->text(row, QStringLiteral("unit")) : stocktake->List()->row(row).Unit;
        }
    };

    // Turning labels off also clears the layouts, and SaveSet writes both, so forms opened
    // afterwards read the new state.
    void useLabels(bool on)
    {
        SysConf().setUseDZC(on);
        SysConf().setDZCLayouts(on ? Layouts : QString());
        QVERIFY(SysConf().SaveSet());
    }

private slots:
    // The test database has to exist before DBOperator is pointed at its connection; the operator
    // and shop IDs are what the forms stamp on documents. Four goods cover the cases: two weighed
    // items with scale codes, one counted item with a scale code, and one with none.
    void initTestCase()
    {
        m_app = MakeTestProgramFolder(QStringLiteral("hardware-app"));
        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("管理员");
        HostState().CurShopID = QStringLiteral("001");
        db().Exec(QStringLiteral("insert into goodscategory(categoryid,category) values('01','生鲜')"));
        addGoods(QStringLiteral("3001"), QStringLiteral("五花肉"), QStringLiteral("千克"), M("39.80"), QStringLiteral("123"), true);
        addGoods(QStringLiteral("3002"), QStringLiteral("苹果"), QStringLiteral("千克"), M("12.00"), QStringLiteral("00045"), true);
        addGoods(QStringLiteral("3003"), QStringLiteral("鸡蛋"), QStringLiteral("个"), M("0.80"), QStringLiteral("1234"), false);
        addGoods(QStringLiteral("3004"), QStringLiteral("矿泉水"), QStringLiteral("瓶"), M("2.00"), QString(), false);
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,State,IsDef,useprice) "
                                 "values('0000','散客','01','正常',1,1)"));
        db().Exec(QStringLiteral("insert into CheckOutModeInfo(CheckOutID,CheckOutName,issale,isstock,isstop) "
                                 "values('03','银行卡',1,0,0)"));
        // The counter form opens its settle dialog through this factory;
        // counterSalePrintsAndOpensDrawer finds that dialog as the active modal widget.
        TPosSaleFrm::SetSettleFactory([](QWidget *parent) -> QDialog * { return new TTradeSettleFrm(parent); });
    }

    void cleanupTestCase()
    {
        // The factory is cleared before the database goes, so nothing made by it outlives the
        // connection.
        TPosSaleFrm::SetSettleFactory({});
        t.reset();
    }

    void readsScaleLabels_data()
    {
        QTest::addColumn<QString>("code");
        // "scale code kind value" is the row read() gives for a valid label, "-" means not a scale
        // code at all, and anything else is the exact refusal text.
        QTest::addColumn<QString>("expected"); // "scale code kind value", "-" not a scale code, or the refusal
        QTest::newRow("weight, prefix 20") << "2000123012506" << "00123 0 1250";
        QTest::newRow("weight, second prefix of the layout") << "2100123009855" << "00123 0 985";
        QTest::newRow("amount in fen") << "2200045012343" << "00045 1 1234";
        // Prefix 23 uses six code digits and four value digits, so "2300123400076" splits into
        // code 001234 and value 0007, which reads as 7.
        QTest::newRow("count, six code digits") << "2300123400076" << "001234 2 7";
        // Same digits as the first row with a different last digit: the code is a scale label, so
        // it is refused rather than treated as not a scale code.
        QTest::newRow("wrong check digit") << "2000123012507" << "电子秤条码“2000123012507”的校验位不正确，请重新扫描！";
        // Prefix 28 belongs to no layout, so the code is passed over like an ordinary barcode and
        // gets no refusal.
        QTest::newRow("prefix of no layout") << "2800123012502" << "-";
        QTest::newRow("an ordinary barcode") << "6901234500011" << "-";
        // Only thirteen-digit codes are scale labels; twelve digits are not a label, even with a
        // layout prefix.
        QTest::newRow("twelve digits") << "200012301250" << "-";
        QTest::newRow("letters") << "20001230125A6" << "-";
    }
    void readsScaleLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const auto r = ReadScaleBarcode(code, ParseScaleLayouts(Layouts));
        // ReadScaleBarcode gives nothing for a code that is not a scale label, a refusal for a bad
        // label, or the parsed value; all three become one string so one QCOMPARE covers them.
        QString got = QStringLiteral("-");
        if (r && r->ok())
            got = QStringLiteral("%1 %2 %3").arg(r->value().ScaleCode).arg(int(r->value().Kind)).arg(r->value().Value);
        else if (r)
            got = r->refusal().message;
        QCOMPARE(got, expected);
    }

    void checksLayouts_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the store's layouts") << Layouts << "";
        QTest::newRow("prefix outside 20-29") << "19/5/5/0" << "电子秤条码前缀“19”不正确，只能是20～29！";
        QTest::newRow("prefix shared") << "20/5/5/0;21,20/5/5/1" << "电子秤条码前缀“20”重复！";
        // Six code digits plus five value digits makes eleven, over the limit of ten.
        QTest::newRow("too many digits") << "20/6/5/0" << "电子秤条码前缀“20”的商品码位数加数值位数不能超过10位，且都至少1位！";
        QTest::newRow("no value digits") << "20/5/0/0" << "电子秤条码前缀“20”的商品码位数加数值位数不能超过10位，且都至少1位！";
    }
    // Both the valid layouts and the refused ones must survive a round trip through text, so a
    // layout the settings page cannot accept can still be saved and shown unchanged.
    void checksLayouts()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, refusal);
        const QList<TScaleLayout> parsed = ParseScaleLayouts(layouts);
        QCOMPARE(ParseScaleLayouts(ScaleLayoutsText(parsed)), parsed);
        const auto r = CheckScaleLayouts(parsed);
        QCOMPARE(r ? r->message : QString(), refusal);
    }

    // An amount label sells amount / price to the gram, and the line's money is the amount to
    // the fen even where no gram gives it exactly.
    void amountLabelKeepsItsMoney_data()
    {
        // Each row gives the label's amount, the unit price, and the kilograms expected to the
        // gram; 0 means "at least one gram", with no exact weight checked.
        QTest::addColumn<Money>("amount");
        QTest::addColumn<Money>("price");
        QTest::addColumn<double>("kg");
        QTest::newRow("whole grams") << M("5.00") << M("10.00") << 0.5;
        // 12.34 / 39.80 = 0.31005 kg, rounded to the gram 0.310; 0.310 × 39.80 = 12.338, so the
        // line's money cannot come from the quantity and must be kept from the label.
        QTest::newRow("pork at 39.80") << M("12.34") << M("39.80") << 0.310;
        // 0.01 / 99.99 is a tenth of a gram, below one gram, so the line still weighs one gram
        // (checked by num >= 0.001) while keeping the single fen.
        QTest::newRow("a fen of saffron") << M("0.01") << M("99.99") << 0.0;
        // 7.77 / 3.33 = 2.3333 kg: about three grams per fen, so several weights round to the same
        // money and only 2.333 is expected.
        QTest::newRow("cheap goods, many grams per fen") << M("7.77") << M("3.33") << 2.333;
        QTest::newRow("more than a kilogram") << M("150.00") << M("120.00") << 1.25;
    }
    void amountLabelKeepsItsMoney()
    {
        QFETCH(Money, amount);
        QFETCH(Money, price);
        QFETCH(double, kg);
        TPosGoods g;
        g.GoodsID = g.GUinCode = g.GoodsName = QStringLiteral("X");
        g.SalePrice[0] = price;
        TLinePrice p;
        p.ListPrice = p.Price = price;
        TScaleRead read;
        read.Kind = TScaleValueKind::Amount;
        // An amount label carries its value in fen (1234 for 12.34 in readsScaleLabels); the Money
        // amount is turned into that count here.
        read.Value = amount.raw() / 100;
        TGridModel lines;
        lines.setFields(PosLineFields());
        // AddScaleLine takes the row's price from `p` and its quantity from the read, and returns
        // the index of the row it added.
        const int row = AddScaleLine(lines, g, p, read);
        const double num = lines.value(row, QStringLiteral("num")).toDouble();
        QCOMPARE(lines.money(row, QStringLiteral("nmoney")), amount);
        QCOMPARE(PosLinesTotal(lines), amount);
        // The quantity must be a whole number of grams: num × 1000 within 1e-6 of an integer.
        QVERIFY(std::abs(num * 1000 - std::round(num * 1000)) < 1e-6); // whole grams
        QVERIFY(num >= 0.001);
        // Rows with an exact weight compare it too; the saffron row, whose amount is less than a
        // gram's worth, checks only the one-gram floor above.
        if (kg > 0)
            QCOMPARE(num, kg);
        // within a gram's money of the label
        QVERIFY(std::abs(price.toDouble() * num - amount.toDouble()) <= price.toDouble() * 0.001 + 0.005);
    }

    // The scale code is unique among goods units (leading zeros aside), stored and read back,
    // and the weighed goods go out as the CSV list the scales load.
    void goodsScaleCodes()
    {
        const std::optional<TGoodsInput> pork = LoadGoods(db(), QStringLiteral("3001"));
        QVERIFY(pork);
        QCOMPARE(pork->units.first().scalecode, QStringLiteral("123"));
        QVERIFY(pork->units.first().isweigh);

        // A copy of pork made into a new goods with its own ID and no unit ID or barcode, so that
        // the scale code is the only thing that can clash.
        TGoodsInput clash = *pork;
        clash.isNew = true;
        clash.goodsid = QStringLiteral("3009");
        clash.goodsname = QStringLiteral("排骨");
        clash.units.first().ID = QVariant();
        clash.units.first().barcode.clear();
        // "0123" clashes with pork's "123" because scale codes are compared with leading zeros
        // aside; the refusal also names the field, so the form can focus it.
        clash.units.first().scalecode = QStringLiteral("0123");
        std::optional<TRefusal> c = SaveGoods(db(), clash);
        QVERIFY(c);
        QCOMPARE(c->message, QStringLiteral("秤码“0123”已被商品“3001”使用，请更换！"));
        QCOMPARE(c->field, GoodsField::ScaleCode);
        clash.units.first().scalecode = QStringLiteral("12A");
        c = SaveGoods(db(), clash);
        QVERIFY(c);
        QCOMPARE(c->message, QStringLiteral("秤码“12A”只能是数字！"));
        // its own code again is no clash
        TGoodsInput again = *pork;
        // Saving pork unchanged must not count its own scale code as taken.
        c = SaveGoods(db(), again);
        QVERIFY2(!c, c ? qPrintable(c->message) : "");

        // Only weighed goods are listed: eggs have a scale code but are not weighed, and water has
        // none. The rows are ordered by code text, "00045" before "123". This runs before any test
        // adds beef, so two rows are expected.
        QCOMPARE(fromGb18030(WeighedGoodsCsv(db())),
                 QStringLiteral("秤码,品名,单价(元/千克),单位\r\n00045,苹果,12.00,千克\r\n123,五花肉,39.80,千克\r\n"));

        // the look-up the purchase form and the stocktake share
        const auto hit = LookupScaleBarcode(db(), QStringLiteral("2000123012506"), ParseScaleLayouts(Layouts));
        // The shared look-up turns the label into a goods unit and a quantity in the base unit:
        // value 1250 under a weight layout gives 1.25.
        QVERIFY(hit && hit->ok());
        QCOMPARE(hit->value().Unit.GoodsID, QStringLiteral("3001"));
        QCOMPARE(hit->value().Quantity, 1.25);
        const auto apples = LookupScaleBarcode(db(), QStringLiteral("2200045012343"), ParseScaleLayouts(Layouts));
        QVERIFY(apples && apples->ok());
        // An amount label is divided by the goods' retail price: 12.34 / 12.00 = 1.02833 kg,
        // rounded to the gram 1.028.
        QCOMPARE(apples->value().Quantity, 1.028); // 12.34 / 12.00 to the gram
        // An unknown scale code is a refusal, not an empty result, and its text lacks the
        // counter's "check the goods" advice seen in counterScansLabels.
        const auto unknown = LookupScaleBarcode(db(), QStringLiteral("2000999012501"), ParseScaleLayouts(Layouts));
        QVERIFY(unknown && !unknown->ok());
        QCOMPARE(unknown->refusal().message, QStringLiteral("没有找到秤码为“00999”的商品（条码 2000999012501）！"));
    }

    // At the counter a scale label puts its line; a wrong check digit or an unknown scale code
    // says so and adds nothing. The customer's window follows without taking the keyboard.
    void counterScansLabels()
    {
        // Zero-stock sale is allowed because these goods hold no stock; the customer window switch
        // makes the form open its TCustomerDisplay.
        SysConf().setUseDZC(true);
        SysConf().setDZCLayouts(Layouts);
        SysConf().setAllowZeroStorageSale(true);
        SysConf().setPosCustomerWindow(true);
        QVERIFY(SysConf().SaveSet());
        TPosSaleFrm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Making the form active lets the later checks show that the customer window did not take
        // activation or focus from it.
        QApplication::setActiveWindow(&form);
        auto *entry = form.findChild<QLineEdit *>(QStringLiteral("edtEntry"));
        const auto scan = [&](const QString &code) {
            entry->setFocus();
            entry->setText(code);
            QTest::keyClick(entry, Qt::Key_Return);
        };
        {
            BoxCatcher boxes;
            scan(QStringLiteral("2000123012506"));
            scan(QStringLiteral("2200045012343"));
            // Both labels are valid, so no box may appear while they are added.
            QCOMPARE(boxes.seen, QStringList());
        }
        TGridModel *lines = form.lines();
        QCOMPARE(lines->recordCount(), 2);
        QCOMPARE(lines->text(0, QStringLiteral("goodsid")), QStringLiteral("3001"));
        // The weight label gives 1.25 kg of pork at 39.80, which is 49.75; the apple line keeps
        // the label's 12.34 rather than 1.028 × 12.00.
        QCOMPARE(lines->value(0, QStringLiteral("num")).toDouble(), 1.25);
        QCOMPARE(lines->money(0, QStringLiteral("nmoney")), M("49.75"));
        QCOMPARE(lines->money(1, QStringLiteral("nmoney")), M("12.34"));

        // Each refused label must show exactly its message, titled "系统提示", and leave the two lines
        // as they were.
        for (const auto &[code, message] :
             {std::pair{QStringLiteral("2000123012507"), QStringLiteral("电子秤条码“2000123012507”的校验位不正确，请重新扫描！")},
              std::pair{QStringLiteral("2000999012501"),
                        QStringLiteral("没有找到秤码为“00999”的商品（条码 2000999012501），请检查商品资料中的秤码！")}}) {
            BoxCatcher boxes;
            // Cleared so that only the title from this scan is compared.
            boxes.titles.clear();
            scan(code);
            // QTRY_COMPARE waits, since the box can come up after the key handler has returned.
            QTRY_COMPARE(boxes.seen, QStringList{message});
            QCOMPARE(boxes.titles, QStringList{QStringLiteral("系统提示")});
            QCOMPARE(lines->recordCount(), 2);
        }

        TCustomerDisplay *display = form.customerDisplay();
        QVERIFY(display);
        QVERIFY(display->isVisible());
        // The window flag and attribute together keep the customer window from taking focus when
        // it is shown; the active-window and focus checks below confirm it in practice.
        QVERIFY(display->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(display->testAttribute(Qt::WA_ShowWithoutActivating));
        // The window shows the last line added (the apples) and the running total 49.75 + 12.34 =
        // 62.09.
        QCOMPARE(display->findChild<QLabel *>(QStringLiteral("lblLine"))->text(), QStringLiteral("苹果"));
        QCOMPARE(display->findChild<QLabel *>(QStringLiteral("lblTotal"))->text(), QStringLiteral("合计：¥62.09"));
        QVERIFY(!display->isActiveWindow());
        QCOMPARE(form.focusWidget(), entry);
        // Paid 100 against 62.09 leaves 37.91 change, which the customer window shows formatted in
        // yuan with the label text.
        form.SetLastTransInfo(62.09, 0, 100, 37.91);
        QCOMPARE(display->findChild<QLabel *>(QStringLiteral("lblPaid"))->text(),
                 QStringLiteral("实收：¥100.00    找零：¥37.91"));

        // Rows are cleared so the form's destructor leaves no sale pending, and the switches go
        // back off for the tests that follow.
        lines->clearRows();
        SysConf().setPosCustomerWindow(false);
        SysConf().setUseDZC(false);
        QVERIFY(SysConf().SaveSet());
    }

    // The receipt over a printer's raw port: its lines, totals and cut, in 32 and 48 columns,
    // and the drawer's pulse only when cash was taken.
    void receiptToPrinterPort_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("paidWith");
        QTest::addColumn<bool>("drawer");
        // The rows cover the two paper widths and the drawer rule: cash alone, card alone, and a
        // split where any cash at all means a pulse.
        QTest::newRow("58 mm, cash") << 32 << "01" << true;
        QTest::newRow("80 mm, bank card") << 48 << "03" << false;
        QTest::newRow("58 mm, card and cash") << 32 << "03+01" << true;
    }
    void receiptToPrinterPort()
    {
        QFETCH(int, columns);
        QFETCH(QString, paidWith);
        QFETCH(bool, drawer);
        TSettleInput in;
        // Lines sum to 49.75 + 12.34 = 62.09; less the 0.09 discount, 62.00 is due and paid
        // exactly, so the change is 0.00.
        in.BillMoney = M("62.09");
        in.Discount = M("0.09");
        in.TransDate = QStringLiteral("2026-12-14 10:00:00");
        in.DefMem = true;
        // Receipt lines name units by their unit code ("300101"); SettleReceipt looks them up in
        // the database to print goods names such as 五花肉.
        for (const auto &[unit, num, price, money] :
             {std::tuple{QStringLiteral("300101"), 1.25, M("39.80"), M("49.75")},
              std::tuple{QStringLiteral("300201"), 1.028, M("12.00"), M("12.34")}}) {
            TSettleLine l;
            l.GUinCode = unit;
            l.Num = num;
            l.RePrice = price;
            l.NMoney = money;
            in.Lines << l;
        }
        if (paidWith == u"03+01") {
            // 40 by card plus 22 in cash gives the same 62 as the single-payment rows.
            in.Payments << TSettlePayment{QStringLiteral("03"), QStringLiteral("银行卡"), M("40"), {}}
                        << TSettlePayment{QStringLiteral("01"), QStringLiteral("现金"), M("22"), {}};
        } else {
            in.Payments << TSettlePayment{paidWith, paidWith == u"01" ? QStringLiteral("现金") : QStringLiteral("银行卡"),
                                          M("62"), {}};
        }
        TSettleResult r;
        r.BillNo = QStringLiteral("XS01-20261214-0001");
        r.Tendered = M("62");
        r.Change = M("0");
        TSettleReceiptContext ctx;
        ctx.SmallTitle = QStringLiteral("东街店/欢迎光临");
        ctx.SmallFooter = QStringLiteral("谢谢惠顾！");
        ctx.OperName = QStringLiteral("管理员");

        PrinterStandIn printer;
        TRawPrinter p;
        p.Kind = TRawPrinter::ToNetwork;
        p.Host = QStringLiteral("127.0.0.1");
        p.Port = printer.port();
        // The receipt is built from the settle input and result, and then rendered to ESC/POS at
        // the row's width; PaidInCash decides whether the pulse is included.
        const TReceipt receipt = SettleReceipt(db(), in, r, ctx);
        // SendRaw gives an error text on failure and nothing on success.
        const auto failed = SendRaw(p, EscPosReceipt(receipt, columns, PaidInCash(in)));
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        bool ok = false;
        // received() blocks until the sender has closed the connection, so the whole receipt is
        // read.
        const QStringList out = decodeEscPos(printer.received(), &ok);
        QVERIFY2(ok, qPrintable(out.join(u'\n')));

        // Exactly one cut, and it comes last; the drawer pulse appears only for rows that took
        // cash.
        QCOMPARE(out.contains(QStringLiteral("[DRAWER]")), drawer);
        QCOMPARE(out.last(), QStringLiteral("[CUT]"));
        QCOMPARE(out.count(QStringLiteral("[CUT]")), 1);
        // PrintWidth measures display columns, so wide Chinese characters count more than ASCII
        // and long names have to wrap within 32 or 48.
        for (const QString &line : out)
            QVERIFY2(PrintWidth(line) <= columns, qPrintable(line));
        // True when any one line starts with `start` and ends with `end`; empty strings match
        // anything, so either end can be left free.
        const auto has = [&out](const QString &start, const QString &end) {
            for (const QString &l : out)
                if (l.startsWith(start) && l.endsWith(end))
                    return true;
            return false;
        };
        QVERIFY(out.contains(QStringLiteral("东街店")));
        QVERIFY(has(QStringLiteral("单号：XS01-20261214-0001"), QString()));
        QVERIFY(has(QString(), QStringLiteral("49.75")));
        QVERIFY(has(QString(), QStringLiteral("12.34")));
        QVERIFY(out.join(u'\n').contains(QStringLiteral("五花肉")));
        QVERIFY(out.join(u'\n').contains(QStringLiteral("1.25千克 x 39.80")));
        QVERIFY(out.join(u'\n').contains(QStringLiteral("1.028千克 x 12.00")));
        // The leading space in the end text makes sure the amount is padded away from its label,
        // not run into it.
        QVERIFY(has(QStringLiteral("合计："), QStringLiteral(" 62.09")));
        QVERIFY(has(QStringLiteral("优惠："), QStringLiteral(" 0.09")));
        QVERIFY(has(QStringLiteral("应收："), QStringLiteral(" 62.00")));
        QVERIFY(has(QStringLiteral("找零："), QStringLiteral(" 0.00")));
        QVERIFY(out.contains(QStringLiteral("谢谢惠顾！")));
    }

    // A sale settled at the counter prints its receipt on the printer's raw port; the drawer's
    // pulse goes with it when cash was taken, not for a card.
    void counterSalePrintsAndOpensDrawer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("drawer");
        QTest::newRow("cash") << "01" << true;
        QTest::newRow("bank card") << "03" << false;
    }
    void counterSalePrintsAndOpensDrawer()
    {
        QFETCH(QString, mode);
        QFETCH(bool, drawer);
        // The listener exists before the settings take its port, since the port is chosen when it
        // starts listening.
        PrinterStandIn printer;
        SysConf().setUseDZC(true);
        SysConf().setDZCLayouts(Layouts);
        SysConf().setAllowZeroStorageSale(true);
        SysConf().setPosReckonPrint(true);
        SysConf().setPosPrintCount(1);
        // Receipts go to the network printer from the sale, with one copy, and the drawer is
        // opened on settling when it is enabled.
        SysConf().setPosPrinterWay(TSysConfCls::PrintToNetwork);
        SysConf().setPosPrinterHost(QStringLiteral("127.0.0.1"));
        SysConf().setPosPrinterPort(printer.port());
        SysConf().setUseMoneyBox(true);
        SysConf().setPosReckonBox(true);
        QVERIFY(SysConf().SaveSet());

        TPosSaleFrm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *entry = form.findChild<QLineEdit *>(QStringLiteral("edtEntry"));
        entry->setFocus();
        entry->setText(QStringLiteral("2000123012506"));
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(form.lines()->recordCount(), 1);

        // The catcher lives across F5 so that any box raised during settling or printing is
        // recorded.
        BoxCatcher boxes;
        bool settled = false;
        // Runs once the settle dialog's modal event loop has started: it picks the row's payment
        // mode by item data, pays the single line's 49.75 and confirms with Return. If the timer
        // fires with no settle dialog open, `settled` stays false and the test fails.
        QTimer::singleShot(0, &form, [&] {
            auto *dlg = qobject_cast<TTradeSettleFrm *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            auto *pay = dlg->findChild<QComboBox *>(QStringLiteral("DBL_PAY"));
            pay->setCurrentIndex(pay->findData(mode));
            auto *amount = dlg->findChild<QWidget *>(QStringLiteral("acePayMoney"));
            amount->setFocus();
            // Ctrl+A selects whatever amount the dialog put in, so the typed amount replaces it.
            QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(amount, QStringLiteral("49.75"));
            QTest::keyClick(amount, Qt::Key_Return);
            settled = true;
        });
        // F5 opens the settle dialog modally; keyClick returns only after that dialog has closed.
        QTest::keyClick(entry, Qt::Key_F5);
        QVERIFY(settled);
        QCOMPARE(boxes.seen, QStringList());
        // A settled sale clears the counter's lines.
        QCOMPARE(form.lines()->recordCount(), 0);

        bool ok = false;
        const QStringList out = decodeEscPos(printer.received(), &ok);
        QVERIFY2(ok, qPrintable(out.join(u'\n')));
        QCOMPARE(out.contains(QStringLiteral("[DRAWER]")), drawer);
        QCOMPARE(out.last(), QStringLiteral("[CUT]"));
        QVERIFY(out.join(u'\n').contains(QStringLiteral("五花肉")));
        QVERIFY(out.join(u'\n').contains(QStringLiteral("1.25千克 x 39.80")));

        // Printing goes back to the report way and the drawer and labels are turned off; the other
        // print settings stay as they are.
        SysConf().setPosPrinterWay(TSysConfCls::PrintByReport);
        SysConf().setUseMoneyBox(false);
        SysConf().setUseDZC(false);
        QVERIFY(SysConf().SaveSet());
    }

    // The counter's key opens the drawer for an operator with the right, through the drawer's
    // device file.
    void drawerKey()
    {
        // A plain file in a temporary folder serves as the drawer's device, so the bytes written
        // can be read back.
        QTemporaryDir dir;
        const QString port = dir.filePath(QStringLiteral("drawer"));
        SysConf().setUseMoneyBox(true);
        SysConf().setMoneyBoxFile(port);
        QVERIFY(SysConf().SaveSet());
        TPosSaleFrm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *entry = form.findChild<QLineEdit *>(QStringLiteral("edtEntry"));
        // The operator's rights are saved here and restored at the end, so the tests after this
        // one see the state they had before.
        const auto saved = HostState().OperRights;
        const bool loaded = HostState().RightsLoaded;
        HostState().RightsLoaded = true;
        {
            // Right "206" alone does not include OpenDrawer, so F12 must refuse and write nothing;
            // the file not existing shows no write was attempted.
            HostState().OperRights = QStringList{QStringLiteral("206")};
            BoxCatcher boxes;
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_F12);
            QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("您没有打开钱箱的权限！")});
            QVERIFY(!QFile::exists(port));
        }
        {
            // With the OpenDrawer command's ID among the rights, F12 writes the pulse to the
            // device file and shows no box.
            HostState().OperRights = QStringList{QStringLiteral("206"), QString::number(CommandId::OpenDrawer)};
            BoxCatcher boxes;
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_F12);
            QFile f(port);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // These are the same five bytes that OpenCashDrawer sends to the print queue in
            // receiptToRawQueue.
            QCOMPARE(f.readAll(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
            QCOMPARE(boxes.seen, QStringList());
        }
        HostState().OperRights = saved;
        HostState().RightsLoaded = loaded;
        SysConf().setUseMoneyBox(false);
        SysConf().setMoneyBoxFile(QString());
        QVERIFY(SysConf().SaveSet());
    }
    // A label scanned into the goods name of the purchase form or the stocktake puts the goods
    // of its scale code with the label's quantity. An amount label was priced by the scale at
    // the retail price it was loaded with, so its weight is the amount at that price, to the
    // gram; the purchase line is then priced at the purchase price like goods typed in. A label
    // the form cannot take says why in "系统提示" and adds no line.
    void documentsReadScaleLabels_data()
    {
        // One table of labels is run against both forms, so the purchase form and the stocktake
        // must agree on every case.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("quantity"); // of the one line; 0: no line
        QTest::addColumn<Money>("money");     // the purchase line's amount at 50.00 a kilogram
        QTest::addColumn<QString>("message");
        // The beef (scale code 211) is bought at 50.00 and sold at 68.00. Weight 1250 gives 1.25
        // kg and 62.50. Amount 3400 fen gives 34.00 / 68.00 = 0.5 kg and 25.00. Amount 1234 gives
        // 12.34 / 68.00 = 0.18147, so 0.181 kg and 9.05. Count 3 under the six-digit code 000211
        // gives 150.00.
        const QList<std::tuple<const char *, QString, double, Money, QString>> labels{
            {"weight", QStringLiteral("2000211012500"), 1.25, M("62.50"), QString()},
            {"amount in whole grams", QStringLiteral("2200211034001"), 0.5, M("25.00"), QString()},
            {"amount to the nearest gram", QStringLiteral("2200211012344"), 0.181, M("9.05"), QString()},
            {"count", QStringLiteral("2300021100030"), 3, M("150.00"), QString()},
            {"wrong check digit", QStringLiteral("2000211012501"), 0, Money(),
             QStringLiteral("电子秤条码“2000211012501”的校验位不正确，请重新扫描！")},
            {"unknown scale code", QStringLiteral("2000999012501"), 0, Money(),
             QStringLiteral("没有找到秤码为“00999”的商品（条码 2000999012501）！")},
            {"weighed goods that keep no stock", QStringLiteral("2000123012506"), 0, Money(),
             QStringLiteral("商品“五花肉”（秤码 00123）不管理库存或已停用，不能录入本单据！")},
        };
        // Rows are named "form, case", for example "purchase, weight".
        for (const char *form : {"purchase", "stocktake"})
            for (const auto &[name, code, quantity, money, message] : labels)
                QTest::addRow("%s, %s", form, name) << QString::fromLatin1(form) << code << quantity << money << message;
    }
    void documentsReadScaleLabels()
    {
        QFETCH(QString, form);
        QFETCH(QString, code);
        QFETCH(double, quantity);
        QFETCH(Money, money);
        QFETCH(QString, message);
        // The beef has to exist before the form loads, and labels have to be on before the form
        // opens so that it reads the layouts.
        addStockedBeef();
        useLabels(true);
        // The form is built before the box catcher, and the catcher is declared later, so it is
        // destroyed first, before the form.
        LabelForm f(form);
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        BoxCatcher boxes;
        f.scan(code);
        // An empty message means the label must give exactly one beef line, in kilograms, with no
        // box shown.
        if (message.isEmpty()) {
            QCOMPARE(boxes.seen, QStringList());
            QCOMPARE(f.lines(), 1);
            QCOMPARE(f.goods(0), QStringLiteral("3011"));
            QCOMPARE(f.quantity(0), quantity);
            QCOMPARE(f.unit(0), QStringLiteral("千克"));
            if (f.purchase) {
                // The purchase line is priced at the purchase price 50.00, not the retail price
                // used to read an amount label.
                QCOMPARE(f.purchase->Lines()->money(0, QStringLiteral("goodsprice")), M("50.00"));
                QCOMPARE(f.purchase->Lines()->money(0, QStringLiteral("nmoney")), money);
            }
            // the entry is ready for the next label
            QCOMPARE(f.dialog->findChild<QLineEdit *>(QStringLiteral("txtGoodsID"))->text(), QString());
            QCOMPARE(f.name->text(), QString());
        } else {
            // A refused label shows its message under "系统提示" and adds no line; pork is refused
            // because it keeps no stock.
            QTRY_COMPARE(boxes.seen, QStringList{message});
            QCOMPARE(boxes.titles, QStringList{QStringLiteral("系统提示")});
            QCOMPARE(f.lines(), 0);
        }
        // Labels are switched off after every row.
        useLabels(false);
    }

    // With the labels off a scale code is only a text: the ordinary look-up finds nothing.
    // In the stocktake the packs of one goods add up on its row, the row a batch fill made
    // included; the purchase form takes each pack as a line.
    void documentLabelsAddUp()
    {
        addStockedBeef();
        // A known stock of 2 kg for the beef gives the stocktake a book quantity to set the
        // counted quantity against.
        db().Exec(QStringLiteral("delete from goodsstorageinfo where goodsid='3011'"));
        db().Exec(QStringLiteral("insert into goodsstorageinfo(storageid,goodsid,storagecount) values('001','3011',2)"));
        {
            // With labels off, the scan is just text in the goods name, and the ordinary look-up
            // refuses it with "查无此记录！".
            useLabels(false);
            LabelForm f(QStringLiteral("stocktake"));
            BoxCatcher boxes;
            f.scan(QStringLiteral("2000211012500"));
            QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("查无此记录！")});
            QCOMPARE(f.lines(), 0);
        }
        useLabels(true);
        {
            LabelForm f(QStringLiteral("stocktake"));
            QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
            // A batch fill puts every stocked goods on the list, the beef included, before any
            // label is scanned.
            f.stocktake->BatchFill({});
            const int row = f.stocktake->List()->indexOf(QStringLiteral("3011"));
            QVERIFY(row >= 0);
            // The row count before scanning: both labels must land on the existing beef row
            // instead of adding rows.
            const int rows = f.lines();
            BoxCatcher boxes;
            f.scan(QStringLiteral("2000211012500"));
            f.scan(QStringLiteral("2200211034001"));
            QCOMPARE(boxes.seen, QStringList());
            QCOMPARE(f.lines(), rows);
            // 1.25 + 0.5 = 1.75 kg counted against 2 kg in stock gives a difference of -0.25, and
            // the grid is moved to the beef row.
            QCOMPARE(f.quantity(row), 1.75);
            QCOMPARE(f.stocktake->List()->row(row).CYCount(), -0.25);
            QCOMPARE(f.stocktake->Grid()->currentIndex().row(), row);
        }
        {
            LabelForm f(QStringLiteral("purchase"));
            QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
            BoxCatcher boxes;
            f.scan(QStringLiteral("2000211012500"));
            f.scan(QStringLiteral("2200211034001"));
            QCOMPARE(boxes.seen, QStringList());
            // The purchase form does not merge: each label is its own line, 62.50 + 25.00 = 87.50.
            QCOMPARE(f.lines(), 2);
            QCOMPARE(f.quantity(0), 1.25);
            QCOMPARE(f.quantity(1), 0.5);
            QCOMPARE(Money::fromVariant(f.purchase->Lines()->sum(QStringLiteral("nmoney"))), M("87.50"));
        }
        // The stock row is removed and labels switched off, so later tests start without them.
        db().Exec(QStringLiteral("delete from goodsstorageinfo where goodsid='3011'"));
        useLabels(false);
    }
    // The receipt handed to the system's print spooler as a raw job, through a stand-in `lp`
    // first on PATH that keeps its arguments and what it read: the bytes decode back into the
    // receipt, and the drawer's pulse goes the same way. A name that is no plain queue name
    // never reaches lp.
    void receiptToRawQueue_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("lp");          // the stand-in's exit code; -1: no lp on PATH
        QTest::addColumn<QString>("refusal"); // the start of why not; empty: printed
        const QString bad = QStringLiteral("打印队列名称“%1”不正确");
        QTest::newRow("printed") << "receipt_58" << 0 << "";
        QTest::newRow("the spooler refuses") << "kitchen" << 1
                                             << "打印队列 kitchen 没有接受小票：lp: The printer or class does not exist.";
        QTest::newRow("no lp on the system") << "receipt_58" << -1 << "无法运行打印命令 lp（需要安装 CUPS 客户端）";
        QTest::newRow("an option for a name") << "-h127.0.0.2" << 0 << bad.arg(QStringLiteral("-h127.0.0.2"));
        QTest::newRow("shell text") << "q;touch x" << 0 << bad.arg(QStringLiteral("q;touch x"));
        QTest::newRow("no name") << "" << 0 << "请输入小票打印机的打印队列名称！";
    }
    void receiptToRawQueue()
    {
        QFETCH(QString, queue);
        QFETCH(int, lp);
        QFETCH(QString, refusal);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        if (lp >= 0) {
            QFile script(bin.filePath(QStringLiteral("lp")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\n"
                                        "dir=$(dirname \"$0\")\n"
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/lp.args\"\n"
                                        "cat > \"$dir/lp.stdin\"\n"
                                        "if [ %1 -ne 0 ]; then echo 'lp: The printer or class does not exist.' >&2; exit %1; fi\n"
                                        "echo \"request id is $2-1 (0 file(s))\"\n")
                             .arg(lp)
                             .toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // The guard puts PATH back however the test leaves, including through a failed QVERIFY
        // that returns early.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        qputenv("PATH", lp >= 0 ? bin.path().toLocal8Bit() + ':' + path : bin.path().toLocal8Bit());

        SysConf().setPosPrinterWay(TSysConfCls::PrintToQueue);
        SysConf().setPosPrinterQueue(queue);
        SysConf().setUseMoneyBox(true);
        // Settings changed here are only in memory; the guard sets them back without saving.
        const auto settingsBack = qScopeGuard([] {
            SysConf().setPosPrinterWay(TSysConfCls::PrintByReport);
            SysConf().setPosPrinterQueue(QString());
            SysConf().setUseMoneyBox(false);
        });
        // RawReceiptPrinter builds a queue printer from the settings even for names that SendRaw
        // later refuses, so the check happens when sending.
        const std::optional<TRawPrinter> printer = RawReceiptPrinter(SysConf());
        QVERIFY(printer);
        QCOMPARE(printer->Kind, TRawPrinter::ToQueue);

        // The receipt is built directly, with no database, so this test covers only the way to the
        // queue: 1.25 kg of beef at 68.00 is 85.00, paid with 100.00, change 15.00.
        TReceipt r;
        r.Title = QStringList{QStringLiteral("东街店")};
        r.BillNo = QStringLiteral("XS01-20261214-0002");
        r.Date = QStringLiteral("2026-12-14 10:05:00");
        r.Lines << TReceiptLine{QStringLiteral("牛肉"), 1.25, QStringLiteral("千克"), M("68.00"), M("85.00")};
        r.Total = r.Due = M("85.00");
        r.Paid << TReceiptPaid{QStringLiteral("现金"), M("100.00")};
        r.Tendered = M("100.00");
        r.Change = M("15.00");
        const auto failed = SendRaw(*printer, EscPosReceipt(r, 32, true));
        const QString argsFile = bin.filePath(QStringLiteral("lp.args"));
        const QString stdinFile = bin.filePath(QStringLiteral("lp.stdin"));
        // A refused case must fail with text starting with the expected reason; the spooler's own
        // stderr is appended to its refusal.
        if (!refusal.isEmpty()) {
            QVERIFY(failed);
            QVERIFY2(failed->startsWith(refusal), qPrintable(*failed));
            // a name lp would misread is never handed to it
            if (lp == 0)
                QVERIFY(!QFile::exists(argsFile));
            return;
        }
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The job goes to lp as "-d <queue> -o raw", one argument per line, with the queue passed
        // as a separate argument and never through a shell.
        QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("-d\n%1\n-o\nraw\n").arg(queue));
        QFile job(stdinFile);
        QVERIFY(job.open(QIODevice::ReadOnly));
        bool ok = false;
        const QStringList out = decodeEscPos(job.readAll(), &ok);
        QVERIFY2(ok, qPrintable(out.join(u'\n')));
        // With cash taken, the drawer pulse is sent before the receipt text, and the cut comes
        // last.
        QCOMPARE(out.first(), QStringLiteral("[DRAWER]"));
        QCOMPARE(out.last(), QStringLiteral("[CUT]"));
        QVERIFY(out.contains(QStringLiteral("东街店")));
        QVERIFY(out.contains(QStringLiteral("单号：XS01-20261214-0002")));
        QVERIFY(out.join(u'\n').contains(QStringLiteral("1.25千克 x 68.00")));
        // SpreadLine lays out a label and an amount across 32 columns; these lines must match it
        // exactly.
        QVERIFY(out.contains(SpreadLine(QStringLiteral("应收："), QStringLiteral("85.00"), 32)));
        QVERIFY(out.contains(SpreadLine(QStringLiteral("找零："), QStringLiteral("15.00"), 32)));
        job.close();

        // the drawer on the same printer: its pulse is a job of its own
        const auto drawer = OpenCashDrawer(SysConf());
        QVERIFY2(!drawer, qPrintable(drawer.value_or(QString())));
        QVERIFY(job.open(QIODevice::ReadOnly));
        QCOMPARE(job.readAll(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
    }
    // The goods list exports the weighed goods for the scales too, where the owner changes their
    // prices: the file chosen gets the same list as the settings page writes.
    void goodsListExportsScaleGoods()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("scale.csv"));
        // The whole host state is saved and the guard restores it, so the rights set here cannot
        // leak into later tests.
        const THostState saved = HostState();
        const auto restore = qScopeGuard([&] { HostState() = saved; });
        HostState().RightsLoaded = true;
        HostState().OperRights = QStringList{QString::number(CommandId::GoodsList)};
        {
            // it is an export of the list: granted with "导出"
            TGoodsMngFrm list;
            // The goods-list right alone leaves the scale export disabled; it needs the export
            // right as well.
            QVERIFY(!list.findChild<QAction *>(QStringLiteral("actExportScale"))->isEnabled());
        }
        HostState().OperRights << QString::number(CommandId::MasterExport);
        TGoodsMngFrm list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *action = list.findChild<QAction *>(QStringLiteral("actExportScale"));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        bool chosen = false;
        // Runs inside the file dialog's modal loop. It picks the target file and accepts through a
        // queued call, so the accept happens after this lambda has returned to the loop. If no
        // file dialog is active, `chosen` stays false.
        QTimer::singleShot(0, &list, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            dlg->selectFile(file);
            chosen = true;
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        });
        BoxCatcher boxes;
        // trigger() runs the export at once and returns after the file dialog and the confirmation
        // box.
        action->trigger();
        QVERIFY(chosen);
        // The confirmation shows the path in the platform's native form.
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("计重商品已导出到 %1").arg(QDir::toNativeSeparators(file))});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray csv = f.readAll();
        // The file must match WeighedGoodsCsv byte for byte; by now the beef added earlier is in
        // it too, which is why the list is computed at this point rather than written out.
        QCOMPARE(csv, WeighedGoodsCsv(db()));
        QVERIFY(fromGb18030(csv).contains(QStringLiteral("\r\n123,五花肉,39.80,千克\r\n")));
    }
};

// QTEST_MAIN builds the QApplication the forms need and runs each private slot, with its data
// rows, in the order they are declared.
QTEST_MAIN(TestHardware)
#include "tst_hardware.moc"
