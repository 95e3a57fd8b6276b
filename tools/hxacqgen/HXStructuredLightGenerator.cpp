/*
 * Computes a dome scene analytically and stores it as three 16-bit TIFFs plus the tab-separated
 * text records that describe them. The sequence writer calls the acquisition writer, which renders
 * each picture pixel by pixel through pixelValue. Pictures and record draw on the same spec, pixel
 * size and dome height, so a change to one of these formulas must keep both in step. No state is
 * held between calls, and an empty string reports failure up the chain.
 */
#include "HXStructuredLightGenerator.h"

#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hxacqgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kCcdPixels = 2048.0;

QByteArray line(const char* pszKey, const QString& strValue)
{
    return QByteArray(pszKey) + ":\t" + strValue.toLatin1() + "\r\n";
}

// Ten significant digits in the C locale, so the decimal separator is a point on every machine.
QString number(double d)
{
    return QString::number(d, 'g', 10);
}

/// The centre of pixel \a nPixel (column or row) in millimetres from the image centre: the
/// pixel spans [p, p + 1) from the image's edge.
double offsetOf(int nPixel, int nSize, double dPixel)
{
    // The integer half-size puts the centre between two pixels of an even image: with 512 pixels,
    // 255 gives -0.5 and 256 gives +0.5 pixel sizes.
    return (nPixel + 0.5 - nSize / 2) * dPixel;
}

enum class Picture { Photograph, Reference, Structure };

double pixelValue(const StructuredLightSpec& o, Picture ePicture, int x, int y)
{
    const double S = structuredLightPixel(o);
    const double h = domeHeight(o, offsetOf(x, o.nSize, S), offsetOf(y, o.nSize, S));
    if (ePicture == Picture::Photograph)
        return h > 0 ? 3000.0 + 100.0 * h : 300.0;
    // The phase counts from row 0, not from the image centre. With the default spec a fringe
    // repeats every 1 / (0.4 x 0.2441) = 10.24 rows.
    const double dCarrier = kTwoPi * o.dFrequency * S * y;
    double dShift = 0.0;
    if (ePicture == Picture::Structure) {
        // The subject size is in centimetres and the other lengths in millimetres, hence the
        // factor 10. A non-zero size also shifts the fringes on the bare stage, where h is 0.
        const double L = o.dStage, B = o.dBigL, D = o.dSeparation, e = -10.0 * o.dSubjectSizeCm;
        const double K = 1.0 - L / B;
        const double t = (o.nSize / 2 - y) * S;
        // Near the default apex t is 0 and h about 8, so the shift is 8 x 0.4 x 90.8 / 292 = 0.995
        // of a fringe. The height h + e must stay below L, or the divisor reaches zero.
        dShift = (h + e) * kTwoPi * o.dFrequency * (K * t + D) / (L - h - e);
    }
    return 2000.0 + 1500.0 * std::cos(dCarrier + dShift);
}

bool writeImage(const QString& strPath, const StructuredLightSpec& oSpec, Picture ePicture)
{
    CILImage oImage;
    if (!oImage.InitWithType(HXS_DT_UINT16, oSpec.nSize, oSpec.nSize))
        return false;
    auto* pPixels = static_cast<uint16_t*>(oImage.get_data());
    // Rounding and clamping come before the cast, because converting an out-of-range double to
    // uint16_t is undefined.
    for (int y = 0; y < oSpec.nSize; ++y)
        for (int x = 0; x < oSpec.nSize; ++x)
            pPixels[y * oSpec.nSize + x] =
                static_cast<uint16_t>(std::min(65535.0, std::max(0.0, std::round(pixelValue(oSpec, ePicture, x, y)))));
    // The pixels were written straight into the buffer, so the statistics are refreshed before
    // saving.
    oImage.RefreshImageStats();
    return oImage.saveAsTIFF(QFile::encodeName(strPath).constData());
}

bool writeBytes(const QString& strPath, const QByteArray& oBytes)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves no truncated record
    // behind.
    QSaveFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(oBytes) == oBytes.size() && oFile.commit();
}

QByteArray recordText(const StructuredLightSpec& o)
{
    const QString strFov = number(o.dFovCm);
    QByteArray oText = "*** ClickNumber:\t" + o.strClickNumber.toLatin1() + "\r\n";
    oText += line("ClickInfoType", QStringLiteral("SingleClick")) + line("Helvix Version", QStringLiteral("4.8.4")) + "\r\n";
    oText += "*** User Input:\t\r\n" + line("User ID", QStringLiteral("ABC")) + "\r\n";
    oText += "*** Camera System Info:\t\r\n";
    oText += line("Camera Model", QStringLiteral("Generated")) + line("Camera CCD Type", QStringLiteral("DZ936R"));
    oText += line("Shelf Position B FOV", strFov) + line("Shelf Position B FF5 f/1 Coefs", QStringLiteral("1,0,0,0,0,0"));
    oText += line("Read Bias Lower Limit", QStringLiteral("50")) + line("Read Bias Upper Limit", QStringLiteral("200"));
    oText += line("Projector-Optical Axis Separation", number(o.dSeparation));
    oText += line("Structured Light Frequency B 1", number(o.dFrequency));
    oText += line("Shelf Position B Galvo Distance", number(o.dStage));
    oText += line("Structured Light Big L B", number(o.dBigL)) + "\r\n";
    oText += "*** photographic image:\tphotograph.tif\r\n";
    oText += line("Binning Factor", QStringLiteral("1")) + line("Field of View", strFov) + "\r\n";
    const QString strBinning = QString::number(o.nBinning);
    oText += "*** reference image:\treference.tif\r\n";
    oText += line("Binning Factor", strBinning) + line("Field of View", strFov) + "\r\n";
    oText += "*** structure image:\tstructure.tif\r\n";
    oText += line("Binning Factor", strBinning) + line("Field of View", strFov);
    oText += line("Subject size", number(o.dSubjectSizeCm)) + line("Structure frequency", QStringLiteral("1"));
    // The reference pixel nSize / 2 has its centre half a pixel from the dome's axis in both
    // directions, so the height is taken there and comes out slightly below dDomeHeight.
    const double dApex = structuredLightPixel(o) * 0.5;
    oText += line("Height Reference", number(domeHeight(o, dApex, dApex)) + QLatin1Char(','));
    oText += line("Height Reference Pixel X", QString::number(o.nSize / 2) + QLatin1Char(','));
    oText += line("Height Reference Pixel Y", QString::number(o.nSize / 2) + QLatin1Char(','));
    oText += line("Subject Type", QStringLiteral("Phantom-DQW")) + "\r\n";
    return oText;
}

} // namespace

double structuredLightPixel(const StructuredLightSpec& oSpec)
{
    // With the defaults, 12.5 x 10 / 2048 x 4 = 0.2441 mm, and 512 such pixels span the 125 mm
    // field. nSize does not enter here, so it has to be chosen to match the binning.
    return oSpec.dFovCm * 10.0 / kCcdPixels * oSpec.nBinning;
}

double domeHeight(const StructuredLightSpec& oSpec, double dX, double dY)
{
    // Squared distance scaled by the half-axes, which must not be zero. At (12, 0) with the
    // defaults r is 0.36 and the height 8 x 0.8 = 6.4 mm; testing r < 1 keeps the root real.
    const double r = (dX / oSpec.dDomeX) * (dX / oSpec.dDomeX) + (dY / oSpec.dDomeY) * (dY / oSpec.dDomeY);
    return r < 1.0 ? oSpec.dDomeHeight * std::sqrt(1.0 - r) : 0.0;
}

QString writeStructuredLightAcquisition(const QString& strParent, const StructuredLightSpec& oSpec)
{
    const QString strFolder = strParent + QLatin1Char('/') + oSpec.strClickNumber;
    // The chain stops at the first failure, and files already written stay in the folder.
    if (!QDir().mkpath(strFolder) || !writeBytes(strFolder + QStringLiteral("/ClickInfo.txt"), recordText(oSpec))
        || !writeImage(strFolder + QStringLiteral("/photograph.tif"), oSpec, Picture::Photograph)
        || !writeImage(strFolder + QStringLiteral("/reference.tif"), oSpec, Picture::Reference)
        || !writeImage(strFolder + QStringLiteral("/structure.tif"), oSpec, Picture::Structure))
        return QString();
    return strFolder;
}

QString writeStructuredLightSequence(const QString& strParent, const QString& strName, const StructuredLightSpec& oSpec)
{
    const QString strFolder = strParent + QLatin1Char('/') + strName;
    if (!QDir().mkpath(strFolder) || writeStructuredLightAcquisition(strFolder, oSpec).isEmpty())
        return QString();
    // The sequence record is written only after the acquisition succeeded, and its click number
    // equals the name of the subfolder.
    QByteArray oText = "*** Sequence:\t" + strName.toLatin1() + "\r\n\r\n";
    oText += "*** ClickNumbers:\t\r\n" + line("ClickNumber 1", oSpec.strClickNumber) + "\r\n";
    oText += "*** User Input:\t\r\n" + line("User ID", QStringLiteral("ABC")) + "\r\n";
    if (!writeBytes(strFolder + QStringLiteral("/SequenceInfo.txt"), oText))
        return QString();
    return strFolder;
}

} // namespace hxacqgen
