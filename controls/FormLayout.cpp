/*
 * Builds the named controls, the action button rows and the labelled field grids that the forms
 * share. Each factory function creates one widget under the given parent, sets its object name
 * from the Latin-1 name and applies a fixed set of settings. TFieldGrid works in two steps. First,
 * field, wide and nextRow record cells and track the current row and field column. Only layout,
 * box or into turn those cells into a QGridLayout. Each layout call creates new labels and a new
 * grid with the same controls, so a grid is meant to be laid out once.
 */
#include "FormLayout.h"

#include "BusyLock.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimeEdit>

namespace FormUi {

QLineEdit *Edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setMaxLength(maxLength);
    return e;
}

void MakeDigitsEdit(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    // The pattern also matches empty text, so the edit may be left blank. The validator is
    // parented to the edit and goes with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

QLineEdit *DigitsEdit(QWidget *parent, const char *name, int maxLength)
{
    QLineEdit *e = Edit(parent, name, maxLength);
    MakeDigitsEdit(e, maxLength);
    return e;
}

QLineEdit *MaskEdit(QWidget *parent, const char *name, const QString &mask)
{
    QLineEdit *e = Edit(parent, name, 20);
    // The text after ';' sets the blank character, so unfilled positions of the mask show '_'.
    e->setInputMask(mask + QStringLiteral(";_"));
    return e;
}

QComboBox *Combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1StringView(name));
    c->setEditable(editable);
    return c;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1StringView(name));
    // A dialog makes an auto-default button its default while it has focus. Without this, Enter in
    // another control could press the button.
    b->setAutoDefault(false);
    return b;
}

QLabel *Value(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1StringView(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(120);
    // The text can be selected and copied but not edited.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QDateEdit *DateEdit(QWidget *parent, const char *name)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    // A new date edit starts at today's date, not at the widget's built-in default date.
    e->setDate(QDate::currentDate());
    return e;
}

QTimeEdit *TimeEdit(QWidget *parent, const char *name)
{
    auto *e = new QTimeEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return e;
}

void MakeUpperCase(QLineEdit *edit)
{
    // textEdited fires only for user typing, not for setText, so the setText below does not call
    // this handler again. The equality check skips texts that are already upper case. The cursor
    // position is restored because setText moves the cursor to the end. For example, typing "a" at
    // position 1 of "AB" gives "AaB" with the cursor at 2, which becomes "AAB" with the cursor
    // still at 2.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

void FocusAll(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
}

void SetupEditorWindow(QDialog *dlg, const QString &caption)
{
    // CustomizeWindowHint drops the default decorations, so only the title and the close button
    // remain and there is no minimize or maximize.
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlg->setWindowTitle(caption);
}

namespace {

// The buttons are parented to the dialog, but the row layout has no parent, so the caller must add
// b.row to a layout. Clicks on the action button go through ConnectBusy.
TSaveCancel actionRow(QDialog *dlg, const QString &caption, const char *actName, const char *cancelName,
                      std::function<void()> onAct, QWidget *leading)
{
    TSaveCancel b;
    b.save = new QPushButton(caption, dlg);
    b.save->setObjectName(QLatin1StringView(actName));
    b.cancel = new QPushButton(QStringLiteral("取消"), dlg);
    b.cancel->setObjectName(QLatin1StringView(cancelName));
    b.row = new QHBoxLayout;
    if (leading)
        b.row->addWidget(leading);
    // The stretch sits between the leading widget and the buttons. It keeps the leading widget at
    // the left and pushes the two buttons to the right end.
    b.row->addStretch();
    b.row->addWidget(b.save);
    b.row->addWidget(b.cancel);
    ConnectBusy(b.save, std::move(onAct));
    QObject::connect(b.cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return b;
}

} // namespace

TSaveCancel AddSaveCancel(QDialog *dlg, const char *saveName, const char *cancelName, std::function<void()> onSave,
                          QWidget *leading)
{
    return actionRow(dlg, QStringLiteral("保存"), saveName, cancelName, std::move(onSave), leading);
}

TSaveCancel AddOkCancel(QDialog *dlg, std::function<void()> onOk, QWidget *leading)
{
    return actionRow(dlg, QStringLiteral("确定"), "btnOK", "btnCancel", std::move(onOk), leading);
}

void AddSaveKey(QDialog *dlg, QPushButton *save)
{
    // The shortcut belongs to the dialog, so with the default window context F5 reaches it from
    // any child control.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F5), dlg);
    QObject::connect(key, &QShortcut::activated, save, [save] {
        // F5 does nothing while the button is disabled or hidden. click() emits clicked, so the
        // same busy-guarded handler runs as for a mouse click.
        if (save->isEnabled() && save->isVisible())
            save->click();
    });
    save->setToolTip(save->text() + QStringLiteral("[F5]"));
}

// A column count of zero or less becomes one column.
TFieldGrid::TFieldGrid(int columns) : m_columns(qMax(1, columns)) {}

TFieldGrid &TFieldGrid::place(Cell cell)
{
    // The span is clamped to 1..m_columns. A field that does not fit in what is left of a started
    // row moves to the next row. Example with 3 columns: m_column 2 and span 2 gives 2+2 > 3, so
    // the field goes to column 0 of the next row and m_column becomes 2.
    cell.span = qBound(1, cell.span, m_columns);
    if (m_column > 0 && m_column + cell.span > m_columns)
        nextRow();
    cell.row = m_row;
    cell.column = m_column;
    m_cells.append(cell);
    m_column += cell.span;
    // A row that is exactly full wraps here, so the next field starts at column 0.
    if (m_column >= m_columns)
        nextRow();
    return *this;
}

TFieldGrid &TFieldGrid::field(const QString &label, QWidget *control, int span)
{
    return place(Cell{label, control, nullptr, 0, 0, span, false});
}

TFieldGrid &TFieldGrid::field(const QString &label, QLayout *controls, int span)
{
    return place(Cell{label, nullptr, controls, 0, 0, span, false});
}

TFieldGrid &TFieldGrid::wide(QWidget *control)
{
    // A wide control always starts on a row of its own. Its span of m_columns fills that row, so
    // place wraps after it.
    if (m_column > 0)
        nextRow();
    return place(Cell{QString(), control, nullptr, 0, 0, m_columns, true});
}

TFieldGrid &TFieldGrid::nextRow()
{
    // On an empty row this does nothing, so consecutive calls never leave blank rows.
    if (m_column > 0) {
        ++m_row;
        m_column = 0;
    }
    return *this;
}

QGridLayout *TFieldGrid::layout() const
{
    auto *grid = new QGridLayout;
    for (const Cell &c : m_cells) {
        // Each field takes two grid columns: the label at 2*column, then the control spanning
        // span*2-1 columns. Example: column 1 with span 2 puts the label in grid column 2 and the
        // control in grid columns 3 to 5.
        const int gridColumn = c.column * 2;
        if (c.wide) {
            grid->addWidget(c.widget, c.row, 0, 1, m_columns * 2);
            continue;
        }
        // Labels are created without a parent and are reparented when the grid is set on a widget.
        // Wide cells get no label.
        auto *label = new QLabel(c.label);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, c.row, gridColumn);
        const int span = c.span * 2 - 1;
        if (c.widget) {
            label->setBuddy(c.widget);
            grid->addWidget(c.widget, c.row, gridColumn + 1, 1, span);
        } else if (c.inner) {
            grid->addLayout(c.inner, c.row, gridColumn + 1, 1, span);
        }
    }
    // Only the control columns stretch, so the labels keep their natural width.
    for (int k = 0; k < m_columns; ++k)
        grid->setColumnStretch(k * 2 + 1, 1);
    return grid;
}

QGroupBox *TFieldGrid::box(const QString &title, QWidget *parent, const char *name) const
{
    auto *g = new QGroupBox(title, parent);
    if (name)
        g->setObjectName(QLatin1StringView(name));
    g->setLayout(layout());
    return g;
}

void TFieldGrid::into(QWidget *host) const
{
    host->setLayout(layout());
}

} // namespace FormUi
