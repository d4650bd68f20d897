#pragma once
// "数据库清理": removes every business record while keeping the master data, after the
// operator confirms and after a backup of the database has been written. No backup, no
// clearing.
#include "BaseForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TClearDBFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TClearDBFrm(QWidget *parent = nullptr);

    // Asks, then backs up in the background and clears once the backup is written. False when
    // declined or already running; otherwise clearingFinished tells how it ended (false when
    // the backup failed, and nothing was cleared then, or when the clearing failed; the reason
    // is shown).
    bool clearDatabase();
    // The backup file of the last clearing, empty when none was written.
    QString lastBackupFile() const { return m_backupFile; }

protected:
    void FormShow() override;

signals:
    void clearingFinished(bool ok);

private:
    QString databasePath() const;
    QString backupDirectory() const;
    // The clearing proper, once the backup `fbk` is written; false when it failed (shown).
    bool clearAfterBackup(const QString &fbk);
    void log(const QString &line);

    QLabel *m_lblBackup = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_btnClear = nullptr;
    QPushButton *m_btnClose = nullptr;
    QString m_backupFile;
};
