#pragma once
/// \brief Bin counts of an image over a value range (filled by CILImage::Histogram).
///
/// Bin i of n over [min, max] counts the values v with floor((v - min) * n / (max - min)) = i;
/// v = max falls into the last bin and values outside [min, max] are not counted. When min equals
/// max every value equal to min counts in bin 0.

#include "hximage/CIL1DData.h"

class HXIMAGE_EXPORT CILHistogram : public CIL1DData
{
public:
    CILHistogram();
    CILHistogram(const CILHistogram&);
    CILHistogram& operator=(const CILHistogram&);
    ~CILHistogram() override;

    /// Largest bin count: far above any display (the histogram window stops at 65535) and small
    /// enough that the counts and their working buffers stay bounded.
    static constexpr long MaxBinCount = 1L << 24;

    /// Sets the bin count (negative counts become 0, counts above MaxBinCount become MaxBinCount)
    /// and clears every bin to 0.
    void setMaxBins(long bins);
    long MaxBins() const { return m_bins; }

    void setImageMin(double value);
    void setImageMax(double value);
    /// Writes the lower or upper limit into \a value (when not null); true once that limit was set.
    bool ImageMin(double* value) const;
    bool ImageMax(double* value) const;
    /// 1 once both limits were set, 0 before.
    int IsMaxMinSet() const;

    /// Cumulative sum: in place for a null \a target, else into \a target (this series unchanged).
    void integrate(CIL1DData* target = nullptr);

    /// Convolves the bins in place with \a kernel of \a length taps, centred on tap length / 2;
    /// bins outside the series repeat the first and the last bin. False for a null kernel or a
    /// length below 1.
    bool filter(const double* kernel, int length);

    /// Index of the first largest bin; -1 for an empty histogram.
    long MaxPos() const;

private:
    long m_bins = 0;
    double m_min = 0.0;
    double m_max = 0.0;
    bool m_minSet = false;
    bool m_maxSet = false;
};
