// The OpenGL XY plot drawn under the X server: the empty plot, curves and error bars read back
// from the framebuffer, the GL state after text, strips, knots, labels, legend and export.

#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/plots/CHXSGLXYPlot.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <cmath>

namespace {

/// Reads the GL state right after its own paint.
class StateProbe : public CHXSGLXYPlot {
public:
    using CHXSGLXYPlot::CHXSGLXYPlot;
    int viewport[4] = {};
    double projection[16] = {};
    bool depthTest = false;
    bool blending = false;
    void paintGL() override
    {
        // The base class paints first, text included, so the queries below see what that paint
        // left behind. They need a current context, which QOpenGLWidget provides inside paintGL.
        CHXSGLXYPlot::paintGL();
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        blending = glIsEnabled(GL_BLEND);
    }
};

template <typename Plot>
void showPlot(Plot& plot, int w = 400, int h = 300)
{
    plot.resize(w, h);
    plot.show();
    // Delivers the pending show, resize and paint events, so that the plot has its GL context and
    // size before a caller reads pixels or converts coordinates.
    QApplication::processEvents();
}

/// Whether the image holds a pixel of the colour within \a area.
bool holds(const QImage& image, const QRect& area, QRgb colour, int tolerance = 10)
{
    // Clipping keeps pixel() inside the image; an area wholly outside leaves nothing to scan and
    // gives false. QRect's right and bottom are the last column and row inside, hence the <=
    // below.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Each channel is compared on its own, so blended edge pixels can still match: pure
            // red with a tolerance of 60 accepts red from 195 and green and blue up to 60.
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance
                && std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                return true;
        }
    return false;
}

TEST(GLXYPlot, Paint_NoLines_RedTextOnPaletteBackground)
{
    CHXSGLXYPlot plot(nullptr, "empty");
    showPlot(plot);
    const QImage image = plot.getPrintImage();
    const QColor background = plot.palette().color(plot.backgroundRole());
    EXPECT_TRUE(holds(image, QRect(0, 0, 4, 4), background.rgb(), 2));
    EXPECT_TRUE(holds(image, QRect(120, 130, 160, 25), qRgb(255, 0, 0), 60));
    EXPECT_FALSE(holds(image, QRect(0, 0, 400, 100), qRgb(255, 0, 0), 60));
}

TEST(GLXYPlot, Paint_LineAndErrorBars_ColoursInThePlotArea)
{
    CHXSGLXYPlot plot(nullptr, "plot");
    showPlot(plot);
    const double x[] = {0, 5, 10};
    const double y[] = {0, 5, 10};
    const double ye[] = {2, 2, 2};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, y, 3));
    ASSERT_TRUE(plot.addYErrorData(QStringLiteral("a"), ye, 3)); // drawn without x errors too
    DISPLAY_SETTINGS d;
    d.m_oLineColor = Qt::blue;
    ASSERT_TRUE(plot.setDisplaySettings(QStringLiteral("a"), d));
    plot.showLegend(false);
    const QImage image = plot.getPrintImage();
    int wx = 0, wy = 0;
    plot.convertObjectToWindowCoords(2.5, 2.5, wx, wy);
    // Window coordinates count y from the bottom, image rows from the top, so the row is 300 - wy.
    // The point lies between two data points, so what is found is the connecting line.
    EXPECT_TRUE(holds(image, QRect(wx - 3, 300 - wy - 3, 7, 7), qRgb(0, 0, 255), 40));
    // The bar at x = 5 spans y from 3 to 7, that is 5 plus and minus 2. The curve passes there at
    // y = 5, so red at 6.5 comes from the error bar, which does not take the line's blue.
    plot.convertObjectToWindowCoords(5, 6.5, wx, wy);
    EXPECT_TRUE(holds(image, QRect(wx - 3, 300 - wy - 3, 7, 7), qRgb(255, 0, 0), 40));
}

TEST(GLXYPlot, RenderText_AfterPaint_GLStateRestoredFromRecord)
{
    StateProbe plot(nullptr, "probe");
    const double x[] = {0, 12000};
    const double y[] = {0, 1};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, y, 2));
    plot.setTitle(QStringLiteral("Title"));
    showPlot(plot);
    plot.getPrintImage();
    const int* v = Singleton::getInstance()->getGlViewPortData();
    const double* o = Singleton::getInstance()->getGLOrthoData();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plot.viewport[i], v[i]) << i;
    EXPECT_EQ(v[2], 400);
    // The record holds left, right, bottom, top. An orthographic matrix stored by columns has 2 /
    // (right - left) at 0 and -(right + left) / (right - left) at 12, and the same for the height
    // at 5 and 13. Bounds of 0 and 10 would give 0.2 and -1.
    EXPECT_NEAR(plot.projection[0], 2.0 / (o[1] - o[0]), 1e-6);
    EXPECT_NEAR(plot.projection[5], 2.0 / (o[3] - o[2]), 1e-6);
    EXPECT_NEAR(plot.projection[12], -(o[1] + o[0]) / (o[1] - o[0]), 1e-6);
    EXPECT_NEAR(plot.projection[13], -(o[3] + o[2]) / (o[3] - o[2]), 1e-6);
    EXPECT_TRUE(plot.depthTest);
    EXPECT_TRUE(plot.blending);
}

TEST(GLXYPlot, Project_ColumnMajorMatrices_WindowPoint)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Stored by columns, the translation sits in elements 12 to 14, so the origin moves to (0.5,
    // -0.5, 0). Mapping -1..1 onto the viewport gives x = 10 + 200 * 1.5 / 2 = 160 and y = 20 +
    // 100 * 0.5 / 2 = 45.
    double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, -0.5, 0, 1};
    const int viewport[4] = {10, 20, 200, 100};
    double wx = 0, wy = 0, wz = 0;
    ASSERT_TRUE(hxgl::project(0.0, 0.0, 0.0, shifted, identity, viewport, &wx, &wy, &wz));
    EXPECT_DOUBLE_EQ(wx, 10 + 200 * 0.75);
    EXPECT_DOUBLE_EQ(wy, 20 + 100 * 0.25);
    EXPECT_DOUBLE_EQ(wz, 0.5);
    // The last element is 0, so w comes out as 0 and there is nothing to divide by: project
    // reports false and leaves wx at the 7 set beforehand.
    const double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    wx = wy = 7;
    EXPECT_FALSE(hxgl::project(1.0, 1.0, 0.0, identity, flat, viewport, &wx, &wy, &wz));
    EXPECT_EQ(wx, 7);
}

TEST(GLXYPlot, LineStrips_StaircaseAndBrokenLines_Vertices)
{
    CHXSGLXYPlot plot(nullptr, "strips");
    const double x[] = {0, 1, 2};
    const double y[] = {5, 6, 7};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("s"), x, y, 3));
    DISPLAY_SETTINGS d;
    d.m_nDisplayMode = 3;
    plot.setDisplaySettings(QStringLiteral("s"), d);
    using Strip = std::vector<std::pair<double, double>>;
    // Mode 3 keeps the old y up to the next x and rises there: between (0,5) and (1,6) comes
    // (1,5). Three points thus become five vertices.
    EXPECT_EQ(plot.lineStrips(QStringLiteral("s")), (std::vector<Strip>{{{0, 5}, {1, 5}, {1, 6}, {2, 6}, {2, 7}}}));

    // x falls back from 2 to 0 after the third point. With connecting off that starts a new strip;
    // with it on, all the points share one.
    const double x2[] = {0, 1, 2, 0, 1};
    const double y2[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("b"), x2, y2, 5));
    plot.setConnectAllPoints(false);
    EXPECT_EQ(plot.lineStrips(QStringLiteral("b")), (std::vector<Strip>{{{0, 1}, {1, 2}, {2, 3}}, {{0, 4}, {1, 5}}}));
    plot.setConnectAllPoints(true);
    EXPECT_EQ(plot.lineStrips(QStringLiteral("b")).size(), 1u);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The count of 3 leaves out the last entry. The NaN drops the middle point and splits the line
    // into two single-point strips, although connecting all points is still on.
    const double x3[] = {0, nan, 2, 3};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("n"), x3, y, 3));
    EXPECT_EQ(plot.lineStrips(QStringLiteral("n")), (std::vector<Strip>{{{0, 5}}, {{2, 7}}}));
}

TEST(GLXYPlot, SmoothCurve_KnotsAndShortLines_Drawn)
{
    // There are four more knots than points, as a cubic curve needs. With four and six points the
    // end knots are repeated four times, which makes the curve start and end on the outer points;
    // six points add the inner knots 1 and 2.
    EXPECT_EQ(CHXSGLXYPlot::nurbsKnots(1), (std::vector<float>{0, 1, 1, 1, 1}));
    EXPECT_EQ(CHXSGLXYPlot::nurbsKnots(4), (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(CHXSGLXYPlot::nurbsKnots(6), (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}));

    for (int n : {2, 6}) {
        CHXSGLXYPlot plot(nullptr, "smooth");
        showPlot(plot);
        const double x[] = {0, 2, 4, 6, 8, 10};
        const double y[] = {0, 8, 2, 9, 1, 10};
        ASSERT_TRUE(plot.addDataLine(QStringLiteral("c"), x, y, quint64(n)));
        DISPLAY_SETTINGS d;
        d.m_oLineColor = Qt::darkGreen;
        d.m_nDisplayMode = 4;
        plot.setDisplaySettings(QStringLiteral("c"), d);
        plot.showLegend(false);
        const QImage image = plot.getPrintImage();
        EXPECT_TRUE(holds(image, QRect(60, 60, 300, 200), qRgb(0, 128, 0), 30)) << n;
    }
}

TEST(GLXYPlot, TickLabels_ExponentFour_PowerOfTenTexts)
{
    CHXSGLXYPlot plot(nullptr, "labels");
    const double x[] = {0, 12000};
    const double y[] = {0, 12000};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, y, 2));
    // A range up to 12000 gets the exponent 4, and the labels show the value divided by 10^4: 1000
    // becomes 0.1.
    EXPECT_EQ(plot.xRangeRecord().dExponent, 4.0);
    EXPECT_EQ(plot.xTickLabelText(10000, true), QStringLiteral("1"));
    EXPECT_EQ(plot.xTickLabelText(1000, true), QStringLiteral("0.1"));
    EXPECT_EQ(plot.yTickLabelText(12000, true), QStringLiteral("1.2"));
    const double small[] = {0, 10};
    // Adding the same name again replaces the values, so the range now ends at 10 and the label
    // for 4 is no longer divided.
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), small, small, 2));
    EXPECT_EQ(plot.xTickLabelText(4, true), QStringLiteral("4"));
    EXPECT_EQ(plot.xTickLabelText(2.5, false), QStringLiteral("2.50"));
}

TEST(GLXYPlot, LegendAndMenu_SizeAndDisplayModes)
{
    CHXSGLXYPlot plot(nullptr, "legend");
    const double x[] = {0, 1};
    for (const char* name : {"a", "bb", "ccc"})
        ASSERT_TRUE(plot.addDataLine(QString::fromLatin1(name), x, x, 2));
    QFont font = QApplication::font();
    font.setPointSize(9);
    const QFontMetrics fm(font);
    // The width follows the widest name and the height has one text row per line, both measured in
    // the 9 point font set above.
    EXPECT_EQ(plot.legendWidth(), fm.horizontalAdvance(QStringLiteral("ccc")) + 14);
    EXPECT_EQ(plot.legendHeight(), 3 * fm.height() + 4);

    DISPLAY_SETTINGS d;
    d.m_nDisplayMode = 3;
    plot.setDisplaySettings(QStringLiteral("a"), d);
    // Line a alone was put in mode 3, yet the plot reports 3. The menu entry then changes all
    // three lines, which the loop below confirms.
    EXPECT_EQ(plot.getPlotDisplayMode(), 3);
    QAction* points = plot.popupMenu()->actions().at(0);
    ASSERT_EQ(points->text(), QStringLiteral("Points"));
    points->trigger();
    EXPECT_EQ(plot.getPlotDisplayMode(), 0);
    for (const QString& name : plot.getNamesOfPlots()) {
        plot.getDisplaySettings(name, d);
        EXPECT_EQ(d.m_nDisplayMode, 0);
    }
}

TEST(GLXYPlot, BadInput_FalseAndUnchanged)
{
    CHXSGLXYPlot plot(nullptr, "bad");
    const double x[] = {0, 1};
    EXPECT_FALSE(plot.addDataLine(QStringLiteral("a"), x, x, 0));
    EXPECT_FALSE(plot.addDataLine(QStringLiteral("a"), static_cast<const double*>(nullptr), x, 2));
    EXPECT_TRUE(plot.getNamesOfPlots().isEmpty());
    EXPECT_FALSE(plot.determineRanges());
    EXPECT_FALSE(plot.addXErrorData(QStringLiteral("missing"), x, 2));
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, x, 2));
    EXPECT_FALSE(plot.addXErrorData(QStringLiteral("a"), static_cast<const double*>(nullptr), 2));
    DISPLAY_SETTINGS d;
    EXPECT_FALSE(plot.setDisplaySettings(QStringLiteral("missing"), d));
    // Conversions of a widget that was never laid out leave their outputs alone.
    double ox = 5, oy = 6;
    plot.convertWindowToObjectCoords(1, 1, ox, oy);
    EXPECT_EQ(ox, 5);
}

TEST(GLXYPlot, SaveData_ErrorBars_ColumnsPerErrorArray)
{
    QTemporaryDir dir;
    CHXSGLXYPlot plot(nullptr, "export");
    const double x[] = {1, 3};
    const double y[] = {2, 4};
    const double xe[] = {0.5, 0.25};
    // One y error for two points: the first row ends with it, and the second row stops after its x
    // error with no trailing separator.
    const double ye[] = {1};
    plot.setTitle(QStringLiteral("T"));
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, y, 2));
    ASSERT_TRUE(plot.addXErrorData(QStringLiteral("a"), xe, 2));
    ASSERT_TRUE(plot.addYErrorData(QStringLiteral("a"), ye, 1));
    const QString path = dir.filePath(QStringLiteral("e.txt"));
    ASSERT_TRUE(plot.saveData(QFile::encodeName(path).constData(), false, ','));
    EXPECT_EQ(hxtest::readFile(path), QByteArray("T: a\nX Values,Y Values,X Errors,Y Errors\n1,2,0.5,1\n3,4,0.25\n\n\n"));
}

TEST(GLXYPlot, SaveData_BlocksPlainAndAppend)
{
    QTemporaryDir dir;
    CHXSGLXYPlot plot(nullptr, "export");
    const double x[] = {1, 3};
    const double y[] = {2, 4};
    plot.setTitle(QStringLiteral("T"));
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, y, 2));
    const QString path = dir.filePath(QStringLiteral("plot.txt"));
    ASSERT_TRUE(plot.saveData(QFile::encodeName(path).constData(), false, ','));
    // With true the block is added after the first one, title and headings included, so the file
    // holds the same block twice.
    ASSERT_TRUE(plot.saveData(QFile::encodeName(path).constData(), true, ','));
    const QByteArray block("T: a\nX Values,Y Values\n1,2\n3,4\n\n\n");
    EXPECT_EQ(hxtest::readFile(path), block + block);
    EXPECT_FALSE(plot.saveData(QFile::encodeName(dir.filePath(QStringLiteral("none/plot.txt"))).constData(), true, ','));
}

} // namespace
