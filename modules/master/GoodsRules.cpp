/*
 * Holds the rules of the goods editor: proposing goods and unit numbers, checking an item and its
 * units, saving them in one transaction, loading them back, deleting, and searching the goods
 * list. CheckGoods answers with the first problem it finds, and Refuse turns it into the editor
 * field or unit-grid row that should get the focus. SaveGoods runs the same check inside its own
 * transaction before it writes anything. The list functions use the in-memory goods index when it
 * is enabled and the category filter is a plain prefix; otherwise they run an equivalent
 * statement.
 */
#include "GoodsRules.h"

#include "pScaleBarcode.h"

#include "IMCode.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pSearch.h"
#include "pSearchIndex.h"

#include <QHash>
#include <QSet>
#include <cstdlib>

namespace {

// What a refusal is about; the editor shows the base unit on its basic page and every unit in
// the unit grid.
enum class TGoodsField { Name, Number, BaseUnit, Category, ExchangePoints, Unit, Barcode, ScaleCode, Rate, Price };

// unitRow must be -1 or a valid index into in.units, because onBaseRow reads that unit before the
// switch. A unit refusal on the base row goes to the matching field of the basic page; any other
// row goes to the unit grid with its row. Example: a barcode clash on row 2, which is not the base
// unit, gives GoodsField::Units with row 2.
TRefusal Refuse(const QString &message, TGoodsField field, const TGoodsInput &in, int unitRow = -1)
{
    const bool onBaseRow = unitRow < 0 || in.units.at(unitRow).isbase != 0;
    const auto onGrid = [&] { return TRefusal{message, GoodsField::Units, unitRow}; };
    switch (field) {
    case TGoodsField::Name: return {message, GoodsField::Name};
    case TGoodsField::Number: return {message, GoodsField::Number};
    case TGoodsField::BaseUnit: return {message, GoodsField::BaseUnit};
    case TGoodsField::Category: return {message, GoodsField::Category};
    case TGoodsField::ExchangePoints: return {message, GoodsField::ExchangePoints};
    case TGoodsField::Unit: return onBaseRow ? TRefusal{message, GoodsField::BaseUnit} : onGrid();
    case TGoodsField::Barcode: return onBaseRow ? TRefusal{message, GoodsField::Barcode} : onGrid();
    case TGoodsField::ScaleCode: return onBaseRow ? TRefusal{message, GoodsField::ScaleCode} : onGrid();
    case TGoodsField::Rate: return onGrid();
    case TGoodsField::Price:
        // With no unit row, the only price that CheckGoods checks is the item's cost price.
        if (unitRow < 0)
            return {message, GoodsField::CostPrice};
        return onBaseRow ? TRefusal{message, GoodsField::Retail} : onGrid();
    }
    // Reached only for a value outside the enum; the refusal then names no field.
    return {message, {}};
}

const QString InsertUnitSql = QStringLiteral(
    "insert into goodsunitdetail(guincode,goodsid,unit,BarCode,spec,CRates,inprice,saleprice1,saleprice2,"
    "saleprice3,saleprice4,lowestprice,isbase,isweigh,scalecode) values(:guid,:gid,:uid,:bc,:spc,:cr,:ip,:sp1,:sp2,:sp3,:sp4,:lp,:ib,"
    ":iw,:scl)");

// An empty scale code is stored as null: the unique index lets any number of units have none.
QVariant scaleCodeValue(const TGoodsUnit &u)
{
    const QString c = u.scalecode.trimmed();
    // A null QString variant rather than an empty string, so that units without a scale code never
    // collide in the unique index.
    return c.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(c);
}

// Writes one unit row under the given goods number and unit code. Any nonzero isbase is written as
// the set flag, and the texts are trimmed.
void InsertUnit(TDBOperator &db, const QString &goodsID, const QString &guincode, const TGoodsUnit &u)
{
    // saleprice4 has no field in the editor: whatever the row holds, a new unit starts at 0.
    db.Exec(InsertUnitSql, SqlArgs{{"guid", guincode}, {"gid", goodsID}, {"uid", u.unit.trimmed()}, {"bc", u.barcode.trimmed()}, {"spc", u.spec.trimmed()}, {"cr", u.crates}, {"ip", u.inprice}, {"sp1", u.saleprice1}, {"sp2", u.saleprice2}, {"sp3", u.saleprice3}, {"sp4", Money()}, {"lp", u.lowestprice}, {"ib", FlagValue(u.isbase != 0)}, {"iw", FlagValue(u.isweigh)}, {"scl", scaleCodeValue(u)}});
}

} // namespace

// The first unit with a nonzero isbase, or -1 when no unit has one. CheckGoods refuses any later
// unit that is also marked.
int TGoodsInput::baseRow() const
{
    for (int i = 0; i < units.size(); ++i) {
        if (units.at(i).isbase != 0)
            return i;
    }
    return -1;
}

// ---- Numbering ------------------------------------------------------------------------

QString UnitSerialText(qint64 serial)
{
    // At least two digits, never cut short: 1 gives "01", 12 gives "12" and 123 gives "123".
    return QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0'));
}

QString NextGoodsID(TDBOperator &db, const QString &localFlag)
{
    bool ok = false;
    // A local flag that is not an integer falls back to prefix "1".
    const int flag = localFlag.trimmed().toInt(&ok);
    const QString prefix = QString::number(ok ? flag : 1);
    const int from = int(prefix.size()) + 1;
    // Numbers brought in by the import need not be digits; only the digit tails after the
    // prefix are serials, so a number such as "1A-7" cannot break the cast for everyone.
    const QString tail = QStringLiteral("SUBSTRING(goodsid from %1 for CHAR_LENGTH(goodsid))").arg(from);
    // Only numbers that start with the prefix and whose tail is 1 to 18 digits take part, so the
    // cast to bigint only ever sees digits. Example: with prefix "2" and rows 2041 and 2A9, only
    // "041" is read.
    const QVariant ct = db.Scalar(QStringLiteral("select max(cast(%1 as bigint)) as ct from goodsinfo "
                                                 "where goodsid like :p1 and %1 similar to '[0-9]{1,18}'")
                                      .arg(tail),
                                  {{"p1", prefix + u'%'}});
    int serial = 0;
    // No matching row gives serial 0, so the first number is prefix + "001". A maximum that toInt
    // cannot read is taken as 1.
    const QString text = ct.isNull() ? QString() : ct.toString().trimmed();
    if (!text.isEmpty()) {
        serial = text.toInt(&ok);
        if (!ok)
            serial = 1;
    }
    // Three digits is only a minimum width: prefix "2" with maximum 41 gives "2042", and with
    // maximum 999 gives "21000".
    return prefix + QStringLiteral("%1").arg(qint64(serial) + 1, 3, 10, QLatin1Char('0'));
}

qint64 GetInCode(TDBOperator &db, const QString &goodsID)
{
    // Reads the digits after the goods number in each unit code of this item. Example: goods 1005
    // with units 100501 and 100502 gives 2.
    const QVariant v = db.Scalar(
        QStringLiteral("select max(cast(SUBSTRING(guincode from CHAR_LENGTH(goodsid)+1 for CHAR_LENGTH(guincode)) "
                       "as bigint)) as ct from goodsunitdetail where goodsid=:gid"),
        SqlArgs{{"gid", goodsID}});
    // No unit yet, or a value that is not an integer, gives 0, so the next unit code ends in "01".
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString NextUnitCode(TDBOperator &db, const QString &goodsID)
{
    // Example: goods 1005 whose largest unit code is 100502 gets 100503.
    return goodsID + UnitSerialText(GetInCode(db, goodsID) + 1);
}

QString ProposeSimpleCode(const QString &goodsName)
{
    return MakeSimpleCode(goodsName, 0, int(goodsName.size()));
}

// ---- Checks and save ------------------------------------------------------------------

std::optional<QString> ScaleCodeOwner(TDBOperator &db, const QString &scaleCode, const QString &exceptGoodsID)
{
    if (const auto u = FindScaleUnit(db, scaleCode, exceptGoodsID, true))
        return u->GoodsID;
    return std::nullopt;
}

std::optional<QString> BarcodeOwner(TDBOperator &db, const QString &barcode, const QString &exceptGoodsID)
{
    // An empty barcode never has an owner, so units without a barcode never clash.
    const QString bc = barcode.trimmed();
    if (bc.isEmpty())
        return std::nullopt;
    // With several other owners, ordering by goodsid with first 1 always names the lowest goods
    // number, so the message stays the same from one try to the next.
    const QVariant owner = db.Scalar(QStringLiteral("select first 1 goodsid from goodsunitdetail "
                                                    "where BarCode=:bc and goodsid<>:gid order by goodsid"),
                                     SqlArgs{{"bc", bc}, {"gid", exceptGoodsID.trimmed()}});
    // An invalid variant means no row was found, and a null means the stored goods number is null;
    // neither counts as an owner.
    if (!owner.isValid() || owner.isNull())
        return std::nullopt;
    return owner.toString().trimmed();
}

// Returns at the first failed rule, in a fixed order: item name, number, base unit, category and
// exchange points; then the number's existence; the cost price; each unit in list order; and
// finally the scale codes in a second pass. Because of that second pass, a unit-name problem on a
// later row is reported before a scale-code problem on an earlier one. Only reads the database.
std::optional<TRefusal> CheckGoods(TDBOperator &db, const TGoodsInput &in)
{
    const QString number = in.goodsid.trimmed();
    const int base = in.baseRow();

    if (in.goodsname.trimmed().isEmpty())
        return Refuse(QStringLiteral("请填写商品名称！"), TGoodsField::Name, in);
    if (number.isEmpty())
        return Refuse(QStringLiteral("请填写商品编号！"), TGoodsField::Number, in);
    // base is -1 when no unit is marked as the base unit; Refuse then sends the focus to the
    // base-unit field without reading a unit.
    if (base < 0 || in.units.at(base).unit.trimmed().isEmpty())
        return Refuse(QStringLiteral("基本单位不能为空！"), TGoodsField::BaseUnit, in, base);
    if (in.categoryid.trimmed().isEmpty())
        return Refuse(QStringLiteral("请选择商品类别！"), TGoodsField::Category, in);
    if (in.ischange && in.ichange <= 0)
        return Refuse(QStringLiteral("兑换积分不能为 0 ！"), TGoodsField::ExchangePoints, in);

    // A new number must be unused, longer than two characters and all digits. An edited item must
    // still be present.
    if (in.isNew) {
        if (db.Query(QStringLiteral("select goodsid from goodsinfo where  goodsid=:V"), SqlArgs{{"v", number}}).count() > 0)
            return Refuse(QStringLiteral("商品编号已经存在，请更换！"), TGoodsField::Number, in);
        if (number.size() <= 2)
            return Refuse(QStringLiteral("商品编号长度必须大于2！"), TGoodsField::Number, in);
        if (!IsDigitsOnly(number))
            return Refuse(QStringLiteral("商品编号只能由数字组成！"), TGoodsField::Number, in);
    } else if (db.Query(QStringLiteral("select goodsid from goodsinfo where goodsid=:V"), SqlArgs{{"v", number}}).isEmpty()) {
        // Deleted at another workstation meanwhile: its units would be left without their item.
        return Refuse(QStringLiteral("该商品已经不存在，不能保存！"), TGoodsField::Number, in);
    }

    if (in.costprice < Money())
        return Refuse(QStringLiteral("价格不能为负数！"), TGoodsField::Price, in);

    QSet<QString> unitNames;
    QHash<QString, int> barcodes;
    for (int i = 0; i < in.units.size(); ++i) {
        const TGoodsUnit &u = in.units.at(i);
        // Only reached by a second marked unit, because base is the first one; the refusal points
        // at that second row.
        if (u.isbase != 0 && i != base)
            return Refuse(QStringLiteral("商品只能有一个基本单位！"), TGoodsField::Unit, in, i);
        const QString name = u.unit.trimmed();
        if (name.isEmpty())
            return Refuse(QStringLiteral("请填写商品单位！"), TGoodsField::Unit, in, i);
        // Names are compared upper-cased, so "kg" after "KG" counts as a duplicate.
        if (unitNames.contains(name.toUpper()))
            return Refuse(QStringLiteral("该单位已经存在！"), TGoodsField::Unit, in, i);
        unitNames.insert(name.toUpper());
        // Written as a negation so that a rate that does not compare at all, such as NaN, is
        // refused along with zero and negative rates.
        if (!(u.crates > 0))
            return Refuse(QStringLiteral("换算率必须大于0！"), TGoodsField::Rate, in, i);
        // saleprice4 is not checked: the editor has no field for it.
        for (const Money &m : {u.inprice, u.saleprice1, u.saleprice2, u.saleprice3, u.lowestprice}) {
            if (m < Money())
                return Refuse(QStringLiteral("价格不能为负数！"), TGoodsField::Price, in, i);
        }
        const QString bc = u.barcode.trimmed();
        if (bc.isEmpty())
            continue;
        if (barcodes.contains(bc))
            return Refuse(QStringLiteral("条码“%1”在本商品中重复，请更换！").arg(bc), TGoodsField::Barcode, in, i);
        barcodes.insert(bc, i);
        // The item's own number is excluded, so units already stored under it do not clash with
        // themselves.
        if (const auto owner = BarcodeOwner(db, bc, number))
            return Refuse(QStringLiteral("条码“%1”已被商品“%2”使用，请更换！").arg(bc, *owner), TGoodsField::Barcode, in, i);
    }
    QSet<QString> scaleCodes;
    for (int i = 0; i < in.units.size(); ++i) {
        const QString sc = in.units.at(i).scalecode.trimmed();
        if (sc.isEmpty())
            continue;
        // The digits-only check comes before the duplicate and owner checks, so a non-digit code
        // is reported even when it also clashes.
        if (!IsDigitsOnly(sc))
            return Refuse(QStringLiteral("秤码“%1”只能是数字！").arg(sc), TGoodsField::ScaleCode, in, i);
        if (scaleCodes.contains(sc))
            return Refuse(QStringLiteral("秤码“%1”在本商品中重复，请更换！").arg(sc), TGoodsField::ScaleCode, in, i);
        scaleCodes.insert(sc);
        if (const auto owner = ScaleCodeOwner(db, sc, number))
            return Refuse(QStringLiteral("秤码“%1”已被商品“%2”使用，请更换！").arg(sc, *owner), TGoodsField::ScaleCode, in, i);
    }
    // An empty optional means every rule passed.
    return {};
}

std::optional<TRefusal> SaveGoods(TDBOperator &db, const TGoodsInput &in)
{
    // The check runs before any write, so a refusal returns before commit with nothing written by
    // this function.
    TransGuard tg(db);
    // Checked inside the transaction, so the number and barcodes are those the writes meet.
    if (std::optional<TRefusal> refused = CheckGoods(db, in))
        return refused;

    const QString number = in.goodsid.trimmed();
    if (in.isNew) {
        db.Exec(QStringLiteral(
                    "INSERT INTO goodsinfo(goodsid,goodsname,simplecode,integral,costprice,mincount,isstop,norebate,"
                    "nomprice,isstorage,remark,placeoforigin,categoryid,supplierid,suptc,issplit,ishandsel,ischange,"
                    "ichange) values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,:p15,:p16,:p17,:p18,"
                    ":p19)"),
                SqlArgs{{"p1", number}, {"p2", in.goodsname.trimmed()}, {"p3", in.simplecode.trimmed()}, {"p4", in.integral}, {"p5", in.costprice}, {"p6", in.mincount}, {"p7", FlagValue(in.isstop)}, {"p8", FlagValue(in.norebate)}, {"p9", FlagValue(in.nomprice)}, {"p10", in.isstorage}, {"p11", in.remark}, {"p12", in.placeoforigin}, {"p13", in.categoryid}, {"p14", QString()}, {"p15", 0}, {"p16", FlagValue(in.issplit)}, {"p17", FlagValue(in.ishandsel)}, {"p18", FlagValue(in.ischange)}, {"p19", in.ichange}});
        // A new item numbers its units in list order: goods 1005 gets 100501, 100502 and so on.
        for (int i = 0; i < in.units.size(); ++i)
            InsertUnit(db, number, number + UnitSerialText(i + 1), in.units.at(i));
    } else {
        db.Exec(QStringLiteral("update goodsinfo set goodsname=:gn,simplecode=:sc,integral=:ig,costprice=:cp,"
                               "mincount=:mc,remark=:rm,isstorage=:istg,placeoforigin=:po,categoryid=:cid,isstop=:istp,"
                               " norebate=:nb,nomprice=:nmp,issplit=:isp,ishandsel=:ihs,ischange=:isc,ichange=:ich "
                               "where goodsid=:gid "),
                SqlArgs{{"gn", in.goodsname.trimmed()}, {"sc", in.simplecode.trimmed()}, {"ig", in.integral}, {"cp", in.costprice}, {"mc", in.mincount}, {"rm", in.remark}, {"istg", in.isstorage}, {"po", in.placeoforigin}, {"cid", in.categoryid}, {"istp", FlagValue(in.isstop)}, {"nb", FlagValue(in.norebate)}, {"nmp", FlagValue(in.nomprice)}, {"isp", FlagValue(in.issplit)}, {"ihs", FlagValue(in.ishandsel)}, {"isc", FlagValue(in.ischange)}, {"ich", in.ichange}, {"gid", number}});
        // Units that are already stored are updated by their row ID. New ones get NextUnitCode,
        // which reads the largest code inside this transaction, so two added units get successive
        // codes. Units left out of in.units are not deleted here.
        for (const TGoodsUnit &u : in.units) {
            if (!u.isStored()) {
                InsertUnit(db, number, NextUnitCode(db, number), u);
                continue;
            }
            // isbase and saleprice4 are not in this update, so an edit never moves the base mark
            // or changes saleprice4.
            db.Exec(QStringLiteral("update goodsunitdetail set barcode=:p1,spec=:p2,cRates=:p3,inprice=:p4,"
                                   "saleprice1=:p5,saleprice2=:p6,saleprice3=:p10,lowestprice=:p7,unit=:P8,"
                                   "isweigh=:iw,scalecode=:scl where id=:p9"),
                    SqlArgs{{"iw", FlagValue(u.isweigh)}, {"scl", scaleCodeValue(u)}, {"p1", u.barcode.trimmed()}, {"p2", u.spec.trimmed()}, {"p3", u.crates}, {"p4", u.inprice}, {"p5", u.saleprice1}, {"p6", u.saleprice2}, {"p10", u.saleprice3}, {"p7", u.lowestprice}, {"p8", u.unit.trimmed()}, {"p9", u.ID}});
        }
    }
    tg.commit();
    return {};
}

std::optional<TGoodsInput> LoadGoods(TDBOperator &db, const QString &goodsID)
{
    // Returns nullopt when no row has this number, which lets the editor tell that the item is
    // gone.
    const RowSet rs = db.Query(QStringLiteral("select * from goodsinfo where goodsid=:gid"), SqlArgs{{"gid", goodsID.trimmed()}});
    if (rs.isEmpty())
        return std::nullopt;
    TGoodsInput g;
    g.isNew = false;
    // Trimmed, so LoadGoodsUnits and a later save use the bare number.
    g.goodsid = rs.text(0, QStringLiteral("goodsid")).trimmed();
    g.goodsname = rs.text(0, QStringLiteral("goodsname"));
    g.simplecode = rs.text(0, QStringLiteral("simplecode"));
    g.categoryid = rs.text(0, QStringLiteral("categoryid"));
    g.placeoforigin = rs.text(0, QStringLiteral("placeoforigin"));
    g.remark = rs.text(0, QStringLiteral("remark"));
    g.integral = rs.value(0, QStringLiteral("integral")).toInt();
    g.costprice = Money::fromVariant(rs.value(0, QStringLiteral("costprice")));
    g.mincount = rs.value(0, QStringLiteral("mincount")).toDouble();
    // Any nonzero stored value becomes 1.
    g.isstorage = rs.value(0, QStringLiteral("isstorage")).toInt() != 0 ? 1 : 0;
    g.isstop = FlagOf(rs.value(0, QStringLiteral("isstop")));
    g.norebate = FlagOf(rs.value(0, QStringLiteral("norebate")));
    g.nomprice = FlagOf(rs.value(0, QStringLiteral("nomprice")));
    g.issplit = FlagOf(rs.value(0, QStringLiteral("issplit")));
    g.ishandsel = FlagOf(rs.value(0, QStringLiteral("ishandsel")));
    g.ischange = FlagOf(rs.value(0, QStringLiteral("ischange")));
    g.ichange = rs.value(0, QStringLiteral("ichange")).toInt();
    g.units = LoadGoodsUnits(db, g.goodsid);
    return g;
}

QList<TGoodsUnit> LoadGoodsUnits(TDBOperator &db, const QString &goodsID)
{
    // Rows are ordered by isbase descending, then by ID, so rows with isbase 1 come first.
    const RowSet rs = db.Query(QStringLiteral("select * from goodsunitdetail where goodsid=:gid order by isbase desc,ID"),
                               SqlArgs{{"gid", goodsID.trimmed()}});
    QList<TGoodsUnit> units;
    for (int r = 0; r < rs.count(); ++r) {
        TGoodsUnit u;
        u.ID = rs.value(r, QStringLiteral("ID"));
        u.guincode = rs.text(r, QStringLiteral("guincode")).trimmed();
        u.unit = rs.text(r, QStringLiteral("unit"));
        u.spec = rs.text(r, QStringLiteral("spec"));
        u.barcode = rs.text(r, QStringLiteral("barcode"));
        const QVariant rate = rs.value(r, QStringLiteral("CRates"));
        // A null rate is read as 1.0, meaning one base unit.
        u.crates = rate.isNull() ? 1.0 : Money::fromVariant(rate).toDouble();
        u.inprice = Money::fromVariant(rs.value(r, QStringLiteral("inprice")));
        u.saleprice1 = Money::fromVariant(rs.value(r, QStringLiteral("saleprice1")));
        u.saleprice2 = Money::fromVariant(rs.value(r, QStringLiteral("saleprice2")));
        u.saleprice3 = Money::fromVariant(rs.value(r, QStringLiteral("saleprice3")));
        u.saleprice4 = Money::fromVariant(rs.value(r, QStringLiteral("saleprice4")));
        u.lowestprice = Money::fromVariant(rs.value(r, QStringLiteral("lowestprice")));
        // Older rows mark the base unit with -1.
        u.isbase = std::abs(rs.value(r, QStringLiteral("isbase")).toInt());
        u.isweigh = FlagOf(rs.value(r, QStringLiteral("isweigh")));
        u.scalecode = rs.text(r, QStringLiteral("scalecode")).trimmed();
        units << u;
    }
    return units;
}

// ---- Deleting -------------------------------------------------------------------------

bool CanDeleteGoods(TDBOperator &db, const QString &goodsID)
{
    // True only when no transaction line names the item.
    return db.Query(QStringLiteral("select first 1 goodsid from transdetail where goodsid=:p1 order by goodsid"),
                    SqlArgs{{"p1", goodsID.trimmed()}})
        .isEmpty();
}

void DeleteGoods(TDBOperator &db, const QString &goodsID)
{
    // Units are removed first and the item second, both in one transaction, so a failure in
    // between cannot leave units without their item once the commit is reached.
    TransGuard tg(db);
    db.Exec(QStringLiteral("delete from goodsunitdetail where goodsid=:p1"), SqlArgs{{"p1", goodsID.trimmed()}});
    db.Exec(QStringLiteral("delete from goodsinfo where goodsid=:p1"), SqlArgs{{"p1", goodsID.trimmed()}});
    tg.commit();
}

bool UnitInUse(TDBOperator &db, const QString &goodsID, const QString &guincode)
{
    // Matches both the goods number and the unit code, so use of another unit of the same item
    // does not count.
    return !db.Query(QStringLiteral("select first 1 goodsid from transdetail where goodsid=:p1 and guincode=:p2"),
                     SqlArgs{{"p1", goodsID.trimmed()}, {"p2", guincode}})
                .isEmpty();
}

void DeleteStoredUnit(TDBOperator &db, const QVariant &unitID)
{
    // Deletes by row ID alone, with no check of its own.
    db.Exec(QStringLiteral("delete from goodsunitdetail where ID=:p1"), SqlArgs{{"p1", unitID}});
}

// ---- The goods list -------------------------------------------------------------------

QString CategoryFilter(const QString &categoryID)
{
    const QString id = categoryID.trimmed();
    return PrefixPattern(id);
}

namespace {

// The prefix a category filter made by CategoryFilter stands for; nullopt when the pattern is
// not of that form.
std::optional<QString> filterPrefix(const QString &pattern)
{
    // Undoes the escaping of a prefix pattern: the last character must be '%', a backslash takes
    // the next character literally, and an unescaped '%' or '_' before the end means it is not a
    // plain prefix. Examples: "01\_A%" gives "01_A", and "0%1%" gives nullopt.
    if (!pattern.endsWith(u'%'))
        return std::nullopt;
    QString prefix;
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            // A backslash right before the closing '%' has nothing of its own to escape: with
            // "01\%", i + 2 reaches the size of 4.
            if (i + 2 >= pattern.size())
                return std::nullopt;
            prefix += pattern.at(++i);
        } else if (c == u'%' || c == u'_') {
            return std::nullopt;
        } else {
            prefix += c;
        }
    }
    return prefix;
}

// Base units of goods in a known category; number, name and initials compared upper-cased,
// barcodes as stored with the upper-cased text.
TGoodsIndex::Query goodsListQuery(const TGoodsIndex &ix, const QString &text, const QString &prefix, TGoodsState state)
{
    TGoodsIndex::Query q;
    q.Text = text.trimmed();
    q.Barcode = {false, true};
    // The lambda copies prefix and state but keeps ix by reference, so the query may only be used
    // while ix lives, which here is inside the WithGoodsIndex callback.
    q.Keep = [&ix, prefix, state](int g, int u) {
        // A unit is kept only when IsBase is neither 0 nor -1 and its item's category is known and
        // starts with the prefix; the state then keeps in-use or stopped items, or both.
        if (ix.IsBase(u) == 0 || ix.IsBase(u) == -1 || !ix.CategoryKnown(g) || !ix.Category(g, true).startsWith(prefix))
            return false;
        if (state == TGoodsState::InUse)
            return ix.IsStop(g) == 0;
        if (state == TGoodsState::Stopped)
            return ix.IsStop(g) == 1;
        return true;
    };
    return q;
}

} // namespace

int CountGoods(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state)
{
    // An empty filter is treated as "%", whose prefix is empty and matches every category.
    const std::optional<QString> prefix = filterPrefix(categoryFilter.isEmpty() ? QStringLiteral("%") : categoryFilter);
    // Falls back to the statement when the index is turned off or the filter is not a plain
    // prefix, and again at 704 when WithGoodsIndex reports it could not run.
    if (!SearchIndexEnabled() || !prefix)
        return CountGoodsByStatement(db, text, categoryFilter, state);
    int n = 0;
    if (!WithGoodsIndex(db, [&](const TGoodsIndex &ix) { n = int(ix.Find(goodsListQuery(ix, text, *prefix, state)).size()); }))
        return CountGoodsByStatement(db, text, categoryFilter, state);
    return n;
}

RowSet SearchGoods(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state,
                   const TRowPage &page)
{
    const std::optional<QString> prefix = filterPrefix(categoryFilter.isEmpty() ? QStringLiteral("%") : categoryFilter);
    if (!SearchIndexEnabled() || !prefix)
        return SearchGoodsByStatement(db, text, categoryFilter, state, page);
    QVector<int> ids;
    if (!WithGoodsIndex(db, [&](const TGoodsIndex &ix) {
            TGoodsIndex::Query q = goodsListQuery(ix, text, *prefix, state);
            // Offset and limit are applied by the index, so only one page of unit IDs is fetched.
            q.Offset = page.Offset;
            q.Limit = page.Limit;
            ids = ix.Find(q);
        }))
        return SearchGoodsByStatement(db, text, categoryFilter, state, page);
    // Fetches the page's rows by their unit IDs with the same columns and joins as the statement
    // search.
    return RowsByIds(db,
                     QStringLiteral("select T1.*,T4.unit,category,spec,barcode,saleprice1,saleprice2,inprice,saleprice3,"
                                    "saleprice4,lowestprice,CRates,isbase"),
                     QStringLiteral("from goodsinfo T1,goodsCategory T3,goodsunitdetail T4 where "
                                    "T1.Categoryid=T3.CategoryID and T1.goodsid=T4.goodsid and "),
                     QStringLiteral("T4.ID"), ids);
}

namespace {

// The goods list's rows by statement, after "from": the tables and the conditions.
QString goodsListFromWhere(const QString &text, TGoodsState state)
{
    // Base units only, by isbase<>0; the item, category and unit tables are joined on their ids.
    QString sql = QStringLiteral(
        "from goodsinfo T1,goodsCategory T3,goodsunitdetail T4 where T1.Categoryid=T3.CategoryID  and "
        "T1.goodsid=T4.goodsid and T4.isbase<>0 and ");
    // No text matches every goods number (never NULL): the whole list needs no comparison.
    if (!text.trimmed().isEmpty())
        sql += QStringLiteral("(") + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p")) + QStringLiteral(" or ")
               + LikeCondition(QStringLiteral("goodsname"), QStringLiteral("p")) + QStringLiteral(" or ")
               + LikeCondition(QStringLiteral("simplecode"), QStringLiteral("p")) + QStringLiteral(" or ")
               // barcodes are compared as stored, with the same (upper-cased) pattern
               + LikeCondition(QStringLiteral("barcode"), QStringLiteral("p"), SearchCase::Exact) + QStringLiteral(") and ");
    // The category condition is always present, so :c is always bound.
    sql += LikeCondition(QStringLiteral("T1.categoryid"), QStringLiteral("c"));
    if (state == TGoodsState::InUse)
        sql += QStringLiteral(" and T1.IsStop=0");
    else if (state == TGoodsState::Stopped)
        sql += QStringLiteral(" and T1.IsStop=1");
    return sql;
}

SqlArgs goodsListArgs(const QString &text, const QString &categoryFilter)
{
    const QString category = categoryFilter.isEmpty() ? QStringLiteral("%") : categoryFilter;
    // With empty text the statement has no :p, so only :c is passed; the two functions must keep
    // the same test on the trimmed text.
    if (text.trimmed().isEmpty())
        return SqlArgs{{"c", category}};
    return SqlArgs{{"p", ContainsPattern(text.trimmed())}, {"c", category}};
}

} // namespace

RowSet SearchGoodsByStatement(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state,
                   const TRowPage &page)
{
    // The page clause comes after the ordering by goods number, so pages follow goods numbers in
    // order.
    const QString sql = QStringLiteral(
        "select T1.*,T4.unit,category,spec,barcode,saleprice1,saleprice2,inprice,saleprice3,saleprice4,lowestprice,"
        "CRates,isbase ") + goodsListFromWhere(text, state) + QStringLiteral(" order by T1.goodsid") + page.Clause();
    return db.Query(sql, goodsListArgs(text, categoryFilter));
}

int CountGoodsByStatement(TDBOperator &db, const QString &text, const QString &categoryFilter, TGoodsState state)
{
    // Uses the same FROM/WHERE text and arguments as the search, so the count matches the rows the
    // pages can show.
    return db.Scalar(QStringLiteral("select count(*) ") + goodsListFromWhere(text, state), goodsListArgs(text, categoryFilter)).toInt();
}
