#include "pFormGuard.h"

#include "BusyLock.h"
#include "DataGrid.h"

#include <QStackedWidget>

namespace {

// Brings every page on the way from the form down to `w` to the front (tab pages too: a tab
// widget keeps its pages in a stacked widget).
void showPagesOf(QWidget *form, QWidget *w)
{
    for (QWidget *child = w, *parent = w->parentWidget(); parent && child != form;
         child = parent, parent = parent->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(parent))
            stack->setCurrentWidget(child);
    }
}

// Handlers run under a busy lock fail the way slots do.
const bool g_presenterInstalled = [] {
    SetFailurePresenter(&ShowFailure);
    return true;
}();

} // namespace

void ShowRefusal(QWidget *form, const TRefusal &r)
{
    ShowError(form, r.message);
    if (!form || r.field.isEmpty())
        return;
    if (auto *w = form->findChild<QWidget *>(r.field)) {
        showPagesOf(form, w);
        if (auto *grid = qobject_cast<TDataGrid *>(w); grid && r.row >= 0)
            grid->setCurrentRow(r.row);
        // The box took the activation: give it back to the form, so the field really gets the
        // focus and the operator can type at once.
        w->window()->activateWindow();
        w->setFocus();
        if (auto *m = w->metaObject(); m->indexOfMethod("selectAll()") >= 0)
            QMetaObject::invokeMethod(w, "selectAll");
    }
}

void ShowFailure(QWidget *form, std::exception_ptr failure)
{
    (void)g_presenterInstalled;
    try {
        std::rethrow_exception(failure);
    } catch (const TSilentAbort &) {
        // refused without a word (a second click on a busy control)
    } catch (const TRefused &e) {
        ShowRefusal(form, e.refusal());
    } catch (const DbError &e) {
        ShowError(form, e.isBusy() ? BusySaveMessage() : e.message());
    } catch (const std::exception &e) {
        ShowError(form, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(form, QStringLiteral("未知错误"));
    }
}
