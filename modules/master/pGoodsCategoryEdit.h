#pragma once
// The goods category dialog ("商品类别编辑"). `Tag` 0 adds: the number is proposed under the
// chosen parent (top level without one) and the dialog stays open for the next category.
// `Tag` 1 edits the manager's selected category (its number is kept in `GCID`); choosing
// another parent proposes a number under it, and the save moves the category there.
#include "BaseForm.h"
#include "CategoryRules.h"
#include "FieldBinder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TNumberEdit;

class TGoodsCategoryEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString GCID READ GCID WRITE setGCID)

public:
    Q_INVOKABLE explicit TGoodsCategoryEditFrm(QWidget *parent = nullptr);

    QString GCID() const { return FGCID; }
    void setGCID(const QString &id) { FGCID = id; }

    // Chooses the parent category (empty: top level) as a pick in the drop-down does, and
    // proposes the number; false when the category is not in the picker.
    bool ChooseParent(const QString &categoryID);
    // The chosen parent's number, empty for top level.
    QString ChosenParent() const;

    void SaveClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillPicker();
    QStandardItem *pickerItem(const QString &categoryID) const;
    void selectPickerIndex(const QModelIndex &index);
    void parentChosen();
    void propose();

    QLabel *lblParent;
    QComboBox *cbParent;
    QStandardItemModel *FParentModel;
    QTreeView *FParentView;
    QLineEdit *edtID;
    QLineEdit *edtName;
    QLineEdit *edtUnit;
    TNumberEdit *edtMinCount;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QString FGCID;
    TFieldBinder<TCategoryInput> FFields;
    QString FOldParent; // edit mode: the parent the category had when the dialog opened
};
