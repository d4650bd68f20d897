#pragma once
// One unit of the goods item open in the goods editor (ParentFrm): Tag 0 adds units one after
// another, Tag 1 edits the editor's current unit row. Nothing is stored here: the editor's save
// writes the units.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;
class TGoodsEditFrm;
class TMoneyEdit;
class TNumberEdit;

class TGoodsUnitPriceEditFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGoodsUnitPriceEditFrm(QWidget *parent = nullptr);

protected:
    void FormShow() override;

private:
    TGoodsEditFrm *editor() const;
    void autoPrices();
    void save();
    void resetForNext();

    QLineEdit *edtGoodsID;
    QLineEdit *edtGoodsName;
    QLineEdit *edtUnit;
    QLineEdit *edtBarcode;
    QLineEdit *edtSpec;
    TNumberEdit *edtRate;
    TMoneyEdit *edtRetail;
    TMoneyEdit *edtLowest;
    TMoneyEdit *edtInPrice;
    TMoneyEdit *edtMember;
    TMoneyEdit *edtWholesale;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QPushButton *btnAutoPrice;
    int m_row = -1; // the editor's unit row being edited
};
