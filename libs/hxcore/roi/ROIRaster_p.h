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

/// The cells of a grid ROI, rows outermost: the rotated pixel positions are computed once over
/// the grid's bounding box and every cell tests only its own bounding box.
class GridRaster {
public:
    GridRaster(CROIBase* pROI, long nWidth, long nHeight);
    int rows() const { return m_nRows; }
    int columns() const { return m_nColumns; }
    /// The box of the pixels of cell (row, column); empty when it has none.
    PixelBox cellBox(int nRow, int nColumn) const;
    /// Writes the cell's pixels of \a box as in ShapeRaster::fill.
    void fillCell(int nRow, int nColumn, const PixelBox& box, unsigned char* pMask) const;
    /// Sets to 1 (never clears) the pixels of every cell in a full-image mask of rows of nWidth.
    void unionInto(unsigned char* pImageMask) const;

private:
    void cellBounds(int nRow, int nColumn, long& left, long& right, long& top, long& bottom) const;

    long m_nWidth;
    long m_nHeight;
    int m_nColumns = 0;
    int m_nRows = 0;
    bool m_bValid = false;
    double m_cx = 0.0, m_cy = 0.0, m_w = 0.0, m_h = 0.0, m_c = 1.0, m_s = 0.0;
    PixelBox m_box;                 ///< pixels whose rotated position may lie in the grid
    std::vector<long> m_vecXr, m_vecYr; ///< rotated positions over m_box
    std::vector<double> m_vecCellX, m_vecCellY; ///< unrotated cell centres
};

/// Sets to 1 (never clears) every pixel of the ROI (any shape) in a full-image byte mask.
void rasterizeInto(CROIBase* pROI, long nWidth, long nHeight, unsigned char* pImageMask);

} // namespace hxroi
