/*
 * Keeps the member module's reference tables: categories in memcategory, levels in memlevel and
 * recharge schemes in memyh. Each section proposes ids, checks the input, refuses with a TRefused
 * that names the editor field to focus, and writes through TDBOperator or the InsertRow/UpdateRow
 * helpers. Each delete function first calls its matching *DeleteRefusal, so a window can ask the
 * same question before it offers the action. ActiveScheme and RechargeGift price a recharge
 * together: the first picks the scheme whose dates hold the day, and the second turns an amount
 * into a gift under that scheme.
 */
#include "MemSetupRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pRowWriter.h"

namespace {

// Builds the argument list of a statement that has a single named parameter.
SqlArgs One(const char *name, const QVariant &v)
{
    return SqlArgs{{QLatin1StringView(name), v}};
}

// Pads to at least two digits and never truncates: 3 gives "03", 123 gives "123".
QString TwoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The columns the level editor writes.
TRowValues levelColumns(const TMemLevelRow &row)
{
    // Insert and update share this list, so levelid and deflevel are never written by the editor's
    // save.
    return TRowValues{{QStringLiteral("levelname"), row.levelname.trimmed()},
                      {QStringLiteral("mrebate"), row.mrebate},
                      {QStringLiteral("updatepoint"), row.updatepoint}};
}

} // namespace

// ---- Categories -------------------------------------------------------------------------

QString ProposeMemCategoryID(TDBOperator &db, const QString &parentID)
{
    // A parent of "0" and an empty parent both mean top level; in that case `parent` is empty, so
    // the ids it builds are bare two-digit ones.
    const QString parent = parentID.trimmed() == QStringLiteral("0") ? QString() : parentID.trimmed();
    // The query needs "0" for the top level because AddMemCategory stores an empty parent as "0".
    const QVariant max = db.Scalar(QStringLiteral("select max(mcategoryid) as maxid from memcategory where parentid=:pid"),
                                   One("pid", parent.isEmpty() ? QStringLiteral("0") : parent));
    // With no sibling yet, the first child is the parent's id plus "01": for parent "03" that is
    // "0301".
    if (!max.isValid() || max.isNull())
        return parent + QStringLiteral("01");
    const QString largest = max.toString().trimmed();
    // Sibling ids continue their parent's id; a hand-made one that does not is passed over by
    // numbering after the parent's id from 1 up to the first free one.
    bool ok = false;
    // For parent "03" and largest sibling "0307", mid(2) is "07", so n is 7 and the result is
    // "0308". With an empty parent, startsWith is always true and the whole id is read.
    const qint64 n = largest.mid(parent.size()).toLongLong(&ok);
    if (ok && largest.startsWith(parent))
        return parent + TwoDigits(n + 1);
    // The scan tries ids 01 to 99 below the parent and asks the database about each one.
    for (int i = 1; i < 100; ++i) {
        const QString id = parent + TwoDigits(i);
        if (!MemCategoryIDExists(db, id))
            return id;
    }
    // When all 99 are taken, the function falls back to the first id.
    return parent + QStringLiteral("01");
}

bool MemCategoryIDExists(TDBOperator &db, const QString &id)
{
    // Both this check and the name check compare the trimmed text, with no change of case.
    return !db.Query(QStringLiteral("select mcategory from memcategory where mcategoryid=:cg"), One("cg", id.trimmed())).isEmpty();
}

bool MemCategoryNameExists(TDBOperator &db, const QString &name)
{
    // The dialog can use this to warn about a repeated name; AddMemCategory itself does not refuse
    // one.
    return !db.Query(QStringLiteral("select mcategory from memcategory where mcategory=:cg"), One("cg", name.trimmed())).isEmpty();
}

void AddMemCategory(TDBOperator &db, const QString &id, const QString &name, const QString &parentID)
{
    // Checks run in this order, and the first one that fails decides the message and the field to
    // focus: name, then id, then a taken id.
    if (name.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写类别名称！"), QStringLiteral("edtName"));
    if (id.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写类别编号！"), QStringLiteral("edtID"));
    if (MemCategoryIDExists(db, id))
        throw TRefused(QStringLiteral("该类别编号已经存在，请更换类别编号！"), QStringLiteral("edtID"));
    // The parent is stored untrimmed and an empty parent becomes "0"; a new category always gets a
    // display index of 0.
    db.Exec(QStringLiteral("insert into memcategory(mcategoryid,mcategory,parentid,dspidx) values(:cid,:cg,:pid,0)"),
            SqlArgs{{QStringLiteral("cid"), id.trimmed()},
                    {QStringLiteral("cg"), name.trimmed()},
                    {QStringLiteral("pid"), parentID.isEmpty() ? QStringLiteral("0") : parentID}});
}

void UpdateMemCategory(TDBOperator &db, const QString &oldID, const QString &newID, const QString &name,
                       const QString &parentID)
{
    // Unlike AddMemCategory, an empty newID is allowed here and simply keeps the old id.
    if (name.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写类别名称！"), QStringLiteral("edtName"));
    const QString parent = parentID.isEmpty() ? QStringLiteral("0") : parentID;
    // Child ids start with their parent's id, so this prefix test catches both the category itself
    // and its whole subtree. For example, oldID "03" refuses parent "0305".
    if (parent == oldID || parent.startsWith(oldID))
        throw TRefused(QStringLiteral("不能把类别移到它自己或它的子类下面！"), QStringLiteral("cbParent"));
    // The rename and the id change happen inside one transaction. commit is reached only when no
    // refusal is thrown between them.
    TransGuard tg(db);
    // The row is still found by oldID at this point, because the id change comes after it.
    db.Exec(QStringLiteral("update memcategory set mcategory=:cg,parentid=:pic where mcategoryid=:cid"),
            SqlArgs{{QStringLiteral("cg"), name.trimmed()}, {QStringLiteral("pic"), parent}, {QStringLiteral("cid"), oldID}});
    // The id changes only when a non-empty newID differs from oldID.
    if (!newID.trimmed().isEmpty() && newID.trimmed() != oldID) {
        if (MemCategoryIDExists(db, newID))
            throw TRefused(QStringLiteral("该类别编号已经存在，请更换类别编号！"), QStringLiteral("edtID"));
        // Only this row's id changes; child parentid values and member mcategoryid values still
        // hold oldID.
        db.Exec(QStringLiteral("update memcategory set mcategoryid=:cid where mcategoryid=:cgid"),
                SqlArgs{{QStringLiteral("cid"), newID.trimmed()}, {QStringLiteral("cgid"), oldID}});
    }
    tg.commit();
}

std::optional<TRefusal> MemCategoryDeleteRefusal(TDBOperator &db, const QString &id)
{
    // Children are checked before members, so a category that has both reports its sub-categories.
    if (!db.Query(QStringLiteral("select first 1 mcategoryid from memcategory where parentid=:p1"), One("p1", id)).isEmpty())
        return TRefusal{QStringLiteral("此类别下有子类，请先删除子类别！"), {}};
    if (!db.Query(QStringLiteral("select first 1 memid from memberinfo where MCategoryid=:p1"), One("p1", id)).isEmpty())
        return TRefusal{QStringLiteral("此类别已经使用，不能删除！"), {}};
    return std::nullopt;
}

void DeleteMemCategory(TDBOperator &db, const QString &id)
{
    // A refusal is thrown as it is, so the caller sees the same message and field as the check
    // gives.
    if (auto r = MemCategoryDeleteRefusal(db, id))
        throw TRefused(*r);
    db.Exec(QStringLiteral("delete from MemCategory where mcategoryid=:cid"), One("cid", id));
}

// ---- Levels -----------------------------------------------------------------------------

RowSet LoadMemLevels(TDBOperator &db)
{
    // Every column is returned, ordered by the text id.
    return db.Query(QStringLiteral("select * from memlevel order by levelid"), SqlArgs{});
}

std::optional<TMemLevelRow> LoadMemLevel(TDBOperator &db, const QString &levelID)
{
    // An unknown id gives nullopt; the fields of the first row are then copied into the struct.
    const RowSet rs = db.Query(QStringLiteral("Select * from memlevel where levelid=:lid"), One("lid", levelID));
    if (rs.isEmpty())
        return std::nullopt;
    TMemLevelRow r;
    r.levelid = rs.text(0, QStringLiteral("levelid"));
    r.levelname = rs.text(0, QStringLiteral("levelname"));
    r.mrebate = rs.value(0, QStringLiteral("mrebate")).toDouble();
    r.updatepoint = rs.value(0, QStringLiteral("updatepoint")).toInt();
    // Any non-zero stored flag counts as the default level.
    r.deflevel = rs.value(0, QStringLiteral("deflevel")).toInt() != 0;
    return r;
}

QString SaveMemLevel(TDBOperator &db, const TMemLevelRow &row)
{
    // The checks run in order: the name, a discount between 0 and 1 inclusive, then points that
    // are not negative.
    if (row.levelname.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写级别名称！"), QStringLiteral("edtName"));
    if (row.mrebate < 0 || row.mrebate > 1)
        throw TRefused(QStringLiteral("折扣必须在0到1之间！"), QStringLiteral("edtRebate"));
    if (row.updatepoint < 0)
        throw TRefused(QStringLiteral("升级积分不能为负数！"), QStringLiteral("edtPoint"));
    // A non-empty levelid means the level is updated in place and its id is returned unchanged.
    if (!row.levelid.isEmpty()) {
        UpdateRow(db, QStringLiteral("memlevel"), levelColumns(row), QStringLiteral("levelid"), row.levelid);
        return row.levelid;
    }
    // Level ids are two digits; a hand-made id that is no number is passed over.
    const RowSet ids = db.Query(QStringLiteral("select levelid from memlevel"), SqlArgs{});
    // Ids that are not numbers are skipped. For ids "01", "02" and "A1", largest ends at 2 and the
    // new id is "03"; an empty table gives "01".
    qint64 largest = 0;
    for (int i = 0; i < ids.count(); ++i) {
        bool ok = false;
        const qint64 n = ids.value(i, 0).toString().trimmed().toLongLong(&ok);
        if (ok)
            largest = std::max(largest, n);
    }
    const QString id = TwoDigits(largest + 1);
    // levelid is placed first, and the editor's columns are then merged into the same row.
    InsertRow(db, QStringLiteral("memlevel"), TRowValues{{QStringLiteral("levelid"), id}}.set(levelColumns(row)));
    return id;
}

std::optional<TRefusal> MemLevelDeleteRefusal(TDBOperator &db, const QString &levelID)
{
    // Only a default flag of exactly 1 blocks deletion here.
    if (!db.Query(QStringLiteral("select deflevel from memlevel where levelid=:p1 and deflevel=1"), One("p1", levelID)).isEmpty())
        return TRefusal{QStringLiteral("系统默认数据，不能删除！"), {}};
    // The query stops at the first member that uses the level; existence is all the check needs.
    if (!db.Query(QStringLiteral("select first 1 memid from memberinfo where MemLevelID=:lid"), One("lid", levelID)).isEmpty())
        return TRefusal{QStringLiteral("此级别已使用，不能删除！"), {}};
    return std::nullopt;
}

void DeleteMemLevel(TDBOperator &db, const QString &levelID)
{
    // The delete runs only after the same check a window can call on its own.
    if (auto r = MemLevelDeleteRefusal(db, levelID))
        throw TRefused(*r);
    db.Exec(QStringLiteral("delete from memlevel where levelid=:lid"), One("lid", levelID));
}

// ---- Schemes ----------------------------------------------------------------------------

RowSet LoadSchemes(TDBOperator &db, SchemeFilter filter, const QDate &today)
{
    // Operator names come from an inner join, so a scheme whose operid has no operinfo row appears
    // under no filter.
    const QString base = QStringLiteral("select T1.*,opername from memyh T1,operinfo T2 where T1.operid=T2.operid");
    // Dates are stored as "yyyy-MM-dd" text, and in that form string order is date order, which
    // the comparisons below rely on.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    switch (filter) {
    case SchemeFilter::Current:
        // Current keeps schemes that end today or later, so schemes that have not started yet are
        // included.
        return db.Query(base + QStringLiteral(" and enddate>=:p1 order by yhid"), One("p1", day));
    case SchemeFilter::Expired:
        return db.Query(base + QStringLiteral(" and  enddate<:p1 order by yhid"), One("p1", day));
    case SchemeFilter::All:
        break;
    }
    // All, and any filter value the switch does not handle, lists every scheme.
    return db.Query(base + QStringLiteral(" order by yhid"), SqlArgs{});
}

namespace {
// Reads row `i` of a memyh result into the struct; money columns go through Money and the factor
// stays a double.
TSchemeRow SchemeOf(const RowSet &rs, int i)
{
    TSchemeRow r;
    r.yhid = rs.text(i, QStringLiteral("yhid"));
    r.begindate = rs.text(i, QStringLiteral("begindate"));
    r.enddate = rs.text(i, QStringLiteral("enddate"));
    r.yhremark = rs.text(i, QStringLiteral("yhremark"));
    r.startmoney = Money::fromVariant(rs.value(i, QStringLiteral("startmoney")));
    r.factmoney = rs.value(i, QStringLiteral("factmoney")).toDouble();
    r.maxmoney = Money::fromVariant(rs.value(i, QStringLiteral("maxmoney")));
    r.remark = rs.text(i, QStringLiteral("remark"));
    return r;
}
} // namespace

std::optional<TSchemeRow> LoadScheme(TDBOperator &db, const QString &yhid)
{
    // An unknown code gives nullopt.
    const RowSet rs = db.Query(QStringLiteral("select * from memyh where yhid=:yhid"), One("yhid", yhid));
    if (rs.isEmpty())
        return std::nullopt;
    return SchemeOf(rs, 0);
}

QString ProposeSchemeID(TDBOperator &db, const QDate &day, const QString &localFlag)
{
    // Codes are "LUM", the yyMMdd of `day`, the workstation flag and a three-digit serial.
    const QString head = QStringLiteral("LUM") + day.toString(QStringLiteral("yyMMdd")) + localFlag;
    // Only the last three characters of the codes under this head are compared, so the serial is
    // found per day and per workstation.
    const QVariant max = db.Scalar(QStringLiteral("select max(right(yhid,3)) as ct from memyh where yhid starting with :tc"),
                                   One("tc", head));
    // With no code yet the serial is 001. With a largest serial of "007" the next is 008. A tail
    // that is not a number gives 002.
    qint64 n = 0;
    if (max.isValid() && !max.isNull()) {
        bool ok = false;
        n = max.toString().toLongLong(&ok);
        if (!ok)
            n = 1;
    }
    return head + QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

QString SchemeDescription(double factor)
{
    // The factor is printed with two decimals, so 0.2 shows as "0.20".
    return QStringLiteral("实际充值金额=充值金额 + 充值金额 X %1").arg(factor, 0, 'f', 2);
}

void SaveScheme(TDBOperator &db, const TWorkContext &ctx, const TSchemeRow &r, bool editMode)
{
    // The checks run in this order: a code, a factor that is not negative, amounts that are not
    // negative, then an end that is not before the start, compared as date text.
    if (r.yhid.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写名称！"), QStringLiteral("edtID"));
    if (r.factmoney < 0)
        throw TRefused(QStringLiteral("赠送比例不能为负数！"), QStringLiteral("edtFactor"));
    if (r.startmoney < Money() || r.maxmoney < Money())
        throw TRefused(QStringLiteral("金额不能为负数！"), QStringLiteral("edtStart"));
    if (r.enddate < r.begindate)
        throw TRefused(QStringLiteral("结束日期不能早于开始日期！"), QStringLiteral("dtEnd"));
    // The stored description is always rebuilt from the factor, so the row's yhremark is never
    // written as it stands.
    const TRowValues scheme{{QStringLiteral("begindate"), r.begindate},
                            {QStringLiteral("enddate"), r.enddate},
                            {QStringLiteral("yhremark"), SchemeDescription(r.factmoney)},
                            {QStringLiteral("startmoney"), QVariant::fromValue(r.startmoney)},
                            {QStringLiteral("factmoney"), QVariant::fromValue(r.factmoney)},
                            {QStringLiteral("maxmoney"), QVariant::fromValue(r.maxmoney)},
                            {QStringLiteral("remark"), r.remark.trimmed()}};
    // An edit keeps the scheme's creation time and operator; only the insert below writes those
    // two columns.
    if (editMode) {
        UpdateRow(db, QStringLiteral("memyh"), scheme, QStringLiteral("yhid"), r.yhid.trimmed());
        return;
    }
    InsertRow(db, QStringLiteral("memyh"),
              TRowValues{{QStringLiteral("yhid"), r.yhid.trimmed()}}
                  .set(scheme)
                  .set(QStringLiteral("eventdate"), NowText())
                  .set(QStringLiteral("operid"), ctx.OperID));
}

void DeleteScheme(TDBOperator &db, const QString &yhid)
{
    // The scheme is deleted with no check; a code that does not exist deletes nothing.
    db.Exec(QStringLiteral("delete from memyh where yhid=:p1"), One("p1", yhid));
}

std::optional<TSchemeRow> ActiveScheme(TDBOperator &db, const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The same day is bound twice, once for each bound. The ordering makes the scheme with the
    // smallest code win when several schemes hold the day.
    const RowSet rs = db.Query(QStringLiteral("select first 1 * from memyh where begindate<=:p1 and enddate>=:p2 order by yhid asc"),
                               SqlArgs{{QStringLiteral("p1"), day}, {QStringLiteral("p2"), day}});
    if (rs.isEmpty())
        return std::nullopt;
    return SchemeOf(rs, 0);
}

Money RechargeGift(Money amount, const std::optional<TSchemeRow> &scheme)
{
    // There is no gift without a scheme, for an amount below the start amount, or for an amount of
    // zero or less.
    if (!scheme || amount < scheme->startmoney || amount <= Money())
        return {};
    // A recharge of 100 at factor 0.2 gives 20. With a cap of 10, the next line lowers it to 10; a
    // cap of 0 leaves it at 20.
    Money gift = amount.times(scheme->factmoney).rounded(2);
    if (scheme->maxmoney > Money() && gift > scheme->maxmoney)
        gift = scheme->maxmoney;
    return gift;
}
