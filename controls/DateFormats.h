#pragma once
// The date and time layouts of the whole program, fixed once at start-up: every date box shows
// "yyyy-MM-dd" and every time "HH:mm:ss", whatever the desktop's locale would choose
// ("yyyy/M/d" for Chinese).
#include "corepack_global.h"
#include <QString>

class QCoreApplication;

COREPACK_EXPORT extern const QString ShortDateFormat; // "yyyy-MM-dd"
COREPACK_EXPORT extern const QString LongTimeFormat;  // "HH:mm:ss"

// Watches the application: a date, time or date-time box still on the locale's layout when it
// is first polished gets the fixed one. A box with a layout of its own keeps it.
COREPACK_EXPORT void FixDateTimeFormats(QCoreApplication *app);
