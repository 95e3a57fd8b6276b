// The own dataset layout written through CDicomWriter and read back through CDicomReader's raw
// operations, as the dataset exporter and importer use them.

#include "DicomFixtures.h"

#include "hximage/CILImage.h"
#include "hxtest/HxTest.h"

#include "hxdicom/reader/CDicomReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace fixtures;

namespace {

// This text and the next are 61 bytes each, an odd length. Expected offsets and sizes below are
// computed from size(), so either text can be edited without touching those sums.
const QByteArray kClickInfo = "ClickNumber:\tABC20240101120000\nCamera System Info\nBinning:\t4\n";
const QByteArray kAnalyzed = "Analyzed Click Info\nROI Count:\t2\nROI 1:\tcircle\nROI 2:\tsquare\n";

// Closes and reopens its file around a rewrite, as the importer does.
struct ReopeningReader : CDicomReader {
    using CDicomReader::CDicomReader;
    // Both forward to the base reader so that a test body can release the file before a rewrite
    // and take it up again afterwards with the same object.
    void close() { closeFile(); }
    int reopen() { return reopenFile(); }
};

// GoogleTest builds a new fixture object per test, so the temporary folder starts empty and is
// removed with its files when the test ends.
class OwnLayout : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The name serves as trace text and as file name, so it must be unique within the table and valid
// in a path.
struct LayoutCase {
    const char* name;
    QList<Image> images; ///< ascending kind
    bool capitalLabels;
};

} // namespace

// Writes several image sets and checks the parsed header, the tag positions and the pixels against
// what went in. A frame is as large as the greatest height and the greatest width, taken
// separately: 20x10, 8x8 and 30x40 give 40 rows and 30 columns.
TEST_F(OwnLayout, WriteThenRead_ImagesComeBackFromTheirPaddedFrames)
{
    const LayoutCase cases[] = {
        {"photograph and luminescent", {Image::make(0, 64, 48), Image::make(1, 16, 12)}, false},
        {"x-ray listed second in the header", {Image::make(0, 20, 10), Image::make(1, 8, 8), Image::make(12, 30, 40)}, false},
        {"capital labels", {Image::make(0, 9, 7), Image::make(1, 5, 3)}, true},
        {"single image", {Image::make(1, 7, 5)}, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".dcm");
        FixtureExporter exporter(file);
        ASSERT_EQ(exporter.writeDataset(c.images, kClickInfo, kAnalyzed, c.capitalLabels), 0);

        int rows = 0, columns = 0;
        for (const Image& image : c.images) {
            rows = std::max(rows, image.height);
            columns = std::max(columns, image.width);
        }
        CDicomReader reader;
        ASSERT_EQ(reader.initDicomImporter(file), 0);
        EXPECT_TRUE(CDicomReader::isDicom(file));
        ASSERT_EQ(reader.loadDicomInfo(file), 0);
        EXPECT_EQ(reader.getRows(), rows);
        EXPECT_EQ(reader.getColumns(), columns);
        EXPECT_EQ(reader.getTotalFrames(), c.images.size());
        EXPECT_EQ(reader.getBytesPerPixel(), 2);
        EXPECT_EQ(reader.getFileSize(), QFileInfo(file).size());
        EXPECT_EQ(reader.getPhotometricInterpretation(), "MONOCHROME2");
        EXPECT_EQ(reader.getImplementationVersionName(), "Helvix_1");
        EXPECT_LT(reader.getHeaderOffset(), reader.getPixelDataOffset());
        EXPECT_TRUE(CDicomReader::isTagAt(reader.getFile(), reader.getPixelDataOffset(), 0x7FE0, 0x0010));
        // The group length element sits directly before the pixel data element and takes 12 bytes:
        // 4 for the tag, 4 for representation and length, 4 for the value.
        EXPECT_TRUE(CDicomReader::isTagAt(reader.getFile(), reader.getPixelDataOffset() - 12, 0x7FE0, 0x0000));

        for (int frame = 0; frame < c.images.size(); ++frame) {
            const Image& expected = c.images[frame];
            Image read;
            // The frame is the position in the list, while the kind selects the overlay group, and
            // the two can differ: kind 12 is stored in frame 2, with its label in group 0x6024.
            ASSERT_TRUE(readOwnImage(reader, expected.kind, frame, read)) << "kind " << expected.kind;
            EXPECT_EQ(read.width, expected.width);
            EXPECT_EQ(read.height, expected.height);
            EXPECT_EQ(read.pixels, expected.pixels) << "kind " << expected.kind;
        }
        // Padding around a smaller image is zero.
        const Image& last = c.images.last();
        // True for the first and third case, where the last image is narrower than the frame. The
        // last column then lies outside the image in any row, so the two zero checks below hold
        // whatever its height.
        if (last.width < columns) {
            // Skips the 12-byte element header and the frames before the last one. In the first
            // case that is 1 x 48 x 64 x 2 = 6144 bytes of pixels; readImage then reads from this
            // position.
            reader.getFile()->seek(reader.getPixelDataOffset() + 12 +
                                   qint64(c.images.size() - 1) * rows * columns * 2);
            // Filled with 0xFFFF so that a zero found afterwards must have come from the file and
            // not from the buffer's initial state.
            std::vector<unsigned short> full(size_t(rows) * size_t(columns), 0xFFFF);
            ASSERT_TRUE(reader.readImage(full.data(), rows, columns));
            EXPECT_EQ(full[size_t(columns) - 1], 0);
            EXPECT_EQ(full.back(), 0);
            EXPECT_EQ(full[0], last.at(0, 0));
        }
        // A label of another kind is not found in a group the file does not hold.
        Image other;
        // Kind 9 belongs to group 0x6018, which none of the cases writes.
        EXPECT_FALSE(readOwnImage(reader, 9, 0, other));
    }
}

TEST_F(OwnLayout, WriteThenRead_RecordsFollowThePixelData)
{
    const QString file = path("records.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(0, 24, 24), Image::make(1, 8, 8)}, kClickInfo, kAnalyzed), 0);

    CDicomReader reader(file);
    RecordsView view;
    ASSERT_EQ(view.load(reader), 0);
    // Both frames take the full 24 x 24 size although the second image is 8 x 8, so the records
    // start 2304 bytes after the 12-byte pixel data header.
    EXPECT_EQ(view.element, reader.getPixelDataOffset() + 12 + 2 * 24 * 24 * 2);
    EXPECT_EQ(view.clickInfo, kClickInfo);
    // The analysed text is followed by the second delimiter and the writer's padding.
    EXPECT_EQ(view.analyzed, kAnalyzed + QByteArray("\xFE\xFF\xDD\xE0\xFC\xFF\xFC\xFF", 8));
    // The last 12 bytes are the 4-byte delimiter between the two texts plus the 8 bytes that close
    // the analysed text. With 61 bytes per text the file ends 146 bytes after the element.
    EXPECT_EQ(view.fileSize, view.element + 12 + kClickInfo.size() + kAnalyzed.size() + 12);
}

TEST_F(OwnLayout, RecordsLongerThanTheScratchBuffer_AreFoundAcrossBlocks)
{
    // The records text is far longer than the 500-byte scratch buffer, so the delimiter lies several
    // blocks after the element.
    QByteArray longRecord = "ClickNumber:\tX1\n";
    // The growing length goes into the key, so no two lines are alike. The text ends at 5000 bytes
    // or more, which is at least ten scratch blocks.
    while (longRecord.size() < 5000)
        longRecord += "Key " + QByteArray::number(longRecord.size()) + ":\tvalue\n";
    const QString file = path("long.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(1, 4, 4)}, longRecord, kAnalyzed), 0);
    CDicomReader reader(file);
    RecordsView view;
    ASSERT_EQ(view.load(reader), 0);
    EXPECT_EQ(view.clickInfo, longRecord);
    // The exact position also shows that nothing within the text was taken for the delimiter.
    EXPECT_EQ(view.delimiter, view.element + 12 + longRecord.size());
}

// Moves a tag byte by byte past a 10-byte scratch buffer. Searching from byte 3, blocks read back
// to back would meet at 103 and split the four tag bytes at offsets 0, 1 and 2.
TEST_F(OwnLayout, GetPosn_TagAcrossTheSeamOfTwoBlocks_IsFound)
{
    // A tag that straddles the boundary of two scratch blocks must still be found.
    for (int offset = 0; offset < 8; ++offset) {
        const QString file = path(QString("seam%1.bin").arg(offset));
        QByteArray bytes(100 + offset, 'x');
        // Group 0x0040 and element 0xA160 in little-endian order. The explicit length is needed
        // because the second byte is zero and would end a C string.
        bytes.append("\x40\x00\x60\xA1", 4);
        bytes.append(50, 'y');
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing flushes the buffered bytes, so the reader opened next sees the whole file.
        out.close();
        CDicomReader reader;
        // The file has no DICOM structure, yet opening it succeeds, so the search can be tried on
        // plain bytes.
        ASSERT_EQ(reader.initDicomImporter(file), 0);
        reader.getFile()->seek(3);
        char scratch[10];
        // The result is counted from the start of the file, not from the position the search began
        // at.
        EXPECT_EQ(reader.getPosn(0x0040, 0xA160, scratch, sizeof scratch), 100 + offset);
        EXPECT_EQ(reader.getFile()->pos(), 100 + offset);
        // Not found after the tag: 0, position unchanged.
        reader.getFile()->seek(105 + offset);
        EXPECT_EQ(reader.getPosn(0x0040, 0xA160, scratch, sizeof scratch), 0);
        EXPECT_EQ(reader.getFile()->pos(), 105 + offset);
    }
}

// Rewrites the records with a shorter, an equal and a longer text, then checks size, positions and
// images, and finally rewrites once more with a very short text.
TEST_F(OwnLayout, RewriteRecords_ShrinkingKeepsTheSizeAndGrowingExtendsIt)
{
    struct Case {
        const char* name;
        QByteArray analyzed;
    } cases[] = {
        {"shorter", "Analyzed Click Info\n"},
        {"equal", kAnalyzed},
        {"longer", kAnalyzed + kAnalyzed + "ROI 3:\tellipse\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".dcm");
        FixtureExporter exporter(file);
        ASSERT_EQ(exporter.writeDataset({Image::make(0, 12, 10), Image::make(1, 6, 5)}, kClickInfo, kAnalyzed), 0);
        const qint64 before = QFileInfo(file).size();

        ReopeningReader reader(file);
        RecordsView view;
        ASSERT_EQ(view.load(reader), 0);
        reader.close();
        rewriteRecords(file, reader, view, kClickInfo, c.analyzed);
        ASSERT_EQ(reader.reopen(), 0);
        EXPECT_EQ(reader.getRows(), 10); // the parsed state survives the reopening
        // The rewrite must leave the pixel data in place: two frames of 12 x 10 two-byte pixels
        // are 480 bytes, plus the 12-byte header, before the records element.
        EXPECT_EQ(reader.getPixelDataOffset(), view.element - 2 * 12 * 10 * 2 - 12);

        // The click text is unchanged, so the analysed text alone decides the growth: 20 and 61
        // bytes against the old 61 give 0, and 137 bytes give 76.
        const qint64 growth = std::max<qint64>(0, c.analyzed.size() - kAnalyzed.size());
        EXPECT_EQ(QFileInfo(file).size(), before + growth);
        EXPECT_EQ(reader.getFileSize(), before + growth);

        // The rewritten file parses again, records and images intact.
        CDicomReader again;
        ASSERT_EQ(again.initDicomImporter(file), 0);
        RecordsView reread;
        ASSERT_EQ(reread.load(again), 0);
        EXPECT_EQ(reread.element, view.element);
        EXPECT_EQ(reread.clickInfo, kClickInfo);
        // Compared by its beginning because this text runs to the end of the file and so includes
        // padding and closing bytes.
        EXPECT_TRUE(reread.analyzed.startsWith(c.analyzed));
        Image image;
        ASSERT_TRUE(readOwnImage(again, 1, 1, image));
        // Relies on Image::make giving the same pixels for the same arguments.
        EXPECT_EQ(image.pixels, Image::make(1, 6, 5).pixels);
        // Rewriting a second time, shorter again, keeps the size reached.
        const qint64 afterFirst = QFileInfo(file).size();
        // Unlike the first rewrite, the reader is not closed beforehand. In the longer case the 76
        // added bytes must remain although the new text has just two.
        rewriteRecords(file, again, reread, kClickInfo, "A\n");
        EXPECT_EQ(QFileInfo(file).size(), afterFirst);
        CDicomReader third(file);
        RecordsView last;
        ASSERT_EQ(last.load(third), 0);
        EXPECT_TRUE(last.analyzed.startsWith("A\n   "));
    }
}

TEST_F(OwnLayout, FileWithoutRecords_IsDicomButHasNoRecordsElement)
{
    const QString file = path("norecords.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(1, 4, 4)}, kClickInfo, kAnalyzed), 0);
    CDicomReader reader(file);
    RecordsView view;
    // Loaded here to learn where the records element starts, which is also where the pixel data
    // ends.
    ASSERT_EQ(view.load(reader), 0);
    // Cut the file just after the pixel data.
    QFile::resize(file, view.element);
    CDicomReader cut;
    ASSERT_EQ(cut.initDicomImporter(file), 0);
    EXPECT_TRUE(cut.isDicom(true));
    RecordsView missing;
    // The cut keeps the pixel data whole, so the status is 71 for absent records and not 29 for a
    // file shorter than its pixel data.
    EXPECT_EQ(missing.load(cut), 71);
}

// The frame has 4 rows and 6 columns. One row or one column too many, a null buffer and zero rows
// are refused, and so is a read of 48 bytes with 10 left in the file.
TEST_F(OwnLayout, ReadImage_LargerThanTheFrameOrPastTheEnd_IsRefused)
{
    const QString file = path("bounds.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(1, 6, 4)}, kClickInfo, kAnalyzed), 0);
    CDicomReader reader(file);
    ASSERT_EQ(reader.readImageInfo(), 0);
    // Holds more than the largest request, 5 x 6 = 30 values, and is preset to 7 so that the last
    // check can tell whether a refused read wrote to its start.
    std::vector<unsigned short> buffer(100, 7);
    EXPECT_FALSE(reader.readImage(buffer.data(), 5, 6));
    EXPECT_FALSE(reader.readImage(buffer.data(), 4, 7));
    EXPECT_FALSE(reader.readImage(nullptr, 4, 6));
    EXPECT_FALSE(reader.readImage(buffer.data(), 0, 6));
    reader.getFile()->seek(reader.getFileSize() - 10);
    EXPECT_FALSE(reader.readImage(buffer.data(), 4, 6));
    EXPECT_EQ(buffer[0], 7);
}

TEST_F(OwnLayout, ExportDataToFolder_CopiesTheFileWithoutOverwriting)
{
    const QString file = path("source.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(1, 4, 4)}, kClickInfo, kAnalyzed), 0);
    CDicomReader reader(file);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("target"));

    const QString copied = reader.exportDataToFolder(path("target"));
    ASSERT_EQ(copied, path("target/source.dcm"));
    QFile a(file), b(copied);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // A different file of that name stays as it is.
    QFile other(path("target/source.dcm"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The content must differ from the source, otherwise an overwrite would leave no trace to
    // detect.
    other.write("other");
    other.close();
    // The trailing slash also tries the other spelling of the folder, and the null result reports
    // that nothing was copied.
    EXPECT_TRUE(reader.exportDataToFolder(path("target/")).isNull());
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("other"));

    // The file's own folder gives its own path; a missing folder gives nothing.
    EXPECT_EQ(reader.exportDataToFolder(m_dir.path()), file);
    EXPECT_TRUE(reader.exportDataToFolder(path("missing")).isNull());
    CDicomReader unopened;
    EXPECT_TRUE(unopened.exportDataToFolder(path("target")).isNull());
}

// Folders with accented and CJK names: the writer, the raw parse, DCMTK's header read, the frame
// read through DCMTK and the copy into another folder all reach the file.
TEST_F(OwnLayout, NonAsciiFolders_WrittenReadAndCopied)
{
    for (const QString& name : hxtest::nonAsciiFolderNames()) {
        SCOPED_TRACE(name.toStdString());
        // mkpath creates the named folder and its copy subfolder in one call; the export needs its
        // target folder to exist.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(name + QStringLiteral("/copy")));
        const QString file = path(name + QStringLiteral("/caf\u00e9.dcm"));
        FixtureExporter exporter(file);
        const QList<Image> images = {Image::make(0, 6, 4), Image::make(1, 3, 2)};
        ASSERT_EQ(exporter.writeDataset(images, kClickInfo, kAnalyzed), 0);
        EXPECT_TRUE(CDicomReader::isDicom(file));
        CDicomReader reader(file);
        ASSERT_EQ(reader.loadDicomInfo(file), 0);
        Image read;
        ASSERT_TRUE(readOwnImage(reader, 1, 1, read));
        EXPECT_EQ(read.pixels, images[1].pixels);
        // A separate reader takes the DCMTK route, so its results do not depend on state left by
        // the raw parse above.
        CDicomReader header(file);
        ASSERT_EQ(header.loadEntireDicomInfo(), 0);
        EXPECT_EQ(header.getTotalFrames(), 2);
        CILImage frame;
        ASSERT_TRUE(header.readPixelInfo(&frame, 0));
        // Frame 0 holds the larger image, so the frame width of 6 is also that image's own width.
        EXPECT_EQ(frame.getWidth(), 6);
        const QString copied = header.exportDataToFolder(path(name + QStringLiteral("/copy")));
        ASSERT_FALSE(copied.isEmpty());
        EXPECT_EQ(hxtest::readFile(copied), hxtest::readFile(file));
    }
}
