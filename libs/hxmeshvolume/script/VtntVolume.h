/*
 * Keeps voxel masks and label images in flat blocks and turns them into new masks or component
 * numbers. Morphology reads one volume and writes another, while threshold, inversion and hole
 * closing work in place. Both hole closers go through closeHolesBlock, which has labelBlock label
 * the zero voxels. labelBlock scans row by row, asks find_label for a run's label from the row
 * before and from the same row one slice back, and records in a LinkageMap which labels meet; a
 * second pass turns these provisional labels into consecutive numbers. Callers size the outputs
 * themselves, and labelBlock needs its output zeroed.
 */
#pragma once
/// \brief `VTNT::volume`, the dense voxel block of the volume-operation scripts (x fastest, z
/// slowest; assignment shares the storage, `copy` makes a deep copy), and the voxel algorithms of
/// the scripts: structuring elements, binary erosion and dilation, threshold, inversion,
/// run-based 6-connected labelling and hole closing. Labelling and hole closing are written once
/// over a plain voxel block and serve the toolkit's int arrays too (IA3D::label and companions).

#include "vtnt/vtnt_vector.h"
#include "hxmeshvolume/voxel/array3D.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace VTNT {

template <class T>
class volume {
public:
    typedef T _Type;

    // Holds nx * ny * nz elements; code that replaces it must set the three extents with it,
    // because at() and size() compute from the extents alone.
    VTNT::Vector<T> data;
    uint64_t nx = 0;
    uint64_t ny = 0;
    uint64_t nz = 0;

    volume() = default;
    volume(uint64_t x, uint64_t y, uint64_t z, T value = T(0))
    {
        const uint64_t n = x * y * z;
        // One zero extent makes the whole volume empty: volume(0, 5, 5) ends with all three
        // extents 0, not 0, 5, 5.
        if (n == 0)
            return;
        data = VTNT::Vector<T>(Subscript(n), value);
        nx = x;
        ny = y;
        nz = z;
    }
    volume(const volume& other) = default;
    volume& operator=(const volume& other)
    {
        if (this != &other) {
            data = other.data;
            nx = other.nx;
            ny = other.ny;
            nz = other.nz;
        }
        return *this;
    }

    uint64_t size() const { return nx * ny * nz; }
    T* ptr() { return data.data(); }
    const T* ptr() const { return data.data(); }
    // No range check is made here on x, y and z. With nx = 4 and ny = 3, voxel (1, 2, 1) is
    // element 1 + 4 * (2 + 3 * 1) = 21; an x of 4 would land on the first voxel of the next row.
    T& at(uint64_t x, uint64_t y, uint64_t z) { return data[Subscript(x + nx * (y + ny * z))]; }
    const T& at(uint64_t x, uint64_t y, uint64_t z) const { return data[Subscript(x + nx * (y + ny * z))]; }

    volume copy() const
    {
        volume result(nx, ny, nz);
        if (result.size() > 0)
            std::copy(ptr(), ptr() + size(), result.ptr());
        return result;
    }

    void swap(volume& other)
    {
        if (this == &other)
            return;
        std::swap(nx, other.nx);
        std::swap(ny, other.ny);
        std::swap(nz, other.nz);
        // The voxel data changes hands through a third Vector, without a loop over the voxels
        // here; the extents above are exchanged with it so that each volume still describes its
        // own data.
        VTNT::Vector<T> keep = data;
        data = other.data;
        other.data = keep;
    }

    bool validBox(uint64_t x0, uint64_t x1, uint64_t y0, uint64_t y1, uint64_t z0, uint64_t z1) const
    {
        // Upper bounds are inclusive, hence >= against the extents. An empty volume has no valid
        // box, since x1 >= 0 holds for any unsigned x1.
        return !(x1 < x0 || y1 < y0 || z1 < z0 || x1 >= nx || y1 >= ny || z1 >= nz);
    }

    /// The voxels of the inclusive box; empty for an invalid box.
    volume getCrop(uint64_t x0, uint64_t x1, uint64_t y0, uint64_t y1, uint64_t z0, uint64_t z1) const
    {
        if (!validBox(x0, x1, y0, y1, z0, z1))
            return volume();
        volume out(x1 - x0 + 1, y1 - y0 + 1, z1 - z0 + 1);
        for (uint64_t z = z0; z <= z1; ++z)
            for (uint64_t y = y0; y <= y1; ++y)
                for (uint64_t x = x0; x <= x1; ++x)
                    out.at(x - x0, y - y0, z - z0) = at(x, y, z);
        return out;
    }

    /// Writes \a src into the inclusive box; false (nothing written) for an invalid box or
    /// extents that differ from the box's.
    bool setCrop(uint64_t x0, uint64_t x1, uint64_t y0, uint64_t y1, uint64_t z0, uint64_t z1, const volume& src)
    {
        if (!validBox(x0, x1, y0, y1, z0, z1))
            return false;
        // The source must match the box exactly: a box from x0 = 2 to x1 = 5 needs src.nx = 4.
        // Both checks come before the first write, so a refusal leaves the volume as it was.
        if (src.nx != x1 - x0 + 1 || src.ny != y1 - y0 + 1 || src.nz != z1 - z0 + 1)
            return false;
        for (uint64_t z = z0; z <= z1; ++z)
            for (uint64_t y = y0; y <= y1; ++y)
                for (uint64_t x = x0; x <= x1; ++x)
                    at(x, y, z) = src.at(x - x0, y - y0, z - z0);
        return true;
    }

    /// Mode 0: output voxel (x, y, z) is input voxel (x fx, y fy, z fz). Factors of 1 or more.
    volume downSample(uint64_t fx, uint64_t fy, uint64_t fz, int mode = 0) const
    {
        (void)mode;
        // The division drops the remainder: 10 voxels by a factor of 3 give 3, read from 0, 3 and
        // 6, which keeps x * fx inside the input. A factor larger than its extent gives 0 and so
        // an empty result. A factor of 0 would divide by zero.
        volume out(nx / fx, ny / fy, nz / fz);
        for (uint64_t z = 0; z < out.nz; ++z)
            for (uint64_t y = 0; y < out.ny; ++y)
                for (uint64_t x = 0; x < out.nx; ++x)
                    out.at(x, y, z) = at(x * fx, y * fy, z * fz);
        return out;
    }
};

// ---- Structuring elements -------------------------------------------------------------------

template <class T = unsigned char>
volume<T> se_box(uint64_t n)
{
    return volume<T>(n, n, n, T(1));
}

/// Members: dx^2 + dy^2 + dz^2 <= h^3 (7, 93 and 343 voxels for 3, 5 and 7).
template <class T = unsigned char>
volume<T> se_round(uint64_t n)
{
    volume<T> se(n, n, n);
    const int64_t h = int64_t(n / 2);
    for (uint64_t z = 0; z < n; ++z)
        for (uint64_t y = 0; y < n; ++y)
            for (uint64_t x = 0; x < n; ++x) {
                const int64_t dx = int64_t(x) - h, dy = int64_t(y) - h, dz = int64_t(z) - h;
                // The bound is h cubed, not h squared, so the shape fills out as n grows. For n =
                // 5, h is 2 and the bound 8: offset (2, 2, 0) is in with 8, (2, 2, 1) is out with
                // 9. For n = 7 the corner (3, 3, 3) gives 27 <= 27, so the element is the full
                // cube.
                if (dx * dx + dy * dy + dz * dz <= h * h * h)
                    se.at(x, y, z) = T(1);
            }
    return se;
}

// Three axis lines through the centre voxel, 3n - 2 voxels for an odd n: 7 for 3 and 13 for 5. For
// n = 3 this is the same element as se_round.
template <class T = unsigned char>
volume<T> se_cross(uint64_t n)
{
    volume<T> se(n, n, n);
    const uint64_t h = n / 2;
    for (uint64_t d = 0; d < n; ++d) {
        se.at(d, h, h) = T(1);
        se.at(h, d, h) = T(1);
        se.at(h, h, d) = T(1);
    }
    return se;
}

// ---- Erosion and dilation -------------------------------------------------------------------

namespace detail {

// Computes one output voxel, 0 or 1, from the neighbours the element selects. Erosion starts from
// 1 and stops at the first unset neighbour; dilation starts from 0 and stops at the first set one.
// The input voxels only count as zero or not zero.
template <class T, class S>
T morphologyCheck(const volume<T>& in, const volume<S>& se, uint64_t x, uint64_t y, uint64_t z, int64_t hx,
                  int64_t hy, int64_t hz, bool erode)
{
    // The element must reach from -h to +h on each axis, so 2h + 1 entries are needed. With h = n
    // / 2 as morphology passes it, odd extents fit (3 gives 2 < 3), while an even one throws (4
    // gives 4 < 4), as does an empty element.
    if (!(uint64_t(std::llabs(2 * hx)) < se.nx && uint64_t(std::llabs(2 * hy)) < se.ny &&
          uint64_t(std::llabs(2 * hz)) < se.nz))
        throw std::runtime_error("Size mismatch between structured element image and its presumed size.");
    for (int64_t dz = -hz; dz <= hz; ++dz)
        for (int64_t dy = -hy; dy <= hy; ++dy)
            for (int64_t dx = -hx; dx <= hx; ++dx) {
                // The element is applied mirrored through its centre.
                if (se.at(uint64_t(hx - dx), uint64_t(hy - dy), uint64_t(hz - dz)) == S(0))
                    continue;
                // Signed coordinates, because x + dx can fall below zero at the volume's border;
                // unsigned ones would wrap round.
                const int64_t px = int64_t(x) + dx, py = int64_t(y) + dy, pz = int64_t(z) + dz;
                // Neighbours outside the volume are left out rather than read as 0 or 1. A fully
                // set volume therefore does not erode from its borders, and dilation gets nothing
                // from beyond them.
                if (px < 0 || py < 0 || pz < 0 || uint64_t(px) >= in.nx || uint64_t(py) >= in.ny ||
                    uint64_t(pz) >= in.nz)
                    continue;
                const bool set = in.at(uint64_t(px), uint64_t(py), uint64_t(pz)) != T(0);
                if (erode && !set)
                    return T(0);
                if (!erode && set)
                    return T(1);
            }
    return erode ? T(1) : T(0);
}

// Runs the check over the whole volume. The output needs the extents of the input and storage of
// its own: a voxel written early is still a neighbour of voxels computed later, so working in
// place would feed results back into the input.
template <class T, class S>
void morphology(const volume<T>& in, const volume<S>& se, volume<T>& out, bool erode)
{
    const char* what = erode ? "erosion." : "dilation.";
    // The extents are checked before the loops, so a volume or element that is too large throws
    // with the output untouched.
    if (se.nx > 4294967295ull || se.ny > 4294967295ull || se.nz > 4294967295ull)
        throw std::runtime_error(std::string("3D structured element is too large for binary ") + what);
    if (in.nx > 2147483647ull || in.ny > 2147483647ull || in.nz > 2147483647ull)
        throw std::runtime_error(std::string("3D volume is too large for binary ") + what);
    const int64_t hx = int64_t(se.nx / 2), hy = int64_t(se.ny / 2), hz = int64_t(se.nz / 2);
    for (uint64_t z = 0; z < in.nz; ++z)
        for (uint64_t y = 0; y < in.ny; ++y)
            for (uint64_t x = 0; x < in.nx; ++x)
                out.at(x, y, z) = morphologyCheck(in, se, x, y, z, hx, hy, hz, erode);
}

} // namespace detail

// Single-voxel form of the erosion, with the half sizes given by the caller; they may be smaller
// than the element allows, and then only the part of the element within them is used.
template <class T, class S>
T binary_erosion_check(const volume<T>& in, const volume<S>& se, uint64_t x, uint64_t y, uint64_t z, int64_t hx,
                       int64_t hy, int64_t hz)
{
    return detail::morphologyCheck(in, se, x, y, z, hx, hy, hz, true);
}

template <class T, class S>
T binary_dilation_check(const volume<T>& in, const volume<S>& se, uint64_t x, uint64_t y, uint64_t z, int64_t hx,
                        int64_t hy, int64_t hz)
{
    return detail::morphologyCheck(in, se, x, y, z, hx, hy, hz, false);
}

template <class T, class S>
void binary_erosion(const volume<T>& in, const volume<S>& se, volume<T>& out)
{
    detail::morphology(in, se, out, true);
}

template <class T, class S>
void binary_dilation(const volume<T>& in, const volume<S>& se, volume<T>& out)
{
    detail::morphology(in, se, out, false);
}

// ---- Point operations -----------------------------------------------------------------------

template <class T>
void threshold(volume<T>& vol, T t)
{
    // The voxels are overwritten, so a caller that still needs the grey values takes a copy()
    // first.
    T* p = vol.ptr();
    for (uint64_t n = 0; n < vol.size(); ++n)
        p[n] = p[n] >= t ? T(1) : T(0);
}

// Flips all 8 bits: 0 becomes 255 and 255 becomes 0, but 1 becomes 254. A 0/1 mask therefore does
// not come out as a 0/1 mask.
inline void invert(volume<unsigned char>& vol)
{
    unsigned char* p = vol.ptr();
    for (uint64_t n = 0; n < vol.size(); ++n)
        p[n] = static_cast<unsigned char>(~p[n]);
}

// Flips the low 31 bits and keeps the sign: 0 becomes 2147483647 and 1 becomes 2147483646, which
// still counts as set. For masks binary_invert is the one that swaps set and unset.
inline void invert(volume<int>& vol)
{
    int* p = vol.ptr();
    for (uint64_t n = 0; n < vol.size(); ++n)
        p[n] = p[n] ^ 2147483647;
}

/// Low 8 bits of every element when the element counts agree; the extents of \a out stay.
inline bool convert(const volume<int>& in, volume<unsigned char>& out)
{
    // Only the counts are compared, so a 2 x 6 x 1 volume converts into a 3 x 4 x 1 one in storage
    // order. The values are masked, not clamped: 256 becomes 0 and -1 becomes 255.
    if (in.size() != out.size())
        return false;
    const int* s = in.ptr();
    unsigned char* d = out.ptr();
    for (uint64_t n = 0; n < in.size(); ++n)
        d[n] = static_cast<unsigned char>(s[n] & 0xff);
    return true;
}

// ---- Labelling and hole closing over a plain voxel block -------------------------------------

typedef std::vector<std::pair<int, int>> RunList;
// Entry i names a label of the same component that is i itself or a smaller one; a label that
// names itself is the root of its component. Links are only made from a larger root to a smaller
// label, so chains run downwards and cannot form a loop.
typedef std::vector<int> LinkageMap;

namespace detail {

// Follows the links down to the label that names itself. The label must already have an entry in
// the table.
inline int rootOf(const LinkageMap& linkage, int label)
{
    while (linkage[size_t(label)] != label)
        label = linkage[size_t(label)];
    return label;
}

} // namespace detail

/// The label for a run covering columns a to b from the runs of one neighbouring row.
inline int find_label(uint64_t a, uint64_t b, RunList& runs, int& nextLabel, LinkageMap& linkage)
{
    // The list holds two entries for each run, its first and its last column, both with the run's
    // label, in ascending column order. This finds the first entry at or after column a; when
    // there is none, the neighbouring row's runs all end before a and a new label is handed out.
    auto p = std::lower_bound(runs.begin(), runs.end(), int64_t(a),
                              [](const std::pair<int, int>& e, int64_t v) { return int64_t(e.first) < v; });
    if (runs.empty() || p == runs.end())
        return nextLabel++;
    auto q = std::upper_bound(runs.begin(), runs.end(), int64_t(b),
                              [](int64_t v, const std::pair<int, int>& e) { return v < int64_t(e.first); });
    // No run starts or ends within a to b, so the position decides. An odd index is the end entry
    // of a run that began before a and covers the new run whole: for a run over 2 to 8, columns 4
    // to 6 stop at index 1 and take its label. An even index means the new run lies in a gap.
    if (q == p) {
        if ((p - runs.begin()) % 2 == 1)
            return detail::rootOf(linkage, p->second);
        return nextLabel++;
    }
    // The entries from p up to q belong to runs that overlap the new one, so they are all one
    // component now. The smallest root is found first and the other roots are then linked to it,
    // which keeps links pointing downwards.
    int r = INT_MAX;
    for (auto it = p; it != q; ++it)
        r = std::min(r, detail::rootOf(linkage, it->second));
    for (auto it = p; it != q; ++it) {
        const int root = detail::rootOf(linkage, it->second);
        if (root > r)
            linkage[size_t(root)] = r;
    }
    return r;
}

/// 6-connected labelling of the set voxels of an nx x ny x nz block into \a labels (int, zero
/// on entry): labels 1, 2, ... in the scan order of the components' first voxels.
template <class In>
int labelBlock(const In* in, uint64_t nx, uint64_t ny, uint64_t nz, int* labels)
{
    // Each label starts as its own root. The table begins with 50000 entries and is extended below
    // when labels run past its end.
    LinkageMap linkage(50000);
    for (size_t i = 0; i < linkage.size(); ++i)
        linkage[i] = int(i);
    int next = 1;
    const int none = -1;
    RunList previous, current;
    previous.reserve(size_t(2 * nx));
    current.reserve(size_t(2 * nx));
    std::vector<RunList> slice(static_cast<size_t>(ny));
    for (auto& r : slice)
        r.reserve(size_t(2 * nx));
    for (uint64_t z = 0; z < nz; ++z) {
        // The last row of one slice is no neighbour of the first row of the next.
        previous.clear();
        for (uint64_t y = 0; y < ny; ++y) {
            const uint64_t row = nx * (y + ny * z);
            uint64_t x = 0;
            while (x < nx) {
                if (in[row + x] == In(0)) {
                    ++x;
                    continue;
                }
                const uint64_t s = x;
                while (x + 1 < nx && in[row + x + 1] != In(0))
                    ++x;
                const uint64_t e = x;
                ++x;
                // A search that meets no run still uses up a new label. If the row before gives a
                // new label 5 and the slice before gives 2, the run gets 2 and 5 is linked to 2,
                // so there can be more provisional labels than components.
                int la = previous.empty() ? none : find_label(s, e, previous, next, linkage);
                // At this point the slice entry still holds row y of slice z - 1, as it is
                // replaced only after the row is done. Without runs there, the first answer stands
                // for both.
                int lb = (z > 0 && !slice[size_t(y)].empty()) ? find_label(s, e, slice[size_t(y)], next, linkage) : la;
                if (la == none && lb == none)
                    la = lb = next++;
                // The two searches can have handed out up to two labels, so the table is extended
                // before either is looked up. The highest label in use is next - 1, which needs
                // next entries.
                while (size_t(next) > linkage.size()) {
                    const size_t old = linkage.size();
                    if (old + 10000 > size_t(2147483647))
                        throw std::runtime_error("Linkage map for labeling is too large.");
                    linkage.resize(old + 10000);
                    for (size_t i = old; i < linkage.size(); ++i)
                        linkage[i] = int(i);
                }
                // The roots are taken anew after both searches, because the second one may have
                // linked the first one's root to a smaller label. INT_MAX stands for no label, so
                // the minimum ignores it and no link is made from it.
                const int ra = la == none ? INT_MAX : detail::rootOf(linkage, la);
                const int rb = lb == none ? INT_MAX : detail::rootOf(linkage, lb);
                const int label = std::min(ra, rb);
                const int larger = std::max(ra, rb);
                if (larger != INT_MAX && larger != label)
                    linkage[size_t(larger)] = label;
                for (uint64_t c = s; c <= e; ++c)
                    labels[row + c] = label;
                current.push_back({int(s), label});
                current.push_back({int(e), label});
            }
            // The copy comes before the swap, which moves the row's runs into the list for the
            // next row. The old list is then cleared and reused.
            slice[size_t(y)] = current;
            previous.swap(current);
            current.clear();
        }
    }
    const int last = next - 1;
    // One ascending pass is enough: a link points to a smaller label, whose entry already names
    // its root. With 3 linked to 2 and 2 to 1, entry 2 stays 1 and entry 3 becomes entry 2, which
    // is 1.
    for (int i = 1; i <= last; ++i)
        linkage[size_t(i)] = linkage[size_t(linkage[size_t(i)])];
    std::vector<int> number(size_t(last) + 1, 0);
    int count = 0;
    // Roots are numbered without gaps in ascending order: roots 1, 4 and 6 become 1, 2 and 3. The
    // labels that were merged away share their root's number in the next loop.
    for (int i = 1; i <= last; ++i)
        if (linkage[size_t(i)] == i)
            number[size_t(i)] = ++count;
    for (int i = 1; i <= last; ++i)
        linkage[size_t(i)] = number[size_t(linkage[size_t(i)])];
    linkage[0] = 0;
    const uint64_t total = nx * ny * nz;
    // This reads the whole output block, including the unset voxels that the scan never wrote.
    // They must hold the 0 they had on entry; another value would be used as an index into the
    // table.
    for (uint64_t n = 0; n < total; ++n)
        labels[n] = linkage[size_t(labels[n])];
    return count;
}

/// Fills the holes of a binary int block (zero components touching no face): with \a binarise
/// every voxel comes out 0 or 1, otherwise only filled holes change.
inline void closeHolesBlock(int* vol, uint64_t nx, uint64_t ny, uint64_t nz, bool binarise)
{
    const uint64_t total = nx * ny * nz;
    std::vector<int> background(static_cast<size_t>(total));
    // The zero voxels become the set ones, so labelling finds the components of the background.
    // Being 6-connected, a cavity that touches outside background only across an edge or a corner
    // still counts as closed.
    for (uint64_t n = 0; n < total; ++n)
        background[n] = vol[n] == 0 ? 1 : 0;
    std::vector<int> labels(size_t(total), 0);
    labelBlock(background.data(), nx, ny, nz, labels.data());
    // This keeps zero voxels zero and set ones set, so the labels computed above still fit the
    // block.
    if (binarise)
        for (uint64_t n = 0; n < total; ++n)
            vol[n] = vol[n] == 0 ? 0 : 1;
    // Collects the labels seen on the six faces. Set voxels there add 0, which does no harm: only
    // zero voxels are looked up below, and their background labels start at 1.
    std::set<int> onFaces;
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x)
                if (x == 0 || y == 0 || z == 0 || x + 1 == nx || y + 1 == ny || z + 1 == nz)
                    onFaces.insert(labels[size_t(x + nx * (y + ny * z))]);
    // In a 3 x 3 x 3 block with only the centre zero, that component touches no face and is
    // filled. If the middle voxel of one face is zero too, both share a label found on a face and
    // stay open. A block with an extent of 1 or 2 has all its voxels on faces, so nothing is
    // filled.
    for (uint64_t n = 0; n < total; ++n)
        if (vol[n] == 0 && (onFaces.empty() || !onFaces.count(labels[n])))
            vol[n] = 1;
}

// The specialisations below write component numbers to out and return how many components there
// are. The output needs as many elements as the input.
template <class T>
int label(const volume<T>& in, volume<T>& out, bool connect);

// Writes straight into the output's storage, so out must be all zero on entry as labelBlock
// requires.
template <>
inline int label(const volume<int>& in, volume<int>& out, bool)
{
    return labelBlock(in.ptr(), in.nx, in.ny, in.nz, out.ptr());
}

/// 8-bit labels keep the low 8 bits of each final label.
template <>
inline int label(const volume<unsigned char>& in, volume<unsigned char>& out, bool)
{
    // The scan needs whole int labels, so it works on a zeroed block of its own and out may hold
    // anything on entry. The count returned is the full one even when it is above 255: label 257
    // is then stored as 1 and label 256 as 0.
    std::vector<int> labels(size_t(in.size()), 0);
    const int count = labelBlock(in.ptr(), in.nx, in.ny, in.nz, labels.data());
    unsigned char* d = out.ptr();
    for (uint64_t n = 0; n < in.size(); ++n)
        d[n] = static_cast<unsigned char>(labels[n] & 0xff);
    return count;
}

// Turns any nonzero value into 0 and 0 into 1, so the result is a 0/1 mask whatever the set voxels
// held.
inline void binary_invert(volume<int>& vol)
{
    int* p = vol.ptr();
    for (uint64_t n = 0; n < vol.size(); ++n)
        p[n] = p[n] == 0 ? 1 : 0;
}

// The volume also comes out as a 0/1 mask: a set voxel of 7 becomes 1 even where there is no hole.
inline void binary_close_holes(volume<int>& vol)
{
    closeHolesBlock(vol.ptr(), vol.nx, vol.ny, vol.nz, true);
}

} // namespace VTNT

namespace IA3D {

inline void binary_invert(array3D<int>& a)
{
    for (int& v : a.data)
        v = v == 0 ? 1 : 0;
}

// size1 is passed as the fastest running extent. As for the int volume, out must be zeroed and as
// large as the input.
inline int label(const array3D<int>& in, array3D<int>& out, bool)
{
    return VTNT::labelBlock(in.data.data(), in.size1, in.size2, in.size3, out.data.data());
}

inline int find_label(uint64_t a, uint64_t b, VTNT::RunList& runs, int& nextLabel, VTNT::LinkageMap& linkage)
{
    return VTNT::find_label(a, b, runs, nextLabel, linkage);
}

/// Inverts and labels a copy: the array changes only where holes are filled.
inline void binary_close_holes(array3D<int>& a)
{
    // Set voxels keep their values, so a 7 stays 7, while the voxels of a filled hole become 1.
    VTNT::closeHolesBlock(a.data.data(), a.size1, a.size2, a.size3, false);
}

} // namespace IA3D
