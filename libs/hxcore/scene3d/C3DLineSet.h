#pragma once
/// \brief The contour a plane cuts from a triangle mesh or a box (`C3DLineSet`): polylines of
/// section vertices (`_UVec3f`, a point with one scalar value) kept as `C3DLineSegment`s.
///
/// The mesh's plane sections and the ROI box outline feed it triangles one by one (clipTriangle);
/// each triangle that straddles the plane gives one segment. Drawing and the plot arrays first
/// join the new segments end to end into polylines and thin out points on straight runs. The set
/// owns its segments. GUI thread only (drawing needs a current GL context).

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"

#include <QList>
#include <QVector>

#include <vector>

class GLUtesselator;
class C3DLineSet;

/// A section vertex: a point and the scalar value interpolated along the cut edge.
class HXCORE_EXPORT _UVec3f : public Vec3f {
public:
    _UVec3f() = default;
    _UVec3f(double px, double py, double pz, double dValue = 0.0) : Vec3f(px, py, pz), value(dValue) {}
    explicit _UVec3f(const Vec3f& v, double dValue = 0.0) : Vec3f(v), value(dValue) {}

    double value = 0.0;
};

/// One polyline of a section; start and end are copies of its first and last point.
class HXCORE_EXPORT C3DLineSegment {
public:
    C3DLineSegment(C3DLineSet* pSet, const _UVec3f& a, const _UVec3f& b);
    virtual ~C3DLineSegment() = default;

    /// Joins \a other onto this polyline when an end of each meets (exactly, else within
    /// \a fEps); false, nothing changed, when none meets or either polyline is closed.
    bool connect(C3DLineSegment* pOther, float fEps);
    /// Appends the other's points, without its first one when \a bSkipFirst.
    void append(const C3DLineSegment* pOther, bool bSkipFirst);
    void reverse();
    /// Drops points on straight runs and straightens a closed loop's seam.
    void removeRedundancy();

    static bool equals(const _UVec3f& a, const _UVec3f& b, float fEps);
    static bool online(const _UVec3f& p0, const _UVec3f& p1, const _UVec3f& p2, const _UVec3f& p3, float fTol);
    static bool online(const _UVec3f& p0, const _UVec3f& p1, const _UVec3f& p2, float fTol);

    const std::vector<_UVec3f>& points() const { return m_vecPoints; }
    const _UVec3f& start() const { return m_oStart; }
    const _UVec3f& end() const { return m_oEnd; }

private:
    void refreshEnds();

    _UVec3f m_oStart;
    _UVec3f m_oEnd;
    std::vector<_UVec3f> m_vecPoints;
    C3DLineSet* m_pSet;
};

class HXCORE_EXPORT C3DLineSet {
public:
    C3DLineSet();
    virtual ~C3DLineSet();
    C3DLineSet(const C3DLineSet&) = delete;
    C3DLineSet& operator=(const C3DLineSet&) = delete;

    /// Deletes every segment and forgets a pending crossing point.
    void reset();
    /// Cuts the edges a-b, b-c and c-a with the plane a x + b y + c z = d; the logical and of
    /// the three edge results.
    bool clipTriangle(const double* pPlane, const _UVec3f& a, const _UVec3f& b, const _UVec3f& c);
    bool clipTriangle(const double* pPlane, const Vec3f& a, const Vec3f& b, const Vec3f& c);
    /// True when the edge crosses the plane (a distance of 0 counts as the positive side) and
    /// its crossing point was pushed.
    bool clipLine(const double* pPlane, const _UVec3f& p1, const _UVec3f& p2);
    bool clipLine(const double* pPlane, const Vec3f& p1, const Vec3f& p2);
    /// Pairs crossing points: true when \a v is kept waiting for its partner.
    bool pushOneVertex(const _UVec3f& v);
    void addSegment(const _UVec3f& a, const _UVec3f& b);
    /// Joins the new segments into polylines, then thins them out.
    void groupSegments();
    int getNumSegments() const { return m_lstGrouped.count(); }
    int getNumNewSegments() const { return m_lstNew.count(); }
    /// The grouped polylines.
    const QList<C3DLineSegment*>& segments() const { return m_lstGrouped; }

    /// Draws each polyline as a line strip (colour, width and lighting are the caller's).
    void render();
    /// Draws the section as one filled polygon through \a pTess (non-zero winding).
    void renderAsPolygon(const double* pPlane, GLUtesselator* pTess);

    /// Resizes (realloc) and fills x, y and the vertex values of all points, polyline after
    /// polyline; an empty set leaves the count and the arrays untouched.
    void getPlotData(double** ppX, double** ppY, double** ppValue, unsigned long& nPoints);
    /// The same with x, y, z and the values, and the point count of each polyline in \a ppCounts.
    void getPlotData(double** ppX, double** ppY, double** ppZ, double** ppValue, unsigned long& nPoints,
                     unsigned long** ppCounts);

    void setVertexCollapseDistance(float fDistance) { m_fCollapse = fDistance; }
    float getVertexCollapseDistance() const { return m_fCollapse; }
    void setRedundancyRemovalEnabled(bool bEnabled) { m_bRedundancyRemoval = bEnabled; }
    bool getRedundancyRemovalEnabled() const { return m_bRedundancyRemoval; }

    /// Appends one finished polyline to the grouped list (callers that build contours themselves).
    void addPolyline(const QVector<Coord3d>& vecPoints);
    void clear() { reset(); }
    int polylineCount() const { return getNumSegments(); }

private:
    /// One merge pass over \a lst.
    void mergePass(QList<C3DLineSegment*>& lst);

    bool m_bPending = false;
    _UVec3f m_oPending;
    float m_fCollapse = 1e-5f;
    bool m_bRedundancyRemoval = true;
    QList<C3DLineSegment*> m_lstGrouped;
    QList<C3DLineSegment*> m_lstNew;
};
