#pragma once
// Opening a form of another library: the showing half of the module table.
#include <QString>

// Opens a form of another library modally: SetInterface, then MyGetClass, create, set
// `Tag`, show, free. Every failure is silent.
void OpenModuleForm(const QString &key, const QString &className, int tag);

// The same steps, stopping before the form is shown, for callers that set properties and read
// them back: null when the library, an export or the class is missing. The caller owns the form.
class QDialog;
class QWidget;
QDialog *CreateModuleForm(const QString &key, const QString &className, QWidget *parent = nullptr);
