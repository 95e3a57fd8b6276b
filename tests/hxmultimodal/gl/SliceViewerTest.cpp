// The slice view and the Volume Slice Viewer window on a sequence window whose scene holds a
// volume node: the thumbnail grid from tables, slices drawn and read back, the range, spacing,
// thick-slab and mode controls, and image and movie exports read back through the real readers.

#include "GlewSupport.h"
#include "MovieTestSupport.h"

#include "rendering/CGLVolume.h"
#include "slices/C3DObjectFrameBufferExporter.h"
#include "widgets/CSliceLayoutWindow.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

// The node's texture and programs serve every view of the process, as in the program.
static const bool kSharedContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

TEST(SliceViewLayout, RowsAndColumns_Table)
{
    struct Case {
        int count, imageW, imageH, viewW, viewH, rows, columns;
    } cases[] = {
        {6, 1000, 1000, 600, 300, 2, 3},
        {1, 1000, 1000, 600, 300, 1, 1},
        {0, 1000, 1000, 600, 300, 0, 0},
        {4, 1000, 1000, 300, 300, 2, 2},
        {21, 16000, 16000, 800, 500, 4, 6},
        {3, 1000, 1000, 100, 300, 3, 1},
    };
    for (const Case& c : cases) {
        int rows = -1, columns = -1;
        sliceviewlayout::rowsAndColumns(c.count, c.imageW, c.imageH, c.viewW, c.viewH, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.count << " in " << c.viewW << "x" << c.viewH;
        EXPECT_EQ(columns, c.columns) << c.count << " in " << c.viewW << "x" << c.viewH;
    }
}

TEST(SliceViewLayout, GridViewports_WideSlicesFlattenNarrowSlicesNarrow)
{
    // Two by two in 402 × 402: cells of 198 × 198 at a pitch of 199.
    const QList<QRectF> square = sliceviewlayout::gridViewports(4, 2, 2, 402, 402, 1.0f);
    ASSERT_EQ(square.size(), 4);
    EXPECT_EQ(square[0], QRectF(2, 3 + 199, 198, 198)); // top row first
    EXPECT_EQ(square[3], QRectF(2 + 199, 3, 198, 198));
    // A slice twice as wide as high flattens the cells and centres the grid vertically.
    const QList<QRectF> wide = sliceviewlayout::gridViewports(4, 2, 2, 402, 402, 2.0f);
    EXPECT_EQ(wide[0].width(), 198);
    EXPECT_EQ(wide[0].height(), 99);
    EXPECT_EQ(wide[3].y(), (402 - 101 * 2 - 2) * 0.5 + 3);
    // Half as wide narrows them and centres horizontally.
    const QList<QRectF> narrow = sliceviewlayout::gridViewports(4, 2, 2, 402, 402, 0.5f);
    EXPECT_EQ(narrow[0].width(), 99);
    EXPECT_EQ(narrow[0].x(), (402 - 101 * 2 - 2) * 0.5 + 2);
    // Three thumbnails leave the fourth cell empty.
    EXPECT_EQ(sliceviewlayout::gridViewports(3, 2, 2, 402, 402, 1.0f).size(), 3);
    // The single image fills the height or the width.
    EXPECT_EQ(sliceviewlayout::singleViewport(400, 200, 1.0f), QRectF(100, 0, 200, 200));
    EXPECT_EQ(sliceviewlayout::singleViewport(200, 400, 1.0f), QRectF(0, 100, 200, 200));
}

TEST(SliceViewLayout, SliceAndFrameCounts_Table)
{
    EXPECT_EQ(CVolumeSliceLayout::sliceCount(0, 20, 1.0), 21);
    EXPECT_EQ(CVolumeSliceLayout::sliceCount(5, 5, 1.0), 1);
    EXPECT_EQ(CVolumeSliceLayout::sliceCount(0, 1, 0.3), 4);
    EXPECT_EQ(CVolumeSliceLayout::sliceCount(0, 1, 0.0), 0);
    EXPECT_EQ(CVolumeSliceLayout::movieFrameCount(0, 10, 1.0), 165);
    EXPECT_EQ(CVolumeSliceLayout::movieFrameCount(0, 0, 0.0), 0);
}

namespace {

/// A sequence and its window whose scene holds a 16³ volume, box x, y −8..8 and z 0..20; voxel
/// value 200 on the left half, 60 on the right, drawn through a red-to-green slice table.
struct ViewerFixture {
    QTemporaryDir folder;
    std::unique_ptr<CHXSSequenceDataset> sequence = std::make_unique<CHXSSequenceDataset>();
    CHXSSequenceWindow* window = nullptr;
    CGLVolume* node = nullptr;
    std::vector<unsigned char> voxels;

    ViewerFixture()
    {
        sequence->getSequenceInfo()->setSeqDatasetName(QStringLiteral("SLICE20250101_SEQ"));
        sequence->getSequenceInfo()->setSequenceInfoPath(folder.path() + QLatin1Char('/'));
        CHXSSequenceDataset::addDataset(sequence.get());
        window = new CHXSSequenceWindow(sequence.get(), nullptr, "sequence", Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(sequence.get(), window);
        C3DSGManager* pManager = sequence->get3DSGManager();
        node = new CGLVolume(QStringLiteral("GLVolume"));
        voxels.assign(16 * 16 * 16, 0);
        for (int i = 0; i < 16 * 16 * 16; ++i)
            voxels[size_t(i)] = (i % 16) < 8 ? 200 : 60;
        float size[3] = {16, 20, 16};
        node->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size);
        Coord3d lo{-8, -8, 0}, hi{8, 8, 20};
        node->setBBox(lo, hi);
        unsigned char table[1024];
        for (int i = 0; i < 256; ++i) {
            table[4 * i] = static_cast<unsigned char>(i);
            table[4 * i + 1] = static_cast<unsigned char>(255 - i);
            table[4 * i + 2] = 0;
            table[4 * i + 3] = 255;
        }
        node->setSliceColorTable(table, false, true);
        // The transfer function (slabs): a red ramp, opaque.
        for (int i = 0; i < 256; ++i)
            table[4 * i + 1] = 0;
        node->setVolumeColorTable(table);
        node->m_fSliceMinIntensity = 0;
        node->m_fSliceMaxIntensity = 255;
        pManager->addChild(pManager->getRootNode(), node);
    }
    ~ViewerFixture()
    {
        CHXSFileDialog::setSaveFileAnswer({});
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(sequence.get());
        delete window;
        CHXSSequenceDataset::removeDataset(sequence.get());
        sequence.reset();
    }
};

void doubleClick(QWidget* pWidget, QPoint pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &dbl);
}

/// The window shown with the fixture's scene, laid out and painted.
std::unique_ptr<CVolumeSliceLayout> openViewer(ViewerFixture& f)
{
    auto pViewer = std::make_unique<CVolumeSliceLayout>(nullptr, "Volume Slice Layout",
                                                         Qt::Dialog | Qt::WindowMaximizeButtonHint);
    pViewer->setSceneForWindow(f.window);
    pViewer->setSliceOrientationCB(QStringLiteral("Coronal"));
    pViewer->show();
    if (!QTest::qWaitForWindowExposed(pViewer.get(), 5000))
        return nullptr;
    QApplication::processEvents();
    return pViewer;
}

int countPixels(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool reddish(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 60;
}

bool greenish(QRgb c)
{
    return qGreen(c) > 150 && qRed(c) < 100 && qBlue(c) < 60;
}

} // namespace

TEST(SliceViewer, Coronal_RangeSpacingAndThumbnailsFollowTheVolume)
{
    ViewerFixture f;
    auto pViewer = openViewer(f);
    ASSERT_TRUE(pViewer);
    CHXMultiVolumeSliceView* pView = pViewer->getMultiSliceview();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pViewer->windowTitle(), "Volume Slice Viewer");
    EXPECT_DOUBLE_EQ(pViewer->m_pSliceSpacingSpinBox->value(), 1.0);
    EXPECT_EQ(pViewer->m_pSlicesCountLabel->text(), "Total Slices: 21");
    ASSERT_EQ(pView->getImageCount(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_DOUBLE_EQ(pView->getThumbnailImage(i)->dLocation, i);
    EXPECT_EQ(pView->getAxis(), Z_AXIS_BIT);
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[0], -8);
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[3], 8);

    // Every thumbnail shows its slice: the left half red (200), the right half green (60). (The
    // end slices lie on the box faces, where the texture fades into its border.)
    QImage grid;
    pView->getImage(grid);
    const tagSlicerThumbnailImage* pFirst = pView->getThumbnailImage(1);
    const int x0 = int(pFirst->fViewport[0]), w = int(pFirst->fViewport[2]);
    const int yTop = grid.height() - int(pFirst->fViewport[1] + pFirst->fViewport[3]);
    const int yMid = yTop + int(pFirst->fViewport[3]) / 2;
    EXPECT_TRUE(reddish(grid.pixel(x0 + w / 4, yMid))) << std::hex << grid.pixel(x0 + w / 4, yMid);
    EXPECT_TRUE(greenish(grid.pixel(x0 + 3 * w / 4, yMid))) << std::hex << grid.pixel(x0 + 3 * w / 4, yMid);

    // Raising the minimum to the maximum leaves one thumbnail; the maximum cannot go below it.
    pViewer->m_pMinSpinBox->setValue(pViewer->m_pMaxSpinBox->value());
    EXPECT_EQ(pView->getImageCount(), 1);
    EXPECT_EQ(pViewer->m_pSlicesCountLabel->text(), "Total Slices: 1");
    EXPECT_GE(pViewer->m_pMaxSpinBox->minimum(), pViewer->m_pMinSpinBox->value());
    // The span slider's lower handle at 0 restores the volume's lower bound.
    pViewer->m_pMinMaxSpanSlider->setLowerValue(0);
    EXPECT_DOUBLE_EQ(pViewer->m_pMinSpinBox->value(), 0.0);
    EXPECT_EQ(pView->getImageCount(), 21);

    // Sagittal: x runs −8..8 along the range; slices show z across and y up.
    pViewer->m_pSliceOrientationComboBox->setCurrentText(QStringLiteral("Sagittal"));
    EXPECT_EQ(pView->getAxis(), X_AXIS_BIT);
    EXPECT_DOUBLE_EQ(pViewer->m_pMinSpinBox->value(), -8.0);
    EXPECT_DOUBLE_EQ(pViewer->m_pMaxSpinBox->value(), 8.0);
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[0], 0);
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[1], 20);
    EXPECT_EQ(pView->getImageCount(), 17);
}

TEST(SliceViewer, ThickSliceAndModeSwitch_SlabsSingleImageAndBack)
{
    ViewerFixture f;
    auto pViewer = openViewer(f);
    ASSERT_TRUE(pViewer);
    CHXMultiVolumeSliceView* pView = pViewer->getMultiSliceview();
    pViewer->m_pSliceSpacingSpinBox->setValue(2.0);
    pViewer->m_pThickSliceGroupBox->setChecked(true);
    EXPECT_EQ(pViewer->m_pSliceSpacinglabel->text(), "Slice Thickness:");
    EXPECT_TRUE(pView->m_bThickSlice);
    EXPECT_TRUE(pView->m_bMIP);
    EXPECT_FALSE(pView->m_bGradientLighting);
    EXPECT_DOUBLE_EQ(pView->getThumbnailImage(0)->dThickness, 2.0);
    pViewer->m_pLightingRadioButton->setChecked(true);
    EXPECT_FALSE(pView->m_bMIP);
    EXPECT_TRUE(pView->m_bGradientLighting);
    pViewer->m_pMIPRadioButton->setChecked(true);
    QImage slabs;
    pView->getImage(slabs);
    EXPECT_GT(countPixels(slabs, [](QRgb c) { return qRed(c) > 120 && qBlue(c) < 60 && qGreen(c) < 60; }), 100)
        << "no slab drawn";
    pViewer->m_pThickSliceGroupBox->setChecked(false);
    EXPECT_EQ(pViewer->m_pSliceSpacinglabel->text(), "Slice Spacing:");
    EXPECT_FALSE(pView->m_bThickSlice);
    EXPECT_DOUBLE_EQ(pViewer->m_pSliceSpacingSpinBox->value(), 2.0);

    // A double click on the third thumbnail opens it alone.
    const tagSlicerThumbnailImage* pThird = pView->getThumbnailImage(2);
    ASSERT_NE(pThird, nullptr);
    const QPoint centre(int(pThird->fViewport[0] + pThird->fViewport[2] / 2),
                        pView->height() - int(pThird->fViewport[1] + pThird->fViewport[3] / 2));
    doubleClick(pView, centre);
    EXPECT_TRUE(pView->m_bSingleImageMode);
    EXPECT_FLOAT_EQ(pView->m_fSingleSliceLocation, 4.0f);
    EXPECT_DOUBLE_EQ(pViewer->m_pPositionSpinBox->value(), 4.0);
    EXPECT_FALSE(pViewer->m_pMinMaxFrame->isVisible());
    EXPECT_TRUE(pViewer->m_pSliderFrame->isVisible());
    EXPECT_EQ(pViewer->m_pSelectViewButton->toolTip(), "Switch to Multi View");
    QImage single;
    pView->getImage(single);
    EXPECT_GT(countPixels(single, reddish), single.width() * single.height() / 8);
    // The slider moves the position over the chosen range.
    pViewer->m_pSingleSliceViewerSlider->setValue(5000);
    EXPECT_NEAR(pView->m_fSingleSliceLocation, 10.0f, 1e-4);
    // Double click again: the grid; outside every thumbnail: single image at 0.
    doubleClick(pView, QPoint(1, 1));
    EXPECT_FALSE(pView->m_bSingleImageMode);
    EXPECT_TRUE(pViewer->m_pMinMaxFrame->isVisible());
    doubleClick(pView, QPoint(0, 0));
    EXPECT_TRUE(pView->m_bSingleImageMode);
    EXPECT_FLOAT_EQ(pView->m_fSingleSliceLocation, 0.0f);
}

// Thick slices in Lighting mode are lit whether or not the node's own (3D view) lighting is on:
// the slab picture is the same with the palette's Lighting off as with it on, and differs from
// the slab drawn without lighting.
TEST(SliceViewer, ThickSliceLighting_LitWhateverThePalettesLightingSwitch)
{
    ViewerFixture f;
    auto pViewer = openViewer(f);
    ASSERT_TRUE(pViewer);
    CHXMultiVolumeSliceView* pView = pViewer->getMultiSliceview();
    ASSERT_NE(pView, nullptr);
    pViewer->m_pSliceSpacingSpinBox->setValue(2.0);
    pViewer->m_pThickSliceGroupBox->setChecked(true);
    pViewer->m_pLightingRadioButton->setChecked(true);
    ASSERT_TRUE(pView->m_bGradientLighting);
    // The 3D view draws the volume first, with the palette's Lighting switch, and so builds the
    // node's program and sets its values.
    const auto slabsWithNodeLighting = [&](bool bNodeLighting) {
        f.node->m_bLighting = bNodeLighting;
        pView->makeCurrent();
        f.node->render(GLenum(GL_RENDER));
        pView->doneCurrent();
        QImage oImage;
        pView->getImage(oImage);
        return oImage;
    };
    const QImage oLitOff = slabsWithNodeLighting(false);
    const QImage oLitOn = slabsWithNodeLighting(true);
    ASSERT_FALSE(oLitOff.isNull());
    ASSERT_EQ(oLitOff.size(), oLitOn.size());
    int nDiffering = 0;
    for (int y = 0; y < oLitOn.height(); ++y)
        for (int x = 0; x < oLitOn.width(); ++x)
            nDiffering += oLitOn.pixel(x, y) != oLitOff.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(nDiffering, 0) << "slabs drawn differently with the palette's Lighting off";
    // Lighting changes the slab: drawn without it (MIP off, no lighting) the picture differs.
    f.node->m_bLighting = false;
    pView->m_bGradientLighting = false;
    QImage oUnlit;
    pView->getImage(oUnlit);
    int nChanged = 0;
    for (int y = 0; y < oLitOn.height(); ++y)
        for (int x = 0; x < oLitOn.width(); ++x)
            nChanged += oLitOn.pixel(x, y) != oUnlit.pixel(x, y) ? 1 : 0;
    EXPECT_GT(nChanged, 100) << "lighting left the slabs as they were";
}

// The off-screen exporter views the volume along z in a square window round the box centre; an
// axis other than x, y and z keeps the window it had.
TEST(VolumeExporter, SetAxis_SquareWindowAlongZAndAnotherAxisKeepsIt)
{
    ViewerFixture f;
    // The box away from the origin: x 2..10, y 4..12.
    Coord3d lo{2, 4, 0}, hi{10, 12, 20};
    f.node->setBBox(lo, hi);
    C3DObjectFrameBufferExporter oExporter(nullptr, f.sequence->get3DSGManager(), "FBO", nullptr);
    ASSERT_TRUE(oExporter.setAxis(Z_AXIS_BIT));
    const double* w = oExporter.orthoWindow();
    const std::vector<double> vecAlongZ(w, w + 4);
    EXPECT_DOUBLE_EQ(vecAlongZ[1] - vecAlongZ[0], vecAlongZ[3] - vecAlongZ[2]);
    EXPECT_DOUBLE_EQ((vecAlongZ[0] + vecAlongZ[1]) / 2, 6.0);
    EXPECT_DOUBLE_EQ((vecAlongZ[2] + vecAlongZ[3]) / 2, 8.0);
    ASSERT_TRUE(oExporter.setAxis(axis(3)));
    EXPECT_EQ(std::vector<double>(w, w + 4), vecAlongZ);
}

TEST(SliceViewer, ExportGraphics_PngImageAndMp4MovieReadBack)
{
    ViewerFixture f;
    auto pViewer = openViewer(f);
    ASSERT_TRUE(pViewer);
    CHXMultiVolumeSliceView* pView = pViewer->getMultiSliceview();
    QTemporaryDir out;
    QString strAnswer;
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strAnswer; });

    strAnswer = out.filePath("slices.png");
    ASSERT_TRUE(pViewer->exportGraphics());
    QImage png(strAnswer);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), pView->size() * pView->devicePixelRatio());
    EXPECT_GT(countPixels(png, reddish), 100);
    EXPECT_GT(countPixels(png, greenish), 100);

    // Range 0..10 at spacing 1: 11 positions, 15 frames each.
    pViewer->m_pMaxSpinBox->setValue(10.0);
    pViewer->m_pSliceSpacingSpinBox->setValue(1.0);
    strAnswer = out.filePath("slices.mp4");
    ASSERT_TRUE(pViewer->exportGraphics());
    const movietest::DecodedMovie movie = movietest::decodeMovie(strAnswer);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.frames, 165);
    EXPECT_EQ(movie.width, (pView->width() + 1) / 2 * 2);
    EXPECT_EQ(movie.height, (pView->height() + 1) / 2 * 2);
    EXPECT_FALSE(pView->m_bSingleImageMode) << "the grid mode was not restored";
    EXPECT_TRUE(pView->m_bShowSliceLocation);

    // A cancelled dialog exports nothing and is no failure.
    strAnswer.clear();
    EXPECT_TRUE(pViewer->exportGraphics());
}

TEST(SliceViewer, ExportMovie_Cancelled_EarlierFileKeptNoPartialFile)
{
    ViewerFixture f;
    auto pViewer = openViewer(f);
    ASSERT_TRUE(pViewer);
    QTemporaryDir out;
    const QString strPath = out.filePath("earlier.mp4");
    {
        QFile earlier(strPath);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier movie");
    }
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strPath; });
    // The user presses Escape in the progress dialog as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* pProgress = qobject_cast<CHXSProgressBar*>(pWidget); pProgress && pProgress->isVisible())
                QTest::keyClick(pProgress, Qt::Key_Escape);
    });
    closer.start(0);
    EXPECT_FALSE(pViewer->exportGraphics());
    closer.stop();
    QFile earlier(strPath);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier movie"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"earlier.mp4"});
    EXPECT_FALSE(pViewer->getMultiSliceview()->m_bSingleImageMode);
}

// The view changes size while a movie is exported: at the last frame the movie is complete
// without that frame and replaces the earlier file; before it the export ends as aborted and the
// earlier file stays as it was.
TEST(SliceViewer, ExportMovie_FrameSizeChange_KeptAtTheLastFrameAbortedBefore)
{
    const int n = 30;
    const struct {
        const char* name;
        int frame; ///< the frame captured at the new size
        bool kept;
    } cases[] = {{"at the last frame", n - 1, true}, {"at the frame before the last", n - 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerFixture f;
        auto pViewer = openViewer(f);
        ASSERT_TRUE(pViewer);
        CHXMultiVolumeSliceView* pView = pViewer->getMultiSliceview();
        // Range 0..1 at spacing 1: 2 positions, 30 frames.
        pViewer->m_pMaxSpinBox->setValue(1.0);
        pViewer->m_pSliceSpacingSpinBox->setValue(1.0);
        QTemporaryDir out;
        const QString strPath = out.filePath("slices.mp4");
        {
            QFile earlier(strPath);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier movie");
        }
        CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strPath; });
        const QSize oSize = pView->size();
        // While the progress shows frame c.frame, the view is made narrower, and the window laid
        // out at once: that frame is captured at the new size.
        bool bResized = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (bResized)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* pBar = w->inherits("CHXSProgressBar") && w->isVisible()
                                 ? w->findChild<QProgressBar*>(QStringLiteral("m_pProgBar"))
                                 : nullptr;
                if (pBar && pBar->value() == c.frame * 100 / n) {
                    pView->setFixedWidth(oSize.width() - 8);
                    pViewer->layout()->activate();
                    bResized = true;
                }
            }
        });
        watch.start(0);
        EXPECT_EQ(pViewer->exportGraphics(), c.kept);
        watch.stop();
        ASSERT_TRUE(bResized) << "the frame was never shown";
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"slices.mp4"});
        if (c.kept) {
            const movietest::DecodedMovie movie = movietest::decodeMovie(strPath);
            ASSERT_TRUE(movie.opened);
            EXPECT_EQ(movie.frames, n - 1);
            EXPECT_EQ(movie.width, (oSize.width() + 1) / 2 * 2);
        } else {
            QFile earlier(strPath);
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), QByteArray("an earlier movie"));
        }
    }
}
