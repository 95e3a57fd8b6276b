// The dataset DICOM file end to end: a generated click exported, read back by the importer, by
// DCMTK as an independent reader and as a dataset; kinetic files loaded as kinetic datasets.

#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/oflog/oflog.h"

#include "ImageListTestSupport.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/dataset/HXSDicomImporter.h"

#include "hxdicom/common/DicomTagNames.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

using namespace imagelisttest;

namespace {

// The looked-up tag name is thrown away: the call is made so that DCMTK's dictionary is loaded
// before a test reads with it. Log messages below the fatal level are then suppressed.
void quietDcmtk()
{
    hxdicom::tagName(0x0008, 0x0060);
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
}

// Sections of a record by key, with their entries, for comparing records read back.
QMap<QString, QString> sectionsOf(CPLClickInfo* record)
{
    // Each section becomes one text, "name|keys|values", so a whole record compares as a map. The
    // map is sorted by section key, which leaves the order of sections out of the comparison, and
    // of two sections with the same key the later one replaces the earlier.
    QMap<QString, QString> out;
    int count = 0;
    record->getSectionCount(&count);
    for (int i = 0; i < count; ++i) {
        CPLSection* section = (*record)[i];
        QString key, name, text;
        section->getSectionKey(&key);
        section->getSectionName(&name, true);
        QStringList keys, values;
        section->getKeyList(&keys);
        section->getRawValueList(&values);
        out.insert(key, name + "|" + keys.join(",") + "|" + values.join(","));
    }
    return out;
}

} // namespace

// The frames of the file share one size, the greatest height and the greatest width taken
// separately over the images. In the second case the 11 rows come from the 9 x 11 X-ray image and
// the 10 columns from the 10 x 8 photograph, so no single image has the frame's size.
TEST(DicomDatasetFile, ExportThenImport_SameRecordsAndPixels)
{
    quietDcmtk();
    struct Case {
        const char* name;
        std::vector<ImageSpec> images;
        int rows, columns;
    } cases[] = {
        {"photograph larger than the luminescent image",
         {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 16, 12, 100}, {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 8, 6, 3000}},
         12, 16},
        {"four kinds with an X-ray image",
         {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 10, 8, 100},
          {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 5, 4, 3000},
          {HXS_IMAGE_DARKCHARGE, "darkcharge.TIF", 5, 4, 600},
          {HXS_IMAGE_XRAY, "xray.TIF", 9, 11, 9000, {{"Reuse Image from ClickNumber", "none"}}}},
         11, 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The counter gives each case its own click number, which also names the exported file:
        // DCMRT0.dcm, then DCMRT1.dcm.
        const QString click = QStringLiteral("DCMRT%1").arg(n++);
        std::unique_ptr<CHXSDataset> dataset = loadDataset(writeClick(dir.filePath("click"), click, c.images));
        ASSERT_TRUE(dataset);
        // The record's bytes and sections are copied here because the dataset is closed further
        // down, before the reloaded one is compared with them.
        const QByteArray clickInfo = dataset->getClickInfo()->getClickInfoData();
        const QMap<QString, QString> sections = sectionsOf(dataset->getClickInfo());
        const QString out = dir.filePath("export") + QLatin1Char('/');
        QDir().mkpath(out);
        ASSERT_EQ(dataset->exportDICOM(out), HXS_NO_PROBLEM);
        const QString file = out + click + ".dcm";
        ASSERT_TRUE(QFileInfo(file).isFile());
        EXPECT_EQ(entries(out), QStringList({click + ".dcm"}));

        // The importer finds the records and every kind at its frame, in ascending kind order.
        {
            CDicomImporter importer(file);
            ASSERT_TRUE(importer.isDicom(true));
            EXPECT_EQ(importer.getTotalFrames(), int(c.images.size()));
            EXPECT_EQ(importer.getRows(), c.rows);
            EXPECT_EQ(importer.getColumns(), c.columns);
            EXPECT_EQ(importer.getClickNumber(), click);
            // getClickInfo gets a bare pointer without a length, so the buffer must already have
            // the size reported by getClickInfoSize.
            QByteArray text(importer.getClickInfoSize(), '\0');
            ASSERT_EQ(importer.getClickInfo(text.data()), HXS_NO_PROBLEM);
            EXPECT_EQ(text, clickInfo);
            // The cases list their images in no particular kind order, so a sorted copy is made
            // whose index is the frame number.
            std::vector<ImageSpec> byKind = c.images;
            std::sort(byKind.begin(), byKind.end(), [](const ImageSpec& a, const ImageSpec& b) { return a.type < b.type; });
            for (size_t frame = 0; frame < byKind.size(); ++frame) {
                const ImageSpec& spec = byKind[frame];
                CILImage image;
                ASSERT_TRUE(importer.readPixelInfo(&image, spec.type, frame, false)) << "kind " << spec.type;
                // An image smaller than the frame has to come back in its own size: the 8 x 6
                // luminescent image of the first case sits in a frame of 16 x 12, and the padding
                // must not show up in its pixels.
                EXPECT_EQ(pixelsOf(&image), patternPixels(spec.width, spec.height, spec.base)) << "kind " << spec.type;
            }
            EXPECT_NEAR(importer.getPixelSpacing().first, 1.0, 1e-9);
        }

        // The header describes the photograph, then the X-ray image, then the others; the pixel
        // spacing text has an even length.
        const QByteArray bytes = hxtest::readFile(file);
        // The first case has no X-ray image. Without this condition indexOf would return -1 for
        // it, and the comparison would pass without proving anything.
        if (bytes.contains("x-ray image")) {
            EXPECT_LT(bytes.indexOf("x-ray image"), bytes.indexOf("luminescent image"));
        }
        // These are the bytes of tag (0028,0030) in little endian order followed by its type, DS.
        // The length 6 is given because the text holds zero bytes, and the literal is split
        // because the D would otherwise be read as another digit of the hex escape before it.
        const int spacing = bytes.indexOf(QByteArray("\x28\x00\x30\x00" "DS", 6));
        ASSERT_GT(spacing, 0);
        // The two bytes after the type hold the length, low byte first, and the value starts at
        // offset 8. Two numbers of 8 characters and the backslash make 17, so one space is added
        // to reach the even length 18.
        const int spacingLength = uchar(bytes[spacing + 6]) | (uchar(bytes[spacing + 7]) << 8);
        EXPECT_EQ(spacingLength % 2, 0);
        EXPECT_EQ(bytes.mid(spacing + 8, spacingLength), QByteArray("1.000000\\1.000000 "));

        // DCMTK reads the file on its own.
        DcmFileFormat dcm;
        ASSERT_TRUE(dcm.loadFile(QFile::encodeName(file).constData()).good());
        Uint16 rows = 0, columns = 0;
        Sint32 frames = 0;
        EXPECT_TRUE(dcm.getDataset()->findAndGetUint16(DCM_Rows, rows).good());
        EXPECT_TRUE(dcm.getDataset()->findAndGetUint16(DCM_Columns, columns).good());
        EXPECT_TRUE(dcm.getDataset()->findAndGetSint32(DCM_NumberOfFrames, frames).good());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(frames, int(c.images.size()));
        DcmElement* pixels = nullptr;
        ASSERT_TRUE(dcm.getDataset()->findAndGetElement(DCM_PixelData, pixels).good());
        // Two bytes per pixel over the common frame size: 12 x 16 x 2 x 2 frames = 768 bytes in
        // the first case, 11 x 10 x 2 x 4 frames = 880 in the second.
        EXPECT_EQ(pixels->getLength(), Uint32(c.rows * c.columns * 2 * int(c.images.size())));

        // Loaded as a dataset (the first one closed, so nothing is shared), the same records and
        // images come back.
        dataset.reset();
        // Starting from an error value makes a load that never sets the status fail the assertion.
        ESTATUS status = HXS_UNKNOWN_ERROR;
        std::unique_ptr<CHXSDataset> reloaded = loadDataset(file, &status);
        ASSERT_EQ(status, HXS_NO_PROBLEM);
        EXPECT_EQ(reloaded->getClickNumber(), click);
        const QMap<QString, QString> reloadedSections = sectionsOf(reloaded->getClickInfo());
        // The comparison runs over the original's sections, so sections added by the reload are
        // accepted. A lost section gives an empty text, which cannot equal an original entry
        // because each of those holds at least the two separators.
        for (auto it = sections.begin(); it != sections.end(); ++it)
            EXPECT_EQ(reloadedSections.value(it.key()), it.value()) << it.key().toStdString();
        for (const ImageSpec& spec : c.images) {
            // If the reloaded dataset keeps an original of this kind, that one is compared;
            // otherwise the image is taken from the dataset itself.
            CHXSImageDetails* backup = reloaded->getOriginalImageList()->getImage(spec.type);
            const CILImage* image = backup ? backup->getImage() : imageOf(reloaded.get(), spec.type);
            EXPECT_EQ(pixelsOf(image), patternPixels(spec.width, spec.height, spec.base)) << "kind " << spec.type;
        }
    }
}

namespace {

/// Writes a kinetic file of four frames as the image window does, with its record appended.
void writeKineticFile(const QString& file, int width, int height)
{
    {
        // The inner block ends the exporter's life before the function returns, so the callers
        // open the file after its writer is gone. A failed ASSERT leaves just this helper, not the
        // test that called it.
        CDicomExporter exporter;
        ASSERT_EQ(exporter.initDicomFile(file, true, width, height, 0, 2), 0);
        for (int frame = 0; frame < 4; ++frame) {
            // The base value tells the frames apart: frames 0 to 3 start from 1000, 2000, 3000 and
            // 4000, so the pixels read back show which frame they came from.
            CILImage image = patternImage(width, height, 1000 * (frame + 1));
            ASSERT_EQ(exporter.addFrameToDICOM(&image), 0);
        }
        CPLClickInfo record;
        auto* click = new CPLSection("ClickNumber", "KIN1");
        click->addKeyValue("ClickInfoType", "Kinetic");
        record.addSection(click);
        // The first two numbers differ on purpose from the frames the loader uses for these kinds,
        // 0 and 1, so that a loader following them would return the wrong pixels. The dark charge
        // image's 3 does count.
        for (const auto& image : {std::make_pair("luminescent image", "2"), std::make_pair("photographic image", "3"),
                                  std::make_pair("darkcharge image", "3")}) {
            auto* section = new CPLSection(image.first, QStringLiteral("image.TIF"));
            section->addKeyValue("Kinetic Frame", image.second);
            record.addSection(section);
        }
        record.setClickNumber("KIN1");
        // The record is saved after the last frame, since it is appended to the file behind the
        // pixel data.
        ASSERT_EQ(exporter.SaveClickInfo(&record), HXS_NO_PROBLEM);
    }
}

} // namespace

TEST(DicomDatasetFile, KineticFile_ReloadsAsKineticDataset)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("KIN1.dcm");
    const int width = 6, height = 4;
    writeKineticFile(file, width, height);
    ESTATUS status = HXS_UNKNOWN_ERROR;
    std::unique_ptr<CHXSDataset> dataset = loadDataset(file, &status);
    ASSERT_EQ(status, HXS_NO_PROBLEM);
    EXPECT_TRUE(dataset->IsKineticData());
    // The luminescent image is frame 0 and the photograph frame 1 whatever "Kinetic Frame" says;
    // other kinds take their "Kinetic Frame".
    EXPECT_EQ(pixelsOf(imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)), patternPixels(width, height, 1000));
    EXPECT_EQ(pixelsOf(imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)), patternPixels(width, height, 2000));
    // "Kinetic Frame" counts from 0, so 3 is the fourth frame, whose pattern starts from 4000.
    EXPECT_EQ(pixelsOf(imageOf(dataset.get(), HXS_IMAGE_DARKCHARGE)), patternPixels(width, height, 4000));
}

// Exporting a kinetic dataset copies its file; a copy that is cancelled or cannot be made leaves
// neither a partial file nor the folder made for it.
TEST(DicomDatasetFile, KineticExportThatFails_LeavesNoFolder)
{
    // The three ways a copy can go: it completes, the user closes the progress dialog, or the
    // source file has disappeared since the dataset was loaded.
    enum class Road { Copied, Cancelled, SourceGone };
    const struct {
        const char* name;
        Road road;
        ESTATUS status;
    } cases[] = {
        {"copied", Road::Copied, HXS_NO_PROBLEM},
        {"cancelled", Road::Cancelled, HXS_ABORTED_BY_USER},
        {"source gone", Road::SourceGone, HXS_WRITE_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("KIN1.dcm");
        writeKineticFile(file, 6, 4);
        // Opened as File > Open does with a DICOM file.
        auto dataset = std::make_unique<CHXSDataset>();
        // The type is set before the load, while the dataset is still empty.
        dataset->setDatasetType(HXS_DATASET_DICOM);
        ASSERT_EQ(dataset->loadDataset(file, nullptr, false, false), HXS_NO_PROBLEM);
        ASSERT_TRUE(dataset->IsKineticData());
        const QString out = dir.filePath("export/KIN1");
        ASSERT_TRUE(QDir().mkpath(out));
        // The file is removed after loading, when the dataset is already complete in memory. The
        // export still has to fail, because it copies the file and does not write it anew from the
        // loaded images.
        if (c.road == Road::SourceGone) {
            ASSERT_TRUE(QFile::remove(file));
        }
        // The user closes the progress dialog as soon as it shows.
        QTimer closer;
        int nClosed = 0;
        // With an interval of 0 the timer fires whenever the event loop runs, which happens inside
        // exportDICOM while its dialog is open. Matching the title keeps other windows open.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (pWidget->isVisible() && pWidget->windowTitle() == QStringLiteral("Exporting DICOM...")) {
                    pWidget->close();
                    ++nClosed;
                }
            }
        });
        if (c.road == Road::Cancelled)
            closer.start(0);
        EXPECT_EQ(dataset->exportDICOM(out + QLatin1Char('/')), c.status);
        closer.stop();
        if (c.road == Road::Cancelled) {
            // Proves that the dialog was really seen and closed. The timer may fire more than once
            // before the dialog disappears, so the count is not pinned to 1.
            EXPECT_GT(nClosed, 0);
        }
        if (c.status == HXS_NO_PROBLEM) {
            // Hidden entries are listed too, so a temporary file with a leading dot would be
            // noticed.
            EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("KIN1.dcm")});
        } else {
            // The folder for the click, export/KIN1, goes with the failed copy, while its parent
            // stays, even though one mkpath call made both.
            EXPECT_FALSE(QFileInfo::exists(out));
            EXPECT_TRUE(QFileInfo::exists(dir.filePath("export")));
        }
    }
}

// An export into a folder that already holds a file of the export's name: a read-only one (mode
// 0444, which counts also for root) is refused before anything is written and stays byte for byte
// with its mode (a click folder's dataset with the writer's failed open and its log line, a kinetic
// copy with 7); a writable one is replaced by the export and keeps its mode.
TEST(DicomDatasetFile, ExportOverAnEarlierFile_ReadOnlyRefusedWritableKeepsItsMode)
{
    const QString strOpenError = QStringLiteral("Unable to access(save clickinfo) DICOM file: ");
    for (const bool bKinetic : {false, true}) {
        // Two different writable modes are tried, so a replacement that gave its file one fixed
        // mode could not pass both.
        for (const int nMode : {0444, 0600, 0664}) {
            // The mode is printed in decimal in a failure message: 292 stands for 0444, 384 for
            // 0600 and 436 for 0664.
            SCOPED_TRACE(std::string(bKinetic ? "kinetic copy " : "click folder ") + std::to_string(nMode));
            QTemporaryDir dir;
            auto dataset = std::make_unique<CHXSDataset>();
            QString strClick;
            if (bKinetic) {
                const QString file = dir.filePath("KIN1.dcm");
                writeKineticFile(file, 6, 4);
                dataset->setDatasetType(HXS_DATASET_DICOM);
                ASSERT_EQ(dataset->loadDataset(file, nullptr, false, false), HXS_NO_PROBLEM);
                strClick = QStringLiteral("KIN1");
            } else {
                const QString record = writeClick(dir.filePath("click"), QStringLiteral("EXP1"),
                                                  {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 6, 100},
                                                   {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 8, 6, 2000}});
                ASSERT_EQ(dataset->loadDataset(record, nullptr, false, false), HXS_NO_PROBLEM);
                strClick = QStringLiteral("EXP1");
            }
            const QString out = dir.filePath("export") + QLatin1Char('/');
            ASSERT_TRUE(QDir().mkpath(out));
            const QString target = out + strClick + QStringLiteral(".dcm");
            // The old content is plain text, not DICOM, so a target left as it was could not pass
            // the reload at the end of the loop.
            hxtest::writeFile(target, "the earlier export");
            ASSERT_TRUE(hxtest::setFileMode(target, nMode));
            hxtest::PostedLogEntries log;
            const ESTATUS eStatus = dataset->exportDICOM(out);
            EXPECT_EQ(hxtest::fileMode(target), nMode);
            EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{strClick + QStringLiteral(".dcm")});
            if (nMode == 0444) {
                EXPECT_EQ(eStatus, bKinetic ? HXS_WRITE_FAILED : HXS_OPEN_FAILED);
                EXPECT_EQ(hxtest::readFile(target), QByteArray("the earlier export"));
                // One comparison covers both roads: the click folder export must log the failed
                // open, the kinetic copy must not.
                EXPECT_EQ(log.contains(strOpenError + target, 3), !bKinetic);
                // A refused target still holds the earlier text, so there is nothing to load back.
                continue;
            }
            ASSERT_EQ(eStatus, HXS_NO_PROBLEM);
            ESTATUS eLoaded = HXS_UNKNOWN_ERROR;
            std::unique_ptr<CHXSDataset> back = loadDataset(target, &eLoaded);
            EXPECT_EQ(eLoaded, HXS_NO_PROBLEM);
            EXPECT_FALSE(log.contains(strOpenError + target, 3));
        }
    }
}

TEST(DicomDatasetFile, DamagedExport_LoadFailsWithoutTouchingTheFile)
{
    QTemporaryDir dir;
    std::unique_ptr<CHXSDataset> dataset = loadDataset(writeClick(
        dir.filePath("click"), QStringLiteral("DCMBAD"),
        {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 8, 100}, {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 8, 8, 700}}));
    ASSERT_TRUE(dataset);
    const QString out = dir.filePath("export") + QLatin1Char('/');
    QDir().mkpath(out);
    ASSERT_EQ(dataset->exportDICOM(out), HXS_NO_PROBLEM);
    dataset.reset();
    const QByteArray good = hxtest::readFile(out + "DCMBAD.dcm");
    // The probe reads the intact export for the offsets at which the copies are cut. The damaged
    // bytes go to another file, so the export itself is not altered.
    CDicomImporter probe(out + "DCMBAD.dcm");
    ASSERT_TRUE(probe.isDicom(true));
    const int recordPos = int(probe.getRecordElementPosition());
    const int pixelStart = int(probe.getFirstPixelOffset());

    // The cuts move through the file's layout. With 8 x 8 pixels of 2 bytes, the second case keeps
    // the whole first frame of 128 bytes and a single byte of the next. The third ends exactly
    // where the record element begins, and the fourth 40 bytes into it.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated header", good.left(300)},
        {"shrunken frames", good.left(pixelStart + 8 * 8 * 2 + 1)},
        {"records missing", good.left(recordPos)},
        {"records cut", good.left(recordPos + 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("damaged.dcm");
        hxtest::writeFile(path, c.bytes);
        // Here the status starts as success, the reverse of the other tests, so a load that
        // returns nothing without reporting an error is caught.
        ESTATUS status = HXS_NO_PROBLEM;
        EXPECT_FALSE(loadDataset(path, &status));
        EXPECT_NE(status, HXS_NO_PROBLEM);
        EXPECT_EQ(hxtest::readFile(path), c.bytes);
    }
}

TEST(DicomDatasetFile, WriteDicomOverlay_LuminescentOverPhotographAsRgb)
{
    quietDcmtk();
    QTemporaryDir dir;
    std::unique_ptr<CHXSDataset> dataset = loadDataset(writeClick(
        dir.filePath("click"), QStringLiteral("OVLDCM"),
        {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 10, 7, 100}, {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 5, 3, 700}}));
    ASSERT_TRUE(dataset);
    const QString file = dir.filePath("OVLDCMOverlay.dcm");
    CDicomExporter exporter(file, false, 0, 0);
    ASSERT_EQ(exporter.writeDicomOverlay(dataset.get()), HXS_NO_PROBLEM);
    EXPECT_EQ(dataset->getColorTable(), HXS_CLUT_RAINBOW);

    DcmFileFormat dcm;
    ASSERT_TRUE(dcm.loadFile(QFile::encodeName(file).constData()).good());
    // The results of the lookups below are not checked; a missing tag leaves its zero, which then
    // fails the comparison.
    Uint16 rows = 0, columns = 0, samples = 0;
    dcm.getDataset()->findAndGetUint16(DCM_Rows, rows);
    dcm.getDataset()->findAndGetUint16(DCM_Columns, columns);
    dcm.getDataset()->findAndGetUint16(DCM_SamplesPerPixel, samples);
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(columns, 10);
    EXPECT_EQ(samples, 3);
    DcmElement* pixels = nullptr;
    ASSERT_TRUE(dcm.getDataset()->findAndGetElement(DCM_PixelData, pixels).good());
    // The overlay takes the photograph's 10 x 7 size, not the 5 x 3 of the luminescent image, with
    // one byte for each of the three colors: 210 bytes.
    EXPECT_EQ(pixels->getLength(), 7u * 10u * 3u);

    // Without a luminescent image there is nothing to lay over the photograph.
    std::unique_ptr<CHXSDataset> photoOnly = loadDataset(
        writeClick(dir.filePath("photo"), QStringLiteral("OVLDCM2"), {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 10, 7, 100}}));
    ASSERT_TRUE(photoOnly);
    CDicomExporter refused(dir.filePath("refused.dcm"), false, 0, 0);
    // The refusal has to come before the target is created, which the check for the file confirms.
    EXPECT_EQ(refused.writeDicomOverlay(photoOnly.get()), HXS_INVALID_IMAGE);
    EXPECT_FALSE(QFile::exists(dir.filePath("refused.dcm")));
}
