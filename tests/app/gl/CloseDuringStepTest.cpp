// Data windows closed while a step that uses them still serves its events, as the user and the
// window system close them at that moment: the window manager's close (the close button), Window >
// Close and Window > Close All, at the step's turns of event serving. A step that holds closing
// back (a load, the ROI tools' new ROIs, a kinetic profile) ends with its window and the close is
// refused meanwhile, as a sequence window refuses it; a step that does not (Export DICOM, Auto 1,
// the details panel) stops where its window went, with nothing written and nothing left of it; a
// step that holds the user's input (the Units box, a Sequence View picture, a new 3D-scene
// sequence) takes the window manager's close, given through the X server, once it has ended; and
// the start-up refuses the main window's close until it asks who works.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtest/WindowSystemInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

/// The ways a user closes a data window.
enum class CloseRoad {
    /// The window manager's close (the title bar's close button): the window system's close event.
    WindowSystem,
    /// Window > Close (Ctrl+W) with the window active.
    WindowClose,
    /// Window > Close All, whichever window is active.
    CloseAll,
    /// File > Open (or the browser's Load) of the window's own acquisition, the question whether to
    /// reload it answered Yes: the load closes the open window itself before it reads it again.
    Reload,
    /// The window closed by the program, not by the window system: as a sequence closes its
    /// members, or as Close All and File > Exit close each window once their menus let them.
    ProgramClose,
    /// The workspace's close of every data window, which File > Exit and Close All reach.
    ProgramCloseAll,
};

struct Road {
    const char* pszName;
    CloseRoad eRoad;
};

const Road kWindowSystem{"the window manager's close", CloseRoad::WindowSystem};
const Road kWindowClose{"Window > Close", CloseRoad::WindowClose};
const Road kCloseAll{"Window > Close All", CloseRoad::CloseAll};
const Road kReload{"a reload of its acquisition answered Yes", CloseRoad::Reload};
const Road kProgramClose{"the program's close of the window", CloseRoad::ProgramClose};
const Road kProgramCloseAll{"the workspace's close of every window", CloseRoad::ProgramCloseAll};

/// What the last reload of each road's action answered, kept for the checks.
QList<ESTATUS>& reloadAnswers()
{
    static QList<ESTATUS> lst;
    return lst;
}

/// The texts of the boxes the reloads asked.
QStringList& reloadBoxes()
{
    static QStringList lst;
    return lst;
}

/// Answers the question of a reload as the user who asked for it does: Yes to reading the data
/// again, No to saving the old one (and closes any other box); the texts go into \a lstTexts.
void answerReloadBox(QWidget* pModal, QStringList& lstTexts)
{
    auto* pBox = qobject_cast<QMessageBox*>(pModal);
    if (!pBox || !pBox->isVisible())
        return;
    lstTexts << pBox->text();
    const bool bReload = pBox->text().contains(QLatin1String("Do you want to reload its contents?"));
    if (QAbstractButton* pButton = pBox->button(bReload ? QMessageBox::Yes : QMessageBox::No))
        pButton->click();
    else
        pBox->close();
}

/// The file that the reload road loads: the one the step's acquisition was opened from.
QString& reloadedFile()
{
    static QString str;
    return str;
}

void closeBy(CloseRoad eRoad, CHXSChildWindow* pWindow)
{
    switch (eRoad) {
    case CloseRoad::WindowSystem:
        pWindow->windowHandle()->close();
        break;
    case CloseRoad::WindowClose:
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QMetaObject::invokeMethod(getApp()->getMainMenu(), "closeChildWindow", Qt::DirectConnection);
        break;
    case CloseRoad::CloseAll:
        // The menu's item as the user chooses it; it is shown disabled only when the menu opens
        // over a data window.
        if (QAction* pCloseAll = CHXUtilityFns::getAction(QStringLiteral("Close All")))
            pCloseAll->trigger();
        break;
    case CloseRoad::Reload: {
        // The question whether to reload is answered Yes, one whether to save the old one No; the
        // texts of the boxes are kept.
        QTimer oAnswers;
        oAnswers.setInterval(5);
        QObject::connect(&oAnswers, &QTimer::timeout,
                         [] { answerReloadBox(QApplication::activeModalWidget(), reloadBoxes()); });
        oAnswers.start();
        reloadAnswers() << getApp()->getMainMenu()->loadFile(reloadedFile(), true, nullptr);
        break;
    }
    case CloseRoad::ProgramClose:
        pWindow->close();
        break;
    case CloseRoad::ProgramCloseAll:
        getApp()->getWorkSpace()->closeChildWindows();
        break;
    }
}

constexpr long kMeasurementCircle = 0x10000001L;
constexpr long kAutoMeasurementSquare = 0x10010002L;

class CloseDuringStep : public apptest::ProgramWindowsTest {
protected:
    void TearDown() override
    {
        hxtoolkit::setEventTurnHook({});
        EXPECT_TRUE(CHXUtilityFns::canClose()) << "a step left closing held back";
        apptest::ProgramWindowsTest::TearDown();
    }

    /// Opens a generated acquisition \a strClick (64 pixels square) as File > Open does, shown and
    /// made the active window.
    CHXSImageWindow* open(const QString& strClick)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 64, true);
        reloadedFile() = QDir(m_oDir.path()).filePath(strClick + QStringLiteral("/ClickInfo.txt"));
        if (pWindow) {
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
            QApplication::setActiveWindow(pWindow);
        }
        QApplication::processEvents();
        return pWindow;
    }

    /// The image window of the dataset \a strClick, looked up anew at each call.
    static std::function<CHXSChildWindow*()> windowOfClick(const QString& strClick)
    {
        return [strClick]() -> CHXSChildWindow* {
            return CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        };
    }
    /// The window of the sequence that holds the dataset \a strClick, looked up anew at each call.
    static std::function<CHXSChildWindow*()> sequenceWindowOfClick(const QString& strClick)
    {
        return [strClick]() -> CHXSChildWindow* {
            CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
            return pDataset && pDataset->getSequenceDataset()
                ? CHXSSequenceWindow::getSequenceWindow(pDataset->getSequenceDataset())
                : nullptr;
        };
    }

    /// Acts with \a eRoad on the window \a window finds at every turn of event serving once it is
    /// shown (never while a box is up, which holds every other window itself); the turns it acted at.
    int closeAtEveryTurn(CloseRoad eRoad, const std::function<CHXSChildWindow*()>& window,
                         const std::function<void()>& fStep)
    {
        int nActed = 0;
        // A close taken under the step asks about the window's unsaved work before it frees it:
        // the question is answered No and kept, so that such a close is seen, not waited on. (The
        // reload road answers its own questions.)
        QStringList lstAsked;
        QTimer oQuestions;
        if (eRoad != CloseRoad::Reload) {
            oQuestions.setInterval(5);
            QObject::connect(&oQuestions, &QTimer::timeout, [&lstAsked] {
                auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!pBox || !pBox->isVisible())
                    return;
                lstAsked << pBox->text();
                if (QAbstractButton* pNo = pBox->button(QMessageBox::No))
                    pNo->click();
                else
                    pBox->close();
            });
            oQuestions.start();
        }
        hxtoolkit::setEventTurnHook([&] {
            CHXSChildWindow* pWindow = window();
            if (!pWindow || !pWindow->isVisible() || QApplication::activeModalWidget())
                return;
            ++nActed;
            closeBy(eRoad, pWindow);
        });
        fStep();
        hxtoolkit::setEventTurnHook({});
        oQuestions.stop();
        EXPECT_TRUE(lstAsked.isEmpty()) << "a close was taken under the step, which asked: "
                                        << lstAsked.join(QLatin1Char('|')).toStdString();
        return nActed;
    }

    /// Acts with \a eRoad on \a pWindow at the first turn of event serving only.
    static void closeAtFirstTurn(CloseRoad eRoad, CHXSChildWindow* pWindow, bool& bActed)
    {
        const QPointer<CHXSChildWindow> pGuard(pWindow);
        hxtoolkit::setEventTurnHook([pGuard, eRoad, &bActed] {
            if (bActed || !pGuard)
                return;
            bActed = true;
            closeBy(eRoad, pGuard.data());
        });
    }

    /// Whether the dataset \a strClick is still open.
    static bool isOpen(const QString& strClick) { return CHXSDataset::getDataset(strClick) != nullptr; }

    /// Closes the window \a window finds (by default the image window of \a strClick) once the step
    /// has ended, by \a eRoad; whether it closed, with the dataset \a strClick.
    static bool closesAfterwards(CloseRoad eRoad, const QString& strClick,
                                 std::function<CHXSChildWindow*()> window = {})
    {
        if (!window)
            window = windowOfClick(strClick);
        CHXSChildWindow* pWindow = window();
        if (!pWindow)
            return false;
        // The close asks as it would about the unsaved work: the user answers No.
        if (CHXSDataset::getDataset(strClick)->isModified() || pWindow->getIsSequenceWindow())
            apptest::answerNextMessageBox(QMessageBox::No);
        closeBy(eRoad, pWindow);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return apptest::waitFor([&strClick] { return !isOpen(strClick); });
    }

    /// The road the table's current case closes by.
    CloseRoad m_eRoad = CloseRoad::WindowSystem;
};

} // namespace

// File > Open of a kinetic DICOM serves events once its window is up (the first show, the kinetic
// ROIs), and the ROI tools' ROIs, on an image window or on a sequence window, come one by one with
// events served between them: each holds closing back. Closed at every one of those turns, by the
// window system or by the program itself (Window > Close All, which the menu shows enabled when it
// opens over a palette or another window; a reload of the acquisition answered Yes; the window's
// close as its sequence or Close All makes it; the workspace's close of every window), the window
// stays until the step has ended, with all the step made, and a reload is refused with its status;
// then the same close closes it.
TEST_F(CloseDuringStep, StepsHoldingClosesBack_ClosedAtEveryTurn_StepEndsWithItsWindowThenItCloses)
{
    enum class Kind { Image, Sequence };
    const struct {
        const char* pszStep;
        Kind eKind;
        std::function<void(const QString&, int&)> fRun;
    } steps[] = {
        {"File > Open of a kinetic DICOM", Kind::Image,
         [this](const QString& strClick, int& nActed) {
             hxacqgen::AcquisitionSpec oSpec;
             oSpec.strClickNumber = strClick;
             oSpec.nSize = 32;
             const QString strFile = hxacqgen::writeKineticAcquisition(m_oDir.path(), oSpec, 6);
             ASSERT_FALSE(strFile.isEmpty());
             reloadedFile() = strFile;
             ESTATUS eStatus = HXS_UNKNOWN_ERROR;
             nActed = closeAtEveryTurn(m_eRoad, windowOfClick(strClick), [&] {
                 eStatus = getApp()->getMainMenu()->loadFile(strFile, true, nullptr);
             });
             EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
             CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
             ASSERT_NE(pDataset, nullptr);
             EXPECT_TRUE(pDataset->IsKineticData());
             EXPECT_EQ(pDataset->getTotalLuminKineticFrames(true), 6);
         }},
        {"three measurement ROIs from the ROI tools", Kind::Image,
         [this](const QString& strClick, int& nActed) {
             CHXSImageWindow* pWindow = open(strClick);
             ASSERT_NE(pWindow, nullptr);
             nActed = closeAtEveryTurn(m_eRoad, windowOfClick(strClick),
                                       [&] { pWindow->createROIObjects(kMeasurementCircle, 3); });
             CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
             ASSERT_NE(pDataset, nullptr);
             EXPECT_EQ(pDataset->roiManager()->getROIObjectList().size(), 3);
         }},
        {"three measurement ROIs from a sequence window's ROI tools", Kind::Sequence,
         [this](const QString& strClick, int& nActed) {
             CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(m_oDir.path(), strClick);
             ASSERT_NE(pWindow, nullptr);
             getApp()->getWorkSpace()->showWindow(pWindow, false);
             ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
             nActed = closeAtEveryTurn(m_eRoad, sequenceWindowOfClick(strClick),
                                       [&] { pWindow->createROIObjects(kMeasurementCircle, 3); });
             CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
             ASSERT_NE(pDataset, nullptr);
             EXPECT_EQ(pDataset->roiManager()->getROIObjectList().size(), 3);
         }},
    };
    int nCase = 0;
    for (const auto& step : steps) {
        for (const Road& road : {kWindowSystem, kWindowClose, kCloseAll, kReload, kProgramClose, kProgramCloseAll}) {
            // A sequence is not loaded again: File > Open of an open one only says so.
            if (step.eKind == Kind::Sequence && road.eRoad == CloseRoad::Reload)
                continue;
            SCOPED_TRACE(std::string(step.pszStep) + ", " + road.pszName);
            const QString strClick = QStringLiteral("HELDCLOSE%1").arg(++nCase, 9, 10, QLatin1Char('0'));
            m_eRoad = road.eRoad;
            reloadAnswers().clear();
            reloadBoxes().clear();
            int nActed = 0;
            step.fRun(strClick, nActed);
            EXPECT_GT(nActed, 0) << "the step served no events once its window was up";
            const auto window = step.eKind == Kind::Image ? windowOfClick(strClick) : sequenceWindowOfClick(strClick);
            ASSERT_TRUE(isOpen(strClick)) << "the dataset was freed under the step";
            ASSERT_NE(window(), nullptr) << "the window was freed under the step";
            EXPECT_TRUE(window()->isVisible());
            if (road.eRoad == CloseRoad::Reload) {
                EXPECT_EQ(reloadAnswers().size(), nActed);
                EXPECT_EQ(reloadAnswers().count(HXS_PROCESS_ABORTED), nActed) << "a reload was not refused";
                for (const QString& strBox : qAsConst(reloadBoxes()))
                    EXPECT_TRUE(strBox.contains(QLatin1String("is already loaded"))) << strBox.toStdString();
                // Once the step has ended, the reload goes through: the old window and its dataset
                // go, and the acquisition opens anew.
                const QPointer<CHXSChildWindow> pOld(window());
                reloadAnswers().clear();
                closeBy(road.eRoad, pOld.data());
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(reloadAnswers(), QList<ESTATUS>{HXS_NO_PROBLEM});
                EXPECT_TRUE(apptest::waitFor([&pOld] { return pOld.isNull(); })) << "the old window stayed";
                EXPECT_NE(window(), nullptr) << "the acquisition did not open again";
            } else {
                EXPECT_TRUE(closesAfterwards(road.eRoad, strClick, window)) << "the close was not taken once the step had ended";
            }
            apptest::closeAllDataWindows();
        }
    }
}

// The ROI tools' new ROIs (the circle menu's "5") and at once Ctrl+O, typed through the window
// system while the first ROI is drawn: the ROIs come one by one with the user's input held, so the
// keys are dropped, then and once the last ROI is in; File > Open's dialog comes up only when the
// user types Ctrl+O again after the step. The acquisition chosen there again, the question answered
// Yes and the one whether to save No, it is read anew into a window of its own.
TEST_F(CloseDuringStep, OpenTypedWhileTheRoiToolsMakeTheirRois_DroppedThenAndAfter_TypedAgainItReloads)
{
    const QString strClick = QStringLiteral("TYPEDOPEN0000000001");
    CHXSImageWindow* pWindow = open(strClick);
    ASSERT_NE(pWindow, nullptr);
    const QString strRecord = reloadedFile();
    pWindow->raise();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow, 30000));
    const QPointer<CHXSImageWindow> pOld(pWindow);
    // The dialog and the questions, answered as the user answers them; how often the dialog came.
    int nDialogs = 0;
    QStringList lstBoxes;
    QTimer oAnswers;
    oAnswers.setInterval(10);
    QObject::connect(&oAnswers, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pDialog = qobject_cast<QFileDialog*>(pModal)) {
            if (!pDialog->isVisible())
                return;
            ++nDialogs;
            pDialog->selectFile(strRecord);
            QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
        } else {
            answerReloadBox(pModal, lstBoxes);
        }
    });
    oAnswers.start();
    bool bTyped = false;
    int nTurns = 0;
    hxtoolkit::setEventTurnHook([&] {
        ++nTurns;
        if (!bTyped) {
            bTyped = true;
            EXPECT_TRUE(hxtest::typeKeysAsTheUser(pWindow, QStringLiteral("ctrl+o"))) << "the keys were not typed";
        }
    });
    pWindow->createROIObjects(kMeasurementCircle, 5);
    hxtoolkit::setEventTurnHook({});
    EXPECT_GT(nTurns, 1);
    ASSERT_FALSE(pOld.isNull()) << "the window was freed under the ROI tools";
    EXPECT_EQ(pOld->getDataset()->roiManager()->getROIObjectList().size(), 5);
    EXPECT_EQ(nDialogs, 0) << "File > Open was taken while the ROIs were being made";
    // The step has ended: what the program holds of the user's input comes now, and the keys
    // typed during the step are not among it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nDialogs, 0) << "the keys typed during the step were carried out after it";
    ASSERT_FALSE(pOld.isNull());
    // Typed again, they are taken, and the reload goes through.
    EXPECT_TRUE(hxtest::typeKeysAsTheUser(pOld.data(), QStringLiteral("ctrl+o"))) << "the keys were not typed";
    EXPECT_TRUE(apptest::waitFor([&] { return pOld.isNull() && CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick)); }, 60000))
        << "the acquisition was not read again";
    oAnswers.stop();
    EXPECT_EQ(nDialogs, 1);
    ASSERT_EQ(lstBoxes.size(), 2) << lstBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lstBoxes.at(0).contains(QLatin1String("is already loaded. Do you want to reload its contents?")));
    EXPECT_EQ(lstBoxes.at(1), QStringLiteral("Save Dataset ") + strClick + QStringLiteral(" ?"));
    CHXSDataset* pReloaded = CHXSDataset::getDataset(strClick);
    ASSERT_NE(pReloaded, nullptr);
    EXPECT_TRUE(pReloaded->roiManager()->getROIObjectList().isEmpty()) << "the unsaved ROIs came back";
}

// Export DICOM, Auto 1 and the details panel hold nothing back: the window closed at their first
// turn closes, and the step stops there, with nothing written, no box and nothing of the window used.
TEST_F(CloseDuringStep, StepsOfAWindow_ClosedAtTheFirstTurn_WindowClosesAndTheStepStops)
{
    const QString strExport = m_oDir.path() + QStringLiteral("/export");
    ASSERT_TRUE(QDir().mkpath(strExport));
    CHXSSettings* pSettings = CHXPreference::getSettings();
    ASSERT_NE(pSettings, nullptr);
    const QString strKept = pSettings->getRecentFilePath();
    pSettings->setRecentFilePath(strExport);
    const auto restoreFolder = qScopeGuard([&] { pSettings->setRecentFilePath(strKept); });
    const struct {
        const char* pszStep;
        std::function<void(CHXSImageWindow*)> fRun;
    } steps[] = {
        {"File > Export DICOM",
         [](CHXSImageWindow*) { QMetaObject::invokeMethod(getApp()->getMainMenu(), "exportDcm", Qt::DirectConnection); }},
        {"Auto 1 at a bright spot",
         [](CHXSImageWindow* pWindow) {
             CHXSDataset* pDataset = pWindow->getDataset();
             CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
             ASSERT_NE(pWorking, nullptr);
             for (long y = 28; y < 36; ++y)
                 for (long x = 28; x < 36; ++x)
                     pWorking->setValue(y, x, 60000.0);
             pWorking->RefreshImageStats();
             tagAutoROIInfo oSettings;
             oSettings.dThresholdPercent = 50;
             oSettings.dMinSize = 1;
             bool bContinue = true;
             HXSPT sSeed;
             sSeed.x = 32.0f;
             sSeed.y = 32.0f;
             CROIAuto().createAutoROIs(pDataset, kAutoMeasurementSquare, 1, &oSettings, &bContinue, false, sSeed);
             EXPECT_FALSE(bContinue);
         }},
        {"the details panel shown", [](CHXSImageWindow* pWindow) { pWindow->onShowDetails(true); }},
    };
    int nCase = 0;
    for (const auto& step : steps) {
        for (const Road& road : {kWindowSystem, kWindowClose, kCloseAll}) {
            SCOPED_TRACE(std::string(step.pszStep) + ", " + road.pszName);
            const QString strClick = QStringLiteral("FREECLOSE%1").arg(++nCase, 9, 10, QLatin1Char('0'));
            CHXSImageWindow* pWindow = open(strClick);
            ASSERT_NE(pWindow, nullptr);
            bool bActed = false;
            // Any box that comes up is noted and closed.
            QStringList lstBoxes;
            QTimer oBoxes;
            oBoxes.setInterval(10);
            QObject::connect(&oBoxes, &QTimer::timeout, [&lstBoxes] {
                if (QWidget* pModal = QApplication::activeModalWidget()) {
                    lstBoxes << pModal->windowTitle();
                    pModal->close();
                }
            });
            oBoxes.start();
            closeAtFirstTurn(road.eRoad, pWindow, bActed);
            step.fRun(pWindow);
            hxtoolkit::setEventTurnHook({});
            EXPECT_TRUE(bActed) << "the step served no events";
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(apptest::waitFor([&strClick] { return !isOpen(strClick); })) << "the window did not close";
            oBoxes.stop();
            EXPECT_TRUE(lstBoxes.isEmpty()) << "a box came up: " << lstBoxes.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(QDir(strExport).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
                << "something was written for the closed window";
            apptest::closeAllDataWindows();
        }
    }
}

// The details panel of a sequence window and of its 3D view lay out their editors with the events
// served: the sequence closed there stops them, with nothing of it used.
TEST_F(CloseDuringStep, SequenceDetailsShown_SequenceClosedAtTheFirstTurn_ItClosesAndNothingOfItIsUsed)
{
    const struct {
        const char* pszStep;
        std::function<void(CHXSSequenceWindow*)> fPrepare;
        std::function<void(CHXSSequenceWindow*)> fRun;
    } steps[] = {
        {"the sequence's details panel", [](CHXSSequenceWindow*) {},
         [](CHXSSequenceWindow* pWindow) { pWindow->onShowDetails(true); }},
        {"the 3D view's details panel",
         [](CHXSSequenceWindow* pWindow) {
             pWindow->show3DView();
             ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
         },
         [](CHXSSequenceWindow* pWindow) { pWindow->onClick3DViewInfoButton(true); }},
    };
    int nCase = 0;
    for (const auto& step : steps) {
        for (const Road& road : {kWindowSystem, kWindowClose, kCloseAll}) {
            SCOPED_TRACE(std::string(step.pszStep) + ", " + road.pszName);
            ++nCase;
            CHXSSequenceWindow* pWindow = apptest::openGeneratedSequenceRecord(
                m_oDir.path(), QStringLiteral("SEQCLOSE%1").arg(nCase),
                {QStringLiteral("SEQCLOSEA%1").arg(nCase, 9, 10, QLatin1Char('0')),
                 QStringLiteral("SEQCLOSEB%1").arg(nCase, 9, 10, QLatin1Char('0'))},
                16);
            ASSERT_NE(pWindow, nullptr);
            CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
            ASSERT_NE(pSequence, nullptr);
            step.fPrepare(pWindow);
            pSequence->setModified(false);
            for (CHXSDataset* pMember : pSequence->getDatasets())
                pMember->setModified(false);
            const QPointer<CHXSSequenceWindow> pGuard(pWindow);
            bool bActed = false;
            QStringList lstBoxes;
            QTimer oBoxes;
            oBoxes.setInterval(10);
            QObject::connect(&oBoxes, &QTimer::timeout, [&lstBoxes] {
                if (QWidget* pModal = QApplication::activeModalWidget()) {
                    lstBoxes << pModal->windowTitle() + QLatin1Char(' ') + pModal->property("text").toString();
                    pModal->close();
                }
            });
            oBoxes.start();
            closeAtFirstTurn(road.eRoad, pWindow, bActed);
            step.fRun(pWindow);
            hxtoolkit::setEventTurnHook({});
            oBoxes.stop();
            EXPECT_TRUE(lstBoxes.isEmpty()) << "a box came up: " << lstBoxes.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(bActed) << "the step served no events";
            EXPECT_TRUE(!pGuard || !pGuard->getSequenceDataset()) << "the sequence did not close";
            apptest::closeAllDataWindows();
        }
    }
}

// A sequence member's window, shown from its sequence window (a double click on its thumbnail),
// paints itself once before it takes its size, with events served. The sequence window closed
// there, by any road, stays until the member's window is up: Window > Close, Close All and the
// window manager's close are refused (the turn holds the user's input and closing), and the same
// close given once the window is up is taken.
TEST_F(CloseDuringStep, SequenceMemberShownTheFirstTime_SequenceClosedAtEveryTurn_MemberShownThenTheCloseIsTaken)
{
    int nCase = 0;
    for (const Road& road : {kWindowSystem, kWindowClose, kCloseAll}) {
        SCOPED_TRACE(road.pszName);
        ++nCase;
        const QString strMember = QStringLiteral("MEMBERSHOWA%1").arg(nCase, 9, 10, QLatin1Char('0'));
        CHXSSequenceWindow* pWindow = apptest::openGeneratedSequenceRecord(
            m_oDir.path(), QStringLiteral("MEMBERSHOW%1").arg(nCase),
            {strMember, QStringLiteral("MEMBERSHOWB%1").arg(nCase, 9, 10, QLatin1Char('0'))}, 16);
        ASSERT_NE(pWindow, nullptr);
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        ASSERT_NE(pSequence, nullptr);
        pSequence->setModified(false);
        for (CHXSDataset* pMember : pSequence->getDatasets())
            pMember->setModified(false);
        ASSERT_EQ(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strMember)), nullptr);
        const QPointer<CHXSSequenceWindow> pGuard(pWindow);
        int nActed = 0;
        bool bCloseSent = false;
        hxtoolkit::setEventTurnHook([&] {
            // Once the member's window is being shown: its first paint is the turn.
            if (!pGuard || !CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strMember)))
                return;
            ++nActed;
            if (road.eRoad == CloseRoad::WindowSystem) {
                // The user's click on the close button, through the X server, once.
                if (!bCloseSent)
                    bCloseSent = hxtest::closeAsTheWindowManager(pGuard.data());
                return;
            }
            closeBy(road.eRoad, pGuard.data());
        });
        const ESTATUS eStatus = pWindow->displayChildWindow(strMember, false);
        hxtoolkit::setEventTurnHook({});
        EXPECT_GT(nActed, 0) << "the member's window served no events while it was shown";
        ASSERT_FALSE(pGuard.isNull()) << "the sequence window closed under the member's show";
        EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
        CHXSImageWindow* pMemberWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strMember));
        ASSERT_NE(pMemberWindow, nullptr);
        EXPECT_TRUE(pMemberWindow->isVisible());
        if (road.eRoad == CloseRoad::WindowSystem) {
            EXPECT_TRUE(bCloseSent) << "the close did not reach the program";
            // Nothing of the close given during the show is kept for later.
            QCoreApplication::processEvents();
            ASSERT_FALSE(pGuard.isNull()) << "the close given during the show was taken after it";
            EXPECT_NE(pGuard->getSequenceDataset(), nullptr) << "the close given during the show was taken after it";
            // Refused: the user closes again once the window is up.
            EXPECT_TRUE(hxtest::closeAsTheWindowManager(pGuard.data()));
        } else {
            // Refused: the user closes again once the window is up.
            closeBy(road.eRoad, pGuard.data());
        }
        EXPECT_TRUE(apptest::waitFor([&] { return !pGuard || !pGuard->getSequenceDataset(); }, 30000))
            << "the close was not taken once the member's window was up";
        apptest::closeAllDataWindows();
    }
}

// A window's own close serves events (the workspace lets the active window go before it forgets
// it): Window > Close All chosen there leaves that window to its close and closes the others.
TEST_F(CloseDuringStep, WindowClosing_CloseAllChosenWhileItCloses_EveryWindowClosesOnce)
{
    CHXSImageWindow* pOther = open(QStringLiteral("CLOSEALL000000001"));
    CHXSImageWindow* pClosed = open(QStringLiteral("CLOSEALL000000002"));
    ASSERT_TRUE(pOther && pClosed);
    ASSERT_TRUE(pClosed->isActiveWindow());
    bool bActed = false;
    hxtoolkit::setEventTurnHook([&bActed] {
        if (bActed)
            return;
        bActed = true;
        closeBy(CloseRoad::CloseAll, nullptr);
    });
    pClosed->windowHandle()->close();
    hxtoolkit::setEventTurnHook({});
    EXPECT_TRUE(bActed) << "the close served no events";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(apptest::waitFor([] { return CHXSDataset::loadedDatasets().isEmpty(); }));
    EXPECT_EQ(getApp()->getWorkSpace()->count(false), 0);
}

namespace {

/// Counts the close events of the widget it watches and, with \a bKeepFromIt, keeps them from it:
/// the program goes on running when the test closes its main window, and the test sees when the
/// close came.
class CloseCatcher : public QObject {
public:
    explicit CloseCatcher(QWidget* pWatched, bool bKeepFromIt = true)
        : m_pWatched(pWatched)
        , m_bKeepFromIt(bKeepFromIt)
    {
        pWatched->installEventFilter(this);
    }
    ~CloseCatcher() override
    {
        if (m_pWatched)
            m_pWatched->removeEventFilter(this);
    }
    /// From now on, keeps the closes from the widget (or lets them through) as \a bKeepFromIt says.
    void keepFromIt(bool bKeepFromIt) { m_bKeepFromIt = bKeepFromIt; }
    int m_nCloses = 0;
    /// The closes kept from the widget.
    int m_nKept = 0;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject != m_pWatched || pEvent->type() != QEvent::Close)
            return false;
        ++m_nCloses;
        if (!m_bKeepFromIt)
            return false;
        ++m_nKept;
        pEvent->ignore();
        return true;
    }

private:
    QPointer<QWidget> m_pWatched;
    bool m_bKeepFromIt;
};

} // namespace

// The Units box's choice, the picture of a sequence window's Sequence View (for an export, a print
// or a copy) and a new 3D-scene sequence made for the multimodality import's Load serve events
// while they still use a window: the window's own, or the main window's, which File > Exit and the
// program's close go through. The window manager's close of that window, given at the step's turn
// as the user's click on its close button reaches the program, is refused: the step ends as it
// would, with its window, and nothing of the close is carried out afterwards. The same close given
// once the step has ended is taken.
TEST_F(CloseDuringStep, StepsHoldingTheUserInput_WindowManagerCloseGivenAtTheirTurn_RefusedAndTakenWhenGivenAgain)
{
    struct Case {
        const char* pszStep;
        /// Prepares the step; the window the user closes at its turn, null when that failed.
        std::function<QWidget*()> fPrepare;
        /// The step itself.
        std::function<void()> fRun;
        /// Whether the close has been taken.
        std::function<bool()> fClosed;
        /// What the step made, checked once it has ended and while its window is still there.
        std::function<void()> fCheck;
        /// Run once the step has ended, before the close is given again (may be empty).
        std::function<void()> fAfterStep;
    };
    const QString strUnits = QStringLiteral("HELDINPUT00000001");
    QPointer<CHXSSequenceWindow> pSequenceWindow;
    const QString strPicture = m_oDir.filePath(QStringLiteral("sequence view.png"));
    ESTATUS ePicture = HXS_UNKNOWN_ERROR;
    const QString strScene = QStringLiteral("HeldInputScene_3DS");
    bool bSceneMade = false;
    std::unique_ptr<CloseCatcher> pMainCloses;
    const Case cases[] = {
        {"a unit chosen in the Units box with the keyboard",
         [&]() -> QWidget* {
             CHXSImageWindow* pWindow = open(strUnits);
             if (!pWindow || pWindow->getUnitsBox()->count() < 2)
                 return nullptr;
             pWindow->getUnitsBox()->setCurrentIndex(0);
             pWindow->getUnitsBox()->setFocus();
             return pWindow;
         },
         [&] {
             // The box moves to the next unit and reports it as the user's choice.
             QTest::keyClick(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strUnits))->getUnitsBox(),
                             Qt::Key_Down);
         },
         [&] { return !isOpen(strUnits); },
         [&] {
             CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strUnits));
             EXPECT_EQ(pWindow->getUnitsBox()->currentIndex(), 1);
             CHXSDataset::getDataset(strUnits)->setModified(false);
         },
         {}},
        {"the picture of the Sequence View exported",
         [&]() -> QWidget* {
             pSequenceWindow = apptest::openGeneratedSequenceRecord(
                 m_oDir.path(), QStringLiteral("HELDSEQ"),
                 {QStringLiteral("HELDSEQA000000001"), QStringLiteral("HELDSEQB000000001")}, 16);
             if (!pSequenceWindow || pSequenceWindow->getCurrentTabName() != QLatin1String("Sequence View"))
                 return nullptr;
             CHXSSequenceDataset* pSequence = pSequenceWindow->getSequenceDataset();
             pSequence->setModified(false);
             for (CHXSDataset* pMember : pSequence->getDatasets())
                 pMember->setModified(false);
             return pSequenceWindow.data();
         },
         [&] {
             QString strFile = strPicture;
             ePicture = pSequenceWindow->exportActiveImage(strFile, false);
         },
         [&] { return !pSequenceWindow || !pSequenceWindow->getSequenceDataset(); },
         [&] {
             EXPECT_EQ(ePicture, HXS_NO_PROBLEM);
             EXPECT_FALSE(QImage(strPicture).isNull()) << "no picture was written";
         },
         {}},
        {"a new 3D-scene sequence for the multimodality import's Load",
         [&]() -> QWidget* {
             QWidget* pMain = getApp()->getMacToolBarFrame();
             if (!pMain || !pMain->isVisible())
                 return nullptr;
             // The close given during the step reaches the program, which must refuse it (taken,
             // it would start the program's end); the one given afterwards would end the test's
             // program: it is kept from the main window and counted.
             pMainCloses = std::make_unique<CloseCatcher>(pMain, false);
             return pMain;
         },
         [&] { bSceneMade = getApp()->getMainMenu()->create3DSceneSequence(strScene); },
         [&] { return getApp()->isAppClosingStarted() || pMainCloses->m_nKept > 0; },
         [&] {
             EXPECT_TRUE(bSceneMade);
             CHXSSequenceDataset* pScene = CHXSSequenceDataset::getSequenceDataset(strScene);
             ASSERT_NE(pScene, nullptr);
             EXPECT_NE(CHXSSequenceWindow::getSequenceWindow(pScene), nullptr);
             pScene->setModified(false);
         },
         [&] { pMainCloses->keepFromIt(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszStep);
        QWidget* pClosed = c.fPrepare();
        ASSERT_NE(pClosed, nullptr) << "the step could not be prepared";
        bool bGiven = false;
        hxtoolkit::setEventTurnHook([&] {
            if (bGiven)
                return;
            bGiven = true;
            EXPECT_TRUE(hxtest::closeAsTheWindowManager(pClosed)) << "the close did not reach the program";
        });
        c.fRun();
        hxtoolkit::setEventTurnHook({});
        ASSERT_TRUE(bGiven) << "the step served no events";
        ASSERT_FALSE(c.fClosed()) << "the close was taken under the step";
        c.fCheck();
        if (c.fAfterStep)
            c.fAfterStep();
        // What the program holds of the user's input comes now; the close given during the step
        // is not among it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_FALSE(c.fClosed()) << "the close given during the step was carried out after it";
        EXPECT_TRUE(hxtest::closeAsTheWindowManager(pClosed)) << "the second close did not reach the program";
        EXPECT_TRUE(apptest::waitFor(c.fClosed, 30000)) << "the close given after the step was not taken";
        pMainCloses.reset();
        apptest::closeAllDataWindows();
    }
}

// Update Profile in the kinetic plot window, asked while another long process runs, stops that
// process and computes the profile once it has let go, from the event loop. That computation holds
// the input and closing back as the request itself does: the window closed at a turn of its wait
// once the worker has read every frame stays until the profile is made, then the same close closes
// it.
TEST_F(CloseDuringStep, KineticProfileRetriedAfterAnotherProcess_ClosedAtItsTurn_ProfileEndsWithItsWindow)
{
    std::unique_ptr<CHXSStatusProgressBar> pBar;
    if (!CHXProcess::getStatusProgressBar()) {
        pBar = std::make_unique<CHXSStatusProgressBar>();
        CHXProcess::setProgressBar(pBar.get());
    }
    const auto dropBar = qScopeGuard([&pBar] {
        if (pBar)
            CHXProcess::setProgressBar(nullptr);
    });
    // Enough frames that the worker still reads them when the wait first looks at it.
    constexpr int kFrames = 100;
    int nCase = 0;
    for (const Road& road : {kWindowSystem, kWindowClose, kCloseAll}) {
        SCOPED_TRACE(road.pszName);
        const QString strClick = QStringLiteral("PROFILE%1").arg(++nCase, 10, 10, QLatin1Char('0'));
        hxacqgen::AcquisitionSpec oSpec;
        oSpec.strClickNumber = strClick;
        oSpec.nSize = 64;
        const QString strFile = hxacqgen::writeKineticAcquisition(m_oDir.path(), oSpec, kFrames);
        ASSERT_FALSE(strFile.isEmpty());
        ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFile, true, nullptr), HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        ASSERT_NE(pWindow, nullptr);
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        ASSERT_EQ(getApp()->getActiveChildWindow(), pWindow);
        // The profile the window made when it opened.
        ASSERT_TRUE(apptest::waitFor(
            [pWindow] {
                return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY) && !CHXProcess::isProcessEnding()
                    && !pWindow->isKineticProfileCalculationInProcess();
            },
            30000));
        CHXSKineticPlotWindow* pPlot = getApp()->getKineticPlotWnd();
        ASSERT_NE(pPlot, nullptr);
        const QPointer<CHXSImageWindow> pGuard(pWindow);
        int nActed = 0;
        bool bRetryHeld = true;
        // A worker that has read every frame before the wait first looks at it leaves the wait no
        // turn to serve: the user asks again.
        for (int nTry = 0; nTry < 5 && nActed == 0 && pGuard; ++nTry) {
            // The window holds no profile yet, as before its first one is made: Update Profile
            // makes it.
            pWindow->clearKineticPlotData();
            // Another long process of the program runs (an export, a save) when the user asks.
            ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Aborting...")));
            bool bRetried = false;
            hxtoolkit::setEventTurnHook([&] {
                // The retry's turns: the profile is computed and the other process has gone.
                if (!pGuard || !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE)
                    || CHXProcess::isProcessInProgress(HXS_LONGPROCESS_GENERAL))
                    return;
                bRetried = true;
                // The retry holds the user's input and closing back, as the request it repeats did.
                bRetryHeld = bRetryHeld && CHXProcess::getDisableUserInteraction() && !CHXUtilityFns::canClose();
                if (nActed > 0)
                    return;
                // The worker has read every frame and ended; the wait has not yet seen it.
                QElapsedTimer oClock;
                oClock.start();
                while (pGuard->isKineticProfileCalculationInProcess() && oClock.elapsed() < 30000)
                    QThread::yieldCurrentThread();
                ++nActed;
                closeBy(road.eRoad, pGuard.data());
            });
            QMetaObject::invokeMethod(pPlot, "refreshKineticData", Qt::DirectConnection);
            EXPECT_TRUE(apptest::waitFor(
                [&] {
                    return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY) && !CHXProcess::isProcessEnding()
                        && (bRetried || (pGuard && pGuard->kineticProfileSize() == kFrames));
                },
                30000))
                << "the profile was not computed again";
            hxtoolkit::setEventTurnHook({});
        }
        EXPECT_GT(nActed, 0) << "the retry served no events";
        EXPECT_TRUE(bRetryHeld) << "the retry let the user's input or a close through";
        ASSERT_TRUE(isOpen(strClick)) << "the window closed under the profile";
        EXPECT_EQ(pWindow->kineticProfileSize(), kFrames);
        EXPECT_TRUE(closesAfterwards(road.eRoad, strClick)) << "the close was not taken once the profile was made";
        apptest::closeAllDataWindows();
    }
}

// The start-up shows the main window and serves events before it loads the plug-ins, the
// preferences and the user's settings (the splash screen's messages serve every pending event as
// they repaint it). The window manager's close of the main window given once it is up, the user
// closing the program as it comes up, does not run the shut-down in the middle of the start-up
// (where the start-up then went on with what the shut-down had ended): the program refuses it
// until it asks who works, and the start-up ends as it does. The test needs a program not started
// yet, as ctest runs each test in a process of its own.
TEST(CloseDuringStartUp, MainWindowClosedAtItsFirstShow_RefusedUntilTheStartUpAsksWhoWorks)
{
    CHXSApplication* pApp = getApp();
    ASSERT_NE(pApp, nullptr);
    if (pApp->getMainMenu())
        GTEST_SKIP() << "an earlier test of this process has started the program already";
    QTemporaryDir oPlugins;
    ASSERT_TRUE(oPlugins.isValid());
    CHXSMainMenu::setPluginFolder(oPlugins.path());
    const auto restore = qScopeGuard([] {
        hxtoolkit::setEventTurnHook({});
        CHXSMainMenu::setPluginFolder(QString());
    });
    // A user of the program, chosen when the start-up asks who works.
    ASSERT_EQ(CHXPreference::loadPreferences(), HXS_NO_PROBLEM);
    CHXPreference::getPreferenceManager()->addUser(QStringLiteral("STARTUP"), QString());
    QTimer oUser;
    QObject::connect(&oUser, &QTimer::timeout, [] {
        if (auto* pDialog = qobject_cast<CHXSUserIDDialog*>(QApplication::activeModalWidget())) {
            pDialog->m_pKnownUserCB->setCurrentIndex(pDialog->m_pKnownUserCB->findText(QStringLiteral("STARTUP")));
            pDialog->m_pOKBtn->click();
        }
    });
    oUser.start(10);
    std::unique_ptr<CloseCatcher> pCloses;
    int nClosesInStartUp = 0;
    hxtoolkit::setEventTurnHook([&] {
        // The first turn once the main window is up.
        if (pCloses || !pApp->getMainMenu() || !pApp->getMacToolBarFrame()->isVisible())
            return;
        pCloses = std::make_unique<CloseCatcher>(pApp->getMacToolBarFrame(), false);
        EXPECT_TRUE(hxtest::closeAsTheWindowManager(pApp->getMacToolBarFrame()))
            << "the close did not reach the program";
    });
    const ESTATUS eStatus = pApp->initInstance();
    hxtoolkit::setEventTurnHook({});
    ASSERT_NE(pCloses, nullptr) << "the start-up served no events once the main window was up";
    nClosesInStartUp = pCloses->m_nCloses;
    EXPECT_EQ(nClosesInStartUp, 1) << "the close did not come while the program started";
    EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
    EXPECT_FALSE(pApp->isAppClosingStarted()) << "the shut-down ran";
    EXPECT_TRUE(pApp->getMacToolBarFrame()->isVisible());
    EXPECT_TRUE(CHXUtilityFns::canClose());
}
