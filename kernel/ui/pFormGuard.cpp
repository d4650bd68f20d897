#include "pFormGuard.h"

void ShowRefusal(QWidget *form, const TRefusal &r)
{
    ShowError(form, r.message);
    if (!form || r.field.isEmpty())
        return;
    if (auto *w = form->findChild<QWidget *>(r.field)) {
        // The box took the activation: give it back to the form, so the field really gets the
        // focus and the operator can type at once.
        w->window()->activateWindow();
        w->setFocus();
        if (auto *m = w->metaObject(); m->indexOfMethod("selectAll()") >= 0)
            QMetaObject::invokeMethod(w, "selectAll");
    }
}
