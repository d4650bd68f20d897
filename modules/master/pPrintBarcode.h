#pragma once
// Barcode and shelf labels: goods are picked from the candidate list into the selected list,
// each selected row prints one label through a label template (40 x 30 mm labels or an A4
// sheet of shelf labels), which "设计打印" opens in the template designer.
#include "BaseForm.h"

#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class QTreeWidget;
class TDataGrid;
class TGoodsBrowser;
class TReport;

class TPrintBarcodeFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPrintBarcodeFrm(QWidget *parent = nullptr);

    // The commands, callable as the toolbar calls them.
    void SelectAll();   // "全选": every candidate of the last search, in order
    void ClearAll();    // "全消"
    void AddCandidate(int row);
    void RemoveSelected(int row);
    // The template of the chosen layout filled with the selected rows; the lines of labels whose
    // barcode cannot be drawn in *unencodable.
    void PrepareReport(TReport &report, QStringList *unencodable = nullptr) const;
    QString TemplateName() const;

protected:
    void FormShow() override;

private:
    void buildToolbar();
    void buildPanels();
    void wireCommands();
    void printLabels();
    void designLabels();

    QToolBar *ToolBar;
    QAction *actSelectAll;
    QAction *actClearAll;
    QAction *actPrint;
    QAction *actDesign;
    QAction *actClose;
    QComboBox *cmbLayout;
    TGoodsBrowser *FBrowser;
    QTreeWidget *TV;
    QLineEdit *edtSearch;
    TDataGrid *DBGridEh1;  // candidates
    TDataGrid *DBGridEh2;  // selected (one row per label)
};
