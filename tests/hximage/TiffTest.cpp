#include "ImageTestUtil.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstring>
#include <functional>

using namespace hximagetest;

namespace {

class TiffFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QByteArray path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toLatin1(); }

    /// Writes a TIFF with libtiff directly: \a pages pages of w x h, the given sample layout.
    void writeRaw(const QByteArray& file, uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint16_t format,
                  uint16_t photometric, int pages, const std::function<double(int, uint32_t, uint32_t, uint16_t)>& value,
                  float xres = 0.f)
    {
        TIFF* t = TIFFOpen(file.constData(), "w");
        ASSERT_NE(t, nullptr);
        for (int p = 0; p < pages; ++p) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
            TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, format);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
            if (xres > 0) {
                TIFFSetField(t, TIFFTAG_XRESOLUTION, xres);
                TIFFSetField(t, TIFFTAG_YRESOLUTION, xres * 2);
            }
            if (pages > 1) {
                TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
                TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(p), static_cast<uint16_t>(pages));
            }
            std::vector<unsigned char> row(w * samples * bits / 8);
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x)
                    for (uint16_t s = 0; s < samples; ++s) {
                        const double v = value(p, x, y, s);
                        unsigned char* d = row.data() + (x * samples + s) * bits / 8;
                        if (bits == 8) { const uint8_t q = static_cast<uint8_t>(v); std::memcpy(d, &q, 1); }
                        else if (bits == 16 && format == SAMPLEFORMAT_INT) { const int16_t q = static_cast<int16_t>(v); std::memcpy(d, &q, 2); }
                        else if (bits == 16) { const uint16_t q = static_cast<uint16_t>(v); std::memcpy(d, &q, 2); }
                        else if (bits == 32 && format == SAMPLEFORMAT_IEEEFP) { const float q = static_cast<float>(v); std::memcpy(d, &q, 4); }
                        else if (bits == 32) { const uint32_t q = static_cast<uint32_t>(v); std::memcpy(d, &q, 4); }
                    }
                ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
            }
            TIFFWriteDirectory(t);
        }
        TIFFClose(t);
    }
};

} // namespace

TEST_F(TiffFiles, SaveAndLoad_EveryTypeBitExact)
{
    for (HXSDataTypes type : AllTypes) {
        CILImage img = makeImageFn(type, 37, 11, [&](long x, long y) {
            if (type == HXS_DT_UINT8) return double((x * 7 + y) % 256);
            if (type == HXS_DT_UINT16) return double((x * 1777 + y * 31) % 65536);
            if (type == HXS_DT_INT64) return double(x * 100000000000LL - y);
            return (x - 18) * 0.1234567 + y * 1e-7;
        });
        img.setResolution(72.f, 36.f);
        const QByteArray file = path("img.tif");
        ASSERT_TRUE(img.saveAsTIFF(file.constData())) << type;
        ASSERT_TRUE(CILImage::isImage(file.constData()));
        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(file.constData(), 0)) << type;
        EXPECT_EQ(back.getDataType(), type);
        EXPECT_EQ(back.getWidth(), 37);
        EXPECT_EQ(back.getHeight(), 11);
        EXPECT_EQ(back.getOriginalWidth(), 37);
        ASSERT_EQ(back.getDataSize(), img.getDataSize());
        EXPECT_EQ(std::memcmp(back.get_data(), img.get_data(), img.getDataSize()), 0) << type;
        EXPECT_FLOAT_EQ(back.getXResolution(), 72.f);
        EXPECT_FLOAT_EQ(back.getYResolution(), 36.f);
        EXPECT_EQ(back.getImageCount(), 1);
        EXPECT_FALSE(back.isColorImage());
    }
}

TEST_F(TiffFiles, Save_ReplacesExistingFileAndKeepsBinningOnLoad)
{
    const QByteArray file = path("x.tif");
    CILImage a = makeImage(HXS_DT_UINT8, 5, 5);
    a.setConstData(3L);
    ASSERT_TRUE(a.saveAsTIFF(file.constData()));
    CILImage b = makeImage(HXS_DT_FLOAT, 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(b.saveAsTIFF(file.constData()));
    CILImage back;
    back.setBinningFactor(4.f);
    ASSERT_TRUE(back.LoadFromTIFFFile(file.constData()));
    EXPECT_EQ(back.getDataType(), HXS_DT_FLOAT);
    EXPECT_FLOAT_EQ(back.binningFactor(), 4.f); // the loader leaves the binning alone
    CILImage empty;
    EXPECT_FALSE(empty.saveAsTIFF(file.constData()));
    EXPECT_FALSE(b.saveAsTIFF(path("missing/dir/x.tif").constData()));
}

TEST_F(TiffFiles, Load_LatinOnePath)
{
    const QByteArray file = dir.filePath(QString::fromUtf8("caf\xc3\xa9.tif")).toLatin1();
    CILImage a = makeImage(HXS_DT_UINT16, 3, 2, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(a.saveAsTIFF(file.constData()));
    EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8("caf\xc3\xa9.tif"))));
    CILImage back;
    ASSERT_TRUE(back.LoadFromTIFFFile(file.constData()));
    EXPECT_EQ(pixels(back), pixels(a));
}

TEST_F(TiffFiles, MultiPageStack_PagesAndFrameData)
{
    const QByteArray file = path("stack.tif");
    writeRaw(file, 4, 3, 16, 1, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, 3,
             [](int p, uint32_t x, uint32_t y, uint16_t) { return 1000.0 * p + 10 * y + x; });
    CILImage img;
    ASSERT_TRUE(img.LoadFromTIFFFile(file.constData(), 1));
    EXPECT_EQ(img.getImageCount(), 3);
    EXPECT_DOUBLE_EQ(at(img, 0, 0), 1000);
    void* data = img.getFrameData(2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, img.get_data());
    EXPECT_DOUBLE_EQ(img.Min(), 2000);
    EXPECT_DOUBLE_EQ(img.Max(), 2023);
    EXPECT_EQ(img.getFrameData(3), nullptr);
    EXPECT_DOUBLE_EQ(img.Max(), 2023); // unchanged after a failure
    EXPECT_FALSE(img.LoadFromTIFFFile(file.constData(), 5));
}

TEST_F(TiffFiles, RgbFile_LoadsLuminanceAndSetsColourFlag)
{
    const QByteArray file = path("rgb.tif");
    writeRaw(file, 2, 1, 8, 3, SAMPLEFORMAT_UINT, PHOTOMETRIC_RGB, 1,
             [](int, uint32_t x, uint32_t, uint16_t s) { return x == 0 ? (s == 0 ? 255 : 0) : 255; });
    CILImage img;
    ASSERT_TRUE(img.LoadFromTIFFFile(file.constData()));
    EXPECT_TRUE(img.isColorImage());
    EXPECT_EQ(img.getDataType(), HXS_DT_UINT8);
    EXPECT_DOUBLE_EQ(at(img, 0, 0), 87); // pure red: (11 * 255) / 32
    EXPECT_DOUBLE_EQ(at(img, 1, 0), 255);
}

TEST_F(TiffFiles, OtherSampleFormats_LoadIntoWiderTypes)
{
    const QByteArray s16 = path("s16.tif");
    writeRaw(s16, 2, 1, 16, 1, SAMPLEFORMAT_INT, PHOTOMETRIC_MINISBLACK, 1,
             [](int, uint32_t x, uint32_t, uint16_t) { return x == 0 ? -300 : 300; });
    CILImage img;
    ASSERT_TRUE(img.LoadFromTIFFFile(s16.constData()));
    EXPECT_EQ(img.getDataType(), HXS_DT_FLOAT);
    EXPECT_EQ(pixels(img), (std::vector<double>{-300, 300}));
    const QByteArray u32 = path("u32.tif");
    writeRaw(u32, 2, 1, 32, 1, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, 1,
             [](int, uint32_t x, uint32_t, uint16_t) { return x == 0 ? 7 : 4000000000.0; });
    ASSERT_TRUE(img.LoadFromTIFFFile(u32.constData()));
    EXPECT_EQ(img.getDataType(), HXS_DT_INT64);
    EXPECT_EQ(pixels(img), (std::vector<double>{7, 4000000000.0}));
    const QByteArray white = path("white.tif");
    writeRaw(white, 2, 1, 8, 1, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISWHITE, 1,
             [](int, uint32_t x, uint32_t, uint16_t) { return x == 0 ? 0 : 255; });
    ASSERT_TRUE(img.LoadFromTIFFFile(white.constData()));
    EXPECT_EQ(pixels(img), (std::vector<double>{255, 0}));
}

TEST_F(TiffFiles, BadFiles_FailWithoutCrashOrGiantAllocation)
{
    CILImage good = makeImage(HXS_DT_UINT16, 64, 64);
    good.setConstData(5L);
    const QByteArray goodPath = path("good.tif");
    ASSERT_TRUE(good.saveAsTIFF(goodPath.constData()));
    QFile gf(QString::fromLatin1(goodPath));
    ASSERT_TRUE(gf.open(QIODevice::ReadOnly));
    const QByteArray bytes = gf.readAll();

    auto writeBytes = [&](const char* name, const QByteArray& content) {
        const QByteArray p = path(name);
        QFile f(QString::fromLatin1(p));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return p;
    };
    // Pixel data cut short: the directory (written last) is kept, the strips are truncated.
    QByteArray truncated = bytes;
    truncated.remove(4000, 4000);
    const QByteArray cases[] = {
        writeBytes("empty.tif", QByteArray()),
        writeBytes("magic.tif", QByteArray("GIF89a not a tiff at all")),
        writeBytes("short.tif", bytes.left(bytes.size() / 2)),
        writeBytes("truncated.tif", truncated),
        path("does-not-exist.tif"),
    };
    for (const QByteArray& p : cases) {
        CILImage img = makeImage(HXS_DT_UINT8, 1, 1, {42});
        EXPECT_FALSE(img.LoadFromTIFFFile(p.constData())) << p.constData();
        EXPECT_FALSE(CILImage::isImage(p.constData())) << p.constData();
        EXPECT_DOUBLE_EQ(at(img, 0, 0), 42); // unchanged
    }

    // A header that claims a huge image: 1,000,000 x 1,000,000 pixels of 16 bits in a tiny file.
    QByteArray huge = bytes;
    TIFF* t = TIFFOpen(goodPath.constData(), "r+");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 1000000u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1000000u);
    TIFFRewriteDirectory(t);
    TIFFClose(t);
    CILImage img;
    EXPECT_FALSE(img.LoadFromTIFFFile(goodPath.constData()));
    EXPECT_FALSE(CILImage::canInitFromFile(goodPath.constData()));
    EXPECT_FALSE(img.hasData());
    EXPECT_FALSE(CILImage::isImage(nullptr));
}
