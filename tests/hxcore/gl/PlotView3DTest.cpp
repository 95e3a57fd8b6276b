// The 3D surface plot drawn for real: a relief of a known grid read back from the frame buffer,
// its gradient background, colour bar, background picture, bounding box and axis gizmo, and how the
// view index and the help overlay change the picture.

#include "GlTestSupport.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/view3d/C3DPlot.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QFontMetrics>
#include <QRect>

#include <cmath>
#include <functional>
#include <vector>

using namespace hxgltest;

namespace {

const QColor kTop(0, 0, 200);
const QColor kBottom(0, 200, 0);
const QColor kText(255, 255, 0);

bool isWhite(const QColor& c)
{
    return c.red() > 230 && c.green() > 230 && c.blue() > 230;
}

class PlotView3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oSavedSettings = CHXPreference::getDefault3DViewSettings();
        S3DViewSettings settings = m_oSavedSettings;
        settings.m_bBkgColorType = false;
        settings.m_oBkgGradientTopColor = kTop;
        settings.m_oBkgGradientBottomColor = kBottom;
        settings.m_o3DViewTextColor = kText;
        CHXPreference::setDefault3DViewSettings(settings);
        mesh = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("3DMesh")));
        ASSERT_TRUE(mesh);
        plot.resize(400, 300);
    }
    void TearDown() override { CHXPreference::setDefault3DViewSettings(m_oSavedSettings); }

    /// A flat 9 x 9 grid over 0..8 in x and y; densities rise from left (0) to right (8) and are
    /// shown through a grey palette over 0..8.
    void loadRelief()
    {
        std::vector<float> grid;
        std::vector<float> densities;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                grid.insert(grid.end(), {float(j), float(i), 0.0f});
                densities.push_back(float(j));
            }
        ASSERT_EQ(mesh->loadDataToMesh(reinterpret_cast<const float(*)[3]>(grid.data()), 9, 9, false), 1);
        CILPalette palette;
        palette.SetColorTable(HXS_CT_GRAYS, 0.0, 8.0);
        mesh->setPhotonDensityMapping(densities.data(), &palette);
        mesh->showPhotonDensity(true);
        plot.addToScene(mesh, true);
        plot.setDrawingMode(DRAW_SOLID, QStringLiteral("3DMesh"));
        plot.setShadingMode(SHADE_FLAT, QStringLiteral("3DMesh"));
    }

    S3DViewSettings m_oSavedSettings;
    C3DSGManager manager;
    C3DPlot plot{nullptr, &manager, false, "3D Plot", nullptr};
    C3DMesh* mesh = nullptr;
    GrabKeeper keeper;
};

TEST_F(PlotView3D, Paint_EmptyScene_GradientBackgroundAndAxisGizmo)
{
    ASSERT_TRUE(showAndWait(plot));
    const QImage frame = plot.getImage();
    keeper.keep(QStringLiteral("empty"), frame);
    ASSERT_EQ(frame.size(), QSize(400, 300));
    EXPECT_LE(colourDistance(windowPixel(frame, 200, 298), kTop), 3) << describe(windowPixel(frame, 200, 298));
    EXPECT_LE(colourDistance(windowPixel(frame, 200, 1), kBottom), 3) << describe(windowPixel(frame, 200, 1));
    // The gizmo stands in the bottom-left square (0, 15, w/7, w/7): the x axis in blue, the y axis
    // in green and the labels in the text colour.
    const int side = 400 / 7;
    const QRect gizmo(0, 300 - 15 - side, side, side);
    EXPECT_GT(countPixels(frame, gizmo, [](const QColor& c) { return c.blue() > 150 && c.green() < 80 && c.red() < 80; }), 10);
    EXPECT_GT(countPixels(frame, gizmo, [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }), 3);
    // Without the axis the square shows only the background.
    plot.setDrawAxis(false);
    const QImage bare = plot.getImage();
    keeper.keep(QStringLiteral("bare"), bare);
    EXPECT_EQ(countPixels(bare, gizmo, [](const QColor& c) { return c.red() > 200 || (c.blue() > 150 && c.green() < 80); }), 0);
}

TEST_F(PlotView3D, Paint_ReliefFromAbove_PaletteColoursAcrossTheBox)
{
    loadRelief();
    plot.setViewMode(0);
    ASSERT_TRUE(showAndWait(plot));
    const QImage frame = plot.getImage();
    keeper.keep(QStringLiteral("top"), frame);
    // The 8 x 8 box keeps its aspect: a 300 x 300 viewport from x = 50; the colour bar covers
    // the last 100 columns.
    const QColor left = windowPixel(frame, 60, 150);
    const QColor middle = windowPixel(frame, 200, 150);
    const QColor right = windowPixel(frame, 290, 150);
    EXPECT_LT(left.red() + 40, middle.red()) << describe(left) << describe(middle);
    EXPECT_LT(middle.red() + 20, right.red()) << describe(middle) << describe(right);
    for (const QColor& c : {left, middle, right})
        EXPECT_LE(std::abs(c.red() - c.blue()), 3) << "a grey relief, " << describe(c);
    // Left of the box: the background.
    EXPECT_LE(colourDistance(windowPixel(frame, 20, 150), QColor(0, 100, 100)), 12) << describe(windowPixel(frame, 20, 150));
    // The colour bar from x = w - 100 + 5, from 9 to h - 1 font heights, rises from dark
    // to bright.
    QFont font = QApplication::font();
    font.setPointSize(CHXPreference::getDefault3DViewSettings().m_n3DTextSize);
    const int fh = QFontMetrics(font).height();
    const QColor barLow = windowPixel(frame, 310, 9 * fh + 5);
    const QColor barHigh = windowPixel(frame, 310, 300 - fh - 5);
    EXPECT_LT(barLow.red() + 40, barHigh.red()) << describe(barLow) << describe(barHigh);
    EXPECT_LE(std::abs(barHigh.red() - barHigh.blue()), 3) << describe(barHigh);
}

TEST_F(PlotView3D, Paint_HelpExpandedOrHiddenMesh_NoColourBar)
{
    loadRelief();
    plot.setViewMode(0);
    ASSERT_TRUE(showAndWait(plot));
    const QRect bar(305, 30, 30, 150);
    auto grey = [](const QColor& c) { return std::abs(c.red() - c.green()) < 4 && std::abs(c.red() - c.blue()) < 4 && c.red() > 60; };
    EXPECT_GT(countPixels(plot.getImage(), bar, grey), 1000);
    plot.setHelpExpanded(true);
    const QImage expanded = plot.getImage();
    keeper.keep(QStringLiteral("expanded"), expanded);
    // The expanded help panel (14 lines high in a view without slice planes) takes the top right;
    // below it the bar's grey ramp and caption are gone.
    const int fh = QFontMetrics(plot.overlayFont()).height();
    const auto text = [](const QColor& c) { return c == kText; };
    EXPECT_GT(countPixels(expanded, QRect(235, 0, 165, 14 * fh), text), 20);
    EXPECT_EQ(countPixels(expanded, QRect(300, 14 * fh + 1, 100, 300 - 14 * fh - 1), text), 0);
    plot.setHelpExpanded(false);
    mesh->show(false);
    const QImage hidden = plot.getImage();
    keeper.keep(QStringLiteral("hidden"), hidden);
    EXPECT_EQ(countPixels(hidden, bar, grey), 0);
}

TEST_F(PlotView3D, Paint_BackgroundPicture_TexturedUnderTheBox)
{
    loadRelief();
    mesh->show(false);
    // A picture given before the plot has its context is uploaded at the first paint. Its rows of
    // 3 pixels (9 bytes) are not 4-byte aligned: the lower row red, the upper row blue.
    std::vector<unsigned char> picture(3 * 3 * 2, 0);
    for (size_t i = 0; i < 9; i += 3) {
        picture[i] = 255;
        picture[9 + i + 2] = 255;
    }
    plot.addBackgroundTexture(picture.data(), 3, 2);
    plot.addBackgroundTexture(nullptr, 3, 3);
    EXPECT_EQ(plot.backgroundSize(), QSize(3, 2));
    plot.setDrawBGTexture(true);
    plot.setViewMode(0);
    ASSERT_TRUE(showAndWait(plot));
    const QImage frame = plot.getImage();
    keeper.keep(QStringLiteral("texture"), frame);
    EXPECT_NE(plot.backgroundTexture(), 0u);
    // The box spans rows 0..300 of a 300 x 300 viewport: the texture's lower row below the
    // middle, its upper row above, blended linearly between the two texel centres.
    EXPECT_LE(colourDistance(windowPixel(frame, 200, 40), QColor(255, 0, 0)), 3) << describe(windowPixel(frame, 200, 40));
    EXPECT_LE(colourDistance(windowPixel(frame, 200, 260), QColor(0, 0, 255)), 3) << describe(windowPixel(frame, 200, 260));
    EXPECT_LE(colourDistance(windowPixel(frame, 60, 40), QColor(255, 0, 0)), 3) << describe(windowPixel(frame, 60, 40));
    EXPECT_GT(windowPixel(frame, 20, 150).green(), 80);
    plot.setDrawBGTexture(false);
    EXPECT_GT(windowPixel(plot.getImage(), 200, 150).green(), 80);
}

TEST_F(PlotView3D, Paint_FlatReliefOverTheBackgroundPicture_ReliefWinsEverywhere)
{
    // The relief's base lies in the plane of the background picture. Pure red texels show through
    // a grey relief only where the depth test gives the picture the pixel (speckle): never.
    loadRelief();
    std::vector<unsigned char> picture(3 * 2 * 2, 0);
    for (size_t i = 0; i < picture.size(); i += 3)
        picture[i] = 255;
    plot.addBackgroundTexture(picture.data(), 2, 2);
    plot.setDrawBGTexture(true);
    auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; };
    // The box's area, clear of the axis gizmo (bottom left) and the colour bar; from above and
    // through the tilted perspective camera.
    const QRect box(60, 5, 235, 220);
    for (int view : {0, C3DView::kResetDirection}) {
        plot.setViewMode(view);
        ASSERT_TRUE(showAndWait(plot));
        const QImage frame = plot.getImage();
        keeper.keep(QStringLiteral("zfight%1").arg(view), frame);
        EXPECT_EQ(countPixels(frame, box, red), 0) << "view " << view;
    }
    // Without the relief the picture is there: the count above looked at the right place.
    mesh->show(false);
    plot.setViewMode(0);
    EXPECT_GT(countPixels(plot.getImage(), box, red), 1000);
}

TEST_F(PlotView3D, FixedViews_FlatBoxSide_ReliefStillDrawn)
{
    // The relief is flat: seen from the front or the left its box has no height. The view keeps
    // a projection and shows the relief's wireframe edge-on, as a line across the middle, instead
    // of an empty frame.
    loadRelief();
    plot.setDrawingMode(DRAW_WIREFRAME, QStringLiteral("3DMesh"));
    ASSERT_TRUE(showAndWait(plot));
    // Seen from the left the relief turns its unlit side to the viewer (the fixed views turn by
    // the inverse of their quaternion's rotation), so the line is told by comparing the frame
    // with the relief hidden rather than by its colour.
    const QRect band(20, 130, 270, 40);
    for (int view : {2, 4}) {
        plot.setViewMode(view);
        const QImage frame = plot.getImage();
        keeper.keep(QStringLiteral("view%1").arg(view), frame);
        mesh->show(false);
        const QImage bare = plot.getImage();
        mesh->show(true);
        int nChanged = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QColor a = frame.pixelColor(x, y), b = bare.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30)
                    ++nChanged;
            }
        EXPECT_GT(nChanged, 50) << "view " << view;
    }
}

TEST_F(PlotView3D, ViewModes_ChangeThePicture_BoxOnlyInPerspective)
{
    loadRelief();
    mesh->show(false);
    plot.setBoundingBoxShown(true);
    ASSERT_TRUE(showAndWait(plot));
    // The first reset turned the tilted start orientation to the identity.
    EXPECT_NEAR(plot.getCurrentQuaternion().w(), 1.0, 1e-12);
    const QImage perspective = plot.getImage();
    keeper.keep(QStringLiteral("perspective"), perspective);
    const QRect scene(60, 0, 340, 220);
    EXPECT_GT(countPixels(perspective, scene, isWhite), 50);
    plot.setBoundingBoxShown(false);
    EXPECT_EQ(countPixels(plot.getImage(), scene, isWhite), 0);
    plot.setBoundingBoxShown(true);
    plot.setViewMode(0);
    EXPECT_EQ(plot.getViewDirection(), 0);
    const QImage top = plot.getImage();
    keeper.keep(QStringLiteral("top"), top);
    EXPECT_EQ(countPixels(top, scene, isWhite), 0);
    EXPECT_NE(top, perspective);
    // An unknown index changes nothing.
    plot.setViewMode(9);
    EXPECT_EQ(plot.getViewDirection(), 0);
}

TEST_F(PlotView3D, GetImage_EqualsTheFrameBuffer)
{
    loadRelief();
    ASSERT_TRUE(showAndWait(plot));
    const QImage image = plot.getImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), plot.grabFramebuffer().convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(plot.quadric(), nullptr);
    EXPECT_EQ(mesh->getQuadric(), plot.quadric());
}

TEST_F(PlotView3D, UpdateBBox_SurfaceBoxAndGrid)
{
    loadRelief();
    EXPECT_DOUBLE_EQ(plot.getBoxMax().x, 8.0);
    EXPECT_DOUBLE_EQ(plot.getCenter().y, 4.0);
    // The grid spans the box diagonal, in ten steps.
    EXPECT_NEAR(plot.getGridSize(), 2.0 * std::sqrt(32.0), 1e-9);
    EXPECT_NEAR(plot.getGridStep(), plot.getGridSize() / 10.0, 1e-12);
    EXPECT_NEAR(plot.getTranslationVector().z, -3.0 * std::sqrt(32.0), 1e-6);
}

} // namespace
