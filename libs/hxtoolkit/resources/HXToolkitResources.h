#pragma once
/// \brief Registration of the library's icon resources (":/images/...").
///
/// The bundle is registered when the library loads and unregistered when it unloads; these two
/// functions let a caller do it explicitly. Both return 1.

#include "hxtoolkit_export.h"

HXTOOLKIT_EXPORT int qInitResources_ResourceFiles();
HXTOOLKIT_EXPORT int qCleanupResources_ResourceFiles();
