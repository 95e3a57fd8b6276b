#pragma once
/// \brief The base of every analysis that a palette runs on a worker thread (`CAnalysis2DBase`):
/// the sequence under analysis, the optical data chosen for it, whether results exist and the
/// name lists of a restored result.
///
/// Result states: none, computed (`m_bResultsComputed`, the solver widget holds the result) and
/// restored (`m_bResultsLoaded`, the analysis holds it); never both. `run()` executes on the
/// analysis thread, everything else on the GUI thread before the start or after the end.

#include "hxanalysis_export.h"
#include "hxanalysis/analysis/HXThread.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSSequenceDataset;
class CILImage;
class ReconstructionBase;

class HXANALYSIS_EXPORT CAnalysis2DBase : public HXThread {
public:
    CAnalysis2DBase();
    ~CAnalysis2DBase() override;

    /// The thread body: the driver's doReconstruction(). Whatever it throws is caught and logged
    /// as an error; the run then has no results.
    void run() override;
    /// Asks the run and its solver (m_p3DRecon) to stop; the solver checks inside its passes.
    void requestStop() override;
    virtual void doReconstruction() = 0;
    /// Drivers that only keep the sequence may call this body (it returns true).
    virtual bool loadSequence(CHXSSequenceDataset* pSequence) = 0;
    /// Clears both result flags.
    virtual void reset();
    virtual void saveAnalysisResults(QWidget* pParent, QString strPath) = 0;
    /// 0 here; `maximum` is left as it is.
    virtual float computeDynamicRange(CHXSDataset* pDataset, float& fMaximum);

    void setSequenceDataset(CHXSSequenceDataset* pSequence);
    /// Null once the sequence object no longer exists.
    CHXSSequenceDataset* getSequenceDataset() const;

    /// The dynamic range of a calibrated image for the data preview: the smallest of peak ÷ 2000,
    /// the counts equivalent binning² × (peak ÷ calibration × exposure) × transmission ÷
    /// (spread × 5) and 200. \a fPeak receives the largest non-zero pixel.
    static float computeDynamicRange(CILImage& oImage, float fFilterTransmission, float fCameraCalibration,
                                     float fExposure, float fBinning, float fSpread, float& fPeak);

    ReconstructionBase* m_p3DRecon = nullptr;
    QString m_strTissueDatabase;
    QString m_strSourceDatabase;
    bool m_bResultsComputed = false;
    bool m_bResultsLoaded = false;
    int m_nImageCount = 0;
    QStringList m_strWaveFilterNames;
    QStringList m_strClickNumbers;
    QStringList m_strResultNames;
    QStringList m_strResultValues;
    QPointer<CHXSSequenceDataset> m_pSequence;
};

inline bool CAnalysis2DBase::loadSequence(CHXSSequenceDataset* /*pSequence*/)
{
    return true;
}
