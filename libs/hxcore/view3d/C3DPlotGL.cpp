// The OpenGL frame of the 3D surface plot: background texture, the scene graph in an opaque and a
// translucent pass, and the colour bar with its unit caption and scale box.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DPlot.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/views/HXSImageView.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

namespace {

void glColour(const QColor& oColour)
{
    glColor4f(float(oColour.redF()), float(oColour.greenF()), float(oColour.blueF()), float(oColour.alphaF()));
}

// Qt accepts only point sizes above 0. With a text size preference of 1, renderUnits asks for 0
// and gets 1.
QFont textFont(int nPointSize)
{
    QFont oFont = QApplication::font();
    oFont.setPointSize(std::max(1, nPointSize));
    return oFont;
}

} // namespace

C3DPlot::~C3DPlot()
{
    // GL names can be deleted only while their context is current, so without a context this step
    // is skipped.
    if (context() && (m_pQuadric || m_nBackgroundTexture != 0)) {
        makeCurrent();
        if (m_pQuadric)
            gluDeleteQuadric(m_pQuadric);
        if (m_nBackgroundTexture != 0 && glIsTexture(m_nBackgroundTexture))
            glDeleteTextures(1, &m_nBackgroundTexture);
        doneCurrent();
    }
    m_pQuadric = nullptr;
    m_nBackgroundTexture = 0;
    // Each paint hands the quadric to the manager's objects as a bare pointer. Clearing it here
    // keeps objects that live on after the plot from drawing with a deleted quadric.
    if (C3DSGManager* pManager = get3DSGManager()) {
        for (C3DObject* pObject : pManager->getAll3DObjects())
            pObject->setQuadric(nullptr);
    }
}

void C3DPlot::initializeGL()
{
    C3DView::initializeGL();
    // Qt can call initializeGL again for a new context; the check keeps the first quadric instead
    // of leaking it.
    if (!m_pQuadric) {
        m_pQuadric = gluNewQuadric();
        if (m_pQuadric) {
            gluQuadricNormals(m_pQuadric, GLU_SMOOTH);
            gluQuadricOrientation(m_pQuadric, GLU_INSIDE);
        }
    }
    if (m_bBackgroundPending)
        uploadBackground();
}

void C3DPlot::uploadBackground()
{
    if (m_vecBackground.isEmpty() || m_oBackgroundSize.isEmpty())
        return;
    // The texture name is made once and reused, so a later picture replaces the image under the
    // same name.
    if (m_nBackgroundTexture == 0)
        glGenTextures(1, &m_nBackgroundTexture);
    glBindTexture(GL_TEXTURE_2D, m_nBackgroundTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of three bytes need not be 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_oBackgroundSize.width(), m_oBackgroundSize.height(), 0, GL_RGB,
                 GL_UNSIGNED_BYTE, m_vecBackground.constData());
    // Unpack alignment is state of the whole context; 4 is GL's default, which other texture
    // uploads may count on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_bBackgroundPending = false;
}

void C3DPlot::paintGL()
{
    if (!isVisible())
        return;
    C3DSGManager* pManager = get3DSGManager();
    if (pManager) {
        // Repeated in each frame, so objects added since the last one get the quadric before they
        // are drawn.
        for (C3DObject* pObject : pManager->getAll3DObjects())
            pObject->setQuadric(m_pQuadric);
    }
    if (m_bBackgroundPending)
        uploadBackground();
    beginPaintGL();
    if (m_bDrawBackground)
        drawBackgroundTexture();
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    if (pManager) {
        // Opaque parts first, then the translucent ones over them.
        glEnable(GL_ALPHA_TEST);
        // Both passes walk the whole graph and the alpha test splits the fragments: alpha 1.0
        // passes only here, alpha 0.5 only in the GL_LESS pass. The order matters because the
        // translucent pass is tested against the depths that the opaque one left.
        glAlphaFunc(GL_EQUAL, 1.0f);
        pManager->renderSceneGraph(GL_RENDER);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_LESS, 1.0f);
        pManager->renderSceneGraph(GL_RENDER);
        glDisable(GL_ALPHA_TEST);
    }
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    endPaintGL();
    // Drawn after endPaintGL because the bar sets its own viewport and projection and must lie
    // over the finished scene.
    if (!isHelpExpanded())
        renderColorBars();
    // Requests the next frame from within this one. The early return for a hidden plot ends that
    // chain.
    update();
}

void C3DPlot::drawBackgroundTexture()
{
    if (m_nBackgroundTexture == 0 || !glIsTexture(m_nBackgroundTexture))
        return;
    const Coord3d oMin = getBoxMin(), oMax = getBoxMax();
    const float x0 = float(oMin.x), y0 = float(oMin.y), x1 = float(oMax.x), y1 = float(oMax.y);
    const float z = float(oMin.z);
    // Colour, texture binding and polygon offset are all changed below; the matching pop restores
    // them for the scene graph.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nBackgroundTexture);
    // The picture lies in the plane of the surface's lowest points: pushed back in depth, the
    // surface's flat base always wins over it instead of both showing through each other.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 4.0f);
    glBegin(GL_QUADS);
    // The first row of the picture's data has t = 0 and therefore lies along y0, the smallest y of
    // the box; the last row lies along y1.
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x1, y1, z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x0, y1, z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y0, z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x1, y0, z);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

void C3DPlot::renderColorBars()
{
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return;
    auto* pMesh = qobject_cast<C3DMesh*>(pManager->getNode(QStringLiteral("3DMesh")));
    if (!pMesh)
        return;
    // A mesh being rebuilt on the worker thread is left out of this frame.
    if (!pMesh->meshMutex().tryLock())
        return;
    // Releases the mesh on each of the returns below. It is declared only after tryLock succeeded,
    // since a mutex that is not held must not be unlocked.
    struct Unlock {
        QMutex& mutex;
        ~Unlock() { mutex.unlock(); }
    } unlock{pMesh->meshMutex()};
    CILPalette* pPalette = pMesh->getColorPalette();
    // Checked under the lock, because a rebuild could change the mesh between an earlier check and
    // the drawing.
    if (!pMesh->isValid() || !pMesh->isPhotonDensityMappingValid() || !pPalette || !pMesh->isDisplayed()
        || !pMesh->isShowPhotonDensity())
        return;

    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const float fh = float(QFontMetrics(textFont(prefs.m_n3DTextSize)).height());
    const int w = glWidth(), h = glHeight();

    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The projection matches the strip of 100 by h, so positions below are in the units of glWidth
    // and glHeight, with y upwards. For h = 600 and fh = 16 the bar gets 144 and 440, ending at
    // 584, one text line below the top; the unit caption goes to 112 and the scale box hangs down
    // from 80.
    createGlViewport(w - 100, 0, 100, h);
    createGlOrtho(0.0f, 100.0f, 0.0f, float(h), -1.0f, 1.0f);
    CHXSImageView::renderColorBar(pPalette, this, 5.0f, 9.0f * fh, 30.0f, float(h) - 10.0f * fh, true);
    glColour(prefs.m_o3DViewTextColor);
    renderUnits(5.0f, 7.0f * fh);
    renderColorBarMinMax(5.0f, 5.0f * fh, pPalette->GetImageMin(), pPalette->GetImageMax());
    glPopAttrib();
}

void C3DPlot::renderUnits(float x, float y)
{
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    renderText(x, y, 0.0, unitText(), textFont(prefs.m_n3DTextSize - 1), 2000);
}

// Lays the box out downwards from its top edge y. With y = 80 and fh = 16 the three lines stand at
// 64, 48 and 32 and the lower edge at 27.
void C3DPlot::renderColorBarMinMax(float x, float y, double dMin, double dMax)
{
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const QFont oFont = textFont(prefs.m_n3DTextSize);
    const QFontMetrics oMetrics(oFont);
    const float fh = float(oMetrics.height());
    glColour(prefs.m_o3DViewTextColor);

    const QString strCaption = QStringLiteral("Color Scale");
    const QString strMin = scaleText("Min", dMin);
    const QString strMax = scaleText("Max", dMax);
    const float y1 = y - fh;
    renderText(x + 3.0f, y1, 0.0, strCaption, oFont, 2000);
    const float y2 = y1 - fh;
    renderText(x + 3.0f, y2, 0.0, strMin, oFont, 2000);
    const float y3 = y2 - fh;
    renderText(x + 3.0f, y3, 0.0, strMax, oFont, 2000);

    // The widest line sets the width: text starts 3 inside the left edge and the frame ends at W +
    // 5, which leaves 2 free on the right.
    const float W = float(std::max({oMetrics.horizontalAdvance(strCaption), oMetrics.horizontalAdvance(strMin),
                                    oMetrics.horizontalAdvance(strMax)}));
    // Only front faces become outlines, so the corners must stay counter-clockwise; in the reverse
    // order the quad would be filled over the text.
    glPolygonMode(GL_FRONT, GL_LINE);
    glBegin(GL_QUADS);
    glVertex2f(x, y3 - 5.0f);
    glVertex2f(x + W + 5.0f, y3 - 5.0f);
    glVertex2f(x + W + 5.0f, y);
    glVertex2f(x, y);
    glEnd();
    glPolygonMode(GL_FRONT, GL_FILL);
}
