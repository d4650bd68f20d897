#pragma once
// Objects that exist once per process although the code using them is in several libraries.
//
// The kernel is a static library compiled into every module library, so a plain static in it
// exists once per library. What must be held once for all of them (a cache worth tens of
// megabytes) is asked for here by key: the first library to ask makes it, every other one gets
// that same object. Every library is built from the same sources, so the object's layout is
// the same in all of them.
//
// The object lives until the process ends and is never destroyed: its destructor is code of
// the library that made it, and the others must not depend on when that library's statics go.
#include "corebase_global.h"

#include <QByteArray>

// The object under `key`, made by `make` when it is asked for the first time (under a lock).
COREBASE_EXPORT void *ProcessObject(const char *key, void *(*make)());

// The key carries the object's size as well, so a library built with another layout of T gets
// an object of its own instead of reading one it does not understand.
template <class T>
T &ProcessShared(const char *key)
{
    const QByteArray sized = QByteArray(key) + '/' + QByteArray::number(qulonglong(sizeof(T)));
    return *static_cast<T *>(ProcessObject(sized.constData(), []() -> void * { return new T(); }));
}
