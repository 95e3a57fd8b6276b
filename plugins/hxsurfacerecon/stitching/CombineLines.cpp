/*
 * Turns the curves of each layer into one curve by averaging radii around the layer's centre. The
 * centres of all layers are computed first; each layer then goes through length selection, polar
 * conversion, weighting, the table of radius samples per angle, and finally thinning. The steps
 * pass data through members that are overwritten for every layer, so they must run in the order
 * set by combineThisSlice, after combine has stored the two containers. Indices in m_vLong are
 * positions in the current layer's curve list.
 */
#include "stitching/CombineLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTiny = 2.2250738585072014e-308;

// Brings an angle difference into (-pi, pi] with at most one turn of correction, which is enough
// for inputs above -3 pi and up to 3 pi. From -3.0 to 3.0 the difference 6.0 becomes about -0.28,
// the short way round.
double wrapAngle(double d)
{
    if (d > kPi)
        d -= 2 * kPi;
    else if (d <= -kPi)
        d += 2 * kPi;
    return d;
}

} // namespace

void CombineLines::combine(AllTheCurves& in, AllTheCurves& out)
{
    m_pIn = &in;
    m_pOut = &out;
    findAllCenters();
    const size_t n = std::min(in.getNumOfSlices(), out.getNumOfSlices());
    for (size_t i = 0; i < n; ++i) {
        combineThisSlice(i);
        reduceCurveResolution(i);
    }
}

void CombineLines::chooseLongEnoughCurves(std::list<Curve>& curves)
{
    m_vLong.clear();
    m_vShort.clear();
    size_t i = 0;
    for (Curve& c : curves) {
        (c.getCurveLength() >= kLongCurve ? m_vLong : m_vShort).push_back(i);
        ++i;
    }
}

// Mean of the points of the long curves, each point counting equally, so densely sampled curves
// pull harder. m_vLong is ascending, which lets the cursor k follow the list in one pass. Without
// long curves the centre is (0, 0). The selection it leaves in m_vLong belongs to this layer, so
// combineThisSlice must select again.
Point2D CombineLines::findCenter(std::list<Curve>& curves)
{
    chooseLongEnoughCurves(curves);
    double sx = 0.0, sy = 0.0;
    size_t n = 0;
    size_t i = 0;
    size_t k = 0;
    for (const Curve& c : curves) {
        if (k < m_vLong.size() && m_vLong[k] == i) {
            for (const Point2D& p : c.pts) {
                sx += p.x;
                sy += p.y;
                ++n;
            }
            ++k;
        }
        ++i;
    }
    return n == 0 ? Point2D(0, 0) : Point2D(sx / static_cast<double>(n), sy / static_cast<double>(n));
}

void CombineLines::findAllCenters()
{
    m_vCenters.assign(m_pIn->getNumOfSlices(), Point2D(0, 0));
    for (size_t i = 0; i < m_pIn->getNumOfSlices(); ++i)
        m_vCenters[i] = findCenter(m_pIn->layer(i));
}

std::vector<const Curve*> CombineLines::currentCurves() const
{
    std::vector<const Curve*> v;
    for (const Curve& c : m_pIn->layer(m_nLayer))
        v.push_back(&c);
    return v;
}

void CombineLines::combineThisSlice(size_t layer)
{
    m_nLayer = layer;
    chooseLongEnoughCurves(m_pIn->layer(layer));
    calculateWeightRadiusAndAngleInfo();
    makeRadiusAndWeightTable();
    makeCurvesFromTheTable();
}

void CombineLines::calculateWeightRadiusAndAngleInfo()
{
    const std::vector<const Curve*> curves = currentCurves();
    // One entry per curve, short ones included, so that m_vLong can index it directly; entries of
    // short curves stay empty.
    m_vInfos.assign(curves.size(), CurveInfo());
    const Point2D& c = m_vCenters[m_nLayer];
    for (size_t li : m_vLong) {
        CurveInfo& info = m_vInfos[li];
        for (const Point2D& p : curves[li]->pts) {
            info.angles.push_back(p.angle(c));
            info.radii.push_back(p.distance(c));
        }
    }
    calculateTheWeights();
}

// The weight is a tent over arc length. Points at arc lengths 0, 1, 2 and 4 have half = 2 and get
// the weights 0, 0.5, 1 and 0. A curve of zero length gets zero weights, which avoids a division
// by zero.
void CombineLines::calculateTheWeights()
{
    const std::vector<const Curve*> curves = currentCurves();
    for (size_t li : m_vLong) {
        const std::vector<Point2D>& pts = curves[li]->pts;
        CurveInfo& info = m_vInfos[li];
        std::vector<double> s(pts.size(), 0.0);
        for (size_t j = 1; j < pts.size(); ++j)
            s[j] = s[j - 1] + pts[j].distance(pts[j - 1]);
        const double half = s.empty() ? 0.0 : s.back() / 2;
        info.weights.resize(pts.size());
        for (size_t j = 0; j < pts.size(); ++j)
            info.weights[j] = half > 0.0 ? (s[j] < half ? s[j] : s.back() - s[j]) / half : 0.0;
    }
}

void CombineLines::makeSortedAngleValuesFromAllCurves()
{
    m_vAngles.clear();
    for (size_t li : m_vLong)
        m_vAngles.insert(m_vAngles.end(), m_vInfos[li].angles.begin(), m_vInfos[li].angles.end());
    std::sort(m_vAngles.begin(), m_vAngles.end());
    m_vAngles.erase(std::unique(m_vAngles.begin(), m_vAngles.end()), m_vAngles.end());
}

void CombineLines::makeAngleToIndexInfo()
{
    m_angleIndex.clear();
    for (size_t k = 0; k < m_vAngles.size(); ++k)
        m_angleIndex[m_vAngles[k]] = k;
}

void CombineLines::makeRadiusAndWeightTable()
{
    makeSortedAngleValuesFromAllCurves();
    makeAngleToIndexInfo();
    const size_t nBins = m_vAngles.size();
    m_vTable.assign(nBins, {});
    const int32_t A = static_cast<int32_t>(nBins);
    const int32_t H = A / 2;
    const std::vector<const Curve*> curves = currentCurves();
    for (size_t li : m_vLong) {
        const CurveInfo& info = m_vInfos[li];
        const Curve& curve = *curves[li];
        size_t bPrev = 0;
        for (size_t j = 0; j < info.angles.size(); ++j) {
            // The lookup by exact double works because the bins were built from these very values;
            // at() would throw for any other angle.
            const size_t bj = m_angleIndex.at(info.angles[j]);
            m_vTable[bj].push_back({info.radii[j], info.weights[j]});
            if (j > 0) {
                int32_t m = static_cast<int32_t>(bj) - static_cast<int32_t>(bPrev);
                // A step across the end of the sorted bins is made positive: with 10 bins, going
                // from bin 8 to bin 1 gives -7, then 3, and bins 9 and 0 are filled. Steps towards
                // smaller angles stay negative and fill nothing.
                if (m < -H)
                    m += A;
                if (m >= 0 && m <= H) {
                    const double t = curve.pointDistanceFromPrecedingPoint(j);
                    if (t <= 2.5) {
                        // Interpolated samples count less the wider the gap: a gap of 1.5 gives
                        // the factor 0.6, and the widest accepted one, 2.5, gives 0.2.
                        const double f = t < 0.5 ? 1.0 : 1.0 - (t - 0.5) / 2.5;
                        const double a = info.angles[j - 1], r = info.radii[j - 1], w = info.weights[j - 1];
                        const double d = wrapAngle(info.angles[j] - a);
                        for (int32_t step = 1; step < m; ++step) {
                            const size_t k = (bPrev + static_cast<size_t>(step)) % nBins;
                            const double e = wrapAngle(m_vAngles[k] - a);
                            m_vTable[k].push_back(
                                {r + (info.radii[j] - r) * e / d, (w + (info.weights[j] - w) * e / d) * f});
                        }
                    }
                }
            }
            bPrev = bj;
        }
    }
}

void CombineLines::makeCurvesFromTheTable()
{
    std::list<Curve>& layer = m_pOut->layer(m_nLayer);
    layer.clear();
    layer.emplace_back();
    Curve& out = layer.back();
    const Point2D& c = m_vCenters[m_nLayer];
    for (size_t k = 0; k < m_vTable.size(); ++k) {
        const auto& bin = m_vTable[k];
        if (bin.empty())
            continue;
        double W = 0.0, sum = 0.0;
        for (const auto& rw : bin) {
            W += rw.weight;
            sum += rw.radius * rw.weight;
        }
        if (!(W > kTiny))
            continue;
        const double mu = sum / W;
        double W2 = 0.0, sum2 = 0.0;
        for (const auto& rw : bin) {
            // The second mean leaves out samples 0.5 or more from the first. Radii 10.0, 10.2 and
            // 10.9 of equal weight have the mean 10.37, so 10.9 drops out and R is 10.1. Two equal
            // samples at 10 and 12 both drop out, and the angle yields no point.
            if (std::fabs(rw.radius - mu) < 0.5) {
                W2 += rw.weight;
                sum2 += rw.radius * rw.weight;
            }
        }
        if (!(W2 > kTiny))
            continue;
        const double R = sum2 / W2;
        out.addPoint(c.x + R * std::cos(m_vAngles[k]), c.y + R * std::sin(m_vAngles[k]));
    }
}

void CombineLines::reduceCurveResolution(size_t layer)
{
    Curve& curve = m_pOut->layer(layer).front();
    std::cout << " slicenum " << layer << " starting combined points  " << curve.size();
    if (curve.size() < 10) {
        std::cout << "\n";
        return;
    }
    const std::vector<Point2D> copy = curve.pts;
    curve.pts.clear();
    curve.addPoint(copy.front());
    Point2D last = copy.front();
    for (const Point2D& p : copy) {
        if (p.distance(last) > 1.0) {
            curve.addPoint(p);
            last = p;
        }
    }
    std::cout << " reduced to " << curve.size() << "\n";
}
