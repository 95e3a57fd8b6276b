// The histogram window: histograms from the data window shown with their limits, the Full/Revert
// states, the bin count, and the region step counting only the pixels of an ROI.

#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSProfileWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/windows/HXSHistogramDataInfo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"

#include "../../tools/hxacqgen/HXAcquisitionGenerator.h"
#include "GraphTestSupport.h"
#include "ProgramWindowsTest.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "workspace/HXSWorkSpace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtCharts/QXYSeries>

#include <cmath>

namespace {

/// A histogram as an image window sends it: counts over a range, with its description.
struct SentHistogram {
    // Spreads 256 float pixels evenly from min to max and counts them into the given number of
    // bins. With 10 and 900, pixel 0 is 10, pixel 51 is 10 + 890 * 51 / 255 = 188 and pixel 255 is
    // 900. The unit goes into the description only; the pixel values are not converted.
    SentHistogram(double min, double max, long bins, int unit, const QString& name = QStringLiteral("ABC : Luminescent"))
    {
        info.strDataName = name;
        info.eDisplayUnit = unit;
        CILImage image;
        image.InitWithType(HXS_DT_FLOAT, 16, 16);
        auto* p = static_cast<float*>(image.get_data());
        for (int i = 0; i < 256; ++i)
            p[i] = float(min + (max - min) * i / 255.0);
        // The pixels were written through the raw pointer, so the statistics are renewed here
        // before the image is counted.
        image.RefreshImageStats();
        histogram.setMaxBins(bins);
        histogram.setImageMin(min);
        histogram.setImageMax(max);
        image.Histogram(histogram);
        histogram.setRelatedData(&info);
    }
    // The histogram keeps the address of this member as its related data. A SentHistogram must
    // therefore stay where it was built for as long as a window may read it, and must not be
    // copied.
    SHistogramDataInfo info;
    CILHistogram histogram;
};

// Starts and shows an empty histogram window for one test. A test that declares its SentHistogram
// after the fixture destroys the histogram first, so nothing may make the window read it during
// the teardown.
struct HistogramFixture {
    HistogramFixture()
    {
        EXPECT_EQ(window.initInstance(), 0);
        window.show();
        QApplication::processEvents();
    }
    // Runs before the window member is destroyed, so the window is already hidden when its own
    // destructor starts.
    ~HistogramFixture() { window.hide(); }
    CHXSHistogramWindow window{nullptr, "HistogramWindow", Qt::WindowFlags()};
};

TEST(HistogramWindow, CountsHistogram_LimitsStepsAndChart)
{
    HistogramFixture f;
    // Unit 0 gives whole-number steps: with limits 10 and 900 the boxes may meet no closer than 1,
    // which makes 899 the highest minimum and 11 the lowest maximum.
    SentHistogram sent(10, 900, 100, 0);
    f.window.setSignalHistgramData(&sent.histogram);
    EXPECT_EQ(f.window.m_pMinSpinBox->value(), 10);
    EXPECT_EQ(f.window.m_pMaxSpinBox->value(), 900);
    EXPECT_EQ(f.window.m_pMinSpinBox->maximum(), 899); // max >= min + 1
    EXPECT_EQ(f.window.m_pMaxSpinBox->minimum(), 11);
    EXPECT_EQ(f.window.m_pMinSpinBox->singleStep(), 1);
    EXPECT_FALSE(f.window.m_pMinSpinBox->isUsingFloatDomain());
    EXPECT_EQ(f.window.m_pNumBinsSpinBox->value(), 100);
    EXPECT_EQ(f.window.histogramView()->valueCount(), 100u);
    EXPECT_EQ(f.window.histogramView()->getDatasetName(), QStringLiteral("ABC : Luminescent"));
}

TEST(HistogramWindow, NewHistogram_ChartRebuiltOnceWithItsBinsAndTitle)
{
    HistogramFixture f;
    SentHistogram first(10, 900, 100, 0);
    f.window.setSignalHistgramData(&first.histogram);
    // Carries out the deletions that the first histogram left pending. Otherwise they would be
    // carried out at the later flush and be counted as deletions caused by the second histogram.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counting starts here, after the first chart is in place, so the count covers only what the
    // second histogram does.
    graphtest::DeletedCharts deleted;
    SentHistogram second(0, 500, 50, 0, QStringLiteral("DEF : Luminescent"));
    f.window.setSignalHistgramData(&second.histogram);
    // Objects released with deleteLater() go away only when their event is delivered. No event
    // loop runs in this test, so the events are sent by hand before the count is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deleted.count, 1); // only the chart shown before
    QtCharts::QChart* chart = f.window.histogramView()->chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->title().contains(QStringLiteral("DEF : Luminescent")));
    ASSERT_EQ(chart->series().size(), 1);
    const auto* series = qobject_cast<QtCharts::QXYSeries*>(chart->series().first());
    ASSERT_NE(series, nullptr);
    // The line has one point per bin, so the 50 bins of the second histogram replace the 100 of
    // the first.
    EXPECT_EQ(series->count(), 50);
}

TEST(HistogramWindow, EfficiencyHistogram_ScientificWithFifteenDecimals)
{
    HistogramFixture f;
    // Values this small show why the number of decimals matters: with 4 decimals, 2.5e-8 would be
    // rounded to 0 in the box, while 15 decimals keep it to within 1e-15.
    SentHistogram sent(2.5e-8, 3e-7, 50, 3);
    f.window.setSignalHistgramData(&sent.histogram);
    EXPECT_TRUE(f.window.m_pMinSpinBox->isUsingFloatDomain());
    EXPECT_EQ(f.window.m_pMinSpinBox->decimals(), 15);
    EXPECT_NEAR(f.window.m_pMinSpinBox->value(), 2.5e-8, 1e-15);
    // Sent to the same window, so the boxes must also come back from 15 decimals to 4 when the
    // unit changes, not only start out with the right number.
    SentHistogram radiance(1e5, 1e7, 50, 1, QStringLiteral("ABC : Luminescent"));
    f.window.setSignalHistgramData(&radiance.histogram);
    EXPECT_EQ(f.window.m_pMaxSpinBox->decimals(), 4);
}

// The bin box keeps at most 65535 bins and has no lower limit of its own: 0 bins draws an empty
// histogram, which the image library refuses to count.
TEST(HistogramWindow, BinCount_Bounds_65535AndNoLowerLimit)
{
    HistogramFixture f;
    SentHistogram sent(0, 100, 512, 0);
    f.window.setSignalHistgramData(&sent.histogram);
    // The box limits the value itself, so 70000 becomes 65535 and is not refused.
    f.window.m_pNumBinsSpinBox->setValue(70000);
    EXPECT_EQ(f.window.m_pNumBinsSpinBox->value(), 65535);
    f.window.m_pNumBinsSpinBox->setValue(0);
    EXPECT_EQ(f.window.m_pNumBinsSpinBox->value(), 0);
    // The tool bar's controls carry their names.
    for (const char* pszName : {"m_pMinBinLabel", "m_pMinSpinBox", "m_pMaxBinLabel", "m_pMaxSpinBox", "m_pNumBinsLabel",
                                "m_pNumBinsSpinBox", "m_pPlotLabel", "m_pROIListCB", "m_pLine1", "m_pExportButton",
                                "m_pCopyButton", "m_pPrintButton"})
        EXPECT_NE(f.window.findChild<QWidget*>(QLatin1String(pszName)), nullptr) << pszName;
}

/// The histogram window's tests that need an image window with a dataset as the active data window.
class HistogramWithDataWindow : public apptest::ProgramWindowsTest {
protected:
    // Opens a generated acquisition, makes its window active and lets the pending events run, so
    // that the program sees the new active window. Returns null when the acquisition could not be
    // opened; the tests assert on it.
    CHXSImageWindow* openActive(const QString& strClick)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 16, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        return pWindow;
    }
};

// Walks one window through its states in order, each step starting from the state the step before
// left behind. Text, check mark and isFullMode() are tested separately because they do not change
// together: after an edit in full mode the text is still "Revert" and the mode still full, but the
// button is unchecked.
TEST_F(HistogramWithDataWindow, FullAndRevert_StateTable)
{
    ASSERT_NE(openActive(QStringLiteral("HSTF00000000000001")), nullptr);
    ASSERT_NE(getApp()->getActiveChildWindow(), nullptr);
    HistogramFixture f;
    SentHistogram sent(100, 600, 64, 0);
    f.window.setSignalHistgramData(&sent.histogram);
    QPushButton* full = f.window.m_pFullButton;

    // normal -> full
    full->click();
    EXPECT_EQ(full->text(), QStringLiteral("Revert"));
    EXPECT_TRUE(full->isChecked());
    EXPECT_TRUE(f.window.isFullMode());
    // full -> normal: a new histogram from the data window ends full mode
    SentHistogram wider(0, 5000, 64, 0);
    f.window.setSignalHistgramData(&wider.histogram);
    EXPECT_EQ(full->text(), QStringLiteral("Full"));
    EXPECT_FALSE(full->isChecked());
    EXPECT_FALSE(f.window.isFullMode());

    // full, then a box edited: "edited in full" keeps the text, unchecks the button
    full->click();
    // 4000 lies inside the 0 to 5000 now shown, so the box accepts it as it is and the change
    // counts as an edit of the range.
    f.window.m_pMaxSpinBox->setValue(4000);
    EXPECT_EQ(full->text(), QStringLiteral("Revert"));
    EXPECT_FALSE(full->isChecked());
    EXPECT_TRUE(f.window.isFullMode());
    // a click acts as Revert: the range saved at Full comes back
    full->click();
    EXPECT_EQ(full->text(), QStringLiteral("Full"));
    EXPECT_EQ(f.window.m_pMinSpinBox->value(), 0);
    // The edited 4000 is dropped and the maximum returns to 5000, the value shown when Full was
    // clicked. The older 100 to 600 must not come back, since the wider histogram replaced it
    // before that click.
    EXPECT_EQ(f.window.m_pMaxSpinBox->value(), 5000);
    EXPECT_FALSE(f.window.isFullMode());

    // A new data name resets the button as well; updateWindow ends full mode.
    full->click();
    f.window.updateWindow();
    EXPECT_EQ(full->text(), QStringLiteral("Full"));
    EXPECT_FALSE(full->isChecked());
}

// With no active data window, a sequence window active, or no dataset, Full and Revert change
// nothing: the button keeps its text and check state and full mode stays as it was.
TEST_F(HistogramWithDataWindow, FullOrRevert_WithoutAnImageWindowsDataset_ChangesNothing)
{
    HistogramFixture f;
    SentHistogram sent(100, 600, 64, 0);
    f.window.setSignalHistgramData(&sent.histogram);
    QPushButton* full = f.window.m_pFullButton;
    // Reads both limits just before the click, so the comparison afterwards covers this click
    // alone. The expected text, check mark and mode are passed in because the same test is made
    // from normal mode and from full mode.
    const auto expectUnchanged = [&](const char* pszText, bool bChecked, bool bFull) {
        const double dMin = f.window.m_pMinSpinBox->value();
        const double dMax = f.window.m_pMaxSpinBox->value();
        full->click();
        EXPECT_EQ(full->text(), QLatin1String(pszText));
        EXPECT_EQ(full->isChecked(), bChecked);
        EXPECT_EQ(f.window.isFullMode(), bFull);
        EXPECT_EQ(f.window.m_pMinSpinBox->value(), dMin);
        EXPECT_EQ(f.window.m_pMaxSpinBox->value(), dMax);
    };
    {
        SCOPED_TRACE("no data window");
        // Depends on running before the sequence and the acquisition are opened; later there is
        // always an active window.
        ASSERT_EQ(getApp()->getActiveChildWindow(), nullptr);
        expectUnchanged("Full", false, false);
    }
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("HSTS00000000000001"));
    ASSERT_NE(pSequence, nullptr);
    {
        SCOPED_TRACE("sequence window");
        ASSERT_EQ(getApp()->getActiveChildWindow(), pSequence);
        expectUnchanged("Full", false, false);
    }
    // In full mode, a Revert click while the sequence window is active keeps full mode.
    CHXSImageWindow* pImage = openActive(QStringLiteral("HSTF00000000000002"));
    // The image window is needed to get into full mode at all, since the two clicks above were
    // without effect.
    ASSERT_NE(pImage, nullptr);
    full->click();
    ASSERT_EQ(full->text(), QStringLiteral("Revert"));
    ASSERT_TRUE(full->isChecked());
    ASSERT_TRUE(f.window.isFullMode());
    // Changes the active window while the histogram window stays in full mode; the events are
    // processed so that the change has arrived before the click.
    getApp()->getWorkSpace()->setActiveChildWindow(pSequence);
    QApplication::processEvents();
    ASSERT_EQ(getApp()->getActiveChildWindow(), pSequence);
    {
        SCOPED_TRACE("sequence window, in full mode");
        // A click on a checkable button flips its check mark by itself, so the mark being still
        // set shows that the window put it back.
        expectUnchanged("Revert", true, true);
    }
}

TEST(HistogramWindow, MinimumAboveMaximum_Ignored)
{
    HistogramFixture f;
    SentHistogram sent(100, 600, 64, 1);
    f.window.setSignalHistgramData(&sent.histogram);
    const double max = f.window.m_pMaxSpinBox->value();
    // Calls the slot directly with 10 more than the maximum. Through setValue() the box would cut
    // the number down to its own upper limit and the slot would never see a crossed range.
    f.window.onValueChangedMinSpinBox(max + 10);
    EXPECT_EQ(f.window.m_pMaxSpinBox->value(), max);
    EXPECT_EQ(f.window.m_pFullButton->text(), QStringLiteral("Full"));
}

// Gives the pixels inside a circle another value than the rest, so the bins show which pixels were
// counted. With 100 bins over 0 to 1000 each bin is 10 wide: the inside value 10 falls into bin 1
// and the outside value 500 into bin 50. A correct region count therefore fills bin 1 and leaves
// bin 50 empty.
TEST(HistogramWindow, RegionStep_OneCircle_OnlyItsPixelsCounted)
{
    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.nSize = 64;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_FALSE(folder.isEmpty());
    CHXSDataset dataset;
    ASSERT_EQ(dataset.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    dataset.setActiveImage(HXS_IMAGE_LUMINESCENT);
    CILImage* image = dataset.getCoreImage(tag_eimagetype(17));
    ASSERT_TRUE(image);
    image->ChangeType(HXS_DT_FLOAT);
    image->setConstData(500.0);
    CROICircle circle;
    circle.setObjectType(0x10000001L);
    circle.setROIName("ROI 1");
    circle.setCenterPos(32, 32);
    circle.setSize(16, 16);
    ASSERT_TRUE(dataset.roiManager()->createROI(&circle));
    // The ROI in image pixels: fill it with 10.
    QList<CROIBase*> rois;
    // The list holds copies that belong to the caller, which is why they are deleted as soon as
    // the mask has been drawn.
    dataset.roiManager()->getROIObjectListCopyInImageCoords(&rois);
    ASSERT_EQ(rois.size(), 1);
    std::vector<float> mask(64 * 64, 0.0f);
    // Draws the region as 1.0 into a mask of 64 by 64 zeros. Mask and image have the same size, so
    // one index addresses the same pixel in both.
    CROIManager::setROIMaskImage_Core_tmpl<float>(rois.first(), mask.data(), 64, 64);
    qDeleteAll(rois);
    long inside = 0;
    auto* p = static_cast<float*>(image->get_data());
    for (int i = 0; i < 64 * 64; ++i) {
        if (mask[size_t(i)] == 1.0f) {
            p[i] = 10.0f;
            ++inside;
        }
    }
    image->RefreshImageStats();
    // With an empty region the comparison of bin 1 with the number of inside pixels would read 0
    // == 0 and prove nothing.
    ASSERT_GT(inside, 0);

    CILHistogram histogram;
    histogram.setMaxBins(100);
    histogram.setImageMin(0);
    histogram.setImageMax(1000);
    ASSERT_TRUE(hxgraph::histogramWithinRegion(&dataset, QStringLiteral("ROI 1"), histogram));
    // Must have as many elements as the histogram has bins, because getData() is handed only the
    // bare pointer and no length.
    std::vector<double> bins(100);
    histogram.getData(HXS_DT_DOUBLE, bins.data());
    EXPECT_EQ(bins[1], double(inside));
    EXPECT_EQ(bins[0], 0.0);
    EXPECT_EQ(bins[50], 0.0);
    // Uses the same histogram object again. The only ROI is the circle, so the count must be the
    // same; twice the number would mean that the earlier counts were added to.
    EXPECT_TRUE(hxgraph::histogramWithinRegion(&dataset, QStringLiteral("All ROIs"), histogram));
    histogram.getData(HXS_DT_DOUBLE, bins.data());
    EXPECT_EQ(bins[1], double(inside));
    // "Full Image" names no region, and the function answers false instead of counting the whole
    // image.
    EXPECT_FALSE(hxgraph::histogramWithinRegion(&dataset, QStringLiteral("Full Image"), histogram));
}

} // namespace

#include "workspace/HXSWindowConnections.h"

#include <QMetaObject>

namespace {

// The connection table names its slots as text, which the compiler cannot check. A renamed or
// removed slot would show up only when the connection is made, so each row for these two windows
// is looked up in the receiver's meta-object.
TEST(GraphWindowWiring, ImageWindowRows_ReceiverSlotsDeclared)
{
    CHXSHistogramWindow histogram(nullptr, "HistogramWindow", Qt::WindowFlags());
    ASSERT_EQ(histogram.initInstance(), 0);
    CHXSProfileWindow profile(nullptr, "Line Profile Window", Qt::WindowFlags());
    ASSERT_EQ(profile.initInstance(), 0);
    int checked = 0;
    for (const hxapp::SConnectionRow& row : hxapp::imageWindowConnections()) {
        QObject* receiver = nullptr;
        if (row.nReceiver == hxapp::kRoleHistogramWindow)
            receiver = &histogram;
        else if (row.nReceiver == hxapp::kRoleProfileWindow)
            receiver = &profile;
        if (!receiver)
            continue;
        // indexOfSlot() finds a slot only by its normalized signature, without extra spaces or
        // const references, and returns -1 when there is none.
        const QByteArray slot = QMetaObject::normalizedSignature(row.pszSlot);
        EXPECT_GE(receiver->metaObject()->indexOfSlot(slot.constData()), 0) << row.pszSlot;
        ++checked;
    }
    // Keeps the loop from passing without testing anything when rows are lost. The number has to
    // be changed together with the table when a row for either window is added or removed.
    EXPECT_EQ(checked, 8);
}

} // namespace

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "palettes/HXSImageInfoPalette.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "toolpalette/HXSToolPalette.h"
#include "AppTestSupport.h"

#include <QPointer>
#include <QToolButton>

namespace {

TEST(GraphWindowWiring, ApplicationGetters_MadeOnceHiddenInTheWorkspace)
{
    CHXSApplication* app = getApp();
    ASSERT_TRUE(app);
    CHXSHistogramWindow* histogram = app->getHistogramWnd();
    ASSERT_TRUE(histogram);
    EXPECT_EQ(app->getHistogramWnd(), histogram);
    EXPECT_EQ(histogram->objectName(), QStringLiteral("HistogramWindow"));
    EXPECT_FALSE(histogram->isVisible());
    CHXSProfileWindow* profile = app->getProfileWnd();
    ASSERT_TRUE(profile);
    EXPECT_EQ(app->getProfileWnd(), profile);
    EXPECT_EQ(profile->windowTitle(), QStringLiteral("Line Profile Window"));
    // Shown first, so that the hiding has something to do and the last check cannot pass on a
    // window that was never visible.
    profile->show();
    app->hideAllGraphWindows();
    EXPECT_FALSE(profile->isVisible());
}

// Hiding the graph windows turns the image information palette's graph buttons off and hides the
// ROI properties window (made when missing) only once no data window is left.
TEST(GraphWindowWiring, HideAllGraphWindows_InfoButtonsOff_RoiPropertiesOnlyWithoutDataWindows)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    CHXSApplication* app = getApp();
    CHXSImageInfoPalette* info = app->getToolPalette()->getImageInfoPalette();
    ASSERT_NE(info, nullptr);
    const QList<QToolButton*> buttons = {info->histogramButton(), info->kineticPlotButton(), info->plot3DButton()};
    // Used after the buttons' checkable state may vary: setChecked() has no effect on a button
    // that is not checkable, so that is turned on first.
    auto checkAll = [&] {
        for (QToolButton* button : buttons) {
            button->setCheckable(true);
            button->setChecked(true);
        }
    };

    // Takes the existing window away, so the hiding below has to make a new one.
    delete app->getRoiPropertiesWnd();
    checkAll();
    app->hideAllGraphWindows();
    for (QToolButton* button : buttons)
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
    QPointer<CHXSROIPropertiesDlg> properties;
    // Searches the top-level widgets before the getter is asked again, so the getter cannot be
    // what made the window found here.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CHXSROIPropertiesDlg*>(widget))
            properties = dialog;
    ASSERT_FALSE(properties.isNull()) << "made by the hiding";
    EXPECT_EQ(properties.data(), app->getRoiPropertiesWnd());

    // One data window open: the ROI properties window stays; none left: it goes.
    QTemporaryDir dir;
    ASSERT_NE(apptest::openGeneratedAcquisition(dir.path(), QStringLiteral("HIDEALL00000000001"), 16, false), nullptr);
    // Shown before each hiding, so the two results differ only by whether a data window is open.
    properties->show();
    app->hideAllGraphWindows();
    EXPECT_TRUE(properties->isVisible());
    apptest::closeAllDataWindows();
    properties->show();
    app->hideAllGraphWindows();
    EXPECT_FALSE(properties->isVisible());
}

} // namespace
