// A sequence opened as the program's first data window gets the tool palette pages of its
// Sequence View tab at once: Image Adjust and the ROI tools, not the pages of the 3D view nor
// those of an image window.

#include "AppTestSupport.h"
#include "hxtest/WindowManager.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSCorrectionPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool shown(QWidget* pContent)
{
    CHXSPalette* pPalette = getApp()->getToolPalette()->getScrollView()->paletteOf(pContent);
    return pPalette && !pPalette->isHidden();
}

} // namespace

// Under a window manager, as the user has one: the window is made the active data window before
// its first show, and the window manager's activation comes after it.
TEST(SequenceFirstWindow, OpenedFirst_ToolPaletteShowsTheSequenceViewPages)
{
    hxtest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    // The program has finished its start, as when the user opens the file.
    const bool bWasLoaded = CHXUtilityFns::isAppLoaded();
    CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(true);
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    // The pages as plug-in loading leaves them: every one hidden until a data window asks.
    pPalette->getScrollView()->hideAll(-1);
    QTemporaryDir dir;
    // File > Open of the sequence record, as the first window of the program.
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequenceRecord(
        dir.path(), QStringLiteral("FirstSequence"), {QStringLiteral("FIRSTSEQA0000000001"), QStringLiteral("FIRSTSEQB0000000001")}, 32);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    QApplication::processEvents();
    EXPECT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Sequence View"));
    const struct {
        const char* pszPage;
        QWidget* pContent;
        bool bShown;
    } kPages[] = {
        {"Image Adjust", pPalette->getImageAdjustPalette(), true},
        {"ROI Tools", pPalette->getROIToolPalette(), true},
        {"Corrections", pPalette->getCorrectionPalette(), false},
        {"Image Information", pPalette->getImageInfoPalette(), false},
        {"3D Optical Tools", pPalette->get3DControlsPalette(), false},
    };
    for (const auto& page : kPages)
        EXPECT_EQ(shown(page.pContent), page.bShown) << page.pszPage;
    apptest::closeAllDataWindows();
    CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(bWasLoaded);
}
