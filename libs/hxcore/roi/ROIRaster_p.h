#pragma once
// Which image pixels lie inside an ROI given in image pixel coordinates: one rasteriser shared by
// the measurement, the mask images and the masked images.
//
//  - ellipse: the pixel centre (x + 0.5, y + 0.5) rotated by the angle lies in the ellipse of
//    semi-axes |w| / 2 and |h| / 2 (a test that is not a number, as for a zero side, is outside);
//  - rectangle: the pixel corner (x, y) rotated about the centre and truncated toward zero lies in
//    [left, right) x [top, bottom) with left = trunc(cx - w/2 + 0.5) and so on, and in the image;
//  - grid: the same per cell with the rotated position rounded (truncation of value + 0.5);
//  - contour: the edges of the closed polygon through its points (truncated to pixels), clipped
//    to the image, plus the pixels whose centres the polygon encloses; the angle is not applied.
//    For an outline whose consecutive points are 8-adjacent pixels inside the image this is the
//    outline and the background it encloses that cannot reach the border four-connected.
// Work is limited to the ROI's bounding box. Geometry that is not finite gives no pixels.

#include <vector>

class CROIBase;

namespace hxroi {

/// A rectangle of pixels [x0, x1) x [y0, y1) inside the image.
struct PixelBox {
    long x0 = 0;
    long y0 = 0;
    long x1 = 0;
    long y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    long width() const { return x1 - x0; }
    long height() const { return y1 - y0; }
};

/// The pixels of one ROI shape (ellipse, rectangle, contour) in an image of \a nWidth x \a nHeight.
class ShapeRaster {
public:
    ShapeRaster(CROIBase* pROI, long nWidth, long nHeight);
    /// Whether the shape is one this raster handles (ellipse, rectangle, contour with points).
    bool isValid() const { return m_bValid; }
    /// A box holding every pixel of the shape (empty when there is none).
    PixelBox box() const { return m_box; }
    /// Writes 1 for every pixel of the shape inside \a box and 0 elsewhere into \a pMask
    /// (box.width() x box.height() bytes, rows of box.width()).
    void fill(const PixelBox& box, unsigned char* pMask) const;

private:
    void fillEllipse(const PixelBox& box, unsigned char* pMask) const;
    void fillRectangle(const PixelBox& box, unsigned char* pMask) const;
    void fillContour(const PixelBox& box, unsigned char* pMask) const;

    long m_nWidth;
    long m_nHeight;
    long m_nShape = 0;
    bool m_bValid = false;
    PixelBox m_box;
    double m_cx = 0.0, m_cy = 0.0, m_w = 0.0, m_h = 0.0, m_c = 1.0, m_s = 0.0;
    long m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
    std::vector<long> m_vecX, m_vecY; ///< contour vertices as pixels
};

/// The cells of a grid ROI. Each pixel's rotated position is computed once and looked up in the
/// column and row bounds of the cells, so one pass over the grid's box serves every cell. Where
/// rounding makes neighbouring cells share a boundary pixel, that pixel belongs to both.
class GridRaster {
public:
    /// A stretch of one image row whose pixels lie in the same cells: columns x0 to x1 (inclusive)
    /// in the cell rows r0 to r1 and the cell columns c0 to c1.
    struct Run {
        long x0, x1;
        int r0, r1, c0, c1;
    };

    GridRaster(CROIBase* pROI, long nWidth, long nHeight);
    int rows() const { return m_nRows; }
    int columns() const { return m_nColumns; }
    bool isValid() const { return m_bValid; }
    /// A box holding every pixel of every cell (empty when there is none).
    PixelBox box() const { return m_box; }
    /// Replaces \a runs with the runs of image row \a y, in column order; pixels in no cell give
    /// none.
    void rowRuns(long y, std::vector<Run>& runs) const;
    /// Sets to 1 (never clears) the pixels of every cell in a full-image mask of rows of nWidth.
    void unionInto(unsigned char* pImageMask) const;

private:
    // The cells holding a rotated position along one axis: first and last index, first > last
    // when none.
    struct Span {
        int first = 1, last = 0;
        bool operator==(const Span& o) const { return first == o.first && last == o.last; }
    };
    Span columnsAt(long xr) const;
    Span rowsAt(long yr) const;

    long m_nWidth;
    long m_nHeight;
    int m_nColumns = 0;
    int m_nRows = 0;
    bool m_bValid = false;
    double m_cx = 0.0, m_cy = 0.0, m_w = 0.0, m_h = 0.0, m_c = 1.0, m_s = 0.0;
    PixelBox m_box;
    long m_xrFirst = 0, m_yrFirst = 0;          ///< first rotated position of the look-up tables
    std::vector<Span> m_vecColumns, m_vecRows;  ///< cells per rotated column and row position
    bool m_bUnrotated = false;
    std::vector<Run> m_vecColumnRuns;           ///< unrotated grids: the runs of every row (rows unset)
};

/// Sets to 1 (never clears) every pixel of the ROI (any shape) in a full-image byte mask.
void rasterizeInto(CROIBase* pROI, long nWidth, long nHeight, unsigned char* pImageMask);

} // namespace hxroi
