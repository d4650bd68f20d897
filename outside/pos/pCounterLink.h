#pragma once
// The counter's link to the server in server mode: whether it sells online or from its outbox,
// noticing a lost server at the first failing statement, and the work in the background that
// keeps the outbox's snapshot current while online and sends the queue when the server answers
// again. In single-workstation mode there is no outbox and the counter is always online.
#include "pDBOperator.h"

#include <QObject>
#include <QString>

class QTimer;

class TCounterLink : public QObject {
    Q_OBJECT
public:
    explicit TCounterLink(QObject *parent = nullptr);
    ~TCounterLink() override;

    // Server mode with an outbox that could be opened.
    bool enabled() const { return FEnabled; }
    bool offline() const { return FOffline; }
    // Where the counter reads goods, members and promotions now.
    TDBOperator &db();
    TDBOperator &outbox() { return FOutbox; }
    QString outboxConnection() const;
    int pending() const { return FPending; }
    // "离线收银：已有 N 张单据待上传" while offline, empty online.
    QString statusText() const;

    // After a statement failed: when the server does not answer any more the counter turns
    // offline and the caller tries its work again on db(). True when it turned offline now.
    bool noticeFailure();
    void goOffline();
    // A sale was stored (online or queued): the count and, online, the snapshot follow.
    void saleStored(bool offline);
    // One round of the background work now (the timer's), for a caller that cannot wait.
    void tick();

    // How often the background work runs, in milliseconds.
    static int TickInterval;

signals:
    void stateChanged();

private:
    void refreshCount();
    void backToServer();

    bool FEnabled = false;
    bool FOffline = false;
    bool FWorking = false;
    bool FRefreshWanted = true;
    int FPending = 0;
    int FTicks = 0;
    QString FOutboxPath;
    TDBOperator FOutbox;
    QTimer *FTimer = nullptr;
};
