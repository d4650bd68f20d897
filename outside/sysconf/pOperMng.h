#pragma once
// Operators: the list on the left, the chosen operator's data and rights on the right. Rights
// are ticked on a tree of every command grouped like the main menu. Stored passwords are
// never shown; a new one is typed twice, and leaving it empty is allowed.
#include "BaseForm.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCheckTree;
class TDataGrid;

class TOperMngFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOperMngFrm(QWidget *parent = nullptr);

    // Reloads the list and shows the operator `operID` (the first one when it is not there).
    void loadOperators(const QString &operID = {});
    // Empties the editor for a new operator.
    void addOperator();
    // Saves the editor; false when refused (the reason is shown) or failed.
    bool saveOperator();
    // Removes the operator of the current row after asking; false when refused or declined.
    bool deleteOperator();

protected:
    void FormShow() override;

private:
    void buildRightsTree();
    void showOperator(int row);
    void setNewMode(bool isNew);
    void updatePasswordEdits();

    TDataGrid *m_grid = nullptr;
    QLineEdit *m_edID = nullptr;
    QLineEdit *m_edName = nullptr;
    QCheckBox *m_chkDef = nullptr;
    QCheckBox *m_chkPsw = nullptr;
    QLineEdit *m_edPsw = nullptr;
    QLineEdit *m_edPsw2 = nullptr;
    QLabel *m_lblPsw = nullptr;
    TCheckTree *m_tree = nullptr;
    QLabel *m_lblStatus = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnClose = nullptr;

    bool m_isNew = false;
    bool m_loading = false;
    // Codes the operator holds that the tree does not offer (from a newer version or a
    // plug-in); they are written back unchanged.
    QStringList m_otherRights;
};
