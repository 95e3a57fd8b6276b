/*
 * Reads a structured-light acquisition out of a dataset, finds or checks its crop rectangle, and
 * turns the structure and reference images into a height map and, when asked, a surface mesh.
 * loadData() comes first, since it fills the calibration fields and crop state that the later
 * steps read. run() then drives doStructuredLightAnalysis(), which crops and scales the images,
 * thresholds the photo into a mask, builds a composite and passes full-size images to the analysis
 * and the reconstruction. The crop steps and the analysis share m_pComposite and m_aPixelCrop, so
 * their order matters. Working images are transposed while calibration coordinates are not, so x
 * and y change places when handed to the analysis.
 */
#include "structuredlight/SLModule.h"

#include "height/ComputeHeight.h"
#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLReconstruction.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// readRequired() recognises this section by comparing pointers, not text, so callers must pass
// this constant itself to get the image wording of the error message.
const char* const kStructure = "structure image";
const char* const kCamera = "Camera System Info";

void logError(const QString& strText)
{
    postLogEntry(strText, 3);
}

void logWarning(const QString& strText)
{
    postLogEntry(strText, 2);
}

/// A transposed double copy: rotated left, then flipped.
void transpose(CILImage& oImage)
{
    // Width and height change places here. The conversion to double lets the scale factors applied
    // later in cropSLImages() work on real values.
    oImage.RotateLeft();
    oImage.Flip();
    oImage.ChangeType(HXS_DT_DOUBLE);
}

/// The image cropped to the truncated pixel rectangle when \a bCrop, else a whole copy.
CILImage* croppedCopy(const CILImage& oSource, bool bCrop, const float* pCrop)
{
    // The caller owns the result. Cropping comes before the transpose because the rectangle is
    // given in the source image's own frame. A corner of 100.7 is cut at pixel 100, and a crop
    // that reports failure falls back to the whole image.
    auto* pOut = new CILImage();
    if (!bCrop || oSource.crop(*pOut, long(pCrop[0]), long(pCrop[1]), long(pCrop[2]), long(pCrop[3])) != 0)
        *pOut = oSource;
    transpose(*pOut);
    return pOut;
}

} // namespace

CSLModule::CSLModule()
{
    hxtoolkit::publishWorkerEnd(*this);
}

CSLModule::~CSLModule()
{
    // The analysis works on the module's images: it ends before they go.
    if (isRunning()) {
        requestStop();
        hxtoolkit::finishWorker(*this, QStringLiteral("Surface Topography: the structured-light analysis"));
    }
    freeMemory();
}

void CSLModule::freeCropProducts()
{
    // Drops what cropSLImages() and the analysis made, so that a new crop can start again; the
    // photo, the composite and the reconstruction are left to freeMemory().
    SLFreeImage(&m_pStructureCrop);
    SLFreeImage(&m_pReferenceCrop);
    SLFreeImage(&m_pReferenceImage);
    delete m_pAnalysis;
    m_pAnalysis = nullptr;
    SLFreeImage(&m_pAnalysisS);
    SLFreeImage(&m_pAnalysisM);
}

void CSLModule::freeMemory()
{
    SLFreeImage(&m_pPhoto);
    freeCropProducts();
    delete m_pComposite;
    m_pComposite = nullptr;
    delete m_pReconstruction;
    m_pReconstruction = nullptr;
}

double CSLModule::filterFactor(const QByteArray& strFovName, bool bMultiView)
{
    // The factor divides the kernel size in filterKernel(), so a larger one gives a smaller
    // filter. Multi-view is settled before the name is looked at, because loadData() gives such
    // data a name that matches none of the letters; any name not listed gets 10.
    if (bMultiView)
        return 5.0;
    if (strFovName == "B")
        return 2.5;
    if (strFovName == "C")
        return 5.0;
    if (strFovName == "D")
        return 7.5;
    return 10.0;
}

int CSLModule::filterKernel(double dCcdPixels, double dFactor, double dBinning)
{
    // Setting the lowest bit makes the size odd and at least 1. With 2048 pixels and binning 4,
    // factor 10 gives 2.56, cut to 2 and raised to 3, while factor 2.5 gives 10.24, cut to 10 and
    // raised to 11. The binning must not be zero; cropPhotoImage() puts 1 in its place.
    return static_cast<int>(static_cast<int>(dCcdPixels) / dFactor / dBinning / 20.0) | 1;
}

int CSLModule::automaticMeshStep(int nWidth, int nHeight)
{
    // Keeps the longer side below 481 steps: 480 pixels give step 1, 481 give step 2 and 1024 give
    // step 3.
    return std::max(nWidth, nHeight) / 481 + 1;
}

QList<double> CSLModule::referenceList(const QString& strText, int nCount)
{
    // Blank entries are skipped instead of becoming 0, so lists read from different texts can end
    // up with different lengths; recalculateHeightPixelCoordinates() refuses them then. Text that
    // is not a number gives 0.
    QList<double> lst;
    const QStringList lstParts = strText.split(QLatin1Char(','));
    for (int i = 0; i < nCount && i < lstParts.size(); ++i) {
        const QString strPart = lstParts[i].trimmed();
        if (!strPart.isEmpty())
            lst << double(strPart.toFloat());
    }
    return lst;
}

CILImage* CSLModule::heightMap() const
{
    // The map comes from m_pAnalysis, which the next cropSLImages() deletes, so fetch it again
    // after each run. It is null from the start of a run until that run succeeds.
    return m_bAnalysisSucceeded && m_pAnalysis ? m_pAnalysis->heightMap() : nullptr;
}

bool CSLModule::readKey(const char* pszSection, const QString& strKey, QString& strValue)
{
    // A missing record, a missing section and a failed lookup all give false without a log entry,
    // which lets loadData() try one key after another and then use a fallback.
    CPLSection* pSection = m_pRecord ? (*m_pRecord)[QString::fromLatin1(pszSection)] : nullptr;
    return pSection && pSection->getValue(strKey, &strValue) == 0;
}

bool CSLModule::readRequired(const char* pszSection, const QString& strKey, QString& strValue)
{
    if (readKey(pszSection, strKey, strValue))
        return true;
    logError(pszSection == kStructure
                 ? QStringLiteral("Unable to read surface topography image '") + strKey + QStringLiteral("'.")
                 : QStringLiteral("Unable to read '") + strKey + QStringLiteral("' from camera information section."));
    return false;
}

bool CSLModule::setSLAParams(SSLAParamsTabData& oParams)
{
    m_nPathAveragingSize = oParams.nPathAveragingSize;
    m_bReconstruction = oParams.bReconstruction;
    m_nMeshStep = oParams.nMeshStep;
    m_bDorsal = oParams.bDorsal;
    m_nSubjectType = oParams.nSubjectType;
    m_nSurfaceType = oParams.nSurfaceType;
    return true;
}

bool CSLModule::loadSLAParams(SSLAParamsTabData& oParams)
{
    // The crop, the averaging size and the reconstruction flag are kept even when the call returns
    // false. The threshold and filter settings need the composite, which cropPhotoImage() creates.
    std::copy(oParams.fCrop, oParams.fCrop + 4, m_aCrop);
    m_nPathAveragingSize = oParams.nPathAveragingSize;
    m_bReconstruction = oParams.bReconstruction;
    if (!m_pComposite)
        return false;
    const float fPercent = float(oParams.nThresholdPercent);
    if (fPercent != m_pComposite->getThresholdPercent())
        m_pComposite->setThresholdPercent(fPercent);
    m_pComposite->setErode(oParams.bFilter1);
    m_pComposite->setDilate(oParams.bFilter2);
    m_pComposite->setCloseHoles(oParams.bCloseHoles);
    return true;
}

bool CSLModule::getSLAParams(SSLAParamsTabData& oParams)
{
    // The crop is reported only once a run has built its mesh, which is what sets m_bViewValid. If
    // the composite or the analysis is missing in this branch, the caller's filter and threshold
    // fields stay as they were passed in.
    if (m_pDataset && m_bViewValid) {
        oParams.strClickNumber = m_pDataset->getClickNumber();
        std::copy(m_aCrop, m_aCrop + 4, oParams.fCrop);
        if (m_pComposite && m_pAnalysis) {
            oParams.bFilter1 = m_pComposite->getErode();
            oParams.bFilter2 = m_pComposite->getDilate();
            oParams.bCloseHoles = m_pComposite->getCloseHoles();
            oParams.nThresholdPercent = int(m_pComposite->getThresholdPercent());
        }
    } else {
        oParams.strClickNumber.clear();
        oParams.nThresholdPercent = 0;
        std::fill(oParams.fCrop, oParams.fCrop + 4, 0.0f);
        oParams.bFilter1 = oParams.bFilter2 = oParams.bCloseHoles = false;
    }
    oParams.nPathAveragingSize = m_nPathAveragingSize;
    oParams.bReconstruction = m_bReconstruction;
    return true;
}

void CSLModule::resetDataset(CHXSDataset* pDataset)
{
    // The record was obtained from the dataset, so both pointers go together. A call for some
    // other dataset changes nothing.
    if (pDataset == m_pDataset) {
        m_pDataset = nullptr;
        m_pRecord = nullptr;
    }
}

bool CSLModule::loadData(CHXSDataset* pDataset, bool bAutoCrop)
{
    if (!pDataset) {
        logError(QStringLiteral("Invalid dataset as input to load surface topography data."));
        return false;
    }
    m_pDataset = pDataset;
    m_pRecord = pDataset->getClickInfo();
    m_bCropValid = false;
    m_bAnalysisSucceeded = false;
    m_dFrequency = 0.0;
    m_dAngleOfView = pDataset->getImagingAngle();
    m_bMultiView = pDataset->isMultiViewDataset();

    // If either section is absent, the calibration block is skipped and loading goes straight on
    // to the crop.
    if (m_pRecord->isSectionPresent(QString::fromLatin1(kStructure))
        && m_pRecord->isSectionPresent(QString::fromLatin1(kCamera))) {
        QString strCcdType, strValue;
        if (!readRequired(kCamera, QStringLiteral("Camera CCD Type"), strCcdType))
            return false;
        if (!readRequired(kStructure, QStringLiteral("Binning Factor"), strValue))
            return false;
        m_dBinning = strValue.toDouble();
        if (!readRequired(kStructure, QStringLiteral("Subject size"), strValue))
            return false;
        m_dSubjectSize = strValue.toDouble();
        QString strSystem, strCameraInfo;
        readKey(kCamera, QStringLiteral("System Configuration"), strSystem);
        readKey(kCamera, QStringLiteral("Camera System Info"), strCameraInfo);
        m_dCcdPixels = getCCDPixels(strCcdType, strSystem, strCameraInfo);
        // The first key wins and the second is tried only when it is missing; without either, the
        // load continues with the fallback and a warning.
        if (readKey(kCamera, QStringLiteral("Projector-Optical Axis Separation"), strValue)
            || readKey(kCamera, QStringLiteral("Galvo-CCD Separation"), strValue)) {
            m_dSeparation = strValue.toDouble();
        } else {
            m_dSeparation = 90.8;
            logWarning(QStringLiteral("Unable to read 'Projector-Optical Axis Separation/Galvo-CCD Separation' from "
                                      "camera information section - using fallback value of 90.8"));
        }
        CILImage* pReference = pDataset->getCoreImage(HXS_IMAGE_REFERENCE);
        if (pReference) {
            m_dCentreX = double(pReference->getWidth() / 2);
            m_dCentreY = double(pReference->getHeight() / 2);
        }
        // cropSLImages() moves the working centre into the crop's frame. The saved pair keeps the
        // full-frame centre, from which each new crop starts and which the analysis uses.
        m_dSavedCentreX = m_dCentreX;
        m_dSavedCentreY = m_dCentreY;
        if (m_bMultiView) {
            m_strFovName = "MV fov";
            if (!readKey(kStructure, QStringLiteral("Field of View"), strValue)
                && !readKey(kCamera, QStringLiteral("MV FOV"), strValue)) {
                logError(QStringLiteral(
                    "Unable to read 'Field of View/MV FOV' from surface topography image/camera information section."));
                return false;
            }
            m_dFov = strValue.toDouble();
            // Multi-view data has its frequency measured from the reference image instead of read
            // from a key. The field of view is multiplied by 10 in the call because m_dFov itself
            // is scaled only at the end of loadData().
            if (pReference) {
                CILImage oCopy(*pReference);
                oCopy.ChangeType(HXS_DT_FLOAT);
                oCopy.RotateLeft();
                oCopy.Flip();
                try {
                    m_dFrequency = ComputeHeight::freqCenterFov(
                        static_cast<const float*>(oCopy.get_data()), int(oCopy.getWidth()), int(oCopy.getHeight()),
                        int(m_dCentreX), int(m_dCentreY), float(m_dFov * 10), float(m_dCcdPixels), float(m_dBinning));
                } catch (int) {
                    // An int thrown by the measurement does not fail the load; the frequency
                    // becomes NaN, which differs from the 0 left when there is no reference image.
                    m_dFrequency = std::nan("");
                }
            }
            if (readKey(kCamera, QStringLiteral("Structured Light Little L"), strValue)) {
                m_dStage = strValue.toDouble();
            } else {
                m_dStage = 229.0;
                logWarning(QStringLiteral("Unable to read 'Structured Light Little L/MV Stage Distance' from camera "
                                          "information section - using fallback value of 229.0"));
            }
            if (!readRequired(kStructure, QStringLiteral("Imaging Angle"), strValue))
                return false;
            m_dAngleOfView = strValue.toDouble();
            if (!readRequired(kCamera, QStringLiteral("Structured Light Big L"), strValue))
                return false;
            m_dFocusLength = strValue.toDouble();
        } else {
            if (!readRequired(kStructure, QStringLiteral("Field of View"), strValue))
                return false;
            m_dFov = strValue.toDouble();
            m_strFovName.clear();
            getFOVName(m_pRecord, m_dFov, m_strFovName);
            QString strFrequency;
            if (!readRequired(kStructure, QStringLiteral("Structure frequency"), strFrequency))
                return false;
            const QString strFov = QString::fromLatin1(m_strFovName);
            // The field-of-view name and the frequency text become part of the key. Name "C" with
            // frequency "1" asks for "Structured Light Frequency C 1", so the frequency is kept as
            // text and must match the spelling in the record.
            const QString aKeys[3] = {QStringLiteral("Structured Light Frequency %1 %2").arg(strFov, strFrequency),
                                      QStringLiteral("Shelf Position %1 Galvo Distance").arg(strFov),
                                      QStringLiteral("Structured Light Big L %1").arg(strFov)};
            double* aTargets[3] = {&m_dFrequency, &m_dStage, &m_dFocusLength};
            for (int i = 0; i < 3; ++i) {
                if (!readRequired(kCamera, aKeys[i], strValue))
                    return false;
                *aTargets[i] = strValue.toDouble();
            }
            QString aTexts[3];
            const char* aNames[3] = {"Height Reference", "Height Reference Pixel X", "Height Reference Pixel Y"};
            for (int i = 0; i < 3; ++i)
                if (!readRequired(kStructure, QString::fromLatin1(aNames[i]), aTexts[i]))
                    return false;
            m_lstHeights.clear();
            m_lstX.clear();
            m_lstY.clear();
            if (aTexts[0].contains(QLatin1Char(',')) && aTexts[1].contains(QLatin1Char(','))
                && aTexts[2].contains(QLatin1Char(','))) {
                // The number of commas in the x list limits all three lists, so text after the
                // last comma is not read: "12,15," gives 12 and 15. If any of the three texts has
                // no comma, each is taken as a single value instead, and an empty one leaves its
                // list empty.
                const int n = aTexts[1].count(QLatin1Char(','));
                m_lstHeights = referenceList(aTexts[0], n);
                m_lstX = referenceList(aTexts[1], n);
                m_lstY = referenceList(aTexts[2], n);
            } else {
                if (!aTexts[1].trimmed().isEmpty())
                    m_lstX << std::round(aTexts[1].toDouble());
                if (!aTexts[2].trimmed().isEmpty())
                    m_lstY << std::round(aTexts[2].toDouble());
                if (!aTexts[0].trimmed().isEmpty())
                    m_lstHeights << aTexts[0].toDouble();
            }
        }
    }
    m_oTopLimit = Coord2d();
    m_oBottomLimit = Coord2d();
    if (bAutoCrop && pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
        automaticCrop();
    } else {
        float x1, y1, x2, y2;
        if (pDataset->getCropRectangle(HXS_IMAGE_PHOTOGRAPHIC, &x1, &y1, &x2, &y2) == 0)
            pDataset->getCropRect(m_aCrop[0], m_aCrop[1], m_aCrop[2], m_aCrop[3]);
    }
    // The result is not checked: a crop that fails validation is cleared, but the dataset still
    // counts as loaded.
    validateCrop();
    // This scaling must stay behind automaticCrop() and getFOVName(), which take the field of view
    // as it was read from the record.
    m_dSubjectSize *= 10.0;
    m_dFov *= 10.0;
    return true;
}

void CSLModule::automaticCrop()
{
    CILImage* pPhoto = m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    CILImage oPhoto(*pPhoto);
    CSLComposite oComposite;
    oComposite.setThresholdMethod(1);
    oComposite.setPhotoImage(&oPhoto);
    // Pixels per unit of the scaled field of view, which sizes the filter and the margins below. A
    // photo 1024 pixels wide with a field of 12.8 gives 8, so the erosion size is 24 | 1 = 25 and
    // a side margin of 10 units is 80 pixels.
    const double s = double(oPhoto.getWidth()) / m_dFov / 10.0;
    oComposite.setErodeSize(static_cast<int>(3 * s) | 1);
    oComposite.setErode(true);
    oComposite.setDilate(false);
    oComposite.setThresholdMethod(0);
    // On failure the dataset's crop rectangle is left alone, and validateCrop() then judges
    // whatever the dataset already holds.
    if (oComposite.generateMaskImage() != 0 || !oComposite.getMaskImage())
        return;
    CILImage oMask(*oComposite.getMaskImage());
    oMask.ChangeType(HXS_DT_DOUBLE);
    oMask.ChangeType(HXS_DT_UINT8);
    const long W = oMask.getWidth(), H = oMask.getHeight();

    // The largest particle: each particle found from its first pixel inside a two-pixel border is
    // filled, counted and cleared from the work copy, until no starting pixel is left. The seed
    // pixel is cleared every round, so a fill that misses it cannot repeat forever.
    CILImage oWork(oMask);
    struct Particle {
        long nRow, nColumn;
        unsigned int nCount;
    };
    std::vector<Particle> vecParticles;
    auto* pWork = static_cast<unsigned char*>(oWork.get_data());
    for (;;) {
        long nRow = -1, nColumn = -1;
        // The test on nRow ends the outer loop once the inner one has found a pixel. A particle
        // lying wholly inside the border is not found.
        for (long r = 2; r < H - 2 && nRow < 0; ++r)
            for (long c = 2; c < W - 2; ++c)
                if (pWork[r * W + c]) {
                    nRow = r;
                    nColumn = c;
                    break;
                }
        if (nRow < 0)
            break;
        CILImage oFill;
        unsigned int nCount = 0;
        // A failed fill leaves the count at 0, but the particle is still recorded and sorts to the
        // front.
        if (oWork.ImageSeedFill(double(nRow), double(nColumn), oFill, 1, 1) == 0) {
            const auto* pFill = static_cast<const unsigned char*>(oFill.get_data());
            for (long i = 0; i < W * H; ++i)
                if (pFill[i]) {
                    ++nCount;
                    pWork[i] = 0;
                }
        }
        pWork[nRow * W + nColumn] = 0;
        vecParticles.push_back({nRow, nColumn, nCount});
    }
    // Ascending order puts the largest particle last. The sort is stable, so among equals the one
    // found last wins: counts 40, 900, 900 pick the third.
    std::stable_sort(vecParticles.begin(), vecParticles.end(),
                     [](const Particle& a, const Particle& b) { return a.nCount < b.nCount; });
    if (!vecParticles.empty()) {
        // The fill is repeated on the untouched mask, because the particles have been cleared from
        // the work copy. If it fails, the whole mask is measured.
        CILImage oFill;
        if (oMask.ImageSeedFill(double(vecParticles.back().nRow), double(vecParticles.back().nColumn), oFill, 1, 1) == 0)
            oMask = oFill;
    }
    const auto* pMask = static_cast<const unsigned char*>(oMask.get_data());
    float fMinX = 0, fMaxX = 0, fMinY = 0, fMaxY = 0;
    double dSumX = 0, dSumY = 0;
    long nCount = 0;
    bool bPrevious = false;
    for (long r = 0; r < H; ++r) {
        bool bRow = false;
        for (long c = 0; c < W; ++c) {
            if (pMask[r * W + c] != 1)
                continue;
            // The first pixel sets all four bounds; starting from 0 would hold both minima at 0.
            if (nCount == 0) {
                fMinX = fMaxX = float(c);
                fMinY = fMaxY = float(r);
            }
            bRow = true;
            ++nCount;
            dSumX += c;
            dSumY += r;
            fMinX = std::min(fMinX, float(c));
            fMaxX = std::max(fMaxX, float(c));
            fMinY = std::min(fMinY, float(r));
            fMaxY = std::max(fMaxY, float(r));
        }
        // A connected particle has no empty row inside it, so the first empty row after a filled
        // one ends the scan.
        if (!bRow && bPrevious)
            break;
        bPrevious = bRow;
    }
    if (nCount == 0)
        return;
    // The first limit is the particle's centroid. The second lies on the middle column, a fifth of
    // the particle's height above its lowest row: rows 100 to 600 give 600 - 0.2 * 500 = 500. Both
    // are pixels of the uncropped photo.
    m_oTopLimit = {dSumX / nCount, dSumY / nCount};
    m_oBottomLimit = {double(W / 2), fMaxY - 0.2 * std::fabs(fMaxY - fMinY)};
    const bool bSequence = m_pDataset->getSequenceDataset() != nullptr;
    const double dSide = (m_bMultiView && bSequence ? 15.0 : 10.0) * s;
    const double dTopBottom = (m_bMultiView && bSequence ? 15.0 : 5.0) * s;
    double x1 = fMinX - dSide, x2 = fMaxX + dSide, y1 = fMinY - dTopBottom, y2 = fMaxY + dTopBottom;
    // Multi-view boxes are centred on the image's middle column with their width kept. With W =
    // 1024, a box from 300 to 900 has its middle at 600, moves by 88 and becomes 212 to 812. This
    // comes before the clamping, so both sides are cut evenly.
    if (m_bMultiView) {
        const int nShift = static_cast<int>((x1 + x2) * 0.5 - W / 2);
        x1 -= nShift;
        x2 -= nShift;
    }
    // Clamping to the image before dividing keeps the left and top edges from going below 0 and
    // the right and bottom edges from going above 1.
    x1 = std::max(x1, 0.0) / W;
    y1 = std::max(y1, 0.0) / H;
    x2 = std::min(x2, double(W)) / W;
    y2 = std::min(y2, double(H)) / H;
    m_aCrop[0] = float(x1);
    m_aCrop[1] = float(y1);
    m_aCrop[2] = float(x2);
    m_aCrop[3] = float(y2);
    m_pDataset->setCropRect(float(std::min(x1, x2)), float(std::min(y1, y2)), float(std::max(x1, x2)),
                            float(std::max(y1, y2)));
}

bool CSLModule::validateCrop()
{
    m_bCropValid = false;
    float x1, y1, x2, y2;
    if (!m_pDataset || m_pDataset->getCropRectangle(HXS_IMAGE_PHOTOGRAPHIC, &x1, &y1, &x2, &y2) != 0) {
        std::fill(m_aCrop, m_aCrop + 4, 0.0f);
        return false;
    }
    // Multi-view needs no height reference point, so an available rectangle is enough. Otherwise
    // the crop must contain a usable point, and the call also stores which one in
    // m_nReferenceIndex.
    m_bCropValid = m_bMultiView ? true : recalculateHeightPixelCoordinates(x1, y1, x2, y2);
    if (m_bCropValid) {
        m_pDataset->getCropRect(m_aCrop[0], m_aCrop[1], m_aCrop[2], m_aCrop[3]);
        return true;
    }
    std::fill(m_aCrop, m_aCrop + 4, 0.0f);
    return false;
}

bool CSLModule::recalculateHeightPixelCoordinates(float x1, float y1, float x2, float y2)
{
    if (m_lstHeights.isEmpty() || m_lstHeights.size() != m_lstX.size() || m_lstX.size() != m_lstY.size())
        return false;
    m_nReferenceIndex = -1;
    int nChosen = -1, nInside = 0;
    for (int i = 0; i < m_lstX.size(); ++i) {
        const float x = float(m_lstX[i]), y = float(m_lstY[i]);
        const bool bIn = x1 <= x && x <= x2 && y1 <= y && y <= y2 && (x - x1) <= (x2 - x1) && (y - y1) <= (y2 - y1);
        if (!bIn)
            continue;
        if (nChosen < 0)
            nChosen = i;
        ++nInside;
    }
    if (nChosen < 0)
        return false;
    // nChosen is the lowest index inside the crop. Point 0 wins whenever it is inside; any other
    // point is accepted only if it is alone there. Points 0 and 2 inside give 0, point 2 alone
    // gives 2, and points 1 and 2 together reject the crop.
    if (nChosen == 0 || nInside == 1) {
        m_nReferenceIndex = nChosen;
        return true;
    }
    return false;
}

bool CSLModule::cropPhotoImage()
{
    SLFreeImage(&m_pPhoto);
    // The status stays at -1 without a valid crop, so croppedCopy() then copies the whole photo.
    int nStatus = -1;
    if (m_bCropValid && m_pDataset)
        nStatus = m_pDataset->getCropRectangle(HXS_IMAGE_PHOTOGRAPHIC, &m_aPixelCrop[0], &m_aPixelCrop[1],
                                               &m_aPixelCrop[2], &m_aPixelCrop[3]);
    CILImage* pPhoto = m_pDataset ? m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (!pPhoto)
        return false;
    m_pPhoto = croppedCopy(*pPhoto, m_bCropValid && nStatus == 0, m_aPixelCrop);
    if (!m_pComposite)
        m_pComposite = new CSLComposite();
    const int nKernel = filterKernel(m_dCcdPixels, filterFactor(m_strFovName, m_bMultiView), m_dBinning > 0 ? m_dBinning : 1);
    m_pComposite->setErodeSize(nKernel);
    m_pComposite->setDilateSize(nKernel);
    m_pComposite->setPhotoImage(m_pPhoto);
    // The threshold is calculated from the whole photo, not from the crop, and on a copy so that
    // the dataset's image is not passed in.
    CILImage oWhole(*pPhoto);
    m_pComposite->calculateThreshold(&oWhole);
    return true;
}

bool CSLModule::cropSLImages()
{
    // Restoring the centre first keeps the offset subtracted below from adding up over repeated
    // crops.
    m_dCentreX = m_dSavedCentreX;
    m_dCentreY = m_dSavedCentreY;
    freeCropProducts();
    delete m_pReconstruction;
    m_pReconstruction = nullptr;
    int nStatus = -1;
    if (m_bCropValid && m_pDataset)
        nStatus = m_pDataset->getCropRectangle(HXS_IMAGE_PHOTOGRAPHIC, &m_aPixelCrop[0], &m_aPixelCrop[1],
                                               &m_aPixelCrop[2], &m_aPixelCrop[3]);
    CILImage* pReference = m_pDataset ? m_pDataset->getCoreImage(HXS_IMAGE_REFERENCE) : nullptr;
    CILImage* pStructure = m_pDataset ? m_pDataset->getCoreImage(HXS_IMAGE_STRUCTURE) : nullptr;
    if (!pReference || !pStructure)
        return false;
    const bool bCrop = m_bCropValid && nStatus == 0;
    m_pStructureCrop = croppedCopy(*pStructure, bCrop, m_aPixelCrop);
    m_pReferenceCrop = croppedCopy(*pReference, bCrop, m_aPixelCrop);
    // The reference is also kept at full size, because the analysis works on the whole frame with
    // the cropped results embedded in it.
    m_pReferenceImage = croppedCopy(*pReference, false, m_aPixelCrop);
    if (m_nReferenceIndex >= 0 && !m_bMultiView && m_nReferenceIndex < m_lstX.size()) {
        m_dReferenceX = m_lstX[m_nReferenceIndex];
        m_dReferenceY = m_lstY[m_nReferenceIndex];
        m_dReferenceHeight = m_lstHeights[m_nReferenceIndex];
    } else {
        m_dReferenceX = m_dReferenceY = -1.0;
        m_dReferenceHeight = -1.0;
    }
    if (m_bCropValid) {
        // The rounded crop corner is subtracted, so a centre of 512 and a corner at 100.4 give
        // 412.
        m_dCentreX -= std::max(int(m_aPixelCrop[0] + 0.5f), 0);
        m_dCentreY -= std::max(int(m_aPixelCrop[1] + 0.5f), 0);
        const unsigned long W = static_cast<unsigned long>(m_pReferenceImage->getWidth());
        const unsigned long H = static_cast<unsigned long>(m_pReferenceImage->getHeight());
        // Also catches the -1 that marks a missing reference point; the middle of the image stands
        // in for it, and the subject size stands in for a missing height.
        if (m_dReferenceX <= 0 || m_dReferenceY <= 0 || m_dReferenceY >= H || m_dReferenceX >= W) {
            m_dReferenceX = double(W / 2);
            m_dReferenceY = double(H / 2);
        }
        if (m_dReferenceHeight <= 0 || m_bMultiView)
            m_dReferenceHeight = m_dSubjectSize;
    }
    double dStructMax = m_pStructureCrop->Max();
    double dStructMean = 0.0, dRefMean = 0.0;
    CILImage* pMask = m_pComposite ? m_pComposite->getMaskImage() : nullptr;
    // The analysis crops before it thresholds, so a mask found here is from earlier work. It is
    // used only if its size matches the new crop; otherwise the means are taken over the whole
    // crop further down.
    const bool bMasked = pMask && pMask->getWidth() == m_pStructureCrop->getWidth()
                         && pMask->getHeight() == m_pStructureCrop->getHeight();
    if (bMasked) {
        CILImage oBytes(*pMask);
        oBytes.ChangeType(HXS_DT_UINT8);
        const auto* pBytes = static_cast<const unsigned char*>(oBytes.get_data());
        double dMin = 0, dMax = 0;
        m_pStructureCrop->getMinMax(dMin, dMax, dStructMean, pBytes);
        dStructMax = dMax;
        double dRMin = 0, dRMax = 0;
        m_pReferenceCrop->getMinMax(dRMin, dRMax, dRefMean, pBytes);
    }
    const double dMmax = m_pReferenceImage->Max();
    // A black structure or reference image gives no usable scale: the crop fails instead of
    // images of infinities.
    if (!(dMmax > 0) || !(dStructMax > 0))
        return false;
    // The image with the lower maximum is raised to the level of the other. With a structure
    // maximum of 1000 and a reference maximum of 4000, the structure is multiplied by 4 and t
    // becomes 4 * 0.33 = 1.32; the other way round, both reference images are scaled and t stays
    // 0.33.
    double t = 0.33;
    if (dStructMax > dMmax) {
        *m_pReferenceCrop *= dStructMax / dMmax;
        *m_pReferenceImage *= dStructMax / dMmax;
    } else {
        *m_pStructureCrop *= dMmax / dStructMax;
        t = dMmax / dStructMax * 0.33;
    }
    if (!bMasked) {
        if (!m_pComposite)
            m_pComposite = new CSLComposite();
        // The scaling has just changed the pixels, so the statistics are refreshed before the
        // means are read.
        m_pStructureCrop->RefreshImageStats();
        m_pReferenceCrop->RefreshImageStats();
        dStructMean = m_pStructureCrop->Mean();
        dRefMean = m_pReferenceCrop->Mean();
    }
    // Written as a negated comparison so that a NaN mean fails as well as zero, before it can
    // enter the ratio below.
    if (!(dRefMean > 0) || !(dStructMean > 0))
        return false;
    *m_pReferenceImage *= t * (dStructMean / dRefMean);
    m_pComposite->setSLImages(m_pStructureCrop, m_pReferenceCrop);
    return true;
}

bool CSLModule::cropImages()
{
    // The photo goes first because that step creates the composite and sets its filter sizes; if
    // it fails, the other images are not touched.
    return cropPhotoImage() && cropSLImages();
}

bool CSLModule::doThresholdImage()
{
    if (!m_pComposite || m_pComposite->generateMaskImage() != 0)
        return false;
    CILImage* pMask = m_pComposite->getMaskImage();
    if (!pMask)
        return false;
    // The maximum is read from fresh statistics. An empty mask has no pixel at 1 and counts as a
    // failure.
    pMask->RefreshImageStats();
    return pMask->Max() == 1.0;
}

void CSLModule::run()
{
    doStructuredLightAnalysis();
}

bool CSLModule::doStructuredLightAnalysis()
{
    m_bAnalysisSucceeded = false;
    const QString strClick = m_pDataset ? m_pDataset->getClickNumber() : QString();
    if (!cropPhotoImage() || !cropSLImages()) {
        // The mask is still attempted from whatever photo was cropped, and its result is ignored.
        // doThresholdImage() copes with a missing composite itself.
        doThresholdImage();
        logWarning(QStringLiteral("Unable to do surface topography reconstruction - invalid cropping of images in :") + strClick);
        return false;
    }
    if (!doThresholdImage()) {
        logError(QStringLiteral("Unable to do surface topography reconstruction - invalid thresholding of images in :") + strClick);
        return false;
    }
    if (m_pComposite->generateCompositeImage() != 0 || !m_pComposite->getCompositeImage()) {
        logError(QStringLiteral("Unable to do surface topography reconstruction - invalid mask/composite image in :") + strClick);
        return false;
    }
    // With the analysis switched off, the run ends successfully with the composite, but
    // m_bAnalysisSucceeded stays false and heightMap() returns null.
    if (!m_bRunAnalysis)
        return true;
    if (!m_pReferenceImage || isStopRequested())
        return false;
    // The full-size scaled reference serves as background, and the composite is laid over the
    // cropped area. The corner is truncated as in croppedCopy(), so the patch starts at the pixel
    // where it was cut.
    m_pAnalysisS = new CILImage(*m_pReferenceImage);
    CILImage oComposite(*m_pComposite->getCompositeImage());
    oComposite.ChangeType(HXS_DT_DOUBLE);
    m_pAnalysisS->embed(oComposite, long(m_aPixelCrop[1]), long(m_aPixelCrop[0]), 1);
    m_pAnalysisS->setColorTable(static_cast<HXS_COLORTABLE_TYPES>(0));
    // Subtracting the image from its own copy leaves zeros of the right size and type, so
    // everything outside the embedded mask is excluded.
    m_pAnalysisM = new CILImage(*m_pReferenceImage);
    *m_pAnalysisM -= *m_pReferenceImage;
    CILImage oMask(*m_pComposite->getMaskImage());
    oMask.ChangeType(HXS_DT_DOUBLE);
    m_pAnalysisM->embed(oMask, long(m_aPixelCrop[1]), long(m_aPixelCrop[0]), 1);

    m_pAnalysis = new CSLAnalysis(m_pAnalysisS, m_pReferenceImage, m_pAnalysisM, QString::fromLatin1(m_strFovName));
    // The analysis gets the address of the module's own flag, so it can notice a stop request
    // while a step is still running.
    m_pAnalysis->setStopFlag(&m_bStop);
    m_pAnalysis->m_bMultiView = m_bMultiView;
    // The images are transposed, so a centre of (512, 400) is passed as X = 400 and Y = 512; the
    // reference point is swapped in the same way. The saved centre is used because these images
    // are not cropped.
    m_pAnalysis->m_dCentreX = m_dSavedCentreY;
    m_pAnalysis->m_dCentreY = m_dSavedCentreX;
    m_pAnalysis->m_dFov = m_dFov;
    m_pAnalysis->m_dSeparation = m_dSeparation;
    m_pAnalysis->m_dBinning = m_dBinning;
    m_pAnalysis->m_dCcdPixels = m_dCcdPixels;
    m_pAnalysis->m_dSubjectHeight = m_dSubjectSize;
    m_pAnalysis->m_dStage = m_dStage;
    m_pAnalysis->m_dFrequency = m_dFrequency;
    m_pAnalysis->m_dFocusLength = m_dFocusLength;
    m_pAnalysis->m_dReferenceHeight = m_dReferenceHeight;
    m_pAnalysis->m_dReferenceX = m_dReferenceY;
    m_pAnalysis->m_dReferenceY = m_dReferenceX;
    m_pAnalysis->m_bRegionGrowing = m_bRegionGrowing;
    // Deletes the analysis before the images it works on and returns false, so each failing step
    // can return it directly. The crops, the mask and the composite stay available.
    const auto fail = [&]() {
        delete m_pAnalysis;
        m_pAnalysis = nullptr;
        SLFreeImage(&m_pAnalysisS);
        SLFreeImage(&m_pAnalysisM);
        SLFreeImage(&m_pReferenceImage);
        return false;
    };
    // Each step builds on the one before: phase, unwrapped phase, height. A stop request seen
    // after a step takes the same exit as an error, without a log entry.
    if (m_pAnalysis->generatePhaseImages() != 0 || isStopRequested())
        return fail();
    m_pAnalysis->m_nPathAveragingSize = m_nPathAveragingSize;
    if (m_pAnalysis->generateUnwrappedPhaseImages() != 0 || isStopRequested())
        return fail();
    if (m_pAnalysis->generateHeightMapImage() != 0 || isStopRequested())
        return fail();
    if (!m_pReconstruction)
        m_pReconstruction = new CSLReconstruction();
    m_pReconstruction->setStopFlag(&m_bStop);
    CILImage* pHeight = m_pAnalysis->heightMap();
    // Step 0 asks for an automatic one: a map of 1000 by 800 gives 1000 / 481 + 1 = 3. The result
    // is stored, so later runs reuse it until setSLAParams() sets 0 again.
    if (m_nMeshStep == 0)
        m_nMeshStep = automaticMeshStep(int(pHeight->getWidth()), int(pHeight->getHeight()));
    if (!m_pReconstruction->loadData(pHeight, &m_pAnalysis->qualityMap(), m_dFov, m_dBinning, m_dCcdPixels,
                                     m_dSavedCentreY, m_dSavedCentreX, m_bReconstruction, m_nMeshStep, m_bDorsal,
                                     m_nSubjectType, m_nSurfaceType))
        return fail();
    // Without a mesh the height map alone counts as success, but m_bViewValid is not set.
    if (!m_bBuildMesh) {
        m_bAnalysisSucceeded = true;
        return true;
    }
    if (m_pReconstruction->generate3DSurfaceMesh(!m_bMultiView, m_pAnalysis->erosion()) != 0 || isStopRequested())
        return fail();
    m_bViewValid = true;
    m_bAnalysisSucceeded = true;
    return true;
}

bool CSLModule::getRegistrationOffsets(double& dOffset1, double& dOffset2)
{
    CILImage* pPhoto = m_pDataset ? m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    // The limits come from automaticCrop(); a coordinate of 0 means they were not found.
    if (!(m_oTopLimit.x != 0 && m_oTopLimit.y != 0 && m_oBottomLimit.x != 0 && m_oBottomLimit.y != 0) || !pPhoto)
        return false;
    float x1, y1, x2, y2;
    m_pDataset->getCropRect(x1, y1, x2, y2);
    const double H = double(pPhoto->getHeight());
    const float y1p = float(y1 * H), y2p = float(y2 * H);
    const double dSpan = std::fabs(double(y2p) - double(y1p));
    if (dSpan == 0.0)
        return false;
    // Both offsets are measured up from the crop's lower edge as fractions of its height. With H =
    // 1000 and a crop from 0.2 to 0.8, the edge is at 800 and the span is 600, so limits at 680
    // and 500 give 0.2 and 0.5.
    dOffset1 = (y2p - m_oBottomLimit.y) / dSpan;
    dOffset2 = (y2p - m_oTopLimit.y) / dSpan;
    return true;
}

void CSLModule::getCrop(int* pnCrop) const
{
    // The array needs room for four values: first and last column, then first and last row, the
    // last ones inclusive. Twice the saved centre stands for the image size, so a centre of 512
    // with a crop from 0.25 to 0.75 gives 256 and 767. An odd size counts as one pixel less.
    pnCrop[0] = int(std::ceil(2 * m_dSavedCentreX * m_aCrop[0]));
    pnCrop[1] = int(std::ceil(2 * m_dSavedCentreX * m_aCrop[2])) - 1;
    pnCrop[2] = int(std::ceil(2 * m_dSavedCentreY * m_aCrop[1]));
    pnCrop[3] = int(std::ceil(2 * m_dSavedCentreY * m_aCrop[3])) - 1;
}
