// The movie of a sequence: each member drawn by a temporary image window, six frames per member in
// click-number order, written through the real FFmpeg libraries and decoded back with libavcodec;
// the size choices, a refused suffix, cancelled settings and a target that cannot be written; and
// the picture of the window written as PNG and as DICOM.

#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "../MovieTestSupport.h"
#include "../SequenceFixture.h"
#include "WindowTestSupport.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <QImageReader>
#include <QPushButton>
#include <QTextBrowser>
#include <QTemporaryDir>

#include <cmath>

using namespace hxtest;

namespace {

struct DecodedMovie : movietest::DecodedMovie {
    double duration = 0.0;   ///< the frames decoded at the stream's frame rate
    QList<double> lumaMeans; ///< mean of the luma plane of every decoded frame, in order
};

DecodedMovie decodeMovie(const QString& path)
{
    DecodedMovie movie;
    static_cast<movietest::DecodedMovie&>(movie) = movietest::decodeMovie(path, [&movie](const AVFrame* pFrame) {
        double sum = 0.0;
        for (int y = 0; y < pFrame->height; ++y)
            for (int x = 0; x < pFrame->width; ++x)
                sum += pFrame->data[0][y * pFrame->linesize[0] + x];
        movie.lumaMeans.append(sum / (double(pFrame->width) * pFrame->height));
    });
    if (movie.videoStreams > 0)
        movie.duration = movie.lumaMeans.size() / (movie.frameRate > 0 ? movie.frameRate : 1.0);
    return movie;
}

/// Mean luma (BT.601, limited range) of a picture prepared as the movie prepares its frames.
double preparedLuma(const QImage& captured, QSize frame)
{
    QImage image = captured.convertToFormat(QImage::Format_RGB32);
    image = image.copy(0, 0, image.width() - 94, image.height()).scaled(frame, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += 16.0 + (65.481 * qRed(p) + 128.553 * qGreen(p) + 24.966 * qBlue(p)) / 255.0;
        }
    return sum / (double(image.width()) * image.height());
}

class SequenceMovie : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("MOVIE_SEQ");
        // Listed out of order; the luminescent levels differ, so each member's picture differs.
        const uint16_t levels[3] = {200, 4000, 12000};
        for (int i : {2, 0, 1}) {
            ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("M0%1").arg(i + 1));
            for (ClickImage& image : click.lstImages)
                if (image.eType == HXS_IMAGE_LUMINESCENT)
                    image.nBase = levels[i];
            spec.lstClicks.append(click);
        }
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec), &m_workspace), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        m_pWindow->getSequenceView()->resize(600, 400);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow));
        QObject::connect(m_pWindow, &CHXSSequenceWindow::signalCreateMovieSettingsDlg, m_pWindow,
                         [this](CHXSSequenceWindow* pWindow, CHXSSequenceDataset*) {
                             ++m_nSettingsAsked;
                             pWindow->m_iMovieSize = m_nSizeChoice;
                             pWindow->m_bMovieSettingsAccepted = m_bAccept;
                         });
    }
    void TearDown() override
    {
        m_pWindow->hide();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_dir;
    /// The workspace the window is made under, as the program's data windows are.
    QWidget m_workspace;
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    int m_nSizeChoice = 1;
    bool m_bAccept = true;
    int m_nSettingsAsked = 0;
};

} // namespace

TEST_F(SequenceMovie, Export_SixFramesPerMemberInClickOrder)
{
    // The pictures each member gives, in click-number order.
    QList<double> expected;
    for (const char* click : {"M01", "M02", "M03"})
        expected.append(preparedLuma(m_pWindow->getMovieExportImage(m_opened.pSequence->getDataset(QLatin1String(click)),
                                                                    QSize(560, 500)),
                                     QSize(512, 512)));
    ASSERT_GT(std::abs(expected[0] - expected[2]), 3.0) << "the members' pictures must differ for this test";

    const QString file = m_dir.path() + QStringLiteral("/spin.mp4");
    windowtest::ModalScript script;
    script.choose(file).press(QMessageBox::Ok);
    ASSERT_TRUE(m_pWindow->exportSpinMovie());
    EXPECT_EQ(script.unused(), 0);
    EXPECT_EQ(script.messages(), QStringList{QStringLiteral("Movie exported successfully..!")});
    EXPECT_TRUE(CHXSImageWindow::getDatasetExpWndMap()->isEmpty());
    EXPECT_FALSE(m_pWindow->isHidden());

    const DecodedMovie movie = decodeMovie(file);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.videoStreams, 1);
    EXPECT_EQ(movie.width, 512);
    EXPECT_EQ(movie.height, 512);
    EXPECT_DOUBLE_EQ(movie.frameRate, 25.0);
    ASSERT_EQ(movie.lumaMeans.size(), 18);
    EXPECT_NEAR(movie.duration, 0.72, 1e-9);
    for (int member = 0; member < 3; ++member)
        for (int repeat = 0; repeat < 6; ++repeat)
            EXPECT_NEAR(movie.lumaMeans[member * 6 + repeat], expected[member], 3.0)
                << "frame " << member * 6 + repeat;
}

// While the movie is made every data window of the workspace is out of reach; the settings
// dialog still answers, and the windows are back before the image-adjust check box is told.
TEST_F(SequenceMovie, Export_WorkspaceOutOfReachWhileItRuns)
{
    QWidget other(&m_workspace, Qt::Window);
    QList<bool> lstDuringSettings, lstAtEnd;
    QObject::connect(m_pWindow, &CHXSSequenceWindow::signalCreateMovieSettingsDlg, m_pWindow,
                     [&](CHXSSequenceWindow*, CHXSSequenceDataset*) {
                         lstDuringSettings << m_workspace.isEnabled() << other.isEnabled();
                     });
    QObject::connect(m_pWindow, &CHXSChildWindow::signalSetImageAdjustIndividualCheckBox, m_pWindow,
                     [&] { lstAtEnd << m_workspace.isEnabled() << m_pWindow->isEnabled(); });
    const QString file = m_dir.path() + QStringLiteral("/reach.mp4");
    windowtest::ModalScript script;
    script.choose(file).press(QMessageBox::Ok);
    ASSERT_TRUE(m_pWindow->exportSpinMovie());
    EXPECT_EQ(lstDuringSettings, (QList<bool>{false, false}));
    EXPECT_EQ(lstAtEnd, (QList<bool>{true, true}));
    EXPECT_TRUE(m_workspace.isEnabled());
    EXPECT_TRUE(other.isEnabled());
}

TEST_F(SequenceMovie, Export_SizeChoicesAndContainers)
{
    const struct {
        int choice;
        const char* suffix;
        int width;
        int height;
    } cases[] = {{0, "mov", 256, 256}, {2, "mpg", 1920, 1080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        m_nSizeChoice = c.choice;
        const QString file = m_dir.path() + QStringLiteral("/spin.") + QLatin1String(c.suffix);
        windowtest::ModalScript script;
        script.choose(file).press(QMessageBox::Ok);
        ASSERT_TRUE(m_pWindow->exportSpinMovie());
        const DecodedMovie movie = decodeMovie(file);
        EXPECT_EQ(movie.width, c.width);
        EXPECT_EQ(movie.height, c.height);
        EXPECT_EQ(movie.lumaMeans.size(), 18);
    }
}

TEST_F(SequenceMovie, Export_RefusalsWriteNoFile)
{
    // Settings cancelled: no file is asked for.
    m_bAccept = false;
    {
        windowtest::ModalScript script;
        EXPECT_FALSE(m_pWindow->exportSpinMovie());
        EXPECT_EQ(m_nSettingsAsked, 1);
    }
    EXPECT_TRUE(m_pWindow->getTabWidget()->isEnabled()) << "the controls come back";
    EXPECT_TRUE(m_workspace.isEnabled());
    m_bAccept = true;

    // An upper-case suffix is no movie type.
    const QString upper = m_dir.path() + QStringLiteral("/spin.MOV");
    {
        windowtest::ModalScript script;
        script.choose(upper);
        EXPECT_FALSE(m_pWindow->exportSpinMovie());
    }
    EXPECT_FALSE(QFileInfo::exists(upper));

    // A file dialog left with Cancel.
    {
        windowtest::ModalScript script;
        script.cancel();
        EXPECT_FALSE(m_pWindow->exportSpinMovie());
    }
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("spin*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(m_pWindow->getTabWidget()->isEnabled());
    EXPECT_TRUE(m_workspace.isEnabled());
}

TEST_F(SequenceMovie, PrintImage_WrittenAsPngAndAsDicom)
{
    const QImage picture = m_pWindow->getPrintImage(false);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), m_pWindow->getSequenceView()->size() * m_pWindow->getSequenceView()->devicePixelRatioF());

    QString png = m_dir.path() + QStringLiteral("/window.png");
    ASSERT_EQ(m_pWindow->exportActiveImage(png, false), HXS_NO_PROBLEM);
    QImageReader reader(png);
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(read.size(), picture.size());

    QString dicom = m_dir.path() + QStringLiteral("/window.DCM");
    ASSERT_EQ(m_pWindow->exportActiveImage(dicom, false), HXS_NO_PROBLEM);
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(QFile::encodeName(dicom).constData()).good());
    Uint16 rows = 0, columns = 0;
    file.getDataset()->findAndGetUint16(DCM_Rows, rows);
    file.getDataset()->findAndGetUint16(DCM_Columns, columns);
    EXPECT_EQ(int(rows), picture.height());
    EXPECT_EQ(int(columns), picture.width());

    // With the details shown, the information box and the label editor side by side sit on top of
    // the thumbnails' picture.
    auto* pInfo = m_pWindow->findChild<QPushButton*>(QStringLiteral("m_pInfoButton"));
    auto* pInfoBox = m_pWindow->findChild<QTextBrowser*>(QStringLiteral("m_pSeqInfoBox"));
    auto* pLabels = m_pWindow->findChild<QWidget*>(QStringLiteral("m_pSeqLabelEdit"));
    ASSERT_TRUE(pInfo && pInfoBox && pLabels);
    pInfo->setEnabled(true);
    pInfo->setChecked(true);
    QApplication::processEvents();
    const QImage detailed = m_pWindow->getPrintImage(false).convertToFormat(QImage::Format_RGB32);
    const QImage info = pInfoBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage labels = pLabels->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize view = m_pWindow->getSequenceView()->size() * m_pWindow->getSequenceView()->devicePixelRatioF();
    const int top = std::max(info.height(), labels.height());
    ASSERT_FALSE(info.isNull());
    EXPECT_EQ(detailed.width(), std::max(info.width() + labels.width(), view.width()));
    EXPECT_EQ(detailed.height(), top + view.height());
    EXPECT_EQ(detailed.copy(QRect(QPoint(0, 0), info.size())), info);
    EXPECT_EQ(detailed.copy(QRect(QPoint(info.width(), 0), labels.size())), labels);
    pInfo->setChecked(false);
}

TEST_F(SequenceMovie, PrintImage_CarriesTheTextDrawnOverTheThumbnails)
{
    // The thumbnails' labels and the text tags (colour scale values, unit) are painted over the
    // GL picture. The print picture and the PNG export hold them: with them switched off the
    // picture differs exactly there.
    CHXSSequenceView* pView = m_pWindow->getSequenceView();
    pView->m_bShowLabels = true;
    pView->m_bDrawTextTags = true;
    const QImage withText = m_pWindow->getPrintImage(false).convertToFormat(QImage::Format_RGB32);
    pView->m_bShowLabels = false;
    pView->m_bDrawTextTags = false;
    const QImage without = m_pWindow->getPrintImage(false).convertToFormat(QImage::Format_RGB32);
    pView->m_bShowLabels = true;
    pView->m_bDrawTextTags = true;
    ASSERT_EQ(withText.size(), without.size());
    int nDiffering = 0;
    for (int y = 0; y < withText.height(); ++y)
        for (int x = 0; x < withText.width(); ++x)
            nDiffering += withText.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    EXPECT_GT(nDiffering, 100) << "no text on the print picture";

    QString png = m_dir.path() + QStringLiteral("/text.png");
    ASSERT_EQ(m_pWindow->exportActiveImage(png, false), HXS_NO_PROBLEM);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), withText);
    // Taking the picture leaves the text on the screen: the view's next frame still has it.
    EXPECT_EQ(pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32), withText);
}
