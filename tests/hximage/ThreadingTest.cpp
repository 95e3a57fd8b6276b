#include "ImageTestUtil.h"

#include "hximage/CILHistogram.h"

#include <thread>

using namespace hximagetest;

namespace {

/// A pipeline touching most kernels; its result summarises the image it ends with.
std::vector<double> pipeline(int seed)
{
    CILImage img = makeImageFn(HXS_DT_UINT16, 96, 80, [seed](long x, long y) { return (x * 31 + y * 17 + seed * 7) % 1000; });
    img.ChangeType(HXS_DT_FLOAT);
    img.medianFilter(3);
    img.filter(5, IL_SMOOTH_GAUSSIAN);
    img.downSample(48, 40, IL_RESAMPLE_SUM);
    img.upSample(95, 79, IL_RESAMPLE_BILINEAR);
    img.Rotate(10.0 * seed);
    CILHistogram h;
    h.setMaxBins(64);
    img.Histogram(h);
    img.setColorTable(HXS_CT_JET, img.Min(), img.Max());
    const unsigned char* rgb = img.getPixelsForGL(1);
    std::vector<double> out = {img.Min(), img.Max(), img.Mean(), static_cast<double>(h.MaxPos())};
    for (int i = 0; i < 30; ++i)
        out.push_back(rgb[i * 97]);
    return out;
}

} // namespace

TEST(Threading, ImagesOnWorkerThreads_GiveTheSameResultsAsAlone)
{
    std::vector<std::vector<double>> expected;
    for (int s = 0; s < 4; ++s)
        expected.push_back(pipeline(s));
    std::vector<std::vector<double>> got(4);
    std::vector<std::thread> threads;
    for (int s = 0; s < 4; ++s)
        threads.emplace_back([&got, s] {
            for (int round = 0; round < 3; ++round)
                got[static_cast<std::size_t>(s)] = pipeline(s);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(got, expected);
}
