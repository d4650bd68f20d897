/*
 * Builds the shared parts of the small master-data editors: named line edits with length limits, a
 * digits-only validator, live upper-casing, focus with the text selected, the fixed dialog frame
 * and the save/cancel row. The save button is wired through ConnectBusy and cancel goes to
 * QDialog::reject.
 */
#include "EditorLayout.h"

#include "BusyLock.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace EditorUi {

QLineEdit *TextEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setMaxLength(maxLength);
    return e;
}

void MakeDigitsEdit(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    // The validator is parented to the edit, so it lives as long as the edit; the pattern also
    // accepts empty text, so the edit can be cleared.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void MakeUpperCase(QLineEdit *edit)
{
    // Runs on textEdited, which Qt emits for user edits but not for setText, so the setText below
    // does not call this again. Example: typing "a" after "AB" gives "ABa", which becomes "ABA"
    // with the cursor put back at 3.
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
    // CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
    // buttons.
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlg->setWindowTitle(caption);
}

TSaveCancel AddSaveCancel(QDialog *dlg, const char *saveName, const char *cancelName, std::function<void()> onSave,
                          QWidget *leading)
{
    TSaveCancel b;
    b.save = new QPushButton(QStringLiteral("保存"), dlg);
    b.save->setObjectName(QLatin1StringView(saveName));
    b.cancel = new QPushButton(QStringLiteral("取消"), dlg);
    b.cancel->setObjectName(QLatin1StringView(cancelName));
    // The row has no parent; the caller adds it to its own layout under the fields.
    b.row = new QHBoxLayout;
    if (leading)
        b.row->addWidget(leading);
    b.row->addStretch();
    b.row->addWidget(b.save);
    b.row->addWidget(b.cancel);
    ConnectBusy(b.save, std::move(onSave));
    QObject::connect(b.cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return b;
}

} // namespace EditorUi
