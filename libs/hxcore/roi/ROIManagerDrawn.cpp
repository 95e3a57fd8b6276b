// Creation of ROIs by the user and by the automatic finders: an ellipse or rectangle dragged on the
// view, a free-hand contour turned into a start point and a chain code, several ROIs or a grid
// placed in the visible area away from existing ROIs, and one automatic ROI from a record and a
// traced contour.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/roi/ROIWindowAccess_p.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QCursor>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace hxroi;

namespace {

// The placement's overlap tolerance and offset step, shared by every manager of the process.
double g_dIncFactor1 = 100.0;
double g_dIncFactor2 = 2.0;

// The chain code digit of one step (dx, dy) of a path whose y points up; 0 for any other step.
int chainDigit(int dx, int dy)
{
    // Digits go round in steps of 45 degrees: 0 along +x, 2 along -y, 4 along -x, 6 along +y, with
    // the odd ones on the diagonals. Only dx is fully checked: for dx of 0 or -1, a dy other than
    // -1 (and 0 for -1) is taken as +1, so a step of (0, 0) would give 6 and callers have to leave
    // it out.
    if (dx == 1)
        return dy == -1 ? 1 : (dy == 0 ? 0 : 7);
    if (dx == 0)
        return dy == -1 ? 2 : 6;
    if (dx == -1)
        return dy == -1 ? 3 : (dy == 0 ? 4 : 5);
    return 0;
}

} // namespace

double CROIManager::incFactor1() { return g_dIncFactor1; }
double CROIManager::incFactor2() { return g_dIncFactor2; }

// Acts on all managers, since the factors are shared by the process. The step factor returns to
// 2.0 here, whereas offsetROIXcYcForExistingROIs goes back to 3.0 when it runs through its own
// range.
void CROIManager::resetPlacementFactors()
{
    g_dIncFactor1 = 100.0;
    g_dIncFactor2 = 2.0;
}

// ---- Ellipse and rectangle dragged by hand --------------------------------------------------------

void CROIManager::createFreeHandCircleRectROI(long lType, double dX1, double dY1, double dX2, double dY2)
{
    const long shape = shapeOf(lType);
    if ((shape != 1 && shape != 2) || !m_pDataset)
        return;
    // The signs are kept for the centre, so a drag may go in any direction: from x 10 to x 4, w is
    // -6, the width 6 and the centre 7.
    const double w = dX2 - dX1;
    const double h = dY2 - dY1;
    // Refused only if both sides are below 1, so a drag of 5 by 0.2 passes. Written as a negated
    // >= so that a NaN side does not count as large enough.
    if (!(std::fabs(w) >= 1.0 || std::fabs(h) >= 1.0)) {
        informUser(QStringLiteral("The region is too small to create an ROI"));
        return;
    }
    tagROIInfo r;
    initROIInfo(r);
    r.lROIType = lType | kHandDrawn;
    r.dWidth = std::fabs(w);
    r.dHeight = std::fabs(h);
    r.dXc = dX1 + w / 2.0;
    r.dYc = dY1 + h / 2.0;
    std::unique_ptr<CROIBase> pROI(createROI(&r));
    if (!pROI)
        return;
    long lIndex = 1;
    if (m_pDataset->isPartOfSequence() && m_bApplyToSequence)
        chooseNextAvailableIndexInSequence(r.lROIType, lIndex);
    else
        chooseNextAvailableIndex(r.lROIType, lIndex);
    // createROI took only the shape from the record, so the full code, with the hand-drawn flag,
    // is set here before the ROI is named.
    pROI->setObjectType(r.lROIType);
    nameROI(pROI.get(), r.lROIType, lIndex);
    // The chosen name goes back into the record, because finishNewROI is given the record as the
    // source of the ROI's properties.
    r.strName = r.strLabel = pROI->getROIName();
    finishNewROI(pROI.get(), &r, false);
    CROIBase* pNew = pROI.release();
    m_oROIObjectList.append(pNew);
    QList<CROIBase*> lstNew{pNew};
    // Copies are taken before this ROI is linked below; each receiving manager then looks for
    // links in its own dataset.
    createROIsInSequence(lstNew);
    doAssociationWithMasterBkgROI(&lstNew);
    doSubjectROIAssociation(&lstNew);
    // Worked out after the append, so that the check can take the new mirror ROI into account.
    if (isMirrorCode(lType) && m_pDataset->isFluorescentDataset())
        m_pDataset->getToolInfo()->getRoiToolsControl()->bPhotoMask = m_pDataset->checkMirrorROIPhotoMask();
    signalROICreateEvent();
    selectLastCreatedROI();
    updateImageWindowButtons(m_pDataset);
}

// ---- Free-hand contour -----------------------------------------------------------------------------

void CROIManager::findContourCenter(const QList<Coord2d>& lstPoints, double* pdX, double* pdY)
{
    if (!pdX || !pdY)
        return;
    *pdX = 0.0;
    *pdY = 0.0;
    // Fewer than two points leave the centre at (0, 0). From two on, the last point is dropped
    // without a comparison, so the caller has to pass a closed contour whose last point repeats
    // the first.
    if (lstPoints.size() < 2)
        return;
    // The vertices without the closing repeat of the first point.
    std::vector<Coord2d> v(lstPoints.cbegin(), lstPoints.cend() - 1);
    // Each round smooths the dents out of the outline by dropping vertices next to those that turn
    // the wrong way. Once no vertex turns against the rest, the mean of the remaining vertices is
    // the centre. A further round always has fewer vertices, so the loop ends.
    for (;;) {
        const size_t m = v.size();
        std::vector<double> turns(m, 0.0);
        int nPositive = 0;
        for (size_t i = 0; i < m; ++i) {
            const Coord2d& prev = v[i == 0 ? m - 1 : i - 1];
            const Coord2d& next = v[i + 1 == m ? 0 : i + 1];
            const double ax = v[i].x - prev.x, ay = v[i].y - prev.y;
            const double bx = next.x - v[i].x, by = next.y - v[i].y;
            // The cross product over both lengths is the sine of the turning angle; only its sign
            // is used. Two equal points in a row give 0/0, a NaN that fails both comparisons, so
            // such a vertex is never marked.
            turns[i] = (ax * by - ay * bx) / (std::hypot(ax, ay) * std::hypot(bx, by));
            if (turns[i] > 0.0)
                ++nPositive;
        }
        // The rarer direction is taken as the dents, which makes the result independent of whether
        // the contour was drawn clockwise or not. With 4 positive turns out of 5 the negative one
        // is marked; on a tie the positive ones are.
        const bool bMarkNegative = nPositive > static_cast<int>(m) - nPositive;
        std::vector<char> marked(m, 0);
        bool bAny = false;
        for (size_t i = 0; i < m; ++i) {
            marked[i] = bMarkNegative ? turns[i] < 0.0 : turns[i] > 0.0;
            bAny = bAny || marked[i];
        }
        if (!bAny) {
            for (const Coord2d& p : v) {
                *pdX += p.x;
                *pdY += p.y;
            }
            *pdX /= static_cast<double>(m);
            *pdY /= static_cast<double>(m);
            return;
        }
        std::vector<Coord2d> kept;
        for (size_t i = 0; i < m; ++i) {
            // The marked vertex itself stays and its unmarked neighbours go. Of the vertices 0 to
            // 4 with 2 marked, 1 and 3 are dropped and 0, 2 and 4 go into the next round. Indices
            // wrap, since the outline is closed.
            const bool bNeighbour = marked[i == 0 ? m - 1 : i - 1] || marked[i + 1 == m ? 0 : i + 1];
            if (marked[i] || !bNeighbour)
                kept.push_back(v[i]);
        }
        if (kept.size() == m || kept.empty()) {
            // Nothing could be dropped: the mean of what is left.
            for (const Coord2d& p : v) {
                *pdX += p.x;
                *pdY += p.y;
            }
            *pdX /= static_cast<double>(m);
            *pdY /= static_cast<double>(m);
            return;
        }
        v.swap(kept);
    }
}

void CROIManager::createFreeHandContourROI(long lType, QList<Coord2d> lstPoints)
{
    if (!isContourCode(lType) || !m_pDataset || lstPoints.isEmpty())
        return;
    CHXSDataset* d = m_pDataset;
    // An overlay has no data of its own to measure here, so the image type chosen for analysis
    // stands in for it. A negative type leads to the message below.
    int nType = d->getActiveImage();
    if (nType == HXS_IMAGE_OVERLAY)
        nType = d->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
    CILImage* pImage = nType >= 0 ? d->getCoreImage(static_cast<tag_eimagetype>(nType)) : nullptr;
    if (!d->getCoreImage(d->getActiveImage()) || !pImage || !pImage->hasData()) {
        informUser(QStringLiteral("Unable to create Contour ROI. No luminescent image present."));
        return;
    }
    const double W = static_cast<double>(pImage->getWidth());
    const double H = static_cast<double>(pImage->getHeight());
    const HXSCORD rect = imageRect(m_pImageView);
    const double Rw = rect.x2, Rh = rect.y2;
    // Both extents are divisors further down.
    if (Rw == 0.0 || Rh == 0.0)
        return;
    QList<Coord2d> lstView;
    // Image pixels become view coordinates: with W 1000 and Rw 500, x 200 becomes 100. A negative
    // extent turns the axis round.
    for (const Coord2d& p : qAsConst(lstPoints))
        lstView.append(Coord2d(p.x * Rw / W, p.y * Rh / H));
    double cx = 0.0, cy = 0.0;
    findContourCenter(lstView, &cx, &cy);
    const QVector<double> ratio = viewRatio(m_pImageView);
    const double rx = ratio.value(0, 1.0), ry = ratio.value(1, 1.0);

    // Converting a double outside the range of int is undefined, so values are first limited to
    // plus or minus 1e9.
    auto toInt = [](double v) {
        const double dLimit = 1.0e9;
        return static_cast<int>(std::max(-dLimit, std::min(dLimit, v)));
    };
    // The contour is traced twice: the path in pixels supplies the chain code, the path in object
    // units supplies the start point and the size.
    std::vector<Coord2d> pixelPath, objectPath;
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    Coord2d prevPixel, prevObject;
    for (int i = 0; i < lstView.size(); ++i) {
        const Coord2d object(lstView[i].x / rx, lstView[i].y / ry);
        // Dividing by the absolute extent undoes the scaling but keeps its sign. With H 800 and Rh
        // -400, y 100 becomes -50 in the view and -100 here, so y points up, as chainDigit
        // expects.
        const Coord2d pixel(lstView[i].x * W / std::fabs(Rw), lstView[i].y * H / std::fabs(Rh));
        // The first point only sets the start of the first segment. A contour of one point
        // therefore has no path and ends at the empty check below.
        if (i > 0) {
            for (const Coord2d& q : getIntermediatePoints(toInt(prevPixel.x), toInt(prevPixel.y), toInt(pixel.x),
                                                          toInt(pixel.y)))
                pixelPath.push_back(q);
            for (const Coord2d& q : getIntermediatePoints(toInt(prevObject.x), toInt(prevObject.y), toInt(object.x),
                                                          toInt(object.y))) {
                objectPath.push_back(q);
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y);
                maxY = std::max(maxY, q.y);
            }
        }
        prevPixel = pixel;
        prevObject = object;
    }
    if (objectPath.empty())
        return;
    QString strDirections;
    for (size_t i = 0; i + 1 < pixelPath.size(); ++i) {
        const int dx = static_cast<int>(pixelPath[i + 1].x - pixelPath[i].x);
        const int dy = static_cast<int>(pixelPath[i + 1].y - pixelPath[i].y);
        // Standing still is no step of the chain; chainDigit would turn it into a 6.
        if (dx == 0 && dy == 0)
            continue;
        strDirections += QChar(QLatin1Char(static_cast<char>('0' + chainDigit(dx, dy))));
    }

    auto pInfo = std::make_unique<tagROIInfo>();
    initROIInfo(*pInfo);
    pInfo->lROIType = lType;
    pInfo->strROIType.clear();
    pInfo->strShape = QStringLiteral("Contour");
    pInfo->dWidth = std::fabs(maxX - minX);
    pInfo->dHeight = std::fabs(maxY - minY);
    // The centre was found in view coordinates, so it is divided by the ratio to object units
    // first and then converted to image coordinates, which the record holds.
    d->convertObjectToImageCoords(cx / rx, cy / ry, pInfo->dXc, pInfo->dYc, true);
    // One chain digit stands for one pixel of the binned image, so the step length in both
    // directions is the binning factor.
    const int b = static_cast<int>(d->getBinningForImage(static_cast<tag_eimagetype>(nType)));
    pInfo->nXDelta = b;
    pInfo->nYDelta = b;
    pInfo->strDirections = strDirections;
    d->convertObjectToImageCoords(objectPath.front().x, objectPath.front().y, pInfo->dX0, pInfo->dY0, true);
    pInfo->dCmPerPixel = d->getCmPerPixel();
    pInfo->dLineSize = 2.0;
    pInfo->strName = kindName(lType, 1);
    pInfo->strLabel = pInfo->strName;
    // The list only borrows the record; pInfo owns it and outlives the call below.
    QList<tagROIInfo*> lstRecord{pInfo.get()};
    // The record path takes the first free index: start from 1.
    createROIFromFile(&lstRecord, false, true);
}

// ---- Several ROIs or a grid placed in the visible area -----------------------------------------

bool CROIManager::offsetROIXcYcForExistingROIs(double& dXc, double& dYc, double& dWidth, double& dHeight)
{
    const QVector<double> ratio = viewRatio(m_pImageView);
    const double rx = ratio.value(0, 1.0), ry = ratio.value(1, 1.0);
    const HXSCORD zoom = zoomCoords(m_pImageView);
    // Limits of the visible area in object units. T is the upper edge and the larger value, as the
    // height is taken as y1 - y2 below.
    const double L = zoom.x1 / rx, R = zoom.x2 / rx, T = zoom.y1 / ry, B = zoom.y2 / ry;
    // With more than 300 ROIs the search is given up and the position stays as it came in.
    if (m_oROIObjectList.size() > 300)
        return true;
    for (int nGuard = 0; nGuard < 100000; ++nGuard) {
        // The tolerance is the visible extent over factor 1, the step is the tolerance times
        // factor 2. A view 200 units wide with 100 and 2.0 gives a tolerance of 2 and a step of 4;
        // after one wrap, with 150 and 1.7, about 1.33 and 2.27.
        const double tx = (zoom.x2 - zoom.x1) / rx / g_dIncFactor1;
        const double ty = (zoom.y1 - zoom.y2) / ry / g_dIncFactor1;
        bool bOverlap = false;
        for (CROIBase* p : qAsConst(m_oROIObjectList)) {
            if (!p)
                continue;
            double px = 0.0, py = 0.0, pw = 0.0, ph = 0.0;
            p->getCenterPos(px, py);
            p->getSize(pw, ph);
            // An overlap here means almost the same centre and almost the same size. A small ROI
            // inside a large one, or two that merely cross, do not count.
            if (std::fabs(dXc - px) < tx && std::fabs(dYc - py) < ty && std::fabs(dWidth - pw) < tx
                && std::fabs(dHeight - ph) < ty) {
                bOverlap = true;
                break;
            }
        }
        // True tells that the position was moved, false that the first one was already free. The
        // new position itself comes back through dXc and dYc.
        if (!bOverlap)
            return nGuard > 0;
        // The search goes right and down at once. Past the right edge it restarts at the left,
        // past the bottom at the top, with half the size kept as a margin so that the ROI stays in
        // view.
        dXc += tx * g_dIncFactor2;
        dYc -= ty * g_dIncFactor2;
        bool bWrapped = false;
        if (dXc > R - dWidth / 2.0) {
            dXc = L + dWidth / 2.0;
            if (dYc < B + dHeight / 2.0)
                dYc = T - dHeight / 2.0;
            bWrapped = true;
        } else if (dYc < B + dHeight / 2.0) {
            dYc = T - dHeight / 2.0;
            bWrapped = true;
        }
        if (bWrapped) {
            // Each wrap makes the grid of tried positions finer, so the next pass hits places the
            // last one missed. From 100, the second wrap reaches 200 and starts over at 100 and
            // 3.0, after zooming the view out if there is one. The values stay for the next
            // placement, whichever manager makes it.
            g_dIncFactor1 += 50.0;
            g_dIncFactor2 -= 0.3;
            if (g_dIncFactor2 <= 0.3 || g_dIncFactor1 >= 200.0) {
                g_dIncFactor1 = 100.0;
                g_dIncFactor2 = 3.0;
                if (m_pImageView) {
                    m_bViewZoomedOut = true;
                    if (!zoomOutView(m_pImageView))
                        return false;
                }
            }
        }
    }
    return true;
}

void CROIManager::createMultipleROI(long lType, int nCount, QVector<double> vecRatio, HXSCORD sZoom, double dToolZoom,
                                    HXSCORD sImageRect)
{
    if (!m_pDataset || vecRatio.size() < 2 || nCount <= 0)
        return;
    CHXWaitCursor cursor;
    const double rx = vecRatio[0], ry = vecRatio[1];
    const double L = sZoom.x1 / rx, R = sZoom.x2 / rx, T = sZoom.y1 / ry, B = sZoom.y2 / ry;
    const double V = R - L;
    const bool bGrid = isGridCode(lType);
    // An ROI is one eighth of the visible width. The tool zoom is applied too, except for a
    // dataset of a sequence that has no view.
    double s = V / 8.0;
    if (!m_pDataset->isPartOfSequence() || m_pImageView)
        s *= dToolZoom;
    tagROIInfo r;
    initROIInfo(r);
    // However many are asked for, a grid is made once, 0.8 of the visible width and in the middle
    // of the view.
    if (bGrid) {
        nCount = 1;
        s = 0.8 * (sZoom.x2 - sZoom.x1) / rx;
        r.dLineSize = 1.0;
    }
    r.dWidth = s;
    r.dHeight = s;
    r.lROIType = lType;
    double dBase = L + s / 2.0;
    if (dToolZoom < 1.0 && !(!m_pImageView && m_pDataset->isPartOfSequence()))
        dBase = sImageRect.x1 - 100.0;
    QList<CROIBase*> lstCreated;
    for (int i = 0; i < nCount; ++i) {
        double x = 0.0, y = 0.0;
        if (isMirrorCode(lType)) {
            const double F = m_pDataset->getFOVForImage(m_pDataset->getActiveImage());
            x = (10.0 * F / 2.0 + 40.0) / (10.0 * F) * V;
            y = (T - B) / 2.0;
            offsetROIXcYcForExistingROIs(x, y, r.dWidth, r.dHeight);
        } else if (bGrid) {
            x = (L + R) / 2.0;
            y = (T + B) / 2.0;
        } else {
            // Neighbours lie 1.5 sizes apart, which leaves half a size between them. With L 0, s
            // 10 and dBase 5, the centres are at 10, 25 and 40.
            x = dBase + 1.5 * i * s + s / 2.0;
            y = (T + B) / 2.0 + s;
            // Earlier ROIs of this loop are already in the list, so each new one also keeps clear
            // of them.
            offsetROIXcYcForExistingROIs(x, y, r.dWidth, r.dHeight);
        }
        r.dXc = x;
        r.dYc = y;
        std::unique_ptr<CROIBase> pROI(createROI(&r));
        if (!pROI)
            continue;
        // Rows and columns are coded in the type, and createROI does not read them, so they are
        // set here. The cast relies on grid codes having shape 3, for which createROI builds a
        // CROIGrid.
        if (bGrid) {
            int c = 0, rows = 0;
            getGridRowCols(lType, c, rows);
            static_cast<CROIGrid*>(pROI.get())->setGridSize(c, rows);
        }
        long lIndex = 1;
        if (m_pDataset->isPartOfSequence() && m_bApplyToSequence)
            chooseNextAvailableIndexInSequence(lType, lIndex);
        else
            chooseNextAvailableIndex(lType, lIndex);
        pROI->setObjectType(lType);
        nameROI(pROI.get(), lType, lIndex);
        r.strName = r.strLabel = pROI->getROIName();
        finishNewROI(pROI.get(), &r, false);
        CROIBase* pNew = pROI.release();
        m_oROIObjectList.append(pNew);
        lstCreated.append(pNew);
        createROIsInSequence(QList<CROIBase*>{pNew});
        // Each new ROI is drawn before the next; the user's input (a key of a menu, a close)
        // waits until the last one is in, as in the other steps that paint while they work.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    }
    // Linking and announcing are done once for the batch. doSubjectROIAssociation goes by the
    // first entry, which is enough here because all ROIs of the batch share lType.
    doAssociationWithMasterBkgROI(&lstCreated);
    doSubjectROIAssociation(&lstCreated);
    signalROICreateEvent();
    selectLastCreatedROI();
}

// ---- Automatic ROI ------------------------------------------------------------------------------

bool CROIManager::createAutoROI(tagROIInfo* pInfo, tagContourTraceInfo* pTrace)
{
    // The caller's record is also an output: its colour, line size and links are overwritten, and
    // on success it carries the final name and label. False comes back only for a null record, no
    // dataset, or a contour without trace points.
    if (!pInfo || !m_pDataset)
        return false;
    CHXPreference::getPreferredROILineColor(m_pDataset->isFluorescentDataset(), pInfo->oColor);
    pInfo->dLineSize = 2.0;
    pInfo->strSubjectROI = NONE_STRING;
    pInfo->strBkgROI = NONE_STRING;
    pInfo->strSubjectID.clear();
    pInfo->strSubjectLabel.clear();
    const long lType = pInfo->lROIType;
    std::unique_ptr<CROIBase> pROI(createROI(pInfo));
    QList<CROIBase*> lstCreated;
    if (pROI) {
        // Checked before the ROI is named or appended, so leaving here frees it and the list stays
        // as it was.
        if (isContourCode(lType) && (!pTrace || !pTrace->pX || !pTrace->pY || pTrace->nPoints <= 0))
            return false;
        long lIndex = 1;
        // Only automatic measurements get an index that is free across the sequence; other kinds
        // take the lowest free one of this dataset.
        if (isAutoMeasurementCode(lType) && m_pDataset->isPartOfSequence() && m_bApplyToSequence)
            chooseNextAvailableIndexInSequence(lType, lIndex);
        else
            chooseNextAvailableIndex(lType, lIndex);
        pROI->setObjectType(lType);
        nameROI(pROI.get(), lType, lIndex);
        QString strThreshold;
        // Subject, background and mirror codes are tested first, so they get the none text even if
        // their code is also an automatic one. A code that fits neither branch leaves the text
        // empty.
        if (isSubjectCode(lType) || isBackgroundCode(lType) || isMirrorCode(lType)) {
            strThreshold = NONE_STRING;
        } else if (isAutoCode(lType)) {
            pROI->setFracPeakValue(pInfo->dFracPeak);
            strThreshold = QString::number(static_cast<qint32>(pInfo->dFracPeak * 100.0));
        }
        if (isContourCode(lType)) {
            std::vector<Coord2d> points(static_cast<size_t>(pTrace->nPoints));
            QString strDirections;
            for (long i = 0; i < pTrace->nPoints; ++i) {
                // Adding 0.5 goes from the corner of a pixel to its centre: pixel 12 is converted
                // as 12.5.
                m_pDataset->convertImageToObjectCoords(pTrace->pX[i] + 0.5, pTrace->pY[i] + 0.5,
                                                       points[static_cast<size_t>(i)].x,
                                                       points[static_cast<size_t>(i)].y);
                // Exactly one digit per point, so that digits and points stay in step: the
                // remainder by 10 keeps a code to a single character (12 gives '2'), and a trace
                // without directions gives '0' throughout.
                const uint32_t code = pTrace->pDirection ? pTrace->pDirection[i] : 0u;
                strDirections += QChar(QLatin1Char(static_cast<char>('0' + (code % 10))));
            }
            auto* pContour = static_cast<CROIContour*>(pROI.get());
            pContour->setEdgeCoords(points.data(), pTrace->nPoints);
            pContour->setStartPoints(points.front().x, points.front().y);
            pContour->setDirections(strDirections);
            pContour->setDeltaPoints(pInfo->nXDelta, pInfo->nYDelta);
        }
        // The record needs the final name before finishNewROI gets it.
        pInfo->strName = pInfo->strLabel = pROI->getROIName();
        finishNewROI(pROI.get(), pInfo, false);
        // Set after finishNewROI, so that this text is the one that stays whatever that call
        // derives from the record.
        pROI->setThresholdPercentage(strThreshold);
        pROI->getLabel()->setLabelText(pInfo->strLabel.toLatin1().constData());
        CROIBase* pNew = pROI.release();
        m_oROIObjectList.append(pNew);
        lstCreated.append(pNew);
    }
    doAssociationWithMasterBkgROI(&lstCreated);
    doSubjectROIAssociation(&lstCreated);
    signalROICreateEvent();
    selectLastCreatedROI();
    return true;
}
