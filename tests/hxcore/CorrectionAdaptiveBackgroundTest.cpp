// Adaptive fluorescent background: a minimum-curvature surface fitted outside the photo mask.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include "hxcore/numeric/vtnt_matrix.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corrtest;

namespace {

constexpr long W = 128; // grid step 10 (128 / 120 = 1)
constexpr long H = 96;

// The values are whole numbers from 400 at (0, 0) to 939 at (127, 95), so adaptiveDataset can
// convert the scene to 16 bits without loss, even with the subject's 5000 on top.
double plane(long x, long y)
{
    return 400.0 + 2.0 * x + 3.0 * y;
}

/// The plane, plus a bright subject in a disc of radius 20 around (64, 48), plus a small
/// deterministic ripple when \a noise is set.
CILImage fluorescence(bool noise)
{
    CILImage image;
    EXPECT_TRUE(image.InitWithType(HXS_DT_FLOAT, W, H));
    for (long y = 0; y < H; ++y) {
        for (long x = 0; x < W; ++x) {
            double v = plane(x, y) + (noise ? 0.5 * std::sin(1.7 * x + 2.3 * y) : 0.0);
            if ((x - 64) * (x - 64) + (y - 48) * (y - 48) < 400)
                v += 5000.0;
            // setValue takes the row first, while at() takes the column first; swapping them would
            // transpose the scene.
            image.setValue(y, x, v);
        }
    }
    image.RefreshImageStats();
    return image;
}

/// An 8-bit photo mask (at twice the image's size, like a photograph) of a disc of radius \a r.
CILImage photoMask(double r)
{
    CILImage mask;
    EXPECT_TRUE(mask.InitWithType(HXS_DT_UINT8, 2 * W, 2 * H));
    // Each image pixel is two mask pixels wide, so the centre (64, 48) becomes (128, 96) and the
    // squared radius grows fourfold: r = 24 gives 48 * 48 = 2304. With r = 1000 even the corners,
    // at a squared distance of at most 25600, lie inside.
    for (long y = 0; y < 2 * H; ++y)
        for (long x = 0; x < 2 * W; ++x)
            mask.setValue(y, x, (x - 128.0) * (x - 128.0) + (y - 96.0) * (y - 96.0) < 4 * r * r ? 1.0 : 0.0);
    return mask;
}

// Gives the dataset the scene without ripple. The tests pass a separate float image to
// applyAdaptiveFLBkgSubtraction, so the ripple is in that image only.
std::unique_ptr<CHXSDataset> adaptiveDataset(AcquisitionFolder& folder)
{
    CILImage lumin = fluorescence(false);
    lumin.ChangeType(HXS_DT_UINT16);
    folder.image(HXS_IMAGE_LUMINESCENT, lumin, {"Binning Factor=1", "Image Subtype=fluorescent"});
    return folder.load();
}

} // namespace

TEST(AdaptiveBackground, PlaneOutsideMask_SurfaceIsThePlane)
{
    struct Case {
        const char* name;
        bool noise;
        double tolerance;
    };
    // Through samples of an exact plane the minimum-curvature surface is that plane; with a ripple of
    // +-0.5 it stays within the ripple.
    const Case cases[] = {{"exact plane", false, 1e-6}, {"plane with a ripple", true, 0.6}};
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = adaptiveDataset(folder);
        // The mask is 4 pixels wider than the subject's radius of 20. A 5 x 5 mean reaches at most
        // 2.83 pixels along its diagonal, so no background sample picks up the bright disc.
        const CILImage mask = photoMask(24);
        dataset->setSpUnmixPhotoMask(&mask);
        CILImage image = fluorescence(c.noise);
        ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &image), 0) << c.name;
        const CILImage* surface = dataset->getAdaptiveFLBkgImage();
        ASSERT_NE(surface, nullptr) << c.name;
        EXPECT_TRUE(dataset->isModified()) << c.name;
        // The points include the four corners, positions off the grid such as (33, 17), and (64,
        // 48) in the middle of the masked disc, where the surface has no samples and must bridge
        // the hole.
        for (long y : {0L, 17L, 48L, 95L}) {
            for (long x : {0L, 33L, 64L, 127L}) {
                EXPECT_NEAR(at(*surface, x, y), plane(x, y), c.tolerance) << c.name << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(image.getDataType(), HXS_DT_FLOAT);
        // The plane is 672 at (64, 48), so 5672 falls to 5000, and 680 at (5, 90), which falls to
        // 0. The ripple of up to 0.5 remains in the image and the surface may be off by its own
        // tolerance, hence the sum of both bounds.
        EXPECT_NEAR(at(image, 64, 48), 5000.0, c.tolerance + 0.6) << c.name; // the subject stays
        EXPECT_NEAR(at(image, 5, 90), 0.0, c.tolerance + 0.6) << c.name;     // the background goes
    }
}

TEST(AdaptiveBackground, SecondRun_StoredBackgroundWithoutNewFit)
{
    AcquisitionFolder folder;
    auto dataset = adaptiveDataset(folder);
    const CILImage mask = photoMask(24);
    dataset->setSpUnmixPhotoMask(&mask);
    CILImage first = fluorescence(false);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &first), 0);
    // A mask over everything would leave no samples: only a new fit would notice.
    const CILImage everything = photoMask(1000);
    // Setting another mask does not discard the surface stored by the first run. A fit with this
    // mask would end with status 84, as the failures table shows.
    dataset->setSpUnmixPhotoMask(&everything);
    CILImage second = fluorescence(false);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &second), 0);
    EXPECT_NEAR(at(second, 64, 48), 5000.0, 1e-3);
    EXPECT_NEAR(at(second, 120, 5), 0.0, 1e-3);
}

TEST(AdaptiveBackground, Failures_Table_StatusAndState)
{
    struct Case {
        const char* name;
        double maskRadius; // < 0: no mask
        bool savedSection;
        int status;
        // Whether the dataset still holds a mask after the call. In the first row a mask is set
        // and must be gone once the fit has failed.
        bool maskKept;
    };
    const Case cases[] = {
        {"mask over the whole image: no background samples", 1000, false, 84, false},
        {"no mask and no saved background", -1, false, 45, false},
        {"saved background named but its file is missing", -1, true, 2, false},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = adaptiveDataset(folder);
        if (c.savedSection)
            dataset->getAnalyzedClickInfo()->addSection(new CPLSection(
                QStringLiteral("Adaptive Fluorescent Bkg Image"), QStringLiteral("FluorescentAdptBkg.TIF")));
        // The radius is squared, so -1 still draws a small disc; the sign test below is what keeps
        // that mask out of the dataset.
        const CILImage mask = photoMask(c.maskRadius);
        if (c.maskRadius >= 0)
            dataset->setSpUnmixPhotoMask(&mask);
        CILImage image = fluorescence(false);
        const CILImage original(image);
        EXPECT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &image), c.status) << c.name;
        EXPECT_FLOAT_EQ(at(image, 10, 10), at(original, 10, 10)) << c.name;
        EXPECT_EQ(dataset->getSpUnmixPhotoMask() != nullptr, c.maskKept) << c.name;
        EXPECT_EQ(dataset->getAdaptiveFLBkgImage(), nullptr) << c.name;
        if (c.savedSection) {
            // The failed read also removes the section, so the record no longer names a file that
            // cannot be loaded.
            EXPECT_FALSE(dataset->getAnalyzedClickInfo()->isSectionPresent(QStringLiteral("Adaptive Fluorescent Bkg Image")))
                << c.name;
        }
    }
}

// No mask is set, which without a saved background gives status 45, so success here means that the
// file served as the surface. At (3, 4) the plane is 418 and 318 remains.
TEST(AdaptiveBackground, SavedFile_SubtractedAsStored)
{
    AcquisitionFolder folder;
    CILImage saved = filledImage(HXS_DT_FLOAT, W, H, 100.0);
    folder.file(QStringLiteral("FluorescentAdptBkg.TIF"), saved);
    auto dataset = adaptiveDataset(folder);
    dataset->getAnalyzedClickInfo()->addSection(
        new CPLSection(QStringLiteral("Adaptive Fluorescent Bkg Image"), QStringLiteral("FluorescentAdptBkg.TIF")));
    CILImage image = fluorescence(false);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &image), 0);
    EXPECT_NEAR(at(image, 3, 4), plane(3, 4) - 100.0, 1e-3);
    EXPECT_EQ(dataset->getAdaptiveFLBkgImage(), nullptr); // named by the record: not stored again
}

namespace {

/// The adaptive background of \a image outside \a mask (both w x h) computed the plain way: samples
/// on the grid of step E = 10 (the 5 x 5 mean, the pixel itself near the border) where the mask
/// dilated by 5 x 5 is 0, the thin-plate spline through them solved directly and summed term by
/// term at every pixel.
std::vector<double> plainAdaptiveSurface(const CILImage& image, const CILImage& mask, long w, long h)
{
    const long E = 10, half = E / 2;
    std::vector<long> rows, cols;
    // The loop stops at the last multiple of 10 and the border line is added after it: h = 120
    // gives 0 to 110 and then 119, 13 rows; w = 150 gives 16 columns. Neither h - 1 nor w - 1 may
    // be a multiple of 10, or the border line would be listed twice and equal samples would make
    // the system singular.
    for (long y = 0; y <= ((h - 1) / E) * E; y += E)
        rows.push_back(y);
    rows.push_back(h - 1);
    for (long x = 0; x <= ((w - 1) / E) * E; x += E)
        cols.push_back(x);
    cols.push_back(w - 1);
    struct Sample {
        long x, y;
        double z;
    };
    std::vector<Sample> samples;
    for (long y : rows) {
        for (long x : cols) {
            // Taking the maximum over the 5 x 5 window, clipped at the borders, is the dilation of
            // the mask at this one point. The sample is dropped as soon as one masked pixel lies
            // within 2 columns and 2 rows of it.
            double masked = 0.0;
            for (long v = std::max(0L, y - 2); v <= std::min(h - 1, y + 2); ++v)
                for (long u = std::max(0L, x - 2); u <= std::min(w - 1, x + 2); ++u)
                    masked = std::max(masked, at(mask, u, v));
            if (masked != 0.0)
                continue;
            double z = at(image, x, y);
            // For w = 150 the columns 5 to 145 qualify for the mean, so 10 to 140 are averaged
            // while 0 and 149 keep the single pixel. The window therefore never leaves the image
            // and needs no clipping.
            if (!(x < half || x > w - half || y < half || y > h - half)) {
                z = 0.0;
                for (long v = y - 2; v <= y + 2; ++v)
                    for (long u = x - 2; u <= x + 2; ++u)
                        z += at(image, u, v);
                z /= 25.0;
            }
            samples.push_back({x, y, z});
        }
    }
    // At least one sample must have survived the mask. The samples must also differ in position
    // and in value, since both ranges are divisors below.
    long xMin = samples[0].x, xMax = xMin, yMin = samples[0].y, yMax = yMin;
    double zMin = samples[0].z, zMax = zMin;
    for (const Sample& s : samples) {
        xMin = std::min(xMin, s.x);
        xMax = std::max(xMax, s.x);
        yMin = std::min(yMin, s.y);
        yMax = std::max(yMax, s.y);
        zMin = std::min(zMin, s.z);
        zMax = std::max(zMax, s.z);
    }
    // One factor serves both axes so that distances keep their proportions. With samples from (0,
    // 0) to (149, 119) it is 1 / 149, and y then runs to about 0.8 only.
    const double scale = 1.0 / static_cast<double>(std::max(xMax - xMin, yMax - yMin));
    const double valueScale = 1.0 / (zMax - zMin);
    // q log q of the squared distance q in the unit-square coordinates.
    auto kernel = [&](double dx, double dy) {
        const double q = (dx * dx + dy * dy) * scale * scale;
        // The kernel tends to 0 with the distance, but log(0) times 0 would give NaN, so a
        // sample's distance to itself is handled apart.
        return q > 0.0 ? q * std::log(q) : 0.0;
    };
    const int n = static_cast<int>(samples.size());
    // The unknowns are the three plane coefficients in columns 0 to 2, then one kernel weight per
    // sample. The first n rows demand that the surface meets each sample. The last three, with
    // right-hand sides left at 0, make the sums of the weights, of weight * X and of weight * Y
    // vanish, which supplies the three missing equations.
    VTNT::Matrix<double> K(n + 3, n + 3, 0.0);
    VTNT::Vector<double> r(n + 3, 0.0);
    for (int i = 0; i < n; ++i) {
        const Sample& a = samples[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) {
            const Sample& b = samples[static_cast<std::size_t>(j)];
            K[i][3 + j] = kernel(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
        }
        const double X = static_cast<double>(a.x - xMin) * scale, Y = static_cast<double>(a.y - yMin) * scale;
        K[i][0] = 1.0;
        K[i][1] = X;
        K[i][2] = Y;
        K[n][3 + i] = 1.0;
        K[n + 1][3 + i] = X;
        K[n + 2][3 + i] = Y;
        // Sample values are mapped to 0..1 for the solution; the last step at each pixel undoes
        // this with v / valueScale + zMin.
        r[i] = (a.z - zMin) * valueScale;
    }
    const VTNT::Vector<double> c = VTNT::solve(K, r);
    std::vector<double> surface(static_cast<std::size_t>(w * h));
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            // The plane part needs the same shifted and scaled coordinates as the rows of K,
            // whereas the kernel takes pixel differences and scales them itself.
            double v = c[0] + c[1] * static_cast<double>(x - xMin) * scale + c[2] * static_cast<double>(y - yMin) * scale;
            for (int k = 0; k < n; ++k) {
                const Sample& s = samples[static_cast<std::size_t>(k)];
                v += c[3 + k] * kernel(static_cast<double>(x - s.x), static_cast<double>(y - s.y));
            }
            surface[static_cast<std::size_t>(y * w + x)] = v / valueScale + zMin;
        }
    }
    return surface;
}

} // namespace

TEST(AdaptiveBackground, FittedSurface_SameAsPlainEvaluation)
{
    // 150 x 120: grid step 10, rows summed in whole and partial tiles, samples inside tiles. The
    // background is curved, so that every term of the surface counts.
    constexpr long w = 150, h = 120;
    auto background = [](long x, long y) {
        return 300.0 + 0.02 * (x - 70.0) * (x - 70.0) + 1.5 * y + 3.0 * std::sin(0.3 * x + 0.11 * y);
    };
    CILImage image;
    ASSERT_TRUE(image.InitWithType(HXS_DT_FLOAT, w, h));
    CILImage mask;
    // This mask has the image's own size, unlike photoMask, because plainAdaptiveSurface reads the
    // image and the mask at the same coordinates.
    ASSERT_TRUE(mask.InitWithType(HXS_DT_UINT8, w, h));
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            // Subject and mask are the same disc, without a margin. The dilation alone keeps the
            // samples clean: its window equals that of the mean, so a mean that would touch the
            // subject is never taken.
            const bool subject = (x - 80) * (x - 80) + (y - 55) * (y - 55) < 600;
            image.setValue(y, x, background(x, y) + (subject ? 4000.0 : 0.0));
            mask.setValue(y, x, subject ? 1.0 : 0.0);
        }
    }
    const std::vector<double> expected = plainAdaptiveSurface(image, mask, w, h);

    AcquisitionFolder folder;
    // The 16-bit copy loses the fractions of the curved background. The surface has to come from
    // the float image passed to the call, as the expected one does, or the narrow bound below
    // would not hold.
    CILImage lumin(image);
    lumin.ChangeType(HXS_DT_UINT16);
    folder.image(HXS_IMAGE_LUMINESCENT, lumin, {"Binning Factor=1", "Image Subtype=fluorescent"});
    auto dataset = folder.load();
    dataset->setSpUnmixPhotoMask(&mask);
    CILImage corrected(image);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &corrected), 0);
    const CILImage* surface = dataset->getAdaptiveFLBkgImage();
    ASSERT_NE(surface, nullptr);
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const double e = expected[static_cast<std::size_t>(y * w + x)];
            // ASSERT ends the test at the first bad pixel instead of reporting thousands. The
            // bound is relative: 4e-5 for a surface value of 400.
            ASSERT_NEAR(at(*surface, x, y), e, 1e-7 * std::fabs(e)) << x << "," << y;
            ASSERT_NEAR(at(corrected, x, y), at(image, x, y) - e, 1e-6 * std::fabs(at(image, x, y))) << x << "," << y;
        }
    }
}
