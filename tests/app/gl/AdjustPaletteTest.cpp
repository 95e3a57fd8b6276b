// The image adjust palette driving a real image window: the colour-scale sliders' wheel, the
// brightness and the scale modes reach the window's record and its picture.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSColorBarSliderSpin.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSlider>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

namespace {

class AdjustPalette : public apptest::ProgramWindowsTest {
protected:
    /// Opens a generated acquisition, makes its window active and, with \a bCalibrated, shows it
    /// in the first calibrated unit of its Units box (float limits).
    CHXSImageWindow* open(const QString& strClick, bool bCalibrated)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 32, true);
        if (!pWindow)
            return nullptr;
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        if (bCalibrated) {
            QComboBox* pUnits = pWindow->getUnitsBox();
            if (pUnits->count() < 2)
                return nullptr;
            pUnits->setCurrentIndex(1);
            emit pUnits->activated(1);
        }
        QCoreApplication::processEvents();
        return pWindow;
    }

    static CHXSAdjustPalette* adjust() { return getApp()->getToolPalette()->getImageAdjustPalette(); }

    /// One wheel notch on \a pSlider: away from the user with \a nDelta > 0.
    static void wheel(QWidget* pSlider, int nDelta)
    {
        const QPointF at(pSlider->width() / 2.0, pSlider->height() / 2.0);
        QWheelEvent event(at, pSlider->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pSlider, &event);
        QCoreApplication::processEvents();
    }
};

/// The value one wheel notch gives, as the slider computes it (values of 1 and more).
double wheelStep(double v, int nDelta, bool bInteger)
{
    float f = static_cast<float>(v);
    if (nDelta > 0)
        f = (f > -100.0f && f < 100.0f) ? f - 1.0f : f - std::fabs(f) / 10.0f;
    else
        f = (f > -100.0f && f < 100.0f) ? f + 1.0f : f + std::fabs(f) / 10.0f;
    return bInteger ? std::trunc(f) : QString::asprintf("%f", double(f)).toDouble();
}

} // namespace

// A wheel notch on a colour-scale slider moves that limit by a tenth (values of 100 and more) in
// the window's record, the spin box shows it, the scale turns manual and the picture follows.
TEST_F(AdjustPalette, WheelOnAColourScaleSlider_MovesTheWindowsLimitByOneStep)
{
    struct Case {
        const char* pszName;
        bool bCalibrated;
        bool bMaximum;
        int nDelta;
    };
    const Case cases[] = {{"counts, maximum, away", false, true, 120},
                          {"counts, minimum, towards", false, false, -120},
                          {"counts, minimum, away", false, false, 120},
                          {"calibrated, maximum, away", true, true, 120},
                          {"calibrated, minimum, towards", true, false, -120}};
    int nClick = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHXSImageWindow* pWindow = open(QStringLiteral("ADJW0000000000000%1").arg(nClick++), c.bCalibrated);
        ASSERT_NE(pWindow, nullptr);
        SImageAdjust* pAdjust = pWindow->getDataset()->getToolInfo()->getImageAdjust();
        ASSERT_EQ(pAdjust->bFloatData, c.bCalibrated);
        CHXSAdjustPalette* pPalette = adjust();
        QWidget* pSlider = c.bMaximum ? static_cast<QWidget*>(pPalette->maxColorSlider())
                                      : static_cast<QWidget*>(pPalette->minColorSlider());
        QDoubleSpinBoxEx* pBox = c.bMaximum ? pPalette->maxSpinBox() : pPalette->minSpinBox();
        double* pLimit = c.bMaximum ? &pAdjust->dScaleMax : &pAdjust->dScaleMin;
        const double dOther = c.bMaximum ? pAdjust->dScaleMin : pAdjust->dScaleMax;
        ASSERT_NEAR(pBox->value(), *pLimit, std::fabs(*pLimit) * 1e-6) << "the palette shows the window's limit";
        const double dExpected = wheelStep(*pLimit, c.nDelta, !c.bCalibrated);
        const QImage before = pWindow->grab().toImage();

        wheel(pSlider, c.nDelta);

        EXPECT_NEAR(*pLimit, dExpected, std::fabs(dExpected) * 1e-6);
        EXPECT_NEAR(pBox->value(), dExpected, std::fabs(dExpected) * 1e-6);
        EXPECT_NEAR(c.bMaximum ? pAdjust->dScaleMin : pAdjust->dScaleMax, dOther, std::fabs(dOther) * 1e-6);
        EXPECT_TRUE(pAdjust->bManualScale);
        EXPECT_TRUE(pPalette->manualRadioButton()->isChecked());
        EXPECT_NE(pWindow->grab().toImage(), before) << "the picture follows the limit";
        apptest::closeAllDataWindows();
    }
}

// Turning the maximum's wheel down past the minimum stops just above it: the slider's range
// reaches below the minimum, and crossed limits used to reach the window (and dragged the minimum
// down with them).
TEST_F(AdjustPalette, WheelOnTheMaximumPastTheMinimum_StopsJustAboveIt)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("ADJW00000000000010"), false);
    ASSERT_NE(pWindow, nullptr);
    SImageAdjust* pAdjust = pWindow->getDataset()->getToolInfo()->getImageAdjust();
    const double dMin = pAdjust->dScaleMin;
    for (int i = 0; i < 60; ++i) {
        wheel(adjust()->maxColorSlider(), 120);
        ASSERT_GT(pAdjust->dScaleMax, pAdjust->dScaleMin) << "after notch " << i + 1;
    }
    EXPECT_EQ(pAdjust->dScaleMin, dMin);
    EXPECT_EQ(pAdjust->dScaleMax, dMin + 1.0);
    EXPECT_EQ(adjust()->maxSpinBox()->value(), dMin + 1.0);
}

// A record shown on the palette sets the colour-limit controls: the maximum's range from the data
// (Auto) or spanning the scale too (Manual), its step a tenth of the maximum from 100 on and 1
// below; the minimum's range up to the maximum, its step a tenth of the minimum; float maxima
// reach 6.6e17 below 100 and 2e38 above. Each record is shown twice, as the scale mode the record
// sets decides the ranges of the next showing.
TEST_F(AdjustPalette, SetStatus_LimitControlsFollowTheRecord)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("ADJP00000000000010"), false);
    ASSERT_NE(pWindow, nullptr);
    const SImageAdjust original = *pWindow->getDataset()->getToolInfo()->getImageAdjust();
    const struct {
        bool bFloat, bAuto;
        double dScaleMin, dScaleMax;
        double dComboMin, dComboMax, dComboValue; ///< the maximum's combo
        double dMaxTop, dMaxStep;                 ///< the maximum's spin box
        double dMinBottom, dMinTop, dMinStep;     ///< the minimum's spin box
    } kCases[] = {
        {false, true, 100, 3000, 0, 4000, 3000, 2.147483e9, 300, -2.147483e9, 3000, 10},
        {false, false, 100, 5000, 0, 5000, 5000, 2.147483e9, 500, -2.147483e9, 5000, 10},
        {false, false, 5, 50, 0, 4000, 50, 2.147483e9, 1, -2.147483e9, 50, 1},
        {true, false, 0, 50, 0, 4000, 50, 6.6e17, 1, -2e38, 50, 0.01},
        {true, false, 100, 5e8, 0, 5e8, 5e8, 2e38, 5e7, -2e38, 5e8, 10},
    };
    for (const auto& c : kCases) {
        SImageAdjust r = original;
        r.bFloatData = c.bFloat;
        r.dDataMin = 0;
        r.dDataMax = 4000;
        r.dScaleMin = c.dScaleMin;
        r.dScaleMax = c.dScaleMax;
        r.bAutoScale = c.bAuto;
        r.bManualScale = !c.bAuto;
        r.bFullScale = false;
        adjust()->setStatus(&r, true);
        adjust()->setStatus(&r, true);
        const std::string label = (c.bFloat ? "float " : "integer ") + std::to_string(c.dScaleMax);
        CHXSColorBarSliderSpin* pMax = adjust()->getMaxSSCombo();
        if (c.bFloat) {
            EXPECT_FLOAT_EQ(pMax->floatMinimum(), float(c.dComboMin)) << label;
            EXPECT_FLOAT_EQ(pMax->floatMaximum(), float(c.dComboMax)) << label;
            EXPECT_FLOAT_EQ(pMax->floatValue(), float(c.dComboValue)) << label;
        } else {
            EXPECT_EQ(pMax->intMinimum(), int(c.dComboMin)) << label;
            EXPECT_EQ(pMax->intMaximum(), int(c.dComboMax)) << label;
            EXPECT_EQ(pMax->intValue(), int(c.dComboValue)) << label;
        }
        EXPECT_DOUBLE_EQ(adjust()->maxSpinBox()->maximum(), c.dMaxTop) << label;
        EXPECT_DOUBLE_EQ(adjust()->maxSpinBox()->singleStep(), c.dMaxStep) << label;
        EXPECT_DOUBLE_EQ(adjust()->minSpinBox()->minimum(), c.dMinBottom) << label;
        EXPECT_DOUBLE_EQ(adjust()->minSpinBox()->maximum(), c.dMinTop) << label;
        EXPECT_DOUBLE_EQ(adjust()->minSpinBox()->singleStep(), c.dMinStep) << label;
    }
    SImageAdjust restore = original;
    adjust()->setStatus(&restore, true);
}

// Return in a maximum's box is announced once. A typed maximum beyond the combo's range widens
// it only past the active image's data maximum (800 here): 700 is out of range and ignored, the
// slider's value coming back; 1500 widens the range and is sent. The combo here drives its own
// slider and box, so no window echo redraws the range between the steps.
TEST_F(AdjustPalette, TypedMaximumBeyondTheRange_WidensOnlyPastTheDataMaximum)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("ADJP00000000000011"), false);
    ASSERT_NE(pWindow, nullptr);
    SImageAdjust* pRecord = pWindow->getDataset()->getToolInfo()->getImageAdjust();
    pRecord->dDataMin = 0;
    pRecord->dDataMax = 800;
    QWidget host;
    auto* pSlider = new QSlider(Qt::Horizontal, &host);
    auto* pSpin = new QDoubleSpinBoxEx(&host);
    pSpin->setObjectName(QStringLiteral("m_pMaxSpinBox"));
    pSpin->setRange(-2.147483e9, 2.147483e9);
    pSpin->setDecimals(2);
    pSpin->setKeyboardTracking(false);
    CHXSColorBarSliderSpin combo;
    combo.setSliderControl(pSlider, true);
    combo.setSpinBoxControl(pSpin);
    pSpin->installEventFilter(&combo);
    host.show();
    auto* pEdit = pSpin->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    QSignalSpy returns(&combo, &CHXSSliderSpinCombo::returnPressSignal);
    QSignalSpy sent(&combo, &CHXSSliderSpinCombo::intValueChanged);

    const struct {
        const char* pszTyped;
        int nRangeMax; ///< the combo's maximum afterwards
        int nSent;     ///< the value sent, -1 for none
    } kCases[] = {{"700", 600, -1}, {"1500", 1500, 1500}};
    for (const auto& c : kCases) {
        {
            const QSignalBlocker blocker(&combo);
            combo.setIntRangeWithUpdate(0, 600, true);
            combo.setIntValue(500);
        }
        returns.clear();
        sent.clear();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QString::fromLatin1(c.pszTyped));
        QTest::keyClick(pEdit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(returns.count(), 1) << c.pszTyped;
        EXPECT_EQ(combo.intMaximum(), c.nRangeMax) << c.pszTyped;
        if (c.nSent < 0) {
            // The slider's position (one of its hundred steps) gives the value back.
            EXPECT_NEAR(combo.intValue(), 500, 6) << c.pszTyped;
            EXPECT_NEAR(pSpin->value(), combo.intValue(), 0.5) << "the box shows the slider's value again";
        } else {
            ASSERT_FALSE(sent.isEmpty()) << c.pszTyped;
            EXPECT_EQ(sent.last().at(0).toInt(), c.nSent) << c.pszTyped;
            EXPECT_EQ(combo.intValue(), c.nSent) << c.pszTyped;
        }
    }
}

// The binning choices offered for an acquisition binning: the powers of two up to half of it,
// then it (marked) and its doublings up to ten times it; nothing for 0 or less. Shown in the box,
// an entry is found again by its number, marked or not.
TEST_F(AdjustPalette, BinningChoices_ByAcquisitionBinning)
{
    const struct {
        int nBinning;
        QStringList lstExpected;
    } kCases[] = {
        {1, {"1 (*)", "2", "4", "8"}},
        {3, {"1", "3 (*)", "6", "12", "24"}},
        {4, {"1", "2", "4 (*)", "8", "16", "32"}},
        {8, {"1", "2", "4", "8 (*)", "16", "32", "64"}},
        {0, {}},
        {-2, {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(adjust()->getApplicableBinningValues(c.nBinning), c.lstExpected) << c.nBinning;
        adjust()->setApplicableBinningValuesToCB(c.nBinning);
        EXPECT_EQ(adjust()->binningComboBox()->count(), c.lstExpected.size()) << c.nBinning;
        if (c.nBinning > 0) {
            const QString strMarked = QString::number(c.nBinning) + QStringLiteral(" (*)");
            EXPECT_EQ(adjust()->mapBinningValueToCBIndex(c.nBinning, false), c.lstExpected.indexOf(strMarked));
            EXPECT_EQ(adjust()->mapBinningValueToCBIndex(2 * c.nBinning, false),
                      c.lstExpected.indexOf(QString::number(2 * c.nBinning)));
        }
    }
}
