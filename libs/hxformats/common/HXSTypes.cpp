#include "hxformats/common/HXSTypes.h"

namespace hxformats {

void registerSharedMetaTypes()
{
    qRegisterMetaType<ESTATUS>("ESTATUS");
    qRegisterMetaType<EIMAGETYPE>("EIMAGETYPE");
    qRegisterMetaType<EDISPLAYUNIT>("EDISPLAYUNIT");
    qRegisterMetaType<HXSPT>("HXSPT");
    qRegisterMetaType<HXSCORD>("HXSCORD");
    qRegisterMetaType<ESCALEUNIT>("ESCALEUNIT");
    qRegisterMetaType<HXSCORD*>("HXSCORD*");
}

namespace {
// Registration when the shared object is loaded, before any connection by text can be made.
const int g_registered = (registerSharedMetaTypes(), 0);
} // namespace

} // namespace hxformats
