/*
 * Declares the form for one split-or-assembly document: a header (number, date, staff, remark), a
 * choice between split and assembly made by two radio buttons, and two goods groups built from the
 * same set of edits. FMain holds the goods being split or assembled and FComp the component
 * currently being entered. Component lines go into the grid's model, which Lines() hands out as a
 * pointer and BillNo() names by the document number.
 */
#pragma once
// Split and assembly: a quantity of one goods item is split into component goods, or
// component goods are assembled into it, in the current storage.
#include "BaseForm.h"
#include "Money.h"
#include "RowSet.h"

class QAction;
class QDateEdit;
class QComboBox;
class TLookupCombo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class TDataGrid;
class TGridModel;
class TMoneyEdit;
class TNumberEdit;
class TReport;
class TlumPopDBGrid;
struct TSplitDoc;

class TSAAFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSAAFrm(QWidget *parent = nullptr);
    ~TSAAFrm() override;

    TGridModel *Lines() const { return MemTableEh1; }
    QString BillNo() const;

public slots:
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The edits of one goods group (the main goods or the component being added).
    struct TGoodsGroup {
        QGroupBox *box = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *id = nullptr;
        QLineEdit *spec = nullptr;
        QLineEdit *barcode = nullptr;
        QLineEdit *unit = nullptr;
        TMoneyEdit *cost = nullptr;
        TNumberEdit *stock = nullptr;
        QLabel *numLabel = nullptr;
        TNumberEdit *num = nullptr;
        QString guincode;
        double rates = 1;
    };
    // One builder serves both groups: the prefix and the quantity caption are what tell FMain's
    // edits from FComp's.
    void buildGroup(TGoodsGroup &g, const QString &prefix, const QString &numCaption);
    void kindChanged();
    void newDocument();
    void newCode();
    void lookup(TGoodsGroup &g);
    void clearGroup(TGoodsGroup &g);
    void addToList();
    void save();
    void print();
    void fillReport(TReport &report);
    TSplitDoc document() const;
    bool assembly() const;

    QToolBar *ToolBar;
    QAction *actSave;
    QAction *actPrint;
    QAction *actClose;
    QLineEdit *txtNo;
    QDateEdit *dtpDate;
    TLookupCombo *DBL_Staff;
    QLineEdit *txtRemark;
    QRadioButton *rbSplit;
    QRadioButton *rbAssembly;
    // The goods the document is about; its quantity is the one split or assembled.
    TGoodsGroup FMain;
    // The component being entered before it is added to the lines; cleared by clearGroup for the
    // next one.
    TGoodsGroup FComp;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    TDataGrid *DBGridEh1;
    TGridModel *MemTableEh1;
    TlumPopDBGrid *popGoods;
};
