// CDicomWriter: elements, kinetic frame series, and DCMTK reading what the writer wrote.

#include "dcmtk/config/osconfig.h"

#include "DicomFixtures.h"

#include "hxdicom/common/DicomStatus.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hxdicom/writer/CDicomWriter.h"
#include "hxtest/HxTest.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace fixtures;
using namespace hxdicom;

namespace {

// 64 bytes of text, an even count, so the element written from it needs no pad byte. Its frame
// count of 3 is plain text to the writer: the DCMTK test stores the same record behind five
// frames.
const QByteArray kKineticRecord = "ClickNumber:\tK20240101120000\nKinetic Info\nTotal Frames Saved:\t3\n";

// Gives an empty array when the file can't be opened, so a missing file and an empty one look the
// same to the caller. The tests compare against non-empty bytes, which makes either case fail.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every seed shifts the whole pattern, so a frame read from the wrong offset does not match.
// Values wrap at 16 bits; frame 1 holds 4099, 4112, 4125 and so on.
std::vector<unsigned short> framePixels(int width, int height, int seed)
{
    std::vector<unsigned short> p(size_t(width) * size_t(height));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = quint16(seed * 4099 + int(i) * 13);
    return p;
}

// Appends the single-record element as the exporter does for a kinetic file.
void appendRecord(CDicomWriter& writer, const QByteArray& record)
{
    // Long-form element header: tag, VR, two zero bytes, then a 4-byte length. For the 64-byte
    // record the length says 72, since it also counts what follows the text, starting with the
    // four marker bytes. The && chain stops at the first store() that fails, and a failed ASSERT
    // leaves this helper only, not the test that called it.
    ASSERT_TRUE(writer.store(0x0040, 2) && writer.store(0xA160, 2) && writer.store("UT", 2) && writer.store(0, 2) &&
                writer.store(record.size() + 8, 4) && writer.store(record.constData(), record.size()) &&
                writer.store(0xFFFE, 2) && writer.store(0xE0DD, 2));
    ASSERT_EQ(writer.writePadding(), 0);
}

// GoogleTest builds a new fixture for each test, so every test works in its own empty folder.
// Writers and readers are locals of the test body and are destroyed before m_dir deletes the
// folder.
class Writer : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

} // namespace

// Odd dimensions are used on purpose of the arithmetic: a 7 x 5 frame has 35 pixels or 70 bytes,
// and three frames take 210 bytes. Swapped rows and columns or a miscounted frame would show up in
// the checks.
TEST_F(Writer, KineticFrames_FinalisedCountAndLengthReadBack)
{
    const int width = 7, height = 5;
    const QString file = path("kinetic.dcm");
    CDicomWriter writer;
    ASSERT_EQ(writer.initDicomFile(file, true, width, height, 0, 2), 0);
    for (int i = 0; i < 3; ++i) {
        const auto pixels = framePixels(width, height, i);
        ASSERT_EQ(writer.addFrameToDICOM(pixels.data(), width, height), 0);
    }
    // Finalising goes back to fill in the count and the length, and the record is appended right
    // after it. The element offset checked below therefore holds only if writing resumes at the
    // end of the frames.
    ASSERT_EQ(writer.finalizeKineticData(), 0);
    EXPECT_TRUE(writer.isKineticFinalized());
    appendRecord(writer, kKineticRecord);
    ASSERT_EQ(writer.closeDicomFile(true), 0);

    CDicomReader reader(file);
    RecordsView view;
    ASSERT_EQ(view.load(reader), 0);
    EXPECT_EQ(reader.getTotalFrames(), 3);
    EXPECT_EQ(reader.getRows(), height);
    EXPECT_EQ(reader.getColumns(), width);
    // The 12 bytes are the long-form header of the pixel element: tag 4, VR 2, reserved 2, length
    // 4. The record has to begin directly after the 210 pixel bytes, 222 bytes past the pixel data
    // offset.
    EXPECT_EQ(view.element, reader.getPixelDataOffset() + 12 + 3 * width * height * 2);
    EXPECT_EQ(view.clickInfo, kKineticRecord);
    ASSERT_EQ(reader.readImageInfo(), 0);
    for (int i = 0; i < 3; ++i) {
        std::vector<unsigned short> read(size_t(width) * size_t(height));
        // Frame 2, for example, starts 12 + 2 * 70 = 152 bytes past the pixel data offset. The
        // cast to qint64 makes the whole product 64-bit.
        reader.getFile()->seek(reader.getPixelDataOffset() + 12 + qint64(i) * width * height * 2);
        // readImage() takes the height first, while addFrameToDICOM() takes the width first.
        ASSERT_TRUE(reader.readImage(read.data(), height, width));
        EXPECT_EQ(read, framePixels(width, height, i)) << "frame " << i;
    }
}

TEST_F(Writer, KineticFrames_CloseWithCompleteFinalisesAndAddingAfterwardsIsRefused)
{
    const QString file = path("closed.dcm");
    CDicomWriter writer(file, true, 4, 2);
    // An empty name and zero sizes keep what the constructor was given, here closed.dcm and 4 x 2.
    ASSERT_EQ(writer.initDicomFile(QString(), true, 0, 0, 0, 2), 0);
    const auto pixels = framePixels(4, 2, 1);
    // Twelve full frames and the small one make 13, so the final count needs two digits.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(writer.addFrameToDICOM(pixels.data(), 4, 2), 0);
    // A smaller frame goes into the top-left corner.
    const unsigned short small[2] = {11, 22};
    ASSERT_EQ(writer.addFrameToDICOM(small, 2, 1), 0);
    // Five columns don't fit a frame of four. The buffer holds just two values, so the refusal has
    // to come from the sizes alone, and the refused frame must not be counted.
    EXPECT_EQ(writer.addFrameToDICOM(small, 5, 1), DicomInvalidArgument);
    // There is no finalizeKineticData() call here: closing with true does that work, and from then
    // on the series accepts no more frames.
    ASSERT_EQ(writer.closeDicomFile(true), 0);
    EXPECT_TRUE(writer.isKineticFinalized());
    EXPECT_EQ(writer.addFrameToDICOM(small, 2, 1), DicomInvalidState);

    CDicomReader reader;
    ASSERT_EQ(reader.initDicomImporter(file), 0);
    ASSERT_TRUE(reader.isDicom(true));
    EXPECT_EQ(reader.getTotalFrames(), 13);
    // Skips the twelve full frames of 4 * 2 * 2 = 16 bytes, 192 in all, to reach the small frame.
    reader.getFile()->seek(reader.getPixelDataOffset() + 12 + 12 * 4 * 2 * 2);
    unsigned short last[8];
    ASSERT_TRUE(reader.readImage(last, 2, 4));
    EXPECT_EQ(last[0], 11);
    EXPECT_EQ(last[1], 22);
    // Index 2 lies right of the 2 x 1 picture in the first row, and index 4 starts the second row;
    // the area around a smaller frame is filled with zeros.
    EXPECT_EQ(last[2], 0);
    EXPECT_EQ(last[4], 0);
}

TEST_F(Writer, KineticFile_NotFinalised_ReadsAsHavingNoFrames)
{
    // Without finalisation the placeholders stay: no frame is promised, so nothing is read beyond
    // the file, and finalising later (after reopening) still fixes the count.
    const QString file = path("open.dcm");
    CDicomWriter writer;
    ASSERT_EQ(writer.initDicomFile(file, true, 3, 3, 0, 2), 0);
    const auto pixels = framePixels(3, 3, 2);
    ASSERT_EQ(writer.addFrameToDICOM(pixels.data(), 3, 3), 0);
    // Closing with false completes the file on disk but leaves the frame count and the pixel
    // length unset.
    ASSERT_EQ(writer.closeDicomFile(false), 0);
    EXPECT_FALSE(writer.isKineticFinalized());
    {
        // The inner block destroys this reader, and with it its hold on the file, before the
        // writer opens the file again to finalise it.
        CDicomReader reader(file);
        ASSERT_TRUE(reader.isDicom(true));
        EXPECT_EQ(reader.getTotalFrames(), 0);
    }
    // The writer still knows its file and its one added frame after the close, so the same object
    // can finish the job later.
    ASSERT_EQ(writer.finalizeKineticData(), 0);
    CDicomReader reader(file);
    ASSERT_TRUE(reader.isDicom(true));
    EXPECT_EQ(reader.getTotalFrames(), 1);
}

TEST_F(Writer, FinalizeKineticData_ElementMovedAway_IsRefusedAndFileUntouched)
{
    const QString file = path("moved.dcm");
    CDicomWriter writer;
    ASSERT_EQ(writer.initDicomFile(file, true, 2, 2, 0, 2), 0);
    // The close comes first, so that the file is in place under its own name and the writer no
    // longer has it open when it is overwritten below.
    ASSERT_EQ(writer.closeDicomFile(false), 0);
    // Someone else rewrote the file meanwhile.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(400, 'z'));
    f.close();
    // The writer has to check that its placeholders are still where it left them before it writes
    // anything. Patching first and checking later would damage the 400 foreign bytes, which the
    // next comparison would show.
    EXPECT_EQ(writer.finalizeKineticData(), DicomCorruptFile);
    EXPECT_EQ(readAll(file), QByteArray(400, 'z'));

    CDicomWriter neverInitialised(path("none.dcm"), true, 2, 2);
    // A kinetic writer that never began a file has nothing to finalise and reports the wrong
    // state, whereas for a writer that is not kinetic the call is a harmless no-op returning 0.
    EXPECT_EQ(neverInitialised.finalizeKineticData(), DicomInvalidState);
    CDicomWriter notKinetic;
    EXPECT_EQ(notKinetic.finalizeKineticData(), 0);
}

TEST_F(Writer, OwnDatasetAndKineticFiles_OpenInDcmtk)
{
    const QString dataset = path("dataset.dcm");
    FixtureExporter exporter(dataset);
    // The second picture is smaller than the first. Both share one frame size, that of the larger,
    // which is why 16 rows and 20 columns are expected for two frames.
    ASSERT_EQ(exporter.writeDataset({Image::make(0, 20, 16), Image::make(1, 10, 8)}, "ClickNumber:\tA\n", "B\n"), 0);

    const QString kinetic = path("kinetic.dcm");
    CDicomWriter writer;
    ASSERT_EQ(writer.initDicomFile(kinetic, true, 6, 4, 0, 2), 0);
    const auto pixels = framePixels(6, 4, 3);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(writer.addFrameToDICOM(pixels.data(), 6, 4), 0);
    // Here the record is appended before the series is finalised, the reverse of the first test.
    // The close must take the pixel length from the frames and not from the end of the file, or
    // the record would be counted as pixels.
    appendRecord(writer, kKineticRecord);
    ASSERT_EQ(writer.closeDicomFile(true), 0);

    struct Case {
        QString file;
        Uint16 rows, columns;
        Sint32 frames;
    } cases[] = {{dataset, 16, 20, 2}, {kinetic, 4, 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        DcmFileFormat ff;
        ASSERT_TRUE(ff.loadFile(QFile::encodeName(c.file).constData()).good());
        DcmDataset* ds = ff.getDataset();
        Uint16 v = 0;
        ASSERT_TRUE(ds->findAndGetUint16(DCM_Rows, v).good());
        EXPECT_EQ(v, c.rows);
        ASSERT_TRUE(ds->findAndGetUint16(DCM_Columns, v).good());
        EXPECT_EQ(v, c.columns);
        Sint32 frames = 0;
        ASSERT_TRUE(ds->findAndGetSint32(DCM_NumberOfFrames, frames).good());
        EXPECT_EQ(frames, c.frames);
        // DCMTK hands out a pointer into the data set, so words stays valid only as long as ff
        // does.
        const Uint16* words = nullptr;
        unsigned long count = 0;
        ASSERT_TRUE(ds->findAndGetUint16Array(DCM_PixelData, words, &count).good());
        // 16 * 20 * 2 = 640 values for the data set and 4 * 6 * 5 = 120 for the kinetic file; the
        // smaller picture of the data set thus occupies a full frame.
        EXPECT_EQ(count, static_cast<unsigned long>(c.rows) * c.columns * c.frames);
        OFString text;
        ASSERT_TRUE(ff.getMetaInfo()->findAndGetOFString(DCM_ImplementationVersionName, text).good());
        EXPECT_EQ(text, "Helvix_1");
        ASSERT_TRUE(ds->findAndGetOFString(DCM_PhotometricInterpretation, text).good());
        // The name has 11 characters, an odd number, so the stored value may carry a pad
        // character; comparing the first 11 leaves it out.
        EXPECT_EQ(text.substr(0, 11), "MONOCHROME2");
        ASSERT_TRUE(ds->findAndGetOFString(DCM_SOPInstanceUID, text).good());
        OFString metaUid;
        ASSERT_TRUE(ff.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPInstanceUID, metaUid).good());
        // DICOM requires the file meta information and the data set to name the same instance. The
        // 2.25 root is the one for identifiers derived from a UUID.
        EXPECT_EQ(text, metaUid);
        EXPECT_EQ(text.substr(0, 5), "2.25.");
    }
}

TEST_F(Writer, WriteDataElements_EncodesValuesAndRefusesMalformedRequests)
{
    const QString file = path("elements.bin");
    CDicomWriter writer(file, false, 0, 0);
    // Nothing is open yet, and that is reported as a state error although the arguments themselves
    // are valid.
    EXPECT_EQ(writer.writeDataElements(0x0028, 0x0010, "US", 2, 5, 2), DicomInvalidState);
    ASSERT_EQ(writer.openDicomFile(0), 0);
    ASSERT_EQ(writer.writeDataElements(0x0028, 0x0010, "US", 2, 0x1234, 2), 0);
    ASSERT_EQ(writer.writeDataElements(0x0028, 0x0000, "UL", 4, 0x01020304, 4), 0);
    // The sixth argument selects the source of the value: 2 and 4 take the integer with that many
    // bytes, 3 takes the text. Text shorter than the given length is filled with zero bytes, so
    // "ab" with length 4 becomes 61 62 00 00.
    ASSERT_EQ(writer.writeDataElements(0x6000, 0x1500, "LO", 4, 0, 3, "ab"), 0);
    // UT uses the long header with a 4-byte length, 12 bytes instead of 8. The odd length 3 is
    // written as given, without a pad byte.
    ASSERT_EQ(writer.writeDataElements(0x0040, 0xA160, "UT", 3, 0, 3, "xyz"), 0);
    // The given length wins over the text: "1.5" with length 2 is cut to "1.".
    ASSERT_EQ(writer.writeDataElements(0x0028, 0x0030, "DS", 2, 0, 3, "1.5"), 0);
    // Refused in turn: a length that doesn't match the 2-byte value, a lower-case VR, an unknown
    // value kind, and a length of 65536, one more than the 16-bit length field of DS can hold.
    EXPECT_EQ(writer.writeDataElements(0x0028, 0x0010, "US", 4, 5, 2), DicomInvalidArgument);
    EXPECT_EQ(writer.writeDataElements(0x0028, 0x0010, "us", 2, 5, 2), DicomInvalidArgument);
    EXPECT_EQ(writer.writeDataElements(0x0028, 0x0010, "US", 2, 5, 7), DicomInvalidArgument);
    EXPECT_EQ(writer.writeDataElements(0x0028, 0x0030, "DS", 0x10000, 0, 3, "1"), DicomInvalidArgument);
    ASSERT_EQ(writer.closeDicomFile(true), 0);

    // The explicit sizes keep the zero bytes, at which a plain C string would end. Some literals
    // are split because a hex escape takes in every hex digit after it: \x00 followed directly by
    // "ab" or "DS" would read on into the letters. The 59 bytes also prove that the refused calls
    // wrote nothing.
    const QByteArray expected = QByteArray("\x28\x00\x10\x00US\x02\x00\x34\x12", 10) +
                                QByteArray("\x28\x00\x00\x00UL\x04\x00\x04\x03\x02\x01", 12) +
                                QByteArray("\x00\x60\x00\x15LO\x04\x00" "ab\0\0", 12) +
                                QByteArray("\x40\x00\x60\xA1UT\x00\x00\x03\x00\x00\x00xyz", 15) +
                                QByteArray("\x28\x00\x30\x00" "DS\x02\x00" "1.", 10);
    EXPECT_EQ(readAll(file), expected);
}

TEST_F(Writer, PixelSpacingText_IsPaddedToEvenLengthWithoutLosingDigits)
{
    struct Case {
        double row, column;
        QByteArray text;
    } cases[] = {
        {0.1234, 0.1234, "0.123400\\0.123400 "},  // 17 characters: a blank is added
        {12.5, 0.25, "12.500000\\0.250000"},      // 18 characters: kept
        {1.0, 1.0, "1.000000\\1.000000 "},
    };
    for (const Case& c : cases) {
        CDicomWriter writer;
        // Each number gets six decimals, with a backslash between row and column. No file is
        // needed, since the text depends on the two numbers alone.
        writer.setPixelSpacing(c.row, c.column);
        EXPECT_EQ(writer.getPixelSpacingText(), c.text);
        EXPECT_EQ(writer.getPixelSpacingText().size() % 2, 0);
    }
}

TEST_F(Writer, OpenDicomFile_AppendNeedsAnExistingFileAndWriteErrorsAreReported)
{
    CDicomWriter writer(path("missing.dcm"), false, 0, 0);
    // Mode 1 appends and must not create the file, mode 0 starts a new one, and other values are
    // refused.
    EXPECT_EQ(writer.openDicomFile(1), DicomFileNotFound);
    EXPECT_FALSE(QFileInfo::exists(path("missing.dcm")));
    EXPECT_EQ(writer.openDicomFile(2), DicomInvalidArgument);

    CDicomWriter noFolder(path("no/such/folder.dcm"), false, 0, 0);
    EXPECT_EQ(noFolder.initDicomFile(QString(), false, 0, 0, 0, 2), DicomOpenFailed);
    // The folder is still missing, yet the result is no longer DicomOpenFailed: a bad last
    // argument, or a kinetic series without a frame size, is found before the file is opened.
    EXPECT_EQ(noFolder.initDicomFile(QString(), false, 0, 0, 0, 3), DicomInvalidArgument);
    EXPECT_EQ(noFolder.initDicomFile(QString(), true, 0, 0, 0, 2), DicomInvalidArgument);

    // A file-size limit makes every write past it fail, as a full disk would: the failure shows in
    // the call and again when the file is closed.
    CDicomWriter limited(path("limited.dcm"), false, 0, 0);
    // Opened before the limit is set, so that only the later writes can fail.
    ASSERT_EQ(limited.openDicomFile(0), 0);
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. When it is
    // ignored, the write returns an error that the writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard limit again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QByteArray big(1 << 16, 'x');
    // 65536 bytes against a limit of 4096. The results are kept in variables and checked once the
    // limit and the handler are restored, because the limit holds for the whole process, including
    // a log file the test run may write.
    const bool stored = limited.store(big.constData(), big.size());
    const int closed = limited.closeDicomFile(true);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(stored);
    EXPECT_EQ(closed, DicomWriteFailed);
    EXPECT_TRUE(limited.hasWriteError());
}

TEST_F(Writer, RgbPicture_OnePixelGivesAThreeBytePixelElement)
{
    // The RGB layout as the exporter writes it, for a 1 x 1 picture.
    struct RgbExporter : CDicomWriter {
        using CDicomWriter::CDicomWriter;
        // The first non-zero status skips all later writes, but the file is closed in any case. An
        // earlier error takes precedence over the result of the close.
        int write()
        {
            int s = openDicomFile(0);
            if (!s) s = writeHeader();
            if (!s) s = writeMetaInfo();
            if (!s) s = writeDataElements(0x0028, 0x0000, "UL", 4, 84, 4);
            if (!s) s = writeDataElements(0x0028, 0x0002, "US", 2, 3, 2);
            if (!s) s = writeDataElements(0x0028, 0x0004, "CS", 4, 0, 3, "RGB");
            if (!s) s = writeDataElements(0x0028, 0x0008, "IS", 1, 0, 3, "1");
            if (!s) s = writeDataElements(0x0028, 0x0010, "US", 2, 1, 2);
            if (!s) s = writeDataElements(0x0028, 0x0011, "US", 2, 1, 2);
            if (!s) s = writeDataElements(0x0028, 0x0100, "US", 2, 8, 2);
            if (!s) s = writeDataElements(0x0028, 0x0101, "US", 2, 8, 2);
            if (!s) s = writeDataElements(0x0028, 0x0102, "US", 2, 7, 2);
            if (!s) s = writeDataElements(0x0028, 0x0103, "US", 2, 0, 2);
            // One pixel of three 8-bit samples is 3 bytes. Both sizes are set before
            // writePixelInfo(), which gets no size passed to it.
            m_nFrameSize = m_nTotalPixelSize = 3;
            if (!s) s = writePixelInfo();
            if (!s && !store("\x10\x20\x30", 3)) s = 7;
            const int c = closeDicomFile(true);
            return s ? s : c;
        }
    };
    const QString file = path("rgb.dcm");
    RgbExporter exporter(file, false, 0, 0);
    ASSERT_EQ(exporter.write(), 0);
    CDicomReader reader(file);
    ASSERT_TRUE(reader.isDicom(true));
    EXPECT_EQ(reader.getBytesPerPixel(), 3);
    EXPECT_EQ(reader.getPhotometricInterpretation(), "RGB");
    // The file ends directly after the third sample: the odd length is kept and no pad byte
    // follows.
    EXPECT_EQ(reader.getFileSize(), reader.getPixelDataOffset() + 12 + 3);
    EXPECT_EQ(readAll(file).right(3), QByteArray("\x10\x20\x30"));
}

// The writer never writes its target in place: a new file (kinetic series included) is written under
// a temporary name and replaces the target at close, so a write that fails (a full disk here) leaves
// an earlier file byte for byte as it was and no temporary file behind.
TEST_F(Writer, FailedWrites_LeaveTheEarlierFileAndNoTemporaryFile)
{
    const QString file = path("earlier.dcm");
    hxtest::writeFile(file, QByteArray("an earlier file"));
    struct Case {
        const char* name;
        bool kinetic;
    } cases[] = {{"new file", false}, {"kinetic series", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDicomWriter writer;
        int status = 0;
        {
            // One 64 x 64 frame takes 8192 bytes, four times the limit, so the failure comes with
            // the first frame at the latest. The limit applies only inside this block, before the
            // checks read the folder.
            hxtest::FileSizeLimit full(2048);
            status = writer.initDicomFile(file, c.kinetic, 64, 64, 0, 2);
            const std::vector<unsigned short> pixels(64 * 64, 7);
            for (int f = 0; f < 3 && status == 0; ++f)
                status = c.kinetic ? writer.addFrameToDICOM(pixels.data(), 64, 64)
                                   : (writer.store(reinterpret_cast<const char*>(pixels.data()), 8192) ? 0 : 7);
            // Closed even after a failed write, since that is where the temporary file has to go.
            // Data may also sit in a buffer until now, so a failure first seen here counts if no
            // earlier call reported one.
            const int closed = writer.closeDicomFile(true);
            if (status == 0)
                status = closed;
        }
        EXPECT_NE(status, 0);
        EXPECT_EQ(hxtest::readFile(file), QByteArray("an earlier file"));
        // Hidden files are listed too, so a temporary name that starts with a dot would be
        // noticed. The writer is still alive at this point: the clean-up must have happened in
        // closeDicomFile(), not in its destructor.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("earlier.dcm")});
    }
    // A complete write replaces it.
    CDicomWriter writer;
    ASSERT_EQ(writer.initDicomFile(file, true, 2, 2, 0, 2), 0);
    const unsigned short pixels[4] = {1, 2, 3, 4};
    ASSERT_EQ(writer.addFrameToDICOM(pixels, 2, 2), 0);
    ASSERT_EQ(writer.closeDicomFile(true), 0);
    CDicomReader reader(file);
    ASSERT_TRUE(reader.isDicom(true));
    EXPECT_EQ(reader.getTotalFrames(), 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("earlier.dcm")});
}
