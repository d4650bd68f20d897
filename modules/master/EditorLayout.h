#pragma once
// The pieces the small master-data editors are built from, so that every one of them looks and
// behaves alike: named line edits, the dialog frame and the "保存"/"取消" row under the fields.
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace EditorUi {
// A line edit with the object name the tests look for, holding at most `maxLength` characters.
QLineEdit *TextEdit(QWidget *parent, const char *name, int maxLength);
// Digits only, at most `maxLength` of them.
void MakeDigitsEdit(QLineEdit *edit, int maxLength);
// Letters typed into the edit become capitals; the cursor stays where it was.
void MakeUpperCase(QLineEdit *edit);
// Puts the focus into the edit with its text selected, ready to be typed over.
void FocusAll(QLineEdit *edit);

// A fixed editor frame: title bar with a close button only, and the caption.
void SetupEditorWindow(QDialog *dlg, const QString &caption);

struct TSaveCancel {
    QPushButton *save;
    QPushButton *cancel;
    QHBoxLayout *row;
};
// "保存" and "取消" at the right end of a new row, after `leading` when one is given. Save runs
// `onSave` under the busy lock (a second click while it runs is ignored); cancel rejects.
TSaveCancel AddSaveCancel(QDialog *dlg, const char *saveName, const char *cancelName, std::function<void()> onSave,
                          QWidget *leading = nullptr);
} // namespace EditorUi
