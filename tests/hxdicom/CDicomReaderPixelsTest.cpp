// CDicomReader::readPixelInfo into an image, and CDicomWriter::addFrameToDICOM from an image.

#include "DicomFixtures.h"

#include "hxdicom/reader/CDicomReader.h"
#include "hxdicom/writer/CDicomWriter.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace fixtures;

namespace {

// Each test gets a new fixture and with it an empty folder, so files such as a.dcm cannot meet
// those of another test.
class Pixels : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Pixels lie row after row, so in an image 3 wide, row 1 and column 1 give index 4. Everything
// that is not 8-bit is read as 16-bit words, so an image of another type, such as float, must not
// be passed.
unsigned pixelAt(const CILImage& image, long row, long column)
{
    const long i = row * image.getWidth() + column;
    if (image.getDataType() == HXS_DT_UINT8)
        return static_cast<const quint8*>(image.get_data())[i];
    return static_cast<const quint16*>(image.get_data())[i];
}

} // namespace

// Unsigned values come back as stored, cut to the stored bits: 0xF00F with 12 bits gives 0x00F.
// Signed values are moved up by half the range of the stored bits: -1000 in 16 bits gives 31768,
// and -5 in 12 bits gives -5 + 2048 = 2043. The image type is therefore unsigned in every case.
TEST_F(Pixels, ReadPixelInfo_StoredValuesComeBackRaw)
{
    struct Case {
        const char* name;
        // A pixel representation of 1 means two's complement, 0 means unsigned.
        int bitsAllocated, bitsStored, pixelRepresentation;
        bool rle;
        std::vector<unsigned short> stored; ///< first values of frame 1 as written
        HXSDataTypes type;
        std::vector<unsigned> expected;     ///< what the image holds
    } cases[] = {
        {"8-bit", 8, 8, 0, false, {0, 17, 200, 255}, HXS_DT_UINT8, {0, 17, 200, 255}},
        {"12 bits in 16, not rescaled", 16, 12, 0, false, {0, 100, 1000, 4095}, HXS_DT_UINT16, {0, 100, 1000, 4095}},
        {"12 bits with stray high bits", 16, 12, 0, false, {0xF00F, 0x1001, 0, 1}, HXS_DT_UINT16, {0x00F, 0x001, 0, 1}},
        {"16-bit signed, biased by half the range", 16, 16, 1, false, {quint16(-1000), 0, 1000, quint16(-32768)},
         HXS_DT_UINT16, {31768, 32768, 33768, 0}},
        {"12-bit signed", 16, 12, 1, false, {quint16(-5), 0, 5, 0}, HXS_DT_UINT16, {2043, 2048, 2053, 2048}},
        {"RLE compressed", 16, 16, 0, true, {1, 60000, 2, 3}, HXS_DT_UINT16, {1, 60000, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmtkImage image;
        image.rows = 2;
        image.columns = 3;
        image.frames = 2;
        image.bitsAllocated = c.bitsAllocated;
        image.bitsStored = c.bitsStored;
        image.pixelRepresentation = c.pixelRepresentation;
        image.rle = c.rle;
        image.versionName = "HXS3D_1";
        // Two frames of six pixels make twelve values, and the values under test start at index 6,
        // in frame 1. Frame 0 stays zero, so reading the wrong frame shows at once.
        image.values.assign(12, 0);
        for (size_t i = 0; i < c.stored.size(); ++i)
            image.values[6 + i] = c.stored[i];
        const QString file = path(QString::fromLatin1(c.name) + ".dcm");
        writeDcmtkImage(file, image);

        CDicomReader reader;
        ASSERT_EQ(reader.initDicomImporter(file), 0);
        ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
        CILImage read;
        // Frames are counted from 0, so this is the second one.
        ASSERT_TRUE(reader.readPixelInfo(&read, 1));
        EXPECT_EQ(read.getDataType(), c.type);
        EXPECT_EQ(read.getWidth(), 3);
        EXPECT_EQ(read.getHeight(), 2);
        // Four of the six pixels are compared; index 3 is already row 1, column 0, so a wrong row
        // length is noticed.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(pixelAt(read, long(i) / 3, long(i) % 3), c.expected[i]) << "pixel " << i;
        // The bias added to signed values is not reported here: the offset is 0 in all cases.
        EXPECT_EQ(reader.getPixelOffset(), 0);
    }
}

// After reopening, readPixelInfo has to get the new file's description by itself. File b has three
// frames against one in a, so frame 2 exists under the new description alone.
TEST_F(Pixels, ReadPixelInfo_WithoutHeaderReadAfterReopening_ReadsTheNewFile)
{
    DcmtkImage a;
    a.rows = 2;
    a.columns = 2;
    a.values = {1, 2, 3, 4};
    DcmtkImage b = a;
    b.frames = 3;
    b.values.clear();
    // The values run from 100 to 111 in frames of four, so frame 2 holds 108 to 111.
    for (int i = 0; i < 12; ++i)
        b.values.push_back(quint16(100 + i));
    writeDcmtkImage(path("a.dcm"), a);
    writeDcmtkImage(path("b.dcm"), b);

    CDicomReader reader;
    ASSERT_EQ(reader.initDicomImporter(path("a.dcm")), 0);
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    CILImage image;
    ASSERT_TRUE(reader.readPixelInfo(&image, 0));
    EXPECT_EQ(pixelAt(image, 1, 1), 4u);
    ASSERT_EQ(reader.initDicomImporter(path("b.dcm")), 0);
    ASSERT_TRUE(reader.readPixelInfo(&image, 2));
    EXPECT_EQ(pixelAt(image, 0, 0), 108u);
    EXPECT_EQ(pixelAt(image, 1, 1), 111u);
}

TEST_F(Pixels, ReadPixelInfo_UnreadableRequests_LeaveTheImageUntouched)
{
    DcmtkImage good;
    good.rows = 2;
    good.columns = 2;
    good.frames = 2;
    good.values = {1, 2, 3, 4, 5, 6, 7, 8};
    writeDcmtkImage(path("good.dcm"), good);
    QFile whole(path("good.dcm"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(path("cut.dcm"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The last three bytes of the pixel data are lost. Frame 0 is still complete in this file, yet
    // reading it is refused below, because the data is too short for the frames the header
    // declares.
    cut.write(bytes.left(bytes.size() - 3));
    cut.close();

    CDicomReader reader(path("good.dcm"));
    CILImage image;
    // The 5 by 5 size serves as a marker: none of the files has it, so a width of 5 after a
    // refused read shows that the image was not set up again.
    ASSERT_TRUE(image.InitWithType(HXS_DT_UINT16, 5, 5));
    // With two frames, index 2 is the first one past the end.
    EXPECT_FALSE(reader.readPixelInfo(&image, 2));
    EXPECT_FALSE(reader.readPixelInfo(&image, -1));
    EXPECT_FALSE(reader.readPixelInfo(nullptr, 0));
    EXPECT_EQ(image.getWidth(), 5);

    CDicomReader truncated(path("cut.dcm"));
    EXPECT_FALSE(truncated.readPixelInfo(&image, 0));
    EXPECT_EQ(image.getWidth(), 5);

    // An RGB picture of the own layout is not read as gray pixels.
    struct Rgb : CDicomWriter {
        using CDicomWriter::CDicomWriter;
        // Each step runs only while the status is 0, but the file is closed in every case. The
        // first error is returned in preference to that of closing.
        int write()
        {
            int s = openDicomFile(0);
            if (!s) s = writeHeader();
            if (!s) s = writeMetaInfo();
            // The elements are written in ascending tag order, as DICOM requires. They describe 1
            // row of 2 pixels with 3 samples of 8 bits, which gives the 6 bytes set as total size
            // before the pixel element is begun.
            if (!s) s = writeDataElements(0x0028, 0x0002, "US", 2, 3, 2);
            if (!s) s = writeDataElements(0x0028, 0x0010, "US", 2, 1, 2);
            if (!s) s = writeDataElements(0x0028, 0x0011, "US", 2, 2, 2);
            if (!s) s = writeDataElements(0x0028, 0x0100, "US", 2, 8, 2);
            m_nTotalPixelSize = 6;
            if (!s) s = writePixelInfo();
            if (!s && !store("abcdef", 6)) s = 7;
            const int c = closeDicomFile(true);
            return s ? s : c;
        }
    } rgb(path("rgb.dcm"), false, 0, 0);
    ASSERT_EQ(rgb.write(), 0);
    CDicomReader rgbReader(path("rgb.dcm"));
    EXPECT_FALSE(rgbReader.readPixelInfo(&image, 0));
    EXPECT_EQ(image.getWidth(), 5);
}

// The file is 3 wide and 2 high with 16-bit pixels. Smaller images are placed at the upper left
// and filled up with zeros, larger ones are refused.
TEST_F(Pixels, AddFrameToDICOM_ImagesOfEveryPixelTypeBecome16BitFrames)
{
    const QString file = path("frames.dcm");
    CDicomWriter writer;
    ASSERT_EQ(writer.initDicomFile(file, true, 3, 2, 0, 2), 0);
    const quint16 words[6] = {1, 2, 3, 4, 5, 65535};
    const quint8 bytes[6] = {10, 20, 30, 40, 50, 255};
    // Floats are rounded to the nearest integer and limited to the 16-bit range: -3 gives 0, 0.4
    // gives 0, 0.5 gives 1, 70000 gives 65535 and 12.49 gives 12.
    const float floats[6] = {-3.0f, 0.4f, 0.5f, 70000.0f, 12.49f, 1.0f};
    CILImage w, b, f, small, large;
    ASSERT_TRUE(w.initWithData(HXS_DT_UINT16, 3, 2, words));
    ASSERT_TRUE(b.initWithData(HXS_DT_UINT8, 3, 2, bytes));
    ASSERT_TRUE(f.initWithData(HXS_DT_FLOAT, 3, 2, floats));
    // This single pixel is the last word, 65535, so its place in the larger frame is easy to see.
    ASSERT_TRUE(small.initWithData(HXS_DT_UINT16, 1, 1, words + 5));
    ASSERT_TRUE(large.InitWithType(HXS_DT_UINT16, 4, 2));
    for (const CILImage* frame : {&w, &b, &f, &small})
        ASSERT_EQ(writer.addFrameToDICOM(frame), 0);
    // One column too many is enough for a refusal. The refused calls must not count as frames,
    // since the file is expected to hold 4.
    EXPECT_NE(writer.addFrameToDICOM(&large), 0);
    // The cast gives the null pointer the image type, so the call reaches the function for images.
    EXPECT_NE(writer.addFrameToDICOM(static_cast<const CILImage*>(nullptr)), 0);
    ASSERT_EQ(writer.closeDicomFile(true), 0);

    CDicomReader reader;
    ASSERT_EQ(reader.initDicomImporter(file), 0);
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    ASSERT_EQ(reader.getTotalFrames(), 4);
    const std::vector<std::vector<unsigned>> expected = {
        {1, 2, 3, 4, 5, 65535}, {10, 20, 30, 40, 50, 255}, {0, 0, 1, 65535, 12, 1}, {65535, 0, 0, 0, 0, 0}};
    for (int frame = 0; frame < 4; ++frame) {
        CILImage image;
        ASSERT_TRUE(reader.readPixelInfo(&image, frame));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pixelAt(image, i / 3, i % 3), expected[size_t(frame)][size_t(i)]) << frame << "/" << i;
    }
}
