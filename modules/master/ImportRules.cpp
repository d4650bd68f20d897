/*
 * Imports goods or members from a sheet inside the one transaction ImportSheet opens. CheckColumns
 * runs first and refuses an empty sheet or missing required columns. Each importer reads its rows
 * through RowReader, whose parse failures go through BadRow and throw TRefused naming the 1-based
 * row, so the first bad cell ends the whole import and the uncommitted guard keeps nothing. Step
 * reports progress before every row and turns a cancel into the same kind of refusal. Rows whose
 * number is already stored only count as skipped. Any other row inserts the goods item with its
 * base unit, or the member with an opening deposit and a points record when these are positive.
 */
#include "ImportRules.h"

#include "IMCode.h"
#include "Money.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pMemberRow.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace {

// Throws instead of returning, so every check that calls it ends the import. The row it gets is
// already 1-based: callers pass RowReader::number().
[[noreturn]] void BadRow(int row, const QString &why)
{
    throw TRefused(QStringLiteral("行：%1  错误：%2").arg(row).arg(why), {});
}

// A cell read as a number; empty reads as 0.
class RowReader {
public:
    // Keeps a reference to the sheet, so a reader must not outlive it. The index is 0-based and
    // number() adds one for messages, so index 0 is reported as row 1.
    RowReader(const TSheet &s, int index) : s(s), index(index) {}
    int number() const { return index + 1; }
    QString text(const QString &column) const { return s.cell(index, column).trimmed(); }
    // An empty cell gives a default Money. Text that Money::parse rejects refuses the row, and so
    // does a value below zero unless allowNegative is set. No caller in this file passes
    // allowNegative, so imported costs, prices and balances are never negative.
    Money money(const QString &column, bool allowNegative = false) const
    {
        const QString t = text(column);
        if (t.isEmpty())
            return {};
        const std::optional<Money> m = Money::parse(t);
        if (!m)
            BadRow(number(), QStringLiteral("%1【%2】不是数字").arg(column, t));
        if (!allowNegative && *m < Money())
            BadRow(number(), QStringLiteral("%1不能为负数").arg(column));
        return *m;
    }
    double real(const QString &column) const
    {
        const QString t = text(column);
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            BadRow(number(), QStringLiteral("%1【%2】不是数字").arg(column, t));
        return d;
    }
    // Accepts only values without a fraction and at most 1e9 in size, so the int cast cannot
    // overflow: "12" gives 12, while "12.5" and "2e9" are refused. An empty cell gives 0 through
    // real().
    int whole(const QString &column) const
    {
        const double d = real(column);
        if (d != std::floor(d) || std::fabs(d) > 1e9)
            BadRow(number(), QStringLiteral("%1【%2】不是整数").arg(column, text(column)));
        return int(d);
    }

private:
    const TSheet &s;
    int index;
};

// Names the first required column the sheet lacks.
void CheckColumns(const TSheet &sheet, TImportKind kind)
{
    // A sheet with no rows is refused before its columns are looked at.
    if (sheet.Rows.isEmpty())
        throw TRefused(QStringLiteral("没有要导入的数据！"), {});
    // Collects every required column the sheet lacks (column() below zero) and refuses once,
    // naming all of them joined by 、.
    QStringList missing;
    for (const QString &c : RequiredImportColumns(kind)) {
        if (sheet.column(c) < 0)
            missing << c;
    }
    if (!missing.isEmpty())
        throw TRefused(QStringLiteral("工作表缺少列：%1").arg(missing.join(QStringLiteral("、"))), {});
}

// With no callback set, the import cannot be cancelled. A false answer throws, and because this
// happens inside the transaction, rows already inserted are not kept either.
void Step(const TImportProgress &progress, int row, int rows)
{
    if (progress && !progress(row, rows))
        throw TRefused(QStringLiteral("导入已取消，没有导入任何数据！"), {});
}

// categories caches category name to id, so each distinct name is looked up once per sheet. seen
// holds the numbers met so far in this sheet. A number repeated within the sheet refuses the whole
// import, while a number already in the database only skips its row.
TImportResult ImportGoods(TDBOperator &db, const TSheet &sheet, const TImportProgress &progress)
{
    TImportResult r;
    QHash<QString, QString> categories;
    QSet<QString> seen;
    const int rows = int(sheet.Rows.size());
    for (int i = 0; i < rows; ++i) {
        const RowReader row(sheet, i);
        Step(progress, row.number(), rows);
        const QString id = row.text(QStringLiteral("商品编号"));
        if (id.isEmpty())
            BadRow(row.number(), QStringLiteral("商品编号不能为空"));
        const QString unit = row.text(QStringLiteral("基本单位"));
        if (unit.isEmpty())
            BadRow(row.number(), QStringLiteral("基本单位不能为空"));
        // The length limit is checked only after both emptiness checks, so a row lacking its
        // number is reported for that, not for length.
        if (id.size() > 28)
            BadRow(row.number(), QStringLiteral("商品编号不能超过28位"));
        if (seen.contains(id))
            BadRow(row.number(), QStringLiteral("商品编号【%1】在文件中重复").arg(id));
        seen.insert(id);
        const QString name = row.text(QStringLiteral("商品名称"));
        // Every number of the row is read before anything is decided about it.
        const int points = row.whole(QStringLiteral("指定积分"));
        const Money cost = row.money(QStringLiteral("进价"));
        const double floor = row.real(QStringLiteral("库存下限"));
        const int stockPolicy = row.whole(QStringLiteral("管理库存"));
        // 管理库存 must be exactly 0 or 1. An empty cell reads as 0, so such a goods item keeps no
        // stock.
        if (stockPolicy != 0 && stockPolicy != 1)
            BadRow(row.number(), QStringLiteral("管理库存只能是0或1"));
        const Money retail = row.money(QStringLiteral("零售价"));
        const Money member = row.money(QStringLiteral("会员价"));
        const Money wholesale = row.money(QStringLiteral("批发价"));
        const Money lowest = row.money(QStringLiteral("最低售价"));
        // The stored-number check comes after all the parsing, so a row that would be skipped is
        // still refused for a bad number cell.
        if (!db.Query(QStringLiteral("select goodsid from goodsinfo where goodsid=:p1"), SqlArgs{{QStringLiteral("p1"), id}})
                 .isEmpty()) {
            ++r.Skipped;
            continue;
        }
        const QString category = row.text(QStringLiteral("商品类别"));
        // An unknown category name caches an empty string, which becomes the goods item's
        // categoryid, and the database is not asked again for that name. If several categories
        // share a name, the first row the database returns is used.
        if (!categories.contains(category)) {
            const QVariant cid = db.Scalar(QStringLiteral("select first 1 categoryid from goodscategory where category=:p1"),
                                           SqlArgs{{QStringLiteral("p1"), category}});
            categories.insert(category, cid.isValid() ? cid.toString() : QString());
        }
        // MakeSimpleCode is given the whole name, from position 0 for its full length. The flag,
        // commission and exchange columns all start at 0, and supplierid starts empty.
        InsertRow(db, QStringLiteral("goodsinfo"),
                  {{QStringLiteral("goodsid"), id},
                   {QStringLiteral("goodsname"), name},
                   {QStringLiteral("simplecode"), MakeSimpleCode(name, 0, int(name.size()))},
                   {QStringLiteral("integral"), points},
                   {QStringLiteral("costprice"), cost},
                   {QStringLiteral("mincount"), floor},
                   {QStringLiteral("isstop"), 0},
                   {QStringLiteral("norebate"), 0},
                   {QStringLiteral("nomprice"), 0},
                   {QStringLiteral("isstorage"), stockPolicy},
                   {QStringLiteral("remark"), row.text(QStringLiteral("备注信息"))},
                   {QStringLiteral("placeoforigin"), row.text(QStringLiteral("产地"))},
                   {QStringLiteral("categoryid"), categories.value(category)},
                   {QStringLiteral("supplierid"), QString()},
                   {QStringLiteral("suptc"), 0},
                   {QStringLiteral("tctype"), 0},
                   {QStringLiteral("TiCheng"), 0},
                   {QStringLiteral("issplit"), 0},
                   {QStringLiteral("ishandsel"), 0},
                   {QStringLiteral("ischange"), 0},
                   {QStringLiteral("ichange"), 0}});
        // A new goods item has no unit yet: its base unit is number + "01".
        InsertRow(db, QStringLiteral("goodsunitdetail"),
                  {{QStringLiteral("guincode"), id + QStringLiteral("01")},
                   {QStringLiteral("goodsid"), id},
                   {QStringLiteral("unit"), unit},
                   {QStringLiteral("BarCode"), row.text(QStringLiteral("商品条码"))},
                   {QStringLiteral("spec"), row.text(QStringLiteral("规格型号"))},
                   {QStringLiteral("CRates"), 1},
                   {QStringLiteral("inprice"), cost},
                   {QStringLiteral("saleprice1"), retail},
                   {QStringLiteral("saleprice2"), member},
                   {QStringLiteral("saleprice3"), wholesale},
                   {QStringLiteral("saleprice4"), 0},
                   {QStringLiteral("lowestprice"), lowest},
                   {QStringLiteral("isbase"), 1}});
        // Counted only after both inserts succeed. A failing insert throws DbError, and nothing of
        // the sheet is kept.
        ++r.Added;
    }
    return r;
}

TImportResult ImportMembers(TDBOperator &db, const TWorkContext &ctx, const TSheet &sheet, const TImportProgress &progress)
{
    TImportResult r;
    // The default level is the one with the highest deflevel, with ties broken by levelid. Without
    // any level at all, the import is refused before any row is read.
    const QString defLevel = db.Scalar(QStringLiteral("select first 1 levelid from memlevel order by deflevel desc,levelid"),
                                       SqlArgs{})
                                 .toString();
    if (defLevel.isEmpty())
        throw TRefused(QStringLiteral("请先添加会员级别！"), {});
    // This may be empty when no member category exists. Members without a known category then get
    // a null mcategoryid (see the insert below).
    const QString defCategory =
        db.Scalar(QStringLiteral("select first 1 mcategoryid from memcategory order by isdef desc,mcategoryid"), SqlArgs{})
            .toString();
    // Both maps are keyed by the trimmed name, to match cells that RowReader also trims. A name
    // stored twice keeps the id of the later row, because QHash::insert replaces.
    QHash<QString, QString> levels, categories;
    const RowSet lv = db.Query(QStringLiteral("select levelid,levelname from memlevel"), SqlArgs{});
    for (int i = 0; i < lv.count(); ++i)
        levels.insert(lv.text(i, QStringLiteral("levelname")).trimmed(), lv.text(i, QStringLiteral("levelid")));
    const RowSet cats = db.Query(QStringLiteral("select mcategoryid,mcategory from memcategory"), SqlArgs{});
    for (int i = 0; i < cats.count(); ++i)
        categories.insert(cats.text(i, QStringLiteral("mcategory")).trimmed(), cats.text(i, QStringLiteral("mcategoryid")));

    // Taken once, so every deposit and points row written by this import carries the same time.
    const QString now = NowText();
    const QString today = ctx.Today.toString(QStringLiteral("yyyy-MM-dd"));
    // Opening balances are recorded as deposits of their own code family, so the stored value
    // still equals what was paid in; one serial space per day and workstation.
    const QString openingHead = QStringLiteral("QC") + ctx.Today.toString(QStringLiteral("yyMMdd")) + ctx.LocalFlag;
    // The serial starts from the count of codes already stored under today's head, so a second
    // import on the same day continues after the first. For example, 3 stored codes make the next
    // code end in 00004.
    int openingSerial = db.Scalar(QStringLiteral("select count(*) from fillmoneylog where fillcode starting with :p"),
                                  SqlArgs{{QStringLiteral("p"), openingHead}})
                            .toInt();
    QSet<QString> seen;
    const int rows = int(sheet.Rows.size());
    for (int i = 0; i < rows; ++i) {
        const RowReader row(sheet, i);
        Step(progress, row.number(), rows);
        const QString id = row.text(QStringLiteral("会员编号"));
        if (id.isEmpty())
            BadRow(row.number(), QStringLiteral("会员编号不能为空"));
        // The number may hold only digits and at most 30 characters. "A12" and a 31-digit number
        // both get the digits-only message.
        if (!IsDigitsOnly(id) || id.size() > 30)
            BadRow(row.number(), QStringLiteral("会员编号【%1】只能由数字组成").arg(id));
        const QString name = row.text(QStringLiteral("会员姓名"));
        if (name.isEmpty())
            BadRow(row.number(), QStringLiteral("会员姓名不能为空"));
        if (seen.contains(id))
            BadRow(row.number(), QStringLiteral("会员编号【%1】在文件中重复").arg(id));
        seen.insert(id);
        // Balance, points and rebate are parsed before the stored-number check, so a row for a
        // stored member is still refused for a bad value.
        const Money balance = row.money(QStringLiteral("卡内余额"));
        const int points = row.whole(QStringLiteral("当前积分"));
        if (points < 0)
            BadRow(row.number(), QStringLiteral("当前积分不能为负数"));
        // An empty 指定折扣 means 1, a full price. Any other value must lie from 0 to 1, so 0.85 is
        // kept and 85 is refused.
        double rebate = row.text(QStringLiteral("指定折扣")).isEmpty() ? 1 : row.real(QStringLiteral("指定折扣"));
        if (rebate < 0 || rebate > 1)
            BadRow(row.number(), QStringLiteral("指定折扣必须在0到1之间"));
        // Tries yyyy-MM-dd and then yyyy/M/d on the first ten characters only, so a trailing time
        // part is ignored. An empty cell takes the fallback, and a parsed date is written back as
        // yyyy-MM-dd.
        auto dateOf = [&](const QString &column, const QString &fallback) {
            const QString t = row.text(column);
            if (t.isEmpty())
                return fallback;
            QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                d = QDate::fromString(t.left(10), QStringLiteral("yyyy/M/d"));
            if (!d.isValid())
                BadRow(row.number(), QStringLiteral("%1【%2】不是日期").arg(column, t));
            return d.toString(QStringLiteral("yyyy-MM-dd"));
        };
        const QString inDate = dateOf(QStringLiteral("加入日期"), today);
        // An empty 失效日期 falls back to the far-future date in this call, so the member does not
        // lapse.
        const QString expire = dateOf(QStringLiteral("失效日期"), QStringLiteral("9999-12-31"));
        // Only the last five characters count, read as MM-dd in the leap year 2000, so 02-29 is
        // accepted and a year given with the date is dropped. "03-15" is stored as 03-15, while
        // "3-15" becomes "2000-3-15", which MM does not accept, and the row is refused.
        QString birthday = row.text(QStringLiteral("生日"));
        if (!birthday.isEmpty()) {
            const QDate b = QDate::fromString(QStringLiteral("2000-") + birthday.right(5), QStringLiteral("yyyy-MM-dd"));
            if (!b.isValid())
                BadRow(row.number(), QStringLiteral("生日【%1】应写作月-日，例如 03-15").arg(birthday));
            birthday = b.toString(QStringLiteral("MM-dd"));
        }
        const QString levelName = row.text(QStringLiteral("会员级别"));
        // An empty or unknown level name falls back to defLevel, and the category does the same
        // with defCategory.
        const QString level = levels.value(levelName, defLevel);
        const QString categoryName = row.text(QStringLiteral("会员类别"));
        const QString category = categories.value(categoryName, defCategory);
        if (!db.Query(QStringLiteral("select memid from memberinfo where memid=:p1"), SqlArgs{{QStringLiteral("p1"), id}})
                 .isEmpty()) {
            ++r.Skipped;
            continue;
        }
        // BirthdayType is set only when a birthday was given. Points fill both TotalIntegral and
        // Integral, so the member starts with everything earned still available.
        InsertRow(db, QStringLiteral("memberinfo"),
                  NewMemberRow(id)
                      .set(QStringLiteral("MemName"), name)
                      .set(QStringLiteral("SimpleCode"), MakeSimpleCode(name))
                      .set(QStringLiteral("MemLevelID"), level)
                      .set(QStringLiteral("Sex"), row.text(QStringLiteral("性别")))
                      .set(QStringLiteral("BirthdayType"), birthday.isEmpty() ? QString() : QStringLiteral("公历"))
                      .set(QStringLiteral("Birthday"), birthday)
                      .set(QStringLiteral("tel"), row.text(QStringLiteral("联系电话")))
                      .set(QStringLiteral("Address"), row.text(QStringLiteral("联系地址")))
                      .set(QStringLiteral("EMail"), row.text(QStringLiteral("电子邮箱")))
                      .set(QStringLiteral("CardType"), row.text(QStringLiteral("证件类型")))
                      .set(QStringLiteral("CardID"), row.text(QStringLiteral("证件号码")))
                      .set(QStringLiteral("TotalIntegral"), points)
                      .set(QStringLiteral("Integral"), points)
                      .set(QStringLiteral("balance"), QVariant::fromValue(balance))
                      .set(QStringLiteral("mcategoryid"), category.isEmpty() ? QVariant() : QVariant(category))
                      .set(QStringLiteral("InDate"), inDate)
                      .set(QStringLiteral("exprisedate"), expire)
                      .set(QStringLiteral("Remark"), row.text(QStringLiteral("备注信息")))
                      .set(QStringLiteral("MemRebate"), rebate)
                      .set(QStringLiteral("IMCode"), row.text(QStringLiteral("QQ号码")))
                      .set(QStringLiteral("PostCode"), row.text(QStringLiteral("邮编")))
                      .set(QStringLiteral("useprice"), 1));
        if (balance > Money()) {
            // The code is the head followed by the serial padded to five digits, so serial 7 ends
            // in 00007. Five digits allow 99999 codes per head, and one more refuses the whole
            // import.
            if (++openingSerial > 99999)
                throw TRefused(QStringLiteral("一天最多导入99999个期初余额！"), {});
            InsertRow(db, QStringLiteral("FillMoneyLog"),
                      {{QStringLiteral("FillCode"), openingHead + QStringLiteral("%1").arg(openingSerial, 5, 10, QLatin1Char('0'))},
                       {QStringLiteral("filldate"), now},
                       {QStringLiteral("MemID"), id},
                       {QStringLiteral("FillMoney"), balance},
                       {QStringLiteral("AddMoney"), Money()},
                       {QStringLiteral("remark"), QStringLiteral("会员资料导入期初余额")},
                       {QStringLiteral("operid"), ctx.OperID},
                       {QStringLiteral("flag"), 0},
                       {QStringLiteral("storageid"), ctx.ShopID}});
        }
        // A points record is written only for positive points, so zero writes none.
        if (points > 0)
            InsertRow(db, QStringLiteral("mintegralchangelog"),
                      {{QStringLiteral("memid"), id},
                       {QStringLiteral("changetype"), QStringLiteral("积分增减")},
                       {QStringLiteral("mcintegral"), points},
                       {QStringLiteral("mctranscode"), QString()},
                       {QStringLiteral("mcdate"), now},
                       {QStringLiteral("remark"), QStringLiteral("会员资料导入期初积分")}});
        ++r.Added;
    }
    return r;
}

} // namespace

// Member sheets need only the number and name, and the other member columns are optional. Goods
// sheets need every listed column present, even those a row may leave empty.
QStringList RequiredImportColumns(TImportKind kind)
{
    if (kind == TImportKind::Members)
        return {QStringLiteral("会员编号"), QStringLiteral("会员姓名")};
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("基本单位"), QStringLiteral("商品条码"),
            QStringLiteral("规格型号"), QStringLiteral("商品类别"), QStringLiteral("指定积分"), QStringLiteral("进价"),
            QStringLiteral("库存下限"), QStringLiteral("管理库存"), QStringLiteral("零售价"), QStringLiteral("会员价"),
            QStringLiteral("批发价"), QStringLiteral("最低售价"), QStringLiteral("备注信息"), QStringLiteral("产地")};
}

QStringList OptionalMemberColumns()
{
    return {QStringLiteral("会员级别"), QStringLiteral("会员类别"), QStringLiteral("性别"), QStringLiteral("生日"),
            QStringLiteral("联系电话"), QStringLiteral("联系地址"), QStringLiteral("电子邮箱"), QStringLiteral("证件类型"),
            QStringLiteral("证件号码"), QStringLiteral("卡内余额"), QStringLiteral("当前积分"), QStringLiteral("加入日期"),
            QStringLiteral("失效日期"), QStringLiteral("指定折扣"), QStringLiteral("QQ号码"), QStringLiteral("邮编"),
            QStringLiteral("备注信息")};
}

// The columns are checked before the transaction opens. tg.commit() is reached only after the
// importer returns, so a TRefused or DbError from any row leaves the guard uncommitted and nothing
// of the sheet is kept.
TImportResult ImportSheet(TDBOperator &db, const TWorkContext &ctx, TImportKind kind, const TSheet &sheet,
                          const TImportProgress &progress)
{
    CheckColumns(sheet, kind);
    TransGuard tg(db);
    const TImportResult r = kind == TImportKind::Goods ? ImportGoods(db, sheet, progress)
                                                       : ImportMembers(db, ctx, sheet, progress);
    tg.commit();
    return r;
}
