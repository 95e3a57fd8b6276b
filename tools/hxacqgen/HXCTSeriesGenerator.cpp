#include "dcmtk/config/osconfig.h"

#include "HXCTSeriesGenerator.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace hxacqgen {

namespace {

constexpr double kWedgeHalfAngleTan = 0.09306731; // tan(0.0928): the walls open 0.1856 rad
constexpr double kWedgeWidth = 15.519;            // mm between the walls at the middle row
constexpr double kCarrierBottom = 2.0;            // mm above the first plane
constexpr double kCarrierThickness = 6.0;         // mm

} // namespace

QPair<int, int> carrierPlanes(const CTSeriesSpec& s)
{
    const int nFirst = int(std::lround(kCarrierBottom / s.dSpacing));
    return {nFirst, nFirst + int(std::lround(kCarrierThickness / s.dSpacing))};
}

QPair<double, double> wedgeWalls(const CTSeriesSpec& s, double dRow)
{
    const double c = (s.nSize - 1) / 2.0;
    const double dHalf = (kWedgeWidth / 2.0 + kWedgeHalfAngleTan * (dRow - c) * s.dPixel) / s.dPixel;
    return {c - dHalf, c + dHalf};
}

namespace {

/// A deterministic texture of ±60 HU, as a CT shows in plastic.
int carrierNoise(int x, int y, int z)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(z) * 83492791u;
    h = h * 1664525u + 1013904223u;
    return int((h >> 16) % 121u) - 60;
}

/// The Hounsfield value of voxel (\a x, \a y, \a z): the water ellipsoid with its bone cylinder
/// above the carrier (when there is one), in air.
int ctValue(const CTSeriesSpec& s, int x, int y, int z)
{
    const double c = (s.nSize - 1) / 2.0;
    double zLow = 0.0;
    if (s.bCarrier) {
        const QPair<int, int> planes = carrierPlanes(s);
        if (z >= planes.first && z < planes.second) {
            const QPair<double, double> walls = wedgeWalls(s, y);
            const bool bInside = x >= 2 && x < s.nSize - 2;
            const bool bGap = x >= walls.first && x < walls.second;
            return bInside && !bGap ? 500 + carrierNoise(x, y, z) : -1000;
        }
        zLow = planes.second;
    }
    const double cz = (zLow + s.nSlices - 1) / 2.0, rz = 0.45 * (s.nSlices - zLow);
    const double dx = (x - c) / (0.4 * s.nSize), dy = (y - c) / (0.3 * s.nSize), dz = (z - cz) / rz;
    const double bx = (x - c) / (0.1 * s.nSize), by = (y - c) / (0.1 * s.nSize);
    if (dx * dx + dy * dy + dz * dz > 1.0)
        return -1000;
    return bx * bx + by * by <= 1.0 ? 1000 : 0;
}

/// The stored values of slice \a z (Hounsfield value − intercept, as the bits of a signed 16-bit
/// value).
void ctSlice(const CTSeriesSpec& s, int z, Uint16* pixels)
{
    for (int y = 0; y < s.nSize; ++y)
        for (int x = 0; x < s.nSize; ++x)
            pixels[size_t(y) * size_t(s.nSize) + size_t(x)] = Uint16(Sint16(ctValue(s, x, y, z) + 1024));
}

/// The tags every generated CT image carries: modality, maker and subject, the voxel spacing, the
/// rescale to Hounsfield units and the 16-bit signed pixel layout.
void putCTImageTags(DcmDataset* ds, const CTSeriesSpec& s)
{
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertString(DCM_Manufacturer, s.strManufacturer.toLatin1().constData());
    ds->putAndInsertString(DCM_PatientName, "Phantom^CT");
    ds->putAndInsertString(DCM_PatientID, "PHANTOM");
    ds->putAndInsertString(DCM_PatientPosition, "HFS");
    const QByteArray pixel = QByteArray::number(s.dPixel);
    ds->putAndInsertString(DCM_PixelSpacing, (pixel + '\\' + pixel).constData());
    ds->putAndInsertString(DCM_SliceThickness, QByteArray::number(s.dSpacing).constData());
    ds->putAndInsertString(DCM_SpacingBetweenSlices, QByteArray::number(s.dSpacing).constData());
    ds->putAndInsertString(DCM_RescaleIntercept, "-1024");
    ds->putAndInsertString(DCM_RescaleSlope, "1");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, Uint16(s.nSize));
    ds->putAndInsertUint16(DCM_Columns, Uint16(s.nSize));
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, 16);
    ds->putAndInsertUint16(DCM_HighBit, 15);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 1);
}

} // namespace

int writeCTSeries(const QString& strFolder, const CTSeriesSpec& s)
{
    if (s.nSize < 4 || s.nSlices < 1 || !(s.dPixel > 0) || !(s.dSpacing > 0) || !QDir().mkpath(strFolder))
        return 0;
    char study[100], series[100], frame[100];
    dcmGenerateUniqueIdentifier(study, SITE_STUDY_UID_ROOT);
    dcmGenerateUniqueIdentifier(series, SITE_SERIES_UID_ROOT);
    dcmGenerateUniqueIdentifier(frame, SITE_UID_ROOT);
    std::vector<Uint16> pixels(size_t(s.nSize) * size_t(s.nSize));
    for (int z = 0; z < s.nSlices; ++z) {
        ctSlice(s, z, pixels.data());
        DcmFileFormat file;
        DcmDataset* ds = file.getDataset();
        char instance[100];
        ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(instance, SITE_INSTANCE_UID_ROOT));
        ds->putAndInsertString(DCM_StudyInstanceUID, study);
        ds->putAndInsertString(DCM_SeriesInstanceUID, series);
        ds->putAndInsertString(DCM_FrameOfReferenceUID, frame);
        putCTImageTags(ds, s);
        ds->putAndInsertString(DCM_StudyDate, "20250505");
        ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
        ds->putAndInsertString(DCM_InstanceNumber, QByteArray::number(z + 1).constData());
        const QByteArray position = QByteArray::number(z * s.dSpacing);
        ds->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + position).constData());
        ds->putAndInsertString(DCM_SliceLocation, position.constData());
        ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
        if (ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).bad())
            return 0;
        const QString path = strFolder + QStringLiteral("/CT%1.dcm").arg(z + 1, 4, 10, QLatin1Char('0'));
        if (file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
            return 0;
    }
    return s.nSlices;
}

QString writeCTSequence(const QString& strParent, const QString& strName, const CTSeriesSpec& s)
{
    const QString strFolder = strParent + QLatin1Char('/') + strName;
    if (s.nSize < 4 || s.nSlices < 2 || !(s.dPixel > 0) || !(s.dSpacing > 0) || QFileInfo::exists(strFolder)
        || !QDir().mkpath(strFolder + QStringLiteral("/CT Data")))
        return QString();
    const QByteArray record = "*** Sequence:\t" + strName.toLatin1() + "\r\n\r\n"
                              "*** User Input:\t\r\nUser ID:\tABC\r\n\r\n"
                              "*** Graph Controls:\t\r\nEmpty Sequence:\t1\r\n\r\n"
                              "*** CT Acquisition Parameters:\tCT.dcm\r\n"
                              "Voxel size XY:\t" + QByteArray::number(s.dPixel) + "\r\n"
                              "Voxel size Z:\t" + QByteArray::number(s.dSpacing) + "\r\n\r\n";
    QSaveFile oRecord(strFolder + QStringLiteral("/SequenceInfo.txt"));
    if (!oRecord.open(QIODevice::WriteOnly) || oRecord.write(record) != record.size() || !oRecord.commit())
        return QString();

    CTSeriesSpec oSubject = s;
    oSubject.bCarrier = false;
    std::vector<Uint16> pixels(size_t(s.nSize) * size_t(s.nSize) * size_t(s.nSlices));
    for (int z = 0; z < s.nSlices; ++z)
        ctSlice(oSubject, z, pixels.data() + size_t(z) * size_t(s.nSize) * size_t(s.nSize));
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    putCTImageTags(ds, s);
    ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(s.nSlices).constData());
    const QString path = strFolder + QStringLiteral("/CT Data/CT.dcm");
    if (ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).bad()
        || file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
        return QString();
    return strFolder;
}

bool writeRawVolume(const QString& strPath, const CTSeriesSpec& s)
{
    if (s.nSize < 4 || s.nSlices < 1 || !(s.dPixel > 0) || !(s.dSpacing > 0) || QFileInfo::exists(strPath) ||
        !QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return false;
    QByteArray bytes = "VolumeSize " + QByteArray::number(s.nSize) + ' ' + QByteArray::number(s.nSize) + ' ' +
                       QByteArray::number(s.nSlices) + "\nVoxelSize 16\nVolumeScale " + QByteArray::number(s.dPixel) +
                       ' ' + QByteArray::number(s.dPixel) + ' ' + QByteArray::number(s.dSpacing) +
                       "\nField Value Format u\n##\f\n";
    for (int z = 0; z < s.nSlices; ++z)
        for (int y = 0; y < s.nSize; ++y)
            for (int x = 0; x < s.nSize; ++x) {
                const int v = ctValue(s, x, y, z) + 1024;
                bytes.append(char(v & 0xff));
                bytes.append(char((v >> 8) & 0xff));
            }
    QSaveFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(bytes) == bytes.size() && oFile.commit();
}

} // namespace hxacqgen
