#pragma once
// The lock screen: covers the work of the logged-in operator until that operator types the
// password again. It cannot be closed any other way.
#include "BaseForm.h"

#include <QPointer>
#include <optional>

class QLineEdit;
class QPushButton;

class TLockSysFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TLockSysFrm(QWidget *parent = nullptr);

public slots:
    void reject() override;
    void done(int result) override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void loadOperator();
    void unlock();
    void hideOtherWindows();
    void showOtherWindows();

    QLineEdit *LumLabeledEdit5;
    QLineEdit *LumLabeledEdit1;
    QLineEdit *LumLabeledEdit2;
    QPushButton *Button1;
    // The stored password as read when the screen opened; a later change elsewhere is not seen.
    // Empty while it could not be read.
    std::optional<QString> FPsw;
    // The operator who locked the screen; when that row has gone another operator holding the
    // operator-management right unlocks with their own password.
    QString FLockedOperID;
    bool FStandIn = false;
    bool FRowMissing = false; // the last look-up found no row (not: could not look)
    class QGroupBox *FGroup = nullptr;
    // The program's windows hidden while the screen is locked, shown again on unlock.
    QList<QPointer<QWidget>> FHidden;
};
