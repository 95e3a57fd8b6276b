// The process-wide record of the last OpenGL viewport and orthographic projection.

#include "hxtoolkit/gl/Singleton.h"

#include <gtest/gtest.h>

TEST(GlSingletonTest, GetInstance_RecordsValues_SameRecordReadBack)
{
    Singleton* first = Singleton::getInstance();
    ASSERT_NE(first, nullptr);
    first->glViewport(2, 76, 296, 148);
    first->glOrtho(0.0, 296.0, 0.0, 148.0, -1.0, 1.0);

    // The values are read back through a second getInstance call, so a new record per call would
    // be noticed.
    const Singleton* again = Singleton::getInstance();
    EXPECT_EQ(again, first);
    const int* vp = again->getGlViewPortData();
    EXPECT_EQ(vp[0], 2);
    EXPECT_EQ(vp[1], 76);
    EXPECT_EQ(vp[2], 296);
    EXPECT_EQ(vp[3], 148);
    // The six numbers keep the order of the glOrtho arguments: left, right, bottom, top, near,
    // far.
    const double* ortho = again->getGLOrthoData();
    const double expected[6] = {0.0, 296.0, 0.0, 148.0, -1.0, 1.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(ortho[i], expected[i]) << i;
}
