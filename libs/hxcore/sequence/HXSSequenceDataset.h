#pragma once
/// \brief The in-memory model of one sequence of acquisitions (`CHXSSequenceDataset`).
///
/// An ordered set of datasets that the user opens together, with the sequence record
/// ("SequenceInfo.txt") and its own tool-palette state. The class keeps the registry of loaded
/// sequences (raw pointers, never owned). A sequence does not own its member datasets (the
/// sequence window does); each member points back to it.

#include "hxcore_export.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/common/HXSTypes.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QVector>

#include <memory>

class C3DMesh;
class C3DObject;
class C3DSGManager;
class C3DSource;
class C3DVolume;
class CHXSDataset;
class CILImage;
struct S3DSceneState;

/// The well-plate quantification settings of a sequence, filled and read by the fluorescence
/// tomography palette; the sequence only holds them.
struct CWPQuantData {
    QString WellPlateName;
    QString SequenceName;
    QString MeasureType;
    QString ExWavelength;
    QString EmWavelength;
    QString ExtinctionCoeff;
    QString QuantificationFactor;
};

/// One registration matrix of a view angle: 16 single-precision numbers in stored order.
struct _SFMatrix {
    float m[16] = {0.0f};
};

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
    /// The sequence of the data window activated last (null after an image window).
    static void setActiveSequence(CHXSSequenceDataset* pSequence) { m_pActiveSequence = pSequence; }
    static CHXSSequenceDataset* getActiveSequence() { return m_pActiveSequence; }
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
    CHXSDataset* operator[](unsigned int nIndex) const;
    /// The first member whose click number equals \a strClickNumber ignoring case.
    CHXSDataset* getDataset(QString strClickNumber) const;
    QList<CHXSDataset*> getDatasets() const { return m_lstDatasets; }
    int getDatasetCount() const { return m_lstDatasets.count(); }

    // ---- Record, flags and tool state ---------------------------------------------------------
    CPLSequenceInfo* getSequenceInfo() { return &m_oSequenceInfo; }
    void setSequenceInfoPath(QString strFolder) { m_oSequenceInfo.setSequenceInfoPath(strFolder); }
    QStringList getSeqClicksList() const { return getClickNumbers(); }
    QStringList getInitialLoadedClicks() const { return m_lstInitialClicks; }
    QStringList getRetiredClickList() const { return m_lstRetiredClicks; }
    QStringList getSortedClickNumbersList() const { return m_lstSortedClicks; }
    void setSortedClickNumbersList(QStringList lstClicks) { m_lstSortedClicks = lstClicks; }
    QStringList getLoadedVolumetricData() const { return m_lstVolumetricData; }
    void setLoadedVolumetricData(QStringList lstFiles) { m_lstVolumetricData = lstFiles; }
    void setUseCurrentColor(bool bUse) { m_bUseCurrentColor = bUse; }
    bool getUseCurrentColor() const { return m_bUseCurrentColor; }
    void setDatasetAcquired(bool bAcquired) { m_bJustAcquired = bAcquired; }
    bool isDatasetAcquired() const { return m_bJustAcquired; }
    void setSpectralResultFilesModified(bool bModified) { m_bSpectralResultsModified = bModified; }
    bool areSpectralResultFilesModified() const { return m_bSpectralResultsModified; }
    void setBTOMResultFilesModified(bool bModified) { m_bBTOMResultsModified = bModified; }
    bool areBTOMResultFilesModified() const { return m_bBTOMResultsModified; }
    /// Range mode of the sequence's colour scale: 0 automatic, 1 full, 2 manual.
    int getRangeMode() const { return m_nRangeMode; }
    void setRangeMode(int nMode) { m_nRangeMode = nMode; }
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
    // ---- Kinds (HXSSequenceDatasetKinds.cpp) ---------------------------------------------------
    /// Recomputes the kind flags from the member datasets, lets the window update its ROI tool
    /// states and emits sequencePropertyChanged.
    void updateSequenceType();
    bool isMultiViewSequence() const { return m_bMultiView; }
    bool isKaltraOrvexSequence() const { return m_bKaltraOrvex; }
    bool isKaltraOrvexCTSequence() const { return m_bKaltraOrvexCT; }
    /// Every dataset comes from the 3D instrument model (its "System Configuration" names
    /// "Kaltra-3D"); false for a sequence without datasets.
    bool isKaltra3DSequence() const { return m_bKaltra3D; }
    bool isFluorescentSequence() const { return m_bFluorescent; }
    bool isLuminescentSequence() const { return m_bLuminescent; }
    bool isXraySequence() const { return m_bXray; }
    /// Spectral unmixing; a dynamic-contrast series counts as one too.
    bool isSpecUnmixSequence() const;
    /// Sets or clears the spectral flag (a sequence found unfit for unmixing loses it).
    void setSpecUnmixSequence(bool bSpectral) { m_bSpecUnmix = bSpectral; }
    bool isTransIlluminationSequence() const { return m_bTransIllumination; }
    /// At least two members with a luminescent image carry a filter wavelength (an emission or
    /// excitation filter text of three or more digits), and not every member comes from a
    /// multi-view system.
    bool isMultiWavelengthSequence() const { return m_bMultiWavelength; }
    bool isTransFluorescentSequence() const { return m_bTransFluorescent; }
    bool isImageMathResultSequence() const { return m_bImageMathResult; }
    /// No member holds a "luminescent image" or "x-ray image" section.
    bool isPhotoOnlySequence() const { return m_bPhotoOnly; }
    bool isLuminescentOnlySequence() const { return m_bLuminescentOnly; }
    bool isXrayOnlySequence() const { return m_bXrayOnly; }
    bool isStructureOnlySequence() const { return m_bStructureOnly; }
    bool isPhotoReusedSequence() const { return m_bPhotoReused; }
    bool isMouseTraySequence() const { return m_bMouseTray; }
    bool isTransIllumOverviewResultSequence() const;
    bool isVyreSequence() const;
    bool isHX4_3ForwardData() const;
    bool isCTSequence(bool bCheckFile) const;
    bool isCarreloSequence() const;
    bool isSLASequence() const;
    bool isSideViewMirrorEnabled() const;
    /// Sets the modified flag and enables or disables the application's "Save" action with it.
    void setModified(bool bModified);
    bool isModified() const { return m_bModified; }

    // ---- Editing (HXSSequenceDatasetEdit.cpp) -------------------------------------------------
    /// Splits a click number into its base and suffix (see splitClickNumberSuffix).
    static QString removeClickNumberSuffix(QString strClickNumber, QString& strSuffix);
    /// Adds a copy of a browsed click; \a strClickNumber comes back changed when a new number
    /// had to be made.
    bool copySelectedBrowsedClick(QString& strClickNumber, QString strBrowsedFolder);
    /// Takes a click out of the sequence (its folder stays); true when it was a member.
    bool retireSelectedClick(QString strClickNumber, int nUnused);
    void setSequenceDatasetName(QString strName);
    ESTATUS addClickNumbersSection();
    /// Rebuilds the list of click folders of the sequence folder that are not members.
    void createRetiredDatasetFolderNameList();
    /// Brings the record's click lists and "Sequence" section in line with the members; 34 when
    /// a needed section is missing.
    ESTATUS updateClickNumbersAndSequenceSection();
    /// Moves a click one place earlier (\a bUp) or later.
    void rearrangeDataset(QString strClickNumber, bool bUp);
    void addRestoreResult(QString strKey, QString strValue);
    /// The folder recorded for that click number (exact match); empty when none.
    QString getDatasetFolderPath(QString strClickNumber) const { return m_mapFolders.value(strClickNumber); }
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
    /// Copies the backup mesh (keeping the current face colour) into the "3DMesh" node.
    C3DMesh* restoreMesh();
    C3DVolume* setInterpolatedVoxels(C3DVolume& oVolume);
    C3DVolume* getInterpolatedVoxels();
    C3DVolume* getOriginalVoxles() { return getOriginalVoxels(); }
    QList<C3DObject*> get3DSource();
    /// The given sources become the ones shown in 3D (the scene graph owns them afterwards).
    void update3DSource(QList<C3DSource*>& lstSources);
    /// Empties the source power backup, then keeps each source's power under its name (a later
    /// source of the same name replaces the earlier value).
    void set3DSourcePowerBkp(QList<C3DObject*> lstSources);
    /// The power kept under \a strKey; 0 when none.
    float get3DSourcePower(QString& strKey) const;
    /// The well-plate quantification settings (read and written by the tomography palette).
    CWPQuantData m_oWPQuantData;

    // ---- Registration matrices (HXSSequenceDatasetRegistration.cpp) --------------------------
    int getRegistrationMatrixCount() const { return m_mapRegistration.count(); }
    QMap<int, _SFMatrix> getRegistrationMatrices() const { return m_mapRegistration; }
    void setRegistrationMatrix(int nViewAngle, const _SFMatrix& oMatrix) { m_mapRegistration.insert(nViewAngle, oMatrix); }
    /// Appends the matrices to a text mesh file that was just written; true also without
    /// matrices (nothing appended).
    bool saveRegistrationMatrices(const char* pszPath);
    bool saveRegistrationMatrices(const QString& strPath);
    /// Replaces the matrices by those after the mesh of a text mesh file; unchanged on failure.
    bool loadRegistrationMatrices(const char* pszPath);
    bool loadRegistrationMatrices(const QString& strPath);

    // ---- Queries on the members' records (HXSSequenceDatasetQueries.cpp) ---------------------
    QStringList getWavelengths(bool bWithUnit, bool bIncludeOpen, QStringList* plstClickNumbers);
    QStringList getApplicableConvUnits();
    bool isCherenkovIsotopeInData(QString& strIsotope);
    bool calculateDecayCorrectFactor_CherenkovData(QVector<QString> vecClickNumbers, double dHalfLife,
                                                   QVector<double>& vecFactors);
    bool isValidDistinctTransilluminationCounts();

    // ---- What the image views use (HXSSequenceDatasetViews.cpp) -------------------------------
    /// The click numbers listed in the sequence record, in order.
    QStringList getClickNumbers() const;
    /// The datasets were opened together as a group rather than acquired as a sequence.
    /// Set by whoever builds the sequence, or "Loaded as group" "YES" in the record's "Sequence".
    bool isLoadedAsAGroup() const;
    void setLoadedAsAGroup(bool bGroup) { m_bLoadedAsAGroup = bGroup; }
    /// Kinds of the acquisitions the sequence holds (from the members' image sections).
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
    /// Copies the named ROIs of each source dataset into \a pTarget; 18 when the target belongs
    /// to no sequence.
    ESTATUS copyROIsAcrossDatasets(CHXSDataset* pTarget, QList<CHXSDataset*> lstSources, QStringList lstNames);
    /// The image of the type from the first member whose field of view and rotation equal those
    /// of \a pDataset.
    CILImage* getEquivalentImageFromSequence(CHXSDataset* pDataset, tag_eimagetype eType);
    QStringList getAllSLAClicks() const;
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
    /// Reorders the members to the given click order (a permutation of the members' click
    /// numbers, ignoring case; anything else changes nothing).
    void updateChangedSequence(QStringList lstClickNumbers);
    bool isAssociatedClick(QString& strClickNumber, bool* pbLoaded);
    /// Creates the 3D ROIs of the "ROIs" section of a sectioned file in the sequence's scene.
    void load3DROIsFromFile(QString& strPath);
    /// Writes the sequence's 3D ROIs as a sectioned file; the writer's status.
    ESTATUS save3DROIsToFile(QString& strPath);
    /// Puts the 3D ROIs into the record's "ROIs" section.
    void save3DROIData();
    /// Adapts the tool state's layout and image-adjust records to the sequence's kind.
    void updateToolPaletteforSequence();
    void setSequenceInfoLoaded(bool bLoaded) { m_bSequenceInfoLoaded = bLoaded; }
    bool isSequenceInfoLoaded() const { return m_bSequenceInfoLoaded; }
    void setSequenceLoadSuccess(bool bSuccess) { m_bLoadSuccess = bSuccess; }
    bool getSequenceLoadSuccess() const { return m_bLoadSuccess; }
    /// Click folders that the record lists.
    int getNumOfDatasets() const { return m_oSequenceInfo.getNumDatasets(); }
    QString getDatasetPath(int nIndex) const { return m_oSequenceInfo.getDatasetPath(nIndex); }
    QString getSequenceInfoPath() const { return m_oSequenceInfo.getSequenceInfoPath(); }
    // ---- Graph controls (HXSSequenceDatasetGraphControls.cpp) ---------------------------------
    /// Makes sure the "Graph Controls" section and its keys exist, then reads them into the
    /// image-adjust record and the active unit; 49 when the section cannot be had.
    ESTATUS loadDefaultsFromGraphControlSection();
    ESTATUS addGraphControlsSection();
    /// Writes the image-adjust settings and unit back into the section; 34 without it.
    ESTATUS overwriteGraphControlsSection();
    /// Whether an acquisition is writing into the sequence; no acquisition runs in this program,
    /// so it stays false.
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

public:
    void signalUpdateSpumProperties() { emit updateSpumProperties(this); }
    void signalSaveExistingAnalysisReult() { emit saveExistingAnalysisResult(); }
    void signalSequenceEditFinished() { emit sequenceEditFinished(); }
    void signalUpdateSequenceInPalettes() { emit updateOnChangeSequence(); }
    void signalRemoveInValid3DMesh(QString message) { emit removeInValid3DMesh(message); }

private:
    ESTATUS applyGraphControlSection(CPLSection* pSection);
    tag_edisplayunit m_eActiveUnit = HXS_UNIT_COUNTS;
    bool m_bUseCurrentColor = true;
    bool m_bModified = false;
    bool m_bJustAcquired = false;
    bool m_bAcquisitionInProgress = false;
    CPLSequenceInfo m_oSequenceInfo;
    QList<CHXSDataset*> m_lstDatasets;
    QMap<QString, QString> m_mapFolders;
    CHXSToolInfo m_oToolInfo;
    QStringList m_lstRetiredClicks;
    QStringList m_lstSortedClicks;
    QStringList m_lstVolumetricData;
    QMap<int, _SFMatrix> m_mapRegistration;
    int m_nRangeMode = 0;
    // Kind flags, recomputed by updateSequenceType.
    bool m_bMultiView = false;
    bool m_bKaltraOrvex = false;
    bool m_bKaltraOrvexCT = false;
    bool m_bKaltra3D = false;
    bool m_bFluorescent = false;
    bool m_bLuminescent = false;
    bool m_bXray = false;
    bool m_bSpecUnmix = false;
    bool m_bTransIllumination = false;
    bool m_bMultiWavelength = false;
    bool m_bTransFluorescent = false;
    bool m_bImageMathResult = false;
    bool m_bPhotoOnly = false;
    bool m_bLuminescentOnly = false;
    bool m_bXrayOnly = false;
    bool m_bStructureOnly = false;
    bool m_bPhotoReused = false;
    bool m_bMouseTray = false;
    bool m_bSpectralResultsModified = false;
    bool m_bBTOMResultsModified = false;
    bool m_bLoadedAsAGroup = false;
    bool m_b3DSceneOnly = false;
    bool m_bSequenceInfoLoaded = false;
    bool m_bLoadSuccess = true;
    QStringList m_lstInitialClicks;
    bool m_bRefreshInitialClicks = true;
    downloaded_save_data* m_pDownloadInfo = nullptr;
    std::shared_ptr<S3DSceneState> m_p3DState;

    static QList<CHXSSequenceDataset*> m_oSequencesList;
    static CHXSSequenceDataset* m_pActiveSequence;
};
