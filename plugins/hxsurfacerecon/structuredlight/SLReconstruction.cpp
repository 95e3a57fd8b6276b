/*
 * Turns a height map into a surface mesh. loadData keeps the map and its geometry and must succeed
 * before generate3DSurfaceMesh, which first has generateSurfaceGrid orient and coarsen the map.
 * The surface type then picks the path: type 0 meshes the ordered points directly, type 1 builds a
 * closed voxel body and takes its iso-surface, and type 2 also sets the upper vertices back to the
 * measured heights. The grid step leaves the spacing, the scaled reference, the height table and
 * the resampled image in members, and the later steps rely on all of them describing the same
 * grid.
 */
#include "structuredlight/SLReconstruction.h"

#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxmeshvolume/grid/bVolumeGrid.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxreconmath/interp/Interpolation.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CSLReconstruction::CSLReconstruction()
    : m_oMesh(QString())
{
}

// The height map is not deleted here: loadData stores only the caller's pointer, so the map must
// stay alive until the mesh has been generated.
CSLReconstruction::~CSLReconstruction()
{
    delete m_pResampled;
    delete m_pVoxels;
}

// The width is that of the coarsened image, and only exact matches get a larger kernel: 480 gives
// 5, 960 gives 7, 479 gives 3.
int CSLReconstruction::medianSize(int nWidth)
{
    return nWidth == 480 ? 5 : nWidth == 960 ? 7 : 3;
}

// The two extra layers leave room around the filled ones. A height of 10.2 at spacing 0.5 gives 21
// + 2 = 23 layers; buildRound fills 1 to 20 of them, so layer 0 and the top stay empty and the
// body can be closed.
int CSLReconstruction::layerCount(float fMax, float fSpacing)
{
    return static_cast<int>(std::ceil(fMax / fSpacing) + 2.0f);
}

// The result is the first value of a loop that counts down to 0 inclusive, so 3 means four
// erosions, the last of which clears no voxels.
int CSLReconstruction::rimPasses(bool bDorsal, int nSubjectType)
{
    const bool bPhantom = nSubjectType == 2;
    return bDorsal ? (bPhantom ? 1 : 3) : (bPhantom ? 7 : 5);
}

bool CSLReconstruction::loadData(CILImage* pHeightMap, CILImage*, double dFov, double dBinning, double dCcdPixels,
                                 double dReferenceRow, double dReferenceColumn, bool, int nStep, bool bDorsal,
                                 int nSubjectType, int nSurfaceType)
{
    if (!pHeightMap) {
        postLogEntry(QStringLiteral("Surface grid generation - Invalid height map image."), 3);
        return false;
    }
    m_pHeightMap = pHeightMap;
    m_dFov = dFov;
    m_dBinning = dBinning;
    m_dCcdPixels = dCcdPixels;
    // The given reference is kept beside the working one because generateSurfaceGrid rescales the
    // working values; starting from the given ones keeps a second run from scaling twice.
    m_dReferenceRow = m_dGivenRow = dReferenceRow;
    m_dReferenceColumn = m_dGivenColumn = dReferenceColumn;
    m_nStep = nStep < 2 ? 1 : nStep;
    m_bDorsal = bDorsal;
    m_nSubjectType = nSubjectType;
    m_nSurfaceType = nSurfaceType;
    if (dCcdPixels > 0)
        m_dPixelSize = dBinning * dFov / dCcdPixels;
    // A small field with fine pixels is coarsened further. With binning 8, field 12.5 and 2048
    // pixels the pixel size is about 0.049, so step 1 becomes 2; the factor 3 in
    // generateSurfaceGrid then makes each cell six pixels wide.
    if (dFov < 100 && m_dPixelSize < 0.5)
        m_nStep *= 2;
    return true;
}

// Returns 0, 45 for unusable image data or 34 when memory runs out. Points are handed over through
// ppPoints and the caller must release them with std::free; type 1 makes none and leaves the
// pointer as it was.
int CSLReconstruction::generateSurfaceGrid(float (**ppPoints)[3], int& nWidth, int& nHeight)
{
    CILImage oOriented;
    // Flipping into a separate image leaves the caller's height map unchanged by the type change
    // and rotation that follow.
    m_pHeightMap->Flip(oOriented);
    oOriented.ChangeType(HXS_DT_DOUBLE);
    oOriented.RotateRight();
    oOriented.Flip();
    const int W = int(oOriented.getWidth()), H = int(oOriented.getHeight());
    const int k = m_dPixelSize < 0.5 ? 3 : 1;
    m_dSpacing = m_nStep * k * m_dPixelSize;
    // Adding 0.5 rounds to the nearest cell count: 500 pixels at six per cell give 83. A map of 2
    // pixels would give 0 and is rejected below.
    const int W2t = static_cast<int>(W / double(k * m_nStep) + 0.5);
    const int H2t = static_cast<int>(H / double(k * m_nStep) + 0.5);
    if (W2t < 1 || H2t < 1 || W < 1 || H < 1) {
        postLogEntry(QStringLiteral("Surface grid generation - Invalid height map image data."), 3);
        return 45;
    }
    // The reference moves from pixels to cells by the true ratio after rounding, not the nominal
    // step: 481 pixels in 241 cells give 1.996, so 100 becomes about 50.1.
    m_dReferenceColumn = m_dGivenColumn / (double(H) / H2t);
    m_dReferenceRow = m_dGivenRow / (double(W) / W2t);
    // The resampled image stays a member after this call because the type 2 correction reads its
    // heights again.
    delete m_pResampled;
    m_pResampled = new CILImage(oOriented);
    // Coarsening averages the pixels of each cell, so a cell's height is the mean over the area
    // whose centre the point grid places it at.
    if (W < W2t && H < H2t)
        m_pResampled->upSample(W2t, H2t, IL_RESAMPLE_BILINEAR);
    else if (W > W2t && H > H2t)
        m_pResampled->downSample(W2t, H2t, IL_RESAMPLE_AVERAGE);
    doCosmicCorrection(m_pResampled);
    // The size is read back from the image instead of the targets, since the image is left as it
    // is unless both dimensions change.
    const int W2 = int(m_pResampled->getWidth()), H2 = int(m_pResampled->getHeight());
    m_nPixelCount = W2 * H2;
    m_pResampled->medianFilter(medianSize(W2));
    if (!m_pResampled->get_data() || m_nPixelCount <= 0) {
        postLogEntry(QStringLiteral("Surface grid generation - Invalid height map image data."), 3);
        return 45;
    }
    const auto* pHeights = static_cast<const double*>(m_pResampled->get_data());
    nWidth = W2;
    nHeight = H2;
    if (m_nSurfaceType != 1) {
        auto* pPoints = static_cast<float(*)[3]>(std::calloc(static_cast<size_t>(m_nPixelCount), sizeof(float[3])));
        if (!pPoints)
            return 34;
        for (int j = 0; j < H2; ++j)
            for (int i = 0; i < W2; ++i) {
                const size_t n = static_cast<size_t>(j) * W2 + i;
                // The added half places the point at the cell's centre: with reference column 50
                // and spacing 0.3, cell 50 lies at 0.15. buildRound and the correction use the
                // same convention and must change together with it.
                pPoints[n][0] = float((i - m_dReferenceColumn + 0.5) * m_dSpacing);
                pPoints[n][1] = float((j - m_dReferenceRow + 0.5) * m_dSpacing);
                // Zero, negative and NaN heights all fail the comparison and become 0, which
                // stands for no measurement.
                pPoints[n][2] = pHeights[n] > 0 ? float(pHeights[n]) : 0.0f;
            }
        *ppPoints = pPoints;
    }
    if (m_nSurfaceType <= 0)
        return 0;

    // Height table with one empty border on the low side and two on the high side.
    m_oTable.assign(static_cast<size_t>(W2 + 3), std::vector<float>(static_cast<size_t>(H2 + 3), 0.0f));
    float fMax = 0.0f;
    for (int j = 0; j < H2; ++j)
        for (int i = 0; i < W2; ++i) {
            const double h = pHeights[static_cast<size_t>(j) * W2 + i];
            if (h > 0) {
                // Pixel (0, 0) goes to entry [1][1], so the neighbour tests can read one entry to
                // either side without leaving the table.
                m_oTable[static_cast<size_t>(i + 1)][static_cast<size_t>(j + 1)] = float(h);
                fMax = std::max(fMax, float(h));
            }
        }
    return 0;
}

// Removes one ring of cells that have an empty neighbour in the four directions, and reports them
// with their former heights. A filled 5 x 5 block loses 16 cells and keeps 3 x 3; the next call
// removes 8.
void CSLReconstruction::erode(HeightTable& oTable, std::vector<Eroded_pixel>& vecRemoved)
{
    vecRemoved.clear();
    const int nColumns = int(oTable.size());
    const int nRows = nColumns ? int(oTable[0].size()) : 0;
    for (int x = 1; x < nColumns - 1; ++x)
        for (int y = 1; y < nRows - 1; ++y) {
            const float h = oTable[size_t(x)][size_t(y)];
            if (!(h > 0))
                continue;
            if (!(oTable[size_t(x - 1)][size_t(y)] > 0) || !(oTable[size_t(x + 1)][size_t(y)] > 0)
                || !(oTable[size_t(x)][size_t(y - 1)] > 0) || !(oTable[size_t(x)][size_t(y + 1)] > 0))
                vecRemoved.push_back({x, y, h});
        }
    // Clearing waits until the scan is over; clearing during it would expose further cells and eat
    // through the body in a single pass.
    for (const Eroded_pixel& p : vecRemoved)
        oTable[size_t(p.nColumn)][size_t(p.nRow)] = 0.0f;
}

// Fills a voxel column under each height, smooths the body, trims it back to the measured shape,
// rounds its lower rim and extracts the surface. The table must have been filled by
// generateSurfaceGrid. Returns 46 when a stop was requested, otherwise 0.
int CSLReconstruction::buildRound(IA3D::mesh& oMesh)
{
    const int nColumns = int(m_oTable.size());
    const int nRows = nColumns ? int(m_oTable[0].size()) : 0;
    const int W2 = nColumns - 3, H2 = nRows - 3;
    float fMax = 0.0f;
    for (const auto& c : m_oTable)
        for (float h : c)
            fMax = std::max(fMax, h);
    const float fSpacing = float(m_dSpacing);
    const int nz = layerCount(fMax, fSpacing);
    if (!m_pVoxels)
        m_pVoxels = new bVolumeGrid(uint64_t(W2 + 2), uint64_t(H2 + 2), uint64_t(nz));
    else
        m_pVoxels->resize(uint64_t(W2 + 2), uint64_t(H2 + 2), uint64_t(nz));
    m_pVoxels->xGridsize = m_pVoxels->yGridsize = m_pVoxels->zGridsize = m_dSpacing;
    // The -1 makes up for the table's low border: index 1 lands at (0 - column + 0.5) x spacing,
    // exactly where the point grid puts pixel 0.
    m_pVoxels->xOrigin = m_dSpacing * (-1.0 - m_dReferenceColumn + 0.5);
    m_pVoxels->yOrigin = m_dSpacing * (-1.0 - m_dReferenceRow + 0.5);
    m_pVoxels->zOrigin = -0.5 * m_dSpacing;
    const int nx = std::min(nColumns - 1, W2 + 2), ny = std::min(nRows - 1, H2 + 2);
    uint64_t nSet = 0;
    for (int x = 1; x < nx; ++x)
        for (int y = 1; y < ny; ++y) {
            const float h = m_oTable[size_t(x)][size_t(y)];
            if (!(h > 0))
                continue;
            // Layer 0 stays empty so the body has an underside. Height 2.3 at spacing 0.5 gives n
            // = 5 and fills layers 1 to 4; a height of one spacing or less fills nothing.
            const int n = static_cast<int>(std::ceil(h / m_dSpacing));
            for (int z = 1; z < std::min(n, nz); ++z) {
                m_pVoxels->setOn(uint64_t(x), uint64_t(y), uint64_t(z), true);
                ++nSet;
            }
        }
    m_pVoxels->numberSource = nSet;
    if (stopped())
        return 46;

    fVolumeGrid oKernel(3, 3, 3);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                oKernel.values[size_t(dx + 1)][size_t(dy + 1)][size_t(dz + 1)] =
                    double(std::exp(-float(dx * dx + dy * dy + dz * dz)));
    fVolumeGrid oSmooth(*m_pVoxels);
    oSmooth.xGridsize = oSmooth.yGridsize = oSmooth.zGridsize = m_dSpacing;
    oSmooth.xOrigin = m_pVoxels->xOrigin;
    oSmooth.yOrigin = m_pVoxels->yOrigin;
    oSmooth.zOrigin = m_pVoxels->zOrigin;
    oSmooth.convolve(oKernel);
    if (stopped())
        return 46;
    oSmooth.convolve(oKernel);
    if (stopped())
        return 46;
    bVolumeGrid oTrimmed(oSmooth, 0.25);
    oTrimmed.xGridsize = oTrimmed.yGridsize = oTrimmed.zGridsize = m_dSpacing;
    oTrimmed.xOrigin = m_pVoxels->xOrigin;
    oTrimmed.yOrigin = m_pVoxels->yOrigin;
    oTrimmed.zOrigin = m_pVoxels->zOrigin;
    // Smoothing spreads the body sideways and upwards. Columns without a height are emptied, and
    // the others lose layers above their measured top: for height 2.3 at spacing 0.5, those above
    // layer 4.
    for (int x = 1; x < nx; ++x)
        for (int y = 1; y < ny; ++y) {
            const float h = m_oTable[size_t(x)][size_t(y)];
            if (!(h > 0)) {
                for (int z = 0; z < nz; ++z)
                    oTrimmed.setOn(uint64_t(x), uint64_t(y), uint64_t(z), false);
                continue;
            }
            const int nTop = static_cast<int>(h / m_dSpacing);
            for (int z = nz - 2; z >= 0 && nz >= 2; --z)
                if (z > nTop)
                    oTrimmed.setOn(uint64_t(x), uint64_t(y), uint64_t(z), false);
        }
    // The lower rim is rounded: the outermost ring loses the most voxels from below.
    HeightTable oTable = m_oTable;
    std::vector<Eroded_pixel> vecRemoved;
    // Starting at 3, the outer ring loses layers 1 to 3, the next ring 1 and 2, the third layer 1
    // and the fourth none. The erosion works on a copy, so the height table itself is kept.
    for (int p = rimPasses(m_bDorsal, m_nSubjectType); p >= 0; --p) {
        erode(oTable, vecRemoved);
        const int d = p < nz ? p : nz - 1;
        for (const Eroded_pixel& e : vecRemoved)
            if (e.nColumn < W2 + 2 && e.nRow < H2 + 2)
                for (int z = 1; z <= d; ++z)
                    oTrimmed.setOn(uint64_t(e.nColumn), uint64_t(e.nRow), uint64_t(z), false);
    }
    oTrimmed.update();
    *m_pVoxels = oTrimmed;
    if (stopped())
        return 46;

    CIsoSurface oIso(oMesh);
    oIso.GenerateSurface(*m_pVoxels);
    // The iso-surface comes without a colour; the surface is opaque, as every surface the
    // palette puts into a scene (its colour is the palette's to choose).
    oMesh.set_color(0.8, 0.8, 0.8, 1.0);
    oMesh.remove_not_connected_triangles();
    // Vertices below the stage plane are raised to z = 0. This can flatten triangles, so the
    // clean-up comes afterwards, with unused points last because the earlier removals can leave
    // some behind.
    for (auto& p : oMesh.points)
        p.z = std::max(p.z, 0.0);
    oMesh.remove_degenerate_triangles();
    oMesh.remove_invalid_triangles();
    oMesh.remove_same_points();
    oMesh.remove_unused_points();
    return 0;
}

// Returns the first non-zero status of its steps. If the grid or the voxel body fails or is
// stopped, the previous mesh stays in place, since the member is assigned only at the end of the
// voxel path.
int CSLReconstruction::generate3DSurfaceMesh(bool bFlag, int nErosionSize)
{
    postLogEntry(QStringLiteral("Reconstructing 3D surface mesh from height map data..."), 1);
    float(*pPoints)[3] = nullptr;
    int nWidth = 0, nHeight = 0;
    int nStatus = generateSurfaceGrid(&pPoints, nWidth, nHeight);
    if (nStatus != 0) {
        std::free(pPoints);
        return nStatus;
    }
    if (m_nSurfaceType == 0) {
        // The erosion size counts cells and is turned into a length here; it and the flag affect
        // type 0 only.
        m_oMesh.loadOrderedPointCloud(pPoints, nWidth, nHeight, bFlag, nErosionSize * m_dSpacing, m_dSpacing);
    } else if (m_nSurfaceType == 1 || m_nSurfaceType == 2) {
        IA3D::mesh oMesh;
        nStatus = buildRound(oMesh);
        if (nStatus == 0) {
            C3DMesh oResult{QString()};
            VolumeSurfaceConversion::convert(oMesh, oResult);
            oResult.laplacian_smoothing(9, 50, 0, 0.1f);
            if (m_nSurfaceType == 2) {
                IA3D::mesh oBack;
                VolumeSurfaceConversion::convert(oResult, oBack);
                // The correction follows the smoothing, which shifts vertices away from their
                // measured heights. It needs the image, spacing and reference of this same run to
                // find the right pixel under each vertex.
                SurfaceMeshCorretionWithImage(&oBack, m_pResampled, m_dSpacing, m_dReferenceColumn, m_dReferenceRow)
                    .correct();
                oResult = C3DMesh(QString());
                VolumeSurfaceConversion::convert(oBack, oResult);
            }
            m_oMesh = oResult;
        }
    }
    std::free(pPoints);
    return nStatus;
}

SurfaceMeshCorretionWithImage::SurfaceMeshCorretionWithImage(IA3D::mesh* pMesh, CILImage* pImage, double dSpacing,
                                                             double dReferenceColumn, double dReferenceRow)
    : m_pMesh(pMesh)
    , m_pImage(pImage)
    , m_dSpacing(dSpacing)
    , m_dReferenceColumn(dReferenceColumn)
    , m_dReferenceRow(dReferenceRow)
{
}

// Changes only z, directly in the caller's mesh. False means there was no usable input; true does
// not promise that any vertex moved.
bool SurfaceMeshCorretionWithImage::correct()
{
    if (!m_pMesh || !m_pImage || m_dSpacing <= 0)
        return false;
    CILImage oImage(*m_pImage);
    oImage.ChangeType(HXS_DT_DOUBLE);
    const long W = oImage.getWidth(), H = oImage.getHeight();
    const auto* pData = static_cast<const double*>(oImage.get_data());
    if (!pData)
        return false;
    // The point normals average the face normals, which a converted mesh does not carry yet.
    m_pMesh->calculate_normals();
    // The limit is about 9.5 degrees: a reversed normal with z 0.99 passes, one with 0.98 does
    // not, so steeper flanks keep their smoothed shape.
    const double dCos = 0.986143231562925;
    for (size_t i = 0; i < m_pMesh->points.size() && i < m_pMesh->point_normals.size(); ++i) {
        const auto& n = m_pMesh->point_normals[i];
        // The iso-surface's normals point into the body: the vertices of the upper side, those
        // the heights were measured on, are the ones whose reversed normal lies within 1/6 radian
        // of +z. The base on the stage faces the other way and stays where it is.
        if (!(-n.z > dCos))
            continue;
        auto& p = m_pMesh->points[i];
        // The pixel grid the points were made from: pixel (i, j) at ((i - column + 0.5) x spacing, ...).
        const double u = p.x / m_dSpacing + m_dReferenceColumn - 0.5;
        // Inverts the point grid: with reference row 50, a vertex at y = half a spacing gives v =
        // 50, the centre of pixel row 50.
        const double v = p.y / m_dSpacing + m_dReferenceRow - 0.5;
        const double x1 = std::floor(u), x2 = std::ceil(u), y1 = std::floor(v), y2 = std::ceil(v);
        if (!(x1 >= 0 && y1 >= 0 && x2 < W && y2 < H))
            continue;
        const auto at = [&](double c, double r) { return pData[long(r) * W + long(c)]; };
        const double f11 = at(x1, y1), f12 = at(x1, y2), f21 = at(x2, y1), f22 = at(x2, y2);
        // A corner without a height would pull the interpolated value towards 0, so vertices at
        // the edge of the measured area keep their z.
        if (!(f11 > 0 && f12 > 0 && f21 > 0 && f22 > 0))
            continue;
        const double z = Interpolation::bilinear_interpolation(x1, y1, x2, y2, f11, f12, f21, f22, u, v);
        p.z = std::max(z, 0.0);
    }
    return true;
}

// Tells whether a filled cell ends the body along the chosen axis, with ten more filled cells
// behind it on the inner side. bLowSide can be written even when the result is false, so use it
// only after true.
bool is_point_body_edge(const HeightTable& oTable, uint16_t nColumn, uint16_t nRow, bool bAlongColumns, bool& bLowSide)
{
    const int nColumns = int(oTable.size());
    const int nRows = nColumns ? int(oTable[0].size()) : 0;
    if (nColumn == 0 || nRow == 0 || nColumn >= nColumns - 1 || nRow >= nRows - 1)
        return false;
    const auto at = [&](int c, int r) { return oTable[size_t(c)][size_t(r)]; };
    if (!(at(nColumn, nRow) > 0))
        return false;
    const int nIndex = bAlongColumns ? nColumn : nRow;
    const int nLimit = bAlongColumns ? nColumns : nRows;
    const auto value = [&](int i) { return bAlongColumns ? at(i, nRow) : at(nColumn, i); };
    if (!(value(nIndex - 1) > 0)) {
        bLowSide = true;
        // The tenth cell inward must still be in the table: from index 5 the last one read is 15,
        // which needs a limit of at least 16.
        if (nIndex + 10 >= nLimit)
            return false;
        for (int i = nIndex + 1; i <= nIndex + 10; ++i)
            if (!(value(i) > 0))
                return false;
        return true;
    }
    if (value(nIndex + 1) > 0)
        return false;
    bLowSide = false;
    // From index 11 the scan reads 10 down to 1, so it never touches the empty border at 0.
    if (nIndex < 11)
        return false;
    for (int i = nIndex - 1; i >= nIndex - 10; --i)
        if (!(value(i) > 0))
            return false;
    return true;
}
