// Save, Save As, DICOM and overlay DICOM exports, and adding an image to the dataset.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

// Saves and exports the window's dataset and adds images to it. saveDataset() writes back to the
// dataset's own folder, or goes through saveDatasetAs() when there is no folder yet or the data
// still sits where it was acquired. Save As and both DICOM exports first call
// chooseTargetFolder(), which asks for a directory and settles on a folder named after the click
// number. For kinetic data, Save As writes DICOM instead of the dataset format. Results come back
// as an ESTATUS, with HXS_NO_PROBLEM as the one success value.
enum TargetOperation { SaveAsOperation = 0, ExportDicomOperation = 1, OverlayDicomOperation = 2 };

// The message-box codes of the older button form.
constexpr int kOk = 0x400;
constexpr int kNo = 0x10000;
constexpr int kCancel = 0x400000;
// This and kEscape are flags or'ed onto a button code: an OK button that is also the default is
// passed as 0x400 | 0x100 = 0x500. Answers are compared with the bare button codes.
constexpr int kDefault = 0x100;
constexpr int kEscape = 0x200;

void logInfo(const QString& strMessage)
{
    postLogEntry(strMessage, 1);
}

QString savingFailedText(const QString& strClickNumber)
{
    return QStringLiteral("Saving ") + strClickNumber + QStringLiteral(" failed.");
}

// Restores a window's cursor on every way out.
class WindowBusyCursor {
public:
    // The widget is not owned and must outlive this object, because the destructor uses the
    // pointer again.
    explicit WindowBusyCursor(QWidget* pWidget)
        : m_pWidget(pWidget)
    {
        m_pWidget->setCursor(Qt::BusyCursor);
    }
    ~WindowBusyCursor() { m_pWidget->unsetCursor(); }
    // A copy would unset the cursor when it died, while the first object was still meant to hold
    // it.
    WindowBusyCursor(const WindowBusyCursor&) = delete;
    WindowBusyCursor& operator=(const WindowBusyCursor&) = delete;

private:
    QWidget* m_pWidget;
};

} // namespace

// Use strTarget only when the result is HXS_NO_PROBLEM; it then ends in a slash, so a file name
// can be appended directly. nOperation is a TargetOperation and decides the title's verb, the
// dialog's parent, the buttons offered and whether the chosen folder may itself be the target.
ESTATUS CHXSImageWindow::chooseTargetFolder(int nOperation, QString& strTarget)
{
    const QString strClickNumber = m_pDataset->getClickNumber();
    // The click number comes from the record and becomes a folder name: one component only.
    if (!hxformats::isSafePathComponent(strClickNumber)) {
        postLogEntry(QStringLiteral("Saving ") + strClickNumber
                         + QStringLiteral(" failed: the click number cannot be used as a folder name."),
                     3);
        return HXS_BAD_PATH;
    }
    const QString strVerb = nOperation == SaveAsOperation ? QStringLiteral("Save ") : QStringLiteral("Export ");
    const QString strTitle = strVerb + getWindowCaption() + QStringLiteral(" where ?");
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // Another round happens only when the user agrees to select a different folder; every other
    // path returns.
    for (;;) {
        const QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
        QWidget* pParent = nOperation == ExportDicomOperation ? nullptr : this;
        QString strChosen = QFileDialog::getExistingDirectory(pParent, strTitle, strStart, QFileDialog::ShowDirsOnly);
        // Qt returns an empty string when the dialog is cancelled.
        if (strChosen.isEmpty())
            return HXS_ABORTED_BY_USER;
        if (!QFileInfo(strChosen).isWritable()) {
            logInfo(savingFailedText(strClickNumber));
            return HXS_NO_WRITE_PERMISSION;
        }
        // Stored before the name check so that another round opens at this folder. The kinetic
        // branch of saveDatasetAs() also reads it back to work out its target.
        if (pSettings)
            pSettings->setRecentFilePath(strChosen);
        if (!strChosen.endsWith(QLatin1Char('/')))
            strChosen += QLatin1Char('/');

        // A DICOM export may go straight into a folder that already bears the click number,
        // ignoring case: for AB1, choosing /data/ab1 avoids a nested /data/ab1/AB1. cleanPath()
        // drops the trailing slash, with which fileName() would be empty.
        const bool bOwnName = nOperation == ExportDicomOperation
                              && QFileInfo(QDir::cleanPath(strChosen)).fileName().toLower() == strClickNumber.toLower();
        const QString strClickFolder = strChosen + strClickNumber;
        if (QDir(strClickFolder).exists()) {
            const QString strText = QStringLiteral("A dataset named \"") + strClickNumber
                                    + QStringLiteral("\" already exists in the selected folder. \nDo you want to select a "
                                                     "different folder?");
            // Save As gets no No button, so it can only choose again or cancel and is never handed
            // an existing click folder. The exports may answer No to write into it.
            const int nAnswer =
                nOperation == SaveAsOperation
                    ? CHXSMessageBox::question(this, CHXUtilityFns::getAppName(), strText, kOk | kDefault, kCancel | kEscape)
                    : CHXSMessageBox::question(this, CHXUtilityFns::getAppName(), strText, kOk | kDefault, kNo,
                                               kCancel | kEscape);
            if (nAnswer == kOk)
                continue;
            if (nAnswer != kNo) {
                logInfo(QStringLiteral("Saving of ") + strClickNumber + QStringLiteral(" cancelled."));
                return HXS_ABORTED_BY_USER;
            }
        } else if (!bOwnName) {
            // mkdir() creates a single level, which is enough because the parent was just chosen
            // and found writable.
            if (!QDir(strChosen).mkdir(strClickNumber)) {
                logInfo((nOperation == OverlayDicomOperation ? QStringLiteral("Exporting ") : QStringLiteral("Saving "))
                        + strClickNumber + QStringLiteral(" failed."));
                return HXS_MKDIR_FAILED;
            }
            // Applied to a newly made folder only; an existing one keeps the permissions it has.
            hxformats::applyStandardPermissions(strClickFolder);
        }
        // For click number AB1, choosing /data gives /data/AB1/, while an export into /data/AB1
        // itself gives /data/AB1/.
        strTarget = bOwnName ? strChosen : strClickFolder + QLatin1Char('/');
        if (!hxformats::isPathInside(strTarget, strChosen))
            return HXS_BAD_PATH;
        return HXS_NO_PROBLEM;
    }
}

ESTATUS CHXSImageWindow::saveDataset()
{
    const bool bAcquired = m_pDataset->isDatasetAcquired();
    const QString strFolder = m_pDataset->getFolderPath();
    // Three cases need a folder from the user: no folder yet, data still marked as acquired, and
    // an image-math result still waiting to be saved.
    if (strFolder.isEmpty() || bAcquired
        || (m_pDataset->isImageMathResultDataset() && m_pDataset->getImageMathToBeSaved())) {
        // The acquisition folder is noted before the copy is written, and kept when the copy
        // went into it.
        const ESTATUS eStatus = saveDatasetAs();
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        m_pDataset->setImageMathToBeSaved(false);
        if (bAcquired && !strFolder.isEmpty()) {
            m_pDataset->setDatasetAcquired(false);
            // Read again because the save may have moved the dataset. With the acquisition in
            // /tmp/AB1 and the copy in /data/AB1, the old tree is removed; a copy below /tmp/AB1
            // would be deleted along with it, hence the test.
            const QString strTarget = m_pDataset->getFolderPath();
            if (!hxformats::isPathInside(strTarget, strFolder) && QDir(strFolder).exists())
                deleteFolderTree(QDir(strFolder));
        }
        return eStatus;
    }
    if (m_pDataset->isSpecUnmixResultDataset() && m_pDataset->getImageMathToBeSaved()) {
        const ESTATUS eStatus = saveDatasetAs();
        m_pDataset->setImageMathToBeSaved(false);
        return eStatus;
    }
    ImageWindowView::saveTagInfoToDataset(m_pImageView);
    const ESTATUS eStatus = m_pDataset->saveDataset();
    if (eStatus != HXS_NO_PROBLEM) {
        logInfo(savingFailedText(m_pDataset->getClickNumber()));
        return eStatus;
    }
    updateThumbnail(QString());
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSImageWindow::saveDatasetAs()
{
    QString strTarget;
    ESTATUS eStatus = chooseTargetFolder(SaveAsOperation, strTarget);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    const QString strClickNumber = m_pDataset->getClickNumber();
    if (m_pDataset->IsKineticData()) {
        CHXSSettings* pSettings = CHXPreference::getSettings();
        QString strRecent = pSettings ? pSettings->getRecentFilePath() : QString();
        if (!strRecent.endsWith(QLatin1Char('/')))
            strRecent += QLatin1Char('/');
        QString strDicomTarget;
        if (QDir(strRecent + strClickNumber).exists())
            strDicomTarget = QFileInfo(QDir::cleanPath(strRecent)).fileName().toLower() == strClickNumber.toLower()
                                 ? strRecent
                                 : strRecent + strClickNumber + QLatin1Char('/');
        // exportDicom() runs its own folder selection, so on this path the user is asked a second
        // time.
        if (strDicomTarget.isEmpty())
            return exportDicom();
        m_pDataset->overwriteGraphSection();
        m_pDataset->updateClickNumberSection();
        eStatus = m_pDataset->exportDICOM(strDicomTarget);
        if (eStatus != HXS_NO_PROBLEM) {
            logInfo(QStringLiteral("Exporting as DICOM failed"));
            return eStatus;
        }
        // Cleared only after a successful export, so a failed one does not make the dataset look
        // saved.
        m_pDataset->setModified(false);
        return HXS_NO_PROBLEM;
    }
    ImageWindowView::saveTagInfoToDataset(m_pImageView);
    eStatus = m_pDataset->saveDatasetAs(strTarget);
    if (eStatus != HXS_NO_PROBLEM) {
        logInfo(savingFailedText(strClickNumber));
        return eStatus;
    }
    updateThumbnail(QString());
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSImageWindow::exportDicom()
{
    // The events served before the folder is asked may close this window: the export then stops.
    const QPointer<CHXSImageWindow> pSelf(this);
    hxtoolkit::processEvents();
    // pSelf has to be tested first: m_pDataset is a member and cannot be read once the window is
    // gone.
    if (!pSelf || !m_pDataset)
        return HXS_ABORTED_BY_USER;
    QString strTarget;
    ESTATUS eStatus = chooseTargetFolder(ExportDicomOperation, strTarget);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    WindowBusyCursor busy(this);
    m_pDataset->overwriteGraphSection();
    m_pDataset->updateClickNumberSection();
    eStatus = m_pDataset->exportDICOM(strTarget);
    // After a successful export the thumbnail is written from the target folder only if the window
    // is not visible.
    if (eStatus != HXS_NO_PROBLEM)
        logInfo(QStringLiteral("Exporting as DICOM failed"));
    else if (!isVisible())
        updateThumbnail(strTarget);
    return eStatus;
}

ESTATUS CHXSImageWindow::overlayDicom()
{
    const QPointer<CHXSImageWindow> pSelf(this);
    hxtoolkit::processEvents();
    if (!pSelf || !m_pDataset)
        return HXS_ABORTED_BY_USER;
    // Set before the folder is asked, so the early return below also relies on the destructor to
    // restore the cursor.
    WindowBusyCursor busy(this);
    QString strTarget;
    // With /data chosen for AB1, the file becomes /data/AB1/AB1Overlay.dcm.
    ESTATUS eStatus = chooseTargetFolder(OverlayDicomOperation, strTarget);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    // The dataset keeps its own folder: a later Save must not write into the export folder.
    CDicomExporter oExporter(strTarget + m_pDataset->getClickNumber() + QStringLiteral("Overlay.dcm"), false, 0, 0);
    eStatus = oExporter.writeDicomOverlay(m_pDataset);
    if (eStatus != HXS_NO_PROBLEM)
        logInfo(QStringLiteral("Exporting as DICOM failed"));
    return eStatus;
}

// sInfo is also an output: its eImageType may be changed to overlay. The type is tested after the
// image was added, so adding a luminescent image to a set that has a photograph makes the window
// switch to the overlay.
ESTATUS CHXSImageWindow::addImageToSet(tag_snewimageinfo& sInfo)
{
    const ESTATUS eStatus = m_pDataset->addNewImage(&sInfo);
    if (eStatus != HXS_NO_PROBLEM) {
        logInfo(QStringLiteral("Addition of Image failed.."));
        return eStatus;
    }
    initUIControlStates();
    CHXSImageList* pList = m_pDataset->getImageList();
    if (pList && pList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false)
        && (pList->isPresent(HXS_IMAGE_LUMINESCENT, false) || pList->isPresent(HXS_IMAGE_XRAY, false)))
        sInfo.eImageType = HXS_IMAGE_OVERLAY;
    const int nIndex = mapTypeToIndex(sInfo.eImageType, true);
    // Indexes below 1, including a negative one, select entry 0.
    selChangedImageType(nIndex < 1 ? 0 : nIndex);
    return HXS_NO_PROBLEM;
}
