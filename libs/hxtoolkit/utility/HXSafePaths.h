#pragma once
/// \brief Names and paths built from outside text (index entries, archive entries, result
/// names): unique names for files written within one second, single plain path components, and
/// relative paths that stay inside their folder.

#include "hxtoolkit_export.h"

#include <QString>

#include <functional>

namespace hxtoolkit {

/// \a strStem + \a strSuffix, or with "_2", "_3" ... before the suffix while \a taken says the
/// name is used.
HXTOOLKIT_EXPORT QString uniqueName(const QString& strStem, const QString& strSuffix, const std::function<bool(const QString&)>& taken);

/// A single plain path component: not empty, ".", "..", and without "/", "\", ":" or NUL.
HXTOOLKIT_EXPORT bool isPlainComponent(const QString& strName);

/// \a strRelative below \a strFolder when it is made of plain components and its canonical
/// path (or that of its folder, when it does not exist yet) stays inside the folder; empty
/// otherwise.
HXTOOLKIT_EXPORT QString pathInside(const QString& strFolder, const QString& strRelative);

} // namespace hxtoolkit
