#pragma once
/// \brief Finding the animals on the imaging stage in a photograph (`SubjectROIAuto`).
///
/// `find_subject_roi` returns one bounding rectangle per animal of a 16-bit photograph, ordered
/// from left to right: a grey-level opening, an automatic histogram threshold, a labelling of the
/// regions, an estimate of how many animals lie side by side across the middle of the image,
/// removal of small and off-centre objects, and repeated erosion that separates touching animals
/// until the expected number of objects is found. Plain pixel matrices, no other part of the
/// system. Labels are 8-bit: when a labelling finds more than 255 regions, the 255 largest are
/// kept.

#include "hxcore_export.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace SubjectROIAuto {

template <typename T>
struct matrix {
    using _Type = T;
    std::vector<T> data; ///< width x height values, element (x, y) at x + y x width
    int width = 0;
    int height = 0;

    matrix() = default;
    matrix(int w, int h, T value = T())
        : data(static_cast<std::size_t>(w > 0 && h > 0 ? w : 0) * static_cast<std::size_t>(w > 0 && h > 0 ? h : 0), value)
        , width(w > 0 && h > 0 ? w : 0)
        , height(w > 0 && h > 0 ? h : 0)
    {
    }
    T& at(int x, int y) { return data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width]; }
    const T& at(int x, int y) const { return data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width]; }
    void swap(matrix& other)
    {
        data.swap(other.data);
        std::swap(width, other.width);
        std::swap(height, other.height);
    }
};

/// A rectangle of pixels: right and bottom one past the last column and row; all 0 means none.
struct rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

using image8 = matrix<unsigned char>;

/// Appends the rectangles of the subjects of the photograph (16-bit pixels, row after row) to
/// \a rects and sorts them by left edge; false, with \a rects unchanged, when every pixel is equal.
/// When no object survives the threshold and the removal of small and off-centre objects, the
/// whole image becomes one object: the one rectangle covers the whole image.
HXCORE_EXPORT bool find_subject_roi(const unsigned short* pPixels, int nWidth, int nHeight, std::vector<rect>& rects);
/// The pipeline on an 8-bit image (used as working space); \a oResult receives the label image.
HXCORE_EXPORT void auto_subject_roi(image8& oImage, image8& oResult);

HXCORE_EXPORT int get_num_peaks(const std::vector<int>& vecHistogram);
/// The threshold after the main peak of \a vecHistogram, which is smoothed in place until it has
/// one peak (at most 10,000 passes).
HXCORE_EXPORT int auto_threshold(std::vector<int>& vecHistogram);
HXCORE_EXPORT image8 se_box(int n);

HXCORE_EXPORT void erosion_slow(const image8& oIn, image8& oOut, const image8& oElement);
HXCORE_EXPORT void dilation_slow(const image8& oIn, image8& oOut, const image8& oElement);
HXCORE_EXPORT unsigned char erosion_check(const image8& oIn, int x, int y, const image8& oElement);
HXCORE_EXPORT unsigned char dilation_check(const image8& oIn, int x, int y, const image8& oElement);
HXCORE_EXPORT void opening(const image8& oIn, image8& oOut, const image8& oElement);
HXCORE_EXPORT void binary_erosion(const image8& oIn, image8& oOut, const image8& oElement);
HXCORE_EXPORT unsigned char binary_erosion_check(const image8& oIn, int x, int y, const image8& oElement);

HXCORE_EXPORT void histogram(const image8& oImage, std::vector<int>& vecHistogram);
HXCORE_EXPORT void threshold(const image8& oIn, image8& oOut, unsigned char nThreshold);
HXCORE_EXPORT void threshold(const matrix<int>& oIn, image8& oOut, int nThreshold);
/// Labels the non-zero pixels (four-connected regions) 1 to k; with k above 255 the 255 largest
/// regions keep labels and the others become 0.
HXCORE_EXPORT void label(const image8& oMask, image8& oLabels);

HXCORE_EXPORT void map_label_to_area(const image8& oLabels, matrix<int>& oAreas);
/// The image becomes a mask of the pixels whose region's area is at least the largest area
/// divided by \a d, the background's area counting as 0. When the largest area is below \a d
/// (also when there is no object) every pixel becomes 1.
HXCORE_EXPORT void remove_small_objects_from_labeled_image(image8& oImage, int d);
HXCORE_EXPORT void remove_outside_objects_from_labeled_image(image8& oLabels);
HXCORE_EXPORT int count_objects_in_labeled_image(const image8& oLabels);
HXCORE_EXPORT void binary_invert(image8& oImage);
HXCORE_EXPORT void binary_close_holes(image8& oImage);
HXCORE_EXPORT int count_objects_in_center(const image8& oImage);
HXCORE_EXPORT int estimate_mice_count(image8& oLabels);
HXCORE_EXPORT void find_borders(const image8& oLabels, std::vector<rect>& rects);
HXCORE_EXPORT bool rect_order(const rect& a, const rect& b);

} // namespace SubjectROIAuto
