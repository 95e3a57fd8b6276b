// The stand-alone viewing camera: set-up from a box, the trackball about a centre, matrices and
// the one-line text form.

#include "hxcore/scene3d/Camera.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <cstdio>

// Exercises the camera without a window: values are set through Init, LookAt or Frustum and read
// back from its public fields, its vectors and its matrices. The first test pins the frustum
// derived from a box, the second uses the trackball and the screen matrices. The last two send the
// camera frame through a text file, where the order of the twelve numbers and the handling of a
// broken line matter.
TEST(Camera, Init_FromABox_FrustumAndEye)
{
    Camera cam;
    // The box from (0, 0, 0) to (2, 0, 0) has its centre at (1, 0, 0) and half its diagonal is 1.
    // With 90 degrees and a near distance of 0.5 the top is 0.5 x tan 45 = 0.5, and the aspect
    // ratio 2 makes the right edge 1.0.
    cam.Init(Vec3f(0, 0, 0), Vec3f(2, 0, 0), 90.0f, 2.0f, 0.5f, 4.0f);
    EXPECT_EQ(cam.Focus, Vec3f(1, 0, 0));
    EXPECT_FLOAT_EQ(cam.FocusRadius, 1.0f);
    EXPECT_FLOAT_EQ(cam.Near, 0.5f);
    EXPECT_FLOAT_EQ(cam.Far, 4.0f);
    EXPECT_NEAR(cam.Top, 0.5f, 1e-5f);
    EXPECT_NEAR(cam.Right, 1.0f, 1e-5f);
    EXPECT_EQ(cam.wCOP(), Vec3f(1, 0, 2.5));
    EXPECT_EQ(cam.ViewDir(), Vec3f(0, 0, -1));

    // A copy takes frame and frustum, not the focus; copying onto itself changes nothing.
    Camera copy(cam);
    EXPECT_EQ(copy.wCOP(), cam.wCOP());
    EXPECT_FLOAT_EQ(copy.Far, 4.0f);
    EXPECT_EQ(copy.Focus, Vec3f(0, 0, 0));
    cam.Copy(cam);
    EXPECT_EQ(cam.wCOP(), Vec3f(1, 0, 2.5));
}

TEST(Camera, TrackBallAndMatrices_KeepTheCentreAndInvert)
{
    Camera cam;
    cam.Init(Vec3f(-1, -1, -1), Vec3f(1, 1, 1), 45.0f, 1.5f, 0.5f, 6.0f);
    const Vec3f centre(0.3, 0.2, 0.1);
    // A turn about a point must leave that point where the camera sees it, so its camera
    // coordinates before and after are compared.
    const Vec3f before = cam.WorldToCam(centre);
    cam.TrackBallRotate(centre, 0.4f, 1);
    cam.TrackBallRotate(centre, -0.7f, 0);
    const Vec3f after = cam.WorldToCam(centre);
    // The turning angles are single precision.
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.z, before.z, 1e-6);

    float a[16], b[16], p[16];
    cam.GetXform_Obj2Screen(a, 640, 480);
    cam.GetXform_Screen2Obj(b, 640, 480);
    // The two matrices undo each other only for the same window size. Their product is the
    // identity, whose diagonal sits at the indices 0, 5, 10 and 15.
    Camera::MultMat(p, a, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-3f) << i;
}

TEST(Camera, TextLine_WriteThenRead_RestoresTheFrameOnly)
{
    Camera cam;
    cam.LookAt(Vec3f(1, 2, 3), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    cam.Frustum(-2, 2, -1, 1, 0.5f, 50);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The temporary file lends its name; the camera writes through a C stream, which has to be
    // closed before the line is read back.
    FILE* pOut = std::fopen(file.fileName().toLocal8Bit().constData(), "w");
    cam.WriteToFile(pOut);
    std::fclose(pOut);
    Camera back;
    FILE* pIn = std::fopen(file.fileName().toLocal8Bit().constData(), "r");
    EXPECT_TRUE(back.ReadFromFile(pIn));
    std::fclose(pIn);
    EXPECT_NEAR(back.Z.x, cam.Z.x, 1e-6);
    EXPECT_NEAR(back.Origin.z, 3.0, 1e-6);
    // The written camera had 50; 10 is what a new camera starts with.
    EXPECT_FLOAT_EQ(back.Far, 10.0f) << "the frustum is not part of the line";
}

TEST(Camera, ReadFromFile_TwelveNumbersAcrossLines_FalseOnlyAtTheEndBeforeTheFirst)
{
    const struct {
        const char* what;
        const char* text;
        bool read;
        double originZ; // the twelfth number, or the origin's z the camera had
        double xAxisY;  // the second number
    } cases[] = {
        {"one number per line after a blank line", "\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", true, 12.0, 2.0},
        {"numbers spread over two lines", "1 2 3 4 5 6\n 7 8 9 10 11 12", true, 12.0, 2.0},
        {"a partial read stops at a word", "1 2 3 x 5 6 7 8 9 10 11 12\n", true, -7.0, 2.0},
        {"only blank lines", "\n\n  \n", false, -7.0, -5.0},
        {"a word first", "camera\n", true, -7.0, -5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.text);
        file.close();
        Camera cam;
        // -5 and -7 occur in none of the texts, so a field that was not read can be recognised.
        cam.X.y = -5.0;
        cam.Origin.z = -7.0;
        FILE* pIn = std::fopen(QFile::encodeName(file.fileName()).constData(), "r");
        ASSERT_TRUE(pIn);
        // True does not mean a complete frame. The row "1 2 3 x" sets three numbers and keeps the
        // old origin, and a word at the start changes nothing, yet both return true.
        EXPECT_EQ(cam.ReadFromFile(pIn), c.read);
        std::fclose(pIn);
        EXPECT_EQ(cam.Origin.z, c.originZ);
        EXPECT_EQ(cam.X.y, c.xAxisY);
    }
}
