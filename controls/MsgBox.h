#pragma once
// Message boxes in the system's style: always titled "系统提示".
#include "corepack_global.h"
#include <QString>

class QWidget;

COREPACK_EXPORT extern const QString SysHintTitle;

COREPACK_EXPORT void ShowError(QWidget *parent, const QString &text);
COREPACK_EXPORT void ShowInfo(QWidget *parent, const QString &text);
COREPACK_EXPORT void ShowWarning(QWidget *parent, const QString &text);
// Question icon with Yes/No; true for Yes.
COREPACK_EXPORT bool AskYesNo(QWidget *parent, const QString &text, bool defaultYes = false);
