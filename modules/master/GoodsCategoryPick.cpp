/*
 * A combo box whose popup is a tree of goods categories. reload fills a standard item model from
 * the category rows under parent "0" and puts each node's number before its name. The choice is
 * read and set through the number kept under CategoryIdRole, and setCategoryID searches every
 * depth of the tree. showPopup expands every node before the list opens.
 */
#include "GoodsCategoryPick.h"

#include "pCommonUI.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

void walkCategoryItems(QStandardItem *node)
{
    // Recurses into each child, so nodes at every depth get "number name"; a node with number 0102
    // and name X shows "0102 X".
    for (int r = 0; r < node->rowCount(); ++r) {
        QStandardItem *item = node->child(r);
        item->setText(QStringLiteral("%1 %2").arg(item->data(CategoryIdRole).toString(), item->text()));
        walkCategoryItems(item);
    }
}

} // namespace

TGoodsCategoryPick::TGoodsCategoryPick(QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
    , m_tree(new QTreeView(this))
{
    m_tree->setHeaderHidden(true);
    m_tree->setItemsExpandable(true);
    m_tree->setRootIsDecorated(true);
    setModel(m_model);
    setView(m_tree);
    setMaxVisibleItems(10);
    setMinimumContentsLength(16);
}

void TGoodsCategoryPick::reload()
{
    // Read before clear(), which drops the current choice; setCategoryID then picks the same
    // number again, or leaves no choice when it is gone.
    const QString chosen = categoryID();
    m_model->clear();
    FillCategoryTreeCombo(QStringLiteral("0"), m_model->invisibleRootItem());
    walkCategoryItems(m_model->invisibleRootItem());
    setCategoryID(chosen);
}

QString TGoodsCategoryPick::categoryID() const
{
    // A choice is only read from the CategoryIdRole data, so the "number name" display text never
    // has to be parsed back.
    return currentIndex() < 0 ? QString() : currentData(CategoryIdRole).toString();
}

bool TGoodsCategoryPick::setCategoryID(const QString &categoryID)
{
    const QString id = categoryID.trimmed();
    // An empty or blank id matches nothing, so it always ends in no choice; otherwise only the
    // first exact, case-sensitive match anywhere in the tree is used.
    const QModelIndexList hits =
        id.isEmpty() ? QModelIndexList()
                     : m_model->match(m_model->index(0, 0), CategoryIdRole, id, 1,
                                      Qt::MatchFixedString | Qt::MatchCaseSensitive | Qt::MatchRecursive);
    if (hits.isEmpty()) {
        setCurrentIndex(-1);
        return false;
    }
    // A combo box picks rows of its root only: for a node deeper down, its parent is the root
    // for a moment.
    setRootModelIndex(hits.first().parent());
    setCurrentIndex(hits.first().row());
    setRootModelIndex(QModelIndex());
    return true;
}

void TGoodsCategoryPick::showPopup()
{
    m_tree->expandAll();
    QComboBox::showPopup();
}
