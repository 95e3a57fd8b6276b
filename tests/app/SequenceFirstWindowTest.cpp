// A sequence opened as the program's first data window gets the tool palette pages of its
// Sequence View tab at once: Image Adjust and the ROI tools, not the pages of the 3D view.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "mainmenu/HXSMainMenu.h"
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
    hxacqgen::AcquisitionSpec a;
    a.strClickNumber = QStringLiteral("FIRSTSEQA0000000001");
    a.nSize = 32;
    hxacqgen::AcquisitionSpec b = a;
    b.strClickNumber = QStringLiteral("FIRSTSEQB0000000001");
    const QString folder = hxacqgen::writeSequence(dir.path(), QStringLiteral("FirstSequence"), {a, b});
    ASSERT_FALSE(folder.isEmpty());
    // File > Open of the sequence record, as the first window of the program.
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    ASSERT_EQ(lstSequences.size(), 1);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(lstSequences.first());
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    QApplication::processEvents();
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    EXPECT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Sequence View"));
    EXPECT_TRUE(shown(pPalette->getImageAdjustPalette())) << "no Image Adjust";
    EXPECT_FALSE(shown(pPalette->get3DControlsPalette())) << "the 3D view's pages";
    apptest::closeAllDataWindows();
}
