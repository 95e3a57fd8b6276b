// The overview group: 36 trans-illumination clicks of one filter pair, half of 512² at binning 4
// and half of 256² at binning 8 over the same field, calibrated to radiance, resampled to the
// smallest binning, summed and converted back to counts, then written as the overview click
// (record and images). Baseline in the same run: 36 getCalibratedLuminImage calls plus 36 plain
// additions of 512² float images.

#include "CHXTransIllumOverview.h"

#include "HxBench.h"
#include "GeneratedSequence.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <memory>

using namespace hxtest;

namespace {

// Times the building of a trans-illumination overview against the bare calibrations and additions
// behind it. transClick describes the clicks, and one shared Fixture opens them as a generated
// sequence and answers the builder's load requests, counting them. Both benchmarks reach it
// through fixture(), and the overview run compares the count with its passes. main needs the
// application first, then the fixture, and drops the fixture before the application ends.
constexpr int kClicks = 36;

ClickSpec transClick(int nIndex)
{
    // Odd clicks are coarse: 256 pixels at binning 8 cover the same 2048 unbinned pixels as 512 at
    // binning 4.
    const bool bCoarse = nIndex % 2 == 1;
    const int nSize = bCoarse ? 256 : 512;
    ClickSpec spec = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("BEN20190101%1").arg(120000 + nIndex * 100), nSize);
    ClickImage& lumin = spec.lstImages[1];
    lumin.nBinning = bCoarse ? 8 : 4;
    lumin.nSpot = static_cast<uint16_t>(3000 + 50 * nIndex);
    // This assignment replaces the keys makeClick gave the image. Only the two spot keys differ
    // between clicks, so all of them stay one filter pair; click 35 has spot 45, 47.
    lumin.lstKeys = {{QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")},
                     {QStringLiteral("f Number"), QStringLiteral("1")},
                     {QStringLiteral("Image Subtype"), QStringLiteral("Fluorescent")},
                     {QStringLiteral("Excitation filter"), QStringLiteral("640")},
                     {QStringLiteral("Emission filter"), QStringLiteral("700")},
                     {QStringLiteral("FL x-spot"), QString::number(10 + nIndex)},
                     {QStringLiteral("FL y-spot"), QString::number(12 + nIndex)}};
    // The reference lumin points into this list, so it must not be used once the list is cut.
    spec.lstImages.removeLast();
    spec.lstCameraKeys += {QStringLiteral("Coef C-ccd at FOV 12.5, f1"), QStringLiteral("3200000")};
    return spec;
}

struct Fixture {
    hxbench::GeneratedSequence sequence;
    CHXTransIllumOverview builder;
    int nRequests = 0;

    // The lambda keeps this pointer, so a Fixture has to stay at the address where it was built.
    Fixture()
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("BEN20190101_SEQ");
        for (int i = 0; i < kClicks; ++i)
            spec.lstClicks << transClick(i);
        sequence.open(spec);
        CHXSChildWindow::setActiveChildWnd(sequence.pWindow);
        // The status goes back through a pointer. A connection without a context object runs
        // directly, so the result is set before the emit returns.
        QObject::connect(&builder, &CHXTransIllumOverview::signalTransIllumOverviewLoadFile,
                         [this](QString, bool, ESTATUS* pStatus, downloaded_save_data*) {
                             ++nRequests;
                             *pStatus = HXS_NO_PROBLEM;
                         });
    }
};

/// The fixture, made at the first use; it goes before the application does.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_OverviewGroup(benchmark::State& state)
{
    Fixture& f = fixture();
    // The fixture outlives a single run, so only the difference counts: from 3 requests, 5
    // iterations must end at 8.
    const int nBefore = f.nRequests;
    for (auto _ : state)
        f.builder.createOverViewSequence();
    if (f.nRequests - nBefore != int(state.iterations()))
        state.SkipWithError("the overview click was not made");
}

void BM_CalibrationsAndAdditions(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<CHXSDataset*> datasets = f.sequence.pSequence->getDatasets();
    CILImage sum;
    sum.InitWithType(HXS_DT_FLOAT, 512, 512);
    CILImage addend(sum);
    for (auto _ : state) {
        for (CHXSDataset* pDataset : datasets) {
            CILImage image;
            pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &image, QStringLiteral("TransIllum"));
            // The addend is always 512², even after a 256² image, so each click costs one
            // full-size addition.
            sum += addend;
            benchmark::DoNotOptimize(image.get_data());
        }
        benchmark::DoNotOptimize(sum.get_data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication takes up the user's locale on Unix; this restores the decimal point for C
    // number parsing and printing.
    std::setlocale(LC_NUMERIC, "C");
    const auto busy = hxbench::takeBusyOption(argc, argv);
    // Built here so that opening the sequence does not fall into the first benchmark.
    fixture();
    static const hxbench::RatioEntry entries[] = {
        {"OverviewGroup", BM_OverviewGroup, "CalibrationsAndAdditions", 1.5},
        {"CalibrationsAndAdditions", BM_CalibrationsAndAdditions, nullptr, 0.0},
    };
    const int nResult = hxbench::runRatioBenchmarks(entries, argc, argv);
    std::fflush(stdout);
    // Left to static destruction, the window would go after the QApplication, which ends with
    // main.
    g_fixture.reset();
    return nResult;
}
