// The region of a fluorescence reconstruction: the transillumination sources' extent widened in x
// and y by the core's margin, z from the stage to the top of the surface.

#include "tomosolver/FluorescenceFit.h"

#include <gtest/gtest.h>

#include <array>

namespace {

/// One image per source position (x, y, z), and a surface of two points with its top at \a dTop.
Recon3DInfoQTOM infoWithSources(const std::vector<std::array<double, 3>>& sources, double dTop)
{
    Recon3DInfoQTOM info;
    for (const auto& s : sources) {
        QTOMImageInfo image;
        image.m_listSources.append(TransilluminationPositionParams{s[0], s[1], s[2], 1.0f});
        info.m_vecImages.append(image);
    }
    info.m_oMesh.points.emplace_back(0.0, 0.0, 0.0);
    info.m_oMesh.points.emplace_back(5.0, 5.0, dTop);
    return info;
}

} // namespace

TEST(SourceRegion, SourcesWidenedByTheMarginInXAndY_ZFromZeroToTheSurfaceTop)
{
    struct Case {
        std::vector<std::array<double, 3>> sources;
        double margin;
        double top;
        double x0, x1, y0, y1;
    };
    const Case cases[] = {
        // The NNLS core's margin.
        {{{10, 0, 3}, {30, 0, 3}}, 7.5, 20.0, 2.5, 37.5, -7.5, 7.5},
        // The ART core's margin.
        {{{10, 0, 0}, {30, 5, 0}}, 2.5, 12.0, 7.5, 32.5, -2.5, 7.5},
        // A single source; sources below the stage do not move the z range.
        {{{-4, 6, -3}}, 2.5, 8.0, -6.5, -1.5, 3.5, 8.5},
    };
    for (const Case& c : cases) {
        const Recon3DInfoQTOM info = infoWithSources(c.sources, c.top);
        std::vector<std::pair<double, double>> region;
        ASSERT_TRUE(TomoSolver::sourceRegion(info, c.margin, region));
        ASSERT_EQ(region.size(), 3u);
        EXPECT_DOUBLE_EQ(region[0].first, c.x0);
        EXPECT_DOUBLE_EQ(region[0].second, c.x1);
        EXPECT_DOUBLE_EQ(region[1].first, c.y0);
        EXPECT_DOUBLE_EQ(region[1].second, c.y1);
        EXPECT_DOUBLE_EQ(region[2].first, 0.0);
        EXPECT_DOUBLE_EQ(region[2].second, c.top);
    }
}

TEST(SourceRegion, SourcesOfEveryImageCount_ImagesWithoutSourcesAreSkipped)
{
    Recon3DInfoQTOM info = infoWithSources({{0, 0, 0}}, 10.0);
    QTOMImageInfo empty;
    info.m_vecImages.prepend(empty);
    QTOMImageInfo two;
    two.m_listSources.append(TransilluminationPositionParams{-20, 1, 0, 1.0f});
    two.m_listSources.append(TransilluminationPositionParams{4, -9, 0, 1.0f});
    info.m_vecImages.append(two);
    std::vector<std::pair<double, double>> region;
    ASSERT_TRUE(TomoSolver::sourceRegion(info, 1.0, region));
    EXPECT_DOUBLE_EQ(region[0].first, -21.0);
    EXPECT_DOUBLE_EQ(region[0].second, 5.0);
    EXPECT_DOUBLE_EQ(region[1].first, -10.0);
    EXPECT_DOUBLE_EQ(region[1].second, 2.0);
}

TEST(SourceRegion, NoSource_RefusedAndTheRegionUntouched)
{
    Recon3DInfoQTOM info = infoWithSources({}, 10.0);
    QTOMImageInfo empty;
    info.m_vecImages.append(empty);
    std::vector<std::pair<double, double>> region = {{1.0, 2.0}};
    EXPECT_FALSE(TomoSolver::sourceRegion(info, 7.5, region));
    ASSERT_EQ(region.size(), 1u);
    EXPECT_DOUBLE_EQ(region[0].first, 1.0);
}
