#pragma once
// One copy of the program (and of a restore by vona-admin) works on the database at a time. The
// lock file lives in the temporary folder; when that folder cannot be written, beside the
// database instead, so that an unusable temporary folder is never taken for another copy.
#include <QLockFile>
#include <QString>
#include <memory>

class TInstanceLock {
public:
    // Tries to take the lock at once.
    TInstanceLock();
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    // Another copy holds the lock.
    bool heldByOther() const { return m_heldByOther; }
    // The lock file in use; empty when no folder could hold one (the program then runs
    // without the guard rather than not at all).
    QString path() const { return m_path; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
    bool m_heldByOther = false;
};
