#pragma once
// The program's application object. An exception that no form handled and that reaches the
// point where Qt hands out events is shown to the operator in a box captioned "查询错误",
// written to the log, and the program carries on instead of terminating.
#include "corepack_global.h"
#include <QApplication>

class COREPACK_EXPORT TSafeApplication : public QApplication {
public:
    TSafeApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an unhandled failure: a modal box captioned "查询错误" with the failure's text.
COREPACK_EXPORT void ShowUnhandledFailure(const QString &text);
