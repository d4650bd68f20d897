// The command catalogue against the real libraries of the program folder: every command opens a
// class its library registers, except the forms still to be built; and the catalogue itself is
// whole (one row per code, every page slot taken once, every module key loaded at start).
#include "FormRegistry.h"
#include "pCommandCatalog.h"
#include "pKernel.h"
#include "pModuleTable.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <dlfcn.h>

namespace {

// Forms whose commands are in the catalogue but whose classes no library registers yet. Take a
// class off this list when its form lands: the test fails while a registered class is still on it.
const QStringList NotBuiltYet = {
};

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
        if (NotBuiltYet.contains(r->FormClass)) {
            QVERIFY2(!mo, qPrintable(r->FormClass + QStringLiteral(" is registered now: take it off NotBuiltYet")));
            return;
        }
        QVERIFY2(mo, qPrintable(r->FormClass + QStringLiteral(" is not registered by any library")));
        QCOMPARE(QString::fromLatin1(mo->className()), r->FormClass);
        QVERIFY2(mo->constructorCount() > 0, "no invokable constructor: the form cannot be created by name");
        const QString expected =
            std::find_if(ModuleLibraries().begin(), ModuleLibraries().end(), [r](const TModuleLibrary &m) {
                return m.Key == r->ModuleKey;
            })->File;
        QCOMPARE(libraryOf(mo), expected);
    }

    void notBuiltYetListsOnlyCatalogueClasses()
    {
        QSet<QString> classes;
        for (const TCommandRow &r : FormCommands())
            classes.insert(r.FormClass);
        for (const QString &cls : NotBuiltYet)
            QVERIFY2(classes.contains(cls), qPrintable(cls));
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
