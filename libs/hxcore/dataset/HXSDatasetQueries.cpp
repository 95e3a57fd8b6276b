// Saturation checks, acquisition-state queries, the height map, the X-ray absorption conversion,
// undoing the lens-distortion correction and the photo masks.
#include "hxcore/dataset/HXSDataset.h"

#include "corrections/CorrectionSupport_p.h"

#include "hxcore/corrections/HXSCameraImageFns.h"
#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/corrections/HXSXrayFns.h"
#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSImageListManager.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <memory>

using namespace hxdataset;

namespace {

const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kCamera = PLConstants::CAMERAINFO_SECTION_KEY;

// The number of saturated pixels as round(w x h x mean / max) of an image that holds the
// saturated values and zeros elsewhere; 0 when the image holds none (its maximum is 0).
unsigned long countByMean(const CILImage& oImage, double dMax)
{
    // Written as a negated comparison so that a maximum that is not a number also ends here,
    // before the division.
    if (!(dMax > 0.0))
        return 0;
    const double dProduct = std::trunc(static_cast<double>(oImage.getWidth()) * oImage.getHeight() * oImage.Mean());
    return static_cast<unsigned long>(CILMathFns::round(dProduct / dMax, IL_ROUND_NEAREST));
}

// A check that could not get the memory for its copy: the error, then the advice.
void logLowMemory(const QString& strError)
{
    postLogEntry(strError, kLogError);
    postLogEntry(QStringLiteral("Please close some datasets to continue. Proceeding without freeing up memory may "
                                "cause application failure."),
                 kLogWarning);
}

// The limit is 0.002 % of the pixels, cut to a whole number and at least 1, and the count must be
// above it. At 1024 x 1024 the product is 20.97, so 20 pixels still pass and 21 exceed; at 200 x
// 200 it is 0.8, which becomes 1, so two pixels are needed.
bool exceedsLimit(unsigned long nCount, long w, long h)
{
    const long long nLimit = static_cast<long long>(std::max(1.0, static_cast<double>(w) * h * 2e-5));
    return static_cast<long long>(nCount) > nLimit;
}

} // namespace

// Thresholds \a pSource at the level and decides whether the saturated pixels exceed 0.002 % of
// the image. False when thresholding fails for lack of memory.
bool CHXSDataset::saturationByMask(CILImage* pSource, float fLevel, bool& bSaturated)
{
    // Without a pixel at the level there is nothing to count.
    if (pSource->Maximum() < fLevel) {
        bSaturated = false;
        return true;
    }
    CILImage oMask;
    if (!hxcorr::thresholdAtOrAbove(*pSource, fLevel, oMask))
        return false;
    // The mask copy only supplies the size. It takes the type of the source before the source
    // pixels under the mask are written into it, so that the values are not cut to the mask's
    // type.
    CILImage oValues(oMask);
    oValues.ChangeType(pSource->getDataType());
    oValues.selectImageByMask(oMask, *pSource);
    // The pixels have just been replaced, so the statistics are computed again before the count
    // reads them.
    oValues.RefreshImageStats();
    const unsigned long nCount = countByMean(oValues, oValues.getMax());
    bSaturated = exceedsLimit(nCount, oMask.getWidth(), oMask.getHeight());
    return true;
}

// The flag is cleared first, so every early return leaves the dataset marked as not saturated.
// Accumulated, image-math and unmixing results are not checked. Stored saturation data is used
// when the dataset has it; otherwise the luminescent image is thresholded after cosmic-ray
// removal. Running out of memory is logged and gives false.
bool CHXSDataset::checkLuminescentImageSaturation()
{
    m_bLuminSaturated = false;
    if (m_bAccumulatedResult || m_bImageMathResult || m_bSpecUnmixResult
        || !m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true))
        return false;
    const float fLevel = hxcorr::saturationLevel(&m_oClickInfo);
    const QString strLowMemory =
        QStringLiteral("Low memory encountered - unable to create saturation image for dataset: %1.");
    bool bSaturated = false;
    // Stored saturation data is evaluated as it is, without the cosmic-ray removal that the other
    // branch needs.
    if (CILImage* pData = getCoreImage(HXS_IMAGE_SATURATION_DATA)) {
        CILImage oMask;
        if (!hxcorr::thresholdAtOrAbove(*pData, fLevel, oMask)) {
            logLowMemory(strLowMemory.arg(getClickNumber()));
            return false;
        }
        const unsigned long A = static_cast<unsigned long>(
            CILMathFns::round(static_cast<double>(oMask.getWidth()) * oMask.getHeight() * oMask.Mean(), IL_ROUND_NEAREST));
        const unsigned long B = countByMean(*pData, pData->getMax());
        bSaturated = static_cast<long long>(B) > static_cast<long long>(std::max(1.0, A * 2e-5));
    } else {
        CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT);
        if (!pLumin)
            return false;
        // The cosmic-ray removal only lowers pixels, so an image whose maximum stays below the
        // level needs neither the copy nor the removal.
        if (pLumin->Maximum() < fLevel)
            return false;
        // The removal changes the pixels it is given, so it works on a copy and the dataset's own
        // image keeps its values.
        CILImage oCopy(*pLumin);
        ::doCosmicCorrection(&oCopy);
        if (!saturationByMask(&oCopy, fLevel, bSaturated)) {
            logLowMemory(strLowMemory.arg(getClickNumber()));
            return false;
        }
    }
    if (bSaturated)
        m_bLuminSaturated = true;
    return m_bLuminSaturated;
}

// The same test as for the luminescent image, applied to the transmission reference without
// cosmic-ray removal. When the memory runs out, the method returns false and the member flag keeps
// the value of the last completed check.
bool CHXSDataset::checkTransmissionImageSaturation()
{
    if (m_bAccumulatedResult || m_bImageMathResult || m_bSpecUnmixResult
        || !m_pImageList->isPresent(HXS_IMAGE_FL_REFERENCE, true)) {
        m_bTransmissionSaturated = false;
        return false;
    }
    CILImage* pReference = getCoreImage(HXS_IMAGE_FL_REFERENCE);
    if (!pReference) {
        m_bTransmissionSaturated = false;
        return false;
    }
    float fLevel = hxcorr::saturationLevel(&m_oClickInfo, 61000.0f);
    const float fRaw = recordValue(&m_oClickInfo, kFluoRefSection, PLConstants::RAW_BINNING_TRANSMISSION).toFloat();
    // The level is scaled by the square of the binning ratio, since a binned pixel gathers the
    // signal of that many raw pixels. With the reference at binning 8 and a raw binning of 4, the
    // ratio is 2 and the level is four times as high. Without a positive raw binning the level
    // stays as it is.
    if (fRaw > 0.0f) {
        const float fRatio = pReference->binningFactor() / fRaw;
        fLevel *= fRatio * fRatio;
    }
    CILImage oCopy(*pReference);
    bool bSaturated = false;
    if (!saturationByMask(&oCopy, fLevel, bSaturated)) {
        logLowMemory(QStringLiteral("Low memory encountered - unable to check transmission image saturation for dataset: %1.")
                     .arg(getClickNumber()));
        return false;
    }
    m_bTransmissionSaturated = bSaturated;
    return bSaturated;
}

// Overlay, saturation and working images are judged by the luminescent image. With bUnprocessed
// the untouched original is preferred, and the current image is used when no original is kept. The
// answer goes into pbSaturated, which must not be null; the return value is only the status.
int CHXSDataset::isImageSaturated(tag_eimagetype eType, bool* pbSaturated, bool bUnprocessed)
{
    switch (eType) {
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_OVERLAY:
    case HXS_IMAGE_SATURATION_MAP:
    case HXS_IMAGE_WORKING_LUMINESCENT:
    case HXS_IMAGE_SATURATION_DATA:
        eType = HXS_IMAGE_LUMINESCENT;
        break;
    default:
        break;
    }
    CHXSImageDetails* pDetails = nullptr;
    if (bUnprocessed)
        pDetails = m_pOriginalImageList->getImage(eType);
    if (!pDetails)
        pDetails = m_pImageList->getImage(eType);
    if (!pDetails || !pDetails->getImage() || !pbSaturated)
        return HXS_INVALID_POINTER;
    float fPercent = 0.0f;
    // The leading colons select the free function; without them the name would resolve to this
    // method. The percentage it delivers is not passed on.
    return ::isImageSaturated(pDetails->getImage(), pbSaturated, fPercent, 0);
}

// Fills the stored formula with the click numbers and the factor of the operands. With operands
// ABC123 and ABC124 and factor 2, "A - k*B" becomes "ABC123 - k*B", then "ABC123 - k*ABC124", then
// "ABC123 - 2*ABC124".
QString CHXSDataset::getImageMathOperation()
{
    QString strText = recordValue(&m_oClickInfo, kLumin, PLConstants::IMAGEMATH_RESULT_KEY);
    if (strText.isEmpty())
        return strText;
    strText.replace(QLatin1Char('A'), recordValue(&m_oClickInfo, kLumin, PLConstants::IMAGEMATH_A_CLICK_KEY));
    // The search runs from the end because the click number just inserted for A may itself contain
    // a B; in "ABC123 - k*B" the last B is the one of the formula.
    const int b = strText.lastIndexOf(QLatin1Char('B'));
    if (b >= 0)
        strText.replace(b, 1, recordValue(&m_oClickInfo, kLumin, PLConstants::IMAGEMATH_B_CLICK_KEY));
    const int k = strText.lastIndexOf(QLatin1Char('k'));
    if (k >= 0)
        strText.replace(k, 1, recordValue(&m_oClickInfo, kLumin, PLConstants::IMAGEMATH_K_KEY));
    return strText;
}

// A spot position of the luminescent section times its binning; empty without either key.
static QString binnedSpot(CPLClickInfo* pRecord, const QString& strKey)
{
    const QString strBinning = PLConstants::strClickInfoKeys[9]; // "Binning Factor"
    if (!recordHasKey(pRecord, kLumin, strKey) || !recordHasKey(pRecord, kLumin, strBinning))
        return QString();
    // Six significant digits are kept: a spot at 120.5 with binning 4 gives "482". Text that is no
    // number counts as 0.
    return QString::number(recordValue(pRecord, kLumin, strKey).toDouble() * recordValue(pRecord, kLumin, strBinning).toDouble(),
                           'g', 6);
}

QString CHXSDataset::getFLXspot()
{
    return binnedSpot(&m_oClickInfo, QStringLiteral("FL x-spot"));
}

QString CHXSDataset::getFLYspot()
{
    return binnedSpot(&m_oClickInfo, QStringLiteral("FL y-spot"));
}

// The flag is sticky: once the click number has been seen to contain "Overview" (case matters),
// later calls answer true even if the number has changed since.
bool CHXSDataset::isTransIllumOverviewResultDataset()
{
    if (getClickNumber().contains(QLatin1String("Overview"))) {
        m_bTransIllumOverview = true;
        return true;
    }
    return m_bTransIllumOverview;
}

// Places the height map on a canvas of the photograph's size and stores it as the dataset's
// height-map image. The caller keeps its own map, as only copies are changed here. A photograph
// with pixels must exist, because it gives the canvas its size.
int CHXSDataset::addHeightMapImage(const CILImage* pHeightMap)
{
    CILImage* pPhoto = getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    if (!pPhoto || !pPhoto->hasData() || !pHeightMap)
        return HXS_INVALID_POINTER;
    auto pNew = std::make_unique<CILImage>();
    if (!pNew->InitWithType(pHeightMap->getDataType(), pPhoto->getWidth(), pPhoto->getHeight()))
        return HXS_OUT_OF_MEMORY;
    // The canvas is filled with one less than the map's minimum, so that the area around the map
    // differs from its lowest point: a minimum of 5 gives a fill of 4.
    pNew->setConstData(static_cast<double>(pHeightMap->getMin()) - 1.0);
    CILImage oCopy(*pHeightMap);
    oCopy.Flip();
    oCopy.RotateRight();
    // The offsets centre the map and must be computed after the rotation, which swaps width and
    // height. A 200 x 300 map becomes 300 x 200 and lands at x = 90, y = 140 on a 480 x 480
    // canvas.
    const long x = std::labs(pNew->getWidth() - oCopy.getWidth()) / 2;
    const long y = std::labs(pNew->getHeight() - oCopy.getHeight()) / 2;
    pNew->embed(oCopy, x, y, 1);
    CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    // The colours follow the working luminescent image when it has a palette, otherwise the map
    // itself. The range is then set to the map's own values, since the borrowed one belongs to
    // other data.
    CILPalette oPalette = pWorking && pWorking->getPalette() ? *pWorking->getPalette()
                                                             : *const_cast<CILImage*>(pHeightMap)->getPalette();
    oPalette.SetImageMinMax(pHeightMap->Min(), pHeightMap->Max());
    pNew->setPalette(oPalette);
    pNew->setBinningFactor(1.0f);
    if (CHXSImageDetails* pDetails = m_pImageList->getImage(HXS_IMAGE_HEIGHT_MAP)) {
        // An existing height map is overwritten in place, so that its image object keeps its
        // address for whoever holds a pointer to it.
        if (pDetails->getImage())
            *pDetails->getImage() = *pNew;
        else
            pDetails->setImage(HXS_IMAGE_HEIGHT_MAP, pNew.release());
    } else {
        // The image list owns the image once it has accepted it; when it refuses, the image is
        // still owned here and is deleted.
        CILImage* pRaw = pNew.release();
        if (!m_pImageList->addNewImage(HXS_IMAGE_HEIGHT_MAP, pRaw, QString()))
            delete pRaw;
    }
    return HXS_NO_PROBLEM;
}

// ---- Acquisition-state queries ------------------------------------------------------------------

bool CHXSDataset::isCarreloEnabled()
{
    return recordValue(&m_oClickInfo, kLumin, QStringLiteral("Carrelo Enabled")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

bool CHXSDataset::isMouseTrayEnabled()
{
    return recordValue(&m_oClickInfo, kLumin, QStringLiteral("Mouse Tray Enabled")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

bool CHXSDataset::isSideViewMirrorEnabled()
{
    return recordValue(&m_oClickInfo, kCamera, QStringLiteral("Side View Mirror Enabled")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// The motor number must be a real number and not negative. The conversion flag is needed because
// toInt gives 0 for unreadable text, which would pass the comparison.
bool CHXSDataset::isKaltraCTDataset()
{
    bool ok = false;
    const int n = recordValue(&m_oClickInfo, kCamera, QStringLiteral("Rotation Stage Motor Driver Number")).toInt(&ok);
    return ok && n >= 0;
}

// Beyond the system name it is enough that one of the two motor entries reads as an integer; its
// value plays no part.
bool CHXSDataset::isNorvelHTData()
{
    if (recordValue(&m_oClickInfo, kCamera, QStringLiteral("System Configuration")) != QLatin1String("Kaltra Brio"))
        return false;
    bool ok1 = false, ok2 = false;
    recordValue(&m_oClickInfo, kCamera, QStringLiteral("Filter2 Motor Driver Number")).toInt(&ok1);
    recordValue(&m_oClickInfo, kCamera, QStringLiteral("EM Filter2 Motor Driver Number")).toInt(&ok2);
    return ok1 || ok2;
}

// Major and minor are compared as numbers, so "4.10" counts as later than "4.2", which a text
// comparison would get wrong. "4.2.1" gives false and "5.0" true; a version without a dot gives
// false.
bool CHXSDataset::isHX4_3ForwardData()
{
    const QStringList parts =
        recordValue(&m_oClickInfo, PLConstants::CLICKNUMBER_KEY, PLConstants::HELVIXVERSION_KEY).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    const int nMajor = parts.at(0).toInt();
    const int nMinor = parts.at(1).toInt();
    return nMajor > 4 || (nMajor == 4 && nMinor > 2);
}

int CHXSDataset::getLuminProbeCount()
{
    if (!m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT)
        || !recordHasKey(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strProbeCount_key))
        return 0;
    const QString strText = recordValue(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strProbeCount_key);
    bool ok = false;
    const int n = strText.toInt(&ok);
    // A missing entry gives 0 silently, while an entry that is present but unreadable is also
    // logged.
    if (!ok) {
        postLogEntry(QStringLiteral("Probe Count conversion failed from '%1'.").arg(strText), kLogStatusInfo);
        return 0;
    }
    return n;
}

QStringList CHXSDataset::getLuminProbes()
{
    if (!m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT) || !recordHasKey(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strProbe_key))
        return QStringList();
    // The names are not trimmed, and an empty entry gives a list with one empty string, not an
    // empty list.
    return recordValue(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strProbe_key).split(QLatin1Char(','));
}

// The power depends on the lamp level and on the carrier. Any level other than "Low", an empty one
// included, counts as high, whereas the carrier counts only with "Yes". Without the camera or the
// luminescent section the result is 0.
double CHXSDataset::getPowerThroughND2()
{
    CPLSection* pCamera = m_oClickInfo[kCamera];
    CPLSection* pLumin = luminSection();
    if (!pCamera || !pLumin)
        return 0.0;
    const bool bHigh = (*pLumin)[PLConstants::FLUORESCENCE_LEVEL_STRING_KEY].compare(QLatin1String("Low"), Qt::CaseInsensitive) != 0;
    const bool bCarrier = (*pLumin)[QStringLiteral("Carrelo Enabled")].compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    return HX_GetTransmissionPowerThroughND2(pCamera, getEmissionFilter(), bHigh, bCarrier);
}

// Both directions start again from the original image, so switching to and fro does not add up
// rounding or repeated corrections. The price is that each step applied to the X-ray image after
// loading has to be repeated here: binning, defect correction, palette, display range and, last,
// the resizing, whose status is returned.
ESTATUS CHXSDataset::convertXrayToAbsorption(bool bToAbsorption)
{
    CILImage* pXray = getCoreImage(HXS_IMAGE_XRAY);
    CHXSImageDetails* pBackup = m_pOriginalImageList->getImage(HXS_IMAGE_XRAY);
    if (!pXray || !pBackup || !pBackup->getImage())
        return HXS_INVALID_IMAGE;
    // The palette is saved because the next assignment replaces the whole image by the original.
    const CILPalette oPalette = pXray->getPalette() ? *pXray->getPalette() : CILPalette();
    *pXray = *pBackup->getImage();
    int nBinning = 1;
    if (CPLSection* pSection = m_oClickInfo[PLConstants::XRAY_IMAGE_SECTION])
        if (pSection->isKeyPresent(PLConstants::strClickInfoKeys[9]))
            nBinning = (*pSection)[PLConstants::strClickInfoKeys[9]].toInt();
    pXray->setBinningFactor(static_cast<float>(nBinning));
    if (CPLSection* pCamera = m_oClickInfo[kCamera])
        fixCCDDefects(pCamera, pXray);
    pXray->setPalette(oPalette);
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(getCoreImage(HXS_IMAGE_OVERLAY));
    // When the X-ray image is the overlay's foreground it must be drawn with transparency, which
    // takes both the RGBA format and a palette with alpha. This follows the restored palette,
    // which would otherwise replace the alpha setting.
    if (pOverlay && pOverlay->getForegroundImageType() == HXS_IMAGE_XRAY) {
        pXray->setGLFormat(HX_GL_RGBA);
        CILPalette oAlpha = *pXray->getPalette();
        oAlpha.setAlphaMode(1, 1.0);
        pXray->setPalette(oAlpha);
    }
    m_bXrayConverted = bToAbsorption;
    if (bToAbsorption)
        HX_XrayToAbsorption(&m_oClickInfo, pXray);
    // The conversion has changed the pixels, so the statistics are renewed before the display
    // range is derived.
    pXray->RefreshImageStats();
    double dMin = 0.0, dLevel = 0.0, dMax = 0.0;
    // The range ends at the level returned by the function and not at the maximum. If no range can
    // be found, the palette stays as it was.
    if (HX_GrayMinMax(pXray, &dMin, &dLevel, &dMax) == HXS_NO_PROBLEM)
        applyPaletteRange(pXray, dMin, dLevel);
    if (CPLSection* pAnalysed = m_oAnalyzedClickInfo[PLConstants::XRAY_IMAGE_SECTION]) {
        const QString strKey = PLConstants::strClickInfoKeys[51]; // "X-ray absorption conversion"
        const QString strValue = bToAbsorption ? QStringLiteral("1") : QStringLiteral("0");
        // The dataset is marked as modified only when the stored direction really changes, so
        // repeating the same conversion causes no prompt to save.
        if (!pAnalysed->isKeyPresent(strKey) || (*pAnalysed)[strKey] != strValue) {
            pAnalysed->addKeyValue(strKey, strValue);
            setModified(true);
        }
    }
    return HX_ResizeXrayImage(&m_oClickInfo, &m_oAnalyzedClickInfo, pXray);
}

void CHXSDataset::updateXrayResizingFactor(float fHeight)
{
    CPLSection* pAnalysed = m_oAnalyzedClickInfo[PLConstants::XRAY_IMAGE_SECTION];
    if (!pAnalysed)
        return;
    const QString strKey = QStringLiteral("X-ray Reference Height");
    // The stored height is compared as a number: "512.0" holds the same height as 512.
    if (pAnalysed->isKeyPresent(strKey)) {
        // The flag keeps unreadable text from being taken for a height of 0; such an entry is
        // overwritten.
        bool bNumber = false;
        const float fStored = (*pAnalysed)[strKey].toFloat(&bNumber);
        if (bNumber && fStored == fHeight)
            return;
    }
    pAnalysed->addKeyValue(strKey, QString::number(fHeight, 'g', 6));
    setModified(true);
}

// Copies the original pixels back over each gray image that is marked as corrected. Images without
// an original, or with a size that differs from it, keep their correction. The result is 0 even
// when nothing had to be restored.
int CHXSDataset::restoreLensDistortionCorrection()
{
    for (tag_eimagetype eType : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_STRUCTURE, HXS_IMAGE_REFERENCE}) {
        CILImage* pImage = getCoreImage(eType);
        CHXSImageDetails* pBackup = m_pOriginalImageList->getImage(eType);
        CILImage* pOriginal = pBackup ? pBackup->getImage() : nullptr;
        if (!pImage || !pOriginal || pImage->getLensDistortionCorrected() == 0)
            continue;
        // Both images, the original included, are brought to 16 bits, because the copy below moves
        // two bytes per pixel.
        pImage->ChangeType(HXS_DT_UINT16);
        pOriginal->ChangeType(HXS_DT_UINT16);
        if (pImage->getWidth() != pOriginal->getWidth() || pImage->getHeight() != pOriginal->getHeight())
            continue;
        std::memcpy(pImage->get_data(), pOriginal->get_data(),
                    static_cast<size_t>(pImage->getWidth()) * static_cast<size_t>(pImage->getHeight()) * 2);
        // With the mark cleared, a second call skips this image. The buffer flag makes the display
        // take up the new pixels.
        pImage->setLensDistortionCorrected(0);
        pImage->RefreshImageStats();
        pImage->setGLBufferDirty();
    }
    postLogEntry(QStringLiteral("Lens distortion correction reversed."), kLogInfo);
    return 0;
}

// Looks for the mask in three places, cheapest first: the dataset itself, the shared manager when
// the photograph was reused from another click, and finally a new mask computed from the
// photograph. The result belongs to the image list, so the caller must not delete it. Null means
// no photograph, or that the mask could not be made or stored.
CILImage* CHXSDataset::getPhotoMask()
{
    if (!m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true))
        return nullptr;
    if (CILImage* pMask = getCoreImage(HXS_IMAGE_PHOTO_MASK))
        return pMask;
    const QString strReuse = recordValue(&m_oClickInfo, PLConstants::PHOTOGRAPH_IMAGE_SECTION,
                                         QStringLiteral("Reuse Image from ClickNumber"));
    CHXSImageListManager* pCache = CHXSImageListManager::getImageListManager();
    if (!strReuse.isEmpty() && pCache->isPresentInImageListManager(HXS_IMAGE_PHOTO_MASK, strReuse)) {
        CILImage* pShared = pCache->getImageFromClickNumber(strReuse, HXS_IMAGE_PHOTO_MASK);
        // The dataset gets its own copy, so its mask does not depend on how long the other dataset
        // stays loaded.
        if (CHXSImageDetails* pDetails = m_pImageList->addNewImage(HXS_IMAGE_PHOTO_MASK, new CILImage(*pShared), strReuse))
            return pDetails->getImage();
    }
    // The mask is filed under the click the photograph came from, the same number the lookup above
    // uses.
    const QString strKey = strReuse.isEmpty() ? getClickNumber() : strReuse;
    CILImage oCopy(*getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
    const double dMin = oCopy.Min();
    const double dMax = oCopy.Max();
    // The threshold search gets a separate copy, so that nothing it does to the pixels can reach
    // the image thresholded below.
    CILImage oOtsu(oCopy);
    const float fPercent = CSLComposite::AutomaticThresholdOtsu(&oOtsu);
    // The percentage is turned into a pixel value within the image's range: 25 % between 100 and
    // 4100 gives 1100.
    const float fLevel = static_cast<float>(fPercent * (dMax - dMin) / 100.0 + dMin);
    if (!oCopy.Threshold(fLevel))
        return nullptr;
    // Eroding and then dilating by the same amount removes small specks and brings the larger
    // areas back to about their size. The reverse order would fill holes instead.
    oCopy.Erode(3, 3);
    oCopy.Dilate(3, 3);
    oCopy.ChangeType(HXS_DT_UINT8);
    auto* pMask = new CILImage(oCopy);
    CHXSImageDetails* pDetails = m_pImageList->addNewImage(HXS_IMAGE_PHOTO_MASK, pMask, strKey);
    if (!pDetails) {
        delete pMask;
        return nullptr;
    }
    return pDetails->getImage();
}

// Makes sure that the mask for mirror ROIs has been set up, asking the user at most until one is
// stored. The return value tells whether the dialog was accepted; without a photograph there is
// nothing to draw on and the answer is false.
bool CHXSDataset::checkMirrorROIPhotoMask()
{
    if (m_pMirrorROIPhotoMask)
        return true;
    CILImage* pPhoto = getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    if (!pPhoto) {
        postLogEntry(QStringLiteral("Unable to find the photograph. Cannot measure Mirror ROI for Radiant Efficiency or "
                                    "Efficiency units."),
                     kLogWarning);
        return false;
    }
    hxdataset::MaskSetupDialog oDialog(hxdataset::activeWindow(), pPhoto);
    // The dialog shows its own wait cursor while it builds a mask; a busy cursor of the caller is
    // taken away while the dialog is up and put back afterwards.
    const QCursor* pBusy = QGuiApplication::overrideCursor();
    const bool bHadBusy = pBusy != nullptr;
    // The cursor is copied by value, because the pointer refers to the application's cursor stack
    // and is no longer valid once the entry is removed.
    const QCursor oBusy = bHadBusy ? *pBusy : QCursor();
    if (bHadBusy)
        CHXUtilityFns::restoreCursor();
    // Closing stays off until the events left over from the dialog have been served, since both
    // calls run an event loop inside this method.
    CHXUtilityFns::setCanClose(false);
    const bool bAccepted = oDialog.exec() == QDialog::Accepted;
    hxtoolkit::processEvents();
    CHXUtilityFns::setCanClose(true);
    if (bHadBusy)
        CHXUtilityFns::setCursor(oBusy);
    // The mask is copied because the dialog is a local object and takes its own mask with it.
    if (bAccepted && oDialog.mask())
        m_pMirrorROIPhotoMask = std::make_shared<CILImage>(*oDialog.mask());
    return bAccepted;
}
