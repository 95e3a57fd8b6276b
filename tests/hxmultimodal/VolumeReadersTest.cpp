// The volume readers on files written by the tests: DICOM series (signed CT, shuffled, with a
// scout, equal positions, non-monochrome files), multi-frame files with a frame range, TIFF stacks.

#include "VolumeFixtures.h"

#include "readers/CVolumeDicom.h"
#include "readers/CVolumeTiff.h"
#include "readers/VolumeAutoHist.h"
#include "readers/VolumeQuantize.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cmath>

using namespace volumefixtures;

namespace {

class Readers : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

/// A slice whose every pixel holds \a value.
CtSlice flat(int value, const char* position)
{
    CtSlice s;
    s.position = position;
    s.values.assign(size_t(s.rows * s.columns), value);
    return s;
}

int voxel(const CVolumeDicom& r, int x, int y, int z)
{
    return r.m_pVolumeBuffer[size_t(x) + size_t(y) * r.m_nWidth + size_t(z) * r.m_nWidth * r.m_nHeight];
}

} // namespace

TEST_F(Readers, LoadImages_ShuffledSignedCTSeries_SortsByPositionAndFillsTheRangeWithoutWrap)
{
    // Slices at z 0, 2, 4, 6 with values -1024 (air) .. 3071, written in shuffled order, plus a
    // scout of another size and a colour file that must be left out.
    const struct {
        const char* name;
        int value;
        const char* position;
    } slices[] = {{"c.dcm", 1000, "0\\0\\4"}, {"a.dcm", -1024, "0\\0\\0"}, {"d.dcm", 3071, "0\\0\\6"}, {"b.dcm", 0, "0\\0\\2"}};
    QStringList files;
    for (const auto& s : slices) {
        files << path(s.name);
        ASSERT_TRUE(writeCt(files.last(), flat(s.value, s.position)));
    }
    CtSlice scout = flat(5, "0\\0\\3");
    scout.rows = 8;
    scout.values.assign(size_t(scout.rows * scout.columns), 5);
    files << path("scout.dcm");
    ASSERT_TRUE(writeCt(files.last(), scout));
    CtSlice colour = flat(5, "0\\0\\8");
    colour.photometric = "PALETTE COLOR";
    files << path("colour.dcm");
    ASSERT_TRUE(writeCt(files.last(), colour));

    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
    EXPECT_EQ(reader.m_nWidth, 5u);
    EXPECT_EQ(reader.m_nHeight, 4u);
    EXPECT_EQ(reader.m_nDepth, 4u);
    EXPECT_EQ(reader.m_lstLoadedFiles, (QStringList{path("a.dcm"), path("b.dcm"), path("c.dcm"), path("d.dcm")}));
    // Stored values carry the bias of half the range: -1024 is 31744, 3071 is 35839.
    EXPECT_EQ(reader.m_nMinValue, 31744u);
    EXPECT_EQ(reader.m_nMaxValue, 35839u);
    EXPECT_EQ(voxel(reader, 0, 0, 0), 0);
    EXPECT_EQ(voxel(reader, 4, 3, 1), int(std::lround(1024.0 * 255 / 4095)));
    EXPECT_EQ(voxel(reader, 2, 2, 2), int(std::lround(2024.0 * 255 / 4095)));
    EXPECT_EQ(voxel(reader, 1, 1, 3), 255);
    // Size in mm: columns × 0.25, slices × 2, rows × 0.5 (x, z, y).
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 5 * 0.25f);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 4 * 2.0f);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 4 * 0.5f);
    EXPECT_EQ(reader.getManufacturerName(), "Test Maker");
    EXPECT_EQ(reader.getDataInfo()["0028, 0008"].strValue, "4");
    EXPECT_EQ(reader.getDataInfo()["0008, 0060"].strValue, "CT");
}

TEST_F(Readers, LoadImages_EveryPixelDifferent_EachVoxelQuantisedFromItsOwnValue)
{
    // Two slices of 7 x 3 pixels (not a multiple of eight), each pixel its own value, signed and
    // unsigned: every voxel is the quantised stored value of the same pixel.
    for (bool isSigned : {true, false}) {
        QStringList files;
        std::vector<int> stored;
        for (int z = 0; z < 2; ++z) {
            CtSlice s;
            s.rows = 3;
            s.columns = 7;
            s.isSigned = isSigned;
            s.position = z == 0 ? "0\\0\\0" : "0\\0\\2";
            for (int i = 0; i < s.rows * s.columns; ++i) {
                const int value = (i * 37 + z * 11) % 200 - (isSigned ? 100 : 0);
                s.values.push_back(value);
                stored.push_back(isSigned ? value + 32768 : value);
            }
            files << path(QStringLiteral("g%1%2.dcm").arg(int(isSigned)).arg(z));
            ASSERT_TRUE(writeCt(files.last(), s));
        }
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
        ASSERT_EQ(reader.m_nWidth * reader.m_nHeight * reader.m_nDepth, stored.size());
        const auto range = std::minmax_element(stored.begin(), stored.end());
        EXPECT_EQ(reader.m_nMinValue, quint64(*range.first));
        EXPECT_EQ(reader.m_nMaxValue, quint64(*range.second));
        for (size_t i = 0; i < stored.size(); ++i)
            ASSERT_EQ(reader.m_pVolumeBuffer[i], quantizeValue(stored[i], *range.first, *range.second)) << i << " signed " << isSigned;
    }
}

TEST_F(Readers, LoadImages_OrientationsAndEqualPositions_OrderAlongTheSliceNormal)
{
    struct Case {
        const char* title;
        const char* orientation;
        const char* positions[3]; ///< of the files in the order given
        int expectedOrder[3];     ///< index of the given file at slice 0, 1, 2
    } cases[] = {
        {"feet first: positions fall along z", "1\\0\\0\\0\\1\\0", {"0\\0\\-10", "0\\0\\-20", "0\\0\\-30"}, {2, 1, 0}},
        {"sagittal: rows along y, columns along -z, normal -x", "0\\1\\0\\0\\0\\-1", {"1\\0\\0", "3\\0\\0", "2\\0\\0"}, {1, 2, 0}},
        {"equal positions keep the files' order", "1\\0\\0\\0\\1\\0", {"0\\0\\5", "0\\0\\5", "0\\0\\5"}, {0, 1, 2}},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            CtSlice s = flat(100 * (i + 1), c.positions[i]);
            s.orientation = c.orientation;
            files << path(QString("o%1_%2.dcm").arg(folder).arg(i));
            ASSERT_TRUE(writeCt(files.last(), s));
        }
        ++folder;
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
        ASSERT_EQ(reader.m_nDepth, 3u);
        for (int z = 0; z < 3; ++z)
            EXPECT_EQ(reader.m_lstLoadedFiles[z], files[c.expectedOrder[z]]) << "slice " << z;
        // The values rise with the given file index: the voxels follow the slice order.
        EXPECT_EQ(voxel(reader, 0, 0, 0), int(std::floor(c.expectedOrder[0] * 127.5 + 0.5)));
    }
}

TEST_F(Readers, LoadImages_MultiFrameWithRange_TakesThoseFramesOnly)
{
    CtSlice s;
    s.frames = 30;
    s.isSigned = false;
    for (int f = 0; f < s.frames; ++f)
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(f * 10);
    const QString file = path("multi.dcm");
    ASSERT_TRUE(writeCt(file, s));

    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages({file}, 10, 19, false));
    EXPECT_EQ(reader.m_nDepth, 10u);
    EXPECT_EQ(reader.m_nMinValue, 100u); // frame 11 (from 1) holds 100
    // The upper limit from the histogram: 100…190 with a margin of int(91 · 35 / 130) + 1 = 25.
    EXPECT_EQ(reader.m_nMaxValue, 215u);
    EXPECT_EQ(voxel(reader, 0, 0, 0), 0);
    EXPECT_EQ(voxel(reader, 0, 0, 9), 200); // 90 · 255 / 115
    EXPECT_EQ(reader.m_lstLoadedFiles, QStringList{file});

    CVolumeDicom all(nullptr);
    ASSERT_TRUE(all.loadImages({file}, -1, -1, true));
    EXPECT_EQ(all.m_nDepth, 30u);
    EXPECT_EQ(all.m_nMinValue, 0u);
    EXPECT_EQ(all.m_nMaxValue, 65535u);

    CVolumeDicom outside(nullptr);
    EXPECT_FALSE(outside.loadImages({file}, 20, 30, false));
    EXPECT_FALSE(outside.loadImages({file}, 5, 4, false));
}

TEST_F(Readers, LoadImages_RenderedValuesAndRescale_VoxelsAsBrightAsTheImageShows)
{
    // Two slices (a series) or two frames (one file) of 20 pixels, pixel i of slice k storing
    // 50·(20·k + i) (signed, so biased by 32768 when read): the values rise through the block. MONOCHROME1 shows the lowest value
    // white and a negative slope turns the values round: either alone inverts the voxels, both
    // together cancel; a positive slope of another size or an intercept changes nothing.
    const struct {
        const char* name;
        const char* photometric;
        const char* slope;
        double intercept;
        bool inverted;
    } cases[] = {
        {"MONOCHROME2", "MONOCHROME2", "1", -1024, false},
        {"rescaled by 2.5", "MONOCHROME2", "2.5", 300, false},
        {"MONOCHROME1", "MONOCHROME1", "1", -1024, true},
        {"negative slope", "MONOCHROME2", "-1", 0, true},
        {"MONOCHROME1 with a negative slope", "MONOCHROME1", "-2", 0, false},
    };
    const auto stored = [](int k, int i) { return 50 * (20 * k + i); };
    std::vector<int> plainSeries, plainFrames;
    for (const auto& c : cases) {
        QStringList series;
        CtSlice multi;
        multi.frames = 2;
        multi.photometric = c.photometric;
        multi.slope = c.slope;
        multi.intercept = c.intercept;
        for (int k = 0; k < 2; ++k) {
            CtSlice s = multi;
            s.frames = 1;
            s.values.clear();
            const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
            s.position = position.constData();
            for (int i = 0; i < s.rows * s.columns; ++i) {
                s.values.push_back(stored(k, i));
                multi.values.push_back(stored(k, i));
            }
            series << path(QString("%1-%2.dcm").arg(c.name).arg(k));
            ASSERT_TRUE(writeCt(series.last(), s)) << c.name;
        }
        const QString file = path(QString("%1-frames.dcm").arg(c.name));
        ASSERT_TRUE(writeCt(file, multi)) << c.name;

        CVolumeDicom fromSeries(nullptr), fromFile(nullptr);
        ASSERT_TRUE(fromSeries.loadImages(series, -1, -1, false)) << c.name;
        ASSERT_TRUE(fromFile.loadImages({file}, -1, -1, false)) << c.name;
        EXPECT_EQ(fromSeries.m_bInverted, c.inverted) << c.name;
        EXPECT_EQ(fromFile.m_bInverted, c.inverted) << c.name;
        const struct {
            const char* path;
            const CVolumeDicom* reader;
            std::vector<int>* plain;
        } paths[] = {{"series", &fromSeries, &plainSeries}, {"multi-frame", &fromFile, &plainFrames}};
        for (const auto& p : paths) {
            const CVolumeDicom& r = *p.reader;
            ASSERT_EQ(r.m_nDepth, 2u) << c.name << ", " << p.path;
            std::vector<int> voxels(r.m_pVolumeBuffer, r.m_pVolumeBuffer + 40);
            // The darkest voxel is where the image is darkest: the lowest stored value, or with the
            // values turned round the highest; the brightest is at the other end.
            const int nDarkest = int(std::min_element(voxels.begin(), voxels.end()) - voxels.begin());
            EXPECT_EQ(nDarkest, c.inverted ? 39 : 0) << c.name << ", " << p.path;
            const int nBrightest = int(std::max_element(voxels.begin(), voxels.end()) - voxels.begin());
            EXPECT_EQ(nBrightest, c.inverted ? 0 : 39) << c.name << ", " << p.path;
            EXPECT_EQ(voxels[size_t(nDarkest)], 0) << c.name << ", " << p.path;
            // The range describes the voxels: voxel 0 stands for m_nMinValue in the domain used.
            const quint64 nDark = quint64(32768 + stored(c.inverted ? 1 : 0, c.inverted ? 19 : 0));
            EXPECT_EQ(r.m_nMinValue, c.inverted ? 65535u - nDark : nDark) << c.name << ", " << p.path;
            if (p.plain->empty()) {
                *p.plain = voxels;
                continue;
            }
            for (size_t i = 0; i < voxels.size(); ++i) {
                const int expected = c.inverted ? 255 - (*p.plain)[i] : (*p.plain)[i];
                // The multi-frame range's upper end comes from the histogram, so that the inverted
                // block is not an exact mirror there; the order of the voxels is.
                if (p.reader == &fromSeries) {
                    EXPECT_NEAR(voxels[i], expected, 1) << c.name << ", pixel " << i;
                }
            }
            int nDisordered = 0;
            for (size_t i = 1; i < voxels.size(); ++i)
                nDisordered += c.inverted ? voxels[i] > voxels[i - 1] : voxels[i] < voxels[i - 1];
            EXPECT_EQ(nDisordered, 0) << c.name << ", " << p.path;
        }
    }
}

TEST_F(Readers, LoadImages_NothingUsable_Fails)
{
    CtSlice colour = flat(5, "0\\0\\0");
    colour.photometric = "RGB";
    ASSERT_TRUE(writeCt(path("rgb.dcm"), colour));
    CVolumeDicom reader(nullptr);
    EXPECT_FALSE(reader.loadImages({}, -1, -1, false));
    EXPECT_FALSE(reader.loadImages({path("rgb.dcm")}, -1, -1, false));
    EXPECT_FALSE(reader.loadImages({path("missing.dcm")}, -1, -1, false));
    EXPECT_EQ(reader.m_pVolumeBuffer, nullptr);
}

TEST_F(Readers, TiffStack_FilesInOrder_QuantisedOverAllPages)
{
    QStringList files;
    for (int k = 0; k < 3; ++k) {
        files << path(QString("t%1.tif").arg(k));
        ASSERT_TRUE(writeTiff(files.last(), 6, 2, [k](int i) { return 1000 * k + i; }));
    }
    CVolumeTiff reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, 0, 2));
    // Slices along y, image rows along z.
    EXPECT_EQ(reader.m_nWidth, 6u);
    EXPECT_EQ(reader.m_nHeight, 3u);
    EXPECT_EQ(reader.m_nDepth, 2u);
    EXPECT_EQ(reader.m_nMinValue, 0u);
    EXPECT_EQ(reader.m_nMaxValue, 2011u);
    // Slice 0's top-left pixel (0) lies at the top, z = 1; slice 2's bottom-right (2011) at z = 0.
    EXPECT_EQ(reader.m_pVolumeBuffer[1 * 3 * 6 + 0], 0);
    EXPECT_EQ(reader.m_pVolumeBuffer[2 * 6 + 5], 255);
    EXPECT_EQ(reader.m_lstLoadedFiles, files);

    // A stack of another size is refused.
    ASSERT_TRUE(writeTiff(path("odd.tif"), 3, 3, [](int) { return 1; }));
    CVolumeTiff mixed(nullptr);
    EXPECT_FALSE(mixed.loadImages({files[0], path("odd.tif")}, -1, -1));
    CVolumeTiff none(nullptr);
    EXPECT_FALSE(none.loadImages({path("missing.tif")}, -1, -1));
}

TEST_F(Readers, TiffStack_NonCubic_ImagesStandUprightStackedAlongY)
{
    // 5 columns, 3 rows, 4 slices; pixel (c, r) of slice k holds 100·k + 10·r + c. The X
    // resolution gives the row spacing (0.2 mm), the Y resolution the column spacing (0.4 mm).
    const int nColumns = 5, nRows = 3, nSlices = 4;
    auto value = [](int k, int r, int c) { return 100 * k + 10 * r + c; };
    QStringList files;
    for (int k = 0; k < nSlices; ++k) {
        std::vector<quint16> pixels;
        for (int r = 0; r < nRows; ++r)
            for (int c = 0; c < nColumns; ++c)
                pixels.push_back(quint16(value(k, r, c)));
        CILImage image;
        ASSERT_TRUE(image.initWithData(HXS_DT_UINT16, nColumns, nRows, pixels.data()));
        image.setResolution(50.0f, 25.0f);
        image.setResolutionUnit(3);
        files << path(QString("nc%1.tif").arg(k));
        ASSERT_TRUE(image.saveAsTIFF(files.last()));
    }
    // The same slices as one multi-page file give the same block.
    const QString multi = path("nc-pages.tif");
    {
        TIFF* t = TIFFOpen(QFile::encodeName(multi).constData(), "w");
        ASSERT_NE(t, nullptr);
        for (int k = 0; k < nSlices; ++k) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(nColumns));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(nRows));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 50.0f);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 25.0f);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(k), uint16_t(nSlices));
            for (int r = 0; r < nRows; ++r) {
                std::vector<quint16> row;
                for (int c = 0; c < nColumns; ++c)
                    row.push_back(quint16(value(k, r, c)));
                ASSERT_EQ(TIFFWriteScanline(t, row.data(), uint32_t(r), 0), 1);
            }
            ASSERT_EQ(TIFFWriteDirectory(t), 1);
        }
        TIFFClose(t);
    }
    const struct {
        const char* name;
        QStringList files;
    } cases[] = {{"file list", files}, {"multi-page file", QStringList{multi}}};
    for (const auto& c : cases) {
        CVolumeTiff reader(nullptr);
        ASSERT_TRUE(reader.loadImages(c.files, -1, -1)) << c.name;
        ASSERT_EQ(reader.m_nWidth, quint64(nColumns)) << c.name;
        ASSERT_EQ(reader.m_nHeight, quint64(nSlices)) << c.name;
        ASSERT_EQ(reader.m_nDepth, quint32(nRows)) << c.name;
        const double dMax = value(nSlices - 1, nRows - 1, nColumns - 1);
        EXPECT_EQ(reader.m_nMaxValue, quint64(dMax)) << c.name;
        int nWrong = 0;
        for (int z = 0; z < nRows; ++z)
            for (int y = 0; y < nSlices; ++y)
                for (int x = 0; x < nColumns; ++x) {
                    const int expected = quantizeValue(value(y, nRows - 1 - z, x), 0.0, dMax);
                    const int got = reader.m_pVolumeBuffer[size_t(x) + size_t(y) * nColumns + size_t(z) * nColumns * nSlices];
                    nWrong += expected != got;
                }
        EXPECT_EQ(nWrong, 0) << c.name;
        // Width with the columns, depth with the rows, height with the stack.
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], nColumns * 0.4f) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], nRows * 0.2f) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], nSlices * 0.2f) << c.name;
        EXPECT_EQ(reader.getDataInfo().value("NumberOfFrames").strValue, QString::number(nSlices)) << c.name;
        EXPECT_EQ(reader.getDataInfo().value("Rows").strValue, QString::number(nRows)) << c.name;
    }
    // Pages 1 and 2 of the file: two slices along y, page 1 first, quantised over those pages.
    CVolumeTiff range(nullptr);
    ASSERT_TRUE(range.loadImages({multi}, 1, 2));
    ASSERT_EQ(range.m_nHeight, 2u);
    ASSERT_EQ(range.m_nDepth, quint32(nRows));
    EXPECT_EQ(range.m_nMinValue, quint64(value(1, 0, 0)));
    EXPECT_EQ(range.m_nMaxValue, quint64(value(2, nRows - 1, nColumns - 1)));
    // Slice 0's top row is page 1's row 0, at z = rows − 1; slice 1's bottom row is page 2's last.
    EXPECT_EQ(range.m_pVolumeBuffer[size_t(nRows - 1) * 2 * nColumns], 0);
    EXPECT_EQ(range.m_pVolumeBuffer[size_t(nColumns) + nColumns - 1], 255);
    EXPECT_FLOAT_EQ(range.m_fVolumeSize[2], 2 * 0.2f);
}

TEST(AutoHist, Bins_Table)
{
    std::vector<quint32> counts(65536, 0u);
    counts[100] = 1000;
    quint32* p = counts.data();
    int lower = -7, upper = -7;
    ASSERT_EQ(AutoHist(65535, p, 0.0f, 0.15f, 35.0f, lower, upper), 0);
    EXPECT_EQ(lower, 99);
    EXPECT_EQ(upper, 101);
    // A hundred values with a bright tail of 0.1 %: the tail is left out, the margin kept.
    std::fill(counts.begin(), counts.end(), 0u);
    for (int v = 0; v < 100; ++v)
        counts[size_t(v)] = 999;
    counts[60000] = 100;
    ASSERT_EQ(AutoHist(65535, p, 0.0f, 0.15f, 35.0f, lower, upper), 0);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 99 + int(100 * 35.0 / 130.0) + 1);
    // Refusals leave both bins as they were.
    lower = upper = -7;
    quint32 three[3] = {1, 2, 3};
    quint32* p3 = three;
    EXPECT_EQ(AutoHist(3, p3, 0.0f, 0.15f, 35.0f, lower, upper), 1);
    EXPECT_EQ(AutoHist(65535, p, 0.0f, 50.0f, 35.0f, lower, upper), 1);
    EXPECT_EQ(AutoHist(65535, p, 50.0f, 0.15f, 35.0f, lower, upper), 1);
    EXPECT_EQ(AutoHist(65535, p, 0.0f, 0.15f, 100.0f, lower, upper), 1);
    quint32* none = nullptr;
    EXPECT_EQ(AutoHist(65535, none, 0.0f, 0.15f, 35.0f, lower, upper), 1);
    EXPECT_EQ(lower, -7);
    EXPECT_EQ(upper, -7);
    // Counts that overflow 32 bits when summed still give the window.
    std::fill(counts.begin(), counts.end(), 0u);
    counts[10] = 0xFFFFFFF0u;
    counts[20] = 0xFFFFFFF0u;
    ASSERT_EQ(AutoHist(65535, p, 0.0f, 0.15f, 35.0f, lower, upper), 0);
    EXPECT_EQ(lower, 10 - (int(11 * 35.0 / 130.0) + 1));
    EXPECT_EQ(upper, 20 + int(11 * 35.0 / 130.0) + 1);
}

TEST_F(Readers, LoadImages_MultiFrameWithMetal_UpperLimitLeavesTheBrightTailOut)
{
    CtSlice s;
    s.frames = 20;
    s.rows = 20;
    s.columns = 20;
    s.isSigned = false;
    s.intercept = 0;
    for (int f = 0; f < s.frames; ++f)
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(1000 + (f * 20 + i) % 100);
    s.values[5] = 40000; // one voxel of metal among 8000
    const QString file = path("metal.dcm");
    ASSERT_TRUE(writeCt(file, s));
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages({file}, -1, -1, false));
    EXPECT_EQ(reader.m_nMinValue, 1000u);
    EXPECT_LT(reader.m_nMaxValue, 1200u);
    EXPECT_GT(reader.m_nMaxValue, 1099u);
    // The tissue keeps most of the grey levels; the metal voxel is clamped to white.
    EXPECT_EQ(voxel(reader, 5, 0, 0), 255);
    EXPECT_GT(voxel(reader, 4, 0, 0), 0);
}

TEST_F(Readers, TiffStack_PixelSizeFromTheResolutionAndItsUnit)
{
    const struct {
        const char* name;
        float resolution;
        int unit; // TIFF resolution unit; 0 writes no resolution tags
        float mm;
    } cases[] = {{"centimetre", 50.0f, 3, 0.2f}, {"inch", 254.0f, 2, 0.1f}, {"no unit", 50.0f, 1, 0.1f},
                 {"no tags", 0.0f, 0, 0.1f}};
    for (const auto& c : cases) {
        QStringList files;
        for (int k = 0; k < 3; ++k) {
            std::vector<quint16> pixels(6 * 4, quint16(100 * k));
            CILImage image;
            ASSERT_TRUE(image.initWithData(HXS_DT_UINT16, 6, 4, pixels.data()));
            if (c.unit != 0) {
                image.setResolution(c.resolution, c.resolution);
                image.setResolutionUnit(c.unit);
            }
            files << path(QString("%1-%2.tif").arg(c.unit).arg(k));
            ASSERT_TRUE(image.saveAsTIFF(files.last()));
        }
        CILImage reread;
        ASSERT_TRUE(reread.LoadFromTIFFFile(files.first(), 0));
        EXPECT_EQ(reread.getResolutionUnit(), c.unit) << c.name;
        CVolumeTiff reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, -1, -1)) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fRowPixelSpacing, c.mm) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fColumnPixelSpacing, c.mm) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fSliceSpacing, c.mm) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 6 * c.mm) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 4 * c.mm) << c.name; // the rows
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 3 * c.mm) << c.name; // the slices
    }
}
