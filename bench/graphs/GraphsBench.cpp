// Graph windows against same-run baselines:
//  - line profile during a drag: CILImage::lineProfile, the profile window's setProfileData (same
//    image, so the limits stay) and one grab, against lineProfile alone (2048 x 2048 floats, a
//    free line of 2048 points, width 10);
//  - histogram: CILImage::Histogram, the histogram window's setSignalHistgramData and one grab of
//    its chart, against Histogram alone, for the whole image at 512 and 65535 bins and, through
//    the window's region step, inside 10 circle ROIs of an acquisition at 512 bins;
//  - 3D surface: the body of the 3D plot worker with the mesh build, against a plain write of the
//    3 MB vertex array of a 512 x 512 grid: (a) 512 x 512 at binning 4, (b) 2048 x 2048 at binning
//    1 down-sampled to 512 x 512, (c) (a) reusing the mesh, (d) (a) inside one 48 x 32 grid ROI.
// The ratios are printed after the run.

#include "HxBench.h"

#include "graphs/HXS3DPlotMesh.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSProfileWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/HXSHistogramDataInfo.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"

#include <QApplication>
#include <QTemporaryDir>

#include "../../tools/hxacqgen/HXAcquisitionGenerator.h"

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Built on the first call and then shared by the benchmarks by reference, so a caller that changed
// it would change the input of later ones. The pixels are a Gaussian peak at (1024, 900) of height
// 1000 plus a ripple of 0 to 49, so each value lies between 0 and 1049.
CILImage& bigImage()
{
    static CILImage image = [] {
        CILImage img;
        img.InitWithType(HXS_DT_FLOAT, 2048, 2048);
        auto* p = static_cast<float*>(img.get_data());
        for (long y = 0; y < 2048; ++y)
            for (long x = 0; x < 2048; ++x)
                p[y * 2048 + x] = float(1000.0 * std::exp(-((x - 1024.0) * (x - 1024.0) + (y - 900.0) * (y - 900.0)) / 2e5)
                                        + (x * 7 + y * 13) % 50);
        img.setBinningFactor(1.0f);
        // The pixels were written through the raw pointer, so the statistics are refreshed only
        // once the last one is in place.
        img.RefreshImageStats();
        return img;
    }();
    return image;
}

// Baseline and drag both take their line from here, so the two timings cover the same pixels; a
// change to the width or end points moves both.
CILLineProfile freeLine()
{
    CILLineProfile profile;
    profile.setLineWidth(10);
    profile.setLinePoints(0.f, 100.f, 2047.f, 1900.f);
    return profile;
}

// Only the lineProfile call is timed; making the profile stays outside. The total goes in under a
// name that main looks up again for the ratio, so the two strings must stay equal.
void BM_ProfileBaseline(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        CILLineProfile profile = freeLine();
        total += hxbench::timedSeconds([&] { bigImage().lineProfile(profile); });
        benchmark::DoNotOptimize(profile.numPoints());
    }
    hxbench::recordManualTime(state, "profile baseline", total);
}

void BM_ProfileWindowDrag(benchmark::State& state)
{
    CHXSProfileWindow window(nullptr, "Line Profile Window", Qt::WindowFlags());
    window.initInstance();
    window.resize(900, 250);
    window.show();
    // Delivers the pending show and resize events now, so that they don't fall into the first
    // timed pass.
    QApplication::processEvents();
    sAdditionalProfileData info;
    setProfileUnitText(info.szXAxisUnit, "pixels");
    setProfileUnitText(info.szYAxisUnit, "Counts");
    info.strTitle = QStringLiteral("BENCH : Luminescent");
    CILLineProfile first = freeLine();
    bigImage().lineProfile(first);
    first.setRelatedData(&info);
    // The first profile is set outside the timing with the flag true; the passes below then send
    // the same line with false, as updates to a window that is already filled.
    window.setProfileData(&first, true);
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            CILLineProfile profile = freeLine();
            bigImage().lineProfile(profile);
            profile.setRelatedData(&info);
            window.setProfileData(&profile, false);
            // grab() paints the window into a pixmap before it returns, so the drawing is part of
            // the measured time even on the offscreen platform. It runs while the local profile is
            // still alive.
            benchmark::DoNotOptimize(window.grab());
        });
        // No event loop runs between passes, so objects released with deleteLater would pile up;
        // they are deleted here, outside the timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    hxbench::recordManualTime(state, "profile drag", total);
}

void BM_HistogramBaseline(benchmark::State& state)
{
    const long bins = state.range(0);
    double total = 0;
    for (auto _ : state) {
        CILHistogram h;
        h.setMaxBins(bins);
        // The limits 0 and 1100 enclose the picture's values (at most 1049). The window benchmark
        // uses the same limits and bin counts, which keeps the ratio meaningful.
        h.setImageMin(0);
        h.setImageMax(1100);
        total += hxbench::timedSeconds([&] { bigImage().Histogram(h); });
    }
    hxbench::recordManualTime(state, "histogram baseline " + std::to_string(bins), total);
}

// The first argument is the bin count, the second chooses the region case when it isn't 0. Window,
// dataset and ROIs are set up before the loop, so a pass times only the counting, the hand-over to
// the window and the painting.
void BM_HistogramWindowUpdate(benchmark::State& state)
{
    const long bins = state.range(0);
    const bool rois = state.range(1) != 0;
    CHXSHistogramWindow window(nullptr, "HistogramWindow", Qt::WindowFlags());
    window.initInstance();
    window.resize(900, 400);
    window.show();
    QApplication::processEvents();
    SHistogramDataInfo info;
    info.strDataName = QStringLiteral("BENCH : Luminescent");
    info.eDisplayUnit = 0;
    // For the ROI case: an acquisition of the 2048 x 2048 picture with 10 circle ROIs, so that the
    // window's own region step runs on it.
    QTemporaryDir dir;
    // Declared after the temporary directory, so it is destroyed before the folder with its files
    // is removed.
    CHXSDataset dataset;
    if (rois) {
        hxacqgen::AcquisitionSpec spec;
        spec.nSize = 2048;
        const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
        CILImage* core = nullptr;
        if (!folder.isEmpty()
            && dataset.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false) == HXS_NO_PROBLEM) {
            dataset.setActiveImage(HXS_IMAGE_LUMINESCENT);
            core = dataset.getCoreImage(tag_eimagetype(17));
        }
        // The pointer is still null if the acquisition wasn't written, if it didn't load or if it
        // has no such image; all three end here. Otherwise the shared picture replaces the image's
        // contents, so both cases count the same values.
        if (!core) {
            state.SkipWithError("the acquisition could not be made");
            return;
        }
        *core = bigImage();
        // The centres run diagonally from (200, 300) to (1730, 1560), which keeps the circles
        // inside the 2048 x 2048 picture.
        for (int i = 0; i < 10; ++i) {
            CROICircle c;
            c.setObjectType(0x10000001L);
            c.setROIName(QStringLiteral("ROI %1").arg(i + 1).toLatin1().constData());
            c.setCenterPos(200.0 + 170.0 * i, 300.0 + 140.0 * i);
            c.setSize(120, 120);
            dataset.roiManager()->createROI(&c);
        }
    }
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            CILHistogram h;
            h.setMaxBins(bins);
            h.setImageMin(0);
            h.setImageMax(1100);
            if (rois)
                hxgraph::histogramWithinRegion(&dataset, QStringLiteral("All ROIs"), h); // the region step
            else
                bigImage().Histogram(h);
            h.setRelatedData(&info);
            window.setSignalHistgramData(&h);
            benchmark::DoNotOptimize(window.histogramView()->grab());
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The name is built from the arguments: 512 bins with ROIs gives "histogram update rois 512",
    // without them "histogram update 512". Main asks for exactly these strings.
    hxbench::recordManualTime(state, std::string("histogram update ") + (rois ? "rois " : "") + std::to_string(bins), total);
}

void BM_VertexWriteBaseline(benchmark::State& state)
{
    const size_t n = 512 * 512;
    std::vector<float> vertices(3 * n);
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            // The shift and the mask split i into row and column for a width of 512 only: i = 1000
            // gives row 1, column 488 and height 1000 % 97 = 30.
            for (size_t i = 0; i < n; ++i) {
                vertices[3 * i] = float(i >> 9);
                vertices[3 * i + 1] = float(i & 511);
                vertices[3 * i + 2] = float(i % 97);
            }
            // Makes the writes count as observed; otherwise the compiler could drop the stores,
            // since nothing reads the array.
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
        });
    }
    hxbench::recordManualTime(state, "vertex write", total);
}

// The argument 0 to 3 selects the cases (a) to (d) and also indexes the names at the end, so the
// registered range and that array must agree.
void BM_PlotMesh(benchmark::State& state)
{
    const int which = int(state.range(0));
    static CILImage small = [] {
        CILImage img;
        img = bigImage();
        img.downSample(512, 512, IL_RESAMPLE_AVERAGE);
        // 2048 / 512 = 4, so one pixel now stands for 4 x 4 of the original ones.
        img.setBinningFactor(4.0f);
        return img;
    }();
    C3DSGManager manager;
    CROIGrid grid;
    grid.setObjectType(0x10000003L);
    grid.setCenterPos(256, 256);
    grid.setSize(400, 300);
    grid.setGridSize(48, 32);
    hxgraph::PlotMeshInput input;
    // Case (b) passes the full picture, so its down-sampling falls inside the timed build; the
    // small image was reduced beforehand.
    input.coreImage = which == 1 ? &bigImage() : &small;
    input.roiName = which == 3 ? QStringLiteral("All ROIs") : QStringLiteral("Full Image");
    input.zMax = 256;
    input.step = 0.25;
    if (which == 3)
        input.rois = {&grid};
    // This untimed build must come before the reuse flag is set, since it leaves in the manager
    // the mesh that the timed passes reuse.
    if (which == 2)
        hxgraph::build3DPlotMesh(input, &manager); // the mesh to reuse
    input.reuse = which == 2;
    double total = 0;
    int status = 0;
    for (auto _ : state) {
        // Each pass gets a fresh copy of the grid, made outside the timing. The input holds only a
        // pointer to it, which is valid until the pass ends, so it has to be set again every time.
        CROIGrid copy(grid);
        if (which == 3)
            input.rois = {&copy};
        total += hxbench::timedSeconds([&] { status = hxgraph::build3DPlotMesh(input, &manager).status; });
    }
    // Holds the result of the last pass only; the initial 0 also counts as not built.
    if (status != 1)
        state.SkipWithError("the mesh was not built");
    static const char* names[] = {"mesh a", "mesh b", "mesh c", "mesh d"};
    hxbench::recordManualTime(state, names[which], total);
}

BENCHMARK(BM_ProfileBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileWindowDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramBaseline)->Arg(512)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramWindowUpdate)->Args({512, 0})->Args({65535, 0})->Args({512, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexWriteBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotMesh)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is constructed, so it must be set before
    // that; a value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes after the QApplication constructor, which on Unix adopts the user's locale and would
    // undo it. The decimal point in the printed figures depends on it.
    std::setlocale(LC_NUMERIC, "C");
    // Puts default settings in place before the first profile window is made.
    CHXPreference::getSettings()->setProfileSettings(SWndSettings());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nRatios to the same-run baselines:\n");
    hxbench::printManualRatio("histogram, whole image, 512 bins", "histogram update 512", "histogram baseline 512", 2.5);
    hxbench::printManualRatio("histogram, 10 circle ROIs, 512 bins", "histogram update rois 512", "histogram baseline 512", 5.0);
    hxbench::printManualRatio("histogram, whole image, 65535 bins", "histogram update 65535", "histogram baseline 65535", 25.0);
    hxbench::printManualRatio("profile during a drag", "profile drag", "profile baseline", 100.0);
    hxbench::printManualRatio("3D surface (a) 512^2 at binning 4", "mesh a", "vertex write", 150.0);
    hxbench::printManualRatio("3D surface (b) 2048^2 down-sampled", "mesh b", "vertex write", 200.0);
    hxbench::printManualRatio("3D surface (c) (a) reusing the mesh", "mesh c", "vertex write", 5.0);
    // Compared with case (a) rather than with the plain write, so the figure shows what the ROI
    // adds to the same mesh.
    hxbench::printManualRatio("3D surface (d) (a) in a 48 x 32 grid ROI", "mesh d", "mesh a", 1.5);
    std::map<std::string, double>& times = hxbench::manualTimes();
    // Checked first because operator[] would insert 0 for a benchmark that was filtered out, and 0
    // would be printed as a met target. The times are in seconds: 0.016 is 16 ms.
    if (times.count("profile drag"))
        std::printf("profile update: %.2f ms (target <= 16 ms: %s)\n", times["profile drag"] * 1e3,
                    times["profile drag"] <= 0.016 ? "met" : "NOT met");
    // A missed target changes only the printed text, not the exit code.
    return 0;
}
