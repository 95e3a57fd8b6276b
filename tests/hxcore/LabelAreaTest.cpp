// Region areas and label counts of labelled integer matrices.

#include "hxcore/roi/IA2D.h"

#include <gtest/gtest.h>

namespace {

IA2D::matrix<int> matrixOf(int nWidth, int nHeight, std::initializer_list<int> values)
{
    IA2D::matrix<int> m(nWidth, nHeight, 0);
    std::copy(values.begin(), values.end(), m.values().begin());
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
    ASSERT_EQ(area.width(), 5);
    ASSERT_EQ(area.height(), 3);
    EXPECT_EQ(area.values(), (std::vector<int>{3, 3, 0, 0, 4, //
                                               3, 0, 0, 4, 4, //
                                               0, 0, 0, 0, 4}));
    // In place over the input, as the mask cleaning does.
    IA2D::map_label_to_area(labels, input);
    EXPECT_EQ(input.values(), area.values());
}
