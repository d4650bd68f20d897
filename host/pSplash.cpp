/*
 * Draws and drives the animated start-up window. StartSplash centres and shows it and starts the
 * timer. Each tick advances the frame number; once CloseSplash has set a delay, ticks count it
 * down and then lower the opacity until the window closes. SetText advances the frame itself and
 * repaints at once, because no event loop runs between start-up steps. RunWhileAnimating runs a
 * nested loop so that ticks keep arriving.
 */
#include "pSplash.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QtMath>

TAnimationSplashForm::TAnimationSplashForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , FTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SplashWindow"));
    // Closing after the fade only hides the window, so its owner can still read text() and frame()
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(520, 300);
    FTimer->setInterval(TickMs);
    connect(FTimer, &QTimer::timeout, this, &TAnimationSplashForm::tick);
}

void TAnimationSplashForm::StartSplash()
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    FTimer->start();
    // Lets the window paint before the caller goes on with blocking start-up work.
    QCoreApplication::processEvents();
}

void TAnimationSplashForm::SetText(const QString &text)
{
    FText = text;
    // Between two steps of the start-up no event loop runs: move the animation on here.
    FrameNumber = FrameNumber % Frames + 1;
    // repaint paints immediately, whereas update would wait for an event loop that is not running
    // here.
    if (isVisible())
        repaint();
    QCoreApplication::processEvents();
}

void TAnimationSplashForm::RunWhileAnimating(const std::function<void()> &work)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(work));
    // The loop ignores user input, so clicks are not acted on during start-up. The isFinished
    // check skips the loop when the work has already ended, and waitForFinished guarantees the
    // work is done before the locals go away.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
}

void TAnimationSplashForm::CloseSplash(int closeDelayTicks)
{
    if (!isVisible())
        return;
    // A negative delay is treated as 0. Restarting a stopped timer makes sure the countdown and
    // the fade actually run.
    FWaitClose = qMax(0, closeDelayTicks);
    if (!FTimer->isActive())
        FTimer->start();
}

// FWaitClose above 0 counts down, 0 fades, and -1 only animates. With FadeSpeed 7, opacity goes
// 255, 248, ..., 3 after 36 ticks; the 37th tick reaches -4 and closes, about 555 ms at 15 ms per
// tick.
void TAnimationSplashForm::tick()
{
    FrameNumber = FrameNumber % Frames + 1;
    if (FWaitClose > 0) {
        --FWaitClose;
    } else if (FWaitClose == 0) {
        FTransparent -= FadeSpeed;
        if (FTransparent < 0) {
            FTimer->stop();
            FWaitClose = -1;
            close();
            return;
        }
        setWindowOpacity(FTransparent / 255.0);
    }
    update();
}

void TAnimationSplashForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0x2a, 0x7f, 0xc9));
    bg.setColorAt(1, QColor(0x0b, 0x3d, 0x66));
    p.fillRect(rect(), bg);
    p.setPen(QColor(0xf5, 0xb8, 0x2e));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Static, so the logo is loaded once and shared by every paint.
    static QSvgRenderer logo(QStringLiteral(":/main/logo.svg"));
    if (logo.isValid())
        logo.render(&p, QRectF(36, 70, 84, 84));

    QFont title = font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(136, 72, width() - 150, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("朗鸥商超管理系统"));
    QFont sub = font();
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe8, 0xf7));
    p.drawText(QRect(138, 122, width() - 150, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("商品 · 库存 · 采购 · 销售 · 会员 · 统计"));

    // Twelve dots on a ring, the brightest one moving with the frame number.
    const QPointF centre(width() - 46, height() - 40);
    // The leading dot is fully opaque; each step behind it loses 18 alpha, so the dot 11 steps
    // back is drawn at 255 - 198 = 57.
    const int lead = FrameNumber % 12;
    for (int i = 0; i < 12; ++i) {
        // Angles start at -90 degrees, so with y pointing down dot 0 is at the top and the dots
        // run clockwise in 30-degree steps.
        const double a = (i * 30.0 - 90.0) * M_PI / 180.0;
        const int age = (lead - i + 12) % 12;
        QColor c(255, 255, 255, 255 - age * 18);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(centre + QPointF(std::cos(a) * 14, std::sin(a) * 14), 3.2, 3.2);
    }

    // The status text twice at the top right: white at (308, 21), then black at (307, 20) over
    // it, on a light band that keeps the black text readable.
    p.fillRect(QRect(300, 12, width() - 312, 26), QColor(0xee, 0xf5, 0xfc, 230));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    p.setFont(f);
    // The text fills the width from x = 308 to 8 pixels short of the right edge.
    const int w = width() - 308 - 8;
    const int h = QFontMetrics(f).height();
    p.setPen(Qt::white);
    p.drawText(QRect(308, 21, w, h), Qt::AlignLeft | Qt::AlignTop, FText);
    p.setPen(Qt::black);
    p.drawText(QRect(307, 20, w, h), Qt::AlignLeft | Qt::AlignTop, FText);
}
