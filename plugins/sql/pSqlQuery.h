#pragma once
// The SQL console on the program's own database: the operator types or loads statements, runs
// the selection or the whole text, and sees a query's rows in the grid (read as the grid
// scrolls, up to a settable number of rows) or the time and the engine's message below.
#include "BaseForm.h"

#include <memory>

class QAction;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QsciScintilla;
class TDataGrid;
class TDbCursor;

class TSqlQueryFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSqlQueryFrm(QWidget *parent = nullptr);
    ~TSqlQueryFrm() override;

    // "执行": the selection, or the whole text when nothing is selected.
    void Execute();
    // "导入SQL" of a chosen file; false (and the reason in the feedback pane) when it is not text.
    bool LoadSqlFile(const QString &path);
    bool SaveSqlFile(const QString &path);
    // Reads the next page of the open query; false when there is nothing more to read.
    bool FetchMore();
    void reject() override;

    static constexpr int PageRows = 200;

protected:
    void FormShow() override;

private:
    void buildToolbar();
    void buildEditors();
    void buildLayout();
    void wireCommands();
    void importSql();
    void saveSql();
    void findText();
    void closeQuery();
    void showError(const QString &message);
    int maxRows() const;

    QToolBar *ToolBar1;
    QAction *ToolButton1;
    QAction *ToolButton2;
    QAction *ToolButton3;
    QAction *actExport;
    QAction *ToolButton5;
    QSpinBox *spnMaxRows;
    QsciScintilla *SynMemo1;
    QTabWidget *PageControl1;
    TDataGrid *DBGridEh1;
    QsciScintilla *SynMemo2;
    std::unique_ptr<TDbCursor> FCursor;
    bool FCapped = false;
};
