#include "hxcore/view3d/C3DSlice.h"

#include <QLineF>

C3DSlice::C3DSlice(QWidget* pParent, int nSliceView)
    : QWidget(pParent)
    , m_nSliceView(nSliceView)
{
}

C3DSlice::~C3DSlice() = default;

void C3DSlice::getPlane(double* pPlane) const
{
    if (!pPlane)
        return;
    pPlane[0] = m_nSliceView == 1 ? 1.0 : 0.0;
    pPlane[1] = m_nSliceView == 2 ? 1.0 : 0.0;
    pPlane[2] = m_nSliceView == 0 ? 1.0 : 0.0;
    pPlane[3] = m_dPosition;
}

void C3DSlice::resetDistanceLine()
{
    m_oStart = m_oEnd = QPointF();
    m_dDistance = 0.0;
}

double C3DSlice::measureDistanceLine()
{
    m_dDistance = QLineF(m_oStart, m_oEnd).length();
    const QString strUnit = QStringLiteral("mm");
    switch (m_nSliceView) {
    case 0:
        emit updateCoronalDistance(m_dDistance, strUnit);
        break;
    case 1:
        emit updateSagittalDistance(m_dDistance, strUnit);
        break;
    case 2:
        emit updateTransaxialDistance(m_dDistance, strUnit);
        break;
    default:
        break;
    }
    return m_dDistance;
}

void C3DSlice::setViewRange(double dLeft, double dRight)
{
    m_dLeft = dLeft;
    m_dRight = dRight;
}
