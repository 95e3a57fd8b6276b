// The image math recompute (calculateResultForChange): after a change of list, operation or k the
// window calibrates A and B, brings B to A's binning, combines them and shows the three images.
// After a new operation or k the operands are kept when the clicks' working images did not change
// (Recompute); NewOperands times the recompute whose operands are made afresh, as after another
// pair or a change of a working image (A's working image is marked changed before each one).
// Two clicks of N² (N 1024 and 2048), B at binning 2 and half the size; each operation 0 to 4
// apart. Baselines in the same run: the three getCalibratedLuminImage calls that make the operands
// the plain way (A and B in the sequence's unit, B in counts; the window reads working images that
// are already in the unit directly instead), and one pass of the same operation on the same
// operands once they are calibrated and at one binning (hximagemath::combine alone).

#include "window/CHXSImageMathWnd.h"
#include "rules/HXImageMathRules.h"

#include "HxBench.h"
#include "GeneratedSequence.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace hxtest;

namespace {

/// The clicks of the fixture of side \a nSide (each size has a user of its own).
QString clickA(int nSide)
{
    return (nSide == 1024 ? QStringLiteral("BEA") : QStringLiteral("BEB")) + QStringLiteral("20250101120000");
}
QString clickB(int nSide)
{
    return (nSide == 1024 ? QStringLiteral("BEA") : QStringLiteral("BEB")) + QStringLiteral("20250101120500");
}

struct Fixture {
    hxbench::GeneratedSequence sequence;
    std::unique_ptr<CHXSImageMathWnd> window;

    explicit Fixture(int nSide)
    {
        SequenceSpec spec;
        spec.strID = clickA(nSide).left(11) + QStringLiteral("_SEQ");
        ClickSpec a = makeClick(DatasetKind::LuminescentWithPhoto, clickA(nSide), nSide);
        ClickSpec b = makeClick(DatasetKind::LuminescentWithPhoto, clickB(nSide), nSide);
        a.lstImages[1].nBinning = 1;
        // B's luminescent image and read bias at binning 2: half the pixels over the same field.
        for (int i : {1, 2}) {
            b.lstImages[i].nWidth = b.lstImages[i].nHeight = nSide / 2;
            b.lstImages[i].nBinning = 2;
        }
        b.lstImages[1].nSpot = 2000;
        spec.lstClicks = {a, b};
        if (sequence.open(spec) != HXS_NO_PROBLEM || !sequence.pSequence)
            std::fprintf(stderr, "the %d² sequence did not open\n", nSide);
        window = std::make_unique<CHXSImageMathWnd>(nullptr, "Image Math Window");
        if (!window->initWindow(sequence.pSequence->getSequenceID()))
            std::fprintf(stderr, "the image math window did not open on the sequence\n");
        window->resize(900, 700);
        window->show();
        QApplication::processEvents();
    }
};

/// The fixtures by size, made at the first use; they go before the application does.
std::map<int, std::unique_ptr<Fixture>> g_fixtures;

Fixture& fixture(int nSide)
{
    auto& slot = g_fixtures[nSide];
    if (!slot)
        slot = std::make_unique<Fixture>(nSide);
    return *slot;
}

void recompute(benchmark::State& state, int nSide, int nOperation, bool bNewOperands)
{
    Fixture& f = fixture(nSide);
    const bool bBlocked = f.window->m_pOperationCB->blockSignals(true);
    f.window->m_pOperationCB->setCurrentIndex(nOperation);
    f.window->m_pOperationCB->blockSignals(bBlocked);
    CHXSDataset* pA = f.sequence.pSequence->getDataset(clickA(nSide));
    CILImage* pWorkingA = pA ? pA->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
    if (!pWorkingA) {
        state.SkipWithError("A has no working image");
        return;
    }
    f.window->calculateResultForChange();
    for (auto _ : state) {
        if (bNewOperands)
            pWorkingA->RefreshImageStats(); // a new change stamp, no pass over the pixels
        f.window->calculateResultForChange();
        benchmark::DoNotOptimize(f.window->resultImage().get_data());
    }
    if (f.window->cannotCombine() || !f.window->resultImage().hasData())
        state.SkipWithError("the two clicks were not combined");
    QApplication::processEvents();
}

/// The recompute's three calibrated images: A and B in the sequence's unit, B in counts; false
/// when a click is not loaded.
bool calibrate(Fixture& f, int nSide, CILImage& a, CILImage& b, CILImage& counts)
{
    CHXSDataset* pA = f.sequence.pSequence->getDataset(clickA(nSide));
    CHXSDataset* pB = f.sequence.pSequence->getDataset(clickB(nSide));
    if (!pA || !pB)
        return false;
    const tag_edisplayunit eUnit = f.sequence.pSequence->getActiveUnit();
    pA->getCalibratedLuminImage(eUnit, &a, QStringLiteral("Image Math"));
    pB->getCalibratedLuminImage(eUnit, &b, QStringLiteral("Image Math"));
    pB->getCalibratedLuminImage(HXS_UNIT_COUNTS, &counts, QStringLiteral("Image Math"));
    return true;
}

void calibrations(benchmark::State& state, int nSide)
{
    Fixture& f = fixture(nSide);
    for (auto _ : state) {
        CILImage a, b, counts;
        if (!calibrate(f, nSide, a, b, counts)) {
            state.SkipWithError("the clicks were not loaded");
            return;
        }
        benchmark::DoNotOptimize(counts.get_data());
    }
}

/// One pass of operation \a nOperation: the window's operands (A and B calibrated in the
/// sequence's unit, B's counts, brought to one binning, as floats) combined once per iteration.
/// Operation 4 takes the photograph mask of B, made once before the timing.
void onePass(benchmark::State& state, int nSide, int nOperation)
{
    Fixture& f = fixture(nSide);
    CILImage a, b, counts;
    if (!calibrate(f, nSide, a, b, counts)) {
        state.SkipWithError("the clicks were not loaded");
        return;
    }
    CHXSDataset* pB = f.sequence.pSequence->getDataset(clickB(nSide));
    if (!hximagemath::matchBinning(a, b, &counts, f.sequence.pSequence->getActiveUnit())) {
        state.SkipWithError("the operands were not brought to one binning");
        return;
    }
    a.ChangeType(HXS_DT_FLOAT);
    b.ChangeType(HXS_DT_FLOAT);
    counts.ChangeType(HXS_DT_FLOAT);
    std::unique_ptr<CILImage> pMask;
    if (nOperation == hximagemath::OpMaskedDivide) {
        if (CILImage* pPhoto = pB->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
            pMask = std::make_unique<CILImage>();
            if (!hximagemath::photographMask(*pPhoto, 50.0f, a.getWidth(), a.getHeight(), *pMask))
                pMask.reset();
        }
    }
    CILImage result;
    for (auto _ : state) {
        hximagemath::combine(a, b, counts, nOperation, f.window->kValue(), 10.0, pMask.get(), result);
        benchmark::DoNotOptimize(result.get_data());
    }
    if (!result.hasData())
        state.SkipWithError("the operands were not combined");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const auto busy = hxbench::takeBusyOption(argc, argv);
    const auto ms = benchmark::kMillisecond;
    for (int nSide : {1024, 2048}) {
        const std::string size = std::to_string(nSide);
        benchmark::RegisterBenchmark(("Calibrations_" + size).c_str(), calibrations, nSide)->Unit(ms)->MinTime(1.0);
        for (int nOperation = 0; nOperation <= 4; ++nOperation) {
            benchmark::RegisterBenchmark(("OnePass_" + size + "_op" + std::to_string(nOperation)).c_str(), onePass,
                                         nSide, nOperation)
                ->Unit(ms)
                ->MinTime(0.5);
            benchmark::RegisterBenchmark(("Recompute_" + size + "_op" + std::to_string(nOperation)).c_str(), recompute,
                                         nSide, nOperation, false)
                ->Unit(ms)
                ->MinTime(1.0);
            benchmark::RegisterBenchmark(("NewOperands_" + size + "_op" + std::to_string(nOperation)).c_str(), recompute,
                                         nSide, nOperation, true)
                ->Unit(ms)
                ->MinTime(1.0);
        }
    }
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter keeps the times in the benchmarks' unit (milliseconds); the ratio lines take seconds.
    std::map<std::string, double> seconds;
    for (const auto& oTime : reporter.times)
        seconds[oTime.first] = oTime.second * 1e-3;
    for (int nSide : {1024, 2048}) {
        const std::string size = std::to_string(nSide);
        for (int nOperation = 0; nOperation <= 4; ++nOperation) {
            const std::string name = "Recompute_" + size + "_op" + std::to_string(nOperation);
            hxbench::printRatio(seconds, (name + " / calibrations").c_str(), name, "Calibrations_" + size,
                                nOperation == 4 ? 2.0 : 1.3);
            hxbench::printRatio(seconds, (name + " / one pass").c_str(), name,
                                "OnePass_" + size + "_op" + std::to_string(nOperation), 3.0);
            const std::string fresh = "NewOperands_" + size + "_op" + std::to_string(nOperation);
            hxbench::printRatio(seconds, (fresh + " / one pass").c_str(), fresh,
                                "OnePass_" + size + "_op" + std::to_string(nOperation), 3.0);
        }
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    g_fixtures.clear();
    return 0;
}
