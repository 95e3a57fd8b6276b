/*
 * Keeps an ROI's centre, size, angle and label position in step while it is moved, resized,
 * rotated or copied. setSize renews scale and radius through updateSizeDerived, and both rotation
 * methods go through setStoredAngle, which carries the label along. getRectCoords supplies the
 * corners from which getLabelLinePos finds the connector's start, so both depend on the same
 * corner order. The ROI owns its label and deletes it, while the image view is a borrowed pointer
 * that is never deleted here.
 */
#include "hxcore/roi/ROIBase.h"

#include "hxcore/roi/ROIGeometry.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIViewAccess_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QString roiRecordSafeText(const QString& strText)
{
    // Works on a copy, so the caller's string is untouched. Each character is replaced one for one
    // and the length stays the same: "a;b" becomes "a b", and a CR LF pair becomes two blanks.
    QString s = strText;
    for (QChar& ch : s)
        if (ch == QLatin1Char(';') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    return s;
}

QString roiAssociationText(const QString& strName)
{
    return strName.isEmpty() ? QStringLiteral("_none_") : strName;
}

CROISubject::~CROISubject() = default;

bool CROISubject::isAlreadyAssignedScannedID() const
{
    // Digits count wherever they stand, not only in a row: "A1-2B3" holds three and gives true,
    // "AB12" holds two and gives false.
    int digits = 0;
    for (const QChar ch : m_strScannedChipID)
        if (ch.isDigit())
            ++digits;
    return digits >= 3;
}

CROIBackground::~CROIBackground() = default;

CROIBase::CROIBase() = default;

// A new field has to be added both here and in operator=, since each lists the fields by hand; one
// left out here silently takes its default from the class definition.
CROIBase::CROIBase(const CROIBase& other)
    : m_oSubject(other.m_oSubject)
    , m_oBackground(other.m_oBackground)
    , m_dXc(other.m_dXc)
    , m_dYc(other.m_dYc)
    , m_dWidth(other.m_dWidth)
    , m_dHeight(other.m_dHeight)
    , m_dRed(other.m_dRed)
    , m_dGreen(other.m_dGreen)
    , m_dBlue(other.m_dBlue)
    , m_dLineWidth(other.m_dLineWidth)
    , m_dAngle(other.m_dAngle)
    , m_bPositionLocked(other.m_bPositionLocked)
    , m_bSizeLocked(other.m_bSizeLocked)
    , m_bCanBeMoved(other.m_bCanBeMoved)
    , m_bCanBeResized(other.m_bCanBeResized)
    , m_bCanBeRotated(other.m_bCanBeRotated)
    , m_eMasterBkgType(other.m_eMasterBkgType)
    , m_dScaleX(other.m_dScaleX)
    , m_dScaleY(other.m_dScaleY)
    , m_dRadius(other.m_dRadius)
    , m_dFracPeak(other.m_dFracPeak)
    , m_dLabelX(other.m_dLabelX)
    , m_dLabelY(other.m_dLabelY)
    , m_lObjectID(other.m_lObjectID)
    , m_lType(other.m_lType)
    , m_lIndex(other.m_lIndex)
    , m_pImageView(other.m_pImageView)
    , m_strSubjectID(other.m_strSubjectID)
    , m_strBkgLabel(other.m_strBkgLabel)
    , m_strThreshold(other.m_strThreshold)
    , m_bSelected(other.m_bSelected)
{
    std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
    // The label is duplicated because each ROI deletes its own in the destructor; a shared pointer
    // would be deleted twice.
    if (other.m_pLabel)
        m_pLabel = new CROILabel(*other.m_pLabel);
}

CROIBase& CROIBase::operator=(const CROIBase& other)
{
    if (this == &other)
        return *this;
    m_oSubject = other.m_oSubject;
    m_oBackground = other.m_oBackground;
    std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
    m_dXc = other.m_dXc;
    m_dYc = other.m_dYc;
    m_dWidth = other.m_dWidth;
    m_dHeight = other.m_dHeight;
    m_dRed = other.m_dRed;
    m_dGreen = other.m_dGreen;
    m_dBlue = other.m_dBlue;
    m_dLineWidth = other.m_dLineWidth;
    m_dAngle = other.m_dAngle;
    m_bPositionLocked = other.m_bPositionLocked;
    m_bSizeLocked = other.m_bSizeLocked;
    m_bCanBeMoved = other.m_bCanBeMoved;
    m_bCanBeResized = other.m_bCanBeResized;
    m_bCanBeRotated = other.m_bCanBeRotated;
    m_eMasterBkgType = other.m_eMasterBkgType;
    m_dScaleX = other.m_dScaleX;
    m_dScaleY = other.m_dScaleY;
    m_dRadius = other.m_dRadius;
    m_dFracPeak = other.m_dFracPeak;
    m_dLabelX = other.m_dLabelX;
    m_dLabelY = other.m_dLabelY;
    m_dLabelLength = other.m_dLabelLength;
    m_dLabelDirX = other.m_dLabelDirX;
    m_dLabelDirY = other.m_dLabelDirY;
    m_lObjectID = other.m_lObjectID;
    m_lType = other.m_lType;
    m_lIndex = other.m_lIndex;
    m_pImageView = other.m_pImageView;
    m_strClickNumber = other.m_strClickNumber;
    m_strSubjectID = other.m_strSubjectID;
    m_strMeasured = other.m_strMeasured;
    m_strBkgLabel = other.m_strBkgLabel;
    m_strThreshold = other.m_strThreshold;
    m_bSelected = other.m_bSelected;
    m_bDirty = other.m_bDirty;
    m_bShown = other.m_bShown;
    // Copies the label's state, not the pointer, so ownership stays as it was. When either ROI has
    // no label, this step does nothing and no label is created.
    if (m_pLabel && other.m_pLabel)
        *m_pLabel = *other.m_pLabel;
    return *this;
}

CROIBase::~CROIBase()
{
    delete m_pLabel;
}

void CROIBase::moveObject(double dX, double dY)
{
    // A locked position stops the whole move, so the label stays in place together with the shape.
    if (m_bPositionLocked)
        return;
    m_dXc += dX;
    m_dYc += dY;
    updateSizeDerived();
    shiftLabel(dX, dY);
}

// Moves the label, when there is one, and its stored position by (dX, dY).
void CROIBase::shiftLabel(double dX, double dY)
{
    if (!m_pLabel)
        return;
    double x = 0.0, y = 0.0;
    m_pLabel->getPosition(x, y);
    m_pLabel->setPosition(x + dX, y + dY);
    // The label's own position and the ROI's stored one get the same offset, so any difference
    // between them is kept.
    m_dLabelX += dX;
    m_dLabelY += dY;
}

void CROIBase::rotateObject(double dAngle)
{
    // Subtracts because the stored angle is the opposite of the shown one: after
    // setRotationAngle(30) the field holds -30, and rotateObject(10) makes it -40, shown as 40.
    setStoredAngle(m_dAngle - dAngle);
}

// Changes the stored angle and moves the label by as much as its connector's start moved, in the
// view ratio of the ROI's view ((1, 1) without one).
void CROIBase::setStoredAngle(double dAngle)
{
    const QVector<double> ratio = hxroi::viewRatio(m_pImageView);
    double bx = 0.0, by = 0.0, ax = 0.0, ay = 0.0;
    // The connector's start must be read before m_dAngle changes, because getLabelLinePos works
    // from the current angle. With centre (100, 100), height 40 and ratio 1, going from 0 to a
    // stored 90 degrees moves it from (100, 120) to about (80, 100), so the label shifts by about
    // (-20, -20).
    getLabelLinePos(bx, by, ratio);
    m_dAngle = dAngle;
    getLabelLinePos(ax, ay, ratio);
    shiftLabel(ax - bx, ay - by);
}

void CROIBase::getEdgeCoords(Coord2d** ppPoints, long& lCount)
{
    // Null and zero together let getRectCoords skip its loop and call delete[] harmlessly for a
    // shape without edge points.
    if (ppPoints)
        *ppPoints = nullptr;
    lCount = 0;
}

void CROIBase::setROIName(const char* pszName)
{
    if (!pszName)
        return;
    std::strncpy(m_szName, pszName, sizeof(m_szName) - 1);
    // strncpy writes no terminator when the source fills the space, so the last byte is set
    // explicitly. A 20-character name keeps its first 15.
    m_szName[sizeof(m_szName) - 1] = '\0';
}

QString CROIBase::getROIName() const
{
    return QString::fromLatin1(m_szName);
}

// Unlike moveObject, this ignores the position lock and leaves the label where it is.
void CROIBase::setCenterPos(double dX, double dY)
{
    m_dXc = dX;
    m_dYc = dY;
}

void CROIBase::getCenterPos(double& dX, double& dY) const
{
    dX = m_dXc;
    dY = m_dYc;
}

void CROIBase::setSize(double dW, double dH)
{
    m_dWidth = dW;
    m_dHeight = dH;
    updateSizeDerived();
}

// Describes the shape as a circle over the shorter side, stretched along the longer one: 80 x 40
// gives radius 20, scale x 2 and scale y 1. Equal sides take the second branch, with both scales
// 1. The scale keeps its sign, so sides of opposite sign give a negative one.
void CROIBase::updateSizeDerived()
{
    // A zero side gives a zero radius and unit scales rather than a division by zero.
    if (std::fabs(m_dWidth) > std::fabs(m_dHeight)) {
        m_dScaleX = m_dHeight != 0.0 ? m_dWidth / m_dHeight : 1.0;
        m_dScaleY = 1.0;
        m_dRadius = std::fabs(m_dHeight) / 2.0;
    } else {
        m_dScaleX = 1.0;
        m_dScaleY = m_dWidth != 0.0 ? m_dHeight / m_dWidth : 1.0;
        m_dRadius = std::fabs(m_dWidth) / 2.0;
    }
}

void CROIBase::getSize(double& dW, double& dH) const
{
    // The stored sides may be negative, as setSize keeps them as given; getRectCoords uses them
    // with their sign, and there a negative side swaps the corners.
    dW = std::fabs(m_dWidth);
    dH = std::fabs(m_dHeight);
}

void CROIBase::getScale(double& dX, double& dY) const
{
    dX = m_dScaleX;
    dY = m_dScaleY;
}

void CROIBase::setColor(double dR, double dG, double dB)
{
    m_dRed = dR;
    m_dGreen = dG;
    m_dBlue = dB;
}

void CROIBase::getColor(double& dR, double& dG, double& dB) const
{
    dR = m_dRed;
    dG = m_dGreen;
    dB = m_dBlue;
}

void CROIBase::setRotationAngle(double dAngle)
{
    setStoredAngle(-dAngle);
}

void CROIBase::getIsLocked(bool& bPosition, bool& bSize) const
{
    bPosition = m_bPositionLocked;
    bSize = m_bSizeLocked;
}

void CROIBase::setMeasuredString(const QString& str)
{
    m_strMeasured = str;
    refreshLabelText();
}

void CROIBase::setAssociatedBkgLabel(const QString& str)
{
    m_strBkgLabel = str;
    refreshLabelText();
}

// Sets the label's text again so that it takes up the ROI's measured and background texts.
void CROIBase::refreshLabelText()
{
    // The temporary Latin-1 array lives until the end of this statement, so the pointer is valid
    // only during the setLabelText call.
    if (m_pLabel)
        m_pLabel->setLabelText(m_pLabel->getLabelText().toLatin1().constData());
}

void CROIBase::setROILabelPos(double dX, double dY)
{
    m_dLabelX = dX;
    m_dLabelY = dY;
}

void CROIBase::getROILabelPos(double& dX, double& dY) const
{
    dX = m_dLabelX;
    dY = m_dLabelY;
}

void CROIBase::setLabelUnitVecs(double dX, double dY)
{
    m_dLabelDirX = dX;
    m_dLabelDirY = dY;
}

void CROIBase::getLabelUnitVecs(double& dX, double& dY) const
{
    dX = m_dLabelDirX;
    dY = m_dLabelDirY;
}

void CROIBase::getRectCoords(double* pdCoords)
{
    if (!pdCoords)
        return;
    // A contour has no meaningful width and height here, so its box is taken from the edge points
    // and is not rotated. Without points all eight values are 0.
    if ((m_lType & 0xF) == 15) {
        Coord2d* pPoints = nullptr;
        long lCount = 0;
        getEdgeCoords(&pPoints, lCount);
        double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
        for (long i = 0; i < lCount; ++i) {
            if (i == 0 || pPoints[i].x < minX) minX = pPoints[i].x;
            if (i == 0 || pPoints[i].x > maxX) maxX = pPoints[i].x;
            if (i == 0 || pPoints[i].y < minY) minY = pPoints[i].y;
            if (i == 0 || pPoints[i].y > maxY) maxY = pPoints[i].y;
        }
        // getEdgeCoords hands over a new array, which has to be released here.
        delete[] pPoints;
        const double corners[8] = {minX, maxY, minX, minY, maxX, minY, maxX, maxY};
        std::copy(corners, corners + 8, pdCoords);
        return;
    }
    const double hw = m_dWidth / 2.0;
    const double hh = m_dHeight / 2.0;
    // The order is top left, bottom left, bottom right, top right, with y upward, the same as in
    // the contour branch. An unrotated 80 x 40 ROI at (100, 100) gives (60, 120), (60, 80), (140,
    // 80), (140, 120).
    const double offsets[8] = {-hw, hh, -hw, -hh, hw, -hh, hw, hh};
    for (int i = 0; i < 4; ++i) {
        double x = offsets[2 * i];
        double y = offsets[2 * i + 1];
        rotatePoint(x, y, m_dAngle);
        pdCoords[2 * i] = m_dXc + x;
        pdCoords[2 * i + 1] = m_dYc + y;
    }
}

void CROIBase::getLabelLinePos(double& dX, double& dY, const QVector<double>& vecRatio)
{
    if ((m_lType & 0xF) == 15) {
        // Zeroed first because the base getExtremityCoords writes nothing; the fourth pair is the
        // point used.
        double ext[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        getExtremityCoords(ext);
        dX = ext[6];
        dY = ext[7];
    } else {
        double c[8];
        getRectCoords(c);
        // P0 and P3 are the ends of the edge at +h/2, so their mean is its middle even when the
        // ROI is rotated.
        dX = (c[0] + c[6]) / 2.0;
        dY = (c[1] + c[7]) / 2.0;
    }
    dX *= vecRatio.value(0, 1.0);
    dY *= vecRatio.value(1, 1.0);
}

void CROIBase::setDefaultLabelPos()
{
    if (!m_pLabel)
        return;
    m_pLabel->setParent(this);
    const double zy = hxroi::toolZoomFactor(m_pImageView).value(1, 1.0);
    m_dLabelX = m_dXc;
    // Dividing by the zoom shortens the gap in object units as the view is enlarged. Centre y 100,
    // height 40, length 20 and zoom 2 give 100 + 20 + 10 = 130.
    m_dLabelY = m_dYc + m_dHeight / 2.0 + m_dLabelLength / zy;
}

void CROIBase::createLabel()
{
    // Any earlier label is freed first, so pointers obtained from getLabel before this call become
    // invalid.
    delete m_pLabel;
    m_pLabel = new CROILabel();
    m_pLabel->setParent(this);
    m_pLabel->setLabelText(m_szName);
}
