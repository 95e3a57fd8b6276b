#pragma once
/// \brief The solver widget of the fluorescence NNLS plug-in (`QTOMNNLS`).
///
/// Owns the solver's 27 parameters (a grid of labelled editors built from a fixed table), maps
/// the measured images of the selected sequence onto the subject's surface as photon densities
/// (with measurement weights when "Apply Weight:" is on), samples them, runs one
/// `QTOM_Core_NNLS` per reconstruction and hands back the result rows and the source voxels. The
/// palette drives it from its analysis thread; the steps that touch editors or the window are
/// carried out on the GUI thread while the analysis thread waits. What the weights need of the
/// sequence (each image's dynamic range and saturation flags, the saturation level) is handed
/// over by the palette before the run, so the weights never look at the active window; the
/// conversion of radiance back to counts reads it for itself, on the GUI thread.

#include "tomosolver/ParamGridSpacedForm.h"

#include "weights/QTOMMeasurementWeights.h"

#include "hxrecon3d/solver/ReconGUIParameter.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <vector>

class QKeyEvent;
class QLayout;

class QTOMNNLS : public ReconstructionBase {
    Q_OBJECT
    /// The measurement weights go into the solve ("WeightIsAppliedToRecon"); the palette reads it.
    Q_PROPERTY(bool weightApplied MEMBER m_bWeightApplied)
public:
    explicit QTOMNNLS(QWidget* pParent = nullptr, Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~QTOMNNLS() override;

    void init() override;
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& weights,
                        CHXSSequenceWindow* pWindow) override;
    using ReconstructionBase::reconstruct;
    bool mapPhotonDensity() override;
    bool setupGUIParamsters() override;
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override;
    void saveAnalysisParamsToXML(CPLXMLWriter* pWriter, const QString& strTag) override;
    bool readAnalysisParamsFromXML(CPLXMLReader* pReader, const QString& strType) override;
    void getNumberofSampleNodeFromImage(std::vector<int>& counts) override;
    void setSideViewsEnabled(bool bEnabled) override;
    /// Emits `_changeOpacity(60)`.
    void update3Dview();
    using ReconstructionBase::update3Dview;

    bool getSamples(std::vector<std::vector<float>>& densities, bool bSameCount);
    QString getGUIParameterValue(const QString& strName) const;
    /// The weights of the mapped counts (see QTOMMeasurementWeights); false without the
    /// sequence's image facts or with input the rule cannot use.
    bool calculateMeasurementWeightUsingRawPixelCount(EDISPLAYUNIT eUnit);
    /// Radiance samples back to camera counts with the calibration ratio and the filter
    /// transmission of each image's acquisition in the active sequence window (read there on the
    /// GUI thread, and only for the radiance unit); every count 0 unless the mapping unit is
    /// radiance. False, with \a counts untouched, when no sequence window is active.
    bool convertRadianceToCounts(std::vector<std::vector<float>> radiance, std::vector<std::vector<float>>& counts);
    static void clearLayout(QLayout* pLayout, bool bDeleteWidgets);

    bool isRunning() const { return m_bRunning.load(); }

    Ui_BTOMARTParams m_oUi;
    std::vector<std::vector<SampledVertices>> m_vSampledVertices;
    QMap<QString, ReconGUIParameter> m_mapParameters;
    bool m_bWeightApplied = true;

    // Mapped counts of the last view and what the weights need of the sequence's images.
    std::vector<CILImage*> m_vLuminCountImgs_Calibrated;
    std::vector<CILImage*> m_vTransmissionCountImgs_Calibrated;
    std::vector<std::vector<float>> m_vLuminCount_Calibrated;
    std::vector<std::vector<float>> m_vTransmissionCount_Calibrated;
    std::vector<QTOMWeightImage> m_vWeightImages;
    /// The camera saturation level when the first acquisition's record names none.
    static constexpr float kDefaultSaturationLevel = 65525.0f;

    /// Per image of the last sampling, the count of samples taken.
    std::vector<int> m_vSampleCounts;

public slots:
    bool validateGUIParameters();
    void updateParameterValue();
    void updateCheckedValue(int nState);
    void onRestoreDefaultBtnClicked();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    /// Runs \a f on the GUI thread and waits for it; false when it did not run because the run
    /// was asked to stop first.
    template <class F>
    bool onGuiThread(F f);
    void buildParameters();

    std::atomic<bool> m_bRunning{false};
    float m_fReducedChi2 = 0.0f;
    float m_fDampReductionResult = 0.0f;
    int m_nExcSkipResult = 0;
};
