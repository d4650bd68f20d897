// The command catalogue against the real libraries of the program folder: every command opens a
// class its library registers; the catalogue itself is whole (one row per code, every page slot
// taken once, every module key loaded at start); and every code a form or the code names is a
// row of it.
#include "FormRegistry.h"
#include "FormTest.h"
#include "pCommandCatalog.h"
#include "pCommandUI.h"
#include "pKernel.h"
#include "pModuleTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QMetaObject>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <dlfcn.h>

namespace {

// The file of the loaded library that holds `address`.
QString libraryOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName();
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    TModuleTable m_table;

private slots:
    void initTestCase()
    {
        for (const TModuleLibrary &m : ModuleLibraries()) {
            const QString path = QStringLiteral(VONA_BUILD_DIR "/") + m.File + QStringLiteral(".so");
            QVERIFY2(m_table.LoadPath(m.Key, path), qPrintable(path));
        }
    }

    void everyCommandOpensARegisteredClass_data()
    {
        QTest::addColumn<int>("code");
        for (const TCommandRow &r : FormCommands())
            QTest::addRow("%d %s", r.Code, qPrintable(r.FormClass)) << r.Code;
    }

    // Asked of its own library as the dispatcher asks, the class comes back, can be created by
    // name and is one that library registers (not one another library happens to register).
    void everyCommandOpensARegisteredClass()
    {
        QFETCH(int, code);
        const TCommandRow *r = FindCommandRow(code);
        QVERIFY(r);
        QVERIFY2(m_table.isLoaded(r->ModuleKey), qPrintable(QStringLiteral("no library under ") + r->ModuleKey));
        auto getClass = reinterpret_cast<MyGetClassFn>(m_table.Resolve(r->ModuleKey, "MyGetClass"));
        QVERIFY(getClass);
        QVERIFY(m_table.Resolve(r->ModuleKey, "SetInterface"));
        const QMetaObject *mo = getClass(reinterpret_cast<const char16_t *>(r->FormClass.utf16()));
        QVERIFY2(mo, qPrintable(r->FormClass + QStringLiteral(" is not registered by any library")));
        QCOMPARE(QString::fromLatin1(mo->className()), r->FormClass);
        QVERIFY2(mo->constructorCount() > 0, "no invokable constructor: the form cannot be created by name");
        const QString expected =
            std::find_if(ModuleLibraries().begin(), ModuleLibraries().end(), [r](const TModuleLibrary &m) {
                return m.Key == r->ModuleKey;
            })->File;
        QCOMPARE(libraryOf(mo), expected);
    }

    // Every name of pCommandIds.h is a row, and no two names share a code.
    void everyNamedCodeIsARow()
    {
        QFile f(QStringLiteral(VONA_SOURCE_DIR "/kernel/common/pCommandIds.h"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression named(QStringLiteral("constexpr int (\\w+) = (\\d+);"));
        QSet<int> seen;
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const int code = m.captured(2).toInt();
            QVERIFY2(FindCommandRow(code), qPrintable(m.captured(1)));
            QVERIFY2(!seen.contains(code), qPrintable(m.captured(1)));
            seen.insert(code);
        }
        QVERIFY(seen.size() > 80);
        QCOMPARE(seen.size(), AllCommandCodes().size());
    }

    // Every action and button of every form the libraries register that carries a rights code
    // ("Tag", "MoreRights") carries codes of the catalogue.
    void everyCodedControlIsARow()
    {
        BoxAnswerer boxes(false); // a form that cannot load its lists says so; the test goes on
        int forms = 0;
        int coded = 0;
        const QList<const QMetaObject *> classes = RegisteredFormClasses();
        QVERIFY(classes.size() > 50);
        for (const QMetaObject *mo : classes) {
            std::unique_ptr<QDialog> form;
            try {
                form.reset(CreateForm(mo));
            } catch (const std::exception &) {
                continue; // a form that needs the database to be built has its own tests
            }
            if (!form)
                continue;
            ++forms;
            QList<QObject *> controls;
            for (QAction *a : form->findChildren<QAction *>())
                controls << a;
            for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
                controls << b;
            for (QObject *o : controls) {
                QList<int> codes;
                if (const int tag = o->property("Tag").toInt(); tag > 0)
                    codes << tag;
                for (const QString &more : o->property("MoreRights").toString().split(u'\n', Qt::SkipEmptyParts))
                    codes << more.toInt();
                for (int code : codes) {
                    ++coded;
                    QVERIFY2(FindCommandRow(code), qPrintable(QStringLiteral("%1 %2 %3")
                                                                  .arg(QString::fromLatin1(mo->className()),
                                                                       o->objectName())
                                                                  .arg(code)));
                }
            }
        }
        QVERIFY(forms > 50);
        QVERIFY(coded > 20);
    }

    // A button attached to a command takes the row's caption, carries its code, is enabled only
    // for an operator who holds it, and checks the right again when it is clicked anyway.
    void attachedButtonChecksItsRight()
    {
        HostState().RightsLoaded = true;
        HostState().OperRights = {QStringLiteral("101")};
        QWidget form;
        auto *button = new QPushButton(&form);
        int ran = 0;
        AttachCommand(button, CatalogCommand(CommandId::MasterAdd, "btnAdd"), [&] { ++ran; });
        QCOMPARE(button->text(), QStringLiteral("添加"));
        QCOMPARE(button->objectName(), QStringLiteral("btnAdd"));
        QCOMPARE(button->property("Tag").toInt(), CommandId::MasterAdd);
        QVERIFY(!button->isEnabled());
        button->setEnabled(true);
        {
            BoxAnswerer boxes;
            button->click();
            QCOMPARE(boxes.seen, QStringList{QStringLiteral("对不起，您没有“添加”的操作权限！")});
        }
        QCOMPARE(ran, 0);
        HostState().OperRights << QString::number(CommandId::MasterAdd);
        button->click();
        QCOMPARE(ran, 1);
        HostState().RightsLoaded = false;
        HostState().OperRights.clear();
    }

    void catalogueIsWhole()
    {
        QSet<int> codes;
        QSet<QString> places;
        QSet<QString> keys;
        for (const TModuleLibrary &m : ModuleLibraries())
            keys.insert(m.Key);
        int lockRows = 0;
        for (const TCommandRow &r : CommandCatalog()) {
            const QString what = QString::number(r.Code) + u' ' + r.Caption;
            if (r.Code == LockCommand) {
                ++lockRows;
                QCOMPARE(r.Kind, TCommandKind::Own);
            } else {
                QVERIFY2(!codes.contains(r.Code), qPrintable(what));
                codes.insert(r.Code);
            }
            QVERIFY2(!r.Caption.isEmpty() && !r.Group.isEmpty(), qPrintable(what));
            if (r.Kind == TCommandKind::Form) {
                QVERIFY2(keys.contains(r.ModuleKey), qPrintable(what));
                QVERIFY2(r.FormClass.startsWith(u'T') && r.FormClass.endsWith(QStringLiteral("Frm")), qPrintable(what));
            } else {
                QVERIFY2(r.ModuleKey.isEmpty() && r.FormClass.isEmpty(), qPrintable(what));
            }
            if (r.Kind == TCommandKind::Button)
                QVERIFY2(!r.InMenu && r.Pages.isEmpty(), qPrintable(what));
            for (const TPagePlace &p : r.Pages) {
                QVERIFY2(p.Page >= 0 && p.Page < 6 && !p.Caption.isEmpty() && !p.Icon.isEmpty(), qPrintable(what));
                const QString slot = QStringLiteral("%1/%2/%3").arg(p.Page).arg(p.Row).arg(p.Column);
                QVERIFY2(!places.contains(slot), qPrintable(what + u' ' + slot));
                places.insert(slot);
                QVERIFY2(QFileInfo::exists(QStringLiteral(VONA_SOURCE_DIR "/host/images/btn/") + p.Icon +
                                           QStringLiteral(".svg")),
                         qPrintable(p.Icon));
            }
        }
        QCOMPARE(lockRows, 1);
        const QList<int> all = AllCommandCodes();
        QCOMPARE(all.size(), codes.size());
        QVERIFY(std::is_sorted(all.begin(), all.end()));
        QCOMPARE(CommandGroups(), QStringList({QStringLiteral("系统设置"), QStringLiteral("基础资料"),
                                               QStringLiteral("业务处理"), QStringLiteral("库存管理"),
                                               QStringLiteral("会员管理"), QStringLiteral("查询统计"),
                                               QStringLiteral("辅助功能")}));
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
