// The crop box and the trackball drawn under the X server: the crop box's six face handles in the
// face colours, picked by their centres, the hovered face filled, the cross of a grabbed face and
// the crop status in the hint strip that Tab switches; the trackball's rim and constraint guides.

#include "GlTestSupport.h"
#include "../BoxMeshes.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DTrackball.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QSplitter>
#include <QTest>

#include <GL/gl.h>

using namespace hxgltest;

namespace {

bool isRed(const QColor& c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}
bool isGreen(const QColor& c)
{
    return c.green() > 150 && c.red() < 90 && c.blue() < 90;
}
bool isBlue(const QColor& c)
{
    return c.blue() > 150 && c.red() < 90 && c.green() < 90;
}
/// The thin yellow cross under the translucent red of its face.
bool isCross(const QColor& c)
{
    return c.red() > 100 && c.green() > 60 && c.blue() < 60;
}

using hxtest::loadBox;

/// The crop box around the 40 mm box of "3DMesh", seen from the top in a 400 x 300 scene on a
/// black ground; the surface itself is hidden so that only the tool draws.
class CropBoxDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadBox(*manager.get3DMesh(), 20.0f);
        splitter.addWidget(&scene);
        scene.addToScene(manager.get3DVolume());
        scene.addToScene(manager.get3DMesh());
        scene.setFixedSize(kWidth, kHeight);
        scene.setDrawAxis(false);
        scene.setMouseTracking(true); // as its window turns it on: the tool sees the hovering pointer
        ASSERT_TRUE(showAndWait(splitter));
        QApplication::processEvents();
        scene.setDisplayHelp(false);
        scene.setViewDirection(0);
        scene.showCroppingTool(true, QStringLiteral("3DMesh"));
        manager.get3DMesh()->show(false);
        tool = scene.getCroppingTool();
        ASSERT_TRUE(tool);
    }
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    /// The GL window position (y from the bottom) of a scene point in the top view: the 40 mm
    /// box fills a square viewport of the scene's height in the middle.
    static QPoint glPosition(double x, double y)
    {
        const double side = kHeight;
        return QPoint(int(std::lround((kWidth - side) / 2 + (x + 20.0) / 40.0 * side)),
                      int(std::lround((y + 20.0) / 40.0 * side)));
    }
    QImage frame() { return scene.grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    /// Hovers the pointer at GL position \a p; the face under it.
    long hoverAt(const QPoint& p)
    {
        sendMouse(scene, QEvent::MouseMove, QPointF(p.x(), scene.height() - p.y()), Qt::NoButton, Qt::NoButton);
        return tool->getHoverFace();
    }
    /// The same point as a widget position (y from the top).
    QPointF widgetPosition(double x, double y) const
    {
        const QPoint p = glPosition(x, y);
        return QPointF(p.x(), scene.height() - p.y());
    }
    QRect around(double x, double y, int r) const
    {
        const QPointF p = widgetPosition(x, y);
        return QRect(int(p.x()) - r, int(p.y()) - r, 2 * r + 1, 2 * r + 1);
    }

    Black3DViewGround ground{QColor(255, 255, 0)};
    C3DSGManager manager;
    QSplitter splitter;
    C3DScene scene{&splitter, &manager, true, "Seq3DView", nullptr};
    C3DCroppingTool* tool = nullptr;
    GrabKeeper keeper;
};

} // namespace

TEST_F(CropBoxDrawing, Handles_FaceColoursAtTheFaceCentres_PickedByTheirCentreOnly)
{
    const QImage drawn = frame();
    keeper.keep(QStringLiteral("handles"), drawn);
    // From the top the z handles lie over each other at the centre, the x handles on the left and
    // right edges and the y handles on the bottom and top edges; 4 pixels inside the edge the
    // round 15-pixel points still show, clear of the blue edge line.
    EXPECT_GT(countPixels(drawn, around(0, 0, 3), isRed), 20);
    for (double y : {-20.0 + 0.6, 20.0 - 0.6})
        EXPECT_GT(countPixels(drawn, around(0, y, 2), isGreen), 5) << y;
    for (double x : {-20.0 + 0.6, 20.0 - 0.6})
        EXPECT_GT(countPixels(drawn, around(x, 0, 2), isBlue), 5) << x;
    // Nothing filled before a hover: the middle of a quadrant is background.
    EXPECT_EQ(countPixels(drawn, around(10, 10, 3), [](const QColor& c) { return c.red() + c.green() + c.blue() > 30; }),
              0);

    // Picking, as the pointer hovers: each handle's name at its centre and 4 pixels off it; 6
    // pixels off in both directions, inside the drawn point but outside the 10-pixel pick
    // square, nothing.
    const struct {
        double x, y;
        long name;
    } handles[] = {{20, 0, C3DCroppingTool::FACE_XMAX},
                   {-20, 0, C3DCroppingTool::FACE_XMIN},
                   {0, 20, C3DCroppingTool::FACE_YMAX},
                   {0, -20, C3DCroppingTool::FACE_YMIN}};
    for (const auto& h : handles) {
        const QPoint p = glPosition(h.x, h.y);
        EXPECT_EQ(hoverAt(p), h.name) << h.x << " " << h.y;
        EXPECT_EQ(hoverAt(p + QPoint(0, 4)), h.name) << h.x << " " << h.y;
        EXPECT_EQ(hoverAt(p + QPoint(6, 6)), 0) << h.x << " " << h.y;
    }
    const long nCentre = hoverAt(glPosition(0, 0));
    EXPECT_TRUE(nCentre == C3DCroppingTool::FACE_ZMAX || nCentre == C3DCroppingTool::FACE_ZMIN) << nCentre;

    // Hidden, nothing is drawn, not even the handles.
    tool->setShown(false);
    EXPECT_EQ(countPixels(frame(), around(0, 0, 3), isRed), 0);
}

TEST_F(CropBoxDrawing, HoverFillsTheFaceAndAGrabDrawsTheCrossWhileTheFaceMoves)
{
    // Hovering the centre handle fills a z face (seen from the top, the whole square) in
    // translucent red and widens its four edges.
    sendMouse(scene, QEvent::MouseMove, widgetPosition(0, 0), Qt::NoButton, Qt::NoButton);
    const long nHover = tool->getHoverFace();
    ASSERT_TRUE(nHover == C3DCroppingTool::FACE_ZMAX || nHover == C3DCroppingTool::FACE_ZMIN) << nHover;
    const QImage hovered = frame();
    keeper.keep(QStringLiteral("hovered"), hovered);
    const QColor fill = hovered.pixelColor(widgetPosition(10, 10).toPoint());
    EXPECT_GT(fill.red(), 25) << describe(fill);
    EXPECT_LT(fill.red(), 90) << describe(fill) << " translucent, not opaque";
    EXPECT_LT(fill.green(), 15) << describe(fill);
    int nWide = 0;
    for (int e = 0; e < 12; ++e)
        nWide += tool->edgeHighlights()[e] ? 1 : 0;
    EXPECT_EQ(nWide, 4);

    // Moving off every handle takes the fill away.
    sendMouse(scene, QEvent::MouseMove, widgetPosition(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(tool->getHoverFace(), 0);
    EXPECT_LT(frame().pixelColor(widgetPosition(10, 10).toPoint()).red(), 15);

    // A press on the centre handle grabs a z face: its cross shows in the highlight colour
    // (yellow), arms along x and y of 0.75 of the 40 mm edge, under the translucent face.
    sendMouse(scene, QEvent::MouseMove, widgetPosition(0, 0), Qt::NoButton, Qt::NoButton);
    sendMouse(scene, QEvent::MouseButtonPress, widgetPosition(0, 0), Qt::LeftButton, Qt::LeftButton);
    const QImage grabbed = frame();
    keeper.keep(QStringLiteral("grabbed"), grabbed);
    for (const QPointF& arm : {QPointF(10, 0), QPointF(-10, 0), QPointF(0, 10), QPointF(0, -10)})
        EXPECT_GT(countPixels(grabbed, around(arm.x(), arm.y(), 1), isCross), 0) << arm.x() << " " << arm.y();
    EXPECT_EQ(countPixels(grabbed, around(17, 0, 1), isCross), 0) << "the arms end 15 mm from the centre";
    sendMouse(scene, QEvent::MouseButtonRelease, widgetPosition(0, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(countPixels(frame(), QRect(0, 0, kWidth, kHeight - kHeight / 8), isCross), 0)
        << "the cross goes with the release";

    // A drag of the x-maximum handle moves that face after the pointer.
    drag(scene, widgetPosition(20, 0), widgetPosition(10, 0), 5);
    const double xFace = tool->getWorldCorners()[1].x;
    EXPECT_LT(xFace, 14.0);
    EXPECT_GT(xFace, 9.0);
    EXPECT_DOUBLE_EQ(tool->getWorldCorners()[6].x, xFace);
    EXPECT_DOUBLE_EQ(tool->getWorldCorners()[0].x, -20.0);
}

namespace {

/// A box that crops itself on request, as a volume node does.
class CroppableBox : public C3DMesh {
public:
    using C3DMesh::C3DMesh;
    void setEnableObjectCropping(bool bEnable) override { m_bCropping = bEnable; }
    bool isCroppingEnabled() override { return m_bCropping; }

private:
    bool m_bCropping = true;
};

} // namespace

TEST_F(CropBoxDrawing, TabBesideALineEdit_SwitchesTheCropStatusInTheHintStrip)
{
    // A line edit beside the scene would take Tab for focus traversal; the scene keeps it for the
    // tool.
    QWidget beside;
    QLineEdit edit(&beside);
    beside.show();
    auto* pBox = new CroppableBox(QStringLiteral("GLVolume"));
    loadBox(*pBox, 10.0f);
    manager.addChild(manager.getRootNode(), pBox);
    scene.showCroppingTool(true, pBox->getName());
    scene.setFocus();
    QApplication::processEvents();
    const int fh = QFontMetrics(scene.overlayFont()).height();
    const int c = kHeight / 8;
    // The second line of the strip: from c - 2 fh up to c - fh above the bottom.
    const QRect second(kWidth / 7 + 25, kHeight - (c - fh), kWidth - kWidth / 7 - 125, fh);
    auto strip = [&]() { return frame().copy(second); };
    ASSERT_TRUE(tool->getCropStatus());
    const QImage on = strip();
    keeper.keep(QStringLiteral("on"), frame());
    QTest::keyClick(&scene, Qt::Key_Tab);
    EXPECT_FALSE(tool->getCropStatus());
    EXPECT_TRUE(scene.hasFocus() || !scene.window()->isActiveWindow()) << "Tab moved the focus away";
    const QImage off = strip();
    keeper.keep(QStringLiteral("off"), frame());
    EXPECT_NE(on, off) << "the status line follows the state";
    QTest::keyClick(&scene, Qt::Key_Tab);
    EXPECT_TRUE(tool->getCropStatus());
    EXPECT_EQ(strip(), on);
}

namespace {

/// A GL widget that draws only a trackball's ball over black.
class BallWidget : public QOpenGLWidget {
public:
    C3DTrackball ball{0.8};

protected:
    void paintGL() override
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ball.drawBall();
    }
};

} // namespace

TEST(TrackballDrawing, RimWhileTheBallShowsAndGuidesOfTheAxisSet)
{
    BallWidget widget;
    widget.resize(200, 200);
    ASSERT_TRUE(showAndWait(widget));
    auto frame = [&]() { return widget.grabFramebuffer().convertToFormat(QImage::Format_RGB32); };
    // The rim at radius 0.8 of the half size: 80 pixels from the centre.
    const QRect right(100 + 80 - 2, 98, 5, 5);
    const QRect middleLine(140, 98, 5, 5);
    EXPECT_EQ(countPixels(frame(), widget.rect(), [](const QColor& c) { return c.blue() > 100 || c.green() > 100; }), 0)
        << "nothing while the ball is not shown";

    widget.ball.m_bShowBall = true;
    QImage rim = frame();
    EXPECT_GT(countPixels(rim, right, isBlue), 0);
    EXPECT_EQ(countPixels(rim, middleLine, isBlue), 0);
    EXPECT_NE(widget.ball.m_iDisplayList, 0u) << "the rim list is made on the first draw";

    // Camera axes: the rim and the two axis lines in green, instead of the blue rim.
    widget.ball.m_bShowConstraints = true;
    widget.ball.m_iAxisSet = 1;
    const QImage camera = frame();
    const auto darkGreen = [](const QColor& c) { return c.green() > 120 && c.red() < 60 && c.blue() < 60; };
    EXPECT_GT(countPixels(camera, right, darkGreen), 0);
    EXPECT_GT(countPixels(camera, middleLine, darkGreen), 0);
    EXPECT_EQ(countPixels(camera, widget.rect(), isBlue), 0);

    // Object axes: three circles turned with the orientation; untilted, two of them are edge-on
    // lines through the centre (along x and along y).
    widget.ball.m_iAxisSet = 2;
    const QImage object = frame();
    EXPECT_GT(countPixels(object, right, darkGreen), 0);
    EXPECT_GT(countPixels(object, middleLine, darkGreen), 0);
    EXPECT_GT(countPixels(object, QRect(98, 140, 5, 5), darkGreen), 0);
}
