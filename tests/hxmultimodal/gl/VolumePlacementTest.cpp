// Generated CT series of every orientation and patient position, a multi-frame file and a TIFF
// stack of the same pictures, loaded through the palette into a sequence window's scene: the
// node's voxels hold the subject where the readers place each kind. Cancel in the progress dialog
// of a second load leaves the first volume.

#include "LoadedPaletteFixture.h"

#include "HXCTSeriesGenerator.h"
#include "readers/VolumeQuantize.h"
#include "rendering/CGLVolume.h"

#include <gtest/gtest.h>

#include <QDir>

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
