// The sequence window at work on generated sequences of 1024 x 1024 clicks (photograph and
// luminescent image, default corrections), each against a same-run baseline; the ratios are
// printed at the end.
// 1. Opening 20 clicks with the window (record, members with thumbnails, the loader's end steps,
//    the settings pass) and the first paint, against loading the 20 click folders one by one.
// 2. The film strip: 20 thumbnails added (as the loader adds them), the settings pass and one
//    paint; then a change of the
//    scale's maximum on that strip; both against copying the thumbnails' pixels.
// 3. The common colour range over 24 float (radiance) thumbnails against a plain min/max over their pixels.
// 4. The movie (SequenceMovieBench.cpp).

#include "ClickLoadBench.h"
#include "HxBench.h"
#include "SequenceBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "SequenceFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 1024;

/// A generated sequence folder of \a nClicks clicks, made once per count.
QString sequenceFolder(int nClicks)
{
    static QTemporaryDir dir;
    static std::map<int, QString> folders;
    auto it = folders.find(nClicks);
    if (it != folders.end())
        return it->second;
    hxtest::SequenceSpec spec;
    spec.strID = QStringLiteral("SEQ%1").arg(nClicks);
    for (int i = 0; i < nClicks; ++i)
        spec.lstClicks.append(hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto,
                                                QStringLiteral("S%1C%2").arg(nClicks).arg(i + 1, 2, 10, QLatin1Char('0')),
                                                kSize));
    const QString folder = hxtest::writeSequenceFolder(dir.path(), spec);
    folders[nClicks] = folder;
    return folder;
}

void paint(CHXSSequenceWindow* pWindow)
{
    if (CHXSSequenceView* pView = pWindow->getSequenceView())
        benchmark::DoNotOptimize(pView->grabFramebuffer().width());
}

void BM_OpenSequenceWithWindow(benchmark::State& state)
{
    const QString folder = sequenceFolder(20);
    double dOpen = 0.0, dShow = 0.0, dPaint = 0.0;
    for (auto _ : state) {
        auto opened = std::make_unique<hxtest::OpenedSequence>();
        QElapsedTimer timer;
        timer.start();
        if (opened->open(folder) != HXS_NO_PROBLEM) {
            state.SkipWithError("sequence not opened");
            return;
        }
        const qint64 nOpen = timer.nsecsElapsed();
        // One paint: the view renders into its frame buffer as it is shown.
        opened->pWindow->show();
        const qint64 nShown = timer.nsecsElapsed();
        paint(opened->pWindow);
        dOpen += double(nOpen);
        dShow += double(nShown - nOpen);
        dPaint += double(timer.nsecsElapsed() - nShown);
        state.PauseTiming();
        QApplication::processEvents();
        opened.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = dOpen / n / 1e6;
    state.counters["show_ms"] = dShow / n / 1e6;
    state.counters["paint_ms"] = dPaint / n / 1e6;
}

void BM_LoadClicksBaseline(benchmark::State& state)
{
    const QString folder = sequenceFolder(20);
    QStringList records;
    for (const QString& click : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        records << folder + click + QStringLiteral("/ClickInfo.txt");
    hxbench::loadClicksKept(state, records);
}

/// One opened sequence kept across the iterations of a benchmark.
struct StripFixture {
    /// With \a bRadiance the thumbnails show radiance (float pixels).
    explicit StripFixture(int nClicks, bool bRadiance = false)
    {
        if (opened.open(sequenceFolder(nClicks)) != HXS_NO_PROBLEM)
            return;
        if (bRadiance)
            opened.pWindow->changeSeqWindowUnit(HXS_UNIT_RADIANCE);
        opened.pWindow->show();
        QApplication::processEvents();
        ok = true;
    }
    CHXSSequenceView* view() const { return opened.pWindow->getSequenceView(); }
    /// False (the benchmark marked skipped) when the sequence did not open.
    bool ready(benchmark::State& state) const
    {
        if (!ok)
            state.SkipWithError("sequence not opened");
        return ok;
    }
    hxtest::OpenedSequence opened;
    bool ok = false;
};

/// The pixels a thumbnail holds: the overlay's two layers, or the image itself.
std::vector<const CILImage*> thumbnailImages(CHXSSequenceView* pView)
{
    std::vector<const CILImage*> images;
    for (int i = 0; i < pView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = pView->getThumbnailImage(i);
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage)) {
            images.push_back(pOverlay->getForegroundImage());
            images.push_back(pOverlay->getBackgroundImage());
        } else if (pRecord->pImage) {
            images.push_back(pRecord->pImage);
        }
    }
    return images;
}

void BM_FilmStripBuild(benchmark::State& state)
{
    StripFixture fixture(20);
    if (!fixture.ready(state))
        return;
    CHXSSequenceWindow* pWindow = fixture.opened.pWindow;
    fixture.view()->setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    const QList<CHXSDataset*> members = fixture.opened.pSequence->getDatasets();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.view()->removeAllImages();
        state.ResumeTiming();
        // Added as the loader adds them, under the loading mark; one settings pass follows.
        CHXPreference::setIsSequenceLoading(true, fixture.opened.pSequence);
        for (CHXSDataset* pDataset : members)
            pWindow->addThumbnailImage(pDataset);
        CHXPreference::setIsSequenceLoading(false, nullptr);
        pWindow->updateCurrentSettingsToAllImages(false);
        paint(pWindow);
    }
}

void BM_FilmStripMaxSpinBox(benchmark::State& state)
{
    StripFixture fixture(20);
    if (!fixture.ready(state))
        return;
    CHXSSequenceWindow* pWindow = fixture.opened.pWindow;
    fixture.view()->setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    pWindow->onClickManualOption(true);
    int nStep = 0;
    for (auto _ : state) {
        // A different value each time, so that every change is applied.
        pWindow->onValueChangeMaxSpinBox(900.0f + float(++nStep % 50));
        paint(pWindow);
    }
}

void BM_ThumbnailCopyBaseline(benchmark::State& state)
{
    StripFixture fixture(20);
    if (!fixture.ready(state))
        return;
    const std::vector<const CILImage*> images = thumbnailImages(fixture.view());
    for (auto _ : state) {
        std::vector<std::vector<char>> copies;
        copies.reserve(images.size());
        for (const CILImage* pImage : images) {
            const char* p = static_cast<const char*>(pImage->get_data());
            copies.emplace_back(p, p + pImage->getDataSize());
        }
        benchmark::DoNotOptimize(copies.data());
    }
}

void BM_AggregateMinMax(benchmark::State& state)
{
    StripFixture fixture(24, true);
    if (!fixture.ready(state))
        return;
    CHXSSequenceWindow* pWindow = fixture.opened.pWindow;
    for (auto _ : state) {
        float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
        pWindow->getAggregateMinMax(&fLMin, &fLMax, false, &fGMin, &fGMax);
        benchmark::DoNotOptimize(fLMax);
    }
    state.counters["float_layers"] = 0;
    for (const CILImage* pImage : thumbnailImages(fixture.view()))
        if (pImage->getDataType() == HXS_DT_FLOAT)
            state.counters["float_layers"] += 1;
}

void BM_PlainMinMaxBaseline(benchmark::State& state)
{
    StripFixture fixture(24, true);
    if (!fixture.ready(state))
        return;
    // The luminescent layers the common range is taken over.
    std::vector<const CILImage*> layers;
    for (int i = 0; i < fixture.view()->getImageCount(); ++i)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(fixture.view()->getThumbnailImage(i)->pImage))
            layers.push_back(pOverlay->getForegroundImage());
    for (auto _ : state) {
        float fMin = std::numeric_limits<float>::max(), fMax = std::numeric_limits<float>::lowest();
        for (const CILImage* pImage : layers) {
            const std::size_t n = std::size_t(pImage->getWidth() * pImage->getHeight());
            if (pImage->getDataType() == HXS_DT_FLOAT) {
                const float* p = static_cast<const float*>(pImage->get_data());
                const auto mm = std::minmax_element(p, p + n);
                fMin = std::min(fMin, *mm.first);
                fMax = std::max(fMax, *mm.second);
            } else {
                const uint16_t* p = static_cast<const uint16_t*>(pImage->get_data());
                const auto mm = std::minmax_element(p, p + n);
                fMin = std::min(fMin, float(*mm.first));
                fMax = std::max(fMax, float(*mm.second));
            }
        }
        benchmark::DoNotOptimize(fMin);
        benchmark::DoNotOptimize(fMax);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    sequenceFolder(20);
    sequenceFolder(24);
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("OpenSequenceWithWindow", BM_OpenSequenceWithWindow)->Unit(ms)->MinTime(2.0);
    benchmark::RegisterBenchmark("LoadClicksBaseline", BM_LoadClicksBaseline)->Unit(ms)->MinTime(2.0);
    benchmark::RegisterBenchmark("FilmStripBuild", BM_FilmStripBuild)->Unit(ms);
    benchmark::RegisterBenchmark("FilmStripMaxSpinBox", BM_FilmStripMaxSpinBox)->Unit(ms);
    benchmark::RegisterBenchmark("ThumbnailCopyBaseline", BM_ThumbnailCopyBaseline)->Unit(ms);
    benchmark::RegisterBenchmark("AggregateMinMax", BM_AggregateMinMax)->Unit(ms);
    benchmark::RegisterBenchmark("PlainMinMaxBaseline", BM_PlainMinMaxBaseline)->Unit(ms);
    sequencebench::registerMovieBenchmarks();
    benchmark::Initialize(&argc, argv);
    sequencebench::Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* pszCase;
        const char* pszBaseline;
        double dTarget;
    } ratios[] = {
        {"OpenSequenceWithWindow", "LoadClicksBaseline", 3.0},
        {"FilmStripBuild", "ThumbnailCopyBaseline", 15.0},
        {"FilmStripMaxSpinBox", "ThumbnailCopyBaseline", 8.0},
        {"AggregateMinMax", "PlainMinMaxBaseline", 15.0},
        {"MovieExport1080", "MovieConvertBaseline1080", 8.0},
        {"MovieExport512", "MovieConvertBaseline512", 8.0},
    };
    for (const auto& r : ratios)
        reporter.printRatio(r.pszCase, r.pszBaseline, r.dTarget);
    sequencebench::printMovieFrameRates(reporter);
    benchmark::Shutdown();
    return 0;
}
