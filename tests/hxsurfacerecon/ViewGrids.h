#pragma once
// Height grids of an ellipsoid seen from views turned about the y axis, as a multi-view
// structured-light scan gives them: each view's lattice in x and y, z the height of the nearest
// surface point, 0 outside the silhouette. The rotation axis lies at height H above the lattice.

#include "stitching/GridTypes.h"

#include <cmath>

namespace viewgrids {

struct Ellipsoid {
    double a = 10.0; // semi-axis along x
    double b = 20.0; // along y
    double c = 7.0;  // along z
    double H = 5.0;  // height of the rotation axis and the centre
    double cx = 0.0; // the centre's offset from the axis along x (in the view-0 frame)
};

inline RTmatrix<double> rotationY(double t)
{
    RTmatrix<double> m = RTmatrix<double>::identity();
    m.a[0][0] = std::cos(t);
    m.a[0][2] = std::sin(t);
    m.a[2][0] = -std::sin(t);
    m.a[2][2] = std::cos(t);
    return m;
}

/// The transform from the frame of the view at angleDeg into the frame of the view at 0: a turn
/// about the axis at height H.
inline RTmatrix<double> trueViewMatrix(const Ellipsoid& e, double angleDeg)
{
    RTmatrix<double> m = RTmatrix<double>::identity();
    m.a[2][3] = -e.H;
    m.transformThisMatrixWith(rotationY(angleDeg * M_PI / 180.0));
    m.a[2][3] += e.H;
    return m;
}

/// The view's grid: x from −x0 to x0 and y from −y0 to y0 in steps of `step`, x fastest.
inline VdGridData<double> viewGrid(const Ellipsoid& e, double angleDeg, double step = 0.5, double x0 = 16.0,
                                   double y0 = 24.0)
{
    const double t = angleDeg * M_PI / 180.0, s = std::sin(t), c = std::cos(t);
    const size_t nC = static_cast<size_t>(std::lround(2 * x0 / step)) + 1;
    const size_t nR = static_cast<size_t>(std::lround(2 * y0 / step)) + 1;
    VdGridData<double> g;
    g.resizeData(nC * nR);
    g.setShape(nC, nR);
    const double A2 = s * s / (e.a * e.a) + c * c / (e.c * e.c);
    for (size_t r = 0; r < nR; ++r) {
        for (size_t k = 0; k < nC; ++k) {
            const double x = -x0 + step * static_cast<double>(k), y = -y0 + step * static_cast<double>(r);
            const double u = x * c - e.cx, v = -x * s;
            const double B = 2 * (u * s / (e.a * e.a) + v * c / (e.c * e.c));
            const double C = u * u / (e.a * e.a) + v * v / (e.c * e.c) + y * y / (e.b * e.b) - 1;
            const double disc = B * B - 4 * A2 * C;
            double z = 0.0;
            if (disc >= 0) {
                z = e.H + (-B + std::sqrt(disc)) / (2 * A2);
                if (z <= 0)
                    z = 0.0;
            }
            g.dataAt(k, r) = Point3D<double>(x, y, z);
        }
    }
    return g;
}

/// The distance of a point of the view-0 frame from the ellipsoid's surface, along the ray from
/// its centre.
inline double radialDistance(const Ellipsoid& e, const Point3D<double>& p)
{
    const double x = p.x - e.cx, y = p.y, z = p.z - e.H;
    const double rho = std::sqrt(x * x / (e.a * e.a) + y * y / (e.b * e.b) + z * z / (e.c * e.c));
    const double len = std::sqrt(x * x + y * y + z * z);
    return rho > 0 ? std::fabs(len * (1.0 - 1.0 / rho)) : 1e9;
}

} // namespace viewgrids
