/*
 * Gives a named test a program folder of its own: an emptied folder under the test root, filled
 * with the shipped report templates and made this process's VONA_APPPATH.
 */
#include "FormTest.h"

#include "TestDb.h"

#include <QDir>
#include <QFile>

QString MakeTestProgramFolder(const QString &name)
{
    const QString app = TestTempRoot() + u'/' + name;
    // Emptied first, so files left by an earlier run under the same name never carry over.
    QDir(app).removeRecursively();
    QDir().mkpath(app + QStringLiteral("/report"));
    const QString src = QStringLiteral(VONA_SOURCE_DIR "/report/");
    for (const QString &f : QDir(src).entryList({QStringLiteral("*.htm")}))
        if (!QFile::copy(src + f, app + QStringLiteral("/report/") + f))
            qFatal("cannot copy the report template %s", qPrintable(f));
    qputenv("VONA_APPPATH", app.toLocal8Bit());
    return app;
}
