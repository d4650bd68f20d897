#pragma once
// "添加促销商品": the editor of a goods promotion. The unit is found by number, name, simple
// code or barcode; add mode stays open for the next goods after a save, edit mode closes.
#include "BaseForm.h"
#include "PromoRules.h"

#include <array>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TMoneyEdit;
class TlumPopDBGrid;

class TAddGoodsProFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int ID READ ID WRITE setID)

public:
    Q_INVOKABLE explicit TAddGoodsProFrm(QWidget *parent = nullptr);

    int ID() const { return FID; }
    void setID(int id) { FID = id; }

    void SearchEnter();
    void SaveClick();
    // Fills the goods group from a unit (the search's choice).
    void chooseUnit(const TPromoUnit &unit);

protected:
    void FormShow() override;

private:
    void clearGoods();

    QLineEdit *edtSearch;
    QLineEdit *edtGoodsID;
    QLineEdit *edtBarcode;
    QLineEdit *edtGoodsName;
    QLineEdit *edtSpec;
    QLineEdit *edtUnit;
    QLineEdit *edtRetail;
    QLineEdit *edtMember;
    std::array<QCheckBox *, 7> chkWeek{};
    QDateEdit *dtBegin;
    QDateEdit *dtEnd;
    TMoneyEdit *edtPrice;
    QCheckBox *chkMem;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    TlumPopDBGrid *popGoods;

    int FID = 0;
    std::optional<TPromoUnit> FUnit;
};
