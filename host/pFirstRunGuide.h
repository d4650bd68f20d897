#pragma once
// The first start of a new store: after the administrator's first login, one window lists what
// the first purchase and sale need (the shop's name, a staff member to handle documents, the
// operators) and opens the form for each. It can be put off or turned off, and it does not come
// back once the store has staff or more operators than the administrator.
#include "pCommandIds.h"
#include "pFirstRun.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class TDBOperator;

class TFirstRunGuide : public QDialog {
    Q_OBJECT
public:
    // The steps, by the command that does each one.
    static constexpr int CompanyCommand = CommandId::CompanyInfo;
    static constexpr int StaffCommand = CommandId::StaffList; // with its "添加"
    static constexpr int OperatorsCommand = CommandId::OperatorManagement;
    static constexpr int ChangeTypesCommand = CommandId::StorageChangeTypes;
    static constexpr int CostTypesCommand = CommandId::IncomeExpenseTypes;

    // `run` carries out a step's command (the main window's dispatcher); the state is read
    // again after each step.
    TFirstRunGuide(TDBOperator &db, std::function<void(int)> run, QWidget *parent = nullptr);

    void refresh();
    const TFirstRunState &state() const { return m_state; }

    // Turned off on this workstation with "不再显示".
    static bool TurnedOff();
    static void SetTurnedOff(bool off);

    // Shows the guide when the store is fresh and the guide is not turned off; false when it
    // was not wanted (or the state could not be read).
    static bool Offer(TDBOperator &db, std::function<void(int)> run, QWidget *parent);

private:
    struct Step {
        QLabel *status;
        QPushButton *button;
    };
    Step addStep(class QGridLayout *grid, int row, const QString &what, const QString &button, const char *name, int code);
    void showStep(const Step &step, bool done, const QString &doneText);

    TDBOperator &m_db;
    std::function<void(int)> m_run;
    TFirstRunState m_state;
    Step m_company{};
    Step m_staff{};
    Step m_operators{};
    Step m_types{};
    QPushButton *m_costTypes = nullptr;
};
