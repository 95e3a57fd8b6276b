/*
 * Builds, reshapes and filters a voxel grid of doubles, and keeps a list of the active voxels
 * beside the values. Cropping, padding and generation fill a fresh array, swap it in, set the
 * sizes and origin to match, and end with update(0.0), which rebuilds the list, the count and the
 * statistics. The vector getters and setters and the region filters then walk that list, so
 * position n in an exported vector means entry n of the list. The operations that swap in a new
 * array hold the inherited mutex while they work; update itself takes no lock, so it can run
 * inside them.
 */
#include "hxmeshvolume/grid/fVolumeGrid.h"

#include "hxmeshvolume/surface/PointInMesh.h"

#include "grid/GridCheck_p.h"
#include "grid/GridRotation_p.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdint>

fVolumeGrid::fVolumeGrid() = default;

fVolumeGrid::fVolumeGrid(unsigned long nx, unsigned long ny, unsigned long nz)
{
    resize(nx, ny, nz);
}

// The base is default-constructed rather than copied, so the new grid has a mutex of its own and
// the fields arrive through copyFrom. When a size is 0, only the three sizes are taken over and
// the rest keeps its defaults.
fVolumeGrid::fVolumeGrid(const fVolumeGrid& other) : bVolumeGrid()
{
    xsize = other.xsize;
    ysize = other.ysize;
    zsize = other.zsize;
    if (xsize == 0 || ysize == 0 || zsize == 0)
        return;
    copyFrom(other);
}

// Turns set bits into 1.0 and clear bits into 0.0. Unlike the assignment from a bVolumeGrid, this
// does not build activeVoxelList; update(0.0) does that.
fVolumeGrid::fVolumeGrid(bVolumeGrid& b) : bVolumeGrid()
{
    xsize = b.xsize;
    ysize = b.ysize;
    zsize = b.zsize;
    if (xsize == 0 || ysize == 0 || zsize == 0)
        return;
    // The sizes must be set before this call, because fillFromBits allocates and loops by this
    // grid's own sizes, not by those of its argument.
    fillFromBits(b);
    maxValue = 1.0;
    minValue = 0.0;
    factor = 1.0;
    numberSource = b.numberSource;
    // A uniform grid has one value only, so one of the two limits moves: 8 set bits in a 2 x 2 x 2
    // grid give a minimum of 1, and no set bits give a maximum of 0.
    if (numberSource == xsize * ysize * zsize)
        minValue = 1.0;
    else if (numberSource == 0)
        maxValue = 0.0;
}

fVolumeGrid::~fVolumeGrid() = default;

void fVolumeGrid::copyFrom(const fVolumeGrid& other)
{
    xsize = other.xsize;
    ysize = other.ysize;
    zsize = other.zsize;
    xOrigin = other.xOrigin;
    yOrigin = other.yOrigin;
    zOrigin = other.zOrigin;
    xGridsize = other.xGridsize;
    yGridsize = other.yGridsize;
    zGridsize = other.zGridsize;
    values = other.values;
    maxValue = other.maxValue;
    minValue = other.minValue;
    numberSource = other.numberSource;
    sumValue = other.sumValue;
    factor = other.factor;
    activeVoxelList = other.activeVoxelList;
    xAngle = other.xAngle;
    yAngle = other.yAngle;
    zAngle = other.zAngle;
}

// Takes placement and values from the bits, with xsize, ysize and zsize already equal to those of
// b. The sum is simply the number of set bits; the list, the count and the limits are left to the
// caller.
void fVolumeGrid::fillFromBits(const bVolumeGrid& b)
{
    xOrigin = b.xOrigin;
    yOrigin = b.yOrigin;
    zOrigin = b.zOrigin;
    xGridsize = b.xGridsize;
    yGridsize = b.yGridsize;
    zGridsize = b.zGridsize;
    Values fresh = makeValues(xsize, ysize, zsize);
    double set = 0.0;
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k)
                if (b.occupancy[i][j][k]) {
                    fresh[i][j][k] = 1.0;
                    set += 1.0;
                }
    values.swap(fresh);
    sumValue = set;
    // The angles pass through single precision, so they may differ from the source in the last
    // digits: 0.1 is stored as about 0.1000000015.
    xAngle = double(float(b.xAngle));
    yAngle = double(float(b.yAngle));
    zAngle = double(float(b.zAngle));
}

// Locks this grid only, so the caller must keep the source unchanged during the copy.
fVolumeGrid& fVolumeGrid::operator=(const fVolumeGrid& other)
{
    if (this == &other)
        return *this;
    QMutexLocker lock(&mutex);
    copyFrom(other);
    return *this;
}

fVolumeGrid& fVolumeGrid::operator=(const bVolumeGrid& b)
{
    // The argument may be this very grid seen as its base. Going on would overwrite the values
    // with 1 and 0 from its own bits.
    if (&b == static_cast<const bVolumeGrid*>(this))
        return *this;
    QMutexLocker lock(&mutex);
    xsize = b.xsize;
    ysize = b.ysize;
    zsize = b.zsize;
    numberSource = b.numberSource;
    fillFromBits(b);
    update(0.0);
    return *this;
}

// Takes the mutex itself. Methods here that already hold it build their array with makeValues and
// swap instead of calling this.
void fVolumeGrid::resize(unsigned long nx, unsigned long ny, unsigned long nz)
{
    QMutexLocker lock(&mutex);
    values.resize(nx);
    for (auto& row : values) {
        row.resize(ny);
        // Rows that survive the resize still hold old values, so assign overwrites each element
        // instead of only adding new ones.
        for (auto& col : row)
            col.assign(nz, 0.0);
    }
    xsize = nx;
    ysize = ny;
    zsize = nz;
    xOrigin = yOrigin = zOrigin = 0.0;
}

// Visits the voxels in x, y, z order, which gives the list its order. The comparison is strict:
// with a maximum of 8 and a ratio of 0.25 the threshold is 2, so a value of 2 is zeroed and 3
// stays. With a ratio of 0 it drops zeros and negative values.
void fVolumeGrid::update(double ratio)
{
    numberSource = 0;
    activeVoxelList.clear();
    // Must be computed before maxValue is reset below, since the ratio refers to the previous
    // maximum.
    const double threshold = maxValue * ratio;
    minValue = maxValue;
    maxValue = 0.0;
    sumValue = 0.0;
    for (uint64_t i = 0; i < xsize; ++i)
        for (uint64_t j = 0; j < ysize; ++j)
            for (uint64_t k = 0; k < zsize; ++k) {
                double& v = values[i][j][k];
                if (v > threshold) {
                    ++numberSource;
                    activeVoxelList.append(VoxelIndex(i, j, k));
                    minValue = std::min(minValue, v);
                    sumValue += v;
                    maxValue = std::max(maxValue, v);
                } else {
                    v = 0.0;
                }
            }
}

// Does nothing when keep is negative, when fewer voxels than that are active, or when the maximum
// is 0. A literal 0 selects this overload and clears each listed voxel, whereas 0.0 selects the
// threshold version, so the decimal point in update(0.0) matters.
void fVolumeGrid::update(int keep)
{
    if (keep < 0 || activeVoxelList.size() < keep || maxValue == 0.0)
        return;
    std::vector<TempVoxelIndex> ranked;
    ranked.reserve(size_t(activeVoxelList.size()));
    // The values are copied beside their indices so that sorting and rewriting do not depend on
    // the list, which is cleared below.
    for (const VoxelIndex& v : activeVoxelList)
        ranked.push_back(TempVoxelIndex{v.i, v.j, v.k, values[v.i][v.j][v.k]});
    std::sort(ranked.begin(), ranked.end(), biggerVoxles);
    // The list is refilled in ranked order, not x-major order, and stays so until update(double)
    // rebuilds it. Vectors exported before this call no longer match it.
    activeVoxelList.clear();
    sumValue = 0.0;
    for (size_t n = 0; n < ranked.size(); ++n) {
        const TempVoxelIndex& t = ranked[n];
        if (n < size_t(keep)) {
            values[t.i][t.j][t.k] = t.value;
            activeVoxelList.append(VoxelIndex(t.i, t.j, t.k));
            sumValue += t.value;
            // Overwritten on each kept voxel, so it ends as the last one kept. That is the
            // smallest only because biggerVoxles is relied on to put larger values first.
            minValue = t.value;
        } else {
            values[t.i][t.j][t.k] = 0.0;
        }
    }
    numberSource = uint64_t(keep);
}

// Returns with the grid unchanged if the kernel is larger than the grid or shorter than 3 along an
// axis. The list and sumValue are not rebuilt here.
void fVolumeGrid::convolve(fVolumeGrid& kernel)
{
    QMutexLocker lock(&mutex);
    const uint64_t nx = valuesX(), ny = valuesY(), nz = valuesZ();
    const uint64_t kx = kernel.valuesX(), ky = kernel.valuesY(), kz = kernel.valuesZ();
    if (kx > nx || ky > ny || kz > nz)
        return;
    if (nx == 0 || ny == 0 || nz == 0)
        return;
    // Only the first three kernel entries per axis are read.
    if (kx < 3 || ky < 3 || kz < 3)
        return;
    Values result = makeValues(nx, ny, nz);
    // Half the kernel extent is a margin that stays 0 in the result. For 10 voxels and a kernel of
    // 3, x runs from 1 to 8. The minimum extent of 3 makes the margin at least 1, so x - 1 below
    // cannot wrap around.
    const uint64_t hx = kx / 2, hy = ky / 2, hz = kz / 2;
    double peak = 0.0;
    for (uint64_t x = hx; x + hx < nx; ++x)
        for (uint64_t y = hy; y + hy < ny; ++y)
            for (uint64_t z = hz; z + hz < nz; ++z) {
                double sum = 0.0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) {
                        for (int c = 0; c < 3; ++c)
                            sum += values[x - 1 + a][y - 1 + b][z - 1 + c] * kernel.values[a][b][c];
                        peak = std::max(peak, sum);
                    }
                result[x][y][z] = sum;
            }
    if (peak == 0.0)
        return;
    const double scale = maxValue / peak;
    for (uint64_t x = hx; x + hx < nx; ++x)
        for (uint64_t y = hy; y + hy < ny; ++y)
            for (uint64_t z = hz; z + hz < nz; ++z)
                result[x][y][z] *= scale;
    maxValue = peak;
    values.swap(result);
}

// Splits each voxel into 2 x 2 x 2 children holding an eighth of its value, which preserves the
// total up to float rounding: a voxel of 8 becomes eight of 1.
void fVolumeGrid::refineVolume()
{
    QMutexLocker lock(&mutex);
    Values fine = makeValues(2 * xsize, 2 * ysize, 2 * zsize);
    for (uint64_t x = 0; x < xsize; ++x)
        for (uint64_t y = 0; y < ysize; ++y)
            for (uint64_t z = 0; z < zsize; ++z) {
                const double child = double(float(values[x][y][z] * 0.125));
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b)
                        for (int c = 0; c < 2; ++c)
                            fine[2 * x + a][2 * y + b][2 * z + c] = child;
            }
    values.swap(fine);
    // The origin is the centre of voxel 0, so it moves back by a quarter of the coarse cell. With
    // a cell of 4 centred at 0, the children are centred at -1 and 1. The coarse spacing is
    // needed, hence the position before takeHalvedCells.
    xOrigin -= xGridsize / 4.0;
    yOrigin -= yGridsize / 4.0;
    zOrigin -= zGridsize / 4.0;
    takeHalvedCells();
}

void fVolumeGrid::decimateVolume()
{
    // A valued grid keeps its resolution; halving it is the occupancy grid's.
}

// Both merge overloads refuse: neither grid changes and the caller gets false.
bool fVolumeGrid::mergeVolume(bVolumeGrid&)
{
    return false;
}

bool fVolumeGrid::mergeVolume(fVolumeGrid&)
{
    return false;
}

// Crops to the bounding box of the voxels above fraction times the maximum. Weaker positive values
// inside that box survive. If no voxel qualifies, the bounds stay at 0 and the result is the
// single voxel (0, 0, 0).
void fVolumeGrid::shrinkSize(float fraction)
{
    QMutexLocker lock(&mutex);
    if (xsize == 0 || ysize == 0 || zsize == 0)
        return;
    const double t = double(float(double(fraction) * maxValue));
    uint64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool found[3] = {false, false, false};
    for (uint64_t x = 0; x < xsize; ++x)
        for (uint64_t y = 0; y < ysize; ++y)
            for (uint64_t z = 0; z < zsize; ++z)
                if (values[x][y][z] > t) {
                    const uint64_t idx[3] = {x, y, z};
                    for (int a = 0; a < 3; ++a) {
                        if (!found[a] || idx[a] < lo[a])
                            lo[a] = idx[a];
                        if (!found[a] || idx[a] > hi[a])
                            hi[a] = idx[a];
                        found[a] = true;
                    }
                }
    // Both bounds are inclusive, hence the + 1: voxels 2 to 5 give a size of 4.
    const uint32_t Xdim = uint32_t(hi[0] - lo[0] + 1), Ydim = uint32_t(hi[1] - lo[1] + 1),
                   Zdim = uint32_t(hi[2] - lo[2] + 1);
    HX_GRID_REQUIRE(Xdim > 0, "Xdim>0");
    HX_GRID_REQUIRE(Ydim > 0, "Ydim>0");
    HX_GRID_REQUIRE(Zdim > 0, "Zdim>0");
    Values crop = makeValues(Xdim, Ydim, Zdim);
    for (uint64_t x = 0; x < Xdim; ++x)
        for (uint64_t y = 0; y < Ydim; ++y)
            for (uint64_t z = 0; z < Zdim; ++z)
                crop[x][y][z] = values[x + lo[0]][y + lo[1]][z + lo[2]];
    values.swap(crop);
    xsize = Xdim;
    ysize = Ydim;
    zsize = Zdim;
    // Moving the origin by the cells cut off at the low side keeps the remaining voxels in place:
    // a first kept index of 2 with a spacing of 0.5 adds 1.
    xOrigin += double(lo[0]) * xGridsize;
    yOrigin += double(lo[1]) * yGridsize;
    zOrigin += double(lo[2]) * zGridsize;
    // The stored indices refer to the array before the crop, so the list has to be rebuilt.
    update(0.0);
}

// Adds n zero voxels on each side, so 4 voxels padded by 1 become 6. The origin moves back by n
// cells to hold the old voxels in place, and their indices grow by n, which is why the list is
// rebuilt at the end.
void fVolumeGrid::paddingVoxels(unsigned long n)
{
    QMutexLocker lock(&mutex);
    const uint64_t nx = xsize + 2 * n, ny = ysize + 2 * n, nz = zsize + 2 * n;
    Values padded = makeValues(nx, ny, nz);
    for (uint64_t x = 0; x < xsize; ++x)
        for (uint64_t y = 0; y < ysize; ++y)
            for (uint64_t z = 0; z < zsize; ++z)
                padded[x + n][y + n][z + n] = values[x][y][z];
    values.swap(padded);
    xsize = nx;
    ysize = ny;
    zsize = nz;
    xOrigin -= double(n) * xGridsize;
    yOrigin -= double(n) * yGridsize;
    zOrigin -= double(n) * zGridsize;
    update(0.0);
}

// The threshold is an absolute value, not a ratio, and the sum runs over the whole array, so it
// does not depend on the list being current.
double fVolumeGrid::getSourceVolumePower(double threshold) const
{
    double sum = 0.0;
    for (const auto& row : values)
        for (const auto& col : row)
            for (double v : col)
                if (v > threshold)
                    sum += v;
    return sum;
}

// Returns centres in list order with the grid's rotation applied; set3DROI pairs them with the
// list by position.
std::vector<IA3D::mesh::_Point> fVolumeGrid::getActiveVoxelCenters() const
{
    std::vector<IA3D::mesh::_Point> centres;
    if (activeVoxelList.isEmpty())
        return centres;
    const GridRotation rotation(*this);
    centres.reserve(size_t(activeVoxelList.size()));
    for (const VoxelIndex& v : activeVoxelList)
        centres.push_back(rotation.apply(getGridCenter(v.i, v.j, v.k)));
    return centres;
}

VTNT::Vector<float> fVolumeGrid::getActiveVoxelData() const
{
    VTNT::Vector<float> data(activeVoxelList.size());
    int n = 0;
    for (const VoxelIndex& v : activeVoxelList)
        data[n++] = float(values[v.i][v.j][v.k]);
    return data;
}

// Expects one number per active voxel, in the order getActiveVoxelData delivers them. List and
// statistics stay as they are, so a voxel set to 0 keeps its position until the next update.
bool fVolumeGrid::setActiveVoxelData(const VTNT::Vector<float>& v)
{
    if (v.dim() != activeVoxelList.size())
        return false;
    int n = 0;
    for (const VoxelIndex& idx : activeVoxelList)
        values[idx.i][idx.j][idx.k] = double(v[n++]);
    return true;
}

// Takes limits for x, y and z, tested against the rotated centres; further entries are ignored.
// Limits are inclusive: with (0, 10) a centre at exactly 10 stays.
bool fVolumeGrid::set3DROI(std::vector<std::pair<double, double>> box)
{
    if (box.size() < 3)
        return false;
    const std::vector<IA3D::mesh::_Point> centres = getActiveVoxelCenters();
    int n = 0;
    for (const VoxelIndex& v : activeVoxelList) {
        const IA3D::mesh::_Point& c = centres[size_t(n++)];
        const double co[3] = {c.x, c.y, c.z};
        bool outside = false;
        for (int a = 0; a < 3; ++a)
            if (box[size_t(a)].first > co[a] || co[a] > box[size_t(a)].second)
                outside = true;
        if (outside)
            values[v.i][v.j][v.k] = 0.0;
    }
    // Runs only after the loop, because it rewrites the list being walked and the centres are
    // matched to it by position.
    update(0.0);
    return true;
}

// An empty mesh removes nothing through the surface test; only the update runs. The centres tested
// here are those of getGridCenter, without the GridRotation step used by getActiveVoxelCenters.
bool fVolumeGrid::removeExternalVoxels(IA3D::mesh& mesh, double insideTolerance)
{
    if (!mesh.points.empty()) {
        const NearestVertexIndex index(mesh);
        for (const VoxelIndex& v : activeVoxelList)
            if (!index.isPointInMesh(getGridCenter(v.i, v.j, v.k), insideTolerance))
                values[v.i][v.j][v.k] = 0.0;
    }
    update(0.0);
    return true;
}

bool fVolumeGrid::generateVolumeGridwithinSurface(IA3D::mesh& mesh, float voxelSize, float insideTolerance,
                                                  float zOffset, double value)
{
    Ranges ranges{mesh.x_range, mesh.y_range, mesh.z_range};
    return generateVolumeGridwithinRange(ranges, mesh, voxelSize, insideTolerance, zOffset, value);
}

namespace {

/// Voxels along one axis: T(hi / s) - T(lo / s) + c, T truncating to 32 bits, c = 1 when the
/// range starts below 0.
int64_t axisCount(double lo, double hi, float s)
{
    // Both casts truncate toward 0, so a range spanning 0 loses a part at either end and c adds
    // one voxel for the one around 0. From -2.5 to 2.5 with s = 1 this is 2 + 2 + 1 = 5; from 1 to
    // 4.5 it is 4 - 1 = 3.
    const int32_t a = int32_t(hi / double(s));
    const int32_t b = int32_t(lo / double(s));
    const int32_t c = (hi - lo > hi) ? 1 : 0;
    return int64_t(int32_t(a - b + c));
}

} // namespace

bool fVolumeGrid::generateVolumeGridwithinRange(Ranges ranges, IA3D::mesh& mesh, float voxelSize,
                                                float insideTolerance, float zOffset, double value)
{
    QMutexLocker lock(&mutex);
    // Written as a negated comparison so that a NaN voxel size is refused too.
    if (!(voxelSize > 0.0f) || ranges.size() != 3)
        return false;
    const int64_t nx = axisCount(ranges[0].first, ranges[0].second, voxelSize);
    const int64_t ny = axisCount(ranges[1].first, ranges[1].second, voxelSize);
    const int64_t nz = axisCount(ranges[2].first, ranges[2].second, voxelSize);
    // The counts are checked before anything changes: a failed generation leaves the grid as it was.
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return false;
    Values fresh = makeValues(uint64_t(nx), uint64_t(ny), uint64_t(nz));
    xsize = uint64_t(nx);
    ysize = uint64_t(ny);
    zsize = uint64_t(nz);
    const double s = double(voxelSize);
    xGridsize = yGridsize = zGridsize = s;
    // In x and y the first centre is the lower limit truncated to a multiple of the voxel size:
    // -2.5 with size 1 gives -2, and five voxels then reach 2.
    xOrigin = double(float(int32_t(ranges[0].first / s)) * voxelSize);
    yOrigin = double(float(int32_t(ranges[1].first / s)) * voxelSize);
    const double zlo = ranges[2].first, zhi = ranges[2].second;
    // In z the voxels are centred in the range instead. For 0 to 4.5 with size 1 there are 4
    // voxels and 0.5 to spare, so the first centre is 0.25 + 0.5 = 0.75 and the last 3.75, before
    // zOffset is added.
    zOrigin = zlo + ((zhi - zlo) - double(zsize) * s) / 2.0 + s / 2.0 + double(zOffset);
    // Without a surface the whole box is filled.
    if (mesh.points.empty()) {
        for (auto& row : fresh)
            for (auto& col : row)
                std::fill(col.begin(), col.end(), value);
    } else {
        const NearestVertexIndex index(mesh);
        for (uint64_t i = 0; i < xsize; ++i)
            for (uint64_t j = 0; j < ysize; ++j)
                for (uint64_t k = 0; k < zsize; ++k) {
                    const IA3D::mesh::_Point c(xOrigin + double(i) * s, yOrigin + double(j) * s,
                                               zOrigin + double(k) * s);
                    if (index.isPointInMesh(c, double(insideTolerance)))
                        fresh[i][j][k] = value;
                }
    }
    values.swap(fresh);
    // A value of 0 or less ends here as a grid without active voxels.
    update(0.0);
    return true;
}
