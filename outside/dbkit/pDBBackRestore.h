#pragma once
// The database tool: `Tag` 0 backs the open database up to a .fbk file, `Tag` 1 restores a
// .fbk file into a new database file that is used from the next start. With `iAuto` 1 the
// backup runs as soon as the form shows, to `StrFile`, and the form closes itself.
#include "BaseForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// What the tool does, given as its `Tag`.
enum class TDbKitMode : int { Backup = 0, Restore = 1 };

class TfrmDBBackRestore : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int iAuto READ iAuto WRITE setiAuto)
    Q_PROPERTY(QString StrFile READ StrFile WRITE setStrFile)

public:
    Q_INVOKABLE explicit TfrmDBBackRestore(QWidget *parent = nullptr);

    int iAuto() const { return m_auto; }
    void setiAuto(int v) { m_auto = v; }
    QString StrFile() const { return m_file; }
    void setStrFile(const QString &v) { m_file = v; }

    // Whether the last backup or restore of this form succeeded, and its message.
    bool lastSucceeded() const { return m_ok; }
    QString lastMessage() const { return m_message; }

public slots:

protected:
    void FormShow() override;

private:
    bool backupMode() const { return TagAs<TDbKitMode>() != TDbKitMode::Restore; }
    void browse();
    void start();
    using TProgress = std::function<void(const QString &line)>;
    // Start the work and return at once; `then` runs with the outcome once it has ended.
    void runBackup(const QString &file, const std::function<void(bool ok)> &then);
    void runRestore(const QString &fbk, const std::function<void(bool ok)> &then);
    bool backupEnded(const QString &file, const QString &error);
    bool restoreEnded(const QString &fbk, const QString &restored, const QString &error);
    // Runs `work` in the background while the form stays responsive and refuses to close; the
    // engine's lines go to the log box. `then` gets the failure text, empty on success.
    void runWork(std::function<void(const TProgress &)> work, std::function<void(const QString &error)> then);
    void showBusy(bool busy);
    void log(const QString &line);
    QString databasePath() const;

    int m_auto = 0;
    QString m_file;
    bool m_ok = false;
    QString m_message;

    QLabel *m_title = nullptr;
    QLineEdit *m_edFile = nullptr;
    QToolButton *m_btnBrowse = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnClose = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPlainTextEdit *m_log = nullptr;
};
