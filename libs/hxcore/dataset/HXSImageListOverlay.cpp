// The overlay and saturation-map records of an image list, and adding one image file to it.

#include "dataset/HXSImageList.h"

#include "corrections/HXSCameraImageFns.h"
#include "dataset/HXSDataset.h"
#include "dataset/HXSDatasetRecords.h"
#include "dataset/HXSImageDetails.h"
#include "dataset/HXSImageListManager.h"
#include "dataset/HXSOverlayImage.h"

#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"
#include "dataset/HXSDatasetSupport_p.h"

namespace {

void logInformation(const QString& message)
{
    postLogEntry(message, hxdataset::kLogInfo);
}

// A background is drawn opaque in RGB; a foreground in RGBA, transparent at or below its
// display minimum.
void setDrawState(CILImage* image, bool foreground)
{
    image->setGLFormat(foreground ? HX_GL_RGBA : HX_GL_RGB);
    // The format and palette decide how the pixels are drawn, so the buffer is marked for
    // rebuilding.
    image->setGLBufferDirty();
    CILPalette palette = *image->getPalette();
    palette.setAlphaMode(foreground ? 1 : 0, foreground ? 1.0 : 0.0);
    image->setPalette(palette);
}

// The record is drawn rotated, in the rotation state of the record it is made from.
void takeRotation(CHXSImageDetails* record, const CHXSImageDetails* from)
{
    record->setCanRotate(from->canRotate());
    record->setRotationAngle(from->rotationAngle());
    record->setRotated(true);
}

} // namespace

// Finds or creates the overlay record, picks a foreground and a background from the list and hands
// both to the overlay image. With bCreate clear no record is added, and a missing overlay or
// working image gives HXS_INVALID_POINTER. Calling it again is normal: if the photograph is added
// first, there is no foreground yet and the call fails, and once the luminescent image is added
// the next call finds the overlay record and completes it.
ESTATUS CHXSImageList::createOverlay(bool bCreate)
{
    CHXSImageDetails* overlayRecord = getImage(HXS_IMAGE_OVERLAY);
    if (!overlayRecord) {
        if (!bCreate)
            return HXS_INVALID_POINTER;
        overlayRecord = addNewImage(HXS_IMAGE_OVERLAY, new CHXSOverlayImage, QString());
        if (!overlayRecord)
            return HXS_OUT_OF_MEMORY;
    }

    // Foreground: the luminescent working image, made when missing, else the X-ray image.
    CHXSImageDetails* foregroundRecord = getImage(HXS_IMAGE_WORKING_LUMINESCENT);
    CILImage* foreground = nullptr;
    // Also describes the working luminescent image, which is passed to the overlay as plain
    // luminescent.
    tag_eimagetype foregroundType = HXS_IMAGE_LUMINESCENT;
    if (foregroundRecord) {
        foreground = foregroundRecord->getImage();
        if (!foreground)
            return HXS_INVALID_POINTER;
    } else {
        if (!bCreate)
            return HXS_INVALID_POINTER;
        CHXSImageDetails* source = getImage(HXS_IMAGE_LUMINESCENT);
        if (!source)
            source = getImage(HXS_IMAGE_XRAY);
        if (!source || !source->getImage())
            return HXS_INVALID_POINTER;
        setDrawState(source->getImage(), true);
        if (source->getImageType() == HXS_IMAGE_LUMINESCENT) {
            // The working image is a deep copy with a record of its own, so changes to it leave
            // the acquired image alone.
            foregroundRecord = addNewImage(HXS_IMAGE_WORKING_LUMINESCENT, new CILImage(*source->getImage()), QString());
            if (!foregroundRecord || !foregroundRecord->getImage())
                return HXS_INVALID_POINTER;
            takeRotation(foregroundRecord, source);
            foreground = foregroundRecord->getImage();
        } else {
            // The X-ray image is used directly, without a working copy.
            foregroundRecord = source;
            foreground = source->getImage();
            foregroundType = HXS_IMAGE_XRAY;
        }
    }

    // Background: the photograph, else the X-ray image.
    CHXSImageDetails* backgroundRecord = getImage(HXS_IMAGE_PHOTOGRAPHIC);
    tag_eimagetype backgroundType = HXS_IMAGE_PHOTOGRAPHIC;
    if (!backgroundRecord) {
        backgroundRecord = getImage(HXS_IMAGE_XRAY);
        backgroundType = HXS_IMAGE_XRAY;
    }
    if (!backgroundRecord || !backgroundRecord->getImage())
        return HXS_INVALID_POINTER;
    CILImage* background = backgroundRecord->getImage();

    // The record may hold no image, or one of another class; the cast gives null for both.
    auto* overlay = dynamic_cast<CHXSOverlayImage*>(overlayRecord->getImage());
    if (!overlay)
        return HXS_INVALID_POINTER;
    // Binning comes from the foreground, rotation from the background.
    overlayRecord->setBinning(int(foreground->binningFactor()));
    // Where the two sources disagree on their imaging angle, the background's rotation state is
    // the one the overlay is drawn in.
    takeRotation(overlayRecord, backgroundRecord);

    setDrawState(background, false);
    // Applied after the background state. When there is no photograph and the X-ray image fills
    // both roles, the foreground state is the one that remains.
    setDrawState(foreground, true);
    overlay->setBackground(background, backgroundType);
    overlay->setForeground(foreground, foregroundType);
    // The overlay's own palette follows the foreground's colour table and display range.
    const CILPalette foregroundPalette = *foreground->getPalette();
    // The qualified call reaches the palette of the overlay's own base image, whatever getPalette
    // the overlay class itself offers.
    overlay->CILImage::getPalette()->SetColorTable(foregroundPalette.colorTableType(),
                                                   foregroundPalette.getDisplayMin(),
                                                   foregroundPalette.getDisplayMax());
    return HXS_NO_PROBLEM;
}

// Built like createOverlay, but the foreground is the saturation data image, which starts as a
// copy of the luminescent image when it is missing. With bCreate clear, both the map and the data
// record must already exist.
ESTATUS CHXSImageList::createSatMap(bool bCreate)
{
    CHXSImageDetails* mapRecord = getImage(HXS_IMAGE_SATURATION_MAP);
    if (!mapRecord) {
        if (!bCreate)
            return HXS_INVALID_POINTER;
        mapRecord = addNewImage(HXS_IMAGE_SATURATION_MAP, new CHXSOverlayImage, QString());
        if (!mapRecord)
            return HXS_OUT_OF_MEMORY;
    }

    CHXSImageDetails* sourceRecord = getImage(HXS_IMAGE_SATURATION_DATA);
    CILImage* saturation = nullptr;
    if (sourceRecord) {
        saturation = sourceRecord->getImage();
        if (!saturation)
            return HXS_INVALID_POINTER;
    } else {
        if (!bCreate)
            return HXS_INVALID_POINTER;
        sourceRecord = getImage(HXS_IMAGE_LUMINESCENT);
        if (!sourceRecord || !sourceRecord->getImage())
            return HXS_INVALID_POINTER;
        setDrawState(sourceRecord->getImage(), true);
        CHXSImageDetails* data =
            addNewImage(HXS_IMAGE_SATURATION_DATA, new CILImage(*sourceRecord->getImage()), QString());
        if (!data || !data->getImage())
            return HXS_INVALID_POINTER;
        takeRotation(data, sourceRecord);
        saturation = data->getImage();
    }

    // Has to follow the step above, so that the saturation data record is in the list when the
    // dataset is processed. On failure the map is left without new sources.
    const ESTATUS processed = doSaturationMapProcessing(m_pDataset, true);
    if (processed != HXS_NO_PROBLEM) {
        logInformation(QStringLiteral("Error creating Saturation Map information"));
        return processed;
    }

    CHXSImageDetails* backgroundRecord = getImage(HXS_IMAGE_PHOTOGRAPHIC);
    if (!backgroundRecord)
        backgroundRecord = getImage(HXS_IMAGE_XRAY);
    if (!backgroundRecord || !backgroundRecord->getImage())
        return HXS_INVALID_POINTER;
    CILImage* background = backgroundRecord->getImage();
    auto* overlay = dynamic_cast<CHXSOverlayImage*>(mapRecord->getImage());
    if (!overlay)
        return HXS_INVALID_POINTER;

    // sourceRecord is the saturation data record if that existed, but still the luminescent record
    // if the data was copied just now, so the binning comes from the acquired image in that case.
    saturation->setBinningFactor(float(sourceRecord->getBinning()));
    mapRecord->setBinning(sourceRecord->getBinning());
    takeRotation(mapRecord, backgroundRecord);

    setDrawState(background, false);
    setDrawState(saturation, true);
    saturation->setPalette(*saturation->getPalette());
    // The map is always described as drawn over a photograph.
    overlay->setBackground(background, HXS_IMAGE_PHOTOGRAPHIC);
    overlay->setForeground(saturation, HXS_IMAGE_LUMINESCENT);
    return HXS_NO_PROBLEM;
}

// Registers the file in the shared cache, wraps the cached image in a new record and then rebuilds
// the images derived from it. A type already present is refused.
ESTATUS CHXSImageList::addImage(tag_snewimageinfo& sInfo)
{
    if (!m_pDataset)
        return HXS_INVALID_POINTER;
    const tag_eimagetype type = sInfo.eImageType;
    if (isPresent(type, true))
        return HXS_ALREADY_PRESENT;

    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    const QString key = cacheKey(type, m_pDataset->getClickNumber());
    // If the key is already cached, this adds a use and the file is not read. The use counted here
    // belongs to the record created below, so nothing may return between the two without releasing
    // it.
    const ESTATUS registered = cache->addImageToImageListManager(sInfo.strFilePath, key, type, nullptr, false);
    if (registered != HXS_NO_PROBLEM)
        return registered;
    CILImage* image = cache->getImageFromClickNumber(key, type);
    auto* details = new CHXSImageDetails(this, type, image);
    details->setLoaded(true);
    m_lstImages.append(details);

    if (type == HXS_IMAGE_PHOTOGRAPHIC && image) {
        m_pDataset->doImageBrightness(HXS_IMAGE_PHOTOGRAPHIC);
        // Default for click info that holds no gamma value.
        float gamma = 1.5f;
        m_pDataset->getClickInfo()->getValue(QStringLiteral("Graph Controls"), QStringLiteral("Gamma"), &gamma);
        image->setGamma(gamma);
        image->setGLBufferDirty();
        // The image adjustment record gets the same gamma, in its contrast field, so that it
        // agrees with the image.
        m_pDataset->getToolInfo()->getImageAdjust()->fContrast = gamma;
    }
    if (image)
        image->setBinningFactor(float(sInfo.nBinning));
    details->setBinning(sInfo.nBinning);

    // The result is ignored on purpose of order: images arrive one at a time, and the overlay
    // cannot be completed until a foreground and a background are both there.
    createOverlay(true);
    // The luminescent image must be present before the dataset is asked whether it is saturated.
    if (getImage(HXS_IMAGE_PHOTOGRAPHIC) && getImage(HXS_IMAGE_LUMINESCENT) &&
        m_pDataset->isLuminescentImageSaturated()) {
        // For result datasets createSatMap can just refresh existing records. Its failure is
        // logged, and the added image still counts as a success.
        const bool create = !(m_pDataset->isImageMathResultDataset() || m_pDataset->isSpecUnmixResultDataset());
        if (createSatMap(create) != HXS_NO_PROBLEM)
            logInformation(QStringLiteral("Saturation Map image creation failed."));
    }
    return HXS_NO_PROBLEM;
}
