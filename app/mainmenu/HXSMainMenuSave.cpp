// The main menu bar: adding images to sets, browsing, save, save as, DICOM and graphics export,
// and the known export file types.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/MainMenuInput_p.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "workspace/HXSWorkSpace.h"
#include "palettes/HXSAdjustPalette.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxformats/common/PLPlatform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Turns the menu bar's data commands into calls on the active child window. Most commands first
// check that there is an active window, then find the window that does the work: a dataset that is
// part of a sequence is handled by its sequence window, which targetWindowOf looks up. The
// window's status comes back and goes through showStatus, which stays quiet about success and
// about a cancel by the user. Save, Save As and the graphics export hold a CloseBlock while they
// write. Export names are settled last, from the chosen file name, the chosen filter and the two
// tables below.
const char* const kKnownExtensions[] = {"bmp", "jpg", "png", "eps", "emf", "wmf", "tif", "tiff", "dcm", "mov", "mp4", "avi"};

// Maps a filter's full text to the extension exportFileName appends. getSelectedFilter compares
// the whole text apart from case, so a filter offered in exportGraphics needs the same wording
// here, or a name typed without an extension stays without one.
const struct {
    const char* pszFilter;
    const char* pszExtension;
} kFilters[] = {
    {"Bitmap Image (*.bmp)", "bmp"},
    {"JPEG Image (*.jpg)", "jpg"},
    {"PNG Image (*.png)", "png"},
    {"Windows Metafile Format (*.wmf)", "wmf"},
    {"Enhanced Metafile Format (*.emf)", "emf"},
    {"Postscript Enhanced Metafile (*.eps)", "eps"},
    {"Tagged Image File Format (*.tif)", "tif"},
    {"DICOM (*.dcm)", "dcm"},
    {"AVI Movie (*.avi)", "avi"},
    {"QuickTime Movie (*.mov)", "mov"},
    {"MPEG-4 Movie (*.mp4)", "mp4"},
};

} // namespace

// ---- Images added to sets ------------------------------------------------------------------------------

ESTATUS CHXSMainMenu::addImageToActiveSet(tag_snewimageinfo& sImageInfo)
{
    // A missing application object counts as no active window. The dataset is checked as well
    // because its click number is read before the image is added.
    CHXSChildWindow* pActive = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    if (!pActive || !pActive->getDataset())
        return HXS_INVALID_POINTER;
    // Kept in a local so that both log lines name the same set, whatever the add does to the
    // dataset.
    const QString strClick = pActive->getDataset()->getClickNumber();
    postLogEntry(tr("Adding ") + getFileName(sImageInfo.strFilePath) + tr("to") + strClick + QStringLiteral("..."), 1);
    // The window adds the image, refills its image lists and shows the overlay it now makes.
    const ESTATUS eStatus = pActive->addImageToSet(sImageInfo);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    postLogEntry(tr("Added image") + sImageInfo.strFilePath + tr("to") + strClick + QStringLiteral("."), 1);
    postLogEntry(tr("Addition complete..!"), 1);
    return HXS_NO_PROBLEM;
}

// Opens an image as a dataset of its own: load, register, make the window, then set the type and
// show it. The dataset belongs to this method until the window exists, so each earlier failure has
// to delete it.
ESTATUS CHXSMainMenu::addImageToNewSet(tag_snewimageinfo& sImageInfo, bool bShow)
{
    bool bPartOfSequence = false;
    if (CHXSDataset::isLoadedClickInfo(sImageInfo.strFilePath, bPartOfSequence, nullptr)) {
        // The acquisition is open already: it is loaded a second time only when the user says so.
        hxmainmenu::InputEnabled oInput;
        CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
        const int nAnswer = CHXSErrorHandler::question(this, HXS_DATASET_EXISTS, QString());
        CHXUtilityFns::restoreCursor();
        // Any answer but Yes ends here with the success status, so a caller cannot tell a declined
        // reload from a finished one.
        if (nAnswer != QMessageBox::Yes)
            return HXS_NO_PROBLEM;
    }
    auto* pDataset = new CHXSDataset();
    const ESTATUS eLoad = pDataset->loadDataset(sImageInfo);
    // The dataset is not registered yet, so deleting it is all the cleanup a failed load needs.
    if (eLoad != HXS_NO_PROBLEM) {
        postLogEntry(tr("Loading dataset failed..!"), 1);
        delete pDataset;
        return eLoad;
    }
    CHXSDataset::addDataset(pDataset);
    notifyRoiPropertiesOfDatasets(false);
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (pWorkSpace)
        pWorkSpace->createChildWindow(pDataset);
    // The result is judged by looking the window up, not by the workspace call. A missing
    // workspace and a failed creation therefore both end in the branch below.
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pWindow) {
        postLogEntry(tr("Unable to create the image window.!"), 1);
        // The dataset has to leave the registered list before it is deleted, or the list would
        // keep a pointer to freed memory.
        CHXSDataset::removeDataset(pDataset);
        delete pDataset;
        return HXS_CRITICAL_ERROR;
    }
    postLogEntry(tr("Assigned Image Number..:") + pDataset->getClickNumber(), 1);
    pDataset->setDatasetType(HXS_DATASET_CLICKINFO);
    pWindow->setUpdatesEnabled(true);
    showChildWindow(pWindow, bShow);
    postLogEntry(tr("Creation of Dataset complete..!"), 1);
    updateClickInfoPalette();
    return HXS_NO_PROBLEM;
}

// An image window joins the workspace even when bShow is false; it is then just not brought up.
// The cast gives null for other kinds of window, which skip the add.
void CHXSMainMenu::showChildWindow(CHXSChildWindow* pWindow, bool bShow)
{
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (!pWorkSpace || !pWindow)
        return;
    if (auto* pImage = qobject_cast<CHXSImageWindow*>(pWindow))
        pWorkSpace->add(pImage);
    if (!bShow)
        return;
    pWorkSpace->showWindow(pWindow, true);
    // Comes after the window was shown, because it counts the workspace's windows and acts when
    // there is exactly one.
    showFirstDataWindowTools();
}

// Shared by both browsers. A null dialog is refused here together with the other conditions, so
// callers can pass on what they got without checking it.
void CHXSMainMenu::openBrowser(CHXSBrowseDlgBase* pDialog)
{
    if (CHXProcess::getDisableUserInteraction() || !isLoadAllowed() || !pDialog)
        return;
    if (pDialog->isVisible() || pDialog->isMinimized()) {
        // A browser that is up already comes back where it opens, without a new scan.
        pDialog->showNormal();
        pDialog->move(0, 70);
        pDialog->raise();
        pDialog->activateWindow();
        enableMenuItemCopy(true);
        return;
    }
    // Success is read from the dialog itself: if it is not visible after the call, there is no
    // browser to copy from and the Copy item keeps its state.
    pDialog->browseFolder();
    if (!pDialog->isVisible())
        return;
    enableMenuItemCopy(true);
}

void CHXSMainMenu::browse()
{
    // A missing application becomes a null dialog, which openBrowser turns into no action.
    CHXSApplication* pApp = getApp();
    openBrowser(pApp ? pApp->getBrowseDialog() : nullptr);
}

void CHXSMainMenu::browseSpumDialog()
{
    CHXSApplication* pApp = getApp();
    openBrowser(pApp ? pApp->getSpumBrowseDialog() : nullptr);
}

// ---- Save, save as, DICOM -----------------------------------------------------------------------------------

CHXSChildWindow* CHXSMainMenu::targetWindowOf(CHXSChildWindow* pActive)
{
    // Null and sequence windows come back unchanged, and so does a window whose dataset stands
    // alone. For a member of a sequence the result is the sequence's window, which can be null, so
    // callers test the result even when they had an active window.
    if (!pActive || pActive->getIsSequenceWindow())
        return pActive;
    CHXSDataset* pDataset = pActive->getDataset();
    if (pDataset && pDataset->isPartOfSequence())
        return CHXSSequenceWindow::getSequenceWindow(pDataset->getSequenceDataset());
    return pActive;
}

// A cancel by the user is an outcome and not an error, so it gets no message box.
void CHXSMainMenu::showStatus(ESTATUS eStatus)
{
    if (eStatus != HXS_NO_PROBLEM && eStatus != HXS_ABORTED_BY_USER)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
}

namespace {

using hxtoolkit::CloseBlock;

} // namespace

void CHXSMainMenu::save()
{
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save"));
    // Asks the sequence or the dataset, depending on the kind of window. A missing one counts as
    // not downloaded and takes the ordinary save path.
    const bool bDownloaded = pActive->getIsSequenceWindow()
                                 ? pActive->getSequenceDataset() && pActive->getSequenceDataset()->isDownloaded()
                                 : pActive->getDataset() && pActive->getDataset()->isDownloaded();
    if (bDownloaded) {
        // The action is disabled while the signal's directly connected slots run, so that it
        // cannot be triggered again meanwhile. It is enabled afterwards whatever they did, since
        // the signal returns no status.
        if (pSave)
            pSave->setEnabled(false);
        emit saveToTessaly();
        if (pSave)
            pSave->setEnabled(true);
        return;
    }
    // Saving a member of a sequence saves the whole sequence, through its window.
    CHXSChildWindow* pTarget = targetWindowOf(pActive);
    if (!pTarget)
        return;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    {
        // The save serves events while it draws the window's new thumbnail: a close asked then
        // is refused, as during Save As, so that the window stays until the save is over.
        CloseBlock oBlock(QStringLiteral("File > Save"));
        eStatus = pTarget->saveDataset();
    }
    // Save is greyed out after a success. After a failure or a cancel the action keeps its state,
    // so the user can try again.
    if (eStatus == HXS_NO_PROBLEM && pSave)
        pSave->setEnabled(false);
    showStatus(eStatus);
}

namespace {

/// Deletes the folder a just-acquired dataset or sequence was written to, once it was saved
/// elsewhere: never when the new place lies inside it or it inside the new place.
void deleteFormerFolder(const QString& strFormer, const QString& strNew)
{
    // The empty path must be refused first: QDir takes an empty path as the working directory,
    // which exists and would then be deleted.
    if (strFormer.isEmpty() || !QDir(strFormer).exists())
        return;
    // Both directions matter. Data moved from /data/A to /data/A/copy would be lost with A, and
    // data moved from /data/A/tmp up to /data/A leaves the old folder within the new one, where it
    // is kept.
    if (!strNew.isEmpty()
        && (hxformats::isPathInside(strNew, strFormer) || hxformats::isPathInside(strFormer, strNew)))
        return;
    deleteFolderTree(QDir(strFormer));
}

} // namespace

// After a dataset or sequence moved, the browser of the current mode marks its rows again.
void CHXSMainMenu::saveAs()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    {
        // The block spans the saves and the removal of the former folder; it ends before the
        // browser is updated and the status is shown.
        CloseBlock oBlock(QStringLiteral("File > Save As"));
        CHXSSequenceWindow* pSequenceWindow = nullptr;
        CHXSSequenceDataset* pSequence = nullptr;
        // For a sequence window pDataset stays null, so the dataset branches further down cannot
        // run for it.
        CHXSDataset* pDataset = pActive->getIsSequenceWindow() ? nullptr : pActive->getDataset();
        if (pActive->getIsSequenceWindow()) {
            pSequence = pActive->getSequenceDataset();
            pSequenceWindow = qobject_cast<CHXSSequenceWindow*>(pActive);
        } else if (pDataset && pDataset->isPartOfSequence() && pDataset->getSequenceDataset()) {
            pSequence = pDataset->getSequenceDataset();
            pSequenceWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
            // The active window is a member's, so the sequence's own window is brought up before
            // the whole sequence is saved.
            if (pSequenceWindow && getWorkSpace())
                getWorkSpace()->showWindow(pSequence, false);
        }
        if (pSequenceWindow && pSequence) {
            // The former place is taken before the save moves the sequence.
            const QString strFormer = pSequence->getSequenceInfoPath();
            eStatus = pSequenceWindow->saveDatasetAs();
            // Data still marked as acquired is moved: its first folder goes once the new copy is
            // written. Clearing the mark makes this happen once, so a second Save As leaves the
            // place chosen by the first one alone.
            if (eStatus == HXS_NO_PROBLEM && pSequence->isDatasetAcquired() && !strFormer.isEmpty()) {
                pSequence->setDatasetAcquired(false);
                deleteFormerFolder(strFormer, pSequence->getSequenceInfoPath());
            }
        } else if (pDataset && pDataset->IsKineticData()) {
            // Kinetic data is saved by the DICOM export. That path clears the modified mark here,
            // after a success.
            eStatus = pActive->exportDicom();
            if (eStatus == HXS_NO_PROBLEM)
                pDataset->setModified(false);
        } else if (pDataset) {
            // Read before the save, because the same getter is used afterwards to obtain the new
            // folder.
            const QString strFormer = pDataset->getFolderPath();
            eStatus = pActive->saveDatasetAs();
            if (eStatus == HXS_NO_PROBLEM && pDataset->isDatasetAcquired() && !strFormer.isEmpty()) {
                pDataset->setDatasetAcquired(false);
                deleteFormerFolder(strFormer, pDataset->getFolderPath());
            }
        }
    }
    if (eStatus == HXS_NO_PROBLEM) {
        if (CHXSApplication* pApp = getApp()) {
            // Only a browser that exists is told; asking the getter would make one.
            CHXSBrowseDlgBase* pBrowser = pApp->getSpumBatchStatus() ? pApp->browserIfMade(true) : pApp->browserIfMade(false);
            if (pBrowser)
                pBrowser->highlightLoadedDatasets();
        }
    }
    showStatus(eStatus);
}

void CHXSMainMenu::overlayDcm()
{
    // targetWindowOf passes null through, so the one test below covers both no active window and a
    // sequence without a window.
    CHXSChildWindow* pTarget = targetWindowOf(getActiveChildWindow());
    if (!pTarget)
        return;
    showStatus(pTarget->overlayDicom());
}

void CHXSMainMenu::exportDcm()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    // At most one of the two pointers is set, so the test below asks the sequence or the dataset,
    // not both.
    CHXSDataset* pDataset = pActive->getIsSequenceWindow() ? nullptr : pActive->getDataset();
    CHXSSequenceDataset* pSequence = pActive->getIsSequenceWindow() ? pActive->getSequenceDataset() : nullptr;
    // Tested on the active window's own data and before the redirection, so a result dataset
    // inside a sequence is refused too.
    if ((pSequence && pSequence->isTransIllumOverviewResultSequence())
        || (pDataset && (pDataset->isTransIllumOverviewResultDataset() || pDataset->isImageMathResultDataset()))) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    tr("The Active Dataset is a result dataset \n We cannot export it as DICOM "),
                                    QMessageBox::Ok);
        return;
    }
    CHXSChildWindow* pTarget = targetWindowOf(pActive);
    if (!pTarget)
        return;
    showStatus(pTarget->exportDicom());
}

void CHXSMainMenu::importDcm()
{
    // The first filter also lists SequenceInfo.txt, so a sequence's record can be picked along
    // with single DICOM files.
    openChosenFile(tr("Choose a DICOM file to open"), tr("DICOM Files(*.dcm SequenceInfo.txt);;All Files(*.*)"));
}

// Returns true when it restored a minimised window, which tells exportGraphics to stop and leave
// the export to the signal it emits.
bool CHXSMainMenu::normaliseChildWindow()
{
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive || !pActive->isMinimized())
        return false;
    pActive->showNormal();
    pActive->move(0, 70);
    // Lets the restored window lay itself out and paint before anything is exported from it. User
    // input is held back, so no other command starts in between.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    return true;
}

void CHXSMainMenu::exportGraphics()
{
    if (normaliseChildWindow()) {
        emit shootExportSignal();
        return;
    }
    QWidget* pActiveWindow = QApplication::activeWindow();
    // The results window is recognised by its object name, so renaming it there would send its
    // export down the path for child windows.
    if (pActiveWindow && pActiveWindow->objectName() == QLatin1String("Spectral Unmixing Results")) {
        emit exportSignal();
        return;
    }
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;

    QStringList lstFilters;
    for (const char* pszFilter : {"Bitmap Image (*.bmp)", "JPEG Image (*.jpg)", "PNG Image (*.png)",
                                  "Postscript Enhanced Metafile (*.eps)", "Tagged Image File Format (*.tif)",
                                  "DICOM (*.dcm)"})
        lstFilters << QString::fromLatin1(pszFilter);
    // Qt's file dialog separates its filters with a double semicolon. The preference call below
    // may still change this string before it is shown.
    QString strFilter = lstFilters.join(QStringLiteral(";;"));
    CHXPreference::modifySaveFilterByPreference(strFilter);
    CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strSelectedFilter;
    // A remembered folder that is gone (the desktop, on a machine without one) would be offered
    // as the file name: the dialog starts in its nearest existing folder instead.
    const QString strStart =
        CHXSFileDialog::existingStartFolder(pSettings ? pSettings->getRecentFilePath() : QString());
    QString strFileName =
        QFileDialog::getSaveFileName(nullptr, tr("Export Active View As"), strStart, strFilter, &strSelectedFilter);
    if (strFileName.isEmpty())
        return;
    // Takes the text after the first dot and drops the bracket: "JPEG Image (*.jpg)" gives "jpg)"
    // and then "jpg". A filter without a dot gives an empty format.
    const int nDot = strSelectedFilter.indexOf(QLatin1Char('.'));
    QString strFormat = nDot < 0 ? QString() : strSelectedFilter.mid(nDot + 1);
    strFormat.remove(QLatin1Char(')'));
    CHXPreference::setUsersPreferredFormat(strFormat);

    const QString strFolder = QFileInfo(strFileName).absolutePath();
    // Checked before the folder is remembered, so the next export does not start in a folder that
    // refused this one.
    if (!QFileInfo(strFolder).isWritable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return;
    }
    if (pSettings)
        pSettings->setRecentFilePath(strFolder);

    const ExportName oName = exportFileName(strFileName, strSelectedFilter);
    strFileName = oName.strFileName;
    const QString strBaseName = QFileInfo(strFileName).fileName();
    // Measures the file name with its extension and without its folder. A stem of 181 characters
    // with ".tif" makes 185 and passes; one of 182 makes 186 and is refused. The message breaks
    // the name in half to keep its lines short.
    if (strBaseName.size() >= 186) {
        const int nHalf = strBaseName.size() / 2;
        const QString strText = QStringLiteral("The path you entered, \n'") + strBaseName.left(nHalf)
                                + QStringLiteral("\n") + strBaseName.mid(nHalf)
                                + QStringLiteral("',\nis too long. Enter a shorter path");
        if (CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok) == QMessageBox::Ok)
            emit shootExportSignal();
        return;
    }

    ESTATUS eStatus = HXS_NO_PROBLEM;
    {
        CloseBlock oBlock(QStringLiteral("the image export"));
        eStatus = pActive->exportActiveImage(strFileName, isImageCropChecked());
    }
    const QString strFormatText = oName.strFormat.toLower();
    const bool bMovie = strFormatText == QLatin1String("mov") || strFormatText == QLatin1String("mp4")
                        || strFormatText == QLatin1String("avi") || strFormatText == QLatin1String("mpg");
    if (eStatus != HXS_NO_PROBLEM && !bMovie)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
}

// A known extension typed by the user wins over the filter: "scan.png" stays so under the JPEG
// filter. Otherwise the filter's extension is appended, so "scan" becomes "scan.jpg" and "scan.v2"
// becomes "scan.v2.jpg". strFormat holds the bare extension when the filter decided, and the full
// filter text when the typed name did.
CHXSMainMenu::ExportName CHXSMainMenu::exportFileName(const QString& strChosen, const QString& strSelectedFilter)
{
    ExportName oName;
    oName.strFileName = strChosen;
    oName.strFormat = strSelectedFilter;
    QString strSuffix = QFileInfo(strChosen).suffix().toLower();
    // A name ending in a dot has an empty suffix. Dropping the dot turns "scan." into "scan.jpg"
    // instead of "scan..jpg".
    if (strSuffix.isEmpty() && oName.strFileName.endsWith(QLatin1Char('.')))
        oName.strFileName.chop(1);
    if (!isKnownExtension(strSuffix)) {
        const QString strExtension = getSelectedFilter(strSelectedFilter);
        oName.strFormat = strExtension;
        if (!strExtension.isEmpty() && (strSuffix.isEmpty() || strSuffix != strExtension))
            oName.strFileName += QLatin1Char('.') + strExtension;
    }
    return oName;
}

// ---- Known file types -------------------------------------------------------------------------------------------

bool CHXSMainMenu::isKnownExtension(const QString& strSuffix)
{
    // Lower case on this side is enough, as the table is written in lower case. An empty suffix
    // matches nothing and counts as unknown.
    const QString strLower = strSuffix.toLower();
    for (const char* pszExtension : kKnownExtensions) {
        if (strLower == QLatin1String(pszExtension))
            return true;
    }
    return false;
}

QString CHXSMainMenu::getSelectedFilter(const QString& strFilter)
{
    const QString strLower = strFilter.toLower();
    for (const auto& oFilter : kFilters) {
        if (strLower == QString::fromLatin1(oFilter.pszFilter).toLower())
            return QString::fromLatin1(oFilter.pszExtension);
    }
    // The empty result means a filter the table does not know, and exportFileName then leaves the
    // name without an added extension.
    return QString();
}
