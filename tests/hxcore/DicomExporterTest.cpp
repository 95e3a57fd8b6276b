// RGB pictures and records written by the dataset DICOM exporter, read back by DCMTK as an
// independent reader and by the system's own reader.

#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/oflog/oflog.h"

#include "hxcore/dataset/HXSDicomExporter.h"

#include "hxdicom/common/DicomTagNames.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hxformats/records/PLClickInfo.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

// DCMTK with its dictionary loaded and its console output silenced.
void quietDcmtk()
{
    hxdicom::tagName(0x0008, 0x0060);
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
}

} // namespace

TEST(DicomExporter, WriteDicomGraphics_DcmtkReadsTheRgbPicture)
{
    quietDcmtk();
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QImage::Format format;
    } cases[] = {{"RGB32", QImage::Format_RGB32}, {"ARGB32", QImage::Format_ARGB32}, {"RGB888", QImage::Format_RGB888}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(3, 2, c.format);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgb(10 * x + 1, 100 + y, 200 + 10 * x + y));
        const QString path = dir.filePath(QStringLiteral("%1.dcm").arg(c.name));
        CDicomExporter exporter(path, false, 0, 0);
        ASSERT_EQ(exporter.writeDicomGraphics(image), HXS_NO_PROBLEM);

        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(QFile::encodeName(path).constData()).good());
        DcmDataset* data = file.getDataset();
        Uint16 rows = 0, columns = 0, samples = 0;
        EXPECT_TRUE(data->findAndGetUint16(DCM_Rows, rows).good());
        EXPECT_TRUE(data->findAndGetUint16(DCM_Columns, columns).good());
        EXPECT_TRUE(data->findAndGetUint16(DCM_SamplesPerPixel, samples).good());
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(columns, 3);
        EXPECT_EQ(samples, 3);
        OFString photometric;
        data->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        EXPECT_EQ(std::string(photometric.c_str()), "RGB");
        DcmElement* pixels = nullptr;
        ASSERT_TRUE(data->findAndGetElement(DCM_PixelData, pixels).good());
        Uint8* bytes = nullptr;
        ASSERT_TRUE(pixels->getUint8Array(bytes).good());
        ASSERT_EQ(pixels->getLength(), 18u);
        // Rows from the top, red, green and blue per pixel.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const Uint8* p = bytes + 3 * (3 * y + x);
                EXPECT_EQ(p[0], 10 * x + 1);
                EXPECT_EQ(p[1], 100 + y);
                EXPECT_EQ(p[2], 200 + 10 * x + y);
            }
    }

    // A single pixel gives a 3-byte pixel data element; an empty picture writes nothing.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(1, 2, 3));
    const QString single = dir.filePath("single.dcm");
    CDicomExporter exporter(single, false, 0, 0);
    ASSERT_EQ(exporter.writeDicomGraphics(one), HXS_NO_PROBLEM);
    const QByteArray bytes = hxtest::readFile(single);
    EXPECT_TRUE(bytes.endsWith(QByteArray("\xE0\x7F\x10\x00OW\x00\x00\x03\x00\x00\x00\x01\x02\x03", 15)));
    QImage empty;
    CDicomExporter none(dir.filePath("none.dcm"), false, 0, 0);
    EXPECT_EQ(none.writeDicomGraphics(empty), HXS_INVALID_IMAGE);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.dcm")));
}

TEST(DicomExporter, SaveClickInfo_FailuresAreReported)
{
    QTemporaryDir dir;
    CPLClickInfo record;
    record.setClickNumber(QStringLiteral("R1"));
    // Appending never creates a file.
    CDicomExporter missing(dir.filePath("missing.dcm"), false, 0, 0);
    EXPECT_NE(missing.SaveClickInfo(&record), HXS_NO_PROBLEM);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.dcm")));
    // A picture that cannot be written reports the open failure.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    CDicomExporter unwritable(dir.filePath("no/such/folder.dcm"), false, 0, 0);
    EXPECT_EQ(unwritable.writeDicomGraphics(image), HXS_OPEN_FAILED);

    // A picture is replaced only by a complete one: a target that cannot be replaced stays, and
    // no temporary file is left beside it.
    QDir().mkpath(dir.filePath("pictures/blocked.dcm"));
    CDicomExporter blocked(dir.filePath("pictures/blocked.dcm"), false, 0, 0);
    EXPECT_EQ(blocked.writeDicomGraphics(image), HXS_WRITE_FAILED);
    EXPECT_TRUE(QFileInfo(dir.filePath("pictures/blocked.dcm")).isDir());
    CDicomExporter replaced(dir.filePath("pictures/replaced.dcm"), false, 0, 0);
    hxtest::writeFile(dir.filePath("pictures/replaced.dcm"), "an older picture");
    EXPECT_EQ(replaced.writeDicomGraphics(image), HXS_NO_PROBLEM);
    EXPECT_TRUE(hxtest::readFile(dir.filePath("pictures/replaced.dcm")).startsWith(QByteArray(128, '\0') + "DICM"));
    EXPECT_EQ(QDir(dir.filePath("pictures")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"blocked.dcm", "replaced.dcm"}));
}
