#pragma once
/// \brief The minimum-curvature surface of the adaptive fluorescent background, fitted through
/// background samples and evaluated on every pixel of the image grid.
///
/// The surface is the thin-plate spline of the numeric templates' `VTNT::min_curve_surf` (same
/// scaling of coordinates and values, same kernel q log q, same linear system), evaluated on the
/// whole pixel grid at once: because samples and pixels sit on whole pixel positions, the kernel
/// depends only on the integer offsets, so it is tabulated once per offset and the per-pixel sum
/// becomes a contiguous multiply-add over each image row, vectorised and spread over the cores.
/// Private to the corrections folder.

#include <vector>

namespace hxcorr {

/// One background sample at pixel (x, y) with its value.
struct SurfaceSample {
    int x = 0;
    int y = 0;
    double value = 0.0;
};

/// Fits the surface through the samples and writes it for every pixel of a \a nWidth x \a nHeight
/// grid into \a pSurface (width x height values, row-major, element y * width + x). False when the
/// samples are refused (none, all at one place, outside the grid) or the system cannot be solved
/// (\a pSurface is then not written), or when memory runs out (it may then be partly written).
bool fitMinimumCurvatureSurface(const std::vector<SurfaceSample>& oSamples, int nWidth, int nHeight,
                                double* pSurface);

} // namespace hxcorr
