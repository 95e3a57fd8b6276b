// Shared storage of the numeric arrays: sharing versus copy, views, resizing and release.

#include "hxcore/numeric/vtnt_matrix.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

using namespace VTNT;

namespace {

// Exercises who owns the storage behind the numeric arrays. Copy construction and assignment add a
// holder to one block and raise ref_count, copy() makes a separate block, and Reset moves one
// holder to new storage while the others keep the old values. A subarray is a view, so writes
// through it reach the parent. Empty shapes hold no block at all. The helper fills element [i][j]
// with 10 * i + j, so a value names its own position: 21 can only come from row 2, column 1.
Array2D<double> counting3x3()
{
    Array2D<double> a(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = 10 * i + j;
    return a;
}

} // namespace

TEST(VtntArray1D, Construct_LengthTable_ZeroFilledOrEmpty)
{
    struct Case { Subscript n; Subscript expected; };
    // A negative length counts as empty instead of raising, so -5 and 0 give the same array.
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{3, 3}}) {
        Array1D<double> a(c.n);
        EXPECT_EQ(a.dim(), c.expected) << c.n;
        EXPECT_EQ(a.size(), c.expected);
        EXPECT_EQ(a.length(), c.expected);
        // An empty array has no buffer to count, hence a null pointer and a count of 0 rather than
        // 1.
        if (c.expected == 0) {
            EXPECT_EQ(a.data(), nullptr);
            EXPECT_EQ(a.ref_count(), 0);
        }
        for (Subscript i = 0; i < a.dim(); ++i)
            EXPECT_EQ(a[i], 0.0);
    }
    // Zero filling has to work for pointer elements too, where it means null.
    Array1D<int*> pointers(2);
    EXPECT_EQ(pointers[0], nullptr);
    EXPECT_EQ(pointers[1], nullptr);
    Array1D<long> filled(3, 7L);
    EXPECT_EQ(filled[2], 7L);
}

TEST(VtntArray1D, Assign_SharesStorage_CopyDoesNot)
{
    Array1D<double> b(3, 1.0);
    Array1D<double> a;
    a = b;
    EXPECT_EQ(b.ref_count(), 2);
    a[0] = 5.0;
    EXPECT_EQ(b[0], 5.0);

    // Assigning the copy gives up a's share of b, so b's count falls from 2 to 1 and the next
    // write no longer reaches b.
    a = b.copy();
    EXPECT_EQ(b.ref_count(), 1);
    a[1] = 9.0;
    EXPECT_EQ(b[1], 1.0);

    Array1D<double> c(b);
    // alias names c itself, so both calls below have c as source and target. The count must stay
    // at 2, for b and c; a holds its own block by now.
    Array1D<double>& alias = c;
    c.ref(alias); // self-reference changes nothing
    c = alias;
    EXPECT_EQ(b.ref_count(), 2);
}

TEST(VtntArray1D, Reset_SharedBuffer_OtherKeepsOldValues)
{
    Array1D<double> other(3, 2.0);
    Array1D<double> a = other;
    // The buffer is shared with other, so a must get new zeroed storage; resizing in place would
    // change what other reads.
    a.Reset(4);
    EXPECT_EQ(a.dim(), 4);
    for (Subscript i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], 0.0);
    EXPECT_EQ(other.dim(), 3);
    EXPECT_EQ(other[0], 2.0);
    EXPECT_EQ(other.ref_count(), 1);
}

TEST(VtntArray1D, Release_LastOfSeveralSharers_FreesOnce)
{
    // Heap objects let the test choose the order of destruction. The array that allocated the
    // block goes first, and the block must outlive it.
    Array1D<double>* first = new Array1D<double>(4, 1.0);
    Array1D<double>* second = new Array1D<double>(*first);
    Array1D<double> third = *second;
    EXPECT_EQ(third.ref_count(), 3);
    delete first;
    EXPECT_EQ(third.ref_count(), 2);
    delete second;
    EXPECT_EQ(third.ref_count(), 1);
    EXPECT_EQ(third[3], 1.0); // still readable; freed with third under the address sanitizer
}

TEST(VtntArray1D, Subarray_RangeTable_ViewOrEmpty)
{
    Array1D<double> v(5);
    for (int i = 0; i < 5; ++i)
        v[i] = i;
    struct Case { Subscript i0, i1, length; };
    // Both bounds are inclusive, so 1..3 has three elements. The last three cases are a reversed
    // range, an end one past the last index 4, and a negative start.
    for (const Case& c : {Case{1, 3, 3}, Case{0, 4, 5}, Case{4, 4, 1}, Case{2, 1, 0}, Case{0, 5, 0},
                          Case{-1, 2, 0}}) {
        Array1D<double> view = v.subarray(c.i0, c.i1);
        EXPECT_EQ(view.dim(), c.length) << c.i0 << ".." << c.i1;
        // An empty view has no element 0 to read.
        if (c.length > 0) {
            EXPECT_EQ(view[0], static_cast<double>(c.i0));
        }
    }
    Array1D<double> view = v.subarray(1, 3);
    view[0] = 42.0;
    EXPECT_EQ(v[1], 42.0);
    // The views made in the loop are already gone, so only v and view hold the buffer.
    EXPECT_EQ(v.ref_count(), 2);
}

TEST(VtntArray2D, Construct_ZeroDimension_IsZeroByZero)
{
    // One dimension of zero or less makes both zero: {0, 4} becomes 0 by 0, not 0 by 4.
    for (auto size : {std::pair<Subscript, Subscript>{0, 4}, {4, 0}, {-1, 3}}) {
        Array2D<double> a(size.first, size.second);
        EXPECT_EQ(a.num_rows(), 0);
        EXPECT_EQ(a.num_cols(), 0);
        EXPECT_EQ(a.data(), nullptr);
    }
    Array2D<float> filled(2, 3, 1.5f);
    EXPECT_EQ(filled.dim1(), 2);
    EXPECT_EQ(filled.dim2(), 3);
    EXPECT_EQ(filled[1][2], 1.5f);
    // Row 1, column 2 lies at 1 * 3 + 2 = 5.
    EXPECT_EQ(filled.data()[5], 1.5f); // row-major block
}

TEST(VtntArray2D, Assign_SharesBlockAndRows_CopyIsIndependent)
{
    Array2D<double> a = counting3x3();
    Array2D<double> b;
    b = a;
    b[2][1] = -1.0;
    EXPECT_EQ(a[2][1], -1.0);
    Array2D<double> c = a.copy();
    c[0][0] = 99.0;
    EXPECT_EQ(a[0][0], 0.0);
    EXPECT_TRUE(c.is_contiguous());
}

TEST(VtntArray2D, Subarray_Rows1To2Cols0To1_SharesParent)
{
    Array2D<double> parent = counting3x3();
    // The arguments are first and last row, then first and last column, all inclusive.
    Array2D<double> view = parent.subarray(1, 2, 0, 1);
    ASSERT_EQ(view.num_rows(), 2);
    ASSERT_EQ(view.num_cols(), 2);
    EXPECT_EQ(view[0][0], parent[1][0]);
    EXPECT_EQ(view[1][1], parent[2][1]);
    view[0][0] = 77.0;
    EXPECT_EQ(parent[1][0], 77.0);
    // The view's rows are two wide but still lie three elements apart in the parent, so there is a
    // gap between them.
    EXPECT_FALSE(view.is_contiguous());

    Array2D<double> packed = view.copy();
    EXPECT_TRUE(packed.is_contiguous());
    // View element [1][1] is parent element [2][1], hence 21. The copy packs the rows together but
    // keeps the values.
    EXPECT_EQ(packed[1][1], 21.0);
}

TEST(VtntArray2D, Subarray_OutOfRangeTable_Empty)
{
    Array2D<double> parent = counting3x3();
    struct Case { Subscript i0, i1, j0, j1; };
    // In order: reversed rows, reversed columns, row 3 of a 3 by 3 parent, column 3, a negative
    // row and a negative column.
    for (const Case& c : {Case{2, 1, 0, 1}, Case{0, 1, 2, 1}, Case{0, 3, 0, 1}, Case{0, 1, 0, 3},
                          Case{-1, 1, 0, 1}, Case{0, 1, -2, 1}}) {
        Array2D<double> view = parent.subarray(c.i0, c.i1, c.j0, c.j1);
        EXPECT_EQ(view.num_rows(), 0) << c.i0 << ' ' << c.i1 << ' ' << c.j0 << ' ' << c.j1;
        EXPECT_EQ(view.num_cols(), 0);
    }
}

TEST(VtntArray2D, Reset_Shared_OtherKeepsValues)
{
    Matrix<double> a(counting3x3());
    Matrix<double> other = a;
    a.Reset(2, 5);
    EXPECT_EQ(a.num_rows(), 2);
    EXPECT_EQ(a.num_cols(), 5);
    EXPECT_EQ(a[1][4], 0.0);
    EXPECT_EQ(other[2][2], 22.0);
    EXPECT_EQ(other.ref_count(), 1);
}

TEST(VtntArray2D, LargeBlocks_ZeroFilledSharedCopiedAndReleasedLikeSmallOnes)
{
    // Either side of the size from which blocks of plain elements go to huge pages, and a block of
    // elements with a constructor of its own, which never does: each is made, shared, copied and
    // released by its last holder (the sanitizer build checks that every block is freed the way
    // it was allocated).
    struct Case { Subscript rows; Subscript cols; };
    // With 8-byte doubles, 4096 x 127 is 4,161,536 bytes and 4096 x 128 is 4,194,304. The other
    // two shapes are many short rows and a few very long ones.
    for (const Case& c : {Case{4096, 127}, Case{4096, 128}, Case{262144, 20}, Case{3, 1 << 20}}) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        Matrix<double> a(c.rows, c.cols);
        ASSERT_EQ(a.num_rows(), c.rows);
        EXPECT_TRUE(a.is_contiguous());
        EXPECT_EQ(a[0][0], 0.0);
        EXPECT_EQ(a[c.rows - 1][c.cols - 1], 0.0);
        // The mark is set before sharing and copying, so both must carry it at the far end of the
        // block.
        a[c.rows - 1][c.cols - 1] = 7.0;
        Matrix<double> shared = a;
        EXPECT_EQ(a.ref_count(), 2);
        const Matrix<double> copied = a.copy();
        // Written after the copy was taken: shared must see it, copied must still read 0.
        a[0][0] = 3.0;
        EXPECT_EQ(shared[0][0], 3.0);
        EXPECT_EQ(copied[0][0], 0.0);
        EXPECT_EQ(copied[c.rows - 1][c.cols - 1], 7.0);
        // This leaves shared as the last holder, so the large block is released through it and not
        // through the array that made it.
        a.Reset(1, 1);
        EXPECT_EQ(shared.ref_count(), 1);
        EXPECT_EQ(shared[c.rows - 1][c.cols - 1], 7.0);
    }
    Array1D<std::complex<double>> z(Subscript(1) << 19);
    Array1D<std::complex<double>> zShared = z;
    z[5] = {1.0, 2.0};
    EXPECT_EQ(zShared[5], std::complex<double>(1.0, 2.0));
    EXPECT_EQ(zShared[(Subscript(1) << 19) - 1], std::complex<double>());
}

TEST(VtntArray2D, LargeBlockLetGo_HandedOutAgainForItsSizeOnlyAndFilledAnew)
{
    // A large block an array let go of serves the next array of its size: a zero-filled one reads
    // zeros again, a block still held is never handed out twice, and another size gets its own.
    const double* first = nullptr;
    {
        // The inner scope ends a before b is made. Both ends of the block are dirtied so that
        // leftover contents would fail the zero checks on b.
        Matrix<double> a(262144, 20);
        a[0][0] = 5.0;
        a[262143][19] = 6.0;
        // Only the address is kept for comparison; it must not be read through once a is gone.
        first = a[0];
    }
    Matrix<double> b(262144, 20);
    EXPECT_EQ(b[0], first);
    EXPECT_EQ(b[0][0], 0.0);
    EXPECT_EQ(b[262143][19], 0.0);
    // b still holds its block, so c needs a different one. Its elements are unset and may be read
    // only after the loop below has written them.
    Matrix<double> c(262144, 20, noFill);
    EXPECT_NE(c[0], b[0]);
    Matrix<double> d(262144, 21);
    EXPECT_NE(d[0], b[0]);
    EXPECT_NE(d[0], c[0]);
    // Writing through c in every row must leave b at zero, which would fail if the two blocks
    // overlapped there.
    for (Subscript i = 0; i < 262144; ++i)
        c[i][19] = double(i);
    EXPECT_EQ(b[262143][19], 0.0);
    EXPECT_EQ(c[262143][19], 262143.0);
}

TEST(VtntArray2D, NoFill_ShapeRowsAndSharingAsZeroFilled)
{
    // Unset storage has the shape, row table and sharing of zero-filled storage, small and in
    // huge pages; an empty shape owns nothing. Writing every element then reads back as written.
    struct Case { Subscript rows; Subscript cols; };
    for (const Case& c : {Case{0, 5}, Case{5, -1}, Case{3, 4}, Case{262144, 20}}) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        Matrix<double> a(c.rows, c.cols, noFill);
        const bool bEmpty = c.rows <= 0 || c.cols <= 0;
        ASSERT_EQ(a.num_rows(), bEmpty ? 0 : c.rows);
        ASSERT_EQ(a.num_cols(), bEmpty ? 0 : c.cols);
        EXPECT_EQ(a.ref_count(), bEmpty ? 0 : 1);
        EXPECT_TRUE(a.is_contiguous());
        if (bEmpty) {
            EXPECT_EQ(a.data(), nullptr);
            continue;
        }
        // Every element is written before any is read, since noFill leaves no defined values. For
        // 3 by 4 the last one gets 2 * 4 + 3 = 11, which is rows * cols - 1.
        for (Subscript i = 0; i < c.rows; ++i)
            for (Subscript j = 0; j < c.cols; ++j)
                a[i][j] = static_cast<double>(i * c.cols + j);
        const Matrix<double> shared = a;
        EXPECT_EQ(a.ref_count(), 2);
        EXPECT_EQ(shared[c.rows - 1][c.cols - 1], static_cast<double>(c.rows * c.cols - 1));
        // Index cols + 1 is row 1, column 1, so this checks that the second row directly follows
        // the first.
        EXPECT_EQ(a.data()[c.cols + 1], static_cast<double>(c.cols + 1));
    }
    Array1D<float> v(7, noFill);
    // Only the length is checked, because the elements are unset.
    EXPECT_EQ(v.dim(), 7);
    Array1D<float> none(-2, noFill);
    EXPECT_EQ(none.dim(), 0);
    EXPECT_EQ(none.data(), nullptr);
}
