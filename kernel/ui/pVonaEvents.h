#pragma once
// The three notifications that cross libraries besides the host services interface. They keep
// the numbers the libraries have always used, as Qt user event types:
//   0x500  to the main window: show the status bar when wParam is 1, hide it otherwise;
//   0x501  to the main window: the settings were saved, reload them and take the new LocalFlag;
//   0x601  from the main window to an open TPosSaleFrm, sent synchronously: the front counter
//          sets result to 10 while it holds a sale that is not yet stored.
//
// The class is defined inline in this header, so every library has its own copy of it and its
// type information is not shared across libraries: a receiver identifies the event by its
// type() and converts it with static_cast, never with dynamic_cast.
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QWidget>

inline constexpr int VonaStatusBarEvent = 0x500;
inline constexpr int VonaSettingsChangedEvent = 0x501;
inline constexpr int VonaUnsavedSaleQuery = 0x601;
// The answer of TPosSaleFrm to VonaUnsavedSaleQuery while a sale is not yet stored.
inline constexpr qintptr VonaUnsavedSaleAnswer = 10;

class TVonaEvent : public QEvent {
public:
    explicit TVonaEvent(int type, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(QEvent::Type(type)), wParam(wParam), lParam(lParam)
    {
    }

    // True for the three numbers above, the only events that may be cast to TVonaEvent.
    static bool isVonaEvent(const QEvent *e)
    {
        const int t = e->type();
        return t == VonaStatusBarEvent || t == VonaSettingsChangedEvent || t == VonaUnsavedSaleQuery;
    }

    qintptr wParam;
    qintptr lParam;
    qintptr result = 0; // set by the receiver of a synchronous question
};

// The host's main window (class TForm1), or null when none exists (a library used on its own).
inline QWidget *VonaMainWindow()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (w->metaObject()->className() == QByteArrayLiteral("TForm1"))
            return w;
    return nullptr;
}

// Queues one of the notifications for the main window; nothing happens without one.
inline void PostToMainWindow(int type, qintptr wParam = 0, qintptr lParam = 0)
{
    if (QWidget *w = VonaMainWindow())
        QCoreApplication::postEvent(w, new TVonaEvent(type, wParam, lParam));
}
