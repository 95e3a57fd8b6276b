#include "hxtoolkit/resources/HXToolkitResources.h"

// Made by the resource compiler from hxtoolkit.qrc.
int qInitResources_hxtoolkit();
int qCleanupResources_hxtoolkit();

int qInitResources_ResourceFiles()
{
    return qInitResources_hxtoolkit();
}

int qCleanupResources_ResourceFiles()
{
    return qCleanupResources_hxtoolkit();
}
