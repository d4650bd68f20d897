/*
 * Exported while building the library, imported by code that uses it.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(COREPACK_LIBRARY)
#define COREPACK_EXPORT Q_DECL_EXPORT
#else
#define COREPACK_EXPORT Q_DECL_IMPORT
#endif
