// vona-benchgen: makes a database the size of a busy store for the benchmark.
//   vona-benchgen <path.fdb> [goods=100000] [documents=200000]
// 100 000 goods items with about 150 000 units and a stock row each, 50 000 members with
// balances and points, suppliers, staff, and documents of 1 to 20 lines spread over the last
// two years with their money lines. The random source is seeded with a constant, so two runs
// make the same store.
#include "IMCode.h"
#include "pDBOperator.h"
#include "pSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include "FbConnection.h"
#include <QStringList>

#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

const QString Conn = QStringLiteral("benchgen");
// The constant seed makes every run produce the same rows, but only while the calls to rnd stay in
// the same order: adding, removing or reordering any random draw shifts every value generated
// after it.
std::mt19937 rng(20240611);

// Requires lo <= hi; both ends can be returned, so rnd(0, 2) yields 0, 1 or 2 with equal chance.
int rnd(int lo, int hi) // inclusive
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

template <typename T>
const T &pick(const QList<T> &list)
{
    // The list must not be empty, since an empty list would ask rnd for the range 0 to -1; every
    // list passed in this file has entries.
    return list[rnd(0, int(list.size()) - 1)];
}

// Money as the exact decimal text the columns store, from an amount in fen.
QString fen(qint64 f)
{
    // The sign is taken off first so that division and remainder work on a non-negative amount.
    // For example, fen(-1234) gives "-12.34" and fen(5) gives "0.05", because the remainder is
    // zero-padded to two digits.
    const bool neg = f < 0;
    if (neg)
        f = -f;
    return QStringLiteral("%1%2.%3").arg(neg ? QStringLiteral("-") : QString()).arg(f / 100).arg(f % 100, 2, 10, QLatin1Char('0'));
}

TFbConnection &db()
{
    // The result is dereferenced without a check, so this must only be called after OpenDatabase
    // has opened the connection named Conn.
    return *TFbConnection::find(Conn);
}

// One statement for every row of its table; the attachment prepares it once.
class Insert {
public:
    explicit Insert(const QString &sql)
        : sql(sql)
    {
    }
    // Each call executes one row and adds one to rows. The counts for lines and money are printed
    // after the documents are loaded.
    void run(const QVariantList &values)
    {
        // Every non-null value is sent as its string form, so integers, doubles and the fen() text
        // all arrive as decimal text. Null values stay null rather than becoming empty strings.
        QVariantList text;
        text.reserve(values.size());
        for (const QVariant &v : values)
            text << (v.isNull() ? QVariant() : QVariant(v.toString()));
        // The last argument is false for row-less statements; the only call in this file that
        // passes true is the index-name query, whose rows are read.
        db().execute(sql, text, false);
        ++rows;
    }
    QString sql;
    qint64 rows = 0;
};

// Commits every `every` rows so that no transaction grows without end and none is tiny.
class Batch {
public:
    // The constructor opens a transaction immediately, so each Batch must be created only after
    // the database is open, and only one may be live at a time on the connection.
    explicit Batch(int every) : m_every(every) { begin(); }
    ~Batch()
    {
        // A destructor that throws during stack unwinding would terminate the program, so a
        // failing final commit is discarded here. Blocks that call commit() themselves clear
        // m_open, so this step is skipped for them.
        if (m_open) {
            try {
                db().commit();
            } catch (...) {
            }
        }
    }
    // The count is a weight, not a row count. For example, with every = 6000 and tick(4) per goods
    // item, a commit happens after every 1500 items, and a new transaction starts at once.
    void tick(int rows = 1)
    {
        m_count += rows;
        if (m_count >= m_every) {
            commit();
            begin();
        }
    }
    // Resetting m_open tells the destructor that nothing is left to commit; a commit() that is not
    // followed by begin() leaves the Batch closed.
    void commit()
    {
        db().commit();
        m_open = false;
        m_count = 0;
    }

private:
    void begin()
    {
        db().begin();
        m_open = true;
    }
    int m_every;
    int m_count = 0;
    bool m_open = false;
};

QElapsedTimer clock_;
// The carriage return overwrites the same console line on each call, and a newline is written only
// when done reaches total. The flush is needed because the line has no newline until the end, so
// it would otherwise stay buffered. The time shown is counted from clock_.start() in main.
void progress(const char *what, qint64 done, qint64 total)
{
    std::printf("\r  %-12s %8lld / %lld  (%.0f s)", what, static_cast<long long>(done), static_cast<long long>(total),
                clock_.elapsed() / 1000.0);
    if (done == total)
        std::printf("\n");
    std::fflush(stdout);
}

const QStringList Surnames = QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹").split(u' ');
const QStringList Given = QStringLiteral("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 建 国 文 辉 玲 红").split(u' ');

QString personName()
{
    // rnd(0, 2) > 0 holds in two of three cases, so about two thirds of the names get a second
    // given-name character.
    QString n = pick(Surnames) + pick(Given);
    if (rnd(0, 2) > 0)
        n += pick(Given);
    return n;
}

struct Category {
    QString name;
    QStringList items; // product words of this category
    // units[0] also serves as the category's own unit when the category rows are written.
    QStringList units; // base units it is sold in
};

// Top categories with the products a supermarket sells under them; every top category gets
// a few sub-categories that split its products.
const QList<Category> Categories = {
    {QStringLiteral("饮料"), QStringLiteral("矿泉水 纯净水 可乐 雪碧 橙汁 苹果汁 绿茶 红茶 冰红茶 奶茶 咖啡 椰汁 凉茶 苏打水 酸梅汤 功能饮料").split(u' '), QStringLiteral("瓶 罐 盒").split(u' ')},
    {QStringLiteral("乳制品"), QStringLiteral("纯牛奶 酸奶 奶粉 奶酪 早餐奶 核桃奶 豆奶 乳酸菌 鲜牛奶 炼乳").split(u' '), QStringLiteral("盒 袋 瓶 罐").split(u' ')},
    {QStringLiteral("休闲食品"), QStringLiteral("薯片 饼干 瓜子 花生 牛肉干 巧克力 糖果 果冻 蛋糕 面包 话梅 锅巴 爆米花 坚果 海苔 辣条").split(u' '), QStringLiteral("袋 包 盒").split(u' ')},
    {QStringLiteral("粮油调味"), QStringLiteral("大米 面粉 花生油 菜籽油 酱油 醋 食盐 白糖 味精 鸡精 料酒 豆瓣酱 挂面 方便面 火锅底料 蚝油").split(u' '), QStringLiteral("袋 瓶 桶 包").split(u' ')},
    {QStringLiteral("酒类"), QStringLiteral("啤酒 白酒 红酒 黄酒 米酒 果酒 葡萄酒 清酒").split(u' '), QStringLiteral("瓶 罐").split(u' ')},
    {QStringLiteral("日化用品"), QStringLiteral("洗发水 沐浴露 牙膏 牙刷 洗衣粉 洗衣液 肥皂 香皂 洗洁精 卫生纸 抽纸 湿巾 洗手液 护手霜 面霜 剃须刀").split(u' '), QStringLiteral("瓶 支 袋 块 包").split(u' ')},
    {QStringLiteral("家居百货"), QStringLiteral("拖鞋 毛巾 水杯 保鲜膜 垃圾袋 衣架 雨伞 电池 灯泡 插座 收纳盒 拖把 扫帚 晾衣架").split(u' '), QStringLiteral("个 双 条 卷 只").split(u' ')},
    {QStringLiteral("生鲜冷冻"), QStringLiteral("速冻水饺 汤圆 鸡蛋 火腿肠 香肠 鸡翅 猪肉 牛肉 带鱼 虾仁 冰淇淋 雪糕").split(u' '), QStringLiteral("袋 盒 公斤 支").split(u' ')},
    {QStringLiteral("文具"), QStringLiteral("铅笔 圆珠笔 笔记本 橡皮 胶带 剪刀 文件夹 计算器 订书机 荧光笔").split(u' '), QStringLiteral("支 本 个 卷").split(u' ')},
    {QStringLiteral("母婴用品"), QStringLiteral("纸尿裤 奶瓶 婴儿湿巾 米粉 辅食 儿童牙膏 爽身粉").split(u' '), QStringLiteral("包 个 盒 罐").split(u' ')},
};
// Each of the ten top categories is split by these five words, giving 50 leaf categories.
const QStringList SubNames = QStringLiteral("进口 国产 散装 精品 特价").split(u' ');
const QStringList Brands = QStringLiteral(
    "康乐 金源 华丰 百味 佳禾 鑫达 旺福 顺心 喜来 福满 丰泰 美家 绿野 田园 海岸 山泉 银河 太阳 天利 鸿运 "
    "吉祥 和美 长青 润泽 乐享 家佳 宏达 富源 安康 万家 好运 新星 东方 南国 北岭 西湖 雪峰 蓝天 金穗 红枫")
                                  .split(u' ');
const QStringList Specs = QStringLiteral("250ml 500ml 1L 1.5L 2L 100g 200g 250g 500g 1kg 5kg 12片 24支 6连包 家庭装 经典装 小包装 大包装").split(u' ');
const QStringList Flavours = QStringLiteral("原味 草莓味 香辣 麻辣 清香 柠檬 蜂蜜 红枣 牛肉味 海鲜味 无糖 低脂 特浓 经典").split(u' ');

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vona-benchgen <path.fdb> [goods] [documents]\n");
        return 2;
    }
    const QString path = QFileInfo(args[1]).absoluteFilePath();
    // toInt returns 0 for text that is not a number. A goods count of 0 leaves the unit list
    // empty, so any document generation would then break the precondition of rnd; the goods count
    // must be at least 1 whenever documents are generated.
    const int goodsCount = args.size() > 2 ? args[2].toInt() : 100000;
    const int docCount = args.size() > 3 ? args[3].toInt() : 200000;
    // These counts are fixed and not taken from the command line; later code depends on them, for
    // example staff 28 to 30 are stopped and documents choose staff 1 to 27 only.
    const int memberCount = 50000, supplierCount = 300, staffCount = 30;

    try {
        clock_.start();
        std::printf("creating %s\n", qPrintable(path));
        CreateDatabase(path, QStringLiteral("admin"));
        OpenDatabase(Conn, path);

        // ---- Categories, suppliers, staff, storage ------------------------------------
        QStringList leafCategories;
        QList<int> leafTop; // index into Categories of each leaf
        {
            Batch b(5000);
            Insert cat(QStringLiteral("insert into goodscategory(categoryid,category,unit,mincount,parentid,dspidx) values(?,?,?,?,?,?)"));
            for (int t = 0; t < Categories.size(); ++t) {
                // Top ids are two digits, from "01" to "10", with parent "0". Leaf ids add another
                // two digits, so the first leaf under the first top is "0101".
                const QString top = QStringLiteral("%1").arg(t + 1, 2, 10, QLatin1Char('0'));
                cat.run({top, Categories[t].name, Categories[t].units[0], 0, QStringLiteral("0"), 0});
                for (int s = 0; s < SubNames.size(); ++s) {
                    const QString id = top + QStringLiteral("%1").arg(s + 1, 2, 10, QLatin1Char('0'));
                    cat.run({id, SubNames[s] + Categories[t].name, Categories[t].units[0], 0, top, 0});
                    leafCategories << id;
                    // leafTop stays parallel to leafCategories, so a leaf chosen by index can find
                    // the Category whose items and units it sells.
                    leafTop << t;
                }
            }
            Insert sup(QStringLiteral("insert into supplierinfo(supplierID,supplier,simplecode,linker,tel,address,remark,balance,isdef,isstop) "
                                      "values(?,?,?,?,?,?,?,?,?,?)"));
            const QStringList places = QStringLiteral("广州 深圳 上海 杭州 成都 武汉 郑州 济南 沈阳 长沙 福州 昆明").split(u' ');
            const QStringList kinds = QStringLiteral("食品 贸易 商贸 日用品 饮品 粮油 百货 酒业").split(u' ');
            for (int i = 1; i <= supplierCount; ++i) {
                const QString name = pick(places) + pick(Brands) + pick(kinds) + QStringLiteral("有限公司");
                // Supplier ids run from "001" to "300". Phone numbers are "13" plus nine digits.
                // One supplier in five gets a balance of 0 to 5000.00, and only the first supplier
                // is the default.
                sup.run({QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), name, MakeSimpleCode(name), personName(),
                         QStringLiteral("13%1").arg(rnd(100000000, 999999999)), pick(places) + QStringLiteral("市"), QString(),
                         fen(rnd(0, 4) == 0 ? rnd(0, 500000) : 0), i == 1 ? 1 : 0, 0});
            }
            Insert staff(QStringLiteral("insert into staffinfo(staffid,staffname,tel,ticheng,isdef,isstop) values(?,?,?,?,?,?)"));
            for (int i = 1; i <= staffCount; ++i)
                staff.run({QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), personName(),
                           QStringLiteral("13%1").arg(rnd(100000000, 999999999)), 0, i == 1 ? 1 : 0, i > 27 ? 1 : 0});
            Insert level(QStringLiteral("insert into memlevel(levelid,levelname,mrebate,updatepoint,deflevel) values(?,?,?,?,?)"));
            // The upgrade points 2000 and 10000 match the thresholds main uses to assign member
            // levels, so each generated member sits on the level its total points qualify for.
            level.run({QStringLiteral("02"), QStringLiteral("银卡会员"), QStringLiteral("0.95"), 2000, 0});
            level.run({QStringLiteral("03"), QStringLiteral("金卡会员"), QStringLiteral("0.9"), 10000, 0});
        }
        progress("master data", 1, 1);

        // ---- Goods, units, stock ------------------------------------------------------
        struct Unit {
            QString goodsID, guincode;
            double rate;
            qint64 inFen, saleFen; // per unit
        };
        QList<Unit> units;
        // Every item gets a base unit and every even-numbered item also gets a carton, so there
        // are at most 1.5 units per item; the 16 is extra headroom.
        units.reserve(goodsCount * 3 / 2 + 16);
        {
            Batch b(6000);
            Insert goods(QStringLiteral(
                "insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,integral,costprice,mincount,isstop,isstorage,"
                "supplierid,placeoforigin,remark) values(?,?,?,?,?,?,?,?,?,?,?,?)"));
            Insert unit(QStringLiteral(
                "insert into goodsunitdetail(guincode,goodsid,unit,BarCode,spec,CRates,inprice,saleprice1,saleprice2,saleprice3,"
                "saleprice4,lowestprice,isbase) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            Insert stock(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values(?,?,?)"));
            for (int i = 1; i <= goodsCount; ++i) {
                const int leaf = rnd(0, int(leafCategories.size()) - 1);
                const Category &c = Categories[leafTop[leaf]];
                // For example, i = 42 gives the goods id "1000042". The width is a minimum, so
                // past 999999 the id simply grows longer.
                const QString id = QStringLiteral("1%1").arg(i, 6, 10, QLatin1Char('0'));
                QString name = pick(Brands) + (rnd(0, 2) == 0 ? pick(Flavours) : QString()) + pick(c.items);
                const QString spec = pick(Specs);
                if (rnd(0, 1) == 0)
                    name += spec;
                const qint64 cost = rnd(50, 20000); // fen per base unit
                // The margin is 8 to 45 percent, truncated to whole fen. For example, a cost of
                // 1000 with a draw of 20 gives 1200, while a cost of 50 with a draw of 8 gives 54.
                const qint64 sale = cost + cost * rnd(8, 45) / 100;
                goods.run({id, name, MakeSimpleCode(name), leafCategories[leaf], rnd(0, 9) == 0 ? 1 : 0, fen(cost),
                           rnd(0, 3) == 0 ? 10 : 0, rnd(0, 49) == 0 ? 1 : 0, rnd(0, 99) == 0 ? 0 : 1,
                           QStringLiteral("%1").arg(rnd(1, supplierCount), 3, 10, QLatin1Char('0')), QString(), QString()});
                const QString base = pick(c.units);
                // 7919 times i stays below 10^11 for any realistic count, so base barcodes are
                // distinct multiples of 7919 padded to 13 characters. For example, i = 2 gives
                // "6900000015838". The carton code adds 1, which is never a multiple of 7919, so
                // it cannot equal any base code.
                const QString bar = QStringLiteral("69%1").arg(qint64(i) * 7919 % 100000000000LL, 11, 10, QLatin1Char('0'));
                // Price levels 2 and 3 are 95 and 90 percent of the sale price, level 4 equals it,
                // and the lowest price is the cost. The conversion rate is 1 and the isbase flag
                // is set.
                unit.run({id + QStringLiteral("01"), id, base, bar, spec, 1, fen(cost), fen(sale), fen(sale * 95 / 100),
                          fen(sale * 90 / 100), fen(sale), fen(cost), 1});
                units.append({id, id + QStringLiteral("01"), 1, cost, sale});
                // Half the goods are also bought and sold by the carton.
                if (i % 2 == 0) {
                    const int rate = rnd(0, 1) ? 12 : 24;
                    // A carton holds 12 or 24 base units, and every price is multiplied by that
                    // rate. The spec reads like "12x500ml".
                    unit.run({id + QStringLiteral("02"), id, QStringLiteral("箱"), QStringLiteral("69%1").arg(qint64(i) * 7919 % 100000000000LL + 1, 11, 10, QLatin1Char('0')),
                              QStringLiteral("%1x%2").arg(rate).arg(spec), rate, fen(cost * rate), fen(sale * rate),
                              fen(sale * rate * 95 / 100), fen(sale * rate * 90 / 100), fen(sale * rate), fen(cost * rate), 0});
                    units.append({id, id + QStringLiteral("02"), double(rate), cost * rate, sale * rate});
                }
                // Stock is drawn from -5 to 400, so a few items start with negative stock.
                stock.run({QStringLiteral("001"), id, double(rnd(-5, 400))});
                // The weight 4 stands for the goods, unit and stock rows plus the carton row that
                // every second item has.
                b.tick(4);
                if (i % 5000 == 0 || i == goodsCount)
                    progress("goods", i, goodsCount);
            }
        }

        // ---- Members ------------------------------------------------------------------
        {
            Batch b(5000);
            Insert mem(QStringLiteral(
                "insert into memberinfo(MemID,MemName,SimpleCode,MemLevelID,Sex,Birthday,tel,CardType,CardID,State,TotalIntegral,"
                "Integral,balance,mcategoryid,TotalBuy,InDate,LastDate,AutoUpgrade,IsDef,MemRebate,useprice) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            const QDate start = QDate::currentDate().addYears(-3);
            for (int i = 1; i <= memberCount; ++i) {
                const QString name = personName();
                const int total = rnd(0, 15000);
                // A member's level follows from total points: 10000 and up gives "03", 2000 and up
                // gives "02", and anything else gives "01".
                const QString level = total >= 10000 ? QStringLiteral("03") : total >= 2000 ? QStringLiteral("02") : QStringLiteral("01");
                mem.run({QStringLiteral("8%1").arg(i, 7, 10, QLatin1Char('0')), name, MakeSimpleCode(name), level,
                         rnd(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                         QDate(2000, 1, 1).addDays(rnd(0, 365)).toString(QStringLiteral("MM-dd")),
                         QStringLiteral("1%1").arg(rnd(3, 8) * 1000000000LL + rnd(0, 999999999)), QStringLiteral("身份证"),
                         QString(), QStringLiteral("正常"), total, total / 2, fen(rnd(0, 2) ? rnd(0, 200000) : 0), QStringLiteral("01"),
                         fen(qint64(total) * 100), start.addDays(rnd(0, 700)).toString(Qt::ISODate), QString(), 1, 0, 1, 1});
                b.tick();
            }
        }
        progress("members", memberCount, memberCount);

        // ---- Documents ----------------------------------------------------------------
        QHash<QString, QString> lastSale; // goods -> date-time of its latest sale
        {
            Batch b(20000);
            Insert head(QStringLiteral(
                "insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,paidmoney,offersmoney,remark,"
                "ioflag,fromflag,sourcecode,operid,IsVerify) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            Insert line(QStringLiteral(
                "insert into transdetail(transcode,guincode,goodsid,goodscost,goodsprice,rebate,reprice,num,factnum,nmoney,iszs) "
                "values(?,?,?,?,?,?,?,?,?,?,?)"));
            Insert money(QStringLiteral(
                "insert into TransMoneyList(transcode,checkoutID,CheckOutMoney,paycode,eventdate,tmlRemark) values(?,?,?,?,?,?)"));
            const QDate first = QDate::currentDate().addDays(-730);
            // Serial per code prefix and day; the days pass in order, so one counter each.
            QHash<QString, int> serial;
            QDate day;
            for (int d = 0; d < docCount; ++d) {
                // The product is taken as qint64 so that large document counts cannot overflow
                // int. Documents fall in date order over 730 days; with 200000 documents that is
                // about 274 per day.
                const QDate today = first.addDays(qint64(d) * 730 / docCount);
                if (today != day) {
                    serial.clear();
                    day = today;
                }
                const int r = rnd(0, 99);
                // 78 % sales, 4 % sales returns, 15 % purchases, 3 % purchase returns
                const bool sale = r < 82;
                // Values 0 to 77 are sales, 78 to 81 are sales returns, 82 to 96 are purchases,
                // and 97 to 99 are purchase returns.
                const bool ret = (r >= 78 && r < 82) || r >= 97;
                const QString prefix = sale ? (ret ? QStringLiteral("XT") : QStringLiteral("XS")) : (ret ? QStringLiteral("CT") : QStringLiteral("CG"));
                const QString type = sale ? (ret ? QStringLiteral("销售退货") : QStringLiteral("销售出库"))
                                          : (ret ? QStringLiteral("采购退货") : QStringLiteral("采购进货"));
                const int n = ++serial[prefix];
                // For example, the fifth sale on 2024-06-11 gives the code "XS24061101005". A
                // serial above 999 would widen the code instead of wrapping round.
                const QString code = prefix + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("01")
                                     + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
                const QString when = today.toString(Qt::ISODate)
                                     + QStringLiteral(" %1:%2:%3").arg(rnd(8, 21), 2, 10, QLatin1Char('0')).arg(rnd(0, 59), 2, 10, QLatin1Char('0')).arg(rnd(0, 59), 2, 10, QLatin1Char('0'));
                // s is the sign that turns quantities and money negative on returns, on both the
                // lines and the head.
                const int s = ret ? -1 : 1;
                // Two thirds of sales go to the walk-in customer id "00000000"; the rest go to a
                // random member id in the same "8" plus seven digits form.
                const bool walkIn = sale && rnd(0, 2) > 0;
                const QString csid = !sale ? QStringLiteral("%1").arg(rnd(1, supplierCount), 3, 10, QLatin1Char('0'))
                                     : walkIn ? QStringLiteral("00000000")
                                              : QStringLiteral("8%1").arg(rnd(1, memberCount), 7, 10, QLatin1Char('0'));
                // Sales have 1 to 12 lines, and one sale in four adds up to 8 more, for at most
                // 20. Purchases have 3 to 20 lines.
                const int lines = sale ? rnd(1, 12) + (rnd(0, 3) == 0 ? rnd(0, 8) : 0) : rnd(3, 20);
                qint64 total = 0;
                for (int k = 0; k < lines; ++k) {
                    const Unit &u = units[rnd(0, int(units.size()) - 1)];
                    const int num = sale ? rnd(1, 5) : rnd(5, 60);
                    const qint64 price = sale ? u.saleFen : u.inFen;
                    const qint64 amount = price * num;
                    total += amount;
                    // goodscost is always the cost per base unit, because the unit's cost is
                    // divided by its rate. factnum is the quantity in base units; for example, 3
                    // cartons of 12 give 36, or -36 on a return.
                    line.run({code, u.guincode, u.goodsID, fen(qint64(u.inFen / u.rate)), fen(price), 1, fen(price),
                              double(num * s), num * u.rate * s, fen(amount * s), 0});
                    if (sale && !ret)
                        lastSale[u.goodsID] = when;
                }
                // In one non-return sale in ten, the fen part is given off as a discount. For
                // example, a total of 12345 gives 45 off and 12300 paid.
                const qint64 offers = sale && !ret && rnd(0, 9) == 0 ? total % 100 : 0;
                // Most documents are paid in full; some purchases leave an amount owing.
                const qint64 paid = !sale && rnd(0, 4) == 0 ? (total - offers) / 2 : total - offers;
                head.run({code, type, when, QStringLiteral("001"), csid, QStringLiteral("%1").arg(rnd(1, 27), 2, 10, QLatin1Char('0')),
                          fen(total * s), fen(paid * s), fen(offers * s), QString(), sale ? -s : 1, QStringLiteral("01"), QString(),
                          QStringLiteral("001"), 1});
                // Members pay part from stored value now and then.
                if (sale && !walkIn && !ret && rnd(0, 3) == 0 && paid > 1) {
                    money.run({code, QStringLiteral("02"), fen(paid / 2), QVariant(), when, QString()});
                    money.run({code, QStringLiteral("01"), fen(paid - paid / 2), QVariant(), when, QString()});
                    b.tick(2);
                } else if (paid != 0) {
                    money.run({code, QStringLiteral("01"), fen(paid * s), QVariant(), when, QString()});
                    b.tick();
                }
                // Adds the lines plus the head; the money lines were counted above.
                b.tick(lines + 1);
                if ((d + 1) % 5000 == 0 || d + 1 == docCount)
                    progress("documents", d + 1, docCount);
            }
            // This commits the last partial batch explicitly, so the destructor then has nothing
            // to commit.
            b.commit();
            std::printf("  %lld document lines, %lld money lines\n", static_cast<long long>(line.rows),
                        static_cast<long long>(money.rows));
        }
        // The day each goods item was last sold, as a sale's save records it; the unsold-goods
        // report reads it.
        {
            Batch b(10000);
            Insert last(QStringLiteral("update goodsinfo set lastsale=? where goodsid=?"));
            // Only goods that were sold at least once get a lastsale value; the order of updates
            // follows the hash and does not matter.
            for (auto it = lastSale.cbegin(); it != lastSale.cend(); ++it) {
                last.run({it.value(), it.key()});
                b.tick();
            }
            b.commit();
        }
        progress("last sales", 1, 1);
        // The optimizer picks its indexes by their selectivity, which is only computed when an
        // index is made or when asked; after a bulk load into empty tables it is still zero.
        {
            const TFbResult idx = db().execute(
                QStringLiteral("select rdb$index_name from rdb$indices where coalesce(rdb$system_flag,0)=0"), {}, true);
            db().begin();
            for (const QVariantList &row : idx.rows)
                db().execute(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(row.value(0).toString().trimmed()), {}, false);
            db().commit();
        }
        std::printf("done in %.0f s\n", clock_.elapsed() / 1000.0);
    } catch (const DbError &e) {
        std::fprintf(stderr, "\nvona-benchgen: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const TFbError &e) {
        std::fprintf(stderr, "\nvona-benchgen: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "\nvona-benchgen: %s\n", e.what());
        return 1;
    }
    CloseDatabase(Conn);
    return 0;
}
