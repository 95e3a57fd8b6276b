// The text overlays of the 3D views read back from the frame buffer: the help panel collapsed and
// expanded, the view name, the GL driver strings and the tool hint strip.

#include "GlTestSupport.h"

#include <QSplitter>

#include "hxcore/view3d/C3DPlot.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QFontMetrics>

#include <functional>

using namespace hxgltest;

namespace {

// Full red and green with no blue, so that isText and isWhite tell overlay text from white parts
// by the blue channel alone.
const QColor kText(255, 255, 0);

// The thresholds accept only strongly covered glyph pixels. Antialiased edges that fade towards
// the ground are not counted, which is why the tests compare with modest minimum counts rather
// than exact ones.
bool isText(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 60;
}

bool isWhite(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

QStringList texts(const QList<QPair<QString, bool>>& lines)
{
    QStringList lst;
    for (const auto& line : lines)
        lst << line.first;
    return lst;
}

// The declaration order matters: the ground settings and the manager are constructed before the
// plot that uses them, and destroyed after it.
class View3DOverlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        plot.resize(400, 300);
        // The axis overlay brings the view name with it, in the text colour, which would upset the
        // tests that expect no text pixels on the left.
        plot.setDrawAxis(false);
        ASSERT_TRUE(showAndWait(plot));
        // The height of one overlay line in pixels. The test rectangles are multiples of it, so
        // they follow whatever font the platform supplies.
        fh = QFontMetrics(plot.overlayFont()).height();
    }
    Black3DViewGround ground{kText};
    C3DSGManager manager;
    C3DPlot plot{nullptr, &manager, false, "3D Plot", nullptr};
    int fh = 0;
    GrabKeeper keeper;
};

} // namespace

TEST_F(View3DOverlays, Help_CollapsedInTheCornerExpandedAsAPanel)
{
    const QImage collapsed = plot.getImage();
    keeper.keep(QStringLiteral("collapsed"), collapsed);
    // The usual panel is 165 pixels wide, so in a view of 400 it starts at x = 235, and x = 160 of
    // the panel is pixel 395.
    const QRect corner(235, 0, 165, fh + 2);
    EXPECT_GT(countPixels(collapsed, corner, isText), 10);
    EXPECT_EQ(countPixels(collapsed, QRect(0, 0, 230, 300), isText), 0) << "right-aligned to x = 160 of the panel";

    plot.setHelpExpanded(true);
    const QImage expanded = plot.getImage();
    keeper.keep(QStringLiteral("expanded"), expanded);
    // The panel of 14 lines: a translucent white ground, white headings and text-coloured lines.
    const QRect panel(235, 0, 165, 14 * fh);
    // A point just inside the lower left corner of the panel, clear of glyphs. A quarter of white
    // over black gives 0.25 * 255, about 64.
    const QColor ground = expanded.pixelColor(237, 14 * fh - 3);
    EXPECT_NEAR(ground.red(), 64, 4) << describe(ground);
    EXPECT_GT(countPixels(expanded, panel, isText), 200);
    EXPECT_GT(countPixels(expanded, panel, isWhite), 20);
    EXPECT_EQ(countPixels(expanded, QRect(0, 14 * fh + 2, 400, 300 - 14 * fh - 2), isText), 0);

    // Switching the help off hides the panel even while it is still expanded.
    plot.setDisplayHelp(false);
    EXPECT_EQ(countPixels(plot.getImage(), QRect(0, 0, 400, 300), isText), 0);
}

TEST(View3DHelpPanel, LargeText_PanelWidensToTheLeft_NoLineRunsOffTheRightEdge)
{
    S3DViewSettings saved = CHXPreference::getDefault3DViewSettings();
    S3DViewSettings settings = saved;
    settings.m_bBkgColorType = true;
    settings.m_oBkgSolidColor = QColor(0, 0, 0);
    settings.m_o3DViewTextColor = kText;
    settings.m_n3DTextSize = 15;
    CHXPreference::setDefault3DViewSettings(settings);
    // Puts the shared default settings back on every exit, including the early return of a failing
    // ASSERT. It is declared before the plot, so it runs after the plot is destroyed.
    struct Restore {
        S3DViewSettings s;
        ~Restore() { CHXPreference::setDefault3DViewSettings(s); }
    } restore{saved};
    C3DSGManager manager;
    C3DPlot plot{nullptr, &manager, false, "3D Plot", nullptr};
    const int W = 420, H = 520;
    plot.resize(W, H);
    plot.setDrawAxis(false);
    ASSERT_TRUE(showAndWait(plot));
    GrabKeeper keeper;
    plot.setHelpExpanded(true);
    const QImage expanded = plot.getImage();
    keeper.keep(QStringLiteral("large"), expanded);
    const QFontMetrics metrics(plot.overlayFont());
    const int nWidest = metrics.horizontalAdvance(QStringLiteral("S - Shading Mode: Smooth-Lit"));
    ASSERT_GT(nWidest, 160) << "the text size makes the longest line wider than the usual panel";
    const int w = plot.helpPanelWidth();
    EXPECT_GE(w, nWidest + 10);
    const int fh = metrics.height();
    // Guards the pixel checks below: all 14 lines must fit into the height of the view.
    ASSERT_LT(14 * fh, H);
    // The translucent ground reaches as far left as the panel; the lines end inside the view.
    const QColor ground = expanded.pixelColor(W - w + 2, 2);
    EXPECT_NEAR(ground.red(), 64, 4) << describe(ground);
    // Three pixels left of the panel the background is still pure black, so the reported width is
    // the drawn one.
    EXPECT_EQ(expanded.pixelColor(W - w - 3, 2).red(), 0);
    EXPECT_GT(countPixels(expanded, QRect(W - w, 0, 60, 14 * fh), isText), 50);
    EXPECT_EQ(countPixels(expanded, QRect(W - 2, 0, 2, 14 * fh), isText), 0) << "a line runs off the right edge";

    // Collapsed, "H - Help" still ends 5 pixels from the right edge.
    plot.setHelpExpanded(false);
    const QImage collapsed = plot.getImage();
    EXPECT_GT(countPixels(collapsed, QRect(W - 100, 0, 100, 2 * fh), isText), 10);
    EXPECT_EQ(countPixels(collapsed, QRect(W - 3, 0, 3, 2 * fh), isText), 0);
}

TEST_F(View3DOverlays, HelpLines_FollowTheStateAndTheSlicePlanes)
{
    plot.setHelpExpanded(true);
    const QStringList lines = texts(plot.helpLines());
    EXPECT_EQ(lines, (QStringList{"Keyboard shortcuts", "D - Draw Mode: Solid", "S - Shading Mode: Smooth-Lit",
                                  "A - Draw Axis: OFF", "G - Draw Grid: OFF", "B - Draw BBox: OFF",
                                  "V - Toggle View: Perspective", "R - Reset View", "Mouse buttons",
                                  "LeftMouse - Rotate View", "RightMouse/Wheel - Zoom View",
                                  "Shift+LeftMouse - Pan View"}));
    C3DSGManager sceneManager;
    C3DScene scene(nullptr, &sceneManager, true, "3DView", nullptr);
    scene.setHelpExpanded(true);
    scene.setViewMode(3);
    scene.setSlicePlanesShown(true);
    const auto sceneLines = scene.helpLines();
    // The scene has its own manager and state. The P line at index 3 pushes the later ones down: V
    // is at 6 in the plot's list and at 7 here.
    ASSERT_EQ(sceneLines.size(), 18);
    EXPECT_EQ(sceneLines.at(3).first, QStringLiteral("P - Draw Plane: ON"));
    EXPECT_EQ(sceneLines.at(7).first, QStringLiteral("V - Toggle View: Back"));
    EXPECT_EQ(sceneLines.at(9).first, QStringLiteral("M - Measurement Cursors: OFF"));
    EXPECT_EQ(sceneLines.at(10), qMakePair(QStringLiteral("Arrow keys - Move"), true));
    EXPECT_EQ(sceneLines.at(13).first, QStringLiteral("PgUp/PgDn - Transaxial Slice"));
    // Expanding and changing the scene leaves the plot's own 12 lines as they were.
    EXPECT_EQ(texts(plot.helpLines()).size(), 12);
    plot.setHelpExpanded(false);
    EXPECT_EQ(texts(plot.helpLines()), QStringList{"H - Help"});
}

TEST_F(View3DOverlays, ViewNameAndDriverStrings_AtTheBottomLeft)
{
    // With the help gone, the view name is the only overlay left in the text colour.
    plot.setDisplayHelp(false);
    // Rows below the axis gizmo (which starts 15 pixels up) hold only the view name.
    const QRect caption(0, 300 - 14, 150, 14);
    EXPECT_EQ(countPixels(plot.getImage(), caption, isText), 0);
    plot.setDrawAxis(true);
    const QImage named = plot.getImage();
    keeper.keep(QStringLiteral("named"), named);
    EXPECT_GT(countPixels(named, caption, isText), 10);
    plot.setDrawAxis(false);

    // Baselines at 1, 2 and 3 font heights from the bottom: the glyphs reach a line higher.
    const QRect driver(15, 300 - 4 * fh - 4, 385, 4 * fh + 4);
    EXPECT_EQ(countPixels(plot.getImage(), driver, isWhite), 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier);
    QApplication::sendEvent(&plot, &press);
    const QImage info = plot.getImage();
    keeper.keep(QStringLiteral("info"), info);
    EXPECT_GT(countPixels(info, driver, isWhite), 30);
    // Stops two rows above the driver area: with a line height of 15, that area starts at row 236
    // and this check covers rows 0 to 233.
    EXPECT_EQ(countPixels(info, QRect(0, 0, 400, 300 - 4 * fh - 6), isWhite), 0);
}

TEST_F(View3DOverlays, TransformTool_HintStripAlongTheBottom)
{
    // Only a scene has the transform tool whose being current shows the hint.
    QSplitter splitter;
    // Declared after its parent, the scene is destroyed first and detaches itself, so the splitter
    // does not delete an object on the stack.
    C3DScene scene(&splitter, &manager, false, "3DView", nullptr);
    splitter.addWidget(&scene);
    // A fixed size keeps the splitter's layout from resizing the scene, since the strip below is
    // computed for 400 x 300.
    scene.setFixedSize(400, 300);
    scene.addToScene(manager.get3DMesh());
    manager.get3DMesh()->show(false); // the ground of the strip over the background alone
    scene.setDrawAxis(false);
    ASSERT_TRUE(showAndWait(splitter));
    scene.setDisplayHelp(false);
    // Integer division gives 400 / 7 = 57 and 300 / 8 = 37, so the rectangle covers x 59 to 297
    // and y 265 to 297, a little inside the strip's edges.
    const QRect strip(400 / 7 + 2, 300 - 300 / 8 + 2, 400 - 400 / 7 - 104, 300 / 8 - 4);
    EXPECT_EQ(countPixels(scene.getImage(), strip, [](const QColor& c) { return c.red() > 60; }), 0);
    scene.showTransformTool(true, QStringLiteral("3DMesh"));
    const QImage hint = scene.getImage();
    keeper.keep(QStringLiteral("hint"), hint);
    // A translucent white ground (0.35 over black) with the first line in the text colour.
    const QColor ground = hint.pixelColor(strip.right() - 2, strip.bottom() - 2);
    EXPECT_GT(ground.red(), 60) << describe(ground);
    EXPECT_GT(countPixels(hint, strip, isText), 50);
}
