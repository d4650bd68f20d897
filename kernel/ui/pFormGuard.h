#pragma once
// The one error path of a form's slots: runs the work and, when it fails, shows why in
// "系统提示" and leaves the form as it was, usable, with its input.
//
//     void TSupplierEditFrm::btnSaveClick()
//     {
//         GuardSlot(this, [&] { SaveSupplier(DBOperator(), row()); accept(); });
//     }
//
// A TRefused puts the focus on the child widget named after its field (on its row when the
// field is a grid). Handlers run under a busy lock (RunBusy, ConnectBusy) fail the same way.
#include "MsgBox.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pRefusal.h"

#include <QWidget>
#include <exception>

// Shows a refusal and focuses its field (a child of `form` whose objectName is the field),
// bringing the page that holds it to the front.
void ShowRefusal(QWidget *form, const TRefusal &r);

// Shows why the work failed: a refusal with its field, a lock timeout as BusySaveMessage(),
// any other failure with its text.
void ShowFailure(QWidget *form, std::exception_ptr failure);

template <typename F>
bool GuardSlot(QWidget *form, F &&work)
{
    try {
        work();
        return true;
    } catch (...) {
        ShowFailure(form, std::current_exception());
    }
    return false;
}

// The save pattern of every form: runs `work` in one transaction; on any failure the
// transaction rolls back and the failure is shown as GuardSlot shows it (a refusal focuses its
// field). True when committed.
//
//     if (RunInTransaction(DBOperator(), this, [&] { SaveCompanyInfo(DBOperator(), row); }))
//         accept();
template <typename F>
bool RunInTransaction(TDBOperator &db, QWidget *parent, F &&work)
{
    return GuardSlot(parent, [&] {
        TransGuard tg(db);
        work();
        tg.commit();
    });
}
