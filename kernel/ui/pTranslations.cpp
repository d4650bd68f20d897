#include "pTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication *app)
{
    // qtbase holds the widgets' own texts; the translator lives as long as the application.
    auto *qt = new QTranslator(app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (!qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}
