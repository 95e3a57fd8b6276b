// Volume import: a DICOM series of 256 generated files of 256 x 256 signed 16-bit slices loaded
// through the DICOM volume reader, against reading the same files whole in the same run (target
// at most 10 times). The ratios are printed after the run.

#include "HxBench.h"

#include "readers/CVolumeDicom.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kSize = 256;
constexpr int kSlices = 256;

/// The series, written once per run.
const QStringList& series()
{
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList list;
        std::vector<Uint16> pixels(size_t(kSize) * kSize);
        char series[100];
        dcmGenerateUniqueIdentifier(series, SITE_SERIES_UID_ROOT);
        for (int z = 0; z < kSlices; ++z) {
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = Uint16(Sint16(int((i * 7 + size_t(z) * 13) % 4096) - 1024));
            DcmFileFormat file;
            DcmDataset* ds = file.getDataset();
            char uid[100];
            ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
            ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
            ds->putAndInsertString(DCM_SeriesInstanceUID, series);
            ds->putAndInsertString(DCM_Modality, "CT");
            ds->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
            ds->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + QByteArray::number(z * 0.5)).constData());
            ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
            ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
            ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
            ds->putAndInsertUint16(DCM_Rows, kSize);
            ds->putAndInsertUint16(DCM_Columns, kSize);
            ds->putAndInsertUint16(DCM_BitsAllocated, 16);
            ds->putAndInsertUint16(DCM_BitsStored, 16);
            ds->putAndInsertUint16(DCM_HighBit, 15);
            ds->putAndInsertUint16(DCM_PixelRepresentation, 1);
            ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
            const QString path = dir.filePath(QStringLiteral("ct%1.dcm").arg(z, 4, 10, QLatin1Char('0')));
            file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit);
            list << path;
        }
        return list;
    }();
    return files;
}

void BM_ReadFilesWhole(benchmark::State& state)
{
    const QStringList& files = series();
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                total += file.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_LoadSeries(benchmark::State& state)
{
    const QStringList& files = series();
    for (auto _ : state) {
        CVolumeDicom reader(nullptr);
        const bool loaded = reader.loadImages(files, -1, -1, false);
        if (!loaded)
            state.SkipWithError("the series did not load");
        benchmark::DoNotOptimize(reader.m_pVolumeBuffer);
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    const hxbench::RatioEntry entries[] = {
        {"ReadFilesWhole256", BM_ReadFilesWhole, nullptr, 0},
        {"LoadDicomSeries256", BM_LoadSeries, "ReadFilesWhole256", 10},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
