/*
 * Paints the finished composite, its colour bars and their labels. The window first supplies the
 * image, palettes, units and bars per column; these setters only store values, so a repaint has to
 * follow. paintGL then works in two passes: renderImageWithPalette draws the background,
 * composite, bars and captions in OpenGL and records one anchor per bar, and a QPainter writes the
 * labels at those anchors. The second pass depends on the first, since the anchors are rebuilt on
 * every paint.
 */
#include "window/CHXSSeqOverlayImageView.h"

#include "rules/HXOverlayRules.h"

#include "hxcore/views/HXSPaletteRenderer.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QFontMetrics>
#include <QPainter>

#include <GL/gl.h>

#include <algorithm>

namespace {

// Reads the preferences anew on each call, so changed colours take effect at the next paint.
S3DViewSettings viewSettings()
{
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    return oSettings;
}

QFont labelFont()
{
    return QFont(QStringLiteral("Arial"), 9);
}

} // namespace

CHXSSeqOverlayImageView::CHXSSeqOverlayImageView(QWidget* pParent, const char*, int nColorBarAreaWidth)
    : CHXSSimpleImageView(pParent, nullptr, nullptr)
    , m_pPaletteRenderer(new CHXSPaletteRenderer(nullptr))
    , m_nColorBarAreaWidth(nColorBarAreaWidth)
{
    setAutoFillBackground(false);
}

CHXSSeqOverlayImageView::~CHXSSeqOverlayImageView()
{
    delete m_pPaletteRenderer;
}

void CHXSSeqOverlayImageView::setImage(CILImage* pImage)
{
    // Only the pointer is kept, so the image must outlive its use here or be replaced by another
    // setImage call first.
    m_pOverlay = pImage;
}

CILImage* CHXSSeqOverlayImageView::getImage()
{
    return m_pOverlay;
}

void CHXSSeqOverlayImageView::addPalette(const CILPalette& oPalette, const QString& strName)
{
    // The two lists run in parallel: entry i of each belongs to bar i, so they are only extended
    // and cleared together.
    m_lstPalettes << oPalette;
    m_lstNames << strName;
}

void CHXSSeqOverlayImageView::clearPalettes()
{
    m_lstPalettes.clear();
    m_lstNames.clear();
}

void CHXSSeqOverlayImageView::setColorBarsPerColumn(int nCount)
{
    // At least 1, because the bar height and the label length are divided by this count.
    m_nBarsPerColumn = std::max(1, nCount);
}

QImage CHXSSeqOverlayImageView::getFrameBuffer()
{
    // grabFramebuffer renders the widget through paintGL, so this works without a previous paint.
    return grabFramebuffer();
}

void CHXSSeqOverlayImageView::initializeGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CHXSSeqOverlayImageView::resizeGL(int nWidth, int nHeight)
{
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
    QOpenGLWidget::resizeGL(nWidth, nHeight);
    update();
    repaint();
}

void CHXSSeqOverlayImageView::paintGL()
{
    // A view grabbed before it was ever shown has had no resizeGL.
    if (m_nViewWidth == 0 || m_nViewHeight == 0) {
        m_nViewWidth = width() * devicePixelRatio();
        m_nViewHeight = height() * devicePixelRatio();
    }
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Must come before the painter is opened, as it fills the anchors that the label loop reads.
    renderImageWithPalette();

    QPainter oPainter(this);
    oPainter.save();
    oPainter.setRenderHint(QPainter::Antialiasing, true);
    oPainter.setPen(viewSettings().m_o2DViewTextColor);
    oPainter.setFont(labelFont());
    // After this rotation a point (x, y) lands at (y, -x) on the widget, so text runs upwards. An
    // anchor of (710, 570) with offset 80 gives a rectangle starting at (-560, 790), which is
    // widget position (790, 560), 10 pixels above the anchor.
    oPainter.rotate(270.0);
    const int nPer = std::max(1, m_nBarsPerColumn);
    const int nLength = (std::min(m_nViewWidth - m_nColorBarAreaWidth, m_nViewHeight) - 30) / nPer;
    const int nOffset = m_strUnits.contains(QLatin1String("Counts")) ? 75 : 80;
    // Without a composite no anchors are recorded, so the second condition keeps labels from being
    // drawn beside missing bars.
    for (int i = 0; i < m_lstNames.size() && i < m_lstAnchors.size(); ++i) {
        const QString& strName = m_lstNames.at(i);
        // The window passes this text for an image without a user label, so a label typed with
        // exactly this wording is not drawn either.
        if (strName == QLatin1String("NoLabel"))
            continue;
        const QPoint oAnchor = m_lstAnchors.at(i);
        oPainter.drawText(QRect(10 - oAnchor.y(), oAnchor.x() + nOffset, nLength - 20, 15), Qt::AlignBottom, strName);
    }
    oPainter.rotate(-270.0);
    oPainter.restore();
    oPainter.end();
}

QStringList CHXSSeqOverlayImageView::unitCaption(const QString& strUnits, bool bTransIllumination)
{
    if (strUnits.contains(QLatin1String("Photons")))
        return {strUnits, QStringLiteral("(p/sec/cm\u00b2/sr)")};
    // These five lines build a fraction: numerator, rule, brackets and denominator.
    // renderImageWithPalette tests the same unit words in the same order and reads the lines by
    // fixed index, so both places must change together.
    if (strUnits.contains(QLatin1String("Radiant Efficiency")))
        return {QStringLiteral("Radiant Efficiency"), QStringLiteral("   p/sec/cm\u00b2/sr"), QStringLiteral("  __________"),
                QStringLiteral(" (                   )"),
                bTransIllumination ? QStringLiteral("        mW") : QStringLiteral("        \u00b5W/cm\u00b2")};
    return {strUnits};
}

void CHXSSeqOverlayImageView::renderImageWithPalette()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paintBackground();
    QFont oFont = labelFont();
    const QColor oText = viewSettings().m_o2DViewTextColor;
    // Cleared before the image test, so a paint without a composite leaves no anchors from an
    // earlier one.
    m_lstAnchors.clear();
    if (m_pOverlay && m_pOverlay->getWidth() > 0 && m_pOverlay->getHeight() > 0) {
        const hxoverlay::OverlayLayout oLayout = hxoverlay::layoutOverlay(
            m_nViewWidth, m_nViewHeight, m_lstPalettes.size(), m_nBarsPerColumn, m_nColorBarAreaWidth);
        const int nSide = oLayout.square.width();
        createGlViewport(oLayout.square.x(), oLayout.square.y(), nSide, nSide);
        // One unit equals one pixel of the viewport, both here and for each bar below.
        createGlOrtho(0.0f, float(nSide), 0.0f, float(nSide));
        glRasterPos2f(0.0f, 0.0f);
        // Each axis has its own factor, so the composite always fills the square: 480 x 512 pixels
        // on a side of 600 are scaled by 1.25 and about 1.17.
        glPixelZoom(float(nSide) / float(m_pOverlay->getWidth()), float(nSide) / float(m_pOverlay->getHeight()));
        m_pOverlay->display(1);
        // The zoom is lasting GL state and would scale later pixel drawing too.
        glPixelZoom(1.0f, 1.0f);

        const int nPer = std::max(1, m_nBarsPerColumn);
        const int nBarHeight = oLayout.barHeight;
        for (int i = 0; i < m_lstPalettes.size(); ++i) {
            const QRect oViewport = oLayout.barViewports.at(i);
            createGlViewport(oViewport.x(), oViewport.y(), oViewport.width(), oViewport.height());
            createGlOrtho(0.0f, float(oViewport.width()), 0.0f, float(oViewport.height()));
            m_lstAnchors << oLayout.anchors.at(i);
            // The height passed is 20 less than the viewport's: 170 for a bar height of 190.
            m_pPaletteRenderer->renderPaletteContent(this, nullptr, &m_lstPalettes[i], 10.0f, 10.0f, 30.0f,
                                                     float(nBarHeight - 20), false);
            oFont.setPointSize(9);
            const int nFontHeight = QFontMetrics(oFont).height();
            // Only the bottom bar of a column carries the units caption; with 3 bars per column
            // these are bars 0, 3 and 6.
            if (i % nPer != 0)
                continue;
            glColor3f(oText.redF(), oText.greenF(), oText.blueF());
            const QStringList lstCaption = unitCaption(m_strUnits, m_bTransIllumination);
            if (m_strUnits.contains(QLatin1String("Photons"))) {
                // The projection starts at 0, so a negative y puts the text below the bar's
                // viewport, in the strip that layoutOverlay leaves free.
                renderText(10, -6, 0, lstCaption.at(0), oFont);
                renderText(10, -6 - nFontHeight, 0, lstCaption.at(1), oFont);
            } else if (m_strUnits.contains(QLatin1String("Radiant Efficiency"))) {
                renderText(10, -4, 0, lstCaption.at(0), oFont);
                renderText(12, -4 - nFontHeight, 0, lstCaption.at(1), oFont);
                renderText(12, -1.1 * nFontHeight - 4, 0, lstCaption.at(2), oFont);
                renderText(12, -1.5 * nFontHeight - 4, 0, lstCaption.at(3), oFont);
                renderText(12, -4 - 2 * nFontHeight, 0, lstCaption.at(4), oFont);
            } else {
                renderText(10, nFontHeight / 2 - 10, 0, lstCaption.at(0), oFont);
            }
        }
    }
    glFlush();
}

void CHXSSeqOverlayImageView::paintBackground()
{
    const QColor oColor = viewSettings().m_o2DViewBkgColor;
    createGlViewport(0, 0, m_nViewWidth, m_nViewHeight);
    createGlOrtho(0.0f, 1.0f, 0.0f, 1.0f);
    // Saves the enable switches only: the matching pop restores depth test and blending, while
    // shade model, colour, viewport and projection stay as set here. Callers therefore set their
    // own viewport and projection afterwards.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glColor3f(oColor.redF(), oColor.greenF(), oColor.blueF());
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopAttrib();
}

void CHXSSeqOverlayImageView::renderText(double x, double y, double z, const QString& str, const QFont& font, int)
{
    // Drawn in the current GL colour; the recorded viewport and projection are put back after.
    renderText2(x, y, z, str, font);
}
