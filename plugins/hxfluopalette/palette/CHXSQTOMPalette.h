#pragma once
/// \brief The fluorescence tomography palette (`CHXSQTOMPalette`): the "QTOM 3D Reconstruction"
/// page of the tool palette.
///
/// Built here: the frame and form, the solver plug-ins and the method selection with the start
/// button's mode menu, the well-plate quantification list and its result window, the result
/// export, copy and context menu, and the renaming and deleting of saved results with their key
/// handling. The solver's parameter page sits in the advanced dock, which Alt shows and hides.

#include "ui_CHXSQTOMPalette.h"

#include "tomopalette/CTomoPaletteBase.h"
#include "tomopalette/TomoResultPutBack.h"

#include "analysis/CQTOMAnalysis.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/preview/AnalysisData.h"
#include "hximage/CILImage.h"
#include "hxrecon3d/preview/DataPreviewToReconParams.h"

#include <QPixmap>
#include <QPointer>

#include <memory>

class CHXSOptPropsSelectionWrapper;
struct SOpticalPropsTabData;
class CHXSWPQuantResultWindow;
class CHXSXYPlot;
class QAction;
class QMenu;
class QStackedWidget;
class QTreeWidgetItem;
class CHXSAnalysisUserInterface;
class ReconstructionBase;

/// The shown result as a save writes it and a load reads it.
class QTOMResultRecord : public SQTOMAnalysis {
public:
    QStringList m_lstEmission;
    QStringList m_lstExcitation;
    QString m_strPlugin;
    /// The surface's height map that older result files hold (float pixels); nothing shows it.
    CILImage m_oHeightMap;
    /// The record of a run's result, which a save writes; a record read from a file is not
    /// written again.
    bool m_bRunResult = false;
};

class CHXSQTOMPalette : public CTomoPaletteBase, public Ui::CHXSQTOMPalette {
    Q_OBJECT
public:
    CHXSQTOMPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags);
    ~CHXSQTOMPalette() override;

    void init() override;
    void destroy() override;

    /// The solver widget the next run uses.
    ReconstructionBase* currentSolver() const { return m_pSolver; }

    virtual bool renameSelectedResult();
    virtual bool initWPQuantResultControls();
    void updateWPQuantResultsControlStatus();

    // Sequence tracking and the image list.
    void updateImageSets() override;
    /// Asks the 3D controls to load the organ set \a strOrganSet and returns once they have.
    void loadOrganToScene(QString& strOrganSet) override;
    QStringList notSuggestedImagesFromDatasets(QString& strSequenceId) override;
    void autoImageSelection(const QString& strUnit);
    void updateProperties(CHXSSequenceDataset* pSequence);

    // Parameters.
    void initOptProps();
    bool validateInputs();
    bool getQTOMParams(ParamsTabData& oParams);
    void setQTOMParams(ParamsTabData& oParams);
    static bool getParamsFromUserPreferences(ParamsTabData* pParams);
    /// The current optical-property choice; the source as the library names its emission spectrum.
    bool getOpticalProps(SOpticalPropsTabData* pData);

    // The run.
    void updateStartButtonStatus(bool bEnable);
    void setStatusOfButtons(bool bDelete, bool bLoad, bool bSave);
    void disableResultsTab(bool bDisable) override;
    /// Runs the reconstruction with the data preview's parameters; false when it did not end
    /// with a result.
    bool runReconstructionNow(DataPreviewToReconParams& oParams);

    /// The mask of the subject's surface as the first image's camera sees it, in place of
    /// \a pImage; true also when nothing is to be projected (the image is then unchanged).
    bool getMeshProjectionMask(CILImage* pImage);

    // The data preview.
    /// Makes the fluorescence data preview of \a pSeqWindow under \a strId (see the base).
    bool generateUniversalInterface(CHXSSequenceWindow* pSeqWindow, QString& strId) override;
    /// Connects (or disconnects) the preview's signals and the palette's; a null interface is
    /// left alone.
    void setConnectionToDataPreview(CHXSAnalysisUserInterface* pInterface, bool bConnect);
    /// The data preview's picture for printing when the active sequence window shows it; null
    /// otherwise.
    QPixmap getPrintPreviewPixmap() override;

    // Results.
    /// The result rows \a lstNames with their values \a lstValues (nothing for lists of unequal
    /// length): a "Quantification Selection:" row is looked up in the quantification list, and a
    /// total yield row is shown in the units of the source spectrum or the sequence's quantification.
    void updateResultsView(QStringList& lstNames, QStringList& lstValues);
    /// The shown source volume in the units of the sequence's quantification: picomoles for dye
    /// molecules, cells, "pmol M-¹ cm-¹" otherwise, from the reconstructed values the window keeps;
    /// with \a bRefresh the 3D view is drawn again when shown.
    void setDisplay(bool bRefresh);
    /// Asks whether the unsaved result of the current sequence is to be saved ("Save the QTOM
    /// results for sequence [id]?"), with Cancel when \a bAllowCancel and No to All while every
    /// window closes; Yes saves it under the next automatic name. The result's display goes after
    /// Yes and No; false (the result kept, still unsaved) after Cancel or a failed save.
    bool askToSaveExistingResults(bool bAllowCancel) override;
    /// Whether askToSaveExistingResults would ask now: an unsaved result is shown and No to All
    /// was not answered.
    bool holdsUnansweredResult() const;
    /// Saves the shown result under \a strName; false (with the reason logged) on a failure.
    bool saveResultsAs(const QString& strName, bool bOnRequest);
    /// Loads the saved result \a strName into the window; false when it cannot be read.
    bool loadResultsNamed(const QString& strName);
    /// Fills \a pRecord with the shown result (a copy); false when no result is shown or the
    /// shown one was restored from a file (only a run's result is stored).
    bool getQTOMAnalysis(SQTOMAnalysis* pRecord);
    /// Shows the result read into \a pRecord in the sequence, its window and the palette, which
    /// keeps the record; false (nothing changed) without the record or the sequence's window.
    bool loadQTOMAnalysis(std::unique_ptr<QTOMResultRecord> pRecord);
    /// Writes the result file of the shown result to \a strPath (see saveQTOMAnalysisDataToXML).
    bool writeResultFile(const QString& strPath);
    /// Reads a result file into \a oRecord; false, with the reason in \a strError, when it is
    /// damaged or does not fit. Nothing of the palette changes.
    bool readResultFile(const QString& strPath, QTOMResultRecord& oRecord, QString& strError);
    /// Reads the result file \a strPath and shows it: the solver method and parameters it names,
    /// then the result, then the fitted organ surfaces it holds; false, with the reason as the
    /// status hint, when the file cannot be read or the result cannot be shown.
    virtual bool loadQTOMAnalysisDataFromXML(QString strPath);
    /// Writes the shown result, its solver's parameters and the window's fitted organ surfaces
    /// to a new result file \a strPath (an existing one is replaced); true when it was written.
    virtual bool saveQTOMAnalysisDataToXML(QString strPath);

    CQTOMAnalysis m_oQTOMAnalysis;
    CHXSOptPropsSelectionWrapper* m_pOptHandler = nullptr;
    CHXSXYPlot* m_pPropertiesPlot = nullptr;
    /// 0 no result, 1 a saved result is loaded, 2 a run's result not yet saved.
    int m_nResultState = 0;
    QPointer<CHXSSequenceWindow> m_pRunWindow;
    QMap<int, _SFMatrix> m_oRunMatrices;
    /// The record of the shown result (the last run's or the loaded one); a run holds it too, to
    /// show it again when the run ends without a result of its own.
    std::shared_ptr<QTOMResultRecord> m_pShownRecord;

    QMenu* m_pResultsMenu = nullptr;
    QStackedWidget* m_algorithmStackedWidget = nullptr;
    bool m_bAcceptSequenceChange = false;
    bool m_bSavingOnRequest = false;
    /// Raised while the result of a sequence made current is shown again (updateResultsView from
    /// onSequenceChanged): the activation may come while a step works.
    bool m_bShowingFollowedResult = false;
    /// The name the last successful save wrote the shown result under.
    QString m_strLastSavedName;
    bool m_bAdvancedOption = false;
    bool m_bResultNameEdited = false;
    int m_nRenameIndex = 0;
    QString m_strQuantResultText;
    CHXSWPQuantResultWindow* m_pQuantResultWindow = nullptr;
    QStringList m_lstTissueProps;
    bool m_bManualRecon = false;
    QMenu* m_pReconMenu = nullptr;

signals:
    void addToWorkspace(QWidget* pWidget);
    void restoreWindows(bool bValue);
    /// An image checked or unchecked while the data preview is open: the preview adds or drops it.
    void _SignalUpdateDataPreview(int nIndex, ImageData& oRecord);

public slots:
    /// The result display emptied: rows, label, map and export buttons, the unsaved mark.
    void clearQTOM_AnalysisResults();
    /// The question without Cancel; a sequence asking for another sequence than the shown one
    /// gets no question.
    bool askToSaveExistingResults();
    /// The question's answer (see askToSaveExistingResults) into \a pbResult.
    void askToSaveQTOM_Results(bool bAllowCancel, bool* pbResult);
    void onDatasetChanged(CHXSDataset* pDataset) override;
    void onSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void updateWaveFilterAutoSelection();
    void onImageUnitChange(const QString& strUnit);
    void onToggleUseSaturationImagesCheckbox(bool bChecked);
    /// A click on a multi-view row passes its check state to its child rows of the same name.
    void setDynamicRangeEditable(QTreeWidgetItem* pItem, int nColumn);
    /// Checks a dynamic range typed into column 1 of \a pItem against 1 … the window's largest
    /// value (3000 when it cannot be read) and marks a refused text with "???".
    void onDynamicRangeChanged(QTreeWidgetItem* pItem, int nColumn, const QString& strText);
    /// "Align": the surface mesh's projection over the first image's photograph, in a modal window.
    void onClickCheckAlignment() override;
    void onSelChangeOptProps() override;
    /// The optical-property defaults of the active user's "Optical Properties" section, then the
    /// sequence's acquisition records.
    void updateUserPreferences();
    void onRestoreDefaults();
    void onActiveUserChange();
    /// The plot choice and a chosen fluorophore only in advanced mode; otherwise "Unknown".
    void advanced_mode_options(bool bAdvanced) override;
    void onIndexOfRefractionTextChange(const QString& strText);
    void onClickRun() override;
    void onClickGetConfigTab() override;
    void sendSelectedWaveToInterface();
    void onSelectionChangedWavelengthLV(QTreeWidgetItem* pItem, int nColumn);
    void onUpdateWavelengthSelection();
    void onUpdateWavelengthSelection(QTreeWidgetItem* pItem);
    void updateWaveSelectionListView(QHash<int, ImageData*>& oImages);
    void updatePaletteImageThreshold(QHash<QString, float>& oThresholds);
    void CopyToClipboard(QString strTab) override;
    void CopyToClipboard();
    void onClickExportGraphics();
    void runReconstruction(DataPreviewToReconParams& oParams);
    void enableReconstruction(bool bEnable) override;
    void onClickPhotonDensityMap() override;
    void onClickResultsSave() override;
    void onClickResultsLoad() override;
    void UpdateReconMethod(const QString& strName) override;
    void onClickStartRecon(QAction* pAction) override;
    void onDatabaseChanged() override;
    void onMenuActivated() override;
    void onMouseClicked(const QPoint& oPoint) override;
    virtual void exportQTOMResults(bool bCsvOnly = false);
    virtual void writeBTOMResultsToFileFunction(QString strSeparator, QString strPath);
    void onClickExportResultsButton() override;
    void onChangeResultsName(const QString& strText) override;
    void onClickResultsDelete() override;
    void onClickQuantResultPB() override;
    virtual void languageChange();

protected slots:
    void onChangeWPQuantResultCB(QString strText) override;

protected:
    QStackedWidget* solverStack() const override { return m_algorithmStackedWidget; }
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    /// The result shown before a run, as the palette lists it (see runReconstructionNow).
    struct ShownResult;
    /// How a record's result comes into the sequence window: loaded from its file (the load's
    /// progress steps shown, the other palettes told of the new scene), or put back after a run
    /// that ended without a result of its own (the run's status stays, and the other palettes
    /// heard of the run already).
    enum class RecordShown { Loaded, PutBack };
    /// Step \a nStep of a load: its progress text ("Loading QTOM" and \a pszSuffix) and the
    /// status hint \a pszHint; nothing for a result put back.
    void showLoadStep(RecordShown eHow, const char* pszSuffix, int nStep, const char* pszHint);
    /// The record's surface and source volume into the sequence, the sources of before removed.
    void showRecordScene(QTOMResultRecord& oRecord, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                         RecordShown eHow);
    /// The solver set as for the record, its photon density maps in the window (the map
    /// \a nMap of its image sources shown) and the source drawn in the window's views.
    void showRecordMaps(QTOMResultRecord& oRecord, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                        int nMap, RecordShown eHow);
    /// The Results tab's widgets.
    TomoResultsTab resultsTab() const;
    /// The shown result, kept by a run before it asks to save it and empties the display.
    std::unique_ptr<ShownResult> keepShownResult(CHXSSequenceWindow* pWindow) const;
    /// Shows \a oShown again after a run that ended without a result: its scene when the run
    /// had emptied it, its rows, label, buttons and saved state. A result the save question
    /// saved meanwhile under \a strSavedAs is shown as saved.
    void putShownResultBack(ShownResult& oShown, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                            const QString& strSavedAs);
    /// Shows the Results tab and draws the palette on the screen before any further event.
    void showResultsNow();
    /// The checked rows of the image list whose key names a candidate image, with that key.
    QList<QPair<QTreeWidgetItem*, int>> checkedImageRows() const;
    void refillSavedResults();
    /// readResultFile through the caller's \a oFile, which then holds the parsed file. With
    /// \a bForShowing a palette whose image list is empty refuses the file (nothing to show
    /// it against).
    bool readResultFile(AnalysisResultXMLWrapper& oFile, const QString& strPath, QTOMResultRecord& oRecord,
                        QString& strError, bool bForShowing);

    ReconstructionBase* m_pSolver = nullptr;
    /// The connections made with each data preview, undone when it is disconnected or goes.
    QHash<CHXSAnalysisUserInterface*, QList<QMetaObject::Connection>> m_oPreviewLinks;
    /// The connections to the preference signals (active user, preference change).
    QList<QMetaObject::Connection> m_oPreferenceLinks;
};
