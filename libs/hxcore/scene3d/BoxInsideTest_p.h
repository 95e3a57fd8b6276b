#pragma once
// Fast inside test of a transformed 3D ROI box for the measurements, with the same answers as
// pointInside3DVolumeBoundingBox.
//
// That test projects the point onto three faces of the box and sums angles; it costs a dozen
// arc cosines per point, which over a whole volume is most of a measurement. For a box whose
// corners form a parallelepiped (every box moved by an affine transformation) the projection of
// a point onto a face has face coordinates that are linear in the point, so points clearly inside
// or clearly outside every face are decided with a few products. Points within a small margin of
// a face border, and every point of a box that is not a parallelepiped, go to the angle-sum test
// itself, so the tolerances of that test decide the borders exactly as before.

#include "hxcore/scene3d/3DMath.h"

namespace scene3d {

/// One condition lo <= a + b x <= hi on a row of points p(x) = p0 + x d.
struct RowCondition {
    double a = 0.0;
    double b = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    double margin = 0.0;
};

class CBoxInsideTest {
public:
    /// \a pCorners: the eight corners in the order of C3DROI::getTransformedBBoxCorners.
    /// \a bWithExtent: also require the point within the corners' axis-aligned extent (bounds
    /// included), as the volume-data measurement does.
    CBoxInsideTest(const Vec3f* pCorners, bool bWithExtent);

    /// The full answer for one point.
    bool contains(const Vec3f& p) const;

    /// For the row p(x) = p0 + x d, x = 0 .. n - 1: the points from \a nCandFirst to \a nCandLast
    /// may be inside (outside that range none is), and those from \a nSureFirst to \a nSureLast
    /// are inside for certain (an empty range has first > last). The sure range lies within the
    /// candidate range.
    void rowRanges(const Vec3f& p0, const Vec3f& d, int n, int& nCandFirst, int& nCandLast, int& nSureFirst,
                   int& nSureLast) const;

private:
    enum class Answer { Inside, Outside, Unsure };
    Answer quickAnswer(const Vec3f& p) const;

    Vec3f m_aCorners[8];
    bool m_bWithExtent;
    bool m_bParallelepiped = false;
    Vec3f m_oMin;
    Vec3f m_oMax;
    // Face coordinates: s = alpha . (p - c0) for two coordinates on each of three faces.
    Vec3f m_aAlpha[6];
    double m_aMargin[6] = {};
    double m_dExtentMargin = 0.0;
};

} // namespace scene3d
