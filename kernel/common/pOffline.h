#pragma once
// A counter workstation in server mode that sells from its outbox: what the host and the shift
// handover need to know about it without the counter's own library.
#include "Money.h"

#include <QString>

class TDBOperator;

// The outbox file of this program folder ("data/outbox.fdb"), and the name the counter opens it
// under.
QString CounterOutboxPath();
inline const QString CounterOutboxConnection = QStringLiteral("vona-outbox");

// The program's attachment is the counter's outbox (it started while the server was gone), or
// a server that no longer answers.
bool SellingOffline(TDBOperator &db);

// Sales waiting in the counter's outbox and their amount (returns negative); none when there is
// no outbox open in this process.
struct TQueuedSales {
    int Count = 0;
    Money Amount;
};
TQueuedSales QueuedOfflineSales();

// What the back office says when a command needs the server.
QString NeedsServerMessage();
