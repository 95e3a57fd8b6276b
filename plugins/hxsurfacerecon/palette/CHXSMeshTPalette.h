#pragma once
/// \brief The "Surface Topography" palette (`CHXSMeshTPalette`): makes the subject's surface
/// mesh of the current sequence from one structured-light view or from the sequence's CT volume,
/// smooths, decimates and refines it, and saves, lists, loads, renames and deletes it as surface
/// results ("SURFACE.txt" in the sequence's "XML" folder, one file per result in
/// "SFMESHResults").
///
/// The palette works on one sequence at a time (`m_strSequenceID`, compared without regard to
/// letter case). Surface generation and smoothing set the results tab control's result-modified
/// flag; saving, loading and every answer to the save question clear it.

#include "ct/VolumeThreshold.h"
#include "stitching/GridTypes.h"
#include "structuredlight/SLModule.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include "ui_CHXSMeshTPalette.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

class CHXSDataset;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class C3DMesh;
class C3DVolumeData;
class CHXSChildWindow;
class QKeyEvent;

/// "Nude Mouse,Fur Mouse,Phantom" and "Dorsal,Ventral": the subject and orientation lists.
extern const char* const Object_Type;
extern const char* const Orientation;

class CHXSMeshTPalette : public CHXSBasePalette, public Ui_CHXSMeshTPalette {
    Q_OBJECT

public:
    CHXSMeshTPalette(QWidget* pParent = nullptr, const char* pszName = nullptr,
                     Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~CHXSMeshTPalette() override;

    void init() override;
    virtual void updateStartButtonStatus(bool bEnable);
    virtual void updateSurfacePalette(CHXSSequenceDataset* pSequence);
    virtual bool askToSaveExistingResults(bool bOfferCancel);
    virtual void clear_MeshResults();
    virtual void disableResultsTab(bool) {}
    virtual void setVolumeThresholdBar(int nValue);
    virtual void lockSLMeshGenData(bool bLock);
    virtual bool getSLMeshParams(SSLAParamsTabData& oParams);
    virtual void setSLMeshParams(SSLAParamsTabData& oParams);
    /// Hands a finished view to the multi-view stitching: the view's surface grid, with the band
    /// of rows \a dFirstValidRow to \a dLastValidRow, goes into \a pGrids when the view has a
    /// reconstruction that yields one, and its angle of view, as a whole number of degrees, into
    /// \a pAngles in either case.
    virtual void addGridAndViewAngleToLists(QList<VdGridData<double>>* pGrids, QList<int32_t>* pAngles, CSLModule* pView,
                                            double dFirstValidRow, double dLastValidRow);
    virtual void destory();
    virtual bool saveResultsForSequence(QString strSequenceId);
    virtual bool saveSLADataToXML(QString strPath);
    virtual bool loadMeshDataFromXML(QString strPath);

    /// The subject index of a subject text in `Object_Type`; 0 for a text not in the list.
    static int subjectTypeOf(const QString& strText);
    /// The path averaging size the spin box value stands for: 9 for "Auto" (1).
    static int pathAveragingSize(int nSpinValue);
    /// The palette's saved results ("SURFACE.txt", "SFMESHResults") in the "XML" folder \a strXmlFolder.
    static CHXResultIndex resultIndex(const QString& strXmlFolder);
    /// The result file of an index entry: "SFMESHResults/<one plain name>" whose path stays inside
    /// \a strXmlFolder; empty for any other text.
    static QString safeResultPath(const QString& strXmlFolder, const QString& strFileName);

    bool m_bResultNameEdited = false;
    QStringList m_oResultNamesList;
    bool m_bAutoResultName = false;
    QString m_strSequenceID;
    CSLModule m_oSLModule;
    QString m_strSmoothIterations;
    QString m_strSmoothFactor;
    int m_iEditedResultIndex = 0;
    int m_iLastKey = -1;
    /// The advanced dock floating, as tall as its rows need and inside the palette's screen.
    void showAdvancedDock();
    QHash<QString, VolumeThrsholdDataTable> m_oVolumeThresholdTables;
    QHash<QString, DataStatusOnTrack> m_oDataStatusOnTrack;
    unsigned char* m_pSavedVolumeColorTable = nullptr;
    bool m_bThresholdSliderPressed = false;
    bool m_bThresholdPreviewShown = false;
    unsigned char* m_pSavedSliceColorTable = nullptr;
    /// The sequence validity the plug-in reads to show or hide the palette.
    bool m_bSequenceValid = false;
    /// Mirrors the results tab control's result-modified flag, which has no reader.
    bool m_bResultModified = false;
    /// Set each time a generation puts a new surface into the sequence's scene.
    bool m_bSurfaceMade = false;
    /// The script file of each CT subject item, in item order.
    QStringList m_lstCTScripts;
    /// The subject surface's visibility before a threshold preview hid it, given back after it.
    bool m_bMeshShownBeforePreview = true;
    bool m_bMeshHiddenForPreview = false;

signals:
    void signalDisplay3DSource();

public slots:
    virtual void onClickCreateMesh();
    virtual void onClickVolumeDataIsoMesh();
    virtual void onClickMeshSmoothing(int nLevel);
    void onDatasetChanged(CHXSDataset* pDataset) override;
    void onSequenceChanged(CHXSSequenceDataset* pSequenceDataset) override;
    virtual void onClicksurfaceChxbox();
    virtual void onSLAUnwrapSpinBoxvalueChanged(int iValue);
    virtual void onClickRestoreMesh();
    void onClickResultsSave() override;
    virtual void onClickResultsDelete(bool bConfirm = true);
    void onClickResultsLoad() override;
    void onSequenceAdded(CHXSSequenceDataset* pSeqDataset) override;
    void onSequenceRemoved(CHXSSequenceDataset* pSeqDataset) override;
    virtual void showStructLightOpt(bool display);
    virtual void updateSurfacePalette();
    virtual void advanced_mode_options(bool opt);
    virtual void onChangeResultsName(const QString& str);
    void keyPressEvent(QKeyEvent* event) override;
    bool renameSelectedResult();
    virtual void onClickMeshDecimate();
    virtual void onClickMeshRefine();
    virtual void onAdvancdClicked();
    virtual void setSequenceValidity(bool bValid);
    virtual bool askToSaveExistingResults();
    virtual void onThresholdBarChanged(int);
    virtual void onThresholdSpinBoxChanged(int);
    virtual void onCTsurfaceObjectChanged(int);
    virtual void on3DVolumeThresholdChanged(int);
    virtual void onThresholdSliderReleased();
    virtual void onThresholdSliderPressed();
    void leaveEvent(QEvent* levent) override;
    virtual void onShowVolumeThresholdCheckboxClicked(bool bChecked);
    virtual void onSurfaceThresholdReset();
    virtual void onNeed3DMeshForReconstruction();
    virtual void onRemoveInValid3DMesh(QString message);
    virtual void updatePaletteValidity();

protected slots:
    virtual void languageChange();

public:
    /// Alt: the advanced dock, hidden, is shown floating beside the palette; shown, it is hidden.
    void toggleAdvancedDock();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void setResultModified(bool bModified);
    void fillCTSubjects();
    void applyAdvancedOption();
    void preselectSubject(CHXSDataset* pDataset);
    /// Puts a finished view's mesh into the sequence; true when it replaced the sequence's mesh.
    bool applyViewMesh(CSLModule& oModule, CHXSSequenceDataset* pSequence);
    /// The colour of face set 0 of a surface, kept before a new surface replaces it.
    struct SurfaceColour {
        float aRgb[3] = {0.0f, 0.0f, 0.0f};
        bool bValid = false;
    };
    static SurfaceColour surfaceColourOf(C3DMesh* pMesh);
    /// The colour of a surface that has just replaced the window's shown one: the colour the user
    /// chose for the window's surface stays, otherwise the 3D view preferences' surface colour.
    static void colourNewSurface(CHXSChildWindow* pWindow, C3DMesh* pMesh, const SurfaceColour& oBefore);
    /// Lets the slice views of the window draw the sections of its new surface.
    static void showSurfaceSections(CHXSSequenceWindow* pWindow, C3DMesh* pMesh);
    void finishCreation(CHXSSequenceDataset* pSequence, bool bMeshReplaced);
    void announceSceneChange();
    QString xmlFolderOf(CHXSSequenceDataset* pSequence) const;
    // The CT page (MeshPaletteCT.cpp).
    C3DVolumeData* ctVolumeNode(CHXSSequenceDataset* pSequence) const;
    void showHounsfieldText(CHXSSequenceDataset* pSequence, int nThreshold);
    void hideMeshForPreview(CHXSSequenceDataset* pSequence);
    void showMeshAfterPreview(CHXSSequenceDataset* pSequence);
    void saveVolumeColorTable(C3DVolumeData* pNode);
    void restorePreview(CHXSSequenceDataset* pSequence);
    void trackThreshold(int nValue);
    /// A new threshold from the slider or the spin box: the preview is drawn, and ended again
    /// unless "Show" is on.
    void previewThreshold(int nValue);
    void restoreTrackedSubject(CHXSSequenceDataset* pSequence, C3DVolumeData* pNode);
    bool runSubjectScript(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, int nThreshold,
                          std::vector<unsigned char>& vecVoxels, int aDims[3], double aSpacing[3]);
    void applyCTMesh(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, C3DVolumeData* pNode,
                     IA3D::mesh& oMesh);
};
