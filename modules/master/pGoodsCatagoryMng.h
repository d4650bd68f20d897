#pragma once
// The goods category manager ("商品类别管理"): the category tree in display order with its
// number, default unit and minimum stock; add, edit, delete, expand and collapse all, and
// moving a category up or down among its siblings.
#include "BaseForm.h"

#include <QString>

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// Roles of the node data besides CategoryIdRole (the number).
enum TCategoryNodeRole {
    CategoryNameRole = Qt::UserRole + 1,
    CategoryUnitRole,
    CategoryMinCountRole,
    CategoryParentRole,
};

class TGoodsCatagoryMngFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGoodsCatagoryMngFrm(QWidget *parent = nullptr);

    // Rebuilds the tree from the database and expands it; the argument is not used.
    Q_INVOKABLE void LoadData(const QString &qstr = QString());

    QTreeWidget *tree() const { return TreeView1; }
    // The node the dialog edits, or null.
    QTreeWidgetItem *selectedNode() const;
    // Makes the category with this number the selected node; false when it is not shown.
    bool selectCategory(const QString &categoryID);
    QString countText() const;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void MoveUpClick();
    void MoveDownClick();

    QAction *ActAdd;
    QAction *ActEdit;
    QAction *ActDelete;
    QAction *ActExpand;
    QAction *ActCollapse;
    QAction *ActUp;
    QAction *ActDown;
    QAction *ActClose;

protected:
    void FormShow() override;

private:
    void move(int step);
    void openEditor(TEditMode mode);
    void showCount();

    QToolBar *ToolBar1;
    QTreeWidget *TreeView1;
    QLabel *StatusLabel;
    int FCount = 0;
};
