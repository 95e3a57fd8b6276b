#include "windows/CHXSDistributionView.h"

#include "hxcore/views/HXSTextTag.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>

#include <cmath>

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
        return {QStringLiteral("Radiant Efficiency"), QStringLiteral("   p/sec/cm/sr"), QStringLiteral("  __________"),
                QStringLiteral(" (                    )"),
                bNTF ? QStringLiteral("        W/cm") : QStringLiteral("        mW")};
    case 3: return {bNTF ? QStringLiteral("NTF Efficiency") : QStringLiteral("Efficiency")};
    default: return {QStringLiteral("UnKnown")};
    }
}

void CHXSDistributionView::renderImageUnits()
{
    if (m_lstTextTags.size() < 2 || !m_lstTextTags.at(1) || !m_lstTextTags.at(1)->m_bVisible)
        return;
    const CHXSTextTag* pTag = m_lstTextTags.at(1);
    const double x = pTag->m_dX;
    double lh = 0.0;
    double t = 0.0;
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
    renderText(x, y + 0.5 * lh, 0.0, lstTexts.at(0), m_oFont, 2000);
    y += 1.5 * lh;
    if (m_eDisplayUnit == 1) {
        renderText(x, y, 0.0, lstTexts.at(1), m_oFont, 2000);
    } else if (m_eDisplayUnit == 2) {
        renderText(x, y, 0.0, lstTexts.at(1), m_oFont, 2000);
        renderText(x, y + (m_bNTF ? 0.1 : 0.15) * lh, 0.0, lstTexts.at(2), m_oFont, 2000);
        renderText(x, y + 0.5 * lh, 0.0, lstTexts.at(3), m_oFont, 2000);
        renderText(x, y + lh, 0.0, lstTexts.at(4), m_oFont, 2000);
    }
}
