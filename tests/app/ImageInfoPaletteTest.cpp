// The image information palette showing a real image window's record: the kinetic plot button
// only for kinetic data, the scale and grid buttons echoing a changed check to the window, and
// the plot buttons unchecked together without being hidden.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "palettes/HXSImageInfoPalette.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class ImageInfoPalette : public apptest::ProgramWindowsTest {
protected:
    static CHXSImageInfoPalette* info() { return getApp()->getToolPalette()->getImageInfoPalette(); }
};

} // namespace

TEST_F(ImageInfoPalette, SetStatus_ButtonsFollowTheRecordAndEchoToTheWindow)
{
    CHXSImageWindow* pWindow =
        apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("INFP00000000000001"), 32, true);
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    QCoreApplication::processEvents();
    SImageInfo* pRecord = &pWindow->getDataset()->getToolInfo()->m_sImageInfo;

    // Without kinetic data the kinetic plot button is hidden; with it, shown.
    for (const bool bKinetic : {false, true, false}) {
        SImageInfo shown = *pRecord;
        shown.bKineticData = bKinetic;
        info()->setStatus(&shown);
        EXPECT_EQ(!info()->kineticPlotButton()->isHidden(), bKinetic);
        EXPECT_FALSE(shown.bKineticPlotShown) << "the button is not checked";
    }

    // A record whose scale or grid flag differs from the button ticks the button, and the tick
    // reaches the window, which sets its own flag; the same record again changes nothing.
    for (const bool bOn : {true, false}) {
        SImageInfo shown = *pRecord;
        shown.bDrawScale = bOn;
        shown.bDrawScaleEnabled = true;
        shown.bDrawGrid = bOn;
        shown.bDrawGridEnabled = true;
        info()->setStatus(&shown);
        QCoreApplication::processEvents();
        EXPECT_EQ(info()->drawScaleButton()->isChecked(), bOn);
        EXPECT_EQ(pRecord->bDrawScale, bOn) << "the scale tick echoes to the window";
        EXPECT_EQ(info()->drawGridButton()->isChecked(), bOn);
        EXPECT_EQ(pRecord->bDrawGrid, bOn) << "the grid tick echoes to the window";
    }

    // Unchecking every plot button hides none of them.
    SImageInfo shown = *pRecord;
    shown.bKineticData = true;
    info()->setStatus(&shown);
    for (QToolButton* p : {info()->histogramButton(), info()->kineticPlotButton(), info()->plot3DButton()})
        p->setChecked(true);
    info()->setAllToolButtons(false);
    for (QToolButton* p : {info()->histogramButton(), info()->kineticPlotButton(), info()->plot3DButton()}) {
        EXPECT_FALSE(p->isChecked()) << p->objectName().toStdString();
        EXPECT_FALSE(p->isHidden()) << p->objectName().toStdString();
    }
    info()->setStatus(pRecord);
}
