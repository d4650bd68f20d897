#pragma once
// The goods category choice of the goods editor.
#include <QComboBox>

class QStandardItemModel;
class QTreeView;

// A drop-down tree of the goods categories; each node shows number and name.
class TGoodsCategoryPick : public QComboBox {
    Q_OBJECT
public:
    explicit TGoodsCategoryPick(QWidget *parent = nullptr);
    // Rebuilds the tree from this library's category rows; the choice stays when still there.
    void reload();
    QString categoryID() const;
    // False (and no choice) when the category is not in the tree.
    bool setCategoryID(const QString &categoryID);
    void showPopup() override;

private:
    QStandardItemModel *m_model;
    QTreeView *m_tree;
};
