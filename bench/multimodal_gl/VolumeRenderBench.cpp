// Frames of the volume node: a 256³ block of 1 mm voxels looked at along its depth, so that it is
// cut into 256 planes, drawn into a 512 x 512 frame buffer and finished (one frame per
// iteration). Each variant is compared with the same planes drawn by a pass-through program that
// samples the volume texture once and shows it as it is:
//  - plain (transfer function only), target 1.5x;
//  - lit by the local gradient, target 2x;
//  - quality (median of nine samples and the smoothed gradient), target 8x;
//  - the fast mode (half the planes), and the first frame of a new node (texture upload and
//    program compile) against a steady frame, reported without a target;
//  - lit and quality with every fragment shaded (no skipping of the empty space, as the node
//    draws under a state where skipping would show), reported without a target;
//  - the fast mode with the lit program kept: the table's opacity stays below the fast mode's
//    lighting threshold, so the node draws with the program without lighting unless told not to.
// The steady frames count the share of voxels whose transfer-function entry is clear
// (clear_voxels), the share of bricks the node finds empty (empty_bricks), the fragments of one
// frame that passed the depth test, in millions (fragments_M), and whether the frame was drawn
// with the program without lighting (unlit).
// The ratios are printed after the run.

#include "GlewInit.h"
#include "HxBench.h"

#include "rendering/CGLVolume.h"

#include "hxtoolkit/process/CHXProcess.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <qopengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kFrame = 512;

const char* const kPassThrough = "#version 120\n"
                                 "uniform sampler3D volumeData;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    float v = texture3D(volumeData, gl_TexCoord[0].stp).r;\n"
                                 "    gl_FragColor = vec4(v, v, v, v);\n"
                                 "}\n";

/// A context, a frame buffer and the block: a soft ball of tissue with a brighter core and a
/// faint ripple, so that the gradient is nowhere flat.
struct Fixture {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::vector<unsigned char> voxels;
    unsigned char table[1024];

    Fixture()
    {
        surface.create();
        if (!context.create() || !context.makeCurrent(&surface) || !glewinit::initInCurrentContext()) {
            std::fprintf(stderr, "no OpenGL 2.0 context\n");
            std::exit(1);
        }
        fbo = std::make_unique<QOpenGLFramebufferObject>(kFrame, kFrame, QOpenGLFramebufferObject::Depth);
        fbo->bind();
        voxels.resize(size_t(kSide) * kSide * kSide);
        const double c = (kSide - 1) / 2.0;
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const double r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) / c;
                    double v = r < 1.0 ? 90.0 + 120.0 * std::exp(-8.0 * r * r) : 10.0;
                    v += 12.0 * std::sin(x * 0.21) * std::cos(y * 0.17 + z * 0.13);
                    voxels[size_t(x) + size_t(kSide) * (size_t(y) + size_t(kSide) * size_t(z))] =
                        static_cast<unsigned char>(std::max(0.0, std::min(255.0, v)));
                }
        for (int i = 0; i < 256; ++i) {
            table[4 * i] = static_cast<unsigned char>(i);
            table[4 * i + 1] = static_cast<unsigned char>(i * 0.8);
            table[4 * i + 2] = static_cast<unsigned char>(255 - i);
            table[4 * i + 3] = static_cast<unsigned char>(i < 40 ? 0 : (i - 40) * 0.3);
        }
    }

    /// The share of voxels whose own table entry has opacity 0.
    double clearVoxelShare() const
    {
        const auto clear = std::count_if(voxels.begin(), voxels.end(), [&](unsigned char v) { return table[4 * v + 3] == 0; });
        return double(clear) / double(voxels.size());
    }

    std::unique_ptr<CGLVolume> newNode()
    {
        auto node = std::make_unique<CGLVolume>(QStringLiteral("GLVolume"));
        float size[3] = {kSide, kSide, kSide};
        if (!node->loadVolume(voxels.data(), kSide, kSide, kSide, 255, 0, size)) {
            std::fprintf(stderr, "the block did not load\n");
            std::exit(1);
        }
        node->setVolumeColorTable(table);
        return node;
    }

    /// One frame: the whole box in an orthographic window, looking down -z through its depth.
    void draw(CGLVolume& node)
    {
        glViewport(0, 0, kFrame, kFrame);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-140, 140, -140, 140, -400, 400);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthFunc(GL_LEQUAL);
        node.render(GLenum(GL_RENDER));
        glFinish();
    }
};

// Made in main and destroyed there, while the application (and so the GL context) still lives.
std::unique_ptr<Fixture> g_pFixture;

Fixture& fixture()
{
    if (!g_pFixture)
        g_pFixture = std::make_unique<Fixture>();
    return *g_pFixture;
}

struct Variant {
    bool passThrough = false;
    bool lighting = false;
    bool quality = false;
    bool fast = false;
    bool shadeAll = false;
    bool keepLighting = false;
};

void runSteady(benchmark::State& state, const Variant& v)
{
    Fixture& f = fixture();
    std::unique_ptr<CGLVolume> node = f.newNode();
    node->m_bLighting = v.lighting;
    node->m_bMedianFilterDenoise = v.quality;
    node->m_bFilterDenoiseGradient = v.quality;
    // The pass-through baseline draws every plane whole.
    node->m_bSkipEmptySpace = !v.shadeAll && !v.passThrough;
    node->m_bLeaveOutUntakenLighting = !v.keepLighting;
    CHXProcess::setFast3DRenderingMode(v.fast);
    f.draw(*node); // upload and compile outside the timing
    if (v.passThrough &&
        !node->getProgram().updateShader_Source(FRAGMENT_SHADER, QStringLiteral("volume_fp"), kPassThrough))
        state.SkipWithError("the pass-through program did not build");
    if (!node->m_bShadersReady)
        state.SkipWithError("the volume program did not build");
    f.draw(*node);
    for (auto _ : state)
        f.draw(*node);
    state.counters["clear_voxels"] = f.clearVoxelShare();
    state.counters["empty_bricks"] = double(node->emptyBrickShare());
    const unsigned samples = glewinit::samplesPassed([&] { f.draw(*node); });
    state.counters["fragments_M"] = double(samples) / 1e6;
    state.counters["unlit"] = node->leftOutLighting() ? 1.0 : 0.0;
    CHXProcess::setFast3DRenderingMode(false);
}

void BM_PassThrough(benchmark::State& state)
{
    runSteady(state, Variant{true, false, false, false});
}

void BM_Plain(benchmark::State& state)
{
    runSteady(state, Variant{false, false, false, false});
}

void BM_Lit(benchmark::State& state)
{
    runSteady(state, Variant{false, true, false, false});
}

void BM_Quality(benchmark::State& state)
{
    runSteady(state, Variant{false, true, true, false});
}

void BM_Fast(benchmark::State& state)
{
    runSteady(state, Variant{false, true, false, true});
}

void BM_FastKeptLighting(benchmark::State& state)
{
    runSteady(state, Variant{false, true, false, true, false, true});
}

void BM_LitShaded(benchmark::State& state)
{
    runSteady(state, Variant{false, true, false, false, true});
}

void BM_QualityShaded(benchmark::State& state)
{
    runSteady(state, Variant{false, true, true, false, true});
}

void BM_FirstFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CGLVolume> node = f.newNode();
        state.ResumeTiming();
        f.draw(*node);
        state.PauseTiming();
        node.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    const hxbench::RatioEntry entries[] = {
        {"PassThrough256", BM_PassThrough, nullptr, 0},
        {"Plain256", BM_Plain, "PassThrough256", 1.5},
        {"Lit256", BM_Lit, "PassThrough256", 2},
        {"Quality256", BM_Quality, "PassThrough256", 8},
        {"FastLit256", BM_Fast, "Lit256", 1},
        {"FastLitKept256", BM_FastKeptLighting, "Lit256", 1},
        {"FirstFrame256", BM_FirstFrame, "Plain256", 1000},
        {"LitShaded256", BM_LitShaded, "PassThrough256", 1000},
        {"QualityShaded256", BM_QualityShaded, "PassThrough256", 1000},
    };
    const int nCode = hxbench::runRatioBenchmarks(entries, argc, argv);
    g_pFixture.reset();
    return nCode;
}
