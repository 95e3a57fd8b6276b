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
    /// Writes the plan as text; nothing when the file cannot be created.
    void writeToFile(const QString& path) const;

    std::vector<FanWithConsecutiveIndex> fans;
    size_t stripStart = kNoStrip;
    size_t numOfUpperPts = 0;
    size_t numOfLowerPts = 0;

private:
    void makeAStrip(size_t lowerOffset, bool flag, size_t a, size_t b, size_t c, size_t d,
                    std::vector<Indices3>& triangles) const;
};
