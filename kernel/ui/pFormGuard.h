#pragma once
// The one error path of a form's slots: runs the work and, when it fails, shows why in
// "系统提示" and leaves the form as it was, usable, with its input.
//
//     void TSupplierEditFrm::btnSaveClick()
//     {
//         GuardSlot(this, [&] { SaveSupplier(DBOperator(), row()); accept(); });
//     }
//
// A TRefused puts the focus on the child widget named after its field.
#include "MsgBox.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pRefusal.h"

#include <QWidget>
#include <exception>

// Shows a refusal and focuses its field (a child of `form` whose objectName is the field).
void ShowRefusal(QWidget *form, const TRefusal &r);

template <typename F>
bool GuardSlot(QWidget *form, F &&work)
{
    try {
        work();
        return true;
    } catch (const TRefused &e) {
        ShowRefusal(form, e.refusal());
    } catch (const DbError &e) {
        ShowError(form, e.isBusy() ? BusySaveMessage() : e.message());
    } catch (const CodeRangeError &e) {
        ShowError(form, e.message());
    } catch (const std::exception &e) {
        ShowError(form, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(form, QStringLiteral("未知错误"));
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
