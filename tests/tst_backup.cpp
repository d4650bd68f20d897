// Backup and restore of the database: a backup of the open database restores into a new file
// with the same rows, a restore never touches the live file, the pending restore is swapped in
// at the next start keeping the old file, and the database tool writes its backup on its own.
#include "TestDb.h"
#include "pBackup.h"
#include "pBackupStore.h"
#include "pCommon.h"
#include "DataGrid.h"
#include "pDBBackRestore.h"
#include "pKernel.h"
#include "pSchema.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <future>
#include <optional>
#include <unistd.h>
#include <zstd.h>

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

// The engine's own stream inside a compressed backup: the plain backup an older version wrote.
QByteArray plainOf(const QByteArray &compressed)
{
    ZSTD_DCtx *ctx = ZSTD_createDCtx();
    ZSTD_inBuffer in{compressed.constData(), size_t(compressed.size()), 0};
    QByteArray out, chunk(int(ZSTD_DStreamOutSize()), '\0');
    size_t hint = 1;
    while (in.pos < in.size || hint != 0) {
        ZSTD_outBuffer o{chunk.data(), size_t(chunk.size()), 0};
        hint = ZSTD_decompressStream(ctx, &o, &in);
        if (ZSTD_isError(hint) || (o.pos == 0 && in.pos == in.size && hint != 0)) {
            out.clear();
            break;
        }
        out.append(chunk.constData(), qsizetype(o.pos));
    }
    ZSTD_freeDCtx(ctx);
    return out;
}

// A process that has ended: its number names nobody (for a while).
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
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

// A file in `dir` under the date-time name of `at` (with a suffix when taken), listed as the
// program's own with `check`.
QString fakeBackup(const QString &dir, const QDateTime &at, TBackupCheck check)
{
    QString path = AutoBackupPath(dir, at);
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = dir + u'/' + at.toString(QStringLiteral("yyyyMMddHHmm")) + u'-' + QString::number(i) + QStringLiteral(".fbk");
    writeFile(path, at.toString(Qt::ISODate).toUtf8());
    RecordBackup(path, check);
    return path;
}

QStringList listedNames(const QString &dir)
{
    QStringList names;
    for (const QByteArray &line : readAll(BackupListPath(dir)).split('\n'))
        if (!line.isEmpty())
            names << QString::fromUtf8(line.split('\t').value(0));
    names.sort();
    return names;
}


// Runs `script` under sh in a mount namespace of its own, where it may mount a small memory
// disk (the user is mapped to root there; nothing it mounts is seen outside). Unset when the
// machine gives no such namespace. A run that does not end within `watchdogMs` is killed and
// reported as never ending: the faults this finds are backups that spin for ever.
struct TNamespaceRun {
    bool ended = false;
    QByteArray out;
    QByteArray err;
};
std::optional<TNamespaceRun> inOwnMounts(const QString &script, const QStringList &args,
                                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                                         int watchdogMs = 180000)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        return std::nullopt;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                   QStringLiteral("sh")}
                                           + args);
    TNamespaceRun run;
    run.ended = p.waitForFinished(watchdogMs);
    if (!run.ended) {
        // the shell takes the command with it
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
    }
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// The program folder `app` for a vona-admin in a namespace of its own, with a lock folder of
// its own for the engine (the shared one's files belong to a group the namespace cannot map).
QProcessEnvironment ownNamespaceEnv(const QString &app)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VONA_APPPATH"), app + u'/');
    QDir().mkpath(app + QStringLiteral("/fblock"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), app + QStringLiteral("/fblock"));
    return env;
}

// The lines of `out` that start with `key`=, without it.
QString valueOf(const QByteArray &out, const char *key)
{
    const QByteArray lead = QByteArray(key) + '=';
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith(lead))
            return QString::fromUtf8(line.mid(lead.size()));
    return {};
}

// Mounts a memory disk of SIZE on DIR holding an earlier backup, read-only when MODE is "ro",
// and runs vona-admin with the rest of the arguments there; then says how it ended and what
// the folder holds.
const char *kSmallDiskScript = R"sh(d=$1; size=$2; mode=$3; shift 3
mount -t tmpfs -o size="$size" tmpfs "$d" || exit 90
printf 'an earlier backup' > "$d/202403011405.fbk"
if [ "$mode" = ro ]; then mount -o remount,ro "$d" || exit 91; fi
"$@" &
pid=$!
trap 'kill -9 $pid; exit 99' TERM
wait $pid
echo "RC=$?"
echo "PID=$pid"
echo "FILES=$(ls -A "$d" | tr '\n' ' ')"
echo "EARLIER=$(cat "$d/202403011405.fbk")"
)sh";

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
        // The program folder of this test (a restore made by the tool goes into its data/).
        static QTemporaryDir app(TestTempRoot() + QStringLiteral("/app-XXXXXX"));
        qputenv("VONA_APPPATH", app.path().toLocal8Bit());
        QVERIFY(AppPath().startsWith(app.path()));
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
                {{"i", QStringLiteral("002")}, {"n", QStringLiteral("收银员张三")}, {"p", QStringLiteral("x")}, {"r", QStringLiteral("206\n61")}});
        db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values(:i,:n,:p,:r,0)"),
                {{"i", QStringLiteral("003")}, {"n", QStringLiteral("仓管 O'Brien")}, {"p", QStringLiteral("")}, {"r", QStringLiteral("")}});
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
                {{"d", NowText()}, {"o", QStringLiteral("001")}, {"c", QStringLiteral("未提交")}});
        fbk = workPath(QStringLiteral("备份/first.fbk"));
        QStringList lines;
        BackupDatabase(t->path(), fbk, [&lines](const QString &l) { lines << l; });
        db.RollbackTrans();
        QVERIFY(QFileInfo(fbk).size() > 0);
        QVERIFY(IsCompressedBackup(fbk));
        QCOMPARE(QFileInfo(fbk).dir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("first.fbk")});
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

    // A plain backup, as older versions wrote them, restores and verifies as before.
    void plainBackupStillRestores()
    {
        const QString plain = workPath(QStringLiteral("plain/202401010800.fbk"));
        QVERIFY(writeFile(plain, plainOf(readAll(fbk))));
        QVERIFY(QFileInfo(plain).size() > QFileInfo(fbk).size());
        QVERIFY(!IsCompressedBackup(plain));
        const QString restored = workPath(QStringLiteral("restored-plain.fdb"));
        RestoreDatabase(plain, restored);
        OpenedDb copy(restored);
        QCOMPARE(copy.db.Scalar(QStringLiteral("select count(*) from operinfo")).toInt(), 3);
        QString error;
        QVERIFY2(VerifyAndRecord(plain, &error), qPrintable(error));
        QVERIFY(ListBackups(QFileInfo(plain).absolutePath()).first().verified());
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

    // A backup made by an earlier version lacks what this one added to the schema: it restores
    // and is brought up to date. A backup that says it is of this version and lacks a part is
    // damaged and refused.
    void earlierVersionRestores_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("restores");
        QTest::newRow("earlier version")
            << QStringList{QStringLiteral("drop trigger transdetail_costmoney"), QStringLiteral("drop trigger transinfo_costmoney"),
                           QStringLiteral("drop trigger transinfo_statstamp"), QStringLiteral("drop table statstamp"),
                           QStringLiteral("drop table statmonth"), QStringLiteral("drop table statmonthsig"),
                           QStringLiteral("drop index idx_transinfo_newest"), QStringLiteral("alter table transinfo drop costmoney"),
                           QStringLiteral("drop table schemainfo")}
            << true;
        QTest::newRow("this version, a trigger missing") << QStringList{QStringLiteral("drop trigger transinfo_statstamp")} << false;
    }
    void earlierVersionRestores()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, restores);
        QVERIFY(!fbk.isEmpty());
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
        const QString made = workPath(QStringLiteral("made-%1.fdb").arg(tag));
        RestoreDatabase(fbk, made);
        {
            OpenedDb d(made);
            for (const QString &sql : changes)
                d.db.Exec(sql);
        }
        const QString older = workPath(QStringLiteral("older-%1.fbk").arg(tag));
        BackupDatabase(made, older);
        const QString restored = workPath(QStringLiteral("restored-%1.fdb").arg(tag));
        if (!restores) {
            QVERIFY_THROWS_EXCEPTION(DbError, RestoreDatabase(older, restored));
            QVERIFY(!QFileInfo::exists(restored));
            return;
        }
        RestoreDatabase(older, restored);
        QCOMPARE(CheckRestoredDatabase(restored), 3);
        OpenedDb d(restored);
        QCOMPARE(StoredSchemaDigest(d.db), SchemaDigest());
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
                // The name is taken by a folder: found out only once the backup is written.
                QVERIFY(QDir().mkpath(workPath(QStringLiteral("taken.fbk"))));
                BackupDatabase(t->path(), workPath(QStringLiteral("taken.fbk")));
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
        QCOMPARE(QDir(work->path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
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

    // A backup whose file cannot be written (a full disk, a read-only folder) ends at once with
    // the reason and a failing exit, leaves no working file and the earlier backup as it was;
    // the backup on exit removes its copy of the database too.
    void failedBackupEndsAtOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("onExit");
        QTest::newRow("backup onto a full disk") << QStringLiteral("rw") << false;
        QTest::newRow("backup into a read-only folder") << QStringLiteral("ro") << false;
        QTest::newRow("backup on exit onto a full disk") << QStringLiteral("rw") << true;
    }
    void failedBackupEndsAtOnce()
    {
        QFETCH(QString, mode);
        QFETCH(bool, onExit);
        const QString app = workPath(QStringLiteral("smalldisk-%1-%2").arg(mode).arg(onExit));
        const QString disk = app + QStringLiteral("/dbbak");
        QVERIFY(QDir().mkpath(disk) && QDir().mkpath(app + QStringLiteral("/data")));
        const QString db = app + QStringLiteral("/data/vona.fdb");
        QVERIFY(QFile::copy(t->path(), db));
        {
            // Rows the compressor cannot hold back: the disk fills while the engine still writes.
            OpenedDb copy(db);
            for (int i = 0; i < 400; ++i) {
                QByteArray noise(500, '\0');
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
                copy.db.Exec(QStringLiteral("insert into syslog(eventdate,operid,context) values(:d,'001',:c)"),
                             {{"d", NowText()}, {"c", QString::fromLatin1(noise.toHex())}});
            }
        }
        const QProcessEnvironment env = ownNamespaceEnv(app);
        const QString file = disk + QStringLiteral("/202403011405.fbk");
        QStringList command{QStringLiteral(VONA_BUILD_DIR "/vona-admin")};
        if (onExit)
            command << QStringLiteral("exit-backup") << file << QStringLiteral("--wait-pid") << QString::number(deadPid());
        else
            command << QStringLiteral("backup") << file;
        command << QStringLiteral("--database") << db;
        // one page for the earlier backup and one to spare: far less than any backup
        const auto run = inOwnMounts(QString::fromLatin1(kSmallDiskScript),
                                     QStringList{disk, QStringLiteral("8k"), mode} + command, env);
        if (!run)
            QSKIP("no mount namespace for a small memory disk on this machine");
        QVERIFY2(run->ended, "the failed backup never ended");
        QVERIFY2(valueOf(run->out, "RC").toInt() != 0 && !valueOf(run->out, "RC").isEmpty(), run->out.constData());
        const QString why = QString::fromUtf8(run->err);
        QVERIFY2(why.contains(mode == u"ro" ? QStringLiteral("只读") : QStringLiteral("磁盘空间不足")), qPrintable(why));
        QCOMPARE(valueOf(run->out, "FILES").trimmed(), QStringLiteral("202403011405.fbk"));
        QCOMPARE(valueOf(run->out, "EARLIER"), QStringLiteral("an earlier backup"));
        // the backup on exit's copy of the database, in memory or beside the database
        const QString pid = valueOf(run->out, "PID");
        for (const QString &folder : ExitSnapshotFolders(db))
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/vona.exit-backup-%1.fdb").arg(pid)));
    }

    // A backup whose working file cannot even be opened (a name the file system cannot hold)
    // ends with the reason: in the rules, and in the database tool, which says it in a box and
    // lets the operator close it again.
    void unopenableBackupFileEnds()
    {
        // The watchdog: a backup that spins for ever would hold the test for ever.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] {
            std::fprintf(stderr, "FAIL: a backup that cannot write its file never ended\n");
            std::_Exit(1);
        });
        watchdog.start(180000);
        const QString dir = workPath(QStringLiteral("longname"));
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + u'/' + QString(240, u'x') + QStringLiteral(".fbk");
        auto backup = std::async(std::launch::async, [&] {
            try {
                BackupDatabase(t->path(), file);
            } catch (const DbError &e) {
                return e.message();
            }
            return QString();
        });
        if (backup.wait_for(std::chrono::seconds(180)) != std::future_status::ready) {
            std::fprintf(stderr, "FAIL: a backup that cannot open its file never ended\n");
            std::_Exit(1);
        }
        QVERIFY2(!backup.get().isEmpty(), "the failure must be reported");
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());

        TfrmDBBackRestore form;
        form.setProperty("Tag", 0);
        form.setProperty("iAuto", 1);
        form.setProperty("StrFile", file);
        QString said, title;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                said = box->text();
                title = box->windowTitle();
                box->done(0);
            }
        });
        answer.start(50);
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(!form.lastSucceeded());
        QCOMPARE(title, QStringLiteral("系统提示"));
        QVERIFY2(said.contains(QStringLiteral("无法写入备份文件")), qPrintable(said));
        QPushButton *close = nullptr;
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text() == u"关闭")
                close = b;
        QVERIFY(close && close->isEnabled());
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A folder that holds the backup but not the check's scratch database: the check goes to
    // the temporary folder and the backup counts as verified.
    void fullFolderStillVerifies()
    {
        const QString app = workPath(QStringLiteral("verifyroom"));
        const QString disk = app + QStringLiteral("/dbbak");
        QVERIFY(QDir().mkpath(disk) && QDir().mkpath(app + QStringLiteral("/data")));
        const QString db = app + QStringLiteral("/data/vona.fdb");
        QVERIFY(QFile::copy(t->path(), db));
        const QProcessEnvironment env = ownNamespaceEnv(app);
        // room for the backup (and the earlier file), far from room for a restored database
        const qint64 room = (QFileInfo(fbk).size() * 2 + 64 * 1024) / 4096 * 4096;
        QVERIFY(room < QFileInfo(t->path()).size() / 2);
        const auto run = inOwnMounts(
            QString::fromLatin1(kSmallDiskScript),
            {disk, QString::number(room), QStringLiteral("rw"), QStringLiteral(VONA_BUILD_DIR "/vona-admin"),
             QStringLiteral("exit-backup"), disk + QStringLiteral("/202403011405.fbk"), QStringLiteral("--wait-pid"),
             QString::number(deadPid()), QStringLiteral("--database"), db},
            env);
        if (!run)
            QSKIP("no mount namespace for a small memory disk on this machine");
        QVERIFY2(run->ended, "the backup never ended");
        QVERIFY2(valueOf(run->out, "RC") == u"0", (run->out + run->err).constData());
        QVERIFY2(run->out.contains("Verified after"), run->out.constData());
        QStringList files = valueOf(run->out, "FILES").split(u' ', Qt::SkipEmptyParts);
        files.sort();
        QCOMPARE(files, (QStringList{QStringLiteral("202403011405-2.fbk"), QStringLiteral("202403011405.fbk"),
                                     QStringLiteral("backups.list"), QStringLiteral("backups.list.lock")}));
    }

    // The engine's lines reach the operator as Chinese summaries; errors keep the engine's text.
    void engineLinesInChinese_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("summary");
        QTest::newRow("table written") << QStringLiteral("gbak:writing data for table GOODSINFO") << QStringLiteral("正在备份数据表 GOODSINFO");
        QTest::newRow("rows written") << QStringLiteral("gbak:   120 records written") << QStringLiteral("    已备份 120 条记录");
        QTest::newRow("table restored") << QStringLiteral("gbak:restoring data for table MEMBERINFO") << QStringLiteral("正在恢复数据表 MEMBERINFO");
        QTest::newRow("rows restored") << QStringLiteral("gbak:    7 records restored") << QStringLiteral("    已恢复 7 条记录");
        QTest::newRow("index") << QStringLiteral("gbak:activating and creating deferred index IDX_X") << QStringLiteral("正在建立索引 IDX_X");
        QTest::newRow("structure") << QStringLiteral("gbak:writing domain RDB$1") << QStringLiteral("正在备份数据库结构......");
        QTest::newRow("backup end") << QStringLiteral("gbak:closing file, committing, and finishing. 123904 bytes written")
                                    << QStringLiteral("备份数据已全部写出（123904 字节）");
        QTest::newRow("restore end") << QStringLiteral("gbak:finishing, closing, and going home") << QStringLiteral("数据库恢复完成");
        QTest::newRow("error") << QStringLiteral("gbak: ERROR:I/O error during \"write\" operation")
                               << QStringLiteral("引擎报告错误：ERROR:I/O error during \"write\" operation");
        QTest::newRow("noise") << QStringLiteral("gbak:transportable backup -- data in XDR format") << QString();
    }
    void engineLinesInChinese()
    {
        QFETCH(QString, line);
        QFETCH(QString, summary);
        QCOMPARE(BackupLineSummary(line), summary);
    }

    // A restore in the database tool: the tool says the program starts again, closes, and tells
    // the main window (RestoreDone); its log speaks Chinese.
    void toolRestoreAsksForRestart()
    {
        QVERIFY(!fbk.isEmpty());
        TfrmDBBackRestore form;
        form.setProperty("Tag", 1);
        form.setProperty("StrFile", fbk);
        QStringList said;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                said << box->text();
                box->done(box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : 0);
            }
        });
        answer.start(50);
        QTimer::singleShot(0, &form, [&form] {
            for (QPushButton *b : form.findChildren<QPushButton *>())
                if (b->objectName() == u"btnStart")
                    b->click();
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(form.property("RestoreDone").toBool());
        QVERIFY2(said.size() == 2 && said.last().contains(QStringLiteral("重新启动")), qPrintable(said.join(u'|')));
        const QString log = form.findChild<QPlainTextEdit *>()->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("正在恢复数据表")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("gbak")) && !log.contains(QStringLiteral("restoring")), qPrintable(log));
        // the restored file waits for the next start
        QString kept;
        QCOMPARE(ApplyPendingRestore(AppPath(), &kept), TRestoreApply::Applied);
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
                                {{"c", QStringLiteral("数据库备份：%1").arg(file)}})
                     .toInt(),
                 1);
        const QString restored = workPath(QStringLiteral("from-auto.fdb"));
        RestoreDatabase(file, restored);
        QCOMPARE(CheckRestoredDatabase(restored), 3);
    }
    // Two backups of one minute (the operator's and the one on exit) both stay.
    void sameMinuteNeverOverwrites()
    {
        const QString dir = workPath(QStringLiteral("minute"));
        const QString name = dir + QStringLiteral("/202403011405.fbk");
        QVERIFY(writeFile(name, "the operator's backup"));
        QCOMPARE(BackupDatabase(t->path(), name, {}, TBackupTarget::KeepExisting),
                 dir + QStringLiteral("/202403011405-2.fbk"));
        QCOMPARE(BackupDatabase(t->path(), name, {}, TBackupTarget::KeepExisting),
                 dir + QStringLiteral("/202403011405-3.fbk"));
        QCOMPARE(readAll(name), QByteArray("the operator's backup"));
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 3); // no working files left behind
        QCOMPARE(AutoBackupTime(QStringLiteral("202403011405-3.fbk")), QDateTime(QDate(2024, 3, 1), QTime(14, 5)));
    }

    // A year of backups, three a day and now and then two in one minute, each followed by the
    // retention as the program runs it: what stays is every backup of the last week, one a day
    // for five weeks (a verified one where the day has one), one a month for a year, and files
    // the program did not write.
    void retentionOverAYear()
    {
        const QString dir = workPath(QStringLiteral("year"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(writeFile(dir + QStringLiteral("/月底盘点前.fbk"), "the owner's own copy"));
        QVERIFY(writeFile(dir + QStringLiteral("/202401010930.fbk"), "copied in by hand, named like ours"));
        const TBackupPolicy policy; // 7 days, 5 weeks, 12 months
        const QDate first(2024, 1, 1);
        QDateTime now;
        QSet<QDate> failedEvenings;
        for (int d = 0; d < 400; ++d) {
            const QDate day = first.addDays(d);
            for (const QTime &tm : {QTime(9, 0), QTime(13, 30), QTime(21, 0)}) {
                now = QDateTime(day, tm);
                TBackupCheck check = TBackupCheck::Verified;
                if (tm.hour() == 21 && d % 10 == 3) {
                    check = TBackupCheck::Failed;
                    failedEvenings.insert(day);
                }
                fakeBackup(dir, now, check);
                if (d % 45 == 0 && tm.hour() == 9)
                    fakeBackup(dir, now, TBackupCheck::Verified); // a second one of that minute
                ApplyRetention(dir, policy, now);
            }
        }

        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/月底盘点前.fbk")));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/202401010930.fbk")));
        const QList<TBackupFile> files = ListBackups(dir);
        QMap<QDate, QList<TBackupFile>> byDay;
        QMap<QString, int> byMonth;
        QStringList ours;
        for (const TBackupFile &f : files) {
            if (!f.Ours)
                continue;
            ours << f.Name;
            byDay[f.Taken.date()] << f;
            if (f.Taken.date() < now.date().addDays(-35))
                ++byMonth[f.Taken.toString(QStringLiteral("yyyyMM"))];
            QVERIFY2(f.Taken > now.addMonths(-12), qPrintable(f.Name));
        }
        ours.sort();
        QCOMPARE(listedNames(dir), ours); // the list names exactly what is left
        for (int back = 0; back < 35; ++back) {
            const QDate day = now.date().addDays(-back);
            if (back < 7) {
                QCOMPARE(byDay.value(day).size(), 3 + (first.daysTo(day) % 45 == 0 ? 1 : 0));
                continue;
            }
            QCOMPARE(byDay.value(day).size(), 1);
            const TBackupFile kept = byDay.value(day).first();
            QVERIFY(kept.verified());
            QCOMPARE(kept.Taken.time(), failedEvenings.contains(day) ? QTime(13, 30) : QTime(21, 0));
        }
        // Whole months between five weeks and a year back keep one each.
        QVERIFY(byMonth.size() >= 10);
        for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
            QVERIFY2(it.value() <= 1, qPrintable(it.key()));
        QVERIFY(ours.size() < 7 * 3 + 1 + 28 + 12);
    }

    // However old, the newest backup that is known to restore is never let go, and no failed
    // one stands in for it.
    void newestGoodBackupStays()
    {
        const QString dir = workPath(QStringLiteral("good"));
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0));
        const QString good = fakeBackup(dir, now.addYears(-2), TBackupCheck::Verified);
        const QString olderGood = fakeBackup(dir, now.addYears(-2).addDays(-1), TBackupCheck::Verified);
        const QString oldBad = fakeBackup(dir, now.addYears(-2).addSecs(60), TBackupCheck::Failed);
        const QString recentBad = fakeBackup(dir, now.addDays(-1), TBackupCheck::Failed);
        const QStringList removed = ApplyRetention(dir, TBackupPolicy{}, now);
        QVERIFY(QFileInfo::exists(good));
        QVERIFY(QFileInfo::exists(recentBad)); // within the week: kept, shown as failed
        QVERIFY(!QFileInfo::exists(olderGood));
        QVERIFY(!QFileInfo::exists(oldBad));
        QCOMPARE(removed.size(), 2);
        QCOMPARE(NewestVerified(ListBackups(dir))->Path, good);
    }

    // A backup that does not restore completely is never marked verified, and a verified one
    // that changes afterwards loses its mark.
    void damagedBackupNeverVerified_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut in half") << QStringLiteral("half");
        QTest::newRow("last tenth cut") << QStringLiteral("tenth");
        QTest::newRow("no backup at all") << QStringLiteral("garbage");
        QTest::newRow("a byte changed inside") << QStringLiteral("flipped");
        QTest::newRow("plain backup cut in half") << QStringLiteral("plainhalf");
        QTest::newRow("changed after the check") << QStringLiteral("later");
    }
    void damagedBackupNeverVerified()
    {
        QFETCH(QString, damage);
        const QString dir = workPath(QStringLiteral("damaged-") + damage);
        const QString file = dir + QStringLiteral("/202403011405.fbk");
        QByteArray bytes = readAll(fbk);
        QVERIFY(bytes.size() > 1000);
        if (damage == u"half")
            bytes.truncate(bytes.size() / 2);
        else if (damage == u"tenth")
            bytes.truncate(bytes.size() * 9 / 10);
        else if (damage == u"garbage")
            bytes = QByteArray(bytes.size(), 'x');
        else if (damage == u"flipped")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
        else if (damage == u"plainhalf")
            bytes = plainOf(bytes).left(plainOf(bytes).size() / 2);
        QVERIFY(writeFile(file, bytes));
        QString error;
        const bool ok = VerifyAndRecord(file, &error);
        if (damage == u"later") {
            QVERIFY2(ok, qPrintable(error));
            QVERIFY(ListBackups(dir).first().verified());
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            f.write("tail");
            f.close();
        } else {
            QVERIFY(!ok);
            QVERIFY(error.contains(QStringLiteral("校验没有通过")));
        }
        const QList<TBackupFile> files = ListBackups(dir);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().Ours);
        QVERIFY(!files.first().verified());
        QVERIFY(!NewestVerified(files));
        QCOMPARE(QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0); // no scratch left
    }

    // The program's backup: written, proved, and only then the folder trimmed.
    void backupIsVerifiedThenFolderTrimmed()
    {
        const QString dir = workPath(QStringLiteral("trim"));
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0));
        const QString old = fakeBackup(dir, now.addYears(-2), TBackupCheck::Verified);
        const TBackupOutcome out =
            BackupAndVerify(t->path(), AutoBackupPath(dir, now), TBackupTarget::KeepExisting, TBackupPolicy{}, {}, now);
        QVERIFY2(out.Verified, qPrintable(out.VerifyError));
        QCOMPARE(out.File, dir + QStringLiteral("/202606010800.fbk"));
        QCOMPARE(out.Removed, QStringList{QFileInfo(old).fileName()});
        const QList<TBackupFile> files = ListBackups(dir);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().verified());
    }

    // The restore lists the backups with date, size and check, the newest verified one chosen.
    void restoreOffersNewestVerified()
    {
        const QString dir = workPath(QStringLiteral("offer"));
        const QDateTime at(QDate(2026, 5, 30), QTime(21, 0));
        QVERIFY(writeFile(dir + QStringLiteral("/202605302100.fbk"), readAll(fbk)));
        QVERIFY(VerifyAndRecord(dir + QStringLiteral("/202605302100.fbk")));
        QVERIFY(writeFile(dir + QStringLiteral("/202605292100.fbk"), readAll(fbk)));
        QVERIFY(VerifyAndRecord(dir + QStringLiteral("/202605292100.fbk")));
        fakeBackup(dir, at.addDays(1), TBackupCheck::Failed);
        fakeBackup(dir, at.addDays(2), TBackupCheck::Unknown);

        TfrmDBBackRestore form;
        form.setProperty("Tag", 1);
        form.setProperty("StrFile", dir);
        form.show();
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edFile"));
        auto *grid = form.findChild<TDataGrid *>(QStringLiteral("gridBackups"));
        QVERIFY(edit && grid);
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(edit->text(), QDir::toNativeSeparators(dir + QStringLiteral("/202605302100.fbk")));
        QCOMPARE(grid->currentValue(QStringLiteral("name")).toString(), QStringLiteral("202605302100.fbk"));
        QCOMPARE(grid->model()->value(0, QStringLiteral("checked")).toString(), QStringLiteral("未校验"));
        QCOMPARE(grid->model()->value(1, QStringLiteral("checked")).toString(), QStringLiteral("校验失败"));
        QCOMPARE(grid->model()->value(2, QStringLiteral("checked")).toString(), QStringLiteral("已校验"));
        QCOMPARE(grid->model()->value(2, QStringLiteral("taken")).toString(), QStringLiteral("2026-05-30 21:00"));
        grid->setCurrentRow(3);
        QCOMPARE(edit->text(), QDir::toNativeSeparators(dir + QStringLiteral("/202605292100.fbk")));
        form.reject();
    }
    // The copy the backup on exit works on goes to the first folder with room; a copy that
    // cannot be made leaves nothing behind.
    void exitSnapshotFindsRoom()
    {
        const QString a = workPath(QStringLiteral("snap-a")), b = workPath(QStringLiteral("snap-b"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        QVERIFY(FolderHasRoom(a, 1024));
        QVERIFY(!FolderHasRoom(a, qint64(1) << 60));
        QVERIFY(!FolderHasRoom(workPath(QStringLiteral("no-such-folder")), 1024));
        QVERIFY(ExitSnapshotFolders(t->path()).endsWith(QFileInfo(t->path()).absolutePath()));

        const QString snap = TakeExitSnapshot(t->path(), {workPath(QStringLiteral("no-such-folder")), a, b});
        QCOMPARE(QFileInfo(snap).absolutePath(), a);
        QCOMPARE(QFileInfo(snap).fileName(), QStringLiteral("vona.exit-backup-%1.fdb").arg(QCoreApplication::applicationPid()));
        QCOMPARE(readAll(snap), readAll(t->path()));
        QVERIFY(QFile::remove(snap));

        QVERIFY_THROWS_EXCEPTION(DbError, TakeExitSnapshot(workPath(QStringLiteral("none.fdb")), {a, b}));
        QCOMPARE(QDir(a).entryList(QDir::Files) + QDir(b).entryList(QDir::Files), QStringList());
    }

    // What a killed backup left (its copy of the database, its working file, its check's
    // scratch folder) goes with the next backup; what a running one is writing stays, and
    // files of others are never touched.
    void deadScratchIsRemoved()
    {
        const QString dir = workPath(QStringLiteral("scratch"));
        const QString dead = QString::number(deadPid());
        const QString live = QString::number(QCoreApplication::applicationPid());
        const QStringList gone{QStringLiteral("vona.exit-backup-%1.fdb").arg(dead),
                               QStringLiteral("202403011405.fbk.%1-0123abcd.part").arg(dead)};
        const QStringList kept{QStringLiteral("vona.exit-backup-%1.fdb").arg(live),
                               QStringLiteral("202403011405.fbk.%1-0123abcd.part").arg(live),
                               QStringLiteral("vona.exit-backup-old.fdb"), QStringLiteral("notes.part"),
                               QStringLiteral("202403011405.fbk")};
        for (const QString &name : gone + kept)
            QVERIFY(writeFile(dir + u'/' + name, "x"));
        QVERIFY(writeFile(dir + QStringLiteral("/.verify-%1-AbCdEf/verify.fdb").arg(dead), "x"));
        QVERIFY(writeFile(dir + QStringLiteral("/.verify-%1-AbCdEf/verify.fdb").arg(live), "x"));
        RemoveDeadExitSnapshots({dir});
        RemoveDeadBackupScratch(dir);
        QStringList want = kept;
        want.sort();
        QCOMPARE(QDir(dir).entryList(QDir::Files), want);
        QCOMPARE(QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral(".verify-%1-AbCdEf").arg(live)});
    }

    // A backup on exit ended by a signal while it works on its copy removes the copy; what else
    // it had begun goes with the next backup into that folder.
    void killedExitBackupLeavesNothing()
    {
        const QString admin = QStringLiteral(VONA_BUILD_DIR "/vona-admin");
        const QString app = workPath(QStringLiteral("killedapp"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/data")));
        const QString db = app + QStringLiteral("/data/vona.fdb");
        QVERIFY(QFile::copy(t->path(), db));
        const QString dir = app + QStringLiteral("/dbbak");
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VONA_APPPATH"), app + u'/');
        helper.setProcessEnvironment(env);
        helper.start(admin, {QStringLiteral("exit-backup"), dir + QStringLiteral("/202403011405.fbk"),
                             QStringLiteral("--wait-pid"), QString::number(deadPid()), QStringLiteral("--database"), db});
        QVERIFY(helper.waitForStarted());
        QStringList copies;
        for (const QString &folder : ExitSnapshotFolders(db))
            copies << folder + QStringLiteral("/vona.exit-backup-%1.fdb").arg(helper.processId());
        const auto copyExists = [&copies] {
            return std::any_of(copies.cbegin(), copies.cend(), [](const QString &c) { return QFileInfo::exists(c); });
        };
        // The copy lives from the moment it is made until the backup is written.
        QElapsedTimer clock;
        clock.start();
        while (!copyExists() && helper.state() == QProcess::Running && clock.elapsed() < 20000)
            QThread::usleep(500);
        if (!copyExists())
            QSKIP("the backup finished before its copy was seen");
        ::kill(pid_t(helper.processId()), SIGTERM);
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QVERIFY(!copyExists());

        BackupAndVerify(db, dir + QStringLiteral("/202403011406.fbk"), TBackupTarget::KeepExisting, std::nullopt);
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("vona-backup-%1-*").arg(helper.processId())},
                                                  QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("202403011406.fbk"), QStringLiteral("backups.list"),
                              QStringLiteral("backups.list.lock")}));
    }

    // The backup on exit: the helper waits for the program to end, works on a copy of the file
    // (a start waits only for that copy), and leaves a verified backup and nothing else behind.
    void exitBackupHelper()
    {
        const QString admin = QStringLiteral(VONA_BUILD_DIR "/vona-admin");
        QVERIFY(QFileInfo(admin).isExecutable());
        const QString app = workPath(QStringLiteral("exitapp"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/data")));
        const QString db = app + QStringLiteral("/data/vona.fdb");
        QVERIFY(QFile::copy(t->path(), db));
        QVERIFY(writeFile(app + QStringLiteral("/setup.ini"), "[setup]\nBackupKeepDays=7\n"));
        const QString fbk = app + QStringLiteral("/dbbak/202403011405.fbk");

        // The program, still ending when the helper starts.
        QProcess program;
        program.start(QStringLiteral("sleep"), {QStringLiteral("1")});
        QVERIFY(program.waitForStarted());
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VONA_APPPATH"), app + u'/');
        helper.setProcessEnvironment(env);
        helper.start(admin, {QStringLiteral("exit-backup"), fbk, QStringLiteral("--wait-pid"),
                             QString::number(program.processId()), QStringLiteral("--database"), db});
        QVERIFY(helper.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(ExitSnapshotHolder(db), helper.processId(), 5000);
        QVERIFY(!WaitForExitSnapshot(db, 100)); // a start waits while the program has not ended
        QVERIFY(program.waitForFinished(5000));
        QVERIFY(WaitForExitSnapshot(db, 30000)); // and goes on once the file is copied
        QVERIFY(helper.waitForFinished(120000));
        QVERIFY2(helper.exitCode() == 0, helper.readAllStandardError().constData());

        const QList<TBackupFile> files = ListBackups(app + QStringLiteral("/dbbak"));
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().Path, fbk);
        QVERIFY(files.first().verified());
        QVERIFY(IsCompressedBackup(fbk));
        QCOMPARE(QDir(app + QStringLiteral("/data")).entryList(QDir::Files), QStringList{QStringLiteral("vona.fdb")});
        for (const QString &folder : ExitSnapshotFolders(db))
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/vona.exit-backup-%1.fdb").arg(helper.processId())));
        QCOMPARE(ExitSnapshotHolder(db), qint64(0));
        const QByteArray out = helper.readAllStandardOutput();
        QVERIFY2(out.contains("Backup safe after") && out.contains("Verified after"), out.constData());
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
