// The create-data menu of a kinetic dataset: a single-frame dataset of the frame on show or of
// the span accumulated, a new kinetic dataset of the span's frames, or a movie of the span.

#include "hxcore/windows/HXSImageWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/sequencewindow/CHXSMovieExporter.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/acquisition/HXNewRecords.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <vector>

namespace {

// The image of a type: the uncorrected copy when the dataset keeps one, else its working image.
CILImage* sourceImage(CHXSDataset* pDataset, tag_eimagetype eType)
{
    if (CHXSImageList* pBackup = pDataset->getOriginalImageList())
        if (CHXSImageDetails* pDetails = pBackup->getImage(eType))
            if (pDetails->getImage())
                return pDetails->getImage();
    if (CHXSImageDetails* pDetails = pDataset->getImage(eType))
        return pDetails->getImage();
    return nullptr;
}

// The record text embedded in the kinetic DICOM file; empty when it has none.
QByteArray embeddedRecord(CHXSDataset* pDataset)
{
    CDicomImporter* pImporter = pDataset->getDicomImporter();
    if (!pImporter)
        return QByteArray();
    const int nSize = pImporter->getClickInfoSize();
    if (nSize <= 0)
        return QByteArray();
    QByteArray oBuffer(nSize + 1, '\0');
    if (pImporter->getClickInfo(oBuffer.data()) != HXS_NO_PROBLEM)
        return QByteArray();
    oBuffer.resize(nSize);
    return oBuffer;
}

bool parseRecord(CPLClickInfo& oRecord, QByteArray oText)
{
    return oRecord.loadClickInfoDcm(oText.data(), oText.size()) == HXS_NO_PROBLEM;
}

// Releases what a kinetic-data extraction took: at the latest on the way out, and once the file
// is written, before the new file is opened.
class ExtractionBracket {
public:
    ExtractionBracket(CHXSImageWindow* pWindow, bool& bExtracting, int nSteps)
        : m_pWindow(pWindow)
        , m_bExtracting(bExtracting)
        , m_bWasDisabled(CHXProcess::getDisableUserInteraction())
    {
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        m_pWindow->setDisableKineticControls(true);
        CHXUtilityFns::setCanClose(false);
        CHXProcess::startLongProcess(nSteps, HXS_LONGPROCESS_MOVIE_RECORDING, true,
                                     QStringLiteral("Aborting Save As DICOM..."));
        m_bExtracting = true;
    }
    ~ExtractionBracket() { release(); }
    ExtractionBracket(const ExtractionBracket&) = delete;
    ExtractionBracket& operator=(const ExtractionBracket&) = delete;

    void release()
    {
        if (m_bReleased)
            return;
        m_bReleased = true;
        CHXProcess::endLongProcess(HXS_LONGPROCESS_MOVIE_RECORDING);
        m_bExtracting = false;
        CHXUtilityFns::setCanClose(true);
        m_pWindow->setDisableKineticControls(m_bWasDisabled);
        CHXUtilityFns::restoreCursor();
    }

private:
    CHXSImageWindow* m_pWindow;
    bool& m_bExtracting;
    bool m_bWasDisabled;
    bool m_bReleased = false;
};

// Opens the result \a strPath of the create-data menu of \a pSource in a new window: the
// application loads it through the source window's request, and a result in the temporary folder
// loses that folder and counts as modified, so that it is saved with Save As. The load serves
// events (the new window's first paint among them), and a close of the source taken then ends the
// source and its dataset: nothing of the source is used once the request is made, the new dataset
// is found again by its click number.
void openExtractedResult(const QPointer<CHXSImageWindow>& pSource, const QString& strPath, bool bKineticData)
{
    // A source that was closed and deleted before its turn came (Close All, File > Exit) asks for
    // nothing: the file stays where it was written.
    if (!pSource)
        return;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    pSource->signalLoadFile(strPath, true, &eStatus, nullptr);
    QString strClickNumber;
    CDicomImporter oImporter(strPath);
    if (oImporter.isDicom(true)) {
        strClickNumber = oImporter.getClickNumber();
    } else {
        // The click number as the loaded dataset has it: a record names a click that does not begin
        // with a letter with an "X" before it, so the raw text of the file would find no dataset.
        CPLClickInfo oRecord;
        if (oRecord.loadClickInfo(strPath, false) == HXS_NO_PROBLEM)
            oRecord.getClickNumber(&strClickNumber);
    }
    if (strClickNumber.isEmpty())
        return;
    hxtoolkit::processEvents();
    CHXSDataset* pLoaded = CHXSDataset::getDataset(strClickNumber);
    if (!pLoaded || bKineticData)
        return;
    // The new dataset lives in the temporary folder: it has no place of its own until Save As.
    pLoaded->setFolderPath(QString());
    pLoaded->setModified(true);
}

} // namespace

void CHXSImageWindow::setDatasetModified(QString strClickNumber)
{
    if (CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNumber))
        pDataset->setModified(true);
}

void CHXSImageWindow::onSelectCreateDataPopup(QAction* pAction)
{
    if (!pAction || !m_pDataset->IsKineticData())
        return;
    const HXSWindowRules::CreateDataMode eMode =
        HXSWindowRules::createDataMode(pAction->text(), m_pDataset->getTotalLuminKineticFrames(true));
    if (eMode == HXSWindowRules::CreateDataMode::None)
        return;
    const QDateTime oNow = QDateTime::currentDateTime();
    const QString strUser = CHXPreference::getActiveUserName();
    const QString strStamp = HXSWindowRules::newClickNumber(QString(), oNow);

    QString strFolder;
    if (eMode == HXSWindowRules::CreateDataMode::KineticData) {
        QString strStart;
        if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser())
            pUser->getDefaultUserPath(&strStart);
        strFolder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Browse for folder"), strStart,
                                                      QFileDialog::ShowDirsOnly);
        if (strFolder.isEmpty())
            return;
    } else {
        strFolder = getHXPath(HX_W9TEMP_PATH, true);
        if (!strFolder.isEmpty() && QDir(strFolder).exists())
            deleteFolderTree(QDir(strFolder));
        if (strFolder.isEmpty() || (!QDir().mkpath(strFolder) && !QDir(strFolder).exists())) {
            CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                                  QStringLiteral("Unable to create a temporary folder for new dataset - process aborted!"),
                                  0x400);
            postLogEntry(QStringLiteral("Unable to create a temporary folder for new dataset - process aborted."), 16);
            return;
        }
    }
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    const QByteArray oRecordText = embeddedRecord(m_pDataset);
    if (oRecordText.isEmpty())
        return;

    switch (eMode) {
    case HXSWindowRules::CreateDataMode::CurrentImage: {
        CPLClickInfo oRecord;
        parseRecord(oRecord, oRecordText);
        const QString strPath = extractKineticClick(
            &oRecord, sourceImage(m_pDataset, HXS_IMAGE_LUMINESCENT), sourceImage(m_pDataset, HXS_IMAGE_PHOTOGRAPHIC),
            sourceImage(m_pDataset, HXS_IMAGE_READBIASONLY), sourceImage(m_pDataset, HXS_IMAGE_FL_REFERENCE),
            sourceImage(m_pDataset, HXS_IMAGE_FL_BACKGROUND), 1);
        loadExtractedResult(strPath, false);
        break;
    }
    case HXSWindowRules::CreateDataMode::AccumulatedImage: {
        CPLClickInfo oRecord;
        parseRecord(oRecord, oRecordText);
        CILImage* pPhoto = m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
        CILImage oSum, oCorrected;
        const int nFrames = m_pDataset->generateAccumulatedImage(&oSum, &oCorrected, false);
        oRecord.setValue(PLConstants::GRAPHCONTROLS_SECTION_KEY, QStringLiteral("Intensity Calibration"),
                         QStringLiteral("counts"));
        if (nFrames >= 1) {
            const QString strPath =
                extractKineticClick(&oRecord, &oCorrected, pPhoto, nullptr, nullptr, nullptr, nFrames);
            loadExtractedResult(strPath, false);
        }
        break;
    }
    case HXSWindowRules::CreateDataMode::KineticData:
        runKineticExtraction(strFolder, strUser + strStamp, strUser, strStamp);
        break;
    case HXSWindowRules::CreateDataMode::Movie:
        saveKineticMovie();
        break;
    case HXSWindowRules::CreateDataMode::None:
        break;
    }
}

bool CHXSImageWindow::runKineticExtraction(const QString& strFolder, const QString& strClickNumber,
                                           const QString& strUser, const QString& strStamp)
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
            postLogEntry(QStringLiteral("Unable to continue with kinetic stream extraction. Acquisition is in process."),
                         3);
            return false;
        }
        CHXProcess::abortProcess();
        // The aborted work lets go while events are served; the window's close is refused
        // meanwhile, as during the rest of the extraction, so that its dataset is still there for
        // the frames.
        const QScopedValueRollback<bool> oRefuseClose(m_bExtractingKineticData, true);
        hxtoolkit::processEvents();
    }
    // The click number comes from the user's name and becomes a folder and a file name.
    if (!hxformats::isSafePathComponent(strClickNumber)) {
        postLogEntry(QStringLiteral("Unable to create directory for the dataset..."), 1);
        return false;
    }
    const int nLuminFrames = m_pDataset->getTotalLuminKineticFrames(true);
    ExtractionBracket bracket(this, m_bExtractingKineticData, nLuminFrames);

    CILImage* pSizeImage = m_pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (!pSizeImage || !pSizeImage->hasData())
        pSizeImage = m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    if (!pSizeImage || !pSizeImage->hasData())
        return false;
    const int nWidth = static_cast<int>(pSizeImage->getWidth());
    const int nHeight = static_cast<int>(pSizeImage->getHeight());

    const QString strTarget = strFolder + strClickNumber;
    if (QFileInfo::exists(strTarget)) {
        // Never write into a folder that this run did not make: an abort deletes the folder.
        postLogEntry(QStringLiteral("Unable to create directory for the dataset: %1 already exists.").arg(strTarget), 3);
        return false;
    }
    if (!QDir().mkdir(strTarget)) {
        postLogEntry(QStringLiteral("Unable to create directory for the dataset..."), 1);
        return false;
    }
    hxformats::applyStandardPermissions(strTarget);
    const QString strFile = strTarget + QLatin1Char('/') + strClickNumber + QStringLiteral(".dcm");

    CDicomExporter oWriter;
    auto abort = [&]() {
        oWriter.closeDicomFile(false);
        deleteFolderTree(QDir(strTarget));
        postLogEntry(QStringLiteral("Extracting kinetic sequence - process aborted."), 1);
        return false;
    };
    if (oWriter.initDicomFile(strFile, true, nWidth, nHeight, 0, 2) != 0)
        return abort();

    const bool bOverlay = isKineticOverlay();
    const SKineticDataInfo info = m_pDataset->getKineticDataInfo();
    const int nTotal = m_pDataset->getTotalKineticFrames(true);
    auto appendFrame = [&](tag_eimagetype eType, int nIndex) {
        CILImage oFrame;
        m_pDataset->getKineticFrame(&oFrame, eType, nIndex, true);
        // Every frame of the file has the size fixed at its start.
        if (!oFrame.hasData() || oFrame.getWidth() != nWidth || oFrame.getHeight() != nHeight)
            return false;
        return oWriter.addFrameToDICOM(&oFrame) == 0;
    };
    for (int i = 0; i < nTotal; ++i) {
        const int nShown = bOverlay ? (i + 1) / 2 : i + 1;
        CHXProcess::setProcessMessage(QStringLiteral("Saving kinetic frame [%1 of %2].").arg(nShown).arg(nLuminFrames),
                                      nShown, nullptr);
        hxtoolkit::processEvents();
        if (CHXProcess::isProcessAborted() || !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING))
            return abort();
        if (!appendFrame(HXS_IMAGE_LUMINESCENT, info.iSpanFirst + i))
            return abort();
    }

    CPLClickInfo oRecord;
    const bool bParsed = parseRecord(oRecord, embeddedRecord(m_pDataset));
    oRecord.loadClickNumber(strUser, strStamp);
    if (CPLSection* pClick = oRecord[PLConstants::CLICKNUMBER_KEY])
        pClick->setSectionName(strClickNumber);
    int n = nTotal;
    auto extraFrame = [&](tag_eimagetype eType, const QString& strSection, bool bReadBias) {
        CPLSection* pSection = oRecord[strSection];
        if (!pSection)
            return true;
        QString strKey = QStringLiteral("Kinetic Frame");
        if (bReadBias && pSection->isKeyPresent(QStringLiteral("Read Bias Frame")))
            strKey = QStringLiteral("Read Bias Frame");
        int nIndex = -1;
        if (pSection->getValue(strKey, &nIndex) != HXS_NO_PROBLEM || nIndex < 0)
            return true;
        if (bReadBias && !bParsed)
            return true;
        if (!appendFrame(eType, nIndex))
            return false;
        pSection->setValue(strKey, n);
        ++n;
        return true;
    };
    if (!extraFrame(HXS_IMAGE_READBIASONLY, QStringLiteral("readbiasonly image"), true)
        || !extraFrame(HXS_IMAGE_FL_BACKGROUND, QStringLiteral("fluorescent bkg image"), false)
        || !extraFrame(HXS_IMAGE_FL_REFERENCE, QStringLiteral("fluorescent reference image"), false))
        return abort();

    HXSWindowRules::SKineticInfoInput input;
    CPLSection* pKinetic = oRecord[QStringLiteral("Kinetic Info")];
    input.bSectionExists = pKinetic != nullptr;
    if (pKinetic) {
        input.bHasSavedStart = pKinetic->getValue(QStringLiteral("Saved Start Frame"), &input.nSavedStart)
                               == HXS_NO_PROBLEM;
        input.bHasSavedEnd = pKinetic->isKeyPresent(QStringLiteral("Saved End Frame"));
    } else {
        pKinetic = new CPLSection(QStringLiteral("Kinetic Info"), QString());
        oRecord.addSection(pKinetic);
    }
    input.nSpanStart = info.iSpanFirst;
    input.nSpanCount = info.nFrames;
    input.nPeriodMs = m_pDataset->getKineticFrequency();
    input.nSourceFrames = m_pDataset->getDicomImporter() ? m_pDataset->getDicomImporter()->getTotalFrames() : 0;
    input.nFramesWritten = n;
    for (const QPair<QString, QString>& value : HXSWindowRules::kineticInfoValues(input))
        pKinetic->addKeyValue(value.first, value.second);
    if (oWriter.SaveClickInfo(&oRecord) != HXS_NO_PROBLEM || oWriter.closeDicomFile(true) != 0)
        return abort();
    // The extraction is over: the new window opens with the status bar, the cursor, the source
    // window's kinetic controls and its close free again.
    bracket.release();
    loadExtractedResult(strFile, true);
    return true;
}

void CHXSImageWindow::saveKineticMovie()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
        postLogEntry(QStringLiteral("Unable to Save as Movie. Another process is in progress."), 3);
        return;
    }
    QString strSelectedFilter;
    QString strFile = QFileDialog::getSaveFileName(
        nullptr, QStringLiteral("Save Movie As"), CHXSFileDialog::existingStartFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
        CHXSMovieExporter::getFilterList().join(QStringLiteral(";;")), &strSelectedFilter,
        QFileDialog::DontConfirmOverwrite);
    if (strFile.isEmpty())
        return;
    if (CHXSSettings* pSettings = CHXPreference::getSettings())
        pSettings->setRecentFilePath(strFile.left(strFile.lastIndexOf(QLatin1Char('/'))));
    const QString strExtension = HXSWindowRules::movieExtensionOfFilter(strSelectedFilter);
    if (strExtension.isEmpty())
        return;
    strFile = HXSWindowRules::fixMovieName(strFile, strExtension);

    const hxtoolkit::CloseBlock oBlock(QStringLiteral("the movie export"));
    setKineticStreaming(true);
    setCursor(Qt::BusyCursor);
    const ESTATUS eStatus = exportActiveImage(strFile, false);
    if (eStatus != HXS_NO_PROBLEM && eStatus != HXS_ABORTED_BY_USER)
        postLogEntry(QStringLiteral("Saving the movie %1 failed.").arg(strFile), 3);
    setKineticStreaming(false);
    unsetCursor();
}

void CHXSImageWindow::loadExtractedResult(const QString& strPath, bool bKineticData)
{
    if (strPath.isEmpty())
        return;
    // The result opens on a turn of the event loop of its own, once the menu that asked for it
    // has closed and this window's functions have returned: a close of this window taken while
    // the result loads then ends the window and its dataset with none of the window's code, and
    // none of its menu's, still at work.
    const QPointer<CHXSImageWindow> pSource(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pSource, strPath, bKineticData]() { openExtractedResult(pSource, strPath, bKineticData); },
        Qt::QueuedConnection);
}
