// vona-bench: the store's hot paths on a store-sized database made by vona-benchgen.
//   vona-bench [benchmark flags] [path.fdb]     (or the path in VONA_BENCH_DB)
// With VONA_BENCH_SERVER=host/port (and VONA_BENCH_PASSWORD, SYSDBA's password there) the same
// file is opened through that Firebird server instead of the embedded engine.
// Every save really commits, so each run leaves its documents in the database; they are
// a few hundred among 200 000 and change nothing measurable.
#include "SettleRules.h"
#include "StatisticsRules.h"
#include "StockReportRules.h"
#include "pShift.h"
#include "StorageRules.h"
#include "StockRules.h"
#include "PayRules.h"
#include "TransQueryRules.h"
#include "pWorkContext.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pPromotion.h"
#include "pSchema.h"
#include "pSearchIndex.h"
#include "GoodsRules.h"
#include "PosRules.h"
#include "OutboxRules.h"
#include "GridModel.h"

#include "ImportRules.h"
#include "MemCardRules.h"
#include "MemberRules.h"
#include "pCommon.h"
#include "pLedger.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include "FbConnection.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

const QString Conn = QStringLiteral("bench");
TDBOperator Db;
QString Target;        // what every connection of the run attaches
QString TargetUser, TargetPassword;

void OpenBenchDatabase(const QString &conn)
{
    if (TargetPassword.isEmpty())
        OpenDatabase(conn, Target);
    else
        OpenDatabase(conn, Target, TargetUser, TargetPassword);
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A code no document has: the benchmark's own prefix, the start of the run and a counter.
QString FreshCode(const QString &prefix)
{
    static const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36).toUpper();
    static int n = 0;
    return prefix + run + u'-' + QString::number(++n);
}

struct GoodsRow {
    QString goodsID, guincode;
    Money cost, inprice, saleprice;
};

// `count` goods in use that keep stock, spread over the whole catalogue.
QList<GoodsRow> SomeGoods(int count, int offset)
{
    const RowSet rs = Db.Query(QStringLiteral(
        "select first 4000 T1.goodsid,T3.guincode,T1.costprice,T3.inprice,T3.saleprice1 from goodsinfo T1 "
        "join goodsunitdetail T3 on T1.goodsid=T3.goodsid where T1.isstorage=1 and T1.isstop=0 and T3.isbase=1 "
        "order by T1.goodsid"));
    QList<GoodsRow> out;
    const int step = int(rs.count()) / count;
    for (int i = 0; i < count && i * step + offset < rs.count(); ++i) {
        const int r = i * step + offset;
        out.append({rs.text(r, QStringLiteral("goodsid")), rs.text(r, QStringLiteral("guincode")),
                    Money::fromVariant(rs.value(r, QStringLiteral("costprice"))),
                    Money::fromVariant(rs.value(r, QStringLiteral("inprice"))),
                    Money::fromVariant(rs.value(r, QStringLiteral("saleprice1")))});
    }
    if (out.size() < count)
        throw std::runtime_error("the database holds too few goods; make it with vona-benchgen");
    return out;
}

TSettleInput PurchaseInput(int lines)
{
    TSettleInput in;
    in.ReckonType = SettleKind::Purchase;
    in.Sign = 1;
    in.StorageID = QStringLiteral("001");
    in.CSID = QStringLiteral("002");
    in.StaffID = QStringLiteral("01");
    in.OperID = QStringLiteral("001");
    in.LocalFlag = QStringLiteral("01");
    for (const GoodsRow &g : SomeGoods(lines, 0)) {
        TSettleLine l;
        l.GoodsID = g.goodsID;
        l.GUinCode = g.guincode;
        l.CRates = 1;
        l.CostPrice = g.cost;
        l.GoodsPrice = g.inprice;
        l.RePrice = g.inprice;
        l.Num = 10;
        l.NMoney = g.inprice * 10;
        in.Lines.append(l);
        in.BillMoney += l.NMoney;
    }
    in.Payments.append({QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, QString()});
    return in;
}

void BM_SavePurchase50(benchmark::State &state)
{
    TSettleInput in = PurchaseInput(50);
    for (auto _ : state) {
        in.TransDate = Now();
        in.BillNo = FreshCode(QStringLiteral("CGB"));
        try {
            SaveSettlement(Db, in);
        } catch (const TSettleError &e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
    }
}

// The same rows written and changed as the save above, by statements prepared once per save
// and bound by position, with none of the save's reads: what a hand-written save could at best
// cost.
void BM_DirectPurchase50(benchmark::State &state)
{
    const TSettleInput in = PurchaseInput(50);
    TFbConnection &db = *TFbConnection::find(Conn);
    // the attachment prepares each statement once and keeps it
    auto prepare = [](const QString &sql) { return sql; };
    auto run = [&db](const QString &sql, const QVariantList &values) {
        QVariantList text;
        for (const QVariant &v : values)
            text << (v.isNull() ? QVariant() : QVariant(v.toString()));
        db.execute(sql, text, false);
    };
    const QVariant null(QMetaType::fromType<QString>());
    for (auto _ : state) {
        const QString code = FreshCode(QStringLiteral("CGD"));
        const QString when = Now();
        try {
            db.begin();
            const QString detail = prepare(QStringLiteral(
                "insert into transdetail(transcode,guincode,goodsid,goodscost,goodsprice,rebate,reprice,num,factnum,"
                "nmoney,gremark,iszs,serialno,batchno,scdate) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            const QString inprice = prepare(QStringLiteral("update goodsunitdetail set Inprice=? where guincode=?"));
            const QString cost = prepare(QStringLiteral("update goodsinfo set costprice=? where goodsid=?"));
            const QString stock = prepare(QStringLiteral(
                "update GoodsStorageInfo set StorageCount=StorageCount+? where storageid=? and goodsid=?"));
            const QString head = prepare(QStringLiteral(
                "insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,paidmoney,"
                "offersmoney,remark,ioflag,fromflag,sourcecode,operid,IsVerify) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            const QString money = prepare(QStringLiteral(
                "insert into TransMoneyList(transcode,checkoutID,CheckOutMoney,paycode,eventdate,tmlRemark) "
                "values(?,?,?,?,?,?)"));
            const QString log = prepare(QStringLiteral("insert into syslog(eventdate,operid,context) values(?,?,?)"));
            for (const TSettleLine &l : in.Lines) {
                const double fact = l.Num * l.CRates;
                run(detail, {code, l.GUinCode, l.GoodsID, l.CostPrice.toString(), l.GoodsPrice.toString(), 1,
                             l.GoodsPrice.toString(), l.Num, fact, l.NMoney.toString(), QString(), 0, null, null, null});
                run(inprice, {l.GoodsPrice.toString(), l.GUinCode});
                run(cost, {l.CostPrice.toString(), l.GoodsID});
                run(stock, {fact, in.StorageID, l.GoodsID});
            }
            run(head, {code, QStringLiteral("采购进货"), when, in.StorageID, in.CSID, in.StaffID, in.BillMoney.toString(),
                       in.BillMoney.toString(), QStringLiteral("0"), QString(), 1, in.LocalFlag, null, in.OperID, 1});
            run(money, {code, QStringLiteral("01"), in.BillMoney.toString(), null, when, QString()});
            run(log, {when, in.OperID, QStringLiteral("采购进货,单号：") + code});
            db.commit();
        } catch (const std::exception &e) {
            db.rollback();
            state.SkipWithError(e.what());
            break;
        }
    }
}

// Sales codes are generated per day and workstation flag, 999 a day at most, so the benchmark
// moves to a flag of its own whenever one is used up, and starts each run past the flags
// earlier runs on this database used today.
QString NextBenchFlag()
{
    static int n = 0;
    for (;;) {
        const int i = n++;
        const QString flag = QStringLiteral("B") + QChar(u'A' + (i / 26) % 26) + QChar(u'A' + i % 26);
        if (i >= 26 * 26 - 1)
            return flag;
        const bool used = Db.Scalar(QStringLiteral("select count(*) from transinfo where fromflag=:f and transdate>=:d"),
                                    SqlArgs{{"f", flag}, {"d", QDate::currentDate().toString(Qt::ISODate)}})
                              .toInt()
            > 0;
        if (!used)
            return flag;
    }
}

void BM_SaveMemberSale5(benchmark::State &state)
{
    const RowSet mem = Db.Query(QStringLiteral(
        "select first 1 memid,balance from memberinfo where isdef=0 and AutoUpgrade=1 order by memid"));
    if (mem.isEmpty()) {
        state.SkipWithError("no member in the database");
        return;
    }
    TSettleInput in;
    in.ReckonType = SettleKind::PosSale;
    in.Sign = 1;
    in.StorageID = QStringLiteral("001");
    in.CSID = mem.text(0, QStringLiteral("memid"));
    in.Balance = Money::fromVariant(mem.value(0, QStringLiteral("balance")));
    in.StaffID = QStringLiteral("01");
    in.OperID = QStringLiteral("001");
    in.Settings.SaleIntegral = true;
    in.Settings.NMoneyToOne = 1;
    for (const GoodsRow &g : SomeGoods(5, 7)) {
        TSettleLine l;
        l.GoodsID = g.goodsID;
        l.GUinCode = g.guincode;
        l.CostPrice = g.cost;
        l.GoodsPrice = g.saleprice;
        l.RePrice = g.saleprice;
        l.Rebate = 1;
        l.Num = 2;
        l.NMoney = g.saleprice * 2;
        l.Integral = 0;
        in.Lines.append(l);
        in.BillMoney += l.NMoney;
    }
    in.Payments.append({QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, QString()});
    static QString flag = NextBenchFlag();
    // Saves on the flag, and once more on a fresh one when the flag's codes of today are used up.
    const auto save = [&]() -> std::optional<QString> {
        for (int attempt = 0;; ++attempt) {
            in.TransDate = Now();
            in.LocalFlag = flag;
            HostState().CurLocalFlag = flag;
            try {
                SaveSettlement(Db, in);
                return std::nullopt;
            } catch (const TSettleError &e) {
                if (attempt > 0)
                    return e.message();
                flag = NextBenchFlag();
            }
        }
    };
    // A case that cannot save is skipped before its timing loop: the benchmark library reports
    // it (an error inside the loop of a repeated case left it nothing to aggregate).
    if (const auto failed = save()) {
        state.SkipWithError(qPrintable(*failed));
        return;
    }
    int failures = 0;
    for (auto _ : state) {
        if (save())
            ++failures;
    }
    state.counters["failed"] = failures;
}

// Counter sales at one counter, or at four at once: each counter on an attachment of its own
// with its own workstation flag, selling the same five goods (or, `spread`, five goods of its
// own) to its own member. Reported as sales per second (items_per_second, real time).
void BM_CounterSales(benchmark::State &state, bool spread)
{
    static std::once_flag prepared;
    static QList<GoodsRow> shared;
    static QStringList members;
    std::call_once(prepared, [] {
        shared = SomeGoods(5, 11);
        const RowSet rs = Db.Query(QStringLiteral("select first 8 memid from memberinfo where isdef=0 order by memid desc"));
        for (int i = 0; i < rs.count(); ++i)
            members << rs.text(i, QStringLiteral("memid"));
    });
    static std::atomic<int> counters{0};
    const int me = counters++;
    if (members.size() <= state.thread_index()) {
        state.SkipWithError("too few members in the database");
        return;
    }
    const QString conn = QStringLiteral("bench-counter-%1").arg(me);
    TDBOperator db;
    try {
        OpenBenchDatabase(conn);
    } catch (const DbError &e) {
        state.SkipWithError(qPrintable(e.message()));
        return;
    }
    db.setConnectionName(conn);
    TSettleInput in;
    in.ReckonType = SettleKind::PosSale;
    in.StorageID = QStringLiteral("001");
    in.CSID = members[state.thread_index()];
    in.StaffID = QStringLiteral("01");
    in.OperID = QStringLiteral("001");
    in.LocalFlag = QStringLiteral("C") + QChar(u'A' + (me / 26) % 26) + QChar(u'A' + me % 26);
    QList<GoodsRow> goods = shared;
    if (spread) {
        static std::mutex reading;
        const std::lock_guard lock(reading);
        goods = SomeGoods(5, 100 + 37 * state.thread_index());
    }
    for (const GoodsRow &g : goods) {
        TSettleLine l;
        l.GoodsID = g.goodsID;
        l.GUinCode = g.guincode;
        l.CostPrice = g.cost;
        l.GoodsPrice = g.saleprice;
        l.RePrice = g.saleprice;
        l.Num = 1;
        l.NMoney = g.saleprice;
        l.Integral = 0;
        in.Lines.append(l);
        in.BillMoney += l.NMoney;
    }
    in.Payments.append({QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, QString()});
    int retries = 0;
    for (auto _ : state) {
        in.TransDate = Now();
        for (int attempt = 0;; ++attempt) {
            try {
                SaveSettlement(db, in);
                break;
            } catch (const TSettleError &e) {
                // another counter was saving the same goods: the cashier presses save again
                if (e.failure() != TSettleFailure::Busy || attempt > 50) {
                    state.SkipWithError(qPrintable(e.message()));
                    break;
                }
                ++retries;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["retries"] = benchmark::Counter(retries, benchmark::Counter::kAvgThreads);
    CloseDatabase(conn);
}

// The purchase form's goods look-up for two typed initials, as the operator sees it: the
// rows the pop-up grid offers.
void BM_GoodsLookup2(benchmark::State &state, const QString &text)
{
    qint64 rows = 0;
    for (auto _ : state) {
        const RowSet rs = LookupGoods(Db, text, StockLookupLimit);
        rows = rs.count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// ---- The in-memory search ----------------------------------------------------------------

// Reading the catalogue into the index.
void BM_GoodsIndexBuild(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        TGoodsIndex ix;
        ix.Load(Db);
        bytes = ix.MemoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

// The index's answer alone (the purchase look-up's rule and limit), once it is built.
void BM_GoodsIndexFind(benchmark::State &state, const QString &text)
{
    qint64 rows = 0;
    (void)WithGoodsIndex(Db, [&](const TGoodsIndex &ix) {
        for (auto _ : state) {
            TGoodsIndex::Query q;
            q.Text = text;
            q.Keep = [&ix](int g, int) { return ix.IsStorage(g) == 1 && ix.IsStop(g) == 0; };
            q.Limit = StockLookupLimit;
            rows = ix.Find(q).size();
            benchmark::DoNotOptimize(rows);
        }
    });
    state.counters["rows"] = double(rows);
}

// The front counter: a full barcode scanned, the goods read for the line.
void BM_CounterScan(benchmark::State &state)
{
    const QString barcode = Db.Scalar(QStringLiteral(
        "select first 1 skip 5000 barcode from goodsunitdetail where barcode is not null order by ID")).toString();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindSaleGoods(Db, barcode, QStringLiteral("001")).size());
}

// The counter's look-up by two initials (every unit of every match, as the pick list shows).
void BM_CounterLookup(benchmark::State &state, const QString &text)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = FindSaleGoods(Db, text, QStringLiteral("001")).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The goods list as it opens: the first page of every goods item.
void BM_GoodsListFirstPage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchGoods(Db, QString(), CategoryFilter(QString()), TGoodsState::All, TRowPage{0, 200}).count());
}

// What a first search waits for while the index is still being read in the background: the
// same answers by statement (the goods list's first page with its count; the purchase look-up).
void BM_FirstSearchWhileReading(benchmark::State &state, const QString &text)
{
    qint64 rows = 0;
    for (auto _ : state) {
        if (text.isEmpty()) {
            rows = CountGoodsByStatement(Db, text, CategoryFilter(QString()), TGoodsState::All);
            benchmark::DoNotOptimize(SearchGoodsByStatement(Db, text, CategoryFilter(QString()), TGoodsState::All, TRowPage{0, 200}).count());
        } else {
            rows = LookupGoodsByStatement(Db, text, StockLookupLimit).count();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The member index's answer for a fragment (card number, name, initials, telephone, card id).
void BM_MemberIndexFind(benchmark::State &state, const QString &text)
{
    qint64 rows = 0;
    (void)WithMemberIndex(Db, [&](const TMemberIndex &ix) {
        for (auto _ : state) {
            rows = ix.Find(text, {TMemberIndex::MemID, TMemberIndex::MemName, TMemberIndex::SimpleCode, TMemberIndex::Tel,
                                  TMemberIndex::CardID},
                           {true, true}, {}, 0, 1001)
                       .size();
            benchmark::DoNotOptimize(rows);
        }
    });
    state.counters["rows"] = double(rows);
}

// The document query as the screen opens it: the first page of 200 documents and the footer's
// totals of the whole list, for purchases of the month of the newest document and for every
// purchase in the database.
void BM_QueryTrans(benchmark::State &state, bool all)
{
    const QString newest = Db.Scalar(QStringLiteral("select max(transdate) from transinfo where transtype starting with '采购'")).toString();
    const QDate day = QDate::fromString(newest.left(10), QStringLiteral("yyyy-MM-dd"));
    TTransFilter f;
    f.Family = TTransFamily::Purchase;
    f.From = all ? QDate(1900, 1, 1) : QDate(day.year(), day.month(), 1);
    f.To = all ? QDate(9999, 12, 31) : f.From.addMonths(1).addDays(-1);
    f.ShopID = QStringLiteral("001");
    qint64 rows = 0;
    for (auto _ : state) {
        const RowSet first = QueryTransDocs(Db, f, TRowPage{0, 200});
        rows = first.count() < 200 ? first.count() : TransDocsSummary(Db, f).Count;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The sales query as it opens (today's documents, the member box) and a member found by a
// typed fragment in its box.
void BM_QueryTransSalesOpen(benchmark::State &state, const QString &typed)
{
    TTransFilter f;
    f.Family = TTransFamily::Sale;
    f.From = QDate::currentDate();
    f.To = f.From;
    f.ShopID = QStringLiteral("001");
    qint64 rows = 0;
    for (auto _ : state) {
        const RowSet partners = TransPartners(Db, TTransFamily::Sale, typed);
        const RowSet first = QueryTransDocs(Db, f, TRowPage{0, 200});
        rows = partners.count();
        benchmark::DoNotOptimize(first.count());
    }
    state.counters["members"] = double(rows);
}

// Scrolling deep into every purchase of the shop: the page of 200 after the 30 000th document,
// read on from that document as the screen does.
void BM_QueryTransDeepPage(benchmark::State &state)
{
    TTransFilter f;
    f.Family = TTransFamily::Purchase;
    f.From = QDate(1900, 1, 1);
    f.To = QDate(9999, 12, 31);
    f.ShopID = QStringLiteral("001");
    const RowSet at = QueryTransDocs(Db, f, TRowPage{29999, 1});
    const TTransDocKey key{at.text(0, QStringLiteral("transdate")), at.text(0, QStringLiteral("transcode"))};
    qint64 rows = 0;
    for (auto _ : state) {
        rows = QueryTransDocsAfter(Db, f, key, 200).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The open documents of the supplier with the most of them, oldest first (the summary payment).
void BM_PartnerOpenDocs(benchmark::State &state)
{
    const RowSet top = Db.Query(QStringLiteral(
        "select first 1 csid,count(*) from transinfo where transtype starting with '采购' "
        "and transmoney-paidmoney-offersmoney<>0 group by csid order by 2 desc"));
    const QString csid = top.isEmpty() ? QString() : top.text(0, QStringLiteral("csid"));
    qint64 rows = 0;
    for (auto _ : state) {
        rows = PartnerOpenDocuments(Db, TTransFamily::Purchase, csid).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Removing a 20-line purchase with every effect reversed; the save before it is not timed.
void BM_RemovePurchase20(benchmark::State &state)
{
    TSettleInput in = PurchaseInput(20);
    TWorkContext ctx;
    ctx.OperID = QStringLiteral("001");
    for (auto _ : state) {
        state.PauseTiming();
        in.TransDate = Now();
        in.BillNo = FreshCode(QStringLiteral("CGR"));
        try {
            SaveSettlement(Db, in);
        } catch (const TSettleError &e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
        state.ResumeTiming();
        RemoveTransDocument(Db, ctx, in.BillNo, QStringLiteral("bench"));
    }
}

// ---- Promotions at the counter -------------------------------------------------------------
// 1 000 rules in force at once: 600 special prices on goods units, 300 category rates spread over
// a three-level category tree, 100 whole-store rates, all running today and now, with the
// member's level and own rates too; a line is priced against all of them.
TPromoRules ThousandRules(const QDate &day)
{
    TPromoRules rules;
    rules.Day = day;
    for (int a = 1; a <= 10; ++a) {
        const QString top = QStringLiteral("%1").arg(a, 2, 10, QChar(u'0'));
        rules.CategoryParent.insert(top, QStringLiteral("0"));
        for (int b = 1; b <= 10; ++b) {
            const QString mid = top + QStringLiteral("%1").arg(b, 2, 10, QChar(u'0'));
            rules.CategoryParent.insert(mid, top);
            for (int c = 1; c <= 10; ++c)
                rules.CategoryParent.insert(mid + QStringLiteral("%1").arg(c, 2, 10, QChar(u'0')), mid);
        }
    }
    const QStringList cats = rules.CategoryParent.keys();
    TPromoRule base;
    base.BeginDate = day.addDays(-1);
    base.EndDate = day.addDays(30);
    base.Weekdays.fill(true);
    base.BeginTime = QTime(0, 0, 0);
    base.EndTime = QTime(23, 59, 59);
    int id = 0;
    for (int i = 0; i < 600; ++i) {
        TPromoRule r = base;
        r.ID = ++id;
        r.TransType = PromoFamilyGoods;
        r.GoodsID = QStringLiteral("G%1").arg(i * 7 % 1000);
        r.GUinCode = r.GoodsID + QStringLiteral("01");
        r.NPrice = Money::fromYuan(9);
        r.BeginTime = r.EndTime = QTime();
        rules.add(r);
    }
    for (int i = 0; i < 300; ++i) {
        TPromoRule r = base;
        r.ID = ++id;
        r.TransType = PromoFamilyCategory;
        r.GoodsID = cats[(i * 37) % cats.size()];
        r.Rate = 0.8 + (i % 20) / 100.0;
        rules.add(r);
    }
    for (int i = 0; i < 100; ++i) {
        TPromoRule r = base;
        r.ID = ++id;
        r.TransType = PromoFamilyWhole;
        r.Rate = 0.9 + (i % 10) / 100.0;
        r.MembersOnly = i % 2 == 1;
        rules.add(r);
    }
    return rules;
}

void BM_PromoLinePrice1000(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTime();
    const TPromoRules rules = ThousandRules(now.date());
    const QStringList cats = rules.CategoryParent.keys();
    QList<TPriceGoods> goods;
    for (int i = 0; i < 1000; ++i) {
        TPriceGoods g;
        g.GoodsID = QStringLiteral("G%1").arg(i);
        g.GUinCode = g.GoodsID + QStringLiteral("01");
        g.CategoryID = cats[(i * 13) % cats.size()];
        g.Retail = g.ListPrice = Money::fromYuan(10 + i % 50);
        goods.append(g);
    }
    TPriceCustomer member;
    member.Member = true;
    member.LevelRate = 0.95;
    member.MemberRate = 0.98;
    qsizetype i = 0;
    for (auto _ : state) {
        const TLinePrice p = BestLinePrice(rules, goods[i++ % goods.size()], member, now);
        benchmark::DoNotOptimize(p.Price);
    }
    state.counters["rules"] = double(rules.count());
}

// Reading the rules of the day back, as the counter does once a minute: 1 000 rows put into
// the database inside a transaction that is rolled back afterwards.
void BM_PromoLoadRules1000(benchmark::State &state)
{
    const QDate today = QDate::currentDate();
    const QString d0 = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString d1 = today.addDays(30).toString(QStringLiteral("yyyy-MM-dd"));
    TransGuard tg(Db);
    for (int i = 0; i < 1000; ++i)
        Db.Exec(QStringLiteral("insert into promotionsinfo(transtype,transdate,begindate,enddate,begintime,endtime,goodsid,"
                               "guincode,week_1,week_2,week_3,week_4,week_5,week_6,week_7,sprice,nprice,operid,iflag,ismem) "
                               "values(:t,:td,:b,:e,'00:00:00','23:59:59',:g,:u,1,1,1,1,1,1,1,:sp,:np,'001',1,0)"),
                SqlArgs{{QStringLiteral("t"), i < 900 ? PromoFamilyGoods : PromoFamilyWhole},
                        {QStringLiteral("td"), Now()},
                        {QStringLiteral("b"), d0},
                        {QStringLiteral("e"), d1},
                        {QStringLiteral("g"), QStringLiteral("G%1").arg(i)},
                        {QStringLiteral("u"), QStringLiteral("G%101").arg(i)},
                        {QStringLiteral("sp"), QStringLiteral("0.9")},
                        {QStringLiteral("np"), QStringLiteral("9")}});
    int n = 0;
    for (auto _ : state) {
        const TPromoRules rules = LoadPromoRules(Db, today);
        n = rules.count();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rules"] = double(n);
    // No commit: the rows go with the rollback.
}

// ---- Storage: the batch fill of a whole storage and the stock reports ----------------

// The first page the count list shows when the whole storage is filled into it; the rest is
// read as the grid scrolls.
void BM_BatchFillStorage(benchmark::State &state)
{
    const TBatchScope scope{QStringLiteral("001"), {}};
    qint64 rows = 0;
    for (auto _ : state) {
        const QList<TCountRow> page = BatchCountPage(Db, scope, {}, 500);
        rows = page.size();
        benchmark::DoNotOptimize(page.size());
    }
    state.counters["rows"] = double(rows);
}

// The footer's totals of the whole storage, read once when the fill starts.
void BM_BatchFillTotals(benchmark::State &state)
{
    const TBatchScope scope{QStringLiteral("001"), {}};
    qint64 rows = 0;
    for (auto _ : state) {
        rows = BatchCountTotals(Db, scope).Rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Every page of the whole storage, as a save or a print of the whole count list reads them.
void BM_BatchFillStorageAll(benchmark::State &state)
{
    const TBatchScope scope{QStringLiteral("001"), {}};
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        QString after;
        for (;;) {
            const QList<TCountRow> page = BatchCountPage(Db, scope, after, 10000);
            rows += page.size();
            if (page.size() < 10000)
                break;
            after = page.constLast().GoodsID;
        }
    }
    state.counters["rows"] = double(rows);
}

// What the current-stock screen waits for: its first page of 500 rows and the footer's totals.
void BM_CurrentStock(benchmark::State &state, const QString &category)
{
    const TCurrentStockFilter f{QStringLiteral("001"), category, {}, TStockState::Positive};
    qint64 rows = 0;
    for (auto _ : state) {
        rows = CurrentStockAfter(Db, f, std::nullopt, 500).count();
        const TCurrentStockTotals t = CurrentStockTotals(Db, f);
        benchmark::DoNotOptimize(t.Count);
        state.counters["total"] = double(t.Count);
    }
    state.counters["rows"] = double(rows);
}

// Every row of the report at once, as print and export read it.
void BM_CurrentStockRead(benchmark::State &state, const QString &category)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = CurrentStock(Db, category, {}, QStringLiteral("001"), TStockState::Positive).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The goods item with the most document lines, tracked over the two years of the database.
void BM_TrackGoods(benchmark::State &state)
{
    const QString gid = Db.Scalar(QStringLiteral("select first 1 goodsid from transdetail group by goodsid "
                                                 "order by count(*) desc")).toString();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = GoodsMovements(Db, gid, QDate::currentDate().addYears(-2), QDate::currentDate(), QStringLiteral("001")).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Goods not sold for more than a week (the screen's default, tag 0) or a month (tag 3), as the
// screen opens: the first page of 500 rows and the footer's totals.
void BM_UnsoldGoods(benchmark::State &state, int tag)
{
    const QDate cutoff = UnsoldCutoff(QDate::currentDate(), tag);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = UnsoldGoodsAfter(Db, cutoff, std::nullopt, 500).count();
        const TStockCountTotals t = UnsoldGoodsTotals(Db, cutoff);
        benchmark::DoNotOptimize(t.Count);
        state.counters["total"] = double(t.Count);
    }
    state.counters["rows"] = double(rows);
}

// What the stock warning of the storage waits for as it opens, with no text typed: the first
// page of 500 rows and the footer's totals.
void BM_StockWarning(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = StockWarningAfter(Db, QString(), QStringLiteral("001"), std::nullopt, 500).count();
        const TStockCountTotals t = StockWarningTotals(Db, QString(), QStringLiteral("001"));
        benchmark::DoNotOptimize(t.Count);
        state.counters["total"] = double(t.Count);
    }
    state.counters["rows"] = double(rows);
}

// Every row of that list at once, as print and export read it.
void BM_UnsoldGoodsRead(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = UnsoldGoods(Db, UnsoldCutoff(QDate::currentDate(), 3)).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The ledger check of the whole store (`vona-admin check`): every total recomputed from two
// years of documents. Once per run: it reads every document line.
void BM_LedgerCheck(benchmark::State &state)
{
    qint64 breaches = 0;
    for (auto _ : state) {
        breaches = CheckLedger(Db).count();
        benchmark::DoNotOptimize(breaches);
    }
    state.counters["breaches"] = double(breaches);
}

// ---- Members ------------------------------------------------------------------------

// The member list as it opens (every card in the state "正常") and a search in it.
void BM_MemberList(benchmark::State &state, const QString &search)
{
    qint64 rows = 0;
    for (auto _ : state) {
        const RowSet rs = LoadMemberList(Db, {search, false, QString(), QStringLiteral("正常")});
        rows = rs.count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

TWorkContext BenchContext(const QString &flag)
{
    TWorkContext c;
    c.OperID = QStringLiteral("001");
    c.LocalFlag = flag;
    return c;
}

// Stored-value codes have 99 serials a day per workstation: a new flag when they run out.
void BM_Recharge(benchmark::State &state)
{
    const QString mem = Db.Scalar(QStringLiteral("select first 1 memid from memberinfo where isdef=0 order by memid")).toString();
    static QString flag = NextBenchFlag();
    for (auto _ : state) {
        try {
            Recharge(Db, BenchContext(flag), {mem, QStringLiteral("01"), Money::fromYuan(100), QString()});
        } catch (const CodeRangeError &) {
            flag = NextBenchFlag();
            Recharge(Db, BenchContext(flag), {mem, QStringLiteral("01"), Money::fromYuan(100), QString()});
        }
    }
}

// A card change of a member with 1 000 sales documents (made once), back and forth.
void BM_ChangeCard1000(benchmark::State &state)
{
    QString from = Db.Scalar(QStringLiteral("select first 1 memid from memberinfo where isdef=0 order by memid desc")).toString();
    const int have = Db.Scalar(QStringLiteral("select count(*) from transinfo where csid=:m and transtype like '销售%'"), {{"m", from}}).toInt();
    if (have < 1000) {
        TransGuard tg(Db);
        for (int i = have; i < 1000; ++i)
            Db.Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,transmoney,paidmoney,"
                                   "offersmoney,ioflag,fromflag,operid,isverify) values(:c,'销售出库',:d,'001',:m,1,1,0,-1,'01','001',1)"),
                    {{"c", FreshCode(QStringLiteral("BX"))}, {"d", Now()}, {"m", from}});
        tg.commit();
    }
    QString to = QStringLiteral("7") + from.mid(1);
    for (auto _ : state) {
        ChangeCard(Db, BenchContext(QStringLiteral("01")), from, to, QString(), QString());
        std::swap(from, to);
    }
}

// 10 000 goods rows of a sheet imported in one transaction (fresh numbers each time).
void BM_ImportGoods10000(benchmark::State &state)
{
    const QStringList header = RequiredImportColumns(TImportKind::Goods);
    for (auto _ : state) {
        state.PauseTiming();
        TSheet sheet;
        sheet.Header = header;
        const QString prefix = FreshCode(QStringLiteral("BI"));
        for (int i = 0; i < 10000; ++i)
            sheet.Rows << QStringList{prefix + QString::number(i), QStringLiteral("导入商品") + QString::number(i),
                                      QStringLiteral("个"), QString(), QString(), QStringLiteral("饮料"), QStringLiteral("0"),
                                      QStringLiteral("2.5"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3.5"),
                                      QStringLiteral("3.2"), QStringLiteral("3"), QStringLiteral("2.8"), QString(), QString()};
        state.ResumeTiming();
        const TImportResult r = ImportSheet(Db, BenchContext(QStringLiteral("01")), TImportKind::Goods, sheet);
        benchmark::DoNotOptimize(r.Added);
    }
}


// ---- Statistics ---------------------------------------------------------------------

// The last month of the database's two years, and the whole two years.
QDate LastDocDay()
{
    return QDate::fromString(Db.Scalar(QStringLiteral("select max(left(transdate,10)) from transinfo")).toString(),
                             QStringLiteral("yyyy-MM-dd"));
}

// Business figures by day for a month, or by month for two years: with the month summaries
// in place (mode 0), after a change to one old month (1: that month is summed again), or with
// every summary made again (2: the first time on a database).
void BM_BusinessStatistics(benchmark::State &state, bool byMonth, int mode)
{
    const QDate last = LastDocDay();
    const QDate from = byMonth ? last.addYears(-2) : QDate(last.year(), last.month(), 1);
    const QString oldMonth = from.addMonths(6).toString(QStringLiteral("yyyy-MM"));
    BusinessStatistics(Db, byMonth ? TStatGrain::Month : TStatGrain::Day, from, last);
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == 1) // what any committed change to a header of that month leaves
            Db.Exec(QStringLiteral("insert into statstamp(period,txid) values(:m,current_transaction)"), SqlArgs{{"m", oldMonth}});
        else if (mode == 2)
            Db.Exec(QStringLiteral("delete from statmonthsig"));
        state.ResumeTiming();
        rows = BusinessStatistics(Db, byMonth ? TStatGrain::Month : TStatGrain::Day, from, last).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// What the goods statistics screen waits for (the first page and the footer's totals), or
// every row of the month (export and print).
void BM_GoodsStatisticsMonth(benchmark::State &state, bool all)
{
    const QDate last = LastDocDay();
    TGoodsStatFilter f;
    f.From = QDate(last.year(), last.month(), 1);
    f.To = last;
    f.ShopID = QStringLiteral("001");
    qint64 rows = 0;
    for (auto _ : state) {
        if (all) {
            rows = GoodsStatistics(Db, f).count();
        } else {
            TGoodsStatTotals totals;
            rows = GoodsStatisticsWithTotals(Db, f, {0, 500}, totals).count();
            rows += totals.Count;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_StaffAndModesMonth(benchmark::State &state)
{
    const QDate last = LastDocDay();
    const QDate first(last.year(), last.month(), 1);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = StaffSales(Db, first, last).count() + StaffCommission(Db, first, last).count()
               + PayModeStatistics(Db, first, last).count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The shift of the operator with the most documents on the busiest day.
void BM_ShiftSummaryBusyDay(benchmark::State &state)
{
    const RowSet busy = Db.Query(QStringLiteral("select first 1 left(transdate,10) as d,operid,count(*) as n from transinfo "
                                                "group by 1,2 order by 3 desc"));
    const QString day = busy.text(0, QStringLiteral("d"));
    const QString oper = busy.text(0, QStringLiteral("operid"));
    qint64 rows = 0;
    for (auto _ : state) {
        rows = ShiftMoney(Db, oper, day + QStringLiteral(" 00:00:00"), day + QStringLiteral(" 23:59:59")).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["docs"] = busy.value(0, QStringLiteral("n")).toDouble();
}

// ---- The counter's outbox ----------------------------------------------------------------

// The counter's outbox beside the benchmark's database, with the snapshot taken once per run.
TDBOperator &BenchOutbox()
{
    static TDBOperator outbox;
    static std::once_flag made;
    std::call_once(made, [] {
        const QString path = QFileInfo(Target.section(u':', -1)).absolutePath() + QStringLiteral("/outbox-bench.fdb");
        QFile::remove(path);
        OpenOutbox(QStringLiteral("bench-outbox"), path);
        outbox.setConnectionName(QStringLiteral("bench-outbox"));
    });
    return outbox;
}

// A full copy of the snapshot (a new counter, or the catalogue changed), then a refresh that
// finds nothing changed (what the counter does after each sale).
// mode 0: the first copy into an empty outbox; 1: nothing changed (what the counter does after
// each sale); 2: one price changed on the server (every goods row compared, one written).
void BM_OutboxRefresh(benchmark::State &state, int mode)
{
    TDBOperator &outbox = BenchOutbox();
    const QString unit = Db.Scalar(QStringLiteral("select first 1 skip 3000 guincode from goodsunitdetail order by ID")).toString();
    if (mode != 0)
        RefreshOutbox(Db, outbox, QStringLiteral("OB"), QDate::currentDate()); // the snapshot the case starts from
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == 0) {
            for (const char *t : {"goodsstorageinfo", "goodsunitdetail", "goodsinfo", "goodscategory", "memberinfo", "outboxstate"})
                outbox.Exec(QStringLiteral("delete from ") + QLatin1String(t));
        } else if (mode == 2) {
            Db.Exec(QStringLiteral("update goodsunitdetail set saleprice1=:p where guincode=:u"),
                    SqlArgs{{"p", QString::number(10 + (++n % 50))}, {"u", unit}});
        }
        state.ResumeTiming();
        const TOutboxRefresh r = RefreshOutbox(Db, outbox, QStringLiteral("OB"), QDate::currentDate());
        if ((mode == 1) == (r.Goods || r.Members))
            state.SkipWithError("the snapshot's parts were not copied as their change marks say");
    }
}

// Queued sales sent when the server answers again: 200 five-line sales to a member, each in its
// own transaction through the settlement's save.
void BM_OutboxSend(benchmark::State &state)
{
    TDBOperator &outbox = BenchOutbox();
    static const QList<GoodsRow> goods = SomeGoods(5, 23);
    const QString member = Db.Scalar(QStringLiteral("select first 1 skip 100 memid from memberinfo where isdef=0 order by memid")).toString();
    TWorkContext ctx;
    ctx.LocalFlag = QStringLiteral("OB");
    ctx.OperID = QStringLiteral("001");
    const int queued = 200;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < queued; ++i) {
            TSettleInput in;
            in.StorageID = QStringLiteral("001");
            in.CSID = member;
            in.TransDate = Now();
            in.BillNo = FreshCode(QStringLiteral("XSOB"));
            for (const GoodsRow &g : goods) {
                TSettleLine l;
                l.GoodsID = g.goodsID;
                l.GUinCode = g.guincode;
                l.CostPrice = g.cost;
                l.GoodsPrice = l.RePrice = l.NMoney = g.saleprice;
                l.Num = 1;
                l.Integral = 0;
                in.Lines << l;
                in.BillMoney += l.NMoney;
            }
            in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, {}}};
            QueueOfflineSale(outbox, in, ctx);
        }
        state.ResumeTiming();
        const TOutboxSendReport r = SendOutbox(Db, outbox, ctx);
        if (r.Sent != queued)
            state.SkipWithError("not every queued sale was sent");
    }
    state.SetItemsProcessed(state.iterations() * queued);
}

// From the moment the server is gone to the next scanned line in the counter's table: the
// look-up on the server fails, the counter finds the server does not answer, turns to its
// outbox and prices and adds the line there. Needs the private server of scripts/bench
// --server (VONA_BENCH_FBSERVER_DIR), which each round stops and starts again.
void BM_OutboxLossToNextLine(benchmark::State &state)
{
    const QString dir = qEnvironmentVariable("VONA_BENCH_FBSERVER_DIR");
    if (dir.isEmpty()) {
        state.SkipWithError("needs scripts/bench --server");
        return;
    }
    const auto server = [&](const char *cmd) {
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(VONA_SOURCE_DIR "/tests/server/fbserver.sh"), QString::fromLatin1(cmd), dir});
    };
    TDBOperator &outbox = BenchOutbox();
    RefreshOutbox(Db, outbox, QStringLiteral("OB"), QDate::currentDate());
    const QString barcode = Db.Scalar(QStringLiteral(
        "select first 1 skip 7000 barcode from goodsunitdetail where barcode is not null order by ID")).toString();
    const QString conn = QStringLiteral("bench-lost");
    qint64 lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenBenchDatabase(conn);
        TDBOperator counter;
        counter.setConnectionName(conn);
        FindSaleGoods(counter, barcode, QStringLiteral("001"));
        TGridModel table;
        table.setFields(PosLineFields());
        TPosPromotions promos;
        TPosMember walkIn;
        walkIn.IsDef = true;
        server("stop");
        state.ResumeTiming();
        QList<TPosGoods> found;
        TDBOperator *db = &counter;
        try {
            found = FindSaleGoods(counter, barcode, QStringLiteral("001"));
        } catch (const DbError &) {
            if (ServerAnswers(counter))
                throw;
            db = &outbox;
            found = FindSaleGoods(outbox, barcode, QStringLiteral("001"));
        }
        if (found.isEmpty() || db != &outbox) {
            state.SkipWithError("the line did not come from the outbox");
            break;
        }
        const QDateTime now = QDateTime::currentDateTime();
        AddPosLine(table, found.first(), PosLinePrice(promos.rules(*db, now), found.first(), walkIn, now), 1, true);
        lines += table.recordCount();
        state.PauseTiming();
        CloseDatabase(conn);
        server("resume");
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
    // the run's own attachment went with the server
    OpenBenchDatabase(Conn);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("VONA_BENCH_DB");
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        std::fprintf(stderr, "vona-bench: no database (give its path or set VONA_BENCH_DB; make it with vona-benchgen)\n");
        return 2;
    }
    const QString server = qEnvironmentVariable("VONA_BENCH_SERVER");
    Target = server.isEmpty() ? QFileInfo(path).absoluteFilePath() : ServerTarget(server, QFileInfo(path).absoluteFilePath());
    TargetUser = QStringLiteral("SYSDBA");
    TargetPassword = qEnvironmentVariable("VONA_BENCH_PASSWORD");
    std::printf("vona-bench: %s\n", qPrintable(server.isEmpty() ? QStringLiteral("embedded engine") : QStringLiteral("server ") + server));
    try {
        OpenBenchDatabase(Conn);
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    Db.setConnectionName(Conn);
    // A database generated before the schema's latest indexes gets them, as the program's start
    // gives them to a store's database; otherwise a case would measure a plan no store runs.
    try {
        for (const QString &added : UpgradeDatabase(Db))
            std::fprintf(stderr, "vona-bench: added %s\n", qPrintable(added));
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    HostState().CurOperID = QStringLiteral("001");

    benchmark::RegisterBenchmark("BM_SavePurchase50", BM_SavePurchase50)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_DirectPurchase50", BM_DirectPurchase50)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_SaveMemberSale5", BM_SaveMemberSale5)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    for (const bool spread : {false, true})
        benchmark::RegisterBenchmark(spread ? "BM_CounterSales/spread" : "BM_CounterSales/same5", BM_CounterSales, spread)
            ->Unit(benchmark::kMillisecond)->Threads(1)->Threads(4)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
    // A brand's initials, shared by a few thousand goods, and a pair found in few names: the
    // look-up stops after a screenful of matches, so the rare text is the slow one.
    for (const char *text : {"KL", "QZ"})
        benchmark::RegisterBenchmark((std::string("BM_GoodsLookup2/") + text).c_str(), BM_GoodsLookup2, QString::fromLatin1(text))
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    for (bool all : {false, true})
        benchmark::RegisterBenchmark(all ? "BM_QueryTrans/all" : "BM_QueryTrans/month", BM_QueryTrans, all)
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    for (const char *typed : {"", "张", "1380"})
        benchmark::RegisterBenchmark((std::string("BM_QueryTransSalesOpen/") + (*typed ? typed : "open")).c_str(),
                                     BM_QueryTransSalesOpen, QString::fromUtf8(typed))
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_QueryTransDeepPage", BM_QueryTransDeepPage)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_GoodsIndexBuild", BM_GoodsIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
    for (const char *text : {"KS", "QZ", "69", "6901", "8", "000123", "牛", "面包"})
        benchmark::RegisterBenchmark((std::string("BM_GoodsIndexFind/") + text).c_str(), BM_GoodsIndexFind, QString::fromUtf8(text))
            ->Unit(benchmark::kMicrosecond);
    for (const char *text : {"", "KL", "QZ"})
        benchmark::RegisterBenchmark((std::string("BM_FirstSearchWhileReading/") + (*text ? text : "goodslist")).c_str(),
                                     BM_FirstSearchWhileReading, QString::fromUtf8(text))
            ->Unit(benchmark::kMillisecond)->Repetitions(3)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_CounterScan", BM_CounterScan)->Unit(benchmark::kMillisecond);
    for (const char *text : {"KS", "QZ"})
        benchmark::RegisterBenchmark((std::string("BM_CounterLookup/") + text).c_str(), BM_CounterLookup, QString::fromUtf8(text))
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GoodsListFirstPage", BM_GoodsListFirstPage)->Unit(benchmark::kMillisecond);
    for (const char *text : {"13", "M001", "张", "0088"})
        benchmark::RegisterBenchmark((std::string("BM_MemberIndexFind/") + text).c_str(), BM_MemberIndexFind, QString::fromUtf8(text))
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PartnerOpenDocs", BM_PartnerOpenDocs)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_RemovePurchase20", BM_RemovePurchase20)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_PromoLinePrice1000", BM_PromoLinePrice1000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PromoLoadRules1000", BM_PromoLoadRules1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_BatchFillStorage", BM_BatchFillStorage)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_BatchFillTotals", BM_BatchFillTotals)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_BatchFillStorageAll", BM_BatchFillStorageAll)->Unit(benchmark::kMillisecond)->Repetitions(3)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_CurrentStock/all", BM_CurrentStock, QString())->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_CurrentStock/category", BM_CurrentStock, QStringLiteral("01"))->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_CurrentStockRead/all", BM_CurrentStockRead, QString())->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_TrackGoods", BM_TrackGoods)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_UnsoldGoods/month", BM_UnsoldGoods, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_UnsoldGoods/week", BM_UnsoldGoods, 0)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_StockWarning", BM_StockWarning)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_UnsoldGoodsRead", BM_UnsoldGoodsRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    for (const char *text : {"", "王"})
        benchmark::RegisterBenchmark((std::string("BM_MemberList/") + (*text ? "search" : "all")).c_str(), BM_MemberList,
                                     QString::fromUtf8(text))
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Recharge", BM_Recharge)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ChangeCard1000", BM_ChangeCard1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ImportGoods10000", BM_ImportGoods10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_BusinessStatistics/day1m", BM_BusinessStatistics, false, 0)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    for (int mode : {0, 1, 2})
        benchmark::RegisterBenchmark(mode == 0   ? "BM_BusinessStatistics/month2y"
                                     : mode == 1 ? "BM_BusinessStatistics/month2y/oneOldMonthChanged"
                                                 : "BM_BusinessStatistics/month2y/allSummariesMade",
                                     BM_BusinessStatistics, true, mode)
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    for (const bool all : {false, true})
        benchmark::RegisterBenchmark(all ? "BM_GoodsStatisticsMonth/all" : "BM_GoodsStatisticsMonth/firstpage",
                                     BM_GoodsStatisticsMonth, all)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_StaffAndModesMonth", BM_StaffAndModesMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ShiftSummaryBusyDay", BM_ShiftSummaryBusyDay)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_LedgerCheck", BM_LedgerCheck)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("BM_OutboxRefresh/first", BM_OutboxRefresh, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_OutboxRefresh/unchanged", BM_OutboxRefresh, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_OutboxRefresh/onePriceChanged", BM_OutboxRefresh, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_OutboxSend200", BM_OutboxSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
    // last: it stops and starts the server under the run
    benchmark::RegisterBenchmark("BM_OutboxLossToNextLine", BM_OutboxLossToNextLine)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vona-bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    CloseDatabase(Conn);
    return 0;
}
