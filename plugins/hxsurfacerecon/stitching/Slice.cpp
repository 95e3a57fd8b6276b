/*
 * Cuts a triangle mesh with evenly spaced planes of constant y and joins the cut points into
 * curves. Triangles are first sorted into one bin per layer, then a shared edge table links each
 * triangle to its neighbours. Each bin serves as a work list: a walk starts at its front triangle,
 * follows the cut in both directions and removes the triangles it crosses, until the bin is empty.
 */
#include "stitching/Slice.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

// Compares all four fields, so edges with equal vertices but different triangles are distinct
// here, unlike in EdgeSet, which uses its own comparator.
bool Edge::operator<(const Edge& o) const
{
    if (vertex1 != o.vertex1)
        return vertex1 < o.vertex1;
    if (vertex2 != o.vertex2)
        return vertex2 < o.vertex2;
    if (triangle1 != o.triangle1)
        return triangle1 < o.triangle1;
    return triangle2 < o.triangle2;
}

std::ostream& operator<<(std::ostream& os, const Edge& e)
{
    return os << e.vertex1 << "\t" << e.vertex2 << "\t" << e.triangle1 << "\t" << e.triangle2 << "\n";
}

// Reads the fields in the order operator<< writes them. The vertices are stored as read, without
// the constructor's sorting by index.
std::istream& operator>>(std::istream& is, Edge& e)
{
    return is >> e.vertex1 >> e.vertex2 >> e.triangle1 >> e.triangle2;
}

// Lists for each layer the triangles whose y range touches its plane, ends included; yStep must be
// positive. With yStart 0 and yStep 0.5, a triangle from y 0.6 to 1.7 starts at ceil(1.2) = 2 and
// enters layers 2 and 3, as layer 4 lies at 2.0.
Slice::Bins Slice::createBins(const Mesh& mesh, double yStart, double yStep, size_t numLayers)
{
    Bins bins(numLayers);
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        double ymin = 0.0, ymax = 0.0;
        mesh.findYminmaxFromTriangleNumber(t, ymin, ymax);
        const double dFirst = std::ceil((ymin - yStart) / yStep);
        // The value is clamped before the cast because converting an out-of-range double to int is
        // undefined.
        long long k = dFirst > 2147483647.0 ? 2147483647LL : static_cast<long long>(static_cast<int>(std::max(dFirst, -2147483648.0)));
        if (k < 0)
            k = 0;
        for (size_t j = static_cast<size_t>(k); j < numLayers && ymax >= yStart + static_cast<double>(j) * yStep; ++j)
            bins[j].push_back(t);
    }
    return bins;
}

Slice::EdgeSet Slice::createEdges(const Mesh& mesh)
{
    EdgeSet edges;
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        const Indices3& tri = mesh.triangles[t];
        const Edge aEdges[3] = {Edge(tri[0], tri[1], t), Edge(tri[0], tri[2], t), Edge(tri[1], tri[2], t)};
        for (const Edge& e : aEdges) {
            auto res = edges.insert(e);
            if (res.second)
                continue;
            // Writing through the const_cast keeps the set in order because its comparator looks
            // at the vertices only. The test on triangle1 stops a triangle with a repeated vertex,
            // such as (5, 5, 7), from becoming its own neighbour.
            Edge& found = const_cast<Edge&>(*res.first); // the key fields stay unchanged
            // A third triangle on one edge breaks a manifold mesh; it keeps its first two neighbours.
            if (found.triangle1 != t && found.triangle2 == Edge::kNone)
                found.triangle2 = t;
        }
    }
    return edges;
}

void Slice::makeEdgeAndTri2EdgesArrays(EdgeSet& edgeSet, size_t nTriangles, std::vector<Edge>& edges,
                                       std::vector<Indices3>& tri2Edges)
{
    edges.assign(edgeSet.begin(), edgeSet.end());
    tri2Edges.assign(nTriangles, Indices3(Edge::kNone, Edge::kNone, Edge::kNone));
    auto addTo = [&](size_t t, size_t e) {
        // This also drops kNone, the second triangle of a border edge.
        if (t >= nTriangles)
            return;
        for (int k = 0; k < 3; ++k) {
            if (tri2Edges[t][k] == Edge::kNone) {
                tri2Edges[t][k] = e;
                return;
            }
        }
    };
    for (size_t e = 0; e < edges.size(); ++e) {
        addTo(edges[e].triangle1, e);
        addTo(edges[e].triangle2, e);
    }
    // The caller's set is emptied; from here on edges are addressed by their index in the vector.
    edgeSet.clear();
}

bool Slice::IsThisEdgeYSliced(const Edge& edge, const Mesh& mesh, double y, Point2D& p)
{
    const Point3D<double>& a = mesh.getVertex(edge.vertex1);
    const Point3D<double>& b = mesh.getVertex(edge.vertex2);
    // An edge lying level in y has no single cut point, and the division below would be by zero.
    if (a.y == b.y)
        return false;
    const Point3D<double>& lo = a.y < b.y ? a : b;
    const Point3D<double>& up = a.y < b.y ? b : a;
    if (y < lo.y || y > up.y)
        return false;
    // Linear interpolation in y; the result holds x and z as its two coordinates. From (0, 1, 4)
    // to (10, 3, 8) at y = 1.5, s is 0.25 and p becomes (2.5, 5).
    const double s = (y - lo.y) / (up.y - lo.y);
    p.x = lo.x + s * (up.x - lo.x);
    p.y = lo.z + s * (up.z - lo.z);
    return true;
}

void Slice::slice(const std::shared_ptr<Mesh>& mesh, AllTheCurves& curves, double yStart, double yStep,
                  size_t numLayers, size_t sourceIndex)
{
    if (!mesh)
        return;
    // Keeps every bin index within the layers the container has.
    numLayers = std::min(numLayers, curves.getNumOfSlices());
    Bins bins = createBins(*mesh, yStart, yStep, numLayers);
    EdgeSet edgeSet = createEdges(*mesh);
    std::vector<Edge> edges;
    std::vector<Indices3> tri2Edges;
    makeEdgeAndTri2EdgesArrays(edgeSet, mesh->triangles.size(), edges, tri2Edges);
    const Context ctx{*mesh, edges, tri2Edges};
    makeCurves(ctx, bins, curves, sourceIndex);
}

void Slice::makeCurves(const Context& ctx, Bins& bins, AllTheCurves& curves, size_t sourceIndex)
{
    // The plane height comes from the container, so the yStart and yStep used for binning must
    // equal the container's.
    for (size_t j = 0; j < bins.size(); ++j)
        makeCurvesForThisLayer(ctx, bins[j], curves.yStart + static_cast<double>(j) * curves.yStep, sourceIndex,
                               curves.layer(j));
}

void Slice::makeCurvesForThisLayer(const Context& ctx, std::list<size_t>& bin, double y, size_t sourceIndex,
                                   std::list<Curve>& layer)
{
    while (!bin.empty()) {
        const size_t t = bin.front();
        size_t aCut[2] = {Edge::kNone, Edge::kNone};
        Point2D aPoint[2];
        int nCut = 0;
        for (int k = 0; k < 3 && nCut < 2; ++k) {
            const size_t e = ctx.tri2Edges[t][k];
            // aPoint[nCut] is kept only if the test succeeds, so both arrays stay in step.
            if (e != Edge::kNone && IsThisEdgeYSliced(ctx.edges[e], ctx.mesh, y, aPoint[nCut]))
                aCut[nCut++] = e;
        }
        if (nCut < 2) {
            // A triangle lying flat in the layer plane (or touching it in one vertex of a flat edge)
            // gives no cut line.
            bin.pop_front();
            continue;
        }
        const Edge& e1 = ctx.edges[aCut[0]];
        // The first cut edge picks the direction: if y rises from its lower-numbered to its
        // higher-numbered vertex, the forward walk leaves through it, otherwise through the second
        // one.
        const bool bFirstForward = ctx.mesh.getVertex(e1.vertex2).y > ctx.mesh.getVertex(e1.vertex1).y;
        const int nF = bFirstForward ? 0 : 1;
        const int nB = 1 - nF;

        std::set<size_t> visited{t};
        std::vector<Point2D> forward{aPoint[nF]};
        // Both walks share visited, which already holds t, so a loop is noticed on re-entering t
        // and the backward walk is then skipped.
        const bool bClosed = processLinkedTriangles(ctx, t, aCut[nF], y, bin, forward, visited);
        std::vector<Point2D> backward{aPoint[nB]};
        if (!bClosed)
            processLinkedTriangles(ctx, t, aCut[nB], y, bin, backward, visited);

        layer.emplace_back();
        Curve& curve = layer.back();
        curve.setSourceIndex(sourceIndex);
        curve.pts.reserve(forward.size() + backward.size() + 1);
        if (bClosed) {
            // The walk went round and came back in across the backward edge: the loop is stored
            // closed, ending on its first point again.
            curve.pts = forward;
            if (curve.pts.back().distance(curve.pts.front()) > 0.0)
                curve.pts.push_back(curve.pts.front());
        } else {
            // The backward points are reversed so the curve runs end to end: backward B0 B1 and
            // forward F0 F1 become B1 B0 F0 F1, where B0 and F0 are the cuts of t itself.
            curve.pts.insert(curve.pts.end(), backward.rbegin(), backward.rend());
            curve.pts.insert(curve.pts.end(), forward.begin(), forward.end());
        }
        // The start triangle leaves the bin (the walks have removed the ones they crossed).
        bin.remove(t);
    }
}

bool Slice::processLinkedTriangles(const Context& ctx, size_t t, size_t e, double y, std::list<size_t>& bin,
                                   std::vector<Point2D>& list, std::set<size_t>& visited)
{
    Point2D last = list.empty() ? Point2D(-100000, -100000) : list.back();
    // Steps to the triangle on the other side of e; at the mesh border this is kNone and the walk
    // ends open.
    size_t c = ctx.edges[e].triangle1 == t ? ctx.edges[e].triangle2 : ctx.edges[e].triangle1;
    while (c != Edge::kNone && c < ctx.tri2Edges.size()) {
        if (!visited.insert(c).second)
            return true;
        size_t f = Edge::kNone;
        Point2D q;
        for (int k = 0; k < 3; ++k) {
            const size_t ek = ctx.tri2Edges[c][k];
            if (ek == e || ek == Edge::kNone)
                continue;
            if (IsThisEdgeYSliced(ctx.edges[ek], ctx.mesh, y, q)) {
                f = ek;
                break;
            }
        }
        if (f == Edge::kNone) {
            bin.remove(c);
            return false; // the cut ends inside this triangle (it touches the plane only at e)
        }
        // The distance is taken from the last kept point, so short steps add up instead of all
        // being dropped: along a straight line in steps of 0.004, the third point, at 0.012, is
        // kept.
        if (q.distance(last) > 0.01) {
            list.push_back(q);
            last = q;
        }
        // Removing the crossed triangle keeps it from starting a second curve for the same cut.
        bin.remove(c);
        const Edge& fe = ctx.edges[f];
        c = fe.triangle1 == c ? fe.triangle2 : fe.triangle1;
        e = f;
    }
    return false;
}
