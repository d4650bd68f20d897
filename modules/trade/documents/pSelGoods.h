#pragma once
// The goods picker: browse the catalogue by category and search text and hand one or several
// goods units to the document form that opened it, through the opener's append method.
#include "BaseForm.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDataGrid;
class TGoodsBrowser;

class TSelGoodsFrm : public TBaseForm {
    Q_OBJECT
    // Storage whose stock count is shown with each row.
    Q_PROPERTY(QString StorageID READ StorageID WRITE setStorageID)
    // The opener's line grid; without it choosing does nothing.
    Q_PROPERTY(QObject *Grid READ Grid WRITE setGrid)
    // Name of the opener's (ParentFrm's) invokable method taking the sender, here the picker's grid:
    // void AppendRecord(QObject *sender).
    Q_PROPERTY(QString AppendMtd READ AppendMtd WRITE setAppendMtd)

public:
    Q_INVOKABLE explicit TSelGoodsFrm(QWidget *parent = nullptr);

    QString StorageID() const { return FStorageID; }
    void setStorageID(const QString &id) { FStorageID = id; }
    QObject *Grid() const { return FGrid; }
    void setGrid(QObject *grid) { FGrid = grid; }
    QString AppendMtd() const { return FAppendMtd; }
    void setAppendMtd(const QString &m) { FAppendMtd = m; }

    // Runs the query with the search text over the category `categoryID` and its sub-categories
    // (empty: all categories).
    void LoadData(const QString &categoryID);
    TDataGrid *ResultGrid() const { return DBGridEh1; }

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool append();
    void confirm();

    TGoodsBrowser *FBrowser;
    QTreeWidget *TV;
    QLineEdit *edtSearch;
    QPushButton *btnQuery;
    TDataGrid *DBGridEh1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QCheckBox *chkMulti;

    QString FStorageID = QStringLiteral("001");
    QPointer<QObject> FGrid;
    QString FAppendMtd;
};
