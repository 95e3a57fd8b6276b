/*
 * Keeps an on/off voxel grid in three linked forms: the bits, a list of the on voxels and their
 * count. update() derives the list and count from the bits, so a caller that writes bits through
 * setOn or thresholdingfVolumeGrid needs it before using anything that reads the list. Cropping,
 * padding, merging with growth and resampling fill a fresh bit array, swap it in and then set the
 * new sizes. The mutex is not recursive, so code holding it may call on the same grid just those
 * helpers that take no lock, such as getGridCenter, update and isInterSected.
 */
#include "hxmeshvolume/grid/bVolumeGrid.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/surface/ValidPointInSurface.h"

#include "grid/GridCheck_p.h"

#include <QHash>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

bool biggerVoxles(const TempVoxelIndex& a, const TempVoxelIndex& b)
{
    // Equal values give false both ways, which std::sort requires.
    return a.value > b.value;
}

bVolumeGrid::Bits bVolumeGrid::makeBits(uint64_t nx, uint64_t ny, uint64_t nz)
{
    return Bits(nx, std::vector<std::vector<bool>>(ny, std::vector<bool>(nz, false)));
}

bVolumeGrid::bVolumeGrid() = default;

bVolumeGrid::bVolumeGrid(uint64_t nx, uint64_t ny, uint64_t nz)
{
    resize(nx, ny, nz);
}

// Written out because QMutex cannot be copied: the new grid gets its own unlocked mutex. A field
// added to the class has to be added here and to the assignment, or copies lose it. The source is
// read without its lock, so no other thread may change it meanwhile.
bVolumeGrid::bVolumeGrid(const bVolumeGrid& other)
    : occupancy(other.occupancy), xsize(other.xsize), ysize(other.ysize), zsize(other.zsize),
      xGridsize(other.xGridsize), yGridsize(other.yGridsize), zGridsize(other.zGridsize),
      xOrigin(other.xOrigin), yOrigin(other.yOrigin), zOrigin(other.zOrigin), xAngle(other.xAngle),
      yAngle(other.yAngle), zAngle(other.zAngle), numberSource(other.numberSource),
      activeVoxelList(other.activeVoxelList)
{
}

bVolumeGrid::bVolumeGrid(const fVolumeGrid& grid, double threshold)
{
    // The sizes must be taken over first, since the bit array and the loops below use them.
    // numberSource starts at 0 from its member default, so counting up gives the number of voxels
    // above the threshold; a NaN value compares false and stays off.
    copyGeometry(grid);
    occupancy = makeBits(xsize, ysize, zsize);
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (grid.values[i][j][k] > threshold) {
                    occupancy[i][j][k] = true;
                    activeVoxelList.append(VoxelIndex(i, j, k));
                    ++numberSource;
                }
}

bVolumeGrid::~bVolumeGrid() = default;

void bVolumeGrid::copyGeometry(const bVolumeGrid& other)
{
    xsize = other.xsize;
    ysize = other.ysize;
    zsize = other.zsize;
    xGridsize = other.xGridsize;
    yGridsize = other.yGridsize;
    zGridsize = other.zGridsize;
    xOrigin = other.xOrigin;
    yOrigin = other.yOrigin;
    zOrigin = other.zOrigin;
    xAngle = other.xAngle;
    yAngle = other.yAngle;
    zAngle = other.zAngle;
}

bVolumeGrid& bVolumeGrid::operator=(const bVolumeGrid& other)
{
    if (this == &other)
        return *this;
    // The target alone is locked, so the caller has to keep other unchanged while it is copied.
    // copyGeometry takes no lock and can therefore run inside this one.
    QMutexLocker lock(&mutex);
    copyGeometry(other);
    numberSource = other.numberSource;
    occupancy = other.occupancy;
    activeVoxelList = other.activeVoxelList;
    return *this;
}

bVolumeGrid& bVolumeGrid::operator=(const fVolumeGrid& grid)
{
    // A valued grid is also a bVolumeGrid, so both sides can be one object seen through different
    // types; comparing base pointers catches that before the list is cleared.
    if (static_cast<const bVolumeGrid*>(&grid) == this)
        return *this;
    QMutexLocker lock(&mutex);
    copyGeometry(grid);
    numberSource = grid.numberSource;
    activeVoxelList.clear();
    Bits bits = makeBits(xsize, ysize, zsize);
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (grid.values[i][j][k] > 0.0) {
                    bits[i][j][k] = true;
                    activeVoxelList.append(VoxelIndex(i, j, k));
                }
    occupancy.swap(bits);
    return *this;
}

void bVolumeGrid::resize(uint64_t nx, uint64_t ny, uint64_t nz)
{
    // Old bits are dropped, not carried over. Cell sizes, origin and angles keep their values, so
    // a caller that reuses a grid has to reset the origin itself, as seperateUnconSource does.
    occupancy = makeBits(nx, ny, nz);
    xsize = nx;
    ysize = ny;
    zsize = nz;
    numberSource = 0;
    activeVoxelList.clear();
}

IA3D::mesh::_Point bVolumeGrid::getGridCenter(uint64_t i, uint64_t j, uint64_t k) const
{
    // The origin is already the centre of voxel 0, so no half cell is added: origin 10, cell size
    // 0.5 and index 4 give 12. The angles do not enter the result.
    HX_GRID_REQUIRE(i < xsize, "i < xsize");
    HX_GRID_REQUIRE(j < ysize, "j < ysize");
    HX_GRID_REQUIRE(k < zsize, "k < zsize");
    return IA3D::mesh::_Point(xOrigin + double(i) * xGridsize, yOrigin + double(j) * yGridsize,
                              zOrigin + double(k) * zGridsize);
}

// Takes no lock because generateVolumeGridwithSurface calls it while holding the mutex; locking
// here would deadlock that call.
void bVolumeGrid::update()
{
    activeVoxelList.clear();
    numberSource = 0;
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (occupancy[i][j][k]) {
                    activeVoxelList.append(VoxelIndex(i, j, k));
                    ++numberSource;
                }
}

void bVolumeGrid::adjust()
{
    QMutexLocker lock(&mutex);
    uint64_t lowI = 10000, lowJ = 10000, lowK = 10000;
    uint64_t highI = 0, highJ = 0, highK = 0;
    bool any = false;
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (occupancy[i][j][k]) {
                    any = true;
                    lowI = std::min(lowI, i);
                    lowJ = std::min(lowJ, j);
                    lowK = std::min(lowK, k);
                    highI = std::max(highI, i);
                    highJ = std::max(highJ, j);
                    highK = std::max(highK, k);
                }
    // Without on voxels there is no box to crop to.
    if (!any)
        return;
    // Both ends are inclusive, hence the + 1: on voxels from i = 3 to i = 5 give nx = 3, old index
    // 3 becomes 0, and xOrigin moves up by 3 cells.
    const uint64_t nx = highI - lowI + 1, ny = highJ - lowJ + 1, nz = highK - lowK + 1;
    Bits bits = makeBits(nx, ny, nz);
    // The list is rebuilt from the bits, so it comes out right even if it was behind them, as it
    // is after setConnectVoxels. numberSource is left alone, because cropping removes no on voxel.
    activeVoxelList.clear();
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (occupancy[i][j][k]) {
                    bits[i - lowI][j - lowJ][k - lowK] = true;
                    activeVoxelList.append(VoxelIndex(i - lowI, j - lowJ, k - lowK));
                }
    occupancy.swap(bits);
    xsize = nx;
    ysize = ny;
    zsize = nz;
    xOrigin += double(lowI) * xGridsize;
    yOrigin += double(lowJ) * yGridsize;
    zOrigin += double(lowK) * zGridsize;
}

void bVolumeGrid::paddingVoxels(uint64_t n)
{
    QMutexLocker lock(&mutex);
    // With n = 1 a size of 5 becomes 7 and index 0 becomes 1; the origin moves back one cell, so
    // each voxel keeps its world position.
    const uint64_t nx = xsize + 2 * n, ny = ysize + 2 * n, nz = zsize + 2 * n;
    Bits bits = makeBits(nx, ny, nz);
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                bits[i + n][j + n][k + n] = occupancy[i][j][k];
    for (VoxelIndex& v : activeVoxelList) {
        v.i += n;
        v.j += n;
        v.k += n;
    }
    occupancy.swap(bits);
    xsize = nx;
    ysize = ny;
    zsize = nz;
    xOrigin -= double(n) * xGridsize;
    yOrigin -= double(n) * yGridsize;
    zOrigin -= double(n) * zGridsize;
}

void bVolumeGrid::getOnVoxelsCoord(std::deque<IA3D::mesh::_Point>& points) const
{
    // Reads the list rather than the bits, so voxels switched with setOn show up here after
    // update().
    for (const VoxelIndex& v : activeVoxelList)
        points.push_back(getGridCenter(v.i, v.j, v.k));
}

bool thresholdingfVolumeGrid(fVolumeGrid& grid, bVolumeGrid& mask, double threshold)
{
    if (grid.xsize != mask.xsize || grid.ysize != mask.ysize || grid.zsize != mask.zsize)
        return false;
    // The comparison includes equality, unlike the strict one in the thresholding constructor: a
    // value of 0.5 with threshold 0.5 is on here and off there.
    for (uint64_t i = 0; i < mask.xsize; ++i)
        for (uint64_t j = 0; j < mask.ysize; ++j)
            for (uint64_t k = 0; k < mask.zsize; ++k)
                mask.occupancy[i][j][k] = grid.values[i][j][k] >= threshold;
    return true;
}

void convert(bVolumeGrid& grid, IA3D::array3D<unsigned char>& array)
{
    // The last two axes are exchanged in the size as well as in the index, which keeps every
    // access in range: voxel (1, 2, 3) goes to (1, 3, 2).
    array.resize(grid.xsize, grid.zsize, grid.ysize);
    for (uint64_t i = 0; i < grid.xsize; ++i)
        for (uint64_t j = 0; j < grid.ysize; ++j)
            for (uint64_t k = 0; k < grid.zsize; ++k)
                array.at(i, k, j) = grid.occupancy[i][j][k] ? 1 : 0;
}

// ---- Morphology and set operations ----------------------------------------------------------

bool testVoxel(bVolumeGrid& grid, bVolumeGrid& element, uint64_t i, uint64_t j, uint64_t k, bool grow)
{
    // These are the six face neighbours; the element's centre, edge and corner entries are not
    // consulted.
    static const int offsets[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const bool self = grid.occupancy[i][j][k];
    if (grow && self)
        return false;
    if (!grow && !self)
        return false;
    for (const auto& o : offsets) {
        // Adding -1 to an unsigned index wraps around to index - 1, which is in range for indices
        // from 1 to size - 2. The loop bounds in morphology guarantee that.
        const bool neighbour = grid.occupancy[i + o[0]][j + o[1]][k + o[2]];
        const bool entry = element.occupancy[1 + o[0]][1 + o[1]][1 + o[2]];
        // With all six face entries of the element on, dilation turns a voxel on if one neighbour
        // is on, and erosion keeps a voxel only if all six neighbours are on.
        if (grow && neighbour && entry)
            return true;
        if (!grow && neighbour != entry)
            return true;
    }
    return false;
}

void bVolumeGrid::morphology(bVolumeGrid& element, bool grow)
{
    QMutexLocker lock(&mutex);
    // The locker releases the mutex when this throws, and the grid is still unchanged. Callers
    // have to catch an int, not a std::exception.
    if (element.xsize != 3 || element.ysize != 3 || element.zsize != 3)
        throw int(-100);
    // Results go into the copy while testVoxel keeps reading the untouched bits, so a voxel
    // changed early in the scan does not influence its later neighbours. Writing in place would
    // let a dilation run along the scan direction.
    Bits copy = occupancy;
    if (xsize >= 3 && ysize >= 3 && zsize >= 3) {
        // The outermost layer is skipped because it lacks neighbours on one side, so border voxels
        // keep their state. For a voxel on the edge to grow outward, the grid needs two layers of
        // padding: one to grow into and one to remain as border.
        for (uint64_t i = 1; i + 1 < xsize; ++i)
            for (uint64_t j = 1; j + 1 < ysize; ++j)
                for (uint64_t k = 1; k + 1 < zsize; ++k) {
                    if (!testVoxel(*this, element, i, j, k, grow))
                        continue;
                    if (grow) {
                        copy[i][j][k] = true;
                        // Grown voxels go to the end of the list, so it is no longer in scan order
                        // after a dilation; update() restores that order.
                        activeVoxelList.append(VoxelIndex(i, j, k));
                        ++numberSource;
                    } else {
                        copy[i][j][k] = false;
                        // indexOf is a linear search, so eroding many voxels from a long list is
                        // slow.
                        const int at = activeVoxelList.indexOf(VoxelIndex(i, j, k));
                        if (at >= 0)
                            activeVoxelList.removeAt(at);
                        --numberSource;
                    }
                }
    }
    occupancy.swap(copy);
}

void bVolumeGrid::dilation(bVolumeGrid& element)
{
    morphology(element, true);
}

void bVolumeGrid::erosion(bVolumeGrid& element)
{
    morphology(element, false);
}

template <class Op>
void bVolumeGrid::combine(bVolumeGrid& other, Op op)
{
    QMutexLocker lock(&mutex);
    // Grids are matched index by index, without regard to their origins. A size mismatch, or other
    // being this very grid, ends the call with nothing changed and no signal to the caller.
    if (&other == this || other.xsize != xsize || other.ysize != ysize || other.zsize != zsize)
        return;
    numberSource = 0;
    activeVoxelList.clear();
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k) {
                const bool on = op(bool(occupancy[i][j][k]), bool(other.occupancy[i][j][k]));
                occupancy[i][j][k] = on;
                if (on) {
                    activeVoxelList.append(VoxelIndex(i, j, k));
                    ++numberSource;
                }
            }
}

void bVolumeGrid::AND(bVolumeGrid& other)
{
    combine(other, [](bool a, bool b) { return a && b; });
}

void bVolumeGrid::OR(bVolumeGrid& other)
{
    combine(other, [](bool a, bool b) { return a || b; });
}

void bVolumeGrid::XOR(bVolumeGrid& other)
{
    combine(other, [](bool a, bool b) { return a != b; });
}

void bVolumeGrid::Filter(bVolumeGrid& mask, bool value)
{
    // With value true this removes the mask's on voxels; with value false it keeps just what lies
    // inside the mask.
    combine(mask, [value](bool a, bool m) { return m == value ? false : a; });
}

void bVolumeGrid::substract(bVolumeGrid& other, VoxelDifferenceList& differences)
{
    // The loop looks up other at this grid's indices without a size check, so other must be at
    // least as large on each axis. The key joins the decimals without a separator, so (1, 2, 3)
    // gives 123; updatevoxel works from the index and ignores the key.
    differences.clear();
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (occupancy[i][j][k] != other.occupancy[i][j][k])
                    differences.append(qMakePair(QString("%1%2%3").arg(i).arg(j).arg(k), VoxelIndex(i, j, k)));
}

void bVolumeGrid::updatevoxel(VoxelDifferenceList& differences)
{
    for (const auto& d : differences) {
        // The index is used unchecked, so the differences have to stem from a grid no larger than
        // this one.
        occupancy[d.second.i][d.second.j][d.second.k] = true;
        activeVoxelList.append(d.second);
        ++numberSource;
    }
}

bool bVolumeGrid::isInterSected(bVolumeGrid& other, VoxelIndex& corner) const
{
    // Both grids need at least one voxel per axis: with a size of 0, size - 1 wraps to a huge
    // index that fails the range check in getGridCenter.
    const IA3D::mesh::_Point oMin = other.getGridCenter(0, 0, 0);
    const IA3D::mesh::_Point oMax = other.getGridCenter(other.xsize - 1, other.ysize - 1, other.zsize - 1);
    const IA3D::mesh::_Point tMax = getGridCenter(xsize - 1, ysize - 1, zsize - 1);
    const double t0[3] = {xOrigin, yOrigin, zOrigin};
    const double lo[3] = {oMin.x, oMin.y, oMin.z};
    const double hi[3] = {oMax.x, oMax.y, oMax.z};
    const double tHi[3] = {tMax.x, tMax.y, tMax.z};
    const uint64_t sizes[3] = {other.xsize, other.ysize, other.zsize};
    uint64_t found[3] = {0, 0, 0};
    // On each axis the corner is other's last index when this grid's first centre lies within
    // other's span, and index 0 when other starts inside this grid. A single axis without overlap
    // means the boxes do not meet. Spans run between voxel centres, so grids that touch just with
    // their outer half cells do not count.
    for (int a = 0; a < 3; ++a) {
        if (lo[a] <= t0[a] && t0[a] <= hi[a])
            found[a] = sizes[a] - 1;
        else if (t0[a] < lo[a] && lo[a] <= tHi[a])
            found[a] = 0;
        else
            return false;
    }
    corner = VoxelIndex(found[0], found[1], found[2]);
    return true;
}

bool bVolumeGrid::mergeVolume(bVolumeGrid& other)
{
    QMutexLocker lock(&mutex);
    VoxelIndex corner;
    if (!isInterSected(other, corner))
        return false;
    const IA3D::mesh::_Point c = other.getGridCenter(corner.i, corner.j, corner.k);
    const double target[3] = {c.x, c.y, c.z};
    const double origin[3] = {xOrigin, yOrigin, zOrigin};
    const double step[3] = {xGridsize, yGridsize, zGridsize};
    const uint64_t sizes[3] = {xsize, ysize, zsize};
    const uint64_t cornerIdx[3] = {corner.i, corner.j, corner.k};
    const uint64_t otherSizes[3] = {other.xsize, other.ysize, other.zsize};
    int64_t offset[3];
    uint64_t required[3];
    // All three axes are settled before any voxel is written, so a refusal leaves the grid
    // unchanged.
    for (int a = 0; a < 3; ++a) {
        // Searches for the index whose centre is closest to other's corner; on a tie the strict
        // comparison keeps the lower index.
        uint64_t nearest = 0;
        double best = std::numeric_limits<double>::max();
        for (uint64_t n = 0; n < sizes[a]; ++n) {
            const double d = std::fabs(origin[a] + double(n) * step[a] - target[a]);
            if (d < best) {
                best = d;
                nearest = n;
            }
        }
        // The offset turns other's indices into this grid's. Example for one axis with cell size
        // 1: this grid has size 5 at origin 0, other has size 4 at origin 3. The corner is index 0
        // at position 3, nearest is 3, the offset is 3, and required becomes max(5, 3 + 3 + 1) =
        // 7.
        offset[a] = int64_t(nearest) - int64_t(cornerIdx[a]);
        // Voxels that would land before index 0 cannot be placed: the grid grows only at its
        // high end, so such a merge is refused.
        if (offset[a] < 0)
            return false;
        required[a] = std::max(sizes[a], uint64_t(int64_t(otherSizes[a]) - 1 + offset[a]) + 1);
    }
    // Skipping voxels that are already on avoids duplicate list entries and double counting in the
    // overlap. The target array is a parameter because the growing path fills a new one before the
    // swap.
    auto addOther = [&](Bits& bits) {
        for (uint64_t i = 0; i < other.xsize; ++i)
            for (uint64_t j = 0; j < other.ysize; ++j)
                for (uint64_t k = 0; k < other.zsize; ++k) {
                    if (!other.occupancy[i][j][k])
                        continue;
                    const uint64_t mi = i + uint64_t(offset[0]), mj = j + uint64_t(offset[1]),
                                   mk = k + uint64_t(offset[2]);
                    if (bits[mi][mj][mk])
                        continue;
                    bits[mi][mj][mk] = true;
                    activeVoxelList.append(VoxelIndex(mi, mj, mk));
                    ++numberSource;
                }
    };
    if (required[0] == xsize && required[1] == ysize && required[2] == zsize) {
        addOther(occupancy);
        return true;
    }
    Bits bits = makeBits(required[0], required[1], required[2]);
    // The loop below adds this grid's own voxels again, so the list and count restart from
    // nothing; keeping them would count those voxels twice.
    activeVoxelList.clear();
    numberSource = 0;
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (occupancy[i][j][k]) {
                    bits[i][j][k] = true;
                    activeVoxelList.append(VoxelIndex(i, j, k));
                    ++numberSource;
                }
    addOther(bits);
    occupancy.swap(bits);
    xsize = required[0];
    ysize = required[1];
    zsize = required[2];
    return true;
}

// ---- Connected components, resampling, surface filling ---------------------------------------

void bVolumeGrid::setConnectVoxels(uint64_t i, uint64_t j, uint64_t k, bVolumeGrid& out) const
{
    // A work list instead of recursion: components of any size stay off the call stack.
    std::vector<VoxelIndex> work;
    // out doubles as the visited set, so it needs this grid's size, and voxels already on in it
    // stop the search. A voxel can be pushed several times before it is handled; the test on out
    // drops the repeats. The count of out grows but its list does not, so the caller has to
    // rebuild the list, as seperateUnconSource does through adjust().
    work.push_back(VoxelIndex(i, j, k));
    while (!work.empty()) {
        const VoxelIndex v = work.back();
        work.pop_back();
        if (v.i >= xsize || v.j >= ysize || v.k >= zsize)
            continue;
        if (!occupancy[v.i][v.j][v.k] || out.occupancy[v.i][v.j][v.k])
            continue;
        out.occupancy[v.i][v.j][v.k] = true;
        ++out.numberSource;
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                for (int dk = -1; dk <= 1; ++dk) {
                    if (di == 0 && dj == 0 && dk == 0)
                        continue;
                    // Indices below 0 wrap to huge values and count as outside.
                    work.push_back(VoxelIndex(v.i + uint64_t(int64_t(di)), v.j + uint64_t(int64_t(dj)),
                                              v.k + uint64_t(int64_t(dk))));
                }
    }
}

void bVolumeGrid::getAonVoxelIndex(uint64_t& i, uint64_t& j, uint64_t& k) const
{
    HX_GRID_REQUIRE(!activeVoxelList.isEmpty(), "activeVoxelList not empty");
    const VoxelIndex& v = activeVoxelList.first();
    i = v.i;
    j = v.j;
    k = v.k;
}

void bVolumeGrid::seperateUnconSource(QList<bVolumeGrid>& parts) const
{
    bVolumeGrid rest(*this);
    bVolumeGrid comp(xsize, ysize, zsize);
    comp.copyGeometry(*this);
    // Each pass collects in comp the component around rest's first list entry. When comp reaches
    // rest's count, rest is a single component and is appended after the loop. A grid without on
    // voxels therefore yields one part, an uncropped copy.
    while (comp.numberSource != rest.numberSource && !rest.activeVoxelList.isEmpty()) {
        uint64_t i, j, k;
        rest.getAonVoxelIndex(i, j, k);
        rest.setConnectVoxels(i, j, k, comp);
        if (comp.numberSource == rest.numberSource)
            break;
        // comp is a subset of rest, so XOR subtracts it and also rebuilds rest's list and count.
        // This must come before adjust() crops comp, because XOR ignores grids of different size
        // and rest would not shrink.
        rest.XOR(comp);
        comp.adjust();
        parts.append(comp);
        // adjust() cropped comp and moved its origin, so both are put back for the next component;
        // the cell sizes were not touched.
        comp.resize(xsize, ysize, zsize);
        comp.xOrigin = xOrigin;
        comp.yOrigin = yOrigin;
        comp.zOrigin = zOrigin;
    }
    rest.adjust();
    parts.append(rest);
}

bool bVolumeGrid::removeIslandVolume(bVolumeGrid& island)
{
    HX_GRID_REQUIRE(!activeVoxelList.isEmpty(), "activeVoxelList not empty");
    // Visited voxels are keyed exactly by their linear index, so wide grids never alias.
    auto key = [this](const VoxelIndex& v) { return v.i + xsize * (v.j + ysize * v.k); };
    QHash<uint64_t, VoxelIndex> visited;
    std::deque<VoxelIndex> work;
    const VoxelIndex seed = activeVoxelList.first();
    visited.insert(key(seed), seed);
    work.push_back(seed);
    static const int plane[9][2] = {{-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {0, -1}, {0, 1}, {-1, 1}, {1, -1}, {0, 0}};
    auto visit = [&](const VoxelIndex& v, int di, int dj, int dk) {
        // Signed arithmetic makes a step below index 0 show up as negative, so it can be rejected.
        const int64_t ni = int64_t(v.i) + di, nj = int64_t(v.j) + dj, nk = int64_t(v.k) + dk;
        if (ni < 0 || nj < 0 || nk < 0 || uint64_t(ni) >= xsize || uint64_t(nj) >= ysize || uint64_t(nk) >= zsize)
            return;
        const VoxelIndex n{uint64_t(ni), uint64_t(nj), uint64_t(nk)};
        if (!occupancy[n.i][n.j][n.k] || visited.contains(key(n)))
            return;
        // Marking a voxel when it is queued, not when it is taken out, means it enters the queue
        // once.
        visited.insert(key(n), n);
        work.push_back(n);
    };
    while (!work.empty()) {
        const VoxelIndex v = work.front();
        work.pop_front();
        visit(v, 0, 0, 1);
        // The loop covers all 26 neighbours and v itself, which is already visited and so dropped.
        // The separate calls before and after it repeat two of those neighbours and affect at most
        // the visiting order.
        for (int dk : {1, 0, -1})
            for (const auto& p : plane)
                visit(v, p[0], p[1], dk);
        visit(v, 0, 0, -1);
    }
    island.resize(xsize, ysize, zsize);
    island.xOrigin = xOrigin;
    island.yOrigin = yOrigin;
    island.zOrigin = zOrigin;
    island.numberSource = uint64_t(visited.size());
    // QHash iterates in no particular order, so island's list is not in scan order.
    for (auto it = visited.cbegin(); it != visited.cend(); ++it) {
        const VoxelIndex& v = it.value();
        island.activeVoxelList.append(v);
        island.occupancy[v.i][v.j][v.k] = true;
        occupancy[v.i][v.j][v.k] = false;
    }
    // The island's bits were cleared directly, so the list and count are rebuilt here, and the
    // result is true while on voxels remain.
    update();
    return numberSource != 0;
}

void bVolumeGrid::refineVolume()
{
    QMutexLocker lock(&mutex);
    // Each on voxel fills a 2 x 2 x 2 block: index 3 on an axis becomes 6 and 7.
    Bits bits = makeBits(2 * xsize, 2 * ysize, 2 * zsize);
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (occupancy[i][j][k])
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b)
                            for (int c = 0; c < 2; ++c)
                                bits[2 * i + a][2 * j + b][2 * k + c] = true;
    occupancy.swap(bits);
    // Has to follow the loop, whose bounds are the old sizes. Its factor 8 matches the eight
    // voxels written for each on voxel.
    takeHalvedCells();
}

void bVolumeGrid::takeHalvedCells()
{
    xsize *= 2;
    ysize *= 2;
    zsize *= 2;
    xGridsize /= 2.0;
    yGridsize /= 2.0;
    zGridsize /= 2.0;
    numberSource *= 8;
}

void bVolumeGrid::decimateVolume()
{
    QMutexLocker lock(&mutex);
    // Rounding up keeps the last layer of an odd size: 5 gives 3, and the last block covers index
    // 4 alone, since the bounds test below skips index 5.
    const uint64_t nx = (xsize + 1) / 2, ny = (ysize + 1) / 2, nz = (zsize + 1) / 2;
    Bits bits = makeBits(nx, ny, nz);
    numberSource = 0;
    activeVoxelList.clear();
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x) {
                int count = 0;
                for (uint64_t a = 0; a < 2; ++a)
                    for (uint64_t b = 0; b < 2; ++b)
                        for (uint64_t c = 0; c < 2; ++c) {
                            const uint64_t i = 2 * x + a, j = 2 * y + b, k = 2 * z + c;
                            if (i < xsize && j < ysize && k < zsize && occupancy[i][j][k])
                                ++count;
                        }
                // A block needs 3 on cells out of up to 8. At a grid edge where two axes are cut
                // to one cell, a block holds at most 2 cells and so stays off.
                if (count >= 3) {
                    bits[x][y][z] = true;
                    // x runs fastest here, so the list order differs from that of update(), where
                    // k does.
                    activeVoxelList.append(VoxelIndex(x, y, z));
                    ++numberSource;
                }
            }
    occupancy.swap(bits);
    // The new first centre lies midway between old centres 0 and 1, so the shift needs the old
    // cell size and must precede the doubling: origin 0 with cell size 2 becomes origin 1 with
    // cell size 4.
    xOrigin += xGridsize / 2.0;
    yOrigin += yGridsize / 2.0;
    zOrigin += zGridsize / 2.0;
    xsize = nx;
    ysize = ny;
    zsize = nz;
    xGridsize *= 2.0;
    yGridsize *= 2.0;
    zGridsize *= 2.0;
}

bool bVolumeGrid::generateVolumeGridwithSurface(IA3D::mesh& mesh, float dx, float dy, float dz, float tolerance)
{
    QMutexLocker lock(&mutex);
    // The negated form also refuses NaN cell sizes, for which every comparison is false.
    if (!(dx > 0.0f && dy > 0.0f && dz > 0.0f))
        return false;
    // Rounding up covers a partial last cell: an extent of 10 with dx = 3 gives 4 cells, centred
    // 0, 3, 6 and 9 from the lower bound.
    const uint64_t nx = uint64_t(std::ceil((mesh.x_range.second - mesh.x_range.first) / double(dx)));
    const uint64_t ny = uint64_t(std::ceil((mesh.y_range.second - mesh.y_range.first) / double(dy)));
    const uint64_t nz = uint64_t(std::ceil((mesh.z_range.second - mesh.z_range.first) / double(dz)));
    Bits bits = makeBits(nx, ny, nz);
    // Sizes, cell widths and origin are set ahead of the loop because getGridCenter checks and
    // computes with them, while the old bits stay in place until the swap.
    xsize = nx;
    ysize = ny;
    zsize = nz;
    xGridsize = dx;
    yGridsize = dy;
    zGridsize = dz;
    xOrigin = mesh.x_range.first;
    yOrigin = mesh.y_range.first;
    zOrigin = mesh.z_range.first;
    ValidPointInSurface inside(mesh);
    inside.m_bSmoothing = true;
    inside.constructLowHightMap();
    const bool noPoints = mesh.points.empty();
    for (uint64_t i = 0; i < nx; ++i)
        for (uint64_t j = 0; j < ny; ++j)
            for (uint64_t k = 0; k < nz; ++k) {
                IA3D::mesh::_Point p = getGridCenter(i, j, k);
                // For a mesh without points the inside test is skipped and every voxel is turned
                // on.
                if (noPoints || inside.isPointInSurface(p, double(tolerance)))
                    bits[i][j][k] = true;
            }
    occupancy.swap(bits);
    // Reads occupancy, so it has to come after the swap.
    update();
    return true;
}
