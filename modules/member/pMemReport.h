#pragma once
// The frame of the member module's reports: a period, a search text (and for some a search
// mode), a grid with sums, and "查询", "导出EXCEL", "打印", "关闭窗口".
#include "BaseForm.h"
#include "GridModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TPeriodChooser;

class TMemReportFrm : public TBaseForm {
    Q_OBJECT

public:
    explicit TMemReportFrm(QWidget *parent = nullptr);

    void QueryClick();
    void ExportClick();
    virtual void PrintClick();

    TDataGrid *grid() const { return DBGrid; }
    TPeriodChooser *period() const { return Period; }
    QLineEdit *searchEdit() const { return edtSearch; }

protected:
    // Called by each report's constructor. `modes` (may be empty) fill the search mode box;
    // `rightsTags` puts 218/219 on export and print.
    void setupReport(const QString &caption, const QString &printTitle, const QString &searchCaption,
                     const QList<TGridColumn> &columns, const QStringList &modes = {}, bool rightsTags = false);
    virtual RowSet queryRows() = 0;
    virtual void modeChanged(int) {}
    void FormShow() override;
    int mode() const;
    bool commandAllowed(const QWidget *button);

    QString FPrintTitle;
    TPeriodChooser *Period;
    QLabel *lblSearch;
    QLineEdit *edtSearch;
    QComboBox *cbMode;
    QPushButton *btnQuery, *btnExport, *btnPrint, *btnClose;
    TDataGrid *DBGrid;
};
