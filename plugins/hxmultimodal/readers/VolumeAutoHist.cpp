/*
 * Turns percentages of the total count into two bins by counting in from each end, then pushes
 * both outwards by the margin. Refused input returns before either output is written.
 */
#include "readers/VolumeAutoHist.h"

int AutoHist(int n, quint32*& pHistogram, float fLow, float fHigh, float fExtra, int& nLower, int& nUpper)
{
    if (n < 4 || fLow > 49 || fHigh > 49 || fExtra > 99 || !pHistogram)
        return 1;
    quint64 nTotal = 0;
    for (int i = 0; i < n; ++i)
        nTotal += pHistogram[i];

    int nLo = 0;
    const double dLowCount = double(fLow * float(nTotal)) / 100.0;
    quint64 nCount = 0;
    for (int i = 0; i < n; ++i) {
        if (dLowCount < double(nCount))
            break;
        nCount += pHistogram[i];
        nLo = i;
    }

    int nUp = 0;
    const double dHighCount = double(fHigh * float(nTotal)) / 100.0;
    if (dHighCount >= 0) {
        nCount = 0;
        for (int j = n - 1; j >= 0; --j) {
            nUp = j;
            if (j <= 1)
                break;
            nCount += pHistogram[j];
            if (double(nCount) > dHighCount)
                break;
        }
    }

    // The margin is a share of the widened window: 100 bins with 10 percent give int(1000 / 180) +
    // 1 = 6 bins at each end.
    const int nMargin = int(double(float(nUp - nLo + 1) * fExtra) / (2.0 * (100.0 - double(fExtra)))) + 1;
    nUpper = nUp + nMargin < n ? nUp + nMargin : n - 1;
    nLower = nLo - nMargin > 0 ? nLo - nMargin : 0;
    return 0;
}
