// The volume readers on files written by the tests: DICOM series (signed CT, shuffled, with a
// scout, equal positions, non-monochrome files), multi-frame files with a frame range, TIFF stacks;
// the placement by slice orientation and patient position, the progress dialog's Cancel, the
// reduced resolution and the stack's skip rule.

#include "VolumeFixtures.h"

#include "dialogs/CVolumeInfoDialog.h"
#include "readers/CVolumeDicom.h"
#include "readers/CVolumeTiff.h"
#include "readers/VolumeAutoHist.h"
#include "readers/VolumeQuantize.h"
#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxdicom/writer/CDcmtkWriter.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtest/PostedLogEntries.h"

#include "HXCTSeriesGenerator.h"

#include <gtest/gtest.h>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QWidget>
#include <QFile>
#include <QProgressBar>
#include <QScopeGuard>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <tiffio.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <cmath>

using namespace volumefixtures;

namespace {

class Readers : public ::testing::Test {
protected:
    // The volumes here fit in graphics memory, so the volume information dialog has no reason to
    // come up: should it, it is cancelled and the test fails instead of waiting for nobody.
    void TearDown() override { EXPECT_EQ(m_infoDialog.shown, 0); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    InfoDialogAnswerer m_infoDialog{[](QDialog* d) { d->reject(); }};
};

/// A slice of 20 rows and 40 columns: multiples of 20, which the volume information step keeps at
/// full resolution.
CtSlice sized()
{
    CtSlice s;
    s.rows = 20;
    s.columns = 40;
    return s;
}

/// A slice whose every pixel holds \a value.
CtSlice flat(int value, const char* position)
{
    CtSlice s = sized();
    s.position = position;
    s.values.assign(size_t(s.rows * s.columns), value);
    return s;
}

template <class Reader>
int voxel(const Reader& r, int x, int y, int z)
{
    return r.m_pVolumeBuffer[size_t(x) + size_t(y) * r.m_nWidth + size_t(z) * r.m_nWidth * r.m_nHeight];
}

/// The voxel of pixel (\a row, \a column) of axial slice \a k: the images stand upright, stacked
/// along y, their top row at the top.
template <class Reader>
int axialVoxel(const Reader& r, int k, int row, int column)
{
    return voxel(r, column, k, int(r.m_nDepth) - 1 - row);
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
    scout.rows = 60;
    scout.values.assign(size_t(scout.rows * scout.columns), 5);
    files << path("scout.dcm");
    ASSERT_TRUE(writeCt(files.last(), scout));
    CtSlice colour = flat(5, "0\\0\\8");
    colour.photometric = "PALETTE COLOR";
    files << path("colour.dcm");
    ASSERT_TRUE(writeCt(files.last(), colour));

    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
    // Axial slices stand upright, stacked along y: columns along x, slices along y, rows along z.
    EXPECT_EQ(reader.m_nWidth, 40u);
    EXPECT_EQ(reader.m_nHeight, 4u);
    EXPECT_EQ(reader.m_nDepth, 20u);
    EXPECT_EQ(reader.m_lstLoadedFiles, (QStringList{path("a.dcm"), path("b.dcm"), path("c.dcm"), path("d.dcm")}));
    // Stored values carry the bias of half the range: -1024 is 31744, 3071 is 35839.
    EXPECT_EQ(reader.m_nMinValue, 31744u);
    EXPECT_EQ(reader.m_nMaxValue, 35839u);
    EXPECT_EQ(voxel(reader, 0, 0, 0), 0);
    EXPECT_EQ(voxel(reader, 4, 1, 3), int(std::lround(1024.0 * 255 / 4095)));
    EXPECT_EQ(voxel(reader, 2, 2, 19), int(std::lround(2024.0 * 255 / 4095)));
    EXPECT_EQ(voxel(reader, 39, 3, 7), 255);
    // Size in mm along the width (columns × 0.25), the depth (rows × 0.5) and the height (slices × 2).
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 40 * 0.25f);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 20 * 0.5f);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 4 * 2.0f);
    EXPECT_EQ(reader.getManufacturerName(), "Test Maker");
    EXPECT_EQ(reader.getDataInfo()["0028, 0008"].strValue, "4");
    EXPECT_EQ(reader.getDataInfo()["0008, 0060"].strValue, "CT");
}

TEST_F(Readers, LoadImages_SeriesWithSmallestAndLargestPixelValueTags_RangeMeasuredFromThePixels)
{
    // Smallest and Largest Image Pixel Value in every file of another maker's series do not give
    // the range: signed ones are the file's signed values, while the voxels are the stored values
    // moved up by half the range, and a pair the writer did not keep up to date would cut the
    // picture. The range is measured from the pixels the voxels are quantised from.
    const struct {
        const char* name;
        bool isSigned;
        int smallest, largest; ///< the tags' values
        int values[3];         ///< of the three slices
        quint64 min, max;      ///< the range as measured
    } cases[] = {
        {"signed tags of a signed series", true, -1024, 3071, {-24, 0, 1000}, 32744, 33768},
        {"tags of a wider range", false, 0, 4095, {100, 200, 300}, 100, 300},
        {"tags of a narrower range", false, 150, 250, {100, 200, 300}, 100, 300},
    };
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        for (int k = 0; k < 3; ++k) {
            const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
            CtSlice s = flat(c.values[k], position.constData());
            s.isSigned = c.isSigned;
            s.intercept = 0;
            files << path(QString("tags%1_%2.dcm").arg(nCase).arg(k));
            ASSERT_TRUE(writeCt(files.last(), s));
            DcmFileFormat dicom;
            ASSERT_TRUE(dicom.loadFile(QFile::encodeName(files.last()).constData()).good());
            DcmDataset* ds = dicom.getDataset();
            ds->loadAllDataIntoMemory();
            for (const auto& tag : {std::make_pair(DCM_SmallestImagePixelValue, c.smallest),
                                    std::make_pair(DCM_LargestImagePixelValue, c.largest)}) {
                DcmElement* e = c.isSigned ? static_cast<DcmElement*>(new DcmSignedShort(DcmTag(tag.first, EVR_SS)))
                                           : static_cast<DcmElement*>(new DcmUnsignedShort(DcmTag(tag.first, EVR_US)));
                ASSERT_TRUE((c.isSigned ? e->putSint16(Sint16(tag.second)) : e->putUint16(Uint16(tag.second))).good());
                ASSERT_TRUE(ds->insert(e, true).good());
            }
            ASSERT_TRUE(dicom.saveFile(QFile::encodeName(files.last()).constData(), EXS_LittleEndianExplicit).good());
        }
        ++nCase;
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
        EXPECT_EQ(reader.m_nMinValue, c.min);
        EXPECT_EQ(reader.m_nMaxValue, c.max);
        EXPECT_EQ(axialVoxel(reader, 0, 0, 0), 0);
        EXPECT_EQ(axialVoxel(reader, 2, 0, 0), 255);
        EXPECT_EQ(axialVoxel(reader, 1, 0, 0), quantizeValue(double(c.values[1] + (c.isSigned ? 32768 : 0)),
                                                              double(c.min), double(c.max)));
    }
}

TEST_F(Readers, LoadImages_EveryPixelDifferent_EachVoxelQuantisedFromItsOwnValue)
{
    // Two slices of 7 x 3 pixels (not a multiple of eight), each pixel its own value, signed and
    // unsigned: every voxel is the quantised stored value of the same pixel.
    for (bool isSigned : {true, false}) {
        QStringList files;
        std::vector<int> stored;
        for (int z = 0; z < 2; ++z) {
            CtSlice s = sized();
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
        const int nPlane = 20 * 40;
        for (size_t i = 0; i < stored.size(); ++i) {
            const int k = int(i) / nPlane, r = int(i) % nPlane / 40, c = int(i) % 40;
            ASSERT_EQ(axialVoxel(reader, k, r, c), quantizeValue(stored[i], *range.first, *range.second))
                << i << " signed " << isSigned;
        }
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
        {"sagittal: rows along y, columns along -z, normal -x, ordered up x", "0\\1\\0\\0\\0\\-1",
         {"1\\0\\0", "3\\0\\0", "2\\0\\0"}, {0, 2, 1}},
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
        ASSERT_EQ(reader.m_lstLoadedFiles.size(), 3);
        for (int z = 0; z < 3; ++z)
            EXPECT_EQ(reader.m_lstLoadedFiles[z], files[c.expectedOrder[z]]) << "slice " << z;
        // The values rise with the given file index: the voxels follow the slice order.
        EXPECT_EQ(voxel(reader, 0, 0, 0), int(std::floor(c.expectedOrder[0] * 127.5 + 0.5)));
    }
}

TEST_F(Readers, LoadImages_MultiFrameWithRange_TakesThoseFramesOnly)
{
    CtSlice s = sized();
    s.frames = 30;
    s.isSigned = false;
    for (int f = 0; f < s.frames; ++f)
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(f * 10);
    const QString file = path("multi.dcm");
    ASSERT_TRUE(writeCt(file, s));

    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages({file}, 10, 19, false));
    EXPECT_EQ(reader.m_nHeight, 10u); // the frames along y
    EXPECT_EQ(reader.m_nMinValue, 100u); // frame 11 (from 1) holds 100
    // The upper limit from the histogram: 100…190 with a margin of int(91 · 35 / 130) + 1 = 25.
    EXPECT_EQ(reader.m_nMaxValue, 215u);
    EXPECT_EQ(voxel(reader, 0, 0, 0), 0);
    EXPECT_EQ(voxel(reader, 0, 9, 0), 200); // 90 · 255 / 115
    EXPECT_EQ(reader.m_lstLoadedFiles, QStringList{file});

    CVolumeDicom all(nullptr);
    ASSERT_TRUE(all.loadImages({file}, -1, -1, true));
    EXPECT_EQ(all.m_nHeight, 30u);
    EXPECT_EQ(all.m_nMinValue, 0u);
    EXPECT_EQ(all.m_nMaxValue, 65535u);

    CVolumeDicom outside(nullptr);
    EXPECT_FALSE(outside.loadImages({file}, 20, 30, false));
    EXPECT_FALSE(outside.loadImages({file}, 5, 4, false));
}

TEST_F(Readers, LoadImages_RenderedValuesAndRescale_VoxelsAsBrightAsTheImageShows)
{
    // Two slices (a series) or two frames (one file) of 800 pixels, pixel i of slice k storing
    // 2·(800·k + i) (signed, so biased by 32768 when read): the values rise through the block. MONOCHROME1 shows the lowest value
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
    const auto stored = [](int k, int i) { return 2 * (800 * k + i); };
    std::vector<int> plainSeries, plainFrames;
    for (const auto& c : cases) {
        QStringList series;
        CtSlice multi = sized();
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
            ASSERT_EQ(r.m_nHeight, 2u) << c.name << ", " << p.path;
            // The voxels in the order of the pixels: slice by slice, row by row.
            std::vector<int> voxels;
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < 800; ++i)
                    voxels.push_back(axialVoxel(r, k, i / 40, i % 40));
            // The darkest voxel is where the image is darkest: the lowest stored value, or with the
            // values turned round the highest; the brightest is at the other end.
            const int nDarkest = c.inverted ? 1599 : 0, nBrightest = c.inverted ? 0 : 1599;
            EXPECT_EQ(voxels[size_t(nDarkest)], *std::min_element(voxels.begin(), voxels.end())) << c.name << ", " << p.path;
            EXPECT_EQ(voxels[size_t(nBrightest)], *std::max_element(voxels.begin(), voxels.end())) << c.name << ", " << p.path;
            EXPECT_EQ(voxels[size_t(nDarkest)], 0) << c.name << ", " << p.path;
            // The range describes the voxels: voxel 0 stands for m_nMinValue in the domain used.
            const quint64 nDark = quint64(32768 + stored(c.inverted ? 1 : 0, c.inverted ? 799 : 0));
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
        ASSERT_TRUE(writeTiff(files.last(), 40, 20, [k](int i) { return 1000 * k + i; }));
    }
    CVolumeTiff reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, 0, 2));
    // Slices along y, image rows along z.
    EXPECT_EQ(reader.m_nWidth, 40u);
    EXPECT_EQ(reader.m_nHeight, 3u);
    EXPECT_EQ(reader.m_nDepth, 20u);
    EXPECT_EQ(reader.m_nMinValue, 0u);
    EXPECT_EQ(reader.m_nMaxValue, 2799u);
    // Slice 0's top-left pixel (0) lies at the top, z = 19; slice 2's bottom-right (2799) at z = 0.
    EXPECT_EQ(reader.m_pVolumeBuffer[19 * 3 * 40 + 0], 0);
    EXPECT_EQ(reader.m_pVolumeBuffer[2 * 40 + 39], 255);
    EXPECT_EQ(reader.m_lstLoadedFiles, files);

    CVolumeTiff none(nullptr);
    EXPECT_FALSE(none.loadImages({path("missing.tif")}, -1, -1));
}

TEST_F(Readers, TiffStack_UnreadableOrOtherSize_LeftOutOfTheStack)
{
    // Files that are no image, or of another size than the first readable one (a scout, say),
    // are left out and the others keep their order; a stack of which nothing is usable fails.
    QFile junk(path("junk.tif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // A fuzzer's input: 242 bytes declaring a tile of 747 GiB.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/tiff/tile-length-past-the-page-750GB.tif"),
                            path("tile.tif")));
    ASSERT_TRUE(writeTiff(path("odd.tif"), 60, 20, [](int) { return 9000; }));
    QStringList good;
    for (int k = 0; k < 3; ++k) {
        good << path(QString("s%1.tif").arg(k));
        ASSERT_TRUE(writeTiff(good.last(), 40, 20, [k](int) { return 100 * (k + 1); }));
    }
    const struct {
        const char* name;
        QStringList files;
    } cases[] = {
        {"unreadable first file", {path("junk.tif"), good[0], good[1], good[2]}},
        {"unreadable file within", {good[0], path("junk.tif"), good[1], good[2]}},
        {"file of another size within", {good[0], good[1], path("odd.tif"), good[2]}},
        {"file of another size last", {good[0], good[1], good[2], path("odd.tif")}},
        {"file whose tile would take 747 GiB within", {good[0], path("tile.tif"), good[1], good[2]}},
    };
    for (const auto& c : cases) {
        CVolumeTiff reader(nullptr);
        ASSERT_TRUE(reader.loadImages(c.files, -1, -1)) << c.name;
        EXPECT_EQ(reader.m_lstLoadedFiles, good) << c.name;
        ASSERT_EQ(reader.m_nWidth, 40u) << c.name;
        ASSERT_EQ(reader.m_nHeight, 3u) << c.name;
        ASSERT_EQ(reader.m_nDepth, 20u) << c.name;
        // The odd file's 9000 plays no part in the range: slices of 100, 200 and 300.
        EXPECT_EQ(reader.m_nMinValue, 100u) << c.name;
        EXPECT_EQ(reader.m_nMaxValue, 300u) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(axialVoxel(reader, k, 5, 5), quantizeValue(100 * (k + 1), 100, 300)) << c.name << ", slice " << k;
    }
    CVolumeTiff nothing(nullptr);
    EXPECT_FALSE(nothing.loadImages({path("junk.tif"), path("missing.tif")}, -1, -1));
    EXPECT_EQ(nothing.m_pVolumeBuffer, nullptr);
    CVolumeTiff tile(nullptr);
    EXPECT_FALSE(tile.loadImages({path("tile.tif")}, -1, -1));
    EXPECT_EQ(tile.m_pVolumeBuffer, nullptr);
}

TEST_F(Readers, TiffPages_UnreadableOrOtherSize_KeepTheirPlaceAsBlankSlices)
{
    // A multi-page file of five pages: page 1 is bilevel (one bit a sample, which the image
    // library does not read) and page 3 is of another size. Both keep their place in the range
    // as blank slices, so the volume has a slice for every page; they play no part in the range.
    struct Page {
        int width, height, bits, value;
    };
    const Page pages[] = {{40, 20, 16, 100}, {40, 20, 1, 0}, {40, 20, 16, 300}, {30, 10, 16, 9000}, {40, 20, 16, 500}};
    const QString file = path("pages.tif");
    {
        TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
        ASSERT_NE(t, nullptr);
        for (const Page& p : pages) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(p.bits));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
            for (int r = 0; r < p.height; ++r) {
                std::vector<quint16> row(size_t(p.width), quint16(p.value));
                std::vector<unsigned char> bits(size_t((p.width + 7) / 8), 0xAA);
                void* pRow = p.bits == 16 ? static_cast<void*>(row.data()) : static_cast<void*>(bits.data());
                ASSERT_EQ(TIFFWriteScanline(t, pRow, uint32_t(r), 0), 1);
            }
            ASSERT_EQ(TIFFWriteDirectory(t), 1);
        }
        TIFFClose(t);
    }
    const struct {
        const char* name;
        int first, last;
        std::vector<int> values; ///< of each slice; 0: blank
        quint64 min, max;
    } cases[] = {
        {"every page", -1, -1, {100, 0, 300, 0, 500}, 100, 500},
        {"pages 1 to 4", 1, 4, {0, 300, 0, 500}, 300, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVolumeTiff reader(nullptr);
        ASSERT_TRUE(reader.loadImages({file}, c.first, c.last));
        const int nSlices = int(c.values.size());
        ASSERT_EQ(reader.m_nWidth, 40u);
        ASSERT_EQ(reader.m_nHeight, quint64(nSlices));
        ASSERT_EQ(reader.m_nDepth, 20u);
        EXPECT_EQ(reader.m_nMinValue, c.min);
        EXPECT_EQ(reader.m_nMaxValue, c.max);
        EXPECT_EQ(reader.m_lstLoadedFiles, QStringList{file});
        EXPECT_EQ(reader.getDataInfo().value("NumberOfFrames").strValue, QString::number(nSlices));
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], float(nSlices) * 0.1f);
        for (int k = 0; k < nSlices; ++k)
            for (int row : {0, 9, 19})
                for (int column : {0, 29, 39}) {
                    const int expected = c.values[size_t(k)] ? quantizeValue(c.values[size_t(k)], double(c.min), double(c.max)) : 0;
                    EXPECT_EQ(axialVoxel(reader, k, row, column), expected) << "slice " << k << " row " << row << " column " << column;
                }
    }
    // A range holding only the unreadable page has nothing to load.
    MessageCapture messages;
    CVolumeTiff nothing(nullptr);
    EXPECT_FALSE(nothing.loadImages({file}, 1, 1));
    EXPECT_TRUE(messages.all().contains("Unable to load volume. TIFF file not compatible.")) << messages.all().toStdString();
}

TEST_F(Readers, TiffStack_FileChangedAfterTheScan_StaysInTheListAsAnEmptySlice)
{
    // The second file is replaced by an image of another size once the scan is over: its slice
    // stays empty, but the files still name one file per slice in slice order, so a result saved
    // from this volume loads all three slices again.
    QStringList files;
    for (int k = 0; k < 3; ++k) {
        files << path(QString("c%1.tif").arg(k));
        ASSERT_TRUE(writeTiff(files.last(), 40, 20, [k](int) { return 100 * (k + 1); }));
    }
    bool bChanged = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (bChanged)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CHXSProgressBar") && w->isVisible() && w->windowTitle() == "Loading TIFF frame data...") {
                bChanged = writeTiff(files[1], 30, 10, [](int) { return 7; });
                return;
            }
    });
    watcher.start(0);
    MessageCapture messages;
    CVolumeTiff reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1));
    ASSERT_TRUE(bChanged) << "the loading pass was never seen";
    EXPECT_EQ(reader.m_lstLoadedFiles, files);
    ASSERT_EQ(reader.m_nHeight, 3u);
    EXPECT_EQ(axialVoxel(reader, 0, 5, 5), 0);
    EXPECT_EQ(axialVoxel(reader, 1, 5, 5), 0);
    EXPECT_EQ(axialVoxel(reader, 2, 5, 5), 255);
    EXPECT_TRUE(messages.all().contains(files[1] + " changed since it was scanned")) << messages.all().toStdString();
}

TEST_F(Readers, LoadImages_ThirtyTwoBitSeriesAndMultiFrame_QuantisedOverTheirWholeRange)
{
    // Samples far above 16 bits: a series of three files and a multi-frame file of 20 frames.
    // The series' range is measured; the multi-frame file's upper limit comes from a histogram of
    // 65536 counters over the top 16 bits, which leaves its few metal voxels out.
    const QStringList series = writeDeepSeries(m_dir.path());
    ASSERT_EQ(series.size(), 3);
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(series, -1, -1, false));
    EXPECT_EQ(reader.m_nMinValue, 100000u);
    EXPECT_EQ(reader.m_nMaxValue, 100000u + 1000000u + 799u);
    EXPECT_EQ(reader.m_nDepth, 20u);
    EXPECT_EQ(reader.m_nHeight, 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(axialVoxel(reader, k, 0, 0), quantizeValue(100000 + 500000 * k, 100000, 1100799)) << "slice " << k;
    EXPECT_EQ(axialVoxel(reader, 2, 19, 39), 255);

    CtSlice multi = tissueFrames(1000, 32); // tissue at 1,000,000 to 1,099,000
    multi.values[5] = 2000000000;
    const QString file = path("deepframes.dcm");
    ASSERT_TRUE(writeCt(file, multi));
    CVolumeDicom frames(nullptr);
    ASSERT_TRUE(frames.loadImages({file}, -1, -1, false));
    EXPECT_EQ(frames.m_nDepth, 20u);
    EXPECT_EQ(frames.m_lstLoadedFiles, QStringList{file});
    EXPECT_EQ(frames.m_nMinValue, 1000000u);
    // Above the tissue, far below the metal.
    EXPECT_GT(frames.m_nMaxValue, 1099000u);
    EXPECT_LT(frames.m_nMaxValue, 1400000u);
    // Tissue voxels take the range; the metal voxel is 255.
    EXPECT_EQ(axialVoxel(frames, 0, 0, 0), 0);
    EXPECT_EQ(axialVoxel(frames, 0, 0, 4),
              quantizeValue(1004000, double(frames.m_nMinValue), double(frames.m_nMaxValue)));
    EXPECT_EQ(axialVoxel(frames, 0, 0, 5), 255);
}

TEST_F(Readers, LoadImages_ListWithOneMultiFrameFileAccepted_LoadsItsFrames)
{
    // A list in which only the multi-frame file is accepted (the other is no DICOM image) loads
    // that file's frames, whichever place it has in the list.
    const QString file = path("frames.dcm");
    ASSERT_TRUE(writeCt(file, tissueFrames()));
    QFile junk(path("notes.dcm"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a DICOM file");
    junk.close();
    for (const QStringList& files : {QStringList{junk.fileName(), file}, QStringList{file, junk.fileName()}}) {
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, 5, 14, false));
        EXPECT_EQ(reader.m_nHeight, 10u) << files.first().toStdString();
        EXPECT_EQ(reader.m_lstLoadedFiles, QStringList{file});
    }
}

TEST_F(Readers, LoadImages_FirstImageWithoutColumnsOrRows_FailsSayingWhich)
{
    const struct {
        const char* name;
        DcmTagKey tag;
        const char* text;
    } cases[] = {
        {"no Columns", DCM_Columns, "Loading aborted. Unable to find Column information."},
        {"no Rows", DCM_Rows, "Loading aborted. Unable to find Row information."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        for (int k = 0; k < 2; ++k) {
            CtSlice s = flat(100 * k, k ? "0\\0\\2" : "0\\0\\0");
            files << path(QString("size%1_%2.dcm").arg(n).arg(k));
            ASSERT_TRUE(writeCt(files.last(), s));
        }
        ++n;
        DcmFileFormat dicom;
        ASSERT_TRUE(dicom.loadFile(QFile::encodeName(files[0]).constData()).good());
        ASSERT_TRUE(dicom.getDataset()->findAndDeleteElement(c.tag).good());
        ASSERT_TRUE(dicom.saveFile(QFile::encodeName(files[0]).constData(), EXS_LittleEndianExplicit).good());
        MessageCapture messages;
        CVolumeDicom reader(nullptr);
        EXPECT_FALSE(reader.loadImages(files, -1, -1, false));
        EXPECT_TRUE(messages.all().contains(c.text)) << messages.all().toStdString();
        // Later in the list such a file is only left out.
        CVolumeDicom later(nullptr);
        EXPECT_TRUE(later.loadImages({files[1], files[0]}, -1, -1, false));
        EXPECT_EQ(later.m_lstLoadedFiles, QStringList{files[1]});
    }
}

TEST_F(Readers, LoadImages_SlicesOfOtherBitsStored_EachReadAtItsOwnDepthInItsPlace)
{
    // Series of five axial slices 2 mm apart, unsigned, whose slices differ in their bits stored:
    // 12 among 16 (two bytes a sample either way), 8 among 16 (one byte against two), a narrow
    // first slice, and a series shown inverted (MONOCHROME1). Every slice keeps its place, so
    // the spacing stays even and nothing is missing between the slices; each is quantised over the
    // range measured on the values it shows at its own depth.
    struct Case {
        const char* name;
        std::vector<int> stored; ///< bits stored of each slice (16 allocated)
        bool inverted;
    };
    const Case cases[] = {
        {"12 bits stored inside a 16-bit series", {16, 16, 12, 16, 16}, false},
        {"8 bits stored inside a 16-bit series", {16, 16, 8, 16, 16}, false},
        {"8 bits stored in the first slice", {8, 16, 16, 16, 16}, false},
        {"8 bits stored inside an inverted series", {16, 16, 8, 16, 16}, true},
    };
    // Pixel i of slice k: 100 + 10·k + column (below 256, so every depth holds it), and the
    // 16-bit slices add 1000.
    const auto stored = [](const Case& c, int k, int i) { return (c.stored[size_t(k)] > 8 ? 1000 : 0) + 100 + 10 * k + i % 40; };
    const auto shown = [&](const Case& c, int k, int i) {
        const int v = stored(c, k, i);
        if (!c.inverted)
            return v;
        return (c.stored[size_t(k)] > 8 ? 65535 : 255) - v;
    };
    int nCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        int nMin = std::numeric_limits<int>::max(), nMax = 0;
        for (int k = 0; k < 5; ++k) {
            CtSlice s = sized();
            s.isSigned = false;
            s.intercept = 0;
            s.bitsStored = c.stored[size_t(k)];
            s.photometric = c.inverted ? "MONOCHROME1" : "MONOCHROME2";
            const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
            s.position = position.constData();
            for (int i = 0; i < s.rows * s.columns; ++i) {
                s.values.push_back(stored(c, k, i));
                nMin = std::min(nMin, shown(c, k, i));
                nMax = std::max(nMax, shown(c, k, i));
            }
            files << path(QString("bits%1_%2.dcm").arg(nCase).arg(k));
            ASSERT_TRUE(writeCt(files.last(), s));
        }
        ++nCase;
        // Listed out of order: the positions order them.
        const QStringList listed{files[3], files[0], files[4], files[2], files[1]};
        MessageCapture messages;
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(listed, -1, -1, false)) << messages.all().toStdString();
        EXPECT_FALSE(messages.all().contains("skipped")) << messages.all().toStdString();
        EXPECT_EQ(reader.m_lstLoadedFiles, files);
        ASSERT_EQ(reader.m_nWidth, 40u);
        ASSERT_EQ(reader.m_nHeight, 5u);
        ASSERT_EQ(reader.m_nDepth, 20u);
        EXPECT_FLOAT_EQ(reader.m_fSliceSpacing, 2.0f);
        EXPECT_EQ(reader.m_nMinValue, quint64(nMin));
        EXPECT_EQ(reader.m_nMaxValue, quint64(nMax));
        int nWrong = 0;
        for (int k = 0; k < 5; ++k)
            for (int row = 0; row < 20; ++row)
                for (int column = 0; column < 40; ++column) {
                    const int expected = quantizeValue(shown(c, k, row * 40 + column), nMin, nMax);
                    if (axialVoxel(reader, k, row, column) != expected && ++nWrong <= 3)
                        ADD_FAILURE() << "slice " << k << " row " << row << " column " << column << ": "
                                      << axialVoxel(reader, k, row, column) << " instead of " << expected;
                }
        EXPECT_EQ(nWrong, 0);

        // Dropped on the palette, the series loads whole into the sequence's volume.
        PaletteSequence sequence(QStringLiteral("BITS%1_SEQ").arg(nCase));
        CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
        palette.onSequenceAdded(sequence.get());
        palette.onSequenceChanged(sequence.get());
        ASSERT_TRUE(palette.onLoadVolumeData(listed, -1, -1)) << messages.all().toStdString();
        CGLVolume* pNode = CHXVolumeVizPalette::volumeNode(sequence.get());
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->getHeight(), 5);
        EXPECT_EQ(palette.controls()->m_oFileList, files);
    }
}

TEST_F(Readers, LoadImages_SamplesOfMoreThan32Bits_FailTheLoadAsNotCompatible)
{
    // A file of 64-bit samples ends the load wherever it stands in the series, with the text for
    // a file that is not compatible; alone it ends the load with the same text.
    QStringList files;
    for (int k = 0; k < 3; ++k) {
        CtSlice s = flat(100 * (k + 1), "0\\0\\0");
        s.isSigned = false;
        s.intercept = 0;
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        s.position = position.constData();
        s.bits = k == 1 ? 64 : 16;
        files << path(QString("deep64_%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(files.last(), s));
    }
    const struct {
        const char* name;
        QStringList files;
    } cases[] = {
        {"inside the series", files},
        {"first in the list", {files[1], files[0], files[2]}},
        {"alone", {files[1]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        CVolumeDicom reader(nullptr);
        EXPECT_FALSE(reader.loadImages(c.files, -1, -1, false));
        EXPECT_TRUE(messages.all().contains("Unable to load volume. DICOM file not compatible."))
            << messages.all().toStdString();
        EXPECT_EQ(reader.m_pVolumeBuffer, nullptr);
    }
}

TEST_F(Readers, LoadImages_OwnExport_SeriesInListOrderAsAxialSlicesAndFramesByTheirSliceLocation)
{
    // Files written by this system's own DICOM export: a series listed against its positions and
    // cut sagittally stays in the order of its list and is stacked as axial slices, 2 mm apart
    // (the distance of its first two slices); a multi-frame file whose Slice Location equals its
    // first frame's z loads the chosen frames as an axial volume.
    const auto write = [](const QString& path, int nFrames, double z, const std::function<int(int, int)>& value) {
        CDcmtkWriter writer;
        writer.setImplementationVersion(QStringLiteral("2.0"));
        writer.setImagePosition(5, 6, z);
        writer.setImageOrientation(0, 1, 0, 0, 0, -1);
        writer.setPixelSpacing(0.5, 0.25);
        writer.setSliceSpacing(2);
        writer.setAxialLocation(float(z));
        if (writer.generateDicomFile(nFrames, 20, 40, 1) != 0)
            return false;
        std::vector<char> pixels(20 * 40);
        for (int f = 0; f < nFrames; ++f) {
            for (int i = 0; i < 20 * 40; ++i)
                pixels[size_t(i)] = char(value(f, i));
            if (writer.addFrameToDICOM(pixels.data()) != 0)
                return false;
        }
        return writer.saveDicomFileAs(path) == 0;
    };
    QStringList series;
    for (int k = 0; k < 3; ++k) {
        series << path(QString("own%1.dcm").arg(k));
        // Listed from the highest position down; the first listed slice holds 10.
        ASSERT_TRUE(write(series.last(), 1, 10.0 - 2 * k, [k](int, int i) { return 10 + 40 * k + (i % 40 == 0 ? 100 : 0); }));
    }
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(series, -1, -1, false));
    EXPECT_EQ(reader.m_lstLoadedFiles, series);
    EXPECT_EQ(reader.m_nWidth, 40u);
    EXPECT_EQ(reader.m_nHeight, 3u);
    EXPECT_EQ(reader.m_nDepth, 20u);
    EXPECT_FLOAT_EQ(reader.m_fSliceSpacing, 2.0f);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 6.0f);
    EXPECT_EQ(reader.m_nMinValue, 10u);
    EXPECT_EQ(reader.m_nMaxValue, 190u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(axialVoxel(reader, k, 3, 5), quantizeValue(10 + 40 * k, 10, 190)) << "slice " << k;
        // Column 0 of every row is the bright one: not flipped, not mirrored.
        EXPECT_EQ(axialVoxel(reader, k, 3, 0), quantizeValue(110 + 40 * k, 10, 190)) << "slice " << k;
    }

    const QString frames = path("ownframes.dcm");
    ASSERT_TRUE(write(frames, 30, 7, [](int f, int) { return 3 * f; }));
    CVolumeDicom multi(nullptr);
    ASSERT_TRUE(multi.loadImages({frames}, 10, 19, false));
    EXPECT_EQ(multi.m_lstLoadedFiles, QStringList{frames});
    EXPECT_EQ(multi.m_nWidth, 40u);
    EXPECT_EQ(multi.m_nHeight, 10u);
    EXPECT_EQ(multi.m_nDepth, 20u);
    EXPECT_EQ(multi.m_nMinValue, 30u);
    EXPECT_EQ(multi.m_nMaxValue, 57u);
    EXPECT_EQ(multi.getDataInfo().value("0028, 0008").strValue, "10");
}

TEST_F(Readers, LoadImages_OwnExportOfMixedSampleWidths_EverySliceInItsPlaceAndTheProgressOverTheList)
{
    // Series of this system's own export whose slices differ in their samples (8, 16 and 32 bits),
    // some lists with a text file and a slice of another size among them, which are skipped. An
    // 8-bit slice among 16-bit ones is quantised over the range measured on all of them; a 32-bit
    // slice keeps its place and stays blank, so the volume keeps its depth; the loading pass
    // counts its share of each slice against the whole list, as the scan does.
    const auto writeOwn8 = [](const QString& file, double z, int nBright) {
        CDcmtkWriter writer;
        writer.setImplementationVersion(QStringLiteral("2.0"));
        writer.setImagePosition(0, 0, z);
        writer.setPixelSpacing(0.5, 0.25);
        writer.setSliceSpacing(2);
        if (writer.generateDicomFile(1, 20, 40, 1) != 0)
            return false;
        std::vector<char> pixels(20 * 40);
        for (int i = 0; i < 20 * 40; ++i)
            pixels[size_t(i)] = char(i % 40 == 0 ? nBright : 10);
        return writer.addFrameToDICOM(pixels.data()) == 0 && writer.saveDicomFileAs(file) == 0;
    };
    const auto own = [](int bits, const char* position, int rows, const std::function<int(int)>& value) {
        CtSlice s = sized();
        s.rows = rows;
        s.bits = bits;
        s.isSigned = false;
        s.intercept = 0;
        s.position = position;
        s.implementationVersion = "HXS3D_2.0";
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(value(i));
        return s;
    };
    const QString first = path("own0.dcm"), second = path("own0b.dcm"), notes = path("notes.dcm");
    const QString wide = path("own1.dcm"), other = path("other.dcm"), deep = path("own2.dcm");
    ASSERT_TRUE(writeOwn8(first, 0, 110));
    ASSERT_TRUE(writeOwn8(second, 2, 120));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a DICOM file");
    }
    ASSERT_TRUE(writeCt(wide, own(16, "0\\0\\2", 20, [](int i) { return 1000 + i % 40; })));
    ASSERT_TRUE(writeCt(other, own(16, "0\\0\\3", 10, [](int) { return 5000; })));
    ASSERT_TRUE(writeCt(deep, own(32, "0\\0\\4", 20, [](int i) { return 100000 + i; })));

    /// The voxel expected of column c of slice k (every row alike); -1: not checked.
    using Voxels = std::function<int(int k, int c)>;
    const struct {
        const char* name;
        QStringList files;
        QStringList loaded;
        float spacing; ///< the distance between the first two slices
        quint64 min, max;
        Voxels voxel;
        QList<int> shares; ///< the progress shown at each slice of the loading pass
    } cases[] = {
        {"an 8-bit slice before a 16-bit one", {first, wide}, {first, wide}, 2, 10, 1039,
         [](int k, int c) { return k == 0 ? quantizeValue(c == 0 ? 110 : 10, 10, 1039) : quantizeValue(1000 + c, 10, 1039); },
         {0, 50}},
        {"a 32-bit slice after an 8-bit one", {first, deep}, {first, deep}, 4, 10, 110,
         [](int k, int c) { return k == 0 ? quantizeValue(c == 0 ? 110 : 10, 10, 110) : 0; }, {0, 50}},
        {"skipped files among the slices", {first, notes, other, second}, {first, second}, 2, 10, 120,
         [](int k, int c) { return quantizeValue(c == 0 ? (k == 0 ? 110 : 120) : 10, 10, 120); }, {0, 25}},
        {"all three with skipped files", {first, notes, wide, other, deep}, {first, wide, deep}, 2, 10, 1039,
         [](int k, int c) {
             return k == 0 ? quantizeValue(c == 0 ? 110 : 10, 10, 1039) : k == 1 ? quantizeValue(1000 + c, 10, 1039) : 0;
         },
         {0, 20, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            // What the progress dialog shows at each slice of the loading pass.
            QList<int> shares;
            QString lastActivity;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (!w->inherits("CHXSProgressBar") || !w->isVisible() ||
                        w->windowTitle() != "Loading DICOM frame data...")
                        continue;
                    auto* pLabel = w->findChild<QLabel*>(QStringLiteral("m_pActivityLabel"));
                    auto* pBar = w->findChild<QProgressBar*>(QStringLiteral("m_pProgBar"));
                    if (pLabel && pBar && pLabel->text() != lastActivity) {
                        lastActivity = pLabel->text();
                        shares << pBar->value();
                    }
                }
            });
            watch.start(0);
            MessageCapture messages;
            CVolumeDicom reader(nullptr);
            ASSERT_TRUE(reader.loadImages(c.files, -1, -1, false)) << messages.all().toStdString();
            watch.stop();
            EXPECT_FALSE(messages.all().contains("cannot be read")) << messages.all().toStdString();
            EXPECT_EQ(reader.m_lstLoadedFiles, c.loaded);
            const int nSlices = c.loaded.size();
            EXPECT_EQ(reader.getDataInfo().value("0028, 0008").strValue, QString::number(nSlices));
            ASSERT_EQ(reader.m_nHeight, quint64(nSlices));
            ASSERT_EQ(reader.m_nWidth, 40u);
            ASSERT_EQ(reader.m_nDepth, 20u);
            EXPECT_FLOAT_EQ(reader.m_fSliceSpacing, c.spacing);
            EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], c.spacing * float(nSlices));
            EXPECT_EQ(reader.m_nMinValue, c.min);
            EXPECT_EQ(reader.m_nMaxValue, c.max);
            for (int k = 0; k < nSlices; ++k)
                for (int row : {0, 7, 19})
                    for (int column : {0, 1, 39})
                        EXPECT_EQ(axialVoxel(reader, k, row, column), c.voxel(k, column))
                            << "slice " << k << " row " << row << " column " << column;
            EXPECT_EQ(shares, c.shares);
        }();
    }
}

TEST_F(Readers, LoadImages_OwnExportSliceThatCannotBeReadAfterTheScan_BlankInItsPlaceAndNamedInTheLog)
{
    // Three slices of this system's own export; once the scan is over the middle file is replaced
    // by text, or by an image of another size, or of 32-bit samples. Its slice stays blank in its
    // place, the others keep their greys, and a warning of the activity log names the file.
    const struct {
        const char* name;
        std::function<bool(const QString&)> change;
        const char* says;
    } cases[] = {
        {"text", [](const QString& file) {
             QFile f(file);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("not a DICOM file") > 0;
         }, "cannot be read"},
        {"another size", [](const QString& file) {
             CtSlice s = flat(7, "0\\0\\2");
             s.rows = 10;
             s.values.assign(size_t(s.rows * s.columns), 7);
             s.implementationVersion = "HXS3D_2.0";
             return writeCt(file, s);
         }, "changed since it was scanned"},
        {"32-bit samples", [](const QString& file) {
             CtSlice s = flat(7, "0\\0\\2");
             s.bits = 32;
             s.implementationVersion = "HXS3D_2.0";
             return writeCt(file, s);
         }, "more than 16 bits"},
    };
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        for (int k = 0; k < 3; ++k) {
            const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
            CtSlice s = flat(1000 + 100 * k, position.constData());
            s.implementationVersion = "HXS3D_2.0";
            files << path(QString("later%1_%2.dcm").arg(nCase).arg(k));
            ASSERT_TRUE(writeCt(files.last(), s));
        }
        ++nCase;
        bool bChanged = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (bChanged)
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("CHXSProgressBar") && w->isVisible() && w->windowTitle() == "Loading DICOM frame data...") {
                    bChanged = c.change(files[1]);
                    return;
                }
        });
        watcher.start(0);
        hxtest::PostedLogEntries log;
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
        ASSERT_TRUE(bChanged) << "the loading pass was never seen";
        EXPECT_EQ(reader.m_lstLoadedFiles, files);
        ASSERT_EQ(reader.m_nHeight, 3u);
        EXPECT_EQ(reader.m_nMinValue, 1000u + 32768u);
        EXPECT_EQ(reader.m_nMaxValue, 1200u + 32768u);
        for (int row : {0, 19})
            for (int column : {0, 39}) {
                EXPECT_EQ(axialVoxel(reader, 0, row, column), 0);
                EXPECT_EQ(axialVoxel(reader, 1, row, column), 0);
                EXPECT_EQ(axialVoxel(reader, 2, row, column), 255);
            }
        QStringList named;
        for (const auto& entry : log.entries())
            if (entry.second.contains(files[1]))
                named << QString::number(entry.first) + " " + entry.second;
        EXPECT_EQ(named.size(), 1) << named.join('\n').toStdString();
        EXPECT_TRUE(!named.isEmpty() && named.first().startsWith("2 ") && named.first().contains(c.says))
            << named.join('\n').toStdString();
    }
}

TEST_F(Readers, TiffStack_NonCubic_ImagesStandUprightStackedAlongY)
{
    // 40 columns, 20 rows, 4 slices; pixel (c, r) of slice k holds 100·k + 10·r + c. The X
    // resolution gives the row spacing (0.2 mm), the Y resolution the column spacing (0.4 mm).
    const int nColumns = 40, nRows = 20, nSlices = 4;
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
    // The pixel spacing entry: a list gives its rows' spacing first, a multi-page file its
    // columns'.
    const struct {
        const char* name;
        QStringList files;
        const char* pixelSpacing;
    } cases[] = {{"file list", files, "0.2, 0.4"}, {"multi-page file", QStringList{multi}, "0.4, 0.2"}};
    for (const auto& c : cases) {
        CVolumeTiff reader(nullptr);
        ASSERT_TRUE(reader.loadImages(c.files, -1, -1)) << c.name;
        EXPECT_EQ(reader.getDataInfo().value("PixelSpacing").strValue, QLatin1String(c.pixelSpacing)) << c.name;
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

TEST_F(Readers, Quantisation_ScaleAndProductInSinglePrecision)
{
    // Values 0 to 14: 7 lies at 127.5 exactly, where 255 / 14 in single precision leaves the
    // product just below it, so the voxel is 127.
    const QStringList files{path("q0.tif"), path("q1.tif")};
    ASSERT_TRUE(writeTiff(files[0], 20, 20, [](int i) { return i == 1 ? 7 : 0; }));
    ASSERT_TRUE(writeTiff(files[1], 20, 20, [](int i) { return i == 0 ? 14 : 0; }));
    CVolumeTiff reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1));
    ASSERT_EQ(reader.m_nMinValue, 0u);
    ASSERT_EQ(reader.m_nMaxValue, 14u);
    ASSERT_EQ(reader.m_nWidth, 20u);
    // Row 0 of each slice is the top plane (z = 19); slices lie along y.
    EXPECT_EQ(int(reader.m_pVolumeBuffer[1 + 0 * 20 + 19 * 20 * 2]), 127);
    EXPECT_EQ(int(reader.m_pVolumeBuffer[0 + 1 * 20 + 19 * 20 * 2]), 255);
    EXPECT_EQ(int(quantizeValue(7, 0, 14)), 127);
}

TEST_F(Readers, TiffOfColourOrFloatingPointPixels_NotCompatible)
{
    // A colour image and one of 32-bit floating-point samples: neither loads.
    const QString colour = path("colour.tif"), floats = path("floats.tif");
    for (const auto& [file, nSamples, nBits, nFormat] :
         {std::make_tuple(colour, 3, 8, int(SAMPLEFORMAT_UINT)), std::make_tuple(floats, 1, 32, int(SAMPLEFORMAT_IEEEFP))}) {
        TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(8));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(4));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(nBits));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(nSamples));
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(nFormat));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(nSamples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
        std::vector<unsigned char> row(size_t(8 * nSamples * nBits / 8), 0);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<unsigned char>(i * 7);
        for (uint32_t r = 0; r < 4; ++r)
            ASSERT_EQ(TIFFWriteScanline(t, row.data(), r, 0), 1);
        TIFFClose(t);
    }
    for (const QString& file : {colour, floats}) {
        SCOPED_TRACE(file.toStdString());
        CILImage probe;
        ASSERT_TRUE(probe.LoadFromTIFFFile(file, 0));
        MessageCapture messages;
        CVolumeTiff reader(nullptr);
        EXPECT_FALSE(reader.loadImages({file}, -1, -1));
        EXPECT_EQ(reader.m_pVolumeBuffer, nullptr);
        EXPECT_TRUE(messages.has("Unable to load volume. TIFF file not compatible.")) << messages.all().toStdString();
    }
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
    CtSlice s = tissueFrames();
    s.values[5] = 40000; // one voxel of metal among 8000
    const QString file = path("metal.dcm");
    ASSERT_TRUE(writeCt(file, s));
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages({file}, -1, -1, false));
    EXPECT_EQ(reader.m_nMinValue, 1000u);
    EXPECT_LT(reader.m_nMaxValue, 1200u);
    EXPECT_GT(reader.m_nMaxValue, 1099u);
    // The tissue keeps most of the grey levels; the metal voxel is clamped to white.
    EXPECT_EQ(axialVoxel(reader, 0, 0, 5), 255);
    EXPECT_GT(axialVoxel(reader, 0, 0, 4), 0);
}

TEST_F(Readers, LoadImages_MultiFrameUnderACalibratedSequence_UpperLimitReachesTheDensestBone)
{
    // Tissue at 1000..1099, a bone voxel at 4500 and a metal voxel at 30000 among 8000. Alone, the
    // upper limit leaves both bright voxels out (just above 1099); with a CT sequence window active
    // whose calibration puts 3001 HU at level 1000 + 3001 · (water − air) / 1000, the limit
    // reaches that level when it lies above the histogram's limit, but never above the measured
    // largest value.
    CtSlice s = tissueFrames();
    s.values[5] = 30000;
    s.values[6] = 4500;
    const QString file = path("bone.dcm");
    ASSERT_TRUE(writeCt(file, s));

    const struct {
        const char* name;
        float air, water; // Hounsfield calibration; the scaling range is 0..65535 (one level a unit)
        bool active;      // the sequence window is the active data window
        quint32 lowest, highest;
    } cases[] = {
        {"no active window", 0.0f, 1000.0f, false, 1100u, 1199u},
        {"3001 HU at 4001", 0.0f, 1000.0f, true, 4001u, 4001u},
        {"3001 HU at 1300 (water 1000, air 900)", 900.0f, 1000.0f, true, 1300u, 1300u},
        {"3001 HU below the histogram's limit", 999.9f, 1000.0f, true, 1100u, 1199u},
        {"3001 HU above the measured largest", 0.0f, 10000.0f, true, 30000u, 30000u},
    };
    for (const auto& c : cases) {
        PaletteSequence sequence(QStringLiteral("CT20250101_SEQ"), QString(), [&](CHXSSequenceDataset& seq) {
            auto* pSection = new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("CT.dcm"));
            pSection->addKeyValue(QStringLiteral("Reconstructed Volume Min"), QStringLiteral("0"));
            pSection->addKeyValue(QStringLiteral("Reconstructed Volume Max"), QStringLiteral("65535"));
            pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Air"), QString::number(double(c.air)));
            pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Water"), QString::number(double(c.water)));
            seq.getSequenceInfo()->addSection(pSection);
        });
        CHXSChildWindow::setActiveChildWnd(c.active ? sequence.window : nullptr);
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages({file}, -1, -1, false)) << c.name;
        CHXSChildWindow::setActiveChildWnd(nullptr);
        EXPECT_EQ(reader.m_nMinValue, 1000u) << c.name;
        EXPECT_GE(reader.m_nMaxValue, c.lowest) << c.name;
        EXPECT_LE(reader.m_nMaxValue, c.highest) << c.name;
    }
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
            std::vector<quint16> pixels(40 * 20, quint16(100 * k));
            CILImage image;
            ASSERT_TRUE(image.initWithData(HXS_DT_UINT16, 40, 20, pixels.data()));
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
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 40 * c.mm) << c.name;
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 20 * c.mm) << c.name; // the rows
        EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 3 * c.mm) << c.name; // the slices
    }
}

namespace {

/// The generated subject: 40 voxels along x and y, 20 upwards, on its carrier.
hxacqgen::CTSeriesSpec subjectSpec()
{
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 40;
    spec.nSlices = 20;
    spec.dPixel = 1.0;
    spec.dSpacing = 1.0;
    return spec;
}

/// The files of a folder in name order.
QStringList filesOf(const QString& folder)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

/// Counts the voxels of \a r that differ from the subject's voxel (x, y, z) as \a place maps it
/// (quantised over the reader's range, stored values offset by \a nBias); -1 for another size.
template <class Reader>
int misplaced(const Reader& r, const hxacqgen::CTSeriesSpec& spec, int nBias,
              const std::function<void(int&, int&, int&)>& place)
{
    if (r.m_nWidth != quint64(spec.nSize) || r.m_nHeight != quint64(spec.nSize) || r.m_nDepth != quint32(spec.nSlices))
        return -1;
    int nWrong = 0;
    for (int z = 0; z < spec.nSlices; ++z)
        for (int y = 0; y < spec.nSize; ++y)
            for (int x = 0; x < spec.nSize; ++x) {
                int sx = x, sy = y, sz = z;
                place(sx, sy, sz);
                const int expected = quantizeValue(hxacqgen::subjectValue(spec, sx, sy, sz) + nBias, double(r.m_nMinValue),
                                                   double(r.m_nMaxValue));
                nWrong += voxel(r, x, y, z) != expected;
            }
    return nWrong;
}

} // namespace

TEST_F(Readers, LoadImages_GeneratedSeriesOfEveryOrientation_PlacedByTheSliceAxis)
{
    // The generator cuts one subject into axial, sagittal and coronal pictures with the Image
    // Orientation (Patient) a scanner writes; each series, in file order or shuffled, and each as one
    // multi-frame file, gives the subject back: columns, slices and rows for axial, slices, flipped
    // rows and columns for sagittal, columns, flipped rows and slices from the last for coronal.
    // Feet first, the scanner's pictures are those of the subject turned round (in the opposite
    // order along the axis, each mirrored): the reader turns them head first and gives the same
    // subject back.
    const struct {
        const char* name;
        hxacqgen::CTOrientation orientation;
    } orientations[] = {
        {"axial", hxacqgen::CTOrientation::Axial},
        {"sagittal", hxacqgen::CTOrientation::Sagittal},
        {"coronal", hxacqgen::CTOrientation::Coronal},
    };
    const auto same = [](int&, int&, int&) {};
    int folder = 0;
    for (const auto& o : orientations) {
        for (const char* position : {"HFS", "FFS"}) {
            const bool bFeetFirst = position[0] == 'F';
            for (int kind = 0; kind < 3; ++kind) {
                const char* kinds[] = {"series", "shuffled series", "multi-frame file"};
                SCOPED_TRACE(std::string(o.name) + " " + position + " " + kinds[kind]);
                hxacqgen::CTSeriesSpec spec = subjectSpec();
                spec.eOrientation = o.orientation;
                spec.strPatientPosition = QLatin1String(position);
                spec.bShuffled = kind == 1;
                const QString dir = path(QString("g%1").arg(folder++));
                QStringList files;
                if (kind == 2) {
                    ASSERT_TRUE(hxacqgen::writeCTMultiFrame(dir + "/CT.dcm", spec));
                    files << dir + "/CT.dcm";
                } else {
                    ASSERT_EQ(hxacqgen::writeCTSeries(dir, spec), hxacqgen::ctPictures(spec).nPictures);
                    files = filesOf(dir);
                }
                MessageCapture messages;
                CVolumeDicom reader(nullptr);
                ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
                // Stored values: Hounsfield units + 1024, signed and so biased by 32768.
                EXPECT_EQ(misplaced(reader, spec, 1024 + 32768, same), 0);
                EXPECT_EQ(reader.m_bFeetFirstFlipped, bFeetFirst);
                EXPECT_EQ(messages.all().contains("Original Position is Feet First (FFS  "), bFeetFirst)
                    << messages.all().toStdString();
                // Physical size along the width, the depth and the height: 40, 20 and 40 mm.
                EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 40.0f);
                EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 20.0f);
                EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 40.0f);
            }
        }
    }
    // The axial pictures as a TIFF stack: the same block (unsigned, Hounsfield units + 1024).
    const QString tiffs = path("tiff");
    ASSERT_EQ(hxacqgen::writeCTTiffStack(tiffs, subjectSpec()), 40);
    CVolumeTiff tiff(nullptr);
    ASSERT_TRUE(tiff.loadImages(filesOf(tiffs), -1, -1));
    EXPECT_EQ(misplaced(tiff, subjectSpec(), 1024, same), 0);
    EXPECT_FLOAT_EQ(tiff.m_fVolumeSize[0], 40.0f);
    EXPECT_FLOAT_EQ(tiff.m_fVolumeSize[1], 20.0f);
    EXPECT_FLOAT_EQ(tiff.m_fVolumeSize[2], 40.0f);
}

TEST_F(Readers, LoadImages_SeriesWithOneSliceOfAnotherDepth_OtherSlicesKeepTheirGreysOnBothRoads)
{
    // The generated CT series (signed 16-bit samples), one of its files (picture 10), or every one,
    // rewritten at another depth through DCMTK, read on both DICOM roads: as another maker's
    // series, and with every file marked as this system's own export. Each volume is compared with
    // the one the same road gives of the series as the generator wrote it.
    // - 16 bits: the file as written.
    // - 32 bits, the same stored values: another maker's series puts the slice on the scale of its
    //   16-bit slices (the same offset, so equal stored values look alike), and the volume is the
    //   one without it; the own export's reader reads no slice of more than 16 bits, which stays
    //   blank in its place with a warning that names the file.
    // - 32 bits, values the 16-bit scale cannot hold: blank in its place, with the warning, on both.
    // - 8 bits (the stored value / 32): read as 8-bit and quantised over the common range, which its
    //   values widen downwards; every slice is quantised over that range.
    // - Every slice 32 bits, the same stored values: another maker's series is read on the scale
    //   the series has in 16 bits, so its range and volume are that series' (at their own depth
    //   the values, moved up by 2^31, give a range beyond what an int holds).
    // - Every slice 32 bits, values the 16-bit scale cannot hold: read at their own depth (moved
    //   up by 2^31), no slice left out and no warning.
    // The own export's reader reads no slice of more than 16 bits (every one of them stays blank),
    // so the rows in which every slice is deeper are read as another maker's series only.
    enum class Odd { AsWritten, Blank, EightBit, OwnDepth };
    const struct {
        const char* name;
        int bits;
        std::function<qint64(qint64)> value;
        bool every; ///< every file rewritten, not only picture 10
        Odd series; ///< the odd slice in another maker's series
        Odd own;    ///< the odd slice in the own export's series
    } rows[] = {
        {"16 bits", 16, [](qint64 v) { return v; }, false, Odd::AsWritten, Odd::AsWritten},
        {"32 bits of the same values", 32, [](qint64 v) { return v; }, false, Odd::AsWritten, Odd::Blank},
        {"32 bits beyond the 16-bit scale", 32, [](qint64 v) { return v * 100; }, false, Odd::Blank, Odd::Blank},
        {"8 bits", 8, [](qint64 v) { return v / 32; }, false, Odd::EightBit, Odd::EightBit},
        {"every slice 32 bits of the same values", 32, [](qint64 v) { return v; }, true, Odd::AsWritten, Odd::Blank},
        {"every slice 32 bits beyond the 16-bit scale", 32, [](qint64 v) { return v * 100; }, true, Odd::OwnDepth,
         Odd::Blank},
    };
    const hxacqgen::CTSeriesSpec spec = subjectSpec();
    const int nOdd = 10;
    const QString oddName = QStringLiteral("CT%1.dcm").arg(nOdd + 1, 4, 10, QLatin1Char('0'));
    int nFolder = 0;
    for (const bool bOwn : {false, true}) {
        const auto write = [&](const QString& dir) {
            if (hxacqgen::writeCTSeries(dir, spec) != hxacqgen::ctPictures(spec).nPictures)
                return QStringList();
            const QStringList files = filesOf(dir);
            for (const QString& file : files)
                if (bOwn && !markImplementation(file, "HXS3D_2.0"))
                    return QStringList();
            return files;
        };
        const QStringList plainFiles = write(path(QString("plain%1").arg(nFolder++)));
        ASSERT_EQ(plainFiles.size(), 40);
        CVolumeDicom plain(nullptr);
        ASSERT_TRUE(plain.loadImages(plainFiles, -1, -1, false));
        ASSERT_EQ(plain.m_nWidth, 40u);
        ASSERT_EQ(plain.m_nHeight, 40u);
        ASSERT_EQ(plain.m_nDepth, 20u);
        for (const auto& row : rows) {
            if (bOwn && row.every)
                continue;
            SCOPED_TRACE(std::string(bOwn ? "own export, " : "another maker's series, ") + row.name);
            const QString dir = path(QString("odd%1").arg(nFolder++));
            QStringList files = write(dir);
            ASSERT_EQ(files.size(), 40);
            const QString odd = dir + QLatin1Char('/') + oddName;
            for (const QString& file : row.every ? files : QStringList{odd}) {
                ASSERT_TRUE(rewriteSamples(file, row.bits, row.value));
                if (bOwn) {
                    ASSERT_TRUE(markImplementation(file, "HXS3D_2.0"));
                }
            }
            hxtest::PostedLogEntries log;
            CVolumeDicom reader(nullptr);
            ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
            EXPECT_EQ(reader.m_lstLoadedFiles, files);
            ASSERT_EQ(reader.m_nWidth, 40u);
            ASSERT_EQ(reader.m_nHeight, 40u);
            ASSERT_EQ(reader.m_nDepth, 20u);
            const Odd expected = bOwn ? row.own : row.series;
            // The log entries that name a rewritten file.
            QStringList named;
            for (const auto& entry : log.entries())
                if (entry.second.contains(row.every ? dir + QLatin1Char('/') : odd))
                    named << QString::number(entry.first) + " " + entry.second;
            if (expected == Odd::Blank) {
                EXPECT_EQ(named.size(), 1) << named.join('\n').toStdString();
                EXPECT_TRUE(!named.isEmpty() && named.first().startsWith("2 ")) << named.join('\n').toStdString();
            } else {
                EXPECT_TRUE(named.isEmpty()) << named.join('\n').toStdString();
            }
            // The stored values of the generated pictures, as the readers give them (signed,
            // moved up by half the 16-bit range), those of the 8-bit picture (moved up by 128), and
            // those of the rewritten 32-bit pictures (moved up by half the 32-bit range).
            const auto stored16 = [&](int k, int r, int c) { return hxacqgen::pictureValue(spec, k, r, c) + 1024 + 32768; };
            const auto stored8 = [&](int r, int c) { return (hxacqgen::pictureValue(spec, nOdd, r, c) + 1024) / 32 + 128; };
            const auto stored32 = [&](int k, int r, int c) {
                return double(row.value(hxacqgen::pictureValue(spec, k, r, c) + 1024)) + 2147483648.0;
            };
            if (expected == Odd::EightBit) {
                int nLowest = std::numeric_limits<int>::max();
                for (int r = 0; r < 20; ++r)
                    for (int c = 0; c < 40; ++c)
                        nLowest = std::min(nLowest, stored8(r, c));
                EXPECT_EQ(reader.m_nMinValue, quint64(nLowest));
                EXPECT_EQ(reader.m_nMaxValue, plain.m_nMaxValue);
            } else if (expected == Odd::OwnDepth) {
                double dLowest = std::numeric_limits<double>::max(), dHighest = 0;
                for (int k = 0; k < 40; ++k)
                    for (int r = 0; r < 20; ++r)
                        for (int c = 0; c < 40; ++c) {
                            dLowest = std::min(dLowest, stored32(k, r, c));
                            dHighest = std::max(dHighest, stored32(k, r, c));
                        }
                EXPECT_EQ(reader.m_nMinValue, quint64(dLowest));
                EXPECT_EQ(reader.m_nMaxValue, quint64(dHighest));
            } else {
                EXPECT_EQ(reader.m_nMinValue, plain.m_nMinValue);
                EXPECT_EQ(reader.m_nMaxValue, plain.m_nMaxValue);
            }
            int nOthers = 0, nOddWrong = 0;
            for (int k = 0; k < 40; ++k)
                for (int r = 0; r < 20; ++r)
                    for (int c = 0; c < 40; ++c) {
                        const int got = axialVoxel(reader, k, r, c);
                        int want = axialVoxel(plain, k, r, c);
                        if (expected == Odd::EightBit)
                            want = quantizeValue(k == nOdd ? stored8(r, c) : stored16(k, r, c), double(reader.m_nMinValue),
                                                 double(reader.m_nMaxValue));
                        else if (expected == Odd::OwnDepth)
                            want = quantizeValue(stored32(k, r, c), double(reader.m_nMinValue), double(reader.m_nMaxValue));
                        else if (k == nOdd && expected == Odd::Blank)
                            want = 0;
                        if (got != want)
                            ++(k == nOdd ? nOddWrong : nOthers);
                    }
            EXPECT_EQ(nOthers, 0) << "voxels of the other slices that differ";
            EXPECT_EQ(nOddWrong, 0) << "voxels of the odd slice that differ";
        }
    }
}

TEST_F(Readers, LoadImages_MultiFrameFileOfThirtyTwoBitSamples_OnTheSixteenBitScaleWhenItsValuesFitIt)
{
    // One multi-frame file of another maker: the generated CT subject's axial pictures as its
    // frames (signed, Hounsfield units + 1024), or the same values unsigned, with its samples in
    // 32 bits, read under the histogram's upper limit, a calibrated CT sequence's bone level, the
    // "Metal" target type, the whole bit range and a frame range.
    // - Stored values that the 16-bit scale of their signedness holds (offset 2^15 signed, 0
    //   unsigned; also feet first, 24 of the 32 bits stored, MONOCHROME1, and values at both ends
    //   of that scale): the volume, its range and its voxels are those of the same file in 16 bits.
    // - Values beyond that scale (one value one above it, the values × 100, and on both sides of
    //   0): read at their own depth (signed ones moved up by half the 32-bit range), the range and
    //   every voxel from those values.
    // No row logs a warning or an error.
    using Value = std::function<qint64(qint64)>;
    const Value same = [](qint64 v) { return v; };
    const hxacqgen::CTSeriesSpec spec = subjectSpec();
    const auto stored = [&](int k, int r, int c) { return qint64(hxacqgen::pictureValue(spec, k, r, c) + 1024); };
    // The generator's file, its samples rewritten as value(v) in 16 or 32 bits.
    const auto generated = [&](const char* position, Value value) {
        return [&spec, position, value](const QString& file, bool bDeep) {
            hxacqgen::CTSeriesSpec s = spec;
            s.strPatientPosition = QLatin1String(position);
            return hxacqgen::writeCTMultiFrame(file, s) && rewriteSamples(file, bDeep ? 32 : 16, value);
        };
    };
    // The same pictures written frame by frame, value(v) in 16 bits or in 32 with nStored stored.
    const auto written = [&](bool bSigned, int nStored, const char* photometric, Value value) {
        return [&stored, bSigned, nStored, photometric, value](const QString& file, bool bDeep) {
            CtSlice s;
            s.rows = 20;
            s.columns = 40;
            s.frames = 40;
            s.spacing = "1\\1";
            s.isSigned = bSigned;
            s.intercept = bSigned ? -1024 : 0;
            s.photometric = photometric;
            s.bits = bDeep ? 32 : 16;
            s.bitsStored = bDeep ? nStored : 0;
            for (int k = 0; k < s.frames; ++k)
                for (int r = 0; r < s.rows; ++r)
                    for (int c = 0; c < s.columns; ++c)
                        s.values.push_back(int(value(stored(k, r, c))));
            return writeCt(file, s);
        };
    };
    const struct {
        const char* name;
        std::function<bool(const QString&, bool)> write; ///< the file in 16 bits, or in 32
        bool ownDepth;   ///< read at the samples' own depth, not on the 16-bit scale
        Value value;     ///< own depth: the stored value of HU + 1024 in the 32-bit file
        qint64 nOffset;  ///< own depth: what the image class adds to it
    } rows[] = {
        {"signed, the same values", generated("HFS", same), false, nullptr, 0},
        {"signed, feet first, the same values", generated("FFS", same), false, nullptr, 0},
        {"signed, 24 of 32 bits stored, the same values", written(true, 24, "MONOCHROME2", same), false, nullptr, 0},
        {"signed, air and bone at the ends of the 16-bit scale",
         generated("HFS", [](qint64 v) { return v == 24 ? -32768 : v == 2024 ? 32767 : v; }), false, nullptr, 0},
        {"unsigned, the same values", written(false, 32, "MONOCHROME2", same), false, nullptr, 0},
        {"unsigned, MONOCHROME1, the same values", written(false, 32, "MONOCHROME1", same), false, nullptr, 0},
        {"unsigned, air and bone at the ends of the 16-bit scale",
         written(false, 32, "MONOCHROME2", [](qint64 v) { return v == 24 ? 0 : v == 2024 ? 65535 : v; }), false, nullptr,
         0},
        {"signed, the bone one above the 16-bit scale", generated("HFS", [](qint64 v) { return v == 2024 ? 32768 : v; }),
         true, [](qint64 v) { return v == 2024 ? 32768 : v; }, qint64(1) << 31},
        {"signed, the values x 100", generated("HFS", [](qint64 v) { return v * 100; }), true,
         [](qint64 v) { return v * 100; }, qint64(1) << 31},
        {"signed, (v - 1024) x 100, on both sides of 0", generated("HFS", [](qint64 v) { return (v - 1024) * 100; }),
         true, [](qint64 v) { return (v - 1024) * 100; }, qint64(1) << 31},
        {"unsigned, the bone one above the 16-bit scale",
         written(false, 32, "MONOCHROME2", [](qint64 v) { return v == 2024 ? 65536 : v; }),
         true, [](qint64 v) { return v == 2024 ? 65536 : v; }, 0},
        {"unsigned, the values x 100", written(false, 32, "MONOCHROME2", [](qint64 v) { return v * 100; }),
         true, [](qint64 v) { return v * 100; }, 0},
    };
    const struct {
        const char* name;
        bool full;
        const char* target; ///< "CT Target Type"
        bool calibrated;    ///< under an active CT sequence whose calibration puts 3001 HU at 36793
        int first, last;
    } settings[] = {
        {"measured", false, "Animal", false, -1, -1},
        {"Metal target type", false, "Metal", false, -1, -1},
        {"under a calibrated CT sequence", false, "Animal", true, -1, -1},
        {"whole bit range", true, "Animal", false, -1, -1},
        {"frames 5 to 24", false, "Animal", false, 5, 24},
    };
    const S3DViewSettings before = CHXPreference::getDefault3DViewSettings();
    const auto restore = qScopeGuard([&] { CHXPreference::setDefault3DViewSettings(before); });
    std::map<std::string, quint64> referenceTop; // the 16-bit file's upper limit by setting, first row
    int nFile = 0;
    for (const auto& setting : settings) {
        S3DViewSettings target = before;
        target.m_strCTTargetType = QLatin1String(setting.target);
        CHXPreference::setDefault3DViewSettings(target);
        PaletteSequence sequence(QStringLiteral("CT20250101_SEQ"), QString(), [](CHXSSequenceDataset& seq) {
            auto* pSection = new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("CT.dcm"));
            pSection->addKeyValue(QStringLiteral("Reconstructed Volume Min"), QStringLiteral("0"));
            pSection->addKeyValue(QStringLiteral("Reconstructed Volume Max"), QStringLiteral("65535"));
            // Air (-1000 HU) at 32792 and water at 33792: 3001 HU at 36793.
            pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Air"), QStringLiteral("32792"));
            pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Water"), QStringLiteral("33792"));
            seq.getSequenceInfo()->addSection(pSection);
        });
        CHXSChildWindow::setActiveChildWnd(setting.calibrated ? sequence.window : nullptr);
        const auto activeWindow = qScopeGuard([] { CHXSChildWindow::setActiveChildWnd(nullptr); });
        const int nFirst = setting.first < 0 ? 0 : setting.first;
        const int nFrames = setting.first < 0 ? 40 : setting.last - setting.first + 1;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(setting.name) + ", " + row.name);
            hxtest::PostedLogEntries log;
            const QString deep = path(QString("deep%1.dcm").arg(nFile++));
            ASSERT_TRUE(row.write(deep, true));
            CVolumeDicom reader(nullptr);
            ASSERT_TRUE(reader.loadImages({deep}, setting.first, setting.last, setting.full));
            EXPECT_EQ(reader.m_lstLoadedFiles, QStringList{deep});
            ASSERT_EQ(reader.m_nWidth, 40u);
            ASSERT_EQ(reader.m_nHeight, quint64(nFrames));
            ASSERT_EQ(reader.m_nDepth, 20u);
            const size_t nVoxels = size_t(40 * 20 * nFrames);
            if (!row.ownDepth) {
                const QString plainFile = path(QString("plain%1.dcm").arg(nFile++));
                ASSERT_TRUE(row.write(plainFile, false));
                CVolumeDicom plain(nullptr);
                ASSERT_TRUE(plain.loadImages({plainFile}, setting.first, setting.last, setting.full));
                ASSERT_EQ(plain.m_nHeight, quint64(nFrames));
                if (&row == &rows[0])
                    referenceTop[setting.name] = plain.m_nMaxValue;
                EXPECT_EQ(reader.m_nMinValue, plain.m_nMinValue);
                EXPECT_EQ(reader.m_nMaxValue, plain.m_nMaxValue);
                EXPECT_EQ(reader.m_bInverted, plain.m_bInverted);
                EXPECT_EQ(reader.m_bFeetFirstFlipped, plain.m_bFeetFirstFlipped);
                for (int i = 0; i < 3; ++i)
                    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[i], plain.m_fVolumeSize[i]);
                int nDiffering = 0;
                for (size_t i = 0; i < nVoxels; ++i)
                    nDiffering += reader.m_pVolumeBuffer[i] != plain.m_pVolumeBuffer[i];
                EXPECT_EQ(nDiffering, 0) << "voxels that differ from the 16-bit file's";
            } else {
                // The values as the image class gives them at their own depth, over the chosen frames.
                const auto own = [&](int k, int r, int c) { return double(row.value(stored(nFirst + k, r, c)) + row.nOffset); };
                double dLowest = std::numeric_limits<double>::max(), dHighest = 0;
                for (int k = 0; k < nFrames; ++k)
                    for (int r = 0; r < 20; ++r)
                        for (int c = 0; c < 40; ++c) {
                            dLowest = std::min(dLowest, own(k, r, c));
                            dHighest = std::max(dHighest, own(k, r, c));
                        }
                if (setting.full) {
                    EXPECT_EQ(reader.m_nMinValue, 0u);
                    EXPECT_EQ(reader.m_nMaxValue, 0xFFFFFFFFu);
                } else {
                    EXPECT_EQ(reader.m_nMinValue, quint64(dLowest));
                    if (QLatin1String(setting.target) == QLatin1String("Metal")) {
                        EXPECT_EQ(reader.m_nMaxValue, quint64(dHighest));
                    } else {
                        EXPECT_GE(reader.m_nMaxValue, quint64(dHighest));
                    }
                }
                int nWrong = 0;
                for (int k = 0; k < nFrames; ++k)
                    for (int r = 0; r < 20; ++r)
                        for (int c = 0; c < 40; ++c)
                            nWrong += axialVoxel(reader, k, r, c) !=
                                      quantizeValue(own(k, r, c), double(reader.m_nMinValue), double(reader.m_nMaxValue));
                EXPECT_EQ(nWrong, 0) << "voxels that differ from their values at their own depth";
            }
            QStringList reported;
            for (const auto& entry : log.entries())
                if (entry.first >= 2)
                    reported << QString::number(entry.first) + " " + entry.second;
            EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
        }
    }
    // The calibrated sequence's bone level and the "Metal" target type each move the 16-bit file's
    // upper limit, so their rows read the file on those roads.
    EXPECT_NE(referenceTop["under a calibrated CT sequence"], referenceTop["measured"]);
    EXPECT_NE(referenceTop["Metal target type"], referenceTop["measured"]);
}

TEST_F(Readers, LoadImages_FeetFirst_LogsTheTurnWithTheDirectionAndAxis)
{
    QStringList files;
    for (int k = 0; k < 2; ++k) {
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        CtSlice s = flat(100 * k, position.constData());
        s.patientPosition = "FFS";
        s.imageType = "ORIGINAL\\PRIMARY\\AXIAL";
        files << path(QString("ff%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(files.last(), s));
    }
    MessageCapture messages;
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
    EXPECT_TRUE(messages.all().contains("Original Position is Feet First (FFS  AXIAL  direction 0 0 -1 alignmentAxis 2 ). "
                                           "Helvix rotated and realigned view to Head First."))
        << messages.all().toStdString();
    // The later slice (value 100) comes first.
    EXPECT_EQ(reader.m_lstLoadedFiles, (QStringList{files[1], files[0]}));
    EXPECT_EQ(axialVoxel(reader, 0, 0, 0), 255);

    // Lower-case letters are not a patient position: no turn.
    QStringList lower;
    for (int k = 0; k < 2; ++k) {
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        CtSlice s = flat(100 * k, position.constData());
        s.patientPosition = "ffs";
        lower << path(QString("lower%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(lower.last(), s));
    }
    CVolumeDicom head(nullptr);
    ASSERT_TRUE(head.loadImages(lower, -1, -1, false));
    EXPECT_FALSE(head.m_bFeetFirstFlipped);
    EXPECT_EQ(head.m_lstLoadedFiles, lower);
}

TEST_F(Readers, LoadImages_NoImageOrientation_AxisFromTheWordOrTheSliceLocation)
{
    // Without Image Orientation (Patient) a series takes its axis from the word of Image Type, a
    // multi-frame file from the component of its position that Slice Location matches. The block's
    // dimensions show the axis: 3 slices of 20 rows and 40 columns.
    const struct {
        const char* name;
        const char* imageType;
        const char* sliceLocation;
        int frames;
        quint64 width, height;
        quint32 depth;
    } cases[] = {
        {"series, SAGITTAL", "ORIGINAL\\PRIMARY\\SAGITTAL", nullptr, 1, 3, 20, 40},
        {"series, CORONAL", "ORIGINAL\\PRIMARY\\CORONAL", nullptr, 1, 40, 20, 3},
        {"series, AXIAL", "ORIGINAL\\PRIMARY\\AXIAL", nullptr, 1, 40, 3, 20},
        {"series, lower-case sagittal", "ORIGINAL\\PRIMARY\\sagittal", nullptr, 1, 40, 3, 20},
        {"series, no word", nullptr, nullptr, 1, 40, 3, 20},
        {"multi-frame, location at x", nullptr, "7", 3, 3, 20, 40},
        {"multi-frame, location at y", nullptr, "8", 3, 40, 20, 3},
        {"multi-frame, location at z", nullptr, "9", 3, 40, 3, 20},
        {"multi-frame, no location", nullptr, nullptr, 3, 40, 3, 20},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        for (int k = 0; k < (c.frames == 1 ? 3 : 1); ++k) {
            CtSlice s = sized();
            const QByteArray position = c.frames == 1 ? "0\\0\\" + QByteArray::number(2 * k) : QByteArray("7\\8\\9");
            s.position = position.constData();
            s.orientation = nullptr;
            s.imageType = c.imageType;
            s.sliceLocation = c.sliceLocation;
            s.frames = c.frames;
            s.values.assign(size_t(s.rows * s.columns * s.frames), 100);
            files << path(QString("w%1_%2.dcm").arg(n).arg(k));
            ASSERT_TRUE(writeCt(files.last(), s));
        }
        ++n;
        CVolumeDicom reader(nullptr);
        ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
        EXPECT_EQ(reader.m_nWidth, c.width);
        EXPECT_EQ(reader.m_nHeight, c.height);
        EXPECT_EQ(reader.m_nDepth, c.depth);
    }
}

TEST_F(Readers, LoadImages_OddSliceSize_ReducedToTheInformationStepsSizeWithAZeroMargin)
{
    // 70 × 70 is neither a multiple of 64 nor of 20: full resolution is 99 %, so the slices are
    // resampled to 69 × 69 and padded with zeros to 80 × 80; the physical size grows by the margin
    // at the reduced pixel size.
    QStringList files;
    for (int k = 0; k < 2; ++k) {
        CtSlice s = sized();
        s.rows = s.columns = 70;
        s.spacing = "1\\1";
        s.isSigned = false;
        const QByteArray position = "0\\0\\" + QByteArray::number(k);
        s.position = position.constData();
        s.values.assign(size_t(70 * 70), 100 + 100 * k);
        files << path(QString("odd%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(files.last(), s));
    }
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
    EXPECT_FLOAT_EQ(reader.m_fResolutionFactor, 0.99f);
    ASSERT_EQ(reader.m_nWidth, 80u);
    ASSERT_EQ(reader.m_nHeight, 2u);
    ASSERT_EQ(reader.m_nDepth, 80u);
    EXPECT_EQ(reader.m_nMinValue, 100u);
    EXPECT_EQ(reader.m_nMaxValue, 200u);
    // The picture keeps its top-left corner at the top left of the slice: columns 0..68 and rows
    // 0..68 (z from 79 down to 11) hold it, the rest is margin.
    EXPECT_EQ(axialVoxel(reader, 1, 0, 0), 255);
    EXPECT_EQ(axialVoxel(reader, 1, 68, 68), 255);
    EXPECT_EQ(axialVoxel(reader, 1, 0, 69), 0);
    EXPECT_EQ(axialVoxel(reader, 1, 69, 0), 0);
    EXPECT_EQ(axialVoxel(reader, 1, 79, 79), 0);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 70.0f + 11.0f * 70.0f / 69.0f);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 70.0f + 11.0f * 70.0f / 69.0f);
}

TEST_F(Readers, LoadImages_CancelInTheProgressDialog_NothingLoadedAndTheDialogGone)
{
    // Cancel at the first file or image (the scan), or once the voxels are being written, for a
    // series, a multi-frame file and a TIFF stack: the load fails with the abort message of that
    // pass and leaves no progress dialog behind.
    QStringList series, tiffs;
    for (int k = 0; k < 4; ++k) {
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        series << path(QString("c%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(series.last(), flat(100 * k, position.constData())));
        tiffs << path(QString("c%1.tif").arg(k));
        ASSERT_TRUE(writeTiff(tiffs.last(), 40, 20, [k](int) { return 100 * k; }));
    }
    CtSlice multi = sized();
    multi.frames = 4;
    multi.values.assign(size_t(multi.rows * multi.columns * 4), 7);
    for (size_t i = 0; i < multi.values.size(); ++i)
        multi.values[i] = int(i % 300);
    const QString multiFile = path("cmulti.dcm");
    ASSERT_TRUE(writeCt(multiFile, multi));

    const struct {
        const char* name;
        QStringList files;
        bool tiff;
        int steps; ///< activities shown before Cancel
        const char* message;
    } cases[] = {
        {"series, scan", series, false, 0, "Loading of DICOM Datasets aborted."},
        {"series, loading", series, false, 5, "Loading of DICOM frame data aborted."},
        {"multi-frame, validation", {multiFile}, false, 0, "Loading of DICOM Datasets aborted."},
        {"multi-frame, loading", {multiFile}, false, 5, "Loading of DICOM Datasets aborted."},
        {"TIFF stack, scan", tiffs, true, 0, "Loading of TIFF frame data aborted."},
        {"TIFF stack, loading", tiffs, true, 5, "Loading of TIFF frame data aborted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        ProgressCanceller canceller(c.steps);
        bool bLoaded = true;
        const unsigned char* pVoxels = nullptr;
        if (c.tiff) {
            CVolumeTiff reader(nullptr);
            bLoaded = reader.loadImages(c.files, -1, -1);
            pVoxels = reader.m_pVolumeBuffer;
        } else {
            CVolumeDicom reader(nullptr);
            bLoaded = reader.loadImages(c.files, -1, -1, false);
            pVoxels = reader.m_pVolumeBuffer;
        }
        EXPECT_TRUE(canceller.cancelled);
        EXPECT_FALSE(bLoaded);
        EXPECT_EQ(pVoxels, nullptr);
        EXPECT_TRUE(messages.all().contains(c.message)) << messages.all().toStdString();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->inherits("CHXSProgressBar") && w->isVisible());
    }
}

TEST(VolumeInformationStep, VolumeThatDoesNotFit_DialogAskedCancelOrLowMemoryLoadNothing)
{
    // With the memory load limit below any load, no volume fits: the readers show the volume
    // information dialog (the raw layout and the orientation hidden, the first image's size and
    // spacings filled in). Cancel ends the load as the user's choice; OK with the memory still
    // short ends it for low memory.
    QTemporaryDir dir;
    QStringList series, tiffs;
    for (int k = 0; k < 3; ++k) {
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        series << dir.filePath(QString("m%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(series.last(), flat(100 * k, position.constData())));
        tiffs << dir.filePath(QString("m%1.tif").arg(k));
        ASSERT_TRUE(writeTiff(tiffs.last(), 40, 20, [k](int) { return 100 * k; }));
    }
    struct LimitBack {
        int nLimit = CHXUtilityFns::getMemoryLoadLimit();
        ~LimitBack() { CHXUtilityFns::setMemoryLoadLimit(nLimit); }
    } limitBack;
    CHXUtilityFns::setMemoryLoadLimit(-1);
    struct Seen {
        QString file;
        int width = 0, height = 0, images = 0;
        double rowSpacing = 0, columnSpacing = 0, sliceSpacing = 0;
        bool rawShown = true, orientationShown = true;
    };
    for (bool bAccept : {false, true}) {
        for (bool bTiff : {false, true}) {
            SCOPED_TRACE(std::string(bTiff ? "TIFF stack" : "DICOM series") + (bAccept ? ", OK" : ", Cancel"));
            Seen seen;
            InfoDialogAnswerer answerer([&](QDialog* d) {
                auto* info = static_cast<CVolumeInfoDialog*>(d);
                seen.file = info->m_pFileName->text();
                seen.width = info->volumeWidth();
                seen.height = info->volumeHeight();
                seen.images = info->numberOfImages();
                seen.rowSpacing = info->rowPixelSpacing();
                seen.columnSpacing = info->colmPixelSpacing();
                seen.sliceSpacing = info->sliceSpacing();
                seen.rawShown = info->m_pRawVolumeDataBox->isVisible();
                seen.orientationShown = info->m_pSubjectOrientationGroup->isVisible();
                if (bAccept)
                    d->accept();
                else
                    d->reject();
            });
            MessageCapture messages;
            bool bLoaded = true;
            if (bTiff) {
                CVolumeTiff reader(nullptr);
                bLoaded = reader.loadImages(tiffs, -1, -1);
            } else {
                CVolumeDicom reader(nullptr);
                bLoaded = reader.loadImages(series, -1, -1, false);
            }
            EXPECT_FALSE(bLoaded);
            EXPECT_EQ(answerer.shown, 1);
            EXPECT_TRUE(messages.has(bAccept ? "Volume loading aborted. Low memory encountered."
                                             : "Open Volume action canceled by user."))
                << messages.all().toStdString();
            EXPECT_EQ(seen.width, 40);
            EXPECT_EQ(seen.height, 20);
            EXPECT_EQ(seen.images, 3);
            EXPECT_FALSE(seen.rawShown);
            EXPECT_FALSE(seen.orientationShown);
            // DICOM: the series' folder, 0.5 mm between rows, 0.25 mm between columns, 2 mm between
            // slices. TIFF: the first file, 0.1 mm everywhere (no resolution tags).
            EXPECT_TRUE(seen.file.startsWith("File: ")) << seen.file.toStdString();
            EXPECT_EQ(seen.file.endsWith(".tif"), bTiff) << seen.file.toStdString();
            EXPECT_NEAR(seen.rowSpacing, bTiff ? 0.1 : 0.5, 1e-4);
            EXPECT_NEAR(seen.columnSpacing, bTiff ? 0.1 : 0.25, 1e-4);
            EXPECT_NEAR(seen.sliceSpacing, bTiff ? 0.1 : 2.0, 1e-4);
            QApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets())
                EXPECT_FALSE(w->inherits("CHXSProgressBar") && w->isVisible());
        }
    }
}

TEST(VolumeInformationStep, OwnMultiFrameExport_MemoryCheckSizesTheChosenFrames)
{
    // A multi-frame file of this system's own DICOM export: the volume information step is asked
    // about the frames of the chosen range, not about one image, so the memory check sizes them.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ownframes.dcm"));
    {
        CDcmtkWriter writer;
        writer.setImplementationVersion(QStringLiteral("2.0"));
        writer.setImagePosition(5, 6, 7);
        writer.setImageOrientation(0, 1, 0, 0, 0, -1);
        writer.setPixelSpacing(0.5, 0.25);
        writer.setSliceSpacing(2);
        writer.setAxialLocation(7.0f);
        ASSERT_EQ(writer.generateDicomFile(30, 20, 40, 1), 0);
        std::vector<char> pixels(20 * 40);
        for (int f = 0; f < 30; ++f) {
            std::fill(pixels.begin(), pixels.end(), char(3 * f));
            ASSERT_EQ(writer.addFrameToDICOM(pixels.data()), 0);
        }
        ASSERT_EQ(writer.saveDicomFileAs(file), 0);
    }
    struct LimitBack {
        int nLimit = CHXUtilityFns::getMemoryLoadLimit();
        ~LimitBack() { CHXUtilityFns::setMemoryLoadLimit(nLimit); }
    } limitBack;
    CHXUtilityFns::setMemoryLoadLimit(-1);
    const struct {
        const char* what;
        int first, last, images;
    } cases[] = {{"the whole file", -1, -1, 30}, {"frames 11 to 20", 10, 19, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int images = 0;
        InfoDialogAnswerer answerer([&](QDialog* d) {
            images = static_cast<CVolumeInfoDialog*>(d)->numberOfImages();
            d->reject();
        });
        MessageCapture messages;
        CVolumeDicom reader(nullptr);
        EXPECT_FALSE(reader.loadImages({file}, c.first, c.last, false));
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_EQ(images, c.images);
        EXPECT_TRUE(messages.has("Open Volume action canceled by user.")) << messages.all().toStdString();
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define HX_READERS_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_READERS_MALLOC_HOOKS 1
#endif
#endif

#if defined(HX_READERS_MALLOC_HOOKS)
#include <atomic>
#include <cstddef>

// The address sanitizer's runtime calls these hooks on every allocation and release (declared
// here: not every compiler ships the header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

std::atomic<bool> g_bWatchAllocations{false};
std::atomic<size_t> g_nLargestAllocation{0};

void onAllocation(const volatile void*, size_t nSize)
{
    if (!g_bWatchAllocations.load(std::memory_order_relaxed))
        return;
    size_t nLargest = g_nLargestAllocation.load(std::memory_order_relaxed);
    while (nSize > nLargest && !g_nLargestAllocation.compare_exchange_weak(nLargest, nSize))
        ;
}

void onRelease(const volatile void*) {}

} // namespace
#endif

TEST_F(Readers, LoadImages_DeflatedElementLongerThanTheFile_RefusedWithoutAllocatingIt)
{
#if !defined(HX_READERS_MALLOC_HOOKS)
    GTEST_SKIP() << "allocation sizes are watched through the address sanitizer's hooks";
#else
    // A deflated data set whose inflated data declares an element gigabytes long (an input the
    // series fuzzer found): the header probe of a file without Columns or Rows read it whole.
    QFile input(QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/dicomseries/deflated-element-longer-than-file"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = [](const QByteArray& all) {
        QList<QByteArray> list;
        const QByteArray marker("\n--hx-fuzz-part--\n");
        int from = 0;
        for (int at = all.indexOf(marker); at >= 0; at = all.indexOf(marker, from)) {
            list << all.mid(from, at - from);
            from = at + marker.size();
        }
        list << all.mid(from);
        return list;
    }(input.readAll());
    ASSERT_EQ(parts.size(), 2);
    QStringList files;
    for (int i = 0; i < parts.size(); ++i) {
        files << path(QStringLiteral("slice%1.dcm").arg(i));
        QFile out(files.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(parts[i]), parts[i].size());
    }
    static const bool bHooked = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
    ASSERT_TRUE(bHooked);
    g_nLargestAllocation = 0;
    g_bWatchAllocations = true;
    bool bLoaded = false;
    {
        MessageCapture messages;
        CVolumeDicom reader(nullptr);
        bLoaded = reader.loadImages(files, -1, -1, false);
    }
    g_bWatchAllocations = false;
    EXPECT_FALSE(bLoaded);
    EXPECT_LT(g_nLargestAllocation.load(), size_t(64) << 20);
#endif
}
