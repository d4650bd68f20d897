#pragma once
class QWidget;
class TAnimationSplashForm;

// Start-up login through "系统登录"/TLoginFrm. Returns true when an operator logged in.
// False means the program must end (cancelled, or no login module: then a message was shown).
bool LoginHandOff(TAnimationSplashForm *splash);
// The menu's "重新登录": hides the main window, logs in again, shows it again.
void ReloginSequence(QWidget *mainWindow);
