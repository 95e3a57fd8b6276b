/*
 * Finds volumes by walking a folder tree breadth first and sorting each folder's files into DICOM
 * series, multi-frame DICOM files and TIFF volumes. One entry list is passed through the whole
 * walk and grows folder by folder, while the grouping of series starts afresh in each folder. The
 * abort flag is polled between folders and between files, and whatever was gathered by then is
 * returned.
 */
#include "browser/VolumeFolderScan.h"

#include "hxdicom/image/CHXDcmImage.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILImage.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

QString SVolumeEntry::label() const
{
    // Indexed by the Kind value, so the texts must stay in the order of that enum.
    static const char* const kKinds[] = {"DICOM", "DICOM (multi-frame)", "TIFF", "TIFF (multi-page)"};
    // A volume held in a single file is named after the file, any other after its folder. value(0)
    // yields an empty string for an empty file list instead of failing.
    const QString name = eKind == DicomMultiFrame || eKind == TiffMultiPage ? QFileInfo(lstFiles.value(0)).fileName()
                                                                           : QFileInfo(strFolder).fileName();
    return QStringLiteral("%1  %2  (%3 images)").arg(QLatin1String(kKinds[eKind]), name).arg(nFrames);
}

namespace volumescan {

bool isTiffName(const QString& name)
{
    return name.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive);
}

bool isCTDataFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.fileName().compare(QLatin1String("CT Data"), Qt::CaseInsensitive) != 0)
        return false;
    // The name alone is not enough: the sequence record file must lie beside the folder, in its
    // parent.
    return QFileInfo(info.absoluteDir().absolutePath() + QLatin1Char('/') + PLConstants::SEQUENCEINFO_FILENAME).isFile();
}

namespace {

void scanOne(const QString& folder, QVector<SVolumeEntry>& entries, const std::atomic_bool& abort)
{
    const QDir dir(folder);
    // Sorting by name here is what puts each entry's file list in name order.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    const bool ctData = isCTDataFolder(folder);
    QStringList tiffs;
    // DICOM series by their series UID, in the order first seen.
    QMap<QString, int> seriesIndex;
    for (const QFileInfo& file : files) {
        // Returning here skips the TIFF step below, so an aborted folder keeps its DICOM entries
        // so far, a series perhaps with part of its files, but adds no TIFF entry.
        if (abort)
            return;
        const QString path = file.absoluteFilePath();
        if (isTiffName(file.fileName())) {
            if (CILImage::canInitFromFile(path))
                tiffs.append(path);
            // A file with a TIFF name is never tried as DICOM, even when it cannot be read as
            // TIFF.
            continue;
        }
        if (!CHXDcmImage::isDICOM(path))
            continue;
        CHXDcmImage image;
        if (!image.LoadFromDICOMFile(path))
            continue;
        const QString photometric = image.getPhotometricInterpretation().trimmed().toUpper();
        // Only greyscale images count; colour ones are left out.
        if (photometric != QLatin1String("MONOCHROME1") && photometric != QLatin1String("MONOCHROME2"))
            continue;
        // A file with several frames is a volume by itself and never joins a series.
        if (image.getFrameCount() >= 2) {
            SVolumeEntry entry;
            entry.eKind = SVolumeEntry::DicomMultiFrame;
            entry.strFolder = folder;
            entry.lstFiles = QStringList{path};
            entry.nFrames = image.getFrameCount();
            entry.bCTDataFolder = ctData;
            entries.append(entry);
            continue;
        }
        // The image size is part of the key, so images of one series with different sizes become
        // separate volumes: "1.2.3|512x512" and "1.2.3|256x256" give two entries.
        const QString uid = image.getTagValue(QStringLiteral("0020"), QStringLiteral("000E")) + QLatin1Char('|') +
                            QString::number(image.getWidth()) + QLatin1Char('x') + QString::number(image.getHeight());
        auto it = seriesIndex.find(uid);
        if (it == seriesIndex.end()) {
            SVolumeEntry entry;
            entry.eKind = SVolumeEntry::DicomSeries;
            entry.strFolder = folder;
            entry.bCTDataFolder = ctData;
            entries.append(entry);
            // The map holds positions rather than pointers, because appending to the vector may
            // move its elements. Positions count from the start of the whole scan's list, not from
            // this folder's first entry.
            it = seriesIndex.insert(uid, entries.size() - 1);
        }
        SVolumeEntry& entry = entries[it.value()];
        entry.lstFiles.append(path);
        entry.nFrames = entry.lstFiles.size();
    }
    // Two or more TIFF files form one stack, each counted as one slice. A lone file is a volume
    // only with at least two pages and no colour.
    if (tiffs.size() >= 2) {
        SVolumeEntry entry;
        entry.eKind = SVolumeEntry::TiffStack;
        entry.strFolder = folder;
        entry.lstFiles = tiffs;
        entry.nFrames = tiffs.size();
        entry.bCTDataFolder = ctData;
        entries.append(entry);
    } else if (tiffs.size() == 1) {
        CILImage image;
        if (image.LoadFromTIFFFile(tiffs.first(), 0) && image.getImageCount() >= 2 && !image.isColorImage()) {
            SVolumeEntry entry;
            entry.eKind = SVolumeEntry::TiffMultiPage;
            entry.strFolder = folder;
            entry.lstFiles = tiffs;
            entry.nFrames = image.getImageCount();
            entry.bCTDataFolder = ctData;
            entries.append(entry);
        }
    }
}

} // namespace

QVector<SVolumeEntry> scanFolder(const QString& folder, const std::atomic_bool& abort,
                                 const std::function<void(const QString&)>& progress, int nMaxDepth)
{
    QVector<SVolumeEntry> entries;
    QSet<QString> visited;
    struct Pending {
        QString path;
        int depth;
    };
    // The root has depth 0. With a limit of 1, the root and its direct sub-folders are scanned,
    // but nothing deeper.
    QVector<Pending> pending{{QFileInfo(folder).absoluteFilePath(), 0}};
    while (!pending.isEmpty() && !abort) {
        const Pending next = pending.takeFirst();
        const QString canonical = QFileInfo(next.path).canonicalFilePath();
        // The canonical path is empty for a folder that does not exist, for instance one removed
        // since it was queued.
        if (canonical.isEmpty() || visited.contains(canonical))
            continue;
        visited.insert(canonical);
        // Runs on the caller's thread, before the folder's files are opened; an empty function is
        // skipped.
        if (progress)
            progress(next.path);
        scanOne(next.path, entries, abort);
        if (next.depth >= nMaxDepth)
            continue;
        const QFileInfoList subfolders =
            QDir(next.path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        // Taking from the front and adding at the back visits all folders of one level before the
        // next.
        for (const QFileInfo& sub : subfolders)
            pending.append(Pending{sub.absoluteFilePath(), next.depth + 1});
    }
    return entries;
}

} // namespace volumescan
