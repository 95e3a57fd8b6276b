/*
 * Carries out the operations the tomography palettes share, on widgets and sequences the callers
 * pass in; no state is kept here between calls. Saved-result work finds the sequence through the
 * palette's sequence id, changes the result index in the XML folder and then refills the results
 * tab. The key handler leaves the renaming itself to a callback, and the export likewise leaves
 * the writing to one once path and separator are settled. Around a run, the surface check, the
 * emptying of the scene, the wait for the worker thread and the drawing of the result are separate
 * steps that the caller puts in order.
 */
#include "TomoPaletteActions.h"

#include "TomoResultExport.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "TomoSolverTable.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/widgets/HXSShowBeside.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QStackedWidget>
#include <QThread>
#include <QTreeWidget>

namespace {

/// Puts the name of entry \a nIndex back into the editable box (selecting the entry already
/// selected leaves the typed text).
void restoreEditedName(QComboBox* pBox, int nIndex)
{
    pBox->setCurrentIndex(nIndex);
    pBox->setEditText(pBox->itemText(nIndex));
}

// The sequence is looked up by its id on each call rather than held as a pointer. Callers must
// check for null, which an empty id gives without a lookup.
CHXSSequenceDataset* paletteSequence(const CHXSBasePalette& oPalette)
{
    return oPalette.m_strSequenceId.isEmpty() ? nullptr : CHXSSequenceDataset::getSequenceDataset(oPalette.m_strSequenceId);
}

// The name is appended directly, so this is a subfolder only if the info path ends with a
// separator. The sequence must not be null.
QString paletteXmlFolder(CHXSSequenceDataset* pSequence)
{
    return pSequence->getSequenceInfoPath() + QStringLiteral("XML");
}

} // namespace

// ---- Solver pages ------------------------------------------------------------------------------

void releaseTomoSolverPages(QStackedWidget* pStack)
{
    if (!pStack)
        return;
    // Removed pages stay children of the stack, so they never outlive the palette.
    while (QWidget* pWidget = pStack->widget(0)) {
        // Each removal moves the next page to index 0, so the loop ends when the stack is empty.
        pStack->removeWidget(pWidget);
        pWidget->hide();
    }
}

void loadTomoSolverPages(CTomoSolverTable& oTable, const QString& strFolder, QStackedWidget* pStack, QComboBox* pMethods)
{
    releaseTomoSolverPages(pStack);
    // clear() and the first addItem() change the current index, and without the block the
    // connected slots would run on a half-filled list. No signal announces the new selection, so
    // the caller has to choose a method afterwards, for example through showTomoSolverPage().
    pMethods->blockSignals(true);
    pMethods->clear();
    oTable.load(strFolder, [pStack, pMethods](AnalysisAlgorithmPluginBase* pSolver, int) {
        // The returned page index is what showTomoSolverPage() later reads as the method's index;
        // -1 stands for a solver that has no widget to show.
        if (!pSolver->getAnalysisPointer())
            return -1;
        const int nIndex = pStack->addWidget(pSolver->getAnalysisPointer());
        pMethods->addItem(pSolver->getMethodName());
        return nIndex;
    });
    pMethods->blockSignals(false);
}

// The page comes from the index stored at load time and the list item from a search for the text,
// so the two need not be numbered alike. The stored index is good only as long as the stack holds
// the pages of that load. For a name the list lacks, findText() gives -1, which clears the
// selection.
AnalysisAlgorithmPluginBase* showTomoSolverPage(const CTomoSolverTable& oTable, const QString& strName,
                                                QStackedWidget* pStack, QComboBox* pMethods)
{
    if (!oTable.contains(strName))
        return nullptr;
    const AlgorithmInfo oInfo = oTable.info(strName);
    pStack->blockSignals(true);
    pStack->setCurrentIndex(oInfo.index);
    pStack->blockSignals(false);
    pMethods->blockSignals(true);
    pMethods->setCurrentIndex(pMethods->findText(strName));
    pMethods->blockSignals(false);
    return oInfo.plugin.data();
}

// ---- Saved results -------------------------------------------------------------------------------

void refillTomoSavedResults(CHXSBasePalette& oPalette)
{
    if (oPalette.m_pResultsTabControl)
        oPalette.m_pResultsTabControl->updateSavedResultsForSelSeqId(oPalette.m_strSequenceId);
}

// Needs the palette's sequence, and returns false without a message when there is none. The list
// is refilled only after the index has been changed, so that it shows the new name.
bool renameTomoResult(CHXSBasePalette& oPalette, const QString& strType, const QString& strOld, const QString& strNew)
{
    CHXSSequenceDataset* pSequence = paletteSequence(oPalette);
    if (!pSequence)
        return false;
    QString strError;
    const CHXResultIndex::RenameResult eResult =
        CHXResultIndex(paletteXmlFolder(pSequence), CHXResultIndex::tomographyKind(strType))
            .rename(strOld, strNew, strError);
    // With this function behind the rename callback of handleTomoPaletteKey(), true keeps the
    // handler from adding its own failure hint and from putting the old name back. Renaming "A" to
    // an existing "B" thus shows one box and leaves "B" in the editor.
    if (eResult == CHXResultIndex::NameTaken) {
        CHXSMessageBox::information(nullptr, QString(), strError, QMessageBox::Ok);
        return true;
    }
    if (eResult != CHXResultIndex::Renamed) {
        // An empty reason means there is nothing to tell the user here; the caller learns of the
        // failure from the result alone.
        if (!strError.isEmpty())
            CHXSMessageBox::information(nullptr, QString(), strError, QMessageBox::Ok);
        return false;
    }
    refillTomoSavedResults(oPalette);
    pSequence->setBTOMResultFilesModified(true);
    oPalette.setStatusHint(strType + QStringLiteral(" analysis results renamed..."));
    return true;
}

void deleteTomoResult(CHXSBasePalette& oPalette, const QString& strType, const QString& strName, bool bConfirm)
{
    // "No" is the default button, and any answer other than "Yes" ends the delete.
    if (bConfirm
        && CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                   QStringLiteral("Are you sure you want to delete the results for %1?")
                                       .arg(QString::fromLatin1(strName.toLatin1())),
                                   QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
            != QMessageBox::Yes)
        return;
    // Names are compared without regard to case. Without a results tab nothing counts as listed,
    // so the delete stops at the log entry below.
    bool bListed = false;
    if (oPalette.m_pResultsTabControl)
        for (const QString& s : oPalette.m_pResultsTabControl->getMenuNames())
            bListed = bListed || s.compare(strName, Qt::CaseInsensitive) == 0;
    if (!bListed) {
        postLogEntry(QStringLiteral("File not found."), 3);
        return;
    }
    CHXSSequenceDataset* pSequence = paletteSequence(oPalette);
    if (!pSequence)
        return;
    const CHXResultIndex oIndex(paletteXmlFolder(pSequence), CHXResultIndex::tomographyKind(strType));
    // An index that cannot be read ends the delete without a word.
    if (!oIndex.indexReadable())
        return;
    // The index names what stopped the delete before its entry was removed; the result files
    // count as changed once the index was written, whether or not that succeeded.
    QString strError;
    const bool bRemoved = oIndex.remove(strName, strError);
    if (bRemoved)
        refillTomoSavedResults(oPalette);
    // A failure with a reason leaves the flag alone, while a failure with an empty reason still
    // sets it.
    if (bRemoved || strError.isEmpty())
        pSequence->setBTOMResultFilesModified(true);
}

// The result tells whether the key belongs to the editor, not whether anything happened: Escape or
// Enter without an edit in progress is still consumed. The flag bNameEdited belongs to the caller;
// this function only clears it, also when the palette has no results tab. The item at nEditedIndex
// must still carry the old name, since both the comparison and the restoring read it from there.
bool handleTomoPaletteKey(CHXSBasePalette& oPalette, const QString& strType, int nKey, QComboBox* pSavedResults,
                          QDockWidget* pParamsDock, bool& bNameEdited, int nEditedIndex,
                          const std::function<bool()>& rename)
{
    // A name edit lives only while the box shows the text the user typed: a refill of the box (a
    // run, a save, a load) or a name chosen from the list ends it, and the key after that renames
    // or restores nothing.
    if (bNameEdited && !(oPalette.m_pResultsTabControl && oPalette.m_pResultsTabControl->showsTypedName()))
        bNameEdited = false;
    switch (nKey) {
    case Qt::Key_Escape:
        if (bNameEdited) {
            restoreEditedName(pSavedResults, nEditedIndex);
            bNameEdited = false;
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!bNameEdited)
            return true;
        // A name made of blanks alone counts as empty and never reaches the rename callback.
        if (pSavedResults->currentText().trimmed().isEmpty()) {
            refillTomoSavedResults(oPalette);
        } else if (pSavedResults->currentText().compare(pSavedResults->itemText(nEditedIndex), Qt::CaseInsensitive) != 0) {
            // Reached only when the names differ by more than case: "Run1" retyped as "run1"
            // starts no rename.
            if (!rename()) {
                oPalette.setStatusHint(QStringLiteral("Unable to rename ") + strType + QStringLiteral(" analysis results"));
                restoreEditedName(pSavedResults, nEditedIndex);
            }
        }
        // Cleared after a failure too, so that a second Enter does not try the same rename again.
        bNameEdited = false;
        return true;
    case Qt::Key_Alt:
        if (pParamsDock->isVisible()) {
            pParamsDock->close();
        } else {
            // Beside the palette rather than where the window manager puts new windows (over the
            // sequence window at the screen's corner).
            pParamsDock->setFloating(true);
            showBeside(pParamsDock, &oPalette);
        }
        // Done after opening as well as after closing the dock, so that the next keys go to the
        // saved-result box and not to the dock.
        pSavedResults->setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return false;
    }
}

// ---- Result table export, copy, context menu -----------------------------------------------------

void exportTomoResults(QWidget* pParent, const QString& strType, const QString& strTitle, bool bCsvOnly,
                       const std::function<void(const QString&, const QString&)>& write)
{
    // Repeats only after the user has acknowledged a name that is too long; every other path
    // returns.
    for (;;) {
        CHXUtilityFns::setCanClose(false);
        CHXSSettings* pSettings = CHXPreference::getSettings();
        QString strFilter;
        const QString strFilters = bCsvOnly ? QStringLiteral(" Results File CSv(*.csv)")
                                            : strType + QStringLiteral(" Results File (*.txt);;CSv(*.csv)");
        QString strPath = CHXSFileDialog::getSaveFileNameRaw(nullptr, strTitle,
                                                             pSettings ? pSettings->getRecentFilePath() : QString(),
                                                             strFilters, &strFilter);
        // Set back directly after the dialog and ahead of the first return, so that no way out
        // leaves the flag at false.
        CHXUtilityFns::setCanClose(true);
        if (strPath.isEmpty())
            return;
        // The folder is the part before the last slash: "/data/run/a.csv" gives "/data/run".
        const QString strFolder = strPath.left(strPath.lastIndexOf(QLatin1Char('/')));
        const QFileInfo oFile(strPath);
        if (!QFileInfo(strFolder).isWritable() || (oFile.exists() && !oFile.isWritable())) {
            CHXSErrorHandler::errorMessage(pParent, tag_estatus(64), QString());
            return;
        }
        // Stored before the length check, so that a repeated dialog can start in the folder just
        // chosen.
        if (pSettings)
            pSettings->setRecentFilePath(strFolder);
        strPath = tomoExportPath(strPath, strFilter, bCsvOnly);
        // The length is checked on the path tomoExportPath() returned, because that is the one the
        // write callback receives, not the one the dialog gave.
        if (isTomoExportNameTooLong(strPath)) {
            if (CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), tomoExportTooLongText(strPath),
                                            QMessageBox::Ok | QMessageBox::Default)
                == QMessageBox::Ok)
                continue;
            return;
        }
        const QString strSeparator = tomoExportSeparator(strPath, bCsvOnly);
        // With an empty separator the export ends without writing and without a message.
        if (!strSeparator.isEmpty())
            write(strSeparator, strPath);
        return;
    }
}

void writeTomoResultsFile(QWidget* pParent, const QTreeWidget* pTree, const QString& strSeparator, const QString& strPath)
{
    // The flag of tomoTreeRows() chooses between all rows (false, for a file) and the selected
    // ones (true, for the clipboard).
    const QString strText = tomoExportText(tomoTreeHeader(pTree), tomoTreeRows(pTree, false), strSeparator);
    if (!writeTomoExportFile(strPath, strText))
        CHXSErrorHandler::errorMessage(pParent, tag_estatus(64), QString());
}

void copyTomoResults(const QTreeWidget* pTree)
{
    QApplication::clipboard()->setText(tomoClipboardText(tomoTreeHeader(pTree), tomoTreeRows(pTree, true)), QClipboard::Clipboard);
}

void tomoResultsMenuAction(QTreeWidget* pTree, const QString& strAction, const std::function<void()>& exportAll)
{
    // The text is lowered before the comparison, so the literals below must be lower case. An
    // unknown action does nothing.
    const QString strText = strAction.toLower();
    if (strText == QLatin1String("export results")) {
        if (pTree->topLevelItemCount() > 0)
            exportAll();
    } else if (strText == QLatin1String("select all")) {
        // Selecting several rows needs a mode that allows it. The former mode is not put back, so
        // the table stays in extended selection.
        pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pTree->selectAll();
    } else if (strText == QLatin1String("copy")) {
        copyTomoResults(pTree);
    }
}

// ---- Before a run ------------------------------------------------------------------------------

bool acceptTomoSurface(CHXSBasePalette& oPalette, QWidget* pParent, CHXSSequenceDataset* pSequence, const QString& strType,
                       bool bAsk)
{
    C3DMesh* pMesh = pSequence->get3DMesh();
    if (!pMesh || pMesh->isValid())
        return true;
    const QString strText = QStringLiteral("Unable to automatically generate a valid surface. Please generate a "
                                           "surface manually, then try the reconstruction again.");
    if (bAsk) {
        // Serves what is already queued, such as repaints, before the box blocks.
        hxtoolkit::processEvents();
        CHXSMessageBox::error(pParent, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
    } else {
        postLogEntry(strText, 2);
    }
    oPalette.setStatusHint(QStringLiteral("Removing invalid surface."));
    pSequence->signalRemoveInValid3DMesh(QString());
    // Set last, because it replaces the hint about the removal and is the text the user is left
    // with.
    oPalette.setStatusHint(strType + QStringLiteral(" reconstruction failed."));
    return false;
}

// The thread must have been started, since wait() returns true at once for one that has not.
// Waiting in slices of 20 ms keeps this thread free to serve events; one long wait would deadlock
// as soon as the run needed a step done here.
bool waitForTomoRun(QThread& oThread, const std::function<void()>& stop)
{
    bool bAborted = false;
    while (!oThread.wait(20)) {
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 30);
        if (!bAborted && CHXProcess::isProcessAborted()) {
            bAborted = true;
            // This only asks for the end: the loop goes on until the thread has finished, and
            // bAborted keeps the request from being repeated on each pass.
            stop();
        }
    }
    hxtoolkit::acceptWorkerEnd(oThread);
    // What the run posted to this thread just before it ended (scene updates among it) is served
    // now, before the caller shows the result or puts back the one of before.
    hxtoolkit::processEvents();
    return bAborted;
}

// Sequence and window must not be null, unlike in showTomoResultScene(), which accepts a null
// window.
void clearTomoScene(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow)
{
    C3DScene* pScene = pWindow->get3DScene();
    if (C3DSGManager* pManager = pSequence->get3DSGManager())
        pManager->removeAllSources();
    // The empty volume is handed over without a scene too; only the redraw below depends on one.
    C3DVolume oEmpty{QString()};
    pSequence->update3DVolume(oEmpty);
    if (pScene) {
        // The slice lists are rebuilt first, so that the redraws after them work from the emptied
        // volume.
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
        pScene->updateScene();
    }
}

// Call this once the new volume is in place, since it only redraws. The order within the scene is
// that of clearTomoScene(), and the update of the window comes last and runs even when there is no
// scene.
void showTomoResultScene(CHXSSequenceWindow* pWindow)
{
    if (!pWindow)
        return;
    if (C3DScene* pScene = pWindow->get3DScene()) {
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
        pScene->updateScene();
    }
    pWindow->update3DView();
}
