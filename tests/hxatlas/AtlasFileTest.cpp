// The atlas file's rules and its implicit mesh document, element by element.

#include "HXAtlasFile.h"

#include "AtlasTestMeshes.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTemporaryDir>

// Checks the rules for atlas names, atlas paths and mesh readers from small tables, without
// touching a dialog. A typed name is trimmed, put in lower case and given the suffix; a name that
// could lead out of the organs folder yields an empty path, which callers have to test for. The
// second test builds one document from a small box and checks its raw text first, then its parsed
// elements.
TEST(AtlasFile, NamesAndReaders_TypedNamesSuffixesAndUnsafeNames)
{
    EXPECT_EQ(hxatlas::atlasFileName(QStringLiteral("Mouse Atlas ")), QStringLiteral("mouse atlas.atlas"));
    // The suffix is added even when the typed name already ends with it.
    EXPECT_EQ(hxatlas::atlasFileName(QStringLiteral("a.atlas")), QStringLiteral("a.atlas.atlas"));
    QTemporaryDir dir;
    const QString organs = dir.filePath(QStringLiteral("organs"));
    EXPECT_EQ(hxatlas::atlasPath(organs, QStringLiteral(" Liver ")), organs + QStringLiteral("/liver.atlas"));
    for (const char* bad : {"", "  ", "../x", "a/b", "a\\b", "c:d"})
        EXPECT_TRUE(hxatlas::atlasPath(organs, QLatin1String(bad)).isEmpty()) << bad;

    // Reader 1 goes with ".iv", 2 with ".dxf" and 0 with the rest. The match is case-sensitive and
    // looks at the end of the path only, so "/m/my.iv/skin.stl" gives 0 despite its folder name.
    const struct {
        const char* path;
        int reader;
    } cases[] = {{"/m/skin.iv", 1}, {"/m/skin.IV", 0}, {"/m/skin.dxf", 2}, {"/m/skin.DXF", 0},
                 {"/m/skin.stl", 0}, {"/m/my.iv2/skin.stl", 0}, {"/m/my.iv/skin.stl", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(hxatlas::meshReaderOf(QLatin1String(c.path)), c.reader) << c.path;
}

TEST(AtlasFile, ImplicitMeshDocument_ChildrenInOrderIndicesFromOneAndNumberForms)
{
    C3DMesh mesh{QStringLiteral("skin")};
    ASSERT_TRUE(atlastest::load(mesh, atlastest::box(10.0f)));
    std::vector<double> coeffs(84);
    // Thirds have no finite decimal form, so coefficient 1 shows how many digits are written.
    for (size_t i = 0; i < coeffs.size(); ++i)
        coeffs[i] = double(i) / 3.0;
    const QByteArray doc = hxatlas::implicitMeshDocument(QStringLiteral("/data/Skin Mesh.stl"), {0.0, 0.0, 0.0}, coeffs, mesh);
    // Layout is checked on the raw bytes, because the comparisons on the parsed document below
    // would not notice a changed line break or indentation.
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HX3D.Organ.Atlas.Data>"));
    EXPECT_TRUE(doc.endsWith(">\n\n")) << "the serialised document's own line break, then one more";
    EXPECT_TRUE(doc.contains("\n <organ_set")) << "one blank of indentation per level";

    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(doc));
    const QDomElement root = dom.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("organ_atlas_mesh"));
    const QDomNodeList children = root.childNodes();
    // The children are read by position from here on, so their order is part of what is tested.
    ASSERT_EQ(children.size(), 5);
    const char* const names[5] = {"organ_set", "adjustment_vector", "polynomial_coefficients", "mesh_vertices", "mesh_trangles"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(children.at(i).toElement().tagName(), QLatin1String(names[i]));
    EXPECT_EQ(children.at(0).toElement().attribute(QStringLiteral("name")), QStringLiteral("/data/Skin Mesh.stl"));
    for (const char* axis : {"x", "y", "z"})
        EXPECT_EQ(children.at(1).toElement().attribute(QLatin1String(axis)), QStringLiteral("0"));
    const QDomNodeList c = children.at(2).childNodes();
    ASSERT_EQ(c.size(), 84);
    EXPECT_EQ(c.at(0).toElement().attribute(QStringLiteral("index")), QStringLiteral("1"));
    EXPECT_EQ(c.at(1).toElement().attribute(QStringLiteral("value")), QStringLiteral("0.3333333333333333"));
    EXPECT_EQ(c.at(83).toElement().attribute(QStringLiteral("index")), QStringLiteral("84"));
    const QDomNodeList v = children.at(3).childNodes();
    ASSERT_EQ(v.size(), 8);
    EXPECT_EQ(v.at(7).toElement().attribute(QStringLiteral("index")), QStringLiteral("8"));
    // Vertex 1 of box(10) is (10, -10, -10); a whole number is written without decimals.
    EXPECT_EQ(v.at(1).toElement().attribute(QStringLiteral("x")), QStringLiteral("10"));
    const QDomNodeList t = children.at(4).childNodes();
    ASSERT_EQ(t.size(), 12);
    for (int i = 0; i < t.size(); ++i) {
        const QDomElement e = t.at(i).toElement();
        EXPECT_EQ(e.tagName(), QStringLiteral("trangles"));
        EXPECT_EQ(e.attribute(QStringLiteral("index")).toInt(), i + 1);
        // Triangle elements count from 1, but their corners count vertices from 0: the box uses
        // vertex 7, which would appear as 8 and fail here if corners started at 1.
        for (const char* k : {"tr.a", "tr.b", "tr.c"})
            EXPECT_LT(e.attribute(QLatin1String(k)).toUInt(), 8u);
    }
}
