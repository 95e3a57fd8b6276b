#pragma once
/// \brief Base of every solver widget: the parameter form a solver plug-in hands to its palette.
///
/// The palette places the widget in its stacked widget and drives a run through the virtual
/// operations below, on its analysis thread: `setupGUIParamsters`, `set3DMesh`,
/// `mapPhotonDensity`, `reconstruct`, then `getResultsOutput` and `getSourceVolume`. The base
/// holds what every solver shares: the subject surface, the reconstruction input (created and
/// owned by the widget), the selected-sequence record, the measured and simulated photon
/// densities, the result voxel grid and the result figures.

#include "hxrecon3d_export.h"

#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include "vtnt/vtnt_array1d.h"
#include "hxformats/common/HXSTypes.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <QDialog>
#include <QList>
#include <QMap>

#include <atomic>
#include <memory>
#include <vector>

class C3DMesh;
class C3DVolume;
class CHXSSequenceWindow;
class CILImage;
class CPLXMLReader;
class CPLXMLWriter;

class HXRECON3D_EXPORT ReconstructionBase : public QDialog {
    Q_OBJECT
public:
    explicit ReconstructionBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ReconstructionBase() override;

    /// Builds the parameter table and form and creates the reconstruction input.
    virtual void init() = 0;
    /// Runs a reconstruction on two photon-density sets (measured values and weights).
    virtual ESTATUS reconstruct(std::vector<std::vector<float>>& first, std::vector<std::vector<float>>& second,
                                CHXSSequenceWindow* window);
    /// Runs a reconstruction on the measured photon densities; 0 on success.
    virtual ESTATUS reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window);
    virtual void update3Dview(CHXSSequenceWindow* window);
    /// Maps the record's images onto the input's mesh, view by view (see the source).
    virtual bool mapPhotonDensity();
    virtual bool setupGUIParamsters();
    /// Turns the result grid's active voxels into source voxels of \a volume; an empty grid
    /// leaves it unchanged.
    virtual void getSourceVolume(C3DVolume& volume);
    virtual void getResultsOutput(QStringList& names, QStringList& values);
    virtual void saveAnalysisParamsToXML(CPLXMLWriter* writer, const QString& element);
    virtual bool readAnalysisParamsFromXML(CPLXMLReader* reader, const QString& element);
    virtual void setMappingImageType(EDISPLAYUNIT unit);
    /// Marks (1) every point of the surface visible in one of the views (angles in radians)
    /// whose normal is within \a limit degrees of the viewing direction; a limit of 90 marks
    /// every visible point.
    virtual void generateVerticeIndexByAnglelimitsofSimulation(std::vector<double>& angles, std::vector<char>& marks,
                                                               double limit);
    virtual void getNumberofSampleNodeFromImage(std::vector<int>& counts);
    virtual void setSideViewsEnabled(bool bEnabled);
    /// Releases a previous run's data; the widgets override it.
    virtual void freeMemory();

    /// Converts the scene mesh into the solvers' surface (and the input's mesh when an input is
    /// set); throws the QString "3D Mesh doesn't have vertices or mesh converting errors..." when
    /// the result has no points.
    bool set3DMesh(C3DMesh* mesh);

    /// Fills the iso-surface code's two shared 3 × 3 × 3 kernels.
    static void initKernalVoxel();

    /// Asks a running reconstruction to end early; any thread may call it. The solvers check it
    /// between their passes and sweeps and end the run as failed; a new run clears it first.
    void requestStop() { m_bStopRequested.store(true); }
    void clearStopRequest() { m_bStopRequested.store(false); }
    bool isStopRequested() const { return m_bStopRequested.load(); }
    /// The flag itself, for numeric code that checks it without knowing the widget.
    const std::atomic<bool>* stopFlag() const { return &m_bStopRequested; }

signals:
    void _update3Dview();
    void _changeOpacity(int level);

public:
    std::vector<std::vector<float>> m_vSimulatedPhotonDensity;
    IA3D::mesh m_oIAMesh;
    Recon3DInfo* m_pReconInfo = nullptr; ///< created and owned by the widget
    SelectedSeqInfo m_oSelectedSeqInfo;
    std::vector<std::vector<float>> m_vMeasuredPhotonDensity;
    std::vector<std::vector<float>> m_vWorkingSet1;
    VTNT::Array1D<double> m_oWorkingArray;
    std::vector<std::vector<float>> m_vMeasurementWeight;
    /// One dynamic range per image of the fluorescence runs, in image order: the palette empties
    /// it when it hands its selection to the data preview (1000 for each image that the solver's
    /// measurement weights judge), and every run's input assembly appends the range of each
    /// candidate image; the measurement weights read the first entries.
    QList<float> m_lstDynamicRanges;
    std::vector<CILImage*> m_vWorkingImages1; ///< not owned
    std::vector<CILImage*> m_vWorkingImages2; ///< not owned
    std::vector<std::vector<float>> m_vWorkingSet2;
    std::vector<std::vector<float>> m_vWorkingSet3;
    std::vector<std::vector<float>> m_vWorkingSet4;
    std::vector<std::vector<float>> m_vWorkingSet5;
    bool m_bWorkingFlag = true;
    /// Whether the input assembly adds the two count images of each click; on for every widget
    /// unless its solver clears it.
    bool m_bUseCountImages = true;
    std::unique_ptr<QList<int>> m_pWorkingList;
    fVolumeGrid m_oResultGrid; ///< the widgets copy the core's result into it
    float m_fChi2 = 0.0f;
    float m_fDampReduction = 100.0f;
    int32_t m_nReserved = 0;
    QString m_strMethodName;

private:
    std::atomic<bool> m_bStopRequested{false};
};
