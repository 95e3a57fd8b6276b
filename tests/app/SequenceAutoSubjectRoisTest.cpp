// "Auto Subject ROIs" of a sequence window in the running program: the fiducial marks found in a
// member's photograph reach the ROI tool palette through the workspace's connections, which draws
// that member's subject ROIs between the marks; members without marks get none, the user is
// warned, the button turns off and the export menu offers the new subject ROIs.

#include "AppTestSupport.h"

#include "SequenceProgramSupport.h"

#include "../hxcore/SequenceFixture.h"

#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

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
        apptest::discardSequenceChanges();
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
    CHXSSequenceWindow* pWindow = apptest::openSequenceWindow(strFolder + QStringLiteral("SequenceInfo.txt"));
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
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
