#pragma once
/// \brief The surface mesh of a structured-light view's height map (`CSLReconstruction`).
///
/// "Original" lays the mesh over the ordered grid of height points; "Round" builds a voxel
/// volume under the heights, smooths it, rounds off its lower rim and takes its iso-surface;
/// "Corrected" moves the upward-facing vertices of the Round surface back onto the measured
/// heights. The grid is coarsened before any 3D work. Also here: the height table with its
/// erosion and body-edge test, and the pure rules of the mesh step, the filter sizes and the
/// rim passes.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxmeshvolume/mesh/mesh.h"

#include "hximage/CILImage.h"

#include <atomic>
#include <cstdint>
#include <vector>

class bVolumeGrid;

/// A table of float heights indexed [column][row].
typedef std::vector<std::vector<float>> HeightTable;

struct Eroded_pixel {
    int nColumn = 0;
    int nRow = 0;
    float fHeight = 0.0f;
};

class CSLReconstruction {
public:
    CSLReconstruction();
    virtual ~CSLReconstruction();

    CSLReconstruction(const CSLReconstruction&) = delete;
    CSLReconstruction& operator=(const CSLReconstruction&) = delete;

    bool loadData(CILImage* pHeightMap, CILImage* pQuality, double dFov, double dBinning, double dCcdPixels,
                  double dReferenceRow, double dReferenceColumn, bool bFlag, int nStep, bool bDorsal, int nSubjectType,
                  int nSurfaceType);
    /// 0, or 45 when the resampled map holds no pixels. Every type but Round fills \a ppPoints
    /// (width x height points, released with free).
    int generateSurfaceGrid(float (**ppPoints)[3], int& nWidth, int& nHeight);
    int generate3DSurfaceMesh(bool bFlag, int nErosionSize);
    static void erode(HeightTable& oTable, std::vector<Eroded_pixel>& vecRemoved);

    C3DMesh& mesh() { return m_oMesh; }
    int step() const { return m_nStep; }
    double spacing() const { return m_dSpacing; }
    double pixelSize() const { return m_dPixelSize; }
    double referenceColumn() const { return m_dReferenceColumn; }
    double referenceRow() const { return m_dReferenceRow; }
    CILImage* resampledMap() const { return m_pResampled; }
    /// Polled between the voxel steps; a set flag ends the run with status 46.
    void setStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

    /// The median filter size for a resampled width: 5 at 480, 7 at 960, else 3.
    static int medianSize(int nWidth);
    /// Layers of the voxel grid for the largest height \a fMax at \a fSpacing.
    static int layerCount(float fMax, float fSpacing);
    /// Rim passes less one: 1 phantom / 3 mouse lying dorsal, 7 phantom / 5 mouse ventral.
    static int rimPasses(bool bDorsal, int nSubjectType);

private:
    bool stopped() const { return m_pStop && m_pStop->load(); }
    int buildRound(IA3D::mesh& oMesh);

    int m_nStep = 1;
    bool m_bDorsal = true;
    int m_nSurfaceType = 0;
    int m_nSubjectType = 0;
    double m_dSpacing = 1.0;
    CILImage* m_pHeightMap = nullptr;
    CILImage* m_pResampled = nullptr;
    C3DMesh m_oMesh;
    int m_nPixelCount = 0;
    double m_dPixelSize = 1.0;
    double m_dFov = 0.0, m_dBinning = 0.0, m_dCcdPixels = 0.0;
    double m_dReferenceColumn = 0.0, m_dReferenceRow = 0.0;
    /// The reference as handed over, in camera pixels: each grid is placed from it, so that a
    /// second grid of the same height map lies where the first one does.
    double m_dGivenColumn = 0.0, m_dGivenRow = 0.0;
    bVolumeGrid* m_pVoxels = nullptr;
    HeightTable m_oTable;
    const std::atomic<bool>* m_pStop = nullptr;
};

/// Moves the mesh points that face down the height axis onto the heights of the image.
class SurfaceMeshCorretionWithImage {
public:
    /// \a dReferenceColumn and \a dReferenceRow place the grid origin as the point grid does:
    /// pixel (i, j) sits at ((i - column + 0.5) x spacing, (j - row + 0.5) x spacing).
    SurfaceMeshCorretionWithImage(IA3D::mesh* pMesh, CILImage* pImage, double dSpacing, double dReferenceColumn = 0.0,
                                  double dReferenceRow = 0.0);
    virtual ~SurfaceMeshCorretionWithImage() = default;
    virtual bool correct();

private:
    IA3D::mesh* m_pMesh;
    CILImage* m_pImage;
    double m_dSpacing;
    double m_dReferenceColumn;
    double m_dReferenceRow;
};

/// The body-edge test on a height table (see the reconstruction's description).
bool is_point_body_edge(const HeightTable& oTable, uint16_t nColumn, uint16_t nRow, bool bAlongColumns, bool& bLowSide);
