// The image exporter: formats by suffix, the EPS text and what Ghostscript renders of it, TIFF
// and DICOM files read back with libtiff and DCMTK, pixel depths, and files that cannot or
// could not be written: folders that cannot be written, read-only files, and the mode of a
// file written over.

#include "hxcore/views/HXSImageExporter.h"

#include "hxtest/FileSizeLimit.h"
#include "hxtest/HxTest.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tiffio.h>

#include <iterator>
#include <memory>

#include <sys/stat.h>

namespace {

// The permission bits of \a path; -1 when it is missing.
int modeOf(const QString& path)
{
    struct stat info {};
    // The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid
    // and sticky, so the result can be compared directly with an octal mode such as 0644.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Each format the exporter writes, with the status a file that cannot be opened gives: Qt's
// writers report a failed save (7), the others a failed open (11).
struct FormatCase {
    const char* name;
    ESTATUS eCannotOpen;
};
// Shared by the tests for folders that cannot be written, read-only files and files written over.
// A format added here is covered by all three, and the count of files expected in the read-only
// test follows the size of this table.
const FormatCase kWrittenFormats[] = {{"a.bmp", HXS_WRITE_FAILED}, {"a.jpg", HXS_WRITE_FAILED},
                                      {"a.png", HXS_WRITE_FAILED}, {"a.tif", HXS_OPEN_FAILED},
                                      {"a.eps", HXS_OPEN_FAILED},  {"a.dcm", HXS_OPEN_FAILED}};

// A picture whose pixel (x, y) has the colour (10 x, 20 y, 7 (x + y)).
QImage pattern(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    // Painted as RGB32 and converted afterwards, so the same formula serves indexed, mono and
    // 16-bit formats. Pixel (1, 1) is (10, 20, 14), which is 0A140E in the EPS text. Neighbouring
    // pixels differ in both directions, so swapped axes or colour channels show up.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((10 * x) % 256, (20 * y) % 256, (7 * (x + y)) % 256));
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

QList<QByteArray> lines(const QByteArray& text)
{
    // A text that ends in a newline splits into one empty piece too many. Just that piece is
    // dropped, so the count equals the number of lines and an empty line within the text still
    // counts.
    QList<QByteArray> out = text.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The pixels of a file read with libtiff, and its resolution and compression.
struct TiffRead {
    // Stays null when the file cannot be opened or decoded, so a comparison with the expected
    // picture fails without a separate status.
    QImage image;
    float xres = 0, yres = 0;
    uint16_t compression = 0, unit = 0;
};
TiffRead readTiff(const QString& path)
{
    TiffRead r;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return r;
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &r.xres);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &r.yres);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &r.compression);
    TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &r.unit);
    // libtiff decodes into one 32-bit value per pixel, whatever the depth and compression of the
    // file.
    std::vector<uint32_t> raster(size_t(w) * h);
    // The top-left orientation makes raster row 0 the top row. Without it libtiff puts the origin
    // at the bottom left and the picture would come out upside down.
    if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        r.image = QImage(int(w), int(h), QImage::Format_RGB32);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // libtiff packs the channels in another order than QRgb, so they are taken apart
                // with its own macros and put together again.
                const uint32_t p = raster[y * w + x];
                r.image.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
            }
    }
    TIFFClose(t);
    return r;
}

} // namespace

TEST(ImageExporter, FormatFromFileName_Suffixes_Table)
{
    // Case does not matter, and the last suffix decides: a.b.tif is a TIFF. The dot in /tmp/x.y/a
    // belongs to the folder, so that name has no suffix and no format.
    const std::pair<const char*, HXSImageExportFormats> cases[] = {
        {"a.bmp", HXS_EXPORT_BMP},  {"a.JPG", HXS_EXPORT_JPEG}, {"a.jpeg", HXS_EXPORT_JPEG},
        {"a.Tif", HXS_EXPORT_TIFF}, {"a.TIFF", HXS_EXPORT_TIFF}, {"a.b.tif", HXS_EXPORT_TIFF},
        {"a.png", HXS_EXPORT_PNG},  {"a.wmf", HXS_EXPORT_WMF},  {"a.emf", HXS_EXPORT_EMF},
        {"a.eps", HXS_EXPORT_EPS},  {"a.dcm", HXS_EXPORT_DCM},  {"a", HXS_EXPORT_UNKNOWN},
        {"a.gif", HXS_EXPORT_UNKNOWN}, {"/tmp/x.y/a", HXS_EXPORT_UNKNOWN}};
    for (const auto& c : cases)
        EXPECT_EQ(CHXSImageExporter::formatFromFileName(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST(ImageExporter, SaveImage_UnwritableFormatsAndNullImage_StatusAndNoFile)
{
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    QImage image = pattern(4, 4);
    // The names a.wmf and a.emf are recognised as formats by formatFromFileName, yet saving them
    // is refused with the same status as a missing or unknown suffix.
    for (const char* name : {"a", "a.gif", "a.wmf", "a.emf"}) {
        QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(exporter.saveImage(image, path), HXS_INVALID_ARGUMENT) << name;
        EXPECT_FALSE(QFile::exists(path)) << name;
    }
    QImage null;
    QString path = dir.filePath(QStringLiteral("a.png"));
    EXPECT_EQ(exporter.saveImage(null, path), HXS_INVALID_POINTER);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ImageExporter, SaveImage_QtFormats_PixelsBackInFoldersWithAnyName)
{
    QTemporaryDir dir;
    // Accented and CJK letters in the folder name show that the path reaches the file system
    // intact for each of the Qt formats.
    const QString folder = dir.filePath(QStringLiteral("Données 实验"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CHXSImageExporter exporter;
    QImage image = pattern(13, 7);
    for (const char* suffix : {"bmp", "png", "jpg"}) {
        QString path = folder + QStringLiteral("/picture.") + QLatin1String(suffix);
        ASSERT_EQ(exporter.saveImage(image, path), HXS_NO_PROBLEM) << suffix;
        const QImage back(path);
        ASSERT_EQ(back.size(), image.size()) << suffix;
        // JPEG is lossy, so for it the size of the picture is the check; the other two must return
        // the exact pixels.
        if (QLatin1String(suffix) != QLatin1String("jpg")) {
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image) << suffix;
        }
    }
}

TEST(ImageExporter, EpsText_TwoByTwo_HeaderPixelLinesAndTrailer)
{
    const QImage image = pattern(2, 2);
    const QList<QByteArray> text = lines(CHXSImageExporter::epsText(image, HXS_EPS_COLOR, QStringLiteral("03/04/2024")));
    // 18 lines of header, one line for each of the two pixel rows, and the trailer.
    ASSERT_EQ(text.count(), 18 + 2 + 1);
    EXPECT_EQ(text[0], QByteArray("%!PS-Adobe-2.0 EPSF-1.2"));
    EXPECT_EQ(text[1], QByteArray("%%BoundingBox: 0 0 2 2"));
    EXPECT_EQ(text[4], QByteArray("%%CreationDate: 03/04/2024"));
    EXPECT_EQ(text[17], QByteArray("hxspic"));
    // Six hex digits per pixel in the order red, green, blue. Pixel (1, 0) is (10, 0, 7), hence
    // 0A0007. The upper row of the picture comes first.
    EXPECT_EQ(text[18], QByteArray("000000" "0A0007"));
    EXPECT_EQ(text[19], QByteArray("001407" "0A140E"));
    EXPECT_EQ(text[20], QByteArray("%%Trailer"));
}

TEST(ImageExporter, EpsText_GrayMode_OneLuminancePairPerPixel)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));   // (30 * 255) / 100 = 76 = 0x4C
    image.setPixel(1, 0, qRgb(0, 255, 0));   // (59 * 255) / 100 = 150 = 0x96
    image.setPixel(2, 0, qRgb(10, 20, 250)); // (300 + 1180 + 2750) / 100 = 42 = 0x2A
    const QList<QByteArray> text = lines(CHXSImageExporter::epsText(image, HXS_EPS_GRAY, QStringLiteral("x")));
    ASSERT_EQ(text.count(), 18 + 1 + 1);
    // Each pixel takes two digits here instead of six. The weights are 30, 59 and 11, and the
    // division by 100 drops the fraction: the last pixel gives 4230 / 100 = 42, written 2A.
    EXPECT_EQ(text[18], QByteArray("4C962A"));
}

TEST(ImageExporter, EpsText_Indexed_LinesOf66AndPaddedLastLine)
{
    // Eleven pixels of six digits fill one line of 66 exactly. The twelfth makes 72 digits, so its
    // six go to a second line, which is filled with 58 zeros to a length of 64.
    for (int n : {11, 12}) {
        QImage image(n, 1, QImage::Format_Indexed8);
        image.setColorTable({qRgb(1, 2, 3), qRgb(255, 128, 0)});
        image.fill(1);
        image.scanLine(0)[0] = 7; // outside the colour table: black
        const QList<QByteArray> text = lines(CHXSImageExporter::epsText(image, HXS_EPS_COLOR, QStringLiteral("x")));
        // Cuts off the 18 header lines and the trailer, 19 lines in all, and leaves the pixel
        // data.
        const QList<QByteArray> data = text.mid(18, text.count() - 19);
        if (n == 11) {
            ASSERT_EQ(data.count(), 1);
            EXPECT_EQ(data[0].size(), 66);
            EXPECT_TRUE(data[0].startsWith("000000FF8000"));
        } else {
            ASSERT_EQ(data.count(), 2);
            EXPECT_EQ(data[0].size(), 66);
            EXPECT_EQ(data[1], QByteArray("FF8000") + QByteArray(58, '0'));
        }
    }
}

TEST(ImageExporter, SaveImageAsEPS_Ghostscript_RendersThePixels)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    QImage image = pattern(6, 4);
    QString path = dir.filePath(QStringLiteral("picture.eps"));
    ASSERT_EQ(exporter.saveImage(image, path), HXS_NO_PROBLEM);
    const QString out = dir.filePath(QStringLiteral("render.ppm"));
    QProcess process;
    // At 72 dots per inch one PostScript point becomes one pixel. The bounding box has one point
    // per picture pixel and the page is cropped to it, so the rendering has the size of the
    // picture and can be compared pixel by pixel.
    process.start(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-r72"),
                       QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-sOutputFile=") + out, path});
    ASSERT_TRUE(process.waitForFinished(30000));
    // The exit code of Ghostscript is not looked at. If it wrote no file, this picture is null and
    // the size check fails.
    const QImage rendered(out);
    ASSERT_EQ(rendered.size(), image.size());
    EXPECT_EQ(rendered.convertToFormat(QImage::Format_RGB32), image);
}

// A 1-, 16- or 24-bit picture given to the EPS writer itself is refused with 19 before anything is
// written: no file is made, and an existing file of that name keeps its bytes (a file holding the
// header without a picture would replace it). The names lie in a folder with accented and CJK
// letters, which the writers hand to the system as its own file-name bytes.
TEST(ImageExporter, SaveImageAsEPS_UnusableDepth_Status19NoFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Données 实验"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString kept = folder + QStringLiteral("/kept.eps");
    {
        QFile file(kept);
        // Nine is the length of the text, so a short write stops the test here. The file is closed
        // at the end of the block, which puts the bytes on disk before the exporter meets them.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("%!PS kept") == 9);
    }
    CHXSImageExporter exporter;
    for (QImage::Format format : {QImage::Format_RGB16, QImage::Format_RGB888, QImage::Format_Mono}) {
        SCOPED_TRACE(int(format));
        QImage image = pattern(4, 4, format);
        QString path = folder + QStringLiteral("/direct.eps");
        EXPECT_EQ(exporter.saveImageAsEPS(image, path, HXS_EPS_COLOR, HXS_EPS_PAGE_DEFAULT), HXS_INVALID_ARGUMENT);
        EXPECT_FALSE(QFile::exists(path));
        QString existing = kept;
        EXPECT_EQ(exporter.saveImageAsEPS(image, existing, HXS_EPS_COLOR, HXS_EPS_PAGE_DEFAULT), HXS_INVALID_ARGUMENT);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("%!PS kept"));
        // Through saveImage the picture is converted first and keeps its pixels.
        QString tif = folder + QStringLiteral("/converted.tif");
        ASSERT_EQ(exporter.saveImage(image, tif), HXS_NO_PROBLEM);
        // The expected picture is converted from the reduced one, not from the original pattern,
        // so colours lost in the 16-bit and 1-bit formats are missing on both sides.
        EXPECT_EQ(readTiff(tif).image, image.convertToFormat(QImage::Format_RGB32)) << int(format);
    }
}

TEST(ImageExporter, SaveImageAsEps_DepthsTheWriterRefusesOrReadsAfterConversion)
{
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    struct Case {
        QImage::Format format;
        ESTATUS eStatus;
    };
    // For EPS, saveImage does not rescue the 24-, 16- and 1-bit pictures: they are refused as in
    // the direct call, although the same pictures can be saved as TIFF. The 8-bit gray and 64-bit
    // pictures are accepted.
    const Case cases[] = {{QImage::Format_RGB888, HXS_INVALID_ARGUMENT},  {QImage::Format_RGB16, HXS_INVALID_ARGUMENT},
                          {QImage::Format_Mono, HXS_INVALID_ARGUMENT},    {QImage::Format_Grayscale8, HXS_NO_PROBLEM},
                          {QImage::Format_RGBA64, HXS_NO_PROBLEM},        {QImage::Format_RGB32, HXS_NO_PROBLEM}};
    for (const Case& c : cases) {
        QImage image = pattern(4, 4, c.format);
        // The format number in the name gives each case a file of its own, so the check for
        // existence cannot be met by a file from an earlier case.
        QString path = dir.filePath(QStringLiteral("picture%1.eps").arg(int(c.format)));
        EXPECT_EQ(exporter.saveImage(image, path), c.eStatus) << int(c.format);
        EXPECT_EQ(QFile::exists(path), c.eStatus == HXS_NO_PROBLEM) << int(c.format);
        if (c.eStatus != HXS_NO_PROBLEM)
            continue;
        // The converted picture's pixels are in the file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        QString again = dir.filePath(QStringLiteral("rgb%1.eps").arg(int(c.format)));
        QImage copy = rgb;
        // The second file is written from the picture already converted to 32 bits. If the two
        // files agree byte for byte, the exporter's handling of the depth lost or changed nothing
        // compared with that conversion.
        ASSERT_EQ(exporter.saveImage(copy, again), HXS_NO_PROBLEM);
        QFile other(again);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), other.readAll()) << int(c.format) << ": the same file as the 32-bit picture gives";
    }
}

TEST(ImageExporter, SaveImageAsTIFF_Resolution_LzwAndPixels)
{
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    QImage image = pattern(9, 5);
    // 3780 dots per metre are 37.8 per centimetre, the unit in which the TIFF stores its
    // resolution. Qt counts per metre, so a value passed on without dividing by 100 would be
    // caught below.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QString path = dir.filePath(QStringLiteral("picture.TIFF"));
    ASSERT_EQ(exporter.saveImage(image, path), HXS_NO_PROBLEM);
    const TiffRead r = readTiff(path);
    EXPECT_EQ(r.image, image);
    EXPECT_NEAR(r.xres, 37.8f, 1e-4);
    EXPECT_NEAR(r.yres, 37.8f, 1e-4);
    EXPECT_EQ(r.compression, COMPRESSION_LZW);
    EXPECT_EQ(r.unit, RESUNIT_CENTIMETER);
    // Hidden files are counted too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).count(), 1); // no temporary file left
}

TEST(ImageExporter, SaveImageAsDCM_DcmtkReadsRgbPixels)
{
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    QImage image = pattern(5, 3);
    QString path = dir.filePath(QStringLiteral("picture.dcm"));
    ASSERT_EQ(exporter.saveImage(image, path), HXS_NO_PROBLEM);
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(QFile::encodeName(path).constData()).good());
    DcmDataset* pData = file.getDataset();
    // Started at 0, so an attribute missing from the file fails the comparisons below even though
    // the results of the three lookups are not checked.
    Uint16 rows = 0, cols = 0, samples = 0;
    pData->findAndGetUint16(DCM_Rows, rows);
    pData->findAndGetUint16(DCM_Columns, cols);
    pData->findAndGetUint16(DCM_SamplesPerPixel, samples);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(samples, 3);
    // Points into memory owned by the dataset, so it is valid as long as the file object lives and
    // must not be freed here.
    const Uint8* pPixels = nullptr;
    unsigned long nBytes = 0;
    ASSERT_TRUE(pData->findAndGetUint8Array(DCM_PixelData, pPixels, &nBytes).good());
    // 5 x 3 pixels with 3 bytes each make 45. More is allowed because DICOM values have an even
    // length, which adds a padding byte.
    ASSERT_GE(nBytes, 45ul);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb c = image.pixel(x, y);
            // Rows follow each other without gaps and the three colours of a pixel lie side by
            // side: pixel (2, 1) begins at byte (1 x 5 + 2) x 3 = 21.
            const Uint8* p = pPixels + (y * 5 + x) * 3;
            EXPECT_EQ(QColor(p[0], p[1], p[2]), QColor(c)) << x << "," << y;
        }
}

TEST(ImageExporter, SaveImage_FailedWrite_OldFileKeptNothingLeft)
{
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    const QByteArray old = "the earlier file";
    // 160,000 pixels, far more than fit into the 4096 bytes allowed below, so the write breaks off
    // after it has started and not when the file is opened.
    const QImage large = pattern(400, 400);
    for (const char* name : {"big.eps", "big.bmp", "big.tif"}) {
        QString path = dir.filePath(QString::fromLatin1(name));
        hxtest::writeFile(path, old);
        QImage image = large;
        ESTATUS eStatus = HXS_NO_PROBLEM;
        {
            // The limit object lives for this block alone, so reading back and reporting happen
            // after it is gone. The status is declared outside to outlast it.
            hxtest::FileSizeLimit limit(4096);
            if (!limit.active())
                GTEST_SKIP() << "the file-size limit cannot be set here";
            eStatus = exporter.saveImage(image, path);
        }
        EXPECT_EQ(eStatus, HXS_WRITE_FAILED) << name;
        EXPECT_EQ(hxtest::readFile(path), old) << name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).count(), 1) << name;
        // Clears the folder for the next name, so that the count of one file holds on each pass.
        QFile::remove(path);
    }
}

TEST(ImageExporter, SaveImage_FolderThatCannotBeWritten_StatusOfTheFormatAndNothingWritten)
{
    // A folder that is missing, and one the process really cannot write (also as root: the
    // helper drops the capabilities that pass over file modes).
    for (const bool bReadOnly : {false, true}) {
        SCOPED_TRACE(bReadOnly ? "read-only folder" : "missing folder");
        QTemporaryDir dir;
        const QString folder = bReadOnly ? dir.filePath(QStringLiteral("locked")) : dir.filePath(QStringLiteral("missing"));
        if (bReadOnly) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        // Held by pointer because the missing-folder pass has nothing to lock, and because the
        // lock has to be released before the end of the pass.
        std::unique_ptr<hxtest::ReadOnlyFolder> pLock;
        if (bReadOnly) {
            pLock = std::make_unique<hxtest::ReadOnlyFolder>(folder);
            // If the folder could still be written, the saves would succeed and the checks below
            // would blame the exporter. The pass is therefore marked as failed and left.
            if (!pLock->isEffective()) {
                ADD_FAILURE() << "the folder stays writable";
                continue;
            }
        }
        hxtest::PostedLogEntries log;
        CHXSImageExporter exporter;
        QImage image = pattern(3, 3);
        for (const FormatCase& c : kWrittenFormats) {
            QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
            EXPECT_EQ(exporter.saveImage(image, path), c.eCannotOpen) << c.name;
            EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
        }
        // The DICOM exporter tells its own failure.
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to access(write data) DICOM file: ") + folder + QStringLiteral("/a.dcm"), 3));
        // Released before the folder is listed, and before the temporary directory has to remove
        // it. On the missing-folder pass the pointer is empty and the listing of a folder that
        // does not exist is empty as well.
        pLock.reset();
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(ImageExporter, SaveImage_OverAReadOnlyFile_RefusedAndTheFileLeftAsItIs)
{
    // A file of mode 0444: refused also for a process that file modes do not stop (root), so the
    // case runs the same for every user.
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    QImage image = pattern(5, 4);
    const QByteArray old = "the earlier file";
    for (const FormatCase& c : kWrittenFormats) {
        SCOPED_TRACE(c.name);
        QString path = dir.filePath(QString::fromLatin1(c.name));
        hxtest::writeFile(path, old);
        // The mode is changed after the earlier content has been written, since the helper needs
        // to write the file first. Content and mode are both compared after the refused save.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        hxtest::PostedLogEntries log;
        EXPECT_EQ(exporter.saveImage(image, path), c.eCannotOpen);
        EXPECT_EQ(hxtest::readFile(path), old);
        EXPECT_EQ(modeOf(path), 0444);
        // TIFF and EPS share the open-failed status with DICOM, so the suffix picks out the format
        // whose log message is expected.
        if (c.eCannotOpen == HXS_OPEN_FAILED && QFileInfo(path).suffix() == QLatin1String("dcm")) {
            EXPECT_TRUE(log.contains(QStringLiteral("Unable to access(write data) DICOM file: ") + path, 3));
        }
    }
    // One file per format, the ones put there by the loop. A larger count would mean that a
    // refused save had left something behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).count(), int(std::size(kWrittenFormats)))
        << "no temporary file left";
}

TEST(ImageExporter, SaveImage_OverAWritableFile_RewrittenWithItsModeNewFiles0644)
{
    QTemporaryDir dir;
    CHXSImageExporter exporter;
    QImage image = pattern(5, 4);
    for (const FormatCase& c : kWrittenFormats) {
        SCOPED_TRACE(c.name);
        QString path = dir.filePath(QString::fromLatin1(c.name));
        hxtest::writeFile(path, "the earlier file");
        // 0640 differs from the 0644 expected of new files, so an exporter that replaced the file
        // and forgot to carry over its mode would be caught.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        ASSERT_EQ(exporter.saveImage(image, path), HXS_NO_PROBLEM);
        // Shows merely that the content changed. Whether the new content is a complete picture is
        // checked after the loop for PNG, TIFF and DICOM.
        EXPECT_NE(hxtest::readFile(path), QByteArray("the earlier file"));
        EXPECT_EQ(modeOf(path), 0640);
        QString fresh = dir.filePath(QStringLiteral("new-") + QLatin1String(c.name));
        ASSERT_EQ(exporter.saveImage(image, fresh), HXS_NO_PROBLEM);
        EXPECT_EQ(modeOf(fresh), 0644);
    }
    // The pictures are whole: read back through the readers of their formats.
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("a.png"))).convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(readTiff(dir.filePath(QStringLiteral("a.tif"))).image, image);
    DcmFileFormat dicom;
    EXPECT_TRUE(dicom.loadFile(QFile::encodeName(dir.filePath(QStringLiteral("a.dcm"))).constData()).good());
}

TEST(ImageExporter, SetImageTransparency_Channels_AlphaAndColours)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(200, 0, 30));
    source.setPixel(1, 0, qRgb(0, 90, 0));
    QImage red;
    red = QImage(2, 1, QImage::Format_RGB32);
    ASSERT_EQ(CHXSImageExporter::setImageTransparency(&source, &red, 'r'), HXS_NO_PROBLEM);
    // With a separate target the alpha is the red value of the source, 200, and each colour
    // channel becomes 255 where the source is not zero: (200, 0, 30) gives (255, 0, 255). The
    // second pixel has no red and so is fully transparent.
    EXPECT_EQ(red.pixel(0, 0), qRgba(255, 0, 255, 200));
    EXPECT_EQ(red.pixel(1, 0), qRgba(0, 255, 0, 0));
    // Without a target the picture passed in is changed itself, so a copy is used and the source
    // stays as it was for the calls below. Here the colours are kept and the alpha takes the green
    // value, 90.
    QImage green = source;
    ASSERT_EQ(CHXSImageExporter::setImageTransparency(&green, nullptr, 'G'), HXS_NO_PROBLEM);
    EXPECT_EQ(green.pixel(1, 0), qRgba(0, 90, 0, 90));
    EXPECT_EQ(CHXSImageExporter::setImageTransparency(nullptr, nullptr, 'R'), HXS_INVALID_POINTER);
    EXPECT_EQ(CHXSImageExporter::setImageTransparency(&source, nullptr, 'A'), HXS_INVALID_ARGUMENT);
    // A target of another size than the source is refused: 1 x 1 against 2 x 1.
    QImage small(1, 1, QImage::Format_ARGB32);
    EXPECT_EQ(CHXSImageExporter::setImageTransparency(&source, &small, 'B'), HXS_INVALID_ARGUMENT);
}
