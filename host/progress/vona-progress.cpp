// The small window of the backup on exit. vona-admin writes its progress to our standard
// input, one line at a time: "P <percent> <text>" while it works, "OK <text>" when the backup is
// written and proved, "ERR <text>" when it failed. The window closes by itself after a success
// and stays with the reason after a failure, so that nobody leaves the shop unaware of it.
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

namespace {

class TProgressWindow : public QWidget {
public:
    TProgressWindow()
    {
        setWindowTitle(QStringLiteral("数据库备份"));
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        auto *root = new QVBoxLayout(this);
        m_text = new QLabel(QStringLiteral("正在准备备份数据库......"), this);
        m_text->setWordWrap(true);
        m_text->setMinimumWidth(340);
        root->addWidget(m_text);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 100);
        root->addWidget(m_bar);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        m_close = new QPushButton(QStringLiteral("关闭"), this);
        m_close->hide();
        row->addWidget(m_close);
        root->addLayout(row);
        connect(m_close, &QPushButton::clicked, this, &QWidget::close);

        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

    void placeInCorner()
    {
        adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.right() - width() - 24, area.bottom() - height() - 48);
        }
    }

protected:
    // A tool window does not count as the last window closing: the program ends with it here.
    void closeEvent(QCloseEvent *e) override
    {
        QWidget::closeEvent(e);
        QCoreApplication::quit();
    }

private:
    void readInput()
    {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            m_input->setEnabled(false);
            if (!m_done)
                fail(QStringLiteral("备份程序已结束，但没有报告备份结果，请在“数据库恢复”中查看备份是否已校验。"));
            return;
        }
        m_pending.append(buf, n);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            handle(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    void handle(const QString &line)
    {
        if (line.startsWith(QStringLiteral("P "))) {
            m_bar->setValue(line.section(u' ', 1, 1).toInt());
            m_text->setText(line.section(u' ', 2));
        } else if (line.startsWith(QStringLiteral("OK "))) {
            m_done = true;
            m_bar->setValue(100);
            m_text->setText(line.mid(3));
            placeInCorner();
            QTimer::singleShot(4000, this, &QWidget::close);
        } else if (line.startsWith(QStringLiteral("ERR "))) {
            fail(QStringLiteral("数据库备份没有成功：") + line.mid(4));
        }
    }

    void fail(const QString &text)
    {
        m_done = true;
        m_text->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_text->setText(text);
        m_close->show();
        m_close->setFocus();
        placeInCorner();
    }

    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_close = nullptr;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pending;
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    // Whatever the backup had open (database files the engine holds locked) stays with it.
    ::closefrom(3);
    // Without a screen there is nothing to show; the backup goes on all the same.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return 0;
    QApplication app(argc, argv);
    TProgressWindow window;
    window.placeInCorner();
    window.show();
    return app.exec();
}
