/*
 * Builds synthetic acquisitions from a spec: a text record assembled from sections, and pictures
 * computed pixel by pixel from formulas. The single acquisition is the base unit, writing its
 * record first and then its images; a sequence writes one such folder per spec and then its own
 * record, and a multi-view sequence only derives the specs for that. Kinetic acquisitions reuse
 * the record sections and the spot formula but put everything into one DICOM file. The record and
 * the pictures are produced separately from the same spec and constants, so a change to a file
 * name, flag or level has to be made on both sides. Failures come back as an empty string, and
 * files written before the failure stay on disk.
 */
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace hxacqgen {

namespace {

using KeyList = QList<QPair<QString, QString>>;

constexpr double kPi = 3.14159265358979323846;

// A section is a "*** key:" line with a tab and the name, then one "key:", tab, value line per
// entry, closed by a blank line. Entries keep the list's order and duplicates are not merged, so
// callers replace values in the list beforehand. Text is stored as Latin-1; characters outside it
// are lost.
QByteArray section(const QString& strKey, const QString& strName, const KeyList& lstKeys)
{
    QByteArray oText = "*** " + strKey.toLatin1() + ":\t" + strName.toLatin1() + "\r\n";
    for (const auto& oKey : lstKeys)
        oText += oKey.first.toLatin1() + ":\t" + oKey.second.toLatin1() + "\r\n";
    return oText + "\r\n";
}

// QSaveFile writes to a temporary file and moves it into place on commit. An early return discards
// the temporary file, so an existing file at the path is never left half overwritten.
bool writeBytes(const QString& strPath, const QByteArray& oBytes)
{
    QSaveFile oFile(strPath);
    // write returns the number of bytes taken, or -1 on an error; comparing with the full size
    // catches a short write too.
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(oBytes) != oBytes.size())
        return false;
    return oFile.commit();
}

/// The pictures an acquisition folder holds.
enum class Picture { Photograph, Luminescent, ReadBias, ReadBiasOnly, FluorescentReference };

// Returns the value unclamped and unrounded; the callers bring it into the 16-bit range. Only the
// luminescent picture uses dSpot.
double pixelValue(Picture ePicture, int x, int y, int nSize, double dSpot)
{
    // With an even size the centre falls between pixels: 31.5 for 64 pixels, which keeps the round
    // shapes symmetric.
    const double dCentre = (nSize - 1) / 2.0;
    const double dDistance = std::hypot(x - dCentre, y - dCentre);
    switch (ePicture) {
    case Picture::Photograph:
        // At 64 pixels the gradient runs from 800 at the left edge to 1052 at the right, and
        // pixels closer than 22.4 to the centre get 2500 more.
        return 800.0 + 4.0 * x + (dDistance < nSize * 0.35 ? 2500.0 : 0.0);
    case Picture::Luminescent: {
        const double dRadius = nSize * 0.12;
        // The spot falls linearly from full brightness at the centre to half at the rim, then
        // drops to the bare read bias. With dSpot 9000 that is about 9100 in the middle and 4600
        // just inside the rim.
        return kReadBias + (dDistance < dRadius ? dSpot * (1.0 - 0.5 * dDistance / dRadius) : 0.0);
    }
    case Picture::ReadBias:
        // The remainder is 0 to 4, so values run from 98 to 102 in a fixed pattern. Five
        // neighbouring pixels of a row hold each offset once and average exactly the read bias,
        // and repeated runs give the same picture.
        return kReadBias + ((x * 7 + y * 13) % 5) - 2;
    case Picture::ReadBiasOnly:
        // The bias of the luminescent image, held times the data multiplier.
        return kReadBias * kBackgroundMultiplier;
    case Picture::FluorescentReference:
        // The excitation light over the stage: brightest in the middle.
        return 20000.0 - 40.0 * dDistance;
    }
    // Every enumerator returns above; this line only gives a defined result for a value outside
    // the enum.
    return 0.0;
}

/// The light of a well-plate picture above the read bias at pixel (x, y): one round well of even
/// light in the middle of each cell of the plate type's grid (see plateRows), the wells of column
/// k k + 1 times as bright as those of the first column. Every well has the same pixels around its
/// centre, so the wells' sums keep the columns' ratios exactly, also after the cosmic-ray filter
/// (which takes the same few rim pixels of every well).
double plateValue(int x, int y, int nSize, int nColumns)
{
    const int nRows = plateRows(nColumns);
    // For 240 pixels and 12 columns the grid spans 192 pixels starting at 24, with cells 16 wide
    // and, for 8 rows, 24 high.
    const double dCellWidth = kPlateGridShare * nSize / nColumns, dCellHeight = kPlateGridShare * nSize / nRows;
    const double dFirst = (1.0 - kPlateGridShare) / 2.0 * nSize;
    // The 0.5 tests the middle of the pixel. floor matters left of the grid: for x = 20 in the
    // 240-pixel example the quotient is about -0.22 and gives column -1, where a plain cast would
    // give 0 and count the pixel as part of the first column.
    const int c = static_cast<int>(std::floor((x + 0.5 - dFirst) / dCellWidth));
    const int r = static_cast<int>(std::floor((y + 0.5 - dFirst) / dCellHeight));
    if (c < 0 || c >= nColumns || r < 0 || r >= nRows)
        return 0.0;
    // Rounding the centre down to a whole pixel gives every well the same pixel offsets. With
    // fractional centres the number of pixels inside the radius could differ between wells, and
    // the ratios of their sums would no longer be exact.
    const double cx = std::floor(dFirst + (c + 0.5) * dCellWidth), cy = std::floor(dFirst + (r + 0.5) * dCellHeight);
    // Taking the smaller cell side keeps wells round and apart: in cells of 16 by 24 the radius is
    // 4.8.
    const double dRadius = 0.3 * std::min(dCellWidth, dCellHeight);
    return std::hypot(x - cx, y - cy) < dRadius ? kPlateWellCounts * (c + 1) : 0.0;
}

/// A 16-bit picture of the acquisition; \a dSpot is the luminescent spot's brightness.
bool writeImage(const QString& strPath, int nSize, Picture ePicture, double dSpot, int nPlateColumns = 0)
{
    CILImage oImage;
    // The pixel buffer is fetched only after the image has been set up successfully.
    if (!oImage.InitWithType(HXS_DT_UINT16, nSize, nSize))
        return false;
    auto* pPixels = static_cast<uint16_t*>(oImage.get_data());
    // Callers pass the plate columns for every picture; only the luminescent one turns into a
    // plate, so the photograph and the bias pictures stay as they are.
    const bool bPlate = ePicture == Picture::Luminescent && nPlateColumns > 0;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            const double dValue = bPlate ? kReadBias + plateValue(x, y, nSize, nPlateColumns)
                                         : pixelValue(ePicture, x, y, nSize, dSpot);
            // Clamping comes before the cast because converting a double outside the 16-bit range
            // is undefined. The cast then drops the fraction.
            pPixels[y * nSize + x] = static_cast<uint16_t>(std::min(65535.0, std::max(0.0, dValue)));
        }
    // The pixels were set through the raw pointer, so the image's stats are refreshed once the
    // last one is in place, before saving.
    oImage.RefreshImageStats();
    return oImage.saveAsTIFF(QFile::encodeName(strPath).constData());
}

// The saturated spot lies well above the "CCD Saturation Level" of 20000 in the camera record, yet
// 60000 plus the read bias still fits 16 bits. The normal spot of 9000 stays below that level.
double spotOf(const AcquisitionSpec& oSpec)
{
    return oSpec.bSaturated ? 60000.0 : 9000.0;
}

// Either flag is enough, so a trans-fluorescent spec need not set bFluorescent too.
bool isFluorescent(const AcquisitionSpec& oSpec)
{
    return oSpec.bFluorescent || oSpec.bTransFluorescent;
}

// Decides both the "readbiasonly image" section and the writing of its file, which keeps the two
// together.
bool hasBackground(const AcquisitionSpec& oSpec)
{
    return oSpec.bLuminescent && oSpec.bCameraCalibration && oSpec.bBackground;
}

// The default matches the 12.5 that the camera record's shelf and coefficient keys are written
// for. A spec with another field of view can bring its own camera entries through
// lstExtraCameraKeys.
QString fieldOfView(const AcquisitionSpec& oSpec)
{
    return oSpec.strFieldOfView.isEmpty() ? QStringLiteral("12.5") : oSpec.strFieldOfView;
}

/// The keys every image section of the generated camera shares: one field of view, f-number,
/// binning and exposure, which the camera record below calibrates.
KeyList opticsKeys(const AcquisitionSpec& oSpec)
{
    // Ten significant digits keep exposures that the default of six would round.
    return {{QStringLiteral("Binning Factor"), QString::number(oSpec.nBinning)},
            {QStringLiteral("Field of View"), fieldOfView(oSpec)},
            {QStringLiteral("f Number"), QStringLiteral("1")},
            {QStringLiteral("Luminescent Exposure (Seconds)"), QString::number(oSpec.dExposure, 'g', 10)}};
}

/// The label set the dataset browser lists an acquisition by, with the user's entries.
QByteArray labelSetSection(const AcquisitionSpec& oSpec)
{
    static const char* const kLabels[] = {"User",          "Group",        "Experiment",   "Comment1",
                                          "Comment2",      "Time Point",   "Animal Number", "Animal Strain",
                                          "Animal Model",  "Sex",          "View",         "Cell Line",
                                          "Reporter",      "Treatment",    "Luc Injection Time", "IACUC Number"};
    KeyList lstKeys;
    // Every label gets a line, with an empty value where the spec has nothing to offer.
    for (const char* pszLabel : kLabels) {
        const QString strLabel = QString::fromLatin1(pszLabel);
        QString strValue;
        if (strLabel == QLatin1String("User"))
            strValue = oSpec.strUserID;
        else if (strLabel == QLatin1String("Experiment"))
            strValue = QStringLiteral("Generated sample");
        else if (strLabel == QLatin1String("Comment1"))
            strValue = isFluorescent(oSpec) ? QStringLiteral("Fluorescent") : QStringLiteral("Luminescent");
        else if (strLabel == QLatin1String("View") && oSpec.nViewAngle >= 0)
            strValue = QString::number(oSpec.nViewAngle);
        lstKeys << qMakePair(strLabel, strValue);
    }
    return section(QStringLiteral("User Label Name Set"), QStringLiteral("Helvix Universal"), lstKeys);
}

/// Gives each of \a lstExtra's keys its value in \a lstKeys, appending the keys not there yet.
void putKeys(KeyList& lstKeys, const KeyList& lstExtra)
{
    // Existing keys keep their place in the list. The inner loop does not stop at the first match,
    // so duplicates of a key all take the new value, and a key appended here is found again by a
    // later entry, so the last entry for a key wins.
    for (const auto& oExtra : lstExtra) {
        bool bFound = false;
        for (auto& oKey : lstKeys)
            if (oKey.first == oExtra.first) {
                oKey.second = oExtra.second;
                bFound = true;
            }
        if (!bFound)
            lstKeys << oExtra;
    }
}

/// The camera record of the generated instrument: the field of view of shelf B, its flat field
/// (flat: the images are left as they are), the calibration coefficient of that field of view
/// and f-number, the read bias limits and, for fluorescence, the ND factor of the excitation
/// filter.
QByteArray cameraSection(const AcquisitionSpec& oSpec)
{
    KeyList lstCamera = {{QStringLiteral("Camera Model"), QStringLiteral("Generated")}};
    if (oSpec.bCameraCalibration) {
        // The default coefficient is printed with ten digits and comes out as 2000000; six digits
        // would give 2e+06. A coefficient from the spec is written as the text it is, which lets
        // tests use any spelling.
        lstCamera << qMakePair(QStringLiteral("Shelf Position B FOV"), QStringLiteral("12.5"))
                  << qMakePair(QStringLiteral("Shelf Position B FF5 f/1 Coefs"), QStringLiteral("1,0,0,0,0,0"))
                  << qMakePair(QStringLiteral("Coef C-ccd at FOV 12.5, f1"), oSpec.strCalibrationCoefficient.isEmpty()
                                         ? QString::number(kCalibrationCoefficient, 'g', 10)
                                         : oSpec.strCalibrationCoefficient)
                  << qMakePair(QStringLiteral("Read Bias Lower Limit"), QStringLiteral("50"))
                  << qMakePair(QStringLiteral("Read Bias Upper Limit"), QStringLiteral("200"));
        if (oSpec.nViewAngle >= 0)
            lstCamera << qMakePair(QStringLiteral("MV Flat Field f/1 Coefs"), QStringLiteral("1,0,0,0,0,0"));
        // The key names DsRed, the default excitation filter of the luminescent section. It does
        // not follow strExcitationFilter; a factor for another filter goes in through
        // lstExtraCameraKeys.
        if (isFluorescent(oSpec))
            lstCamera << qMakePair(QStringLiteral("ND factor for DsRed"), QString::number(kNDFactor));
    }
    // Independent of the calibration flag, so an uncalibrated multi-view camera is still recorded
    // as one.
    if (oSpec.nViewAngle >= 0)
        lstCamera << qMakePair(QStringLiteral("System Configuration"), QStringLiteral("MultiView"));
    // For "600" the key is "Spectral Imaging Filter 600nm" and the value "600,20,0.8": centre,
    // width and transmission.
    if (!oSpec.strSpectralFilter.isEmpty())
        lstCamera << qMakePair(QStringLiteral("Spectral Imaging Filter %1nm").arg(oSpec.strSpectralFilter),
                               QStringLiteral("%1,%2,%3")
                                   .arg(oSpec.strSpectralFilter)
                                   .arg(kSpectralFilterWidth)
                                   .arg(kSpectralFilterTransmission));
    if (oSpec.bSaturated)
        lstCamera << qMakePair(QStringLiteral("CCD Saturation Level"), QStringLiteral("20000"));
    // Merged last so that a spec can override any camera key written above.
    putKeys(lstCamera, oSpec.lstExtraCameraKeys);
    return section(QStringLiteral("Camera System Info"), QString(), lstCamera);
}

/// The keys of the image tools: filters and spot positions of the luminescent section, replacing
/// the defaults written before them.
void addImageToolKeys(const AcquisitionSpec& oSpec, KeyList& lstLumin)
{
    // Replaces the first entry of that key in place, or appends the key when the section does not
    // have it yet.
    const auto put = [&lstLumin](const QString& strKey, const QString& strValue) {
        for (auto& oKey : lstLumin) {
            if (oKey.first == strKey) {
                oKey.second = strValue;
                return;
            }
        }
        lstLumin << qMakePair(strKey, strValue);
    };
    // One filter alone is enough to write both keys, so the one left empty replaces its default
    // with an empty value.
    if (!oSpec.strExcitationFilter.isEmpty() || !oSpec.strEmissionFilter.isEmpty()) {
        put(QStringLiteral("Excitation filter"), oSpec.strExcitationFilter);
        put(QStringLiteral("Emission filter"), oSpec.strEmissionFilter);
    }
    // Zero is a valid position, so only a negative value keeps what is there. Each coordinate is
    // handled separately: setting only x leaves the y default of a trans-fluorescent acquisition.
    if (oSpec.dSpotX >= 0.0)
        put(QStringLiteral("FL x-spot"), QString::number(oSpec.dSpotX));
    if (oSpec.dSpotY >= 0.0)
        put(QStringLiteral("FL y-spot"), QString::number(oSpec.dSpotY));
    if (!oSpec.strFluorescenceLevel.isEmpty())
        put(QStringLiteral("Fluorescence level string"), oSpec.strFluorescenceLevel);
}

// Built in layers: shared optics, defaults by acquisition type, image tool keys, then the spec's
// extra keys. The later layers replace earlier values, so the order decides which one wins.
QByteArray luminescentSection(const AcquisitionSpec& oSpec, const QString& strFile)
{
    KeyList lstLumin = opticsKeys(oSpec);
    if (oSpec.bCameraCalibration)
        lstLumin << qMakePair(QStringLiteral("Read Bias Level"), QString::number(kReadBias));
    if (isFluorescent(oSpec)) {
        lstLumin << qMakePair(QStringLiteral("Image Subtype"), QStringLiteral("Fluorescent"))
                 << qMakePair(QStringLiteral("Emission filter"), QStringLiteral("GFP"))
                 << qMakePair(QStringLiteral("Excitation filter"), QStringLiteral("DsRed"));
    } else {
        // The spectral filter reaches the section only for acquisitions that are not fluorescent;
        // "600" becomes "600nm".
        lstLumin << qMakePair(QStringLiteral("Filter"), oSpec.strSpectralFilter.isEmpty()
                                                            ? QStringLiteral("Open")
                                                            : oSpec.strSpectralFilter + QStringLiteral("nm"));
    }
    // These defaults have to be in the list before addImageToolKeys runs, or the spec's own spot
    // position would end up as a second entry of the same key.
    if (oSpec.bTransFluorescent)
        lstLumin << qMakePair(QStringLiteral("FL x-spot"), QStringLiteral("1.5"))
                 << qMakePair(QStringLiteral("FL y-spot"), QStringLiteral("2.5"));
    if (oSpec.nViewAngle >= 0)
        lstLumin << qMakePair(QStringLiteral("Imaging Angle"), QString::number(oSpec.nViewAngle))
                 << qMakePair(QStringLiteral("Vexa Angle"), QString::number(oSpec.nViewAngle));
    addImageToolKeys(oSpec, lstLumin);
    putKeys(lstLumin, oSpec.lstExtraLuminescentKeys);
    return section(QStringLiteral("luminescent image"), strFile, lstLumin);
}

/// The record's opening: click number, user input, label set and camera.
QByteArray recordHead(const AcquisitionSpec& oSpec, const QString& strType)
{
    // Shared by folder and kinetic acquisitions, which differ here only in the ClickInfoType
    // value.
    QByteArray oText = section(QStringLiteral("ClickNumber"), oSpec.strClickNumber,
                               {{QStringLiteral("ClickInfoType"), strType},
                                {QStringLiteral("Helvix Version"), QStringLiteral("4.8.4")}});
    oText += section(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), oSpec.strUserID}});
    if (oSpec.bLabelSet)
        oText += labelSetSection(oSpec);
    oText += cameraSection(oSpec);
    return oText;
}

} // namespace

int plateRows(int nColumns)
{
    switch (nColumns) {
    case 4:
        return 6;
    case 6:
        return 4;
    case 8:
        return 12;
    case 12:
        return 8;
    // A single row keeps the divisor in plateValue above zero. With 5 columns, for example, the
    // picture gets one row of five wells.
    default:
        return 1;
    }
}

QByteArray clickInfoText(const AcquisitionSpec& oSpec)
{
    QByteArray oText = recordHead(oSpec, QStringLiteral("SingleClick"));
    // The photograph is always recorded at binning 1, whatever nBinning says, unless
    // lstExtraPhotographKeys replaces it.
    KeyList lstPhoto{{QStringLiteral("Binning Factor"), QStringLiteral("1")},
                     {QStringLiteral("Field of View"), fieldOfView(oSpec)}};
    putKeys(lstPhoto, oSpec.lstExtraPhotographKeys);
    oText += section(QStringLiteral("photographic image"), QStringLiteral("photograph.tif"), lstPhoto);
    if (oSpec.bLuminescent) {
        oText += luminescentSection(oSpec, QStringLiteral("luminescent.tif"));
        if (oSpec.bCameraCalibration)
            oText += section(QStringLiteral("readbias image"), QStringLiteral("readbias.tif"), opticsKeys(oSpec));
        if (hasBackground(oSpec)) {
            // The multiplier and bias level describe the picture's pixels: each holds 100 * 10 =
            // 1000, and dividing by the multiplier gives back the bias of 100.
            KeyList lstBackground = opticsKeys(oSpec);
            lstBackground << qMakePair(QStringLiteral("Data Multiplier"), QString::number(kBackgroundMultiplier))
                          << qMakePair(QStringLiteral("Read Bias Level"), QString::number(kReadBias));
            oText += section(QStringLiteral("readbiasonly image"), QStringLiteral("readbiasonly.tif"), lstBackground);
        }
        if (isFluorescent(oSpec) && oSpec.bFluorescentReference)
            oText += section(QStringLiteral("fluorescent reference image"), QStringLiteral("flreference.tif"),
                             opticsKeys(oSpec));
    }
    // Outside the luminescent block, so a structured-light acquisition can do without a
    // luminescent image.
    if (oSpec.bStructuredLight) {
        oText += section(QStringLiteral("structure image"), QStringLiteral("structure.tif"),
                         {{QStringLiteral("Binning Factor"), QStringLiteral("1")}, {QStringLiteral("Field of View"), fieldOfView(oSpec)}});
        oText += section(QStringLiteral("reference image"), QStringLiteral("reference.tif"),
                         {{QStringLiteral("Binning Factor"), QStringLiteral("1")}, {QStringLiteral("Field of View"), fieldOfView(oSpec)}});
    }
    return oText;
}

QString writeAcquisition(const QString& strParent, const AcquisitionSpec& oSpec)
{
    const QString strFolder = strParent + QLatin1Char('/') + oSpec.strClickNumber;
    // mkpath creates missing parent folders and also succeeds when the folder exists, in which
    // case files of the same names are replaced.
    if (!QDir().mkpath(strFolder))
        return QString();
    if (!writeBytes(strFolder + QStringLiteral("/ClickInfo.txt"), clickInfoText(oSpec)))
        return QString();
    const auto write = [&](const char* pszName, Picture ePicture) {
        return writeImage(strFolder + QLatin1Char('/') + QLatin1String(pszName), oSpec.nSize, ePicture, spotOf(oSpec),
                          oSpec.nPlateColumns);
    };
    if (!write("photograph.tif", Picture::Photograph))
        return QString();
    // Writes the spec's own counts in place of the computed spot or plate.
    const auto writeCounts = [&]() {
        CILImage oImage;
        const size_t nPixels = size_t(oSpec.nSize) * size_t(oSpec.nSize);
        // The length must be exactly nSize * nSize. It is checked before the pixels are read,
        // since a shorter vector would be read past its end; a mismatch makes the whole
        // acquisition fail.
        if (oSpec.vecLuminescentCounts.size() != nPixels || !oImage.InitWithType(HXS_DT_UINT16, oSpec.nSize, oSpec.nSize))
            return false;
        auto* pPixels = static_cast<uint16_t*>(oImage.get_data());
        // Rounds to the nearest count, where writeImage cuts off the fraction: 12.6 is stored as
        // 113 with the bias added. A count of -150 ends at 0.
        for (size_t i = 0; i < nPixels; ++i)
            pPixels[i] = static_cast<uint16_t>(std::min(65535.0, std::max(0.0, std::round(kReadBias + oSpec.vecLuminescentCounts[i]))));
        oImage.RefreshImageStats();
        return oImage.saveAsTIFF(QFile::encodeName(strFolder + QStringLiteral("/luminescent.tif")).constData());
    };
    if (oSpec.bLuminescent) {
        // Given counts take precedence over both the plate and the spot.
        const bool bPicture = oSpec.vecLuminescentCounts.empty() ? write("luminescent.tif", Picture::Luminescent) : writeCounts();
        if (!bPicture || !write("readbias.tif", Picture::ReadBias))
            return QString();
        if (hasBackground(oSpec) && !write("readbiasonly.tif", Picture::ReadBiasOnly))
            return QString();
        if (isFluorescent(oSpec) && oSpec.bFluorescentReference
            && !write("flreference.tif", Picture::FluorescentReference))
            return QString();
    }
    // The structured-light pictures: the subject's photograph pattern under the stripes and the
    // flat reference.
    if (oSpec.bStructuredLight
        && (!write("structure.tif", Picture::Photograph) || !write("reference.tif", Picture::ReadBias)))
        return QString();
    return strFolder;
}

// Each acquisition gets a subfolder named by its click number, so the numbers within one sequence
// must differ; two equal ones would write over each other.
QString writeSequence(const QString& strParent, const QString& strName, const QList<AcquisitionSpec>& lstSpecs,
                      const SequenceSpec& oSequence)
{
    const QString strFolder = strParent + QLatin1Char('/') + strName;
    if (!QDir().mkpath(strFolder))
        return QString();
    KeyList lstClicks;
    int nIndex = 1;
    for (const AcquisitionSpec& oSpec : lstSpecs) {
        if (writeAcquisition(strFolder, oSpec).isEmpty())
            return QString();
        // The keys count from 1 in the order of the list: "ClickNumber 1", "ClickNumber 2" and so
        // on.
        lstClicks << qMakePair(QStringLiteral("ClickNumber %1").arg(nIndex++), oSpec.strClickNumber);
    }
    QByteArray oText = section(QStringLiteral("Sequence"), strName, {});
    oText += section(QStringLiteral("ClickNumbers"), QString(), lstClicks);
    oText += section(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
    // The key is picked by its position in the shared constants, so this index depends on their
    // order.
    if (!oSequence.strGraphUnit.isEmpty())
        oText += section(PLConstants::GRAPHCONTROLS_SECTION_KEY, QString(),
                         {{PLConstants::strSeqGraphSectionKeys[8], oSequence.strGraphUnit}});
    // The record is written after all acquisitions, so a failing one ends the function before a
    // record lists it.
    if (!writeBytes(strFolder + QStringLiteral("/SequenceInfo.txt"), oText))
        return QString();
    return strFolder;
}

QString write3DSceneSequence(const QString& strParent, const QString& strName)
{
    const QString strFolder = strParent + QLatin1Char('/') + strName;
    if (!QDir().mkpath(strFolder))
        return QString();
    // No "ClickNumbers" section is written here; the "Empty Sequence" key stands in the graph
    // controls instead.
    QByteArray oText = section(QStringLiteral("Sequence"), strName, {});
    oText += section(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
    oText += section(QStringLiteral("Graph Controls"), QString(), {{QStringLiteral("Empty Sequence"), QStringLiteral("1")}});
    if (!writeBytes(strFolder + QStringLiteral("/SequenceInfo.txt"), oText))
        return QString();
    return strFolder;
}

QString writeMultiViewSequence(const QString& strParent, const QString& strName, const AcquisitionSpec& oSpec,
                               int nViews)
{
    if (nViews < 2)
        return QString();
    QList<AcquisitionSpec> lstViews;
    for (int i = 0; i < nViews; ++i) {
        AcquisitionSpec oView = oSpec;
        // The suffix gives every view its own folder: a click number X becomes X_1, X_2 and so on.
        oView.strClickNumber = QStringLiteral("%1_%2").arg(oSpec.strClickNumber).arg(i + 1);
        // Multiplying before the integer division keeps rounding from adding up. Seven views give
        // 0, 51, 102, 154; dividing first would give 153 for the fourth. The last angle stays
        // below 360.
        oView.nViewAngle = i * 360 / nViews;
        lstViews << oView;
    }
    return writeSequence(strParent, strName, lstViews);
}

QString writeKineticAcquisition(const QString& strParent, const AcquisitionSpec& oSpec, int nFrames)
{
    if (nFrames < 1 || !QDir().mkpath(strParent))
        return QString();
    const QString strPath = strParent + QLatin1Char('/') + oSpec.strClickNumber + QStringLiteral(".dcm");
    const int nSize = oSpec.nSize;
    CDicomExporter oExporter;
    // The exporter reports success as 0 here and for each frame, so any other value ends the
    // export.
    if (oExporter.initDicomFile(strPath, true, nSize, nSize, 0, 2) != 0)
        return QString();
    // One buffer serves all frames; each pass overwrites every pixel before the frame is handed
    // over.
    std::vector<unsigned short> vPixels(static_cast<size_t>(nSize) * static_cast<size_t>(nSize));
    // Counting from f + 1 over nFrames + 1 keeps the sine above zero in the first and last frame.
    // Three frames with a spot of 9000 peak at about 6364, 9000 and 6364.
    for (int f = 0; f < nFrames; ++f) {
        // The signal rises to its peak in the middle of the acquisition and falls again.
        const double dSpot = spotOf(oSpec) * std::sin(kPi * (f + 1) / (nFrames + 1));
        // Only the upper limit needs a clamp, as the luminescent value never drops below the read
        // bias. Plate columns and given counts play no part here; each frame shows the spot.
        for (int y = 0; y < nSize; ++y)
            for (int x = 0; x < nSize; ++x)
                vPixels[static_cast<size_t>(y) * nSize + x] = static_cast<unsigned short>(
                    std::min(65535.0, pixelValue(Picture::Luminescent, x, y, nSize, dSpot)));
        if (oExporter.addFrameToDICOM(vPixels.data(), nSize, nSize) != 0)
            return QString();
    }
    QByteArray oText = recordHead(oSpec, QStringLiteral("Kinetic"));
    // The file name is empty because the frames are in the DICOM file itself and not in a separate
    // image.
    oText += luminescentSection(oSpec, QString());
    CPLClickInfo oRecord;
    // Decodes with the same Latin-1 that section encoded with, so the text survives the round
    // trip.
    oRecord.loadTextBuffer(QString::fromLatin1(oText));
    oRecord.setClickNumber(oSpec.strClickNumber);
    // The record goes in after the last frame, and the path is returned only if this step succeeds
    // too.
    if (oExporter.SaveClickInfo(&oRecord) != HXS_NO_PROBLEM)
        return QString();
    return strPath;
}

} // namespace hxacqgen
