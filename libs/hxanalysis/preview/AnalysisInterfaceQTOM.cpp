// The fluorescence data preview: images keyed by index, calibrated in the palette's unit, with
// radiance slots for the efficiency display.

#include "AnalysisInterface.h"

#include "ActiveImageview.h"
#include "AnalysisSelection_p.h"
#include "AnalysisImageView.h"
#include "DataAdjustment.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"

#include "hximage/CILImage.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include "hximage/CILPalette.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCheckBox>

namespace {
CILImage* thumbnailImage(tagSThumbnailImage* pRecord)
{
    return AnalysisImageView::foregroundImage(pRecord);
}

// A mask counts only when it holds pixels and at least one value lies above zero. A mask of zeros
// is treated as no mask, so it cannot blank the whole image, and filterThumbnail() goes on to its
// second choice.
bool usableMask(const CILImage* pMask)
{
    return pMask && pMask->hasData() && pMask->Max() > 0.0;
}
} // namespace

CHXSAnalysisUserQTOMInterface::CHXSAnalysisUserQTOMInterface(CHXSSequenceWindow* pSeqWindow, QWidget* pParent,
                                                             const char* pszName, bool bModal, Qt::WindowFlags oFlags)
    : CHXSAnalysisUserInterface(pSeqWindow, pParent, pszName, bModal, oFlags)
{
}

CHXSAnalysisUserQTOMInterface::~CHXSAnalysisUserQTOMInterface()
{
    // The qualified call settles that this class's own version runs; any derived part of the
    // object is already gone here.
    CHXSAnalysisUserQTOMInterface::destroy();
}

// Frees the images the hash owns. qDeleteAll() leaves the dangling pointers in place, so clear()
// has to follow. Slots still holding nullptr need no special care, because deleting null does
// nothing.
void CHXSAnalysisUserQTOMInterface::clearRadianceImages()
{
    qDeleteAll(m_oRadianceImages);
    m_oRadianceImages.clear();
}

// Can run more than once: a second run finds the pointers already reset and the hash empty. Each
// view pointer is reset only if it refers to this object's hash, so one set to another hash is
// left alone.
void CHXSAnalysisUserQTOMInterface::destroy()
{
    // The view points at the radiance slots: it forgets them with them.
    if (m_pImageView && m_pImageView->m_pRadianceImages == &m_oRadianceImages)
        m_pImageView->m_pRadianceImages = nullptr;
    if (ActiveImageview* pActive = activeView())
        if (pActive->m_pRadianceImages == &m_oRadianceImages)
            pActive->m_pRadianceImages = nullptr;
    clearRadianceImages();
}

// Replaces the whole selection with copies of the records, under the same keys. No thumbnail is
// built here; that is left to onWavelgSelectionChanged() or UpdateDataPreview().
void CHXSAnalysisUserQTOMInterface::setImageSelection(QMap<int, ImageData>& oImages, bool bFlag)
{
    m_oIndexedSelection.clear();
    for (auto it = oImages.cbegin(); it != oImages.cend(); ++it)
        m_oIndexedSelection.insert(it.key(), it.value());
    m_bSelectionFlag = bFlag;
}

// Rebuilds every thumbnail from the stored selection. A signal from another sequence window is
// ignored, and an empty selection returns before anything is cleared, so the images on display
// then stay.
void CHXSAnalysisUserQTOMInterface::onWavelgSelectionChanged(CHXSSequenceWindow* pWindow)
{
    if (!m_pSeqWindow || pWindow != m_pSeqWindow || m_oIndexedSelection.isEmpty())
        return;
    // Must come before the loop, because it empties the hashes and the view that the loop fills.
    // The mask may be null and is owned here until the function ends.
    std::unique_ptr<CILImage> pMask = clearForRebuild();
    const tag_edisplayunit eUnit = m_pImageView->m_eDisplayUnit;
    QHash<QString, float> oRun;
    for (auto it = m_oIndexedSelection.begin(); it != m_oIndexedSelection.end(); ++it) {
        CHXSDataset* pDataset = it.value().m_pDataset;
        if (!pDataset)
            continue;
        const QString strClick = previewClickNumber(pDataset);
        // The slot is made before calibration is tried, so a dataset whose calibration fails still
        // has one. The nullptr marks it as not filled yet; an existing slot is kept, since
        // overwriting it would lose its image.
        if (!m_oRadianceImages.contains(strClick))
            m_oRadianceImages.insert(strClick, nullptr);
        CILImage oImage;
        if (calibratedImage(pDataset, eUnit, oImage) != 0)
            continue;
        tagSThumbnailImage* pRecord = m_pImageView->addThumbnailImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
        oImage.RefreshImageStats();
        // take() yields nullptr for an unknown key, so the delete is harmless the first time and
        // frees the older image when two records share a click number.
        delete m_oLumnImages.take(strClick);
        m_oLumnImages.insert(strClick, new CILImage(oImage));
        // The mask is applied after the copy was stored, so m_oLumnImages keeps the unmasked
        // values and only the thumbnail shows the mask.
        if (pMask)
            applyMask(oImage, *pMask);
        dressThumbnail(pRecord, oImage);
        // Reached only by datasets that got a thumbnail; skipped ones have no dynamic range in
        // oRun.
        oRun.insert(strClick, it.value().m_fDynamicRange);
    }
    // The view gets the address of the hash, not a copy. Later inserts are visible to it at once,
    // and destroy() has to take the address back.
    m_pImageView->m_pRadianceImages = &m_oRadianceImages;
    finishRebuild(oRun, false);
}

// Switches one image on or off. The lambda is only the adding half; toggleIndexedImage() decides
// whether it runs, and handles removal and the closing steps.
void CHXSAnalysisUserQTOMInterface::UpdateDataPreview(int nIndex, ImageData& oRecord)
{
    toggleIndexedImage(nIndex, oRecord, [this](CHXSDataset* pDataset, const QString& strClick) {
        CILImage oImage;
        if (calibratedImage(pDataset, m_pImageView->m_eDisplayUnit, oImage) != 0)
            return;
        tagSThumbnailImage* pRecord = m_pImageView->addThumbnailImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
        // Only a dataset with a photograph has its record dressed; the luminescent image and the
        // radiance slot are stored either way.
        if (pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC))
            dressThumbnail(pRecord, oImage);
        delete m_oLumnImages.take(strClick);
        m_oLumnImages.insert(strClick, new CILImage(oImage));
        if (!m_oRadianceImages.contains(strClick))
            m_oRadianceImages.insert(strClick, nullptr);
    });
}

// The index alone decides the direction. With keys 0 and 2 selected, a call with 2 removes that
// image, while a call with 1 runs fnAdd and then stores the record. fnAdd reports no result, so
// the record is entered however the adding ended.
void CHXSAnalysisUserQTOMInterface::toggleIndexedImage(int nIndex, ImageData& oRecord,
                                                       const std::function<void(CHXSDataset*, const QString&)>& fnAdd,
                                                       bool bShareRadiance)
{
    CHXSDataset* pDataset = oRecord.m_pDataset;
    if (!pDataset)
        return;
    const QString strClick = previewClickNumber(pDataset);
    float fDynamicRange = 0.0f;
    if (m_oIndexedSelection.contains(nIndex)) {
        removeIndexedImage(nIndex, pDataset);
    } else {
        fnAdd(pDataset, strClick);
        m_oIndexedSelection.insert(nIndex, oRecord);
        fDynamicRange = oRecord.m_fDynamicRange;
    }
    if (bShareRadiance)
        m_pImageView->m_pRadianceImages = &m_oRadianceImages;
    // After a removal the dynamic range passed on is still 0; after an addition it is the record's
    // own.
    finishOneImage(pDataset, strClick, fDynamicRange);
}

// pDataset must be the dataset held under nIndex: the images and filter size are found by its
// click number, the selection entry by the index. Dropping the filter size lets an image that is
// added again start without a remembered filter state.
void CHXSAnalysisUserQTOMInterface::removeIndexedImage(int nIndex, CHXSDataset* pDataset)
{
    const QString strClick = previewClickNumber(pDataset);
    m_pImageView->removeThumbnailImage(pDataset);
    delete m_oLumnImages.take(strClick);
    delete m_oRadianceImages.take(strClick);
    m_oIndexedSelection.remove(nIndex);
    m_oMedianFilterSizes.remove(strClick);
}

// The position counts records, not key values: with keys 3, 7 and 9, the record under 7 is handed
// over with position 1.
void CHXSAnalysisUserQTOMInterface::addAdjustmentRecords(CHXSDataset* pDataset)
{
    hxpreview::addAdjustmentRecords(activeView(), m_oIndexedSelection, pDataset);
}

// The active view is given the radiance slots first, so they are in place when the base class's
// handler runs.
void CHXSAnalysisUserQTOMInterface::onClickAdjustment()
{
    if (ActiveImageview* pActive = activeView())
        pActive->m_pRadianceImages = &m_oRadianceImages;
    CHXSAnalysisUserInterface::onClickAdjustment();
}

void CHXSAnalysisUserQTOMInterface::updateSelectedImages(CILImage* pMask)
{
    CHXSAnalysisUserInterface::updateSelectedImages(pMask);
}

void CHXSAnalysisUserQTOMInterface::largestImageSize(long& nWidth, long& nHeight)
{
    largestLuminescentSize(m_oIndexedSelection, nWidth, nHeight);
}

// Empties all that a rebuild fills again, but leaves m_oIndexedSelection alone, because the
// callers loop over it next. The radiance hash is emptied in place, so its address in a view stays
// valid. The caller owns the returned mask.
std::unique_ptr<CILImage> CHXSAnalysisUserQTOMInterface::clearForRebuild()
{
    clearRadianceImages();
    readSequenceColors();
    m_pImageView->removeAllImages();
    clearHashedLumnImage();
    m_oMedianFilterSizes.clear();
    return workingMask();
}

// With two or more current image sets it reports success without generating anything; with fewer,
// or no active view, the base class does the work.
bool CHXSAnalysisUserQTOMInterface::generate_Data_masks()
{
    ActiveImageview* pActive = activeView();
    if (pActive && pActive->m_oCurrentImageSet.count() >= 2)
        return true;
    return CHXSAnalysisUserInterface::generate_Data_masks();
}

// ---- point-source preview -------------------------------------------------------------------------

CHXSAnalysisUserPTSInterface::CHXSAnalysisUserPTSInterface(CHXSSequenceWindow* pSeqWindow, QWidget* pParent,
                                                           const char*, bool, Qt::WindowFlags oFlags)
    : CHXSAnalysisUserQTOMInterface(pSeqWindow, pParent, "PSF", false, oFlags)
{
}

CHXSAnalysisUserPTSInterface::~CHXSAnalysisUserPTSInterface() = default;

ESTATUS CHXSAnalysisUserPTSInterface::getTransmissionImage(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset || !pImage)
        return HXS_IMAGES_NOT_FOUND;
    if (pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, pImage, QStringLiteral("3D Analysis")) != 0)
        return HXS_IMAGES_NOT_FOUND;
    CILImage oEfficiency;
    if (pDataset->getCalibratedLuminImage(HXS_UNIT_EFFICIENCY, &oEfficiency, QStringLiteral("3d Analysis")) == 0)
        *pImage /= oEfficiency;
    // The division changed the values, so the palette range is set anew. Zero pixels are left out:
    // values 0, 0, 4 and 90 give a range of 4 to 90, not 0 to 90.
    CILPalette oPalette = *pImage->getPalette();
    oPalette.SetImageMinMax(pImage->nonZeroMin(), pImage->nonZeroMax());
    pImage->setPalette(oPalette);
    return HXS_NO_PROBLEM;
}

void CHXSAnalysisUserPTSInterface::onWavelgSelectionChanged(CHXSSequenceWindow* pWindow)
{
    if (!pWindow || !m_pSeqWindow || pWindow != m_pSeqWindow || m_oIndexedSelection.isEmpty())
        return;
    std::unique_ptr<CILImage> pMask = clearForRebuild();
    QHash<QString, float> oRun;
    // Counts the images added, not the selection's keys. If the second of three datasets is
    // skipped, the other two get view positions 0 and 1.
    int nIndex = 0;
    for (auto it = m_oIndexedSelection.begin(); it != m_oIndexedSelection.end(); ++it) {
        CHXSDataset* pDataset = it.value().m_pDataset;
        const QString strClick = previewClickNumber(pDataset);
        if (pDataset && !m_oRadianceImages.contains(strClick))
            m_oRadianceImages.insert(strClick, nullptr);
        auto* pTransmission = new CILImage;
        // On failure no overlay has received the image yet, so it must be freed here.
        if (!pDataset || getTransmissionImage(pDataset, pTransmission) != 0) {
            delete pTransmission;
            continue;
        }
        delete m_oLumnImages.take(strClick);
        m_oLumnImages.insert(strClick, new CILImage(*pTransmission));
        if (pMask)
            applyUnitMask(*pTransmission, *pMask);
        pTransmission->setGLFormat(HX_GL_RGBA);
        auto* pOverlay = new CHXSOverlayImage;
        pOverlay->setForeground(pTransmission, HXS_IMAGE_LUMINESCENT);
        CILImage* pPhoto = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
        // The photograph is copied because setGLFormat() would otherwise alter the dataset's own
        // image. Without one, the overlay is still shown, with a foreground only.
        if (pPhoto) {
            auto* pBack = new CILImage(*pPhoto);
            pBack->setGLFormat(HX_GL_RGB);
            pOverlay->setBackground(pBack, HXS_IMAGE_PHOTOGRAPHIC);
        }
        m_pImageView->addImage(pOverlay, true, QString(), 0);
        m_pImageView->setImageDataset(nIndex++, pDataset);
        oRun.insert(strClick, it.value().m_fDynamicRange);
    }
    m_pImageView->m_pRadianceImages = &m_oRadianceImages;
    finishRebuild(oRun, false);
}

void CHXSAnalysisUserPTSInterface::UpdateDataPreview(int nIndex, ImageData& oRecord)
{
    toggleIndexedImage(nIndex, oRecord, [this](CHXSDataset* pDataset, const QString& strClick) {
        auto* pTransmission = new CILImage;
        if (getTransmissionImage(pDataset, pTransmission) != 0) {
            delete pTransmission;
            return;
        }
        // The stored copy stays unmasked; the thumbnail shows the transmission image itself,
        // with the drawn mask on it. Without a photograph there is no thumbnail.
        delete m_oLumnImages.take(strClick);
        m_oLumnImages.insert(strClick, new CILImage(*pTransmission));
        if (!m_oRadianceImages.contains(strClick))
            m_oRadianceImages.insert(strClick, nullptr);
        CILImage* pPhoto = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
        if (!pPhoto) {
            delete pTransmission;
            return;
        }
        ActiveImageview* pActive = activeView();
        if (pActive && usableMask(pActive->m_pFreeDrawImage))
            applyUnitMask(*pTransmission, *pActive->m_pFreeDrawImage);
        pTransmission->setGLFormat(HX_GL_RGBA);
        auto* pBack = new CILImage(*pPhoto);
        pBack->setGLFormat(HX_GL_RGB);
        auto* pOverlay = new CHXSOverlayImage;
        pOverlay->setForeground(pTransmission, HXS_IMAGE_LUMINESCENT);
        pOverlay->setBackground(pBack, HXS_IMAGE_PHOTOGRAPHIC);
        m_pImageView->addImage(pOverlay, true, QString(), 0);
        // The new image was appended, so it is the last one: with three images before, the count
        // is now 4 and its position 3.
        m_pImageView->setImageDataset(m_pImageView->getImageCount() - 1, pDataset);
    }, false);
}

bool CHXSAnalysisUserPTSInterface::applyUnitMask(CILImage& oImage, const CILImage& oMask)
{
    // The mask is made 0/1 first and then brought to the image's size, so that the resampled
    // mask keeps fractions along its edges.
    return applyMask(oImage, oMask, true);
}

void CHXSAnalysisUserPTSInterface::applyMedianFilter(CHXSDataset* pDataset, bool bOn)
{
    // The steps are the preview's; the transmission images come in through filterThumbnail.
    CHXSAnalysisUserInterface::applyMedianFilter(pDataset, bOn);
}

void CHXSAnalysisUserPTSInterface::applyMedianFilter(bool bOn)
{
    CHXSAnalysisUserInterface::applyMedianFilter(bOn);
}

// Returns false when nothing was changed: no image, no dataset, or a filter that is already on.
bool CHXSAnalysisUserPTSInterface::filterThumbnail(tagSThumbnailImage* pRecord, bool bOn, bool bOneImage)
{
    CILImage* pShown = thumbnailImage(pRecord);
    CHXSDataset* pDataset = pRecord ? pRecord->pDataset : nullptr;
    if (!pShown || !pDataset)
        return false;
    // The kernel follows the image's height here.
    const int nSize = bOn ? medianKernelSize(pShown->getHeight()) : 0;
    const QString strClick = previewClickNumber(pDataset);
    // A remembered size of 5 and a new size of 5 stop here, so the filter is not applied twice. A
    // remembered 5 and a new 0 go on and restore the unfiltered image; a remembered 0 always goes
    // on.
    if (!m_oMedianFilterSizes.contains(strClick))
        m_oMedianFilterSizes.insert(strClick, nSize);
    else if (m_oMedianFilterSizes.value(strClick) != 0 && nSize != 0)
        return false;
    else
        m_oMedianFilterSizes.insert(strClick, nSize);
    CILImage oImage;
    // Starting again from the dataset drops the earlier filter and mask from the shown pixels. The
    // palette is saved first, because the assignment overwrites it and the display range should
    // survive.
    if (getTransmissionImage(pDataset, &oImage) == 0) {
        const CILPalette oPalette = *pShown->getPalette();
        *pShown = oImage;
        pShown->setPalette(oPalette);
        pShown->setGLFormat(HX_GL_RGBA);
    }
    if (nSize > 0)
        pShown->medianFilter(nSize);
    // A run over all images always stores the result; a single image only replaces a copy that
    // already exists. The copy is taken after filtering but before masking.
    if (!bOneImage || m_oLumnImages.contains(strClick)) {
        delete m_oLumnImages.take(strClick);
        m_oLumnImages.insert(strClick, new CILImage(*pShown));
    }
    // At most one mask is applied, and the drawn one takes precedence over the photo mask.
    if (ActiveImageview* pActive = activeView()) {
        if (usableMask(pActive->m_pFreeDrawImage))
            applyUnitMask(*pShown, *pActive->m_pFreeDrawImage);
        else if (usableMask(pActive->m_pPhotoMask))
            applyUnitMask(*pShown, *pActive->m_pPhotoMask);
    }
    m_oReconParams.m_hashParams.insert(strClick, nSize);
    // Comes last, so that the overlay is composed from the filtered and masked foreground.
    m_pImageView->doOverlay(pRecord, 1.0f);
    return true;
}
