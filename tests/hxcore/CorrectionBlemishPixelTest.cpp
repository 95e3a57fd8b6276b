// Repair of a pixel that overflows the 16-bit range after the blemish division.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionTestSupport.h"

#include <gtest/gtest.h>

using corrtest::at;
using corrtest::makeImage;

// The replacement is the largest neighbour above 0 and not above 65535, or 65535 if none
// qualifies. At the corner (0, 0) only 5, 7 and 6 are in reach, so the result is 7 although 9 and
// 60000 stand further away.
TEST(CorrectOverflowPixel, Neighbourhood_Table_LargestValidValue)
{
    struct Case {
        const char* name;
        std::vector<double> values; // 3 x 3, row by row
        int x, y;
        double expected;
    };
    const Case cases[] = {
        {"centre: largest of (0, 65535]", {10, 20, 30, 40, 100000, 60, 70, 80, 90}, 1, 1, 90},
        {"corner reads a 2 x 2 block only", {100000, 5, 9, 7, 6, 60000, 8, 60000, 60000}, 0, 0, 7},
        {"all neighbours above the range", {70000, 70000, 70000, 70000, 100000, 70000, 70000, 70000, 70000}, 1, 1,
         65535},
        {"neighbours at most 0", {0, -5, 0, 0, 100000, -1, 0, 0, -7}, 1, 1, 65535},
        {"65535 itself qualifies", {1, 2, 3, 4, 100000, 65535, 7, 8, 9}, 1, 1, 65535},
    };
    for (const Case& c : cases) {
        // The image must be float, because the overflowing 100000 and the negative neighbours do
        // not fit into 16 unsigned bits.
        CILImage image = makeImage(HXS_DT_FLOAT, 3, 3, c.values);
        correctOverflowPixel(image, c.x, c.y);
        EXPECT_FLOAT_EQ(at(image, c.x, c.y), c.expected) << c.name;
    }
}
