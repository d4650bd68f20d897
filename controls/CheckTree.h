#pragma once
// A tree of check boxes in three states: ticking a node ticks everything under it, and a node
// whose children are partly ticked shows as partly ticked. Space ticks the current node.
#include "corepack_global.h"

#include <QTreeWidget>

class COREPACK_EXPORT TCheckTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;

    explicit TCheckTree(QWidget *parent = nullptr);

    // Adds a node under `parent` (a top-level node when null) with a key kept in KeyRole.
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, const QVariant &key = {},
                             Qt::CheckState state = Qt::Unchecked);
    QTreeWidgetItem *findNode(const QVariant &key) const;

    // Keys of the ticked nodes; with leavesOnly, only nodes without children.
    QVariantList checkedKeys(bool leavesOnly = false) const;
    // Ticks exactly the nodes whose keys are given (parents follow their children).
    void setCheckedKeys(const QVariantList &keys);
    void setAllChecked(bool checked);

signals:
    void checkStateChanged(QTreeWidgetItem *item);

private:
    void collect(QTreeWidgetItem *item, bool leavesOnly, QVariantList &out) const;
};
