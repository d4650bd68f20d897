/*
 * Holds the process-wide registry of objects by key behind one mutex.
 */
#include "ProcessObject.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

// make runs under the non-recursive lock, so it must not call ProcessObject; a null result leaves
// the slot empty for a retry.
void *ProcessObject(const char *key, void *(*make)())
{
    static QMutex lock;
    static QHash<QByteArray, void *> objects;
    const QMutexLocker hold(&lock);
    void *&object = objects[QByteArray(key)];
    if (!object)
        object = make();
    return object;
}
