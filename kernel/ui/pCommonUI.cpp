#include "pCommonUI.h"

#include "pKernel.h"
#include "pRights.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QStandardItem>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// The "Tag" of a control, or nullopt when it has none that reads as a number.
std::optional<int> TagOf(const QObject *o)
{
    const QVariant v = o->property("Tag");
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int t = v.toInt(&ok);
    return ok ? std::optional<int>(t) : std::nullopt;
}

// ---- Rights ---------------------------------------------------------------------------

void ApplyRightTo(QObject *o, const std::optional<QStringList> &rights)
{
    const std::optional<int> tag = TagOf(o);
    if (!tag || *tag < 100)
        return;
    // A command may need further codes besides its own (SetCommandRights).
    QList<int> codes{*tag};
    for (const QString &more : o->property("MoreRights").toString().split(u'\n', Qt::SkipEmptyParts))
        codes << more.toInt();
    const bool allowed = HasRights(rights, codes);
    if (auto *menu = qobject_cast<QMenu *>(o))
        menu->menuAction()->setEnabled(allowed);
    else if (auto *button = qobject_cast<QAbstractButton *>(o))
        button->setEnabled(allowed);
    else if (auto *action = qobject_cast<QAction *>(o))
        action->setEnabled(allowed);
}

// Children first, the object itself last. Actions may be shown by several widgets and owned
// by none of them, so they are reached through the widgets too, each one once.
void VisitRights(QObject *o, const std::optional<QStringList> &rights, QSet<QObject *> &seen)
{
    if (seen.contains(o))
        return;
    seen.insert(o);
    const QObjectList children = o->children();
    for (QObject *child : children)
        VisitRights(child, rights, seen);
    if (auto *w = qobject_cast<QWidget *>(o)) {
        const QList<QAction *> actions = w->actions();
        for (QAction *a : actions)
            VisitRights(a, rights, seen);
    }
    ApplyRightTo(o, rights);
}

// ---- Clearing forms -------------------------------------------------------------------

// A money edit is any control whose "value" property is Money, whatever it derives from.
QMetaProperty MoneyValueProperty(const QWidget *w)
{
    const QMetaObject *mo = w->metaObject();
    const int i = mo->indexOfProperty("value");
    if (i >= 0 && mo->property(i).metaType() == QMetaType::fromType<Money>())
        return mo->property(i);
    return QMetaProperty();
}

// Clears `w` when it is an edit control and returns true for every edit control, also those
// kept by Tag -1: their inner widgets (a spin box's line edit, a combo box's list) are theirs.
bool ClearEditor(QWidget *w, bool resetLookups)
{
    const bool keep = TagOf(w) == -1;
    if (QMetaProperty p = MoneyValueProperty(w); p.isValid()) {
        if (!keep)
            p.write(w, QVariant::fromValue(Money()));
        return true;
    }
    if (auto *sb = qobject_cast<QSpinBox *>(w)) {
        if (!keep)
            sb->setValue(0);
        return true;
    }
    if (auto *dsb = qobject_cast<QDoubleSpinBox *>(w)) {
        if (!keep)
            dsb->setValue(0);
        return true;
    }
    if (qobject_cast<QAbstractSpinBox *>(w)) // date and time edits keep their value
        return true;
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        if (!keep)
            le->clear();
        return true;
    }
    if (auto *te = qobject_cast<QTextEdit *>(w)) {
        if (!keep)
            te->clear();
        return true;
    }
    if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
        if (!keep)
            pe->clear();
        return true;
    }
    if (auto *cb = qobject_cast<QCheckBox *>(w)) {
        if (!keep)
            cb->setCheckState(Qt::Unchecked);
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (resetLookups && !keep)
            combo->setCurrentIndex(-1);
        return true;
    }
    return false;
}

void ClearTree(QObject *o)
{
    const QObjectList children = o->children();
    for (QObject *child : children) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || ClearEditor(w, false))
            continue;
        // Grids and calendars hold editors of their own (cell editors, the year box).
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QCalendarWidget *>(w))
            continue;
        ClearTree(w);
    }
}

// ---- Category trees -------------------------------------------------------------------
// A row whose id is already on the path from the start (an id "0", or equal to its own
// parent's) would be its own ancestor and recurse without end: it is left out.

void FillTreeRows(const QString &parentID, QTreeWidgetItem *node, QTreeWidget *view, const TCategoryRows &rows,
                  const QIcon &icon, QSet<QString> &path)
{
    for (int i = 0; i < rows.size(); ++i) {
        const TCategoryRow &row = rows.at(i);
        if (row.ParentID != parentID || path.contains(row.ID))
            continue;
        auto *item = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(view);
        item->setText(0, row.Name);
        item->setData(0, CategoryIdRole, row.ID);
        if (!icon.isNull())
            item->setIcon(0, icon);
        path.insert(row.ID);
        FillTreeRows(row.ID, item, view, rows, icon, path);
        path.remove(row.ID);
    }
}

void FillModelRows(const QString &parentID, QStandardItem *node, const TCategoryRows &rows, const QIcon &icon,
                   QSet<QString> &path)
{
    for (int i = 0; i < rows.size(); ++i) {
        const TCategoryRow &row = rows.at(i);
        if (row.ParentID != parentID || path.contains(row.ID))
            continue;
        auto *item = new QStandardItem(row.Name);
        item->setData(row.ID, CategoryIdRole);
        item->setEditable(false);
        if (!icon.isNull())
            item->setIcon(icon);
        node->appendRow(item);
        path.insert(row.ID);
        FillModelRows(row.ID, item, rows, icon, path);
        path.remove(row.ID);
    }
}

} // namespace

void ApplyOperRights(QObject *component, const std::optional<QStringList> &rights)
{
    if (!component)
        return;
    QSet<QObject *> seen;
    VisitRights(component, rights, seen);
}

void ApplyOperRights(QObject *component)
{
    const THostState &hs = HostState();
    ApplyOperRights(component, hs.RightsLoaded ? std::optional<QStringList>(hs.OperRights) : std::nullopt);
}

void ClearContainer(QWidget *container)
{
    if (!container)
        return;
    const QObjectList children = container->children();
    for (QObject *child : children) {
        if (auto *w = qobject_cast<QWidget *>(child))
            ClearEditor(w, true);
    }
}

void ClearComponents(QObject *component)
{
    if (!component)
        return;
    if (auto *w = qobject_cast<QWidget *>(component); w && ClearEditor(w, false))
        return;
    ClearTree(component);
}

bool IsEditEmpty(const QWidget *control)
{
    if (!control || MoneyValueProperty(control).isValid())
        return false;
    if (auto *le = qobject_cast<const QLineEdit *>(control))
        return le->text().trimmed().isEmpty();
    if (auto *te = qobject_cast<const QTextEdit *>(control))
        return te->toPlainText().trimmed().isEmpty();
    if (auto *pe = qobject_cast<const QPlainTextEdit *>(control))
        return pe->toPlainText().trimmed().isEmpty();
    return false;
}

void FillCategoryTree(const QString &parentID, QTreeWidgetItem *node, QTreeWidget *view, const TCategoryRows &rows,
                      const QIcon &icon)
{
    if (!node && !view)
        return;
    QSet<QString> path{parentID};
    FillTreeRows(parentID, node, view, rows, icon, path);
}

void FillCategoryTreeCombo(const QString &parentID, QStandardItem *node, const TCategoryRows &rows, const QIcon &icon)
{
    if (!node)
        return;
    QSet<QString> path{parentID};
    FillModelRows(parentID, node, rows, icon, path);
}
