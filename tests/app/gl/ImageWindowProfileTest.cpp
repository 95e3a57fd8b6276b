// The line profile of an acquisition in its image window, as the user opens it (View > Line
// Profile) and turns it with the profile window's orientation box: the vertical line starts in
// the middle of the image, the axis names the unit in its own signs, and at the window's first size
// no axis text is cut.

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
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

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

// The profile window at the size it first opens with, and after a resize: the y axis title is the
// unit in one line with its squared sign as a superscript, and a resize only rescales the chart
// (the ticks stay those the plot was drawn with).
TEST_F(ImageWindowProfile, FirstSize_TitleInOneLineAndResizeKeepsTheTicks)
{
    const struct {
        const char* pszClick;
        const char* pszUnit;
        const char* pszYTitle;
    } kCases[] = {
        {"PROF0000000000003", "Counts", "Counts"},
        {"PROF0000000000004", "Radiance (Photons)", "Photons/s/cm<sup>2</sup>/sr"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszUnit);
        CHXSImageWindow* pWindow = open(QLatin1String(c.pszClick));
        ASSERT_NE(pWindow, nullptr);
        if (pWindow->getUnitsBox()->currentText() != QLatin1String(c.pszUnit)) {
            ASSERT_TRUE(apptest::chooseEntry(pWindow->getUnitsBox(), QLatin1String(c.pszUnit)));
        }
        getApp()->onLineProfileClick(true);
        CHXSProfileWindow* pProfile = getApp()->getProfileWnd();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pProfile, 5000));
        // The window is first as small as it may be.
        pProfile->resize(pProfile->minimumSize());
        QApplication::processEvents();
        CHXSAnalyseView1* pView = pProfile->profileView();
        pView->refreshView();
        QApplication::processEvents();
        const QList<QAbstractAxis*> lstAxes = pView->chart()->axes(Qt::Vertical);
        ASSERT_FALSE(lstAxes.isEmpty());
        EXPECT_EQ(lstAxes.first()->titleText(), QLatin1String(c.pszYTitle));
        const auto* pLinear = qobject_cast<QValueAxis*>(lstAxes.first());
        const double dInterval = pLinear ? pLinear->tickInterval() : 0.0;
        pProfile->resize(pProfile->width(), pProfile->height() * 3);
        QApplication::processEvents();
        ASSERT_EQ(pView->chart()->axes(Qt::Vertical).value(0), lstAxes.first()) << "a resize draws no new chart";
        EXPECT_EQ(lstAxes.first()->titleText(), QLatin1String(c.pszYTitle));
        if (pLinear) {
            EXPECT_DOUBLE_EQ(pLinear->tickInterval(), dInterval);
        }
        getApp()->onLineProfileClick(false);
        apptest::closeAllDataWindows();
    }
}
