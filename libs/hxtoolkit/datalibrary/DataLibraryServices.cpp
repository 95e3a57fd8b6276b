#include "DataLibraryServices_p.h"

#include "hxformats/util/PLPaths.h"

namespace hxdatalibrary {

QString libraryFolder()
{
    // The well-known folder answers "/" alone when it cannot be made; that is no library folder.
    const QString folder = getHXPath(HX_DATABASE_PATH, true);
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return {};
    return folder;
}

} // namespace hxdatalibrary
