#pragma once
/// \brief Where a voxel block can show anything under a transfer function, without OpenGL: the
/// volume pass draws each slice only inside window rectangles that cover the bricks with
/// something to show, so fragments of empty space are never shaded.
///
/// A brick is kBrick voxels along each axis. Its range is the lowest and highest voxel within
/// kMargin voxels of it, which covers every voxel the trilinear sample of a fragment in the brick
/// reads, the eight samples of the median of nine one voxel away, and a fragment whose
/// interpolated texture coordinate falls a fraction of a voxel into the next brick. A brick is
/// empty when the transfer function's opacity is 0 at every entry the linearly filtered table
/// lookup of a value in that range can read: its fragments have opacity 0.

#include <cstddef>
#include <vector>

namespace volumeoccupancy {

constexpr int kBrick = 8;
constexpr int kMargin = 3;
/// Height of the window rows the slice rectangles are made of.
constexpr int kRowPixels = 16;

/// The opacity a fragment's table entry must exceed for the volume program to light it: its
/// opacityThreshold, in the fast mode and otherwise.
constexpr double kFastLightingOpacity = 0.3;
constexpr double kLightingOpacity = 0.01;

/// True when some entry of the transfer function \a table (256 RGBA entries) is opaque enough
/// for a fragment to be lit with the threshold \a dOpacityThreshold. A linearly filtered lookup
/// reads no opacity above the table's largest, so false means no fragment is lit, with a margin
/// of a thousandth for the renderer's conversion of the entries.
bool tableCanLight(const unsigned char table[1024], double dOpacityThreshold);

/// Number of bricks across \a nVoxels voxels.
int brickCount(int nVoxels);

/// The lowest and highest voxel around each brick, x fastest, then y, then z.
struct BrickRanges {
    int voxels[3] = {0, 0, 0};
    int bricks[3] = {0, 0, 0};
    std::vector<unsigned char> low;
    std::vector<unsigned char> high;
};

/// The ranges of the block \a voxels of \a size[0] × \a size[1] × \a size[2] voxels (x fastest);
/// no bricks for a block without voxels.
BrickRanges brickRanges(const unsigned char* voxels, const int size[3]);

/// True for each brick that can show something under the transfer function \a table (256 RGBA
/// entries); same order as the ranges.
std::vector<bool> occupancy(const BrickRanges& ranges, const unsigned char table[1024]);

/// How object points reach the window: the model-view and projection matrices (OpenGL column
/// order) and the viewport (x, y, width, height).
struct WindowProjection {
    double modelView[16];
    double projection[16];
    int viewport[4];
};

/// The window in rows of kRowPixels from the viewport's bottom (the top one may be lower), and
/// per row and slice the columns first..last a slice can show something in there; first > last
/// where it shows nothing.
struct WindowRows {
    int viewport[4] = {0, 0, 0, 0};
    int rows = 0;
    size_t slices = 0;
    std::vector<int> first; ///< row × slices + slice
    std::vector<int> last;
};

/// The texture space of the box in object coordinates: the point of texture coordinate (0, 0, 0)
/// and the steps to (1, 0, 0), (0, 1, 0) and (0, 0, 1).
struct TextureFrame {
    double origin[3];
    double axes[3][3];
};

/// For each slice plane view · x = \a planes[i] (object coordinates, \a view as the slices were
/// cut with) and window row, the columns that hold every pixel of the row whose point on the plane
/// lies in a brick marked in \a occupied, with a pixel to spare, inside the viewport. False (and
/// no columns) when a brick corner lies at or behind the eye of a perspective projection.
bool sliceRows(const BrickRanges& ranges, const std::vector<bool>& occupied, const TextureFrame& frame,
               const double view[3], const std::vector<double>& planes, const WindowProjection& projection,
               WindowRows& rows);

} // namespace volumeoccupancy
