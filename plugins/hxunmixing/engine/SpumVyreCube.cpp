// The image cube of the engine: calibrated images of the selection at one binning and in one unit,
// the radionuclide decay correction, and the pseudo-colour picture of the cube.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpUnmixWizardWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/acquisition/HXDatabase.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// Statuses of a calibration that cannot give the image in the asked unit: the general "not
// available" status, and the one the calibration gives when the acquisition has no coefficient
// for a physical unit (the image then exists in counts only).
constexpr int kStatusUnitNotAvailable = 16;
constexpr int kStatusNoCoefficient = 30;

// The unit below \a nUnit when an image is not available in it, with the warning to log; -1 at
// counts, where nothing is lower.
int lowerUnit(int nUnit, QString& strWarning)
{
    switch (nUnit) {
    case 3:
        strWarning = QStringLiteral("SpumVyre: Will try the radiance efficiency!");
        return 2;
    case 1:
        strWarning = QStringLiteral("SpumVyre: Will try the count unit!");
        return 0;
    case 2:
        strWarning = QStringLiteral("SpumVyre: Will try the radiance unit!");
        return 1;
    default:
        return -1;
    }
}

/// The working image of \a pDataset when the cube can take it as it is: the calibration into
/// \a nUnit would leave it unchanged (it is recorded in that unit; efficiency also needs the
/// fluorescent reference the calibration asks for), it has the cube's size and it holds counts or
/// floats, which the cube reads as a calibrated copy would give them. Null otherwise: the image
/// then goes through the calibrated copy. Reading the dataset's image in place spares a copy of
/// every slice, with its display buffer, and the fresh memory each copy touches.
const CILImage* imageInUnit(CHXSDataset* pDataset, int nUnit, int nWidth, int nHeight)
{
    if (nUnit < 0 || nUnit > 3)
        return nullptr;
    const CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pWorking || !pWorking->hasData() || pWorking->getWidth() != nWidth || pWorking->getHeight() != nHeight
        || (pWorking->getDataType() != HXS_DT_UINT16 && pWorking->getDataType() != HXS_DT_FLOAT))
        return nullptr;
    if (nUnit == 3 && !pDataset->isFLRefImagePresent())
        return nullptr;
    const QByteArray oUnit = PLConstants::strIntensityCalibrationValues[nUnit].toLatin1();
    return HX_isLuminImageInUnit(pDataset, oUnit.constData()) ? pWorking : nullptr;
}

} // namespace

bool CHXSSpumVyre::buildImageCube()
{
    if (m_bCubeValid)
        return true;
    if (!createImageList() || !setBinningAndSize(m_bRecomputeBinning))
        return false;
    const int n = m_lstSelected.size();
    const int N = m_vClickList.size();
    if (n == 0)
        return false;
    // The cube's storage is not zeroed: the layers' fill writes every element. Until the last
    // layer is in, any way out (a failure, a stop, an exception) frees the cube, so that no unset
    // value is ever seen.
    struct UnfilledCube {
        CImageCube* pCube;
        ~UnfilledCube()
        {
            if (pCube)
                pCube->freeCube();
        }
    } oUnfilled{nullptr};
    try {
        if (!m_oImageCube.setCubeToFill(m_nImageWidth, m_nImageHeight, N / n, n, m_vMaskPixels)) {
            // A mask outside the image leaves an empty cube; the computations report it (code 5).
            m_bCubeValid = true;
            return true;
        }
    } catch (const std::bad_alloc&) {
        m_oImageCube.freeCube();
        hxunmix::logEntry(QStringLiteral("SpumVyre: insufficient memory to generate the image cube!"), hxunmix::LogWarning);
        return false;
    }
    oUnfilled.pCube = &m_oImageCube;
    CHXSSequenceDataset* pSequence = sequence();
    if (!pSequence) {
        return false;
    }
    // The first slice's dataset chooses the unit of the whole cube, so that every column is in the
    // unit the result names; a slice that cannot give it lowers the unit and restarts the build.
    bool bUnitFixed = false;
    int nUnit = m_eUnit;
    // The images of one layer are kept until its last slice is read, then copied in row order:
    // the dataset's own image where it is already what the cube needs, else a calibrated copy.
    std::vector<std::unique_ptr<CILImage>> vLayer(static_cast<std::size_t>(n));
    std::vector<const CILImage*> vSlices(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < N; ++i) {
        if (m_bStop.load()) {
            return false;
        }
        CHXSDataset* pDataset = pSequence->getDataset(m_vClickList.at(i));
        if (!pDataset) {
            hxunmix::logEntry(QStringLiteral("SpumVyre: unable to getCalibratedLuminImage in buildImageCube()!"),
                              hxunmix::LogWarning);
            return false;
        }
        if (!bUnitFixed) {
            if (pDataset->getUnit() == 3)
                nUnit = 3;
            else if (!pSequence->isFluorescentSequence())
                nUnit = 1;
            else if (pSequence->isTransFluorescentSequence() && pDataset->getUnit() != 2)
                nUnit = 3;
            else
                nUnit = 2;
            bUnitFixed = true;
            m_eUnit = nUnit;
        }
        const std::size_t nSlot = static_cast<std::size_t>(i % n);
        vLayer[nSlot].reset();
        vSlices[nSlot] = imageInUnit(pDataset, nUnit, m_nImageWidth, m_nImageHeight);
        if (!vSlices[nSlot]) {
            std::unique_ptr<CILImage>& pImage = vLayer[nSlot];
            pImage = std::make_unique<CILImage>();
            CILImage& oImage = *pImage;
            const int nStatus = pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(nUnit), &oImage,
                                                                  QStringLiteral("SpumVyre"));
            if (nStatus == kStatusUnitNotAvailable || nStatus == kStatusNoCoefficient) {
                QString strWarning;
                const int nLower = lowerUnit(nUnit, strWarning);
                if (nLower < 0) {
                    hxunmix::logEntry(QStringLiteral("SpumVyre: unable to getCalibratedLuminImage in buildImageCube()!"),
                                      hxunmix::LogWarning);
                    return false;
                }
                hxunmix::logEntry(strWarning, hxunmix::LogWarning);
                nUnit = nLower;
                m_eUnit = nUnit;
                i = -1;
                continue;
            }
            if (nStatus != 0) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: unable to getCalibratedLuminImage in buildImageCube()!"),
                                  hxunmix::LogWarning);
                return false;
            }
            // Instrument counts of the right size go into the cube as they are; anything resampled is
            // resampled in floating point.
            const bool bSameSize = oImage.getWidth() == m_nImageWidth && oImage.getHeight() == m_nImageHeight;
            if (!bSameSize || oImage.getDataType() != HXS_DT_UINT16)
                oImage.ChangeType(HXS_DT_FLOAT);
            const int b = static_cast<int>(oImage.binningFactor());
            if (oImage.getWidth() != m_nImageWidth || oImage.getHeight() != m_nImageHeight) {
                if (nUnit != 0) {
                    if (b > m_nBinning || oImage.getWidth() < m_nImageWidth)
                        oImage.upSample(m_nImageWidth, m_nImageHeight, IL_RESAMPLE_BILINEAR);
                    if (m_nBinning > b || oImage.getWidth() > m_nImageWidth)
                        oImage.downSample(m_nImageWidth, m_nImageHeight, IL_RESAMPLE_AVERAGE);
                } else {
                    CILImage oRebinned;
                    if (oImage.changeBinning(m_nBinning, oRebinned) != 0) {
                        hxunmix::logEntry(QStringLiteral("SpumVyre: unable to change the binning in buildImageCube()!"),
                                          hxunmix::LogWarning);
                        return false;
                    }
                    oImage = oRebinned;
                    oImage.ChangeType(HXS_DT_FLOAT);
                }
            }
            if (oImage.getWidth() != m_nImageWidth || oImage.getHeight() != m_nImageHeight
                || (oImage.getDataType() != HXS_DT_FLOAT && oImage.getDataType() != HXS_DT_UINT16)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: unable to change the binning in buildImageCube()!"),
                                  hxunmix::LogWarning);
                return false;
            }
            vSlices[nSlot] = pImage.get();
        }
        if (i % n != n - 1)
            continue;
        if (!m_oImageCube.fillLayer(i / n, vSlices)) {
            hxunmix::logEntry(QStringLiteral("SpumVyre: unable to fill the image cube in buildImageCube()!"),
                              hxunmix::LogWarning);
            return false;
        }
        for (std::unique_ptr<CILImage>& pSlice : vLayer)
            pSlice.reset();
    }
    oUnfilled.pCube = nullptr;
    if (m_bCherenkovData) {
        m_oImageCube.m_oRawData = m_oImageCube.m_oData.copy();
        if (m_eMethod == SD_METHOD_AUTOMATIC && m_bRunHasWizard && m_bRunDecayCorrection)
            applyDecayCalibrationToCubeData(m_oImageCube, m_dRunHalfLife, m_strSequenceID, m_vClickList);
    }
    m_bCubeValid = true;
    return true;
}

void CHXSSpumVyre::applyDecayCalibrationToCubeData(CImageCube oCube, double dHalfLife, QString strSequenceID,
                                                   QVector<QString> vClickNumbers)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceID);
    QVector<double> vFactors;
    if (!pSequence || !pSequence->calculateDecayCorrectFactor_CherenkovData(vClickNumbers, dHalfLife, vFactors)) {
        hxunmix::logEntry(QStringLiteral("Fail to obtain Decay Factor: Half Life (second) %1 SequenceID %2 Image Count %3.")
                              .arg(QString::number(dHalfLife))
                              .arg(m_strSequenceID)
                              .arg(vClickNumbers.size()),
                          hxunmix::LogError);
        return;
    }
    // The factors are per image; the cube applies one factor per key column (slice).
    if (!oCube.applyDecayCorrectionToCubeData(oCube.m_oData, oCube.m_oRawData, vFactors, true))
        hxunmix::logEntry(QStringLiteral("SpumVyre: the decay factors do not cover the images; the cube stays uncorrected."),
                          hxunmix::LogError);
}


bool CHXSSpumVyre::getColorResponseMatrix(VTNT::Matrix<double>& oOut)
{
    sColorSensorRGBspecFileParameters oTable;
    if (CHXDatabase::readColorResponse(QStringLiteral("NIR"), &oTable) != HXS_NO_PROBLEM) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: cannot find the color response curve!"), hxunmix::LogWarning);
        return false;
    }
    if (oTable.m_nCount < 1) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: wrong color response curve!"), hxunmix::LogWarning);
        return false;
    }
    const double wMin = oTable.m_pdWavelength[0];
    const double wMax = oTable.m_pdWavelength[oTable.m_nCount - 1];
    double vMin = std::numeric_limits<double>::max();
    double vMax = 0.0;
    if (m_eAxis == SD_AXIS_EXCITATION) {
        for (QString strHeader : qAsConst(m_lstColumnHeader)) {
            if (!toDigitalFilter(strHeader))
                continue;
            vMin = std::min(vMin, strHeader.toDouble());
            vMax = std::max(vMax, strHeader.toDouble());
        }
    } else {
        for (QString strHeader : qAsConst(m_lstRowHeader)) {
            if (m_eAxis == SD_AXIS_EMISSION)
                toDigitalFilter(strHeader);
            vMin = std::min(vMin, strHeader.toDouble());
            vMax = std::max(vMax, strHeader.toDouble());
        }
    }
    oOut.Reset(m_lstSelected.size(), 3);
    for (int k = 0; k < m_lstSelected.size(); ++k) {
        const double v = (m_eAxis == SD_AXIS_EXCITATION ? m_lstSelected.at(k).first : m_lstSelected.at(k).second).toDouble();
        // A header of one value maps every key to the table's start instead of dividing by zero.
        const double dWavelength = vMax > vMin ? (v - vMin) * (wMax - wMin) / (vMax - vMin) + wMin : wMin;
        double r = 0.0, g = 0.0, b = 0.0;
        if (std::isfinite(dWavelength))
            oTable.getRGBresponse(dWavelength, r, g, b);
        oOut[k][0] = r;
        oOut[k][1] = g;
        oOut[k][2] = b;
    }
    return true;
}

bool CHXSSpumVyre::createPseudoColorImage()
{
    if (!buildImageCube())
        return false;
    VTNT::Matrix<double> oColors;
    getColorResponseMatrix(oColors);
    try {
        if (!m_oImageCube.renderColorImage(oColors)) {
            hxunmix::logEntry(QStringLiteral("SpumVyre: size mismatch in createPseudoColorImage()!"), hxunmix::LogWarning);
            return false;
        }
    } catch (...) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: failed to create pseudo color image!"), hxunmix::LogWarning);
        return false;
    }
    return true;
}

void CHXSSpumVyre::onUpdateImageCubeRGB()
{
    if (!m_pCompositeWnd || !m_pConsoleWnd)
        return;
    QImage oImage = m_pCompositeWnd->getRGBImage().scaled(m_oImageCube.m_nWidth, m_oImageCube.m_nHeight,
                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pConsoleWnd->setImageCubeImage(&oImage);
}
