#pragma once
// The member category editor ("会员类别编辑"): `Tag` 0 adds under `ParentID`, `Tag` 1 renames or
// moves `CategoryID`. The id is proposed from the parent. Stays open after saving.
#include "BaseForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TMemCategoryEditFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString CategoryID READ CategoryID WRITE setCategoryID)
    Q_PROPERTY(QString CategoryName READ CategoryName WRITE setCategoryName)
    Q_PROPERTY(QString ParentID READ ParentID WRITE setParentID)

public:
    Q_INVOKABLE explicit TMemCategoryEditFrm(QWidget *parent = nullptr);

    QString CategoryID() const { return FOldID; }
    void setCategoryID(const QString &id) { FOldID = id; }
    QString CategoryName() const { return FName; }
    void setCategoryName(const QString &n) { FName = n; }
    QString ParentID() const { return FParentID; }
    void setParentID(const QString &id) { FParentID = id; }

    void SaveClick();

protected:
    void FormShow() override;

private:
    void loadParents();
    void propose();

    QComboBox *cbParent;
    QLineEdit *edtID, *edtName;
    QPushButton *btnClearParent, *btnSave, *btnCancel;
    QString FOldID, FName, FParentID;
};
