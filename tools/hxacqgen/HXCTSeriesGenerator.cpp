/*
 * Computes a synthetic CT subject voxel by voxel and writes it as a DICOM series, a multi-frame
 * DICOM file, a TIFF stack, a sequence folder or a raw volume. subjectValue derives a Hounsfield
 * value from the specification and the voxel's indices alone, and pictureValue maps picture
 * coordinates onto it for the chosen orientation. The DICOM writers go through ctPicture, which
 * adds the feet-first turn and the stored offset, while the TIFF writer calls pictureValue and the
 * raw writer subjectValue directly. No state is kept between calls, so the same specification
 * gives the same voxel values on each run.
 */
#include "dcmtk/config/osconfig.h"

#include "HXCTSeriesGenerator.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "hximage/CILImage.h"

#include <cmath>
#include <vector>

namespace hxacqgen {

namespace {

constexpr double kWedgeHalfAngleTan = 0.09306731; // tan(0.0928): the walls open 0.1856 rad
constexpr double kWedgeWidth = 15.519;            // mm between the walls at the middle row
constexpr double kCarrierBottom = 2.0;            // mm above the first plane
constexpr double kCarrierThickness = 6.0;         // mm

} // namespace

// Bottom and thickness are rounded to planes separately, so the plate's plane count does not
// depend on where it starts. At 0.5 mm spacing the result is {4, 16}: twelve planes, 4 to 15.
QPair<int, int> carrierPlanes(const CTSeriesSpec& s)
{
    const int nFirst = int(std::lround(kCarrierBottom / s.dSpacing));
    return {nFirst, nFirst + int(std::lround(kCarrierThickness / s.dSpacing))};
}

QPair<double, double> wedgeWalls(const CTSeriesSpec& s, double dRow)
{
    const double c = (s.nSize - 1) / 2.0;
    // The row's distance from the middle is taken in mm, since the constants are in mm, and the
    // sum is then divided back into columns. With 128 voxels of 0.5 mm, the half width at the
    // middle row 63.5 is 15.519 columns, so the walls stand at 47.981 and 79.019; at row 0 it
    // shrinks to about 9.61 columns.
    const double dHalf = (kWedgeWidth / 2.0 + kWedgeHalfAngleTan * (dRow - c) * s.dPixel) / s.dPixel;
    return {c - dHalf, c + dHalf};
}

namespace {

/// A deterministic texture of ±60 HU, as a CT shows in plastic.
int carrierNoise(int x, int y, int z)
{
    // The arithmetic is unsigned so that overflow wraps modulo 2^32 instead of being undefined,
    // which keeps the texture the same on every run.
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(z) * 83492791u;
    h = h * 1664525u + 1013904223u;
    // The upper 16 bits modulo 121 give 0 to 120, hence −60 to 60 after the shift.
    return int((h >> 16) % 121u) - 60;
}

} // namespace

// Tests the plate first, then the ellipsoid, and the bone cylinder only for points inside the
// ellipsoid, which therefore cuts off the cylinder's ends. The indices are not range-checked.
int subjectValue(const CTSeriesSpec& s, int x, int y, int z)
{
    const double c = (s.nSize - 1) / 2.0;
    double zLow = 0.0;
    if (s.bCarrier) {
        const QPair<int, int> planes = carrierPlanes(s);
        if (z >= planes.first && z < planes.second) {
            const QPair<double, double> walls = wedgeWalls(s, y);
            // Two columns at each side stay air: at the default size columns 2 to 125 are plate,
            // 124 columns or 62 mm.
            const bool bInside = x >= 2 && x < s.nSize - 2;
            const bool bGap = x >= walls.first && x < walls.second;
            return bInside && !bGap ? 500 + carrierNoise(x, y, z) : -1000;
        }
        // The ellipsoid is fitted into the planes above the plate. By default zLow is 16, which
        // gives the centre 37.5 and the half height 19.8, so it fills planes 18 to 57; planes
        // below the plate also reach this test and come out as air.
        zLow = planes.second;
    }
    const double cz = (zLow + s.nSlices - 1) / 2.0, rz = 0.45 * (s.nSlices - zLow);
    const double dx = (x - c) / (0.4 * s.nSize), dy = (y - c) / (0.3 * s.nSize), dz = (z - cz) / rz;
    const double bx = (x - c) / (0.1 * s.nSize), by = (y - c) / (0.1 * s.nSize);
    if (dx * dx + dy * dy + dz * dz > 1.0)
        return -1000;
    return bx * bx + by * by <= 1.0 ? 1000 : 0;
}

// The fields are pictures, rows, columns. The default axial series has 128 pictures of 60 rows by
// 128 columns, the sagittal one 128 pictures of 128 by 60.
CTPictures ctPictures(const CTSeriesSpec& s)
{
    switch (s.eOrientation) {
    case CTOrientation::Sagittal: return {s.nSize, s.nSize, s.nSlices};
    case CTOrientation::Coronal: return {s.nSlices, s.nSize, s.nSize};
    case CTOrientation::Axial: break;
    }
    return {s.nSize, s.nSlices, s.nSize};
}

// Expects indices within the counts that ctPictures gives for the same specification. Rows run
// against y or z, so in an axial picture of 60 rows, row 0 shows the top plane z = 59 and row 59
// shows z = 0.
int pictureValue(const CTSeriesSpec& s, int k, int r, int c)
{
    switch (s.eOrientation) {
    case CTOrientation::Sagittal: return subjectValue(s, k, s.nSize - 1 - r, c);
    case CTOrientation::Coronal: return subjectValue(s, c, s.nSize - 1 - r, s.nSlices - 1 - k);
    case CTOrientation::Axial: break;
    }
    return subjectValue(s, c, k, s.nSlices - 1 - r);
}

namespace {

/// How a series of \a s's orientation lies in the patient's coordinates.
struct Layout {
    const char* orientation; ///< Image Orientation (Patient)
    const char* word;        ///< third value of Image Type
    double rowSpacing;       ///< mm between the pictures' rows
    double columnSpacing;    ///< mm between their columns
    double sliceSpacing;     ///< mm between pictures
    double ascending[3];     ///< the axis along which the pictures' positions rise
};

// Must agree with the axes in pictureValue: a step along a picture axis that runs through z is
// dSpacing long, any other dPixel. With dPixel 0.5 and dSpacing 1, axial pictures have rows 1 mm
// and columns 0.5 mm apart, and sagittal pictures the reverse.
Layout layout(const CTSeriesSpec& s)
{
    switch (s.eOrientation) {
    case CTOrientation::Sagittal: return {"0\\1\\0\\0\\0\\-1", "SAGITTAL", s.dPixel, s.dSpacing, s.dPixel, {1, 0, 0}};
    case CTOrientation::Coronal: return {"1\\0\\0\\0\\0\\-1", "CORONAL", s.dPixel, s.dPixel, s.dSpacing, {0, 1, 0}};
    case CTOrientation::Axial: break;
    }
    return {"1\\0\\0\\0\\1\\0", "AXIAL", s.dSpacing, s.dPixel, s.dPixel, {0, 0, 1}};
}

/// Image Position (Patient) of picture \a k: k spacings up the axis the pictures lie across
/// (for sagittal pictures against their normal, as scanners list them).
QByteArray position(const CTSeriesSpec& s, int k)
{
    const Layout l = layout(s);
    QByteArray text;
    for (int i = 0; i < 3; ++i) {
        const double d = l.ascending[i] * k * l.sliceSpacing;
        // The backslash separates the values of a multi-valued DICOM string. Comparing with zero
        // also turns a negative zero into a plain one, and number() keeps six significant digits.
        text += (i ? "\\" : "") + QByteArray::number(d == 0 ? 0.0 : d);
    }
    return text;
}

/// Whether the subject of \a s lay feet first (a patient position beginning with "FF").
bool feetFirst(const CTSeriesSpec& s)
{
    return s.strPatientPosition.startsWith(QLatin1String("FF"));
}

/// The stored values of the DICOM picture at position \a k (Hounsfield value − intercept, as the
/// bits of a signed 16-bit value). A subject lying feet first is the same subject turned round in
/// the scanner: the pictures come in the opposite order along the axis, each one mirrored.
void ctPicture(const CTSeriesSpec& s, int k, Uint16* pixels)
{
    const CTPictures p = ctPictures(s);
    const bool bTurned = feetFirst(s);
    // Only the content is turned; the callers still write the position of k itself. Of 128
    // feet-first pictures, position 0 gets subject picture 127, and its column 0 shows that
    // picture's last column.
    const int nPicture = bTurned ? p.nPictures - 1 - k : k;
    // The buffer must hold rows times columns values. Adding 1024 undoes the intercept that
    // putCTImageTags writes: air is stored as 24 and bone as 2024.
    for (int r = 0; r < p.nRows; ++r)
        for (int c = 0; c < p.nColumns; ++c)
            pixels[size_t(r) * size_t(p.nColumns) + size_t(c)] =
                Uint16(Sint16(pictureValue(s, nPicture, r, bTurned ? p.nColumns - 1 - c : c) + 1024));
}

/// The picture each file number holds: in position order, or shuffled (the odd pictures from the
/// last down, then the even ones from the first up).
std::vector<int> fileOrder(const CTSeriesSpec& s)
{
    const int n = ctPictures(s).nPictures;
    std::vector<int> order;
    if (!s.bShuffled) {
        for (int k = 0; k < n; ++k)
            order.push_back(k);
        return order;
    }
    // Five pictures come out as 3, 1, 0, 2, 4. Each index occurs exactly once, so no picture is
    // lost or written twice.
    for (int k = n - 1; k >= 0; --k)
        if (k % 2 == 1)
            order.push_back(k);
    for (int k = 0; k < n; k += 2)
        order.push_back(k);
    return order;
}

/// The tags every generated CT image carries: modality, maker and subject, the voxel spacing, the
/// rescale to Hounsfield units and the 16-bit signed pixel layout.
void putCTImageTags(DcmDataset* ds, const CTSeriesSpec& s)
{
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertString(DCM_Manufacturer, s.strManufacturer.toLatin1().constData());
    ds->putAndInsertString(DCM_PatientName, "Phantom^CT");
    ds->putAndInsertString(DCM_PatientID, "PHANTOM");
    ds->putAndInsertString(DCM_PatientPosition, s.strPatientPosition.toLatin1().constData());
    const Layout l = layout(s);
    const CTPictures p = ctPictures(s);
    // DICOM puts the spacing between rows first and the spacing between columns second; swapping
    // them would distort pictures whose two spacings differ.
    ds->putAndInsertString(DCM_PixelSpacing,
                           (QByteArray::number(l.rowSpacing) + '\\' + QByteArray::number(l.columnSpacing)).constData());
    ds->putAndInsertString(DCM_SliceThickness, QByteArray::number(l.sliceSpacing).constData());
    ds->putAndInsertString(DCM_SpacingBetweenSlices, QByteArray::number(l.sliceSpacing).constData());
    ds->putAndInsertString(DCM_ImageOrientationPatient, l.orientation);
    // Intercept and slope must match the offset in ctPicture, or readers would get shifted
    // Hounsfield values.
    ds->putAndInsertString(DCM_RescaleIntercept, "-1024");
    ds->putAndInsertString(DCM_RescaleSlope, "1");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, Uint16(p.nRows));
    ds->putAndInsertUint16(DCM_Columns, Uint16(p.nColumns));
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, 16);
    ds->putAndInsertUint16(DCM_HighBit, 15);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 1);
}

} // namespace

int writeCTSeries(const QString& strFolder, const CTSeriesSpec& s)
{
    // Writing the tests as !(x > 0) rejects NaN as well as zero and negative spacings. The folder
    // is made last, so a rejected specification creates nothing.
    if (s.nSize < 4 || s.nSlices < 1 || !(s.dPixel > 0) || !(s.dSpacing > 0) || !QDir().mkpath(strFolder))
        return 0;
    // These three identifiers are made once, before the loop, because sharing them is what ties
    // the files into one series; the instance identifier is made anew for each file.
    char study[100], series[100], frame[100];
    dcmGenerateUniqueIdentifier(study, SITE_STUDY_UID_ROOT);
    dcmGenerateUniqueIdentifier(series, SITE_SERIES_UID_ROOT);
    dcmGenerateUniqueIdentifier(frame, SITE_UID_ROOT);
    const CTPictures p = ctPictures(s);
    const Layout l = layout(s);
    const std::vector<int> order = fileOrder(s);
    std::vector<Uint16> pixels(size_t(p.nRows) * size_t(p.nColumns));
    for (int i = 0; i < p.nPictures; ++i) {
        // i numbers the file, k says where its picture lies. In a shuffled default series
        // CT0001.dcm has instance number 1 but holds picture 127, at 63.5 mm.
        const int k = order[size_t(i)];
        ctPicture(s, k, pixels.data());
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
        ds->putAndInsertString(DCM_ImageType, (QByteArray("ORIGINAL\\PRIMARY\\") + l.word).constData());
        ds->putAndInsertString(DCM_InstanceNumber, QByteArray::number(i + 1).constData());
        ds->putAndInsertString(DCM_ImagePositionPatient, position(s, k).constData());
        ds->putAndInsertString(DCM_SliceLocation, QByteArray::number(k * l.sliceSpacing).constData());
        // The length counts 16-bit values, not bytes. A failure returns 0 rather than the number
        // of files written so far.
        if (ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).bad())
            return 0;
        const QString path = strFolder + QStringLiteral("/CT%1.dcm").arg(i + 1, 4, 10, QLatin1Char('0'));
        if (file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
            return 0;
    }
    return p.nPictures;
}

namespace {

/// The multi-frame file of \a s's pictures at \a path (its folder must exist).
bool saveMultiFrame(const QString& path, const CTSeriesSpec& s)
{
    const CTPictures p = ctPictures(s);
    const Layout l = layout(s);
    const size_t nPlane = size_t(p.nRows) * size_t(p.nColumns);
    // The whole volume is held in memory at once, frame after frame. Frames are in position order,
    // as fileOrder is not consulted here, so bShuffled has no effect.
    std::vector<Uint16> pixels(nPlane * size_t(p.nPictures));
    for (int k = 0; k < p.nPictures; ++k)
        ctPicture(s, k, pixels.data() + size_t(k) * nPlane);
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    // One buffer serves all three identifiers because DCMTK copies the string into the data set
    // before the next one is generated.
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    putCTImageTags(ds, s);
    ds->putAndInsertString(DCM_ImageType, (QByteArray("ORIGINAL\\PRIMARY\\") + l.word).constData());
    ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(p.nPictures).constData());
    ds->putAndInsertString(DCM_ImagePositionPatient, position(s, 0).constData());
    // Each frame's own position, as enhanced multi-frame files carry it.
    for (int k = 0; k < p.nPictures; ++k) {
        DcmItem* pFrame = nullptr;
        DcmItem* pPlane = nullptr;
        // Item k belongs to frame k, so the sequence must follow the order of the planes in the
        // pixel data.
        if (ds->findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, pFrame, k).bad() || !pFrame ||
            pFrame->findOrCreateSequenceItem(DCM_PlanePositionSequence, pPlane, 0).bad() || !pPlane ||
            pPlane->putAndInsertString(DCM_ImagePositionPatient, position(s, k).constData()).bad())
            return false;
    }
    return ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).good() &&
           file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

} // namespace

bool writeCTMultiFrame(const QString& strPath, const CTSeriesSpec& s)
{
    // An existing file is refused rather than replaced, and that test comes before the parent
    // folder is made.
    if (s.nSize < 4 || s.nSlices < 2 || !(s.dPixel > 0) || !(s.dSpacing > 0) || QFileInfo::exists(strPath) ||
        !QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return false;
    return saveMultiFrame(strPath, s);
}

int writeCTTiffStack(const QString& strFolder, const CTSeriesSpec& s)
{
    if (s.nSize < 4 || s.nSlices < 1 || !(s.dPixel > 0) || !(s.dSpacing > 0) || !QDir().mkpath(strFolder))
        return 0;
    const CTPictures p = ctPictures(s);
    const Layout l = layout(s);
    std::vector<quint16> pixels(size_t(p.nRows) * size_t(p.nColumns));
    // Calls pictureValue instead of ctPicture, so neither patient position nor shuffling affects
    // the stack: file k + 1 is always picture k.
    for (int k = 0; k < p.nPictures; ++k) {
        for (int r = 0; r < p.nRows; ++r)
            for (int c = 0; c < p.nColumns; ++c)
                pixels[size_t(r) * size_t(p.nColumns) + size_t(c)] = quint16(pictureValue(s, k, r, c) + 1024);
        CILImage image;
        if (!image.initWithData(HXS_DT_UINT16, p.nColumns, p.nRows, pixels.data()))
            return 0;
        // Pixels per centimetre: the X resolution gives the row spacing, the Y resolution the
        // column spacing.
        image.setResolution(float(10.0 / l.rowSpacing), float(10.0 / l.columnSpacing));
        // Unit 3 is the centimetre in TIFF, which matches the 10 mm in the divisions above: a
        // spacing of 0.5 mm is written as 20.
        image.setResolutionUnit(3);
        if (!image.saveAsTIFF(strFolder + QStringLiteral("/CT%1.tif").arg(k + 1, 4, 10, QLatin1Char('0'))))
            return 0;
    }
    return p.nPictures;
}

QString writeCTSequence(const QString& strParent, const QString& strName, const CTSeriesSpec& s)
{
    const QString strFolder = strParent + QLatin1Char('/') + strName;
    // Making the inner folder creates the sequence folder too, so both exist before anything is
    // saved into them.
    if (s.nSize < 4 || s.nSlices < 2 || !(s.dPixel > 0) || !(s.dSpacing > 0) || QFileInfo::exists(strFolder)
        || !QDir().mkpath(strFolder + QStringLiteral("/CT Data")))
        return QString();
    // The file name in the acquisition section must stay the same as the one saved under "CT Data"
    // below.
    const QByteArray record = "*** Sequence:\t" + strName.toLatin1() + "\r\n\r\n"
                              "*** User Input:\t\r\nUser ID:\tABC\r\n\r\n"
                              "*** Graph Controls:\t\r\nEmpty Sequence:\t1\r\n\r\n"
                              "*** CT Acquisition Parameters:\tCT.dcm\r\n"
                              "Voxel size XY:\t" + QByteArray::number(s.dPixel) + "\r\n"
                              "Voxel size Z:\t" + QByteArray::number(s.dSpacing) + "\r\n\r\n";
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial record.
    QSaveFile oRecord(strFolder + QStringLiteral("/SequenceInfo.txt"));
    if (!oRecord.open(QIODevice::WriteOnly) || oRecord.write(record) != record.size() || !oRecord.commit())
        return QString();

    CTSeriesSpec oSubject = s;
    // Without the plate zLow is 0, and the ellipsoid grows to the full height: for 60 planes,
    // centre 29.5 and half height 27.
    oSubject.bCarrier = false;
    if (!saveMultiFrame(strFolder + QStringLiteral("/CT Data/CT.dcm"), oSubject))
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
    // x runs fastest and z slowest, from the lowest plane up, to match the size order in the
    // header. Orientation, patient position and shuffling play no part here.
    for (int z = 0; z < s.nSlices; ++z)
        for (int y = 0; y < s.nSize; ++y)
            for (int x = 0; x < s.nSize; ++x) {
                const int v = subjectValue(s, x, y, z) + 1024;
                // Low byte first, whatever the machine's own byte order: bone, 2024 or 0x07E8,
                // becomes E8 07.
                bytes.append(char(v & 0xff));
                bytes.append(char((v >> 8) & 0xff));
            }
    QSaveFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(bytes) == bytes.size() && oFile.commit();
}

} // namespace hxacqgen
