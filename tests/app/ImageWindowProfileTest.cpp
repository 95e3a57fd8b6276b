// The line profile of an acquisition in its image window, as the user opens it (View > Line
// Profile) and turns it with the profile window's orientation box: the vertical line starts in
// the middle of the image, and the axis names the unit in its own signs.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/HXSAnalyseView1.h"
#include "graphs/HXSProfileWindow.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

namespace {

class ImageWindowProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    CHXSImageWindow* open(const QString& strClick)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 64, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        return pWindow;
    }

    /// The position the profile window shows, as "Position: (n)" gives it; -1 when none.
    static int shownPosition()
    {
        for (QLabel* pLabel : getApp()->getProfileWnd()->findChildren<QLabel*>()) {
            const QString strText = pLabel->text();
            if (strText.startsWith(QLatin1String("Position: (")))
                return strText.mid(11, strText.size() - 12).toInt();
        }
        return -1;
    }

    QTemporaryDir m_oDir;
};

} // namespace

TEST_F(ImageWindowProfile, OrientationChange_TheNewLineStartsInTheMiddle)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PROF0000000000001"));
    ASSERT_NE(pWindow, nullptr);
    getApp()->onLineProfileClick(true);
    QApplication::processEvents();
    EXPECT_EQ(shownPosition(), 32);
    // Horizontal first (the profile window's box starts there), then vertical, then back.
    for (const int nOrientation : {0, 1, 0, 1}) {
        SCOPED_TRACE(nOrientation);
        pWindow->setProfileOrientation(nOrientation);
        QApplication::processEvents();
        EXPECT_EQ(shownPosition(), 32) << "the line is not in the middle of the 64-pixel image";
    }
}

TEST_F(ImageWindowProfile, RadianceAxis_UnitInItsOwnSigns)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PROF0000000000002"));
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(apptest::chooseEntry(pWindow->getUnitsBox(), QStringLiteral("Radiance (Photons)")));
    getApp()->onLineProfileClick(true);
    QApplication::processEvents();
    QString strX, strY;
    getApp()->getProfileWnd()->profileView()->getUnits(strX, strY);
    EXPECT_EQ(strY, QStringLiteral("Photons/s/cm\u00b2/sr"));
    EXPECT_EQ(strX, QStringLiteral("cms"));
}
