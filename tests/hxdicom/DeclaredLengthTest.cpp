// Files whose elements declare more bytes than the file holds: every DCMTK read of the DICOM
// layer refuses them without allocating what the element claims, plain and deflated alike, and a
// sound deflated file still reads. A header read of a small deflated file inflates no more than a
// fixed bound, however far its data set runs on.

#include "dcmtk/config/osconfig.h"

#include "DicomFixtures.h"

#include "hxdicom/common/DicomStatus.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxdicom/reader/CDicomReader.h"

#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcostrmf.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define HX_HAVE_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_HAVE_ALLOCATION_HOOKS 1
#endif
#endif
#ifdef HX_HAVE_ALLOCATION_HOOKS
// The address sanitizer's runtime calls these hooks on every allocation (GCC ships the entry
// point but not its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

using namespace fixtures;

namespace {

// The largest single allocation since the last reset (address-sanitizer builds only).
std::atomic<size_t> g_largest{0};

#ifdef HX_HAVE_ALLOCATION_HOOKS
void onMalloc(const volatile void*, size_t size)
{
    size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
void onFree(const volatile void*) {}
#endif

bool watchAllocations()
{
#ifdef HX_HAVE_ALLOCATION_HOOKS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
#else
    return false;
#endif
}

constexpr quint32 kHugeLength = 0xFFFFFFF0u;

/// What a header read may inflate of a deflated data set.
constexpr qint64 kHeaderBound = qint64(64) << 20;

/// The bytes the process has handed to write() so far ("wchar" of /proc/self/io); -1 when the
/// kernel does not tell.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

/// The data set of \a file written alone in explicit little endian, as a deflated file holds it
/// before compression.
QByteArray explicitDataset(const QString& file, const QString& scratch)
{
    DcmFileFormat format;
    EXPECT_TRUE(format.loadFile(QFile::encodeName(file).constData()).good());
    EXPECT_TRUE(format.getDataset()->loadAllDataIntoMemory().good());
    EXPECT_TRUE(format.getDataset()->saveFile(QFile::encodeName(scratch).constData(), EXS_LittleEndianExplicit).good());
    return readAll(scratch);
}

/// \a dataset with an element of unknown value representation put before the image description
/// (Samples per Pixel), declaring kHugeLength bytes; the file ends long before.
QByteArray withHugeElement(QByteArray dataset, bool explicitVr)
{
    const int at = dataset.indexOf(QByteArray("\x28\x00\x02\x00", 4));
    EXPECT_GT(at, 0);
    QByteArray element("\x27\x00\x10\x10", 4); // (0027,1010), a private element
    if (explicitVr)
        element += QByteArray("UN\0\0", 4);
    element += littleEndian32(kHugeLength);
    dataset.insert(at, element);
    return dataset;
}

/// Writes the preamble and meta information of the deflated file \a model, then \a dataset
/// compressed as DCMTK compresses a deflated data set.
void writeDeflated(const QString& path, const QString& model, const QByteArray& dataset)
{
    const QByteArray bytes = readAll(model);
    ASSERT_GT(bytes.size(), 144);
    // The meta information's group length is the first element after "DICM".
    quint32 groupLength = 0;
    std::memcpy(&groupLength, bytes.constData() + 140, 4);
    const QByteArray meta = bytes.left(144 + int(groupLength));
    DcmOutputFileStream out(QFile::encodeName(path).constData());
    ASSERT_TRUE(out.good());
    auto put = [&out](const QByteArray& b) {
        offile_off_t done = 0;
        while (done < b.size() && out.good()) {
            done += out.write(b.constData() + done, b.size() - done);
            out.flush();
        }
    };
    put(meta);
    ASSERT_TRUE(out.installCompressionFilter(ESC_zlib).good());
    put(dataset);
    while (!out.isFlushed())
        out.flush();
    ASSERT_TRUE(out.good());
}

class DeclaredLength : public ::testing::Test {
protected:
    void SetUp() override { quietDcmtk(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    /// A 4 x 3 16-bit image placed at z = \a z.
    QString slice(const QString& name, double z, E_TransferSyntax xfer = EXS_LittleEndianExplicit)
    {
        const QString file = path(name);
        DcmtkImage image;
        for (int i = 0; i < image.rows * image.columns; ++i)
            image.values.push_back(quint16(100 + i));
        writeDcmtkImage(file, image);
        DcmFileFormat format;
        EXPECT_TRUE(format.loadFile(QFile::encodeName(file).constData()).good());
        DcmDataset* ds = format.getDataset();
        EXPECT_TRUE(ds->loadAllDataIntoMemory().good());
        ds->putAndInsertString(DCM_ImagePositionPatient, QString("0\\0\\%1").arg(z).toLatin1().constData());
        ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
        EXPECT_TRUE(format.saveFile(QFile::encodeName(file).constData(), xfer).good());
        return file;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DeclaredLength, CraftedFiles_EveryDcmtkRead_RefusesWithoutAllocatingTheDeclaredLength)
{
    const QString deflated = slice("deflated.dcm", 3, EXS_DeflatedLittleEndianExplicit);
    const QString plain = slice("plain.dcm", -50);
    const QString implicitFile = slice("implicit.dcm", -50, EXS_LittleEndianImplicit);

    // A deflated file (about 1 KB) whose data set holds an element declaring nearly 4 GiB: DCMTK
    // cannot skip it in a compressed stream.
    const QString hugeDeflated = path("huge-deflated.dcm");
    writeDeflated(hugeDeflated, deflated, withHugeElement(explicitDataset(plain, path("scratch")), true));
    // The same element in plain files: explicit and implicit value representation.
    const QString hugePlain = path("huge-plain.dcm");
    writeAll(hugePlain, withHugeElement(readAll(plain), true));
    const QString hugeImplicit = path("huge-implicit.dcm");
    writeAll(hugeImplicit, withHugeElement(readAll(implicitFile), false));
    ASSERT_LT(QFileInfo(hugeDeflated).size(), 4096);

    const bool watching = watchAllocations();
    const QString folder = m_dir.path() + '/';
    for (const QString& file : {hugeDeflated, hugePlain, hugeImplicit}) {
        SCOPED_TRACE(file.toStdString());
        const QString name = QFileInfo(file).fileName();
        g_largest = 0;
        EXPECT_FALSE(CHXDcmImage::isDICOM(file));
        CHXDcmImage image;
        EXPECT_FALSE(image.LoadFromDICOMFile(file));
        // Its position (z = -50) would put it first; refused, it follows the readable slices.
        EXPECT_EQ(sortDICOMFileListByPosition({name, "deflated.dcm", "plain.dcm"}, folder),
                  (QStringList{"plain.dcm", "deflated.dcm", name}));
        CDicomReader reader(file);
        EXPECT_EQ(reader.loadEntireDicomInfo(), int(hxdicom::DicomCorruptFile));
        if (watching) {
            EXPECT_LT(g_largest.load(), size_t(64) * 1024 * 1024) << "largest single allocation";
        }
    }
}

TEST_F(DeclaredLength, DeflatedFile_ReadsLikeThePlainOne)
{
    const QString deflated = slice("deflated.dcm", 3, EXS_DeflatedLittleEndianExplicit);
    const QString plain = slice("plain.dcm", 3);
    ASSERT_TRUE(CHXDcmImage::isDICOM(deflated));
    CHXDcmImage a, b;
    ASSERT_TRUE(a.LoadFromDICOMFile(deflated));
    ASSERT_TRUE(b.LoadFromDICOMFile(plain));
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    const void* pa = a.get_data(1);
    const void* pb = b.get_data(1);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(std::memcmp(pa, pb, size_t(a.getWidth()) * a.getHeight() * a.getBytesPerSample()), 0);
    EXPECT_EQ(a.getTagValue("0020", "0032"), "0\\0\\3");
    EXPECT_EQ(a.getTagValue("0002", "0010"), QString(UID_DeflatedExplicitVRLittleEndianTransferSyntax));
    CDicomReader reader(deflated);
    EXPECT_EQ(reader.loadEntireDicomInfo(), int(hxdicom::DicomOk));
    EXPECT_EQ(reader.getRows(), 4);
}

TEST_F(DeclaredLength, HeaderReads_SmallDeflatedFileRunningOnFarBeyondItsHeader_InflateAndHoldAtMostTheBound)
{
    // A deflated file of 85 KB (an input of the DICOM fuzzer's corpus) whose data set holds Rows
    // and Columns, then a private value of 80 MiB of zeros before its Pixel Data: within what its
    // compressed bytes can hold, but far more than any header.
    const QString input = QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/dicom/deflated-header-inflating-beyond-the-probe-bound");
    ASSERT_TRUE(QFileInfo::exists(input));
    ASSERT_LT(QFileInfo(input).size(), 128 * 1024);
    const QString file = path("long-header.dcm");
    ASSERT_TRUE(QFile::copy(input, file));
    const QString folder = m_dir.path() + '/';
    const QString plain = slice("plain.dcm", 0);

    const bool watching = watchAllocations();
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"isDICOM", [&] { CHXDcmImage::isDICOM(file); }},
        {"readSizeTags", [&] {
             bool columns = false, rows = false;
             CHXDcmImage::readSizeTags(file, &columns, &rows);
         }},
        {"loadEntireDicomInfo", [&] { CDicomReader(file).loadEntireDicomInfo(); }},
        {"sortDICOMFileListByPosition", [&] { sortDICOMFileListByPosition({"long-header.dcm", "plain.dcm"}, folder); }},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.first);
        g_largest = 0;
        const qint64 before = bytesWritten();
        read.second();
        const qint64 after = bytesWritten();
        if (before >= 0 && after >= 0) {
            EXPECT_LE(after - before, kHeaderBound + (qint64(1) << 20)) << "bytes written";
        }
        if (watching) {
            EXPECT_LT(g_largest.load(), size_t(kHeaderBound)) << "largest single allocation";
        }
    }
}

TEST_F(DeclaredLength, HeaderReads_DeflatedFileWhosePixelDataInflatesBeyondTheBound_StillRead)
{
    // 96 MiB of pixel data: the header lies in front of it, within what a header read inflates.
    DcmtkImage image;
    image.rows = 4096;
    image.columns = 4096;
    image.frames = 3;
    image.values.assign(size_t(image.rows) * size_t(image.columns) * size_t(image.frames), 0);
    // Some noise keeps the compressed file inside the bound on what its bytes can hold.
    quint32 x = 12345;
    for (size_t i = 0; i < 32768; ++i) {
        x = 1103515245u * x + 12345u;
        image.values[i] = quint16(x >> 16);
    }
    const QString file = path("large.dcm");
    writeDcmtkImage(file, image);
    {
        DcmFileFormat format;
        ASSERT_TRUE(format.loadFile(QFile::encodeName(file).constData()).good());
        ASSERT_TRUE(format.getDataset()->loadAllDataIntoMemory().good());
        ASSERT_TRUE(format.saveFile(QFile::encodeName(file).constData(), EXS_DeflatedLittleEndianExplicit).good());
    }
    ASSERT_LT(QFileInfo(file).size(), 8 * 1024 * 1024);

    EXPECT_TRUE(CHXDcmImage::isDICOM(file));
    bool columns = false, rows = false;
    EXPECT_TRUE(CHXDcmImage::readSizeTags(file, &columns, &rows));
    EXPECT_TRUE(columns);
    EXPECT_TRUE(rows);
    CDicomReader reader(file);
    ASSERT_EQ(reader.loadEntireDicomInfo(), int(hxdicom::DicomOk));
    EXPECT_EQ(reader.getRows(), 4096);
    EXPECT_EQ(reader.getColumns(), 4096);
    EXPECT_EQ(reader.getTotalFrames(), 3);
}
