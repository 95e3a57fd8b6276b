// The compiler's date stamp lives in this one small unit, so that only it is rebuilt each day.
#include "records/PLSectionSupport_p.h"

namespace hxformats {
namespace detail {

QString libraryBuildDate()
{
    return QString::fromLatin1(__DATE__);
}

} // namespace detail
} // namespace hxformats
