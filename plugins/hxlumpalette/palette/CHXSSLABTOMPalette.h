#pragma once
/// \brief The luminescence tomography palette (`CHXSSLABTOMPalette`): the "BTOM 3D Reconstruction"
/// page of the tool palette.
///
/// It lists the emission filters of the current sequence with their minimum radiance and
/// threshold, offers the tissue properties, the source spectrum and the solver methods of the
/// solver plug-ins (Alt shows the chosen solver's parameters), runs a reconstruction on the
/// analysis thread while the GUI stays alive (progress and Cancel through the long process), shows
/// the source voxels and photon-density maps in the sequence window and the fit rows on its
/// "Results" tab, and saves, loads, renames, deletes and exports results with the sequence.

#include "ui_CHXSSLABTOMPalette.h"

#include "analysis/CBTOMAnalysis.h"

#include "tomopalette/CTomoPaletteBase.h"
#include "tomopalette/TomoResultPutBack.h"

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>

#include <memory>

class CHXSAnalysisUserInterface;
struct downloaded_save_data;
class CHXSOptPropsSelectionWrapper;
class CHXSXYPlot;
class CHXSWPQuantResultWindow;
class ImageData;
class ParamsTabData;
class QAction;
class QMenu;
class QStackedWidget;
class QTreeWidgetItem;
class ReconstructionBase;
class SBTOMAnalysis;

class CHXSSLABTOMPalette : public CTomoPaletteBase, public Ui::CHXSSLABTOMPalette {
    Q_OBJECT
public:
    CHXSSLABTOMPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags);
    ~CHXSSLABTOMPalette() override;

    void init() override;
    void destroy() override;
    CBTOMAnalysis* getBTOMModule() { return &m_oBTOMAnalysis; }

    bool validateInputs();
    /// The palette's default solver parameters into \a pParams: index of refraction 1.4, the
    /// median filter on (its data type kept). Always true.
    static bool getParamsFromUserPreferences(ParamsTabData* pParams);
    /// Asks the 3D controls to load the organ set \a strOrganSet and returns once they have.
    void loadOrganToScene(QString& strOrganSet) override;
    bool initOptProps();
    CHXSOptPropsSelectionWrapper* getOptHandler() const { return m_pOptHandler; }
    void updateProperties(CHXSSequenceDataset* pSequence);
    /// The images of the sequence \a strSequenceId not suggested for reconstruction (by row name):
    /// those whose calibrated luminescent image in counts peaks below 500 or holds more than 90 %
    /// of its pixels at or below 0. Worked out once per sequence, while it is loaded and made of
    /// structured-light or CT data (an empty list otherwise, not kept); an image that cannot be
    /// calibrated is not named.
    QStringList notSuggestedImagesFromDatasets(QString& strSequenceId) override;
    void updateResultsView(QStringList& lstNames, QStringList& lstValues);
    void clear_BTOM_AnalysisResults();
    void updateStartButtonStatus(bool bEnable);

    // Saved results.
    /// Offers to save an unsaved result before it is discarded, with a Cancel button when
    /// \a bWithCancel (else, while every window is being closed, with No to All). Yes saves under
    /// the next automatic name; the result is cleared after a good save, No or No to All, and kept
    /// after Cancel or a failed save. False when the user cancelled or the save failed. Nothing is
    /// asked after No to All was answered to another window.
    bool askToSaveExistingResults(bool bWithCancel) override;
    /// Whether askToSaveExistingResults would ask now: an unsaved result is shown and No to All
    /// was not answered.
    bool holdsUnansweredResult() const;
    bool saveResultsForSequence(QString strSequenceId, QString strPath) override;
    bool saveResultsForSequence(const QString& strSequenceId);
    bool saveBTOMAnalysisDataToXML(const QString& strPath);
    bool loadBTOMAnalysisDataFromXML(const QString& strPath);
    /// Fills \a pRecord from the current result; false without one.
    bool getBTOMAnalysis(SBTOMAnalysis* pRecord);
    /// Puts a read result on screen.
    bool loadBTOMAnalysis(SBTOMAnalysis* pRecord);
    virtual bool renameSelectedResult();
    /// Fills the calibration list from the program data's "WPQuant.hxz".
    bool initWPQuantResultControls();
    /// The data preview's picture for printing while the active window shows that tab; else null.
    QPixmap getPrintPreviewPixmap() override;

    /// Shows the source volume in the sequence's unit: in cells (the reconstructed values divided
    /// by the calibration's quantification factor) when its calibration measures cells, else in
    /// photons per second; with \a bRefresh the shown 3D view is drawn again. Nothing changes while
    /// the 3D sequences share one colour scale.
    void setDisplay(bool bRefresh);
    /// Whether the current sequence suits the palette: structured-light or CT luminescence data
    /// with at least two filters listed.
    void updatePaletteValidity();
    /// Disables (\a bDisable) or enables the photon-density-maps and save buttons.
    void disableResultsTab(bool bDisable) override;
    /// Shows the source spectrum choice and enables the plot choice.
    void advanced_mode_options(bool bAdvanced) override;

    /// The text that a run in progress shows; set while the threads run.
    bool isRunning() const { return m_bRunning; }

    QMenu* m_pContextMenu = nullptr;
    QStackedWidget* m_pAlgorithmStackedWidget = nullptr;
    bool m_bAcceptSequenceChange = false;
    bool m_bAutoResultName = false;
    bool m_bResultNameEdited = false;
    int m_iEditedResultIndex = 0;
    QString m_strWPQuantText;
    QStringList m_lstTissueNames;
    bool m_bManualRecon = false;
    QMenu* m_pStartMenu = nullptr;
    int m_nResultState = 0;
    /// The height map of the result loaded last (only older files hold one; nothing shows it).
    CILImage m_oLoadedHeightMap;
    CHXSWPQuantResultWindow* m_pWPQuantResultWnd = nullptr;
    /// The archive the calibration list reads; empty for the program data's.
    QString m_strWPQuantArchive;
    /// Answer of the save question in tests: empty asks the user, else Yes/No/Cancel.
    QMessageBox::StandardButton m_eTestSaveAnswer = QMessageBox::NoButton;

    /// Answers of the batch run's two name prompts in tests (load name, save name); empty: asked.
    QStringList m_lstTestBatchNames;
    /// Set while the batch runs: what would ask the user or report in a box goes to the log, so the
    /// batch never waits for a click.
    bool m_bBatchRunning = false;

signals:
    void addToWorkspace(QWidget* pWidget);
    /// Asks the program to open the sequence of \a strPath; it writes the load status.
    void signalBTOMLoadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownload = nullptr);
    void restoreWindows(bool bValue);
    /// An image checked or unchecked while the data preview is open: the preview adds or drops it.
    void _SignalUpdateDataPreview(QString& strName, ImageData& oRecord);

public slots:
    void UpdateReconMethod(const QString& strName) override;
    void runReconstruction(DataPreviewToReconParams& oParams);
    void onClickRun() override;
    void onClickGetConfigTab() override;
    /// Wires (\a bConnect) the data preview \a pPreview to the palette: its run request, its
    /// reconstruct button, its images, its cancellation, the adjustment view's thresholds and
    /// stored mask, its copy and export buttons, the check marks the palette follows and its
    /// removal. Unwiring takes only the run request, so the preview stays shown without starting
    /// runs here.
    void setConnectionToDataPreview(CHXSAnalysisUserInterface* pPreview, bool bConnect);
    void sendSelectedWaveToInterface();
    /// The minimum radiance and threshold of the checked rows from the preview's image records,
    /// the n-th checked row from the record under n (a threshold shown at most 100 %).
    void updateWaveSelectionListView(QHash<int, ImageData*>& oImages);
    /// The minimum radiance and threshold of the checked rows from the preview's dynamic ranges,
    /// by the click number of each row's image.
    void updatePaletteImageThreshold(QHash<QString, float>& oThresholds);
    void deleteUniversalAnalysisInterface(QString& strSequenceId) override;
    void removeUniversalAnalysisInterface(QString& strSequenceId) override;
    void onClickStartRecon(QAction* pAction) override;
    void onDatasetChanged(CHXSDataset* pDataset) override;
    void onSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void updateWavelengths() override;
    /// Refills the filter list of the current sequence (of structured-light or CT data) and
    /// selects and checks the images suggested for reconstruction; the data preview closes.
    void updateWaveFilterAutoSelection();
    void onSelectionChangedWavelengthLV(QTreeWidgetItem* pItem, int nColumn);
    /// Follows \a pItem's check mark while the data preview is open: fewer than two checked
    /// images close the preview (with an error in the activity log); otherwise a filter row goes
    /// to the preview or leaves it.
    void onUpdateWavelengthSelection(QTreeWidgetItem* pItem);
    /// The rows the automatic choice selected shown as the selected ones.
    void onUpdateWavelengthSelection();
    /// An edited minimum radiance checked: a number from 1 to the image's peak radiance is
    /// written in the exponent form (the threshold following it), anything else marked "???" with
    /// the allowed range in the status hint.
    void onMinRadianceChanged(QTreeWidgetItem* pItem, int nColumn);
    /// An edited dynamic range \a strText checked: from 1 to the largest value of the sequence's
    /// images (3000 without one), else marked "???" with the allowed range in the status hint.
    void onDynamicRangeChanged(QTreeWidgetItem* pItem, int nColumn, const QString& strText);
    /// A click in the minimum radiance column makes the cell editable; a click on a view's row of
    /// a multi-view sequence gives its check mark to the filter rows under it of the same name.
    void setDynamicRangeEditable(QTreeWidgetItem* pItem, int nColumn);
    void onIndexOfRefractionTextChange(const QString& strText);
    /// Shows \a fValue in the index-of-refraction field without reporting a change.
    void setIndexofRefraction(float fValue);
    /// The palette's default index of refraction, then the user's default tissue and source for the
    /// current sequence (whose tissue shows its own index), then the index checked.
    void updateUserPreferences();
    /// Shows the index of refraction of \a oParams in its field, without reporting a change.
    void setBTOMParams(ParamsTabData& oParams);
    void onActiveUserChange();
    void enableReconstruction(bool bEnable) override;
    void onClickResultsSave() override;
    void onClickResultsLoad() override;
    void onClickResultsDelete() override;
    void onClickPhotonDensityMap() override;
    void onChangeResultsName(const QString& strText) override;
    void onMenuActivated() override;
    void onMouseClicked(const QPoint& oPoint) override;
    void exportBTOMResults(bool bCsvOnly);
    void onClickExportResultsButton() override;
    /// Copies the data preview's picture (the preview's copy button).
    void CopyToClipboard();
    /// Copies the data preview's picture when \a strTab is "Data Preview" (any case).
    void CopyToClipboard(QString strTab) override;
    /// Exports the data preview's picture as an image or DICOM file.
    void onClickExportGraphics();
    void askToSaveExistingResults();
    void languageChange();
    void onDatabaseChanged() override;
    void onSelChangeOptProps() override;
    void onChangeWPQuantResultCB(QString strName) override;
    void onClickQuantResultPB() override;
    /// Makes \a pImage, a copy of the first photograph, the mask of the surface as the first
    /// click's camera sees it (with the side views when the mirror is on).
    bool getMeshProjectionMask(CILImage* pImage);

protected slots:
    void onClickBatchMode();
    /// Shows the surface's projection over the first photograph in a modal window.
    void onClickCheckAlignment() override;

protected:
    QStackedWidget* solverStack() const override { return m_pAlgorithmStackedWidget; }
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    /// Guards the flag that tells whether a save question is open.
    static QMutex& processWindowMutex();
    /// The value of the result row \a strName; empty without one.
    QString resultValue(const QString& strName);
    /// The three result values (left empty without \a bResultValues) and the centre columns of a
    /// batch line.
    QString batchRowValues(const float (&afCentre)[3], bool bResultValues);
    /// One batch sequence: load the saved result the box shows, record it, run, save, record. Its
    /// lines go into \a strLines: line 1 always, line 2 only once the new result is saved; false
    /// (the reason logged) when the run gave no result or the save failed.
    bool processBatchSequence(const QString& strName, CHXSSequenceWindow* pWindow, const QString& strSaveName,
                              QString& strLines);
    void refillSavedResults();
    /// Selects the tissue of a stored result by its name (the users' name of an alias, else a
    /// library name added to the list); false when the library here has no such tissue.
    bool selectStoredTissue(const QString& strStored);
    /// Undoes every connection made with \a pPreview: the palette lets go of it.
    void detachPreview(CHXSAnalysisUserInterface* pPreview);
    /// Selects the source spectrum of a stored result; false when it is not listed.
    bool selectStoredSource(const QString& strStored);
    /// Runs the analysis thread and waits for it; true when it reconstructed. \a bAborted tells
    /// whether the user cancelled.
    bool runThreads(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool& bAborted);
    void showRunResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow);

    /// The result shown before a run, as the palette lists it (see runReconstruction).
    struct ShownResult;
    /// How a record's result comes into the sequence window: loaded from its file (the load's
    /// progress steps shown), or put back after a run that ended without a result of its own
    /// (the run's status stays).
    enum class RecordShown { Loaded, PutBack };
    /// Step \a nStep of a load: its progress text \a strText and the status hint \a strHint (none
    /// when empty); nothing for a result put back.
    void showLoadStep(RecordShown eHow, const QString& strText, int nStep, const QString& strHint);
    /// The record's surface and source volume into the sequence, the sources of before removed.
    void showRecordScene(SBTOMAnalysis& oRecord, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                         RecordShown eHow);
    /// The record's photon density maps in the analysis and the window (the map \a nMap of its
    /// image sources shown) and its source drawn in the window's views.
    void showRecordMaps(SBTOMAnalysis& oRecord, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, int nMap,
                        RecordShown eHow);
    /// The Results tab's widgets.
    TomoResultsTab resultsTab() const;
    /// The shown result, kept by a run before it asks to save it and empties the display; null
    /// without a result shown in \a pWindow.
    std::unique_ptr<ShownResult> keepShownResult(CHXSSequenceWindow* pWindow);
    /// Shows \a oShown again after a run that ended without a result: its scene and maps when the
    /// run had begun to replace them, its rows, title, buttons and saved state. A result the save
    /// question saved meanwhile under \a strSavedAs is shown as saved.
    void putShownResultBack(ShownResult& oShown, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                            const QString& strSavedAs);

    /// Drives the tissue, source and plot controls; owned through the palette.
    CHXSOptPropsSelectionWrapper* m_pOptHandler = nullptr;
    CHXSXYPlot* m_pXYPlot = nullptr;
    CBTOMAnalysis m_oBTOMAnalysis;
    bool m_bRunning = false;
    /// Set while a sequence change refills the list: the result of the sequence before was
    /// offered for saving already.
    bool m_bResultOffered = false;
    /// The name the last successful save wrote the shown result under.
    QString m_strLastSavedName;
    /// The run's copy of the sequence's registration matrices.
    QMap<int, _SFMatrix> m_mapRunMatrices;
    /// The connections made with each data preview, the run request first.
    QHash<CHXSAnalysisUserInterface*, QList<QMetaObject::Connection>> m_oPreviewLinks;
};
