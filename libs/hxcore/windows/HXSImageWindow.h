#pragma once
/// \brief The data window of one dataset (`CHXSImageWindow`).
///
/// The workspace creates one image window per loaded dataset ("ImageWindow"). The window shows
/// the dataset in its image view, below a tool bar with the Units and Display boxes, the overlay
/// layer buttons and the export, snapshot, scanned-ID and subject-ROI buttons; a kinetic dataset
/// gets its frame controls under the view, and a dataset of a sequence a 3D page with the
/// sequence's scene. The window implements the tool handlers of its base, keeps the tool palettes
/// in step through the records of the dataset's tool state, saves and exports the dataset, plays,
/// accumulates and extracts kinetic frames, computes the kinetic profile on a worker thread and
/// asks before a modified dataset is closed.
///
/// Ownership: a dataset of its own (belonging to no sequence) is freed by the close handling,
/// never by the destructor; a sequence's dataset belongs to the sequence. The window owns its image
/// view, 3D splitter and scene, overlay menus, image-information editor, histogram caption and the
/// kinetic profile thread. The class-wide maps from dataset to window never own either side.
/// The operations are spread over one source file per concern. GUI thread only, except the profile
/// thread, which adds points under the profile's mutex.

#include "hxcore_export.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSHistogramDataInfo.h"

#include "hxtoolkit/utility/Coord2d.h"

#include <QBasicTimer>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class CHXImageInfoEdit;
class CHXSImageView;
class CHXSProgressBar;
class CHXSSequenceView;
class CHXSSliderSpinCombo;
class CILImage;
class CILLineProfile;
class CKineticProfileDataThread;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBoxEx;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpanSlider;
class QSpinBox;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QVBoxLayout;
#include "hxcore/views/HXSViewTypes.h"

class HXCORE_EXPORT CHXSImageWindow : public CHXSChildWindow {
    Q_OBJECT
    friend class CKineticProfileDataThread;

public:
    /// The dataset must not be null.
    CHXSImageWindow(CHXSDataset* pDataset, QWidget* pParent, const char* pszName, Qt::WindowFlags flags);
    ~CHXSImageWindow() override;

    // ---- Construction and views ---------------------------------------------------------------
    /// Tool bar, views, lists and tool values; the tool bar's status when it fails.
    ESTATUS initInstance() override;
    ESTATUS createDisplayViews();
    C3DScene* create3DScene() override;
    /// Shows the 2D image page (true) or the 3D page (false).
    void changeView(bool bImageView);
    /// Selects a displayed image by type (image type with true, 3D kind with false).
    void changeView(int nType, bool bImageType);
    int mapTypeToIndex(int nType, bool bImageType);
    void setCtrlVisibility() override;
    void setWindowSize(QSize oSize) { m_oPreferredSize = oSize; }
    QSize getWindowSize() const { return m_oPreferredSize; }

    // ---- Accessors ----------------------------------------------------------------------------
    /// The window that shows the dataset, or null (also for a null dataset).
    static CHXSImageWindow* getImageWindow(CHXSDataset* pDataset);
    static QMap<CHXSDataset*, CHXSImageWindow*>* getDatasetWndMap() { return &m_oDatasetWindowMap; }
    static QMap<CHXSDataset*, CHXSImageWindow*>* getDatasetExpWndMap() { return &m_oDatasetExpWindowMap; }
    static CHXSImageWindow* getExpImageWindow(CHXSDataset* pDataset);
    CHXSDataset* getDataset() override { return m_pDataset; }
    bool isLoading() override { return m_bFirstShowPending; }
    bool is3DViewVisible() override;
    QString getWindowCaption() override;
    QString getDatasetPath() override;
    CHXSToolInfo* getToolInfo() override;
    C3DSGManager* get3DSGManager() override;
    C3DMesh* get3DMesh() override;
    C3DVolume* get3DVolume() override;
    bool getIsSequenceWindow() const override { return false; }
    CHXSImageView* getImageView() const { return m_pImageView; }
    bool isImageViewShown() const { return m_bImageViewShown; }
    void enableUnits(bool bEnable) override;
    ESTATUS setDataset(CHXSDataset* pDataset) override;
    void setParentSeqDataset(CHXSSequenceDataset* pSequence) { m_pParentSeqDataset = pSequence; }
    void setParentSeqView(CHXSSequenceView* pView) { m_pParentSeqView = pView; }
    CHXSSequenceDataset* getParentSeqDataset() const { return m_pParentSeqDataset; }

    // ---- Image-type and unit lists ------------------------------------------------------------
    void initUIControlStates() override;
    void setImageListComboBox();
    void setUnitBoxContents();
    void populateBackgroundList();
    void populateForegroundList();
    int mapTextToIndex(QString strText);
    int mapTextTo3DVizType(QString strText);
    void checkForegroundBackgroundSelection();
    bool checkImageTypes(QString strText) override;
    QString getImageType() override;
    void getImageType(bool& bIs3D, int& nType) override;
    QString getUnitsType() override;
    bool checkUnitsTypes(QString strText) override;

    // ---- Files ----------------------------------------------------------------------------------
    ESTATUS loadClickInfo(QString) override { return HXS_NO_PROBLEM; }
    ESTATUS loadClickInfo(tag_snewimageinfo&) override { return HXS_NO_PROBLEM; }
    ESTATUS loadSequenceContinuosly(QString) override { return HXS_NO_PROBLEM; }
    ESTATUS saveDataset() override;
    ESTATUS saveDatasetAs() override;
    ESTATUS exportDicom() override;
    ESTATUS overlayDicom() override;
    ESTATUS addImageToSet(tag_snewimageinfo& sInfo) override;
    ESTATUS exportActiveImage(QString& strFileName, bool bCut) override;
    QImage getPrintImage(bool bCut) override;
    QImage getExportImage(bool bUnused);
    /// Records every kinetic frame of the span as a movie; the status (0 when the last frame was
    /// written and the movie closed).
    ESTATUS recordKineticMovie(const QString& strFileName);

    // ---- Refresh and state queries ------------------------------------------------------------
    void refreshHistogram(bool bNew);
    void refreshLineProfile(bool bNew);
    void refresh3DPlot(bool bNew);
    void refreshKineticPlot(bool bClear);
    void refreshView();
    void refreshImageView() override;
    void updateCurrentSettingsTo(CHXSDataset* pDataset);
    QString SelectedDisplayButton();
    bool isLuminButtonSelected();
    bool isShiftKeyPressed() const { return m_bShiftKeyPressed; }
    void setDisableKineticControls(bool bDisable, bool bUnused = false) override;
    /// The ROI buttons follow the dataset's ROIs: the scanned-ID button is enabled when the
    /// dataset has subject ROIs, the automatic-subject-ROI button while it has a photograph and no
    /// subject ROIs.
    void updateButtonStatus() override;
    void updateAutoSubjectROIButtonStatus();
    bool isExtractingKineticData() const { return m_bExtractingKineticData; }

    // ---- Activation, recent files, measurements, units ----------------------------------------
    void onActivate() override;
    void updateMRUList();
    void setMeasurments(QString strUnit, QString strImageType, int nMode, bool bKeep) override;
    void updateViewForUnitChange(int nIndex);
    void updateDisplayUnit(QString strUnit) override;
    void setApplyToSequence(bool bApply) override;
    bool getApplyToSequence();
    void onShowHideAuto1CrossHair(bool bShow) override;
    void show3DView() override;
    ESTATUS loadRoisFromFile(const QString& strPath) override;
    ESTATUS saveUserRoiToFile(const QString& strPath) override;

    // ---- Tool panel states --------------------------------------------------------------------
    void initToolPaletteValues();
    void initLayoutToolValues();
    void initCorrectionToolValues();
    void initInformationToolValues();
    void initAdjustToolValues();
    void setToolPaletteStates(bool bAggregate);
    void setLayoutToolsStates();
    void setCorrectionToolsStates();
    void setInformationToolsStates();
    void setAdjustToolsStates(bool bAggregate);
    void setRoiToolsStates();

    // ---- View and image adjust handlers -------------------------------------------------------
    void onCheckColorBar(bool bOn) override;
    void onCheckXYScale(bool bOn) override;
    void onCheckGrid(bool bOn) override;
    void onCheckColorMinMax(bool bOn) override;
    void onCheckImageMinMax(bool bOn) override;
    void onClickZoomOut() override;
    void onClickZoomIn() override;
    void onResetClick() override;
    void onClickPanButton(bool bOn) override;
    void onProfileClick(bool bOn) override;
    void onSelectPointMode(bool bOn) override;
    void onValueChangeWidthSpinBox(int nWidth) override;
    void setProfileOrientation(bool bVertical) override;
    void setProfileOrientation(int nOrientation) override;
    void onValueChangeMaxSpinBox(float fValue) override;
    void onValueChangeMinSpinBox(float fValue) override;
    void applyMinMaxChange(float fMin, float fMax) override;
    void onValueChangeBrightness(int nBrightness) override;
    void onValueChangeGamma(float fGamma) override;
    void onValueChangeOpacity(int nOpacity) override;
    void onClickAutoOption(bool bOn) override;
    void onClickFullOption(bool bOn) override;
    void onClickManualOption(bool bOn) override;
    void onClickReverseCheckBox(bool bOn) override;
    void onClickLogCheckBox(bool bOn) override;
    void onSelChangeCLUTComboBox(int nTable) override;
    void onClickStartButton() override;
    ESTATUS onStartBTOM() override { return HXS_NO_PROBLEM; }
    void setHistogramFullMode(CILHistogram* pHistogram) override;
    void setProfileState(bool bState) override;
    void measureDistance(bool bOn) override;
    void setPosition(int nPosition) override;
    ESTATUS displayHistogram(CILHistogram* pHistogram, bool bNew) override;
    ESTATUS displayProfile() override;
    void refreshHistogramView();
    /// Shows the display binning and the manual colour-scale range saved with the dataset, as the
    /// image-adjust controls would set them; the dataset stays unmodified.
    void restoreSavedDisplaySettings();
    void startFreeDraw(long lKind) override;
    void update3DView() override;
    /// The histogram caption the window attached to the dataset's histogram, null before the
    /// first histogram.
    SHistogramDataInfo* getHistogramCaption() const { return m_pHistogramCaption.get(); }

    // ---- Correction handlers ------------------------------------------------------------------
    void onCheckDarkCurrentSubstraction(bool bOn) override;
    void onCheckFlatFieldCorrection(bool bOn) override;
    void onCheckCosmicCorrection(bool bOn) override;
    void onCheckLensDistortionCorrection(bool bOn) override;
    void onCheckAdaptiveFluorescentBackgroundSubtraction(bool bOn) override;
    void onBinningValueChanged(int nBinning) override;
    void onSmoothingValueChanged(int nSmoothing) override;
    void onNormalizationThresholdChanged(int nThreshold) override;
    void onCheckXrayAbsorption(bool bOn) override;
    void onChangeXrayResizingFactor(float fFactor) override;
    void onCheckFluoNonUniformity(bool bOn) override;
    void onCheckBlemishCorrection(bool bOn) override;
    void updateUIOnGlobalSettingsChange(bool bHistogram, bool bProfile) override;

    // ---- ROI handlers -------------------------------------------------------------------------
    void createROIObjects(long lType, int nCount) override;
    void removeROIObjects(QString* pName, bool bSelected) override;
    void removeAllROIObjects() override;
    void removeAllSpecificROIs(long lType) override;
    void selectROIObject(QString strName) override;
    void updateLabelText(QString strText) override;
    void updateRotationAngle(double dAngle) override;
    void updateLockPosition(bool bLock) override;
    void updateLockSize(bool bLock) override;
    void updateCenterXPosition(double dX) override;
    void updateCenterYPosition(double dY) override;
    void updateWidth(double dWidth) override;
    void updateHeight(double dHeight) override;
    void updateLineWidth(double dWidth) override;
    void updateLineColor(QColor oColor) override;
    void updateSubClickNumber(QString& strValue) override;
    void updateSubROI(QString& strValue) override;
    void updateSubROIID(QString& strValue) override;
    void updateAssociatedSubROIID(QString& strValue) override;
    void updateSubLabel(QString& strValue) override;
    void updateBkgClickNumber(QString& strValue) override;
    void updateBkgROI(QString& strValue) override;
    bool getROISelectionStatus() override;
    bool isContourROISelected();
    void getSubjectROIDetails(QString strName, QString& strFirst, QString& strSecond) override;
    QString getSelectedROILabelText() override;
    QString getSelectedROIsAssociatedSubID() override;
    void onUseThisBkgForFutureROIs(bool& bFirst, bool& bSecond);
    void onMirrorROIPhotoMaskToggled(bool bOn) override;

    // ---- Overlay layers -----------------------------------------------------------------------
    void changeForeground(QString strName);
    void changeImageWindowUnit(EDISPLAYUNIT eUnit);

    // ---- Labels ---------------------------------------------------------------------------------
    void showImageLable(bool bReload) override;
    QStringList getChosenLabels() const { return m_lstChosenLabels; }
    QMenu* getLabelsMenu() const { return m_pLabelsMenu; }
    QTextBrowser* getDetailsBrowser() const { return m_pDetailsBrowser; }
    CHXImageInfoEdit* getImageInfoEdit() const { return m_pImageInfoEdit; }

    // ---- Scanned chip IDs and automatic subject ROIs -----------------------------------------
    void updateCorrectionsFiltersToolsStates();
    void updateThumnailViewForSpumBatchProcessing(QString strFolder);

    // ---- Kinetic profile ------------------------------------------------------------------------
    /// Adds the peak of one frame (stream index \a nIndex) to the profile; false for a negative
    /// index or a null image.
    bool addTimePoint(int nIndex, CILImage* pImage);
    /// The profile's points computed so far.
    int kineticProfileSize();

    // ---- Controls for callers and tests -------------------------------------------------------
    QComboBox* getUnitsBox() const { return m_pUnitsBox; }
    QComboBox* getDisplayBox() const { return m_pDisplayBox; }
    QToolButton* getForegroundButton() const { return m_pForegroundButton; }
    QToolButton* getBackgroundButton() const { return m_pBackgroundButton; }
    QLabel* getOnLabel() const { return m_pOnLabel; }
    QMenu* getForegroundMenu() const { return m_pForegroundMenu; }
    QMenu* getBackgroundMenu() const { return m_pBackgroundMenu; }
    QCheckBox* getTransIllumCheckBox() const { return m_pTransIllumCheckBox; }
    QCheckBox* getAccumCheckBox() const { return m_pAccumCheckBox; }
    QPushButton* getInfoButton() const { return m_pInfoButton; }
    QToolButton* getExportButton() const { return m_pExportButton; }
    QToolButton* getSnapshotButton() const { return m_pSnapshotButton; }
    QToolButton* getImportIDsButton() const { return m_pImportIDsButton; }
    QToolButton* getAutoSubjectROIButton() const { return m_pAutoSubjectROIButton; }
    QStackedWidget* getStackedWidget() const { return m_pStackedWidget; }
    QGroupBox* getKineticControls() const { return m_pKineticControls; }
    QToolButton* getPreviewButton() const { return m_pPreviewButton; }
    QToolButton* getEditButton() const { return m_pEditButton; }
    QToolButton* getExtractButton() const { return m_pExtractButton; }
    QSlider* getFrameSlider() const { return m_pFrameSlider; }
    QSpinBox* getCurrentFrameSpinBox() const { return m_pCurrentFrameSpinBox; }
    QSpinBox* getStartSpinBox() const { return m_pStartSpinBox; }
    QSpinBox* getEndSpinBox() const { return m_pEndSpinBox; }
    QSpanSlider* getSpanSlider() const { return m_pSpanSlider; }
    CHXSSliderSpinCombo* getFrameControl() const { return m_pFrameControl; }
    QToolBar* getHelperToolBar() const { return m_pToolBar; }

    /// Class-wide map from dataset to the window that shows it; the workspace fills it.
    static QMap<CHXSDataset*, CHXSImageWindow*> m_oDatasetWindowMap;
    /// Class-wide map of the expanded image windows a sequence window opened.
    static QMap<CHXSDataset*, CHXSImageWindow*> m_oDatasetExpWindowMap;

signals:
    void updateCorrectionTools(SCorrections* pCorrections);
    void updateInformationTools(SImageInfo* pInfo);
    void updateAdjustTools(SImageAdjust* pAdjust);
    void updateROITools(SRoiToolsControl* pRoiTools);
    void updateDistance(SImageAdjust* pAdjust);
    void updatePosition(SImageAdjust* pAdjust);
    void updateSpecUnmixTools(SSpecUnmixControls* pControls);
    void setProfileData(CILLineProfile* pProfile, bool bFlag);
    void setProfileDataReset();
    void setWidgetStatus(int nFirst, int nSecond, bool bThird);
    void setWidgetStatus(int nLineWidth, int nProfileLength, int nProfileType);
    void setcheckReload(sAdditionalProfileData* pData, bool bUpdate, bool* pReload);
    void signalImgWndDatasetChanged(CHXSDataset* pDataset);
    void signalImgWndDatasetRemoved(CHXSDataset* pDataset);
    void updateSeqWndHideButtonStatus(CHXSSequenceDataset* pSequence);
    void updateMeasurementWndUnit(QString strUnit);
    void clickMesurementWndRefreshButton();
    void signalBinningChanged(bool bChanged);
    void signalRefreshKineticWnd();
    void signalRefreshKineticPlotData();
    void signalRefresh3DPlotWnd();
    void signalRefresh3DPlotData(bool bNew);
    void signalRefreshHistogramWnd();
    void signalSetHistogramData(CILHistogram* pHistogram);
    void signalProfileWndIsVisible(bool* pVisible);
    void signal3DPlotWndIsVisible(bool* pVisible);
    void signalHistWndIsVisible(bool* pVisible);
    void signalCreateChildWindow(CHXSDataset* pDataset);
    void signalShowImgWindow(CHXSChildWindow* pWindow, bool bMove);
    void signalDrawAutoSubectROIs();
    void signalCreateSubjectROIsFromFiducials(std::vector<Coord2d> vecFiducials, CHXSDataset* pDataset);
    void signalCheckFluoNonUniformityCheckBox(bool bChecked);

public slots:
    void kineticPlotCloseEvent() override;
    void on3DPlotWindowCloseEvent();
    void histogramCloseEvent() override {}
    void profileCloseEvent() override;
    void roiPropsWindowCloseEvent() override {}
    void onSelectCreateDataPopup(QAction* pAction);
    void onChangeKineticFrameNumber(int nFrame);
    void onChangeCurrentFrameNumber(int nTimePoint);
    void onReleaseFrameSlider();
    void onChangeKineticFrameSlider(int nValue);
    void onKineticPreviewClicked(bool bChecked);
    void updatePreviewButtonIcon() override;
    void setPreviewButtonOn(bool bChecked = true, bool bBlockEmittedSignal = false) override;
    bool isPreviewButtonOn(bool bCheckTriggerControlled = false) override;
    QMap<float, float> getKineticLinePlot();
    void onAccumCheckBoxClicked(bool bValue);
    void setAccumCheckBoxChecked(bool bValue);
    bool isAccumCheckBoxChecked() override;
    void setMouseTracking(bool bTrack) override;
    void setXYSpectralPoints(double dX, double dY, bool bOn) override;
    void onClickZoomByRect(bool bOn) override;
    void onCropImageClick(bool bOn) override;
    ESTATUS distanceValues(HXSCORD* pCoords, QString* pUnit) override;
    void profileData(CILLineProfile* pProfile, bool bFlag);
    void resetProfileData();
    void onWidgetStatusChanged(int nLineWidth, int nProfileLength, int nProfileType);
    void checkReload(sAdditionalProfileData* pData, bool bUpdate, bool* pReload);
    bool getKineticPlotData(QVector<float>* pMaxValues, QVector<float>* pTimeValues, bool bUpdate = false,
                            bool bFilteredPlot = true);
    void clearKineticPlotData();
    bool isKineticProfileCalculationInProcess();
    bool isUsedByStep() override;
    QString stepUsingWindow() override;
    void closeKineticProfileCalcThread(bool bAborted = false);
    void onToggleHideButton(bool bStatus);
    void onChangeLowerSpan(int nValue);
    void onChangeUpperSpan(int nValue);
    bool getKineticPlotReferencePoints(float* pLowerRef, float* pUpperRef);
    void refreshKineticPlotView();
    void setDatasetModified(QString strClickNumber);
    void resetOverlayToDefaultTypes();
    void onAboutToShowLabelMenu();
    void selectAllLabelItems();
    void clearLabelSelection();
    void onLabelSelectionChanged(QAction* pAction);
    void displayChildWindow();
    void onClickImportScannedChipIDButton();
    void onClickAutoSubjectROIsButton();
    void onReceivedScannedChipID();
    /// Sets the window's angle-of-incidence correction check box (through the corrections palette).
    void updateFluoNonUniformityCheckBox(bool bChecked);
    void onCheckFLBkgSub(bool bOn) override;
    void onCheckImgRotation(bool bOn) override;
    void onCheckTransIlluminationDisplay();
    void selChangedImageType(int nImageIndex);
    void selChangedUnitType(int nUnitIndex);
    void onSelBackground(QString strName);
    void onSelForeground(QString strName);
    void onSetBackgroundTBClicked();
    void onSetForegroundTBClicked();
    void onBackgroundMenuItemSelected(QAction* pAction);
    void onForegroundMenuItemSelected(QAction* pAction);
    void onShowDetails(bool bOn);
    bool generateKineticPlot(bool bReload = false, CHXSProgressBar* pProgressBar = nullptr);
    virtual void updateThumbnail(QString strDCMFolderPath);
    void updateThumbnail();

public:
    void initSignals() override;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    /// Whether a close frees this window and its dataset, not only hides it (a sequence member).
    bool freesOnClose() const;
    void timerEvent(QTimerEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    ESTATUS createHelperToolBar();
    void createImageInfoEdit();
    QWidget* imageInfoEditWidget() const;
    /// Fills the image-information editor from the record, and writes its values back.
    void loadLabelEditor();
    void writeBackLabelEditor();
    void createW9Controls(QVBoxLayout* pLayout);
    void onInitialUpdate();
    /// Widens the window to its tool bar, within the screen's width (at the first show and when
    /// the trans-illumination box comes in).
    void fitToolBar();
    void applySpanRule(int nLower, int nUpper);
    /// "Saved Start Frame" of the record's "Kinetic Info", 0 when missing.
    int savedStartFrame();
    void setFrameControlValue(int nValue);
    /// Stores the kinetic streaming flag in the corrections record and tells the palette when
    /// this dataset is the active one.
    void setKineticStreaming(bool bStreaming);
    /// Blocks or unblocks the frame control's signals; the former state.
    bool blockFrameControlSignals(bool bBlock);
    /// Folder dialog loop of Save As and the two DICOM exports; 0 and the target folder
    /// (ending in "/"), or 57, 60 or 64.
    ESTATUS chooseTargetFolder(int nOperation, QString& strTarget);
    bool isKineticOverlay();
    void markAllMeasurementsInvalid();
    void applyCorrectionChange(int nInvalidateStep, bool bAdaptive, bool bAccumulation, bool bModified,
                               bool b3DPlotFlag);
    void clearDistanceValues();
    void clearSpecUnmixPoint();
    void selectZoomOrPanTool(bool bZoomButton, bool bOn);
    // One span edge (the lower or the upper) moved to nValue.
    void changeSpanEdge(bool bLower, int nValue);
    void applySpanToFrameControls(int s, int e, int nFrameValue);
    void detachHistogramCaption();
    bool runKineticExtraction(const QString& strFolder, const QString& strClickNumber, const QString& strUser,
                              const QString& strStamp);
    void loadExtractedResult(const QString& strPath, bool bKineticData);
    void saveKineticMovie();
    void deleteViewAndDataset();
    /// Recomputes the automatic range after a change of the auto or full choice (the
    /// accumulated image of an accumulating kinetic dataset instead).
    void applyAutomaticRange(bool bFull, bool bOn);
    /// The automatic range of a new overlay layer, with the range choices read before the change.
    void applyLayerRange(bool bFull, bool bManual);

    // Widgets of the image page and the tool bar (Qt children unless noted).
    CHXImageInfoEdit* m_pImageInfoEdit = nullptr;
    QTextBrowser* m_pDetailsBrowser = nullptr;
    QWidget* m_pImagePage = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    QHBoxLayout* m_pDetailsLayout = nullptr;
    QMenu* m_pLabelsMenu = nullptr;
    QPushButton* m_pOptionsButton = nullptr;
    QMenu* m_pOptionsMenu = nullptr;
    QSize m_oPreferredSize;
    QGroupBox* m_pKineticControls = nullptr;
    QPixmap m_oUpArrow;
    QPixmap m_oDownArrow;
    bool m_bImageViewShown = true;
    bool m_bFirstShowPending = true;
    QStackedWidget* m_pStackedWidget = nullptr;
    QBasicTimer m_oKineticTimer;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pUnitsLabel = nullptr;
    QComboBox* m_pUnitsBox = nullptr;
    QLabel* m_pDisplayLabel = nullptr;
    QComboBox* m_pDisplayBox = nullptr;
    QToolButton* m_pForegroundButton = nullptr;
    QLabel* m_pOnLabel = nullptr;
    QToolButton* m_pBackgroundButton = nullptr;
    QCheckBox* m_pTransIllumCheckBox = nullptr;
    QCheckBox* m_pAccumCheckBox = nullptr;
    QPushButton* m_pInfoButton = nullptr;
    QFrame* m_pSeparator = nullptr;
    QToolButton* m_pExportButton = nullptr;
    QToolButton* m_pSnapshotButton = nullptr;
    QToolButton* m_pImportIDsButton = nullptr;
    QToolButton* m_pAutoSubjectROIButton = nullptr;
    CHXSImageView* m_pImageView = nullptr;
    QMenu* m_pForegroundMenu = nullptr;
    QMenu* m_pBackgroundMenu = nullptr;
    CHXSDataset* m_pDataset = nullptr;
    CHXSSequenceDataset* m_pParentSeqDataset = nullptr;
    CHXSSequenceView* m_pParentSeqView = nullptr;
    std::unique_ptr<SHistogramDataInfo> m_pHistogramCaption;
    CILHistogram* m_pCaptionedHistogram = nullptr;
    bool m_bShiftKeyPressed = false;

    // Kinetic controls.
    QToolButton* m_pPreviewButton = nullptr;
    QSlider* m_pFrameSlider = nullptr;
    QDoubleSpinBoxEx* m_pFrameSpinBox = nullptr;
    CHXSSliderSpinCombo* m_pFrameControl = nullptr;
    QSpinBox* m_pCurrentFrameSpinBox = nullptr;
    QToolButton* m_pEditButton = nullptr;
    QSpinBox* m_pStartSpinBox = nullptr;
    QSpinBox* m_pEndSpinBox = nullptr;
    QSpanSlider* m_pSpanSlider = nullptr;
    QToolButton* m_pExtractButton = nullptr;
    bool m_bRestart = false;
    bool m_bExtractingKineticData = false;

    // Kinetic profile: time (s) to peak, filled by the worker under the mutex.
    QMap<float, float> m_mapKineticProfile;
    QMutex m_oProfileMutex;
    CKineticProfileDataThread* m_pProfileThread = nullptr;
    bool m_bProfileAborted = false;
    // What the profile thread works on, fixed before it starts.
    int m_nProfileSpanStart = 0;
    int m_nProfileSpanFrames = 0;
    bool m_bProfileOverlay = false;
    int m_nProfilePeriod = 33;
    int m_nProfileSavedStart = 0;

    // Labels.
    QStringList m_lstChosenLabels;
    bool m_bLabelMenuBuilt = false;
};
