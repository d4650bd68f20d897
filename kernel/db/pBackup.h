#pragma once
// Backup and restore of the database through the engine's services manager (in-process, no
// server). A restore never replaces the live file while it may be open: it goes into a new
// file next to it, is checked, and is swapped in by ApplyPendingRestore at the next start.
#include <QString>
#include <functional>

// Receives the engine's progress lines; called on the thread that runs the backup or restore.
using TBackupProgress = std::function<void(const QString &line)>;

// What a backup does when its file name is taken.
enum class TBackupTarget {
    Replace,      // the earlier file is replaced once the new one is complete
    KeepExisting, // the new file gets "-2", "-3"... before ".fbk" instead
};

// Writes a backup of the database file `dbPath` (which may be open, also by this process) to
// `fbkPath`, making its folder. The file appears under its name only when the backup is
// complete and forced to the disk. Here the backup is compressed (zstd); a server writes it
// plain on its own machine. Returns the path written (with KeepExisting it may carry a
// suffix). Throws DbError on failure.
QString BackupDatabase(const QString &dbPath, const QString &fbkPath, const TBackupProgress &progress = {},
                       TBackupTarget mode = TBackupTarget::Replace);

// Whether `fbkPath` holds a compressed backup (else a plain one, as older versions wrote).
bool IsCompressedBackup(const QString &fbkPath);

// Removes from the backup folder `dir` the working files of backups and checks whose process
// has gone (killed, or the machine switched off), never those of a running one.
void RemoveDeadBackupScratch(const QString &dir);

// Restores the backup `fbkPath` (compressed or plain) into the new database file `newDbPath`, refusing an existing
// file. The restore succeeds only when the engine reports success and the new file has every
// constraint and index of the schema this program creates, all active (a backup cut short
// restores rows without them). It never waits on standard input. A half-made or incomplete
// file is removed. Throws DbError on failure.
void RestoreDatabase(const QString &fbkPath, const QString &newDbPath, const TBackupProgress &progress = {});

// Opens `dbPath` on a connection of its own, compares its constraints and indexes with the
// schema and counts the operators. Throws DbError when it cannot be read, lacks any of them or
// holds no operator (nobody could log in to it).
int CheckRestoredDatabase(const QString &dbPath);

// The marker that asks the next start to use a restored database: `appPath`/data/restore.pending,
// holding the file name (in the same folder) of the restored database on its first line and
// the backup it was restored from on the second.
QString PendingRestoreMarker(const QString &appPath);

// Restores `fbkPath` into `appPath`/data/vona.restored-YYYYMMDDHHMMSS.fdb, checks it and marks
// it for the next start. The live database is not touched. Returns the new file's path.
// Throws DbError on failure (the marker is then left as it was).
QString RestoreForNextStart(const QString &appPath, const QString &fbkPath, const TBackupProgress &progress = {});

enum class TRestoreApply {
    Nothing, // no restore was pending
    Applied, // the restored file is now data/vona.fdb; the former one was kept
    Failed,  // the marker could not be honoured; the live database is as it was
};

// Run at start, before the database is opened and while no other copy of the program runs:
// when a restore is pending, renames data/vona.fdb to vona.before-restore-YYYYMMDDHHMMSS.fdb
// (kept), the restored file to data/vona.fdb, and removes the marker. `message` receives the
// kept file's path (Applied) or the reason (Failed); `backup` the backup file the restore was
// made from, as the marker names it (empty for a marker of an older version). Never throws.
TRestoreApply ApplyPendingRestore(const QString &appPath, QString *message = nullptr, QString *backup = nullptr);

// What the program tells the operator once a pending restore was applied: the backup it came
// from, where the former database was kept, and that later work is not in it.
QString RestoreAppliedText(const QString &backup, const QString &kept);

// The question asked before a restore: it names the backup and warns that work done after it
// will not be in the restored data.
QString RestoreQuestion(const QString &backup);

// What the program says to work asked for while a restore waits for the next start: that work
// would go into the database the restore replaces.
QString RestorePendingText();

// An engine's progress line of a backup or restore in the operator's words ("正在备份数据表
// GOODSINFO", "已恢复 120 条记录"); an error line keeps the engine's own text after a Chinese
// lead. Empty for the many lines that tell the operator nothing.
QString BackupLineSummary(const QString &line);
