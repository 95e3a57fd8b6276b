// The structured-light road's two heavy stages on the generated dome: the height map of a 1024²
// view (two profilometry phases, two quality-guided unwrappings, the equation-line heights and
// the mask erosion) against four forward and inverse column FFTs of the same array, and the
// "Round" surface of a 512² dome height map (height table, voxel fill, two 27-tap convolutions,
// trimming, rim, iso-surface, smoothing) against one convolution pass of a grid of its voxel
// grid's size.

#include "StructuredLightBench.h"

#include "HXStructuredLightGenerator.h"
#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLReconstruction.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"

#include "hximage/CILImage.h"

#include <QTemporaryDir>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using hxacqgen::StructuredLightSpec;

double recordedReference(const StructuredLightSpec& o)
{
    const double dCentre = 0.5 * hxacqgen::structuredLightPixel(o);
    return double(QString::number(hxacqgen::domeHeight(o, dCentre, dCentre), 'g', 10).toFloat());
}

/// The transposed structure and reference images of a generated view with its subject mask.
struct ViewImages {
    StructuredLightSpec spec;
    CILImage structure, reference, mask;
    bool ok = false;

    explicit ViewImages(int nSize, int nBinning)
    {
        spec.nSize = nSize;
        spec.nBinning = nBinning;
        QTemporaryDir dir;
        const QString folder = hxacqgen::writeStructuredLightAcquisition(dir.path(), spec);
        CHXSDataset dataset;
        if (folder.isEmpty()
            || dataset.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false) != HXS_NO_PROBLEM)
            return;
        const auto transposed = [](CILImage* p) {
            CILImage o(*p);
            o.RotateLeft();
            o.Flip();
            o.ChangeType(HXS_DT_DOUBLE);
            return o;
        };
        structure = transposed(dataset.getCoreImage(HXS_IMAGE_STRUCTURE));
        reference = transposed(dataset.getCoreImage(HXS_IMAGE_REFERENCE));
        const int W = int(structure.getWidth()), H = int(structure.getHeight());
        std::vector<double> m(size_t(W) * H, 0.0);
        const double S = hxacqgen::structuredLightPixel(spec);
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) {
                const double x = (r + 0.5 - nSize / 2) * S, y = (c + 0.5 - nSize / 2) * S;
                const double a = spec.dDomeX - 0.5, b = spec.dDomeY - 0.5;
                m[size_t(r) * W + c] = (x / a) * (x / a) + (y / b) * (y / b) < 1.0 ? 1.0 : 0.0;
            }
        ok = mask.initWithData(HXS_DT_DOUBLE, W, H, m.data());
    }
};

ViewImages& view1024()
{
    static ViewImages v(1024, 2);
    return v;
}

void configure(CSLAnalysis& a, const StructuredLightSpec& s)
{
    a.m_dCentreX = a.m_dCentreY = s.nSize / 2;
    a.m_dFov = s.dFovCm * 10;
    a.m_dSeparation = s.dSeparation;
    a.m_dBinning = s.nBinning;
    a.m_dCcdPixels = 2048;
    a.m_dSubjectHeight = 10 * s.dSubjectSizeCm;
    a.m_dStage = s.dStage;
    a.m_dFrequency = s.dFrequency;
    a.m_dFocusLength = s.dBigL;
    a.m_dReferenceHeight = recordedReference(s);
    a.m_dReferenceX = a.m_dReferenceY = s.nSize / 2;
    a.m_nPathAveragingSize = 9;
}

} // namespace

void BM_HeightMap1024(benchmark::State& state)
{
    ViewImages& v = view1024();
    if (!v.ok) {
        state.SkipWithError("no generated view");
        return;
    }
    for (auto _ : state) {
        CSLAnalysis a(&v.structure, &v.reference, &v.mask, QStringLiteral("B"));
        configure(a, v.spec);
        if (a.generatePhaseImages() != 0 || a.generateUnwrappedPhaseImages() != 0 || a.generateHeightMapImage() != 0) {
            state.SkipWithError("the height map failed");
            return;
        }
        benchmark::DoNotOptimize(a.heightMap()->get_data());
    }
}

void BM_FourColumnFftPairs1024(benchmark::State& state)
{
    // The profilometry transforms run along the columns of the transposed map.
    const int W = 1024, H = 1024;
    std::vector<std::complex<double>> data(size_t(W) * H, std::complex<double>(1.0, 0.0));
    auto* p = reinterpret_cast<fftw_complex*>(data.data());
    // Contiguous batches: the fastest layout FFTW has for them, so the ratio is on the safe side.
    fftw_plan forward = fftw_plan_many_dft(1, &H, W, p, nullptr, 1, H, p, nullptr, 1, H, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_many_dft(1, &H, W, p, nullptr, 1, H, p, nullptr, 1, H, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            fftw_execute(forward);
            fftw_execute(inverse);
        }
        benchmark::DoNotOptimize(data.data());
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
}

namespace {

/// The dome's height map of 512² pixels at binning 4, and its mask as the quality map.
struct DomeMap {
    StructuredLightSpec spec;
    CILImage heights, quality;
    bool ok = false;

    DomeMap()
    {
        const int n = spec.nSize;
        const double S = hxacqgen::structuredLightPixel(spec);
        std::vector<double> h(size_t(n) * n), q(size_t(n) * n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const double z = hxacqgen::domeHeight(spec, (r + 0.5 - n / 2) * S, (c + 0.5 - n / 2) * S);
                h[size_t(r) * n + c] = z;
                q[size_t(r) * n + c] = z > 0 ? 1.0 : 0.0;
            }
        ok = heights.initWithData(HXS_DT_DOUBLE, n, n, h.data()) && quality.initWithData(HXS_DT_DOUBLE, n, n, q.data());
    }
};

DomeMap& domeMap()
{
    static DomeMap m;
    return m;
}

bool roundSurface(DomeMap& m, CSLReconstruction& r)
{
    const double ref = m.spec.nSize / 2;
    return r.loadData(&m.heights, &m.quality, m.spec.dFovCm * 10, m.spec.nBinning, 2048, ref, ref, true, 0, true, 0, 1)
           && r.generate3DSurfaceMesh(true, 3) == 0;
}

} // namespace

void BM_RoundSurface512(benchmark::State& state)
{
    DomeMap& m = domeMap();
    for (auto _ : state) {
        CSLReconstruction r;
        if (!m.ok || !roundSurface(m, r)) {
            state.SkipWithError("the Round surface failed");
            return;
        }
        benchmark::DoNotOptimize(r.mesh().getNumOfVertices());
    }
}

void BM_OneConvolution512(benchmark::State& state)
{
    // A grid of the Round surface's voxel grid size: the resampled map's width and height less
    // one, as many layers as the dome's height needs at the mesh spacing.
    DomeMap& m = domeMap();
    CSLReconstruction r;
    if (!m.ok || !roundSurface(m, r)) {
        state.SkipWithError("the Round surface failed");
        return;
    }
    const unsigned long nx = r.resampledMap()->getWidth() - 1, ny = r.resampledMap()->getHeight() - 1;
    const unsigned long nz = static_cast<unsigned long>(
        CSLReconstruction::layerCount(float(m.spec.dDomeHeight), float(r.spacing())));
    fVolumeGrid kernel(3, 3, 3);
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
            for (int dz = 0; dz < 3; ++dz)
                kernel.values[size_t(dx)][size_t(dy)][size_t(dz)] =
                    std::exp(-double((dx - 1) * (dx - 1) + (dy - 1) * (dy - 1) + (dz - 1) * (dz - 1)));
    for (auto _ : state) {
        state.PauseTiming();
        fVolumeGrid grid(nx, ny, nz);
        for (unsigned long x = nx / 4; x < 3 * nx / 4; ++x)
            for (unsigned long y = ny / 4; y < 3 * ny / 4; ++y)
                for (unsigned long z = 1; z < nz / 2; ++z)
                    grid.values[x][y][z] = 1.0;
        state.ResumeTiming();
        grid.convolve(kernel);
        benchmark::DoNotOptimize(grid.values[nx / 2][ny / 2][1]);
    }
}
