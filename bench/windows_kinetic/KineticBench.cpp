// The kinetic work of a data window, each against a plain baseline measured in the same run:
// - the kinetic profile: 1,000 frames of 512 x 512 16-bit pixels, each read from the kinetic file
//   with the CCD fix and its maximum taken (the profile thread's work per frame), against reading
//   the same frame bytes from the file;
// - one preview step: showing a 1024 x 1024 frame with the dataset's corrections, against reading
//   that frame's bytes;
// - kinetic extraction: 200 frames of 1024 x 1024 appended through the DICOM writer and the file
//   completed with its record, against writing the same bytes to a file.
// After the run the ratios are printed. With --hx_busy=N the work runs while N threads spin.

#include "HxBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hximage/CILImage.h"

#include "DatasetFixture.h"

#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// At 2 bytes a pixel a profile frame takes 512 KiB, and the whole profile file about 500 MiB.
// Preview and extraction frames take 2 MiB each, so the extraction set holds 400 MiB in memory.
constexpr int kProfileSize = 512;
constexpr int kProfileFrames = 1000;
constexpr int kPreviewSize = 1024;
constexpr int kPreviewFrames = 8;
constexpr int kExtractSize = 1024;
constexpr int kExtractFrames = 200;

QTemporaryDir& workFolder()
{
    // One folder serves all generated files and is removed at exit. The KineticFile constructor
    // calls this function, so the folder is finished before any static KineticFile and is
    // destroyed after it, when the dataset is already gone.
    static QTemporaryDir dir;
    return dir;
}

// A kinetic dataset loaded from a generated file of \a nFrames frames of \a nSize pixels square.
struct KineticFile {
    KineticFile(const QString& strClick, int nSize, int nFrames)
        : nSize(nSize)
        , nFrames(nFrames)
    {
        // The file has to be written before the dataset can load it. A constructor returns no
        // status, so success is kept in bLoaded, which the benchmarks check before they use the
        // dataset.
        strPath = hxtest::writeKineticFile(workFolder().filePath(strClick + QStringLiteral(".dcm")), strClick, nSize,
                                           nSize, nFrames);
        bLoaded = dataset.loadDataset(strPath, nullptr, false, false) == HXS_NO_PROBLEM;
        dataset.setDatasetType(HXS_DATASET_DICOM);
        // The pixel data ends the frames: the file's size less the frames gives where they start.
        const qint64 nFrameBytes = qint64(nSize) * nSize * 2;
        QFile file(strPath);
        const qint64 nFileSize = file.size();
        // Stays -1 if the file does not open or the pattern is not found, and the check at the end
        // then clears bLoaded.
        nFirstFrameOffset = -1;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray oAll = file.readAll();
            // The first frame of the generated file holds 100 + (i % 7) in each pixel.
            QByteArray oStart;
            // Builds the first 16 pixels as little-endian bytes: 100 becomes 0x64 0x00, and the
            // values run 100 to 106 twice, then 100 and 101. These 32 bytes are long enough that a
            // chance match in the header is unlikely. If the generator's pattern changes, this
            // search must change with it.
            for (int i = 0; i < 16; ++i) {
                const quint16 v = static_cast<quint16>(100 + i % 7);
                oStart.append(char(v & 0xff)).append(char(v >> 8));
            }
            nFirstFrameOffset = oAll.indexOf(oStart);
        }
        // The offset must lie behind a header, and all frames must fit between it and the end of
        // the file. Otherwise the baselines would read something other than the frames.
        bLoaded = bLoaded && nFirstFrameOffset > 0 && nFirstFrameOffset + nFrames * nFrameBytes <= nFileSize;
    }
    // Reads the bytes of frame \a nFrame from the file, as a plain read would.
    bool readFrameBytes(QFile& file, int nFrame, QByteArray& oBuffer) const
    {
        // The multiplication is done in 64 bits, since offsets in larger files exceed an int. With
        // 512 x 512 pixels, frame 3 starts 1,572,864 bytes after the first. Frames count from 0,
        // and a short read returns false.
        const qint64 nFrameBytes = qint64(nSize) * nSize * 2;
        oBuffer.resize(static_cast<int>(nFrameBytes));
        return file.seek(nFirstFrameOffset + nFrame * nFrameBytes) && file.read(oBuffer.data(), nFrameBytes) == nFrameBytes;
    }

    int nSize;
    int nFrames;
    QString strPath;
    CHXSDataset dataset;
    qint64 nFirstFrameOffset = -1;
    bool bLoaded = false;
};

KineticFile& profileFile()
{
    // Written and loaded once, at the call in main, and shared by the profile benchmark and its
    // baseline, so both work on the same file.
    static KineticFile file(QStringLiteral("KP"), kProfileSize, kProfileFrames);
    return file;
}

KineticFile& previewFile()
{
    static KineticFile file(QStringLiteral("KV"), kPreviewSize, kPreviewFrames);
    return file;
}

void BM_KineticProfile(benchmark::State& state)
{
    KineticFile& k = profileFile();
    if (!k.bLoaded) {
        state.SkipWithError("the kinetic file did not load");
        return;
    }
    for (auto _ : state) {
        double dSum = 0.0;
        // One iteration is a whole profile, as in the read baseline, so the two times compare
        // directly. Frame numbers start at 0 here.
        for (int i = 0; i < k.nFrames; ++i) {
            CILImage frame;
            k.dataset.getKineticFrame(&frame, HXS_IMAGE_LUMINESCENT, i, false);
            double dMin = 0.0, dMax = 0.0, dMean = 0.0;
            frame.getMinMax(dMin, dMax, dMean);
            // The maxima flow into a sum that is handed to DoNotOptimize, so the work on each
            // frame has a used result.
            dSum += dMax;
        }
        benchmark::DoNotOptimize(dSum);
    }
}

void BM_KineticProfileReadBaseline(benchmark::State& state)
{
    KineticFile& k = profileFile();
    // Opened once before the loop, so only seeking and reading are timed. Later passes may be
    // served from the system's file cache.
    QFile file(k.strPath);
    if (!k.bLoaded || !file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the kinetic file did not open");
        return;
    }
    // Kept across frames: all have the same size, so only the first read has to allocate.
    QByteArray oBuffer;
    for (auto _ : state) {
        for (int i = 0; i < k.nFrames; ++i) {
            if (!k.readFrameBytes(file, i, oBuffer)) {
                state.SkipWithError("a frame did not read");
                return;
            }
            benchmark::DoNotOptimize(oBuffer.data());
        }
    }
}

void BM_PreviewStep(benchmark::State& state)
{
    KineticFile& k = previewFile();
    if (!k.bLoaded) {
        state.SkipWithError("the kinetic file did not load");
        return;
    }
    // The displayed image and the automatic scaling are set once before the loop, so each step
    // measures only the change of frame.
    k.dataset.setActiveImage(HXS_IMAGE_OVERLAY);
    k.dataset.getToolInfo()->getImageAdjust()->bAutoScale = true;
    int nFrame = 0;
    for (auto _ : state) {
        // This call counts frames from 1, unlike getKineticFrame. With 8 frames, step 0 shows
        // frame 1, step 7 frame 8 and step 8 frame 1 again.
        k.dataset.displayKineticFrame(nFrame % k.nFrames + 1);
        ++nFrame;
    }
}

void BM_PreviewReadBaseline(benchmark::State& state)
{
    KineticFile& k = previewFile();
    QFile file(k.strPath);
    if (!k.bLoaded || !file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the kinetic file did not open");
        return;
    }
    QByteArray oBuffer;
    int nFrame = 0;
    for (auto _ : state) {
        // Walks through the same frames in the same order as BM_PreviewStep, but counted from 0.
        if (!k.readFrameBytes(file, nFrame % k.nFrames, oBuffer)) {
            state.SkipWithError("a frame did not read");
            return;
        }
        benchmark::DoNotOptimize(oBuffer.data());
        ++nFrame;
    }
}

const std::vector<CILImage>& extractionFrames()
{
    static const std::vector<CILImage> frames = [] {
        // The vector gets its full length at once and the images are set up in place, so it does
        // not grow and move them.
        std::vector<CILImage> out(kExtractFrames);
        for (int f = 0; f < kExtractFrames; ++f) {
            out[f].InitWithType(HXS_DT_UINT16, kExtractSize, kExtractSize);
            auto* p = static_cast<uint16_t*>(out[f].get_data());
            // Each frame has its own base level, so no two are alike. The largest value is 100 *
            // 200 + 976 = 20,976, which fits 16 bits; above 645 frames the values would wrap.
            for (long i = 0; i < long(kExtractSize) * kExtractSize; ++i)
                p[i] = static_cast<uint16_t>(100 * (f + 1) + i % 977);
        }
        return out;
    }();
    return frames;
}

void BM_KineticExtraction(benchmark::State& state)
{
    const std::vector<CILImage>& frames = extractionFrames();
    const QString strFile = workFolder().filePath(QStringLiteral("extracted.dcm"));
    // The description of the click is built once outside the timed loop. Only turning it into the
    // record's text is repeated for each file.
    const hxtest::ClickSpec spec = [] {
        hxtest::ClickSpec s;
        s.strClickNumber = QStringLiteral("KE");
        s.strClickInfoType = QStringLiteral("Kinetic");
        hxtest::ClickImage lumin = hxtest::luminescentImage(kExtractSize);
        lumin.nBinning = 1;
        s.lstImages = {lumin};
        return s;
    }();
    for (auto _ : state) {
        // A new writer for each iteration, on the same path. The calls follow a fixed order: open
        // the file, append the frames, save the record, close. A failure at any step ends the
        // benchmark with a message, so an incomplete file does not count as a result.
        CDicomExporter writer;
        if (writer.initDicomFile(strFile, true, kExtractSize, kExtractSize, 0, 2) != 0) {
            state.SkipWithError("the DICOM file did not open");
            return;
        }
        for (const CILImage& frame : frames) {
            if (writer.addFrameToDICOM(&frame) != 0) {
                state.SkipWithError("a frame did not write");
                return;
            }
        }
        CPLClickInfo record;
        record.loadTextBuffer(QString::fromLatin1(hxtest::clickInfoText(spec)));
        // Set after the text is loaded, so that the load cannot replace it.
        record.setClickNumber(spec.strClickNumber);
        // The file is closed here only if the record was saved, since the second call is skipped
        // when the first fails.
        if (writer.SaveClickInfo(&record) != HXS_NO_PROBLEM || writer.closeDicomFile(true) != 0) {
            state.SkipWithError("the DICOM file did not complete");
            return;
        }
    }
}

void BM_ExtractionWriteBaseline(benchmark::State& state)
{
    const std::vector<CILImage>& frames = extractionFrames();
    const QString strFile = workFolder().filePath(QStringLiteral("plain.raw"));
    const qint64 nFrameBytes = qint64(kExtractSize) * kExtractSize * 2;
    for (auto _ : state) {
        // Truncating makes each iteration write the file from the start, so its size stays at 200
        // frames.
        QFile file(strFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("the file did not open");
            return;
        }
        for (const CILImage& frame : frames) {
            // write returns the number of bytes taken, so a partial write, such as on a full disk,
            // is noticed too.
            if (file.write(static_cast<const char*>(frame.get_data()), nFrameBytes) != nFrameBytes) {
                state.SkipWithError("a frame did not write");
                return;
            }
        }
        // Closing inside the loop makes QFile's own buffer part of the measured time. It does not
        // wait for the data to reach the disk.
        file.close();
    }
}

void printRatio(hxbench::TimeCollector& reporter, const char* pWork, const char* pBaseline)
{
    // The names must match those registered in main. A benchmark that did not run has no positive
    // time, and its ratio is then left out.
    const double dWork = reporter.times[pWork];
    const double dBaseline = reporter.times[pBaseline];
    if (dWork > 0 && dBaseline > 0)
        std::printf("%s / %s: %.2f (%.2f ms / %.2f ms)\n", pWork, pBaseline, dWork / dBaseline, dWork, dBaseline);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application object, which picks the platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Follows the application object, whose constructor can set the locale from the environment;
    // numbers are then read and printed with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    auto busy = hxbench::takeBusyOption(argc, argv);
    // These three calls generate the large inputs before any benchmark starts. Without them the
    // first benchmark to use each one would do it on entry.
    profileFile();
    previewFile();
    extractionFrames();
    benchmark::RegisterBenchmark("KineticProfile", BM_KineticProfile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KineticProfileReadBaseline", BM_KineticProfileReadBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PreviewStep", BM_PreviewStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PreviewReadBaseline", BM_PreviewReadBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KineticExtraction", BM_KineticExtraction)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ExtractionWriteBaseline", BM_ExtractionWriteBaseline)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "KineticProfile", "KineticProfileReadBaseline");
    printRatio(reporter, "PreviewStep", "PreviewReadBaseline");
    // The time is in milliseconds because PreviewStep was registered with that unit, so it
    // compares directly with the frame period.
    if (reporter.times["PreviewStep"] > 0)
        std::printf("PreviewStep: %.2f ms a frame against the 33 ms frame period\n", reporter.times["PreviewStep"]);
    printRatio(reporter, "KineticExtraction", "ExtractionWriteBaseline");
    benchmark::Shutdown();
    return 0;
}
