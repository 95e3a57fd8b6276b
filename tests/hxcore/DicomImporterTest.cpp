// The dataset DICOM importer on kinetic files written through the exporter: frames, records and
// click number read back, the in-place rewrite of the records, and damaged files.

#include "DatasetFixture.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/dataset/HXSDicomImporter.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace {

// A frame is 5 x 3 pixels of 16 bits, 30 bytes in the file. The damaged-file cases work out where
// to cut from these sizes, so the constants must agree with the file that the fixture writes.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
constexpr int kFrames = 3;

// Frame f of the dataset tests' kinetic files.
std::vector<unsigned short> framePixels(int frame)
{
    std::vector<unsigned short> pixels(kWidth * kHeight);
    // Frame 0 holds 100 to 106, frame 1 200 to 206 and frame 2 300 to 306. The ranges do not
    // overlap, so a frame read from the wrong offset cannot pass for another. The cycle of 7 is
    // longer than a row of 5, so a shift by one row shows as well: pixel 0 is 100, but pixel 5
    // below it is 105.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned short>(100 * (frame + 1) + i % 7);
    return pixels;
}

QString writeKineticFile(const QString& path, const QString& clickNumber)
{
    return hxtest::writeKineticFile(path, clickNumber, kWidth, kHeight, kFrames);
}

// Builds a record with a click number section and one user comment. The length of the comment sets
// the length of the record text, which is how the update test makes its records longer or shorter.
// The sections are handed to the record as raw pointers and are not deleted here.
std::unique_ptr<CPLClickInfo> makeRecord(const QString& clickNumber, const QString& comment)
{
    auto record = std::make_unique<CPLClickInfo>();
    auto* section = new CPLSection(QStringLiteral("ClickNumber"), clickNumber);
    section->addKeyValue(QStringLiteral("ClickInfoType"), QStringLiteral("Kinetic"));
    record->addSection(section);
    auto* user = new CPLSection(QStringLiteral("User Input"), QString());
    user->addKeyValue(QStringLiteral("Comment"), comment);
    record->addSection(user);
    record->setClickNumber(clickNumber);
    return record;
}

std::vector<unsigned short> pixelsOf(const CILImage& image)
{
    // The cast does not look at the image's data type, so the image must hold 16-bit pixels with
    // no gap between rows.
    const auto* p = static_cast<const unsigned short*>(image.get_data());
    return std::vector<unsigned short>(p, p + image.getWidth() * image.getHeight());
}

} // namespace

TEST(DicomImporter, KineticFile_FramesRecordsAndClickNumberReadBack)
{
    QTemporaryDir dir;
    const QString path = writeKineticFile(dir.filePath("K1.dcm"), QStringLiteral("K1"));

    CDicomImporter importer(path);
    EXPECT_TRUE(CDicomImporter::isDicom(path));
    // The calls below depend on this one: after a change of file the record size stays 0 until
    // isDicom(true) has run on the new path, as the end of this test shows.
    ASSERT_TRUE(importer.isDicom(true));
    EXPECT_EQ(importer.getTotalFrames(), kFrames);
    EXPECT_EQ(importer.getClickNumber(), QStringLiteral("K1"));

    // The record as the kinetic file's writer made it.
    hxtest::ClickSpec spec;
    // The expected record is built from a spec rather than copied from the file, so the comparison
    // covers the text as well as its length. It must describe the same click as the fixture's
    // writer does, down to the binning of 1 and the open filter.
    spec.strClickNumber = QStringLiteral("K1");
    spec.strClickInfoType = QStringLiteral("Kinetic");
    hxtest::ClickImage lumin = hxtest::luminescentImage(kWidth, {{QStringLiteral("Filter"), QStringLiteral("Open")}});
    lumin.nBinning = 1;
    spec.lstImages = {lumin};
    CPLClickInfo record;
    record.loadTextBuffer(QString::fromLatin1(hxtest::clickInfoText(spec)));
    record.setClickNumber(QStringLiteral("K1"));
    const QByteArray expected = record.getClickInfoData();
    ASSERT_EQ(importer.getClickInfoSize(), expected.size());
    // getClickInfo takes no buffer length, so the caller has to provide getClickInfoSize() bytes
    // beforehand.
    QByteArray text(importer.getClickInfoSize(), '\0');
    ASSERT_EQ(importer.getClickInfo(text.data()), HXS_NO_PROBLEM);
    EXPECT_EQ(text, expected);
    // One record only: after the delimiter come the four padding bytes, which are no record.
    EXPECT_EQ(importer.getAnalyzeInfoSize(), 0);

    // The frames are read from last to first, so a reader that merely moved on from its previous
    // position would return the wrong pixels.
    for (int f = kFrames - 1; f >= 0; --f) {
        CILImage frame;
        ASSERT_TRUE(importer.readPixelInfo(&frame, HXS_IMAGE_LUMINESCENT, f, true)) << "frame " << f;
        EXPECT_EQ(frame.getWidth(), kWidth);
        EXPECT_EQ(frame.getHeight(), kHeight);
        EXPECT_EQ(pixelsOf(frame), framePixels(f)) << "frame " << f;
    }
    // One image goes through three refused reads. The check for data after them shows that none of
    // the three left pixels behind. Frame kFrames is the first index past the end, as the valid
    // ones are 0 to 2.
    CILImage untouched;
    EXPECT_FALSE(importer.readPixelInfo(&untouched, HXS_IMAGE_LUMINESCENT, kFrames, true));
    // Not kinetic: a kind is found through its overlay group, which a kinetic file does not have.
    EXPECT_FALSE(importer.readPixelInfo(&untouched, HXS_IMAGE_LUMINESCENT, 0, false));
    EXPECT_FALSE(importer.readPixelInfo(&untouched, HXS_IMAGE_OVERLAY, 0, false));
    EXPECT_FALSE(untouched.hasData());

    // Pointed at another file, the importer forgets what it knew of the first one.
    const QString other = writeKineticFile(dir.filePath("K9.dcm"), QStringLiteral("K9"));
    ASSERT_EQ(importer.initDicomImporter(other), 0);
    EXPECT_EQ(importer.getClickInfoSize(), 0);
    ASSERT_TRUE(importer.isDicom(true));
    EXPECT_EQ(importer.getClickNumber(), QStringLiteral("K9"));
}

TEST(DicomImporter, UpdateAnalyzeClickInfo_ShrinksInPlaceGrowsAtTheEnd)
{
    QTemporaryDir dir;
    const QString path = writeKineticFile(dir.filePath("K2.dcm"), QStringLiteral("K2"));
    const QByteArray original = hxtest::readFile(path);

    CDicomImporter importer(path);
    ASSERT_TRUE(importer.isDicom(true));
    // Taken before the first rewrite and used for both steps and for the damage at the end, so the
    // test also requires that the records element stays at this position.
    const qint64 recordPos = importer.getRecordElementPosition();

    // The order of the steps matters. The first makes the file longer, and the second then has
    // more room than it needs: the file keeps its size, and the unused rest must not come back as
    // record text.
    struct Step {
        const char* name;
        QString comment;
        QString analysed;
        bool grows;
    } steps[] = {
        {"two records, longer", QStringLiteral("a much longer comment than before"), QString(600, 'x'), true},
        {"shorter again", QStringLiteral("short"), QStringLiteral("y"), false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<CPLClickInfo> record = makeRecord(QStringLiteral("K2"), s.comment);
        CPLClickInfo analysed;
        auto* section = new CPLSection(QStringLiteral("Analysis"), QString());
        section->addKeyValue(QStringLiteral("Text"), s.analysed);
        analysed.addSection(section);
        const qint64 before = QFileInfo(path).size();
        // The same importer does both updates, so after the first one it has to go on with the
        // positions of the file it has just written.
        ASSERT_EQ(importer.updateAnalyzeClickInfo(record.get(), &analysed), HXS_NO_PROBLEM);
        const qint64 after = QFileInfo(path).size();
        if (s.grows)
            EXPECT_GT(after, before);
        else
            EXPECT_EQ(after, before);

        // Pixel data and header are left as they were.
        const QByteArray bytes = hxtest::readFile(path);
        EXPECT_EQ(bytes.left(int(recordPos)), original.left(int(recordPos)));

        // A new importer has to take everything from the file, so nothing that the writing
        // importer still holds in memory can hide a wrong rewrite.
        CDicomImporter reread(path);
        ASSERT_TRUE(reread.isDicom(true));
        QByteArray clickText(reread.getClickInfoSize(), '\0');
        ASSERT_EQ(reread.getClickInfo(clickText.data()), HXS_NO_PROBLEM);
        EXPECT_EQ(clickText, record->getClickInfoData());
        QByteArray analysedText(reread.getAnalyzeInfoSize(), '\0');
        ASSERT_EQ(reread.getAnalyzeInfo(analysedText.data()), HXS_NO_PROBLEM);
        // The whole analysed record and nothing else: no padding, delimiter or blank turns into text.
        EXPECT_EQ(analysedText, analysed.getClickInfoData());
        CPLClickInfo parsed;
        ASSERT_EQ(parsed.loadClickInfoDcm(analysedText.data(), analysedText.size()), HXS_NO_PROBLEM);
        QString text;
        EXPECT_EQ(parsed.getValue(QStringLiteral("Analysis"), QStringLiteral("Text"), &text), HXS_NO_PROBLEM);
        EXPECT_EQ(text, s.analysed);
        CILImage frame;
        // Index 2 is the last frame, the one closest to the records that were rewritten behind the
        // pixel data.
        ASSERT_TRUE(reread.readPixelInfo(&frame, HXS_IMAGE_LUMINESCENT, 2, true));
        EXPECT_EQ(pixelsOf(frame), framePixels(2));
    }

    // A file changed behind the importer's back is not written into.
    const QByteArray current = hxtest::readFile(path);
    QByteArray moved = current;
    // One byte at the start of the records element is changed and the file keeps its length, so a
    // look at the size alone would not notice. The update must give HXS_CORRUPT_FILE and leave the
    // bytes as they are.
    moved[int(recordPos)] = 'Z';
    hxtest::writeFile(path, moved);
    std::unique_ptr<CPLClickInfo> record = makeRecord(QStringLiteral("K2"), QStringLiteral("again"));
    CPLClickInfo analysed;
    EXPECT_EQ(importer.updateAnalyzeClickInfo(record.get(), &analysed), HXS_CORRUPT_FILE);
    EXPECT_EQ(hxtest::readFile(path), moved);
}

TEST(DicomImporter, DamagedFiles_GiveAnErrorStatusAndReadNothing)
{
    QTemporaryDir dir;
    const QByteArray good = hxtest::readFile(writeKineticFile(dir.filePath("good.dcm"), QStringLiteral("G1")));
    // The intact file supplies the offsets for the damage below, so the cases follow the layout
    // instead of relying on fixed positions.
    CDicomImporter probe(dir.filePath("good.dcm"));
    ASSERT_TRUE(probe.isDicom(true));
    const int pixelStart = int(probe.getFirstPixelOffset());
    const int recordPos = int(probe.getRecordElementPosition());
    const int delimiterPos = int(probe.getDelimiterPosition());

    // The fixed seed gives the same garbage on each run, so a failing case can be repeated.
    std::mt19937 random(5);
    QByteArray garbage(4096, '\0');
    for (char& c : garbage)
        c = char(random() & 0xFF);
    QByteArray notUT = good;
    // An explicit DICOM element starts with a tag of 4 bytes, followed by the two letters of its
    // value representation. Offsets 4 and 5 therefore turn UT into OB and leave the tag and the
    // length alone.
    notUT[recordPos + 4] = 'O';
    notUT[recordPos + 5] = 'B';
    QByteArray noDelimiter = good;
    noDelimiter[delimiterPos] = 0;

    // The second case keeps 5 x 3 x 2 + 7 = 37 bytes of pixel data: frame 0 is whole and frame 1
    // breaks off after 7 bytes. The garbage behind 128 zero bytes and DICM has the proper start of
    // a DICOM file, so it has to be refused by what follows.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated in the header", good.left(200)},
        {"shrunken inside the frames", good.left(pixelStart + kWidth * kHeight * 2 + 7)},
        {"frames without records", good.left(recordPos)},
        {"records cut inside the acquisition record", good.left(recordPos + 20)},
        {"records element of another kind", notUT},
        {"records without their delimiter", noDelimiter},
        {"garbage", garbage},
        {"garbage behind a preamble", QByteArray(128, '\0') + "DICM" + garbage},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("damaged.dcm");
        hxtest::writeFile(path, c.bytes);
        CDicomImporter importer(path);
        EXPECT_NE(importer.loadDicomInfo(path), 0);
        EXPECT_FALSE(importer.isDicom(true));
        EXPECT_TRUE(importer.getClickNumber().isNull());
        EXPECT_EQ(importer.getClickInfoSize(), 0);
        EXPECT_EQ(importer.getAnalyzeInfoSize(), 0);
        // With a record size of 0 there is no right length for this buffer. Eight bytes are enough
        // because the call has to fail without copying a record.
        char buffer[8] = {};
        EXPECT_NE(importer.getClickInfo(buffer), HXS_NO_PROBLEM);
        CILImage image;
        EXPECT_FALSE(importer.readPixelInfo(&image, HXS_IMAGE_LUMINESCENT, 0, true));
        EXPECT_FALSE(image.hasData());
        std::unique_ptr<CPLClickInfo> record = makeRecord(QStringLiteral("G1"), QStringLiteral("x"));
        // The update is tried on a file that did not load. It has to report an error, and the
        // comparison after it shows that not a byte of the damaged file was changed.
        EXPECT_NE(importer.updateAnalyzeClickInfo(record.get(), record.get()), HXS_NO_PROBLEM);
        EXPECT_EQ(hxtest::readFile(path), c.bytes);
    }
}
