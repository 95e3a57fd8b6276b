#pragma once
/// \brief A point of two doubles, the pixel coordinates that line and contour code pass around.
///
/// A plain value record: x is the column, y the row. It lives here, in the lowest library that
/// hands points out (the line pixels of the shared utilities), so the core library and the
/// plug-ins use the same type.

#include <QMetaType>

struct Coord2d {
    double x = 0.0;
    double y = 0.0;

    Coord2d() = default;
    Coord2d(double px, double py) : x(px), y(py) {}

    bool operator==(const Coord2d& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Coord2d& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(Coord2d)
