/*
 * Derives two 4 x 4 matrices from matched point pairs, one in closed form from the first three
 * pairs, one by a parameter search over the whole list, and moves mesh points by their product.
 * Prealignment and FindFit each fill their own matrix without reading the other's, so they may run
 * in either order, but both must succeed before FitOrgan. Matrices act on column vectors: in a
 * product the rightmost factor applies first.
 */
#include "hxmeshvolume/fit/LandMarkfit.h"

#include "hxmeshvolume/mesh/errors.h"

#include <algorithm>
#include <cmath>

namespace IA3D {

namespace {

IA2D::matrix<double> mat4() { return IA2D::matrix<double>(4, 4, 0.0); }

// Multiplies from left to right. The list must not be empty, as its first element is read
// unconditionally.
IA2D::matrix<double> chain(std::initializer_list<const IA2D::matrix<double>*> ms)
{
    IA2D::matrix<double> acc = **ms.begin();
    for (auto it = ms.begin() + 1; it != ms.end(); ++it) {
        // Each step gets a fresh result, so product never writes into a matrix it is reading.
        IA2D::matrix<double> next;
        IA2D::product(acc, **it, next);
        acc = next;
    }
    return acc;
}

mesh::_Vector diff(const Coord3d& a, const Coord3d& b) { return mesh::_Vector(a.x - b.x, a.y - b.y, a.z - b.z); }

// The angles come from plain ratios, so they lie within -pi/2..pi/2 and a normal and its opposite
// give the same pair. A zero divisor or a NaN gives pi/2: n = (1, 1, 0) yields phi = pi/4 and
// theta = pi/2.
void angles(const mesh::_Vector& n, double& phi, double& theta)
{
    phi = (n.y != 0.0 && !std::isnan(n.x) && !std::isnan(n.y)) ? std::atan(n.x / n.y) : M_PI / 2;
    theta = (n.z != 0.0 && !std::isnan(n.y) && !std::isnan(n.z)) ? std::atan(n.y / n.z) : M_PI / 2;
}

// Spread of the p values over that of the q values: 0, 2, 6 against 1, 2, 4 gives 6 / 3 = 2. A q
// spread of zero gives 1, which avoids the division.
double extentRatio(double p0, double p1, double p2, double q0, double q1, double q2)
{
    const double dp = std::max({p0, p1, p2}) - std::min({p0, p1, p2});
    const double dq = std::max({q0, q1, q2}) - std::min({q0, q1, q2});
    return dq != 0.0 ? dp / dq : 1.0;
}

} // namespace

// A positive angle turns y towards z. The matrix is replaced whole, so the caller may pass one of
// any size.
void setup_Rx(IA2D::matrix<double>& m, double a)
{
    m = mat4();
    m.at(0, 0) = 1;
    m.at(1, 1) = std::cos(a);
    m.at(1, 2) = -std::sin(a);
    m.at(2, 1) = std::sin(a);
    m.at(2, 2) = std::cos(a);
    m.at(3, 3) = 1;
}

// A positive angle turns z towards x, hence the minus sign below the diagonal here.
void setup_Ry(IA2D::matrix<double>& m, double a)
{
    m = mat4();
    m.at(0, 0) = std::cos(a);
    m.at(0, 2) = std::sin(a);
    m.at(1, 1) = 1;
    m.at(2, 0) = -std::sin(a);
    m.at(2, 2) = std::cos(a);
    m.at(3, 3) = 1;
}

// A positive angle turns x towards y.
void setup_Rz(IA2D::matrix<double>& m, double a)
{
    m = mat4();
    m.at(0, 0) = std::cos(a);
    m.at(0, 1) = -std::sin(a);
    m.at(1, 0) = std::sin(a);
    m.at(1, 1) = std::cos(a);
    m.at(2, 2) = 1;
    m.at(3, 3) = 1;
}

void calc_new(const IA2D::matrix<double>& m, const mesh::_Vector& v, mesh::_Vector& out)
{
    if (m.width <= 3 || m.height <= 3)
        throw errors::matrix_too_small;
    // The result is built before it is assigned, so out may be the same object as v.
    out = mesh::_Vector(m.at(0, 0) * v.x + m.at(0, 1) * v.y + m.at(0, 2) * v.z + m.at(0, 3),
                        m.at(1, 0) * v.x + m.at(1, 1) * v.y + m.at(1, 2) * v.z + m.at(1, 3),
                        m.at(2, 0) * v.x + m.at(2, 1) * v.y + m.at(2, 2) * v.z + m.at(2, 3));
}

bool compare_x(const mesh::_Point& a, const mesh::_Point& b) { return a.x < b.x; }
bool compare_y(const mesh::_Point& a, const mesh::_Point& b) { return a.y < b.y; }
bool compare_z(const mesh::_Point& a, const mesh::_Point& b) { return a.z < b.z; }

landmark_transform::landmark_transform(int n) : mesh_transform(n) {}

// Pairs are appended, so a second call adds to those already loaded.
void landmark_transform::load_landmark(const landmark_list& landmarks)
{
    for (const auto& pr : landmarks) {
        first_points.add_point(mesh::_Point(pr.first.x, pr.first.y, pr.first.z));
        second_points.add_point(mesh::_Point(pr.second.x, pr.second.y, pr.second.z));
    }
    // These point at members of this object and are valid only while it lives.
    target = &second_points;
    atlas = &first_points;
    transformed = first_points;
}

// Pair i fills the entries 3i to 3i + 2, so four pairs give twelve residuals. The trial is applied
// first because the differences are taken from the transformed points.
VTNT::Vector<float> landmark_transform::calc_C(const VTNT::Vector<float>& p)
{
    apply_trial(p);
    const std::size_t n = std::min(transformed.points.size(), second_points.points.size());
    VTNT::Vector<float> r(static_cast<VTNT::Subscript>(3 * n));
    for (std::size_t i = 0; i < n; ++i) {
        const mesh::_Point& a = transformed.points[i];
        const mesh::_Point& b = second_points.points[i];
        r[static_cast<VTNT::Subscript>(3 * i)] = static_cast<float>(a.x - b.x);
        r[static_cast<VTNT::Subscript>(3 * i + 1)] = static_cast<float>(a.y - b.y);
        r[static_cast<VTNT::Subscript>(3 * i + 2)] = static_cast<float>(a.z - b.z);
    }
    return r;
}

// Both matrices start as zeros, not as the identity.
LandmarkAtlasFit::LandmarkAtlasFit(const landmark_list& l, int m) : landmarks(l), prealignment(4, 4, 0.0), fit(4, 4, 0.0), mode(m) {}

bool LandmarkAtlasFit::Prealignment()
{
    if (landmarks.size() < 3)
        return false;
    const Coord3d &P0 = landmarks[0].first, &P1 = landmarks[1].first, &P2 = landmarks[2].first;
    const Coord3d &Q0 = landmarks[0].second, &Q1 = landmarks[1].second, &Q2 = landmarks[2].second;
    // The summed offsets, first minus second point; the division by 3 follows where T is filled.
    const mesh::_Vector D(P0.x - Q0.x + P1.x - Q1.x + P2.x - Q2.x, P0.y - Q0.y + P1.y - Q1.y + P2.y - Q2.y,
                          P0.z - Q0.z + P1.z - Q1.z + P2.z - Q2.z);
    const mesh::_Vector n1 = cross_product(diff(P1, P0), diff(P2, P0), true);
    const mesh::_Vector n2 = cross_product(diff(Q1, Q0), diff(Q2, Q0), true);
    double phi1, theta1, phi2, theta2;
    angles(n1, phi1, theta1);
    angles(n2, phi2, theta2);
    IA2D::matrix<double> ry, rz;
    setup_Ry(ry, -theta1);
    setup_Rz(rz, -phi1);
    mesh::_Vector u1, u2;
    // Turns the first edge about z, then about y, by the negated angles of its own plane normal.
    calc_new(chain({&ry, &rz}), diff(P1, P0), u1);
    setup_Ry(ry, -theta2);
    setup_Rz(rz, -phi2);
    calc_new(chain({&ry, &rz}), diff(Q1, Q0), u2);
    reduce_to_unit(u1);
    reduce_to_unit(u2);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN; hence the clamp.
    const double alpha = std::acos(std::max(-1.0, std::min(1.0, dot_product(u1, u2))));
    const double rx = extentRatio(P0.x, P1.x, P2.x, Q0.x, Q1.x, Q2.x);
    const double rys = extentRatio(P0.y, P1.y, P2.y, Q0.y, Q1.y, Q2.y);
    const double rzs = extentRatio(P0.z, P1.z, P2.z, Q0.z, Q1.z, Q2.z);
    double sx = 1.0, sy = 1.0, sz = 1.0;
    // The common scale is the geometric mean of the three ratios: 1, 2 and 4 give the cube root of
    // 8, which is 2.
    if (mode == 1)
        sx = sy = sz = std::cbrt(rx * rys * rzs);
    else if (mode == 2) {
        sx = rx;
        sy = rys;
        sz = rzs;
    }
    IA2D::matrix<double> S = mat4(), T = mat4();
    S.identity();
    S.at(0, 0) = sx;
    S.at(1, 1) = sy;
    S.at(2, 2) = sz;
    T.identity();
    T.at(0, 3) = D.x / 3;
    T.at(1, 3) = D.y / 3;
    T.at(2, 3) = D.z / 3;
    IA2D::matrix<double> a, b, c, d, e;
    setup_Rz(a, phi1);
    setup_Ry(b, theta1);
    setup_Rz(c, alpha);
    setup_Ry(d, -theta2);
    setup_Rz(e, -phi2);
    // The translation stands leftmost and so applies last: neither the scales nor the rotations
    // alter it.
    prealignment = chain({&T, &S, &a, &b, &c, &d, &e});
    return true;
}

bool LandmarkAtlasFit::FindFit()
{
    if (landmarks.size() < 3)
        return false;
    // Six parameters without scale, seven with a common one, nine for any other mode.
    landmark_transform t(mode == 0 ? 6 : (mode == 1 ? 7 : 9));
    t.load_landmark(landmarks);
    if (!t.find(false))
        return false;
    // The matrices of the result (the search leaves those of its last trial).
    t.make_matrices();
    // Only the upper three rows are written, and only after a successful search; calc_new reads no
    // others.
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c)
            fit.at(r, c) = t.A.at(r, c);
        fit.at(r, 3) = t.t[r];
    }
    return true;
}

void LandmarkAtlasFit::FitOrgan(mesh& organ) const
{
    if (prealignment.width != 4 || prealignment.height != 4 || fit.width != 4 || fit.height != 4)
        throw errors::matrix_too_small;
    IA2D::matrix<double> M;
    // The last row of prealignment carries the translation of fit into the product.
    IA2D::product(fit, prealignment, M);
    for (mesh::_Point& p : organ.points) {
        mesh::_Vector out;
        calc_new(M, mesh::_Vector(p.x, p.y, p.z), out);
        p = mesh::_Point(out.x, out.y, out.z);
    }
    // Normals and box depend on the points, so they are refreshed after the last one has moved.
    organ.calculate_normals();
    organ.calculate_bounding_box();
}

} // namespace IA3D
