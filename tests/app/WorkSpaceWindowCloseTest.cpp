// A user closing one image window in the running program: the workspace forgets the window and
// its dataset at once, no "Match not found" box comes up, and the other windows stay as they are.

#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "AppTestSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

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
