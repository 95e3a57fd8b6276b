// One-dimensional series, histograms and line profiles (storage and the series operations).

#include "hximage/CIL1DData.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILLineProfile.h"

#include "core/PixelDispatch_p.h"

#include <algorithm>
#include <cstdint>

using namespace hximage_impl;

namespace {

// Keeps series of numbers as doubles and implements the work done on them: conversion from and to
// pixel types, extremes and level search, the running sum and smoothing of histograms, and the
// settings that select a profile line. Histograms use the same m_values storage as plain series,
// with one entry per bin. The counts and the profile samples come from CILImage, which reads the
// bin count, limits and line settings kept here, so these have to be in place before an image is
// asked to fill the series.
template <typename S>
void readArray(const void* data, long n, std::vector<double>& out)
{
    const S* p = static_cast<const S*>(data);
    out.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<double>(p[i]);
}

} // namespace

// ---- CIL1DData ----------------------------------------------------------------------------------

CIL1DData::CIL1DData() = default;
CIL1DData::CIL1DData(const CIL1DData&) = default;
CIL1DData& CIL1DData::operator=(const CIL1DData&) = default;
CIL1DData::~CIL1DData() = default;

bool CIL1DData::initWithArray(const void* data, long n, HXSDataTypes type)
{
    if (n < 0 || (n > 0 && !data))
        return false;
    // Filled apart from m_values, so an unsupported type returns false with the old series intact.
    std::vector<double> values;
    switch (type) {
    case HXS_DT_UINT8: readArray<uint8_t>(data, n, values); break;
    case HXS_DT_UINT16: readArray<uint16_t>(data, n, values); break;
    // Whole numbers beyond 2^53 are rounded here, since a double cannot hold each of them.
    case HXS_DT_INT64: readArray<int64_t>(data, n, values); break;
    case HXS_DT_FLOAT: readArray<float>(data, n, values); break;
    case HXS_DT_DOUBLE: readArray<double>(data, n, values); break;
    case HXS_DT_INT8: readArray<int8_t>(data, n, values); break;
    case HXS_DT_INT16: readArray<int16_t>(data, n, values); break;
    default: return false;
    }
    m_values = std::move(values);
    return true;
}

double CIL1DData::Min() const
{
    return m_values.empty() ? 0.0 : *std::min_element(m_values.begin(), m_values.end());
}

double CIL1DData::Max() const
{
    return m_values.empty() ? 0.0 : *std::max_element(m_values.begin(), m_values.end());
}

// The buffer needs room for numPoints() elements of the requested type; its size is not checked.
bool CIL1DData::getData(HXSDataTypes type, void* buffer) const
{
    if (!buffer)
        return false;
    return dispatchPixel(type, [&](auto tag) {
        using T = decltype(tag);
        T* out = static_cast<T*>(buffer);
        for (std::size_t i = 0; i < m_values.size(); ++i)
            out[i] = store<T>(m_values[i]);
    });
}

bool CIL1DData::valueAtIndex(long index, void* value, HXSDataTypes type) const
{
    // On an empty series this refuses every index, so value is left unwritten.
    if (!value || index < 0 || index >= numPoints())
        return false;
    const double v = m_values[static_cast<std::size_t>(index)];
    return dispatchPixel(type, [&](auto tag) {
        using T = decltype(tag);
        *static_cast<T*>(value) = store<T>(v);
    });
}

// Returns the first index, not the nearest value: for {1, 4, 10} and level 0.5 as a fraction of
// the maximum, the target is 5 and the result 2. An empty series gives -1.
long CIL1DData::findLevel(double level, bool fractionOfMax) const
{
    const double target = fractionOfMax ? level * Max() : level;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i] >= target)
            return static_cast<long>(i);
    }
    return -1;
}

// ---- CILHistogram -------------------------------------------------------------------------------

CILHistogram::CILHistogram() = default;
CILHistogram::CILHistogram(const CILHistogram&) = default;
CILHistogram& CILHistogram::operator=(const CILHistogram&) = default;
CILHistogram::~CILHistogram() = default;

void CILHistogram::setMaxBins(long bins)
{
    m_bins = std::clamp(bins, 0L, MaxBinCount);
    // Changing the bin count discards the counts, even when the number stays the same;
    // CILImage::Histogram relies on this to zero them when all pixels are excluded. The limits are
    // kept.
    m_values.assign(static_cast<std::size_t>(m_bins), 0.0);
}

void CILHistogram::setImageMin(double value)
{
    m_min = value;
    m_minSet = true;
}

void CILHistogram::setImageMax(double value)
{
    m_max = value;
    m_maxSet = true;
}

// The value is written even when no minimum was set; only the return value tells whether it was.
bool CILHistogram::ImageMin(double* value) const
{
    if (value)
        *value = m_min;
    return m_minSet;
}

bool CILHistogram::ImageMax(double* value) const
{
    if (value)
        *value = m_max;
    return m_maxSet;
}

// One limit alone counts as unset: CILImage::Histogram then measures both and replaces the one
// given, while HistogramOfRect refuses to count.
int CILHistogram::IsMaxMinSet() const
{
    return m_minSet && m_maxSet ? 1 : 0;
}

void CILHistogram::integrate(CIL1DData* target)
{
    if (!target) {
        // In place: no second series of the histogram's size.
        double sum = 0.0;
        for (double& v : m_values) {
            sum += v;
            v = sum;
        }
        return;
    }
    // Built separately so that the histogram keeps its plain counts when another series receives
    // the sums: {1, 2, 3} gives {1, 3, 6}.
    std::vector<double> cumulative(m_values.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        sum += m_values[i];
        cumulative[i] = sum;
    }
    target->values() = std::move(cumulative);
}

// Applies the kernel in its given order, without reversing or normalising it, so the total count
// is scaled by the sum of the weights.
bool CILHistogram::filter(const double* kernel, int length)
{
    if (!kernel || length < 1)
        return false;
    const long n = numPoints();
    if (n == 0)
        return true;
    std::vector<double> out(static_cast<std::size_t>(n));
    // An even length reaches one bin further to the left: length 4 gives centre 2 and the window i
    // - 2 to i + 1.
    const long centre = length / 2;
    // Bins whose window reaches past an end repeat the end bin; the others read their window
    // without the clamp. Every output adds its terms in the same order either way.
    const long interiorBegin = std::min(n, centre), interiorEnd = std::max(interiorBegin, n - (length - 1 - centre));
    // For bin 0 and a kernel of length 5, j would start at -2; the clamp makes the first three
    // weights all read bin 0.
    const auto edgeBin = [&](long i) {
        double acc = 0.0;
        for (long k = 0; k < length; ++k) {
            const long j = std::clamp(i + k - centre, 0L, n - 1);
            acc += kernel[k] * m_values[static_cast<std::size_t>(j)];
        }
        out[static_cast<std::size_t>(i)] = acc;
    };
    for (long i = 0; i < interiorBegin; ++i)
        edgeBin(i);
    long i = interiorBegin;
    // Blocks of neighbouring bins, each with its own sum: the kernel loop runs outside, so the
    // additions of a block are independent of each other (and vectorise).
    constexpr long kBlock = 32;
    // The last window of a block still ends inside the series, because interiorEnd already leaves
    // out the bins whose window would pass the end.
    for (; i + kBlock <= interiorEnd; i += kBlock) {
        const double* window = m_values.data() + (i - centre);
        double acc[kBlock] = {};
        for (long k = 0; k < length; ++k) {
            const double w = kernel[k];
            const double* src = window + k;
            for (long j = 0; j < kBlock; ++j)
                acc[j] += w * src[j];
        }
        std::copy(acc, acc + kBlock, out.data() + i);
    }
    // Takes the fewer than 32 interior bins left after the blocks; i then stands at interiorEnd,
    // where the right edge begins.
    for (; i < interiorEnd; ++i) {
        const double* window = m_values.data() + (i - centre);
        double acc = 0.0;
        for (long k = 0; k < length; ++k)
            acc += kernel[k] * window[k];
        out[static_cast<std::size_t>(i)] = acc;
    }
    for (; i < n; ++i)
        edgeBin(i);
    // Replaced only now, because later bins still need the unfiltered values of their neighbours.
    m_values = std::move(out);
    return true;
}

// Among equal maxima the first bin wins: {2, 7, 7} gives 1.
long CILHistogram::MaxPos() const
{
    if (m_values.empty())
        return -1;
    return static_cast<long>(std::max_element(m_values.begin(), m_values.end()) - m_values.begin());
}

// ---- CILLineProfile -----------------------------------------------------------------------------

CILLineProfile::CILLineProfile() = default;
CILLineProfile::CILLineProfile(const CILLineProfile&) = default;
CILLineProfile& CILLineProfile::operator=(const CILLineProfile&) = default;
CILLineProfile::~CILLineProfile() = default;

void CILLineProfile::setLineWidth(int width)
{
    // lineProfile averages over this many pixels across the line, so at least one must remain.
    m_width = std::max(1, width);
}

// The number is not checked here; for a row or column outside the image lineProfile returns 0.
void CILLineProfile::setLineNumber(int number, int type)
{
    m_number = number;
    m_type = type;
}

void CILLineProfile::setLinePoints(float x1, float y1, float x2, float y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    // Selects the end points over a line number set earlier; the later of the two setters decides
    // which line is read.
    m_type = FreeLine;
}

void CILLineProfile::setLinePoints(const QPointF& a, const QPointF& b)
{
    setLinePoints(static_cast<float>(a.x()), static_cast<float>(a.y()), static_cast<float>(b.x()),
                  static_cast<float>(b.y()));
}
