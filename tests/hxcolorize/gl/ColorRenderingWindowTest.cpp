// The "Colorize View" page over generated multi-filter sequences opened as the program opens
// them, with the default colour-sensor tables installed: its controls after construction, the
// composite against the same rendering of the clicks' radiance images, the user's colour range
// kept over the deferred refreshes, an unreadable sensor table, pairing and sizes of the images,
// export and copy.

#include "CHXSColorRenderingWindow.h"
#include "HXColorizeRules.h"

#include "AcquisitionTestSupport.h"
#include "CorrectionTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSQImageView.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtest/ShownBoxes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace hxtest;

namespace {

hxacqgen::AcquisitionSpec filterClick(int nIndex, const QString& strEmission, int nSize = 32)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("ABC2025060610%1").arg(nIndex * 5, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
    spec.bFluorescent = true;
    spec.strExcitationFilter = QStringLiteral("465");
    spec.strEmissionFilter = strEmission;
    spec.nSize = nSize;
    return spec;
}

/// Waits while the event loop runs, so that the 100 ms refreshes come due.
void settle(int nMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < nMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

/// The delay of the page's deferred refresh.
constexpr int kRefreshDelayMs = 100;
/// The limit of a wait for the window system, reached only when the awaited change never comes.
constexpr int kWaitLimitMs = 30000;

/// Runs the event loop until every deferred refresh asked so far has run. Each is a single-shot
/// timer of kRefreshDelayMs, and Qt fires timers in the order they come due, so a timer of the
/// same delay started now fires after every one of them.
void runAskedRefreshes()
{
    bool bRan = false;
    QTimer::singleShot(kRefreshDelayMs, [&bRan] { bRan = true; });
    while (!bRan)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class ColorRenderingWindowTest : public ::testing::Test {
protected:
    void open(const QList<hxacqgen::AcquisitionSpec>& lstClicks)
    {
        m_lstClicks = lstClicks;
        acquisitiontest::installDefaultLibrary();
        const QString folder =
            hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("ABC20250606_SEQ"), lstClicks);
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_EQ(m_oSequence.open(folder + QLatin1Char('/')), HXS_NO_PROBLEM);
        m_pWindow = new CHXSColorRenderingWindow(m_oSequence.pWindow);
        m_pWindow->resize(400, 300);
        m_pWindow->show();
        settle(50);
    }
    void TearDown() override
    {
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        delete m_pWindow;
    }
    /// The composite made here from the clicks' radiance images and the first sensor's table.
    QImage expectedComposite(const hxcolorize::RenderSettings& oSettings)
    {
        sColorSensorRGBspecFileParameters table;
        EXPECT_EQ(CHXDatabase::readColorResponse(CHXDatabase::getColorSensorList().first(), &table), HXS_NO_PROBLEM);
        QList<CILImage> images;
        QList<double> wavelengths;
        for (const hxacqgen::AcquisitionSpec& spec : m_lstClicks) {
            CILImage image;
            if (m_oSequence.pSequence->getDataset(spec.strClickNumber)->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &image, "t")
                != 0)
                continue;
            images << image;
            wavelengths << spec.strEmissionFilter.toDouble();
        }
        QList<hxcolorize::WavelengthImage> list;
        for (int i = 0; i < images.size(); ++i)
            list << hxcolorize::WavelengthImage{&images[i], wavelengths[i]};
        return hxcolorize::renderComposite(list, int(images.first().getWidth()), int(images.first().getHeight()), table,
                                           oSettings);
    }
    hxcolorize::RenderSettings currentSettings() const
    {
        return {m_pWindow->colorRangeSlider()->lowerValue(), m_pWindow->colorRangeSlider()->upperValue(),
                m_pWindow->filterRangeSlider()->lowerValue(), m_pWindow->filterRangeSlider()->upperValue(),
                m_pWindow->realColorCheck()->isChecked(), m_pWindow->logScaleCheck()->isChecked()};
    }

    corrtest::LogCapture m_oLog; // also the support root of the default library
    QTemporaryDir m_oDir;
    OpenedSequence m_oSequence;
    QList<hxacqgen::AcquisitionSpec> m_lstClicks;
    CHXSColorRenderingWindow* m_pWindow = nullptr;
};

} // namespace

TEST_F(ColorRenderingWindowTest, Construct_ThreeFilters_ControlsAndCompositeOfTheRadianceImages)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QStringLiteral("600")), filterClick(2, QStringLiteral("680"))});
    EXPECT_TRUE(m_oSequence.pSequence->isMultiWavelengthSequence());
    EXPECT_EQ(m_pWindow->getCaption(), QStringLiteral("Colorize View"));
    EXPECT_EQ(m_pWindow->sensorCombo()->count(), CHXDatabase::getColorSensorList().size());
    EXPECT_EQ(m_pWindow->lowerLimitLabel()->text(), QStringLiteral("520"));
    EXPECT_EQ(m_pWindow->upperLimitLabel()->text(), QStringLiteral("680"));
    EXPECT_EQ(m_pWindow->filterRangeSlider()->lowerValue(), 520);
    EXPECT_EQ(m_pWindow->filterRangeSlider()->upperValue(), 680);
    const sColorSensorRGBspecFileParameters& table = m_pWindow->sensorTable();
    ASSERT_GT(table.m_nCount, 1);
    EXPECT_EQ(m_pWindow->colorRangeSlider()->lowerValue(), int(table.m_pdWavelength[0]));
    EXPECT_EQ(m_pWindow->colorRangeSlider()->upperValue(), int(table.m_pdWavelength[table.m_nCount - 1]));
    ASSERT_NE(m_pWindow->composite(), nullptr);
    EXPECT_EQ(m_pWindow->composite()->size(), QSize(32, 32));
    EXPECT_TRUE(m_pWindow->exportButton()->isEnabled());
    EXPECT_EQ(*m_pWindow->composite(), expectedComposite(currentSettings()));
    // The colour bar shows the grabbed palette.
    EXPECT_FALSE(m_pWindow->colorBarLabel()->pixmap(Qt::ReturnByValue).isNull());

    // Real colour and log scale render again with the options.
    m_pWindow->realColorCheck()->setChecked(true);
    EXPECT_EQ(*m_pWindow->composite(), expectedComposite(currentSettings()));
    m_pWindow->logScaleCheck()->setChecked(true);
    EXPECT_EQ(*m_pWindow->composite(), expectedComposite(currentSettings()));
    // A filter range that leaves out the 520 nm click.
    m_pWindow->filterRangeSlider()->setSpan(600, 680);
    EXPECT_EQ(*m_pWindow->composite(), expectedComposite(currentSettings()));
}

// Every deferred refresh (mouse entry, mouse exit, resizing) reads the sensor's table again and
// draws the colour bar and the picture again, with the colour range the user chose: the span and
// the picture stay. Only a choice of sensor puts the range back to the sensor's full range.
TEST_F(ColorRenderingWindowTest, DeferredRefresh_EnterLeaveResize_KeepsTheChosenColourRange)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QStringLiteral("600")), filterClick(2, QStringLiteral("680"))});
    // The page on the screen in its sequence window, as the plug-in shows it (the page in the
    // window's stack, its tool area as the tab): a page that is not shown gets no resize event.
    CHXSSequenceWindow* pSequenceWindow = m_oSequence.pWindow;
    pSequenceWindow->addTabWidget(m_pWindow, m_pWindow->getToolBar(), nullptr, m_pWindow->getIcon(),
                                  m_pWindow->getCaption(), -1, true);
    pSequenceWindow->resize(900, 600);
    pSequenceWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSequenceWindow));
    ASSERT_TRUE(m_pWindow->isVisible());
    // The refreshes of the construction and of the showing are done before the first case, so
    // that each case sees its own refresh, not one asked before.
    runAskedRefreshes();
    QSpanSlider* pRange = m_pWindow->colorRangeSlider();
    const int nFirst = pRange->minimum();
    const int nLast = pRange->maximum();
    const QImage full = *m_pWindow->composite();
    const struct {
        const char* name;
        int nLowOffset;
        int nHighOffset;
        std::function<void()> refresh;
    } cases[] = {{"enter", 30, 30, [this] { QEvent e(QEvent::Enter); QApplication::sendEvent(m_pWindow, &e); }},
                 {"leave", 40, 20, [this] { QEvent e(QEvent::Leave); QApplication::sendEvent(m_pWindow, &e); }},
                 {"resize", 20, 40, [this, pSequenceWindow] {
                      // The user makes the sequence window larger; the page follows once the
                      // window system has resized the window.
                      const QSize before = m_pWindow->size();
                      pSequenceWindow->resize(pSequenceWindow->width() + 20, pSequenceWindow->height() + 10);
                      QElapsedTimer clock;
                      clock.start();
                      while (m_pWindow->size() == before && clock.elapsed() < kWaitLimitMs)
                          QApplication::processEvents(QEventLoop::AllEvents, 20);
                      EXPECT_NE(m_pWindow->size(), before) << "the page was not resized";
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pRange->setSpan(nFirst + c.nLowOffset, nLast - c.nHighOffset);
        const QImage chosen = *m_pWindow->composite();
        ASSERT_EQ(chosen, expectedComposite(currentSettings()));
        ASSERT_NE(chosen, full) << "a narrower colour range gives another picture";
        // The refresh draws the colour bar again: its picture is back once the refresh the event
        // asked for has run.
        m_pWindow->colorBarLabel()->clear();
        c.refresh();
        runAskedRefreshes();
        ASSERT_FALSE(m_pWindow->colorBarLabel()->pixmap(Qt::ReturnByValue).isNull()) << "no refresh came";
        EXPECT_EQ(pRange->minimum(), nFirst);
        EXPECT_EQ(pRange->maximum(), nLast);
        EXPECT_EQ(pRange->lowerValue(), nFirst + c.nLowOffset);
        EXPECT_EQ(pRange->upperValue(), nLast - c.nHighOffset);
        ASSERT_NE(m_pWindow->composite(), nullptr);
        EXPECT_EQ(*m_pWindow->composite(), chosen);
    }
    // Choosing a sensor puts the range back to that sensor's full range, and the picture with it.
    m_pWindow->setColorSensorType(m_pWindow->sensorCombo()->currentText());
    EXPECT_EQ(pRange->lowerValue(), nFirst);
    EXPECT_EQ(pRange->upperValue(), nLast);
    EXPECT_EQ(*m_pWindow->composite(), full);
}

// Sensor tables that cannot be read: each choice of it in the list brings the box (the list
// reports a new choice twice, a repeated one once), and the previous table, range and picture
// stay. A deferred refresh does not bring the box again for the table already reported.
TEST_F(ColorRenderingWindowTest, SensorChoice_TableCannotBeRead_BoxAtEveryChoicePictureKept)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QStringLiteral("600"))});
    QComboBox* pCombo = m_pWindow->sensorCombo();
    pCombo->addItem(QStringLiteral("Missing"));
    // The sensor tables' container goes away while the page is up.
    const QString container = acquisitiontest::libraryFolder() + QStringLiteral("ColorSensor.hxz");
    ASSERT_TRUE(QFile::rename(container, container + QStringLiteral(".away")));
    struct PutBack {
        QString path;
        ~PutBack() { QFile::rename(path + QStringLiteral(".away"), path); }
    } putBack{container};
    QSpanSlider* pRange = m_pWindow->colorRangeSlider();
    pRange->setSpan(pRange->minimum() + 30, pRange->maximum() - 30);
    const int nLow = pRange->lowerValue();
    const int nHigh = pRange->upperValue();
    const QImage before = *m_pWindow->composite();
    // Chosen as a user chooses it: the list opened, the item made current, Return.
    const auto choose = [pCombo](const QString& strItem) {
        pCombo->showPopup();
        pCombo->view()->setCurrentIndex(pCombo->model()->index(pCombo->findText(strItem), 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(pCombo->view(), &press);
    };
    const QString text = QStringLiteral("The color sensor property database is not available in the application folder");
    ModalBoxCloser closer;
    choose(QStringLiteral("Missing"));
    EXPECT_EQ(closer.texts(), (QStringList{text, text})) << "a new choice";
    choose(QStringLiteral("Missing"));
    EXPECT_EQ(closer.texts(), (QStringList{text, text, text})) << "the same choice again";
    EXPECT_EQ(pRange->lowerValue(), nLow);
    EXPECT_EQ(pRange->upperValue(), nHigh);
    EXPECT_EQ(*m_pWindow->composite(), before);
    m_pWindow->updateColorRangePalette();
    EXPECT_EQ(closer.texts().size(), 3) << "the refresh repeated the box";
}

// A deferred refresh that comes due while the failure's box waits for its answer finds the failure
// shown: one choice, one box.
TEST_F(ColorRenderingWindowTest, SensorChoice_RefreshDueWhileTheBoxWaits_OneBox)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QStringLiteral("600"))});
    const QString container = acquisitiontest::libraryFolder() + QStringLiteral("ColorSensor.hxz");
    ASSERT_TRUE(QFile::rename(container, container + QStringLiteral(".away")));
    struct PutBack {
        QString path;
        ~PutBack() { QFile::rename(path + QStringLiteral(".away"), path); }
    } putBack{container};
    QStringList lstTexts;
    QList<QWidget*> lstSeen;
    bool bRefreshAsked = false;
    QTimer oAnswer;
    QObject::connect(&oAnswer, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox)
            return;
        if (!lstSeen.contains(pBox)) {
            lstSeen << pBox;
            lstTexts << pBox->text();
        }
        if (!bRefreshAsked) {
            // The refresh comes due while this box is open.
            bRefreshAsked = true;
            QTimer::singleShot(0, m_pWindow, [this] { m_pWindow->updateColorRangePalette(); });
            return;
        }
        pBox->close();
    });
    QComboBox* pCombo = m_pWindow->sensorCombo();
    pCombo->addItem(QStringLiteral("Missing"));
    oAnswer.start(0);
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("Missing")));
    oAnswer.stop();
    EXPECT_EQ(lstTexts.size(), 1) << lstTexts.join(QLatin1Char('|')).toStdString();
}

// The window's deferred refresh (a timer after it is shown, resized, entered or left) while a
// step works, in a turn that the step serves, finds the sensor table gone: the failure's box does
// not come up over the step, which did not ask it; it comes once the step has ended, once.
TEST_F(ColorRenderingWindowTest, RefreshWhileAStepWorks_TheFailureIsToldOnceTheStepHasEnded)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QStringLiteral("600"))});
    const QString container = acquisitiontest::libraryFolder() + QStringLiteral("ColorSensor.hxz");
    ASSERT_TRUE(QFile::rename(container, container + QStringLiteral(".away")));
    struct PutBack {
        QString path;
        ~PutBack() { QFile::rename(path + QStringLiteral(".away"), path); }
    } putBack{container};
    const QString text = QStringLiteral("The color sensor property database is not available in the application folder");
    bool bStepWorks = false;
    const ShownBoxes oShown([&bStepWorks] { return bStepWorks; });
    ModalBoxCloser closer;
    {
        const hxtoolkit::CloseBlock oStep;
        bStepWorks = true;
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            QMetaObject::invokeMethod(m_pWindow, [this] { m_pWindow->updateColorRangePalette(); }, Qt::QueuedConnection);
            hxtoolkit::processEvents();
        }
        bStepWorks = false;
    }
    EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&closer] { return !closer.texts().isEmpty(); }, 10000)) << "the failure was never told";
    QApplication::processEvents();
    EXPECT_EQ(closer.texts(), QStringList{text});
    for (const ShownBoxes::Box& box : oShown.boxes())
        EXPECT_FALSE(box.condition) << "a box came up while the step worked: " << box.text.toStdString();
}

// A click whose filter text is empty makes 0 the lowest filter wavelength; it never takes part.
TEST_F(ColorRenderingWindowTest, FilterRange_EmptyFilterText_LowestIsZero)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QString()), filterClick(2, QStringLiteral("600"))});
    EXPECT_EQ(m_pWindow->lowerLimitLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(m_pWindow->upperLimitLabel()->text(), QStringLiteral("600"));
    EXPECT_EQ(m_pWindow->filterRangeSlider()->minimum(), 0);
    EXPECT_EQ(m_pWindow->filterRangeSlider()->lowerValue(), 0);
    EXPECT_EQ(m_pWindow->filterRangeSlider()->upperValue(), 600);
}

// Copy, export and print stay offered when there is no picture to render.
TEST_F(ColorRenderingWindowTest, Outputs_NoLuminescentImage_ButtonsEnabled)
{
    hxacqgen::AcquisitionSpec first = filterClick(0, QStringLiteral("520"));
    first.bLuminescent = false;
    hxacqgen::AcquisitionSpec second = filterClick(1, QStringLiteral("600"));
    second.bLuminescent = false;
    open({first, second});
    EXPECT_EQ(m_pWindow->composite(), nullptr);
    EXPECT_TRUE(m_pWindow->copyButton()->isEnabled());
    EXPECT_TRUE(m_pWindow->exportButton()->isEnabled());
    EXPECT_TRUE(m_pWindow->printButton()->isEnabled());
}

TEST_F(ColorRenderingWindowTest, ScaledImages_MissingImageAndLargerImage_PairedAndBroughtToOneSize)
{
    // The second click has no luminescent image; the fourth is larger at the same binning.
    hxacqgen::AcquisitionSpec none = filterClick(1, QStringLiteral("560"));
    none.bLuminescent = false;
    open({filterClick(0, QStringLiteral("520")), none, filterClick(2, QStringLiteral("640")),
          filterClick(3, QStringLiteral("700"), 40)});
    ASSERT_EQ(m_pWindow->scaledImageCount(), 3);
    const double wavelengths[3] = {520, 640, 700};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(m_pWindow->scaledWavelength(i), wavelengths[i]) << i;
        EXPECT_EQ(m_pWindow->scaledImage(i)->getWidth(), 32) << i;
        EXPECT_EQ(m_pWindow->scaledImage(i)->getHeight(), 32) << i;
    }
    EXPECT_EQ(m_pWindow->composite()->size(), QSize(32, 32));
}

TEST_F(ColorRenderingWindowTest, ExportAndCopy_PngAndClipboard_CompositeAndViewPicture)
{
    open({filterClick(0, QStringLiteral("520")), filterClick(1, QStringLiteral("600"))});
    QTemporaryDir out;
    int nAsked = 0;
    QStringList names = {out.path() + QStringLiteral("/picture")};
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString* pSelected) {
        *pSelected = QStringLiteral("PNG Image (*.png)");
        return nAsked < names.size() ? names.at(nAsked++) : QString();
    });
    m_pWindow->onClickExport();
    QImageReader reader(out.path() + QStringLiteral("/picture.png"));
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(written, *m_pWindow->composite());

    // A name of 186 characters: the message, then the dialog again (cancelled here).
    {
        ModalBoxCloser closer(QMessageBox::Ok);
        nAsked = 0;
        names = QStringList{out.path() + QLatin1Char('/') + QString(182, QLatin1Char('p')) + QStringLiteral(".png")};
        m_pWindow->onClickExport();
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).startsWith(QStringLiteral("The path you entered:")));
        EXPECT_EQ(nAsked, 1);
    }

    m_pWindow->onClickCopy();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), m_pWindow->getView()->size() * m_pWindow->getView()->devicePixelRatio());
}

TEST_F(ColorRenderingWindowTest, MultiWavelength_OneFilterOrOpen_NotSet)
{
    hxacqgen::AcquisitionSpec open1;
    open1.strClickNumber = QStringLiteral("ABC20250606100000");
    hxacqgen::AcquisitionSpec open2 = open1;
    open2.strClickNumber = QStringLiteral("ABC20250606100500");
    open({open1, filterClick(1, QStringLiteral("600"))});
    EXPECT_FALSE(m_oSequence.pSequence->isMultiWavelengthSequence());
}
