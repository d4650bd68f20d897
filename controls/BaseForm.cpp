#include "BaseForm.h"

#include "MsgBox.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCheckBox>
#include <QRadioButton>
#include <exception>

TBaseForm::TBaseForm(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

namespace {
bool movesOnEnter(QObject *o)
{
    if (o->property("ownEnter").toBool())
        return false;
    if (qobject_cast<QLineEdit *>(o))
        return true;
    if (auto *cb = qobject_cast<QComboBox *>(o))
        return !cb->view() || !cb->view()->isVisible();
    return qobject_cast<QAbstractSpinBox *>(o) || qobject_cast<QCheckBox *>(o)
           || qobject_cast<QRadioButton *>(o);
}
} // namespace

bool TBaseForm::MyKeyProcess(QObject *watched, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (!movesOnEnter(watched))
        return false;
    focusNextChild();
    return true;
}

bool TBaseForm::isOwnWidget(QObject *watched) const
{
    // Within the form's own window: a form embedded in the main window (the counter) has the
    // main window as its window, and a dialog it opens is a window of its own.
    auto *w = qobject_cast<QWidget *>(watched);
    return w && (w == this || isAncestorOf(w));
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isOwnWidget(watched) && MyKeyProcess(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TBaseForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter on the form itself does not press a default button: forms act through
    // their own command buttons and shortcut keys.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBaseForm::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void TBaseForm::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TBaseForm::watchTree(QObject *root)
{
    if (root->isWidgetType() && root != this)
        root->installEventFilter(this);
    for (QObject *c : root->children())
        watchTree(c);
}

void TBaseForm::childEvent(QChildEvent *event)
{
    QDialog::childEvent(event);
    if (event->added() && m_shown)
        watchTree(event->child());
}

void TBaseForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        watchTree(this);
        // A form whose data cannot be loaded says why and closes; it never takes the
        // program down from inside the show event.
        try {
            FormShow();
        } catch (const std::exception &e) {
            ShowError(this, QString::fromUtf8(e.what()));
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        } catch (...) {
            ShowError(this, QStringLiteral("未知错误"));
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    }
}
