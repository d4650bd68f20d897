#pragma once
// Split and assembly: a quantity of one goods item is split into component goods, or
// component goods are assembled into it, in the current storage.
#include "DocumentForm.h"

class QRadioButton;
class TMoneyEdit;
struct TSplitDoc;

class TSAAFrm : public TDocumentForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSAAFrm(QWidget *parent = nullptr);
    ~TSAAFrm() override;

    TGridModel *Lines() const { return MemTableEh1; }

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void save() override;
    void fillReport(TReport &report) override;
    RowSet findGoods(const QString &text) override;
    void addToList() override;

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
        TNumberEdit *num = nullptr;
        QString guincode;
        double rates = 1;
    };
    void buildToolbar();
    QGroupBox *buildHeader();
    void buildGroup(TGoodsGroup &g, const QString &prefix, const QString &numCaption);
    QGroupBox *buildLines();
    void kindChanged();
    void newDocument();
    void takeInto(TGoodsGroup &g, const RowSet &rows, int row);
    void clearGroup(TGoodsGroup &g);
    TSplitDoc document() const;
    bool assembly() const;

    QRadioButton *rbSplit;
    QRadioButton *rbAssembly;
    TGoodsGroup FMain;
    TGoodsGroup FComp;
};
