// Calibrating the instrument's CT placement: the photograph's mm grid, the plate search, the
// placement from paired marks (A·P = C), the camera-information lines read back by the lookup,
// and a generated target seen in a photograph and a CT volume, directly and through the palette.

#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"
#include "process/CHXVolumeProcess.h"
#include "registration/CTCalibration.h"
#include "registration/CoRegistration.h"
#include "rendering/CGLVolume.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace volumefixtures;

namespace {

// The CT's placement against the optical frame: a turn in radians, then a shift in mm. The
// calibration has to find its inverse, so the generated volume and the expected positions both
// take it from here.
constexpr double kTheta = 0.2;
const QPointF kShift(3.0, -2.0);

// The target's marks in optical mm with their radii (mm), smallest first.
const QPointF kMarks[3] = {QPointF(-10, 5), QPointF(8, 8), QPointF(0, -12)};
const double kRadii[3] = {2.0, 3.0, 4.0};

QPointF toCT(const QPointF& p)
{
    const double c = std::cos(kTheta), s = std::sin(kTheta);
    return QPointF(c * p.x() - s * p.y(), s * p.x() + c * p.y()) + kShift;
}

// Tells whether a point lies in one of the marks, rims included. For CT points only the centres
// move; the radii hold in both frames because the placement turns and shifts without scaling.
bool inMark(const QPointF& q, bool bCT)
{
    for (int i = 0; i < 3; ++i) {
        const QPointF m = bCT ? toCT(kMarks[i]) : kMarks[i];
        if (std::hypot(q.x() - m.x(), q.y() - m.y()) <= kRadii[i])
            return true;
    }
    return false;
}

/// A 256 × 256 photograph over 12.8 cm (0.5 mm pixels): a bright plate of ±25 mm with the three
/// dark marks, dark around.
CILImage targetPhotograph()
{
    std::vector<quint16> pixels(256 * 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Using the tested conversion here keeps the drawn marks on the same grid, mirrored
            // directions included, on which the points found later are turned back into mm.
            const QPointF p = ctcalibration::photoPointMm(QPointF(x, y), 256, 256, 12.8);
            if (std::fabs(p.x()) <= 25 && std::fabs(p.y()) <= 25 && !inMark(p, false))
                pixels[size_t(y) * 256 + size_t(x)] = 1000;
        }
    CILImage image;
    image.initWithData(HXS_DT_UINT16, 256, 256, pixels.data());
    return image;
}

/// A 128 × 128 × 20 CT volume of 0.5 mm voxels centred on 0: the plate (value 200) on slices 8
/// to 11, a disc of 28 mm around the CT origin with the marks moved by the CT's placement.
std::vector<unsigned char> targetVolume()
{
    std::vector<unsigned char> v(size_t(128) * 128 * 20, 0);
    for (int z = 8; z < 12; ++z)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // Columns and rows both run against the mm axes: column 0 is at +32 mm, column 64
                // at 0 and column 127 at -31.5 mm. The outermost mark ends about 18.8 mm from the
                // origin, so the marks lie wholly inside the disc and show as closed holes.
                const QPointF c((64 - x) * 0.5, (64 - y) * 0.5);
                if (std::hypot(c.x(), c.y()) <= 28 && !inMark(c, true))
                    v[(size_t(z) * 128 + size_t(y)) * 128 + size_t(x)] = 200;
            }
    return v;
}

// Describes the voxels without copying them, so the vector must outlive the result. The bounds
// follow from the grid: 128 × 0.5 mm gives -32 to 32, and 20 × 0.5 mm gives -5 to 5.
ctcalibration::SVolume volumeOf(const std::vector<unsigned char>& voxels)
{
    ctcalibration::SVolume v;
    v.pVoxels = voxels.data();
    v.nx = v.ny = 128, v.nz = 20;
    v.vx = v.vy = v.vz = 0.5;
    v.L = Coord3d{-32, -32, -5};
    v.U = Coord3d{32, 32, 5};
    v.oCentre = Vec3f(0, 0, 0);
    return v;
}

// Checks that a placement brings CT points back to the optical marks, and the plate's bottom at
// height dBottom to optical z = 0. In the plane 0.5 mm is allowed, one voxel of the generated
// volume.
void expectPlacesTheMarks(const matrix& m, double dBottom)
{
    for (int i = 0; i < 3; ++i) {
        const QPointF c = toCT(kMarks[i]);
        const Vec3f p = m * Vec3f(c.x(), c.y(), dBottom);
        EXPECT_NEAR(p.x, kMarks[i].x(), 0.5) << i;
        EXPECT_NEAR(p.y, kMarks[i].y(), 0.5) << i;
        EXPECT_NEAR(p.z, 0.0, 1e-6) << i;
    }
}

} // namespace

TEST(CTCalibration, PhotographPointsAndPlateSearch_Tables)
{
    // 1024 pixels over 12.5 cm: the centre maps to 0; the mirrored row uses the height.
    const QPointF centre = ctcalibration::photoPointMm(QPointF(512, 511), 1024, 1024, 12.5);
    EXPECT_NEAR(centre.x(), 0.0, 1e-12);
    EXPECT_NEAR(centre.y(), 0.0, 1e-12);
    const QPointF wide = ctcalibration::photoPointMm(QPointF(0, 99), 1024, 100, 12.5);
    // Both axes take the pixel size from the width, 125 mm / 1024, even though this image is only
    // 100 rows high. Row 99 mirrors to row 0, which is 50 rows from the middle.
    EXPECT_NEAR(wide.x(), 512 * 125.0 / 1024, 1e-9);
    EXPECT_NEAR(wide.y(), 50 * 125.0 / 1024, 1e-9);

    // The top is exclusive and the bottom is held to the stricter limit. In the case of two runs
    // the lone 100 smooths to 20, while the plate gives 60, 80, 100, 80, 60 on slices 6 to 10.
    // Half of 100 holds up to slice 10, so the top is 11; 80 % is first reached at slice 7, the
    // bottom.
    const struct {
        const char* name;
        std::vector<long> sums;
        bool found;
        int bottom, top;
    } cases[] = {
        {"all zero: one run over every slice", std::vector<long>(12, 0), true, 0, 12},
        // Smoothed over five slices: 20, 40, 60, 80, 80, 60, 40, 20 on slices 2..9; half of 80
        // from 3 to 8, 80 % of it from 5.
        {"a plate on 4..7", {0, 0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0}, true, 5, 9},
        {"the longer of two runs", {100, 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 0, 0, 0}, true, 7, 11},
        {"no slices", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        int nBottom = -1, nTop = -1;
        ASSERT_EQ(ctcalibration::findPlate(c.sums, nBottom, nTop), c.found) << c.name;
        if (!c.found)
            continue;
        EXPECT_EQ(nTop, c.top) << c.name;
        EXPECT_EQ(nBottom, c.bottom) << c.name;
    }

    // Crop offsets: faces not moved by a voxel keep 0.1 and 0.9.
    const std::vector<unsigned char> voxels(8, 0);
    // The grid stands for 50,000 voxels but the buffer holds eight: this part relies on
    // regionFractions working from the sizes, bounds and offsets alone.
    ctcalibration::SVolume v;
    v.pVoxels = voxels.data();
    v.nx = 100, v.ny = 50, v.nz = 10;
    v.vx = v.vy = v.vz = 1.0;
    v.L = Coord3d{-50, -25, -5};
    v.U = Coord3d{50, 25, 5};
    Vec3f offsets[8];
    // Corner 0 moves the lower faces and corner 6 the upper ones, by half the offset as a fraction
    // of the box: 0.5 gives 0.25, and 0.4 gives 1 - 0.2 = 0.8. The 0.01 along y is at most half a
    // voxel of 50, so that face keeps 0.1.
    offsets[0] = Vec3f(0.5, 0.01, 0);
    offsets[6] = Vec3f(0.2, 0, 0.4);
    double lo[3], hi[3];
    ctcalibration::regionFractions(v, offsets, lo, hi);
    EXPECT_DOUBLE_EQ(lo[0], 0.25);
    EXPECT_DOUBLE_EQ(hi[0], 0.9);
    EXPECT_DOUBLE_EQ(lo[1], 0.1);
    EXPECT_DOUBLE_EQ(hi[2], 0.8);
    ctcalibration::regionFractions(v, nullptr, lo, hi);
    EXPECT_DOUBLE_EQ(lo[2], 0.1);
    EXPECT_DOUBLE_EQ(hi[1], 0.9);
}

// Builds C from P by a known scale, turn and shift and expects the placement's inverse to repeat
// it. The turn of -2.5 rad lies beyond a quarter turn, so its cosine and sine are both negative
// and an angle recovered in the wrong quadrant would fail.
TEST(CTCalibration, Placement_SyntheticRoundTripGivesAPEqualsC)
{
    const double k = 1.25, theta = -2.5;
    const QPointF t(12.0, -7.5);
    QPointF P[3] = {QPointF(1, 2), QPointF(-20, 5), QPointF(7, -9)}, C[3];
    for (int i = 0; i < 3; ++i) {
        const double x = k * P[i].x(), y = k * P[i].y();
        // For P = (1, 2) the scaled point is (1.25, 2.5), the turned one (0.49, -2.75) and C is
        // (12.49, -10.25).
        C[i] = QPointF(std::cos(theta) * x - std::sin(theta) * y, std::sin(theta) * x + std::cos(theta) * y) + t;
    }
    // The placement leads from CT to optical mm, so A, from optical to CT, is its inverse. The 4.0
    // is the CT height of the plate's bottom: optical points at z = 0 must come out at that
    // height.
    const matrix placement = ctcalibration::placement(P, C, 4.0);
    const matrix A = placement.inverse();
    for (int i = 0; i < 3; ++i) {
        const Vec3f c = A * Vec3f(P[i].x(), P[i].y(), 0);
        EXPECT_NEAR(c.x, C[i].x(), 1e-4) << i;
        EXPECT_NEAR(c.y, C[i].y(), 1e-4) << i;
        EXPECT_NEAR(c.z, 4.0, 1e-6) << i;
    }
}

TEST(CTCalibration, LogLines_ReadBackByTheLookupAsTheCalibratedMatrix)
{
    // Seventeen fields, with blanks around the name. The first line logged carries the trimmed
    // name and the eight fields from 0.5 to 9; the six before them and the two zeros at the end
    // are left out.
    const QString strMode = QStringLiteral(" fine ,1,2,3,4,5,6,0.5,1.25,2,3,4.5,7,8,9,0,0");
    matrix m;
    m(0, 0) = 0.98, m(0, 1) = -0.19867, m(0, 3) = 12.25;
    m(1, 0) = 0.19867, m(1, 1) = 0.98, m(1, 3) = -3.5;
    m(2, 3) = 4.75;
    const QStringList lines = ctcalibration::calibrationLines(strMode, m);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Orvex CT co-registration CT mode fine:0.5,1.25,2,3,4.5,7,8,9");
    EXPECT_TRUE(lines[1].startsWith("Orvex CT co-registration matrix fine:0.98,-0.19867,0,12.25,0.19867,"));
    // Entered into the camera information as they are logged ("key:value"), they are the matrix
    // the lookup finds for the mode.
    CPLSection camera(QStringLiteral("Camera System Info"), QStringLiteral("Camera System Info"));
    camera.addKeyValue(QStringLiteral("CT Mode 1 label"), strMode);
    for (const QString& line : lines) {
        // Only the first colon separates key from value, and the mode's name stays in the key. The
        // lookup needs it there to tell the lines of one mode from those of another.
        const int colon = line.indexOf(':');
        camera.addKeyValue(line.left(colon), line.mid(colon + 1));
    }
    matrix found;
    QString report;
    ASSERT_TRUE(coregistration::lookup(camera, QStringLiteral("fine"), QStringLiteral("C"), found, report, nullptr))
        << report.toStdString();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(found(r, c), m(r, c), 1e-5) << r << c;
    // A mode entry of another length gives no lines.
    EXPECT_TRUE(ctcalibration::calibrationLines(QStringLiteral("fine,1,2"), m).isEmpty());
}

// Runs the whole calibration on images whose placement is known. The point order matters: marks
// are paired by index, smallest first, in the photograph as in the CT.
TEST(CTCalibration, GeneratedTarget_PhotographAndVolumeGiveThePlacement)
{
    CILImage photo = targetPhotograph();
    QPointF points[3];
    ASSERT_TRUE(ctcalibration::featurePoints(photo, points));
    for (int i = 0; i < 3; ++i) {
        const QPointF p = ctcalibration::photoPointMm(points[i], 256, 256, 12.8);
        EXPECT_NEAR(p.x(), kMarks[i].x(), 0.3) << i;
        EXPECT_NEAR(p.y(), kMarks[i].y(), 0.3) << i;
    }
    const std::vector<unsigned char> voxels = targetVolume();
    const ctcalibration::SVolume v = volumeOf(voxels);
    double lo[3], hi[3];
    // Without offsets the crop keeps the middle 80 %: ±25.6 mm in the plane, which trims the 28 mm
    // disc but not the marks, and about slices 2 to 17, which hold the plate on 8 to 11.
    ctcalibration::regionFractions(v, nullptr, lo, hi);
    const ctcalibration::SResult r = ctcalibration::calibrate(photo, 12.8, v, lo, hi);
    ASSERT_TRUE(r.bFound) << r.strReport.toStdString();
    EXPECT_EQ(r.lstLog.value(0), "ROI Crop = [0.1,0.9,0.1,0.9,0.1,0.9]");
    EXPECT_TRUE(r.lstLog.value(1).startsWith("Compute Transformation Matrix: find bottom/top surfaces from slice No. "));
    // The inverse takes the optical origin into the CT, so its z shift is the height found for the
    // plate's bottom. Slice 8 begins at -1 mm; the tolerance of two slices leaves room for the
    // smoothed search, which in the table above puts the bottom of a plate on 4..7 at slice 5.
    const double dBottom = r.oRegistration.inverse()(2, 3);
    EXPECT_NEAR(dBottom, 8 * 0.5 - 5, 1.01);
    expectPlacesTheMarks(r.oRegistration, dBottom);
    EXPECT_DOUBLE_EQ(r.aCorners[0].z, 0.0);

    // Failures: a plain photograph, an empty volume, a slice without marks.
    std::vector<quint16> flat(64 * 64, 500);
    CILImage plain;
    ASSERT_TRUE(plain.initWithData(HXS_DT_UINT16, 64, 64, flat.data()));
    EXPECT_EQ(ctcalibration::calibrate(plain, 12.8, v, lo, hi).strReport, "Cannot find 3 feature points in Photograph");
    // Slices 8 to 11 are filled from edge to edge, indices 131072 to 196607, so there is a plate
    // but no hole in it. The photograph is the one that passed above, which leaves the CT step to
    // fail.
    std::vector<unsigned char> solid(voxels.size(), 0);
    for (size_t i = size_t(8) * 128 * 128; i < size_t(12) * 128 * 128; ++i)
        solid[i] = 200;
    EXPECT_EQ(ctcalibration::calibrate(photo, 12.8, volumeOf(solid), lo, hi).strReport,
              "Cannot find 3 feature points in CT");
}

TEST(CTCalibration, PaletteButton_AppliesThePlacementAndLogsTheCameraLines)
{
    QTemporaryDir root;
    const QString seqPath = root.path() + QStringLiteral("/CAL_SEQ/");
    const QString click = seqPath + QStringLiteral("CAL1/");
    ASSERT_TRUE(QDir().mkpath(click));
    CILImage photo = targetPhotograph();
    ASSERT_TRUE(photo.saveAsTIFF(click + "photograph.TIF"));
    // The field of view, 12.8, must match the one targetPhotograph draws for, or the marks come
    // out at the wrong mm. The mode is written " fine " here and "Fine" in the CT section below,
    // so the match has to ignore blanks and case.
    QByteArray text = "*** ClickNumber:\tCAL1\r\nClickInfoType:\tSingleClick\nHelvix Version:\t4.3.0\n\n"
                      "*** User Input:\t\r\nUser ID:\tABC\n\n"
                      "*** Camera System Info:\t\r\nCamera Model:\tTest\n"
                      "CT Mode 1 label:\t fine ,1,2,3,4,5,6,0.5,1.25,2,3,4.5,7,8,9,0,0\n\n"
                      "*** photographic image:\tphotograph.TIF\r\nBinning Factor:\t1\nField of View:\t12.8\n\n";
    QFile record(click + "ClickInfo.txt");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(text);
    record.close();
    auto dataset = std::make_unique<CHXSDataset>();
    ASSERT_EQ(dataset->loadDataset(click + "ClickInfo.txt", nullptr, false, false), HXS_NO_PROBLEM);
    ASSERT_NE(dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC), nullptr);

    // The sequence gets a bare pointer while the unique_ptr goes on owning the dataset, so the
    // dataset is declared first and outlives the sequence.
    PaletteSequence sequence(QStringLiteral("CAL_SEQ"), seqPath, [&](CHXSSequenceDataset& oSequence) {
        auto* pCT = new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("cal.dcm"));
        pCT->addKeyValue(QStringLiteral("CT Mode"), QStringLiteral("Fine"));
        oSequence.getSequenceInfo()->addSection(pCT);
        dataset->setBelongsToSequence(&oSequence);
        oSequence.addDataset(dataset.get());
        oSequence.getSequenceInfo()->addClickNumber(QStringLiteral("CAL1"));
    });
    {
        // The inner scope ends the palette before the sequence it was given is reset.
        CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
        palette.onSequenceAdded(sequence.get());
        palette.onSequenceChanged(sequence.get());
        // The target volume as a raw file the palette loads.
        const std::vector<unsigned char> voxels = targetVolume();
        // The form feed after ## ends the text header and the voxel bytes follow at once. Size and
        // scale repeat those of volumeOf: 128 × 128 × 20 = 327680 bytes.
        QByteArray raw = "VolumeSize 128 128 20\nVoxelSize 8\nVolumeScale 0.5 0.5 0.5\nField Format u\n##\f\n";
        raw.append(reinterpret_cast<const char*>(voxels.data()), int(voxels.size()));
        const QString rawPath = root.filePath("target.raw");
        QFile rawFile(rawPath);
        ASSERT_TRUE(rawFile.open(QIODevice::WriteOnly));
        rawFile.write(raw);
        rawFile.close();
        ASSERT_TRUE(palette.onLoadVolumeData({rawPath}, -1, -1));
        CGLVolume* pNode = CHXVolumeVizPalette::volumeNode(sequence.get());
        ASSERT_NE(pNode, nullptr);
        ASSERT_EQ(pNode->getDepth(), 20);
        // Starts from the identity, so that a transformation found after the click can only come
        // from the calibration and not from loading.
        pNode->setTransformation(matrix());

        QStringList lstCalibrationLog;
        {
            MessageCapture log;
            // The processing frame's compute button reaches the palette.
            ASSERT_NE(palette.volumeProcess(), nullptr);
            QPushButton* pCompute = palette.volumeProcess()->m_pComputeTransformMatrix;
            ASSERT_TRUE(pCompute->isEnabled());
            pCompute->click();
            lstCalibrationLog = log.messages();
        }
        const matrix placed = pNode->getTransformation();
        ASSERT_FALSE(placed.isIdentity()) << lstCalibrationLog.join('\n').toStdString();
        // The bottom's height is read from the placement itself, so this call tests mainly x and y
        // against the marks.
        expectPlacesTheMarks(placed, placed.inverse()(2, 3));
        EXPECT_TRUE(lstCalibrationLog.contains("Orvex CT co-registration CT mode fine:0.5,1.25,2,3,4.5,7,8,9"))
            << lstCalibrationLog.join('\n').toStdString();
        // The matrix values depend on the points measured, so only the start of this line is
        // compared; the mode line copies its numbers from the camera record and can be matched
        // whole.
        bool bMatrixLine = false;
        for (const QString& s : lstCalibrationLog)
            bMatrixLine = bMatrixLine || s.startsWith("Orvex CT co-registration matrix fine:");
        EXPECT_TRUE(bMatrixLine);
        EXPECT_EQ(sequence.get()->get3DSGManager()->getTransformedObjectName(), "GLVolume");
    }
    sequence.reset();
}
