// The order and placement of DICOM series slices as scanners write them: every orientation listed
// ascending, descending and shuffled, with exact, noisy and slightly oblique direction cosines,
// head first and feet first, gives the block of the ascending list with exact cosines; an oblique
// feet-first series keeps its spacing; one feet-first file is turned as its series is.

#include "VolumeFixtures.h"

#include "readers/CVolumeDicom.h"
#include "readers/VolumeQuantize.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace volumefixtures;

namespace {

using Vec = std::array<double, 3>;

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec scaled(const Vec& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

Vec plus(const Vec& a, const Vec& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

/// A DICOM multi-value text of \a values (ten significant digits: a DS value holds 16 characters).
QByteArray text(const std::vector<double>& values)
{
    QByteArray t;
    for (size_t i = 0; i < values.size(); ++i)
        t += (i ? "\\" : "") + QByteArray::number(values[i], 'g', 10);
    return t;
}

// Multiples of 20, which the volume information step keeps at full resolution.
constexpr int kRows = 20, kColumns = 40, kSlices = 4;
constexpr double kSpacing = 2.0;

/// The stored value of pixel (\a r, \a c) of the slice at the \a k-th position up the axis: 200
/// levels scattered over the block, so that a slice in another place, mirrored or flipped shows.
int sliceValue(int k, int r, int c)
{
    return 1000 + 10 * ((k * 89 + r * 37 + c * 11) % 200);
}

struct Orientation {
    const char* name;
    Vec row, column; ///< the exact direction cosines
    int axis;        ///< the axis the slices lie across: 0 sagittal, 1 coronal, 2 axial
};

enum class Cosines { Exact, Noisy, Oblique };
enum class Listing { Ascending, Descending, Shuffled };

/// The block the ascending list with exact cosines gives, every slice placed by the axis: each
/// slice is mirrored feet first (the list then comes last file first), flipped for the sagittal
/// and coronal axes, and stacked as the reader's three arrangements say.
std::vector<int> expectedBlock(int nAxis, bool bFeetFirst, quint64 nMin, quint64 nMax, quint64& w, quint64& h, quint32& d)
{
    const int W = kColumns, H = kRows, D = kSlices;
    std::vector<int> block(size_t(W * H * D));
    for (int j = 0; j < D; ++j) {
        const int k = bFeetFirst ? D - 1 - j : j; // the file written j-th
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) {
                const int source = bFeetFirst ? W - 1 - c : c;
                const int v = quantizeValue(sliceValue(k, r, source), double(nMin), double(nMax));
                const int rf = nAxis == 2 ? r : H - 1 - r; // rows after the flip
                size_t index = 0;
                if (nAxis == 2)
                    index = size_t(c + j * W + (H - 1 - rf) * W * D);
                else if (nAxis == 1)
                    index = size_t((D - 1 - j) * W * H + rf * W + c);
                else
                    index = size_t(j + rf * D + c * H * D);
                block[index] = v;
            }
    }
    w = nAxis == 0 ? D : W;
    h = nAxis == 2 ? D : H;
    d = quint32(nAxis == 0 ? W : nAxis == 2 ? H : D);
    return block;
}

class SliceOrder : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(m_infoDialog.shown, 0); }
    QTemporaryDir m_dir;
    InfoDialogAnswerer m_infoDialog{[](QDialog* d) { d->reject(); }};
};

} // namespace

TEST_F(SliceOrder, Series_EveryOrientationListingAndCosineRounding_TheBlockOfTheAscendingList)
{
    const Orientation orientations[] = {
        {"axial", {1, 0, 0}, {0, 1, 0}, 2},
        {"coronal", {1, 0, 0}, {0, 0, -1}, 1},
        {"sagittal", {0, 1, 0}, {0, 0, -1}, 0},
    };
    const double tilt = M_PI / 180.0; // 1°
    int folder = 0;
    for (const Orientation& o : orientations) {
        for (const Cosines cosines : {Cosines::Exact, Cosines::Noisy, Cosines::Oblique}) {
            for (const bool bFeetFirst : {false, true}) {
                for (const Listing listing : {Listing::Ascending, Listing::Descending, Listing::Shuffled}) {
                    const char* cosineNames[] = {"exact", "noisy", "1 degree oblique"};
                    const char* listingNames[] = {"ascending", "descending", "shuffled"};
                    SCOPED_TRACE(std::string(o.name) + ", " + cosineNames[int(cosines)] + " cosines, " +
                                 (bFeetFirst ? "FFS" : "HFS") + ", listed " + listingNames[int(listing)]);
                    Vec row = o.row, column = o.column;
                    if (cosines == Cosines::Noisy) {
                        // Rounding noise in every component, as scanners write it.
                        for (int i = 0; i < 3; ++i) {
                            row[size_t(i)] += (i % 2 ? 1e-12 : -1e-12);
                            column[size_t(i)] -= (i % 2 ? 1e-12 : -1e-12);
                        }
                    } else if (cosines == Cosines::Oblique) {
                        // The column direction tilted about the row direction.
                        column = plus(scaled(o.column, std::cos(tilt)), scaled(cross(o.row, o.column), std::sin(tilt)));
                    }
                    // The positions rise along the axis the slices lie across, one spacing apart
                    // along the (tilted) normal.
                    Vec normal = cross(row, column);
                    if (normal[size_t(o.axis)] < 0)
                        normal = scaled(normal, -1);
                    const Vec origin{10, -20, 30};
                    std::vector<int> order; // the position index of each listed file
                    for (int k = 0; k < kSlices; ++k)
                        order.push_back(k);
                    if (listing == Listing::Descending)
                        std::reverse(order.begin(), order.end());
                    else if (listing == Listing::Shuffled)
                        order = {2, 0, 3, 1};
                    const QByteArray orientation = text({row[0], row[1], row[2], column[0], column[1], column[2]});
                    QStringList files;
                    QVector<QString> ascending(kSlices);
                    for (int k : order) {
                        CtSlice s;
                        s.rows = kRows;
                        s.columns = kColumns;
                        s.isSigned = false;
                        s.intercept = 0;
                        const Vec p = plus(origin, scaled(normal, k * kSpacing));
                        const QByteArray position = text({p[0], p[1], p[2]});
                        s.position = position.constData();
                        s.orientation = orientation.constData();
                        s.patientPosition = bFeetFirst ? "FFS" : "HFS";
                        for (int r = 0; r < kRows; ++r)
                            for (int c = 0; c < kColumns; ++c)
                                s.values.push_back(sliceValue(k, r, c));
                        files << m_dir.filePath(QString("f%1/s%2.dcm").arg(folder).arg(files.size()));
                        ascending[k] = files.last();
                        ASSERT_TRUE(QDir().mkpath(QFileInfo(files.last()).path()));
                        ASSERT_TRUE(writeCt(files.last(), s));
                    }
                    ++folder;
                    CVolumeDicom reader(nullptr);
                    ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
                    quint64 w = 0, h = 0;
                    quint32 d = 0;
                    const std::vector<int> expected =
                        expectedBlock(o.axis, bFeetFirst, reader.m_nMinValue, reader.m_nMaxValue, w, h, d);
                    ASSERT_EQ(reader.m_nWidth, w);
                    ASSERT_EQ(reader.m_nHeight, h);
                    ASSERT_EQ(reader.m_nDepth, d);
                    int nWrong = 0;
                    for (size_t i = 0; i < expected.size(); ++i)
                        nWrong += reader.m_pVolumeBuffer[i] != expected[i];
                    EXPECT_EQ(nWrong, 0);
                    QStringList written = ascending.toList();
                    if (bFeetFirst)
                        std::reverse(written.begin(), written.end());
                    EXPECT_EQ(reader.m_lstLoadedFiles, written);
                    EXPECT_NEAR(reader.m_fSliceSpacing, kSpacing, 1e-4);
                }
            }
        }
    }
}

TEST_F(SliceOrder, ObliqueFeetFirstSeries_KeepsItsSpacingAndLogsTheWholeTurnedDirection)
{
    // Axial pictures tilted 8° about x, 2 mm apart along their normal, the subject feet first:
    // turning the whole direction keeps every gap at 2 mm (negating only its z component would
    // give 2 · cos 16° = 1.92 mm).
    const double tilt = 8.0 * M_PI / 180.0;
    const Vec row{1, 0, 0}, column{0, std::cos(tilt), std::sin(tilt)};
    const Vec normal = cross(row, column);
    const QByteArray orientation = text({row[0], row[1], row[2], column[0], column[1], column[2]});
    QStringList files;
    for (int k = 0; k < 5; ++k) {
        CtSlice s;
        s.isSigned = false;
        s.intercept = 0;
        const Vec p = scaled(normal, 2.0 * k);
        const QByteArray position = text({p[0], p[1], p[2]});
        s.position = position.constData();
        s.orientation = orientation.constData();
        s.patientPosition = "FFS";
        s.imageType = "ORIGINAL\\PRIMARY\\AXIAL";
        s.values.assign(size_t(s.rows * s.columns), 100 * k);
        files << m_dir.filePath(QString("tilted%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(files.last(), s));
    }
    MessageCapture messages;
    CVolumeDicom reader(nullptr);
    ASSERT_TRUE(reader.loadImages(files, -1, -1, false));
    EXPECT_NEAR(reader.m_fSliceSpacing, 2.0, 1e-4);
    // Five axial slices: the stack runs along the width, the depth and the height as (C, R, S).
    EXPECT_NEAR(reader.m_fVolumeSize[2], 10.0, 1e-3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(reader.m_fSliceDirection[i], -normal[size_t(i)], 1e-6) << "component " << i;
    // The log gives the whole turned direction.
    const QRegularExpressionMatch logged =
        QRegularExpression(R"(FFS  AXIAL  direction (\S+) (\S+) (\S+) alignmentAxis 2 \))").match(messages.all());
    ASSERT_TRUE(logged.hasMatch()) << messages.all().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(logged.captured(i + 1).toDouble(), -normal[size_t(i)], 1e-6) << "component " << i;
    EXPECT_FALSE(logged.captured(1).startsWith('-')) << "a zero component is written as 0";
    EXPECT_FALSE(messages.all().contains("uneven slice spacing")) << messages.all().toStdString();
    // Feet first, the last position comes first.
    EXPECT_EQ(reader.m_lstLoadedFiles.first(), files.last());
}

TEST_F(SliceOrder, OneFeetFirstFile_MirroredAsInItsSeries)
{
    // A feet-first slice alone shows the same picture as when it comes with the rest of its
    // series: mirrored, so that the subject is seen head first either way.
    QStringList files;
    for (int k = 0; k < 2; ++k) {
        CtSlice s;
        s.isSigned = false;
        s.intercept = 0;
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        s.position = position.constData();
        s.patientPosition = "FFS";
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(100 * k + 10 * i);
        files << m_dir.filePath(QString("one%1.dcm").arg(k));
        ASSERT_TRUE(writeCt(files.last(), s));
    }
    CVolumeDicom series(nullptr), alone(nullptr);
    ASSERT_TRUE(series.loadImages(files, -1, -1, true));
    ASSERT_TRUE(alone.loadImages({files[0]}, -1, -1, true));
    EXPECT_TRUE(alone.m_bFeetFirstFlipped);
    // Axial: x = column, y = slice, z = row from the last. files[0] is the series' second slice.
    ASSERT_EQ(series.m_nHeight, 2u);
    ASSERT_EQ(alone.m_nHeight, 1u);
    for (quint64 z = 0; z < alone.m_nDepth; ++z)
        for (quint64 x = 0; x < alone.m_nWidth; ++x)
            EXPECT_EQ(alone.m_pVolumeBuffer[x + z * alone.m_nWidth],
                      series.m_pVolumeBuffer[x + 1 * series.m_nWidth + z * series.m_nWidth * 2])
                << "x " << x << " z " << z;
}
