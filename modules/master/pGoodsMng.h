#pragma once
// The goods list: goods by category, found by number, name, barcode or simple code, with the
// commands to add, edit, delete, export and print them.
#include "BaseForm.h"

#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;

class TGoodsMngFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGoodsMngFrm(QWidget *parent = nullptr);

    // The "查询" command: the search text in the categories of the clicked tree node, or in
    // all categories when the query was not started by a click on the tree.
    Q_INVOKABLE void Query();
    // Runs the list query and keeps the current goods item current when it is still listed.
    void LoadData(const QString &value, const QString &categoryFilter);
    // goodsid of the current row, empty when the list is empty.
    QString currentGoodsID() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTree();
    void addGoods();
    void editGoods();
    void deleteGoods();

    QToolBar *ToolBar;
    QAction *actAdd;
    QAction *actEdit;
    QAction *actDelete;
    QAction *actImport = nullptr;
    QAction *actExport;
    QAction *actPrint;
    QAction *actClose;
    QTreeWidget *TV;
    QTreeWidgetItem *m_root = nullptr;
    QLineEdit *edtSearch;
    QComboBox *cmbState;
    QPushButton *btnQuery;
    TDataGrid *Grid;
    QTreeWidgetItem *m_clickedNode = nullptr; // set only while a tree click runs the query
};
