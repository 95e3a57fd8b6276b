#pragma once
/// \brief The palette "3D Multi-Modality Tools": keeps one record of display state per sequence,
/// loads volumes into the current sequence's 3D scene as the node "GLVolume" and drives the
/// node's rendering options.
///
/// Volumes go into the sequence's scene-graph manager under its root node; the voxels are also
/// written to "VolumeData.dat" in the sequence's temporary folder (one safe path component below
/// "3DMMTempData" beside the program data), which the palette empties when it is built and
/// destroyed.

#include "ui_CHXVolumeVizPalette.h"

#include "palette/VolumeTransferFunction.h"
#include "widgets/HoverPoints.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class CColorTableWidget;
class CHXVolumeProcess;
class CRenderEffectsDlg;
class ScriptManagerGUI;
class CGLVolume;
class CHistogramViewer;
class CHXSPalettePixmapView;
class CHXMultiVolumeSliceView;
class CVolumeSliceLayout;
class QButtonGroup;
class QGridLayout;
class CTransferFunction1DWidget;
class CHXSDataset;
class CHXSSequenceWindow;
class C3DScene;
class CHXSResultsTabControl;
class CPLResultXMLWrapper;
class QKeyEvent;
class QSaveFile;
class QMenu;
class QToolButton;

/// The placement found for a sequence's volume; a null message means none was computed since
/// the volume was loaded.
struct SFiducialResults {
    bool m_bRegistered = false;
    matrix m_oMatrix;
    Vec3f m_oCropCorners[8];
    QString m_strMessage;
};

/// The palette's state for one sequence: what its controls show, how the volume is rendered,
/// its transfer function and histogram, its results and its registration. A fresh record holds
/// the defaults a sequence starts with.
struct SVolVizControls {
    bool m_bVolumeLoaded = false; ///< a volume is loaded; without one the volume controls are off
    bool m_bDisplayVolume = false; ///< the volume is shown ("Display Volume" and the node's visibility)
    int m_nLevelOfDetail = 100;
    int m_nSliceOpacity = 100; ///< percent
    int m_nSliceOpacityMin = 0;
    int m_nSliceOpacityMax = 100;
    int m_nSliceColorOption = 0; ///< slices coloured by the slice colour table (0) or the transfer function
    int m_nVolumeColorTable = 0;
    bool m_bTransformTool = false; ///< the manual registration tool is shown on the volume
    bool m_bCropTool = false;      ///< the crop tool is shown on the volume
    int m_nSliceMinIntensity = 0;  ///< the slice colour scale
    int m_nSliceMaxIntensity = 100;
    double m_dDataMin = 0.0; ///< the volume's intensity range in counts: bounds of the colour scale
    double m_dDataMax = 255.0;
    bool m_bLogHistogram = true;
    bool m_bMIP = false;
    bool m_bLighting = true;
    bool m_bMIPEnabled = true;      ///< the MIP box is enabled (lighting off)
    bool m_bLightingEnabled = true; ///< the lighting box is enabled (MIP off)
    bool m_bVolumeColorTableReversed = false;
    int m_nOpacity = 100; ///< the opacity slider, 0 to 100
    bool m_bLoadedInteractively = false; ///< the volume came from the user, not from a saved result
    bool m_bTransformResetEnabled = true;
    bool m_bFiducialRegistrationEnabled = false;
    QPolygonF m_oTransferPoints; ///< the transfer function's control points, in editor pixels
    QVector<QRgb> m_oTransferColors;
    QVector<HoverPoints::LockType> m_oTransferLocks;
    QVector<double> m_dHistogram = QVector<double>(255, 0.0);
    QString m_strUnit = QStringLiteral("Counts");
    /// Keys of the result file's slice block, in the order written.
    QStringList m_oSliceKeys{QStringLiteral("Opacity"),          QStringLiteral("LogHistogram"),
                             QStringLiteral("MIP"),              QStringLiteral("GradiantIllumination"),
                             QStringLiteral("LevelOfDetail"),    QStringLiteral("SliceColorTable"),
                             QStringLiteral("SliceUseColorTable"), QStringLiteral("SliceUseTransferFunction"),
                             QStringLiteral("MinThreshold"),     QStringLiteral("MaxThreshold")};
    bool m_bSliceColorTableReversed = false;
    int m_nSliceColorTable = 0;
    QMap<QString, QString> m_oVolumeInfo; ///< the volume's information entries shown in the Results tab
    bool m_bResultsModified = false;
    QStringList m_oFileList; ///< the files of the loaded volume
    SFiducialResults m_sFiducialResults;
    bool m_bMedianFilterDenoise = false;
    bool m_bDenoiseGradient = true;
    bool m_bBestRenderQuality = true;
    float m_fHistogramYAxisMax = 1.0f;
    // Kept with the volume for its result file.
    QString m_strManufacturer;
    int m_nLowerLimit = -1; ///< first image the volume was loaded with, −1 for all
    int m_nUpperLimit = -1;

    /// The control points, colours and locks as one transfer function.
    volumetf::TransferPoints transferPoints() const;
    void setTransferPoints(const volumetf::TransferPoints& tf);
};

class CHXVolumeVizPalette : public QWidget, public Ui::CHXVolumeVizPalette {
    Q_OBJECT

public:
    CHXVolumeVizPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~CHXVolumeVizPalette() override;

    /// The tool palette's width: the size the form asks for, 305 pixels wide.
    QSize sizeHint() const override
    {
        QSize oSize = QWidget::sizeHint();
        oSize.setWidth(305);
        return oSize;
    }

    /// The palette has a current sequence to work on.
    bool isPaletteValid() const { return !m_pSeqDataset.isNull(); }
    /// One textual connection the palette makes: the sender and receiver by object name (an empty
    /// receiver is the palette itself; the sender "preferences" is the preference signal object).
    struct SConnection {
        const char* pszSender;
        const char* pszSignal;
        const char* pszReceiver;
        const char* pszSlot;
    };
    /// The connections the palette makes when it is built, in the order made.
    static const QVector<SConnection>& connectionTable();
    /// The object of the palette that a table row names, or null.
    QObject* connectionObject(const char* pszName);
    /// The textual connections the palette tried and Qt refused, as "sender signal -> slot".
    QStringList refusedConnections() const { return m_lstRefusedConnections; }
    /// The air-tissue threshold of a transfer function drawn in an editor \a nEditorWidth pixels
    /// wide: the voxel level of the top point of the first steep step (two points at most two
    /// pixels apart and more than 150 pixels apart in height), or -1 when there is none.
    static int airTissueThreshold(const QPolygonF& points, int nEditorWidth);
    /// The GL capability the volume rendering needs (GL 2 with GLSL 1.2), probed once.
    bool is3DMMSupported();
    CHXSSequenceDataset* currentSequence() const { return m_pSeqDataset.data(); }
    SVolVizControls* controls();
    /// The volume node of \a pSequence's scene, or null.
    static CGLVolume* volumeNode(CHXSSequenceDataset* pSequence);
    /// Folder for the temporary files of sequence \a strID; empty when the id is not one safe path
    /// component.
    static QString tempFolderFor(const QString& strID);
    /// The folder that holds every sequence's temporary folder.
    static QString tempRoot();

    // ---- results ("MULTIMODALITY.txt" in the sequence's "XML" folder) ----
    /// Writes the whole result file of the current sequence to \a strPath.
    bool saveTransferFunctionsDataToXML(QString strPath);
    /// Reads a result file: reloads its volume and applies every setting. False when the file,
    /// its volume or the volume node is missing; settings applied before that stay.
    bool loadTransferPointsDataFromXML(QString strPath);
    void saveVersionInformation(CPLResultXMLWrapper& oWriter);
    /// The transfer-point block at the writer's position.
    void SaveTransferPointsToXML(CPLResultXMLWrapper& oWriter);
    /// Reads the transfer-point block of a loaded file (inside "HX.MultiModality.Data" or at the
    /// root) and applies it whole; false and nothing changed when any part is missing or the
    /// counts disagree.
    bool loadTransferPointsFromXML(CPLResultXMLWrapper& oReader);
    bool saveResultsForSequence(QString strSequenceKey);
    /// "MULTIMODALITY-YYYYMMDD-hhmmss" for \a strBase "MULTIMODALITY".
    static QString getNewFileName(QString strBase);
    bool renameSelectedResult();
    /// Offers unsaved work for saving; \a bCancel adds a Cancel button. False on Cancel.
    bool askToSaveExistingResults(bool bCancel);
    /// The folder "XML" of \a pSequence, empty when the sequence has none yet.
    static QString xmlFolderOf(CHXSSequenceDataset* pSequence);
    CHXSResultsTabControl* resultsTabControl() const { return m_pResultsTabControl; }
    // ---- transfer function, colour table and histogram ----
    CTransferFunction1DWidget* transferFunctionWidget() const { return m_pTransferFunctionWidget; }
    CColorTableWidget* colorTableWidget() const { return m_pColorTableWidget; }
    CHXSPalettePixmapView* volumePaletteView() const { return m_pVolumePaletteView; }
    CHistogramViewer* histogramViewer() const { return m_pHistogramViewer; }
    /// Applies the chosen colour table; with \a bRecalcTransferPoints the transfer function
    /// becomes the table's default (its pivot colours), otherwise its points are only recoloured.
    void updateVolumeColorMap(bool bRecalcTransferPoints = true);
    /// Computes the volume's histogram when it is marked for it and shows it in the editor.
    void updateVolumeHistogram();
    /// Loads a record's transfer function into the editor.
    void updateTransferFnWidget(SVolVizControls* pControls);
    /// The volume's range in counts, absorption and Hounsfield units; refills the unit combo.
    void updateTFMinMaxValues();
    QStringList getMinMaxUnitCBItems() const;
    float countsMin() const { return m_fCountsMin; }
    float countsMax() const { return m_fCountsMax; }
    float hounsfieldMin() const { return m_fHounsfieldMin; }
    float hounsfieldMax() const { return m_fHounsfieldMax; }

    // ---- transfer-function files and the information table ----
    /// Writes a ".tfn" file: the version and the transfer-point block. False when the file
    /// could not be written.
    bool saveTransferPoints(QString strPath);
    /// Reads a ".tfn" file and applies its transfer points; false and nothing changed when the
    /// file or its block is unreadable.
    bool loadTransferPointsFile(const QString& strPath);
    /// Writes the information table with \a strSep between cells; false when the file cannot be
    /// written.
    bool writeMultiModalityResultsToFileFunction(QString strSep, QString strFilePath);
    /// The table as the clipboard gets it: the header row, then the selected rows, tab-separated.
    QString informationTableText(bool bSelectedOnly) const;
    /// The export file name for \a strName and the chosen filter: the extension completed, the
    /// separator chosen ("," or " "); empty separator when the name cannot be written.
    static QPair<QString, QString> exportTarget(const QString& strName, const QString& strFilter, bool bCSVformat);
    QMenu* resultsMenu() const { return m_pResultsMenu; }

    // ---- registration into the optical coordinates ----
    /// The calibrated matrix of the instrument's own CT for the current sequence, corrected for
    /// its field of view, with the crop box; false (matrix and corners unchanged) when none holds.
    bool getOrvexCTRegistrationMatrix(CGLVolume* pVolume, matrix& oRegistration, Vec3f* pCorners, QString& strReport);
    /// The placement from the carrier's fiducial wedge in the volume's voxel file.
    bool getFiducialRegistrationMatrix(CGLVolume* pVolume, matrix& oRegistration, Vec3f* pCorners, QString& strReport);
    /// The calibration of the instrument's CT placement from the target in the photograph and the
    /// volume; false (matrix and corners unchanged) when the target is not found in both.
    bool computeCTCalibration(CGLVolume* pVolume, matrix& oRegistration, Vec3f* pCorners, QString& strReport);
    /// The maker of a DICOM volume from its Manufacturer text: 0 other, 1 "Rigaku", 2 Brennock,
    /// 3 Morvane (a later name wins).
    static int manufacturerCode(const QString& strManufacturer);
    int volumeManufacturer() const { return m_nVolumeManufacturer; }
    /// The files of the volume shown, or of the load or result being read while it runs.
    QStringList volumeFileList() const { return m_oVolumeFileList; }

    /// Raised while a saved result, or a volume the host asks for, loads: such a load is not the
    /// user's own and leaves the results unmodified.
    void setLoadingResults(bool bLoading) { m_bLoadingResults = bLoading; }
    bool isLoadingResults() const { return m_bLoadingResults; }

    /// The names of the volume information the Results tab lists, in its order.
    static const QStringList& resultList();

    /// The last hint the palette showed about its results.
    QString statusHint() const { return m_strStatusHint; }
    /// The palette's status hint: kept, and written to the activity log as an entry that also
    /// shows on the status bar; an empty text clears it.
    virtual void setStatusHint(const QString& strText);
    virtual void cleanupStatusHint();

signals:
    void updateValidity(QWidget* pWidget, bool bValid);
    void addToWorkspace(QWidget* pWidget);
    void dicomLoadingFailed();

public slots:
    virtual void onDatasetChanged(CHXSDataset* pDataset);
    virtual void onSequenceChanged(CHXSSequenceDataset* pSequence);
    virtual void onSequenceAdded(CHXSSequenceDataset* pSequence);
    virtual void onSequenceRemoved(CHXSSequenceDataset* pSequence);
    // The active user and the preferences change nothing the palette shows.
    void onActiveUserChange() {}
    void updateUserPreferences() {}
    void setSequenceValidity(bool bValid) { m_bSequenceValidity = bValid; }
    bool getSequenceValidity() const { return m_bSequenceValidity; }
    /// Shows \a pControls in the palette's controls (the default record for null).
    void updatePaletteControls(SVolVizControls* pControls);
    /// The transform, crop and registration buttons go off when the 3D view has no tool or the
    /// selection tool.
    void onSignalUpdate3DToolButtons(S3DControls* pControls);
    /// A sequence announced a change of its content: it becomes current again.
    void onUpdateSequnce();
    QString getCurrentSeqID() const { return m_strCurrentSeqID; }
    /// The validity rule for the current sequence.
    bool updatePaletteValidity();
    void update3DViewChange();
    /// Loads \a files into the current sequence; \a nMin and \a nMax select frames of a single
    /// multi-frame file (from 0; −1 for all). True when the volume is in the scene.
    bool onLoadVolumeData(QStringList files, int nMin, int nMax);
    /// The file-list road: with the results flag raised (a drop, a result's volume files) the
    /// palette's volume file list, otherwise the files chosen in the open dialog, loaded whole.
    bool onClickLoadVolumeButton();
    // ---- rendering options (VolumeVizRendering.cpp) ----
    void onVolumeButtonGroupToggled(bool bVal);
    /// Maximum intensity projection; it disables gradient illumination while it is on.
    void onMIPToggled(bool bVal);
    /// Gradient illumination; it disables maximum intensity projection while it is on.
    void onLightingToggled(bool bVal);
    void onMedianFilterDenoiseToggled(bool bVal);
    /// Quality on: the GPU is timed and, when it is too slow, the user chooses between quality
    /// and performance; off: the performance mode without denoising.
    void onBestRenderQualityCheckBoxToggled(bool bVal);
    void onReleaseLevelOfDetailSlider(int nValue);
    void onLevelOfDetailReset();
    void onClickResultsSave();
    void onClickResultsLoad();
    void onClickResultsDelete();
    void onChangeResultsName(const QString& strText);
    /// The host's restore request: acts only for the index "MULTIMODALITY.txt".
    void loadResults(QString strIndexFile, QString strResultName);
    void askToSaveExistingResults();
    void setResultsModifiedForSequence(bool bModified);
    void updateResultsView();
    void onSelChangeVolumeColorTableCombo(int nIndex);
    void onClickVolumeColorTableReverseCheckBox();
    void onClickVolumeColorTableLogrithmicScaleCheckBox() {} // no control of the form calls it
    /// The air/noise boundary from the histogram: the valley after its peak sets the slice
    /// minimum and a step of the transfer function.
    void onClickAutoFitTB();
    /// The air-tissue threshold of the current sequence's transfer function, or -1.
    int getAirTissueThreshold();
    void onClickClearTransferFunction();
    void onTransferFunctionChanged();
    void onLogarithmicHistogramCheckBox(bool bOn);
    void onOpacitySliderReleased();
    void onMinMaxUnitCBIndexChanged(const QString& strUnit);
    void onClickHistogramWindowTB();
    void onSignalUpdateTransferFunction(QPolygonF points, QVector<QRgb> colors, QVector<HoverPoints::LockType> locks);
    void onSignalupdateLogHistogramStatus(Qt::CheckState eState);
    void onSignalUpdateMinMaxUnitCB(QString strUnit);
    void onHistogramYAxisMaxValueChanged(double dValue);
    void onClickTrnsPointsOpenBtn();
    void onClickTrnsPointsSaveBtn();
    void onMenuActivated();
    void exportMultiModalityResults(bool bCSVformat = false);
    /// The information table's context menu at the cursor.
    void onMouseClicked(const QPoint& oPoint);
    /// Before a result's volume loads: true when its first volume file (in sorted order) exists,
    /// or when the user agreed to point the result at a found or chosen folder holding them all.
    bool correctResultsDataPath(QString strFileName);
    /// The folder that holds the sequence folder of a result file at \a path, or null.
    QString getSearchPath(QString path);
    /// The first folder named \a searchFolder below \a path (links not followed), or null.
    QString SearchFolder(QString path, QString searchFolder);
    bool SearchFiles(QString path, QStringList searchfiles);
    QString chooseDataPathFolder();
    /// Rewrites the data path of the result file from \a searchValue to \a replaceValue.
    bool ReplaceValue(QString fileName, QString searchValue, QString replaceValue);
    bool UpdateFilesList(QString path);
    /// Places the volume by the instrument's calibration or the carrier's fiducial (computed
    /// once per load) and applies the placement and its crop box.
    void onToggleFiducialRegistration();

    // ---- slices (VolumeVizSlices.cpp) ----
    void onVolumeSliceViewerSliderChange(int nValue);
    void onVolumeSliceOrientationChange(int nIndex);
    /// Opens the "Volume Slice Layout" window on the current sequence's volume.
    void onClickSliceLayoutWindowTB();
    /// Carries the position of the 3D scene's slice view \a nPreview (0 sagittal, 1 transaxial,
    /// 2 coronal) into the slice preview.
    void updateSlicePositionInPreview(int nPreview);
    virtual void onSliceColorTableOptionChanged(int nId);
    virtual void onSelChangeSliceColorTableCombo(int nIndex);
    virtual void onClickSliceColorTableReverseCheckBox();
    virtual void onSliceOpacitySliderChanged(int nValue);
    virtual void onChangeSliceMinIntensitySliderValue(int nValue);
    virtual void onChangeSliceMinIntensitySpinBoxValue(double dValue);
    virtual void onChangeSliceMaxInstensitySliderValue(int nValue);
    virtual void onChangeSliceMaxIntensitySpinBoxValue(double dValue);
    virtual void onClickSliceColorTableLogrithmicScaleCheckBox() {} // no control of the form calls it
    virtual void onChangeSliceThresholdSliderValue(int) {}            // no control of the form calls it
    virtual void onChangeSliceThresholdSpinBoxValue(double) {}        // no control of the form calls it

    // ---- crop tool (VolumeVizSlicesCrop.cpp) ----
    void onToggleCropTool(bool bOn);
    /// All eight crop-box offsets back to zero: the whole volume shows again.
    void onCropReset();
    void onCroppingEquationChanged(bool bChanged);

    // ---- transform tool and volume information (VolumeVizXRayTools.cpp) ----
    void onToggleTransformTool(bool bOn);
    /// The volume back to its loaded place; the stored registration stays for the button.
    void onToggleTransformReset();
    /// Unchecks the palette's tools when another object takes the transform tool.
    void onTransformObjectChanged(QString strName);
    /// Edits the volume's voxel spacing and axis inversion.
    void onShowVolumeInfoDialog();

    // ---- projected x-ray image (VolumeVizXRay.cpp) ----
    /// The volume rendered from above into an x-ray image of every dataset of the CT sequence;
    /// \a bForce also replaces images made before.
    void update2DMIPProjectionImage(bool bForce);
    void onSignalUpdate2DMIPProjectionImage();
    void on2DMIPProjectionImageButtonClicked();

    // ---- CT placement calibration (VolumeVizXRayCalibration.cpp) ----
    /// Calibrates the instrument's CT placement from the target in the first dataset's
    /// photograph and in the volume, applies it and logs its camera-information lines.
    void onClickComputeTransformation();

    // ---- processing and render effects (VolumeVizProcessing.cpp) ----
    /// The voxels of the current volume changed: the 3D scene, its slice views and the preview
    /// are redrawn.
    void onVolumeDataChanged();
    /// Shows the render-effects dialog (made on first use) with the node's settings.
    void onClickRenderEffectsDlgButton();

public:
    /// Makes \a pSequence the current sequence and shows its record (nothing for null).
    virtual void updateProperties(CHXSSequenceDataset* pSequence);
    /// Times one scene redraw of \a pNode at \a nPasses levels of detail with every quality
    /// option on; afterwards the node's performance mode and gradient denoising follow the result.
    /// True when the measured time (seconds, processor time) is at most \a dLimit.
    bool preRenderingPassPerformanceTest(CHXSSequenceWindow* pWindow, CGLVolume* pNode, int nPasses, double dLimit,
                                         double* pdMeasuredTime);
    /// Whether a sequence lets the palette work: it has a window, is not loaded as a group, and is
    /// a structured-light, 3D-scene or CT sequence. The result is kept as the palette's validity.
    bool showHideVolumeVizPalette(CHXSSequenceDataset* pSequence);
    CHXVolumeProcess* volumeProcess() const { return m_pVolumeProcess; }
    ScriptManagerGUI* scriptManager() const { return m_pScriptManager; }
    CRenderEffectsDlg* renderEffectsDialog() const { return m_pRenderEffectsDlg; }
    CHXMultiVolumeSliceView* sliceView() const;
    CVolumeSliceLayout* sliceLayoutWindow() const { return m_pSliceLayoutWindow; }
    CHXSPalettePixmapView* slicePaletteView() const { return m_pSlicePaletteView; }
    QButtonGroup* sliceOptionGroup() const { return m_pSliceOptionGroup; }

protected slots:
    /// Every text of the form again, in the current language.
    void languageChange();
    /// The volume node "GLVolume" of the current sequence, created under the root node of its
    /// window's scene graph when there is none.
    void addGLVolumeNodeTo3DSceneGraph();
    void onVolumeVizTabChanged(int nIndex);
    void updateSliceColorMap();

protected:
    /// Puts the written voxel file of a load in place (QSaveFile::commit); false when it could not
    /// be. The one step of the load's file writing that tests make fail, as a full disk does.
    virtual bool commitVoxelFile(QSaveFile& oFile);
    void keyPressEvent(QKeyEvent* pEvent) override;
    /// Volume files dragged over the palette are taken when the palette has its working tabs.
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    /// Dropped volume files are loaded into the current sequence as the file list of a load.
    void dropEvent(QDropEvent* pEvent) override;

public:
    /// The palette follows sequence notifications: raised when it is built, lowered while the
    /// save question is open.
    void setPaletteReady(bool bReady);

private:
    /// The palette is ready for sequence notifications; also when the flag's mutex is held
    /// elsewhere at this moment, since the flag is not waited for.
    bool readyForSequenceChanges();
    /// The two roads of a volume load: the import road (the files and image range given) and the
    /// file-list road (the whole series of the listed files).
    enum class VolumeLoadRoad { Import, FileList };
    bool loadVolumeFiles(const QStringList& files, int nMin, int nMax, VolumeLoadRoad eRoad);
    /// On a system below the palette's needs: a single "Warning" tab that names them, and no drops.
    void showUnsupportedWarning();
    /// Makes the connections of the table, noting those Qt refuses.
    void makeConnections();
    /// One textual connection, noted when Qt refuses it.
    bool connectByName(QObject* pSender, const char* pszSignal, QObject* pReceiver, const char* pszSlot);
    void applyControlsToNode();
    void initRenderingOptions();
    /// The Quality box shows the record's quality mode. Switched on, its slot times a frame of the
    /// scene and may ask which mode to render in; while a step works that frame and that question
    /// are not the step's own, and wait until it has ended (askQualityModeAfterSteps).
    void showQualityMode(bool bQuality);
    /// Once the steps have ended: the quality mode's frame and question, once, for the sequence
    /// the palette shows then, when its Quality box is on.
    void askQualityModeAfterSteps();
    void initTransferFunctionArea();
    void initResultsMenu();
    void pushTransferTableToNode();
    void markResultsTabModified();
    bool askYesNo(const QString& strText);
    void notice(const QString& strText);
    void refreshControls() { updatePaletteControls(controls()); }
    void repaintScene();
    bool loadNamedResult(const QString& strName, bool bSelect);
    /// Saves the current sequence's result under the next automatic name; on success the
    /// results count as saved.
    bool saveWithAutomaticName();
    /// Empties the volume information view and shows the results as unmodified.
    void clearResultsView();
    /// The request of a close or of the Edit Sequence dialog for the current sequence: the
    /// question, or the save without one, that the kind of its window gives.
    void askToSaveCurrentResults();
    /// A closing sequence's shown result, when it is unsaved, kept without a question where the
    /// sequence has a folder and No to All was not answered; the Results tab is then emptied.
    void keepShownResult(CHXSSequenceDataset* pSequence);
    /// Whether the record of \a strID holds a loaded volume whose result is not saved.
    bool holdsUnsavedResult(const QString& strID) const;
    /// Runs \a fWork with \a pSequence as the sequence the palette works on. When another one is
    /// current (a window closed while another is in front), the palette shows \a pSequence's
    /// results for the work and the current sequence's record again afterwards.
    void workOnSequence(CHXSSequenceDataset* pSequence, const std::function<void()>& fWork);
    /// No to All was answered while the program closes its windows (Window > Close All, File >
    /// Exit): no result is saved without a question then.
    static bool noToAllAnswered();
    void markModified();
    // Slices (VolumeVizSlices.cpp).
    void initSliceTab();
    /// Marks the node's slices dirty in the window's slice views and repaints them and the preview.
    void refreshSlices();
    /// The record's slice settings into the Slice tab (signals blocked) and onto the node.
    void restoreSliceControls(SVolVizControls* pControls);
    void applySliceControlsToNode(CGLVolume* pNode, SVolVizControls* pControls);
    /// A new volume: the colour scale takes its range; the preview is made and placed.
    void onSliceVolumeLoaded();
    /// Creates the embedded preview in \a pParent when there is none (false without a 3D scene).
    bool createSliceView(QWidget* pParent);
    /// Drops the preview and the layout window (sequence and dataset changes).
    void resetSliceViews();
    /// The node's cropping and transformation notices mark the results modified; new voxels in
    /// the node get the record's slice colour scale back (restoreSliceScaleOf).
    void connectNodeSignals(CGLVolume* pNode);
    /// After \a pNode took new voxels (which set its slice colour scale to its default of 0 to
    /// 100): the scale of the record of the sequence whose node it is, as the Slice tab shows it.
    void restoreSliceScaleOf(CGLVolume* pNode);
    /// After \a pNode took processed voxels of the volume it shows (which cleared its crop
    /// planes): the planes of its 3D view's crop box again. Nothing while the palette loads a new
    /// volume into it, which starts whole.
    void restoreCropOf(CGLVolume* pNode);
    /// The identifier of the sequence whose loaded volume \a pNode shows; null when none.
    QString sequenceIdOfNode(CGLVolume* pNode) const;
    /// The record's tool states into the tool buttons.
    void restoreToolControls(SVolVizControls* pControls);
    /// Voxel measuring off in \a pScene and in \a pWindow's record of its 3D controls.
    void stopVoxelMeasuring(CHXSSequenceWindow* pWindow, C3DScene* pScene);
    /// The "Process" and "Operations" tabs and the render-effects button.
    void initProcessing();
    /// The processing frame and the script manager follow the current sequence; the frame, the
    /// "Operations" tab and the render-effects button are enabled by the volume and lighting.
    void refreshProcessingControls();
    /// Hands the current sequence (none when the id is empty) to the processing frame and the
    /// script manager.
    void handOverCurrentSequence();
    /// A sequence is removed: the frame forgets it and the script manager lets go of it.
    void removeProcessingSequence(CHXSSequenceDataset* pSequence);

    QPointer<CHXSSequenceDataset> m_pSeqDataset;
    QString m_strCurrentSeqID;
    QMap<QString, SVolVizControls> m_mapVolVizControls;
    bool m_bSequenceValidity = false;
    QStringList m_lstRefusedConnections;
    int m_nGLSupported = -1; ///< -1 not probed, 0 no, 1 yes
    CHXSResultsTabControl* m_pResultsTabControl = nullptr;
    bool m_bAutoResultName = false; ///< saves take the next automatic name and never ask
    bool m_bLoadingResults = false;
    bool m_bPaletteReady = false;   ///< guarded by the palette's process-window mutex
    bool m_bDropInProgress = false; ///< set only while a drop's files load
    bool m_bTakingNewVolume = false; ///< set only while a node takes the voxels of a new volume
    bool m_bRenamePending = false;
    int m_nEditedResultIndex = -1;
    QString m_strStatusHint;
    CTransferFunction1DWidget* m_pTransferFunctionWidget = nullptr;
    CColorTableWidget* m_pColorTableWidget = nullptr;
    CHXSPalettePixmapView* m_pVolumePaletteView = nullptr;
    CHistogramViewer* m_pHistogramViewer = nullptr;
    QMenu* m_pResultsMenu = nullptr;
    bool m_bHistogramDirty = false;
    float m_fCountsMin = 0, m_fCountsMax = 0;
    float m_fAbsorptionMin = 0, m_fAbsorptionMax = 0;
    float m_fHounsfieldMin = 0, m_fHounsfieldMax = 0;
    QString m_strTransferPointsFolder;
    QStringList m_oVolumeFileList; ///< the volume files of the load or of the result being read
    QString m_strLastVolumePath;   ///< first file of the last load: the open dialog starts in its folder
    QButtonGroup* m_pSliceOptionGroup = nullptr;
    CHXSPalettePixmapView* m_pSlicePaletteView = nullptr;
    QGridLayout* m_pSliceViewLayout = nullptr;
    QPointer<CHXMultiVolumeSliceView> m_pSliceView;
    CVolumeSliceLayout* m_pSliceLayoutWindow = nullptr;
    int m_nVolumeManufacturer = 0; ///< maker of the last loaded DICOM volume (manufacturerCode)
    CHXVolumeProcess* m_pVolumeProcess = nullptr;
    ScriptManagerGUI* m_pScriptManager = nullptr;
    CRenderEffectsDlg* m_pRenderEffectsDlg = nullptr;
};
