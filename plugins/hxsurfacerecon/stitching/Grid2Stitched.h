#pragma once

#include "stitching/Curves.h"
#include "stitching/GridTypes.h"
#include "stitching/TriangleMesh.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class SurfaceRegistration;

/// \brief Joins the height grids of views taken all round a subject into one closed mesh.
///
/// View 0 is the reference view; with the views ordered by angle, view N/4 is the side view at
/// about 90 degrees, view N/2 looks from below and view 3N/4 is the other side. Every view grid
/// is meshed, moved into the common frame by its view matrix, cut into horizontal layers, and the
/// layers are merged and joined back into one surface. The projection masks give the silhouette
/// centres of the upper and the lower views that place the lower half under the upper one.
/// Progress goes to standard output.
class grid2stitched
{
public:
    enum OUTPUT_TYPE : int { XMSH = 0, VRML = 1 };
    static constexpr double MAXSTEP = 0.1;

    grid2stitched() = default;
    virtual ~grid2stitched() = default;

    bool readTheHXGridFileNames(const QString& path);
    bool readTheHXGrids();
    bool readTheBigGridFileNames(const QString& path);
    bool readTheBigGrids();
    bool readTheMatrices();
    uint64_t setAngleIndices();

    /// Stitches the view grids held in memory: the three lists are exchanged with the object's
    /// own (the caller gets the previous ones back), the view matrices are found, the meshes
    /// joined and, with the voxel flag, rebuilt through a voxel body. The mesh and a copy of the
    /// view matrices go to the outputs. 1, or −1 with a line of text (fewer than three views,
    /// lists of unequal length, a failed stage).
    int makeStitchedMeshFromGrids(std::vector<VdGridData<double>>& grids, std::vector<VdGridData<double>>& bigGrids,
                                  std::vector<double>& angles, bool bVoxel, uint32_t nSlices,
                                  TriangleMesh<double>& mesh, std::vector<RTmatrix<double>>& matrices);
    /// Stitches the grids named in a list file ("grid angle matrix" triples) and writes the mesh
    /// as XMSH or VRML; 1, or −1 when a stage, the output type or the export fails.
    int makeStitchedMeshFromGrids(const QString& listPath, const QString& outputPath, uint32_t nSlices,
                                  OUTPUT_TYPE type);

    /// One view matrix per view: each view registered on its neighbour and the matrices composed
    /// along the ring from the reference view and from the bottom view, the lower half placed
    /// under the upper half, x corrections of the side views and one final shared shift.
    /// 1, or −1 for fewer than three views, unequal lists or no bottom-to-top transform.
    int calculateTheRTmatrices();
    /// Corrects each view matrix by the z shift that puts its registration grid on its mesh grid.
    int translateZfromGrids();
    /// A copy of the grid without the facing points that lie more than 2.5 off the reference
    /// surface installed by the last registration, once moved by M1⁻¹ ∘ M2.
    void makeConsistentGrid(const VdGridData<double>& grid, VdGridData<double>& out, const RTmatrix<double>& M1,
                            const RTmatrix<double>& M2, double angle);

    /// The transform that carries the lower views under the upper ones, from the silhouette
    /// centres of both halves and one shared x shift of the side views; 1, or −1 when either
    /// silhouette is empty. The shift (x sum, y difference, x shift) goes to pShift.
    int calculateBottomToTopShift(RTmatrix<double>& B, Point3D<double>* pShift = nullptr);
    double calculateTz(double sx, double dy, RTmatrix<double>& B);
    Point3D<double> calculateBottomToTopShiftUsingTwoPairsOfSurfaces(SurfaceRegistration& registration,
                                                                     RTmatrix<double>& B);

    /// Meshes the view grids, moves them by their view matrices and rebuilds one surface from
    /// horizontal cross-sections into the result mesh; 1, or −1 when there are too few slices.
    int stitch();
    static void findYminmax(const std::vector<std::shared_ptr<TriangleMesh<double>>>& meshes, double& ymin,
                            double& ymax);

    // Projection masks of the upper and the lower views.
    void copyAndDilate(const VdGridData<double>& grid, CMatrix<char>& mask, Point2D& cellSize, Point2D& origin,
                       Point2D& factor) const;
    void makeTopGrid(CMatrix<char>& mask);
    void makeBottomGrid(CMatrix<char>& mask);
    void transformAndProject(size_t k, CMatrix<char>& mask) const;
    void transformBottomPartsAndProject(size_t k, CMatrix<char>& mask) const;
    static void performClosing(CMatrix<char>& mask, const Point2D& factor);
    static Point2D getAverageXYPosition(const CMatrix<char>& mask);
    static void saveGridToRawFile(const CMatrix<char>& mask, const QString& path);
    /// Moves a copy of the 270-degree view into the frame of the 90-degree view.
    void transformGrid270to90position(VdGridData<double>& grid) const;

    // Inputs and results, open to the stitching thread and the tests.
    QStringList gridFileNames, matrixFileNames, meshGridFileNames, meshThirdNames, inverseMatrixFileNames;
    std::vector<RTmatrix<double>> viewMatrices;
    std::vector<double> viewAngles, meshViewAngles;
    std::vector<VdGridData<double>> registrationGrids, meshGrids;
    VdGridData<double> workGrid;
    Point2D topOrigin, topCellSize, bottomOrigin, bottomCellSize, topFactor, bottomFactor;
    uint64_t referenceIndex = 0, quarterIndex = 0, halfIndex = 0, threeQuarterIndex = 0;
    uint32_t sliceCount = 0;
    QString outputPath;
    OUTPUT_TYPE outputType = XMSH;
    TriangleMesh<double> resultMesh;

private:
    bool readNameList(const QString& path, QStringList& first, std::vector<double>& angles, QStringList& third,
                      QStringList* pInverse);
    bool readGrids(const QStringList& names, std::vector<VdGridData<double>>& grids, bool bResetValidRows);
    int runStages();
    void rebuildThroughVoxels();
    double angleDifference(size_t i, size_t j) const;
    void project(size_t k, CMatrix<char>& mask, const Point2D& origin, const Point2D& cellSize, char value) const;
};
