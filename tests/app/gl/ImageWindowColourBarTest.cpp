// The colour-bar panel of an image window at the size the window opens with: in every unit its
// texts (the bar's numbers and their power of ten, the unit, the Color Scale box with its
// outline) lie inside the view, none cut at the window's right edge.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

bool dark(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) < 96;
}

/// Dark (text or outline) pixels of \a picture in the columns [\a x0, \a x1) over its whole height.
int darkPixels(const QImage& picture, int x0, int x1)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(picture.width(), x1); ++x)
            n += dark(picture.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

TEST(ImageWindowColourBar, EveryUnitAtTheFirstSize_PanelTextsInsideTheView)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    // A logged-in user with the settings a new user starts with: new windows open at the
    // preferred share of the screen.
    apptest::ScopedActiveUser oUser(QStringLiteral("CBP"));
    CHXPreference::getSettings()->readUserTxtFile();
    QTemporaryDir dir;
    const struct {
        const char* pszClick;
        bool bFluorescent;
        const char* pszUnit;
    } kCases[] = {
        {"CBPL0000000000001", false, "Counts"},
        {"CBPL0000000000002", false, "Radiance (Photons)"},
        {"CBPF0000000000001", true, "Radiance (Photons)"},
        {"CBPF0000000000002", true, "Radiant Efficiency"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszUnit);
        SCOPED_TRACE(c.bFluorescent ? "fluorescent" : "luminescent");
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QLatin1String(c.pszClick);
        spec.nSize = 64;
        spec.bFluorescent = c.bFluorescent;
        const QString strFolder = hxacqgen::writeAcquisition(dir.path(), spec);
        ASSERT_FALSE(strFolder.isEmpty());
        // File > Open: the window comes up at the size the program gives a new window.
        ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
        ASSERT_NE(pWindow, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QComboBox* pUnits = pWindow->getUnitsBox();
        ASSERT_NE(pUnits, nullptr);
        if (pUnits->currentText() != QLatin1String(c.pszUnit)) {
            ASSERT_TRUE(apptest::chooseEntry(pUnits, QLatin1String(c.pszUnit))) << "the unit is not offered";
        }
        QApplication::processEvents();
        CHXSImageView* pView = pWindow->getImageView();
        ASSERT_NE(pView, nullptr);
        pView->update();
        QApplication::processEvents();
        const QImage picture = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        // The view reaches the window's right edge, where the panel lies.
        const int nViewRight = pView->mapTo(pWindow, QPoint(pView->width(), 0)).x();
        EXPECT_GE(nViewRight, pWindow->width() - 12) << "the view does not reach the window's edge";
        const int w = picture.width();
        EXPECT_GT(darkPixels(picture, w - 95, w), 300) << "the panel shows no texts";
        EXPECT_EQ(darkPixels(picture, w - 2, w), 0) << "a text or the box outline runs into the view's right edge";
        apptest::closeAllDataWindows();
    }
}
