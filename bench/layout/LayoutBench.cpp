// Rendering of the layout canvas for export (createHighResolutionImage at scale 4) of an 800 x 600
// and a 1600 x 1000 scene holding 16 pasted images, against drawing the same 16 images with
// QPainter::drawImage into an image of the rendering's size in the same run.

#include "canvas/CHXSLayoutItems.h"
#include "window/CHXSLayoutManager.h"
#include "window/CHXSLayoutWindow.h"

#include "HxBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// The grid in Canvas is four columns wide, so 16 pictures fill its four rows; a seventeenth would
// land below the scene's bottom edge.
constexpr int kImages = 16;

// Each seed shifts the pattern, and the modulo keeps each channel within 0 to 255: for seed 3 the
// pixel (250, 100) gets red 289 % 256 = 33, green 203 and blue 350 % 256 = 94.
QImage picture(int nSeed)
{
    QImage oImage(256, 192, QImage::Format_ARGB32);
    for (int y = 0; y < oImage.height(); ++y)
        for (int x = 0; x < oImage.width(); ++x)
            oImage.setPixel(x, y, qRgb((x + nSeed * 13) % 256, (y * 2 + nSeed) % 256, (x + y) % 256));
    return oImage;
}

/// A manager whose scene holds 16 images spread over a 4 x 4 grid of the scene.
struct Canvas {
    std::unique_ptr<CHXSLayoutManager> pManager = std::make_unique<CHXSLayoutManager>();
    std::vector<QRectF> rects;
    std::vector<QImage> images;
    explicit Canvas(int nWidth, int nHeight)
    {
        pManager->getScene()->setSceneRect(0, 0, nWidth, nHeight);
        for (int i = 0; i < kImages; ++i) {
            images.push_back(picture(i));
            // The scene takes ownership of the item in addItem, so it is never deleted here.
            auto* pItem = new CHXSLayoutItemImage(images.back());
            // A cell less a margin of 4 on each side: in the 800 x 600 scene i = 6 is column 2,
            // row 1, which gives x 404, y 154, width 192 and height 142.
            const QRectF r((i % 4) * nWidth / 4.0 + 4, (i / 4) * nHeight / 4.0 + 4, nWidth / 4.0 - 8, nHeight / 4.0 - 8);
            pItem->setRect(r);
            pItem->setZValue(26 + i);
            pManager->getScene()->addItem(pItem);
            rects.push_back(r);
        }
    }
};

// Built at the first call for a width and then shared by both benchmarks, which make this call
// before their timed loops. Any width other than 800 gets the height 1000.
Canvas& canvas(int nWidth)
{
    static std::map<int, std::unique_ptr<Canvas>> canvases;
    auto& p = canvases[nWidth];
    if (!p)
        p = std::make_unique<Canvas>(nWidth, nWidth == 800 ? 600 : 1000);
    return *p;
}

void BM_LayoutExportRender(benchmark::State& state, int nWidth)
{
    Canvas& c = canvas(nWidth);
    for (auto _ : state) {
        QImage oImage = c.pManager->createHighResolutionImage(4.0);
        benchmark::DoNotOptimize(oImage.constBits());
    }
}

void BM_DrawImagesBaseline(benchmark::State& state, int nWidth)
{
    Canvas& c = canvas(nWidth);
    const QSize oSize = hxlayout::renderSize(c.pManager->getScene()->sceneRect(), 4.0);
    for (auto _ : state) {
        // The image is allocated in the timing but not filled, so the baseline pays for no
        // background.
        QImage oImage(oSize, QImage::Format_RGB32);
        QPainter oPainter(&oImage);
        for (int i = 0; i < kImages; ++i) {
            const QRectF& r = c.rects[size_t(i)];
            // The factor 4 must stay equal to the scale given to createHighResolutionImage, or the
            // two cases would draw different areas.
            oPainter.drawImage(QRectF(r.x() * 4, r.y() * 4, r.width() * 4, r.height() * 4), c.images[size_t(i)]);
        }
        oPainter.end();
        benchmark::DoNotOptimize(oImage.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set by the caller. This has to come before
    // QApplication, whose constructor picks the platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int nWidth : {800, 1600}) {
        const std::string strSize = std::to_string(nWidth);
        benchmark::RegisterBenchmark(("LayoutExportRender" + strSize).c_str(), BM_LayoutExportRender, nWidth)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DrawImagesBaseline" + strSize).c_str(), BM_DrawImagesBaseline, nWidth)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The two names must match the registered ones, which are the prefix followed by the width.
    hxbench::printRatio(reporter.times, "export render 800 x 600, 16 images", "LayoutExportRender800", "DrawImagesBaseline800", 1.5);
    hxbench::printRatio(reporter.times, "export render 1600 x 1000, 16 images", "LayoutExportRender1600", "DrawImagesBaseline1600", 1.5);
    return 0;
}
