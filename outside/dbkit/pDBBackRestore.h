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
    bool backupMode() const { return Tag() != 1; }
    void browse();
    void start();
    bool runBackup(const QString &file);
    bool runRestore(const QString &fbk);
    // Runs `work` on a thread of its own while the form stays responsive; the engine's lines
    // go to the status box. Returns the failure text, empty on success.
    QString runWork(const std::function<void(const std::function<void(const QString &)> &)> &work);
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
