#pragma once

#include "stitching/Curves.h"
#include "stitching/TriangleMesh.h"

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <vector>

/// \brief One edge of a triangle mesh and the (at most two) triangles that share it.
class Edge
{
public:
    /// The index that means "none" for every edge and triangle index of the slicing.
    static constexpr size_t kNone = 2147483647;

    Edge() = default;
    Edge(size_t a, size_t b, size_t t) : vertex1(a < b ? a : b), vertex2(a < b ? b : a), triangle1(t) {}
    virtual ~Edge() = default;
    Edge(const Edge&) = default;
    Edge& operator=(const Edge&) = default;

    bool operator<(const Edge& o) const;

    size_t vertex1 = 0;
    size_t vertex2 = 0;
    size_t triangle1 = kNone;
    size_t triangle2 = kNone;
};

std::ostream& operator<<(std::ostream& os, const Edge& e);
std::istream& operator>>(std::istream& is, Edge& e);

/// Orders edges by their two vertices only, so an edge shared by two triangles is one element.
struct EdgeCompareVerticesOnlyLess {
    bool operator()(const Edge& a, const Edge& b) const
    {
        return a.vertex1 != b.vertex1 ? a.vertex1 < b.vertex1 : a.vertex2 < b.vertex2;
    }
};

/// \brief Cuts a mesh with planes of constant y and stores the cut polylines per layer.
///
/// Every layer's triangles are walked from neighbour to neighbour across the cut edges, so one
/// connected cut gives one curve. A cut that closes on itself stops when the walk comes back to a
/// triangle it already crossed and is stored closed (its first point repeated at the end).
class Slice
{
public:
    using Mesh = TriangleMesh<double>;
    using Bins = std::vector<std::list<size_t>>;
    using EdgeSet = std::set<Edge, EdgeCompareVerticesOnlyLess>;

    /// Appends the curves of layers 0 … numLayers − 1 of the mesh to the container.
    static void slice(const std::shared_ptr<Mesh>& mesh, AllTheCurves& curves, double yStart, double yStep,
                      size_t numLayers, size_t sourceIndex);
    static void setMeshes(const std::shared_ptr<Mesh>&) {}

    static Bins createBins(const Mesh& mesh, double yStart, double yStep, size_t numLayers);
    static EdgeSet createEdges(const Mesh& mesh);
    static void makeEdgeAndTri2EdgesArrays(EdgeSet& edgeSet, size_t nTriangles, std::vector<Edge>& edges,
                                           std::vector<Indices3>& tri2Edges);
    static bool IsThisEdgeYSliced(const Edge& edge, const Mesh& mesh, double y, Point2D& p);

private:
    struct Context {
        const Mesh& mesh;
        const std::vector<Edge>& edges;
        const std::vector<Indices3>& tri2Edges;
    };
    static void makeCurves(const Context& ctx, Bins& bins, AllTheCurves& curves, size_t sourceIndex);
    static void makeCurvesForThisLayer(const Context& ctx, std::list<size_t>& bin, double y, size_t sourceIndex,
                                       std::list<Curve>& layer);
    /// Walks from t across edge e; true when the walk came back to a triangle it had crossed.
    static bool processLinkedTriangles(const Context& ctx, size_t t, size_t e, double y, std::list<size_t>& bin,
                                       std::vector<Point2D>& list, std::set<size_t>& visited);
};
