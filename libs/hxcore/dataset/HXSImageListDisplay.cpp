// Colour tables, colour-table reversal and rotation of all images of an image list.

#include "dataset/HXSImageList.h"

#include "dataset/HXSDataset.h"
#include "dataset/HXSImageDetails.h"
#include "dataset/HXSOverlayImage.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILROIObject.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <cmath>

namespace {

// setColorTable holds these types at colour table kind 0 whatever table is asked for, and
// setCLUTReversed passes over them.
bool isGray(tag_eimagetype type)
{
    return type == HXS_IMAGE_PHOTOGRAPHIC || type == HXS_IMAGE_REFERENCE || type == HXS_IMAGE_STRUCTURE;
}

// Types that rotate with the imaging angle (17 always, the others when they have a backup).
bool isRotatable(tag_eimagetype type)
{
    // The working luminescent image is listed although it may have no backup of its own:
    // rotateImages exempts it from the backup test, and unrotateImages restores it from the
    // luminescent backup.
    switch (type) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_DARKCHARGE:
    case HXS_IMAGE_READBIASONLY:
    case HXS_IMAGE_STRUCTURE:
    case HXS_IMAGE_FL_BACKGROUND:
    case HXS_IMAGE_FL_REFERENCE:
    case HXS_IMAGE_LUMINESCENT_A:
    case HXS_IMAGE_LUMINESCENT_B:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        return true;
    default:
        return false;
    }
}

// The foreground type of an overlay record's image; -1 when it holds no overlay image.
int overlayForegroundType(CHXSImageDetails* details)
{
    CILImage* image = details ? details->getImage() : nullptr;
    // The isOverlay test has to precede the static_cast below, which checks nothing at run time.
    if (!image || !image->isOverlay())
        return -1;
    return static_cast<CHXSOverlayImage*>(image)->getForegroundImageType();
}

// The X-ray image, or an overlay drawn with the X-ray image as foreground: its palette changes
// apart from the other images'.
bool showsXray(CHXSImageDetails* details, tag_eimagetype type)
{
    return details && (type == HXS_IMAGE_XRAY ||
                       (type == HXS_IMAGE_OVERLAY && overlayForegroundType(details) == HXS_IMAGE_XRAY));
}

// A palette change is made on a copy that is given back to the image.
void applyColorTableKind(CILImage* image, int kind)
{
    if (!image)
        return;
    CILPalette palette = *image->getPalette();
    palette.setColorTableType(HXS_COLORTABLE_TYPES(kind), 0.0f, 1.0f);
    palette.setCLUTinfo();
    image->setPalette(palette);
}

void applyReversed(CILImage* image, bool reversed)
{
    if (!image)
        return;
    CILPalette palette = *image->getPalette();
    palette.setReversed(reversed ? 1 : 0);
    image->setPalette(palette);
}

} // namespace

// eType selects a path, not one target. If it names the X-ray image, or an overlay with the X-ray
// image in front, just that image is recoloured; another type, or one without a record, starts the
// pass over the whole list. HXS_IMAGE_LUMINESCENT, for example, recolours the luminescent images
// and an overlay of them, while the photograph gets kind 0 and the X-ray image keeps its palette.
void CHXSImageList::setColorTable(tag_ecolortable eColorTable, tag_eimagetype eType)
{
    const int kind = getCTTypeForCLUT(eColorTable);
    CHXSImageDetails* addressed = getImage(eType);
    if (showsXray(addressed, eType)) {
        applyColorTableKind(addressed->getImage(), kind);
        return;
    }
    for (CHXSImageDetails* details : qAsConst(m_lstImages)) {
        const tag_eimagetype type = details->getImageType();
        if (isGray(type)) {
            applyColorTableKind(details->getImage(), 0);
        } else if (type == HXS_IMAGE_XRAY) {
            continue;
        } else if (type == HXS_IMAGE_OVERLAY) {
            const int foreground = overlayForegroundType(details);
            if (foreground != HXS_IMAGE_PHOTOGRAPHIC && foreground != HXS_IMAGE_XRAY)
                applyColorTableKind(details->getImage(), kind);
        } else {
            applyColorTableKind(details->getImage(), kind);
        }
    }
}

// Takes the same two paths as setColorTable, but leaves gray images as they are instead of
// resetting them.
ESTATUS CHXSImageList::setCLUTReversed(bool bReversed, float /*fUnused*/, tag_eimagetype eType)
{
    CHXSImageDetails* addressed = getImage(eType);
    if (showsXray(addressed, eType)) {
        applyReversed(addressed->getImage(), bReversed);
        return HXS_NO_PROBLEM;
    }
    for (CHXSImageDetails* details : qAsConst(m_lstImages)) {
        const tag_eimagetype type = details->getImageType();
        if (isGray(type) || showsXray(details, type))
            continue;
        applyReversed(details->getImage(), bReversed);
    }
    return HXS_NO_PROBLEM;
}

// Pixels are rotated in place, and unrotateImages gets the unrotated ones back by copying the
// backup. A type without a backup is therefore skipped, except the working luminescent image. An
// overlay record just takes the angle; no pixels of its own are turned here.
ESTATUS CHXSImageList::rotateImages(float fAngle)
{
    CHXSImageList* backups = m_pDataset ? m_pDataset->getOriginalImageList() : nullptr;
    const QList<CHXSImageDetails*> records = m_lstImages;
    for (CHXSImageDetails* record : records) {
        const tag_eimagetype type = record->getImageType();
        if (type == HXS_IMAGE_OVERLAY) {
            CHXSImageDetails* overlay = getImage(HXS_IMAGE_OVERLAY);
            overlay->setRotationAngle(fAngle);
            overlay->setRotated(true);
            continue;
        }
        if (!isRotatable(type))
            continue;
        CHXSImageDetails* details = getImage(type);
        // When this list is itself the backup list, it counts as having no backup.
        const bool hasBackup = backups && backups != this && backups->getImage(type);
        if (type != HXS_IMAGE_WORKING_LUMINESCENT && !hasBackup)
            continue;
        CILImage* image = details->getImage();
        if (!image || !image->hasData())
            continue;
        // The pixels turn by the negated angle while the record keeps fAngle: for 30, the image
        // gets -30 and the record 30.
        image->Rotate(-fAngle, false);
        details->setRotationAngle(fAngle);
        details->setRotated(true);
        // Statistics count only the square that fits inside the circle the rotation keeps.
        const long width = image->getWidth();
        const long height = image->getHeight();
        const long half = long(height * 0.5);
        // Half the side of the inscribed square is the radius divided by the square root of 2. For
        // a 1024 by 1024 image, half is 512, the floor of 512 / 1.41421 is 362 and inset is 150,
        // so the mask rectangle runs from 150 to 873.
        const long inset = half - long(std::floor(half / 1.4142135623730951));
        auto* mask = new CILROIObject;
        mask->initMask(1, width, height, 0);
        mask->AddMaskRect(inset, inset, width - 1 - inset, height - 1 - inset, 1);
        image->setStatsMask(mask);
        image->RefreshImageStats();
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSImageList::unrotateImages()
{
    if (!m_pDataset)
        return HXS_NO_PROBLEM;
    CHXSImageList* backups = m_pDataset->getOriginalImageList();
    CPLClickInfo* clickInfo = m_pDataset->getClickInfo();
    CPLSection* camera = (*clickInfo)[PLConstants::CAMERAINFO_SECTION_KEY];
    const QList<CHXSImageDetails*> records = m_lstImages;
    for (CHXSImageDetails* record : records) {
        const tag_eimagetype type = record->getImageType();
        if (type == HXS_IMAGE_OVERLAY) {
            getImage(HXS_IMAGE_OVERLAY)->setRotationAngle(0.f);
            getImage(HXS_IMAGE_OVERLAY)->setRotated(true);
            if (CHXSImageDetails* working = getImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
                working->setRotationAngle(0.f);
                working->setRotated(true);
            }
            continue;
        }
        if (!isRotatable(type))
            continue;
        const tag_eimagetype backupType = type == HXS_IMAGE_WORKING_LUMINESCENT ? HXS_IMAGE_LUMINESCENT : type;
        CHXSImageDetails* details = getImage(type);
        CHXSImageDetails* backup = backups && backups != this ? backups->getImage(backupType) : nullptr;
        if (!details || !backup || !details->getImage() || !backup->getImage())
            continue;
        CILImage* image = details->getImage();
        // The mask set by rotateImages belongs to the rotated pixels.
        image->setStatsMask(nullptr);
        // Saved before the backup is copied over the image and put back afterwards, so colour
        // table changes made since the backup survive.
        const CILPalette palette = *image->getPalette();
        *image = *backup->getImage();
        image->setPalette(palette);

        // Stays 1 when the click info has no section for the type. The working luminescent image
        // reads the luminescent section, because the lookup uses backupType.
        int binning = 1;
        if (CPLSection* section = (*clickInfo)[HXSGlobalConstants::g_strImageSections[backupType]])
            section->getValue(QStringLiteral("Binning Factor"), &binning);
        image->setBinningFactor(float(binning));
        details->setBinning(binning);

        // The defects are fixed again because the copy has just replaced the pixels.
        // HXS_ID_NOT_FOUND is tolerated; another error ends the loop at once, with earlier records
        // restored and later ones untouched.
        const ESTATUS fixed = fixCCDDefects(camera, image);
        if (fixed != HXS_NO_PROBLEM && fixed != HXS_ID_NOT_FOUND)
            return fixed;
        details->setRotationAngle(0.f);
        details->setRotated(true);
    }
    return HXS_NO_PROBLEM;
}
