#include "SysConfRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pPassword.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

// ---- Rights ---------------------------------------------------------------------------

const QList<TRightEntry> &RightEntries()
{
    static const QList<TRightEntry> entries = [] {
        QList<TRightEntry> e;
        auto add = [&e](const char16_t *group, const char16_t *sub, int code, const char16_t *caption) {
            e.append({QString::fromUtf16(group), sub ? QString::fromUtf16(sub) : QString(), code,
                      QString::fromUtf16(caption)});
        };
        const char16_t *g = u"系统设置";
        add(g, nullptr, 601, u"系统设置");
        add(g, nullptr, 609, u"单位信息设置");
        add(g, nullptr, 605, u"数据库备份");
        add(g, nullptr, 606, u"数据库恢复");
        add(g, nullptr, 603, u"系统日志");
        add(g, nullptr, 607, u"促销设置");
        add(g, nullptr, 602, u"操作员管理");
        add(g, nullptr, 61, u"修改密码");
        add(g, nullptr, 604, u"数据库清理");

        g = u"基础资料";
        add(g, nullptr, 101, u"商品类别管理");
        add(g, nullptr, 102, u"商品资料管理");
        add(g, nullptr, 103, u"打印商品条码标签");
        add(g, nullptr, 104, u"员工信息管理");
        add(g, nullptr, 105, u"供货商资料管理");
        add(g, nullptr, 106, u"收付款方式管理");
        add(g, nullptr, 107, u"库存变动类型管理");
        add(g, nullptr, 108, u"仓库资料管理");
        add(g, nullptr, 109, u"其它收支类型管理");
        // the barcode label window
        const char16_t *lbl = u"打印商品条码窗口";
        add(g, lbl, 812, u"全选");
        add(g, lbl, 813, u"全消");
        add(g, lbl, 814, u"打印条码");
        // the toolbar of the goods list and of the goods categories
        const char16_t *s = u"商品资料、商品类别窗口";
        add(g, s, 110, u"添加");
        add(g, s, 111, u"修改");
        add(g, s, 112, u"删除");
        add(g, s, 113, u"导出");
        add(g, s, 114, u"打印");

        g = u"业务处理";
        add(g, nullptr, 201, u"采购进货");
        add(g, nullptr, 202, u"采购退货");
        add(g, nullptr, 203, u"采购单查询");
        add(g, nullptr, 204, u"采购付款");
        add(g, nullptr, 205, u"付款记录查询");
        add(g, nullptr, 206, u"前台POS销售");
        add(g, nullptr, 209, u"销售单查询");
        add(g, nullptr, 210, u"销售收款");
        add(g, nullptr, 211, u"收款记录查询");
        add(g, nullptr, 212, u"其它收入");
        add(g, nullptr, 213, u"其它支出");
        add(g, nullptr, 214, u"其它收支查询");
        add(g, nullptr, 215, u"预付货款");
        add(g, nullptr, 216, u"预付货款查询");
        add(g, nullptr, 217, u"设计单据报表");
        add(g, nullptr, 218, u"删除收支记录、导出会员消费报表");

        g = u"库存管理";
        add(g, nullptr, 301, u"库存盘点");
        add(g, nullptr, 303, u"其它库存变动");
        add(g, nullptr, 304, u"拆分组装");
        add(g, nullptr, 305, u"库存盘点查询");
        add(g, nullptr, 306, u"仓库调拨查询");
        add(g, nullptr, 307, u"其它库存变动查询");
        add(g, nullptr, 308, u"拆分组装查询");
        add(g, nullptr, 309, u"库存预警");
        add(g, nullptr, 310, u"当前库存查询");
        add(g, nullptr, 311, u"删除库存变动单据");

        g = u"会员管理";
        add(g, nullptr, 508, u"添加会员");
        add(g, nullptr, 501, u"会员资料管理");
        add(g, nullptr, 502, u"会员类别设置");
        add(g, nullptr, 503, u"会员级别设置");
        add(g, nullptr, 515, u"充值优惠设置");
        add(g, nullptr, 504, u"会员状态维护");
        add(g, nullptr, 511, u"会员充值");
        add(g, nullptr, 512, u"会员换卡");
        add(g, nullptr, 513, u"卡间转账");
        add(g, nullptr, 516, u"会员充值明细");
        add(g, nullptr, 505, u"积分兑换");
        add(g, nullptr, 506, u"积分兑换查询");
        add(g, nullptr, 507, u"会员积分调整");
        add(g, nullptr, 519, u"批量制卡");
        s = u"会员资料窗口";
        add(g, s, 509, u"修改");
        add(g, s, 510, u"删除");
        add(g, s, 514, u"积分清零");
        add(g, s, 517, u"导入、导出");
        add(g, s, 518, u"打印");

        g = u"查询统计";
        add(g, nullptr, 401, u"商品采购统计");
        add(g, nullptr, 402, u"商品采购明细");
        add(g, nullptr, 403, u"供货商采购汇总");
        add(g, nullptr, 404, u"商品销售统计");
        add(g, nullptr, 405, u"商品销售明细");
        add(g, nullptr, 406, u"会员消费汇总");
        add(g, nullptr, 409, u"综合营业统计");
        add(g, nullptr, 408, u"员工销售统计");
        add(g, nullptr, 412, u"员工销售提成统计");
        add(g, nullptr, 410, u"收款方式统计");
        add(g, nullptr, 411, u"单品库存变动查询");
        add(g, nullptr, 413, u"滞销商品查询");
        add(g, nullptr, 414, u"交班记录查询");
        s = u"报表窗口";
        add(g, s, 2003, u"导出报表");
        add(g, s, 2004, u"打印报表");
        add(g, s, 219, u"打印会员消费报表");

        g = u"辅助功能";
        add(g, nullptr, 611, u"系统插件");
        return e;
    }();
    return entries;
}

QStringList SplitRights(const QString &rightsText)
{
    QStringList out;
    const QStringList lines = rightsText.split(u'\n');
    for (const QString &l : lines) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString JoinRights(const QStringList &codes)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &c : codes) {
        const QString t = c.trimmed();
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            unique << t;
        }
    }
    std::stable_sort(unique.begin(), unique.end(), [](const QString &a, const QString &b) {
        bool na = false, nb = false;
        const qlonglong ia = a.toLongLong(&na), ib = b.toLongLong(&nb);
        if (na != nb)
            return na; // numbers first, anything else after them in its own order
        return na && ia < ib;
    });
    return unique.join(u'\n');
}

// ---- Operators ------------------------------------------------------------------------

QString OperCheckText(TOperCheck check)
{
    switch (check) {
    case TOperCheck::Ok:
        return {};
    case TOperCheck::EmptyID:
        return QStringLiteral("请输入操作员编号！");
    case TOperCheck::EmptyName:
        return QStringLiteral("请输入操作员名称！");
    case TOperCheck::PasswordMismatch:
        return QStringLiteral("两次输入的密码不一致！");
    case TOperCheck::DuplicateID:
        return QStringLiteral("操作员编号已经存在！");
    case TOperCheck::UnknownOperator:
        return QStringLiteral("该操作员已不存在！");
    case TOperCheck::NoManagerLeft:
        return QStringLiteral("至少要保留一个拥有“操作员管理”权限的操作员！");
    case TOperCheck::LastOperator:
        return QStringLiteral("至少要保留一个操作员！");
    case TOperCheck::DeleteSelf:
        return QStringLiteral("不能删除当前登录的操作员！");
    case TOperCheck::InUse:
        return QStringLiteral("该操作员已有业务记录，不能删除！可以取消其全部权限。");
    }
    return {};
}

namespace {

bool OperatorExists(TDBOperator &db, const QString &operID)
{
    return db.Scalar(QStringLiteral("select count(*) from operinfo where operid=:id"), {operID}).toInt() > 0;
}

// Operators holding the operator-management right, as the database has them now.
int ManagerCount(TDBOperator &db)
{
    const QString code = QString::number(OperMngRight);
    const RowSet rs = db.Query(QStringLiteral("select rights from operinfo"));
    int n = 0;
    for (int r = 0; r < rs.count(); ++r)
        if (SplitRights(rs.text(r, QStringLiteral("rights"))).contains(code))
            ++n;
    return n;
}

bool OperatorInUse(TDBOperator &db, const QString &operID)
{
    static const char *const checks[] = {
        "select count(*) from transinfo where operid=:id",
        "select count(*) from paymenttransinfo where operid=:id",
        "select count(*) from fillmoneylog where operid=:id",
        "select count(*) from opershiftlog where operid=:id or nextoperid=:id",
        "select count(*) from tmptranslist where operid=:id",
        "select count(*) from memyh where operid=:id",
        "select count(*) from promotionsinfo where operid=:id",
    };
    for (const char *sql : checks)
        if (db.Scalar(QString::fromLatin1(sql), {operID}).toInt() > 0)
            return true;
    return false;
}

} // namespace

TOperCheck SaveOperator(TDBOperator &db, const TOperatorInput &in, const QString &actorID)
{
    const QString id = in.operID.trimmed();
    const QString name = in.operName.trimmed();
    if (id.isEmpty())
        return TOperCheck::EmptyID;
    if (name.isEmpty())
        return TOperCheck::EmptyName;
    const bool writePassword = in.isNew || in.changePassword;
    if (writePassword && in.password != in.confirm)
        return TOperCheck::PasswordMismatch;
    // Hashing is deliberately slow; it stays outside the transaction.
    const QString hash = writePassword ? HashPassword(in.password) : QString();
    const QString rights = JoinRights(in.rights);

    TransGuard tg(db);
    const bool exists = OperatorExists(db, id);
    if (in.isNew && exists)
        return TOperCheck::DuplicateID;
    if (!in.isNew && !exists)
        return TOperCheck::UnknownOperator;
    const int managersBefore = ManagerCount(db);
    if (in.isNew) {
        db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values(:id,:nm,:pw,:rt,:df)"),
                {id, name, hash, rights, in.isDef ? 1 : 0});
    } else if (writePassword) {
        db.Exec(QStringLiteral("update operinfo set opername=:nm,psw=:pw,rights=:rt,isdef=:df where operid=:id"),
                {name, hash, rights, in.isDef ? 1 : 0, id});
    } else {
        db.Exec(QStringLiteral("update operinfo set opername=:nm,rights=:rt,isdef=:df where operid=:id"),
                {name, rights, in.isDef ? 1 : 0, id});
    }
    if (managersBefore > 0 && ManagerCount(db) == 0)
        return TOperCheck::NoManagerLeft;
    if (!actorID.isEmpty()) {
        QString text = (in.isNew ? QStringLiteral("添加操作员：%1 %2") : QStringLiteral("修改操作员：%1 %2")).arg(id, name);
        if (!in.isNew && in.changePassword)
            text += QStringLiteral("（重设密码）");
        WriteSysLog(db, actorID, text);
    }
    tg.commit();
    return TOperCheck::Ok;
}

TOperCheck DeleteOperator(TDBOperator &db, const QString &operID, const QString &currentOperID)
{
    const QString id = operID.trimmed();
    if (id.isEmpty())
        return TOperCheck::EmptyID;
    if (id == currentOperID.trimmed())
        return TOperCheck::DeleteSelf;

    TransGuard tg(db);
    const RowSet row = db.Query(QStringLiteral("select opername from operinfo where operid=:id"), {id});
    if (row.isEmpty())
        return TOperCheck::UnknownOperator;
    if (db.Scalar(QStringLiteral("select count(*) from operinfo")).toInt() <= 1)
        return TOperCheck::LastOperator;
    if (OperatorInUse(db, id))
        return TOperCheck::InUse;
    const int managersBefore = ManagerCount(db);
    db.Exec(QStringLiteral("delete from operinfo where operid=:id"), {id});
    if (managersBefore > 0 && ManagerCount(db) == 0)
        return TOperCheck::NoManagerLeft;
    if (!currentOperID.isEmpty())
        WriteSysLog(db, currentOperID,
                    QStringLiteral("删除操作员：%1 %2").arg(id, row.text(0, QStringLiteral("opername")).trimmed()));
    tg.commit();
    return TOperCheck::Ok;
}

// ---- Clearing the business records ----------------------------------------------------

TClearReport ClearBusinessData(TDBOperator &db, const QString &actorID)
{
    static const char *const tables[] = {
        "transdetail",        // document lines
        "transmoneylist",     // money lines of documents, settlements and top-ups
        "transinfo",          // documents
        "paymenttransinfo",   // settlements of open amounts
        "fillmoneylog",       // stored-value top-ups and supplier prepayments
        "mintegralchangelog", // points history
        "opershiftlog",       // shift handovers
        "tmptranslist",       // lines parked at the front counter
        "syslog",             // event log
        "ledgeradjust",       // totals changed outside documents: the totals go to zero below
    };
    TClearReport report;
    TransGuard tg(db);
    for (const char *t : tables) {
        const QString table = QString::fromLatin1(t);
        const int n = db.Scalar(QStringLiteral("select count(*) from ") + table).toInt();
        db.Exec(QStringLiteral("delete from ") + table);
        report.append({table, n});
    }
    // Balances and counts are the sums of the records just removed; kept, they would no
    // longer match any document, payment or log line.
    db.Exec(QStringLiteral("update memberinfo set balance=0, integral=0, totalintegral=0, totalbuy=0, lastdate=null"));
    db.Exec(QStringLiteral("update supplierinfo set balance=0"));
    db.Exec(QStringLiteral("update GoodsStorageInfo set StorageCount=0"));
    db.Exec(QStringLiteral("update goodsinfo set lastsale=null"));
    if (!actorID.isEmpty())
        WriteSysLog(db, actorID, QStringLiteral("数据库清理：已清除全部业务单据和日志，会员余额、积分、供货商预付款和库存数量已归零"));
    tg.commit();
    return report;
}

QString BeforeClearBackupPath(const QString &backupDirectory, const QDateTime &now)
{
    const QString dir = QDir::cleanPath(backupDirectory);
    const QString stem = dir + u'/' + now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral("-before-clear");
    QString path = stem + QStringLiteral(".fbk");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.fbk").arg(n);
    return path;
}

// ---- The shop's own data --------------------------------------------------------------

TCompanyInfo LoadCompanyInfo(TDBOperator &db)
{
    TCompanyInfo info;
    const RowSet rs = db.Query(QStringLiteral("select companyname,address,tel,receiptlines from companyinfo where id=1"));
    if (rs.isEmpty())
        return info;
    info.name = rs.text(0, QStringLiteral("companyname"));
    info.address = rs.text(0, QStringLiteral("address"));
    info.tel = rs.text(0, QStringLiteral("tel"));
    info.receiptLines = rs.text(0, QStringLiteral("receiptlines"));
    return info;
}

void SaveCompanyInfo(TDBOperator &db, const TCompanyInfo &info)
{
    QString lines = info.receiptLines;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // blank lines at the end would print as empty receipt lines
    while (lines.endsWith(u'\n') || lines.endsWith(u' '))
        lines.chop(1);
    db.Exec(QStringLiteral("update or insert into companyinfo(id,companyname,address,tel,receiptlines) "
                           "values(1,:nm,:ad,:tl,:rl) matching(id)"),
            {info.name.trimmed(), info.address.trimmed(), info.tel.trimmed(), lines});
}

// ---- Event log ------------------------------------------------------------------------

QString LikeContains(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

RowSet QueryLog(TDBOperator &db, const QDate &from, const QDate &to, const QString &text)
{
    // The pattern is cast so that a long search text is not cut to the width of operid.
    return db.Query(
        QStringLiteral("select s.id, s.eventdate, s.operid, o.opername, s.context from syslog s "
                       "left join operinfo o on o.operid=s.operid "
                       "where left(s.eventdate,10)>=:d1 and left(s.eventdate,10)<=:d2 "
                       "and (upper(s.context) like cast(:t as varchar(4000)) escape '\\' "
                       "or upper(s.operid) like cast(:t as varchar(4000)) escape '\\' "
                       "or upper(o.opername) like cast(:t as varchar(4000)) escape '\\') "
                       "order by s.eventdate desc, s.id desc"),
        {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")),
         LikeContains(text.trimmed().toUpper())});
}
