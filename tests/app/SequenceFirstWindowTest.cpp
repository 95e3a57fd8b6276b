// A sequence opened as the program's first data window gets the tool palette pages of its
// Sequence View tab at once: Image Adjust and the ROI tools, not the pages of the 3D view.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/sequence/HXSSequenceWindow.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "hxcore/plugin/HXSPalette.h"
#include "hxcore/plugin/HXSScrollView.h"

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

TEST(SequenceFirstWindow, OpenedFirst_ToolPaletteShowsTheSequenceViewPages)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir dir;
    // File > Open of the sequence record, as the first window of the program.
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequenceRecord(
        dir.path(), QStringLiteral("FirstSequence"), {QStringLiteral("FIRSTSEQA0000000001"), QStringLiteral("FIRSTSEQB0000000001")}, 32);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    QApplication::processEvents();
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    EXPECT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Sequence View"));
    EXPECT_TRUE(shown(pPalette->getImageAdjustPalette())) << "no Image Adjust";
    EXPECT_FALSE(shown(pPalette->get3DControlsPalette())) << "the 3D view's pages";
    apptest::closeAllDataWindows();
}
