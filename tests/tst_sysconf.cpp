// The settings library: operators and their rights, clearing the business records, the shop's
// data, the event log query, and each of its five forms.
#include "CheckTree.h"
#include "DataGrid.h"
#include "FormTest.h"
#include "SysConfRules.h"
#include "TestDb.h"
#include "pClearDB.h"
#include "pCommandCatalog.h"
#include "pCommon.h"
#include "pCompanyInfoSet.h"
#include "pKernel.h"
#include "pOperMng.h"
#include "pPassword.h"
#include "pSysConfCls.h"
#include "pSysConfFrm.h"
#include "pSysLog.h"
#include "pVonaEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>


// Stands in for the host's main window: it is found by its class name.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Counts deliveries of VonaSettingsChangedEvent; the form checks compare it with 0 or 1 to
    // tell whether a save notified the host, and a refused save must leave it unchanged.
    int settingsChanged = 0;
    QString flagInFile; // LocalFlag in setup.ini when the event arrived

protected:
    // Handles only the settings-changed event type and passes every other event to QMainWindow. On
    // that event it rereads setup.ini through a new TSysConfCls, not the shared settings object,
    // so flagInFile holds what was on disk at the moment of delivery. This is what lets
    // sysConfFormSavesAndNotifies show that the file was written before the event was sent.
    bool event(QEvent *e) override
    {
        if (e->type() == VonaSettingsChangedEvent) {
            ++settingsChanged;
            TSysConfCls fresh(AppPath() + QStringLiteral("setup.ini"));
            fresh.LoadSet();
            flagInFile = fresh.LocalFlag();
            // Returning true marks the event as handled, so the base class never sees it.
            return true;
        }
        return QMainWindow::event(e);
    }
};

namespace {

// Answers every message box: notes "icon|text" and presses Yes (or No) when offered, else the first button.
// The shared answerer, noting boxes the way these checks compare them.
class BoxCatcher : public BoxAnswerer {
public:
    // answerYes picks the reply to question boxes; clearDbForm passes false to decline a clearing.
    // IconText makes each entry in seen read like "warning|text", the form the checks compare
    // against.
    explicit BoxCatcher(bool answerYes = true) : BoxAnswerer(answerYes, IconText) {}
};

// Looks up a named descendant control of type T. A missing or wrongly typed control stops the
// whole run through qFatal and names the control, so no check ever dereferences a null pointer.
template <typename T>
T *child(QWidget &form, const QString &name)
{
    T *w = form.findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// The text of a refusal, empty when there is none.
QString textOf(const std::optional<TRefusal> &r)
{
    return r ? r->message : QString();
}

// A table name cannot be bound as a parameter, so it is joined into the statement text; every
// caller here passes a fixed table name.
int count(TDBOperator &db, const QString &table)
{
    return db.Scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// The rights column is one text value; addAndEditOperator shows its shape, with codes joined by
// line breaks as in "101\n206\n2003".
QString storedRights(TDBOperator &db, const QString &id)
{
    return db.Scalar(QStringLiteral("select rights from operinfo where operid=:id"), {{"id", id}}).toString();
}

// Returns the stored psw column, which the checks expect to be a hash and never the plain
// password.
QString storedPsw(TDBOperator &db, const QString &id)
{
    return db.Scalar(QStringLiteral("select psw from operinfo where operid=:id"), {{"id", id}}).toString();
}

// Writes a syslog row directly with a chosen date text, bypassing the code under test, so the
// query checks control eventdate to the second.
void log(TDBOperator &db, const QString &when, const QString &operID, const QString &text)
{
    db.Exec(QStringLiteral("insert into syslog(eventdate,operid,context) values(:d,:o,:t)"), {{"d", when}, {"o", operID}, {"t", text}});
}

// A minimal ini reader. Each line whose first '=' comes after position 0 becomes key → trimmed
// value. Section headers such as "[setup]" have no '=' and are skipped, a later duplicate key
// replaces an earlier one, and a file that cannot be opened gives an empty map. Keys are not
// trimmed: "PosDspPrivMoney =0" yields the key "PosDspPrivMoney " with its trailing blank.
// Trimming the value also drops a trailing '\r'.
QMap<QString, QString> iniValues(const QString &path)
{
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // eq > 0 skips lines with no '=' and lines that start with one, which would give an empty
        // key.
        const int eq = line.indexOf(u'=');
        if (eq > 0)
            out.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return out;
}

// Replaces the file's whole content. It returns false when the file cannot be opened, for example
// when a parent folder does not exist, and QFile::write reports a failure as -1.
bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Business rows of every kind, and master rows whose running totals they made.
void fillBusinessData(TDBOperator &db)
{
    // Puts exactly one row in each business table plus one syslog row, so clearBusinessData can
    // expect a total of 9 removed rows. The master rows carry running totals, such as a member
    // balance of 88.5, 12 points, a supplier balance of 300, a stock count of 25 and a lastsale
    // time. Clearing must reset these values while keeping the rows.
    const QStringList sql = {
        "insert into goodscategory(categoryid,category,parentid) values('01','饮料','0')",
        "insert into goodsinfo(goodsid,goodsname,categoryid,lastsale) values('0001','可乐','01','2013-03-01 10:00:00')",
        "insert into goodsunitdetail(guincode,goodsid,unit,barcode,isbase) values('000101','0001','瓶','690001',1)",
        "insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values('001','0001',25)",
        "insert into supplierinfo(supplierID,supplier,balance) values('S01','供货商甲',300)",
        "insert into staffinfo(staffid,staffname) values('01','营业员')",
        "insert into memberinfo(MemID,MemName,MemLevelID,balance,Integral,TotalIntegral,TotalBuy,LastDate) "
        "values('M001','张三','01',88.5,12,40,400,'2013-03-01 10:00:00')",
        "insert into memyh(yhid,begindate,enddate,startmoney,factmoney,operid) values('01','2013-01-01','2099-12-31',100,110,'001')",
        "insert into promotionsinfo(transtype,goodsid,guincode,begindate,enddate,nprice,operid) "
        "values('商品促销','0001','000101','2013-01-01','2099-12-31',2,'001')",
        "insert into clientgoodsinfo(memid,goodsid,cgoodsid) values('M001','0001','X1')",
        "insert into transinfo(transcode,transtype,transdate,storageid,csid,transmoney,operid) "
        "values('XS13030101001','销售','2013-03-01 10:00:00','001','M001',10,'001')",
        "insert into transdetail(transcode,goodsid,guincode,num,nmoney) values('XS13030101001','0001','000101',2,10)",
        "insert into TransMoneyList(transcode,checkoutID,CheckOutMoney) values('XS13030101001','01',10)",
        "insert into paymenttransinfo(paycode,paydate,csid,paymoney,operid,objectflag) values('FK13030101001','2013-03-01','S01',5,'001',1)",
        "insert into fillmoneylog(FillCode,filldate,MemID,FillMoney,operid,flag) values('CZ1303010101','2013-03-01','M001',100,'001',0)",
        "insert into mintegralchangelog(memid,changetype,mcintegral) values('M001','销售',12)",
        "insert into opershiftlog(operid,starttime,endtime,shifttime,nextoperid) values('001','a','b','c','001')",
        "insert into tmptranslist(memid,goodsid,num,operid) values('M001','0001',1,'001')",
        "insert into syslog(eventdate,operid,context) values('2013-03-01 10:00:00','001','会员充值')",
    };
    // Each statement's result is not checked here; clearBusinessData verifies instead that every
    // business table is non-empty before it clears anything.
    for (const QString &s : sql)
        db.Exec(s);
}

} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase first. Cases
// that use m_t share one database and build on each other: addAndEditOperator leaves operator 002
// there, queryLog adds its rows only once, and sysLogForm adds lines dated today. Cases that
// delete operators or clear data make their own TestDb.
class TstSysConf : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before every other slot.
    void initTestCase();

    // Checks of the rule functions, which work on a database handle directly.
    void rightsCoverEveryCommand();
    void joinRights();
    // Each _data slot fills a table of rows, and QtTest runs the matching slot once for each row.
    void saveOperatorRefusals_data();
    void saveOperatorRefusals();
    void addAndEditOperator();
    void managementRightMustRemain();
    void deleteOperatorRefusals();
    void clearBusinessData();
    void backupPathNeverReplacesAnEarlierOne();
    void companyInfoRoundTrip();
    void queryLog_data();
    void queryLog();

    // The form checks show real widgets and wait for them to be exposed, so they need a display.
    void sysConfFormSavesAndNotifies();
    void sysConfFormKeepsEveryKey();
    void sysConfFormRawQueue_data();
    void sysConfFormRawQueue();
    void operMngForm();
    void sysLogForm();
    void clearDbForm();
    void companyInfoForm();

private:
    // The forms take no database argument, so this chooses which test database they use.
    // clearDbForm points it at its own database and then back at m_t before it ends.
    void useDb(TestDb &t)
    {
        DBOperator().setConnectionName(t.connectionName());
    }
    // The program folder for this run. initTestCase points VONA_APPPATH at it, so every setup.ini
    // the forms write lands here and is removed with the object.
    QTemporaryDir m_appDir;
    // Cases that need a pristine database, or that would disturb the shared rows, create a local
    // TestDb instead.
    std::unique_ptr<TestDb> m_t; // shared by the cases that do not disturb each other
};

void TstSysConf::initTestCase()
{
    // Every later path is built on this folder, so a failure to create it must stop the run here.
    QVERIFY(m_appDir.isValid());
    // the settings file of the forms lands in a program folder of this test
    qputenv("VONA_APPPATH", QFile::encodeName(m_appDir.path()));
    // The trailing '/' matters: other code appends "setup.ini" straight to AppPath() with no
    // separator.
    QCOMPARE(AppPath(), QDir(m_appDir.path()).absolutePath() + u'/');
    m_t = std::make_unique<TestDb>();
    useDb(*m_t);
    // Operator 001 holds right 602 in a new TestDb, as managementRightMustRemain confirms.
    // operMngForm expects the form to open on this operator and to refuse to delete it as the
    // operator's own record.
    HostState().CurOperID = QStringLiteral("001");
}

// Groups are collected in the order they first appear, so the comparison checks both the set of
// groups and their order; entries of one group may still appear apart from each other. Codes must
// be unique and every caption must be non-empty.
void TstSysConf::rightsCoverEveryCommand()
{
    const QStringList menuGroups = {QStringLiteral("系统设置"), QStringLiteral("基础资料"), QStringLiteral("业务处理"),
                                    QStringLiteral("库存管理"), QStringLiteral("会员管理"), QStringLiteral("查询统计"),
                                    QStringLiteral("辅助功能")};
    QStringList groups;
    QSet<int> codes;
    for (const TRightEntry &e : RightEntries()) {
        if (!groups.contains(e.group))
            groups << e.group;
        // A repeated code fails here, and the message names that code.
        QVERIFY2(!codes.contains(e.code), qPrintable(QString::number(e.code)));
        codes.insert(e.code);
        QVERIFY(!e.caption.isEmpty());
    }
    QCOMPARE(groups, menuGroups);
    // Only one direction is required: an entry may carry a code that is not a command, but every
    // command code must be grantable.
    for (int code : AllCommandCodes())
        QVERIFY2(codes.contains(code), qPrintable(QStringLiteral("code %1 cannot be granted").arg(code)));
}

// The expected text shows the joining rules: items are trimmed, the empty string and the second
// "101" are dropped, and numeric codes sort by value. That gives 61, 101, 602, 2003, where a text
// sort would give "101", "2003", "602", "61", and the non-numeric "X9" comes last. The splitting
// half accepts "\r\n", trims each item and skips blank lines.
void TstSysConf::joinRights()
{
    QCOMPARE(JoinRights({QStringLiteral(" 602"), QStringLiteral("101"), QStringLiteral("2003"), QStringLiteral("61"),
                         QStringLiteral("101"), QString(), QStringLiteral("X9")}),
             QStringLiteral("61\n101\n602\n2003\nX9"));
    QCOMPARE(SplitRights(QStringLiteral("101\r\n\n 602 \n")), QStringList({QStringLiteral("101"), QStringLiteral("602")}));
}

// Each row is an input that SaveOperator must refuse, with the exact OperText message it must
// return.
void TstSysConf::saveOperatorRefusals_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("operID");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("changePassword");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("result");

    // An identifier made only of blanks counts as empty, so the identifier is trimmed before it is
    // checked.
    QTest::newRow("blank identifier") << true << "  " << "甲" << false << "" << "" << OperText::EmptyID;
    QTest::newRow("blank name") << true << "301" << " " << false << "" << "" << OperText::EmptyName;
    // changePassword is false here, yet a new operator still has its password compared with the
    // confirmation.
    QTest::newRow("new, confirmation differs") << true << "301" << "甲" << false << "a" << "b"
                                               << OperText::PasswordMismatch;
    // " 001 " matches the existing 001, so the identifier is trimmed before the duplicate lookup.
    QTest::newRow("existing identifier") << true << " 001 " << "甲" << false << "" << "" << OperText::DuplicateID;
    QTest::newRow("edit of a missing operator") << false << "399" << "甲" << false << "" << ""
                                                << OperText::UnknownOperator;
    // "a" and "a " count as different, so passwords are compared without trimming.
    QTest::newRow("edit, confirmation differs") << false << "001" << "甲" << true << "a" << "a "
                                                << OperText::PasswordMismatch;
}

// Before and after the call it takes a full snapshot of operinfo, which shows that a refusal
// changes no row. InTransaction() shows that no transaction is left open on that path.
void TstSysConf::saveOperatorRefusals()
{
    QFETCH(bool, isNew);
    QFETCH(QString, operID);
    QFETCH(QString, name);
    QFETCH(bool, changePassword);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, result);

    TDBOperator &db = m_t->db();
    const RowSet before = db.Query(QStringLiteral("select operid,opername,psw,rights,isdef from operinfo order by operid"));
    TOperatorInput in;
    in.isNew = isNew;
    in.operID = operID;
    in.operName = name;
    in.changePassword = changePassword;
    in.password = password;
    in.confirm = confirm;
    // The rights are non-empty, so none of the refusals can come from the rights.
    in.rights = {QStringLiteral("101")};
    // The third argument is the operator doing the save; addAndEditOperator finds it as the operid
    // of the log line.
    const std::optional<TRefusal> refused = SaveOperator(db, in, QStringLiteral("001"));
    QVERIFY(refused);
    QCOMPARE(refused->message, result);
    const RowSet after = db.Query(QStringLiteral("select operid,opername,psw,rights,isdef from operinfo order by operid"));
    QCOMPARE(after.rows, before.rows);
    QVERIFY(!db.InTransaction());
}

void TstSysConf::addAndEditOperator()
{
    TDBOperator &db = m_t->db();
    TOperatorInput in;
    in.isNew = true;
    // The blanks around the identifier and the name are trimmed before storing: the row is later
    // found as "002" and the name reads back without blanks.
    in.operID = QStringLiteral(" 002 ");
    in.operName = QStringLiteral(" 收银员 ");
    // The inner blank of "pw 1" is kept, and VerifyPassword must accept exactly this text.
    in.password = in.confirm = QStringLiteral("pw 1");
    in.rights = {QStringLiteral("206"), QStringLiteral("101"), QStringLiteral("206"), QStringLiteral("2003")};
    // An empty optional means the save was accepted.
    QVERIFY(!SaveOperator(db, in, QStringLiteral("001")));

    // The duplicate "206" is dropped and the codes are stored in numeric order, as in joinRights.
    QCOMPARE(storedRights(db, QStringLiteral("002")), QStringLiteral("101\n206\n2003"));
    QCOMPARE(LoadOperRights(db, QStringLiteral("002")).value(),
             QStringList({QStringLiteral("101"), QStringLiteral("206"), QStringLiteral("2003")}));
    QCOMPARE(db.Scalar(QStringLiteral("select opername from operinfo where operid='002'")).toString(),
             QStringLiteral("收银员"));
    const QString hash = storedPsw(db, QStringLiteral("002"));
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(!hash.contains(QStringLiteral("pw 1")));
    QVERIFY(VerifyPassword(hash, QStringLiteral("pw 1")));
    // Exactly one log line, written by 001 and naming 002, records the addition.
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from syslog where operid='001' and context like '添加操作员%002%'")).toInt(), 1);

    // an edit without a new password keeps the stored one
    in.isNew = false;
    in.operName = QStringLiteral("收银员甲");
    in.isDef = true;
    in.password = in.confirm = QString();
    in.rights = {QStringLiteral("201")};
    QVERIFY(!SaveOperator(db, in));
    QCOMPARE(storedPsw(db, QStringLiteral("002")), hash);
    QCOMPARE(storedRights(db, QStringLiteral("002")), QStringLiteral("201"));
    // isDef is stored as the integer 1.
    QCOMPARE(db.Scalar(QStringLiteral("select isdef from operinfo where operid='002'")).toInt(), 1);

    // an empty new password is a password too, stored hashed
    in.changePassword = true;
    QVERIFY(!SaveOperator(db, in));
    const QString empty = storedPsw(db, QStringLiteral("002"));
    QVERIFY(IsPasswordHash(empty));
    QVERIFY(VerifyPassword(empty, QString()));
    QVERIFY(!VerifyPassword(empty, QStringLiteral("pw 1")));

    // no rights at all is a valid operator
    in.rights.clear();
    QVERIFY(!SaveOperator(db, in));
    QCOMPARE(storedRights(db, QStringLiteral("002")), QString());
}

// Uses its own database because it deletes operator 001.
void TstSysConf::managementRightMustRemain()
{
    TestDb t;
    TDBOperator &db = t.db();
    const QString adminRights = storedRights(db, QStringLiteral("001"));
    QVERIFY(SplitRights(adminRights).contains(QStringLiteral("602")));

    TOperatorInput clerk;
    clerk.isNew = true;
    clerk.operID = QStringLiteral("002");
    clerk.operName = QStringLiteral("收银员");
    clerk.rights = {QStringLiteral("206")};
    // Operator 002 starts with 206 only, so 001 remains the only holder of 602.
    QVERIFY(!SaveOperator(db, clerk));

    // the only manager cannot lose the right, nor be removed
    TOperatorInput admin;
    admin.operID = QStringLiteral("001");
    admin.operName = QStringLiteral("系统管理员");
    admin.rights = {QStringLiteral("601"), QStringLiteral("603")};
    // Removing 602 from its only holder is refused, and the stored rights stay exactly as they
    // were.
    QCOMPARE(textOf(SaveOperator(db, admin)), OperText::NoManagerLeft);
    QCOMPARE(storedRights(db, QStringLiteral("001")), adminRights);
    // The third argument is the operator doing the delete; the log check below finds 002 as the
    // author of the deletion line.
    QCOMPARE(textOf(DeleteOperator(db, QStringLiteral("001"), QStringLiteral("002"))), OperText::NoManagerLeft);
    QCOMPARE(count(db, QStringLiteral("operinfo")), 2);

    // once another operator holds it, both become possible
    clerk.isNew = false;
    // The order matters: 002 must gain 602 before 001 gives it up, or the save of admin would be
    // refused again.
    clerk.rights << QStringLiteral("602");
    QVERIFY(!SaveOperator(db, clerk));
    QVERIFY(!SaveOperator(db, admin));
    QCOMPARE(storedRights(db, QStringLiteral("001")), QStringLiteral("601\n603"));
    QVERIFY(!DeleteOperator(db, QStringLiteral("001"), QStringLiteral("002")));
    QCOMPARE(count(db, QStringLiteral("operinfo")), 1);
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from syslog where operid='002' and context like '删除操作员%001%'")).toInt(), 1);
    QVERIFY(!db.InTransaction());
}

// Uses its own database, because it adds a transaction row and deletes operators down to the last
// one.
void TstSysConf::deleteOperatorRefusals()
{
    TestDb t;
    TDBOperator &db = t.db();
    for (const char *id : {"002", "003"}) {
        TOperatorInput in;
        in.isNew = true;
        in.operID = QLatin1StringView(id);
        in.operName = QStringLiteral("甲");
        QVERIFY(!SaveOperator(db, in));
    }
    // A sale recorded under 003 makes 003 count as in use, so it cannot be deleted.
    db.Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,operid) values('XS1','销售','2013-03-01','003')"));

    // " 002" is trimmed before it is compared, so deleting 002 while acting as " 002" is refused
    // as deleting oneself.
    QCOMPARE(textOf(DeleteOperator(db, QStringLiteral("002"), QStringLiteral(" 002"))), OperText::DeleteSelf);
    QCOMPARE(textOf(DeleteOperator(db, QStringLiteral("003"), QStringLiteral("001"))), OperText::InUse);
    QCOMPARE(textOf(DeleteOperator(db, QStringLiteral("999"), QStringLiteral("001"))), OperText::UnknownOperator);
    QCOMPARE(count(db, QStringLiteral("operinfo")), 3);

    // the very last operator stays even without any right
    QVERIFY(!DeleteOperator(db, QStringLiteral("002"), QStringLiteral("001")));
    db.Exec(QStringLiteral("delete from transinfo"));
    // 003 is given 602 first, so removing 001 is not refused with NoManagerLeft; the empty actor
    // is accepted.
    db.Exec(QStringLiteral("update operinfo set rights='602' where operid='003'"));
    QVERIFY(!DeleteOperator(db, QStringLiteral("001"), QString()));
    db.Exec(QStringLiteral("update operinfo set rights='' where operid='003'"));
    // 003 is now alone and has no rights, and the refusal is LastOperator: the last row is kept
    // even though no manager is left.
    QCOMPARE(textOf(DeleteOperator(db, QStringLiteral("003"), QString())), OperText::LastOperator);
    QCOMPARE(count(db, QStringLiteral("operinfo")), 1);
}

// Uses its own database, because the clearing empties tables that other cases read.
void TstSysConf::clearBusinessData()
{
    TestDb t;
    TDBOperator &db = t.db();
    fillBusinessData(db);
    const QStringList business = {"transinfo", "transdetail", "TransMoneyList", "paymenttransinfo", "fillmoneylog",
                                  "mintegralchangelog", "opershiftlog", "tmptranslist"};
    const QStringList master = {"goodsinfo", "goodsunitdetail", "goodscategory", "GoodsStorageInfo", "supplierinfo",
                                "staffinfo", "storageinfo", "CheckOutModeInfo", "CostTypeInfo", "StorageChangeType",
                                "operinfo", "sysiteminfo", "companyinfo", "memberinfo", "memlevel", "memcategory",
                                "memyh", "promotionsinfo", "clientgoodsinfo"};
    QMap<QString, int> masterCounts;
    for (const QString &table : master)
        masterCounts[table] = count(db, table);
    for (const QString &table : business)
        QVERIFY2(count(db, table) > 0, qPrintable(table));
    // The rights text of the first operinfo row, compared after the clearing to show that
    // operators keep their rights.
    const QString operRows = db.Query(QStringLiteral("select operid,psw,rights from operinfo")).rows.value(0).value(2).toString();

    // The report pairs a name with a row count. fillBusinessData put one row in each of the 8
    // business tables plus one syslog row, so the counts must add up to 9.
    const TClearReport report = ClearBusinessData(db, QStringLiteral("001"));
    QVERIFY(!db.InTransaction());
    int reported = 0;
    for (const auto &entry : report)
        reported += entry.second;
    QCOMPARE(reported, business.size() + 1 /* the log line */);

    for (const QString &table : business)
        QVERIFY2(count(db, table) == 0, qPrintable(table));
    for (const QString &table : master)
        QVERIFY2(count(db, table) == masterCounts[table], qPrintable(table));
    // the clearing is the first line of the new log
    const RowSet logRows = db.Query(QStringLiteral("select operid, context from syslog"));
    QCOMPARE(logRows.count(), 1);
    QCOMPARE(logRows.text(0, QStringLiteral("operid")), QStringLiteral("001"));
    QVERIFY(logRows.text(0, QStringLiteral("context")).startsWith(QStringLiteral("数据库清理")));

    // totals of the removed records went with them; the master data itself is untouched
    const RowSet mem = db.Query(QStringLiteral("select memname,balance,integral,totalintegral,totalbuy,lastdate,memlevelid "
                                               "from memberinfo where memid='M001'"));
    QCOMPARE(mem.text(0, QStringLiteral("memname")), QStringLiteral("张三"));
    QCOMPARE(mem.text(0, QStringLiteral("memlevelid")), QStringLiteral("01"));
    QCOMPARE(Money::fromVariant(mem.value(0, QStringLiteral("balance"))), Money());
    QCOMPARE(mem.value(0, QStringLiteral("integral")).toInt(), 0);
    QCOMPARE(mem.value(0, QStringLiteral("totalintegral")).toInt(), 0);
    QCOMPARE(Money::fromVariant(mem.value(0, QStringLiteral("totalbuy"))), Money());
    QVERIFY(mem.value(0, QStringLiteral("lastdate")).isNull());
    // The supplier balance of 300 and the stock count of 25 drop to zero, and the goods' lastsale
    // time is cleared.
    QCOMPARE(Money::fromVariant(db.Scalar(QStringLiteral("select balance from supplierinfo where supplierid='S01'"))), Money());
    QCOMPARE(db.Scalar(QStringLiteral("select StorageCount from GoodsStorageInfo where goodsid='0001'")).toDouble(), 0.0);
    QVERIFY(db.Scalar(QStringLiteral("select lastsale from goodsinfo where goodsid='0001'")).isNull());
    QCOMPARE(db.Query(QStringLiteral("select operid,psw,rights from operinfo")).rows.value(0).value(2).toString(), operRows);
    QVERIFY(!db.Scalar(QStringLiteral("select companyname from companyinfo where id=1")).toString().isEmpty());

    // a new document can start again at serial 001
    QCOMPARE(NewTransCode(db, QStringLiteral("XS"), QDate(2013, 3, 1)), QStringLiteral("XS13030101001"));
}

// The name carries the time to the minute: the 30 seconds of 14:05:30 do not appear in it. Once a
// file with that name exists, the next call on the same minute appends "-2" instead of returning
// the same path.
void TstSysConf::backupPathNeverReplacesAnEarlierOne()
{
    QTemporaryDir dir;
    const QDateTime at(QDate(2013, 3, 1), QTime(14, 5, 30));
    const QString first = BeforeClearBackupPath(dir.path(), at);
    QCOMPARE(first, dir.path() + QStringLiteral("/201303011405-before-clear.fbk"));
    QVERIFY(writeText(first, QStringLiteral("x")));
    const QString second = BeforeClearBackupPath(dir.path(), at);
    QCOMPARE(second, dir.path() + QStringLiteral("/201303011405-before-clear-2.fbk"));
}

// Runs on the shared database, whose company row starts with the default name checked first.
void TstSysConf::companyInfoRoundTrip()
{
    TDBOperator &db = m_t->db();
    QCOMPARE(LoadCompanyInfo(db).name, QStringLiteral("我的超市"));

    TCompanyInfo info{QStringLiteral(" 好又多超市 "), QStringLiteral("人民路1号"), QStringLiteral("0571-1234567"),
                      QStringLiteral("欢迎光临\r\n  会员日：每周三\r\n\r\n")};
    // The name is trimmed while address and tel are stored unchanged. In the receipt lines, "\r\n"
    // becomes "\n", the trailing blank lines are dropped and the leading blanks of the second line
    // are kept.
    SaveCompanyInfo(db, info);
    const TCompanyInfo back = LoadCompanyInfo(db);
    QCOMPARE(back.name, QStringLiteral("好又多超市"));
    QCOMPARE(back.address, info.address);
    QCOMPARE(back.tel, info.tel);
    QCOMPARE(back.receiptLines, QStringLiteral("欢迎光临\n  会员日：每周三"));
    QCOMPARE(count(db, QStringLiteral("companyinfo")), 1);

    // a database that lost the row gets it back on the next save
    db.Exec(QStringLiteral("delete from companyinfo"));
    QCOMPARE(LoadCompanyInfo(db), TCompanyInfo());
    SaveCompanyInfo(db, back);
    QCOMPARE(LoadCompanyInfo(db), back);
    QCOMPARE(count(db, QStringLiteral("companyinfo")), 1);
}

// The rows show how the query matches. Dates are whole days with both ends included, so the
// 23:59:59 line of 2012-02-03 is found. The text is trimmed and matched without regard to letter
// case, "%", "_", a quote and a backslash are matched literally, and results come newest first.
// The text also matches the operator's name: all seven lines of 001 are found, and the line of
// 077, which has no operinfo row, is not.
void TstSysConf::queryLog_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // contexts, newest first

    const QDate d1(2012, 2, 1), d2(2012, 2, 2), d3(2012, 2, 3);
    // Only the three lines of 2012-02-01 are found, newest first: 10:00, then 09:00, then 08:00.
    QTest::newRow("one day, all") << d1 << d1 << "" << QStringList{"a_b", "打折100元", "打折100%"};
    QTest::newRow("both ends included") << d1 << d3 << "打折"
                                        << QStringList{"晚上打折", "打折100元", "打折100%"};
    QTest::newRow("percent is literal") << d1 << d3 << "100%" << QStringList{"打折100%"};
    QTest::newRow("underscore is literal") << d1 << d3 << "a_b" << QStringList{"a_b"};
    QTest::newRow("quote") << d1 << d3 << "O'B" << QStringList{"O'Brien 登录"};
    QTest::newRow("backslash") << d1 << d3 << "c:\\x" << QStringList{"c:\\x"};
    QTest::newRow("any letter case, blanks around") << d1 << d3 << "  o'brien " << QStringList{"O'Brien 登录"};
    QTest::newRow("operator name") << d1 << d3 << "管理员"
                                   << QStringList{"c:x", "c:\\x", "O'Brien 登录", "axb", "a_b", "打折100元", "打折100%"};
    // A line whose operator has no operinfo row is still returned.
    QTest::newRow("removed operator stays listed") << d3 << d3 << "" << QStringList{"晚上打折"};
    // A 300-character search returns nothing and raises no error.
    QTest::newRow("text longer than any column") << d1 << d3 << QString(300, u'长') << QStringList{};
    QTest::newRow("day outside") << QDate(2012, 2, 4) << QDate(2012, 2, 9) << "" << QStringList{};
}

void TstSysConf::queryLog()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    TDBOperator &db = m_t->db();
    // The rows are added only on the first data row. m_t keeps them for the later rows, and the
    // guard looks for any February 2012 line.
    if (db.Scalar(QStringLiteral("select count(*) from syslog where eventdate like '2012-02-%'")).toInt() == 0) {
        log(db, QStringLiteral("2012-02-01 08:00:00"), QStringLiteral("001"), QStringLiteral("打折100%"));
        log(db, QStringLiteral("2012-02-01 09:00:00"), QStringLiteral("001"), QStringLiteral("打折100元"));
        log(db, QStringLiteral("2012-02-01 10:00:00"), QStringLiteral("001"), QStringLiteral("a_b"));
        log(db, QStringLiteral("2012-02-02 08:00:00"), QStringLiteral("001"), QStringLiteral("axb"));
        log(db, QStringLiteral("2012-02-02 09:00:00"), QStringLiteral("001"), QStringLiteral("O'Brien 登录"));
        log(db, QStringLiteral("2012-02-02 10:00:00"), QStringLiteral("001"), QStringLiteral("c:\\x"));
        log(db, QStringLiteral("2012-02-02 11:00:00"), QStringLiteral("001"), QStringLiteral("c:x"));
        // Operator 077 has no operinfo row.
        log(db, QStringLiteral("2012-02-03 23:59:59"), QStringLiteral("077"), QStringLiteral("晚上打折"));
    }
    const RowSet rs = QueryLog(db, from, to, text);
    QStringList got;
    for (int r = 0; r < rs.count(); ++r)
        got << rs.text(r, QStringLiteral("context"));
    QCOMPARE(got, found);
    // The column checks need at least one row to mean anything.
    if (!rs.isEmpty()) {
        QVERIFY(rs.col(QStringLiteral("opername")) >= 0);
        QVERIFY(rs.col(QStringLiteral("eventdate")) >= 0);
    }
}

void TstSysConf::sysConfFormSavesAndNotifies()
{
    // Removing the file makes the form start from the defaults, where LocalFlag is "01".
    const QString ini = AppPath() + QStringLiteral("setup.ini");
    QFile::remove(ini);
    // The host window must exist before the save, so that the settings event has a receiver.
    TForm1 main;
    TSysConfFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(child<QLineEdit>(form, QStringLiteral("LocalFlag"))->text(), QStringLiteral("01"));

    child<QLineEdit>(form, QStringLiteral("LocalFlag"))->setText(QStringLiteral("07"));
    child<QCheckBox>(form, QStringLiteral("PosWindowEmbed"))->setChecked(false);
    child<QDoubleSpinBox>(form, QStringLiteral("NMoneyToOne"))->setValue(2.5);
    // Clicking btnSave runs the save and closes the dialog as accepted.
    child<QPushButton>(form, QStringLiteral("btnSave"))->click();

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(main.settingsChanged, 1);
    QCOMPARE(main.flagInFile, QStringLiteral("07")); // the file was written before the event
    // The host state takes the new flag as well as the file.
    QCOMPARE(HostState().CurLocalFlag, QStringLiteral("07"));
    const QMap<QString, QString> values = iniValues(ini);
    QCOMPARE(values.value(QStringLiteral("LocalFlag")), QStringLiteral("07"));
    // A cleared check box is written as "0" and the spin box value as "2.5".
    QCOMPARE(values.value(QStringLiteral("PosWindowEmbed")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("NMoneyToOne")), QStringLiteral("2.5"));

    // an empty flag is refused: nothing written, no event
    TSysConfFrm again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    child<QLineEdit>(again, QStringLiteral("LocalFlag"))->clear();
    {
        BoxCatcher boxes;
        // An empty flag makes save() return false after one warning box, and the file still holds
        // "07".
        QVERIFY(!again.save());
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("warning|请输入本机标识！")});
    }
    QCOMPARE(main.settingsChanged, 1);
    QCOMPARE(iniValues(ini).value(QStringLiteral("LocalFlag")), QStringLiteral("07"));
    // Restores the default flag in the host state, so later cases do not start from "07".
    HostState().CurLocalFlag = QStringLiteral("01");
}

void TstSysConf::sysConfFormKeepsEveryKey()
{
    // every key away from its default
    const QString text = QStringLiteral(
        "[setup]\n"
        "PosMergeSameGoods=1\nPosDspPlayMemMemo=0\nPosDspPrivMoney =0\nPosHandselHint =0\nPosMemArrearsHint =0\n"
        "AllowArrearsReckon =1\nAllowZeroStorageSale =1\nPrintDspOperName =0\nChangeToFill=0\nRemainDefPay=0\n"
        "PosMustStaff=1\nPosWindowEmbed=0\nPosFullScreen=1\nUseMemLastPrice=0\nOpenInEmbed=1\nPosUseStorageID=002\n"
        "LocalFlag=A7\nPosTitle=前台收银\nSaleIntegral=0\nNMoneyToOne=2.75\nMemBirthdayDbl=0\nMemIntro=1\n"
        "MemIntroIntegral=25\nMemBirthdayHint=1\nMemBirthdayHintDays=7\nMemSaleBirthdayHint=1\nCurrencyDecimal=1\n"
        "AmountDecimal=3\nPrinterName=小票机\nPosSmallTitle=甲超市/电话：123\nPosSmallFooter=再见\nPosPrintStyle=2\n"
        "PosPrintCount=3\nPosReckonPrint=1\nPosReckonBox=1\nUseMoneyBox=1\nMoneyBoxType=3\nMoneyBoxPort=4\n"
        "MoneyBoxFile=/dev/usb/lp0\nUseLedDsp=1\nBaudRate=9600\nLedDspPort=2\nUseRemoteQuery=1\nRemoteQueryPort=8099\n"
        "DBBackDirectory=/srv/backup\nSysExitIdx=0\nUseMulUnit=1\nUseDZC=1\nDZCMode=2\nDZCGoodsBarLen=6\nDZCModeLen=6\n"
        "DZCModeZsw =4\nDZCModeXsw=3\nDZCBarCodeFlag=28\nBackupKeepDays=3\nBackupKeepWeeks=2\nBackupKeepMonths=24\n"
        "DZCLayouts=20,21/5/5/0;22/5/5/1\nPosPrinterWay=2\nPosPrinterDevice=/dev/usb/lp1\nPosPrinterHost=127.0.0.1\n"
        "PosPrinterPort=9101\nPosPrinterColumns=48\nPosCustomerWindow=1\nPosPrinterQueue=receipt_80\n");
    // Every key is given a non-default value. Some lines carry a blank before "=", so those keys
    // are read with the blank included.
    const QString ini = AppPath() + QStringLiteral("setup.ini");
    QVERIFY(writeText(ini, text));
    const QMap<QString, QString> expected = iniValues(ini);

    TSysConfCls defaults(m_appDir.path() + QStringLiteral("/defaults.ini"));
    // The defaults are written to a separate file, so the setup.ini above is left untouched.
    QVERIFY(defaults.SaveSet());
    const QMap<QString, QString> defaultValues = iniValues(defaults.FileName());
    // 53 keys, PosUseStorageID, the backup folder's retention and the counter's devices
    QCOMPARE(defaultValues.size(), 65);
    // The key set of the defaults must equal that of the file exactly, including the keys that
    // carry a blank, so SaveSet writes them the same way.
    QCOMPARE(expected.keys(), defaultValues.keys());

    TSysConfFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (auto it = defaultValues.cbegin(); it != defaultValues.cend(); ++it) {
        // Every value differs from its default, so a key the form failed to load or keep would be
        // written back with its default and fail the final comparison.
        QVERIFY2(expected.value(it.key()) != it.value(), qPrintable(it.key()));
        // PosUseStorageID has no control on the form, yet its value must still come back after the
        // save.
        if (it.key() != QStringLiteral("PosUseStorageID"))
            QVERIFY2(form.findChild<QWidget *>(it.key().trimmed()), qPrintable(QStringLiteral("no control for ") + it.key()));
    }
    QVERIFY(form.save());
    // Saving rewrites the file, and reading it back must give the same map, so every key survives
    // the round trip through the form.
    QCOMPARE(iniValues(ini), expected);
}

// The receipt printer's third way: a raw job of the system's print queue. The queue's name goes
// to the spooler's client as an argument, so only a plain name is stored.
void TstSysConf::sysConfFormRawQueue_data()
{
    // An empty refusal means the queue name must be accepted and saved; otherwise it is the exact
    // box text expected.
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("plain name") << "receipt_80" << "";
    QTest::newRow("dots and dashes") << "POS-58.front" << "";
    QTest::newRow("empty") << "" << "warning|请输入小票打印机的打印队列名称！";
    const QString bad = QStringLiteral("warning|打印队列名称“%1”不正确：只能由字母、数字、“_”、“-”和“.”组成，且不能以“-”或“.”开头！");
    // A name starting with '-' is refused, as are a blank, a ';' and a path; "POS-58.front" shows
    // that dots and dashes are allowed after the first character.
    QTest::newRow("an option") << "-oraw" << bad.arg(QStringLiteral("-oraw"));
    QTest::newRow("blank inside") << "front desk" << bad.arg(QStringLiteral("front desk"));
    QTest::newRow("shell text") << "q;rm" << bad.arg(QStringLiteral("q;rm"));
    QTest::newRow("a path") << "../lp0" << bad.arg(QStringLiteral("../lp0"));
}

void TstSysConf::sysConfFormRawQueue()
{
    QFETCH(QString, queue);
    QFETCH(QString, refusal);
    const QString ini = AppPath() + QStringLiteral("setup.ini");
    // With no file and the settings reloaded, the form starts on a different printing way, so the
    // queue edit is disabled at first.
    QFile::remove(ini);
    SysConf().LoadSet();
    TSysConfFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *way = child<QComboBox>(form, QStringLiteral("PosPrinterWay"));
    auto *edit = child<QLineEdit>(form, QStringLiteral("PosPrinterQueue"));
    QVERIFY(!edit->isEnabled());
    // The item is found by its data rather than its position; choosing the queue way enables the
    // edit.
    way->setCurrentIndex(way->findData(int(TSysConfCls::PrintToQueue)));
    QVERIFY(edit->isEnabled());
    edit->setText(queue);
    BoxCatcher boxes;
    // save() returns true only when the name is accepted.
    QCOMPARE(form.save(), refusal.isEmpty());
    QCOMPARE(boxes.seen, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    const QMap<QString, QString> values = iniValues(ini);
    // On a refusal nothing is written and no file exists, so both values read empty; on acceptance
    // the way is stored as "3".
    QCOMPARE(values.value(QStringLiteral("PosPrinterWay")), refusal.isEmpty() ? QStringLiteral("3") : QString());
    QCOMPARE(values.value(QStringLiteral("PosPrinterQueue")), refusal.isEmpty() ? queue : QString());
    if (!refusal.isEmpty()) {
        // its page in front, the name ready to be put right
        QVERIFY(edit->isVisible());
        QCOMPARE(form.focusWidget(), edit);
    }
    // Removes the file and reloads the settings, so later cases start from the defaults again.
    QFile::remove(ini);
    SysConf().LoadSet();
}

void TstSysConf::operMngForm()
{
    // Runs on the shared database, where 002 from addAndEditOperator may also be listed.
    useDb(*m_t);
    TDBOperator &db = m_t->db();
    // The administrator's hash is kept, to show that adding another operator leaves it alone.
    const QString adminPsw = storedPsw(db, QStringLiteral("001"));
    TOperMngFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *id = child<QLineEdit>(form, QStringLiteral("edOperID"));
    auto *name = child<QLineEdit>(form, QStringLiteral("edOperName"));
    auto *psw = child<QLineEdit>(form, QStringLiteral("edPsw"));
    auto *psw2 = child<QLineEdit>(form, QStringLiteral("edPsw2"));
    auto *tree = child<TCheckTree>(form, QStringLiteral("treeRights"));
    // the logged-in operator is shown; no password is ever put into the edits
    QCOMPARE(id->text(), QStringLiteral("001"));
    QVERIFY(id->isReadOnly());
    QVERIFY(psw->text().isEmpty());
    QVERIFY(!psw->isEnabled());
    // 001 holds 602, so that node of the tree starts checked.
    QVERIFY(tree->findNode(602)->checkState(0) == Qt::Checked);

    // Adding unlocks the identifier and the password edits.
    child<QPushButton>(form, QStringLiteral("btnAdd"))->click();
    QVERIFY(!id->isReadOnly());
    QVERIFY(psw->isEnabled());
    id->setText(QStringLiteral("021"));
    name->setText(QStringLiteral("仓管员"));
    psw->setText(QStringLiteral("k1"));
    psw2->setText(QStringLiteral("k1"));
    // a whole group by its node, and one single command
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QStringLiteral("库存管理"))
            tree->topLevelItem(i)->setCheckState(0, Qt::Checked);
    tree->findNode(201)->setCheckState(0, Qt::Checked);
    child<QPushButton>(form, QStringLiteral("btnSave"))->click();

    QCOMPARE(storedRights(db, QStringLiteral("021")),
             QStringLiteral("201\n301\n303\n304\n305\n306\n307\n308\n309\n310\n311"));
    QVERIFY(VerifyPassword(storedPsw(db, QStringLiteral("021")), QStringLiteral("k1")));
    QVERIFY(IsPasswordHash(storedPsw(db, QStringLiteral("021"))));
    // After the save the form stays on the new operator and clears the password edit.
    QCOMPARE(id->text(), QStringLiteral("021"));
    QVERIFY(psw->text().isEmpty());
    QCOMPARE(storedPsw(db, QStringLiteral("001")), adminPsw);

    // a code the tree does not offer survives an edit
    db.Exec(QStringLiteral("update operinfo set rights=:r where operid='021'"), {{"r", QStringLiteral("201\n9001")}});
    // Reloads the list and selects 021, so the tree shows its rights from the database.
    form.loadOperators(QStringLiteral("021"));
    tree->findNode(202)->setCheckState(0, Qt::Checked);
    QVERIFY(form.saveOperator());
    // The stored list merges the codes checked in the tree with 9001, which the tree cannot show
    // but the edit keeps.
    QCOMPARE(storedRights(db, QStringLiteral("021")), QStringLiteral("201\n202\n9001"));

    {
        BoxCatcher boxes;
        // deleteOperator asks one question first; the catcher answers Yes and the row goes.
        QVERIFY(form.deleteOperator());
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen[0].startsWith(QStringLiteral("question|")));
    }
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from operinfo where operid='021'")).toInt(), 0);

    // the logged-in operator cannot be removed from here
    form.loadOperators(QStringLiteral("001"));
    {
        BoxCatcher boxes;
        QVERIFY(!form.deleteOperator());
        // The first box is the question and the second is the error; value(1) yields an empty
        // string, not a crash, if that error never appears.
        QCOMPARE(boxes.seen.value(1), QStringLiteral("error|") + OperText::DeleteSelf);
    }
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from operinfo where operid='001'")).toInt(), 1);
}

void TstSysConf::sysLogForm()
{
    useDb(*m_t);
    TDBOperator &db = m_t->db();
    // Both lines are dated today because the form opens on today; other cases may have logged
    // today too, hence the at-least count.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    log(db, today + QStringLiteral(" 08:00:00"), QStringLiteral("001"), QStringLiteral("今天的100%记录"));
    log(db, today + QStringLiteral(" 09:00:00"), QStringLiteral("001"), QStringLiteral("今天的100元记录"));

    TSysLogFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = child<TDataGrid>(form, QStringLiteral("gridLog"));
    QVERIFY(grid->model()->recordCount() >= 2); // today's lines, the form opens on today

    child<QLineEdit>(form, QStringLiteral("edText"))->setText(QStringLiteral("100%"));
    // Return in the text edit runs the query. "100%" is matched literally, so only the first of
    // the two lines is found.
    QTest::keyClick(child<QLineEdit>(form, QStringLiteral("edText")), Qt::Key_Return);
    QCOMPARE(grid->model()->recordCount(), 1);
    QCOMPARE(grid->model()->text(0, QStringLiteral("context")), QStringLiteral("今天的100%记录"));
    // The operator's name comes from operinfo, where 001 is the administrator.
    QCOMPARE(grid->model()->text(0, QStringLiteral("opername")), QStringLiteral("系统管理员"));
}

void TstSysConf::clearDbForm()
{
    // Uses its own database, pointed to through useDb, so the form clears it and not m_t.
    TestDb t;
    useDb(t);
    fillBusinessData(t.db());
    const QString ini = AppPath() + QStringLiteral("setup.ini");
    // Rewrites setup.ini with only the backup folder, so each part below picks the folder the form
    // will use.
    auto backupTo = [&ini](const QString &dir) {
        return writeText(ini, QStringLiteral("[setup]\nDBBackDirectory=") + dir + u'\n');
    };
    TClearDBFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // declining the question does nothing at all, not even a backup
    const QString declined = m_appDir.path() + QStringLiteral("/declined");
    QVERIFY(backupTo(declined));
    {
        // Answering No makes clearDatabase() return false, creates no backup folder and leaves the
        // one sale in place.
        BoxCatcher boxes(false);
        QVERIFY(!form.clearDatabase());
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen[0].startsWith(QStringLiteral("question|")));
    }
    QVERIFY(!QFileInfo::exists(declined));
    QCOMPARE(count(t.db(), QStringLiteral("transinfo")), 1);

    // no backup, no clearing: a file stands where the backup folder should be made
    const QString blocker = m_appDir.path() + QStringLiteral("/not-a-folder");
    // A file now stands where the backup folder's parent must be, so the folder cannot be made.
    QVERIFY(writeText(blocker, QStringLiteral("x")));
    QVERIFY(backupTo(blocker + QStringLiteral("/sub")));
    // The spy is created before either run, so it sees both completions; takeFirst() removes each
    // one, so the next wait only counts a new one.
    QSignalSpy finished(&form, &TClearDBFrm::clearingFinished);
    {
        BoxCatcher boxes;
        // true here only means the clearing was started; the outcome arrives later through
        // clearingFinished.
        QVERIFY(form.clearDatabase());
        // The work ends asynchronously, so the check waits up to 60 seconds for the signal.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.takeFirst().at(0).toBool(), false);
        QCOMPARE(boxes.seen.size(), 2);
        // After the question, an error box reports the failed backup; no backup file is recorded
        // and the one sale and one log row are still there.
        QVERIFY(boxes.seen[1].startsWith(QStringLiteral("error|数据库备份失败，没有清理任何数据。")));
    }
    QVERIFY(form.lastBackupFile().isEmpty());
    QCOMPARE(count(t.db(), QStringLiteral("transinfo")), 1);
    QCOMPARE(count(t.db(), QStringLiteral("syslog")), 1);

    // with a backup written first, the records go
    QTemporaryDir backups;
    QVERIFY(backupTo(backups.path()));
    {
        BoxCatcher boxes;
        QVERIFY(form.clearDatabase());
        // the form stays responsive and refuses to close while the backup runs
        QVERIFY(form.isBusy());
        QVERIFY(!form.clearDatabase());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);
        QVERIFY(!form.isBusy());
        QCOMPARE(boxes.seen.size(), 2);
        QVERIFY(boxes.seen[1].startsWith(QStringLiteral("info|")));
    }
    // The backup lies in the configured folder, is named with the "-before-clear.fbk" ending and
    // is not empty; the sale is gone while the goods stay.
    QVERIFY(form.lastBackupFile().startsWith(backups.path() + u'/'));
    QVERIFY(form.lastBackupFile().endsWith(QStringLiteral("-before-clear.fbk")));
    QVERIFY(QFileInfo(form.lastBackupFile()).size() > 0);
    QCOMPARE(count(t.db(), QStringLiteral("transinfo")), 0);
    QCOMPARE(count(t.db(), QStringLiteral("goodsinfo")), 1);
    // Points the forms back at m_t for companyInfoForm.
    useDb(*m_t);
}

void TstSysConf::companyInfoForm()
{
    useDb(*m_t);
    TDBOperator &db = m_t->db();
    // Sets a known name and receipt line, so the form's initial text can be compared.
    SaveCompanyInfo(db, {QStringLiteral("老店名"), QString(), QString(), QStringLiteral("第一行")});
    TForm1 main; // the header shows the company name: it hears of the change at once
    TCompanyInfoSetFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *name = child<QLineEdit>(form, QStringLiteral("edCompanyName"));
    QCOMPARE(name->text(), QStringLiteral("老店名"));
    QCOMPARE(child<QPlainTextEdit>(form, QStringLiteral("edReceiptLines"))->toPlainText(), QStringLiteral("第一行"));

    name->clear();
    {
        BoxCatcher boxes;
        // An empty name makes save() return false after one warning box, and no event reaches the
        // host.
        QVERIFY(!form.save());
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("warning|请输入单位名称！")});
    }
    QCOMPARE(main.settingsChanged, 0);
    name->setText(QStringLiteral("新店名"));
    child<QLineEdit>(form, QStringLiteral("edTel"))->setText(QStringLiteral("123"));
    // The click saves and closes the dialog as accepted. The receipt lines keep their text because
    // they were not edited, and the host hears of the change exactly once.
    child<QPushButton>(form, QStringLiteral("btnSave"))->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const TCompanyInfo info = LoadCompanyInfo(db);
    QCOMPARE(info.name, QStringLiteral("新店名"));
    QCOMPARE(info.tel, QStringLiteral("123"));
    QCOMPARE(info.receiptLines, QStringLiteral("第一行"));
    QCOMPARE(main.settingsChanged, 1);
}

// QTEST_MAIN creates the application object that the widgets and the waits need. The moc include
// is required because TForm1 and TstSysConf declare Q_OBJECT inside this source file.
QTEST_MAIN(TstSysConf)
#include "tst_sysconf.moc"
