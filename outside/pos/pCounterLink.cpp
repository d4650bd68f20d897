#include "pCounterLink.h"

#include "OutboxRules.h"
#include "pBackgroundWork.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pOffline.h"
#include "pSchema.h"
#include "pWorkContext.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QTimer>

int TCounterLink::TickInterval = 3000;

namespace {

const QString &OutboxConnection = CounterOutboxConnection;

// Attachments of the background work: its own, so the window's attachment and its one
// transaction stay with the window's thread. Numbered per round, so a round never meets a
// previous one's attachment.
QString roundName(const char *what)
{
    static QAtomicInt n;
    return QStringLiteral("vona-link-%1-%2").arg(QLatin1String(what)).arg(n.fetchAndAddRelaxed(1));
}

struct TRound {
    QString server;
    QString outbox;
    TRound() : server(roundName("server")), outbox(roundName("outbox")) {}
    ~TRound()
    {
        CloseDatabase(server);
        CloseDatabase(outbox);
    }
};

} // namespace

TCounterLink::TCounterLink(QObject *parent)
    : QObject(parent)
{
    const TDbConfig c = LoadDbConfig();
    if (c.server.trimmed().isEmpty())
        return; // one workstation, one database: nothing to fall back on
    FOutboxPath = CounterOutboxPath();
    try {
        OpenOutbox(OutboxConnection, FOutboxPath);
        FOutbox.setConnectionName(OutboxConnection);
        FEnabled = true;
    } catch (const DbError &e) {
        qWarning("counter outbox %s cannot be opened: %s", qPrintable(FOutboxPath), qPrintable(e.message()));
        return;
    }
    // A start without the server attached the program to the outbox itself.
    FOffline = QFileInfo(DatabaseName(DBOperator().connectionName())) == QFileInfo(FOutboxPath);
    refreshCount();
    FTimer = new QTimer(this);
    FTimer->setInterval(TickInterval);
    connect(FTimer, &QTimer::timeout, this, &TCounterLink::tick);
    FTimer->start();
}

TCounterLink::~TCounterLink()
{
    if (FEnabled)
        CloseDatabase(OutboxConnection);
}

TDBOperator &TCounterLink::db()
{
    return FOffline ? FOutbox : DBOperator();
}

QString TCounterLink::outboxConnection() const
{
    return FEnabled ? OutboxConnection : QString();
}

QString TCounterLink::statusText() const
{
    if (FOffline)
        return OfflineStatusText(FPending);
    // Online, only sales the server refused can still wait.
    return FPending > 0 ? QStringLiteral("有 %1 张离线单据服务器拒收，按 F11 查看").arg(FPending) : QString();
}

bool TCounterLink::noticeFailure()
{
    if (!FEnabled || FOffline || ServerAnswers(DBOperator()))
        return false;
    goOffline();
    return true;
}

void TCounterLink::goOffline()
{
    if (!FEnabled || FOffline)
        return;
    FOffline = true;
    refreshCount();
    emit stateChanged();
}

void TCounterLink::saleStored(bool offline)
{
    if (offline && !FOffline)
        goOffline();
    FRefreshWanted = true;
    refreshCount();
    emit stateChanged();
}

void TCounterLink::refreshCount()
{
    try {
        FPending = PendingSaleCount(FOutbox);
    } catch (const DbError &) {
    }
}

void TCounterLink::tick()
{
    if (!FEnabled || FWorking)
        return;
    // Online the snapshot is refreshed after each sale and every ten rounds; offline each
    // round tries the server and sends what waits.
    const bool online = !FOffline;
    if (online && !FRefreshWanted && ++FTicks % 10 != 0 && FPending == 0)
        return;
    FWorking = true;
    FRefreshWanted = false;
    const TDbConfig c = LoadDbConfig();
    const QString target = DatabaseTarget(c), user = DatabaseUser(c), password = DatabasePassword(c);
    const QString outboxPath = FOutboxPath;
    TWorkContext ctx = CurrentWorkContext();
    auto lost = std::make_shared<bool>(false);
    RunInBackground(
        this,
        [=] {
            TRound round;
            OpenDatabase(round.server, target, user, password);
            OpenDatabase(round.outbox, outboxPath);
            TDBOperator server, outbox;
            server.setConnectionName(round.server);
            outbox.setConnectionName(round.outbox);
            const TOutboxSendReport sent = SendOutbox(server, outbox, ctx);
            *lost = sent.ServerLost;
            if (!sent.ServerLost)
                RefreshOutbox(server, outbox, ctx.LocalFlag, ctx.Today);
        },
        [this, lost](const TWorkOutcome &o) {
            FWorking = false;
            refreshCount();
            if (o.ok && !*lost && FOffline)
                backToServer();
            emit stateChanged();
        });
}

// The server answered and the queue went out: the counter's own attachment is made again and
// selling goes on online. Sales queued meanwhile (none but refused ones may wait) keep the
// counter offline for one more round, so an online code can never take a queued one's number.
void TCounterLink::backToServer()
{
    for (const TOutboxSaleRow &row : OutboxSales(FOutbox))
        if (row.Reason.isEmpty())
            return;
    try {
        const TDbConfig c = LoadDbConfig();
        OpenDatabase(DBOperator().connectionName(), DatabaseTarget(c), DatabaseUser(c), DatabasePassword(c));
        FOffline = false;
    } catch (const DbError &e) {
        qWarning("counter: the server answered but cannot be attached again: %s", qPrintable(e.message()));
    }
}
