#pragma once
// Busy lock on command controls (buttons, tool-bar actions): while a command handler runs,
// its control is disabled and the application shows the wait cursor, so that a save
// cannot be started twice.
//
// A second click can reach a handler in two ways, and both are swallowed:
//  - during the handler, through a nested event loop (a message box, a progress dialog):
//    the control is disabled then, so the click never becomes a command;
//  - after the handler, from input that the window system queued while the handler kept
//    the event loop busy: those events are delivered only after the control is enabled
//    again. Their window-system time stamps say they were made while the handler ran, and
//    presses and releases on the control stamped inside that time are dropped.
//
// Usage: ConnectBusy(saveButton, [this] { save(); }); or, inside an existing slot,
//     BusyLock lock(saveButton); ... (throws TSilentAbort when the control is already busy).
#include "corepack_global.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>
#include <functional>

class QAbstractButton;
class QAction;
class QObject;
class QWidget;

// Leaves a command handler without any message: the command was refused, not failed.
// ConnectBusy and RunBusy catch it; a slot that uses BusyLock/Busy::Lock directly catches it itself.
struct COREPACK_EXPORT TSilentAbort {};

namespace Busy {
// Whether a handler of the control (a QWidget or a QAction) is running.
COREPACK_EXPORT bool IsBusy(const QObject *control);
// Busy: the control is disabled and the application shows the wait cursor. Not busy: the
// control gets back the enabled state it had when it became busy (a control that was
// disabled for lack of rights stays disabled), and the cursor is restored. The dynamic
// property "IsBusy" mirrors the state for code that reads it by name.
COREPACK_EXPORT void SetBusy(QObject *control, bool busy);
// Throws TSilentAbort when the control is busy.
COREPACK_EXPORT void CheckBusy(const QObject *control);
// Throws TSilentAbort when the control is disabled.
COREPACK_EXPORT void CanUsed(const QObject *control);
// CheckBusy, then SetBusy(true).
COREPACK_EXPORT void Lock(QObject *control);
// SetBusy(false).
COREPACK_EXPORT void UnLock(QObject *control);
// Enables or disables the control; while it is busy, the state is the one it gets when it
// is unlocked (a handler that disables its own button at the end uses this).
COREPACK_EXPORT void SetEnabled(QObject *control, bool enabled);
} // namespace Busy

// Locks the control for its lifetime (Busy::Lock in the constructor, which throws
// TSilentAbort when it is busy already; Busy::UnLock in the destructor, also when the
// handler throws).
class COREPACK_EXPORT BusyLock {
public:
    explicit BusyLock(QObject *control);
    ~BusyLock();
    BusyLock(const BusyLock &) = delete;
    BusyLock &operator=(const BusyLock &) = delete;

private:
    QPointer<QObject> m_control;
};

// How RunBusy shows a failure. The kernel installs the path its slots use (GuardSlot), so a
// handler under the busy lock says the same as any slot: a refusal focuses its field, a lock
// timeout says BusySaveMessage(). Without one, the exception's text is shown.
using TFailurePresenter = void (*)(QWidget *parent, std::exception_ptr failure);
COREPACK_EXPORT void SetFailurePresenter(TFailurePresenter presenter);

// Runs the handler under a busy lock on the control. TSilentAbort ends it silently; any other
// exception is shown in "系统提示" over errorParent (after the control is unlocked) through the
// failure presenter, so no exception reaches the event loop. Returns true when the handler ran
// to its end.
COREPACK_EXPORT bool RunBusy(QObject *control, const std::function<void()> &handler,
                             QWidget *errorParent = nullptr);

// Connects the button's click (or the action's trigger) to the handler run through RunBusy.
COREPACK_EXPORT QMetaObject::Connection ConnectBusy(QAbstractButton *button, std::function<void()> handler);
COREPACK_EXPORT QMetaObject::Connection ConnectBusy(QAction *action, std::function<void()> handler);
