/*
 * Runs a reconstruction supplied by a subclass on a worker thread and turns whatever it throws
 * into a log entry. A stop request goes to the thread first and then to the solver, if one is
 * attached. The two result flags are shared with the subclasses, which set them when a result
 * exists; the code here just clears them.
 */
#include "hxanalysis/analysis/Analysis2DBase.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"

#include <algorithm>
#include <exception>

CAnalysis2DBase::CAnalysis2DBase() = default;

CAnalysis2DBase::~CAnalysis2DBase() = default;

void CAnalysis2DBase::requestStop()
{
    HXThread::requestStop();
    if (m_p3DRecon)
        m_p3DRecon->requestStop();
}

void CAnalysis2DBase::run()
{
    // An exception must not leave the thread: the run ends without results instead.
    try {
        doReconstruction();
        // Success leaves the flag alone, so doReconstruction() has to set m_bResultsComputed
        // itself. The line after the handlers is reached only when something was thrown.
        return;
    } catch (const QString& strError) {
        postLogEntry(QStringLiteral("Reconstruction failed: ") + strError, 3);
    } catch (const std::exception& oError) {
        postLogEntry(QStringLiteral("Reconstruction failed: ") + QString::fromLocal8Bit(oError.what()), 3);
    } catch (...) {
        postLogEntry(QStringLiteral("Reconstruction failed with an unknown error."), 3);
    }
    m_bResultsComputed = false;
}

void CAnalysis2DBase::reset()
{
    m_bResultsComputed = false;
    m_bResultsLoaded = false;
}

float CAnalysis2DBase::computeDynamicRange(CHXSDataset* /*pDataset*/, float& /*fMaximum*/)
{
    return 0.0f;
}

void CAnalysis2DBase::setSequenceDataset(CHXSSequenceDataset* pSequence)
{
    m_pSequence = pSequence;
}

CHXSSequenceDataset* CAnalysis2DBase::getSequenceDataset() const
{
    return m_pSequence.data();
}

float CAnalysis2DBase::computeDynamicRange(CILImage& oImage, float fFilterTransmission, float fCameraCalibration,
                                           float fExposure, float fBinning, float fSpread, float& fPeak)
{
    fPeak = static_cast<float>(oImage.getNonZeroMax());
    // Peak 10000, calibration 2, exposure 0.01, binning 4, transmission 1 and spread 10 give 16 ×
    // 50 = 800, then 800 ÷ 50 = 16 counts. Peak ÷ 2000 is 5, so 5 is returned.
    const float fNumerator = fBinning * fBinning * (fPeak / fCameraCalibration * fExposure) * fFilterTransmission;
    const float fCounts = static_cast<float>(double(fNumerator) / double(fSpread * 5.0f));
    return std::min({fPeak / 2000.0f, fCounts, 200.0f});
}
