/*
 * Small helpers the storage document screens share: filling a staff combo box, upper-casing what
 * is typed, adding tool bar commands, opening a combo's list on Enter, picking a look-up row and
 * formatting quantities. Each function works only on the widgets or values it is given and keeps
 * no state of its own.
 */
#include "StorageEntry.h"

#include "PopDBGrid.h"
#include "pCommon.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>

void FillStaffCombo(QComboBox *box, const RowSet &staff, const QString &defaultID)
{
    // Signals are blocked while the list is rebuilt, so listeners see neither the cleared box nor
    // the items as they are added.
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < staff.count(); ++i) {
        const QString id = staff.text(i, QStringLiteral("staffid"));
        const QString name = staff.text(i, QStringLiteral("staffname"));
        box->addItem(name, id);
        box->setItemData(i, QStringLiteral("[%1] %2").arg(id, name), Qt::ToolTipRole);
    }
    // An empty default and an ID not in the list both end at index -1, because findData returns -1
    // when nothing matches.
    box->setCurrentIndex(defaultID.isEmpty() ? -1 : box->findData(defaultID));
}

QString ChosenID(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

void MakeUpperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const QString up = t.toUpper();
        // The text is only rewritten when the case really changed; setText moves the cursor to the
        // end, so the saved position is put back.
        if (up != t) {
            const int pos = edit->cursorPosition();
            edit->setText(up);
            edit->setCursorPosition(pos);
        }
    });
}

QAction *AddCommand(QToolBar *bar, const QString &text, const char *name, const QKeySequence &key, int tag)
{
    QAction *a = bar->addAction(text);
    a->setObjectName(QLatin1StringView(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (tag)
        a->setProperty("Tag", tag);
    return a;
}

namespace {

class EnterOpensList : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            auto *box = qobject_cast<QComboBox *>(watched);
            // Only a box with no current entry is caught; with an entry chosen, Enter goes on as
            // usual.
            if (box && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && box->currentIndex() < 0) {
                box->showPopup();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void OpenListOnEnter(QComboBox *box)
{
    box->installEventFilter(new EnterOpensList(box));
}

int ChooseRow(TlumPopDBGrid *pop, QWidget *anchor, const RowSet &rows)
{
    if (rows.isEmpty())
        return -1;
    // A single match is taken without showing the pick list.
    if (rows.count() == 1)
        return 0;
    return pop->DropDown(anchor, rows);
}

QString QuantityText(double v)
{
    QString s = QString::number(RoundDecimals(6, v), 'f', 6);
    // Example: 1.5 prints as 1.500000 and is trimmed to 1.5; 2 prints as 2.000000 and ends as 2.
    // The dot check keeps the zeros of whole numbers such as 20.
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A tiny negative value prints as -0.000000 and would otherwise show as -0.
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}
