// Green's-function kernels of the diffusion approximation and the forward matrices built from
// them.

#include "hxrecon3d/model/GreenFunctionCalculation.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxmeshvolume/surface/PointInMesh.h"
#include "hxreconmath/special/ExpInt.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QMultiMap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#if defined(__x86_64__)
#include <emmintrin.h>
// The C library's two-lane exponential (libmvec), chosen for the processor when loaded.
extern "C" __m128d _ZGVbN2v_exp(__m128d x);
#endif

// Set after the tables are published. The functions below look at g_tables itself and fall back to
// direct evaluation while it is empty.
std::atomic<bool> GreenFunctionCalculation::m_bLKTableReady{false};

namespace {

// The immutable tables of one (start, step, count): E₁ in float (the lookup table of the model)
// and S(x) = eˣE₁(x) in double, on the same abscissas.
struct Tables {
    Tables(float start, float step, int count)
        : e1(start, step, count), s0(start), ds(step), invDs(1.0 / static_cast<double>(step)), n(count)
    {
        // One entry more than the number of intervals, because interpolation in the last interval
        // reads s[k + 1]. The max keeps a negative count from turning into a huge size.
        s.resize(static_cast<std::size_t>(std::max(count, 0)) + 1);
        for (int i = 0; i <= count; ++i)
            s[static_cast<std::size_t>(i)] = expint1Scaled(static_cast<double>(static_cast<float>(i) * step + start));
    }
    CLookupTableExpInt e1;
    double s0;
    double ds;
    double invDs;
    int n;
    // Holds the product eˣE₁(x) because its factors leave the range of a double in opposite
    // directions for large x, while the product falls off only like 1/x.
    std::vector<double> s;
};

// Serialises the writers in InitilizeLookupTable. Readers do not take it; they go through
// currentTables.
std::mutex g_tableMutex;
// Replaced as a whole and never altered in place, so a reader that holds the pointer keeps a
// consistent table even if a new one is published meanwhile.
std::shared_ptr<const Tables> g_tables;

std::shared_ptr<const Tables> currentTables()
{
    // Callers fetch the pointer once and use it for the whole calculation, so the elements of one
    // matrix come from the same table.
    return std::atomic_load(&g_tables);
}

// S(x) from the table inside its range, directly outside it.
double scaledE1(const Tables* t, double x)
{
    if (t && t->n > 0 && t->ds > 0.0) {
        // q is the position in units of table steps. With s0 = 0 and ds = 0.01, x = 0.025 gives q
        // = 2.5, so k = 2, f = 0.5 and the result is the mean of s[2] and s[3].
        const double q = (x - t->s0) * t->invDs;
        // The strict upper bound keeps k + 1 within the table's n + 1 entries. A NaN fails the
        // comparison and takes the direct path.
        if (q >= 0.0 && q < static_cast<double>(t->n)) {
            const std::size_t k = static_cast<std::size_t>(q);
            const double f = q - static_cast<double>(k);
            return t->s[k] + (t->s[k + 1] - t->s[k]) * f;
        }
    }
    return expint1Scaled(x);
}

// Derived optical quantities of one band.
struct Optics {
    float D, muEff, zb, k, delta;
};

Optics emissionOptics(const WavelengthParams& w, float R)
{
    Optics o;
    const float mus = w.m_fMua + w.m_fMusp;
    o.D = 1.0f / (3.0f * mus);
    o.muEff = static_cast<float>(std::sqrt(static_cast<double>(3.0f * w.m_fMua * mus)));
    o.zb = 2.0f / (3.0f * mus) * (1.0f + R) / (1.0f - R);
    o.k = 1.0f / o.zb + o.muEff;
    o.delta = 1.2f / w.m_fMusp;
    return o;
}

Optics floatOptics(const WavelengthParams& w, float R)
{
    Optics o = emissionOptics(w, R);
    o.muEff = std::sqrt(3.0f * w.m_fMua * (w.m_fMua + w.m_fMusp));
    // k contains μeff and therefore has to be formed again after μeff is set.
    o.k = 1.0f / o.zb + o.muEff;
    return o;
}

// e^(−μeff r)·(1/r − S(kr)/zb): the near-axis bracket without the overflowing factor.
double nearAxisBracket(const Tables* t, const Optics& o, double r)
{
    // Since k − μeff = 1/zb, e^(−μeff r)·S(kr) equals e^(r/zb)·E₁(kr). Going through S avoids
    // forming e^(r/zb), which exceeds the range of a double once r/zb passes about 709.
    return std::exp(-static_cast<double>(o.muEff) * r) * (1.0 / r - scaledE1(t, static_cast<double>(o.k) * r) / o.zb);
}

double imageBracket(const Optics& o, double r1, double r2)
{
    // Light of the source at distance r1 less that of its image at r2. It vanishes where both
    // distances are equal and is positive where the source is nearer.
    return std::exp(-static_cast<double>(o.muEff) * r1) / r1 - std::exp(-static_cast<double>(o.muEff) * r2) / r2;
}

// The constants of one band's emission kernel, formed once per band instead of once per element.
struct KernelConstants {
    // invTwoPiD scales the near-axis term and invFourPiD the image-source term. twoZb stays in
    // float because the geometry it enters is float; kernelAt and emissionRow share these
    // constants, so a change of precision here affects both.
    explicit KernelConstants(const Optics& optics, float a)
        : o(optics), amplitude(a), mu(static_cast<double>(optics.muEff)), k(static_cast<double>(optics.k)),
          twoZb(2.0f * optics.zb), invZb(1.0 / static_cast<double>(optics.zb)),
          invTwoPiD(1.0 / (2.0 * M_PI * static_cast<double>(optics.D))),
          invFourPiD(1.0 / (4.0 * M_PI * static_cast<double>(optics.D)))
    {
    }
    Optics o;
    float amplitude;
    double mu, k;
    float twoZb;
    double invZb, invTwoPiD, invFourPiD;
};

// From 4ρ²/d² = 104 on, e^(−4ρ²/d²) is below half the smallest single-precision denormal, so the
// blend weight rounds to 0 whatever the exponential gives.
constexpr double kWeightUnderflow = 104.0;

// The emission kernel at p of the vertex at P with the inward normal N. e^(−μeff r)/r is shared by
// the near-axis and the image-source brackets.
inline float kernelAt(const Tables* t, const KernelConstants& c, const IA3D::mesh::_Point& P,
                      const IA3D::mesh::_Vector& N, const IA3D::mesh::_Point& p)
{
    const double dx = P.x - p.x;
    const double dy = P.y - p.y;
    const double dz = P.z - p.z;
    const float r2sum = static_cast<float>(dx * dx + dy * dy + dz * dz);
    const float r = std::sqrt(r2sum);
    // Catches a zero distance before 1/r is formed, and NaN as well. The element becomes 0 and the
    // event is logged.
    if (!(r > 0.0f)) {
        postLogEntry(QStringLiteral("Green's function: a point coincides with a surface vertex"), 2);
        return 0.0f;
    }
    // Depth of the point along the normal. The absolute value makes the direction of the normal
    // irrelevant here.
    const float d = std::fabs(static_cast<float>(dx * -N.x + dy * -N.y + dz * -N.z));
    // Squared distance from the normal's axis. Rounding can make r² − d² slightly negative for a
    // point on the axis, hence the clamp.
    const float rho2 = std::max(r * r - d * d, 0.0f);
    // Distance to the image source, which lies 2·zb farther away along the normal. With d = 3, r =
    // 5 and zb = 2, rho2 is 16 and r2 = √(49 + 16) = 8.06.
    const float r2 = std::sqrt((c.twoZb + d) * (c.twoZb + d) + rho2);
    const double invD = 1.0 / static_cast<double>(d);
    // For rho2 = 16 and d = 3 the spread is 64/9 = 7.11 and the weight about 0.0008, so the
    // image-source term dominates. A point level with the vertex has d = 0 and an infinite spread,
    // which fails the test below and gives weight 0.
    const double spread = 4.0 * static_cast<double>(rho2) * invD * invD;
    const float w = spread < kWeightUnderflow ? static_cast<float>(std::exp(-spread)) : 0.0f;
    const double rd = static_cast<double>(r);
    const double invR = 1.0 / rd;
    const double decay = std::exp(-c.mu * rd);
    const double r2d = static_cast<double>(r2);
    // The difference is taken in double and rounded once, because the two terms can nearly cancel.
    const float t2 = static_cast<float>((decay * invR - std::exp(-c.mu * r2d) / r2d) * c.invFourPiD);
    float t1 = 0.0f;
    // With weight 0 the near-axis term would not count, so its table lookup is skipped.
    if (w != 0.0f)
        t1 = static_cast<float>(decay * (invR - scaledE1(t, c.k * rd) * c.invZb) * c.invTwoPiD);
    return (t1 * w + (1.0f - w) * t2) * c.amplitude;
}

// Single-element route used by emissionKernel. It forms the constants on each call and does not
// check v; the matrix routines form them once per band instead.
float kernel(const Tables* t, const IA3D::mesh& mesh, const Optics& o, float amplitude, unsigned long v,
             const IA3D::mesh::_Point& p)
{
    return kernelAt(t, KernelConstants(o, amplitude), mesh.points[v], mesh.point_normals[v], p);
}

// y[j] = e^(x[j]) for m values, two at a time through the C library's vector form.
void expBlock(const double* x, double* y, std::size_t m)
{
    std::size_t j = 0;
#if defined(__x86_64__)
    // Takes whole pairs only, so an odd last element, or the entire block on other processors, is
    // left to the loop below. The unaligned load and store put no demand on where x and y start.
    for (; j + 1 < m; j += 2)
        _mm_storeu_pd(y + j, _ZGVbN2v_exp(_mm_loadu_pd(x + j)));
#endif
    for (; j < m; ++j)
        y[j] = std::exp(x[j]);
}

// One row of the emission matrix: the kernel of vertex v at every point, element for element
// what kernelAt gives. The points go in blocks whose geometry, exponentials and blend are formed
// in separate passes, so the independent elements of a block overlap instead of waiting on each
// other's square roots, divisions and exponentials.
void emissionRow(float* row, const Tables* t, const IA3D::mesh& mesh, const KernelConstants& c, unsigned long v,
                 const std::vector<IA3D::mesh::_Point>& points)
{
    const IA3D::mesh::_Point P = mesh.points[v];
    const IA3D::mesh::_Vector N = mesh.point_normals[v];
    constexpr std::size_t kBlock = 128;
    double rd[kBlock], invR[kBlock], r2d[kBlock], spread[kBlock], decay[kBlock], image[kBlock], blend[kBlock];
    // Three segments, each starting at a multiple of kBlock even when the block is shorter: source
    // decay, image decay and blend exponent.
    double arg[3 * kBlock];
    float w[kBlock];
    const std::size_t n = points.size();
    for (std::size_t start = 0; start < n; start += kBlock) {
        // The last block may be shorter; with 300 points the blocks hold 128, 128 and 44.
        const std::size_t m = std::min(kBlock, n - start);
        const IA3D::mesh::_Point* p = points.data() + start;
        for (std::size_t j = 0; j < m; ++j) {
            const double dx = P.x - p[j].x;
            const double dy = P.y - p[j].y;
            const double dz = P.z - p[j].z;
            const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
            const float d = std::fabs(static_cast<float>(dx * -N.x + dy * -N.y + dz * -N.z));
            const float across = r * r - d * d;
            const float rho2 = across < 0.0f ? 0.0f : across;
            const float r2 = std::sqrt((c.twoZb + d) * (c.twoZb + d) + rho2);
            const double invD = 1.0 / static_cast<double>(d);
            spread[j] = 4.0 * static_cast<double>(rho2) * invD * invD;
            rd[j] = static_cast<double>(r);
            // Becomes infinite for a coinciding point, which does no harm because the last pass
            // tests rd before it uses invR.
            invR[j] = 1.0 / rd[j];
            r2d[j] = static_cast<double>(r2);
        }
        for (std::size_t j = 0; j < m; ++j) {
            arg[j] = -c.mu * rd[j];
            arg[kBlock + j] = -c.mu * r2d[j];
            // A spread at or above the limit, or infinite, is replaced by 0 to keep it out of the
            // exponential. The 1 that results is discarded in the next pass, which applies the
            // same test, so the two conditions must stay alike.
            arg[2 * kBlock + j] = spread[j] < kWeightUnderflow ? -spread[j] : 0.0;
        }
        expBlock(arg, decay, m);
        expBlock(arg + kBlock, image, m);
        expBlock(arg + 2 * kBlock, blend, m);
        for (std::size_t j = 0; j < m; ++j) {
            image[j] /= r2d[j];
            w[j] = spread[j] < kWeightUnderflow ? static_cast<float>(blend[j]) : 0.0f;
        }
        for (std::size_t j = 0; j < m; ++j) {
            // Comes first in this pass: at distance 0 the products below would involve infinities.
            // Such an element is 0 and is logged once per point.
            if (!(rd[j] > 0.0)) {
                postLogEntry(QStringLiteral("Green's function: a point coincides with a surface vertex"), 2);
                row[start + j] = 0.0f;
                continue;
            }
            const float t2 = static_cast<float>((decay[j] * invR[j] - image[j]) * c.invFourPiD);
            float t1 = 0.0f;
            if (w[j] != 0.0f)
                t1 = static_cast<float>(decay[j] * (invR[j] - scaledE1(t, c.k * rd[j]) * c.invZb) * c.invTwoPiD);
            row[start + j] = (t1 * w[j] + (1.0f - w[j]) * t2) * c.amplitude;
        }
    }
}

// An empty list means every vertex. The caller's own list is filled in, so after the call it
// states which vertex each row belongs to.
void fillAllVertices(std::vector<unsigned long>& indices, const IA3D::mesh& mesh)
{
    if (!indices.empty())
        return;
    indices.resize(mesh.points.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
}

// Guards the unchecked indexing of points and normals in the kernels, so it has to run after
// fillAllVertices and before the first element is computed.
bool validVertices(const std::vector<unsigned long>& indices, const IA3D::mesh& mesh)
{
    if (mesh.point_normals.size() != mesh.points.size())
        return false;
    for (const unsigned long v : indices) {
        if (v >= mesh.points.size())
            return false;
    }
    return true;
}

double distance(const IA3D::mesh::_Point& a, const IA3D::mesh::_Point& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A transillumination source moved onto the plane of its nearest surface triangle, with its
// isotropic point and image point.
struct PlacedSource {
    // S is the source after its height is adjusted, P1 the isotropic point at depth delta along
    // the triangle's normal, and P2 the image of P1 on the other side.
    IA3D::mesh::_Point S, P1, P2;
};

PlacedSource placeSource(IA3D::mesh& mesh, const TransilluminationPositionParams& pos, const Optics& o)
{
    PlacedSource ps;
    ps.S = IA3D::mesh::_Point(pos.m_dX, pos.m_dY, pos.m_dZ);
    const uint64_t t = find_closest_triangle(mesh, ps.S);
    // Without a usable triangle the source stays where it is. P1 and P2 then coincide, so the
    // difference term GD in sourceLight cancels.
    if (t >= mesh.triangles.size() || t >= mesh.normals.size()) {
        ps.P1 = ps.P2 = ps.S;
        return ps;
    }
    const IA3D::mesh::_Point C = mesh.get_triangle_center(t);
    const IA3D::mesh::_Vector n = mesh.normals[t];
    // Only the height of S changes; x and y stay. The shift is the horizontal distance from the
    // triangle's centre times the tangent of the triangle's tilt: a distance of 2 and a tangent of
    // 0.5 give 1. The sign of o1 tells whether it goes up or down from the centre's height.
    const double theta = std::acos(n.z);
    const double ddx = ps.S.x - C.x;
    const double ddy = ps.S.y - C.y;
    const double o1 = ddx * -n.x + ddy * -n.y;
    const double u = std::sqrt(ddx * ddx + ddy * ddy) * std::tan(theta);
    if (o1 < 0.0)
        ps.S.z = C.z - u;
    else if (o1 > 0.0)
        ps.S.z = C.z + u;
    else if (o1 == 0.0)
        ps.S.z = C.z;
    const double delta = o.delta;
    // Puts P1 and P2 at equal distances from a plane zb behind the surface. With zb = 2 and delta
    // = 1.2, P1 lies at +1.2 and P2 at -5.2 along the normal, with their midpoint at -2. This
    // takes the normal as a unit vector pointing inwards.
    const double back = 2.0 * o.zb + delta;
    ps.P1 = IA3D::mesh::_Point(ps.S.x + delta * n.x, ps.S.y + delta * n.y, ps.S.z + delta * n.z);
    ps.P2 = IA3D::mesh::_Point(ps.S.x - back * n.x, ps.S.y - back * n.y, ps.S.z - back * n.z);
    return ps;
}

// The blended transillumination light at p from a source at P1 with its image P2; dz and ρ are
// taken relative to the reference point Q.
double sourceLight(const Tables* t, const Optics& o, const IA3D::mesh::_Point& p, const IA3D::mesh::_Point& P1,
                   const IA3D::mesh::_Point& P2, const IA3D::mesh::_Point& Q)
{
    const float r1 = static_cast<float>(distance(p, P1));
    const float r2 = static_cast<float>(distance(p, P2));
    // A point on the source or on its image has no finite value and is counted as 0.
    if (!(r1 > 0.0f) || !(r2 > 0.0f))
        return 0.0;
    const double mu = o.muEff;
    const double fourPiD = 4.0 * M_PI * static_cast<double>(o.D);
    const double e1 = std::exp(-mu * r1) / r1;
    const double e2 = std::exp(-mu * r2) / r2;
    const float GD = static_cast<float>((e1 - e2) / fourPiD);
    // Depth is measured along the z axis here, not along a surface normal as in kernelAt.
    const float dz = static_cast<float>(p.z - Q.z);
    const float q2 = static_cast<float>((p.x - Q.x) * (p.x - Q.x) + (p.y - Q.y) * (p.y - Q.y) + (p.z - Q.z) * (p.z - Q.z));
    const float rho2 = std::max(q2 - dz * dz, 0.0f);
    // Near the vertical axis through Q, b approaches 1 and GR counts; to the side GD takes over.
    // With dz = 4 and rho2 = 4, b = e⁻¹ = 0.37.
    const float b = std::exp(-4.0f * rho2 / (dz * dz));
    float GR = 0.0f;
    if (b != 0.0f) {
        // The scaled integral is multiplied by the decay over r2, which has the same effect as in
        // nearAxisBracket: no growing exponential is formed.
        const double boundary = 2.0 * std::exp(-mu * r2) * scaledE1(t, static_cast<double>(o.k) * r2) / o.zb;
        GR = static_cast<float>((e1 + e2 - boundary) / fourPiD);
    }
    return GR * b + (1.0f - b) * GD;
}

} // namespace

void GreenFunctionCalculation::InitilizeLookupTable(float start, float step, int count)
{
    // Held over both the comparison and the construction, so that simultaneous calls with the same
    // parameters build one table.
    std::lock_guard<std::mutex> lock(g_tableMutex);
    const std::shared_ptr<const Tables> existing = currentTables();
    // Repeating a call with exactly the same three values costs next to nothing and leaves the
    // current table in place.
    if (existing && existing->e1.start() == start && existing->e1.step() == step && existing->e1.count() == count)
        return;
    // The table is complete before it becomes visible to readers. The old one lives on until its
    // last holder lets go.
    std::atomic_store(&g_tables, std::shared_ptr<const Tables>(std::make_shared<Tables>(start, step, count)));
    m_bLKTableReady.store(true);
}

float GreenFunctionCalculation::expIntE1(float x)
{
    const std::shared_ptr<const Tables> t = currentTables();
    // The table is shared between threads and declared const, so this cast relies on lookup
    // leaving it unchanged.
    if (t)
        return const_cast<CLookupTableExpInt&>(t->e1).lookup(x);
    return static_cast<float>(expint(1, x));
}

// Does not check v; the caller must pass an existing vertex of a mesh whose point normals are
// present.
float GreenFunctionCalculation::emissionKernel(const Recon3DInfo& info, const WavelengthParams& band, unsigned long v,
                                               const IA3D::mesh::_Point& p)
{
    const std::shared_ptr<const Tables> t = currentTables();
    return kernel(t.get(), info.m_oMesh, emissionOptics(band, info.m_fReflectionCoef), band.m_fAmplitude, v, p);
}

bool GreenFunctionCalculation::get_emission_G(VTNT::Matrix<float>& G, Recon3DInfo& info, const QString& wavelength,
                                              const std::vector<IA3D::mesh::_Point>& points,
                                              std::vector<unsigned long>& indices)
{
    if (!info.m_mapWavelengths.contains(wavelength))
        return false;
    fillAllVertices(indices, info.m_oMesh);
    if (!validVertices(indices, info.m_oMesh))
        return false;
    const WavelengthParams band = info.m_mapWavelengths.value(wavelength);
    const Optics o = emissionOptics(band, info.m_fReflectionCoef);
    const std::shared_ptr<const Tables> t = currentTables();
    const KernelConstants c(o, band.m_fAmplitude);
    // Row i belongs to indices[i] and column j to points[j]. Work goes into a local matrix and G
    // is assigned at the end, so a call that returns false leaves G as it was, though indices may
    // already have been filled.
    VTNT::Matrix<float> out(static_cast<int>(indices.size()), static_cast<int>(points.size()), 0.0f);
    for (std::size_t i = 0; i < indices.size(); ++i)
        emissionRow(out[static_cast<int>(i)], t.get(), info.m_oMesh, c, indices[i], points);
    G = out;
    return true;
}

// Gives the product of the emission matrix and the source vector without storing the matrix. The
// result is added to out, so a caller who wants the plain product must pass zeros.
bool GreenFunctionCalculation::get_emission_values(VTNT::Vector<float>& out, Recon3DInfo& info,
                                                   const QString& wavelength,
                                                   const std::vector<IA3D::mesh::_Point>& points,
                                                   VTNT::Vector<float>& sources, std::vector<unsigned long>& indices)
{
    if (!info.m_mapWavelengths.contains(wavelength) || static_cast<std::size_t>(sources.dim()) != points.size())
        return false;
    fillAllVertices(indices, info.m_oMesh);
    // Tested after the list is filled: for an empty list, out needs one entry per mesh vertex.
    if (static_cast<std::size_t>(out.dim()) != indices.size() || !validVertices(indices, info.m_oMesh))
        return false;
    const WavelengthParams band = info.m_mapWavelengths.value(wavelength);
    const Optics o = emissionOptics(band, info.m_fReflectionCoef);
    const std::shared_ptr<const Tables> t = currentTables();
    const KernelConstants c(o, band.m_fAmplitude);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        float acc = out[static_cast<int>(i)];
        const IA3D::mesh::_Point P = info.m_oMesh.points[indices[i]];
        const IA3D::mesh::_Vector N = info.m_oMesh.point_normals[indices[i]];
        for (std::size_t j = 0; j < points.size(); ++j)
            acc += kernelAt(t.get(), c, P, N, points[j]) * sources[static_cast<int>(j)];
        out[static_cast<int>(i)] = acc;
    }
    return true;
}

bool GreenFunctionCalculation::get_emission_values(VTNT::Vector<float>& out, Recon3DInfo& info, unsigned long n,
                                                   const std::vector<IA3D::mesh::_Point>& points,
                                                   VTNT::Vector<float>& sources, std::vector<unsigned long>& indices)
{
    const QStringList keys = info.m_mapWavelengths.keys();
    if (n >= static_cast<unsigned long>(keys.size()))
        return false;
    // Here n counts bands in the order keys() returns, the same order in which BTOM_build_G and
    // DLget_G_values number theirs.
    return get_emission_values(out, info, keys[static_cast<int>(n)], points, sources, indices);
}

bool GreenFunctionCalculation::get_excitation_values(VTNT::Vector<float>& out, Recon3DInfoQTOM& info,
                                                     const std::vector<IA3D::mesh::_Point>& points,
                                                     unsigned long image)
{
    if (image >= static_cast<unsigned long>(info.m_vecImages.size()))
        return false;
    const QTOMImageInfo& record = info.m_vecImages[static_cast<int>(image)];
    // A reference into info's map, so changes to the band persist. Indexing also creates an entry
    // for a filter name the map lacks.
    WavelengthParams& band = info.m_mapExcitation[record.m_strExcitationFilter];
    const Optics o = floatOptics(band, info.m_fReflectionCoef);
    if (static_cast<std::size_t>(out.dim()) != points.size())
        return false;
    const std::shared_ptr<const Tables> t = currentTables();
    for (const TransilluminationPositionParams& pos : record.m_listSources) {
        const PlacedSource ps = placeSource(info.m_oMesh, pos, o);
        // An amplitude of 0 is replaced by 1 in info itself, so later uses of this band see 1 too.
        if (band.m_fAmplitude == 0.0f)
            band.m_fAmplitude = 1.0f;
        const float s = pos.m_fWeight * band.m_fAmplitude;
        // Contributions of the sources add up on top of what out already holds. The reference
        // point is the placed surface point S, so depth counts from there and not from P1.
        for (std::size_t j = 0; j < points.size(); ++j)
            out[static_cast<int>(j)] += static_cast<float>(sourceLight(t.get(), o, points[j], ps.P1, ps.P2, ps.S)) * s;
    }
    return true;
}

bool GreenFunctionCalculation::get_transmission_values(VTNT::Vector<float>& out, Recon3DInfoQTOM& info,
                                                       unsigned long image, std::vector<unsigned long>& indices)
{
    if (image >= static_cast<unsigned long>(info.m_vecImages.size()))
        return false;
    fillAllVertices(indices, info.m_oMesh);
    if (static_cast<std::size_t>(out.dim()) != indices.size() || !validVertices(indices, info.m_oMesh))
        return false;
    const QTOMImageInfo& record = info.m_vecImages[static_cast<int>(image)];
    const WavelengthParams band = info.m_mapWavelengths[record.m_strEmissionFilter];
    const Optics o = floatOptics(band, info.m_fReflectionCoef);
    const float s = info.m_mapImageScale[record.m_strEmissionFilter];
    const std::shared_ptr<const Tables> t = currentTables();
    const double pi = M_PI;
    for (const TransilluminationPositionParams& pos : record.m_listSources) {
        const PlacedSource ps = placeSource(info.m_oMesh, pos, o);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const IA3D::mesh::_Point& P = info.m_oMesh.points[indices[i]];
            const IA3D::mesh::_Vector& N = info.m_oMesh.point_normals[indices[i]];
            const double ax = P.x - ps.P1.x, ay = P.y - ps.P1.y, az = P.z - ps.P1.z;
            const double la = std::sqrt(ax * ax + ay * ay + az * az);
            const double bx = ax - N.x, by = ay - N.y, bz = az - N.z;
            // For a unit normal, |a − N| > |a| is the same as a·N < 0.5. As N points inwards, this
            // keeps the vertices where light from P1 travels outwards through the surface and
            // drops those facing the source.
            if (!(std::sqrt(bx * bx + by * by + bz * bz) > la))
                continue;
            const double aN = ax * N.x + ay * N.y + az * N.z;
            const float d = static_cast<float>(std::fabs(-aN));
            const float r1 = static_cast<float>(la);
            // d / r1 is the cosine of the angle to the normal, so directions more than about 84
            // degrees off it are dropped. If P1 lies on the vertex, 0/0 gives NaN, which fails the
            // comparison and is skipped as well.
            if (!(d / r1 > 0.1f))
                continue;
            // From here the blend follows kernelAt: the near-axis term weighted by b and the
            // image-source term by 1 − b, with the angle test above having ensured d > 0.
            const float t1 = static_cast<float>(nearAxisBracket(t.get(), o, r1) / (2.0 * pi * o.D));
            const float rho2 = std::max(static_cast<float>(la * la - aN * aN), 0.0f);
            const float r2 = std::sqrt((d + 2.0f * o.zb) * (d + 2.0f * o.zb) + rho2);
            const float b = static_cast<float>(std::exp(-4.0 * static_cast<double>(rho2) / d / d));
            const float t2 = static_cast<float>(imageBracket(o, r1, r2) / (4.0 * pi * o.D));
            // A negative sum counts as 0, so no source can reduce the light already gathered from
            // the others.
            out[static_cast<int>(i)] += std::max(t1 * b + (1.0f - b) * t2, 0.0f) * s;
        }
    }
    return true;
}

bool GreenFunctionCalculation::get_epi_excitation_values(VTNT::Vector<float>& out, Recon3DInfoEPI& info,
                                                         const std::vector<IA3D::mesh::_Point>& points,
                                                         unsigned long image)
{
    if (image >= static_cast<unsigned long>(info.m_vecImages.size()))
        return false;
    // An orthographic view from above with no rotation decides which vertices the light reaches.
    // The mesh is used in its own coordinates.
    IA3D::mesh_utils::viewinfo view;
    view.orthographic = true;
    view.angle = 0.0;
    view.field_of_view = 10.0 * info.m_dFieldOfView;
    view.resolution = 960;
    const IA3D::mesh_utils utils(info.m_oMesh);
    const auto heightMap = utils.calculate_height_map(view);
    const std::vector<uint64_t> visible = utils.get_visible_points(heightMap, view);

    const EPIImageInfo& record = info.m_vecImages[static_cast<int>(image)];
    WavelengthParams& band = info.m_mapExcitation[record.m_strExcitationFilter];
    const Optics o = floatOptics(band, info.m_fReflectionCoef);
    if (static_cast<std::size_t>(out.dim()) != points.size())
        return false;
    if (info.m_oMesh.point_normals.size() != info.m_oMesh.points.size())
        return false;
    // Written back into info's map as in get_excitation_values, but only after the size checks
    // have passed.
    if (band.m_fAmplitude == 0.0f)
        band.m_fAmplitude = 1.0f;
    const float s = info.m_mapImageScale[record.m_strExcitationFilter] * band.m_fAmplitude;
    const double n = info.m_fIndexOfRefraction;
    const std::shared_ptr<const Tables> t = currentTables();
    // Each visible vertex acts as a light source of its own, so the effort grows with visible
    // vertices times points.
    for (const uint64_t v : visible) {
        const IA3D::mesh::_Point& P = info.m_oMesh.points[v];
        const IA3D::mesh::_Vector& N = info.m_oMesh.point_normals[v];
        // The outward normal, the reverse of the stored inward one; b is the direction of the
        // light, straight down.
        const double no[3] = {-N.x, -N.y, -N.z};
        const double b[3] = {0.0, 0.0, -1.0};
        // The clamp keeps a normal component that rounding has pushed past 1 from producing NaN.
        // For an incidence of 30 degrees and n = 1.4 the refracted angle is asin(0.5/1.4) = 20.9
        // degrees.
        const double thetaI = std::acos(std::max(-1.0, std::min(1.0, no[2])));
        const double thetaT = std::asin(std::sin(thetaI) / n);
        double u[3] = {no[1] * b[2] - no[2] * b[1], no[2] * b[0] - no[0] * b[2], no[0] * b[1] - no[1] * b[0]};
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        double dr[3] = {b[0], b[1], b[2]};
        // On a surface facing straight up the cross product vanishes and no axis exists; the light
        // then enters without bending and dr stays b.
        if (ul > 1e-12) {
            for (double& c : u)
                c /= ul;
            // The beam is turned by the difference of the two angles, 9.1 degrees in the example
            // above, about the axis u, which moves it towards the inward normal. The sum below is
            // Rodrigues' rotation formula.
            const double alpha = thetaI - thetaT;
            const double ub[3] = {u[1] * b[2] - u[2] * b[1], u[2] * b[0] - u[0] * b[2], u[0] * b[1] - u[1] * b[0]};
            const double udotb = u[0] * b[0] + u[1] * b[1] + u[2] * b[2];
            for (int c = 0; c < 3; ++c)
                dr[c] = std::sin(alpha) * ub[c] + std::cos(alpha) * b[c] + (1.0 - std::cos(alpha)) * udotb * u[c];
        }
        const double delta = o.delta;
        const IA3D::mesh::_Point P1(P.x + delta * dr[0], P.y + delta * dr[1], P.z + delta * dr[2]);
        // P1 lies delta·|dr·no| below the surface. Going up by twice that depth plus 2·zb places
        // P2 as its mirror image about a plane zb outside. For vertical entry with delta = 1.2 and
        // zb = 2 the step is 6.4, from 1.2 below to 5.2 above.
        const double along = 2.0 * delta * std::fabs(dr[0] * no[0] + dr[1] * no[1] + dr[2] * no[2]) + 2.0 * o.zb;
        const IA3D::mesh::_Point P2(P1.x + along * no[0], P1.y + along * no[1], P1.z + along * no[2]);
        // Depth is taken from P1 here, whereas get_excitation_values takes it from the surface
        // point.
        for (std::size_t j = 0; j < points.size(); ++j)
            out[static_cast<int>(j)] += static_cast<float>(sourceLight(t.get(), o, points[j], P1, P2, P1)) * s;
    }
    return true;
}

bool GreenFunctionCalculation::BTOM_build_G(VTNT::Matrix<float>& G, Recon3DInfo& info,
                                            std::vector<std::vector<unsigned long>>& samples, fVolumeGrid& grid,
                                            const std::atomic<bool>* stop)
{
    const int images = info.getNumberofImages();
    const std::size_t lists = std::min(static_cast<std::size_t>(std::max(images, 0)), samples.size());
    std::size_t total = 0;
    for (std::size_t d = 0; d < lists; ++d)
        total += samples[d].size();
    const std::vector<IA3D::mesh::_Point> points = grid.getActiveVoxelCenters();
    if (points.empty() || total == 0)
        return false;
    VTNT::Matrix<float> out(static_cast<int>(total), static_cast<int>(points.size()), 0.0f);
    const QStringList keys = info.m_mapWavelengths.keys();
    const std::shared_ptr<const Tables> t = currentTables();
    std::size_t offset = 0;
    // Each image's rows are written in place; an empty list stands for every vertex, and rows
    // beyond the total counted above are left out.
    for (std::size_t d = 0; d < lists && d < static_cast<std::size_t>(keys.size()); ++d) {
        std::vector<unsigned long>& indices = samples[d];
        fillAllVertices(indices, info.m_oMesh);
        if (validVertices(indices, info.m_oMesh)) {
            const WavelengthParams band = info.m_mapWavelengths.value(keys[static_cast<int>(d)]);
            const KernelConstants c(emissionOptics(band, info.m_fReflectionCoef), band.m_fAmplitude);
            for (std::size_t i = 0; i < indices.size() && offset + i < total; ++i) {
                // Polled before each row, so a request to stop takes effect within one row's work.
                // G is left untouched in that case.
                if (stop && stop->load())
                    return false;
                emissionRow(out[static_cast<int>(offset + i)], t.get(), info.m_oMesh, c, indices[i], points);
            }
        }
        // Advances even when the list was rejected, so that image's rows stay 0 and the following
        // images keep their places.
        offset += indices.size();
    }
    G = out;
    return true;
}

bool GreenFunctionCalculation::QTOM_build_G(VTNT::Matrix<float>& G, Recon3DInfoQTOM& info,
                                            std::vector<std::vector<unsigned long>>& samples, fVolumeGrid& grid)
{
    const std::size_t images = std::min(static_cast<std::size_t>(info.m_vecImages.size()), samples.size());
    std::vector<std::size_t> offsets(images, 0);
    std::size_t total = 0;
    for (std::size_t i = 0; i < images; ++i) {
        // First row of image i in G. The rows keep the order of the images, although the work
        // below goes filter by filter.
        offsets[i] = total;
        total += samples[i].size();
    }
    const std::vector<IA3D::mesh::_Point> points = grid.getActiveVoxelCenters();
    if (points.empty() || total == 0)
        return false;
    VTNT::Matrix<float> out(static_cast<int>(total), static_cast<int>(points.size()), 0.0f);
    // Images sharing an emission filter also share the emission kernel, so that matrix is formed
    // once per filter and not once per image.
    QMultiMap<QString, int> groups;
    for (std::size_t i = 0; i < images; ++i)
        groups.insert(info.m_vecImages[static_cast<int>(i)].m_strEmissionFilter, static_cast<int>(i));
    for (const QString& name : groups.uniqueKeys()) {
        const QList<int> members = groups.values(name); // most recently inserted first
        std::vector<unsigned long> unionList;
        for (const int f : members)
            unionList.insert(unionList.end(), samples[static_cast<std::size_t>(f)].begin(),
                             samples[static_cast<std::size_t>(f)].end());
        // For the lists {5, 2} and {2, 9} the union is {2, 5, 9}, and position sends vertex 9 to
        // row 2. Duplicates must go so that each vertex has one row in E.
        std::sort(unionList.begin(), unionList.end());
        unionList.erase(std::unique(unionList.begin(), unionList.end()), unionList.end());
        std::unordered_map<unsigned long, int> position;
        for (std::size_t k = 0; k < unionList.size(); ++k)
            position[unionList[k]] = static_cast<int>(k);
        VTNT::Matrix<float> E;
        // A group that fails here leaves its rows at 0 and the remaining groups go on. The test
        // for an empty union has to come first, because get_emission_G would take an empty list as
        // all vertices.
        if (unionList.empty() || !get_emission_G(E, info, name, points, unionList))
            continue;
        for (const int f : members) {
            const std::vector<unsigned long>& list = samples[static_cast<std::size_t>(f)];
            // Starts at 0 because get_excitation_values adds to it. If that call fails, X stays 0
            // and so do the image's rows.
            VTNT::Vector<float> X(static_cast<int>(points.size()), 0.0f);
            get_excitation_values(X, info, points, static_cast<unsigned long>(f));
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::size_t row = offsets[static_cast<std::size_t>(f)] + i;
                const auto it = position.find(list[i]);
                if (row >= total || it == position.end() || static_cast<std::size_t>(E.num_cols()) != points.size())
                    continue;
                const float* e = E[it->second];
                float* g = out[static_cast<int>(row)];
                // An element is the excitation reaching the point times the emission from the
                // point to the vertex.
                for (std::size_t j = 0; j < points.size(); ++j)
                    g[j] = e[j] * X[static_cast<int>(j)];
            }
            if (info.m_bNormalizeByTransmission == 1) {
                // A copy, since the function takes a list it may fill. An empty list is not passed
                // on, as it would be expanded to all vertices and no longer match T in length.
                std::vector<unsigned long> indices = list;
                VTNT::Vector<float> T(static_cast<int>(list.size()), 0.0f);
                if (!indices.empty())
                    get_transmission_values(T, info, static_cast<unsigned long>(f), indices);
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const std::size_t row = offsets[static_cast<std::size_t>(f)] + i;
                    if (row >= total)
                        continue;
                    float* g = out[static_cast<int>(row)];
                    const float ti = T[static_cast<int>(i)];
                    // Where the transmitted light is 0, for instance at a vertex that
                    // get_transmission_values skipped, the row is set to 0 instead of being
                    // divided.
                    for (std::size_t j = 0; j < points.size(); ++j)
                        g[j] = ti > 0.0f ? g[j] / ti : 0.0f;
                }
            }
        }
    }
    G = out;
    return true;
}

// The grid's current voxel data serve as sources, and row i receives the light of band i on top of
// the values it already holds.
bool GreenFunctionCalculation::DLget_G_values(VTNT::Matrix<float>& values, Recon3DInfo& info, fVolumeGrid& grid)
{
    if (values.num_rows() <= 0 || values.num_cols() <= 0 || values.num_rows() < info.m_mapWavelengths.size())
        return false;
    const std::vector<IA3D::mesh::_Point> points = grid.getActiveVoxelCenters();
    VTNT::Vector<float> sources = grid.getActiveVoxelData();
    const std::size_t vertices = info.m_oMesh.points.size();
    const QStringList keys = info.m_mapWavelengths.keys();
    for (int i = 0; i < keys.size(); ++i) {
        // With any other number of columns nothing is written, yet the call still returns true.
        if (static_cast<std::size_t>(values.num_cols()) != vertices)
            continue;
        VTNT::Vector<float> row(values.num_cols());
        std::copy(values[i], values[i] + values.num_cols(), row.data());
        // A new empty list for each band, which get_emission_values expands to all vertices.
        std::vector<unsigned long> all;
        if (get_emission_values(row, info, keys[i], points, sources, all))
            std::copy(row.data(), row.data() + row.dim(), values[i]);
    }
    return true;
}

bool GreenFunctionCalculation::DLget_G_values(std::vector<std::vector<float>>& values, Recon3DInfo& info,
                                              fVolumeGrid& grid)
{
    if (values.empty() || values.size() < static_cast<std::size_t>(info.m_mapWavelengths.size()))
        return false;
    const std::size_t vertices = info.m_oMesh.points.size();
    for (std::vector<float>& row : values) {
        // Lists are only lengthened, with zeros; longer ones keep their size.
        if (row.size() < vertices)
            row.resize(vertices, 0.0f);
    }
    const std::size_t length = values[0].size();
    const std::vector<IA3D::mesh::_Point> points = grid.getActiveVoxelCenters();
    VTNT::Vector<float> sources = grid.getActiveVoxelData();
    const QStringList keys = info.m_mapWavelengths.keys();
    for (int i = 0; i < keys.size(); ++i) {
        std::vector<float>& target = values[static_cast<std::size_t>(i)];
        // The length comes from the first list. If that one is longer than the number of vertices,
        // no band is written and the call still returns true.
        if (length != vertices || target.size() < length)
            continue;
        VTNT::Vector<float> row(static_cast<int>(length));
        // The existing values are the starting point of the sum. They are copied back only on
        // success, and entries past the vertex count stay unchanged.
        std::copy(target.begin(), target.begin() + static_cast<long>(length), row.data());
        std::vector<unsigned long> all;
        if (get_emission_values(row, info, keys[i], points, sources, all))
            std::copy(row.data(), row.data() + row.dim(), target.begin());
    }
    return true;
}
