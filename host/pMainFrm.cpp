#include "pMainFrm.h"

#include "pHostLogin.h"
#include "pKernel.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1024, 700);
    QMenu *sys = menuBar()->addMenu(QStringLiteral("系统设置"));
    sys->addAction(QStringLiteral("重新登录"), this, &TForm1::Relogin);
    sys->addSeparator();
    sys->addAction(QStringLiteral("退出系统"), this, &QWidget::close);
    auto *label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

void TForm1::Relogin()
{
    ReloginSequence(this);
}
