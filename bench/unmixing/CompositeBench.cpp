// Rendering the composite picture after a control change: three components of 1024² over a
// 2048² photograph, and of 256² at the 480-pixel display size, against scaling a picture of the
// same size to the same display size with QImage::scaled, measured in the same run.

#include "windows/SpUnmixCompositeWnd.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

namespace {

// Measures how long a composite picture takes to render, next to a plain smooth scaling to the
// same display size. CompositeCase owns the synthetic data and wires it into the input that
// renderComposite reads, and the baseline asks compositeDisplaySize for its target with the same
// side lengths. Both build their data ahead of the timed loop.
struct CompositeCase {
    VTNT::Matrix<double> oConcentrations;
    CILImage oPhoto;
    // Points into the two members above, so a copied case would still read the original's data.
    hxunmix::CompositeInput oInput;

    CompositeCase(int nSide, int nPhotoSide)
    {
        oConcentrations = VTNT::Matrix<double>(3, nSide * nSide);
        // One row per component, with values from 0 to 1 to fit the range given below.
        for (int k = 0; k < 3; ++k)
            for (int p = 0; p < nSide * nSide; ++p)
                oConcentrations[k][p] = std::fabs(std::sin(0.001 * p * (k + 1)));
        oPhoto.InitWithType(HXS_DT_DOUBLE, nPhotoSide, nPhotoSide);
        auto* pPhoto = static_cast<double*>(oPhoto.get_data());
        for (long i = 0; i < static_cast<long>(nPhotoSide) * nPhotoSide; ++i)
            pPhoto[i] = static_cast<double>(i % 997);
        // The pixels were written through the raw pointer, so the statistics are refreshed
        // afterwards.
        oPhoto.RefreshImageStats();
        oInput.pConcentrations = &oConcentrations;
        oInput.nWidth = nSide;
        oInput.nHeight = nSide;
        const QColor aColors[] = {Qt::red, Qt::green, Qt::blue};
        // Controls, ranges and checked flags are parallel lists: entry k belongs to row k, and the
        // photograph's entry comes last.
        for (const QColor& oColor : aColors) {
            SCompositeImageControl c;
            c.oColor = oColor;
            oInput.lstControls.append(c);
            oInput.lstRanges.append(qMakePair(0.0, 1.0));
            oInput.lstChecked.append(true);
        }
        SCompositeImageControl oBack;
        oBack.oColor = Qt::white;
        oBack.dThird = 0.35;
        oInput.lstControls.append(oBack);
        // The photograph's values are i % 997, so they run from 0 to 996.
        oInput.lstRanges.append(qMakePair(0.0, 996.0));
        oInput.lstChecked.append(true);
        oInput.pBackground = &oPhoto;
    }
};

void BM_Composite_Render(benchmark::State& state)
{
    const int nSide = static_cast<int>(state.range(0));
    // At 1024 the photograph has twice the side of the components; at 256 the sides are equal.
    CompositeCase oCase(nSide, nSide == 1024 ? 2048 : 256);
    for (auto _ : state) {
        QImage oImage = hxunmix::renderComposite(oCase.oInput);
        benchmark::DoNotOptimize(oImage.constBits());
    }
}

void BM_Composite_Baseline_Scaled(benchmark::State& state)
{
    const int nSide = static_cast<int>(state.range(0));
    const QSize oDisplay = hxunmix::compositeDisplaySize(nSide, nSide, nSide == 1024 ? 2048 : 256, nSide == 1024 ? 2048 : 256);
    QImage oPicture(nSide, nSide, QImage::Format_RGB32);
    oPicture.fill(Qt::darkCyan);
    for (auto _ : state) {
        QImage oImage = oPicture.scaled(oDisplay, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(oImage.constBits());
    }
}

} // namespace

// Wall time is used because the default CPU time covers the calling thread only and would miss
// work done on others.
BENCHMARK(BM_Composite_Baseline_Scaled)->Arg(1024)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Composite_Render)->Arg(1024)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
