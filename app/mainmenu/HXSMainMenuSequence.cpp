// The main menu bar: loading sequences and building sequences from loaded datasets.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/MainMenuInput_p.h"
#include "mainmenu/HXSSequenceRules.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>

namespace hxapp {

// Opens sequences from a folder and builds new ones from lists of datasets or as a bare 3D scene.
// A folder load goes through doSequenceLoading in phases: 0 reads the sequence record, 1 runs for
// each dataset and makes the sequence window with the first one, and 2 sets units, colours, tools
// and palettes once the members are in. Until the window exists the sequence belongs to the code
// loading it, which must free it on failure. A loading mark in the preferences is set while this
// runs and has to be cleared on every way out. Events are served between members, so the progress
// dialog can be closed to stop a load.
QList<int> sequenceProgressValues(int nDatasets)
{
    // Holds one value to show before each dataset and a last one for the finishing step. Three
    // datasets give 0, 33, 67 and 100, four values in all.
    QList<int> lstValues;
    // No datasets give an empty list. The folder load reads the last value, so it asks for the
    // list only when there is at least one dataset.
    if (nDatasets <= 0)
        return lstValues;
    const float fStep = 100.0f / static_cast<float>(nDatasets);
    float fAccumulator = 0.0f;
    int nShown = 0;
    for (int i = 0; i < nDatasets; ++i) {
        lstValues << nShown;
        // The exact sum is kept as a float and rounded only for display. Adding a whole step of 33
        // three times would end at 99. The cap at 100 takes up any drift of the float sum.
        fAccumulator += fStep;
        nShown = qMin(100, qRound(fAccumulator));
    }
    lstValues << nShown;
    return lstValues;
}

// Puts the user's name, the time down to the second and "_SEQ" together. The two-digit format is a
// minimum width: month 3 is written 03, while a year keeps its four digits. Two names made for one
// user within the same second are equal, which uniqueSequenceName resolves.
QString sequenceName(const QString& strUser, const QDateTime& oTime)
{
    const QDate oDate = oTime.date();
    const QTime oClock = oTime.time();
    return strUser + QString::asprintf("%02d%02d%02d%02d%02d%02d", oDate.year(), oDate.month(), oDate.day(),
                                       oClock.hour(), oClock.minute(), oClock.second())
           + QStringLiteral("_SEQ");
}

// Compares without regard to case and counts from 2. With "a_SEQ" and "A_SEQ_2" loaded, "a_SEQ"
// becomes "a_SEQ_3". The loop ends because the list of loaded names is finite.
QString uniqueSequenceName(const QString& strName, const QStringList& lstLoaded)
{
    if (!lstLoaded.contains(strName, Qt::CaseInsensitive))
        return strName;
    for (int n = 2;; ++n) {
        const QString strCandidate = strName + QStringLiteral("_%1").arg(n);
        if (!lstLoaded.contains(strCandidate, Qt::CaseInsensitive))
            return strCandidate;
    }
}

namespace {
SequenceClock& sequenceClock()
{
    // A local static is built at its first use, so the clock can be set or read at any time during
    // startup. It is returned by reference so that setSequenceClock can replace it.
    static SequenceClock clock;
    return clock;
}
} // namespace

// Replaces the time source for sequence names. Passing an empty clock brings the system time back,
// because sequenceTime tests the clock before calling it.
void setSequenceClock(SequenceClock clock)
{
    sequenceClock() = std::move(clock);
}

QDateTime sequenceTime()
{
    return sequenceClock() ? sequenceClock()() : QDateTime::currentDateTime();
}

} // namespace hxapp

namespace {

/// Keeps one window from drawing until released (or destroyed); the window is drawn again then.
class HeldWindowUpdates {
public:
    HeldWindowUpdates() = default;
    ~HeldWindowUpdates() { release(); }
    // A copy would switch drawing on again when it is destroyed, while the first holder still
    // counts on it being off.
    HeldWindowUpdates(const HeldWindowUpdates&) = delete;
    HeldWindowUpdates& operator=(const HeldWindowUpdates&) = delete;
    // Takes the first window it is given and ignores later calls, so the load loop can call it
    // after each member without knowing when the window appeared. A window whose drawing is
    // already off is left alone, since release would otherwise switch on what other code had
    // switched off.
    void hold(QWidget* pWindow)
    {
        if (!pWindow || m_pWindow || !pWindow->updatesEnabled())
            return;
        m_pWindow = pWindow;
        pWindow->setUpdatesEnabled(false);
    }
    // Can be called more than once: the pointer is cleared, so the destructor does nothing after
    // an explicit release. On an early return the destructor does the work.
    void release()
    {
        if (m_pWindow)
            m_pWindow->setUpdatesEnabled(true);
        m_pWindow = nullptr;
    }

private:
    // A QPointer becomes null when its window is destroyed. Events are served while the hold
    // lasts, so the window may be gone by the time of the release.
    QPointer<QWidget> m_pWindow;
};

} // namespace

namespace {

/// Makes the placeholder dataset of a sequence that holds only a 3D scene: a 5 x 5 image written
/// into a private temporary folder and loaded from there; the folder goes with the call.
ESTATUS loadPlaceholderDataset(CHXSDataset* pDataset)
{
    // Its destructor removes the folder on every return path, so the file is there no longer than
    // this call.
    QTemporaryDir oFolder;
    if (!oFolder.isValid())
        return HXS_WRONG_INFORMATION;
    const QString strFile = oFolder.path() + QStringLiteral("/placeholder.tif");
    CILImage oImage;
    oImage.InitWithType(HXS_DT_UINT8, 5, 5);
    if (!oImage.saveAsTIFF(strFile))
        return HXS_WRITE_FAILED;
    tag_snewimageinfo sInfo;
    sInfo.nBinning = 1;
    sInfo.eImageType = HXS_IMAGE_PHOTOGRAPHIC;
    sInfo.strFilePath = strFile;
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser())
        pUser->getUserName(&sInfo.strUserID);
    // The caller keeps ownership of the dataset and deletes it on any status but success.
    return pDataset->loadDataset(sInfo);
}

} // namespace

void CHXSMainMenu::discardWindowlessSequence(CHXSSequenceDataset* pSequence)
{
    // Until its window exists the sequence belongs to the load that made it, and so do its members.
    if (!pSequence)
        return;
    // The members are listed before the sequence is deleted, as the list can no longer be asked
    // for afterwards.
    const QList<CHXSDataset*> lstMembers = pSequence->getDatasets();
    delete pSequence;
    qDeleteAll(lstMembers);
}

// ---- Loading a sequence folder ----------------------------------------------------------------------------

ESTATUS CHXSMainMenu::loadSequenceContinuosly(QString strPath, bool bShow, downloaded_save_data* pDownloadInfo)
{
    // Drives a whole folder load. The success status also covers a cancelled prompt, a sequence
    // that is already open and a load stopped before its first member, so it does not prove that a
    // new window exists.
    CHXSApplication* pApp = getApp();
    CHXSProgressBar oProgress(pApp ? pApp->mainWidget() : nullptr, nullptr, false, Qt::WindowFlags());
    {
        // The inner scope ends the object's life right after the prompt, before any loading
        // starts.
        hxmainmenu::InputEnabled oInput;
        if (pApp)
            pApp->onSignalAskToSaveExistingResults();
    }
    if (CHXSMessageBox::isCancelClicked()) {
        // The mark outlives the message box. Without the reset, the next load would find it still
        // set and stop at once.
        CHXSMessageBox::setCancelClicked(false);
        return HXS_NO_PROBLEM;
    }
    // The folder keeps its final slash: "/data/run/SequenceInfo.txt" gives "/data/run/". A path
    // without a slash gives an empty folder.
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    const QString strFolder = nSlash < 0 ? QString() : strPath.left(nSlash + 1);
    QString strIdentifier;
    if (CHXSSequenceDataset::isLoadedSequenceInfo(strFolder, &strIdentifier)) {
        CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
        {
            hxmainmenu::InputEnabled oInput;
            CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                        tr("The sequence, ") + strIdentifier + tr(" is already loaded."), tr("&Ok"));
        }
        CHXUtilityFns::restoreCursor();
        return HXS_NO_PROBLEM;
    }
    auto* pSequence = new CHXSSequenceDataset();
    postLogEntry(tr("Loading Sequence.. ") + strPath, 17);
    ESTATUS eStatus = doSequenceLoading(0, strPath, pSequence, pDownloadInfo);
    if (eStatus != HXS_NO_PROBLEM) {
        postLogEntry(tr("Loading dataset failed..!"), 1);
        // No window and no members exist after phase 0, so the sequence can be deleted alone.
        delete pSequence;
        CHXPreference::setIsSequenceLoading(false, nullptr);
        return eStatus;
    }
    pSequence->setSequenceInfoLoaded(true);
    // This count comes from the record that was just read. Zero leads to the branch for a bare 3D
    // scene.
    const int nDatasets = pSequence->getNumOfDatasets();
    if (nDatasets > 0) {
        const QList<int> lstProgress = hxapp::sequenceProgressValues(nDatasets);
        oProgress.initDialog();
        oProgress.setWindowTitle(tr("Loading Sequence..."));
        oProgress.setModal(true);
        oProgress.move(100, 100);
        if (bShow)
            oProgress.show();
        QString strCount;
        const QString strLabel = pSequence->getSequenceName();
        bool bAborted = false;
        bool bSkipped = false;
        // The sequence window is drawn once its members are in: redrawing every thumbnail after
        // each member would make the load quadratic in the member count.
        HeldWindowUpdates oHeld;
        // The loop leaves in four ways: all members done, dialog closed, a real failure, or, for a
        // single member, a skip that goes on with the next. Only a load without a stop or a skip
        // is marked complete afterwards.
        for (int i = 0; i < nDatasets; ++i) {
            // The text still carries the count set in the previous round, so it shows the members
            // already handled. With three members it reads the bare name first, then "1 of 3" and
            // "2 of 3".
            oProgress.setActivityText(strLabel + strCount);
            oProgress.setProgress(lstProgress.at(i));
            strCount = QString::asprintf(": %d of %d", i + 1, nDatasets);
            hxtoolkit::processEvents();
            // Closing the dialog is how the user stops the load, and the events served just above
            // are what let that happen. Without bShow the dialog was not shown, so its being
            // hidden must not count as a stop.
            if (bShow && !oProgress.isVisible()) {
                postLogEntry(tr("Loading of Sequential Datasets aborted."), 1);
                bAborted = true;
                break;
            }
            eStatus = doSequenceLoading(1, pSequence->getDatasetPath(i), pSequence, nullptr);
            // The window comes into being during the first successful member load, so it can be
            // held only after the call. Later rounds find it held already.
            oHeld.hold(CHXSSequenceWindow::getSequenceWindow(pSequence));
            // This status stands for a DICOM file that is not this program's data. It is passed
            // over and the remaining members still load, but the sequence does not count as
            // completely loaded.
            if (eStatus == HXS_NO_CLICKINFO_SECTIONS) {
                bSkipped = true;
                continue;
            }
            if (eStatus != HXS_NO_PROBLEM) {
                CHXPreference::setIsSequenceLoading(false, nullptr);
                // The datasets loaded so far stay in the window's list. The sequence lacks the
                // clicks from this one on, so it is not completely loaded: the palettes refuse to
                // load results into it or to analyse it. A sequence that got no window yet belongs
                // to no one and goes.
                if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
                    pSequence->setSequenceLoadSuccess(false);
                    pWindow->updateSequenceView();
                } else {
                    discardWindowlessSequence(pSequence);
                }
                return eStatus;
            }
        }
        // Drawing is switched on before the finishing steps, so the window shows its members while
        // the colour settings are updated.
        oHeld.release();
        oProgress.setActivityText(strLabel + tr(": Updating Color Bar Settings"));
        oProgress.setProgress(lstProgress.last());
        hxtoolkit::processEvents();
        pSequence->setSequenceLoadSuccess(!bAborted && !bSkipped);
    } else {
        // A record without datasets is accepted only for a sequence that holds just a 3D scene.
        // Any other is reported as an empty file.
        if (!pSequence->is3DSceneOnlySequence()) {
            CHXPreference::setIsSequenceLoading(false, nullptr);
            delete pSequence;
            return HXS_EMPTY_FILE;
        }
        // The empty path is enough here, because a scene-only sequence gets a placeholder dataset
        // instead of one read from disk.
        eStatus = doSequenceLoading(1, QString(), pSequence, nullptr);
        if (eStatus != HXS_NO_PROBLEM) {
            CHXSErrorHandler::errorMessage(this, eStatus, QString());
            CHXPreference::setIsSequenceLoading(false, nullptr);
            // If the window was made before the failure, the sequence stays with it. Deleting it
            // here would leave the window with a dangling pointer.
            if (!CHXSSequenceWindow::getSequenceWindow(pSequence))
                discardWindowlessSequence(pSequence);
            return eStatus;
        }
        pSequence->setSequenceLoadSuccess(true);
    }
    oProgress.close();
    if (!CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        // Aborted before the first dataset, or no click found: nothing to show.
        CHXPreference::setIsSequenceLoading(false, nullptr);
        delete pSequence;
        return HXS_NO_PROBLEM;
    }
    // Phase 2 has no failure status, so there is nothing to test. It must come after the window
    // check above, since it works on that window.
    doSequenceLoading(2, strPath, pSequence, nullptr);
    updateROILineColor(pSequence);
    return HXS_NO_PROBLEM;
}

// Runs one phase of a load. The meaning of strPath changes with it: the sequence's own path in
// phases 0 and 2, one dataset's path in phase 1. The download information is used in phase 0
// alone, and an unknown phase is refused.
ESTATUS CHXSMainMenu::doSequenceLoading(int nPhase, QString strPath, CHXSSequenceDataset* pSequence,
                                        downloaded_save_data* pDownloadInfo)
{
    switch (nPhase) {
    case 0:
        // The palettes of whatever was active go; the sequence window brings its own.
        if (CHXSToolPalette* pPalette = getApp() ? getApp()->getToolPalette() : nullptr) {
            if (CHXSScrollView* pView = pPalette->getScrollView())
                pView->hideAll(-1);
        }
        return beginLoadSequence(strPath, pSequence, pDownloadInfo);
    case 1:
        return beginLoadDataset(strPath, pSequence);
    case 2:
        endLoadSequence(strPath, pSequence);
        return HXS_NO_PROBLEM;
    default:
        return HXS_WRONG_INFORMATION;
    }
}

ESTATUS CHXSMainMenu::beginLoadSequence(QString strPath, CHXSSequenceDataset* pSequence,
                                        downloaded_save_data* pDownloadInfo)
{
    if (!pSequence)
        return HXS_WRONG_INFORMATION;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // Without a path there is no record to read, and the sequence starts from the default graph
    // settings.
    if (strPath.isEmpty()) {
        eStatus = pSequence->loadDefaultsFromGraphControlSection();
    } else {
        pSequence->setSequenceInfoLoaded(true);
        eStatus = pSequence->loadSequenceDataset(strPath, pDownloadInfo);
    }
    // The corrections palette stays disabled while an acquisition is running; gatherMembersState
    // enables it again when the load ends.
    if (pSequence->isDatasetAcquisitionInProgress())
        pSequence->getToolInfo()->getCorrection()->bPaletteDisabled = true;
    // The mark is set after a successful read. From then on the caller has to clear it on each way
    // out.
    if (eStatus == HXS_NO_PROBLEM)
        CHXPreference::setIsSequenceLoading(true, pSequence);
    return eStatus;
}

// Loads one member and makes the sequence window if it does not exist yet. It reads the member's
// name first, because the sequence then loads and finds the dataset by that name and not by its
// path.
ESTATUS CHXSMainMenu::beginLoadDataset(QString strPath, CHXSSequenceDataset* pSequence)
{
    CHXPreference::setIsSequenceLoading(true, pSequence);
    if (!pSequence)
        return HXS_WRONG_INFORMATION;
    QString strIdentifier = pSequence->getSequenceID();
    // A null identifier means the sequence has no name yet. It is then named after the first
    // dataset: "/data/click7" gives "click7_SEQ" and the folder "/data/".
    if (strIdentifier.isNull()) {
        const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
        strIdentifier = strPath.mid(nSlash + 1) + QStringLiteral("_SEQ");
        pSequence->getSequenceInfo()->setSeqDatasetName(strIdentifier);
        pSequence->getSequenceInfo()->setSequenceInfoPath(strPath.left(nSlash) + QLatin1Char('/'));
    }
    QString strName;
    if (pSequence->is3DSceneOnlySequence()) {
        auto* pDataset = new CHXSDataset();
        if (loadPlaceholderDataset(pDataset) != HXS_NO_PROBLEM) {
            postLogEntry(tr("Loading dataset failed..!"), 1);
            // The placeholder has not joined the sequence yet, so discarding the sequence would
            // not free it.
            delete pDataset;
            return HXS_WRONG_INFORMATION;
        }
        QString strClick = strIdentifier;
        // The scene's dataset takes the sequence's name without its marker, so "scan_3DS" gives
        // the click number "scan".
        strClick.remove(QStringLiteral("_3DS"));
        pDataset->setClickNumber(strClick);
        // The placeholder was loaded as a photographic image. Removing that section keeps the 5 x
        // 5 picture from being listed as a real photograph.
        pDataset->getClickInfo()->removeSection(QStringLiteral("photographic image"));
        pDataset->setBelongsToSequence(pSequence);
        pSequence->addDataset(pDataset);
        strName = pDataset->getClickNumber();
    } else {
        // Accepts a dataset folder as well as the path of its ClickInfo.txt.
        QString strFile = strPath;
        if (!strFile.endsWith(QLatin1String("ClickInfo.txt"), Qt::CaseInsensitive))
            strFile += QStringLiteral("/ClickInfo.txt");
        if (!QFileInfo::exists(strFile)) {
            // Falls back to a DICOM file that lies beside the folder and carries its name: when
            // "/data/A/ClickInfo.txt" is missing, "/data/A.dcm" is tried. The content is checked
            // too, as the extension alone proves nothing.
            const QString strDicom = strFile.left(strFile.lastIndexOf(QLatin1Char('/'))) + QStringLiteral(".dcm");
            if (QFileInfo::exists(strDicom) && isDicom(strDicom)) {
                strFile = strDicom;
            } else {
                postLogEntry(tr("Dataset file doesn't exist, unable to load: %1").arg(strPath), 3);
                return HXS_FILE_NOT_FOUND;
            }
        }
        if (isDicom(strFile)) {
            CDicomImporter oImporter;
            const int nInit = oImporter.initDicomImporter(strFile);
            // The importer's non-zero code is handed on unchanged as the status, so the caller
            // treats it as a failure and not as a skip.
            if (nInit != 0)
                return static_cast<ESTATUS>(nInit);
            // A DICOM file that is not this program's data is no member: it gets no window.
            if (!oImporter.isDicom(true))
                return HXS_NO_CLICKINFO_SECTIONS;
            strName = oImporter.getClickNumber();
        } else {
            CPLClickInfo oRecord;
            // Reads the one key from the file; the dataset itself is loaded further down, once the
            // window exists.
            oRecord.obtainValueFromClickInfoFile(strFile, PLConstants::CLICKNUMBER_KEY, &strName);
        }
    }
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    // True for the first member only; the following ones find the window and go straight to
    // loading.
    if (!CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        // The new window takes the GL context first: the open windows drop their surface buffers.
        for (CHXSSequenceDataset* pOpen : CHXSSequenceWindow::getSequenceDatasetWndMap().keys())
            CHXSChildWindow::disableAllSurfaceVBOs(pOpen, true);
        for (CHXSDataset* pOpen : CHXSImageWindow::getDatasetWndMap()->keys())
            CHXSChildWindow::disableAllSurfaceVBOs(pOpen, true);
        const ESTATUS eWindow = pWorkSpace ? pWorkSpace->createChildWindow(pSequence) : HXS_OUT_OF_MEMORY;
        // Both the status and the lookup are tested, since everything below uses the window
        // without checking it again.
        if (eWindow != HXS_NO_PROBLEM || !CHXSSequenceWindow::getSequenceWindow(pSequence)) {
            postLogEntry(tr("Creating sequence window failed..!"), 1);
            // The sequence stays the caller's, as until its window exists: it sees the failure and
            // the missing window, and discards the sequence.
            return eWindow != HXS_NO_PROBLEM ? eWindow : HXS_OUT_OF_MEMORY;
        }
        // The sequence is registered only now that it has a window. Discarding a windowless
        // sequence therefore does not need to take it out of the list.
        CHXSSequenceDataset::addDataset(pSequence);
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (pSequence->isSequenceInfoLoaded() && pSequence->is3DSceneOnlySequence()) {
            pWindow->set3DSceneOnlySequence(true);
            pWindow->removeTabWidget(QStringLiteral("Sequence View"));
            pWindow->show3DView();
        }
        pWorkSpace->showWindow(pWindow, true);
        pWorkSpace->onActivate(pWindow);
        showFirstDataWindowTools();
        pWindow->updateForVexaDataset();
    }
    // Such names are replaced by the dataset's path relative to the sequence folder: with the
    // sequence in "/data/run/", the path "/data/run/sub/ClickInfo.txt" gives "sub". The lookups
    // below use that name.
    if (strName.startsWith(QLatin1String("Overview_"))) {
        QString strRelative = strPath;
        strRelative.remove(pSequence->getSequenceInfoPath());
        strRelative.remove(QStringLiteral("/ClickInfo.txt"));
        strName = strRelative;
    }
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // A scene-only sequence already got its placeholder above, so there is nothing to load by
    // name.
    if (!pSequence->is3DSceneOnlySequence())
        eStatus = pSequence->loadDatasetsToSequenceWindow(strName);
    if (pSequence->isDatasetAcquisitionInProgress()) {
        // Corrections wait until the acquisition has ended.
        if (CHXSDataset* pLoaded = CHXSDataset::getDataset(strName))
            pLoaded->getToolInfo()->getCorrection()->bPaletteDisabled = true;
    }
    // Tested after the palette flag is set, so a dataset that did get loaded during an acquisition
    // has its corrections disabled even if the call reports a failure.
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    if (CHXSDataset* pDataset = pSequence->getDataset(strName)) {
        if (pWorkSpace)
            pWorkSpace->initRoiManagerSignals(pDataset);
    }
    // Lets the window and the progress dialog react between members. A click that closes the
    // dialog is seen at the start of the next round.
    hxtoolkit::processEvents();
    return HXS_NO_PROBLEM;
}

// Finishes a load once the members are in. The members' state is gathered first, then units,
// messages and palettes are brought up to date, and the signals that load stored results come
// last, when the sequence is ready to take them.
ESTATUS CHXSMainMenu::endLoadSequence(QString strPath, CHXSSequenceDataset* pSequence)
{
    // Cleared before anything else, so the updates below already run as for a sequence that is
    // open.
    CHXPreference::setIsSequenceLoading(false, nullptr);
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    // An empty path means there is nothing to finish: the window is closed and the rest is
    // skipped.
    if (strPath.isEmpty() && pWorkSpace) {
        if (CHXSSequenceWindow* pWindow = pWorkSpace->getSequenceWindow(pSequence)) {
            pWindow->close();
            return HXS_NO_PROBLEM;
        }
    }
    if (!pSequence)
        return HXS_NO_PROBLEM;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow)
        QApplication::setActiveWindow(pWindow);
    SImageAdjust* pAdjust = pSequence->getImageAdjust();
    if (CHXPreference::isOverrideLoadTimeColorSettings()) {
        // The default colour bar replaces what the members were saved with.
        const SDefaultColorbar oBar = CHXPreference::getDefaultColorBar();
        // A fluorescent sequence takes the fluorescent default bar. A luminescent one takes the
        // luminescent bar, and so does any other that is not X-ray. What remains is X-ray, which
        // gets table 0, not reversed.
        if (pSequence->isFluorescentSequence()) {
            pAdjust->nColorTable = oBar.m_nFluorTableType;
            pAdjust->bReverse = oBar.m_bFluorTableReverse;
        } else if (pSequence->isLuminescentSequence() || !pSequence->isXraySequence()) {
            pAdjust->nColorTable = oBar.m_nLuminTableType;
            pAdjust->bReverse = oBar.m_bLuminTableReverse;
        } else {
            pAdjust->nColorTable = 0;
            pAdjust->bReverse = false;
        }
    }
    // Binning and smoothing are reset on every load, whether or not the colour override applies.
    pAdjust->nBinning = 4;
    pAdjust->nSmoothing = 0;
    if (pWindow)
        pWindow->populateExportMenu();
    // Gathered in one pass over the members and used twice: for the saturation messages below and
    // for the tool states near the end.
    const SequenceMembersState oMembers = gatherMembersState(pSequence);
    // A sequence of photographs alone is shown in counts. This has to come before the unit is read
    // for the switch below.
    if (pSequence->isPhotoOnlySequence()) {
        if (pWindow && getActiveChildWindow() == pWindow)
            pSequence->updateToolPaletteforSequence();
        pSequence->setActiveUnit(HXS_UNIT_COUNTS);
    }
    if (pWindow) {
        // The thumbnails are made in counts, and the members open in the unit each was saved in,
        // while the record may name another unit (a sequence saved in radiance): the window then
        // switches the whole sequence to that unit, as a choice in its Units box does, so that the
        // members, the thumbnails' values and the colour scale are in the unit shown.
        const tag_edisplayunit eUnit = pSequence->getActiveUnit();
        const QList<CHXSDataset*> lstMembers = pSequence->getDatasets();
        if (eUnit != HXS_UNIT_COUNTS
            || std::any_of(lstMembers.cbegin(), lstMembers.cend(),
                           [eUnit](const CHXSDataset* pMember) { return pMember && pMember->getUnit() != eUnit; }))
            pWindow->setUnitsUpdating(true);
        pWindow->updateCurrentSettingsToAllImages(false);
    }
    // The text names the images fluorescent as soon as one member is, and luminescent otherwise.
    if (oMembers.bLuminescentSaturated) {
        hxmainmenu::InputEnabled oInput;
        CHXSMessageBox::information(
            this, tr("Saturated Image"),
            tr("The Sequence dataset, ") + pSequence->getSequenceID() + tr(", contains ")
                + (oMembers.bFluorescent ? tr("Fluorescent") : tr("Luminescent")) + tr(" images with saturated pixels.")
                + tr("\n\nMeasurements made in the saturated regions of these images will be incorrect. \nTo view the "
                     "saturated regions, select 'Saturation Map' in the display popup of the image window"),
            QMessageBox::Ok);
    }
    // All three conditions are needed. The hint is of use only where saving would add the
    // information, and it is left out during a batch run.
    if (oMembers.bTransmissionSaturated && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)
        && oMembers.bSaturationNotSaved)
        postLogEntry(tr("Please save this [image/sequence] to remember a saturated image state, an additional "
                        "information added to Helvix browser. This save action is required only once for older "
                        "datasets and this warning will go away once this state is saved."),
                     2);
    // loadSequenceContinuosly sets this mark before it loads the members, so the second read
    // applies only to a sequence that arrives here without it.
    if (!pSequence->isSequenceInfoLoaded() && !strPath.isEmpty()) {
        pSequence->loadSequenceDataset(strPath, nullptr);
        pSequence->setSequenceInfoLoaded(true);
        if (pWindow)
            pWindow->updateSequenceView();
    }
    if (pWindow) {
        pWindow->updateSequenceView();
        if (pSequence->getDatasetCount() > 0 || pSequence->is3DSceneOnlySequence()) {
            if (CHXSApplication* pApp = getApp()) {
                // The sequence is announced as added before it is announced as changed, so
                // listeners learn of it before they are asked to update it.
                pApp->signalSequenceAdded(pSequence);
                pApp->signalSequenceChanged(pSequence);
            }
        }
    }
    updateSeqClickInfoPalette(pSequence);
    pSequence->createRetiredDatasetFolderNameList();
    notifyRoiPropertiesOfDatasets(false);
    pSequence->updateLoadedDatasetList();
    removeObsoleteSpImAndBTOMResultsFilesAndFolders(pSequence);
    updateClickInfoPalette();
    if (pWindow)
        applyLoadedSequenceToolStates(pSequence, pWindow, oMembers);
    if (CHXSApplication* pApp = getApp())
        pApp->refreshROIMeasurementTable();
    CPLSequenceInfo* pRecord = pSequence->getSequenceInfo();
    if (CPLSection* pCT = (*pRecord)[QStringLiteral("CT Acquisition Parameters")]) {
        QString strName;
        pCT->getSectionName(&strName, false);
        // Cuts the section's name down to the result's own name: "CT Data/scan1" becomes "scan1",
        // and the signal then carries the sequence folder followed by "CT Data/scan1".
        strName.remove(QStringLiteral("CT Data"));
        strName.remove(QLatin1Char('/'));
        emit shootLoadResultsSignal(QStringLiteral("MULTIMODALITY"),
                                    pSequence->getSequenceInfoPath() + QStringLiteral("CT Data/") + strName);
    }
    if (CPLSection* pRestore = (*pRecord)[QStringLiteral("Restore Results")]) {
        QStringList lstKeys;
        pRestore->getKeyList(&lstKeys);
        // Each key names a results file without its extension, and its value is passed on as the
        // second argument. A key "SavedX" is signalled as "SavedX.txt".
        for (const QString& strKey : lstKeys) {
            QString strValue;
            pRestore->getValue(strKey, &strValue);
            emit shootLoadResultsSignal(strKey + QStringLiteral(".txt"), strValue);
        }
    }
    return HXS_NO_PROBLEM;
}

namespace {

/// Whether the analysed record says lens distortion was undone: the correction is written as the
/// key "Lens Distortion Corrected" = 1 into the image sections it was applied to, never as a
/// section of its own.
bool isLensCorrected(CPLClickInfo* pRecord)
{
    const QString strKey = QLatin1String(HXSGlobalConstants::g_strLensDistortionCorrected_key);
    int nCount = 0;
    // A missing record or one whose sections cannot be counted is taken as not corrected.
    if (!pRecord || pRecord->getSectionCount(&nCount) != HXS_NO_PROBLEM)
        return false;
    for (int i = 0; i < nCount; ++i) {
        CPLSection* pSection = (*pRecord)[i];
        int nValue = 0;
        // One section with a non-zero value is enough, so the search stops there. Sections without
        // the key, or with the value 0, do not decide anything.
        if (pSection && pSection->isKeyPresent(strKey) && pSection->getValue(strKey, &nValue) == HXS_NO_PROBLEM
            && nValue != 0)
            return true;
    }
    return false;
}

} // namespace

// Folds the state of the members into one set of flags. The flags with "All" are joined with and,
// so one member without the property clears them for good. The others are joined with or, so one
// member sets them. Null members are passed over and leave the flags as they were.
CHXSMainMenu::SequenceMembersState CHXSMainMenu::gatherMembersState(CHXSSequenceDataset* pSequence)
{
    SequenceMembersState o;
    const bool bAcquiring = pSequence->isDatasetAcquisitionInProgress();
    // Undoes what the load did during an acquisition, for the sequence here and for each member in
    // the loop.
    if (bAcquiring)
        pSequence->getToolInfo()->getCorrection()->bPaletteDisabled = false;
    CHXSChildWindow* pActive = getActiveChildWindow();
    for (CHXSDataset* pDataset : pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        o.bLuminescentSaturated = o.bLuminescentSaturated || pDataset->isLuminescentImageSaturated();
        o.bTransmissionSaturated = o.bTransmissionSaturated || pDataset->isTransmissionImageSaturated();
        o.bSaturationNotSaved =
            o.bSaturationNotSaved || (pDataset->getImageList() && pDataset->getImageList()->isSaturationInfoNotSaved());
        CPLClickInfo* pAnalysed = pDataset->getAnalyzedClickInfo();
        o.bAllAdaptive = o.bAllAdaptive && pAnalysed->isSectionPresent(PLConstants::ADAPTIVE_FLUORESCENT_BKG_IMAGE_SECTION);
        o.bAllLensCorrected = o.bAllLensCorrected && isLensCorrected(pAnalysed);
        // The mask counts as present when its file is found in the member's own folder; an empty
        // result means it was not found.
        o.bAllMirrorMask = o.bAllMirrorMask
                           && !hxformats::findFixedName(pDataset->getFolderPath(),
                                                        PLConstants::MIRROR_ROI_PHOTO_MASK_TIF_FILENAME)
                                   .isEmpty();
        o.bFluorescent = o.bFluorescent || pDataset->isFluorescentDataset();
        o.bAllTransFluorescent = o.bAllTransFluorescent && pDataset->isTransFluorescentDataset();
        if (bAcquiring) {
            pDataset->getToolInfo()->getCorrection()->bPaletteDisabled = false;
            CHXSImageWindow* pImageWindow = CHXSImageWindow::getImageWindow(pDataset);
            // Only the active image window has its controls refreshed.
            if (pImageWindow && pImageWindow == pActive)
                pImageWindow->updateCorrectionsFiltersToolsStates();
        }
    }
    return o;
}

void CHXSMainMenu::applyLoadedSequenceToolStates(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                                                 const SequenceMembersState& oMembers)
{
    // Fluorescent members open in their efficiency unit when the window offers it.
    if (pSequence->isFluorescentSequence()) {
        // The NTF unit needs all three: a trans-fluorescent sequence, members that are all
        // trans-fluorescent, and a window that offers the unit. In every other case radiant
        // efficiency is tried. A sequence already shown in NTF stays there and does not fall
        // through to the second choice.
        const QString strNtf = QStringLiteral("NTF Efficiency");
        const QString strRadiant = HXSGlobalConstants::g_strDisplayUnit[HXS_UNIT_RADIANT_EFFICIENCY];
        if (pSequence->isTransFluorescentSequence() && oMembers.bAllTransFluorescent && pWindow->checkUnitsTypes(strNtf)) {
            // Skips the switch when the unit is already shown, as changing it works on the whole
            // sequence window.
            if (pWindow->getUnitsType() != strNtf)
                pWindow->changeSeqWindowUnit(HXS_UNIT_EFFICIENCY);
        } else if (pWindow->checkUnitsTypes(strRadiant) && pWindow->getUnitsType() != strRadiant) {
            pWindow->changeSeqWindowUnit(HXS_UNIT_RADIANT_EFFICIENCY);
        }
    }
    CHXSToolInfo* pTools = pSequence->getToolInfo();
    SCorrections* pCorrections = pTools->getCorrection();
    // A box for the entire sequence is ticked only when the property holds for all its members.
    pCorrections->bAdaptiveFLBkg = oMembers.bAllAdaptive;
    pTools->getRoiToolsControl()->bPhotoMask = oMembers.bAllMirrorMask;
    if (!pSequence->is3DSceneOnlySequence()
        && ((pSequence->isKaltraOrvexSequence() && pSequence->isHX4_3ForwardData()) || pSequence->isCTSequence(false))) {
        pCorrections->bLensDistortionShown = true;
        pCorrections->bLensDistortionEnabled = true;
        pCorrections->bPaletteDisabled = false;
        pCorrections->bLensDistortion = pWindow->onCheckLensDistortionStatus();
    }
    CHXSChildWindow* pActive = getActiveChildWindow();
    // Must follow the block above, because it can take back what was switched on there: when a
    // sequence window is active and one member lacks the correction, the control is hidden and
    // disabled.
    if (pActive && pActive->getIsSequenceWindow() && !oMembers.bAllLensCorrected) {
        pCorrections->bLensDistortionShown = false;
        pCorrections->bLensDistortionEnabled = false;
        pCorrections->bLensDistortion = pWindow->onCheckLensDistortionStatus();
    }
    // The flags are stored in any case, but the controls are redrawn only if this window is the
    // active one.
    if (pActive == pWindow) {
        pWindow->updateCorrectionsFiltersToolsStates();
        pWindow->setROIToolStates();
    }
    pWindow->updateDatabase();
}

void CHXSMainMenu::removeObsoleteSpImAndBTOMResultsFilesAndFolders(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    QString strFolder = pSequence->getSequenceInfoPath();
    // Trailing slashes are removed so that exactly one separates the folder from each name:
    // "/data/run//" becomes "/data/run".
    while (strFolder.endsWith(QLatin1Char('/')))
        strFolder.chop(1);
    // The third field chooses the way of removal: a single file is deleted, while a folder is
    // emptied of its files first.
    const struct {
        const char* pszName;
        const char* pszKind;
        bool bFolder;
    } kObsolete[] = {{"SavedResults.txt", "SpIm", false},
                     {"SavedBTOMResults.txt", "BTOM", false},
                     {"SpImResults", "SpIm", true},
                     {"BTOMResults", "BTOM", true}};
    for (const auto& o : kObsolete) {
        const QString strName = QString::fromLatin1(o.pszName);
        const QString strPath = strFolder + QLatin1Char('/') + strName;
        const QFileInfo oInfo(strPath);
        const QString strWhat = QStringLiteral("Obsolete %1 results %2 \"%3\", ")
                                    .arg(QLatin1String(o.pszKind), o.bFolder ? QStringLiteral("folder") : QStringLiteral("file"),
                                         strName);
        if (!o.bFolder) {
            // QFileInfo follows links, so a link whose target is gone does not "exist". The extra
            // test finds such a link, and it is removed as well.
            if (!oInfo.exists() && !oInfo.isSymLink())
                continue;
            const bool bRemoved = QFile::remove(strPath);
            postLogEntry(strWhat + (bRemoved ? tr("removed successfully from sequence folder.")
                                             : tr("could not be removed from sequence folder.")),
                         bRemoved ? 1 : 3);
            continue;
        }
        if (oInfo.isSymLink()) {
            // A link is removed as a link; what it points to is never touched.
            const bool bRemoved = QFile::remove(strPath);
            postLogEntry(strWhat + (bRemoved ? tr("removed successfully from sequence folder.")
                                             : tr("could not be removed from sequence folder.")),
                         bRemoved ? 1 : 3);
            continue;
        }
        // A missing folder is the normal case and leaves no log entry, and neither does a plain
        // file of that name.
        if (!oInfo.isDir())
            continue;
        QDir oDir(strPath);
        // Deletes the visible files directly inside and does not go into subfolders. Removing a
        // folder works only when it is empty, so one that still holds a subfolder or a hidden file
        // stays and is logged as not removed.
        for (const QFileInfo& oFile : oDir.entryInfoList(QDir::Files, QDir::Name))
            QFile::remove(oFile.absoluteFilePath());
        const bool bRemoved = QDir(strFolder).rmdir(strName);
        postLogEntry(strWhat + (bRemoved ? tr("removed successfully from sequence folder.")
                                         : tr("could not be removed from sequence folder.")),
                     bRemoved ? 1 : 3);
    }
}

void CHXSMainMenu::updateROILineColor(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    for (int i = 0; i < pSequence->getDatasetCount(); ++i) {
        CHXSDataset* pDataset = pSequence->getDataset(i);
        // A member without a ROI manager has no lines to recolour and is passed over.
        if (pDataset && pDataset->roiManager())
            pDataset->roiManager()->updateROILineColor();
    }
}

// ---- Building sequences from loaded datasets -----------------------------------------------------------------

QString CHXSMainMenu::generateCurrentSeqName()
{
    if (CHXPreference::getActiveUserName().isEmpty())
        emit shootUserSelect();
    // The user name is read again after the signal, so a user chosen in a directly connected slot
    // is the one that goes into the name.
    const QString strName = hxapp::sequenceName(CHXPreference::getActiveUserName(), hxapp::sequenceTime());
    return hxapp::uniqueSequenceName(strName, CHXSSequenceDataset::loadedSequenceList());
}

// Builds a sequence from the given paths and returns true when at least one dataset was loaded.
// The window is made with the first dataset that loads, and up to the end a failure goes through
// the local fail function, which frees everything made so far.
bool CHXSMainMenu::createSequence(QStringList lstPaths, bool bLoadAsGroup, QString strName)
{
    if (lstPaths.isEmpty())
        return false;
    auto* pSequence = new CHXSSequenceDataset();
    if (bLoadAsGroup) {
        doSequenceLoading(0, lstPaths.first(), pSequence, nullptr);
        // The record was read from the first acquisition, but the new sequence is a different one.
        // Clearing the path keeps it from pointing at the folder the record came from.
        pSequence->getSequenceInfo()->setSequenceInfoPath(QString());
    }
    CHXPreference::setIsSequenceLoading(true, pSequence);
    // Only a null name is replaced by a generated one; an empty but non-null name is used as it
    // is.
    if (strName.isNull())
        strName = generateCurrentSeqName();
    pSequence->getSequenceInfo()->setSeqDatasetName(strName);
    // Unlike in a folder load, the sequence is registered before it has a window, which is why the
    // fail function has to take it out of the list.
    CHXSSequenceDataset::addDataset(pSequence);
    // The order matters: the mark is cleared and the sequence unregistered before anything is
    // freed, and the members are deleted while the sequence can still list them. It returns false
    // so that callers can leave with it directly.
    const auto fail = [&](const QString& strMessage) {
        CHXPreference::setIsSequenceLoading(false, nullptr);
        postLogEntry(strMessage, 1);
        CHXSSequenceDataset::removeDataset(pSequence);
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            delete pDataset;
        delete pSequence;
        return false;
    };
    CPLSequenceInfo* pRecord = pSequence->getSequenceInfo();
    auto* pSection = new CPLSection(PLConstants::SEQUENCEINFO_KEY, strName);
    if (bLoadAsGroup)
        pSection->addKeyValue(QStringLiteral("Loaded as group"), QStringLiteral("YES"));
    // The old section goes first so that the record ends up with one section under this key. If
    // the record does not take the new one, it is still owned here and must be deleted.
    pRecord->removeSection(PLConstants::SEQUENCEINFO_KEY);
    if (pRecord->addSection(pSection) != HXS_NO_PROBLEM)
        delete pSection;
    pRecord->setSeqDatasetName(strName);
    pSequence->loadDefaultsFromGraphControlSection();
    const int nPaths = lstPaths.size();
    // The steps are spread so that the last dataset is shown near 100: five paths give a step of
    // 25 and the values 0, 25, 50, 75 and 100. A single path is handled apart, as the division
    // would be by zero.
    const int nStep = nPaths == 1 ? 100 : 100 / (nPaths - 1);
    int nProgress = 0;
    CHXSApplication* pApp = getApp();
    CHXSProgressBar oProgress(pApp ? pApp->mainWidget() : nullptr, nullptr, false, Qt::WindowFlags());
    oProgress.initDialog();
    oProgress.setWindowTitle(tr("Loading Sequence..."));
    oProgress.setModal(true);
    oProgress.move(100, 100);
    oProgress.show();
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    int nVisited = 0;
    for (int k = 1; k <= nPaths; ++k) {
        // Closing the dialog ends the loop but keeps what was loaded, and the sequence is
        // completed from those members.
        if (!oProgress.isVisible())
            break;
        ++nVisited;
        oProgress.setActivityText(pSequence->getSequenceName() + QString::asprintf("Loading as group: %d of %d", k, nPaths));
        oProgress.setProgress(nProgress);
        nProgress += nStep;
        hxtoolkit::processEvents();
        const QString strPath = lstPaths.at(k - 1);
        if (strPath.isEmpty())
            continue;
        auto* pDataset = new CHXSDataset();
        const ESTATUS eLoad = pDataset->loadDataset(strPath, nullptr, bLoadAsGroup, false);
        // One dataset that does not load is logged and left out; the rest go on. Only when none
        // loads does the build fail.
        if (eLoad != HXS_NO_PROBLEM) {
            postLogEntry(tr("Loading dataset failed..!"), 1);
            delete pDataset;
            continue;
        }
        pDataset->setDatasetType(strPath.endsWith(QLatin1String(".dcm")) ? HXS_DATASET_DICOM : HXS_DATASET_CLICKINFO);
        pDataset->setBelongsToSequence(pSequence);
        pSequence->addDataset(pDataset);
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        // Tests the number of datasets that made it and not the position in the list, so the
        // window is also made when the first paths were empty or failed.
        if (pSequence->getDatasetCount() == 1) {
            if (!pWorkSpace || pWorkSpace->createChildWindow(pSequence) != HXS_NO_PROBLEM)
                return fail(tr("Loading dataset failed..!"));
            // Looked up again, because the pointer taken above is from before the window was
            // created.
            pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
            pWindow->setWindowTitle(pSequence->getSequenceID());
            pWorkSpace->showWindow(pSequence, true);
            pWorkSpace->initRoiManagerSignals(pDataset);
            pWindow->addThumbnailImage(pDataset);
        } else if (pWindow) {
            pWorkSpace->initRoiManagerSignals(pDataset);
            pWindow->addThumbnailImage(pDataset);
            if (pApp)
                pApp->signalUpdatePluginPlatte(QStringLiteral("Sequence View"));
        } else {
            return fail(tr("Loading dataset failed..!"));
        }
        // The member now belongs to a sequence that has not been saved, so it is marked as
        // changed.
        pDataset->setModified(true);
        pWindow->updateSequenceView();
    }
    if (pSequence->getDatasetCount() == 0)
        return fail(tr("Loading Sequence failed..!"));
    oProgress.setActivityText(pSequence->getSequenceName() + tr("Updating the current sequence..."));
    oProgress.setProgress(nVisited * nStep);
    hxtoolkit::processEvents();
    // The record lists its clicks as one read from a sequence folder does, so that a saved
    // sequence opens again.
    if (pSequence->addClickNumbersSection() == HXS_NO_PROBLEM)
        pSequence->updateLoadedDatasetList();
    addBuiltSequenceUserSections(pRecord);
    pSequence->setSequenceInfoLoaded(true);
    // Cleared before the window is activated and the signals are sent, so that what reacts to them
    // no longer sees a load in progress.
    CHXPreference::setIsSequenceLoading(false, nullptr);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow)
        QApplication::setActiveWindow(pWindow);
    showFirstDataWindowTools();
    if (pApp) {
        pApp->signalSequenceAdded(pSequence);
        pApp->signalSequenceChanged(pSequence);
    }
    updateSeqClickInfoPalette(pSequence);
    updateClickInfoPalette();
    if (pWindow) {
        pWindow->setROIToolStates();
        // Applies the sequence's own unit to the new window, so that its members and thumbnails
        // agree with the record.
        pWindow->changeSeqWindowUnit(pSequence->getActiveUnit());
        pWindow->updateSequenceUnit();
        pWindow->populateExportMenu();
    }
    notifyRoiPropertiesOfDatasets();
    oProgress.close();
    return true;
}

// Builds a sequence that holds a 3D scene and no acquired images. It still needs one dataset, for
// which the 5 x 5 placeholder is used.
bool CHXSMainMenu::create3DSceneSequence(QString strSeqName)
{
    auto* pSequence = new CHXSSequenceDataset();
    pSequence->getSequenceInfo()->setSeqDatasetName(strSeqName);
    CHXSSequenceDataset::addDataset(pSequence);
    auto* pDataset = new CHXSDataset();
    const auto fail = [&]() {
        postLogEntry(tr("Loading dataset failed..!"), 1);
        CHXSSequenceDataset::removeDataset(pSequence);
        for (CHXSDataset* pMember : pSequence->getDatasets())
            delete pMember;
        delete pSequence;
        return false;
    };
    if (loadPlaceholderDataset(pDataset) != HXS_NO_PROBLEM) {
        // The dataset is not a member yet, so the fail function would not find it. After it is
        // added below, fail frees it with the sequence.
        delete pDataset;
        return fail();
    }
    pDataset->setBelongsToSequence(pSequence);
    pSequence->addDataset(pDataset);
    pSequence->setModified(true);
    auto* pSection = new CPLSection(PLConstants::SEQUENCEINFO_KEY, strSeqName);
    if (pSequence->getSequenceInfo()->addSection(pSection) != HXS_NO_PROBLEM)
        delete pSection;
    // Set before the window is created, so that the sequence is already known as scene-only while
    // its window is being made.
    pSequence->set3DSceneOnlySequence(true);
    pSequence->loadDefaultsFromGraphControlSection();
    // The sequence has no window yet and the palette that asked for it waits for it: the user's
    // input (a second Load, File > Exit, a window's close) is not taken while it is made.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (!pWorkSpace || pWorkSpace->createChildWindow(pSequence) != HXS_NO_PROBLEM)
        return fail();
    // The list of loaded datasets is refreshed only when the record took the section of click
    // numbers.
    if (pSequence->addClickNumbersSection() == HXS_NO_PROBLEM)
        pSequence->updateLoadedDatasetList();
    addBuiltSequenceUserSections(pSequence->getSequenceInfo());
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        pWindow->set3DSceneOnlySequence(true);
        pWindow->setWindowTitle(pSequence->getSequenceID());
        for (CHXSDataset* pMember : pSequence->getDatasets()) {
            pWorkSpace->initRoiManagerSignals(pMember);
            pWindow->addThumbnailImage(pMember);
        }
        // There are no real images to browse, so the thumbnail tab is taken away and the 3D view
        // is opened instead.
        pWindow->removeTabWidget(QStringLiteral("Sequence View"));
        if (CHXSApplication* pApp = getApp())
            pApp->signalSequenceAdded(pSequence);
        pWorkSpace->showWindow(pSequence, true);
        pWindow->show3DView();
        pWindow->changeSeqWindowUnit(pSequence->getActiveUnit());
        QApplication::setActiveWindow(pWindow);
        showFirstDataWindowTools();
        updateSeqClickInfoPalette(pSequence);
        updateClickInfoPalette();
    }
    return true;
}

// Gives a built sequence the user sections of its record. Each section is made on its own, and
// only if it is absent, so calling this again adds nothing twice.
void CHXSMainMenu::addBuiltSequenceUserSections(CPLSequenceInfo* pRecord)
{
    if (!pRecord)
        return;
    // A record read from the group's first acquisition keeps the sections it has.
    if (!pRecord->isSectionPresent(PLConstants::SEQUENCEINFO_USERINPUT_KEY)) {
        auto* pUserInput = new CPLSection(PLConstants::SEQUENCEINFO_USERINPUT_KEY, QString());
        pUserInput->addKeyValue(PLConstants::USERID_KEY, CHXPreference::getActiveUserName());
        pUserInput->addKeyValue(PLConstants::DISPLAYTYPE_KEY, QString());
        // The record owns a section it has accepted. A refused one still belongs to this method
        // and is deleted; the label section below follows the same rule.
        if (pRecord->addSection(pUserInput) != HXS_NO_PROBLEM)
            delete pUserInput;
    }
    if (!pRecord->isSectionPresent(PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY)) {
        // The sixteen label keys of the default set, without values.
        auto* pLabels = new CPLSection(PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY,
                                       PLConstants::USERLABELSET_DEFAULT_SECTIONNAME);
        for (const QString& strKey : PLConstants::strUserLabelSetKeys)
            pLabels->addKeyValue(strKey, QString());
        if (pRecord->addSection(pLabels) != HXS_NO_PROBLEM)
            delete pLabels;
    }
}

void CHXSMainMenu::showFirstDataWindowTools()
{
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    // Acts when the workspace holds exactly one window, that is after the first one was opened.
    // With none there is nothing to show tools for, and with more the menu and the palette are
    // left as they are.
    if (!pWorkSpace || pWorkSpace->count(false) != 1)
        return;
    showChildMenu(true);
    pWorkSpace->showToolPalette();
}

void CHXSMainMenu::notifyRoiPropertiesOfDatasets(bool bMakeWindow)
{
    if (CHXSApplication* pApp = getApp()) {
        // With bMakeWindow false, the dialog is told only if it was made earlier. The loads of
        // images and sequence folders use that form, so they do not create it as a side effect.
        if (CHXSROIPropertiesDlg* pWindow = bMakeWindow ? pApp->getRoiPropertiesWnd() : pApp->roiPropertiesWndIfMade())
            pWindow->onAddDeleteDataset();
    }
}

ESTATUS CHXSMainMenu::loadOneGroupDataset(CHXSSequenceDataset*, const QString&, bool, int)
{
    return HXS_NO_PROBLEM;
}
