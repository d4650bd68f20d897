#pragma once
// The counter's outbox: a database of the same engine and schema in the workstation's own
// folder that holds what the counter needs to sell without the server (goods, units, barcodes,
// prices, promotions, member cards, operators with their password hashes, payment modes, staff)
// and the finished sales not yet on the server. While the counter is online the snapshot is
// brought up to date (only the parts that changed); while the server is gone the counter sells
// from it and queues its sales; when the server answers again the queue is sent, in order,
// through the same save as an online sale.
#include "Money.h"
#include "SettleRules.h"

#include <QList>
#include <QString>
#include <functional>

class TDBOperator;

// Whether the attachment still reaches its database (one statement; a lost server fails at once).
bool ServerAnswers(TDBOperator &server);

// Opens the outbox under `connectionName`, making the file from the schema first when there is
// none, and adding the queue's own tables when they are missing. Throws DbError.
void OpenOutbox(const QString &connectionName, const QString &path);

// What a refresh copied (empty parts were current already).
struct TOutboxRefresh {
    bool Goods = false;   // goods, units, categories and the counter's stock
    bool Members = false; // member cards
    int SmallTables = 0;  // promotions, operators, levels, modes, staff, storages, company
};

// Brings the snapshot up to date from the server: goods and members only when the server's
// change marks moved since the last copy, the small tables every time (a few rows each), and
// the server's last document code of this workstation's flag today. Each part is copied in one
// transaction of the outbox, so an outage in the middle leaves the previous copy whole.
TOutboxRefresh RefreshOutbox(TDBOperator &server, TDBOperator &outbox, const QString &localFlag, const QDate &today);

// The next document code for a sale rung up offline: the flag's stem with the number after the
// largest of this workstation's codes the outbox knows (the server's last seen, every code the
// outbox gave out), so it collides neither with other workstations (other flags) nor with the
// counter's own codes before or after the outage.
QString NewOfflineTransCode(TDBOperator &outbox, const QString &prefix, const QDate &date, const QString &localFlag);

// Refusals of a sale that cannot be stored without the server: stored-value payment (the
// balance is not known) and anything but a counter sale or return.
std::optional<TRefusal> CheckOfflineSale(const TSettleInput &in);

// Puts a finished counter sale in the queue with its offline code (in one transaction of the
// outbox) and answers as the settlement does; the points are worked out when the sale reaches
// the server. Throws TSettleError when it is refused.
TSettleResult QueueOfflineSale(TDBOperator &outbox, const TSettleInput &in, const TWorkContext &ctx);

// A sale waiting in the outbox, with the server's reason when it refused it.
struct TOutboxSaleRow {
    qint64 Seq = 0;
    QString TransCode;
    QString TransDate;
    Money BillMoney;
    QString CSID;
    QString Reason; // empty: not tried yet, or the server was out of reach
};
QList<TOutboxSaleRow> OutboxSales(TDBOperator &outbox);
int PendingSaleCount(TDBOperator &outbox);
// The status bar's text while the counter sells offline.
QString OfflineStatusText(int pending);

// What a sending round did.
struct TOutboxSendReport {
    int Sent = 0;           // stored on the server now
    int AlreadyThere = 0;   // found on the server already (sent before a crash), removed here
    int Refused = 0;        // the server refused them; they stay with their reason
    bool ServerLost = false; // the round stopped because the server stopped answering
};

// Sends the queue in its order, each sale in its own transaction through SaveSettlement. A sale
// whose code is already on the server with the same date and amount was stored before a crash
// between the server's commit and the removal here: it is only removed. A sale the server
// refuses stays with its reason and the next one goes on; a lost server stops the round.
// `afterServerCommit` runs between the server's commit and the removal from the outbox.
TOutboxSendReport SendOutbox(TDBOperator &server, TDBOperator &outbox, const TWorkContext &ctx,
                             const std::function<void(const QString &code)> &afterServerCommit = {});

// The sale stored in the queue, as read back from it (for the test and the list shown to the
// operator).
TSettleInput QueuedSaleInput(TDBOperator &outbox, const QString &transCode);
