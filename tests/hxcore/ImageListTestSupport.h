#pragma once
// Small acquisition folders for the image-list and DICOM tests: an acquisition record with one
// section per image and 16-bit TIFF images whose pixels follow a known pattern.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hximage/CILImage.h"

#include "hxtest/HxTest.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace imagelisttest {

/// One image of a generated click: its kind, file name, size, first pixel value and the extra
/// entries of its section ("key", "value" pairs).
struct ImageSpec {
    tag_eimagetype type;
    QString file;
    int width;
    int height;
    int base;
    std::vector<std::pair<QString, QString>> keys = {};
    bool writeFile = true;
};

/// Pixel (x, y) of a generated image: base + y * width + x.
inline CILImage patternImage(int width, int height, int base)
{
    CILImage image;
    image.InitWithType(HXS_DT_UINT16, width, height);
    auto* p = static_cast<unsigned short*>(image.get_data());
    for (int i = 0; i < width * height; ++i)
        p[i] = static_cast<unsigned short>(base + i);
    image.RefreshImageStats();
    return image;
}

inline std::vector<unsigned short> pixelsOf(const CILImage* image)
{
    if (!image || !image->hasData())
        return {};
    std::vector<unsigned short> out;
    for (long y = 0; y < image->getHeight(); ++y)
        for (long x = 0; x < image->getWidth(); ++x) {
            unsigned short v = 0;
            image->getValue(y, x, v);
            out.push_back(v);
        }
    return out;
}

inline std::vector<unsigned short> patternPixels(int width, int height, int base)
{
    CILImage image = patternImage(width, height, base);
    return pixelsOf(&image);
}

/// Writes "ClickInfo.txt" and the images into \a folder (made when missing); \a extra is appended
/// to the record text as it stands. Returns the record's path.
inline QString writeClick(const QString& folder, const QString& clickNumber, const std::vector<ImageSpec>& images,
                          const QByteArray& extra = QByteArray())
{
    QDir().mkpath(folder);
    QByteArray text = "*** ClickNumber:\t" + clickNumber.toLatin1() + "\nClickInfoType:\tSingleClick\n\n";
    for (const ImageSpec& spec : images) {
        text += "*** " + HXSGlobalConstants::g_strImageSections[spec.type].toLatin1() + ":\t" + spec.file.toLatin1() +
                "\n";
        for (const auto& key : spec.keys)
            text += key.first.toLatin1() + ":\t" + key.second.toLatin1() + "\n";
        text += "\n";
        if (spec.writeFile) {
            CILImage image = patternImage(spec.width, spec.height, spec.base);
            image.saveAsTIFF(QFile::encodeName(QDir(folder).filePath(spec.file)).constData());
        }
    }
    text += extra;
    const QString record = QDir(folder).filePath(QStringLiteral("ClickInfo.txt"));
    hxtest::writeFile(record, text);
    return record;
}

/// A dataset loaded from a record (or DICOM file) path; null when the load fails, with the
/// status in \a status.
inline std::unique_ptr<CHXSDataset> loadDataset(const QString& path, ESTATUS* status = nullptr)
{
    auto dataset = std::make_unique<CHXSDataset>();
    const ESTATUS result = dataset->loadDataset(path, nullptr, false, false);
    if (status)
        *status = result;
    if (result != HXS_NO_PROBLEM)
        dataset.reset();
    return dataset;
}

inline CILImage* imageOf(CHXSDataset* dataset, tag_eimagetype type)
{
    CHXSImageDetails* details = dataset ? dataset->getImageList()->getImage(type) : nullptr;
    return details ? details->getImage() : nullptr;
}

/// The entries of a folder, sorted.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace imagelisttest
