// The histogram window's range boxes edited by hand: either box releases the Full button and keeps
// full mode, and a box moved past the other one is ignored.

#include "graphs/HXSHistogramWindow.h"

#include "hxcore/windows/HXSHistogramDataInfo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"

#include "ProgramWindowsTest.h"
#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "workspace/HXSWorkSpace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

namespace {

/// A histogram over 100 to 600 as an image window sends it.
struct RangeHistogram {
    // Fills a 16 by 16 image with an even ramp and has the image count it into 64 bins. Pixel 0 is
    // 100 and pixel 255 is 100 + 500 * 255 / 255 = 600, so both ends of the range hold pixels.
    RangeHistogram()
    {
        info.strDataName = QStringLiteral("ABC : Luminescent");
        info.eDisplayUnit = 0;
        CILImage image;
        image.InitWithType(HXS_DT_FLOAT, 16, 16);
        auto* p = static_cast<float*>(image.get_data());
        for (int i = 0; i < 256; ++i)
            p[i] = float(100.0 + 500.0 * i / 255.0);
        image.RefreshImageStats();
        histogram.setMaxBins(64);
        histogram.setImageMin(100.0);
        histogram.setImageMax(600.0);
        image.Histogram(histogram);
        // The histogram is given the address of a member of this struct, so a copied or destroyed
        // RangeHistogram would leave it pointing at the wrong description.
        histogram.setRelatedData(&info);
    }
    SHistogramDataInfo info;
    CILHistogram histogram;
};

/// The histogram window shown with the histogram above.
struct RangeWindow {
    RangeWindow()
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // start is reported and the test goes on.
        EXPECT_EQ(window.initInstance(), 0);
        window.show();
        QApplication::processEvents();
        window.setSignalHistgramData(&sent.histogram);
    }
    // Declared before the window and therefore destroyed after it, so the histogram outlives the
    // window it was sent to.
    RangeHistogram sent;
    CHXSHistogramWindow window{nullptr, "HistogramWindow", Qt::WindowFlags()};
};

/// Full mode needs an image window with a dataset as the active data window.
class HistogramRangeBoxesInFullMode : public apptest::ProgramWindowsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWindowsTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the steps below would run on a half-prepared program.
        if (HasFatalFailure())
            return;
        CHXSImageWindow* pWindow =
            apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("HSTR00000000000001"), 16, true);
        ASSERT_NE(pWindow, nullptr);
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        ASSERT_EQ(getApp()->getActiveChildWindow(), pWindow);
    }
};

} // namespace

TEST_F(HistogramRangeBoxesInFullMode, EditedInFullMode_EitherBoxReleasesFull)
{
    for (const bool bMinimum : {true, false}) {
        RangeWindow shown;
        CHXSHistogramWindow& window = shown.window;
        QPushButton* full = window.m_pFullButton;
        full->click();
        ASSERT_TRUE(full->isChecked());
        const double dMin = window.m_pMinSpinBox->value();
        const double dMax = window.m_pMaxSpinBox->value();
        // Leaves room for a step of 1 from either side: limits of 100 and 600 would give 101 or
        // 599, still clear of the other box.
        ASSERT_LT(dMin + 2, dMax);
        QDoubleSpinBoxEx* box = bMinimum ? window.m_pMinSpinBox : window.m_pMaxSpinBox;
        const double dEdited = bMinimum ? dMin + 1 : dMax - 1;
        box->setValue(dEdited);
        EXPECT_EQ(box->value(), dEdited) << bMinimum;
        EXPECT_EQ(full->text(), QStringLiteral("Revert")) << bMinimum;
        EXPECT_FALSE(full->isChecked()) << bMinimum;
        EXPECT_TRUE(full->isEnabled()) << bMinimum;
        EXPECT_TRUE(window.isFullMode()) << bMinimum;
    }
}

TEST(HistogramRangeBoxes, MaximumBelowMinimum_Ignored)
{
    RangeWindow shown;
    CHXSHistogramWindow& window = shown.window;
    const double dMin = window.m_pMinSpinBox->value();
    // The slot is called directly because setValue() would first limit the number to the box's own
    // minimum, and the slot would not see a maximum below the minimum.
    window.onValueChangedMaxSpinBox(dMin - 10);
    EXPECT_EQ(window.m_pMinSpinBox->value(), dMin);
    EXPECT_EQ(window.m_pFullButton->text(), QStringLiteral("Full"));
    EXPECT_FALSE(window.isFullMode());
}
