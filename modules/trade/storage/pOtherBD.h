#pragma once
// Other stock changes: goods taken out of or put into the current storage for a reason of
// the storage change types (damage, loss, overflow, own use), entered line by line.
#include "DocumentForm.h"
#include "StorageRules.h"

class QLabel;
class TMoneyEdit;

class TOtherBDFrm : public TDocumentForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherBDFrm(QWidget *parent = nullptr);
    ~TOtherBDFrm() override;

    TGridModel *Lines() const { return MemTableEh1; }

protected:
    void FormShow() override;
    void save() override;
    void fillReport(TReport &report) override;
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
    QGroupBox *buildLines();
    void loadTypes();
    // An empty type list: the types are master data, added in their own editor.
    void addType();
    void newDocument();
    void typeChanged();
    void appendLine(const QVariantMap &values);
    void lineChanged(int row, const QString &field);
    void clearEntry();
    // Goods, staff and change type chosen: the entry may become a line.
    bool entryReady();
    void appendEntry(int unitRow, double quantity);
    bool typeChosen();
    TOtherChangeDoc document() const;

    TLookupCombo *DBL_Type;
    QPushButton *btnAddType;
    TMoneyEdit *cePrice;
    QLabel *lblNum;
    TNumberEdit *cneNum;

    QList<TChangeType> FTypes;
    bool FFollowing = false;
};
