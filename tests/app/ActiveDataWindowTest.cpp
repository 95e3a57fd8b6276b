// The active data window as the user changes it: an image window activated after a sequence
// window brings the tool palette back to the image's state (colour scale, not the aggregate one;
// the line profile tool enabled), and closing the sequence window leaves the image window's
// palette usable.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "palettes/HXSAdjustPalette.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class ActiveDataWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_dir.isValid());
        // The program has started: windows that become active set the palettes.
        m_bWasLoaded = CHXUtilityFns::isAppLoaded();
        CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(true);
    }
    void TearDown() override
    {
        apptest::closeAllDataWindows();
        CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(m_bWasLoaded);
    }

    static CHXSAdjustPalette* adjust() { return getApp()->getToolPalette()->getImageAdjustPalette(); }
    static QString colourScaleTitle()
    {
        auto* pGroup = adjust()->findChild<QGroupBox*>(QStringLiteral("m_pColorScaleGroup"));
        return pGroup ? pGroup->title() : QString();
    }
    /// Activates \a pWindow as the window manager does when the user clicks it.
    static void activate(QWidget* pWindow)
    {
        pWindow->raise();
        QApplication::setActiveWindow(pWindow);
        EXPECT_TRUE(apptest::waitFor([pWindow]() { return getApp()->getActiveChildWindow() == pWindow; }, 3000));
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    bool m_bWasLoaded = false;
};

} // namespace

TEST_F(ActiveDataWindow, ImageWindowAfterSequenceWindow_PaletteShowsTheImagesState)
{
    CHXSImageWindow* pImage = apptest::openGeneratedAcquisition(m_dir.path(), QStringLiteral("ACTIMG000000000001"), 32, true);
    ASSERT_NE(pImage, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pImage, 5000));
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequence(m_dir.path(), QStringLiteral("ACTSEQ000000000001"));
    ASSERT_NE(pSequence, nullptr);
    getApp()->getWorkSpace()->showWindow(pSequence, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSequence, 5000));
    CHXSToolPalette* pPalette = getApp()->getToolPalette();

    activate(pSequence);
    EXPECT_TRUE(pPalette->lastSequenceView());
    EXPECT_EQ(colourScaleTitle(), QStringLiteral("Aggregate Color Scale"));

    // The click's window again: the palette follows it.
    activate(pImage);
    EXPECT_FALSE(pPalette->lastSequenceView());
    EXPECT_EQ(colourScaleTitle(), QStringLiteral("Color Scale"));

    // Back and forth once more, then the sequence closes: the image window is active and its
    // line profile tool can be used.
    activate(pSequence);
    EXPECT_TRUE(pPalette->lastSequenceView());
    // Nothing to ask about when it closes.
    pSequence->getSequenceDataset()->setModified(false);
    for (CHXSDataset* pMember : pSequence->getSequenceDataset()->getDatasets())
        pMember->setModified(false);
    pSequence->close();
    ASSERT_TRUE(apptest::waitFor([pImage]() { return getApp()->getActiveChildWindow() == pImage; }, 3000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pPalette->lastSequenceView());
    EXPECT_EQ(colourScaleTitle(), QStringLiteral("Color Scale"));
    auto* pProfile = adjust()->findChild<QToolButton*>(QStringLiteral("m_pProfileButton"));
    ASSERT_NE(pProfile, nullptr);
    EXPECT_TRUE(pProfile->isEnabled());
}
