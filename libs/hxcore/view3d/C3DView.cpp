#include "hxcore/view3d/C3DView.h"

#include "hxcore/view3d/C3DSGManager.h"
#include "hxcore/view3d/C3DToolBase.h"

#include <QTimerEvent>

C3DView::C3DView(QWidget* pParent, C3DSGManager* pManager)
    : QWidget(pParent)
    , m_pManager(pManager)
{
}

C3DView::~C3DView() = default;

void C3DView::setShowDistanceLine(bool bShow)
{
    m_bDistanceLine = bShow;
}

int C3DView::toggleView()
{
    const int nPrevious = m_nViewDirection;
    m_nViewDirection = m_nViewDirection == kResetDirection ? 0 : m_nViewDirection + 1;
    return nPrevious;
}

void C3DView::resetView()
{
    m_dRotationVelocity = 0.05;
    const Vec3f oMax(m_oBoxMax.x, m_oBoxMax.y, m_oBoxMax.z);
    const Vec3f oCentre((m_oBoxMin.x + m_oBoxMax.x) / 2.0, (m_oBoxMin.y + m_oBoxMax.y) / 2.0,
                        (m_oBoxMin.z + m_oBoxMax.z) / 2.0);
    m_oTranslation = Vec3f(0.0, 0.0, -3.0 * (oCentre - oMax).length());
}

void C3DView::showTransformTool(bool bShow, const QString& strObject)
{
    m_bTransformTool = bShow;
    m_strTransformObject = strObject;
}

drawmode C3DView::getDrawingMode(const QString& strKind) const
{
    return m_pManager ? m_pManager->getDrawingMode(strKind) : DRAW_SOLID;
}

shademode C3DView::getShadingMode(const QString& strKind) const
{
    return m_pManager ? m_pManager->getShadingMode(strKind) : SHADE_SMOOTH_LIT;
}

void C3DView::setDrawingMode(drawmode eMode, const QString& strKind)
{
    if (!m_pManager || m_pManager->getDrawingMode(strKind) == eMode)
        return;
    m_pManager->setDrawingMode(eMode, strKind);
    ++m_nModeChanges;
    update();
}

void C3DView::setShadingMode(shademode eMode, const QString& strKind)
{
    if (!m_pManager || m_pManager->getShadingMode(strKind) == eMode)
        return;
    m_pManager->setShadingMode(eMode, strKind);
    ++m_nModeChanges;
    update();
}

int C3DView::axisIndex(axis eAxis)
{
    switch (eAxis) {
    case X_AXIS_BIT:
        return 0;
    case Y_AXIS_BIT:
        return 1;
    case Z_AXIS_BIT:
        return 2;
    }
    return -1;
}

float C3DView::getPlaneMinPosition(axis eAxis) const
{
    const int i = axisIndex(eAxis);
    return i < 0 ? 0.0f : m_fPlaneMin[i];
}

float C3DView::getPlaneMaxPosition(axis eAxis) const
{
    const int i = axisIndex(eAxis);
    return i < 0 ? 0.0f : m_fPlaneMax[i];
}

float C3DView::getPlaneCurrPosition(axis eAxis) const
{
    const int i = axisIndex(eAxis);
    return i < 0 ? 0.0f : m_fPlaneCurr[i];
}

void C3DView::setPlaneCurrPosition(axis eAxis, float fPosition)
{
    const int i = axisIndex(eAxis);
    if (i >= 0)
        m_fPlaneCurr[i] = fPosition;
}

void C3DView::setPlaneRange(axis eAxis, float fMin, float fMax)
{
    const int i = axisIndex(eAxis);
    if (i < 0)
        return;
    m_fPlaneMin[i] = fMin;
    m_fPlaneMax[i] = fMax;
}

void C3DView::onActivate()
{
    if (m_bAnimating && !m_oAnimationTimer.isActive())
        m_oAnimationTimer.start(10, this);
}

void C3DView::onDeactivate()
{
    if (m_oAnimationTimer.isActive())
        m_oAnimationTimer.stop();
}

QImage C3DView::getImage()
{
    return grab().toImage();
}

void C3DView::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_oAnimationTimer.timerId()) {
        update();
        return;
    }
    QWidget::timerEvent(pEvent);
}
