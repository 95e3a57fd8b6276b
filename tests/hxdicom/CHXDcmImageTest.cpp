// CHXDcmImage on files written through DCMTK: stored values of every depth and encoding, series,
// header queries, refusals of damaged files, and the order of a series by slice position.

#include "dcmtk/config/osconfig.h"

#include "DicomFixtures.h"

#include "hxdicom/common/DcmtkSetup.h"
#include "hxdicom/image/CHXDcmImage.h"

#include "hximage/CILImage.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcdict.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcvrod.h"
#include "dcmtk/dcmjpeg/djencode.h"
#include "dcmtk/dcmjpls/djencode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace fixtures;

namespace {

// Each test gets its own folder and writes its input files there, so file names may repeat between
// tests. The folder is removed with the fixture, after the images local to the test are gone.
class DcmImage : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Values rise by 7 from the seed across all frames and wrap at the stored bits, so each position
// has a predictable value. With 12 bits and seed 0, value 600 is 4200 & 4095 = 104. Tests that
// need particular values overwrite the start of the list.
DcmtkImage makeImage(int rows, int columns, int frames, int bitsAllocated, int bitsStored, int representation,
                     unsigned short seed = 0)
{
    DcmtkImage image;
    image.rows = rows;
    image.columns = columns;
    image.frames = frames;
    image.bitsAllocated = bitsAllocated;
    image.bitsStored = bitsStored;
    image.pixelRepresentation = representation;
    const size_t count = size_t(rows) * size_t(columns) * size_t(frames);
    for (size_t i = 0; i < count; ++i)
        image.values.push_back(quint16((seed + i * 7) & ((1u << bitsStored) - 1u)));
    return image;
}

/// Loads \a file, lets \a change edit its data set and saves it again with \a xfer (the file's own
/// when EXS_Unknown).
void patch(const QString& file, const std::function<void(DcmDataset*)>& change, E_TransferSyntax xfer = EXS_Unknown)
{
    DcmFileFormat format;
    ASSERT_TRUE(format.loadFile(QFile::encodeName(file).constData()).good());
    DcmDataset* ds = format.getDataset();
    // DCMTK may leave large values in the file and read them on demand. They must be in memory
    // before saveFile() writes to the same path, or the source would be overwritten before it was
    // read.
    ASSERT_TRUE(ds->loadAllDataIntoMemory().good());
    change(ds);
    // Without a requested syntax the file keeps its own encoding. Otherwise chooseRepresentation()
    // converts the pixels first, which for a compressed syntax works only when the matching
    // encoder is registered.
    if (xfer == EXS_Unknown)
        xfer = ds->getOriginalXfer();
    else
        ASSERT_TRUE(ds->chooseRepresentation(xfer, nullptr).good());
    ASSERT_TRUE(format.saveFile(QFile::encodeName(file).constData(), xfer).good());
}

// The index counts values, not bytes, and any size other than 1 or 2 is read as 4 bytes. Results
// are widened without a sign, so signed pixels must already have been shifted into the unsigned
// range.
unsigned valueAt(const void* data, int bytes, size_t i)
{
    if (bytes == 1)
        return static_cast<const quint8*>(data)[i];
    if (bytes == 2)
        return static_cast<const quint16*>(data)[i];
    return static_cast<const quint32*>(data)[i];
}

} // namespace

TEST_F(DcmImage, GetData_StoredValuesOfEveryDepthAndEncoding_ComeBackBiasedAndMasked)
{
    // The encoders have to be registered before patch() recodes the JPEG and JPEG-LS cases;
    // without them the conversion fails.
    DJEncoderRegistration::registerCodecs();
    DJLSEncoderRegistration::registerCodecs();
    // A row gives the first four raw values and what they should become. Bits above the stored
    // ones are dropped: 0xF00F with 12 bits gives 0x00F. Signed values are raised by half their
    // range: -1024 + 32768 = 31744 for 16 bits, and -5 + 2048 = 2043 for 12.
    struct Case {
        const char* name;
        int bitsAllocated, bitsStored, representation;
        Encoding encoding;
        bool rle, datasetOnly;
        E_TransferSyntax recode; ///< EXS_Unknown: as written
        std::vector<unsigned short> stored;
        int depth, bytes;
        std::vector<unsigned> expected;
    } cases[] = {
        {"8-bit", 8, 8, 0, Encoding::ExplicitLittle, false, false, EXS_Unknown, {0, 17, 200, 255}, 8, 1, {0, 17, 200, 255}},
        {"12 bits in 16 with stray high bits", 16, 12, 0, Encoding::ExplicitLittle, false, false, EXS_Unknown,
         {0xF00F, 4095, 0, 1}, 16, 2, {0x00F, 4095, 0, 1}},
        {"signed CT, half the range added", 16, 16, 1, Encoding::ExplicitLittle, false, false, EXS_Unknown,
         {quint16(-1024), 0, 3071, quint16(-32768)}, 16, 2, {31744, 32768, 35839, 0}},
        {"12-bit signed", 16, 12, 1, Encoding::ExplicitLittle, false, false, EXS_Unknown, {quint16(-5), 0, 5, 0}, 16, 2,
         {2043, 2048, 2053, 2048}},
        {"implicit little endian", 16, 16, 0, Encoding::ImplicitLittle, false, false, EXS_Unknown, {1, 2, 3, 60000},
         16, 2, {1, 2, 3, 60000}},
        {"big endian", 16, 16, 0, Encoding::ExplicitBig, false, false, EXS_Unknown, {1, 258, 3, 60000}, 16, 2,
         {1, 258, 3, 60000}},
        {"no preamble", 16, 16, 0, Encoding::ExplicitLittle, false, true, EXS_Unknown, {9, 8, 7, 6}, 16, 2,
         {9, 8, 7, 6}},
        {"RLE", 16, 16, 0, Encoding::ExplicitLittle, true, false, EXS_Unknown, {1, 60000, 2, 3}, 16, 2,
         {1, 60000, 2, 3}},
        {"JPEG lossless", 16, 16, 0, Encoding::ExplicitLittle, false, false, EXS_JPEGProcess14SV1, {1, 60000, 2, 3},
         16, 2, {1, 60000, 2, 3}},
        {"JPEG-LS lossless", 16, 12, 0, Encoding::ExplicitLittle, false, false, EXS_JPEGLSLossless,
         {1, 4000, 2, 3}, 16, 2, {1, 4000, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two frames of 2 x 3 make twelve values. Only the first four are replaced by those of the
        // case; the last two of frame 1 and all of frame 2 keep the generated pattern.
        DcmtkImage image = makeImage(2, 3, 2, c.bitsAllocated, c.bitsStored, c.representation);
        std::copy(c.stored.begin(), c.stored.end(), image.values.begin());
        image.encoding = c.encoding;
        image.rle = c.rle;
        image.datasetOnly = c.datasetOnly;
        const QString file = path(QString::fromLatin1(c.name) + ".dcm");
        writeDcmtkImage(file, image);
        if (c.recode != EXS_Unknown)
            patch(file, [](DcmDataset*) {}, c.recode);

        EXPECT_TRUE(CHXDcmImage::isDICOM(file));
        CHXDcmImage dcm;
        ASSERT_TRUE(dcm.LoadFromDICOMFile(file));
        EXPECT_EQ(dcm.getFrameCount(), 2);
        EXPECT_EQ(dcm.getWidth(), 3);
        EXPECT_EQ(dcm.getHeight(), 2);
        // The depth is that of the delivered sample, 8 or 16 here, while the actual depth is the
        // number of stored bits. A 12-bit file reports 16 and 12.
        EXPECT_EQ(dcm.getDepth(), c.depth);
        EXPECT_EQ(dcm.getActualDepth(), c.bitsStored);
        EXPECT_EQ(dcm.getBytesPerSample(), c.bytes);
        EXPECT_EQ(dcm.isSigned(), c.representation == 1);
        const void* first = dcm.get_data(CHXDcmImage::kFirstFrame);
        ASSERT_NE(first, nullptr);
        // Frame 1 is fully compared before frame 2 is requested, so the test does not rely on both
        // pointers being valid at the same time.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(valueAt(first, c.bytes, i), c.expected[i]) << "value " << i;
        // Frame 2 holds the values after the first frame's six.
        const void* second = dcm.get_data(2);
        ASSERT_NE(second, nullptr);
        for (size_t i = 0; i < 6; ++i) {
            unsigned raw = image.values[6 + i] & ((1u << c.bitsStored) - 1u);
            // Flipping the top stored bit equals adding half the range modulo the full range. In
            // the 12-bit signed case the first value of frame 2 is 42, which becomes 42 + 2048 =
            // 2090.
            if (c.representation == 1)
                raw ^= 1u << (c.bitsStored - 1);
            EXPECT_EQ(valueAt(second, c.bytes, i), raw) << "frame 2 value " << i;
        }
        // Frames are numbered from 1, so 0 is refused as well as 3, the number after the last.
        EXPECT_EQ(dcm.get_data(0), nullptr);
        EXPECT_EQ(dcm.get_data(3), nullptr);

        CILImage frame;
        ASSERT_TRUE(dcm.getDicomImage(1, &frame));
        EXPECT_EQ(frame.getDataType(), c.depth == 8 ? HXS_DT_UINT8 : HXS_DT_UINT16);
        EXPECT_EQ(frame.getWidth(), 3);
        EXPECT_EQ(frame.getHeight(), 2);
        // The second value is compared because its position depends on the sample size; the first
        // would match even with a wrong step between values.
        EXPECT_EQ(valueAt(frame.get_data(), c.bytes, 1), c.expected[1]);
    }
}

TEST_F(DcmImage, GetData_ThirtyTwoBitValues_ComeBackWholeButNotAsImage)
{
    const QString file = path("deep.dcm");
    // makeImage() produces 16-bit values only, so the file is written that way first and then
    // patched to 32 bits. The new pixel data has 1 * 2 * 4 = 8 bytes, matching the changed header.
    writeDcmtkImage(file, makeImage(1, 2, 1, 16, 16, 0));
    const quint32 words[2] = {70000u, 0xFFFFFFF0u};
    patch(file, [&](DcmDataset* ds) {
        ds->putAndInsertUint16(DCM_BitsAllocated, 32);
        ds->putAndInsertUint16(DCM_BitsStored, 32);
        ds->putAndInsertUint16(DCM_HighBit, 31);
        ds->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(words), sizeof(words));
    });
    CHXDcmImage dcm;
    ASSERT_TRUE(dcm.LoadFromDICOMFile(file));
    EXPECT_EQ(dcm.getDepth(), 32);
    EXPECT_EQ(dcm.getBytesPerSample(), 4);
    const void* data = dcm.get_data(1);
    ASSERT_NE(data, nullptr);
    // 70000 does not fit in 16 bits; cut to that size it would come back as 4464.
    EXPECT_EQ(valueAt(data, 4, 0), 70000u);
    EXPECT_EQ(valueAt(data, 4, 1), 0xFFFFFFF0u);
    CILImage image;
    // get_data() delivers 32-bit samples, but the conversion to CILImage refuses them and reports
    // that by returning false.
    EXPECT_FALSE(dcm.getDicomImage(1, &image));
}

TEST_F(DcmImage, LoadFromDICOMFiles_SeriesOfThreeTwoAndFourFrames_NumbersFramesAcrossFilesAndDropsOddSizes)
{
    QStringList files;
    const int frames[] = {3, 2, 4};
    for (int f = 0; f < 3; ++f) {
        files << path(QString("s%1.dcm").arg(f));
        // Seeds 1000, 2000 and 3000 make the first value of a frame tell which file it came from.
        writeDcmtkImage(files.last(), makeImage(2, 2, frames[f], 16, 16, 0, quint16(1000 * (f + 1))));
        if (f == 0) {
            // The odd file has three rows instead of two, and missing.dcm is listed but never
            // written. Both come between the first and the second good file, so a skipped file
            // that still used up frame numbers would shift all later ones.
            files << path("odd.dcm");
            writeDcmtkImage(files.last(), makeImage(3, 2, 1, 16, 16, 0));
            files << path("missing.dcm");
        }
    }
    CHXDcmImage dcm;
    ASSERT_TRUE(dcm.LoadFromDICOMFiles(files));
    EXPECT_EQ(dcm.getFrameCount(), 9);
    // The good files are entries 0, 3 and 4 of the list, and their order is kept. They hold frames
    // 1 to 3, 4 to 5 and 6 to 9.
    EXPECT_EQ(dcm.getLoadedFiles(), (QStringList{files[0], files[3], files[4]}));
    struct Expect {
        unsigned frame;
        unsigned short seed;
        int local;
    } expects[] = {{1, 1000, 0}, {3, 1000, 2}, {4, 2000, 0}, {5, 2000, 1}, {6, 3000, 0}, {9, 3000, 3}, {2, 1000, 1}};
    // Covers the first and last frame of each file, then goes back from frame 9 to frame 2, so a
    // file left earlier has to be found again.
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.frame);
        const void* data = dcm.get_data(e.frame);
        ASSERT_NE(data, nullptr);
        // A frame has four pixels and values rise by 7, so each further frame in a file starts 28
        // higher. Frame 9 is the fourth of the last file: 3000 + 3 * 28 = 3084.
        EXPECT_EQ(valueAt(data, 2, 0), unsigned(quint16(e.seed + e.local * 4 * 7)));
        // The file that holds the frame: the first, the second or the third kept file.
        EXPECT_EQ(dcm.getFileOfFrame(e.frame), dcm.getLoadedFiles().value(e.seed / 1000 - 1));
    }
    EXPECT_EQ(dcm.get_data(10), nullptr);
    EXPECT_EQ(dcm.getFileOfFrame(CHXDcmImage::kFirstFrame), files[0]);
    EXPECT_TRUE(dcm.getFileOfFrame(0).isEmpty());
    EXPECT_TRUE(dcm.getFileOfFrame(10).isEmpty());

    // A file removed after the load gives no frames, the others still do.
    ASSERT_TRUE(QFile::remove(files[3]));
    // Frame 4 was delivered before the file was removed. It now gives null, so frames are fetched
    // from their file on request and not kept from the load; the numbers of the other frames don't
    // move.
    EXPECT_EQ(dcm.get_data(4), nullptr);
    EXPECT_NE(dcm.get_data(1), nullptr);
    EXPECT_NE(dcm.get_data(7), nullptr);

    CHXDcmImage none;
    // A list without a single usable file is a failed load, and the object then behaves as an
    // empty one.
    EXPECT_FALSE(none.LoadFromDICOMFiles({path("missing.dcm")}));
    EXPECT_EQ(none.getFrameCount(), 0);
    EXPECT_EQ(none.get_data(CHXDcmImage::kFirstFrame), nullptr);
}

TEST_F(DcmImage, HeaderQueries_TagsNamesEntriesAndSequence_AnswerForTheFirstFile)
{
    const QString file = path("header.dcm");
    writeDcmtkImage(file, makeImage(2, 2, 1, 16, 12, 0));
    patch(file, [](DcmDataset* ds) {
        // An element that is present but empty, to be told apart from one that is absent.
        ds->putAndInsertString(DCM_StationName, "");
        DcmItem* item = nullptr;
        // Item number -2 makes DCMTK append a new item on each call, so the sequence ends up with
        // two. After the second call the pointer refers to the new item.
        ds->findOrCreateSequenceItem(DCM_ContributingEquipmentSequence, item, -2);
        item->putAndInsertString(DCM_Manufacturer, "SIEMENS-like");
        ds->findOrCreateSequenceItem(DCM_ContributingEquipmentSequence, item, -2);
        item->putAndInsertString(DCM_Manufacturer, "Second");
    });
    CHXDcmImage dcm;
    // Queries are allowed before any load and answer with a null string or a null pointer.
    EXPECT_TRUE(dcm.getTagValue("0028", "0030").isNull());
    EXPECT_EQ(dcm.getHeaderTagSequence(0x0018, 0xA001), nullptr);
    ASSERT_TRUE(dcm.LoadFromDICOMFile(file));
    EXPECT_EQ(dcm.getPhotometricInterpretation(), "MONOCHROME2");
    EXPECT_EQ(dcm.getTagValue("0028", "0030"), "0.5\\0.25");
    EXPECT_EQ(dcm.getTagValue("0008", "0060"), "CT");
    EXPECT_EQ(dcm.getTagValue("0008", "0070"), "Test Maker");
    EXPECT_FALSE(dcm.getTagValue("0002", "0010").isEmpty()); // meta information: the transfer syntax
    EXPECT_TRUE(dcm.getTagValue("0008", "1090").isNull());   // absent
    // A null string means that the tag is absent, an empty but non-null one that it has no value.
    // Callers that test isEmpty() alone can't tell the two apart.
    const QString empty = dcm.getTagValue("0008", "1010");   // present without a value
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    // Group text that is not hexadecimal gives the same null string as an absent tag.
    EXPECT_TRUE(dcm.getTagValue("00zz", "0010").isNull());

    // The returned name has an "s" that the DICOM keyword PatientName lacks, so it can't be
    // compared with keywords directly. Tags may be given as numbers or as hexadecimal text.
    EXPECT_EQ(CHXDcmImage::getTagName(0x0010, 0x0010), "PatientsName");
    EXPECT_EQ(CHXDcmImage::getTagName("0028", "0010"), "Rows");

    const SGroupElemInfoMap map = dcm.getGroupElementInfo();
    // Keys are four hexadecimal digits each for group and element, in upper case, joined by a
    // comma and one blank. The map covers the meta information as well as the data set.
    ASSERT_TRUE(map.contains("0028, 0101"));
    EXPECT_EQ(map["0028, 0101"].strValue, "12");
    EXPECT_EQ(map["0010, 0030"].strName, "PatientsBirthDate");
    EXPECT_TRUE(map.contains("0002, 0010"));
    // Pixel data is not turned into text.
    EXPECT_TRUE(map["7FE0, 0010"].strValue.isEmpty());

    DcmSequenceOfItems* sequence = dcm.getHeaderTagSequence(0x0018, 0xA001);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->card(), 2u);
    OFString maker;
    // DCMTK counts items from 0, so this is the second one. The sequence is used only while dcm,
    // which supplied it, is alive.
    ASSERT_TRUE(sequence->getItem(1)->findAndGetOFString(DCM_Manufacturer, maker).good());
    EXPECT_EQ(std::string(maker.c_str()), "Second");
    EXPECT_EQ(dcm.getHeaderTagSequence(0x0008, 0x1115), nullptr);
}

TEST_F(DcmImage, Load_DamagedOrUnsuitableFiles_AreRefusedWithoutReadingBeyondThem)
{
    const QString good = path("good.dcm");
    // Four frames of 16 x 16 16-bit pixels take 2048 bytes, enough for the cut of 700 below to
    // leave the file short of what its header promises.
    writeDcmtkImage(good, makeImage(16, 16, 4, 16, 16, 0));
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();

    // Returns the path so that the calls below can initialise constants. EXPECT is used because
    // ASSERT needs a function returning void.
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path(name);
    };
    const QString truncated = write("truncated.dcm", bytes.left(bytes.size() - 700));
    const QString garbage = write("garbage.dcm", QByteArray(2000, '\x5a'));
    const QString text = write("notes.txt", "Rows 12\nColumns 10\n");
    // Cuts the file just before the pixel data tag, whose group and element appear here in
    // little-endian byte order. The header stays complete, so the file still counts as DICOM but
    // has no image to load.
    const QString header = write("header.dcm", bytes.left(bytes.indexOf(QByteArray("\xe0\x7f\x10\x00", 4))));

    const QString colour = path("colour.dcm");
    // Three 8-bit frames of 2 x 2 have 12 bytes, the same as one RGB frame of that size. The
    // patched header agrees with the data, so the refusal is due to the colour and not to a wrong
    // length.
    writeDcmtkImage(colour, makeImage(2, 2, 3, 8, 8, 0));
    patch(colour, [](DcmDataset* ds) {
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 3);
        ds->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        ds->putAndInsertString(DCM_NumberOfFrames, "1");
    });
    const QString overclaimed = path("overclaimed.dcm");
    writeDcmtkImage(overclaimed, makeImage(4, 4, 2, 16, 16, 0));
    // The file holds 64 bytes of pixels for its two frames, while the header now claims 4 * 4 * 2
    // * 100000 = 3200000. The claim must be compared with the data before anything is read by it.
    patch(overclaimed, [](DcmDataset* ds) { ds->putAndInsertString(DCM_NumberOfFrames, "100000"); });
    // Pixel data given another value representation ("OD") is a plain array of doubles to DCMTK,
    // no pixel data element: the file is refused, not read as one.
    const QString doubles = path("doubles.dcm");
    writeDcmtkImage(doubles, makeImage(4, 4, 1, 16, 16, 0));
    patch(doubles, [](DcmDataset* ds) {
        ds->findAndDeleteElement(DCM_PixelData);
        auto* element = new DcmOtherDouble(DcmTag(DCM_PixelData, EVR_OD));
        // Eight doubles are 64 bytes, more than the 32 a 4 x 4 image of 16 bits needs, so a
        // shortage of data is not what causes the refusal.
        const Float64 values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        element->putFloat64Array(values, 8);
        // The data set takes over the element with the insertion and deletes it later, so there is
        // no delete here.
        ds->insert(element, true);
    });
    const QString noImage = path("patient.dcm");
    writeDcmtkImage(noImage, makeImage(2, 2, 1, 16, 16, 0));
    // Without rows and columns the file is still readable by DCMTK, yet isDICOM() answers false:
    // it asks for an image and not just for the format.
    patch(noImage, [](DcmDataset* ds) {
        ds->findAndDeleteElement(DCM_Rows);
        ds->findAndDeleteElement(DCM_Columns);
    });

    // isDICOM() judges less than a load does: truncated, colour and overclaimed files pass it, yet
    // none of the files in this table can be loaded. A true answer is therefore no promise that
    // LoadFromDICOMFile() will succeed.
    struct Case {
        QString file;
        bool isDicom;
    } cases[] = {{truncated, true}, {garbage, false}, {text, false},        {header, true},
                 {colour, true},    {overclaimed, true}, {noImage, false}, {path("absent.dcm"), false},
                 {doubles, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(CHXDcmImage::isDICOM(c.file), c.isDicom);
        CHXDcmImage dcm;
        EXPECT_FALSE(dcm.LoadFromDICOMFile(c.file));
        // After a refusal nothing of the file may show through, not even the sizes from a header
        // that was readable.
        EXPECT_EQ(dcm.getFrameCount(), 0);
        EXPECT_EQ(dcm.getWidth(), 0);
        EXPECT_EQ(dcm.getDepth(), 0);
        EXPECT_EQ(dcm.get_data(1), nullptr);
        EXPECT_TRUE(dcm.getGroupElementInfo().isEmpty());
    }
    // A failed load forgets the image loaded before.
    CHXDcmImage dcm;
    ASSERT_TRUE(dcm.LoadFromDICOMFile(good));
    // This object held a valid image a moment ago, so leftovers of it would be visible here,
    // unlike with the new objects in the loop.
    EXPECT_FALSE(dcm.LoadFromDICOMFile(truncated));
    EXPECT_EQ(dcm.get_data(1), nullptr);
}

TEST_F(DcmImage, SortDICOMFileListByPosition_PositionsLocationsAndInstances_OrderTheSeries)
{
    // One file of a series with the keys that can order it. Position is x, y, z; orientation is
    // the direction of the rows followed by that of the columns.
    struct Slice {
        const char* name;
        const char* position;    ///< null: removed
        const char* orientation; ///< null: removed
        const char* location;    ///< null: removed
        const char* instance;    ///< null: removed
    };
    // Slices are ordered by their position along the normal, the cross product of the two
    // directions. In the sagittal case it is (-1, 0, 0), so x = 9 gives -9 and x = -3 gives 3,
    // putting "p" before "q". In the first case the slice locations would give c, b, a; the
    // position takes precedence over them.
    struct Case {
        const char* title;
        std::vector<Slice> slices;
        QStringList expected;
    } cases[] = {
        {"head first along z",
         {{"c", "0\\0\\20", "1\\0\\0\\0\\1\\0", "1", nullptr},
          {"a", "0\\0\\-5", "1\\0\\0\\0\\1\\0", "3", nullptr},
          {"b", "0\\0\\7.5", "1\\0\\0\\0\\1\\0", "2", nullptr}},
         {"a", "b", "c"}},
        {"sagittal: the normal (rows y, columns -z) runs along -x",
         {{"q", "-3\\5\\5", "0\\1\\0\\0\\0\\-1", nullptr, nullptr},
          {"p", "9\\0\\0", "0\\1\\0\\0\\0\\-1", nullptr, nullptr}},
         {"p", "q"}},
        {"slice location without position",
         {{"x", nullptr, nullptr, "4.5", nullptr}, {"y", nullptr, nullptr, "-1", nullptr}},
         {"y", "x"}},
        {"instance numbers, then files without any key in their order",
         {{"n3", nullptr, nullptr, nullptr, "3"},
          {"none1", nullptr, nullptr, nullptr, nullptr},
          {"n1", nullptr, nullptr, nullptr, "1"},
          {"none2", nullptr, nullptr, nullptr, nullptr}},
         {"n1", "n3", "none1", "none2"}},
        {"equal positions keep their order",
         {{"e2", "0\\0\\1", "1\\0\\0\\0\\1\\0", nullptr, nullptr},
          {"e1", "0\\0\\1", "1\\0\\0\\0\\1\\0", nullptr, nullptr},
          {"e0", "0\\0\\0", "1\\0\\0\\0\\1\\0", nullptr, nullptr}},
         {"e0", "e2", "e1"}},
    };
    int folderIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own folder, numbered from 0, so that slices of one case never mix
        // with another's. The first one is used again after the loop.
        const QString folder = path(QString("series%1").arg(folderIndex++));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList names;
        for (const Slice& s : c.slices) {
            const QString file = folder + '/' + s.name;
            writeDcmtkImage(file, makeImage(2, 2, 1, 16, 16, 0));
            patch(file, [&](DcmDataset* ds) {
                // A null value deletes the element instead of leaving it alone, because the file
                // written by the fixture may already contain it and would then be sorted by a key
                // the case means to lack.
                auto set = [ds](const DcmTagKey& key, const char* value) {
                    if (value)
                        ds->putAndInsertString(key, value);
                    else
                        ds->findAndDeleteElement(key);
                };
                set(DCM_ImagePositionPatient, s.position);
                set(DCM_ImageOrientationPatient, s.orientation);
                set(DCM_SliceLocation, s.location);
                set(DCM_InstanceNumber, s.instance);
            });
            names << s.name;
        }
        // The names are passed and returned without their folder. The folder is put in front of
        // them as it stands, so it must end with a slash.
        EXPECT_EQ(sortDICOMFileListByPosition(names, folder + '/'), c.expected);
    }
    // Unreadable names follow the readable ones.
    const QString folder = path("series0") + '/';
    // "gone" comes first in the input and last in the result: a file that can't be read is kept in
    // the list, and the count of names does not change.
    EXPECT_EQ(sortDICOMFileListByPosition({"gone", "c", "a"}, folder), (QStringList{"a", "c", "gone"}));
}

TEST_F(DcmImage, SetupDcmtk_LoadsTheDictionaryForCallersOfDcmtk)
{
    // The dictionary is a single global object of DCMTK, shared by the whole process. Code that
    // calls DCMTK directly can rely on it once setupDcmtk() has returned true.
    EXPECT_TRUE(hxdicom::setupDcmtk());
    EXPECT_TRUE(dcmDataDict.isDictionaryLoaded());
}
