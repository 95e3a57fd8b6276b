// The palette's analysis run: the choice of the filter images, the run over the chosen ROIs
// with its outcome per ROI, the Display command, the ROI line kept valid after sequence edits
// and the status hint.

#include "palette/CHXSSPIPalette.h"

#include "window/CHXSSpectralPlotsWindow.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace {

// Entries are dropped without notice when getLogObject() yields no log, so callers need no check
// of their own.
void logEntry(const QString& strText, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), nType, false);
}

/// Releases the long process, the cursor and the suspended ROI-deletion reaction on every way
/// out of a run.
class RunScope {
public:
    // The scope must not outlive the palette, because the destructor calls back into it. The long
    // process is not begun here: the run may still leave early through a plain return before
    // startProcess() is called.
    explicit RunScope(CHXSSPIPalette* pPalette) : m_pPalette(pPalette)
    {
        m_pPalette->setAnalysisRunning(true);
        // While a run lasts, the removal of its ROI copies must not trigger the palette's own
        // slot, which would react in the middle of the loop.
        QObject::disconnect(pPalette, SIGNAL(updateSpectralResultsInfo()), pPalette, SLOT(onUpdateSpectralResultsInfo()));
    }
    ~RunScope()
    {
        m_pPalette->setAnalysisRunning(false);
        endProcess();
        // UniqueConnection keeps the slot from being attached twice if something else connected
        // the pair meanwhile; a second connection would run the slot twice per signal.
        QObject::connect(m_pPalette, SIGNAL(updateSpectralResultsInfo()), m_pPalette, SLOT(onUpdateSpectralResultsInfo()),
                         Qt::UniqueConnection);
    }
    // Sets the cursor and opens the long process as a pair; m_bProcess records that both are owed
    // back.
    void startProcess()
    {
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        CHXProcess::startLongProcess(0, HXS_LONGPROCESS_SPECTRAL_ROI, true, QStringLiteral("Aborting..."));
        m_bProcess = true;
    }
    void endProcess()
    {
        // The run calls this before its closing message boxes, and the destructor calls it again.
        // The flag makes the second call do nothing, so one start is matched by exactly one end
        // and one cursor restore.
        if (!m_bProcess)
            return;
        CHXProcess::endLongProcess(HXS_LONGPROCESS_SPECTRAL_ROI);
        CHXUtilityFns::restoreCursor();
        m_bProcess = false;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CHXSSPIPalette* m_pPalette;
    bool m_bProcess = false;
};

/// An information box with the long process's input block lifted meanwhile.
void informUnblocked(const QString& strText)
{
    // The earlier state is remembered and put back instead of simply blocking again, so the box
    // leaves input as it found it, whether it was blocked or not.
    const bool bBlocked = CHXProcess::getDisableUserInteraction();
    CHXProcess::disableUserInteraction(false);
    CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
    CHXProcess::disableUserInteraction(bBlocked);
}

} // namespace

// Rebuilds m_strSelectedClickNumbers from the wavelength list and returns a copy. In a multi-view
// sequence a row counts only when it is selected, and then contributes its checked children: two
// selected rows with three and two checked children give five click numbers, provided each child
// has a dataset. Otherwise a selected row gives one. pAllRadiance may be null when the caller does
// not care about units.
QStringList CHXSSPIPalette::chooseFilterImages(CHXSSequenceDataset* pSequence, bool* pAllRadiance)
{
    m_strSelectedClickNumbers.clear();
    // Starts as true and is only ever lowered, so an empty selection also reports true; the caller
    // has to test the number of images separately.
    if (pAllRadiance)
        *pAllRadiance = true;
    const bool bMultiView = pSequence && pSequence->isMultiViewSequence();
    for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pEntry = m_pSeqWavelengthsLV->topLevelItem(i);
        if (!pEntry->isSelected())
            continue;
        if (!bMultiView) {
            // The row index doubles as the index into m_strFilterClickNumbers, so both must keep
            // the same order. value() gives an empty string past the end, and such a row is
            // skipped.
            const QString strClick = m_strFilterClickNumbers.value(i);
            if (strClick.isEmpty())
                continue;
            m_strSelectedClickNumbers.append(strClick);
            CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
            // An image whose dataset cannot be found stays in the list but does not lower the
            // flag, since its unit is unknown here.
            if (pDataset && pAllRadiance && pDataset->getUnit() != 1)
                *pAllRadiance = false;
            continue;
        }
        // The number in the row's text is the key of the view set, and the child's text then picks
        // the dataset within it. Changing either text in the list therefore breaks this lookup.
        CSpectralViewSet& oSet = m_mapViewSets[pEntry->text(0).toInt()];
        for (int c = 0; c < pEntry->childCount(); ++c) {
            QTreeWidgetItem* pChild = pEntry->child(c);
            if (pChild->checkState(0) != Qt::Checked)
                continue;
            CHXSDataset* pDataset = oSet.getWaveDataset(pChild->text(0));
            if (!pDataset)
                continue;
            m_strSelectedClickNumbers.append(pDataset->getClickNumber());
            if (pAllRadiance && pDataset->getUnit() != 1)
                *pAllRadiance = false;
        }
    }
    return m_strSelectedClickNumbers;
}

// Runs in three stages: check the preconditions, settle units and unsaved results with the user,
// then analyse one ROI at a time and store its figures. The ROI choice and the image set are taken
// from the palette's labels, so these texts are input and not only display.
void CHXSSPIPalette::onClickAnalyseROI()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logEntry(QStringLiteral("Unable to proceed with planar spectral imaging as acquisition is in progress, please try again later."), 2);
        return;
    }
    if (m_pTissuePropsCB->count() == 0) {
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(), QStringLiteral("Error in reading Tissue Properties database file."), QMessageBox::Ok);
        return;
    }
    if (m_pSourceModelCB->count() == 0) {
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(), QStringLiteral("Error in reading Source Spectrum database file."), QMessageBox::Ok);
        return;
    }
    const QString strChoice = m_plblROI->text();
    // The prefix "Imageset : " is 11 characters long, so mid(11) leaves the bare click number. The
    // places that write this label must keep that length.
    const QString strImageSet = m_pImageLabel->text().mid(11);
    CHXSDataset* pImageSet = CHXSDataset::getDataset(strImageSet);
    if (!pImageSet || !pImageSet->roiManager()) {
        logEntry(QStringLiteral("Unable to proceed with planar spectral imaging as the active Dataset is not available."), 3);
        return;
    }
    // Created only after the checks above, so their returns leave the running state untouched; the
    // returns below undo it through the destructor.
    RunScope oScope(this);
    // The run reads the image set and the sequence's members until its last ROI: their windows
    // stay open until it has ended, also once an Abort has given the input back.
    const hxtoolkit::CloseBlock oCloseBlock(QStringLiteral("the planar spectral analysis"));
    QStringList lstNames;
    if (strChoice == QLatin1String("All"))
        pImageSet->roiManager()->getAllROINames(&lstNames);
    else
        lstNames.append(strChoice);
    hidePlotWindows();
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return;
    bool bAllRadiance = true;
    // Must come after the sequence is known, because its kind decides whether rows or their
    // children are read.
    const QStringList lstClicks = chooseFilterImages(pSequence, &bAllRadiance);
    if (lstClicks.size() < 2) {
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("Please select two or more wavelengths."),
                                QStringLiteral("&OK"));
        return;
    }
    // A single image in another unit is enough to have the whole sequence switched.
    if (!bAllRadiance) {
        setStatusHint(QStringLiteral("Changing all datasets to Photon units automatically..."));
        // The hint is painted; the user's input (a second Analyze, a window's close) is not taken
        // in the middle of the run.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
        emit changeSequenceWindowUnit(m_strSequenceId, HXS_UNIT_RADIANCE);
    }
    QList<CROIBase*> lstObjects;
    pImageSet->roiManager()->getROIs(lstNames, lstObjects);
    // Read once ahead of the loop, so the ROIs of one run are passed the same tissue, source and
    // index even if the widgets change while it goes on.
    const QString strTissueText = m_pTissuePropsCB->currentText();
    const QString strSource = m_pSourceModelCB->currentText();
    const QString strIndex = m_pIndexOfRefTxt->text();
    // Results loaded from a file are dropped before new ones are added, so the list does not mix
    // the two. The list is then empty, and no row names are collected below.
    if (m_bResultsFromFile) {
        m_pSpectralResultsLV->clear();
        m_oSpectralResultsManager.removeSpecInfoItemsForSeqId(m_strSequenceId);
    }
    // m_strAnalysedROIs still holds the previous run's names here, which is why it is replaced
    // only further down. With rows A, B and C and a previous run over a and c, the question names
    // A and C.
    QStringList lstUnsaved;
    for (int i = 0; i < m_pSpectralResultsLV->topLevelItemCount(); ++i) {
        const QString strRow = m_pSpectralResultsLV->topLevelItem(i)->text(0);
        if (m_strAnalysedROIs.contains(strRow, Qt::CaseInsensitive))
            lstUnsaved.append(strRow);
    }
    if (m_oSpectralResultsManager.getModifiedStatus(m_strSequenceId)) {
        bool bSave = false;
        {
            // The inner block ends the guard as soon as the question is answered, before any
            // saving starts.
            ProcessWindowActivationGuard oGuard;
            bSave = CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                              QStringLiteral("Save spectral results for ROIs (") + lstUnsaved.join(QStringLiteral(", "))
                                                  + QStringLiteral(")?"), QMessageBox::Yes, QMessageBox::No | QMessageBox::Default | QMessageBox::Escape)
                    == QMessageBox::Yes;
        }
        if (bSave)
            onClickSaveResults();
    }
    m_strSelectedROI = strChoice;
    m_strAnalysedROIs = lstNames;
    // The key is the lower-cased sequence id, so a lookup has to lower-case its id too.
    m_mapRunROIs.insert(m_strSequenceId.toLower(), RunROIs{strChoice, lstNames});
    // Objects and names pair by position only where every name has its object.
    auto objectAt = [&](int i) -> CROIBase* {
        if (lstObjects.size() != lstNames.size()) {
            CROIBase* pROI = nullptr;
            pImageSet->roiManager()->getROI(lstNames.at(i), pROI);
            return pROI;
        }
        return lstObjects.value(i);
    };
    // Grid ROIs are gathered first so that one message names them together; the loop below then
    // passes over them silently.
    QStringList lstGrid;
    for (int i = 0; i < lstNames.size(); ++i)
        if (CROIBase* pROI = objectAt(i))
            if (pImageSet->roiManager()->isGridROI(pROI))
                lstGrid.append(lstNames.at(i));
    if (!lstGrid.isEmpty()) {
        ProcessWindowActivationGuard oGuard;
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                     QStringLiteral(" Spectral Analysis cannot be performed on Grid type ROIs (")
                                         + lstGrid.join(QStringLiteral(", ")) + QStringLiteral(")"), QMessageBox::Ok);
    }
    // Begun after the last question, so the prompts above do not appear under the wait cursor or
    // within the long process.
    oScope.startProcess();
    const QString strImageClick = pImageSet->getClickNumber();
    for (int i = 0; i < lstNames.size(); ++i) {
        const QString& strName = lstNames.at(i);
        // The break, unlike a return, still reaches the closing steps that refresh the display and
        // labels. The process is ended first so the box can be answered.
        if (lstObjects.isEmpty()) {
            oScope.endProcess();
            CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                         QStringLiteral("Spectral Analysis cannot be performed because input data is invalid"), QMessageBox::Ok);
            break;
        }
        // An abort is noticed between ROIs: if it comes during the second of three, the third is
        // not started. This way out skips the display refresh after the loop.
        if (CHXProcess::isProcessAborted()) {
            oScope.endProcess();
            setStatusHint(QStringLiteral("Spectral Analysis Aborted by User"));
            m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, false);
            return;
        }
        CROIBase* pROI = objectAt(i);
        CROIManager* pManager = pImageSet->roiManager();
        if (!pROI || pManager->isGridROI(pROI) || pManager->isSubjectROI(pROI) || pManager->isMirrorROI(pROI))
            continue;
        // The last argument is true here and false for the lookup after the analysis, which
        // therefore has to cope with a null entry.
        CSPIResultsManager::Record pRecord = m_oSpectralResultsManager.getSpecInfoItem(m_strSequenceId, strName, nullptr, true);
        m_oSpIAnalysis.setCurrentRecord(pRecord);
        pRecord->m_strActiveImage = strImageClick;
        QString strTissue = strTissueText;
        // The text shown in the combo box is swapped for its table entry where there is one;
        // otherwise it is passed on unchanged.
        if (m_pOptHandler && m_pOptHandler->tissueNameTable().contains(strTissue))
            strTissue = m_pOptHandler->tissueNameTable().value(strTissue);
        // Passing a single name per call ties the returned status to this ROI, so one failure need
        // not end the run for the others.
        const ESTATUS eStatus = m_oSpIAnalysis.analyseSpectralData(m_strSequenceId, lstClicks, QStringList{strName}, strTissue,
                                                                   strSource, pImageSet, strIndex, this);
        // The ROI copies of the run, background copies included, go again; the user's ROIs
        // stay. Their removal does not count as a change of the results.
        const bool bModified = m_oSpectralResultsManager.getModifiedStatus(m_strSequenceId);
        // Two modified flags exist, the manager's for the sequence and the tab control's. Both are
        // saved, cleared for the removal and restored, and need to be handled together.
        const bool bTabModified = m_pResultsTabControl && m_pResultsTabControl->getResultModifiedFlag();
        m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, false);
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(false);
        for (const auto& created : m_oSpIAnalysis.takeCreatedROIs())
            if (CHXSDataset::getDataset(created.first->getClickNumber()) == created.first && created.first->roiManager())
                created.first->roiManager()->removeROI(created.second);
        m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, bModified);
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(bTabModified);
        // The labels are set back to the run's own choice and image, as the next Analyze and
        // updateROIInfo() read them.
        m_plblROI->setText(strChoice);
        m_pImageLabel->setText(QStringLiteral("Imageset : ") + strImageClick);

        CSPIResultsManager::Record pEntry = m_oSpectralResultsManager.getSpecInfoItem(m_strSequenceId, strName, nullptr, false);
        const int nStatus = static_cast<int>(eStatus);
        // Failed ROIs lose their entry, so no row without figures remains. Invalid or insufficient
        // input concerns this ROI alone and the loop goes on; the entry's own m_bValid counts even
        // if the status raises no objection.
        if (!pEntry) {
            logEntry(QStringLiteral("unable to get the place holder for saving the spectral results..."), 3);
        } else if (nStatus == 48 || !pEntry->m_bValid) {
            informUnblocked(QStringLiteral("Spectral Analysis cannot be performed because input data is invalid"));
            m_oSpectralResultsManager.removeSpecInfoItem(m_strSequenceId, strName);
        } else if (nStatus == 70 || nStatus == 71) {
            logEntry(QStringLiteral("Input data for Spectral Analysis is insufficient."), 3);
            informUnblocked(QStringLiteral("Spectral Analysis cannot be performed because input data is insufficient. \n"
                                           "Refer log file or activity bar for details."));
            m_oSpectralResultsManager.removeSpecInfoItem(m_strSequenceId, strName);
        } else if (nStatus == 6) {
            oScope.endProcess();
            CHXSMessageBox::error(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("Error in reading the database file."), QMessageBox::Ok);
            m_oSpectralResultsManager.removeSpecInfoItem(m_strSequenceId, strName);
            return;
        } else {
            // One analysis object serves the whole run, so its figures are copied into this ROI's
            // entry before the next turn uses it again.
            const CSPISpectralAnalysis::ResultBlock& r = m_oSpIAnalysis.resultBlock();
            pEntry->m_dTotalFlux = r.dTotalFlux;
            pEntry->m_dFluxStdDev = r.dFluxDeviation;
            pEntry->m_dAverageDepth = r.dAverageDepth;
            pEntry->m_dDepthStdDev = r.dDepthDeviation;
            m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, pEntry->m_bModified);
            if (m_pResultsTabControl)
                m_pResultsTabControl->setResultModifiedFlag(pEntry->m_bModified);
        }
    }
    oScope.endProcess();
    updateSavedResultsForSelSeqId();
    displaySpectralResults(true);
    spimTabWidget->setCurrentIndex(2);
    m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: (Unsaved)"));
    m_plblROI->setText(strChoice);
    m_pImageLabel->setText(QStringLiteral("Imageset : ") + strImageClick);
    m_pAnalyzeROIBtn->setEnabled(true);
    // Marks the shown results as coming from a run, so the next Analyze does not clear them as
    // file results.
    m_bResultsFromFile = false;
    if (m_pResultsTabControl)
        m_pResultsTabControl->updateStatusOfButtons();
}

// Shows the chosen images in the sequence's window. It shares chooseFilterImages() with the
// analysis and so also replaces m_strSelectedClickNumbers; units are irrelevant here, hence the
// null.
void CHXSSPIPalette::onClickDisplaySelected()
{
    if (m_pSeqWavelengthsLV->topLevelItemCount() == 0)
        return;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    const QStringList lstClicks = chooseFilterImages(pSequence, nullptr);
    {
        ProcessWindowActivationGuard oGuard;
        pWindow->doShowWindows(lstClicks, false);
    }
    if (lstClicks.isEmpty())
        logEntry(QStringLiteral("No selected image."), 3);
}

// Checks the labels against the current sequence. If the image set is still a member, only the ROI
// name may be reset; if not, both labels are. The Analyze button is only ever disabled here, never
// enabled again.
void CHXSSPIPalette::updateROIInfo()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    const QStringList lstClicks = pSequence ? pSequence->getClickNumbers() : QStringList();
    const QString strImageSet = m_pImageLabel->text().mid(11);
    const QString strChoice = m_plblROI->text();
    if (lstClicks.contains(strImageSet)) {
        QStringList lstNames;
        // pSequence cannot be null at this point: without a sequence the click list is empty and
        // contains() fails.
        if (CHXSDataset* pDataset = pSequence->getDataset(strImageSet))
            if (pDataset->roiManager())
                pDataset->roiManager()->getAllROINames(&lstNames);
        // "All" stays valid as long as at least one ROI is left; a single name has to exist still.
        if (lstNames.isEmpty()
            || (!lstNames.contains(strChoice) && strChoice.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0)) {
            m_plblROI->setText(QStringLiteral("_none_"));
            m_pAnalyzeROIBtn->setEnabled(false);
        }
        return;
    }
    m_plblROI->setText(QStringLiteral("_none_"));
    m_pImageLabel->setText(QStringLiteral("Imageset << No active ROI selected >>"));
    m_pAnalyzeROIBtn->setEnabled(false);
}

// An empty hint means clearing, so callers can pass their text on without a test.
void CHXSSPIPalette::setStatusHint(QString strHint)
{
    if (strHint.isEmpty()) {
        cleanupStatusHint();
        return;
    }
    m_strStatusHint = strHint;
    logEntry(strHint, 16);
}

// The empty entry of the same type 16 follows the stored text, keeping the member and the log's
// hint in step.
void CHXSSPIPalette::cleanupStatusHint()
{
    m_strStatusHint.clear();
    logEntry(QString(), 16);
}

// Only tests the list: a null pointer and an empty list both give false, and nothing is altered.
bool CHXSSPIPalette::updateSeqClickIdsCB(QStringList* pList)
{
    return pList && !pList->isEmpty();
}

// Names are compared without regard to case, and items without an ROI are passed over. A newly
// created item is not given the name, so the caller has to set its m_pROI before a later lookup
// can find it.
CHXSSpectralResultItem* CHXSSPIPalette::getSpectralResultItemByRoi(QString strROIName, bool bCreate)
{
    for (CHXSSpectralResultItem* pItem : m_lstResultItems)
        if (pItem->m_pROI && pItem->m_pROI->getROIName().compare(strROIName, Qt::CaseInsensitive) == 0)
            return pItem;
    if (!bCreate)
        return nullptr;
    auto* pItem = new CHXSSpectralResultItem;
    m_lstResultItems.append(pItem);
    return pItem;
}

// The item must not be null, since getSpectralResultItemByRoi() dereferences the list's entries.
// Duplicates are not filtered; the lookup returns the first match.
bool CHXSSPIPalette::addSpectralResultItem(CHXSSpectralResultItem* pItem)
{
    m_lstResultItems.append(pItem);
    return true;
}
