/*
 * Caps bright voxels and closes cavities directly in the voxel block that the object points to.
 * Both ways of closing holes read lowThreshold, so it has to be set first, by processThreshold()
 * or directly. The slice-wise way lets each chosen axis vote on a voxel through a counter and
 * writes once the passes are done; the 3D way works on a binary copy. Both test for cancellation
 * before they write back.
 */
#include "hxmeshvolume/volume/ScalarVolume.h"

#include "hxmeshvolume/script/VtntVolume.h"

#include "vtnt/vtnt_array1d.h"

#include "hximage/CILImage.h"

#include <vector>

ScalarVolume::ScalarVolume(unsigned char* voxels, unsigned long x, unsigned long y, unsigned long z, double size)
    : data(voxels), nx(x), ny(y), nz(z), dx(size), dy(size), dz(size)
{
}

ScalarVolume::ScalarVolume(unsigned char* voxels, unsigned long x, unsigned long y, unsigned long z, double sx,
                           double sy, double sz)
    : data(voxels), nx(x), ny(y), nz(z), dx(sx), dy(sy), dz(sz)
{
}

// With high = 200, the values 201 to 255 become 199 while 200 itself stays.
void ScalarVolume::processThreshold(unsigned char low, unsigned char high)
{
    const uint64_t total = nx * ny * nz;
    for (uint64_t n = 0; n < total; ++n)
        if (data[n] > high)
            data[n] = static_cast<unsigned char>(high - 1);
    lowThreshold = low;
    highThreshold = high;
}

namespace {

/// True for a non-zero pixel of the processed copy, read by the copy's own pixel type.
bool marked(const CILImage& image, long index)
{
    switch (image.getDataType()) {
    case HXS_DT_UINT8:
        return static_cast<const unsigned char*>(image.get_data())[index] != 0;
    case HXS_DT_UINT16:
        return static_cast<const uint16_t*>(image.get_data())[index] != 0;
    case HXS_DT_FLOAT:
        return static_cast<const float*>(image.get_data())[index] != 0.0f;
    case HXS_DT_DOUBLE:
        return static_cast<const double*>(image.get_data())[index] != 0.0;
    default:
        return false;
    }
}

} // namespace

void ScalarVolume::closeHolesinVolume(int axes, int)
{
    // All three axes together mean one closing in 3D, not a vote of three slice directions.
    if (axes == 7) {
        closeHoles3DinVolume();
        return;
    }
    const uint64_t total = nx * ny * nz;
    if (total == 0)
        return;
    VTNT::Array1D<unsigned char> counter{VTNT::Subscript(total)};
    auto index = [this](uint64_t x, uint64_t y, uint64_t z) { return x + nx * (y + ny * z); };
    // One slice: its pixels in (columns, rows), the voxel of each pixel by `voxelOf`.
    auto cancelled = [this] { return cancel && cancel->load(); };
    // The caller's voxelOf maps a pixel to its voxel, so the same code serves the three slice
    // directions. A slice that cannot be set up adds no votes, and its voxels then miss the full
    // count below.
    auto process = [&](uint64_t columns, uint64_t rows, auto voxelOf) {
        if (cancelled())
            return;
        std::vector<unsigned char> pixels(size_t(columns * rows));
        for (uint64_t r = 0; r < rows; ++r)
            for (uint64_t c = 0; c < columns; ++c)
                pixels[size_t(c + columns * r)] = data[voxelOf(c, r)];
        CILImage slice;
        if (!slice.initWithData(HXS_DT_UINT8, long(columns), long(rows), pixels.data()))
            return;
        CILImage copy(slice);
        copy.Threshold(float(lowThreshold));
        copy.closeAllHolesInImage();
        for (uint64_t r = 0; r < rows; ++r)
            for (uint64_t c = 0; c < columns; ++c)
                if (marked(copy, long(c + columns * r)))
                    ++counter[VTNT::Subscript(voxelOf(c, r))];
    };
    int selected = 0;
    if (axes & 4) {
        ++selected;
        for (uint64_t z = 0; z < nz; ++z)
            process(nx, ny, [&](uint64_t x, uint64_t y) { return index(x, y, z); });
    }
    if (axes & 2) {
        ++selected;
        for (uint64_t y = 0; y < ny; ++y)
            process(nx, nz, [&](uint64_t x, uint64_t z) { return index(x, y, z); });
    }
    if (axes & 1) {
        ++selected;
        for (uint64_t x = 0; x < nx; ++x)
            process(ny, nz, [&](uint64_t y, uint64_t z) { return index(x, y, z); });
    }
    // After a cancelled pass the counters are incomplete, so nothing may be written from them.
    if (selected == 0 || cancelled())
        return;
    // A voxel needs a vote from every selected axis: for axes = 6 the count must be 2, and a
    // cavity seen as closed along one axis alone is left.
    for (uint64_t n = 0; n < total; ++n)
        if (counter[VTNT::Subscript(n)] == selected)
            data[n] = lowThreshold;
}

void ScalarVolume::closeHoles3DinVolume()
{
    // The volume sits one voxel inside a larger array: 10 voxels per axis take 12, and voxel (0,
    // 0, 0) is stored at (1, 1, 1). Reading back must use the same shift.
    IA3D::array3D<int> framed;
    framed.resize(nx + 2, ny + 2, nz + 2);
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x)
                framed.at(x + 1, y + 1, z + 1) = data[x + nx * (y + ny * z)] >= lowThreshold ? 1 : 0;
    if (cancel && cancel->load())
        return;
    IA3D::binary_close_holes(framed);
    if (cancel && cancel->load())
        return;
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x) {
                unsigned char& v = data[x + nx * (y + ny * z)];
                // Brighter voxels keep their values. With lowThreshold 100, a voxel of 20 in a
                // closed cavity becomes 100, while one of 180 stays.
                if (v <= lowThreshold && framed.at(x + 1, y + 1, z + 1) > 0)
                    v = lowThreshold;
            }
}
