// The main window: the dispatcher over the command catalogue, rights on every show and at
// every route to a command, the status bar, the 0x500/0x501 notifications, the plug-in listing, the embedded front counter and the
// exit with its refusal and its backup.
#include "TestDb.h"
#include "pBackup.h"
#include "pCommandCatalog.h"
#include "pCommon.h"
#include "FormTest.h"
#include "pFirstRun.h"
#include "pKernel.h"
#include "pMainFrm.h"
#include "pMainPages.h"
#include "pModuleTable.h"
#include "pSplash.h"
#include "pSysConfCls.h"
#include "pVonaEvents.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

namespace {

// One record per form shown as its own window. The fields copy the properties the main window set
// before the show, so tests can compare the key, class and Tag with the catalogue row. A property
// that was never set stays an invalid QVariant, so toString() gives an empty string and toInt()
// gives 0.
struct Opened {
    QString key;
    QString className;
    int tag = 0;
    QVariant operName;
    QVariant iAuto;
    QVariant strFile;
    QVariant iDetach;
};
// Filled by every probe form and cleared by init() before each test function and data row, so a
// count such as size() == 1 covers only the current test.
QList<Opened> g_opened;

} // namespace

// Stands in for every form of the other libraries: notes how it was opened and closes again.
class TProbeForm : public QDialog {
    Q_OBJECT
public:
    // Keeps the key and class name the form factory was called with, so the record shows what the
    // window asked for.
    TProbeForm(const QString &key, const QString &className)
        : m_key(key)
        , m_class(className)
    {
    }

protected:
    // Records the form only when it is shown as a top-level window, so the embedded counter never
    // appears in g_opened. The form then closes itself.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        if (!isWindow()) // embedded in the main window: stays
            return;
        g_opened << Opened{m_key, m_class, property("Tag").toInt(), property("OperName"), property("iAuto"),
                           property("StrFile"), property("iDetach")};
        // The close is queued for the next event-loop turn, so the show finishes before done(0)
        // ends the form.
        QTimer::singleShot(0, this, [this] { done(0); });
    }

private:
    QString m_key;
    QString m_class;
};

// The front counter, found by the main window through its class name.
class TPosSaleFrm : public TProbeForm {
    Q_OBJECT
public:
    using TProbeForm::TProbeForm;
    // Static, so every counter instance gives the same answer that the test sets. init() puts it
    // back to false.
    static inline bool unsaved = false;

protected:
    // Answers the main window's unsaved-sale query by writing the answer into the event itself.
    // Returning true marks the event handled so it goes no further.
    bool event(QEvent *e) override
    {
        if (e->type() == VonaUnsavedSaleQuery) {
            static_cast<TVonaEvent *>(e)->result = unsaved ? VonaUnsavedSaleAnswer : 0;
            return true;
        }
        return TProbeForm::event(e);
    }
};

// Answers every message box that comes up, keeping its text.
class BoxCatcher {
public:
    // Every 20 ms it checks the active modal widget. If that widget is a message box, it keeps the
    // box's text and closes the box with the given button. A modal box runs its own event loop, so
    // the timer keeps firing while the box is open. The timer stops when the catcher is destroyed,
    // so a block scope limits which boxes get answered.
    explicit BoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(answer);
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Every code of the catalogue, as an operator granted everything holds them.
QStringList allRights()
{
    // Codes are stored as decimal strings because OperRights holds them in that form.
    QStringList rights;
    for (int code : AllCommandCodes())
        rights << QString::number(code);
    return rights;
}

// One window serves every test. init() resets the settings, rights and clock that tests change,
// and slots run in declaration order, which the last test relies on.
class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    std::unique_ptr<TForm1> win;
    // init() sets this folder as the backup folder. The expected backup file paths are built from
    // it.
    const QString backupDir = QStringLiteral("/srv/vona/dbbak");

public:
    // Set in the constructor, so it is in place before initTestCase() creates the window.
    TestMainWindow()
    {
        // before the kernel objects exist: the window lists the plug-ins of this folder
        qputenv("VONA_APPPATH", QByteArrayLiteral(MAINWINDOW_APP));
    }

private:
    // Searches only one level: the top-level menu with the given title, then its items by text. It
    // returns nullptr when nothing matches, so callers check with QVERIFY before use.
    QAction *menuItem(const QString &menuTitle, const QString &caption) const
    {
        for (QAction *top : win->menuBar()->actions())
            if (top->menu() && top->text() == menuTitle)
                for (QAction *a : top->menu()->actions())
                    if (a->text() == caption)
                        return a;
        return nullptr;
    }

    // Pages are indexed in navigation order, 0 to 5, as navigationAndStatusPanels checks.
    QToolButton *pageButton(int page, const QString &caption) const { return win->pages().at(page)->button(caption); }

private slots:
    void initTestCase()
    {
        // The window is hidden, shown and closed many times. Without this, closing the last window
        // would quit the application part-way through the run.
        QApplication::setQuitOnLastWindowClosed(false);
        // Removes any setup.ini from an earlier run, so the notifications test starts from the
        // default workstation flag.
        QFile::remove(AppPath() + QStringLiteral("setup.ini"));
        t = std::make_unique<TestDb>();
        // The database operator must use the test connection before the window is created.
        DBOperator().setConnectionName(t->connectionName());
        // Logs in operator 001 with every right. refusalLines and exitIsLogged count syslog rows
        // for this operator id.
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("管理员");
        HostState().OperRights = allRights();
        HostState().RightsLoaded = true;
        win = std::make_unique<TForm1>();
        win->setFormFactory([](const QString &key, const QString &cls) -> QDialog * {
            if (cls == u"TPosSaleFrm")
                return new TPosSaleFrm(key, cls);
            return new TProbeForm(key, cls);
        });
    }

    void init()
    {
        // Resets everything a test may change: the counter is not embedded and not opened on show,
        // exit index 0 means no backup on exit, the backup folder is set, and all rights are
        // granted.
        g_opened.clear();
        SysConf().setPosWindowEmbed(false);
        SysConf().setOpenInEmbed(false);
        SysConf().setSysExitIdx(0);
        SysConf().setDBBackDirectory(backupDir);
        TPosSaleFrm::unsaved = false;
        HostState().OperRights = allRights();
        HostState().RightsLoaded = true;
        // Puts back the real clock, because several tests fix it to a set time.
        win->setClock([] { return QDateTime::currentDateTime(); });
        win->show();
    }

    void cleanupTestCase()
    {
        // Destroys the window while the QApplication still exists.
        win.reset();
    }

    // One data row per form command, named by its code.
    void commandTable_data()
    {
        QTest::addColumn<int>("code");
        for (const TCommandRow &r : FormCommands())
            QTest::addRow("%d", r.Code) << r.Code;
    }

    // Every form command opens its catalogue row's class of its library with its Tag.
    void commandTable()
    {
        // Each code must open exactly one form, with the key, class and Tag of its catalogue row.
        QFETCH(int, code);
        const TCommandRow *c = FindCommandRow(code);
        QVERIFY(c);
        win->Dispatch(code);
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened[0].key, c->ModuleKey);
        QCOMPARE(g_opened[0].className, c->FormClass);
        QCOMPARE(g_opened[0].tag, c->OpenTag);
        // the password form learns whose password it changes by name
        QCOMPARE(g_opened[0].operName.toString(), code == 61 ? QStringLiteral("管理员") : QString());
    }

    // Codes outside the catalogue and the coded buttons of forms open nothing; the backup and
    // restore codes open the database tool in their modes.
    void codesOutsideTheTableDoNothing()
    {
        // None of these codes should open a form. Each one is checked on its own, so a failure
        // names the code.
        for (int code : {0, 99, 100, 110, 207, 217, 302, 407, 611, 2003, 9999}) {
            win->Dispatch(code);
            QVERIFY2(g_opened.isEmpty(), qPrintable(QString::number(code)));
        }
        // Backup and restore open the same tool. Only the Tag differs: 0 for backup, 1 for
        // restore.
        win->Dispatch(BackupCommand);
        win->Dispatch(RestoreCommand);
        QCOMPARE(g_opened.size(), 2);
        QCOMPARE(g_opened[0].className, QStringLiteral("TfrmDBBackRestore"));
        QCOMPARE(g_opened[0].tag, 0);
        QCOMPARE(g_opened[1].tag, 1);
    }

    // Buttons and menu items reach the dispatcher with their own codes; the items with handlers
    // of their own open what they name.
    void controlsOpenTheirForms_data()
    {
        // A numeric "where" is a page index. Any other text is a menu title.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("tag");
        QTest::newRow("page purchase") << "0" << "采购进货" << "业务处理" << "TStockFrm" << 1;
        QTest::newRow("page purchase return") << "0" << "采购退货" << "业务处理" << "TStockFrm" << -1;
        QTest::newRow("page storage query") << "1" << "库存盘点查询" << "业务处理" << "TOtherStorageBDQueryFrm" << 1;
        QTest::newRow("page member fill list") << "2" << "会员充值明细" << "会员管理" << "TMemFillRptFrm" << 0;
        QTest::newRow("page batch cards") << "3" << "批量制卡" << "会员管理" << "TMemBatchAddFrm" << 0;
        QTest::newRow("page barcodes") << "4" << "打印商品条码" << "基础资料" << "TPrintBarcodeFrm" << 0;
        QTest::newRow("page lock") << "5" << "系统锁定" << "系统登录" << "TLockSysFrm" << 0;
        QTest::newRow("page password") << "5" << "密码修改" << "系统登录" << "TModPswFrm" << 0;
        QTest::newRow("menu other expense") << "业务处理" << "其它支出" << "业务处理" << "TOtherIOFrm" << -1;
        QTest::newRow("menu split query") << "库存管理" << "拆分组装查询" << "业务处理" << "TOtherStorageBDQueryFrm" << 3;
        QTest::newRow("menu shift log") << "查询统计" << "交班记录查询" << "业务处理" << "TOperShiftLogFrm" << 0;
        QTest::newRow("menu backup") << "系统设置" << "数据库备份" << "数据库工具" << "TfrmDBBackRestore" << 0;
        QTest::newRow("menu restore") << "系统设置" << "数据库恢复" << "数据库工具" << "TfrmDBBackRestore" << 1;
        QTest::newRow("menu lock") << "系统设置" << "系统锁定" << "系统登录" << "TLockSysFrm" << 0;
        QTest::newRow("menu promotion") << "系统设置" << "促销设置" << "促销管理" << "TProMngFrm" << 0;
    }

    void controlsOpenTheirForms()
    {
        QFETCH(QString, where);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        QFETCH(QString, className);
        QFETCH(int, tag);
        bool isPage = false;
        // toInt() with the ok flag picks the route. For example, "0" gives page 0, while a menu
        // title fails to convert and takes the menu branch.
        const int page = where.toInt(&isPage);
        if (isPage) {
            QToolButton *b = pageButton(page, caption);
            QVERIFY(b);
            // The control is enabled first, because a disabled control would ignore the click or
            // trigger.
            b->setEnabled(true);
            b->click();
        } else {
            QAction *a = menuItem(where, caption);
            QVERIFY(a);
            a->setEnabled(true);
            a->trigger();
        }
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened[0].key, key);
        QCOMPARE(g_opened[0].className, className);
        QCOMPARE(g_opened[0].tag, tag);
    }

    // Every coded control is a command of the catalogue.
    void everyCodeIsKnown()
    {
        // Looks at every QAction and QToolButton with a non-zero Tag. Each Tag must be a catalogue
        // command that is not of Button kind.
        int coded = 0;
        for (QObject *o : win->findChildren<QObject *>()) {
            const int code = o->property("Tag").toInt();
            if (!(qobject_cast<QAction *>(o) || qobject_cast<QToolButton *>(o)) || code == 0)
                continue;
            ++coded;
            const TCommandRow *row = FindCommandRow(code);
            QVERIFY2(row && row->Kind != TCommandKind::Button, qPrintable(QString::number(code)));
        }
        // Requiring more than 100 coded controls stops the test from passing just because none
        // were found.
        QVERIFY(coded > 100);
    }

    // Rights are applied each time the window is shown, so each hide() and show() pair makes the
    // window read the rights again.
    void rightsOnEveryShow()
    {
        THostState &hs = HostState();
        // This set lacks the purchase right and the plug-in right, so those controls must end up
        // disabled.
        hs.OperRights = {QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("605")};
        win->hide();
        win->show();
        QAction *purchase = menuItem(QStringLiteral("业务处理"), QStringLiteral("采购进货"));
        QToolButton *purchaseButton = pageButton(0, QStringLiteral("采购进货"));
        QVERIFY(purchase && purchaseButton);
        QVERIFY(!purchase->isEnabled());
        QVERIFY(!purchaseButton->isEnabled());
        QVERIFY(menuItem(QStringLiteral("业务处理"), QStringLiteral("采购退货"))->isEnabled());
        QVERIFY(menuItem(QStringLiteral("系统设置"), QStringLiteral("数据库备份"))->isEnabled());
        QVERIFY(!menuItem(QStringLiteral("系统设置"), QStringLiteral("数据库恢复"))->isEnabled());
        QVERIFY(!win->pluginMenu()->menuAction()->isEnabled());
        // below 100 or without a code: for everybody
        QVERIFY(menuItem(QStringLiteral("系统设置"), QStringLiteral("修改密码"))->isEnabled());
        QVERIFY(pageButton(5, QStringLiteral("密码修改"))->isEnabled());
        QVERIFY(menuItem(QStringLiteral("系统设置"), QStringLiteral("系统锁定"))->isEnabled());
        QVERIFY(pageButton(5, QStringLiteral("系统锁定"))->isEnabled());
        QVERIFY(menuItem(QStringLiteral("系统设置"), QStringLiteral("重新登录"))->isEnabled());

        // another operator after a re-login: the next show applies the new rights
        hs.OperRights = {QStringLiteral("201"), QStringLiteral("611")};
        win->hide();
        win->show();
        QVERIFY(purchase->isEnabled());
        QVERIFY(purchaseButton->isEnabled());
        QVERIFY(!menuItem(QStringLiteral("业务处理"), QStringLiteral("采购退货"))->isEnabled());
        QVERIFY(win->pluginMenu()->menuAction()->isEnabled());

        // the operator's row has gone: nothing coded is allowed
        hs.RightsLoaded = false;
        win->hide();
        win->show();
        QVERIFY(!purchase->isEnabled());
        QVERIFY(pageButton(5, QStringLiteral("密码修改"))->isEnabled());
        // Puts the flag back. init() refills the rights for the next test.
        hs.RightsLoaded = true;
        hs.OperRights.clear();
    }

    // Counts syslog rows for operator 001 whose text starts with the given prefix. The default
    // prefix matches any refusal. Passing a full logged line counts only that route's entry.
    int refusalLines(const QString &text = QStringLiteral("无权使用"))
    {
        return t->db()
            .Scalar(QStringLiteral("select count(*) from syslog where operid=:op and context starting with :ct"),
                    {{"op", QStringLiteral("001")}, {"ct", text}})
            .toInt();
    }

    // An operator holding only the purchase right: whichever way another command is asked for
    // (a menu item or page button enabled by whatever means, the plug-in menu, the counter
    // opened at start), nothing opens, the attempt is logged once, and the operator is told
    // unless nobody asked.
    void refusedAtEveryRoute_data()
    {
        // An empty box column means no message is expected; the counter refused at start tells
        // nobody.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("logged");
        QTest::newRow("menu") << "menu" << "对不起，您没有“采购退货”的操作权限！" << "无权使用“采购退货”（202），已拒绝！";
        QTest::newRow("page") << "page" << "对不起，您没有“前台POS销售”的操作权限！"
                              << "无权使用“前台POS销售”（206），已拒绝！";
        QTest::newRow("backup") << "backup" << "对不起，您没有“数据库备份”的操作权限！"
                                << "无权使用“数据库备份”（605），已拒绝！";
        QTest::newRow("plug-in") << "plugin" << "对不起，您没有“系统插件”的操作权限！"
                                 << "无权使用“系统插件”（611），已拒绝！";
        QTest::newRow("counter at start") << "startup" << "" << "无权使用“前台POS销售”（206），已拒绝！";
    }

    void refusedAtEveryRoute()
    {
        QFETCH(QString, route);
        QFETCH(QString, box);
        QFETCH(QString, logged);
        // Only the purchase right is held, so every route below asks for a command that is not
        // granted.
        HostState().OperRights = {QStringLiteral("201")};
        // syslog keeps rows across tests, so the test compares increments, not totals.
        const int before = refusalLines();
        const int beforeExact = refusalLines(logged);
        {
            BoxAnswerer boxes(QMessageBox::Ok);
            if (route == u"menu" || route == u"backup") {
                QAction *a = route == u"menu" ? menuItem(QStringLiteral("业务处理"), QStringLiteral("采购退货"))
                                              : menuItem(QStringLiteral("系统设置"), QStringLiteral("数据库备份"));
                // The control is enabled by hand, so only the dispatcher's own rights check can
                // stop it.
                a->setEnabled(true);
                a->trigger();
            } else if (route == u"page") {
                QToolButton *b = pageButton(0, QStringLiteral("前台POS销售"));
                b->setEnabled(true);
                b->click();
            } else if (route == u"plugin") {
                // The first plug-in item. The plug-in right is not held.
                win->pluginMenu()->actions().first()->trigger();
            } else {
                // With the counter embedded and opened on show, showing the window tries to open
                // the counter. The rights check must refuse it without any message.
                SysConf().setPosWindowEmbed(true);
                SysConf().setOpenInEmbed(true);
                win->hide();
                win->show();
                QVERIFY(!win->embeddedPos());
            }
            QCOMPARE(boxes.seen, box.isEmpty() ? QStringList() : QStringList{box});
        }
        QVERIFY(g_opened.isEmpty());
        // Each route adds exactly one refusal line, and that line has this route's exact text.
        QCOMPARE(refusalLines(), before + 1);
        QCOMPARE(refusalLines(logged), beforeExact + 1);

        // the right granted, the same route opens
        HostState().OperRights = allRights();
        if (route == u"startup") {
            win->hide();
            win->show();
            QVERIFY(win->embeddedPos());
            delete win->embeddedPos();
        }
        // The refusal count stays one above the starting count: the granted attempt logs nothing.
        QCOMPARE(refusalLines(), before + 1);
    }

    void navigationAndStatusPanels()
    {
        // Panel 1 shows the operator name set in initTestCase; panel 0 is its label.
        QCOMPARE(win->statusPanel(1)->text(), QStringLiteral("管理员"));
        QCOMPARE(win->statusPanel(0)->text(), QStringLiteral("当前操作员："));
        QCOMPARE(win->windowTitle(), QStringLiteral("朗鸥商超管理系统V4.6"));
        // The first page is the one shown at start.
        QCOMPARE(win->currentPage()->objectName(), QStringLiteral("TransFrame1"));
        const QStringList titles{QStringLiteral("业务处理"), QStringLiteral("库存管理"), QStringLiteral("查询统计"),
                                 QStringLiteral("会员管理"), QStringLiteral("基础资料"), QStringLiteral("系统设置")};
        const char *navs[] = {"fcImgBtn_Sale",   "fcImgBtn_Stock", "fcImgBtn_Storage",
                              "fcImgBtn_Report", "fcImgBtn_Daliy", "fcImgBtn_SysConf"};
        // The walk goes from the last page back to the first, so every click really changes the
        // page. On the first click, page 5 replaces the start page 0.
        for (int i = 5; i >= 0; --i) {
            auto *nav = win->findChild<QToolButton *>(QLatin1String(navs[i]));
            QVERIFY(nav);
            nav->click();
            QCOMPARE(win->currentPage()->title(), titles[i]);
            QCOMPARE(nav->text(), titles[i]);
        }
    }

    // Each row pairs a time with the expected status text. The last row checks that a date past
    // the lunar table gives only the date, time and weekday.
    void statusDateText_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        QTest::newRow("friday") << QDateTime(QDate(2013, 3, 1), QTime(14, 5, 9))
                                << QStringLiteral("2013-03-01 14:05:09 星期五 农历：正月二十");
        QTest::newRow("sunday") << QDateTime(QDate(2013, 3, 3), QTime(0, 0))
                                << QStringLiteral("2013-03-03 00:00:00 星期天 农历：正月廿二");
        QTest::newRow("leap month") << QDateTime(QDate(2012, 5, 21), QTime(23, 59, 59))
                                    << QStringLiteral("2012-05-21 23:59:59 星期一 农历：闰四初一");
        QTest::newRow("beyond the lunar table") << QDateTime(QDate(2051, 1, 1), QTime(8, 0))
                                                << QStringLiteral("2051-01-01 08:00:00 星期天");
    }

    void statusDateText()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        QCOMPARE(StatusDateText(at), text);
    }

    void clockPanelTicks()
    {
        // The panel is refreshed by a timer, so the fixed time must appear within 2.5 seconds.
        win->setClock([] { return QDateTime(QDate(2013, 3, 1), QTime(14, 5)); });
        QTRY_COMPARE_WITH_TIMEOUT(win->statusPanel(3)->text(), QStringLiteral("2013-03-01 14:05:00 星期五 农历：正月二十"),
                                  2500);
    }

    void backupFileName()
    {
        // The seconds are dropped from the name: 14:05:59 gives a name that ends in 1405.
        const QDateTime at(QDate(2013, 3, 1), QTime(14, 5, 59));
        QCOMPARE(BackupFileName(at), backupDir + QStringLiteral("/201303011405.fbk"));
        // A trailing slash on the folder must not produce a double slash in the path.
        SysConf().setDBBackDirectory(backupDir + u'/');
        QCOMPARE(BackupFileName(at), backupDir + QStringLiteral("/201303011405.fbk"));
    }

    // Only exit index 1 backs up. 0 and any other value just close.
    void exitBackupBySetting_data()
    {
        QTest::addColumn<int>("exitIdx");
        QTest::addColumn<bool>("backup");
        QTest::newRow("0 closes") << 0 << false;
        QTest::newRow("1 backs up") << 1 << true;
        QTest::newRow("other closes") << 2 << false;
    }

    void exitBackupBySetting()
    {
        QFETCH(int, exitIdx);
        QFETCH(bool, backup);
        SysConf().setSysExitIdx(exitIdx);
        // A fixed clock makes the backup file name predictable.
        win->setClock([] { return QDateTime(QDate(2013, 3, 1), QTime(14, 5)); });
        // close() returns true when the window accepted the close.
        QVERIFY(win->close());
        QVERIFY(!win->isVisible());
        QVERIFY(win->mask().isEmpty()); // a window shown again is whole
        QCOMPARE(g_opened.size(), backup ? 1 : 0);
        if (backup) {
            QCOMPARE(g_opened[0].key, QStringLiteral("数据库工具"));
            QCOMPARE(g_opened[0].className, QStringLiteral("TfrmDBBackRestore"));
            QCOMPARE(g_opened[0].tag, 0);
            // The backup tool is opened with iAuto 1, the file name built from the fixed clock,
            // and iDetach 1.
            QCOMPARE(g_opened[0].iAuto.toInt(), 1);
            QCOMPARE(g_opened[0].strFile.toString(), backupDir + QStringLiteral("/201303011405.fbk"));
            QCOMPARE(g_opened[0].iDetach.toInt(), 1); // finished after the program has gone
        }
    }

    // F2, the "退出系统" button and the menu item close only after the operator says yes.
    void exitAsksFirst_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("F2") << QStringLiteral("key");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("menu") << QStringLiteral("menu");
    }
    void exitAsksFirst()
    {
        QFETCH(QString, route);
        // Index 0, so the exit that is accepted makes no backup.
        SysConf().setSysExitIdx(0);
        win->show();
        // A key click needs the window to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
        const auto exit = [&] {
            if (route == u"key") {
                QTest::keyClick(win.get(), Qt::Key_F2);
            } else if (route == u"button") {
                child<QToolButton>(*win, "fcImgBtn_Exit")->click();
            } else {
                QAction *item = nullptr;
                // Searches every action under the menu bar at any depth. If several match, the
                // last one wins.
                for (QAction *a : win->menuBar()->findChildren<QAction *>())
                    if (a->text() == QStringLiteral("退出系统"))
                        item = a;
                QVERIFY(item);
                item->trigger();
            }
        };
        {
            // Answering No must leave the window open, and exactly the confirmation question must
            // have been shown.
            BoxCatcher no(QMessageBox::No);
            exit();
            QCOMPARE(no.texts, QStringList{QStringLiteral("确定要退出系统吗？")});
        }
        QVERIFY(win->isVisible());
        {
            // Answering Yes shows one box and hides the window.
            BoxCatcher yes(QMessageBox::Yes);
            exit();
            QCOMPARE(yes.texts.size(), 1);
        }
        QVERIFY(!win->isVisible());
    }

    // The embedded front counter: one at most, filling the client area; an unsaved sale in it
    // keeps the window open.
    void embeddedPosAndUnsavedSale()
    {
        // Exit index 1, so the final close at the end makes the one backup counted there.
        SysConf().setPosWindowEmbed(true);
        SysConf().setSysExitIdx(1);
        // The counter is dispatched twice. The second dispatch must reuse the first counter, and
        // exactly one counter must exist in the client area.
        win->Dispatch(PosSaleCommand);
        win->Dispatch(PosSaleCommand);
        QVERIFY(g_opened.isEmpty()); // not modal
        QWidget *pos = win->embeddedPos();
        QVERIFY(pos);
        QCOMPARE(win->centralWidget()->findChildren<TPosSaleFrm *>().size(), 1);
        QVERIFY(!pos->isWindow());
        // The geometry is applied after events are processed, so the test waits for it with QTRY.
        QTRY_COMPARE(pos->geometry(), win->centralWidget()->rect());

        TPosSaleFrm::unsaved = true;
        {
            BoxCatcher boxes;
            // With an unsaved sale, the close is refused with the message, and no backup is
            // started.
            QVERIFY(!win->close());
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("前台销售还有数据没有保存，请先处理前台数据！")});
        }
        QVERIFY(win->isVisible());
        QVERIFY(g_opened.isEmpty()); // refused before any backup

        // the counter finishes its sale and closes itself: the pages are back
        TPosSaleFrm::unsaved = false;
        // The counter closes itself. The window notices only after events run, hence the QTRY on
        // the next line.
        static_cast<QDialog *>(pos)->reject();
        QTRY_VERIFY(!win->embeddedPos());
        QVERIFY(win->close());
        QCOMPARE(g_opened.size(), 1); // the exit backup
    }

    // Opening on show must not stack counters. A second show finds the existing counter, and
    // exactly one remains.
    void openInEmbedOpensOnShow()
    {
        SysConf().setPosWindowEmbed(true);
        SysConf().setOpenInEmbed(true);
        win->hide();
        win->show();
        QVERIFY(win->embeddedPos());
        win->hide();
        win->show(); // a second show finds it open
        QCOMPARE(win->centralWidget()->findChildren<TPosSaleFrm *>().size(), 1);
        // Deleted so later tests start without an embedded counter.
        delete win->embeddedPos();
    }

    void notifications()
    {
        // Value 0 hides the status bar and 1 shows it. sendEvent delivers at once; postEvent is
        // queued, so the show is awaited with QTRY.
        TVonaEvent hideBar(VonaStatusBarEvent, 0);
        QCoreApplication::sendEvent(win.get(), &hideBar);
        QVERIFY(win->statusBar()->isHidden());
        QCoreApplication::postEvent(win.get(), new TVonaEvent(VonaStatusBarEvent, 1));
        QTRY_VERIFY(!win->statusBar()->isHidden());

        // the settings module saved a new workstation flag
        QFile ini(AppPath() + QStringLiteral("setup.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[setup]\nLocalFlag=07\n");
        ini.close();
        QCOMPARE(HostState().CurLocalFlag, QStringLiteral("01"));
        // The notice is posted, so the test waits for the new flag.
        PostToMainWindow(VonaSettingsChangedEvent);
        QTRY_COMPARE(HostState().CurLocalFlag, QStringLiteral("07"));
        QCOMPARE(SysConf().LocalFlag(), QStringLiteral("07"));
        // Removes the file, reloads the settings and resets the flag, so later tests see the
        // defaults.
        QFile::remove(ini.fileName());
        SysConf().LoadSet();
        HostState().CurLocalFlag = QStringLiteral("01");
    }

    // A new company name is in the header as soon as the settings-changed notice comes, not
    // after a restart.
    void headerFollowsCompanyName()
    {
        // The header keeps the company name in a property. The notice is sent synchronously, so a
        // plain QCOMPARE works.
        QWidget *header = win->findChild<QWidget *>(QStringLiteral("Panel1"));
        QVERIFY(header);
        const QString before = CompanyName(t->db());
        QCOMPARE(header->property("company").toString(), before);
        SetCompanyName(t->db(), QStringLiteral("新街口便利店"));
        TVonaEvent changed(VonaSettingsChangedEvent);
        QCoreApplication::sendEvent(win.get(), &changed);
        QCOMPARE(header->property("company").toString(), QStringLiteral("新街口便利店"));
        // Puts the old name back and sends the notice again, so the header matches the database
        // for later tests.
        SetCompanyName(t->db(), before);
        QCoreApplication::sendEvent(win.get(), &changed);
    }

    // a_first and c_second are listed; b_bad has no GetDLLModalName; d_again repeats a_first's
    // caption and ends the listing, so e_late is never reached.
    void pluginListing()
    {
        // The expected captions, in listing order.
        const QStringList expected{QStringLiteral("盘点助手"), QStringLiteral("价签工具")};
        TModuleTable table;
        QMenu menu;
        QStringList clicked;
        // The return value is the number of plug-ins added. The callback receives the caption of
        // the item that was clicked.
        const int added = LoadPlugins(AppPath() + QStringLiteral("plugins"), table, &menu,
                                      [&clicked](const QString &caption) { clicked << caption; });
        QCOMPARE(added, 2);
        QStringList items;
        for (QAction *a : menu.actions())
            items << a->text();
        QCOMPARE(items, expected);
        QCOMPARE(table.keys(), expected);
        QVERIFY(!table.contains(QStringLiteral("迟到的插件")));
        // Triggering the second item must pass only that item's caption to the callback.
        menu.actions().at(1)->trigger();
        QCOMPARE(clicked, QStringList{QStringLiteral("价签工具")});

        // the window did the same at its creation; its items open the plug-in's form
        items.clear();
        for (QAction *a : win->pluginMenu()->actions())
            items << a->text();
        QCOMPARE(items, expected);
        // The test requires the window's plug-in items to be owned by the application object.
        QCOMPARE(win->pluginMenu()->actions().first()->parent(), qApp);
        win->pluginMenu()->actions().first()->trigger();
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened[0].key, QStringLiteral("盘点助手"));
        QCOMPARE(g_opened[0].className, QStringLiteral("TTestPluginFrm"));
        QCOMPARE(g_opened[0].tag, 0);

        // A folder that does not exist adds nothing.
        QVERIFY(LoadPlugins(AppPath() + QStringLiteral("no-such-folder"), table, &menu, {}) == 0);
    }

    // Help and the home page open the program's own help pages in a window of the program; the
    // calculator is the in-house one. Nothing is started outside the program.
    void helpAndCalculatorStayInside()
    {
        // Copies the help page into the program's own help folder, replacing any earlier copy.
        const QString helpDir = AppPath() + QStringLiteral("help/");
        QDir().mkpath(helpDir);
        QFile::remove(helpDir + QStringLiteral("readme.htm"));
        QVERIFY(QFile::copy(QStringLiteral(VONA_SOURCE_DIR "/help/readme.htm"), helpDir + QStringLiteral("readme.htm")));
        for (const QString caption : {QStringLiteral("软件帮助"), QStringLiteral("软件主页")}) {
            QAction *a = menuItem(QStringLiteral("软件帮助"), caption);
            QVERIFY2(a, qPrintable(caption));
            a->trigger();
            QWidget *help = nullptr;
            // Both items must show a visible HelpWindow whose browser holds readme.htm.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"HelpWindow" && w->isVisible())
                    help = w;
            QVERIFY2(help, qPrintable(caption));
            auto *text = help->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"));
            QVERIFY(text && !text->document()->isEmpty());
            QVERIFY(text->source().toLocalFile().endsWith(QStringLiteral("help/readme.htm")));
        }
        // Counting top-level widgets before and after shows that the calculator adds exactly one
        // window of the program.
        const int before = QApplication::topLevelWidgets().size();
        menuItem(QStringLiteral("辅助功能"), QStringLiteral("计算器"))->trigger();
        QWidget *calc = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowTitle() == u"计算器" && w->isVisible())
                calc = w;
        QVERIFY(calc);
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
        calc->close();
    }

    // The splash is not kept above other programs and keeps moving while start-up work runs.
    void splashAnimatesDuringWork()
    {
        // The splash must not carry the stay-on-top flag.
        TAnimationSplashForm splash;
        QVERIFY(!(splash.windowFlags() & Qt::WindowStaysOnTopHint));
        splash.StartSplash();
        const int before = splash.frame();
        int ticks = 0;
        QObject counter;
        QTimer probe;
        connect(&probe, &QTimer::timeout, &counter, [&] { ++ticks; });
        // The probe timer runs in the same thread, so it only counts ticks if events keep being
        // processed while the blocking work runs. Five or more ticks, together with a changed
        // frame, show the loop stayed live.
        probe.start(TAnimationSplashForm::TickMs);
        splash.RunWhileAnimating([] { QThread::msleep(300); });
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(splash.frame() != before);
        splash.close();
    }

    void exitIsLogged()
    {
        const QString sql = QStringLiteral("select count(*) from syslog where operid=:op and context=:ct");
        const SqlArgs params{{"op", QStringLiteral("001")}, {"ct", QStringLiteral("操作员退出系统！")}};
        // Counts the existing exit lines, so the check below compares an increment.
        const int before = t->db().Scalar(sql, params).toInt();
        {
            // A second window, created and destroyed in this scope, must add exactly one exit
            // line.
            TForm1 other;
        }
        QCOMPARE(t->db().Scalar(sql, params).toInt(), before + 1);
    }

    // While a restore waits for the next start, every command is refused with the reason: what
    // was entered would be lost with the database the restore replaces.
    void workWaitsForTheRestoredDatabase()
    {
        // Remembers whether the marker's folder existed, so the test removes only a folder it made
        // itself.
        const QString marker = PendingRestoreMarker(AppPath());
        const bool madeFolder = !QFileInfo::exists(QFileInfo(marker).absolutePath());
        QVERIFY(QDir().mkpath(QFileInfo(marker).absolutePath()));
        {
            QFile f(marker);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("vona.restored-20260101000000.fdb\n") > 0);
        }
        // The first form command. Any form command should be refused while the marker exists.
        const int code = FormCommands().first().Code;
        QStringList said;
        {
            BoxCatcher boxes;
            // While the marker exists, the dispatch opens nothing and shows only the
            // pending-restore text.
            win->Dispatch(code);
            said = boxes.texts;
        }
        // Once the marker is gone, the same code opens its form.
        QVERIFY(QFile::remove(marker));
        if (madeFolder)
            QDir().rmdir(QFileInfo(marker).absolutePath());
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(said, QStringList{RestorePendingText()});
        win->Dispatch(code);
        QCOMPARE(g_opened.size(), 1);
    }

    // A restore made in the database tool ends the program, without the backup on exit, so that
    // it starts again on the restored database. (Last: the window stays closed.)
    void restoreEndsTheProgramForItsRestart()
    {
        // Exit index 1 would normally back up, so the test shows the restore skips the backup.
        SysConf().setSysExitIdx(1);
        // Every form now reports RestoreDone, so the restore tool seems to have finished its work.
        win->setFormFactory([](const QString &key, const QString &cls) -> QDialog * {
            auto *form = new TProbeForm(key, cls);
            form->setProperty("RestoreDone", true);
            return form;
        });
        QVERIFY(!win->restartWanted());
        // Dispatching the restore closes the window and sets restartWanted. Only the tool, with
        // Tag 1, is recorded.
        win->Dispatch(RestoreCommand);
        QVERIFY(win->restartWanted());
        QVERIFY(!win->isVisible());
        QCOMPARE(g_opened.size(), 1); // the tool, and no backup on exit after it
        QCOMPARE(g_opened[0].tag, 1);
    }
};

// Creates the QApplication and runs the private slots in declaration order. The restore test comes
// last because it leaves the window closed.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
