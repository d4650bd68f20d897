#pragma once
// Commands on forms: the rights check where a command runs, and one way to put a coded command
// on a form's toolbar or on a button. Codes are named (pCommandIds.h), never typed as numbers.
//
//     actAdd = AddToolCommand(ToolBar, CatalogCommand(CommandId::MasterAdd, "actAdd", Qt::Key_F2, true),
//                             [this] { addRow(); });
//     actExport = AddToolCommand(ToolBar, {QStringLiteral("导出EXCEL"), "actExport", {CommandId::MasterExport}},
//                                [this] { exportGrid(); });
//
// The action carries its first code in "Tag" (the rights tree's code, where ApplyOperRights
// finds it) and any further codes in "MoreRights"; it is enabled only when the operator holds
// all of them, and when it is triggered anyway (a key, a test, code that enabled it again) the
// rights are checked once more before the work runs.
#include "pCommandIds.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QToolBar;
class QWidget;

// Whether the operator is told about a refusal: a start-up step is refused without a box.
enum class TRefusalNotice { Show, Quiet };

// True when this library's operator holds every code of `codes`. Otherwise the refused
// attempt is written to the event log (one line), the operator is told in "系统提示" unless
// quiet, and false comes back.
bool CheckOperRights(QWidget *parent, const QList<int> &codes, TRefusalNotice notice = TRefusalNotice::Show);
bool CheckOperRight(QWidget *parent, int code, TRefusalNotice notice = TRefusalNotice::Show);

struct TToolCommand {
    QString Text;
    const char *Name = nullptr; // objectName of the action
    QList<int> Rights;          // every one must be held; empty: for everybody
    QKeySequence Key;           // works anywhere in the form's window
    bool Busy = false;          // the work runs under the busy lock of the action (RunBusy)
};

// The command of a catalogue row: the row's caption as text and its code as the one right.
TToolCommand CatalogCommand(int code, const char *name, const QKeySequence &key = {}, bool busy = false);

// Adds the command to `bar` and returns its action (owned by the bar). `run` does the work
// once the rights allow it; without `run` the command only carries its rights.
QAction *AddToolCommand(QToolBar *bar, const TToolCommand &command, std::function<void()> run = {});

// Gives the button the command's rights ("Tag", "MoreRights", enabled only when held) and
// runs `run` on a click once the rights are checked again, under the button's busy lock when
// the command says so. The button keeps its own text unless it has none.
void AttachCommand(QAbstractButton *button, const TToolCommand &command, std::function<void()> run);

// Sets the rights of an action made elsewhere and guards its work the same way.
void SetCommandRights(QAction *action, const QList<int> &rights);
