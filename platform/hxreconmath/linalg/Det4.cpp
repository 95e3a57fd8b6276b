/*
 * Sums four signed 3 x 3 minors, each gathered row by row into m, the order det3 expects.
 */
#include "hxreconmath/linalg/Det4.h"

namespace {

float det3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

} // namespace

float det4(const float a[4][4])
{
    float fDet = 0.0f;
    for (int c = 0; c < 4; ++c) {
        float m[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int j = 0; j < 4; ++j)
                if (j != c)
                    m[k++] = a[r][j];
        const float fMinor = det3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        // The signs alternate along row 0, so the terms of c = 1 and c = 3 are negated.
        fDet += ((c % 2) ? -a[0][c] : a[0][c]) * fMinor;
    }
    return fDet;
}
