#pragma once
// Helpers for the offscreen form checks.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The control named `name` of a form; the test stops when it is missing.
template <typename T>
T *child(QObject &form, const char *name)
{
    T *w = form.findChild<T *>(QLatin1StringView(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Answers every message box: notes its text and presses Yes or No as told (Ok when alone).
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Yes)
        : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << box->text();
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().constFirst())->click();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// A program folder of the test's own under the test folder, holding the shipped report
// templates, and made this process's AppPath (VONA_APPPATH). Returns its path.
QString MakeTestProgramFolder(const QString &name);
