/*
 * Measures a block of text lines in window pixels and draws it in the view's object coordinates,
 * turning pixels into object units at each drawing. A font change goes through setFont and then
 * calculateSize, since setFont leaves width and height alone.
 */
#include "hxcore/views/HXSTextTag.h"

#include "hxcore/views/HXSMultiImageView.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>

namespace {
S3DViewSettings preferences()
{
    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    return settings;
}

QFont sized(QFont font, int nPoints)
{
    // Qt refuses a point size of zero or less, so the floor of 1 catches a very low preference.
    font.setPointSize(std::max(1, nPoints));
    return font;
}
} // namespace

CHXSTextTag::CHXSTextTag()
    : m_oFont(sized(QApplication::font(), 11))
    , m_oMetrics(m_oFont)
{
}

CHXSTextTag::CHXSTextTag(double x, double y, QStringList lstLines, QFont font)
    : m_dX(x)
    , m_dY(y)
    , m_lstLines(lstLines)
    , m_oFont(sized(font, preferences().m_n2DTextSize + 1))
    , m_oMetrics(m_oFont)
{
    calculateSize();
}

CHXSTextTag::~CHXSTextTag() = default;

void CHXSTextTag::setFont(const QFont& font)
{
    m_oFont = font;
    // QFontMetrics keeps the measures of the font it was built from, so a new font needs a new
    // object.
    m_oMetrics = QFontMetrics(m_oFont);
}

int CHXSTextTag::calculateSize()
{
    int nWidest = 0;
    for (const QString& line : qAsConst(m_lstLines))
        nWidest = std::max(nWidest, m_oMetrics.horizontalAdvance(line));
    m_nWidth = nWidest + 2 * m_nMargin;
    m_nHeight = 2 * m_nMargin + m_lstLines.count() * m_oMetrics.height();
    return m_nHeight;
}

void CHXSTextTag::updateFontByPreference()
{
    setFont(sized(m_oFont, preferences().m_n2DTextSize + 1));
    calculateSize();
}

void CHXSTextTag::drawGL(CHXSMultiImageView* pView)
{
    if (!m_bVisible || !pView)
        return;
    const S3DViewSettings prefs = preferences();
    const QColor text = prefs.m_o2DViewTextColor;
    setFont(sized(m_oFont, prefs.m_n2DTextSize + 1));
    calculateSize();
    const tag_hxscord extent = pView->getObjectExtent();
    // Object units per window pixel: an x2 of 200 over 400 pixels gives 0.5, so the 5 pixel margin
    // takes 2.5 units. A window without size falls back to 1.
    const double sx = pView->getWindowWidth() > 0 ? extent.x2 / pView->getWindowWidth() : 1.0;
    const double sy = pView->getWindowHeight() > 0 ? extent.y2 / pView->getWindowHeight() : 1.0;
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Width left for text between the margins. With w = 100 and a line of 60, alignment 1 shifts
    // the line by 40 and alignment 2 by 20.
    const double w = (m_nWidth - 2 * m_nMargin) * sx;
    // k starts at 1, which puts the y of the first line one font height below the top margin.
    for (int k = 1; k <= m_lstLines.count(); ++k) {
        const QString& line = m_lstLines[k - 1];
        double x = m_dX + m_nMargin * sx;
        const double lw = sx * m_oMetrics.horizontalAdvance(line);
        if (m_nAlignment == 1)
            x += w - lw;
        else if (m_nAlignment == 2)
            x += (w - lw) / 2;
        glColor3f(text.redF(), text.greenF(), text.blueF());
        const double y = m_dY + m_nMargin * sy + k * (sy * m_oMetrics.height());
        pView->renderText(x, y, 0.0, line, m_oFont, 2000);
    }
    if (m_bBorder) {
        glColor3f(text.redF(), text.greenF(), text.blueF());
        glBegin(GL_LINE_LOOP);
        glVertex2d(m_dX, m_dY);
        glVertex2d(m_dX + sx * m_nWidth, m_dY);
        glVertex2d(m_dX + sx * m_nWidth, m_dY + sy * m_nHeight);
        glVertex2d(m_dX, m_dY + sy * m_nHeight);
        glEnd();
    }
    glColor3f(m_oColor1.redF(), m_oColor1.greenF(), m_oColor1.blueF());
}
