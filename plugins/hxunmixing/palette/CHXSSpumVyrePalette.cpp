// The unmixing palette: its form and construction, following the current dataset and sequence,
// the image table and its handlers, and starting an unmixing.

#include "palette/CHXSSpumVyrePalette.h"

#include "engine/CHXSSpumVyre.h"
#include "engine/SpumVyreLog_p.h"
#include "numerics/PerPixelUnmixing.h"
#include "windows/SpUnmixSpectrumLibraryWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

namespace {

const char* const kTabStyle = "QTabBar::tab:selected { background-color: rgb(62,153,246); }";

// Null for a cell without a check box, which is how the table marks a combination that has no
// image; callers must test for it.
QCheckBox* boxAt(QTableWidget* pTable, int nRow, int nColumn)
{
    return qobject_cast<QCheckBox*>(pTable->cellWidget(nRow, nColumn));
}

} // namespace

bool isUnmixingPaletteTab(const QString& strName, bool bWithUnmixedImages)
{
    static const QStringList lstNames = {QStringLiteral("Sequence View"), QStringLiteral("3D View"),
                                         QStringLiteral("Auto Unmix"), QStringLiteral("Composite"),
                                         QStringLiteral("Unmixing"), QStringLiteral("Unmixed Images")};
    // The optional name has to stay last in the list, because leaving it out is done by comparing
    // just the first five.
    const int nNames = bWithUnmixedImages ? 6 : 5;
    for (int i = 0; i < nNames; ++i)
        if (strName.toLower() == lstNames.at(i).toLower())
            return true;
    return false;
}

// setupUi has to come first, as init works on the widgets it creates. The batch name is taken once
// here, so the batch folders made by this palette carry the same name in each sequence folder.
CHXSSpumVyrePalette::CHXSSpumVyrePalette(QWidget* pParent, Qt::WindowFlags eFlags) : QWidget(pParent, eFlags)
{
    setupUi(this);
    tabWidget1->tabBar()->setStyleSheet(QString::fromLatin1(kTabStyle));
    init();
    m_bBatchProcessing = false;
    m_strBatchName = getNewBatchFilename();
}

CHXSSpumVyrePalette::~CHXSSpumVyrePalette()
{
    // The engines' threads and windows must not outlive the plug-in's code: each is stopped,
    // waited for and deleted here.
    m_pSpumVyre = nullptr;
    // The list is copied and the map emptied first, so no member still refers to an engine while
    // it is being stopped and deleted.
    const QList<CHXSSpumVyre*> lstEngines = m_mapSpumVyre.values();
    m_mapSpumVyre.clear();
    for (CHXSSpumVyre* pEngine : lstEngines) {
        if (pEngine->isRunning()) {
            pEngine->requestStop();
            hxtoolkit::finishWorker(*pEngine, QStringLiteral("Spectral unmixing"));
        }
        hxtoolkit::acceptIfEnded(*pEngine);
        delete pEngine;
    }
    delete m_pResultsTabControl;
}

void CHXSSpumVyrePalette::init()
{
    QFont oFont = font();
    // pointSize is -1 for a font set in pixels, and setPointSize needs a value above 0: 9 becomes
    // 7, while -1 would become -3 and is raised to 1.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    for (QWidget* pLabel : {static_cast<QWidget*>(textLabel1_2), static_cast<QWidget*>(textLabel1_4_2_2_3_2),
                            static_cast<QWidget*>(textLabel1_3_2_3)}) {
        QFont oLabelFont = pLabel->font();
        oLabelFont.setPointSize(oFont.pointSize());
        pLabel->setFont(oLabelFont);
    }
    m_pSaveButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pUnmixSpectraButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_pUnmixSpectraButton->setFixedHeight(32);
    m_pSpumVyre = nullptr;
    connect(tabWidget1, SIGNAL(currentChanged(int)), this, SLOT(onTabChange(int)));
    connect(m_pSavedResultsCB, SIGNAL(editTextChanged(QString)), this, SLOT(onChangeResultsName(QString)));
    // A name the user takes from the list is the user's choice for the next save, as a typed one
    // is (the Save button then offers to overwrite it); it starts no rename.
    connect(m_pSavedResultsCB, QOverload<int>::of(&QComboBox::activated), this, [this](int) { m_bAutoSave = false; });
    // Has to exist before setResultModified is called below, which passes the flag on to this
    // control.
    m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSavedResultsCB, m_pDeleteButton, m_pLoadButton, m_pSaveButton);
    m_pResultsTabControl->setTags(QStringLiteral("SPUM_"), QStringLiteral("SPUM"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QLatin1Char('/') + QStringLiteral("SPUM.txt"));
    setResultModified(false);
    m_bLoadedResult = false;
    m_bAutoSave = false;
    m_bSequenceValid = false;
    m_bBinningChanged = false;
    m_bNameEdit = false;
    connect(m_pWaveLengthTable->horizontalHeader(), SIGNAL(sectionClicked(int)), this, SLOT(onClickHHeader(int)));
    connect(m_pWaveLengthTable->verticalHeader(), SIGNAL(sectionClicked(int)), this, SLOT(onClickVHeader(int)));
    connect(m_pSpectrumAxisCMB, SIGNAL(currentIndexChanged(int)), this, SLOT(onAxisTypeChanged(int)));
    m_pResultsMenu = new QMenu(this);
    for (const QString& strAction : {QStringLiteral("Copy"), QStringLiteral("Select All"), QStringLiteral("Export Results")}) {
        m_pResultsMenu->addSeparator();
        QAction* pAction = m_pResultsMenu->addAction(strAction);
        connect(pAction, SIGNAL(triggered()), this, SLOT(onMenuActivated()));
    }
    m_pSPUnResultsLV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pSPUnResultsLV, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onMouseClicked(QPoint)));
    m_pSpectrumAxisCMB->setEnabled(false);
}

QString CHXSSpumVyrePalette::getNewBatchFilename()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// The sequence folder must end with a separator, since the batch part is appended to it directly.
QString CHXSSpumVyrePalette::batchFolderFor(const QString& strSequenceFolder) const
{
    return strSequenceFolder + QStringLiteral("SPUM") + m_strBatchName + QLatin1Char('/') + QStringLiteral("UnmixedImages");
}

// Sets one of the conditions getSequenceValidity tests; the sequence must also be of an unmixing
// kind and its validity known.
void CHXSSpumVyrePalette::setSequenceValidity(bool bValid)
{
    m_bSequenceValid = bValid;
}

void CHXSSpumVyrePalette::setInitialTab()
{
    tabWidget1->setCurrentIndex(0);
}

void CHXSSpumVyrePalette::languageChange()
{
    retranslateUi(this);
}

void CHXSSpumVyrePalette::advanced_mode_options(bool)
{
    // The palette shows the same controls with and without the advanced options.
}

void CHXSSpumVyrePalette::setBinningChanged(bool bValue)
{
    m_bBinningChanged = bValue;
}

// The palette's flag decides whether switching sequences asks to save, and the control keeps its
// own, so both are changed together here.
void CHXSSpumVyrePalette::setResultModified(bool bModified)
{
    m_bResultModified = bModified;
    m_pResultsTabControl->setResultModifiedFlag(bModified);
}

// Looks the sequence up by the engine's ID at each call instead of keeping a pointer. The result
// is null without an engine, so callers check it.
CHXSSequenceDataset* CHXSSpumVyrePalette::currentSequence() const
{
    return m_pSpumVyre ? CHXSSequenceDataset::getSequenceDataset(m_pSpumVyre->getSequenceID()) : nullptr;
}

bool CHXSSpumVyrePalette::getSequenceValidity()
{
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return false;
    return (pSequence->isSpecUnmixSequence() || pSequence->isVyreSequence()) && m_bValidityKnown && m_bSequenceValid;
}

// ---- following datasets and sequences -------------------------------------------------------------

void CHXSSpumVyrePalette::onDatasetChanged(CHXSDataset* pDataset)
{
    if (!pDataset)
        return;
    // A dataset must be marked for unmixing and also belong to a sequence to be followed; a single
    // image outside a sequence makes the palette invalid.
    if (pDataset->isSpecUnmixDataset() && pDataset->getSequenceDataset()) {
        onSequenceChanged(pDataset->getSequenceDataset());
    } else {
        // The sequence the palette would follow once a step has ended is not the active one any more.
        hxtoolkit::dropAfterSteps(followKey());
        m_bSequenceValid = false;
    }
}

// Postponing and dropping a follow must use the identical key, otherwise a request that is out of
// date would still run.
QString CHXSSpumVyrePalette::followKey()
{
    return QStringLiteral("unmixing palette follows the active sequence");
}

// Foretells whether updateProperties would put the save question, without changing anything, so
// that onSequenceChanged can postpone the switch before any of it has begun.
bool CHXSSpumVyrePalette::followingAsks(CHXSSequenceDataset* pSequence) const
{
    // As updateProperties and askToSaveResults decide: another unmixing sequence than the
    // engine's, no run, and an unsaved result of a run shown.
    if (!pSequence || (!pSequence->isSpecUnmixSequence() && !pSequence->isVyreSequence()) || !m_pSpumVyre
        || m_pSpumVyre->isRunning() || m_bRunning || m_bBatchProcessing)
        return false;
    // Staying on the engine's own sequence merely refreshes the list of saved results and asks
    // nothing.
    if (CHXSSequenceDataset::getSequenceDataset(m_pSpumVyre->getSequenceID()) == pSequence)
        return false;
    return m_pSPUnResultsLV->topLevelItemCount() > 0 && m_bResultModified && !m_bLoadedResult
        && currentSequence() && !CHXUtilityFns::getNoToAllClicked();
}

void CHXSSpumVyrePalette::onSequenceChanged(CHXSSequenceDataset* pSequenceDataset)
{
    // Following another sequence asks whether to save the result shown: while a step works (a
    // volume run, a load), the question would stop it, though the step did not ask it; the
    // palette follows once the step has ended, the latest notification counting.
    if (hxtoolkit::stepWorks() && followingAsks(pSequenceDataset)) {
        // The sequence may be deleted before the step ends; the guarded pointer is then null and
        // the follow is skipped. The postponed call passes through the same test again, so it can
        // be put off once more if another step works by then.
        const QPointer<CHXSSequenceDataset> pLater(pSequenceDataset);
        hxtoolkit::runAfterSteps(this, followKey(), [this, pLater] {
            if (pLater)
                onSequenceChanged(pLater);
        });
        return;
    }
    // A follow carried out now replaces one still waiting, which would otherwise switch the
    // palette back later.
    hxtoolkit::dropAfterSteps(followKey());
    if (pSequenceDataset)
        updateProperties(pSequenceDataset);
}

// Makes the engine for a sequence, wires its signals to the palette, and makes it the current one.
// Call it only when the map has no engine for this ID: insert would replace the entry, and the
// destructor, which frees what the map lists, would miss the old engine.
CHXSSpumVyre* CHXSSpumVyrePalette::createEngine(CHXSSequenceDataset* pSequence)
{
    auto* pEngine = new CHXSSpumVyre(pSequence->getSequenceID());
    connect(pEngine, SIGNAL(readyToRun()), this, SLOT(onRunUnmixing()));
    connect(pEngine, SIGNAL(cancelRun()), this, SLOT(onCancelUnmixing()));
    connect(pEngine, SIGNAL(pcaRun()), this, SLOT(onRunPCA()));
    connect(pEngine, SIGNAL(loadSpumResult(QString, bool, ESTATUS*, downloaded_save_data*)), this,
            SLOT(onSignalLoadFile(QString, bool, ESTATUS*, downloaded_save_data*)));
    connect(pEngine, SIGNAL(createSpumVyreSequence(QStringList, bool)), this,
            SLOT(onSignalcreateSpumVyreSequence(QStringList, bool)));
    connect(pEngine, SIGNAL(printPixmap(QPixmap)), this, SLOT(onSignalprintPixmap(QPixmap)));
    connect(pEngine->getConsoleWnd(), SIGNAL(askToSaveExistingResult()), this, SLOT(askToSaveExistingResults()));
    m_mapSpumVyre.insert(pSequence->getSequenceID(), pEngine);
    m_pSpumVyre = pEngine;
    setInitialTab();
    return pEngine;
}

// Removes every reference to the engine before stopping and deleting it. Null is accepted, so the
// result of a map lookup can be passed in directly.
void CHXSSpumVyrePalette::deleteEngine(CHXSSpumVyre* pEngine)
{
    if (!pEngine)
        return;
    // Searches by pointer, so the entry is found whatever key it is under. erase returns the next
    // valid iterator, which is why the loop advances only in the other branch.
    for (auto it = m_mapSpumVyre.begin(); it != m_mapSpumVyre.end();) {
        if (it.value() == pEngine)
            it = m_mapSpumVyre.erase(it);
        else
            ++it;
    }
    m_mapShownResultNames.remove(pEngine->getSequenceID());
    if (m_pSpumVyre == pEngine) {
        // The rows listed the result of the engine that goes.
        m_pSpumVyre = nullptr;
        m_pSPUnResultsLV->clear();
    }
    // The engine is told of the closing while it is still whole; a running one is then stopped and
    // waited for, as its thread must not use it after the delete.
    pEngine->onCloseSequence();
    if (pEngine->isRunning()) {
        pEngine->requestStop();
        hxtoolkit::finishWorker(*pEngine, QStringLiteral("Spectral unmixing"));
    }
    hxtoolkit::acceptIfEnded(*pEngine);
    delete pEngine;
}

// Makes the palette show a sequence: picks or creates its engine, offers to save the result being
// left, rebuilds the axis choice, table and methods, and in batch mode also runs the unmixing and
// saves its output. Sequences of another kind, a busy engine and failed dataset information leave
// the palette marked invalid.
void CHXSSpumVyrePalette::updateProperties(CHXSSequenceDataset* pSeqDataset)
{
    if (!pSeqDataset)
        return;
    // Assumed known from here on; each path below that refuses the sequence clears it again.
    m_bValidityKnown = true;
    if (!pSeqDataset->isSpecUnmixSequence() && !pSeqDataset->isVyreSequence()) {
        m_bSequenceValid = false;
        m_bValidityKnown = false;
        return;
    }
    const QString strID = pSeqDataset->getSequenceID();
    // Remembered so that the end of the refresh can tell a change of engine from a refresh of the
    // same one.
    CHXSSpumVyre* const pWasCurrent = m_pSpumVyre;
    if (!m_pSpumVyre) {
        m_pSpumVyre = m_mapSpumVyre.value(strID);
        // With no current engine, one made earlier for this sequence is used again, so its
        // selection and result are kept.
        if (!m_pSpumVyre)
            createEngine(pSeqDataset);
    } else if (m_pSpumVyre->isRunning() || m_bRunning) {
        // A run in progress keeps its engine and its table; the palette does not switch and counts
        // as invalid for the sequence asked for.
        m_bSequenceValid = false;
        m_bValidityKnown = false;
        return;
    }
    if (CHXSSequenceDataset::getSequenceDataset(m_pSpumVyre->getSequenceID()) == pSeqDataset) {
        m_pResultsTabControl->updateSavedResultsForSelSeqId(pSeqDataset->getSequenceName());
    } else {
        // The question has to come before the rows are cleared and the engine is exchanged, while
        // the result it concerns is still the current one.
        askToSaveResults(false);
        m_pSPUnResultsLV->clear();
        setResultModified(false);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(pSeqDataset->getSequenceName());
        m_pSpumVyre = m_mapSpumVyre.value(strID);
        if (!m_pSpumVyre)
            createEngine(pSeqDataset);
    }
    const bool bBuilt = m_pSpumVyre->buildDatasetInfo();
    // Refused when the engine cannot build its dataset information, or for a luminescent SLA or CT
    // sequence. The sequence then loses its unmixing mark, listeners are told, and the engine is
    // deleted.
    if (!bBuilt
        || ((pSeqDataset->isSLASequence() || pSeqDataset->isCTSequence(false)) && pSeqDataset->isLuminescentSequence())) {
        pSeqDataset->setSpecUnmixSequence(false);
        emit pSeqDataset->sequencePropertyChanged(pSeqDataset);
        m_bSequenceValid = false;
        m_bValidityKnown = false;
        deleteEngine(m_mapSpumVyre.value(strID));
        // deleteEngine resets the pointer when it is given the current engine; this also covers a
        // lookup that found none.
        m_pSpumVyre = nullptr;
        return;
    }
    // The selection and axis are copied before the table is built, because row labels, cell keys
    // and ticks all depend on them.
    m_lstSelected = m_pSpumVyre->getSelectedList();
    m_eAxis = m_pSpumVyre->m_eAxis;
    {
        // Clearing and filling the box changes its current index, which would otherwise run
        // onAxisTypeChanged on the table of the previous sequence.
        const QSignalBlocker oBlock(m_pSpectrumAxisCMB);
        m_pSpectrumAxisCMB->clear();
        if (m_eAxis == SD_AXIS_EMISSION) {
            m_pSpectrumAxisCMB->addItem(tr("Emission"));
            m_pSpectrumAxisCMB->setEnabled(false);
        } else if (m_eAxis == SD_AXIS_EXCITATION) {
            m_pSpectrumAxisCMB->addItem(tr("Excitation"));
            m_pSpectrumAxisCMB->setEnabled(false);
        } else {
            // The order matters: elsewhere index 0 is read as clock time and any other index as
            // the time point number.
            m_pSpectrumAxisCMB->addItem(tr("Time(hh:mm:ss)"));
            m_pSpectrumAxisCMB->addItem(tr("Time Point"));
            m_pSpectrumAxisCMB->setEnabled(true);
        }
    }
    m_bSequenceValid = true;
    // initializeUI builds the table with every box ticked; updateUI then sets the ticks from
    // m_lstSelected. The second needs the cells and headers made by the first.
    initializeUI();
    updateUI();
    // The engine taken here may still show a result (its sequence shown again after another
    // one): the table lists that result's rows again, as after the run or the load that gave it,
    // so that it never stands empty beside the components the sequence window shows.
    if (m_pSpumVyre != pWasCurrent && m_pSpumVyre->showsResult())
        updateResults();
    // Read anew at each refresh, so the application's batch status replaces whatever the palette
    // held before.
    m_bBatchProcessing = CHXUtilityFns::getSpumBatchStatus();
    if (!m_bBatchProcessing)
        return;

    // Batch step: unmix, save the result and the component images, close the window.
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pSequence || !pWindow)
        return;
    const int nMode = CHXUtilityFns::getAdaptFLBgModeForSpumBatch();
    // Background subtraction is switched on for fluorescent sequences alone, and for modes 1 and
    // 2; it is switched off again after the images have been written.
    const bool bSubtraction = pSequence->isFluorescentSequence() && (nMode == 1 || nMode == 2);
    if (bSubtraction) {
        pWindow->onCheckAdaptiveFluorescentBackgroundSubtraction(true);
        pWindow->saveDataset();
        pSequence->setModified(false);
    }
    hxunmix::logEntry(QStringLiteral("Spectral Unmixing for sequence :- %1").arg(pSequence->getSequenceInfoPath()),
                      hxunmix::LogInformation);
    // The same path as a click on the button. With m_bBatchProcessing set it takes the library
    // method and the spectra chosen beforehand, and the steps below need its result to be present
    // when it returns.
    onClickUnmixSpectra();
    saveBatchProcessingResult();
    const QString strFolder = batchFolderFor(pSequence->getSequenceInfoPath());
    if (!QDir().mkpath(strFolder)) {
        hxunmix::logEntry(QStringLiteral("Failed to create %1 folder.").arg(strFolder), hxunmix::LogError);
        return;
    }
    if (CHXSSpumVyre* pEngine = m_pSpumVyre) {
        // The save path holds just for the double clicks made here, one per component, and is
        // cleared afterwards so that a later double click by the user does not use it.
        pEngine->setPathForSpumSave(strFolder + QLatin1Char('/'), true);
        for (int c = 0; c < pEngine->getComponentCount(); ++c)
            pEngine->onImageDoubleClicked(c);
        pEngine->setPathForSpumSave(QString(), false);
    }
    if (bSubtraction) {
        pWindow->onCheckAdaptiveFluorescentBackgroundSubtraction(false);
        pWindow->saveDataset();
        pSequence->setModified(false);
    }
    // Closing waits until control is back in the event loop, since this function may have been
    // called from the window's own handling. With the window as context, the call is dropped if it
    // is destroyed first.
    QTimer::singleShot(0, pWindow, &QWidget::close);
}

// ---- the image table ------------------------------------------------------------------------------

void CHXSSpumVyrePalette::initializeUI()
{
    if (!m_pSpumVyre)
        return;
    const QList<QString> R = m_pSpumVyre->getRowHeader();
    const QList<QString> C = m_pSpumVyre->getColumnHeader();
    const QList<SSD_KeyPair> K = m_pSpumVyre->getKeyPairList();
    // Removed from the last to the first, so the indices still to be visited do not shift.
    for (int c = m_pWaveLengthTable->columnCount() - 1; c >= 0; --c)
        m_pWaveLengthTable->removeColumn(c);
    for (int r = m_pWaveLengthTable->rowCount() - 1; r >= 0; --r)
        m_pWaveLengthTable->removeRow(r);
    m_pWaveLengthTable->setColumnCount(C.size());
    for (int c = 0; c < C.size(); ++c) {
        m_pWaveLengthTable->setHorizontalHeaderItem(c, new QTableWidgetItem(C.at(c)));
        m_pWaveLengthTable->setColumnWidth(c, 35);
    }
    m_pWaveLengthTable->setRowCount(R.size());
    const bool bTimePoint = m_eAxis == SD_AXIS_TIME && m_pSpectrumAxisCMB->currentIndex() != 0;
    for (int r = 0; r < R.size(); ++r) {
        QString strLabel = R.at(r);
        // The engine's row keys on the time axis are seconds; the header shows them as clock time
        // or as a number from 1. keyOfCell turns the label back into the key, so the two must
        // change together.
        if (m_eAxis == SD_AXIS_TIME)
            strLabel = bTimePoint ? QString::number(r + 1) : toTimeFormat(R.at(r));
        m_pWaveLengthTable->setVerticalHeaderItem(r, new QTableWidgetItem(strLabel));
        m_pWaveLengthTable->setRowHeight(r, 20);
    }
    for (int c = 0; c < C.size(); ++c)
        for (int r = 0; r < R.size(); ++r) {
            // A combination without an image gets no box, and the loops over the table pass over
            // the empty cell.
            if (!K.contains(SSD_KeyPair(C.at(c), R.at(r))))
                continue;
            auto* pBox = new QCheckBox(m_pWaveLengthTable);
            // Ticked before the signal is connected, so building the table does not start a
            // validation for each box.
            pBox->setChecked(true);
            connect(pBox, SIGNAL(toggled(bool)), this, SLOT(onChangeWLSelection()));
            m_pWaveLengthTable->setCellWidget(r, c, pBox);
        }
}

// Gives the engine's key of a cell, column text first and row text second, by undoing the
// labelling of the time axis. Other axes use the header text unchanged, and a missing header item
// gives an empty text.
SSD_KeyPair CHXSSpumVyrePalette::keyOfCell(int nRow, int nColumn) const
{
    const QTableWidgetItem* pColumn = m_pWaveLengthTable->horizontalHeaderItem(nColumn);
    const QTableWidgetItem* pRow = m_pWaveLengthTable->verticalHeaderItem(nRow);
    QString strRow = pRow ? pRow->text() : QString();
    if (m_eAxis == SD_AXIS_TIME && m_pSpumVyre) {
        if (m_pSpectrumAxisCMB->currentIndex() != 0) {
            // "Time Point": the 1-based number selects the engine's row key; any other text keeps itself.
            bool bOk = false;
            const int n = strRow.toInt(&bOk);
            const QList<QString>& R = m_pSpumVyre->getRowHeader();
            // The number is checked against the list before use: "3" selects R.at(2), while "0" or
            // a number beyond the last row is left as it is.
            if (bOk && n >= 1 && n <= R.size())
                strRow = R.at(n - 1);
        } else {
            strRow = toSeconds(strRow);
        }
    }
    return SSD_KeyPair(pColumn ? pColumn->text() : QString(), strRow);
}

void CHXSSpumVyrePalette::updateUI()
{
    if (!m_pSpumVyre)
        return;
    for (int c = 0; c < m_pWaveLengthTable->columnCount(); ++c)
        for (int r = 0; r < m_pWaveLengthTable->rowCount(); ++r)
            if (QCheckBox* pBox = boxAt(m_pWaveLengthTable, r, c)) {
                // Without the block each change would call onChangeWLSelection, which rebuilds
                // m_lstSelected from the boxes while this loop is still reading it.
                const QSignalBlocker oBlock(pBox);
                pBox->setChecked(m_lstSelected.contains(keyOfCell(r, c)));
            }
    m_pUnmixingMethodsCMB->clear();
    // The entry texts are read back in onClickUnmixSpectra to find the method, so a new or renamed
    // entry has to be added there as well.
    for (ESD_METHOD eMethod : m_pSpumVyre->getSupportedMethods()) {
        switch (eMethod) {
        case SD_METHOD_LIBRARY:
            m_pUnmixingMethodsCMB->addItem(QStringLiteral("Library"));
            break;
        case SD_METHOD_GUIDED:
            m_pUnmixingMethodsCMB->addItem(QStringLiteral("Guided"));
            break;
        case SD_METHOD_AUTOMATIC:
            m_pUnmixingMethodsCMB->addItem(QStringLiteral("Automatic"));
            break;
        case SD_METHOD_MANUAL:
            m_pUnmixingMethodsCMB->addItem(QStringLiteral("Manual"));
            break;
        }
    }
    // Every refresh returns to the first method offered, including the one that restores a refused
    // image selection.
    if (m_pUnmixingMethodsCMB->count() > 0)
        m_pUnmixingMethodsCMB->setCurrentIndex(0);
}

// Collects the ticked cells anew, column by column, and has the engine judge them. Only the result
// 2 accepts the selection; any other shows the warning and puts the boxes back to the engine's
// list.
void CHXSSpumVyrePalette::onChangeWLSelection()
{
    if (!m_pSpumVyre)
        return;
    m_lstSelected.clear();
    for (int c = 0; c < m_pWaveLengthTable->columnCount(); ++c)
        for (int r = 0; r < m_pWaveLengthTable->rowCount(); ++r)
            if (QCheckBox* pBox = boxAt(m_pWaveLengthTable, r, c))
                if (pBox->isChecked())
                    m_lstSelected.append(keyOfCell(r, c));
    const int nResult = m_pSpumVyre->validateSelection(m_lstSelected, m_eAxis, true);
    if (nResult == 2)
        return;
    CHXSMessageBox::warning(nullptr, m_pSpumVyre->getSequenceID(),
                            tr("Invalid image selection. Will restore to the last used selection."), QMessageBox::Ok);
    // The list is replaced before updateUI, which draws the ticks from it.
    m_lstSelected = m_pSpumVyre->getSelectedList();
    updateUI();
}

namespace {

// Ticks every box of a line of the table when none is ticked, else unticks all; the boxes'
// own signals stay blocked.
void toggleLine(QTableWidget* pTable, int nIndex, bool bColumn)
{
    QList<QCheckBox*> lstBoxes;
    const int n = bColumn ? pTable->rowCount() : pTable->columnCount();
    for (int i = 0; i < n; ++i)
        if (QCheckBox* pBox = bColumn ? boxAt(pTable, i, nIndex) : boxAt(pTable, nIndex, i))
            lstBoxes.append(pBox);
    // The state of the whole line is settled before any box changes: with one of four ticked, the
    // first click clears all four and the next ticks them all.
    bool bAnyTicked = false;
    for (QCheckBox* pBox : lstBoxes)
        bAnyTicked = bAnyTicked || pBox->isChecked();
    for (QCheckBox* pBox : lstBoxes) {
        const QSignalBlocker oBlock(pBox);
        pBox->setChecked(!bAnyTicked);
    }
}

} // namespace

void CHXSSpumVyrePalette::onClickHHeader(int section)
{
    if (section < 0)
        return;
    QHeaderView* pHeader = m_pWaveLengthTable->horizontalHeader();
    // Keeps the header from reporting another click while the boxes change and the warning may be
    // open.
    const QSignalBlocker oBlock(pHeader);
    toggleLine(m_pWaveLengthTable, section, true);
    // The boxes changed silently, so the selection is judged once for the finished line. Judging
    // box by box could refuse a state that exists only halfway through.
    onChangeWLSelection();
}

void CHXSSpumVyrePalette::onClickVHeader(int section)
{
    if (section < 0)
        return;
    QHeaderView* pHeader = m_pWaveLengthTable->verticalHeader();
    const QSignalBlocker oBlock(pHeader);
    toggleLine(m_pWaveLengthTable, section, false);
    // As for a column, one validation follows the silent change of the whole row.
    onChangeWLSelection();
}

// Rewrites the row labels in place and leaves the ticks alone. It must follow each change of the
// index, because keyOfCell uses the index to decide how a label is read.
void CHXSSpumVyrePalette::onAxisTypeChanged(int)
{
    if (m_eAxis != SD_AXIS_TIME || !m_pSpumVyre)
        return;
    const QList<QString>& R = m_pSpumVyre->getRowHeader();
    // The table may not yet match the engine's rows; labelling it then would give rows the wrong
    // keys.
    if (m_pWaveLengthTable->rowCount() != R.size())
        return;
    const bool bTimePoint = m_pSpectrumAxisCMB->currentIndex() != 0;
    for (int r = 0; r < R.size(); ++r)
        m_pWaveLengthTable->setVerticalHeaderItem(r, new QTableWidgetItem(bTimePoint ? QString::number(r + 1)
                                                                                     : toTimeFormat(R.at(r))));
}

// True when at least two images are ticked. Counting stops early, so nCount is no total: with ten
// ticked in the first column it ends at 3.
bool CHXSSpumVyrePalette::checkWaveLengthSelected()
{
    int nCount = 0;
    for (int c = 0; c < m_pWaveLengthTable->columnCount() && nCount < 2; ++c)
        for (int r = 0; r < m_pWaveLengthTable->rowCount() && nCount <= 2; ++r)
            if (QCheckBox* pBox = boxAt(m_pWaveLengthTable, r, c))
                if (pBox->isChecked())
                    ++nCount;
    return nCount >= 2;
}

// ---- starting an unmixing -------------------------------------------------------------------------

void CHXSSpumVyrePalette::onClickUnmixSpectra()
{
    if (!m_pSpumVyre)
        return;
    // A refusal means the user cancelled. The message box keeps that answer beyond the call, so it
    // is reset here to stop a later question from seeing it.
    if (!askToSaveResults(true)) {
        CHXSMessageBox::setCancelClicked(false);
        return;
    }
    // The engine drops the result it shows as the new unmixing starts.
    m_pSPUnResultsLV->clear();
    // False means the engine changed the list to one it can use; this is logged and the unmixing
    // goes on.
    if (!m_pSpumVyre->setSelectedList(m_lstSelected))
        hxunmix::logEntry(QStringLiteral("SpumVyre: image selection got adjusted"), hxunmix::LogWarning);
    const QString strMethod = m_pUnmixingMethodsCMB->currentText();
    // Manual is the fallback, also for an empty method box.
    ESD_METHOD eMethod = SD_METHOD_MANUAL;
    if (strMethod.contains(QLatin1String("Library")))
        eMethod = SD_METHOD_LIBRARY;
    else if (strMethod.contains(QLatin1String("Guided")))
        eMethod = SD_METHOD_GUIDED;
    else if (strMethod.contains(QLatin1String("Automatic")))
        eMethod = SD_METHOD_AUTOMATIC;
    // In a batch the method box has no say: the spectra come from displayLibraryWnd, and they must
    // be handed over before setMethod is called.
    if (m_bBatchProcessing) {
        m_pSpumVyre->setSpectrumList(m_lstLibrarySpectra);
        eMethod = SD_METHOD_LIBRARY;
    }
    // The engine answers through its signals; readyToRun leads to onRunUnmixing and cancelRun to
    // onCancelUnmixing, as connected in createEngine.
    m_pSpumVyre->setMethod(eMethod, m_bBatchProcessing);
}

void CHXSSpumVyrePalette::displayLibraryWnd()
{
    SpUnmixSpectrumLibraryWnd oLibrary(nullptr, nullptr, true, Qt::WindowFlags());
    oLibrary.m_pNextBtn->setText(tr("Next"));
    oLibrary.m_pQualifiedCkb->hide();
    // A cancelled dialog leaves the earlier spectra, filter lists and batch status unchanged.
    if (oLibrary.exec() != QDialog::Accepted)
        return;
    // The dialog is a local object, so the spectra and filter lists are copied into members before
    // it goes. onClickUnmixSpectra reads the spectra for each sequence of the batch.
    m_lstLibrarySpectra = oLibrary.getSpectrumList();
    setBatchProcessingStatus(true);
    m_oExcitationFilterList = oLibrary.m_oExcitationFilterList;
    m_oEmissionFilterList = oLibrary.m_oEmissionFilterList;
}

// ---- relays ---------------------------------------------------------------------------------------

void CHXSSpumVyrePalette::onSignalLoadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data*)
{
    // The status pointer is passed through, so a receiver writes to the engine's own variable; the
    // downloaded data is not forwarded and receivers get null.
    emit loadSpumResult(strPath, bShow, pStatus, nullptr);
}

void CHXSSpumVyrePalette::onSignalcreateSpumVyreSequence(QStringList a, bool b)
{
    emit createSpumVyreSequence(a, b);
}

void CHXSSpumVyrePalette::onSignalprintPixmap(QPixmap oPixmap)
{
    emit printPixmap(oPixmap);
}

void CHXSSpumVyrePalette::onCancelUnmixing()
{
    // A cancelled console or wizard leaves the palette's results as they were.
}
