// The main menu bar: adding images to sets, browsing, save, save as, DICOM and graphics export,
// and the known export file types.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const char* const kKnownExtensions[] = {"bmp", "jpg", "png", "eps", "emf", "wmf", "tif", "tiff", "dcm", "mov", "mp4", "avi"};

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
    CHXSChildWindow* pActive = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    if (!pActive || !pActive->getDataset())
        return HXS_INVALID_POINTER;
    const QString strClick = pActive->getDataset()->getClickNumber();
    postLogEntry(tr("Adding ") + getFileName(sImageInfo.strFilePath) + tr("to") + strClick + QStringLiteral("..."), 1);
    const ESTATUS eStatus = pActive->getDataset()->addNewImage(&sImageInfo);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    postLogEntry(tr("Added image") + sImageInfo.strFilePath + tr("to") + strClick + QStringLiteral("."), 1);
    postLogEntry(tr("Addition complete..!"), 1);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSMainMenu::addImageToNewSet(tag_snewimageinfo& sImageInfo, bool bShow)
{
    auto* pDataset = new CHXSDataset();
    const ESTATUS eLoad = pDataset->loadDataset(sImageInfo);
    if (eLoad != HXS_NO_PROBLEM) {
        postLogEntry(tr("Loading dataset failed..!"), 1);
        delete pDataset;
        return eLoad;
    }
    CHXSDataset::addDataset(pDataset);
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (pWorkSpace)
        pWorkSpace->createChildWindow(pDataset);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pWindow) {
        postLogEntry(tr("Unable to create the image window.!"), 1);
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
    if (pWorkSpace->count(false) == 1)
        showChildMenu(true);
}

void CHXSMainMenu::browse()
{
    // The dataset browser opens here once the program has it; its entry is disabled until then.
}

void CHXSMainMenu::browseSpumDialog() {}

// ---- Save, save as, DICOM -----------------------------------------------------------------------------------

CHXSChildWindow* CHXSMainMenu::targetWindowOf(CHXSChildWindow* pActive)
{
    if (!pActive || pActive->getIsSequenceWindow())
        return pActive;
    CHXSDataset* pDataset = pActive->getDataset();
    if (pDataset && pDataset->isPartOfSequence())
        return CHXSSequenceWindow::getSequenceWindow(pDataset->getSequenceDataset());
    return pActive;
}

void CHXSMainMenu::showStatus(ESTATUS eStatus)
{
    if (eStatus != HXS_NO_PROBLEM && eStatus != HXS_ABORTED_BY_USER)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
}

void CHXSMainMenu::save()
{
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save"));
    const bool bDownloaded = pActive->getIsSequenceWindow()
                                 ? pActive->getSequenceDataset() && pActive->getSequenceDataset()->isDownloaded()
                                 : pActive->getDataset() && pActive->getDataset()->isDownloaded();
    if (bDownloaded) {
        if (pSave)
            pSave->setEnabled(false);
        emit saveToTessaly();
        if (pSave)
            pSave->setEnabled(true);
        return;
    }
    CHXSChildWindow* pTarget = targetWindowOf(pActive);
    if (!pTarget)
        return;
    // The data window saves itself; a window without its own save has nothing to write.
    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (!pTarget->getIsSequenceWindow() && pTarget->getDataset())
        eStatus = pTarget->getDataset()->saveDataset();
    if (eStatus == HXS_NO_PROBLEM && pSave)
        pSave->setEnabled(false);
    showStatus(eStatus);
}

void CHXSMainMenu::saveAs() {}

void CHXSMainMenu::overlayDcm() {}

void CHXSMainMenu::exportDcm()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    CHXSDataset* pDataset = pActive->getDataset();
    if (pDataset && (pDataset->isTransIllumOverviewResultDataset() || pDataset->isImageMathResultDataset())) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    tr("The Active Dataset is a result dataset \n We cannot export it as DICOM "),
                                    QMessageBox::Ok);
        return;
    }
}

void CHXSMainMenu::importDcm()
{
    if (CHXProcess::getDisableUserInteraction() || !isLoadAllowed())
        return;
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strFile = QFileDialog::getOpenFileName(nullptr, tr("Choose a DICOM file to open"),
                                                         pSettings ? pSettings->getOpenPath() : QString(),
                                                         tr("DICOM Files(*.dcm SequenceInfo.txt);;All Files(*.*)"));
    if (strFile.isEmpty())
        return;
    if (!QFileInfo(strFile).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return;
    }
    if (pSettings)
        pSettings->setOpenPath(getFolderPath(strFile));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const ESTATUS eStatus = loadFile(strFile, true, nullptr);
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
}

bool CHXSMainMenu::normaliseChildWindow()
{
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive || !pActive->isMinimized())
        return false;
    pActive->showNormal();
    pActive->move(0, 70);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void CHXSMainMenu::exportGraphics()
{
    if (normaliseChildWindow()) {
        emit shootExportSignal();
        return;
    }
}

// ---- Known file types -------------------------------------------------------------------------------------------

bool CHXSMainMenu::isKnownExtension(const QString& strSuffix)
{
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
    return QString();
}
