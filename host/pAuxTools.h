#pragma once
// Desk tools of the main window's "辅助功能" menu for a desktop that has none of its own: a
// calculator (on CorePack's money calculator) and a plain text editor.
class QString;
class QWidget;

// Each opens a window of its own beside the main window (not modal) and returns it.
QWidget *ShowCalculator(QWidget *parent);
QWidget *ShowTextEditor(QWidget *parent);
// The help pages of `folder` (readme.htm first) in a window of the program; one window, raised
// again when asked again. Links to other pages of the folder open in it.
QWidget *ShowHelpWindow(QWidget *parent, const QString &folder);
