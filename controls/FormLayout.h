#pragma once
// The pieces every form is built from, so that editors, dialogs and document headers look and
// behave alike: named controls (the tests find them by object name), the "保存"/"取消" row,
// and header boxes declared as a list of labelled fields rather than placed cell by cell.
//
//     auto *box = FormUi::TFieldGrid(3)
//                     .field(QStringLiteral("单据编号"), edtCode)
//                     .field(QStringLiteral("单据日期"), edtDate)
//                     .field(QStringLiteral("经办人"), cmbStaff)
//                     .field(QStringLiteral("备注"), edtRemark, 3)
//                     .box(QStringLiteral("单据信息"), this, "gbHeader");
#include "corepack_global.h"

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace FormUi {

// A line edit with the object name the tests look for, holding at most `maxLength` characters.
COREPACK_EXPORT QLineEdit *Edit(QWidget *parent, const char *name, int maxLength = 100);
// Digits only, at most `maxLength` of them.
COREPACK_EXPORT QLineEdit *DigitsEdit(QWidget *parent, const char *name, int maxLength = 30);
COREPACK_EXPORT void MakeDigitsEdit(QLineEdit *edit, int maxLength);
// A "9999-99-99" (date) or "99-99" (birthday) mask edit.
COREPACK_EXPORT QLineEdit *MaskEdit(QWidget *parent, const char *name, const QString &mask);
COREPACK_EXPORT QComboBox *Combo(QWidget *parent, const char *name, bool editable = false);
// A push button that Enter in another control never presses by accident.
COREPACK_EXPORT QPushButton *Button(QWidget *parent, const char *name, const QString &text);
// A read-only value with a frame.
COREPACK_EXPORT QLabel *Value(QWidget *parent, const char *name);
// A day "yyyy-MM-dd" with the calendar drop-down (today), and a time of day "HH:mm:ss".
COREPACK_EXPORT QDateEdit *DateEdit(QWidget *parent, const char *name);
COREPACK_EXPORT QTimeEdit *TimeEdit(QWidget *parent, const char *name);

// Letters typed into the edit become capitals; the cursor stays where it was.
COREPACK_EXPORT void MakeUpperCase(QLineEdit *edit);
// Puts the focus into the edit with its text selected, ready to be typed over.
COREPACK_EXPORT void FocusAll(QLineEdit *edit);

// A fixed editor frame: title bar with a close button only, and the caption.
COREPACK_EXPORT void SetupEditorWindow(QDialog *dlg, const QString &caption);

struct TSaveCancel {
    QPushButton *save = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr;
};
// "保存" and "取消" at the right end of a new row, after `leading` when one is given. Save runs
// `onSave` under the busy lock (a second click while it runs is ignored); cancel rejects.
COREPACK_EXPORT TSaveCancel AddSaveCancel(QDialog *dlg, const char *saveName, const char *cancelName,
                                          std::function<void()> onSave, QWidget *leading = nullptr);

// "确定" (btnOK) and "取消" (btnCancel) in the same way, for the windows that act rather than
// store an edited record.
COREPACK_EXPORT TSaveCancel AddOkCancel(QDialog *dlg, std::function<void()> onOk, QWidget *leading = nullptr);

// F5 presses `save` from any field of the dialog, as "保存单据" does on the document forms.
COREPACK_EXPORT void AddSaveKey(QDialog *dlg, QPushButton *save);

// Labelled fields laid out `columns` to a row, each a label and its control; a field may span
// several columns, and `nextRow` ends a row early. The labels are buddies of their controls.
class COREPACK_EXPORT TFieldGrid {
public:
    explicit TFieldGrid(int columns = 1);

    TFieldGrid &field(const QString &label, QWidget *control, int span = 1);
    TFieldGrid &field(const QString &label, QLayout *controls, int span = 1);
    // A control without a label across the whole row.
    TFieldGrid &wide(QWidget *control);
    TFieldGrid &nextRow();

    // The grid as a layout (owned by the caller), inside a titled group box, or set on `host`.
    QGridLayout *layout() const;
    QGroupBox *box(const QString &title, QWidget *parent, const char *name = nullptr) const;
    void into(QWidget *host) const;

private:
    struct Cell {
        QString label;
        QWidget *widget = nullptr;
        QLayout *inner = nullptr;
        int row = 0;
        int column = 0; // in fields, not grid columns
        int span = 1;
        bool wide = false;
    };
    TFieldGrid &place(Cell cell);

    int m_columns;
    int m_row = 0;
    int m_column = 0;
    QList<Cell> m_cells;
};

} // namespace FormUi
