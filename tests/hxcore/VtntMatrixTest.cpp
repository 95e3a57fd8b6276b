// Matrix operations: transpose, sums, rows and columns, element-wise arithmetic and products.

#include "VtntTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace VTNT;
using namespace vtnttest;

// Compares small matrix results with values worked out by hand and pins down how each operation
// refuses bad input. A bad row or column index, unequal shapes in add and a sum over an empty
// matrix raise, and messageOf gives the failed condition as text. An unknown sum dimension quietly
// gives an empty vector, while a product of unfit shapes prints a message and returns an empty
// matrix. Callers therefore can't rely on one way of detecting failure.
TEST(VtntMatrix, TransposeAbs_NonSquare_NewMatrices)
{
    const Matrix<double> a = mat<double>({{1, -2, 3}, {-4, 5, -6}});
    const Matrix<double> t = a.Transpose();
    EXPECT_EQ(rowsOf(t), (std::vector<std::vector<double>>{{1, -4}, {-2, 5}, {3, -6}}));
    EXPECT_EQ(rowsOf(a.Abs()), (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}));
    // Negative zero compares equal to 0.0f, so this doesn't tell whether the sign was dropped.
    EXPECT_EQ(rowsOf(Matrix<float>(mat<float>({{-0.0f, -1.5f}})).Abs()),
              (std::vector<std::vector<float>>{{0.0f, 1.5f}}));
    EXPECT_EQ(a[0][0], 1.0);
}

TEST(VtntMatrix, Sum_DimensionTable)
{
    const Matrix<double> a = mat<double>({{1, 2, 3}, {4, 5, 6}});
    // Dimension 0 adds down the columns, 1 + 4 = 5; dimension 1 adds along the rows, 1 + 2 + 3 =
    // 6.
    EXPECT_EQ(items<double>(a.Sum(0)), (std::vector<double>{5, 7, 9}));
    EXPECT_EQ(items<double>(a.Sum(1)), (std::vector<double>{6, 15}));
    EXPECT_EQ(a.Sum(2).dim(), 0);
    EXPECT_EQ(a.Sum(-1).dim(), 0);
    EXPECT_EQ(items<float>(mat<float>({{1.5f, 2.5f}}).Sum(1)), (std::vector<float>{4.0f}));
    EXPECT_EQ(messageOf([] { Matrix<double>().Sum(0); }), "M > 0 && N > 0");
}

TEST(VtntMatrix, RowCol_IndexTable_CopyOrRaise)
{
    Matrix<double> a = mat<double>({{1, 2, 3}, {4, 5, 6}});
    RowVector<double> r = a.row(1);
    ColumnVector<double> c = a.col(2);
    EXPECT_EQ(items<double>(r), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(items<double>(c), (std::vector<double>{3, 6}));
    r[0] = 0.0;
    // A row is a copy, so writing to r leaves the matrix alone, unlike a subarray view.
    EXPECT_EQ(a[1][0], 4.0);

    // The nearest bad indices on either side of two rows; the columns below use 3 in the same way.
    for (Subscript i : {-1, 2})
        EXPECT_EQ(messageOf([&] { a.row(i); }), "_i >= 0 && _i < this->num_rows()") << i;
    for (Subscript i : {-1, 3})
        EXPECT_EQ(messageOf([&] { a.col(i); }), "i >= 0 && i < this->num_cols()") << i;
}

TEST(VtntMatrix, ScalarArithmetic_Table)
{
    const Matrix<double> a = mat<double>({{1, 2}, {3, 4}});
    EXPECT_EQ(rowsOf(a - 1.0), (std::vector<std::vector<double>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(rowsOf(a + 1.0), (std::vector<std::vector<double>>{{2, 3}, {4, 5}}));
    EXPECT_EQ(rowsOf(mult(2.0, a)), (std::vector<std::vector<double>>{{2, 4}, {6, 8}}));
    EXPECT_EQ(rowsOf(divide(a, 4.0)), (std::vector<std::vector<double>>{{0.25, 0.5}, {0.75, 1}}));
}

TEST(VtntMatrix, Add_SizeTable_SumOrRaise)
{
    const Matrix<double> a = mat<double>({{1, 2}, {3, 4}});
    EXPECT_EQ(rowsOf(add(a, a)), (std::vector<std::vector<double>>{{2, 4}, {6, 8}}));
    EXPECT_EQ(messageOf([&] { add(a, Matrix<double>(3, 2)); }), "M == B.num_rows()");
    // The row counts agree here, so the check on columns is the one that raises.
    EXPECT_EQ(messageOf([&] { add(a, Matrix<double>(2, 3)); }), "N == B.num_cols()");
}

TEST(VtntMatrix, Mult_NonSquare_ProductOrEmptyWithMessage)
{
    const Matrix<double> a = mat<double>({{1, 2, 3}, {0, -1, 4}});
    const Matrix<double> b = mat<double>({{2, 0}, {1, 1}, {0, 3}});
    // First row: 1 * 2 + 2 * 1 + 3 * 0 = 4 and 1 * 0 + 2 * 1 + 3 * 3 = 11.
    EXPECT_EQ(rowsOf(mult(a, b)), (std::vector<std::vector<double>>{{4, 11}, {-1, 11}}));

    // The mismatch is reported on standard output, so capturing must start before the call. A 2 by
    // 3 matrix can't multiply itself, as 3 columns meet 2 rows.
    testing::internal::CaptureStdout();
    const Matrix<double> bad = mult(a, a);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "size mismatch\n");
    EXPECT_EQ(bad.num_rows(), 0);
    EXPECT_EQ(bad.num_cols(), 0);
}

TEST(VtntMatrix, OuterProduct_ColumnTimesRow_Matrix)
{
    ColumnVector<double> c(2);
    c[0] = 1;
    c[1] = -2;
    RowVector<double> r(3);
    r[0] = 3;
    r[1] = 0;
    r[2] = 0.5;
    // The column and row types select the outer product: m[1][2] = -2 * 0.5 = -1. Converted to
    // plain vectors, the same operator works per element.
    const Matrix<double> m = c * r;
    EXPECT_EQ(rowsOf(m), (std::vector<std::vector<double>>{{3, 0, 0.5}, {-6, 0, -1}}));
    // Two plain vectors still multiply element by element.
    const Vector<double> elementWise = Vector<double>(c) * Vector<double>(c);
    EXPECT_EQ(items<double>(elementWise), (std::vector<double>{1, 4}));
}
