// A volume data viewer on volumes written by the tests, in a real event loop with its view drawn
// under the X server: which road a DICOM file takes, frames across the files of a series, pixel
// spacing, the header page, TIFF volumes, playback and the refusals with their log entries.

#include "viewer/CDicomView.h"
#include "viewer/CDicomViewer.h"

#include "CorrectionTestSupport.h"
#include "DicomViewTestSupport.h"

#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxdicom/writer/CDcmtkWriter.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace viewtest;

namespace {

class DicomViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::quietDcmtk();
        ASSERT_TRUE(m_dir.isValid());
    }

    std::unique_ptr<CDicomViewer> load(const QStringList& files, int nExpected = 0)
    {
        auto viewer = std::make_unique<CDicomViewer>();
        EXPECT_EQ(viewer->initWithData(files), nExpected) << files.join(' ').toStdString();
        return viewer;
    }

    /// Shows frame \a nFrame through the frame controls, as the slider and the spin box do.
    static void showFrame(CDicomViewer& viewer, int nFrame) { viewer.getSliderSpinCombo()->setIntValue(nFrame); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    corrtest::LogCapture m_log;
};

/// The mean grey of the left and the right half of the view's picture where the image is drawn
/// (the middle row band).
struct Halves {
    double dLeft = 0, dRight = 0;
};

Halves halvesOf(CDicomView* pView)
{
    const QImage picture = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    Halves h;
    // The image is fitted and centred: compare the two halves of the brightest row band around
    // the middle, where it is drawn whatever the margins.
    const int y = picture.height() / 2;
    double sum[2] = {0, 0};
    int n[2] = {0, 0};
    for (int x = 0; x < picture.width(); ++x) {
        const int g = qGray(picture.pixel(x, y));
        const int side = x < picture.width() / 2 ? 0 : 1;
        sum[side] += g;
        ++n[side];
    }
    h.dLeft = sum[0] / std::max(1, n[0]);
    h.dRight = sum[1] / std::max(1, n[1]);
    return h;
}

} // namespace

TEST_F(DicomViewer, InitWithData_VersionNames_OwnFilesTakeTheReaderRoadOthersTheImageRoad)
{
    const struct {
        const char* version;
        bool imageRoad;
    } cases[] = {{"HXS3D_2.1", false}, {"Helvix 1", false}, {"HELVIX", true}, {"", true}};
    int i = 0;
    for (const auto& c : cases) {
        fixtures::DcmtkImage image;
        image.rows = kRows;
        image.columns = kColumns;
        image.frames = 2;
        image.versionName = c.version;
        for (int f = 0; f < 2; ++f)
            for (int r = 0; r < kRows; ++r)
                for (int col = 0; col < kColumns; ++col)
                    image.values.push_back(frameValue(f, col));
        const QString file = path(QStringLiteral("v%1.dcm").arg(i++));
        fixtures::writeDcmtkImage(file, image);
        const auto viewer = load({file});
        EXPECT_EQ(viewer->isImageRoad(), c.imageRoad) << c.version;
        EXPECT_EQ(viewer->getFrameCount(), 2) << c.version;
        EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(0)) << c.version;
        showFrame(*viewer, 2);
        EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(1)) << c.version;
    }
}

TEST_F(DicomViewer, OnFrameChanged_SeriesOfThreeTwoAndFourFrames_FramesFollowAcrossTheFiles)
{
    for (const bool bOwn : {true, false}) {
        const QString folder = path(bOwn ? "own" : "other");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QStringList files = writeSeries(folder, "slice", {3, 2, 4}, bOwn);
        // Given in reverse: the viewer sorts them.
        const auto viewer = load({files.at(2), files.at(0), files.at(1)});
        EXPECT_EQ(viewer->isImageRoad(), !bOwn);
        EXPECT_EQ(viewer->getFrameCount(), 9);
        EXPECT_EQ(viewer->getFileList(), files);
        if (bOwn) {
            EXPECT_EQ(viewer->getFrameEndList(), QList<int>({3, 5, 9}));
        }
        // Frame 4 is the second file's first, frame 9 the third file's last; then back to 1.
        for (const int nFrame : {4, 9, 5, 1, 6}) {
            showFrame(*viewer, nFrame);
            EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(nFrame - 1)) << bOwn << " frame " << nFrame;
        }
        EXPECT_DOUBLE_EQ(viewer->getFrameSpinBox()->maximum(), 9.0);
        EXPECT_TRUE(viewer->m_pPreviewButton->isEnabled());
    }
}

TEST_F(DicomViewer, InitWithData_PixelSpacingAndHeader_SpacingInCentimetresAndEntriesListed)
{
    for (const bool bOwn : {true, false}) {
        const QString folder = path(bOwn ? "own" : "other");
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto viewer = load(writeSeries(folder, "s", {2}, bOwn));
        // The files say 0.5 mm between rows and 0.25 mm between columns.
        EXPECT_FLOAT_EQ(viewer->getDicomImageView()->getPixelSpacingX(), 0.05f) << bOwn;
        EXPECT_FLOAT_EQ(viewer->getDicomImageView()->getPixelSpacingY(), 0.025f) << bOwn;
        EXPECT_EQ(viewer->getDicomImageView()->getScaleUnits(), HXS_SCALE_CM);

        // The information page lists every entry: key, dictionary name, value.
        const QTableWidget* table = viewer->m_pInfoTableView;
        QString rows, patient;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == "0028, 0010")
                rows = table->item(r, 1)->text() + "=" + table->item(r, 2)->text();
            if (table->item(r, 0)->text() == "0010, 0010")
                patient = table->item(r, 2)->text();
        }
        EXPECT_EQ(rows, "Rows=20") << bOwn;
        EXPECT_EQ(patient, "Doe^Jane") << bOwn;
        EXPECT_EQ(viewer->m_pViewerStackedWidget->currentWidget(), viewer->m_pDicomView);
        viewer->m_pInfoButton->click();
        EXPECT_EQ(viewer->m_pViewerStackedWidget->currentWidget(), viewer->m_pInfoView);
        viewer->m_pInfoButton->click();
        EXPECT_EQ(viewer->m_pViewerStackedWidget->currentWidget(), viewer->m_pDicomView);
    }
}

TEST_F(DicomViewer, InitWithData_OwnEightBitExport_PixelTypeOneAndSingleFrameControlsOff)
{
    CDcmtkWriter writer;
    writer.setImplementationVersion("1.0");
    writer.setPixelSpacing(0.5, 0.5);
    ASSERT_EQ(writer.generateDicomFile(1, kRows, kColumns, 1), 0);
    std::vector<char> frame(size_t(kRows) * kColumns, char(77));
    ASSERT_EQ(writer.addFrameToDICOM(frame.data()), 0);
    const QString file = path("dcm-20240305090703-000.dcm");
    ASSERT_EQ(writer.saveDicomFileAs(file), 0);

    const auto viewer = load({file});
    EXPECT_FALSE(viewer->isImageRoad());
    ASSERT_NE(viewer->getCurrentImage(), nullptr);
    EXPECT_EQ(viewer->getCurrentImage()->getDataType(), HXSDataTypes(1));
    EXPECT_EQ(firstPixel(viewer->getCurrentImage()), 77);
    EXPECT_EQ(viewer->getFrameCount(), 1);
    EXPECT_FALSE(viewer->m_pFrameSlider->isEnabled());
    EXPECT_FALSE(viewer->getFrameSpinBox()->isEnabled());
    EXPECT_FALSE(viewer->m_pPreviewButton->isEnabled());
}

TEST_F(DicomViewer, InitWithData_TiffVolumes_PagesOrFilesAreTheFrames)
{
    const QString multi = path("pages.tif");
    writeTiff(multi, 3);
    auto viewer = load({multi});
    EXPECT_TRUE(viewer->isTIFF());
    EXPECT_EQ(viewer->getFrameCount(), 3);
    showFrame(*viewer, 3);
    EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(2));
    EXPECT_FLOAT_EQ(viewer->getDicomImageView()->getPixelSpacingX(), 1.0f);
    EXPECT_EQ(viewer->m_pInfoTableView->rowCount(), 0);

    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << path(QStringLiteral("t_%1.tif").arg(i));
        writeTiff(files.last(), 1, i);
    }
    // A file in the set that is no TIFF is dropped from it.
    QFile junk(path("t_9.tif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    viewer = load({files.at(1), junk.fileName(), files.at(0), files.at(2)});
    EXPECT_EQ(viewer->getFrameCount(), 3);
    EXPECT_EQ(viewer->getFileList(), files);
    showFrame(*viewer, 2);
    EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(1));

    // A file of the set deleted while the viewer is open: the frame shown stays, playback stops.
    ASSERT_TRUE(QFile::remove(files.at(2)));
    viewer->m_pPreviewButton->setChecked(true);
    viewer->onPreviewClicked();
    ASSERT_TRUE(viewer->isPlaying());
    showFrame(*viewer, 3);
    EXPECT_FALSE(viewer->isPlaying());
    EXPECT_FALSE(viewer->m_pPreviewButton->isChecked());
    EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(1));
    EXPECT_TRUE(m_log.contains("Unable to locate TIFF file on disk.", 3));
}

TEST_F(DicomViewer, InitWithData_UnsuitableFiles_RefusedWithTheirStatusAndLogEntry)
{
    const QString colour = path("colour.tif");
    writeTiff(colour, 1, 0, true);
    const QString garbage = path("garbage.dcm");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(128, '\0') + "DICM" + QByteArray(40, '\x7f'));
    }
    const QString truncated = path("truncated.dcm");
    {
        const QStringList own = writeSeries(m_dir.path(), "whole", {3}, false);
        QFile f(own.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QFile t(truncated);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(bytes.left(bytes.size() - 700));
    }
    const struct {
        QString file;
        int status;
        const char* log;
    } cases[] = {
        {path("missing.dcm"), 65, nullptr},
        {colour, 30, "TIFF file not compatible. Application supports only grayscale TIFF Images."},
        {garbage, 30, nullptr},
        {truncated, 30, nullptr},
    };
    for (const auto& c : cases) {
        m_log.clear();
        const auto viewer = load({c.file}, c.status);
        EXPECT_EQ(viewer->getCurrentImage(), nullptr) << c.file.toStdString();
        if (c.log) {
            EXPECT_TRUE(m_log.contains(c.log, 3)) << c.file.toStdString();
        }
    }

    // An own file that is not grey.
    fixtures::DcmtkImage image;
    image.versionName = "HXS3D_1";
    image.values.assign(size_t(image.rows) * image.columns, 5);
    const QString own = path("own.dcm");
    fixtures::writeDcmtkImage(own, image);
    {
        // The interpretation is rewritten in place: same length, another kind.
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int at = bytes.indexOf("MONOCHROME2");
        ASSERT_GE(at, 0);
        bytes.replace(at, 11, "PALETTECOLO");
        f.seek(0);
        f.write(bytes);
    }
    m_log.clear();
    load({own}, 30);
    EXPECT_TRUE(m_log.contains("DICOM file not compatible. Application supports only Monochrome1 and Monochrome2 type "
                               "DICOM photometric interpretation.",
                               3));

    // Raw volumes are recognised by name and nothing is loaded.
    QFile raw(path("body.vox.dcm"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("raw bytes");
    raw.close();
    const auto viewer = load({raw.fileName()}, 0);
    EXPECT_TRUE(viewer->isRAW());
    EXPECT_EQ(viewer->getCurrentImage(), nullptr);
    EXPECT_EQ(viewer->getFrameCount(), 0);
}

TEST_F(DicomViewer, Playback_FromTheLastFrame_RestartsAtOneAndStopsAtTheEnd)
{
    const auto viewer = load(writeSeries(m_dir.path(), "p", {4}, false));
    showFrame(*viewer, 4);
    viewer->m_pPreviewButton->click();
    EXPECT_TRUE(viewer->isPlaying());
    EXPECT_LE(viewer->getFrameSpinBox()->value(), 2.0) << "play on the last frame starts again at the first";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->isPlaying(); }, 5000));
    EXPECT_DOUBLE_EQ(viewer->getFrameSpinBox()->value(), 4.0);
    EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(3));
    EXPECT_FALSE(viewer->m_pPreviewButton->isChecked());

    // A tab change stops a running preview.
    showFrame(*viewer, 1);
    viewer->m_pPreviewButton->click();
    ASSERT_TRUE(viewer->isPlaying());
    viewer->currentDicomViewerChanged(3);
    EXPECT_FALSE(viewer->isPlaying());
}

TEST_F(DicomViewer, CDicomView_FramesShown_GrabShowsEachFramesGreyLevels)
{
    const auto viewer = load(writeSeries(m_dir.path(), "g", {2}, false));
    viewer->resize(500, 400);
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    QTest::qWait(50);
    // Frame 1 is bright on the right, frame 2 on the left.
    const Halves first = halvesOf(viewer->getDicomImageView());
    EXPECT_GT(first.dRight, first.dLeft + 40) << first.dLeft << " " << first.dRight;
    showFrame(*viewer, 2);
    QTest::qWait(50);
    const Halves second = halvesOf(viewer->getDicomImageView());
    EXPECT_GT(second.dLeft, second.dRight + 40) << second.dLeft << " " << second.dRight;
}

TEST_F(DicomViewer, CDicomView_DragEvents_FilesNotTakenAndOnlyColoursAccepted)
{
    const QStringList files = writeSeries(m_dir.path(), "d", {1, 1}, false);
    const auto viewer = load(files);
    CDicomView* view = viewer->getDicomImageView();
    view->setDicomUrl(files);
    EXPECT_EQ(view->getDicomUrl(), files);

    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(files.first())});
    QDragEnterEvent enterUrls(QPoint(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enterUrls);
    EXPECT_FALSE(enterUrls.isAccepted()) << "file URLs go to the window around the view";

    QMimeData colour;
    colour.setColorData(QColor(Qt::red));
    QDragEnterEvent enterColour(QPoint(5, 5), Qt::CopyAction, &colour, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enterColour);
    EXPECT_TRUE(enterColour.isAccepted());

    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_FALSE(drop.isAccepted());

    // A plain left press starts a drag; another button goes to the view's own handling.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(view->pressStartsDrag(&press));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(view->pressStartsDrag(&right));
}

// Playback over a volume one of whose frames goes wrong while the viewer is open: its file is
// deleted, or overwritten with bytes that are no image. Playback stops at that frame, the picture
// of the last good frame stays in the image and on screen, and a deleted file is named in the log
// with the text of its kind; a damaged one that is still there logs no "Unable to locate" line.
TEST_F(DicomViewer, Playback_FrameFileGoneOrDamaged_StopsThereAndKeepsTheFrameShown)
{
    enum class Kind { TiffSet, TiffPages, OtherSeries, OwnSeries };
    enum class Fault { Gone, Damaged };
    struct Case {
        const char* what;
        Kind kind;
        Fault fault;
        int nStop;          ///< the frame at which playback stops
        const char* logged; ///< the log line of a deleted file
    };
    const Case cases[] = {
        {"TIFF set, file deleted", Kind::TiffSet, Fault::Gone, 3, "Unable to locate TIFF file on disk."},
        {"TIFF set, file damaged", Kind::TiffSet, Fault::Damaged, 3, "Unable to locate TIFF file on disk."},
        {"TIFF pages, file deleted", Kind::TiffPages, Fault::Gone, 2, "Unable to locate TIFF file on disk."},
        {"TIFF pages, file damaged", Kind::TiffPages, Fault::Damaged, 2, "Unable to locate TIFF file on disk."},
        {"outside series, later file deleted", Kind::OtherSeries, Fault::Gone, 3, "Unable to locate DICOM file on disk."},
        {"outside series, later file damaged", Kind::OtherSeries, Fault::Damaged, 3, "Unable to locate DICOM file on disk."},
        {"own series, later file deleted", Kind::OwnSeries, Fault::Gone, 3, "Unable to locate DICOM file on disk."},
        {"own series, later file damaged", Kind::OwnSeries, Fault::Damaged, 3, "Unable to locate DICOM file on disk."},
    };
    int nRow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path(QStringLiteral("row%1").arg(nRow++));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList files;
        switch (c.kind) {
        case Kind::TiffSet:
            for (int i = 0; i < 4; ++i) {
                files << folder + QStringLiteral("/t_%1.tif").arg(i);
                writeTiff(files.last(), 1, i);
            }
            break;
        case Kind::TiffPages:
            files << folder + QStringLiteral("/pages.tif");
            writeTiff(files.last(), 3);
            break;
        case Kind::OtherSeries:
        case Kind::OwnSeries:
            files = writeSeries(folder, "s", {1, 1, 1, 1}, c.kind == Kind::OwnSeries);
            break;
        }
        const auto viewer = load(files);
        ASSERT_EQ(viewer->getFrameCount(), c.kind == Kind::TiffPages ? 3 : 4);
        EXPECT_EQ(viewer->isImageRoad(), c.kind == Kind::OtherSeries);
        viewer->resize(500, 400);
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        m_log.clear();

        // The third frame's file; a later frame follows it, so playback would not end there by itself.
        const QString target = files.value(2, files.first());
        if (c.fault == Fault::Gone) {
            ASSERT_TRUE(QFile::remove(target));
        } else {
            QFile damaged(target);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(QByteArray(4096, 'x'));
        }
        viewer->m_pPreviewButton->click();
        ASSERT_TRUE(viewer->isPlaying());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->isPlaying(); }, 10000));
        EXPECT_FALSE(viewer->m_pPreviewButton->isChecked());
        EXPECT_DOUBLE_EQ(viewer->getFrameSpinBox()->value(), double(c.nStop));
        // The last good frame stays: frame g is bright on the right for even g, on the left for odd.
        const int nKept = c.nStop - 2;
        EXPECT_EQ(firstPixel(viewer->getCurrentImage()), firstValue(nKept));
        const Halves shown = halvesOf(viewer->getDicomImageView());
        if (nKept % 2 == 0) {
            EXPECT_GT(shown.dRight, shown.dLeft + 40) << shown.dLeft << " " << shown.dRight;
        } else {
            EXPECT_GT(shown.dLeft, shown.dRight + 40) << shown.dLeft << " " << shown.dRight;
        }
        EXPECT_EQ(m_log.count(QString::fromUtf8(c.logged), 3), c.fault == Fault::Gone ? 1 : 0);
    }
}
