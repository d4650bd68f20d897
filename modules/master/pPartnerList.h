#pragma once
// The frame shared by the supplier, staff and storage lists: a tool bar ("添加" F2, "修改" F5,
// "删除" F3, "打印" F4, "导出EXCEL" F7, "关闭窗口") with rights tags 110..114, a read-only grid
// with sorting, the filter row and a footer, the rights applied and the list loaded on show.
//
// F3 is shared: on the grid it shows the filter row (the grid's own key), anywhere else in the
// list it deletes, so it never clicks "删除" behind the operator's back while filtering.
//
// The edit dialogs reload the list through ReloadAfterSave() on their ParentFrm.
#include "BaseForm.h"
#include "GridModel.h"

class QAction;
class QToolBar;
class QVBoxLayout;
class TDataGrid;

class TPartnerListFrm : public TBaseForm {
    Q_OBJECT

public:
    explicit TPartnerListFrm(QWidget *parent = nullptr);

    // Reloads the rows; the current row stays where it still exists.
    Q_INVOKABLE void LoadData();
    // What a dialog asks for after it saved.
    Q_INVOKABLE virtual void ReloadAfterSave() { LoadData(); }

    TDataGrid *grid() const { return DBGrid; }
    // Number of the current row, empty when the list is empty.
    QString currentKey() const;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void ExportClick();
    void PrintClick();

    QAction *ActAdd = nullptr;
    QAction *ActEdit = nullptr;
    QAction *ActDelete = nullptr;
    QAction *ActPrint = nullptr; // null for a list that does not print
    QAction *ActExport = nullptr;
    QAction *ActClose = nullptr;

protected:
    // Called once by each list's constructor, after any widgets of its own were put into
    // topArea().
    void setupList(const QString &caption, const QString &keyField, const QList<TGridColumn> &columns, bool printable);
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

    virtual RowSet queryRows() = 0;
    // A new edit dialog of this list; the frame sets Tag, ParentFrm and the number property.
    virtual TBaseForm *createEditor() = 0;
    virtual const char *editorKeyProperty() const = 0;
    // The family's delete: its own order of use check and confirmation, then the delete.
    // Returns whether a row was deleted.
    virtual bool deleteRow(const QString &key) = 0;
    virtual void printList() {}
    virtual QString exportTitle() const = 0;

    QVBoxLayout *topArea() const { return FTop; }
    QToolBar *ToolBar1 = nullptr;
    TDataGrid *DBGrid = nullptr;

private:
    void openEditor(TEditMode mode, const QString &key);
    QString FKeyField;
    QVBoxLayout *FTop = nullptr;
};

namespace PartnerUi {
// Asks the list that opened a dialog, if any, to reload.
void ReloadOpener(QObject *parentFrm);
} // namespace PartnerUi
