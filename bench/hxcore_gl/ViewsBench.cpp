// Image views and the picture exporter against same-run baselines:
//  - dataset view: a 2048 x 2048 luminescent image over a 2048 x 2048 16-bit photograph in a
//    512 x 512 view, one repaint and one framebuffer read per iteration; steady repaints through
//    the colour-map program and through the image library's drawing, colour-scale changes through
//    both, and the first paint of a changed image through the program; baseline one copy of the
//    luminescent image's 16 MB;
//  - thumbnail grid: 16 float thumbnails of 256 x 256 in a grid at 512 x 512 with labels and
//    ranges, steady and after applyMinMax (every display buffer rebuilt); baseline the same 16
//    display buffers drawn with glDrawPixels at the same zoom, and a copy of their bytes;
//  - exporter: EPS of a 2048 x 2048 32-bit picture against one buffered write of as many bytes;
//    the TIFF time is reported beside it.
// The ratios are printed after the run.

#include "HxBench.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <GL/gl.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Filled by record() while the benchmarks run and read by printRatio() after them. The two meet
// only through the name string, so a renamed entry must be changed on both sides.
std::map<std::string, double> g_times; // mean seconds per iteration, by benchmark name

void record(benchmark::State& state, const std::string& name, double seconds)
{
    if (state.iterations() > 0)
        g_times[name] = seconds / double(state.iterations());
}

// Returns the seconds one call of f takes, on a clock that never steps back. The loops wrap only
// the measured part in it, so setup inside an iteration stays out of g_times, while the library's
// own time column still covers the whole loop body.
template <typename F>
double timed(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Created at the first call and deleted with its contents at process exit; the acquisition and the
// exported files share it.
QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Shows the widget and runs the event loop until the window system reports it exposed, for at most
// 5 seconds. A timeout returns false, which makes the scene not ready and its benchmark skipped.
bool waitExposed(QWidget& widget)
{
    widget.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // windowHandle() is null until the widget has a native window, so it is tested before it
        // is used.
        if (widget.windowHandle() && widget.windowHandle()->isExposed())
            return true;
    }
    return false;
}

// ---- Dataset view ----------------------------------------------------------------------------------

std::unique_ptr<CHXSDataset> g_dataset;

// The loaded 2048 x 2048 acquisition, registered as the program does (released by main).
CHXSDataset* bigDataset()
{
    // Set before the attempt, so a failed load is not repeated by each later benchmark; they get
    // the same null pointer at once.
    static bool bTried = false;
    if (!bTried) {
        bTried = true;
        g_dataset = [] {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("VIEW20250303140509");
        spec.nSize = 2048;
        const QString folder = hxacqgen::writeAcquisition(workFolder().path(), spec);
        auto p = std::make_unique<CHXSDataset>();
        if (folder.isEmpty() || p->loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false) != HXS_NO_PROBLEM)
            return std::unique_ptr<CHXSDataset>();
        CHXSDataset::addDataset(p.get());
        return p;
        }();
    }
    return g_dataset.get();
}

// A shown 512 x 512 dataset view on the overlay, drawn once; the log palette when \a bFallBack
// (the colour-map program draws linear palettes only).
struct DatasetViewScene {
    explicit DatasetViewScene(bool bFallBack)
        : dataset(bigDataset())
    {
        // Each early return leaves ready false and view null. The destructor copes with both, and
        // the benchmark checks ready before it touches the other members.
        if (!dataset)
            return;
        dataset->setActiveImage(HXS_IMAGE_OVERLAY);
        details = dataset->getImage(HXS_IMAGE_OVERLAY);
        auto* overlay = details ? dynamic_cast<CHXSOverlayImage*>(details->getImage()) : nullptr;
        foreground = overlay ? overlay->getForegroundImage() : nullptr;
        if (!foreground)
            return;
        // The dataset is shared by all scenes, so the palette is set explicitly in both cases. The
        // range is then given a lower end 10 % above the minimum: an image of 0 to 1000 is shown
        // from 100 to 1000.
        dataset->onChangeCTLog(bFallBack);
        dMin = foreground->Min();
        dMax = foreground->Max();
        dataset->onChangeImgMinMax(dMin + 0.1 * (dMax - dMin), dMax);
        view = std::make_unique<CHXSImageView>(nullptr, dataset);
        view->resize(512, 512);
        view->setImageDetails(details);
        ready = waitExposed(*view);
        frame();
        // The path is known only after a paint, hence the frame() above. The scene counts as ready
        // only if the program was used when bFallBack is false, or was not used when it is true,
        // so no time is filed under the wrong path.
        ready = ready && view->lastPaintUsedShader() == !bFallBack;
    }
    ~DatasetViewScene()
    {
        // The view goes first, so it is no longer there when the dataset changes its palette.
        // Going back to the linear palette leaves the shared dataset as the next scene expects it.
        view.reset();
        if (dataset)
            dataset->onChangeCTLog(false);
    }
    void frame()
    {
        view->update();
        // Reading the framebuffer back makes the pending GL commands finish before the clock
        // stops; without it the time could cover little more than queuing them.
        benchmark::DoNotOptimize(view->grabFramebuffer());
    }

    CHXSDataset* dataset = nullptr;
    CHXSImageDetails* details = nullptr;
    CILImage* foreground = nullptr;
    std::unique_ptr<CHXSImageView> view;
    double dMin = 0.0, dMax = 0.0;
    // True only when the window was exposed and the first paint took the requested path.
    bool ready = false;
};

void BM_LuminescentCopyBaseline(benchmark::State& state)
{
    double total = 0;
    const std::size_t bytes = std::size_t(2048) * 2048 * 4;
    // Both vectors are filled here, so their memory pages are already mapped when the first timed
    // copy runs.
    std::vector<unsigned char> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        total += timed([&] {
            std::memcpy(dst.data(), src.data(), bytes);
            // These two calls make the compiler treat the copied bytes as used; otherwise it could
            // drop the memcpy.
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        });
    }
    record(state, "copy 16 MB", total);
}

// 0 steady repaint, 1 colour-scale change, 2 first paint of a changed image (program only).
void BM_DatasetView(benchmark::State& state)
{
    const bool bFallBack = state.range(0) != 0;
    const int nCase = int(state.range(1));
    DatasetViewScene scene(bFallBack);
    if (!scene.ready) {
        state.SkipWithError("the dataset view could not be drawn as asked");
        return;
    }
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        if (nCase == 1) {
            // The scene starts at 0.1 and n at 0, so the factors run 0.2, 0.1, 0.2 and so on: each
            // iteration sets a range that differs from the one before. The change itself is
            // outside the timer, the repaint after it inside.
            const double f = (n++ % 2) ? 0.1 : 0.2;
            scene.dataset->onChangeImgMinMax(scene.dMin + f * (scene.dMax - scene.dMin), scene.dMax);
        } else if (nCase == 2) {
            // As after a correction of the working image: the window refreshes the tag values,
            // which makes the view encode and upload its images again.
            scene.foreground->setGLBufferDirty();
            scene.view->updateTagValues();
        }
        total += timed([&] { scene.frame(); });
    }
    // Checked again after the loop, because a range or image change could have moved the view to
    // the other path since the constructor's check.
    if (scene.view->lastPaintUsedShader() == bFallBack)
        state.SkipWithError("the view changed its drawing path");
    static const char* kCases[3] = {"steady", "colour scale", "new image"};
    // Builds the keys that main looks up, for example "view program colour scale" for arguments 0
    // and 1.
    record(state, std::string("view ") + (bFallBack ? "fall-back " : "program ") + kCases[nCase], total);
}

// ---- Thumbnail grid ----------------------------------------------------------------------------------

CILImage* thumbnail(int k)
{
    // The caller takes over the new image. Each k lifts the picture by 100: the peak at x = 128, y
    // = 120 is 1000 plus a texture of (896 + 1560) % 50 = 6, so 1006 for k = 0 and 2506 for k =
    // 15.
    auto* p = new CILImage;
    p->InitWithType(HXS_DT_FLOAT, 256, 256);
    auto* px = static_cast<float*>(p->get_data());
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            px[y * 256 + x] = float(100.0 * k + 1000.0 * std::exp(-((x - 128.0) * (x - 128.0) + (y - 120.0) * (y - 120.0)) / 3000.0)
                                    + (x * 7 + y * 13) % 50);
    // The pixels were written through the raw pointer, so the statistics are refreshed before
    // Min() and Max() set the range of the colour table.
    p->RefreshImageStats();
    p->setColorTable(HXS_CT_RAINBOW, p->Min(), p->Max());
    return p;
}

// Draws prepared RGB buffers of 256 x 256 in a 4 x 4 grid with glDrawPixels, zoomed to the cell.
class DrawPixelsWidget : public QOpenGLWidget {
public:
    std::vector<std::vector<unsigned char>> buffers;

protected:
    void paintGL() override
    {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, width(), height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width(), 0, height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The buffers hold rows of 3-byte pixels without padding, so GL must not assume rows
        // aligned to four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // At a width of 512 a cell is 128 and the zoom 0.5. Buffer 5 then starts at (128, 128):
        // column 5 % 4 = 1, row 5 / 4 = 1, counted from the bottom. The cell size comes from the
        // width alone, so the view is taken to be square.
        const float cell = float(width()) / 4.0f;
        glPixelZoom(cell / 256.0f, cell / 256.0f);
        for (std::size_t k = 0; k < buffers.size(); ++k) {
            glRasterPos2f(cell * float(k % 4), cell * float(k / 4));
            glDrawPixels(256, 256, GL_RGB, GL_UNSIGNED_BYTE, buffers[k].data());
        }
        // Zoom and alignment are context state that outlasts this paint, so both go back to the GL
        // defaults.
        glPixelZoom(1.f, 1.f);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
};

void BM_GridDrawPixelsBaseline(benchmark::State& state)
{
    DrawPixelsWidget widget;
    widget.resize(512, 512);
    for (int k = 0; k < 16; ++k) {
        // The conversion to RGB happens before the loop and each source image is freed at once, so
        // the baseline times drawing alone.
        std::unique_ptr<CILImage> image(thumbnail(k));
        widget.buffers.emplace_back(std::size_t(256) * 256 * 3);
        image->getPixelsForShader(widget.buffers.back().data(), false);
    }
    // An untimed first grab takes the cost of creating the context and painting for the first
    // time.
    widget.grabFramebuffer();
    double total = 0;
    for (auto _ : state)
        total += timed([&] {
            widget.update();
            benchmark::DoNotOptimize(widget.grabFramebuffer());
        });
    record(state, "grid baseline", total);
}

void BM_GridBytesBaseline(benchmark::State& state)
{
    // Sixteen images at four bytes a pixel, 4,194,304 bytes in all.
    const std::size_t bytes = std::size_t(16) * 256 * 256 * 4;
    std::vector<unsigned char> src(bytes, 1), dst(bytes);
    double total = 0;
    for (auto _ : state)
        total += timed([&] {
            std::memcpy(dst.data(), src.data(), bytes);
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        });
    record(state, "grid bytes", total);
}

// 0 steady, 1 after applyMinMax.
void BM_ThumbnailGrid(benchmark::State& state)
{
    const bool bApply = state.range(0) != 0;
    CHXSMultiImageView view;
    view.resize(512, 512);
    view.setLayout(CHXSMultiImageView::LAYOUT_GRID);
    view.m_bShowLabels = true;
    view.m_bShowMinMax = true;
    for (int k = 0; k < 16; ++k)
        view.addImage(thumbnail(k), true, QStringLiteral("Thumbnail %1").arg(k + 1), 0);
    view.grabFramebuffer();
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        if (bApply) {
            // Alternates 300 and 200 so that each call brings a new lower limit. The call is
            // outside the timer; what is timed is the repaint that follows it.
            const float f = (n++ % 2) ? 200.0f : 300.0f;
            view.applyMinMax(f, 2500.0f);
        }
        total += timed([&] {
            view.update();
            benchmark::DoNotOptimize(view.grabFramebuffer());
        });
    }
    record(state, bApply ? "grid applyMinMax" : "grid steady", total);
}

// ---- Exporter ----------------------------------------------------------------------------------------

const QImage& bigPicture()
{
    // Built once, at the first call, so no benchmark pays for it again. The channels repeat at
    // different rates: the pixel at x = 300, y = 2 has red 44, green 2 and blue 902 & 255 = 134.
    static const QImage image = [] {
        QImage img(2048, 2048, QImage::Format_RGB32);
        for (int y = 0; y < 2048; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < 2048; ++x)
                line[x] = qRgb(x & 255, y & 255, (x * 3 + y) & 255);
        }
        return img;
    }();
    return image;
}

void BM_ExportEPS(benchmark::State& state)
{
    QString path = workFolder().filePath(QStringLiteral("picture.eps"));
    CHXSImageExporter exporter;
    double total = 0;
    for (auto _ : state) {
        // QImage shares its pixels until one copy is changed, so this costs little and the static
        // picture stays as it is.
        QImage image = bigPicture();
        ESTATUS eStatus = HXS_NO_PROBLEM;
        total += timed([&] { eStatus = exporter.saveImageAsEPS(image, path, HXS_EPS_COLOR, HXS_EPS_PAGE_DEFAULT); });
        // Leaving before record() keeps the time of a failed export out of the ratios.
        if (eStatus != HXS_NO_PROBLEM) {
            state.SkipWithError("the EPS file was not written");
            return;
        }
    }
    record(state, "EPS", total);
}

void BM_ExportTIFF(benchmark::State& state)
{
    QString path = workFolder().filePath(QStringLiteral("picture.tif"));
    CHXSImageExporter exporter;
    double total = 0;
    for (auto _ : state) {
        QImage image = bigPicture();
        ESTATUS eStatus = HXS_NO_PROBLEM;
        total += timed([&] { eStatus = exporter.saveImageAsTIFF(image, path); });
        if (eStatus != HXS_NO_PROBLEM) {
            // As for EPS, a failed run returns without recording a time.
            state.SkipWithError("the TIFF file was not written");
            return;
        }
    }
    record(state, "TIFF", total);
}

// One buffered write of as many bytes as the EPS file holds.
void BM_WriteBaseline(benchmark::State& state)
{
    const QByteArray eps = CHXSImageExporter::epsText(bigPicture(), HXS_EPS_COLOR, QStringLiteral("date"));
    const QString path = workFolder().filePath(QStringLiteral("plain.bin"));
    double total = 0;
    for (auto _ : state)
        total += timed([&] {
            // The file object lives inside the timed block, so the flush and close in its
            // destructor count as part of the write.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(eps) != eps.size())
                state.SkipWithError("the plain write failed");
        });
    record(state, "plain write", total);
}

void printRatio(const char* what, const std::string& a, const std::string& b, double target)
{
    // A benchmark left out by a filter or skipped has no entry, and its line is dropped. count()
    // is asked first because operator[] would insert a zero.
    if (!g_times.count(a) || !g_times.count(b) || g_times[b] <= 0)
        return;
    const double ratio = g_times[a] / g_times[b];
    if (target > 0)
        std::printf("%-52s %8.2fx  (target <= %gx: %s)  %.2f ms\n", what, ratio, target,
                    ratio <= target ? "met" : "NOT met", g_times[a] * 1e3);
    else
        std::printf("%-52s %8.2fx  %.2f ms\n", what, ratio, g_times[a] * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before QApplication is built, because Qt aborts the process when its X11 platform
    // cannot connect to a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "the views need an X server: run under xvfb-run -a (scripts/bench does)\n");
        return 1;
    }
    auto busy = hxbench::takeBusyOption(argc, argv);
    QApplication app(argc, argv);
    // QApplication takes over the user's locale on Unix, so the decimal point is restored after it
    // is built, not before.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("LuminescentCopyBaseline", BM_LuminescentCopyBaseline)->Unit(benchmark::kMillisecond);
    // The arguments are the fall-back flag and the case number. Case 2 is registered for the
    // program path only.
    benchmark::RegisterBenchmark("DatasetView", BM_DatasetView)
        ->ArgNames({"fallback", "case"})
        ->Args({0, 0})
        ->Args({1, 0})
        ->Args({0, 1})
        ->Args({1, 1})
        ->Args({0, 2})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GridDrawPixelsBaseline", BM_GridDrawPixelsBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GridBytesBaseline", BM_GridBytesBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ThumbnailGrid", BM_ThumbnailGrid)->ArgName("applyMinMax")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WriteBaseline", BM_WriteBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ExportEPS", BM_ExportEPS)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ExportTIFF", BM_ExportTIFF)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nRatios to the same-run baselines (dataset view: one copy of 16 MB):\n");
    // The second and third strings must match the names passed to record() exactly; a mismatch
    // only makes the line vanish.
    printRatio("view steady, colour-map program", "view program steady", "copy 16 MB", 5.0);
    printRatio("view steady, image library", "view fall-back steady", "copy 16 MB", 5.0);
    printRatio("view colour-scale change, colour-map program", "view program colour scale", "copy 16 MB", 5.0);
    printRatio("view colour-scale change, image library", "view fall-back colour scale", "copy 16 MB", 40.0);
    printRatio("view first paint of a new image, program", "view program new image", "copy 16 MB", 40.0);
    printRatio("grid steady vs glDrawPixels", "grid steady", "grid baseline", 2.0);
    printRatio("grid after applyMinMax vs glDrawPixels", "grid applyMinMax", "grid baseline", 4.0);
    printRatio("grid steady vs a copy of the bytes", "grid steady", "grid bytes", 0);
    printRatio("grid after applyMinMax vs a copy of the bytes", "grid applyMinMax", "grid bytes", 0);
    printRatio("EPS 2048^2 vs one buffered write", "EPS", "plain write", 3.0);
    printRatio("TIFF 2048^2 vs the same write", "TIFF", "plain write", 0);
    // Null when the load failed or no dataset benchmark ran. The dataset is unregistered before it
    // is freed, so the register keeps no dangling pointer, and it is freed here while the
    // QApplication still exists, not during static destruction.
    if (g_dataset)
        CHXSDataset::removeDataset(g_dataset.get());
    g_dataset.reset();
    return 0;
}
