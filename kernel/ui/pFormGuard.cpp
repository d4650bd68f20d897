#include "pFormGuard.h"

void ShowRefusal(QWidget *form, const TRefusal &r)
{
    ShowError(form, r.message);
    if (!form || r.field.isEmpty())
        return;
    if (auto *w = form->findChild<QWidget *>(r.field)) {
        w->setFocus();
        if (auto *m = w->metaObject(); m->indexOfMethod("selectAll()") >= 0)
            QMetaObject::invokeMethod(w, "selectAll");
    }
}
