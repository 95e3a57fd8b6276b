// The overlay window over a generated three-click sequence opened as the program opens one: the
// list with its defaults, the chain of blends over the photograph, the view's frame under the X
// server, the settings controls, and the picture copied and exported, read back from the files.

#include "window/CHXSSeqOverlayImageView.h"
#include "window/CHXSSeqOverlayImageWnd.h"

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace hxtest;

namespace {

// 33 pixels wide: rows of the packed RGB pictures are not 4-byte aligned.
constexpr int kSize = 33;
const QString kClicks[3] = {QStringLiteral("ABC20250101120000"), QStringLiteral("ABC20250101120500"),
                            QStringLiteral("ABC20250101121000")};

class OverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("ABC20250101_SEQ");
        for (int i = 0; i < 3; ++i) {
            ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, kClicks[i], kSize);
            click.lstImages[1].nSpot = static_cast<uint16_t>(3000 + 2000 * i);
            click.lstImages[1].nBase = static_cast<uint16_t>(150 + 100 * i);
            spec.lstClicks << click;
        }
        m_strFolder = writeSequenceFolder(m_oDir.path(), spec);
        ASSERT_EQ(m_oSequence.open(m_strFolder), HXS_NO_PROBLEM);
        ASSERT_EQ(m_oSequence.pSequence->getDatasets().size(), 3);
        m_oWindow = std::make_unique<CHXSSeqOverlayImageWnd>(nullptr, "Image Overlay Window");
        m_oWindow->initWindow(m_oSequence.pSequence->getSequenceID());
        m_oWindow->resize(900, 600);
        m_oWindow->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        m_oWindow.reset();
        for (CHXSDataset* pDataset : m_oSequence.pSequence ? m_oSequence.pSequence->getDatasets() : QList<CHXSDataset*>())
            pDataset->setModified(false);
    }
    /// The current frame of the view, drawn anew.
    QImage frame()
    {
        m_oWindow->overlayView()->update();
        QApplication::processEvents();
        return m_oWindow->getPrintImage().convertToFormat(QImage::Format_RGB32);
    }
    /// Answers the next save dialogs with \a lstNames in turn (then cancels), choosing \a strFilter.
    void answerSaves(const QStringList& lstNames, const QString& strFilter)
    {
        m_nSaveAsked = 0;
        m_nSaveCalls = 0;
        CHXSFileDialog::setSaveFileAnswer([this, lstNames, strFilter](const QString&, const QString& strFilters,
                                                                      QString* pSelected) {
            ++m_nSaveCalls;
            m_strOfferedFilters = strFilters;
            *pSelected = strFilter;
            return m_nSaveAsked < lstNames.size() ? lstNames.at(m_nSaveAsked++) : QString();
        });
    }

    corrtest::LogCapture m_oLog;
    QTemporaryDir m_oDir;
    QString m_strFolder;
    OpenedSequence m_oSequence;
    std::unique_ptr<CHXSSeqOverlayImageWnd> m_oWindow;
    int m_nSaveAsked = 0;
    int m_nSaveCalls = 0;
    QString m_strOfferedFilters;
};

/// One RGB(A) display pixel of a picture whose rows are stored from the bottom.
struct Rgb {
    double r, g, b;
};
Rgb displayPixel(CILImage& image, int x, int y, int nChannels)
{
    const unsigned char* p = image.getPixelsForGL(1);
    const long i = (static_cast<long>(image.getHeight() - 1 - y) * image.getWidth() + x) * nChannels;
    return {double(p[i]), double(p[i + 1]), double(p[i + 2])};
}

} // namespace

TEST_F(OverlayWindowTest, InitWindow_ThreeClicks_ListDefaultsPhotographsAndPlainBackground)
{
    QListWidget* pList = m_oWindow->m_pSeqListView;
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(m_oWindow->m_pListLabel->text(), QStringLiteral("Luminescent Images:"));
    EXPECT_EQ(m_oWindow->m_pSeqTitle->text(), QStringLiteral("Sequence: ABC20250101_SEQ"));
    EXPECT_EQ(m_oWindow->m_pPhotoListCB->count(), 3);
    EXPECT_EQ(m_oWindow->photoClickNumber(), kClicks[0]);
    EXPECT_EQ(m_oWindow->m_pColorTableCB->count(), 7);
    const HXS_COLORTABLE_TYPES tables[3] = {HXS_CT_RED, HXS_CT_GREEN, HXS_CT_BLUE};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pList->item(i)->text(), kClicks[i]);
        EXPECT_EQ(pList->item(i)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(pList->item(i)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(m_oWindow->colorTableOf(kClicks[i]), tables[i]);
        EXPECT_EQ(m_oWindow->opacityOf(kClicks[i]), 70);
        EXPECT_LT(m_oWindow->minValueOf(kClicks[i]), m_oWindow->maxValueOf(kClicks[i])) << i;
        EXPECT_EQ(m_oWindow->minValueOf(kClicks[i]), m_oWindow->dataMinOf(kClicks[i]));
        EXPECT_EQ(m_oWindow->maxValueOf(kClicks[i]), m_oWindow->dataMaxOf(kClicks[i]));
    }
    // Row 0 is highlighted: the adjust controls are on and show its range and opacity.
    EXPECT_EQ(pList->currentRow(), 0);
    EXPECT_TRUE(m_oWindow->m_pImageAdjustGroupBox->isEnabled());
    EXPECT_EQ(m_oWindow->m_pOpacitySpinBox->value(), 70);
    EXPECT_EQ(m_oWindow->m_pMinSpinBox->value(), std::trunc(m_oWindow->minValueOf(kClicks[0])));
    // Nothing ticked: the view shows the first click's photograph and no colour bar.
    CHXSDataset* pFirst = m_oSequence.pSequence->getDataset(kClicks[0]);
    EXPECT_EQ(m_oWindow->shownPicture(), pFirst->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
    EXPECT_TRUE(m_oWindow->overlayView()->palettes().isEmpty());
}

TEST_F(OverlayWindowTest, Compose_ThreeTickedImages_ChainOfBlendsMatchesHandComputation)
{
    // Each image its own opacity: the second highlighted and set to 40 %, the third to 99 %.
    QListWidget* pList = m_oWindow->m_pSeqListView;
    const int opacities[3] = {70, 40, 99};
    for (int i = 1; i < 3; ++i) {
        pList->setCurrentRow(i);
        m_oWindow->onSelectListItem(pList->item(i));
        m_oWindow->m_pOpacitySlider->setValue(opacities[i]);
        m_oWindow->onChangeOpacitySliderValue();
        EXPECT_EQ(m_oWindow->opacityOf(kClicks[i]), opacities[i]);
    }
    m_oWindow->onClickSelectAll();
    CILImage* pShown = m_oWindow->shownPicture();
    ASSERT_NE(pShown, nullptr);
    ASSERT_TRUE(pShown->isOverlay());
    ASSERT_EQ(m_oWindow->overlayView()->palettes().size(), 3);
    EXPECT_EQ(m_oWindow->overlayView()->names(), QList<QString>({"NoLabel", "NoLabel", "NoLabel"}));

    // The same chain by hand: the photograph's display colours, then each calibrated image in its
    // colour table over what the images before it left.
    CHXSDataset* pFirst = m_oSequence.pSequence->getDataset(kClicks[0]);
    CILImage* pPhoto = pFirst->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    std::vector<Rgb> expected;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            expected.push_back(displayPixel(*pPhoto, x, y, 3));
    const HXS_COLORTABLE_TYPES tables[3] = {HXS_CT_RED, HXS_CT_GREEN, HXS_CT_BLUE};
    for (int i = 0; i < 3; ++i) {
        CILImage lumin;
        ASSERT_EQ(m_oSequence.pSequence->getDataset(kClicks[i])->getCalibratedLuminImage(HXS_UNIT_COUNTS, &lumin, "t"), 0);
        CILPalette* pPalette = lumin.getPalette();
        pPalette->setColorTableType(tables[i], 0.2f, 1.0f);
        pPalette->setCLUTinfo();
        pPalette->setReversed(0);
        pPalette->setLogScale(0);
        pPalette->SetImageMinMax(float(m_oWindow->minValueOf(kClicks[i])), float(m_oWindow->maxValueOf(kClicks[i])));
        pPalette->setAlphaMode(1, 1.0);
        lumin.setGLFormat(HX_GL_RGBA);
        lumin.setGLBufferDirty();
        const unsigned char* pRgba = lumin.getPixelsForGL(1);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* p = pRgba + (static_cast<long>(kSize - 1 - y) * kSize + x) * 4;
                const double a = opacities[i] / 100.0 * p[3] / 255.0;
                Rgb& e = expected[size_t(y * kSize + x)];
                e = {a * p[0] + (1 - a) * e.r, a * p[1] + (1 - a) * e.g, a * p[2] + (1 - a) * e.b};
            }
        }
    }
    int nCovered = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgb got = displayPixel(*pShown, x, y, 3);
            const Rgb& e = expected[size_t(y * kSize + x)];
            ASSERT_NEAR(got.r, e.r, 2.0) << x << "," << y;
            ASSERT_NEAR(got.g, e.g, 2.0) << x << "," << y;
            ASSERT_NEAR(got.b, e.b, 2.0) << x << "," << y;
            const Rgb photo = displayPixel(*pPhoto, x, y, 3);
            if (std::abs(got.r - photo.r) + std::abs(got.g - photo.g) + std::abs(got.b - photo.b) > 3)
                ++nCovered;
        }
    }
    EXPECT_GT(nCovered, 0) << "the images left the photograph as it was";

    // Untick all: back to the plain photograph.
    m_oWindow->onClickDeselectAll();
    EXPECT_EQ(m_oWindow->shownPicture(), pPhoto);
    EXPECT_TRUE(m_oWindow->overlayView()->palettes().isEmpty());
}

TEST_F(OverlayWindowTest, View_TickedImages_CompositeLowerLeftUnshearedWithBarsBeside)
{
    m_oWindow->onClickSelectAll();
    const QImage withBars = frame();
    CHXSSeqOverlayImageView* pView = m_oWindow->overlayView();
    ASSERT_FALSE(withBars.isNull());
    const int nSide = std::min(withBars.width(), withBars.height());
    CILImage* pShown = m_oWindow->shownPicture();
    ASSERT_NE(pShown, nullptr);
    // The composite is stretched over the lower-left square: the centre of every source pixel
    // shows that pixel (rows from the top in the frame, from the bottom in the display buffer).
    for (int y = 0; y < kSize; y += 4) {
        for (int x = 0; x < kSize; x += 3) {
            const int fx = int((x + 0.5) * nSide / kSize);
            const int fy = withBars.height() - 1 - int((kSize - 1 - y + 0.5) * nSide / kSize);
            const QRgb got = withBars.pixel(fx, fy);
            const Rgb e = displayPixel(*pShown, x, y, 3);
            ASSERT_NEAR(qRed(got), e.r, 1.0) << x << "," << y;
            ASSERT_NEAR(qGreen(got), e.g, 1.0) << x << "," << y;
            ASSERT_NEAR(qBlue(got), e.b, 1.0) << x << "," << y;
        }
    }
    // One anchor per bar, in the first column right of the square.
    ASSERT_EQ(pView->labelAnchors().size(), 3);
    EXPECT_EQ(pView->labelAnchors().at(0).x(), nSide + 10);
    // The bars: coloured pixels in the column to the right of the square.
    int nColoured = 0;
    for (int y = 0; y < withBars.height(); ++y) {
        const QRgb c = withBars.pixel(nSide + 17, y);
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            ++nColoured;
    }
    EXPECT_GT(nColoured, 30);

    // Without ticks the photograph is centred on the wider view and no bar is drawn.
    m_oWindow->onClickDeselectAll();
    const QImage plain = frame();
    const int nOffset = (plain.width() - nSide) / 2;
    const Rgb photo = displayPixel(*m_oWindow->shownPicture(), kSize / 2, kSize / 2, 3);
    const QRgb centre = plain.pixel(nOffset + nSide / 2, plain.height() / 2);
    EXPECT_NEAR(qRed(centre), photo.r, 1.0);
    EXPECT_TRUE(pView->labelAnchors().isEmpty());
}

TEST_F(OverlayWindowTest, Controls_LabelOpacityTableAndRange_StoredForTheHighlightedImage)
{
    m_oWindow->onClickSelectAll();
    // A label shows with its bar; an empty one is removed again.
    m_oWindow->m_pUserLabel->setText(QStringLiteral("Tumour"));
    m_oWindow->onChangeUserLabel();
    EXPECT_EQ(m_oWindow->overlayView()->names().at(0), QStringLiteral("Tumour"));
    m_oWindow->m_pUserLabel->clear();
    m_oWindow->onChangeUserLabel();
    EXPECT_FALSE(m_oWindow->hasUserLabel(kClicks[0]));
    EXPECT_EQ(m_oWindow->overlayView()->names().at(0), QStringLiteral("NoLabel"));

    // The colour table chosen in the combo is stored and given to the palette; 99 is the most opaque.
    m_oWindow->m_pColorTableCB->setCurrentIndex(6);
    m_oWindow->onActivateColorTableComboBox();
    EXPECT_EQ(m_oWindow->colorTableOf(kClicks[0]), HXS_CT_ORANGE);
    EXPECT_EQ(m_oWindow->overlayView()->palettes().at(0).colorTableType(), HXS_CT_ORANGE);
    m_oWindow->m_pOpacitySlider->setValue(150);
    m_oWindow->onChangeOpacitySliderValue();
    EXPECT_EQ(m_oWindow->opacityOf(kClicks[0]), 99);

    // The minimum moved in counts (integer, truncated) is stored alone and raises the lower bound
    // of the maximum; the other images keep their ranges.
    const double dOldMax = m_oWindow->maxValueOf(kClicks[0]);
    const double dNewMin = std::trunc((m_oWindow->minValueOf(kClicks[0]) + dOldMax) / 2);
    m_oWindow->minCombo()->setIntValue(int(dNewMin));
    EXPECT_EQ(m_oWindow->minValueOf(kClicks[0]), dNewMin);
    EXPECT_EQ(m_oWindow->maxValueOf(kClicks[0]), dOldMax);
    EXPECT_EQ(m_oWindow->m_pMaxSpinBox->minimum(), dNewMin);
    EXPECT_DOUBLE_EQ(m_oWindow->overlayView()->palettes().at(0).getDisplayMin(), dNewMin);
    EXPECT_EQ(m_oWindow->m_pMinSpinBox->singleStep(), 1.0);

    // The same unit chosen again resets every range to the automatic one.
    m_oWindow->onSelChangeUnitType(0);
    EXPECT_EQ(m_oWindow->minValueOf(kClicks[0]), m_oWindow->dataMinOf(kClicks[0]));
    EXPECT_LT(m_oWindow->minValueOf(kClicks[0]), dNewMin);
}

// A minimum typed in counts and confirmed with Return is stored as typed, also though the box
// shows it with decimals ("434.00") and the slider's 100 positions cannot hit it.
TEST_F(OverlayWindowTest, MinimumTypedInCountsWithReturn_StoredAsTyped)
{
    m_oWindow->onClickSelectAll();
    QDoubleSpinBoxEx* pBox = m_oWindow->m_pMinSpinBox;
    ASSERT_GT(pBox->decimals(), 0);
    const double dLow = m_oWindow->minValueOf(kClicks[0]);
    const double dHigh = m_oWindow->maxValueOf(kClicks[0]);
    const int nTarget = int(std::floor(dLow + (dHigh - dLow) * 0.4187));
    ASSERT_GT(nTarget, dLow);
    pBox->setFocus();
    pBox->selectAll();
    QTest::keyClicks(pBox, QString::number(nTarget));
    QTest::keyClick(pBox, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_oWindow->minValueOf(kClicks[0]), double(nTarget));
    EXPECT_EQ(pBox->value(), double(nTarget));
}

TEST_F(OverlayWindowTest, Copy_Button_ClipboardHoldsTheViewPicture)
{
    m_oWindow->onClickSelectAll();
    const QImage expected = frame();
    m_oWindow->onClickCopyToClipboardButton();
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), expected.size());
    EXPECT_EQ(copied, expected);
}

// A click on Export that comes while Select All or Deselect All works (here at a turn of the event
// loop served by the step, where the user's click would be taken) is taken once the picture shows
// what the list shows: the file is the view after the step, with every image or with none.
TEST_F(OverlayWindowTest, ExportClickedWhileTickingAll_FileShowsTheFinishedPicture)
{
    struct HookOff {
        ~HookOff() { hxtoolkit::setEventTurnHook({}); }
    } hookOff;
    QTemporaryDir out;
    const struct {
        const char* name;
        QPushButton* pButton;
        Qt::CheckState eState;
        int nBars;
    } cases[] = {{"select", m_oWindow->m_pSelectAll, Qt::Checked, 3},
                 {"deselect", m_oWindow->m_pDeselectAll, Qt::Unchecked, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = out.path() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".png");
        answerSaves({file}, QStringLiteral("PNG Image (*.png)"));
        bool bClicked = false;
        hxtoolkit::setEventTurnHook([&] {
            if (!bClicked) {
                bClicked = true;
                m_oWindow->m_pExportButton->click();
            }
        });
        c.pButton->click();
        hxtoolkit::setEventTurnHook({});
        // A step that serves no turn takes the click after it, as the window system hands it on.
        if (!bClicked)
            m_oWindow->m_pExportButton->click();
        QListWidget* pList = m_oWindow->m_pSeqListView;
        for (int i = 0; i < pList->count(); ++i)
            EXPECT_EQ(pList->item(i)->checkState(), c.eState) << i;
        EXPECT_EQ(m_oWindow->overlayView()->palettes().size(), c.nBars);
        QImageReader reader(file);
        const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(written, frame()) << "the file shows the picture from before the step";
    }
}

TEST_F(OverlayWindowTest, Export_NamesFormatsAndRefusals_WrittenOnlyWhenAllowed)
{
    m_oWindow->onClickSelectAll();
    const QImage expected = frame();
    QTemporaryDir out;
    const QString png = QStringLiteral("PNG Image (*.png)");

    // A name without extension gets the filter's; the file is the view's picture.
    answerSaves({out.path() + QStringLiteral("/scan")}, png);
    m_oWindow->onClickExportButton();
    EXPECT_TRUE(m_strOfferedFilters.contains(QStringLiteral("DICOM (*.dcm)")));
    QImageReader reader(out.path() + QStringLiteral("/scan.png"));
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(written, expected);
    // The chosen filter comes first the next time.
    answerSaves({}, png);
    m_oWindow->onClickExportButton();
    EXPECT_TRUE(m_strOfferedFilters.startsWith(png)) << m_strOfferedFilters.toStdString();

    // Capital .DCM stays and goes to the DICOM writer.
    answerSaves({out.path() + QStringLiteral("/scan.DCM")}, png);
    m_oWindow->onClickExportButton();
    QFile dicom(out.path() + QStringLiteral("/scan.DCM"));
    ASSERT_TRUE(dicom.open(QIODevice::ReadOnly));
    EXPECT_EQ(dicom.readAll().mid(128, 4), QByteArray("DICM"));
    // DCMTK's own reader takes it: three samples per pixel at the view's size.
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {out.path() + QStringLiteral("/scan.DCM")});
    ASSERT_TRUE(dump.waitForFinished(30000));
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    const QString dumped = QString::fromLatin1(dump.readAllStandardOutput());
    EXPECT_TRUE(dumped.contains(QRegularExpression(QStringLiteral("\\(0028,0002\\) US 3 "))))
        << dumped.toStdString();

    // A metafile name is written by no one: the status is shown and nothing is left.
    {
        ModalBoxCloser closer;
        answerSaves({out.path() + QStringLiteral("/scan.wmf")}, png);
        m_oWindow->onClickExportButton();
        EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/scan.wmf")));
        EXPECT_EQ(closer.texts().size(), 1);
    }
    // 186 characters are refused, 185 written.
    {
        ModalBoxCloser closer;
        const QString tooLong = QString(182, QLatin1Char('a'));
        answerSaves({out.path() + QLatin1Char('/') + tooLong + QStringLiteral(".png")}, png);
        m_oWindow->onClickExportButton();
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).startsWith(QStringLiteral("The path you entered")));
        EXPECT_FALSE(QFile::exists(out.path() + QLatin1Char('/') + tooLong + QStringLiteral(".png")));
        const QString longest = QString(181, QLatin1Char('a')) + QStringLiteral(".png");
        answerSaves({out.path() + QLatin1Char('/') + longest}, png);
        m_oWindow->onClickExportButton();
        EXPECT_TRUE(QFile::exists(out.path() + QLatin1Char('/') + longest));
    }
    // A folder that cannot be written (here: one that does not exist): the status 64 box,
    // nothing written.
    {
        ModalBoxCloser closer;
        const QString missing = out.path() + QStringLiteral("/missing");
        answerSaves({missing + QStringLiteral("/scan.png")}, png);
        m_oWindow->onClickExportButton();
        EXPECT_FALSE(QFile::exists(missing + QStringLiteral("/scan.png")));
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).contains(QStringLiteral("Write permissions"))) << closer.texts().at(0).toStdString();
    }
    // An existing file: No asks again (here cancelled), the file stays as it was.
    {
        ModalBoxCloser closer(QMessageBox::No);
        const QString existing = out.path() + QStringLiteral("/scan.png");
        const qint64 nSize = QFileInfo(existing).size();
        QFile::resize(existing, 10);
        answerSaves({existing}, png);
        m_oWindow->onClickExportButton();
        EXPECT_EQ(m_nSaveCalls, 2);
        EXPECT_EQ(QFileInfo(existing).size(), 10);
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).startsWith(QStringLiteral("File: scan.png exists")));
        EXPECT_NE(nSize, 10);
    }
}
