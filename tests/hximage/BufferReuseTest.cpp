// Output buffers that are kept or reused: a target of the same size and type keeps its memory,
// and a large buffer freed by one operation and handed to the next is cleared where the next one
// expects zeros and never shares memory with a live image.

#include "ImageTestUtil.h"

#include <cstdint>
#include <cstring>

using namespace hximagetest;

namespace {

/// Large enough for the buffer cache (several megabytes).
constexpr long Big = 1500;

CILImage filled(HXSDataTypes type, long w, long h, double value)
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, w, h));
    img.setConstData(value);
    return img;
}

} // namespace

TEST(BufferReuse, RepeatedOperationIntoTheSameTarget_KeepsTheTargetsMemory)
{
    struct Case {
        const char* name;
        int (*op)(const CILImage& src, CILImage& out);
    };
    const Case cases[] = {
        {"changeBinning", [](const CILImage& s, CILImage& o) { return s.changeBinning(2, o); }},
        {"changeBinningAvg", [](const CILImage& s, CILImage& o) { return s.changeBinningAvg(2, o); }},
        {"crop", [](const CILImage& s, CILImage& o) { return s.crop(o, 3, 5, Big - 4, Big - 9); }},
        {"Threshold", [](const CILImage& s, CILImage& o) { return s.Threshold(1000.f, o) ? 0 : 1; }},
    };
    for (const Case& c : cases) {
        CILImage src = makeImageFn(HXS_DT_UINT16, Big, Big, [](long x, long y) { return (x * 3 + y * 5) % 2000; });
        src.setBinningFactor(1.f);
        CILImage out;
        ASSERT_EQ(c.op(src, out), 0) << c.name;
        const void* first = out.get_data();
        const std::string before(static_cast<const char*>(out.get_data()), out.getDataSize());
        src *= 0.5;
        ASSERT_EQ(c.op(src, out), 0) << c.name;
        EXPECT_EQ(out.get_data(), first) << c.name << ": a new buffer for a target of the same size and type";
        // The content is the new result, not the old one.
        CILImage fresh;
        ASSERT_EQ(c.op(src, fresh), 0) << c.name;
        ASSERT_EQ(fresh.getDataSize(), out.getDataSize()) << c.name;
        EXPECT_EQ(std::memcmp(fresh.get_data(), out.get_data(), out.getDataSize()), 0) << c.name;
        EXPECT_NE(std::string(static_cast<const char*>(out.get_data()), out.getDataSize()), before) << c.name;
    }
}

TEST(BufferReuse, OperationIntoItself_StillGivesTheResult)
{
    CILImage img = makeImageFn(HXS_DT_UINT16, 64, 48, [](long x, long y) { return x + 100 * y; });
    img.setBinningFactor(1.f);
    const CILImage original(img);
    ASSERT_EQ(img.changeBinning(2, img), 0);
    EXPECT_EQ(img.getWidth(), 32);
    EXPECT_EQ(at(img, 1, 1), at(original, 2, 2) + at(original, 3, 2) + at(original, 2, 3) + at(original, 3, 3));
    ASSERT_EQ(img.crop(img, 2, 2, 5, 6), 0);
    EXPECT_EQ(img.getWidth(), 4);
    EXPECT_EQ(img.getHeight(), 5);
}

TEST(BufferReuse, FailedOperationIntoATarget_LeavesTheTargetAsItWas)
{
    const CILImage src = filled(HXS_DT_UINT16, Big, Big, 7.0);
    CILImage out = filled(HXS_DT_FLOAT, Big / 2, Big / 2, 3.0);
    const void* data = out.get_data();
    EXPECT_NE(src.changeBinning(0, out), 0);
    EXPECT_EQ(out.get_data(), data);
    EXPECT_EQ(at(out, 10, 10), 3.0);
}

TEST(BufferReuse, LargeBufferFreedAndTakenAgain_IsZeroedWhereAskedAndNeverShared)
{
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
        {
            CILImage old = filled(type, Big, Big, 7.0);
        }
        // The freed buffer of the same size comes back: a new image must still read as zeros.
        CILImage zeros;
        ASSERT_TRUE(zeros.InitWithType(type, Big, Big));
        EXPECT_EQ(zeros.Max(), 0.0) << type;
        EXPECT_EQ(zeros.Min(), 0.0) << type;
        // Two live images of one size never share memory, and each keeps its own values.
        CILImage a = filled(type, Big, Big, 1.0), b = filled(type, Big, Big, 2.0);
        EXPECT_NE(a.get_data(), b.get_data());
        CILImage c(a);
        a.setConstData(5.0);
        EXPECT_EQ(b.Max(), 2.0);
        EXPECT_EQ(c.Max(), 1.0);
        EXPECT_EQ(a.Min(), 5.0);
    }
}

TEST(BufferReuse, ChainOfTypeChangesAndResampling_GivesTheSameResultEachRound)
{
    // A chain that frees and takes large buffers on every call: the results of every round equal
    // the first (a reused buffer that kept old content where the next operation relies on fresh
    // memory would show here).
    const CILImage src = makeImageFn(HXS_DT_UINT16, 1201, 1003, [](long x, long y) { return (x * 7 + y * 13) % 4000; });
    std::string first;
    for (int round = 0; round < 4; ++round) {
        CILImage a(src);
        a.ChangeType(HXS_DT_FLOAT);
        a.upSample(1800, 1500, IL_RESAMPLE_BILINEAR);
        a.resize(1900, 1600, 9.0);
        a.ChangeType(HXS_DT_UINT16);
        a.downSample(950, 800, IL_RESAMPLE_SUM);
        const std::string bytes(static_cast<const char*>(a.get_data()), a.getDataSize());
        if (round == 0)
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << "round " << round;
    }
}
