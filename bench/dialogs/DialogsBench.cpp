// Benchmarks of the dialogs, each against a baseline in the same run:
// - the print preview's chain with all six operations on 4096 x 4096 and 2048 x 2048 ARGB32
//   pictures, against QImage::copy of the same picture (target <= 6 at 4096);
// - ten characters typed into the master password field of the locked user settings dialog,
//   events processed and the typing pause waited, against one password verification at 100,000
//   iterations (target <= 2.5).
// The dialogs draw nothing with OpenGL: they run on the offscreen platform.

#include "HxBench.h"

#include "dialogs/CHXSPrintPreview.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/dialogs/CHXSUsersettingsDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "ui_CHXSUsersettingsDialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>

namespace {

QImage picture(int nSize)
{
    QImage oImage(nSize, nSize, QImage::Format_ARGB32);
    for (int y = 0; y < nSize; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(oImage.scanLine(y));
        for (int x = 0; x < nSize; ++x)
            pLine[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, 200);
    }
    return oImage;
}

void BM_PreviewChain(benchmark::State& state)
{
    const QImage oSource = picture(static_cast<int>(state.range(0)));
    hxapp::SPrintPreviewOps oOps;
    oOps.bInvert = oOps.bMirror = oOps.bFlip = oOps.bGray = oOps.bRotateLeft = oOps.bRotateRight = true;
    for (auto _ : state) {
        QImage oPreview = hxapp::printPreviewImage(oSource, oOps);
        benchmark::DoNotOptimize(oPreview.constBits());
    }
}

void BM_ImageCopyBaseline(benchmark::State& state)
{
    const QImage oSource = picture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QImage oCopy = oSource.copy();
        benchmark::DoNotOptimize(oCopy.constBits());
    }
}

void BM_TypeMasterPassword(benchmark::State& state)
{
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    QLineEdit* pField = oDialog.form()->m_pMasterPassUnlockLineEdit_3;
    oDialog.form()->m_pTabWidget->setCurrentIndex(3);
    oDialog.form()->m_pLockUserButton->click();
    int nRun = 0;
    for (auto _ : state) {
        pField->clear();
        // A new text each run: nothing is known from the run before.
        QTest::keyClicks(pField, QStringLiteral("guess%1abc").arg(nRun++ % 10000, 4, 10, QLatin1Char('0')).left(10));
        // Until the verified result shows (the typing pause, then one key derivation).
        QLabel* pStatus = oDialog.form()->m_pSecurityStatusLabel_3;
        for (int i = 0; i < 400 && pStatus->text().isEmpty(); ++i)
            QTest::qWait(5);
    }
}

void BM_VerifyOnceBaseline(benchmark::State& state)
{
    const QString strDigest = hxtoolkit::makePasswordDigest(QStringLiteral("lockit"));
    for (auto _ : state)
        benchmark::DoNotOptimize(hxtoolkit::verifyPassword(QStringLiteral("guess12345"), strDigest));
}

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir oRoot;
    hxformats::setApplicationSupportRoot(oRoot.path());
    CHXPreference::loadPreferences();
    hxtoolkit::writeMasterPasswordFile(CHXPreference::getUserProfileDirPath() + QStringLiteral("/Password.dat"),
                                       hxtoolkit::makePasswordDigest(QStringLiteral("lockit")));

    benchmark::RegisterBenchmark("PreviewChain", BM_PreviewChain)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ImageCopyBaseline", BM_ImageCopyBaseline)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TypeMasterPassword", BM_TypeMasterPassword)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("VerifyOnceBaseline", BM_VerifyOnceBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* name, const char* base, const char* target) {
        const double t = reporter.times[name], b = reporter.times[base];
        if (t > 0 && b > 0)
            std::printf("%s / %s: %.2f (%.2f ms / %.2f ms; target %s)\n", name, base, t / b, t, b, target);
    };
    ratio("PreviewChain/4096", "ImageCopyBaseline/4096", "<= 6");
    ratio("PreviewChain/2048", "ImageCopyBaseline/2048", "(reported)");
    ratio("TypeMasterPassword/iterations:5", "VerifyOnceBaseline/iterations:5", "<= 2.5");
    return 0;
}
