#pragma once
// The start-up window: shows what the program is doing while the database opens and the
// libraries load. The animation moves on a timer of the GUI thread; start-up work that takes
// long runs through RunWhileAnimating on a worker thread while the GUI thread keeps ticking.
// It is an ordinary window (not kept above other programs) without a task-bar button, and it
// fades out when closed.
#include <QString>
#include <QWidget>
#include <functional>

class QTimer;

class TAnimationSplashForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int TickMs = 15;   // FTimerInterval
    static constexpr int FadeSpeed = 7; // FFadeSpeed, per tick out of 255
    static constexpr int Frames = 39;

    explicit TAnimationSplashForm(QWidget *parent = nullptr);
    void StartSplash();
    void SetText(const QString &text);
    // Waits `closeDelayTicks` ticks, then fades out and closes.
    void CloseSplash(int closeDelayTicks = 0);
    const QString &text() const { return FText; }
    int frame() const { return FrameNumber; }
    // Runs `work` on a worker thread and returns when it is done; the window keeps animating
    // meanwhile. Work that must stay on the GUI thread (widgets, the database connection)
    // does not belong here.
    void RunWhileAnimating(const std::function<void()> &work);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();
    QString FText;
    int FrameNumber = 1;
    int FWaitClose = -1; // ticks left before the fade; -1 while not closing
    int FTransparent = 255;
    QTimer *FTimer;
};
