// "Auto Subject ROIs" of a sequence window in the running program: the fiducial marks found in a
// member's photograph reach the ROI tool palette through the workspace's connections, which draws
// that member's subject ROIs between the marks; members without marks get none, the user is
// warned, the button turns off and the export menu offers the new subject ROIs.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "../hxcore/SequenceFixture.h"

#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

QStringList subjectsOf(CHXSDataset* pDataset)
{
    QStringList lst;
    pDataset->roiManager()->getAllSubjectROINames(&lst);
    return lst;
}

class SequenceAutoSubjectRois : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
    }
    void TearDown() override
    {
        for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences()) {
            pSequence->setModified(false);
            for (CHXSDataset* pDataset : pSequence->getDatasets())
                if (pDataset)
                    pDataset->setModified(false);
        }
        apptest::closeAllDataWindows();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SequenceAutoSubjectRois, FiducialsInOnePhotograph_ThatMemberGetsSubjectsBetweenTheMarks)
{
    hxtest::SequenceSpec spec;
    spec.strID = QStringLiteral("SEQAUTOSUBJ");
    spec.lstClicks = {hxtest::trayClick(QStringLiteral("ASR01")), hxtest::trayClick(QStringLiteral("ASR02"))};
    const QString strFolder = hxtest::writeSequenceFolder(m_dir.path(), spec);
    ASSERT_TRUE(hxtest::writeTrayPhotograph(strFolder + QStringLiteral("ASR02/photograph.TIF")));
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("SequenceInfo.txt"), false, nullptr),
              HXS_NO_PROBLEM);
    ASSERT_EQ(CHXSSequenceDataset::loadedSequences().size(), 1);
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::loadedSequences().first();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);
    pWindow->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    CHXSDataset* pPlain = pSequence->getDataset(QStringLiteral("ASR01"));
    CHXSDataset* pTray = pSequence->getDataset(QStringLiteral("ASR02"));
    ASSERT_NE(pPlain, nullptr);
    ASSERT_NE(pTray, nullptr);

    QToolButton* pAuto = pWindow->getAutoSubjectROIsButton();
    ASSERT_NE(pAuto, nullptr);
    pWindow->updateAutoSubjectROIButton();
    ASSERT_TRUE(pAuto->isEnabled());
    QString strWarning;
    apptest::answerNextMessageBox(QMessageBox::Ok, &strWarning);
    pAuto->click();
    QApplication::processEvents();

    EXPECT_EQ(strWarning, QStringLiteral("The Kestrune fiducials could not be found in one or more photographs. Those "
                                         "images will not have subject ROIs."));
    // Six marks: a subject ROI between each two neighbours, in the tray member only.
    const QStringList lstSubjects = subjectsOf(pTray);
    EXPECT_EQ(lstSubjects.size(), 5);
    EXPECT_TRUE(subjectsOf(pPlain).isEmpty());
    EXPECT_FALSE(pAuto->isEnabled()) << "a member has subject ROIs now";
    QStringList lstMenu;
    for (QAction* pAction : pWindow->getExportMenu()->actions())
        lstMenu << pAction->text();
    EXPECT_EQ(lstMenu, QStringList{QStringLiteral("Complete Images")} + lstSubjects);
}
