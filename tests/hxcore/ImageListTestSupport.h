#pragma once
// Click folders for the image-list and DICOM tests, made with the dataset tests' generator
// (DatasetFixture.h), and the look-ups the image-list tests share.

#include "DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"

#include "hximage/CILImage.h"

#include "hxtest/HxTest.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace imagelisttest {

/// One image of a generated click: its kind, file name, size, base value (of the generator's
/// gradient) and the extra entries of its section; \a writeFile false leaves the file out, a
/// non-zero \a spot puts a 3 x 3 spot of that value in the middle.
struct ImageSpec {
    tag_eimagetype type;
    QString file;
    int width;
    int height;
    int base;
    std::vector<std::pair<QString, QString>> keys = {};
    bool writeFile = true;
    int spot = 0;
};

/// The generator's image for a spec's size and base value.
inline CILImage patternImage(int width, int height, int base)
{
    return hxtest::makeImage(width, height, static_cast<uint16_t>(base), 0);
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
    const CILImage image = patternImage(width, height, base);
    return pixelsOf(&image);
}

/// Writes the click folder \a root/<click number>/ with the images and appends \a extra to its
/// "ClickInfo.txt". Returns the record's path.
inline QString writeClick(const QString& root, const QString& clickNumber, const std::vector<ImageSpec>& images,
                          const QByteArray& extra = QByteArray())
{
    hxtest::ClickSpec spec;
    spec.strClickNumber = clickNumber;
    for (const ImageSpec& image : images) {
        hxtest::ClickImage click;
        click.eType = image.type;
        click.strFile = image.file;
        click.nWidth = image.width;
        click.nHeight = image.height;
        click.nBase = static_cast<uint16_t>(image.base);
        click.nSpot = static_cast<uint16_t>(image.spot);
        for (const auto& key : image.keys) {
            if (key.first == QLatin1String("Binning Factor"))
                click.nBinning = key.second.toInt();
            else
                click.lstKeys.append(qMakePair(key.first, key.second));
        }
        spec.lstImages.append(click);
    }
    const QString folder = hxtest::writeClickFolder(root, spec);
    for (const ImageSpec& image : images) {
        if (!image.writeFile)
            QFile::remove(QDir(folder).filePath(image.file));
    }
    const QString record = folder + QStringLiteral("ClickInfo.txt");
    if (!extra.isEmpty())
        hxtest::writeFile(record, hxtest::readFile(record) + extra);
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
