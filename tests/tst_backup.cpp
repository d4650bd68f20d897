// Backup and restore of the database: a backup of the open database restores into a new file
// with the same rows, a restore never touches the live file, the pending restore is swapped in
// at the next start keeping the old file, and the database tool writes its backup on its own.
#include "TestDb.h"
#include "pBackup.h"
#include "pCommon.h"
#include "pDBBackRestore.h"
#include "pKernel.h"
#include "pSchema.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <future>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every row of the tables the test fills, as text, in a fixed order.
QStringList dump(TDBOperator &db)
{
    QStringList out;
    const RowSet ops = db.Query(QStringLiteral("select operid, opername, psw, rights, isdef from operinfo order by operid"));
    for (int r = 0; r < ops.rows.size(); ++r) {
        QStringList cells;
        for (const QVariant &v : ops.rows[r])
            cells << v.toString();
        out << QStringLiteral("operinfo|") + cells.join(u'|');
    }
    const RowSet logs = db.Query(QStringLiteral("select eventdate, operid, context from syslog order by context"));
    for (int r = 0; r < logs.rows.size(); ++r) {
        QStringList cells;
        for (const QVariant &v : logs.rows[r])
            cells << v.toString();
        out << QStringLiteral("syslog|") + cells.join(u'|');
    }
    return out;
}

// A connection of its own on `path` for the life of the object.
struct OpenedDb {
    explicit OpenedDb(const QString &path)
        : conn(QStringLiteral("bk-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        OpenDatabase(conn, path);
        db.setConnectionName(conn);
    }
    ~OpenedDb()
    {
        CloseDatabase(conn);
    }
    QString conn;
    TDBOperator db;
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    std::unique_ptr<QTemporaryDir> work;
    QString fbk; // a backup of t, made by the first test
    int stdinWriter = -1;

    QString workPath(const QString &name) const { return work->filePath(name); }

private slots:
    void initTestCase()
    {
        // Standard input is a pipe that never answers, as a terminal nobody types into: anything
        // that waits on it hangs the test (and is caught by the watchdog of the restore below).
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        QVERIFY(::dup2(fds[0], STDIN_FILENO) == STDIN_FILENO);
        stdinWriter = fds[1];
        t = std::make_unique<TestDb>();
        work = std::make_unique<QTemporaryDir>(TestTempRoot() + QStringLiteral("/backup-XXXXXX"));
        QVERIFY(work->isValid());
        TDBOperator &db = t->db();
        db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values(:i,:n,:p,:r,0)"),
                {QStringLiteral("002"), QStringLiteral("收银员张三"), QStringLiteral("x"), QStringLiteral("206\n61")});
        db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values(:i,:n,:p,:r,0)"),
                {QStringLiteral("003"), QStringLiteral("仓管 O'Brien"), QStringLiteral(""), QStringLiteral("")});
        WriteSysLog(db, QStringLiteral("001"), QStringLiteral("登录系统"));
        WriteSysLog(db, QStringLiteral("002"), QStringLiteral("修改商品：可口可乐 330ml"));
        // The form's own database helper works on the same connection, as the host's would.
        DBOperator().setConnectionName(t->connectionName());
        HostState().CurOperID = QStringLiteral("001");
    }

    void backupOfOpenDatabaseRestoresSameRows()
    {
        TDBOperator &db = t->db();
        const QStringList before = dump(db);
        // Work in progress on the open connection is not part of a backup.
        db.Begintrans();
        db.Exec(QStringLiteral("insert into syslog(eventdate,operid,context) values(:d,:o,:c)"),
                {NowText(), QStringLiteral("001"), QStringLiteral("未提交")});
        fbk = workPath(QStringLiteral("备份/first.fbk"));
        QStringList lines;
        BackupDatabase(t->path(), fbk, [&lines](const QString &l) { lines << l; });
        db.RollbackTrans();
        QVERIFY(QFileInfo(fbk).size() > 0);
        QVERIFY(!QFileInfo::exists(fbk + QStringLiteral(".part")));
        QVERIFY(!lines.isEmpty());

        const QString restored = workPath(QStringLiteral("restored.fdb"));
        RestoreDatabase(fbk, restored);
        QCOMPARE(CheckRestoredDatabase(restored), 3);
        OpenedDb copy(restored);
        QCOMPARE(dump(copy.db), before);
        // The copy is a working database, not a read-only snapshot.
        WriteSysLog(copy.db, QStringLiteral("001"), QStringLiteral("恢复后写入"));
        QCOMPARE(dump(t->db()), before);
    }

    void restoreNeverOverwrites()
    {
        QVERIFY(!fbk.isEmpty());
        const QByteArray liveBefore = readAll(t->path());
        QVERIFY_THROWS_EXCEPTION(DbError, RestoreDatabase(fbk, t->path()));
        QCOMPARE(readAll(t->path()), liveBefore);
        QCOMPARE(t->db().Scalar(QStringLiteral("select count(*) from operinfo")).toInt(), 3);

        const QString other = workPath(QStringLiteral("other.fdb"));
        QVERIFY(writeFile(other, "not mine"));
        QVERIFY_THROWS_EXCEPTION(DbError, RestoreDatabase(fbk, other));
        QCOMPARE(readAll(other), QByteArray("not mine"));
    }

    void restoreForNextStartThenApply()
    {
        QVERIFY(!fbk.isEmpty());
        QTemporaryDir app(TestTempRoot() + QStringLiteral("/app-XXXXXX"));
        const QString appPath = app.path() + u'/';
        const QString live = appPath + QStringLiteral("data/vona.fdb");
        QVERIFY(writeFile(live, "the live database"));

        const QString restored = RestoreForNextStart(appPath, fbk);
        QCOMPARE(QFileInfo(restored).absolutePath(), QFileInfo(live).absolutePath());
        QVERIFY(QFileInfo(restored).fileName().startsWith(QStringLiteral("vona.restored-")));
        QCOMPARE(readAll(live), QByteArray("the live database"));
        QCOMPARE(QString::fromUtf8(readAll(PendingRestoreMarker(appPath))).section(u'\n', 0, 0), QFileInfo(restored).fileName());

        QString kept;
        QString from;
        QCOMPARE(ApplyPendingRestore(appPath, &kept, &from), TRestoreApply::Applied);
        QVERIFY(QFileInfo(kept).fileName().startsWith(QStringLiteral("vona.before-restore-")));
        QCOMPARE(from, QFileInfo(fbk).absoluteFilePath());
        // What the start tells the operator names both files and what is lost.
        const QString told = RestoreAppliedText(from, kept);
        QVERIFY(told.contains(QDir::toNativeSeparators(from)));
        QVERIFY(told.contains(QDir::toNativeSeparators(kept)));
        QVERIFY(told.contains(QStringLiteral("备份之后所做的业务不在恢复的数据中")));
        QVERIFY(RestoreQuestion(fbk).contains(QStringLiteral("不在备份中")));
        QCOMPARE(readAll(kept), QByteArray("the live database"));
        QVERIFY(!QFileInfo::exists(restored));
        QVERIFY(!QFileInfo::exists(PendingRestoreMarker(appPath)));
        QCOMPARE(CheckRestoredDatabase(live), 3);
        {
            OpenedDb now(live);
            QCOMPARE(now.db.Scalar(QStringLiteral("select opername from operinfo where operid='002'")).toString(),
                     QStringLiteral("收银员张三"));
        }
        QString msg;
        QCOMPARE(ApplyPendingRestore(appPath, &msg), TRestoreApply::Nothing);
    }

    // A backup with its end cut off (a copy stopped early, a full stick) is refused, however
    // much of it the engine manages to read; the live database and the pending marker stay.
    void cutBackupIsNeverRestored_data()
    {
        QTest::addColumn<double>("kept");
        QTest::newRow("last 0.1 % cut") << 0.999;
        QTest::newRow("last tenth cut") << 0.9;
        QTest::newRow("cut in half") << 0.5;
    }
    void cutBackupIsNeverRestored()
    {
        QFETCH(double, kept);
        QVERIFY(!fbk.isEmpty());
        const QByteArray whole = readAll(fbk);
        QTemporaryDir app(TestTempRoot() + QStringLiteral("/app-XXXXXX"));
        const QString appPath = app.path() + u'/';
        const QString live = appPath + QStringLiteral("data/vona.fdb");
        QVERIFY(writeFile(live, "the live database"));
        const QString cut = appPath + QStringLiteral("cut.fbk");
        // The engine pads a backup to whole blocks with zero bytes; the cut is of what comes
        // before the padding, so that something is really missing.
        qsizetype content = whole.size();
        while (content > 0 && whole.at(content - 1) == '\0')
            --content;
        QVERIFY(writeFile(cut, whole.left(qMin(content - 1, qsizetype(double(content) * kept)))));

        auto restore = std::async(std::launch::async, [&] {
            try {
                RestoreForNextStart(appPath, cut);
            } catch (const DbError &e) {
                return e.message();
            }
            return QString();
        });
        if (restore.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "FAIL: the restore of a cut backup waits (on standard input?)\n");
            std::_Exit(1);
        }
        const QString error = restore.get();
        QVERIFY2(!error.isEmpty(), "a cut backup passed for a good one");
        QCOMPARE(readAll(live), QByteArray("the live database"));
        QVERIFY(!QFileInfo::exists(PendingRestoreMarker(appPath)));
        QCOMPARE(QDir(appPath + QStringLiteral("data")).entryList({QStringLiteral("*.fdb")}, QDir::Files),
                 QStringList{QStringLiteral("vona.fdb")});
    }

    // The check behind every restore compares the file with the schema the program creates:
    // an inactive index or a missing constraint is found, whatever rows the file holds.
    void checkFindsSchemaDamage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("intact") << QString();
        QTest::newRow("an inactive index") << QStringLiteral("inactive");
        QTest::newRow("a primary key dropped") << QStringLiteral("nopk");
        QTest::newRow("a NOT NULL dropped") << QStringLiteral("nonull");
    }
    void checkFindsSchemaDamage()
    {
        QFETCH(QString, damage);
        QVERIFY(!fbk.isEmpty());
        const QString copy = workPath(QStringLiteral("damage-%1.fdb").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        RestoreDatabase(fbk, copy);
        {
            OpenedDb d(copy);
            const auto oneName = [&d](const QString &sql) {
                const QString name = d.db.Scalar(sql).toString().trimmed();
                return name;
            };
            if (damage == u"inactive") {
                const QString idx = oneName(QStringLiteral(
                    "select first 1 i.rdb$index_name from rdb$indices i where coalesce(i.rdb$system_flag,0)=0 "
                    "and not exists(select 1 from rdb$relation_constraints c where c.rdb$index_name=i.rdb$index_name)"));
                QVERIFY(!idx.isEmpty());
                d.db.Exec(QStringLiteral("alter index %1 inactive").arg(idx));
            } else if (damage == u"nopk") {
                const QString pk = oneName(QStringLiteral(
                    "select first 1 c.rdb$constraint_name from rdb$relation_constraints c "
                    "where c.rdb$constraint_type='PRIMARY KEY' and c.rdb$relation_name='SYSLOG'"));
                QVERIFY(!pk.isEmpty());
                d.db.Exec(QStringLiteral("alter table syslog drop constraint %1").arg(pk));
            } else if (damage == u"nonull") {
                d.db.Exec(QStringLiteral("alter table goodsunitdetail alter guincode drop not null"));
            }
        }
        if (damage.isEmpty()) {
            QCOMPARE(CheckRestoredDatabase(copy), 3);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(DbError, CheckRestoredDatabase(copy));
    }

    void badMarkerLeavesLiveAlone_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<bool>("makeTarget");
        QTest::newRow("missing file") << QByteArray("vona.restored-20240101000000.fdb\n") << false;
        QTest::newRow("outside the folder") << QByteArray("../escape.fdb\n") << true;
        QTest::newRow("the live file") << QByteArray("vona.fdb") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void badMarkerLeavesLiveAlone()
    {
        QFETCH(QByteArray, marker);
        QFETCH(bool, makeTarget);
        QTemporaryDir app(TestTempRoot() + QStringLiteral("/app-XXXXXX"));
        const QString appPath = app.path() + u'/';
        const QString live = appPath + QStringLiteral("data/vona.fdb");
        QVERIFY(writeFile(live, "live"));
        if (makeTarget)
            QVERIFY(writeFile(appPath + QStringLiteral("escape.fdb"), "elsewhere"));
        QVERIFY(writeFile(PendingRestoreMarker(appPath), marker));

        QString msg;
        QCOMPARE(ApplyPendingRestore(appPath, &msg), TRestoreApply::Failed);
        QVERIFY(!msg.isEmpty());
        QCOMPARE(readAll(live), QByteArray("live"));
        QCOMPARE(QDir(appPath + QStringLiteral("data")).entryList({QStringLiteral("*.fdb")}, QDir::Files),
                 QStringList{QStringLiteral("vona.fdb")});
        // Put aside, so that the next start does not trip over it again.
        QCOMPARE(ApplyPendingRestore(appPath, &msg), TRestoreApply::Nothing);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("backup into a path under a file") << QStringLiteral("unwritable");
        QTest::newRow("backup the engine cannot write") << QStringLiteral("enginewrite");
        QTest::newRow("backup of a missing database") << QStringLiteral("nodb");
        QTest::newRow("backup of a file that is no database") << QStringLiteral("notadb");
        QTest::newRow("restore of a file that is no backup") << QStringLiteral("garbage");
        QTest::newRow("restore of a missing backup") << QStringLiteral("nofbk");
    }
    void failuresAreReported()
    {
        QFETCH(QString, kind);
        const QString blocker = workPath(QStringLiteral("blocker"));
        QVERIFY(QFileInfo::exists(blocker) || writeFile(blocker, "a file, not a folder"));
        const QString newDb = workPath(QStringLiteral("never-%1.fdb").arg(kind));
        QString error;
        try {
            if (kind == u"unwritable")
                BackupDatabase(t->path(), blocker + QStringLiteral("/x.fbk"));
            else if (kind == u"enginewrite") {
                // The working file's name is taken by a folder: only the engine finds out.
                QVERIFY(QDir().mkpath(workPath(QStringLiteral("none.fbk.part"))));
                BackupDatabase(t->path(), workPath(QStringLiteral("none.fbk")));
            } else if (kind == u"notadb")
                BackupDatabase(blocker, workPath(QStringLiteral("none.fbk")));
            else if (kind == u"nodb")
                BackupDatabase(workPath(QStringLiteral("none.fdb")), workPath(QStringLiteral("none.fbk")));
            else if (kind == u"garbage")
                RestoreDatabase(blocker, newDb);
            else
                RestoreDatabase(workPath(QStringLiteral("none.fbk")), newDb);
        } catch (const DbError &e) {
            error = e.message();
        }
        QVERIFY2(!error.isEmpty(), "the failure must be reported");
        QVERIFY(!QFileInfo::exists(newDb));
        QVERIFY(!QFileInfo::exists(workPath(QStringLiteral("none.fbk"))));
        QVERIFY(!QFileInfo(workPath(QStringLiteral("none.fbk.part"))).isFile());
    }

    void failedBackupKeepsEarlierFile()
    {
        // A backup under an existing name replaces it only once it is complete.
        const QString target = workPath(QStringLiteral("keep.fbk"));
        QVERIFY(writeFile(target, "an earlier backup"));
        QVERIFY_THROWS_EXCEPTION(DbError, BackupDatabase(workPath(QStringLiteral("none.fdb")), target));
        QCOMPARE(readAll(target), QByteArray("an earlier backup"));
        BackupDatabase(t->path(), target);
        QVERIFY(readAll(target) != QByteArray("an earlier backup"));
    }

    void toolBacksUpOnItsOwn()
    {
        const QString file = workPath(QStringLiteral("auto/dbbak/202403011405.fbk"));
        TfrmDBBackRestore form;
        form.setProperty("Tag", 0);
        form.setProperty("iAuto", 1);
        form.setProperty("StrFile", file);
        QCOMPARE(form.property("StrFile").toString(), file);
        // A failure would wait for the operator in a message box: answer it, so the check fails
        // instead of hanging.
        QTimer answer;
        connect(&answer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->done(0);
        });
        answer.start(100);
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(form.lastSucceeded());
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(t->db().Scalar(QStringLiteral("select count(*) from syslog where context=:c"),
                                {QStringLiteral("数据库备份：%1").arg(file)})
                     .toInt(),
                 1);
        const QString restored = workPath(QStringLiteral("from-auto.fdb"));
        RestoreDatabase(file, restored);
        QCOMPARE(CheckRestoredDatabase(restored), 3);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
