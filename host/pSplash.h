#pragma once
// The start-up window: shows what the program is doing while the database opens and the
// libraries load. Start-up runs on the GUI thread, so the animation moves on a timer while an
// event loop runs and by one frame at every new text in between; it fades out when closed.
#include <QString>
#include <QWidget>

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
