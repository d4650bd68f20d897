#pragma once
// The start-up window: shows what the program is doing while the database opens and the
// libraries load.
#include <QWidget>

class QLabel;

class TAnimationSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TAnimationSplashForm(QWidget *parent = nullptr);
    void StartSplash();
    // Stores the text and paints it at once (start-up runs on the GUI thread).
    void SetText(const QString &text);
    void CloseSplash(int closeDelayTicks = 0);

private:
    QLabel *m_text;
};
