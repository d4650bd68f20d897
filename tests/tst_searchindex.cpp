// The in-memory search answers exactly what the statements it replaces answer, on a generated
// catalogue with awkward texts, and never answers stale: a change committed through another
// attachment is seen by the next search, a rolled-back one is not.
#include "GoodsRules.h"
#include "MemberRules.h"
#include "PosRules.h"
#include "StockRules.h"
#include "TestDb.h"
#include "pSchema.h"
#include "pSearchIndex.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Characters the generated texts are made of: Chinese, letters in both cases, digits, the
// wild cards and the escape character, a space.
const QString Alphabet = QStringLiteral("可乐牛奶面包茶aAbBcCxX0123456789%_\\ ");

QString randomText(QRandomGenerator &rng, int minLen, int maxLen)
{
    QString s;
    const int n = minLen + int(rng.bounded(maxLen - minLen + 1));
    for (int i = 0; i < n; ++i)
        s += Alphabet.at(int(rng.bounded(Alphabet.size())));
    return s;
}

QVariant maybeNull(QRandomGenerator &rng, const QVariant &v, int nullOneIn)
{
    return rng.bounded(nullOneIn) == 0 ? QVariant() : v;
}

// The rows a search returned, each as one text of its key columns, in order.
QStringList keys(const RowSet &rs)
{
    QStringList out;
    const int g = rs.col(QStringLiteral("goodsid")), u = rs.col(QStringLiteral("guincode"));
    for (const QVariantList &r : rs.rows)
        out << r.at(g).toString() + u'/' + (u >= 0 ? r.at(u).toString() : QString());
    return out;
}

QStringList posKeys(const QList<TPosGoods> &list)
{
    QStringList out;
    for (const TPosGoods &g : list)
        out << g.GoodsID + u'/' + g.GUinCode;
    return out;
}

// Runs `search` with the index switched off and on; both answers must be the same.
void compareBothWays(const char *what, const QString &text, const std::function<QStringList()> &search)
{
    SetSearchIndexEnabled(false);
    const QStringList byStatement = search();
    SetSearchIndexEnabled(true);
    const QStringList byIndex = search();
    if (byIndex == byStatement)
        return;
    qsizetype at = 0;
    while (at < byIndex.size() && at < byStatement.size() && byIndex.at(at) == byStatement.at(at))
        ++at;
    QFAIL(qPrintable(QStringLiteral("%1 for \"%2\": statement %3 rows, index %4 rows; from row %5: statement [%6], index [%7]")
                         .arg(QString::fromLatin1(what), text.left(20))
                         .arg(byStatement.size()).arg(byIndex.size()).arg(at)
                         .arg(byStatement.mid(at, 4).join(u' '), byIndex.mid(at, 4).join(u' '))));
}

} // namespace

class TestSearchIndex : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    QStringList fragments;

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        TDBOperator &db = t->db();
        QRandomGenerator rng(20261214);
        TransGuard trans(db);
        for (const auto &[id, name] : {std::pair{"01", "食品"}, {"0101", "饮料"}, {"02", "日用"}, {"a1", "小写"}})
            db.Exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:c,:n,'0')"),
                    SqlArgs{{"c", QString::fromUtf8(id)}, {"n", QString::fromUtf8(name)}});
        const QStringList categories{QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("02"),
                                     QStringLiteral("a1"), QStringLiteral("A1"), QStringLiteral("99")};
        int unitNo = 0;
        for (int i = 0; i < 400; ++i) {
            // Numbers of mixed forms, so that their order is the database's, not a digit count.
            const QString id = i % 7 == 0 ? QStringLiteral("x%1").arg(i) : QStringLiteral("G%1").arg(i * 37 % 1000, 3, 10, QChar(u'0'));
            const QString name = randomText(rng, 1, 8);
            db.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop) "
                                   "values(:g,:n,:s,:c,:st,:sp)"),
                    SqlArgs{{"g", id},
                            {"n", maybeNull(rng, name, 15)},
                            {"s", maybeNull(rng, randomText(rng, 1, 4), 6)},
                            {"c", maybeNull(rng, categories.at(int(rng.bounded(categories.size()))), 10)},
                            {"st", maybeNull(rng, int(rng.bounded(5) == 0 ? 0 : 1), 20)},
                            {"sp", maybeNull(rng, int(rng.bounded(6) == 0 ? 1 : 0), 20)}});
            const int units = int(rng.bounded(4)); // some goods have no unit at all
            for (int k = 0; k < units; ++k) {
                const QString barcode = rng.bounded(3) == 0 ? randomText(rng, 2, 6)
                                                            : QStringLiteral("69%1").arg(rng.bounded(100000000), 11, 10, QChar(u'0'));
                db.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,isbase) "
                                       "values(:u,:g,'个',:b,1,:base)"),
                        SqlArgs{{"u", QStringLiteral("U%1").arg(++unitNo, 5, 10, QChar(u'0'))},
                                {"g", id},
                                {"b", maybeNull(rng, barcode, 8)},
                                {"base", maybeNull(rng, int(k == 0 ? 1 : 0), 12)}});
            }
            // Fragments taken from what is stored, some with their letter case turned.
            if (i % 9 == 0) {
                const int from = int(rng.bounded(name.size()));
                QString f = name.mid(from, 1 + int(rng.bounded(3)));
                fragments << (rng.bounded(2) ? f.toLower() : f);
            }
        }
        for (int i = 0; i < 150; ++i) {
            db.Exec(QStringLiteral("insert into memberinfo(memid,memname,simplecode,tel,cardid,mcategoryid,state) "
                                   "values(:m,:n,:s,:t,:c,:mc,:st)"),
                    SqlArgs{{"m", QStringLiteral("M%1").arg(i * 53 % 1000, 4, 10, QChar(u'0'))},
                            {"n", maybeNull(rng, randomText(rng, 1, 6), 10)},
                            {"s", maybeNull(rng, randomText(rng, 1, 3), 5)},
                            {"t", maybeNull(rng, QStringLiteral("13%1").arg(rng.bounded(1000000000), 9, 10, QChar(u'0')), 4)},
                            {"c", maybeNull(rng, randomText(rng, 2, 5), 3)},
                            {"mc", maybeNull(rng, categories.at(int(rng.bounded(3))), 6)},
                            {"st", maybeNull(rng, rng.bounded(4) ? QStringLiteral("正常") : QStringLiteral("挂失"), 10)}});
        }
        trans.commit();
        fragments << QString() << QStringLiteral("%") << QStringLiteral("_") << QStringLiteral("\\") << QStringLiteral("69")
                  << QStringLiteral("6") << QStringLiteral("a") << QStringLiteral("A") << QStringLiteral("可乐")
                  << QStringLiteral("G0") << QStringLiteral("x1") << QStringLiteral("U0000") << QStringLiteral("不存在")
                  << QStringLiteral("  牛 ") << QStringLiteral("Z").repeated(MaxSearchText + 20);
        for (int i = 0; i < 25; ++i)
            fragments << randomText(rng, 1, 3);
    }

    void cleanupTestCase()
    {
        SetSearchIndexEnabled(true);
        t.reset();
    }

    // Every screen's search: same rows, same order, same limits and pages.
    void answersAsTheStatements()
    {
        TDBOperator &db = t->db();
        const QString sid = QStringLiteral("001");
        for (const QString &f : std::as_const(fragments)) {
            for (int limit : {0, 1, 5, 50})
                compareBothWays("purchase look-up", f, [&] { return keys(LookupGoods(db, f, limit, sid)); });
            compareBothWays("front counter", f, [&] { return posKeys(FindSaleGoods(db, f, sid)); });
            for (const TPickerGoods offer : {TPickerGoods::InUse, TPickerGoods::Stocked, TPickerGoods::StockedBaseUnits})
                for (const auto &[cat, page] : {std::pair{QString(), TRowPage{}}, std::pair{QStringLiteral("01"), TRowPage{0, 7}},
                                                std::pair{QStringLiteral("a"), TRowPage{}}, std::pair{QString(), TRowPage{7, 7}}})
                    compareBothWays("goods picker", f, [&] { return keys(PickerGoods(db, offer, f, cat, sid, page)); });
            for (const TGoodsState state : {TGoodsState::All, TGoodsState::InUse, TGoodsState::Stopped})
                for (const auto &[cat, page] : {std::pair{QString(), TRowPage{}}, std::pair{QStringLiteral("01"), TRowPage{3, 10}},
                                                std::pair{QStringLiteral("a1"), TRowPage{}}})
                    compareBothWays("goods list", f, [&] { return keys(SearchGoods(db, f, CategoryFilter(cat), state, page)); });
            // the count footers: as many as the whole result's rows
            QCOMPARE(CountGoods(db, f, CategoryFilter(QString()), TGoodsState::InUse),
                     SearchGoodsByStatement(db, f, CategoryFilter(QString()), TGoodsState::InUse).count());
            QCOMPARE(CountPickerGoods(db, TPickerGoods::Stocked, f, QStringLiteral("01")),
                     PickerGoodsByStatement(db, TPickerGoods::Stocked, f, QStringLiteral("01"), sid, {}).count());
        }
    }

    void membersAsTheStatement()
    {
        TDBOperator &db = t->db();
        const auto ids = [](const RowSet &rs) {
            QStringList out;
            for (int i = 0; i < rs.count(); ++i)
                out << rs.text(i, QStringLiteral("memid"));
            return out;
        };
        for (const QString &f : std::as_const(fragments) + QStringList{QStringLiteral("M0053"), QStringLiteral("m0"), QStringLiteral("13")}) {
            for (const bool exact : {false, true})
                for (const QString &cat : {QString(), QStringLiteral("01")})
                    for (const QString &state : {QStringLiteral("所有"), QStringLiteral("正常")})
                        compareBothWays("member list", f, [&] { return ids(LoadMemberList(db, {f, exact, cat, state})); });
            for (const TRowPage page : {TRowPage{0, 7}, TRowPage{7, 7}})
                compareBothWays("member list page", f, [&] { return ids(LoadMemberList(db, {f, false, QString(), QStringLiteral("所有")}, page)); });
            QCOMPARE(MemberListSummary(db, {f, false, QString(), QStringLiteral("所有")}).Count,
                     LoadMemberListByStatement(db, {f, false, QString(), QStringLiteral("所有")}).count());
        }
        // A member renamed through another attachment is found under the new name at once.
        const QString other = QStringLiteral("third-") + t->connectionName();
        OpenDatabase(other, t->path());
        TDBOperator db2;
        db2.setConnectionName(other);
        QVERIFY(LoadMemberList(db, {QStringLiteral("新会员"), false, QString(), QString()}).isEmpty());
        db2.Exec(QStringLiteral("update memberinfo set memname='新会员丁' where memid='M0053'"));
        QCOMPARE(ids(LoadMemberList(db, {QStringLiteral("新会员"), false, QString(), QString()})), QStringList{QStringLiteral("M0053")});
        CloseDatabase(other);
    }

    // Changes through a second attachment, committed or not, and in this attachment's own
    // transaction.
    void neverStale()
    {
        TDBOperator &db = t->db();
        const QString other = QStringLiteral("second-") + t->connectionName();
        OpenDatabase(other, t->path());
        TDBOperator db2;
        db2.setConnectionName(other);
        const auto found = [&](const QString &text) { return keys(LookupGoods(db, text, 0, QStringLiteral("001"))); };

        QVERIFY(found(QStringLiteral("新品")).isEmpty()); // the index is built now
        db2.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,isstorage,isstop) values('N1','新品甲',1,0)"));
        db2.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,barcode,isbase) values('N101','N1','个','QQ7001',1)"));
        QCOMPARE(found(QStringLiteral("新品")), QStringList{QStringLiteral("N1/N101")});
        QCOMPARE(found(QStringLiteral("QQ70")), QStringList{QStringLiteral("N1/N101")});

        db2.Exec(QStringLiteral("update goodsunitdetail set barcode='RR8001' where guincode='N101'"));
        QVERIFY(found(QStringLiteral("QQ70")).isEmpty());
        db2.Exec(QStringLiteral("update goodsinfo set isstop=1 where goodsid='N1'"));
        QVERIFY(found(QStringLiteral("新品")).isEmpty());
        db2.Exec(QStringLiteral("update goodsinfo set isstop=0 where goodsid='N1'"));
        QCOMPARE(found(QStringLiteral("新品")).size(), 1);

        // Not committed yet: not seen from here; seen once committed.
        db2.Begintrans();
        db2.Exec(QStringLiteral("update goodsinfo set goodsname='改名乙' where goodsid='N1'"));
        QCOMPARE(found(QStringLiteral("新品")).size(), 1);
        QVERIFY(found(QStringLiteral("改名")).isEmpty());
        db2.CommitTrans();
        QCOMPARE(found(QStringLiteral("改名")), QStringList{QStringLiteral("N1/N101")});

        // This attachment's own open change is seen inside its transaction; rolled back, it is gone.
        db.Begintrans();
        db.Exec(QStringLiteral("update goodsinfo set goodsname='临时丙' where goodsid='N1'"));
        QCOMPARE(found(QStringLiteral("临时")).size(), 1);
        db.RollbackTrans();
        QVERIFY(found(QStringLiteral("临时")).isEmpty());
        QCOMPARE(found(QStringLiteral("改名")).size(), 1);

        db2.Exec(QStringLiteral("delete from goodsunitdetail where goodsid='N1'"));
        db2.Exec(QStringLiteral("delete from goodsinfo where goodsid='N1'"));
        QVERIFY(found(QStringLiteral("改名")).isEmpty());
        CloseDatabase(other);
    }

    // Folding the change marks never lets a search answer stale, on either attachment: a change
    // committed before, during (open across the fold) or after a fold is seen by the next
    // search, and the signature keeps growing through folds.
    void foldNeverStale()
    {
        TDBOperator &db = t->db();
        const QString other = QStringLiteral("fold-") + t->connectionName();
        OpenDatabase(other, t->path());
        TDBOperator db2;
        db2.setConnectionName(other);
        const auto found = [](TDBOperator &on, const QString &text) { return keys(LookupGoods(on, text, 0, QStringLiteral("001"))); };
        qint64 last = -1;
        const auto grew = [&] {
            const qint64 sum = db.Scalar(QStringLiteral("select sum(txid) from searchstamp where kind=1")).toLongLong();
            const bool more = sum > last;
            last = sum;
            return more;
        };
        const auto stampRows = [&] { return db.Scalar(QStringLiteral("select count(*) from searchstamp where kind=1")).toInt(); };
        const auto rename = [](TDBOperator &on, const QString &name) {
            on.Exec(QStringLiteral("update goodsinfo set goodsname=:n where goodsid='F1'"), {{"n", name}});
        };
        db2.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,isstorage,isstop) values('F1','折叠甲',1,0)"));
        db2.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,isbase) values('F101','F1','个',1)"));
        QVERIFY(grew());
        QCOMPARE(found(db, QStringLiteral("折叠甲")).size(), 1);

        // nothing is folded up to the limit, nor inside the caller's open transaction
        QVERIFY(stampRows() > 2);
        QCOMPARE(PruneSearchStamps(db, stampRows()), 0);
        db.Begintrans();
        QCOMPARE(PruneSearchStamps(db, 1), 0);
        db.RollbackTrans();
        QVERIFY(stampRows() > 2);

        // a change the other attachment committed just before it folds
        rename(db2, QStringLiteral("折叠乙"));
        QVERIFY(PruneSearchStamps(db2, 1) > 2);
        QCOMPARE(stampRows(), 1);
        QVERIFY(grew());
        QCOMPARE(found(db, QStringLiteral("折叠乙")).size(), 1);
        QVERIFY(found(db, QStringLiteral("折叠甲")).isEmpty());

        // a change open across a fold, committed after it; a second fold folds the first one's row
        db2.Begintrans();
        rename(db2, QStringLiteral("折叠丙"));
        QVERIFY(PruneSearchStamps(db, 0) > 0);
        QCOMPARE(stampRows(), 1);
        QVERIFY(grew());
        QCOMPARE(found(db, QStringLiteral("折叠乙")).size(), 1);
        db2.CommitTrans();
        QVERIFY(grew());
        QCOMPARE(found(db, QStringLiteral("折叠丙")).size(), 1);

        // the index read last by the other attachment, then a fold and a change from here
        QCOMPARE(found(db2, QStringLiteral("折叠丙")).size(), 1);
        QCOMPARE(stampRows(), 2);
        QVERIFY(PruneSearchStamps(db, 0) > 0);
        QCOMPARE(stampRows(), 1);
        QVERIFY(grew());
        QCOMPARE(found(db2, QStringLiteral("折叠丙")).size(), 1);
        rename(db, QStringLiteral("折叠丁"));
        QVERIFY(grew());
        QVERIFY(found(db2, QStringLiteral("折叠丙")).isEmpty());
        QCOMPARE(found(db2, QStringLiteral("折叠丁")).size(), 1);
        CloseDatabase(other);
    }

    // Last: from here on the process reads its indexes in the background. Until a read is done
    // the searches answer by statement (same rows), then by the index; a committed change is
    // answered at once by statement and read again behind the searches.
    void readsInTheBackground()
    {
        TDBOperator &db = t->db();
        const QString other = QStringLiteral("bg-") + t->connectionName();
        OpenDatabase(other, t->path());
        TDBOperator db2;
        db2.setConnectionName(other);
        const auto found = [&](const QString &text) { return keys(LookupGoods(db, text, 0, QStringLiteral("001"))); };
        const auto memberIds = [&](const QString &text) {
            QStringList out;
            const RowSet rs = LoadMemberList(db, {text, false, QString(), QStringLiteral("所有")});
            for (int i = 0; i < rs.count(); ++i)
                out << rs.text(i, QStringLiteral("memid"));
            return out;
        };

        HoldSearchIndexReading(true);
        StartSearchIndexReading(db);
        const int builds = SearchIndexBuilds();
        const int answers = SearchIndexAnswers();
        for (const QString &f : fragments.mid(0, 12)) {
            compareBothWays("purchase look-up, index not read yet", f, [&] { return found(f); });
            compareBothWays("member list, index not read yet", f, [&] { return memberIds(f); });
        }
        QCOMPARE(SearchIndexAnswers(), answers);
        QCOMPARE(SearchIndexBuilds(), builds);

        HoldSearchIndexReading(false);
        WaitForSearchIndexReading();
        QCOMPARE(SearchIndexBuilds(), builds + 2);
        for (const QString &f : fragments.mid(0, 12)) {
            compareBothWays("purchase look-up, index read", f, [&] { return found(f); });
            compareBothWays("member list, index read", f, [&] { return memberIds(f); });
        }
        QVERIFY(SearchIndexAnswers() > answers);

        // committed elsewhere: found at once, by statement, while the index is read again
        HoldSearchIndexReading(true);
        db2.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,isstorage,isstop) values('B1','后台甲',1,0)"));
        db2.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,isbase) values('B101','B1','个',1)"));
        int before = SearchIndexAnswers();
        QCOMPARE(found(QStringLiteral("后台甲")), QStringList{QStringLiteral("B1/B101")});
        QCOMPARE(SearchIndexAnswers(), before);
        HoldSearchIndexReading(false);
        WaitForSearchIndexReading();
        QCOMPARE(SearchIndexBuilds(), builds + 3);
        before = SearchIndexAnswers();
        QCOMPARE(found(QStringLiteral("后台甲")), QStringList{QStringLiteral("B1/B101")});
        QCOMPARE(SearchIndexAnswers(), before + 1);

        // this attachment's own open change: by statement, and nothing read for it
        db.Begintrans();
        db.Exec(QStringLiteral("update goodsinfo set goodsname='后台乙' where goodsid='B1'"));
        QCOMPARE(found(QStringLiteral("后台乙")).size(), 1);
        QVERIFY(found(QStringLiteral("后台甲")).isEmpty());
        WaitForSearchIndexReading();
        QCOMPARE(SearchIndexBuilds(), builds + 3);
        db.RollbackTrans();
        QCOMPARE(found(QStringLiteral("后台甲")).size(), 1);

        // changes committed while the index is being read: every search answers the latest name
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("后台%1号").arg(i);
            db2.Exec(QStringLiteral("update goodsinfo set goodsname=:n where goodsid='B1'"), SqlArgs{{"n", name}});
            QCOMPARE(found(name), QStringList{QStringLiteral("B1/B101")});
            if (i > 0)
                QVERIFY(found(QStringLiteral("后台%1号").arg(i - 1)).isEmpty());
        }
        WaitForSearchIndexReading();
        before = SearchIndexAnswers();
        QCOMPARE(found(QStringLiteral("后台11号")), QStringList{QStringLiteral("B1/B101")});
        QCOMPARE(SearchIndexAnswers(), before + 1);

        StopSearchIndexReading();
        CloseDatabase(other);
    }
};

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
