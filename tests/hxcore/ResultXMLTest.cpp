// The analysis-result XML container: the exact bytes it writes, when it keeps the old file, and
// the lookups of its reader on files it wrote and on files from elsewhere.

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxformats/xml/PLHexWords.h"

#include "hxtest/CommaLocale.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Replaces the value of Date.Time with an asterisk, because that value can differ from one written
// file to the next and would spoil exact comparisons. The pattern stops at the first closing
// quote, so the Version attribute that follows stays in the compared text.
QString masked(QByteArray bytes)
{
    return QString::fromUtf8(bytes).replace(QRegularExpression(QStringLiteral("Date\\.Time=\"[^\"]*\"")),
                                            QStringLiteral("Date.Time=\"*\""));
}

// Writes a small result with the container and returns the path.
QString writeSample(const QString& strFolder)
{
    const QString strPath = strFolder + QStringLiteral("/result.xml");
    CPLResultXMLWrapper w;
    EXPECT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
    // The root element is already open at this point: createXMLFile writes it, which is why the
    // sample ends by closing a root it never opened itself. Every other element has to be closed
    // by name in reverse order of opening, or close() reports failure.
    w.writeOpenTag(QStringLiteral("HX3.0.Analysis.Version"), QStringLiteral("VersionInfo"), QStringLiteral("1.0.0"));
    w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Version"));
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    QStringList names = {"Total.Vertices", "Total.Triangles"};
    std::vector<int> counts = {3, 1};
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"), names, counts);
    w.writeAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Vertices"), QStringLiteral("Text.Data"), QStringLiteral("0A1B"));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    EXPECT_TRUE(w.close());
    return strPath;
}

} // namespace

TEST(ResultXML, Write_GoldenSkeleton)
{
    QTemporaryDir dir;
    const QString strPath = writeSample(dir.path());
    // The names went in as Total.Vertices, Total.Triangles but come out with Triangles first,
    // since attributes are written in sorted order. An opened element with no children keeps
    // separate start and end tags, while an atom tag closes itself.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE HX3.0.Analysis.Data>\n"
        "<HX3.0.Analysis.Data Date.Time=\"*\" Version=\"2.0\">\n"
        "    <HX3.0.Analysis.Version VersionInfo=\"1.0.0\">\n"
        "    </HX3.0.Analysis.Version>\n"
        "    <HX3.0.SLA.Data>\n"
        "        <HX3.0.SLA.Mesh.Data Total.Triangles=\"1\" Total.Vertices=\"3\">\n"
        "            <HX3.0.SLA.Mesh.Vertices Text.Data=\"0A1B\"/>\n"
        "        </HX3.0.SLA.Mesh.Data>\n"
        "    </HX3.0.SLA.Data>\n"
        "</HX3.0.Analysis.Data>\n");
    const QByteArray bytes = hxtest::readFile(strPath);
    EXPECT_EQ(masked(bytes), expected);
    // The file must start directly with the XML declaration, without a UTF-8 byte order mark, and
    // must end in exactly one newline.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith(">\n") && !bytes.endsWith("\n\n"));
}

TEST(ResultXML, Write_OlderFormAndEmptyVersion)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("old.xml"));
    {
        // The inner block matters: there is no call to close(), so the file is completed when w is
        // destroyed, and it must be destroyed before the text is read.
        CPLResultXMLWrapper w;
        // Passing true as the third argument selects the root name HX.Analysis.Data in place of
        // HX3.0.Analysis.Data. The null version string is still written, as an empty Version
        // attribute.
        ASSERT_TRUE(w.createXMLFile(strPath, QString(), true));
        w.closeOpenTag(QStringLiteral("HX.Analysis.Data"));
    }
    const QString text = masked(hxtest::readFile(strPath));
    EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HX.Analysis.Data>\n"
                                   "<HX.Analysis.Data Date.Time=\"*\" Version=\"\">\n</HX.Analysis.Data>\n"));
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));
    // An empty Version attribute reads back as 1.0, the same answer the reader gives when nothing
    // is loaded.
    EXPECT_EQ(r.getVersion(), QStringLiteral("1.0"));
}

TEST(ResultXML, Write_AttributeOrderDuplicatesAndListRules)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("attrs.xml"));
    {
        CPLResultXMLWrapper w;
        ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
        // Names and values are paired by position first and sorted by name afterwards, so z=3,
        // y=2, x=1 becomes x="1" y="2" z="3". The fourth value has no name and is dropped without
        // failing the element.
        QStringList names = {"z", "y", "x"};
        QStringList values = {"3", "2", "1", "ignored"};
        w.writeAtomTag(QStringLiteral("P"), names, values);
        // A repeated name is written once with its last value, so Name2 ends up as c and not a.
        // Sorting compares characters, not numbers: Name10 comes before Name2 because '1' is less
        // than '2'.
        QStringList numbered = {"Name2", "Name10", "Name2"};
        QStringList numberedValues = {"a", "b", "c"};
        w.writeAtomTag(QStringLiteral("Q"), numbered, numberedValues);
        QStringList two = {"a", "b"};
        QStringList one = {"only"};
        w.writeAtomTag(QStringLiteral("Short"), two, one);     // fewer values than names
        std::vector<float> three = {1.0f, 2.0f, 3.0f};
        // The numeric vector form is stricter than the string list form above: three values for
        // two names suppress the element, where the extra string was just ignored. As nothing was
        // opened, there must be no matching closeOpenTag here; closing an element that is not open
        // fails the whole file.
        w.writeOpenTag(QStringLiteral("Mismatch"), two, three); // nothing, not even the tag
        QStringList none;
        QStringList noValues;
        w.writeOpenTag(QStringLiteral("Empty"), none, noValues);
        w.closeOpenTag(QStringLiteral("Empty"));
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        // Elements skipped because of their lists do not count as a write failure, so the file is
        // still completed.
        EXPECT_TRUE(w.close());
    }
    const QString text = masked(hxtest::readFile(strPath));
    EXPECT_TRUE(text.contains(QStringLiteral("    <P x=\"1\" y=\"2\" z=\"3\"/>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    <Q Name10=\"b\" Name2=\"c\"/>\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Short")));
    EXPECT_FALSE(text.contains(QStringLiteral("Mismatch")));
    EXPECT_TRUE(text.contains(QStringLiteral("    <Empty>\n    </Empty>\n")));
}

// The arrays of a result written straight from their values give the file that writing their
// hexadecimal texts as values gives, byte for byte; an array after the root element fails the file
// as any other element does.
TEST(ResultXML, WriteHexAtomTag_SameFileAsTheTextValue)
{
    // These values check that bits are kept, not just numbers: 0.0f and -0.0f compare equal but
    // have different words, and NaN does not even compare equal to itself. Comparing the written
    // text catches any change to them.
    std::vector<float> vecFloats = {0.0f, -0.0f, 1.5f, -2.25e-30f, std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 150000; ++i)
        vecFloats.push_back(std::sin(0.001f * float(i)) * 1e4f);
    std::vector<unsigned int> vecIndices;
    // The largest product is 90000 * 40503 = 3645270000, which fits in 32 unsigned bits without
    // wrapping. From i = 53021 on the products exceed the signed 32-bit range, so words with the
    // top bit set are covered too.
    for (unsigned int i = 0; i < 90001; ++i)
        vecIndices.push_back(i * 40503u);
    // Builds the reference text from raw memory, so floats and unsigned integers share one path.
    // Each 32-bit word gives eight characters, hence the buffer of 8 * n, and the length is passed
    // explicitly because the buffer has no terminating zero.
    const auto text = [](const void* p, std::size_t n) {
        std::vector<char> v(8 * n);
        hxformats::hexOfWords(p, n, v.data());
        return QString::fromLatin1(v.data(), int(v.size()));
    };
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    // Writes the same elements in the same order in both modes and returns the bytes of the
    // finished file, so any difference between two results comes from the way the arrays were
    // written.
    const auto writeFile = [&](const QString& strName, bool bFromValues) {
        const QString strPath = oDir.filePath(strName);
        CPLResultXMLWrapper w;
        EXPECT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
        w.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        if (bFromValues) {
            w.writeHexAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Vertices"), QStringLiteral("Text.Data"), vecFloats.data(),
                              vecFloats.size());
            w.writeHexAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Triangles"), QStringLiteral("Text.Data"), vecIndices.data(),
                              vecIndices.size());
            // A count of zero must still produce the element, with an empty attribute, to match
            // the empty string written in the other branch. The pointer is valid here but no word
            // of it belongs to the output.
            w.writeHexAtomTag(QStringLiteral("HX3.0.SLA.Empty"), QStringLiteral("Text.Data"), vecIndices.data(), 0);
        } else {
            w.writeAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Vertices"), QStringLiteral("Text.Data"),
                           text(vecFloats.data(), vecFloats.size()));
            w.writeAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Triangles"), QStringLiteral("Text.Data"),
                           text(vecIndices.data(), vecIndices.size()));
            w.writeAtomTag(QStringLiteral("HX3.0.SLA.Empty"), QStringLiteral("Text.Data"), QString());
        }
        w.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        EXPECT_TRUE(w.close());
        QFile oFile(strPath);
        EXPECT_TRUE(oFile.open(QIODevice::ReadOnly));
        return oFile.readAll();
    };
    const QByteArray oExpected = writeFile(QStringLiteral("text.xml"), false);
    // Guards against two files that match only because the arrays are absent from both. The floats
    // give 150006 * 8 = 1200048 digits and the indices 90001 * 8 = 720008, together 1920056, just
    // above the limit.
    ASSERT_GT(oExpected.size(), 1900000);
    EXPECT_EQ(masked(writeFile(QStringLiteral("values.xml"), true)), masked(oExpected));

    const QString strLate = oDir.filePath(QStringLiteral("late.xml"));
    CPLResultXMLWrapper w;
    ASSERT_TRUE(w.createXMLFile(strLate, QStringLiteral("2.0")));
    // Closing the root ends the document, so the array written next is out of place. The error
    // shows up only in the result of close(), and no file appears under the target name.
    w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    w.writeHexAtomTag(QStringLiteral("HX3.0.After"), QStringLiteral("Text.Data"), vecIndices.data(), 3);
    EXPECT_FALSE(w.close()) << "nothing may follow the root element";
    EXPECT_FALSE(QFileInfo::exists(strLate));
}

TEST(ResultXML, Write_NumbersAreLocaleFree)
{
    const QLocale saved;
    // Puts the default locale back on every way out of the test, including the early return of a
    // failed ASSERT, so that later tests in the same process do not run with German number
    // formats.
    const auto restore = qScopeGuard([&saved] { QLocale::setDefault(saved); });
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("numbers.xml"));
    {
        // German uses a comma as decimal separator, so any conversion that followed the locale
        // would give 0,5 for 0.5 and fail the comparisons below.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        hxtest::CommaLocale comma;
        // Without an active comma locale the checks below would pass without proving anything, so
        // the test stops here with the message from missing().
        ASSERT_TRUE(comma.active()) << hxtest::CommaLocale::missing();
        // The expected texts have at most six significant digits: 1/3 is cut to 0.333333 and
        // -1234567 is rounded to -1.23457e+06. The float 0.1f widens to about 0.100000001, which
        // six digits bring back to 0.1. Negative zero keeps its sign, and exponents have at least
        // two digits.
        const struct {
            double value;
            const char* text;
        } kCases[] = {{static_cast<double>(0.1f), "0.1"}, {1.0 / 3.0, "0.333333"}, {0.5, "0.5"}, {100.0, "100"},
                      {1e-5, "1e-05"}, {2.5e7, "2.5e+07"}, {-0.0, "-0"}, {0.0, "0"}, {-1234567.0, "-1.23457e+06"}};
        for (const auto& k : kCases)
            EXPECT_EQ(CPLResultXMLWrapper::numberText(k.value), QString::fromLatin1(k.text)) << k.text;

        CPLResultXMLWrapper w;
        ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
        w.writeAtomTag(QStringLiteral("F"), QStringLiteral("v"), 0.1f);
        w.writeAtomTag(QStringLiteral("D"), QStringLiteral("v"), 1.0 / 3.0);
        w.writeAtomTag(QStringLiteral("I"), QStringLiteral("v"), -42);
        // This value is above the signed 32-bit maximum of 2147483647; if it were narrowed to a
        // signed int on the way it would come out as -294967296.
        w.writeOpenTag(QStringLiteral("U"), QStringLiteral("v"), 4000000000UL);
        w.closeOpenTag(QStringLiteral("U"));
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    }
    const QString text = QString::fromUtf8(hxtest::readFile(strPath));
    EXPECT_TRUE(text.contains(QStringLiteral("<F v=\"0.1\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<D v=\"0.333333\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<I v=\"-42\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<U v=\"4000000000\">")));
}

TEST(ResultXML, Write_FailedOrUnbalancedKeepsOldFileByteIdentical)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("kept.xml"));
    // The old content is deliberately not XML: it has to survive as plain bytes, whatever it
    // holds.
    const QByteArray old("previous result, not XML at all\n");
    hxtest::writeFile(strPath, old);

    // Each entry receives a freshly created file with its root open and leaves it in a state that
    // must not replace the old one. Because every case has to fail, the same old file can serve
    // them all in turn.
    const std::function<void(CPLResultXMLWrapper&)> kCases[] = {
        [](CPLResultXMLWrapper&) {}, // the root is never closed
        [](CPLResultXMLWrapper& w) {
            w.writeOpenTag(QStringLiteral("A"));
            w.closeOpenTag(QStringLiteral("B")); // closes something that is not open
            w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        },
        [](CPLResultXMLWrapper& w) {
            w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
            w.writeAtomTag(QStringLiteral("After"), QStringLiteral("v"), 1); // nothing may follow the root
        },
    };
    for (const auto& write : kCases) {
        {
            CPLResultXMLWrapper w;
            ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
            write(w);
            EXPECT_FALSE(w.close());
            // A second close() must repeat the failure and not report success just because there
            // is nothing left to do.
            EXPECT_FALSE(w.close()); // the first result stays
        }
        // Read after w is gone, so this covers the destructor as well as close(): neither may put
        // the new content in place.
        EXPECT_EQ(hxtest::readFile(strPath), old);
    }
    // Destruction without close decides the same way.
    {
        CPLResultXMLWrapper w;
        ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
        w.writeOpenTag(QStringLiteral("Open"));
    }
    EXPECT_EQ(hxtest::readFile(strPath), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.xml"})); // no temporary left

    // A folder that does not exist: nothing is written anywhere.
    CPLResultXMLWrapper w;
    EXPECT_FALSE(w.createXMLFile(dir.filePath(QStringLiteral("missing/result.xml")), QStringLiteral("2.0")));
    // Calls made after a failed createXMLFile have no effect on disk, and close() still reports
    // the failure. The missing folder is not created either.
    w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(ResultXML, RoundTrip_EntitiesLinesAndAccentedFolder)
{
    QTemporaryDir dir;
    // The folder name mixes accented Latin and Chinese characters, so both the writer and the
    // reader must pass the path on without losing characters outside ASCII.
    const QString strFolder = dir.filePath(QStringLiteral("Données 实验"));
    ASSERT_TRUE(QDir().mkpath(strFolder));
    const QString strPath = strFolder + QStringLiteral("/r.xml");
    // Holds all five characters that XML has predefined entities for, plus a line break.
    const QString strTricky = QStringLiteral("a & b < c > d \" e ' f\nsecond line");
    {
        CPLResultXMLWrapper w;
        ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("2.0")));
        w.writeAtomTag(QStringLiteral("Note"), QStringLiteral("Text"), strTricky);
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(w.close());
    }
    // The five characters are escaped, but the line break stands unescaped inside the attribute
    // value.
    EXPECT_TRUE(QString::fromUtf8(hxtest::readFile(strPath))
                    .contains(QStringLiteral("Text=\"a &amp; b &lt; c &gt; d &quot; e &apos; f\nsecond line\"")));
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));
    QString strRead;
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("note"), QStringLiteral("Text"), strRead));
    // XML attribute normalization would turn an unescaped line break into a space. The reader must
    // give the line break back, so replacing its parser with one that normalizes would break this
    // check.
    EXPECT_EQ(strRead, strTricky);
    EXPECT_EQ(r.getVersion(), QStringLiteral("2.0"));
}

namespace {

// A hand-made file with the shapes the lookups walk over.
QString lookupFile(const QString& strFolder)
{
    const QString strPath = strFolder + QStringLiteral("/lookup.xml");
    // The root is called Other, so the lookups cannot depend on the root name. Two Block elements
    // with different children show which of them is searched, and Num starts with digits without
    // being a number.
    hxtest::writeFile(strPath, QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Other>\n<Other Version=\"2.0\">\n"
                                          "  <Params A=\"1\" B=\"2.5\" C=\"x\" Num=\"12abc\"/>\n"
                                          "  <Block><Item v=\"first\"/></Block>\n"
                                          "  <Block><Inner v=\"second\"/></Block>\n"
                                          "  <List><E i=\"0\"/><E i=\"1\"/><E i=\"2\"/></List>\n"
                                          "</Other>\n"));
    return strPath;
}

} // namespace

TEST(ResultXML, Read_PathLookupsAndTheirRules)
{
    QTemporaryDir dir;
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(lookupFile(dir.path())));

    int a = -1;
    double b = -1;
    float num = -1;
    // Element names match without regard to case, unlike attribute names, which are checked
    // further down.
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("PARAMS"), QStringLiteral("A"), a));
    EXPECT_EQ(a, 1);
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("params"), QStringLiteral("B"), b));
    EXPECT_DOUBLE_EQ(b, 2.5);
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("Params"), QStringLiteral("Num"), num));
    // Text that is not entirely a number gives 0; the leading 12 of "12abc" is not used.
    EXPECT_FLOAT_EQ(num, 0.0f); // not a number
    QString c = QStringLiteral("unchanged");
    // The return value tells whether the element was found, not the attribute. A missing attribute
    // therefore returns true and replaces the previous text with an empty one.
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("Params"), QStringLiteral("c"), c));
    EXPECT_TRUE(c.isEmpty()); // attribute names match exactly: "c" is not "C"

    // Lists append; vectors are written by position and refused when too short.
    QStringList names = {"A", "C"};
    QStringList values = {"before"};
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("Params"), names, values));
    EXPECT_EQ(values, QStringList({"before", "1", "x"}));
    std::vector<int> vec = {7, 7, 7};
    QStringList three = {"A", "B", "C"};
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("Params"), three, vec));
    // The texts are "1", "2.5" and "x". Only the first is a valid integer, so the other two become
    // 0 and not 2 or the old 7.
    EXPECT_EQ(vec, std::vector<int>({1, 0, 0}));
    std::vector<float> shortVec = {9.0f};
    // One slot cannot take three names, so the call fails before writing and the 9 stays.
    EXPECT_FALSE(r.Read1stTagKeyValues(QStringLiteral("Params"), three, shortVec));
    EXPECT_EQ(shortVec, std::vector<float>({9.0f}));

    // Only the first root child of a name is searched.
    QString v = QStringLiteral("unchanged");
    EXPECT_TRUE(r.Read2ndTagKeyValues(QStringLiteral("Block"), QStringLiteral("Item"), QStringLiteral("v"), v));
    EXPECT_EQ(v, QStringLiteral("first"));
    v = QStringLiteral("unchanged");
    // Inner exists, but under the second Block. The search does not go on to that one after
    // failing in the first, and v keeps its text.
    EXPECT_FALSE(r.Read2ndTagKeyValues(QStringLiteral("Block"), QStringLiteral("Inner"), QStringLiteral("v"), v));
    EXPECT_EQ(v, QStringLiteral("unchanged"));

    // A missing element leaves the output alone.
    EXPECT_FALSE(r.Read1stTagKeyValues(QStringLiteral("Missing"), QStringLiteral("A"), a));
    EXPECT_EQ(a, 1);
}

TEST(ResultXML, Read_WalksStepsAndThirdLevel)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("walk.xml"));
    // Mid has three children, E, E and F, at positions 0 to 2. The file has neither an XML
    // declaration nor a DOCTYPE, and it must load all the same.
    hxtest::writeFile(strPath, QByteArray("<R><Top><Mid><E i=\"0\"/><E i=\"1\"/><F i=\"2\"/></Mid></Top></R>"));
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));

    QString s;
    // The index counts all children of Mid, not just those named E, and the child at that position
    // must also have the requested name. Index 1 is the second E, while index 2 reaches F and
    // fails.
    EXPECT_TRUE(r.Read3rdTagKeyValues("Top", "Mid", "E", "i", s, 1));
    EXPECT_EQ(s, QStringLiteral("1"));
    EXPECT_FALSE(r.Read3rdTagKeyValues("Top", "Mid", "E", "i", s, 2)); // the third child is F
    EXPECT_FALSE(r.Read3rdTagKeyValues("Top", "Mid", "E", "i", s, 3)); // index = count
    EXPECT_FALSE(r.Read3rdTagKeyValues("Top", "Mid", "E", "i", s, -1));

    // A path lookup leaves the cursor on Mid; step 0 enters it, any positive step moves one sibling.
    ASSERT_TRUE(r.Read2ndTagKeyValues("Top", "Mid", "none", s));
    ASSERT_TRUE(r.ReadCurrentKeyValues(0, QStringLiteral("e"), QStringLiteral("i"), s));
    EXPECT_EQ(s, QStringLiteral("0"));
    ASSERT_TRUE(r.ReadCurrentKeyValues(5, QStringLiteral("E"), QStringLiteral("i"), s));
    EXPECT_EQ(s, QStringLiteral("1"));
    // A negative step is refused and leaves the cursor on the second E. That is why a single
    // positive step in the next read arrives at F.
    EXPECT_FALSE(r.ReadCurrentKeyValues(-1, QStringLiteral("F"), QStringLiteral("i"), s));
    std::vector<int> vec(10, 5);
    QStringList names = {"i", "j", "k"};
    ASSERT_TRUE(r.ReadCurrentKeyValues(1, QStringLiteral("F"), names, vec));
    // The vector started with ten elements and ends with three: a longer one is cut to the number
    // of names, and the missing j and k become 0.
    EXPECT_EQ(vec, std::vector<int>({2, 0, 0}));

    QString name;
    QString attr = QStringLiteral("i");
    int value = -1;
    // Unlike the path lookups, which leave their output alone on failure, this read clears its
    // outputs: value goes from -1 to 0.
    EXPECT_FALSE(r.ReadCurrentName_Properity(1, name, attr, value)); // past the last child
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(value, 0);
}

TEST(ResultXML, Read_MeshAndVoxelsWrittenByTheContainer)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("mesh.xml"));
    {
        CPLResultXMLWrapper w;
        ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("1.0")));
        // The SLA block has to be the first child of the root, before the volume block, because
        // the mesh counts are not found when another element precedes it.
        w.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        w.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
        w.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data"), QStringLiteral("No.of.Vertices"), 3);
        for (int v = 0; v < 3; ++v) {
            // The names are given in the order z, y, x, so the coordinates come back right only if
            // they are matched by name. For v = 2 the vertex has x = -2, y = 2 and z = 2.5.
            QStringList names = {"z", "y", "x"};
            QStringList values = {QString::number(v + 0.5), QString::number(v), QString::number(-v)};
            w.writeAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Vertex"), names, values);
        }
        w.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data"));
        w.writeOpenTag(QStringLiteral("HX3.0.SLA.Triangle.Data"), QStringLiteral("No.of.Triangles"), 1);
        QStringList tri = {"Vertex1", "Vertex2", "Vertex3"};
        QStringList triValues = {"0", "1", "2"};
        w.writeAtomTag(QStringLiteral("HX3.0.SLA.Triangle.Data.Triangle"), tri, triValues);
        w.closeOpenTag(QStringLiteral("HX3.0.SLA.Triangle.Data"));
        w.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
        w.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        w.writeOpenTag(QStringLiteral("HX3.0.BTOM.Volume.Data"), QStringLiteral("Total.Voxels"), 2);
        for (int v = 0; v < 2; ++v) {
            QStringList names = {"X", "Y", "Z", "Intensity"};
            QStringList values = {"1", "2", "3", QString::number(10 * (v + 1))};
            w.writeAtomTag(QStringLiteral("HX3.0.BTOM.Volume.Voxel"), names, values);
        }
        w.closeOpenTag(QStringLiteral("HX3.0.BTOM.Volume.Data"));
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(w.close());
    }
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));
    unsigned int nVertices = 0;
    ASSERT_TRUE(r.getVertexCount(&nVertices));
    ASSERT_EQ(nVertices, 3u);
    for (unsigned int v = 0; v < nVertices; ++v) {
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(r.getvertexValues(&x, &y, &z, static_cast<int>(v)));
        // For v = 0 the expected value is -0.0 while the file holds "0"; the comparison treats the
        // two zeros as equal.
        EXPECT_DOUBLE_EQ(x, -double(v));
        EXPECT_DOUBLE_EQ(z, v + 0.5);
    }
    unsigned int nTriangles = 0;
    ASSERT_TRUE(r.getTriangleCount(&nTriangles));
    int t[3] = {-1, -1, -1};
    ASSERT_TRUE(r.getTriangleVertices(&t[0], &t[1], &t[2], 0));
    EXPECT_EQ(t[2], 2);

    int nVoxels = 0;
    // Besides reading the total, this lookup places the cursor on the volume element, so the voxel
    // reads that follow start from its children.
    ASSERT_TRUE(r.Read1stTagKeyValues(QStringLiteral("HX3.0.BTOM.Volume.Data"), QStringLiteral("Total.Voxels"), nVoxels));
    double X, Y, Z, I;
    ASSERT_TRUE(r.getVolumeData(QStringLiteral("HX3.0.BTOM.Volume.Voxel"), X, Y, Z, I, 0));
    EXPECT_DOUBLE_EQ(I, 10.0);
    // Step 0 gave the first voxel, with intensity 10. A negative step here moves on to the next
    // one, with intensity 20, whereas ReadCurrentKeyValues refuses negative steps.
    ASSERT_TRUE(r.getVolumeData(QStringLiteral("HX3.0.BTOM.Volume.Voxel"), X, Y, Z, I, -3));
    EXPECT_DOUBLE_EQ(I, 20.0);
}

TEST(ResultXML, Read_MeshNotFirstChild_NoCounts)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("late.xml"));
    // The mesh is complete enough to hold a vertex count of 4, but its block comes second under
    // the root, after Other. The count is then not found.
    hxtest::writeFile(strPath, QByteArray("<R><Other/><HX3.0.SLA.Data><HX3.0.SLA.Mesh.Data>"
                                          "<HX3.0.SLA.Mesh.Vertex.Data No.of.Vertices=\"4\"/>"
                                          "</HX3.0.SLA.Mesh.Data></HX3.0.SLA.Data></R>"));
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));
    unsigned int n = 99;
    EXPECT_FALSE(r.getVertexCount(&n));
    EXPECT_FALSE(r.getTriangleCount(&n));
    // Both calls leave n alone when they fail, so a caller sees neither 0 nor the 4 from the file.
    EXPECT_EQ(n, 99u);
}

TEST(ResultXML, Read_MeshBlocksWithoutTheirCounts_NoCounts)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("nocount.xml"));
    // One block lacks its count attribute and the other holds text that is not a number. Both must
    // fail, which is stricter than the general lookups, where either case returns true with an
    // empty or zero value.
    hxtest::writeFile(strPath, QByteArray("<R><HX3.0.SLA.Data><HX3.0.SLA.Mesh.Data>"
                                          "<HX3.0.SLA.Mesh.Vertex.Data Other=\"4\"/>"
                                          "<HX3.0.SLA.Triangle.Data No.of.Triangles=\"many\"/>"
                                          "</HX3.0.SLA.Mesh.Data></HX3.0.SLA.Data></R>"));
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));
    unsigned int n = 99;
    EXPECT_FALSE(r.getVertexCount(&n));
    EXPECT_FALSE(r.getTriangleCount(&n));
    EXPECT_EQ(n, 99u);
}

TEST(ResultXML, Load_BadInput)
{
    QTemporaryDir dir;
    CPLResultXMLWrapper r;
    QString s = QStringLiteral("unchanged");
    EXPECT_FALSE(r.Read1stTagKeyValues(QStringLiteral("Params"), QStringLiteral("A"), s)); // nothing loaded
    EXPECT_EQ(r.getVersion(), QStringLiteral("1.0"));
    EXPECT_FALSE(r.loadXMLFile(dir.filePath(QStringLiteral("absent.xml"))));

    const QString strBroken = dir.filePath(QStringLiteral("broken.xml"));
    hxtest::writeFile(strBroken, QByteArray("<R><A v=\"1\"></R>"));
    // A good file is loaded first so that the next steps can show that a failed load also drops
    // the earlier content: Params was present in it and must no longer be found.
    ASSERT_TRUE(r.loadXMLFile(lookupFile(dir.path())));
    EXPECT_FALSE(r.loadXMLFile(strBroken));
    EXPECT_FALSE(r.Read1stTagKeyValues(QStringLiteral("Params"), QStringLiteral("A"), s)); // the old file is gone
    EXPECT_EQ(s, QStringLiteral("unchanged"));

    // Nested entity expansion stops cleanly.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    laughs += "<!ENTITY l1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    // Each entity refers ten times to the one before it, so l2 stands for 100 copies of "lol" and
    // l9 for 10^9, about three billion characters from a file of very modest size. The first arg
    // fills %1 with the level, the second fills all ten %2 with the level below.
    for (int i = 2; i <= 9; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">\n")
                      .arg(i)
                      .arg(i - 1)
                      .toLatin1();
    // The entity is used both in an attribute and in element text. The load has to return false
    // instead of trying to build the expanded text.
    laughs += "]>\n<lolz v=\"&l9;\">&l9;</lolz>\n";
    const QString strLaughs = dir.filePath(QStringLiteral("laughs.xml"));
    hxtest::writeFile(strLaughs, laughs);
    EXPECT_FALSE(r.loadXMLFile(strLaughs));
}
