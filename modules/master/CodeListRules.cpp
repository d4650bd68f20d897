/*
 * Holds the rules for three small code lists: payment (checkout) modes, other income and expense
 * items, and storage change types. Each list has a list query, a loader that returns nullopt for a
 * missing row, a save and a delete. Each save first checks its inputs in a fixed order and returns
 * a TRefusal naming the field to focus. It then opens a transaction, runs the existence and
 * uniqueness queries and does the write inside it, and commits only when nothing was refused. Each
 * delete runs its check and its delete statement together through checkedDelete. The Propose
 * functions turn each table's largest number into the next one through NextCodeNumber.
 */
#include "CodeListRules.h"

#include "pCommon.h"
#include "pDBOperator.h"

#include <QRegularExpression>

namespace {

// These two refusals are shared by all three lists: InUseText when documents still refer to the
// row, and GoneText when the row is no longer in the table.
const QString InUseText = QStringLiteral("该记录已经发生业务，不能删除！");
const QString GoneText = QStringLiteral("该记录已经不存在，请刷新列表！");

// Reads row 0 only, so it is meant for queries that match a single row by its key.
QString text(const RowSet &r, const char *name)
{
    return r.text(0, QLatin1StringView(name)).trimmed();
}

// The number field of every editor: required and made of digits only.
std::optional<TRefusal> checkNumber(const QString &number, const QString &emptyText)
{
    // An empty number gets the caller's own message; anything with a non-digit character gets the
    // shared one.
    if (number.isEmpty())
        return TRefusal{emptyText, CodeListNumberField};
    if (!IsDigitsOnly(number))
        return TRefusal{QStringLiteral("编号只能由数字组成！"), CodeListNumberField};
    return {};
}

// Runs a delete check and, when it passes, the delete statement in one transaction, so that
// nothing can start to use the row between the two.
template <typename Check>
std::optional<TRefusal> checkedDelete(TDBOperator &db, Check &&check, const QString &sql, const QString &key)
{
    // A refusal returns before commit, so the transaction opened here is not committed and the
    // delete is never run.
    TransGuard tg(db);
    if (std::optional<TRefusal> refused = check())
        return refused;
    db.Exec(sql, {{"key", key}});
    tg.commit();
    return {};
}

} // namespace

// ---- Number proposals -------------------------------------------------------------------

QString NextCodeNumber(const QVariant &largest, int width)
{
    // A null or blank value gives n = 0, so the proposal is "01" for width 2. A stored "09" gives
    // "10".
    const QString s = largest.isNull() ? QString() : largest.toString().trimmed();
    qint64 n = 0;
    if (!s.isEmpty()) {
        bool ok = false;
        // Stored text that is not a number sets n to 1, so the proposal is "02" for width 2.
        n = s.toLongLong(&ok);
        if (!ok)
            n = 1;
    }
    // The width only pads: a largest number of 99 gives "100".
    return QStringLiteral("%1").arg(n + 1, width, 10, QLatin1Char('0'));
}

QString ProposeCheckoutID(TDBOperator &db)
{
    // max() over an empty table gives null, which NextCodeNumber turns into "01".
    return NextCodeNumber(db.Scalar(QStringLiteral("select max(CheckOutID) as ct from CheckOutModeInfo")), 2);
}

QString ProposeCostTypeID(TDBOperator &db)
{
    // The first row in descending id order is taken as the largest number; an empty table gives
    // "01" directly.
    const RowSet r = db.Query(QStringLiteral("select FIRST 1 ID from CostTypeInfo order by id desc"));
    if (r.isEmpty())
        return QStringLiteral("01");
    return NextCodeNumber(r.value(0, 0), 2);
}

QString ProposeSChangeID(TDBOperator &db)
{
    return NextCodeNumber(db.Scalar(QStringLiteral("select max(schangeid) as ct from StorageChangeType")), 2);
}

// ---- Payment (checkout) modes -----------------------------------------------------------

RowSet CheckoutModeList(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from checkoutmodeinfo order by checkoutid"));
}

std::optional<TCheckoutModeRow> LoadCheckoutMode(TDBOperator &db, const QString &checkoutID)
{
    const RowSet r = db.Query(QStringLiteral("select * from checkoutmodeinfo where checkoutid=:cid"), SqlArgs{{"cid", checkoutID}});
    if (r.isEmpty())
        return std::nullopt;
    TCheckoutModeRow m;
    m.checkoutid = text(r, "checkoutid");
    m.checkoutname = text(r, "checkoutname");
    m.remark = text(r, "remark");
    m.isdef = FlagOf(r, "isdef");
    m.issale = FlagOf(r, "issale");
    m.isstock = FlagOf(r, "isstock");
    m.isio = FlagOf(r, "isio");
    m.isfill = FlagOf(r, "isfill");
    m.isstop = FlagOf(r, "isstop");
    return m;
}

// isDisplay is used only when inserting. In edit mode the row is found by its number, so a save
// can never change the number of a stored row.
std::optional<TRefusal> SaveCheckoutMode(TDBOperator &db, const TCheckoutModeRow &input, bool editMode, bool isDisplay)
{
    const QString id = input.checkoutid.trimmed();
    const QString name = input.checkoutname.trimmed();
    const QString remark = input.remark.trimmed();
    if (auto c = checkNumber(id, QStringLiteral("请填写编号！")))
        return c;
    if (name.isEmpty())
        return TRefusal{QStringLiteral("请填写名称！"), CodeListNameField};

    TransGuard tg(db);
    if (editMode) {
        // The row is read again inside the transaction, so the default-row rules below are judged
        // on what is stored now rather than on what the editor loaded.
        const auto stored = LoadCheckoutMode(db, id);
        if (!stored)
            return TRefusal{GoneText, {}};
        // Cash and stored value are looked up by these rows everywhere; their identity stays.
        if (stored->isdef) {
            if (name != stored->checkoutname)
                return TRefusal{QStringLiteral("系统默认数据，不能修改名称！"), CodeListNameField};
            if (input.isstop != stored->isstop)
                return TRefusal{QStringLiteral("系统默认数据，不能停用！"), {}};
        }
        // The name must be unique among the other rows; keeping the row's own name is allowed.
        if (RowExists(db, QStringLiteral("select checkoutname from checkoutmodeinfo where checkoutname=:cn and checkoutid<>:cid"), SqlArgs{{"cn", name}, {"cid", id}}))
            return TRefusal{QStringLiteral("该名称已存在，请更换名称！"), CodeListNameField};
        // isdef and the number are not in the update, so a default row stays a default row.
        db.Exec(QStringLiteral("update checkoutmodeinfo set checkoutname=:p1,remark=:p2,issale=:p3,isstock=:p4,isio=:p5,"
                               "isfill=:p6,isstop=:p7 where checkoutid=:p8"),
                SqlArgs{{"p1", name}, {"p2", remark}, {"p3", FlagValue(input.issale)}, {"p4", FlagValue(input.isstock)}, {"p5", FlagValue(input.isio)}, {"p6", FlagValue(input.isfill)}, {"p7", FlagValue(input.isstop)}, {"p8", id}});
    } else {
        // A new row is checked for a free number before its name, so a clash on both is reported
        // at the number field.
        if (RowExists(db, QStringLiteral("select * from checkoutmodeinfo where checkoutid=:cid"), SqlArgs{{"cid", id}}))
            return TRefusal{QStringLiteral("该编号已存在，请更换编号！"), CodeListNumberField};
        if (RowExists(db, QStringLiteral("select checkoutname from checkoutmodeinfo where checkoutname=:cid"), SqlArgs{{"cid", name}}))
            return TRefusal{QStringLiteral("该名称已存在，请更换名称！"), CodeListNameField};
        // New rows are never defaults (isdef 0). isstop is not written, so a new mode takes
        // whatever value the table gives that column.
        db.Exec(QStringLiteral("insert into checkoutmodeinfo(checkoutid,checkoutname,remark,isdef,issale,isstock,isio,"
                               "isfill,ISDISPLAY) values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9)"),
                SqlArgs{{"p1", id}, {"p2", name}, {"p3", remark}, {"p4", 0}, {"p5", FlagValue(input.issale)}, {"p6", FlagValue(input.isstock)}, {"p7", FlagValue(input.isio)}, {"p8", FlagValue(input.isfill)}, {"p9", FlagValue(isDisplay)}});
    }
    tg.commit();
    return {};
}

// Refused when the mode is gone, when it is a default row, or when any transmoneylist row still
// uses its number.
std::optional<TRefusal> CheckoutModeDeleteCheck(TDBOperator &db, const QString &checkoutID)
{
    const auto stored = LoadCheckoutMode(db, checkoutID);
    if (!stored)
        return TRefusal{GoneText, {}};
    if (stored->isdef)
        return TRefusal{QStringLiteral("系统默认数据，不能删除！"), {}};
    if (RowExists(db, QStringLiteral("select first 1 checkoutid from transmoneylist where checkoutid=:p1"), SqlArgs{{"p1", checkoutID}}))
        return TRefusal{InUseText, {}};
    return {};
}

// The check and the delete share one transaction, so no new transmoneylist row can slip in between
// them.
std::optional<TRefusal> DeleteCheckoutMode(TDBOperator &db, const QString &checkoutID)
{
    return checkedDelete(
        db, [&] { return CheckoutModeDeleteCheck(db, checkoutID); },
        QStringLiteral("delete from CheckOutModeInfo where checkoutid=:key"), checkoutID);
}

// ---- Other income and expense items -----------------------------------------------------

RowSet CostTypeList(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from costtypeinfo"));
}

std::optional<TCostTypeRow> LoadCostType(TDBOperator &db, const QString &id)
{
    const RowSet r = db.Query(QStringLiteral("select * from costtypeinfo where id=:cid"), SqlArgs{{"cid", id}});
    if (r.isEmpty())
        return std::nullopt;
    return TCostTypeRow{text(r, "id"), text(r, "inouttype"), text(r, "inout"), text(r, "remark")};
}

std::optional<TRefusal> SaveCostType(TDBOperator &db, const TCostTypeRow &input, bool editMode)
{
    const QString id = input.id.trimmed();
    const QString name = input.inouttype.trimmed();
    const QString remark = input.remark.trimmed();
    if (auto c = checkNumber(id, QStringLiteral("请填写类别编号！")))
        return c;
    if (name.isEmpty())
        return TRefusal{QStringLiteral("请填写类别名称！"), CodeListNameField};
    // inout must be exactly one of the two constants; the same constants are the patterns the
    // delete check matches documents against.
    if (input.inout != CostIncome && input.inout != CostExpense)
        return TRefusal{QStringLiteral("请选择收入或支出！"), CodeListKindField};

    TransGuard tg(db);
    if (editMode) {
        // In edit mode only the row's existence is checked before the name, kind and remark are
        // overwritten; the number is the key and stays as it is.
        if (!LoadCostType(db, id))
            return TRefusal{GoneText, {}};
        db.Exec(QStringLiteral("update costtypeinfo set InOutType=:cg,inout=:ut,remark=:rm  where ID=:cid"),
                SqlArgs{{"cg", name}, {"ut", input.inout}, {"rm", remark}, {"cid", id}});
    } else {
        if (RowExists(db, QStringLiteral("select id from costtypeinfo where id=:id"), SqlArgs{{"id", id}}))
            return TRefusal{QStringLiteral("编号已经存在，请更换！"), CodeListNumberField};
        db.Exec(QStringLiteral("insert into costtypeinfo(ID,InOutType,inout,remark) values(:cid,:cg,:ut,:rm)"),
                SqlArgs{{"cid", id}, {"cg", name}, {"ut", input.inout}, {"rm", remark}});
    }
    tg.commit();
    return {};
}

std::optional<TRefusal> CostTypeDeleteCheck(TDBOperator &db, const QString &id)
{
    // An item is in use when any transinfo document of the income or expense kind carries its
    // number in csid.
    if (RowExists(db, QStringLiteral("select FIRST 1 transcode from transinfo where (transtype like :p1 or transtype like :p2) "
                                  "and csid=:p3"), SqlArgs{{"p1", CostIncome}, {"p2", CostExpense}, {"p3", id}}))
        return TRefusal{InUseText, {}};
    return {};
}

std::optional<TRefusal> DeleteCostType(TDBOperator &db, const QString &id)
{
    return checkedDelete(
        db, [&] { return CostTypeDeleteCheck(db, id); }, QStringLiteral("delete from costtypeinfo where id=:key"), id);
}

// ---- Storage change types ---------------------------------------------------------------

RowSet SChangeList(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from StorageChangeType order by SChangeID"));
}

std::optional<TSChangeRow> LoadSChange(TDBOperator &db, const QString &schangeID)
{
    const RowSet r = db.Query(QStringLiteral("select * from StorageChangeType where schangeid=:scid"), SqlArgs{{"scid", schangeID}});
    if (r.isEmpty())
        return std::nullopt;
    return TSChangeRow{text(r, "schangeid"), text(r, "schange"), text(r, "scinout")};
}

std::optional<TRefusal> SaveSChange(TDBOperator &db, const TSChangeRow &input, bool editMode)
{
    const QString id = input.schangeid.trimmed();
    const QString name = input.schange.trimmed();
    if (auto c = checkNumber(id, QStringLiteral("请填写类型编号！")))
        return c;
    // The length check comes after the digits check, so a too-long number has already passed the
    // digit test.
    if (id.size() > SChangeIDMaxLength)
        return TRefusal{QStringLiteral("类型编号最多%1位数字！").arg(SChangeIDMaxLength), CodeListNumberField};
    if (name.isEmpty())
        return TRefusal{QStringLiteral("请填写类型名称！"), CodeListNameField};
    if (input.scinout != SChangeOut && input.scinout != SChangeIn)
        return TRefusal{QStringLiteral("请选择出库或入库！"), CodeListKindField};

    TransGuard tg(db);
    if (editMode) {
        if (!LoadSChange(db, id))
            return TRefusal{GoneText, {}};
        // The name must be unique among the other types; keeping the type's own name is allowed.
        if (RowExists(db, QStringLiteral("select * from StorageChangeType where schange=:scg and schangeid<>:scid"), SqlArgs{{"scg", name}, {"scid", id}}))
            return TRefusal{QStringLiteral("该类型名称已经存在，请更换类型名称！"), CodeListNameField};
        db.Exec(QStringLiteral("update StorageChangeType set SChange=:scg,SCInOut=:sio where SChangeID=:scid"),
                SqlArgs{{"scg", name}, {"sio", input.scinout}, {"scid", id}});
    } else {
        if (RowExists(db, QStringLiteral("select * from StorageChangeType where schangeid=:scid"), SqlArgs{{"scid", id}}))
            return TRefusal{QStringLiteral("该类型编号已经存在，请更换类型编号！"), CodeListNumberField};
        if (RowExists(db, QStringLiteral("select * from StorageChangeType where schange=:scid"), SqlArgs{{"scid", name}}))
            return TRefusal{QStringLiteral("该类型名称已经存在，请更换类型名称！"), CodeListNameField};
        db.Exec(QStringLiteral("insert into StorageChangeType(SChangeID,SChange,SCInOut) values(:scid,:scg,:sio)"),
                SqlArgs{{"scid", id}, {"scg", name}, {"sio", input.scinout}});
    }
    tg.commit();
    return {};
}

std::optional<TRefusal> SChangeDeleteCheck(TDBOperator &db, const QString &schangeID)
{
    // The stored row is needed because documents are matched by the type's name; a missing row
    // gives GoneText instead of a delete that removes nothing.
    const auto stored = LoadSChange(db, schangeID);
    if (!stored)
        return TRefusal{GoneText, {}};
    // Change documents keep the type's name, not its number; other document kinds are told
    // apart by their code prefix, so a type named like one of them is not mistaken for it.
    if (RowExists(db, QStringLiteral("select first 1 transcode from transinfo where transtype=:tt and transcode like :qt"), SqlArgs{{"tt", stored->schange}, {"qt", QStringLiteral("QT%")}}))
        return TRefusal{InUseText, {}};
    return {};
}

std::optional<TRefusal> DeleteSChange(TDBOperator &db, const QString &schangeID)
{
    // As with the other lists, the check and the delete run in one transaction through
    // checkedDelete.
    return checkedDelete(
        db, [&] { return SChangeDeleteCheck(db, schangeID); },
        QStringLiteral("delete from StorageChangeType where SChangeID=:key"), schangeID);
}
