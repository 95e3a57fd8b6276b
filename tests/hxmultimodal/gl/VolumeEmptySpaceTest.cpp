// The volume pass leaves out the fragments of bricks the transfer function makes fully transparent:
// each frame drawn that way must equal, pixel for pixel and in its depth buffer, the frame drawn
// with every slice whole, for every shading option, view, depth test and other object drawn before
// or after the volume, and again after the table or the voxels change. Where blending or the
// depth, stencil or logic state would let a transparent fragment leave a trace, nothing is left out.
// With lighting on and no table entry opaque enough to be lit, the node draws with the program
// built without lighting: the same frame and depth buffer again, and the lit program as soon as one
// entry passes the threshold.

#include "FrameBufferDrawing.h"

#include "rendering/CGLVolume.h"

#include "hxtoolkit/process/CHXProcess.h"

#include <gtest/gtest.h>

#include <QImage>
#include <qopengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 96;
// Not a power of two and not a multiple of the brick along any axis.
constexpr int kW = 37, kH = 30, kD = 27;

/// Grey ramp, clear below \a nClear, opacity rising above it.
std::vector<unsigned char> rampTable(int nClear)
{
    std::vector<unsigned char> table(1024);
    for (int i = 0; i < 256; ++i) {
        table[size_t(4 * i)] = static_cast<unsigned char>(i);
        table[size_t(4 * i + 1)] = static_cast<unsigned char>(255 - i);
        table[size_t(4 * i + 2)] = static_cast<unsigned char>(i / 2);
        table[size_t(4 * i + 3)] = static_cast<unsigned char>(i < nClear ? 0 : std::min(255, 20 + (i - nClear) * 2));
    }
    return table;
}

/// Mostly air (values up to 20): a ball of tissue in one corner and a small one at the centre, a
/// dim bar along x at the far top, a single bright voxel on the box's edge, a slab just at the
/// ramp's first visible value and a 2³ cube in the first voxels of a brick whose neighbours are
/// empty.
std::vector<unsigned char> sparseBlock()
{
    std::vector<unsigned char> v(size_t(kW) * kH * kD);
    for (int z = 0; z < kD; ++z)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double value = 10.0 + 10.0 * std::sin(x * 0.7) * std::cos(y * 0.5 + z * 0.3);
                const double r = std::sqrt((x - 9.0) * (x - 9.0) + (y - 10.0) * (y - 10.0) + (z - 8.0) * (z - 8.0));
                if (r < 7.0)
                    value = 90.0 + 100.0 * std::exp(-r * r / 12.0) + 15.0 * std::sin(x + y * 0.5);
                if ((x - 18) * (x - 18) + (y - 15) * (y - 15) + (z - 13) * (z - 13) <= 9)
                    value = 160.0;
                if (y >= 25 && y <= 27 && z >= 20 && z <= 23)
                    value = 70.0 + x;
                if (x >= 16 && x <= 17 && y <= 1 && z >= 16 && z <= 17)
                    value = 200.0;
                if (x == 36 && y == 3 && z == 26)
                    value = 250.0;
                if (z == 14 && x >= 24 && x <= 31 && y >= 14 && y <= 20)
                    value = 45.0;
                v[size_t(x) + size_t(kW) * (size_t(y) + size_t(kH) * size_t(z))] =
                    static_cast<unsigned char>(std::max(0.0, std::min(255.0, value)));
            }
    return v;
}

// Close: the 2³ cube's edge on a brick border at 32 pixels a voxel, where a brick range or table
// rule that left out the neighbour voxel or entry would show.
enum class View { DownZ, Oblique, Perspective, Close };
enum class Other { None, Before, After, Both };

struct Mode {
    const char* name;
    bool lighting;
    bool quality;
    bool fast;
    bool performance;
};

const Mode kModes[] = {
    {"plain", false, false, false, false},       {"lit", true, false, false, false},
    {"quality", true, true, false, false},       {"median unlit", false, true, false, false},
    {"fast lit", true, false, true, false},      {"performance lit", true, false, false, true},
};

struct Frame {
    QImage colour;
    std::vector<GLuint> depth;
};

class VolumeEmptySpace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(gl.begin(kSize));
        voxels = sparseBlock();
        node = std::make_unique<CGLVolume>(QStringLiteral("GLVolume"));
        float size[3] = {float(kW), float(kD), float(kH)}; // sizes along x, z and y
        ASSERT_TRUE(node->loadVolume(voxels.data(), kW, kH, kD, 255, 0, size));
        setTable(rampTable(45));
    }
    void TearDown() override
    {
        CHXProcess::setFast3DRenderingMode(false);
        node.reset();
        gl.end();
    }
    void setTable(std::vector<unsigned char> table) { node->setVolumeColorTable(table.data()); }
    void setMode(const Mode& m)
    {
        node->m_bLighting = m.lighting;
        node->m_bMedianFilterDenoise = m.quality;
        node->m_bFilterDenoiseGradient = m.quality;
        node->m_bRenderInBestPerformance = m.performance;
        CHXProcess::setFast3DRenderingMode(m.fast);
    }

    /// A flat quad across the lower left of the window at depth \a z (tilted along x), opaque.
    static void drawQuad(double z, float grey)
    {
        glDisable(GL_BLEND);
        glColor3f(grey, 0.5f, 1.0f - grey);
        glBegin(GL_QUADS);
        glVertex3d(-30, -30, z - 8);
        glVertex3d(6, -30, z + 8);
        glVertex3d(6, 8, z + 8);
        glVertex3d(-30, 8, z - 8);
        glEnd();
    }

    void setView(View view)
    {
        gl.lookDownZ(30, 100);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (view == View::Perspective)
            glFrustum(-8, 8, -8, 8, 20, 200);
        else if (view == View::Close)
            glOrtho(-4, -1, -15.5, -12.5, -100, 100);
        else
            glOrtho(-30, 30, -30, 30, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (view == View::Perspective)
            glTranslated(0, 0, -70);
        // The close view looks straight down z: each brick's window box is no wider than the brick.
        if (view == View::Oblique || view == View::Perspective) {
            glRotated(31, 1, 0, 0);
            glRotated(-47, 0, 1, 0);
            glRotated(12, 0, 0, 1);
        }
    }

    /// One frame: the other object before and after the volume as asked, the volume through
    /// \a nDepthFunction; colour and depth read back.
    Frame draw(bool bSkip, View view, Other other, GLenum nDepthFunction)
    {
        node->m_bSkipEmptySpace = bSkip;
        setView(view);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (other == Other::Before || other == Other::Both)
            drawQuad(2.0, 0.8f);
        glDepthFunc(nDepthFunction);
        node->render(GLenum(GL_RENDER));
        glDepthFunc(GL_LEQUAL);
        if (other == Other::After || other == Other::Both)
            drawQuad(-3.0, 0.3f);
        return readBack();
    }
    Frame readBack()
    {
        Frame f;
        f.colour = gl.frame();
        f.depth.resize(size_t(kSize) * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, f.depth.data());
        return f;
    }

    /// The largest channel difference of two frames.
    static int largestDifference(const QImage& a, const QImage& b)
    {
        int m = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                m = std::max({m, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return m;
    }
    /// Compares the frame left out and the whole frame of one case; \a bSkipped whether the empty
    /// space must have been left out. Counts the case and keeps the largest difference.
    void expectSame(const std::string& name, View view, Other other, GLenum nDepthFunction, bool bSkipped)
    {
        SCOPED_TRACE(name);
        const Frame whole = draw(false, view, other, nDepthFunction);
        EXPECT_FALSE(node->skippedEmptySpace());
        const Frame skipped = draw(true, view, other, nDepthFunction);
        EXPECT_EQ(node->skippedEmptySpace(), bSkipped);
        expectEqualFrames(whole, skipped);
        ++cases;
    }
    /// Both frames equal in colour and depth; keeps the largest difference.
    void expectEqualFrames(const Frame& a, const Frame& b)
    {
        const int nDifference = largestDifference(a.colour, b.colour);
        EXPECT_EQ(nDifference, 0);
        EXPECT_TRUE(a.depth == b.depth) << "depth buffers differ";
        largest = std::max(largest, nDifference);
    }

    gltest::FrameBufferDrawing gl;
    std::vector<unsigned char> voxels;
    std::unique_ptr<CGLVolume> node;
    int largest = 0;
    int cases = 0;
};

const char* viewName(View v)
{
    return v == View::DownZ ? "down z" : v == View::Oblique ? "oblique" : v == View::Perspective ? "perspective" : "close";
}

const char* otherName(Other o)
{
    return o == Other::None ? "alone" : o == Other::Before ? "object before" : o == Other::After ? "object after" : "objects before and after";
}

} // namespace

TEST_F(VolumeEmptySpace, EveryOptionViewAndObjectOrder_SameFrameAndDepthAsWholeSlices)
{
    for (const Mode& mode : kModes)
        for (View view : {View::DownZ, View::Oblique, View::Perspective, View::Close})
            for (Other other : {Other::None, Other::Before, Other::After, Other::Both})
                for (GLenum nDepth : {GLenum(GL_LEQUAL), GLenum(GL_LESS)}) {
                    setMode(mode);
                    const std::string name = std::string(mode.name) + ", " + viewName(view) + ", " + otherName(other) +
                                             (nDepth == GL_LESS ? ", GL_LESS" : ", GL_LEQUAL");
                    expectSame(name, view, other, nDepth, true);
                }
    EXPECT_GT(node->emptyBrickShare(), 0.3f);
    EXPECT_EQ(largest, 0);
    RecordProperty("cases", cases);
    RecordProperty("largest_difference", largest);
}

TEST_F(VolumeEmptySpace, TableAndVoxelsChanged_OccupancyRebuiltFramesStillTheSame)
{
    setMode(kModes[2]);
    struct Step {
        const char* name;
        int nClear; ///< first visible table entry; 256 for a table clear everywhere
        bool reload; ///< new voxels: the ball moved to the other corner
    };
    const Step steps[] = {
        {"first table", 45, false},
        {"only the ball's core visible", 150, false},
        {"the air visible too", 5, false},
        {"nothing visible", 256, false},
        {"first table again", 45, false},
        {"new voxels", 45, true},
        {"a table between the slab and the bar", 47, false},
        // The cube's 200 reads the first visible entry, 201, between its voxels and above.
        {"a table that starts just above the cube", 201, false},
    };
    float lastShare = -2.0f;
    for (const Step& s : steps) {
        if (s.reload) {
            std::vector<unsigned char> moved(voxels.rbegin(), voxels.rend());
            float size[3] = {float(kW), float(kD), float(kH)};
            ASSERT_TRUE(node->loadVolume(moved.data(), kW, kH, kD, 255, 0, size));
        }
        setTable(rampTable(s.nClear));
        for (View view : {View::DownZ, View::Oblique, View::Close})
            expectSame(std::string(s.name) + ", " + viewName(view), view, Other::Both, GL_LEQUAL, true);
        if (s.nClear == 256)
            EXPECT_FLOAT_EQ(node->emptyBrickShare(), 1.0f) << s.name;
        else if (s.nClear == 5)
            EXPECT_FLOAT_EQ(node->emptyBrickShare(), 0.0f) << s.name;
        else
            EXPECT_NE(node->emptyBrickShare(), lastShare) << s.name << ": the occupancy was not rebuilt";
        lastShare = node->emptyBrickShare();
    }
    // The voxels changed in place, as the processing tab smooths them, and uploaded again.
    std::fill(node->getVolumeData(), node->getVolumeData() + size_t(kW) * kH * kD, static_cast<unsigned char>(200));
    node->m_bVolumeTextureChanged = true;
    expectSame("voxels changed in place", View::Oblique, Other::Both, GL_LEQUAL, true);
    EXPECT_FLOAT_EQ(node->emptyBrickShare(), 0.0f);
    EXPECT_EQ(largest, 0);
    RecordProperty("cases", cases);
}

TEST_F(VolumeEmptySpace, StatesWhereTransparentFragmentsCount_NothingLeftOut)
{
    setMode(kModes[1]);
    for (View view : {View::DownZ, View::Perspective}) {
        SCOPED_TRACE(viewName(view));
        // Depth 1 written over a nearer object, or over anything.
        expectSame("GL_ALWAYS", view, Other::Both, GL_ALWAYS, false);
        expectSame("GL_GEQUAL", view, Other::Both, GL_GEQUAL, false);
        // The projection blends the colour of transparent fragments too.
        node->setMIP(true);
        expectSame("maximum intensity projection", view, Other::Both, GL_LEQUAL, false);
        node->setMIP(false);
        // A stencil test counts every fragment that reaches it.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        expectSame("stencil test", view, Other::Both, GL_LEQUAL, false);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        expectSame("logic operation", view, Other::None, GL_LEQUAL, false);
        glDisable(GL_COLOR_LOGIC_OP);
        // Without depth writes any depth test leaves the buffer alone: left out again.
        glDepthMask(GL_FALSE);
        expectSame("no depth writes, GL_ALWAYS", view, Other::None, GL_ALWAYS, true);
        glDepthMask(GL_TRUE);
    }
    // Switched off: every slice whole.
    node->m_bSkipEmptySpace = false;
    setView(View::DownZ);
    node->render(GLenum(GL_RENDER));
    EXPECT_FALSE(node->skippedEmptySpace());
    EXPECT_EQ(largest, 0);
}

TEST_F(VolumeEmptySpace, CallersScissorBoxAndLevelOfDetail_KeptAndSameFrame)
{
    setMode(kModes[1]);
    // The caller's own scissor box stays in force and is restored afterwards.
    glEnable(GL_SCISSOR_TEST);
    glScissor(20, 11, 50, 61);
    expectSame("caller's scissor box", View::Oblique, Other::None, GL_LEQUAL, true);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 11);
    EXPECT_EQ(box[2], 50);
    EXPECT_EQ(box[3], 61);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    node->m_nLevelOfDetail = 37;
    expectSame("level of detail 37", View::Perspective, Other::Both, GL_LEQUAL, true);
    node->m_nLevelOfDetail = 250;
    expectSame("level of detail 250", View::Oblique, Other::Before, GL_LEQUAL, true);
    // Slices between voxel centres close to the cube's brick border.
    for (int nLevel : {250, 170, 130}) {
        node->m_nLevelOfDetail = nLevel;
        expectSame("close, level of detail " + std::to_string(nLevel), View::Close, Other::None, GL_LEQUAL, true);
    }
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(largest, 0);
}

namespace {

/// rampTable(45) with the opacity held at most \a nCap.
std::vector<unsigned char> cappedTable(int nCap)
{
    std::vector<unsigned char> table = rampTable(45);
    for (int i = 0; i < 256; ++i)
        table[size_t(4 * i + 3)] = static_cast<unsigned char>(std::min<int>(nCap, table[size_t(4 * i + 3)]));
    return table;
}

class VolumeUntakenLighting : public VolumeEmptySpace {
protected:
    /// Compares the frame drawn with the lit program kept and with the lighting left out where no
    /// entry can be lit; \a bLeftOut whether the second must have used the program without it.
    void expectSameUnlit(const std::string& name, View view, Other other, bool bLeftOut)
    {
        SCOPED_TRACE(name);
        node->m_bLeaveOutUntakenLighting = false;
        const Frame lit = draw(true, view, other, GL_LEQUAL);
        EXPECT_FALSE(node->leftOutLighting());
        node->m_bLeaveOutUntakenLighting = true;
        const Frame unlit = draw(true, view, other, GL_LEQUAL);
        EXPECT_EQ(node->leftOutLighting(), bLeftOut);
        expectEqualFrames(lit, unlit);
    }
};

} // namespace

TEST_F(VolumeUntakenLighting, TablesEitherSideOfTheThreshold_SameFrameAndDepthAsTheLitProgram)
{
    // The fast mode lights above 0.3 (76 of 255 is below, 77 above), the others above 0.01 (2 and 3).
    const int caps[] = {0, 2, 3, 76, 77, 255};
    for (const Mode& mode : kModes)
        for (int nCap : caps) {
            setMode(mode);
            setTable(cappedTable(nCap));
            const bool bLeftOut = mode.lighting && nCap <= (mode.fast ? 76 : 2);
            const std::string name = std::string(mode.name) + ", opacity up to " + std::to_string(nCap);
            for (View view : {View::DownZ, View::Oblique, View::Perspective})
                for (Other other : {Other::None, Other::Both})
                    expectSameUnlit(name + ", " + viewName(view) + ", " + otherName(other), view, other, bLeftOut);
        }
    // The lit program lights entries above the threshold: the tables just above it must keep it.
    setMode(kModes[4]);
    setTable(cappedTable(76));
    const Frame below = draw(true, View::Oblique, Other::None, GL_LEQUAL);
    setTable(cappedTable(77));
    const Frame above = draw(true, View::Oblique, Other::None, GL_LEQUAL);
    EXPECT_FALSE(node->leftOutLighting());
    node->m_bLighting = false;
    const Frame unlit77 = draw(true, View::Oblique, Other::None, GL_LEQUAL);
    EXPECT_GT(largestDifference(above.colour, unlit77.colour), 0) << "nothing lit at opacity 77 in the fast mode";
    EXPECT_GT(largestDifference(below.colour, above.colour), 0);
    EXPECT_EQ(largest, 0);
}

TEST_F(VolumeUntakenLighting, TableAndModeChangedBetweenFrames_ProgramFollowsAndFramesStayTheSame)
{
    struct Step {
        const char* name;
        int nMode; ///< index into kModes
        int nCap;
        bool leftOut;
    };
    const Step steps[] = {
        {"fast, faint table", 4, 60, true},       {"fast, table raised past the threshold", 4, 120, false},
        {"fast, faint table again", 4, 60, true}, {"fast mode off, same table", 1, 60, false},
        {"quality, faint table", 2, 60, false},   {"quality, table near clear", 2, 2, true},
        {"fast again", 4, 2, true},               {"MIP, fast, faint table", 4, 60, true},
        {"performance lit, faint table", 5, 2, true},
    };
    for (const Step& s : steps) {
        setMode(kModes[s.nMode]);
        node->setMIP(std::string(s.name).rfind("MIP", 0) == 0);
        setTable(cappedTable(s.nCap));
        for (View view : {View::DownZ, View::Oblique})
            expectSameUnlit(std::string(s.name) + ", " + viewName(view), view, Other::Both, s.leftOut);
    }
    node->setMIP(false);
    // Thick slabs draw with the node's own program whichever program the last volume frame used.
    setMode(kModes[1]);
    setTable(cappedTable(2));
    Frame slabs[2];
    for (bool bLeaveOut : {false, true}) {
        node->m_bLeaveOutUntakenLighting = bLeaveOut;
        draw(true, View::DownZ, Other::None, GL_LEQUAL);
        EXPECT_EQ(node->leftOutLighting(), bLeaveOut);
        setView(View::DownZ);
        node->renderThickSlice(Z_AXIS_BIT, 0.0, 6.0, GL_FUNC_ADD, true);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        slabs[bLeaveOut ? 1 : 0] = readBack();
    }
    EXPECT_EQ(largestDifference(slabs[0].colour, slabs[1].colour), 0) << "slab after the volume";
    expectSameUnlit("after a slab", View::DownZ, Other::None, true);
    EXPECT_EQ(largest, 0);
}
