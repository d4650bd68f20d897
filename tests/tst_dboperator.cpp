// The database helper on a real database: parameters by distinct name, text binding,
// "no rows" against rows, transactions and the save pattern.
#include "FbConnection.h"
#include "Money.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pFormGuard.h"
#include "pSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// Each test runs against the real database that TestDb opens. The single table probe is created
// once, and tests share it through t->db().
class TestDbOperator : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        // The column types are chosen per test: s is varchar(100), so valuesTravelAsText can read
        // back the exact text that was bound, and m is numeric(18,4) for the Money tests.
        t->db().Exec(QStringLiteral("create table probe(id integer, tc varchar(30), m numeric(18,4), q double precision, s varchar(100))"));
    }
    // QtTest calls init before every test function and every data row, so each starts on an empty
    // probe and can reuse ids such as 1 or 7 freely.
    void init() { t->db().Exec(QStringLiteral("delete from probe")); }

    // Each row gives a statement, the text ParseParams must return, and the names in order of
    // occurrence. A name appears once per place it is written, and in lower case (":B" gives "b").
    // Quoted text and both comment forms are kept untouched. In an execute block only the header
    // values become "?", and the body's :q and :a stay as they are.
    void paramParsing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from t where a=:a and b=:B" << "select * from t where a=? and b=?" << QStringList{"a", "b"};
        QTest::newRow("twice") << "delete from x where tc=:tc or paycode=:tc" << "delete from x where tc=? or paycode=?" << QStringList{"tc", "tc"};
        QTest::newRow("quoted text") << "select ':no' from t where a=:yes" << "select ':no' from t where a=?" << QStringList{"yes"};
        QTest::newRow("doubled quote") << "select 'it''s :no' from t where a=:y" << "select 'it''s :no' from t where a=?" << QStringList{"y"};
        QTest::newRow("comment") << "select 1 -- :no\nfrom t where a=:y" << "select 1 -- :no\nfrom t where a=?" << QStringList{"y"};
        QTest::newRow("block comment") << "select /* :no */ a from t where b=:y" << "select /* :no */ a from t where b=?" << QStringList{"y"};
        QTest::newRow("execute block") << "execute block (a varchar(30) = :a, q double precision = :q) returns (n integer) as "
                                          "begin update t set x=:q where y=:a; n=row_count; suspend; end"
                                       << "execute block (a varchar(30) = ?, q double precision = ?) returns (n integer) as "
                                          "begin update t set x=:q where y=:a; n=row_count; suspend; end"
                                       << QStringList{"a", "q"};
        QTest::newRow("block without values") << "EXECUTE BLOCK AS declare v integer = 1; begin v=:v+1; end"
                                              << "EXECUTE BLOCK AS declare v integer = 1; begin v=:v+1; end" << QStringList{};
        // ":asked" and ":as_of" are each read as a whole name, not cut short at the letters "as".
        QTest::newRow("a name like as") << "select :asked from t where b=:as_of" << "select ? from t where b=?" << QStringList{"asked", "as_of"};
    }
    void paramParsing()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rewritten);
        QFETCH(QStringList, names);
        QStringList occ;
        // ParseParams returns the rewritten text and fills occ through the pointer.
        QCOMPARE(TDBOperator::ParseParams(sql, &occ), rewritten);
        QCOMPARE(occ, names);
    }

    void noRowsIsEmptyAndSucceeds()
    {
        RowSet rs;
        // A select that finds nothing still returns true. The row set is empty and has no columns
        // either.
        QVERIFY(t->db().MyExecSQL(QStringLiteral("select * from probe where id=:id"), &rs, false, {{"id", 42}}));
        QVERIFY(rs.isEmpty());
        QVERIFY(rs.columns.isEmpty());
    }

    // Three placeholders but two values. ParseParams yields tc, tc, id, so "A" fills both :tc and
    // 3 fills :id. Row 1 matches tc='A', row 3 matches the second branch, and row 2 ('B') matches
    // neither, so the result is ids 1 and 3.
    void nameWrittenTwiceTakesOneValue()
    {
        auto &db = t->db();
        db.Exec(QStringLiteral("insert into probe(id,tc) values(1,'A')"));
        db.Exec(QStringLiteral("insert into probe(id,tc) values(2,'B')"));
        db.Exec(QStringLiteral("insert into probe(id,tc) values(3,'C')"));
        // :tc twice, then :id: values are (tc, id)
        const RowSet rs = db.Query(QStringLiteral("select id from probe where tc=:tc or (tc<>:tc and id=:id) order by id"),
                                   {{"tc", QStringLiteral("A")}, {"id", 3}});
        QCOMPARE(rs.count(), 2);
        QCOMPARE(rs.value(0, 0).toInt(), 1);
        // The column is looked up by name as "ID", the upper case in which the engine reports an
        // unquoted column.
        QCOMPARE(rs.value(1, QStringLiteral("ID")).toInt(), 3);
    }

    // Values bound by name: order of the pairs and letter case do not matter, a name written
    // twice takes its one value, and an unknown or an unbound name is refused before anything
    // is written.
    void namedValues()
    {
        auto &db = t->db();
        // The keys "S" and "Id" differ in case from :s and :id and come in another order, yet each
        // value reaches its own column.
        db.Exec(QStringLiteral("insert into probe(id,tc,s) values(:id,:tc,:s)"),
                SqlArgs{{"S", QStringLiteral("名")}, {"tc", QStringLiteral("A")}, {"Id", 5}});
        RowSet rs = db.Query(QStringLiteral("select tc, s from probe where id=:id"), SqlArgs{{"id", 5}});
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.text(0, QStringLiteral("tc")), QStringLiteral("A"));
        QCOMPARE(rs.text(0, QStringLiteral("s")), QStringLiteral("名"));

        db.Exec(QStringLiteral("insert into probe(id,tc) values(6,'B')"));
        // The values are given as id then tc while the text has tc, tc, id. Rows 5 ('A') and 6 (by
        // id) match, so the count is 2.
        rs = db.Query(QStringLiteral("select id from probe where tc=:tc or (tc<>:tc and id=:id) order by id"),
                      SqlArgs{{"id", 6}, {"tc", QStringLiteral("A")}});
        QCOMPARE(rs.count(), 2);
        QCOMPARE(db.Scalar(QStringLiteral("select s from probe where id=:id"), SqlArgs{{"id", 6}}).isNull(), true);

        // "sid" matches no parameter, so the call throws.
        QVERIFY_THROWS_EXCEPTION(DbError, db.Exec(QStringLiteral("insert into probe(id,tc) values(:id,:tc)"),
                                                  SqlArgs{{"id", 7}, {"tc", QStringLiteral("C")}, {"sid", 1}}));
        // :tc has no value, so the call throws.
        QVERIFY_THROWS_EXCEPTION(DbError, db.Exec(QStringLiteral("insert into probe(id,tc) values(:id,:tc)"),
                                                  SqlArgs{{"id", 7}}));
        // A null is a value like any other, given by name.
        db.Exec(QStringLiteral("insert into probe(id,tc) values(:id,:tc)"), SqlArgs{{"id", 8}, {"tc", QVariant()}});
        // Neither refused insert of id 7 left a row, which shows the check happens before
        // execution.
        QCOMPARE(db.Query(QStringLiteral("select id from probe where id=7")).count(), 0);
        QVERIFY(db.Scalar(QStringLiteral("select tc from probe where id=8")).isNull());
        // The message names the parameter.
        try {
            db.Query(QStringLiteral("select id from probe where id=:id and tc=:tc"), SqlArgs{{"id", 1}});
            QFAIL("an unbound name was accepted");
        } catch (const DbError &e) {
            // The message must name the missing parameter with its colon, here ":tc".
            QVERIFY2(e.message().contains(QStringLiteral(":tc")), qPrintable(e.message()));
        }
    }

    void surplusValueFails()
    {
        // The value b matches no parameter and is refused like any other surplus value.
        QVERIFY_THROWS_EXCEPTION(DbError, t->db().Exec(QStringLiteral("insert into probe(id) values(:a)"),
                                                       {{"a", 1}, {"b", 2}}));
    }

    // A value left out is an error before anything is written, never a silent null.
    void missingValueWritesNothing()
    {
        auto &db = t->db();
        QVERIFY_THROWS_EXCEPTION(DbError, db.Exec(QStringLiteral("insert into probe(id,tc,s) values(:a,:b,:c)"), {{"a", 7}}));
        QCOMPARE(db.Query(QStringLiteral("select tc, s from probe where id=7")).count(), 0);
    }

    // Each row gives a value and the text BindText must turn it into. Money is built from a raw
    // count of ten-thousandths: raw 123456 becomes "12.3456", and raw -3 becomes "-0.0003". A bool
    // travels as "1".
    void valuesTravelAsText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("twelve and a half") << QVariant(12.5) << "12.5";
        QTest::newRow("integer") << QVariant(42) << "42";
        QTest::newRow("money") << QVariant::fromValue(Money::fromRaw(123456)) << "12.3456";
        QTest::newRow("negative money") << QVariant::fromValue(Money::fromRaw(-3)) << "-0.0003";
        QTest::newRow("chinese") << QVariant(QStringLiteral("可口可乐")) << "可口可乐";
        QTest::newRow("bool") << QVariant(true) << "1";
    }
    void valuesTravelAsText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(TDBOperator::BindText(value).toString(), text);
        // and the database stores exactly that text
        t->db().Exec(QStringLiteral("insert into probe(id,s) values(1,:s)"), {{"s", value}});
        QCOMPARE(t->db().Scalar(QStringLiteral("select s from probe where id=1")).toString(), text);
    }

    void moneyIsExactThroughNumericColumns()
    {
        auto &db = t->db();
        const QList<qint64> raws{1, 123456, 999999999, -3, 2900, 12345678901234};
        for (qint64 r : raws)
            db.Exec(QStringLiteral("insert into probe(id,m) values(:id,:m)"), {{"id", int(r % 100000)}, {"m", Money::fromRaw(r)}});
        // mt is the engine's own text for m, so each row checks both the typed value and the
        // database's formatting.
        const RowSet rs = db.Query(QStringLiteral("select m, cast(m as varchar(30)) as mt from probe"));
        QCOMPARE(rs.count(), raws.size());
        for (int i = 0; i < rs.count(); ++i) {
            const Money m = Money::fromVariant(rs.value(i, QStringLiteral("m")));
            // The select has no order by, so each raw value is looked up in the list instead of
            // compared by position.
            QVERIFY2(raws.contains(m.raw()), qPrintable(rs.text(i, QStringLiteral("mt")) + QStringLiteral(" ") + rs.value(i, QStringLiteral("m")).toString()));
            QCOMPARE(Money::fromString(rs.text(i, QStringLiteral("mt"))), m);
        }
        // arithmetic in SQL on bound money stays exact
        db.Exec(QStringLiteral("update probe set m=m+:d where id=1"), {{"d", Money::fromRaw(2)}});
        // Row 1 holds raw 1, and adding a bound raw 2 must give exactly raw 3.
        QCOMPARE(Money::fromVariant(db.Scalar(QStringLiteral("select m from probe where id=1"))), Money::fromRaw(3));
    }

    // Amounts at the top of NUMERIC(18,4) are written and read without passing through a
    // double, which would change anything above about 9 x 10^11.
    void largeAmountsStayExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("just above a double's reach") << "900000000000.0001";
        QTest::newRow("fourteen digits") << "12345678901234.5678";
        QTest::newRow("largest") << "99999999999999.9999";
        QTest::newRow("most negative") << "-99999999999999.9999";
        QTest::newRow("a ten-thousandth") << "-0.0001";
    }
    void largeAmountsStayExact()
    {
        QFETCH(QString, text);
        auto &db = t->db();
        const Money m = Money::fromString(text);
        // The text must come back unchanged from Money's own formatting first, so the later
        // comparisons with the database text are meaningful.
        QCOMPARE(m.toString(), text);
        db.Exec(QStringLiteral("insert into probe(id,m) values(1,:m)"), {{"m", QVariant::fromValue(m)}});
        const QVariant back = db.Scalar(QStringLiteral("select m from probe where id=1"));
        QCOMPARE(back.toString(), text);
        QCOMPARE(Money::fromVariant(back), m);
        // and arithmetic in SQL on it
        QCOMPARE(Money::fromVariant(db.Scalar(QStringLiteral("select m-cast(:d as numeric(18,4)) from probe where id=1"),
                                              {{"d", QVariant::fromValue(Money::fromRaw(1))}})),
                 m - Money::fromRaw(1));
    }

    // A row another workstation holds is waited for only up to the lock timeout; then the
    // statement fails as "busy", the holder's change is untouched, and after a rollback the
    // same connection goes on.
    void lockWaitGivesUp()
    {
        auto &db = t->db();
        db.Exec(QStringLiteral("insert into probe(id,s) values(7,'before')"));
        TFbConnectParams p;
        p.database = t->path();
        p.user = DbUser();
        p.password = DbPassword();
        p.lockTimeoutSeconds = 2; // the engine counts it in whole seconds, the last one partly
        // A second named connection to the same database file. Its transactions are separate from
        // db's, so it sees row 7 as locked.
        TFbConnection::open(QStringLiteral("other-workstation"), p);
        TDBOperator other;
        other.setConnectionName(QStringLiteral("other-workstation"));
        {
            // The guard's transaction holds the uncommitted update of row 7 until commit below.
            TransGuard holder(db);
            db.Exec(QStringLiteral("update probe set s='held' where id=7"));
            QElapsedTimer waited;
            waited.start();
            // other writes inside its own transaction, which must be rolled back after the failure
            // before that connection is reused.
            other.Begintrans();
            try {
                other.Exec(QStringLiteral("update probe set s='other' where id=7"));
                QFAIL("the locked row was written");
            } catch (const DbError &e) {
                QVERIFY2(e.isBusy(), qPrintable(e.message()));
            }
            // The bounds are loose, about one second up to eight, so that a slow machine does not
            // fail the test.
            QVERIFY2(waited.elapsed() >= 900 && waited.elapsed() < 8000, qPrintable(QString::number(waited.elapsed())));
            other.RollbackTrans();
            // After the commit the lock is released, and the holder's 'held' is what other sees
            // next.
            holder.commit();
        }
        QCOMPARE(db.Scalar(QStringLiteral("select s from probe where id=7")).toString(), QStringLiteral("held"));
        // The row is free now, so the same statement that waited before succeeds at once.
        other.Exec(QStringLiteral("update probe set s='other' where id=7"));
        QCOMPARE(db.Scalar(QStringLiteral("select s from probe where id=7")).toString(), QStringLiteral("other"));
        // The extra connection is closed so it does not outlive this test.
        CloseDatabase(QStringLiteral("other-workstation"));
    }

    void sqlErrorRaisesWithDatabaseText()
    {
        try {
            t->db().Exec(QStringLiteral("insert into no_such_table values(1)"));
            QFAIL("no exception");
        } catch (const DbError &e) {
            // The check ignores case, since the engine may report the table name in another case
            // than it was written.
            QVERIFY2(e.message().contains(QStringLiteral("NO_SUCH_TABLE"), Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    void noConnectionReturnsFalse()
    {
        // This operator has no connection name set. MyExecSQL reports false instead of throwing,
        // and leaves the row set empty.
        TDBOperator none;
        RowSet rs;
        QVERIFY(!none.MyExecSQL(QStringLiteral("select 1 from rdb$database"), &rs, false));
        QVERIFY(rs.isEmpty());
    }

    void transactionCommitsAndRollsBack()
    {
        auto &db = t->db();
        QVERIFY(!db.InTransaction());
        {
            // Leaving the block without commit rolls the work back, and InTransaction goes false
            // again either way.
            TransGuard tg(db);
            QVERIFY(db.InTransaction());
            db.Exec(QStringLiteral("insert into probe(id) values(100)"));
            // leaves without commit: rolled back
        }
        QVERIFY(!db.InTransaction());
        QVERIFY(db.Query(QStringLiteral("select id from probe where id=100")).isEmpty());
        {
            TransGuard tg(db);
            db.Exec(QStringLiteral("insert into probe(id) values(101)"));
            tg.commit();
        }
        QCOMPARE(db.Query(QStringLiteral("select id from probe where id=101")).count(), 1);
    }

    void savePatternRollsBackAndShowsTheError()
    {
        auto &db = t->db();
        QString shown;
        // The single shot runs once an event loop turns, here inside the modal box that
        // RunInTransaction opens. It records "title|text" and accepts the box so the call can
        // return.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w)) {
                    shown = box->windowTitle() + u'|' + box->text();
                    box->accept();
                }
        });
        // The first insert succeeds. The second fails converting 'not a number' to an integer, so
        // RunInTransaction must undo the first one and report false.
        const bool ok = RunInTransaction(db, nullptr, [&] {
            db.Exec(QStringLiteral("insert into probe(id) values(200)"));
            db.Exec(QStringLiteral("insert into probe(id) values('not a number')"));
        });
        QVERIFY(!ok);
        QVERIFY(shown.startsWith(QStringLiteral("系统提示|")));
        // "系统提示|" is five characters, so a size above six means the box's text has at least two
        // characters.
        QVERIFY(shown.size() > 6);
        QVERIFY(db.Query(QStringLiteral("select id from probe where id=200")).isEmpty());
        QVERIFY(!db.InTransaction());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The test needs a
// widget application because it shows QMessageBox.
QTEST_MAIN(TestDbOperator)
#include "tst_dboperator.moc"
