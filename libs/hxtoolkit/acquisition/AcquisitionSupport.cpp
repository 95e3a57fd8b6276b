/*
 * Gives record-building code two stateless helpers: one sets a record value after testing whether
 * its key is present, the other maps an image type to a fixed file name.
 */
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

QString imageFileName(tag_eimagetype type)
{
    // Types without a case share the default, so HXS_IMAGE_PHOTOGRAPHIC and HXS_IMAGE_FL_REFERENCE
    // both give "photograph.TIF". A caller that stores both images in one folder must name one of
    // them itself, or the second would take the first one's file.
    switch (int(type)) {
    case HXS_IMAGE_LUMINESCENT:
        return QStringLiteral("luminescent.TIF");
    case HXS_IMAGE_READBIAS:
        return QStringLiteral("readbias.TIF");
    case HXS_IMAGE_READSIGMA:
        return QStringLiteral("readsigma.TIF");
    case HXS_IMAGE_DARKCHARGE:
        return QStringLiteral("background.TIF");
    case HXS_IMAGE_READBIASONLY:
        return QStringLiteral("readbiasonly.TIF");
    case HXS_IMAGE_REFERENCE:
        return QStringLiteral("reference.TIF");
    case HXS_IMAGE_STRUCTURE:
        return QStringLiteral("structure.TIF");
    case HXS_IMAGE_FL_BACKGROUND:
        return QStringLiteral("fluorescentbkg.TIF");
    case HXS_IMAGE_XRAY:
        return QStringLiteral("x-ray.TIF");
    case HXS_IMAGE_BLEMISH:
        return QStringLiteral("Blemish.TIF");
    default:
        return QStringLiteral("photograph.TIF");
    }
}

} // namespace hxacquisition
