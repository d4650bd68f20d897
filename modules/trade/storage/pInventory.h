#pragma once
// Stocktaking: the goods of the current storage are counted, line by line or all at once
// (batch fill), and the stock is corrected by the differences when the document is saved.
#include "DocumentForm.h"

class QLabel;
class QTableView;
class TCountListModel;
class TMoneyEdit;
struct TStocktakingDoc;

class TInventoryFrm : public TDocumentForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TInventoryFrm(QWidget *parent = nullptr);
    ~TInventoryFrm() override;

    TCountListModel *List() const { return CountList; }
    QTableView *Grid() const { return CountGrid; }

    // Fills the list with the goods kept in the current storage: all of them (empty category)
    // or those of exactly one category. Database failures throw.
    void BatchFill(const QString &categoryID);

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    int lineCount() const override;
    QWidget *lineView() const override;
    void deleteCurrentLine() override;
    void save() override;
    void fillReport(TReport &report) override;
    void beforePrint() override;
    RowSet findGoods(const QString &text) override;
    void goodsTaken(const RowSet &rows, int row) override;
    RowSet findScaleGoods(const TScaleUnit &unit) override;
    void scaleQuantityTaken(double quantity) override;
    void unitChosen(int unitRow) override;
    void appendPicked(const TGridModel &picked, int row) override;
    void addToList() override;
    void openPicker() override;

private:
    void buildToolbar();
    QGroupBox *buildHeader();
    QGroupBox *buildEntry();
    QGroupBox *buildList();
    void newDocument();
    void countChanged();
    void clearEntry();
    void openBatch();
    void updateFooter();
    TStocktakingDoc document() const;

    QAction *actBatch;
    TMoneyEdit *ceCost;
    TNumberEdit *cnePD;
    TNumberEdit *cneCY;
    QTableView *CountGrid;
    QLabel *lblFooter;
    TCountListModel *CountList;
};
