#pragma once
// The backup folder as the program keeps it: which files it wrote and whether each one was
// proved to restore, the files a store needs kept (every backup of the last days, one a day
// for some weeks, one a month for a year) and the removal of the rest.
//
// What the program wrote is listed in "backups.list" in the folder, one line per file: the
// name, "verified", "unverified" or "failed", and the size and modification time the file had
// when that was found. A file that changed since then counts as not verified, and a file the
// list does not name is never removed.
#include "pBackup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TSysConfCls;

struct TBackupPolicy {
    int KeepAllDays = 7;        // every backup of these last days
    int KeepDailyWeeks = 5;     // then the newest of each day for these weeks
    int KeepMonthlyMonths = 12; // then the newest of each month for these months
};
// The policy of the settings BackupKeepDays, BackupKeepWeeks and BackupKeepMonths.
TBackupPolicy BackupPolicyOf(const TSysConfCls &conf);

enum class TBackupCheck {
    Unknown,  // not checked (yet), or changed since it was
    Verified, // restored into a scratch database that had the whole schema
    Failed,   // the restore failed: the file would not bring the data back
};

struct TBackupFile {
    QString Path;
    QString Name;
    QDateTime Taken; // from a date-time name, else the file's modification time
    qint64 Size = 0;
    bool Ours = false; // written by the program (named in the list)
    TBackupCheck Check = TBackupCheck::Unknown;
    bool verified() const { return Check == TBackupCheck::Verified; }
};

// The list file of `dir`.
QString BackupListPath(const QString &dir);
// `dir`/YYYYMMDDHHMM.fbk for the minute of `at` (a backup keeps the name when it is free).
QString AutoBackupPath(const QString &dir, const QDateTime &at);
// The minute a date-time name stands for ("201303011405.fbk", "201303011405-2.fbk").
std::optional<QDateTime> AutoBackupTime(const QString &fileName);

// Every .fbk file of `dir`, newest first.
QList<TBackupFile> ListBackups(const QString &dir);
// The newest verified file of a list made by ListBackups.
std::optional<TBackupFile> NewestVerified(const QList<TBackupFile> &files);

// Notes in the folder's list that the program wrote `fbkPath` and what its check found.
void RecordBackup(const QString &fbkPath, TBackupCheck check);

// The files of `files` that `policy` lets go at `now`: only files the program wrote under a
// date-time name, never the newest verified one. Within a day or a month the newest verified
// file is the one kept, else the newest.
QStringList RetentionVictims(const QList<TBackupFile> &files, const TBackupPolicy &policy, const QDateTime &now);
// Removes those files of `dir` and their lines. Returns the names removed.
QStringList ApplyRetention(const QString &dir, const TBackupPolicy &policy, const QDateTime &now);

// Restores `fbkPath` into a scratch database beside it and checks that database against the
// schema. Throws DbError when it does not restore completely. The scratch file is removed.
void VerifyBackup(const QString &fbkPath, const TBackupProgress &progress = {});

// Proves `fbkPath` with VerifyBackup and notes the outcome in its folder's list. Returns
// whether it restored; `error` gets why not.
bool VerifyAndRecord(const QString &fbkPath, QString *error = nullptr, const TBackupProgress &progress = {});

struct TBackupOutcome {
    QString File;          // the file written
    bool Verified = false; // and proved to restore
    QString VerifyError;   // why not, when it was written but not proved
    QStringList Removed;   // files the retention let go
};

// A backup as the program takes it: written (never over another backup with KeepExisting),
// listed, restored into a scratch database to prove it, and then, only when proved and a
// policy is given, the folder trimmed. Throws DbError when the backup cannot be written.
// `written` is told the file as soon as it is written, before the check.
TBackupOutcome BackupAndVerify(const QString &db, const QString &fbkPath, TBackupTarget mode,
                               const std::optional<TBackupPolicy> &retention, const TBackupProgress &progress = {},
                               const QDateTime &now = QDateTime::currentDateTime(),
                               const std::function<void(const QString &file)> &written = {});

// The backup on exit works on a copy of the database file, made once the program has ended, so
// that the next start need not wait for the backup. While the copy is made the backup holds
// this lock beside the database; a start waits for it before opening the database.
QString ExitSnapshotLockPath(const QString &dbPath);
// Waits up to `timeoutMs` for a copy being made; false when it is still being made then.
bool WaitForExitSnapshot(const QString &dbPath, int timeoutMs);
// The process holding the lock (0 when none does).
qint64 ExitSnapshotHolder(const QString &dbPath);

// Whether `folder` can take a file of `bytes` and keep some room; on a memory disk also
// whether the machine has that much memory free.
bool FolderHasRoom(const QString &folder, qint64 bytes);
// Where the copy of the database the backup on exit works on may go, best first: the memory
// disk (/dev/shm), which takes the copy in a fraction of the time the disk needs and gives the
// file back to a start sooner, then the database's own folder.
QStringList ExitSnapshotFolders(const QString &dbPath);
// Copies `dbPath` to "vona.exit-backup-PID.fdb" in the first of `folders` with room for it,
// trying the next when a copy fails. Throws DbError when none takes it; no part of a copy is left.
QString TakeExitSnapshot(const QString &dbPath, const QStringList &folders);
// Removes from `folders` the copies of backups on exit whose process has gone.
void RemoveDeadExitSnapshots(const QStringList &folders);
