#pragma once
// The supplier list ("供货商资料管理"): search by number, name, simple code, phone or contact,
// the state choice 在用 / 禁用 / 所有, stopping and restarting a supplier, print and export.
#include "pPartnerList.h"
#include "PartnerRules.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TSupplierMngFrm : public TPartnerListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSupplierMngFrm(QWidget *parent = nullptr);

    // Runs the search with the text and state now in the search bar.
    void QueryClick();
    void StopClick();
    void RestartClick();
    void ReloadAfterSave() override;

    QAction *ActStop = nullptr;
    QAction *ActRestart = nullptr;

protected:
    RowSet queryRows() override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "SupID"; }
    bool deleteRow(const QString &key) override;
    void printList() override;
    QString exportTitle() const override { return QStringLiteral("供货商资料信息"); }

private:
    void setStopped(bool stopped);

    QLineEdit *edtSearch;
    QComboBox *cbState;
    QPushButton *btnQuery;
    // The search and state in force: the state choice counts from the next "查询".
    QString FSearch;
    SupplierState FState = SupplierState::Active;
};
