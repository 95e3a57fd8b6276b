// What a user and the window system can do while a long step works, tried at the step's turns of
// event serving, in the program with its own plug-ins: every step a user starts from a menu or a
// palette, in a table, against every action, in a table. Each cell runs the step once left alone,
// to count its turns and to see what it gives, and once more with the action taken at one of its
// turns (the first, or a later one a third of the way through the unhindered run and never the
// first; for a step that opens the file it made, also the first and the last turn of that load).
// Whatever the action, the program stays whole (the sanitizers watch every cell), the step ends,
// either as it ends when left alone or stopped with its result nowhere, no file of the sample
// folders changes, the input and the close guard are given back, and the other window is as it was
// unless the action closed it. An action counts as taken only when it reached its target (the
// window, the command, the widget under it): one that found its target gone, hidden or behind a
// box, or that the program dropped or showed unavailable, is tried again at a later turn at which
// it may reach it, and the cell's line in the table says whether and why not.
//
// The actions reach the program as the window system delivers them:
//  - keys (Ctrl+W of Window > Close) and clicks (the menu bar's Window > Close All and
//    File > Exit) through the window system's input, as QTest sends them to a window, so that
//    they pass the program's input filter and Qt's modal rule as a user's do;
//  - the window manager's close as the QCloseEvent it gives the window's handle, move and resize
//    through the window's own geometry (the events Qt gives the widget for a configure notify);
//  - a wheel notch and a file dropped as the QWheelEvent and the drag events the window system
//    hands the window's handle, which Qt passes to the widget under the point through the
//    program's notify, as it does for the window system's;
//  - another window made active as the window system's activation makes it, the active window of
//    the application.
// A turn that serves everything but the user's input leaves the user's keys, clicks, wheel and
// the window manager's close (a client message that Qt counts as input) in the queue until the
// step ends, so those actions are taken only at turns that serve the user's input. A window
// behind a modal box gets no close, wheel or drop from the window system, as Qt refuses them.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "ActionReach.h"
#include "AppTestSupport.h"
#include "hxtest/WindowSystemInput.h"
#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"
#include "HXFluoTomoGenerator.h"
#include "HXSpectralGenerator.h"
#include "HXTomographyGenerator.h"
#include "ProgramWithPluginsTest.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSBrowseDlgBase.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxformats/records/PLBrowseInfo.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxmeshvolume/script/ScriptManagerKernel.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/util/PLPaths.h"
#include "hxtest/FolderDigests.h"
#include "hxtest/ProgramData.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

namespace {

using apptest::CommandWatch;
using apptest::DeliveryWatch;
using apptest::programDropsInputNow;
using apptest::Reach;

class StepActions;

/// What the user or the window system does at a turn of the step.
enum class Action {
    CloseStepWindow, ///< the step's window made active and Window > Close by its key, Ctrl+W
    CloseOtherWindow, ///< the other data window closed by the window manager
    CloseSequence, ///< the window of the step's sequence closed by the window manager
    CloseAll, ///< Window > Close All, clicked in the menu bar
    Exit, ///< File > Exit, clicked in the menu bar
    ActivateOther, ///< the other data window made active by the window manager
    Wheel, ///< a wheel notch over the step's own controls
    Drop, ///< a file dropped on the step's window or palette
    WmClose, ///< the window manager's close of the step's window
    WmMove, ///< the window manager's move of the step's window
    WmResize, ///< the window manager's resize of the step's window
    CloseProgress, ///< the window manager's close of the step's own progress box, when one is up
    Reload, ///< File > Open by its key, Ctrl+O, of the step's own data, Yes to reload it
    BrowserLoad, ///< the browser's Load clicked with the row of the step's own data selected
    ProgramReload, ///< the load of the step's own data that File > Open and the browser's Load make
    ProgramClose, ///< the step's window closed by the program, as its sequence or Close All close it
    ProgramCloseAll, ///< the workspace's close of every window, which Close All and File > Exit reach
    DoubleClickLoad, ///< the browser's row of the step's own data double-clicked, Yes to reload it
    MenuClickThroughX, ///< File in the menu bar clicked through the X server, as the user clicks it
};

const char* actionName(Action eAction)
{
    switch (eAction) {
    case Action::CloseStepWindow: return "CloseStepWindow";
    case Action::CloseOtherWindow: return "CloseOtherWindow";
    case Action::CloseSequence: return "CloseSequence";
    case Action::CloseAll: return "CloseAll";
    case Action::Exit: return "Exit";
    case Action::ActivateOther: return "ActivateOther";
    case Action::Wheel: return "Wheel";
    case Action::Drop: return "Drop";
    case Action::WmClose: return "WmClose";
    case Action::WmMove: return "WmMove";
    case Action::WmResize: return "WmResize";
    case Action::CloseProgress: return "CloseProgress";
    case Action::Reload: return "Reload";
    case Action::BrowserLoad: return "BrowserLoad";
    case Action::ProgramReload: return "ProgramReload";
    case Action::ProgramClose: return "ProgramClose";
    case Action::ProgramCloseAll: return "ProgramCloseAll";
    case Action::DoubleClickLoad: return "DoubleClickLoad";
    case Action::MenuClickThroughX: return "MenuClickThroughX";
    }
    return "?";
}

/// Whether the action comes as the user's input (keys, clicks, the wheel, the window manager's
/// close), which the program drops while a step holds the input.
bool isUserInput(Action eAction)
{
    switch (eAction) {
    case Action::CloseStepWindow:
    case Action::CloseOtherWindow:
    case Action::CloseSequence:
    case Action::CloseAll:
    case Action::Exit:
    case Action::Wheel:
    case Action::WmClose:
    case Action::CloseProgress:
    case Action::Reload:
    case Action::BrowserLoad:
    case Action::DoubleClickLoad:
    case Action::MenuClickThroughX:
        return true;
    default:
        return false;
    }
}

/// Whether the action reads the step's own data again (answered Yes), which replaces its window.
bool reloads(Action eAction)
{
    return eAction == Action::Reload || eAction == Action::BrowserLoad || eAction == Action::ProgramReload
        || eAction == Action::DoubleClickLoad;
}

/// Whether the action closes the step's window (when the step has one).
bool closesStepWindow(Action eAction)
{
    return eAction == Action::CloseStepWindow || eAction == Action::CloseSequence || eAction == Action::CloseAll
        || eAction == Action::Exit || eAction == Action::WmClose || reloads(eAction) || eAction == Action::ProgramClose
        || eAction == Action::ProgramCloseAll;
}

/// Whether the action may close the other window.
bool closesOtherWindow(Action eAction)
{
    return eAction == Action::CloseOtherWindow || eAction == Action::CloseAll || eAction == Action::Exit
        || eAction == Action::ProgramCloseAll;
}

/// The turn of the step at which the action is taken: its first turn or a later one (a third of the
/// way through its unhindered run), or the first or the last turn of the load of its result, for a
/// step that makes a file and then opens it.
enum class Turn { First, Later, LoadFirst, LoadLast };

const char* turnName(Turn eTurn)
{
    switch (eTurn) {
    case Turn::First: return "FirstTurn";
    case Turn::Later: return "LaterTurn";
    case Turn::LoadFirst: return "LoadFirstTurn";
    case Turn::LoadLast: return "LoadLastTurn";
    }
    return "?";
}

/// A long step as a user starts it, with what the actions need of it.
struct Step {
    const char* pszName;
    /// Writes the step's samples and opens what the step needs (the other window is opened by the
    /// fixture); called before each of the step's two runs.
    std::function<void(StepActions&)> prepare;
    /// The step as the user starts it; returns once it has ended.
    std::function<void(StepActions&)> run;
    /// The window the step works in (null while it has none yet, or once it is gone).
    std::function<QWidget*(StepActions&)> window;
    /// What the step gave, as a text to compare with the unhindered run's; empty when its result
    /// is nowhere.
    std::function<QString(StepActions&)> result;
    /// The widget of the step's own controls under which a wheel notch goes, and the drop target;
    /// both default to the step's window.
    std::function<QWidget*(StepActions&)> wheelTarget;
    std::function<QWidget*(StepActions&)> dropTarget;
    /// The file a drop carries; default: the other window's acquisition.
    std::function<QString(StepActions&)> dropFile;
    /// The folder of the samples that the step itself saves into, when it saves there.
    std::function<QString(StepActions&)> savesInto;
    /// The step waits in an event loop of its own, whose turns do not go through the toolkit's
    /// helper: its turns are the loop's, seen by a timer that fires in each of them (while
    /// ownLoopWhile holds, when it is given: the loop that waits for the step's worker, not the
    /// loop of a dialog the step asks first).
    bool bOwnLoop = false;
    std::function<bool(StepActions&)> ownLoopWhile;
    /// An action that stops the step by the step's own rule, its result nowhere (a resize during
    /// a movie's recording changes the frame size, which ends the recording with an error).
    std::vector<Action> lstStoppedBy;
    /// Whether the step, at the turn that asks, is loading the result it made (a file it wrote,
    /// opened in a window of its own); null for a step that loads nothing it made.
    std::function<bool(StepActions&)> inLoad;
    /// For such a step, whether its own window is free to close while the result loads (the step
    /// uses nothing of it any more): a close taken in the load's turns closes it.
    bool bWindowFreeInLoad = false;
    /// For such a step, its result once the windows it opened are closed again, from the result
    /// it gives when left alone.
    std::function<QString(const QString&)> resultClosed;
    /// The file File > Open reads for the step's own data (its acquisition's record or DICOM file,
    /// its sequence's record); empty when the step has none.
    std::function<QString(StepActions&)> ownFile;
    /// The name the activity log gives the step when it refuses a reload of its own acquisition
    /// ("... is not reloaded while <name> works ..."); null for a step whose own data is a sequence,
    /// which File > Open does not read again.
    const char* pszHolder = nullptr;
    /// For the close of its progress box: whether \a strResult is a part of \a strAlone that the
    /// step keeps when the user stops it (the members of a sequence loaded so far, the files written
    /// so far); null when a stopped step keeps nothing.
    std::function<bool(const QString& strResult, const QString& strAlone)> keptWhenStopped;
    /// The program's plug-in files the step needs beside the multimodality palette's.
    QStringList lstPlugins;
    /// The step needs the program's own data (the optical data library, the subject scripts).
    bool bProgramData = false;
};

const std::vector<Step>& steps();

class StepActions : public apptest::ProgramWithPluginsTest,
                    public ::testing::WithParamInterface<std::tuple<int, Action, Turn>> {
public:
    // Helpers for the steps' table.

    /// The folder the samples go into, whose files no step may change unless it saves there.
    QString samples() const { return m_oDir.path() + QStringLiteral("/samples"); }
    /// The test's own folder, outside the samples.
    QString scratch() const { return m_oDir.path(); }
    using apptest::ProgramWithPluginsTest::activate;
    using apptest::ProgramWithPluginsTest::openRecord;
    static QWidget* paletteNamedForSteps(const QString& strName) { return paletteNamed(strName); }

    /// Writes a sequence \a strName of \a nClicks acquisitions of \a nSize pixels into the samples;
    /// its folder.
    QString writeSequence(const QString& strName, int nClicks, int nSize)
    {
        if (QFileInfo::exists(samples() + QLatin1Char('/') + strName + QStringLiteral("/SequenceInfo.txt")))
            return samples() + QLatin1Char('/') + strName;
        QList<hxacqgen::AcquisitionSpec> lstSpecs;
        for (int i = 0; i < nClicks; ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("%1%2").arg(strName).arg(20250303140500 + i);
            spec.nSize = nSize;
            lstSpecs << spec;
        }
        return hxacqgen::writeSequence(samples(), strName, lstSpecs);
    }

    /// The sequence window whose sequence is named \a strName, null when none is open.
    static CHXSSequenceWindow* sequenceWindowNamed(const QString& strName)
    {
        for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
            if (pSequence->getSequenceName() == strName)
                return CHXSSequenceWindow::getSequenceWindow(pSequence);
        return nullptr;
    }
    static CHXSSequenceDataset* sequenceNamed(const QString& strName)
    {
        for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
            if (pSequence->getSequenceName() == strName)
                return pSequence;
        return nullptr;
    }

    /// The data this test keeps between the step's functions.
    QMap<QString, QString> m_oValues;
    /// The answers of the next file dialogs, a path and a filter (empty: the dialog's own) each.
    QStringList m_lstFileAnswers;

    /// A folder for what the step writes where the user tells it to, new for each run.
    QString newTarget()
    {
        const QString strFolder = m_oDir.path() + QStringLiteral("/target%1").arg(++m_nTargets);
        EXPECT_TRUE(QDir().mkpath(strFolder));
        return strFolder;
    }
    /// The files below \a strFolder, by their paths below it, with their sizes when \a bSizes.
    static QString filesBelow(const QString& strFolder, bool bSizes)
    {
        QStringList lstFiles;
        QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString strPath = it.next();
            lstFiles << QDir(strFolder).relativeFilePath(strPath)
                            + (bSizes ? QStringLiteral(" %1").arg(QFileInfo(strPath).size()) : QString());
        }
        lstFiles.sort();
        return lstFiles.join(QLatin1Char(','));
    }
    /// The image window of the dataset with the click number \a strClick, null when none is open.
    static CHXSImageWindow* imageWindowOf(const QString& strClick)
    {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        return pDataset ? CHXSImageWindow::getImageWindow(pDataset) : nullptr;
    }
    /// Opens the file \a strPath as File > Open does and makes the window that shows \a strClick
    /// (an image window, or a sequence window for a sequence) the active one.
    void openAndActivate(const QString& strPath, QWidget* (*window)(const QString&), const QString& strName)
    {
        ASSERT_EQ(getApp()->getMainMenu()->loadFile(strPath, true, nullptr), HXS_NO_PROBLEM) << strPath.toStdString();
        QWidget* pWindow = window(strName);
        ASSERT_NE(pWindow, nullptr) << strName.toStdString();
        getApp()->getWorkSpace()->showWindow(qobject_cast<CHXSChildWindow*>(pWindow), false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
        pWindow->raise();
        pWindow->activateWindow();
        QApplication::setActiveWindow(pWindow);
        ASSERT_TRUE(apptest::waitFor([pWindow] { return getApp()->getActiveChildWindow() == pWindow; }, 20000))
            << "the window never became the active one";
    }
    static QWidget* imageWindowNamed(const QString& strClick) { return imageWindowOf(strClick); }
    static QWidget* sequenceWindowWidget(const QString& strName) { return sequenceWindowNamed(strName); }

    // The multimodality palette's volume steps.

    QWidget* volumePalette() const { return paletteNamed(QStringLiteral("3D Multi-Modality Tools")); }
    QWidget* operationsTab() const { return volumePalette()->findChild<QWidget*>(QStringLiteral("processTab")); }
    QWidget* processTab() const { return volumePalette()->findChild<QWidget*>(QStringLiteral("m_pVolumeProcess")); }
    template <typename T>
    T* processControl(const char* pszName) const
    {
        return processTab()->findChild<T*>(QLatin1String(pszName));
    }
    QPushButton* tabButton(const char* pszName) const
    {
        return operationsTab()->findChild<QPushButton*>(QLatin1String(pszName));
    }
    /// The push button of the operation \a pszName in the Operations tab's grid.
    QPushButton* operationButton(const char* pszName) const
    {
        for (QPushButton* pButton : operationsTab()->findChildren<QPushButton*>())
            if (pButton->text().remove(QLatin1Char('&')) == QLatin1String(pszName))
                return pButton;
        return nullptr;
    }
    /// The combo box in column \a nColumn of the operation \a pszName's row of the grid.
    QComboBox* operationBox(const char* pszName, int nColumn) const
    {
        QPushButton* pButton = operationButton(pszName);
        auto* pGrid = qobject_cast<QGridLayout*>(operationsTab()->layout()->itemAt(0)->layout());
        if (!pButton || !pGrid)
            return nullptr;
        int nRow = -1, nCol = -1, nRows = 0, nCols = 0;
        pGrid->getItemPosition(pGrid->indexOf(pButton), &nRow, &nCol, &nRows, &nCols);
        QLayoutItem* pItem = pGrid->itemAtPosition(nRow, nColumn);
        return pItem ? qobject_cast<QComboBox*>(pItem->widget()) : nullptr;
    }
    /// The lines of the Operations tab's script list.
    QStringList listed() const
    {
        QStringList lstItems;
        if (auto* pList = operationsTab()->findChild<QListWidget*>())
            for (int i = 0; i < pList->count(); ++i)
                lstItems << pList->item(i)->text();
        return lstItems;
    }
    /// Shows the palette's tab \a strTitle, as a click on its title does.
    void showTab(const QString& strTitle)
    {
        auto* pTabs = volumePalette()->findChild<QTabWidget*>(QStringLiteral("VolumeVizTabWidget"));
        ASSERT_NE(pTabs, nullptr);
        for (int i = 0; i < pTabs->count(); ++i)
            if (pTabs->tabText(i) == strTitle)
                pTabs->setCurrentIndex(i);
        ASSERT_EQ(pTabs->tabText(pTabs->currentIndex()), strTitle);
    }
    static C3DVolumeData* nodeOf(CHXSSequenceDataset* pSequence)
    {
        C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
        auto* pNode = pManager ? dynamic_cast<C3DVolumeData*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
        return pNode && pNode->isValid() ? pNode : nullptr;
    }
    /// The SHA-256 of the volume that the node of \a pSequence holds, with its size; empty without.
    static QString volumeDigest(CHXSSequenceDataset* pSequence)
    {
        C3DVolumeData* pNode = nodeOf(pSequence);
        if (!pNode || !pNode->getVolumeData())
            return QString();
        const int n = int(pNode->getWidth() * pNode->getHeight() * pNode->getDepth());
        return QStringLiteral("%1x%2x%3 %4")
            .arg(pNode->getWidth())
            .arg(pNode->getHeight())
            .arg(pNode->getDepth())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(pNode->getVolumeData()), n),
                                         QCryptographicHash::Sha256)
                    .toHex()
                    .left(16)));
    }
    /// Writes the CT sequence \a strName into the samples (\a nSize square pictures, \a nSlices of
    /// them), opens it as File > Open does and makes its window the active one, with the palette
    /// open on it.
    void openCT(const QString& strName, int nSize, int nSlices)
    {
        hxacqgen::CTSeriesSpec oSpec;
        oSpec.nSize = nSize;
        oSpec.nSlices = nSlices;
        QString strFolder = samples() + QLatin1Char('/') + strName;
        if (!QFileInfo::exists(strFolder + QStringLiteral("/SequenceInfo.txt")))
            strFolder = hxacqgen::writeCTSequence(samples(), strName, oSpec);
        ASSERT_FALSE(strFolder.isEmpty());
        CHXSSequenceDataset* pSequence = openRecord(strFolder);
        ASSERT_NE(pSequence, nullptr);
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        ASSERT_NE(pWindow, nullptr);
        activate(pWindow);
        CHXSToolPalette* pTools = getApp()->getToolPalette();
        ASSERT_NE(pTools, nullptr);
        if (!pTools->isVisible())
            pTools->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pTools, 10000));
        pTools->expandPalette(volumePalette());
        ASSERT_TRUE(apptest::waitFor([this] { return volumePalette()->isVisible(); }, 10000)) << "the palette is not shown";
        ASSERT_EQ(multimodalSequence(), pSequence->getSequenceID());
        ASSERT_NE(nodeOf(pSequence), nullptr) << "the CT volume was not loaded";
    }
    /// A CT series of DICOM files in the samples, for a drop: its folder, whose files are dropped.
    QString droppedSeries()
    {
        const QString strFolder = samples() + QStringLiteral("/DroppedSeries");
        if (!QFileInfo::exists(strFolder)) {
            hxacqgen::CTSeriesSpec oSpec;
            oSpec.nSize = 32;
            oSpec.nSlices = 20;
            EXPECT_EQ(hxacqgen::writeCTSeries(strFolder, oSpec), oSpec.nSize);
        }
        return strFolder;
    }
    /// Writes the subject script \a strName into the program's script folder and chooses it in the
    /// Process tab's script box.
    void chooseSubjectScript(const QString& strName, const QStringList& lstLines)
    {
        QDir().mkpath(ScriptManagerKernel::scriptFolder());
        QFile oFile(ScriptManagerKernel::scriptFolder() + QLatin1Char('/') + strName + QStringLiteral(".srt"));
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write((lstLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
        oFile.close();
        QMetaObject::invokeMethod(processTab(), "onRefreshVolumeProcessingScripts", Q_ARG(int, 0));
        auto* pScripts = processControl<QComboBox>("m_pVolumeProcessingScriptCMB");
        ASSERT_NE(pScripts, nullptr);
        pScripts->setCurrentText(strName);
        ASSERT_EQ(pScripts->currentText(), strName);
    }

protected:
    void SetUp() override
    {
        apptest::ProgramWithPluginsTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(samples()));
        const Step& step = steps().at(size_t(std::get<0>(GetParam())));
        if (step.bProgramData) {
            ASSERT_TRUE(hxtest::installProgramData());
        }
        loadProgramPlugins(QStringList{QStringLiteral("libhxmultimodal.so")} + step.lstPlugins);
        // The program's own status progress bar, at the right end of the main window's bar row.
        m_pPreviousBar = CHXProcess::getStatusProgressBar();
        ASSERT_TRUE(getApp()->initStatusProgressBar());
        m_pBar = CHXProcess::getStatusProgressBar();
        m_pMain = getApp()->getMacToolBarFrame();
        ASSERT_NE(m_pMain, nullptr);
        m_pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain, 10000));
        // The boxes that come up: a question whether to save is answered No (the user saves
        // nothing), the rendering mode's Yes (the quality stays); every text is kept.
        m_oBoxes.setInterval(5);
        QObject::connect(&m_oBoxes, &QTimer::timeout, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (auto* pDialog = qobject_cast<QFileDialog*>(pModal)) {
                if (!pDialog->isVisible())
                    return;
                // File > Open's dialog, come by the reload's key: the step's own data.
                if (pDialog->windowTitle() == QLatin1String("Choose a file to open") && !m_strOpenAnswer.isEmpty()) {
                    pDialog->selectFile(m_strOpenAnswer);
                    QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
                    return;
                }
                if (m_lstFileAnswers.isEmpty()) {
                    m_lstUnexpected << QStringLiteral("file dialog ") + pDialog->windowTitle();
                    pDialog->reject();
                    return;
                }
                const QString strPath = m_lstFileAnswers.takeFirst();
                const QString strFilter = m_lstFileAnswers.takeFirst();
                if (!strFilter.isEmpty())
                    pDialog->selectNameFilter(strFilter);
                pDialog->selectFile(strPath);
                QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
                return;
            }
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            if (!pBox || !pBox->isVisible())
                return;
            m_lstBoxes << pBox->text();
            // A reload the action asked for is answered Yes; File > Open of an open sequence says so.
            if (pBox->text().contains(QLatin1String("Do you want to reload its contents?"))) {
                if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes)) {
                    pYes->click();
                    return;
                }
            }
            // A reload refused while the step uses its window says so (File > Open's status, the
            // browser's word for a row it could not load), and so does File > Open of a sequence
            // that is open.
            const QString strText = pBox->text();
            if ((strText.endsWith(QLatin1String(" is already loaded.")) || strText == QLatin1String(" Process Aborted.")
                 || strText.startsWith(QLatin1String("One or more dataset(s) could not be loaded.")))
                && !pBox->buttons().isEmpty()) {
                pBox->buttons().first()->click();
                return;
            }
            for (QMessageBox::StandardButton eButton :
                 {QMessageBox::NoToAll, QMessageBox::No, QMessageBox::Yes, QMessageBox::Ok}) {
                if (QAbstractButton* pButton = pBox->button(eButton)) {
                    if (eButton == QMessageBox::Yes
                        && !pBox->windowTitle().startsWith(QLatin1String("Choose 3D Rendering Mode")))
                        m_lstUnexpected << pBox->text();
                    pButton->click();
                    return;
                }
            }
            m_lstUnexpected << pBox->text();
            pBox->close();
        });
        m_oBoxes.start();
    }
    void TearDown() override
    {
        hxtoolkit::setEventTurnHook({});
        m_pLog.reset();
        CHXSFileDialog::setFileNameInFolderAnswer(nullptr);
        CHXSBrowseDlgBase::setFolderChooser(nullptr);
        apptest::ProgramWithPluginsTest::TearDown();
        m_oBoxes.stop();
        CHXProcess::setProcessEndingState(-1);
        CHXProcess::setProgressBar(m_pPreviousBar.data());
        delete m_pBar.data();
        EXPECT_TRUE(m_lstUnexpected.isEmpty()) << m_lstUnexpected.join(QLatin1Char('\n')).toStdString();
    }

    /// Opens the other data window: a sequence of one acquisition, beside the step's.
    void openOther()
    {
        const QString strFolder = writeSequence(QStringLiteral("Other"), 1, 16);
        ASSERT_FALSE(strFolder.isEmpty());
        ASSERT_NE(openRecord(strFolder), nullptr);
        m_pOther = sequenceWindowNamed(QStringLiteral("Other"));
        ASSERT_NE(m_pOther, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pOther, 10000));
        m_strOtherFile = strFolder + QStringLiteral("/SequenceInfo.txt");
    }

    /// What the other window shows, to tell that a step left it alone.
    QString otherState() const
    {
        CHXSSequenceDataset* pSequence = sequenceNamed(QStringLiteral("Other"));
        if (!m_pOther || !pSequence)
            return QStringLiteral("gone");
        return QStringLiteral("%1 %2 datasets, modified %3")
            .arg(m_pOther->windowTitle())
            .arg(pSequence->getDatasetCount())
            .arg(pSequence->isModified());
    }

    /// Whether the window system would refuse \a pWindow a close, a wheel or a drop: a modal box is
    /// up that blocks it.
    static bool blockedByModal(QWidget* pWindow)
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pWindow || pWindow->window() == pModal)
            return false;
        if (pModal->windowModality() == Qt::ApplicationModal)
            return true;
        for (QWidget* pParent = pModal->parentWidget(); pParent; pParent = pParent->parentWidget())
            if (pParent->window() == pWindow->window())
                return true;
        return false;
    }

    /// Whether \a pWindow can be given what the window system gives a window now (Reached with no
    /// word then): not when it is gone, hidden, or behind a modal box (Qt refuses such a window a
    /// close, a wheel or a drop, and the user cannot reach it), and, for the user's input
    /// (\a bInput), not when the program has disabled it (Qt gives a disabled widget no input).
    static Reach windowNow(QWidget* pWindow, const QString& strWhat, bool bInput)
    {
        if (!pWindow)
            return Reach::unreachable(QStringLiteral("no ") + strWhat);
        if (!pWindow->isVisible())
            return Reach::unreachable(strWhat + QStringLiteral(" hidden"));
        if (blockedByModal(pWindow))
            return Reach::unreachable(strWhat + QStringLiteral(" behind a modal box"));
        if (bInput && !pWindow->isEnabled())
            return Reach::refused(strWhat + QStringLiteral(" disabled"));
        return Reach::taken(QString());
    }

    /// The modal progress box a step shows while it works (not a question nor a file dialog, which
    /// the fixture answers): closing it is the user's way to stop the step. Null when none is up.
    static QWidget* progressBox()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        return pModal && !qobject_cast<QMessageBox*>(pModal) && !qobject_cast<QFileDialog*>(pModal) ? pModal : nullptr;
    }

    /// The window that shows the step's sequence: the step's window or the sequence window that its
    /// dataset belongs to.
    static QWidget* sequenceWindowOf(QWidget* pStepWindow)
    {
        if (auto* pChild = qobject_cast<CHXSChildWindow*>(pStepWindow))
            if (CHXSDataset* pDataset = pChild->getDataset())
                if (CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset())
                    return CHXSSequenceWindow::getSequenceWindow(pSequence);
        return pStepWindow;
    }

    QWidget* wheelTargetOf(const Step& step) { return step.wheelTarget ? step.wheelTarget(*this) : step.window(*this); }
    QWidget* dropTargetOf(const Step& step) { return step.dropTarget ? step.dropTarget(*this) : step.window(*this); }

    /// Whether \a eAction can reach its target now (Reached with no word then): not when the target
    /// is gone, hidden, behind a modal box or disabled for the user's input, or when the step has
    /// nothing the action acts on.
    Reach targetNow(const Step& step, Action eAction)
    {
        QWidget* pStepWindow = step.window(*this);
        // Keys, clicks, the wheel and a drop go to a widget, which takes none while disabled; a
        // close, a move and an activation go to the window whatever its state.
        const bool bInput = isUserInput(eAction) || eAction == Action::Drop;
        switch (eAction) {
        case Action::CloseStepWindow:
            return windowNow(pStepWindow, QStringLiteral("step's window"), bInput);
        case Action::WmClose:
            return windowNow(pStepWindow, QStringLiteral("step's window"), false);
        case Action::Reload:
            return step.ownFile ? windowNow(pStepWindow, QStringLiteral("step's window"), bInput)
                                : Reach::unreachable(QStringLiteral("no data of its own"));
        case Action::WmMove:
        case Action::WmResize:
            // The window manager moves and resizes a window behind a box too.
            if (!pStepWindow)
                return Reach::unreachable(QStringLiteral("no step's window"));
            return pStepWindow->isVisible() ? Reach::taken(QString()) : Reach::unreachable(QStringLiteral("step's window hidden"));
        case Action::CloseOtherWindow:
        case Action::ActivateOther:
            return windowNow(m_pOther, QStringLiteral("other window"), false);
        case Action::CloseSequence:
            return windowNow(sequenceWindowOf(pStepWindow), QStringLiteral("sequence window"), false);
        case Action::CloseAll:
        case Action::Exit:
            return windowNow(getApp()->getMainMenu(), QStringLiteral("menu bar"), bInput);
        case Action::Wheel:
            return windowNow(wheelTargetOf(step), QStringLiteral("widget under the wheel"), bInput);
        case Action::Drop:
            return windowNow(dropTargetOf(step), QStringLiteral("drop target"), bInput);
        case Action::CloseProgress:
            return progressBox() ? Reach::taken(QString()) : Reach::unreachable(QStringLiteral("no progress box up"));
        case Action::BrowserLoad:
        case Action::DoubleClickLoad:
            return step.ownFile ? windowNow(getApp()->getBrowseDialog(), QStringLiteral("browser"), bInput)
                                : Reach::unreachable(QStringLiteral("no data of its own"));
        case Action::MenuClickThroughX:
            return windowNow(getApp()->getMainMenu(), QStringLiteral("menu bar"), bInput);
        case Action::ProgramReload:
            return step.ownFile ? Reach::taken(QString()) : Reach::unreachable(QStringLiteral("no data of its own"));
        case Action::ProgramClose:
            return pStepWindow ? Reach::taken(QString()) : Reach::unreachable(QStringLiteral("no step's window"));
        case Action::ProgramCloseAll:
            return Reach::taken(QString());
        }
        return Reach::taken(QString());
    }

    /// Whether an action that did not reach its target (\a oLast) may reach it now, at a later turn
    /// of the step: its target is there and free, the program no longer drops the input it dropped,
    /// and no longer holds closing, which greys the commands it refused.
    bool mayReachNow(const Step& step, Action eAction, const Reach& oLast)
    {
        if (!targetNow(step, eAction).reached())
            return false;
        if (oLast.eHow == Reach::Dropped && programDropsInputNow())
            return false;
        if (oLast.eHow == Reach::Refused && !CHXUtilityFns::canClose())
            return false;
        return true;
    }

    /// What came of the user's input \a strWhat that reached nothing: the program dropped it while
    /// it held the input; otherwise the window system kept it from its target (a modal window).
    static Reach notDelivered(const QString& strWhat)
    {
        return programDropsInputNow() ? Reach::dropped(strWhat + QStringLiteral(" dropped"))
                                      : Reach::unreachable(strWhat + QStringLiteral(" reached nothing"));
    }

    /// The window manager's close of \a pWindow: the close event it gives the window's handle.
    static Reach closeByWindowManager(QWidget* pWindow)
    {
        if (!pWindow || !pWindow->windowHandle())
            return Reach::unreachable(QStringLiteral("no window to close"));
        DeliveryWatch oDelivery(pWindow, {QEvent::Close});
        QCloseEvent oClose;
        QCoreApplication::sendEvent(pWindow->windowHandle(), &oClose);
        return oDelivery.delivered() ? Reach::taken(QStringLiteral("the window manager's close"))
                                     : notDelivered(QStringLiteral("its close"));
    }

    /// The key \a eKey with Ctrl typed into \a pWindow, as the shortcut of the command named
    /// \a strCommand: it reached its target when the command was carried out.
    static Reach keyCommand(QWidget* pWindow, Qt::Key eKey, const QString& strCommand)
    {
        QAction* pCommand = CHXUtilityFns::getAction(strCommand);
        const CommandWatch oCommand(pCommand);
        // The key goes to the focus and its shortcut to the command, wherever they are.
        const DeliveryWatch oDelivery(nullptr, {QEvent::ShortcutOverride, QEvent::Shortcut, QEvent::KeyPress});
        QTest::keyClick(pWindow->windowHandle(), eKey, Qt::ControlModifier);
        if (oCommand.taken())
            return Reach::taken(strCommand + QStringLiteral(" by its key"));
        if (!oDelivery.delivered())
            return notDelivered(QStringLiteral("its key"));
        if (pCommand && !pCommand->isEnabled())
            return Reach::refused(strCommand + QStringLiteral(" greyed"));
        return Reach::unreachable(QStringLiteral("its key reached no command"));
    }

    /// The key \a eKey typed into \a pWindow, which takes it itself (a dialog its Escape).
    static Reach keyToWindow(QWidget* pWindow, Qt::Key eKey)
    {
        const DeliveryWatch oDelivery(pWindow, {QEvent::KeyPress});
        QTest::keyClick(pWindow->windowHandle(), eKey);
        return oDelivery.delivered() ? Reach::taken(QStringLiteral("its key")) : notDelivered(QStringLiteral("its key"));
    }

    /// A click at \a oAt of \a pWidget through its window, as the window system delivers it.
    static void clickThroughWindow(QWidget* pWidget, const QPoint& oAt)
    {
        QWidget* pTop = pWidget->window();
        const QPoint oWindowAt = pWidget->mapTo(pTop, oAt);
        QTest::mouseMove(pTop->windowHandle(), oWindowAt);
        QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, Qt::NoModifier, oWindowAt);
    }

    /// The menu bar's menu \a strMenu, its item \a strItem, clicked as a user clicks them: the
    /// item is clicked only when the menu's popup came up (a dropped click keeps it shut), and
    /// reached its target when its command was carried out.
    Reach chooseFromMenuBar(const QString& strMenu, const QString& strItem)
    {
        QMenuBar* pBar = getApp()->getMainMenu();
        QMenu* pMenu = pBar ? getApp()->getMainMenu()->getMenu(strMenu) : nullptr;
        if (!pBar || !pMenu || !pBar->isVisible())
            return Reach::unreachable(QStringLiteral("no menu bar"));
        {
            const DeliveryWatch oDelivery(pBar, {QEvent::MouseButtonPress});
            clickThroughWindow(pBar, pBar->actionGeometry(pMenu->menuAction()).center());
            if (!pMenu->isVisible())
                return oDelivery.delivered() ? Reach::unreachable(strMenu + QStringLiteral(" menu did not open"))
                                             : notDelivered(QStringLiteral("its click on the menu bar"));
        }
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text().remove(QLatin1Char('&')) != strItem)
                continue;
            if (!pAction->isEnabled()) {
                // Not chosen: the menu goes as a user's Escape closes it.
                pMenu->hide();
                return Reach::refused(strItem + QStringLiteral(" greyed"));
            }
            const CommandWatch oCommand(pAction);
            const DeliveryWatch oDelivery(pMenu, {QEvent::MouseButtonRelease});
            clickThroughWindow(pMenu, pMenu->actionGeometry(pAction).center());
            if (oCommand.taken())
                return Reach::taken(strItem + QStringLiteral(" clicked"));
            if (pMenu->isVisible())
                pMenu->hide();
            return oDelivery.delivered() ? Reach::unreachable(QStringLiteral("its click reached no command"))
                                         : notDelivered(QStringLiteral("its click on the item"));
        }
        pMenu->hide();
        return Reach::unreachable(QStringLiteral("no item ") + strItem);
    }

    /// A wheel notch at the centre of \a pWidget, handed to its window as the window system does.
    static Reach wheelOver(QWidget* pWidget)
    {
        QWidget* pTop = pWidget->window();
        const QPoint oAt = pWidget->mapTo(pTop, pWidget->rect().center());
        const DeliveryWatch oDelivery(pWidget, {QEvent::Wheel});
        QWheelEvent oWheel(QPointF(oAt), QPointF(pTop->mapToGlobal(oAt)), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pTop->windowHandle(), &oWheel);
        return oDelivery.delivered() ? Reach::taken(QStringLiteral("a wheel notch"))
                                     : notDelivered(QStringLiteral("its notch"));
    }

    /// The file \a strFile (every file of it, for a folder) dragged onto the centre of \a pWidget
    /// and dropped there, as a file manager drops it: the drag's enter, move and drop handed to its
    /// window. What came of it, for the table.
    static Reach dropOn(QWidget* pWidget, const QString& strFile)
    {
        QWidget* pTop = pWidget->window();
        QWindow* pHandle = pTop->windowHandle();
        const QPoint oAt = pWidget->mapTo(pTop, pWidget->rect().center());
        QList<QUrl> lstUrls;
        if (QFileInfo(strFile).isDir()) {
            for (const QString& strName : QDir(strFile).entryList(QDir::Files, QDir::Name))
                lstUrls << QUrl::fromLocalFile(strFile + QLatin1Char('/') + strName);
        } else {
            lstUrls << QUrl::fromLocalFile(strFile);
        }
        QMimeData oData;
        oData.setUrls(lstUrls);
        const DeliveryWatch oDelivery(pWidget, {QEvent::DragEnter});
        QDragEnterEvent oEnter(oAt, Qt::CopyAction, &oData, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pHandle, &oEnter);
        if (!oDelivery.delivered())
            return notDelivered(QStringLiteral("its drag"));
        if (!oEnter.isAccepted())
            return Reach::taken(QStringLiteral("refused at its enter"));
        // Qt takes the enter's answer for the moves that follow: the move comes accepted with the
        // action the enter took, and the target may still refuse it.
        QDragMoveEvent oMove(oAt, Qt::CopyAction, &oData, Qt::NoButton, Qt::NoModifier);
        if (oEnter.dropAction() != Qt::IgnoreAction) {
            oMove.setDropAction(oEnter.dropAction());
            oMove.accept();
        }
        QCoreApplication::sendEvent(pHandle, &oMove);
        if (!oMove.isAccepted()) {
            QDragLeaveEvent oLeave;
            QCoreApplication::sendEvent(pHandle, &oLeave);
            return Reach::taken(QStringLiteral("refused at its move"));
        }
        QDropEvent oDrop(QPointF(oAt), Qt::CopyAction, &oData, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pHandle, &oDrop);
        return Reach::taken(oDrop.isAccepted() ? QStringLiteral("dropped, taken") : QStringLiteral("dropped, refused"));
    }

    /// \a pWindow made the active window as the window system's activation makes it; a window
    /// behind a modal box gives the activation to the box, which keeps it.
    static void activateByWindowManager(QWidget* pWindow)
    {
        if (!pWindow || !pWindow->isVisible() || blockedByModal(pWindow))
            return;
        QApplication::setActiveWindow(pWindow);
        pWindow->windowHandle()->requestActivate();
    }

    /// Takes \a eAction now, when it can reach its target; what came of it.
    Reach act(const Step& step, Action eAction)
    {
        const Reach oTarget = targetNow(step, eAction);
        if (!oTarget.reached())
            return oTarget;
        QWidget* pStepWindow = step.window(*this);
        switch (eAction) {
        case Action::CloseStepWindow:
            // A data window closes by Window > Close (Ctrl+W), a dialog by its Escape.
            activateByWindowManager(pStepWindow);
            if (qobject_cast<CHXSChildWindow*>(pStepWindow))
                return keyCommand(pStepWindow, Qt::Key_W, QStringLiteral("Close"));
            return keyToWindow(pStepWindow, Qt::Key_Escape);
        case Action::CloseOtherWindow:
            return closeByWindowManager(m_pOther);
        case Action::CloseSequence:
            return closeByWindowManager(sequenceWindowOf(pStepWindow));
        case Action::CloseAll:
            return chooseFromMenuBar(QStringLiteral("Window"), QStringLiteral("Close All"));
        case Action::Exit:
            return chooseFromMenuBar(QStringLiteral("File"), QStringLiteral("Exit"));
        case Action::ActivateOther:
            activateByWindowManager(m_pOther);
            return Reach::taken(QStringLiteral("made active"));
        case Action::Wheel: {
            QWidget* pTarget = wheelTargetOf(step);
            // A box under the notch must not turn, not even for a while.
            m_strWheelBefore = boxState(pTarget);
            m_pWheelTarget = pTarget;
            QObject::disconnect(m_oWheelTurns);
            if (auto* pBox = qobject_cast<QComboBox*>(pTarget))
                m_oWheelTurns = QObject::connect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged),
                                                 [this](int) { ++m_nWheelTurns; });
            return wheelOver(pTarget);
        }
        case Action::Drop:
            return dropOn(dropTargetOf(step), step.dropFile ? step.dropFile(*this) : m_strOtherFile);
        case Action::WmClose:
            return closeByWindowManager(pStepWindow);
        case Action::WmMove:
            pStepWindow->move(pStepWindow->pos() + QPoint(40, 30));
            return Reach::taken(QStringLiteral("moved"));
        case Action::WmResize:
            pStepWindow->resize(pStepWindow->size() + QSize(60, 40));
            return Reach::taken(QStringLiteral("resized"));
        case Action::CloseProgress:
            return closeByWindowManager(progressBox());
        case Action::Reload:
            // File > Open by its key over the step's window, its dialog answered with the step's
            // own file, Yes to reading it again.
            m_strOpenAnswer = step.ownFile(*this);
            activateByWindowManager(pStepWindow);
            return keyCommand(pStepWindow, Qt::Key_O, QStringLiteral("Open"));
        case Action::BrowserLoad:
            return browserLoad(step, false);
        case Action::DoubleClickLoad:
            return browserLoad(step, true);
        case Action::MenuClickThroughX:
            return clickFileMenuThroughX();
        case Action::ProgramReload:
            getApp()->getMainMenu()->loadFile(step.ownFile(*this), true, nullptr);
            return Reach::taken(QStringLiteral("loaded by the program"));
        case Action::ProgramClose:
            // The close a sequence makes of its members' windows, or Close All of each window,
            // once the menu let it: not the window system's.
            pStepWindow->close();
            return Reach::taken(QStringLiteral("closed by the program"));
        case Action::ProgramCloseAll:
            getApp()->getWorkSpace()->closeChildWindows();
            return Reach::taken(QStringLiteral("closed by the workspace"));
        }
        return Reach::unreachable(QStringLiteral("no such action"));
    }

    /// The browser, opened over the samples before the step runs, for the browser's Load.
    void browseSamples()
    {
        const QString strRoot = samples();
        CHXSBrowseDlgBase::setFolderChooser([strRoot](QWidget*, const QString&, const QString&) { return strRoot; });
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        runMenuSlotHere("browse");
        ASSERT_TRUE(apptest::waitFor([pDialog] { return pDialog->isVisible() && !pDialog->isBrowsing(); }, 60000))
            << "the scan of the samples never ended";
        CHXSBrowseDlgBase::setFolderChooser(nullptr);
    }
    static void runMenuSlotHere(const char* pszSlot)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), pszSlot, Qt::DirectConnection)) << pszSlot;
    }
    /// File in the menu bar clicked through the X server at its title, as the user clicks it: the
    /// program reads the click at this turn and takes it there or drops it (a turn that holds the
    /// input), but never once the step has ended. Whether its menu came up, and when, shows in
    /// the menu's count of its shows.
    Reach clickFileMenuThroughX()
    {
        CHXSMainMenu* pBar = getApp()->getMainMenu();
        QMenu* pMenu = pBar ? pBar->getMenu(QStringLiteral("File")) : nullptr;
        if (!pMenu)
            return Reach::unreachable(QStringLiteral("no File menu"));
        QObject::disconnect(m_oMenuShows);
        m_oMenuShows = QObject::connect(pMenu, &QMenu::aboutToShow, [this] { ++m_nMenuShows; });
        m_pClickedMenu = pMenu;
        // A turn that holds the user's input, or a step that has it disabled, drops the click.
        m_bMenuClickDropped = programDropsInputNow() || !m_bTurnServesInput;
        if (!hxtest::clickAsTheUserAt(pBar, pBar->actionGeometry(pMenu->menuAction()).center()))
            return Reach::unreachable(QStringLiteral("the X server took no click"));
        return m_bMenuClickDropped ? Reach::dropped(QStringLiteral("its click through the X server dropped"))
                                   : Reach::taken(QStringLiteral("clicked through the X server"));
    }

    /// The browser's Load of the step's own data: its row selected and the Load button clicked, or
    /// (\a bDoubleClick) the row double-clicked, through the browser's window as the user does.
    Reach browserLoad(const Step& step, bool bDoubleClick)
    {
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        const QString strOwn = QFileInfo(step.ownFile(*this)).canonicalFilePath();
        QStandardItemModel* pModel = pDialog->browseListModel();
        QModelIndex oRow;
        std::function<void(const QModelIndex&)> find = [&](const QModelIndex& oParent) {
            for (int i = 0; i < pModel->rowCount(oParent) && !oRow.isValid(); ++i) {
                const QModelIndex oIndex = pModel->index(i, 0, oParent);
                auto* pItem = static_cast<CHXSBrowseTreeItem*>(pModel->itemFromIndex(oIndex));
                if (pItem && pItem->getBrowseInfo()
                    && QFileInfo(pItem->getBrowseInfo()->getDatasetPath()).canonicalFilePath() == strOwn)
                    oRow = oIndex;
                else
                    find(oIndex);
            }
        };
        find(QModelIndex());
        if (!oRow.isValid())
            return Reach::unreachable(QStringLiteral("its row not listed"));
        if (bDoubleClick) {
            QTreeView* pList = pDialog->browseList();
            pList->scrollTo(oRow);
            int nDoubleClicks = 0;
            const QMetaObject::Connection oCount =
                QObject::connect(pList, &QAbstractItemView::doubleClicked, [&nDoubleClicks](const QModelIndex&) { ++nDoubleClicks; });
            const DeliveryWatch oDelivery(pList, {QEvent::MouseButtonDblClick});
            QWidget* pTop = pList->window();
            const QPoint oAt = pList->viewport()->mapTo(pTop, pList->visualRect(oRow).center());
            QTest::mouseDClick(pTop->windowHandle(), Qt::LeftButton, Qt::NoModifier, oAt);
            QObject::disconnect(oCount);
            if (nDoubleClicks > 0)
                return Reach::taken(QStringLiteral("row double-clicked"));
            return oDelivery.delivered() ? Reach::unreachable(QStringLiteral("its double click reached no row"))
                                         : notDelivered(QStringLiteral("its double click"));
        }
        pDialog->browseList()->setCurrentIndex(oRow);
        pDialog->browseList()->selectionModel()->select(oRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QPushButton* pLoad = pDialog->form()->m_pLoadButton;
        if (!pLoad->isEnabled())
            return Reach::refused(QStringLiteral("Load disabled"));
        const CommandWatch oCommand(pLoad);
        const DeliveryWatch oDelivery(pLoad, {QEvent::MouseButtonPress});
        clickThroughWindow(pLoad, pLoad->rect().center());
        if (oCommand.taken())
            return Reach::taken(QStringLiteral("Load clicked"));
        return oDelivery.delivered() ? Reach::unreachable(QStringLiteral("its click reached no command"))
                                     : notDelivered(QStringLiteral("its click"));
    }

    /// What a box under the wheel shows: a combo box's choice, a slider's or spin box's value;
    /// empty for another widget.
    static QString boxState(QWidget* pWidget)
    {
        if (auto* pBox = qobject_cast<QComboBox*>(pWidget))
            return QStringLiteral("choice %1 %2").arg(pBox->currentIndex()).arg(pBox->currentText());
        if (auto* pSlider = qobject_cast<QAbstractSlider*>(pWidget))
            return QStringLiteral("value %1").arg(pSlider->value());
        if (auto* pSpin = qobject_cast<QAbstractSpinBox*>(pWidget))
            return QStringLiteral("text %1").arg(pSpin->text());
        return QString();
    }

    /// What holds once a step has ended, whatever was done during it: the input, the close guard,
    /// the cursor and the bar are given back.
    static void expectStepEndedCleanly()
    {
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction()) << "the input stays disabled";
        EXPECT_FALSE(CHXProcess::isUserInputHeld()) << "the input stays held";
        EXPECT_FALSE(CHXProcess::isProcessInProgress(0xFFFFF)) << "a long process stays open";
        EXPECT_TRUE(CHXUtilityFns::canClose()) << "closing stays blocked";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stays";
    }

    /// The turns of the step's unhindered run. The action is taken at any of them: a turn that
    /// holds the user's input drops what the user gives then, and nothing of it is carried out once
    /// the step has ended.
    struct Turns {
        int nAll = 0;
    };

    QWidget* m_pMain = nullptr;
    QPointer<CHXSStatusProgressBar> m_pPreviousBar;
    QPointer<CHXSStatusProgressBar> m_pBar;
    QPointer<QWidget> m_pOther;
    QString m_strOtherFile;
    /// The file File > Open's dialog is answered with, for the reload.
    QString m_strOpenAnswer;
    /// The box under the wheel's notch, what it showed before and how often it turned since.
    QPointer<QWidget> m_pWheelTarget;
    QString m_strWheelBefore;
    int m_nWheelTurns = 0;
    QMetaObject::Connection m_oWheelTurns;
    /// The File menu's shows since the click through the X server, whether the program dropped
    /// that click (the turn held the input), and the menu.
    int m_nMenuShows = 0;
    bool m_bMenuClickDropped = false;
    QMetaObject::Connection m_oMenuShows;
    QPointer<QMenu> m_pClickedMenu;
    /// Whether the turn at which the action is taken serves the user's input.
    bool m_bTurnServesInput = true;
    std::unique_ptr<apptest::LogCapture> m_pLog;
    /// The step's window when the action was taken.
    QPointer<QWidget> m_pWindowAtAct;
    int m_nTargets = 0;
    QTimer m_oBoxes;
    QStringList m_lstBoxes;
    QStringList m_lstUnexpected;

public:
    void runCell(const Step& step, Action eAction, Turn eTurn);
};

// ---------------------------------------------------------------------------------------------
// The steps.

/// File > Open of a sequence of several acquisitions: its window comes at the first member and
/// the load serves events after each member.
Step sequenceLoad()
{
    Step step;
    step.pszName = "SequenceLoad";
    step.prepare = [](StepActions& t) {
        const QString strFolder = t.writeSequence(QStringLiteral("Loaded"), 5, 16);
        ASSERT_FALSE(strFolder.isEmpty());
        t.m_oValues[QStringLiteral("record")] = strFolder + QStringLiteral("/SequenceInfo.txt");
    };
    step.run = [](StepActions& t) {
        getApp()->getMainMenu()->loadFile(t.m_oValues.value(QStringLiteral("record")), true, nullptr);
    };
    step.window = [](StepActions&) -> QWidget* { return StepActions::sequenceWindowNamed(QStringLiteral("Loaded")); };
    step.ownFile = [](StepActions& t) { return t.m_oValues.value(QStringLiteral("record")); };
    // Stopped, the sequence keeps the members loaded so far, and is not marked as loaded whole.
    step.keptWhenStopped = [](const QString& strResult, const QString& strAlone) {
        const QString strPrefix = strAlone.left(strAlone.indexOf(QLatin1String(", loaded ")));
        const QString strMembers = strResult.left(strResult.indexOf(QLatin1String(", loaded ")));
        return strResult.endsWith(QLatin1String(", loaded 0")) && strMembers.contains(QLatin1String("members "))
            && !strMembers.endsWith(QLatin1String("members ")) && strPrefix.startsWith(strMembers);
    };
    step.result = [](StepActions&) {
        CHXSSequenceDataset* pSequence = StepActions::sequenceNamed(QStringLiteral("Loaded"));
        CHXSSequenceWindow* pWindow = StepActions::sequenceWindowNamed(QStringLiteral("Loaded"));
        if (!pSequence && !pWindow)
            return QString();
        QStringList lstClicks;
        if (pSequence)
            for (CHXSDataset* pDataset : pSequence->getDatasets())
                lstClicks << pDataset->getClickNumber();
        return QStringLiteral("window %1, members %2, loaded %3")
            .arg(pWindow ? QStringLiteral("open") : QStringLiteral("none"))
            .arg(lstClicks.join(QLatin1Char(' ')))
            .arg(pSequence && pSequence->getSequenceLoadSuccess());
    };
    return step;
}


/// The multimodality palette's volume steps on a CT sequence of 64 x 64 x 40 voxels: the
/// Operations tab's Run of a loaded script, a single operation (a dilation), the Process tab's
/// surface generation and its smoothing (Median 7X7 chosen in its method box). The wheel turns
/// over the step's own tab (its smoothing method box, or the Operations tab's smoothing kind);
/// the drop brings a CT series onto the palette.
enum class VolumeRoad { Run, SingleOperation, SurfaceGeneration, Smoothing };

Step volumeStep(const char* pszName, VolumeRoad eRoad)
{
    Step step;
    step.pszName = pszName;
    step.prepare = [eRoad](StepActions& t) {
        t.droppedSeries();
        t.openCT(QStringLiteral("CTStep"), 64, 40);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString strScript = t.samples() + QStringLiteral("/../steps.srt");
        {
            QFile oFile(strScript);
            ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            oFile.write("smoothing:W7,median\nsmoothing:W7,median\ndilate:W7,disk\nthreshold:>,150\n");
        }
        CHXSFileDialog::setFileNameInFolderAnswer([strScript](const QString&, bool) { return strScript; });
        t.chooseSubjectScript(QStringLiteral("StepsSubject"), {"threshold:>,50", "smoothing:W7,median", "close hole:"});
        QComboBox* pWindow = t.operationBox("smoothing", 1);
        QComboBox* pKind = t.operationBox("smoothing", 2);
        QComboBox* pDilate = t.operationBox("dilate", 1);
        ASSERT_TRUE(pWindow && pKind && pDilate);
        pWindow->setCurrentText(QStringLiteral("W7"));
        pKind->setCurrentText(QStringLiteral("median"));
        pDilate->setCurrentText(QStringLiteral("W7"));
        t.processControl<QComboBox>("m_pSliceDownsampleCbx")->setCurrentText(QStringLiteral("1"));
        // The stored voxels shown, with an empty list: the sequence keeps its palette state when
        // it closes, and each run starts from the same volume.
        t.showTab(QStringLiteral("Operations"));
        t.tabButton("Reset")->click();
        const bool bProcessTab = eRoad == VolumeRoad::SurfaceGeneration || eRoad == VolumeRoad::Smoothing;
        t.showTab(bProcessTab ? QStringLiteral("Process") : QStringLiteral("Operations"));
        if (eRoad == VolumeRoad::Run) {
            t.tabButton("Load")->click();
            ASSERT_EQ(t.listed().size(), 4);
        }
        if (eRoad == VolumeRoad::Smoothing) {
            t.processControl<QComboBox>("m_pSmoothingMethodCBX")->setCurrentText(QStringLiteral("None"));
            t.processControl<QComboBox>("m_pSmoothWinowCBX")->setCurrentText(QStringLiteral("7X7"));
        }
    };
    step.run = [eRoad](StepActions& t) {
        switch (eRoad) {
        case VolumeRoad::Run:
            t.tabButton("Run")->click();
            break;
        case VolumeRoad::SingleOperation:
            t.operationButton("dilate")->click();
            break;
        case VolumeRoad::SurfaceGeneration:
            t.processControl<QPushButton>("m_pVolumeProcessingScriptRunBtn")->click();
            break;
        case VolumeRoad::Smoothing:
            t.processControl<QComboBox>("m_pSmoothingMethodCBX")->setCurrentText(QStringLiteral("Median"));
            break;
        }
    };
    step.window = [](StepActions&) -> QWidget* { return StepActions::sequenceWindowNamed(QStringLiteral("CTStep")); };
    step.ownFile = [](StepActions& t) { return t.samples() + QStringLiteral("/CTStep/SequenceInfo.txt"); };
    step.result = [](StepActions& t) {
        CHXSSequenceDataset* pSequence = StepActions::sequenceNamed(QStringLiteral("CTStep"));
        if (!pSequence || !StepActions::sequenceWindowNamed(QStringLiteral("CTStep")))
            return QString();
        return QStringLiteral("volume %1, list %2").arg(StepActions::volumeDigest(pSequence), t.listed().join(QLatin1Char(';')));
    };
    step.wheelTarget = [eRoad](StepActions& t) -> QWidget* {
        if (eRoad == VolumeRoad::SurfaceGeneration || eRoad == VolumeRoad::Smoothing)
            return t.processControl<QComboBox>("m_pSmoothingMethodCBX");
        return t.operationBox("smoothing", 2);
    };
    step.dropTarget = [](StepActions& t) -> QWidget* { return t.volumePalette(); };
    step.dropFile = [](StepActions& t) { return t.droppedSeries(); };
    return step;
}

/// A kinetic acquisition of \a nFrames frames in an image window, the active one.
void openKinetic(StepActions& t, const QString& strClick, int nFrames)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = strClick;
    spec.nSize = 32;
    QString strFile = t.samples() + QLatin1Char('/') + strClick + QStringLiteral(".dcm");
    if (!QFileInfo::exists(strFile))
        strFile = hxacqgen::writeKineticAcquisition(t.samples(), spec, nFrames);
    ASSERT_FALSE(strFile.isEmpty());
    t.openAndActivate(strFile, &StepActions::imageWindowNamed, strClick);
}

/// The image windows open beside \a strSource, with their datasets' frame counts.
QString otherImageWindows(const QString& strSource)
{
    QStringList lstWindows;
    for (auto it = CHXSImageWindow::getDatasetWndMap()->cbegin(); it != CHXSImageWindow::getDatasetWndMap()->cend(); ++it)
        if (it.key() && it.key()->getClickNumber() != strSource)
            lstWindows << QStringLiteral("frames %1").arg(it.key()->getTotalLuminKineticFrames(false));
    return lstWindows.join(QLatin1Char(','));
}

/// The image window's Extract > Extract Kinetic Data of a kinetic acquisition of 12 frames, the
/// folder chosen in its folder dialog: the frames are written under the status bar's progress and
/// the new file loads into a window of its own.
Step kineticExtraction()
{
    Step step;
    step.pszName = "KineticExtraction";
    step.prepare = [](StepActions& t) {
        openKinetic(t, QStringLiteral("KINSRC0000000001"), 12);
        const QString strTarget = t.newTarget();
        t.m_oValues[QStringLiteral("target")] = strTarget;
        t.m_lstFileAnswers = QStringList{strTarget, QString()};
    };
    step.run = [](StepActions&) {
        CHXSImageWindow* pWindow = StepActions::imageWindowOf(QStringLiteral("KINSRC0000000001"));
        QAction oAction(QStringLiteral("Extract Kinetic Data"), nullptr);
        pWindow->onSelectCreateDataPopup(&oAction);
        // The new file opens on a turn of its own once the menu's work is done; that is the
        // step's end.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    };
    step.window = [](StepActions&) -> QWidget* { return StepActions::imageWindowOf(QStringLiteral("KINSRC0000000001")); };
    step.ownFile = [](StepActions& t) { return t.samples() + QStringLiteral("/KINSRC0000000001.dcm"); };
    step.pszHolder = "the extraction of kinetic data";
    step.inLoad = [](StepActions& t) {
        // The file is written and the extraction's long process is over: what follows opens it.
        return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING)
            && !QDir(t.m_oValues.value(QStringLiteral("target"))).isEmpty();
    };
    step.resultClosed = [](const QString& strAlone) {
        return strAlone.left(strAlone.indexOf(QLatin1String(", windows ")) + 10);
    };
    // Once the file is written the source is let go: it may close while the new window loads.
    step.bWindowFreeInLoad = true;
    step.result = [](StepActions& t) {
        const QString strFiles = StepActions::filesBelow(t.m_oValues.value(QStringLiteral("target")), false);
        const QString strWindows = otherImageWindows(QStringLiteral("KINSRC0000000001"));
        if (strFiles.isEmpty() && strWindows.isEmpty())
            return QString();
        // The new click number holds the time: only the kind of file counts.
        return QStringLiteral("%1 file(s) %2, windows %3")
            .arg(strFiles.count(QLatin1Char(',')) + (strFiles.isEmpty() ? 0 : 1))
            .arg(strFiles.endsWith(QLatin1String(".dcm")) ? QStringLiteral("dcm") : strFiles)
            .arg(strWindows);
    };
    return step;
}

/// The image window's Extract > Save as a Movie of a kinetic acquisition of 12 frames, an MP4 file
/// chosen in its file dialog.
Step movieExport()
{
    Step step;
    step.pszName = "MovieExport";
    step.prepare = [](StepActions& t) {
        openKinetic(t, QStringLiteral("KINMOV0000000001"), 12);
        const QString strFile = t.newTarget() + QStringLiteral("/movie.mp4");
        t.m_oValues[QStringLiteral("movie")] = strFile;
        t.m_lstFileAnswers = QStringList{strFile, QStringLiteral("MPEG-4 Movie (*.mp4)")};
    };
    step.run = [](StepActions&) {
        CHXSImageWindow* pWindow = StepActions::imageWindowOf(QStringLiteral("KINMOV0000000001"));
        QAction oAction(QStringLiteral("Save as a Movie"), nullptr);
        pWindow->onSelectCreateDataPopup(&oAction);
    };
    step.window = [](StepActions&) -> QWidget* { return StepActions::imageWindowOf(QStringLiteral("KINMOV0000000001")); };
    step.ownFile = [](StepActions& t) { return t.samples() + QStringLiteral("/KINMOV0000000001.dcm"); };
    step.pszHolder = "the movie export";
    step.lstStoppedBy = {Action::WmResize};
    step.result = [](StepActions& t) {
        const QString strFolder = QFileInfo(t.m_oValues.value(QStringLiteral("movie"))).path();
        return StepActions::filesBelow(strFolder, false);
    };
    return step;
}

/// A sequence of four acquisitions in its window, the active one, for the File menu's steps.
void openSequenceForFileMenu(StepActions& t, const QString& strName)
{
    const QString strFolder = t.writeSequence(strName, 4, 24);
    ASSERT_FALSE(strFolder.isEmpty());
    t.openAndActivate(strFolder + QStringLiteral("/SequenceInfo.txt"), &StepActions::sequenceWindowWidget, strName);
}

/// A command of the main menu on the active sequence window, as its menu entry runs it.
void runMenuSlot(const char* pszSlot)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), pszSlot, Qt::DirectConnection)) << pszSlot;
}

/// File > Save As of a sequence, into a new folder chosen in the file dialog; File > Save of it
/// once it was changed (a member's label); File > Export > Image/Sequence As DICOM into a new
/// folder; File > Export > Overlay As DICOM into a new folder; File > Export of the sequence
/// view's picture as a PNG file.
enum class FileMenuRoad { Save, SaveAs, ExportDicom, OverlayDicom, ExportImage };

Step fileMenuStep(const char* pszName, FileMenuRoad eRoad)
{
    Step step;
    step.pszName = pszName;
    const QString strName = QStringLiteral("File") + QLatin1String(pszName);
    step.prepare = [eRoad, strName](StepActions& t) {
        openSequenceForFileMenu(t, strName);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString strTarget = t.newTarget();
        t.m_oValues[QStringLiteral("target")] = strTarget;
        switch (eRoad) {
        case FileMenuRoad::Save:
            StepActions::sequenceNamed(strName)->setModified(true);
            break;
        case FileMenuRoad::SaveAs:
        case FileMenuRoad::ExportDicom:
        case FileMenuRoad::OverlayDicom:
            t.m_lstFileAnswers = QStringList{strTarget, QString()};
            break;
        case FileMenuRoad::ExportImage:
            t.m_lstFileAnswers = QStringList{strTarget + QStringLiteral("/view.png"), QStringLiteral("PNG Image (*.png)")};
            break;
        }
    };
    step.run = [eRoad](StepActions&) {
        switch (eRoad) {
        case FileMenuRoad::Save: runMenuSlot("save"); break;
        case FileMenuRoad::SaveAs: runMenuSlot("saveAs"); break;
        case FileMenuRoad::ExportDicom: runMenuSlot("exportDcm"); break;
        case FileMenuRoad::OverlayDicom: runMenuSlot("overlayDcm"); break;
        case FileMenuRoad::ExportImage: runMenuSlot("exportGraphics"); break;
        }
    };
    step.window = [strName](StepActions&) -> QWidget* { return StepActions::sequenceWindowNamed(strName); };
    step.ownFile = [strName](StepActions& t) { return t.samples() + QLatin1Char('/') + strName + QStringLiteral("/SequenceInfo.txt"); };
    if (eRoad == FileMenuRoad::ExportDicom || eRoad == FileMenuRoad::OverlayDicom || eRoad == FileMenuRoad::SaveAs) {
        // Stopped, the files written so far stay in the folder the user chose.
        step.keptWhenStopped = [](const QString& strResult, const QString& strAlone) {
            const QStringList lstAlone = strAlone.split(QLatin1Char(','));
            for (const QString& strFile : strResult.split(QLatin1Char(',')))
                if (!lstAlone.contains(strFile))
                    return false;
            return true;
        };
    }
    step.result = [eRoad, strName](StepActions& t) {
        if (eRoad == FileMenuRoad::Save) {
            CHXSSequenceDataset* pSequence = StepActions::sequenceNamed(strName);
            return pSequence && !pSequence->isModified() ? QStringLiteral("saved") : QString();
        }
        return StepActions::filesBelow(t.m_oValues.value(QStringLiteral("target")), false);
    };
    if (eRoad == FileMenuRoad::Save)
        step.savesInto = [strName](StepActions& t) { return t.samples() + QLatin1Char('/') + strName; };
    return step;
}

/// The ROI tools palette's circle menu, Auto All, over a sequence of four acquisitions in its
/// window: the automatic ROIs are made member by member, with the events served between them.
Step autoRois()
{
    Step step;
    step.pszName = "AutoRois";
    step.prepare = [](StepActions& t) { openSequenceForFileMenu(t, QStringLiteral("AutoRois")); };
    step.run = [](StepActions&) {
        CHXSROIToolsMain* pTools = getApp()->getToolPalette()->getROIToolPalette();
        ASSERT_NE(pTools, nullptr);
        for (QAction* pAction : pTools->circleMenu()->actions())
            if (pAction->text() == QLatin1String("Auto All"))
                pAction->trigger();
    };
    step.window = [](StepActions&) -> QWidget* { return StepActions::sequenceWindowNamed(QStringLiteral("AutoRois")); };
    step.ownFile = [](StepActions& t) { return t.samples() + QStringLiteral("/AutoRois/SequenceInfo.txt"); };
    step.result = [](StepActions&) {
        CHXSSequenceDataset* pSequence = StepActions::sequenceNamed(QStringLiteral("AutoRois"));
        if (!pSequence || !StepActions::sequenceWindowNamed(QStringLiteral("AutoRois")))
            return QString();
        QStringList lstCounts;
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            lstCounts << QString::number(pDataset && pDataset->roiManager() ? pDataset->roiManager()->getROIObjectList().size() : -1);
        return QStringLiteral("ROIs %1").arg(lstCounts.join(QLatin1Char(' ')));
    };
    return step;
}

/// The ROI tools palette's circle menu, "5", over an acquisition in its image window: the five
/// measurement ROIs are made one by one, each drawn before the next.
Step roiTools()
{
    Step step;
    step.pszName = "RoiTools";
    static const QString kClick = QStringLiteral("ROITOOLS00000000001");
    step.prepare = [](StepActions& t) {
        const QString strRecord = t.samples() + QLatin1Char('/') + kClick + QStringLiteral("/ClickInfo.txt");
        if (!QFileInfo::exists(strRecord)) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = kClick;
            spec.nSize = 64;
            ASSERT_FALSE(hxacqgen::writeAcquisition(t.samples(), spec).isEmpty());
        }
        t.openAndActivate(strRecord, &StepActions::imageWindowNamed, kClick);
    };
    step.run = [](StepActions&) {
        CHXSROIToolsMain* pTools = getApp()->getToolPalette()->getROIToolPalette();
        ASSERT_NE(pTools, nullptr);
        bool bChosen = false;
        for (QAction* pAction : pTools->circleMenu()->actions()) {
            if (pAction->text() == QLatin1String("5")) {
                bChosen = true;
                pAction->trigger();
            }
        }
        EXPECT_TRUE(bChosen) << "the circle menu has no item 5";
    };
    step.window = [](StepActions&) -> QWidget* { return StepActions::imageWindowOf(kClick); };
    step.ownFile = [](StepActions& t) { return t.samples() + QLatin1Char('/') + kClick + QStringLiteral("/ClickInfo.txt"); };
    step.pszHolder = "the making of the new ROIs";
    step.result = [](StepActions&) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(kClick);
        if (!pDataset || !StepActions::imageWindowOf(kClick) || !pDataset->roiManager())
            return QString();
        QStringList lstNames;
        for (CROIBase* pROI : pDataset->roiManager()->getROIObjectList())
            lstNames << (pROI ? pROI->getROIName() : QStringLiteral("?"));
        return QStringLiteral("ROIs %1").arg(lstNames.join(QLatin1Char(',')));
    };
    return step;
}

/// The ROI Measurements window's kinetic page over a kinetic acquisition of 12 frames with one
/// measurement ROI, "All Frames" chosen, Refresh: every frame is measured under the status bar's
/// progress, with the events served between the frames.
Step kineticMeasurement()
{
    Step step;
    step.pszName = "KineticMeasurement";
    static const QString kClick = QStringLiteral("KINMEA0000000001");
    step.prepare = [](StepActions& t) {
        openKinetic(t, kClick, 12);
        if (::testing::Test::HasFatalFailure())
            return;
        CHXSDataset* pDataset = CHXSDataset::getDataset(kClick);
        ASSERT_TRUE(pDataset && pDataset->roiManager());
        // The window as the ROI tools' Measure opens it, then one circle of the ROI tools' circle
        // menu, not measured yet over the frames; the window's kinetic page, every frame chosen.
        CHXSROIToolsMain* pTools = getApp()->getToolPalette()->getROIToolPalette();
        ASSERT_NE(pTools, nullptr);
        pTools->btnRoiMeasReleased();
        for (QAction* pAction : pTools->circleMenu()->actions())
            if (pAction->text() == QLatin1String("1"))
                pAction->trigger();
        ASSERT_TRUE(pDataset->hasROIData()) << "no circle was drawn";
        CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd();
        ASSERT_NE(pWindow, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
        pWindow->m_pTabWidget->setCurrentWidget(pWindow->m_pKineticROIMeas);
        ASSERT_EQ(pWindow->m_pKineticClickNoCB->currentText(), kClick);
        ASSERT_FALSE(pWindow->m_pKineticROINameCB->currentText().isEmpty());
        pWindow->m_pMeasureKinFrameComboBox->setCurrentIndex(1);
        ASSERT_EQ(pWindow->m_pMeasureKinFrameComboBox->currentText(), QStringLiteral("All Frames"));
    };
    step.run = [](StepActions&) { getApp()->getMeasurementsWnd()->m_pRefreshKineticDisplay->click(); };
    step.window = [](StepActions&) -> QWidget* { return StepActions::imageWindowOf(kClick); };
    step.ownFile = [](StepActions& t) { return t.samples() + QLatin1Char('/') + kClick + QStringLiteral(".dcm"); };
    step.pszHolder = "the kinetic measurement";
    step.result = [](StepActions&) {
        // The kinetic records of the acquisition in the program's store, frame by frame.
        CRoiMeasurementManager* pStore = CRoiMeasurementManager::getRoiMeasurementManager();
        if (!pStore || !StepActions::imageWindowOf(kClick))
            return QString();
        const QList<CRoiMeasurementInfo*> lstRecords = pStore->getKineticRoiMeasInfoList();
        QStringList lstFrames;
        for (CMeasurementInfoForDisplay* pRow : pStore->getKineticMeasurementInfoListForDisplay()) {
            if (!pRow || pRow->m_strClickNumber != kClick)
                continue;
            const int nIndex = pRow->m_iRoiMeasurementListIndex;
            const double dTotal = nIndex >= 0 && nIndex < lstRecords.size() && lstRecords.at(nIndex)
                ? lstRecords.at(nIndex)->m_sStats.dTotal : -1.0;
            lstFrames << QStringLiteral("%1 %2:%3").arg(pRow->m_strROIName).arg(pRow->m_nFrameNumber).arg(dTotal, 0, 'g', 6);
        }
        lstFrames.sort();
        return QStringLiteral("records %1: %2").arg(lstFrames.size()).arg(lstFrames.join(QLatin1Char(',')));
    };
    // The page's own choice of frames.
    step.wheelTarget = [](StepActions&) -> QWidget* { return getApp()->getMeasurementsWnd()->m_pMeasureKinFrameComboBox; };
    return step;
}

/// The analysis palette \a strPalette, shown in the tool palette.
QWidget* showPalette(const QString& strPalette)
{
    QWidget* pPalette = StepActions::paletteNamedForSteps(strPalette);
    CHXSToolPalette* pTools = getApp()->getToolPalette();
    if (!pPalette || !pTools)
        return nullptr;
    if (!pTools->isVisible())
        pTools->show();
    if (!QTest::qWaitForWindowExposed(pTools, 10000))
        return nullptr;
    pTools->expandPalette(pPalette);
    return apptest::waitFor([pPalette] { return pPalette->isVisible(); }, 10000) ? pPalette : nullptr;
}

/// The rows of the result list \a pszList of \a pPalette, each its texts; empty when it has none.
QString resultRows(QWidget* pPalette, const char* pszList)
{
    auto* pList = pPalette ? pPalette->findChild<QTreeWidget*>(QLatin1String(pszList)) : nullptr;
    QStringList lstRows;
    for (int i = 0; pList && i < pList->topLevelItemCount(); ++i) {
        QStringList lstTexts;
        for (int c = 0; c < pList->columnCount(); ++c)
            lstTexts << pList->topLevelItem(i)->text(c);
        lstRows << lstTexts.join(QLatin1Char('='));
    }
    return lstRows.join(QLatin1Char(';'));
}

/// The subject's surface "surface.xmh" of a generated tomography sequence, as File > Import >
/// 3D Surface reads it (with the views' matrices).
void importSurface(CHXSSequenceDataset* pSequence)
{
    const QString strPath = pSequence->getSequenceInfoPath() + QStringLiteral("surface.xmh");
    C3DMesh oSurface(QStringLiteral("3DMesh"));
    ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strPath).constData())) << strPath.toStdString();
    pSequence->update3DMesh(oSurface);
    pSequence->loadRegistrationMatrices(strPath);
    ASSERT_TRUE(pSequence->get3DMesh() && pSequence->get3DMesh()->isValid());
}

/// The luminescence tomography palette ("BTOM 3D Reconstruction") or the fluorescence one ("QTOM
/// 3D Reconstruction", NTF Efficiency) over a small generated tomography sequence whose surface
/// was imported: Reconstruct runs the solver on a worker while the palette waits for it, serving
/// the events.
enum class TomographyRoad { Luminescence, Fluorescence };

Step tomography(const char* pszName, TomographyRoad eRoad)
{
    Step step;
    step.pszName = pszName;
    const bool bFluo = eRoad == TomographyRoad::Fluorescence;
    const QString strPalette = bFluo ? QStringLiteral("QTOM 3D Reconstruction") : QStringLiteral("BTOM 3D Reconstruction");
    const char* pszList = bFluo ? "m_pQTOMResultsLV" : "m_pBTOMResultsLV";
    const QString strName = bFluo ? QStringLiteral("Fluo_SEQ") : QStringLiteral("Lum_SEQ");
    step.lstPlugins = QStringList(bFluo ? QStringLiteral("libhxfluopalette.so") : QStringLiteral("libhxlumpalette.so"));
    step.bProgramData = true;
    step.prepare = [bFluo, strName, strPalette](StepActions& t) {
        QString strFolder = t.samples() + QLatin1Char('/') + strName;
        if (!QFileInfo::exists(strFolder + QStringLiteral("/SequenceInfo.txt"))) {
            if (bFluo) {
                hxacqgen::FluorescenceTomographySpec spec;
                spec.nSize = 16;
                strFolder = hxacqgen::writeFluorescenceTomography(t.samples(), strName, spec);
            } else {
                hxacqgen::TomographySpec spec;
                spec.nSize = 40;
                spec.strClickPrefix = hxacqgen::sequenceClickPrefix(QStringLiteral("TOM"), strName);
                strFolder = hxacqgen::writeTomographySequence(t.samples(), strName, spec);
            }
        }
        ASSERT_FALSE(strFolder.isEmpty());
        CHXSSequenceDataset* pSequence = t.openRecord(strFolder);
        ASSERT_NE(pSequence, nullptr);
        t.m_oValues[QStringLiteral("sequence")] = pSequence->getSequenceName();
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        ASSERT_NE(pWindow, nullptr);
        getApp()->getWorkSpace()->showWindow(pWindow, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
        StepActions::activate(pWindow);
        importSurface(pSequence);
        if (::testing::Test::HasFatalFailure())
            return;
        QWidget* pPalette = showPalette(strPalette);
        ASSERT_NE(pPalette, nullptr) << "the palette is not shown";
        auto* pTabs = pPalette->findChild<QTabWidget*>(bFluo ? QStringLiteral("QTOMTabWidget") : QStringLiteral("SLABTOMTabWidget"));
        ASSERT_NE(pTabs, nullptr);
        pTabs->setCurrentIndex(0);
        if (bFluo) {
            auto* pType = pPalette->findChild<QComboBox*>(QStringLiteral("m_pImageTypecbBox"));
            ASSERT_NE(pType, nullptr);
            // "NTF Efficiency"
            pType->setCurrentIndex(1);
        }
    };
    step.run = [strPalette](StepActions&) {
        ASSERT_TRUE(QMetaObject::invokeMethod(StepActions::paletteNamedForSteps(strPalette), "onClickRun"));
    };
    step.window = [](StepActions& t) -> QWidget* {
        return StepActions::sequenceWindowNamed(t.m_oValues.value(QStringLiteral("sequence")));
    };
    step.ownFile = [strName](StepActions& t) { return t.samples() + QLatin1Char('/') + strName + QStringLiteral("/SequenceInfo.txt"); };
    step.result = [strPalette, pszList](StepActions& t) {
        if (!StepActions::sequenceWindowNamed(t.m_oValues.value(QStringLiteral("sequence"))))
            return QString();
        return resultRows(StepActions::paletteNamedForSteps(strPalette), pszList);
    };
    // The palette's reconstruction method, on its Analyze page.
    step.wheelTarget = [strPalette, bFluo](StepActions&) -> QWidget* {
        QWidget* pPalette = StepActions::paletteNamedForSteps(strPalette);
        return pPalette ? pPalette->findChild<QComboBox*>(bFluo ? QStringLiteral("m_QTOMmethod") : QStringLiteral("m_BTOMmethod"))
                        : nullptr;
    };
    step.dropTarget = [strPalette](StepActions&) -> QWidget* { return StepActions::paletteNamedForSteps(strPalette); };
    return step;
}

/// The spectral unmixing palette ("Spectral Unmixing and Vyre") over a small generated spectral
/// sequence of eight filters: the Library method, Start Unmixing, the library of the sequence's
/// own spectra chosen in the library window that comes up, all its spectra, Load; the unmixing
/// runs on a worker while the palette waits for it.
Step unmixing()
{
    Step step;
    step.pszName = "Unmixing";
    static const QString kPalette = QStringLiteral("Spectral Unmixing and Vyre");
    step.lstPlugins = QStringList(QStringLiteral("libhxunmixing.so"));
    step.bProgramData = true;
    // The palette waits for its worker in an event loop of its own.
    step.bOwnLoop = true;
    step.ownLoopWhile = [](StepActions&) { return CHXProcess::isProcessInProgress(HXS_LONGPROCESS_SPECTRAL_PCA); };
    step.prepare = [](StepActions& t) {
        QString strFolder = t.samples() + QStringLiteral("/Unmix");
        if (!QFileInfo::exists(strFolder + QStringLiteral("/SequenceInfo.txt"))) {
            hxacqgen::SpectralSpec spec;
            spec.strName = QStringLiteral("Unmix");
            spec.nSize = 480;
            spec.nChannels = 8;
            spec.strTruthFolder = t.scratch() + QStringLiteral("/truth");
            spec.strLibraryFolder = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("Spum");
            strFolder = hxacqgen::writeSpectralSequence(t.samples(), spec);
        }
        ASSERT_FALSE(strFolder.isEmpty());
        CHXSSequenceDataset* pSequence = t.openRecord(strFolder);
        ASSERT_NE(pSequence, nullptr);
        t.m_oValues[QStringLiteral("sequence")] = pSequence->getSequenceName();
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        ASSERT_NE(pWindow, nullptr);
        getApp()->getWorkSpace()->showWindow(pWindow, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
        StepActions::activate(pWindow);
        QWidget* pPalette = showPalette(kPalette);
        ASSERT_NE(pPalette, nullptr) << "the palette is not shown";
        auto* pMethods = pPalette->findChild<QComboBox*>(QStringLiteral("m_pUnmixingMethodsCMB"));
        ASSERT_NE(pMethods, nullptr);
        ASSERT_GE(pMethods->findText(QStringLiteral("Library")), 0);
        pMethods->setCurrentIndex(pMethods->findText(QStringLiteral("Library")));
    };
    step.run = [](StepActions& t) {
        // The library window is answered as the user answers it: the library clicked in its list,
        // then Load once it is enabled.
        const QString strLibrary = t.m_oValues.value(QStringLiteral("sequence")) + QStringLiteral("-truth");
        QTimer oLibrary;
        bool bChosen = false;
        QObject::connect(&oLibrary, &QTimer::timeout, [&] {
            QWidget* pWindow = QApplication::activeModalWidget();
            auto* pList = pWindow ? pWindow->findChild<QListWidget*>(QStringLiteral("m_pSpumLibraryList")) : nullptr;
            auto* pLoad = pWindow ? pWindow->findChild<QAbstractButton*>(QStringLiteral("m_pNextBtn")) : nullptr;
            if (!pList || !pLoad)
                return;
            if (!bChosen) {
                const QList<QListWidgetItem*> lstItems = pList->findItems(strLibrary, Qt::MatchExactly);
                if (lstItems.isEmpty())
                    return;
                pList->scrollToItem(lstItems.first());
                QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  pList->visualItemRect(lstItems.first()).center());
                bChosen = true;
            } else if (pLoad->isEnabled()) {
                oLibrary.stop();
                pLoad->click();
            }
        });
        oLibrary.start(20);
        ASSERT_TRUE(QMetaObject::invokeMethod(StepActions::paletteNamedForSteps(kPalette), "onClickUnmixSpectra"));
        EXPECT_TRUE(bChosen) << "no library window listed " << strLibrary.toStdString();
    };
    step.window = [](StepActions& t) -> QWidget* {
        return StepActions::sequenceWindowNamed(t.m_oValues.value(QStringLiteral("sequence")));
    };
    step.ownFile = [](StepActions& t) { return t.samples() + QStringLiteral("/Unmix/SequenceInfo.txt"); };
    step.result = [](StepActions& t) {
        if (!StepActions::sequenceWindowNamed(t.m_oValues.value(QStringLiteral("sequence"))))
            return QString();
        return resultRows(StepActions::paletteNamedForSteps(kPalette), "m_pSPUnResultsLV");
    };
    step.wheelTarget = [](StepActions&) -> QWidget* {
        QWidget* pPalette = StepActions::paletteNamedForSteps(kPalette);
        return pPalette ? pPalette->findChild<QComboBox*>(QStringLiteral("m_pUnmixingMethodsCMB")) : nullptr;
    };
    step.dropTarget = [](StepActions&) -> QWidget* { return StepActions::paletteNamedForSteps(kPalette); };
    return step;
}

/// File > Browse of a folder of 240 acquisitions: the scan runs on the browse thread while the
/// dialog waits for it in an event loop of its own, listing the rows as they come.
Step browseScan()
{
    Step step;
    step.pszName = "BrowseScan";
    step.bOwnLoop = true;
    // Every turn of the browser's own loop, which waits for the scan's thread: from the first,
    // before the scan's first row, to the last, after its last row, whether or not the scan's rows
    // hold closing back then (the command returns once the loop has ended).
    // Closed while it scans, the browser hides with its rows, and the scan's rows are nowhere to
    // see; closing it frees nothing.
    step.lstStoppedBy = {Action::WmClose, Action::CloseSequence, Action::ProgramClose};
    step.prepare = [](StepActions& t) {
        const QString strRoot = t.samples() + QStringLiteral("/browsed");
        if (!QFileInfo::exists(strRoot)) {
            for (int n = 0; n < 240; ++n) {
                hxacqgen::AcquisitionSpec spec;
                spec.strClickNumber = QStringLiteral("BRW2025030314%1").arg(n, 4, 10, QLatin1Char('0'));
                spec.nSize = 8;
                ASSERT_FALSE(hxacqgen::writeAcquisition(strRoot + QStringLiteral("/G%1").arg(n / 40), spec).isEmpty());
            }
        }
        CHXSBrowseDlgBase::setFolderChooser([strRoot](QWidget*, const QString&, const QString&) { return strRoot; });
        getApp()->getBrowseDialog()->hide();
    };
    step.run = [](StepActions&) {
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        // The command waits for its scan in a loop of its own and returns once it has ended.
        runMenuSlot("browse");
        EXPECT_FALSE(pDialog->isBrowsing()) << "the scan had not ended";
    };
    step.window = [](StepActions&) -> QWidget* {
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        return pDialog && pDialog->isVisible() ? pDialog : nullptr;
    };
    step.result = [](StepActions&) {
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        if (!pDialog || !pDialog->isVisible())
            return QString();
        int nRows = 0;
        std::function<void(const QModelIndex&)> count = [&](const QModelIndex& oParent) {
            for (int i = 0; i < pDialog->browseListModel()->rowCount(oParent); ++i) {
                ++nRows;
                count(pDialog->browseListModel()->index(i, 0, oParent));
            }
        };
        count(QModelIndex());
        return QStringLiteral("rows %1").arg(nRows);
    };
    return step;
}

const std::vector<Step>& steps()
{
    static const std::vector<Step> s = {sequenceLoad(),
                                        volumeStep("VolumeRun", VolumeRoad::Run),
                                        volumeStep("VolumeOperation", VolumeRoad::SingleOperation),
                                        volumeStep("SurfaceGeneration", VolumeRoad::SurfaceGeneration),
                                        volumeStep("ProcessSmoothing", VolumeRoad::Smoothing),
                                        kineticExtraction(),
                                        movieExport(),
                                        fileMenuStep("Save", FileMenuRoad::Save),
                                        fileMenuStep("SaveAs", FileMenuRoad::SaveAs),
                                        fileMenuStep("ExportDicom", FileMenuRoad::ExportDicom),
                                        fileMenuStep("OverlayDicom", FileMenuRoad::OverlayDicom),
                                        fileMenuStep("ExportImage", FileMenuRoad::ExportImage),
                                        autoRois(),
                                        roiTools(),
                                        browseScan(),
                                        kineticMeasurement(),
                                        tomography("LumTomography", TomographyRoad::Luminescence),
                                        tomography("FluoTomography", TomographyRoad::Fluorescence),
                                        unmixing()};
    return s;
}

void StepActions::runCell(const Step& step, Action eAction, Turn eTurn)
{
    openOther();
    if (HasFatalFailure())
        return;

    // The unhindered run: its turns and its result.
    step.prepare(*this);
    if (HasFatalFailure())
        return;
    // An action at the load of the step's result counts the turns of that load only.
    const bool bLoadTurn = eTurn == Turn::LoadFirst || eTurn == Turn::LoadLast;
    ASSERT_TRUE(!bLoadTurn || step.inLoad) << "the step loads no result of its own";
    const auto inPhase = [&] { return !bLoadTurn || step.inLoad(*this); };
    Turns oCount;
    int nEvery = 0;
    const auto counting = [&] {
        ++nEvery;
        if (!inPhase())
            return;
        ++oCount.nAll;
    };
    hxtoolkit::setEventTurnHook([&counting] { counting(); });
    {
        QTimer oLoopTurns;
        if (step.bOwnLoop) {
            QObject::connect(&oLoopTurns, &QTimer::timeout, [&] {
                if (!step.ownLoopWhile || step.ownLoopWhile(*this))
                    counting();
            });
            oLoopTurns.start(0);
        }
        step.run(*this);
    }
    hxtoolkit::setEventTurnHook({});
    expectStepEndedCleanly();
    const QString strExpected = step.result(*this);
    ASSERT_FALSE(strExpected.isEmpty()) << "the step gave nothing when left alone";
    ASSERT_GT(nEvery, 0) << "the step serves no events";

    // Back to before the step: every window closed without a save, the other one opened again.
    apptest::closeAllDataWindows();
    openOther();
    if (HasFatalFailure())
        return;
    m_lstBoxes.clear();

    const int nCounted = oCount.nAll;
    if (nCounted == 0 && bLoadTurn)
        GTEST_SKIP() << "no turn of the load serves events";
    ASSERT_GT(nCounted, 0) << "the step serves no events";
    // The later turn lies a third of the way through, and is never the first: a step's turns vary
    // from run to run (its waits for a worker serve events for a time, not a count), by up to a
    // half on a busy machine. A step that serves two or three turns has its later turn at the second.
    const bool bLaterTurn = eTurn == Turn::Later || eTurn == Turn::LoadLast;
    if (bLaterTurn && nCounted < 2)
        GTEST_SKIP() << "the step serves " << nCounted << " such turn: it has no later one";
    const int nFirstTurn = bLaterTurn ? 2 : 1;
    int nTurn = 1;
    if (eTurn == Turn::Later)
        nTurn = std::max(nFirstTurn, (nCounted + 2) / 3);
    else if (eTurn == Turn::LoadLast)
        nTurn = nCounted;

    // The second run, the action at the chosen turn (counted among the turns at which it is taken:
    // for the user's input, those that serve it). A run that ended before that turn is run again
    // with the action at the middle of the turns it served (for a later turn, never the first). An
    // action that did not reach its target (gone, hidden, behind a box, dropped or refused by the
    // program) is tried again at a later turn of the same run at which it may reach it, a few times.
    QString strBefore;
    QString strSaved;
    QMap<QString, QByteArray> digests;
    QString strOtherBefore;
    QRect oOtherGeometry;
    const auto unsaved = [this, &strSaved] {
        QMap<QString, QByteArray> oDigests = hxtest::folderDigests(samples());
        for (const QString& strPath : oDigests.keys())
            if (!strSaved.isEmpty() && strPath.startsWith(strSaved))
                oDigests.remove(strPath);
        return oDigests;
    };
    constexpr int kTries = 5;
    bool bTaken = false;
    Reach oReach;
    int nTries = 0;
    int nTurnTaken = 0;
    int nLastTurns = 0;
    QString strAtEnd;
    bool bWindowAtEnd = false;
    int nMenuShowsAtEnd = 0;
    int nMenuShowsAfter = 0;
    // A later turn needs a run that serves two turns at least: a step whose turns vary widely (a
    // wait for a worker, which may end within one turn) is given a few more runs for it.
    const int nAttempts = bLaterTurn ? 5 : 3;
    // The activity log, read for the reasons the program gives for what it refused.
    m_pLog = std::make_unique<apptest::LogCapture>();
    for (int nAttempt = 0; nAttempt < nAttempts && !bTaken; ++nAttempt) {
        if (nAttempt > 0) {
            apptest::closeAllDataWindows();
            openOther();
            if (HasFatalFailure())
                return;
            m_lstBoxes.clear();
        }
        step.prepare(*this);
        if (HasFatalFailure())
            return;
        m_strOpenAnswer.clear();
        m_nWheelTurns = 0;
        m_nMenuShows = 0;
        // The browser's Load needs the browser over the samples, with the step's data listed.
        if ((eAction == Action::BrowserLoad || eAction == Action::DoubleClickLoad) && step.ownFile) {
            browseSamples();
            if (HasFatalFailure())
                return;
        }
        // What the step's window shows before it runs: a step stopped by a close shows no result.
        strBefore = step.result(*this);
        ASSERT_NE(strBefore, strExpected) << "the step gives what was there before it ran";
        strSaved = step.savesInto ? QDir(samples()).relativeFilePath(step.savesInto(*this)) + QLatin1Char('/') : QString();
        digests = unsaved();
        strOtherBefore = otherState();
        oOtherGeometry = m_pOther->geometry();

        int nTurns = 0;
        // The turns the action itself serves (a key's delivery, a load) are not the step's.
        bool bActing = false;
        const auto turn = [&, eAction](bool bServesInput) {
            if (bActing || oReach.reached() || !inPhase())
                return;
            m_bTurnServesInput = bServesInput;
            ++nTurns;
            if (nTurns < nTurn)
                return;
            if (bTaken && (nTries >= kTries || !mayReachNow(step, eAction, oReach)))
                return;
            bTaken = true;
            ++nTries;
            nTurnTaken = nTurns;
            bActing = true;
            m_pWindowAtAct = step.window(*this);
            oReach = act(step, eAction);
            bActing = false;
        };
        hxtoolkit::setEventTurnHook([&turn] { turn(hxtoolkit::turnServesUserInput()); });
        {
            QTimer oLoopTurns;
            if (step.bOwnLoop) {
                QObject::connect(&oLoopTurns, &QTimer::timeout, [&] {
                    if (!step.ownLoopWhile || step.ownLoopWhile(*this))
                        turn(true);
                });
                oLoopTurns.start(0);
            }
            step.run(*this);
        }
        hxtoolkit::setEventTurnHook({});
        // What the step gave as it ended, before the program takes what the user gives afterwards.
        strAtEnd = step.result(*this);
        bWindowAtEnd = step.window(*this) != nullptr;
        nMenuShowsAtEnd = m_nMenuShows;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QApplication::processEvents();
        nMenuShowsAfter = m_nMenuShows;
        if (m_pClickedMenu && m_pClickedMenu->isVisible())
            m_pClickedMenu->hide();
        nLastTurns = nTurns;
        if (!bTaken)
            nTurn = std::max(nFirstTurn, (nTurns + 1) / 2);
    }
    QObject::disconnect(m_oWheelTurns);
    QObject::disconnect(m_oMenuShows);
    if (!bTaken && bLaterTurn && nLastTurns < 2)
        GTEST_SKIP() << "the step served " << nLastTurns << " such turn in its last run, " << nCounted
                     << " in its unhindered one: that run had no later one";
    EXPECT_TRUE(bTaken) << "the step ended before its turn " << nTurn << " of " << nCounted;

    expectStepEndedCleanly();
    const QString strResult = step.result(*this);
    // The step's own windows closed after it made its product (the file it wrote stays where the
    // user asked for it): what a Close All or an Exit that came once the new window was up leaves.
    const bool bProductLeft = step.resultClosed && strAtEnd == step.resultClosed(strExpected);
    const bool bNowhere = strAtEnd.isEmpty() || strAtEnd == strBefore;
    const bool bStoppedByRule =
        std::find(step.lstStoppedBy.begin(), step.lstStoppedBy.end(), eAction) != step.lstStoppedBy.end();
    const bool bKeptPart = step.keptWhenStopped && !bNowhere && step.keptWhenStopped(strAtEnd, strExpected);
    // For the table of outcomes: whether the action reached its target, and at which try.
    const std::string strReach = oReach.reached()
        ? "reached: " + oReach.strWhy.toStdString() + (nTries > 1 ? ", at try " + std::to_string(nTries) : std::string())
        : "not reached (" + std::string(oReach.eHow == Reach::Dropped ? "dropped" : oReach.eHow == Reach::Refused ? "refused" : "unreachable")
            + "): " + oReach.strWhy.toStdString() + ", " + std::to_string(nTries) + " tr" + (nTries == 1 ? "y" : "ies");
    std::cout << "[ CELL     ] " << step.pszName << " " << actionName(eAction) << " at turn " << nTurnTaken << " of "
              << nCounted << (bLoadTurn ? " of the load" : "") << " (" << nEvery << " in all, " << strReach << "): "
              << (bNowhere                     ? std::string("stopped, result nowhere")
                  : strAtEnd == strExpected    ? std::string("ended as alone")
                  : bProductLeft               ? std::string("ended, its new window closed")
                  : bKeptPart                  ? std::string("stopped, the part made so far kept")
                                               : "other result: " + strAtEnd.toStdString())
              << (strAtEnd == strExpected && strResult != strAtEnd ? ", then closed" : "") << std::endl;
    // Each action gives what the program's rule gives for it: a close or a reload is refused or
    // taken once the step has ended, so the step ends as alone; only the actions the step names
    // stop it; the close of its progress box stops it, with the part its rule keeps, or lets it end.
    if (eAction == Action::CloseProgress) {
        EXPECT_TRUE(strAtEnd == strExpected || bNowhere || bKeptPart)
            << "the progress box's close left neither the step's result, nor nothing, nor what it keeps: "
            << strAtEnd.toStdString();
    } else if (bStoppedByRule) {
        EXPECT_TRUE(strAtEnd == strExpected || bNowhere) << "other result: " << strAtEnd.toStdString();
    } else if (bProductLeft) {
        EXPECT_TRUE(closesStepWindow(eAction)) << "the window the step opened is gone, though nothing closed it";
    } else {
        EXPECT_EQ(strAtEnd, strExpected) << "the step did not end as it ends when left alone";
        if (!(bLoadTurn && step.bWindowFreeInLoad && closesStepWindow(eAction))) {
            EXPECT_TRUE(bWindowAtEnd) << "the step's window was gone when it ended";
        }
    }
    // Afterwards the window is there, unless the action closed it once the step had ended.
    if (!closesStepWindow(eAction) && !bStoppedByRule && eAction != Action::CloseProgress && !bProductLeft) {
        EXPECT_EQ(strResult, strAtEnd) << "the step's result changed once it had ended";
    }
    if (eAction == Action::Wheel) {
        EXPECT_EQ(m_nWheelTurns, 0) << "the box under the notch turned";
        if (m_pWheelTarget) {
            EXPECT_EQ(boxState(m_pWheelTarget), m_strWheelBefore) << "the box under the notch changed";
        }
    }
    if (!closesOtherWindow(eAction)) {
        EXPECT_EQ(otherState(), strOtherBefore) << "the other window changed";
        if (m_pOther) {
            EXPECT_EQ(m_pOther->geometry(), oOtherGeometry) << "the other window moved";
        }
    }
    // A close asks about unsaved work as it would (answered No), a reload whether to read the data
    // again; nothing else brings a box.
    if (!closesStepWindow(eAction) && !closesOtherWindow(eAction)) {
        for (const QString& strBox : m_lstBoxes)
            if (!strBox.startsWith(QLatin1String("Current rendering speed")))
                ADD_FAILURE() << "a box came up: " << strBox.toStdString();
    }
    // Nothing the user gave while the step held the input is carried out, then or once it has
    // ended: the click opens no menu. One given while the step served the input opens the menu,
    // at that turn or, given as the step's wait for its thread ended, at the program's next look.
    if (eAction == Action::MenuClickThroughX && (oReach.reached() || oReach.eHow == Reach::Dropped)) {
        if (m_bMenuClickDropped) {
            EXPECT_EQ(nMenuShowsAtEnd, 0) << "the click given while the step held the input opened the menu";
            EXPECT_EQ(nMenuShowsAfter, nMenuShowsAtEnd) << "the click given while the step held the input was carried out after it";
        }
        // A click given while the step served the input opens the menu, unless the program read it
        // only at a later turn of the step that held the input (a scan's rebuild of its list).
        std::cout << "[ CELL     ] the File menu came up " << nMenuShowsAtEnd << " time(s) during the step, "
                  << nMenuShowsAfter - nMenuShowsAtEnd << " after it" << std::endl;
    }
    if (oReach.eHow == Reach::Dropped && !closesOtherWindow(eAction)) {
        EXPECT_TRUE(!bWindowAtEnd || step.window(*this) != nullptr) << "the dropped input closed the window after the step";
        EXPECT_EQ(strResult, strAtEnd) << "the dropped input changed the step's result after it";
    }
    // A reload the step kept from closing its window says why in the activity log, naming the
    // step, where the boxes of File > Open and the browser send the user.
    if (reloads(eAction)) {
        const bool bAsked = std::any_of(m_lstBoxes.begin(), m_lstBoxes.end(), [](const QString& strBox) {
            return strBox.contains(QLatin1String("Do you want to reload its contents?"));
        });
        QStringList lstRefused;
        for (const QString& strLine : m_pLog->messages(QStringLiteral("Warning")))
            if (strLine.contains(QLatin1String(" is not reloaded")))
                lstRefused << strLine;
        // Refused: asked and answered Yes, and the window the step had then is still its window.
        if (bAsked && m_pWindowAtAct && step.window(*this) == m_pWindowAtAct.data()) {
            EXPECT_FALSE(lstRefused.isEmpty()) << "the refused reload left no line in the log";
        }
        for (const QString& strLine : qAsConst(lstRefused)) {
            EXPECT_FALSE(strLine.contains(QLatin1String("while another step works"))) << strLine.toStdString();
            if (!bLoadTurn && step.pszHolder) {
                EXPECT_TRUE(strLine.contains(QStringLiteral(" is not reloaded while %1 works: load it again once it has ended.")
                                                 .arg(QLatin1String(step.pszHolder))))
                    << strLine.toStdString();
            }
        }
    }
    if (eAction == Action::BrowserLoad || eAction == Action::DoubleClickLoad)
        getApp()->getBrowseDialog()->hide();

    // Whatever is left closes without a save (the user saved nothing): no file changed.
    apptest::closeAllDataWindows();
    EXPECT_EQ(hxtest::changedFiles(digests, unsaved()), std::string())
        << "files of the samples changed";
}

TEST_P(StepActions, Action_AtTurn_StepEndsOrStopsCleanly)
{
    const Step& step = steps().at(size_t(std::get<0>(GetParam())));
    const Action eAction = std::get<1>(GetParam());
    runCell(step, eAction, std::get<2>(GetParam()));
}

std::vector<int> stepIndexes()
{
    std::vector<int> lst;
    for (size_t i = 0; i < steps().size(); ++i)
        lst.push_back(int(i));
    return lst;
}

/// The steps that load a result they made, for the turns of that load.
std::vector<int> loadingStepIndexes()
{
    std::vector<int> lst;
    for (size_t i = 0; i < steps().size(); ++i)
        if (steps()[i].inLoad)
            lst.push_back(int(i));
    return lst;
}

const auto kActions = ::testing::Values(Action::CloseStepWindow, Action::CloseOtherWindow, Action::CloseSequence,
                                        Action::CloseAll, Action::Exit, Action::ActivateOther, Action::Wheel,
                                        Action::Drop, Action::WmClose, Action::WmMove, Action::WmResize,
                                        Action::CloseProgress, Action::Reload, Action::BrowserLoad,
                                        Action::ProgramReload, Action::ProgramClose, Action::ProgramCloseAll,
                                        Action::DoubleClickLoad, Action::MenuClickThroughX);

std::string cellName(const ::testing::TestParamInfo<std::tuple<int, Action, Turn>>& info)
{
    return std::string(steps().at(size_t(std::get<0>(info.param))).pszName) + "_" + actionName(std::get<1>(info.param))
        + "_" + turnName(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Steps, StepActions,
                         ::testing::Combine(::testing::ValuesIn(stepIndexes()), kActions,
                                            ::testing::Values(Turn::First, Turn::Later)),
                         cellName);

INSTANTIATE_TEST_SUITE_P(Loads, StepActions,
                         ::testing::Combine(::testing::ValuesIn(loadingStepIndexes()), kActions,
                                            ::testing::Values(Turn::LoadFirst, Turn::LoadLast)),
                         cellName);

} // namespace
