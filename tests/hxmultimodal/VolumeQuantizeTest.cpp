// The plug-in's exported volume file functions: a whole file read into one block, big-endian
// 16-bit voxels quantised to 8 bits linearly or by the gradient-weighted equalisation, and the
// gradient at one voxel; and the two functions found by their C names in the built module.

#include "readers/VolumeQuantize.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

/// The voxels as big-endian 16-bit bytes in a block from `malloc`, as the quantiser may free it.
unsigned char* bigEndian(const std::vector<unsigned>& values)
{
    auto* p = static_cast<unsigned char*>(std::malloc(2 * values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        p[2 * i] = static_cast<unsigned char>(values[i] >> 8);
        p[2 * i + 1] = static_cast<unsigned char>(values[i] & 0xff);
    }
    return p;
}

std::vector<int> quantized(const std::vector<unsigned>& values, unsigned nx, unsigned ny, unsigned nz, bool bLinear)
{
    unsigned char* out = quantize(bigEndian(values), nx, ny, nz, false, bLinear, false);
    if (!out)
        return {};
    std::vector<int> result(out, out + values.size());
    std::free(out);
    return result;
}

} // namespace

TEST(VolumeQuantize, Linear_MaximumTo255WhateverTheMinimum)
{
    // Value v becomes v × 255 / maximum, rounded: the minimum 200 plays no part.
    EXPECT_EQ(quantized({1000, 500, 200, 999}, 2, 2, 1, true), (std::vector<int>{255, 128, 51, 255}));
    // The high byte comes first.
    EXPECT_EQ(quantized({256, 1, 512, 0}, 4, 1, 1, true), (std::vector<int>{128, 0, 255, 0}));
    // A volume of zeros stays zero.
    EXPECT_EQ(quantized({0, 0, 0, 0, 0, 0, 0, 0}, 2, 2, 2, true), (std::vector<int>(8, 0)));
}

TEST(VolumeQuantize, Equalised_TwoValuesAllZeroMoreValuesSpanTheRange)
{
    // Two values: their two bins are emptied, nothing is left to spread, every voxel is 0.
    std::vector<unsigned> two(4 * 4 * 4, 100);
    for (size_t i = 0; i < two.size(); i += 3)
        two[i] = 3000;
    EXPECT_EQ(quantized(two, 4, 4, 4, false), (std::vector<int>(two.size(), 0)));
    // Equal voxels everywhere: 0 as well.
    EXPECT_EQ(quantized(std::vector<unsigned>(27, 42), 3, 3, 3, false), (std::vector<int>(27, 0)));

    // A ramp with a step: the lowest value maps to 0, the highest to 255, the order is kept.
    std::vector<unsigned> ramp;
    for (unsigned z = 0; z < 4; ++z)
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                ramp.push_back(1000 + 100 * x + 7 * y * y + (z == 3 ? 5000 : 0));
    const std::vector<int> out = quantized(ramp, 4, 4, 4, false);
    ASSERT_EQ(out.size(), ramp.size());
    size_t lowest = 0, highest = 0;
    for (size_t i = 0; i < ramp.size(); ++i) {
        lowest = ramp[i] < ramp[lowest] ? i : lowest;
        highest = ramp[i] > ramp[highest] ? i : highest;
    }
    EXPECT_EQ(out[lowest], 0);
    EXPECT_EQ(out[highest], 255);
    for (size_t i = 0; i < ramp.size(); ++i)
        for (size_t j = 0; j < ramp.size(); ++j)
            if (ramp[i] < ramp[j]) {
                ASSERT_LE(out[i], out[j]) << i << " " << j;
            }
}

TEST(VolumeQuantize, KeptInputAndVerboseOutput)
{
    unsigned char* input = bigEndian({10, 20, 30, 40});
    testing::internal::CaptureStdout();
    unsigned char* out = quantize(input, 2, 2, 1, true, true, true);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(printed, "16 bit volume has scalar range=[10,40]\nquantized volume to 8 bit\n");
    // The kept input is still the caller's.
    EXPECT_EQ(input[7], 40);
    std::free(input);
    std::free(out);
    testing::internal::CaptureStdout();
    out = quantize(bigEndian({1, 2}), 2, 1, 1, false, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::free(out);
    EXPECT_EQ(quantize(nullptr, 2, 2, 2, true, true, false), nullptr);
}

TEST(VolumeQuantize, Gradient_CentralInsideOneSidedAtTheEdges)
{
    // v = x² + 10 y + 100 z on 3 × 3 × 3 voxels.
    std::vector<unsigned short> v;
    for (unsigned z = 0; z < 3; ++z)
        for (unsigned y = 0; y < 3; ++y)
            for (unsigned x = 0; x < 3; ++x)
                v.push_back(static_cast<unsigned short>(x * x + 10 * y + 100 * z));
    const struct {
        unsigned x, y, z;
        double gx, gy, gz;
    } cases[] = {
        {0, 0, 0, 1, 10, 100},   // forward differences
        {1, 1, 1, 2, 10, 100},   // half the central differences: (4 − 0) / 2
        {2, 2, 2, 3, 10, 100},   // backward differences: 4 − 1
        {1, 0, 2, 2, 10, 100},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(getGrad(v.data(), 3, 3, 3, c.x, c.y, c.z), std::sqrt(c.gx * c.gx + c.gy * c.gy + c.gz * c.gz))
            << c.x << c.y << c.z;
    // A falling value gives the same magnitude.
    const unsigned short falling[3] = {9, 5, 1};
    EXPECT_DOUBLE_EQ(getGrad(falling, 3, 1, 1, 1, 0, 0), 4.0);
}

TEST(VolumeQuantize, ReadFileContents_WholeFileOrNothing)
{
    QTemporaryDir dir;
    // Exactly one block: a second read finds nothing and the block is trimmed back.
    QByteArray block(1048576, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"block.raw", block}, {"small.raw", QByteArray("abc")}, {"more.raw", block + QByteArray(5, 'x')}};
    for (const auto& f : files) {
        QFile out(dir.filePath(f.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(f.bytes), f.bytes.size());
        out.close();
        int nSize = -1;
        void* p = readFileContents(QFile::encodeName(out.fileName()).constData(), &nSize);
        ASSERT_NE(p, nullptr) << f.name;
        EXPECT_EQ(nSize, f.bytes.size());
        EXPECT_EQ(std::memcmp(p, f.bytes.constData(), size_t(f.bytes.size())), 0) << f.name;
        std::free(p);
    }
    // An empty or missing file: null, the size untouched.
    QFile empty(dir.filePath("empty.raw"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    int nSize = -7;
    EXPECT_EQ(readFileContents(QFile::encodeName(empty.fileName()).constData(), &nSize), nullptr);
    EXPECT_EQ(readFileContents(QFile::encodeName(dir.filePath("missing.raw")).constData(), &nSize), nullptr);
    EXPECT_EQ(nSize, -7);

    // What readFileContents gives, quantize takes and frees.
    QFile voxels(dir.filePath("voxels.raw"));
    ASSERT_TRUE(voxels.open(QIODevice::WriteOnly));
    voxels.write(QByteArray::fromHex("0000 01f4 03e8 0000"));
    voxels.close();
    void* p = readFileContents(QFile::encodeName(voxels.fileName()).constData(), &nSize);
    ASSERT_EQ(nSize, 8);
    unsigned char* out = quantize(static_cast<unsigned char*>(p), 2, 2, 1, false, true, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 128, 255, 0}));
    std::free(out);
}

TEST(VolumeQuantize, Module_OffersBothFunctionsByTheirCNames)
{
    QLibrary module(QDir(QStringLiteral(HX_PLUGIN_DIR)).filePath(QStringLiteral("libhxmultimodal.so")));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    using Quantize = unsigned char* (*)(unsigned char*, unsigned, unsigned, unsigned, bool, bool, bool);
    auto pQuantize = reinterpret_cast<Quantize>(module.resolve("quantize"));
    ASSERT_NE(pQuantize, nullptr);
    EXPECT_NE(module.resolve("readFileContents"), nullptr);
    unsigned char* out = pQuantize(bigEndian({0, 2000}), 2, 1, 1, false, true, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[1], 255);
    std::free(out);
}
