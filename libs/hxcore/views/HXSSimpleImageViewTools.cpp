// Single-image view tools: crop rectangle or ellipse, line profile, distance line and the seed
// cross-hair of the automatic measurement ROI, with their drawing and pick names.

#include "hxcore/views/HXSSimpleImageView.h"

#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"
#include "hximage/CILMathFns.h"

#include <QAction>
#include <QMouseEvent>

#include <GL/glu.h>

#include <cmath>

#include "hxcore/gl/GLSelection_p.h"

using namespace hxviews;

namespace {
// Rounds a coordinate to a whole number the way the crop outline test does: halves away from zero
// for points with both coordinates non-negative, truncation otherwise.
double outlineRound(double v, bool bRound)
{
    return bRound ? CILMathFns::round(v, IL_ROUND_NEAREST) : std::trunc(v);
}

// Inclusive test that accepts the bounds in either order: 5 lies between 10 and 0. Crop rectangles
// need this because their y1 is often the larger value.
bool between(double v, double a, double b)
{
    return (a <= v && v <= b) || (b <= v && v <= a);
}

// Lets one drawing routine serve both painting and picking. glLoadName replaces the top of the
// name stack, so a name must already have been pushed, and it may not be called between glBegin
// and glEnd.
void loadNameIfSelecting(unsigned int nMode, unsigned int nName)
{
    if (nMode == SelectMode)
        glLoadName(nName);
}
} // namespace

// ---- Crop rectangle ----------------------------------------------------------------------------

void CHXSSimpleImageView::redrawCropRect(bool bOn)
{
    // While this is set, renderCropRect rebuilds m_cropRect from m_normalisedCrop on every draw,
    // overwriting changes made directly to m_cropRect.
    m_bNewCrop = bOn;
    m_bCropShown = bOn;
    m_pCropAction->setChecked(bOn);
}

// Switching off also hides the crop and clears both rectangles; switching on only ticks the
// action.
void CHXSSimpleImageView::enableCropMenu(bool bOn)
{
    m_pCropAction->setChecked(bOn);
    if (!bOn) {
        m_bCropShown = false;
        m_cropRect = tag_hxscord();
        m_cropWindowRect = tag_hxscord();
    }
}

void CHXSSimpleImageView::setCropShape(bool bEllipse)
{
    m_bCropEllipse = bEllipse;
    update();
}

// Tells whether a point lies on one of the four sides. Point and sides are rounded first and then
// compared exactly, which gives a tolerance of about one unit: a mouse at 9.6 hits a side at 10.4,
// as both become 10. The rectangle's sides are tested for an elliptic crop too.
bool CHXSSimpleImageView::isCurrentMousePosiitionOnCropRect(double x, double y)
{
    // One negative coordinate switches all six values to truncation, so point and rectangle are
    // treated alike.
    const bool bRound = x >= 0.0 && y >= 0.0;
    const double px = outlineRound(x, bRound);
    const double py = outlineRound(y, bRound);
    const double x1 = outlineRound(m_cropRect.x1, bRound);
    const double y1 = outlineRound(m_cropRect.y1, bRound);
    const double x2 = outlineRound(m_cropRect.x2, bRound);
    const double y2 = outlineRound(m_cropRect.y2, bRound);
    if (between(px, x1, x2) && (py == y1 || py == y2))
        return true;
    return between(py, y1, y2) && (px == x1 || px == x2);
}

// Scales view coordinates to fractions of the view size. A view without width or height yields an
// empty rectangle instead of a division by zero.
tag_hxscord CHXSSimpleImageView::normaliseCropRect(tag_hxscord rect)
{
    if (m_fViewWidth == 0.0f || m_fViewHeight == 0.0f)
        return tag_hxscord();
    return tag_hxscord{rect.x1 / m_fViewWidth, rect.y1 / m_fViewHeight, rect.x2 / m_fViewWidth,
                       rect.y2 / m_fViewHeight};
}

// Stores the corners sorted, so that x1 <= x2 and y1 <= y2 whichever way the caller passed them.
void CHXSSimpleImageView::setNormalisedCropRect(tag_hxscord& rect)
{
    m_normalisedCrop = tag_hxscord{std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2),
                                   std::max(rect.x1, rect.x2), std::max(rect.y1, rect.y2)};
}

// Orders the corners for view coordinates, where y grows upwards: x1 becomes the left side and y1
// the upper one, the same convention as m_zoomRect.
void CHXSSimpleImageView::swapCoordinates(tag_hxscord& rect)
{
    if (rect.x1 > rect.x2)
        std::swap(rect.x1, rect.x2);
    if (rect.y1 < rect.y2)
        std::swap(rect.y1, rect.y2);
}

void CHXSSimpleImageView::renderCropRect()
{
    if (m_bNewCrop) {
        // Normalised y counts from the top and view y from the bottom, hence the 1 - y. In a view
        // 400 high, y1 = 0.25 becomes 300 and y2 = 0.75 becomes 100, so y1 is the upper side.
        m_cropRect = tag_hxscord{m_normalisedCrop.x1 * m_fViewWidth, (1.0f - m_normalisedCrop.y1) * m_fViewHeight,
                                 m_normalisedCrop.x2 * m_fViewWidth, (1.0f - m_normalisedCrop.y2) * m_fViewHeight};
    }
    if (m_bCropEllipse)
        drawCropEllipse();
    else
        drawCropRect();
    // The handles belong to the bounding rectangle and are drawn for the ellipse as well.
    drawCropPoints(RenderMode);
}

void CHXSSimpleImageView::drawCropRect()
{
    glColor3f(0.0f, 1.0f, 0.0f);
    // Each pattern bit covers three pixels, giving dashes of three pixels on and three off.
    glLineStipple(3, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINE_LOOP);
    glVertex2f(m_cropRect.x1, m_cropRect.y1);
    glVertex2f(m_cropRect.x2, m_cropRect.y1);
    glVertex2f(m_cropRect.x2, m_cropRect.y2);
    glVertex2f(m_cropRect.x1, m_cropRect.y2);
    glEnd();
    // Stippling is global state; left on, it would make later lines dashed as well.
    glDisable(GL_LINE_STIPPLE);
}

// Approximates the ellipse inscribed in m_cropRect with 32 points, one every 11.25 degrees. A
// rectangle from (100, 300) to (200, 100) gives centre (150, 200) and radii 50 and 100.
void CHXSSimpleImageView::drawCropEllipse()
{
    glColor3f(0.0f, 1.0f, 0.0f);
    glLineStipple(3, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    const double cx = (m_cropRect.x1 + m_cropRect.x2) / 2.0;
    const double cy = (m_cropRect.y1 + m_cropRect.y2) / 2.0;
    const double rx = std::fabs(m_cropRect.x2 - m_cropRect.x1) / 2.0;
    // y1 is normally above y2, so the plain difference y2 - y1 would be negative.
    const double ry = std::fabs(m_cropRect.y2 - m_cropRect.y1) / 2.0;
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 32; ++i) {
        const double theta = i * M_PI / 16.0;
        glVertex2d(cx + rx * std::cos(theta), cy + ry * std::sin(theta));
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

// Draws the eight handles and, in selection mode, names them PickCropFirst + 0 to + 7.
void CHXSSimpleImageView::drawCropPoints(unsigned int nMode)
{
    const float x1 = m_cropRect.x1, y1 = m_cropRect.y1, x2 = m_cropRect.x2, y2 = m_cropRect.y2;
    // The order fixes the pick names: 0 to 3 are the corners, starting at (x1, y1) and going on
    // through (x2, y1); 4 to 7 are the middles of the y1, x2, y2 and x1 sides. Reordering the
    // table changes which handle a name stands for.
    const float points[8][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {(x1 + x2) / 2, y1}, {x2, (y1 + y2) / 2},
                                {(x1 + x2) / 2, y2}, {x1, (y1 + y2) / 2}};
    glColor3f(0.0f, 1.0f, 0.0f);
    glPointSize(5.0f);
    for (int i = 0; i < 8; ++i) {
        loadNameIfSelecting(nMode, unsigned(PickCropFirst + i));
        glBegin(GL_POINTS);
        glVertex2f(points[i][0], points[i][1]);
        glEnd();
    }
    glPointSize(1.0f);
}

// ---- Line profile ----------------------------------------------------------------------------

int CHXSSimpleImageView::ImgWidthForProfile()
{
    if (!m_pImage)
        return 0;
    if (m_pImage->isOverlay())
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(m_pImage))
            if (CILImage* pFore = pOverlay->getForegroundImage())
                return int(pFore->getWidth());
    return int(m_pImage->getWidth());
}

int CHXSSimpleImageView::ImgHeightForProfile()
{
    if (!m_pImage)
        return 0;
    if (m_pImage->isOverlay())
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(m_pImage))
            if (CILImage* pFore = pOverlay->getForegroundImage())
                return int(pFore->getHeight());
    return int(m_pImage->getHeight());
}

// Moves the vertical line to x but keeps the whole band of m_nProfileLineWidth source pixels
// inside the view.
void CHXSSimpleImageView::setVerticalProfileLineCoord(double x)
{
    const int nSource = ImgWidthForProfile();
    if (nSource > 0) {
        // Half the band in view units. With a view 800 wide, 400 source pixels and a line width of
        // 10 this is 800 * 10 / 400 / 2 = 10, so x is held between 10 and 790.
        const double half = double(m_fViewWidth) * m_nProfileLineWidth / nSource / 2.0;
        if (half > x)
            x = half;
        else if (x > m_fViewWidth - half)
            x = m_fViewWidth - half;
    }
    m_profileLine.x1 = m_profileLine.x2 = float(x);
}

// Counterpart for the horizontal line, scaled by height: a view 300 high, 100 source rows and a
// line width of 3 give half = 4.5 and a range of 4.5 to 295.5.
void CHXSSimpleImageView::setHorizontalProfileLineCoord(double y)
{
    const int nSource = ImgHeightForProfile();
    if (nSource > 0) {
        const double half = double(m_fViewHeight) * m_nProfileLineWidth / nSource / 2.0;
        if (half > y)
            y = half;
        else if (y > m_fViewHeight - half)
            y = m_fViewHeight - half;
    }
    m_profileLine.y1 = m_profileLine.y2 = float(y);
}

// Only marks the line as unplaced; the next setProfileData call centres it for the profile type in
// force then. The distance line is not touched.
void CHXSSimpleImageView::resetLineProfilePosition()
{
    m_profileLine = tag_hxscord();
    m_bProfileReset = true;
}

// Places or re-clamps the line, computes the profile and announces it. The signals go out only on
// success; on failure the caller gets just the error code.
int CHXSSimpleImageView::setProfileData(bool bFlag)
{
    CILLineProfile profile;
    profile.setLineWidth(m_nProfileLineWidth);
    const int nSourceW = ImgWidthForProfile();
    const int nSourceH = ImgHeightForProfile();
    if (m_nProfileType == 1) {
        if (m_bProfileReset) {
            m_profileLine = tag_hxscord{m_fViewWidth / 2, 0.0f, m_fViewWidth / 2, m_fViewHeight};
            // A freshly centred line skips the clamping below until the next call.
            m_bProfileReset = false;
        } else if (nSourceW > 0) {
            // Line width or image may have changed since the line was placed, so the band is
            // pushed back inside the view here too.
            const float half = m_fViewWidth * m_nProfileLineWidth / nSourceW / 2.0f;
            if (half > m_profileLine.x1 || half > m_profileLine.x2)
                m_profileLine.x1 = m_profileLine.x2 = half;
            else if (m_profileLine.x1 > m_fViewWidth - half || m_profileLine.x2 > m_fViewWidth - half)
                m_profileLine.x1 = m_profileLine.x2 = m_fViewWidth - half;
        }
    } else if (m_nProfileType == 0) {
        if (m_bProfileReset) {
            m_profileLine = tag_hxscord{0.0f, m_fViewHeight / 2, m_fViewWidth, m_fViewHeight / 2};
            m_bProfileReset = false;
        } else if (nSourceH > 0) {
            const float half = m_fViewHeight * m_nProfileLineWidth / nSourceH / 2.0f;
            if (half > m_profileLine.y1 || half > m_profileLine.y2)
                m_profileLine.y1 = m_profileLine.y2 = half;
            else if (m_profileLine.y1 > m_fViewHeight - half || m_profileLine.y2 > m_fViewHeight - half)
                m_profileLine.y1 = m_profileLine.y2 = m_fViewHeight - half;
        }
    } else if (m_nProfileType == 2) {
        // The free line has its own end points in m_distanceLine, so a reset needs no placement
        // here.
        m_bProfileReset = false;
    }
    bool bChanged = false;
    const int nResult = calculateLineProfile(&profile, bChanged);
    // A vertical profile runs through all rows and is therefore as long as the source is high. The
    // choice follows m_bProfileVertical, not m_nProfileType.
    m_nProfileLength = m_pImage ? (m_bProfileVertical ? nSourceH : nSourceW) : 0;
    if (nResult == HXS_NO_PROBLEM) {
        // Receivers copy what they need: the profile goes with this call.
        emit profileDataChanged(&profile, bFlag);
        emit widgetStatusChanged(m_nProfileLineWidth, m_nProfileLength, m_nProfileType);
    }
    return nResult;
}

// Converts the line from view to image coordinates, lets the image compute the profile and
// attaches units and scales. Needs an image and a profile; otherwise returns HXS_INVALID_POINTER.
int CHXSSimpleImageView::calculateLineProfile(CILLineProfile* pProfile, bool& /*bChanged*/)
{
    if (!m_pImage || !pProfile)
        return HXS_INVALID_POINTER;
    const double W = double(m_pImage->getWidth());
    const double H = double(m_pImage->getHeight());
    // A start point of exactly (0, 0) counts as not placed, and types 0 and 1 then use the middle
    // row or column.
    const bool bOrigin = m_profileLine.x1 == 0.0f && m_profileLine.y1 == 0.0f;
    const double rx = m_fViewWidth != 0.0f ? m_profileLine.x1 / m_fViewWidth : 0.0;
    const double ry = m_fViewHeight != 0.0f ? m_profileLine.y1 / m_fViewHeight : 0.0;
    int nResult = HXS_UNKNOWN_ERROR;
    bool bCompute = true;
    switch (m_nProfileType) {
    case 2: {
        // A line that is zero throughout gets a default position: the middle half of the view, at
        // mid height.
        if (m_distanceLine.x1 == 0.0f && m_distanceLine.y1 == 0.0f && m_distanceLine.x2 == 0.0f
            && m_distanceLine.y2 == 0.0f)
            m_distanceLine = tag_hxscord{m_fViewWidth / 4, m_fViewHeight / 2, 3 * m_fViewWidth / 4, m_fViewHeight / 2};
        auto toImage = [&](float x, float y, float& ix, float& iy) {
            // View y runs upwards and image y downwards. With an 800 x 600 view and a 400 x 300
            // image, (200, 450) maps to (100, 75).
            ix = float(x / m_fViewWidth * W);
            iy = float((1.0 - y / m_fViewHeight) * H);
        };
        // The image centre stands in for the first end when that lies exactly at the origin; the
        // second end is converted in any case.
        float ax = float(W / 2), ay = float(H / 2), bx = 0.0f, by = 0.0f;
        if (!(m_distanceLine.x1 == 0.0f && m_distanceLine.y1 == 0.0f))
            toImage(m_distanceLine.x1, m_distanceLine.y1, ax, ay);
        toImage(m_distanceLine.x2, m_distanceLine.y2, bx, by);
        pProfile->setLinePoints(ax, ay, bx, by);
        break;
    }
    case 1: {
        int nColumn = int(bOrigin ? 0.5 * W : rx * W);
        // A band wider than the image is cut to the image width and centred: W = 4 with line width
        // 10 gives width 4 at column 2. Only the profile object changes, not m_nProfileLineWidth.
        if (W < pProfile->lineWidth()) {
            pProfile->setLineWidth(int(W));
            nColumn = int(W) / 2;
        }
        pProfile->setLineNumber(nColumn, CILLineProfile::ColumnLine);
        break;
    }
    case 0: {
        // The row is counted from the top: a line at a quarter of the view height, with H = 400,
        // gives row 300.
        int nRow = int(bOrigin ? 0.5 * H : (1.0 - ry) * H);
        if (H < pProfile->lineWidth()) {
            pProfile->setLineWidth(int(H));
            nRow = int(H) / 2;
        }
        pProfile->setLineNumber(nRow, CILLineProfile::RowLine);
        break;
    }
    default:
        // For other profile types nothing is computed and the result stays HXS_UNKNOWN_ERROR.
        bCompute = false;
        break;
    }
    if (bCompute)
        nResult = m_pImage->lineProfile(*pProfile) == 1 ? HXS_NO_PROBLEM : HXS_UNKNOWN_ERROR;
    // Allocated on the first call and overwritten by later ones. It is filled in and attached even
    // if the computation failed.
    if (!m_pProfileData)
        m_pProfileData = new sAdditionalProfileData;
    setProfileUnitText(m_pProfileData->szXAxisUnit, "pixels");
    setProfileUnitText(m_pProfileData->szYAxisUnit, "Counts");
    m_pProfileData->dXStep = 1.0;
    m_pProfileData->dYScale = 1.0;
    m_pProfileData->bCalibrated = false;
    pProfile->setRelatedData(m_pProfileData);
    return nResult;
}

// ---- Profile and distance drawing --------------------------------------------------------------

void CHXSSimpleImageView::drawLineProfile(unsigned int nMode)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_LOGIC_OP);
    // The source has no red or green, so GL_EQUIV inverts those channels of the image beneath, and
    // the line stands out on both dark and bright areas. While a colour logic operation is on,
    // OpenGL does no blending.
    glLogicOp(GL_EQUIV);
    glColor4f(0.0f, 0.0f, 0.8f, 0.5f);
    if (m_nProfileType == 0)
        loadNameIfSelecting(nMode, PickHorizontalProfile);
    else if (m_nProfileType == 1)
        loadNameIfSelecting(nMode, PickVerticalProfile);
    if (m_nProfileType == 1) {
        const int nSource = ImgWidthForProfile();
        if (m_nProfileLineWidth > 1 && nSource > 0) {
            const float half = float(m_nProfileLineWidth) * m_fViewWidth / nSource / 2.0f;
            // Both x values are equal, so moving them apart by half each turns the line into a
            // band as wide as the pixels it covers.
            renderLine(m_profileLine.x1 - half, 0.0f, m_profileLine.x2 + half, m_fViewHeight);
        } else {
            renderLine(m_profileLine.x1, 0.0f, m_profileLine.x2, m_fViewHeight);
        }
    } else if (m_nProfileType == 0) {
        const int nSource = ImgHeightForProfile();
        if (m_nProfileLineWidth > 1 && nSource > 0) {
            const float half = float(m_nProfileLineWidth) * m_fViewHeight / nSource / 2.0f;
            renderLine(0.0f, m_profileLine.y1 - half, m_fViewWidth, m_profileLine.y2 + half);
        } else {
            renderLine(0.0f, m_profileLine.y1, m_fViewWidth, m_profileLine.y2);
        }
    } else if (m_nProfileType == 2) {
        renderDistanceLine(nMode);
    }
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_BLEND);
}

// The two points are the ends of a line for a width of 1, but opposite corners of a filled
// rectangle for larger widths.
void CHXSSimpleImageView::renderLine(float x1, float y1, float x2, float y2)
{
    if (m_nProfileLineWidth <= 1) {
        glBegin(GL_LINES);
        glVertex2f(x1, y1);
        glVertex2f(x2, y2);
        glEnd();
    } else {
        glBegin(GL_POLYGON);
        glVertex2f(x1, y1);
        glVertex2f(x2, y1);
        glVertex2f(x2, y2);
        glVertex2f(x1, y2);
        glEnd();
    }
}

// Draws the line after replacing a y of exactly 0, which counts as unset, with mid height. The
// value is stored, so later calculations see it too.
void CHXSSimpleImageView::renderHLine()
{
    if (m_profileLine.y1 == 0.0f)
        m_profileLine.y1 = m_fViewHeight / 2;
    if (m_profileLine.y2 == 0.0f)
        m_profileLine.y2 = m_fViewHeight / 2;
    drawLineProfile(RenderMode);
}

void CHXSSimpleImageView::renderVLine()
{
    if (m_profileLine.x1 == 0.0f)
        m_profileLine.x1 = m_fViewWidth / 2;
    if (m_profileLine.x2 == 0.0f)
        m_profileLine.x2 = m_fViewWidth / 2;
    drawLineProfile(RenderMode);
}

// Fills in unset coordinates, takes the copy that the other distance routines draw from, then
// draws end points, segment and labels.
void CHXSSimpleImageView::renderDistanceLine(unsigned int nMode)
{
    // Each coordinate is checked by itself. In an 800 x 600 view an all-zero line becomes (200,
    // 300) to (600, 300).
    if (m_distanceLine.x1 == 0.0f)
        m_distanceLine.x1 = m_fViewWidth / 4;
    if (m_distanceLine.y1 == 0.0f)
        m_distanceLine.y1 = m_fViewHeight / 2;
    if (m_distanceLine.x2 == 0.0f)
        m_distanceLine.x2 = 3 * m_fViewWidth / 4;
    if (m_distanceLine.y2 == 0.0f)
        m_distanceLine.y2 = m_fViewHeight / 2;
    // The end points, the segment and drawDistanceLines read this copy, so a change to
    // m_distanceLine shows up there only after this line has run.
    m_drawnDistanceLine = m_distanceLine;
    const bool bProfilePoints = m_bLineProfile && m_nProfileType == 2;
    if (bProfilePoints) {
        // The end points are to appear in plain green, so the logic operation set by
        // drawLineProfile is suspended and switched on again for the segment.
        glDisable(GL_COLOR_LOGIC_OP);
        drawFreeHandLineProfilePoints(nMode);
    } else {
        drawDistancePoints(nMode);
    }
    glLineWidth(1.0f);
    if (m_bLineProfile) {
        glEnable(GL_COLOR_LOGIC_OP);
        glColor3f(0.0f, 0.0f, 1.0f);
    } else {
        glColor3f(0.0f, 1.0f, 0.0f);
    }
    drawDistanceSegmentWithLabels();
}

void CHXSSimpleImageView::drawDistanceSegmentWithLabels()
{
    glBegin(GL_LINES);
    glVertex2f(m_drawnDistanceLine.x1, m_drawnDistanceLine.y1);
    glVertex2f(m_drawnDistanceLine.x2, m_drawnDistanceLine.y2);
    glEnd();
    // The label colour is passed to renderText through m_oTextColor, so the member is borrowed and
    // put back afterwards.
    const QColor oSaved = m_oTextColor;
    m_oTextColor = QColor(255, 0, 0);
    // Dividing by the zoom keeps the label five screen pixels from the end point; at zoom 2 that
    // is 2.5 units.
    renderText(m_drawnDistanceLine.x1 + 5.0 / m_fZoomFactorX, m_drawnDistanceLine.y1, 0.0, QStringLiteral("A"),
               m_oLegendFont, 2000);
    renderText(m_drawnDistanceLine.x2 + 5.0 / m_fZoomFactorX, m_drawnDistanceLine.y2, 0.0, QStringLiteral("B"),
               m_oLegendFont, 2000);
    m_oTextColor = oSaved;
}

void CHXSSimpleImageView::drawDistancePoints(unsigned int nMode)
{
    drawLineEnds(nMode, PickDistanceA, PickDistanceB);
}

// Same points as drawDistancePoints under different names, so a pick can tell a profile end from a
// distance end.
void CHXSSimpleImageView::drawFreeHandLineProfilePoints(unsigned int nMode)
{
    drawLineEnds(nMode, PickFreeProfileA, PickFreeProfileB);
}

// Each end needs its own glBegin block, because a name cannot be loaded inside one.
void CHXSSimpleImageView::drawLineEnds(unsigned int nMode, int nFirstName, int nSecondName)
{
    glColor3f(0.0f, 1.0f, 0.0f);
    glPointSize(5.0f);
    loadNameIfSelecting(nMode, nFirstName);
    glBegin(GL_POINTS);
    glVertex2f(m_drawnDistanceLine.x1, m_drawnDistanceLine.y1);
    glEnd();
    loadNameIfSelecting(nMode, nSecondName);
    glBegin(GL_POINTS);
    glVertex2f(m_drawnDistanceLine.x2, m_drawnDistanceLine.y2);
    glEnd();
    glPointSize(1.0f);
}

// Puts the whole segment under a single name, in whatever colour and line width are current.
// Relies on renderDistanceLine having updated m_drawnDistanceLine.
void CHXSSimpleImageView::drawDistanceLines(unsigned int nMode)
{
    loadNameIfSelecting(nMode, PickDistanceLine);
    glBegin(GL_LINES);
    glVertex2f(m_drawnDistanceLine.x1, m_drawnDistanceLine.y1);
    glVertex2f(m_drawnDistanceLine.x2, m_drawnDistanceLine.y2);
    glEnd();
}

// ---- Seed cross-hair -----------------------------------------------------------------------------

void CHXSSimpleImageView::drawAuto1CrossHair()
{
    const float left = m_zoomRect.x1, top = m_zoomRect.y1, right = m_zoomRect.x2, bottom = m_zoomRect.y2;
    float x = std::max(left, m_fSeedX);
    // One screen pixel inside the right edge: for a range of 200 to 600 in a view 800 wide the
    // step is 0.5, so x becomes 599.5.
    if (x > right)
        x = right - (right - left) / m_fViewWidth;
    float y = m_fSeedY;
    if (y < bottom)
        y = bottom + (top - bottom) / m_fViewHeight;
    y = std::min(top, y);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_COLOR_LOGIC_OP);
    // XOR with white inverts the pixels beneath, which keeps the cross visible on any background
    // that is not mid-grey.
    glLogicOp(GL_XOR);
    glLineStipple(2, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINES);
    glVertex2f(left, y);
    glVertex2f(right, y);
    glVertex2f(x, bottom);
    glVertex2f(x, top);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    // The handle has its own black and white colours and must not be drawn with XOR.
    glDisable(GL_COLOR_LOGIC_OP);
    drawAuto1CrossHairPickHandle(RenderMode);
}

// Draws the ring around the seed and the two-part button next to it, or in selection mode the same
// areas as named shapes. The positions are worked out once for both modes, so what is clicked
// matches what is seen.
void CHXSSimpleImageView::drawAuto1CrossHairPickHandle(unsigned int nMode)
{
    const float left = m_zoomRect.x1, top = m_zoomRect.y1, right = m_zoomRect.x2, bottom = m_zoomRect.y2;
    const float zx = m_fZoomFactorX, zy = m_fZoomFactorY;
    const float cx = std::min(right, std::max(left, m_fSeedX));
    const float cy = std::min(top, std::max(bottom, m_fSeedY));
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without a quadric the ring is left out, but the button is still handled.
    if (m_pQuadric) {
        glPushMatrix();
        glTranslatef(cx, cy, 0.0f);
        if (nMode == SelectMode) {
            glLoadName(PickSeedDisk);
            gluQuadricDrawStyle(m_pQuadric, GLU_FILL);
            // The radius is ten screen pixels at any zoom. The disk is filled here so that the
            // hollow middle of the ring can be picked too.
            gluDisk(m_pQuadric, 0.0, 10.0 / zx, 12, 1);
        } else {
            glColor3f(1.0f, 1.0f, 1.0f);
            gluQuadricDrawStyle(m_pQuadric, GLU_FILL);
            gluDisk(m_pQuadric, 7.0 / zx, 10.0 / zx, 12, 1);
            glColor3f(0.0f, 0.0f, 0.0f);
            gluQuadricDrawStyle(m_pQuadric, GLU_SILHOUETTE);
            gluDisk(m_pQuadric, 0.0, 10.0 / zx, 12, 1);
            gluDisk(m_pQuadric, 0.0, 7.0 / zx, 12, 1);
            // The quadric is a shared member, so its fill style is put back after the outlines.
            gluQuadricDrawStyle(m_pQuadric, GLU_FILL);
        }
        glPopMatrix();
    }
    // Three images show the hover state; hovering over the create half takes precedence over the
    // done half.
    const QImage& button = m_bSeedHoverCreate ? m_oSeedButton[1] : (m_bSeedHoverDone ? m_oSeedButton[2] : m_oSeedButton[0]);
    const float w = float(button.width()) / zx;
    const float h = float(button.height()) / zy;
    float bx = cx - w / 2;
    // The button is centred on the seed, but at a border it is shifted by half its width. With w =
    // 60, left = 0 and cx = 10, bx goes from -20 to 10, so the button starts at the seed.
    if (bx < left)
        bx += w / 2;
    if (bx + w > right)
        bx -= w / 2;
    float by = cy + 20.0f / zy;
    // It sits 20 pixels above the seed and flips below when it would cross the top: at zoom 1 with
    // cy = 560, h = 40 and top = 600, by becomes 500 instead of 580.
    if (by + h > top)
        by = cy - 20.0f / zy - h;
    if (nMode == SelectMode) {
        glLoadName(PickSeedCreate);
        // The upper half of the button means create and the lower half done, so the images must be
        // laid out the same way.
        glRectf(bx, by + h / 2, bx + w, by + h);
        glLoadName(PickSeedDone);
        glRectf(bx, by, bx + w, by + h / 2);
    } else if (!button.isNull()) {
        // A raster position outside the clip volume is invalid, and glDrawPixels then draws
        // nothing at all, not even the part that would be visible.
        glRasterPos2f(bx, by);
        glPixelZoom(1.0f, 1.0f);
        // Needs images with four bytes per pixel in RGBA order. OpenGL fills rows from the bottom
        // up, so the first row in memory appears lowest.
        glDrawPixels(button.width(), button.height(), GL_RGBA, GL_UNSIGNED_BYTE, button.constBits());
    }
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glFlush();
}

// Returns the first name hit under the mouse among ring, create half and done half.
int CHXSSimpleImageView::doSelectionForAuto1CrossHair(QMouseEvent* pEvent)
{
    int wx = 0, wy = 0;
    eventWindowPos(pEvent, wx, wy);
    // The handle is drawn in zoomed image coordinates, so picking needs the image viewport and,
    // below, the bounds of the zoom rectangle.
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    const auto drawNamed = [&]() {
        drawAuto1CrossHairPickHandle(SelectMode);
    };
    const SelectionHits hits
        = pickAround(wx, wy, 5.0, m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1, drawNamed);
    return int(hits.firstName());
}
