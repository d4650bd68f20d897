#pragma once
// The database tool: `Tag` 0 backs the open database up to a .fbk file, `Tag` 1 restores a
// .fbk file into a new database file that is used from the next start. With `iAuto` 1 the
// backup runs as soon as the form shows, to `StrFile`, and the form closes itself.
//
// Every backup is proved by restoring it into a scratch database before it is called good;
// a backup into the backup folder then trims the folder as the settings say. The restore lists
// the backups of the folder with their date, size and check, the newest verified one chosen.
#include "BaseForm.h"
#include "pBackupStore.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDataGrid;

// What the tool does, given as its `Tag`.
enum class TDbKitMode : int { Backup = 0, Restore = 1 };

class TfrmDBBackRestore : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int iAuto READ iAuto WRITE setiAuto)
    Q_PROPERTY(QString StrFile READ StrFile WRITE setStrFile)
    // 1 with iAuto 1: the backup on exit. It is handed to `vona-admin exit-backup`, which waits
    // for the program to end, works on a copy of the database file and shows its progress in a
    // small window of its own; the form closes at once. Without that helper it runs here.
    Q_PROPERTY(int iDetach READ iDetach WRITE setiDetach)
    // True once a restore was made: the database of the next start is the restored one, and the
    // program must start again before any more work is done.
    Q_PROPERTY(bool RestoreDone READ restoreDone)

public:
    Q_INVOKABLE explicit TfrmDBBackRestore(QWidget *parent = nullptr);

    int iAuto() const { return m_auto; }
    void setiAuto(int v) { m_auto = v; }
    int iDetach() const { return m_detach; }
    void setiDetach(int v) { m_detach = v; }
    QString StrFile() const { return m_file; }
    bool restoreDone() const { return m_restoreDone; }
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
    bool backupEnded(const TBackupOutcome &outcome, const QString &error);
    bool restoreEnded(const QString &fbk, const QString &restored, const QString &error);
    // Runs `work` in the background while the form stays responsive and refuses to close; the
    // engine's lines go to the log box. `then` gets the failure text, empty on success.
    void runWork(std::function<void(const TProgress &)> work, std::function<void(const QString &error)> then);
    void showBusy(bool busy);
    void log(const QString &line);
    QString databasePath() const;
    // The backup folder of the settings, as an absolute path.
    QString backupFolder() const;
    // Fills the restore's list from `folder` and chooses `prefer`, else the newest verified file.
    void loadBackupList(const QString &folder, const QString &prefer);
    void backupChosen(int row);

    // Starts the helper for the backup on exit; true once it has taken over.
    bool handOverExitBackup(const QString &file);

    int m_auto = 0;
    int m_detach = 0;
    QString m_file;
    bool m_ok = false;
    bool m_replace = false; // the operator agreed to replace the file named
    bool m_restoreDone = false;
    QString m_lastLogged; // the engine's last summary, said once however often it comes
    QString m_message;

    QLabel *m_title = nullptr;
    QLineEdit *m_edFile = nullptr;
    QToolButton *m_btnBrowse = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnClose = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPlainTextEdit *m_log = nullptr;
    TDataGrid *m_grid = nullptr;
    QList<TBackupFile> m_files;
};
