// Platform services of the program: the window-top rule, the crash reporter's delegate and the
// document opener.

#include "platform/AppDelegate.h"
#include "platform/HXSDocumentOpener.h"
#include "platform/HXSWindowTopFilter.h"

#include "AppTestSupport.h"
#include "WindowManager.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

TEST(PlatformTest, ClampWindowTop_Frames_TopAtLeast85HeightKept)
{
    const struct {
        QRect frame;
        QRect expected;
    } cases[] = {
        {QRect(100, 40, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(100, -10, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(100, 85, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(0, 400, 50, 60), QRect(0, 400, 50, 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampWindowTop(c.frame), c.expected);
}

TEST(PlatformTest, AppDelegate_Answers_AttachmentAndKeyText)
{
    QTemporaryDir content;
    AppDelegate delegate(content.path());
    EXPECT_TRUE(delegate.isStarted());
    EXPECT_TRUE(delegate.attachmentsForCrashManager().isEmpty()) << "no file: no attachment";
    hxtest::writeFile(content.path() + QStringLiteral("/hxactivity.log"), "log text");
    const QList<AppDelegate::Attachment> attachments = delegate.attachmentsForCrashManager();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments.first().strFileName, QStringLiteral("hxactivity.log"));
    EXPECT_EQ(attachments.first().oData, QByteArray("log text"));
    EXPECT_EQ(attachments.first().strContentType, QStringLiteral("text/plain"));
    EXPECT_EQ(delegate.applicationKeyForCrashManager(QStringLiteral("SIGSEGV"), QStringLiteral("Name"),
                                                     QStringLiteral("Reason")),
              QStringLiteral("Application key: SIGSEGV, Name, Reason"));
}

TEST(PlatformTest, OpenDocument_InjectedOpener_SeesExistingFilesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Guide.pdf");
    hxtest::writeFile(file, "%PDF");
    QStringList opened;
    hxapp::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    EXPECT_TRUE(hxapp::openDocument(file));
    EXPECT_FALSE(hxapp::openDocument(dir.path() + QStringLiteral("/missing.pdf")));
    hxapp::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList {file});
}

TEST(PlatformTest, PlaceBelowBand_FramesOverTheMainWindow_MovedBelowItsFrame)
{
    const QRect band(0, 0, 1280, 90); // the main window with its title bar, menu bar and tool bars
    const struct {
        QRect frame;
        QRect expected;
    } cases[] = {
        {QRect(0, 70, 300, 200), QRect(0, 90, 300, 200)},     // placed at (0, 70): its title bar on the tool bars
        {QRect(500, -20, 300, 200), QRect(500, 90, 300, 200)}, // above the screen
        {QRect(0, 90, 300, 200), QRect(0, 90, 300, 200)},     // just below: kept
        {QRect(0, 400, 300, 200), QRect(0, 400, 300, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeBelowBand(c.frame, band), c.expected);
    const QRect narrow(0, 0, 400, 90);
    EXPECT_EQ(placeBelowBand(QRect(600, 70, 300, 200), narrow), QRect(600, 70, 300, 200)) << "beside the main window";
}

// Under a window manager the tool windows that the program places at the top of the work area
// (ROI Properties, the measurements window, the plug-ins' windows) open with their title bar
// below the main window's frame, not over its tool bars; the main window itself stays.
TEST(PlatformTest, ToolWindows_PlacedAtTheTop_OpenBelowTheMainWindowsFrame)
{
    apptest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    apptest::ensureProgramWindows();
    QWidget* pMain = getApp()->getMacToolBarFrame();
    pMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pMain, 5000));
    ASSERT_TRUE(apptest::waitFor([&] { return pMain->frameGeometry().top() <= 0 || pMain->frameGeometry().height() > pMain->height(); }, 5000));
    const QRect oBand = pMain->frameGeometry();
    QWidget* pMeasurements = getApp()->getMeasurementsWnd();
    QWidget oPluginWindow;
    oPluginWindow.setWindowTitle(QStringLiteral("A plug-in window"));
    oPluginWindow.resize(300, 200);
    for (QWidget* pWindow : {pMeasurements, static_cast<QWidget*>(&oPluginWindow)}) {
        SCOPED_TRACE(pWindow->windowTitle().toStdString());
        pWindow->move(0, 70);
        pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
        EXPECT_TRUE(apptest::waitFor([&] { return pWindow->frameGeometry().top() > oBand.bottom(); }, 5000))
            << "frame top " << pWindow->frameGeometry().top() << ", main window frame bottom " << oBand.bottom();
        pWindow->hide();
    }
    EXPECT_EQ(pMain->frameGeometry().topLeft(), oBand.topLeft()) << "the main window was moved";
}
