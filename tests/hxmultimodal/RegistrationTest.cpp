// Placing a volume in the optical coordinates: the moving mean and half-maximum centre the wedge
// search uses, the carrier's fiducial wedge found in a generated volume (directly and through the
// palette after a real DICOM series load), and the instrument's calibrated matrix read from the
// camera information with its field-of-view correction.

#include "RefusingCommitPalette.h"
#include "VolumeFixtures.h"

#include "HXCTSeriesGenerator.h"

#include "palette/CHXVolumeVizPalette.h"
#include "registration/CoRegistration.h"
#include "registration/FiducialSearch.h"
#include "rendering/CGLVolume.h"

#include "vtnt/vtnt_window_mean.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace volumefixtures;

namespace {

// The wedge: two walls 0.1856 rad apart along y, centred on column kCentre, meeting below row 0;
// material (190…209) from column 4 on, above the carrier's surface plane kSurface.
constexpr int kNx = 128, kNy = 64, kNz = 12, kSurface = 5;
constexpr double kCentre = 60.0, kApex = -60.0;
const double kTan = std::tan(0.0928);

/// The search's view of a volume node: its voxels, dimensions, spacing and box.
fiducial::SVolume volumeOf(CGLVolume* node)
{
    fiducial::SVolume v;
    v.pVoxels = node->getVolumeData();
    v.nx = node->getWidth(), v.ny = node->getHeight(), v.nz = node->getDepth();
    const Coord3d spacing = node->getThickness();
    v.vx = spacing.x, v.vy = spacing.y, v.vz = spacing.z;
    node->getBBox(v.L, v.U);
    return v;
}

double leftWall(double y) { return kCentre - kTan * (y - kApex); }
double rightWall(double y) { return kCentre + kTan * (y - kApex); }

int wedgeValue(int x, int y, int z, uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    if (z < kSurface || x < 4)
        return 0;
    if (x >= leftWall(y) && x < rightWall(y))
        return 0;
    return 190 + int((seed >> 24) % 20);
}

std::vector<unsigned char> wedgeVolume(int ny)
{
    std::vector<unsigned char> v(size_t(kNx) * ny * kNz);
    uint32_t seed = 7;
    for (int z = 0; z < kNz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < kNx; ++x)
                v[(size_t(z) * ny + y) * kNx + x] = static_cast<unsigned char>(wedgeValue(x, y, z, seed));
    return v;
}

fiducial::SVolume volumeOf(const std::vector<unsigned char>& voxels, int ny)
{
    fiducial::SVolume v;
    v.pVoxels = voxels.data();
    v.nx = kNx, v.ny = ny, v.nz = kNz;
    v.vx = v.vy = v.vz = 0.5;
    v.L = {-kNx * 0.25, -ny * 0.25, -kNz * 0.25};
    v.U = {kNx * 0.25, ny * 0.25, kNz * 0.25};
    return v;
}

} // namespace

TEST(RegistrationMaths, SmoothAndHalfMaximumCentre_Tables)
{
    EXPECT_EQ(VTNT::smooth(std::vector<int>{0, 0, 5, 5, 0, 0}, 5), (std::vector<int>{0, 0, 2, 2, 0, 0}));
    // Window 5 covers five elements: five elements come back unchanged, as do windows of 1 or 2.
    EXPECT_EQ(VTNT::smooth(std::vector<int>{1, 9, 3, 7, 5}, 5), (std::vector<int>{1, 9, 3, 7, 5}));
    EXPECT_EQ(VTNT::smooth(std::vector<int>{1, 9, 3}, 2), (std::vector<int>{1, 9, 3}));
    const std::vector<float> f = VTNT::smooth(std::vector<float>{0, 10, 0, 10, 0, 10, 0}, 5);
    EXPECT_FLOAT_EQ(f[0], 0.0f);
    EXPECT_FLOAT_EQ(f[1], 5.0f);
    EXPECT_FLOAT_EQ(f[3], 6.0f);
    EXPECT_FLOAT_EQ(f[5], 5.0f);
    EXPECT_FLOAT_EQ(f[6], 0.0f);

    const struct {
        std::vector<float> v;
        float centre;
    } cases[] = {{{0, 3, 4, 3, 0}, 2.5f}, {{0, 2, 4, 2, 0}, 1.0f}, {{4, 0}, 0.5f}, {{}, -0.5f}, {{1, 2, 3}, 1.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(fiducial::findFWHMcenter(c.v), c.centre) << c.v.size();
}

TEST(RegistrationMaths, CarrierDimensions_ShortOrBrokenListsKeepTheDefaults)
{
    const fiducial::SCarrierDimensions given = fiducial::carrierDimensions("10, 2, 3", "60,1,5,1.5");
    EXPECT_FLOAT_EQ(given.F0, 10.0f);
    EXPECT_FLOAT_EQ(given.F1, 2.0f);
    EXPECT_FLOAT_EQ(given.C0, 60.0f);
    EXPECT_FLOAT_EQ(given.C2, 5.0f);
    EXPECT_FLOAT_EQ(given.C3, 1.5f);
    const fiducial::SCarrierDimensions defaults = fiducial::carrierDimensions("10,2", "60,1,abc,1.5");
    EXPECT_FLOAT_EQ(defaults.F0, 15.519f);
    EXPECT_FLOAT_EQ(defaults.F1, 4.7f);
    EXPECT_FLOAT_EQ(defaults.C0, 62.23f);
    EXPECT_FLOAT_EQ(defaults.C2, 5.58f);
    EXPECT_FLOAT_EQ(defaults.C3, 1.3f);
}

TEST(FiducialSearch, GeneratedWedge_FoundOnTheSurfacePlaneWithTheAnalyticPlacement)
{
    const std::vector<unsigned char> voxels = wedgeVolume(kNy);
    const fiducial::SVolume v = volumeOf(voxels, kNy);
    const fiducial::SCarrierDimensions dims;
    std::vector<std::pair<int, int>> ranges;
    const fiducial::SResult r = fiducial::search(v, dims, [&](int a, int b) { ranges.emplace_back(a, b); });
    ASSERT_TRUE(r.bFound);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(1, kNy));
    EXPECT_EQ(r.nPlane, kSurface);
    EXPECT_NEAR(r.fAngle, 0.0, 0.01);
    // The wall columns are the last material column before each step: half a column left of it.
    const double cy = kNy / 2;
    const double gap = (rightWall(cy) - leftWall(cy)) * v.vx;
    EXPECT_NEAR(r.fGapWidth, gap, 0.5 * v.vx);
    const matrix expected = fiducial::placement(v, dims, leftWall(cy) - 0.5, float(gap), 0.0, kSurface);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(r.oMatrix(row, col), expected(row, col), 0.01) << row << "," << col;
    EXPECT_NEAR(r.oMatrix(0, 3), expected(0, 3), 0.6);
    // y carries the gap width's error 1 / (2 tan 0.0928) ≈ 5.4 times.
    EXPECT_NEAR(r.oMatrix(1, 3), expected(1, 3), 5.4 * 0.5 * v.vx);
    EXPECT_NEAR(r.oMatrix(2, 3), -(kSurface * 0.5 - kNz * 0.25) - (dims.C3 + dims.F1), 1e-4);
    // The crop box stands on the carrier, above the surface plane, inside the volume.
    EXPECT_NEAR(r.oCorners[0].z, kSurface * 0.5 - kNz * 0.25 + dims.C3 + dims.F1, 1e-4);
    EXPECT_GE(r.oCorners[0].x, v.L.x);
    EXPECT_LE(r.oCorners[6].x, v.U.x);
    EXPECT_DOUBLE_EQ(r.oCorners[6].z, v.U.z);
}

TEST(FiducialSearch, NoWedge_NothingFound)
{
    std::vector<unsigned char> flat(size_t(kNx) * kNy * kNz, 200);
    const fiducial::SResult r = fiducial::search(volumeOf(flat, kNy), fiducial::SCarrierDimensions());
    EXPECT_FALSE(r.bFound);
    EXPECT_TRUE(r.oMatrix.isIdentity());
    // Parallel walls (a slot, not a wedge) fail the angle test.
    std::vector<unsigned char> slot = flat;
    for (size_t i = 0; i < slot.size(); ++i) {
        const int x = int(i % kNx);
        if (x < 4 || (x >= 50 && x < 66))
            slot[i] = 0;
    }
    EXPECT_FALSE(fiducial::search(volumeOf(slot, kNy), fiducial::SCarrierDimensions()).bFound);
}

namespace {

/// The wedge as a real DICOM series of axial pictures, as a scanner writes them: one file per row
/// y of the wedge (\a ny of them, 0.5 mm apart), each picture upright (its top row the highest
/// plane) and 20 rows high, the planes above the wedge's kNz in air.
QStringList writeWedgeSeries(const QTemporaryDir& dir, int ny)
{
    constexpr int kRows = 20;
    const std::vector<unsigned char> voxels = wedgeVolume(ny);
    QStringList files;
    for (int y = 0; y < ny; ++y) {
        CtSlice s;
        s.rows = kRows;
        s.columns = kNx;
        s.isSigned = false;
        s.intercept = 0;
        s.spacing = "0.5\\0.5";
        const QByteArray position = "0\\0\\" + QByteArray::number(0.5 * y);
        s.position = position.constData();
        s.values.assign(size_t(kRows) * kNx, 0);
        for (int r = 0; r < kRows; ++r) {
            const int z = kRows - 1 - r;
            if (z >= kNz)
                continue;
            for (int x = 0; x < kNx; ++x)
                s.values[size_t(r) * kNx + size_t(x)] = voxels[(size_t(z) * ny + size_t(y)) * kNx + size_t(x)];
        }
        // One bright voxel keeps the range 0…255 for every series.
        s.values[0] = 255;
        files << dir.filePath(QString("w%1.dcm").arg(y, 2, 10, QChar('0')));
        if (!writeCt(files.last(), s))
            return {};
    }
    return files;
}

} // namespace

TEST(FiducialSearch, PaletteAfterADicomLoad_49SlicesRefused50Searched)
{
    const struct {
        int ny;
        bool found;
        const char* report;
    } cases[] = {{49, false, "Fiducial Registration: Not enough slices (nslice <50) to register. Please load more slices."},
                 {50, true, "Fiducial Registration: Fiducial slice detected at No. 5"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QStringList files = writeWedgeSeries(dir, c.ny);
        ASSERT_EQ(files.size(), c.ny);
        PaletteSequence sequence(QString("WEDGE%1_SEQ").arg(c.ny));
        CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
        palette.onSequenceAdded(sequence.get());
        palette.onSequenceChanged(sequence.get());
        ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
        CGLVolume* node = CHXVolumeVizPalette::volumeNode(sequence.get());
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getHeight(), c.ny);
        matrix m;
        Vec3f corners[8];
        QString report;
        EXPECT_EQ(palette.getFiducialRegistrationMatrix(node, m, corners, report), c.found) << c.ny;
        EXPECT_EQ(report, c.report);
        if (c.found) {
            // The palette reads the voxel file the load wrote: the same placement as the node's voxels.
            const fiducial::SResult direct = fiducial::search(volumeOf(node), fiducial::SCarrierDimensions());
            ASSERT_TRUE(direct.bFound);
            EXPECT_TRUE(m == direct.oMatrix);
            EXPECT_NEAR(direct.fGapWidth, (rightWall(25) - leftWall(25)) * 0.5, 0.25);
        } else {
            EXPECT_TRUE(m.isIdentity());
        }
    }
}

// A load refused whose copy of the volume shown could not be put back: the node reads the volume
// shown from the copy kept, and so does the search. The voxel file's own place can then hold the
// refused volume's voxels (the node refuses a volume after its file was put in place), which for a
// volume of the same size pass every size check: the search does not read them.
TEST(FiducialSearch, ShownVoxelFileKeptAfterAFailedPutBack_TheSearchReadsTheVolumeShown)
{
    QTemporaryDir dir;
    const QStringList files = writeWedgeSeries(dir, 50);
    ASSERT_EQ(files.size(), 50);
    PaletteSequence sequence(QStringLiteral("WEDGE_KEPT_SEQ"));
    RefusingCommitPalette palette;
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());
    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(sequence.get());
    ASSERT_NE(node, nullptr);
    const QString voxels = CHXVolumeVizPalette::tempFolderFor("WEDGE_KEPT_SEQ") + "/VolumeData.dat";
    const qint64 nBytes = QFileInfo(voxels).size();
    ASSERT_EQ(nBytes, qint64(node->getWidth()) * node->getHeight() * node->getDepth());
    palette.setResultsModifiedForSequence(false);

    palette.bRefuse = true;
    palette.bBlockPutBack = true;
    {
        hxtest::MessageCapture log;
        ASSERT_FALSE(palette.onLoadVolumeData(files, -1, -1));
    }
    ASSERT_NE(node->getRAWVoxelFile(), voxels);
    // In the voxel file's place, a volume of the same size without the wedge.
    ASSERT_TRUE(QDir(voxels).removeRecursively());
    {
        QFile refused(voxels);
        ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
        ASSERT_EQ(refused.write(QByteArray(int(nBytes), char(200))), nBytes);
    }

    matrix m;
    Vec3f corners[8];
    QString report;
    EXPECT_TRUE(palette.getFiducialRegistrationMatrix(node, m, corners, report));
    EXPECT_EQ(report.toStdString(), "Fiducial Registration: Fiducial slice detected at No. 5");
    const fiducial::SResult direct = fiducial::search(volumeOf(node), fiducial::SCarrierDimensions());
    ASSERT_TRUE(direct.bFound);
    EXPECT_TRUE(m == direct.oMatrix);
}

namespace {

CPLSection cameraInfo(const QString& modeEntry, const QString& signature, const QString& values)
{
    CPLSection camera(QStringLiteral("Camera System Info"), QStringLiteral("Camera System Info"));
    camera.addKeyValue(QStringLiteral("CT Mode 1 label"), modeEntry);
    if (!signature.isNull())
        camera.addKeyValue(QStringLiteral("Orvex CT co-registration CT mode Fine"), signature);
    if (!values.isNull())
        camera.addKeyValue(QStringLiteral("Orvex CT co-registration matrix Fine"), values);
    camera.addKeyValue(QStringLiteral("X grid center ccd pixel FOV D"), QStringLiteral("1000"));
    camera.addKeyValue(QStringLiteral("Y grid center ccd pixel FOV D"), QStringLiteral("900"));
    camera.addKeyValue(QStringLiteral("X grid center ccd pixel FOV C"), QStringLiteral("960"));
    camera.addKeyValue(QStringLiteral("Y grid center ccd pixel FOV C"), QStringLiteral("960"));
    camera.addKeyValue(QStringLiteral("Shelf Position D FOV"), QStringLiteral("20"));
    camera.addKeyValue(QStringLiteral("Shelf Position C FOV"), QStringLiteral("12.5"));
    return camera;
}

const QString kMode = QStringLiteral(" fine ,1,2,3,4,5,6,0.5,1.25,2,3,4.5,7,8,9,0,0");
const QString kSignature = QStringLiteral("0.5,1.25,2,3,4.5,7,8,9");
const QString kValues = QStringLiteral("1,0,0,10,0,1,0,20,0,0,1,30,0,0,0,1");

} // namespace

TEST(CoRegistration, FovCorrection_GridCentreOffsetsInMillimetres)
{
    CPLSection camera = cameraInfo(kMode, kSignature, kValues);
    QStringList warnings;
    const matrix t = coregistration::fovCorrection(camera, "D", &warnings);
    EXPECT_NEAR(t(0, 3), 4.166667, 1e-5);
    EXPECT_NEAR(t(1, 3), 6.25, 1e-9);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(coregistration::fovCorrection(camera, "c", &warnings).isIdentity());
    // A letter without grid centres: no correction, and the warning says why.
    EXPECT_TRUE(coregistration::fovCorrection(camera, "E", &warnings).isIdentity());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Coregistration: cannot find X/Y grid center ccd pixel from the cammerainfo.");
}

TEST(CoRegistration, Lookup_EntriesTable)
{
    const QString sixteenCommas = kMode;
    const struct {
        const char* name;
        QString mode, signature, values;
        QString letter;
        bool found;
        const char* report;
    } cases[] = {
        {"matching label in other case, FOV C", sixteenCommas, kSignature, kValues, "C", true,
         "found matching co-registration matrix"},
        {"15 commas ignored", QString(kMode).replace(",0,0", ",0"), kSignature, kValues, "C", false, "untouched"},
        {"17 commas ignored", kMode + ",0", kSignature, kValues, "C", false, "untouched"},
        {"other mode ignored", QString(kMode).replace("fine", "coarse"), kSignature, kValues, "C", false, "untouched"},
        {"signature differs in the last digit", sixteenCommas, "0.5,1.25,2,3,4.6,7,8,9", kValues, "C", false,
         "current CT mode isn't calibrated for the coregistration"},
        {"matrix missing", sixteenCommas, kSignature, QString(), "C", false,
         "missing Orvex CT co-registration information in the camerainfo"},
        {"a matrix element not a number", sixteenCommas, kSignature, "1,0,0,10,0,1,0,x,0,0,1,30,0,0,0,1", "C", false,
         "missing Orvex CT co-registration information in the camerainfo"},
        {"a signature element not a number", sixteenCommas, "0.5,1.25,2,3,4.5,7,eight,9", kValues, "C", false,
         "missing Orvex CT co-registration information in the camerainfo"},
    };
    for (const auto& c : cases) {
        CPLSection camera = cameraInfo(c.mode, c.signature, c.values);
        matrix m;
        QString report = QStringLiteral("untouched");
        EXPECT_EQ(coregistration::lookup(camera, "Fine", c.letter, m, report, nullptr), c.found) << c.name;
        EXPECT_EQ(report, c.report) << c.name;
        if (c.found) {
            EXPECT_DOUBLE_EQ(m(0, 3), 10.0) << c.name;
            EXPECT_DOUBLE_EQ(m(1, 3), 20.0) << c.name;
            EXPECT_DOUBLE_EQ(m(2, 3), 30.0) << c.name;
        } else {
            EXPECT_TRUE(m.isIdentity()) << c.name;
        }
    }
    // FOV "D": the calibrated matrix moved by the grid-centre correction.
    CPLSection camera = cameraInfo(kMode, kSignature, kValues);
    matrix m;
    QString report;
    ASSERT_TRUE(coregistration::lookup(camera, "Fine", "D", m, report, nullptr));
    EXPECT_NEAR(m(0, 3), 10.0 + 4.166667, 1e-5);
    EXPECT_NEAR(m(1, 3), 20.0 + 6.25, 1e-9);
    // An earlier entry of the same label whose signature differs does not hide a later match.
    CPLSection two = cameraInfo(QString(kMode).replace("0.5,1.25", "0.7,1.25"), kSignature, kValues);
    two.addKeyValue(QStringLiteral("CT Mode 2 label"), kMode);
    QString second;
    EXPECT_TRUE(coregistration::lookup(two, "Fine", "C", m, second, nullptr));
    EXPECT_EQ(second, "found matching co-registration matrix");
    // No mode entries at all.
    CPLSection empty(QStringLiteral("Camera System Info"), QStringLiteral("Camera System Info"));
    QString none;
    EXPECT_FALSE(coregistration::lookup(empty, "Fine", "C", m, none, nullptr));
    EXPECT_EQ(none, "missing CT mode info");
}

TEST(CoRegistration, CropCorners_BoxOfThePlacedVolumeWithItsBottom)
{
    matrix m;
    m(0, 3) = 1;
    m(1, 3) = 2;
    m(2, 3) = 3;
    Vec3f corners[8];
    coregistration::cropCorners(m, {-1, -2, -3}, {1, 2, 3}, -1.0, corners);
    EXPECT_DOUBLE_EQ(corners[0].x, 0);
    EXPECT_DOUBLE_EQ(corners[0].y, 0);
    EXPECT_DOUBLE_EQ(corners[0].z, -1);
    EXPECT_DOUBLE_EQ(corners[6].x, 2);
    EXPECT_DOUBLE_EQ(corners[6].y, 4);
    EXPECT_DOUBLE_EQ(corners[6].z, 6);
    EXPECT_DOUBLE_EQ(corners[3].x, 0);
    EXPECT_DOUBLE_EQ(corners[3].y, 4);
    EXPECT_DOUBLE_EQ(corners[5].z, 6);
}

namespace {

/// A sequence named \a strName with its window, and a palette on it; all gone with the object.
struct PaletteOnWindow {
    PaletteSequence owned;
    CHXSSequenceDataset* sequence = owned.get();
    CHXSSequenceWindow* window = owned.window;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    explicit PaletteOnWindow(const QString& strName) : owned(strName)
    {
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence);
        palette->onSequenceChanged(sequence);
    }
    ~PaletteOnWindow() { palette.reset(); }
    PaletteOnWindow(const PaletteOnWindow&) = delete;
    PaletteOnWindow& operator=(const PaletteOnWindow&) = delete;
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence); }
};

} // namespace

TEST(FiducialSearch, LoadIntoASequenceWindow_PlacesTheVolumeOnceAndReappliesAfterTheReset)
{
    QTemporaryDir dir;
    const QStringList files = writeWedgeSeries(dir, kNy);
    ASSERT_EQ(files.size(), kNy);
    PaletteOnWindow f(QStringLiteral("WEDGEWIN_SEQ"));
    CHXVolumeVizPalette& palette = *f.palette;
    {
        MessageCapture log;
        ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
        EXPECT_TRUE(log.has("Fiducial Registration: Fiducial slice detected at No. 5")) << log.all().toStdString();
    }
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(palette.controls(), nullptr);
    const SFiducialResults& r = palette.controls()->m_sFiducialResults;
    EXPECT_TRUE(r.m_bRegistered);
    EXPECT_FALSE(r.m_oMatrix.isIdentity());
    EXPECT_TRUE(node->getTransformation() == r.m_oMatrix);
    EXPECT_EQ(f.sequence->get3DSGManager()->getTransformedObjectName(), "GLVolume");

    // Register applies a stored placement again after the transform reset, which enables it;
    // the press searches no more.
    auto* button = palette.findChild<QToolButton*>("m_pFiducialRegistrationButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    palette.m_pTransformResetBtn->click();
    EXPECT_TRUE(node->getTransformation().isIdentity());
    EXPECT_TRUE(button->isEnabled());
    MessageCapture log;
    button->click();
    EXPECT_TRUE(node->getTransformation() == r.m_oMatrix);
    EXPECT_TRUE(log.startingWith("Fiducial Registration: Search from").isNull()) << log.all().toStdString();
}

TEST(FiducialSearch, SampleCTSeriesOnItsCarrier_PlacedByItsWedge)
{
    QTemporaryDir dir;
    const hxacqgen::CTSeriesSpec spec;
    ASSERT_EQ(hxacqgen::writeCTSeries(dir.filePath("CT1"), spec), hxacqgen::ctPictures(spec).nPictures);
    QStringList files;
    for (const QString& name : QDir(dir.filePath("CT1")).entryList({"*.dcm"}, QDir::Files, QDir::Name))
        files << dir.filePath("CT1/" + name);
    PaletteOnWindow f(QStringLiteral("CARRIER_SEQ"));
    MessageCapture log;
    ASSERT_TRUE(f.palette->onLoadVolumeData(files, -1, -1));
    // The carrier's lowest plane is the surface the wedge is found on.
    const int nPlane = hxacqgen::carrierPlanes(spec).first;
    EXPECT_TRUE(log.has(QStringLiteral("Fiducial Registration: Fiducial slice detected at No. %1").arg(nPlane)))
        << log.all().toStdString();
    EXPECT_FALSE(log.has("Fiducial Registration: Unable to identify the fiducial layer!"));
    const SFiducialResults& r = f.palette->controls()->m_sFiducialResults;
    ASSERT_TRUE(r.m_bRegistered);
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->getTransformation() == r.m_oMatrix);

    // The search on the node's voxels: the gap the generator drew, turned by nothing.
    const fiducial::SVolume v = volumeOf(node);
    const fiducial::SResult found = fiducial::search(v, fiducial::SCarrierDimensions());
    ASSERT_TRUE(found.bFound);
    EXPECT_EQ(found.nPlane, nPlane);
    EXPECT_NEAR(found.fAngle, 0.0, 0.01);
    const QPair<double, double> walls = hxacqgen::wedgeWalls(spec, v.ny / 2);
    EXPECT_NEAR(found.fGapWidth, (walls.second - walls.first) * spec.dPixel, 2 * spec.dPixel);
    EXPECT_TRUE(found.oMatrix == r.m_oMatrix);
}
