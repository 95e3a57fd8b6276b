/*
 * Finds the subjects in a 16-bit image and returns their bounding boxes from left to right. The
 * image is scaled to 8 bits, opened to drop small bright spots, and cut at a threshold taken from
 * its smoothed histogram. The resulting mask is labelled, small and off-centre objects are
 * removed, and the number of subjects is estimated from the runs on the row through the centre of
 * mass. Erosion then repeats until at least that many objects stand apart or the passes run out.
 * Two image buffers swap roles between mask and labels on the way, so the order of the steps in
 * the pipeline matters.
 */
#include "hxcore/roi/SubjectROIAuto.h"

#include "hxcore/roi/IA2D.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace SubjectROIAuto {

namespace {

// Bounds the smoothing in auto_threshold, so a histogram that keeps two peaks cannot hold the loop
// forever.
constexpr int kMaxSmoothingPasses = 10000;

// Decides whether boxFilter may replace the direct filter. The side must be odd because boxFilter
// reads from -n / 2 to +n / 2, which spans n pixels only then.
bool isFullBox(const image8& e)
{
    return e.width == e.height && (e.width % 2) == 1
           && std::all_of(e.data.cbegin(), e.data.cend(), [](unsigned char v) { return v != 0; });
}

// Minimum (or maximum) over an n x n box, separably: rows first, then columns. Only the pixels
// at least n / 2 from the border are written, as the direct form does.
template <typename Pick>
void boxFilter(const image8& in, image8& out, int n, unsigned char start, Pick pick)
{
    const int a = n / 2, W = in.width, H = in.height;
    // Without an inner pixel nothing is written: a width of 4 with n = 5 returns here, as 4 <= 2 *
    // 2.
    if (W <= 2 * a || H <= 2 * a)
        return;
    // Rows first: each written pixel takes the n pixels of its row centred on it, one shifted row
    // at a time so that the loops run over whole rows.
    image8 rows(W, H, start);
    // Rows near the top and bottom are reduced as well, since the column pass reads up to a rows
    // beyond each row it writes.
    for (int y = 0; y < H; ++y) {
        const unsigned char* src = in.data.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        unsigned char* dst = rows.data.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        for (int i = -a; i <= a; ++i)
            for (int x = a; x < W - a; ++x)
                dst[x] = pick(dst[x], src[x + i]);
    }
    // Then columns, over the rows already reduced.
    for (int y = a; y < H - a; ++y) {
        unsigned char* dst = out.data.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        // Only the inner part is reset to start, the value that leaves pick's result unchanged.
        // The border keeps what the caller put there, so callers prepare the output image first.
        std::fill(dst + a, dst + W - a, start);
        for (int i = -a; i <= a; ++i) {
            const unsigned char* src = rows.data.data() + static_cast<size_t>(y + i) * static_cast<size_t>(W);
            for (int x = a; x < W - a; ++x)
                dst[x] = pick(dst[x], src[x]);
        }
    }
}

// A run of set pixels of one row and its region number.
struct Run {
    // The columns s and e are both inclusive, so a run holds e - s + 1 pixels. The number n is
    // provisional until labelRuns has seen the whole image.
    int y, s, e, n;
};

// Labels the pixels of \a image for which \a isSet holds exactly as IA2D::label does with narrow
// connection (the same run search, the same numbering 1 .. k in the order the roots appear), but
// keeps the result as runs instead of two integer images of the whole size. Returns k.
template <typename IsSet>
int labelRuns(const image8& image, IsSet isSet, std::vector<Run>& runs)
{
    runs.clear();
    // Each provisional label starts as its own root; find_label receives the table to record
    // labels that turn out to be joined.
    std::vector<int> table(1024);
    std::iota(table.begin(), table.end(), 0);
    int nNext = 1;
    IA2D::RunBoundaries previous, current;
    const int W = image.width, H = image.height;
    for (int y = 0; y < H; ++y) {
        current.clear();
        const unsigned char* row = image.data.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        int c = 0;
        while (c < W) {
            if (!isSet(row[c])) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < W && isSet(row[c]))
                ++c;
            const int n = IA2D::find_label(first, c - 1, previous, nNext, table);
            runs.push_back({y, first, c - 1, n});
            // The row's runs are noted as pairs of end columns with their label, the form in which
            // find_label gets the previous row.
            current.emplace_back(first, n);
            current.emplace_back(c - 1, n);
        }
        previous.swap(current);
    }
    std::vector<int> number;
    const int k = IA2D::number_roots(table, nNext, number);
    // Renumbering waits until the last row, because a later row can still join two regions that
    // looked separate.
    for (Run& r : runs)
        r.n = number[static_cast<size_t>(r.n)];
    return k;
}

template <typename Check>
void directFilter(const image8& in, image8& out, const image8& e, Check check)
{
    // Staying half an element away from each border keeps check from reading outside the image;
    // the border of out is left as it was.
    const int a = e.height / 2, b = e.width / 2;
    for (int y = a; y < in.height - a; ++y)
        for (int x = b; x < in.width - b; ++x)
            out.at(x, y) = check(in, x, y, e);
}

} // namespace

// Compares the left edge alone, so boxes with equal left edges keep their order only under a
// stable sort.
bool rect_order(const rect& a, const rect& b)
{
    return a.left < b.left;
}

// With an odd n this element takes the fast path of the filters.
image8 se_box(int n)
{
    return image8(n, n, 1);
}

// ---- Morphology ------------------------------------------------------------------------------

unsigned char erosion_check(const image8& in, int x, int y, const image8& e)
{
    const int a = e.height / 2, b = e.width / 2;
    // 255 is the starting value for a minimum and also the result for an element with no set
    // entry. The pixel must lie at least half an element from the border.
    unsigned char v = 255;
    for (int j = 0; j < e.height; ++j)
        for (int i = 0; i < e.width; ++i)
            if (e.at(e.width - 1 - i, e.height - 1 - j) != 0) // the element mirrored through its centre
                v = std::min(v, in.at(x - b + i, y - a + j));
    return v;
}

// Mirrors the element like erosion_check but takes the maximum, starting from 0.
unsigned char dilation_check(const image8& in, int x, int y, const image8& e)
{
    const int a = e.height / 2, b = e.width / 2;
    unsigned char v = 0;
    for (int j = 0; j < e.height; ++j)
        for (int i = 0; i < e.width; ++i)
            if (e.at(e.width - 1 - i, e.height - 1 - j) != 0)
                v = std::max(v, in.at(x - b + i, y - a + j));
    return v;
}

// Returns 0 at the first set element entry that lies over a zero pixel, otherwise 1. The element
// is not mirrored here, which makes no difference for a symmetric one.
unsigned char binary_erosion_check(const image8& in, int x, int y, const image8& e)
{
    const int a = e.height / 2, b = e.width / 2;
    for (int j = 0; j < e.height; ++j)
        for (int i = 0; i < e.width; ++i)
            if (e.at(i, j) != 0 && in.at(x - b + i, y - a + j) == 0)
                return 0;
    return 1;
}

// Both branches give the same result for a full box; the box filter reads about 2n values per
// pixel instead of n * n.
void erosion_slow(const image8& in, image8& out, const image8& e)
{
    if (isFullBox(e))
        boxFilter(in, out, e.width, 255, [](unsigned char a, unsigned char b) { return std::min(a, b); });
    else
        directFilter(in, out, e, erosion_check);
}

void dilation_slow(const image8& in, image8& out, const image8& e)
{
    if (isFullBox(e))
        boxFilter(in, out, e.width, 0, [](unsigned char a, unsigned char b) { return std::max(a, b); });
    else
        directFilter(in, out, e, dilation_check);
}

// Treats any nonzero input as set and writes 0 or 1 in the inner part, so label images can be
// passed in directly.
void binary_erosion(const image8& in, image8& out, const image8& e)
{
    if (isFullBox(e))
        boxFilter(in, out, e.width, 1,
                  [](unsigned char a, unsigned char b) { return static_cast<unsigned char>(a != 0 && b != 0 ? 1 : 0); });
    else
        directFilter(in, out, e, binary_erosion_check);
}

// Erosion followed by dilation: with a 5 x 5 box a bright spot 3 pixels wide vanishes, while a
// square of 8 away from the border comes back at its old size.
void opening(const image8& in, image8& out, const image8& e)
{
    image8 eroded(in.width, in.height, 0);
    erosion_slow(in, eroded, e);
    dilation_slow(eroded, out, e);
}

// ---- Histogram and threshold -------------------------------------------------------------------

void histogram(const image8& image, std::vector<int>& h)
{
    // The 256 bins cover each 8-bit value, so counting needs no range check.
    h.assign(256, 0);
    for (unsigned char v : image.data)
        ++h[v];
}

// A peak must be higher than both neighbours: {0, 3, 1, 4, 0} has two, {0, 3, 3, 0} none. The
// first and last bins never count.
int get_num_peaks(const std::vector<int>& h)
{
    const int n = static_cast<int>(h.size());
    int peaks = 0;
    for (int i = 1; i + 1 < n; ++i)
        if (h[static_cast<size_t>(i)] > h[static_cast<size_t>(i - 1)] && h[static_cast<size_t>(i)] > h[static_cast<size_t>(i + 1)])
            ++peaks;
    return peaks;
}

// Smooths h in place until fewer than two peaks remain, then walks right from the highest bin
// towards a valley or a long flat stretch. For {1, 9, 4, 2, 5} the walk starts at bin 1 and
// returns 3, where the counts begin to rise. If 95 percent of the counts pass first, the threshold
// is estimated from the width of the peak.
int auto_threshold(std::vector<int>& h)
{
    const int n = static_cast<int>(h.size());
    if (n == 0)
        return -1;
    for (int pass = 0; pass < kMaxSmoothingPasses && get_num_peaks(h) >= 2; ++pass) {
        // The copy lets each bin average its neighbours' values from before this pass.
        const std::vector<int> old = h;
        h[0] = (old[0] + (n > 1 ? old[1] : old[0])) / 2;
        for (int i = 1; i + 1 < n; ++i)
            h[static_cast<size_t>(i)] = (old[static_cast<size_t>(i - 1)] + old[static_cast<size_t>(i)] + old[static_cast<size_t>(i + 1)]) / 3;
        if (n > 1)
            h[static_cast<size_t>(n - 1)] = (old[static_cast<size_t>(n - 2)] + old[static_cast<size_t>(n - 1)]) / 2;
    }
    const int p = static_cast<int>(std::max_element(h.begin(), h.end()) - h.begin());
    const double P = h[static_cast<size_t>(p)];
    const long long limit = std::accumulate(h.begin(), h.end(), 0LL) * 95 / 100;
    // Counts to the left of the peak are included in the share from the start.
    long long cum = std::accumulate(h.begin(), h.begin() + p, 0LL);
    int k = 0, result = -1, plateau = 0, half = -1;
    do {
        const int i = p + k;
        if (i >= n - 1)
            return result;
        const int hi = h[static_cast<size_t>(i)], hn = h[static_cast<size_t>(i + 1)];
        // The counts rise again, so the valley is reached; if it has a flat floor, its first bin
        // is returned.
        if (hi < hn)
            return result != -1 ? result : i;
        // A further drop shows that the flat stretch was only a step in the slope, so the search
        // for one starts afresh.
        if (hn < hi) {
            result = -1;
            plateau = 0;
        } else if (result == -1) {
            // Marks the first bin of a flat stretch. The seventh equal pair in a row returns it,
            // provided the walk gets that far.
            result = i;
        } else if (plateau > 4) {
            return result;
        } else {
            ++plateau;
        }
        cum += hi;
        // Keeps the distance from the peak to the first bin below about 71 percent of its height.
        if (half == -1 && static_cast<double>(hi) < P / std::sqrt(2.0))
            half = k;
        ++k;
    } while (cum <= limit);
    // With the peak at 40 and half = 6 this gives 40 + 14 + 1 = 55.
    return p + (7 * half) / 3 + 1;
}

// A value equal to t counts as set. The output is replaced before the input is read, so the two
// must be different images.
void threshold(const image8& in, image8& out, unsigned char t)
{
    out = image8(in.width, in.height, 0);
    for (size_t i = 0; i < in.data.size(); ++i)
        out.data[i] = in.data[i] >= t ? 1 : 0;
}

void threshold(const matrix<int>& in, image8& out, int t)
{
    out = image8(in.width, in.height, 0);
    for (size_t i = 0; i < in.data.size(); ++i)
        out.data[i] = in.data[i] >= t ? 1 : 0;
}

// ---- Labelling and objects ----------------------------------------------------------------------

void label(const image8& mask, image8& labels)
{
    std::vector<Run> runs;
    // The mask is read completely into runs before labels is replaced.
    const int k = labelRuns(mask, [](unsigned char v) { return v != 0; }, runs);
    labels = image8(mask.width, mask.height, 0);
    std::vector<int> number(static_cast<size_t>(k) + 1);
    std::iota(number.begin(), number.end(), 0);
    if (k > 255) {
        // 8-bit labels hold 255 regions: the largest keep theirs, in the order they were met.
        std::vector<long long> area(static_cast<size_t>(k) + 1, 0);
        for (const Run& r : runs)
            area[static_cast<size_t>(r.n)] += r.e - r.s + 1;
        std::vector<int> order(static_cast<size_t>(k));
        std::iota(order.begin(), order.end(), 1);
        // The stable sort lets the region met first win between equal areas at the cut.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return area[static_cast<size_t>(a)] > area[static_cast<size_t>(b)]; });
        std::vector<char> kept(static_cast<size_t>(k) + 1, 0);
        for (int i = 0; i < 255; ++i)
            kept[static_cast<size_t>(order[static_cast<size_t>(i)])] = 1;
        int next = 0;
        // Kept regions close ranks to 1 .. 255 and the others become background: of 300 regions,
        // 45 are dropped.
        for (int i = 1; i <= k; ++i)
            number[static_cast<size_t>(i)] = kept[static_cast<size_t>(i)] ? ++next : 0;
    }
    // The end column is inclusive, hence the + 1 for the end pointer of the fill.
    for (const Run& r : runs)
        std::fill(&labels.at(r.s, r.y), &labels.at(r.e, r.y) + 1, static_cast<unsigned char>(number[static_cast<size_t>(r.n)]));
}

// Gives each pixel the size of its object: the pixels of a label that covers 30 pixels all become
// 30, and the background stays 0.
void map_label_to_area(const image8& labels, matrix<int>& areas)
{
    std::vector<int> h;
    histogram(labels, h);
    h[0] = 0;
    areas = matrix<int>(labels.width, labels.height, 0);
    for (size_t i = 0; i < labels.data.size(); ++i)
        areas.data[i] = h[labels.data[i]];
}

// Keeps objects of at least 1 / d of the largest area. With areas 900, 300 and 200 and d = 4 the
// limit is 225, so the last one goes. The labels are lost, as the result is a 0/1 mask, and
// telling objects apart again takes another call of label.
void remove_small_objects_from_labeled_image(image8& image, int d)
{
    // The area of each pixel's object (map_label_to_area), read from the histogram directly.
    std::vector<int> h;
    histogram(image, h);
    h[0] = 0;
    const int largest = image.data.empty() ? 0 : *std::max_element(h.cbegin(), h.cend());
    const int T = d != 0 ? largest / d : largest;
    // The background's area counts as 0: with no object as large as d (also with no object at
    // all) T is 0 and the whole image becomes one object.
    for (unsigned char& v : image.data)
        v = h[v] >= T ? 1 : 0;
}

// Counts the labels in use rather than the highest one, so gaps left by removed objects do no
// harm.
int count_objects_in_labeled_image(const image8& labels)
{
    std::vector<int> h;
    histogram(labels, h);
    return static_cast<int>(std::count_if(h.cbegin() + 1, h.cend(), [](int c) { return c > 0; }));
}

// The box of label c is stored at index c, with right and bottom exclusive: a lone run over
// columns 3 to 6 of row 2 gives {3, 2, 7, 3}. Index 0 and unused labels stay zero, which callers
// have to skip.
void find_borders(const image8& labels, std::vector<rect>& rects)
{
    const int L = labels.data.empty() ? 0 : *std::max_element(labels.data.cbegin(), labels.data.cend());
    rects.assign(static_cast<size_t>(L) + 1, rect());
    const int W = labels.width;
    for (int y = 0; y < labels.height; ++y) {
        const unsigned char* row = labels.data.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        int x = 0;
        while (x < W) {
            const unsigned char c = row[x];
            if (c == 0) {
                ++x;
                continue;
            }
            // A run of one label widens its box by its ends.
            const int first = x;
            while (x < W && row[x] == c)
                ++x;
            rect& r = rects[c];
            if (r.isZero()) {
                r = rect{first, y, x, y + 1};
                continue;
            }
            r.left = std::min(r.left, first);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
}

void remove_outside_objects_from_labeled_image(image8& labels)
{
    const int H = labels.height;
    // The central band for a height of 100 runs from 30 to 70. An object goes only if it lies
    // wholly above or below the band; touching it is enough to stay.
    const int lo = H / 2 - H / 5, hi = H / 2 + H / 5;
    std::vector<rect> rects;
    find_borders(labels, rects);
    for (size_t c = 1; c < rects.size(); ++c) {
        const rect& r = rects[c];
        if (r.isZero() || !(r.top > hi || r.bottom < lo))
            continue;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (labels.at(x, y) == static_cast<unsigned char>(c))
                    labels.at(x, y) = 0;
    }
}

void binary_invert(image8& image)
{
    for (unsigned char& v : image.data)
        v = v == 0 ? 1 : 0;
}

void binary_close_holes(image8& image)
{
    std::vector<Run> runs;
    const int k = labelRuns(image, [](unsigned char v) { return v == 0; }, runs);
    // The label counts of the inverse, label 0 being the image's set pixels; the largest count
    // is the outside.
    std::vector<long long> h(static_cast<size_t>(k) + 1, 0);
    long long nBackground = 0;
    for (const Run& r : runs) {
        h[static_cast<size_t>(r.n)] += r.e - r.s + 1;
        nBackground += r.e - r.s + 1;
    }
    h[0] = static_cast<long long>(image.data.size()) - nBackground;
    const int outside = static_cast<int>(std::max_element(h.begin(), h.end()) - h.begin());
    for (const Run& r : runs)
        if (r.n != 0 && r.n != outside)
            std::fill(&image.at(r.s, r.y), &image.at(r.e, r.y) + 1, static_cast<unsigned char>(1));
}

// Counts the runs on the mean row of all set pixels that are longer than half the longest one.
// Runs of 20, 12 and 4 pixels count as 2, since only the first two exceed 10.
int count_objects_in_center(const image8& image)
{
    long long sumY = 0, count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != 0) {
                sumY += y;
                ++count;
            }
    if (count == 0)
        return 0;
    const int row = static_cast<int>(sumY / count);
    std::vector<int> runs;
    int len = 0;
    for (int x = 0; x < image.width; ++x) {
        if (image.at(x, row) != 0) {
            ++len;
        } else if (len > 0) {
            runs.push_back(len);
            len = 0;
        }
    }
    // A run that reaches the right edge has no zero pixel after it and is added here.
    if (len > 0)
        runs.push_back(len);
    // The mean row can be empty, for example when one object lies above it and another below.
    if (runs.empty())
        return 0;
    const int longest = *std::max_element(runs.cbegin(), runs.cend());
    return static_cast<int>(std::count_if(runs.cbegin(), runs.cend(), [&](int r) { return r > longest / 2; }));
}

// Changes its argument: labels comes back as a 0/1 mask without the small objects. Holes are
// closed before counting so that a gap inside one subject does not split its run on the centre
// row.
int estimate_mice_count(image8& labels)
{
    remove_small_objects_from_labeled_image(labels, 4);
    image8 relabelled;
    label(labels, relabelled);
    remove_outside_objects_from_labeled_image(relabelled);
    binary_close_holes(relabelled);
    return count_objects_in_center(relabelled);
}

// ---- Pipeline ----------------------------------------------------------------------------------------

void auto_subject_roi(image8& A, image8& B)
{
    const image8 se5 = se_box(5);
    B = image8(A.width, A.height, 0);
    opening(A, B, se5);
    std::vector<int> h;
    histogram(B, h);
    const int t = auto_threshold(h);
    // The mask turns a result of -1 into 255, so that only pixels of the highest value are set.
    threshold(B, A, static_cast<unsigned char>(t & 0xFF));
    label(A, B);
    // After the swap A holds the labels, and B is free to be overwritten.
    A.swap(B);
    int n = estimate_mice_count(A);
    // The estimate is held between 1 and 5, so at least one subject is looked for.
    n = n == 0 ? 1 : std::min(n, 5);
    remove_small_objects_from_labeled_image(A, n + 1);
    label(A, B);
    remove_outside_objects_from_labeled_image(B);
    const image8 se7 = se_box(7);
    // Each pass erodes by 3 pixels per side, enough to part two subjects joined by a bridge 5
    // pixels wide. It stops at n objects, or after 20 passes if they never separate.
    for (int pass = 0; pass < 20 && count_objects_in_labeled_image(B) < n; ++pass) {
        threshold(B, A, 1);
        // binary_erosion leaves a border of 3 pixels unwritten, so B has to start at 0.
        B = image8(A.width, A.height, 0);
        binary_erosion(A, B, se7);
        label(B, A);
        remove_small_objects_from_labeled_image(A, n + 1);
        label(A, B);
    }
}

// Appends to rects without clearing it, and the final sort also orders boxes that were there
// before. True means that the search ran, not that a box was added.
bool find_subject_roi(const unsigned short* pPixels, int nWidth, int nHeight, std::vector<rect>& rects)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0)
        return false;
    const size_t n = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    const auto mm = std::minmax_element(pPixels, pPixels + n);
    const int lo = *mm.first, hi = *mm.second;
    // A flat image has no contrast to search, and the scaling below would divide by 0.
    if (lo == hi)
        return false;
    image8 A(nWidth, nHeight, 0), B(nWidth, nHeight, 0);
    // (v - lo) * 255 / (hi - lo) for every value of the range, looked up per pixel.
    std::vector<unsigned char> scaled(static_cast<size_t>(hi - lo) + 1);
    // With a range of 100 to 1100 the value 600 becomes 500 * 255 / 1000 = 127.
    for (int v = lo; v <= hi; ++v)
        scaled[static_cast<size_t>(v - lo)] = static_cast<unsigned char>((v - lo) * 255 / (hi - lo));
    for (size_t i = 0; i < n; ++i)
        A.data[i] = scaled[static_cast<size_t>(pPixels[i] - lo)];
    auto_subject_roi(A, B);
    std::vector<rect> found;
    find_borders(B, found);
    for (size_t c = 1; c < found.size(); ++c)
        if (!found[c].isZero())
            rects.push_back(found[c]);
    std::stable_sort(rects.begin(), rects.end(), rect_order);
    return true;
}

} // namespace SubjectROIAuto
