#pragma once
// The shape of the payment lists (payment records, supplier prepayments, other income and
// expense): a tool bar ending in "导出EXCEL" and "关闭窗口", a period chooser, the window's own
// filters, a text box and "查询", and the read-only grid. A list window declares its extra tool
// bar actions, filters, columns and query; the base builds the rest and runs "查询" (and Enter
// in the text box) through the form guard.
#include "BaseForm.h"

#include <QString>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolBar;
class TDataGrid;
class TPeriodChooser;

class TPeriodListForm : public TBaseForm {
    Q_OBJECT

public:
    void Query() { RunQuery(); }
    TDataGrid *Grid() const { return DBGridEh1; }
    TPeriodChooser *Period() const { return FPeriod; }

protected:
    struct TListShape {
        QString Title;
        int Width = 900;
        int Height = 560;
        QString FindCaption = QStringLiteral("查询内容（编号、名称、简码）：");
        QString FindHint;
    };
    TPeriodListForm(QWidget *parent, const TListShape &shape);

    // The window's tool bar, and an action the window added to it moved in front of "导出EXCEL".
    QToolBar *ToolBar() const { return m_bar; }
    QAction *Lead(QAction *action);
    // "打印" after "导出EXCEL": the grid's print preview under `title`.
    void AddPrint(const QString &title);
    // The window's own filters, between the period and the text box.
    void AddFilter(const QString &caption, QWidget *control);
    // Builds the list from the filters.
    virtual void RunQuery() = 0;

    TPeriodChooser *FPeriod;
    QLineEdit *edtFind;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;

private:
    QToolBar *m_bar;
    QHBoxLayout *m_filters;
    QAction *m_export;
    int m_filterAt = 1;
};
