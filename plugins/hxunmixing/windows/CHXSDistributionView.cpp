/*
 * Draws the unit text under the console's colour bar and sizes the band that bar stands in. The
 * static functions unitTexts and unitTextBaselines supply matching lists, which the width and
 * height measurements and renderImageUnits share, so a changed line has to be changed in both. On
 * each layout the band width is set first, then the base class lays out, then layoutComputed tells
 * the owner to place its tags. Text tag 0 is the colour scale and tag 1 the units; both belong to
 * the inherited tag list and may be absent.
 */
#include "windows/CHXSDistributionView.h"

#include "hxcore/views/HXSTextTag.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>

#include <algorithm>
#include <cmath>

namespace {

/// The band the base view keeps for a colour bar, in pixels.
constexpr int kBaseColourBarWidth = 120;

} // namespace

CHXSDistributionView::CHXSDistributionView(QWidget* pParent, const char* pszName)
    : CHXSMultiImageView(pParent, pszName)
{
    setMouseTracking(true);
    m_bShowLabels = true;
    setHideColorBar(true);
}

CHXSDistributionView::~CHXSDistributionView() = default;

void CHXSDistributionView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int nIndex = imageIndexAtPosition(static_cast<int>(std::lround(pEvent->localPos().x())),
                                            static_cast<int>(std::lround(pEvent->localPos().y())));
    // The signal is emitted with the mutex held, so a second double click that arrives while a
    // slot is still running, for instance inside a dialog's event loop, fails tryLock and is
    // dropped.
    if (nIndex >= 0 && nIndex < getImageCount() && m_mutex.tryLock()) {
        emit imageDoubleClickedSignal(nIndex);
        m_mutex.unlock();
    }
    pEvent->accept();
}

void CHXSDistributionView::resizeGL(int w, int h)
{
    CHXSMultiImageView::resizeGL(w, h);
}

void CHXSDistributionView::updateImageUnits(tag_edisplayunit)
{
    // The unit text is drawn by renderImageUnits.
}

QStringList CHXSDistributionView::unitTexts(int eUnit, bool bNTF)
{
    switch (eUnit) {
    case 0: return {QStringLiteral("Counts")};
    case 1: return {QStringLiteral("Radiance"), QStringLiteral(" (p/sec/cm/sr)")};
    case 2:
        // The five strings are drawn over each other to form a fraction: title, numerator, rule,
        // brackets, denominator. The leading spaces do the horizontal placing, since every string
        // starts at the same x.
        return {QStringLiteral("Radiant Efficiency"), QStringLiteral("   p/sec/cm/sr"), QStringLiteral("  __________"),
                QStringLiteral(" (                    )"),
                bNTF ? QStringLiteral("        W/cm") : QStringLiteral("        mW")};
    case 3: return {bNTF ? QStringLiteral("NTF Efficiency") : QStringLiteral("Efficiency")};
    default: return {QStringLiteral("UnKnown")};
    }
}

QVector<double> CHXSDistributionView::unitTextBaselines(int eUnit, bool bNTF)
{
    switch (eUnit) {
    case 1: return {0.5, 1.5};
    // With a line height of 20 pixels and no NTF these are 10, 30, 33, 40 and 50 pixels below the
    // tag; the rule sits 3 pixels under the numerator's baseline.
    case 2: return {0.5, 1.5, 1.5 + (bNTF ? 0.1 : 0.15), 2.0, 2.5};
    default: return {0.5};
    }
}

int CHXSDistributionView::unitTextHeight() const
{
    if (m_lstTextTags.size() < 2 || !m_lstTextTags.at(1))
        return 0;
    const QFontMetrics oMetrics(m_oFont);
    const QVector<double> vBaselines = unitTextBaselines(m_eDisplayUnit, m_bNTF);
    const double dLowest = vBaselines.isEmpty() ? 0.0 : *std::max_element(vBaselines.begin(), vBaselines.end());
    return m_lstTextTags.at(1)->m_nHeight + static_cast<int>(std::ceil(dLowest * oMetrics.height()))
           + oMetrics.descent();
}

int CHXSDistributionView::colourBarBandWidth() const
{
    // The console sets the bar, and with it the unit text and the colour-scale box, in from the
    // band's left edge by half the unit tag's height (a pixel more for the rounding to window
    // pixels); the widest of them ends two pixels before the band's right edge, the box's frame
    // one pixel right of its width.
    const CHXSTextTag* pUnitTag = m_lstTextTags.size() >= 2 ? m_lstTextTags.at(1) : nullptr;
    // A tag 21 pixels high gives 11 for the rounded-up half plus 1, an inset of 12.
    const int nInset = pUnitTag ? (pUnitTag->m_nHeight + 1) / 2 + 1 : 0;
    int nWidest = 0;
    const QFontMetrics oMetrics(m_oFont);
    for (const QString& strText : unitTexts(m_eDisplayUnit, m_bNTF))
        nWidest = std::max(nWidest, oMetrics.horizontalAdvance(strText));
    if (!m_lstTextTags.isEmpty() && m_lstTextTags.first())
        nWidest = std::max(nWidest, m_lstTextTags.first()->m_nWidth + 1);
    return std::max(kBaseColourBarWidth, nInset + nWidest + 2);
}

void CHXSDistributionView::onLayoutChange()
{
    // Must precede the base call, which lays out with this width.
    m_nColorBarWidth = colourBarBandWidth();
    CHXSMultiImageView::onLayoutChange();
    emit layoutComputed();
}

void CHXSDistributionView::renderImageUnits()
{
    if (m_lstTextTags.size() < 2 || !m_lstTextTags.at(1) || !m_lstTextTags.at(1)->m_bVisible)
        return;
    const CHXSTextTag* pTag = m_lstTextTags.at(1);
    const double x = pTag->m_dX;
    double lh = 0.0;
    double t = 0.0;
    // Font and tag heights are in window pixels, while the tag position and renderText use object
    // coordinates, so both are converted before they are added.
    convertWindowToObjectHeight(QFontMetrics(m_oFont).height(), lh);
    convertWindowToObjectHeight(pTag->m_nHeight, t);
    double y = pTag->m_dY + t;
    S3DViewSettings sSettings;
    CHXPreference::get3DViewPreferences(sSettings);
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        if (auto* pGL = pContext->versionFunctions<QOpenGLFunctions_2_0>())
            pGL->glColor3f(static_cast<float>(sSettings.m_o2DViewTextColor.redF()),
                           static_cast<float>(sSettings.m_o2DViewTextColor.greenF()),
                           static_cast<float>(sSettings.m_o2DViewTextColor.blueF()));
    const QStringList lstTexts = unitTexts(m_eDisplayUnit, m_bNTF);
    const QVector<double> vBaselines = unitTextBaselines(m_eDisplayUnit, m_bNTF);
    for (int i = 0; i < lstTexts.size() && i < vBaselines.size(); ++i)
        renderText(x, y + vBaselines.at(i) * lh, 0.0, lstTexts.at(i), m_oFont, 2000);
}
