// The colour scale a sequence window shares across its thumbnails: the common range, the range
// modes, the value handlers and the colour-bar switches, on generated sequences opened the way the
// loader opens them (real TIFF images, real overlays).

#include "SequenceFixture.h"

#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using namespace hxtest;

namespace {

// Three luminescent clicks whose spots differ, so that their full ranges differ.
SequenceSpec spotClicks(const QString& strID)
{
    // The largest spot sits on the middle click, so a common maximum taken from just the first or
    // the last thumbnail would come out too low.
    SequenceSpec spec;
    spec.strID = strID;
    const uint16_t spots[3] = {3000, 9000, 6000};
    for (int i = 0; i < 3; ++i) {
        // The digit is filled into "0%1" before the ID is put in front, so "DISP" gives DISP01,
        // DISP02 and DISP03.
        ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, strID + QStringLiteral("0%1").arg(i + 1));
        // Taken by reference, so that the new spot reaches the click's own image list; the
        // photograph keeps the value it was made with.
        for (ClickImage& image : click.lstImages)
            if (image.eType == HXS_IMAGE_LUMINESCENT)
                image.nSpot = spots[i];
        // The list stores a copy, so the spot has to be set before this line.
        spec.lstClicks.append(click);
    }
    return spec;
}

// Gives the image whose palette carries the colour scale, or null when the thumbnail's image is
// not an overlay. The thumbnail itself is not checked for null, so nIndex must lie below the
// view's image count.
CILImage* foreground(CHXSSequenceView* pView, int nIndex)
{
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pView->getThumbnailImage(nIndex)->pImage);
    return pOverlay ? pOverlay->getForegroundImage() : nullptr;
}

class SequenceDisplay : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use the three
    // foreground images without checking them again.
    void SetUp() override
    {
        // open() returns the status of the record alone. A click that fails to load shows up only
        // in the image count checked below.
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spotClicks(QStringLiteral("DISP")))), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        m_pView = m_pWindow->getSequenceView();
        // This points at the sequence's own settings rather than a copy, so a flag written through
        // it in a test is the one the window works with.
        m_pAdjust = m_opened.pSequence->getImageAdjust();
        ASSERT_EQ(m_pView->getImageCount(), 3);
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(foreground(m_pView, i), nullptr);
    }

    // Members are destroyed in reverse order: m_opened closes the window and frees the sequence
    // before the folder with its files is deleted.
    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    // The three pointers below are borrowed from m_opened and must not be deleted by a test.
    CHXSSequenceWindow* m_pWindow = nullptr;
    CHXSSequenceView* m_pView = nullptr;
    SImageAdjust* m_pAdjust = nullptr;
};

} // namespace

// Works out the expected range from the images themselves, then looks for it in the settings
// record, in the three palettes and in the colour bar's text.
TEST_F(SequenceDisplay, FullOption_CommonRangeOfAllImages_InRecordAndEveryThumbnail)
{
    m_pAdjust->bIndividualScale = false;
    // Starting values beyond any pixel value, so the first image replaces both.
    double dMin = 1e30, dMax = -1e30;
    for (int i = 0; i < 3; ++i) {
        dMin = std::min(dMin, foreground(m_pView, i)->Min());
        dMax = std::max(dMax, foreground(m_pView, i)->Max());
    }
    m_pWindow->onClickFullOption(true);
    EXPECT_TRUE(m_pAdjust->bFullScale);
    EXPECT_FALSE(m_pAdjust->bAutoScale);
    EXPECT_FALSE(m_pAdjust->bManualScale);
    EXPECT_FLOAT_EQ(float(m_pAdjust->dScaleMin), float(dMin));
    EXPECT_FLOAT_EQ(float(m_pAdjust->dScaleMax), float(dMax));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(float(foreground(m_pView, i)->getPalette()->getDisplayMin()), float(dMin)) << i;
        EXPECT_FLOAT_EQ(float(foreground(m_pView, i)->getPalette()->getDisplayMax()), float(dMax)) << i;
    }
    // The colour bar's text follows.
    const QStringList lines = m_pWindow->getMinMaxTag()->m_lstLines;
    ASSERT_EQ(lines.size(), 3);
    // The text shows the maximum rounded to the nearest whole number: 9000.4 would read "Max =
    // 9000".
    EXPECT_EQ(lines.at(2), QStringLiteral("Max = %1").arg(int(std::lround(dMax))));

    // Individual full range: each image keeps its own maximum.
    m_pAdjust->bIndividualScale = true;
    // The flag above was written straight into the settings, so the option is released and pressed
    // again to run the handler with it. The middle click's maximum must then no longer appear on
    // the other two.
    m_pWindow->onClickFullOption(false);
    m_pWindow->onClickFullOption(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(float(foreground(m_pView, i)->getPalette()->getDisplayMax()),
                        float(foreground(m_pView, i)->Max()))
            << i;
}

// Runs one table of cases through the same steps, using the number of updateAdjustTools signals to
// tell whether a handler acted or returned early.
TEST_F(SequenceDisplay, ValueHandlers_EqualValueChangesNothing_NewValueReachesThumbnailsThenRecord)
{
    m_pAdjust->bIndividualScale = false;
    QSignalSpy adjust(m_pWindow, SIGNAL(updateAdjustTools(SImageAdjust*)));
    struct Case {
        // The lambdas capture by reference and read the settings when they are called, not when
        // the table is built. So "same" passes the value in force at that moment, even after
        // earlier cases changed other settings.
        const char* name;
        std::function<void()> same;
        std::function<void()> change;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"maximum", [&] { m_pWindow->onValueChangeMaxSpinBox(float(m_pAdjust->dScaleMax)); },
         [&] { m_pWindow->onValueChangeMaxSpinBox(4321.0f); },
         [&] {
             // Exact comparison works because a whole number of this size is held without rounding
             // in both float and double.
             return m_pAdjust->dScaleMax == 4321.0 && foreground(m_pView, 1)->getPalette()->getDisplayMax() == 4321.0;
         }},
        {"minimum", [&] { m_pWindow->onValueChangeMinSpinBox(float(m_pAdjust->dScaleMin)); },
         [&] { m_pWindow->onValueChangeMinSpinBox(12.0f); },
         [&] { return m_pAdjust->dScaleMin == 12.0 && foreground(m_pView, 2)->getPalette()->getDisplayMin() == 12.0; }},
        {"brightness", [&] { m_pWindow->onValueChangeBrightness(m_pAdjust->nBrightness); },
         [&] { m_pWindow->onValueChangeBrightness(150); }, [&] { return m_pAdjust->nBrightness == 150; }},
        {"gamma", [&] { m_pWindow->onValueChangeGamma(m_pAdjust->fContrast); },
         [&] { m_pWindow->onValueChangeGamma(2.5f); }, [&] { return m_pAdjust->fContrast == 2.5f; }},
        {"opacity", [&] { m_pWindow->onValueChangeOpacity(m_pAdjust->nOpacity); },
         [&] { m_pWindow->onValueChangeOpacity(40); },
         [&] {
             // Opacity is a percentage in the settings and a fraction in the overlay: 40 becomes
             // 0.4, which binary floats hold only approximately, hence the tolerance.
             auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(m_pView->getThumbnailImage(0)->pImage);
             return m_pAdjust->nOpacity == 40 && pOverlay && std::fabs(pOverlay->getBlendFraction() - 0.4f) < 1e-6f;
         }},
        {"colour table", [&] { static_cast<CHXSChildWindow*>(m_pWindow)->onSelChangeCLUTComboBox(m_pAdjust->nColorTable); },
         [&] { static_cast<CHXSChildWindow*>(m_pWindow)->onSelChangeCLUTComboBox(3); }, [&] { return m_pAdjust->nColorTable == 3; }},
    };
    for (const Case& c : cases) {
        // The spy adds up signals over its whole life, so it is emptied to count this case alone.
        adjust.clear();
        c.same();
        EXPECT_EQ(adjust.count(), 0) << c.name << ": an equal value does nothing";
        c.change();
        EXPECT_EQ(adjust.count(), 1) << c.name;
        EXPECT_TRUE(c.applied()) << c.name;
    }
    // Reverse and log redraw whatever the old value.
    for (int k = 0; k < 2; ++k) {
        // Each pass hands both handlers the value already set and still expects two signals, one
        // from each, unlike the handlers in the table.
        adjust.clear();
        m_pWindow->onClickReverseCheckBox(m_pAdjust->bReverse);
        m_pWindow->onClickLogCheckBox(m_pAdjust->bLogScale);
        EXPECT_EQ(adjust.count(), 2);
    }
    m_pWindow->onClickReverseCheckBox(true);
    EXPECT_EQ(m_pWindow->getColorBar()->pPalette->reversed(), 1);
    EXPECT_TRUE(m_pAdjust->bReverse);
    EXPECT_TRUE(m_opened.pSequence->getUseCurrentColor()) << "choosing a table uses the session colours";
}

// The three range modes exclude each other: choosing one must clear the flags of the other two.
TEST_F(SequenceDisplay, ModesAndSwitches_FlagsAndShownParts)
{
    m_pAdjust->bIndividualScale = false;
    m_pWindow->onClickManualOption(true);
    EXPECT_TRUE(m_pAdjust->bManualScale);
    EXPECT_FALSE(m_pAdjust->bAutoScale);
    EXPECT_FALSE(m_pAdjust->bFullScale);
    m_pWindow->onClickAutoOption(true);
    EXPECT_TRUE(m_pAdjust->bAutoScale);
    EXPECT_FALSE(m_pAdjust->bManualScale);
    EXPECT_FALSE(m_pAdjust->bFullScale);
    EXPECT_GT(m_pAdjust->dScaleMax, m_pAdjust->dScaleMin) << "the automatic common range is shown";

    // The colour bar and min/max switches in common mode.
    m_pWindow->updateCurrentSettingsToAllImages(false);
    ASSERT_TRUE(m_pWindow->getColorBar()->bVisible);
    // The units tag goes with the bar, while the min/max tag has its own switch and stays visible
    // until that one is turned off.
    m_pWindow->onCheckColorBar(false);
    EXPECT_FALSE(m_pWindow->getColorBar()->bVisible);
    EXPECT_FALSE(m_pWindow->getUnitsTag()->m_bVisible);
    EXPECT_TRUE(m_pWindow->getMinMaxTag()->m_bVisible);
    m_pWindow->onCheckColorMinMax(false);
    EXPECT_FALSE(m_pWindow->getMinMaxTag()->m_bVisible);
    m_pWindow->onCheckColorBar(true);
    EXPECT_TRUE(m_pWindow->getColorBar()->bVisible);
    EXPECT_TRUE(m_pWindow->getUnitsTag()->m_bVisible);

    // Individual scale: the common parts are hidden and the switches change only the record.
    m_pAdjust->bIndividualScale = true;
    m_pWindow->updateCurrentSettingsToAllImages(false);
    EXPECT_FALSE(m_pWindow->getColorBar()->bVisible);
    // In individual mode the switch leaves the common bar hidden, yet the layout keeps bColorBar
    // true.
    m_pWindow->onCheckColorBar(true);
    EXPECT_FALSE(m_pWindow->getColorBar()->bVisible);
    EXPECT_TRUE(m_opened.pSequence->getToolInfo()->getLayout()->bColorBar);
}

TEST_F(SequenceDisplay, AggregateRange_OutputsRequired_EmptyViewGivesZeros)
{
    // The outputs start at -1 so that an expected 0 proves the call wrote it.
    float a = -1, b = -1, c = -1, d = -1;
    // One missing output pointer is enough for the call to be refused.
    EXPECT_NE(m_pWindow->getAggregateMinMax(nullptr, &b, false, &c, &d), HXS_NO_PROBLEM);
    EXPECT_EQ(m_pWindow->getAggregateMinMax(&a, &b, true, &c, &d), HXS_NO_PROBLEM);
    EXPECT_GT(b, a);
    EXPECT_EQ(c, 0.0f) << "no x-ray thumbnail: the gray pair is 0 and 0";
    EXPECT_EQ(d, 0.0f);
    // The base window's form gives the shown range of the same measurement.
    m_pAdjust->bFullScale = true;
    double dMin = -1, dMax = -1;
    // The cast looks the name up in CHXSChildWindow, which declares the form with two reference
    // arguments. With bFullScale set, it must agree with the range measured above with true as the
    // third argument.
    ASSERT_TRUE(static_cast<CHXSChildWindow*>(m_pWindow)->getAggregateMinMax(dMin, dMax));
    EXPECT_FLOAT_EQ(float(dMin), a);
    EXPECT_FLOAT_EQ(float(dMax), b);
    m_pView->removeAllImages();
    // Reset, because c and d already hold 0 from the earlier call and would pass without being
    // written. An empty view counts as success with a zero range, not as an error.
    a = b = c = d = -1;
    EXPECT_EQ(m_pWindow->getAggregateMinMax(&a, &b, false, &c, &d), HXS_NO_PROBLEM);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(d, 0.0f);
}
