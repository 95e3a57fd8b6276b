#pragma once
/// \brief The images selected for an unmixing as one matrix: one row per pixel, one column per key.
///
/// `CImageCube` is sized by `setCube` (layers of slices, optionally restricted to a sorted pixel
/// mask), filled slice by slice with `fillData` (negative and non-numeric values become 0) and
/// handed to the solvers as `m_oData`. For radionuclide data the engine keeps the measured values in
/// `m_oRawData`, from which the decay correction is recomputed. The cube also renders a
/// pseudo-colour picture of itself, a grey picture of one slice, and the average spectrum of a set
/// of pixels. Plain value type; copies copy every field (the matrices share their storage, as the
/// numeric templates do).

#include "numerics/VtntTypes.h"

#include <QImage>
#include <QVector>

#include <vector>

class CILImage;

class CImageCube
{
public:
    CImageCube() = default;
    CImageCube(const CImageCube&) = default;
    CImageCube& operator=(const CImageCube&) = default;
    virtual ~CImageCube();

    /// Sizes the cube. A mask is sorted and must hold distinct pixel numbers inside
    /// width × height; otherwise the cube is cleared and the result is false. A new shape starts
    /// from zeros; a cube of its present shape whose storage nothing else shares keeps it, values
    /// and all, to be filled again. Allocation failure raises std::bad_alloc.
    bool setCube(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask);
    /// As `setCube`, except that the storage of a new shape is not zeroed: for a caller that
    /// fills every layer with `fillLayer` before the cube is read and frees the cube on every
    /// way out before that (the engine's build), so that no unset value is ever seen.
    bool setCubeToFill(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask);
    /// Clears the cube (sizes 0, no mask, 0 × 0 data); picture, raw data, range and scale stay.
    void freeCube();
    /// Copies one slice of one layer from a width × height image; false when something does not fit.
    bool fillData(int nLayer, int nSlice, const VTNT::Vector<float>& vImage);
    /// Fills every slice of layer \a nLayer at once from \a vSlices (one float or 16-bit image of
    /// width × height pixels per slice, in slice order), under the same rules as `fillData`.
    /// Writing each cube row whole keeps the writes in order, where slice-by-slice filling strides
    /// across the rows. False, with nothing written, for a missing, mis-sized or other-typed slice.
    bool fillLayer(int nLayer, const std::vector<const CILImage*>& vSlices);
    /// Renders the pseudo-colour picture with one (red, green, blue) row per slice.
    bool renderColorImage(const VTNT::Matrix<double>& oResponse);
    /// Grey picture of the mean of one slice over all layers; null past the last slice.
    QImage getSliceAsRGBImage(int nSlice);
    /// The mean first-layer spectrum of the given pixels (see the class notes of the console).
    bool getAverageSpectrum(std::vector<int>& vPixels, VTNT::Vector<double>& vOut) const;
    /// out = in × factors[slice] (apply) or a copy of in. A shorter factor vector than the
    /// slices is refused (logged by the caller's context), leaving \a oOut unchanged.
    bool applyDecayCorrectionToCubeData(VTNT::Matrix<double>& oOut, VTNT::Matrix<double> oIn, QVector<double> vFactors,
                                        bool bApply) const;

    /// Pixels held per layer: the mask size, or width × height.
    long pixelsPerLayer() const { return m_bMasked ? static_cast<long>(m_vMask.size()) : static_cast<long>(m_nWidth) * m_nHeight; }

    bool m_bValid = false;
    bool m_bMasked = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSlices = 0;
    int m_nLayers = 0;
    double m_dDisplayMax = 0.0;
    double m_dDisplayMin = 0.0;
    double m_dScale = 1.0;
    std::vector<int> m_vMask;
    VTNT::Matrix<double> m_oData;
    QImage m_oColorImage;
    VTNT::Matrix<double> m_oRawData;

private:
    bool sizeCube(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask, bool bZeros);
};
