// Extract Kinetic Data in the program, chosen as the user chooses it (the Edit button, then the
// Extract button's menu) on a kinetic acquisition opened with File > Open, while the user or the
// window system acts at one turn in which the program serves events, from the first frame written
// to the new dataset on the screen: the source window closed as the window manager's close button
// closes it (its question about a modified dataset answered No or Cancel, or nothing to ask), the
// new window closed the same way, and Window > Close All. The source window and its menu are
// still there until the menu's work is over; a close taken while the program holds closing back
// (while the frames are written and while the program loads the new file) is refused without a
// question, and one taken afterwards asks as it would; the new dataset opens from the file
// written, each window the user closed is gone and the others close as any other, and the
// acquisition's folder is as it was.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "KineticWindowSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtest/FolderDigests.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using apptest::buttonOf;
using apptest::newDataset;

using hxtest::changedFiles;
using hxtest::folderDigests;

/// The frames of the acquisition, all of them the span extracted.
constexpr int kFrames = 4;

/// What the user does at the chosen turn.
enum class Action {
    CloseSource,   ///< the source window's close button
    CloseNew,      ///< the new window's close button, once it is on the screen
    CloseAll       ///< Window > Close All, when the Window menu offers it
};

/// Closes \a pWidget's window as a window manager's close button does: the window system's close
/// request, handed to the window as Qt hands it over. Qt drops the request while a box of the
/// program holds the other windows; so does this. Whether the request went.
bool closeAsWindowManager(QWidget* pWidget)
{
    if (!pWidget || !pWidget->isVisible() || !pWidget->windowHandle() || QApplication::activeModalWidget())
        return false;
    QCloseEvent oClose;
    QCoreApplication::sendEvent(pWidget->windowHandle(), &oClose);
    return true;
}

/// Window > Close All as the user chooses it: the Window menu shows (and sets what it offers),
/// and the item is chosen when it is offered. Whether it was.
bool chooseCloseAll()
{
    QAction* pWindow = CHXUtilityFns::getAction(QStringLiteral("Window"));
    QAction* pCloseAll = CHXUtilityFns::getAction(QStringLiteral("Close All"));
    if (!pWindow || !pWindow->menu() || !pCloseAll || QApplication::activeModalWidget())
        return false;
    QMetaObject::invokeMethod(pWindow->menu(), "aboutToShow", Qt::DirectConnection);
    if (!pCloseAll->isEnabled())
        return false;
    pCloseAll->trigger();
    return true;
}

/// The window of that dataset, null when it has none.
CHXSImageWindow* newWindow(const QString& strSource)
{
    return CHXSImageWindow::getImageWindow(newDataset(strSource));
}

/// What one extraction came to, with the user's action at one of its turns.
struct Extraction {
    int nTurns = 0;                   ///< turns served from the first frame on, until all was done
    bool bActed = false;              ///< the action was taken
    bool bActedWhileHeld = false;     ///< ... while a window it closes refused its close
    bool bSourceGoneUnderMenu = false; ///< the source window ended while its menu's work ran
    QStringList lstQuestions;         ///< the boxes that came up
    bool bSourceOpen = false;         ///< at the end: the source window open with its dataset
    bool bNewLoaded = false;          ///< the new dataset loaded
    bool bNewOpen = false;            ///< its window on the screen
};

class KineticExtractionClose : public apptest::KineticWindowTest {
protected:
    void TearDown() override
    {
        hxtoolkit::setEventTurnHook({});
        apptest::KineticWindowTest::TearDown();
    }

    /// Opens the kinetic acquisition \a strClick (kFrames frames) with File > Open's load,
    /// modified or not, extracts its span into a folder of its own with the user's \a eAction at
    /// turn \a nTurn (0: none), boxes answered with \a eAnswer, and waits until the program has
    /// done all it does for it; then closes what is left.
    Extraction extract(const QString& strClick, bool bModified, Action eAction, int nTurn,
                       QMessageBox::StandardButton eAnswer)
    {
        Extraction run;
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 32;
        const QString strSamples = m_oDir.path() + QStringLiteral("/samples");
        const QString strSource = hxacqgen::writeKineticAcquisition(strSamples, spec, kFrames);
        EXPECT_FALSE(strSource.isEmpty());
        const QMap<QString, QByteArray> before = folderDigests(strSamples);
        EXPECT_EQ(getApp()->getMainMenu()->loadFile(strSource, true, nullptr), HXS_NO_PROBLEM);
        QPointer<CHXSImageWindow> pSource = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        EXPECT_TRUE(pSource);
        if (!pSource)
            return run;
        // The window works out its kinetic profile as it opens.
        EXPECT_TRUE(apptest::waitFor([] { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }, 60000));
        pSource->getDataset()->setModified(bModified);
        const QString strSourceClick = pSource->getDataset()->getClickNumber();

        QToolButton* pEdit = buttonOf(pSource, [](QToolButton* p) {
            return p->toolTip() == QLatin1String("Edit kinetic data for playing back or export");
        });
        QToolButton* pExtract = buttonOf(pSource, [](QToolButton* p) { return p->text() == QLatin1String("Extract"); });
        EXPECT_TRUE(pEdit && pExtract);
        if (!pEdit || !pExtract)
            return run;
        QTest::mouseClick(pEdit, Qt::LeftButton);
        EXPECT_TRUE(apptest::waitFor([pExtract] { return pExtract->isVisible(); }));

        const QString strOut = m_oDir.path() + QStringLiteral("/out") + QString::number(++m_nRun);
        EXPECT_TRUE(QDir().mkpath(strOut));
        apptest::KineticAnswers answers(strOut, eAnswer);

        // The turns from the first frame on, while the frames are written and while the new
        // dataset opens: the user acts at the one asked for, or, where what the action needs is
        // not there yet (the new window, a Close All on offer, a turn that serves the user's
        // input and the window manager's close), at the first later one that has it.
        bool bStarted = false;
        hxtoolkit::setEventTurnHook([&] {
            bStarted = bStarted || (pSource && pSource->isExtractingKineticData());
            if (!bStarted)
                return;
            ++run.nTurns;
            if (nTurn < 1 || run.bActed || run.nTurns < nTurn || !hxtoolkit::turnServesUserInput())
                return;
            // A window refuses its close while the program holds closing back, and while its
            // kinetic profile is still being worked out.
            const auto busy = [](CHXSImageWindow* pWindow) {
                return pWindow && pWindow->isKineticProfileCalculationInProcess();
            };
            bool bHeld = !CHXUtilityFns::canClose();
            switch (eAction) {
            case Action::CloseSource:
                bHeld = bHeld || busy(pSource);
                run.bActed = closeAsWindowManager(pSource);
                break;
            case Action::CloseNew:
                bHeld = bHeld || busy(newWindow(strSourceClick));
                run.bActed = closeAsWindowManager(newWindow(strSourceClick));
                break;
            case Action::CloseAll:
                bHeld = bHeld || busy(pSource) || busy(newWindow(strSourceClick));
                run.bActed = chooseCloseAll();
                break;
            }
            run.bActedWhileHeld = run.bActed && bHeld;
        });

        // While the menu's work is on the stack, the source window and its menu stay.
        bool bInMenu = true;
        QObject oWatch;
        QObject::connect(pSource, &QObject::destroyed, &oWatch,
                         [&run, &bInMenu] { run.bSourceGoneUnderMenu = bInMenu; });
        // The source asks the program to open the file written; this comes after the program did.
        bool bOpened = false;
        QObject::connect(pSource,
                         static_cast<void (CHXSChildWindow::*)(QString, bool, ESTATUS*, downloaded_save_data*)>(
                             &CHXSChildWindow::loadFile),
                         &oWatch, [&bOpened](QString, bool, ESTATUS*, downloaded_save_data*) { bOpened = true; });
        const bool bChosen = chooseExtractItem(pSource, QStringLiteral("Extract Kinetic Data"));
        bInMenu = false;
        EXPECT_TRUE(bChosen) << "the Extract menu did not come up";
        EXPECT_EQ(answers.nFolderDialogs, 1) << "the Extract menu's item was not chosen";

        // One folder of the new click number, holding its one file.
        const QStringList lstMade = QDir(strOut).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(lstMade.size(), 1);
        if (lstMade.size() == 1) {
            EXPECT_EQ(QDir(strOut + QLatin1Char('/') + lstMade.first())
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList({lstMade.first() + QStringLiteral(".dcm")}));
        }
        // All is done once the file was opened, or can no longer be (the source gone before it
        // asked), and its window is on the screen or gone again, the program loads again and
        // nothing works in the background.
        EXPECT_TRUE(apptest::waitFor(
            [&] {
                CHXSDataset* pNew = newDataset(strSourceClick);
                CHXSImageWindow* pNewWindow = CHXSImageWindow::getImageWindow(pNew);
                const bool bSettled = (bOpened || !pSource) && ((pNewWindow && pNewWindow->isVisible()) || !pNew);
                return bSettled && getApp()->getMainMenu()->isLoadAllowed()
                       && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY) && !QApplication::activeModalWidget();
            },
            60000))
            << "the extraction's work did not come to an end";
        hxtoolkit::setEventTurnHook({});
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run.lstQuestions = answers.lstTexts;
        run.bSourceOpen = pSource && pSource->isVisible() && pSource->getDataset();
        CHXSImageWindow* pNewWindow = newWindow(strSourceClick);
        run.bNewOpen = pNewWindow && pNewWindow->isVisible();
        // The new dataset holds the span's frames.
        if (CHXSDataset* pNew = newDataset(strSourceClick)) {
            run.bNewLoaded = true;
            EXPECT_EQ(pNew->getTotalLuminKineticFrames(false), kFrames);
        }

        // The windows left close as any other: the new one without a question, and the source,
        // its changes let go, too.
        const int nAsked = run.lstQuestions.size();
        if (pNewWindow) {
            EXPECT_TRUE(closeAsWindowManager(pNewWindow));
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(newWindow(strSourceClick)) << "the new window did not close";
        }
        if (pSource && pSource->getDataset()) {
            pSource->getDataset()->setModified(false);
            EXPECT_TRUE(closeAsWindowManager(pSource));
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(pSource.isNull()) << "the source window did not close";
        }
        EXPECT_EQ(answers.lstTexts.size(), nAsked) << answers.lstTexts.join(QLatin1Char('\n')).toStdString();
        const QMap<QString, QByteArray> after = folderDigests(strSamples);
        EXPECT_TRUE(after == before) << changedFiles(before, after);
        return run;
    }

    int m_nRun = 0;
};

} // namespace

// Left alone, the extraction writes the file, the new window opens on it and the source stays.
TEST_F(KineticExtractionClose, ExtractKineticData_NothingDone_NewWindowOpensAndSourceStays)
{
    const Extraction run = extract(QStringLiteral("KCALONE"), true, Action::CloseSource, 0, QMessageBox::No);
    EXPECT_GT(run.nTurns, 2 * kFrames) << "fewer turns than two a frame and the new dataset's";
    EXPECT_FALSE(run.bSourceGoneUnderMenu);
    EXPECT_TRUE(run.bSourceOpen);
    EXPECT_TRUE(run.bNewLoaded && run.bNewOpen);
    EXPECT_TRUE(run.lstQuestions.isEmpty()) << run.lstQuestions.join(QLatin1Char('\n')).toStdString();
}

// At each turn, one after the other until the work is done before the turn comes: the source
// closed (modified and answered No, modified and answered Cancel, or unmodified), the new window
// closed, Window > Close All.
TEST_F(KineticExtractionClose, ExtractKineticData_WindowsClosedAtEachTurn_NothingUsedOfWhatIsGone)
{
    const struct {
        const char* pszName;
        Action eAction;
        bool bModified;
        QMessageBox::StandardButton eAnswer;
    } cases[] = {
        {"source closed, modified, No", Action::CloseSource, true, QMessageBox::No},
        {"source closed, modified, Cancel", Action::CloseSource, true, QMessageBox::Cancel},
        {"source closed, unmodified", Action::CloseSource, false, QMessageBox::No},
        {"new window closed", Action::CloseNew, false, QMessageBox::No},
        {"Window > Close All, source modified, No", Action::CloseAll, true, QMessageBox::No},
    };
    int nClick = 0;
    for (const auto& c : cases) {
        int nActed = 0;
        int nFree = 0;
        for (int nTurn = 1;; ++nTurn) {
            SCOPED_TRACE(testing::Message() << c.pszName << " at turn " << nTurn);
            const QString strClick = QStringLiteral("KC%1").arg(++nClick);
            const Extraction run = extract(strClick, c.bModified, c.eAction, nTurn, c.eAnswer);
            if (HasFatalFailure() || !run.bActed)
                break;
            ++nActed;
            nFree += run.bActedWhileHeld ? 0 : 1;
            EXPECT_FALSE(run.bSourceGoneUnderMenu) << "the source window ended under its menu's work";
            const QString strQuestion = QStringLiteral("Save Dataset ") + strClick + QStringLiteral(" ?");
            switch (c.eAction) {
            case Action::CloseSource:
                if (run.bActedWhileHeld) {
                        // While the frames are written and while the new file loads the close is
                    // refused without a question.
                    EXPECT_TRUE(run.lstQuestions.isEmpty());
                    EXPECT_TRUE(run.bSourceOpen);
                } else {
                    // Afterwards it asks as it would; No and the unmodified source close it,
                    // Cancel keeps it.
                    EXPECT_EQ(run.lstQuestions, c.bModified ? QStringList({strQuestion}) : QStringList());
                    EXPECT_EQ(run.bSourceOpen, c.eAnswer == QMessageBox::Cancel);
                }
                // The new window opens either way.
                EXPECT_TRUE(run.bNewOpen);
                break;
            case Action::CloseNew:
                // Refused while its file loads; afterwards it closes, and its dataset goes with it.
                EXPECT_TRUE(run.lstQuestions.isEmpty());
                EXPECT_TRUE(run.bSourceOpen);
                EXPECT_EQ(run.bNewLoaded, run.bActedWhileHeld);
                EXPECT_EQ(run.bNewOpen, run.bActedWhileHeld);
                break;
            case Action::CloseAll:
                // Offered once the new dataset has opened: the source asks, every window goes,
                // unless a window refused, which keeps the rest open.
                if (run.bActedWhileHeld) {
                    EXPECT_TRUE(run.lstQuestions.isEmpty());
                    EXPECT_TRUE(run.bSourceOpen);
                } else {
                    EXPECT_EQ(run.lstQuestions, QStringList({strQuestion}));
                    EXPECT_FALSE(run.bSourceOpen);
                    EXPECT_FALSE(run.bNewLoaded);
                }
                break;
            }
            // A test that goes wrong stops at its first turn that does.
            if (HasFailure())
                return;
        }
        // Every action was taken once closing was free again, at the new dataset's last turn.
        EXPECT_GT(nFree, 0) << c.pszName << ": never taken while the program let windows close";
        RecordProperty(c.pszName, QStringLiteral("%1 turns, %2 with closing free").arg(nActed).arg(nFree).toStdString());
    }
}
