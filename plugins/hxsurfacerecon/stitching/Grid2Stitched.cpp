/*
 * Loads the lists, grids and matrices of the views, builds the silhouette masks of the upper and
 * the lower half, and rebuilds one surface from the view meshes. The masks, the move from 270 to
 * 90 degrees and stitch carry points through the shared viewMatrices. setAngleIndices has to run
 * once registrationGrids is filled and before a mask is built, because its indices decide which
 * views belong to which half. A mask passes from copyAndDilate through project to performClosing.
 */
#include "stitching/Grid2Stitched.h"

#include "stitching/CombineLines.h"
#include "stitching/ConnectLayers.h"
#include "stitching/Slice.h"

#include <QFile>
#include <QFileInfo>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iostream>
#include <locale>

// Each pass takes one name, angle and matrix name, separated by white space, so a name cannot
// contain blanks. A list that ends right after an angle leaves one angle more than matrix names
// and gives false, as does an empty file.
bool grid2stitched::readNameList(const QString& path, QStringList& first, std::vector<double>& angles,
                                 QStringList& third, QStringList* pInverse)
{
    std::ifstream in(QFile::encodeName(path).constData());
    if (!in.is_open())
        return false;
    // The classic locale keeps the dot as decimal separator, whatever global locale the host
    // program has set.
    in.imbue(std::locale::classic());
    first.clear();
    third.clear();
    angles.clear();
    if (pInverse)
        pInverse->clear();
    for (;;) {
        std::string name;
        if (!(in >> name))
            break;
        first << QString::fromLocal8Bit(name.c_str());
        double angle = 0.0;
        if (!(in >> angle))
            break;
        angles.push_back(angle);
        std::string matrix;
        if (!(in >> matrix))
            break;
        third << QString::fromLocal8Bit(matrix.c_str());
        if (pInverse)
            *pInverse << QStringLiteral("inv") + QString::fromLocal8Bit(matrix.c_str());
    }
    return !third.isEmpty() && static_cast<size_t>(third.size()) == angles.size();
}

bool grid2stitched::readTheHXGridFileNames(const QString& path)
{
    return readNameList(path, gridFileNames, viewAngles, matrixFileNames, &inverseMatrixFileNames);
}

bool grid2stitched::readTheBigGridFileNames(const QString& path)
{
    return readNameList(path, meshGridFileNames, meshViewAngles, meshThirdNames, nullptr);
}

// A failed read returns at once and leaves the earlier grids loaded, so after false the vector is
// only partly filled.
bool grid2stitched::readGrids(const QStringList& names, std::vector<VdGridData<double>>& grids, bool bResetValidRows)
{
    grids.assign(static_cast<size_t>(names.size()), VdGridData<double>());
    for (int i = 0; i < names.size(); ++i) {
        if (grids[static_cast<size_t>(i)].readFromFileCStyle(names[i]) <= 0) {
            std::cout << "encounter problem while reading file: " << QFile::encodeName(names[i]).constData() << "\n";
            return false;
        }
        if (bResetValidRows) {
            grids[static_cast<size_t>(i)].rowFractionStart = 0.0;
            grids[static_cast<size_t>(i)].rowFractionEnd = 1.0;
        }
    }
    return true;
}

bool grid2stitched::readTheHXGrids()
{
    return readGrids(gridFileNames, registrationGrids, true);
}

bool grid2stitched::readTheBigGrids()
{
    return readGrids(meshGridFileNames, meshGrids, false);
}

bool grid2stitched::readTheMatrices()
{
    viewMatrices.assign(static_cast<size_t>(matrixFileNames.size()), RTmatrix<double>::identity());
    for (int i = 0; i < matrixFileNames.size(); ++i) {
        const QString& name = matrixFileNames[i];
        // A view without a matrix file keeps the identity from above, so matrix indices stay
        // aligned with the names.
        if (name.isEmpty() || name == QLatin1String("none"))
            continue;
        std::ifstream in(QFile::encodeName(name).constData());
        if (!in.is_open()) {
            std::cout << "cannot read " << QFile::encodeName(name).constData() << "\n";
            return false;
        }
        in.imbue(std::locale::classic());
        RTmatrix<double>& m = viewMatrices[static_cast<size_t>(i)];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                in >> m.a[r][c];
    }
    return true;
}

// Integer division picks the main views: 8 views give 0, 2, 4 and 6, while 6 views give 0, 1, 3
// and 4.
uint64_t grid2stitched::setAngleIndices()
{
    const uint64_t n = registrationGrids.size();
    referenceIndex = 0;
    quarterIndex = n / 4;
    halfIndex = n / 2;
    threeQuarterIndex = halfIndex + quarterIndex;
    return halfIndex;
}

void grid2stitched::findYminmax(const std::vector<std::shared_ptr<TriangleMesh<double>>>& meshes, double& ymin,
                                double& ymax)
{
    // Without a single vertex the limits stay inverted, ymin above ymax, which stitch takes as
    // nothing to slice.
    ymin = DBL_MAX;
    ymax = -DBL_MAX;
    for (const auto& mesh : meshes) {
        if (!mesh)
            continue;
        for (const auto& v : mesh->vertices) {
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
    }
}

int grid2stitched::stitch()
{
    std::vector<std::shared_ptr<TriangleMesh<double>>> meshes(meshGrids.size());
    for (size_t i = 0; i < meshGrids.size(); ++i) {
        meshGrids[i].makeTriangleMesh(meshes[i], 0.0, 5.0);
        // All meshes are cut by the same horizontal planes, so each has to be in the common frame
        // before slicing.
        if (i < viewMatrices.size() && !viewMatrices[i].isIdentity())
            for (auto& p : meshes[i]->vertices)
                viewMatrices[i].RotateAndTranslatePoint(p);
        // Released as soon as its mesh is built.
        meshGrids[i].points = std::vector<Point3D<double>>();
        // The shape goes to zero together with the points, so that it does not describe data that
        // is gone. Another call of stitch needs the mesh grids loaded again.
        meshGrids[i].setShape(0, 0);
    }
    std::cout << "\t finding y min and max and initialize allCurves\n";
    double ymin = 0.0, ymax = 0.0;
    findYminmax(meshes, ymin, ymax);
    // Meshes without points have no extent to slice.
    const double span = ymax - ymin;
    // The range is tested before the cast because converting a double that does not fit into
    // uint32_t is undefined. Inverted limits give 0 and end below.
    const uint32_t n = (ymin <= ymax && span < 4294967295.0) ? static_cast<uint32_t>(span) : 0;
    if (n <= 1) {
        std::cout << "\t The determined number of slices for mesh stitching is invalid.\n";
        return -1;
    }
    // Rounds down to a multiple of ten: a height of 183.7 gives n = 183 and 180 slices at a
    // spacing of 1.0.
    sliceCount = n / 10 * 10;
    AllTheCurves curves(ymin, 1.0, sliceCount);
    std::cout << "\t slicing the meshes\n";
    for (size_t i = 0; i < meshes.size(); ++i)
        Slice::slice(meshes[i], curves, ymin, 1.0, sliceCount, i);
    std::cout << "\t\tremoving unused meshes from memory and initialize another allCurves\n";
    // Only the curves are needed from here on, so the meshes go before the second set of curves is
    // allocated, which lowers the memory peak.
    meshes.clear();
    AllTheCurves combined(ymin, 1.0, sliceCount);
    std::cout << "\t combining curves\n";
    CombineLines().combine(curves, combined);
    std::cout << "\tconnecting layers using triangle strips and fans\n";
    if (combined.getNumOfSlices() < 2) {
        std::cout << "\t Invalid number of slices. Unable to connect layers during stitching.\n";
        return -1;
    }
    CurvesWithTriStripFan stack(&combined);
    ConnectLayers().connectAll(stack);
    std::cout << "\t making triangles out of TSF\n";
    stack.makeTriangleMesh(resultMesh);
    return 1;
}

// No dilation happens here: each foreground point sets a single seed cell in a mask refined by
// whole factors, and performClosing later fills the gaps between the seeds. Cell size and origin
// go back to the caller so that project can map other views onto the same mask.
void grid2stitched::copyAndDilate(const VdGridData<double>& grid, CMatrix<char>& mask, Point2D& cellSize,
                                  Point2D& origin, Point2D& factor) const
{
    const size_t nC = grid.columns(), nR = grid.rows();
    if (nC < 2 || nR < 2 || grid.count() < nC * nR)
        return; // no spacing to derive: the mask keeps its shape
    // The spacing comes from the corner points, which relies on row-by-row storage and on x and y
    // growing with the index.
    const double dx = (grid.points[nC - 1].x - grid.points[0].x) / static_cast<double>(nC - 1);
    const double dy = (grid.points[grid.count() - 1].y - grid.points[0].y) / static_cast<double>(nR - 1);
    // With MAXSTEP at 0.1, a spacing of 0.25 gives ceil(2.5) = 3 and cells of about 0.083, so grid
    // column 4 lands in mask column 12.
    const double fx = std::ceil(dx / MAXSTEP), fy = std::ceil(dy / MAXSTEP);
    const uint32_t ux = static_cast<uint32_t>(fx), uy = static_cast<uint32_t>(fy);
    // The size is given with rows first, whereas at() takes the column first.
    mask.resize(static_cast<uint32_t>(nR) * uy, static_cast<uint32_t>(nC) * ux);
    mask.setall(0);
    for (size_t r = 0; r < nR; ++r)
        for (size_t c = 0; c < nC; ++c)
            if (grid.getData(c, r).z != 0)
                mask.at(static_cast<uint32_t>(c) * ux, static_cast<uint32_t>(r) * uy) = static_cast<char>(255);
    cellSize = Point2D(dx / fx, dy / fy);
    origin = Point2D(grid.points[0].x, grid.points[0].y);
    factor = Point2D(fx, fy);
}

void grid2stitched::project(size_t k, CMatrix<char>& mask, const Point2D& origin, const Point2D& cellSize,
                            char value) const
{
    if (k >= registrationGrids.size() || k >= viewMatrices.size())
        return;
    const double nC = mask.xdim(), nR = mask.ydim();
    // The loop variable is a copy, so the transform leaves the stored registration grid untouched.
    for (Point3D<double> p : registrationGrids[k].points) {
        if (p.z == 0)
            continue;
        viewMatrices[k].RotateAndTranslatePoint(p);
        const double u = (p.x - origin.x) / cellSize.x, v = (p.y - origin.y) / cellSize.y;
        // A point between cells marks all its neighbours: u = 2.3 and v = 5 set columns 2 and 3 of
        // row 5. If one neighbour falls outside the mask, the whole point is dropped.
        const double u0 = std::floor(u), u1 = std::ceil(u), v0 = std::floor(v), v1 = std::ceil(v);
        if (u0 < 0 || u1 >= nC || v0 < 0 || v1 >= nR)
            continue;
        for (double uu : {u0, u1})
            for (double vv : {v0, v1})
                mask.at(static_cast<uint32_t>(uu), static_cast<uint32_t>(vv)) = value;
    }
}

void grid2stitched::transformAndProject(size_t k, CMatrix<char>& mask) const
{
    project(k, mask, topOrigin, topCellSize, static_cast<char>(255));
}

// Closing and averaging test cells only against zero, so the value 1 counts the same as the 255 of
// the upper views.
void grid2stitched::transformBottomPartsAndProject(size_t k, CMatrix<char>& mask) const
{
    project(k, mask, bottomOrigin, bottomCellSize, 1);
}

// copyAndDilate comes first because it sets the mask size, cell size and origin that the
// projections use. With 8 views the upper half consists of 0, 1, 2, 6 and 7, both side views
// included.
void grid2stitched::makeTopGrid(CMatrix<char>& mask)
{
    const size_t n = registrationGrids.size();
    if (referenceIndex >= n)
        return;
    copyAndDilate(registrationGrids[referenceIndex], mask, topCellSize, topOrigin, topFactor);
    for (size_t k = 1; k <= quarterIndex; ++k)
        transformAndProject(k, mask);
    for (size_t k = threeQuarterIndex; k < n; ++k)
        transformAndProject(k, mask);
    performClosing(mask, topFactor);
}

// Works in the frame of the view at halfIndex, to which the lower matrices still refer when
// calculateBottomToTopShift asks for this mask. With 8 views it takes 4, 5 and 3.
void grid2stitched::makeBottomGrid(CMatrix<char>& mask)
{
    if (halfIndex >= registrationGrids.size())
        return;
    copyAndDilate(registrationGrids[halfIndex], mask, bottomCellSize, bottomOrigin, bottomFactor);
    for (size_t k = halfIndex; k < threeQuarterIndex; ++k)
        transformBottomPartsAndProject(k, mask);
    for (size_t k = quarterIndex + 1; k < halfIndex; ++k)
        transformBottomPartsAndProject(k, mask);
    performClosing(mask, bottomFactor);
}

// Grows the marked cells by a box reaching factor − 1 cells to each side, then shrinks them by the
// same box. Along a row with factor 3, seeds at columns 6 and 9 grow to 4..11 and shrink to a
// solid 6..9, while a lone seed at 6 ends as 6 again.
void grid2stitched::performClosing(CMatrix<char>& mask, const Point2D& factor)
{
    const long fx = static_cast<long>(factor.x), fy = static_cast<long>(factor.y);
    const long nC = mask.xdim(), nR = mask.ydim();
    if (nC == 0 || nR == 0 || fx < 1 || fy < 1)
        return;
    CMatrix<char> temp(mask.ydim(), mask.xdim());
    temp.setall(0);
    // Signed arithmetic lets the lower bound drop below zero before it is clamped to the mask.
    auto box = [&](long c, long r, auto fn) {
        for (long y = std::max(0L, r - fy + 1); y <= std::min(nR - 1, r + fy - 1); ++y)
            for (long x = std::max(0L, c - fx + 1); x <= std::min(nC - 1, c + fx - 1); ++x)
                fn(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    for (long r = fy - 1; r <= nR - fy; ++r)
        for (long c = fx - 1; c <= nC - fx; ++c)
            if (mask.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r)) != 0)
                box(c, r, [&](uint32_t x, uint32_t y) { temp.at(x, y) = static_cast<char>(255); });
    for (long r = fy - 1; r <= nR - fy; ++r)
        for (long c = fx - 1; c <= nC - fx; ++c)
            mask.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r)) =
                temp.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r));
    // Reads temp and clears mask, so a cell cleared here does not spread the shrinking any
    // further.
    for (long r = fy - 1; r <= nR - fy; ++r)
        for (long c = fx - 1; c <= nC - fx; ++c)
            if (temp.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r)) == 0)
                box(c, r, [&](uint32_t x, uint32_t y) { mask.at(x, y) = 0; });
}

// Averages cell indices, which the caller still has to scale and offset. An empty mask yields
// DBL_MAX in both coordinates, because 0 would be a valid index.
Point2D grid2stitched::getAverageXYPosition(const CMatrix<char>& mask)
{
    double sx = 0.0, sy = 0.0;
    size_t n = 0;
    for (uint32_t y = 0; y < mask.ydim(); ++y)
        for (uint32_t x = 0; x < mask.xdim(); ++x)
            if (mask.at(x, y) != 0) {
                sx += x;
                sy += y;
                ++n;
            }
    const Point2D ave = n == 0 ? Point2D(DBL_MAX, DBL_MAX)
                               : Point2D(sx / static_cast<double>(n), sy / static_cast<double>(n));
    std::cout << "\nnumof counted Pts : " << n << "\nxdim: " << mask.xdim() << "\nydim: " << mask.ydim()
              << "\nave index : " << ave.x << "\t " << ave.y;
    return ave;
}

void grid2stitched::saveGridToRawFile(const CMatrix<char>& mask, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::cout << "\nproblem in opening " << QFile::encodeName(path).constData() << " for writing!\n";
        return;
    }
    // One byte per cell without a header, so a reader has to know the dimensions.
    file.write(mask.data(), static_cast<qint64>(mask.xdim()) * mask.ydim());
}

void grid2stitched::transformGrid270to90position(VdGridData<double>& grid) const
{
    if (quarterIndex >= viewMatrices.size() || threeQuarterIndex >= viewMatrices.size())
        return;
    // Read from right to left: out of the 270-degree view into the common frame, then into the
    // 90-degree view.
    const RTmatrix<double> M = viewMatrices[quarterIndex].inverse() * viewMatrices[threeQuarterIndex];
    std::cout << "\nrtm from 270 to 90 for making ref 270 grid\n" << M;
    for (auto& p : grid.points) {
        const double z = p.z;
        M.RotateAndTranslatePoint(p);
        // A z of 0 marks background; the transform would turn it into an ordinary depth, so the
        // marker is restored.
        if (z == 0)
            p.z = 0;
    }
}
