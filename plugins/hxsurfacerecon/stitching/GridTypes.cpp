/*
 * Turns a flat list of points into a rectangular height grid, and that grid into a triangle mesh.
 * The file reader and the array loader both replace the points, reset the shape to 0 × 0 and let
 * setGrid derive it from the order of the points. Meshing relies on that shape and on row-by-row
 * order; a 0 × 0 shape yields an empty mesh.
 */
#include "stitching/GridTypes.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <iostream>

template <>
int VdGridData<double>::setGrid()
{
    const size_t n = points.size();
    if (n < 2)
        return 0;
    const Point3D<double>& p0 = points[0];
    const Point3D<double>& p1 = points[1];
    // Only the first row is measured, by exact comparison of y, and its length must divide the
    // point count. Six points whose first three share a y give 3 columns and 2 rows.
    if (p0.x != p1.x && p0.y == p1.y) {
        size_t nRow = 1;
        while (nRow < n && points[nRow].y == p0.y)
            ++nRow;
        if (n % nRow != 0) {
            std::cerr << "non rectangular grid shape of data\n";
            return -1;
        }
        setShape(nRow, n / nRow);
        return static_cast<int>(nRow);
    }
    if (p0.x == p1.x) {
        size_t nColumn = 1;
        while (nColumn < n && points[nColumn].x == p0.x)
            ++nColumn;
        if (n % nColumn != 0) {
            std::cerr << "non rectangular grid shape of data\n";
            return -1;
        }
        setShape(n / nColumn, nColumn);
        // The new shape has to be set before this call, since rearrangeData computes its indices
        // from it.
        rearrangeData();
        return static_cast<int>(n / nColumn);
    }
    std::cerr << "data does not show a grid structure\n";
    return -1;
}

template <>
long VdGridData<double>::readFromFileCStyle(const QString& fileName)
{
    FILE* f = std::fopen(QFile::encodeName(fileName).constData(), "r");
    if (!f) {
        std::cerr << "cannot open file: " << QFile::encodeName(fileName).constData() << "\n";
        return -1;
    }
    // Six characters is the shortest "x y z" line, which bounds the count a file can hold.
    const size_t nLimit = static_cast<size_t>(QFileInfo(fileName).size() / 6 + 1);
    std::vector<Point3D<double>> read;
    // The numbers are read in single precision and kept as doubles.
    float x = 0, y = 0, z = 0;
    while (read.size() < nLimit && std::fscanf(f, "%f %f %f", &x, &y, &z) == 3)
        read.emplace_back(double(x), double(y), double(z));
    std::fclose(f);
    points.swap(read);
    setShape(0, 0);
    // The points stay and their count is returned even when no grid fits; the shape is then 0 × 0.
    if (setGrid() < 0)
        setShape(0, 0);
    return static_cast<long>(points.size());
}

template <>
long long VdGridData<double>::loadData(const double (*pPoints)[3], int32_t count)
{
    if (!pPoints || count <= 0) {
        std::cerr << "cannot load data. " << std::endl;
        return -1;
    }
    points.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = Point3D<double>(pPoints[i][0], pPoints[i][1], pPoints[i][2]);
    setShape(0, 0);
    if (setGrid() < 0)
        setShape(0, 0);
    return count;
}

template <>
void VdGridData<double>::makeTriangleMesh(std::shared_ptr<TriangleMesh<double>>& mesh, double background,
                                          double jumpLimit) const
{
    mesh.reset(new TriangleMesh<double>());
    // Maps each grid position to its vertex number; −1 marks background, which gets no vertex.
    std::vector<long long> index(points.size(), -1);
    for (size_t r = 0; r < m_nRows; ++r) {
        for (size_t c = 0; c < m_nColumns; ++c) {
            const size_t k = c + r * m_nColumns;
            if (points[k].z != background) {
                index[k] = static_cast<long long>(mesh->vertices.size());
                mesh->vertices.push_back(points[k]);
            }
        }
    }
    if (m_nRows < 2)
        return;
    auto fg = [background](double z) { return z != background; };
    for (size_t r = 0; r + 1 < m_nRows; ++r) {
        for (size_t c = 0; c + 1 < m_nColumns; ++c) {
            const double z00 = getData(c, r).z, z10 = getData(c + 1, r).z;
            const double z01 = getData(c, r + 1).z, z11 = getData(c + 1, r + 1).z;
            // Both triangles of a cell share the diagonal from (c, r) to (c + 1, r + 1), so a
            // background end or a height step at or above the limit there drops the whole cell.
            if (!fg(z00) || !fg(z11) || std::fabs(z00 - z11) >= jumpLimit)
                continue;
            const size_t i00 = static_cast<size_t>(index[c + r * m_nColumns]);
            const size_t i11 = static_cast<size_t>(index[c + 1 + (r + 1) * m_nColumns]);
            // Vertices are numbered in row order, so i00 + 1 is the right neighbour only if that
            // point is foreground. In a full 2 × 2 grid i00 is 0 and i11 is 3, which gives (0, 1,
            // 3) and (0, 3, 2).
            if (fg(z10) && std::fabs(z10 - z11) < jumpLimit && std::fabs(z00 - z10) < jumpLimit)
                mesh->addTriangle(i00, i00 + 1, i11);
            if (fg(z01) && std::fabs(z01 - z11) < jumpLimit && std::fabs(z00 - z01) < jumpLimit)
                mesh->addTriangle(i00, i11, i11 - 1);
        }
    }
}
