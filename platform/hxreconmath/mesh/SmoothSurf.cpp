/*
 * Smooths a mesh in place by pulling vertices towards the mean of their neighbours. The polygon
 * list is turned into neighbour lists once, and the iterations then only move coordinates.
 */
#include "mesh/SmoothSurf.h"

#include <algorithm>
#include <vector>

void SmoothSurf(float* pVertices, long nVertices, const int64_t* pPolygons, long nLength, int nIterations,
                float fFactor)
{
    if (!pVertices || nVertices <= 0 || !pPolygons || nLength <= 0 || nIterations <= 0)
        return;
    // Neighbour lists from the polygons' edges.
    std::vector<std::vector<long>> neighbours(static_cast<size_t>(nVertices));
    for (long i = 0; i < nLength;) {
        const long n = static_cast<long>(pPolygons[i]);
        // A count that is not positive or runs past the list ends the reading, since the next
        // polygon cannot be located; those already read still count.
        if (n <= 0 || i + 1 + n > nLength)
            break;
        bool bValid = true;
        for (long k = 0; k < n; ++k)
            bValid = bValid && pPolygons[i + 1 + k] >= 0 && pPolygons[i + 1 + k] < nVertices;
        if (bValid)
            for (long k = 0; k < n; ++k) {
                const long a = static_cast<long>(pPolygons[i + 1 + k]);
                // The modulo closes the polygon by joining its last corner to the first.
                const long b = static_cast<long>(pPolygons[i + 1 + (k + 1) % n]);
                if (a != b) {
                    neighbours[size_t(a)].push_back(b);
                    neighbours[size_t(b)].push_back(a);
                }
            }
        i += n + 1;
    }
    for (auto& list : neighbours) {
        std::sort(list.begin(), list.end());
        // An edge shared by two polygons was entered twice and must weigh only once.
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    std::vector<float> next(pVertices, pVertices + 3 * nVertices);
    for (int it = 0; it < nIterations; ++it) {
        for (long v = 0; v < nVertices; ++v) {
            const auto& list = neighbours[size_t(v)];
            if (list.empty())
                continue;
            double m[3] = {0, 0, 0};
            for (long u : list)
                for (int k = 0; k < 3; ++k)
                    m[k] += pVertices[3 * u + k];
            for (int k = 0; k < 3; ++k) {
                const double c = pVertices[3 * v + k];
                // With neighbours at 1 and 3, c = 0 and a factor of 0.5, the coordinate becomes 1.
                next[size_t(3 * v + k)] = float(c + fFactor * (m[k] / double(list.size()) - c));
            }
        }
        // Copied back only after the full sweep, so the result does not depend on vertex order.
        std::copy(next.begin(), next.end(), pVertices);
    }
}
