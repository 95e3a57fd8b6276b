#include "ImageTestUtil.h"

#include "hxtest/HxTest.h"
#include "hxtest/LargestAllocation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <tiffio.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <vector>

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

TEST_F(TiffFiles, SaveAndLoad_LargeWritesInPiecesBitExact)
{
    // Sizes around the ways a write reaches the file: pixels right after the header, pixels on a
    // page written with the first page in one call (one strip, several, strips of rows longer than
    // 1 MiB), and a buffer that starts on a huge page (the large ones).
    const struct {
        HXSDataTypes type;
        long w, h;
    } cases[] = {
        {HXS_DT_UINT16, 61, 37}, {HXS_DT_UINT16, 301, 151}, {HXS_DT_FLOAT, 1031, 613},
        {HXS_DT_FLOAT, 300007, 3}, {HXS_DT_UINT16, 1501, 1499},
    };
    for (const auto& c : cases) {
        CILImage img;
        ASSERT_TRUE(img.InitWithType(c.type, c.w, c.h));
        for (long y = 0; y < c.h; ++y)
            for (long x = 0; x < c.w; ++x)
                img.setValue(y, x, double((x * 131 + y * 7919) % 65521));
        const QByteArray file = path("pieces.tif");
        ASSERT_TRUE(img.saveAsTIFF(file.constData())) << c.w;
        // libtiff reads the strips back on its own: every byte is where the directory says.
        TIFF* t = TIFFOpen(file.constData(), "r");
        ASSERT_NE(t, nullptr);
        std::vector<unsigned char> read(img.getDataSize());
        tmsize_t at = 0;
        for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
            const tmsize_t n = TIFFReadEncodedStrip(t, s, read.data() + at, static_cast<tmsize_t>(read.size()) - at);
            ASSERT_GT(n, 0) << c.w;
            at += n;
        }
        TIFFClose(t);
        ASSERT_EQ(static_cast<std::size_t>(at), read.size()) << c.w;
        EXPECT_EQ(std::memcmp(read.data(), img.get_data(), read.size()), 0) << c.w;
        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(file.constData(), 0)) << c.w;
        ASSERT_EQ(back.getDataSize(), img.getDataSize());
        EXPECT_EQ(std::memcmp(back.get_data(), img.get_data(), img.getDataSize()), 0) << c.w;
    }
}

// Saved files hold their pixels on a page once there are enough of them: the strips follow one
// another from offset 4096, the bytes between the header and the first strip are zeros, and both
// libtiff's own strip reader and the loader give back every pixel bit for bit. Small images keep
// their pixels right after the header. Odd sizes, every type, one strip and several.
TEST_F(TiffFiles, Save_PixelsOnAPage_ReadBackBitExactByLibtiffAndLoader)
{
    const struct {
        HXSDataTypes type;
        long w, h;
        bool paged;
    } cases[] = {
        {HXS_DT_UINT8, 37, 11, false},    {HXS_DT_UINT16, 181, 181, false}, {HXS_DT_UINT8, 256, 256, true},
        {HXS_DT_UINT16, 301, 151, true},  {HXS_DT_INT64, 257, 129, true},   {HXS_DT_FLOAT, 1031, 613, true},
        {HXS_DT_DOUBLE, 513, 517, true},  {HXS_DT_UINT16, 1501, 1499, true}, {HXS_DT_FLOAT, 300007, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.w << " x " << c.h);
        CILImage img = makeImageFn(c.type, c.w, c.h, [&](long x, long y) {
            const double v = double((x * 131 + y * 7919) % 65521);
            return c.type == HXS_DT_UINT8 ? double((x * 7 + y * 3) % 256) : c.type == HXS_DT_INT64 ? v * 1e9 - x : v;
        });
        img.setResolution(300.f, 150.f);
        const QByteArray file = path("paged.tif");
        ASSERT_TRUE(img.saveAsTIFF(file.constData()));
        const QByteArray bytes = hxtest::readFile(QString::fromLatin1(file));

        TIFF* t = TIFFOpen(file.constData(), "r");
        ASSERT_NE(t, nullptr);
        std::vector<unsigned char> read(img.getDataSize());
        const uint32_t strips = TIFFNumberOfStrips(t);
        const uint64_t first = TIFFGetStrileOffset(t, 0);
        EXPECT_EQ(first, c.paged ? 4096u : 8u);
        uint64_t next = first;
        tmsize_t at = 0;
        for (uint32_t s = 0; s < strips; ++s) {
            EXPECT_EQ(TIFFGetStrileOffset(t, s), next) << s; // strip after strip, no gaps
            next += TIFFGetStrileByteCount(t, s);
            const tmsize_t n = TIFFReadEncodedStrip(t, s, read.data() + at, static_cast<tmsize_t>(read.size()) - at);
            ASSERT_GT(n, 0) << s;
            at += n;
        }
        float xres = 0.f;
        EXPECT_TRUE(TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres));
        EXPECT_FLOAT_EQ(xres, 300.f);
        TIFFClose(t);
        ASSERT_EQ(static_cast<std::size_t>(at), read.size());
        EXPECT_EQ(std::memcmp(read.data(), img.get_data(), read.size()), 0);
        ASSERT_GE(static_cast<uint64_t>(bytes.size()), next);
        EXPECT_EQ(bytes.mid(8, static_cast<int>(first) - 8), QByteArray(static_cast<int>(first) - 8, '\0'));
        EXPECT_EQ(std::memcmp(bytes.constData() + first, img.get_data(), img.getDataSize()), 0);

        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(file.constData(), 0));
        EXPECT_EQ(back.getDataType(), c.type);
        EXPECT_EQ(back.getWidth(), c.w);
        EXPECT_EQ(back.getHeight(), c.h);
        ASSERT_EQ(back.getDataSize(), img.getDataSize());
        EXPECT_EQ(std::memcmp(back.get_data(), img.get_data(), img.getDataSize()), 0);
        EXPECT_FLOAT_EQ(back.getYResolution(), 150.f);
    }
}

// A save puts the whole file in place and nothing else: a new name, a name that is taken (the old
// file is replaced), and a name taken by a folder (the save fails, the folder stays as it was).
// No temporary file stays beside the target, and the file is readable by all (0644).
TEST_F(TiffFiles, Save_NewOrTakenName_LeavesOnlyTheWholeTarget)
{
    QDir folder(dir.path());
    const QString file = dir.filePath(QStringLiteral("one.tif"));
    CILImage a = makeImage(HXS_DT_UINT16, 300, 300);
    a.setConstData(11L);
    CILImage b = makeImage(HXS_DT_FLOAT, 5, 3);
    b.setConstData(2.5);
    for (const CILImage* img : {&a, &b, &a}) {
        ASSERT_TRUE(img->saveAsTIFF(file));
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("one.tif")});
        EXPECT_EQ(QFile::permissions(file) & 0x7777,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(file));
        EXPECT_EQ(back.getDataType(), img->getDataType());
        ASSERT_EQ(back.getDataSize(), img->getDataSize());
        EXPECT_EQ(std::memcmp(back.get_data(), img->get_data(), img->getDataSize()), 0);
    }
    ASSERT_TRUE(folder.mkdir(QStringLiteral("taken.tif")));
    EXPECT_FALSE(a.saveAsTIFF(dir.filePath(QStringLiteral("taken.tif"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.tif"))).isDir());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("one.tif")});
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

// A save over a file that is there already: a read-only one (no write permission for its owner,
// which counts also for root) is refused and left byte for byte and with its mode, with nothing
// beside it; a writable one is replaced by the new picture and keeps its mode.
TEST_F(TiffFiles, Save_OverAnExistingFile_ReadOnlyRefusedWritableRewrittenWithItsMode)
{
    const struct {
        mode_t mode;
        bool bReadOnly;
    } cases[] = {{0444, true}, {0400, true}, {0464, true}, {0600, false}, {0664, false}, {0640, false}};
    const CILImage earlier = makeImage(HXS_DT_UINT16, 4, 3, {1, 2, 3, 4, 5, 6});
    const CILImage later = makeImage(HXS_DT_FLOAT, 5, 2, {0.5, 1.5, 2.5});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("taken.tif"));
        ASSERT_TRUE(earlier.saveAsTIFF(file));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        const QByteArray before = hxtest::readFile(file);
        EXPECT_EQ(later.saveAsTIFF(file), !c.bReadOnly);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("taken.tif")});
        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(file));
        if (c.bReadOnly) {
            EXPECT_EQ(hxtest::readFile(file), before);
        } else {
            EXPECT_EQ(back.getDataType(), HXS_DT_FLOAT);
            EXPECT_EQ(pixels(back), pixels(later));
        }
    }
}

// Folders with accented and CJK names are common on Linux: the QString forms and the byte forms
// (names as the file system spells them) reach the same file.
TEST_F(TiffFiles, SaveAndLoad_NonAsciiFolders)
{
    const CILImage a = makeImage(HXS_DT_UINT16, 3, 2, {1, 2, 3, 4, 5, 6});
    for (const QString& folder : hxtest::nonAsciiFolderNames()) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        const QString file = dir.filePath(folder + QStringLiteral("/caf\u00e9.tif"));
        ASSERT_TRUE(a.saveAsTIFF(file)) << file.toStdString();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(CILImage::isImage(file));
        EXPECT_TRUE(CILImage::isImage(QFile::encodeName(file).constData()));
        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(file)) << file.toStdString();
        EXPECT_EQ(pixels(back), pixels(a));
        CILImage fromBytes;
        ASSERT_TRUE(fromBytes.LoadFromTIFFFile(QFile::encodeName(file).constData()));
        EXPECT_EQ(pixels(fromBytes), pixels(a));
        EXPECT_NE(fromBytes.getFrameData(0), nullptr); // the remembered path reaches the file again
        const QString copy = dir.filePath(folder + QStringLiteral("/copy.tif"));
        ASSERT_TRUE(back.saveAsTIFF(QFile::encodeName(copy).constData()));
        EXPECT_EQ(hxtest::readFile(copy), hxtest::readFile(file));
    }
}

// A save that cannot write every byte (here a full disk) fails and leaves the file that was there
// byte for byte, without a temporary file beside it.
TEST_F(TiffFiles, Save_DiskFull_KeepsOldFileAndReportsFailure)
{
    const QString file = dir.filePath(QStringLiteral("keep.tif"));
    const CILImage small = makeImage(HXS_DT_UINT8, 4, 4, {1, 2, 3});
    ASSERT_TRUE(small.saveAsTIFF(file));
    const QByteArray before = hxtest::readFile(file);
    CILImage big = makeImage(HXS_DT_FLOAT, 300, 300);
    big.setConstData(7.0);
    {
        hxtest::FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(big.saveAsTIFF(file));
    }
    EXPECT_EQ(hxtest::readFile(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.tif")});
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

// Files of other writers with one row per strip: rows just below, at and above the block the
// loader reads small pieces in (4096 bytes), on every page of a stack, read back value for value.
TEST_F(TiffFiles, RowStrips_AroundTheReadBlock_LoadEveryValueOfEveryPage)
{
    const struct {
        uint32_t w;
        uint16_t bits;
    } cases[] = {{2047, 8}, {2048, 16}, {4095, 8}, {4097, 8}, {1500, 16}, {1023, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.bits << " bits");
        const QByteArray file = path("rows.tif");
        const uint32_t h = 5;
        const uint16_t format = c.bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT;
        const auto value = [&](int p, uint32_t x, uint32_t y, uint16_t) { return double((x * 3 + y * 41 + p * 97) % 251); };
        writeRaw(file, c.w, h, c.bits, 1, format, PHOTOMETRIC_MINISBLACK, 3, value);
        for (int page : {2, 0, 1}) {
            CILImage img;
            ASSERT_TRUE(img.LoadFromTIFFFile(file.constData(), page)) << page;
            EXPECT_EQ(img.getImageCount(), 3);
            ASSERT_EQ(img.getWidth(), static_cast<long>(c.w));
            ASSERT_EQ(img.getHeight(), static_cast<long>(h));
            const std::vector<double> got = pixels(img);
            std::size_t wrong = 0;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < c.w; ++x)
                    wrong += got[y * c.w + x] != value(page, x, y, 0);
            EXPECT_EQ(wrong, 0u) << page;
        }
    }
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

namespace {

/// How a page is stored by libtiff in the file-layout table below.
struct Layout {
    const char* name;
    uint16_t compression;
    bool tiled;
    bool palette;
    uint32_t tileWidth = 16, tileLength = 16; ///< of a tiled layout
};

/// Writes a 37 x 21 page of 8- or 16-bit samples in \a layout (value 7x + 3y, modulo the depth;
/// in a palette file the index, with a gray ramp as colour map).
void writeLayout(const QString& file, const Layout& layout, uint16_t bits)
{
    const uint32_t w = 37, h = 21;
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_UINT));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, layout.compression);
    const uint32_t levels = 1u << bits;
    auto value = [&](uint32_t x, uint32_t y) { return (7 * x + 3 * y) % levels; };
    std::vector<uint16_t> red, green, blue;
    if (layout.palette) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
        for (uint32_t i = 0; i < levels; ++i) {
            // Gray ramp: entry i has the 16-bit level of sample i.
            const uint16_t level = static_cast<uint16_t>(bits == 8 ? i * 257 : i);
            red.push_back(level);
            green.push_back(level);
            blue.push_back(level);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    }
    auto put = [&](unsigned char* d, uint32_t v) {
        if (bits == 8) {
            *d = static_cast<uint8_t>(v);
        } else {
            const uint16_t q = static_cast<uint16_t>(v);
            std::memcpy(d, &q, 2);
        }
    };
    const uint32_t bpp = bits / 8;
    if (layout.tiled) {
        const uint32_t tw = layout.tileWidth, th = layout.tileLength;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(t, TIFFTAG_TILELENGTH, th);
        std::vector<unsigned char> tile(tw * th * bpp);
        for (uint32_t ty = 0; ty < h; ty += th)
            for (uint32_t tx = 0; tx < w; tx += tw) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < th && ty + y < h; ++y)
                    for (uint32_t x = 0; x < tw && tx + x < w; ++x)
                        put(tile.data() + (y * tw + x) * bpp, value(tx + x, ty + y));
                ASSERT_GE(TIFFWriteTile(t, tile.data(), tx, ty, 0, 0), 0);
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4u);
        std::vector<unsigned char> row(w * bpp);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                put(row.data() + x * bpp, value(x, y));
            ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
        }
    }
    TIFFWriteDirectory(t);
    TIFFClose(t);
}

} // namespace

// Files of other programs: compressed strips, tiles and palettes, as libtiff writes them, load
// with the values that were written.
TEST_F(TiffFiles, CompressedTiledAndPaletteFiles_LoadTheWrittenValues)
{
    const Layout layouts[] = {
        {"lzw", COMPRESSION_LZW, false, false},
        {"deflate", COMPRESSION_ADOBE_DEFLATE, false, false},
        {"packbits", COMPRESSION_PACKBITS, false, false},
        {"tiled", COMPRESSION_NONE, true, false},
        {"tiled-lzw", COMPRESSION_LZW, true, false},
        {"palette", COMPRESSION_NONE, false, true},
        {"palette-deflate-tiled", COMPRESSION_ADOBE_DEFLATE, true, true},
        // One tile larger than the page both ways, as tools write small images with their
        // default tile size, and tiles taller than the page.
        {"tile-larger-than-the-page", COMPRESSION_NONE, true, false, 256, 256},
        {"tile-larger-than-the-page-lzw", COMPRESSION_LZW, true, false, 256, 256},
        {"tiles-taller-than-the-page-deflate", COMPRESSION_ADOBE_DEFLATE, true, false, 16, 512},
    };
    for (const Layout& layout : layouts) {
        for (uint16_t bits : {uint16_t(8), uint16_t(16)}) {
            const QString file = dir.filePath(QString::fromLatin1(layout.name) + QString::number(bits) + QStringLiteral(".tif"));
            writeLayout(file, layout, bits);
            CILImage img;
            ASSERT_TRUE(img.LoadFromTIFFFile(file)) << layout.name << " " << bits;
            EXPECT_EQ(img.getWidth(), 37);
            EXPECT_EQ(img.getHeight(), 21);
            EXPECT_EQ(img.getDataType(), bits == 8 ? HXS_DT_UINT8 : HXS_DT_UINT16);
            EXPECT_EQ(img.isColorImage(), layout.palette);
            const uint32_t levels = 1u << bits;
            for (long y = 0; y < 21; ++y)
                for (long x = 0; x < 37; ++x)
                    ASSERT_DOUBLE_EQ(at(img, x, y), double((7 * x + 3 * y) % levels)) << layout.name << " " << bits << " at " << x << "," << y;
        }
    }
}

// A small compressed file may describe a page whose pixels, once converted to the loaded type,
// need more than the library allocates for an image (here 8-bit signed samples that load as
// float: 1.3 GB of samples, 5.2 GB of pixels, from a 1.3 MB file). It is refused before anything
// is allocated.
TEST_F(TiffFiles, PageBeyondTheAllocationCap_RefusedBeforeAllocating)
{
    const QString file = dir.filePath(QStringLiteral("bomb.tif"));
    const uint32_t w = 65536, h = 20000;
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_INT));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<unsigned char> stored(1300 * 1000, 0x55); // not valid deflate data: never decoded
    ASSERT_GE(TIFFWriteRawStrip(t, 0, stored.data(), static_cast<tmsize_t>(stored.size())), 0);
    TIFFWriteDirectory(t);
    TIFFClose(t);
    EXPECT_FALSE(CILImage::isImage(file));
    CILImage img = makeImage(HXS_DT_UINT8, 1, 1, {42});
    EXPECT_FALSE(img.LoadFromTIFFFile(file));
    EXPECT_DOUBLE_EQ(at(img, 0, 0), 42);
}

namespace {

/// A little-endian TIFF of one page of w x h 16-bit grey pixels stored as a single tile of
/// tw x th (w <= tw, h <= th) in \a compression, the tile's stored bytes being \a data.
QByteArray oneTileTiff(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint16_t compression, const QByteArray& data)
{
    QByteArray file("II*\0", 4);
    auto put16 = [&file](uint16_t n) { file.append(char(n & 0xff)).append(char(n >> 8)); };
    auto put32 = [&](uint32_t n) {
        put16(uint16_t(n & 0xffff));
        put16(uint16_t(n >> 16));
    };
    put32(8);
    const uint32_t dataAt = 8 + 2 + 10 * 12 + 4;
    const struct {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = {{TIFFTAG_IMAGEWIDTH, 4, w},      {TIFFTAG_IMAGELENGTH, 4, h},
                   {TIFFTAG_BITSPERSAMPLE, 3, 16},  {TIFFTAG_COMPRESSION, 3, compression},
                   {TIFFTAG_PHOTOMETRIC, 3, 1},     {TIFFTAG_SAMPLESPERPIXEL, 3, 1},
                   {TIFFTAG_TILEWIDTH, 4, tw},      {TIFFTAG_TILELENGTH, 4, th},
                   {TIFFTAG_TILEOFFSETS, 4, dataAt}, {TIFFTAG_TILEBYTECOUNTS, 4, uint32_t(data.size())}};
    put16(10);
    for (const auto& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(uint16_t(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    return file + data;
}

/// \a rows rows of a tile \a tw samples wide; sample (x, y) is 7 (16y + x) + 1.
QByteArray tileRows(uint32_t tw, uint32_t rows)
{
    QByteArray data;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < tw; ++x) {
            const uint16_t v = uint16_t(7 * (16 * y + x) + 1);
            data.append(char(v & 0xff)).append(char(v >> 8));
        }
    return data;
}

} // namespace

// The fuzzer's 242-byte file whose one tile of 96 x 4,177,592,320 pixels would take 747 GiB (its
// page is 1 x 6, in a compression no codec has): the load refuses it, nothing is thrown and the
// image keeps what it held.
TEST_F(TiffFiles, FuzzInputTileOfHundredsOfGigabytes_RefusedWithoutThrowing)
{
    const QString file = QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/tiff/tile-length-past-the-page-750GB.tif");
    ASSERT_TRUE(QFileInfo(file).isFile());
    CILImage img = makeImage(HXS_DT_UINT8, 1, 1, {42});
    bool loaded = true;
    const size_t largest = hxtest::largestAllocationDuring([&] {
        EXPECT_NO_THROW(CILImage::isImage(file));
        EXPECT_NO_THROW(loaded = img.LoadFromTIFFFile(file));
    });
    EXPECT_FALSE(loaded);
    EXPECT_DOUBLE_EQ(at(img, 0, 0), 42);
    EXPECT_LT(largest, size_t(16) << 20);
}

// A tile is decoded only down to the page's last row, and only from what its own stored bytes can
// give: a tile whose rows run far past the page loads when the page's rows are there; one whose
// page rows are not there, whose one row is wider than the file could hold, or whose compressed
// bytes are too few for what it declares is refused before its pixels are allocated.
TEST_F(TiffFiles, TileLargerThanThePageOrTheFile_BoundedByBoth)
{
    const uint32_t far = 4177592320u; // a multiple of 16, as tile lengths are
    const struct {
        const char* what;
        QByteArray file;
        bool loads;
    } cases[] = {
        {"rows far past the page, the page's six rows stored", oneTileTiff(3, 6, 16, far, COMPRESSION_NONE, tileRows(16, 6)), true},
        {"rows far past the page, 64 bytes stored", oneTileTiff(3, 6, 16, far, COMPRESSION_NONE, tileRows(16, 2)), false},
        {"a row of 2 GiB over a 1 x 1 page, 64 bytes stored", oneTileTiff(1, 1, 1u << 30, 16, COMPRESSION_NONE, tileRows(16, 2)), false},
        {"512 MiB from 100 deflated bytes", oneTileTiff(1, 4096, 65536, 4096, COMPRESSION_ADOBE_DEFLATE, QByteArray(100, '\x55')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("tile.tif"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(c.file), c.file.size());
        out.close();
        CILImage img = makeImage(HXS_DT_UINT8, 1, 1, {42});
        bool loaded = !c.loads, readable = !c.loads;
        const size_t largest = hxtest::largestAllocationDuring([&] {
            EXPECT_NO_THROW(readable = CILImage::isImage(file));
            EXPECT_NO_THROW(loaded = img.LoadFromTIFFFile(file));
        });
        EXPECT_EQ(readable, c.loads);
        EXPECT_EQ(loaded, c.loads);
        EXPECT_LT(largest, size_t(16) << 20);
        if (!c.loads) {
            EXPECT_DOUBLE_EQ(at(img, 0, 0), 42);
            continue;
        }
        ASSERT_EQ(img.getWidth(), 3);
        ASSERT_EQ(img.getHeight(), 6);
        for (long y = 0; y < 6; ++y)
            for (long x = 0; x < 3; ++x)
                EXPECT_DOUBLE_EQ(at(img, x, y), 7.0 * (16 * y + x) + 1) << x << "," << y;
    }
}
