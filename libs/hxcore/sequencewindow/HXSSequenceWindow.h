#pragma once
/// \brief The data window of one sequence (`CHXSSequenceWindow`).
///
/// The workspace creates one sequence window per loaded sequence and records the pair in the
/// class-wide map from sequence to window, which `getSequenceWindow` reads; the window removes its
/// pair when it is destroyed. The window owns its sequence and the sequence's datasets. It shows
/// the sequence by its name and lists the sequence's datasets; the image windows of its datasets
/// are opened from it. An image window of one of its datasets is only hidden when the user closes
/// it, until the sequence window itself closes.

#include "hxcore_export.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/view3d/C3DTrackball.h"
#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QIcon>

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class CHXImageInfoEdit;
class CHXSDataset;
class CHXSImageWindow;
class CHXSImageView;
class CROIBase;
class CROIManager;
class CHXSSequenceDataset;
class CHXSSequenceView;
class CHXSTextTag;
class CILImage;
class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTextBrowser;
struct tagSColorbar;
struct tagSThumbnailImage;
class QStackedWidget;
class QTabWidget;
class QToolBar;

/// One tab of a sequence window: the view it shows, its control strip (the tab's page) and the
/// widget shown in the stacked widget instead of the view, if any.
struct SSequenceTab {
    QWidget* pView = nullptr;
    QWidget* pTabPage = nullptr;
    QWidget* pToolWidget = nullptr;
};

/// Additional state kept with one frame of a 3D animation.
struct SAddnFrameAttributes {
    bool m_bVolumeShown = false; ///< the multimodality volume node "GLVolume" is displayed
    bool m_bExtraFlag = false;   ///< copied with the frame, read by nothing
    int m_iExtraValue = 0;       ///< copied with the frame, read by nothing
};

/// One frame of a key-frame animation of the 3D view: camera rotation and translation, the time
/// of the frame, whether it is a key frame, the organs' visibility by name, the window's complete
/// 3D controls and the additional state; copied member by member.
struct SSpKeyFrameAttributes {
    SSpKeyFrameAttributes() = default;
    /// Copies the rotation, translation, time, controls and additional state (null pointers give
    /// the defaults); not a key frame, no organ visibility.
    SSpKeyFrameAttributes(unitquaternion oRotation, Vec3f oTranslation, double dTimeStamp,
                          tag_s3Dcontrols* pControls, SAddnFrameAttributes* pAddn)
        : m_oRotation(oRotation), m_oTranslation(oTranslation), m_dTimeStamp(dTimeStamp)
    {
        if (pControls)
            m_s3DControls = *pControls;
        if (pAddn)
            m_sAddnAttributes = *pAddn;
    }
    SSpKeyFrameAttributes(const SSpKeyFrameAttributes&) = default;
    SSpKeyFrameAttributes& operator=(const SSpKeyFrameAttributes&) = default;
    virtual ~SSpKeyFrameAttributes() = default;

    unitquaternion m_oRotation;
    Vec3f m_oTranslation;
    double m_dTimeStamp = 0.0;
    bool m_bKeyFrame = false;
    QMap<QString, bool> m_oOrgansVisibility;
    tag_s3Dcontrols m_s3DControls;
    SAddnFrameAttributes m_sAddnAttributes;
};
Q_DECLARE_METATYPE(SSpKeyFrameAttributes)

/// The key-frame animation state of one sequence: its key frames by name, the 3D view state
/// saved before the first key frame, frames per second, duration in seconds, frame factor and
/// the time-scale position in percent.
struct sSeqKeyFrameAttributes {
    sSeqKeyFrameAttributes() = default;
    sSeqKeyFrameAttributes(const QMap<QString, SSpKeyFrameAttributes>& oKeyFrames,
                           const SSpKeyFrameAttributes& sSaved3DViewState, int iFramesPerSecond, int iDuration,
                           int iFrameFactor, int iTimeScale)
        : m_oKeyFrames(oKeyFrames), m_sSaved3DViewState(sSaved3DViewState), m_iFramesPerSecond(iFramesPerSecond),
          m_iDuration(iDuration), m_iFrameFactor(iFrameFactor), m_iTimeScale(iTimeScale)
    {
    }

    QMap<QString, SSpKeyFrameAttributes> m_oKeyFrames;
    SSpKeyFrameAttributes m_sSaved3DViewState;
    int m_iFramesPerSecond = 10;
    int m_iDuration = 5;
    int m_iFrameFactor = 1;
    int m_iTimeScale = 0;
};

class HXCORE_EXPORT CHXSSequenceWindow : public CHXSChildWindow {
    Q_OBJECT

public:
    CHXSSequenceWindow(CHXSSequenceDataset* pSequence, QWidget* pParent, const char* pszName, Qt::WindowFlags flags);
    ~CHXSSequenceWindow() override;

    // ---- Registry -----------------------------------------------------------------------------
    /// The window registered for the sequence, or null (also for a null sequence).
    static CHXSSequenceWindow* getSequenceWindow(CHXSSequenceDataset* pSequence);
    static QMap<CHXSSequenceDataset*, CHXSSequenceWindow*>& getSequenceDatasetWndMap() { return m_oSeqDatasetWindowMap; }
    /// Open image windows of the datasets of all sequences; with \a bVisibleOnly those not hidden.
    static int getImageWindowCount(bool bVisibleOnly);
    /// Class-wide map from sequence to the window that shows it; the workspace fills it.
    static QMap<CHXSSequenceDataset*, CHXSSequenceWindow*> m_oSeqDatasetWindowMap;

    // ---- Window ---------------------------------------------------------------------------------
    bool getIsSequenceWindow() const override { return true; }
    CHXSSequenceDataset* getSequenceDataset() override { return m_pSequence; }
    // The sequence's tool state and 3D scene objects (HXSSequenceWindow3D.cpp), so that the data
    // window's 3D file commands and controls act on the sequence.
    CHXSToolInfo* getToolInfo() override;
    C3DSGManager* get3DSGManager() override;
    C3DMesh* get3DMesh() override;
    C3DVolume* get3DVolume() override;
    QString getWindowCaption() override;
    /// The sequence's flag (false without a sequence).
    void set3DSceneOnlySequence(bool bOnly);
    bool is3DSceneOnlySequence() const;
    void enableUnits(bool bEnable) override;
    void setCurrentQuantification(QString strName) { m_strCurrentQuantification = strName; }
    QString getCurrentQuantification() const { return m_strCurrentQuantification; }
    // ---- Tabs ---------------------------------------------------------------------------------
    /// Adds a tab showing \a pView (or \a pToolWidget in the stacked widget when given) with
    /// \a pTabPage as its control strip, at \a nIndex (negative: at the end). Tab and page
    /// indices stay equal.
    void addTabWidget(QWidget* pView, QWidget* pTabPage, QWidget* pToolWidget, const QIcon& oIcon, QString strName,
                      int nIndex, bool bMakeCurrent);
    /// Text of the current tab; a null text without tabs.
    QString getCurrentTabName() const;
    /// The same for callers that hold the window as a data window.
    QString getCurrentTabName() override { return static_cast<const CHXSSequenceWindow*>(this)->getCurrentTabName(); }
    /// Makes the first tab of that text (ignoring case) current; false when there is none.
    bool setActiveTab(QString strName);
    /// Takes the tab of that name out; its widgets are unparented, never deleted (their owner,
    /// usually a plug-in, keeps them).
    void removeTabWidget(const QString& strTabName);
    SSequenceTab* getTab(const QString& strName) const { return m_mapTabs.value(strName, nullptr); }
    QTabWidget* getTabWidget() const { return m_pTabWidget; }
    QStackedWidget* getStackedWidget() const { return m_pStackedWidget; }
    QToolBar* getToolBar() const { return m_pToolBar; }
    void updateForVexaDataset();
    /// Rebuilds the export button's menu: "Complete Images" and one entry per subject ROI name of
    /// the members; no menu (a click exports the graphics) in the film-strip layout or without
    /// subject ROIs.
    void populateExportMenu();
    void updateSequenceView() override;
    /// An image-math result in radiant efficiency switches the window to that unit.
    void updateSequenceUnit() override;
    /// Hands the sequence's ROI-tools record to the palette.
    void setROIToolStates();
    /// Asks the tool palette to bring itself up to date for this window.
    void displayToolPalette() { emit updateToolPalette(); }
    void updateDatabase() { emit signalUpdateDatabase(); }
    /// Whether the first member's lens-distortion correction is on.
    bool onCheckLensDistortionStatus();
    /// Adaptive fluorescent background subtraction for every member, with the first member's
    /// background image; switches itself off when the first member has none.
    void onCheckAdaptiveFluorescentBackgroundSubtraction(bool bOn) override;
    /// Lens-distortion correction for every member; the sequence becomes modified.
    void onCheckLensDistortionCorrection(bool bOn) override;
    /// Whether the acquisition record of \a pDataset gives a multi-view angle in an image section.
    static bool isVexaDataset(CHXSDataset* pDataset);
    /// The corrections and binning controls the palettes offer for the sequence.
    void updateCorrectionsFiltersToolsStates();
    /// Applies a unit (0 to 3; other values change nothing) to one member.
    void changeDatasetUnit(tag_edisplayunit eUnit, CHXSDataset* pDataset);
    /// Applies the unit of item \a nIndex to one member and its thumbnail; the common range
    /// follows the thumbnails' new values.
    void onSelChangeUnitType(int nIndex, CHXSDataset* pDataset);
    /// Set while the window itself changes the unit: the next settings pass applies the unit.
    void setUnitsUpdating(bool bUpdating) { m_bUnitsUpdating = bUpdating; }
    bool isUnitsUpdating() const { return m_bUnitsUpdating; }
    // ---- Thumbnails (HXSSequenceWindowView.cpp) ---------------------------------------------------
    /// The thumbnail view of the "Sequence View" tab.
    CHXSSequenceView* getSequenceView() const { return m_pSequenceView; }
    /// The thumbnail container (label editor, information box and view), made once.
    QWidget* createSequenceView(QWidget* pParent);
    /// Hands the colour bar and the two tags to the view; false without sequence or view.
    bool setupSequenceView();
    /// Places the colour bar, the units tag and the min/max tag in the view's colour-bar strip.
    void setColorBarAndMinMaxTagPositons();
    /// Hands the click-number order of the current sort type to the sequence and the view.
    void updateSortedClickNumbersList();
    /// Adds a dataset's thumbnail (an overlay where the dataset has one): 0; 34 for a null
    /// dataset, no thumbnail, or, while loading, an overlay whose blend buffer is not ready.
    ESTATUS addThumbnailImage(CHXSDataset* pDataset);
    /// Takes the thumbnail of a dataset out of the view: 0; 34 for a null dataset, 37 when the
    /// view has no thumbnail for it.
    ESTATUS removeThumbnailImage(CHXSDataset* pDataset);
    /// Exchanges the thumbnails at two positions.
    void swapThumbnails(int nFirst, int nSecond);
    /// Applies the sequence's display settings to one thumbnail; \a bQuiet keeps the adjust
    /// palette untold.
    void updateCurrentSettingsTo(tagSThumbnailImage* pRecord, bool bQuiet);
    /// Rebuilds a dataset's thumbnail from its current (corrected) photograph and x-ray image and
    /// applies the settings quietly; nothing without a thumbnail.
    void updateCurrentSettingsToThumbImage(CHXSDataset* pDataset, bool bQuiet);
    /// Hands the sequence's display settings to the image window of a member.
    void updateCurrentSettingsTo(CHXSDataset* pDataset);
    /// The same for the temporary window that draws the member's movie frame.
    void updateCurrentSettingsToExpImg(CHXSDataset* pDataset);
    /// Asks for the palettes when this is the active data window (not for the "3D View" tab).
    void showToolPalettes();
    tagSColorbar* getColorBar() const { return m_pColorBar; }
    CHXSTextTag* getUnitsTag() const { return m_pUnitsTag; }
    CHXSTextTag* getMinMaxTag() const { return m_pMinMaxTag; }
    QString getThumbnailSortType() const { return m_strThumbnailSortType; }
    /// Whether the thumbnails, as shown, already run in ascending acquisition time.
    bool isTimeSortedSequenceLoaded() const { return m_bTimeOrdered; }

    // ---- Labels (HXSSequenceWindowLabels.cpp) -------------------------------------------------------
    /// Refreshes fonts, colours, the label table and the details of the label strip; \a bReset
    /// takes the chosen labels again from the record's choices.
    void showImageLable(bool bReset) override;
    /// The labels chosen for the strip, in the order they were added.
    QStringList getSelectedLabels() const { return m_lstSelectedLabels; }
    QMenu* getLabelsMenu() const { return m_pLabelsMenu; }
    QMenu* getDisplayMenu() const { return m_pDisplayMenu; }
    /// The click numbers of the thumbnails, sorted when they belong to several users.
    QStringList createUserIdSortedClickNumbersList();

    // ---- Colour scale (HXSSequenceWindowDisplay.cpp) ------------------------------------------------
    /// The common range over the thumbnails: luminescent and gray (x-ray) pairs, 0 and 0 for a
    /// list without entries; the status of the last measurement (34 without sequence or view).
    ESTATUS getAggregateMinMax(float* pfLuminMin, float* pfLuminMax, bool bFull, float* pfGrayMin, float* pfGrayMax);
    /// Sets the display range of the luminescent layers (the given pair when common, else each
    /// image's own full or automatic range); 34 without sequence.
    ESTATUS doAutoLuminescentMinMax(float fMin, float fMax, bool bCommon, bool bFull);
    /// The same for x-ray thumbnails and every overlay's second layer.
    ESTATUS doAutoGrayMinMax(float fMin, float fMax, bool bCommon, bool bFull);
    /// The range shown for the common scale of the thumbnails (luminescent, else gray); false
    /// without sequence or view.
    bool getAggregateMinMax(double& dMin, double& dMax) override;
    /// Re-applies unit and every display setting of the sequence to all thumbnails.
    void updateCurrentSettingsToAllImages(bool bProgress);
    void onClickFullOption(bool bFull) override;
    void onClickAutoOption(bool bAuto) override;
    void onClickManualOption(bool bManual) override;
    void onValueChangeMaxSpinBox(float fValue) override;
    void onValueChangeMinSpinBox(float fValue) override;
    void onValueChangeBrightness(int nValue) override;
    void onValueChangeGamma(float fValue) override;
    void onValueChangeOpacity(int nValue) override;
    void onClickReverseCheckBox(bool bReverse) override;
    void onClickLogCheckBox(bool bLog) override;
    void onCheckColorBar(bool bShow) override;
    void onCheckColorMinMax(bool bShow) override;
    /// Switches between one colour scale per image (true) and the common one.
    void onClickIndividualOption(bool bIndividual) override;
    /// Takes a colour table and reversal for the sequence (and, with \a bToMembers, for every
    /// member with an open window).
    void updateColorSettingsToSequence(int nColorTable, bool bReversed, bool bToMembers);
    /// The colour-table type of a thumbnail kind (gray for photographs, references, structures).
    static int mapColorTableIndex(tag_eimagetype eType, int nIndex);
    /// "Hide" is enabled while a member window is open; with no image window open anywhere the
    /// graph windows are hidden too.
    void setHideButtonStatus();
    void set3DViewHideButtonStatus() {}

    // ---- 3D view (HXSSequenceWindow3D.cpp) ----------------------------------------------------
    // The "3D View" tab is built once, with its tool bar and scene, by the first create3DScene or
    // show3DView; queries never build it.
    /// Builds the "3D View" tab (not made current); the scene, or null without a sequence.
    C3DScene* create3DScene() override;
    /// Builds the tab when missing and makes it current.
    void show3DView() override;
    void update3DView() override;
    /// Whether the "3D View" tab is current and has its scene.
    bool is3DViewVisible() override;
    QString getDatasetPath() override;
    /// The 3D tool bar (the tab's page); counts the window among those with a 3D view.
    QWidget* create3DViewToolBar();
    /// The frame of the 3D tab: label strip and the splitter with the scene.
    QWidget* create3DView(QWidget* pParent);
    /// Sequence windows that have built a 3D tool bar.
    static int get3DViewSequenceCount() { return m_n3DViewSequenceCount; }
    /// Enables the synchronisation buttons of every sequence window that has one; the
    /// apply-to-all buttons only when enabling and not synchronised.
    static void setSynchronizationButtonEnable(bool bEnable);
    /// The sequence windows with a scene whose 3D view is shown (\a bAll), or only the active
    /// data window when it is such a window.
    static QList<CHXSSequenceWindow*> getSequenceWindowListWithVisible3DView(bool bAll);
    /// The transform tool's box colour (red, green and blue from 0 to 255, owned by the tool) when
    /// the active sequence window shows its 3D view and the scene's current tool is the transform
    /// tool; null otherwise.
    static const Vec3f* getTransformtoolRGBColor();
    QMap<QString, bool> getOrgansVisibilityMap() const { return m_mapOrgansVisibility; }
    void setOrgansVisibilityMap(QMap<QString, bool> mapVisibility) { m_mapOrgansVisibility = mapVisibility; }
    /// Emits update3DToolsPalette with a copy of the attributes.
    void signalUpdate3DToolsPalette(SSpKeyFrameAttributes oAttributes, bool bFlag);
    void setOriginalVoxels(C3DVolume& oVolume);
    void setInterpolatedVoxels(C3DVolume& oVolume);
    C3DVolume* getOriginalVoxles();
    C3DVolume* getInterpolatedVoxels();
    void set3DSourcePowerBkp(QList<C3DObject*> lstSources);
    float get3DSourcePower(QString& strKey);
    /// Smoothing or binning for the sequence and every member that differs; the thumbnails follow.
    void onSmoothingValueChanged(int nValue) override;
    void onBinningValueChanged(int nValue) override;
    QToolButton* get3DToolButton(const QString& strName) const;
    // ---- Control strip, units, layout and order (HXSSequenceWindowToolBar.cpp) --------------------
    /// The control strip of the "Sequence View" tab (the tab's page).
    QWidget* createSequenceViewToolBar();
    /// Refills the units box with the units that apply to the sequence.
    void setUnitCBContents();
    /// The units box's current text.
    QString getUnitsType() override;
    /// Whether the units box offers that unit (ignoring case).
    bool checkUnitsTypes(QString strUnit) override;
    /// Selects the unit's item (the last one when the box has fewer) and applies it; units
    /// outside 0 to 3 change nothing.
    void changeSeqWindowUnit(tag_edisplayunit eUnit);
    /// Refreshes the trans-illumination location box (from the preference the first time).
    void updateTransIllumLocation();
    /// Writes the sequence snapshot "<ID>.PNG" into the folder (the sequence's own when empty);
    /// false when nothing was written (the failure is logged).
    bool updateThumbnail(QString strFolder);
    QComboBox* getUnitsComboBox() const { return m_pUnitsCombo; }
    QMenu* getLayoutMenu() const { return m_pLayoutMenu; }
    QMenu* getSortMenu() const { return m_pSortMenu; }
    QMenu* getExportMenu() const { return m_pExportMenu; }
    QCheckBox* getTransIllumCheckBox() const { return m_pTransIllumCheckBox; }
    QToolButton* getMovieButton() const { return m_pMovieButton; }
    bool isVexa() const { return m_bVexa; }
    /// Brings the image window of a dataset of the sequence forward: 0, 24 when the sequence has no
    /// dataset of that click number.
    ESTATUS displayChildWindow(const QString& strClickNumber, bool bShow3DView = false);
    /// The same for the thumbnail at \a nIndex.
    ESTATUS displayChildWindow(int nIndex, bool bShow3DView = false);
    /// Opens the member windows of the click numbers in plain string order.
    void doShowWindows(QStringList lstClickNumbers, bool bShow3DView);
    /// Asks the application to hide the member window of that click number.
    void hideChildWindow(const QString& strClickNumber);
    void hideChildWindow(int nIndex);
    /// Whether the member's window exists and is shown or minimised.
    bool isImageWindowVisible(const QString& strClickNumber) const;
    bool isImageWindowVisible(int nIndex) const;
    /// Whether a tab of that text exists (ignoring case).
    bool isTabPresent(const QString& strName) const;
    /// Thumbnails may be dragged into a new order only in the "Default" sort.
    bool isThumbnailsRearrangementAllowed() const { return m_strThumbnailSortType == QLatin1String("Default"); }
    bool isLoading() override { return m_bLoading; }
    void onActivate() override;
    /// The sequence's image-adjust and layout tool states for the palettes.
    void setLayoutToolsStates();
    void onInitialUpdate();
    void fitToolStrip();
    /// Adds the sequence to the recently used files when the user keeps that list.
    void updateMRUList();

    // ---- Saving (HXSSequenceWindowSave.cpp) ------------------------------------------------------
    /// Saves the record when modified and every modified member; a new or just-acquired sequence
    /// goes through saveDatasetAs. The first failing status, 0 when all was written.
    ESTATUS saveDataset() override;
    /// Writes the sequence into a folder the user chooses (57 cancelled, 60 folder not made, 64
    /// not writable); only a complete save moves the sequence there.
    ESTATUS saveDatasetAs() override;
    /// Writes the record, every member and the result folders into \a strFolder; the first
    /// failing status (31 without members).
    ESTATUS saveSequenceDatasets(QString strFolder);
    /// Writes the record and every member as DICOM into a folder the user chooses, with the CT
    /// data and the snapshot; the first failing status (57 cancelled, 60, 64 as for save as).
    ESTATUS exportDicom() override;
    /// Writes each member's DICOM overlay "<click>Overlay.dcm" into a folder the user chooses;
    /// the folders of the sequence and its members do not change. The first failing status.
    ESTATUS overlayDicom() override;

    // ---- Exports (HXSSequenceWindowExport.cpp) ----------------------------------------------------
    /// The picture of the current tab (the thumbnails rendered, with the details above them when
    /// shown).
    QImage getPrintImage(bool bCut) override;
    /// Writes the picture of the current tab; ".dcm" (any case) as DICOM graphics. The writer's
    /// status.
    ESTATUS exportActiveImage(QString& strFileName, bool bCut) override;
    /// Writes the movie of the sequence: each member image, in click-number order, six frames at
    /// 25 frames a second. True only for a finished file of every frame.
    bool exportSpinMovie();
    /// Disables (false) or enables the window's controls during a long export.
    void changeUIControlsStatus(bool bEnable);
    /// Writes the subject-ROI images of the map into the export folder (asked for when unset).
    void exportSubjectROI(QMap<QString, QImage>* pImages, QString strROIName);
    QString getExportFolder() const { return m_strExportFolder; }

    // ---- ROIs (HXSSequenceWindowROI.cpp) ---------------------------------------------------------------
    // The ROI tools and the ROI Properties window act on the dataset of the active thumbnail (the one
    // last pressed); without one they do nothing. Removal, creation and the mirror photo mask act on
    // every dataset of the sequence.
    void updateLabelText(QString strText) override;
    void updateRotationAngle(double dValue) override;
    void updateLockPosition(bool bLock) override;
    void updateLockSize(bool bLock) override;
    void updateCenterXPosition(double dValue) override;
    void updateCenterYPosition(double dValue) override;
    void updateWidth(double dValue) override;
    void updateHeight(double dValue) override;
    void updateLineWidth(double dValue) override;
    void updateLineColor(QColor oColor) override;
    void updateSubClickNumber(QString& strValue) override;
    void updateSubROI(QString& strValue) override;
    void updateSubROIID(QString& strValue) override;
    void updateAssociatedSubROIID(QString& strValue) override;
    void updateSubLabel(QString& strValue) override;
    void updateBkgClickNumber(QString& strValue) override;
    void updateBkgROI(QString& strValue) override;
    void selectROIObject(QString strName) override;
    bool getROISelectionStatus() override;
    QString getSelectedROILabelText() override;
    QString getSelectedROIsAssociatedSubID() override;
    void getSubjectROIDetails(QString strName, QString& strFirst, QString& strSecond) override;
    /// Whether any dataset of the sequence has a selected ROI.
    bool getROISelStatusInSequence() override;
    /// Removes the named (or, with \a bSelected, the selected) ROIs from every dataset.
    void removeROIObjects(QString* pName, bool bSelected) override;
    /// Empties every dataset's ROI lists; one deletion notice for the sequence.
    void removeAllROIObjects() override;
    /// Removes the ROIs of one type code from every dataset; one deletion notice.
    void removeAllSpecificROIs(long lType) override;
    /// Makes \a nCount ROIs of a type in every dataset, inside the thumbnail square; mirror ROIs of a
    /// fluorescent sequence share the first dataset's photo mask.
    void createROIObjects(long lType, int nCount) override;
    /// Switches the mirror-ROI photo mask of every dataset; a mask that cannot be had switches it
    /// off for the whole sequence.
    void onMirrorROIPhotoMaskToggled(bool bOn) override;
    /// The units box follows the measurement state: 0 enables it for a sequence with units of its
    /// own and applies its unit when the text fits; 2 also selects the given unit.
    void setMeasurments(QString strUnit, QString strImageType, int nState, bool bEnable) override;
    /// The import button: enabled by subject ROIs, shown on an acquisition machine for tray data of
    /// the instrument that scans chips (the last dataset decides).
    void updateForScannedIDDataset() override;
    /// The automatic subject-ROI button: enabled with datasets, a photograph and no subject ROI.
    void updateAutoSubjectROIButton();
    QToolButton* getImportIDsButton() const { return m_pImportIDsButton; }
    QToolButton* getAutoSubjectROIsButton() const { return m_pAutoSubjectROIsButton; }

public slots:
    /// The picture of one member as its own window draws it at \a oSize (a temporary window).
    QImage getMovieExportImage(CHXSDataset* pDataset, QSize oSize);
    void onClickExportSpinMovie();
    void onClickExportButton();
    void onClickExportGraphics();
    /// The export menu's choice: "Complete Images" exports the graphics, a subject-ROI name the
    /// ROI's images.
    void signalExportGraphics(QAction* pAction);
    /// The image windows of the sequence's datasets are hidden with the window.
    void onClickHideButton();
    void displayChildWindow(CHXSImageWindow* pWindow);
    void onClickUsePrevColorChkBox();
    /// Shows (true) or hides the label strip; hiding writes the edited labels back.
    void onShowDetails(bool bShow);
    void onAboutToShowLabelMenu();
    void selectAllLabelItems();
    void clearLabelSelection();
    void onLabelSelectionChanged(QAction* pAction);
    void onAboutToShowDisplayLabelMenu();
    void selectAllLabelDisplay();
    void clearLabelDisplaySelection();
    void onDisplayLabelSelectionChanged(QAction* pAction);
    void updateThumbnail();
    void updateAllThumbnails();
    /// Labels the subject ROIs of every dataset with the scanned chip IDs, when there are enough.
    void onClickImportScannedChipIDButton();
    void onReceivedScannedChipID();
    /// Subject ROIs from the tray's fiducial marks in each photograph; "Auto All" when none shows them.
    void onClickAutoSubjectROIsButton();
    // 3D view tool bar (HXSSequenceWindow3D.cpp)
    void onClick3DViewInfoButton(bool bShow);
    void onSelectCamToolPopup(QAction* pAction);
    void onAxisButtonClicked();
    void onDrawPlanesButtonClicked();
    void onDrawBBoxButtonClicked();
    void onDrawGridButtonClicked();
    void onAutoRotateButtonClicked();
    void onMeasCursorsButtonClicked();
    void onMeasureVoxelButtonToggled(bool bOn);
    void onSelectViewModePopup(QAction* pAction);
    void update3DToolButtonsStates(S3DControls* pControls);
    void onSelectSourceTransferPopup(QAction* pAction);
    void onShowSourceTransferPopup();
    /// Checks or unchecks the auto-rotate button without running its handler.
    void setAnimationStatus(bool bOn);
    bool isAutoRotationOn();
    void onToggle3DAutoRotate();
    void onMenuSynchronize3DViewClicked();
    void onMenuApply3DViewtoAllClicked();
    void onMenuReset3DViewClicked();
    void onClick3DViewDisplayButton();
    void onClick3DViewHideButton();
    void onClickTransIllumOverviewButton();
    void setMouseTracking(bool bOn) override;
    void onTransformObjectChanged(QString strObject) override;
    /// The thumbnail view's text tags take the preference fonts; labels and layout follow.
    void onSignalUpdatePreferenceFonts();

signals:
    void updateAdjustTools(SImageAdjust* pAdjust);
    void signalCreateSeqEditDlg(CHXSSequenceWindow* pWindow, CHXSSequenceDataset* pSequence);
    void signalCreateMovieSettingsDlg(CHXSSequenceWindow* pWindow, CHXSSequenceDataset* pSequence);
    void updateCorrectionTools(SCorrections* pCorrections);
    void signalBinningChanged(bool bChanged);
    void signalSeqWndAutoSubjectROIClicked();
    void signalSeqWndCreateSubjectROIsFromFiducials(std::vector<Coord2d> vecFiducials, CHXSDataset* pDataset);
    void showPalettes(bool bShow, bool bAll);
    void updateToolPalette();
    void exportGraphics();
    void setActive(CHXSChildWindow* pWindow);
    void clickMesurementWndRefreshButton();
    void signalUpdateDatabase();
    void signalSeqWndDatasetChanged(CHXSSequenceDataset* pSequence);
    void signalSeqWndDatasetRemoved(CHXSSequenceDataset* pSequence);
    void hideImgWnd(CHXSDataset* pDataset);
    void signalOnCloseSeqWndDataset(CHXSSequenceDataset* pSequence);
    void signalCreateChildWindow(CHXSDataset* pDataset);
    void signalChangeUIControlsStatus(bool bEnable);
    void signalShowImgWindow(CHXSChildWindow* pWindow, bool bPlace);
    void updatePluginPalette(QString strTabName);
    void mouseClickedOn(QString strViewDescriptor);
    void mouseDblClickedOn();
    void removeWindow(CHXSChildWindow* pWindow);
    void updateActiveChildWnd();
    void updateROITools(SRoiToolsControl* pRoiTools);
    void update3DToolsPalette(SSpKeyFrameAttributes oAttributes, bool bFlag);

protected slots:
    void onTabChanged(int nIndex);
    void onSelChangeCLUTComboBox(int nIndex) override;
    void onSelChangeUnitType(int nIndex);
    void onClickEditButton();
    void onClickDisplayButton();
    void onCheckTransIlluminationDisplay();
    void onSelChangeLayoutType(QAction* pAction);
    void onSelChangeSortType(QAction* pAction);
    void languageChange();
    bool isUsedByStep() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void exportSubjectROIImages(const QString& strROIName);
    QImage subjectROICutOut(CHXSImageView* pView, CROIBase* pROI);
    void applySettingsToMemberWindow(CHXSDataset* pDataset, CHXSImageWindow* pWindow, bool bExpanded);
    /// Gives every thumbnail its dataset's core image in the current unit; the smallest and
    /// largest of their ranges (0 and 0 when none).
    void thumbnailRangesForUnit(bool bFull, bool bOverlayLuminescent, float& fLow, float& fHigh);
    ESTATUS measureLuminescentRange(tagSThumbnailImage* pRecord, CILImage* pImage, double& dMin, double& dMax);
    ESTATUS applyRangePass(bool bGrayPass, float fMin, float fMax, bool bCommon, bool bFull);
    void reblendOverlays(bool bProgress);
    /// The common range (when \a bCommon; measured with \a bMeasureFull, else both pairs 0), the
    /// gray and luminescent range passes with \a bPassFull and, when the luminescent pass succeeds,
    /// the overlays blended again: true then.
    bool scaleModePasses(bool bCommon, bool bMeasureFull, bool bPassFull, float& fLMin, float& fLMax, float& fGMin,
                         float& fGMax);
    void changeAdjustment(const std::function<bool(const SImageAdjust&)>& isChange,
                          const std::function<void(SImageAdjust&)>& apply);
    /// Refills the units box keeping the chosen unit; a unit no longer offered falls to counts.
    void refillUnitsKeepingSelection();
    void updateColorBarText();
    void setColorBarAndTagsShown(bool bColorBar, bool bMinMax);
    /// The colour-bar or min/max switch of the layout record (\a pFlag), shown at once with a
    /// common scale.
    void switchColorScaleItem(bool SLayoutControl::*pFlag, bool bShow);
    bool isTransIlluminationLocationShown() const;
    QStringList createTimeSortedClickNumbersList();
    /// Makes the unit (an index of the units box) the sequence's: the thumbnails get the range
    /// \a fLow to \a fHigh when \a bCommonRange, their overlays and number format follow, and a
    /// manual scale turns back to automatic.
    void showUnitInThumbnails(int nIndex, SImageAdjust* pAdjust, bool bCommonRange, float fLow, float fHigh);
    /// The folder dialog and the checks shared by save as and the exports: the target folder
    /// (chosen folder + sequence name + "/"), created; HXS_OUT_OF_MEMORY without a sequence.
    enum ETargetKind { SaveAsTarget = 0, DicomTarget = 1, OverlayTarget = 2 };
    ESTATUS chooseTargetFolder(int nKind, QString& strTarget);
    /// Asks before unsaved work is lost; false when the close is refused (Cancel, failed save).
    bool askToSaveBeforeClose();
    /// The dataset of the first click number, whose records give the labels; null without one.
    CHXSDataset* labelSourceDataset() const;
    /// A label strip: the label editor, the details box and the button that shows them.
    struct SLabelStrip {
        CHXImageInfoEdit* pLabelEdit = nullptr;
        QTextBrowser* pInfoBox = nullptr;
        QPushButton* pDetailsButton = nullptr;
        bool b3D = false;
    };
    /// The 3D view's strip when that tab is current and has its scene, else the sequence view's.
    SLabelStrip labelStripInUse() const;
    void applyLabelSelection(bool bExplicit);
    static QStringList checkedTexts(QMenu* pMenu);
    void showThumbnailInfoLabels(const QStringList& lstLabels);
    /// The ROI manager of the active thumbnail's dataset, or null.
    CROIManager* activeROIManager() const;
    /// The sequence's datasets that exist, in order.
    QList<CHXSDataset*> existingDatasets() const;
    void refreshSequenceView();
    void removeROIsInEveryDataset(const std::function<void(CROIManager*)>& remove);
    /// Gives every dataset the first dataset's mirror photo mask (none when \a bOn is false) and
    /// the mask-on flag; \a bInvalidate also marks them modified with mirror measurements invalid.
    void shareMirrorPhotoMask(CHXSDataset* pFirst, bool bOn, bool bInvalidate);

    CHXSSequenceDataset* m_pSequence = nullptr;
    CHXSSequenceView* m_pSequenceView = nullptr;
    QWidget* m_pViewContainer = nullptr;
    CHXImageInfoEdit* m_pSeqLabelEdit = nullptr;
    QTextBrowser* m_pSeqInfoBox = nullptr;
    tagSColorbar* m_pColorBar = nullptr;
    CHXSTextTag* m_pMinMaxTag = nullptr;
    CHXSTextTag* m_pUnitsTag = nullptr;
    QString m_strThumbnailSortType = QStringLiteral("Default");
    QStringList m_lstTimeSortedClicks;
    QStringList m_lstUserIdSortedClicks;
    bool m_bUserIdOrdered = true;
    QCheckBox* m_pTransIllumCheckBox = nullptr;
    QLabel* m_pUnitsLabel = nullptr;
    QComboBox* m_pUnitsCombo = nullptr;
    QCheckBox* m_pUsePrevColorChkBox = nullptr;
    QPushButton* m_pOverviewButton = nullptr;
    QPushButton* m_pInfoButton = nullptr;
    QToolButton* m_pDisplayAllButton = nullptr;
    QToolButton* m_pHideButton = nullptr;
    QToolButton* m_pEditButton = nullptr;
    QToolButton* m_pExportButton = nullptr;
    QToolButton* m_pMovieButton = nullptr;
    QToolButton* m_pSnapshotButton = nullptr;
    QToolButton* m_pImportIDsButton = nullptr;
    QToolButton* m_pAutoSubjectROIsButton = nullptr;
    QMenu* m_pExportMenu = nullptr;
    QMenu* m_pOptionsMenu = nullptr;
    QMenu* m_pLayoutMenu = nullptr;
    QMenu* m_pSortMenu = nullptr;
    QMenu* m_pDisplayMenu = nullptr;
    QMenu* m_pLabelsMenu = nullptr;
    QAction* m_pQRTAngleAction = nullptr;
    bool m_bTimeOrdered = true;
    bool m_bDisplayAll = false;
    bool m_bTransIllumFirstUpdate = true;
    bool m_bVexa = false;
    QToolBar* m_pToolBar = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    QStackedWidget* m_pStackedWidget = nullptr;
    QMap<QString, SSequenceTab*> m_mapTabs;
    QString m_strCurrentQuantification;
    bool m_bUIControlsDisabled = false;
    /// The widget the window was made under (the workspace); disabled during a movie export.
    QPointer<QWidget> m_pRememberedParent;
    bool m_bUnitsUpdating = false;
    bool m_bLoading = true;
    QString m_strExportFolder;
    QStringList m_lstSelectedLabels;
    bool m_bLabelsMenuFilled = false;
    /// The window size the preferences ask for, applied at the first show.
    QSize m_oPreferredSize;

    // 3D view (HXSSequenceWindow3D.cpp)
    /// Gives the other visible 3D views this view's camera.
    void apply3DCameraToOthers();
    /// The label strip above a view: information box, then label editor (both hidden).
    QHBoxLayout* createLabelStrip(QWidget* pParent, CHXImageInfoEdit** ppEdit, QTextBrowser** ppBox,
                                  const QString& strEditName, const QString& strBoxName);
    /// Binning (\a bBinning) or smoothing for the sequence and every member whose own value
    /// differs; the thumbnails and the palettes follow.
    void spreadFilterValue(bool bBinning, int nValue);
    /// Deletes the 3D frame with its scene (before the sequence's scene graph goes).
    void release3DView();
    /// The frame built by create3DView and the tab built once from it.
    void build3DTab(bool bMakeCurrent);
    static int m_n3DViewSequenceCount;
    bool m_b3DCounted = false;
    QWidget* m_p3DToolBar = nullptr;
    QWidget* m_p3DViewFrame = nullptr;
    CHXImageInfoEdit* m_p3DLabelEdit = nullptr;
    QTextBrowser* m_p3DInfoBox = nullptr;
    QPushButton* m_p3DInfoButton = nullptr;
    QToolButton* m_pCamToolsButton = nullptr;
    QToolButton* m_pAxisButton = nullptr;
    QToolButton* m_pDrawPlanesButton = nullptr;
    QToolButton* m_pDrawBBoxButton = nullptr;
    QToolButton* m_pDrawGridButton = nullptr;
    QToolButton* m_pViewTypeButton = nullptr;
    QToolButton* m_pAutoRotateButton = nullptr;
    QToolButton* m_pApplyCurrent3DViewToAll = nullptr;
    QToolButton* m_pMeasCursorsButton = nullptr;
    QToolButton* m_pMeasureVoxelButton = nullptr;
    QToolButton* m_pSourceTransferButton = nullptr;
    QToolButton* m_p3DExportButton = nullptr;
    QMenu* m_pCamToolMenu = nullptr;
    QMenu* m_pViewModeMenu = nullptr;
    QMenu* m_pSourceTransferMenu = nullptr;
    QMap<QString, bool> m_mapOrgansVisibility;
};
