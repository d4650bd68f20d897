#pragma once
// The workstation settings (setup.ini): every key on one of six pages. Saving writes the file,
// tells the main window to reload it and closes the form.
#include "BaseForm.h"
#include "pScaleBarcode.h"

#include <QList>
#include <functional>

class QPushButton;
class QTabWidget;

class TSysConfFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSysConfFrm(QWidget *parent = nullptr);

    // Writes the controls into the settings and the file; false (with the reason shown) when
    // a value is refused or the file cannot be written.
    bool save();

protected:
    void FormShow() override;

private:
    struct Binding {
        std::function<void()> load;
        std::function<void()> store;
    };
    QWidget *buildGeneralPage();
    QWidget *buildPosPage();
    QWidget *buildMemberPage();
    QWidget *buildPrintPage();
    QWidget *buildDevicePage();
    QWidget *buildScalePage();
    void loadControls();
    // The layouts as the table holds them, rows left empty skipped.
    QList<TScaleLayout> layoutsInTable() const;
    void exportScaleGoods();

    QList<Binding> m_bindings;
    QList<std::function<void()>> m_followers; // controls enabled by a choice, set again after loading
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
