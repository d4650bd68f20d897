/*
 * Database work of the settings windows: rights are parsed from and rebuilt into newline-separated
 * code text, operators are saved or removed after checks made inside one transaction, business
 * records are cleared with their running totals, and the shop row and event log are read and
 * written. SaveOperator and DeleteOperator check and write through the same TDBOperator, and each
 * refusal returns before TransGuard::commit(), so none of a refused change is committed.
 * ManagerCount is read before and after each operator write so the operator-management right
 * cannot drop to nobody.
 */
#include "SysConfRules.h"

#include "pCommandCatalog.h"

#include "pCommandIds.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pSearch.h"
#include "pPassword.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

// ---- Rights ---------------------------------------------------------------------------

const QList<TRightEntry> &RightEntries()
{
    // Built once on the first call and shared afterwards: the catalog's rows in catalog order,
    // leaving out LockCommand.
    static const QList<TRightEntry> entries = [] {
        QList<TRightEntry> e;
        for (const TCommandRow &r : CommandCatalog())
            if (r.Code != LockCommand)
                e.append({r.Group, r.SubGroup, r.Code, r.Caption});
        return e;
    }();
    return entries;
}

QStringList SplitRights(const QString &rightsText)
{
    QStringList out;
    // Splitting on '\n' alone still handles "\r\n" text because trimmed() drops the '\r'; for
    // example "3\r\n\n 7 " gives ["3", "7"].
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
    // Duplicates were removed after trimming, so " 5" and "5" count once. This ordering puts
    // numeric codes first by value. Two non-numbers never compare less, so stable_sort keeps them
    // after the numbers in first-seen order: {"12", " 3", "x", "3", "abc", "7"} becomes
    // "3\n7\n12\nx\nabc".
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

RowSet LoadOperatorList(TDBOperator &db)
{
    return db.Query(QStringLiteral("select operid, opername, isdef from operinfo order by operid"));
}

RowSet LoadOperatorRow(TDBOperator &db, const QString &operID)
{
    return db.Query(QStringLiteral("select opername, psw, rights, isdef from operinfo where operid=:id"),
                    SqlArgs{{"id", operID}});
}

namespace {

bool OperatorExists(TDBOperator &db, const QString &operID)
{
    return db.Scalar(QStringLiteral("select count(*) from operinfo where operid=:id"), SqlArgs{{"id", operID}}).toInt() > 0;
}

// Operators holding the operator-management right, as the database has them now.
int ManagerCount(TDBOperator &db)
{
    // Matches the decimal text of the code against each trimmed rights line of every operator, in
    // one query; a line must equal it exactly.
    const QString code = QString::number(CommandId::OperatorManagement);
    const RowSet rs = db.Query(QStringLiteral("select rights from operinfo"));
    int n = 0;
    for (int r = 0; r < rs.count(); ++r)
        if (SplitRights(rs.text(r, QStringLiteral("rights"))).contains(code))
            ++n;
    return n;
}

bool OperatorInUse(TDBOperator &db, const QString &operID)
{
    // One row in any of these seven tables makes the operator in use; opershiftlog binds :id twice
    // to match both the outgoing and the next operator, and the loop stops at the first hit.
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
        if (db.Scalar(QString::fromLatin1(sql), SqlArgs{{"id", operID}}).toInt() > 0)
            return true;
    return false;
}

} // namespace

std::optional<TRefusal> SaveOperator(TDBOperator &db, const TOperatorInput &in, const QString &actorID)
{
    const QString id = in.operID.trimmed();
    const QString name = in.operName.trimmed();
    if (id.isEmpty())
        return TRefusal{OperText::EmptyID, QStringLiteral("edOperID")};
    if (name.isEmpty())
        return TRefusal{OperText::EmptyName, QStringLiteral("edOperName")};
    // Chooses among the three writes below: insert, update including psw, or update that leaves
    // psw as stored.
    const bool writePassword = in.isNew || in.changePassword;
    if (writePassword && in.password != in.confirm)
        return TRefusal{OperText::PasswordMismatch, QStringLiteral("edPsw2")};
    // Hashing is deliberately slow; it stays outside the transaction.
    const QString hash = writePassword ? HashPassword(in.password) : QString();
    const QString rights = JoinRights(in.rights);

    // From here on the existence check, both manager counts, the write and the log line share one
    // transaction; any return before tg.commit() commits nothing.
    TransGuard tg(db);
    const bool exists = OperatorExists(db, id);
    if (in.isNew && exists)
        return TRefusal{OperText::DuplicateID, QStringLiteral("edOperID")};
    if (!in.isNew && !exists)
        return TRefusal{OperText::UnknownOperator, {}};
    // Counted before the write so that a database with no manager at all can still be edited: only
    // going from above zero to zero is refused. Example: the sole manager removes that right from
    // their own row, so before is 1 and after is 0, NoManagerLeft is returned and the update is
    // not committed.
    const int managersBefore = ManagerCount(db);
    if (in.isNew) {
        db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values(:id,:nm,:pw,:rt,:df)"),
                SqlArgs{{"id", id}, {"nm", name}, {"pw", hash}, {"rt", rights}, {"df", in.isDef ? 1 : 0}});
    } else if (writePassword) {
        db.Exec(QStringLiteral("update operinfo set opername=:nm,psw=:pw,rights=:rt,isdef=:df where operid=:id"),
                SqlArgs{{"nm", name}, {"pw", hash}, {"rt", rights}, {"df", in.isDef ? 1 : 0}, {"id", id}});
    } else {
        db.Exec(QStringLiteral("update operinfo set opername=:nm,rights=:rt,isdef=:df where operid=:id"),
                SqlArgs{{"nm", name}, {"rt", rights}, {"df", in.isDef ? 1 : 0}, {"id", id}});
    }
    if (managersBefore > 0 && ManagerCount(db) == 0)
        return TRefusal{OperText::NoManagerLeft, {}};
    // The log line goes through the same db before commit(), so it is committed only together with
    // the change.
    if (!actorID.isEmpty()) {
        QString text = (in.isNew ? QStringLiteral("添加操作员：%1 %2") : QStringLiteral("修改操作员：%1 %2")).arg(id, name);
        if (!in.isNew && in.changePassword)
            text += QStringLiteral("（重设密码）");
        WriteSysLog(db, actorID, text);
    }
    tg.commit();
    return std::nullopt;
}

std::optional<TRefusal> DeleteOperator(TDBOperator &db, const QString &operID, const QString &currentOperID)
{
    const QString id = operID.trimmed();
    if (id.isEmpty())
        return TRefusal{OperText::EmptyID, QStringLiteral("edOperID")};
    // Both IDs are compared trimmed, so blanks around either do not let the logged-in operator
    // remove their own row.
    if (id == currentOperID.trimmed())
        return TRefusal{OperText::DeleteSelf, {}};

    TransGuard tg(db);
    const RowSet row = db.Query(QStringLiteral("select opername from operinfo where operid=:id"), SqlArgs{{"id", id}});
    if (row.isEmpty())
        return TRefusal{OperText::UnknownOperator, {}};
    // With one row left, that row is this operator, so removing it would leave operinfo empty.
    if (db.Scalar(QStringLiteral("select count(*) from operinfo")).toInt() <= 1)
        return TRefusal{OperText::LastOperator, {}};
    if (OperatorInUse(db, id))
        return TRefusal{OperText::InUse, {}};
    // Same guard as in SaveOperator: the delete stays uncommitted only when it takes the holders
    // of the operator-management right from above zero to zero.
    const int managersBefore = ManagerCount(db);
    db.Exec(QStringLiteral("delete from operinfo where operid=:id"), SqlArgs{{"id", id}});
    if (managersBefore > 0 && ManagerCount(db) == 0)
        return TRefusal{OperText::NoManagerLeft, {}};
    if (!currentOperID.isEmpty())
        WriteSysLog(db, currentOperID,
                    QStringLiteral("删除操作员：%1 %2").arg(id, row.text(0, QStringLiteral("opername")).trimmed()));
    tg.commit();
    return std::nullopt;
}

// ---- Clearing the business records ----------------------------------------------------

TClearReport ClearBusinessData(TDBOperator &db, const QString &actorID)
{
    // Cleared in this order, which is also the report's order; each count is read just before its
    // table's delete, inside the same transaction.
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
    // syslog was emptied above, so this line opens the new log and commits together with the
    // deletes and the zeroing.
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
    // Tries stem.fbk, then stem-2.fbk, stem-3.fbk and so on, and returns the first name with no
    // file; cleanPath above keeps "bak/" and "bak" from giving a doubled separator.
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
    // "\r\n" is replaced before lone '\r'; the other way round, each Windows line end would become
    // two '\n' and add an empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // blank lines at the end would print as empty receipt lines
    while (lines.endsWith(u'\n') || lines.endsWith(u' '))
        lines.chop(1);
    // The trailing chop above removes '\n' and spaces mixed in any order ("a\n \n" becomes "a")
    // but keeps leading and inner blanks; update or insert ... matching(id) writes row 1 whether
    // or not it exists yet.
    db.Exec(QStringLiteral("update or insert into companyinfo(id,companyname,address,tel,receiptlines) "
                           "values(1,:nm,:ad,:tl,:rl) matching(id)"),
            SqlArgs{{"nm", info.name.trimmed()}, {"ad", info.address.trimmed()}, {"tl", info.tel.trimmed()}, {"rl", lines}});
}

// ---- Event log ------------------------------------------------------------------------

RowSet QueryLog(TDBOperator &db, const QDate &from, const QDate &to, const QString &text)
{
    // Dates are compared as text on the first ten characters of eventdate, both bounds included;
    // the three LIKE conditions share one :t pattern. The left join keeps lines of removed
    // operators with a null opername, and id breaks ties on eventdate, highest first.
    return db.Query(
        QStringLiteral("select s.id, s.eventdate, s.operid, o.opername, s.context from syslog s "
                       "left join operinfo o on o.operid=s.operid "
                       "where left(s.eventdate,10)>=:d1 and left(s.eventdate,10)<=:d2 and (")
            + LikeCondition(QStringLiteral("s.context"), QStringLiteral("t")) + QStringLiteral(" or ")
            + LikeCondition(QStringLiteral("s.operid"), QStringLiteral("t")) + QStringLiteral(" or ")
            + LikeCondition(QStringLiteral("o.opername"), QStringLiteral("t"))
            + QStringLiteral(") order by s.eventdate desc, s.id desc"),
        SqlArgs{{"d1", from.toString(QStringLiteral("yyyy-MM-dd"))}, {"d2", to.toString(QStringLiteral("yyyy-MM-dd"))},
                {"t", ContainsPattern(text.trimmed())}});
}
