// The ROI Properties window over a sequence window in the running program: it lists the ROIs of
// the pressed thumbnail's dataset, selects one there, and its edits reach that dataset's ROI only.

#include "AppTestSupport.h"
#include "SequenceProgramSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Loads one ROI record under the given name and builds the ROI from the info list that the load
// filled. The list is emptied afterwards so that the next call on the same manager, as for the
// second dataset's two ROIs, starts without this record. No ROI is left selected.
void addRoi(CHXSDataset* pDataset, const QString& strName, const QString& strRecord)
{
    CROIManager* pManager = pDataset->roiManager();
    pManager->setApplyToSequence(false); // this click only
    pManager->loadROIData(strName, strRecord);
    pManager->createROIFromFile(pManager->getCreatedROIInfoList(), false, false);
    pManager->clearROIInfoList();
    pManager->deselectAllObjects();
}

// A widget point on thumbnail \a nIndex of the view, or (-1, -1).
QPoint thumbnailPoint(CHXSSequenceView* pView, int nIndex)
{
    // The lower half is scanned first and the upper half only if nothing was hit: at height 100,
    // rows 50, 52 ... 98, then 0 ... 48. The first hit lies on the border of the matching area, so
    // the returned point is moved 4 pixels right and down, into the thumbnail.
    for (int y = pView->height() / 2; y < pView->height(); y += 2)
        for (int x = 0; x < pView->width(); x += 2)
            if (pView->imageIndexAtPosition(x, y) == nIndex)
                return QPoint(x + 4, y + 4);
    for (int y = 0; y < pView->height() / 2; y += 2)
        for (int x = 0; x < pView->width(); x += 2)
            if (pView->imageIndexAtPosition(x, y) == nIndex)
                return QPoint(x + 4, y + 4);
    return QPoint(-1, -1);
}

// Reads an ROI's properties by name. The manager hands out properties of the selected ROI only, so
// the selection is switched to the named one for the read and the earlier selected ROI is then
// selected again by its name.
tagROIInfo propsOf(CHXSDataset* pDataset, const QString& strName)
{
    CROIManager* pManager = pDataset->roiManager();
    CROIBase* pBefore = pManager->getSelectedROI();
    pManager->deselectAllObjects();
    pManager->selectObject(strName);
    tagROIInfo info;
    pManager->getSelectedROIProps(&info);
    pManager->deselectAllObjects();
    if (pBefore)
        pManager->selectObject(pBefore->getROIName());
    return info;
}

class SequenceRoiProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Data windows left open are closed first because openSequenceWindow expects exactly one
        // loaded sequence.
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
    }
    void TearDown() override
    {
        if (CHXSROIPropertiesDlg* pWindow = getApp()->getRoiPropertiesWnd())
            pWindow->hide();
        // Must come before the closing: a sequence or dataset still marked modified would raise a
        // question there and stall the test.
        apptest::discardSequenceChanges();
        apptest::closeAllDataWindows();
    }
    // Holds the generated sequence. As a fixture member it is deleted only after TearDown has
    // closed the windows showing its files.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SequenceRoiProperties, PressedThumbnail_ListedSelectedAndEditedAlone)
{
    QList<hxacqgen::AcquisitionSpec> specs;
    for (int i = 1; i <= 2; ++i) {
        hxacqgen::AcquisitionSpec spec;
        // Gives SRP01 and SRP02, one per dataset.
        spec.strClickNumber = QStringLiteral("SRP0%1").arg(i);
        spec.nSize = 32;
        specs << spec;
    }
    const QString strFolder = hxacqgen::writeSequence(m_dir.path(), QStringLiteral("SEQROIPROPS"), specs);
    ASSERT_FALSE(strFolder.isEmpty());
    CHXSSequenceWindow* pWindow = apptest::openSequenceWindow(strFolder + QStringLiteral("/SequenceInfo.txt"));
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    CHXSDataset* pFirst = pSequence->getDataset(0);
    CHXSDataset* pSecond = pSequence->getDataset(1);
    // Only the label varies between the ROIs. Both datasets get an "ROI 1" of width 8, so the name
    // cannot tell them apart, but the labels "First" and "Second" can.
    const QString strRecord = QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=16;Yc=16;Width=8;Height=8;Label=%1;");
    addRoi(pFirst, QStringLiteral("ROI 1"), strRecord.arg(QStringLiteral("First")));
    addRoi(pSecond, QStringLiteral("ROI 1"), strRecord.arg(QStringLiteral("Second")));
    addRoi(pSecond, QStringLiteral("ROI 2"), strRecord.arg(QStringLiteral("Other")));

    CHXSSequenceView* pView = pWindow->getSequenceView();
    ASSERT_NE(pView, nullptr);
    // Thumbnail 1 is found only once the view has laid out both, so finding it also means that
    // index 0 can be pressed.
    ASSERT_TRUE(apptest::waitFor([pView] { return thumbnailPoint(pView, 1).x() >= 0; }));
    // The view's order is not assumed to match the dataset order; the index is taken from the
    // dataset behind thumbnail 0.
    const int nSecond = pView->getThumbnailImage(0)->pDataset == pSecond ? 0 : 1;
    const QPoint p = thumbnailPoint(pView, nSecond);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(pView->getCurrentIndex(), nSecond);
    // Starts without a selection, so one found later was made by the properties window.
    pSecond->roiManager()->deselectAllObjects();

    // View > ROI Properties: the window lists the pressed thumbnail's ROIs and selects the first there.
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    QAction* pCommand = CHXUtilityFns::getAction(QStringLiteral("ROI Properties"));
    ASSERT_NE(pCommand, nullptr);
    ASSERT_TRUE(pCommand->isEnabled());
    pCommand->trigger();
    QApplication::processEvents();
    CHXSROIPropertiesDlg* pProps = getApp()->getRoiPropertiesWnd();
    ASSERT_TRUE(pProps->isVisible());
    // The sequence window is made the active child before onActivate is called, and the call is
    // made directly so that the test does not depend on the desktop delivering an activation
    // event.
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    pProps->onActivate();
    QApplication::processEvents();
    QStringList lstListed;
    for (int i = 0; i < pProps->m_pROICombo->count(); ++i)
        lstListed << pProps->m_pROICombo->itemText(i);
    QStringList lstSecond;
    pSecond->roiManager()->getAllROINames(&lstSecond);
    ASSERT_EQ(lstListed, lstSecond);
    // Two entries rule out the first dataset, which has a single ROI.
    ASSERT_EQ(pProps->m_pROICombo->count(), 2);
    EXPECT_EQ(pProps->m_pROICombo->itemText(1), QStringLiteral("ROI 2"));
    ASSERT_NE(pSecond->roiManager()->getSelectedROI(), nullptr);
    EXPECT_EQ(pSecond->roiManager()->getSelectedROI()->getROIName(), pProps->m_pROICombo->currentText());
    EXPECT_EQ(pFirst->roiManager()->getSelectedROI(), nullptr);
    EXPECT_TRUE(pWindow->getROISelectionStatus());

    // Choosing "ROI 1" and changing its width and label reach the second dataset's ROI only.
    pProps->m_pROICombo->setCurrentIndex(0);
    emit pProps->m_pROICombo->textActivated(QStringLiteral("ROI 1"));
    QApplication::processEvents();
    ASSERT_NE(pSecond->roiManager()->getSelectedROI(), nullptr);
    EXPECT_EQ(pSecond->roiManager()->getSelectedROI()->getROIName(), QStringLiteral("ROI 1"));
    EXPECT_EQ(pProps->m_ptxtRoiLabel->text(), QStringLiteral("Second"));
    // Taken before the edit, as the baseline for the check that the first dataset's ROI keeps its
    // width.
    const double dFirstWidth = propsOf(pFirst, QStringLiteral("ROI 1")).dWidth;
    pProps->m_pRoiWidthSpinBox->setValue(14.0);
    // setText alone does not emit returnPressed, so the Enter key that ends the label edit is
    // emitted as well.
    pProps->m_ptxtRoiLabel->setText(QStringLiteral("Renamed"));
    emit pProps->m_ptxtRoiLabel->returnPressed();
    QApplication::processEvents();

    const tagROIInfo second = propsOf(pSecond, QStringLiteral("ROI 1"));
    const tagROIInfo first = propsOf(pFirst, QStringLiteral("ROI 1"));
    // The edited width may differ from 14 by up to 0.01, whereas the untouched ROI must match its
    // baseline to double precision.
    EXPECT_NEAR(second.dWidth, 14.0, 0.01);
    EXPECT_EQ(second.strLabel, QStringLiteral("Renamed"));
    EXPECT_DOUBLE_EQ(first.dWidth, dFirstWidth);
    EXPECT_EQ(first.strLabel, QStringLiteral("First"));
}
