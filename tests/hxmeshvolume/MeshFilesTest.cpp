// Mesh text files and DXF faces through real streams and files.
#include "MeshFixtures.h"

#include "hxmeshvolume/mesh/mesh_io.h"

#include "hxtest/CommaLocale.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

namespace {

using IA3D::mesh;
using P = mesh::_Point;

// Sends meshes through the text writer and reader and faces through the DXF reader, over string
// streams and one temporary file, and compares text, counts and coordinates. The text layout
// relied on is a point count, one row per point, a triangle count, one row of zero-based indices
// per triangle, and then optional blocks of matrices. Loading is checked for what it derives or
// leaves alone as well as for what it reads. The DXF cases build most of their input with the
// helper face.
TEST(MeshFiles, Save_TwoPointsNoTriangles_FourLines)
{
    mesh m;
    m.add_point(P(1, 2, 3));
    m.add_point(P(4.5, 5, 6));
    std::ostringstream out;
    IA3D::save_mesh(out, m);
    // The whole text is compared, so the separators count too, and a mesh without triangles still
    // writes its 0.
    EXPECT_EQ(out.str(), "2\n1 2 3\n4.5 5 6\n0\n");
}

TEST(MeshFiles, SaveLoad_FileWithMatrices_RoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("skin.txt").toStdString();
    // 6 bands and 8 slices give 2 + 5 * 8 = 42 points and 2 * 8 * 5 = 80 triangles.
    mesh m = meshfixtures::ellipsoid(2, 3, 1, 6, 8);
    {
        std::ofstream out(path);
        // 17 significant digits bring a double back unchanged; the exact comparisons of x below
        // would fail with the default of 6.
        out.precision(17);
        IA3D::save_mesh(out, m);
        // The matrices are appended by hand: a count of 2, then for each an id and 16 numbers.
        // Both blocks use id 5 on purpose, the first with 0 to 15, the second with 100 to 115.
        out << "2\n5";
        for (int i = 0; i < 16; ++i)
            out << ' ' << i;
        out << "\n5";
        for (int i = 0; i < 16; ++i)
            out << ' ' << 100 + i;
        out << '\n';
    }
    std::ifstream in(path);
    mesh back;
    // The text holds no colour, so the one set here must survive the load.
    back.set_color(0.5, 0.5, 0.5, 1.0);
    std::map<int, std::vector<double>> matrices;
    ASSERT_TRUE(IA3D::load_mesh(in, back, &matrices));
    ASSERT_EQ(back.points.size(), m.points.size());
    for (std::size_t i = 0; i < m.points.size(); ++i)
        EXPECT_EQ(back.points[i].x, m.points[i].x);
    ASSERT_EQ(back.triangles.size(), m.triangles.size());
    EXPECT_EQ(back.triangles[3].t2, m.triangles[3].t2);
    // Normals and ranges are not in the text either; the loader has to leave them computed, one
    // normal per triangle.
    EXPECT_EQ(back.normals.size(), m.triangles.size());
    EXPECT_EQ(back.z_range, m.z_range);
    EXPECT_EQ(back.color.red, 0.5);
    // Two blocks with the same id make one entry, and the later block wins: 100 first, 100 + 15 =
    // 115 last.
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_EQ(matrices[5][0], 100.0);
    EXPECT_EQ(matrices[5][15], 115.0);
}

TEST(MeshFiles, Load_EndsAfterTriangles_MapUnchanged)
{
    std::istringstream in("3\n0 0 0\n1 0 0\n0 1 0\n1\n0 1 2\n");
    mesh m;
    // The stream stops after the triangles, so the entry put in beforehand must still be there: a
    // missing matrix section is neither an error nor a reason to clear the map.
    std::map<int, std::vector<double>> matrices{{1, std::vector<double>(16, 7.0)}};
    ASSERT_TRUE(IA3D::load_mesh(in, m, &matrices));
    EXPECT_EQ(matrices.size(), 1u);
    EXPECT_EQ(m.triangles.size(), 1u);
}

TEST(MeshFiles, Load_MalformedInput_Refused)
{
    const char* bad[] = {
        "3\n0 0 0\n1 x 0\n0 1 0\n0\n",         // token that is not a number
        "3\n0 0 0\n1 0 0\n",                    // short file
        "2000000000\n0 0 0\n",                  // count larger than the data
        "-5\n",                                 // negative count
        "3\n0 0 0\n1 0 0\n0 1 0\n1\n0 1 3\n",   // index out of range
        "3\n0 0 0\n1 0 0\n0 1 0\n1\n0 -1 2\n",  // negative index
        "3\n0 0 0\n1 0 0\n0 1 0\n900000\n0 1 2\n", // triangle count larger than the data
        "1000000",                              // a count that ends the file: nothing left
        "3\n0 0 0\n1 0 0\n0 1 0\n900000",       // the same for the triangles
    };
    for (const char* text : bad) {
        std::istringstream in(text);
        mesh m;
        EXPECT_FALSE(IA3D::load_mesh(in, m, nullptr)) << text;
        EXPECT_TRUE(m.triangles.empty());
        // Capacity is checked, not size: memory reserved from the stated count, before the data
        // bears it out, would show here. A limit of 10 leaves room for normal vector growth over
        // three points.
        EXPECT_LE(m.points.capacity(), 10u) << text;
        EXPECT_LE(m.triangles.capacity(), 10u) << text;
    }
}

TEST(MeshFiles, SaveLoad_CommaLocale_ClassicNumbers)
{
    // The program sets the C library locale from the environment; streams keep the classic one.
    hxtest::CommaLocale comma(LC_ALL);
    // Without a comma locale in force the comparison below would pass for the wrong reason, so the
    // test stops here.
    ASSERT_TRUE(comma.active()) << hxtest::CommaLocale::missing();
    mesh m;
    m.add_point(P(1.5, 2.25, -3.125));
    std::ostringstream out;
    IA3D::save_mesh(out, m);
    // These values are exact in binary and short in decimal, so the default precision loses
    // nothing on the way back.
    EXPECT_EQ(out.str(), "1\n1.5 2.25 -3.125\n0\n");
    std::istringstream in(out.str());
    mesh back;
    EXPECT_TRUE(IA3D::load_mesh(in, back, nullptr));
    EXPECT_EQ(back.points[0].y, 2.25);
}

// Writes one 3DFACE as pairs of lines, a group code and its value: 10, 20, 30 are x, y, z of the
// first corner, 11, 21, 31 of the second, and so on. The fourth corner repeats the third, the DXF
// way to state a triangle.
std::string face(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    std::ostringstream s;
    s << "0\n3DFACE\n8\n0\n10\n" << a << "\n20\n" << b << "\n30\n" << c << "\n11\n" << d << "\n21\n" << e << "\n31\n" << f
      << "\n12\n" << g << "\n22\n" << h << "\n32\n" << i << "\n13\n" << g << "\n23\n" << h << "\n33\n" << i << "\n";
    return s.str();
}

TEST(MeshFiles, Dxf_FacesAndOddLines_MergedScaledOrSkipped)
{
    {
        std::istringstream in("0\nSECTION\n" + face(1, 2, 3, 4, 5, 6, 7, 8, 9) + "0\nENDSEC\n0\nEOF\n");
        mesh m;
        ASSERT_TRUE(IA3D::load_mesh_dxf(in, m));
        ASSERT_EQ(m.points.size(), 3u);
        // Coordinates are multiplied by ten on loading: 1 becomes 10 and 9 becomes 90.
        EXPECT_EQ(m.points[0].x, 10.0);
        EXPECT_EQ(m.points[2].z, 90.0);
        EXPECT_EQ(m.triangles.size(), 1u);
    }
    {
        std::istringstream in(face(0, 0, 0, 1, 0, 0, 0, 1, 0) + face(1, 0, 0, 1, 1, 0, 0, 1, 0));
        mesh m;
        ASSERT_TRUE(IA3D::load_mesh_dxf(in, m));
        // The faces share (1, 0, 0) and (0, 1, 0), so their six corners merge into four points.
        EXPECT_EQ(m.points.size(), 4u);
        EXPECT_EQ(m.triangles.size(), 2u);
    }
    {
        // Both triples carry first-corner codes, one with a leading blank and one with a carriage
        // return. No second or third corner follows, so no point may be left behind.
        std::istringstream in("0\n3DFACE\n 10\n1\n20\n2\n30\n3\n10\r\n1\n20\n2\n30\n3\n");
        mesh m;
        ASSERT_TRUE(IA3D::load_mesh_dxf(in, m));
        EXPECT_TRUE(m.points.empty());
    }
    {
        std::istringstream in("0\nSECTION\n2\nHEADER\n0\nENDSEC\n");
        mesh m;
        EXPECT_TRUE(IA3D::load_mesh_dxf(in, m));
        EXPECT_TRUE(m.triangles.empty());
    }
    {
        // A face cut off by the end of the input is dropped.
        std::istringstream in(face(0, 0, 0, 1, 0, 0, 0, 1, 0) + "0\n3DFACE\n10\n5\n20\n5\n30\n5\n11\n6\n");
        mesh m;
        ASSERT_TRUE(IA3D::load_mesh_dxf(in, m));
        EXPECT_EQ(m.triangles.size(), 1u);
        // The cut-off face had a complete first corner (5, 5, 5); it must not stay as a fourth
        // point.
        EXPECT_EQ(m.points.size(), 3u);
    }
}

} // namespace
