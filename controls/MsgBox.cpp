#include "MsgBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

const QString SysHintTitle = QStringLiteral("系统提示");

namespace {

// The narrowest a box gets.
constexpr int MsgBoxMinWidth = 300;

// A box sized to its text alone is narrower than its title bar needs next to the window
// manager's buttons, which then shows "系…示": the box is kept wide enough for the title.
void keepTitleReadable(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int width = std::max(MsgBoxMinWidth, QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + 180);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, SysHintTitle, text, QMessageBox::Ok, parent);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    keepTitleReadable(box);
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
    keepTitleReadable(box);
    return box.exec() == QMessageBox::Yes;
}
