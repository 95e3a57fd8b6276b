/*
 * Formats numbers independently of the process locale and uses them to export a mesh as plain
 * indexed text or as a VRML scene. Each export builds its whole text in memory and passes it to
 * writeWhole, whose result it returns. Vertex indices are written zero-based, exactly as stored.
 */
#include "stitching/TriangleMesh.h"

#include "stitching/Curves.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <locale>
#include <sstream>

namespace stitchtext {

std::string fixed(double dValue, int nPrecision, int nWidth)
{
    char buf[400];
    // A result too long for the buffer gives an empty string, which is then padded like any other.
    // Width is a minimum: 1.5 with precision 3 and width 6 becomes " 1.500", while -12.25 becomes
    // "-12.250", seven characters uncut.
    auto res = std::to_chars(buf, buf + sizeof(buf), dValue, std::chars_format::fixed, nPrecision);
    std::string s(buf, res.ec == std::errc() ? res.ptr : buf);
    if (static_cast<int>(s.size()) < nWidth)
        s.insert(0, static_cast<size_t>(nWidth) - s.size(), ' ');
    return s;
}

std::string general(double dValue)
{
    std::ostringstream os;
    // Without this the global locale could bring in a decimal comma or digit grouping. The default
    // precision is six significant digits, so 1234567 becomes 1.23457e+06.
    os.imbue(std::locale::classic());
    os << dValue;
    return os.str();
}

} // namespace stitchtext

namespace {

bool writeWhole(const QString& path, const std::string& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::cout << "cannot open file for VMRL export, the file name is: "
                  << QFile::encodeName(path).constData();
        std::cout.flush();
        return false;
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        // Cancelling discards the temporary file, so a file already at the path keeps its content;
        // only commit replaces it.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Coordinates are rounded to three decimals, so very close vertices can come out equal. The line
// end is left to the caller because VRML needs a comma before it.
std::string vertexLine(const Point3D<double>& p)
{
    return "\t" + stitchtext::fixed(p.x, 3, 6) + " " + stitchtext::fixed(p.y, 3, 6) + " " + stitchtext::fixed(p.z, 3, 6);
}

} // namespace

// The second 2-D coordinate becomes z, matching the points Slice::IsThisEdgeYSliced produces.
// Existing triangle indices stay valid since vertices are only appended: with 10 vertices, three
// new points get the numbers 10 to 12.
template <>
void TriangleMesh<double>::add2DPointsWithConstantY(const std::vector<Point2D>& points, double y)
{
    vertices.reserve(vertices.size() + points.size());
    for (const Point2D& p : points)
        vertices.emplace_back(p.x, y, p.y);
}

template <>
bool TriangleMesh<double>::exportToXMSH(const QString& path) const
{
    std::string s;
    s += std::to_string(vertices.size()) + "\n";
    for (const auto& v : vertices)
        s += vertexLine(v) + "\n";
    s += std::to_string(triangles.size()) + "\n";
    for (const auto& t : triangles)
        s += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
    return writeWhole(path, s);
}

template <>
bool TriangleMesh<double>::exportToVRML(const QString& path) const
{
    std::string s;
    s += "#VRML V2.0 utf8\n\n";
    s += "DEF Mesh1-ROOT Transform {\n";
    s += "  translation 0 0 0\n";
    s += "  children [\n";
    s += "    Shape {\n";
    s += "      appearance Appearance {\n";
    s += "        material Material { \n";
    s += "          diffuseColor  " + stitchtext::fixed(0.75, 6) + " " + stitchtext::fixed(0.75, 6) + " " +
         stitchtext::fixed(0.75, 6) + "\n";
    s += "          specularColor  " + stitchtext::fixed(0.25, 6) + " " + stitchtext::fixed(0.25, 6) + " " +
         stitchtext::fixed(0.25, 6) + "\n";
    s += "          shininess 0.0\n";
    s += "          transparency 0.0\n";
    s += "          }\n";
    s += "        } \n";
    s += "      geometry DEF Mesh1-FACES IndexedFaceSet {\n";
    s += "        ccw TRUE\n";
    s += "        solid FALSE\n";
    s += "coord DEF Mesh1-COORD Coordinate { point [\n";
    // An empty mesh is only reported; the file is still written, with empty point and index lists.
    if (vertices.empty()) {
        std::cout << "no data in the mesh, num of pts: " << 0;
        std::cout.flush();
    }
    for (size_t i = 0; i < vertices.size(); ++i)
        s += vertexLine(vertices[i]) + (i + 1 < vertices.size() ? ",\n" : "\n");
    s += "]      }\n";
    s += "        coordIndex [\n";
    // The −1 ends each face. The comma after the last one is harmless, as VRML treats commas as
    // white space.
    for (const auto& t : triangles)
        s += std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) + ", -1,\n";
    s += "]\n";
    s += "      }\n";
    s += "    }\n";
    s += "  ]\n";
    s += "}\n";
    s += "\t  DEF LIGHT0 PointLight {\n";
    s += "\t\tlocation 1000 1000 1000\n";
    s += "\t\tintensity 0.3\n";
    s += "\t\tcolor 1.0 1.0 1.0\n";
    s += "\t\ton TRUE\n";
    s += "\t\t}\n";
    return writeWhole(path, s);
}
