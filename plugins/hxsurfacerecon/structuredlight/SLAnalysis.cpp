/*
 * Computes a height map in three steps that must run in order: generatePhaseImages,
 * generateUnwrappedPhaseImages, generateHeightMapImage. Each step reads buffers that the one
 * before left in members, and a null buffer makes the next step return 47. m_nValidationStatus
 * guards the chain: it starts non-zero, the first step validates while it is non-zero, and the
 * later steps return it until it is 0. The working buffers are malloc memory that goes through
 * release(), which also clears the pointer.
 */
#include "structuredlight/SLAnalysis.h"

#include "height/ComputeHeight.h"

#include "hxreconmath/fringe/FringeAnalysis.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

void info(const QString& strText)
{
    postLogEntry(strText, 1);
}

void error(const QString& strText)
{
    postLogEntry(strText, 3);
}

QString fmt(const char* pszFormat, double a)
{
    return QString::asprintf(pszFormat, a);
}

} // namespace

// Only the pointers are kept, and the destructor does not delete these images, so the caller must
// keep all three alive until the last step has run.
CSLAnalysis::CSLAnalysis(CILImage* pComposite, CILImage* pReference, CILImage* pMask, const QString& strFovName)
    : m_strFovName(strFovName)
    , m_pComposite(pComposite)
    , m_pReference(pReference)
    , m_pMask(pMask)
{
}

CSLAnalysis::~CSLAnalysis()
{
    freeMemory();
}

// The pointer is taken by reference and set to null, so a second release does nothing and later
// steps can test for a missing buffer. It also frees what slquality returned, so that memory has
// to come from malloc.
void CSLAnalysis::release(double*& p)
{
    std::free(p);
    p = nullptr;
}

// Deletes the height map too, so a pointer obtained from heightMap() must not be used afterwards.
// The validation status, the quality map and the eroded mask are kept.
void CSLAnalysis::freeMemory()
{
    delete m_pHeightMap;
    m_pHeightMap = nullptr;
    release(m_pCompositeData);
    release(m_pReferenceData);
    release(m_pCompositePhase);
    release(m_pReferencePhase);
    release(m_pCompositeUnwrapped);
    release(m_pReferenceUnwrapped);
    release(m_pHeightData);
}

// The floor of (2n + 1) / 2 is n again, and the final | 1 lifts an even n to the next odd number,
// so the result is at least 1 for valid input. With 1024 pixels and binning 2, f = 4, n = 2 and
// the result is 3; with 2048 and binning 1, f = 16, n = 8 and the result is 9.
int CSLAnalysis::erosionSize(double dCcdPixels, double dBinning)
{
    const float f = static_cast<float>(dCcdPixels / dBinning * 0.0078125);
    const double n = std::round(double(f) * 0.5);
    return static_cast<int>(std::floor(float(2.0 * n + 1.0) * 0.5)) | 1;
}

// Width and height are both input and output: 0 by 0 means that no size is known yet, and the
// image's own size is stored. Otherwise the image has to match. The image is used without a null
// test, so callers check that first.
int CSLAnalysis::isValidImage(CILImage* pImage, int* pnWidth, int* pnHeight, HXSDataTypes eType)
{
    if (pImage->getDataType() != eType) {
        error(QStringLiteral("The wave specified has the wrong data type"));
        return 21;
    }
    if (*pnWidth == 0 && *pnHeight == 0) {
        *pnWidth = int(pImage->getWidth());
        *pnHeight = int(pImage->getHeight());
        return 0;
    }
    if (*pnWidth == pImage->getWidth() && *pnHeight == pImage->getHeight())
        return 0;
    error(QStringLiteral("Image dimensions are not similar."));
    return 32;
}

// Stops at the first failure and returns its status without storing it; generatePhaseImages does
// the storing. The composite is checked first because it fixes the size that the reference image
// must have.
int CSLAnalysis::validateInputData()
{
    info(QStringLiteral("Validating surface topography analysis input data..."));
    if (!m_pComposite) {
        error(QStringLiteral("A valid surface topography composite image was not found."));
        return 45;
    }
    if (const int n = isValidImage(m_pComposite, &m_nWidth, &m_nHeight, HXS_DT_DOUBLE)) {
        error(QStringLiteral("A valid surface topography composite image was not found."));
        return n;
    }
    info(QStringLiteral("Surface topography composite image - valid."));
    if (!m_pReference) {
        error(QStringLiteral("A valid surface topography image was not found."));
        return 45;
    }
    if (const int n = isValidImage(m_pReference, &m_nWidth, &m_nHeight, HXS_DT_DOUBLE)) {
        error(QStringLiteral("A valid surface topography reference image was not found."));
        return n;
    }
    info(QStringLiteral("Surface topography reference image - valid."));
    // Logs one line per parameter and passes the result through, so that the || chain below ends
    // at the first bad value.
    const auto check = [](bool bOk, const QString& strGood, const char* pszBad) {
        if (bOk)
            info(strGood);
        else
            error(QString::fromLatin1(pszBad));
        return bOk;
    };
    // The tests ask for the good range instead of the bad one, so a value that is not a number
    // fails too. A stage distance of 0 is refused, while a subject height of 0 is accepted.
    if (!check(m_dStage > 0, fmt("Stage distance set to: %.2f", m_dStage), "The stage distance may not be less than zero.")
        || !check(m_dSubjectHeight >= 0, fmt("Subject height set to: %.2f", m_dSubjectHeight),
                  "The subject height may not be less than zero.")
        || !check(m_dCcdPixels > 0, fmt("Number of ccd pixels set to: %.0f", m_dCcdPixels),
                  "The number of ccd pixels is not valid.")
        || !check(m_dBinning >= 1, fmt("Binning factor set to: %.0f", m_dBinning), "The binning may not be less than one.")
        || !check(m_dSeparation > 0, fmt("The ccd/projector separation set to: %.2f", m_dSeparation),
                  "The ccd/projector separation must be greater than zero.")
        || !check(m_dFov > 0, fmt("Stage field of view set to: %.0f", m_dFov), "The field of view must be greater than zero."))
        return 19;
    info(QString::asprintf("Center of crop region set to: %.0f, %.0f", m_dCentreX, m_dCentreY));
    // Multi-view runs leave here, before the reference height and pixel are checked, because
    // computeHeight_projection does not take them.
    if (m_bMultiView) {
        // A multi-view view needs a fringe frequency that is a number above 0: one that could not
        // be measured (not a number) would give heights that are all not a number, which pass the
        // flat-map test and make an empty surface.
        if (!(std::isfinite(m_dFrequency) && m_dFrequency > 0)) {
            error(QStringLiteral("The known Central frequency is not valid."));
            return 19;
        }
        return 0;
    }
    info(fmt("Focus length (L) set to: %.0f", m_dFocusLength));
    if (!check(m_dReferenceHeight >= 0, fmt("The pixel height set to: %.0f", m_dReferenceHeight),
               "The known Height(pixel) is less than zero."))
        return 19;
    // Both ends count as inside: for a width of 640, X may run from 0 to 639. Fractions are cut
    // off for the mask lookup, which takes the row first. The lookup is left out when there is no
    // mask or its size differs; generateUnwrappedPhaseImages returns 47 or 32 in those cases.
    bool bInside = m_dReferenceX >= 0 && m_dReferenceX <= m_nWidth - 1 && m_dReferenceY >= 0
                   && m_dReferenceY <= m_nHeight - 1;
    // The reference pixel anchors the heights: outside the subject mask it has no phase.
    if (bInside && m_pMask && m_pMask->getWidth() == m_nWidth && m_pMask->getHeight() == m_nHeight) {
        double dMask = 0.0;
        m_pMask->getValue(long(m_dReferenceY), long(m_dReferenceX), dMask);
        bInside = dMask == 1.0;
    }
    if (!check(bInside, QString::asprintf("Height coordinate set to: %.0f, %.0f", m_dReferenceX, m_dReferenceY),
               "The height pixel coordinates (X, Y) are not valid."))
        return 19;
    // A frequency of 0 passes here; the profilometry then finds no fringes and fails the run.
    if (!check(m_dFrequency >= 0, fmt("Central frequency set to: %.0f", m_dFrequency),
               "The known Central frequency is not valid."))
        return 19;
    return 0;
}

// Produces the wrapped phase of both images. Once validation has returned 0 it is not repeated, so
// parameters changed later are checked again only if m_nValidationStatus is set to a non-zero
// value first.
int CSLAnalysis::generatePhaseImages()
{
    if (m_nValidationStatus != 0) {
        m_nValidationStatus = validateInputData();
        if (m_nValidationStatus != 0)
            return m_nValidationStatus;
    }
    // The factors are widened before multiplying, because the product of two int values could
    // overflow for very large images.
    const size_t n = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    release(m_pCompositeData);
    release(m_pReferenceData);
    release(m_pCompositePhase);
    release(m_pReferencePhase);
    m_pCompositeData = static_cast<double*>(std::malloc(n * sizeof(double)));
    m_pReferenceData = static_cast<double*>(std::malloc(n * sizeof(double)));
    m_pCompositePhase = static_cast<double*>(std::malloc(n * sizeof(double)));
    m_pReferencePhase = static_cast<double*>(std::malloc(n * sizeof(double)));
    // Some of the four allocations may have succeeded; release() accepts null, so all of them can
    // be given back without asking which.
    if (!m_pCompositeData || !m_pReferenceData || !m_pCompositePhase || !m_pReferencePhase) {
        info(QStringLiteral("Unable to allocate memory during surface topography phase map creation."));
        release(m_pCompositeData);
        release(m_pReferenceData);
        release(m_pCompositePhase);
        release(m_pReferencePhase);
        return 34;
    }
    // These copies rely on validation: both images have double pixels and exactly n of them.
    std::memcpy(m_pCompositeData, m_pComposite->get_data(), n * sizeof(double));
    std::memcpy(m_pReferenceData, m_pReference->get_data(), n * sizeof(double));
    // The flag is handed over at the start of each step that polls it, so one set between two
    // steps takes effect in the next.
    FringeAnalysis::setStopFlag(m_pStop);
    // Both images go through the same transform with the same parameters, so that their phases can
    // be compared when the heights are computed.
    const auto run = [&](const double* pIn, double* pOut, int* pStatus) {
        return m_bMultiView ? ftp_3D(m_dFrequency, m_dFov, m_dCcdPixels, m_dBinning, 0.0, pIn, pOut, 0, 0, 0, 1,
                                     m_nWidth, m_nHeight, 0, pStatus)
                            : ftp(m_dFrequency, m_dFov, m_dCcdPixels, m_dBinning, 0.0, pIn, pOut, 0, 0, 0, 1, m_nWidth,
                                  m_nHeight, 0, pStatus);
    };
    const auto bands = [](const QString& strWhat, int nFlag) {
        if (nFlag == 1)
            info(strWhat + QStringLiteral(":ftp:daniellbands_3D: Default highpass bandlimit is being used."));
        else if (nFlag == 2)
            info(strWhat + QStringLiteral(":ftp:daniellbands_3D: Default lowpass bandlimit is being used."));
    };
    info(QStringLiteral("Performing fourier transform profilometry (1 of 2)..."));
    int aStatus[2] = {0, 1};
    int nResult = run(m_pCompositeData, m_pCompositePhase, aStatus);
    // The input copy is not needed once its phase exists. Freeing it now lowers the peak memory of
    // the second transform by 8 bytes per pixel.
    release(m_pCompositeData);
    bands(QStringLiteral("Structure"), aStatus[0]);
    if (nResult != 0) {
        info(QStringLiteral("Fourier transform profilometry (1 of 2) failed."));
        info(QStringLiteral("Unable to perform fourier transform profilometry on the surface topography image."));
        // Both phases go, even though only one transform failed, so that the unwrapping step finds
        // null and does not start on half a result.
        release(m_pCompositePhase);
        release(m_pReferencePhase);
        release(m_pReferenceData);
        return 47;
    }
    info(QStringLiteral("Performing fourier transform profilometry (2 of 2)..."));
    // Cleared so that a band-limit note from the first transform is not logged again for the
    // reference.
    aStatus[0] = 0;
    aStatus[1] = 0;
    nResult = run(m_pReferenceData, m_pReferencePhase, aStatus);
    release(m_pReferenceData);
    bands(QStringLiteral("Reference"), aStatus[0]);
    if (nResult != 0) {
        info(QStringLiteral("Fourier transform profilometry (2 of 2) failed."));
        info(QStringLiteral("Unable to perform fourier transform profilometry on the reference surface topography image."));
        release(m_pCompositePhase);
        release(m_pReferencePhase);
        return 47;
    }
    return 0;
}

// Unwraps both phases inside the mask and also fills the quality map. Earlier unwrapped results
// are dropped first, so after a failure generateHeightMapImage cannot pick up old ones.
int CSLAnalysis::generateUnwrappedPhaseImages()
{
    if (m_nValidationStatus != 0) {
        error(QStringLiteral("Invalid input data/parameters"));
        return m_nValidationStatus;
    }
    release(m_pCompositeUnwrapped);
    release(m_pReferenceUnwrapped);
    if (!m_pCompositePhase || !m_pReferencePhase || !m_pMask)
        return 47;
    const size_t n = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    // The type is changed on a local object, not through the caller's pointer. The byte type
    // matters because the memcpy below takes n bytes, one per pixel; the size test keeps it within
    // the mask.
    CILImage oMask(*m_pMask);
    oMask.ChangeType(HXS_DT_UINT8);
    if (oMask.getWidth() != m_nWidth || oMask.getHeight() != m_nHeight)
        return 32;
    std::vector<unsigned char> vecBytes;
    std::vector<double> vecQuality;
    // The vectors report lack of memory by throwing, which is turned into the status that the
    // malloc paths return.
    try {
        vecBytes.resize(n);
        vecQuality.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        info(QStringLiteral("Unable to allocate memory for quality mask data."));
        release(m_pCompositePhase);
        release(m_pReferencePhase);
        return 34;
    }
    std::memcpy(vecBytes.data(), oMask.get_data(), n);
    FringeAnalysis::setStopFlag(m_pStop);
    info(QStringLiteral("Performing quality unwrapping (1 of 2)..."));
    m_pCompositeUnwrapped =
        slquality(m_pCompositePhase, m_nWidth, m_nHeight, "min_var", vecBytes.data(), m_nPathAveragingSize, 1, vecQuality.data());
    // Stored before the result is tested, so the quality map is replaced even when the unwrapping
    // failed. The second run passes a null pointer and leaves this map as it is.
    m_oQualityMap.initWithData(HXS_DT_DOUBLE, m_nWidth, m_nHeight, vecQuality.data());
    if (!m_pCompositeUnwrapped) {
        info(QStringLiteral("Unable to perform quality unwrapping on the surface topography image."));
        release(m_pCompositePhase);
        release(m_pReferencePhase);
        return 47;
    }
    info(QStringLiteral("Performing quality unwrapping (2 of 2)..."));
    // slquality receives the bytes through a writable pointer, so the mask is copied afresh and
    // the second run does not depend on what the first left behind.
    std::memcpy(vecBytes.data(), oMask.get_data(), n);
    m_pReferenceUnwrapped =
        slquality(m_pReferencePhase, m_nWidth, m_nHeight, "min_var", vecBytes.data(), m_nPathAveragingSize, 1, nullptr);
    if (!m_pReferenceUnwrapped) {
        release(m_pCompositeUnwrapped);
        release(m_pCompositePhase);
        release(m_pReferencePhase);
        info(QStringLiteral("Unable to perform quality unwrapping on the surface topography image."));
        return 47;
    }
    return 0;
}

// Turns the two unwrapped phases into heights, rejects a result that is flat or not finite, and
// then masks it. The unwrapped phases are kept after success, and heightMap() shows the result.
int CSLAnalysis::generateHeightMapImage()
{
    if (m_nValidationStatus != 0)
        return m_nValidationStatus;
    if (!m_pCompositeUnwrapped || !m_pReferenceUnwrapped)
        return 47;
    const size_t n = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    // The map and the eroded mask are made together on the first call. Later calls reuse both, so
    // a changed mask, CCD width or binning has an effect only after freeMemory().
    if (!m_pHeightMap) {
        m_pHeightMap = new CILImage();
        if (!m_pHeightMap->InitWithType(HXS_DT_DOUBLE, m_nWidth, m_nHeight)) {
            info(QStringLiteral("Unable to allocate memory for Height map image."));
            return 34;
        }
        m_nErosionSize = erosionSize(m_dCcdPixels, m_dBinning);
        m_oErodedMask = *m_pMask;
        // The mask is read through a double pointer further down, so it needs this pixel type.
        m_oErodedMask.ChangeType(HXS_DT_DOUBLE);
        m_oErodedMask.Erode(m_nErosionSize, m_nErosionSize);
    }
    release(m_pHeightData);
    m_pHeightData = static_cast<double*>(std::malloc(n * sizeof(double)));
    if (!m_pHeightData) {
        info(QStringLiteral("Unable to allocate memory for height map data."));
        release(m_pCompositeUnwrapped);
        release(m_pReferenceUnwrapped);
        return 34;
    }
    info(QStringLiteral("Computing height map..."));
    try {
        // The single-view formula is anchored at one pixel of known height, hence the extra
        // reference arguments and the stricter validation for that mode.
        if (m_bMultiView)
            ComputeHeight::computeHeight_projection(m_pCompositeUnwrapped, m_pReferenceUnwrapped, m_pHeightData, m_nWidth,
                                                    m_nHeight, int(m_dCentreX), m_dFov, m_dCcdPixels, m_dBinning,
                                                    m_dFrequency, m_dStage, m_dSeparation, m_dFocusLength, 0.0);
        else
            ComputeHeight::computeHeight_eqline(
                m_pCompositeUnwrapped, m_pReferenceUnwrapped, m_pHeightData, m_nWidth, m_nHeight, int(m_dCentreX), m_dFov,
                m_dCcdPixels, m_dBinning, m_dFrequency, m_dStage, m_dSeparation, m_dFocusLength, -m_dSubjectHeight,
                m_dReferenceHeight, ComputeHeight::referenceIndex(m_nWidth, m_dReferenceY, m_dReferenceX));
    } catch (int) {
        release(m_pHeightData);
        error(QStringLiteral("Invalid height map image, unable to continue structured light reconstruction."));
        return 16;
    }
    if (!m_pHeightMap->initWithData(HXS_DT_DOUBLE, m_nWidth, m_nHeight, m_pHeightData)) {
        info(QStringLiteral("Unable to update height map image."));
        release(m_pHeightData);
        return 34;
    }
    // From here on the heights are read and changed inside the map itself.
    release(m_pHeightData);
    // The computed heights, over the whole map, are no surface when they are all the same, nor
    // when they hold values that are not numbers inside the subject.
    auto* pHeights = static_cast<double*>(m_pHeightMap->get_data());
    const auto* pMask = static_cast<const double*>(m_oErodedMask.get_data());
    bool bFinite = true;
    for (size_t i = 0; i < n && bFinite; ++i)
        bFinite = pMask[i] == 0.0 || std::isfinite(pHeights[i]);
    // Min and Max are compared on the next line, so the statistics must first be brought up to
    // date with the new pixels.
    m_pHeightMap->RefreshImageStats();
    if (!bFinite || m_pHeightMap->Min() == m_pHeightMap->Max()) {
        error(QStringLiteral("Invalid height map image, unable to continue structured light reconstruction."));
        return 16;
    }
    m_pHeightMap->setColorTable(static_cast<HXS_COLORTABLE_TYPES>(0));
    // The heights times the eroded mask; outside the subject every height becomes 0, also one
    // that is not a number.
    for (size_t i = 0; i < n; ++i)
        pHeights[i] = pMask[i] == 0.0 ? 0.0 : pHeights[i] * pMask[i];
    if (m_bMultiView && m_bRegionGrowing) {
        CILImage oBytes(m_oErodedMask);
        if (oBytes.ChangeType(HXS_DT_UINT8)) {
            // Rows come first: an image 640 wide and 480 high gives {480, 640}.
            const int aDims[2] = {m_nHeight, m_nWidth};
            ComputeHeight::regiongrowheight(pHeights, static_cast<const unsigned char*>(oBytes.get_data()), aDims);
            m_oErodedMask = oBytes;
            m_oErodedMask.ChangeType(HXS_DT_DOUBLE);
        }
    }
    // The pixels were changed through the raw pointer, so without this the statistics would still
    // describe the heights before masking.
    m_pHeightMap->RefreshImageStats();
    return 0;
}
