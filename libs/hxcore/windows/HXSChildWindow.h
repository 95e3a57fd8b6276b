#pragma once
/// \brief Common base of the data windows (`CHXSChildWindow`): image windows and sequence windows.
///
/// A QMainWindow that fixes the interface through which the main menu, the workspace, the tool
/// palette and the plug-ins talk to the active data window without knowing its kind: the virtual
/// tool handlers (empty here; the image window implements them), the accessors of the dataset or
/// sequence behind the window (null here), the signals that tie a window to the application, and
/// the operations of the 3D tools, which every window runs on the 3D scene of its sequence.
///
/// The base keeps the class-wide pointer to the active data window (set by the workspace), gives
/// every window a size grip and a tool-bar holder (Qt children, freed with the window) and holds
/// the shared 3D members. It owns no dataset, sequence, scene-graph manager or tool-state record;
/// the derived windows create and delete the 3D splitter and scene. Every pointer a signal carries
/// stays owned by the window that sends it. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxformats/common/HXSTypes.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>
#include <QString>

class C3DMesh;
class C3DObject;
class C3DSGManager;
class C3DScene;
class C3DVolume;
class CHXSDataset;
class CHXSSortingTable;
class QToolButton;
struct tag_sPDMapPaletteData;
class CHXSMainTBDlg;
class CHXSSequenceDataset;
class CHXSToolInfo;
class CILHistogram;
class QKeyEvent;
class QSizeGrip;
class QSplitter;

/// True when the first point's z is greater than the second's (largest z first).
HXCORE_EXPORT bool biggerZCoord3d(const Coord3d& a, const Coord3d& b);

class HXCORE_EXPORT CHXSChildWindow : public QMainWindow {
    Q_OBJECT

public:
    CHXSChildWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags);
    ~CHXSChildWindow() override;

    static CHXSChildWindow* getActiveChildWnd() { return m_pActiveChildWnd; }
    static void setActiveChildWnd(CHXSChildWindow* pWindow) { m_pActiveChildWnd = pWindow; }
    /// Every data window alive, in creation order.
    static QList<CHXSChildWindow*>& windowRegistry();
    /// The sequence windows whose 3D view is visible.
    static QList<CHXSChildWindow*> sequenceWindowsWithVisible3DView();

    // ---- Set-up -------------------------------------------------------------------------------
    /// Creates the tool-bar holder and the size grip; the derived windows call it after their own
    /// set-up.
    virtual ESTATUS initInstance();
    /// Asks the application to wire the window, connects the window's own 3D save request and
    /// the 3D scene. Runs once, from the first show.
    virtual void initSignals();

    // ---- Dataset and files (0 in the base) ----------------------------------------------------
    virtual ESTATUS loadClickInfo(QString) { return HXS_NO_PROBLEM; }
    virtual ESTATUS loadClickInfo(tag_snewimageinfo&) { return HXS_NO_PROBLEM; }
    virtual ESTATUS loadSequenceContinuosly(QString) { return HXS_NO_PROBLEM; }
    virtual ESTATUS saveDataset() { return HXS_NO_PROBLEM; }
    virtual ESTATUS overlayDicom() { return HXS_NO_PROBLEM; }
    virtual ESTATUS exportDicom() { return HXS_NO_PROBLEM; }
    virtual ESTATUS saveDatasetAs() { return HXS_NO_PROBLEM; }
    virtual ESTATUS addImageToSet(tag_snewimageinfo&) { return HXS_NO_PROBLEM; }
    virtual ESTATUS exportActiveImage(QString&, bool) { return HXS_NO_PROBLEM; }
    virtual ESTATUS setDataset(CHXSDataset*) { return HXS_NO_PROBLEM; }

    // ---- Display ------------------------------------------------------------------------------
    virtual void showSLAWizard() {}
    virtual void update3DView() {}
    virtual void setCtrlVisibility() {}
    virtual void refreshImageView() {}
    virtual void initUIControlStates() {}
    /// Mouse tracking on, then the 3D scene's activation.
    virtual void onActivate();
    virtual void onDeactivate();
    void setActivated();

    // ---- Image type and unit ------------------------------------------------------------------
    virtual bool checkImageTypes(QString) { return false; }
    virtual QString getImageType() { return QString(); }
    virtual void getImageType(bool&, int&) {}
    virtual QString getUnitsType() { return QString(); }
    virtual bool checkUnitsTypes(QString) { return false; }
    virtual void enableUnits(bool) {}
    /// The image kind of a Display-box text (case-insensitive); -1 for any other text.
    int mapTextToImageType(QString strText) const;
    /// The display unit of a Units-box text (case-insensitive); -1 for any other text.
    int mapTextToUnitType(QString strText) const;

    // ---- Identity and content -----------------------------------------------------------------
    virtual bool getIsSequenceWindow() const { return false; }
    virtual bool isLoading() { return false; }
    virtual QString getWindowCaption() { return QString(); }
    virtual CHXSDataset* getDataset() { return nullptr; }
    virtual CHXSSequenceDataset* getSequenceDataset() { return nullptr; }
    /// The whole window as a picture (the flag is not used).
    virtual QImage getPrintImage(bool bCut);
    /// What is on screen of the central widget, OpenGL views included.
    virtual QPixmap getPrintImagePixmap();
    virtual void show3DView() {}
    virtual bool is3DViewVisible() { return false; }
    virtual QString getDatasetPath() { return QString(); }
    virtual C3DScene* create3DScene() { return nullptr; }
    virtual C3DSGManager* get3DSGManager() { return nullptr; }
    virtual CHXSToolInfo* getToolInfo() { return nullptr; }
    virtual C3DMesh* get3DMesh() { return nullptr; }
    virtual C3DVolume* get3DVolume() { return nullptr; }
    /// The window's scene, or create3DScene() when it has none.
    C3DScene* get3DScene();
    /// The window's scene as it is: null when none was built (builds nothing).
    C3DScene* existing3DScene() const { return m_p3DScene; }
    QSplitter* get3DSplitter() const { return m_p3DSplitter; }
    /// Hands a key that reached the window to its shown 3D scene, unless the key came up from the
    /// scene itself (the scene or one of its children has the focus and left it). The scene's
    /// handler is called directly: a key it leaves stays ignored and is never handed back here.
    /// True when the scene got the key.
    bool pass3DViewKey(QKeyEvent* pEvent);

    // ---- Image display tools (empty in the base) ----------------------------------------------
    virtual void onCheckColorBar(bool) {}
    virtual void onCheckXYScale(bool) {}
    virtual void onCheckGrid(bool) {}
    virtual void onCheckColorMinMax(bool) {}
    virtual void onCheckImageMinMax(bool) {}
    virtual void onClickZoomOut() {}
    virtual void onClickZoomIn() {}
    virtual void onResetClick() {}
    virtual void onClickZoomByRect(bool) {}
    virtual void onClickPanButton(bool) {}
    virtual void onCropImageClick(bool) {}
    virtual void onProfileClick(bool) {}
    virtual void onSelectPointMode(bool) {}
    virtual void setXYSpectralPoints(double, double, bool) {}

    // ---- Corrections ----------------------------------------------------------------------------
    virtual void onCheckDarkCurrentSubstraction(bool) {}
    virtual void onCheckFlatFieldCorrection(bool) {}
    virtual void onCheckCosmicCorrection(bool) {}
    virtual void onCheckLensDistortionCorrection(bool) {}
    virtual void onCheckAdaptiveFluorescentBackgroundSubtraction(bool) {}
    virtual void onBinningValueChanged(int) {}
    virtual void onSmoothingValueChanged(int) {}
    virtual void onNormalizationThresholdChanged(int) {}
    virtual void onCheckXrayAbsorption(bool) {}
    virtual void onChangeXrayResizingFactor(float) {}
    virtual void onCheckFluoNonUniformity(bool) {}
    virtual void onCheckBlemishCorrection(bool) {}

    // ---- Profile and adjustment ---------------------------------------------------------------
    virtual void onClickCheckPoint(bool) {}
    virtual void onValueChangeWidthSpinBox(int) {}
    virtual void setProfileOrientation(bool) {}
    virtual void setProfileOrientation(int) {}
    virtual void onValueChangeMaxSpinBox(float) {}
    virtual void onValueChangeMinSpinBox(float) {}
    virtual void applyMinMaxChange(float, float) {}
    virtual void onValueChangeBrightness(int) {}
    virtual void onValueChangeGamma(float) {}
    virtual void onValueChangeOpacity(int) {}
    virtual void onClickAutoOption(bool) {}
    virtual void onClickFullOption(bool) {}
    virtual void onClickManualOption(bool) {}
    virtual void onClickReverseCheckBox(bool) {}
    virtual void onClickLogCheckBox(bool) {}
    virtual void onSelChangeCLUTComboBox(int) {}
    virtual void setMeasurments(QString, QString, int, bool) {}

    // ---- Analysis and graphs ------------------------------------------------------------------
    virtual void onClickStartButton() {}
    virtual ESTATUS onStartBTOM() { return HXS_NO_PROBLEM; }
    /// Computes and sends the histogram over the shown image's whole value range; the base does
    /// nothing.
    virtual void setHistogramFullMode(CILHistogram*) {}
    virtual void setProfileState(bool) {}
    virtual void measureDistance(bool) {}
    virtual void setPosition(int) {}
    virtual ESTATUS distanceValues(HXSCORD*, QString*) { return HXS_NO_PROBLEM; }
    virtual ESTATUS setCropValue(HXSCORD*) { return HXS_NO_PROBLEM; }
    /// Computes and sends the histogram of the shown image (null: the dataset's histogram object;
    /// with the flag its range and description are set first). The base shows no image: 0.
    virtual ESTATUS displayHistogram(CILHistogram*, bool) { return HXS_NO_PROBLEM; }
    virtual ESTATUS displayProfile() { return HXS_NO_PROBLEM; }
    virtual void onMirrorROIPhotoMaskToggled(bool) {}

    // ---- ROI objects --------------------------------------------------------------------------
    virtual void startFreeDraw(long) {}
    virtual void createROIObjects(long, int) {}
    virtual void removeROIObjects(QString*, bool) {}
    virtual void removeAllROIObjects() {}
    virtual void selectROIObject(QString) {}
    virtual void updateLabelText(QString) {}
    virtual void updateRotationAngle(double) {}
    virtual void updateLockPosition(bool) {}
    virtual void updateLockSize(bool) {}
    virtual void updateCenterXPosition(double) {}
    virtual void updateCenterYPosition(double) {}
    virtual void updateWidth(double) {}
    virtual void updateHeight(double) {}
    virtual void updateLineWidth(double) {}
    virtual void updateLineColor(QColor) {}
    virtual void updateSubClickNumber(QString&) {}
    virtual void updateSubROI(QString&) {}
    virtual void updateSubROIID(QString&) {}
    virtual void updateAssociatedSubROIID(QString&) {}
    virtual void updateSubLabel(QString&) {}
    virtual void updateBkgClickNumber(QString&) {}
    virtual void updateBkgROI(QString&) {}
    virtual bool getROISelectionStatus() { return false; }
    virtual void getSubjectROIDetails(QString, QString&, QString&) {}
    virtual QString getSelectedROILabelText() { return QString(); }
    virtual QString getSelectedROIsAssociatedSubID() { return QString(); }
    virtual void removeAllSpecificROIs(long) {}
    virtual ESTATUS loadRoisFromFile(const QString&) { return HXS_NO_PROBLEM; }
    virtual ESTATUS saveUserRoiToFile(const QString&) { return HXS_NO_PROBLEM; }
    virtual void updateUIOnGlobalSettingsChange(bool, bool) {}

    virtual void setIsClosing(bool bClosing) { m_bClosing = bClosing; }
    virtual bool isClosing() { return m_bClosing; }
    /// The one gate where a data window and what it shows (its dataset; a sequence and its
    /// members) are freed, whoever asks for the close: the window system, Window > Close, Close
    /// All, File > Exit, a reload, its sequence, a retried close. It is shut while a step holds
    /// closing back or uses this window, and a close that would free refuses there; only the
    /// program's own end frees past it, once no step is on the stack.
    bool isFreeGateOpen();
    /// Whether a step of this window's own works on it now (a kinetic measurement, a sequence
    /// load): every close of the window is refused meanwhile, also one that would only hide it.
    virtual bool isUsedByStep() { return false; }
    /// The name of the step of this window's own that works on it now, as the user knows it (for
    /// the log line of a reload it refuses); empty while none does.
    virtual QString stepUsingWindow();
    /// Why the gate is shut: the name of the step that holds it (this window's own step, else the
    /// first of the steps now working that named itself, else a general name); empty while the
    /// gate is open and the input is not disabled.
    QString freeGateHolder();
    virtual void showImageLable(bool) {}

    // ---- Flags and small state ----------------------------------------------------------------
    bool getBlockToolpaletteUpdate() const { return m_bBlockToolpaletteUpdate; }
    void setBlockToolpaletteUpdate(bool bBlock) { m_bBlockToolpaletteUpdate = bBlock; }
    QRect getWorkSpaceRect() const { return m_oWorkSpaceRect; }
    bool isOrganFitComplete() const { return m_bOrganFitComplete; }
    bool isAtlasFitThreadRunning() const { return m_bAtlasFitThreadRunning; }
    void setOrganFitLoaded(bool bLoaded) { m_bOrganFitLoaded = bLoaded; }
    bool isOrganFitLoaded() const { return m_bOrganFitLoaded; }
    bool getMeasurmentsState() const { return m_bMeasurementState; }
    QSizeGrip* getSizeGrip() const { return m_pSizeGrip; }
    void createSizeGrip();
    /// Emits loadFile with the same arguments (the application loads the file).
    void signalLoadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownload);

    /// Text of the current tab of a sequence window ("3D View" for the 3D scene); empty here.
    virtual QString getCurrentTabName() { return QString(); }
    /// The sequence window's "Keep 3D Camera Views Synchronized" button; null for other windows.
    QToolButton* getSynchronizationButton() const { return m_pSynchronizationButton; }
    void setSynchronizationButton(QToolButton* pButton) { m_pSynchronizationButton = pButton; }

    // ---- 3D tool states -----------------------------------------------------------------------
    void init3DToolValues();
    /// Refreshes every part of the 3D controls record (sequence windows with a scene only).
    void set3DToolsStates();
    void set3DMeshStates();
    void set3DVolumeStates();
    void set3DMeasureStates();
    void init3DMeasurementValues();

    // ---- 3D volume files ----------------------------------------------------------------------
    /// Reads a source volume into the scene as an imported source; true when it was placed.
    bool onClickLoadVolumeButton();
    /// Writes the window's volume; false for a refused folder or a failed write.
    bool onClickSaveVolumeAsButton();

    // ---- Source volume controls ---------------------------------------------------------------
    void onSelChangeColorTableCombo(int nColorTable, float fLow, float fHigh);
    void onClickReverseColorMapCheck(bool bOn);
    void onClick3DLogScaleCheckBox(bool bOn);
    void onChangeIntensitySliderValue(int nPosition);
    void onReleaseIntensitySpinBox(float fValue);
    void onReleaseColorBarMinSpinBox(double dValue);
    void onChangeColorBarMinSliderValue(int nPosition);
    void onReleasePaletteMinSpinBox(double dValue);
    void onReleasePaletteMaxSpinBox(double dValue);
    void onChangeOpacitySlidervalue(int nValue);
    void onToggleThresholdCheckBox(bool bOn);
    void onSelChangeVoxelTypeCombo(int nStyle);
    void onToggle3DVolumeMIPDisplay(bool bOn);
    void onToggle3DVolumeDisplay(bool bOn);
    void onToggle3DSourceSurfaceDisplay(bool bOn);
    void onResetPaletteBtnClicked();
    void init3DVolumeValues();

    // ---- View toggles and tools ---------------------------------------------------------------
    void onToggle3DGridDisplay();
    void onToggle3DBBoxDisplay();
    void onToggle3DPlanesDisplay();
    void onToggle3DMeasCursorsDisplay();
    void onToggle3DAxisDisplay();
    void onToggle3DView();
    void onReset3DView();
    void onSelect3DTool(int nTool);
    void onToggleMeasureVoxel(bool bOn);
    void onToggleTransformTool(bool bOn);
    void onToggle3DMeshDisplay(bool bOn);
    void signalUpdate3DVolumeTools();
    /// Only the active window's meshes keep vertex buffers: true drops them for the sequence's
    /// meshes, false gives them back.
    static void disableAllSurfaceVBOs(CHXSSequenceDataset* pSequence, bool bDisable);
    static void disableAllSurfaceVBOs(CHXSDataset* pDataset, bool bDisable);

    // ---- Organs and photon-density maps -------------------------------------------------------
    bool areOrgansTransformed();
    bool isOrganPresent();
    ESTATUS onLoadMeshToScene(QMap<QString, bool> mapOrgans, QString strDatabase);
    void updateMeshVisibility(QString strKey, bool bShow);
    void updateMeshCheckStatus();
    void onToggle3DOrgansDisplay(bool bOn);
    void resetOrgans();
    void onValueChange3DOrganOpacity(int nValue, bool bUpdateSlices);
    bool setPhotonDensityMapping(bool bMeasured, const QMap<QString, float*>& mapDensities);
    void onPhotonDensityMapChange(bool bMeasured, QString strName);
    void onToggle3DPDMappingDisplay(bool bOn, double dMaximum);
    void onChange3DToolsPDMapPalette(const tag_sPDMapPaletteData* pData);
    void onToggle3DPDMapThresholding(bool bOn);

    // ---- Slice planes, distance lines and surface colour --------------------------------------
    void setDistanceLineOnCOMChanged();
    void getSlicePlaneMeshCoordinates(int nView, QList<double>* pFirst, QList<double>* pSecond,
                                      QList<unsigned long>* pCounts, unsigned long& n);
    void getSlicePlaneSourceSurfCoordinates(int nView, QList<double>* pFirst, QList<double>* pSecond,
                                            QList<unsigned long>* pCounts, unsigned long& n);
    void getSlicePlaneVoxelData(int nView, QList<double>* pFirst, QList<double>* pSecond, QList<double>* pValues,
                                unsigned long& n, float fThreshold);
    void applyQuantificationResult(RECONTYPE eType);

    static void setSpunmixSeqDataset(CHXSSequenceDataset* pSequence) { m_pSpunmixSeqDataset = pSequence; }
    static CHXSSequenceDataset* getSpunmixSeqDataset() { return m_pSpunmixSeqDataset; }
    /// Whether the user chose the window's surface colour (the window then keeps it).
    bool isUserSurfaceColorSet() const { return m_bUserSurfaceColorSet; }

signals:
    void activeImageOrUnitChanged(EIMAGETYPE eType, EDISPLAYUNIT eUnit, bool b3D);
    void loadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownload);
    void loadFile(QString strPath, bool bShow, ESTATUS* pStatus);
    void shoot3DVizSaveSignal();
    void updateLayoutTools(SLayoutControl* pLayout);
    void updateClickInfoEntries();
    void removeWindow(CHXSChildWindow* pWindow);
    void exportGraphics();
    void showPalettes(bool bImageView, bool bSecond);
    void signalChildWindowClosed();
    void signalHideAllGraphWindows();
    void signalUpdateMeasurmentsCombobox(QString strUnit);
    void initChildWndSignals(CHXSChildWindow* pWindow);
    void expand3DControlsPalette();
    void updateActiveChildWnd();
    void updateToolPaletteOnHide(CHXSChildWindow* pWindow);
    void signalWindowActivationChange(CHXSChildWindow* pWindow);
    void signalCreateTPDialog(CHXSChildWindow* pWindow);
    void signalCreateMainTBDialog(CHXSChildWindow* pWindow);
    void signalRemoveDialogs();
    void signalActiveWndChange(bool bFirst, bool bSecond);
    void signalOnCloseImgWndDataset(CHXSDataset* pDataset);
    void askToSaveAnalysisResult();
    void signalClearSLA_BTOM_AnalysisResults();
    void signalClearPSF_AnalysisResults();
    void signalAddWidgetToWorkSpace(QWidget* pWidget);
    void signal3DViewChanged(bool bClearAnalysisResults);
    void signalSetImageAdjustIndividualCheckBox();
    void signalSaveIndividualCheckBoxStatus();
    void signalUpdateAxialSliceView(axis eAxis, Coord3d oPoint);
    void updateROIToolsTab3DSyncCheckbox();
    void update3DTools(S3DControls* pControls);
    void updateCoronalDistanceSignal(S3DControls* pControls);
    void updateSagittalDistanceSignal(S3DControls* pControls);
    void updateTransaxialDistanceSignal(S3DControls* pControls);
    void update3DMeasureTools(S3DControls* pControls);
    void update3DVolumeTools(S3DControls* pControls);
    void update3DMeshTools(S3DControls* pControls);
    void update3DVolumeThresholdGroupBox(S3DControls* pControls);
    void update3DToolButtonsStates(S3DControls* pControls);
    void update3DOrgansTabControls(S3DControls* pControls);
    void update3DVolumeColorTableGroupBox(S3DControls* pControls);
    void update3DVolumeMeasurementStates(S3DVolMeasurement* pMeasurement);
    void update3DPDMapStates(const S3DToolsPDMapData* pData);
    void signalApplyQuantificationResult(RECONTYPE eType);

public slots:
    virtual void kineticPlotCloseEvent() {}
    virtual void histogramCloseEvent() {}
    virtual void profileCloseEvent() {}
    virtual void roiPropsWindowCloseEvent() {}
    /// Emits exportGraphics().
    void signalExportGraphics();
    /// Resizes the active, maximised window that is not closing to the workspace rectangle.
    void setWorkSpace(QRect oRect);
    virtual void setMouseTracking(bool) {}
    virtual void onTransformObjectChanged(QString) {}
    void onUpdateROIToolsTab3DSyncCheckbox();
    void setMeasurmentState(bool bState) { m_bMeasurementState = bState; }
    void setOrganFitCompleteStatus(bool bComplete) { m_bOrganFitComplete = bComplete; }
    void setAtlasFitThreadStatus(bool bRunning) { m_bAtlasFitThreadRunning = bRunning; }
    CHXSMainTBDlg* getMainToolBar() { return m_pMainToolBar; }
    /// Re-emits the arguments as signalUpdateAxialSliceView.
    void updateAxialSliceView(axis eAxis, Coord3d oPoint);
    void onSignal3DViewChanged(bool bClear);
    virtual void onClickSaveAsButton();
    void onClickLoadButton();
    virtual void onClickSaveSourceMeshButton();
    void set3DToolButtonsStates();
    void set3DPlaneSlidersStates();
    void set3DVolumeMeasurementValues();
    void set3DOrgansTabControls();
    void set3DPDMapStates();
    void updateLoadingStatus(CHXSSortingTable* pTable, QString strDatabase);
    void updateCoronalDistance(double dDistance, QString strUnit);
    void updateSagittalDistance(double dDistance, QString strUnit);
    void updateTransaxialDistance(double dDistance, QString strUnit);
    void onValueChange3DOpacity(int nValue);
    void onChangeSourceSurfaceOpacitySlider(int nValue);
    void onSignalUpdatePreference();
    void onSetSurfaceColorChange(QString strType, QColor oColor);
    void onClickVerticesButton(bool bOn, QString strKind);
    void onClickWireFrameButton(bool bOn, QString strKind);
    void onClickSolidButton(bool bOn, QString strKind);
    void onClickWireSolidButton(bool bOn, QString strKind);
    void onClickBoxButton(bool bOn, QString strKind);
    void onClickSmoothSolidButton(bool bOn, QString strKind);
    void onClickLITButton(bool bOn, QString strKind);
    void onClickSmoothLITButton(bool bOn, QString strKind);

protected:
    bool event(QEvent* pEvent) override;
    /// The window system's close: handed to closeEvent, and when the window takes it, hidden and
    /// (with WA_DeleteOnClose) deleted later by the window itself, the close refused to the window
    /// system, which would otherwise free the native window before the window object goes.
    bool closeFromWindowSystem(QCloseEvent* pEvent);
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    /// No tool-bar context menu.
    QMenu* createPopupMenu() override { return nullptr; }
    /// Widens the window by \a nMissing pixels so that its tool strip fits, no wider than the
    /// screen's available width (frame included); nothing for \a nMissing of 0 or less.
    void widenForToolStrip(int nMissing);

    QSplitter* m_p3DSplitter = nullptr;
    C3DScene* m_p3DScene = nullptr;
    /// The user's surface colour (0..1 each) and whether the user chose it.
    float m_fUserSurfaceColor[3] = {0.0f, 0.0f, 0.0f};
    bool m_bUserSurfaceColorSet = false;
    QToolButton* m_pSynchronizationButton = nullptr;

    /// The 3D controls record of the window's tool state, null without one.
    S3DControls* controls3D();
    /// The source controls of the current 3D object (made with defaults when missing).
    tag_s3DSourceControls* currentSourceControls();
    /// The volume that the current object names ("SourceVoxels" node, else the window's volume).
    C3DVolume* currentVolume();
    /// The source surfaces of the current object ("SourceSurface" node's children, else the
    /// reconstructed sources).
    QList<C3DObject*> currentSourceSurfaces();
    /// Repaints the scene and the object's slices in the three slice views.
    void repaint3DObject(C3DObject* pObject);
    /// Applies one drawing or shading mode from the 3D controls palette.
    void applyMode(bool bOn, const QString& strKind, bool bShading, int nMode);
    /// Writes the mesh through a temporary file renamed into place; false when it failed.
    bool writeMeshFile(int eFormat, C3DObject* pObject, const QString& strPath, bool bSourceSave);
    void saveMesh(bool bSources);
    /// Connects the scene's state, slice-distance and axial-slice signals to the window.
    void init3DSceneSignals();

public:
    // ---- More operations the palettes call on the active data window -------------------------
    // The base versions do nothing (or answer the neutral value); image and sequence windows
    // override what applies to them.
    // Image windows only: the fluorescent background, the image rotation, the length unit and the
    // kinetic accumulation box.
    virtual void onCheckFLBkgSub(bool) {}
    virtual void onCheckImgRotation(bool) {}
    virtual void updateDisplayUnit(QString) {}
    virtual bool isAccumCheckBoxChecked() { return false; }
    // Sequence windows only: the display unit refresh after a change and the individual colour
    // scale.
    virtual void updateSequenceUnit() {}
    virtual void onClickIndividualOption(bool) {}
    // Image windows only: the seed cross-hair, the ROI buttons, the apply-to-sequence flag of the
    // ROI managers and the kinetic preview controls.
    virtual void onShowHideAuto1CrossHair(bool) {}
    virtual void updateButtonStatus() {}
    virtual void setApplyToSequence(bool) {}
    virtual bool isPreviewButtonOn(bool = false) { return false; }
    virtual void setPreviewButtonOn(bool = true, bool = false) {}
    virtual void setDisableKineticControls(bool, bool = false) {}
    virtual void updatePreviewButtonIcon() {}
    // Sequence windows only: the sequence view refresh, the ROI selection over the sequence, the
    // scanned-ID state and the common value range of the sequence's images.
    virtual void updateSequenceView() {}
    virtual bool getROISelStatusInSequence() { return false; }
    virtual void updateForScannedIDDataset() {}
    virtual bool getAggregateMinMax(double&, double&) { return false; }

    // Movie export choices, written by the movie settings dialog through its parent window: the
    // frame size (0 256 x 256, 1 512 x 512, 2 full size) and whether the dialog was accepted.
    int m_iMovieSize = 1;
    bool m_bMovieSettingsAccepted = false;

private:
    static CHXSChildWindow* m_pActiveChildWnd;
    static CHXSSequenceDataset* m_pSpunmixSeqDataset;

    bool m_bBlockToolpaletteUpdate = false;
    QSizeGrip* m_pSizeGrip = nullptr;
    CHXSMainTBDlg* m_pMainToolBar = nullptr;
    bool m_bClosing = false;
    QRect m_oWorkSpaceRect;
    bool m_bOrganFitComplete = false;
    bool m_bAtlasFitThreadRunning = false;
    bool m_bOrganFitLoaded = false;
    bool m_bMeasurementState = false;
};
