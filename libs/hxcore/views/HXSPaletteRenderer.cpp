/*
 * Draws a palette's colour bar with its frame, ticks and value labels into an OpenGL view. Drawing
 * starts in renderPaletteContent, which has prepareForRendering fill lists of lines and texts and
 * then draws from them. The lists are rebuilt, on a linear or a logarithmic scale, only when the
 * palette range, the rectangle, the text size or another input differs from the last call. Texts
 * finally pass through renderText2, which hands them to the view that owns the drawing. Positions
 * are in the caller's current projection, so viewport and projection must be set beforehand.
 */
#include "hxcore/views/HXSPaletteRenderer.h"

#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hximage/CILPalette.h"
#include "hximage/getNiceRangeForDisplay.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QOpenGLWidget>

#include <cmath>

namespace {
// The size is held at 1 or more because Qt does not accept point sizes of zero or less, and the
// small font is one below the preference value.
QFont sizedFont(int nPointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(std::max(1, nPointSize));
    return font;
}
} // namespace

// m_oMainMetrics is built from m_oMainFont, so the class has to declare the font before the
// metrics: members are initialised in order of declaration.
CHXSPaletteRenderer::CHXSPaletteRenderer(CHXSSimpleImageView* pView)
    : m_pView(pView)
    , m_oMainFont(sizedFont(10))
    , m_oSmallFont(sizedFont(9))
    , m_oMainMetrics(m_oMainFont)
{
}

CHXSPaletteRenderer::~CHXSPaletteRenderer() = default;

// The returned index holds only until prepareForRendering clears the lists for the next build.
int CHXSPaletteRenderer::addItem(const RenderTextData15& item)
{
    m_lstText15.append(item);
    return m_lstText15.count() - 1;
}

int CHXSPaletteRenderer::addItem(const RenderTextData60& item)
{
    m_lstText60.append(item);
    return m_lstText60.count() - 1;
}

int CHXSPaletteRenderer::addItem(const tag_hxscord& line)
{
    m_lstLines.append(line);
    return m_lstLines.count() - 1;
}

// Keeps the result of one build. Two bars with different rectangles or palettes drawn in turn
// through the same renderer therefore rebuild on each call. A null palette counts as success and
// leaves the lists as they were.
int CHXSPaletteRenderer::prepareForRendering(CILImage* pImage, CILPalette* pPalette, float x, float y, float w,
                                             float h, bool bOneDecimal)
{
    if (!pPalette)
        return HXS_NO_PROBLEM;
    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    const int T = settings.m_n2DTextSize;
    // Range and scale are read anew on each call, since the same palette object may hold other
    // values than last time; comparing the pointer alone would leave old labels on the bar.
    const double dMin = pPalette->GetImageMin();
    const double dMax = pPalette->GetImageMax();
    const int nLog = pPalette->logScale();
    // A new text size forces a build whatever the other inputs are, because the spacing of labels
    // depends on the font's metrics. For that reason font and metrics are replaced together,
    // before building.
    if (m_oMainFont.pointSize() != T + 1) {
        m_oMainFont = sizedFont(T + 1);
        m_oSmallFont = sizedFont(T - 1);
        m_oMainMetrics = QFontMetrics(m_oMainFont);
    } else if (pImage == m_pImage && pPalette == m_pPalette && x == m_fX && y == m_fY && w == m_fW && h == m_fH
               && bOneDecimal == m_bOneDecimal && dMin == m_dMin && dMax == m_dMax && nLog == m_nLogScale) {
        return HXS_NO_PROBLEM;
    }
    m_lstText15.clear();
    m_lstText60.clear();
    m_lstLines.clear();
    ++m_nBuildCount;
    if (nLog)
        buildLogarithmic(dMin, dMax, x, y, w, h);
    else
        buildLinear(dMin, dMax, x, y, w, h, bOneDecimal);
    m_pImage = pImage;
    m_pPalette = pPalette;
    m_fX = x;
    m_fY = y;
    m_fW = w;
    m_fH = h;
    m_bOneDecimal = bOneDecimal;
    m_dMin = dMin;
    m_dMax = dMax;
    m_nLogScale = nLog;
    return HXS_NO_PROBLEM;
}

// Places ticks at 1 to 9 times each power of ten within the range and labels the powers. For 50 to
// 2000 the ticks are 50 to 90, 100 to 900, 1000 and 2000, with decade labels at 100 and 1000.
void CHXSPaletteRenderer::buildLogarithmic(double dMin, double dMax, float x, float y, float w, float h)
{
    const float xm = x + w / 2.0f;
    // The logarithm needs positive values, so zero and negative limits are raised to a tiny one.
    const double lo = std::max(1e-12, dMin);
    const double hi = std::max(1e-12, dMax);
    const double L0 = std::log10(lo);
    const double L1 = std::log10(hi);
    double d = std::pow(10.0, std::floor(L0));
    const double end = std::pow(10.0, std::ceil(L1));
    const int nLine = m_oMainMetrics.height();
    double last = 0.0;
    double lastTried = lo;
    bool bDecadeLabel = false;
    if (end > d && L1 > L0) {
        // Pixels per decade. With 50 to 2000 on a height of 200 this is about 125, which puts 100
        // about 38 above the bar's lower end.
        const double scale = double(h) / (L1 - L0);
        for (; d < end; d *= 10.0) {
            for (int i = 1; i <= 9; ++i) {
                const double v = i * d;
                // Remembered before the range tests, so a value beyond the upper limit counts too;
                // the multiplier label at the end takes its exponent from it.
                lastTried = v;
                if (v < lo)
                    continue;
                if (v > hi)
                    break;
                const double ty = (std::log10(v) - L0) * scale + y;
                const float len = i == 1 ? 8.0f : 5.0f;
                addItem(tag_hxscord{xm, float(ty), xm + len, float(ty)});
                if (i == 1) {
                    addItem(RenderTextData15{QStringLiteral("10"), int(xm + 13), int(ty), false});
                    // Rounded rather than cut, because the logarithm of a power of ten can come
                    // out just below the whole number.
                    const int exponent = int(CILMathFns::round(std::log10(v), IL_ROUND_NEAREST));
                    addItem(RenderTextData15{QString::number(exponent),
                                             int(xm + 13 + m_oMainMetrics.horizontalAdvance(QStringLiteral("10"))),
                                             int(ty + nLine / 2), true});
                    bDecadeLabel = true;
                } else if (dMin > 1e-12) {
                    const double yy = ty - 3.0;
                    if (yy > last + nLine) {
                        addItem(RenderTextData15{QString::number(i), int(xm + 10), int(yy), true});
                        last = yy;
                    }
                }
            }
        }
    }
    // For 20 to 80 no power of ten falls inside the range: the ticks carry digits from 2 to 8 as
    // far as space allows, lastTried ends at 90, and the label reads 10 with exponent 1.
    if (!bDecadeLabel) {
        // One power of ten or less: a multiplier label beside the bar instead of decade labels.
        const float mx = x + w + m_oMainMetrics.horizontalAdvance(QStringLiteral("9999"));
        addItem(RenderTextData15{QStringLiteral("10"), int(mx), int(y + h / 2), false});
        const int exponent = int(std::floor(std::log10(lastTried)));
        addItem(RenderTextData15{QString::number(exponent),
                                 int(mx + m_oMainMetrics.horizontalAdvance(QStringLiteral("10")) + 1),
                                 int(y + h / 2 + 5), false});
    }
}

// Takes tick positions from getNiceRangeForDisplay, makes every fifth tick long, and labels only
// the long ones.
void CHXSPaletteRenderer::buildLinear(double dMin, double dMax, float x, float y, float w, float h,
                                      bool bOneDecimal)
{
    const float xm = x + w / 2.0f;
    tagHXSDisplayRange range{};
    getNiceRangeForDisplay(dMin, dMax, 20, &range);
    const int E = int(range.dExponent);
    const double span = dMax - dMin;
    // Very small and very large values are written as a mantissa with a common multiplier beside
    // the bar. With E = 5, 250000 is shown as 2.5 times ten to the 5, or without the decimal as
    // 250 times ten to the 3, hence E - 2.
    const bool bExponentForm = E <= -3 || E > 4;
    const double factor = bExponentForm ? std::pow(10.0, bOneDecimal ? E : E - 2) : 1.0;
    int nDecimals = 0;
    // Narrower ranges get more decimals, up to three: a span of 10 gives 1 and a span of 1 gives
    // 2. The small addend keeps a logarithm that falls just short of a whole number from being cut
    // to the one below.
    if (!bExponentForm && span != 0.0)
        nDecimals = std::min(3, int(std::fabs(std::log10(std::fabs(span) / 100.0)) + 1e-6));
    const int nLine = m_oMainMetrics.height();
    double last = 0.0;
    for (int k = 0; k <= range.nTicks; ++k) {
        const double v = range.dFirstTick + k * range.dStep;
        if (v < dMin || v > dMax)
            continue;
        // An empty range would divide by zero, so its tick goes to the middle of the bar.
        const double t = span != 0.0 ? (v - dMin) / span : 0.5;
        const double ty = t * h + y;
        const bool bLong = k % 5 == 0;
        addItem(tag_hxscord{xm, float(ty), xm + (bLong ? 10.0f : 6.0f), float(ty)});
        if (!bLong)
            continue;
        QString label;
        if (bExponentForm) {
            label = bOneDecimal ? QString::asprintf("%0.1f", v / factor) : QString::asprintf("%d", int(v / factor));
        } else if (range.nRequestedTicks - 1 > span) {
            label = QString::asprintf("%*.*f", 1, nDecimals, v);
        } else {
            const double r = CILMathFns::round(v, IL_ROUND_NEAREST);
            // Values that round to less than 2 in size keep two decimals, so 0.5 reads 0.50
            // instead of a rounded whole number.
            label = std::fabs(r) < 2.0 ? QString::asprintf("%0.2f", v) : QString::asprintf("%d", int(r));
        }
        // A label is dropped unless it lies more than a line height above the last one kept; its
        // tick has already been added and stays.
        if (ty > last + nLine) {
            addItem(RenderTextData15{label, int(xm + 15), int(ty), false});
            last = ty;
        }
    }
    if (bExponentForm) {
        const float mx = x + w + m_oMainMetrics.horizontalAdvance(QStringLiteral("9999"));
        addItem(RenderTextData15{QStringLiteral("x10"), int(mx), int(y + h / 2), false});
        addItem(RenderTextData15{QString::number(bOneDecimal ? E : E - 2),
                                 int(mx + m_oMainMetrics.horizontalAdvance(QStringLiteral("x10")) + 1),
                                 int(y + h / 2 + 5), false});
    }
}

// Needs the widget's OpenGL context to be current. A null widget or palette is reported as
// HXS_INVALID_POINTER before OpenGL state is touched.
int CHXSPaletteRenderer::renderPaletteContent(QOpenGLWidget* pWidget, CILImage* pImage, CILPalette* pPalette,
                                              float x, float y, float w, float h, bool bOneDecimal)
{
    if (!pWidget || !pPalette)
        return HXS_INVALID_POINTER;
    prepareForRendering(pImage, pPalette, x, y, w, h, bOneDecimal);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    const float xm = x + w / 2.0f;
    // The image library draws the strip over the whole rectangle it is given: the strip is the
    // left half of the bar, the ticks and labels start at its right edge.
    pPalette->display(x, y, w / 2.0f, h, true);

    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    const QColor text = settings.m_o2DViewTextColor;
    const int T = settings.m_n2DTextSize;
    // These must be the sizes prepareForRendering uses: it compares the main font's size to decide
    // on a rebuild, and its label spacing was measured with that font.
    m_oMainFont = sizedFont(T + 1);
    m_oSmallFont = sizedFont(T - 1);
    glColor3f(text.redF(), text.greenF(), text.blueF());
    glBegin(GL_LINES);
    for (const tag_hxscord& line : qAsConst(m_lstLines)) {
        glVertex2f(line.x1, line.y1);
        glVertex2f(line.x2, line.y2);
    }
    glEnd();
    for (const RenderTextData15& item : qAsConst(m_lstText15)) {
        glColor3f(text.redF(), text.greenF(), text.blueF());
        if (item.bSmallFont) {
            renderText2(pWidget, item.x, item.y, 0.0, item.strText, m_oSmallFont, 2000);
            renderText2(pWidget, item.x, item.y, 0.0, item.strText, m_oSmallFont, 2000);
        } else {
            renderText2(pWidget, item.x, item.y, 0.0, item.strText, m_oMainFont, 2000);
        }
    }
    for (const RenderTextData60& item : qAsConst(m_lstText60)) {
        glColor3f(text.redF(), text.greenF(), text.blueF());
        renderText2(pWidget, item.x, item.y, 0.0, item.strText, m_oMainFont, 2000);
    }
    glColor3f(text.redF(), text.greenF(), text.blueF());
    glBegin(GL_LINE_LOOP);
    glVertex2f(x, y);
    glVertex2f(xm, y);
    glVertex2f(xm, y + h);
    glVertex2f(x, y + h);
    glEnd();
    glPopAttrib();
    return HXS_NO_PROBLEM;
}

// Both the object name and the cast must fit, otherwise the text is silently not drawn.
// CHXSMultiImageView sets its name at the start of each paint for this, and only that view
// receives nListBase.
void CHXSPaletteRenderer::renderText2(QOpenGLWidget* pWidget, double x, double y, double z, const QString& strText,
                                      const QFont& font, int nListBase)
{
    if (!pWidget)
        return;
    const QString strName = pWidget->objectName();
    if (strName == QLatin1String("CHXSSimpleImageView")) {
        if (auto* pView = qobject_cast<CHXSSimpleImageView*>(pWidget)) {
            pView->setTextColor(QColor(0, 0, 0, 0));
            pView->renderText2(x, y, z, strText, font);
        }
    } else if (strName == QLatin1String("CHXSMultiImageView")) {
        if (auto* pView = qobject_cast<CHXSMultiImageView*>(pWidget))
            pView->renderText(x, y, z, strText, font, nListBase);
    }
}
