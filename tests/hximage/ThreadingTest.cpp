#include "ImageTestUtil.h"

#include "hximage/CILHistogram.h"

#include <atomic>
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

// One image read by several threads at once: its statistics cache is filled by whichever thread
// reads first while the others wait, and banded kernels (images of a million pixels and more run
// their bands on the thread pool) give every thread the answer of a single reader.
TEST(Threading, ConstReadsOfOneLargeImageFromSeveralThreads_AgreeWithOneReader)
{
    struct Summary {
        double max, min, mean, nzMin;
        std::vector<double> bins;
        tagImageStatsInfo info;
        bool operator==(const Summary& o) const
        {
            return max == o.max && min == o.min && mean == o.mean && nzMin == o.nzMin && bins == o.bins
                   && info.dMean == o.info.dMean && info.dStdDev == o.info.dStdDev && info.nPixels == o.info.nPixels;
        }
    };
    auto read = [](const CILImage& img) {
        Summary s{img.Max(), img.Min(), img.Mean(), img.nonZeroMin(), {}, {}};
        CILHistogram h;
        h.setMaxBins(300);
        img.Histogram(h);
        s.bins = h.values();
        img.imageStats(&s.info, false, nullptr, 0, 0);
        const CILImage copy(img);
        if (copy.Max() != s.max) // a copy made while others read carries the same statistics
            s.max = -1;
        return s;
    };
    for (int round = 0; round < 6; ++round) {
        const CILImage image = makeImageFn(HXS_DT_UINT16, 1100, 1000,
                                           [round](long x, long y) { return (x * 31 + y * 17 + round * 1009) % 50000; });
        const Summary expected = read(CILImage(image));
        constexpr int Threads = 6;
        std::vector<Summary> got(Threads);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < Threads) {
                }
                got[static_cast<std::size_t>(t)] = read(image);
            });
        for (auto& th : threads)
            th.join();
        for (int t = 0; t < Threads; ++t)
            EXPECT_TRUE(got[static_cast<std::size_t>(t)] == expected) << "round " << round << " thread " << t;
    }
}
