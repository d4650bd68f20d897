/*
 * Builds a one-column tree of three-state check boxes, each node holding a key in KeyRole, and
 * reads or writes which nodes are ticked by key. Nodes are made with addNode; findNode,
 * checkedKeys and setCheckedKeys each walk the whole tree, so they cost time in proportion to the
 * node count. Changes in column 0 are passed on as checkStateChanged.
 */
#include "CheckTree.h"

#include <QHeaderView>

TCheckTree::TCheckTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            emit checkStateChanged(item);
    });
}

QTreeWidgetItem *TCheckTree::addNode(QTreeWidgetItem *parent, const QString &text, const QVariant &key,
                                     Qt::CheckState state)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    // Every node manages its own state from its children once it has some; Qt also pushes
    // a tick on a parent down to the children.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // A child added under a fully ticked parent starts ticked whatever `state` says, so it matches
    // its parent.
    item->setCheckState(0, parent && parent->checkState(0) == Qt::Checked ? Qt::Checked : state);
    return item;
}

QTreeWidgetItem *TCheckTree::findNode(const QVariant &key) const
{
    // The const_cast is needed because QTreeWidgetItemIterator takes a non-const tree; the walk
    // only reads. It returns the first node in pre-order whose key matches, so with duplicate keys
    // the earlier node wins.
    QTreeWidgetItemIterator it(const_cast<TCheckTree *>(this));
    for (; *it; ++it)
        if ((*it)->data(0, KeyRole) == key)
            return *it;
    return nullptr;
}

void TCheckTree::collect(QTreeWidgetItem *item, bool leavesOnly, QVariantList &out) const
{
    // Partly ticked nodes are never reported. Without leavesOnly, a ticked parent and each of its
    // ticked children are all reported.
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
    // Clearing first makes the result exact. A listed parent that is ticked afterwards ticks its
    // whole subtree, including children whose keys are not listed.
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
