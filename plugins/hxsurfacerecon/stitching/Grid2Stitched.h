#pragma once

#include "stitching/Curves.h"
#include "stitching/GridTypes.h"
#include "stitching/TriangleMesh.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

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
    enum OUTPUT_TYPE { XMSH = 0, VRML = 1 };
    static constexpr double MAXSTEP = 0.1;

    grid2stitched() = default;
    virtual ~grid2stitched() = default;

    bool readTheHXGridFileNames(const QString& path);
    bool readTheHXGrids();
    bool readTheBigGridFileNames(const QString& path);
    bool readTheBigGrids();
    bool readTheMatrices();
    uint64_t setAngleIndices();

    /// Meshes the view grids, moves them by their view matrices and rebuilds one surface from
    /// horizontal cross-sections into the result mesh; 1, or −1 when there are too few slices.
    int stitch();
    static void findYminmax(const std::vector<boost::shared_ptr<TriangleMesh<double>>>& meshes, double& ymin,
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
    void project(size_t k, CMatrix<char>& mask, const Point2D& origin, const Point2D& cellSize, char value) const;
};
