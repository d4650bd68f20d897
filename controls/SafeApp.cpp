/*
 * Wraps event delivery so that an exception escaping any handler is logged and shown in a modal
 * box, and the program keeps running instead of terminating.
 */
#include "SafeApp.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <exception>

Q_LOGGING_CATEGORY(lcUnhandled, "vona.unhandled")

TSafeApplication::TSafeApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

void ShowUnhandledFailure(const QString &text)
{
    qCWarning(lcUnhandled).noquote() << text;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("查询错误"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool TSafeApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowUnhandledFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowUnhandledFailure(QStringLiteral("未知错误"));
    }
    // An event whose handler threw counts as not handled.
    return false;
}
