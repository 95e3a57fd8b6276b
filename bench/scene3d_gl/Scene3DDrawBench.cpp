// Frames of a 640 x 480 3D scene (one repaint and one framebuffer read per iteration) against the
// same scene with the drawn object hidden:
//  - a 100,000-triangle closed ellipsoid (radii 20, 50, 15 mm) as "3DMesh", solid, smooth and lit
//    (target 10x), and with photon-density colours (target 12x);
//  - 20,000 source voxels as cubes with the maximum intensity projection (target 30x).
// The ratios are printed after the run.

#include "HxBench.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSplitter>
#include <QWindow>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// The members are built in this order because the scene takes pointers to the splitter and the
// manager. Being declared last of the three, the scene would also be destroyed first and so leave
// the splitter before that deletes its children.
struct Scene {
    C3DSGManager manager;
    QSplitter splitter;
    C3DScene scene{&splitter, &manager, true, "Seq3DView", nullptr};
    Scene()
    {
        const double pi = 3.14159265358979323846;
        // One pole, 200 rings of 250 vertices and the other pole make 50,002 vertices.
        const int nLon = 250, nLat = 201; // 2 x 250 x 200 triangles
        std::vector<float> v{0.0f, 0.0f, 15.0f};
        for (int j = 1; j < nLat; ++j)
            for (int i = 0; i < nLon; ++i) {
                const double theta = pi * j / nLat, phi = 2.0 * pi * i / nLon;
                v.insert(v.end(), {float(20.0 * std::sin(theta) * std::cos(phi)),
                                   float(50.0 * std::sin(theta) * std::sin(phi)), float(15.0 * std::cos(theta))});
            }
        v.insert(v.end(), {0.0f, 0.0f, -15.0f});
        const unsigned south = unsigned(v.size() / 3 - 1);
        // Ring vertices start at index 1, after the north pole, and the modulo joins the last
        // meridian to the first: ring(1, 250) is 1.
        auto ring = [nLon](int j, int i) { return unsigned(1 + (j - 1) * nLon + (i % nLon)); };
        std::vector<unsigned> t;
        for (int i = 0; i < nLon; ++i)
            t.insert(t.end(), {0u, ring(1, i), ring(1, i + 1)});
        for (int j = 1; j + 1 < nLat; ++j)
            for (int i = 0; i < nLon; ++i)
                t.insert(t.end(), {ring(j, i), ring(j + 1, i), ring(j + 1, i + 1), ring(j, i), ring(j + 1, i + 1),
                                   ring(j, i + 1)});
        // Swapped order of the ring vertices, so that the southern fan faces outwards like the
        // rest.
        for (int i = 0; i < nLon; ++i)
            t.insert(t.end(), {south, ring(nLat - 1, i + 1), ring(nLat - 1, i)});
        C3DMesh* pMesh = manager.get3DMesh();
        if (!pMesh->loadData(v.data(), v.size() / 3, t.data(), t.size() / 3, DiffColor{0.6f, 0.6f, 0.6f}))
            std::exit(1);
        // One density for each vertex. The vector is a member and is not resized later, so the
        // pointer given to the mesh stays valid for as long as the scene exists.
        densities.resize(v.size() / 3);
        // The density rises with z, from 1 at the south pole through 16 at z = 0 to 31 at the
        // north pole, so the colours vary over the surface and no value is zero.
        for (size_t k = 0; k < densities.size(); ++k)
            densities[k] = 1.0f + float(v[3 * k + 2] + 15.0f);
        pMesh->setPhotonDensityMapping(densities.data(), nullptr);
        pMesh->showPhotonDensity(false);

        // The fixed seed gives the same voxels in every run of a build, which keeps the drawing
        // load comparable.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> position(-15.0f, 15.0f), intensity(0.1f, 10.0f);
        std::vector<C3DVolume::Voxel> voxels(20000);
        // Braced initialisers are evaluated from left to right, so the order of the random draws
        // is fixed: three coordinates, then the intensity.
        for (size_t k = 0; k < voxels.size(); ++k)
            voxels[k] = C3DVolume::Voxel{position(random), position(random), position(random), (long long)k,
                                         intensity(random)};
        C3DVolume* pVolume = manager.get3DVolume();
        // The last two arguments repeat the bounds of the intensity distribution above and should
        // change with them.
        if (!pVolume->loadVoxelData(0.5f, voxels.size(), voxels.data(), 0.1f, 10.0f))
            std::exit(1);
        pVolume->setMIP(true);
        // Hidden for now; frames() decides what each benchmark shows.
        pVolume->show(false);

        splitter.addWidget(&scene);
        scene.addToScene(pVolume);
        scene.addToScene(pMesh);
        scene.setFixedSize(640, 480);
        splitter.show();
        QElapsedTimer clock;
        clock.start();
        // Runs the event loop until the window system has exposed the window, for 5 seconds at
        // most, then goes on either way. windowHandle() is tested first because a widget has no
        // window handle before its native window is made.
        while (clock.elapsed() < 5000 && !(splitter.windowHandle() && splitter.windowHandle()->isExposed()))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        scene.setDisplayHelp(false);
        scene.updateScene();
    }
    std::vector<float> densities;
};

// Built at the first benchmark that asks for it, since widgets can be made only once the
// QApplication exists, and never destroyed, so no widget outlives the application into static
// destruction.
Scene& scene()
{
    static Scene* p = new Scene;
    return *p;
}

/// One frame: the scene repainted and read back.
void frames(benchmark::State& state, bool bMesh, bool bDensity, bool bVoxels)
{
    Scene& s = scene();
    // All three switches are set on every call because the benchmarks share one scene, and what
    // the previous one had shown would otherwise stay visible. They are set outside the loop and
    // so are not timed.
    s.manager.get3DMesh()->show(bMesh);
    s.manager.get3DMesh()->showPhotonDensity(bDensity);
    s.manager.get3DVolume()->show(bVoxels);
    for (auto _ : state) {
        // Reading the pixels back forces the drawing to finish. Without it OpenGL could queue the
        // commands and the time would cover little more than issuing them.
        const QImage frame = s.scene.grabFramebuffer();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// With everything hidden, what remains is the fixed cost of a repaint and a read-back, the divisor
// for the other three.
void BM_EmptySceneBaseline(benchmark::State& state)
{
    frames(state, false, false, false);
}
void BM_Surface(benchmark::State& state)
{
    frames(state, true, false, false);
}
// Differs from BM_Surface only in the density switch, so the gap between the two is the cost of
// the colours.
void BM_SurfaceDensityColours(benchmark::State& state)
{
    frames(state, true, true, false);
}
void BM_VoxelsMIP(benchmark::State& state)
{
    frames(state, false, false, true);
}

// The baseline names must match the first entry's name exactly, as they are plain strings.
const hxbench::RatioEntry kEntries[] = {
    {"EmptySceneBaseline", BM_EmptySceneBaseline, nullptr, 0},
    {"Surface", BM_Surface, "EmptySceneBaseline", 10.0},
    {"SurfaceDensityColours", BM_SurfaceDensityColours, "EmptySceneBaseline", 12.0},
    {"VoxelsMIP", BM_VoxelsMIP, "EmptySceneBaseline", 30.0},
};

} // namespace

int main(int argc, char** argv)
{
    // Tested before the QApplication is made, because Qt aborts the process when it can't reach a
    // display; this way the user gets a message and exit code 1.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "the scene needs an X server: run under xvfb-run -a (scripts/bench does)\n");
        return 1;
    }
    auto busy = hxbench::takeBusyOption(argc, argv);
    QApplication app(argc, argv);
    // Comes after the QApplication, whose constructor may load the numeric format of the user's
    // locale.
    std::setlocale(LC_NUMERIC, "C");
    return hxbench::runRatioBenchmarks(kEntries, argc, argv);
}
