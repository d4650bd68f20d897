#pragma once
// The member list ("会员资料管理"): member cards by category, state and search text, and the
// starting point of every member operation. Windows it opens reload it through LoadData.
#include "BaseForm.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;

class TMemberDeskFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemberDeskFrm(QWidget *parent = nullptr);

    // `sqt`: the search text ("%" for none); `mcid`: a category id ("%" or empty for all).
    Q_INVOKABLE void LoadData(const QString &sqt, const QString &mcid);

    TDataGrid *grid() const { return DBGrid; }
    QString currentMemID() const;

    void QueryClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void FillClick();
    void TransferClick();
    void ChangeCardClick();
    void PrintClick();
    void ImportClick();
    void ExportClick();
    void ResetPointsClick();
    void PointsLogClick();

    QAction *ActAdd, *ActEdit, *ActDelete, *ActFill, *ActTransfer, *ActChangeCard, *ActPrint, *ActImport,
        *ActExport, *ActResetPoints, *ActPointsLog, *ActClose;

    // Every row not read yet, in one statement: print and export show the whole list.
    void readAll();

protected:
    void FormShow() override;

private:
    void loadTree();
    // The next page of the list; false when none is left or it could not be read.
    bool readMore();
    // Reads on from the rows in the grid: `limit` rows, or all the rest (0).
    bool readRows(int limit);
    void treeClicked(QTreeWidgetItem *item);

    QToolBar *ToolBar1;
    QLineEdit *edtSearch;
    QCheckBox *chkExact;
    QComboBox *cbState;
    QTreeWidget *TreeView1;
    TDataGrid *DBGrid;
    QString FSearch;
    QString FCategory;
    // The list is read a page at a time as it scrolls.
    struct TListState;
    std::shared_ptr<TListState> FList;
};
