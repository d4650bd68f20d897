#pragma once
#include <QList>

// Every command code an operator can be granted: the main window's commands and the
// coded buttons of the forms.
QList<int> AllCommandCodes();
