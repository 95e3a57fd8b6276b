#pragma once

#include "stitching/TriangleMesh.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

/// \brief A rigid transform [R | t] of twelve numbers, rows r00 r01 r02 t0 … r20 r21 r22 t2.
template <typename T>
class RTmatrix
{
public:
    RTmatrix() = default;
    virtual ~RTmatrix() = default;
    RTmatrix(const RTmatrix&) = default;
    RTmatrix& operator=(const RTmatrix&) = default;

    static RTmatrix identity()
    {
        RTmatrix m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m.a[r][c] = (r == c) ? T(1) : T(0);
        return m;
    }

    /// this ← B ∘ this: first this transform, then B.
    void transformThisMatrixWith(const RTmatrix& b)
    {
        RTmatrix out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                out.a[r][c] = b.a[r][0] * a[0][c] + b.a[r][1] * a[1][c] + b.a[r][2] * a[2][c];
            out.a[r][3] = b.a[r][0] * a[0][3] + b.a[r][1] * a[1][3] + b.a[r][2] * a[2][3] + b.a[r][3];
        }
        *this = out;
    }

    /// [Rᵀ | −Rᵀ t].
    RTmatrix inverse() const
    {
        RTmatrix out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                out.a[r][c] = a[c][r];
            out.a[r][3] = -(a[0][r] * a[0][3] + a[1][r] * a[1][3] + a[2][r] * a[2][3]);
        }
        return out;
    }

    bool isIdentity() const
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if (a[r][c] != ((r == c) ? T(1) : T(0)))
                    return false;
        return true;
    }

    void RotateAndTranslatePoint(Point3D<T>& p) const
    {
        const T x = a[0][0] * p.x + a[0][1] * p.y + a[0][2] * p.z + a[0][3];
        const T y = a[1][0] * p.x + a[1][1] * p.y + a[1][2] * p.z + a[1][3];
        const T z = a[2][0] * p.x + a[2][1] * p.y + a[2][2] * p.z + a[2][3];
        p.x = x;
        p.y = y;
        p.z = z;
    }

    /// X ∘ Y: Y first, then X.
    friend RTmatrix operator*(const RTmatrix& x, const RTmatrix& y)
    {
        RTmatrix out = y;
        out.transformThisMatrixWith(x);
        return out;
    }

    T a[3][4] = {};
};

template <typename T>
std::ostream& operator<<(std::ostream& os, const RTmatrix<T>& m)
{
    for (int r = 0; r < 3; ++r)
        os << m.a[r][0] << "\t" << m.a[r][1] << "\t" << m.a[r][2] << "\t" << m.a[r][3] << "\n";
    return os << "0.0\t0.0\t0.0\t1.0\n";
}

/// \brief A small row-major matrix used as a mask; the cell at column x and row y is x + y × columns.
///
/// Its cells start undefined: every user fills it (`setall`) before reading. The cells are kept
/// in a plain array, so a matrix of bool holds real bool cells.
template <typename T>
class CMatrix
{
public:
    CMatrix() = default;
    CMatrix(uint32_t dy, uint32_t dx)
    {
        Q_ASSERT_X(dy > 0 && dx > 0, "CMatrix", "dy > 0 && dx > 0");
        resize(dy, dx);
    }
    CMatrix(const CMatrix& other) { *this = other; }
    CMatrix& operator=(const CMatrix& other)
    {
        if (this != &other) {
            resize(other.m_dy, other.m_dx);
            std::copy(other.m_data.get(), other.m_data.get() + size(), m_data.get());
        }
        return *this;
    }
    virtual ~CMatrix() = default;

    /// Discards the cells and allocates new ones (all T()).
    void resize(uint32_t dy, uint32_t dx)
    {
        m_dy = dy;
        m_dx = dx;
        m_data.reset(new T[size()]());
    }
    void setall(T value) { std::fill(m_data.get(), m_data.get() + size(), value); }
    uint32_t xdim() const { return m_dx; }
    uint32_t ydim() const { return m_dy; }

    T& at(uint32_t x, uint32_t i)
    {
        Q_ASSERT_X(i < m_dy, "CMatrix", "i < m_dy");
        return m_data[x + static_cast<size_t>(i) * m_dx];
    }
    T at(uint32_t x, uint32_t i) const
    {
        Q_ASSERT_X(i < m_dy, "CMatrix", "i < m_dy");
        return m_data[x + static_cast<size_t>(i) * m_dx];
    }
    const T* data() const { return m_data.get(); }

private:
    size_t size() const { return static_cast<size_t>(m_dy) * m_dx; }

    uint32_t m_dx = 0;
    uint32_t m_dy = 0;
    std::unique_ptr<T[]> m_data;
};

/// \brief The height grid of one view: surface points in the view's frame, z = 0 is background.
template <typename T>
class VdGridData
{
public:
    VdGridData() = default;
    virtual ~VdGridData() = default;
    VdGridData(const VdGridData&) = default;
    VdGridData& operator=(const VdGridData&) = default;

    size_t count() const { return points.size(); }
    size_t columns() const { return m_nColumns; }
    size_t rows() const { return m_nRows; }
    void setShape(size_t nColumns, size_t nRows)
    {
        m_nColumns = nColumns;
        m_nRows = nRows;
    }

    void resizeData(size_t n)
    {
        if (n != points.size())
            points.assign(n, Point3D<T>(0, 0, 0));
    }

    /// Reorders a grid stored column by column (y fastest) into row-by-row order.
    void rearrangeData()
    {
        std::vector<Point3D<T>> out(points.size());
        for (size_t c = 0; c < m_nColumns; ++c)
            for (size_t r = 0; r < m_nRows; ++r)
                out[c + r * m_nColumns] = points[r + c * m_nRows];
        points.swap(out);
    }

    Point3D<T>& dataAt(size_t x, size_t y)
    {
        Q_ASSERT_X(x < m_nColumns && y < m_nRows, "VdGridData", "x < xSize && y < ySize");
        return points[x + y * m_nColumns];
    }
    const Point3D<T>& getData(size_t x, size_t y) const
    {
        Q_ASSERT_X(x < m_nColumns && y < m_nRows, "VdGridData", "x < xSize && y < ySize");
        return points[x + y * m_nColumns];
    }
    void makeThisPointPartOfBackground(size_t x, size_t y) { dataAt(x, y).z = 0; }

    /// Derives the grid shape from the point order (row by row, or column by column, which is
    /// then reordered); the row length, 0 for fewer than two points, or −1 with a line on standard
    /// error when no rectangular shape fits.
    int setGrid();
    /// Reads "x y z" triples until the end of the file; the point count, or −1.
    long readFromFileCStyle(const QString& fileName);
    /// Takes \a count points of three numbers (x, y, z) and derives the grid shape; the count, or
    /// −1 with a line on standard error when there are no points.
    long long loadData(const double (*pPoints)[3], int32_t count);
    /// The mean of the points whose z differs from \a background; (0, 0, 0) when there are none.
    Point3D<T> getCenterPoint(T background) const
    {
        Point3D<T> centre(0, 0, 0);
        size_t n = 0;
        for (const Point3D<T>& p : points) {
            if (p.z == background)
                continue;
            centre.x += p.x;
            centre.y += p.y;
            centre.z += p.z;
            ++n;
        }
        if (n > 0) {
            centre.x /= static_cast<T>(n);
            centre.y /= static_cast<T>(n);
            centre.z /= static_cast<T>(n);
        }
        return centre;
    }

    /// Meshes the grid: non-background points become vertices in row order, and every grid cell
    /// whose corners are foreground and closer than the jump limit in height gives its triangles.
    void makeTriangleMesh(std::shared_ptr<TriangleMesh<T>>& mesh, T background, T jumpLimit) const;

    std::vector<Point3D<T>> points;
    double rowFractionStart = 0.0;
    double rowFractionEnd = 1.0;

private:
    size_t m_nColumns = 0;
    size_t m_nRows = 0;
};

// The stitching works in double precision; these members are defined for it alone.
template <>
int VdGridData<double>::setGrid();
template <>
long VdGridData<double>::readFromFileCStyle(const QString& fileName);
template <>
long long VdGridData<double>::loadData(const double (*pPoints)[3], int32_t count);
template <>
void VdGridData<double>::makeTriangleMesh(std::shared_ptr<TriangleMesh<double>>& mesh, double background,
                                          double jumpLimit) const;
