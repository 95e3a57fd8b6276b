// 3D ROI boxes and what the 3D ROI measurement measures with: the box corners, the record list,
// the volume-data node and the source-voxel statistics.
//
// The statistics are checked against a plain voxel-by-voxel pass that applies the inside test of
// every voxel centre directly, over boxes that meet voxel centres on their faces, turned, sheared
// and flat boxes, and a turned volume node.

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DVolumeData.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Half of it makes the quarter turns below, where box faces land on voxel centres again up to
// rounding, since the cosine of the rounded angle is not exactly 0.
constexpr double kPi = 3.14159265358979323846;

/// An affine matrix from its three rows (3 x 3 part and translation).
matrix affine(std::initializer_list<double> values)
{
    // Just the three upper rows are filled; the fourth keeps what the default constructor gives
    // it.
    matrix m;
    // The values are read row by row, so the list must hold 12 of them. In {1, 0, 0, 100, ...} the
    // 100 is the fourth value and lands in m(0, 3), the shift along x.
    auto it = values.begin();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = *it++;
    return m;
}

/// Rotation about z, then y, then x (applied to the point in that order), then a translation.
matrix turned(double ax, double ay, double az, double tx, double ty, double tz)
{
    const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);
    const matrix rx = affine({1, 0, 0, 0, 0, cx, -sx, 0, 0, sx, cx, 0});
    const matrix ry = affine({cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0});
    const matrix rz = affine({cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0});
    // With points as column vectors the rightmost factor acts first, which gives the order z, y,
    // x.
    matrix m = rx * ry * rz;
    // The translation is written into the finished product, so it is not turned by the rotations.
    m(0, 3) = tx;
    m(1, 3) = ty;
    m(2, 3) = tz;
    return m;
}

Coord3d point(double x, double y, double z)
{
    return Coord3d{x, y, z};
}

/// The voxels of a volume-data node counted the plain way: every voxel centre moved by the node's
/// transformation, kept when within the corners' extent and inside the box.
struct PlainCount {
    // One counter for each byte value. Sum, minimum and maximum can all be derived from these in
    // whole numbers, without rounding.
    std::vector<uint64_t> counts = std::vector<uint64_t>(256, 0);
    uint64_t n = 0;
};

// The reference for the fixture's comparisons. It reads spacing, box, transformation and threshold
// from the node itself, so a change to the node reaches both the plain pass and the measurement
// under test.
PlainCount countPlainly(C3DVolumeData& node, const Vec3f* corners, const unsigned char* data)
{
    PlainCount result;
    // The axis-aligned extent of the eight corners. For a turned box it is larger than the box, so
    // the inside test further down still has to decide.
    Vec3f low = corners[0], high = corners[0];
    for (int i = 1; i < 8; ++i) {
        low = Vec3f(std::min(low.x, corners[i].x), std::min(low.y, corners[i].y), std::min(low.z, corners[i].z));
        high = Vec3f(std::max(high.x, corners[i].x), std::max(high.y, corners[i].y), std::max(high.z, corners[i].z));
    }
    Coord3d bmin, bmax;
    node.getBBox(bmin, bmax);
    const Coord3d s = node.getThickness();
    const matrix m = node.getTransformation();
    for (int z = 0; z < node.getDepth(); ++z)
        for (int y = 0; y < node.getHeight(); ++y)
            for (int x = 0; x < node.getWidth(); ++x) {
                // x runs fastest, then y, then z. The size_t cast comes first so that the products
                // are computed in that width and not in int.
                const unsigned char b = data[(size_t(z) * node.getHeight() + y) * node.getWidth() + x];
                // A byte equal to the threshold is kept; with 128, the bytes 128 to 255 count.
                if (node.getApplyThresholdToVolumeMeasureFlag() && b < node.getVolumeMeasureThreshold())
                    continue;
                // The voxel centre is the low box corner plus the index times the spacing plus
                // half a spacing. In the 20-wide fixture node x = 0 gives -10 + 0 + 0.5 = -9.5.
                // The node's transformation is applied after that.
                const Vec3f p = m * Vec3f(x * s.x + bmin.x + s.x / 2, y * s.y + bmin.y + s.y / 2, z * s.z + bmin.z + s.z / 2);
                // The limits are inclusive, so centres on a face are kept. In a flat box low
                // equals high along one axis, and only centres with precisely that coordinate
                // pass.
                if (p.x < low.x || p.x > high.x || p.y < low.y || p.y > high.y || p.z < low.z || p.z > high.z)
                    continue;
                if (!pointInside3DVolumeBoundingBox(p, corners))
                    continue;
                ++result.counts[b];
                ++result.n;
            }
    return result;
}

/// A node of 20 x 16 x 12 voxels of one unit, centred on the origin (voxel centres at
/// half units), with random bytes.
class Roi3DVolumeNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed seed gives the same bytes on every run, so a failing case can be repeated.
        std::mt19937 random(7);
        bytes.resize(20 * 16 * 12);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random() % 256);
        // Divided by 20, 12 and 16 voxels, these extents give a spacing of 1 along each axis.
        float extents[3] = {20.0f, 12.0f, 16.0f}; // x, z, y
        ASSERT_TRUE(node.loadVolume(bytes.data(), 20, 16, 12, 255, 0, extents));
    }

    // Compares the node's measurement of a box with the plain pass. The box's own transformation
    // is already in the corners, and the node's is read from the node, so callers must set both
    // before the call.
    void expectSameAsPlain(C3DROI& box, const char* what)
    {
        Vec3f corners[8];
        box.getTransformedBBoxCorners(corners);
        const PlainCount plain = countPlainly(node, corners, bytes.data());
        // No measurement setting is passed, so only the stored values are looked at. With the
        // value range 0 to 255 a stored value equals its byte.
        const s3DROIMeasurements m = node.getVolumeMeasurements(corners, matrix(), bytes.data(), nullptr);
        EXPECT_EQ(m.nCount, static_cast<int>(plain.n)) << what;
        uint64_t sum = 0;
        // Both start values lie outside the byte range, so the first byte found replaces them.
        int low = 256, high = -1;
        for (int b = 0; b < 256; ++b)
            if (plain.counts[b]) {
                // At most 3840 voxels of 255 add up to 979200, which a double holds exactly. That
                // is why the sum can be compared without a tolerance.
                sum += plain.counts[b] * uint64_t(b);
                low = std::min(low, b);
                high = std::max(high, b);
            }
        EXPECT_EQ(m.sValues.dSum, double(sum)) << what;
        // Without voxels low and high keep their start values and the mean would be 0 / 0, so only
        // count and sum are compared.
        if (plain.n > 0) {
            EXPECT_EQ(m.sValues.dMin, low) << what;
            EXPECT_EQ(m.sValues.dMax, high) << what;
            EXPECT_NEAR(m.sValues.dMean, double(sum) / plain.n, 1e-9) << what;
        }
    }

    // Declared before the node and so destroyed after it.
    std::vector<unsigned char> bytes;
    C3DVolumeData node{QStringLiteral("GLVolume")};
};

} // namespace

// ---- Box corners ------------------------------------------------------------------------------------

TEST(Roi3DBox, Corners_OwnTransformationOnly_TransformedBoxFollowsAncestors)
{
    C3DROI parent(QStringLiteral("parent"));
    parent.setTransformation(affine({1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0}));
    C3DROI box(QStringLiteral("ROI 1"));
    // The parent's shift of 100 must not show in getTransformedBBoxCorners, which applies the
    // box's own transformation alone.
    parent.addChild(&box);
    box.setBBox(point(0, 0, 0), point(2, 3, 4));
    box.setTransformation(affine({1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30}));

    Vec3f c[8];
    box.getTransformedBBoxCorners(c);
    // The corners go round the face at low z and then, in the same order, round the face at high
    // z. Corner 6 is therefore the one opposite corner 0.
    const Vec3f expected[8] = {{10, 20, 30}, {12, 20, 30}, {12, 23, 30}, {10, 23, 30},
                               {10, 20, 34}, {12, 20, 34}, {12, 23, 34}, {10, 23, 34}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << "corner " << i;

    Coord3d lo, hi;
    box.getTransformedBBox(lo, hi);
    // 0 from the box, 10 from its own shift and 100 from the parent. The corner list above holds
    // 10 for the same corner.
    EXPECT_DOUBLE_EQ(lo.x, 110);
    EXPECT_DOUBLE_EQ(hi.x, 112);
    EXPECT_DOUBLE_EQ(hi.z, 34);
    // Both nodes live on the stack, so the link is undone before either is destroyed.
    parent.removeChild(&box);
}

TEST(Roi3DBox, Validity_CoincidingCornersInvalid_InvertedPairValid_TransformationSignal)
{
    C3DROI box(QStringLiteral("ROI 1"));
    EXPECT_FALSE(box.isValid());
    // Setting a box is not enough to make it valid; its two corners must differ.
    box.setBBox(point(1, 1, 1), point(1, 1, 1));
    EXPECT_FALSE(box.isValid());
    // Here the low x of 5 lies above the high x of 0. The pair is accepted as given.
    box.setBBox(point(5, 0, 0), point(0, 1, 1));
    EXPECT_TRUE(box.isValid());
    EXPECT_EQ(box.getColor(), QColor(255, 0, 0, 255));

    // The spy has to exist before the call, as it records only the signals sent after its
    // creation. The two flags differ, so swapped arguments would be noticed.
    QSignalSpy spy(&box, &C3DROI::signal3DROITransformationChanged);
    box.setTransformationChanged(true, false);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
    EXPECT_EQ(spy.at(0).at(1).toBool(), false);
}

TEST(Roi3DBox, InsideTest_CentreFacesAndOutside)
{
    C3DROI box(QStringLiteral("ROI 1"));
    box.setBBox(point(0, 0, 0), point(2, 2, 2));
    // Turned about all three axes and shifted, so the faces are parallel to no coordinate plane
    // and the test must work from the corners.
    box.setTransformation(turned(0.3, 0.2, 0.9, 1, 2, 3));
    Vec3f c[8];
    box.getTransformedBBoxCorners(c);
    const matrix m = box.getTransformation();
    EXPECT_TRUE(pointInside3DVolumeBoundingBox(m * Vec3f(1, 1, 1), c));
    // After turning, the point is rounded and need not lie exactly on the face; it must count as
    // inside all the same.
    EXPECT_TRUE(pointInside3DVolumeBoundingBox(m * Vec3f(2, 1, 1), c)) << "on a face";
    EXPECT_TRUE(pointInside3DVolumeBoundingBox(c[6], c)) << "on the corner the test does not use";
    // The two points outside miss a face by 0.01 on a side of 2, which limits how much tolerance
    // the inside test may have.
    EXPECT_FALSE(pointInside3DVolumeBoundingBox(m * Vec3f(2.01, 1, 1), c));
    EXPECT_FALSE(pointInside3DVolumeBoundingBox(m * Vec3f(1, -0.01, 1), c));
}

// ---- Record list ------------------------------------------------------------------------------------

TEST(Roi3DRecords, AddReplacesSameBoxIgnoringCase_DeleteMatchesExactly)
{
    // The manager is shared by the whole process, so the checks below look only at the sequence
    // IDs used here, and the test removes its records at the end.
    C3DROIMeasurementManager* manager = C3DROIMeasurementManager::get3DROIMeasurementManager();
    ASSERT_NE(manager, nullptr);
    // Allocates a record and hands it to the manager through add3DROIMeasurementRecord; the test
    // does not delete it. The sum serves as a mark that shows which record survived.
    const auto record = [](const char* seq, int kind, const char* roi, double sum) {
        auto* r = new C3DROIMeasurementRecord;
        r->sInfo.strSequenceID = QString::fromLatin1(seq);
        r->sInfo.nKind = kind;
        r->sInfo.strROIName = QString::fromLatin1(roi);
        r->sMeasurements.sValues.dSum = sum;
        return r;
    };
    // Lists the records in the manager's own order. The IDs are matched without regard to case, so
    // that the record stored as "reca" is seen too.
    const auto ofSequences = [&](const QStringList& ids) {
        QStringList out;
        for (C3DROIMeasurementRecord* r : manager->get3DROIMeasurementRecordList())
            if (ids.contains(r->sInfo.strSequenceID, Qt::CaseInsensitive))
                out << QStringLiteral("%1/%2/%3/%4")
                           .arg(r->sInfo.strSequenceID)
                           .arg(r->sInfo.nKind)
                           .arg(r->sInfo.strROIName)
                           .arg(r->sMeasurements.sValues.dSum);
        return out;
    };
    const QStringList ids = {QStringLiteral("RECA"), QStringLiteral("RECB")};

    manager->add3DROIMeasurementRecord(record("RECA", 0, "ROI 1", 1));
    manager->add3DROIMeasurementRecord(record("RECA", 1, "ROI 1", 2)); // other kind: a second record
    manager->add3DROIMeasurementRecord(record("RECB", 0, "ROI 1", 3));
    manager->add3DROIMeasurementRecord(record("RECA", 0, "ROI 2", 4));
    manager->add3DROIMeasurementRecord(record("reca", 0, "roi 1", 5)); // the same box again
    // The fifth record takes the place of the first instead of going to the end, and brings its
    // own spelling. Sequence ID, kind and ROI name together identify a box, so the other three
    // stay.
    EXPECT_EQ(ofSequences(ids), QStringList({"reca/0/roi 1/5", "RECA/1/ROI 1/2", "RECB/0/ROI 1/3", "RECA/0/ROI 2/4"}));

    // An ID that matches nothing leaves the list as it was.
    manager->deleteAll3DROIMeasurementRecords(QStringLiteral("NOSUCH"));
    EXPECT_EQ(ofSequences(ids).size(), 4);
    manager->deleteAll3DROIMeasurementRecords(QStringLiteral("RECA")); // exact case: not "reca"
    EXPECT_EQ(ofSequences(ids), QStringList({"reca/0/roi 1/5", "RECB/0/ROI 1/3"}));
    manager->delete3DROIMeasurementRecord(QStringLiteral("reca"), QStringLiteral("ROI 1"));
    EXPECT_EQ(ofSequences(ids).size(), 2) << "ROI name compared exactly";
    manager->delete3DROIMeasurementRecord(QStringLiteral("reca"), QStringLiteral("roi 1"));
    // Also clears the shared list for tests that run later in the same process.
    manager->deleteAll3DROIMeasurementRecords(QStringLiteral("RECB"));
    EXPECT_TRUE(ofSequences(ids).isEmpty());
}

// ---- Volume-data node -------------------------------------------------------------------------------

TEST(Roi3DVolumeData, Loading_SpacingBoxRawSizeAndSignals)
{
    std::vector<unsigned char> block(100 * 200 * 300, 7);
    C3DVolumeData node(QStringLiteral("GLVolume"));
    // Both spies are connected before the refused load, so the single signals counted after the
    // good one also show that the refused load sent none.
    QSignalSpy boxChanged(&node, &C3DVolumeData::boundingBoxChanged);
    QSignalSpy dataChanged(&node, &C3DVolumeData::volumeDataChanged);
    // Null data is refused and leaves the node invalid.
    EXPECT_FALSE(node.loadVolume(nullptr, 2, 2, 2, 255, 0, nullptr));
    EXPECT_FALSE(node.isValid());

    // Extents come as x, z, y.
    float extents[3] = {10.0f, 30.0f, 20.0f};
    ASSERT_TRUE(node.loadVolume(block.data(), 100, 200, 300, 1000, 10, extents));
    EXPECT_TRUE(node.isValid());
    const Coord3d s = node.getThickness();
    // 10 / 100, 20 / 200 and 30 / 300 each give 0.1. If y and z of the extents were swapped, the
    // results would be 0.15 and about 0.067.
    EXPECT_NEAR(s.x, 0.1, 1e-7);
    EXPECT_NEAR(s.y, 0.1, 1e-7);
    EXPECT_NEAR(s.z, 0.1, 1e-7);
    Coord3d lo, hi;
    node.getBBox(lo, hi);
    // The box is centred on the origin, so each low corner is minus half the extent: 10, 20 and 30
    // give -5, -10 and -15.
    EXPECT_DOUBLE_EQ(lo.x, -5);
    EXPECT_DOUBLE_EQ(lo.y, -10);
    EXPECT_DOUBLE_EQ(lo.z, -15);
    EXPECT_DOUBLE_EQ(hi.z, 15);
    // The maximum is passed to loadVolume before the minimum: 1000, then 10.
    EXPECT_EQ(node.getValueMin(), 10.0f);
    EXPECT_EQ(node.getValueMax(), 1000.0f);
    EXPECT_EQ(boxChanged.count(), 1);
    EXPECT_EQ(dataChanged.count(), 1);

    // Without extents and without the box update: spacing 0.1, box kept, no box signal; the raw
    // file keeps the first block's size.
    std::vector<unsigned char> small(4 * 6 * 8, 1);
    float wide[3] = {40.0f, 80.0f, 60.0f};
    ASSERT_TRUE(node.loadVolumeNotUpdate3DView(small.data(), 4, 6, 8, 255, 0, wide, false));
    // 40 / 4 = 10, so the spacing follows the new block although the box does not.
    EXPECT_NEAR(node.getThickness().x, 10.0, 1e-9);
    Coord3d lo2, hi2;
    node.getBBox(lo2, hi2);
    // Still -5 from the first load, where the new extents would have given -20.
    EXPECT_DOUBLE_EQ(lo2.x, lo.x);
    EXPECT_EQ(boxChanged.count(), 1);
    int rw = 0, rh = 0, rd = 0;
    node.getRAWDimensions(rw, rh, rd);
    EXPECT_EQ(rw, 100);
    EXPECT_EQ(rd, 300);
    // A null extents pointer means a spacing of 0.1. Four voxels are then 0.4 wide and start at
    // -0.2; eight are 0.8 deep and end at 0.4. This load updates the box again and so sends the
    // second box signal.
    ASSERT_TRUE(node.loadVolume(small.data(), 4, 6, 8, 255, 0, nullptr));
    node.getBBox(lo2, hi2);
    EXPECT_DOUBLE_EQ(lo2.x, -0.2);
    EXPECT_DOUBLE_EQ(hi2.z, 0.4);

    // A true flag reads back as -1 and a false one as 1.
    node.setAxisOrientation(true, false, true);
    int ax = 0, ay = 0, az = 0;
    node.getAxisOrientation(ax, ay, az);
    EXPECT_EQ(ax, -1);
    EXPECT_EQ(ay, 1);
    EXPECT_EQ(az, -1);
    EXPECT_EQ(boxChanged.count(), 3) << "the orientation re-stores the unchanged box";

    // A null table is accepted, and both flags read back as set.
    node.setSliceColorTable(nullptr, true, true);
    EXPECT_TRUE(node.isSliceColorTableCurrent());
    EXPECT_TRUE(node.isCustomSliceColorTable());
}

TEST(Roi3DVolumeData, RawVoxelFile_ReadWithFirstBlockSize_BoundedByBuffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("volume.raw"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte at position i is i + 1, so a shifted read shows at once. None of the values 1 to 24
    // equals the 0xee the buffers are filled with.
    QByteArray content(2 * 3 * 4, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i + 1);
    file.write(content);
    file.close();

    C3DVolumeData node(QStringLiteral("GLVolume"));
    // The loaded block holds zeros, so the values 1 to 24 found later can only come from the file.
    // Loading it also fixes the size that the raw read uses, 2 x 3 x 4 = 24 bytes.
    std::vector<unsigned char> block(2 * 3 * 4, 0);
    ASSERT_TRUE(node.loadVolume(block.data(), 2, 3, 4, 255, 0, nullptr));
    // Larger than the block, so the bytes after the 24th can be watched for writes that go too
    // far.
    std::vector<unsigned char> buffer(64, 0xee);
    EXPECT_FALSE(node.getRAWVoxelData(buffer.data())) << "no file named";
    node.setRAWVoxelFile(dir.filePath(QStringLiteral("missing.raw")));
    EXPECT_FALSE(node.getRAWVoxelData(buffer.data()));
    node.setRAWVoxelFile(path);
    // The file is readable by now, so this refusal is due to the null buffer alone.
    EXPECT_FALSE(node.getRAWVoxelData(nullptr));
    ASSERT_TRUE(node.getRAWVoxelData(buffer.data()));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[23], 24);
    EXPECT_EQ(buffer[24], 0xee) << "no byte beyond the block";
    std::vector<unsigned char> shortBuffer(10, 0xee);
    // The second argument limits the read to 5 bytes, fewer than the block holds. The bytes from
    // position 5 on must stay untouched.
    ASSERT_TRUE(node.getRAWVoxelData(shortBuffer.data(), 5));
    EXPECT_EQ(shortBuffer[4], 5);
    EXPECT_EQ(shortBuffer[5], 0xee);

    // The file loses its last bytes: the whole block can no longer be read.
    ASSERT_TRUE(file.resize(2 * 3 * 4 - 1));
    // Filled again so that the values of the earlier read do not linger.
    std::fill(buffer.begin(), buffer.end(), 0xee);
    EXPECT_FALSE(node.getRAWVoxelData(buffer.data()));
    ASSERT_TRUE(node.getRAWVoxelData(shortBuffer.data(), 5)) << "a part the file still holds is read";
}

TEST(Roi3DVolumeData, StoredRescaledAndHounsfieldValues)
{
    // Bytes 0..255 stand for 0..255; rescaled over -1000..64535; water 0, air -1000.
    std::vector<unsigned char> block(4 * 4 * 4, 100);
    C3DVolumeData node(QStringLiteral("GLVolume"));
    float extents[3] = {4.0f, 4.0f, 4.0f};
    ASSERT_TRUE(node.loadVolume(block.data(), 4, 4, 4, 255, 0, extents));
    C3DROI box(QStringLiteral("ROI 1"));
    box.setBBox(point(-2, -2, -2), point(2, 2, 2));
    Vec3f c[8];
    box.getTransformedBBoxCorners(c);

    struct Case {
        const char* what;
        _VolMeasurementSetting setting;
        bool rescaled;
        bool hounsfield;
        double l, r, h;
    };
    // A stored value l is rescaled to r = l * (max - min) / 65535 + min, here 100 * 1 - 1000 =
    // -900. The Hounsfield value is (r - water) * 1000 / (water - air), here -900 * 1000 / 1000 =
    // -900. With water equal to air the divisor is 0, so the Hounsfield part must stay off and
    // read 0.
    const Case cases[] = {
        {"rescale and Hounsfield", {true, -1000.0f, 64535.0f, true, 0.0f, -1000.0f}, true, true, 100, -900, -900},
        {"water equals air", {true, -1000.0f, 64535.0f, true, 5.0f, 5.0f}, true, false, 100, -900, 0},
        {"stored values only", {}, false, false, 100, 0, 0},
    };
    for (const Case& k : cases) {
        // The measurement takes a pointer to a setting that is not const, so the constant table
        // entry is copied first.
        _VolMeasurementSetting setting = k.setting;
        const s3DROIMeasurements m = node.getVolumeMeasurements(c, matrix(), block.data(), &setting);
        EXPECT_EQ(m.nCount, 64) << k.what;
        EXPECT_DOUBLE_EQ(m.sValues.dMean, k.l) << k.what;
        // 64 voxels of 100. The stored values must not change with the setting.
        EXPECT_DOUBLE_EQ(m.sValues.dSum, 6400) << k.what;
        EXPECT_EQ(m.sRescaled.bFlag, k.rescaled) << k.what;
        EXPECT_DOUBLE_EQ(m.sRescaled.dMean, k.r) << k.what;
        EXPECT_DOUBLE_EQ(m.sRescaled.dMin, k.r) << k.what;
        EXPECT_EQ(m.sHounsfield.bFlag, k.hounsfield) << k.what;
        EXPECT_DOUBLE_EQ(m.sHounsfield.dMean, k.h) << k.what;
        // Guards the case where water equals air, in which an unguarded division would give an
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(m.sHounsfield.dMean)) << k.what;
        EXPECT_DOUBLE_EQ(m.sValues.dVariance, 0.0) << k.what;
        EXPECT_DOUBLE_EQ(m.dSideLength[0], 4.0) << k.what;
    }
}

TEST(Roi3DVolumeData, RescaledSumsStayExactOverManyVoxels)
{
    // Two million voxels of one value: a running single-precision sum would drift far from
    // the true total.
    const int w = 128, h = 128, d = 128;
    std::vector<unsigned char> block(size_t(w) * h * d, 3);
    C3DVolumeData node(QStringLiteral("GLVolume"));
    // Width, depth and height in the order x, z, y. The spacing is 1 and the block reaches from
    // -64 to 64, so the box below takes in all 2097152 voxels.
    float extents[3] = {float(w), float(d), float(h)};
    ASSERT_TRUE(node.loadVolume(block.data(), w, h, d, 255, 0, extents));
    C3DROI box(QStringLiteral("ROI 1"));
    box.setBBox(point(-64, -64, -64), point(64, 64, 64));
    Vec3f c[8];
    box.getTransformedBBoxCorners(c);
    // The range divided by 65535 is about 0.7, so each byte 3 is rescaled to about 2.1 and the
    // total is about 4.4 million. Above 4194304 a float moves in steps of 0.5, so adding 2.1 to it
    // would add only 2.
    _VolMeasurementSetting setting{true, 0.0f, 65535.0f * 0.7f, true, 0.0f, -1000.0f};
    const s3DROIMeasurements m = node.getVolumeMeasurements(c, matrix(), block.data(), &setting);
    ASSERT_EQ(m.nCount, w * h * d);
    // The product is formed in float and then widened, because the setting carries 0.7 as a float
    // too.
    const double r = double(3.0f * 0.7f);
    // The tolerance is relative: one millionth of the total, or about 4.4.
    EXPECT_NEAR(m.sRescaled.dSum, r * m.nCount, 1e-6 * r * m.nCount);
    // With water at 0 and air at -1000 the Hounsfield factor is 1000 / 1000, so this sum equals
    // the rescaled one.
    EXPECT_NEAR(m.sHounsfield.dSum, r * 1000.0 / 1000.0 * m.nCount, 1e-6 * r * m.nCount);
}

TEST(Roi3DVolumeData, ThresholdOneVoxelAndEmptyBox)
{
    std::vector<unsigned char> block = {10, 20, 30, 40, 50, 60, 70, 80};
    C3DVolumeData node(QStringLiteral("GLVolume"));
    float extents[3] = {2.0f, 2.0f, 2.0f};
    ASSERT_TRUE(node.loadVolume(block.data(), 2, 2, 2, 510, 0, extents)); // q = 2
    C3DROI box(QStringLiteral("ROI 1"));
    Vec3f c[8];

    // The whole block with the threshold at 30: the byte equal to it is measured.
    box.setBBox(point(-1, -1, -1), point(1, 1, 1));
    box.getTransformedBBoxCorners(c);
    // The threshold is given as a byte but reported in the units of each result: 30 * 2 = 60 as a
    // stored value, and 60 + 100 = 160 rescaled.
    node.setVolumeMeasureThreshold(30);
    node.setApplyThresholdToVolumeMeasureFlag(true);
    _VolMeasurementSetting setting{true, 100.0f, 65635.0f, false, 0.0f, 0.0f}; // k = 1
    s3DROIMeasurements m = node.getVolumeMeasurements(c, matrix(), block.data(), &setting);
    // The bytes 30 to 80 remain; 10 and 20 fall below the threshold.
    EXPECT_EQ(m.nCount, 6);
    EXPECT_TRUE(m.sValues.bFlag);
    EXPECT_DOUBLE_EQ(m.sValues.dThreshold, 60);
    EXPECT_DOUBLE_EQ(m.sValues.dMin, 60);
    EXPECT_DOUBLE_EQ(m.sValues.dMax, 160);
    EXPECT_DOUBLE_EQ(m.sRescaled.dThreshold, 160);
    // The mean is 110 and the squared deviations add up to 7000. Dividing by n - 1 = 5 gives 1400;
    // dividing by 6 would not.
    EXPECT_DOUBLE_EQ(m.sValues.dVariance, 1400.0); // values 60..160 step 20
    // Must be off before the next step, whose only voxel has byte 10 and would be dropped.
    node.setApplyThresholdToVolumeMeasureFlag(false);

    // One voxel: no spread (0 / 0).
    box.setBBox(point(-0.9, -0.9, -0.9), point(-0.1, -0.1, -0.1));
    box.getTransformedBBoxCorners(c);
    m = node.getVolumeMeasurements(c, matrix(), block.data(), nullptr);
    EXPECT_EQ(m.nCount, 1);
    EXPECT_DOUBLE_EQ(m.sValues.dSum, 20);
    EXPECT_TRUE(std::isnan(m.sValues.dVariance));
    EXPECT_TRUE(std::isnan(m.sValues.dStdDev));

    // No voxel: zeros but the side lengths.
    box.setBBox(point(5, 5, 5), point(6, 7, 8));
    box.getTransformedBBoxCorners(c);
    m = node.getVolumeMeasurements(c, matrix(), block.data(), nullptr);
    EXPECT_EQ(m.nCount, 0);
    EXPECT_DOUBLE_EQ(m.sValues.dSum, 0);
    // With no voxel the variance is 0, unlike the NaN for a single voxel, so callers can tell the
    // two apart.
    EXPECT_DOUBLE_EQ(m.sValues.dVariance, 0);
    // The box measures 1 x 2 x 3; the side lengths come from the corners and need no voxel inside.
    EXPECT_DOUBLE_EQ(m.dSideLength[1], 2);
    EXPECT_DOUBLE_EQ(m.dSideLength[2], 3);
}

TEST_F(Roi3DVolumeNode, BoxesOfEveryShape_SameVoxelsAsThePlainPass)
{
    C3DROI box(QStringLiteral("ROI 1"));
    struct Case {
        const char* what;
        Coord3d lo, hi;
        matrix boxMatrix;
        matrix nodeMatrix;
    };
    // The boxes are chosen for the edges of the inside test. In the first, the faces pass through
    // the outermost centres, which count: 11 x 9 x 7 = 693 voxels. The flat box holds one layer of
    // 12 x 12 = 144 centres. The one outside must give zero.
    const Case cases[] = {
        {"faces through voxel centres", point(-5.5, -4.5, -3.5), point(4.5, 3.5, 2.5), matrix(), matrix()},
        {"turned and moved", point(-4, -3, -2), point(5, 4, 3), turned(0.4, -0.3, 0.7, 0.5, -1, 0.25), matrix()},
        {"a quarter turn: faces on centres again", point(-3.5, -2.5, -1.5), point(2.5, 4.5, 3.5),
         turned(0, 0, kPi / 2, 0, 0, 0), matrix()},
        {"sheared", point(-3, -3, -3), point(3, 3, 3), affine({1, 0.5, 0, 0, 0, 1, 0.25, 0, 0, 0, 1.5, 0}), matrix()},
        {"flat through a layer of centres", point(-6, -6, 0.5), point(6, 6, 0.5), matrix(), matrix()},
        {"larger than the volume", point(-50, -50, -50), point(50, 50, 50), turned(0.1, 0.2, 0.3, 0, 0, 0), matrix()},
        {"outside", point(30, 30, 30), point(40, 40, 40), matrix(), matrix()},
        {"turned node", point(-4, -4, -4), point(4, 3, 2), matrix(), turned(0, kPi / 3, 0.2, 1, 2, 3)},
        {"turned box in a turned node", point(-2, -5, -1), point(6, 2, 3), turned(0.9, 0.1, -0.4, 0, 1, 0),
         turned(-0.2, 0.5, 0.1, -1, 0, 2)},
    };
    for (const Case& k : cases) {
        // Box and node are reused for all cases, so corners and both transformations are set anew
        // each time; otherwise a case would inherit the turn of the one before.
        box.setBBox(k.lo, k.hi);
        box.setTransformation(k.boxMatrix);
        node.setTransformation(k.nodeMatrix);
        expectSameAsPlain(box, k.what);
    }
    // The same boxes with a measure threshold.
    node.setVolumeMeasureThreshold(128);
    node.setApplyThresholdToVolumeMeasureFlag(true);
    for (const Case& k : cases) {
        box.setBBox(k.lo, k.hi);
        box.setTransformation(k.boxMatrix);
        node.setTransformation(k.nodeMatrix);
        expectSameAsPlain(box, k.what);
    }
}

// ---- Source voxels -----------------------------------------------------------------------------------

TEST(Roi3DSourceVoxels, StatisticsCentreOfMassAndVolume)
{
    C3DVolume volume(QStringLiteral("3DVolume"));
    // Each voxel holds its centre, an ID and an intensity. The first three lie inside the first
    // box; the fourth is far away but has the largest intensity.
    std::vector<C3DVolume::Voxel> voxels = {
        {0.5f, 0.5f, 0.5f, 1, -1.0f}, {1.5f, 0.5f, 0.5f, 2, 3.0f}, {1.5f, 1.5f, 0.5f, 3, 4.0f},
        {9.5f, 9.5f, 9.5f, 4, 8.0f},
    };
    volume.setVoxels(voxels, 0.5f); // largest intensity 8
    C3DROI box(QStringLiteral("ROI 1"));
    Vec3f c[8];

    box.setBBox(point(0, 0, 0), point(2, 2, 1));
    box.getTransformedBBoxCorners(c);
    s3DROIMeasurements m = volume.getVoxelMeasurements(c, matrix());
    EXPECT_EQ(m.nCount, 3);
    EXPECT_DOUBLE_EQ(m.sValues.dSum, 6);
    EXPECT_DOUBLE_EQ(m.sValues.dMean, 2);
    // The deviations from the mean 2 are -3, 1 and 2. Their squares add up to 14, divided by n - 1
    // = 2.
    EXPECT_NEAR(m.sValues.dVariance, 7.0, 1e-6);
    EXPECT_DOUBLE_EQ(m.sValues.dMin, -1) << "the voxel outside the box does not seed the extremes";
    EXPECT_DOUBLE_EQ(m.sValues.dMax, 4);
    // Each coordinate is weighted by its intensity: 0.5 * -1, 1.5 * 3 and 1.5 * 4 add up to 10,
    // divided by the total of 6.
    EXPECT_FLOAT_EQ(m.fCenterOfMass[0], (-0.5f + 4.5f + 6.0f) / 6.0f);
    EXPECT_FLOAT_EQ(m.fCenterOfMass[1], (-0.5f + 1.5f + 6.0f) / 6.0f);
    // The sum times the volume of one voxel, 0.5 cubed = 0.125, divided by the largest intensity
    // of the whole volume. That is the 8 of the voxel outside the box, not the 4 inside.
    EXPECT_DOUBLE_EQ(m.dVolume, 6.0 * 0.125 / 8.0);
    EXPECT_DOUBLE_EQ(m.dSideLength[0], 2);
    EXPECT_FALSE(m.sValues.bFlag);

    // One voxel inside: its value everywhere, no spread.
    box.setBBox(point(9, 9, 9), point(10, 10, 10));
    box.getTransformedBBoxCorners(c);
    m = volume.getVoxelMeasurements(c, matrix());
    EXPECT_EQ(m.nCount, 1);
    EXPECT_DOUBLE_EQ(m.sValues.dMean, 8);
    EXPECT_TRUE(std::isnan(m.sValues.dVariance));

    // A negative total: no centre of mass.
    box.setBBox(point(0, 0, 0), point(1, 1, 1));
    box.getTransformedBBoxCorners(c);
    m = volume.getVoxelMeasurements(c, matrix());
    EXPECT_DOUBLE_EQ(m.sValues.dSum, -1);
    EXPECT_EQ(m.fCenterOfMass[0], 0.0f);
    EXPECT_DOUBLE_EQ(m.dVolume, -1 * 0.125 / 8.0);

    // No voxel inside: zeros but the side lengths.
    box.setBBox(point(20, 20, 20), point(21, 23, 22));
    box.getTransformedBBoxCorners(c);
    m = volume.getVoxelMeasurements(c, matrix());
    EXPECT_EQ(m.nCount, 0);
    EXPECT_DOUBLE_EQ(m.sValues.dSum, 0);
    EXPECT_DOUBLE_EQ(m.dSideLength[1], 3);

    C3DVolume empty(QStringLiteral("3DVolume"));
    EXPECT_EQ(empty.getVoxelData(), nullptr);
    // The corners are still those of the last box, so a volume without voxels also reports the
    // side length 22 - 20 = 2.
    m = empty.getVoxelMeasurements(c, matrix());
    EXPECT_EQ(m.nCount, 0);
    EXPECT_DOUBLE_EQ(m.dSideLength[2], 2);
}

TEST(Roi3DSourceVoxels, TurnedBoxes_SameVoxelsAsThePlainTest)
{
    // A grid of voxel centres, many of them on the faces of the boxes below.
    std::vector<C3DVolume::Voxel> voxels;
    // Incremented before use, so the IDs start at 1 and are unique.
    long long id = 0;
    for (int z = -6; z <= 6; ++z)
        for (int y = -6; y <= 6; ++y)
            for (int x = -6; x <= 6; ++x)
                voxels.push_back({x * 0.5f, y * 0.5f, z * 0.5f, ++id, float((x * 7 + y * 3 - z) % 11)});
    C3DVolume volume(QStringLiteral("3DVolume"));
    volume.setVoxels(voxels, 0.5f);
    C3DROI box(QStringLiteral("ROI 1"));
    // No transformation, a quarter turn, a turn about all axes with a shift, and a shear, whose
    // box edges are no longer at right angles.
    const matrix matrices[] = {matrix(), turned(0, 0, kPi / 2, 0, 0, 0), turned(0.3, 0.6, -0.2, 0.1, 0, -0.3),
                               affine({1, 0.3, 0, 0, 0, 1, 0, 0, 0.2, 0, 1, 0})};
    for (const matrix& mx : matrices) {
        // These limits are multiples of 0.5, so without a transformation each face passes through
        // grid centres: 6 x 7 x 6 = 252 voxels are inside.
        box.setBBox(point(-1.5, -1, -2), point(1, 2, 0.5));
        box.setTransformation(mx);
        Vec3f c[8];
        box.getTransformedBBoxCorners(c);
        int n = 0;
        double sum = 0;
        for (const C3DVolume::Voxel& v : voxels)
            if (pointInside3DVolumeBoundingBox(Vec3f(v.x, v.y, v.z), c)) {
                ++n;
                sum += v.intensity;
            }
        const s3DROIMeasurements m = volume.getVoxelMeasurements(c, matrix());
        // Without this, two passes that both found nothing would agree and the case would prove
        // nothing.
        EXPECT_GT(n, 0);
        EXPECT_EQ(m.nCount, n);
        EXPECT_DOUBLE_EQ(m.sValues.dSum, sum);
    }
}
