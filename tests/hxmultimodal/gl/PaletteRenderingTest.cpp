// The palette's rendering options and per-sequence state driven through its widgets with a real
// sequence window: every textual connection made, the defaults a sequence starts with, the level
// of detail, denoise and the quality mode with its GPU timing and question, the display switch,
// auto-fit of the air boundary with the air-tissue threshold it yields, the validity rule and the
// 3D tool buttons.

#include "LoadedPaletteFixture.h"

#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"
#include "widgets/CHistogramViewer.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace volumefixtures;

namespace {

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    QPolygonF p;
    for (const QPointF& point : points)
        p << point;
    return p;
}

struct RenderingFixture : LoadedPaletteFixture {
    RenderingFixture() : LoadedPaletteFixture(QStringLiteral("RND20250101_SEQ")) {}

    /// The sequence window shown at 600 × 500 with its 3D view, as the user sees the scene; the
    /// scene once the window is on the screen, null if it did not come up.
    C3DScene* shownScene()
    {
        window->resize(600, 500);
        window->show();
        window->show3DView();
        if (!QTest::qWaitForWindowExposed(window, 5000))
            return nullptr;
        C3DScene* scene = window->get3DScene();
        QApplication::processEvents();
        return scene;
    }
};

/// The points, colours and locks of the editor.
struct Points {
    QPolygonF points;
    QVector<HoverPoints::LockType> locks;
    bool operator==(const Points& o) const { return points == o.points && locks == o.locks; }
};

Points pointsOf(CTransferFunction1DWidget* pEditor)
{
    return {pEditor->hoverPoints()->points(), pEditor->hoverPoints()->locks()};
}

/// Threads that burn processor time while they are asked to, as the worker of a volume run does
/// beside the GUI thread, and wait otherwise.
class BusyWorkers {
public:
    explicit BusyWorkers(int nThreads)
    {
        for (int i = 0; i < nThreads; ++i)
            m_threads.emplace_back([this] {
                unsigned long nSpins = 0;
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(m_mutex);
                        m_wake.wait(lock, [this] { return m_bStop || m_bBurn; });
                        if (m_bStop)
                            break;
                    }
                    while (m_bBurning.load(std::memory_order_relaxed))
                        ++nSpins;
                }
                m_nSpins += nSpins;
            });
    }
    ~BusyWorkers()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
            m_bBurn = false;
            m_bBurning = false;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;
    /// Starts or stops the burning of every worker.
    void burn(bool bBurn)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bBurn = bBurn;
            m_bBurning = bBurn;
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    bool m_bBurn = false;
    std::atomic<bool> m_bBurning{false};
    std::atomic<unsigned long> m_nSpins{0};
    std::vector<std::thread> m_threads;
};

/// Holds each paint of the widget it watches while \a workers burn \a dProcessorSeconds of
/// processor time beyond what the process had used when the paint began: a frame drawn beside busy
/// workers, which takes far less time than that on several processors. Keeps how long each held
/// paint was held, on the steady clock.
class FrameBesideWorkers : public QObject {
public:
    FrameBesideWorkers(QWidget* pWatched, BusyWorkers& workers, double dProcessorSeconds)
        : m_pWatched(pWatched), m_workers(workers), m_dProcessorSeconds(dProcessorSeconds)
    {
        pWatched->installEventFilter(this);
    }
    ~FrameBesideWorkers() override
    {
        if (m_pWatched)
            m_pWatched->removeEventFilter(this);
    }
    /// Seconds each paint was held, in order.
    std::vector<double> held;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject == m_pWatched && pEvent->type() == QEvent::Paint) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::clock_t c0 = std::clock();
            m_workers.burn(true);
            while (double(std::clock() - c0) / CLOCKS_PER_SEC < m_dProcessorSeconds)
                std::this_thread::yield();
            m_workers.burn(false);
            held.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return false;
    }

private:
    QPointer<QWidget> m_pWatched;
    BusyWorkers& m_workers;
    double m_dProcessorSeconds;
};

/// The seconds after \a strLabel in the GPU profile entry \a strEntry, -1 when it has none.
double profileSeconds(const QString& strEntry, const QString& strLabel)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(strLabel) + QStringLiteral(" ([-+0-9.eE]+)s")).match(strEntry);
    return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
}

} // namespace

TEST(PaletteConnections, EveryTextualConnectionIsMadeAndAccepted)
{
    MessageCapture log;
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CHXVolumeVizPalette& palette = *f.palette;
    // Every row of the table, made once more: sender and receiver exist, Qt takes the signatures.
    for (const CHXVolumeVizPalette::SConnection& row : CHXVolumeVizPalette::connectionTable()) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(row.pszSender, row.pszSignal, row.pszSlot).toStdString());
        QObject* pSender = palette.connectionObject(row.pszSender);
        QObject* pReceiver = palette.connectionObject(row.pszReceiver);
        ASSERT_NE(pSender, nullptr);
        ASSERT_NE(pReceiver, nullptr);
        const QMetaObject::Connection c = QObject::connect(pSender, row.pszSignal, pReceiver, row.pszSlot);
        EXPECT_TRUE(bool(c));
        QObject::disconnect(c);
    }
    // Those made at run time too: the sequence's, the window's, the node's, the slice view's and
    // the histogram window's.
    palette.onClickHistogramWindowTB();
    ASSERT_NE(palette.histogramViewer(), nullptr);
    palette.histogramViewer()->hide();
    EXPECT_NE(palette.sliceView(), nullptr);
    EXPECT_TRUE(palette.refusedConnections().isEmpty()) << palette.refusedConnections().join('\n').toStdString();
    for (const QString& message : log.messages())
        EXPECT_FALSE(message.contains("QObject::connect")) << message.toStdString();

    // The sequence's own announcement makes it current again through its connection.
    palette.onSequenceChanged(nullptr);
    f.sequence->signalUpdateSequenceInPalettes();
    EXPECT_EQ(palette.getCurrentSeqID(), f.sequence->getSequenceID());
}

TEST(PaletteRecord, NewSequence_StartsLitOpaqueWithALogHistogramAndNothingLoaded)
{
    const SVolVizControls c;
    EXPECT_FALSE(c.m_bVolumeLoaded);
    EXPECT_FALSE(c.m_bDisplayVolume);
    EXPECT_EQ(c.m_nLevelOfDetail, 100);
    EXPECT_EQ(c.m_nSliceOpacity, 100);
    EXPECT_EQ(c.m_nSliceMinIntensity, 0);
    EXPECT_EQ(c.m_nSliceMaxIntensity, 100);
    EXPECT_DOUBLE_EQ(c.m_dDataMin, 0.0);
    EXPECT_DOUBLE_EQ(c.m_dDataMax, 255.0);
    EXPECT_TRUE(c.m_bLogHistogram);
    EXPECT_TRUE(c.m_bLighting);
    EXPECT_FALSE(c.m_bMIP);
    EXPECT_TRUE(c.m_bMIPEnabled);
    EXPECT_TRUE(c.m_bLightingEnabled);
    EXPECT_EQ(c.m_nOpacity, 100);
    EXPECT_TRUE(c.m_bTransformResetEnabled);
    EXPECT_FALSE(c.m_bFiducialRegistrationEnabled);
    EXPECT_FALSE(c.m_bMedianFilterDenoise);
    EXPECT_TRUE(c.m_bDenoiseGradient);
    EXPECT_TRUE(c.m_bBestRenderQuality);
    EXPECT_EQ(c.m_strUnit, "Counts");
    EXPECT_EQ(c.m_dHistogram.size(), 255);
    EXPECT_EQ(c.m_oSliceKeys.size(), 10);
    EXPECT_EQ(c.m_oSliceKeys.first(), "Opacity");
    EXPECT_EQ(c.m_oSliceKeys.last(), "MaxThreshold");
    EXPECT_TRUE(c.m_oTransferPoints.isEmpty());
    EXPECT_TRUE(c.m_sFiducialResults.m_strMessage.isNull());
}

TEST(PaletteRecord, LoadedVolume_TheRecordHoldsTheLoadAndItsInformation)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    const SVolVizControls* c = f.palette->controls();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->m_bVolumeLoaded);
    EXPECT_TRUE(c->m_bDisplayVolume);
    EXPECT_TRUE(c->m_bLoadedInteractively);
    EXPECT_EQ(c->m_oFileList.size(), 8);
    // The raw range the reader gives bounds the slice colour scale, which ends at its maximum.
    const int nRawMin = int(f.node()->getValueMin()), nRawMax = int(f.node()->getValueMax());
    EXPECT_EQ(nRawMax - nRawMin, 700);
    EXPECT_DOUBLE_EQ(c->m_dDataMin, double(nRawMin));
    EXPECT_DOUBLE_EQ(c->m_dDataMax, double(nRawMax));
    EXPECT_EQ(c->m_nSliceMaxIntensity, nRawMax);
    EXPECT_EQ(c->m_oVolumeInfo.value("NameOfVolume"), "ct0.dcm");
    EXPECT_EQ(c->m_oVolumeInfo.value("Modality"), "CT");
    EXPECT_EQ(c->m_oVolumeInfo.value("NumberOfFrames"), "8");
    EXPECT_FALSE(c->m_oVolumeInfo.contains("SeriesInstanceUID")); // only the listed names
    // The register button waits for a reset; the transform reset is offered.
    EXPECT_FALSE(f.palette->m_pFiducialRegistrationButton->isEnabled());
    EXPECT_TRUE(f.palette->m_pTransformResetBtn->isEnabled());
}

TEST(PaletteRendering, LevelOfDetail_ReleaseAndResetReachTheNodeAndThePicture)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(f.palette->m_pLODSlider->hasTracking());
    EXPECT_EQ(f.palette->m_pLODSlider->minimum(), 50);
    EXPECT_EQ(f.palette->m_pLODSlider->maximum(), 300);
    f.window->resize(600, 500);
    f.window->show();
    f.window->show3DView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window, 5000));
    C3DScene* scene = f.window->get3DScene();
    ASSERT_NE(scene, nullptr);
    const auto picture = [&] {
        scene->update();
        QApplication::processEvents();
        return scene->getImage();
    };
    const QImage atDefault = picture();

    dragSliderTo(f.palette->m_pLODSlider, 50);
    EXPECT_EQ(node->m_nLevelOfDetail, 50);
    EXPECT_EQ(f.palette->controls()->m_nLevelOfDetail, 50);
    EXPECT_NE(picture(), atDefault) << "half the slices draw another picture";

    // Reset: back to 100, the node too, even when the slider stood at 100 already.
    f.palette->m_pResetLODButton->click();
    EXPECT_EQ(f.palette->m_pLODSlider->value(), 100);
    EXPECT_EQ(node->m_nLevelOfDetail, 100);
    EXPECT_EQ(picture(), atDefault);
    node->m_nLevelOfDetail = 77;
    f.palette->m_pResetLODButton->click();
    EXPECT_EQ(node->m_nLevelOfDetail, 100);
    EXPECT_EQ(node->m_nCurrentLevelOfDetail, 100);
}

TEST(PaletteRendering, Quality_TimedOnLoadAndTheSlowGPUQuestionAnswered)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    // The load timed the GPU, which is fast enough here: quality mode with the smoothed gradient,
    // Denoise offered.
    EXPECT_TRUE(f.palette->m_pBestRenderQualityCheckBox->isChecked());
    EXPECT_FALSE(node->m_bRenderInBestPerformance);
    EXPECT_TRUE(node->m_bFilterDenoiseGradient);
    EXPECT_TRUE(f.palette->m_pMedianFilterDenoiseCheckBox->isEnabled());
    f.palette->m_pMedianFilterDenoiseCheckBox->setChecked(true);
    EXPECT_TRUE(node->m_bMedianFilterDenoise);
    EXPECT_TRUE(f.palette->controls()->m_bMedianFilterDenoise);

    // Quality off: the performance mode without either denoiser.
    f.palette->m_pBestRenderQualityCheckBox->setChecked(false);
    EXPECT_TRUE(node->m_bRenderInBestPerformance);
    EXPECT_FALSE(node->m_bFilterDenoiseGradient);
    EXPECT_FALSE(node->m_bMedianFilterDenoise);
    EXPECT_FALSE(f.palette->m_pMedianFilterDenoiseCheckBox->isEnabled());
    EXPECT_FALSE(f.palette->m_pMedianFilterDenoiseCheckBox->isChecked());
    EXPECT_FALSE(f.palette->controls()->m_bBestRenderQuality);

    // Quality on again from the performance mode: the limit is 0.4 of the node's, and the
    // profile is logged.
    {
        MessageCapture log;
        f.palette->m_pBestRenderQualityCheckBox->setChecked(true);
        const QString profile = log.startingWith("GPU Rendering Profile (Frame Time): Partial Prerendering (Performance Mode) ");
        ASSERT_FALSE(profile.isNull()) << log.all().toStdString();
        EXPECT_TRUE(profile.contains("s, Quality Mode Requirement <0.0400s,Full regular rendering (Quality Mode) "))
            << profile.toStdString();
        EXPECT_TRUE(profile.endsWith("s.")) << profile.toStdString();
    }

    // A GPU too slow for the limit asks; No keeps the performance mode.
    const QString question = QStringLiteral("Current rendering speed of the Graphics Processing Unit is too low for 3D "
                                            "rendering in Quality Mode.\nChoose Performance Mode to reduce load on the "
                                            "GPU (image quality will decrease).\nSelect Yes to render in Quality Mode, "
                                            "select No to render in Performance Mode.\n");
    node->m_fRenderTimeThreshold = -1.0f;
    {
        BoxAnswerer no(false);
        f.palette->m_pBestRenderQualityCheckBox->setChecked(false);
        f.palette->m_pBestRenderQualityCheckBox->setChecked(true);
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts.first(), question);
    }
    EXPECT_FALSE(f.palette->m_pBestRenderQualityCheckBox->isChecked());
    EXPECT_FALSE(f.palette->m_pMedianFilterDenoiseCheckBox->isEnabled());
    EXPECT_TRUE(node->m_bRenderInBestPerformance);
    EXPECT_FALSE(node->m_bFilterDenoiseGradient);
    EXPECT_FALSE(f.palette->controls()->m_bBestRenderQuality);
    // Yes renders in quality all the same.
    {
        BoxAnswerer yes(true);
        f.palette->m_pBestRenderQualityCheckBox->setChecked(true);
        EXPECT_EQ(yes.texts.size(), 1);
    }
    EXPECT_TRUE(f.palette->m_pBestRenderQualityCheckBox->isChecked());
    EXPECT_TRUE(f.palette->m_pMedianFilterDenoiseCheckBox->isEnabled());
    EXPECT_FALSE(node->m_bRenderInBestPerformance);
    EXPECT_TRUE(node->m_bFilterDenoiseGradient);

    // The timing test itself: the node's performance mode and gradient denoising follow it.
    double dMeasured = -1.0;
    EXPECT_FALSE(f.palette->preRenderingPassPerformanceTest(f.window, node, 10, -1.0, &dMeasured));
    EXPECT_GE(dMeasured, 0.0);
    EXPECT_TRUE(node->m_bRenderInBestPerformance);
    EXPECT_FALSE(node->m_bFilterDenoiseGradient);
    EXPECT_EQ(node->m_nLevelOfDetail, 100); // restored after the test frame
    EXPECT_TRUE(f.palette->preRenderingPassPerformanceTest(f.window, node, 10, 1e9, &dMeasured));
    EXPECT_FALSE(node->m_bRenderInBestPerformance);
    EXPECT_TRUE(node->m_bFilterDenoiseGradient);
}

// The timing test and the full frame after it are timed by the time they take, not by the
// processor time of the program: while workers of the program burn processor time beside the
// frame (a volume run's worker, the GL driver's threads), each frame is drawn and measured as the
// frame, within the time around the call, and a frame quick enough for the limit asks nothing, as
// on an idle machine. Here each frame is held while the workers burn more than the limit in
// processor time, which takes a fraction of the limit on several processors.
TEST(PaletteRendering, QualityTiming_WorkersBurnProcessorTimeBesideTheFrame_TheFrameIsTimedAndNothingAsked)
{
    const int nProcessors = QThread::idealThreadCount();
    if (nProcessors < 4)
        GTEST_SKIP() << "the workers burn their processor time quickly only on four processors or more";
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    C3DScene* scene = f.shownScene();
    ASSERT_NE(scene, nullptr);
    // The frames of the test drawn once, so that what is timed below is drawing, not the making of
    // shaders; the node left in quality mode, whose limit is the node's own.
    double dMeasured = -1.0;
    f.palette->preRenderingPassPerformanceTest(f.window, node, 10, 1e9, &dMeasured);
    ASSERT_FALSE(node->m_bRenderInBestPerformance);
    ASSERT_TRUE(f.palette->m_pBestRenderQualityCheckBox->isChecked());
    // A limit the frames here meet with a wide margin on a loaded machine too.
    node->m_fRenderTimeThreshold = 1.0f;
    const double dLimit = 1.0;
    const auto since = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };

    BusyWorkers workers(nProcessors);
    FrameBesideWorkers frames(scene, workers, 1.2 * dLimit);
    // The timing test alone: it draws its frame now and measures that.
    const auto t0 = std::chrono::steady_clock::now();
    const bool bPassed = f.palette->preRenderingPassPerformanceTest(f.window, node, 10, dLimit, &dMeasured);
    const double dAround = since(t0);
    ASSERT_EQ(frames.held.size(), 1u) << "the timing test drew no frame";
    EXPECT_GE(dMeasured, frames.held[0]);
    EXPECT_LE(dMeasured, dAround) << "the timing test measured more than the time it took";
    EXPECT_TRUE(bPassed) << dMeasured << " s";

    // Quality asked for again, as when the palette shows another sequence whose box was off: the
    // timing test, then the full frame; nothing is asked, and the profile gives both frames.
    frames.held.clear();
    MessageCapture log;
    BoxAnswerer answers(true);
    {
        const QSignalBlocker block(f.palette->m_pBestRenderQualityCheckBox);
        f.palette->m_pBestRenderQualityCheckBox->setChecked(false);
    }
    const auto t1 = std::chrono::steady_clock::now();
    f.palette->m_pBestRenderQualityCheckBox->setChecked(true);
    const double dSlot = since(t1);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('|').toStdString();
    EXPECT_TRUE(f.palette->m_pBestRenderQualityCheckBox->isChecked());
    EXPECT_FALSE(node->m_bRenderInBestPerformance);
    ASSERT_EQ(frames.held.size(), 2u) << "the timing test and the full frame are two frames";
    const QString profile = log.startingWith("GPU Rendering Profile (Frame Time): Partial Prerendering (Quality Mode) ");
    ASSERT_FALSE(profile.isNull()) << log.all().toStdString();
    const double dTest = profileSeconds(profile, QStringLiteral("Partial Prerendering (Quality Mode)"));
    const double dFull = profileSeconds(profile, QStringLiteral("Full regular rendering (Quality Mode)"));
    // The entry gives six digits.
    EXPECT_GE(dTest, frames.held[0] * (1.0 - 1e-5)) << profile.toStdString();
    EXPECT_GE(dFull, frames.held[1] * (1.0 - 1e-5)) << profile.toStdString();
    EXPECT_LE(dTest + dFull, dSlot) << profile.toStdString();
}

// The GPU timing test renders the scene at the node's share of detail: a source volume shown in
// the same scene draws only that share of its voxels in the timed frame, and all of them again
// afterwards.
TEST(PaletteRendering, QualityTimingTest_AShownSourceVolumeDrawsTheNodesShareOfItsVoxels)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    C3DVolume* source = f.sequence->get3DVolume();
    ASSERT_NE(source, nullptr);
    std::vector<C3DVolume::Voxel> voxels;
    for (int i = 0; i < 600; ++i) {
        C3DVolume::Voxel v;
        v.x = float(i % 10);
        v.y = float((i / 10) % 10);
        v.z = float(i / 100);
        v.id = i;
        v.intensity = float(1 + i);
        voxels.push_back(v);
    }
    ASSERT_TRUE(source->loadVoxelData(1.0f, voxels.size(), voxels.data(), 1.0f, 600.0f));
    source->show(true);
    C3DScene* scene = f.shownScene();
    ASSERT_NE(scene, nullptr);
    scene->grabFramebuffer();
    ASSERT_EQ(source->getDrawnVoxelCount(), 600);
    QApplication::processEvents();

    double dMeasured = -1.0;
    f.palette->preRenderingPassPerformanceTest(f.window, node, 10, 1e9, &dMeasured);
    EXPECT_FLOAT_EQ(source->getSegmentFraction(), node->m_fFrameTime);
    EXPECT_EQ(source->getDrawnVoxelCount(), int(600 * node->m_fFrameTime));
    EXPECT_FALSE(source->isSegmentFractionRendering());
    EXPECT_TRUE(source->isDepthRender());
    scene->grabFramebuffer();
    EXPECT_EQ(source->getDrawnVoxelCount(), 600);
}

TEST(PaletteRendering, DisplayVolume_HidesTheNodeAndStopsEditingAndProcessing)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* node = f.node();
    ASSERT_TRUE(node->isDisplayed());
    f.palette->m_pVolumeButtonGroup->setChecked(false);
    EXPECT_FALSE(node->isDisplayed());
    EXPECT_FALSE(f.palette->controls()->m_bDisplayVolume);
    EXPECT_FALSE(f.palette->transferFunctionWidget()->hoverPoints()->isEnabled());
    EXPECT_FALSE(f.palette->volumeProcess()->isEnabled());
    f.palette->m_pVolumeButtonGroup->setChecked(true);
    EXPECT_TRUE(node->isDisplayed());
    EXPECT_TRUE(f.palette->transferFunctionWidget()->hoverPoints()->isEnabled());
}

TEST(PaletteAutoFit, RampVolume_StepAtTheValleyAfterThePeakAndTheSliceMinimum)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    CTransferFunction1DWidget* editor = f.palette->transferFunctionWidget();
    const int W = editor->getWidth(), H = editor->getHeight();
    // Eight slices of 100·k: the histogram's first peak is bin 0 (air); the empty bins up to the
    // next slice's level 36 are the valley after it. The volume's step stands at the valley's last
    // bin; the slices' colour scale starts where the valley is crossed, at its first bin, the
    // level right above the air's.
    const QVector<double>& h = f.palette->controls()->m_dHistogram;
    ASSERT_GT(h[0], 0.0);
    int end = 1;
    while (h[end + 1] <= h[end])
        ++end;
    EXPECT_EQ(end, 35);
    int valley = end;
    while (valley - 1 > 0 && h[valley - 1] == h[end])
        --valley;
    EXPECT_EQ(valley, 1);
    // The volume fills the byte range, so a bin is a level; the step's foot stands on the column
    // at or below the valley's last level, so that its top stays at or below the next slice's.
    const double u = std::floor(end * (W - 1) / 255.0);
    // The load fitted it: the colour table's ramp with a step from the bottom at u to the top one
    // column on, both held to their edge.
    const Points fitted = pointsOf(editor);
    ASSERT_EQ(fitted.points.size(), 4);
    EXPECT_EQ(fitted.points[1], QPointF(u, H));
    EXPECT_EQ(fitted.points[2], QPointF(u + 1, 0));
    EXPECT_EQ(fitted.locks,
              (QVector<HoverPoints::LockType>{HoverPoints::LockToLeft, HoverPoints::LockToBottom, HoverPoints::LockToTop,
                                              HoverPoints::LockToRight}));
    // The slices' colour scale starts at the boundary in the raw range 0..700, just above the air
    // and well below the next slice's 100 (started at the valley's last bin, 96, the slices would
    // show every level from 100 up at the top of their table).
    const int nRawMin = int(f.node()->getValueMin()), nRawMax = int(f.node()->getValueMax());
    ASSERT_EQ(nRawMax - nRawMin, 700);
    const int nSliceMin = nRawMin + qRound(float(nRawMax - nRawMin) * float(valley) / 255.0f);
    EXPECT_GT(nSliceMin, nRawMin);
    EXPECT_LT(nSliceMin, nRawMin + 50);
    EXPECT_EQ(f.palette->controls()->m_nSliceMinIntensity, nSliceMin);
    EXPECT_EQ(f.palette->m_pSliceMinIntensitySlider->value(), nSliceMin);
    // Below the step the volume is transparent, above it opaque.
    const unsigned char* table = f.node()->getVolumeColorTable();
    EXPECT_EQ(table[4 * 30 + 3], 0);
    EXPECT_GT(table[4 * 40 + 3], 200);

    // The step is the air-tissue threshold, which reaches the scripts and the node.
    const int nThreshold = int((u + 1) * 255.0 / (W - 1));
    EXPECT_EQ(f.palette->getAirTissueThreshold(), nThreshold);
    EXPECT_EQ(f.palette->scriptManager()->getThreshold(), nThreshold);
    EXPECT_EQ(int(f.node()->getVolumeMeasureThreshold()), nThreshold);

    // Auto Fit again: the old step goes first, the same points come back.
    f.palette->m_pAutoFitToolButton->click();
    EXPECT_EQ(pointsOf(editor), fitted);
    // Clear, then Auto Fit: the step is made again on the plain ramp.
    f.palette->m_pClearToolButton->click();
    ASSERT_EQ(editor->hoverPoints()->points().size(), 2);
    EXPECT_EQ(f.palette->getAirTissueThreshold(), -1);
    f.palette->m_pAutoFitToolButton->click();
    EXPECT_EQ(pointsOf(editor), fitted);

    // The slices' scale comes from the volume alone: an editor of another width, down to one
    // pixel, moves the step with its columns and leaves the scale where it was.
    for (const int nEditorWidth : {560, 1}) {
        SCOPED_TRACE(nEditorWidth);
        editor->setFixedWidth(nEditorWidth);
        QApplication::processEvents();
        f.palette->m_pAutoFitToolButton->click();
        EXPECT_EQ(f.palette->controls()->m_nSliceMinIntensity, nSliceMin);
        EXPECT_EQ(f.palette->m_pSliceMinIntensitySlider->value(), nSliceMin);
    }
}

TEST(PaletteAutoFit, AirTissueThreshold_FirstSteepStepOfThePoints)
{
    // An editor whose last column (233) is voxel level 255.
    const QPolygonF step = polygon({{0, 200}, {100, 200}, {101, 0}, {233, 0}});
    EXPECT_EQ(CHXVolumeVizPalette::airTissueThreshold(step, 234), 110);
    // The palette's editor is 276 pixels wide: the same step is level 93 there.
    EXPECT_EQ(CHXVolumeVizPalette::airTissueThreshold(step, 276), 93);
    // Not steep enough, or too far apart, is no step.
    EXPECT_EQ(CHXVolumeVizPalette::airTissueThreshold(polygon({{0, 200}, {100, 200}, {101, 60}, {233, 0}}), 234), -1);
    EXPECT_EQ(CHXVolumeVizPalette::airTissueThreshold(polygon({{0, 200}, {100, 200}, {104, 0}}), 234), -1);
    EXPECT_EQ(CHXVolumeVizPalette::airTissueThreshold(polygon({{0, 185}, {276, 0}}), 276), -1);
    EXPECT_EQ(CHXVolumeVizPalette::airTissueThreshold(QPolygonF(), 276), -1);
}

TEST(PaletteSequenceState, ValidityRuleAndTheToolButtonsOfThe3DView)
{
    RenderingFixture f;
    ASSERT_TRUE(f.ready);
    // A 3D-scene sequence with its window is valid; one without a window is not.
    f.sequence->set3DSceneOnlySequence(true);
    EXPECT_TRUE(f.palette->showHideVolumeVizPalette(f.sequence.get()));
    EXPECT_TRUE(f.palette->getSequenceValidity());
    EXPECT_TRUE(f.palette->updatePaletteValidity());
    CHXSSequenceDataset loose;
    loose.getSequenceInfo()->setSeqDatasetName(QStringLiteral("LOOSE_SEQ"));
    loose.set3DSceneOnlySequence(true);
    EXPECT_FALSE(f.palette->showHideVolumeVizPalette(&loose));
    EXPECT_FALSE(f.palette->getSequenceValidity());
    f.palette->setSequenceValidity(true);
    EXPECT_TRUE(f.palette->getSequenceValidity());
    EXPECT_EQ(f.palette->getCurrentSeqID(), "RND20250101_SEQ");

    // The transform tool is switched off when the window reports its tools with no tool current.
    f.palette->m_pTransformToolBtn->setChecked(true);
    ASSERT_TRUE(f.palette->controls()->m_bTransformTool);
    f.window->get3DScene()->showTransformTool(false, QString());
    // The window's own slot of that name shadows the signal of its base, which the palette hears.
    CHXSChildWindow* pWindow = f.window;
    emit pWindow->update3DToolButtonsStates(f.window->getToolInfo()->get3DControls());
    EXPECT_FALSE(f.palette->m_pTransformToolBtn->isChecked());
    EXPECT_FALSE(f.palette->controls()->m_bTransformTool);
}
