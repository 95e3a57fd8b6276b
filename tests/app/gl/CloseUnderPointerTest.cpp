// A data window with unsaved work closed with the window manager's close button while the pointer
// lies over it: the save question answered No with the keyboard (Alt+N, the button's shortcut),
// then File > Open chosen with Ctrl+O. Everything reaches the program through the X server as the
// user gives it, under a window manager: the close as the window manager sends it, the pointer
// moved by the X server, the keys typed into the window that has the keyboard focus.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtest/WindowManager.h"
#include "hxtest/WindowSystemInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

/// Moves the pointer to the screen point \a oAt through the X server (xdotool) and waits until it
/// is there; whether it is.
bool movePointerTo(const QPoint& oAt)
{
    // xdotool's wait would last for ever for a move to where the pointer already is.
    if (QCursor::pos() != oAt
        && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                         QString::number(oAt.x()), QString::number(oAt.y())})
               != 0)
        return false;
    return QCursor::pos() == oAt;
}

/// While it lives, acts once on the first modal window of type \a T that comes up and has the
/// keyboard focus, from a timer that runs as the program serves the window's own event loop. One
/// that never gets the focus is failed and closed after a limit, so that the test goes on.
template <typename T>
class WhenActiveModal {
public:
    explicit WhenActiveModal(std::function<void(T*)> fAct)
        : m_fAct(std::move(fAct))
    {
        m_oTimer.setInterval(10);
        QObject::connect(&m_oTimer, &QTimer::timeout, [this] {
            T* pModal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!pModal)
                return;
            if (!m_oShown.isValid())
                m_oShown.start();
            if (pModal->isActiveWindow()) {
                m_oTimer.stop();
                m_fAct(pModal);
            } else if (m_oShown.elapsed() > 30000) {
                m_oTimer.stop();
                ADD_FAILURE() << "the modal window " << pModal->windowTitle().toStdString()
                              << " never got the keyboard focus";
                static_cast<QDialog*>(pModal)->done(QDialog::Rejected);
            }
        });
        m_oTimer.start();
    }

private:
    std::function<void(T*)> m_fAct;
    QTimer m_oTimer;
    QElapsedTimer m_oShown;
};

class CloseUnderPointer : public apptest::ProgramWindowsTest {
protected:
    void SetUp() override
    {
        m_pManager = std::make_unique<hxtest::WindowManager>();
        if (!m_pManager->isRunning())
            GTEST_SKIP() << m_pManager->reason().toStdString();
        apptest::ProgramWindowsTest::SetUp();
    }
    void TearDown() override
    {
        apptest::ProgramWindowsTest::TearDown();
        m_pManager.reset();
    }

    std::unique_ptr<hxtest::WindowManager> m_pManager;
};

} // namespace

// The question box goes with the answer, and the window under the pointer is entered again; Qt
// takes that entering after it has already let go of the closed window's native window, and the
// window is freed afterwards: the next modal window (File > Open's chooser) read the freed window
// and the program ended. The window closes without its dataset, the question having been asked
// once, and the chooser comes up.
TEST_F(CloseUnderPointer, ModifiedWindow_WindowManagerCloseAnsweredNoWithTheKeyboard_FileOpenShowsItsChooser)
{
    const QString strClick = QStringLiteral("UNDERPOINTER00001");
    const QString strSequence = QStringLiteral("UnderPointerSeq");
    const struct {
        const char* pszWindow;
        /// Opens the window, shown; null when that failed.
        std::function<CHXSChildWindow*()> fOpen;
        /// Gives the window's data unsaved work.
        std::function<void()> fModify;
        /// The save question the close asks.
        QString strQuestion;
        /// Whether the window's data is still open.
        std::function<bool()> fOpenStill;
    } cases[] = {
        {"an image window",
         [&]() -> CHXSChildWindow* { return apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 64, true); },
         [&] { CHXSDataset::getDataset(strClick)->setModified(true); },
         QStringLiteral("Save Dataset ") + strClick + QStringLiteral(" ?"),
         [&] { return CHXSDataset::getDataset(strClick) != nullptr; }},
        {"a sequence window",
         [&]() -> CHXSChildWindow* {
             return apptest::openGeneratedSequenceRecord(
                 m_oDir.path(), strSequence, {QStringLiteral("UNDERPOINTERA0001"), QStringLiteral("UNDERPOINTERB0001")},
                 32);
         },
         [&] { CHXSSequenceDataset::getSequenceDataset(strSequence)->setModified(true); },
         QStringLiteral("Save sequence dataset \"") + strSequence + QStringLiteral("\" ?"),
         [&] { return CHXSSequenceDataset::getSequenceDataset(strSequence) != nullptr; }},
    };
    QWidget* pMain = getApp()->getMacToolBarFrame();
    ASSERT_NE(pMain, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWindow);
        const QPointer<CHXSChildWindow> pWindow = c.fOpen();
        ASSERT_FALSE(pWindow.isNull()) << "the window did not open";
        pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow.data(), 30000)) << "the window manager did not activate it";
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(pWindow.data()));
        c.fModify();
        // The pointer rests in the middle of the window.
        ASSERT_TRUE(movePointerTo(pWindow->mapToGlobal(pWindow->rect().center())));

        QStringList lstQuestions;
        const WhenActiveModal<QMessageBox> oAnswer([&lstQuestions](QMessageBox* pBox) {
            lstQuestions << pBox->text();
            EXPECT_TRUE(hxtest::typeKeys(QStringLiteral("alt+n")));
        });
        ASSERT_TRUE(hxtest::closeAsTheWindowManager(pWindow.data())) << "the close did not reach the program";
        ASSERT_TRUE(apptest::waitFor([&] { return pWindow.isNull(); }, 30000)) << "the window was not closed";
        EXPECT_EQ(lstQuestions, QStringList{c.strQuestion});
        EXPECT_FALSE(c.fOpenStill()) << "the window's data was kept";

        // File > Open with Ctrl+O in the main window; the user then leaves the chooser with Escape.
        pMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pMain, 30000)) << "the main window did not get the focus";
        QString strChooser;
        const WhenActiveModal<QFileDialog> oLeave([&strChooser](QFileDialog* pChooser) {
            strChooser = pChooser->windowTitle();
            EXPECT_TRUE(hxtest::typeKeys(QStringLiteral("Escape")));
        });
        ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("ctrl+o")));
        EXPECT_TRUE(apptest::waitFor([&] { return !strChooser.isEmpty() && !QApplication::activeModalWidget(); }, 30000))
            << "File > Open's chooser did not come up and go";
        EXPECT_EQ(strChooser, QStringLiteral("Choose a file to open"));
    }
}
