/*
 * Fits a polynomial in x, y, z to a triangle mesh by least squares and can replace the mesh with
 * the polynomial's zero surface. The steps run in a fixed order: find_centroids, make_M,
 * calculate_a, then calc_point or tile, each reading what the one before left in centroids, M and
 * a. Row order ties them together: make_M fills one block of rows per layer, and calculate_a
 * derives the wanted value from the row number alone. tile hands the coefficients to the
 * polygonizer through Polynomial6th and overwrites the caller's mesh.
 */
#include "hxmeshvolume/fit/mesh_fit.h"

#include <cmath>

namespace IA3D {

namespace {

// Appends every non-decreasing list of `order` entries from 0 to `top`, in lexicographic order.
void enumerate(int order, int top, std::vector<int>& current, std::vector<std::vector<int>>& out)
{
    if (static_cast<int>(current.size()) == order) {
        out.push_back(current);
        return;
    }
    // Starting at the last entry keeps the list non-decreasing, so x*y appears as {1, 2} and not
    // again as {2, 1}.
    const int from = current.empty() ? 0 : current.back();
    for (int v = from; v <= top; ++v) {
        current.push_back(v);
        enumerate(order, top, current, out);
        current.pop_back();
    }
}

} // namespace

// Index 0 stands for the factor 1, so lower powers are padded with zeros: for order 2 and three
// variables, {0, 0} is 1, {0, 1} is x and {1, 1} is x squared, 10 terms in all.
polynom::polynom(int o, int variables) : order(o), base(variables + 1)
{
    std::vector<int> current;
    if (order <= 0) {
        // An empty list multiplies nothing, so calc returns 1 and the basis is a single constant.
        terms.push_back({});
        return;
    }
    enumerate(order, variables, current, terms);
}

int polynom::get_rank_from_size_for_dim3(int size)
{
    // Entry i is the term count for order i + 1; a size of 10 matches at i = 1 and gives order 2.
    static const int sizes[12] = {4, 10, 20, 35, 56, 84, 120, 165, 220, 286, 364, 455};
    for (int i = 0; i < 12; ++i)
        if (sizes[i] == size)
            return i + 1;
    return 1;
}

mesh_fit::mesh_fit(mesh& s, int order, double d) : surface(s), layer_distance(d), poly(order, 3)
{
    // n_terms is declared before poly and so initialised before it; the count can only be read
    // here, once poly is built.
    n_terms = poly.terms.size();
    a.assign(n_terms, 0.0);
    M.resize(n_terms, 4 * s.triangles.size());
}

void mesh_fit::find_centroids()
{
    // Centroids keep the triangle order, because make_M pairs centroid i with normal i.
    centroids.clear();
    centroids.reserve(surface.triangles.size());
    for (const mesh::_Triangle& t : surface.triangles)
        centroids.push_back(get_centroid(surface, t));
}

void mesh_fit::move_centroids(double s, std::vector<mesh::_Point>& out) const
{
    out.clear();
    for (std::size_t i = 0; i < centroids.size(); ++i) {
        const mesh::_Vector& n = surface.normals[i];
        out.emplace_back(centroids[i].x + s * n.x, centroids[i].y + s * n.y, centroids[i].z + s * n.z);
    }
}

void mesh_fit::make_m(const mesh::_Point& p, unsigned row)
{
    const std::vector<double> v{p.x, p.y, p.z};
    double* out = &M.data[static_cast<std::size_t>(row) * M.width];
    for (unsigned k = 0; k < n_terms; ++k)
        out[k] = poly.calc(v, k);
}

void mesh_fit::make_M()
{
    const std::size_t n = centroids.size();
    // M was sized in the constructor. If the triangle count has changed since then, or normals are
    // missing, M keeps its old contents.
    if (4 * n != M.height || surface.normals.size() < n)
        return;
    // The order of these shifts must match the values rhs returns in calculate_a.
    const double shifts[4] = {-2.0 * layer_distance, -layer_distance, 0.0, layer_distance};
    for (int layer = 0; layer < 4; ++layer)
        for (std::size_t i = 0; i < n; ++i) {
            const mesh::_Vector& N = surface.normals[i];
            const double s = shifts[layer];
            make_m(mesh::_Point(centroids[i].x + s * N.x, centroids[i].y + s * N.y, centroids[i].z + s * N.z),
                   static_cast<unsigned>(layer * n + i));
        }
}

bool mesh_fit::calculate_a()
{
    // N = M^T M and a = (N^-1 M^T) b. Each sum runs over the rows in their order, as the plain
    // matrix products do, so the result is theirs to the last bit; the rows are walked once, one
    // after the other, instead of once per entry, which keeps the large design matrix streaming
    // through the cache.
    const std::size_t T = n_terms, R = M.height;
    if (R == 0 || M.width != T)
        return false;
    IA2D::matrix<double> N(T, T, 0.0);
    for (std::size_t k = 0; k < R; ++k) {
        const double* mk = &M.data[k * T];
        for (std::size_t i = 0; i < T; ++i) {
            double* ni = &N.data[i * T];
            const double mi = mk[i];
            for (std::size_t j = 0; j <= i; ++j)
                ni[j] += mi * mk[j];
        }
    }
    // Only the lower half was summed; N is symmetric, so the upper half is a copy.
    for (std::size_t i = 0; i < T; ++i)
        for (std::size_t j = 0; j < i; ++j)
            N.at(j, i) = N.at(i, j);
    // N is replaced by its inverse in place, and a is not touched until the solve has succeeded.
    if (!IA2D::nr_gauss_jordan(N))
        return false;
    const std::size_t n = R / 4;
    // With 100 triangles R is 400 and n is 100, so row 250 lies in layer 2 and its wanted value is
    // 0.
    auto rhs = [&](std::size_t k) {
        const std::size_t layer = k / n;
        return layer == 0 ? -2.0 * layer_distance : (layer == 1 ? -layer_distance : (layer == 2 ? 0.0 : layer_distance));
    };
    std::vector<double> result(T, 0.0);
    for (std::size_t k = 0; k < R; ++k) {
        const double* mk = &M.data[k * T];
        const double b = rhs(k);
        for (std::size_t i = 0; i < T; ++i) {
            const double* ni = &N.data[i * T];
            double p = 0.0;
            for (std::size_t l = 0; l < T; ++l)
                p += ni[l] * mk[l];
            result[i] += p * b;
        }
    }
    a = result;
    return true;
}

// Until calculate_a has succeeded the coefficients are zero and the result is 0 everywhere.
double mesh_fit::calc_point(const mesh::_Point& p) const
{
    const std::vector<double> v{p.x, p.y, p.z};
    double f = 0.0;
    for (unsigned k = 0; k < n_terms && k < a.size(); ++k)
        f += a[k] * poly.calc(v, k);
    return f;
}

// Uses the coefficients copied at construction but the basis of the fit itself, so the fit must
// outlive this object.
double Polynomial6th::eval(double x, double y, double z)
{
    const std::vector<double> v{x, y, z};
    double f = 0.0;
    for (unsigned k = 0; k < m_fit->n_terms && k < m_a.size(); ++k)
        f += m_a[k] * m_fit->poly.calc(v, k);
    return f;
}

void mesh_fit::tile(double x, double y, double z, double size)
{
    Polynomial6th f(this);
    Polygonizer p;
    p.function = &f;
    p.cube_size = size;
    // The bound grows in steps of 30: size 1 gives 30, size 4 gives 60 and size 10 gives 90.
    const int b = 30 * static_cast<int>(size / 4.0 + 1.0);
    p.bounds[0] = p.bounds[1] = p.bounds[2] = b;
    p.march(false, x, y, z);
    // Runs only after march has returned, so an exception there leaves the surface as it was.
    tile_from_polygonizer(surface, p);
}

void mesh_fit::tile_from_polygonizer(mesh& m, const Polygonizer& p)
{
    m.points.clear();
    m.triangles.clear();
    m.normals.clear();
    m.points.reserve(p.vertices_out.size());
    for (const POINT_TL& v : p.vertices_out)
        m.points.emplace_back(v.x, v.y, v.z);
    m.triangles.reserve(p.triangles_out.size());
    for (const TRIANGLE& t : p.triangles_out)
        m.triangles.emplace_back(t.i1, t.i2, t.i3);
    m.normals.reserve(p.normals_out.size());
    for (const POINT_TL& n : p.normals_out)
        m.normals.emplace_back(n.x, n.y, n.z);
}

// Points outside the box move to the origin instead of being erased, which keeps the point indices
// in the triangles valid.
void mesh_fit::crop(std::pair<double, double> x, std::pair<double, double> y, std::pair<double, double> z)
{
    for (mesh::_Point& p : surface.points)
        if (!pt_in_range(p, x, y, z))
            p = mesh::_Point(0.0, 0.0, 0.0);
}

void crop_point(double& v, std::pair<double, double> range)
{
    if (v < range.first)
        v = range.first;
    else if (v > range.second)
        v = range.second;
}

// Both ends of each range count as inside.
bool pt_in_range(const mesh::_Point& p, std::pair<double, double> x, std::pair<double, double> y, std::pair<double, double> z)
{
    return p.x >= x.first && p.x <= x.second && p.y >= y.first && p.y <= y.second && p.z >= z.first && p.z <= z.second;
}

} // namespace IA3D
