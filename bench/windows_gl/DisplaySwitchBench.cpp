// Switching an image window's Display box to "Luminescent" on a 2048 x 2048 acquisition, drawing
// included, against the dataset's luminescent recalibration alone, in the same run. Before each
// measured step the unit is changed between counts and radiance (not measured), so the switch
// recalibrates, as it does after the user changed the unit on another image. After the run the
// ratios are printed, with and without the drawing that follows the switch. With --hx_busy=N the
// work runs while N threads spin.

#include "HxBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "DatasetFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kSize = 2048;

QString clickFolder()
{
    static QTemporaryDir dir;
    static const QString folder = hxtest::writeClickFolder(
        dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("DS"), kSize));
    return folder;
}

CHXSDataset* loadDataset()
{
    auto* pDataset = new CHXSDataset;
    if (pDataset->loadDataset(clickFolder() + QStringLiteral("ClickInfo.txt"), nullptr, false, false) != HXS_NO_PROBLEM) {
        delete pDataset;
        return nullptr;
    }
    CHXSDataset::addDataset(pDataset);
    return pDataset;
}

int indexOf(QComboBox* pBox, const char* pText)
{
    return pBox ? pBox->findText(QString::fromLatin1(pText)) : -1;
}

void toggleUnit(CHXSDataset* pDataset, int nStep)
{
    pDataset->setUnit(nStep % 2 ? HXS_UNIT_RADIANCE : HXS_UNIT_COUNTS);
}

// With \a bDrawing false the drawing that follows the switch runs outside the measured time, so
// the window's own work (recalibration, lists, histogram, tool states) is measured alone.
void displaySwitch(benchmark::State& state, bool bDrawing)
{
    CHXSDataset* pDataset = loadDataset();
    if (!pDataset) {
        state.SkipWithError("the click did not load");
        return;
    }
    auto* pWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
    pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
    CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pWindow);
    if (pWindow->initInstance() != HXS_NO_PROBLEM) {
        state.SkipWithError("the window did not set up");
        return;
    }
    pWindow->resize(900, 800);
    pWindow->show();
    QApplication::processEvents();
    const int nPhoto = indexOf(pWindow->getDisplayBox(), "Photograph");
    const int nLumin = indexOf(pWindow->getDisplayBox(), "Luminescent");
    if (nPhoto < 0 || nLumin < 0) {
        state.SkipWithError("the Display box lacks the images");
        return;
    }
    int nStep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pWindow->selChangedImageType(nPhoto);
        QApplication::processEvents();
        toggleUnit(pDataset, ++nStep);
        state.ResumeTiming();
        pWindow->selChangedImageType(nLumin);
        if (!bDrawing)
            state.PauseTiming();
        QApplication::processEvents();
        if (!bDrawing)
            state.ResumeTiming();
    }
    pDataset->setModified(false);
    pWindow->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_DisplaySwitchToLuminescent(benchmark::State& state)
{
    displaySwitch(state, true);
}

void BM_DisplaySwitchWithoutDrawing(benchmark::State& state)
{
    displaySwitch(state, false);
}

void BM_RecalibrationBaseline(benchmark::State& state)
{
    CHXSDataset* pDataset = loadDataset();
    if (!pDataset) {
        state.SkipWithError("the click did not load");
        return;
    }
    pDataset->setActiveImage(HXS_IMAGE_WORKING_LUMINESCENT);
    int nStep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        toggleUnit(pDataset, ++nStep);
        state.ResumeTiming();
        pDataset->reCalibrateLuminImage(false);
    }
    CHXSDataset::removeDataset(pDataset);
    delete pDataset;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    auto busy = hxbench::takeBusyOption(argc, argv);
    clickFolder();
    benchmark::RegisterBenchmark("DisplaySwitchToLuminescent", BM_DisplaySwitchToLuminescent)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DisplaySwitchWithoutDrawing", BM_DisplaySwitchWithoutDrawing)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RecalibrationBaseline", BM_RecalibrationBaseline)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dBaseline = reporter.times["RecalibrationBaseline"];
    for (const char* pName : {"DisplaySwitchToLuminescent", "DisplaySwitchWithoutDrawing"}) {
        const double dSwitch = reporter.times[pName];
        if (dSwitch > 0 && dBaseline > 0)
            std::printf("%s / RecalibrationBaseline: %.2f (%.1f ms / %.1f ms)\n", pName, dSwitch / dBaseline, dSwitch,
                        dBaseline);
    }
    benchmark::Shutdown();
    return 0;
}
