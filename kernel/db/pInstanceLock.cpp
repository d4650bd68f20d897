/*
 * Looks for a lock file first in the temporary folder and then in the program's data folder,
 * keeping the first lock it takes or noting the first one another copy holds.
 */
#include "pInstanceLock.h"

#include "pKernel.h"

#include <QDir>

TInstanceLock::TInstanceLock()
{
    const QStringList places{QDir::tempPath(), QDir::cleanPath(AppPath() + QStringLiteral("data"))};
    for (const QString &dir : places) {
        auto lock = std::make_unique<QLockFile>(dir + QStringLiteral("/VONA.lock"));
        // Zero turns off expiry by age, so a long-running copy's lock is never taken over for
        // being old.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_path = lock->fileName();
            m_lock = std::move(lock);
            return;
        }
        // Held by another copy: the search stops here, so no second lock is taken in the next
        // folder.
        if (lock->error() == QLockFile::LockFailedError) {
            m_path = lock->fileName();
            m_heldByOther = true;
            return;
        }
        // PermissionError or UnknownError: this folder cannot hold the lock; try the next.
    }
}

TInstanceLock::~TInstanceLock() = default;
