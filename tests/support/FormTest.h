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

// Answers every message box: notes it in `seen` and presses the answer it was given (Yes or
// No) when the box has that button, else its first button. `note` says what is noted of each
// box: its text, "title|text", "icon|text" or "icon|title|text", the icon being one of
// error, info, warning, question.
class BoxAnswerer {
public:
    enum Note { Text, TitleText, IconText, IconTitleText };

    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Yes, Note note = Text)
        : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, note] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const QString icon = box->icon() == QMessageBox::Critical      ? QStringLiteral("error")
                                 : box->icon() == QMessageBox::Information ? QStringLiteral("info")
                                 : box->icon() == QMessageBox::Warning     ? QStringLiteral("warning")
                                                                           : QStringLiteral("question");
            QString entry = box->text();
            if (note == TitleText || note == IconTitleText)
                entry = box->windowTitle() + u'|' + entry;
            if (note == IconText || note == IconTitleText)
                entry = icon + u'|' + entry;
            seen << entry;
            titles << box->windowTitle();
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().constFirst())->click();
        });
        m_timer.start();
    }
    // The same, answering Yes or No.
    explicit BoxAnswerer(bool yes, Note note = Text)
        : BoxAnswerer(yes ? QMessageBox::Yes : QMessageBox::No, note)
    {
    }
    QStringList seen;   // one entry per box, in order
    QStringList titles; // their window titles

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// A program folder of the test's own under the test folder, holding the shipped report
// templates, and made this process's AppPath (VONA_APPPATH). Returns its path.
QString MakeTestProgramFolder(const QString &name);
