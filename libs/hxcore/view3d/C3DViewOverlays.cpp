// The text overlays of a 3D view: the help panel, the tool hint strip, the synchronisation state,
// the frame rate and the GL driver strings. Each sets its own small viewport with a pixel
// projection, so that a text drawn at (x, y) lands x pixels from the left and y from the bottom.

#include <GL/gl.h>

#include "hxcore/view3d/C3DView.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// In pixels: the least width of the help panel and the fixed width of the synchronisation panel.
constexpr int kPanelWidth = 165;

QColor textColour()
{
    // Fetched at each call and not kept, so a changed text colour shows with the next repaint.
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    return prefs.m_o3DViewTextColor;
}

void setColour(const QColor& c)
{
    glColor4f(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

/// A translucent white quad over the current pixel projection.
void translucentBackground(int nWidth, int nHeight, float fAlpha)
{
    // Blending ends switched off whatever it was before. Callers wrap this in
    // glPushAttrib(GL_ENABLE_BIT), which restores the switch but neither the blend function nor
    // the current colour, so the text colour has to be set after this call.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, fAlpha);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(float(nWidth), 0.0f);
    glVertex2f(float(nWidth), float(nHeight));
    glVertex2f(0.0f, float(nHeight));
    glEnd();
    glDisable(GL_BLEND);
}

QString onOff(bool bOn)
{
    return bOn ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace

QString C3DView::getDrawModeAsText() const
{
    static const char* const kNames[4] = {"Points", "Wireframe", "Solid", "Solid/Wireframe"};
    // The mode is used as an index, so the names must keep the order of the enum. A value outside
    // the table gives an empty string and not a read past its end.
    const int n = int(getDrawingMode(QStringLiteral("3DMesh")));
    return n >= 0 && n < 4 ? QString::fromLatin1(kNames[n]) : QString();
}

QString C3DView::getShadeModeAsText() const
{
    static const char* const kNames[4] = {"Flat", "Smooth", "Flat-Lit", "Smooth-Lit"};
    const int n = int(getShadingMode(QStringLiteral("3DMesh")));
    return n >= 0 && n < 4 ? QString::fromLatin1(kNames[n]) : QString();
}

QString C3DView::getViewModeAsText() const
{
    static const char* const kNames[7] = {"Top", "Bottom", "Front", "Back", "Left", "Right", "Perspective"};
    // The direction indexes the names directly; a value outside 0 to 6 gives an empty text.
    return m_nViewDirection >= 0 && m_nViewDirection < 7 ? QString::fromLatin1(kNames[m_nViewDirection]) : QString();
}

// One unit becomes one pixel over the whole view, with the origin at the bottom left. The matrices
// are replaced and not pushed, so whoever draws the scene afterwards has to set them up again. The
// modelview matrix is left as the current one.
void C3DView::pixelProjection()
{
    glViewport(0, 0, m_iWidth, m_iHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, m_iWidth, 0.0, m_iHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Builds the help text together with a flag that marks headings. helpPanelWidth measures the same
// list that displayHelp draws, so the width always fits the text. The list is never empty, which
// displayHelp relies on when it takes the first line.
QList<QPair<QString, bool>> C3DView::helpLines() const
{
    QList<QPair<QString, bool>> lines;
    if (!m_bHelpExpanded) {
        lines.append({QStringLiteral("H - Help"), false});
        return lines;
    }
    // Lines that concern slice planes appear just when the view has them. Adding or removing a
    // line here also means checking the row counts in displayHelp.
    const bool s = m_bHasSlicePlanes;
    auto add = [&lines](bool bShown, const QString& strText, bool bHeading = false) {
        if (bShown)
            lines.append({strText, bHeading});
    };
    add(true, QStringLiteral("Keyboard shortcuts"), true);
    add(true, QStringLiteral("D - Draw Mode: %1").arg(getDrawModeAsText()));
    add(true, QStringLiteral("S - Shading Mode: %1").arg(getShadeModeAsText()));
    add(s, QStringLiteral("P - Draw Plane: %1").arg(onOff(m_bSlicePlanes)));
    add(true, QStringLiteral("A - Draw Axis: %1").arg(onOff(m_bDrawAxis)));
    add(true, QStringLiteral("G - Draw Grid: %1").arg(onOff(m_bGrid)));
    add(true, QStringLiteral("B - Draw BBox: %1").arg(onOff(m_bBoundingBox)));
    add(true, QStringLiteral("V - Toggle View: %1").arg(getViewModeAsText()));
    add(true, QStringLiteral("R - Reset View"));
    add(s, QStringLiteral("M - Measurement Cursors: %1").arg(onOff(m_bDistanceLine)));
    add(s, QStringLiteral("Arrow keys - Move"), true);
    add(s, QStringLiteral("Up/Down - Coronal Slice"));
    add(s, QStringLiteral("Left/Right - Sagittal Slice"));
    add(s, QStringLiteral("PgUp/PgDn - Transaxial Slice"));
    add(true, QStringLiteral("Mouse buttons"), true);
    add(true, QStringLiteral("LeftMouse - Rotate View"));
    add(true, QStringLiteral("RightMouse/Wheel - Zoom View"));
    add(true, QStringLiteral("Shift+LeftMouse - Pan View"));
    return lines;
}

int C3DView::helpPanelWidth() const
{
    // At least the usual 165 pixels, and wide enough for every line at x = 5 with as much room on
    // the right: a larger text size would otherwise run off the view's right edge.
    const QFontMetrics metrics(m_oFont);
    int nWidest = 0;
    for (const auto& line : helpLines())
        nWidest = std::max(nWidest, metrics.horizontalAdvance(line.first));
    // A widest line of 200 pixels gives a panel of 210; one of 120 would need 130 and gets the
    // minimum of 165.
    return std::max(kPanelWidth, nWidest + 10);
}

void C3DView::displayHelp()
{
    const int fh = QFontMetrics(m_oFont).height();
    // Height in text rows. The expanded help has 18 lines with slice planes and 12 without, so
    // both counts leave some room at the bottom. The collapsed hint uses the same height and sits
    // in its top row.
    const int a = (m_bHasSlicePlanes ? 19 : 14) * fh;
    const int w = helpPanelWidth();
    createGlViewport(m_iWidth - w, m_iHeight - a, w, a);
    createGlOrtho(0.0f, float(w), 0.0f, float(a), -1.0f, 1.0f);
    // Saves the enable switches changed below. There must be no return before glPopAttrib, or the
    // attribute stack would grow with each repaint.
    glPushAttrib(GL_ENABLE_BIT);
    // Without the depth test the scene cannot hide the text, and with lighting off the colours set
    // here apply as they are.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    const QColor oText = textColour();
    const QList<QPair<QString, bool>> lines = helpLines();
    if (!m_bHelpExpanded) {
        setColour(oText);
        const QString& strText = lines.first().first;
        // Right-aligned: in a panel of 165 a text 50 pixels wide starts at x = 110 and ends 5
        // pixels before the edge.
        renderText(w - 5 - QFontMetrics(m_oFont).horizontalAdvance(strText), a - fh, 0.0, strText, m_oFont);
    } else {
        translucentBackground(w, a, 0.25f);
        // y counts from the bottom, so the first line sits one row below the top and each further
        // line is drawn lower.
        int y = a - fh;
        for (const auto& line : lines) {
            if (line.second)
                glColor3f(1.0f, 1.0f, 1.0f);
            else
                setColour(oText);
            renderText(5.0, y, 0.0, line.first, m_oFont);
            y -= fh;
        }
    }
    glPopAttrib();
}

void C3DView::displayHint()
{
    const int fh = QFontMetrics(m_oFont).height();
    // The strip starts at a seventh of the width and ends 100 pixels before the right edge. For a
    // width of 1000 it starts at 142 and is 758 wide, which ends it at 900.
    const int b = m_iWidth - m_iWidth / 7 - 100;
    const int c = m_iHeight / 8;
    createGlViewport(m_iWidth / 7, 0, b, c);
    createGlOrtho(0.0f, float(b), 0.0f, float(c), -1.0f, 1.0f);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    translucentBackground(b, c, 0.35f);
    setColour(textColour());
    C3DToolBase* pCurrent = getCurrentTool();
    // The test for a current tool keeps two null pointers from comparing equal. It also guarantees
    // that m_pCroppingTool is set wherever bCropping is true, so the crop status below can be read
    // without another check.
    const bool bCropping = pCurrent && pCurrent == m_pCroppingTool.data();
    renderText(25.0, c - fh, 0.0,
               bCropping ? QStringLiteral("Use \"Tab\" key to enable/disable cropping feature.")
                         : QStringLiteral("Use \"Tab\" key to switch between transformation tools"),
               m_oFont);
    // The scaling line wins while the transform tool stays in its scaling mode, even under the crop box.
    if (m_pTransformTool && m_pTransformTool->getMode() == 1)
        renderText(25.0, c - 2 * fh, 0.0,
                   QStringLiteral("Scaling On: %1").arg(m_pTransformTool->getScalingComponent().toUpper()), m_oFont);
    else if (bCropping)
        renderText(25.0, c - 2 * fh, 0.0,
                   m_pCroppingTool->getCropStatus() ? QStringLiteral("Current crop tool status : ON")
                                                    : QStringLiteral("Current crop tool status : OFF"),
                   m_oFont);
    glPopAttrib();
}

void C3DView::displaySyncStatus()
{
    // With a single visible view there is nothing to be in step with, so the state is not shown
    // even if a switch is on.
    if (hxview3d::countVisible3DViews() <= 1)
        return;
    const bool bCamera = CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences();
    const bool bROI = CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences();
    if (!bCamera && !bROI)
        return;
    const int fh = QFontMetrics(m_oFont).height();
    const int h = 3 * fh;
    createGlViewport(0, m_iHeight - h, kPanelWidth, h);
    createGlOrtho(0.0f, float(kPanelWidth), 0.0f, float(h), -1.0f, 1.0f);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    setColour(textColour());
    int y = h - fh;
    if (bCamera) {
        renderText(5.0, y, 0.0, QStringLiteral("3D Camera View Sync"), m_oFont);
        // Moves down just when the camera line was drawn, so the ROI line takes the top row if it
        // stands alone.
        y -= fh;
    }
    if (bROI)
        renderText(5.0, y, 0.0, QStringLiteral("3D ROI Sync"), m_oFont);
    glPopAttrib();
}

void C3DView::displayFPS()
{
    QString strText;
    // The counter is 1 after the frame that resets it and has to reach 21, so a measurement spans
    // 20 frames. It is taken just while the spin timer runs.
    if (m_nFrameCount > 20 && m_oAnimationTimer.isActive()) {
        const qint64 nElapsed = m_oFrameTime.restart();
        // 20 frames over the elapsed milliseconds: 400 ms give 50 Hz. A zero interval falls back
        // to 1 and avoids a division by zero.
        m_fFPS = nElapsed > 0 ? 20000.0f / float(nElapsed) : 1.0f;
        // Slow rates keep one decimal, as in 7.5Hz, while rates from 10 upwards are rounded to
        // whole numbers.
        strText = QStringLiteral("%1Hz").arg(double(m_fFPS), 0, 'f', m_fFPS < 10.0f ? 1 : 0);
        m_strFPS = strText;
        m_nFrameCount = 0;
    }
    ++m_nFrameCount;
    createGlViewport(0, 0, m_iWidth, m_iHeight);
    pixelProjection();
    if (strText.isEmpty())
        return;
    const QFontMetrics metrics(m_oFont);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderText(m_iWidth - 6 * metrics.maxWidth(), m_iHeight - metrics.height(), 0.0, strText, m_oFont);
}

void C3DView::displayOGLInfo()
{
    const auto glText = [](GLenum eName) {
        const GLubyte* p = glGetString(eName);
        // glGetString returns null on an error, for instance without a current context; the line
        // then has no text.
        return p ? QString::fromLatin1(reinterpret_cast<const char*>(p)) : QString();
    };
    const int fh = QFontMetrics(m_oFont).height();
    const QString strVendor = glText(GL_VENDOR), strRenderer = glText(GL_RENDERER), strVersion = glText(GL_VERSION);
    pixelProjection();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderText(15.0, fh, 0.0, strVendor, m_oFont);
    // Set up again before each text, so that a line does not depend on the state the previous
    // renderText left behind.
    pixelProjection();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderText(15.0, 2 * fh, 0.0, strRenderer, m_oFont);
    pixelProjection();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderText(15.0, 3 * fh, 0.0, QStringLiteral("OpenGL %1").arg(strVersion), m_oFont);
}
