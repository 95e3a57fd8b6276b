#include "AcquisitionSupport_p.h"

#include "hxformats/records/PLSection.h"

namespace hxacquisition {

void setOrAdd(CPLSection* section, const QString& key, const QString& value)
{
    if (section->isKeyPresent(key))
        section->setValue(key, value);
    else
        section->addKeyValue(key, value);
}

} // namespace hxacquisition
