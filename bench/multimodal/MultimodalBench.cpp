// Volume import: a DICOM series of 256 generated files of 256 x 256 signed 16-bit slices loaded
// through the DICOM volume reader, against reading the same files whole in the same run (target
// at most 10 times); the 255-bin histogram of a 256³ volume node as the palette computes it, against
// a plain 256-bin count of the same bytes (target at most 3 times). The ratios are printed after
// the run.

#include "HxBench.h"

#include "palette/VolumeColorMap.h"
#include "readers/CVolumeDicom.h"
#include "rendering/CGLVolume.h"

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
    // Function-local statics make the folder and its files once, on the first call. The folder is
    // constructed before the list and removes itself with its contents at exit, so the paths hold
    // for the whole run.
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList list;
        std::vector<Uint16> pixels(size_t(kSize) * kSize);
        char series[100];
        // One series UID is shared by all slices, which makes them one series, while each slice
        // gets its own instance UID below.
        dcmGenerateUniqueIdentifier(series, SITE_SERIES_UID_ROOT);
        for (int z = 0; z < kSlices; ++z) {
            // Values run from -1024 to 3071 and are stored as the two's complement bits. For z = 1
            // and i = 0, 13 - 1024 = -1011 is kept as 64525.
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
            // Slices lie 0.5 mm apart, the same as the pixel spacing, so the voxels are cubes;
            // slice 3 sits at 0\0\1.5.
            ds->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + QByteArray::number(z * 0.5)).constData());
            ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
            ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
            ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
            ds->putAndInsertUint16(DCM_Rows, kSize);
            ds->putAndInsertUint16(DCM_Columns, kSize);
            ds->putAndInsertUint16(DCM_BitsAllocated, 16);
            ds->putAndInsertUint16(DCM_BitsStored, 16);
            ds->putAndInsertUint16(DCM_HighBit, 15);
            // 1 marks the pixels as two's complement; with 0 the stored 64525 would be read as
            // that number and not as -1011.
            ds->putAndInsertUint16(DCM_PixelRepresentation, 1);
            ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
            // Padding to four digits keeps name order equal to slice order, as in ct0007.dcm
            // before ct0010.dcm.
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
    // Fetched before the loop, so that writing the series is never part of the measured time.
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
        // A new reader for each iteration, so its construction and destruction are timed along
        // with the load.
        CVolumeDicom reader(nullptr);
        const bool loaded = reader.loadImages(files, -1, -1, false);
        if (!loaded)
            state.SkipWithError("the series did not load");
        benchmark::DoNotOptimize(reader.m_pVolumeBuffer);
    }
}

/// A 256³ node of varied voxels, made once per run.
CGLVolume& volumeNode()
{
    static CGLVolume* pNode = [] {
        std::vector<unsigned char> voxels(size_t(256) * 256 * 256);
        uint32_t x = 12345;
        for (unsigned char& v : voxels) {
            // A linear congruential step that wraps modulo 2^32. The fixed seed gives the same
            // voxels in each run.
            x = x * 1664525u + 1013904223u;
            // Takes the top byte, since the low bits of such a generator repeat after short
            // periods. The result lies in 20 to 219: a top byte of 255 gives 20 + 55 = 75.
            v = static_cast<unsigned char>(20 + (x >> 24) % 200);
        }
        auto* node = new CGLVolume(QStringLiteral("GLVolume"));
        float size[3] = {25.6f, 25.6f, 25.6f};
        node->loadVolume(voxels.data(), 256, 256, 256, 255, 0, size);
        return node;
    }();
    return *pNode;
}

void BM_PlainCount256(benchmark::State& state)
{
    CGLVolume& node = volumeNode();
    const unsigned char* p = node.getVolumeData();
    const size_t n = size_t(256) * 256 * 256;
    for (auto _ : state) {
        // Cleared in each iteration, so the counts start from zero and the clearing is timed too.
        uint64_t counts[256] = {};
        for (size_t i = 0; i < n; ++i)
            ++counts[p[i]];
        benchmark::DoNotOptimize(counts);
    }
}

void BM_VolumeHistogram(benchmark::State& state)
{
    CGLVolume& node = volumeNode();
    // Widened to size_t before multiplying; the product is 16777216, the count the plain loop goes
    // through, so the two times compare.
    const size_t n = size_t(node.getWidth()) * size_t(node.getHeight()) * size_t(node.getDepth());
    double bins[255];
    for (auto _ : state) {
        volumecolormap::volumeHistogram(node.getVolumeData(), n, bins);
        benchmark::DoNotOptimize(bins);
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    // The third field names the entry to divide by and must match its first field exactly; the
    // fourth is the target ratio. Baselines carry nullptr and 0.
    const hxbench::RatioEntry entries[] = {
        {"ReadFilesWhole256", BM_ReadFilesWhole, nullptr, 0},
        {"LoadDicomSeries256", BM_LoadSeries, "ReadFilesWhole256", 10},
        {"PlainCount256Cubed", BM_PlainCount256, nullptr, 0},
        {"VolumeHistogram256Cubed", BM_VolumeHistogram, "PlainCount256Cubed", 3},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
