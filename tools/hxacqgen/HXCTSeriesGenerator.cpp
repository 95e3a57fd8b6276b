#include "dcmtk/config/osconfig.h"

#include "HXCTSeriesGenerator.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace hxacqgen {

int writeCTSeries(const QString& strFolder, const CTSeriesSpec& s)
{
    if (s.nSize < 4 || s.nSlices < 1 || !(s.dPixel > 0) || !(s.dSpacing > 0) || !QDir().mkpath(strFolder))
        return 0;
    char study[100], series[100], frame[100];
    dcmGenerateUniqueIdentifier(study, SITE_STUDY_UID_ROOT);
    dcmGenerateUniqueIdentifier(series, SITE_SERIES_UID_ROOT);
    dcmGenerateUniqueIdentifier(frame, SITE_UID_ROOT);
    const double c = (s.nSize - 1) / 2.0, cz = (s.nSlices - 1) / 2.0;
    std::vector<Uint16> pixels(size_t(s.nSize) * size_t(s.nSize));
    for (int z = 0; z < s.nSlices; ++z) {
        for (int y = 0; y < s.nSize; ++y) {
            for (int x = 0; x < s.nSize; ++x) {
                const double dx = (x - c) / (0.4 * s.nSize), dy = (y - c) / (0.3 * s.nSize), dz = (z - cz) / (0.45 * s.nSlices);
                const double bx = (x - c) / (0.1 * s.nSize), by = (y - c) / (0.1 * s.nSize);
                int hu = -1000;
                if (dx * dx + dy * dy + dz * dz <= 1.0)
                    hu = bx * bx + by * by <= 1.0 ? 1000 : 0;
                // Stored value = HU − intercept, as the bits of a signed 16-bit value.
                pixels[size_t(y) * size_t(s.nSize) + size_t(x)] = Uint16(Sint16(hu + 1024));
            }
        }
        DcmFileFormat file;
        DcmDataset* ds = file.getDataset();
        char instance[100];
        ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(instance, SITE_INSTANCE_UID_ROOT));
        ds->putAndInsertString(DCM_StudyInstanceUID, study);
        ds->putAndInsertString(DCM_SeriesInstanceUID, series);
        ds->putAndInsertString(DCM_FrameOfReferenceUID, frame);
        ds->putAndInsertString(DCM_Modality, "CT");
        ds->putAndInsertString(DCM_Manufacturer, s.strManufacturer.toLatin1().constData());
        ds->putAndInsertString(DCM_PatientName, "Phantom^CT");
        ds->putAndInsertString(DCM_PatientID, "PHANTOM");
        ds->putAndInsertString(DCM_StudyDate, "20250505");
        ds->putAndInsertString(DCM_PatientPosition, "HFS");
        ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
        ds->putAndInsertString(DCM_InstanceNumber, QByteArray::number(z + 1).constData());
        const QByteArray pixel = QByteArray::number(s.dPixel);
        ds->putAndInsertString(DCM_PixelSpacing, (pixel + '\\' + pixel).constData());
        ds->putAndInsertString(DCM_SliceThickness, QByteArray::number(s.dSpacing).constData());
        ds->putAndInsertString(DCM_SpacingBetweenSlices, QByteArray::number(s.dSpacing).constData());
        const QByteArray position = QByteArray::number(z * s.dSpacing);
        ds->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + position).constData());
        ds->putAndInsertString(DCM_SliceLocation, position.constData());
        ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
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
        if (ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).bad())
            return 0;
        const QString path = strFolder + QStringLiteral("/CT%1.dcm").arg(z + 1, 4, 10, QLatin1Char('0'));
        if (file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
            return 0;
    }
    return s.nSlices;
}

} // namespace hxacqgen
