#pragma once
// Qt's own dialogs (file, print, colour, the standard buttons) in Chinese, like every screen
// of the program, whatever the language of the machine.
class QCoreApplication;

// Installs Qt's Chinese translations from Qt's translations folder. False when they are not
// there (the dialogs then stay in English; nothing else changes).
bool InstallQtTranslations(QCoreApplication *app);
