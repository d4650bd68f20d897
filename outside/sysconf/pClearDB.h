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

    // Asks, backs up, clears. False when declined, when the backup failed (nothing is
    // cleared then) or when the clearing failed; the reason is shown.
    bool clearDatabase();
    // The backup file of the last clearing, empty when none was written.
    QString lastBackupFile() const { return m_backupFile; }

protected:
    void FormShow() override;

public slots:

private:
    QString databasePath() const;
    QString backupDirectory() const;
    // Writes the backup on a thread of its own while the form keeps painting; the failure
    // text, empty on success.
    QString runBackup(const QString &dbPath, const QString &fbkPath);
    void log(const QString &line);

    QLabel *m_lblBackup = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_btnClear = nullptr;
    QPushButton *m_btnClose = nullptr;
    QString m_backupFile;
};
