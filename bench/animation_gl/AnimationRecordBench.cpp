// Recording a key-frame animation: a 640 x 480 view of a 100k-vertex surface with a photon-density
// map and a 64^3 source volume, 50 frames played, grabbed and written into an MP4 file; its three
// steps (applying the frames, grabbing the frame buffer, encoding) apart; against 50 plain
// frame-buffer grabs of the same view. Playback's frames per second are printed after the run.

#include "dialog/CHX3DAnimationDlg.h"

#include "HxBench.h"
#include "GeneratedSequence.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"
#include "hxcore/view3d/C3DScene.h"
#include "hximage/CILPalette.h"

#include <QApplication>
#include <QElapsedTimer>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace hxtest;

namespace {

// Builds one 3D view with its animation dialog and times recording the animation to a movie, then
// each part of that work and a plain grab loop on the same view. main makes the QApplication, then
// a single Scene that the benchmarks reach through fixture(), so the mesh, volume and dialog are
// set up once, outside the measured time. After the runs it prints the ratio of recording to
// grabbing, plays the animation once against a clock, and destroys the Scene while the application
// still exists.
constexpr int kFrames = 50;

// Members are destroyed in reverse order, so the dialog goes before the sequence whose window it
// works on.
struct Scene {
    hxbench::GeneratedSequence sequence;
    std::unique_ptr<CHX3DAnimationDlg> dialog;
    // Borrowed from the sequence window; not deleted here.
    C3DScene* scene = nullptr;

    Scene()
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("BENCHANIM");
        spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("BENCHANIM01")));
        sequence.open(spec);
        CHXSSequenceWindow* pWindow = sequence.pWindow;
        pWindow->resize(1200, 900);
        pWindow->show();
        pWindow->show3DView();
        // 317 x 317 points: 100,489 vertices, with one density per vertex.
        constexpr int n = 317;
        std::vector<float> points(size_t(n) * n * 3);
        std::vector<float> densities(size_t(n) * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                float* p = &points[(size_t(i) * n + j) * 3];
                // x runs from -20 (j = 0) to 19.5 (j = 316), y likewise with i, and z waves
                // between 2 and 8.
                p[0] = float(j) / 8.0f - 20.0f;
                p[1] = float(i) / 8.0f - 20.0f;
                p[2] = 5.0f + 3.0f * std::sin(float(i + j) / 20.0f);
                // Densities cycle through 1 to 97, so none is zero.
                densities[size_t(i) * n + j] = 1.0f + float((i * j) % 97);
            }
        C3DMesh* pMesh = pWindow->get3DMesh();
        pMesh->loadDataToMesh(reinterpret_cast<const float(*)[3]>(points.data()), n, n, false);
        pMesh->setPhotonDensityMapping(densities.data(), nullptr);
        pMesh->showPhotonDensity(true);
        std::vector<C3DVolume::Voxel> voxels;
        voxels.reserve(64 * 64 * 64);
        long long id = 1;
        for (int z = 0; z < 64; ++z)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    C3DVolume::Voxel v;
                    // Each axis runs from -16 (index 0) to 15.5 (index 63) in steps of 0.5, the
                    // same step passed to setVoxels.
                    v.x = float(x) * 0.5f - 16.0f;
                    v.y = float(y) * 0.5f - 16.0f;
                    v.z = float(z) * 0.5f - 16.0f;
                    v.id = id++;
                    v.intensity = float((x * 7 + y * 3 + z) % 100);
                    voxels.push_back(v);
                }
        pWindow->get3DVolume()->setVoxels(voxels, 0.5f);
        pWindow->get3DVolume()->show(true);
        scene = pWindow->get3DScene();
        // BM_EncodeFrames passes the same 640 x 480 to its encoder, so the two sizes have to
        // change together.
        scene->setFixedSize(640, 480);
        scene->updateBBox(true);
        CHXSChildWindow::setActiveChildWnd(pWindow);
        dialog = std::make_unique<CHX3DAnimationDlg>();
        dialog->show();
        // The text must match an entry exactly: findText gives -1 otherwise, which would leave the
        // box with no selection. Setting the index from code does not emit activated(), so the
        // handler is called directly on the next line.
        dialog->m_pAnimationsCB->setCurrentIndex(dialog->m_pAnimationsCB->findText(QStringLiteral("Spin CCW on Y-Axis")));
        dialog->onActivateAnimationsCB();
        // 5 seconds at 10 frames per second over five key frames: 49 generated frames, one more
        // grabbed below to make 50.
        QApplication::processEvents();
    }
};

// Owned by main and destroyed before the application: the windows and GL views it holds must go
// while QApplication still exists.
Scene* g_pScene = nullptr;

Scene& fixture()
{
    return *g_pScene;
}

void BM_RecordAnimation(benchmark::State& state)
{
    Scene& s = fixture();
    const QString path = s.sequence.dir.path() + QStringLiteral("/bench.mp4");
    for (auto _ : state) {
        if (s.dialog->recordKeyFrameAnimationQT(path) != HXS_NO_PROBLEM) {
            state.SkipWithError("recording failed");
            return;
        }
    }
    state.counters["frames"] = double(s.dialog->animationFrames().size());
}

// One iteration makes all kFrames grabs, so its time compares directly with one whole recording.
// The conversion to RGB32 is part of each grab.
void BM_GrabBaseline(benchmark::State& state)
{
    Scene& s = fixture();
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) {
            s.scene->makeCurrent();
            s.scene->update();
            benchmark::DoNotOptimize(s.scene->grabFramebuffer().convertToFormat(QImage::Format_RGB32));
        }
}

void BM_ApplyFrames(benchmark::State& state)
{
    Scene& s = fixture();
    // Generated before the loop, so the time covers applying the frames and not computing them.
    s.dialog->generateAnimationFrames();
    const QList<SSpKeyFrameAttributes> frames = s.dialog->animationFrames();
    for (auto _ : state)
        for (int i = 0; i < frames.size(); ++i)
            s.dialog->setKeyFrameAttributesTo3DView(frames.at(i), 0, true);
}

void BM_EncodeFrames(benchmark::State& state)
{
    Scene& s = fixture();
    // A single picture grabbed in advance serves for every encoded frame, which keeps rendering
    // and grabbing out of the time.
    const QImage picture = s.scene->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QString path = s.sequence.dir.path() + QStringLiteral("/encode.mp4");
    for (auto _ : state) {
        // A new encoder per iteration puts creating and closing the file into the measured time.
        VideoEncoderMAC encoder;
        encoder.createMovieFile(path, 640, 480, 1000000, 20, 25);
        // 50 frames at 2.5 movie frames each.
        for (int i = 0; i < 125; ++i)
            encoder.encodeImage(picture);
        encoder.close();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Follows the QApplication constructor, which on Unix takes the locale from the environment;
    // set earlier, the decimal point could be changed again.
    std::setlocale(LC_NUMERIC, "C");
    const auto busy = hxbench::takeBusyOption(argc, argv);
    auto scene = std::make_unique<Scene>();
    g_pScene = scene.get();
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("RecordAnimation", BM_RecordAnimation)->Unit(ms)->Iterations(3);
    benchmark::RegisterBenchmark("GrabBaseline", BM_GrabBaseline)->Unit(ms)->Iterations(3);
    benchmark::RegisterBenchmark("ApplyFrames", BM_ApplyFrames)->Unit(ms)->Iterations(3);
    benchmark::RegisterBenchmark("EncodeFrames", BM_EncodeFrames)->Unit(ms)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dRecord = reporter.times["RecordAnimation"], dGrab = reporter.times["GrabBaseline"];
    // Both times must be above zero, which also keeps the division defined. The verdict uses the
    // unrounded ratio: 2.504 prints as 2.50 but counts as NOT met.
    if (dRecord > 0 && dGrab > 0)
        std::printf("RecordAnimation / GrabBaseline: %.2f (%.1f ms / %.1f ms; target <= 2.50: %s)\n", dRecord / dGrab,
                    dRecord, dGrab, dRecord / dGrab <= 2.5 ? "met" : "NOT met");
    // Playback: the frames applied and drawn per second.
    Scene& s = fixture();
    QElapsedTimer clock;
    clock.start();
    s.dialog->playKeyFrameAnimation();
    // 50 frames in 4000 ms give 4.0 s, printed as 12.5 frames per second.
    const double dSeconds = double(clock.elapsed()) / 1000.0;
    const int nFrames = s.dialog->animationFrames().size();
    if (dSeconds > 0)
        std::printf("Playback: %d frames in %.2f s, %.1f frames per second (target >= 10)\n", nFrames, dSeconds,
                    double(nFrames) / dSeconds);
    benchmark::Shutdown();
    // Cleared first, so the global never points at a destroyed Scene.
    g_pScene = nullptr;
    scene.reset();
    return 0;
}
