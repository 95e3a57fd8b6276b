/*
 * Cuts triangles and lines with a plane and turns the loose cut segments into polylines that can
 * be drawn, filled or read out as plot arrays. Crossing points arrive one at a time and are paired
 * into two-point segments, which wait in a list of new segments. Drawing, filling and reading out
 * first join whatever waits there, end to end, into the grouped list, so the cost of joining is
 * paid once per batch of cuts. The set owns the segments of both lists, and joining deletes those
 * that were absorbed. Drawing and filling issue OpenGL calls and so need a current context.
 */
#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/scene3d/C3DLineSet.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <cmath>
#include <cstdlib>

namespace {

/// Straightness tolerance of the thinning step.
constexpr float kOnlineTolerance = 5e-5f;

// The plane is n . p = d with d in pPlane[3], so the last value is subtracted; a plane given as A
// x + B y + C z + D = 0 has to be passed with -D. The result is a true distance only for a unit
// normal, but its sign and the ratios used for clipping hold for any length.
double planeDistance(const double* pPlane, const Vec3f& p)
{
    return pPlane[0] * p.x + pPlane[1] * p.y + pPlane[2] * p.z - pPlane[3];
}

// A vector shorter than 1e-12 comes back as it is, so a zero step between repeated points yields a
// zero direction, not NaN.
Vec3f unit(const Vec3f& v)
{
    Vec3f u(v);
    u.normalize();
    return u;
}

} // namespace

// ---- C3DLineSegment ---------------------------------------------------------------------------

C3DLineSegment::C3DLineSegment(C3DLineSet* pSet, const _UVec3f& a, const _UVec3f& b)
    : m_oStart(a)
    , m_oEnd(b)
    , m_vecPoints{a, b}
    , m_pSet(pSet)
{
    // The two ends and the owning set are all a segment holds.
}

// Must follow every change of the point list: connect and the end index read the cached ends, not
// the points.
void C3DLineSegment::refreshEnds()
{
    if (m_vecPoints.empty())
        return;
    m_oStart = m_vecPoints.front();
    m_oEnd = m_vecPoints.back();
}

// Compares positions only, not the values carried along. The tolerance is strict, so with 0.5 two
// points exactly 0.5 apart differ, and as it is squared its sign has no effect.
bool C3DLineSegment::equals(const _UVec3f& a, const _UVec3f& b, float fEps)
{
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return true;
    if (fEps == 0.0f)
        return false;
    return (b - a).length2() < double(fEps * fEps);
}

// Measures the bend at p1 as the distance between the two unit directions: 0 for straight on,
// about 1.41 for a right angle, 2 for doubling back. For small bends this is the angle in radians,
// so 5e-5 is roughly 0.003 degrees.
bool C3DLineSegment::online(const _UVec3f& p0, const _UVec3f& p1, const _UVec3f& p2, float fTol)
{
    const double e1 = (unit(p1 - p0) - unit(p2 - p1)).length();
    return double(fTol) >= e1;
}

bool C3DLineSegment::online(const _UVec3f& p0, const _UVec3f& p1, const _UVec3f& p2, const _UVec3f& p3,
                            float fTol)
{
    // A bend at p1 that is over a hundred times the bend at p2 is kept even when it is below the
    // tolerance, because it marks where a straight run begins. With e1 = 4e-5 and e2 = 1e-7 the
    // point p1 stays, since 4e-5 > 1e-5.
    const double e1 = (unit(p1 - p0) - unit(p2 - p1)).length();
    const double e2 = (unit(p2 - p1) - unit(p3 - p2)).length();
    if (e1 > 100.0 * e2)
        return false;
    return double(fTol) >= e1;
}

// Copies the points, so pOther can be deleted afterwards. With bSkipFirst the joint is not stored
// twice; if the two ends met only within the tolerance, this segment's own end point is the one
// that survives.
void C3DLineSegment::append(const C3DLineSegment* pOther, bool bSkipFirst)
{
    const auto& o = pOther->m_vecPoints;
    m_vecPoints.insert(m_vecPoints.end(), o.begin() + (bSkipFirst && !o.empty() ? 1 : 0), o.end());
    refreshEnds();
}

void C3DLineSegment::reverse()
{
    std::reverse(m_vecPoints.begin(), m_vecPoints.end());
    refreshEnds();
}

// Joins pOther onto this polyline if any of their ends meet. On success pOther may have been
// reversed and its points are now held here as well, so the caller has to discard it; on failure
// both are unchanged.
bool C3DLineSegment::connect(C3DLineSegment* pOther, float fEps)
{
    auto exact = [](const _UVec3f& a, const _UVec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // A closed ring has no free end; joining something to it would break the ring open.
    if (exact(m_oStart, m_oEnd) || exact(pOther->m_oStart, pOther->m_oEnd))
        return false;
    // All four end pairings are tried exactly before any is tried with the tolerance, so a near
    // miss can't win over a true match.
    for (const float eps : {0.0f, fEps}) {
        if (equals(m_oEnd, pOther->m_oStart, eps)) {
            append(pOther, true);
            return true;
        }
        if (equals(m_oStart, pOther->m_oStart, eps)) {
            reverse();
            append(pOther, true);
            return true;
        }
        if (equals(m_oStart, pOther->m_oEnd, eps)) {
            reverse();
            pOther->reverse();
            append(pOther, true);
            return true;
        }
        if (equals(m_oEnd, pOther->m_oEnd, eps)) {
            pOther->reverse();
            append(pOther, true);
            return true;
        }
    }
    return false;
}

// Drops inner points that lie on a straight run. Four evenly spaced points on one line shrink to
// the first and the last.
void C3DLineSegment::removeRedundancy()
{
    auto& p = m_vecPoints;
    if (p.size() < 3)
        return;
    // Each inner point is tested against the last point kept before it and the (untouched)
    // points after it; the kept ones move down in place.
    const size_t n = p.size();
    // The first point is always kept. nKept never exceeds k, so writing at nKept can't overwrite a
    // point that is still to be read.
    size_t nKept = 1;
    for (size_t k = 1; k + 1 < n; ++k) {
        const bool bStraight = k + 2 < n ? online(p[nKept - 1], p[k], p[k + 1], p[k + 2], kOnlineTolerance)
                                         : online(p[nKept - 1], p[k], p[k + 1], kOnlineTolerance);
        if (!bStraight)
            p[nKept++] = p[k];
    }
    p[nKept++] = p[n - 1];
    p.resize(nKept);
    refreshEnds();
    const float fEps = m_pSet ? m_pSet->getVertexCollapseDistance() : 0.0f;
    // In a closed ring the seam point escaped the loop above, so it is tested here between its two
    // neighbours. A square begun in the middle of a side, M B C D A M, becomes B C D A B; copying
    // the new front to the back keeps the ring closed.
    if (p.size() >= 3 && equals(m_oStart, m_oEnd, fEps) && online(p[1], p[0], p[p.size() - 2], kOnlineTolerance)) {
        p.erase(p.begin());
        p.back() = p.front();
        refreshEnds();
    }
}

// ---- C3DLineSet -------------------------------------------------------------------------------

C3DLineSet::C3DLineSet() = default;

C3DLineSet::~C3DLineSet()
{
    reset();
}

// Clearing the pending flag matters too: a leftover crossing point would otherwise be paired with
// the first point of the next cut.
void C3DLineSet::reset()
{
    qDeleteAll(m_lstGrouped);
    qDeleteAll(m_lstNew);
    m_lstGrouped.clear();
    m_lstNew.clear();
    m_bPending = false;
}

// All three edges are clipped before the results are combined; a short-circuit would skip edges
// and lose crossing points. A plane that cuts the triangle crosses two of its edges, which gives
// the pair of points for one segment.
bool C3DLineSet::clipTriangle(const double* pPlane, const _UVec3f& a, const _UVec3f& b, const _UVec3f& c)
{
    const bool ab = clipLine(pPlane, a, b);
    const bool bc = clipLine(pPlane, b, c);
    const bool ca = clipLine(pPlane, c, a);
    return ab && bc && ca;
}

bool C3DLineSet::clipTriangle(const double* pPlane, const Vec3f& a, const Vec3f& b, const Vec3f& c)
{
    return clipTriangle(pPlane, _UVec3f(a), _UVec3f(b), _UVec3f(c));
}

bool C3DLineSet::clipLine(const double* pPlane, const _UVec3f& p1, const _UVec3f& p2)
{
    const float d1 = float(planeDistance(pPlane, p1));
    const float d2 = float(planeDistance(pPlane, p2));
    // Zero counts as the positive side. A plane through a vertex is therefore not counted on both
    // edges there, and a triangle has either no crossing or two, which keeps the pairing in step.
    if (!((d1 >= 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 >= 0.0f)))
        return false;
    const Vec3f dir = p2 - p1;
    const Vec3f n(pPlane[0], pPlane[1], pPlane[2]);
    // n . dir equals d2 - d1, so t is zero or negative and subtracting moves from p1 towards p2.
    // With d1 = 1 and d2 = -3, t is -0.25, the point lies a quarter of the way along, and its
    // value is 0.75 of p1's plus 0.25 of p2's.
    const float t = d1 / float(n * dir);
    const Vec3f p = p1 - dir * double(t);
    const double len = dir.length();
    const double value = len > 0.0 ? ((p2 - p).length() / len) * p1.value + ((p - p1).length() / len) * p2.value
                                   : p1.value;
    pushOneVertex(_UVec3f(p, value));
    return true;
}

bool C3DLineSet::clipLine(const double* pPlane, const Vec3f& p1, const Vec3f& p2)
{
    return clipLine(pPlane, _UVec3f(p1), _UVec3f(p2));
}

// Returns true when the point opens a pair and false when it completes one. Nothing checks that
// the two points belong together, so crossings have to arrive in matching pairs.
bool C3DLineSet::pushOneVertex(const _UVec3f& v)
{
    if (!m_bPending) {
        m_oPending = v;
        m_bPending = true;
        return true;
    }
    addSegment(v, m_oPending);
    m_bPending = false;
    return false;
}

void C3DLineSet::addSegment(const _UVec3f& a, const _UVec3f& b)
{
    m_lstNew.append(new C3DLineSegment(this, a, b));
}

namespace {

/// End points of polylines by grid cell: a cell as wide as the collapse distance, so points
/// closer than it lie in the same or a neighbouring cell; without a distance, by exact point.
class EndIndex {
public:
    // The absolute value matches the comparison in equals, which squares the distance and so
    // ignores its sign.
    explicit EndIndex(float fEps)
        : m_dCell(std::fabs(double(fEps)))
        , m_bFuzzy(m_dCell > 0.0)
    {
    }
    void add(const _UVec3f& p, int nSegment) { m_mapCells[cellOf(p, 0, 0, 0)].push_back(nSegment); }
    /// The segments with an end that may meet \a p.
    template <typename F>
    void near(const _UVec3f& p, F&& visit) const
    {
        // With a distance of 0.5, 0.9 lies in cell 1 and 1.1 in cell 2 although they are only 0.2
        // apart, hence the look into all 27 cells. A segment can be reported more than once.
        const int n = m_bFuzzy ? 1 : 0;
        for (int dx = -n; dx <= n; ++dx)
            for (int dy = -n; dy <= n; ++dy)
                for (int dz = -n; dz <= n; ++dz) {
                    const auto it = m_mapCells.find(cellOf(p, dx, dy, dz));
                    if (it != m_mapCells.end())
                        for (int nSegment : it->second)
                            visit(nSegment);
                }
    }

private:
    struct Cell {
        long long x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            // Unsigned arithmetic lets the products wrap for negative or huge cell numbers, where
            // signed overflow would be undefined. Collisions cost only time, as the map still
            // compares the cells.
            return size_t(quint64(c.x) * 73856093u) ^ size_t(quint64(c.y) * 19349663u) ^
                   size_t(quint64(c.z) * 83492791u);
        }
    };
    long long coordinate(double d, int nStep) const
    {
        if (!m_bFuzzy) {
            const double dNormal = d + 0.0; // -0 and 0 are the same point
            long long nBits = 0;
            std::memcpy(&nBits, &dNormal, sizeof nBits);
            return nBits;
        }
        double dCell = std::floor(d / m_dCell);
        // The negated comparison is what catches NaN. The limits also keep the conversion to an
        // integer defined and leave room for adding nStep.
        if (!(dCell > -1e15)) // NaN and far points share the outermost cells
            dCell = -1e15;
        else if (dCell > 1e15)
            dCell = 1e15;
        return (long long)dCell + nStep;
    }
    Cell cellOf(const _UVec3f& p, int dx, int dy, int dz) const
    {
        return Cell{coordinate(p.x, dx), coordinate(p.y, dy), coordinate(p.z, dz)};
    }

    double m_dCell;
    bool m_bFuzzy;
    std::unordered_map<Cell, std::vector<int>, CellHash> m_mapCells;
};

} // namespace

void C3DLineSet::mergePass(QList<C3DLineSegment*>& lst)
{
    // Each polyline in turn takes the later ones that meet it, in list order: after a join the
    // scan goes on past the polyline that followed the joined one, and once a scan joined
    // anything it starts again behind the taking polyline; a scan without a join moves to the
    // next polyline. The index only finds the polylines that may meet; connect decides.
    const int n = lst.count();
    if (n < 2)
        return;
    std::vector<C3DLineSegment*> segments(lst.begin(), lst.end());
    // A linked list over the surviving positions, with n as the end mark. A joined position always
    // lies behind a, so its prev is never -1.
    std::vector<int> next(size_t(n) + 1), prev(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        next[size_t(i)] = i + 1;
        prev[size_t(i)] = i - 1;
    }
    std::vector<char> alive(size_t(n), 1);
    EndIndex index(m_fCollapse);
    // The index needs no update after a join. Only later, still untouched polylines are looked up
    // in it, and their ends are as recorded here; the taking polyline is searched with its current
    // ends, and joined ones are filtered out by alive.
    for (int i = 0; i < n; ++i) {
        index.add(segments[size_t(i)]->start(), i);
        index.add(segments[size_t(i)]->end(), i);
    }
    std::vector<int> candidates;
    auto gather = [&](int a, int cursor) {
        candidates.clear();
        auto take = [&](int j) {
            if (j > cursor && alive[size_t(j)])
                candidates.push_back(j);
        };
        index.near(segments[size_t(a)]->start(), take);
        index.near(segments[size_t(a)]->end(), take);
        // Positions are in list order, so sorting makes the earliest polyline win whatever order
        // the hash cells were visited in.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    };
    for (int a = 0; a < n; a = next[size_t(a)]) {
        bool bMerged = true;
        while (bMerged) {
            bMerged = false;
            int cursor = a;
            for (;;) {
                gather(a, cursor);
                int joined = -1;
                for (int j : candidates)
                    if (segments[size_t(a)]->connect(segments[size_t(j)], m_fCollapse)) {
                        joined = j;
                        break;
                    }
                if (joined < 0)
                    break;
                bMerged = true;
                alive[size_t(joined)] = 0;
                // Its points were copied by append. The caller's list holds dangling pointers from
                // here until it is rebuilt at the end.
                delete segments[size_t(joined)];
                segments[size_t(joined)] = nullptr;
                const int after = next[size_t(joined)];
                next[size_t(prev[size_t(joined)])] = after;
                if (after < n)
                    prev[size_t(after)] = prev[size_t(joined)];
                if (after >= n)
                    break; // nothing left behind the skipped place
                cursor = after; // the polyline that followed the joined one is passed over
            }
        }
    }
    lst.clear();
    for (C3DLineSegment* pSegment : segments)
        if (pSegment)
            lst.append(pSegment);
}

// The new segments are joined among themselves first, so that fewer and longer pieces meet the
// existing polylines. These stand first in the combined list and so absorb the new ones.
void C3DLineSet::groupSegments()
{
    mergePass(m_lstNew);
    m_lstGrouped.append(m_lstNew);
    m_lstNew.clear();
    mergePass(m_lstGrouped);
    if (m_bRedundancyRemoval)
        for (C3DLineSegment* pSegment : qAsConst(m_lstGrouped))
            pSegment->removeRedundancy();
}

void C3DLineSet::render()
{
    if (!m_lstNew.isEmpty())
        groupSegments();
    for (const C3DLineSegment* pSegment : qAsConst(m_lstGrouped)) {
        glBegin(GL_LINE_STRIP);
        for (const _UVec3f& p : pSegment->points())
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
}

namespace {

void GLAPIENTRY errorCallback(GLenum nError)
{
    const GLubyte* pText = gluErrorString(nError);
    postLogEntry(QStringLiteral("Tesselation Error: ") +
                     (pText ? QString::fromLatin1(reinterpret_cast<const char*>(pText)) : QString()),
                 3);
}

// GLU calls this where contours cross or points coincide and needs a new vertex. It must stay
// valid until the polygon ends, so it is collected through the polygon data and freed by
// renderAsPolygon.
void GLAPIENTRY combineCallback(GLdouble pCoords[3], void* [4], GLfloat[4], void** ppOut, void* pPolygonData)
{
    auto* pVertex = new double[3]{pCoords[0], pCoords[1], pCoords[2]};
    if (pPolygonData)
        static_cast<std::vector<double*>*>(pPolygonData)->push_back(pVertex);
    *ppOut = pVertex;
}

} // namespace

// Fills the area enclosed by the polylines. GLU closes each contour itself, so an open polyline is
// filled as if its last point were linked to its first. The tessellator stays with the caller and
// keeps the callbacks set here.
void C3DLineSet::renderAsPolygon(const double* pPlane, GLUtesselator* pTess)
{
    if (!m_lstNew.isEmpty())
        groupSegments();
    size_t n = 0;
    for (const C3DLineSegment* pSegment : qAsConst(m_lstGrouped))
        n += pSegment->points().size();
    if (n == 0 || !pTess)
        return;
    // Sized in full beforehand: GLU holds pointers into this buffer until gluTessEndPolygon, and
    // growing it would move the vertices.
    std::vector<double> vecBuffer(n * 3);
    std::vector<double*> vecCombined;
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(pTess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&glBegin));
    gluTessCallback(pTess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&glVertex3dv));
    gluTessCallback(pTess, GLU_TESS_END, reinterpret_cast<Callback>(&glEnd));
    gluTessCallback(pTess, GLU_TESS_ERROR, reinterpret_cast<Callback>(&errorCallback));
    gluTessCallback(pTess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&combineCallback));
    gluTessNormal(pTess, pPlane[0], pPlane[1], pPlane[2]);
    gluTessProperty(pTess, GLU_TESS_TOLERANCE, 0.1);
    gluTessProperty(pTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(pTess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessBeginPolygon(pTess, &vecCombined);
    size_t k = 0;
    for (const C3DLineSegment* pSegment : qAsConst(m_lstGrouped)) {
        gluTessBeginContour(pTess);
        for (const _UVec3f& p : pSegment->points()) {
            double* pV = &vecBuffer[3 * k++];
            pV[0] = p.x;
            pV[1] = p.y;
            pV[2] = p.z;
            gluTessVertex(pTess, pV, pV);
        }
        gluTessEndContour(pTess);
    }
    gluTessEndPolygon(pTess);
    for (double* pV : vecCombined)
        delete[] pV;
}

void C3DLineSet::getPlotData(double** ppX, double** ppY, double** ppValue, unsigned long& nPoints)
{
    getPlotData(ppX, ppY, nullptr, ppValue, nPoints, nullptr);
}

// Lays all polylines one after another in flat arrays. Polylines of 3 and 5 points give nPoints =
// 8 and counts 3 and 5, so the second starts at index 3. Each array pointer passed in must be null
// or come from malloc or realloc, and the caller frees it.
void C3DLineSet::getPlotData(double** ppX, double** ppY, double** ppZ, double** ppValue, unsigned long& nPoints,
                             unsigned long** ppCounts)
{
    if (!m_lstNew.isEmpty())
        groupSegments();
    // Nothing is written in this case, not even nPoints, so the caller has to preset it.
    if (m_lstGrouped.isEmpty())
        return;
    unsigned long n = 0;
    for (const C3DLineSegment* pSegment : qAsConst(m_lstGrouped))
        n += pSegment->points().size();
    nPoints = n;
    double** targets[4] = {ppX, ppY, ppZ, ppValue};
    double* arrays[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int t = 0; t < 4; ++t)
        if (targets[t]) {
            *targets[t] = static_cast<double*>(std::realloc(*targets[t], n * sizeof(double)));
            arrays[t] = *targets[t];
        }
    unsigned long i = 0;
    for (const C3DLineSegment* pSegment : qAsConst(m_lstGrouped))
        for (const _UVec3f& p : pSegment->points()) {
            const double values[4] = {p.x, p.y, p.z, p.value};
            for (int t = 0; t < 4; ++t)
                if (arrays[t])
                    arrays[t][i] = values[t];
            ++i;
        }
    if (ppCounts) {
        *ppCounts = static_cast<unsigned long*>(
            std::realloc(*ppCounts, size_t(m_lstGrouped.count()) * sizeof(unsigned long)));
        if (*ppCounts)
            for (int l = 0; l < m_lstGrouped.count(); ++l)
                (*ppCounts)[l] = m_lstGrouped.at(l)->points().size();
    }
}

// Goes straight to the grouped list, so the polyline is drawn as given until new cut segments
// trigger the next grouping, which may then join or thin it. Fewer than two points are ignored.
void C3DLineSet::addPolyline(const QVector<Coord3d>& vecPoints)
{
    if (vecPoints.count() < 2)
        return;
    auto* pSegment = new C3DLineSegment(this, _UVec3f(vecPoints[0].x, vecPoints[0].y, vecPoints[0].z),
                                        _UVec3f(vecPoints[1].x, vecPoints[1].y, vecPoints[1].z));
    for (int i = 2; i < vecPoints.count(); ++i) {
        // The temporary segment repeats the previous point, which append skips, so each round adds
        // exactly one point.
        C3DLineSegment tail(this, _UVec3f(vecPoints[i - 1].x, vecPoints[i - 1].y, vecPoints[i - 1].z),
                            _UVec3f(vecPoints[i].x, vecPoints[i].y, vecPoints[i].z));
        pSegment->append(&tail, true);
    }
    m_lstGrouped.append(pSegment);
}
