#pragma once
// What the four promotion lists share: the tool bar ("添加", "修改", "删除", "过滤" with
// "过期记录" / "正常记录", "导出", "关闭窗口"), the grid in its group, current rows loaded on
// show and after every change, and embedding into a page of the promotion manager.
#include "BaseForm.h"
#include "GridModel.h"

class QAction;
class QGroupBox;
class QToolBar;
class TDataGrid;

class TProListFrm : public TBaseForm {
    Q_OBJECT

public:
    explicit TProListFrm(QWidget *parent = nullptr);

    // Makes the list a borderless child filling `page`, without its "关闭窗口".
    void embedIn(QWidget *page);
    QWidget *TempParent() const { return FTempParent; }

    // 0 current rows, 1 expired ones.
    Q_INVOKABLE void LoadData(int flag);
    int loadedFlag() const { return FFlag; }
    // What an editor asks for after it saved: the current rows.
    Q_INVOKABLE void ReloadAfterSave() { LoadData(0); }

    TDataGrid *grid() const { return DBGrid; }
    // promotionsinfo.ID of the current row, 0 when the list is empty.
    int currentID() const;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void ExportClick();

    QAction *ActAdd = nullptr;
    QAction *ActEdit = nullptr;
    QAction *ActDelete = nullptr;
    QAction *ActFilter = nullptr;
    QAction *ActExpired = nullptr;
    QAction *ActCurrent = nullptr;
    QAction *ActExport = nullptr;
    QAction *ActClose = nullptr;

    void reject() override;

protected:
    void setupList(const QString &caption, const QString &groupCaption, const QList<TGridColumn> &columns);
    void FormShow() override;

    virtual RowSet queryRows(bool expired) = 0;
    virtual TBaseForm *createEditor() = 0;
    // "ID" for the goods, category and whole-store editors, "Sno" for the spend-over editor.
    virtual const char *editorKeyProperty() const { return "ID"; }
    // The family's confirmation before a delete; true to go on.
    virtual bool confirmDelete() = 0;
    virtual QString exportTitle() const = 0;

    QToolBar *ToolBar1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    TDataGrid *DBGrid = nullptr;

private:
    void openEditor(int mode, int id);
    QWidget *FTempParent = nullptr;
    int FFlag = 0;
    bool FLoaded = false;
};

namespace PromoColumns {
// "星期|一" .. "星期|日" over week_1 .. week_7, as check boxes.
QList<TGridColumn> Weekdays();
// "单据编号" (hidden) and "添加时间".
QList<TGridColumn> Head();
// The columns of the two rate families; the category family shows its category.
QList<TGridColumn> RateColumns(bool category);
} // namespace PromoColumns
