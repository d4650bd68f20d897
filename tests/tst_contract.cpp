// The module contract: libraries found by key, SetInterface before every MyGetClass, forms
// created by class name, properties set and read by name, and silence when anything is missing.
#include "BaseForm.h"
#include "TestDb.h"
#include "pDM.h"
#include "pKernel.h"
#include "pModuleForms.h"
#include "pModuleTable.h"
#include "pSchema.h"
#include "pSearchIndex.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

class TestContract : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    std::unique_ptr<TDM> dm;
    const QString key = QStringLiteral("测试模块");

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        // The host's connection, as the libraries will ask for it by name.
        OpenDatabase(TDM::ConnectionName, t->path());
        dm = std::make_unique<TDM>();
        HostState().SysIntf = dm.get();
        QVERIFY(ModuleTable().Load(key, QStringLiteral("ProbeDesk")));
        // The probe library links its own kernel: its connection name comes through SetInterface.
    }

    void interfaceAnswersHostState()
    {
        QCOMPARE(dm->GetCurOper(), QStringLiteral("000"));
        QCOMPARE(dm->GetCurShopID(), QStringLiteral("001"));
        QCOMPARE(dm->IsAdmin(), false);
        QCOMPARE(dm->GetDBConnection(), TDM::ConnectionName);
    }

    void setInterfaceRunsBeforeEveryClassLookup()
    {
        HostState().CurOperID = QStringLiteral("001");
        HostState().CurOperName = QStringLiteral("张三");
        std::unique_ptr<QDialog> a(CreateModuleForm(key, QStringLiteral("TProbeFrm")));
        QVERIFY(a);
        QCOMPARE(a->property("SeenOper").toString(), QStringLiteral("001"));
        QCOMPARE(a->property("SeenOperName").toString(), QStringLiteral("张三"));
        // a re-login as another operator: the next form sees the new one
        HostState().CurOperID = QStringLiteral("002");
        HostState().CurOperName = QStringLiteral("李四");
        std::unique_ptr<QDialog> b(CreateModuleForm(key, QStringLiteral("TProbeFrm")));
        QCOMPARE(b->property("SeenOper").toString(), QStringLiteral("002"));
        QCOMPARE(b->property("SeenOperName").toString(), QStringLiteral("李四"));
        HostState().CurOperID = QStringLiteral("000");
        HostState().CurOperName.clear();
    }

    void propertiesByName()
    {
        std::unique_ptr<QDialog> f(CreateModuleForm(key, QStringLiteral("TProbeFrm")));
        QVERIFY(f->setProperty("Tag", -1));
        QVERIFY(f->setProperty("Value", QStringLiteral("CG1303010100001")));
        QVERIFY(f->setProperty("Amount", 12.5));
        QVERIFY(f->setProperty("Flag", true));
        QVERIFY(f->setProperty("ParentFrm", QVariant::fromValue<QObject *>(this)));
        QCOMPARE(f->property("Tag").toInt(), -1);
        QCOMPARE(f->property("Value").toString(), QStringLiteral("CG1303010100001"));
        QCOMPARE(f->property("Amount").toDouble(), 12.5);
        QCOMPARE(f->property("Flag").toBool(), true);
        QCOMPARE(f->property("ParentFrm").value<QObject *>(), this);
    }

    void openModuleFormShowsModallyWithTag()
    {
        int seenTag = 0;
        QString seenClass;
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            seenTag = w->property("Tag").toInt();
            seenClass = QString::fromLatin1(w->metaObject()->className());
            static_cast<QDialog *>(w)->reject();
        });
        OpenModuleForm(key, QStringLiteral("TProbeFrm"), 7);
        QCOMPARE(seenClass, QStringLiteral("TProbeFrm"));
        QCOMPARE(seenTag, 7);
    }

    void missingPiecesDoNothing()
    {
        // a library that is not there is stored without a handle
        QVERIFY(!ModuleTable().Load(QStringLiteral("前台销售"), QStringLiteral("NoSuchLibrary")));
        QVERIFY(ModuleTable().contains(QStringLiteral("前台销售")));
        QVERIFY(!ModuleTable().isLoaded(QStringLiteral("前台销售")));
        // each miss says why in the log, so a misspelt key or class shows at once
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("前台销售 did not load.*TPosSaleFrm")));
        QVERIFY(!CreateModuleForm(QStringLiteral("前台销售"), QStringLiteral("TPosSaleFrm")));
        // an unknown key, an unknown class
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no library under 没有这个键.*TProbeFrm")));
        QVERIFY(!CreateModuleForm(QStringLiteral("没有这个键"), QStringLiteral("TProbeFrm")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no form class TNoSuchFrm.*测试模块")));
        QVERIFY(!CreateModuleForm(key, QStringLiteral("TNoSuchFrm")));
        // a library without the exports
        QVERIFY(ModuleTable().LoadPath(QStringLiteral("无导出"), QStringLiteral(VONA_BUILD_DIR "/libCorePack.so")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("无导出 has no SetInterface")));
        QVERIFY(!CreateModuleForm(QStringLiteral("无导出"), QStringLiteral("TProbeFrm")));
        // the category is the asking library's own
        static QByteArray category;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &ctx, const QString &) { category = ctx.category; });
        CreateModuleForm(key, QStringLiteral("TNoSuchFrm"));
        qInstallMessageHandler(previous);
        QCOMPARE(category, QByteArray("vona.modules.tst_contract"));
        // and OpenModuleForm returns at once in every case
        OpenModuleForm(QStringLiteral("前台销售"), QStringLiteral("TPosSaleFrm"), 0);
        OpenModuleForm(key, QStringLiteral("TNoSuchFrm"), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void everyModuleLibraryAnswersTheContract_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"LoginDesk", "MasterDesk", "TradeDesk", "TradeSettle", "MemberDesk", "PromoDesk",
                              "SysConf", "Pos", "DbKit"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void everyModuleLibraryAnswersTheContract()
    {
        QFETCH(QString, file);
        QLibrary lib(QStringLiteral(VONA_BUILD_DIR "/") + file + QStringLiteral(".so"));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        auto setIntf = reinterpret_cast<SetInterfaceFn>(lib.resolve("SetInterface"));
        auto getClass = reinterpret_cast<MyGetClassFn>(lib.resolve("MyGetClass"));
        QVERIFY(setIntf);
        QVERIFY(getClass);
        ISysInterface *intf = dm.get();
        QVERIFY(setIntf(&intf));
        ISysInterface *none = nullptr;
        QVERIFY(!setIntf(&none));
        QVERIFY(!getClass(u"TNoSuchFrm"));
        QVERIFY(!getClass(nullptr));
    }

    // Every library compiles its own copy of the kernel, yet the goods list (one library) and
    // the goods picker (another) search through one index per process: the second search
    // finds the index the first one read, and this test binary's own copy sees it too.
    void oneSearchIndexForEveryLibrary()
    {
        TDBOperator db;
        db.setConnectionName(TDM::ConnectionName);
        for (const char *g : {"G1", "G2", "G3"}) {
            const QString id = QString::fromLatin1(g);
            db.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,simplecode,isstorage,isstop) values(:g,:n,'NRN',1,0)"),
                    {{"g", id}, {"n", QStringLiteral("牛肉面") + id}});
            db.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,crates,isbase,barcode) values(:u,:g,'包',1,1,:b)"),
                    {{"u", id + u'U'}, {"g", id}, {"b", QStringLiteral("69000") + id}});
        }
        QVERIFY(ModuleTable().LoadPath(QStringLiteral("基础资料"), QStringLiteral(VONA_BUILD_DIR "/MasterDesk.so")));
        QVERIFY(ModuleTable().LoadPath(QStringLiteral("业务处理"), QStringLiteral(VONA_BUILD_DIR "/TradeDesk.so")));
        const int before = SearchIndexBuilds();
        auto searchIn = [](const QString &key, const QString &form) {
            std::unique_ptr<QDialog> f(CreateModuleForm(key, form));
            QVERIFY2(f, qPrintable(form));
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.get()));
            auto *edit = f->findChild<QLineEdit *>(QStringLiteral("edtSearch"));
            auto *query = f->findChild<QPushButton *>(QStringLiteral("btnQuery"));
            QVERIFY(edit && query);
            edit->setText(QStringLiteral("牛肉"));
            query->click();
        };
        searchIn(QStringLiteral("基础资料"), QStringLiteral("TGoodsMngFrm"));
        QCOMPARE(SearchIndexBuilds(), before + 1);
        searchIn(QStringLiteral("业务处理"), QStringLiteral("TSelGoodsFrm"));
        QCOMPARE(SearchIndexBuilds(), before + 1);
        // a change is still seen: the next search reads the one index again
        db.Exec(QStringLiteral("update goodsinfo set goodsname='牛肉干' where goodsid='G1'"));
        searchIn(QStringLiteral("业务处理"), QStringLiteral("TSelGoodsFrm"));
        QCOMPARE(SearchIndexBuilds(), before + 2);
    }
};

QTEST_MAIN(TestContract)
#include "tst_contract.moc"
