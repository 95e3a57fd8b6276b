// The analysis base against same-run baselines; the ratios are printed after the run.
// 1. Mapping: surface photon density from six 960 x 960 radiance images, two in each of three
//    views, onto a mesh of about 50,000 vertices, against the three views' height maps and visible
//    points alone (target 1.5x).
// 2. Applying a result: the source volume of 30 x 30 x 90 mm at 1 mm refined four times, smoothed
//    with a width of 5 and cut by the surface, against copying the refined voxels (target 12x).
// 3. The data preview rebuilt for eight 960 x 960 acquisitions (calibration, median filter of 9,
//    thresholds, a drawn mask), against calibrating the eight images alone (target 3x).

#include "HxBench.h"

#include "AnalysisDriver.h"
#include "AnalysisTestSupport.h"
#include "MeshFixtures.h"
#include "SequenceFixture.h"

#include "HXAcquisitionGenerator.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisData.h"
#include "hxanalysis/preview/AnalysisInterface.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hximage/CILImage.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// ---- 1. mapping ---------------------------------------------------------------------------------

constexpr long kMapSide = 960;

// All mapping views share this geometry and differ only in the angle, given in radians. The
// resolution equals the side of the images, so one view pixel corresponds to one image pixel.
IA3D::mesh_utils::viewinfo mapView(double dAngle)
{
    IA3D::mesh_utils::viewinfo v;
    v.orthographic = true;
    v.angle = dAngle;
    v.field_of_view = 136.0;
    v.camera_height = 1e7;
    v.resolution = kMapSide;
    return v;
}

// Straight on, then turned by 60 degrees to either side. The index ties things together: angle k
// belongs to images 2k and 2k + 1 and to viewMeshes[k].
const double kAngles[3] = {0.0, M_PI / 3.0, -M_PI / 3.0};

// Input shared by the two mapping benchmarks. The mesh in info stays unturned, because the mapping
// receives the angle with the view; only the copies in viewMeshes are turned.
struct MappingFixture {
    Recon3DInfo info;
    std::vector<std::unique_ptr<CILImage>> images;
    /// The mesh as each view sees it, for the baseline.
    std::vector<IA3D::mesh> viewMeshes;
    MappingFixture()
    {
        info.m_oMesh = meshfixtures::mouse(100000);
        info.m_fReflectionCoef = 0.493478f;
        for (int i = 0; i < 6; ++i) {
            auto p = std::make_unique<CILImage>();
            p->InitWithType(HXS_DT_FLOAT, kMapSide, kMapSide);
            auto* px = static_cast<float*>(p->get_data());
            for (long r = 0; r < kMapSide; ++r)
                for (long c = 0; c < kMapSide; ++c) {
                    const double dx = double(c - kMapSide / 2), dy = double(r - kMapSide / 2);
                    // A round spot centred on pixel (480, 480) that falls to 1/e at a distance of
                    // 200 pixels, as 200 * 200 = 40000. The factor i + 1 makes the images differ:
                    // the first peaks at 1e6, the sixth at 6e6.
                    px[r * kMapSide + c] = float((i + 1) * 1e6 * std::exp(-(dx * dx + dy * dy) / 40000.0));
                }
            images.push_back(std::move(p));
        }
        for (double a : kAngles) {
            IA3D::mesh m = info.m_oMesh;
            const IA3D::mesh_utils::viewinfo v = mapView(a);
            // Turning the mesh beforehand lets the baseline look at every copy with angle 0 and
            // keeps the transformation out of its timed loop. The copy for angle 0 is used as it
            // is.
            if (a != 0.0) {
                IA2D::matrix<double> t = v.getTransformation();
                m.flip_triangle_orientation();
                m.transform(t, false);
            }
            viewMeshes.push_back(std::move(m));
        }
    }
};

// Built on the first call and kept until the program ends, so the set-up is paid once, outside the
// timed loops, and not at all when neither mapping benchmark runs.
MappingFixture& mapping()
{
    static MappingFixture f;
    return f;
}

// One iteration covers all three views, as in BM_MapPhotonDensity, so the two times can be divided
// directly. The mesh_utils object is made inside the loop, and its construction counts as well.
void BM_HeightMapsBaseline(benchmark::State& state)
{
    MappingFixture& f = mapping();
    for (auto _ : state)
        for (IA3D::mesh& m : f.viewMeshes) {
            const IA3D::mesh_utils utils(m);
            const IA3D::mesh_utils::viewinfo v = mapView(0.0);
            const std::vector<std::vector<double>> map = utils.calculate_height_map(v);
            std::vector<uint64_t> visible = utils.get_visible_points(map, v);
            benchmark::DoNotOptimize(visible.data());
        }
}

void BM_MapPhotonDensity(benchmark::State& state)
{
    MappingFixture& f = mapping();
    const std::size_t n = f.info.m_oMesh.points.size();
    // One row for each of a view's two images, with one value per mesh vertex. The rows are
    // allocated before the loop and reused by all views and iterations, so allocating them is not
    // timed.
    std::vector<std::vector<float>> values(2, std::vector<float>(n, 0.0f));
    for (auto _ : state)
        for (int k = 0; k < 3; ++k) {
            // For k = 1 this picks images 2 and 3, the pair that belongs to the second angle.
            std::vector<CILImage*> images{f.images[size_t(2 * k)].get(), f.images[size_t(2 * k + 1)].get()};
            IA3D::mesh_utils::viewinfo v = mapView(kAngles[k]);
            // A refused mapping would return early and look fast, so it marks the run as failed.
            if (!GetReconInputFromData::mapPhotonDensitytoSurface(f.info, values, images, v, 0.0))
                state.SkipWithError("mapping refused");
            benchmark::DoNotOptimize(values[0].data());
        }
}

// ---- 2. applying a result -----------------------------------------------------------------------

struct ApplyFixture {
    C3DVolume source{QStringLiteral("source")};
    IA3D::mesh surface;
    IA3D::mesh_utils::viewinfo view;
    std::vector<C3DVolume::Voxel> refined;
    ApplyFixture()
    {
        // A source block of 30 x 90 x 30 mm at 1 mm, brightest at its centre, inside a body of
        // 30 x 60 x 30 mm half-axes.
        std::vector<C3DVolume::Voxel> voxels;
        long long id = 0;
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 90; ++y)
                for (int z = 0; z < 30; ++z) {
                    C3DVolume::Voxel v;
                    // Shifts the indices so that the block is centred on the origin: x and z run
                    // from -14.5 to 14.5, y from -44.5 to 44.5, 81,000 voxels in all.
                    v.x = float(x) - 14.5f;
                    v.y = float(y) - 44.5f;
                    v.z = float(z) - 14.5f;
                    // Squared distance scaled by the half sizes, 15 * 15 = 225 and 45 * 45 = 2025,
                    // so r2 is 1 where an axis meets the block's face. The intensity there is 1e6
                    // * exp(-2), about 135,000.
                    const double r2 = double(v.x * v.x + v.z * v.z) / 225.0 + double(v.y * v.y) / 2025.0;
                    v.intensity = float(1e6 * std::exp(-2.0 * r2));
                    v.id = id++;
                    voxels.push_back(v);
                }
        source.setVoxels(voxels, 1.0f);
        surface = meshfixtures::ellipsoid(30.0, 60.0, 30.0, 60, 120);
        view.orthographic = true;
        view.field_of_view = 136.0;
        view.camera_height = 1e7;
        view.resolution = 960;
        // The refinement works in place, so it is run on a copy; source must keep its 1 mm voxels
        // as the starting point of every timed run.
        C3DVolume once(source);
        analysistest::Driver().interpolateSourceVoxels(&once, surface, view, 0.25f);
        // Keeps the real output of the operation, so the baseline copies as many voxels as
        // BM_ApplySourceVolume produces with the same arguments.
        refined = once.voxels();
    }
};

// The first call also runs one complete refinement, which happens before the caller's timed loop
// starts.
ApplyFixture& applying()
{
    static ApplyFixture f;
    return f;
}

void BM_CopyRefinedVoxelsBaseline(benchmark::State& state)
{
    ApplyFixture& f = applying();
    for (auto _ : state) {
        std::vector<C3DVolume::Voxel> copy = f.refined;
        benchmark::DoNotOptimize(copy.data());
    }
    // Reported next to the time, so that a changed ratio can be checked against a changed number
    // of voxels.
    state.counters["voxels"] = double(f.refined.size());
}

void BM_ApplySourceVolume(benchmark::State& state)
{
    ApplyFixture& f = applying();
    analysistest::Driver driver;
    for (auto _ : state) {
        // Each iteration needs an unrefined volume, and copying it is not part of the measured
        // work. The volume is destroyed at the end of the loop body with the timer running, just
        // as the baseline's copy is.
        state.PauseTiming();
        C3DVolume volume(f.source);
        state.ResumeTiming();
        driver.interpolateSourceVoxels(&volume, f.surface, f.view, 0.25f);
        benchmark::DoNotOptimize(volume.getVoxelData());
    }
}

// ---- 3. the data preview ------------------------------------------------------------------------

struct PreviewFixture {
    // The order of the members matters: they are destroyed in reverse, so the preview goes before
    // the sequence window it was built on, and the temporary folder goes last, after the sequence
    // read from it.
    QTemporaryDir dir;
    hxtest::OpenedSequence opened;
    std::unique_ptr<CHXSAnalysisUserInterface> preview;
    // Stays false when the constructor returns early. Both preview benchmarks test it before they
    // touch preview, which is null in that case.
    bool ok = false;
    PreviewFixture()
    {
        QList<hxacqgen::AcquisitionSpec> specs;
        for (int i = 0; i < 8; ++i) {
            hxacqgen::AcquisitionSpec s;
            s.nSize = int(kMapSide);
            // The suffixes 10 to 17 give eight distinct click numbers of equal length.
            s.strClickNumber = QStringLiteral("ABC202503031405%1").arg(10 + i);
            specs << s;
        }
        const QString folder = hxacqgen::writeSequence(dir.path(), QStringLiteral("Preview"), specs);
        if (folder.isEmpty() || opened.open(folder + QLatin1Char('/')) != HXS_NO_PROBLEM)
            return;
        CHXSSequenceWindow* pWindow = opened.pWindow;
        preview = std::make_unique<CHXSAnalysisUserInterface>(pWindow, pWindow, nullptr, false, Qt::WindowFlags());
        preview->m_strSequenceId = opened.pSequence->getSequenceID();
        QMap<QString, ImageData> images;
        for (int i = 0; i < opened.pSequence->getDatasetCount(); ++i) {
            // The names "0" to "7" are also the map keys. QMap sorts them as text, which matches
            // the dataset order as long as they have one digit.
            const QString name = QString::number(i);
            images.insert(name, ImageData(QString(), name, 0, 0, 0, 0, opened.pSequence->getDataset(i), 10.0f, 0,
                                          QString()));
        }
        preview->setImageSelection(images, true);
        preview->m_pMedianFilterchkBox->setChecked(true);
        // A drawn mask: a disc over the middle of the images.
        if (ActiveImageview* pActive = preview->activeView()) {
            std::vector<unsigned char> mask(size_t(kMapSide * kMapSide), 0);
            for (long r = 0; r < kMapSide; ++r)
                for (long c = 0; c < kMapSide; ++c) {
                    const long dx = c - kMapSide / 2, dy = r - kMapSide / 2;
                    // The disc has a radius of 300 pixels around (480, 480) and covers about 31
                    // percent of the image. The comparison is strict: a pixel exactly 300 away
                    // stays 0.
                    mask[size_t(r * kMapSide + c)] = dx * dx + dy * dy < 300 * 300 ? 1 : 0;
                }
            // The view holds a plain pointer, so an earlier mask is deleted before it is replaced;
            // deleting null does nothing when none was drawn.
            delete pActive->m_pFreeDrawImage;
            pActive->m_pFreeDrawImage = new CILImage;
            pActive->m_pFreeDrawImage->initWithData(HXS_DT_UINT8, kMapSide, kMapSide, mask.data());
        }
        ok = opened.pSequence->getDatasetCount() == 8 && preview->activeView();
    }
};

// Made at first use and dropped before the application ends (it holds windows).
std::unique_ptr<PreviewFixture> g_pPreview;

// A fixture that failed to open is kept too, so both benchmarks see the same ok flag and the
// sequence is not written a second time.
PreviewFixture& previewing()
{
    if (!g_pPreview)
        g_pPreview = std::make_unique<PreviewFixture>();
    return *g_pPreview;
}

// Calibrates the eight images the preview is built from and nothing more, so the ratio shows what
// filter, thresholds and mask add.
void BM_CalibrateBaseline(benchmark::State& state)
{
    PreviewFixture& f = previewing();
    if (!f.ok) {
        state.SkipWithError("no preview sequence");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < 8; ++i) {
            // A new image for every call, so no iteration can reuse the pixels of the one before.
            CILImage image;
            if (f.opened.pSequence->getDataset(i)->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &image,
                                                                          QStringLiteral("3D Analysis")) != 0)
                state.SkipWithError("calibration failed");
            benchmark::DoNotOptimize(image.get_data());
        }
}

void BM_PreviewRebuild(benchmark::State& state)
{
    PreviewFixture& f = previewing();
    if (!f.ok) {
        state.SkipWithError("no preview sequence");
        return;
    }
    for (auto _ : state) {
        // The selection slot is called directly, without a change in the window, to start the
        // rebuild.
        f.preview->onWavelgSelectionChanged(f.opened.pWindow);
        benchmark::DoNotOptimize(f.preview->storedImages().size());
    }
    // Checked once after the loop, so it costs no measured time. It rejects a ratio from a rebuild
    // that skipped images or the filter; the filter size is looked up for the first dataset only.
    if (f.preview->storedImages().size() != 8 || f.preview->medianFilterSizes().value(previewClickNumber(f.opened.pSequence->getDataset(0))) != 9)
        state.SkipWithError("the preview did not hold eight filtered images");
}

// Each entry holds a name, the function, the name of its baseline and the target ratio; baselines
// have neither of the last two. The third field has to repeat the name of another entry exactly.
const hxbench::RatioEntry kEntries[] = {
    {"HeightMapsBaseline", BM_HeightMapsBaseline, nullptr, 0},
    {"MapPhotonDensity", BM_MapPhotonDensity, "HeightMapsBaseline", 1.5},
    {"CopyRefinedVoxelsBaseline", BM_CopyRefinedVoxelsBaseline, nullptr, 0},
    {"ApplySourceVolume", BM_ApplySourceVolume, "CopyRefinedVoxelsBaseline", 12.0},
    {"CalibrateBaseline", BM_CalibrateBaseline, nullptr, 0},
    {"PreviewRebuild", BM_PreviewRebuild, "CalibrateBaseline", 3.0},
};

} // namespace

// The application object must exist before any fixture creates a widget. Locals are destroyed in
// reverse order on return, so the preview is dropped by hand while the application is still alive.
int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QApplication app(argc, argv);
    analysistest::LogEntries log;
    const int nResult = hxbench::runRatioBenchmarks(kEntries, argc, argv);
    g_pPreview.reset();
    return nResult;
}
