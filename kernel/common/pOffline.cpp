/*
 * Tells whether this workstation is selling offline and what the counter outbox has queued.
 * SellingOffline says yes when the connection already targets the outbox file, or when a server
 * database fails a trivial query; an empty target or a local file says no. QueuedOfflineSales
 * returns an empty result when no outbox is configured or the outbox cannot be read.
 */
#include "pOffline.h"

#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pSchema.h"

#include <QFileInfo>

QString CounterOutboxPath()
{
    return AppPath() + QStringLiteral("data/outbox.fdb");
}

bool SellingOffline(TDBOperator &db)
{
    const QString target = DatabaseName(db.connectionName());
    if (target.isEmpty())
        return false;
    if (QFileInfo(target) == QFileInfo(CounterOutboxPath()))
        return true;
    if (!IsServerTarget(target))
        return false; // one workstation, one file: there is no server to lose
    try {
        db.Scalar(QStringLiteral("select 1 from rdb$database"));
        return false;
    } catch (const DbError &) {
        return true;
    }
}

TQueuedSales QueuedOfflineSales()
{
    if (DatabaseName(CounterOutboxConnection).isEmpty())
        return {};
    TDBOperator outbox;
    outbox.setConnectionName(CounterOutboxConnection);
    try {
        const RowSet rs = outbox.Query(QStringLiteral("select count(*),coalesce(sum(billmoney),0) from outboxsale"));
        return {rs.value(0, 0).toInt(), Money::fromVariant(rs.value(0, 1))};
    } catch (const DbError &) {
        return {};
    }
}

QString NeedsServerMessage()
{
    return QStringLiteral("现在连接不上服务器，本机正在离线收银：这项功能需要连接服务器，请等服务器恢复后再用。"
                          "离线时可以使用前台销售和交班。");
}
