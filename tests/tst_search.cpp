// Every contains-search of the program, run with the same hostile texts: wild cards, the
// escape character, quotes, long texts, Chinese and mixed letter case are found literally,
// exactly where a plain "contains" finds them, and never make a search fail.
#include "GoodsRules.h"
#include "LabelRules.h"
#include "MemCardRules.h"
#include "OtherIORules.h"
#include "PartnerRules.h"
#include "PayRules.h"
#include "PosRules.h"
#include "StatisticsRules.h"
#include "StockReportRules.h"
#include "StockRules.h"
#include "SysConfRules.h"
#include "TestDb.h"
#include "TransQueryRules.h"
#include "pSearch.h"

#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One search function: what it finds for a text, as the names of the rows it returned.
struct TSearchFn {
    QString name;
    bool folds; // compares upper-cased, so "mixed" finds "MiXeD"
    std::function<QStringList(TDBOperator &, const QString &)> run;
    // The operator's own wildcards are the search: a name is found when it matches the typed
    // text as a whole, '%' standing for any run and '_' for any one character.
    bool typedWildcards = false;
};

bool matchesTyped(const QString &name, const QString &typed)
{
    QString re;
    for (const QChar c : typed.isEmpty() ? QStringLiteral("%") : typed)
        re += c == u'%' ? QStringLiteral(".*") : c == u'_' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(re), QRegularExpression::DotMatchesEverythingOption)
        .match(name)
        .hasMatch();
}

QStringList column(const RowSet &rs, const QString &col)
{
    QStringList out;
    for (int i = 0; i < rs.count(); ++i)
        if (!out.contains(rs.text(i, col)))
            out << rs.text(i, col);
    return out;
}

const QString Long29 = QStringLiteral("LONGTEXT-0123456789-0123456789-ABCDEFGH"); // 39 characters
const QString Long200 = QStringLiteral("长").repeated(20) + QStringLiteral("W").repeated(180);

// Names stored in every table the searches read. Decoys sit next to the texts a wild card
// would stretch to ("50%" must not find "500", "A_1" not "AB1", "C\D" not "CD").
const QStringList Names{QStringLiteral("可乐50%"), QStringLiteral("可乐500"), QStringLiteral("A_1"),
                        QStringLiteral("AB1"),     QStringLiteral("C\\D"),    QStringLiteral("CD"),
                        QStringLiteral("O'Neil \"Q\""), Long29,              QStringLiteral("康师傅红烧牛肉面"),
                        QStringLiteral("xMiXeDx")};

QString MemberID(int i)
{
    return QStringLiteral("8%1").arg(i, 4, 10, QChar(u'0'));
}

// Whether `value` is matched by `pattern` as the engine's LIKE without an escape reads it:
// '%' any run, '_' one character, everything else (the backslash too) itself.
bool LikeMatches(const QString &value, const QString &pattern)
{
    QString re;
    for (const QChar c : pattern)
        re += c == u'%' ? QStringLiteral(".*") : c == u'_' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(value)
        .hasMatch();
}

QList<TSearchFn> searches()
{
    const auto posNames = [](TDBOperator &db, const QString &t) {
        QStringList out;
        for (const TPosGoods &g : FindSaleGoods(db, t, QStringLiteral("001")))
            if (!out.contains(g.GoodsName))
                out << g.GoodsName;
        return out;
    };
    return {
        {QStringLiteral("goods list"), true,
         [](TDBOperator &db, const QString &t) {
             return column(SearchGoods(db, t, CategoryFilter(QString()), TGoodsState::All), QStringLiteral("goodsname"));
         }},
        {QStringLiteral("purchase look-up"), true,
         [](TDBOperator &db, const QString &t) {
             return column(LookupGoods(db, t, StockLookupLimit, QStringLiteral("001")), QStringLiteral("goodsname"));
         }},
        {QStringLiteral("purchase look-up, no limit"), true,
         [](TDBOperator &db, const QString &t) {
             return column(LookupGoods(db, t, 0, QStringLiteral("001")), QStringLiteral("goodsname"));
         }},
        {QStringLiteral("goods picker"), false,
         [](TDBOperator &db, const QString &t) {
             return column(PickerGoods(db, TPickerGoods::InUse, t, QString(), QStringLiteral("001")), QStringLiteral("goodsname"));
         }},
        {QStringLiteral("front counter"), true, posNames},
        // the label search leaves names out: the fixture stores each name as the simple code too
        {QStringLiteral("label candidates"), true,
         [](TDBOperator &db, const QString &t) {
             return column(LabelCandidates(db, t, QString()), QStringLiteral("goodsname"));
         }},
        {QStringLiteral("current stock"), true,
         [](TDBOperator &db, const QString &t) {
             return column(CurrentStock(db, TCurrentStockFilter{QStringLiteral("001"), {}, t, TStockState::All}),
                           QStringLiteral("goodsname"));
         }},
        {QStringLiteral("supplier list"), false,
         [](TDBOperator &db, const QString &t) {
             return column(LoadSupplierList(db, t, SupplierState::All), QStringLiteral("supplier"));
         }},
        {QStringLiteral("document query partners"), true,
         [](TDBOperator &db, const QString &t) {
             return column(TransPartners(db, TTransFamily::Purchase, t), QStringLiteral("csname"));
         }},
        {QStringLiteral("statistics partner box"), true,
         [](TDBOperator &db, const QString &t) { return column(StatPartners(db, true, t), QStringLiteral("csname")); }},
        {QStringLiteral("prepayment supplier search"), true,
         [](TDBOperator &db, const QString &t) { return column(FindSuppliers(db, t), QStringLiteral("supplier")); }},
        {QStringLiteral("member finder"), true,
         [](TDBOperator &db, const QString &t) { return column(FindMembers(db, t), QStringLiteral("memname")); }},
        {QStringLiteral("event log"), true,
         [](TDBOperator &db, const QString &t) {
             const QDate today = QDate::currentDate();
             return column(QueryLog(db, today, today, t), QStringLiteral("context"));
         }},
        {QStringLiteral("open documents of a partner"), false,
         [](TDBOperator &db, const QString &t) {
             return column(OpenDocuments(db, TTransFamily::Purchase, t), QStringLiteral("csname"));
         },
         true},
    };
}

} // namespace

class TstSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        TDBOperator &db = t->db();
        db.Exec(QStringLiteral("delete from syslog"));
        db.Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','食品','0')"));
        const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        for (int i = 0; i < Names.size(); ++i) {
            const QString id = QStringLiteral("G%1").arg(i, 2, 10, QChar(u'0'));
            db.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop) "
                                   "values(:g,:n,:n,'01',1,0)"),
                    SqlArgs{{"g", id}, {"n", Names[i]}});
            db.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,isbase) "
                                   "values(:u,:g,'个',:b,1,1)"),
                    SqlArgs{{"u", id + QStringLiteral("01")}, {"g", id}, {"b", QStringLiteral("6900000%1").arg(i, 2, 10, QChar(u'0'))}});
            db.Exec(QStringLiteral("insert into goodsstorageinfo(storageid,goodsid,storagecount) values('001',:g,1)"),
                    SqlArgs{{"g", id}});
            db.Exec(QStringLiteral("insert into supplierinfo(supplierid,supplier) values(:s,:n)"),
                    SqlArgs{{"s", QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0'))}, {"n", Names[i]}});
            db.Exec(QStringLiteral("insert into memberinfo(memid,memname,simplecode,isdef) values(:m,:n,:n,0)"),
                    SqlArgs{{"m", MemberID(i)}, {"n", Names[i]}});
            // an open purchase of each supplier, for the payments' document list
            db.Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,transmoney,paidmoney,"
                                   "offersmoney) values(:c,'采购进货',:d,'001',:s,10,0,0)"),
                    SqlArgs{{"c", QStringLiteral("CG%1").arg(i, 2, 10, QChar(u'0'))},
                            {"d", now},
                            {"s", QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0'))}});
        }
        // The event log holds lines longer than any name.
        for (const QString &line : Names + QStringList{Long200})
            db.Exec(QStringLiteral("insert into syslog(eventdate,operid,context) values(:d,'001',:c)"),
                    SqlArgs{{"d", now}, {"c", line}});
    }

    void cleanupTestCase() { t.reset(); }

    void hostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        const QList<std::pair<const char *, QString>> texts{
            {"percent", QStringLiteral("50%")},
            {"percent alone", QStringLiteral("%")},
            {"underscore", QStringLiteral("A_1")},
            {"underscore alone", QStringLiteral("_")},
            {"backslash", QStringLiteral("C\\D")},
            {"backslash alone", QStringLiteral("\\")},
            {"single quote", QStringLiteral("O'N")},
            {"double quotes", QStringLiteral("\"Q\"")},
            {"29 and more characters", Long29},
            {"200 characters", Long200},
            {"longer than searched", QStringLiteral("Y").repeated(MaxSearchText + 500)},
            {"Chinese", QStringLiteral("红烧牛肉")},
            {"mixed case as stored", QStringLiteral("MiXeD")},
            {"mixed case folded", QStringLiteral("mixed")},
        };
        for (const auto &[tag, text] : texts)
            QTest::newRow(tag) << text;
    }

    // Each search finds exactly the rows whose name contains the text as typed.
    void hostileTexts()
    {
        QFETCH(QString, text);
        const QString searched = text.left(MaxSearchText);
        const QStringList stored = Names + QStringList{Long200};
        for (const TSearchFn &fn : searches()) {
            QStringList expected;
            for (const QString &n : stored) {
                // Names are 100 characters at most; only the event log keeps the long line.
                if (n == Long200 && fn.name != QStringLiteral("event log"))
                    continue;
                if (fn.typedWildcards ? matchesTyped(n, searched)
                                      : n.contains(searched, fn.folds ? Qt::CaseInsensitive : Qt::CaseSensitive))
                    expected << n;
            }
            QStringList found;
            try {
                found = fn.run(t->db(), text);
            } catch (const std::exception &e) {
                QFAIL(qPrintable(fn.name + QStringLiteral(" failed: ") + QString::fromUtf8(e.what())));
            }
            found.sort();
            expected.sort();
            QVERIFY2(found == expected, qPrintable(fn.name + QStringLiteral(": found ") + found.join(u'|')
                                                   + QStringLiteral(", expected ") + expected.join(u'|')));
        }
    }

    // The state dialog's member search compares whole values and keeps the wild cards the
    // operator types; no text, however long or odd, makes it fail.
    void memberWholeSearch_data() { hostileTexts_data(); }
    void memberWholeSearch()
    {
        QFETCH(QString, text);
        const QString searched = text.trimmed().left(MaxSearchText);
        QStringList expected;
        for (int i = 0; i < Names.size(); ++i)
            if (LikeMatches(Names[i], searched) || LikeMatches(MemberID(i), searched))
                expected << Names[i];
        QStringList found;
        try {
            found = column(FindMembersWhole(t->db(), text), QStringLiteral("memname"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
    }

    // The pattern itself: the three special characters are escaped, nothing else is touched.
    void pattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("searchCase");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain") << QStringLiteral("abc") << int(SearchCase::Upper) << QStringLiteral("%ABC%");
        QTest::newRow("exact case") << QStringLiteral("abc") << int(SearchCase::Exact) << QStringLiteral("%abc%");
        QTest::newRow("specials") << QStringLiteral("5%_\\") << int(SearchCase::Exact) << QStringLiteral("%5\\%\\_\\\\%");
        QTest::newRow("empty finds all") << QString() << int(SearchCase::Upper) << QStringLiteral("%%");
    }
    void pattern()
    {
        QFETCH(QString, text);
        QFETCH(int, searchCase);
        QFETCH(QString, pattern);
        QCOMPARE(ContainsPattern(text, SearchCase(searchCase)), pattern);
    }
};

QTEST_GUILESS_MAIN(TstSearch)
#include "tst_search.moc"
