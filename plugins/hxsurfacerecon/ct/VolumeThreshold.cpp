/*
 * Small rules that derive thresholds, down-sampling factors and preview colours for a CT volume.
 * makeSubjectThreshold() picks the rule class by subject name and computes it at once; the rest
 * are independent functions.
 */
#include "ct/VolumeThreshold.h"

void VolmeThresholdNudeMouse::calculatedThresholdForObject(unsigned char nBase)
{
    // The result fits a byte for any base: 255 gives 179.5, cut to 179, and 0 gives 1.
    threshold = static_cast<unsigned char>(static_cast<int>(nBase * 0.7 + 1.0));
}

VolumeThreshold* makeSubjectThreshold(const QString& strSubject, unsigned char nBase)
{
    // The caller owns the returned object.
    VolumeThreshold* pThreshold = nullptr;
    if (strSubject.toLower().contains(QLatin1String("mouse")))
        pThreshold = new VolmeThresholdNudeMouse;
    else
        pThreshold = new VolmeThresholdPhantom;
    pThreshold->calculatedThresholdForObject(nBase);
    return pThreshold;
}

int downsampleFactorOfRow(int nRow)
{
    if (nRow < 0)
        return 1;
    return (1 << nRow) % 16;
}

int autoDownsampleFactor(double dSpacing)
{
    if (dSpacing <= 0.15)
        return 4;
    if (dSpacing <= 0.3)
        return 2;
    return 1;
}

void previewVolumeTable(unsigned char t, unsigned char aTable[1024])
{
    // The alpha stays between 1 and 26; a threshold of 45 gives 5.
    const unsigned char nAlpha = static_cast<unsigned char>(t / 10 + 1);
    for (int i = 0; i < 256; ++i) {
        unsigned char* p = aTable + 4 * i;
        if (i < t) {
            p[0] = p[1] = p[2] = p[3] = 0;
        } else {
            p[0] = 255;
            p[1] = 0;
            p[2] = 255;
            p[3] = nAlpha;
        }
    }
}

void markSliceTable(unsigned char t, unsigned char aTable[1024])
{
    // Entries below the threshold are left as they are, so the caller must have filled the table.
    for (int i = t; i < 256; ++i) {
        unsigned char* p = aTable + 4 * i;
        p[0] = 255;
        p[1] = 0;
        p[2] = 255;
    }
}
