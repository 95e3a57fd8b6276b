// The source-volume text file written and read back, the files the reader refuses while the
// volume keeps its voxels, the voxels of result XML files and the voxels appended to an Open
// Inventor text file.

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DVolume.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Three voxels with ids 7, 8 and 9. The negative intensity and the 4.0e6 give the minimum and
// maximum checks distinct values, and the spread tests how intensities survive as text.
std::vector<C3DVolume::Voxel> threeVoxels()
{
    return {{1.5f, -2.25f, 3.0f, 7, 12.5f}, {2.5f, -2.25f, 3.0f, 8, -0.125f}, {1.5f, -1.25f, 3.0f, 9, 4.0e6f}};
}

// Replaces the content of the file, since WriteOnly truncates. The data reaches the disk when the
// QFile closes at the end of the function. ASSERT_TRUE needs a void function and leaves only this
// helper, so a caller carries on after a failed open.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

// The ids in the file's source are 7 to 9, but a load hands out new ones. The test therefore
// compares positions and intensities with the original and ids only with each other.
TEST(VolumeFiles, SaveThenLoad_GivesTheSameVoxelsWithFreshConsecutiveIds)
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("sources.xsc")));
    C3DVolume original(QStringLiteral("Original"));
    original.setVoxels(threeVoxels(), 0.5f);
    ASSERT_TRUE(original.saveData(file.constData()));

    C3DVolume loaded(QStringLiteral("Loaded"));
    ASSERT_TRUE(loaded.loadData(file.constData()));
    ASSERT_EQ(loaded.voxels().size(), 3u);
    EXPECT_FLOAT_EQ(loaded.getVoxelSize(), 0.5f);
    for (size_t i = 0; i < 3; ++i) {
        const C3DVolume::Voxel& a = original.voxels()[i];
        const C3DVolume::Voxel& b = loaded.voxels()[i];
        EXPECT_FLOAT_EQ(b.x, a.x);
        EXPECT_FLOAT_EQ(b.y, a.y);
        EXPECT_FLOAT_EQ(b.z, a.z);
        // The tolerance is relative because the intensities differ by orders of magnitude: 4.0e6
        // may be off by 4, 12.5 by 0.0000125. std::abs keeps the bound positive for -0.125, as a
        // negative bound could not be met.
        EXPECT_NEAR(b.intensity, a.intensity, std::abs(a.intensity) * 1e-6);
        // Ids count up from whatever the first loaded voxel received, so the check does not depend
        // on how many ids were given out before.
        EXPECT_EQ(b.id, loaded.voxels()[0].id + static_cast<long long>(i));
    }
    EXPECT_FLOAT_EQ(loaded.getAttribMinValue(), -0.125f);
    EXPECT_FLOAT_EQ(loaded.getAttribMaxValue(), 4.0e6f);
    // The lookup by id must know the new ids too, not only the voxel list.
    EXPECT_NE(loaded.getVoxel(loaded.voxels()[2].id), nullptr);
    // The default display of a load: the colour scale starts at 5 % of the largest intensity.
    EXPECT_DOUBLE_EQ(loaded.getColorPalette()->GetImageMin(), 0.05 * 4.0e6);
    EXPECT_DOUBLE_EQ(loaded.getColorPalette()->GetImageMax(), 4.0e6);
    EXPECT_TRUE(loaded.getColorPalette()->isMinExplicit());
}

// Each refused text is loaded into a volume that already holds three voxels, so a reader that
// replaced them before it had checked the whole file would be caught by the size check.
TEST(VolumeFiles, RefusedFiles_KeepTheVoxels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sources.xsc"));
    const QByteArray name = QFile::encodeName(path);
    // A valid file: a header with the voxel count and the voxel size, then one line of x, y, z and
    // intensity per voxel. The first two refused cases add something to it, and the accepted case
    // below adds only blanks.
    const QByteArray two = "2 1.000000\n0.0  0.0  0.0  1.0e+00\n1.0  0.0  0.0  2.0e+00\n";
    const QByteArray refused[] = {
        two + "3.0\n",                                    // a number more than announced
        two + "end\n",                                    // text after the last voxel
        "3 1.0\n0 0 0 1\n1 0 0 2\n",                      // a voxel short
        "0 1.0\n",                                        // no voxel
        "2 0\n0 0 0 1\n1 0 0 2\n",                        // no voxel size
        "",                                               // empty
    };
    for (const QByteArray& data : refused) {
        // Puts the file's text into a failure message, which shows the case that failed.
        SCOPED_TRACE(data.constData());
        writeFile(path, data);
        C3DVolume volume(QStringLiteral("Kept"));
        volume.setVoxels(threeVoxels(), 0.5f);
        EXPECT_FALSE(volume.loadData(name.constData()));
        EXPECT_EQ(volume.voxels().size(), 3u);
    }
    // Blanks and empty lines after the last voxel are allowed. This also shows that the base text
    // is valid, so the first two refusals come from what was appended.
    writeFile(path, two + "  \n\n");
    C3DVolume accepted(QStringLiteral("Accepted"));
    EXPECT_TRUE(accepted.loadData(name.constData()));
    EXPECT_EQ(accepted.voxels().size(), 2u);

    C3DVolume empty(QStringLiteral("Empty"));
    const QByteArray untouched = QFile::encodeName(dir.filePath(QStringLiteral("empty.xsc")));
    // Saving a volume without voxels fails before a file is created, so no empty file is left
    // behind.
    EXPECT_FALSE(empty.saveData(untouched.constData()));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(untouched)));
    // This volume has two voxels, so the refusal comes from the path: saving does not create
    // folders.
    EXPECT_FALSE(accepted.saveData(QFile::encodeName(dir.filePath(QStringLiteral("no/folder/x.xsc"))).constData()));
}

namespace {

// A file that cannot be opened reads as empty, the same as a file without content. Callers that
// need to tell them apart must check the content they expect.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a result file whose root holds the given BTOM volume: \a voxels as (x, y, z, intensity).
void writeVolumeResult(const QString& path, const QString& count, const QString& size,
                       const std::vector<std::array<double, 4>>& voxels)
{
    // The count is passed as text, apart from the voxel list, so that a test can announce a number
    // that differs from the voxels written. Names and values are paired by position in their
    // lists.
    CPLResultXMLWrapper writer;
    ASSERT_TRUE(writer.createXMLFile(path, QStringLiteral("1.0")));
    writer.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    QStringList names = {QStringLiteral("Total.Voxels"), QStringLiteral("Voxel.Size")};
    QStringList values = {count, size};
    writer.writeOpenTag(QStringLiteral("HX3.0.BTOM.Volume.Data"), names, values);
    QStringList voxelNames = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Intensity")};
    for (const auto& v : voxels) {
        QStringList voxelValues;
        for (double d : v)
            voxelValues << CPLResultXMLWrapper::numberText(d);
        writer.writeAtomTag(QStringLiteral("HX3.0.BTOM.Volume.Voxel"), voxelNames, voxelValues);
    }
    writer.closeOpenTag(QStringLiteral("HX3.0.BTOM.Volume.Data"));
    writer.closeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    // Closes the root element, which no writeOpenTag above opened. It comes last because elements
    // must close in the reverse order of their opening.
    writer.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    ASSERT_TRUE(writer.close());
}

// The numbers after every \a key in an Inventor text, one list per occurrence.
std::vector<std::vector<double>> fieldValues(const QByteArray& text, const QString& key, int count)
{
    // Builds one capture group per number: "translation" with a count of 3 becomes "translation
    // (\S+) (\S+) (\S+)". The match is case sensitive, so the node name "Translation {" is not
    // taken for the field. The key goes into the pattern unescaped, and the numbers must be
    // separated by single spaces.
    std::vector<std::vector<double>> out;
    QString pattern = key;
    for (int i = 0; i < count; ++i)
        pattern += QStringLiteral(" (\\S+)");
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(QString::fromLatin1(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        std::vector<double> values;
        for (int i = 1; i <= count; ++i)
            values.push_back(m.captured(i).toDouble());
        out.push_back(values);
    }
    return out;
}

} // namespace

TEST(VolumeFiles, ResultXml_ReadsTheVoxelsOfTheNamedAnalysis)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result.xml"));
    writeVolumeResult(path, QStringLiteral("3"), QStringLiteral("0.5"),
                      {{1.5, -2.25, 3.0, 12.5}, {2.5, -2.25, 3.0, -0.125}, {1.5, -1.25, 3.0, 400000.0}});
    CPLResultXMLWrapper reader;
    ASSERT_TRUE(reader.loadXMLFile(path));
    C3DVolume other(QStringLiteral("Other analysis"));
    // The file holds only BTOM data, so another analysis name is refused. The same reader serves
    // the successful load below, so neither this call nor the refused export may spoil it.
    EXPECT_FALSE(other.loadFromXML(&reader, QStringLiteral("QTOM")));
    EXPECT_FALSE(other.export2XML(&reader, QStringLiteral("BTOM")));

    C3DVolume volume(QStringLiteral("Sources"));
    // The volume starts with a voxel size of 2.0 and a selected voxel, so the checks for 0.5 and
    // for no selection show that the load replaced both.
    volume.setVoxels(threeVoxels(), 2.0f);
    volume.selectVoxel(7);
    // The lower-case name finds the BTOM element, so the analysis name is compared without regard
    // to case.
    ASSERT_TRUE(volume.loadFromXML(&reader, QStringLiteral("btom")));
    ASSERT_EQ(volume.voxels().size(), 3u);
    EXPECT_FLOAT_EQ(volume.getVoxelSize(), 0.5f);
    // The last intensity is 4.0e5, while the volume held 4.0e6 before the load. A load that left
    // the old voxels in place would fail here.
    const float expected[3][4] = {{1.5f, -2.25f, 3.0f, 12.5f}, {2.5f, -2.25f, 3.0f, -0.125f}, {1.5f, -1.25f, 3.0f, 4.0e5f}};
    for (size_t i = 0; i < 3; ++i) {
        const C3DVolume::Voxel& v = volume.voxels()[i];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]);
        EXPECT_FLOAT_EQ(v.y, expected[i][1]);
        EXPECT_FLOAT_EQ(v.z, expected[i][2]);
        EXPECT_FLOAT_EQ(v.intensity, expected[i][3]);
        EXPECT_EQ(v.id, volume.voxels()[0].id + static_cast<long long>(i));
    }
    EXPECT_EQ(volume.getNumberOfSelectedVoxels(), 0);
    EXPECT_FLOAT_EQ(volume.getAttribMinValue(), -0.125f);
    EXPECT_FLOAT_EQ(volume.getAttribMaxValue(), 4.0e5f);
    // Loaded: thresholding on at the smallest intensity, every voxel in segment 0, the colour
    // scale from 5 % of the largest intensity.
    EXPECT_TRUE(volume.isThresholdTransfer());
    // The threshold equals the smallest intensity and that voxel still counts as segmented, so the
    // comparison includes the threshold itself.
    EXPECT_FLOAT_EQ(volume.getThreshold(), -0.125f);
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 3);
    EXPECT_NEAR(volume.getColorPalette()->GetImageMin(), 0.05 * 4.0e5, 1e-6);
}

TEST(VolumeFiles, ResultXml_RefusedFilesKeepTheVoxels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result.xml"));
    // The field voxels is the number of voxel elements written, while count is the number
    // announced. The two differ on purpose in some rows.
    struct Case {
        const char* what;
        QString count;
        QString size;
        int voxels;
        bool accepted;
    };
    const Case cases[] = {
        {"a voxel short", QStringLiteral("3"), QStringLiteral("1"), 2, false},
        {"a negative count", QStringLiteral("-1"), QStringLiteral("1"), 0, false},
        {"no voxel size", QStringLiteral("2"), QString(), 2, false},
        {"a voxel size of 0", QStringLiteral("2"), QStringLiteral("0"), 2, false},
        {"no count: an empty volume", QString(), QStringLiteral("1"), 2, true},
        {"a count of 0: an empty volume", QStringLiteral("0"), QStringLiteral("1"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeVolumeResult(path, c.count, c.size, std::vector<std::array<double, 4>>(size_t(c.voxels), {1, 2, 3, 4}));
        CPLResultXMLWrapper reader;
        ASSERT_TRUE(reader.loadXMLFile(path));
        C3DVolume volume(QStringLiteral("Kept"));
        volume.setVoxels(threeVoxels(), 0.5f);
        EXPECT_EQ(volume.loadFromXML(&reader, QStringLiteral("BTOM")), c.accepted);
        // An accepted row ends with an empty volume, even where two voxel elements follow a
        // missing count. A refused row keeps the three voxels set before. isValid follows the same
        // split, being false for a volume without voxels.
        EXPECT_EQ(volume.voxels().size(), c.accepted ? 0u : 3u);
        EXPECT_EQ(volume.isValid(), !c.accepted);
    }

    // A foreign element between the voxels.
    writeVolumeResult(path, QStringLiteral("2"), QStringLiteral("1"), {{0, 0, 0, 1}, {1, 0, 0, 2}});
    QByteArray text = readFile(path);
    // With two voxels in the file, the last start tag belongs to the second, so the foreign
    // element lands between them. The count still matches the voxels, which leaves the extra
    // element as the reason for the refusal.
    const int second = text.lastIndexOf("<HX3.0.BTOM.Volume.Voxel");
    text.insert(second, "<Foreign/>\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // Closing flushes the text to disk. The QFile stays in scope, so without this the reader could
    // see an incomplete file.
    file.close();
    CPLResultXMLWrapper reader;
    ASSERT_TRUE(reader.loadXMLFile(path));
    C3DVolume volume(QStringLiteral("Kept"));
    volume.setVoxels(threeVoxels(), 0.5f);
    EXPECT_FALSE(volume.loadFromXML(&reader, QStringLiteral("BTOM")));
    EXPECT_EQ(volume.voxels().size(), 3u);
}

TEST(VolumeFiles, Inventor_AppendsSegmentZeroByVoxelStyleAfterTheScene)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.iv"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray scene = "#Inventor V2.1 ascii\n\nSeparator {\n}\n";
    // Intensities 0, 10, 5 and 2 over a grey table from 0 to 10; the threshold leaves out the first.
    const std::vector<C3DVolume::Voxel> voxels = {
        {0.0f, 0.0f, 0.0f, 1, 0.0f}, {1.0f, 0.0f, 0.0f, 2, 10.0f}, {2.0f, 0.0f, 0.0f, 3, 5.0f}, {3.0f, 0.0f, 0.0f, 4, 2.0f}};
    C3DVolume volume(QStringLiteral("Sources"));
    volume.setVoxels(voxels, 0.25f);
    volume.setColorTable(0, 0.0f, 1.0f);
    // Leaves the intensities 10, 5 and 2 in segment 0, hence three shapes from four voxels.
    volume.segmentByThreshold(1.0);

    struct Case {
        int style;
        const char* shape;
    };
    for (const Case& c : {Case{0, "Cube {"}, Case{1, "Sphere {"}}) {
        SCOPED_TRACE(c.shape);
        // The export appends, so each style starts from the bare scene. Otherwise the sphere pass
        // would also find the three translations of the cubes.
        hxtest::writeFile(path, scene);
        volume.setVoxelStyle(c.style);
        ASSERT_TRUE(volume.export2IV(name.constData()));
        const QByteArray text = readFile(path);
        // The scene must stand unchanged in front of the new separator.
        ASSERT_TRUE(text.startsWith(scene + "\nSeparator {\n  Separator {"));
        EXPECT_TRUE(text.endsWith("\n  }\n}"));
        EXPECT_EQ(text.count(c.shape), 3);
        // Ascending intensity: 2, 5, 10 at x = 3, 2, 1; grey rises with it.
        const auto translations = fieldValues(text, QStringLiteral("translation"), 3);
        ASSERT_EQ(translations.size(), 3u);
        EXPECT_EQ(translations[0][0], 3.0);
        EXPECT_EQ(translations[1][0], 2.0);
        EXPECT_EQ(translations[2][0], 1.0);
        const auto colours = fieldValues(text, QStringLiteral("diffuseColor"), 3);
        ASSERT_EQ(colours.size(), 3u);
        EXPECT_LT(colours[0][0], colours[1][0]);
        EXPECT_LT(colours[1][0], colours[2][0]);
        EXPECT_NEAR(colours[2][0], 1.0, 1e-6);
        // Red and blue are equal in a grey. Exact comparison works because both are parsed from
        // the written text.
        EXPECT_EQ(colours[1][0], colours[1][2]);
        // A cube's edge is the voxel size, 0.25, and a sphere's radius is half of it, 0.125, so
        // both shapes are equally wide.
        if (c.style == 0)
            EXPECT_TRUE(text.contains("    Cube {\n      width 0.250000\n      height 0.250000\n      depth 0.250000\n    }"));
        else
            EXPECT_TRUE(text.contains("    Sphere {\n      radius 0.125000\n    }"));
        EXPECT_TRUE(text.contains("\n    Translation {\n      translation 3.000000 0.000000 0.000000 \n    }"));
    }

    hxtest::writeFile(path, scene);
    // As points, the segment becomes one node set: a coordinate list and a colour list in the same
    // ascending order of intensity, bound per vertex.
    volume.setVoxelStyle(2);
    ASSERT_TRUE(volume.export2IV(name.constData()));
    const QByteArray points = readFile(path).mid(scene.size());
    EXPECT_TRUE(points.startsWith("\nSeparator {\n  DrawStyle {\n    pointSize 5\n  }\n  Coordinate3 {\n    point [\n"
                                  "      3.000000 0.000000 0.000000\n      2.000000 0.000000 0.000000\n"
                                  "      1.000000 0.000000 0.000000\n    ]\n  }\n  BaseColor {\n    rgb ["));
    EXPECT_TRUE(points.endsWith("\n    ]\n  }\n  MaterialBinding {\n    value PER_VERTEX\n  }\n"
                                "  PointSet {\n    startIndex 0\n    numPoints -1\n  }\n}"));
    // Only the list entries are indented by six spaces: three coordinates and three colours.
    EXPECT_EQ(points.count("\n      "), 6);

    // Sprites write nothing; an empty segment or a folder in place of the file refuses.
    hxtest::writeFile(path, scene);
    volume.setVoxelStyle(3);
    EXPECT_TRUE(volume.export2IV(name.constData()));
    EXPECT_EQ(readFile(path), scene);
    volume.setVoxelStyle(0);
    // Style 0 is set again first because sprites succeed without writing, which would hide the
    // failure to open a folder as a file.
    EXPECT_FALSE(volume.export2IV(QFile::encodeName(dir.path()).constData()));
    // The largest intensity is 10, so a threshold of 11 empties the segment. The refused export
    // must leave the scene file as it was.
    volume.segmentByThreshold(11.0);
    EXPECT_FALSE(volume.export2IV(name.constData()));
    EXPECT_EQ(readFile(path), scene);
}

TEST(VolumeFiles, Segmentation_ThresholdsUpDownNewVoxelsAndCopies_TailOfThePresentVoxelsByIntensity)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.iv"));
    const QByteArray name = QFile::encodeName(path);
    // The x of every voxel of segment 0, in its order, from the point export.
    const auto segmentXs = [&](C3DVolume& volume) {
        std::vector<double> xs;
        // Empties the file first, as the export appends and the search below takes the first point
        // list. The helper also leaves the volume in voxel style 2. A refused export gives an
        // empty list.
        hxtest::writeFile(path, QByteArray());
        volume.setVoxelStyle(2);
        if (!volume.export2IV(name.constData()))
            return xs;
        const QByteArray text = readFile(path);
        const int nStart = text.indexOf("point [");
        const int nEnd = text.indexOf(']', nStart);
        // "point [" has 7 characters, so the slice runs from just after the opening bracket to
        // just before the closing one. Blank pieces at both ends are skipped, and the first number
        // of each line is x.
        for (const QByteArray& line : text.mid(nStart + 7, nEnd - nStart - 7).split('\n'))
            if (!line.trimmed().isEmpty())
                xs.push_back(line.trimmed().split(' ').first().toDouble());
        return xs;
    };
    const float fNaN = std::nanf("");
    C3DVolume volume(QStringLiteral("Sources"));
    // Each x equals the voxel's position in the list, so the exported x values name the voxels.
    // The intensities in order are 3, 1, NaN, 3, 2 and 1, with two pairs of equals.
    volume.setVoxels({{0, 0, 0, 1, 3.0f}, {1, 0, 0, 2, 1.0f}, {2, 0, 0, 3, fNaN}, {3, 0, 0, 4, 3.0f},
                      {4, 0, 0, 5, 2.0f}, {5, 0, 0, 6, 1.0f}},
                     1.0f);
    struct Case {
        double threshold;
        // The expected order is by ascending intensity. At a threshold of 2.0, the voxel at x = 4
        // with intensity 2 comes first, then x = 0 and x = 3, both with 3. A threshold that is NaN
        // selects nothing.
        std::vector<double> xs;
    };
    // Up, down and up again over the same voxels: equal intensities keep the voxel order, the
    // voxel without a number is never in.
    const Case cases[] = {{2.0, {4, 0, 3}},
                          {1.0, {1, 5, 4, 0, 3}},
                          {3.0, {0, 3}},
                          {-1e30, {1, 5, 4, 0, 3}},
                          {3.5, {}},
                          {std::nan(""), {}},
                          {1.5, {4, 0, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        volume.segmentByThreshold(c.threshold);
        EXPECT_EQ(volume.getSegmentedVoxelCount(), int(c.xs.size()));
        // The count covers the cases with an empty segment, since the export refuses those.
        if (!c.xs.empty()) {
            EXPECT_EQ(segmentXs(volume), c.xs);
        }
    }

    // A copy segments the voxels it holds; new voxels replace the order of the old ones.
    C3DVolume copy(volume);
    // The copy was taken at a threshold of 1.5. No intensity lies between 1.5 and 2.0, so the same
    // three voxels are expected, now from the copy's own segmentation.
    copy.segmentByThreshold(2.0);
    EXPECT_EQ(segmentXs(copy), std::vector<double>({4, 0, 3}));
    volume.setVoxels({{7, 0, 0, 1, 5.0f}, {8, 0, 0, 2, 4.0f}}, 1.0f);
    // Only intensity 5 at x = 7 reaches 4.5. Lowering the threshold to 0 then adds intensity 4 at
    // x = 8 in front of it, which reverses the list order.
    volume.segmentByThreshold(4.5);
    EXPECT_EQ(segmentXs(volume), std::vector<double>({7}));
    volume.segmentByThreshold(0.0);
    EXPECT_EQ(segmentXs(volume), std::vector<double>({8, 7}));
    volume.clear();
    // Segmenting a volume without voxels is allowed and gives a count of 0.
    volume.segmentByThreshold(0.0);
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 0);
    const C3DVolume::Voxel loaded[] = {{9, 0, 0, 1, 2.0f}, {10, 0, 0, 2, 1.0f}};
    ASSERT_TRUE(volume.loadVoxelData(1.0f, 2, loaded, 1.0f, 2.0f));
    // No threshold is set after this load, yet both voxels are in segment 0, sorted anew:
    // intensity 1 at x = 10 before intensity 2 at x = 9.
    EXPECT_EQ(segmentXs(volume), std::vector<double>({10, 9}));
}
