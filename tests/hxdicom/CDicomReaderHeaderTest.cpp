// CDicomReader on files of other writers: the DCMTK-backed header getters, the header entry map,
// and the raw parse of the encodings other writers use.

#include "DicomFixtures.h"

#include "hxdicom/common/DicomStatus.h"
#include "hxdicom/common/DicomTagNames.h"
#include "hxdicom/reader/CDicomReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

using namespace fixtures;
using namespace hxdicom;

namespace {

/// The DICOM test on the whole file's bytes, as a caller that has read the file already makes it.
bool startSaysDicom(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened counts as not DICOM, the same answer CDicomReader::isDicom
    // gives for a missing file.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return CDicomReader::isDicomStart(bytes, bytes.size());
}

// GoogleTest builds a new fixture for each test, so each has its own folder and file names may
// repeat between tests.
class ReaderHeader : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Three frames of 4 rows and 3 columns, all unlike enough that exchanged rows and columns
    // show. The 36 values run from 0 to 3500 in steps of 100 and so fit the 12 stored bits, whose
    // largest value is 4095.
    DcmtkImage multiFrame() const
    {
        DcmtkImage image;
        image.rows = 4;
        image.columns = 3;
        image.frames = 3;
        image.bitsStored = 12;
        image.versionName = "HXS3D_1";
        for (int i = 0; i < 4 * 3 * 3; ++i)
            image.values.push_back(quint16(i * 100));
        return image;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Modality, spacings, position and thickness are not set by multiFrame; they come from the
// fixture's image and writer. Naming the file and loading its header are separate steps, and both
// must return 0 before the getters are asked.
TEST_F(ReaderHeader, LoadEntireDicomInfo_MultiFrameFile_GettersAnswerFromTheHeader)
{
    const QString file = path("multi.dcm");
    writeDcmtkImage(file, multiFrame());

    CDicomReader reader;
    ASSERT_EQ(reader.initDicomImporter(file), 0);
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    EXPECT_EQ(reader.getImplementationVersionName(), "HXS3D_1");
    EXPECT_EQ(reader.getPhotometricInterpretation(), "MONOCHROME2");
    EXPECT_EQ(reader.getModalityName(), "CT");
    EXPECT_EQ(reader.getTotalFrames(), 3);
    EXPECT_EQ(reader.getRows(), 4);
    EXPECT_EQ(reader.getColumns(), 3);
    // The getter reports the bits stored, 12, and not the 16 bits that each pixel occupies.
    EXPECT_EQ(reader.getBitsPerPixel(), 12);
    // The pair keeps the order of the file, where the spacing between rows comes first. Both
    // numbers are exact in binary, so plain equality will do.
    EXPECT_EQ(reader.getPixelSpacing().first, 0.5);
    EXPECT_EQ(reader.getPixelSpacing().second, 0.25);
    const std::array<float, 3> location = reader.getSliceLocation();
    EXPECT_FLOAT_EQ(location[0], 1.5f);
    EXPECT_FLOAT_EQ(location[1], -2.25f);
    // 10.7 has no exact binary form. It is the value for which two different conversions of the
    // same text could disagree, which the next check excludes.
    EXPECT_FLOAT_EQ(location[2], 10.7f);
    // The same text gives the same number: axis detection compares them exactly.
    EXPECT_TRUE(reader.getSlicePosition() == location[2]);
    EXPECT_FLOAT_EQ(reader.getSliceSpacing(), 1.25f);
    EXPECT_FLOAT_EQ(reader.getSliceThickness(), 0.75f);
    EXPECT_EQ(reader.getPatientPosition(), "FFS");
    EXPECT_TRUE(reader.getPatientPosition().contains("FF"));
}

// The frame count is optional in DICOM and missing here. It must then be taken as 1, because 0
// would leave the image without a frame to read.
TEST_F(ReaderHeader, LoadEntireDicomInfo_SingleFrameWithoutFrameCount_HasOneFrame)
{
    DcmtkImage image;
    image.bitsAllocated = 8;
    image.bitsStored = 8;
    image.values.assign(12, 7);
    const QString file = path("single.dcm");
    writeDcmtkImage(file, image);
    CDicomReader reader(file);
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    EXPECT_EQ(reader.getTotalFrames(), 1);
    EXPECT_EQ(reader.getBitsPerPixel(), 8);
    // DCMTK writes its own implementation name when it is not told to keep another.
    EXPECT_FALSE(reader.getImplementationVersionName().contains("Helvix"));
}

// Keys have the form "gggg, eeee" in four-digit hexadecimal with a comma and one space; a lookup
// spelt differently finds nothing. The sequence is switched on to see how an element with nested
// items enters the map.
TEST_F(ReaderHeader, GetGroupElementInfo_KeysAndSystemSpellingOfNames)
{
    DcmtkImage image = multiFrame();
    image.sequence = true;
    const QString file = path("info.dcm");
    writeDcmtkImage(file, image);
    CDicomReader reader(file);
    // The constructor names the file but fills no map; the entries come with loadEntireDicomInfo.
    EXPECT_TRUE(reader.getGroupElementInfo().isEmpty());
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    const SGroupElemInfoMap map = reader.getGroupElementInfo();

    ASSERT_TRUE(map.contains("0010, 0010"));
    const SGroupElemInfo name = map.value("0010, 0010");
    EXPECT_EQ(name.strGroup, "0010");
    EXPECT_EQ(name.strElement, "0010");
    // The info field carries the value representation, PN for a person name.
    EXPECT_EQ(name.strInfo, "PN");
    // The name differs from PatientName, the spelling of the current DICOM dictionary, so DCMTK's
    // names cannot be passed on unchanged.
    EXPECT_EQ(name.strName, "PatientsName");
    EXPECT_EQ(name.strValue, "Doe^Jane");
    EXPECT_EQ(map.value("0010, 0030").strName, "PatientsBirthDate");
    EXPECT_EQ(map.value("0028, 0008").strValue, "3");
    // Several values stay one string, joined by the backslash DICOM uses.
    EXPECT_EQ(map.value("0028, 0030").strValue, "0.5\\0.25");
    // The meta header's group 0002 is part of the map, not just the dataset.
    EXPECT_EQ(map.value("0002, 0013").strValue, "HXS3D_1");
    // A sequence has an entry, but an empty value, since its content lies in its items.
    ASSERT_TRUE(map.contains("0008, 1140"));
    EXPECT_TRUE(map.value("0008, 1140").strValue.isEmpty());
    // The palette selects entries by these names; every one must be spelt as it expects.
    QStringList names;
    for (const SGroupElemInfo& info : map)
        names << info.strName;
    // Every name is tested by itself and printed on failure, so one run lists all the names that
    // are missing.
    for (const char* wanted : {"StudyDate", "PatientsName", "Modality", "Manufacturer", "BitsAllocated",
                               "SamplesPerPixel", "Rows", "Columns", "NumberOfFrames", "PixelSpacing",
                               "SliceThickness", "ImagePositionPatient", "ImageOrientationPatient",
                               "PatientsBirthDate"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(wanted))) << wanted;
    // Only the top level: the nested Rows of the sequence did not replace the image's.
    EXPECT_EQ(map.value("0028, 0010").strValue, "4");

    // The lookup by number and the conversion of a dictionary name must agree with the spelling in
    // the map. Names that are the same in both, such as NumberOfFrames, pass through unchanged.
    EXPECT_EQ(tagName(0x0010, 0x0010), "PatientsName");
    EXPECT_EQ(tagName(0x0028, 0x0008), "NumberOfFrames");
    EXPECT_EQ(systemTagName("PatientBirthDate"), "PatientsBirthDate");
}

// A file in the system's own layout must also open through DCMTK. Its two images, 10 by 6 and 4 by
// 4, become two frames of one size, that of the larger image, since a DICOM file has one Rows and
// one Columns for all frames.
TEST_F(ReaderHeader, OwnDatasetFile_ReadsThroughDcmtkToo)
{
    const QString file = path("own.dcm");
    FixtureExporter exporter(file);
    ASSERT_EQ(exporter.writeDataset({Image::make(0, 10, 6), Image::make(1, 4, 4)}, "ClickNumber:\tA\n", "B\n"), 0);
    CDicomReader reader(file);
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    EXPECT_EQ(reader.getTotalFrames(), 2);
    EXPECT_EQ(reader.getRows(), 6);
    EXPECT_EQ(reader.getColumns(), 10);
    EXPECT_EQ(reader.getImplementationVersionName(), "Helvix_1");
    EXPECT_TRUE(reader.getPhotometricInterpretation().startsWith("MONOCHROME"));
    // The label of the private group 6000 must be readable through the general map as well.
    EXPECT_EQ(reader.getGroupElementInfo().value("6000, 1500").strValue, "photographic image");
}

// One reader goes through three files: the first with its full header, the second with the raw
// parse alone, the third missing. After each change, what the getters return must belong to the
// new file or be empty.
TEST_F(ReaderHeader, ReaderReopenedOnAnotherFile_ForgetsTheFirst)
{
    const QString first = path("first.dcm");
    writeDcmtkImage(first, multiFrame());
    // Rows, columns and frames (2, 5, 4) all differ from the first file's 4, 3, 3, so one number
    // carried over is enough to fail the test.
    DcmtkImage other;
    other.rows = 2;
    other.columns = 5;
    other.frames = 4;
    other.values.assign(2 * 5 * 4, 1);
    const QString second = path("second.dcm");
    writeDcmtkImage(second, other);

    CDicomReader reader;
    ASSERT_EQ(reader.initDicomImporter(first), 0);
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    ASSERT_TRUE(reader.isDicom(true));
    EXPECT_EQ(reader.getTotalFrames(), 3);
    // Header not read again: only the raw information of the new file.
    ASSERT_EQ(reader.initDicomImporter(second), 0);
    EXPECT_FALSE(reader.isInfoLoaded());
    // The modality comes from the header read through DCMTK, which has not been repeated, so it
    // must be empty and not the first file's.
    EXPECT_TRUE(reader.getModalityName().isEmpty());
    // With true, isDicom also parses the file, and the getters below answer from that parse.
    ASSERT_TRUE(reader.isDicom(true));
    EXPECT_EQ(reader.getTotalFrames(), 4);
    EXPECT_EQ(reader.getRows(), 2);
    EXPECT_EQ(reader.getColumns(), 5);
    // A missing file: status, and nothing left of the previous one.
    EXPECT_EQ(reader.initDicomImporter(path("none.dcm")), DicomFileNotFound);
    // The failed parse must not bring old numbers back, so the sizes are asked for after it.
    EXPECT_FALSE(reader.isDicom(true));
    EXPECT_EQ(reader.getTotalFrames(), 0);
    EXPECT_EQ(reader.getRows(), 0);
}

// Here loadDicomInfo, the raw parse, is tested and not the header read through DCMTK. The nested
// sequence holds a Rows element of its own, so getting 4 rows also shows that items are stepped
// over.
TEST_F(ReaderHeader, RawParse_EncodingsOfOtherWriters)
{
    struct Case {
        const char* name;
        Encoding encoding;
        bool datasetOnly;
        bool sequence;
        int status;
    } cases[] = {
        {"explicit little endian with a nested sequence", Encoding::ExplicitLittle, false, true, 0},
        {"implicit little endian", Encoding::ImplicitLittle, false, true, 0},
        {"implicit without preamble or meta", Encoding::ImplicitLittle, true, false, 0},
        {"explicit big endian", Encoding::ExplicitBig, false, false, DicomNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmtkImage image = multiFrame();
        // With no name given, DCMTK enters its own, so the file does not look like one the system
        // wrote.
        image.versionName.clear();
        image.encoding = c.encoding;
        image.datasetOnly = c.datasetOnly;
        image.sequence = c.sequence;
        const QString file = path(QString::fromLatin1(c.name) + ".dcm");
        writeDcmtkImage(file, image);
        // Recognising a file and being able to read it are separate: the big-endian file is DICOM
        // here and is still refused by the parse below. The file without preamble and meta header
        // must be recognised from its first element.
        EXPECT_TRUE(CDicomReader::isDicom(file));
        EXPECT_TRUE(startSaysDicom(file));
        CDicomReader reader(file);
        ASSERT_EQ(reader.loadDicomInfo(file), c.status);
        // For an unsupported encoding the status is the whole result; there are no sizes to
        // compare.
        if (c.status != 0)
            continue;
        EXPECT_EQ(reader.getRows(), 4);
        EXPECT_EQ(reader.getColumns(), 3);
        EXPECT_EQ(reader.getTotalFrames(), 3);
        EXPECT_EQ(reader.getBitsPerPixel(), 12);
        EXPECT_EQ(reader.getBytesPerPixel(), 2);
        // The pixel data is the last element, so the distance from its first byte to the end of
        // the file must be 4 * 3 * 3 pixels of 2 bytes, 72 bytes. An offset wrong by a single byte
        // fails.
        EXPECT_EQ(reader.getFileSize() - reader.getFirstPixelOffset(), 4 * 3 * 3 * 2);
    }
}

TEST_F(ReaderHeader, IsDicom_TellsDicomFromOtherFiles)
{
    const QString dicom = path("a.dcm");
    writeDcmtkImage(dicom, multiFrame());
    const QString text = path("b.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is longer than the 132 bytes of preamble and prefix, so it must be refused for
        // its content and not for being short.
        f.write(QByteArray(300, 'a'));
    }
    EXPECT_TRUE(CDicomReader::isDicom(dicom));
    EXPECT_FALSE(CDicomReader::isDicom(text));
    EXPECT_FALSE(CDicomReader::isDicom(path("missing.dcm")));
    // The test on bytes already read answers as the test on the file, also for a file whose
    // first element claims more bytes than it holds and one too short to hold an element.
    const struct {
        const char* name;
        // The bytes contain zeros, so their length is given explicitly; otherwise the array would
        // end at the first one. Read as little endian without a value representation, the first
        // entry is element (0008,0005) with length 0x40: 64 bytes claimed, 20 present. The second
        // claims 0x10, 16 of the 20.
        QByteArray bytes;
    } others[] = {
        {"claims.bin", QByteArray("\x08\x00\x05\x00\x40\x00\x00\x00", 8) + QByteArray(20, 'x')},
        {"fits.bin", QByteArray("\x08\x00\x05\x00\x10\x00\x00\x00", 8) + QByteArray(20, 'x')},
        {"tiny.bin", QByteArray("\x08\x00", 2)},
    };
    QStringList files {dicom, text};
    for (const auto& other : others) {
        files << path(other.name);
        // The file object goes out of scope at the end of each turn, which writes its buffer to
        // disk before the checks read the file.
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(other.bytes);
    }
    // These two fix the expected answers; the loop after them shows just that both forms of the
    // test agree.
    EXPECT_TRUE(CDicomReader::isDicom(path("fits.bin")));
    EXPECT_FALSE(CDicomReader::isDicom(path("claims.bin")));
    for (const QString& file : qAsConst(files))
        EXPECT_EQ(startSaysDicom(file), CDicomReader::isDicom(file)) << file.toStdString();
    EXPECT_FALSE(CDicomReader::isDicomStart(QByteArray(), 0));
    EXPECT_FALSE(CDicomReader::isDicom(QString()));

    CDicomReader reader(text);
    // Both forms must say no to the text file, and the parse must name the reason.
    EXPECT_FALSE(reader.isDicom(false));
    EXPECT_FALSE(reader.isDicom(true));
    EXPECT_EQ(reader.loadDicomInfo(text), DicomInvalidFileType);
    CDicomReader good(dicom);
    EXPECT_TRUE(good.isDicom(false));
    // With false the file is recognised but not parsed, so a caller can test many files without
    // loading any.
    EXPECT_FALSE(good.isInfoLoaded());
    EXPECT_TRUE(good.isDicom(true));
    EXPECT_TRUE(good.isInfoLoaded());
}
