#pragma once
/// \brief The in-memory model of one sequence of acquisitions (`CHXSSequenceDataset`).
///
/// An ordered set of datasets that the user opens together, with the sequence record
/// ("SequenceInfo.txt") and its own tool-palette state. The class keeps the registry of loaded
/// sequences (raw pointers, never owned). A sequence does not own its member datasets (the
/// sequence window does); each member points back to it.

#include "hxcore_export.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/plugin/HXSToolInfo.h"
#include "hxformats/common/HXSTypes.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class C3DMesh;
class C3DSGManager;
class C3DVolume;
class CHXSDataset;
struct S3DSceneState;

class HXCORE_EXPORT CHXSSequenceDataset : public QObject {
    Q_OBJECT

public:
    CHXSSequenceDataset();
    ~CHXSSequenceDataset() override;

    // ---- Registry of loaded sequences ---------------------------------------------------------
    static bool addDataset(CHXSSequenceDataset* pSequence);
    static bool removeDataset(CHXSSequenceDataset* pSequence);
    static QList<CHXSSequenceDataset*> loadedSequences();
    static int getSequenceCount();
    static CHXSSequenceDataset* getSequenceDataset(unsigned int nIndex);
    /// The first registered sequence whose identifier equals \a strID ignoring case.
    static CHXSSequenceDataset* getSequenceDataset(QString strID);
    static QStringList loadedSequenceList();

    // ---- Member datasets ----------------------------------------------------------------------
    bool addDataset(CHXSDataset* pDataset);
    bool removeDataset(CHXSDataset* pDataset);
    bool contains(CHXSDataset* pDataset) const;
    int findDataset(CHXSDataset* pDataset) const;
    CHXSDataset* getDataset(int nIndex) const;
    /// The first member whose click number equals \a strClickNumber ignoring case.
    CHXSDataset* getDataset(QString strClickNumber) const;
    QList<CHXSDataset*> getDatasets() const { return m_lstDatasets; }
    int getDatasetCount() const { return m_lstDatasets.count(); }

    // ---- Record, flags and tool state ---------------------------------------------------------
    CPLSequenceInfo* getSequenceInfo() { return &m_oSequenceInfo; }
    QString getSequenceID();
    QString getSequenceName() { return getSequenceID(); }
    CHXSToolInfo* getToolInfo() { return &m_oToolInfo; }
    SImageAdjust* getImageAdjust() { return m_oToolInfo.getImageAdjust(); }
    void setActiveUnit(tag_edisplayunit eUnit) { m_eActiveUnit = eUnit; }
    tag_edisplayunit getActiveUnit() const { return m_eActiveUnit; }
    bool isDownloaded() const { return m_pDownloadInfo != nullptr; }
    downloaded_save_data* getDownloadInfo() { return m_pDownloadInfo; }
    /// Keeps the sequence's own copy of a download record.
    void setDownloadInfo(const downloaded_save_data* pInfo);
    /// No member holds a "luminescent image" or "x-ray image" section.
    bool isPhotoOnlySequence() const { return m_bPhotoOnly; }
    /// Recomputes the sequence kinds from the member datasets.
    void updateSequenceType();
    /// Sets the modified flag and enables or disables the application's "Save" action with it.
    void setModified(bool bModified);
    bool isModified() const { return m_bModified; }
    /// The sequence holds only a 3D scene and no images (set by whoever builds the sequence).
    bool is3DSceneOnlySequence() const { return m_b3DSceneOnly; }
    void set3DSceneOnlySequence(bool b3DSceneOnly) { m_b3DSceneOnly = b3DSceneOnly; }

    /// Kinds of data a sequence holds, as its loader finds them; the tool palette chooses its
    /// palettes by them.
    struct SSequenceKinds {
        bool bSpecUnmix = false;     ///< spectral unmixing (or Vyre) sequence
        bool bLuminescent = false;   ///< luminescence data
        bool bFluorescent = false;   ///< fluorescence data
        bool bTransFluorescent = false; ///< fluorescence data acquired in transillumination
        bool bPhotoReused = false;   ///< one photograph reused for all clicks
        bool bStructureOnly = false; ///< structure (surface) data only
        bool bLoadedAsGroup = false; ///< "Loaded as group" is "YES"
        bool bCT = false;            ///< a CT acquisition section names CT data
        bool bKaltraOrvex = false;   ///< the instrument model with the spectral options
        bool bHX43Forward = false;   ///< written by product version 4.3 or later
    };
    void setSequenceKinds(const SSequenceKinds& oKinds) { m_oKinds = oKinds; }
    bool isSpecUnmixSequence() const { return m_oKinds.bSpecUnmix; }
    bool isLuminescentSequence() const { return m_oKinds.bLuminescent; }
    bool isFluorescentSequence() const { return m_oKinds.bFluorescent; }
    bool isTransFluorescentSequence() const { return m_oKinds.bTransFluorescent; }
    bool isPhotoReusedSequence() const { return m_oKinds.bPhotoReused; }
    bool isStructureOnlySequence() const { return m_oKinds.bStructureOnly; }
    bool isLoadedAsAGroup() const { return m_oKinds.bLoadedAsGroup; }
    /// With false: the sequence (not loaded as a group) has CT data.
    bool isCTSequence(bool bLoadedAsGroup) const { return m_oKinds.bCT && m_oKinds.bLoadedAsGroup == bLoadedAsGroup; }
    bool isKaltraOrvexSequence() const { return m_oKinds.bKaltraOrvex; }
    bool isHX4_3ForwardData() const { return m_oKinds.bHX43Forward && !m_oKinds.bLoadedAsGroup; }

    // ---- 3D scene, shared by the image windows of the member datasets -------------------------
    /// The scene graph of the sequence, made on first use with its subject surface ("3DMesh"),
    /// source volume ("3DVolume") and the other standard nodes.
    C3DSGManager* get3DSGManager();
    C3DMesh* get3DMesh();
    C3DVolume* get3DVolume();
    /// Copy the given object into the "3DMesh" or "3DVolume" node.
    void update3DMesh(C3DMesh& oMesh);
    void update3DVolume(C3DVolume& oVolume);
    /// Keeps a copy of the current "3DMesh" as the backup mesh.
    void setBackMesh();
    C3DMesh* getBackMesh();
    /// Keeps a copy of \a oVolume as the unprocessed voxels.
    void setOriginalVoxels(C3DVolume& oVolume);
    C3DVolume* getOriginalVoxels();
    /// Clears the surface-topography and luminescence-tomography results: the subject surface's
    /// data, the photon densities, the volume and the registration matrices.
    void clearSLA_BTOM_AnalysisResults();
    int getRegistrationMatrixCount() const;
    /// Registration matrices in a text mesh file come with the mesh files of the 3D scene model;
    /// both answer false until then (logged).
    bool saveRegistrationMatrices(const char* pszPath);
    bool loadRegistrationMatrices(const char* pszPath);

signals:
    void updateOnChangeSequence();
    void informSequenceChanged(CHXSSequenceDataset* pSequence);
    void notifyRoiProWndOnAddDeletedataset();
    void informDatasetRemoved(CHXSDataset* pDataset);
    void signalUpdateImgAdjustLayoutTools(SLayoutControl* pLayout);
    void updateSpumProperties(CHXSSequenceDataset* pSequence);
    void sequencePropertyChanged(CHXSSequenceDataset* pSequence);
    void saveExistingAnalysisResult();
    void sequenceEditFinished();
    void need3DMeshForReconstruction();
    void removeInValid3DMesh(QString message);

private:
    tag_edisplayunit m_eActiveUnit = HXS_UNIT_COUNTS;
    bool m_bUseCurrentColor = true;
    bool m_bModified = false;
    CPLSequenceInfo m_oSequenceInfo;
    QList<CHXSDataset*> m_lstDatasets;
    QMap<QString, QString> m_mapFolders;
    CHXSToolInfo m_oToolInfo;
    bool m_bPhotoOnly = false;
    bool m_b3DSceneOnly = false;
    SSequenceKinds m_oKinds;
    downloaded_save_data* m_pDownloadInfo = nullptr;
    std::shared_ptr<S3DSceneState> m_p3DState;

    static QList<CHXSSequenceDataset*> m_oSequencesList;
};
