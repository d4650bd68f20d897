#include "CheckTree.h"

#include <QHeaderView>

namespace {

// The state a parent shows: ticked only when every child is, unticked when none is, partly
// ticked otherwise.
Qt::CheckState stateOfChildren(const QTreeWidgetItem *item)
{
    bool ticked = false;
    bool unticked = false;
    for (int i = 0; i < item->childCount(); ++i) {
        switch (item->child(i)->checkState(0)) {
        case Qt::Checked: ticked = true; break;
        case Qt::Unchecked: unticked = true; break;
        case Qt::PartiallyChecked: return Qt::PartiallyChecked;
        }
        if (ticked && unticked)
            return Qt::PartiallyChecked;
    }
    return ticked ? Qt::Checked : Qt::Unchecked;
}

void setBranch(QTreeWidgetItem *item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        child->setCheckState(0, state);
        setBranch(child, state);
    }
}

} // namespace

TCheckTree::TCheckTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column != 0 || m_updating)
            return;
        follow(item);
        emit checkStateChanged(item);
    });
}

void TCheckTree::follow(QTreeWidgetItem *item)
{
    // The tree keeps the states itself rather than leaving them to the view's automatic
    // tri-state, so a parent never shows ticked over unticked children, however the states
    // were set (a click, a key, a load of stored keys).
    m_updating = true;
    const Qt::CheckState state = item->checkState(0);
    if (item->childCount() > 0) {
        if (state == Qt::PartiallyChecked)
            item->setCheckState(0, stateOfChildren(item));
        else
            setBranch(item, state);
    }
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setCheckState(0, stateOfChildren(p));
    m_updating = false;
}

QTreeWidgetItem *TCheckTree::addNode(QTreeWidgetItem *parent, const QString &text, const QVariant &key,
                                     Qt::CheckState state)
{
    QTreeWidgetItem *item = nullptr;
    {
        const QSignalBlocker quiet(this);
        item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, text);
        item->setData(0, KeyRole, key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // A node added under a ticked parent is ticked with it.
    item->setCheckState(0, parent && parent->checkState(0) == Qt::Checked ? Qt::Checked : state);
    return item;
}

QTreeWidgetItem *TCheckTree::findNode(const QVariant &key) const
{
    QTreeWidgetItemIterator it(const_cast<TCheckTree *>(this));
    for (; *it; ++it)
        if ((*it)->data(0, KeyRole) == key)
            return *it;
    return nullptr;
}

void TCheckTree::collect(QTreeWidgetItem *item, bool leavesOnly, QVariantList &out) const
{
    if (item->checkState(0) == Qt::Checked && (!leavesOnly || item->childCount() == 0))
        out.append(item->data(0, KeyRole));
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), leavesOnly, out);
}

QVariantList TCheckTree::checkedKeys(bool leavesOnly) const
{
    QVariantList out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        collect(topLevelItem(i), leavesOnly, out);
    return out;
}

void TCheckTree::setCheckedKeys(const QVariantList &keys)
{
    setAllChecked(false);
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        if (keys.contains((*it)->data(0, KeyRole)))
            (*it)->setCheckState(0, Qt::Checked);
}

void TCheckTree::setAllChecked(bool checked)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}
