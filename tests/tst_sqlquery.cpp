// The SQL query plug-in: its exports, what the engine makes of a statement (a query however it
// is written), statements in their own logged transaction, errors, and the console window.
#include "DataGrid.h"
#include "FormTest.h"
#include "GridModel.h"
#include "SqlQueryRules.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pDbCursor.h"
#include "pKernel.h"
#include "pRefusal.h"
#include "pSqlQuery.h"
#include "pSysInterface.h"

#include <Qsci/qsciscintilla.h>

#include <QLibrary>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drains the cursor in pages of 500 and counts the rows; a run with no Cursor counts 0.
int rowsOf(TSqlRun &run)
{
    int n = 0;
    while (run.Cursor && !run.Cursor->atEnd())
        n += int(run.Cursor->fetch(500).rows.size());
    return n;
}

// 2 500 rows or so: every relation with every other.
const QString ManyRows = u"select a.rdb$relation_id as r1, b.rdb$relation_id as r2 from rdb$relations a cross join rdb$relations b"_s;

} // namespace

// One database serves all slots in order. statements leaves a remark on both goods, and
// readOnlyWorkAndTheAdministrator puts 008's rights back to 700 at its end.
class TstSqlQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    // Runs as operator 007, who may change data; the refusal tests copy it and set OperID to 008.
    TWorkContext ctx;
    int manyRows = 0;

    int count(const QString &sql) { return t->db().Scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        DBOperator().setConnectionName(t->connectionName());
        ctx.OperID = u"007"_s;
        TDBOperator &db = t->db();
        // 007 manages operators (the console may change data for it); 008 has other rights only.
        db.Exec(u"insert into operinfo(operid,opername,psw,rights) values('007','管理','','602\n700')"_s);
        db.Exec(u"insert into operinfo(operid,opername,psw,rights) values('008','收银','','700')"_s);
        HostState().CurOperID = u"007"_s;
        db.Exec(u"insert into goodscategory(categoryid,category,parentid) values('01','食品','0')"_s);
        db.Exec(u"insert into goodsinfo(goodsid,goodsname,categoryid) values('1001','可乐','01')"_s);
        db.Exec(u"insert into goodsinfo(goodsid,goodsname,categoryid) values('1002','雪碧','01')"_s);
        // Expected size of ManyRows: the relation count squared, so 50 relations give 2500.
        manyRows = count(u"select count(*) from rdb$relations"_s);
        manyRows *= manyRows;
    }
    void cleanupTestCase() { t.reset(); }

    void exports()
    {
        // Loads the plug-in from the build tree and resolves its four exports by name. MyGetClass
        // maps a class name to its QMetaObject.
        QLibrary lib(QStringLiteral(VONA_BUILD_DIR "/plugins/SqlDesk.so"));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        auto name = reinterpret_cast<GetDLLModalNameFn>(lib.resolve("GetDLLModalName"));
        auto cls = reinterpret_cast<GetFormClassNameFn>(lib.resolve("GetFormClassName"));
        auto get = reinterpret_cast<const QMetaObject *(*)(const char16_t *)>(lib.resolve("MyGetClass"));
        QVERIFY(name && cls && get && lib.resolve("SetInterface"));
        QCOMPARE(QString::fromUtf16(name()), u"SQL查询工具"_s);
        QCOMPARE(QString::fromUtf16(cls()), u"TSqlQueryFrm"_s);
        const QMetaObject *mo = get(cls());
        QVERIFY(mo);
        QCOMPARE(QString::fromLatin1(mo->className()), u"TSqlQueryFrm"_s);
        // A constructor the meta-object can call, so the host can create the form from its class
        // alone.
        QVERIFY(mo->constructorCount() > 0);
    }

    // The engine says what a query is: capitals, a leading comment, "with", a parameter left
    // null all give rows to read.
    void queries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::newRow("capitals") << u"SELECT * FROM GOODSINFO"_s << 2;
        QTest::newRow("line comment") << u"-- the goods\nselect goodsid from goodsinfo"_s << 2;
        QTest::newRow("block comment") << u"/* one */ Select goodsname from goodsinfo where goodsid='1001'"_s << 1;
        QTest::newRow("with clause") << u"with g as (select goodsid from goodsinfo) select count(*) from g"_s << 1;
        QTest::newRow("no rows") << u"select * from goodsinfo where 1=0"_s << 0;
        // An unbound parameter is null, and goodsid = null matches no row.
        QTest::newRow("parameter left null") << u"select * from goodsinfo where goodsid=:g"_s << 0;
        QTest::newRow("many rows, read in pages") << ManyRows << -1;
    }
    void queries()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        // Surrounding blanks and a trailing newline must not change how a statement is classified.
        TSqlRun run = RunSql(t->db(), ctx, u"  "_s + sql + u"\n"_s);
        QVERIFY(run.isQuery());
        QVERIFY(!run.Cursor->columns().isEmpty());
        // A negative expectation means the full manyRows, read page by page through rowsOf.
        QCOMPARE(rowsOf(run), rows < 0 ? manyRows : rows);
    }

    // A change runs in its own transaction with its log line; a failing one leaves no trace.
    void statements()
    {
        const int logs = count(u"select count(*) from syslog"_s);
        TSqlRun run = RunSql(t->db(), ctx, u"UPDATE goodsinfo SET remark='x'"_s);
        QVERIFY(!run.isQuery());
        // Both goods rows were changed.
        QCOMPARE(run.Affected, 2);
        // The statement's own transaction is finished by the time RunSql returns.
        QVERIFY(!t->db().InTransaction());
        QCOMPARE(count(u"select count(*) from goodsinfo where remark='x'"_s), 2);
        const RowSet log = t->db().Query(u"select operid,context from syslog order by id desc rows 1"_s);
        QCOMPARE(log.text(0, u"operid"_s), u"007"_s);
        QVERIFY(log.text(0, u"context"_s).contains(u"UPDATE goodsinfo SET remark='x'"_s));
        QCOMPARE(count(u"select count(*) from syslog"_s), logs + 1);

        // returning hands its row back
        run = RunSql(t->db(), ctx, u"update goodsinfo set remark='y' where goodsid='1001' returning goodsid"_s);
        // With returning, the changed row comes back in Rows.
        QCOMPARE(run.Rows.text(0, u"goodsid"_s), u"1001"_s);

        // a failing statement: nothing changed, nothing logged
        QVERIFY_THROWS_EXCEPTION(DbError, RunSql(t->db(), ctx, u"insert into goodsinfo(goodsid) values('1001')"_s));
        QVERIFY(!t->db().InTransaction());
        // The two updates above account for +2; the failed insert added nothing.
        QCOMPARE(count(u"select count(*) from syslog"_s), logs + 2);
        QCOMPARE(count(u"select count(*) from goodsinfo"_s), 2);

        // a table made, used and dropped from the console: nothing kept prepared holds it
        RunSql(t->db(), ctx, u"create table console_t (a integer)"_s);
        QCOMPARE(RunSql(t->db(), ctx, u"insert into console_t values (1)"_s).Affected, 1);
        TSqlRun rows = RunSql(t->db(), ctx, u"select * from console_t"_s);
        QCOMPARE(rowsOf(rows), 1);
        RunSql(t->db(), ctx, u"drop table console_t"_s);
        QCOMPARE(count(u"select count(*) from rdb$relations where rdb$relation_name='CONSOLE_T'"_s), 0);
    }

    // Everybody but the administrator works read-only, however the change is written; the
    // refused attempt is logged and nothing changes. The administrator's change goes through
    // and is logged.
    void readOnlyForOthers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("grant oneself every right") << u"update operinfo set rights='602' where operid='008'"_s;
        QTest::newRow("rewrite the event log") << u"delete from syslog"_s;
        QTest::newRow("add a log line") << u"insert into syslog(eventdate,operid,context) values('x','001','y')"_s;
        // An autonomous transaction in Firebird commits on its own; the checks below show that
        // this block is refused too and changes no rights.
        QTest::newRow("autonomous block")
            << u"execute block as begin in autonomous transaction do update operinfo set rights='602' where operid='008'; end"_s;
        QTest::newRow("definition") << u"create table console_x (a integer)"_s;
    }
    void readOnlyForOthers()
    {
        QFETCH(QString, sql);
        TWorkContext cashier = ctx;
        cashier.OperID = u"008"_s;
        const int logs = count(u"select count(*) from syslog"_s);
        QVERIFY_THROWS_EXCEPTION(TRefused, RunSql(t->db(), cashier, sql));
        QVERIFY(!t->db().InTransaction());
        QCOMPARE(t->db().Scalar(u"select rights from operinfo where operid='008'"_s).toString(), u"700"_s);
        QCOMPARE(count(u"select count(*) from syslog"_s), logs + 1);
        // Firebird stores unquoted names in upper case, hence CONSOLE_X.
        QCOMPARE(count(u"select count(*) from rdb$relations where rdb$relation_name='CONSOLE_X'"_s), 0);
        const RowSet log = t->db().Query(u"select operid,context from syslog order by id desc rows 1"_s);
        QCOMPARE(log.text(0, u"operid"_s), u"008"_s);
        // The refusal's log line is exactly SqlRefusedLogText of the statement, written under 008.
        QCOMPARE(log.text(0, u"context"_s), SqlRefusedLogText(sql));
    }
    void readOnlyWorkAndTheAdministrator()
    {
        TWorkContext cashier = ctx;
        cashier.OperID = u"008"_s;
        // reading is everybody's, also through a block
        TSqlRun run = RunSql(t->db(), cashier, u"select rights from operinfo where operid in ('007','008')"_s);
        QCOMPARE(rowsOf(run), 2);
        run = RunSql(t->db(), cashier,
                     u"execute block returns (n integer) as begin select count(*) from goodsinfo into n; suspend; end"_s);
        QCOMPARE(rowsOf(run), 1);
        // 008's rights alone do not let it change data.
        QVERIFY(!SqlConsoleMayChange(t->db(), u"008"_s));
        QVERIFY(!SqlConsoleMayChange(t->db(), u"999"_s)); // no row, no rights

        // the administrator may, and the line names the statement
        const QString grant = u"update operinfo set rights='700\n701' where operid='008'"_s;
        // Rights holding a newline are stored and read back unchanged.
        QCOMPARE(RunSql(t->db(), ctx, grant).Affected, 1);
        const RowSet log = t->db().Query(u"select operid,context from syslog order by id desc rows 1"_s);
        QCOMPARE(log.text(0, u"operid"_s), u"007"_s);
        QCOMPARE(log.text(0, u"context"_s), SqlLogText(grant, 1));
        QCOMPARE(t->db().Scalar(u"select rights from operinfo where operid='008'"_s).toString(), u"700\n701"_s);
        // Puts 008 back to its single right for later slots.
        t->db().Exec(u"update operinfo set rights='700' where operid='008'"_s);
    }

    void refusalsAndErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        // Blank text is refused with the message the console shows in its box.
        QTest::newRow("empty") << u" \n "_s << true << u"没有选择要执行的SQL语句！"_s;
        // Transaction control is refused, and the message names COMMIT.
        QTest::newRow("commit") << u"commit"_s << true << u"COMMIT"_s;
        // Server errors arrive as DbError carrying the server's text.
        QTest::newRow("syntax") << u"selec * from goodsinfo"_s << false << u"Token unknown"_s;
        QTest::newRow("missing table") << u"select * from nosuchtable"_s << false << u"NOSUCHTABLE"_s;
        QTest::newRow("missing table, change") << u"delete from nosuchtable"_s << false << u"NOSUCHTABLE"_s;
    }
    void refusalsAndErrors()
    {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        QString got;
        bool wasRefused = false;
        // Catches either kind of failure; the row says which kind is expected and what its message
        // must contain.
        try {
            RunSql(t->db(), ctx, sql);
        } catch (const TRefused &e) {
            wasRefused = true;
            got = e.message();
        } catch (const DbError &e) {
            got = e.message();
        }
        QCOMPARE(wasRefused, refused);
        QVERIFY2(got.contains(message), qPrintable(got));
        // No failure may leave a transaction open.
        QVERIFY(!t->db().InTransaction());
    }

    void selection()
    {
        // A non-blank selection runs alone, trimmed; a blank one runs the whole text, trimmed, so
        // " a;\nb " gives "a;\nb".
        QCOMPARE(SqlToRun(u"a;\nb"_s, u" b "_s), u"b"_s);
        QCOMPARE(SqlToRun(u" a;\nb "_s, u"  "_s), u"a;\nb"_s);
    }

    // The window: one selected line of several runs alone; time lines add up, an error
    // replaces them; a large result is read as the grid asks, up to the row limit.
    void console()
    {
        TSqlQueryFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *editor = child<QsciScintilla>(f, "SynMemo1");
        auto *feedback = child<QsciScintilla>(f, "SynMemo2");
        auto *grid = child<TDataGrid>(f, "DBGridEh1");
        auto *pages = child<QTabWidget>(f, "PageControl1");
        // typing starts in the editor
        QCOMPARE(f.focusWidget(), static_cast<QWidget *>(editor));

        editor->setText(u"select 1 as a from rdb$database\nSELECT goodsid FROM goodsinfo\nselect 3 from rdb$database"_s);
        // lineLength counts the line end, so subtracting 1 selects exactly the second statement.
        editor->setSelection(1, 0, 1, editor->lineLength(1) - 1);
        f.Execute();
        // Only the selected statement ran: two goods rows in one GOODSID column.
        QCOMPARE(grid->model()->recordCount(), 2);
        QCOMPARE(grid->model()->fields(), QStringList{u"GOODSID"_s});
        QCOMPARE(pages->currentIndex(), 0);

        // selectAll(false) clears the selection, so the whole text runs.
        editor->selectAll(false);
        editor->setText(u"update goodsinfo set remark='z' where goodsid='1002'"_s);
        f.Execute();
        // Two runs so far, each adding a time block to the feedback.
        QCOMPARE(feedback->text().count(u"-----------执行时间-------------"_s), 2);
        QCOMPARE(feedback->text().count(u"执行时间："_s), 2);
        // seconds with two decimals, as every amount of the program's texts
        QCOMPARE(feedback->text().count(QRegularExpression(u"执行时间：\\d+\\.\\d\\d秒"_s)), 2);
        QVERIFY(feedback->text().contains(u"影响记录：1行"_s));

        // An error clears the time lines, shows the server text and switches to page 1.
        editor->setText(u"select * from nosuchtable"_s);
        f.Execute();
        QVERIFY(!feedback->text().contains(u"执行时间"_s));
        QVERIFY(feedback->text().contains(u"NOSUCHTABLE"_s));
        QCOMPARE(pages->currentIndex(), 1);

        // With a limit of 500, Execute shows one page of PageRows, and each FetchMore adds another
        // until 500 rows. After that FetchMore returns false and the feedback names the limit.
        child<QSpinBox>(f, "spnMaxRows")->setValue(500);
        editor->setText(ManyRows);
        f.Execute();
        QCOMPARE(grid->model()->recordCount(), TSqlQueryFrm::PageRows);
        QVERIFY(f.FetchMore());
        QCOMPARE(grid->model()->recordCount(), 2 * TSqlQueryFrm::PageRows);
        QVERIFY(f.FetchMore());
        QCOMPARE(grid->model()->recordCount(), 500);
        QVERIFY(!f.FetchMore());
        QVERIFY(feedback->text().contains(u"只显示了前500行"_s));

        // an empty editor says so in a box
        editor->setText(u"   "_s);
        // TitleText records each box as title|text.
        BoxAnswerer boxes(true, BoxAnswerer::TitleText);
        f.Execute();
        QTRY_COMPARE(boxes.seen, QStringList{u"系统提示|没有选择要执行的SQL语句！"_s});
    }

    void files()
    {
        TSqlQueryFrm f;
        auto *editor = child<QsciScintilla>(f, "SynMemo1");
        auto *feedback = child<QsciScintilla>(f, "SynMemo2");
        QTemporaryDir dir;
        const QString script = dir.filePath(u"q.sql"_s);
        editor->setText(u"select * from goodsinfo -- 商品"_s);
        // Saving and loading round-trips text that includes Chinese.
        QVERIFY(f.SaveSqlFile(script));
        editor->setText(QString());
        QVERIFY(f.LoadSqlFile(script));
        QCOMPARE(editor->text(), u"select * from goodsinfo -- 商品"_s);

        const QString binary = dir.filePath(u"x.sql"_s);
        QFile b(binary);
        QVERIFY(b.open(QIODevice::WriteOnly));
        // Bytes that are not text, including NULs. Loading them is refused, the editor keeps its
        // text, and the feedback gives the reason.
        b.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        b.close();
        QVERIFY(!f.LoadSqlFile(binary));
        QCOMPARE(editor->text(), u"select * from goodsinfo -- 商品"_s);
        QVERIFY(feedback->text().contains(u"不是文本文件"_s));
    }

    // The row limit is stored when its box is left, not at each digit typed into it.
    void rowLimitStoredOnLeaving()
    {
        // Seeds the stored limit that the form reads and writes, so the change can be seen.
        QSettings settings(u"vonamng"_s, u"sqlquery"_s);
        settings.setValue(u"MaxRows"_s, 10000);
        TSqlQueryFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *limit = child<QSpinBox>(f, "spnMaxRows");
        limit->setFocus();
        limit->selectAll();
        QTest::keyClicks(limit, u"5000"_s);
        QCOMPARE(limit->value(), 5000);
        // Typing alone does not store the new value.
        QCOMPARE(settings.value(u"MaxRows"_s).toInt(), 10000);
        // Emitting editingFinished directly stores the limit without moving focus.
        emit limit->editingFinished();
        QCOMPARE(settings.value(u"MaxRows"_s).toInt(), 5000);
    }

    void closeQuestion()
    {
        TSqlQueryFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        {
            BoxAnswerer no(false);
            // reject asks for confirmation, and No keeps the window shown.
            f.reject();
            QCOMPARE(no.seen, QStringList{u"确定关闭窗口吗？"_s});
        }
        QVERIFY(f.isVisible());
        // Answering Yes closes it.
        BoxAnswerer yes(true);
        f.reject();
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TstSqlQuery)
#include "tst_sqlquery.moc"
