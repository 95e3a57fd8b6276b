/*
 * Holds what a label knows about itself: base text, displayed text, measured size, position, flags
 * and a picking id. Changes of the base text, copies and assignments end in composeText, which
 * appends what the owner reports and then measures the result. Ids come from one counter shared by
 * the labels. The displayed text is a snapshot: setParent does not rebuild it, so new owner data
 * appears after the next setLabelText or assignment.
 */
#include "hxcore/roi/ROILabel.h"

#include "hxcore/roi/ROIBase.h"

#include <QFontMetrics>
#include <QGuiApplication>

long CROILabel::m_sObjID = 100000;

namespace {
constexpr int kMaxLabelText = 79;
// Label ids stay below the picking names of the selection handles (1000000 to 1000003).
constexpr long kLastLabelID = 999999;

// The "_none_" marker is matched in any letter case.
bool isNoneOrEmpty(const QString& text)
{
    return text.isEmpty() || text.toLower() == QStringLiteral("_none_");
}

QFont labelFont()
{
    // The application font needs a GUI application; a console program (a benchmark, a tool)
    // measures with the default font.
    QFont font = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
    font.setPointSize(11);
    font.setWeight(25);
    return font;
}
} // namespace

long CROILabel::nextLabelID()
{
    // At 999999 the counter restarts, so the next id is 100001.
    if (m_sObjID >= kLastLabelID)
        m_sObjID = 100000;
    return ++m_sObjID;
}

long CROILabel::peekNextLabelID()
{
    // Must follow the same wrap rule as nextLabelID, but leaves the counter alone.
    return m_sObjID >= kLastLabelID ? 100001 : m_sObjID + 1;
}

CROILabel::CROILabel(QOpenGLWidget*)
    : m_oFont(labelFont())
    , m_lLabelID(nextLabelID())
{
}

CROILabel::CROILabel(const CROILabel& other)
    : m_strLabelText(other.m_strLabelText)
    , m_dX(other.m_dX)
    , m_dY(other.m_dY)
    , m_nTextWidth(other.m_nTextWidth)
    , m_nTextHeight(other.m_nTextHeight)
    , m_strDisplayedText(other.m_strLabelText)
    , m_bSelected(other.m_bSelected)
    , m_bVisible(other.m_bVisible)
    , m_bMoving(other.m_bMoving)
    , m_pOwner(nullptr)
    , m_oFont(other.m_oFont)
    , m_lLabelID(nextLabelID())
{
    // There is no owner yet, so this measures the bare base text.
    composeText();
}

CROILabel& CROILabel::operator=(const CROILabel& other)
{
    if (this != &other) {
        m_strLabelText = other.m_strLabelText;
        m_dX = other.m_dX;
        m_dY = other.m_dY;
        m_nTextHeight = other.m_nTextHeight;
        m_bSelected = other.m_bSelected;
        m_bVisible = other.m_bVisible;
        m_bMoving = other.m_bMoving;
        m_oFont = other.m_oFont;
        // The owner is still this label's, so the copied base text gets this owner's parts.
        composeText();
    }
    return *this;
}

CROILabel::~CROILabel() = default;

void CROILabel::setLabelText(const char* pszText)
{
    // The cut to 79 comes after the replacement, so the limit holds for the stored text.
    m_strLabelText = pszText ? roiRecordSafeText(QString::fromLatin1(pszText)).left(kMaxLabelText)
                             : QStringLiteral(" ");
    composeText();
}

void CROILabel::composeText()
{
    QString strText = m_strLabelText;
    if (m_pOwner) {
        const QString strBkg = m_pOwner->getAssociatedBkgLabel();
        const QString strThreshold = m_pOwner->getThresholdPercentage();
        const QString strMeasured = m_pOwner->getMeasuredString();
        // Base "ROI 1", background "Bkg 1", threshold "25" and measurement "7" give "ROI 1(Bkg
        // 1)[25%]=7".
        if (!isNoneOrEmpty(strBkg))
            strText += QStringLiteral("(") + strBkg + QStringLiteral(")");
        if (!isNoneOrEmpty(strThreshold))
            strText += QStringLiteral("[") + strThreshold + QStringLiteral("%]");
        if (!strMeasured.isEmpty())
            strText += QStringLiteral("=") + strMeasured;
    }
    m_strDisplayedText = strText;
    // Measuring text needs a font database, which only a GUI application has; without one the
    // label keeps its last size.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QFontMetrics metrics(m_oFont);
        m_nTextWidth = metrics.horizontalAdvance(m_strDisplayedText);
        m_nTextHeight = metrics.height();
    }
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
    // drawLabel places the box from the owner's label position, so a move must reach the owner as
    // well.
    if (m_pOwner) {
        double x = 0.0, y = 0.0;
        m_pOwner->getROILabelPos(x, y);
        m_pOwner->setROILabelPos(x + dX, y + dY);
    }
}
