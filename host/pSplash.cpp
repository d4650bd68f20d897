#include "pSplash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TAnimationSplashForm::TAnimationSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setFixedSize(480, 260);
    setStyleSheet(QStringLiteral("TAnimationSplashForm{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                 "stop:0 #1f6fb2, stop:1 #0b3d66);} QLabel{color:white;}"));
    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("朗鸥商超管理系统"), this);
    QFont f = title->font();
    f.setPointSize(22);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lay->addStretch();
    lay->addWidget(title);
    lay->addStretch();
    lay->addWidget(m_text);
}

void TAnimationSplashForm::StartSplash()
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();
}

void TAnimationSplashForm::SetText(const QString &text)
{
    m_text->setText(text);
    if (isVisible())
        repaint();
    QCoreApplication::processEvents();
}

void TAnimationSplashForm::CloseSplash(int closeDelayTicks)
{
    if (closeDelayTicks <= 0) {
        close();
        return;
    }
    QTimer::singleShot(closeDelayTicks * 15, this, &QWidget::close);
}
