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
class TDataGrid;
class TGoodsBrowser;

class TGoodsMngFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGoodsMngFrm(QWidget *parent = nullptr);

    // The "查询" command: the search text over every category (a click on the tree lists that
    // category); the current goods item stays current when it is still listed.
    Q_INVOKABLE void Query();
    // goodsid of the current row, empty when the list is empty.
    QString currentGoodsID() const;

protected:
    void FormShow() override;

private:
    void buildToolbar();
    void buildBrowser();
    void wireCommands();
    void addGoods();
    void editGoods();
    void deleteGoods();
    // The weighed goods as the CSV list the label scales load, after prices were changed here.
    void exportScaleGoods();

    QToolBar *ToolBar;
    QAction *actAdd;
    QAction *actEdit;
    QAction *actDelete;
    QAction *actImport = nullptr;
    QAction *actExport;
    QAction *actExportScale = nullptr;
    QAction *actPrint;
    QAction *actClose;
    QTreeWidget *TV;
    QLineEdit *edtSearch;
    QComboBox *cmbState;
    QPushButton *btnQuery;
    TDataGrid *Grid;
    TGoodsBrowser *FBrowser;
};
