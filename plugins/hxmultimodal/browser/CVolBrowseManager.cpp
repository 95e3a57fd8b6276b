/*
 * Walks a folder tree on a worker thread and reports what it finds to a receiver through posted
 * events. The owner sets the path before starting the thread; `run` then goes through `loadData`
 * into the recursive `browseFolder`, which has `describeFolder` judge each folder by its first
 * matching file. A start and an end event enclose the scan, with progress and found folders
 * between them. The stop flag and the receiver pointer are shared by both threads and guarded by
 * `m_oMutex`; the set of visited folders belongs to the scan alone.
 */
#include "dcmtk/config/osconfig.h"

#include "browser/CVolBrowseManager.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILImage.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Handed up through each level of the recursion to end the walk; 0 means that a folder is
// finished, whether or not it held a volume.
constexpr int kAborted = 46;

/// The names a scan looks for, matched without regard to case ("*tiff" without its dot).
const QStringList& nameFilters()
{
    static const QStringList filters{QStringLiteral("*.dcm"), QStringLiteral("*.dc3"), QStringLiteral("*.tif"),
                                     QStringLiteral("*tiff")};
    return filters;
}

/// Whether \a strFolder holds a file of the fixed name \a strName, in any letter case.
bool holdsFixedName(const QString& strFolder, const QString& strName)
{
    return !hxformats::findFixedName(strFolder, strName).isEmpty();
}

bool isMonochrome(const QString& strInterpretation)
{
    // DICOM pads text values to an even length with a space, so the value is trimmed before the
    // exact comparison; "MONOCHROME2 " passes and "RGB" does not.
    const QString p = strInterpretation.trimmed().toUpper();
    return p == QLatin1String("MONOCHROME1") || p == QLatin1String("MONOCHROME2");
}

/// The Siemens rule: names made of digits alone (after ".", "dcm") are put in slice order.
void applyDigitRule(QStringList& files, const QString& strFolder)
{
    // Only the first name decides for the whole list. "1.2.840.dcm" becomes "12840" and the list
    // is sorted by position, while "IM001.dcm" keeps its letters and the list stays in name order.
    // An empty list ends here too.
    QString strFirst = files.value(0);
    strFirst.remove(QLatin1Char('.'));
    strFirst.remove(QLatin1String("dcm"));
    if (strFirst.isEmpty())
        return;
    for (const QChar c : strFirst)
        if (!c.isDigit())
            return;
    files = sortDICOMFileListByPosition(files, strFolder + QLatin1Char('/'));
}

void applyManufacturerOrder(CHXDcmImage& image, QStringList& files, const QString& strFolder)
{
    const QString strMaker = image.getTagValue(QStringLiteral("0008"), QStringLiteral("0070"));
    if (!strMaker.isEmpty() && strMaker.contains(QLatin1String("Siemens"))) {
        applyDigitRule(files, strFolder);
        return;
    }
    // The maker may be named only in the Contributing Equipment Sequence, for instance when other
    // equipment wrote the file, so its items are searched when the main tag doesn't match.
    DcmSequenceOfItems* pSequence = image.getHeaderTagSequence(0x0018, 0xA001);
    if (!pSequence)
        return;
    for (unsigned long i = 0; i < pSequence->card(); ++i) {
        DcmItem* pItem = pSequence->getItem(i);
        OFString value;
        if (pItem && pItem->findAndGetOFString(DCM_Manufacturer, value).good()) {
            const QString strItemMaker = QString::fromLatin1(value.c_str());
            if (!strItemMaker.isEmpty() && strItemMaker.contains(QLatin1String("Siemens")))
                applyDigitRule(files, strFolder);
        }
    }
}

} // namespace

CVolBrowseManager::CVolBrowseManager(QObject* pReceiver)
    : m_pReceiver(pReceiver), m_lstNameFilters(nameFilters())
{
    hxtoolkit::publishWorkerEnd(*this);
}

// Stopping and waiting is the owner's part, before it destroys the manager.
CVolBrowseManager::~CVolBrowseManager() = default;

// Call it only while the thread is not running: the path is written without the mutex, and `run`
// reads it without one.
void CVolBrowseManager::setBrowseData(const QString& strPath, bool)
{
    m_strBrowsePath = strPath;
    // Cleared here, before the thread starts, so that a stop asked for while it starts is kept.
    const std::lock_guard<std::mutex> lock(m_oMutex);
    m_bAbort = false;
}

// Returns at once and only leaves a request. `browseFolder` looks at it on entering a folder, so
// the folder being described is still finished and posted.
void CVolBrowseManager::requestStop()
{
    const std::lock_guard<std::mutex> lock(m_oMutex);
    m_bAbort = true;
}

bool CVolBrowseManager::isStopRequested()
{
    const std::lock_guard<std::mutex> lock(m_oMutex);
    return m_bAbort;
}

// `post` holds the same mutex while it delivers, so this waits for a delivery under way; once it
// returns, no further event goes to the old receiver.
void CVolBrowseManager::releaseReceiver()
{
    const std::lock_guard<std::mutex> lock(m_oMutex);
    m_pReceiver = nullptr;
}

// Takes ownership of the event in either case. The lock covers both the test and the delivery, so
// the receiver can't be released between them.
void CVolBrowseManager::post(QEvent* pEvent)
{
    const std::lock_guard<std::mutex> lock(m_oMutex);
    if (m_pReceiver) {
        hxtoolkit::postHandedOver(m_pReceiver, pEvent);
        return;
    }
    // With no receiver the event goes here, a listed folder's record with it.
    delete pEvent;
}

void CVolBrowseManager::run()
{
    loadData(m_strBrowsePath, false);
}

int CVolBrowseManager::loadData(const QString& strPath, bool)
{
    post(new CVolBrowseStartEvent(QStringLiteral("Searching...")));
    // Without this a second scan with the same manager would find its folders already visited and
    // list nothing.
    m_setVisited.clear();
    const int nStatus = browseFolder(strPath);
    // Sent after an aborted scan as well, so a receiver waiting for the end is not left waiting;
    // the text is empty when no stop was asked for.
    post(new CVolBrowseEndEvent(isStopRequested() ? QStringLiteral("Browsing aborted. ") : QString()));
    return nStatus;
}

// Opens only the first matching file and lets it speak for the folder, which keeps a scan of long
// series short. Returns a new record that the caller owns, or null when the folder is not to be
// listed.
CVolBrowserInfo* CVolBrowseManager::describeFolder(const QString& strPath)
{
    const QDir dir(strPath);
    const QStringList files = dir.entryList(nameFilters(), QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return nullptr;
    const QString strFirst = strPath + QLatin1Char('/') + files.first();
    CVolBrowserInfo info;
    info.m_lstFiles = files;
    int nSlices = 1;
    if (CILImage::canInitFromFile(strFirst)) {
        // The TIFF images of an acquisition or sequence belong to the optical data.
        if (holdsFixedName(strPath, PLConstants::SEQUENCEINFO_FILENAME) ||
            holdsFixedName(strPath, PLConstants::CLICKINFO_FILENAME))
            return nullptr;
        CILImage image;
        image.LoadFromTIFFFile(strFirst, 0);
        // Several files count as one slice each, a single file by its pages: 120 files give 120,
        // one file of 40 pages gives 40.
        nSlices = files.size() > 1 ? files.size() : image.getImageCount();
        info.m_strType = QStringLiteral("TIFF");
        info.m_strDataType = QStringLiteral("%1-bit").arg(CILImageBase::get_reqsizefortype(image.getDataType()) * 8);
        info.m_strDimension = QStringLiteral("%1 x %2").arg(image.getWidth()).arg(image.getHeight());
    } else {
        // A dataset this program exported is an acquisition, not volume data.
        CDicomImporter importer;
        if (importer.initDicomImporter(strFirst) == 0 && importer.isDicom(true))
            return nullptr;
        const bool bImage = CHXDcmImage::isDICOM(strFirst);
        if (!bImage && !CDicomReader::isDicom(strFirst))
            return nullptr;
        if (bImage) {
            CHXDcmImage image;
            if (!image.LoadFromDICOMFile(strFirst) || !isMonochrome(image.getPhotometricInterpretation()))
                return nullptr;
            nSlices = files.size() > 1 ? files.size() : image.getFrameCount();
            info.m_strDataType = QStringLiteral("%1-bit").arg(image.getActualDepth());
            info.m_strModality = image.getTagValue(QStringLiteral("0008"), QStringLiteral("0060"));
            info.m_strDimension = QStringLiteral("%1 x %2").arg(image.getWidth()).arg(image.getHeight());
            info.m_strPixelSpacing = image.getTagValue(QStringLiteral("0028"), QStringLiteral("0030"));
            const QString strBetween = image.getTagValue(QStringLiteral("0018"), QStringLiteral("0088"));
            const QString strThickness = image.getTagValue(QStringLiteral("0018"), QStringLiteral("0050"));
            // Takes Spacing Between Slices, then Slice Thickness, then the pixel spacing. With no
            // spacing given and a thickness of "5" the row shows "5". The test is for null, so a
            // value that is empty but not null is kept.
            info.m_strSliceSpacing = !strBetween.isNull() ? strBetween
                                                          : (!strThickness.isNull() ? strThickness : info.m_strPixelSpacing);
            // Reorders only the record's own list; the first file, already read, and the counts
            // taken from `files` stay as they are.
            applyManufacturerOrder(image, info.m_lstFiles, strPath);
        } else {
            CDicomReader reader;
            if (reader.initDicomImporter(strFirst) != 0 || reader.loadEntireDicomInfo() != 0 ||
                !reader.getPhotometricInterpretation().contains(QLatin1String("Monochrome"), Qt::CaseInsensitive))
                return nullptr;
            nSlices = files.size() > 1 ? files.size() : reader.getTotalFrames();
            info.m_strDataType = QStringLiteral("%1-bit").arg(reader.getBitsPerPixel());
            info.m_strModality = reader.getModalityName();
            info.m_strDimension = QStringLiteral("%1 x %2").arg(reader.getColumns()).arg(reader.getRows());
            const QPair<double, double> spacing = reader.getPixelSpacing();
            // Joined with a backslash as in the DICOM tag, so that both ways of reading give the
            // column the same form, such as "0.5\0.5".
            info.m_strPixelSpacing = QStringLiteral("%1\\%2").arg(spacing.first).arg(spacing.second);
            const float fBetween = reader.getSliceSpacing();
            info.m_strSliceSpacing = QStringLiteral("%1").arg(double(fBetween > 0 ? fBetween : reader.getSliceThickness()));
        }
        info.m_strType = QStringLiteral("DICOM");
    }

    const QFileInfo folder(strPath);
    info.m_strFolderPath = strPath;
    info.m_strName = folder.fileName();
    QDir parent(folder.absoluteFilePath());
    // Fails at the root of the file system, and the parent path then stays empty.
    if (parent.cdUp()) {
        info.m_strParentPath = parent.absolutePath();
        if (holdsFixedName(info.m_strParentPath, PLConstants::SEQUENCEINFO_FILENAME) &&
            info.m_strName.compare(QLatin1String("CT Data"), Qt::CaseInsensitive) == 0) {
            // Every such folder has the same name, so the row takes the sequence's name instead:
            // "Scan7/CT Data" is listed as "Scan7", while the folder path still points to the
            // data.
            info.m_bCTData = true;
            info.m_strName = QFileInfo(parent.absolutePath()).fileName();
        }
    }
    info.m_strSlices = QString::number(nSlices);
    info.m_nFileCount = files.size();
    // Copied to the heap only now, so the early returns above have nothing to free.
    return new CVolBrowserInfo(info);
}

int CVolBrowseManager::browseFolder(const QString& strPath)
{
    if (isStopRequested())
        return kAborted;
    // Linked folders are walked like any other; a folder reached a second time (a link back up
    // the tree, or to a folder already walked) is not walked again, which ends link loops.
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    // The canonical path is empty for a folder that doesn't exist any more; storing that would
    // make unrelated folders look visited.
    if (!strCanonical.isEmpty()) {
        if (m_setVisited.contains(strCanonical))
            return 0;
        m_setVisited.insert(strCanonical);
    }
    // Posted before the folder is described, since opening its first file can take a while and the
    // receiver should already show the path.
    auto* pProgress = new CVolBrowseProgressEvent();
    pProgress->setProgressStatus(strPath, 1, 1);
    post(pProgress);
    QThread::msleep(0);
    if (CVolBrowserInfo* pInfo = describeFolder(strPath))
        post(new CVolBrowseOneFileCompltdEvent(pInfo));
    // Depth first, each folder's own listing before its sub-folders, linked ones included.
    const QStringList folders = QDir(strPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // An abort in a sub-folder returns at once, so no sibling is entered on the way back up.
    for (const QString& strFolder : folders)
        if (browseFolder(strPath + QLatin1Char('/') + strFolder) == kAborted)
            return kAborted;
    return 0;
}
