// Region areas and label counts of labelled integer matrices.

#include "hxcore/roi/IA2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

IA2D::matrix<int> matrixOf(int nWidth, int nHeight, std::initializer_list<int> values)
{
    IA2D::matrix<int> m(nWidth, nHeight, 0);
    std::copy(values.begin(), values.end(), m.data.begin());
    return m;
}

} // namespace

TEST(LabelArea, Histogram_Labels_CountsEveryValueUpToTheLargest)
{
    const IA2D::matrix<int> labels = matrixOf(4, 2, {0, 1, 1, 3, 0, 0, 3, 3});
    std::vector<int> counts{7, 7, 7, 7, 7, 7, 7}; // longer than needed: resized and cleared
    IA2D::histogram(labels, counts);
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 0, 3}));

    IA2D::histogram(IA2D::matrix<int>(), counts);
    EXPECT_TRUE(counts.empty());
    IA2D::histogram(matrixOf(2, 1, {-2, 1}), counts);
    EXPECT_EQ(counts, (std::vector<int>{0, 1})) << "negative values are not counted";
}

TEST(LabelArea, MapLabelToArea_LabelledRegions_EachElementHoldsItsRegionsArea)
{
    IA2D::matrix<int> input = matrixOf(5, 3, {1, 1, 0, 0, 1, //
                                              1, 0, 0, 1, 1, //
                                              0, 0, 0, 0, 1});
    IA2D::matrix<int> labels(5, 3, 0);
    ASSERT_EQ(IA2D::label(input, labels, true), 2);
    IA2D::matrix<int> area; // another size: takes the labels' size
    IA2D::map_label_to_area(labels, area);
    ASSERT_EQ(area.get_width(), 5u);
    ASSERT_EQ(area.get_height(), 3u);
    EXPECT_EQ(area.data, (std::vector<int>{3, 3, 0, 0, 4, //
                                               3, 0, 0, 4, 4, //
                                               0, 0, 0, 0, 4}));
    // In place over the input, as the mask cleaning does.
    IA2D::map_label_to_area(labels, input);
    EXPECT_EQ(input.data, area.data);
}

namespace {

// The hole closing as labelling defines it: label the zero elements (four-connected) and set to
// 1 those whose region meets no border.
void referenceCloseHoles(IA2D::matrix<int>& m)
{
    const int W = static_cast<int>(m.get_width()), H = static_cast<int>(m.get_height());
    IA2D::matrix<int> inverse(W, H, 0);
    for (size_t i = 0; i < m.data.size(); ++i)
        inverse.data[i] = m.data[i] == 0 ? 1 : 0;
    IA2D::matrix<int> labels(W, H, 0);
    std::vector<char> border(static_cast<size_t>(IA2D::label(inverse, labels, true)) + 1, 0);
    for (int r = 0; r < H; ++r) {
        border[static_cast<size_t>(labels.at(r, 0))] = 1;
        border[static_cast<size_t>(labels.at(r, W - 1))] = 1;
    }
    for (int c = 0; c < W; ++c) {
        border[static_cast<size_t>(labels.at(0, c))] = 1;
        border[static_cast<size_t>(labels.at(H - 1, c))] = 1;
    }
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            if (m.at(r, c) == 0 && !border[static_cast<size_t>(labels.at(r, c))])
                m.at(r, c) = 1;
}

// Random masks of several shapes and densities, some with blobs, rings and noise.
IA2D::matrix<int> randomMask(int W, int H, int nDensity, unsigned nSeed)
{
    IA2D::matrix<int> m(W, H, 0);
    unsigned s = nSeed * 2654435761u + 12345u;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            s = s * 1664525u + 1013904223u;
            const bool bRing = (nSeed % 3 == 0) && std::abs(std::hypot(c - W / 2.0, r - H / 2.0) - W / 4.0) < 1.0;
            m.at(r, c) = bRing || static_cast<int>((s >> 16) % 100) < nDensity ? 1 : 0;
        }
    return m;
}

} // namespace

// The flood-fill hole closing and the in-place area map give what labelling gives, element for
// element, on many random masks (including single rows and columns), with one workspace reused
// across masks of different sizes.
TEST(LabelArea, CloseHolesAndAreaInPlace_SameAsLabelling)
{
    const struct {
        int W, H;
    } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {31, 17}, {64, 64}, {3, 40}};
    IA2D::workspace work;
    unsigned nSeed = 1;
    for (const auto& size : sizes) {
        for (int nDensity : {0, 10, 35, 50, 65, 90, 100}) {
            SCOPED_TRACE(testing::Message() << size.W << "x" << size.H << " density " << nDensity << " seed " << nSeed);
            const IA2D::matrix<int> mask = randomMask(size.W, size.H, nDensity, nSeed++);
            IA2D::matrix<int> expected = mask;
            referenceCloseHoles(expected);
            IA2D::matrix<int> closed = mask;
            IA2D::binary_close_holes(closed, work);
            ASSERT_EQ(closed.data, expected.data);
            IA2D::matrix<int> plain = mask;
            IA2D::binary_close_holes(plain);
            ASSERT_EQ(plain.data, expected.data);

            IA2D::matrix<int> labels(size.W, size.H, 0);
            IA2D::label(closed, labels, true);
            IA2D::matrix<int> expectedArea;
            IA2D::map_label_to_area(labels, expectedArea);
            IA2D::matrix<int> area = closed;
            IA2D::map_area_in_place(area, work);
            ASSERT_EQ(area.data, expectedArea.data);
            long nLargest = 0;
            for (long a : work.area)
                nLargest = std::max(nLargest, a);
            long nExpectedLargest = 0;
            for (int a : expectedArea.data)
                nExpectedLargest = std::max(nExpectedLargest, static_cast<long>(a));
            EXPECT_EQ(nLargest, nExpectedLargest);
        }
    }
}
