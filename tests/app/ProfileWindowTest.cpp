// The line-profile window: controls from the image window, start-up geometry, profile intake and
// default limits in both domains, limit rules, constrained mode and the export end to end.

#include "graphs/HXSProfileWindow.h"

#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hximage/CILLineProfile.h"

#include "GraphTestSupport.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtCharts/QXYSeries>

#include <memory>
#include <vector>

namespace {

// Feeds made-up line profiles to a real profile window and checks its limits, controls, chart and
// exported text. The fixture stores default settings, initialises and shows the window; send()
// then wraps values and a data record in a profile and hands it over, after which a test reads the
// controls and the profile view. The record stays owned by the test, since only its address is
// passed. Settings live in a shared preference object, so they are reset before each window is
// initialised. The last test also counts charts deleted by the event loop.
struct ProfileFixture {
    ProfileFixture()
    {
        // Must come before initInstance(), or a rectangle and switches stored earlier could
        // replace the defaults the tests expect.
        CHXPreference::getSettings()->setProfileSettings(SWndSettings());
        // EXPECT is used because gtest's ASSERT macros contain a return and cannot stand in a
        // constructor.
        EXPECT_EQ(window.initInstance(), 0);
        window.show();
        // Lets the pending show and resize events arrive before a test reads size, position or
        // controls.
        QApplication::processEvents();
    }
    ~ProfileFixture() { window.hide(); }

    /// A counts profile of \a values along a row, with the record \a record.
    void send(const std::vector<double>& values, sAdditionalProfileData& record, bool reload = false)
    {
        // The profile lives only for this call, while the tests read the view afterwards, so the
        // window cannot depend on this object later.
        CILLineProfile profile;
        profile.values() = values;
        profile.setLineNumber(40, CILLineProfile::RowLine);
        profile.setRelatedData(&record);
        window.setProfileData(&profile, reload);
    }
    static sAdditionalProfileData counts(const QString& title)
    {
        sAdditionalProfileData r;
        setProfileUnitText(r.szXAxisUnit, "pixels");
        setProfileUnitText(r.szYAxisUnit, "Counts");
        // With a step of 1.0 the X value equals the index, so 200 values span 0 to 199.
        r.dXStep = 1.0;
        r.strTitle = title;
        return r;
    }
    CHXSProfileWindow window{nullptr, "Line Profile Window", Qt::WindowFlags()};
};

// Gives n evenly spaced values with both ends included: ramp(5, 0, 10) is 0, 2.5, 5, 7.5, 10. It
// falls if last is below first, and n must not be negative.
std::vector<double> ramp(int n, double first, double last)
{
    std::vector<double> v(static_cast<size_t>(n));
    // The product is formed in double before the division, so no integer division cuts the
    // fraction. The max() avoids dividing by zero for n = 1, which gives just first.
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = first + (last - first) * i / std::max(1, n - 1);
    return v;
}

TEST(ProfileWindow, SetWidgetStatus_WidthRangeAndOrientation_NoSignal)
{
    ProfileFixture f;
    // The spy is attached before the call, so a signal sent while the combo box is being set would
    // be recorded.
    QSignalSpy orientation(&f.window, SIGNAL(orientationChanged(eLPOrientation)));
    f.window.setWidgetStatus(3, 25, 1);
    EXPECT_EQ(f.window.m_pWidthSpinBox->minimum(), 1);
    EXPECT_EQ(f.window.m_pWidthSpinBox->maximum(), 25);
    EXPECT_EQ(f.window.m_pWidthSpinBox->value(), 3);
    EXPECT_EQ(f.window.m_pOrienCombo->currentText(), QStringLiteral("Vertical"));
    EXPECT_TRUE(f.window.m_pWidthSpinBox->isEnabled());
    EXPECT_TRUE(orientation.isEmpty());
    f.window.setWidgetStatus(3, 25, 2); // free hand: no width
    EXPECT_FALSE(f.window.m_pWidthSpinBox->isEnabled());
}

TEST(ProfileWindow, InitInstance_NoStoredRectangle_CentredOnTheScreen)
{
    ProfileFixture f;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(f.window.size(), QSize(760, 230)); // the minimum size wins over 680 x 200
    // The position is worked out from the requested 680 x 200, not from the larger final size:
    // half of it is 340 and 100. On a 1920 x 1080 screen at the origin the centre is (959, 539),
    // which puts the window at (619, 439).
    EXPECT_EQ(f.window.x(), screen.center().x() - 340);
    EXPECT_EQ(f.window.y(), screen.center().y() - 100);
    EXPECT_TRUE(f.window.m_pFullScaleChkBox->isChecked());
    // Full scale is on by default, and the Y limits cannot be edited while it is.
    EXPECT_FALSE(f.window.m_pYMinSB->isEnabled());
}

TEST(ProfileWindow, CountsProfile_DefaultLimitsAndYRounding)
{
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("A : Luminescent"));
    // The values fall, so the Y maximum is the first point and the minimum the last; taking the
    // ends in order would swap the limits.
    f.send(ramp(200, 12.5, -3.7), record, true);
    EXPECT_EQ(f.window.m_pMinXSpinBox->minimum(), 0);
    EXPECT_EQ(f.window.m_pMinXSpinBox->maximum(), 199);
    EXPECT_EQ(f.window.m_pMinXSpinBox->value(), 0);
    // X max starts at 1, one above the lowest X min, so the range keeps at least two points.
    EXPECT_EQ(f.window.m_pXMaxSB->minimum(), 1);
    EXPECT_EQ(f.window.m_pXMaxSB->maximum(), 199);
    EXPECT_EQ(f.window.m_pXMaxSB->value(), 199);
    // Both Y limits move upwards to a whole number: 12.5 becomes 13 and -3.7 becomes -3.
    EXPECT_EQ(f.window.m_pYMaxSB->value(), 13);
    EXPECT_EQ(f.window.m_pYMinSB->value(), -3);
    EXPECT_FALSE(f.window.m_pXMaxSB->isUsingFloatDomain());
    EXPECT_EQ(f.window.profileView()->valueCount(), 200u);
    EXPECT_EQ(f.window.profileView()->getDatasetName(), QStringLiteral("A : Luminescent"));
}

TEST(ProfileWindow, CalibratedProfile_StepsDecimalsAndScientificY)
{
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("B : Luminescent"));
    setProfileUnitText(record.szXAxisUnit, "cms");
    record.dXStep = 0.05;
    record.bCalibrated = true;
    // Only the display unit changes between the passes. The X checks hold for both, while the Y
    // decimals go from 4 to 15.
    for (int unit : {1, 3}) {
        record.nDisplayUnit = unit;
        f.send(ramp(101, 0.0, 5e6), record, true);
        EXPECT_TRUE(f.window.m_pXMaxSB->isUsingFloatDomain());
        // 101 points have 100 steps between them, and 100 * 0.05 = 5.0.
        EXPECT_NEAR(f.window.m_pXMaxSB->maximum(), 5.0, 1e-6);
        EXPECT_NEAR(f.window.m_pXMaxSB->singleStep(), 0.05, 1e-7);
        EXPECT_EQ(f.window.m_pYMinSB->decimals(), unit == 3 ? 15 : 4);
        EXPECT_NEAR(f.window.m_pYMinSB->singleStep(), 0.01, 1e-9); // Min() is exactly 0
    }
}

TEST(ProfileWindow, Limits_SameImageKeptOtherImageResetFreeHandCut)
{
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("A : Luminescent"));
    f.send(ramp(200, 0, 10), record, true);
    f.window.m_pXMaxSB->setValue(150);
    f.window.m_pMinXSpinBox->setValue(20);
    // Same title and length, and no reload asked for, so the limits set by hand must survive the
    // new values.
    f.send(ramp(200, 0, 20), record);
    EXPECT_EQ(f.window.m_pXMaxSB->value(), 150); // same image: limits kept
    // Both limits count: 150 - 20 + 1 = 131 points.
    EXPECT_EQ(f.window.profileView()->valueCount(), 131u);
    // In the pixel domain an X min at X max moves below it.
    f.window.m_pMinXSpinBox->setValue(150);
    EXPECT_EQ(f.window.m_pMinXSpinBox->value(), 149);

    // A shorter profile in horizontal orientation resets the limits.
    f.window.m_pMinXSpinBox->setValue(0);
    // X max stood at 150, beyond the last index 99 of the new profile, so it falls back to 99
    // although the title is unchanged.
    f.send(ramp(100, 0, 10), record);
    EXPECT_EQ(f.window.m_pXMaxSB->value(), 99);
    // In free hand the end is cut instead.
    f.window.m_pOrienCombo->setCurrentIndex(2);
    // The reload brings the range back to 0 to 199; with X max still limited to 99, the 190 below
    // would be clamped.
    f.send(ramp(200, 0, 10), record, true);
    f.window.m_pXMaxSB->setValue(190);
    // Indices 120 to 190 have no values now. The control keeps 190 and the view simply ends at the
    // last point, index 119.
    f.send(ramp(120, 0, 10), record);
    EXPECT_EQ(f.window.m_pXMaxSB->value(), 190);
    EXPECT_EQ(f.window.profileView()->valueCount(), 120u);
}

TEST(ProfileWindow, FullScaleAndLogScale_ControlsAndChartMode)
{
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("A : Luminescent"));
    f.send(ramp(50, 1, 100), record, true);
    // Full scale starts checked, so this click switches it off and frees the Y limits.
    f.window.m_pFullScaleChkBox->click();
    EXPECT_TRUE(f.window.m_pYMinSB->isEnabled());
    EXPECT_TRUE(f.window.m_pYMaxSB->isEnabled());
    f.window.m_pLogScaleChkBox->click();
    EXPECT_EQ(f.window.profileView()->getLogGraphMode(), eLogGraph);
    EXPECT_EQ(f.window.m_pXMaxSB->value(), 49); // log scale keeps the limits
}

TEST(ProfileWindow, ConstrainedMode_ClosedDatasetTitleAndControlsRestored)
{
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("XY1 : Luminescent"));
    f.send(ramp(20, 0, 5), record, true);
    // Puts the control into a known enabled state, so the mode has something to take away and give
    // back.
    f.window.m_pXMaxSB->setEnabled(true);
    f.window.setConstrainedModeOn(true);
    EXPECT_FALSE(f.window.m_pXMaxSB->isEnabled());
    EXPECT_FALSE(f.window.m_pOrienCombo->isEnabled());
    f.window.setConstrainedModeOn(false);
    EXPECT_TRUE(f.window.m_pXMaxSB->isEnabled());
    // Leaving the mode must restore each control's earlier state rather than enable everything:
    // full scale still holds Y min.
    EXPECT_FALSE(f.window.m_pYMinSB->isEnabled()); // it was disabled before: it stays so
    EXPECT_TRUE(f.window.m_pExportButton->isEnabled());
}

TEST(ProfileWindow, RecordGone_RefreshKeepsTheChartAndExportRefuses)
{
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("A : Luminescent"));
    f.send(ramp(20, 0, 5), record, true);
    // From here on the window has no profile data to work from, yet a refresh must not empty the
    // chart already drawn.
    f.window.setProfileDataReset();
    f.window.refreshProfileLimits();
    EXPECT_EQ(f.window.profileView()->valueCount(), 20u);
    QTemporaryDir dir;
    EXPECT_FALSE(f.window.writeMeasurementsToFileFunction(QStringLiteral(","), dir.filePath(QStringLiteral("p.csv"))));
    // The directory is new, so a file here could only come from the refused export: it must fail
    // before creating one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("p.csv"))));
}

TEST(ProfileWindow, Export_ThroughTheDialog_FileByteExact)
{
    QTemporaryDir dir;
    ProfileFixture f;
    sAdditionalProfileData record = ProfileFixture::counts(QStringLiteral("A : Luminescent"));
    // 13 values from 5 to 17 at X 0 to 12, so the value is always X + 5 and the rows for 10 to 12
    // read 15 to 17.
    f.send({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, record, true);
    f.window.m_pXMaxSB->setValue(12);
    f.window.m_pMinXSpinBox->setValue(10);
    graphtest::ModalScript script;
    // The answers are set up before the click, because a modal dialog keeps click() from returning
    // until it is closed. The name has no suffix, but the file read below is profile.csv, so
    // saving must add it.
    script.saveAs(dir.filePath(QStringLiteral("profile")), QStringLiteral("Line Profile File (*.csv)"));
    f.window.m_pExportButton->click();
    EXPECT_TRUE(script.done());
    const QByteArray written = hxtest::readFile(dir.filePath(QStringLiteral("profile.csv")));
    EXPECT_TRUE(written.startsWith("Image Number :,A : Luminescent\nOrientation :,Horizontal\nLine Width :,1\n"
                                   "X Min :,10\nX Max :,12\nPosition :,40\nFull Scale :,On\nLog Scale :,Off\n"))
        << written.toStdString();
    // Only the points within the X limits are written, both ends included.
    EXPECT_TRUE(written.endsWith("X(pixels),Y(Counts)\n------------------------\n\n10,15\n11,16\n12,17\n"))
        << written.toStdString();

    // X max written with an exponent is refused before the file is touched.
    {
        // Blocked signals keep the window from reacting to these values, which do not fit the
        // profile shown. The block ends with this scope, before the export is called.
        const QSignalBlocker quiet(f.window.m_pXMaxSB);
        // The range has to be widened first, since a spin box clamps its value and 1e6 would end
        // up as 12.
        f.window.m_pXMaxSB->setRange(0, 2e6);
        f.window.m_pXMaxSB->setValue(1e6);
    }
    EXPECT_FALSE(f.window.writeMeasurementsToFileFunction(QStringLiteral(","), dir.filePath(QStringLiteral("profile.csv"))));
    // The earlier export is still there byte for byte, so the refusal came before the file was
    // opened for writing.
    EXPECT_EQ(hxtest::readFile(dir.filePath(QStringLiteral("profile.csv"))), written);
}

} // namespace

TEST(ProfileWindow, DragUpdate_ChartRebuiltOnceFromTheFinalState)
{
    ProfileFixture f;
    sAdditionalProfileData first = ProfileFixture::counts(QStringLiteral("A : Luminescent"));
    f.send(ramp(30, 0, 5), first, true);
    // Deletes the charts given up by the first profile now, so that they are not counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Kept only to compare addresses: this chart is gone once the events are sent again, so it
    // must not be used after that.
    QtCharts::QChart* before = f.window.profileView()->chart();

    // Every chart given up during the update is deleted by the event loop: count them.
    graphtest::DeletedCharts deleted;
    sAdditionalProfileData second = ProfileFixture::counts(QStringLiteral("B : Luminescent"));
    f.send(ramp(40, 2, 9), second, true); // limits reset, values, title and refreshes
    // deleteLater() only posts an event, so the count is complete only after these have been
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QtCharts::QChart* after = f.window.profileView()->chart();
    ASSERT_NE(after, before);
    // Each extra rebuild would leave one more discarded chart: rebuilding for limits, values and
    // title in turn would give 3.
    EXPECT_EQ(deleted.count, 1); // only the chart shown before the update
    // The one new chart holds the new title and all 40 points.
    EXPECT_TRUE(after->title().contains(QStringLiteral("B : Luminescent")));
    // Stops the test here if the chart is empty, since first() must not be called on an empty
    // list.
    ASSERT_EQ(after->series().size(), 1);
    const auto* series = qobject_cast<QtCharts::QXYSeries*>(after->series().first());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 40);
    // The ends of ramp(40, 2, 9): index 0 gives 2, and index 39 gives 2 + 7 * 39 / 39 = 9.
    EXPECT_DOUBLE_EQ(series->at(0).y(), 2.0);
    EXPECT_DOUBLE_EQ(series->at(39).y(), 9.0);
}
