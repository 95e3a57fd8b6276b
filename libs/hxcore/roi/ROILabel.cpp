#include "hxcore/roi/ROILabel.h"

#include "hxcore/roi/ROIBase.h"

namespace {
// Picking names of labels; the first label of a process gets 100001.
long g_lNextLabelID = 100001;
constexpr int kMaxLabelText = 79;

bool isNoneOrEmpty(const QString& text)
{
    return text.isEmpty() || text.toLower() == QStringLiteral("_none_");
}
} // namespace

CROILabel::CROILabel(QOpenGLWidget*)
    : m_lLabelID(g_lNextLabelID++)
{
}

CROILabel::CROILabel(const CROILabel& other)
    : m_strLabelText(other.m_strLabelText)
    , m_dX(other.m_dX)
    , m_dY(other.m_dY)
    , m_strDisplayedText(other.m_strLabelText)
    , m_bSelected(other.m_bSelected)
    , m_bVisible(other.m_bVisible)
    , m_bMoving(other.m_bMoving)
    , m_pOwner(nullptr)
    , m_lLabelID(g_lNextLabelID++)
{
}

CROILabel& CROILabel::operator=(const CROILabel& other)
{
    // The state a copy takes; the owner and the picking name stay this label's own.
    if (this != &other) {
        m_strLabelText = other.m_strLabelText;
        m_dX = other.m_dX;
        m_dY = other.m_dY;
        m_bSelected = other.m_bSelected;
        m_bVisible = other.m_bVisible;
        m_bMoving = other.m_bMoving;
        composeText();
    }
    return *this;
}

CROILabel::~CROILabel() = default;

void CROILabel::setLabelText(const char* pszText)
{
    m_strLabelText = pszText ? QString::fromLatin1(pszText).left(kMaxLabelText) : QStringLiteral(" ");
    composeText();
}

void CROILabel::composeText()
{
    QString strText = m_strLabelText;
    if (m_pOwner) {
        const QString strBkg = m_pOwner->getAssociatedBkgLabel();
        const QString strThreshold = m_pOwner->getThresholdPercentage();
        const QString strMeasured = m_pOwner->getMeasuredString();
        if (!isNoneOrEmpty(strBkg))
            strText += QStringLiteral("(") + strBkg + QStringLiteral(")");
        if (!isNoneOrEmpty(strThreshold))
            strText += QStringLiteral("[") + strThreshold + QStringLiteral("%]");
        if (!strMeasured.isEmpty())
            strText += QStringLiteral("=") + strMeasured;
    }
    m_strDisplayedText = strText;
}

void CROILabel::setPosition(double dX, double dY)
{
    m_dX = dX;
    m_dY = dY;
}

void CROILabel::getPosition(double& dX, double& dY) const
{
    dX = m_dX;
    dY = m_dY;
}

void CROILabel::moveLabel(double dX, double dY)
{
    m_dX += dX;
    m_dY += dY;
    if (m_pOwner) {
        double x = 0.0, y = 0.0;
        m_pOwner->getROILabelPos(x, y);
        m_pOwner->setROILabelPos(x + dX, y + dY);
    }
}
