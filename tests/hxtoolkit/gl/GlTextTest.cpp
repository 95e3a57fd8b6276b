// Text painted over an OpenGL frame: the text appears in the current GL colour, and the recorded
// viewport and projection, the colour, line width, point size, depth test and blending are as
// before the text, whichever way the switches stood.

#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/gl/GlText.h"
#include "hxtoolkit/gl/Singleton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QOpenGLWidget>

#include <GL/gl.h>

namespace {

struct GlSwitches {
    bool depthTest;
    GLenum depthFunc;
    bool blending;
    GLenum blendSrc;
    GLenum blendDst;
    float lineWidth;
    float pointSize;
};

/// Sets the switches, a colour and a recorded viewport and projection, paints one text, then reads
/// the state back.
class TextProbe : public QOpenGLWidget {
public:
    explicit TextProbe(const GlSwitches& before) : m_before(before) {}
    GlSwitches after{};
    float colour[4] = {};
    int viewport[4] = {};
    double projection[16] = {};
    double modelview[16] = {};
    bool projected = false;
    double textX = 0.0, textY = 0.0;

protected:
    void paintGL() override
    {
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hxgl::setRecordedViewport(0, 0, width(), height());
        hxgl::setRecordedOrtho(0.0, width(), 0.0, height());
        m_before.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthFunc(m_before.depthFunc);
        m_before.blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(m_before.blendSrc, m_before.blendDst);
        glLineWidth(m_before.lineWidth);
        glPointSize(m_before.pointSize);
        glColor4f(1.f, 0.f, 0.f, 1.f);
        // A scene point a quarter up from the bottom: its widget row is three quarters down.
        projected = hxgl::widgetPosition(10.0, height() / 4.0, 0.0, height(), &textX, &textY);
        QFont font;
        font.setPixelSize(20);
        hxgl::paintTextInCurrentColour(this, int(textX), int(textY), QStringLiteral("MMMM"), font);
        after.depthTest = glIsEnabled(GL_DEPTH_TEST);
        after.blending = glIsEnabled(GL_BLEND);
        GLint v = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &v);
        after.depthFunc = GLenum(v);
        glGetIntegerv(GL_BLEND_SRC, &v);
        after.blendSrc = GLenum(v);
        glGetIntegerv(GL_BLEND_DST, &v);
        after.blendDst = GLenum(v);
        glGetFloatv(GL_LINE_WIDTH, &after.lineWidth);
        glGetFloatv(GL_POINT_SIZE, &after.pointSize);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    }

private:
    GlSwitches m_before;
};

bool holdsRed(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90)
                return true;
        }
    return false;
}

} // namespace

TEST(GlText, PaintText_EitherSwitchState_TextInColourAndStateAsBefore)
{
    const GlSwitches cases[] = {
        {true, GL_LEQUAL, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 3.f, 4.f},
        {false, GL_LESS, false, GL_ONE, GL_ZERO, 1.f, 1.f},
        {true, GL_GREATER, false, GL_ONE, GL_ONE, 2.f, 1.f},
    };
    int index = 0;
    for (const GlSwitches& before : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << index++);
        TextProbe probe(before);
        probe.resize(200, 120);
        probe.show();
        QApplication::processEvents();
        const QImage frame = probe.grabFramebuffer();
        ASSERT_TRUE(probe.projected);
        EXPECT_NEAR(probe.textX, 10.0, 1e-4); // the GL matrices are single precision
        EXPECT_NEAR(probe.textY, 90.0, 1e-4);
        // The text stands on its baseline at row 90, in red, from column 10.
        EXPECT_TRUE(holdsRed(frame, QRect(10, 70, 80, 21)));
        EXPECT_FALSE(holdsRed(frame, QRect(0, 0, 200, 50)));

        EXPECT_EQ(probe.after.depthTest, before.depthTest);
        EXPECT_EQ(probe.after.depthFunc, before.depthFunc);
        EXPECT_EQ(probe.after.blending, before.blending);
        EXPECT_EQ(probe.after.blendSrc, before.blendSrc);
        EXPECT_EQ(probe.after.blendDst, before.blendDst);
        EXPECT_FLOAT_EQ(probe.after.lineWidth, before.lineWidth);
        EXPECT_FLOAT_EQ(probe.after.pointSize, before.pointSize);
        EXPECT_FLOAT_EQ(probe.colour[0], 1.f);
        EXPECT_FLOAT_EQ(probe.colour[1], 0.f);

        const int* v = Singleton::getInstance()->getGlViewPortData();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(probe.viewport[i], v[i]) << i;
        EXPECT_NEAR(probe.projection[0], 2.0 / 200.0, 1e-6);
        EXPECT_NEAR(probe.projection[5], 2.0 / 120.0, 1e-6);
        EXPECT_NEAR(probe.projection[12], -1.0, 1e-6);
        EXPECT_DOUBLE_EQ(probe.modelview[0], 1.0);
        EXPECT_DOUBLE_EQ(probe.modelview[12], 0.0);
    }
}
