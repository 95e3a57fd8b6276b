// The main menu bar: File > Open, the load dispatch and the loading of one acquisition.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/MainMenuInput_p.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "clickinfo/HXSClickPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "dialogs/CHXSCreateSetDialog.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

/// Restores a bracket on every way out: closing allowed again, the cursor restored, loads allowed.
/// Its hold on closing is a command's: the load's own close of the acquisition's open window,
/// before it reads it again, lets it go (forceWndClose).
class LoadBracket {
public:
    // The working step begins in the initializer list, before closing and loading are blocked, and
    // the destructor ends it last, so the step spans the whole time the blocks are in force. With
    // loads disallowed, openChosenFile returns at its first test until the bracket ends.
    LoadBracket(CHXSMainMenu* pMenu, const QString& strPath)
        : m_pMenu(pMenu)
        , m_nStep(hxtoolkit::beginWorkingStep(CHXSMainMenu::tr("the load of %1").arg(QFileInfo(strPath).fileName()), true))
    {
        CHXUtilityFns::setCommandCanClose(false);
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        m_pMenu->allowLoad(false);
    }
    ~LoadBracket()
    {
        CHXUtilityFns::restoreCursor();
        m_pMenu->allowLoad(true);
        if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
            pSave->setEnabled(false);
        CHXUtilityFns::setCommandCanClose(true);
        hxtoolkit::endWorkingStep(m_nStep);
    }
    // A copy would run the destructor a second time and release the cursor, the hold on closing
    // and the step twice for one acquisition, so copying is ruled out.
    LoadBracket(const LoadBracket&) = delete;
    LoadBracket& operator=(const LoadBracket&) = delete;

private:
    CHXSMainMenu* m_pMenu;
    // The number that beginWorkingStep gave for this step; endWorkingStep needs the same one back.
    quint64 m_nStep;
};

} // namespace

// ---- Open ----------------------------------------------------------------------------------------------

void CHXSMainMenu::open()
{
    openChosenFile(tr("Choose a file to open"),
                   tr("Helvix Files(Click*.txt Sequence*.txt *.dcm);;TIFF Image Files(*.tif;*.tiff);;All Files(*.*)"));
}

// Asks for a file, remembers its folder and passes it to loadFile, to be shown and without a
// download record. It does nothing when user interaction is disabled or a load is already running.
void CHXSMainMenu::openChosenFile(const QString& strCaption, const QString& strFilter)
{
    if (CHXProcess::getDisableUserInteraction() || !isLoadAllowed())
        return;
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strFile = QFileDialog::getOpenFileName(nullptr, strCaption,
                                                         pSettings ? pSettings->getOpenPath() : QString(), strFilter);
    // QFileDialog returns an empty string when the user cancels, so this is a normal way out and
    // no message appears.
    if (strFile.isEmpty())
        return;
    // An unreadable file is reported before the open path is stored, so the next dialog still
    // starts in the folder remembered before.
    if (!QFileInfo(strFile).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return;
    }
    if (pSettings)
        pSettings->setOpenPath(getFolderPath(strFile));
    // Pending events are served before the long load starts. User input stays out because loads
    // are not blocked yet: that happens only when loadFile creates its LoadBracket.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    // A load that the user called off also comes back as HXS_NO_PROBLEM, so the error box below
    // appears only for real failures.
    const ESTATUS eStatus = loadFile(strFile, true, nullptr);
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
}

// Gives the folder without its closing slash. An existing folder "/data/AB01/" gives "/data/AB01",
// and the file "/data/AB01/x.tif" gives the same. The disk decides which case applies: if
// "/data/AB01/" does not exist, it is cut like a file path and gives "/data". A bare "x.tif" has
// no slash and comes back unchanged.
QString CHXSMainMenu::getFolderPath(const QString& strPath)
{
    QString strText = strPath;
    if (strText.endsWith(QLatin1Char('/')))
        strText.chop(1);
    if (QFileInfo(strPath).isDir())
        return strText;
    const int nSlash = strText.lastIndexOf(QLatin1Char('/'));
    return nSlash < 0 ? strText : strText.left(nSlash);
}

// A path that ends in a slash gives an empty name, so the record tests below do not match a folder
// written that way.
QString CHXSMainMenu::getFileName(const QString& strPath)
{
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    return nSlash < 0 ? strPath : strPath.mid(nSlash + 1);
}

// Judges by the name alone, in any letter case, without looking at the disk: "/data/CLICKINFO.TXT"
// matches, "/data/MyClickInfo.txt" does not.
bool CHXSMainMenu::isClickInfo(const QString& strPath)
{
    return getFileName(strPath).toLower() == QLatin1String("clickinfo.txt");
}

bool CHXSMainMenu::isSequenceInfo(const QString& strPath)
{
    return getFileName(strPath).toLower() == QLatin1String("sequenceinfo.txt");
}

// The isFile test comes first, so a folder or a missing path is answered with false and the
// importer is not asked.
bool CHXSMainMenu::isDicom(const QString& strPath)
{
    return QFileInfo(strPath).isFile() && CDicomImporter::isDicom(strPath);
}

bool CHXSMainMenu::isFilePresent(const QString& strPath)
{
    return QFile::exists(strPath);
}

bool CHXSMainMenu::isImage(const QString& strPath)
{
    return QFileInfo(strPath).isFile() && CILImage::isImage(strPath);
}

// ---- Dispatch --------------------------------------------------------------------------------------------

ESTATUS CHXSMainMenu::loadFile(QString strPath, bool bShow, downloaded_save_data* pDownloadInfo)
{
    // Must stay a named local at the top: its destructor runs after the return value of whichever
    // branch below has been computed, so the blocks cover the entire load. The cheap tests on the
    // name come first, then the look at the DICOM file, and whatever is left goes to
    // loadRandomFile.
    LoadBracket oBracket(this, strPath);
    if (isClickInfo(strPath))
        return loadClickInfo(strPath, bShow, pDownloadInfo);
    if (isSequenceInfo(strPath))
        return loadSequenceContinuosly(strPath, bShow, pDownloadInfo);
    if (isDicom(strPath)) {
        CDicomImporter oImporter(strPath);
        // The file has already passed as DICOM; this second check on the importer decides whether
        // its data can be used here. If so, it loads through the same path as a ClickInfo record.
        if (oImporter.isDicom(true))
            return loadClickInfo(strPath, bShow, nullptr);
        const QString strText = tr("Unable to open DICOM file. File does not contain Helvix compatible data.");
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
        postLogEntry(strText, 3);
        // The user has just been told in a box, so success is reported; an error status would make
        // openChosenFile show a second box.
        return HXS_NO_PROBLEM;
    }
    return loadRandomFile(strPath, bShow);
}

ESTATUS CHXSMainMenu::loadRandomFile(const QString& strPath, bool bShow)
{
    // The records are found whatever the letter case of their names (data copied from a disk
    // that ignores it).
    const QString strFolder = getFolderPath(strPath);
    // The folder's records take precedence over the chosen file. Choosing "/data/AB01/x.tif" while
    // "/data/AB01/ClickInfo.txt" exists opens the whole acquisition, not the single picture.
    // ClickInfo.txt is looked for before SequenceInfo.txt, so it wins where a folder has both.
    const QString strClickInfo = hxformats::findFixedName(strFolder, QStringLiteral("ClickInfo.txt"));
    if (!strClickInfo.isEmpty())
        return loadClickInfo(strClickInfo, bShow, nullptr);
    const QString strSequenceInfo = hxformats::findFixedName(strFolder, QStringLiteral("SequenceInfo.txt"));
    if (!strSequenceInfo.isEmpty())
        return loadSequenceContinuosly(strSequenceInfo, bShow, nullptr);
    QString strBare = strPath;
    while (strBare.endsWith(QLatin1Char('/')))
        strBare.chop(1);
    // A folder may hold a DICOM file named after itself: "/data/AB01/" becomes
    // "/data/AB01/AB01.dcm". For a file such as "/data/x.tif" the result is
    // "/data/x.tif/x.tif.dcm", which does not exist, so the image test below gets its turn.
    const QString strDicom = strBare + QLatin1Char('/') + QDir(strBare).dirName() + QStringLiteral(".dcm");
    if (QFile::exists(strDicom) && isDicom(strDicom))
        return loadClickInfo(strDicom, bShow, nullptr);
    if (isImage(strPath))
        return constructNewSet(strPath, bShow);
    return HXS_INVALID_FILE_TYPE;
}

// Turns a plain image file into a dataset through a dialog. Since it cannot go on without asking
// the user, a load that is not to be shown is refused at once. Cancelling the dialog returns
// HXS_NO_PROBLEM and adds nothing.
ESTATUS CHXSMainMenu::constructNewSet(const QString& strImagePath, bool bShow)
{
    if (!bShow)
        return HXS_NO_DATASETS_IN_PATH;
    CHXSCreateSetDialog oDialog(this, "CHXSCreateSetDialog", true);
    oDialog.getImageInfo().strFilePath = strImagePath;
    oDialog.addImageType(HXS_IMAGE_PHOTOGRAPHIC);
    oDialog.addImageType(HXS_IMAGE_LUMINESCENT);
    CHXSChildWindow* pActive = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    QCheckBox* pAdd = oDialog.addToActiveImageCheckBox();
    pAdd->setChecked(false);
    pAdd->setEnabled(false);
    oDialog.setSelectedImageType(HXS_IMAGE_PHOTOGRAPHIC);
    // Only a single dataset can take the image: a sequence window, or a dataset that belongs to a
    // sequence, leaves the check box disabled.
    CHXSDataset* pDataset = pActive && !pActive->getIsSequenceWindow() ? pActive->getDataset() : nullptr;
    if (pDataset && !pDataset->isPartOfSequence()) {
        const bool bPhoto = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) != nullptr;
        const bool bLumin = pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT) != nullptr;
        // True when exactly one of the two images is there. With a photograph and no luminescent
        // image the box is enabled and checked, and the luminescent type is preselected to fill
        // the gap. With both or neither the values are equal and the box stays disabled.
        if (bPhoto != bLumin) {
            pAdd->setEnabled(true);
            pAdd->setChecked(true);
            oDialog.setSelectedImageType(bPhoto ? HXS_IMAGE_LUMINESCENT : HXS_IMAGE_PHOTOGRAPHIC);
        }
    }
    oDialog.adjustSize();
    // The LoadBracket of loadFile has set the wait cursor; the arrow covers it while the dialog is
    // open, and the restoreCursor call at the end must stay paired with this one.
    CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
    // exec() runs an event loop of its own, so closing is held back until the dialog has returned.
    CHXUtilityFns::setCanClose(false);
    const int nResult = oDialog.exec();
    CHXUtilityFns::setCanClose(true);
    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (nResult == QDialog::Accepted) {
        tag_snewimageinfo sInfo = oDialog.getImageInfo();
        if (pAdd->isEnabled() && pAdd->isChecked())
            eStatus = addImageToActiveSet(sInfo);
        else
            eStatus = addImageToNewSet(sInfo, bShow);
    }
    CHXUtilityFns::restoreCursor();
    return eStatus;
}

// Closes the window of a loaded dataset so that the dataset can be read again. Any result but
// HXS_NO_PROBLEM tells loadClickInfo to stop, and the refusals for a held or open window leave
// their reason in the log.
ESTATUS CHXSMainMenu::forceWndClose(const QString& strClickNumber)
{
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNumber);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pDataset || !pWindow)
        return HXS_UNKNOWN_ERROR;
    // Closing may destroy the window object. The QPointer then turns null, and the work space is
    // not handed a dangling pointer further down.
    const QPointer<CHXSImageWindow> pGuard(pWindow);
    // The window goes through the gate where data windows are freed with the holds of this load
    // (and of the browser's Load that asked for it) let go: nothing of the new load exists yet. A
    // step that holds closing back, or uses the window, keeps it: the reload is refused, and the
    // log tells which step held it, where the boxes of File > Open and the browser send the user.
    bool bClosed = false;
    QString strHolder;
    {
        // The holds are let go only inside this block, for the question and the close, and are
        // back in force before the result is judged and logged.
        const hxtoolkit::CommandHoldsReleased oOwnHolds;
        strHolder = pWindow->freeGateHolder();
        // An empty holder means that nothing holds the window. QWidget::close() can still return
        // false when the window refuses its close event, so the two refusals are logged
        // separately.
        if (strHolder.isEmpty())
            bClosed = pWindow->close();
    }
    if (!strHolder.isEmpty()) {
        postLogEntry(tr("The dataset, %1 is not reloaded while %2 works: load it again once it has ended.")
                         .arg(strClickNumber, strHolder),
                     2);
        return HXS_PROCESS_ABORTED;
    }
    if (!bClosed) {
        postLogEntry(tr("The dataset, %1 is not reloaded: its window stayed open.").arg(strClickNumber), 2);
        return HXS_PROCESS_ABORTED;
    }
    if (pGuard && getWorkSpace())
        getWorkSpace()->forgetClosedWindow(pWindow);
    return HXS_NO_PROBLEM;
}

// ---- One acquisition ---------------------------------------------------------------------------------------

ESTATUS CHXSMainMenu::loadClickInfo(QString strPath, bool bShow, downloaded_save_data* pDownloadInfo)
{
    CHXSApplication* pApp = getApp();
    {
        // The inner block ends the life of oInput as soon as the question about unsaved results is
        // over, before any reading starts.
        hxmainmenu::InputEnabled oInput;
        if (pApp)
            pApp->onSignalAskToSaveExistingResults();
    }
    // The answer arrives through a flag shared by the message boxes, not a return value. It must
    // be cleared here, or the next load would read this cancel as its own.
    if (CHXSMessageBox::isCancelClicked()) {
        CHXSMessageBox::setCancelClicked(false);
        return HXS_NO_PROBLEM;
    }
    const bool bDicom = isDicom(strPath);
    // Builds the key by which loaded datasets are looked up: the whole path for DICOM, otherwise
    // the folder with its closing slash. "/data/AB01/ClickInfo.txt" becomes "/data/AB01/", unlike
    // getFolderPath, which drops the slash.
    QString strFolder = strPath;
    if (!bDicom) {
        const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
        strFolder = nSlash < 0 ? strPath : strPath.left(nSlash + 1);
    }
    bool bPartOfSequence = false;
    QString strClickNumber;
    bool bWasMaximized = false;
    if (CHXSDataset::isLoadedClickInfo(strFolder, bPartOfSequence, &strClickNumber)) {
        // Only a dataset that stands alone is offered for reloading. One that belongs to a
        // sequence is brought up in its sequence window below, without a question and without
        // reading it again.
        if (!bPartOfSequence) {
            CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
            int nAnswer = 0;
            {
                hxmainmenu::InputEnabled oInput;
                nAnswer = CHXSMessageBox::question(
                    this, CHXUtilityFns::getAppName(),
                    tr("The dataset, ") + strClickNumber + tr(" is already loaded. Do you want to reload its contents?"),
                    QMessageBox::Yes | QMessageBox::Default, QMessageBox::No | QMessageBox::Escape);
            }
            CHXUtilityFns::restoreCursor();
            if (nAnswer != QMessageBox::Yes)
                return HXS_NO_PROBLEM;
        }
        CHXSDataset* pLoaded = CHXSDataset::getDataset(strClickNumber);
        if (!pLoaded)
            return HXS_OUT_OF_MEMORY;
        if (pLoaded->isPartOfSequence()) {
            if (CHXSSequenceWindow* pSeqWindow = CHXSSequenceWindow::getSequenceWindow(pLoaded->getSequenceDataset()))
                pSeqWindow->displayChildWindow(strClickNumber, false);
            return HXS_NO_PROBLEM;
        }
        // Has to be read before the old window closes; the new window is maximized from it once it
        // is shown.
        if (CHXSImageWindow* pOld = CHXSImageWindow::getImageWindow(pLoaded))
            bWasMaximized = pOld->isMaximized();
        ESTATUS eClose = HXS_NO_PROBLEM;
        {
            hxmainmenu::InputEnabled oInput;
            eClose = forceWndClose(strClickNumber);
        }
        // A refused close ends the reload before a new dataset exists, so nothing has to be
        // undone.
        if (eClose != HXS_NO_PROBLEM)
            return eClose;
    }
    postLogEntry(tr("Loading Dataset..") + strPath, 1);
    // This method owns the new dataset until it is registered with addDataset, so both failure
    // branches before that point delete it.
    auto* pDataset = new CHXSDataset();
    const ESTATUS eLoad = pDataset->loadDataset(strPath, pDownloadInfo, false, false);
    if (eLoad != HXS_NO_PROBLEM) {
        postLogEntry(tr("Loading dataset failed..!"), 1);
        delete pDataset;
        return eLoad;
    }
    pDataset->setDatasetType(bDicom ? HXS_DATASET_DICOM : HXS_DATASET_CLICKINFO);
    pDataset->setBelongsToSequence(nullptr);
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    // The window is made before the dataset is registered. If that fails, the dataset can be
    // deleted here without leaving a stale entry in the list of datasets.
    if (!pWorkSpace || pWorkSpace->createChildWindow(pDataset) != HXS_NO_PROBLEM) {
        postLogEntry(tr("Loading Child Window failed ..!"), 1);
        delete pDataset;
        return HXS_OUT_OF_MEMORY;
    }
    CHXSDataset::addDataset(pDataset);
    if (CHXSROIPropertiesDlg* pRoiProperties = pApp ? pApp->getRoiPropertiesWnd() : nullptr)
        pRoiProperties->onAddDeleteDataset();
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    // A load that is not to be shown still registers the dataset and goes through the steps after
    // this block, but the window is not brought up and signalDatasetAdded is not sent.
    if (bShow) {
        pWorkSpace->showWindow(pWindow, true);
        if (bWasMaximized && pWindow && !pWindow->isMaximized())
            pWindow->showMaximized();
        if (pWorkSpace->count(false) == 1)
            showChildMenu(true);
        if (pApp)
            pApp->signalDatasetAdded(pDataset);
    }
    if (pDataset->IsKineticData()) {
        hxtoolkit::processEvents();
        // Kinetic data get their ROIs by this call; the measuring of saved ROIs further down
        // leaves them out.
        pDataset->roiManager()->loadKineticROIData();
    }
    setCurrentMeasurments(pWindow);
    updateClickInfoPalette();
    if (pWindow && pDataset->isFluorescentDataset()) {
        // Fluorescent data open in their efficiency unit when the window offers it; the window
        // changes unit as the user's choice does, so that its Units box, its picture and the
        // dataset agree. A unit the window does not offer is left alone.
        const QString strNtf = QStringLiteral("NTF Efficiency");
        const QString strRadiant = HXSGlobalConstants::g_strDisplayUnit[HXS_UNIT_RADIANT_EFFICIENCY];
        // When trans-fluorescent data offer the NTF unit, the first branch is taken even if that
        // unit is already set, so the radiant unit is not tried afterwards. Other fluorescent
        // data, or a window without the NTF unit, go to the second branch.
        if (pDataset->isTransFluorescentDataset() && pWindow->checkUnitsTypes(strNtf)) {
            if (pWindow->getUnitsType() != strNtf)
                pWindow->changeImageWindowUnit(HXS_UNIT_EFFICIENCY);
        } else if (pWindow->checkUnitsTypes(strRadiant) && pWindow->getUnitsType() != strRadiant) {
            pWindow->changeImageWindowUnit(HXS_UNIT_RADIANT_EFFICIENCY);
        }
    }
    // The display binning and manual colour range saved with the dataset, in the unit it opened in.
    if (pWindow)
        pWindow->restoreSavedDisplaySettings();
    // The ROIs kept with the acquisition show their values again, as they did when it was saved:
    // the record keeps only the labels' names, so the ROIs are measured anew in the unit the
    // window opened in.
    if (pWindow && pDataset->hasROIData() && !pDataset->IsKineticData()) {
        // Measuring comes before the refresh, so that the view is redrawn with the new values.
        pDataset->MeasureROIAndMakeMeasRecords(true);
        pDataset->roiManager()->refreshImageView(pDataset);
    }
    if (pDataset->isLuminescentImageSaturated()) {
        const QString strKind = pDataset->isFluorescentDataset() ? tr("Fluorescent") : tr("Luminescent");
        hxmainmenu::InputEnabled oInput;
        CHXSMessageBox::information(
            this, tr("Saturated Image"),
            tr("The dataset, ") + pDataset->getClickNumber() + tr(", contains ") + strKind
                + tr(" image with saturated Pixels.\n\nMeasurements made in the saturated regions of the image will be "
                     "incorrect. \nTo view the saturated regions, select 'Saturation Map' in the display popup of the "
                     "image window"),
            QMessageBox::Ok);
    }
    updateROILineColorSettings();
    return HXS_NO_PROBLEM;
}

// A missing application or palette is not an error: the result is true in every case.
bool CHXSMainMenu::updateClickInfoPalette()
{
    CHXSApplication* pApp = getApp();
    if (CHXSClickPalette* pClickInfo = pApp ? pApp->getClickInfoBrowser() : nullptr)
        pClickInfo->updateClickInfoEntries();
    return true;
}

// Returns false only when the palette refuses the sequence's entries, and the user has then
// already seen the error. A null sequence or a missing palette counts as nothing to do and gives
// true.
bool CHXSMainMenu::updateSeqClickInfoPalette(CHXSSequenceDataset* pSequence)
{
    CHXSApplication* pApp = getApp();
    CHXSClickPalette* pClickInfo = pApp ? pApp->getClickInfoBrowser() : nullptr;
    if (!pClickInfo || !pSequence)
        return true;
    const ESTATUS eStatus = pClickInfo->appendSequenceClickInfo(pSequence->getSequenceInfo());
    if (eStatus != HXS_NO_PROBLEM) {
        CHXSErrorHandler::errorMessage(this, eStatus, pSequence->getSequenceName());
        return false;
    }
    return true;
}

