// Generated CT series of every orientation and patient position, a multi-frame file and a TIFF
// stack of the same pictures, loaded through the palette into a sequence window's scene: the
// node's voxels hold the subject where the readers place each kind. Cancel in the progress dialog
// of a second load leaves the first volume. In a sequence of acquisitions the placement by the
// carrier's wedge crops the carrier away and shows the whole phantom.

#include "LoadedPaletteFixture.h"
#include "SceneViewPictures.h"

#include "HXCTSeriesGenerator.h"
#include "readers/VolumeQuantize.h"
#include "rendering/CGLVolume.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace volumefixtures;

namespace {

/// A palette on a sequence with a window, nothing loaded yet.
struct EmptyPalette {
    QTemporaryDir seqFolder;
    std::unique_ptr<PaletteSequence> owned;
    std::unique_ptr<CHXSSequenceDataset>& sequence;
    CHXSSequenceWindow*& window;
    std::unique_ptr<CHXVolumeVizPalette> palette;

    explicit EmptyPalette(const QString& strName)
        : owned(std::make_unique<PaletteSequence>(strName, seqFolder.path() + QLatin1Char('/'))),
          sequence(owned->sequence), window(owned->window)
    {
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence.get());
        palette->onSequenceChanged(sequence.get());
    }
    ~EmptyPalette()
    {
        palette.reset();
        owned.reset();
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence.get()); }
};

/// The subject: 40 voxels of 1 mm along x and y, 20 upwards, on its carrier.
hxacqgen::CTSeriesSpec subject()
{
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 40;
    spec.nSlices = 20;
    spec.dPixel = 1.0;
    spec.dSpacing = 1.0;
    return spec;
}

QStringList filesOf(const QString& folder)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

using Place = std::function<void(int&, int&, int&)>;

/// The voxels of \a node that differ from the subject's voxel as \a place maps (x, y, z) onto it,
/// quantised over the node's range with the stored values offset by \a nBias; -1 for a block of
/// another size.
int misplaced(CGLVolume* node, const hxacqgen::CTSeriesSpec& spec, int nBias, const Place& place)
{
    if (!node || node->getWidth() != spec.nSize || node->getHeight() != spec.nSize || node->getDepth() != spec.nSlices)
        return -1;
    const unsigned char* voxels = node->getVolumeData();
    int nWrong = 0;
    for (int z = 0; z < spec.nSlices; ++z)
        for (int y = 0; y < spec.nSize; ++y)
            for (int x = 0; x < spec.nSize; ++x) {
                int sx = x, sy = y, sz = z;
                place(sx, sy, sz);
                const int expected = quantizeValue(hxacqgen::subjectValue(spec, sx, sy, sz) + nBias,
                                                   double(node->getValueMin()), double(node->getValueMax()));
                nWrong += voxels[size_t(x) + size_t(y) * spec.nSize + size_t(z) * spec.nSize * spec.nSize] != expected;
            }
    return nWrong;
}

} // namespace

TEST(VolumePlacement, PaletteLoad_EveryOrientationPositionAndKind_TheSubjectWhereItsReaderPlacesIt)
{
    // Every orientation gives the subject back as it is: the carrier in the lowest planes, the
    // wedge along y. Feet first the scanner saw the subject turned round; the volume shows it head
    // first, the same block. The TIFF stack of the axial pictures gives the same block as their
    // series.
    const Place same = [](int&, int&, int&) {};
    enum Kind { Series, Shuffled, MultiFrame, Tiff };
    const struct {
        const char* name;
        hxacqgen::CTOrientation orientation;
        const char* position;
        Kind kind;
        Place place;
    } cases[] = {
        {"axial series", hxacqgen::CTOrientation::Axial, "HFS", Series, same},
        {"axial series, shuffled", hxacqgen::CTOrientation::Axial, "HFS", Shuffled, same},
        {"axial series, feet first", hxacqgen::CTOrientation::Axial, "FFS", Shuffled, same},
        {"sagittal series", hxacqgen::CTOrientation::Sagittal, "HFS", Shuffled, same},
        {"sagittal series, feet first", hxacqgen::CTOrientation::Sagittal, "FFS", Series, same},
        {"coronal series", hxacqgen::CTOrientation::Coronal, "HFS", Series, same},
        {"coronal series, feet first", hxacqgen::CTOrientation::Coronal, "FFP", Shuffled, same},
        {"axial multi-frame file", hxacqgen::CTOrientation::Axial, "HFS", MultiFrame, same},
        {"axial multi-frame file, feet first", hxacqgen::CTOrientation::Axial, "FFS", MultiFrame, same},
        {"sagittal multi-frame file", hxacqgen::CTOrientation::Sagittal, "HFS", MultiFrame, same},
        {"coronal multi-frame file", hxacqgen::CTOrientation::Coronal, "HFS", MultiFrame, same},
        {"TIFF stack of the axial pictures", hxacqgen::CTOrientation::Axial, "HFS", Tiff, same},
    };
    QTemporaryDir data;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hxacqgen::CTSeriesSpec spec = subject();
        spec.eOrientation = c.orientation;
        spec.strPatientPosition = QLatin1String(c.position);
        spec.bShuffled = c.kind == Shuffled;
        const QString folder = data.filePath(QString("v%1").arg(n++));
        QStringList files;
        if (c.kind == MultiFrame) {
            ASSERT_TRUE(hxacqgen::writeCTMultiFrame(folder + "/CT.dcm", spec));
            files << folder + "/CT.dcm";
        } else if (c.kind == Tiff) {
            ASSERT_EQ(hxacqgen::writeCTTiffStack(folder, spec), spec.nSize);
            files = filesOf(folder);
        } else {
            ASSERT_EQ(hxacqgen::writeCTSeries(folder, spec), hxacqgen::ctPictures(spec).nPictures);
            files = filesOf(folder);
        }
        EmptyPalette f(QString("PLACE%1_SEQ").arg(n));
        ASSERT_TRUE(f.palette->onLoadVolumeData(files, -1, -1));
        // DICOM stores Hounsfield units + 1024 as signed values, read biased by 32768; the TIFF
        // files hold them unsigned.
        EXPECT_EQ(misplaced(f.node(), spec, c.kind == Tiff ? 1024 : 1024 + 32768, c.place), 0);
        // One millimetre voxels along every axis of the node.
        const Coord3d spacing = f.node()->getThickness();
        EXPECT_NEAR(spacing.x, 1.0, 1e-6);
        EXPECT_NEAR(spacing.y, 1.0, 1e-6);
        EXPECT_NEAR(spacing.z, 1.0, 1e-6);
    }
}

TEST(VolumePlacement, CancelInTheProgressDialog_ThePreviousVolumeStays)
{
    QTemporaryDir data;
    hxacqgen::CTSeriesSpec first = subject();
    ASSERT_EQ(hxacqgen::writeCTSeries(data.filePath("first"), first), first.nSize);
    hxacqgen::CTSeriesSpec second = subject();
    second.eOrientation = hxacqgen::CTOrientation::Coronal;
    second.nSize = 60;
    ASSERT_EQ(hxacqgen::writeCTSeries(data.filePath("second"), second), second.nSlices);
    ASSERT_TRUE(hxacqgen::writeCTMultiFrame(data.filePath("third/CT.dcm"), second));

    EmptyPalette f(QStringLiteral("CANCEL_SEQ"));
    ASSERT_TRUE(f.palette->onLoadVolumeData(filesOf(data.filePath("first")), -1, -1));
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    const std::vector<unsigned char> before(node->getVolumeData(),
                                            node->getVolumeData() + size_t(40) * 40 * 20);
    const QStringList loaded = f.palette->controls()->m_oFileList;

    // Cancel while the second series is scanned, while its voxels are written, and while the
    // multi-frame file is validated.
    const struct {
        const char* name;
        QStringList files;
        int steps;
    } cases[] = {{"series, scanning", filesOf(data.filePath("second")), 3},
                 {"series, loading", filesOf(data.filePath("second")), 25},
                 {"multi-frame file", {data.filePath("third/CT.dcm")}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressCanceller canceller(c.steps);
        EXPECT_FALSE(f.palette->onLoadVolumeData(c.files, -1, -1));
        EXPECT_TRUE(canceller.cancelled);
        ASSERT_EQ(f.node(), node);
        EXPECT_EQ(node->getWidth(), 40);
        EXPECT_EQ(node->getHeight(), 40);
        EXPECT_EQ(node->getDepth(), 20);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), node->getVolumeData()));
        EXPECT_EQ(f.palette->controls()->m_oFileList, loaded);
    }
}

namespace {

/// Whether two colours differ by more than two levels in a channel: a crop plane through a slice
/// splits its polygon, whose interpolation then rounds a level apart here and there.
bool distinct(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 || std::abs(qBlue(a) - qBlue(b)) > 2;
}

/// The pixels in which \a a differs from \a b where \a c does not: what \a a changes in \a b
/// beyond what \a c changes. Every pixel of a picture that is missing or of another size counts.
int differingBeyond(const std::vector<QImage>& a, const std::vector<QImage>& b, const std::vector<QImage>& c)
{
    int n = 0;
    for (size_t k = 0; k < std::max({a.size(), b.size(), c.size()}); ++k) {
        const QImage p = k < a.size() ? a[k] : QImage(), q = k < b.size() ? b[k] : QImage(),
                     r = k < c.size() ? c[k] : QImage();
        if (p.isNull() || p.size() != q.size() || r.size() != q.size()) {
            n += std::max(p.width() * p.height(), q.width() * q.height()) + 1;
            continue;
        }
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                n += distinct(p.pixel(x, y), q.pixel(x, y)) && !distinct(r.pixel(x, y), q.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

} // namespace

// Loaded into a sequence of acquisitions (not a 3D-scene sequence), the sample series places
// itself by the carrier's wedge, and the crop box that comes with the placement cuts the carrier
// away: its x faces lie at the carrier's inner walls, the plate below the phantom is cut, and no
// voxel of the phantom between the walls is; the 3D view and the slice views lose only what the
// voxels cut draw. The box, which lies in the volume's own coordinates, was once measured against
// the volume as already placed, so that the planes kept the plate and cut the top 7 mm of the
// phantom off.
TEST(VolumePlacement, CarrierWedge_TheCropBoxCutsTheCarrierAwayAndTheWholePhantomShows)
{
    const hxacqgen::CTSeriesSpec spec;
    QTemporaryDir data;
    const QStringList files = writeSampleCTSeries(data.filePath(QStringLiteral("CT1")));
    ASSERT_FALSE(files.isEmpty());
    EmptyPalette f(QStringLiteral("WEDGE20250101_SEQ"));
    MessageCapture log;
    ASSERT_TRUE(f.palette->onLoadVolumeData(files, -1, -1));
    ASSERT_TRUE(log.has(QStringLiteral("Fiducial Registration: Fiducial slice detected at No. %1")
                            .arg(hxacqgen::carrierPlanes(spec).first)))
        << log.all().toStdString();
    f.window->resize(600, 500);
    f.window->show();
    f.window->show3DView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window, 5000));
    CGLVolume* node = f.node();
    ASSERT_EQ(node->getWidth(), spec.nSize);
    ASSERT_EQ(node->getDepth(), spec.nSlices);
    EXPECT_TRUE(node->isCroppingEnabled());

    // The x faces: the carrier's inner walls, half its inner width (of the carrier's default
    // dimensions) to each side of the wedge, which the series centres on the volume; within the
    // millimetre the wedge is found to.
    const double* xMin = node->m_dCropPlaneEquations[2];
    const double* xMax = node->m_dCropPlaneEquations[3];
    ASSERT_GT(xMin[0], 0.0);
    ASSERT_LT(xMax[0], 0.0);
    const double dInner = 62.23 / 2 - 5.58 - 0.5;
    EXPECT_NEAR(-xMin[3] / xMin[0], -dInner, 1.0);
    EXPECT_NEAR(-xMax[3] / xMax[0], dInner, 1.0);

    // Each voxel of the subject against the node's planes, at its centre in the node's own
    // coordinates; air is left out. The plate is every voxel below the carrier's top plane.
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    const Coord3d step = node->getThickness();
    const int nPlateTop = hxacqgen::carrierPlanes(spec).second;
    const auto kept = [](const double* plane, double x, double y, double z) {
        return plane[0] * x + plane[1] * y + plane[2] * z + plane[3] >= 0.0;
    };
    const size_t nPlane = size_t(spec.nSize) * size_t(spec.nSize);
    // The voxels whose drawing the crop may take: the plate, and the phantom beyond the walls or
    // within a voxel of them, whose colour the texture's interpolation carries across the face.
    std::vector<size_t> cut;
    int nPhantom = 0, nPhantomCut = 0, nPlate = 0, nPlateKept = 0;
    for (int z = 0; z < spec.nSlices; ++z)
        for (int y = 0; y < spec.nSize; ++y)
            for (int x = 0; x < spec.nSize; ++x) {
                if (hxacqgen::subjectValue(spec, x, y, z) <= -500)
                    continue;
                const double px = lo.x + (x + 0.5) * step.x, py = lo.y + (y + 0.5) * step.y,
                             pz = lo.z + (z + 0.5) * step.z;
                bool bKept = true;
                for (const double* plane : node->m_dCropPlaneEquations)
                    bKept = bKept && kept(plane, px, py, pz);
                const size_t index = size_t(x) + size_t(y) * size_t(spec.nSize) + size_t(z) * nPlane;
                if (z < nPlateTop) {
                    ++nPlate;
                    nPlateKept += bKept ? 1 : 0;
                    cut.push_back(index);
                    continue;
                }
                if (kept(xMin, px, py, pz) && kept(xMax, px, py, pz)) {
                    ++nPhantom;
                    nPhantomCut += bKept ? 0 : 1;
                }
                if (!kept(xMin, px - step.x, py, pz) || !kept(xMax, px + step.x, py, pz))
                    cut.push_back(index);
            }
    ASSERT_GT(nPhantom, 0);
    ASSERT_GT(nPlate, 0);
    EXPECT_EQ(nPhantomCut, 0) << "voxels of the phantom between the walls cut away, of " << nPhantom;
    EXPECT_EQ(nPlateKept, 0) << "voxels of the carrier plate shown, of " << nPlate;

    // The views as loaded, with the crop off, and with the crop off and the voxels the crop may
    // take made air: the crop changes the slice views only where those voxels draw. The volume
    // rendering of the 3D view, whose many slice polygons the clip planes split, may differ in a
    // few pixels beside that; cutting the phantom's top changed over 20,000 of them.
    const std::vector<QImage> cropped = slicePictures(f.window, node);
    const QImage cropped3D = scenePicture(f.window);
    node->setEnableObjectCropping(false);
    const std::vector<QImage> whole = slicePictures(f.window, node);
    const QImage whole3D = scenePicture(f.window);
    ASSERT_LE(hxacqgen::subjectValue(spec, 0, 0, 0), -500);
    unsigned char* voxels = node->getVolumeData();
    const unsigned char air = voxels[0];
    for (size_t i : cut)
        voxels[i] = air;
    node->m_bVolumeTextureChanged = true;
    const std::vector<QImage> withoutCut = slicePictures(f.window, node);
    const QImage withoutCut3D = scenePicture(f.window);
    EXPECT_GT(differingPixels(cropped, whole), 0) << "the slice views show the carrier";
    EXPECT_EQ(differingBeyond(cropped, whole, withoutCut), 0) << "pixels of the phantom cut away";
    const int nCarrier3D = differingPixels({cropped3D}, {whole3D});
    EXPECT_GT(nCarrier3D, 1000) << "the 3D view shows the carrier";
    EXPECT_LT(differingBeyond({cropped3D}, {whole3D}, {withoutCut3D}), nCarrier3D / 100)
        << "pixels of the phantom cut away in the 3D view";
}
