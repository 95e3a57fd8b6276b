// The surface from photographs: silhouettes of a known ellipsoid carve the volume, the surface
// is polygonised and smoothed, and the height maps of the views at 0 and 180 degrees correct its
// top and bottom; the thread loads the result into a scene mesh.

#include "photo/CSLPhotoReconstruction.h"
#include "photo/IA2DErosion.h"
#include "photo/PhotoSurfRecon.h"
#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLModule.h"

#include "HXStructuredLightGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"

#include "hxcore/scene3d/C3DMesh.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A camera of 256 pixels over 60 mm at 400 mm from the turning axis; an ellipsoid of semi-axes
// 10 (x), 20 (y, along the axis) and 7 (z) on the axis.
constexpr int kSize = 256;
constexpr float kFov = 60.0f, kSensor = 2048 * 0.0135f, kAxis = 400.0f;
constexpr double kA = 10.0, kB = 20.0, kC = 7.0;
const int kCrop[4] = {0, kSize - 1, 0, kSize - 1};

/// The depth of the nearest surface point seen by stored pixel (row, column) of the view at
/// angle t (radians); false when the ray misses.
bool hit(double t, int row, int col, double& depth)
{
    const double g = double(kSensor) * kAxis / kFov, a = double(kSensor) / kSize, h = kSize / 2;
    const double al = (row + 0.5 - h + 1) * a / g, be = (col + 0.5 - h + 1) * a / g;
    const double s = std::sin(t), c = std::cos(t);
    // Every coordinate is p + q·d along the ray.
    const double p[3] = {c * al * kAxis, be * kAxis, -s * al * kAxis};
    const double q[3] = {s - c * al, -be, c + s * al};
    const double S[3] = {kA, kB, kC};
    double A2 = 0, B2 = 0, C2 = -1;
    for (int i = 0; i < 3; ++i) {
        A2 += q[i] * q[i] / (S[i] * S[i]);
        B2 += 2 * p[i] * q[i] / (S[i] * S[i]);
        C2 += p[i] * p[i] / (S[i] * S[i]);
    }
    const double disc = B2 * B2 - 4 * A2 * C2;
    if (disc < 0)
        return false;
    depth = (-B2 + std::sqrt(disc)) / (2 * A2);
    return true;
}

enum class Picture { Mask, Height };

/// The camera's picture (not mirrored) of the view at angleDeg: the silhouette or the heights.
std::unique_ptr<CILImage> picture(double angleDeg, Picture kind)
{
    std::vector<double> v(size_t(kSize) * kSize, 0.0);
    for (int r = 0; r < kSize; ++r)
        for (int col = 0; col < kSize; ++col) {
            double d = 0;
            if (hit(angleDeg * M_PI / 180, r, col, d))
                v[size_t(r) * kSize + size_t(kSize - 1 - col)] = kind == Picture::Mask ? 1.0 : d;
        }
    auto p = std::make_unique<CILImage>();
    EXPECT_TRUE(p->initWithData(HXS_DT_DOUBLE, kSize, kSize, v.data()));
    return p;
}

struct Photos {
    std::vector<std::unique_ptr<CILImage>> owned;
    std::vector<CILImage*> images;
    std::vector<int> skip;
    std::vector<float> angles;

    explicit Photos(std::vector<float> a, int nSkip = 0) : angles(std::move(a))
    {
        for (float deg : angles) {
            owned.push_back(picture(deg, Picture::Mask));
            images.push_back(owned.back().get());
            skip.push_back(nSkip);
        }
    }
};

} // namespace

TEST(PhotoSurface, Stages_OrderSkipsPairsAndShifts_KeptOrRefused)
{
    // A circular shift moves every pixel; one beyond the image changes nothing.
    std::vector<double> img = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PhotoSurfRecon::shiftvmatrix(img.data(), 3, 4, 1, -1);
    EXPECT_EQ(img, (std::vector<double>{10, 11, 12, 9, 2, 3, 4, 1, 6, 7, 8, 5}));
    testing::internal::CaptureStdout();
    PhotoSurfRecon::shiftvmatrix(img.data(), 3, 4, 5, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("shifting beyond memory access"), std::string::npos);
    EXPECT_EQ(img[0], 10.0);

    PhotoSurfRecon r;
    EXPECT_FALSE(r.Photo2Volume()); // no masks yet
    EXPECT_EQ(r.Reconstruction(nullptr), 0);
    ASSERT_TRUE(r.LoadParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    EXPECT_FALSE(r.LoadParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    EXPECT_EQ(r.nx, 60);
    EXPECT_EQ(r.ny, 60);
    EXPECT_EQ(r.nz, 51);
    // No opposite pair among 0, 120 and 240: every shift is 0 and the 120 and 240 views do not carve.
    Photos p({0.0f, 120.0f, 240.0f});
    ASSERT_TRUE(r.LoadPhotoMasks(p.images.data(), p.skip.data(), p.angles.data(), 3));
    EXPECT_FALSE(r.LoadPhotoMasks(p.images.data(), p.skip.data(), p.angles.data(), 3));
    for (const auto& s : r.shifts)
        EXPECT_EQ(s, std::make_pair(0, 0));
    EXPECT_EQ(r.skips, (std::vector<int>{0, 1, 1}));
    // One component is not enough: the reconstruction stops after smoothing.
    std::unique_ptr<CILImage> region = picture(0, Picture::Mask), height = picture(0, Picture::Height);
    CILImage* regions[1] = {region.get()};
    CILImage* heights[1] = {height.get()};
    EXPECT_FALSE(r.LoadSLComp(regions, heights, 1));
    EXPECT_EQ(r.Reconstruction(nullptr), 1);
    EXPECT_FALSE(r.vertices.empty());

    // Photographs of unequal size are refused and nothing is kept.
    PhotoSurfRecon u;
    ASSERT_TRUE(u.LoadParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    CILImage small;
    std::vector<double> pixels(16, 1.0);
    ASSERT_TRUE(small.initWithData(HXS_DT_DOUBLE, 4, 4, pixels.data()));
    CILImage* mixed[2] = {p.images[0], &small};
    const int skip[2] = {0, 0};
    const float angles[2] = {0.0f, 180.0f};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(u.LoadPhotoMasks(mixed, skip, angles, 2));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(u.masksLoaded);
    EXPECT_EQ(u.Reconstruction(nullptr), 0);
}

TEST(PhotoSurface, Erosion_ElementShapes_MinimumWhereTheReflectedElementIsSetAndTheMarginKept)
{
    // A 5 x 6 ramp (value 10 r + c) eroded by 3 x 3 elements: every inner element takes the
    // minimum over the element's set cells, reflected through the centre; the one-cell margin
    // keeps what the output held.
    IA2D::matrix<int> image(6, 5);
    for (size_t r = 0; r < 5; ++r)
        for (size_t c = 0; c < 6; ++c)
            image.at(r, c) = int(10 * r + c);
    auto element = [](std::initializer_list<int> v) {
        IA2D::matrix<int> m(3, 3);
        m.data.assign(v);
        return m;
    };
    const struct {
        const char* pszName;
        IA2D::matrix<int> oElement;
        int nAt22; // the eroded value at row 2, column 2
    } aCases[] = {
        {"box", element({1, 1, 1, 1, 1, 1, 1, 1, 1}), 11},
        {"cross", element({0, 1, 0, 1, 1, 1, 0, 1, 0}), 12},
        // Only the element's lower right corner: reflected, it reads the upper left neighbour.
        {"corner", element({0, 0, 0, 0, 0, 0, 0, 0, 1}), 11},
        // Only the upper left corner reads the lower right neighbour.
        {"opposite corner", element({1, 0, 0, 0, 0, 0, 0, 0, 0}), 33},
        {"empty", element({0, 0, 0, 0, 0, 0, 0, 0, 0}), INT_MAX},
    };
    for (const auto& c : aCases) {
        IA2D::matrix<int> out(6, 5, -7);
        IA2D::erosion(image, c.oElement, out);
        EXPECT_EQ(out.at(2, 2), c.nAt22) << c.pszName;
        EXPECT_EQ(IA2D::erosion_check(image, c.oElement, 2, 2), c.nAt22) << c.pszName;
        for (size_t r = 0; r < 5; ++r)
            for (size_t col = 0; col < 6; ++col)
                if (r == 0 || r == 4 || col == 0 || col == 5) {
                    EXPECT_EQ(out.at(r, col), -7) << c.pszName << " margin " << r << "," << col;
                }
    }
    // A binary region and a box of ones: 1 exactly where the whole window lies in the region.
    IA2D::matrix<int> region(7, 7);
    for (size_t r = 1; r < 6; ++r)
        for (size_t c = 1; c < 5; ++c)
            region.at(r, c) = 1;
    IA2D::matrix<int> eroded(7, 7);
    IA2D::erosion(region, IA2D::matrix<int>(3, 3, 1), eroded);
    for (size_t r = 1; r < 6; ++r)
        for (size_t c = 1; c < 6; ++c)
            EXPECT_EQ(eroded.at(r, c), (r >= 2 && r <= 4 && c >= 2 && c <= 3) ? 1 : 0) << r << "," << c;
}

TEST(PhotoSurface, Carving_EverySkippedOrOutside_WholeBoxOrCarvedAway)
{
    PhotoSurfRecon all;
    ASSERT_TRUE(all.LoadParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    Photos skipped({0.0f, 90.0f}, 1);
    ASSERT_TRUE(all.LoadPhotoMasks(skipped.images.data(), skipped.skip.data(), skipped.angles.data(), 2));
    ASSERT_TRUE(all.Photo2Volume());
    EXPECT_FALSE(all.Photo2Volume());
    long inside = 0;
    for (int v : all.volume)
        inside += v;
    EXPECT_EQ(inside, long(all.nx) * all.ny * all.nz);

    // One carving view at 0 degrees: the hull is the silhouette's prism; a voxel that projects
    // outside the picture (the box's corners) is carved away.
    PhotoSurfRecon one;
    ASSERT_TRUE(one.LoadParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    Photos front({0.0f});
    ASSERT_TRUE(one.LoadPhotoMasks(front.images.data(), front.skip.data(), front.angles.data(), 1));
    ASSERT_TRUE(one.Photo2Volume());
    const auto voxel = [&](int i, int j, int k) { return one.volume[(size_t(k) * one.ny + j) * one.nx + i]; };
    EXPECT_EQ(voxel(30, 30, 25), 1);  // the centre
    EXPECT_EQ(voxel(30, 30, 0), 1);   // straight below it, every depth
    EXPECT_EQ(voxel(30, 30, 50), 1);
    EXPECT_EQ(voxel(45, 30, 25), 0);  // x = 15 lies beside the silhouette
    EXPECT_EQ(voxel(0, 0, 50), 0);    // a corner outside the picture
}

TEST(PhotoSurface, Reconstruction_FourViewsAndTwoHeightMaps_SurfaceOnTheEllipsoid)
{
    PhotoSurfRecon r;
    ASSERT_TRUE(r.LoadParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    Photos p({0.0f, 90.0f, 180.0f, 270.0f});
    ASSERT_TRUE(r.LoadPhotoMasks(p.images.data(), p.skip.data(), p.angles.data(), 4));
    std::unique_ptr<CILImage> region0 = picture(0, Picture::Mask), height0 = picture(0, Picture::Height);
    std::unique_ptr<CILImage> region1 = picture(180, Picture::Mask), height1 = picture(180, Picture::Height);
    CILImage* regions[2] = {region0.get(), region1.get()};
    CILImage* heights[2] = {height0.get(), height1.get()};
    ASSERT_TRUE(r.LoadSLComp(regions, heights, 2));
    IA3D::mesh mesh;
    ASSERT_EQ(r.Reconstruction(&mesh), 2);
    ASSERT_GT(mesh.points.size(), 200u);
    ASSERT_GT(mesh.triangles.size(), 200u);
    // Every vertex lies in the hull of the silhouettes. The measured top and bottom take the
    // ellipsoid's shape from the height maps; each side keeps one offset, the mean carved-minus-
    // measured difference along its ridge (a voxel body shifted and smoothed), under a voxel.
    std::vector<double> top, bottom;
    for (const auto& v : mesh.points) {
        EXPECT_LE((v.x / kA) * (v.x / kA) + (v.y / kB) * (v.y / kB), 1.25) << v.x << " " << v.y << " " << v.z;
        const double inner = 1 - (v.x / kA) * (v.x / kA) - (v.y / kB) * (v.y / kB);
        if (std::fabs(v.x) < 5 && std::fabs(v.y) < 10 && inner > 0)
            (v.z > 0 ? top : bottom).push_back(std::fabs(v.z) - kC * std::sqrt(inner));
    }
    for (std::vector<double>* side : {&top, &bottom}) {
        ASSERT_GT(side->size(), 50u);
        double mean = 0;
        for (double e : *side)
            mean += e;
        mean /= double(side->size());
        EXPECT_LE(std::fabs(mean), 1.0);
        std::vector<double> residual;
        for (double e : *side)
            residual.push_back(std::fabs(e - mean));
        std::sort(residual.begin(), residual.end());
        EXPECT_LE(residual[residual.size() * 9 / 10], 0.25);
    }
}

TEST(PhotoSurface, Thread_SettersAndRun_LoadTheSurfaceIntoTheSceneMesh)
{
    CSLPhotoReconstruction thread;
    EXPECT_FALSE(thread.setInputData({}, nullptr));
    EXPECT_FALSE(thread.setInputData({nullptr}, nullptr));
    ASSERT_TRUE(thread.setInputParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    EXPECT_FALSE(thread.setInputParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    Photos p({0.0f, 90.0f, 180.0f, 270.0f});
    QList<CILImage*> images(p.images.begin(), p.images.end());
    ASSERT_TRUE(thread.setPhotoMasks(images, p.skip.data(), p.angles.data(), 4));
    C3DMesh target(QStringLiteral("Photo Surface"));
    thread.setTargetMesh(&target);
    thread.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(thread, QStringLiteral("Test: the worker"), 120000));
    // Without height maps the reconstruction gives no output mesh: nothing to load, logged.
    EXPECT_FALSE(thread.result());
    EXPECT_EQ(target.getNumOfVertices(), 0u);

    CSLPhotoReconstruction full;
    ASSERT_TRUE(full.setInputParams(kCrop, kSize, kSensor, kAxis, kFov, 1.0f));
    Photos q({0.0f, 90.0f, 180.0f, 270.0f});
    QList<CILImage*> more(q.images.begin(), q.images.end());
    ASSERT_TRUE(full.setPhotoMasks(more, q.skip.data(), q.angles.data(), 4));
    std::unique_ptr<CILImage> region0 = picture(0, Picture::Mask), height0 = picture(0, Picture::Height);
    std::unique_ptr<CILImage> region1 = picture(180, Picture::Mask), height1 = picture(180, Picture::Height);
    ASSERT_TRUE(full.setSLComp({region0.get(), region1.get()}, {height0.get(), height1.get()}, 2));
    full.setTargetMesh(&target);
    full.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(full, QStringLiteral("Test: the worker"), 120000));
    EXPECT_TRUE(full.result());
    EXPECT_GT(target.getNumOfVertices(), 200u);
}

TEST(PhotoSurface, SetInputData_AnalysedViewModules_MasksAndDiscardFlagsGatheredMapsOfAnotherSizeRefused)
{
    // Two analysed views of the generated dome (both at 0 degrees): each gives its photo mask and
    // the second is marked discarded. Both offer their quality and height maps, but these cover
    // the whole view while the masks cover the crop: maps of another size are refused, and the
    // reconstruction stays with the carved hull.
    QTemporaryDir dir;
    const hxacqgen::StructuredLightSpec spec;
    const QString folder = hxacqgen::writeStructuredLightAcquisition(dir.path(), spec);
    ASSERT_FALSE(folder.isEmpty());
    std::vector<std::unique_ptr<CHXSDataset>> datasets;
    std::vector<std::unique_ptr<CSLModule>> modules;
    QList<CSLModule*> list;
    for (int k = 0; k < 2; ++k) {
        datasets.push_back(std::make_unique<CHXSDataset>());
        ASSERT_EQ(datasets.back()->loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false),
                  HXS_NO_PROBLEM);
        modules.push_back(std::make_unique<CSLModule>());
        SSLAParamsTabData params;
        params.nMeshStep = 0;
        params.nSurfaceType = 0;
        modules.back()->setSLAParams(params);
        ASSERT_TRUE(modules.back()->loadData(datasets.back().get(), true));
        modules.back()->start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(*modules.back(), QStringLiteral("Test: the worker"), 120000));
        ASSERT_TRUE(modules.back()->analysisSucceeded());
        list.append(modules.back().get());
    }
    modules[1]->composite()->setDiscard(true);

    CSLPhotoReconstruction missing;
    EXPECT_FALSE(missing.setInputData({list[0], nullptr}, nullptr)); // every module must exist

    CSLPhotoReconstruction thread;
    C3DMesh target(QStringLiteral("Photo Surface"));
    ASSERT_TRUE(thread.setInputData(list, &target));
    EXPECT_FALSE(thread.setInputData(list, &target)); // the parameters load once
    EXPECT_EQ(thread.viewCount(), 2);
    EXPECT_EQ(thread.viewAngles(), (std::vector<float>{0.0f, 0.0f}));
    const PhotoSurfRecon& r = thread.reconstruction();
    EXPECT_TRUE(r.masksLoaded);
    EXPECT_EQ(r.photographs, 2);
    EXPECT_EQ(r.skips, (std::vector<int>{0, 1}));
    EXPECT_EQ(r.rows, int(modules[0]->composite()->getMaskImage()->getHeight()));
    EXPECT_NE(r.rows, int(modules[0]->analysis()->heightMap()->getHeight()));
    EXPECT_FALSE(r.componentsLoaded);
    int crop[4] = {0, 0, 0, 0};
    modules[0]->getCrop(crop);
    EXPECT_EQ(r.c0, crop[0]);
    EXPECT_EQ(r.c1, crop[1]);
    EXPECT_FLOAT_EQ(r.fieldOfView, float(modules[0]->fieldOfView()));
    EXPECT_FLOAT_EQ(r.sensorWidth, float(modules[0]->ccdPixels() * 0.0135));
    EXPECT_FLOAT_EQ(r.axisDistance, float(modules[0]->focusLength()));
    thread.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(thread, QStringLiteral("Test: the worker"), 120000));
    EXPECT_FALSE(thread.result()); // carved and smoothed only: no mesh handed over
    EXPECT_FALSE(thread.reconstruction().vertices.empty());
}
