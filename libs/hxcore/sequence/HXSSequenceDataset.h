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

    // ---- 3D scene, shared by the image windows of the member datasets -------------------------
    /// The scene graph of the sequence, made on first use with its subject surface ("3DMesh"),
    /// source volume ("3DVolume") and the other standard nodes.
    C3DSGManager* get3DSGManager();
    /// The scene graph exists and holds at least one 3D ROI (the graph is not made for asking).
    bool has3DROI() const;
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

    // ---- What the image views use (HXSSequenceDatasetViews.cpp) -------------------------------
    /// The click numbers listed in the sequence record, in order.
    QStringList getClickNumbers() const;
    /// The datasets were opened together as a group rather than acquired as a sequence.
    bool isLoadedAsAGroup() const { return m_bLoadedAsAGroup; }
    void setLoadedAsAGroup(bool bGroup) { m_bLoadedAsAGroup = bGroup; }
    /// Kinds of the acquisitions the sequence holds (from the members' image sections).
    bool isXraySequence() const;
    bool isLuminescentSequence() const;
    bool isFluorescentSequence() const;
    /// The colour table of the sequence's display settings.
    int getGraphControlColorTable() const { return m_oToolInfo.m_sImageAdjust.nColorTable; }
    /// Gives every member the crop rectangle (fractions, each pair ordered); a non-zero rectangle
    /// switches each member's crop box on and has its views rebuild the rectangle, an all-zero one
    /// clears the rectangle and switches the box off. Open views repaint.
    void applyCropToSequence(tag_hxscord rect);
    /// Every member's ROIs are sorted from left to right.
    bool hasSortedROIsInSequence() const;
    /// Sorts the ROIs of every member from left to right.
    void sortROIsInSequence();
    // ---- Loading (the application's sequence loader drives these) -----------------------------
    /// Reads "<folder>SequenceInfo.txt" (the folder ends with "/"); true when a registered sequence
    /// has the record's identifier (case-sensitive), which goes to \a pstrSequenceID. With no
    /// sequence registered: false, and the identifier is not handed back.
    static bool isLoadedSequenceInfo(const QString& strFolder, QString* pstrSequenceID);
    /// Reads the sequence record at \a strPath, its graph-control defaults and its stored 3D ROIs.
    ESTATUS loadSequenceDataset(QString strPath, downloaded_save_data* pDownloadInfo);
    /// Loads (or adopts a loaded stand-alone) dataset of one click of the sequence folder and
    /// attaches it to the sequence and its window; the argument receives the click number under
    /// which it joined. 71 for an empty click number or a missing click folder.
    ESTATUS loadDatasetsToSequenceWindow(QString& strClickNumber);
    /// Rewrites the record's click list from the members.
    void updateLoadedDatasetList();
    void setSequenceInfoLoaded(bool bLoaded) { m_bSequenceInfoLoaded = bLoaded; }
    bool isSequenceInfoLoaded() const { return m_bSequenceInfoLoaded; }
    void setSequenceLoadSuccess(bool bSuccess) { m_bLoadSuccess = bSuccess; }
    bool getSequenceLoadSuccess() const { return m_bLoadSuccess; }
    /// Click folders that the record lists.
    int getNumOfDatasets() const { return m_oSequenceInfo.getNumDatasets(); }
    QString getDatasetPath(int nIndex) const { return m_oSequenceInfo.getDatasetPath(nIndex); }
    QString getSequenceInfoPath() const { return m_oSequenceInfo.getSequenceInfoPath(); }
    /// Reads the record's "Graph Controls" section, adding it with default values when missing.
    ESTATUS loadDefaultsFromGraphControlSection();
    /// The sequence is being written by an acquisition (its record lies in a "TempSequence" folder).
    bool isDatasetAcquisitionInProgress() const;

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
    bool m_bLoadedAsAGroup = false;
    bool m_b3DSceneOnly = false;
    bool m_bSequenceInfoLoaded = false;
    bool m_bLoadSuccess = false;
    QStringList m_lstInitialClicks;
    bool m_bRefreshInitialClicks = true;
    downloaded_save_data* m_pDownloadInfo = nullptr;
    std::shared_ptr<S3DSceneState> m_p3DState;

    static QList<CHXSSequenceDataset*> m_oSequencesList;
};
