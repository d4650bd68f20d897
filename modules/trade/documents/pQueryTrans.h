#pragma once
// The goods document query: purchases (Tag 0) or sales (Tag 1) of a period, their lines and
// money lines, printing, export, and removing a wrong document with all it changed.
#include "BaseForm.h"
#include "RowSet.h"
#include "TransQueryRules.h"

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class TDataGrid;
class TLookupCombo;
class TPeriodChooser;
class TReport;

class TQueryTransFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQueryTransFrm(QWidget *parent = nullptr);

    // Answers the removal's reason prompt without a window (tests); null: ask the operator.
    using TReasonPrompt = std::function<QString()>;
    static void SetReasonPrompt(TReasonPrompt prompt);

    void Query();
    void RemoveCurrent();
    TDataGrid *Docs() const { return DBGridEh1; }
    TDataGrid *Lines() const { return DBGridEh2; }
    // Fills the report of the given print action (0 list, 1 document, 2 receipt); false when
    // there is nothing to print.
    bool FillReport(TReport &report, int kind);

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool sales() const { return Tag() == 1; }
    void loadPartners(const QString &text);
    QString partnerID() const;
    void loadDetails();
    void print(int kind);
    // The next page of the document list; false when every document is read.
    bool readMore();
    // Every document still to come (print and export take the whole list).
    void readAll();
    // The last document read: where the next page starts.
    TTransDocKey lastDoc() const;
    void appendDocs(const RowSet &rows);

    QToolBar *ToolBar;
    QAction *actDelete;
    QAction *actExport;
    QAction *actPrint;
    QAction *actPrintPos;
    QAction *actClose;
    TPeriodChooser *Period;
    QComboBox *cbType;
    QLabel *lblPartner;
    TLookupCombo *DBL_FInd;
    QLineEdit *edtCode;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
    TDataGrid *DBGridEh2;
    RowSet FDocs;
    TTransFilter FFilter; // the list's query, for its further pages
    bool FMore = false;
    RowSet FLines;
    QString FLinesCode;
};
