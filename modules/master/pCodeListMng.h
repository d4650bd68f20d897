#pragma once
// The common frame of the small code lists (payment modes, income and expense items, storage
// change types): a tool bar with add, edit, delete and export, a read-only grid with sorting,
// the F3 filter row and a footer, rights applied on show. Each list names its columns, its
// query, its editor and its delete rules; the edit dialogs reload the list through
// LoadData() on their ParentFrm after every save.
#include "BaseForm.h"
#include "CodeListRules.h"
#include "GridModel.h"

class QAction;
class QToolBar;
class TDataGrid;

class TCodeListMngFrm : public TBaseForm {
    Q_OBJECT

public:
    explicit TCodeListMngFrm(QWidget *parent = nullptr);

    // Reloads the list; the current row stays where it still exists.
    Q_INVOKABLE void LoadData();
    TDataGrid *grid() const { return DBGrid; }
    // Number of the current row, empty when the list is empty.
    QString currentKey() const;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void ExportClick();

protected:
    struct TRightsTags {
        int add;
        int edit;
        int remove;
    };
    // Called once by each list's constructor.
    void setupList(const QString &caption, const QString &keyField, const QList<TGridColumn> &columns,
                   const TRightsTags &tags);
    void FormShow() override;

    virtual RowSet queryRows() = 0;
    // A new edit dialog of this list (the frame sets Tag, ParentFrm and the number property).
    virtual TBaseForm *createEditor() = 0;
    // The dialog property that takes the number of the row to edit.
    virtual const char *editorKeyProperty() const = 0;
    virtual std::optional<TRefusal> checkDelete(const QString &key) = 0;
    virtual std::optional<TRefusal> doDelete(const QString &key) = 0;
    virtual QString deleteQuestion() const = 0;

    QToolBar *ToolBar1 = nullptr;
    QAction *ActAdd = nullptr;
    QAction *ActEdit = nullptr;
    QAction *ActDelete = nullptr;
    QAction *ActExport = nullptr;
    TDataGrid *DBGrid = nullptr;

private:
    void openEditor(TEditMode mode, const QString &key);
    QString FKeyField;
};

namespace CodeListUi {
// Hands the list to refresh, if any, its LoadData().
void ReloadParentList(QObject *parentFrm);
} // namespace CodeListUi
