// The program's first start: Qt's own dialogs in Chinese; for a new store what is missing
// before the first purchase, the rows the administration tool fills in at creation, and the
// guide that offers each step and keeps out of the way afterwards.
#include "FormTest.h"
#include "TestDb.h"
#include "pDBOperator.h"
#include "pFirstRun.h"
#include "pFirstRunGuide.h"
#include "pRefusal.h"
#include "pTranslations.h"

#include <QDialogButtonBox>

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

class TestFirstRun : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    TDBOperator &db() { return t->db(); }

    // Runs `step` on the guide as soon as it is up.
    void onGuide(std::function<void(TFirstRunGuide &)> step)
    {
        QTimer::singleShot(0, this, [step] {
            auto *g = qobject_cast<TFirstRunGuide *>(QApplication::activeModalWidget());
            QVERIFY(g);
            step(*g);
        });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TFirstRunGuide::SetTurnedOff(false);
        t = std::make_unique<TestDb>();
    }

    // Qt's own dialogs speak Chinese like the rest of the program, on any machine locale.
    void qtDialogsInChinese()
    {
        QVERIFY(InstallQtTranslations(qApp));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
    }

    // A store straight from the schema is fresh; a shop name and a first staff member end that,
    // the staff member becoming the default; a second "first" one is refused.
    void firstDayRows()
    {
        TFirstRunState s = LoadFirstRunState(db());
        QVERIFY(!s.CompanySet);
        QCOMPARE(s.StaffCount, 0);
        QVERIFY(s.Fresh());

        SetCompanyName(db(), QStringLiteral("   "));
        QVERIFY(!LoadFirstRunState(db()).CompanySet);
        SetCompanyName(db(), QStringLiteral(" 东街便利店 "));
        QCOMPARE(db().Scalar(QStringLiteral("select companyname from companyinfo where ID=1")).toString(),
                 QStringLiteral("东街便利店"));
        QCOMPARE(AddFirstStaff(db(), QString()), QString());
        QCOMPARE(AddFirstStaff(db(), QStringLiteral(" 王芳 ")), QStringLiteral("01"));
        QCOMPARE(db().Scalar(QStringLiteral("select staffname from staffinfo where isdef=1")).toString(), QStringLiteral("王芳"));
        QVERIFY_THROWS_EXCEPTION(TRefused, AddFirstStaff(db(), QStringLiteral("李雷")));
        s = LoadFirstRunState(db());
        QVERIFY(s.CompanySet);
        QCOMPARE(s.StaffCount, 1);
        QVERIFY(!s.Fresh());
        db().Exec(QStringLiteral("delete from staffinfo"));
        db().Exec(QStringLiteral("update companyinfo set companyname=:n where ID=1"), SqlArgs{{"n", DefaultCompanyName}});
    }

    // On a fresh store the guide comes up with every step open; a step runs its command and the
    // guide shows what it did; "不再显示" turns it off for good. With staff it never comes.
    void guideOnlyWhileFresh()
    {
        QList<int> ran;
        QStringList seen;
        onGuide([&](TFirstRunGuide &g) {
            seen << child<QLabel>(g, "btnCompanyStatus")->text() << child<QLabel>(g, "btnStaffStatus")->text();
            QCOMPARE(g.focusWidget(), child<QPushButton>(g, "btnCompany"));
            child<QPushButton>(g, "btnCompany")->click();
            seen << child<QLabel>(g, "btnCompanyStatus")->text();
            child<QPushButton>(g, "btnLater")->click();
        });
        QVERIFY(TFirstRunGuide::Offer(db(), [&](int code) {
            ran << code;
            SetCompanyName(db(), QStringLiteral("东街便利店"));
        }, nullptr));
        QCOMPARE(ran, QList<int>{TFirstRunGuide::CompanyCommand});
        QCOMPARE(seen, (QStringList{QStringLiteral("未设置"), QStringLiteral("未设置"), QStringLiteral("已设置")}));
        QVERIFY(!TFirstRunGuide::TurnedOff()); // put off only: it comes again

        onGuide([&](TFirstRunGuide &g) { child<QPushButton>(g, "btnTurnOff")->click(); });
        QVERIFY(TFirstRunGuide::Offer(db(), {}, nullptr));
        QVERIFY(TFirstRunGuide::TurnedOff());
        QVERIFY(!TFirstRunGuide::Offer(db(), {}, nullptr));

        TFirstRunGuide::SetTurnedOff(false);
        AddFirstStaff(db(), QStringLiteral("王芳"));
        QVERIFY(!TFirstRunGuide::Offer(db(), {}, nullptr));
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
