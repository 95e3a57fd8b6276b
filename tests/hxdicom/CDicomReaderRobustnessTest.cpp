// CDicomReader on truncated, shrunken and garbage files: an error status, no crash, no read outside
// the file and no allocation the file cannot back (the sanitizers watch the latter two).

#include "DicomFixtures.h"

#include "hxdicom/common/DicomStatus.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace fixtures;
using namespace hxdicom;

namespace {

// The lowest byte comes first: 0x7FE0 in two bytes becomes E0 7F. Bytes above the given size are
// dropped.
QByteArray le(quint32 value, int size)
{
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// An explicit little-endian element with the given raw value and declared length.
QByteArray element(quint16 group, quint16 elem, const char* vr, const QByteArray& value, qint64 declared = -1)
{
    // A negative length means the true size of the value. The parameter has 64 bits so that
    // 0xFFFFFFFF, the undefined length, can be passed and is not mistaken for the default.
    const quint32 length = declared < 0 ? quint32(value.size()) : quint32(declared);
    QByteArray out = le(group, 2) + le(elem, 2) + QByteArray(vr, 2);
    const QByteArray v(vr, 2);
    // These representations have two reserved bytes and a 4-byte length, a header of 12 bytes; the
    // others have a 2-byte length and a header of 8. A declared length above 65535 therefore needs
    // one of the long forms.
    if (v == "OB" || v == "OW" || v == "SQ" || v == "UN" || v == "UT")
        out += le(0, 2) + le(length, 4);
    else
        out += le(length, 2);
    // The value is appended as it is, without padding and without regard to the declared length,
    // so a test can make the two disagree.
    return out + value;
}

// Items and delimiters have no value representation, just a tag and a 4-byte length. E000 starts
// an item, E0DD ends a sequence, and 0xFFFFFFFF leaves the length open until a delimiter.
QByteArray item(quint16 elem, quint32 length)
{
    return le(0xFFFE, 2) + le(elem, 2) + le(length, 4);
}

// Preamble and a minimal explicit little-endian meta group.
QByteArray start()
{
    // The identifier has 19 characters, and the zero byte makes its length even. The count of 20
    // is needed because a plain string would stop before that byte.
    const QByteArray meta = element(0x0002, 0x0010, "UI", QByteArray("1.2.840.10008.1.2.1\0", 20));
    // The group length counts the bytes after its own element, here 8 of header and 20 of value,
    // so 28.
    return QByteArray(128, '\0') + "DICM" + element(0x0002, 0x0000, "UL", le(quint32(meta.size()), 4)) + meta;
}

// The frame count is passed as text because DICOM stores it so, which lets a test give "x1" or
// "-3". With 16 bits per pixel the data needed is rows * columns * frames * 2 bytes.
QByteArray imageDescription(quint16 rows, quint16 columns, const QByteArray& frames)
{
    return element(0x0028, 0x0002, "US", le(1, 2)) + element(0x0028, 0x0008, "IS", frames) +
           element(0x0028, 0x0010, "US", le(rows, 2)) + element(0x0028, 0x0011, "US", le(columns, 2)) +
           element(0x0028, 0x0100, "US", le(16, 2)) + element(0x0028, 0x0101, "US", le(16, 2));
}

class Robustness : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    // The file object is destroyed on return, so the bytes are on disk before a reader opens the
    // file.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return file;
    }
    // Every entry point on the file; returns the status of the raw parse.
    int exercise(const QString& file)
    {
        CDicomReader reader;
        reader.initDicomImporter(file);
        // Only this status is returned. The calls after it ignore their results on purpose: they
        // have to get through a reader whose parse may have failed.
        const int status = reader.loadDicomInfo(file);
        reader.isDicom(true);
        reader.readImageInfo();
        // The buffer holds exactly the 8 by 8 pixels asked for, so one pixel too many is a write
        // past its end that the sanitizer reports.
        std::vector<unsigned short> buffer(64);
        reader.readImage(buffer.data(), 8, 8);
        // After a failed parse the file may be absent or closed, and the element search needs an
        // open one.
        if (reader.getFile() && reader.getFile()->isOpen()) {
            reader.getFile()->seek(0);
            char scratch[16];
            reader.getPosn(0x0040, 0xA160, scratch, sizeof scratch);
        }
        // A second reader keeps the DCMTK path apart from what the raw parse left in the first.
        CDicomReader viaDcmtk(file);
        viaDcmtk.loadEntireDicomInfo();
        viaDcmtk.getGroupElementInfo();
        viaDcmtk.getSliceLocation();
        viaDcmtk.getTotalFrames();
        return status;
    }
    QTemporaryDir m_dir;
};

} // namespace

// Every shortened copy must fail until the last pixel is present. Beyond that, a cut removes only
// what follows the pixel data, and the parse has to succeed again.
TEST_F(Robustness, TruncatedOwnFile_FailsBeforeItsPixelDataEnds)
{
    FixtureExporter exporter(m_dir.filePath("whole.dcm"));
    ASSERT_EQ(exporter.writeDataset({Image::make(0, 8, 6), Image::make(1, 4, 4)}, "ClickNumber:\tA\n", "B\n"), 0);
    QFile f(m_dir.filePath("whole.dcm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    CDicomReader full(m_dir.filePath("whole.dcm"));
    ASSERT_EQ(full.loadDicomInfo(m_dir.filePath("whole.dcm")), 0);
    // Two frames of 6 rows and 8 columns with 2 bytes per pixel take 192 bytes from the first
    // pixel on.
    const qint64 pixelEnd = full.getFirstPixelOffset() + 2 * 6 * 8 * 2;

    // Each cut through the header and the first bytes of pixel data is tried, because any of them
    // can split a tag, a length or a value. Within the pixels, steps of 7 are enough, and being
    // odd they also split 16-bit values.
    for (int cut = 0; cut < whole.size(); cut += (cut < full.getFirstPixelOffset() + 4 ? 1 : 7)) {
        SCOPED_TRACE(cut);
        const QString file = write(QString("cut%1.dcm").arg(cut), whole.left(cut));
        const int status = exercise(file);
        if (cut < pixelEnd)
            EXPECT_NE(status, 0);
        else
            EXPECT_EQ(status, 0);
        QFile::remove(file);
    }
}

TEST_F(Robustness, ShrunkenFile_FrameCountBeyondTheData_GivesEndOfBufferAndClosesTheFile)
{
    const QString file = m_dir.filePath("shrunk.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(0, 8, 6), Image::make(1, 4, 4)}, "ClickNumber:\tA\n", "B\n"), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The pattern is the whole header of the frame count: tag (0028,0008), IS and length 2. The
    // value begins 8 bytes further on, and "99" has the same length as the old count, so nothing
    // behind it moves. The header then asks for 99 * 96 = 9504 bytes where 192 are present.
    const int at = bytes.indexOf(QByteArray("\x28\x00\x08\x00IS\x02\x00", 8));
    ASSERT_GT(at, 0);
    bytes.replace(at + 8, 2, "99");
    // Reading left the position at the end, so without this the changed bytes would be appended
    // and the old header kept.
    f.seek(0);
    f.write(bytes);
    f.close();

    CDicomReader reader(file);
    EXPECT_EQ(reader.loadDicomInfo(file), DicomEndOfBuffer);
    // The file object still exists after the failure, but it must not keep the file open.
    EXPECT_FALSE(reader.getFile()->isOpen());
    EXPECT_FALSE(reader.isInfoLoaded());
}

TEST_F(Robustness, CraftedHeaders_GiveTheirStatus)
{
    const QByteArray desc = imageDescription(4, 4, "1");
    // 32 bytes are exactly one frame of 4 by 4 pixels with 2 bytes each, so the "valid" case has
    // nothing missing and nothing over.
    const QByteArray pixels = element(0x7FE0, 0x0010, "OW", QByteArray(32, '\x01'));
    // 201 sequences, each inside an item of the one before and none of them closed. A parser that
    // followed them by recursion without a limit would use stack for every level.
    QByteArray deep = element(0x0008, 0x1140, "SQ", QByteArray(), 0xFFFFFFFF);
    for (int i = 0; i < 200; ++i)
        deep += item(0xE000, 0xFFFFFFFF) + element(0x0008, 0x1140, "SQ", QByteArray(), 0xFFFFFFFF);
    struct Case {
        const char* name;
        QByteArray bytes;
        // DicomEndOfBuffer marks data that would reach past the end, DicomCorruptFile a structure
        // or value that makes no sense, and DicomInvalidImage a missing part of the image. The
        // huge size multiplies to about 1.84e19 bytes, more than a signed 64-bit number holds, and
        // must still end as too little data. In the last case three frames need 96 bytes and the
        // element declares 32; the 200 bytes behind it do not count.
        int status;
    } cases[] = {
        {"valid", start() + desc + pixels, DicomOk},
        {"empty", QByteArray(), DicomInvalidFileType},
        {"preamble only", QByteArray(128, '\0') + "DICM", DicomEndOfBuffer},
        {"element longer than the file", start() + element(0x0008, 0x0060, "OB", "ab", 0xFFFFFFF0) + desc + pixels,
         DicomEndOfBuffer},
        {"value representation not letters", start() + QByteArray("\x08\x00\x60\x00\x01\x02\x02\x00" "ab", 10),
         DicomCorruptFile},
        {"sequence never closed", start() + element(0x0008, 0x1140, "SQ", QByteArray(), 0xFFFFFFFF) +
                                      item(0xE000, 0xFFFFFFFF) + desc,
         DicomCorruptFile},
        {"nesting without end", start() + deep, DicomCorruptFile},
        {"item at the top level", start() + item(0xE000, 0) + desc + pixels, DicomCorruptFile},
        {"no pixel data", start() + desc, DicomInvalidImage},
        {"no rows", start() + element(0x0028, 0x0011, "US", le(4, 2)) + element(0x0028, 0x0100, "US", le(16, 2)) + pixels,
         DicomInvalidImage},
        {"frame count not a number", start() + imageDescription(4, 4, "x1") + pixels, DicomCorruptFile},
        {"frame count negative", start() + imageDescription(4, 4, "-3") + pixels, DicomCorruptFile},
        {"huge size, tiny data", start() + imageDescription(65535, 65535, "2147483647") + pixels, DicomEndOfBuffer},
        {"pixel length beyond the file", start() + desc + element(0x7FE0, 0x0010, "OW", QByteArray(32, '\0'), 0x7FFFFFFF),
         DicomEndOfBuffer},
        {"pixel length shorter than the frames", start() + imageDescription(4, 4, "3") + pixels + QByteArray(200, 0),
         DicomEndOfBuffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exercise(write(QString::fromLatin1(c.name) + ".dcm", c.bytes)), c.status);
    }
}

TEST_F(Robustness, GarbageFiles_NeverCrash)
{
    // The fixed seed gives the same files in each run, so a failure can be repeated by its index.
    QRandomGenerator random(20240315);
    for (int i = 0; i < 60; ++i) {
        QByteArray bytes(int(random.bounded(2000)), '\0');
        for (char& b : bytes)
            b = char(random.bounded(256));
        // Pure noise would mostly be turned away at the first check. Every second file that is
        // long enough gets the prefix, and every third a valid meta header in front, so the noise
        // also reaches the element parser.
        if (i % 2 && bytes.size() >= 132)
            bytes.replace(128, 4, "DICM");
        if (i % 3 == 0)
            bytes = start() + bytes;
        SCOPED_TRACE(i);
        EXPECT_NE(exercise(write(QString("garbage%1.dcm").arg(i), bytes)), DicomOk);
    }
}

TEST_F(Robustness, HeaderBlockWithBrokenLengths_FindsNothingOutsideTheBlock)
{
    CDicomReader reader;
    // The block is out of tag order on purpose: 1500 comes before 0010 and both must be found. The
    // zero byte that pads "label" is not part of the string returned.
    const QByteArray good = element(0x6000, 0x1500, "LO", QByteArray("label\0", 6)) + element(0x6000, 0x0010, "US", le(9, 2));
    EXPECT_EQ(reader.getString(0x6000, 0x1500, good.constData(), good.size()), "label");
    EXPECT_EQ(reader.get2Bytes(0x6000, 0x0010, good.constData(), good.size()), 9);
    // The block ends inside the second element; its value is not read.
    EXPECT_EQ(reader.get2Bytes(0x6000, 0x0010, good.constData(), good.size() - 1), 0);
    // The first element claims 60000 bytes and has one. The search must end there, although intact
    // copies of both elements follow, because their start cannot be known from a wrong length. A
    // null string tells not found from empty.
    const QByteArray broken = element(0x6000, 0x1500, "LO", QByteArray("x", 1), 60000) + good;
    EXPECT_TRUE(reader.getString(0x6000, 0x1500, broken.constData(), broken.size()).isNull());
    EXPECT_EQ(reader.get2Bytes(0x6000, 0x0010, broken.constData(), broken.size()), 0);
    EXPECT_TRUE(reader.getString(0x6000, 0x1500, nullptr, 100).isNull());
}

// The header read through DCMTK passes the bounds of the raw parse: a header whose values the
// raw parse corrects (bits stored 0) or does not read (a frame count in an over-long value) never
// reaches the frame read unchecked; the frames are read with the raw parse's checked sizes.
TEST_F(Robustness, DcmtkHeaderAfterRawParse_FrameReadKeepsTheCheckedDescription)
{
    // Four 16-bit values make one frame of 2 by 2; the last one, 10, is checked below.
    const QByteArray pixels = element(0x7FE0, 0x0010, "OW", le(7, 2) + le(8, 2) + le(9, 2) + le(10, 2));
    auto description = [](const QByteArray& bitsStored, const QByteArray& frames) {
        return element(0x0028, 0x0002, "US", le(1, 2)) + element(0x0028, 0x0008, "IS", frames) +
               element(0x0028, 0x0010, "US", le(2, 2)) + element(0x0028, 0x0011, "US", le(2, 2)) +
               element(0x0028, 0x0100, "US", le(16, 2)) + element(0x0028, 0x0101, "US", bitsStored);
    };
    // The number is padded with spaces to 300 bytes, where an integer string (IS) may have 12
    // characters. DCMTK can still deliver it as a count, and the reader must not trust that count
    // for the frame read.
    QByteArray longCount("2147483647");
    longCount += QByteArray(300 - longCount.size(), ' ');
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"bits stored 0", start() + description(le(0, 2), "1 ") + pixels},
        {"frame count in an over-long value", start() + description(le(16, 2), longCount) + pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QString::fromLatin1(c.name) + ".dcm", c.bytes);
        // Both orders are needed: with the raw parse first, the later header must not replace its
        // checked values; without it, the frame read must obtain them itself.
        for (bool rawFirst : {true, false}) {
            CDicomReader reader(file);
            if (rawFirst) {
                ASSERT_TRUE(reader.isDicom(true));
            }
            ASSERT_EQ(reader.loadEntireDicomInfo(), DicomOk);
            // In the first case the stored bits are 0 and are replaced by the 16 allocated ones.
            EXPECT_EQ(reader.getBitsPerPixel(), 16);
            CILImage image;
            ASSERT_TRUE(reader.readPixelInfo(&image, 0));
            EXPECT_EQ(static_cast<const quint16*>(image.get_data())[3], 10);
            EXPECT_EQ(reader.getTotalFrames(), 1); // what the raw parse found in the file
            EXPECT_FALSE(reader.readPixelInfo(&image, 1));
            // This is the last index the over-long count would permit; the file holds one frame.
            EXPECT_FALSE(reader.readPixelInfo(&image, 2147483646));
        }
    }
}

// A compressed file whose pixel data the file gives the value representation "SQ" (undefined
// length, two empty items) holds a sequence to DCMTK, no pixel data element: the frame read
// through DCMTK refuses it instead of reading the sequence as encapsulated frames.
TEST_F(Robustness, CompressedPixelDataAsSequence_FrameReadRefused)
{
    const QByteArray meta = element(0x0002, 0x0010, "UI", QByteArray("1.2.840.10008.1.2.5\0", 20));
    // This is what start() builds, but with the transfer syntax for RLE, so that the frame read
    // takes the path for compressed data.
    const QByteArray head = QByteArray(128, '\0') + "DICM" + element(0x0002, 0x0000, "UL", le(quint32(meta.size()), 4)) + meta;
    // Built by hand because the length is undefined: the sequence header, two items of length 0
    // and the delimiter that closes it. In genuine encapsulated data the first item would be the
    // offset table and the second a frame.
    const QByteArray pixels = le(0x7FE0, 2) + le(0x0010, 2) + QByteArray("SQ") + le(0, 2) + le(0xFFFFFFFF, 4)
                              + item(0xE000, 0) + item(0xE000, 0) + item(0xE0DD, 0);
    const QString file = write("sequence.dcm", head + imageDescription(2, 2, "1 ") + pixels);
    for (bool rawFirst : {true, false}) {
        SCOPED_TRACE(rawFirst ? "raw parse first" : "DCMTK header only");
        CDicomReader reader(file);
        if (rawFirst)
            reader.isDicom(true);
        // The status is not checked: whether the header loads is left open, and what matters is
        // that the frame read refuses.
        reader.loadEntireDicomInfo();
        CILImage image;
        EXPECT_FALSE(reader.readPixelInfo(&image, 0));
    }
}
