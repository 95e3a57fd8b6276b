// Editing a sequence: copying a browsed click in, retiring and moving clicks, the retired-click
// list, and the record sections kept in step with the members before a save.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageListManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceTextRules.h"
#include "hxcore/sequence/SequenceWindowAccess_p.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {

// Shows an arrow cursor while the box is open, so that a busy cursor does not cover it; the
// restore at the end must stay paired with the set.
void informUser(const QString& strText)
{
    CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
    CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strText, QStringLiteral("&OK"));
    CHXUtilityFns::restoreCursor();
}

/// Copies every plain file of \a strSource into the new folder \a strTarget; false (with the
/// target folder removed) when any file cannot be read or written completely.
bool copyPlainFiles(const QString& strSource, const QString& strTarget)
{
    const QDir source(strSource);
    // Hidden files are copied too, but subfolders are not entered.
    const QStringList files = source.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& strName : files) {
        QFile in(source.filePath(strName));
        // The name is appended directly, so strTarget has to end with a slash.
        QFile out(strTarget + strName);
        // The target is opened only after the source could be opened, so an unreadable source
        // leaves no empty file behind.
        bool bOk = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (bOk) {
            const QByteArray bytes = in.readAll();
            // readAll reports no failure through its result, so the error state is asked as well;
            // comparing the byte count catches a partial write.
            bOk = in.error() == QFile::NoError && out.write(bytes) == bytes.size();
        }
        // Closing flushes buffered bytes, and a failure such as a full disk may show only then, so
        // the error is read after the close.
        out.close();
        if (!bOk || out.error() != QFile::NoError) {
            postLogEntry(QStringLiteral("Copying ") + source.filePath(strName) + QStringLiteral(" failed."), 3);
            // Removes the whole folder with the files copied so far. The caller must therefore
            // pass a folder it has just created, never one with older content.
            QDir(strTarget).removeRecursively();
            return false;
        }
    }
    return true;
}

} // namespace

QString CHXSSequenceDataset::removeClickNumberSuffix(QString strClickNumber, QString& strSuffix)
{
    return hxsequence::splitClickNumberSuffix(strClickNumber, strSuffix);
}

bool CHXSSequenceDataset::copySelectedBrowsedClick(QString& strClickNumber, QString strBrowsedFolder)
{
    if (strClickNumber.isEmpty() || strBrowsedFolder.isEmpty())
        return false;
    // The number is tested against the record and the retired list before anything is created or
    // loaded, so a refusal here leaves the sequence and the disk unchanged.
    if (m_oSequenceInfo.getClickNumberList().contains(strClickNumber, Qt::CaseSensitive)) {
        informUser(strClickNumber + QStringLiteral(" is already present in the Sequence Image list."));
        return false;
    }
    if (m_lstRetiredClicks.contains(strClickNumber, Qt::CaseSensitive)) {
        informUser(strClickNumber + QStringLiteral(" is already present in the Retired Image list."));
        return false;
    }
    bool bNewNumber = false;
    // A dataset is already loaded under this number, so the copy gets a new one, written into the
    // caller's string. The new number has to pass the retired and loaded checks again, since a
    // retired click still has its folder in the sequence folder.
    if (CHXSDataset::getDataset(strClickNumber)) {
        strClickNumber = generateClickNumber(100, strClickNumber, false, false);
        bNewNumber = true;
        if (m_lstRetiredClicks.contains(strClickNumber, Qt::CaseSensitive)) {
            informUser(strClickNumber + QStringLiteral(" is already present in the Retired Clicks list."));
            return false;
        }
        if (CHXSDataset::getDataset(strClickNumber)) {
            informUser(strClickNumber + QStringLiteral(" is already present in the Sequence Clicks list."));
            return false;
        }
    }
    // Paths below are built by plain concatenation: "/data/C5" must become "/data/C5/" to give
    // "/data/C5/ClickInfo.txt".
    if (!strBrowsedFolder.endsWith(QLatin1Char('/')))
        strBrowsedFolder += QLatin1Char('/');

    QString strPath;
    const QString strSequenceFolder = m_oSequenceInfo.getSequenceInfoPath();
    // A sequence without a folder has nowhere to copy to, so the click is loaded straight from the
    // browsed folder.
    if (strSequenceFolder.isEmpty()) {
        strPath = strBrowsedFolder + QStringLiteral("ClickInfo.txt");
    } else {
        // The click number names one folder inside the sequence folder, never anything else.
        if (!hxformats::isSafePathComponent(strClickNumber)) {
            postLogEntry(QStringLiteral("Invalid click number: ") + strClickNumber, 3);
            return false;
        }
        // With the sequence folder "/seq/" and click number "C5" this gives "/seq/C5/".
        const QString strTarget = strSequenceFolder + strClickNumber + QLatin1Char('/');
        const QDir browsed(strBrowsedFolder);
        // With nothing to copy, the target folder is neither checked nor created, and the load
        // below decides the outcome.
        const bool bHasFiles = browsed.exists() && !browsed.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
        if (bHasFiles) {
            // An existing folder is refused, which also keeps the clean-up in copyPlainFiles from
            // deleting older data.
            if (QFileInfo::exists(strTarget))
                return false;
            // The containment test comes first, so no folder is made when it fails.
            if (!hxformats::isPathInside(strTarget, strSequenceFolder) || !hxformats::makeFolder(strTarget)) {
                postLogEntry(QStringLiteral("Creating folder ") + strTarget + QStringLiteral(" failed."), 3);
                return false;
            }
            if (!copyPlainFiles(strBrowsedFolder, strTarget))
                return false;
        }
        strPath = strTarget + QStringLiteral("ClickInfo.txt");
    }

    // This method owns the dataset until it joins the sequence, hence the delete when loading
    // fails.
    auto* pDataset = new CHXSDataset();
    const ESTATUS eLoad = pDataset->loadDataset(strPath, nullptr, false, false);
    if (eLoad != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Loading dataset failed..!"), 1);
        delete pDataset;
        return false;
    }
    // The copied files were written under the old number, so the new one is set after loading, and
    // before addDataset, which uses it as the key of the folder map.
    if (bNewNumber)
        pDataset->setClickNumber(strClickNumber);
    pDataset->setDatasetType(HXS_DATASET_CLICKINFO);
    // Set before addDataset, because that call emits sequencePropertyChanged and listeners should
    // find the back pointer in place.
    pDataset->setBelongsToSequence(this);
    addDataset(pDataset);
    if (QWidget* pWindow = hxsequence::sequenceWindowOf(this)) {
        hxsequence::addThumbnailImage(pWindow, pDataset);
        m_oSequenceInfo.addClickNumber(strClickNumber);
        updateLoadedDatasetList();
        emit updateOnChangeSequence();
        emit notifyRoiProWndOnAddDeletedataset();
        hxsequence::updateSequenceView(pWindow);
    }
    setModified(true);
    return true;
}

bool CHXSSequenceDataset::retireSelectedClick(QString strClickNumber, int nUnused)
{
    Q_UNUSED(nUnused)
    if (strClickNumber.isEmpty())
        return false;
    QWidget* pWindow = hxsequence::sequenceWindowOf(this);
    CHXSDataset* pDataset = getDataset(strClickNumber);
    if (!pWindow || !pDataset) {
        setModified(true);
        return false;
    }
    // Sent while the dataset is still a member with its back pointer, so receivers can still look
    // it up in the sequence.
    emit informDatasetRemoved(pDataset);
    pDataset->setBelongsToSequence(nullptr);
    removeDataset(pDataset);
    hxsequence::removeThumbnailImage(pWindow, pDataset);
    m_oSequenceInfo.removeClickNumber(strClickNumber);
    emit updateOnChangeSequence();
    hxsequence::updateSequenceView(pWindow);
    // Only a sequence with a folder can have retired clicks, since the retired list stands for
    // click data left in that folder.
    if (!m_oSequenceInfo.getSequenceInfoPath().isEmpty())
        m_lstRetiredClicks.append(strClickNumber);
    updateLoadedDatasetList();
    emit notifyRoiProWndOnAddDeletedataset();
    hxsequence::updateHideButtons(pWindow);

    // Copied now because the dataset may be deleted below. It can also differ in case from the
    // argument, as getDataset ignores case.
    const QString strMemberClick = pDataset->getClickNumber();
    QWidget* pImageWindow = hxsequence::imageWindowOf(pDataset);
    // The dataset's fate depends on its image window: without one it is deleted here, with a
    // visible one it lives on as a stand-alone dataset, and with a hidden one the window is
    // closed. The ROI manager is told before the delete.
    if (!pImageWindow) {
        if (CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager())
            pManager->onDatasetClose(strMemberClick);
        delete pDataset;
        CHXSImageListManager::getImageListManager()->removeClickImagePairFromList(HXS_IMAGE_LUMINESCENT, strMemberClick);
    } else if (pImageWindow->isVisible()) {
        // The open window keeps its dataset, which now stands on its own.
        CHXSDataset::addDataset(pDataset);
    } else {
        // Has to precede close(), because the window's close handling runs inside that call.
        pDataset->setModified(false);
        pImageWindow->close();
        CHXSImageListManager::getImageListManager()->removeClickImagePairFromList(HXS_IMAGE_LUMINESCENT, strMemberClick);
    }
    setModified(true);
    return true;
}

void CHXSSequenceDataset::setSequenceDatasetName(QString strName)
{
    // An empty name is ignored, since the name doubles as the identifier that registration and
    // lookup rely on.
    if (!strName.isEmpty())
        m_oSequenceInfo.setSeqDatasetName(strName);
}

ESTATUS CHXSSequenceDataset::addClickNumbersSection()
{
    auto* pSection = new CPLSection(PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY, QString());
    const ESTATUS eStatus = m_oSequenceInfo.addSection(pSection);
    // The record owns the section only if looking up the key returns this very pointer. In the
    // other cases, such as a failed add or another section already under the key, the new object
    // is still ours to delete.
    if (eStatus != HXS_NO_PROBLEM || m_oSequenceInfo[PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY] != pSection)
        delete pSection;
    return eStatus;
}

void CHXSSequenceDataset::createRetiredDatasetFolderNameList()
{
    m_lstRetiredClicks.clear();
    const QString strFolder = m_oSequenceInfo.getSequenceInfoPath();
    if (strFolder.isEmpty())
        return;
    const QDir folder(strFolder);
    QStringList lstCurrent;
    bool bDicom = false;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        lstCurrent.append(pDataset->getClickNumber());
        if (pDataset->getDatasetType() == HXS_DATASET_DICOM)
            bDicom = true;
    }
    // One DICOM member is enough to treat the sequence as file based: each click is then a .dcm
    // file instead of a folder, and the folder scan below is skipped.
    if (bDicom) {
        const QStringList files = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& strFile : files) {
            // Cuts four characters, the length of ".dcm", from any file name: "C7.dcm" gives "C7",
            // while "notes.text" gives "notes.", which drops out below because "notes..dcm" does
            // not exist.
            const QString strName = strFile.left(strFile.size() - 4);
            if (strName.isEmpty() || lstCurrent.contains(strName, Qt::CaseInsensitive))
                continue;
            // Files such as "C7.dcm" and "C7.txt" both lead to "C7", so the list is checked to
            // keep the name from entering twice.
            if (QFileInfo(folder.filePath(strName + QStringLiteral(".dcm"))).isFile()
                && !m_lstRetiredClicks.contains(strName))
                m_lstRetiredClicks.append(strName);
        }
        return;
    }
    const QStringList folders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& strName : folders) {
        // Case is ignored, so a folder "ab12" is not listed as retired while "AB12" is a member.
        if (lstCurrent.contains(strName, Qt::CaseInsensitive))
            continue;
        // Other subfolders are passed over; only one with a ClickInfo.txt counts as a click.
        if (QFileInfo(folder.filePath(strName + QStringLiteral("/ClickInfo.txt"))).isFile())
            m_lstRetiredClicks.append(strName);
    }
}

ESTATUS CHXSSequenceDataset::updateClickNumbersAndSequenceSection()
{
    m_bRefreshInitialClicks = true;
    updateLoadedDatasetList();
    QWidget* pWindow = hxsequence::sequenceWindowOf(this);
    if (pWindow && hxsequence::is3DSceneOnlySequence(pWindow)) {
        // A scene without images has no clicks to list, so the section is dropped instead of being
        // left empty.
        m_oSequenceInfo.removeSection(PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY);
    } else {
        CPLSection* pClicks = m_oSequenceInfo[PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY];
        if (!pClicks)
            return HXS_OUT_OF_MEMORY;
        // Numbers start at 1 and null members leave no gap: members A, null, B give "ClickNumber
        // 1" = A and "ClickNumber 2" = B.
        int n = 1;
        for (CHXSDataset* pDataset : qAsConst(m_lstDatasets))
            if (pDataset)
                pClicks->setValue(QStringLiteral("ClickNumber") + QString::asprintf(" %d", n++), pDataset->getClickNumber());
    }
    CPLSection* pSequence = m_oSequenceInfo[PLConstants::SEQUENCEINFO_KEY];
    if (!pSequence)
        return HXS_OUT_OF_MEMORY;
    // Carries a name changed through setSequenceDatasetName over to the section.
    pSequence->setSectionName(getSequenceID());
    return HXS_NO_PROBLEM;
}

void CHXSSequenceDataset::rearrangeDataset(QString strClickNumber, bool bUp)
{
    CHXSDataset* pDataset = getDataset(strClickNumber);
    const int nFrom = m_lstDatasets.indexOf(pDataset);
    if (!pDataset || nFrom < 0)
        return;
    const int nTo = bUp ? nFrom - 1 : nFrom + 1;
    // The first click cannot move up nor the last one down; such a request changes nothing and
    // emits no signal.
    if (nTo < 0 || nTo >= m_lstDatasets.count())
        return;
    m_lstDatasets.move(nFrom, nTo);
    updateLoadedDatasetList();
    if (QWidget* pWindow = hxsequence::sequenceWindowOf(this)) {
        // A move by one place equals swapping two neighbours, passed with the lower index first:
        // moving index 2 up gives 1 and 2.
        hxsequence::swapThumbnails(pWindow, std::min(nFrom, nTo), std::max(nFrom, nTo));
        hxsequence::updateSequenceView(pWindow);
    }
    emit updateOnChangeSequence();
}

void CHXSSequenceDataset::addRestoreResult(QString strKey, QString strValue)
{
    if (strKey.isEmpty() || strValue.isEmpty())
        return;
    m_oSequenceInfo.addRestoreResult(strKey, strValue);
}
