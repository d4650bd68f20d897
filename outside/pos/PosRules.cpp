/*
 * Counter-sale rules for goods, members and sale lines. Lookups read goods with their unit and
 * stock in one storage through GoodsSelect, and members through MemberSelect. The line functions
 * keep each row of the sale grid consistent: every change to price, rebate or quantity ends in
 * fillAmount, which derives reprice, factnum and nmoney from the row. The one exception is an
 * amount scale label, which overrides nmoney afterwards. Rows set by hand are flagged byhand,
 * which keeps them out of merging and automatic repricing. Bad input is refused by throwing
 * TRefused with a message for the cashier.
 */
#include "PosRules.h"

#include "DateCn.h"
#include "GridModel.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pSearch.h"
#include "pSearchIndex.h"

#include <cmath>

namespace {

// Ends with "and " so each caller appends exactly one condition; :sid must always be bound. The
// left join keeps goods with no stock row in that storage, and their null storagecount reads as 0.
const QString GoodsSelect = QStringLiteral(
    "select T1.goodsid,T1.goodsname,T1.costprice,T1.integral,T1.nomprice,T1.norebate,T1.categoryid,T1.isstorage,"
    "T3.guincode,T3.unit,T3.barcode,T3.spec,T3.CRates,T3.saleprice1,T3.saleprice2,T3.saleprice3,T3.saleprice4,"
    "T3.lowestprice,T3.isbase,"
    "S.storagecount from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
    "left join goodsstorageinfo S on S.goodsid=T1.goodsid and S.storageid=:sid where T1.isstop=0 and ");

// Applies defaults for missing data: a CRates of zero, negative or null becomes 1, a null integral
// becomes 0, and a null isstorage counts as a stock-kept item.
QList<TPosGoods> readGoods(const RowSet &r)
{
    QList<TPosGoods> list;
    for (int i = 0; i < r.count(); ++i) {
        TPosGoods g;
        g.GoodsID = r.text(i, QStringLiteral("goodsid"));
        g.GoodsName = r.text(i, QStringLiteral("goodsname"));
        g.GUinCode = r.text(i, QStringLiteral("guincode"));
        g.Unit = r.text(i, QStringLiteral("unit"));
        g.BarCode = r.text(i, QStringLiteral("barcode"));
        g.Spec = r.text(i, QStringLiteral("spec"));
        const double rate = r.value(i, QStringLiteral("CRates")).toDouble();
        g.CRates = rate > 0 ? rate : 1;
        g.CostPrice = Money::fromVariant(r.value(i, QStringLiteral("costprice")));
        for (int k = 0; k < 4; ++k)
            g.SalePrice[k] = Money::fromVariant(r.value(i, QStringLiteral("saleprice%1").arg(k + 1)));
        const QVariant integral = r.value(i, QStringLiteral("integral"));
        g.Integral = integral.isNull() ? 0 : integral.toInt();
        g.CategoryID = r.text(i, QStringLiteral("categoryid")).trimmed();
        g.NoMPrice = r.value(i, QStringLiteral("nomprice")).toInt() != 0;
        g.NoRebate = r.value(i, QStringLiteral("norebate")).toInt() != 0;
        g.LowestPrice = Money::fromVariant(r.value(i, QStringLiteral("lowestprice")));
        const QVariant storage = r.value(i, QStringLiteral("isstorage"));
        g.IsStorage = storage.isNull() || storage.toInt() != 0;
        g.IsBase = r.value(i, QStringLiteral("isbase")).toInt() != 0;
        g.StorageCount = r.value(i, QStringLiteral("storagecount")).toDouble();
        list.append(g);
    }
    return list;
}

// A null useprice means price level 1 (retail), and a null level or member rebate means 1, that
// is, no discount.
TPosMember readMember(const RowSet &r, int i)
{
    TPosMember m;
    m.MemID = r.text(i, QStringLiteral("memid"));
    m.MemName = r.text(i, QStringLiteral("memname"));
    m.State = r.text(i, QStringLiteral("state")).trimmed();
    m.Tel = r.text(i, QStringLiteral("tel"));
    m.BirthdayType = r.text(i, QStringLiteral("birthdaytype")).trimmed();
    m.Birthday = r.text(i, QStringLiteral("birthday")).trimmed();
    m.LevelName = r.text(i, QStringLiteral("levelname"));
    m.Remark = r.text(i, QStringLiteral("remark"));
    m.IsDef = r.value(i, QStringLiteral("isdef")).toInt() != 0;
    const QVariant use = r.value(i, QStringLiteral("useprice"));
    m.UsePrice = use.isNull() ? 1 : use.toInt();
    m.Balance = Money::fromVariant(r.value(i, QStringLiteral("balance")));
    m.Integral = r.value(i, QStringLiteral("integral")).toInt();
    const QVariant level = r.value(i, QStringLiteral("mrebate"));
    m.LevelRate = level.isNull() ? 1 : level.toDouble();
    const QVariant own = r.value(i, QStringLiteral("memrebate"));
    m.MemberRate = own.isNull() ? 1 : own.toDouble();
    return m;
}

const QString MemberSelect = QStringLiteral(
    "select M.memid,M.memname,M.state,M.tel,M.birthdaytype,M.birthday,M.remark,M.isdef,M.useprice,M.balance,"
    "M.integral,M.memrebate,L.levelname,L.mrebate from memberinfo M left join memlevel L on L.levelid=M.memlevelid where ");

// reprice is rounded first and nmoney is computed from the rounded value. For example, price
// 10.00, rebate 0.9, num 3, CRates 12 and 2 decimals give reprice 9.00, factnum 36 and nmoney
// 27.00. A CRates of zero or below counts as 1.
void fillAmount(TGridModel &lines, int row, int decimals)
{
    const Money price = lines.money(row, QStringLiteral("goodsprice"));
    const double rebate = lines.value(row, QStringLiteral("rebate")).toDouble();
    const double num = lines.value(row, QStringLiteral("num")).toDouble();
    const double rate = lines.value(row, QStringLiteral("CRates")).toDouble();
    const Money reprice = RoundDecimals(decimals, price.times(rebate));
    lines.setValue(row, QStringLiteral("reprice"), QVariant::fromValue(reprice));
    lines.setValue(row, QStringLiteral("factnum"), num * (rate > 0 ? rate : 1));
    lines.setValue(row, QStringLiteral("nmoney"), QVariant::fromValue(RoundDecimals(decimals, reprice.times(num))));
}

// ok is false for text that is not a number, and also for NaN, infinity, zero and negatives. The
// caller must pass a non-null ok.
double parsePositive(const QString &text, bool *ok)
{
    const double v = text.trimmed().toDouble(ok);
    if (*ok && (!std::isfinite(v) || v <= 0))
        *ok = false;
    return v;
}

} // namespace

// Tries the steps in order and returns at the first hit: exact barcode, exact goods number with
// the base unit first, and then a text search. Empty text returns an empty list without querying.
QList<TPosGoods> FindSaleGoods(TDBOperator &db, const QString &text, const QString &storageID)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Both exact lookups cast the parameter to varchar, so the value is compared as text.
    QList<TPosGoods> found = readGoods(db.Query(GoodsSelect + QStringLiteral("T3.barcode=cast(:bc as varchar(8000)) order by T1.goodsid"),
                                                SqlArgs{{"sid", storageID}, {"bc", t}}));
    if (!found.isEmpty())
        return found;
    found = readGoods(db.Query(GoodsSelect + QStringLiteral("T1.goodsid=cast(:gid as varchar(8000)) order by T3.isbase desc,T3.guincode"),
                               SqlArgs{{"sid", storageID}, {"gid", t}}));
    if (!found.isEmpty())
        return found;
    // Goods in use whose initials, name or number hold the text, with all their units.
    QVector<int> ids;
    // The index search is used only when it is enabled and WithGoodsIndex returns true. Otherwise
    // the LIKE query below runs. Keep drops stopped goods, and barcode matching is off in this
    // query.
    if (SearchIndexEnabled() && WithGoodsIndex(db, [&](const TGoodsIndex &ix) {
            TGoodsIndex::Query q;
            q.Text = t;
            q.Barcodes = false;
            q.Keep = [&ix](int g, int) { return ix.IsStop(g) == 0; };
            ids = ix.Find(q);
        })) {
        // GoodsSelect is split once, at its first " from ", into the column list and the
        // from/where tail, so RowsByIds can fetch rows by T3.ID with the same columns and storage
        // join.
        static const QString select = GoodsSelect.left(GoodsSelect.indexOf(QStringLiteral(" from ")));
        static const QString fromWhere = GoodsSelect.mid(GoodsSelect.indexOf(QStringLiteral(" from ")));
        return readGoods(RowsByIds(db, select, fromWhere, QStringLiteral("T3.ID"), ids, SqlArgs{{"sid", storageID}}));
    }
    // The fallback matches one contains-pattern against initials, name or goods number, ordered by
    // goods with the base unit first.
    return readGoods(db.Query(GoodsSelect + QStringLiteral("(") + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p"))
                                  + QStringLiteral(" or ") + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p"))
                                  + QStringLiteral(" or ") + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p"))
                                  + QStringLiteral(") order by T1.goodsid,T3.isbase desc,T3.guincode"),
                              SqlArgs{{"sid", storageID}, {"p", ContainsPattern(t)}}));
}

// nullopt means the code does not read as a scale barcode under any layout. A refusal means it
// does, but the read failed or no goods unit carries the scale code. With several matching units,
// the first one is taken.
std::optional<TOutcome<TPosScaleGoods>> FindScaleSaleGoods(TDBOperator &db, const QString &code,
                                                           const QList<TScaleLayout> &layouts, const QString &storageID)
{
    const auto read = ReadScaleBarcode(code, layouts);
    if (!read)
        return std::nullopt;
    if (!read->ok())
        return TOutcome<TPosScaleGoods>(read->refusal());
    const auto unit = FindScaleUnit(db, read->value().ScaleCode);
    const QList<TPosGoods> found = unit ? readGoods(db.Query(GoodsSelect + QStringLiteral("T3.guincode=:u"),
                                                             SqlArgs{{"sid", storageID}, {"u", unit->GUinCode}}))
                                        : QList<TPosGoods>{};
    if (found.isEmpty())
        return TOutcome<TPosScaleGoods>(TRefusal{
            QStringLiteral("没有找到秤码为“%1”的商品（条码 %2），请检查商品资料中的秤码！").arg(read->value().ScaleCode, code.trimmed())});
    return TOutcome<TPosScaleGoods>(TPosScaleGoods{found.first(), read->value()});
}

// Scale lines are never merged with other lines. Weight labels give kilograms and count labels
// give the count as the quantity.
int AddScaleLine(TGridModel &lines, const TPosGoods &goods, const TLinePrice &price, const TScaleRead &read,
                 int currencyDecimals)
{
    switch (read.Kind) {
    case TScaleValueKind::Weight:
        return AddPosLine(lines, goods, price, read.Kilograms(), false, currencyDecimals);
    case TScaleValueKind::Count:
        return AddPosLine(lines, goods, price, double(read.Value), false, currencyDecimals);
    case TScaleValueKind::Amount:
        break;
    }
    const Money amount = read.Amount();
    TGridModel probe;
    probe.setFields(lines.fields());
    // A scratch model with the same fields computes the unit's selling price with the same rebate
    // and rounding as the real line, without touching lines.
    const int p = AddPosLine(probe, goods, price, 1, false, currencyDecimals);
    const Money sellAt = probe.money(p, QStringLiteral("reprice"));
    // Refusing a zero or negative price keeps the quantity calculation from dividing by it.
    if (sellAt <= Money())
        throw TRefused(QStringLiteral("商品【%1】的售价为0，不能按金额条码计算重量！").arg(goods.GoodsName));
    const int row = AddPosLine(lines, goods, price, ScaleAmountQuantity(amount, sellAt, currencyDecimals), false,
                               currencyDecimals);
    // The label is what the customer was told: a gram more or less does not change what is paid.
    lines.setValue(row, QStringLiteral("nmoney"), QVariant::fromValue(amount));
    return row;
}

RowSet LoadCounterStaff(TDBOperator &db)
{
    // Staff with a null isstop count as active.
    return db.Query(QStringLiteral(
        "select staffid,staffname from staffinfo where isstop=0 or isstop is null order by staffid"));
}

TPosMember DefaultMember(TDBOperator &db)
{
    // With several default members, the one with the lowest memid is used.
    const RowSet r = db.Query(MemberSelect + QStringLiteral("M.isdef=1 order by M.memid"));
    if (r.isEmpty())
        throw TRefused(QStringLiteral("没有设置默认会员（散客），请先在会员资料中设置！"));
    return readMember(r, 0);
}

// Empty input gives the default member. Otherwise the card number is tried first, then the phone.
// A phone that matches more than one member is refused, so the cashier must use the card. The
// state check is skipped for the default member.
TPosMember FindMember(TDBOperator &db, const QString &cardOrTel)
{
    const QString t = cardOrTel.trimmed();
    if (t.isEmpty())
        return DefaultMember(db);
    RowSet r = db.Query(MemberSelect + QStringLiteral("M.memid=cast(:id as varchar(8000))"), SqlArgs{{"id", t}});
    if (r.isEmpty()) {
        r = db.Query(MemberSelect + QStringLiteral("M.tel=cast(:tel as varchar(8000)) order by M.memid"), SqlArgs{{"tel", t}});
        if (r.count() > 1)
            throw TRefused(QStringLiteral("电话号码 %1 对应多个会员，请输入会员卡号！").arg(t));
    }
    if (r.isEmpty())
        throw TRefused(QStringLiteral("没有找到卡号或电话为 %1 的会员！").arg(t));
    TPosMember m = readMember(r, 0);
    if (!m.IsDef && m.State != MemberStateNormal)
        throw TRefused(QStringLiteral("会员卡 %1 的状态为“%2”，不能使用！").arg(m.MemID, m.State));
    return m;
}

bool IsBirthday(const TPosMember &member, const QDate &today)
{
    // Birthday is expected as month-day, for example "3-15". Any other shape, or a month or day
    // out of range, means no birthday.
    const QStringList parts = member.Birthday.split(u'-');
    if (parts.size() != 2 || !today.isValid())
        return false;
    bool okM = false, okD = false;
    const int month = parts[0].toInt(&okM);
    const int day = parts[1].toInt(&okD);
    if (!okM || !okD || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (member.BirthdayType == QStringLiteral("农历")) {
        // The lunar date is compared as month*100+day by absolute value, so "3-15" matches 315 or
        // -315; a result of 0 never matches.
        const int lunar = LunarDate(today);
        return lunar != 0 && std::abs(lunar) == month * 100 + day;
    }
    return today.month() == month && today.day() == day;
}

// The default customer, and any UsePrice outside 1..4, pays retail. Otherwise
// SalePrice[UsePrice-1] is used, falling back to retail when it is 0. For example, UsePrice 3 with
// saleprice3 at 0 gives retail.
Money LinePrice(const TPosGoods &goods, const TPosMember &member)
{
    const Money retail = goods.SalePrice[0];
    if (member.IsDef || member.UsePrice < 1 || member.UsePrice > 4)
        return retail;
    const Money price = goods.SalePrice[member.UsePrice - 1];
    return price > Money() ? price : retail;
}

double ParseQuantity(const QString &text)
{
    bool ok = false;
    const double v = parsePositive(text, &ok);
    if (!ok)
        throw TRefused(QStringLiteral("数量“%1”不正确，请输入大于0的数字！").arg(text.trimmed()));
    return v;
}

double ParseRebate(const QString &text)
{
    bool ok = false;
    const double v = parsePositive(text, &ok);
    // Accepts rates in (0, 1]: 0.9 and 1 pass, while 0 and 1.2 are refused.
    if (!ok || v > 1)
        throw TRefused(QStringLiteral("折扣“%1”不正确，请输入大于0且不超过1的折扣率（如0.9）！").arg(text.trimmed()));
    return v;
}

// The column set of a sale grid; AddScaleLine copies it into its scratch model, so a new column
// must be added here to exist there.
QStringList PosLineFields()
{
    return {QStringLiteral("goodsid"), QStringLiteral("guincode"), QStringLiteral("goodsname"), QStringLiteral("unit"),
            QStringLiteral("CRates"), QStringLiteral("costprice"), QStringLiteral("goodsprice"), QStringLiteral("rebate"),
            QStringLiteral("reprice"), QStringLiteral("num"), QStringLiteral("factnum"), QStringLiteral("nmoney"),
            QStringLiteral("remark"), QStringLiteral("iszs"), QStringLiteral("integral"), QStringLiteral("lowestprice"),
            QStringLiteral("norebate"), QStringLiteral("nomprice"), QStringLiteral("byhand")};
}

int AddPosLine(TGridModel &lines, const TPosGoods &goods, const TLinePrice &price, double num, bool merge,
               int currencyDecimals)
{
    // Merges only into a row with the same unit, list price, rebate and promotion text that was
    // not set by hand. The rebate is compared for exact equality, and num is added to that row's
    // quantity.
    if (merge) {
        for (int i = 0; i < lines.recordCount(); ++i) {
            if (lines.text(i, QStringLiteral("guincode")) == goods.GUinCode
                && lines.money(i, QStringLiteral("goodsprice")) == price.ListPrice
                && lines.value(i, QStringLiteral("rebate")).toDouble() == price.Rebate
                && lines.text(i, QStringLiteral("remark")) == price.Text
                && lines.value(i, QStringLiteral("byhand")).toInt() == 0) {
                SetPosLineQuantity(lines, i, lines.value(i, QStringLiteral("num")).toDouble() + num, currencyDecimals);
                return i;
            }
        }
    }
    // reprice, factnum and nmoney are left out because fillAmount fills them from the values
    // written here.
    const int row = lines.appendRow({{QStringLiteral("goodsid"), goods.GoodsID},
                                     {QStringLiteral("guincode"), goods.GUinCode},
                                     {QStringLiteral("goodsname"), goods.GoodsName},
                                     {QStringLiteral("unit"), goods.Unit},
                                     {QStringLiteral("CRates"), goods.CRates},
                                     {QStringLiteral("costprice"), QVariant::fromValue(goods.CostPrice)},
                                     {QStringLiteral("goodsprice"), QVariant::fromValue(price.ListPrice)},
                                     {QStringLiteral("rebate"), price.Rebate},
                                     {QStringLiteral("num"), num},
                                     {QStringLiteral("remark"), price.Text},
                                     {QStringLiteral("iszs"), 0},
                                     {QStringLiteral("integral"), goods.Integral},
                                     {QStringLiteral("lowestprice"), QVariant::fromValue(goods.LowestPrice)},
                                     {QStringLiteral("norebate"), goods.NoRebate ? 1 : 0},
                                     {QStringLiteral("nomprice"), goods.NoMPrice ? 1 : 0},
                                     {QStringLiteral("byhand"), 0}});
    fillAmount(lines, row, currencyDecimals);
    return row;
}

int AddPosLine(TGridModel &lines, const TPosGoods &goods, Money price, double num, bool merge, int currencyDecimals)
{
    TLinePrice p;
    // List and selling price are both set to the price given; the other TLinePrice fields keep
    // their defaults.
    p.ListPrice = p.Price = price;
    return AddPosLine(lines, goods, p, num, merge, currencyDecimals);
}

void RepricePosLine(TGridModel &lines, int row, const TLinePrice &price, int currencyDecimals)
{
    // Rows set by hand, rows with iszs set and out-of-range rows keep their price unchanged, with
    // no error.
    if (row < 0 || row >= lines.recordCount() || lines.value(row, QStringLiteral("byhand")).toInt() != 0
        || lines.value(row, QStringLiteral("iszs")).toInt() != 0)
        return;
    lines.setValue(row, QStringLiteral("goodsprice"), QVariant::fromValue(price.ListPrice));
    lines.setValue(row, QStringLiteral("rebate"), price.Rebate);
    lines.setValue(row, QStringLiteral("remark"), price.Text);
    fillAmount(lines, row, currencyDecimals);
}

namespace {
// A price the cashier sets may not go below the unit's lowest sale price (0: no floor).
void checkLowest(const TGridModel &lines, int row, Money price)
{
    // The price checked is the one that would be charged, already rounded to the currency
    // decimals.
    const Money lowest = lines.money(row, QStringLiteral("lowestprice"));
    if (lowest > Money() && price < lowest)
        throw TRefused(QStringLiteral("售价 %1 低于商品【%2】的最低售价 %3，不能销售！")
                            .arg(price.toFixed(2), lines.text(row, QStringLiteral("goodsname")), lowest.toFixed(2)));
}
} // namespace

void SetPosLineRebateByHand(TGridModel &lines, int row, double rebate, int currencyDecimals)
{
    if (row < 0 || row >= lines.recordCount())
        return;
    // Both checks throw before anything is written, so a refused change leaves the row as it was.
    if (lines.value(row, QStringLiteral("norebate")).toInt() != 0)
        throw TRefused(QStringLiteral("商品【%1】不允许修改折扣！").arg(lines.text(row, QStringLiteral("goodsname"))));
    checkLowest(lines, row, RoundDecimals(currencyDecimals, lines.money(row, QStringLiteral("goodsprice")).times(rebate)));
    lines.setValue(row, QStringLiteral("byhand"), 1);
    // Clearing remark drops the promotion text, because a hand-set rebate replaces the
    // promotion's.
    lines.setValue(row, QStringLiteral("remark"), QString());
    SetPosLineRebate(lines, row, rebate, currencyDecimals);
}

void SetPosLinePriceByHand(TGridModel &lines, int row, Money price, int currencyDecimals)
{
    if (row < 0 || row >= lines.recordCount())
        return;
    if (lines.value(row, QStringLiteral("nomprice")).toInt() != 0)
        throw TRefused(QStringLiteral("商品【%1】不允许修改售价！").arg(lines.text(row, QStringLiteral("goodsname"))));
    price = RoundDecimals(currencyDecimals, price);
    checkLowest(lines, row, price);
    const Money list = lines.money(row, QStringLiteral("goodsprice"));
    lines.setValue(row, QStringLiteral("byhand"), 1);
    lines.setValue(row, QStringLiteral("remark"), QString());
    if (list <= Money()) {
        lines.setValue(row, QStringLiteral("goodsprice"), QVariant::fromValue(price));
        SetPosLineRebate(lines, row, 1.0, currencyDecimals);
    } else {
        SetPosLineRebate(lines, row, price.toDouble() / list.toDouble(), currencyDecimals);
    }
}

Money ParsePrice(const QString &text)
{
    const std::optional<Money> m = Money::parse(text.trimmed());
    // Zero is accepted; text that does not parse, and negative amounts, are refused.
    if (!m || *m < Money())
        throw TRefused(QStringLiteral("售价“%1”不正确，请输入不小于0的金额！").arg(text.trimmed()));
    return *m;
}

TLinePrice PosLinePrice(const TPromoRules &rules, const TPosGoods &goods, const TPosMember &member, const QDateTime &at)
{
    TPriceGoods g;
    g.GoodsID = goods.GoodsID;
    g.GUinCode = goods.GUinCode;
    g.CategoryID = goods.CategoryID;
    g.Retail = goods.SalePrice[0];
    g.ListPrice = LinePrice(goods, member);
    g.NoRebate = goods.NoRebate;
    g.NoMPrice = goods.NoMPrice;
    TPriceCustomer c;
    // Only a non-default member counts as a member for promotions; the level and member rates are
    // passed either way.
    c.Member = !member.IsDef;
    c.LevelRate = member.LevelRate;
    c.MemberRate = member.MemberRate;
    return BestLinePrice(rules, g, c, at);
}

const TPromoRules &TPosPromotions::rules(TDBOperator &db, const QDateTime &now)
{
    const qint64 age = m_loaded.isValid() ? m_loaded.secsTo(now) : -1;
    // Reloads when nothing is loaded yet, when the day has changed, when the clock went backwards,
    // or when the rules are 60 seconds old. Loaded at 10:00:00, a call at 10:00:59 uses the cache
    // and one at 10:01:00 reloads.
    if (!m_loaded.isValid() || m_loaded.date() != now.date() || age < 0 || age >= 60) {
        m_rules = LoadPromoRules(db, now.date());
        m_loaded = now;
    }
    return m_rules;
}

void SetPosLineQuantity(TGridModel &lines, int row, double num, int currencyDecimals)
{
    if (row < 0 || row >= lines.recordCount())
        return;
    // num is not checked here; callers are expected to have parsed it with ParseQuantity.
    lines.setValue(row, QStringLiteral("num"), num);
    fillAmount(lines, row, currencyDecimals);
}

void SetPosLineRebate(TGridModel &lines, int row, double rebate, int currencyDecimals)
{
    if (row < 0 || row >= lines.recordCount())
        return;
    lines.setValue(row, QStringLiteral("rebate"), rebate);
    fillAmount(lines, row, currencyDecimals);
}

Money PosLinesTotal(const TGridModel &lines)
{
    // Money() starts the sum, so an empty grid totals zero.
    Money total;
    for (int i = 0; i < lines.recordCount(); ++i)
        total = total + lines.money(i, QStringLiteral("nmoney"));
    return total;
}

double PosGoodsQuantity(const TGridModel &lines, const QString &goodsID, int exceptRow)
{
    // Adds factnum, so units of one goods item with different CRates count together. An exceptRow
    // of -1 or beyond the last row leaves out no row.
    double q = 0;
    for (int i = 0; i < lines.recordCount(); ++i)
        if (i != exceptRow && lines.text(i, QStringLiteral("goodsid")) == goodsID)
            q += lines.value(i, QStringLiteral("factnum")).toDouble();
    return q;
}

void CheckSaleStock(const TPosGoods &goods, double wanted, bool allowZeroStock)
{
    // Nothing is checked when zero stock is allowed or the goods item is not kept in stock.
    if (allowZeroStock || !goods.IsStorage)
        return;
    // The 1e-9 margin lets a wanted quantity that equals the stock pass despite floating-point
    // error.
    if (wanted > goods.StorageCount + 1e-9)
        throw TRefused(QStringLiteral("商品【%1】库存不足（现有库存 %2），不能销售！")
                            .arg(goods.GoodsName, QString::number(goods.StorageCount, 'g', 12)));
}

double GoodsStock(TDBOperator &db, const QString &goodsID, const QString &storageID)
{
    // A missing stock row gives a null value, which reads as 0.
    return db.Scalar(QStringLiteral("select storagecount from goodsstorageinfo where goodsid=:g and storageid=:s"),
                     SqlArgs{{"g", goodsID}, {"s", storageID}})
        .toDouble();
}
