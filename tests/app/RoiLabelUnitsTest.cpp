// An ROI label shows the ROI's measured value after Measure; switching the image window to
// another unit keeps the value in the label, now in the new unit.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// The same ROI object gives both texts, and no second measurement runs between them, so the unit
// switch itself has to bring the label up to date. The counts text is kept only as the value to
// differ from.
TEST(RoiLabelUnits, UnitSwitch_TheLabelKeepsItsValueInTheNewUnit)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir dir;
    CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(dir.path(), QStringLiteral("RLU0000000000001"), 64, true);
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    CROIManager* pManager = pWindow->getDataset()->roiManager();
    pManager->createFreeHandCircleRectROI(0x10000001L, 150, 150, 210, 210);
    QApplication::processEvents();
    ASSERT_EQ(pManager->roiCount(), 1);
    // A single ROI was just counted, so the last entry of the list is the one created above.
    CROIBase* pRoi = pManager->getROIObjectList().last();
    getApp()->makeMeasurements(true, false);
    QApplication::processEvents();
    const QString strCounts = pRoi->getMeasuredString();
    // An empty text here would let the later inequality pass for whatever the label shows.
    ASSERT_FALSE(strCounts.isEmpty()) << "Measure put no value into the label";

    ASSERT_TRUE(apptest::chooseEntry(pWindow->getUnitsBox(), QStringLiteral("Radiance (Photons)")));
    // Proves that the choice in the box reached the dataset before the label is read.
    ASSERT_EQ(pWindow->getDataset()->getUnit(), HXS_UNIT_RADIANCE);
    const QString strRadiance = pRoi->getMeasuredString();
    EXPECT_FALSE(strRadiance.isEmpty()) << "the label lost its value";
    EXPECT_NE(strRadiance, strCounts) << "the value is still the one in counts";
    apptest::closeAllDataWindows();
}
