#pragma once
// Generated acquisition folders for the dataset tests: a "ClickInfo.txt" with the sections an
// instrument writes and 16-bit TIFF images, for each dataset kind, and kinetic DICOM files.
// Everything is written into a folder the caller owns (a QTemporaryDir).

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxformats/common/HXSTypes.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include "hxtest/HxTest.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace hxtest {

enum class DatasetKind { LuminescentWithPhoto, Fluorescent, Spectral, Xray, PhotoOnly };

/// One image of a generated click: its section, file, size and pixel pattern.
struct ClickImage {
    tag_eimagetype eType = HXS_IMAGE_PHOTOGRAPHIC;
    QString strFile;
    int nWidth = 32;
    int nHeight = 32;
    int nBinning = 1;
    uint16_t nBase = 100;   ///< background level of the gradient
    uint16_t nSpot = 0;     ///< value of a 3 x 3 spot in the middle (0: no spot)
    QList<QPair<QString, QString>> lstKeys; ///< extra keys of the image section
};

/// A generated click: record sections and images.
struct ClickSpec {
    QString strClickNumber;
    QString strClickInfoType = QStringLiteral("SingleClick");
    QList<ClickImage> lstImages;
    QList<QPair<QString, QString>> lstCameraKeys;
    bool bGraphControls = false; ///< write a "Graph Controls" section
};

inline QString imageSectionName(tag_eimagetype eType)
{
    static const char* const kNames[13] = {
        "photographic image", "luminescent image",    "readbias image",         "readsigma image",
        "darkcharge image",   "readbiasonly image",   "reference image",        "structure image",
        "fluorescent bkg image", "fluorescent reference image", "luminescent A image", "luminescent B image",
        "x-ray image"};
    return QString::fromLatin1(kNames[eType]);
}

/// A 16-bit image: a gradient from \a nBase and, when \a nSpot is set, a 3 x 3 spot in the middle.
inline CILImage makeImage(int nWidth, int nHeight, uint16_t nBase, uint16_t nSpot, float fBinning = 1.0f)
{
    CILImage image;
    image.InitWithType(HXS_DT_UINT16, nWidth, nHeight);
    auto* p = static_cast<uint16_t*>(image.get_data());
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            p[y * nWidth + x] = static_cast<uint16_t>(nBase + (x + 2 * y) % 50);
    if (nSpot)
        for (int y = nHeight / 2 - 1; y <= nHeight / 2 + 1; ++y)
            for (int x = nWidth / 2 - 1; x <= nWidth / 2 + 1; ++x)
                p[y * nWidth + x] = nSpot;
    image.setBinningFactor(fBinning);
    image.RefreshImageStats();
    return image;
}

inline QByteArray sectionText(const QString& strKey, const QString& strName, const QList<QPair<QString, QString>>& keys)
{
    QByteArray text = "*** " + strKey.toLatin1() + ":\t" + strName.toLatin1() + "\r\n";
    for (const auto& kv : keys)
        text += kv.first.toLatin1() + ":\t" + kv.second.toLatin1() + "\n";
    return text + "\n";
}

/// The record text of a click as an instrument writes it.
inline QByteArray clickInfoText(const ClickSpec& spec)
{
    QByteArray text = sectionText(QStringLiteral("ClickNumber"), spec.strClickNumber,
                                  {{QStringLiteral("ClickInfoType"), spec.strClickInfoType},
                                   {QStringLiteral("Helvix Version"), QStringLiteral("4.3.0")}});
    text += sectionText(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
    QList<QPair<QString, QString>> camera = {{QStringLiteral("Camera Model"), QStringLiteral("Test")}};
    camera += spec.lstCameraKeys;
    text += sectionText(QStringLiteral("Camera System Info"), QString(), camera);
    for (const ClickImage& image : spec.lstImages) {
        QList<QPair<QString, QString>> keys = {{QStringLiteral("Binning Factor"), QString::number(image.nBinning)},
                                               {QStringLiteral("Field of View"), QStringLiteral("12.5")}};
        keys += image.lstKeys;
        text += sectionText(imageSectionName(image.eType), image.strFile, keys);
    }
    if (spec.bGraphControls)
        text += sectionText(QStringLiteral("Graph Controls"), QString(),
                            {{QStringLiteral("Overlay"), QStringLiteral("Overlay")},
                             {QStringLiteral("Reversed"), QStringLiteral("1")},
                             {QStringLiteral("Color Table"), QStringLiteral("YellowHot")},
                             {QStringLiteral("ColorTableIsLog"), QStringLiteral("0")},
                             {QStringLiteral("Intensity Calibration"), QStringLiteral("counts")},
                             {QStringLiteral("Brightness"), QStringLiteral("100")},
                             {QStringLiteral("Gamma"), QStringLiteral("1.5")}});
    return text;
}

/// Writes the click folder \a strRoot/<click number>/ and returns it, ending in "/".
inline QString writeClickFolder(const QString& strRoot, const ClickSpec& spec)
{
    const QString strFolder = strRoot + QLatin1Char('/') + spec.strClickNumber + QLatin1Char('/');
    QDir().mkpath(strFolder);
    writeFile(strFolder + QStringLiteral("ClickInfo.txt"), clickInfoText(spec));
    for (const ClickImage& image : spec.lstImages) {
        const CILImage pixels = makeImage(image.nWidth, image.nHeight, image.nBase, image.nSpot, float(image.nBinning));
        pixels.saveAsTIFF(QString(strFolder + image.strFile));
    }
    return strFolder;
}

inline ClickImage luminescentImage(int nSize = 32, QList<QPair<QString, QString>> keys = {})
{
    ClickImage image;
    image.eType = HXS_IMAGE_LUMINESCENT;
    image.strFile = QStringLiteral("luminescent.TIF");
    image.nWidth = image.nHeight = nSize;
    image.nBinning = 4;
    image.nBase = 600;
    image.nSpot = 5000;
    image.lstKeys = {{QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")},
                     {QStringLiteral("f Number"), QStringLiteral("1")}};
    image.lstKeys += keys;
    return image;
}

/// \a spec with the camera's calibration coefficient for the field of view and f-number that
/// luminescentImage() records, so that its luminescent image can be had in physical units.
inline ClickSpec withCalibrationCoefficient(ClickSpec spec)
{
    spec.lstCameraKeys.append({QStringLiteral("Coef C-ccd at FOV 12.5, f1"), QStringLiteral("2")});
    return spec;
}

inline ClickImage simpleImage(tag_eimagetype eType, const QString& strFile, int nSize, uint16_t nBase)
{
    ClickImage image;
    image.eType = eType;
    image.strFile = strFile;
    image.nWidth = image.nHeight = nSize;
    image.nBase = nBase;
    return image;
}

/// The click of a kind: the images and keys that make the dataset that kind.
inline ClickSpec makeClick(DatasetKind kind, const QString& strClickNumber, int nSize = 32)
{
    ClickSpec spec;
    spec.strClickNumber = strClickNumber;
    const ClickImage photo = simpleImage(HXS_IMAGE_PHOTOGRAPHIC, QStringLiteral("photograph.TIF"), nSize, 2000);
    switch (kind) {
    case DatasetKind::LuminescentWithPhoto:
        spec.lstImages = {photo, luminescentImage(nSize, {{QStringLiteral("Filter"), QStringLiteral("Open")}}),
                          simpleImage(HXS_IMAGE_READBIAS, QStringLiteral("readbias.TIF"), nSize, 500)};
        break;
    case DatasetKind::Fluorescent:
        spec.lstImages = {photo, luminescentImage(nSize, {{QStringLiteral("Image Subtype"), QStringLiteral("Fluorescent")},
                                                          {QStringLiteral("Emission filter"), QStringLiteral("GFP")},
                                                          {QStringLiteral("Excitation filter"), QStringLiteral("DsRed")}})};
        break;
    case DatasetKind::Spectral:
        spec.lstImages = {photo, luminescentImage(nSize, {{QStringLiteral("Filter"), QStringLiteral("560nm")}})};
        break;
    case DatasetKind::Xray:
        spec.lstImages = {photo, simpleImage(HXS_IMAGE_XRAY, QStringLiteral("xray.TIF"), nSize, 3000)};
        spec.lstImages.last().lstKeys = {{QStringLiteral("2D XRay Projected Image"), QStringLiteral("Yes")}};
        break;
    case DatasetKind::PhotoOnly:
        spec.lstImages = {photo};
        break;
    }
    return spec;
}

/// A kinetic file of luminescent frames as the image window writes it: frames one by one, then
/// the acquisition record. Frame f holds 100 x (f + 1) plus a small gradient.
inline QString writeKineticFile(const QString& strPath, const QString& strClickNumber, int nWidth, int nHeight,
                                int nFrames)
{
    CDicomExporter exporter;
    exporter.initDicomFile(strPath, true, nWidth, nHeight, 0, 2);
    std::vector<unsigned short> pixels(size_t(nWidth) * size_t(nHeight));
    for (int f = 0; f < nFrames; ++f) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned short>(100 * (f + 1) + i % 7);
        exporter.addFrameToDICOM(pixels.data(), nWidth, nHeight);
    }
    ClickSpec spec;
    spec.strClickNumber = strClickNumber;
    spec.strClickInfoType = QStringLiteral("Kinetic");
    ClickImage lumin = luminescentImage(nWidth, {{QStringLiteral("Filter"), QStringLiteral("Open")}});
    lumin.nBinning = 1;
    spec.lstImages = {lumin};
    CPLClickInfo record;
    record.loadTextBuffer(QString::fromLatin1(clickInfoText(spec)));
    record.setClickNumber(strClickNumber);
    exporter.SaveClickInfo(&record);
    return strPath;
}

/// Every file of a folder (recursively) with its bytes, by relative path.
inline QMap<QString, QByteArray> folderSnapshot(const QString& strFolder)
{
    QMap<QString, QByteArray> snapshot;
    QDir dir(strFolder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        snapshot.insert(entry, readFile(dir.filePath(entry)));
    return snapshot;
}

} // namespace hxtest
