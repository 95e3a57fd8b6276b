/*
 * Joins the first curves of neighbouring layers into bands of triangle fans and strips and feeds
 * those bands to a mesh. For each pair of layers, nearest-point links are collected, crossing
 * links are removed, the remaining gaps are filled by walking along both curves, and points with
 * several links become fans. Curves are treated as closed loops, so indices wrap round and a queue
 * of links is read in ring order from front to back. connectAll must fill the connections before a
 * mesh is built from them.
 */
#include "stitching/ConnectLayers.h"

#include <algorithm>
#include <iostream>
#include <limits>

// Band i joins layers i and i + 1, so n layers need n - 1 connections. A single layer leaves the
// array null, which is harmless because the loops over bands then never run. The curves are not
// owned and must outlive this object.
CurvesWithTriStripFan::CurvesWithTriStripFan(AllTheCurves* pCurves) : m_pCurves(pCurves)
{
    const size_t n = getNumOfSlices();
    Q_ASSERT(n >= 1);
    if (n > 1)
        m_connections.reset(new TriangleStripFan[n - 1]);
}

Curve& CurvesWithTriStripFan::getACurveFromLayer(size_t i, size_t k)
{
    auto& layer = m_pCurves->layer(i);
    Q_ASSERT(k < layer.size());
    auto it = layer.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(k));
    return *it;
}

// Visits the connected bands in order. makeBand runs after the upper layer's points were appended
// and before the lower layer's, so the point count it sees is the index where the lower layer will
// start. With connected layers of 5, 6 and 7 points in an empty mesh, band 0 sees 5 and band 1
// sees 11. Changing this order would shift the indices of the band.
template <typename AppendPoints, typename MakeBand>
void CurvesWithTriStripFan::forEachBand(AppendPoints&& appendPoints, MakeBand&& makeBand)
{
    const size_t n = getNumOfSlices();
    static const std::vector<Point2D> kNoPoints;
    auto appendLayer = [&](size_t i) {
        const auto& layer = m_pCurves->layer(i);
        appendPoints(layer.empty() ? kNoPoints : layer.front().pts,
                     m_pCurves->yStart + static_cast<double>(i) * m_pCurves->yStep);
    };
    // A layer's points go in once, before the first band that uses them; a band without
    // connection appends nothing, so a layer that joins no band has no points in the mesh.
    size_t last = 1000000;
    for (size_t i = 0; i + 1 < n; ++i) {
        const TriangleStripFan& tsf = getLayerConnectionNumber(i);
        if (tsf.isNoConnection())
            continue;
        if (last != i)
            appendLayer(i);
        makeBand(i, tsf);
        appendLayer(i + 1);
        last = i + 1;
    }
}

void CurvesWithTriStripFan::makeTriangleMesh(TriangleMesh<double>& mesh)
{
    forEachBand([&](const std::vector<Point2D>& pts, double y) { mesh.add2DPointsWithConstantY(pts, y); },
                [&](size_t, const TriangleStripFan& tsf) { tsf.makeTriangles(mesh.vertices.size(), mesh.triangles); });
}

void CurvesWithTriStripFan::makeTriangleStripFanMesh(TriangleStripFanMesh& mesh)
{
    // Sized before the loop because the bands write to fans[i] and strips[i] by index.
    mesh.setNumOfLayers(getNumOfSlices());
    forEachBand([&](const std::vector<Point2D>& pts, double y) { mesh.add2DPointsWithConstantY(pts, y); },
                [&](size_t i, const TriangleStripFan& tsf) {
                    tsf.makeIndicesFans(mesh.points.size(), mesh.fans[i]);
                    tsf.makeIndicesStrips(mesh.points.size(), mesh.strips[i]);
                });
}

// Only the first curve of a layer takes part. A layer without curves is passed on as an empty
// curve, so its bands end up marked as having no connection.
void ConnectLayers::connectAll(CurvesWithTriStripFan& curves)
{
    const Curve kEmpty;
    for (size_t i = 1; i < curves.getNumOfSlices(); ++i) {
        std::cout << "\nprocessing layer " << i << " and the one above it";
        const auto& upper = curves.getCurvesFromLayer(i - 1);
        const auto& lower = curves.getCurvesFromLayer(i);
        connect2layers(upper.empty() ? kEmpty : upper.front(), lower.empty() ? kEmpty : lower.front(),
                       curves.getLayerConnectionNumber(i - 1));
    }
    std::cout.flush();
}

void ConnectLayers::connect2layers(const Curve& upper, const Curve& lower, TriangleStripFan& tsf)
{
    const size_t nU = upper.size(), nL = lower.size();
    // At least one side needs three points: 2 against 3 is joined, 2 against 2 is not.
    if (nU == 0 || nL == 0 || (nU <= 2 && nL <= 2)) {
        tsf.specifyNoConnection();
        return;
    }
    tsf.setNumOfPoints(nU, nL);
    // A single point faces at least three here, so one fan around it, with point 0 as both first
    // and last spoke, replaces the search for links.
    if (nU == 1) {
        tsf.addFan(true, 0, 0, 0);
        return;
    }
    if (nL == 1) {
        tsf.addFan(false, 0, 0, 0);
        return;
    }
    std::vector<size_t> cU, cL;
    std::vector<double> dU, dL;
    findClosestIndicesAndTheirDistance(upper, lower, cU, cL, dU, dL);
    std::cout << "making connections without crossings ";
    Queues lists;
    Distances dists;
    bool upperIsSmall = true;
    makeConnectionsWithoutCrossings(nU, nL, cU, cL, dU, dL, lists, dists, upperIsSmall);
    std::cout << "completing connections ";
    completeTheConnectionsAndMakeIntoTSF(lists, upperIsSmall, upper, lower, tsf);
}

// One pass over all pairs fills both directions, so the cost is the product of the two sizes. The
// strict comparisons give ties to the lowest index.
void ConnectLayers::findClosestIndicesAndTheirDistance(const Curve& upper, const Curve& lower,
                                                       std::vector<size_t>& closestU, std::vector<size_t>& closestL,
                                                       std::vector<double>& distU, std::vector<double>& distL)
{
    const double kMax = std::numeric_limits<double>::max();
    closestU.assign(upper.size(), 0);
    closestL.assign(lower.size(), 0);
    distU.assign(upper.size(), kMax);
    distL.assign(lower.size(), kMax);
    for (size_t i = 0; i < upper.size(); ++i) {
        for (size_t j = 0; j < lower.size(); ++j) {
            const double d = distanceMeasure(upper.pts[i], lower.pts[j]);
            if (d < distU[i]) {
                distU[i] = d;
                closestU[i] = j;
            }
            if (d < distL[j]) {
                distL[j] = d;
                closestL[j] = i;
            }
        }
    }
}

// The links are stored per point of the curve with fewer points; on equal counts that is the upper
// one. Each list starts with the point's own nearest neighbour and gains the points of the other
// curve that are nearest to it, so at first no list is empty and no point of the larger curve is
// left out. Removing crossings may break both properties.
void ConnectLayers::makeConnectionsWithoutCrossings(size_t nU, size_t nL, const std::vector<size_t>& closestU,
                                                    const std::vector<size_t>& closestL,
                                                    const std::vector<double>& distU, const std::vector<double>& distL,
                                                    Queues& lists, Distances& dists, bool& upperIsSmall)
{
    if (nU == 0 || nL == 0)
        return;
    upperIsSmall = nL >= nU;
    const size_t nS = upperIsSmall ? nU : nL, nB = upperIsSmall ? nL : nU;
    const std::vector<size_t>& closestOfSmall = upperIsSmall ? closestU : closestL;
    const std::vector<size_t>& closestOfBig = upperIsSmall ? closestL : closestU;
    lists.assign(nS, Queue());
    for (size_t s = 0; s < nS; ++s)
        lists[s].push_back(closestOfSmall[s]);
    for (size_t b = 0; b < nB; ++b)
        lists[closestOfBig[b]].push_back(b);
    for (Queue& l : lists) {
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
    }
    makeIntoNiceFans(lists, nB);
    createCorrespondingMinDistant(lists, upperIsSmall ? distU : distL, upperIsSmall ? distL : distU, dists);
    size_t emptied = 0;
    size_t nRemoved = 0;
    // Dropping a link exposes another one at the end of its list, which may cross in turn, so
    // passes repeat until one removes nothing. Each further pass needs a removal in the one
    // before, so the loop ends.
    do
        nRemoved = removeCrossingIndices(lists, nS, nB, dists, emptied);
    while (nRemoved > 0);
}

// Rotates each list so that it starts after its widest gap on a ring of N points. With N = 10, the
// list 0, 1, 8, 9 has its widest gap between 1 and 8 and becomes 8, 9, 0, 1, so front and back are
// the true ends of the fan. The lists must be sorted and free of duplicates.
void ConnectLayers::makeIntoNiceFans(Queues& lists, size_t N)
{
    for (Queue& l : lists) {
        const size_t n = l.size();
        if (n < 2)
            continue;
        size_t best = 0;
        size_t gap = l[0] + N - l[n - 1];
        for (size_t j = 1; j < n; ++j) {
            if (l[j] - l[j - 1] > gap) {
                gap = l[j] - l[j - 1];
                best = j;
            }
        }
        if (best >= 1)
            std::rotate(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(best), l.end());
    }
}

// Builds distances parallel to the lists, so it must run after the rotation, and later removals
// must pop both together. A single entry is the small point's own nearest neighbour, hence
// distSmall.
void ConnectLayers::createCorrespondingMinDistant(const Queues& lists, const std::vector<double>& distSmall,
                                                  const std::vector<double>& distBig, Distances& dists)
{
    dists.assign(lists.size(), {});
    for (size_t s = 0; s < lists.size(); ++s) {
        if (lists[s].size() == 1)
            dists[s].push_back(distSmall[s]);
        else
            for (size_t b : lists[s])
                dists[s].push_back(distBig[b]);
    }
}

// Compares the last link of each point with the first link of the next linked point, at most half
// a ring ahead. Equal indices are allowed, since two fans may share a point. With nB = 10, ends 6
// and 4 cross, while 9 and 1 differ by 8, which is at least H, and count as passing through zero.
size_t ConnectLayers::removeCrossingIndices(Queues& lists, size_t nS, size_t nB, Distances& dists, size_t& emptied)
{
    if (nS < 3)
        return 0;
    const size_t H = nB / 2, HS = nS / 2;
    size_t nRemoved = 0;
    for (size_t s = 0; s < nS; ++s) {
        Queue& A = lists[s];
        if (A.empty())
            continue;
        size_t t = nS;
        for (size_t k = 1; k <= HS; ++k) {
            const size_t c = (s + k) % nS;
            if (c != s && !lists[c].empty()) {
                t = c;
                break;
            }
        }
        if (t == nS)
            continue;
        Queue& B = lists[t];
        std::deque<double>& dA = dists[s];
        std::deque<double>& dB = dists[t];
        auto dropOne = [&]() {
            // Of the two conflicting links the longer one goes; on equal distances it is the one
            // in A.
            if (dB.front() > dA.back()) {
                B.pop_front();
                dB.pop_front();
            } else {
                A.pop_back();
                dA.pop_back();
            }
            ++nRemoved;
        };
        const size_t a = A.back(), b = B.front();
        bool bCrossCase = b < a;
        // Here B starts more than half a ring above A, so it lies behind A across zero: with nB =
        // 10, A ending at 1 and B starting at 8 is a crossing.
        if (!bCrossCase && b - a > H) {
            while (!A.empty() && !B.empty() && A.back() < H && B.front() > H)
                dropOne();
            bCrossCase = !A.empty() && !B.empty();
        }
        if (bCrossCase)
            while (!A.empty() && !B.empty() && A.back() > B.front() && A.back() - B.front() < H)
                dropOne();
        if (A.empty())
            ++emptied;
        if (B.empty())
            ++emptied;
    }
    return nRemoved;
}

void ConnectLayers::completeTheConnectionsAndMakeIntoTSF(const Queues& lists, bool upperIsSmall, const Curve& upper,
                                                         const Curve& lower, TriangleStripFan& tsf)
{
    const size_t nU = upper.size(), nL = lower.size();
    Queues Uq(nU), Lq(nL);
    Queues& small = upperIsSmall ? Uq : Lq;
    Queues& big = upperIsSmall ? Lq : Uq;
    for (size_t s = 0; s < lists.size() && s < small.size(); ++s)
        small[s] = lists[s];
    // The larger side's queues are the mirror image of the small side's. Both views of a link must
    // agree, because the completion below jumps from one side to the other through them.
    for (size_t s = 0; s < lists.size(); ++s)
        for (size_t b : lists[s])
            if (b < big.size())
                big[b].push_back(s);
    for (Queue& q : big)
        std::sort(q.begin(), q.end());
    makeIntoNiceFans(big, small.size());
    completeTheConnections(Uq, Lq, upper, lower);
    std::cout << " creating tsf ";
    createTriangleStripFanFromConnectionNoWalkMethod(Uq, Lq, tsf);
}

// Goes once round the band, starting at the first linked upper point. From the current point it
// takes the last link; if the point at the other end has several links, that point becomes the
// current one, otherwise walk fills the gap up to the next linked point. It ends on returning to
// the starting point of either side.
void ConnectLayers::completeTheConnections(Queues& Uq, Queues& Lq, const Curve& upper, const Curve& lower)
{
    const size_t nU = Uq.size(), nL = Lq.size();
    size_t p0 = nU;
    for (size_t p = 0; p < nU; ++p)
        if (!Uq[p].empty()) {
            p0 = p;
            break;
        }
    if (p0 == nU)
        return; // no connection at all: the band is left without fans
    const size_t q0 = Uq[p0].front();
    Side side = Side::Upper;
    size_t cur = p0, stop = p0;
    if (Uq[p0].size() == 1 && Lq[q0].size() >= 2) {
        side = Side::Lower;
        cur = q0;
        stop = Lq[q0].front();
    }
    auto absDiff = [](size_t a, size_t b) { return a > b ? a - b : b - a; };
    size_t total = 0;
    const size_t limit = 2 * (nU + nL);
    for (;;) {
        size_t steps = 0;
        if (side == Side::Upper) {
            if (Uq[cur].empty())
                break;
            const size_t q = Uq[cur].back();
            if (Lq[q].size() < 2) {
                steps = walk(cur, q, Uq, Lq, upper, lower, cur, side);
            } else {
                // At least one step is counted for a change of side, so the total keeps growing
                // and the limit below stops a path that never gets back to its start.
                steps = std::max<size_t>(1, absDiff(cur, Lq[q].back()));
                side = Side::Lower;
                cur = q;
            }
        } else {
            if (Lq[cur].empty())
                break;
            const size_t p = Lq[cur].back();
            if (Uq[p].size() < 2) {
                steps = walk(p, cur, Uq, Lq, upper, lower, cur, side);
            } else {
                steps = std::max<size_t>(1, absDiff(cur, Uq[p].back()));
                side = Side::Upper;
                cur = p;
            }
        }
        total += steps;
        if ((side == Side::Upper && cur == stop) || (side == Side::Lower && cur == q0))
            break;
        if (total > limit) {
            std::cout << "\nWARNING: looping connection in this layer";
            break;
        }
    }
}

// Adds links from the pair (p, q) onwards, each time advancing on the side that gives the shorter
// new link; ties advance p. From (2, 5), with distance 1.0 to (2, 6) and 1.5 to (3, 5), it links 2
// and 6. On reaching a point that already has links, it closes the gap, reports that point through
// cur and side, and returns the number of steps.
size_t ConnectLayers::walk(size_t p, size_t q, Queues& Uq, Queues& Lq, const Curve& upper, const Curve& lower,
                           size_t& cur, Side& side)
{
    const size_t nU = Uq.size(), nL = Lq.size();
    size_t steps = 1;
    // Every step joins a point that had no connection, so the walk meets a connected one within
    // one turn of both loops.
    for (size_t nGuard = 0; nGuard <= nU + nL; ++nGuard) {
        const size_t np = (p + 1) % nU, nq = (q + 1) % nL;
        const double dQ = distanceMeasure(upper.pts[p], lower.pts[nq]);
        const double dP = distanceMeasure(lower.pts[q], upper.pts[np]);
        if (dP > dQ) {
            q = nq;
            if (!Lq[q].empty()) {
                Uq[p].push_back(q);
                // The closing link comes before the existing ones in ring order, so it goes to the
                // front, unless it is already there.
                if (Lq[q].front() != p)
                    Lq[q].push_front(p);
                cur = q;
                side = Side::Lower;
                return steps;
            }
        } else {
            p = np;
            if (!Uq[p].empty()) {
                Lq[q].push_back(p);
                if (Uq[p].front() != q)
                    Uq[p].push_front(q);
                cur = p;
                side = Side::Upper;
                return steps;
            }
        }
        Lq[q].push_back(p);
        Uq[p].push_back(q);
        ++steps;
    }
    cur = p;
    side = Side::Upper;
    return steps;
}

void ConnectLayers::createTriangleStripFanFromConnectionNoWalkMethod(const Queues& Uq, const Queues& Lq,
                                                                     TriangleStripFan& tsf)
{
    const size_t nU = Uq.size(), nL = Lq.size();
    // Two links to adjacent points are an ordinary strip triangle, not a fan. On a ring of 10, the
    // queue 9, 0 gives 1 and is no fan, while 0, 2 gives 2 and is one.
    auto isFan = [](const Queue& q, size_t nRing) {
        return q.size() >= 3 || (q.size() == 2 && (q[1] + nRing - q[0]) % nRing != 1);
    };
    std::vector<size_t> upperFans;
    for (size_t p = 0; p < nU; ++p)
        if (isFan(Uq[p], nL))
            upperFans.push_back(p);
    std::vector<std::pair<size_t, size_t>> lowerFans; // lower point, its first upper spoke
    for (size_t q = 0; q < nL; ++q)
        if (isFan(Lq[q], nU))
            lowerFans.emplace_back(q, Lq[q].front());
    tsf.setNumOfPoints(nU, nL);
    if (upperFans.empty() && lowerFans.empty()) {
        if (nU > 0 && Uq[0].size() == 2)
            tsf.makeStripOnly(Uq[0][1]);
        else
            tsf.specifyNoConnection(); // connections that form neither fans nor one strip
        return;
    }
    // The merge below needs ascending first spokes. They follow the ring and can fall once, where
    // they pass zero, so rotating at the first drop is enough: 7, 9, 2, 4 becomes 2, 4, 7, 9.
    for (size_t k = 1; k < lowerFans.size(); ++k) {
        if (lowerFans[k].second < lowerFans[k - 1].second) {
            std::rotate(lowerFans.begin(), lowerFans.begin() + static_cast<std::ptrdiff_t>(k), lowerFans.end());
            break;
        }
    }
    tsf.fans.clear();
    size_t i = 0, j = 0;
    auto emitUpper = [&](size_t p) { tsf.addFan(true, p, Uq[p].front(), Uq[p].back()); };
    auto emitLower = [&](size_t q) { tsf.addFan(false, q, Lq[q].front(), Lq[q].back()); };
    // Fans of both sides are merged by upper index; when a lower fan starts at the very point that
    // carries an upper fan, the upper one comes first.
    while (i < upperFans.size() && j < lowerFans.size()) {
        if (lowerFans[j].second < upperFans[i])
            emitLower(lowerFans[j++].first);
        else
            emitUpper(upperFans[i++]);
    }
    for (; i < upperFans.size(); ++i)
        emitUpper(upperFans[i]);
    for (; j < lowerFans.size(); ++j)
        emitLower(lowerFans[j].first);
}
