// Settlement of goods documents on a real database: every document kind and sign, points,
// purchase and cost prices, stored-value payments, change turned into a deposit, arrears,
// the spend-over promotion, refusals, the dialog's arithmetic, and saves that fail part way
// or meet another workstation saving at the same moment.
#include "Money.h"
#include "MoneyTest.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pSchema.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <cmath>
#include <functional>
#include <thread>

// Runs settlement end to end against one test database that lives for the whole run. Each test
// adds fresh goods, members or suppliers under ids from a shared counter, builds a TSettleInput
// from the input, line and pay helpers, and calls SaveSettlement or a rule function. It then reads
// the tables back to check stored amounts, stock, prices, points and log lines. Refusals and
// failed saves are checked by taking a footprint of every table a save touches, before and after
// the save. OtherWorkstation runs one statement in an open transaction on its own thread and
// connection, so a save meets a held row or a code already taken. Dialog tests drive
// TSettleSession with no database; initTestCase, run first, sets the operator and workstation flag
// and adds the level, staff and payment modes later tests rely on, and the toString overload
// returns a heap copy QTest frees so QCOMPARE can print unequal Money values.
char *toString(const Money &m)
{
    return qstrdup(m.toString().toUtf8().constData());
}

using InputChange = std::function<void(TSettleInput &)>;
// Registers the per-row edit type so refused_data can put a lambda in a test column; each row's
// lambda changes a valid base input in one way.
Q_DECLARE_METATYPE(InputChange)

namespace {

// Fixed document date. Stored transdate, lastsale, lastdate and filldate are compared against it,
// and deposit codes carry its 240506, while generated bill codes carry today's date instead.
const QString Day = QStringLiteral("2024-05-06 10:11:12");
// Storage id used for every stock row and every input; the unknown-storage refusal swaps it for
// 999.
const QString Storage = QStringLiteral("001");

// Another workstation in the middle of its own save: one statement in a transaction on a
// connection of its own, held for a while, then committed.
class OtherWorkstation {
public:
    // Blocks until the thread has executed its statement, or failed before that, so the caller's
    // save starts while the other transaction still holds the row. The thread is started in the
    // body, after m_thread, m_ready and m_error are all constructed. It captures this, so the
    // object must outlive it, which the destructor's join ensures.
    OtherWorkstation(const QString &path, const QString &sql, const SqlArgs &params, int holdMs)
    {
        m_thread = std::thread([this, path, sql, params, holdMs] { run(path, sql, params, holdMs); });
        m_ready.acquire();
    }
    // Joins if finish was not called, for instance when a failed QCOMPARE returns early;
    // destroying a still joinable std::thread would terminate the program.
    ~OtherWorkstation()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Waits for the commit; the other workstation's own failure, if any.
    QString finish()
    {
        // Call at most once: joining a thread that was already joined throws. After the join, the
        // m_error written by the thread can be read.
        m_thread.join();
        return m_error;
    }

private:
    // Opens its own connection on the same database file, begins a transaction and executes the
    // statement. It then signals readiness and keeps the transaction open for holdMs before
    // committing. Any std::exception is kept in m_error for finish to report.
    void run(const QString &path, const QString &sql, const SqlArgs &params, int holdMs)
    {
        // A UUID in the name keeps two instances from sharing a connection name.
        const QString conn = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bool released = false;
        try {
            OpenDatabase(conn, path);
            TDBOperator db;
            db.setConnectionName(conn);
            db.Begintrans();
            db.Exec(sql, params);
            m_ready.release();
            released = true;
            // This hold is what the other side's save has to wait through: 1500 ms in
            // concurrentUpdate, 1000 ms in sameCodeFromAnotherWorkstation.
            QThread::msleep(holdMs);
            db.CommitTrans();
        } catch (const std::exception &e) {
            m_error = QString::fromStdString(e.what());
        }
        // If opening, beginning or the statement threw, the semaphore was never released;
        // releasing here keeps the constructor from waiting forever.
        if (!released)
            m_ready.release();
        // Runs on success and failure alike, so the connection is closed before finish can return.
        CloseDatabase(conn);
    }

    std::thread m_thread;
    // Starts at zero and gets exactly one release per run, either after the statement or after a
    // failure.
    QSemaphore m_ready;
    // Written only by the thread and read only after the join.
    QString m_error;
};

} // namespace

// One TestDb serves all test functions, so rows pile up across tests. Each test makes its own
// goods, members and suppliers and filters its checks by their ids or by its document code. Counts
// over whole tables are only compared as before/after pairs.
class TestSettle : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Counts up across the whole run and is never reset, so every id uid makes is new in the
    // shared database.
    int m_seq = 0;

    TDBOperator &db() { return t->db(); }
    // Prefix plus the next counter value, e.g. G12; also used for purchase codes such as CG13,
    // because purchases must be given a code.
    QString uid(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++m_seq); }

    // A goods item with a base unit <id>U (rate 1, last purchase price = cost) and a box <id>B
    // of six; `stock` in storage 001 when not 0.
    QString addGoods(double stock, Money cost, bool keepsStock = true)
    {
        const QString gid = uid("G");
        db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,costprice,isstorage) values(:g,:n,:c,:s)"),
                  {{"g", gid}, {"n", gid}, {"c", cost}, {"s", keepsStock ? 1 : 0}});
        // The base unit's inprice starts equal to the cost price; purchase reads it back after a
        // save to check the last purchase price.
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,inprice,isbase) values(:u,:g,'个',1,:ip,1)"),
                  {{"u", gid + u'U'}, {"g", gid}, {"ip", cost}});
        db().Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,CRates,inprice,isbase) values(:u,:g,'箱',6,0,0)"),
                  {{"u", gid + u'B'}, {"g", gid}});
        // With stock 0 no GoodsStorageInfo row exists at all. That lets the boxes purchase row and
        // serviceGoodsKeepNoStock see whether a save creates one.
        if (stock != 0)
            db().Exec(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values(:s,:g,:c)"),
                      {{"s", Storage}, {"g", gid}, {"c", stock}});
        return gid;
    }
    // A member on level 01 who is not the walk-in member (IsDef 0), with the phone and address
    // receiptValues prints. integral is the spendable points; total is the lifetime points the
    // automatic upgrade compares with level 02's 100.
    QString addMember(Money balance, int integral = 0, int total = 0, bool autoUpgrade = false)
    {
        const QString mid = uid("M");
        db().Exec(QStringLiteral("insert into memberinfo(MemID,MemName,MemLevelID,balance,Integral,TotalIntegral,AutoUpgrade,IsDef,"
                                 "tel,Address) values(:m,:n,'01',:b,:i,:t,:a,0,'13800000000','东街1号')"),
                  {{"m", mid}, {"n", QStringLiteral("会员") + mid}, {"b", balance}, {"i", integral}, {"t", total}, {"a", autoUpgrade ? 1 : 0}});
        return mid;
    }
    // Supplier with a prepayment balance, which mode 02 draws on and deposited change adds to.
    QString addSupplier(Money balance)
    {
        const QString sid = uid("S");
        db().Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,balance) values(:s,:n,:b)"), {{"s", sid}, {"n", sid}, {"b", balance}});
        return sid;
    }

    // Stock in storage 001, counted in base units.
    double stockOf(const QString &gid)
    {
        return db().Scalar(QStringLiteral("select StorageCount from GoodsStorageInfo where storageid=:s and goodsid=:g"),
                           {{"s", Storage}, {"g", gid}})
            .toDouble();
    }
    Money moneyOf(const QString &sql, const SqlArgs &params = {})
    {
        return Money::fromVariant(db().Scalar(sql, params));
    }
    int countOf(const QString &sql, const SqlArgs &params = {})
    {
        return db().Scalar(sql, params).toInt();
    }
    Money memberBalance(const QString &mid)
    {
        return moneyOf(QStringLiteral("select balance from memberinfo where memid=:m"), {{"m", mid}});
    }
    Money supplierBalance(const QString &sid)
    {
        return moneyOf(QStringLiteral("select balance from supplierinfo where supplierid=:s"), {{"s", sid}});
    }
    // Context of the syslog row with the highest ID, that is, the line the latest save wrote.
    QString lastLog() { return db().Scalar(QStringLiteral("select context from syslog order by ID desc rows 1")).toString(); }

    // Everything a failed save could have left behind, in one comparable list.
    QStringList footprint(const QString &gid, const QString &partner)
    {
        // Kept as strings so a failed QCOMPARE shows which entry moved. The member line and the
        // supplier balance are both read for the one partner id, so only the one matching its kind
        // describes a real row, and both snapshots read it the same way.
        return {QString::number(countOf(QStringLiteral("select count(*) from transinfo"))),
                QString::number(countOf(QStringLiteral("select count(*) from transdetail"))),
                QString::number(countOf(QStringLiteral("select count(*) from transmoneylist"))),
                QString::number(countOf(QStringLiteral("select count(*) from fillmoneylog"))),
                QString::number(countOf(QStringLiteral("select count(*) from mintegralchangelog"))),
                QString::number(countOf(QStringLiteral("select count(*) from syslog"))),
                QString::number(stockOf(gid)),
                moneyOf(QStringLiteral("select costprice from goodsinfo where goodsid=:g"), {{"g", gid}}).toString(),
                moneyOf(QStringLiteral("select inprice from goodsunitdetail where guincode=:u"), {{"u", gid + u'U'}}).toString(),
                db().Scalar(QStringLiteral("select coalesce(lastsale,'') from goodsinfo where goodsid=:g"), {{"g", gid}}).toString(),
                db().Scalar(QStringLiteral("select balance||'/'||integral||'/'||totalintegral||'/'||coalesce(lastdate,'') "
                                           "from memberinfo where memid=:m"),
                            {{"m", partner}})
                    .toString(),
                supplierBalance(partner).toString()};
    }

    // Baseline settings. Arrears are off, so owing needs both this setting and the input's Arrears
    // flag. Change may go to a deposit, sales earn one point per yuan, and birthdays count double.
    static TSettleSettings settings()
    {
        TSettleSettings s;
        s.AllowArrearsReckon = false;
        s.ChangeToFill = true;
        s.SaleIntegral = true;
        s.NMoneyToOne = 1;
        s.MemBirthdayDbl = true;
        return s;
    }
    // A base-unit line whose price after discount equals its price. integral is passed through as
    // given; the lines here that earn points by money pass 0.
    static TSettleLine line(const QString &gid, double num, Money price, Money amount, int integral = -1)
    {
        TSettleLine l;
        l.GoodsID = gid;
        l.GUinCode = gid + u'U';
        l.Num = num;
        l.GoodsPrice = price;
        l.RePrice = price;
        l.NMoney = amount;
        l.Integral = integral;
        return l;
    }
    // Mode 02 gets the stored-value name and any other mode gets the cash name, which fits the 01
    // and 02 used with it.
    static TSettlePayment pay(const QString &mode, Money amount)
    {
        return {mode, mode == QLatin1String("02") ? QStringLiteral("储值卡/预付款") : QStringLiteral("现金"), amount, QString()};
    }
    // Base input for a kind and sign: storage 001, staff 01, the fixed Day and baseline settings.
    // No BillNo is set, so sale kinds generate one, while purchase kinds must be given one.
    static TSettleInput input(SettleKind kind, int sign, const QString &partner)
    {
        TSettleInput in;
        in.ReckonType = kind;
        in.Sign = sign;
        in.StorageID = Storage;
        in.CSID = partner;
        in.StaffID = QStringLiteral("01");
        in.TransDate = Day;
        in.Settings = settings();
        return in;
    }
    // Three modes for dialog sessions, passed directly rather than read from CheckOutModeInfo.
    static QList<TPayMode> modes()
    {
        return {{QStringLiteral("01"), QStringLiteral("现金")},
                {QStringLiteral("02"), QStringLiteral("储值卡/预付款")},
                {QStringLiteral("03"), QStringLiteral("银行卡")}};
    }

private slots:
    // Operator 001 appears as operid in stored rows, and flag 01 appears in generated codes and as
    // fromflag. Level 02 with updatepoint 100 is what the automatic upgrade in sale reaches, and
    // staff 01 is every input's StaffID and the receipt's 经办人. Mode 03 is for sales but not stock,
    // and mode 04 is stopped, which offeredModes relies on.
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurLocalFlag = QStringLiteral("01");
        db().Exec(QStringLiteral("insert into memlevel(levelid,levelname,mrebate,updatepoint,deflevel) values('02','金卡',1,100,0)"));
        db().Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('01','张三')"));
        db().Exec(QStringLiteral("insert into CheckOutModeInfo(CheckOutID,CheckOutName,issale,isstock,isstop) values('03','银行卡',1,0,0)"));
        db().Exec(QStringLiteral("insert into CheckOutModeInfo(CheckOutID,CheckOutName,issale,isstock,isstop) values('04','停用',1,1,1)"));
    }

    void offeredModes()
    {
        // Joins id=name pairs in order, so one comparison covers both which modes appear and their
        // order.
        auto ids = [](const QList<TPayMode> &ms) {
            QStringList l;
            for (const TPayMode &m : ms)
                l << m.ID + u'=' + m.Name;
            return l.join(u';');
        };
        // 03 is offered for a counter sale; 04 is stopped and is not.
        QCOMPARE(ids(OfferedModes(db(), SettleKind::PosSale)), QStringLiteral("01=现金;02=储值卡/预付款;03=银行卡"));
        // A purchase return leaves out 03, whose isstock is 0.
        QCOMPARE(ids(OfferedModes(db(), SettleKind::PurchaseReturn)), QStringLiteral("01=现金;02=储值卡/预付款"));
        QCOMPARE(DefaultModeID(db()), QStringLiteral("01"));
    }

    // Sales of every kind and sign: signs of the stored amounts, stock, points with the
    // birthday rule and the automatic level, money line and log line.
    void sale_data()
    {
        QTest::addColumn<int>("kindNumber");
        QTest::addColumn<int>("sign");
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<double>("perPoint");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("level");
        // 25.50 earns points by money, the other line 3 points per unit for 2 units; the member
        // starts with 90 lifetime points and level 02 needs 100.
        QTest::newRow("counter sale") << 0 << 1 << false << false << 1.0 << 31 << "02";
        // At 10 yuan a point, 25.50 gives 2 plus 6, so 8; lifetime 98 stays below 100.
        QTest::newRow("sale document, ten yuan a point") << 2 << 1 << false << false << 10.0 << 8 << "01";
        // The birthday doubles 31 to 62.
        QTest::newRow("birthday doubles") << 0 << 1 << false << true << 1.0 << 62 << "02";
        // A return takes the points back; lifetime 90 − 31 never reaches level 02.
        QTest::newRow("counter return") << 1 << -1 << false << false << 1.0 << -31 << "01";
        // A birthday doubles the points taken back too: −62.
        QTest::newRow("return document") << 3 << -1 << false << true << 1.0 << -62 << "01";
        // The walk-in member earns nothing, even on a birthday.
        QTest::newRow("walk-in earns nothing") << 0 << 1 << true << true << 1.0 << 0 << "01";
    }
    void sale()
    {
        // The kind travels as int and is cast back, so the column needs no metatype for
        // SettleKind.
        QFETCH(int, kindNumber);
        const auto kind = static_cast<SettleKind>(kindNumber);
        QFETCH(int, sign);
        QFETCH(bool, walkIn);
        QFETCH(bool, birthday);
        QFETCH(double, perPoint);
        QFETCH(int, points);
        QFETCH(QString, level);

        const QString ga = addGoods(10, M("8"));
        const QString gb = addGoods(10, M("3"));
        const QString mid = addMember(M("0"), 50, 90, true);
        TSettleInput in = input(kind, sign, mid);
        in.DefMem = walkIn;
        in.Birthday = birthday;
        in.Settings.NMoneyToOne = perPoint;
        in.BillMoney = M("35.5");
        // CostPrice and Remark on line a check what the detail row copies from the line.
        TSettleLine a = line(ga, 2, M("12.75"), M("25.5"), 0);
        a.CostPrice = M("8");
        a.Remark = QStringLiteral("行备注");
        in.Lines = {a, line(gb, 2, M("5"), M("10"), 3)};
        in.Payments = {pay(QStringLiteral("01"), M("35.5"))};
        in.Remark = QStringLiteral("  备注 ");

        const TSettleResult r = SaveSettlement(db(), in);

        // Generated codes are XS or XT, then today's date as yyMMdd, flag 01 and a three-character
        // sequence, whose value the test takes from the code itself.
        const QString prefix = sign > 0 ? QStringLiteral("XS") : QStringLiteral("XT");
        QCOMPARE(r.BillNo, prefix + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("01")
                               + r.BillNo.right(3));
        QCOMPARE(r.Points, points);
        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), {{"c", r.BillNo}});
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.text(0, "transtype"), sign > 0 ? QStringLiteral("销售出库") : QStringLiteral("销售退货"));
        QCOMPARE(h.text(0, "transdate"), Day);
        QCOMPARE(h.text(0, "storageid"), Storage);
        QCOMPARE(h.text(0, "csid"), mid);
        // Stored money carries the sign: a return stores −35.50.
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")), M("35.5") * sign);
        QCOMPARE(Money::fromVariant(h.value(0, "paidmoney")), M("35.5") * sign);
        QCOMPARE(Money::fromVariant(h.value(0, "offersmoney")), Money());
        // The remark is stored trimmed.
        QCOMPARE(h.text(0, "remark"), QStringLiteral("备注"));
        // For sales, ioflag is the opposite of the sign: −1 for a sale out, 1 for a return.
        // Purchases store 1 either way.
        QCOMPARE(h.value(0, "ioflag").toInt(), -sign);
        QCOMPARE(h.text(0, "fromflag"), QStringLiteral("01"));
        QCOMPARE(h.text(0, "operid"), QStringLiteral("001"));
        QCOMPARE(h.value(0, "IsVerify").toInt(), 1);

        const RowSet d = db().Query(QStringLiteral("select * from transdetail where transcode=:c order by ID"), {{"c", r.BillNo}});
        QCOMPARE(d.count(), 2);
        QCOMPARE(d.value(0, "num").toDouble(), 2.0 * sign);
        QCOMPARE(d.value(0, "factnum").toDouble(), 2.0 * sign);
        QCOMPARE(Money::fromVariant(d.value(0, "nmoney")), M("25.5") * sign);
        // goodscost and reprice are stored without the sign, unlike num and nmoney.
        QCOMPARE(Money::fromVariant(d.value(0, "goodscost")), M("8"));
        QCOMPARE(Money::fromVariant(d.value(0, "reprice")), M("12.75"));
        QCOMPARE(d.text(0, "gremark"), QStringLiteral("行备注"));
        QCOMPARE(d.text(1, "guincode"), gb + u'U');
        QVERIFY(d.value(0, "serialno").isNull());

        // A sale of 2 leaves 8; a return of 2 leaves 12.
        QCOMPARE(stockOf(ga), 10.0 - 2 * sign);
        QCOMPARE(db().Scalar(QStringLiteral("select lastsale from goodsinfo where goodsid=:g"), {{"g", ga}}).toString(), Day);

        const RowSet m = db().Query(QStringLiteral("select * from memberinfo where memid=:m"), {{"m", mid}});
        // For a return the points are negative: 50 − 31 = 19 spendable and 90 − 31 = 59 lifetime.
        QCOMPARE(m.value(0, "integral").toInt(), 50 + points);
        QCOMPARE(m.value(0, "totalintegral").toInt(), 90 + points);
        QCOMPARE(m.text(0, "lastdate"), Day);
        QCOMPARE(m.text(0, "memlevelid"), level);
        const RowSet pl = db().Query(QStringLiteral("select * from mintegralchangelog where mctranscode=:c"), {{"c", r.BillNo}});
        // A point log row exists only when the save changed the points.
        QCOMPARE(pl.count(), points != 0 ? 1 : 0);
        if (points != 0) {
            QCOMPARE(pl.value(0, "mcintegral").toInt(), points);
            QCOMPARE(pl.text(0, "changetype"), QStringLiteral("消费积分"));
            QCOMPARE(pl.text(0, "memid"), mid);
        }

        const RowSet ml = db().Query(QStringLiteral("select * from transmoneylist where transcode=:c"), {{"c", r.BillNo}});
        QCOMPARE(ml.count(), 1);
        QCOMPARE(ml.text(0, "checkoutid"), QStringLiteral("01"));
        QCOMPARE(Money::fromVariant(ml.value(0, "checkoutmoney")), M("35.5") * sign);
        // paycode is null on a document's own money line; on a deposit's money line it holds the
        // document code, as changeToDeposit checks.
        QVERIFY(ml.value(0, "paycode").isNull());
        QCOMPARE(ml.text(0, "eventdate"), Day);

        // The log line shows amounts without sign, the same for sale and return, and keeps the
        // change label's inner spaces.
        QCOMPARE(lastLog(), h.text(0, "transtype") + QStringLiteral(",单号：") + r.BillNo
                                + QStringLiteral(",单据金额：35.50,支付金额:35.50,优惠金额：0.00,找    零：0.00"));
    }

    // A given code is stored as it is; without one, each save takes the next sequence number. The
    // same input is saved three times, taking 3 of the 5 in stock.
    void saleCodeIsGivenOrNext()
    {
        const QString gid = addGoods(5, M("1"));
        TSettleInput in = input(SettleKind::Sale, 1, addMember(M("0")));
        in.BillMoney = M("2");
        in.Lines = {line(gid, 1, M("2"), M("2"))};
        in.Payments = {pay(QStringLiteral("01"), M("2"))};
        in.BillNo = QStringLiteral("XSGIVEN1");
        QCOMPARE(SaveSettlement(db(), in).BillNo, QStringLiteral("XSGIVEN1"));
        in.BillNo.clear();
        const QString first = SaveSettlement(db(), in).BillNo;
        const QString second = SaveSettlement(db(), in).BillNo;
        // The last three characters are compared as numbers, so 009 followed by 010 also passes.
        QCOMPARE(second.right(3).toInt(), first.right(3).toInt() + 1);
    }

    // The generated code and the stored fromflag carry the same workstation: the input's flag,
    // else the work context's, never a host state that says otherwise.
    void codeAndFromFlagAgree_data()
    {
        QTest::addColumn<QString>("inputFlag");
        QTest::addColumn<QString>("contextFlag");
        QTest::addColumn<QString>("stored");
        QTest::newRow("input says 07") << QStringLiteral("07") << QString() << QStringLiteral("07");
        QTest::newRow("context says 09") << QString() << QStringLiteral("09") << QStringLiteral("09");
    }
    void codeAndFromFlagAgree()
    {
        QFETCH(QString, inputFlag);
        QFETCH(QString, contextFlag);
        QFETCH(QString, stored);
        // Set again for every row, so the host flag 01 always differs from the flag the code must
        // carry.
        HostState().CurLocalFlag = QStringLiteral("01");
        const QString gid = addGoods(5, M("1"));
        TSettleInput in = input(SettleKind::Sale, 1, addMember(M("0")));
        in.BillMoney = M("2");
        in.Lines = {line(gid, 1, M("2"), M("2"))};
        in.Payments = {pay(QStringLiteral("01"), M("2"))};
        in.LocalFlag = inputFlag;
        // The 07 row passes no context and the 09 row no input flag. Each row therefore shows one
        // source taking precedence over the host flag 01.
        const QString code = contextFlag.isEmpty()
                                 ? SaveSettlement(db(), in).BillNo
                                 : SaveSettlement(db(), in, TWorkContext{.LocalFlag = contextFlag}).BillNo;
        // SettleCodePrefix gives the kind's letters, the same XS that sale checks literally.
        const QString prefix = SettleCodePrefix(SettleKind::Sale) + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
        QVERIFY2(code.startsWith(prefix + stored), qPrintable(code));
        QCOMPARE(db().Scalar(QStringLiteral("select fromflag from transinfo where transcode=:c"), SqlArgs{{"c", code}}).toString(),
                 stored);
    }

    // Purchases: signs, last purchase price, moving average cost over the lines in order,
    // gift lines, lines in boxes.
    void purchase_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<bool>("gift");
        QTest::addColumn<bool>("box");
        QTest::addColumn<double>("stockBefore");
        QTest::addColumn<Money>("costBefore");
        QTest::addColumn<double>("num");
        QTest::addColumn<Money>("price");
        QTest::addColumn<Money>("amount");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("stockAfter");
        QTest::addColumn<Money>("costAfter");
        QTest::addColumn<Money>("inpriceAfter");
        // Average cost is (10 × 2 + 30) ÷ 20 = 2.5, and the last purchase price becomes 3.
        QTest::newRow("average cost") << 1 << false << false << 10.0 << M("2") << 10.0 << M("3") << M("30") << 1 << 20.0
                                      << M("2.5") << M("3");
        // A return of 2 at 5 takes 10 out: (10 × 2 − 10) ÷ 8 = 1.25, and 5 becomes the last
        // purchase price.
        QTest::newRow("purchase return") << -1 << false << false << 10.0 << M("2") << 2.0 << M("5") << M("10") << 1 << 8.0
                                         << M("1.25") << M("5");
        // A gift line adds 5 to stock but moves neither the cost nor the purchase price.
        QTest::newRow("gift keeps prices") << 1 << true << false << 10.0 << M("2") << 5.0 << M("3") << M("0") << 1 << 15.0
                                           << M("2") << M("2");
        // 2 boxes of 6 are 12 base units, so the cost is 24 ÷ 12 = 2. The box's purchase price
        // becomes 12, and a stock row is created.
        QTest::newRow("boxes into a new stock row") << 1 << false << true << 0.0 << M("0") << 2.0 << M("12") << M("24") << 1
                                                    << 12.0 << M("2") << M("12");
        // The same line twice: the first gives 2.5 on 20, then the second gives (20 × 2.5 + 30) ÷
        // 30 = 2.6667, rounded to four places.
        QTest::newRow("second line sees the first") << 1 << false << false << 10.0 << M("2") << 10.0 << M("3") << M("30")
                                                    << 2 << 30.0 << M("2.6667") << M("3");
        // sending back at a price far above the average would leave a negative cost
        QTest::newRow("negative average takes the base unit price")
            << -1 << false << true << 10.0 << M("1") << 1.0 << M("12") << M("12") << 1 << 4.0 << M("2") << M("12");
    }
    void purchase()
    {
        QFETCH(int, sign);
        QFETCH(bool, gift);
        QFETCH(bool, box);
        QFETCH(double, stockBefore);
        QFETCH(Money, costBefore);
        QFETCH(double, num);
        QFETCH(Money, price);
        QFETCH(Money, amount);
        QFETCH(int, lines);
        QFETCH(double, stockAfter);
        QFETCH(Money, costAfter);
        QFETCH(Money, inpriceAfter);

        // With stockBefore 0, no stock row exists before the save.
        const QString gid = addGoods(stockBefore, costBefore);
        const QString sid = addSupplier(M("0"));
        // Purchase kinds must be given a code, so one is made with uid.
        TSettleInput in = input(sign > 0 ? SettleKind::Purchase : SettleKind::PurchaseReturn, sign, sid);
        in.BillNo = uid(sign > 0 ? "CG" : "CT");
        TSettleLine l = line(gid, num, price, amount);
        l.IsGift = gift;
        l.CostPrice = costBefore;
        l.RePrice = M("999"); // purchases store their own price as the price after discount
        // The line's rebate of 0.5 is stored as 1 for purchases, as the detail check below shows.
        l.Rebate = 0.5;
        if (box) {
            l.GUinCode = gid + u'B';
            l.CRates = 6;
        }
        // lines copies of the same line go into one document, in order.
        for (int i = 0; i < lines; ++i)
            in.Lines << l;
        in.BillMoney = amount * lines;
        in.Payments = {pay(QStringLiteral("01"), in.BillMoney)};

        const TSettleResult r = SaveSettlement(db(), in);
        QCOMPARE(r.BillNo, in.BillNo);

        QCOMPARE(stockOf(gid), stockAfter);
        QCOMPARE(moneyOf(QStringLiteral("select costprice from goodsinfo where goodsid=:g"), {{"g", gid}}), costAfter);
        // The inprice of the line's own unit is read, the box when the line is in boxes; a gift
        // leaves it at its starting value.
        QCOMPARE(moneyOf(QStringLiteral("select inprice from goodsunitdetail where guincode=:u"), {{"u", l.GUinCode}}),
                 gift ? costBefore : inpriceAfter);

        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), {{"c", in.BillNo}});
        QCOMPARE(h.text(0, "transtype"), sign > 0 ? QStringLiteral("采购进货") : QStringLiteral("采购退货"));
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")), amount * lines * sign);
        // Purchases and their returns both store ioflag 1.
        QCOMPARE(h.value(0, "ioflag").toInt(), 1);
        const RowSet d = db().Query(QStringLiteral("select * from transdetail where transcode=:c order by ID"), {{"c", in.BillNo}});
        QCOMPARE(d.count(), lines);
        QCOMPARE(d.value(0, "num").toDouble(), num * sign);
        // factnum is in base units: num times the box's 6.
        QCOMPARE(d.value(0, "factnum").toDouble(), num * (box ? 6 : 1) * sign);
        QCOMPARE(Money::fromVariant(d.value(0, "nmoney")), amount * sign);
        // Stored rebate is 1 and reprice equals price, whatever the line's 0.5 and 999 said.
        QCOMPARE(Money::fromVariant(d.value(0, "rebate")), M("1"));
        QCOMPARE(Money::fromVariant(d.value(0, "reprice")), price);
        QCOMPARE(Money::fromVariant(d.value(0, "goodscost")), costBefore);
        QCOMPARE(d.value(0, "iszs").toInt(), gift ? 1 : 0);
    }

    // Goods kept without stock (services) are sold without a stock row.
    void serviceGoodsKeepNoStock()
    {
        // isstorage is 0 and there is no stock row to begin with.
        const QString gid = addGoods(0, M("0"), false);
        TSettleInput in = input(SettleKind::PosSale, 1, addMember(M("0")));
        in.BillMoney = M("5");
        in.Lines = {line(gid, 1, M("5"), M("5"))};
        in.Payments = {pay(QStringLiteral("01"), M("5"))};
        SaveSettlement(db(), in);
        // Checked by count, so no row at all may exist, whatever its quantity.
        QCOMPARE(countOf(QStringLiteral("select count(*) from GoodsStorageInfo where goodsid=:g"), {{"g", gid}}), 0);
    }

    void changeToDeposit_data()
    {
        QTest::addColumn<int>("kindNumber");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<bool>("deposited");
        // Change becomes a deposit only with a named partner, the setting on and the box ticked
        // together; each later row drops one of these.
        QTest::newRow("member") << 0 << true << true << false << true;
        QTest::newRow("supplier") << 4 << true << true << false << true;
        QTest::newRow("setting off") << 0 << false << true << false << false;
        QTest::newRow("box not ticked") << 2 << true << false << false << false;
        QTest::newRow("walk-in customer") << 0 << true << true << true << false;
    }
    // 100 in cash on a 68.50 document: 31.50 change, on the partner's balance when asked.
    void changeToDeposit()
    {
        QFETCH(int, kindNumber);
        const auto kind = static_cast<SettleKind>(kindNumber);
        QFETCH(bool, setting);
        QFETCH(bool, ticked);
        QFETCH(bool, walkIn);
        QFETCH(bool, deposited);
        const bool sale = IsSaleKind(kind);
        const QString gid = addGoods(10, M("1"));
        const QString partner = sale ? addMember(M("5")) : addSupplier(M("5"));
        TSettleInput in = input(kind, 1, partner);
        // Purchase kinds must be given a code.
        if (!sale)
            in.BillNo = uid("CG");
        in.DefMem = walkIn;
        in.Settings.ChangeToFill = setting;
        in.ChangeToDeposit = ticked;
        in.BillMoney = M("68.5");
        in.Lines = {line(gid, 1, M("68.5"), M("68.5"))};
        // The money list records the 68.50 due and the 100 handed over is Tendered, so change is
        // 100 − 68.50 = 31.50.
        in.Payments = {pay(QStringLiteral("01"), M("68.5"))};
        in.Tendered = M("100");

        const TSettleResult r = SaveSettlement(db(), in);
        QCOMPARE(r.Change, M("31.5"));
        QCOMPARE(r.Tendered, M("100"));
        // paidmoney is the due amount, not the 100 handed over.
        QCOMPARE(moneyOf(QStringLiteral("select paidmoney from transinfo where transcode=:c"), {{"c", r.BillNo}}), M("68.5"));
        const Money balance = sale ? memberBalance(partner) : supplierBalance(partner);
        // When deposited, the balance is 5 + 31.50 = 36.50.
        QCOMPARE(balance, deposited ? M("36.5") : M("5"));
        const RowSet f = db().Query(QStringLiteral("select * from fillmoneylog where MemID=:m"), {{"m", partner}});
        QCOMPARE(f.count(), deposited ? 1 : 0);
        QCOMPARE(r.DepositCode.isEmpty(), !deposited);
        if (!deposited) {
            // Without a deposit, the log ends with the change label.
            QVERIFY(lastLog().endsWith(QStringLiteral("找    零：31.50")));
            return;
        }
        // CZ for a member and YF for a supplier, then Day's date 240506 and flag 01, unlike bill
        // codes, which carry today's date; the last two characters are a sequence.
        QCOMPARE(r.DepositCode, (sale ? QStringLiteral("CZ") : QStringLiteral("YF")) + QStringLiteral("24050601")
                                    + r.DepositCode.right(2));
        QCOMPARE(f.text(0, "fillcode"), r.DepositCode);
        QCOMPARE(f.text(0, "filldate"), Day);
        QCOMPARE(Money::fromVariant(f.value(0, "fillmoney")), M("31.5"));
        QCOMPARE(Money::fromVariant(f.value(0, "addmoney")), Money());
        QCOMPARE(f.text(0, "remark"), QStringLiteral("找零转预存【单据编号：%1】").arg(r.BillNo));
        QCOMPARE(f.text(0, "operid"), QStringLiteral("001"));
        // flag 0 marks a member's deposit and 1 a supplier's.
        QCOMPARE(f.value(0, "flag").toInt(), sale ? 0 : 1);
        QCOMPARE(f.text(0, "storageid"), Storage);
        // The deposit has a cash money line of its own under its code, whose paycode points back
        // to the document.
        const RowSet ml = db().Query(QStringLiteral("select * from transmoneylist where transcode=:c"), {{"c", r.DepositCode}});
        QCOMPARE(ml.count(), 1);
        QCOMPARE(ml.text(0, "checkoutid"), QStringLiteral("01"));
        QCOMPARE(Money::fromVariant(ml.value(0, "checkoutmoney")), M("31.5"));
        QCOMPARE(ml.text(0, "paycode"), r.BillNo);
        // With a deposit, the log ends with the label 预    付 instead.
        QVERIFY(lastLog().endsWith(QStringLiteral("预    付：31.50")));
    }

    void storedValue_data()
    {
        QTest::addColumn<int>("kindNumber");
        QTest::addColumn<int>("sign");
        QTest::addColumn<Money>("paid02");
        // A sale of 40 paying 30 from stored value leaves 50 − 30 = 20.
        QTest::newRow("sale") << 0 << 1 << M("30");
        // A return of 40 refunds 10 to stored value: 50 + 10 = 60.
        QTest::newRow("sales return puts it back") << 3 << -1 << M("10");
        // A purchase paying 20 from the prepayment leaves 30.
        QTest::newRow("purchase from the prepayment") << 4 << 1 << M("20");
    }
    // Mode "02" takes from the member's stored value or the supplier's prepayment, beside cash.
    void storedValue()
    {
        QFETCH(int, kindNumber);
        const auto kind = static_cast<SettleKind>(kindNumber);
        QFETCH(int, sign);
        QFETCH(Money, paid02);
        const bool sale = IsSaleKind(kind);
        const QString gid = addGoods(10, M("1"));
        const QString partner = sale ? addMember(M("50")) : addSupplier(M("50"));
        TSettleInput in = input(kind, sign, partner);
        if (!sale)
            in.BillNo = uid("CG");
        // Balance is what the dialog showed; here it matches the stored 50.
        in.Balance = M("50");
        in.BillMoney = M("40");
        in.Lines = {line(gid, 4, M("10"), M("40"))};
        TSettlePayment p02 = pay(QStringLiteral("02"), paid02);
        p02.Remark = QStringLiteral("卡");
        // Cash covers the rest, 40 − paid02, and is listed first, so the stored-value line is row
        // 1.
        in.Payments = {pay(QStringLiteral("01"), M("40") - paid02), p02};

        const TSettleResult r = SaveSettlement(db(), in);
        // Stored value moves opposite to the sign: it is spent on sales and purchases and given
        // back on a return.
        const Money expected = M("50") - paid02 * sign;
        QCOMPARE(sale ? memberBalance(partner) : supplierBalance(partner), expected);
        QCOMPARE(r.BalanceAfter, expected);
        const RowSet ml = db().Query(QStringLiteral("select * from transmoneylist where transcode=:c order by ID"), {{"c", r.BillNo}});
        QCOMPARE(ml.count(), 2);
        QCOMPARE(ml.text(1, "checkoutid"), QStringLiteral("02"));
        // The money line carries the sign, and its remark is copied from the payment.
        QCOMPARE(Money::fromVariant(ml.value(1, "checkoutmoney")), paid02 * sign);
        QCOMPARE(ml.text(1, "tmlremark"), QStringLiteral("卡"));
    }

    // 55 due less a 5 discount is 50, and 30 paid leaves 20 owed. Change reports this as −20, and
    // CustomerArrears gives the member's 20.
    void arrears()
    {
        const QString gid = addGoods(10, M("1"));
        const QString mid = addMember(M("0"));
        TSettleInput in = input(SettleKind::Sale, 1, mid);
        in.Settings.AllowArrearsReckon = true;
        in.Arrears = true;
        in.BillMoney = M("55");
        in.Discount = M("5");
        in.Lines = {line(gid, 5, M("11"), M("55"))};
        in.Payments = {pay(QStringLiteral("01"), M("30"))};
        const TSettleResult r = SaveSettlement(db(), in);
        QCOMPARE(r.Change, M("-20"));
        const RowSet h = db().Query(QStringLiteral("select * from transinfo where transcode=:c"), {{"c", r.BillNo}});
        // What is owed is rebuilt from the header as transmoney − offersmoney − paidmoney = 55 − 5
        // − 30.
        QCOMPARE(Money::fromVariant(h.value(0, "transmoney")) - Money::fromVariant(h.value(0, "offersmoney"))
                     - Money::fromVariant(h.value(0, "paidmoney")),
                 M("20"));
        QCOMPARE(CustomerArrears(db(), mid), M("20"));
        // The log shows the paid 30, the discount 5 and change −20.
        QVERIFY(lastLog().endsWith(QStringLiteral("支付金额:30.00,优惠金额：5.00,找    零：-20.00")));
    }

    // Input the dialog would never let through is refused before anything is written.
    void refused_data()
    {
        QTest::addColumn<InputChange>("change");
        QTest::addColumn<QString>("message");
        // The base input in refused is a 30 counter sale to a member holding 50, paid 30 in cash.
        const TSettlePayment cash20 = pay(QStringLiteral("01"), M("20"));
        // 20 of 30 is paid and arrears are not asked for.
        QTest::newRow("not fully paid") << InputChange([=](TSettleInput &in) { in.Payments = {cash20}; })
                                        << "还没有完成付款，不能结帐！";
        // Asking for arrears while the setting forbids it is refused the same way.
        QTest::newRow("arrears not allowed") << InputChange([=](TSettleInput &in) {
            in.Payments = {cash20};
            in.Arrears = true;
        }) << "还没有完成付款，不能结帐！";
        // Both flags allow owing, but the walk-in member still cannot owe.
        QTest::newRow("walk-in cannot owe") << InputChange([=](TSettleInput &in) {
            in.Payments = {cash20};
            in.Arrears = true;
            in.Settings.AllowArrearsReckon = true;
            in.DefMem = true;
        }) << "还没有完成付款，不能结帐！";
        QTest::newRow("walk-in with stored value") << InputChange([](TSettleInput &in) {
            in.DefMem = true;
            in.Payments = {pay(QStringLiteral("02"), M("30"))};
        }) << "不能使用该支付类型！";
        // The dialog's balance of 20 does not cover 30.
        QTest::newRow("stored value beyond the balance") << InputChange([](TSettleInput &in) {
            in.Balance = M("20");
            in.Payments = {pay(QStringLiteral("02"), M("30"))};
        }) << "您的余额不足！";
        // The dialog still shows 100, so the check has to use the stored 50, which 60 from stored
        // value exceeds.
        QTest::newRow("stored value spent elsewhere meanwhile") << InputChange([](TSettleInput &in) {
            in.Balance = M("100"); // the member holds 50 by now
            in.BillMoney = M("80");
            in.Lines[0].NMoney = M("80");
            in.Payments = {pay(QStringLiteral("02"), M("60")), pay(QStringLiteral("01"), M("20"))};
        }) << "您的余额不足！";
        // A discount of 31 on 30.
        QTest::newRow("discount above the amount") << InputChange([](TSettleInput &in) { in.Discount = M("31"); })
                                                   << "优惠金额不能大于单据金额！";
        QTest::newRow("no mode") << InputChange([](TSettleInput &in) { in.Payments[0].CheckOutID.clear(); })
                                 << "请选择结算方式！";
        // A 5 discount makes 25 due while 30 stays in the list.
        QTest::newRow("list beyond what is due") << InputChange([](TSettleInput &in) {
            in.Discount = M("5");
        }) << "支付金额不能超过应付金额！";
        // A point per half yuan is below the minimum of 1 yuan per point.
        QTest::newRow("points need a whole yuan") << InputChange([](TSettleInput &in) { in.Settings.NMoneyToOne = 0.5; })
                                                  << "积分设置错误：多少元积一分不能小于1，不能结帐！";
        QTest::newRow("purchase without a code") << InputChange([](TSettleInput &in) {
            in.ReckonType = SettleKind::Purchase;
            in.BillNo.clear();
        }) << "单据编号不能为空！";
        // Stored value paid for an id with no member row.
        QTest::newRow("stored value of an unknown member") << InputChange([](TSettleInput &in) {
            in.CSID = QStringLiteral("NOSUCH");
            in.Balance = M("30");
            in.Payments = {pay(QStringLiteral("02"), M("30"))};
        }) << "会员 NOSUCH 不存在，不能结帐！";
        // A counter sale with no lines is refused like a purchase without lines.
        QTest::newRow("counter sale whose lines were cleared") << InputChange([](TSettleInput &in) {
            in.Lines.clear();
        }) << "单据没有商品明细，不能结帐！";
        // The whole input is checked, whoever calls: absurd numbers and names nobody knows.
        QTest::newRow("quantity not a number") << InputChange([](TSettleInput &in) { in.Lines[0].Num = std::nan(""); })
                                               << "第1行商品的数量无效（应大于0，不超过10000000，最多4位小数），不能结帐！";
        // NaN and infinity fail the same quantity check as a negative or over-precise quantity.
        QTest::newRow("infinite quantity") << InputChange([](TSettleInput &in) { in.Lines[0].Num = INFINITY; })
                                           << "第1行商品的数量无效（应大于0，不超过10000000，最多4位小数），不能结帐！";
        // Negative quantities are refused for purchases too; a purchase return is expressed by the
        // sign, with a positive quantity.
        QTest::newRow("negative purchase quantity") << InputChange([](TSettleInput &in) {
            in.ReckonType = SettleKind::Purchase;
            in.BillNo = QStringLiteral("CG2612140100002");
            in.Lines[0].Num = -3;
        }) << "第1行商品的数量无效（应大于0，不超过10000000，最多4位小数），不能结帐！";
        // 3.00001 has five decimals, one more than allowed.
        QTest::newRow("five decimals") << InputChange([](TSettleInput &in) { in.Lines[0].Num = 3.00001; })
                                       << "第1行商品的数量无效（应大于0，不超过10000000，最多4位小数），不能结帐！";
        QTest::newRow("zero conversion rate") << InputChange([](TSettleInput &in) { in.Lines[0].CRates = 0; })
                                              << "第1行商品的换算率无效，不能结帐！";
        QTest::newRow("negative price") << InputChange([](TSettleInput &in) { in.Lines[0].GoodsPrice = M("-10"); })
                                        << "第1行商品的单价无效，不能结帐！";
        // Lines summing to 29 against a bill of 30.
        QTest::newRow("bill not matching its lines") << InputChange([](TSettleInput &in) { in.Lines[0].NMoney = M("29"); })
                                                     << "单据金额30.00与商品明细的合计29.00不符，不能结帐！";
        // Bill, line and cash all agree on 20000000000, so it is the line amount check that
        // refuses it.
        QTest::newRow("absurd amount") << InputChange([](TSettleInput &in) {
            in.BillMoney = M("20000000000");
            in.Lines[0].NMoney = in.BillMoney;
            in.Payments = {pay(QStringLiteral("01"), in.BillMoney)};
        }) << "第1行商品的金额无效，不能结帐！";
        // Month 13 does not parse.
        QTest::newRow("unparseable date") << InputChange([](TSettleInput &in) { in.TransDate = QStringLiteral("2026-13-45"); })
                                          << "单据日期“2026-13-45”无效，不能结帐！";
        QTest::newRow("unknown goods") << InputChange([](TSettleInput &in) { in.Lines[0].GoodsID = QStringLiteral("NOGOODS"); })
                                       << "商品 NOGOODS 不存在，不能结帐！";
        QTest::newRow("unknown storage") << InputChange([](TSettleInput &in) { in.StorageID = QStringLiteral("999"); })
                                         << "仓库 999 不存在，不能结帐！";
        QTest::newRow("unknown member") << InputChange([](TSettleInput &in) { in.CSID = QStringLiteral("NOSUCH"); })
                                        << "会员 NOSUCH 不存在，不能结帐！";
        QTest::newRow("unknown supplier") << InputChange([](TSettleInput &in) {
            in.ReckonType = SettleKind::Purchase;
            in.BillNo = QStringLiteral("CG2612140100003");
            in.CSID = QStringLiteral("NOSUP");
        }) << "供货商 NOSUP 不存在，不能结帐！";
        QTest::newRow("unknown payment mode") << InputChange([](TSettleInput &in) { in.Payments[0].CheckOutID = QStringLiteral("99"); })
                                              << "结算方式 99 不存在，不能结帐！";
        QTest::newRow("purchase without lines") << InputChange([](TSettleInput &in) {
            in.ReckonType = SettleKind::Purchase;
            in.BillNo = QStringLiteral("CG2612140100001");
            in.Lines.clear();
        }) << "单据没有商品明细，不能结帐！";
    }
    void refused()
    {
        QFETCH(InputChange, change);
        QFETCH(QString, message);
        const QString gid = addGoods(10, M("1"));
        const QString mid = addMember(M("50"), 7, 7);
        TSettleInput in = input(SettleKind::PosSale, 1, mid);
        in.Balance = M("50");
        in.BillMoney = M("30");
        in.Lines = {line(gid, 3, M("10"), M("30"), 0)};
        in.Payments = {pay(QStringLiteral("01"), M("30"))};
        // The change is applied before the footprint, so a row that alters CSID still has its
        // footprint taken for the member made here.
        change(in);
        const QStringList before = footprint(gid, mid);
        try {
            // Each refusal must arrive as a TSettleError of kind Refused with the exact text; any
            // other exception ends the test.
            SaveSettlement(db(), in);
            QFAIL("the settlement was stored");
        } catch (const TSettleError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.failure(), TSettleFailure::Refused);
        }
        // Nothing changed in any table, and no transaction was left open.
        QCOMPARE(footprint(gid, mid), before);
        QVERIFY(!db().InTransaction());
    }

    // A statement failing half way leaves nothing: not the lines, stock, prices or points
    // written before it.
    void failingStatementLeavesNothing_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::newRow("purchase whose code is stored already") << true;
        QTest::newRow("sale whose second line fails") << false;
    }
    void failingStatementLeavesNothing()
    {
        QFETCH(bool, purchase);
        const QString gid = addGoods(10, M("2"));
        const QString partner = purchase ? addSupplier(M("50")) : addMember(M("50"), 5, 5, true);
        TSettleInput in = input(purchase ? SettleKind::Purchase : SettleKind::PosSale, 1, partner);
        // 50 from stored value and 10 in cash on a 60 bill, with 70 tendered and change to deposit
        // ticked, so a save touches nearly every footprint entry.
        in.Balance = M("50");
        in.BillMoney = M("60");
        in.Lines = {line(gid, 10, M("3"), M("30"), 0), line(gid, 10, M("3"), M("30"), 0)};
        in.Payments = {pay(QStringLiteral("02"), M("50")), pay(QStringLiteral("01"), M("10"))};
        in.Tendered = M("70");
        in.ChangeToDeposit = true;
        if (purchase) {
            in.BillNo = uid("CG");
            // The header is stored before the footprint is taken, so it counts in both snapshots.
            db().Exec(QStringLiteral("insert into transinfo(transcode,transtype) values(:c,'采购进货')"), {{"c", in.BillNo}});
        } else {
            in.Lines[1].GUinCode = QString(40, u'X'); // longer than the column
        }
        const QStringList before = footprint(gid, partner);
        try {
            SaveSettlement(db(), in);
            QFAIL("the settlement was stored");
        } catch (const TSettleError &e) {
            if (purchase) {
                // A taken code surfaces as CodeTaken, naming the code, not as a database failure.
                QCOMPARE(e.failure(), TSettleFailure::CodeTaken);
                QVERIFY2(e.message().contains(in.BillNo), qPrintable(e.message()));
            } else {
                QCOMPARE(e.failure(), TSettleFailure::Database);
                QVERIFY(e.message().startsWith(QStringLiteral("结帐失败，本次数据没有保存")));
            }
        }
        QCOMPARE(footprint(gid, partner), before);
        QVERIFY(!db().InTransaction());
        // the connection is fine for the next attempt
        in.Lines[1].GUinCode = gid + u'U';
        if (purchase)
            in.BillNo = uid("CG");
        QVERIFY(!SaveSettlement(db(), in).BillNo.isEmpty());
        // Purchase: 10 + 10 + 10 = 30. Sale: 10 − 10 − 10 = −10, so stock may go negative.
        QCOMPARE(stockOf(gid), purchase ? 30.0 : -10.0);
    }

    // Another workstation is saving and holds the same stock or balance row: this save waits
    // for it and, once its change is committed, is saved again on what it left; neither change
    // is lost and the cashier is not told to save again. When what it left no longer covers the
    // stored value the sale takes, the sale is refused with nothing of it kept.
    void concurrentUpdate_data()
    {
        QTest::addColumn<bool>("stockRow");
        QTest::addColumn<QString>("taken"); // what the other workstation takes from the balance
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("balance");
        // The other workstation takes 1 from stock and the sale takes 2, leaving 10 − 1 − 2 = 7;
        // balance 50 − 20 = 30.
        QTest::newRow("stock row") << true << QString() << true << 7.0 << QStringLiteral("30");
        // The other workstation takes 5 from the balance, leaving 50 − 5 − 20 = 25; stock 10 − 2 =
        // 8.
        QTest::newRow("member row") << false << QStringLiteral("5") << true << 8.0 << QStringLiteral("25");
        // The other workstation takes 40, leaving 10 for a 20 stored-value payment. The sale is
        // refused, so stock stays 10 and the balance 10.
        QTest::newRow("balance spent meanwhile") << false << QStringLiteral("40") << false << 10.0 << QStringLiteral("10");
    }
    void concurrentUpdate()
    {
        QFETCH(bool, stockRow);
        QFETCH(QString, taken);
        QFETCH(bool, saved);
        QFETCH(double, stock);
        QFETCH(QString, balance);
        const QString gid = addGoods(10, M("1"));
        const QString mid = addMember(M("50"), 0, 0);
        TSettleInput in = input(SettleKind::PosSale, 1, mid);
        // A given code, so the count by code below finds only this save's header.
        in.BillNo = uid("XSBUSY");
        in.Balance = M("50");
        in.BillMoney = M("20");
        in.Lines = {line(gid, 2, M("10"), M("20"), 0)};
        in.Payments = {pay(QStringLiteral("02"), M("20"))};

        QElapsedTimer timer;
        timer.start();
        // The constructor returns once the other transaction holds the row, so the save below
        // meets the lock.
        OtherWorkstation other(t->path(),
                               stockRow ? QStringLiteral("update GoodsStorageInfo set StorageCount=StorageCount-1 "
                                                         "where storageid='001' and goodsid=:g")
                                        : QStringLiteral("update memberinfo set balance=balance-:t where memid=:g"),
                               stockRow ? SqlArgs{{"g", gid}} : SqlArgs{{"g", mid}, {"t", taken}}, 1500);
        if (saved) {
            QCOMPARE(SaveSettlement(db(), in).BillNo, in.BillNo);
        } else {
            try {
                SaveSettlement(db(), in);
                QFAIL("a sale on a spent balance was saved");
            } catch (const TSettleError &e) {
                QCOMPARE(e.message(), QStringLiteral("您的余额不足！"));
            }
        }
        // The other workstation committed without a failure of its own.
        QCOMPARE(other.finish(), QString());
        // The wait must end well within a minute.
        QVERIFY(timer.elapsed() < 60000);
        QVERIFY(!db().InTransaction());
        QCOMPARE(countOf(QStringLiteral("select count(*) from transinfo where transcode=:c"), {{"c", in.BillNo}}), saved ? 1 : 0);
        QCOMPARE(stockOf(gid), stock);
        QCOMPARE(moneyOf(QStringLiteral("select balance from memberinfo where memid=:m"), {{"m", mid}}), M(balance));
    }

    // Two workstations with the same flag compute the same code at the same moment: the one
    // that stores second takes the next code instead of failing.
    void sameCodeFromAnotherWorkstation()
    {
        const QString gid = addGoods(10, M("1"));
        const QString mid = addMember(M("0"));
        TSettleInput in = input(SettleKind::PosSale, 1, mid);
        in.BillMoney = M("10");
        in.Lines = {line(gid, 1, M("10"), M("10"), 0)};
        in.Payments = {pay(QStringLiteral("01"), M("10"))};
        // The code the save would generate next; the other workstation inserts it and holds it
        // uncommitted for a second.
        const QString taken = NewTransCode(db(), QStringLiteral("XS"), QDate::currentDate());

        OtherWorkstation other(t->path(), QStringLiteral("insert into transinfo(transcode,transtype,csid) values(:c,'销售出库','OTHER')"),
                               {{"c", taken}}, 1000);
        const TSettleResult r = SaveSettlement(db(), in);
        QCOMPARE(other.finish(), QString());
        // The save moved on to the next sequence number.
        QCOMPARE(r.BillNo.right(3).toInt(), taken.right(3).toInt() + 1);
        QCOMPARE(db().Scalar(QStringLiteral("select csid from transinfo where transcode=:c"), {{"c", taken}}).toString(),
                 QStringLiteral("OTHER"));
        // The other header keeps its OTHER csid and gets none of this save's lines.
        QCOMPARE(countOf(QStringLiteral("select count(*) from transdetail where transcode=:c"), {{"c", taken}}), 0);
        QCOMPARE(countOf(QStringLiteral("select count(*) from transdetail where transcode=:c"), {{"c", r.BillNo}}), 1);
        QCOMPARE(stockOf(gid), 9.0);
        // 10 yuan at one point per yuan gives the new member 10 points.
        QCOMPARE(db().Scalar(QStringLiteral("select integral from memberinfo where memid=:m"), {{"m", mid}}).toInt(), 10);
    }

    void spendOverDiscount_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<Money>("threshold");
        QTest::addColumn<Money>("reduction");
        QTest::addColumn<bool>("perMultiple");
        QTest::addColumn<Money>("discount");
        // 250 holds 2 multiples of 100: 2 × 10 = 20.
        QTest::newRow("per multiple") << M("250") << M("100") << M("10") << true << M("20");
        // Granted once: 10, however many multiples.
        QTest::newRow("once") << M("250") << M("100") << M("10") << false << M("10");
        // 99 stays below 100.
        QTest::newRow("below the threshold") << M("99") << M("100") << M("10") << true << M("0");
        // Exactly 100 qualifies.
        QTest::newRow("exactly the threshold") << M("100") << M("100") << M("10") << false << M("10");
        // 199.5 counts as 200: 2 × 10.
        QTest::newRow("amounts rounded to whole yuan") << M("199.5") << M("100") << M("10") << true << M("20");
        // 2 ÷ 0.4 = 5 multiples × 0.1 = 0.5, so the threshold itself is not rounded.
        QTest::newRow("threshold under half a yuan") << M("2") << M("0.4") << M("0.1") << true << M("0.5");
    }
    void spendOverDiscount()
    {
        QFETCH(Money, amount);
        QFETCH(Money, threshold);
        QFETCH(Money, reduction);
        QFETCH(bool, perMultiple);
        QFETCH(Money, discount);
        QCOMPARE(SpendOverDiscount(amount, threshold, reduction, perMultiple), discount);
    }

    void spendOverRule_data()
    {
        QTest::addColumn<QString>("rules"); // begin|end|weekday ticked|members only|threshold|reduction|per multiple; ...
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<QString>("remark"); // empty: no rule applies
        QTest::addColumn<Money>("discount");
        // It began yesterday and ends today, so it still applies; 250 gives 2 × 10.
        QTest::newRow("ends today") << "-1|0|1|0|100|10|1" << false << "超额直减【满100.00直减10.00】" << M("20");
        // Ended yesterday.
        QTest::newRow("expired") << "-9|-1|1|0|100|10|1" << false << "" << M("0");
        QTest::newRow("members only, walk-in") << "-1|1|1|1|100|10|1" << true << "" << M("0");
        // Not per multiple, so 10.
        QTest::newRow("members only, member") << "-1|1|1|1|100|10|0" << false << "超额直减【满100.00直减10.00】" << M("10");
        // Today's weekday is unticked; the other six are ticked.
        QTest::newRow("not on this weekday") << "-1|1|0|0|100|10|1" << false << "" << M("0");
        // Both rules apply and the first inserted wins, giving 5 rather than 20.
        QTest::newRow("the older of two") << "-1|1|1|0|50|5|0;-1|1|1|0|100|10|1" << false << "超额直减【满50.00直减5.00】"
                                          << M("5");
        // 250 is under 300.
        QTest::newRow("threshold not reached") << "-1|1|1|0|300|10|1" << false << "" << M("0");
    }
    void spendOverRule()
    {
        QFETCH(QString, rules);
        QFETCH(bool, walkIn);
        QFETCH(QString, remark);
        QFETCH(Money, discount);
        const QDate today = QDate::currentDate();
        // Each row starts from an empty promotion table.
        db().Exec(QStringLiteral("delete from PromotionsInfo"));
        for (const QString &rule : rules.split(u';')) {
            // Fields as in the rules column: day offsets from today for begin and end, today's
            // weekday box, members only, threshold, reduction and per multiple.
            const QStringList f = rule.split(u'|');
            SqlArgs row{{"p1", QStringLiteral("超额直减")},
                        {"p2", NowText()},
                        {"p3", today.addDays(f[0].toInt()).toString(QStringLiteral("yyyy-MM-dd"))},
                        {"p4", today.addDays(f[1].toInt()).toString(QStringLiteral("yyyy-MM-dd"))},
                        {"p12", M(qPrintable(f[4]))},
                        {"p13", M(qPrintable(f[5]))},
                        {"p14", f[6].toInt()},
                        {"p15", f[3].toInt()}};
            // week_d gets day d of Qt's dayOfWeek (Monday 1). Only today's column takes the row's
            // flag; the rest get 1.
            for (int d = 1; d <= 7; ++d)
                row.add(QStringLiteral("p%1").arg(d + 4), (d == today.dayOfWeek()) ? f[2].toInt() : 1);
            db().Exec(QStringLiteral("insert into PromotionsInfo(transtype,transdate,begindate,enddate,week_1,week_2,week_3,"
                                     "week_4,week_5,week_6,week_7,sprice,nprice,beijian,remark,operid,iflag,ismem) "
                                     "values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,'','001',1,:p15)"),
                      row);
        }
        // Looks up a rule for 250, for a walk-in or a member.
        const std::optional<TSpendOver> so = FindSpendOver(db(), today, M("250"), walkIn);
        QCOMPARE(so.has_value(), !remark.isEmpty());
        if (!so)
            return;
        QCOMPARE(so->Remark, remark);
        QCOMPARE(so->Discount, discount);

        // The dialog takes it for counter documents only.
        TSettleSession counter(SettleKind::PosSale, M("250"), Money(), walkIn, settings(), modes(), QStringLiteral("01"));
        counter.Start(so);
        QCOMPARE(counter.Discount(), discount);
        // What is due becomes 250 less the discount, and Change 0 shows the opening amount equals
        // it.
        QCOMPARE(counter.PayMoney(), M("250") - discount);
        QCOMPARE(counter.SpendOverRemark(), remark);
        QCOMPARE(counter.Change(), Money());
        // A sale document ignores the rule.
        TSettleSession document(SettleKind::Sale, M("250"), Money(), walkIn, settings(), modes(), QStringLiteral("01"));
        document.Start(so);
        QCOMPARE(document.Discount(), Money());
        QCOMPARE(document.PayMoney(), M("250"));
    }

    // The dialog's arithmetic as the operator enters payments. Steps: "mode:amount" enters an
    // amount in a mode, "F12:amount" grants a discount, "F8" resets.
    void session_data()
    {
        QTest::addColumn<int>("kindNumber");
        QTest::addColumn<Money>("bill");
        QTest::addColumn<Money>("balance");
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("list");
        QTest::addColumn<Money>("tendered");
        QTest::addColumn<Money>("change");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        // 10 + 3 in cash merge into one row of 13, with 5 by card; 18 tendered on 30 gives −12.
        QTest::newRow("mixed modes") << 0 << M("30") << M("0") << false << "01:10;03:5;01:3" << "现金=13;银行卡=5" << M("18")
                                     << M("-12") << "01" << "";
        // 100 in cash lists 68.50 and gives 31.50 change.
        QTest::newRow("cash beyond the amount is change") << 0 << M("68.5") << M("0") << false << "01:100" << "现金=68.5"
                                                          << M("100") << M("31.5") << "01" << "";
        // The mode is refused, and the opening cash amount of 30 leaves change 0.
        QTest::newRow("walk-in cannot use stored value") << 0 << M("30") << M("50") << true << "02:10" << "" << M("0")
                                                         << M("0") << "01" << "不能使用该支付类型！";
        // A member with balance 0 cannot choose stored value.
        QTest::newRow("no balance, no stored value") << 2 << M("30") << M("0") << false << "02:10" << "" << M("0") << M("0")
                                                     << "01" << "您的余额不足，不能使用该支付类型！";
        // A purchase with a prepayment opens in mode 02 with the 50 balance pending: 50 − 80 =
        // −30.
        QTest::newRow("stored value opens a purchase") << 4 << M("80") << M("50") << false << "" << "" << M("0")
                                                       << M("-30") << "02" << "";
        // A second 30 would bring stored value to 60, past the 50 balance. It stays pending, so
        // change is 30 + 30 − 80 = −20.
        QTest::newRow("stored value counts earlier rows") << 0 << M("80") << M("50") << false << "02:30;02:30"
                                                          << "储值卡/预付款=30" << M("30") << M("-20") << "02"
                                                          << "您的余额不足！";
        // Stored value is listed only up to the 30 due, so there is no change.
        QTest::newRow("stored value gives no change") << 0 << M("30") << M("100") << false << "02:50" << "储值卡/预付款=30"
                                                      << M("30") << M("0") << "02" << "";
        // Kind 5 opens in cash on the whole 80, not in stored value, so change is 0.
        QTest::newRow("returns do not open on stored value") << 5 << M("80") << M("50") << false << "" << "" << M("0")
                                                             << M("0") << "01" << "";
        // A 10 discount makes 90 due, which is then paid in cash.
        QTest::newRow("discount then cash") << 2 << M("100") << M("0") << false << "F12:10;01:90" << "现金=90" << M("90")
                                            << M("0") << "01" << "";
        QTest::newRow("discount above the amount") << 2 << M("100") << M("0") << false << "F12:120" << "" << M("0")
                                                   << M("0") << "01" << "优惠金额不能大于单据金额！";
        // F8 empties the list and leaves nothing pending: −30.
        QTest::newRow("reset") << 0 << M("30") << M("0") << false << "01:10;F8" << "" << M("0") << M("-30") << "01" << "";
    }
    void session()
    {
        QFETCH(int, kindNumber);
        const auto kind = static_cast<SettleKind>(kindNumber);
        QFETCH(Money, bill);
        QFETCH(Money, balance);
        QFETCH(bool, walkIn);
        QFETCH(QString, steps);
        QFETCH(QString, list);
        QFETCH(Money, tendered);
        QFETCH(Money, change);
        QFETCH(QString, mode);
        QFETCH(QString, message);

        TSettleSession s(kind, bill, balance, walkIn, settings(), modes(), QStringLiteral("01"));
        s.Start();
        QString last;
        // SkipEmptyParts lets an empty steps string mean no step at all.
        for (const QString &step : steps.split(u';', Qt::SkipEmptyParts)) {
            const QString key = step.section(u':', 0, 0);
            const Money amount = Money::fromString(step.section(u':', 1));
            QString msg;
            // The amount is set and entered only when SelectMode accepts the mode; a refusal
            // leaves the pending amount as it was.
            if (key == QLatin1String("F8"))
                s.Reset();
            else if (key == QLatin1String("F12"))
                msg = s.SetDiscount(amount);
            else if ((msg = s.SelectMode(key)).isEmpty()) {
                s.SetPayMoney(amount);
                msg = s.Enter().Message;
            }
            // last keeps the latest non-empty message, so a later successful step does not clear
            // it.
            if (!msg.isEmpty())
                last = msg;
        }
        QStringList rows;
        for (const TSettlePayment &p : s.Payments())
            rows << p.CheckOutName + u'=' + p.Amount.toString();
        QCOMPARE(rows.join(u';'), list);
        QCOMPARE(s.Tendered(), tendered);
        QCOMPARE(s.Change(), change);
        QCOMPARE(s.ModeID(), mode);
        QCOMPARE(last, message);
        // Whatever was entered, the list never exceeds what is due.
        QVERIFY(s.ListTotal() <= s.Due());
    }

    // The owing and deposit boxes, and what "确定" checks before the save.
    void sessionBoxes()
    {
        TSettleSettings st = settings();
        st.AllowArrearsReckon = true;
        TSettleSession s(SettleKind::Sale, M("50"), Money(), false, st, modes(), QStringLiteral("01"));
        s.Start();
        // 30 pending on 50 due: the member may owe, and there is no change to deposit.
        s.SetPayMoney(M("30"));
        QVERIFY(s.ArrearsEnabled());
        QVERIFY(!s.DepositEnabled());
        // Refused while 20 is unpaid, but the pending 30 is moved into the list first.
        QCOMPARE(s.PrepareSave(), QStringLiteral("还没有完成付款，不能结帐！"));
        QCOMPARE(s.Tendered(), M("30")); // the pending amount went into the list
        QVERIFY(s.SetArrears(true));
        // Ticking the arrears box lets it through.
        QCOMPARE(s.PrepareSave(), QString());
        TSettleInput in;
        s.FillInput(in);
        // FillInput brings no lines; one line of 5 × 10 matches the 50 bill.
        in.Lines = {line(QStringLiteral("G1"), 5, M("10"), M("50"), 0)};
        QCOMPARE(in.Payments.size(), 1);
        QVERIFY(in.Arrears);
        // 30 paid on 50.
        QCOMPARE(in.Change(), M("-20"));
        QVERIFY(!CheckSettleInput(in));

        // Another 30 brings 60 on 50, so 10 change, which may now go to a deposit.
        s.SetPayMoney(M("30"));
        QVERIFY(s.DepositEnabled());
        QVERIFY(s.SetDeposit(true));
        // The change label turns into the deposit label.
        QCOMPARE(s.ChangeLabel(), QStringLiteral("预    付："));
        QCOMPARE(s.PrepareSave(), QString());
        QCOMPARE(s.Change(), M("10"));

        // A walk-in member can neither deposit 10 of change nor owe 40.
        TSettleSession walkIn(SettleKind::PosSale, M("50"), Money(), true, st, modes(), QStringLiteral("01"));
        walkIn.Start();
        walkIn.SetPayMoney(M("60"));
        QVERIFY(!walkIn.DepositEnabled());
        walkIn.SetPayMoney(M("10"));
        QVERIFY(!walkIn.ArrearsEnabled());
        QVERIFY(!walkIn.SetArrears(true));

        // With no modes and no default, Enter asks for a mode and moves focus to the mode box.
        TSettleSession none(SettleKind::PosSale, M("50"), Money(), false, st, {}, QString());
        none.Start();
        const TSettleSession::Outcome o = none.Enter();
        QCOMPARE(o.Message, QStringLiteral("请选择结算方式！"));
        QVERIFY(o.FocusMode);
    }

    void receiptValues()
    {
        const QString gid = addGoods(10, M("1"));
        // Starts with 100 points; the 30 bill earns 30.
        const QString mid = addMember(M("0"), 100, 100);
        TSettleInput in = input(SettleKind::PosSale, 1, mid);
        in.Settings.AllowArrearsReckon = true;
        in.Arrears = true;
        in.BillMoney = M("30");
        in.Lines = {line(gid, 3, M("10"), M("30"), 0)};
        // 25 in cash on 30 leaves 5 owed.
        in.Payments = {pay(QStringLiteral("01"), M("25"))};
        in.Remark = QStringLiteral(" 小票 ");
        const TSettleResult r = SaveSettlement(db(), in);
        TSettleReceiptContext ctx;
        ctx.PrintStyle = 1;
        ctx.CurIntegral = 100;
        ctx.MemName = QStringLiteral("王五");
        ctx.OperName = QStringLiteral("系统管理员");
        ctx.SmallTitle = QStringLiteral("欢迎/光临");
        const QVariantMap v = SettleReceiptValues(db(), in, r, ctx);
        QCOMPARE(v.value(QStringLiteral("单据名称")).toString(), QStringLiteral("销售出库单"));
        // A slash in the title becomes a line break.
        QCOMPARE(v.value(QStringLiteral("标题")).toString(), QStringLiteral("欢迎\n光临"));
        QCOMPARE(v.value(QStringLiteral("会员名称")).toString(), QStringLiteral("王五 [%1]").arg(mid));
        QCOMPARE(v.value(QStringLiteral("销售单号")).toString(), r.BillNo);
        QCOMPARE(v.value(QStringLiteral("收银员")).toString(), QStringLiteral("系统管理员"));
        // ctx.CurIntegral of 100 plus the 30 earned.
        QCOMPARE(v.value(QStringLiteral("当前积分")).toInt(), 130);
        QCOMPARE(v.value(QStringLiteral("本次积分")).toInt(), 30);
        // This member is new, so the total owed is just this bill's 5.
        QCOMPARE(v.value(QStringLiteral("累计欠款")).value<Money>(), M("5"));
        QCOMPARE(v.value(QStringLiteral("本单欠款")).value<Money>(), M("5"));
        QCOMPARE(v.value(QStringLiteral("经办人")).toString(), QStringLiteral("张三"));
        QCOMPARE(v.value(QStringLiteral("联系电话")).toString(), QStringLiteral("13800000000"));
        QCOMPARE(v.value(QStringLiteral("联系地址")).toString(), QStringLiteral("东街1号"));
        // The receipt remark is trimmed, while 备注信息 keeps the input's spaces.
        QCOMPARE(v.value(QStringLiteral("小票备注")).toString(), QStringLiteral("小票"));
        QCOMPARE(v.value(QStringLiteral("备注信息")).toString(), QStringLiteral(" 小票 "));
    }
};

// Runs the tests without a GUI application; the moc include is needed because TestSettle, with
// Q_OBJECT, is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettle)
#include "tst_settle.moc"
