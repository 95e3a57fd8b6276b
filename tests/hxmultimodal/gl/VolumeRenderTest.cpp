// The volume node drawn into a frame buffer under the X server and read back: its pixels stay
// inside the box's projection, maximum intensity projection shows the brightest voxel, another
// pass's GL_EQUAL alpha test leaves it undrawn, and the resource probe refuses oversized blocks.

#include "FrameBufferDrawing.h"
#include "GlewSupport.h"

#include "rendering/CGLVolume.h"

#include <gtest/gtest.h>

#include <QImage>
#include <qopengl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 64;

class VolumeRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(gl.begin(kSize));
        // A 16³ block, 1 mm voxels, of value 60 with a bright 4³ core of 250.
        voxels.assign(16 * 16 * 16, 60);
        for (int z = 6; z < 10; ++z)
            for (int y = 6; y < 10; ++y)
                for (int x = 6; x < 10; ++x)
                    voxels[size_t(x + 16 * y + 256 * z)] = 250;
        node = std::make_unique<CGLVolume>(QStringLiteral("GLVolume"));
        float size[3] = {16, 16, 16};
        ASSERT_TRUE(node->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size));
        // Grey ramp with opacity rising to 0.4.
        unsigned char table[1024];
        for (int i = 0; i < 256; ++i) {
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<unsigned char>(i);
            table[4 * i + 3] = static_cast<unsigned char>(i * 0.4);
        }
        node->setVolumeColorTable(table);
    }
    void TearDown() override
    {
        node.reset(); // with the context current
        gl.end();
    }
    /// Draws the node looking down −z at a 40 × 40 mm window (the box spans −8..8).
    QImage draw()
    {
        gl.lookDownZ(20, 50);
        // As the 3D view draws: faint fragments go to the far plane and still show.
        glDepthFunc(GL_LEQUAL);
        node->render(GLenum(GL_RENDER));
        return gl.frame();
    }
    static int grey(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

    gltest::FrameBufferDrawing gl;
    std::vector<unsigned char> voxels;
    std::unique_ptr<CGLVolume> node;
};

} // namespace

TEST_F(VolumeRender, Render_Composited_PixelsOnlyInsideTheBoxProjection)
{
    const QImage image = draw();
    EXPECT_TRUE(node->m_bShadersReady);
    EXPECT_NE(node->m_nVolumeTexture, 0u);
    // The box covers pixels 19..44 of 64 (−8..8 of −20..20).
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 19 && x <= 44 && y >= 19 && y <= 44;
            const bool outside = x <= 17 || x >= 46 || y <= 17 || y >= 46;
            if (outside) {
                EXPECT_EQ(grey(image, x, y), 0) << x << "," << y;
            } else if (inside) {
                EXPECT_GT(grey(image, x, y), 10) << x << "," << y;
            }
        }
    }
    // The bright core shows through the dimmer shell.
    EXPECT_GT(grey(image, 32, 32), grey(image, 22, 22));
}

TEST_F(VolumeRender, Render_MaximumIntensityProjection_ShowsTheBrightestVoxelAlongEachRay)
{
    const QImage composited = draw();
    node->setMIP(true);
    EXPECT_TRUE(node->getMIP());
    const QImage mip = draw();
    // Along the core's rays the brightest voxel is 250, along the shell's 60: maximum blending of
    // colour × colour factors gives at most the table's colour, order-free.
    EXPECT_NEAR(grey(mip, 32, 32), 250, 6);
    EXPECT_NEAR(grey(mip, 22, 22), 60, 6);
    EXPECT_NE(grey(mip, 32, 32), grey(composited, 32, 32));
    node->setMIP(false);
    EXPECT_FALSE(node->getMIP());
    const QImage again = draw();
    EXPECT_EQ(grey(again, 32, 32), grey(composited, 32, 32));
}

TEST_F(VolumeRender, Render_VoxelsAtTheTypesMaximum_MIPShowsThatMaximumAtTheCoreAndTheBoxFace)
{
    // Bone at the top of the 8-bit range: a core of 255 and the box's left face (x 0..3) at 255.
    // Neither the top entry of the transfer function nor the outermost voxels may be looked up
    // against the texture border: the picture shows 255 there, not a dark middle or a dim rim.
    std::vector<unsigned char> bone(16 * 16 * 16, 60);
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x < 4 || (x >= 6 && x < 10 && y >= 6 && y < 10 && z >= 6 && z < 10))
                    bone[size_t(x + 16 * y + 256 * z)] = 255;
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(node->loadVolume(bone.data(), 16, 16, 16, 255, 0, size));
    node->setMIP(true);
    const QImage mip = draw();
    EXPECT_GE(grey(mip, 32, 32), 253) << "the core";
    // Pixel 19 looks through the outermost quarter of the first voxel column, 20 through its middle.
    EXPECT_GE(grey(mip, 19, 32), 253) << "the box face";
    EXPECT_GE(grey(mip, 20, 32), 253);
    EXPECT_NEAR(grey(mip, 40, 40), 60, 6);

    // Composited with a table that is opaque at the top: the core is as bright as its rim.
    unsigned char table[1024];
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<unsigned char>(i);
        table[4 * i + 3] = static_cast<unsigned char>(i < 200 ? 0 : 255);
    }
    node->setVolumeColorTable(table);
    node->setMIP(false);
    const QImage solid = draw();
    EXPECT_GE(grey(solid, 32, 32), 250);
    EXPECT_GE(grey(solid, 20, 32), 250);
}

TEST_F(VolumeRender, Render_OptionsSwitchedBetweenFrames_NextFrameDrawnWithThem)
{
    // The program holds only the options that are on: an option switched between frames must give
    // the picture of a node drawn with it from its first frame, and switching it off again the
    // first picture.
    const QImage plain = draw();
    node->m_bLighting = true;
    const QImage lit = draw();
    EXPECT_NE(lit, plain);
    node->m_bMedianFilterDenoise = true;
    node->m_bFilterDenoiseGradient = true;
    const QImage quality = draw();
    EXPECT_TRUE(node->m_bShadersReady);
    EXPECT_GT(grey(quality, 32, 32), 10);
    node->m_bMedianFilterDenoise = false;
    node->m_bFilterDenoiseGradient = false;
    EXPECT_EQ(draw(), lit);
    node->m_bLighting = false;
    EXPECT_EQ(draw(), plain);

    auto fresh = std::make_unique<CGLVolume>(QStringLiteral("GLVolume"));
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(fresh->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size));
    std::vector<unsigned char> table(node->getVolumeColorTable(), node->getVolumeColorTable() + 1024);
    fresh->setVolumeColorTable(table.data());
    fresh->m_bLighting = true;
    std::swap(node, fresh);
    EXPECT_EQ(draw(), lit);
    std::swap(node, fresh);
}

TEST_F(VolumeRender, Render_MedianOfNine_RemovesAnIsolatedSpeckKeepsABlock)
{
    // The 4³ core of 250 and a speck of 2³ voxels of 250 at x, y 2..3, z 7..8, through a table that
    // is clear below 150 and opaque above. The median of the sample and its eight diagonal
    // neighbours sees at most two samples of the speck, so the speck vanishes, while the core,
    // wider than the neighbourhood, stays: a median that took another rank shows the speck or
    // loses the core.
    for (int z = 7; z < 9; ++z)
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 4; ++x)
                voxels[size_t(x + 16 * y + 256 * z)] = 250;
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(node->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size));
    unsigned char table[1024];
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<unsigned char>(i);
        table[4 * i + 3] = static_cast<unsigned char>(i < 150 ? 0 : 255);
    }
    node->setVolumeColorTable(table);
    // The speck spans −6..−4 mm in x and y: pixels 22..25 across, 38..41 down (y is flipped).
    auto brightestAtSpeck = [](const QImage& image) {
        int m = 0;
        for (int y = 37; y <= 42; ++y)
            for (int x = 21; x <= 26; ++x)
                m = std::max(m, grey(image, x, y));
        return m;
    };
    const QImage plain = draw();
    EXPECT_GT(brightestAtSpeck(plain), 100);
    EXPECT_GT(grey(plain, 32, 32), 100);

    struct Case {
        const char* name;
        bool lighting;
        bool smoothedGradient;
    };
    for (const Case& c : {Case{"median alone", false, false}, Case{"quality", true, true}}) {
        SCOPED_TRACE(c.name);
        node->m_bLighting = c.lighting;
        node->m_bMedianFilterDenoise = true;
        node->m_bFilterDenoiseGradient = c.smoothedGradient;
        const QImage filtered = draw();
        EXPECT_EQ(brightestAtSpeck(filtered), 0);
        EXPECT_GT(grey(filtered, 32, 32), 100);
    }
}

TEST_F(VolumeRender, Render_EqualAlphaTestOrHidden_DrawsNothing)
{
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_EQUAL, 1.0f);
    QImage image = draw();
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    EXPECT_EQ(grey(image, 32, 32), 0);
    node->show(false);
    image = draw();
    EXPECT_EQ(grey(image, 32, 32), 0);
    node->show(true);
    image = draw();
    EXPECT_GT(grey(image, 32, 32), 0);
}

TEST_F(VolumeRender, NewVolume_ClearsCropPlanesAndReuploadsIntoTheSameTexture)
{
    draw();
    const unsigned texture = node->m_nVolumeTexture;
    node->m_dCropPlaneEquations[3][0] = -48;
    node->m_dCropPlaneEquations[3][3] = 240;
    std::vector<unsigned char> dark(8 * 8 * 8, 0);
    float size[3] = {8, 8, 8};
    ASSERT_TRUE(node->loadVolume(dark.data(), 8, 8, 8, 255, 0, size));
    EXPECT_TRUE(node->m_bVolumeTextureChanged);
    EXPECT_EQ(node->m_dCropPlaneEquations[3][0], 0.0);
    const QImage image = draw();
    EXPECT_EQ(node->m_nVolumeTexture, texture);
    EXPECT_EQ(grey(image, 32, 32), 0);
}

TEST_F(VolumeRender, Settings_LightsAndGeometry_Table)
{
    node->setLightsIntensity(0.5f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(node->m_fAmbientLight[0], 0.5f);
    EXPECT_FLOAT_EQ(node->m_fAmbientLight[3], 1.0f);
    EXPECT_FLOAT_EQ(node->m_fDiffuseLight[2], 1.0f);
    EXPECT_FLOAT_EQ(node->m_fSpecularLight[1], 0.0f);
    // The box of a 16 mm cube centred on the origin.
    EXPECT_DOUBLE_EQ(node->corners()[0].x, -8);
    EXPECT_DOUBLE_EQ(node->corners()[6].z, 8);
    CGLVolume empty(QStringLiteral("GLVolume"));
    EXPECT_FALSE(empty.isValid());
    EXPECT_TRUE(node->isValid());
    // Lit rendering still draws inside the box.
    node->m_bLighting = true;
    EXPECT_GT(grey(draw(), 32, 32), 0);
}

TEST_F(VolumeRender, ValidateGLPrograms_TrueBeforeTheShadersAndForSoundSamplersFalseForClashingOnes)
{
    // Before the first draw there is nothing to validate.
    EXPECT_FALSE(node->m_bShadersReady);
    EXPECT_TRUE(node->validateGLPrograms());
    draw();
    ASSERT_TRUE(node->m_bShadersReady);
    // As drawn: the voxels on unit 0, the transfer function on unit 1, the slice table on unit 2.
    EXPECT_TRUE(node->validateGLPrograms());
    // A 1D and a 3D sampler on one unit cannot be served: the volume program no longer validates.
    const unsigned int program = node->getProgram().getProgram();
    ASSERT_NE(program, 0u);
    ASSERT_TRUE(glewsupport::setSamplerUnit(program, "colorTable", 0));
    EXPECT_FALSE(node->validateGLPrograms());
    ASSERT_TRUE(glewsupport::setSamplerUnit(program, "colorTable", 1));
    EXPECT_TRUE(node->validateGLPrograms());
}

TEST_F(VolumeRender, CheckSystemResourceForData_AboveTheLargestTexture_False)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 64);
    EXPECT_TRUE(CGLVolume::checkSystemResourceForData(32, 32, 16, GL_TEXTURE_3D, 1.8f));
    EXPECT_FALSE(CGLVolume::checkSystemResourceForData(largest + 1, 4, 4, GL_TEXTURE_3D, 1.8f));
    EXPECT_FALSE(CGLVolume::checkSystemResourceForData(0, 4, 4, GL_TEXTURE_3D, 1.8f));
    // The colour-table and picture targets are probed too.
    EXPECT_TRUE(CGLVolume::checkSystemResourceForData(256, 1, 1, GL_TEXTURE_1D, 4.0f));
    EXPECT_TRUE(CGLVolume::checkSystemResourceForData(64, 64, 1, GL_TEXTURE_2D, 4.0f));
}

TEST_F(VolumeRender, FreshNodeAndBoxOutline_GreySlicePaletteOverTheVoxelRangeWhiteEdgesOnTheBox)
{
    // A new node's slices are grey over the voxel values 0 to 255.
    CGLVolume fresh(QStringLiteral("GLVolume"));
    EXPECT_DOUBLE_EQ(fresh.m_oSlicePalette.GetImageMin(), 0.0);
    EXPECT_DOUBLE_EQ(fresh.m_oSlicePalette.GetImageMax(), 255.0);
    EXPECT_EQ(int(fresh.m_oSlicePalette.colorTableType()), 0);
    EXPECT_EQ(fresh.m_oSlicePalette.reversed(), 0);
    // The box outline: its edges white at x = ±8 mm (pixels 19 and 44 of 64 over 40 mm), nothing
    // inside.
    gl.lookDownZ(20, 50);
    node->drawBBox(0);
    const QImage image = gl.frame();
    EXPECT_GT(grey(image, 19, 32) + grey(image, 20, 32), 200);
    EXPECT_GT(grey(image, 44, 32) + grey(image, 43, 32), 200);
    EXPECT_EQ(grey(image, 32, 32), 0);
    // The volume pass remembers the model-view matrix it built its polygons with.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 0, 1, 0);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    node->render(GLenum(GL_RENDER));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(node->m_oLastModelView[i], m[i], 1e-12) << i;
}
