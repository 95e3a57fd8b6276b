#pragma once
/// \brief The base of the three-dimensional reconstruction drivers (`CAnalysis3DBase`): the
/// solver widget, the subject's surface mesh, the registration matrices, the data-preview
/// parameters and the per-image photon-density maps, with the operations that check the input of
/// a run, restore a saved result, put a result into the sequence window's 3D scene as the source
/// "Original" and export it.

#include "hxanalysis_export.h"
#include "hxanalysis/analysis/Analysis2DBase.h"
#include "hxanalysis/results/SAnalysisBase.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxrecon3d/preview/DataPreviewToReconParams.h"

#include <QHash>
#include <QMap>
#include <QPointer>

#include <vector>

class C3DMesh;
class C3DVolume;
class CHXSSequenceWindow;
class CPLXMLReader;
class CPLXMLWriter;


class HXANALYSIS_EXPORT CAnalysis3DBase : public CAnalysis2DBase {
public:
    CAnalysis3DBase();
    ~CAnalysis3DBase() override;

    /// Also forgets the names and the image count of a restored result.
    void reset() override;
    /// The dynamic range of the dataset's luminescent radiance image: its maximum ÷ its minimum
    /// (0 without a working luminescent image, calibration, or a minimum above 0).
    float computeDynamicRange(CHXSDataset* pDataset, float& fMaximum) override;
    using CAnalysis2DBase::computeDynamicRange;
    /// Checks and records the input of a run; the first missing input is logged as an error and
    /// gives false with nothing changed.
    virtual bool loadData(C3DMesh* pMesh, QMap<int, _SFMatrix>* pMatrices, QString strTissue, QString strSource);
    /// Puts the computed or restored result into the 3D scene of \a pWindow (see the source).
    virtual bool applyAnalysisResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool bFlag,
                                      int nValue);
    /// Restores a result from raw arrays of \a nCount images (each at least the mesh's vertex
    /// count long); nothing without a mesh or images.
    virtual void loadAnalysisResults(C3DMesh* pMesh, float** ppMeasured, float** ppSimulated, int nCount,
                                     QStringList& lstWaveFilterNames, QStringList& lstClickNumbers,
                                     const QStringList& lstResultNames, const QStringList& lstResultValues);
    /// Restores a result from a saved record; nothing for a null record. Maps of the record
    /// shorter than the mesh are not taken (logged) and at most as many maps as the record holds.
    virtual void loadAnalysisResults(SAnalysisBase* pRecord, C3DMesh* pMesh);
    virtual void getResultsOutput(QStringList& lstNames, QStringList& lstValues) = 0;
    virtual void getSelectedClickNumbers(QStringList& lstClickNumbers) = 0;
    /// Base version: saves nothing and logs that the mesh is invalid.
    virtual void save3DSurfaceMesh(QWidget* pParent, QString strPath);
    /// Writes the computed source volume as "sourcevolume.xsc" in \a strFolder (asking before it
    /// replaces a file); a failed write is logged as an error and leaves any old file as it was.
    virtual void saveSourceVolume(QWidget* pParent, QString strFolder);
    virtual void saveOptimizedFitparameters(QWidget* pParent, QString strPath) = 0;
    /// Base version: the fluorescence driver saves no maps.
    virtual void savePhotonDensityMaps(QWidget* pParent, QString strPath);
    virtual void exportPhotonDensityMaps2CSV(QWidget* pParent, QString strPath) = 0;
    /// Writes the measurement of the whole source volume of \a pWindow as seven CSV lines.
    virtual bool exportVoxels2CSV(QWidget* pWindow, QString strPath, QString strLabel);
    /// Refines the volume for display by 1 ÷ \a fStep in each direction and smooths it.
    virtual void interpolateSourceVoxels(C3DVolume* pVolume, IA3D::mesh& oSurface, IA3D::mesh_utils::viewinfo& oView,
                                         float fStep);
    /// Keeps \a pWidget as the solver widget when it is one; anything else changes nothing.
    virtual void setup3DreconPointer(QObject* pWidget);
    virtual void saveAnalysisParamsToXML(CPLXMLWriter* pWriter, const QString& strTag);
    virtual bool readAnalysisParamsFromXML(CPLXMLReader* pReader, const QString& strTag);
    virtual bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bFlag, int nValue) = 0;
    /// Gives the surface's palette the colours of this analysis's maps before the maps are put on
    /// the surface, so that its vertices are coloured through it; false (here) leaves the surface
    /// the colours set after the maps.
    virtual bool prepareSurfacePalette(C3DMesh& oMesh);

    /// The solver's source volume of a computed run into \a oVolume; false without one.
    bool get3DVolume(C3DVolume& oVolume);
    /// The scene mesh, or the solver's surface when the scene mesh is gone.
    bool get3DMesh(C3DMesh& oMesh);
    C3DMesh* get3DMesh();
    void setParamsFromDatapreview(DataPreviewToReconParams* pParams);
    /// The first median-filter entry of the data-preview parameters is above 0.
    bool isMedianFilterOn() const;
    /// Reads "key = value" lines of a parameter text file into \a values; false when it cannot
    /// be opened.
    static bool readParameterFromFile(QString& strPath, QHash<QString, QString>& values);
    /// The interpolation step the display uses for a voxel size: 0.25 from 1 on, 0.5 from 0.5 on,
    /// 0 (none) below.
    static float interpolationStep(float fVoxelSize);

    QPointer<ReconstructionBase> m_p3DReconGuard;
    QPointer<C3DMesh> m_p3DMesh;
    std::vector<std::vector<float> > m_oMeasuredMaps;
    std::vector<std::vector<float> > m_oSimulatedMaps;
    QMap<int, _SFMatrix>* m_pRegMatrices = nullptr;
    DataPreviewToReconParams m_oDataPreviewParams;

private:
    void restoreCommon(C3DMesh* pMesh);
};
