#pragma once
/// \brief The automatic value window of a volume from its histogram.

#include <QtGlobal>

/// The bins between which a histogram of \a n bins holds its values: the lower bin is where the
/// count from the bottom first exceeds \a fLow percent of the total, the upper bin where the
/// count from the top first exceeds \a fHigh percent; both are widened by a margin of \a fExtra
/// percent of the window (at least one bin). 0 when computed; 1 when refused (fewer than 4 bins,
/// a percentage of 50 or more for the ends, 100 or more for the margin, or no histogram), the
/// bins untouched. The counters are summed in 64 bits.
int AutoHist(int n, quint32*& pHistogram, float fLow, float fHigh, float fExtra, int& nLower, int& nUpper);
