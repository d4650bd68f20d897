#pragma once
// The member category tree ("会员类别管理") with add, edit and delete.
#include "BaseForm.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TMemCategoryMngFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemCategoryMngFrm(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData();
    void AddClick();
    void EditClick();
    void DeleteClick();
    QTreeWidget *tree() const { return TreeView1; }
    // The node selected: id, name and parent id (empty when none is).
    QString selectedID() const;

protected:
    void FormShow() override;

private:
    QTreeWidget *TreeView1;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnClose;
};
