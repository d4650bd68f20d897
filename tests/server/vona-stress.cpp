// One workstation under test, as a process of its own: it stores documents through the same
// settlement the counter and the purchase form use, and prints the code of every document
// once its transaction has committed (so a harness that kills it knows what must survive).
//
//   vona-stress sales TARGET FLAG COUNT SEED
//       COUNT counter sales of goods T01..T20 to members M01..M10, each paid 1.00 from the
//       member's stored value and the rest in cash; a save that meets another workstation's
//       lock is tried again, as the cashier would. Prints "OK <code>" per sale, then
//       "RETRIES <n>".
//   vona-stress purchases TARGET FLAG SEED
//       50-line purchases of goods P01..P50 from supplier S01, paid in cash, until killed.
//       Prints "OK <code>" per purchase.
//   vona-stress online TARGET FLAG COUNT SEED
//   vona-stress offline OUTBOX FLAG COUNT SEED [OTHERS]
//       The same COUNT counter sales (sale i is made from SEED and i alone; every third to the
//       walk-in customer, the others to members M01..M10, paid in cash), stored on TARGET, or
//       queued in the counter's OUTBOX while the server is gone. The offline counter goes on
//       after the sales already queued (as a cashier rings up again the sale in hand when the
//       counter died; OTHERS sales in the queue are not its own), and tries one stored-value
//       payment first, printing "REFUSED <message>".
//   vona-stress send OUTBOX TARGET FLAG CRASH
//       Sends the outbox to TARGET and dies (abort) right after the server committed the
//       CRASH-th sale, before the outbox let it go. Prints "SENT n ALREADY n REFUSED n".
//
// TARGET is a database file or "host/port:path"; the user and password are the settings'.
#include "Money.h"
#include "OutboxRules.h"
#include "SettleRules.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Conn = QStringLiteral("stress");

TSettleLine goodsLine(const QString &gid, double num, Money price)
{
    TSettleLine l;
    l.GoodsID = gid;
    l.GUinCode = gid + u'U';
    l.CostPrice = price;
    l.GoodsPrice = price;
    l.RePrice = price;
    l.Num = num;
    l.NMoney = price * num;
    l.Integral = 0;
    return l;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int sales(TDBOperator &db, const QString &flag, int count, QRandomGenerator &rnd)
{
    int retries = 0;
    for (int i = 0; i < count; ++i) {
        TSettleInput in;
        in.ReckonType = SettleKind::PosSale;
        in.StorageID = QStringLiteral("001");
        in.CSID = QStringLiteral("M%1").arg(rnd.bounded(1, 11), 2, 10, QChar(u'0'));
        in.TransDate = NowText();
        in.LocalFlag = flag;
        in.OperID = QStringLiteral("001");
        const int lines = rnd.bounded(1, 4);
        for (int k = 0; k < lines; ++k)
            in.Lines << goodsLine(QStringLiteral("T%1").arg(rnd.bounded(1, 21), 2, 10, QChar(u'0')), rnd.bounded(1, 3),
                                  Money::fromString(QStringLiteral("2.5")));
        for (const TSettleLine &l : std::as_const(in.Lines))
            in.BillMoney += l.NMoney;
        const Money fromCard = Money::fromString(QStringLiteral("1"));
        in.Balance = Money::fromString(QStringLiteral("1000000"));
        in.Payments = {{StoredValueModeID, QStringLiteral("储值卡"), fromCard, {}},
                       {QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney - fromCard, {}}};
        for (int attempt = 0;; ++attempt) {
            try {
                const TSettleResult r = SaveSettlement(db, in);
                say(QStringLiteral("OK ") + r.BillNo);
                break;
            } catch (const TSettleError &e) {
                const bool again = e.failure() == TSettleFailure::Busy || e.failure() == TSettleFailure::CodeTaken;
                if (!again || attempt >= 200) {
                    std::fprintf(stderr, "vona-stress: sale %d: %s\n", i, qPrintable(e.message()));
                    return 1;
                }
                ++retries;
                QThread::msleep(rnd.bounded(5, 40));
            }
        }
    }
    say(QStringLiteral("RETRIES %1").arg(retries));
    return 0;
}

int purchases(TDBOperator &db, const QString &flag, QRandomGenerator &rnd)
{
    for (;;) {
        TSettleInput in;
        in.ReckonType = SettleKind::Purchase;
        in.StorageID = QStringLiteral("001");
        in.CSID = QStringLiteral("S01");
        in.TransDate = NowText();
        in.LocalFlag = flag;
        in.OperID = QStringLiteral("001");
        for (int k = 1; k <= 50; ++k)
            in.Lines << goodsLine(QStringLiteral("P%1").arg(k, 2, 10, QChar(u'0')), rnd.bounded(1, 10),
                                  Money::fromString(QStringLiteral("1.25")));
        for (const TSettleLine &l : std::as_const(in.Lines))
            in.BillMoney += l.NMoney;
        in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, {}}};
        in.BillNo = NewTransCode(db, QStringLiteral("CG"), QDate::currentDate(), flag);
        try {
            const TSettleResult r = SaveSettlement(db, in);
            say(QStringLiteral("OK ") + r.BillNo);
        } catch (const TSettleError &e) {
            if (e.failure() != TSettleFailure::Busy && e.failure() != TSettleFailure::CodeTaken) {
                std::fprintf(stderr, "vona-stress: purchase: %s\n", qPrintable(e.message()));
                return 1;
            }
        }
    }
}

// Counter sale number `i` of the day made from `seed`: the same input wherever it is stored.
TSettleInput counterSale(int i, quint32 seed, const QString &flag)
{
    QRandomGenerator rnd(seed * 7919u + quint32(i));
    TSettleInput in;
    in.ReckonType = SettleKind::PosSale;
    in.StorageID = QStringLiteral("001");
    in.DefMem = i % 3 == 0;
    in.CSID = in.DefMem ? QStringLiteral("00000000") : QStringLiteral("M%1").arg(rnd.bounded(1, 11), 2, 10, QChar(u'0'));
    in.TransDate = NowText();
    in.LocalFlag = flag;
    in.OperID = QStringLiteral("001");
    const int lines = rnd.bounded(1, 4);
    for (int k = 0; k < lines; ++k)
        in.Lines << goodsLine(QStringLiteral("T%1").arg(rnd.bounded(1, 21), 2, 10, QChar(u'0')), rnd.bounded(1, 4),
                              Money::fromString(QStringLiteral("12.5")));
    for (const TSettleLine &l : std::as_const(in.Lines))
        in.BillMoney += l.NMoney;
    in.Payments = {{QStringLiteral("01"), QStringLiteral("现金"), in.BillMoney, {}}};
    return in;
}

int online(TDBOperator &db, const QString &flag, int count, quint32 seed)
{
    for (int i = 0; i < count; ++i)
        say(QStringLiteral("OK ") + SaveSettlement(db, counterSale(i, seed, flag)).BillNo);
    return 0;
}

int offline(TDBOperator &outbox, const QString &flag, int count, quint32 seed, int others)
{
    TWorkContext ctx;
    ctx.LocalFlag = flag;
    ctx.OperID = QStringLiteral("001");
    TSettleInput card = counterSale(1, seed, flag);
    card.Payments = {{StoredValueModeID, QStringLiteral("储值卡"), card.BillMoney, {}}};
    try {
        QueueOfflineSale(outbox, card, ctx);
        say(QStringLiteral("QUEUED stored value"));
    } catch (const TSettleError &e) {
        say(QStringLiteral("REFUSED ") + e.message());
    }
    for (int i = PendingSaleCount(outbox) - others; i < count; ++i) {
        say(QStringLiteral("OK ") + QueueOfflineSale(outbox, counterSale(i, seed, flag), ctx).BillNo);
        QThread::msleep(20); // a cashier's pace, so a kill lands among the sales
    }
    return 0;
}

int send(TDBOperator &outbox, TDBOperator &server, const QString &flag, int crashAfter)
{
    TWorkContext ctx;
    ctx.LocalFlag = flag;
    int n = 0;
    const TOutboxSendReport r = SendOutbox(server, outbox, ctx, [&](const QString &) {
        if (++n == crashAfter)
            std::abort();
    });
    say(QStringLiteral("SENT %1 ALREADY %2 REFUSED %3").arg(r.Sent).arg(r.AlreadyThere).arg(r.Refused));
    return r.ServerLost ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        std::fprintf(stderr, "usage: vona-stress sales TARGET FLAG COUNT SEED | purchases TARGET FLAG SEED\n");
        return 2;
    }
    const QString mode = a[1];
    QRandomGenerator rnd(quint32(a.last().toUInt()));
    try {
        TDBOperator db;
        db.setConnectionName(Conn);
        if (mode == QStringLiteral("offline") || mode == QStringLiteral("send")) {
            OpenOutbox(Conn, a[2]);
            if (mode == QStringLiteral("offline"))
                return offline(db, a[3], a.value(4).toInt(), quint32(a.value(5).toUInt()), a.value(6).toInt());
            OpenDatabase(QStringLiteral("server"), a[3]);
            TDBOperator server;
            server.setConnectionName(QStringLiteral("server"));
            return send(db, server, a[4], a.value(5).toInt());
        }
        OpenDatabase(Conn, a[2]);
        if (mode == QStringLiteral("online"))
            return online(db, a[3], a.value(4).toInt(), quint32(a.value(5).toUInt()));
        const int rc = mode == QStringLiteral("sales") ? sales(db, a[3], a.value(4).toInt(), rnd) : purchases(db, a[3], rnd);
        CloseDatabase(Conn);
        return rc;
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona-stress: %s\n", qPrintable(e.message()));
        return 1;
    }
}
