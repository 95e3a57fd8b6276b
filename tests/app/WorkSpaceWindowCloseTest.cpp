// A user closing one image window in the running program: the workspace forgets the window and
// its dataset at once, no "Match not found" box comes up, and the other windows stay as they are;
// a long process running meanwhile is aborted unless it is of a kind that a close leaves running.

#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "AppTestSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

class WorkSpaceWindowClose : public apptest::ProgramWindowsTest {
protected:
    static CHXSWorkSpace* workspace() { return getApp()->getWorkSpace(); }

    CHXSImageWindow* load(const QString& strClick)
    {
        return apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 16, true);
    }
};

} // namespace

TEST_F(WorkSpaceWindowClose, UserClosesOneWindow_WorkspaceForgetsItAndItsDatasetOnly)
{
    QPointer<CHXSImageWindow> pFirst = load(QStringLiteral("WCLOSE000000000001"));
    QPointer<CHXSImageWindow> pSecond = load(QStringLiteral("WCLOSE000000000002"));
    ASSERT_FALSE(pFirst.isNull());
    ASSERT_FALSE(pSecond.isNull());
    ASSERT_EQ(workspace()->count(false), 2);
    CHXSDataset* pFirstDataset = pFirst->getDataset();
    CHXSDataset::setActiveDataset(pFirstDataset);

    // A box coming up here would be the workspace not finding the window it is told to remove.
    // The watcher lives only as long as this test.
    QString strUnexpected;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&strUnexpected]() {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
            strUnexpected = pBox->text();
        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
            pDialog->reject();
    });
    watcher.start();
    EXPECT_TRUE(pFirst->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();

    EXPECT_TRUE(strUnexpected.isEmpty()) << strUnexpected.toStdString();
    EXPECT_TRUE(pFirst.isNull());
    EXPECT_EQ(workspace()->count(false), 1);
    EXPECT_EQ(workspace()->getImageWindowCount(false), 1);
    EXPECT_EQ(CHXSDataset::getDataset(QStringLiteral("WCLOSE000000000001")), nullptr);
    EXPECT_NE(CHXSDataset::getActiveDataset(), pFirstDataset);
    ASSERT_FALSE(pSecond.isNull());
    EXPECT_EQ(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(QStringLiteral("WCLOSE000000000002"))),
              pSecond.data());
}

// Closing an image window while a long process runs: an acquisition or batch (4096), a kinetic
// ROI measurement (8192) or a kinetic profile (16384) goes on and the window closes; any other
// process is aborted and the window closes on the next turn of the event loop.
TEST_F(WorkSpaceWindowClose, UserClosesAWindowWhileALongProcessRuns_OnlyOtherKindsAborted)
{
    std::unique_ptr<CHXSStatusProgressBar> pBar;
    if (!CHXProcess::getStatusProgressBar()) {
        pBar = std::make_unique<CHXSStatusProgressBar>();
        CHXProcess::setProgressBar(pBar.get());
    }
    const struct {
        const char* name;
        tag_eLongProcessTypes eKind;
        bool bAborted;
    } cases[] = {
        {"acquisition or batch", HXS_LONGPROCESS_BATCH, false},
        {"kinetic ROI measurement", HXS_LONGPROCESS_KINETIC_ROI, false},
        {"kinetic profile", HXS_LONGPROCESS_KINETIC_PROFILE, false},
        {"automatic ROIs", HXS_LONGPROCESS_AUTO_ROI, true},
        {"general", HXS_LONGPROCESS_GENERAL, true},
    };
    int nClick = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CHXSImageWindow> pWindow = load(QStringLiteral("WCLOSEP0000000000%1").arg(++nClick));
        ASSERT_FALSE(pWindow.isNull());
        ASSERT_TRUE(apptest::waitFor([] { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
        ASSERT_TRUE(CHXProcess::startLongProcess(10, c.eKind, true, QStringLiteral("Stopping")));
        pWindow->close();
        EXPECT_TRUE(apptest::waitFor([&] { return pWindow.isNull() || !pWindow->isVisible(); }))
            << "the window stayed open";
        EXPECT_EQ(CHXProcess::isProcessInProgress(c.eKind), !c.bAborted);
        CHXProcess::endLongProcess(c.eKind);
        apptest::closeAllDataWindows();
    }
    if (pBar)
        CHXProcess::setProgressBar(nullptr);
}
