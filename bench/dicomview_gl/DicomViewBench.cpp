// A frame change of the volume data viewer: 16 files of one 512 x 512 16-bit frame each, stepped
// frame by frame as the slider does (read, shown, view refreshed). The system's own files (version
// name "HXS3D_...") go the reader road, which opens the frame's file each time; other makers'
// files go the image road through CHXDcmImage. Baseline in the same run: reading the same files'
// bytes with QFile. The time per frame is also printed against the 33 ms playback period.

#include "viewer/CDicomViewer.h"

#include "HxBench.h"

#include "hxcore/widgets/HXSSliderSpinCombo.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 512;
constexpr int kFiles = 16;

bool writeFrame(const QString& strPath, int nFrame, bool bOwn)
{
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, kSide);
    ds->putAndInsertUint16(DCM_Columns, kSide);
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, 16);
    ds->putAndInsertUint16(DCM_HighBit, 15);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(size_t(kSide) * kSide);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint16((i * 7 + size_t(nFrame) * 131) % 4096);
    ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    const QByteArray path = QFile::encodeName(strPath);
    if (!bOwn)
        return file.saveFile(path.constData(), EXS_LittleEndianExplicit).good();
    // DCMTK puts its own version name into the meta information on save unless told not to.
    if (file.validateMetaInfo(EXS_LittleEndianExplicit, EWM_fileformat).bad())
        return false;
    file.getMetaInfo()->putAndInsertString(DCM_ImplementationVersionName, "HXS3D_1.0");
    file.getMetaInfo()->computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, EXS_LittleEndianExplicit,
                                                     EET_ExplicitLength);
    return file.saveFile(path.constData(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0,
                         0, EWM_dontUpdateMeta)
        .good();
}

struct Volume {
    QTemporaryDir dir;
    QStringList files;
    std::unique_ptr<CDicomViewer> viewer;

    explicit Volume(bool bOwn)
    {
        for (int i = 0; i < kFiles; ++i) {
            files << dir.filePath(QStringLiteral("frame_%1.dcm").arg(i, 3, 10, QLatin1Char('0')));
            if (!writeFrame(files.last(), i, bOwn))
                std::fprintf(stderr, "could not write %s\n", qPrintable(files.last()));
        }
        viewer = std::make_unique<CDicomViewer>();
        if (viewer->initWithData(files) != 0 || viewer->isImageRoad() == bOwn)
            std::fprintf(stderr, "the viewer did not open the %s files on their road\n", bOwn ? "own" : "other");
        viewer->resize(600, 600);
        viewer->show();
        QApplication::processEvents();
    }
};

std::unique_ptr<Volume> g_own, g_other;

/// The two volumes, made at the first use; they go before the application does.
Volume& volume(bool bOwn)
{
    std::unique_ptr<Volume>& slot = bOwn ? g_own : g_other;
    if (!slot)
        slot = std::make_unique<Volume>(bOwn);
    return *slot;
}

void frameChanges(benchmark::State& state, bool bOwn)
{
    Volume& v = volume(bOwn);
    int nFrame = 1;
    for (auto _ : state) {
        nFrame = nFrame % kFiles + 1;
        v.viewer->getSliderSpinCombo()->setIntValue(nFrame);
        benchmark::DoNotOptimize(v.viewer->getCurrentImage());
    }
    QApplication::processEvents();
}

void BM_ReaderRoad(benchmark::State& state)
{
    frameChanges(state, true);
}

void BM_ImageRoad(benchmark::State& state)
{
    frameChanges(state, false);
}

void BM_QFileBaseline(benchmark::State& state)
{
    Volume& v = volume(true);
    int nFile = 0;
    for (auto _ : state) {
        QFile file(v.files.at(nFile));
        nFile = (nFile + 1) % kFiles;
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const auto busy = hxbench::takeBusyOption(argc, argv);
    volume(true);
    static const hxbench::RatioEntry entries[] = {
        {"QFileBaseline", BM_QFileBaseline, nullptr, 0.0},
        {"ReaderRoad", BM_ReaderRoad, "QFileBaseline", 3.0},
        {"ImageRoad", BM_ImageRoad, "QFileBaseline", 3.0},
    };
    for (const hxbench::RatioEntry& e : entries)
        benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    hxbench::printRatios(entries, reporter);
    for (const char* name : {"ReaderRoad", "ImageRoad"})
        std::printf("%s: %.2f ms per frame against the 33 ms playback period (%.0f %% of it)\n", name,
                    reporter.times[name], reporter.times[name] / 0.33);
    std::fflush(stdout);
    benchmark::Shutdown();
    g_own.reset();
    g_other.reset();
    return 0;
}
