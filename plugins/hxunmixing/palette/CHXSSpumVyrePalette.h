#pragma once
/// \brief The tool palette of the unmixing plug-in (`CHXSSpumVyrePalette`).
///
/// On its "Analyze" tab the user ticks the images of the current sequence that take part in an
/// unmixing (a grid of excitation × emission filters, or interval × time point), picks a method
/// ("Library", "Guided", "Automatic", "Manual") and starts the unmixing; on its "Results" tab the
/// result keys of the shown result are listed and results are saved beside the sequence
/// ("XML/SPUM.txt" and "XML/SpecUnmix/SPUM-….xml"), loaded, renamed and deleted.
///
/// The palette keeps one unmixing engine (`CHXSSpumVyre`) per sequence identifier and works with
/// the engine of the sequence shown last (the current engine). It brackets every run: it disables
/// itself, shows a cancellable long process, starts the engine's thread and waits in a local event
/// loop until the thread ends or the user aborts (the engine then stops at its next safe point).
/// Closing the program is refused while a run is in progress. The palette owns its engines: an
/// engine is deleted (after its thread has ended) when its sequence closes, proves unusable or the
/// palette goes.
///
/// Its signals and slots are connected by textual signature (by the plug-in, the engines and the
/// host), so their names, argument types and order are fixed.

#include "engine/SpumVyreTypes.h"
#include "records/SpectrumRecords.h"

#include "hxformats/common/HXSTypes.h"

#include "ui_CHXSSpumVyrePalette.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class CHXSDataset;
class CHXSResultsTabControl;
class CHXSSequenceDataset;
class CHXSSpumVyre;
class QKeyEvent;
class QMenu;
struct downloaded_save_data;

class CHXSSpumVyrePalette : public QWidget, public Ui::CHXSSpumVyrePalette
{
    Q_OBJECT
public:
    explicit CHXSSpumVyrePalette(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CHXSSpumVyrePalette() override;

    /// Fourteen digits of the local date and time (yyyyMMddhhmmss), the name of a batch run.
    static QString getNewBatchFilename();
    /// The palette's name as this class knows it (the host shows the plug-in's).
    static QString getPaletteName() { return QStringLiteral("Spectral Unmixing & Vyre"); }

    virtual void setStatusHint(const QString& strText);
    virtual void updateResults();
    /// Asks whether to save an unsaved result; false when the user cancelled (or a save failed).
    virtual bool askToSaveResults(bool bAllowCancel);
    /// Whether following \a pSequence asks whether to save the result shown (updateProperties).
    bool followingAsks(CHXSSequenceDataset* pSequence) const;
    virtual bool checkWaveLengthSelected();
    virtual bool renameSelectedResult();

    CHXSSpumVyre* getSpumVyre() const { return m_pSpumVyre; }
    /// The engine kept for a sequence identifier (null: none).
    CHXSSpumVyre* engineFor(const QString& strSequenceID) const { return m_mapSpumVyre.value(strSequenceID); }
    int engineCount() const { return m_mapSpumVyre.size(); }
    QList<SSD_KeyPair> getSelectedKeys() const { return m_lstSelected; }
    bool isBatchProcessing() const { return m_bBatchProcessing; }
    bool isResultModified() const { return m_bResultModified; }
    CHXSResultsTabControl* resultsTabControl() const { return m_pResultsTabControl; }
    /// The batch folder of a sequence folder (ending in a separator) for this palette's batch name.
    QString batchFolderFor(const QString& strSequenceFolder) const;
    QString getBatchName() const { return m_strBatchName; }
    void setBatchName(const QString& strName) { m_strBatchName = strName; }

    /// The spectra and filter lists chosen in the library window for batch unmixing.
    QList<SpectrumPlotParams> m_lstLibrarySpectra;
    QList<QString> m_oExcitationFilterList;
    QList<QString> m_oEmissionFilterList;

    void displayLibraryWnd();
    void setBatchProcessingStatus(bool bBatch) { m_bBatchProcessing = bBatch; }
    /// Saves the batch result and the component images of the current engine (batch step).
    void saveBatchProcessingResult();

signals:
    void updateValidity(QWidget* pWidget, bool bValid);
    void changeSequenceWindowUnit(const QString& strSeqId, EDISPLAYUNIT eUnit);
    void createSpumVyreSequence(QStringList lstFiles, bool bFlag);
    void loadSpumResult(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownloadData = nullptr);
    void askToSaveExistingResult();
    void printPixmap(QPixmap pixmap);
    void restoreWindows(bool bValue);
    void signalLoadBrowseWindow(QList<QString> excitationList, QList<QString> emissionList);

public slots:
    void saveROIsFromClosingResultDataset(CHXSDataset* pDataset);
    void setInitialTab();
    void onChangeWLSelection();
    virtual void onDatasetChanged(CHXSDataset* pDataset);
    virtual void onSequenceChanged(CHXSSequenceDataset* pSequenceDataset);
    void onCloseSequenceDataset(CHXSSequenceDataset* pSeqDataset);
    void onClickUnmixSpectra();
    virtual void onClickLoadResults();
    virtual void onClickDeleteResults();
    /// True when the result was stored (or there was nothing to store).
    virtual bool onClickSaveResults();
    virtual void onTabChange(int nIndex);
    void onClickHHeader(int section);
    void onClickVHeader(int section);
    virtual void onChangeResultsName(QString str);
    void keyPressEvent(QKeyEvent* event) override;
    virtual void setBinningChanged(bool bValue);
    void setSequenceValidity(bool bValid);
    bool getSequenceValidity();
    void updateProperties(CHXSSequenceDataset* pSeqDataset);
    void onClickPrintButtons();
    void onMenuActivated();
    virtual void onMouseClicked(QPoint pos);
    void exportSpUnmixResults();
    bool writeSpUnmixResultsToFile(QString strSep, QString strFilePath);
    void CopyToClipboard(QString strTabName);
    QPixmap getPrintPreviewPixmap();
    virtual void advanced_mode_options(bool opt);

public:
    virtual void init();

public slots:
    void askToSaveExistingResults();
    void initializeUI();
    void updateUI();
    void onRunUnmixing();
    void onCancelUnmixing();
    void onRunPCA();
    void onAxisTypeChanged(int);

protected slots:
    virtual void languageChange();
    void onSignalLoadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownloadData = nullptr);
    void onSignalcreateSpumVyreSequence(QStringList a, bool b);
    void onSignalprintPixmap(QPixmap oPixmap);

private:
    CHXSSequenceDataset* currentSequence() const;
    /// The key under which the palette's following of the active sequence waits for a step's end.
    static QString followKey();
    CHXSSpumVyre* createEngine(CHXSSequenceDataset* pSequence);
    /// Stops, waits for and deletes \a pEngine; clears the current engine when it is the one.
    void deleteEngine(CHXSSpumVyre* pEngine);
    /// The key of a table cell (time rows turned back into the engine's seconds).
    SSD_KeyPair keyOfCell(int nRow, int nColumn) const;
    void refillSavedResults(const QString& strSequenceID);
    void setResultModified(bool bModified);
    /// Runs the engine's thread and waits for it; false when the user aborted.
    bool runEngineThread(const QString& strAbortText);
    /// The result folder "XML" of the current engine's sequence; empty without one.
    QString resultFolder() const;
    /// The result file an index FileName names, inside the result folder; empty when refused.
    QString resultFilePath(const QString& strStoredFileName) const;
    /// Remembers the saved name of the result the current engine shows (empty: not saved).
    void setShownResultName(const QString& strName);
    /// After a load that failed: the Name box names the result the rows still list, its saved
    /// entry, or the proposed name when it was never saved. With no rows the box is left alone.
    void nameShownResult();

    QString m_strDefaultResultName;
    /// Per sequence identifier, the saved name of the result its engine shows (as the index
    /// holds it): set by a load or a save, followed by a rename, emptied by a run or a delete.
    QMap<QString, QString> m_mapShownResultNames;
    bool m_bBinningChanged = false;
    bool m_bNameEdit = false;
    int m_nEditStartIndex = -1;
    CHXSSpumVyre* m_pSpumVyre = nullptr;
    QMap<QString, CHXSSpumVyre*> m_mapSpumVyre;
    bool m_bLoadedResult = false;
    bool m_bAutoSave = false;
    bool m_bSequenceValid = false;
    bool m_bValidityKnown = false;
    QList<SSD_KeyPair> m_lstSelected;
    ESD_AXIS m_eAxis = SD_AXIS_EMISSION;
    bool m_bBatchProcessing = false;
    CHXSResultsTabControl* m_pResultsTabControl = nullptr;
    QString m_strBatchName;
    QMenu* m_pResultsMenu = nullptr;
    bool m_bResultModified = false;
    bool m_bRunning = false;
};

/// Where a stored FileName of the result index points, relative to the result folder: the part
/// from its last "SpecUnmix" (ignoring case) on, which must be "SpecUnmix/<one name>" or one name;
/// a FileName without "SpecUnmix" as it stands when it is one name. Empty when the entry names
/// anything else (a parent folder, an absolute path, several levels).
QString normalisedResultFileName(const QString& strStoredFileName);

/// The separator of a results export by the file's suffix: one blank for ".txt", "," for ".csv",
/// empty (nothing written) for any other.
QString resultsExportSeparator(const QString& strPath);
/// The export file name: kept with a "txt" or "csv" suffix, else the chosen filter's extension
/// appended (a final "." dropped first).
QString resultsExportFileName(QString strName, const QString& strFilter);

/// True when the tab or palette \a strName shows the unmixing palette (with five names when
/// \a bWithUnmixedImages is false, six with "Unmixed Images" otherwise); case is ignored.
bool isUnmixingPaletteTab(const QString& strName, bool bWithUnmixedImages);
