// Saving the images of an image list: TIFF files of a click folder and the dataset's DICOM file.

#include "dataset/HXSImageList.h"

#include "dataset/HXSDataset.h"
#include "dataset/HXSDatasetSupport_p.h"
#include "dataset/HXSDicomExporter.h"
#include "dataset/HXSImageDetails.h"

#include "hxformats/common/FileBeside.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"
#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

// Writes the image as TIFF (the image library writes a temporary file and renames it; a file
// written over keeps its mode, and a read-only one is refused). Double pixels are written as float.
bool writeTiff(CILImage* image, const QString& path, bool floatCorrected)
{
    if (!image || !image->hasData())
        return false;
    if (floatCorrected && image->getDataType() == HXS_DT_DOUBLE)
        image->ChangeType(HXS_DT_FLOAT);
    return image->saveAsTIFF(path);
}

// The name of the click folder for the blemish look-up: the last folder of the path, or the last
// two joined by "/" for a click folder inside a sequence folder.
QString clickFolderName(const QString& folder)
{
    QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    if (folder.contains(QStringLiteral("SEQ")) && parts.size() >= 2)
        return parts.at(parts.size() - 2) + QLatin1Char('/') + parts.last();
    return parts.last();
}

} // namespace

ESTATUS CHXSImageList::saveImageList(QString strFolder, bool bCorrectedOnly)
{
    if (!m_pDataset)
        return HXS_INVALID_POINTER;
    const bool saveFloat = m_pDataset->getDatasetType() != HXS_DATASET_DICOM && hxdataset::saveFloatCorrectedWanted();

    const QList<CHXSImageDetails*> records = m_lstImages;
    for (CHXSImageDetails* record : records) {
        const tag_eimagetype type = record->getImageType();
        CHXSImageDetails* source = sourceRecord(record);
        if (type <= HXS_IMAGE_XRAY && !bCorrectedOnly) {
            CPLSection* section = source->getImageInfo();
            QString fileName;
            if (section)
                section->getSectionName(&fileName, false);
            // The file name comes from the record: it must name a file of this folder.
            if (!hxformats::isSafePathComponent(fileName))
                return HXS_WRITE_FAILED;
            const QString path = hxformats::fixedNamePath(strFolder, fileName);
            CILImage* image = source->getImage();
            if (!writeTiff(image, path, false))
                return HXS_WRITE_FAILED;
            // The image in memory becomes what the file holds.
            const float binning = image->binningFactor();
            image->LoadFromTIFFFile(path, 0);
            image->setBinningFactor(binning);
        }
        if (type == HXS_IMAGE_WORKING_LUMINESCENT && saveFloat) {
            if (!writeTiff(source->getImage(),
                           hxformats::fixedNamePath(strFolder, hxdataset::kLuminFloatFile), true))
                return HXS_WRITE_FAILED;
        }
        if (type == HXS_IMAGE_PHOTOGRAPHIC && saveFloat) {
            if (!writeTiff(m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC),
                           hxformats::fixedNamePath(strFolder, hxdataset::kPhotoFloatFile), true))
                return HXS_WRITE_FAILED;
        }
    }

    if (!bCorrectedOnly) {
        const QString acquired = getHXPath(HX_PROGRAMDATA_PATH, true) + QStringLiteral("Acquired Data/") +
                                 clickFolderName(strFolder) + QLatin1Char('/');
        for (const QString& name : {QStringLiteral("Blemish.TIF"), QStringLiteral("Blemish-photo.tif")}) {
            QString source = hxformats::findFixedName(acquired, name);
            if (source.isEmpty())
                source = hxformats::findFixedName(m_pDataset->getFolderPath(), name);
            if (source.isEmpty())
                continue;
            const QString target = hxformats::fixedNamePath(strFolder, name);
            if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
                continue;
            CILImage blemish;
            if (!blemish.LoadFromTIFFFile(source))
                continue;
            if (!writeTiff(&blemish, target, false))
                return HXS_WRITE_FAILED;
        }
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSImageList::saveDcmList()
{
    if (!m_pDataset)
        return HXS_INVALID_POINTER;
    const QString clickNumber = m_pDataset->getClickNumber();
    if (!hxformats::isSafePathComponent(clickNumber + QStringLiteral(".dcm")))
        return HXS_BAD_PATH;
    const QString folder = m_pDataset->getFolderPath();
    const QString target = QDir(folder).filePath(clickNumber + QStringLiteral(".dcm"));

    // The file is written under a temporary name in the same folder and renamed when complete. A
    // read-only file of that name is not replaced: it cannot be opened for writing.
    hxformats::CFileBeside temporary(target);
    if (!temporary.isReady())
        return HXS_OPEN_FAILED;
    const QString temporaryPath = temporary.path();

    ESTATUS status = HXS_NO_PROBLEM;
    qint64 frameRows = 0, frameColumns = 0, frameSize = 0;
    std::vector<char> frame;
    {
        CDicomExporter exporter(temporaryPath, false, 0, 0);
        status = exporter.createDicomFile(m_pDataset);
        frameRows = exporter.getRows();
        frameColumns = exporter.getColumns();
        frameSize = exporter.getFrameSize();
        if (status == HXS_NO_PROBLEM) {
            QFile file(temporaryPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                status = HXS_OPEN_FAILED;
            } else {
                frame.resize(size_t(frameSize));
                // One frame per acquired image kind the header describes, in ascending kind: the
                // order of a list built from a folder, and the one a reader derives from the header.
                QList<CHXSImageDetails*> records;
                for (int t = HXS_IMAGE_PHOTOGRAPHIC; t <= HXS_IMAGE_XRAY; ++t)
                    if (CHXSImageDetails* record = getImage(tag_eimagetype(t)))
                        records.append(record);
                for (CHXSImageDetails* record : qAsConst(records)) {
                    const CILImage* image = sourceRecord(record)->getImage();
                    exporter.generatePaddedImage(frame.data(), image, image ? int(image->getHeight()) : 0,
                                                 image ? int(image->getWidth()) : 0);
                    const qint64 bytes = frameRows * frameColumns * 2;
                    if (file.write(frame.data(), bytes) != bytes) {
                        status = HXS_WRITE_FAILED;
                        break;
                    }
                }
                if (!file.flush())
                    status = HXS_WRITE_FAILED;
                file.close();
                if (file.error() != QFileDevice::NoError && status == HXS_NO_PROBLEM)
                    status = HXS_WRITE_FAILED;
            }
        }
    }
    // The new file has the mode of the one it replaces (0644 when there was none).
    if (status != HXS_NO_PROBLEM) {
        temporary.discard();
        return status;
    }
    return temporary.commit() ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}
