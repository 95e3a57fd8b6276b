// The unmixing palette's saved results: the result folder "XML" beside the sequence with its index
// "SPUM.txt" and result files in "SpecUnmix", saving, loading, renaming and deleting, the batch
// result folder, the results list and the question whether to save an unsaved result.

#include "palette/CHXSSpumVyrePalette.h"

#include "engine/CHXSSpumVyre.h"
#include "engine/SpumVyreLog_p.h"
#include "files/SpumVyreXmlReader.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextCodec>

namespace {

const QString kIndexName = QStringLiteral("SPUM.txt");

/// Escape closes the watched box with the answer given: a box of Yes, No and No to All has no
/// button that Escape would press, and Escape would otherwise do nothing.
class EscapeAnswer : public QObject {
public:
    EscapeAnswer(QDialog* pBox, int nAnswer) : QObject(pBox), m_pBox(pBox), m_nAnswer(nAnswer)
    {
        pBox->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == m_pBox && pEvent->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(pEvent)->matches(QKeySequence::Cancel)) {
            m_pBox->done(m_nAnswer);
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QDialog* m_pBox;
    int m_nAnswer;
};
const QString kFilesFolder = QStringLiteral("SpecUnmix");

void setUpIndex(CPLSettingsFileWrapper& oIndex, const QString& strPath)
{
    oIndex.setAutoMenuNameTag(QStringLiteral("SPUM_"));
    oIndex.setMenuNameTag(QStringLiteral("MenuName"));
    oIndex.setFileNameTag(QStringLiteral("FileName"));
    oIndex.setSettingsFileName(strPath);
}

// The "SPUM" section whose menu name equals \a strName ignoring case (null: none).
CPLSection* sectionOfName(CPLSettingsFileWrapper& oIndex, const QString& strName)
{
    for (CPLSection* pSection : oIndex.getSections(QStringLiteral("SPUM"))) {
        QString strMenu;
        if (pSection->getValue(QStringLiteral("MenuName"), &strMenu) == HXS_NO_PROBLEM
            && strMenu.compare(strName, Qt::CaseInsensitive) == 0)
            return pSection;
    }
    return nullptr;
}

QString storedFileName(CPLSection* pSection)
{
    QString strFile;
    if (pSection)
        pSection->getValue(QStringLiteral("FileName"), &strFile);
    return strFile;
}

// The information box of result handling: the palette as parent, no title, no button texts.
void infoBox(QWidget* pParent, const QString& strText)
{
    CHXSMessageBox::information(pParent, QString(), strText, QString());
}

/// The saved results of the palette in the result folder \a strFolder ("…/XML", or a batch's).
CHXResultIndex resultIndex(const QString& strFolder)
{
    return CHXResultIndex(strFolder, CHXResultIndex::Kind{kIndexName, QStringLiteral("SPUM"), QStringLiteral("SPUM_"),
                                                          kFilesFolder, QStringLiteral("SPUM"), QStringLiteral("Spectrum Unmixing")});
}

} // namespace

QString normalisedResultFileName(const QString& strStoredFileName)
{
    QString strName = strStoredFileName;
    const int nAt = QString(strName).replace(QLatin1Char('\\'), QLatin1Char('/')).lastIndexOf(kFilesFolder, -1, Qt::CaseInsensitive);
    if (nAt >= 0) {
        // An older entry names a full path; from its last "SpecUnmix" on it is read as it stands.
        strName = strName.mid(nAt).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QStringList lstParts = strName.split(QLatin1Char('/'));
        if (lstParts.size() == 2 && hxformats::isSafePathComponent(lstParts.at(1)))
            return lstParts.at(0) + QLatin1Char('/') + lstParts.at(1);
        if (lstParts.size() != 1)
            return QString();
    }
    // Otherwise it is used as it stands, a name in the result folder itself, when it is one name.
    return hxformats::isSafePathComponent(strName) ? strName : QString();
}

QString CHXSSpumVyrePalette::resultFolder() const
{
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence || pSequence->getSequenceInfoPath().isEmpty())
        return QString();
    return pSequence->getSequenceInfoPath() + QStringLiteral("XML");
}

QString CHXSSpumVyrePalette::resultFilePath(const QString& strStoredFileName) const
{
    // Stored names of the older form are full paths that end in "SpecUnmix/<file>"; the file must
    // stay inside the result folder even when "SpecUnmix" is a link elsewhere.
    const QString strName = normalisedResultFileName(strStoredFileName);
    const QString strFolder = resultFolder();
    if (strName.isEmpty() || strFolder.isEmpty())
        return QString();
    if (strName.contains(QLatin1Char('/')))
        return resultIndex(strFolder).confinedPath(strName);
    // A name of its own in the result folder; a link that leads elsewhere is outside.
    const QString strPath = strFolder + QLatin1Char('/') + strName;
    return hxformats::isPathInside(strPath, strFolder) ? strPath : QString();
}

void CHXSSpumVyrePalette::setStatusHint(const QString& strText)
{
    hxunmix::logEntry(strText, hxunmix::LogStatus);
}

void CHXSSpumVyrePalette::refillSavedResults(const QString& strSequenceID)
{
    m_pResultsTabControl->updateSavedResultsForSelSeqId(strSequenceID);
}

void CHXSSpumVyrePalette::setShownResultName(const QString& strName)
{
    if (m_pSpumVyre)
        m_mapShownResultNames.insert(m_pSpumVyre->getSequenceID(), strName);
}

void CHXSSpumVyrePalette::nameShownResult()
{
    // The entry chosen for the failed load named another result than the one the rows list.
    if (!m_pSpumVyre || m_pSPUnResultsLV->topLevelItemCount() == 0 || m_pSavedResultsCB->count() == 0)
        return;
    const int nProposed = m_pSavedResultsCB->count() - 1;
    const QString strName = m_mapShownResultNames.value(m_pSpumVyre->getSequenceID());
    int nRow = strName.isEmpty() ? -1 : m_pSavedResultsCB->findText(strName, Qt::MatchFixedString);
    if (nRow < 0 || nRow == nProposed)
        nRow = nProposed;
    m_pSavedResultsCB->setCurrentIndex(nRow);
    // A text typed over that entry goes as well; the proposed entry drops its "(new)".
    if (m_pSavedResultsCB->currentText() != m_pSavedResultsCB->itemText(nRow))
        m_pSavedResultsCB->setEditText(m_pSavedResultsCB->itemText(nRow));
}

void CHXSSpumVyrePalette::updateResults()
{
    m_pSPUnResultsLV->clear();
    if (!m_pSpumVyre)
        return;
    for (const QPair<QString, QString>& oKey : m_pSpumVyre->getResultKeys()) {
        auto* pItem = new QTreeWidgetItem(m_pSPUnResultsLV);
        pItem->setText(0, oKey.first);
        pItem->setText(1, oKey.second);
    }
    if (m_pSPUnResultsLV->topLevelItemCount() > 0)
        m_pSPUnResultsLV->scrollToItem(m_pSPUnResultsLV->topLevelItem(0));
}

void CHXSSpumVyrePalette::onTabChange(int nIndex)
{
    if (nIndex != 1 || !m_pSpumVyre)
        return;
    CHXSSequenceDataset* pSequence = currentSequence();
    if (pSequence && !CHXPreference::isSequenceLoading(nullptr))
        refillSavedResults(m_pSpumVyre->getSequenceID());
}

// ---- saving ---------------------------------------------------------------------------------------

namespace {

// The result document and its index in one result folder: the shared part of the interactive and
// the batch save. Returns true when the file and the index were written.
struct SaveTarget {
    QString strFolder;          ///< the result folder ("…/XML" or "…/SPUM<batch>")
    QString strBatchFileName;   ///< the fixed FileName of a batch save; empty: from the clock
};

QString freshFileName(const SaveTarget& oTarget)
{
    return oTarget.strBatchFileName.isEmpty()
               ? kFilesFolder + QLatin1Char('/') + CHXSSpumVyre::getNewFileName() + QStringLiteral(".xml")
               : oTarget.strBatchFileName;
}

} // namespace

bool CHXSSpumVyrePalette::onClickSaveResults()
{
    if (!m_pSpumVyre)
        return false;
    const QString strType = m_pSpumVyre->getUnmixingTypeStr();
    const QString strID = m_pSpumVyre->getSequenceID();
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        hxunmix::logEntry(QStringLiteral("Unable to proceed with saving %1 results for sequence [%2] as acquisition is in "
                                         "progress, please try again later.")
                              .arg(strType, strID),
                          hxunmix::LogWarning);
        return false;
    }
    const QString strText = m_pSpumVyre->getXMLForUnmixingResults();
    if (strText.isNull()) {
        hxunmix::logEntry(QStringLiteral("Unable to save %1 results for sequence [%2]: the results are too large for "
                                         "a result file.")
                              .arg(strType, strID),
                          hxunmix::LogError);
        return false;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return false;
    if (pSequence->getSequenceInfoPath().isEmpty()) {
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (!pWindow || pWindow->saveDatasetAs() != HXS_NO_PROBLEM || pSequence->getSequenceInfoPath().isEmpty())
            return false;
    }
    SaveTarget oTarget;
    oTarget.strFolder = pSequence->getSequenceInfoPath() + QStringLiteral("XML");
    if (m_bBatchProcessing) {
        oTarget.strFolder = pSequence->getSequenceInfoPath() + QStringLiteral("SPUM") + m_strBatchName;
        oTarget.strBatchFileName = kFilesFolder + QStringLiteral("/SPUM-XML") + m_strBatchName + QStringLiteral(".xml");
    }
    // The index reads a name back trimmed, cut at a '#' and line by line: it is stored as it will
    // be read, and a name it would read as another is refused before anything is made on disk. An
    // empty name becomes the next automatic name below.
    QString strName = m_bAutoSave ? m_strDefaultResultName : m_pSavedResultsCB->currentText();
    if (strName.endsWith(QLatin1String("(new)")))
        strName.remove(QStringLiteral("(new)"));
    strName = strName.trimmed();
    const QString strRefusal = CHXResultIndex::nameRefusal(strName);
    if (!strRefusal.isEmpty()) {
        hxunmix::logEntry(strRefusal, hxunmix::LogError);
        infoBox(this, strRefusal);
        return false;
    }
    if (!QDir().mkpath(oTarget.strFolder)) {
        hxunmix::logEntry(QStringLiteral("Failed to create XML folder."), hxunmix::LogError);
        return false;
    }
    const CHXResultIndex oResults = resultIndex(oTarget.strFolder);
    const QString strIndexPath = oResults.indexPath();
    if (!oResults.ensureIndex() || !QDir().mkpath(oResults.resultsFolderPath())) {
        hxunmix::logEntry(QStringLiteral("Unable to create Directory to save the Results"), hxunmix::LogError);
        return false;
    }
    QString strFileName = freshFileName(oTarget);
    CPLSettingsFileWrapper oIndex;
    setUpIndex(oIndex, strIndexPath);
    if (oIndex.load() != HXS_NO_PROBLEM) {
        hxunmix::logEntry(QStringLiteral("SPUM.txt file could not be loaded..."), hxunmix::LogInformation);
        infoBox(this, tr("Unable to save Specturm Unmixing analysis data"));
        return false;
    }
    if (strName.isEmpty())
        strName = oIndex.getNextAutoMenuName();
    bool bOverwrite = false;
    const QStringList lstNames = oIndex.getMenuNames(QStringLiteral("SPUM"));
    for (const QString& strEntry : lstNames) {
        if (strEntry == strName) {
            if (m_bAutoSave) {
                strName = oIndex.getNextAutoMenuName();
            } else {
                const int nAnswer = QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                                         strType + QStringLiteral(" results are present under \"") + strName
                                                             + QStringLiteral("\".\n Do you want to overwrite?"),
                                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                if (nAnswer != QMessageBox::Yes)
                    return false;
                bOverwrite = true;
            }
        }
    }
    // A new file name never names a stored result's file, nor a file already on disk (two saves
    // within one second): a counter is added until it is free.
    auto taken = [&](const QString& strCandidate) {
        if (QFileInfo::exists(oTarget.strFolder + QLatin1Char('/') + strCandidate) && oTarget.strBatchFileName.isEmpty())
            return true;
        for (CPLSection* pSection : oIndex.getSections(QStringLiteral("SPUM")))
            if (normalisedResultFileName(storedFileName(pSection)).compare(strCandidate, Qt::CaseInsensitive) == 0)
                return oTarget.strBatchFileName.isEmpty();
        return false;
    };
    for (int n = 2; taken(strFileName); ++n)
        strFileName = freshFileName(oTarget).chopped(4) + QStringLiteral("-%1.xml").arg(n);

    const QString strFailure = tr("Unable to save %1 analysis data for sequence [%2].").arg(strType, strID);
    if (bOverwrite) {
        if (oIndex.setFileNameForMenuName(strName, strFileName) != HXS_NO_PROBLEM) {
            hxunmix::logEntry(QStringLiteral("Unable to add file name for menu name in SPUM.txt file"), hxunmix::LogInformation);
            infoBox(this, strFailure);
            return false;
        }
    } else if (oIndex.addSection(QStringLiteral("SPUM"), strName, strFileName) != HXS_NO_PROBLEM) {
        hxunmix::logEntry(QStringLiteral("Unable to add new section to SPUM.txt file"), hxunmix::LogInformation);
        infoBox(this, strFailure);
        return false;
    }
    // The result file first, atomically; the index names it only once it is complete.
    QSaveFile oFile(oTarget.strFolder + QLatin1Char('/') + strFileName);
    const QByteArray oBytes = strText.toUtf8();
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(oBytes) != oBytes.size() || !oFile.commit()) {
        hxunmix::logEntry(QStringLiteral("Unable to write %1").arg(oFile.fileName()), hxunmix::LogError);
        infoBox(this, strFailure);
        return false;
    }
    if (oIndex.save() != HXS_NO_PROBLEM) {
        hxunmix::logEntry(QStringLiteral("Unable to save SPUM.txt file"), hxunmix::LogInformation);
        infoBox(this, strFailure);
        return false;
    }
    setResultModified(false);
    if (!m_bBatchProcessing)
        setShownResultName(strName);
    refillSavedResults(pSequence->getSequenceName());
    m_pSpumVyre->getConsoleWnd()->m_bAskToSaveOnCancel = false;
    return true;
}

void CHXSSpumVyrePalette::saveBatchProcessingResult()
{
    if (CHXUtilityFns::getSpumBatchProcessingCount() >= 2 && CHXUtilityFns::getSpumBatchNewFolderStatus()) {
        m_strBatchName = getNewBatchFilename();
        CHXUtilityFns::setSpumBatchNewFolderStatus(false);
    }
    const bool bBatch = m_bBatchProcessing;
    m_bBatchProcessing = true;
    onClickSaveResults();
    m_bBatchProcessing = bBatch;
}

// ---- asking to save -------------------------------------------------------------------------------

bool CHXSSpumVyrePalette::askToSaveResults(bool bAllowCancel)
{
    if (m_bBatchProcessing)
        return true;
    if (!m_pSpumVyre)
        return false;
    CHXSSequenceDataset* pSequence = currentSequence();
    const bool bAsk = m_pSPUnResultsLV->topLevelItemCount() > 0 && m_bResultModified && !m_bLoadedResult && pSequence;
    if (bAsk) {
        if (!CHXUtilityFns::getNoToAllClicked()) {
            int nThird = QMessageBox::NoButton;
            if (bAllowCancel)
                nThird = QMessageBox::Cancel;
            else if (CHXUtilityFns::getCloseAllClicked())
                nThird = QMessageBox::NoToAll;
            CHXSMessageBox oBox(QMessageBox::Warning, CHXUtilityFns::getAppName(),
                                tr("Save %1 results for sequence [%2]?").arg(m_pSpumVyre->getUnmixingTypeStr(), pSequence->getSequenceName()),
                                QMessageBox::NoButton, CHXSChildWindow::getActiveChildWnd());
            oBox.addButton(QMessageBox::Yes);
            oBox.setDefaultButton(oBox.addButton(QMessageBox::No));
            if (nThird != QMessageBox::NoButton)
                oBox.addButton(static_cast<QMessageBox::StandardButton>(nThird));
            // Escape on the Close All question stops the closing, as Cancel would.
            if (nThird == QMessageBox::NoToAll)
                new EscapeAnswer(&oBox, QMessageBox::Cancel);
            const int nAnswer = oBox.exec();
            if (nAnswer == QMessageBox::Yes) {
                setResultModified(false);
                m_bAutoSave = true;
                if (!onClickSaveResults()) {
                    // The result is still unsaved: whatever was to follow does not go on.
                    setResultModified(true);
                    return false;
                }
            } else if (nAnswer == QMessageBox::NoToAll) {
                setResultModified(false);
                CHXUtilityFns::setNoToAllClicked(true);
            } else if (nAnswer == QMessageBox::No || nThird == QMessageBox::NoButton) {
                setResultModified(false);
            } else {
                CHXSMessageBox::setCancelClicked(true);
                return false;
            }
        }
        refillSavedResults(pSequence->getSequenceName());
    }
    // The rows stay: the question alone does not take the result away, and the console and the
    // component pictures still show it (opening a component picture, for one, asks first). The
    // rows go with the result itself: a new run, another sequence, or its engine deleted.
    m_bLoadedResult = false;
    return true;
}

void CHXSSpumVyrePalette::askToSaveExistingResults()
{
    // A sequence asks before its window closes or it is edited. The palette holds an unsaved
    // result of its current sequence only (it asks before another one becomes current): the
    // request of another sequence, whose window closed while this one is in front, leaves that
    // result as it is, neither asked about nor saved into a folder that is not closing.
    if (auto* pAsking = qobject_cast<CHXSSequenceDataset*>(sender()))
        if (pAsking != currentSequence())
            return;
    askToSaveResults(false);
}

// ---- loading --------------------------------------------------------------------------------------

void CHXSSpumVyrePalette::onClickLoadResults()
{
    if (!m_pSpumVyre)
        return;
    const QString strType = m_pSpumVyre->getUnmixingTypeStr();
    const QString strID = m_pSpumVyre->getSequenceID();
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        hxunmix::logEntry(QStringLiteral("Unable to proceed with loading %1 results for sequence [%2] as acquisition is in "
                                         "progress, please try again later.")
                              .arg(strType, strID),
                          hxunmix::LogWarning);
        return;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow) {
        if (pWindow->isMinimized())
            pWindow->showNormal();
        pWindow->move(0, 70);
    }
    const QString strName = m_pSavedResultsCB->currentText();
    if (!askToSaveResults(true)) {
        CHXSMessageBox::setCancelClicked(false);
        return;
    }
    setStatusHint(tr("Loading Spectrum Unmixing results..."));
    if (!pSequence->getSequenceLoadSuccess()) {
        hxunmix::logEntry(QStringLiteral("Unable to load Spectrum Unmixing results into a partially loaded sequence."),
                          hxunmix::LogError);
        nameShownResult();
        return;
    }
    const QString strFailure = tr("Unable to load %1 data for sequence [%2]").arg(strType, strID);
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    auto fail = [&](const QString& strLog, long nLevel) {
        if (!strLog.isEmpty())
            hxunmix::logEntry(strLog, nLevel);
        CHXUtilityFns::restoreCursor();
        nameShownResult();
        infoBox(this, strFailure);
    };
    CPLSettingsFileWrapper oIndex;
    setUpIndex(oIndex, resultFolder() + QLatin1Char('/') + kIndexName);
    if (oIndex.load() != HXS_NO_PROBLEM)
        return fail(QStringLiteral("Unable to load SPUM.txt file"), hxunmix::LogInformation);
    CPLSection* pSection = sectionOfName(oIndex, strName);
    if (!pSection)
        return fail(QStringLiteral("No results exists with this name."), hxunmix::LogError);
    QString strMenuName;
    pSection->getValue(QStringLiteral("MenuName"), &strMenuName);
    const QString strStored = storedFileName(pSection);
    if (strStored.isEmpty())
        return fail(QStringLiteral("No result file exist for this result: %1").arg(strName), hxunmix::LogError);
    const QString strPath = resultFilePath(strStored);
    if (strPath.isEmpty()) {
        setStatusHint(tr("The result file of %1 lies outside the result folder; it is not read.").arg(strName));
        return fail(QString(), 0);
    }
    QString strText;
    if (QFileInfo::exists(strPath)) {
        QFile oFile(strPath);
        QDomDocument oDoc(QStringLiteral("HXS.SpectralUnmixingResults.Data"));
        if (!oFile.open(QIODevice::ReadOnly) || !hxunmix::readXmlDocument(QString::fromUtf8(oFile.readAll()), oDoc))
            return fail(QString(), 0);
        strText = oDoc.toString(1);
    }
    setEnabled(false);
    bool bLoaded = false;
    {
        CAutoProgressUpdate oProgress{QString()};
        CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, false, QStringLiteral("Aborting..."));
        hxtoolkit::processEvents();
        oProgress.start();
        bLoaded = m_pSpumVyre && m_pSpumVyre->loadResults(strText);
        setEnabled(true);
        oProgress.stop();
    }
    if (bLoaded) {
        const QString strDone = tr("%1 Results loaded successfully for sequence [%2].").arg(strType, strID);
        setStatusHint(strDone);
        CHXProcess::endLongProcess(strDone, 1000, HXS_LONGPROCESS_GENERAL);
        m_lstSelected = m_pSpumVyre->getSelectedList();
        m_eAxis = m_pSpumVyre->m_eAxis;
        updateUI();
        updateResults();
        setResultModified(false);
        setShownResultName(strMenuName);
        refillSavedResults(pSequence->getSequenceName());
        CHXUtilityFns::restoreCursor();
        m_bLoadedResult = true;
        if (pWindow)
            pWindow->activateWindow();
    } else {
        setStatusHint(tr("Loading Failed!"));
        CHXProcess::endLongProcess(QStringLiteral("Loading Failed!"), 1000, HXS_LONGPROCESS_GENERAL);
        // The engine kept the result it showed: its rows come back, so it can still be saved, and
        // the Name box names it again.
        updateResults();
        refillSavedResults(pSequence->getSequenceName());
        nameShownResult();
        CHXUtilityFns::restoreCursor();
    }
}

// ---- deleting and renaming ------------------------------------------------------------------------

void CHXSSpumVyrePalette::onClickDeleteResults()
{
    if (!m_pSpumVyre)
        return;
    const QString strName = m_pSavedResultsCB->currentText();
    if (CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                tr("Are you sure you want to delete the results for %1?").arg(strName), QMessageBox::Yes,
                                QMessageBox::No | QMessageBox::Default, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    bool bListed = false;
    for (const QString& strEntry : m_pResultsTabControl->getMenuNames())
        bListed = bListed || strEntry.compare(strName, Qt::CaseInsensitive) == 0;
    if (!bListed) {
        hxunmix::logEntry(QStringLiteral("File not found."), hxunmix::LogError);
        return;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return;
    CPLSettingsFileWrapper oIndex;
    setUpIndex(oIndex, resultFolder() + QLatin1Char('/') + kIndexName);
    if (oIndex.load() != HXS_NO_PROBLEM)
        return;
    // The exact name first; otherwise a single entry that matches ignoring case.
    CPLSection* pSection = nullptr;
    int nMatches = 0;
    for (CPLSection* pCandidate : oIndex.getSections(QStringLiteral("SPUM"))) {
        QString strMenu;
        if (pCandidate->getValue(QStringLiteral("MenuName"), &strMenu) != HXS_NO_PROBLEM)
            continue;
        if (strMenu == strName) {
            pSection = pCandidate;
            nMatches = 1;
            break;
        }
        if (strMenu.compare(strName, Qt::CaseInsensitive) == 0) {
            pSection = pCandidate;
            ++nMatches;
        }
    }
    if (!pSection || nMatches != 1) {
        hxunmix::logEntry(QStringLiteral("File not found."), hxunmix::LogError);
        return;
    }
    const QString strFilesFolder = resultFolder() + QLatin1Char('/') + kFilesFolder;
    if (!QFileInfo(strFilesFolder).isDir()) {
        hxunmix::logEntry(QStringLiteral("Folder not found."), hxunmix::LogError);
        return;
    }
    const QString strStored = storedFileName(pSection);
    const QString strPath = resultFilePath(strStored);
    if (strPath.isEmpty() && !strStored.isEmpty()) {
        setStatusHint(tr("The result file of %1 lies outside the result folder; it is not deleted.").arg(strName));
        return;
    }
    // The file goes from the folder of result files, by the last part of its name.
    const QString strFile = normalisedResultFileName(strStored).section(QLatin1Char('/'), -1);
    const QDir oFolder(strFilesFolder);
    for (const QString& strEntry : oFolder.entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted)) {
        if (strEntry.compare(strFile, Qt::CaseInsensitive) != 0)
            continue;
        if (!QFile::remove(oFolder.filePath(strEntry))) {
            hxunmix::logEntry(QStringLiteral("File could not be removed."), hxunmix::LogError);
            return;
        }
        break;
    }
    QString strKey;
    pSection->getSectionKey(&strKey);
    QString strMenuName;
    pSection->getValue(QStringLiteral("MenuName"), &strMenuName);
    oIndex.removeSection(strKey);
    if (oIndex.save() == HXS_NO_PROBLEM) {
        // The result shown may be the one deleted: it has no saved entry any more.
        if (m_mapShownResultNames.value(m_pSpumVyre->getSequenceID()).compare(strMenuName, Qt::CaseInsensitive) == 0)
            setShownResultName(QString());
        refillSavedResults(pSequence->getSequenceName());
    }
}

void CHXSSpumVyrePalette::onChangeResultsName(QString)
{
    // A name edit begins with the first typed character: the refills of the box after a run, a
    // save or a load neither start one nor clear the auto-save flag that a Yes to the save
    // question set. (A name chosen from the list clears that flag, see init, but renames nothing.)
    if (!CHXSResultsTabControl::isTypedName(m_pSavedResultsCB))
        return;
    m_nEditStartIndex = m_pSavedResultsCB->currentIndex();
    m_bNameEdit = true;
    m_bAutoSave = false;
}

void CHXSSpumVyrePalette::keyPressEvent(QKeyEvent* event)
{
    // A name edit lives only while the text the user typed is in the box: a refill (after a save,
    // a load, a delete or a run, even one that lists the same items again) or a name chosen from
    // the list ends it, since the item it began at may be another result by then and the box no
    // longer holds a name the user gave. Return or Escape after that renames or restores nothing.
    if (m_bNameEdit && !m_pResultsTabControl->showsTypedName())
        m_bNameEdit = false;
    if (!event || !m_bNameEdit)
        return;
    if (event->key() == Qt::Key_Escape) {
        m_pSavedResultsCB->setCurrentIndex(m_nEditStartIndex);
        m_bNameEdit = false;
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QString strText = m_pSavedResultsCB->currentText();
        if (strText.trimmed().isEmpty()) {
            if (m_pSpumVyre)
                refillSavedResults(m_pSpumVyre->getSequenceID());
        } else if (strText.compare(m_pSavedResultsCB->itemText(m_nEditStartIndex), Qt::CaseInsensitive) != 0) {
            if (!renameSelectedResult()) {
                if (m_pSpumVyre)
                    setStatusHint(tr("Unable to rename %1 analysis results for sequence [%2]...")
                                      .arg(m_pSpumVyre->getUnmixingTypeStr(), m_pSpumVyre->getSequenceID()));
                m_pSavedResultsCB->setCurrentIndex(m_nEditStartIndex);
            }
        }
        m_bNameEdit = false;
    }
}

bool CHXSSpumVyrePalette::renameSelectedResult()
{
    if (!m_pSpumVyre)
        return false;
    const QString strOld = m_pSavedResultsCB->itemText(m_nEditStartIndex);
    const QString strNew = m_pSavedResultsCB->currentText().trimmed();
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return false;
    const QString strRefusal = CHXResultIndex::nameRefusal(strNew);
    if (!strRefusal.isEmpty()) {
        hxunmix::logEntry(strRefusal, hxunmix::LogError);
        infoBox(this, strRefusal);
        return false;
    }
    CPLSettingsFileWrapper oIndex;
    setUpIndex(oIndex, resultFolder() + QLatin1Char('/') + kIndexName);
    if (oIndex.load() != HXS_NO_PROBLEM) {
        hxunmix::logEntry(QStringLiteral("Unable to load SPUM.txt file"), hxunmix::LogInformation);
        infoBox(this,
                                    tr("Unable to load %1 analysis data for sequence [%2].")
                                        .arg(m_pSpumVyre->getUnmixingTypeStr(), m_pSpumVyre->getSequenceID()));
        return false;
    }
    CPLSection* pOld = sectionOfName(oIndex, strOld);
    if (sectionOfName(oIndex, strNew)) {
        infoBox(this,
                                    QStringLiteral("Result \"") + strNew
                                        + QStringLiteral("\" already exist. Please choose a different name."));
        return true;
    }
    const QString strFile = normalisedResultFileName(storedFileName(pOld));
    if (!pOld || strFile.isEmpty())
        return false;
    QString strOldMenuName;
    pOld->getValue(QStringLiteral("MenuName"), &strOldMenuName);
    pOld->setValue(QStringLiteral("MenuName"), strNew);
    pOld->setValue(QStringLiteral("FileName"), strFile);
    if (oIndex.save() != HXS_NO_PROBLEM)
        return false;
    if (m_mapShownResultNames.value(m_pSpumVyre->getSequenceID()).compare(strOldMenuName, Qt::CaseInsensitive) == 0)
        setShownResultName(strNew);
    refillSavedResults(pSequence->getSequenceName());
    setStatusHint(tr("%1 analysis results renamed for sequence [%2]...?")
                      .arg(m_pSpumVyre->getUnmixingTypeStr(), m_pSpumVyre->getSequenceID()));
    return true;
}

// ---- sequences and result datasets closing --------------------------------------------------------

void CHXSSpumVyrePalette::onCloseSequenceDataset(CHXSSequenceDataset* pSeqDataset)
{
    if (!pSeqDataset)
        return;
    const QString strID = pSeqDataset->getSequenceID();
    CHXSSpumVyre* pEngine = m_mapSpumVyre.value(strID);
    if (!pEngine)
        return;
    if (m_pSpumVyre && m_pSpumVyre->getSequenceID().compare(strID, Qt::CaseInsensitive) == 0) {
        askToSaveResults(false);
        setResultModified(false);
        refillSavedResults(strID);
        m_pResultsTabControl->setStatusOfButtons(true, true, false);
    }
    // The current engine is forgotten whenever it is the one that goes.
    deleteEngine(pEngine);
}

void CHXSSpumVyrePalette::saveROIsFromClosingResultDataset(CHXSDataset* pDataset)
{
    if (!pDataset || !pDataset->isSpecUnmixResultDataset() || !pDataset->getClickInfo())
        return;
    QString strComponent;
    QString strSequenceID;
    pDataset->getClickInfo()->getValue(QStringLiteral("luminescent image"), QStringLiteral("Unmixed Concentration"),
                                       &strComponent);
    pDataset->getClickInfo()->getValue(QStringLiteral("luminescent image"), PLConstants::SPEC_UNMIX_SEQUENCE_KEY,
                                       &strSequenceID);
    CHXSSpumVyre* pEngine = m_mapSpumVyre.value(strSequenceID);
    if (!pEngine || !pDataset->roiManager())
        return;
    CPLClickInfo oRecord;
    pDataset->roiManager()->saveROIData(&oRecord);
    QStringList lstKeys;
    QStringList lstValues;
    if (CPLSection* pROIs = oRecord[QStringLiteral("ROIs")]) {
        pROIs->getKeyList(&lstKeys);
        pROIs->getValueList(&lstValues);
    }
    pEngine->setROIsFromClosedDataset(strComponent, lstKeys, lstValues);
}
