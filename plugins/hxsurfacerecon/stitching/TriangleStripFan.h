#pragma once

#include "stitching/TriangleMesh.h"

#include <QString>

#include <cstddef>
#include <vector>

/// One planned fan: a pivot on one layer joined to a forward run of spokes on the other.
struct FanWithConsecutiveIndex {
    bool fromUpper = true;
    size_t pivot = 0;
    size_t firstSpoke = 0;
    size_t lastSpoke = 0; ///< not above firstSpoke: the run wraps past the ring's end (equal: all round)
};

/// The index form of one fan: the pivot's vertex first, then the spokes' in fan order.
struct Fan {
    std::vector<size_t> indices;

    void setNumberOfSpoke(size_t n) { indices.assign(n + 1, 0); }
    void putPivotIndex(size_t vertex)
    {
        if (!indices.empty())
            indices[0] = vertex;
    }
    /// indices[p + 1 + k] = v + k for k < n (as far as the fan reaches).
    void putSequentialSpokeIndices(size_t p, size_t n, size_t v)
    {
        for (size_t k = 0; k < n && p + 1 + k < indices.size(); ++k)
            indices[p + 1 + k] = v + k;
    }
    /// indices[p + 1 + k] = v − k for k < n (as far as the fan reaches).
    void putSequentialDecreasingSpokeIndices(size_t p, size_t n, size_t v)
    {
        for (size_t k = 0; k < n && p + 1 + k < indices.size() && k <= v; ++k)
            indices[p + 1 + k] = v - k;
    }
};

/// The index form of one strip: vertices in triangle-strip order.
struct Strip {
    std::vector<size_t> vertexIndices;
    bool startsWithUpper = true;
};

class Point2D;

/// \brief A layer stack as fans and strips by vertex index over one list of points.
class TriangleStripFanMesh
{
public:
    TriangleStripFanMesh() = default;
    virtual ~TriangleStripFanMesh() = default;

    bool setNumOfLayers(size_t n)
    {
        fans.assign(n, std::vector<Fan>());
        strips.assign(n, std::vector<Strip>());
        return true;
    }
    /// Appends (x, Y, y) for every 2-D point (x, y).
    void add2DPointsWithConstantY(const std::vector<Point2D>& points, double y);

    std::vector<Point3D<double>> points;
    std::vector<std::vector<Fan>> fans;
    std::vector<std::vector<Strip>> strips;
};

/// \brief The band of triangles joining two adjacent closed layer curves.
///
/// The plan is a list of fans in ring order; the gaps between consecutive fans are filled with
/// strips when the triangles are made. Without fans the band is either no connection or one strip
/// all the way round. Upper index k is vertex (offset − upper count) + k, lower index k is vertex
/// offset + k.
class TriangleStripFan
{
public:
    static constexpr size_t kNoStrip = 4000000000ULL;

    TriangleStripFan() = default;
    virtual ~TriangleStripFan() = default;

    void setNumOfPoints(size_t nUpper, size_t nLower)
    {
        numOfUpperPts = nUpper;
        numOfLowerPts = nLower;
    }
    void specifyNoConnection()
    {
        fans.clear();
        stripStart = kNoStrip;
    }
    bool makeStripOnly(size_t s)
    {
        fans.clear();
        stripStart = s;
        return true;
    }
    void addFan(bool fromUpper, size_t pivot, size_t first, size_t last) { fans.push_back({fromUpper, pivot, first, last}); }
    bool isNoConnection() const { return fans.empty() && stripStart == kNoStrip; }

    /// Appends the band's triangles; the upper ring's points must precede the offset.
    void makeTriangles(size_t lowerOffset, std::vector<Indices3>& triangles) const;
    /// Replaces the list by one index fan per planned fan.
    void makeIndicesFans(size_t lowerOffset, std::vector<Fan>& out) const;
    /// Replaces the list by the band's gap strips (a full-ring strip without fans; unchanged for
    /// no connection). A gap whose two sides differ by more than one point gets no strip.
    void makeIndicesStrips(size_t lowerOffset, std::vector<Strip>& out) const;
    /// Writes the plan as text; nothing when the file cannot be created.
    void writeToFile(const QString& path) const;

    std::vector<FanWithConsecutiveIndex> fans;
    size_t stripStart = kNoStrip;
    size_t numOfUpperPts = 0;
    size_t numOfLowerPts = 0;

private:
    void makeAStrip(size_t lowerOffset, bool flag, size_t a, size_t b, size_t c, size_t d,
                    std::vector<Indices3>& triangles) const;
    void makeAStripIndices(size_t lowerOffset, bool flag, size_t a, size_t b, size_t c, size_t d, Strip& strip) const;
};
