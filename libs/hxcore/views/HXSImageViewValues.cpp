// Dataset image view: conversions between view, object, image and centimetre spaces, pixel values,
// the position read-out, calibrated lines and the line profile's description.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"

#include <cmath>

namespace {
// Multiplier that takes pixels of the reference image as stored to unbinned pixels. It is 1.0 when
// no scaling is asked for or there is no image, so callers can multiply without a test.
double scaleOf(const CILImage* pImage, bool bScaled)
{
    return bScaled && pImage ? double(pImage->binningFactor()) : 1.0;
}
} // namespace

// Maps an image position to object space, where both axes run from 0 to the object extent E. Image
// rows count downwards and object y upwards, hence the flip: with E = 100 and a height of 200, row
// 50 gives 100 - 25 = 75. Without a usable reference image the outputs keep the caller's values,
// so callers should initialise them.
void CHXSImageView::convertImageToObjectCoords(double dX, double dY, double& dOX, double& dOY)
{
    CILImage* R = referenceImage();
    if (!R || R->getWidth() <= 0 || R->getHeight() <= 0)
        return;
    const double E = m_fObjectExtent;
    dOX = E * dX / double(R->getWidth());
    dOY = E - E * dY / double(R->getHeight());
}

// Converts distances rather than positions: y is scaled but not flipped, so a height of 0 stays 0,
// where the position form would give E.
void CHXSImageView::convertImageToObjectValues(double dX, double dY, double& dOX, double& dOY)
{
    CILImage* R = referenceImage();
    if (!R || R->getWidth() <= 0 || R->getHeight() <= 0)
        return;
    const double E = m_fObjectExtent;
    dOX = E * dX / double(R->getWidth());
    dOY = E * dY / double(R->getHeight());
}

// Inverse of convertImageToObjectCoords when bScaled is false. With bScaled the result is also
// multiplied by the binning factor, which is how tags are stored; loading divides by that factor
// again. Width 480, binning 2: the middle of the object extent gives 240 * 2 = 480, and loading
// returns to 240.
void CHXSImageView::convertObjectToImageCoords(double dOX, double dOY, double& dX, double& dY, bool bScaled)
{
    CILImage* R = referenceImage();
    if (!R || m_fObjectExtent == 0.0f)
        return;
    const double E = m_fObjectExtent, k = scaleOf(R, bScaled);
    dX = dOX / E * double(R->getWidth()) * k;
    dY = (1.0 - dOY / E) * double(R->getHeight()) * k;
}

// Distance form of the conversion above, with no y flip.
void CHXSImageView::convertObjectToImageValues(double dOX, double dOY, double& dX, double& dY, bool bScaled)
{
    CILImage* R = referenceImage();
    if (!R || m_fObjectExtent == 0.0f)
        return;
    const double E = m_fObjectExtent, k = scaleOf(R, bScaled);
    dX = double(R->getWidth()) * k / E * dOX;
    dY = double(R->getHeight()) * k / E * dOY;
}

// Centimetres are measured from the top left corner, so y flips here too. The one field of view
// m_dFOV spans both axes.
void CHXSImageView::convertObjectToCmCoords(double dOX, double dOY, double& dCX, double& dCY)
{
    const double E = m_fObjectExtent;
    if (E == 0.0)
        return;
    dCX = dOX / E * m_dFOV;
    dCY = (1.0 - dOY / E) * m_dFOV;
}

void CHXSImageView::convertObjectToCmValues(double dOX, double dOY, double& dCX, double& dCY)
{
    const double E = m_fObjectExtent;
    if (E == 0.0)
        return;
    dCX = m_dFOV / E * dOX;
    dCY = m_dFOV / E * dOY;
}

// The field of view is the divisor here, so it is what gets checked; when it is 0 the outputs stay
// untouched.
void CHXSImageView::convertCmToObjectCoords(double dCX, double dCY, double& dOX, double& dOY)
{
    if (m_dFOV == 0.0)
        return;
    const double E = m_fObjectExtent;
    dOX = E * dCX / m_dFOV;
    dOY = E - E * dCY / m_dFOV;
}

void CHXSImageView::convertCmToObjectValues(double dCX, double dCY, double& dOX, double& dOY)
{
    if (m_dFOV == 0.0)
        return;
    const double E = m_fObjectExtent;
    dOX = E * dCX / m_dFOV;
    dOY = E * dCY / m_dFOV;
}

double CHXSImageView::getCmPerPixel()
{
    CILImage* R = referenceImage();
    if (!R || R->getWidth() <= 0)
        return 0.0;
    const double s = double(R->binningFactor());
    return s != 0.0 ? m_dFOV / (double(R->getWidth()) * s) : 0.0;
}

// Takes a view position to a fractional column (x) and row (y) of the reference image. Nothing is
// clamped or truncated; callers do that.
tag_hxspt CHXSImageView::getImageData(float x, float y)
{
    tag_hxspt p;
    CILImage* R = referenceImage();
    if (!R || m_fViewWidth == 0.0f || m_fViewHeight == 0.0f)
        return p;
    p.x = x / m_fViewWidth * float(R->getWidth());
    p.y = (1.0f - y / m_fViewHeight) * float(R->getHeight());
    return p;
}

// Here x is the column and y the row. A failed lookup gives 0, which callers can't tell from a
// pixel that holds 0.
float CHXSImageView::calculatePixelValue(float x, float y)
{
    CILImage* pImage = m_pImageDetails ? m_pImageDetails->getImage() : nullptr;
    if (!pImage)
        return 0.0f;
    // An overlay is read through its foreground image, or its background when it has no
    // foreground.
    if (m_pImageDetails->getImageType() == HXS_IMAGE_OVERLAY) {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pImage);
        pImage = pOverlay ? (pOverlay->getForegroundImage() ? pOverlay->getForegroundImage()
                                                            : pOverlay->getBackgroundImage())
                          : nullptr;
        if (!pImage)
            return 0.0f;
    }
    float fValue = 0.0f;
    const long c = long(std::trunc(x)), r = long(std::trunc(y));
    // The sign is tested on the untruncated values, since -0.5 truncates to 0 and would read the
    // first column or row. getValue takes the row first.
    if (x < 0.0f || y < 0.0f || pImage->getValue<float>(r, c, fValue) != 0)
        return 0.0f;
    return fValue;
}

void CHXSImageView::updateScaleValues(tag_hxspt p)
{
    if (!m_pImageDetails) {
        qDebug("Found a case for which updateScaleValues is called with m_pImageDetails as NULL....");
        return;
    }
    if (!m_pDataset || m_fViewWidth == 0.0f || m_fViewHeight == 0.0f)
        return;
    const double nx = p.x / m_fViewWidth;
    const double ny = p.y / m_fViewHeight;
    CILImage* R = referenceImage();
    if (!R || R->getWidth() <= 0 || R->getHeight() <= 0)
        return;
    const double Rw = double(R->getWidth()), Rh = double(R->getHeight());
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    // Size and offset are set before the range test, so the signal sent for a position outside the
    // image carries current values too.
    pAdjust->fPixelSize = float(m_dFOV / Rh);
    const float fHalf = float(m_dFOV / Rw * 0.5);
    pAdjust->fPixelOffset = fHalf;
    const float c = float(nx * Rw);
    const float r = float((1.0 - ny) * Rh);
    // The lower bounds are needed beside the int casts, because int(-0.5) is 0. A position right
    // on the far edge, c equal to the width, counts as outside.
    if (int(c) < Rw && int(r) < Rh && c >= 0.0f && r >= 0.0f) {
        const float v = calculatePixelValue(c, r);
        if (m_pDataset->getUnit() == HXS_UNIT_COUNTS)
            m_pDataset->scaleValues(c, r, v, 0.0f);
        else
            m_pDataset->scaleValues(float(nx * m_dFOV - fHalf), float((1.0 - ny) * m_dFOV - fHalf), v, 0.0f);
    } else {
        // In centimetres the position is shifted back by half a pixel: with a 20 cm field and 400
        // columns the half is 0.025, so the middle reads 9.975.
        emit updatePosition(pAdjust);
    }
}

// Repeats the read-out at the last position, so that it follows a change of image or unit without
// a mouse move.
void CHXSImageView::callToUpdateImageInfo()
{
    m_bTexturesStale = true;
    updateScaleValues(m_lastReadoutPos);
}

int CHXSImageView::calibrateValues(tag_hxscord line, tag_hxscord* pOut, QString* pUnit)
{
    // An all-zero line stands for no line.
    if (line.x1 == 0.0f && line.y1 == 0.0f && line.x2 == 0.0f && line.y2 == 0.0f)
        return HXS_INVALID_INPUT;
    CILImage* R = referenceImage();
    const bool bCounts = !m_pDataset || m_pDataset->getUnit() == HXS_UNIT_COUNTS;
    if (!R || R->getHeight() <= 0 || m_fViewWidth == 0.0f || m_fViewHeight == 0.0f || !pOut)
        return HXS_INVALID_INPUT;
    // One factor, taken from the height, scales x and y alike. With a 20 cm field and 200 rows it
    // is 0.1, so row 150 becomes 15 cm.
    const double f = bCounts ? 1.0 : m_dFOV / double(R->getHeight());
    if (pUnit)
        *pUnit = bCounts ? QStringLiteral(" pixels") : QStringLiteral(" cm");
    const float Rw = float(R->getWidth()), Rh = float(R->getHeight());
    const float W = m_fViewWidth, H = m_fViewHeight;
    pOut->x1 = float(double(line.x1 / W * Rw) * f);
    pOut->y1 = float(double((1.0f - line.y1 / H) * Rh) * f);
    pOut->x2 = float(double(line.x2 / W * Rw) * f);
    pOut->y2 = float(double((1.0f - line.y2 / H) * Rh) * f);
    return HXS_NO_PROBLEM;
}

// Lets the base class compute the profile, then attaches title, units and step size. The base
// status is returned unchanged.
int CHXSImageView::calculateLineProfile(CILLineProfile* pProfile, bool& bChanged)
{
    const int nStatus = CHXSSimpleImageView::calculateLineProfile(pProfile, bChanged);
    if (!pProfile || !m_pDataset)
        return nStatus;
    // Created once and refilled on later calls. The profile is handed this same pointer, so the
    // object must stay alive while the profile uses it.
    if (!m_pProfileData)
        m_pProfileData = new sAdditionalProfileData;
    int k = m_pImageDetails ? m_pImageDetails->getImageType() : m_pDataset->getActiveImage();
    QString strKind;
    if (k == HXS_IMAGE_LUMINESCENT || k == HXS_IMAGE_WORKING_LUMINESCENT)
        strKind = m_pDataset->isFluorescentDataset() ? QStringLiteral("Fluorescent") : HXSGlobalConstants::g_strImages[1];
    else if (k >= 0 && k < 17)
        strKind = HXSGlobalConstants::g_strImages[k];
    const QString strTitle = m_pDataset->getClickNumber() + QStringLiteral(" : ") + strKind;
    auto tail = [](const QString& s) { return s.mid(s.lastIndexOf(QLatin1Char(':')) + 1); };
    const int nUnit = m_pDataset->getUnit();
    // Compares with the previous call's values, so it must run before they are overwritten below.
    // Only the part after the last colon counts: a new click number with the same image kind does
    // not raise the flag.
    if (tail(m_pProfileData->strTitle) != tail(strTitle) || m_pProfileData->nDisplayUnit != nUnit)
        bChanged = true;
    m_pProfileData->nDisplayUnit = nUnit;
    const long nPoints = pProfile->numPoints();
    double L = double(nPoints);
    const bool bFree = m_nProfileType == 2;
    double dFreeLength = 0.0;
    if (bFree) {
        // Straight distance between the end points: 30 columns by 40 rows gives 50.
        const double dx = pProfile->x2() - pProfile->x1(), dy = pProfile->y2() - pProfile->y1();
        dFreeLength = std::sqrt(dx * dx + dy * dy);
    }
    switch (nUnit) {
    case HXS_UNIT_COUNTS:
        setProfileUnitText(m_pProfileData->szXAxisUnit, "pixels");
        setProfileUnitText(m_pProfileData->szYAxisUnit, "Counts");
        L = bFree ? dFreeLength : double(nPoints);
        break;
    default: {
        setProfileUnitText(m_pProfileData->szXAxisUnit, "cms");
        if (nUnit == HXS_UNIT_RADIANCE)
            setProfileUnitText(m_pProfileData->szYAxisUnit, "Photons/s/cm\xb2/sr");
        else if (nUnit == HXS_UNIT_RADIANT_EFFICIENCY)
            setProfileUnitText(m_pProfileData->szYAxisUnit, "Radiant Efficiency");
        else
            setProfileUnitText(m_pProfileData->szYAxisUnit,
                               m_pDataset->isTransFluorescentDataset() ? " NTF Efficiency" : " Efficiency");
        // A profile that is not free is taken to span the whole field of view.
        L = bFree ? dFreeLength * m_pDataset->getCmPerPixel() : m_dFOV;
        break;
    }
    }
    // Axis length per point: 20 cm over 500 points gives 0.04. An empty profile gets 0 instead of
    // a division by zero.
    m_pProfileData->dXStep = nPoints > 0 ? double(float(L) / float(nPoints)) : 0.0;
    m_pProfileData->dYScale = 1.0;
    m_pProfileData->bCalibrated = nUnit != HXS_UNIT_COUNTS;
    m_pProfileData->strTitle = strTitle;
    pProfile->setRelatedData(m_pProfileData);
    return nStatus;
}
