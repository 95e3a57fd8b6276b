// RLE-compressed files whose frame header points outside its fragment: DCMTK's decoder follows
// the segment offsets as they stand, so both readers of the DICOM layer check the header first and
// refuse such a file, while a sound RLE file reads the values it holds.

#include "dcmtk/config/osconfig.h"

#include "DicomFixtures.h"

#include "hxdicom/image/CHXDcmImage.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hximage/CILImage.h"

#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcrleerg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

using namespace fixtures;

namespace {

void putWord(QByteArray& bytes, int at, quint32 value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xFF);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

quint32 word(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

} // namespace

TEST(RleHeader, OffsetsOutsideTheFragment_BothReadersRefuse_SoundFileReads)
{
    quietDcmtk();
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.dcm");
    DcmtkImage image;
    for (int i = 0; i < image.rows * image.columns; ++i)
        image.values.push_back(quint16(300 + 7 * i));
    writeDcmtkImage(plain, image);

    // The same image RLE-compressed by DCMTK's own encoder.
    const QString sound = dir.filePath("rle.dcm");
    {
        DcmRLEEncoderRegistration::registerCodecs();
        DcmFileFormat format;
        ASSERT_TRUE(format.loadFile(QFile::encodeName(plain).constData()).good());
        DcmDataset* ds = format.getDataset();
        ASSERT_TRUE(ds->chooseRepresentation(EXS_RLELossless, nullptr).good());
        ASSERT_TRUE(format.saveFile(QFile::encodeName(sound).constData(), EXS_RLELossless).good());
        DcmRLEEncoderRegistration::cleanup();
    }
    const QByteArray bytes = readAll(sound);
    // The frame's header: two segments (high and low bytes), the first right after the header.
    const int header = bytes.indexOf(QByteArray("\x02\x00\x00\x00\x40\x00\x00\x00", 8));
    ASSERT_GT(header, 0);
    const quint32 second = word(bytes, header + 8);
    ASSERT_GT(second, 64u);

    const auto values = [&](CHXDcmImage& loaded) {
        const auto* p = static_cast<const quint16*>(loaded.get_data(1));
        return p ? std::vector<quint16>(p, p + image.rows * image.columns) : std::vector<quint16>();
    };
    {
        CHXDcmImage loaded;
        ASSERT_TRUE(loaded.LoadFromDICOMFile(sound));
        EXPECT_EQ(values(loaded), image.values);
        CDicomReader reader(sound);
        ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
        CILImage frame;
        EXPECT_TRUE(reader.readPixelInfo(&frame, 0));
    }

    const struct {
        const char* name;
        std::function<void(QByteArray&)> craft;
    } cases[] = {
        // The layout the fuzzer found in a real file: the first offset 0, the second megabytes on.
        {"first offset 0, second far beyond", [&](QByteArray& b) { putWord(b, header + 4, 0); putWord(b, header + 8, 0x00570400); }},
        {"second offset beyond the fragment", [&](QByteArray& b) { putWord(b, header + 8, 0x7FFFFFF0); }},
        {"second offset before the first", [&](QByteArray& b) { putWord(b, header + 8, 32); }},
        {"no segment", [&](QByteArray& b) { putWord(b, header, 0); }},
        {"sixteen segments", [&](QByteArray& b) { putWord(b, header, 16); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray crafted = bytes;
        c.craft(crafted);
        const QString file = dir.filePath(QString("crafted-%1.dcm").arg(&c - cases));
        writeAll(file, crafted);
        CHXDcmImage loaded;
        EXPECT_FALSE(loaded.LoadFromDICOMFile(file) && loaded.get_data(1));
        CDicomReader reader(file);
        if (reader.loadEntireDicomInfo() == 0) {
            CILImage frame;
            EXPECT_FALSE(reader.readPixelInfo(&frame, 0));
        }
    }
}

// Public RLE files of Debian's python3-pydicom (other makers' encoders): the MR image reads the
// same values as its uncompressed twin, and every other RLE file (colour, 32-bit, two frames)
// passes the header check it should pass or is refused by the readers' own rules, without a crash.
TEST(RleHeader, PublicRleFiles_ReadLikeTheirUncompressedTwins)
{
    quietDcmtk();
    const QString folder = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
    if (!QFile::exists(folder + "MR_small_RLE.dcm"))
        GTEST_SKIP() << "python3-pydicom is not installed";
    CHXDcmImage plain, rle;
    ASSERT_TRUE(plain.LoadFromDICOMFile(folder + "MR_small.dcm"));
    ASSERT_TRUE(rle.LoadFromDICOMFile(folder + "MR_small_RLE.dcm"));
    ASSERT_EQ(plain.getWidth(), rle.getWidth());
    ASSERT_EQ(plain.getHeight(), rle.getHeight());
    const void* a = plain.get_data(1);
    const void* b = rle.get_data(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(a, b, size_t(plain.getWidth()) * plain.getHeight() * plain.getBytesPerSample()), 0);

    CDicomReader reader(folder + "MR_small_RLE.dcm");
    ASSERT_EQ(reader.loadEntireDicomInfo(), 0);
    CILImage frame;
    EXPECT_TRUE(reader.readPixelInfo(&frame, 0));

    for (const char* name : {"SC_rgb_rle.dcm", "SC_rgb_rle_2frame.dcm", "SC_rgb_rle_16bit.dcm",
                             "SC_rgb_rle_16bit_2frame.dcm", "SC_rgb_rle_32bit.dcm", "SC_rgb_rle_32bit_2frame.dcm",
                             "rtdose_rle.dcm"}) {
        SCOPED_TRACE(name);
        CHXDcmImage other;
        if (other.LoadFromDICOMFile(folder + name))
            other.get_data(1);
        CDicomReader otherReader(folder + name);
        if (otherReader.loadEntireDicomInfo() == 0) {
            CILImage otherFrame;
            otherReader.readPixelInfo(&otherFrame, 0);
        }
    }
}
