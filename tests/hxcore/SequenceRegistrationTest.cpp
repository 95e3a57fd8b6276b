// Registration matrices of a sequence appended to small text mesh files and read back: the
// layout, the mesh checks done before anything changes, short and corrupt blocks, and numbers
// that stay in the C locale.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxtest/CommaLocale.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace hxtest;

namespace {

// A vertex count, one line for each vertex, a triangle count and one line of corner indices for
// each triangle. The text ends in a line break, so a matrix block appended to it starts on a line
// of its own.
const QByteArray kMesh = "3\n0.0 0.0 0.0\n1.0 0.0 0.0\n0.0 1.0 0.0\n1\n0 1 2\n";

// The sixteen elements rise in steps of 0.25 and all differ, so a swapped or shifted element shows
// up in a comparison.
_SFMatrix matrixFrom(float fStart)
{
    _SFMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = fStart + 0.25f * float(i);
    return m;
}

// write() uses the same file name each time, so a second call within a test replaces the first
// mesh. googletest makes a new fixture for each test, and with it a new temporary folder.
class RegistrationFile : public ::testing::Test {
protected:
    QString write(const QByteArray& text)
    {
        const QString path = m_oDir.path() + QStringLiteral("/mesh.xmh");
        writeFile(path, text);
        return path;
    }
    QTemporaryDir m_oDir;
};

} // namespace

TEST_F(RegistrationFile, SaveThenLoad_AscendingKeysThreeDecimals)
{
    CHXSSequenceDataset seq;
    // The keys are set out of order, 90 before -45 before 0, so the ascending order in the file
    // cannot come from the order of the calls.
    seq.setRegistrationMatrix(90, matrixFrom(1.0f));
    seq.setRegistrationMatrix(-45, matrixFrom(-2.0004f));
    seq.setRegistrationMatrix(0, matrixFrom(1000.1234f));
    const QString path = write(kMesh);
    ASSERT_TRUE(seq.saveRegistrationMatrices(path));

    const QByteArray text = readFile(path);
    ASSERT_TRUE(text.startsWith(kMesh));
    const QList<QByteArray> lines = text.mid(kMesh.size()).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QByteArray("3"));
    // Each value takes a space and eight columns with three decimals. -2.0004 becomes -2.000 with
    // two blanks of padding, while 1000.123 on the next line fills all eight columns and only the
    // separating space remains.
    EXPECT_TRUE(lines[1].startsWith("-45   -2.000   -1.750")) << lines[1].constData();
    EXPECT_TRUE(lines[2].startsWith("0 1000.123 1000.373")) << lines[2].constData();
    EXPECT_TRUE(lines[3].startsWith("90    1.000    1.250")) << lines[3].constData();

    CHXSSequenceDataset again;
    ASSERT_TRUE(again.loadRegistrationMatrices(path));
    const QMap<int, _SFMatrix> read = again.getRegistrationMatrices();
    ASSERT_EQ(read.keys(), (QList<int>{-45, 0, 90}));
    for (int key : read.keys())
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(read[key].m[i], seq.getRegistrationMatrices()[key].m[i], 0.0006) << key << " " << i;
}

TEST_F(RegistrationFile, NoMatrices_FileUnchangedAndLoadsEmpty)
{
    CHXSSequenceDataset seq;
    const QString path = write(kMesh);
    ASSERT_TRUE(seq.saveRegistrationMatrices(path));
    // With no matrices not even a count of 0 is appended; the mesh stays the same byte for byte.
    EXPECT_EQ(readFile(path), kMesh);

    seq.setRegistrationMatrix(5, matrixFrom(0.0f));
    // The matrix set just before must be gone after this load: a successful load replaces the
    // matrices, even by none.
    EXPECT_TRUE(seq.loadRegistrationMatrices(path));
    EXPECT_EQ(seq.getRegistrationMatrixCount(), 0) << "nothing after the triangles: no matrices";
}

// A malformed mesh part changes nothing; a malformed matrix line ends the reading, and the
// sequence then holds the file's matrices read before that line.
TEST_F(RegistrationFile, BadFiles_RefusedMatricesKept)
{
    // bMatrixLine marks files whose mesh part is sound and whose matrix block is not; nKept is the
    // number of matrices read before the bad line. For the other files nKept is not used.
    struct Case {
        const char* name;
        QByteArray text;
        bool bMatrixLine;
        int nKept;
    };
    const Case cases[] = {
        {"vertex count 0", "0\n1\n0 1 2\n1\n0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n", false, 0},
        {"missing vertex", "3\n0 0 0\n1 0 0\n1\n0 1 2\n", false, 0},
        {"triangle count 0", "3\n0 0 0\n1 0 0\n0 1 0\n0\n", false, 0},
        {"letters in the mesh", "3\n0 0 0\n1 x 0\n0 1 0\n1\n0 1 2\n", false, 0},
        {"huge vertex count", "2000000000\n0 0 0\n", false, 0},
        {"short matrix line", kMesh + "2\n1 5 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n2 1 0 0\n", true, 1},
        {"matrix with a word", kMesh + "1\n1 1 0 0 0 0 one 0 0 0 0 1 0 0 0 0 1\n", true, 0},
        {"count beyond the lines", kMesh + "2000000000\n4 6 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n", true, 1},
    };
    for (const Case& c : cases) {
        CHXSSequenceDataset seq;
        // Matrix 7 occurs in no file, so it tells the two kinds of failure apart: a bad mesh
        // leaves it in place, a bad matrix block has already replaced it.
        seq.setRegistrationMatrix(7, matrixFrom(3.0f));
        const QString path = write(c.text);
        EXPECT_FALSE(seq.loadRegistrationMatrices(path)) << c.name;
        if (c.bMatrixLine) {
            EXPECT_EQ(seq.getRegistrationMatrixCount(), c.nKept) << c.name;
            EXPECT_FALSE(seq.getRegistrationMatrices().contains(7)) << c.name;
            if (c.nKept == 1) {
                // In the lines that can be read the first element is 5 or 6, placed after the key,
                // so a nonzero value shows that the elements really came from the file.
                EXPECT_NE(seq.getRegistrationMatrices().first().m[0], 0.0f) << c.name;
            }
            continue; // the mesh part of these is sound: saving appends
        }
        ASSERT_EQ(seq.getRegistrationMatrixCount(), 1) << c.name;
        EXPECT_EQ(seq.getRegistrationMatrices()[7].m[0], 3.0f) << c.name;
        EXPECT_FALSE(seq.saveRegistrationMatrices(path)) << c.name;
        // The mesh is checked before anything is written, so a refused save leaves the same bytes
        // behind.
        EXPECT_EQ(readFile(path), c.text) << c.name;
    }
    CHXSSequenceDataset seq;
    EXPECT_FALSE(seq.loadRegistrationMatrices(m_oDir.path() + QStringLiteral("/missing.xmh")));
    EXPECT_FALSE(seq.saveRegistrationMatrices(m_oDir.path() + QStringLiteral("/no/such/folder.xmh")));
    EXPECT_FALSE(seq.loadRegistrationMatrices(static_cast<const char*>(nullptr)));
}

// Under a user's locale that writes decimal commas the matrices are still written with points and
// read back whole; fixed text of the same numbers is read too.
TEST_F(RegistrationFile, CommaLocale_NumbersStayInTheCLocale)
{
    CommaLocale comma;
    // If the comma locale could not be set, the rest would pass without testing anything, so the
    // test stops here.
    ASSERT_TRUE(comma.active()) << CommaLocale::missing();
    CHXSSequenceDataset seq;
    seq.setRegistrationMatrix(1, matrixFrom(1.5f));
    const QString path = write(kMesh);
    ASSERT_TRUE(seq.saveRegistrationMatrices(path));
    const QByteArray text = readFile(path);
    // Sixteen values run from 1.5 to 1.5 + 15 * 0.25 = 5.25. All are exact at three decimals,
    // which is why the comparison after reading back needs no tolerance for the rounding.
    EXPECT_TRUE(text.endsWith("1\n1    1.500    1.750    2.000    2.250    2.500    2.750    3.000    3.250    3.500"
                              "    3.750    4.000    4.250    4.500    4.750    5.000    5.250\n"))
        << text.constData();
    CHXSSequenceDataset again;
    ASSERT_TRUE(again.loadRegistrationMatrices(path));
    ASSERT_EQ(again.getRegistrationMatrixCount(), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(again.getRegistrationMatrices()[1].m[i], 1.5f + 0.25f * float(i)) << i;

    // Single spaces and fewer decimals are used here, unlike the padded columns written above. A
    // reader that followed the comma locale would stop at the point in "0.5".
    const QString fixed = write(kMesh + "1\n4 0.5 1.25 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n");
    ASSERT_TRUE(again.loadRegistrationMatrices(fixed));
    EXPECT_FLOAT_EQ(again.getRegistrationMatrices()[4].m[0], 0.5f);
    EXPECT_FLOAT_EQ(again.getRegistrationMatrices()[4].m[1], 1.25f);
}
