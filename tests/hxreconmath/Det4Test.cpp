// The single-precision 4 x 4 determinant.

#include "hxreconmath/linalg/Det4.h"

#include <gtest/gtest.h>

// Runs det4 over a table of small matrices whose determinants can be worked by hand and checks
// each result to within 1e-5, naming the case on a mismatch.
TEST(Det4, KnownMatrices_GiveTheirDeterminants)
{
    const struct {
        const char* name;
        float a[4][4];
        float det;
    } cases[] = {
        {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1.0f},
        {"diagonal", {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}}, 120.0f},
        {"two rows swapped", {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, -1.0f},
        {"singular", {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {3, 1, 4, 1}}, 0.0f},
        {"general", {{1, 0, 2, -1}, {3, 0, 0, 5}, {2, 1, 4, -3}, {1, 0, 5, 0}}, 30.0f},
        // The rows (p0, 1), (p1, 1), (p2, 1), (0, 0, 0, 1) give p0 . (p1 x p2).
        {"tetrahedron", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}, 1.0f},
    };
    // In "general" the second column holds a single 1, in row three, so the determinant is minus
    // its 3 x 3 minor: -(-25 + 10 - 15) = 30.
    for (const auto& c : cases)
        EXPECT_NEAR(det4(c.a), c.det, 1e-5f) << c.name;
}
