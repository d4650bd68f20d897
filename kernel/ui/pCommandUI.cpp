/*
 * Gates commands on the operator's rights. CheckOperRights compares the required codes with the
 * rights held in HostState, then logs the refusal and, when asked, shows it. AttachCommand and
 * AddToolCommand connect a button or a tool-bar action to a TToolCommand. They store its rights
 * codes on the control as properties, enable the control only when the operator holds those
 * rights, and send each click through fire. fire checks the busy state and the rights again before
 * running the work.
 */
#include "pCommandUI.h"

#include "BusyLock.h"
#include "MsgBox.h"
#include "pCommandCatalog.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pRights.h"

#include <QAbstractButton>
#include <QAction>
#include <QLoggingCategory>
#include <QToolBar>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcRights, "vona.rights")

QString refusalText(int code)
{
    const TCommandRow *row = FindCommandRow(code);
    if (!row)
        return QStringLiteral("对不起，您没有此项操作的权限！");
    return QStringLiteral("对不起，您没有“%1”的操作权限！").arg(row->Caption);
}

} // namespace

bool CheckOperRights(QWidget *parent, const QList<int> &codes, TRefusalNotice notice)
{
    const THostState &hs = HostState();
    // Until the rights are loaded, nullopt is passed, and MissingRight decides what an unloaded
    // list means.
    const std::optional<QStringList> rights =
        hs.RightsLoaded ? std::optional<QStringList>(hs.OperRights) : std::nullopt;
    const std::optional<int> missing = MissingRight(rights, codes);
    if (!missing)
        return true;
    qCInfo(lcRights) << "refused command" << *missing << "to operator" << hs.CurOperID;
    try {
        LogRefusedCommand(DBOperator(), hs.CurOperID, *missing);
    } catch (const DbError &e) {
        // The refusal stands whether or not the log could be written.
        qCWarning(lcRights) << "could not log the refusal:" << e.message();
    }
    // With any other notice the refusal is silent to the user, but it has already been logged.
    if (notice == TRefusalNotice::Show)
        ShowError(parent, refusalText(*missing));
    return false;
}

bool CheckOperRight(QWidget *parent, int code, TRefusalNotice notice)
{
    return CheckOperRights(parent, {code}, notice);
}

namespace {

// "Tag" and "MoreRights", where ApplyOperRights and the rights tree find the codes.
bool markRights(QObject *control, const QList<int> &rights)
{
    if (rights.isEmpty())
        return true;
    // The first code goes into "Tag" and the rest go, separated by newlines, into "MoreRights";
    // for example, {12, 30, 31} gives Tag 12 and MoreRights "30\n31".
    control->setProperty("Tag", rights.first());
    if (rights.size() > 1) {
        QStringList more;
        for (qsizetype i = 1; i < rights.size(); ++i)
            more << QString::number(rights[i]);
        control->setProperty("MoreRights", more.join(u'\n'));
    }
    // The result only sets the enabled state; fire checks the rights again when the control is
    // used.
    return OperatorHasRights(rights);
}

// The work of a command once it fires: refused while it runs or without the rights.
void fire(QObject *control, QWidget *form, const QList<int> &rights, bool busy, const std::function<void()> &run)
{
    // The busy test comes first, so a repeat click during a run neither logs nor shows a refusal.
    if (Busy::IsBusy(control) || !CheckOperRights(form, rights))
        return;
    if (busy)
        RunBusy(control, run, form);
    else
        run();
}

} // namespace

void SetCommandRights(QAction *action, const QList<int> &rights)
{
    // An empty rights list leaves the action's enabled state as it was.
    if (!rights.isEmpty())
        action->setEnabled(markRights(action, rights));
}

TToolCommand CatalogCommand(int code, const char *name, const QKeySequence &key, bool busy)
{
    const TCommandRow *row = FindCommandRow(code);
    // A code missing from the catalog gives an empty caption instead of failing.
    return {row ? row->Caption : QString(), name, {code}, key, busy};
}

void AttachCommand(QAbstractButton *button, const TToolCommand &command, std::function<void()> run)
{
    // Text and an object name already set on the button are kept; a shortcut and rights from the
    // command are applied whenever the command has them.
    if (button->text().isEmpty())
        button->setText(command.Text);
    if (command.Name && button->objectName().isEmpty())
        button->setObjectName(QLatin1StringView(command.Name));
    if (!command.Key.isEmpty())
        button->setShortcut(command.Key);
    if (!command.Rights.isEmpty())
        button->setEnabled(markRights(button, command.Rights));
    // Without work to run, the button is only labelled and gated, not connected.
    if (!run)
        return;
    // Copies are captured because command is only a reference and may not outlive this call.
    const QList<int> rights = command.Rights;
    const bool busy = command.Busy;
    // The button is the connection's context, so the handler goes away with the button; window()
    // is looked up at click time.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, rights, busy, run = std::move(run)] {
        fire(button, button->window(), rights, busy, run);
    });
}

QAction *AddToolCommand(QToolBar *bar, const TToolCommand &command, std::function<void()> run)
{
    auto *a = new QAction(command.Text, bar);
    if (command.Name)
        a->setObjectName(QLatin1StringView(command.Name));
    if (!command.Key.isEmpty()) {
        a->setShortcut(command.Key);
        // WindowShortcut limits the key to the window that holds the tool bar.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    SetCommandRights(a, command.Rights);
    bar->addAction(a);
    if (run) {
        const QList<int> rights = command.Rights;
        const bool busy = command.Busy;
        // The bar is the context, so the handler is disconnected when the tool bar is destroyed.
        QObject::connect(a, &QAction::triggered, bar, [a, bar, rights, busy, run = std::move(run)] {
            fire(a, bar->window(), rights, busy, run);
        });
    }
    return a;
}
