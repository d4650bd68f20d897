#include "BusyLock.h"
#include "MsgBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QInputEvent>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <exception>

namespace {

// Window-system time stamps are 32-bit milliseconds that wrap; compare them as such.
bool stampAfter(quint32 a, quint32 b) { return qint32(a - b) > 0; }

// One kind of input clock (mouse or keyboard): test drivers stamp the two differently, and a
// window of one clock must never be compared with stamps of the other.
struct Clock {
    bool known = false;
    quint32 last = 0;
};

// Input stamped inside (from, to] on the control is input made while its handler ran.
struct Window {
    bool open = false;
    quint32 from = 0;
    quint32 to = 0;
};

struct LockState {
    bool busy = false;
    bool enabledBefore = true;
    QElapsedTimer running;
    Clock mouseAtLock;
    Clock keyAtLock;
};

struct Shadow {
    QPointer<QObject> control;
    Window mouse;
    Window key;
};

// Application-wide filter: reads the window-system clock off every input event and drops the
// presses and releases that were queued for a control while its handler ran.
class BusyRegistry : public QObject {
public:
    static BusyRegistry *instance()
    {
        static QPointer<BusyRegistry> registry;
        if (!registry && qApp) {
            registry = new BusyRegistry(qApp);
            qApp->installEventFilter(registry);
        }
        return registry;
    }

    LockState *state(const QObject *control)
    {
        auto it = m_states.find(control);
        return it == m_states.end() ? nullptr : &it.value();
    }

    LockState &ensure(QObject *control)
    {
        auto it = m_states.find(control);
        if (it == m_states.end()) {
            it = m_states.insert(control, LockState{});
            connect(control, &QObject::destroyed, this, [this, control] { forget(control); });
        }
        return it.value();
    }

    void lock(QObject *control)
    {
        LockState &s = ensure(control);
        if (s.busy)
            return;
        s.busy = true;
        s.enabledBefore = control->property("enabled").toBool();
        s.mouseAtLock = m_mouse;
        s.keyAtLock = m_key;
        s.running.start();
        control->setProperty("enabled", false);
        control->setProperty("IsBusy", true);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }

    void unlock(QObject *control)
    {
        LockState *s = state(control);
        if (!s || !s->busy)
            return;
        s->busy = false;
        const auto ran = quint32(s->running.elapsed());
        Shadow shadow;
        shadow.control = control;
        if (s->mouseAtLock.known)
            shadow.mouse = {true, s->mouseAtLock.last, s->mouseAtLock.last + ran + 1};
        if (s->keyAtLock.known)
            shadow.key = {true, s->keyAtLock.last, s->keyAtLock.last + ran + 1};
        if (shadow.mouse.open || shadow.key.open)
            m_shadows.append(shadow);
        control->setProperty("IsBusy", false);
        control->setProperty("enabled", s->enabledBefore);
        QApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        bool mouse = false;
        bool press = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            mouse = press = true;
            break;
        case QEvent::MouseMove:
            mouse = true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            press = true;
            break;
        default:
            return false;
        }
        const auto stamp = quint32(static_cast<QInputEvent *>(event)->timestamp());
        if (stamp == 0) // synthesised without a time: nothing to tell
            return false;
        Clock &clock = mouse ? m_mouse : m_key;
        if (!clock.known || stampAfter(stamp, clock.last))
            clock = {true, stamp};
        if (m_shadows.isEmpty())
            return false;

        bool swallow = false;
        for (auto it = m_shadows.begin(); it != m_shadows.end();) {
            Window &w = mouse ? it->mouse : it->key;
            if (w.open) {
                if (stampAfter(stamp, w.to)) {
                    // Input of this clock has caught up with the end of the handler:
                    // everything queued during it has been delivered.
                    w.open = false;
                } else if (press && stampAfter(stamp, w.from) && targets(watched, it->control)) {
                    swallow = true;
                }
            }
            if (!it->control || (!it->mouse.open && !it->key.open))
                it = m_shadows.erase(it);
            else
                ++it;
        }
        return swallow;
    }

private:
    using QObject::QObject;

    static bool targets(QObject *watched, QObject *control)
    {
        if (!control || !watched->isWidgetType())
            return false;
        if (watched == control)
            return true;
        if (auto *action = qobject_cast<QAction *>(control))
            return action->associatedObjects().contains(watched);
        return false;
    }

    void forget(QObject *control)
    {
        auto it = m_states.find(control);
        if (it == m_states.end())
            return;
        // A control destroyed inside its own handler must not leave the wait cursor behind.
        if (it->busy)
            QApplication::restoreOverrideCursor();
        m_states.erase(it);
    }

    QHash<const QObject *, LockState> m_states;
    QList<Shadow> m_shadows;
    Clock m_mouse;
    Clock m_key;
};

} // namespace

namespace Busy {

bool IsBusy(const QObject *control)
{
    if (!control)
        return false;
    BusyRegistry *r = BusyRegistry::instance();
    const LockState *s = r ? r->state(control) : nullptr;
    return s && s->busy;
}

void SetBusy(QObject *control, bool busy)
{
    BusyRegistry *r = BusyRegistry::instance();
    if (!control || !r)
        return;
    if (busy)
        r->lock(control);
    else
        r->unlock(control);
}

void CheckBusy(const QObject *control)
{
    if (IsBusy(control))
        throw TSilentAbort{};
}

void CanUsed(const QObject *control)
{
    if (control && !control->property("enabled").toBool())
        throw TSilentAbort{};
}

void Lock(QObject *control)
{
    CheckBusy(control);
    SetBusy(control, true);
}

void UnLock(QObject *control) { SetBusy(control, false); }

void SetEnabled(QObject *control, bool enabled)
{
    if (!control)
        return;
    BusyRegistry *r = BusyRegistry::instance();
    if (LockState *s = r ? r->state(control) : nullptr; s && s->busy)
        s->enabledBefore = enabled;
    else
        control->setProperty("enabled", enabled);
}

} // namespace Busy

BusyLock::BusyLock(QObject *control)
    : m_control(control)
{
    // Make sure the clock runs from the first use on.
    BusyRegistry::instance();
    Busy::Lock(control);
}

BusyLock::~BusyLock()
{
    if (m_control)
        Busy::UnLock(m_control);
}

namespace {
TFailurePresenter g_presenter = nullptr;

void showFailureText(QWidget *parent, std::exception_ptr failure)
{
    QString error;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    ShowError(parent, error.isEmpty() ? QStringLiteral("操作未能完成。") : error);
}
} // namespace

void SetFailurePresenter(TFailurePresenter presenter)
{
    g_presenter = presenter;
}

bool RunBusy(QObject *control, const std::function<void()> &handler, QWidget *errorParent)
{
    std::exception_ptr failure;
    try {
        BusyLock lock(control);
        handler();
        return true;
    } catch (const TSilentAbort &) {
        return false;
    } catch (...) {
        failure = std::current_exception();
    }
    // Shown after the lock is released, so the box does not run under the wait cursor.
    (g_presenter ? g_presenter : &showFailureText)(errorParent, failure);
    return false;
}

QMetaObject::Connection ConnectBusy(QAbstractButton *button, std::function<void()> handler)
{
    BusyRegistry::instance(); // the click that starts the first run must already be timed
    return QObject::connect(button, &QAbstractButton::clicked, button,
                            [button, handler = std::move(handler)] { RunBusy(button, handler, button->window()); });
}

QMetaObject::Connection ConnectBusy(QAction *action, std::function<void()> handler)
{
    BusyRegistry::instance();
    return QObject::connect(action, &QAction::triggered, action, [action, handler = std::move(handler)] {
        auto *parent = qobject_cast<QWidget *>(action->parent());
        RunBusy(action, handler, parent ? parent->window() : QApplication::activeWindow());
    });
}
