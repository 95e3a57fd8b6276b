// The secondary-capture writer: files that DCMTK's own tools read, their attributes and frames,
// the version name that marks them as the system's own, and failures that leave nothing behind.

#include "dcmtk/config/osconfig.h"

#include "hxdicom/writer/CDcmtkWriter.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"

#include "hxtest/EnforcedFileModes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <vector>

namespace {

// Byte i is (7 * i + 31 * seed) mod 256, so frame 0 starts 0, 7, 14 and frame 1 starts 31, 38, 45.
// Frames of different seeds differ in their first byte, and the rows within a frame are shifted
// against each other, so swapped frames or a wrong row offset fail the comparison of bytes.
std::vector<char> frameOf(int rows, int columns, int seed)
{
    std::vector<char> v(size_t(rows) * size_t(columns));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = char((i * 7 + size_t(seed) * 31) % 256);
    return v;
}

// Both file tests call this before generateDicomFile. The numbers are exact in binary (0.46875 is
// 15/32, 0.515625 is 33/64), so the text in the file can be compared digit by digit, also for the
// position passed as a float.
void describe(CDcmtkWriter& w)
{
    w.setImagePosition(-12.25, -7.5, 3.125);
    w.setImageOrientation(-1, 0, 0, 0, -1, 0);
    w.setPixelSpacing(0.46875, 0.46875);
    w.setSliceSpacing(0.515625);
    w.setAxialLocation(3.125f);
    w.setPatientDetails(QStringLiteral("SEQ01"), QStringLiteral("20240305090703"), QStringLiteral("20240305"),
                        QStringLiteral("O"));
    // The identifiers are made anew for each writer, so no two test files share them.
    w.setUniqueIdentifiers(CDcmtkWriter::generateUniqueIdentifier(0), CDcmtkWriter::generateUniqueIdentifier(1),
                           CDcmtkWriter::generateUniqueIdentifier(2));
    w.setDateTime(QStringLiteral("20240305"), QStringLiteral("090703"));
}

// The code stays -1 when the tool did not start or did not finish, is -2 when it crashed, and is
// otherwise its exit code. A tool that is not installed therefore fails a test instead of passing
// it.
struct ToolRun {
    int code = -1;
    QByteArray out;
};

ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        return r;
    }
    // An exit code means something after a normal exit only, so a crash gets a value of its own.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    // DCMTK's tools log to standard error. It is joined to the dump so that one search covers the
    // attributes and the warnings.
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

// Numeric elements come back as text too. The marker for a missing element keeps it apart from one
// that is present but empty.
QString stringOf(DcmItem* pItem, const DcmTagKey& key)
{
    OFString s;
    if (pItem->findAndGetOFStringArray(key, s).bad())
        return QStringLiteral("<absent>");
    return QString::fromLatin1(s.c_str());
}

} // namespace

TEST(CDcmtkWriterTest, SaveDicomFileAs_SingleAndMultiFrame_DcmtkToolsReadAttributesAndFrames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int frames;
        int rows;
        int columns;
        const char* sopClass;
    };
    // The second case has unequal rows and columns so that exchanging them shows. One frame must
    // be stored as plain Secondary Capture, several as the multi-frame grayscale byte class.
    const Case cases[] = {{1, 64, 64, "1.2.840.10008.5.1.4.1.1.7"}, {3, 20, 30, "1.2.840.10008.5.1.4.1.1.7.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const QString path = dir.filePath(QStringLiteral("f%1.dcm").arg(c.frames));
        CDcmtkWriter w;
        describe(w);
        w.setInstanceNumber(7);
        ASSERT_EQ(w.generateDicomFile(c.frames, c.rows, c.columns, 1), 0);
        // The frames are kept because the pixels are compared after the file has been saved.
        std::vector<std::vector<char>> frames;
        for (int f = 0; f < c.frames; ++f) {
            frames.push_back(frameOf(c.rows, c.columns, f));
            ASSERT_EQ(w.addFrameToDICOM(frames.back().data()), 0);
        }
        EXPECT_NE(w.addFrameToDICOM(frames.back().data()), 0) << "a frame past the count is refused";
        ASSERT_EQ(w.saveDicomFileAs(path), 0);
        // Both cases save into one folder: f1.dcm alone after the first, f3.dcm beside it after
        // the second. Hidden files are listed as well, since a temporary name may begin with a
        // dot.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.frames == 1 ? 1 : 2)
            << "no temporary file is left";
        // Readable by everyone, writable by its owner only, as every other export.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                   | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                   | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

        const ToolRun dump = run(QStringLiteral("dcmdump"), {path});
        ASSERT_EQ(dump.code, 0) << dump.out.toStdString();
        // A warning does not change dcmdump's exit code, so the log prefix is searched for.
        EXPECT_FALSE(dump.out.contains("W: ")) << "DCMTK warns about the file:\n" << dump.out.toStdString();
        // Each text joins tag, value representation and value, so a change in one of the three is
        // noticed. The transfer syntax appears by name because dcmdump translates known
        // identifiers.
        for (const char* text : {"(0002,0013) SH [HXS3D_1]", "(0002,0010) UI =LittleEndianExplicit",
                                 "(0028,0004) CS [MONOCHROME2]", "(0028,0100) US 8", "(0010,0020) LO [20240305090703]",
                                 "(0010,0030) DA [20240305]", "(0010,0040) CS [O]", "(0020,0013) IS [7]",
                                 "(0020,0032) DS [-12.25\\-7.5\\3.125]", "(0020,1041) DS [3.125]",
                                 "(0028,0030) DS [0.46875\\0.46875]", "(0018,0088) DS [0.515625]"})
            EXPECT_TRUE(dump.out.contains(text)) << text << "\n" << dump.out.toStdString();
        EXPECT_EQ(run(QStringLiteral("dcmftest"), {path}).code, 0);

        // dcm2pnm's raw PGM of each frame holds the bytes written.
        for (int f = 0; f < c.frames; ++f) {
            const QString pgm = dir.filePath(QStringLiteral("frame%1.pgm").arg(f));
            // dcm2pnm counts frames from 1. Without windowing the gray values are not stretched,
            // so they can equal the bytes written.
            ASSERT_EQ(run(QStringLiteral("dcm2pnm"), {QStringLiteral("--write-raw-pnm"), QStringLiteral("--frame"),
                                                       QString::number(f + 1), QStringLiteral("--no-windowing"), path, pgm})
                          .code,
                      0);
            QFile file(pgm);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // A raw PGM is a short text header followed by the pixels. Taking the last rows *
            // columns bytes, 4096 or 600 here, avoids parsing that header.
            const QByteArray tail = bytes.right(int(frames[size_t(f)].size()));
            EXPECT_EQ(tail, QByteArray(frames[size_t(f)].data(), int(frames[size_t(f)].size()))) << "frame " << f;
            file.close();
            // A PGM left behind would be counted as an extra file in the next case.
            QFile::remove(pgm);
        }

        DcmFileFormat back;
        ASSERT_TRUE(back.loadFile(QFile::encodeName(path).constData()).good());
        EXPECT_EQ(stringOf(back.getDataset(), DCM_SOPClassUID), QLatin1String(c.sopClass));
        EXPECT_EQ(stringOf(back.getDataset(), DCM_Rows), QString::number(c.rows));
        EXPECT_EQ(stringOf(back.getDataset(), DCM_Columns), QString::number(c.columns));
        // A single-frame file must lack the element altogether; a count of 1 would fail here.
        EXPECT_EQ(stringOf(back.getDataset(), DCM_NumberOfFrames),
                  c.frames > 1 ? QString::number(c.frames) : QStringLiteral("<absent>"));
        EXPECT_EQ(stringOf(back.getDataset(), DCM_PatientName), QStringLiteral("SEQ01"));
        EXPECT_EQ(stringOf(back.getDataset(), DCM_StudyDate), QStringLiteral("20240305"));
        EXPECT_EQ(stringOf(back.getDataset(), DCM_ContentTime), QStringLiteral("090703"));
    }
}

// One writer goes through all the failing saves, which shows that a refused save does not use it
// up. Status 7 stands for a target that cannot be written, 19 for refused sizes and 33 for a frame
// without a generated file. Of the refused sizes, 70000 frames of 256 by 256 come to 4,587,520,000
// bytes, more than a 32-bit length can express.
TEST(CDcmtkWriterTest, SaveDicomFileAs_FolderNotWritableOrFramesMissing_FailsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString old = locked + QStringLiteral("/old.dcm");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The folder loses its write permission, not old.dcm. A save that simply opened the old file
    // and overwrote it would not be stopped by this mode.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    CDcmtkWriter w;
    describe(w);
    ASSERT_EQ(w.generateDicomFile(2, 8, 8, 1), 0);
    const std::vector<char> frame = frameOf(8, 8, 0);
    ASSERT_EQ(w.addFrameToDICOM(frame.data()), 0);
    EXPECT_NE(w.saveDicomFileAs(dir.filePath(QStringLiteral("partial.dcm"))), 0) << "one frame of two is not saved";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("partial.dcm"))));
    // With the second frame the image is complete, so the failures that follow come from the
    // target alone.
    ASSERT_EQ(w.addFrameToDICOM(frame.data()), 0);
    {
        // The mode holds also when the test runs as root.
        hxtest::EnforcedFileModes modes;
        // If the mode had no effect here, the next expectation would prove nothing about it.
        ASSERT_FALSE(QFileInfo(locked).isWritable());
        EXPECT_EQ(w.saveDicomFileAs(old), 7);
    }
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    EXPECT_EQ(w.saveDicomFileAs(dir.filePath(QStringLiteral("missing/x.dcm"))), 7);
    // Without write permission the temporary folder could not be emptied at the end of the test.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Sizes and arguments that cannot make a file are refused before anything is allocated.
    for (auto args : {std::array<int, 4>{0, 8, 8, 1}, {1, 0, 8, 1}, {1, 8, 8, 3}, {70000, 256, 256, 1}})
        EXPECT_EQ(CDcmtkWriter().generateDicomFile(args[0], args[1], args[2], args[3]), 19);
    EXPECT_EQ(CDcmtkWriter().addFrameToDICOM(frame.data()), 33);
}

// The limits are those of the value representations: 16 characters for a decimal string (DS) and a
// short string (SH), 64 for an identifier (UI).
TEST(CDcmtkWriterTest, TextRules_DecimalsVersionAndIdentifiers_FitTheirValueRepresentations)
{
    EXPECT_EQ(CDcmtkWriter::decimalText(0.0), QStringLiteral("0"));
    EXPECT_EQ(CDcmtkWriter::decimalText(-23.4), QStringLiteral("-23.4"));
    EXPECT_LE(CDcmtkWriter::decimalText(-1.0 / 3.0).size(), 16);
    // The quotient is about -17636571428571.43. Sign and integer part take 15 characters, so even
    // one decimal with its point would make 17.
    EXPECT_LE(CDcmtkWriter::decimalText(-123456.0 / 7.0e-9).size(), 16);
    EXPECT_EQ(CDcmtkWriter::implementationVersionName(QStringLiteral("3.1")), QStringLiteral("HXS3D_3.1"));
    // The prefix HXS3D_ has 6 characters and this version 13, so 19 must be cut to 16.
    EXPECT_EQ(CDcmtkWriter::implementationVersionName(QStringLiteral("1234567890123")).size(), 16);
    const QString a = CDcmtkWriter::generateUniqueIdentifier(2), b = CDcmtkWriter::generateUniqueIdentifier(2);
    // Two calls with the same argument must differ as well, so the argument alone cannot determine
    // the identifier.
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 64);
    EXPECT_NE(CDcmtkWriter::generateUniqueIdentifier(0), CDcmtkWriter::generateUniqueIdentifier(1));
}
