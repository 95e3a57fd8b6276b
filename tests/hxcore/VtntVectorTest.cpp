// Vector arithmetic, selection, index sort and the numeric exception.

#include "VtntTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace VTNT;
using namespace vtnttest;

// The number form of the constructor builds its text around the routine name as given, trailing
// underscore included, and adds a fixed "th" whatever the number, so 3 reads "3th". The comparison
// is exact because other tests match printed messages character by character.
TEST(VtntException, Messages_TextAndLapackArgument_Exact)
{
    EXPECT_EQ(M_Exception("size mismatch").what(), std::string("size mismatch"));
    EXPECT_EQ(M_Exception("dgetrs_", 3).what(), std::string("Invalid value for 3th argument in dgetrs_"));
    EXPECT_EQ(M_Exception("dgetrf_", -2).what(), std::string("Invalid value for -2th argument in dgetrf_"));

    // Through the standard base the message stays the same text.
    const M_Exception e("dgecon", 4);
    // Bound by reference, so the call goes through the virtual what(); a copy into a
    // std::exception object would lose the text.
    const std::exception& base = e;
    EXPECT_STREQ(base.what(), "Invalid value for 4th argument in dgecon");
}

TEST(VtntException, Display_WritesMessageAndLineEnd)
{
    // Capture has to start before display() writes. The line end comes from display() alone;
    // what() returns the same text without it.
    testing::internal::CaptureStdout();
    M_Exception("dgetrs_", 3).display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid value for 3th argument in dgetrs_\n");
}

TEST(VtntVector, ElementWise_Table_NewVectorEachTime)
{
    // The inputs are small and the quotients end exactly in binary (6 / -3 is -2), so the results
    // can be compared without a tolerance.
    const Vector<double> v = vec({1.0, -2.0, 6.0});
    const Vector<double> w = vec({2.0, 4.0, -3.0});
    EXPECT_EQ(items<double>(v + w), (std::vector<double>{3, 2, 3}));
    EXPECT_EQ(items<double>(v - w), (std::vector<double>{-1, -6, 9}));
    EXPECT_EQ(items<double>(v * w), (std::vector<double>{2, -8, -18}));
    EXPECT_EQ(items<double>(v / w), (std::vector<double>{0.5, -0.5, -2}));
    EXPECT_EQ(items<double>(v - 1.0), (std::vector<double>{0, -3, 5}));

    // Writing to the result must not reach either operand, which would happen if an operator
    // returned a vector sharing storage with one of them.
    Vector<double> sum = v + w;
    sum[0] = 100.0;
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(w[0], 2.0);
}

TEST(VtntVector, ElementWise_LengthMismatch_RaisesInEveryBuild)
{
    // Only the lengths matter here, 3 against 2. The expected message is the text of the failed
    // condition; messageOf returns "no exception" when nothing is raised, so a missing check fails
    // the comparison too.
    const Vector<float> a(3);
    const Vector<float> b(2);
    EXPECT_EQ(messageOf([&] { a + b; }), "this->n_ == N");
    EXPECT_EQ(messageOf([&] { a * b; }), "this->n_ == N");
    EXPECT_EQ(messageOf([&] { a / b; }), "this->n_ == N");
    EXPECT_EQ(messageOf([&] { a - b; }), "this->n_ == N");
}

TEST(VtntVector, LogSqrtPower_NonPositiveGiveZero)
{
    // Every ordered comparison with NaN is false. A rule of the form "positive, else zero"
    // therefore turns NaN into 0, while "zero if not above 0" written as x <= 0 would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(items<double>(VTNT::log(vec({-1.0, 0.0, std::exp(1.0), nan}))),
              (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(items<double>(vsqrt(vec({-4.0, 0.0, 9.0, nan}))), (std::vector<double>{0, 0, 3, 0}));
    // Unlike the logarithm and the root, power keeps negative elements: -2 cubed is -8.
    EXPECT_EQ(items<double>(power(vec({-2.0, 3.0, 0.5}), 3)), (std::vector<double>{-8, 27, 0.125}));
}

TEST(VtntVector, FindIf_OperatorTable_AscendingPositions)
{
    // Position 4 holds NaN, which is unequal to everything and so turns up only under "!=". An
    // operator that is not recognised selects nothing and raises nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vector<double> v = vec({1.0, -2.0, 0.0, -0.5, nan});
    struct Case { const char* op; std::vector<long> expected; };
    const Case cases[] = {
        {"<", {1, 3}},     {">", {0}},     {"==", {2}},  {">=", {0, 2}},
        {"<=", {1, 2, 3}}, {"!=", {0, 1, 3, 4}}, {"~", {}}, {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items<long>(v.find_if(c.op, 0.0)), c.expected) << c.op;

    const Vector<int> ints = vec<int>({3, 5, 3});
    EXPECT_EQ(items<long>(ints.find_if("==", 3)), (std::vector<long>{0, 2}));
}

TEST(VtntVector, Index_PositionTable_SelectionOrEmpty)
{
    // One position outside 0..2 empties the whole selection: {0, 5} gives no elements, not {10}.
    // Position 3 is the first one past the end. Repeats are allowed and the order asked for is
    // kept.
    const Vector<double> v = vec({10.0, 20.0, 30.0});
    struct Case { std::vector<long> positions; std::vector<double> expected; };
    const Case cases[] = {
        {{2, 0, 0}, {30, 10, 10}},
        {{0, 5}, {}},
        {{0, 3}, {}},
        {{1, -1}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Vector<long> p(static_cast<Subscript>(c.positions.size()));
        std::copy(c.positions.begin(), c.positions.end(), p.data());
        EXPECT_EQ(items<double>(v.index(p)), c.expected);
    }
}

TEST(VtntVector, Sort_SmallTable_SortedWithPermutation)
{
    // Entry k of the permutation is the old position of the element now at k: for {3, 1, 2} the 1
    // came from position 1, the 2 from 2 and the 3 from 0, giving {1, 2, 0}.
    struct Case { std::vector<double> input, sorted; std::vector<long> permutation; };
    const Case cases[] = {
        {{3, 1, 2}, {1, 2, 3}, {1, 2, 0}},
        {{5}, {5}, {0}},
        {{}, {}, {}},
        // Ties keep their order in short ranges (straight insertion).
        {{2, 1, 2, 1}, {1, 1, 2, 2}, {1, 3, 0, 2}},
        {{-1, -1, -1}, {-1, -1, -1}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Vector<double> v(static_cast<Subscript>(c.input.size()));
        std::copy(c.input.begin(), c.input.end(), v.data());
        // sort() reorders v itself and returns only the permutation, so v is read after the call.
        const Vector<long> p = v.sort();
        EXPECT_EQ(items<double>(v), c.sorted);
        EXPECT_EQ(items<long>(p), c.permutation);
    }
}

TEST(VtntVector, Sort_LargeWithManyTies_PermutationMapsOldPositions)
{
    for (Subscript n : {8, 9, 50, 1000, 20000}) {
        // Seeding with the length makes each run repeat the same data.
        std::mt19937 random(static_cast<unsigned>(n));
        Vector<double> v(n);
        for (Subscript i = 0; i < n; ++i)
            v[i] = static_cast<double>(random() % 7); // many equal values
        // The sort overwrites v, so the old order is kept in a copy with its own storage.
        const Vector<double> before = v.copy();
        const Vector<long> p = v.sort();
        std::vector<bool> seen(static_cast<std::size_t>(n), false);
        for (Subscript k = 0; k < n; ++k) {
            // These two stop the test on failure, because p[k] is used as an index just below.
            ASSERT_GE(p[k], 0);
            ASSERT_LT(p[k], n);
            // With n entries in range and none repeated, p is a full permutation. The order among
            // equal values is left open here; only the mapping back to the old positions is
            // checked.
            EXPECT_FALSE(seen[static_cast<std::size_t>(p[k])]);
            seen[static_cast<std::size_t>(p[k])] = true;
            EXPECT_EQ(v[k], before[p[k]]);
            if (k > 0) {
                EXPECT_LE(v[k - 1], v[k]);
            }
        }
    }
}

TEST(VtntVector, Sort_AlreadySortedAndReversed_Work)
{
    Vector<long> ascending(100);
    Vector<long> descending(100);
    for (Subscript i = 0; i < 100; ++i) {
        ascending[i] = i;
        descending[i] = 99 - i;
    }
    const Vector<long> same = ascending.sort();
    const Vector<long> reversed = descending.sort();
    for (Subscript i = 0; i < 100; ++i) {
        EXPECT_EQ(same[i], i);
        EXPECT_EQ(descending[i], i);
        // Value i started at position 99 - i, so that is where the permutation must point.
        EXPECT_EQ(reversed[i], 99 - i);
    }
}

TEST(VtntVector, SubarrayAndCopy_ShareOrNot)
{
    Vector<double> v = vec({1.0, 2.0, 3.0, 4.0});
    // The view starts at position 1 of v, so its element 1 is element 2 of v.
    Vector<double> view = v.subarray(1, 2);
    view[1] = -3.0;
    EXPECT_EQ(v[2], -3.0);
    Vector<double> independent = v.copy();
    independent[0] = 50.0;
    EXPECT_EQ(v[0], 1.0);
}
