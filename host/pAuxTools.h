#pragma once
// Desk tools of the main window's "辅助功能" menu for a desktop that has none of its own: a
// calculator (on CorePack's money calculator) and a plain text editor.
class QWidget;

// Each opens a window of its own beside the main window (not modal) and returns it.
QWidget *ShowCalculator(QWidget *parent);
QWidget *ShowTextEditor(QWidget *parent);
