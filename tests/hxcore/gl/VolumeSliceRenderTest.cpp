// The source voxels a slice plane meets, drawn in each of the four slice forms into a frame buffer
// and read back: squares, sprites cut to the section, points and discs, for voxels in the plane, a
// voxel half a voxel size away from it, one further away and a selected one; and the sprite image
// made from its grey spot.

#include "hxcore/scene3d/C3DVolume.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <qopengl.h>

#include <GL/glu.h>

#include <array>
#include <memory>

namespace {

constexpr int kPixels = 64;   // the frame: 64 x 64 pixels over 0..8 mm in x and y
constexpr double kScale = 8.0; // pixels per millimetre

class VolumeSliceForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface.create();
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        fbo = std::make_unique<QOpenGLFramebufferObject>(kPixels, kPixels, QOpenGLFramebufferObject::Depth);
        ASSERT_TRUE(fbo->bind());
        // Voxels of 2 mm (half-size 1 mm): one in the plane z = 0, one 0.5 mm above it (half the
        // half-size), one 3 mm away, and a selected one in the plane.
        volume.setVoxels({{2.0f, 2.0f, 0.0f, 9100, 100.0f},
                          {6.0f, 6.0f, 0.5f, 9101, 100.0f},
                          {6.0f, 2.0f, 3.0f, 9102, 100.0f},
                          {2.0f, 6.0f, 0.0f, 9103, 100.0f}},
                         2.0f);
        volume.setColorTable(1, 0.0f, 1.0f); // "Red"
        volume.getColorPalette()->SetImageMinMax(0.0, 100.0);
        volume.segmentByThreshold(0.0);
        volume.addToVoxelSelection(9103);
        quadric = gluNewQuadric();
    }
    void TearDown() override
    {
        gluDeleteQuadric(quadric);
        fbo.reset();
        context.doneCurrent();
    }
    /// Clears the frame and sets the camera: looking down z onto 0..8 mm.
    void begin()
    {
        glViewport(0, 0, kPixels, kPixels);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 8, 0, 8, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }
    /// The colour at the scene point (x, y) mm.
    std::array<int, 3> at(double x, double y)
    {
        glFinish();
        unsigned char p[4] = {};
        glReadPixels(int(x * kScale), int(y * kScale), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static bool isRed(const std::array<int, 3>& c) { return c[0] > 150 && c[1] < 60 && c[2] < 60; }
    static bool isCyan(const std::array<int, 3>& c) { return c[0] < 60 && c[1] > 150 && c[2] > 150; }
    static bool isBlack(const std::array<int, 3>& c) { return c[0] < 20 && c[1] < 20 && c[2] < 20; }

    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    C3DVolume volume{QStringLiteral("3DVolume")};
    GLUquadric* quadric = nullptr;
    const double plane[4] = {0.0, 0.0, 1.0, 0.0};
};

} // namespace

TEST_F(VolumeSliceForms, Squares_OfAVoxelSizeForEveryVoxelWithinHalfAVoxel)
{
    begin();
    volume.renderSliceAsCubes(plane);
    EXPECT_TRUE(isRed(at(2.0, 2.0)));
    EXPECT_TRUE(isRed(at(2.9, 1.1))) << "the square spans the whole voxel";
    EXPECT_TRUE(isBlack(at(3.2, 2.0)));
    EXPECT_TRUE(isRed(at(6.9, 6.9))) << "0.5 mm away: a whole square too";
    EXPECT_TRUE(isBlack(at(6.0, 2.0))) << "a voxel 3 mm away is not cut";
    EXPECT_TRUE(isCyan(at(2.0, 6.0))) << "selected";
    // renderSlice draws these squares.
    begin();
    volume.renderSlice(const_cast<double*>(plane), 0);
    EXPECT_TRUE(isRed(at(2.9, 1.1)));
    EXPECT_TRUE(isCyan(at(2.0, 6.0)));
}

TEST_F(VolumeSliceForms, Sprites_CutToTheSectionAndFadingWithTheDistance)
{
    begin();
    volume.renderSliceAsTexture(plane);
    const auto inPlane = at(2.0, 2.0), away = at(6.0, 6.0);
    EXPECT_GT(inPlane[0], 150) << "the bright middle of the spot";
    EXPECT_LT(inPlane[1], 60);
    // 0.5 mm away, half the half-size: alpha halved.
    EXPECT_GT(away[0], inPlane[0] / 4);
    EXPECT_LT(away[0], inPlane[0] * 3 / 4);
    // The spot fades outwards: the square's corners stay dark.
    EXPECT_TRUE(isBlack(at(2.9, 2.9)));
    EXPECT_TRUE(isBlack(at(3.2, 2.0)));
    EXPECT_TRUE(isBlack(at(6.0, 2.0)));
    const auto selected = at(2.0, 6.0);
    EXPECT_GT(selected[2], 150);
    EXPECT_LT(selected[0], 60);
}

TEST_F(VolumeSliceForms, Points_AtTheCentresOnly)
{
    begin();
    volume.renderSliceAsPoints(plane);
    EXPECT_TRUE(isRed(at(2.0, 2.0)));
    EXPECT_TRUE(isRed(at(6.0, 6.0)));
    EXPECT_TRUE(isCyan(at(2.0, 6.0)));
    EXPECT_TRUE(isBlack(at(2.5, 2.0)));
    EXPECT_TRUE(isBlack(at(6.0, 2.0)));
}

TEST_F(VolumeSliceForms, Discs_OfTheSphereSection_NothingWithoutAQuadric)
{
    begin();
    volume.renderSliceAsSpheres(plane);
    EXPECT_TRUE(isBlack(at(2.0, 2.0))) << "no quadric lent: nothing drawn";
    volume.setQuadric(quadric);
    volume.renderSliceAsSpheres(plane);
    // In the plane the disc has the radius of half the voxel size (1 mm).
    EXPECT_TRUE(isRed(at(2.0, 2.0)));
    EXPECT_TRUE(isRed(at(2.9, 2.0)));
    EXPECT_TRUE(isBlack(at(2.8, 2.8))) << "a disc, not a square";
    // 0.5 mm away the radius is sqrt(1 - 0.25) = 0.87 mm.
    EXPECT_TRUE(isRed(at(6.75, 6.0)));
    EXPECT_TRUE(isBlack(at(6.95, 6.0)));
    EXPECT_TRUE(isBlack(at(6.0, 2.0)));
    EXPECT_TRUE(isCyan(at(2.0, 6.0)));
}

TEST(VolumeSprite, GreyImageBecomesWhiteWithTheGreyAsAlpha)
{
    QImage grey(3, 2, QImage::Format_Grayscale8);
    const int levels[2][3] = {{0, 90, 255}, {17, 128, 240}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            grey.scanLine(y)[x] = uchar(levels[y][x]);
    QImage indexed(3, 2, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, 0);
    indexed.setColorTable(table);
    QImage rgb(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            indexed.setPixel(x, y, uint(levels[y][x]));
            rgb.setPixel(x, y, qRgb(levels[y][x], 7, 9));
        }
    for (const QImage* pSource : {&grey, &indexed, &rgb}) {
        QImage target(64, 64, QImage::Format_RGB32);
        ASSERT_TRUE(C3DVolume::convertGrayScaleImageToRGBA(pSource, &target));
        EXPECT_EQ(target.size(), QSize(3, 2));
        EXPECT_EQ(target.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(target.pixel(x, y), qRgba(255, 255, 255, levels[y][x])) << x << "," << y;
    }
    QImage target;
    EXPECT_FALSE(C3DVolume::convertGrayScaleImageToRGBA(nullptr, &target));
    const QImage none;
    EXPECT_FALSE(C3DVolume::convertGrayScaleImageToRGBA(&none, &target));
    const QImage sixteen(3, 2, QImage::Format_RGB16);
    EXPECT_FALSE(C3DVolume::convertGrayScaleImageToRGBA(&sixteen, &target));
    EXPECT_TRUE(target.isNull());
}
