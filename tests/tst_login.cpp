/*
 * Drives the operator password code through Qt Test: the CheckLogin and ChangePassword functions,
 * the login throttles, and the login, lock-screen and password-change dialogs, all against one
 * test database. initTestCase redirects user QSettings into a temporary directory, installs the
 * in-memory password keeper, opens TestDb and points the default DBOperator() at its connection
 * before seeding operators. Tests share that database, m_keeper, the process-wide LoginThrottle()
 * and HostState().CurOperID. Because of this, each test resets the operator rows it uses with
 * setOperator and compares log counts as before/after differences. Dialog tests create a
 * BoxCatcher first and compare the "icon|title|text" records it collects.
 */
#include "LoginMemory.h"
#include "LoginRules.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pKernel.h"
#include "pLockSys.h"
#include "pLogin.h"
#include "pModPsw.h"
#include "pPassword.h"
#include "pPasswordTries.h"
#include "pSchema.h"
#include "pShift.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Registering the enums lets them serve as QTest data columns read back with QFETCH.
Q_DECLARE_METATYPE(LoginStatus)
Q_DECLARE_METATYPE(PswChangeStatus)

// One place that checks a password: tries `password` of operator 005 on `db`.
using PasswordPlace = std::function<TPasswordVerdict(TDBOperator &db, const QString &password)>;
// Registered so that a data row can carry a callable and one test body can run it for each
// password-checking place.
Q_DECLARE_METATYPE(PasswordPlace)

namespace {

// Success log text; loginLogRows matches it exactly, and a successful dialog login must add
// exactly one such row.
const QString LoginLogText = QStringLiteral("操作员登录系统！");

// Stands in for the desktop keyring.
class MemoryKeeper : public TPasswordKeeper {
public:
    // The last password written; nullopt means nothing is kept, and tests compare this field
    // directly after a dialog closes.
    std::optional<QString> secret;
    std::optional<QString> read() override { return secret; }
    // Always reports success, so the dialog takes its remembering path; NoKeeper is the failing
    // counterpart.
    bool write(const QString &s) override
    {
        secret = s;
        return true;
    }
    void remove() override { secret.reset(); }
};

// Answers every message box that comes up: notes "icon|title|text" and presses its button.
// The shared answerer, noting boxes the way these checks compare them.
// A machine without a keyring service.
class NoKeeper : public TPasswordKeeper {
public:
    // Reads nothing and refuses every write, which is what makes rememberWithoutKeyringSaysSo see
    // its warning box.
    std::optional<QString> read() override { return std::nullopt; }
    bool write(const QString &) override { return false; }
    void remove() override {}
};

// Presses Ok on each box and records it in the IconTitleText form, so seen holds strings such as
// "error|系统提示|…" that errorBox and the literal expectations match.
class BoxCatcher : public BoxAnswerer {
public:
    BoxCatcher() : BoxAnswerer(QMessageBox::Ok, IconTitleText) {}
};

// Expected record of an error box with the common title; errorBox("x") gives "error|系统提示|x".
QString errorBox(const QString &text) { return QStringLiteral("error|系统提示|") + text; }


// Key clicks only reach an active window, so each dialog is shown, asked to activate and waited on
// within QTest's default timeout; false turns into a QVERIFY failure at the caller.
bool showActive(QWidget &form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void checkLogin_data();
    void checkLogin();
    void legacyPasswordIsHashedAtLogin();
    void changePassword_data();
    void changePassword();
    void loginDialog();
    void loginDialogRefusals();
    void loginDialogRemembers();
    void throttleWaits_data();
    void throttleWaits();
    void failedLoginsLoggedAndSlowed();
    void everyPasswordCheckCountsInTheDatabase_data();
    void everyPasswordCheckCountsInTheDatabase();
    void rememberWithoutKeyringSaysSo();
    void lockScreen();
    void lockScreenOfRemovedOperator();
    void passwordForm();

private:
    void setOperator(const QString &id, const QString &name, const QString &storedPsw);
    int loginLogRows(const QString &operID);
    QString storedPsw(const QString &operID);

    // Created in initTestCase, so no helper may run before it; every query here goes through its
    // db().
    std::unique_ptr<TestDb> m_t;
    // Target of the redirected user settings; the remembered-login file is looked up under its
    // path.
    QTemporaryDir m_settingsDir;
    // Installed as the password keeper for the whole run; rememberWithoutKeyringSaysSo swaps in a
    // NoKeeper and puts this one back.
    MemoryKeeper m_keeper;
};

// Delete then insert, so each call resets the row: the password is stored exactly as given (plain
// text for legacy cases, HashPassword for hashed ones) and isdef is 0; columns not named, such as
// rights, are left to the table's defaults.
void TstLogin::setOperator(const QString &id, const QString &name, const QString &storedPsw)
{
    TDBOperator &db = m_t->db();
    db.Exec(QStringLiteral("delete from operinfo where operid=:id"), {{"id", id}});
    db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,isdef) values(:id,:nm,:pw,0)"),
            {{"id", id}, {"nm", name}, {"pw", storedPsw}});
}

// The database keeps rows across tests, so callers take this count before acting and compare the
// difference.
int TstLogin::loginLogRows(const QString &operID)
{
    return m_t->db()
        .Scalar(QStringLiteral("select count(*) from syslog where operid=:id and context=:tx"), {{"id", operID}, {"tx", LoginLogText}})
        .toInt();
}

// Raw psw column, used to see whether a login or change rewrote it as a hash.
QString TstLogin::storedPsw(const QString &operID)
{
    return m_t->db().Scalar(QStringLiteral("select psw from operinfo where operid=:id"), {{"id", operID}}).toString();
}

void TstLogin::initTestCase()
{
    // The directory must exist before QSettings is pointed at it.
    QVERIFY(m_settingsDir.isValid());
    // The remembered login must never land in the settings of the user running the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // The keeper must be in place before any dialog tries to remember a password.
    SetPasswordKeeper(&m_keeper);
    m_t = std::make_unique<TestDb>();
    // The dialogs use the default DBOperator(), so it must name TestDb's connection; that is why
    // this line comes after the database is created.
    DBOperator().setConnectionName(m_t->connectionName());
    setOperator(QStringLiteral("002"), QStringLiteral("收银员"), QStringLiteral("abc")); // older plain text
    setOperator(QStringLiteral("003"), QStringLiteral("无密码"), QString());
    // Leading, inner and trailing blanks, so the checks can show the password is never trimmed.
    setOperator(QStringLiteral("004"), QStringLiteral("空格"), HashPassword(QStringLiteral(" x y ")));
}

void TstLogin::cleanupTestCase()
{
    // The keeper pointer refers to a member, so it is cleared before the test object goes away.
    SetPasswordKeeper(nullptr);
}

// The identifier is trimmed (" 001  " logs in as 001) but the password is compared exactly: case,
// a trailing blank and an empty string all fail for 001. Operator 003 has no password, so only ""
// passes. A failure leaves loginID empty.
void TstLogin::checkLogin_data()
{
    QTest::addColumn<QString>("operID");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginStatus>("status");
    QTest::addColumn<QString>("loginID");

    const QString adm = QStringLiteral("001");
    QTest::newRow("right password") << adm << "admin" << LoginStatus::Ok << adm;
    QTest::newRow("identifier with blanks") << " 001  " << "admin" << LoginStatus::Ok << adm;
    QTest::newRow("case differs") << adm << "Admin" << LoginStatus::WrongPassword << QString();
    QTest::newRow("trailing blank typed") << adm << "admin " << LoginStatus::WrongPassword << QString();
    QTest::newRow("empty for a set password") << adm << "" << LoginStatus::WrongPassword << QString();
    QTest::newRow("blanks belong to the password") << "004" << " x y " << LoginStatus::Ok << "004";
    QTest::newRow("blanks not trimmed away") << "004" << "x y" << LoginStatus::WrongPassword << QString();
    QTest::newRow("unknown operator") << "999" << "admin" << LoginStatus::UnknownOperator << QString();
    QTest::newRow("empty identifier") << "" << "" << LoginStatus::UnknownOperator << QString();
    QTest::newRow("empty password allowed") << "003" << "" << LoginStatus::Ok << "003";
    QTest::newRow("empty password, text typed") << "003" << "x" << LoginStatus::WrongPassword << QString();
}

void TstLogin::checkLogin()
{
    QFETCH(QString, operID);
    QFETCH(QString, password);
    QFETCH(LoginStatus, status);
    QFETCH(QString, loginID);

    const LoginResult r = CheckLogin(m_t->db(), operID, password);
    QCOMPARE(r.status, status);
    QCOMPARE(r.operID, loginID);
    // Every successful login must leave a hash behind, including 003's empty password and 004's
    // blank-padded one.
    if (status == LoginStatus::Ok) {
        QVERIFY(!r.operName.isEmpty());
        QVERIFY(IsPasswordHash(storedPsw(loginID)));
    }
}

void TstLogin::legacyPasswordIsHashedAtLogin()
{
    // 005 starts with a plain-text value, as older data stored it.
    setOperator(QStringLiteral("005"), QStringLiteral("老数据"), QStringLiteral("旧口令abc"));
    const QString id = QStringLiteral("005");
    // a failed attempt leaves the old value alone
    QCOMPARE(CheckLogin(m_t->db(), id, QStringLiteral("旧口令abd")).status, LoginStatus::WrongPassword);
    QCOMPARE(storedPsw(id), QStringLiteral("旧口令abc"));

    // The right plain password is accepted and the row is rewritten as a hash on this login.
    QCOMPARE(CheckLogin(m_t->db(), id, QStringLiteral("旧口令abc")).status, LoginStatus::Ok);
    const QString hashed = storedPsw(id);
    QVERIFY(IsPasswordHash(hashed));
    // (the old password holds characters a hash text never has, so this cannot match by chance)
    QVERIFY(!hashed.contains(QStringLiteral("旧口令abc")));
    // from now on the hash answers, and it is not rewritten again
    QCOMPARE(CheckLogin(m_t->db(), id, QStringLiteral("旧口令abc")).status, LoginStatus::Ok);
    QCOMPARE(storedPsw(id), hashed);
    // the stored hash text itself is no password
    QCOMPARE(CheckLogin(m_t->db(), id, hashed).status, LoginStatus::WrongPassword);
}

// failsAfter must not log in after the call. A null worksAfter (QString()) skips the check that a
// password works, which only the unknown-operator row uses. The "wrong old checked first" row has
// both a wrong old password and a mismatched confirmation and expects WrongOldPassword, so the old
// password is checked first.
void TstLogin::changePassword_data()
{
    QTest::addColumn<QString>("operID");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldPw");
    QTest::addColumn<QString>("newPw");
    QTest::addColumn<QString>("confirmPw");
    QTest::addColumn<PswChangeStatus>("status");
    QTest::addColumn<QString>("worksAfter");
    QTest::addColumn<QString>("failsAfter");

    const QString id = QStringLiteral("006");
    const QString old = HashPassword(QStringLiteral("old"));
    QTest::newRow("changed") << id << old << "old" << "new" << "new" << PswChangeStatus::Done << "new" << "old";
    QTest::newRow("same value") << id << old << "old" << "old" << "old" << PswChangeStatus::Done << "old" << "new";
    QTest::newRow("empty new password") << id << old << "old" << "" << "" << PswChangeStatus::Done << "" << "old";
    QTest::newRow("older plain text") << id << "old" << "old" << "new" << "new" << PswChangeStatus::Done << "new"
                                      << "old";
    QTest::newRow("wrong old password") << id << old << "bad" << "new" << "new" << PswChangeStatus::WrongOldPassword
                                        << "old" << "new";
    QTest::newRow("wrong old checked first") << id << old << "bad" << "a" << "b"
                                             << PswChangeStatus::WrongOldPassword << "old" << "a";
    QTest::newRow("confirmation differs") << id << old << "old" << "new" << "neu" << PswChangeStatus::NotConfirmed
                                          << "old" << "new";
    QTest::newRow("unknown operator") << "999" << old << "" << "x" << "x" << PswChangeStatus::WrongOldPassword
                                      << QString() << "x";
}

void TstLogin::changePassword()
{
    QFETCH(QString, operID);
    QFETCH(QString, stored);
    QFETCH(QString, oldPw);
    QFETCH(QString, newPw);
    QFETCH(QString, confirmPw);
    QFETCH(PswChangeStatus, status);
    QFETCH(QString, worksAfter);
    QFETCH(QString, failsAfter);

    // Each row reinstalls 006 with its own stored value, because an earlier row may have changed
    // it; this happens even for the row that targets 999.
    setOperator(QStringLiteral("006"), QStringLiteral("改密"), stored);
    QCOMPARE(ChangePassword(m_t->db(), operID, oldPw, newPw, confirmPw), status);
    // A successful change stores a hash even when the row started from plain text or sets an empty
    // password.
    if (status == PswChangeStatus::Done)
        QVERIFY(IsPasswordHash(storedPsw(operID)));
    if (!worksAfter.isNull())
        QCOMPARE(CheckLogin(m_t->db(), operID, worksAfter).status, LoginStatus::Ok);
    QVERIFY(CheckLogin(m_t->db(), operID, failsAfter).status != LoginStatus::Ok);
    // The refused change for 999 must not have created that operator.
    QVERIFY(FindOperator(m_t->db(), QStringLiteral("999")) == std::nullopt);
}

void TstLogin::loginDialog()
{
    const int logsBefore = loginLogRows(QStringLiteral("001"));
    TLoginFrm f;
    QVERIFY(showActive(f));
    QCOMPARE(f.windowTitle(), QStringLiteral("系统登录"));
    auto *id = child<QLineEdit>(f, "txtOperID");
    auto *name = child<QLineEdit>(f, "txtOperName");
    auto *psw = child<QLineEdit>(f, "txtPsw");

    // Blanks around the identifier check that the dialog trims it too. Enter on the identifier
    // fills the name and moves focus to the password without closing the form.
    QTest::keyClicks(id, QStringLiteral(" 001 "));
    QTest::keyClick(id, Qt::Key_Return);
    QCOMPARE(name->text(), QStringLiteral("系统管理员"));
    QCOMPARE(f.focusWidget(), psw);
    QVERIFY(f.isVisible());

    // Enter in the password field submits the login.
    QTest::keyClicks(psw, QStringLiteral("admin"));
    QTest::keyClick(psw, Qt::Key_Return);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(!f.isVisible());
    QCOMPARE(f.property("LoginID").toString(), QStringLiteral("001"));
    QCOMPARE(f.property("LoginName").toString(), QStringLiteral("系统管理员"));
    // 001 is not created by setOperator here, so this flag comes from the database TestDb
    // provides.
    QCOMPARE(f.property("IsDefOper").toInt(), 1);
    QCOMPARE(loginLogRows(QStringLiteral("001")), logsBefore + 1);
}

void TstLogin::loginDialogRefusals()
{
    // Created before the form so that every box the form raises is answered and recorded.
    BoxCatcher boxes;
    const int logsBefore = loginLogRows(QStringLiteral("001"));
    TLoginFrm f;
    QVERIFY(showActive(f));
    auto *id = child<QLineEdit>(f, "txtOperID");
    auto *name = child<QLineEdit>(f, "txtOperName");
    auto *psw = child<QLineEdit>(f, "txtPsw");

    // a found name is cleared again by an identifier that does not exist
    QTest::keyClicks(id, QStringLiteral("001"));
    QTest::keyClick(id, Qt::Key_Return);
    QCOMPARE(name->text(), QStringLiteral("系统管理员"));
    id->setFocus();
    id->clear();
    QTest::keyClicks(id, QStringLiteral("999"));
    QTest::keyClick(id, Qt::Key_Return);
    QCOMPARE(name->text(), QString());
    QTest::keyClicks(psw, QStringLiteral("admin"));
    QTest::keyClick(psw, Qt::Key_Return);
    // An unknown identifier raises one error box, keeps the form open and sends focus back to the
    // identifier.
    QCOMPARE(boxes.seen, QStringList{errorBox(QStringLiteral("请输入正确的操作员编号！"))});
    QVERIFY(f.isVisible());
    QCOMPARE(f.focusWidget(), id);

    // The box may have taken activation, so the record is cleared and the form reactivated before
    // the next keys.
    boxes.seen.clear();
    QVERIFY(showActive(f));
    id->clear();
    QTest::keyClicks(id, QStringLiteral("001"));
    QTest::keyClick(id, Qt::Key_Return);
    psw->clear();
    // Wrong case: an error box, focus stays on the password, and no success row is logged.
    QTest::keyClicks(psw, QStringLiteral("Admin"));
    QTest::keyClick(psw, Qt::Key_Return);
    QCOMPARE(boxes.seen, QStringList{errorBox(QStringLiteral("操作员密码不正确！"))});
    QVERIFY(f.isVisible());
    QCOMPARE(f.focusWidget(), psw);
    QCOMPARE(loginLogRows(QStringLiteral("001")), logsBefore);

    // Escape gives up
    QVERIFY(showActive(f));
    // Escape rejects and hides the form.
    QTest::keyClick(psw, Qt::Key_Escape);
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QVERIFY(!f.isVisible());
}

void TstLogin::loginDialogRemembers()
{
    // Location of the remembered-login settings under the redirected user path.
    const QString settingsFile = m_settingsDir.path() + QStringLiteral("/vonalogin/login.conf");
    {
        TLoginFrm f;
        QVERIFY(showActive(f));
        QTest::keyClicks(child<QLineEdit>(f, "txtOperID"), QStringLiteral("001"));
        QTest::keyClick(child<QLineEdit>(f, "txtOperID"), Qt::Key_Return);
        QTest::keyClicks(child<QLineEdit>(f, "txtPsw"), QStringLiteral("admin"));
        // The later steps show that CheckBox2 decides whether the password goes to m_keeper and
        // CheckBox1 whether the identifier is remembered.
        child<QCheckBox>(f, "CheckBox1")->setChecked(true);
        child<QCheckBox>(f, "CheckBox2")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // The password ends up in the keeper only; the settings file holds the identifier and not the
    // password text.
    QCOMPARE(m_keeper.secret, std::optional<QString>(QStringLiteral("admin")));
    {
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("operid=001"));
        QVERIFY2(!text.contains("admin"), "the password must not be in the settings file");
    }
    {
        // the next start comes filled in with the focus on "登录"; Enter there logs in
        TLoginFrm f;
        QVERIFY(showActive(f));
        QCOMPARE(child<QLineEdit>(f, "txtOperID")->text(), QStringLiteral("001"));
        QCOMPARE(child<QLineEdit>(f, "txtOperName")->text(), QStringLiteral("系统管理员"));
        QCOMPARE(child<QLineEdit>(f, "txtPsw")->text(), QStringLiteral("admin"));
        QVERIFY(child<QCheckBox>(f, "CheckBox1")->isChecked());
        QVERIFY(child<QCheckBox>(f, "CheckBox2")->isChecked());
        auto *button = child<QPushButton>(f, "Button1");
        QCOMPARE(f.focusWidget(), button);
        // Logging in with CheckBox2 cleared removes the kept password, so the keeper's secret
        // becomes nullopt.
        child<QCheckBox>(f, "CheckBox2")->setChecked(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_keeper.secret, std::nullopt);
    {
        TLoginFrm f;
        QVERIFY(showActive(f));
        QCOMPARE(child<QLineEdit>(f, "txtOperID")->text(), QStringLiteral("001"));
        // With no kept password, the field starts empty and the focus is on it rather than on the
        // button.
        QCOMPARE(child<QLineEdit>(f, "txtPsw")->text(), QString());
        QVERIFY(!child<QCheckBox>(f, "CheckBox2")->isChecked());
        QCOMPARE(f.focusWidget(), child<QLineEdit>(f, "txtPsw"));
        // Clearing CheckBox1 as well forgets the identifier, so LoadRememberedLogin returns
        // nullopt for both parts.
        child<QCheckBox>(f, "CheckBox1")->setChecked(false);
        QTest::keyClicks(child<QLineEdit>(f, "txtPsw"), QStringLiteral("admin"));
        QTest::keyClick(child<QLineEdit>(f, "txtPsw"), Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    const TRememberedLogin kept = LoadRememberedLogin();
    QCOMPARE(kept.operID, std::nullopt);
    QCOMPARE(kept.password, std::nullopt);
}

// Failures are recorded 1 ms apart and the wait is measured from the last one. Free tries never
// wait, and the remaining part of the pause is rounded up to whole seconds. For example, 3500 ms
// into the pause the row expects 2.
void TstLogin::throttleWaits_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("sinceLastMs");
    QTest::addColumn<int>("wait");
    QTest::newRow("four in a row go on at once") << 4 << qint64(0) << 0;
    QTest::newRow("the fifth makes the next wait") << 5 << qint64(0) << TLoginThrottle::WaitSeconds;
    QTest::newRow("rounded up") << 5 << qint64(3500) << 2;
    QTest::newRow("waited long enough") << 5 << qint64(TLoginThrottle::WaitSeconds * 1000) << 0;
    QTest::newRow("still waits after more") << 9 << qint64(100) << TLoginThrottle::WaitSeconds;
}

void TstLogin::throttleWaits()
{
    QFETCH(int, failures);
    QFETCH(qint64, sinceLastMs);
    QFETCH(int, wait);
    TLoginThrottle t;
    // An arbitrary millisecond clock; failure i happens at start + i, so last is the time of the
    // final failure.
    const qint64 start = 1'000'000;
    for (int i = 0; i < failures; ++i)
        t.failed(start + i);
    const qint64 last = start + failures - 1;
    QCOMPARE(t.secondsToWait(last + sinceLastMs), wait);
    // A success ends the run, so the same instant no longer waits.
    t.succeeded();
    QCOMPARE(t.secondsToWait(last + sinceLastMs), 0);
}

// The login, the lock screen, the stand-in unlock, the handover and the password change all
// count wrong passwords on the operator's row: each failure is logged, and after the free tries
// the next one waits, also on another attachment (another workstation, or the program started
// again); a right password after the pause ends the run.
void TstLogin::everyPasswordCheckCountsInTheDatabase_data()
{
    QTest::addColumn<PasswordPlace>("place");
    QTest::addColumn<QString>("logText");
    // Turns a place's own result into a verdict: ok wins, otherwise wait or wrong.
    const auto verdictOf = [](bool ok, bool wait) {
        return ok ? TPasswordVerdict::Ok : wait ? TPasswordVerdict::Wait : TPasswordVerdict::Wrong;
    };
    QTest::newRow("login") << PasswordPlace([](TDBOperator &db, const QString &pw) {
        const LoginStatus st = CheckLogin(db, QStringLiteral("005"), pw).status;
        return st == LoginStatus::Ok ? TPasswordVerdict::Ok
               : st == LoginStatus::MustWait ? TPasswordVerdict::Wait : TPasswordVerdict::Wrong;
    }) << QStringLiteral("登录失败：操作员密码不正确");
    QTest::newRow("lock screen") << PasswordPlace([](TDBOperator &db, const QString &pw) {
        // The lock screen compares against the value it read when it opened, so the stored text is
        // fetched first and passed in.
        const QString stored = db.Scalar(QStringLiteral("select psw from operinfo where operid='005'")).toString();
        return CheckUnlock(db, QStringLiteral("005"), stored, pw).Verdict;
    }) << QStringLiteral("解锁失败：操作员密码不正确");
    QTest::newRow("stand-in unlock") << PasswordPlace([verdictOf](TDBOperator &db, const QString &pw) {
        const StandInUnlock r = CheckStandInUnlock(db, QStringLiteral("005"), pw, QStringLiteral("077"));
        return verdictOf(r == StandInUnlock::Ok, r == StandInUnlock::MustWait);
    }) << QStringLiteral("代为解锁失败：操作员密码不正确");
    QTest::newRow("shift handover") << PasswordPlace([verdictOf](TDBOperator &db, const QString &pw) {
        const std::optional<TRefusal> r = CheckHandover(db, QStringLiteral("005"), pw);
        // The handover result has no wait status, so a refusal whose message contains "等待" counts
        // as a wait.
        return verdictOf(!r, r && r->message.contains(QStringLiteral("等待")));
    }) << QStringLiteral("交班失败：操作员密码不正确");
    QTest::newRow("password change") << PasswordPlace([verdictOf](TDBOperator &db, const QString &pw) {
        // The new password and its confirmation are equal, so the result depends only on the old
        // password given.
        const PswChangeStatus r = ChangePassword(db, QStringLiteral("005"), pw, QStringLiteral("right"), QStringLiteral("right"));
        return verdictOf(r == PswChangeStatus::Done, r == PswChangeStatus::MustWait);
    }) << QStringLiteral("修改密码失败：操作员密码不正确");
}

void TstLogin::everyPasswordCheckCountsInTheDatabase()
{
    QFETCH(PasswordPlace, place);
    QFETCH(QString, logText);
    TDBOperator &db = m_t->db();
    setOperator(QStringLiteral("005"), QStringLiteral("店长"), HashPassword(QStringLiteral("right")));
    db.Exec(QStringLiteral("update operinfo set rights='602' where operid='005'"));
    // Counts rows carrying this place's exact failure text for 005.
    const auto logged = [&db, &logText] {
        return db.Scalar(QStringLiteral("select count(*) from syslog where operid='005' and context=:tx"), {{"tx", logText}}).toInt();
    };
    const int before = logged();
    // Each free try is refused as wrong and logged once.
    for (int i = 0; i < PasswordFreeTries; ++i)
        QCOMPARE(place(db, QStringLiteral("guess%1").arg(i)), TPasswordVerdict::Wrong);
    QCOMPARE(logged(), before + PasswordFreeTries);

    // another attachment: the run is the operator's, not the process's
    const QString second = QStringLiteral("second-attachment");
    // A second connection to the same database file stands for another workstation. The failure
    // count it reads is stored in operinfo, so it sees the run built up through the first
    // connection.
    OpenDatabase(second, m_t->path());
    TDBOperator other;
    other.setConnectionName(second);
    QCOMPARE(other.Scalar(QStringLiteral("select pswfailures from operinfo where operid='005'")).toInt(), PasswordFreeTries);
    // Even the right password must wait, and the waiting try adds no log row.
    QCOMPARE(place(other, QStringLiteral("right")), TPasswordVerdict::Wait); // not compared, not logged
    QVERIFY(PasswordSecondsToWait(other, QStringLiteral("005")) > 0);
    QCOMPARE(logged(), before + PasswordFreeTries);

    // the pause over, the right password goes through and ends the run
    other.Exec(QStringLiteral("update operinfo set pswfailedat=dateadd(-%1 second to current_timestamp) where operid='005'")
                   .arg(PasswordWaitSeconds));
    QCOMPARE(place(other, QStringLiteral("right")), TPasswordVerdict::Ok);
    // The successful check resets the stored failure count to zero.
    QCOMPARE(other.Scalar(QStringLiteral("select pswfailures from operinfo where operid='005'")).toInt(), 0);
    CloseDatabase(second);
}

void TstLogin::failedLoginsLoggedAndSlowed()
{
    // The dialog's throttle is process-wide, so failures left by earlier tests are cleared first.
    LoginThrottle().succeeded();
    BoxCatcher boxes;
    // Counts every failure row for an identifier by prefix, covering both wrong-password and
    // unknown-operator texts.
    const auto failures = [this](const QString &id) {
        return m_t->db()
            .Scalar(QStringLiteral("select count(*) from syslog where operid=:id and context starting with :tx"),
                    {{"id", id}, {"tx", QStringLiteral("登录失败")}})
            .toInt();
    };
    const int wrongBefore = failures(QStringLiteral("001"));
    const int unknownBefore = failures(QStringLiteral("999"));
    TLoginFrm f;
    QVERIFY(showActive(f));
    auto *id = child<QLineEdit>(f, "txtOperID");
    auto *psw = child<QLineEdit>(f, "txtPsw");
    const auto attempt = [&](const QString &who, const QString &password) {
        QVERIFY(showActive(f));
        id->clear();
        QTest::keyClicks(id, who);
        QTest::keyClick(id, Qt::Key_Return);
        psw->clear();
        QTest::keyClicks(psw, password);
        QTest::keyClick(psw, Qt::Key_Return);
    };
    // One unknown-operator try plus FreeTries - 1 wrong guesses makes FreeTries failures for the
    // throttle. The test therefore expects this throttle to count tries in the dialog regardless
    // of which operator was typed.
    attempt(QStringLiteral("999"), QStringLiteral("admin"));
    for (int i = 0; i < TLoginThrottle::FreeTries - 1; ++i)
        attempt(QStringLiteral("001"), QStringLiteral("guess%1").arg(i));
    QCOMPARE(failures(QStringLiteral("001")), wrongBefore + TLoginThrottle::FreeTries - 1);
    QCOMPARE(failures(QStringLiteral("999")), unknownBefore + 1);
    // Each failed try raised one box.
    QCOMPARE(boxes.seen.size(), TLoginThrottle::FreeTries);

    // The next try, even with the right password, waits; it is not checked, so not logged.
    boxes.seen.clear();
    // The right password is refused with the too-many-failures warning and is not checked.
    attempt(QStringLiteral("001"), QStringLiteral("admin"));
    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY2(boxes.seen.first().startsWith(QStringLiteral("warning|系统提示|登录失败次数过多")), qPrintable(boxes.seen.first()));
    QVERIFY(f.isVisible());
    // The form stays open, so its result keeps its initial Rejected value.
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(failures(QStringLiteral("001")), wrongBefore + TLoginThrottle::FreeTries - 1);
    // Clears the throttle again so that later dialog tests are not made to wait.
    LoginThrottle().succeeded();
}

void TstLogin::rememberWithoutKeyringSaysSo()
{
    LoginThrottle().succeeded();
    NoKeeper none;
    // A keeper that refuses to store, installed for this test only.
    SetPasswordKeeper(&none);
    BoxCatcher boxes;
    {
        TLoginFrm f;
        QVERIFY(showActive(f));
        QTest::keyClicks(child<QLineEdit>(f, "txtOperID"), QStringLiteral("001"));
        QTest::keyClick(child<QLineEdit>(f, "txtOperID"), Qt::Key_Return);
        QTest::keyClicks(child<QLineEdit>(f, "txtPsw"), QStringLiteral("admin"));
        child<QCheckBox>(f, "CheckBox2")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // Restored before the comparisons, so a failing comparison returns with m_keeper installed
    // again rather than a local that goes out of scope.
    SetPasswordKeeper(&m_keeper);
    QCOMPARE(boxes.seen,
             QStringList{QStringLiteral("warning|系统提示|本机没有可用的密钥环，无法记住密码，下次登录时请重新输入。")});
    // Nothing was remembered as the password.
    QCOMPARE(LoadRememberedLogin().password, std::nullopt);
}

void TstLogin::lockScreen()
{
    setOperator(QStringLiteral("007"), QStringLiteral("锁屏员"), HashPassword(QStringLiteral("lockpw")));
    // The lock screen takes the operator it shows from the host state.
    HostState().CurOperID = QStringLiteral("007");
    BoxCatcher boxes;
    QWidget work; // the main window with the operator's work
    work.setWindowTitle(QStringLiteral("主窗口"));
    work.show();
    // The main window must be on screen so the test can show that locking hides it and unlocking
    // brings it back.
    QVERIFY(QTest::qWaitForWindowExposed(&work));
    TLockSysFrm f(&work);
    QVERIFY(showActive(f));
    QVERIFY(!work.isVisible()); // nothing readable behind the lock
    QCOMPARE(child<QLineEdit>(f, "LumLabeledEdit5")->text(), QStringLiteral("007"));
    QCOMPARE(child<QLineEdit>(f, "LumLabeledEdit1")->text(), QStringLiteral("锁屏员"));
    auto *psw = child<QLineEdit>(f, "LumLabeledEdit2");
    auto *button = child<QPushButton>(f, "Button1");

    // Neither Escape nor close() dismisses the lock; close() returns false.
    QTest::keyClick(psw, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());

    // a change made elsewhere after the screen opened is not seen
    m_t->db().Exec(QStringLiteral("update operinfo set psw=:p where operid='007'"), {{"p", HashPassword(QStringLiteral("other"))}});
    QTest::keyClicks(psw, QStringLiteral("other"));
    QTest::keyClick(psw, Qt::Key_Return); // Enter on the password tries at once
    QCOMPARE(boxes.seen, QStringList{errorBox(QStringLiteral("密码不正确，请重新输入！"))});
    QVERIFY(f.isVisible());
    QCOMPARE(f.focusWidget(), psw);
    // Because the wrong text is left selected, the next key clicks replace it, so "lockpw" arrives
    // alone.
    QCOMPARE(psw->selectedText(), QStringLiteral("other")); // selected for retyping

    QVERIFY(!work.isVisible());
    QTest::keyClicks(psw, QStringLiteral("lockpw"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(!f.isVisible());
    QVERIFY(work.isVisible()); // back on unlock
}

void TstLogin::lockScreenOfRemovedOperator()
{
    // The operator's row is gone: an empty password unlocks nothing, an operator without the
    // operator-management right cannot stand in, one with it unlocks with their own password
    // and the stand-in is logged under that operator.
    setOperator(QStringLiteral("031"), QStringLiteral("收银员"), HashPassword(QStringLiteral("c1")));
    setOperator(QStringLiteral("032"), QStringLiteral("店长"), HashPassword(QStringLiteral("m1")));
    // A multi-line rights value that includes 602, the right that allows standing in.
    m_t->db().Exec(QStringLiteral("update operinfo set rights=:r where operid='032'"), {{"r", QStringLiteral("101\n602")}});
    m_t->db().Exec(QStringLiteral("update operinfo set rights=:r where operid='031'"), {{"r", QStringLiteral("206")}});
    // 066 has no operator row, which puts the screen into its removed-operator mode.
    HostState().CurOperID = QStringLiteral("066");
    BoxCatcher boxes;
    TLockSysFrm f;
    QVERIFY(showActive(f));
    auto *number = child<QLineEdit>(f, "LumLabeledEdit5");
    auto *psw = child<QLineEdit>(f, "LumLabeledEdit2");
    // With no known operator, the number field is editable and takes the focus.
    QVERIFY(!number->isReadOnly());
    QCOMPARE(f.focusWidget(), number);
    // Pressing the button with no number typed raises the first expected box.
    QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
    // Typing the number is enough to fill the name, without Enter.
    QTest::keyClicks(number, QStringLiteral("031"));
    QCOMPARE(child<QLineEdit>(f, "LumLabeledEdit1")->text(), QStringLiteral("收银员"));
    QTest::keyClicks(psw, QStringLiteral("c1"));
    QTest::keyClick(psw, Qt::Key_Return);
    // Selecting all makes the typed number replace 031.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("032"));
    psw->clear();
    QTest::keyClicks(psw, QStringLiteral("wrong"));
    QTest::keyClick(psw, Qt::Key_Return);
    QCOMPARE(boxes.seen, (QStringList{errorBox(QStringLiteral("请输入正确的操作员编号！")),
                                      errorBox(QStringLiteral("该操作员没有操作员管理权限，不能代为解锁！")),
                                      errorBox(QStringLiteral("密码不正确，请重新输入！"))}));
    QVERIFY(f.isVisible());
    QVERIFY(f.result() != int(QDialog::Accepted));
    // The wrong password was left selected after the third box, so typing replaces it.
    QTest::keyClicks(psw, QStringLiteral("m1"));
    QTest::keyClick(psw, Qt::Key_Return);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(m_t->db().Scalar(QStringLiteral("select count(*) from syslog where operid='032' and context like '%066%'")).toInt(), 1);
}

void TstLogin::passwordForm()
{
    setOperator(QStringLiteral("008"), QStringLiteral("张三"), HashPassword(QStringLiteral("p1")));
    // The form shows the current operator's identifier.
    HostState().CurOperID = QStringLiteral("008");
    BoxCatcher boxes;
    {
        TModPswFrm f;
        f.setProperty("OperName", QStringLiteral("张三"));
        QVERIFY(showActive(f));
        QCOMPARE(f.windowTitle(), QStringLiteral("密码修改"));
        QCOMPARE(child<QLineEdit>(f, "LumLabeledEdit5")->text(), QStringLiteral("008"));
        QCOMPARE(child<QLineEdit>(f, "LumLabeledEdit1")->text(), QStringLiteral("张三"));
        auto *oldPw = child<QLineEdit>(f, "LumLabeledEdit2");
        QCOMPARE(f.focusWidget(), oldPw);
        QTest::keyClicks(oldPw, QStringLiteral("p1"));
        // Enter on the old password moves the focus on, so the next typing goes to whichever field
        // has the focus. That puts p2 in the new password and p3 in the confirmation, as the next
        // check confirms.
        QTest::keyClick(oldPw, Qt::Key_Return);
        QTest::keyClicks(f.focusWidget(), QStringLiteral("p2"));
        QTest::keyClick(f.focusWidget(), Qt::Key_Return);
        QTest::keyClicks(f.focusWidget(), QStringLiteral("p3"));
        QCOMPARE(child<QLineEdit>(f, "LumLabeledEdit4")->text(), QStringLiteral("p3"));
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        // A confirmation mismatch leaves the form open, sends focus back to the new-password field
        // and leaves p1 still valid.
        QCOMPARE(boxes.seen, QStringList{errorBox(QStringLiteral("对不起，新密码不一致！"))});
        QVERIFY(f.isVisible());
        QCOMPARE(f.focusWidget(), child<QLineEdit>(f, "LumLabeledEdit3"));
        QCOMPARE(CheckLogin(m_t->db(), QStringLiteral("008"), QStringLiteral("p1")).status, LoginStatus::Ok);

        boxes.seen.clear();
        // Once the confirmation matches, the change completes with an info box and an Accepted
        // result, and p2 then logs in.
        child<QLineEdit>(f, "LumLabeledEdit4")->setText(QStringLiteral("p2"));
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("info|系统提示|密码修改完成！")});
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(CheckLogin(m_t->db(), QStringLiteral("008"), QStringLiteral("p2")).status, LoginStatus::Ok);
    }
    {
        // Escape leaves the password as it is
        TModPswFrm f;
        QVERIFY(showActive(f));
        QTest::keyClicks(child<QLineEdit>(f, "LumLabeledEdit2"), QStringLiteral("p2"));
        QTest::keyClick(child<QLineEdit>(f, "LumLabeledEdit2"), Qt::Key_Escape);
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(CheckLogin(m_t->db(), QStringLiteral("008"), QStringLiteral("p2")).status, LoginStatus::Ok);
    }
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
