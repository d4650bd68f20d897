/*
 * COREBASE_EXPORT exports when building CoreBase and imports otherwise.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(COREBASE_LIBRARY)
#define COREBASE_EXPORT Q_DECL_EXPORT
#else
#define COREBASE_EXPORT Q_DECL_IMPORT
#endif
