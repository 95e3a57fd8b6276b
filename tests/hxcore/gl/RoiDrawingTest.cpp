// ROIs in a real OpenGL view: the shapes, handles and labels the manager draws, picking by the
// OpenGL selection, and the drags of the mouse (move, resize, rotate, label) and the arrow keys.
// The canvas is 362 x 362 pixels over the whole ROI space, so that window pixels are object units
// unless a test zooms.

#include "GlTestSupport.h"

#include "../RoiTestSupport.h"

#include "hxcore/roi/ROIGeometry.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QSignalSpy>

#include <cmath>
#include <functional>

using hxgltest::describe;
using hxgltest::windowPixel;
using roitest::drawROI;
using roitest::GeometryDataset;
using roitest::kMeasContour;
using roitest::kMeasRect;

namespace {

constexpr long kImageViewFlags = 0x11000000L;
constexpr long kThumbnailFlags = 0x11100000L;
constexpr long kHandle0 = 1000000L;

HXSCORD rectOf(float x, float y, float w, float h)
{
    HXSCORD r;
    r.x1 = x;
    r.y1 = y;
    r.x2 = w;
    r.y2 = h;
    return r;
}

// A view of the simple image view's kind (its object name chooses the label text route) that
// paints only the ROIs of a manager, through the thumbnail forms of the manager, and keeps the
// texts the labels ask it to draw.
class RoiCanvas : public CHXSSimpleImageView {
public:
    struct Text {
        QString str;
        double x = 0.0;
        double y = 0.0;
        QColor colour;
    };

    explicit RoiCanvas(CROIManager* pManager)
        : m(pManager)
    {
        resize(362, 362);
        sZoom = rectOf(0, 362, 362, 0);
    }
    ~RoiCanvas() override
    {
        if (m_pQuadric) {
            makeCurrent();
            gluDeleteQuadric(m_pQuadric);
            doneCurrent();
        }
    }

    QImage frame() { return grabFramebuffer(); }
    // The window x of an object x under the visible area (y is not zoomed by the tests).
    double wx(double x) const { return (x - sZoom.x1) * 362.0 / (sZoom.x2 - sZoom.x1); }

    bool pick(double x, double y, long& lName)
    {
        return m->processSelection(int(x), int(y), m_pQuadric, sRect, sZoom, this, lName);
    }
    bool press(double x, double y, int nKind = 0, bool bAdd = false)
    {
        return m->roiLeftMouseDown(x, y, m_pQuadric, sRect, sZoom, this, nKind, bAdd);
    }
    bool move(double x, double y)
    {
        int nRedraw = 0;
        return m->roiLeftMouseMove(x, y, m_pQuadric, sRect, sZoom, this, nRedraw);
    }
    bool release(double x, double y) { return m->roiLeftMouseUp(x, y, m_pQuadric, sRect, sZoom, this, 0); }
    bool rightPress(double x, double y) { return m->roiRightMouseDown(x, y, m_pQuadric, sRect, sZoom, this, 0); }

    CROIManager* m;
    long lFlags = kImageViewFlags;
    QVector<double> vecZoom{1.0, 1.0};
    HXSCORD sRect = rectOf(0, 0, 362, 362);
    HXSCORD sZoom;
    // Replaces the manager's drawing inside the paint when set.
    std::function<void()> paint;
    QList<Text> texts;

protected:
    void initializeGL() override
    {
        CHXSSimpleImageView::initializeGL();
        m_pQuadric = gluNewQuadric();
    }
    void resizeGL(int, int) override {}
    void paintGL() override
    {
        glViewport(0, 0, 362, 362);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(sZoom.x1, sZoom.x2, sZoom.y2, sZoom.y1, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (paint)
            paint();
        else
            m->drawROIObjects({1.0, 1.0}, vecZoom, m_pQuadric, sRect, sZoom, this, lFlags, GL_RENDER);
    }
    void renderText(double x, double y, double, const QString& str, const QFont&, int) override
    {
        texts.append({str, x, y, getTextColor()});
    }

private:
    GLUquadric* m_pQuadric = nullptr;
};

// Whether a pixel within one pixel of window position (x, y) has the colour.
bool colourNear(const QImage& frame, double x, double y, const QColor& colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (hxgltest::colourDistance(windowPixel(frame, x + dx, y + dy), colour) <= 8)
                return true;
    return false;
}

const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// A 3 x 2 measurement grid from a record, placed at (x, y) with size (w, h) in object units.
CROIBase* addGrid(CROIManager* m, double x, double y, double w, double h)
{
    CROIBase* p = roitest::addRecord(m, QStringLiteral("ROI 9"),
                                     QStringLiteral("ROI Type=Measurement;Shape=3 x 2 Grid;Xc=10;Yc=10;Width=10;"
                                                    "Height=10;cm per pixel=0.01;"));
    if (p) {
        p->setCenterPos(x, y);
        p->setSize(w, h);
        p->setDefaultLabelPos();
    }
    return p;
}

CROIBase* greenRect(CROIManager* m, double x, double y, double w, double h)
{
    CROIBase* p = drawROI(m, kMeasRect, x, y, w, h);
    if (p)
        p->setColor(0.0, 1.0, 0.0);
    return p;
}

} // namespace

TEST(RoiDrawing, Rectangle_LoopThroughCornersAndPickedUnderItsObjectId)
{
    GeometryDataset g;
    CROIBase* pROI = greenRect(g.m(), 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    RoiCanvas canvas(g.m());
    canvas.lFlags = 0;
    hxgltest::GrabKeeper keeper;
    const QImage frame = canvas.frame();
    keeper.keep(QStringLiteral("rectangle"), frame);

    // The loop runs (80,110), (80,90), (120,90), (120,110); the inside stays clear.
    for (const QPointF& p : {QPointF(80, 110), QPointF(80, 90), QPointF(120, 90), QPointF(120, 110), QPointF(80, 100),
                             QPointF(120, 100), QPointF(100, 90), QPointF(100, 110)})
        EXPECT_TRUE(colourNear(frame, p.x(), p.y(), kGreen)) << "edge at " << p.x() << ", " << p.y();
    EXPECT_EQ(windowPixel(frame, 100, 100), kBlack);
    EXPECT_EQ(windowPixel(frame, 76, 100), kBlack);

    long lName = 0;
    ASSERT_TRUE(canvas.pick(80, 100, lName));
    EXPECT_EQ(lName, 101);
    EXPECT_EQ(pROI->getObjectID(), 101);
    EXPECT_FALSE(canvas.pick(100, 100, lName)) << "the inside of an outline is not the ROI";
    EXPECT_FALSE(canvas.pick(250, 250, lName));
}

TEST(RoiDrawing, Grid_LinesAtColumnAndRowBoundaries)
{
    GeometryDataset g;
    CROIBase* pGrid = addGrid(g.m(), 150, 150, 30, 20);
    ASSERT_NE(pGrid, nullptr);
    pGrid->setColor(0.0, 1.0, 0.0);
    RoiCanvas canvas(g.m());
    canvas.lFlags = 0;
    hxgltest::GrabKeeper keeper;
    const QImage frame = canvas.frame();
    keeper.keep(QStringLiteral("grid"), frame);

    // Three columns of 10 and two rows of 10 about the centre.
    for (double dx : {-15.0, -5.0, 5.0, 15.0})
        EXPECT_TRUE(colourNear(frame, 150 + dx, 155, kGreen)) << "column line at " << dx;
    for (double dy : {-10.0, 0.0, 10.0})
        EXPECT_TRUE(colourNear(frame, 140, 150 + dy, kGreen)) << "row line at " << dy;
    // Between the lines the cells are empty.
    EXPECT_EQ(windowPixel(frame, 150, 155), kBlack);
    EXPECT_EQ(windowPixel(frame, 140, 145), kBlack);
    EXPECT_EQ(windowPixel(frame, 160, 145), kBlack);
}

TEST(RoiDrawing, Shapes_RestoreLineWidthAndColour)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    drawROI(m, roitest::kMeasCircle, 60, 60, 30, 30);
    drawROI(m, kMeasRect, 150, 60, 30, 20);
    addGrid(m, 250, 60, 30, 20);
    m->createFreeHandContourROI(kMeasContour, {{40, 200}, {90, 200}, {90, 250}, {40, 250}, {40, 200}});
    ASSERT_EQ(m->roiCount(), 4);
    for (CROIBase* p : m->getROIObjectList())
        p->setLineWidth(4.0);

    RoiCanvas canvas(m);
    struct After {
        GLfloat fWidth = 0.0f;
        GLfloat colour[4] = {0, 0, 0, 0};
    };
    QList<After> after;
    canvas.paint = [&]() {
        GLUquadric* pQuadric = gluNewQuadric();
        for (CROIBase* p : m->getROIObjectList()) {
            glLineWidth(3.0f);
            glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
            p->drawObject({1.0, 1.0}, pQuadric, GL_RENDER);
            After a;
            glGetFloatv(GL_LINE_WIDTH, &a.fWidth);
            glGetFloatv(GL_CURRENT_COLOR, a.colour);
            after.append(a);
        }
        gluDeleteQuadric(pQuadric);
    };
    canvas.frame();
    ASSERT_EQ(after.size(), 4);
    for (int i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(m->getROIObjectList().at(i)->getROIName().toStdString());
        EXPECT_FLOAT_EQ(after[i].fWidth, 3.0f);
        EXPECT_NEAR(after[i].colour[0], 0.2f, 1e-3);
        EXPECT_NEAR(after[i].colour[1], 0.4f, 1e-3);
        EXPECT_NEAR(after[i].colour[2], 0.6f, 1e-3);
    }
}

TEST(RoiPicking, LabelOverHandleOverROI)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    m->selectROI(pROI, false);
    RoiCanvas canvas(m);
    canvas.frame();

    // Each corner is its handle, in the order top left, bottom left, bottom right, top right.
    const QPointF corners[4] = {{80, 110}, {80, 90}, {120, 90}, {120, 110}};
    for (int i = 0; i < 4; ++i) {
        long lName = 0;
        ASSERT_TRUE(canvas.pick(corners[i].x(), corners[i].y(), lName)) << "corner " << i;
        EXPECT_EQ(lName, kHandle0 + i) << "corner " << i;
    }
    long lName = 0;
    ASSERT_TRUE(canvas.pick(80, 100, lName));
    EXPECT_EQ(lName, pROI->getObjectID());

    // The label's box laid over the top edge: the label wins over the ROI under it.
    pROI->setROILabelLength(0.0);
    canvas.frame();
    ASSERT_TRUE(canvas.pick(95, 110, lName));
    EXPECT_EQ(lName, pROI->getLabel()->getLabelID());
    // ... and the handle keeps its corner unless the label covers it as well.
    ASSERT_TRUE(canvas.pick(80, 90, lName));
    EXPECT_EQ(lName, kHandle0 + 1);
}

TEST(RoiPicking, ThumbnailLabel_HitOnlyUnderItsBox)
{
    GeometryDataset g;
    CROIBase* pROI = greenRect(g.m(), 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    RoiCanvas canvas(g.m());
    canvas.setObjectName(QStringLiteral("CHXSSequenceView"));
    canvas.lFlags = kThumbnailFlags;
    const QImage frame = canvas.frame();
    double lx = 0.0, ly = 0.0;
    pROI->getROILabelPos(lx, ly);
    EXPECT_NEAR(lx, 100.0, 1e-9);
    EXPECT_NEAR(ly, 130.0, 1e-9);
    // The box of the thumbnail layout starts at the anchor's height.
    EXPECT_TRUE(colourNear(frame, lx, ly + 3, kWhite)) << describe(windowPixel(frame, lx, ly + 3));

    long lName = 0;
    ASSERT_TRUE(canvas.pick(lx, ly + 3, lName));
    EXPECT_EQ(lName, pROI->getLabel()->getLabelID());
    EXPECT_FALSE(canvas.pick(300, 30, lName)) << "a label must not answer a pick far from its box";
    ASSERT_TRUE(canvas.pick(80, 100, lName));
    EXPECT_EQ(lName, pROI->getObjectID());
}

TEST(RoiLabelDrawing, SingleImageLayout_TextThroughTheViewInTheOwnersColour)
{
    GeometryDataset g;
    CROIBase* pROI = greenRect(g.m(), 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    pROI->setMeasuredString(QStringLiteral("1.5e+06"));
    CROILabel* pLabel = pROI->getLabel();
    RoiCanvas canvas(g.m());
    hxgltest::GrabKeeper keeper;
    const QImage frame = canvas.frame();
    keeper.keep(QStringLiteral("label"), frame);

    ASSERT_EQ(canvas.texts.size(), 1);
    const RoiCanvas::Text& t = canvas.texts.first();
    EXPECT_EQ(t.str, QStringLiteral("ROI 1=1.5e+06"));
    EXPECT_EQ(t.str, pLabel->getDisplayedText());
    // Transparent black: the view writes in the current colour, the ROI's.
    EXPECT_EQ(t.colour, QColor(0, 0, 0, 0));
    const int W = pLabel->getTextWidth(), H = pLabel->getTextHeight();
    const int Wb = W >= 31 ? W : 30;
    EXPECT_EQ(t.x, (Wb + 8 - W) / 2);
    EXPECT_EQ(t.y, (H + 6 - (H + 2) / 2) / 2);
    // Box in white (a dark ROI colour), framed in the ROI's colour, joined by the connector.
    EXPECT_EQ(windowPixel(frame, 100, 130), kWhite);
    EXPECT_TRUE(colourNear(frame, 100, 114, kGreen)) << "connector between the ROI and the box";

    // Picking draws no text.
    canvas.texts.clear();
    long lName = 0;
    ASSERT_TRUE(canvas.pick(100, 130, lName));
    EXPECT_EQ(lName, pLabel->getLabelID());
    EXPECT_TRUE(canvas.texts.isEmpty());

    // A widget of another kind gets the box but no text; a hidden label nothing at all.
    canvas.setObjectName(QStringLiteral("SomeOtherView"));
    const QImage other = canvas.frame();
    EXPECT_TRUE(canvas.texts.isEmpty());
    EXPECT_EQ(windowPixel(other, 100, 130), kWhite);
    pLabel->setIsVisible(false);
    const QImage hidden = canvas.frame();
    EXPECT_EQ(windowPixel(hidden, 100, 130), kBlack);
}

TEST(RoiLabelDrawing, Anchor_KeptInsideTheVisibleArea)
{
    struct Case {
        const char* name;
        double x, y;          // ROI centre (20 x 20)
        double labelX, labelY; // the owner's label position after drawing
        bool bRightEdge;
    };
    // Label line 5 below the top: with zoom (1, 2) the 20-unit connector counts 10 and the anchor
    // would be 5 above the top; it is pulled onto the top. Near the right edge the box ends there.
    const Case cases[] = {
        {"top", 100, 347, 100, 362, false},
        {"right", 355, 100, 0, 120, true},
        {"inside", 100, 100, 100, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryDataset g;
        CROIBase* pROI = greenRect(g.m(), c.x, c.y, 20, 20);
        ASSERT_NE(pROI, nullptr);
        RoiCanvas canvas(g.m());
        canvas.vecZoom = {1.0, 2.0};
        canvas.frame();
        double lx = 0.0, ly = 0.0;
        pROI->getROILabelPos(lx, ly);
        const int W = pROI->getLabel()->getTextWidth();
        const double hw = 0.5 * (W >= 31 ? W : 30);
        EXPECT_NEAR(lx, c.bRightEdge ? 362.0 - hw : c.labelX, 1e-9);
        EXPECT_NEAR(ly, c.labelY, 1e-9);
    }
}

TEST(RoiMouse, Resize_TopLeftHandlePastTheOppositeCorner)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    m->setResize();
    m->selectROI(pROI, false);
    RoiCanvas canvas(m);
    canvas.frame();
    QSignalSpy resized(m, SIGNAL(signalInformROIResized(QString)));

    ASSERT_TRUE(canvas.press(80, 110));
    EXPECT_TRUE(canvas.move(130, 80));
    double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0;
    pROI->getCenterPos(cx, cy);
    pROI->getSize(w, h);
    // The bottom-right corner (120, 90) stays; the dragged corner went 10 past it on both axes.
    EXPECT_NEAR(cx, 125.0, 1e-9);
    EXPECT_NEAR(cy, 85.0, 1e-9);
    EXPECT_NEAR(w, 10.0, 1e-9);
    EXPECT_NEAR(h, 10.0, 1e-9);
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.first().at(0).toString(), QStringLiteral("ROI 1"));

    pROI->setMeasuredString(QStringLiteral("12"));
    canvas.release(130, 80);
    EXPECT_TRUE(m->areROIsChanged());
    EXPECT_TRUE(pROI->getMeasuredString().isEmpty()) << "a resized ROI's measurement is out of date";
}

TEST(RoiMouse, Resize_RefusedForSizeLockedAndContourROIs)
{
    for (bool bContour : {false, true}) {
        SCOPED_TRACE(bContour ? "contour" : "size-locked rectangle");
        GeometryDataset g;
        CROIManager* m = g.m();
        CROIBase* pROI = nullptr;
        if (bContour) {
            m->createFreeHandContourROI(kMeasContour, {{80, 90}, {120, 90}, {120, 110}, {80, 110}, {80, 90}});
            pROI = m->getROIObjectList().value(0);
        } else {
            pROI = greenRect(m, 100, 100, 40, 20);
            pROI->setIsLockedSize(true);
        }
        ASSERT_NE(pROI, nullptr);
        m->setResize();
        m->selectROI(pROI, false);
        RoiCanvas canvas(m);
        canvas.frame();
        double before[8], after[8];
        pROI->getRectCoords(before);
        long lName = 0;
        ASSERT_TRUE(canvas.pick(before[4], before[5], lName));
        ASSERT_EQ(lName, kHandle0 + 2);
        ASSERT_TRUE(canvas.press(before[4], before[5]));
        canvas.move(before[4] + 20, before[5] - 30);
        canvas.release(before[4] + 20, before[5] - 30);
        pROI->getRectCoords(after);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(after[i], before[i]) << "coordinate " << i;
    }
}

TEST(RoiMouse, Rotation_StopsAt180AndMeasuresFromTheSameLastPosition)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 150, 150, 60, 20);
    ASSERT_NE(pROI, nullptr);
    pROI->setRotationAngle(170.0);
    ASSERT_DOUBLE_EQ(pROI->getRotationAngle(), -170.0);
    m->setRotation();
    m->selectROI(pROI, false);
    RoiCanvas canvas(m);
    canvas.frame();

    double c[8];
    pROI->getRectCoords(c);
    const double px = c[6], py = c[7]; // top-right corner, handle 3
    long lName = 0;
    ASSERT_TRUE(canvas.pick(px, py, lName));
    ASSERT_EQ(lName, kHandle0 + 3);
    ASSERT_TRUE(canvas.press(px, py));

    // The pointer turns 20 degrees clockwise about the centre: the ROI stops at -180.
    auto turned = [&](double dDegrees) {
        double x = px - 150.0, y = py - 150.0;
        rotatePoint(x, y, dDegrees);
        return QPointF(150.0 + x, 150.0 + y);
    };
    const QPointF p20 = turned(-20.0);
    EXPECT_TRUE(canvas.move(p20.x(), p20.y()));
    EXPECT_NEAR(pROI->getRotationAngle(), -180.0, 1e-9);
    // Back to 10 degrees from the start: measured from the start it is still past the limit.
    const QPointF p10 = turned(-10.0);
    EXPECT_TRUE(canvas.move(p10.x(), p10.y()));
    EXPECT_NEAR(pROI->getRotationAngle(), -180.0, 1e-9);
    canvas.release(p10.x(), p10.y());
    EXPECT_TRUE(m->areROIsChanged());
}

TEST(RoiMouse, Rotation_SmallTurnFollowsThePointer)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 150, 150, 60, 20);
    ASSERT_NE(pROI, nullptr);
    m->setRotation();
    m->selectROI(pROI, false);
    RoiCanvas canvas(m);
    canvas.frame();
    // Press on the top-right handle (180, 160) and turn the pointer 30 degrees counter-clockwise.
    ASSERT_TRUE(canvas.press(180, 160));
    double x = 30.0, y = 10.0;
    rotatePoint(x, y, 30.0);
    EXPECT_TRUE(canvas.move(150 + x, 150 + y));
    // The stored angle is the opposite of the angle shown; single-precision degrees.
    EXPECT_NEAR(pROI->getRotationAngle(), 30.0, 0.01);

    // A subject ROI never turns.
    GeometryDataset g2;
    CROIBase* pSubject = drawROI(g2.m(), roitest::kSubjectRect, 150, 150, 60, 20);
    ASSERT_NE(pSubject, nullptr);
    g2.m()->setRotation();
    g2.m()->selectROI(pSubject, false);
    RoiCanvas canvas2(g2.m());
    canvas2.frame();
    ASSERT_TRUE(canvas2.press(180, 160));
    canvas2.move(150 + x, 150 + y);
    EXPECT_EQ(pSubject->getRotationAngle(), 0.0);
}

TEST(RoiMouse, Move_StopsAtTheVisibleEdge_ContourNotAtAll)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // Visible area from x = 100: the rectangle's box starts at 105, the contour's too.
    CROIBase* pRect = greenRect(m, 145, 100, 80, 20);
    m->createFreeHandContourROI(kMeasContour, {{105, 200}, {185, 200}, {185, 240}, {105, 240}, {105, 200}});
    ASSERT_EQ(m->roiCount(), 2);
    CROIBase* pContour = m->getROIObjectList().last();
    RoiCanvas canvas(m);
    canvas.sZoom = rectOf(100, 362, 362, 0);
    canvas.frame();

    struct Case {
        CROIBase* pROI;
        double y;
        bool bContour;
    };
    for (const Case& c : {Case{pRect, 100, false}, Case{pContour, 220, true}}) {
        SCOPED_TRACE(c.pROI->getROIName().toStdString());
        double box[8];
        c.pROI->getRectCoords(box);
        const double left = box[0], right = box[4];
        // Press on the right edge and drag 20 pixels to the left: the rectangle stops at the
        // visible left edge, the contour does not move at all.
        ASSERT_TRUE(canvas.press(canvas.wx(right), c.y));
        ASSERT_EQ(m->getSelectedROI(), c.pROI);
        EXPECT_TRUE(canvas.move(canvas.wx(right) - 20, c.y));
        canvas.release(canvas.wx(right) - 20, c.y);
        c.pROI->getRectCoords(box);
        EXPECT_NEAR(box[0], c.bContour ? left : 100.0, 1e-6);
    }
}

TEST(RoiMouse, Move_PointerClampedInsideTheImage)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 40, 100, 20, 20);
    ASSERT_NE(pROI, nullptr);
    RoiCanvas canvas(m);
    canvas.sRect = rectOf(0, 0, 362, 362);
    canvas.frame();
    ASSERT_TRUE(canvas.press(50, 100));
    // The pointer leaves the image on the right: the step ends 3 pixels inside it.
    EXPECT_TRUE(canvas.move(400, 100));
    // 3 pixels inside the right edge is x = 359: a step of 309 from the press at 50.
    double cx = 0.0, cy = 0.0;
    pROI->getCenterPos(cx, cy);
    EXPECT_NEAR(cx, 349.0, 1e-9);
    EXPECT_NEAR(cy, 100.0, 1e-9);
}

TEST(RoiMouse, LabelDrag_SetsDirectionAndLength)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    RoiCanvas canvas(m);
    canvas.frame();
    double lx = 0.0, ly = 0.0;
    pROI->getROILabelPos(lx, ly);
    ASSERT_NEAR(ly, 130.0, 1e-9);

    ASSERT_TRUE(canvas.press(lx, ly));
    EXPECT_TRUE(pROI->getLabel()->getIsMoving());
    EXPECT_TRUE(pROI->getLabel()->getIsSelected());
    EXPECT_TRUE(canvas.move(lx + 30, ly));
    canvas.release(lx + 30, ly);
    EXPECT_FALSE(pROI->getLabel()->getIsMoving());
    // From the connector's start (100, 110) to the label at (130, 130).
    double ux = 0.0, uy = 0.0;
    pROI->getLabelUnitVecs(ux, uy);
    const double len = std::sqrt(30.0 * 30.0 + 20.0 * 20.0);
    EXPECT_NEAR(ux, 30.0 / len, 1e-9);
    EXPECT_NEAR(uy, 20.0 / len, 1e-9);
    EXPECT_NEAR(pROI->getROILabelLength(), len, 1e-9);
    // The next drawing keeps the label where it was dropped.
    canvas.frame();
    pROI->getROILabelPos(lx, ly);
    EXPECT_NEAR(lx, 130.0, 1e-9);
    EXPECT_NEAR(ly, 130.0, 1e-9);
    double cx = 0.0, cy = 0.0;
    pROI->getCenterPos(cx, cy);
    EXPECT_EQ(cx, 100.0) << "dragging the label leaves its ROI";
}

TEST(RoiMouse, PressAndRelease_SelectionFollowsWhatWasHit)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pA = greenRect(m, 100, 100, 40, 20);
    CROIBase* pB = greenRect(m, 250, 100, 40, 20);
    ASSERT_TRUE(pA && pB);
    RoiCanvas canvas(m);
    canvas.frame();

    ASSERT_TRUE(canvas.press(80, 100));
    EXPECT_FALSE(canvas.release(80, 100));
    EXPECT_TRUE(pA->isSelected());
    // Adding to the selection keeps the first and makes the second current.
    ASSERT_TRUE(canvas.press(230, 100, 0, true));
    canvas.release(230, 100);
    EXPECT_TRUE(pA->isSelected());
    EXPECT_TRUE(pB->isSelected());
    EXPECT_EQ(m->getSelectedROI(), pB);
    EXPECT_EQ(m->getSelectedROICount(), 2);
    // A press on nothing clears the selection at the release.
    EXPECT_FALSE(canvas.press(200, 300));
    EXPECT_TRUE(canvas.release(200, 300));
    EXPECT_EQ(m->getSelectedROICount(), 0);
    EXPECT_EQ(m->getSelectedROI(), nullptr);

    // The right button selects without starting a drag.
    EXPECT_TRUE(canvas.rightPress(80, 100));
    EXPECT_EQ(m->getSelectedROI(), pA);
    EXPECT_FALSE(canvas.move(60, 120));
    double cx = 0.0, cy = 0.0;
    pA->getCenterPos(cx, cy);
    EXPECT_EQ(cx, 100.0);
    EXPECT_EQ(cy, 100.0);
    EXPECT_FALSE(canvas.rightPress(200, 300));
    EXPECT_EQ(m->getSelectedROICount(), 0);
}

TEST(RoiMouse, DoubleClick_OpensThePropertiesOfTheSelectedROI)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    m->deselectAllObjects();
    QSignalSpy show(m, SIGNAL(signalShowROIPropertiesDialog()));
    QList<CROIBase*> updated;
    QObject::connect(m, &CROIManager::signalUpdateROIPropertiesWnd,
                     [&](CROIBase* p, CHXSDataset* pDataset) {
                         EXPECT_EQ(pDataset, &g.d);
                         updated.append(p);
                     });
    EXPECT_TRUE(m->roiLeftDoubleClick(0, 0));
    EXPECT_EQ(show.count(), 0) << "nothing selected";
    m->selectROI(pROI, false);
    EXPECT_TRUE(m->roiLeftDoubleClick(0, 0));
    EXPECT_EQ(show.count(), 1);
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated.first(), pROI);
}

TEST(RoiMouse, HoverCursor_FollowsWhatLiesUnderThePointer)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pROI = greenRect(m, 100, 100, 40, 20);
    ASSERT_NE(pROI, nullptr);
    m->selectROI(pROI, false);
    RoiCanvas canvas(m);
    canvas.frame();
    auto sameCursor = [](const QCursor& a, const QCursor& b) {
        return a.shape() == b.shape() && a.pixmap().toImage() == b.pixmap().toImage();
    };
    struct Case {
        const char* name;
        bool bRotation;
        bool bPosLocked;
        bool bSizeLocked;
        QPointF at;
        ECURSOR_TYPE eExpected;
    };
    const Case cases[] = {
        {"ROI", false, false, false, {80, 100}, HXS_CURSOR_ROI_MOVE},
        {"locked ROI", false, true, false, {80, 100}, HXS_CURSOR_ROI_MOVE_LOCKED},
        {"handle 0", false, false, false, {80, 110}, HXS_CURSOR_ROI_RESIZE_LEFT},
        {"handle 1", false, false, false, {80, 90}, HXS_CURSOR_ROI_RESIZE_RIGHT},
        {"handle 2 size-locked", false, false, true, {120, 90}, HXS_CURSOR_ROI_RESIZE_LEFT_LOCKED},
        {"rotate size-locked", true, false, true, {120, 110}, HXS_CURSOR_ROI_ROTATE},
        {"rotate position-locked", true, true, false, {120, 110}, HXS_CURSOR_ROI_ROTATE_LOCKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bRotation)
            m->setRotation();
        else
            m->setResize();
        pROI->setIsLockedPosition(c.bPosLocked);
        pROI->setIsLockedSize(c.bSizeLocked);
        canvas.setCursor(Qt::CrossCursor);
        EXPECT_FALSE(canvas.move(c.at.x(), c.at.y()));
        EXPECT_TRUE(sameCursor(canvas.cursor(), CHXUtilityFns::getHXSCursor(c.eExpected)));
    }
    // Over the label: the pointing hand; over nothing the cursor stays.
    double lx = 0.0, ly = 0.0;
    pROI->getROILabelPos(lx, ly);
    canvas.move(lx, ly);
    EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
    canvas.setCursor(Qt::CrossCursor);
    canvas.move(300, 300);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
}

TEST(RoiKeys, ArrowKeys_MoveSelectedUntilALockedROI)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pA = drawROI(m, kMeasRect, 100, 100, 20, 20);
    CROIBase* pB = drawROI(m, kMeasRect, 200, 100, 20, 20);
    CROIBase* pC = drawROI(m, kMeasRect, 300, 100, 20, 20);
    ASSERT_TRUE(pA && pB && pC);
    m->selectAllObjects();
    pB->setIsLockedPosition(true);

    auto centre = [](CROIBase* p) {
        double x = 0.0, y = 0.0;
        p->getCenterPos(x, y);
        return QPointF(x, y);
    };
    EXPECT_FALSE(m->roiKeyPress(QStringLiteral("Left")));
    EXPECT_EQ(centre(pA), QPointF(98, 100)) << "before the locked ROI";
    EXPECT_EQ(centre(pB), QPointF(200, 100));
    EXPECT_EQ(centre(pC), QPointF(300, 100)) << "after the locked ROI";

    pB->setIsLockedPosition(false);
    struct Case {
        const char* key;
        QPointF step;
    };
    const Case cases[] = {{"Right", {2, 0}}, {"Up", {0, 2}}, {"Down", {0, -2}}, {"up", {0, -2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QPointF before = centre(pB);
        EXPECT_TRUE(m->roiKeyPress(QString::fromLatin1(c.key)));
        EXPECT_EQ(centre(pB), before + c.step);
    }
    // At the visible edge the step shortens to what is left.
    const QPointF before = centre(pC);
    for (int i = 0; i < 30; ++i)
        m->roiKeyPress(QStringLiteral("Right"));
    EXPECT_EQ(centre(pC).x(), 352.0) << "from " << before.x();
}
