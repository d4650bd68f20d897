#include "MsgBox.h"

#include <QMessageBox>

const QString SysHintTitle = QStringLiteral("系统提示");

namespace {
void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, SysHintTitle, text, QMessageBox::Ok, parent);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.exec();
}
} // namespace

void ShowError(QWidget *parent, const QString &text) { show(parent, QMessageBox::Critical, text); }
void ShowInfo(QWidget *parent, const QString &text) { show(parent, QMessageBox::Information, text); }
void ShowWarning(QWidget *parent, const QString &text) { show(parent, QMessageBox::Warning, text); }

bool AskYesNo(QWidget *parent, const QString &text, bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, SysHintTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
