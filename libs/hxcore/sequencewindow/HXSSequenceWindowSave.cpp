// Saving a sequence window's sequence: save in place, save as into a chosen folder, and writing
// the whole sequence into a folder. Every failure is reported in the activity log and returned;
// a failed save never switches the sequence to the new folder nor removes anything.

#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

void logInfo(const QString& strText, int nType = 1)
{
    postLogEntry(strText, nType);
}

/// Copies a result folder of the sequence into the target; false when the copy failed. With
/// \a bOnlyWithFiles the folder is copied only when it holds files.
bool copyResultFolder(const QString& strSource, const QString& strTarget, const QString& strName, bool bOnlyWithFiles,
                      const char* pszFailure)
{
    const QDir source(hxformats::fixedNamePath(strSource, strName));
    // Result folders are optional, so a missing one counts as copied.
    if (!source.exists())
        return true;
    // Only files directly in the folder count here; a folder holding nothing but subfolders is
    // skipped when bOnlyWithFiles is set.
    const bool bHasFiles = !source.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    const bool bHasAny = !source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    if (bOnlyWithFiles && !bHasFiles)
        return true;
    // The name is appended without a separator, so strTarget must end with "/". chooseTargetFolder
    // and saveSequenceDatasets both see to that.
    const QString strTargetFolder = strTarget + strName;
    if (!hxformats::makeFolder(strTargetFolder)) {
        logInfo(QString::fromLatin1(pszFailure), 16);
        return false;
    }
    // Reached with an empty source only when bOnlyWithFiles is false: the target then gets the
    // empty folder and nothing is left to copy.
    if (!bHasAny)
        return true;
    if (!copyFolderContents(source, QDir(strTargetFolder), true)) {
        logInfo(QString::fromLatin1(pszFailure), 16);
        return false;
    }
    return true;
}

} // namespace

// Asks for a folder until the user settles on one or gives up, then makes or picks the sequence's
// own folder in it. strTarget is set only together with HXS_NO_PROBLEM and then ends with "/":
// choosing "/data" for a sequence "S1" gives "/data/S1/". The folder is created here, before any
// data is written, and a later failure does not remove it.
ESTATUS CHXSSequenceWindow::chooseTargetFolder(int nKind, QString& strTarget)
{
    // The callers use m_pSequence without a check of their own once this function has succeeded,
    // so this test covers them too.
    if (!m_pSequence)
        return HXS_OUT_OF_MEMORY;
    const bool bSaveAs = nKind == SaveAsTarget;
    const QString strName = m_pSequence->getSequenceName();
    const QString strVerb = bSaveAs ? QStringLiteral("Saving ") : QStringLiteral("Exporting ");
    // The sequence name becomes one folder inside the chosen one, never anything else.
    if (!hxformats::isSafePathComponent(strName)) {
        logInfo(strVerb + strName + QStringLiteral(" failed."));
        return HXS_MKDIR_FAILED;
    }
    // The user's current export folder, shared with the image windows' folder dialogs.
    CHXSSettings* pSettings = CHXPreference::getSettings();
    for (;;) {
        const QString strCaption =
            (bSaveAs ? QStringLiteral("Save ") : QStringLiteral("Export ")) + strName + QStringLiteral(" where ?");
        const QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
        QString strChosen = CHXSFileDialog::getExistingDirectory(bSaveAs ? nullptr : this, strCaption, strStart);
        // The dialog returns an empty text when the user cancels it; this ends without a log
        // entry.
        if (strChosen.isEmpty())
            return HXS_ABORTED_BY_USER;
        // Tested before the folder is remembered, so a folder that cannot be written to does not
        // become the recent path.
        if (!QFileInfo(strChosen).isWritable()) {
            logInfo(strVerb + strName + QStringLiteral(" failed."));
            return HXS_NO_WRITE_PERMISSION;
        }
        // Also the saved "Export Path" when the user keeps disk paths.
        if (pSettings)
            pSettings->setRecentFilePath(strChosen);
        // A root folder already ends with "/" and must not get a second one.
        if (!strChosen.endsWith(QLatin1Char('/')))
            strChosen += QLatin1Char('/');
        // True for a plain file of that name as well as for a folder, which is why the overlay
        // branch tests isDir() before it writes there.
        if (QFileInfo::exists(strChosen + strName)) {
            const QString strText =
                QStringLiteral("A sequence dataset with the name \"") + strName
                + QStringLiteral("\" already exists in the selected folder. \nDo you want to select a different folder?");
            // Only the overlay export offers No, meaning that the existing folder is to be used.
            // For the other kinds an existing entry leaves just a new choice or cancelling.
            const int nAnswer =
                nKind == OverlayTarget
                    ? CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(), strText,
                                               QMessageBox::Ok | QMessageBox::Default, QMessageBox::No,
                                               QMessageBox::Cancel | QMessageBox::Escape)
                    : CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(), strText,
                                               QMessageBox::Ok | QMessageBox::Default,
                                               QMessageBox::Cancel | QMessageBox::Escape);
            // Ok answers the question about a different folder, so the loop shows the folder
            // dialog again.
            if (nAnswer == QMessageBox::Ok)
                continue;
            if (nAnswer == QMessageBox::No && nKind == OverlayTarget) {
                // The existing folder takes the overlay files; it must be a folder.
                if (!QFileInfo(strChosen + strName).isDir()) {
                    logInfo(strVerb + strName + QStringLiteral(" failed."));
                    return HXS_MKDIR_FAILED;
                }
                strTarget = strChosen + strName + QLatin1Char('/');
                return HXS_NO_PROBLEM;
            }
            logInfo((bSaveAs ? QStringLiteral("Saving of ") : QStringLiteral("Exporting of ")) + strName
                    + QStringLiteral(" cancelled."));
            return HXS_ABORTED_BY_USER;
        }
        // A DICOM export into a folder already named like the sequence writes there.
        const QString strChosenName = QFileInfo(strChosen.left(strChosen.size() - 1)).fileName();
        // The final "/" was cut off for this comparison because fileName() of a path ending in "/"
        // is empty. With "/data/s1/" chosen for the sequence "S1", the files go straight into
        // "/data/s1/" and no "S1" is created below it.
        if (nKind == DicomTarget && strChosenName.compare(strName, Qt::CaseInsensitive) == 0) {
            strTarget = strChosen;
            return HXS_NO_PROBLEM;
        }
        // An existing entry was dealt with above, so a failure here means that the folder could
        // not be created.
        if (!QDir(strChosen).mkdir(strName)) {
            logInfo(strVerb + strName + QStringLiteral(" failed."));
            return HXS_MKDIR_FAILED;
        }
        strTarget = strChosen + strName + QLatin1Char('/');
        return HXS_NO_PROBLEM;
    }
}

// Saves in place when the sequence has a folder of its own, else hands over to saveDatasetAs. A
// freshly acquired sequence also takes the second way, although it has a folder, because that one
// is only its acquisition folder. In place, a failing member does not stop the others; the first
// failing status is returned.
ESTATUS CHXSSequenceWindow::saveDataset()
{
    if (!m_pSequence)
        return HXS_OUT_OF_MEMORY;
    const QString strFolder = m_pSequence->getSequenceInfoPath();
    if (strFolder.isEmpty() || m_pSequence->isDatasetAcquired()) {
        // The flag and strFolder are both taken before the call, since a successful saveDatasetAs
        // replaces the sequence's path and the old folder could not be found afterwards.
        const bool bAcquired = m_pSequence->isDatasetAcquired();
        const ESTATUS eStatus = saveDatasetAs();
        if (eStatus == HXS_NO_PROBLEM && bAcquired && !strFolder.isEmpty()) {
            // With the flag cleared and the new path set, the next save goes in place.
            m_pSequence->setDatasetAcquired(false);
            // The acquisition folder goes only when the sequence now lies elsewhere.
            const QString strNew = m_pSequence->getSequenceInfoPath();
            // Both directions matter: a new folder inside the old one would be deleted with it,
            // and an old folder inside the new one may be part of what was just saved. Moving from
            // "/tmp/S1/" to "/data/S1/" deletes the former; saving to "/tmp/S1/S1/" keeps it.
            if (!hxformats::isPathInside(strNew, strFolder) && !hxformats::isPathInside(strFolder, strNew))
                deleteFolderTree(QDir(strFolder));
        }
        return eStatus;
    }

    ESTATUS eResult = HXS_NO_PROBLEM;
    m_pSequence->save3DROIData();
    if (m_pSequence->isModified()) {
        // Both updates come before saveFile so that what they change in the sequence information
        // reaches the file.
        m_pSequence->overwriteGraphControlsSection();
        m_pSequence->updateClickNumbersAndSequenceSection();
        eResult = m_pSequence->getSequenceInfo()->saveFile(strFolder + QStringLiteral("SequenceInfo.txt"));
        // Cleared only once the file is written. A member failing further down sets the flag
        // again.
        if (eResult == HXS_NO_PROBLEM)
            m_pSequence->setModified(false);
    }
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        // Members of a scene-only sequence are not written; clearing their flag is all that saving
        // does for them.
        if (m_pSequence->is3DSceneOnlySequence()) {
            pDataset->setModified(false);
            continue;
        }
        if (!pDataset->isModified())
            continue;
        // A visible member window saves through its own save; otherwise the view's tags reach the
        // dataset first.
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
        ESTATUS eDataset = HXS_NO_PROBLEM;
        if (pWindow && pWindow->isVisible()) {
            eDataset = pWindow->saveDataset();
        } else {
            if (pWindow && pWindow->getImageView())
                pWindow->getImageView()->saveTagInfoToDataset();
            eDataset = pDataset->saveDataset();
        }
        if (eDataset != HXS_NO_PROBLEM) {
            logInfo(QStringLiteral("Saving ") + pDataset->getClickNumber() + QStringLiteral(" failed."));
            // Keeps the first failure, including one from writing SequenceInfo.txt, while the loop
            // goes on to save the remaining members.
            if (eResult == HXS_NO_PROBLEM)
                eResult = eDataset;
        }
    }
    if (eResult != HXS_NO_PROBLEM) {
        // A member that did not reach the disk keeps the sequence unsaved.
        m_pSequence->setModified(true);
        logInfo(QStringLiteral("Saving ") + m_pSequence->getSequenceID() + QStringLiteral(" failed."));
    } else {
        logInfo(QStringLiteral("Saved Sequence ") + m_pSequence->getSequenceID() + QStringLiteral(" in: ") + strFolder);
    }
    updateThumbnail(QString());
    return eResult;
}

// Writes everything to the new folder first and moves the sequence there only after full success.
// On failure the sequence keeps its former path and is marked modified, so that the save can be
// repeated.
ESTATUS CHXSSequenceWindow::saveDatasetAs()
{
    QString strTarget;
    const ESTATUS eChosen = chooseTargetFolder(SaveAsTarget, strTarget);
    if (eChosen != HXS_NO_PROBLEM)
        return eChosen;
    // Read before the save and the change of path, so that the decision below rests on the
    // sequence as it was loaded.
    const bool bCT = m_pSequence->isCTSequence(true);
    // The sequence must still have its old path during this call, because saveSequenceDatasets
    // copies the result folders from there. Setting the new path earlier would make source and
    // target the same folder.
    const ESTATUS eStatus = saveSequenceDatasets(strTarget);
    if (eStatus != HXS_NO_PROBLEM) {
        logInfo(QStringLiteral("Saving ") + m_pSequence->getSequenceName() + QStringLiteral(" failed."));
        m_pSequence->setModified(true);
        return eStatus;
    }
    m_pSequence->setSequenceInfoPath(strTarget);
    m_pSequence->setModified(false);
    updateThumbnail(strTarget);
    if (bCT) {
        // The loaded volume must follow the sequence to the copied "CT Data" folder. Only the file
        // name of the first entry is kept: "/data/S1/CT Data/vol.dcm" becomes "/new/S1/CT
        // Data/vol.dcm" when the target is "/new/S1/".
        const QStringList lstFormer = m_pSequence->getLoadedVolumetricData();
        const QString strFile = lstFormer.isEmpty() ? QString() : QFileInfo(lstFormer.first()).fileName();
        m_pSequence->setLoadedVolumetricData({strTarget + QStringLiteral("CT Data/") + strFile});
    }
    // Cuts the sequence name and the final "/" off the target to log the folder the user chose:
    // "/data/S1/" has 9 characters, less 2 and 1 leaves "/data/".
    logInfo(QStringLiteral("Saved sequence as ") + m_pSequence->getSequenceName() + QStringLiteral(" in: ")
            + strTarget.left(strTarget.size() - m_pSequence->getSequenceName().size() - 1));
    return HXS_NO_PROBLEM;
}

// Writes the sequence information, then each member into a subfolder named by its click number,
// then copies the result folders from the current sequence path. It leaves that path unchanged;
// switching it is up to the caller. The folder strFolder must exist already.
ESTATUS CHXSSequenceWindow::saveSequenceDatasets(QString strFolder)
{
    if (!m_pSequence)
        return HXS_OUT_OF_MEMORY;
    // Refused before anything is written, so an empty sequence leaves no SequenceInfo.txt behind.
    if (m_pSequence->getDatasetCount() == 0)
        return HXS_UNKNOWN_ERROR;
    // The paths below are formed by plain concatenation and depend on this separator.
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    const QString strSource = m_pSequence->getSequenceInfoPath();

    m_pSequence->overwriteGraphControlsSection();
    m_pSequence->updateClickNumbersAndSequenceSection();
    m_pSequence->save3DROIData();
    // A failure here is remembered but does not end the save, so the members still reach the
    // folder and the caller gets the failing status.
    ESTATUS eResult = m_pSequence->getSequenceInfo()->saveFile(strFolder + QStringLiteral("SequenceInfo.txt"));
    if (eResult != HXS_NO_PROBLEM)
        logInfo(QStringLiteral("Saving ") + m_pSequence->getSequenceName() + QStringLiteral(" failed."));

    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        if (m_pSequence->is3DSceneOnlySequence()) {
            pDataset->setModified(false);
            continue;
        }
        const QString strClick = pDataset->getClickNumber();
        const QString strClickFolder = strFolder + strClick;
        // The click number becomes a folder name, and one such as ".." would lead out of
        // strFolder. The order counts: makeFolder runs only after both path tests have passed, so
        // a refused name creates nothing.
        if (!hxformats::isSafePathComponent(strClick) || !hxformats::isPathInside(strClickFolder, strFolder)
            || !hxformats::makeFolder(strClickFolder)) {
            logInfo(QStringLiteral("Saving ") + strClick + QStringLiteral(" failed."));
            // Ends the whole save, unlike a member whose own save fails: later members and the
            // result folders are not written. An earlier failure takes precedence as the status.
            return eResult != HXS_NO_PROBLEM ? eResult : HXS_MKDIR_FAILED;
        }
        const ESTATUS eDataset = pDataset->saveDatasetAs(strClickFolder + QLatin1Char('/'));
        if (eDataset != HXS_NO_PROBLEM) {
            logInfo(QStringLiteral("Saving ") + strClick + QStringLiteral(" failed."));
            // The first failing status stays, and the remaining members are still tried.
            if (eResult == HXS_NO_PROBLEM)
                eResult = eDataset;
            continue;
        }
        m_pSequence->addDataset(pDataset);
    }

    // A sequence that has not been saved yet has no folder to copy results from.
    if (!strSource.isEmpty()) {
        const bool bXml = copyResultFolder(strSource, strFolder, QStringLiteral("XML"), false,
                                           "Failed to copy the contents of the XML Folder");
        const bool bOrgans = copyResultFolder(strSource, strFolder, QStringLiteral("organs"), true,
                                              "Failed to copy the contents of the Organs Folder");
        const bool bCT = copyResultFolder(strSource, strFolder, QStringLiteral("CT Data"), true,
                                          "Failed to copy the contents of the CT Data Folder");
        // The three copies ran as separate statements, so one failure does not keep the others
        // from being tried. The copy status is reported only when nothing failed earlier.
        if ((!bXml || !bOrgans || !bCT) && eResult == HXS_NO_PROBLEM)
            eResult = HXS_FILE_OPERATION_FAILED;
    }
    return eResult;
}

// ---- DICOM ------------------------------------------------------------------------------------------

namespace {

/// The modal progress dialog of the DICOM exports at (100, 100); closing it stops the loop.
std::unique_ptr<CHXSProgressBar> dicomProgress()
{
    // The caller owns the dialog and must keep it until the export is over, as the export loop
    // reads its visibility.
    auto pProgress = std::make_unique<CHXSProgressBar>(nullptr, "DicomProgress", true);
    pProgress->initDialog();
    pProgress->setWindowTitle(QStringLiteral("Generating DICOM..."));
    pProgress->setWindowModality(Qt::ApplicationModal);
    pProgress->move(100, 100);
    // Must be shown before the loop starts: a dialog that is not visible is taken as closed by the
    // user and would stop the export at the first member.
    pProgress->show();
    return pProgress;
}

/// Exports every member in order under the DICOM progress dialog: each step shows member i of n
/// and advances the dialog; once the user has closed it, strAborted is logged and the members
/// left are not exported. \a exportOne writes one member and logs its own outcome. The first
/// failing status of the members, else \a eResult.
ESTATUS exportMembersAsDicom(CHXSProgressBar& progress, const QString& strSequence, const QList<CHXSDataset*>& lstDatasets,
                             const QString& strAborted, ESTATUS eResult,
                             const std::function<ESTATUS(CHXSDataset*)>& exportOne)
{
    const int n = lstDatasets.size();
    // With 5 members the step is 25, and the dialog shows 0, 25, 50, 75 and 100, each set before
    // the member is exported.
    const int nStep = hxsequence::dicomProgressStep(n);
    int nProgress = 0;
    for (int i = 0; i < n; ++i) {
        progress.setActivityText(strSequence + QString::asprintf(": %d of %d", i + 1, n));
        progress.setProgress(nProgress);
        // Lets the dialog repaint and receive a click on its close button; without it the
        // visibility test that follows could not notice the user's wish to stop.
        hxtoolkit::processEvents();
        if (!progress.isVisible()) {
            // Stopping is not a failure in itself: the status gathered so far is returned, which
            // is HXS_NO_PROBLEM when the members before it went well.
            logInfo(strAborted);
            break;
        }
        // Advanced before the null test, so an empty entry in the list still takes up its share of
        // the progress.
        nProgress += nStep;
        CHXSDataset* pDataset = lstDatasets.at(i);
        if (!pDataset)
            continue;
        const ESTATUS eDataset = exportOne(pDataset);
        if (eDataset != HXS_NO_PROBLEM && eResult == HXS_NO_PROBLEM)
            eResult = eDataset;
    }
    return eResult;
}

} // namespace

// Exports the sequence information, the members and the "CT Data" folder into the chosen folder.
// The first failure decides the returned status, but the later steps still run. The sequence's own
// path is not changed, so a later save goes to its former place.
ESTATUS CHXSSequenceWindow::exportDicom()
{
    QString strTarget;
    const ESTATUS eChosen = chooseTargetFolder(DicomTarget, strTarget);
    if (eChosen != HXS_NO_PROBLEM)
        return eChosen;
    // The members are exported one by one with the events served between them, and the snapshot
    // is drawn at the end: the sequence and its members stay until the export has ended.
    const hxtoolkit::CloseBlock oBlock(QStringLiteral("the DICOM export"));
    std::unique_ptr<CHXSProgressBar> pProgress = dicomProgress();

    // The sections are brought up to date before saveFile so that the exported SequenceInfo.txt
    // contains them.
    m_pSequence->overwriteGraphControlsSection();
    m_pSequence->updateClickNumbersAndSequenceSection();
    ESTATUS eResult = m_pSequence->getSequenceInfo()->saveFile(strTarget + QStringLiteral("SequenceInfo.txt"));
    if (eResult != HXS_NO_PROBLEM)
        logInfo(QStringLiteral("Exporting as DICOM ") + m_pSequence->getSequenceID() + QStringLiteral(" failed."));
    // The status so far goes in as the starting value; a failure to write SequenceInfo.txt
    // therefore survives members that all succeed.
    eResult = exportMembersAsDicom(*pProgress, m_pSequence->getSequenceName(), m_pSequence->getDatasets(),
                                   QStringLiteral("Generating DICOM for sequence aborted."), eResult,
                                   [&strTarget](CHXSDataset* pDataset) {
                                       // Refreshes the member's sections first, because
                                       // exportDICOM follows directly on the same dataset.
                                       pDataset->overwriteGraphSection();
                                       pDataset->updateClickNumberSection();
                                       const ESTATUS eDataset = pDataset->exportDICOM(strTarget);
                                       if (eDataset != HXS_NO_PROBLEM)
                                           logInfo(QStringLiteral("Exporting as DICOM ") + pDataset->getClickNumber()
                                                   + QStringLiteral(" failed."));
                                       return eDataset;
                                   });
    const QString strSource = m_pSequence->getSequenceInfoPath();
    // The copy stands before the test of eResult in this chain, so "CT Data" is copied even after
    // a member has failed. Swapping the two would skip the copy in that case.
    if (!strSource.isEmpty()
        && !copyResultFolder(strSource, strTarget, QStringLiteral("CT Data"), true,
                             "Failed to copy the contents of the CT Data Folder")
        && eResult == HXS_NO_PROBLEM)
        eResult = HXS_FILE_OPERATION_FAILED;
    updateThumbnail(strTarget);
    if (eResult == HXS_NO_PROBLEM)
        logInfo(QStringLiteral("Exporting as DICOM ") + m_pSequence->getSequenceID());
    else
        logInfo(QStringLiteral("Exporting as DICOM ") + m_pSequence->getSequenceID() + QStringLiteral(" failed."));
    pProgress->close();
    return eResult;
}

// Writes one overlay file per member straight into the target folder, without SequenceInfo.txt,
// member subfolders or "CT Data". Unlike the other kinds of target, this may be an existing folder
// that the user agreed to use.
ESTATUS CHXSSequenceWindow::overlayDicom()
{
    QString strTarget;
    const ESTATUS eChosen = chooseTargetFolder(OverlayTarget, strTarget);
    if (eChosen != HXS_NO_PROBLEM)
        return eChosen;
    // The output paths are computed here; the sequence and its members keep their folders, so a
    // later save never writes into the export folder. The members are written one by one with the
    // events served between them: the sequence and its members stay until the export has ended.
    const hxtoolkit::CloseBlock oBlock(QStringLiteral("the DICOM overlay export"));
    std::unique_ptr<CHXSProgressBar> pProgress = dicomProgress();
    const QString strID = m_pSequence->getSequenceID();
    const ESTATUS eResult = exportMembersAsDicom(
        *pProgress, m_pSequence->getSequenceName(), m_pSequence->getDatasets(),
        QStringLiteral("Generating DICOM for Sequential aborted."), HXS_NO_PROBLEM,
        [&strTarget, &strID](CHXSDataset* pDataset) {
            // A member with click number "C1" is written as "C1Overlay.dcm", so members are told
            // apart in the shared folder by their click numbers alone.
            const QString strName = pDataset->getClickNumber() + QStringLiteral("Overlay.dcm");
            // This status stands when the name cannot serve as a file name; the exporter is then
            // not created and the loop moves on to the next member.
            ESTATUS eStatus = HXS_INVALID_CHARACTERS;
            if (hxformats::isSafePathComponent(strName)) {
                CDicomExporter oExporter(strTarget + strName, false, 0, 0);
                eStatus = oExporter.writeDicomOverlay(pDataset);
            }
            // Logged once for each exported member, with the sequence's ID and not the click
            // number: three members give three entries with the same ID.
            logInfo(QStringLiteral("Exporting as DICOM ") + strID
                    + (eStatus != HXS_NO_PROBLEM ? QStringLiteral(" failed.") : QString()));
            return eStatus;
        });
    pProgress->close();
    unsetCursor();
    return eResult;
}
