#pragma once
// The goods editor: one goods item with its units and prices. Tag 0 adds (also when another
// module opens it by class name, without ParentFrm); Tag 1 edits the item InCode (or the current
// row of the goods list given as ParentFrm). After a save the list's query runs again.
#include "BaseForm.h"
#include "FieldBinder.h"
#include "GoodsCategoryPick.h"
#include "GoodsRules.h"
#include "Money.h"

#include <QComboBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class TDataGrid;
class TGridModel;
class TMoneyEdit;
class TNumberEdit;

class TGoodsEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString InCode READ InCode WRITE setInCode)

public:
    Q_INVOKABLE explicit TGoodsEditFrm(QWidget *parent = nullptr);

    QString InCode() const { return FInCode; }
    void setInCode(const QString &code) { FInCode = code; }

    // What the unit dialog works on.
    bool isEditMode() const { return TagAs<TEditMode>() == TEditMode::Edit; }
    TGridModel *unitTable() const;
    int currentUnitRow() const;
    QString goodsNumber() const;
    QString goodsName() const;
    // A base price from the basic page: "saleprice1", "saleprice2", "saleprice3", "inprice",
    // "lowestprice".
    Money basePrice(const QString &field) const;
    // The row whose unit is `unit` (any letter case), leaving out `exceptRow`; -1 when none.
    int unitRowOf(const QString &unit, int exceptRow = -1) const;
    // The input a save would write, as the form holds it now.
    TGoodsInput input() const;

protected:
    void FormShow() override;

private:
    void buildBasicPage(QWidget *page);
    void bindFields();
    void buildUnitPage(QWidget *page);
    void proposeNumber();
    void fillFromGoods(const TGoodsInput &g);
    void loadUnits(const QList<TGoodsUnit> &units);
    void setBaseField(const QString &field, const QVariant &value);
    int baseUnitRow() const;
    void applyStoragePolicy();
    void takeCategoryDefaults();
    void save();
    void clearAfterSave();
    void addUnit();
    void editUnit();
    void deleteUnit();

    QString FInCode;
    // What the chosen category last proposed: a field still holding it follows the next choice,
    // one the operator changed keeps what was typed.
    QString FProposedUnit;
    double FProposedMinCount = 0;
    // The goods item's own fields, and the fields of its base unit shown on the first page.
    TFieldBinder<TGoodsInput> FGoodsFields;
    TFieldBinder<TGoodsUnit> FBaseUnitFields;

    QTabWidget *PageControl;
    QLineEdit *edtName;
    QLineEdit *edtNumber;
    QLineEdit *edtBarcode;
    QLineEdit *edtSimpleCode;
    TGoodsCategoryPick *cmbCategory;
    QLineEdit *edtSpec;
    QLineEdit *edtOrigin;
    QComboBox *cmbStorage;
    TNumberEdit *edtIntegral;
    TNumberEdit *edtMinCount;
    QLineEdit *edtBaseUnit;
    TMoneyEdit *edtInPrice;
    TMoneyEdit *edtCostPrice;
    TMoneyEdit *edtRetail;
    TMoneyEdit *edtMember;
    TMoneyEdit *edtWholesale;
    TMoneyEdit *edtLowest;
    QLabel *lblInPrice;
    QLabel *lblCostPrice;
    QLineEdit *edtRemark;
    QCheckBox *chkNoRebate;
    QCheckBox *chkNoMPrice;
    QCheckBox *chkHandsel;
    QCheckBox *chkSplit;
    QCheckBox *chkStop;
    QCheckBox *chkChange;
    QCheckBox *chkWeigh;
    QLineEdit *edtScaleCode;
    QLabel *lblChange;
    QSpinBox *spnChange;
    QPushButton *btnUnitAdd;
    QPushButton *btnUnitEdit;
    QPushButton *btnUnitDelete;
    TDataGrid *gridUnits;
    QPushButton *btnSave;
    QPushButton *btnCancel;
};
