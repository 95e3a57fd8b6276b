/*
 * Interpolates scattered rows of values at grid points through a Delaunay triangulation.
 * triangulationInterp first reduces the input to distinct finite points, and triangulate inserts
 * them one by one, using circumcircle to find the triangles each new point destroys. The grid
 * points are then sorted into buckets, and each triangle fills the ones it covers with barycentric
 * weights. Triangles refer to points by index, and a separate table leads from those indices back
 * to the rows of values.
 */
#include "hxreconmath/interp/TriangulationInterp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace VTNT {

namespace {

struct Pt {
    double x, y;
};

// The corners are indices into the point vector, and r2 is the squared radius, so the inside test
// needs no square root. A triangle whose circle contains a newly inserted point loses its alive
// flag and is erased at the end of that insertion.
struct Tri {
    std::array<int, 3> v;
    double cx, cy, r2; // circumcircle
    bool alive = true;
};

// Solves for the point equidistant from the three corners and returns false, leaving the circle
// untouched, when they are collinear. For (0,0), (1,0), (0,1), d is 2, the centre (0.5, 0.5) and
// r2 0.5.
bool circumcircle(const std::vector<Pt>& p, Tri& t)
{
    const Pt& a = p[static_cast<std::size_t>(t.v[0])];
    const Pt& b = p[static_cast<std::size_t>(t.v[1])];
    const Pt& c = p[static_cast<std::size_t>(t.v[2])];
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (d == 0.0)
        return false;
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    t.cx = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    t.cy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    const double dx = a.x - t.cx;
    const double dy = a.y - t.cy;
    t.r2 = dx * dx + dy * dy;
    return true;
}

// Bowyer–Watson over the points; the last three points are the enclosing super-triangle.
std::vector<Tri> triangulate(std::vector<Pt>& p, std::size_t count)
{
    // Reads p[0] at once, so at least one point is required; the caller makes sure of three.
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (std::size_t i = 0; i < count; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    const double span = std::max({maxX - minX, maxY - minY, 1e-12});
    const double mx = 0.5 * (minX + maxX);
    const double my = 0.5 * (minY + maxY);
    const int s0 = static_cast<int>(count);
    // The enclosing corners lie far outside the data: for points spanning the unit square they are
    // (-19.5, -19.5), (20.5, -19.5) and (0.5, 20.5). Their indices start at s0, which is how the
    // final filter recognises them.
    p.push_back({mx - 20 * span, my - 20 * span});
    p.push_back({mx + 20 * span, my - 20 * span});
    p.push_back({mx, my + 20 * span});
    std::vector<Tri> tris;
    Tri super{{s0, s0 + 1, s0 + 2}, 0, 0, 0};
    circumcircle(p, super);
    tris.push_back(super);
    for (std::size_t i = 0; i < count; ++i) {
        // This reference stays valid because p stopped growing before the loop.
        const Pt& q = p[i];
        std::map<std::pair<int, int>, int> edges;
        for (Tri& t : tris) {
            if (!t.alive)
                continue;
            const double dx = q.x - t.cx;
            const double dy = q.y - t.cy;
            // The slight relative slack counts a point lying on the circle, such as the fourth
            // corner of a square, as inside despite rounding.
            if (dx * dx + dy * dy <= t.r2 * (1.0 + 1e-12)) {
                t.alive = false;
                for (int e = 0; e < 3; ++e) {
                    int a = t.v[static_cast<std::size_t>(e)];
                    int b = t.v[static_cast<std::size_t>((e + 1) % 3)];
                    // Ordering the ends gives an edge the same key from both of its triangles, so
                    // the count tells how many removed triangles share it.
                    if (a > b)
                        std::swap(a, b);
                    ++edges[{a, b}];
                }
            }
        }
        for (const auto& e : edges) {
            // An edge seen twice lies inside the cavity left by the removed triangles. Those seen
            // once form its border and are joined to the new point.
            if (e.second != 1)
                continue;
            Tri t{{e.first.first, e.first.second, static_cast<int>(i)}, 0, 0, 0};
            // A border edge collinear with the new point would give a triangle without area, so it
            // is left out.
            if (circumcircle(p, t))
                tris.push_back(t);
        }
        tris.erase(std::remove_if(tris.begin(), tris.end(), [](const Tri& t) { return !t.alive; }), tris.end());
    }
    std::vector<Tri> out;
    for (const Tri& t : tris) {
        // Triangles that touch an enclosing corner only served the construction and do not belong
        // to the data.
        if (t.v[0] < s0 && t.v[1] < s0 && t.v[2] < s0)
            out.push_back(t);
    }
    return out;
}

} // namespace

std::vector<std::vector<double>> triangulationInterp(const std::vector<double>& x, const std::vector<double>& y,
                                                     const std::vector<std::vector<double>>& values,
                                                     const std::vector<double>& gx, const std::vector<double>& gy)
{
    if (x.size() != y.size() || x.size() != values.size() || gx.size() != gy.size())
        return {};
    // The first row sets the column count; a row of another length makes the whole result empty.
    const std::size_t columns = values.empty() ? 0 : values[0].size();
    for (const auto& row : values) {
        if (row.size() != columns)
            return {};
    }
    // The zeros are final for grid points that no triangle covers, and for the early return below.
    std::vector<std::vector<double>> out(gx.size(), std::vector<double>(columns, 0.0));

    // Distinct points, keeping the first of repeated ones.
    std::vector<Pt> pts;
    // Entry n is the input row of distinct point n. The two numberings part as soon as a point is
    // skipped or repeated.
    std::vector<std::size_t> source;
    std::map<std::pair<double, double>, int> seen;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A NaN must not become a map key, since it would break the ordering the map relies on.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            continue;
        if (seen.emplace(std::make_pair(x[i], y[i]), static_cast<int>(pts.size())).second) {
            pts.push_back({x[i], y[i]});
            source.push_back(i);
        }
    }
    if (pts.size() < 3 || gx.empty())
        return out;
    const std::size_t count = pts.size();
    // The call appends three enclosing corners to pts, but the returned triangles use only indices
    // below count, so looking them up in source stays in range.
    const std::vector<Tri> tris = triangulate(pts, count);

    // Buckets of grid points, so each triangle tests only the points near it.
    double minX = gx[0], maxX = gx[0], minY = gy[0], maxY = gy[0];
    for (std::size_t k = 0; k < gx.size(); ++k) {
        minX = std::min(minX, gx[k]);
        maxX = std::max(maxX, gx[k]);
        minY = std::min(minY, gy[k]);
        maxY = std::max(maxY, gy[k]);
    }
    // Aims at roughly 16 points per bucket: 6400 grid points give 80 / 4 = 20 buckets a side, 400
    // in all. Small grids use a single bucket.
    const long B = std::max(1L, static_cast<long>(std::sqrt(static_cast<double>(gx.size())) / 4.0));
    // The floor avoids a division by zero when the grid points share one coordinate.
    const double bw = std::max((maxX - minX) / static_cast<double>(B), 1e-300);
    const double bh = std::max((maxY - minY) / static_cast<double>(B), 1e-300);
    auto bucketOf = [&](double v, double lo, double w) {
        // The largest coordinate divides to B itself and is folded into the last bucket; triangles
        // reaching beyond the grid are clamped likewise.
        return std::min(B - 1, std::max(0L, static_cast<long>((v - lo) / w)));
    };
    std::vector<std::vector<std::size_t>> buckets(static_cast<std::size_t>(B * B));
    for (std::size_t k = 0; k < gx.size(); ++k)
        buckets[static_cast<std::size_t>(bucketOf(gy[k], minY, bh) * B + bucketOf(gx[k], minX, bw))].push_back(k);

    // A grid point on an edge shared by two triangles is filled by the first and skipped by the
    // second.
    std::vector<char> done(gx.size(), 0);
    for (const Tri& t : tris) {
        const Pt& a = pts[static_cast<std::size_t>(t.v[0])];
        const Pt& b = pts[static_cast<std::size_t>(t.v[1])];
        const Pt& c = pts[static_cast<std::size_t>(t.v[2])];
        const double det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (det == 0.0)
            continue;
        const double tx0 = std::min({a.x, b.x, c.x}), tx1 = std::max({a.x, b.x, c.x});
        const double ty0 = std::min({a.y, b.y, c.y}), ty1 = std::max({a.y, b.y, c.y});
        if (tx1 < minX || tx0 > maxX || ty1 < minY || ty0 > maxY)
            continue;
        const double eps = 1e-12;
        for (long by = bucketOf(ty0, minY, bh); by <= bucketOf(ty1, minY, bh); ++by) {
            for (long bx = bucketOf(tx0, minX, bw); bx <= bucketOf(tx1, minX, bw); ++bx) {
                for (const std::size_t k : buckets[static_cast<std::size_t>(by * B + bx)]) {
                    if (done[k])
                        continue;
                    // Barycentric weights; dividing by det cancels the orientation of the
                    // triangle. With corners (0,0), (1,0), (0,1) and the point (0.25, 0.25) they
                    // are 0.5, 0.25 and 0.25.
                    const double l1 = ((b.y - c.y) * (gx[k] - c.x) + (c.x - b.x) * (gy[k] - c.y)) / det;
                    const double l2 = ((c.y - a.y) * (gx[k] - c.x) + (a.x - c.x) * (gy[k] - c.y)) / det;
                    const double l3 = 1.0 - l1 - l2;
                    // The small tolerance keeps points on an edge from being lost by both
                    // neighbours through rounding.
                    if (l1 < -eps || l2 < -eps || l3 < -eps)
                        continue;
                    done[k] = 1;
                    const auto& va = values[source[static_cast<std::size_t>(t.v[0])]];
                    const auto& vb = values[source[static_cast<std::size_t>(t.v[1])]];
                    const auto& vc = values[source[static_cast<std::size_t>(t.v[2])]];
                    for (std::size_t col = 0; col < columns; ++col)
                        out[k][col] = l1 * va[col] + l2 * vb[col] + l3 * vc[col];
                }
            }
        }
    }
    return out;
}

} // namespace VTNT
