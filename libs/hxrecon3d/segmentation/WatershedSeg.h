#pragma once
/// \brief Watershed segmentation of an image by immersion (Vincent and Soille), with the
/// projection of its basins onto a surface mesh seen from above.
///
/// The image is smoothed, quantised into levels with the brightest value at level 0, and the
/// levels are flooded in ascending order with a distance queue; each pixel ends with a basin
/// label (1, 2, …) or 0 where basins meet. The image is not owned; the constructor smooths it in
/// place and `Segment` overwrites its values with the labels. Rows of the grid are the image's
/// rows (x) and columns its columns (y), so non-square images are addressed within their size.

#include "hxrecon3d_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <deque>
#include <vector>

class CILImage;

struct HXRECON3D_EXPORT WatershedPixel {
    int32_t x = -1;
    int32_t y = -1;
    int32_t level = -1000;
    int32_t label = -1000; ///< −1 unreached, −2 masked, 0 watershed, ≥ 1 basin
    int32_t distance = -1000;
};

class HXRECON3D_EXPORT WatershedSeg {
public:
    /// Builds the grid from \a image after \a smoothings passes of the smoothing filter.
    /// Throws the int −100 for a connectivity other than 4 or 8 or an image without pixels.
    WatershedSeg(CILImage* image, float* values, int connectivity, int smoothings);
    /// An object without image or grid, for projecting a given label mask (ny = a, nx = b).
    WatershedSeg(int a, int b, int connectivity);
    virtual ~WatershedSeg();

    /// Floods the grid and writes the labels into the image; true.
    bool Segment();
    /// Walks the boundary table; changes nothing.
    void merge_basin();
    /// mask[x][y] = the low 8 bits of pixel (x, y)'s label.
    void getSegementedPixles(std::vector<std::vector<uint8_t>>& mask);
    /// The mesh points (z > 0) over each basin of the grid, in a square of side \a size.
    bool GenerateSegmentsonMesh(IA3D::mesh& mesh, float size);
    /// The same for a byte mask addressed [x][y]: points over a non-zero value.
    bool GenerateSegmentsonMesh(IA3D::mesh& mesh, float size, std::vector<std::vector<uint8_t>>& mask);
    QList<WatershedPixel*> GetNeighbouringPixels(const WatershedPixel& pixel);

    const QHash<int, QHash<uint64_t, bool>>& segments() const { return m_hashSegments; }
    int watershedCount() const { return m_nWatershedCount; }
    const WatershedPixel& pixel(int x, int y) const { return m_vGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }

private:
    QHash<int, QHash<uint64_t, bool>> m_hashSegments;
    std::vector<std::vector<WatershedPixel>> m_vGrid; ///< [x][y]
    CILImage* m_pImage = nullptr;
    QHash<int, QList<WatershedPixel*>> m_hashLevels;
    QHash<int, QList<WatershedPixel*>> m_hashBoundaries;
    std::deque<WatershedPixel*> m_queue;
    int m_nConnectivity = 8;
    int32_t m_nx = 0;
    int32_t m_ny = 0;
    int m_nWatershedCount = 0;
    int m_nCurrentLabel = 0;
    int m_nCurrentDistance = 0;
    float* m_pValues = nullptr; ///< kept, not read
};
