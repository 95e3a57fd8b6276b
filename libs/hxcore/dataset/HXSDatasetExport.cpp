// Export of a dataset as one DICOM file named after its click number.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxformats/common/FileBeside.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

using namespace hxdataset;

namespace {

// Copies \a strSource to \a strTarget in blocks of 4096 bytes under a modal progress dialog.
// The target is written to a temporary file and replaces an earlier file only when every byte
// was copied. 0; 7 when a file cannot be opened, a block is not written whole or the copy is
// incomplete; 57 when the user closes the dialog.
ESTATUS copyWithProgress(const QString& strSource, const QString& strTarget)
{
    QFile oSource(strSource);
    QSaveFile oTarget(strTarget);
    if (!oSource.open(QIODevice::ReadOnly) || !oTarget.open(QIODevice::WriteOnly))
        return HXS_WRITE_FAILED;
    auto pDialog = std::make_unique<CHXSProgressBar>(nullptr, nullptr, true);
    pDialog->setWindowTitle(QStringLiteral("Exporting DICOM..."));
    pDialog->show();
    const qint64 nSize = oSource.size();
    qint64 nCopied = 0;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    char block[4096];
    for (;;) {
        const qint64 nRead = oSource.read(block, sizeof(block));
        hxtoolkit::processEvents();
        if (!pDialog->isVisible()) {
            eStatus = HXS_ABORTED_BY_USER;
            break;
        }
        if (nRead <= 0) {
            eStatus = nCopied == nSize ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
            break;
        }
        if (oTarget.write(block, nRead) != nRead) {
            eStatus = HXS_WRITE_FAILED;
            break;
        }
        nCopied += nRead;
        if (nSize > 0)
            pDialog->setProgress(static_cast<int>(static_cast<float>(nCopied) * 100.0f / static_cast<float>(nSize)));
    }
    pDialog->close();
    if (eStatus == HXS_NO_PROBLEM && !hxformats::commitSaveFile(oTarget))
        eStatus = HXS_WRITE_FAILED;
    else if (eStatus != HXS_NO_PROBLEM)
        oTarget.cancelWriting();
    return eStatus;
}

} // namespace

ESTATUS CHXSDataset::exportDICOM(QString strFolder)
{
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    const QString strClickNumber = getClickNumber();
    // The click number comes from the record and names the file: one path component only.
    if (!hxformats::isSafePathComponent(strClickNumber + QStringLiteral(".dcm")))
        return HXS_INVALID_CHARACTERS;

    // A DICOM dataset exported into its own folder.
    if (QFileInfo(m_strFolderPath) == QFileInfo(strFolder) && m_eDatasetType == HXS_DATASET_DICOM) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    QStringLiteral("A dataset named \"") + strClickNumber
                                        + QStringLiteral("\" already exists in the selected folder."),
                                    QMessageBox::Ok);
        return HXS_NO_PROBLEM;
    }

    // A copy of the analysed record that carries the ROIs; the dataset's own is not changed.
    CPLClickInfo oRecords;
    const QByteArray data = m_oAnalyzedClickInfo.getClickInfoData();
    oRecords.loadTextBuffer(QString::fromLatin1(data.constData(), static_cast<int>(qstrnlen(data.constData(), data.size()))));
    m_pROIManager->saveROIData(&oRecords);

    const QString strTarget = strFolder + strClickNumber + QStringLiteral(".dcm");
    if (m_eDatasetType == HXS_DATASET_DICOM && !m_bKinetic) {
        // Another DICOM file: the reader copies it into the folder (never over another file),
        // then the copy gets the records with the ROIs.
        const QString strWritten = m_pDicomImporter->exportDataToFolder(strFolder);
        if (strWritten.isNull())
            return HXS_WRITE_FAILED;
        CDicomImporter oWritten(strWritten);
        return oWritten.updateAnalyzeClickInfo(&m_oClickInfo, &oRecords);
    }

    // A read-only file of the target's name is not replaced, as an open for writing would refuse
    // it: the writer of a dataset file tells its failed open; a kinetic copy fails with 7.
    if (hxformats::isReadOnlyFile(strTarget)) {
        if (m_eDatasetType == HXS_DATASET_DICOM)
            return HXS_WRITE_FAILED;
        postLogEntry(QStringLiteral("Unable to access(save clickinfo) DICOM file: %1").arg(strTarget), kLogError);
        return HXS_OPEN_FAILED;
    }

    // The file is made in a temporary folder beside the target and renamed over it only when it
    // is complete; a failed export leaves the target folder as it was.
    QTemporaryDir oWork(strFolder + QStringLiteral(".export-XXXXXX"));
    if (!oWork.isValid())
        return HXS_WRITE_FAILED;
    const QString strWorkFolder = oWork.path() + QLatin1Char('/');
    const QString strWork = strWorkFolder + strClickNumber + QStringLiteral(".dcm");
    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (m_eDatasetType != HXS_DATASET_DICOM) {
        // Frames from the image list, then the records.
        CDicomExporter oExporter(strWork, false, 0, 0);
        const QString strOldFolder = m_strFolderPath;
        m_strFolderPath = strWorkFolder;
        eStatus = m_pImageList->saveDcmList();
        m_strFolderPath = strOldFolder;
        if (eStatus == HXS_NO_PROBLEM)
            eStatus = oExporter.SaveClickInfo(this);
    } else {
        // A kinetic file is copied as it is. The source is the file the dataset was read from:
        // a click number that got a suffix at load names no file.
        QString strSource = m_pDicomImporter->getFileName();
        if (strSource.isEmpty())
            strSource = m_strFolderPath + strClickNumber + QStringLiteral(".dcm");
        eStatus = copyWithProgress(strSource, strWork);
    }
    // The exported file carries the ROIs.
    if (eStatus == HXS_NO_PROBLEM) {
        CDicomImporter oWritten(strWork);
        eStatus = oWritten.updateAnalyzeClickInfo(&m_oClickInfo, &oRecords);
    }
    // The exported file has the mode of the one it replaces (0644 when there was none).
    if (eStatus == HXS_NO_PROBLEM && !hxformats::replaceTarget(strWork, strTarget))
        eStatus = HXS_WRITE_FAILED;
    if (eStatus != HXS_NO_PROBLEM && m_eDatasetType == HXS_DATASET_DICOM) {
        // A kinetic copy that failed or was cancelled leaves no folder made for it: the folder
        // goes when nothing else is in it.
        oWork.remove();
        QDir().rmdir(strFolder);
    }
    return eStatus;
}
