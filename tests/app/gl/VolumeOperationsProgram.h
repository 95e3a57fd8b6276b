#pragma once
// The fixture of the tests that run the multimodality palette's volume steps in the program with
// its own multimodality plug-in: the program's status progress bar at the right end of the main
// window's bar row, whose Abort they click through the window system as a user does, the
// palette's Operations tab (the script manager) and Process tab, CT sequences opened as a user
// opens them, the wheel and drag and drop as the window system hands them to the program, and the
// watches that act while a step serves its events.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "toolpalette/HXSToolPalette.h"

#include "AppTestSupport.h"
#include "HXCTSeriesGenerator.h"
#include "ProgramWithPluginsTest.h"

#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <vector>

namespace apptest {

class VolumeOperationsProgram : public ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        ProgramWithPluginsTest::SetUp();
        loadProgramPlugins({QStringLiteral("libhxmultimodal.so")});
        // The program's own status progress bar, at the right end of the main window's bar row.
        m_pPrevious = CHXProcess::getStatusProgressBar();
        ASSERT_TRUE(getApp()->initStatusProgressBar());
        m_pBar = CHXProcess::getStatusProgressBar();
        m_pMain = getApp()->getMacToolBarFrame();
        ASSERT_NE(m_pMain, nullptr);
        m_pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain, 10000));
        m_pPalette = paletteNamed(QStringLiteral("3D Multi-Modality Tools"));
        ASSERT_NE(m_pPalette, nullptr);
        m_pOperations = m_pPalette->findChild<QWidget*>(QStringLiteral("processTab"));
        m_pProcess = m_pPalette->findChild<QWidget*>(QStringLiteral("m_pVolumeProcess"));
        m_pTabs = m_pPalette->findChild<QTabWidget*>(QStringLiteral("VolumeVizTabWidget"));
        ASSERT_TRUE(m_pOperations && m_pProcess && m_pTabs);
        m_pList = m_pOperations->findChild<QListWidget*>();
        ASSERT_NE(m_pList, nullptr);
    }
    void TearDown() override
    {
        CHXSFileDialog::setFileNameInFolderAnswer(nullptr);
        CHXProcess::setProcessEndingState(-1);
        CHXProcess::setProgressBar(m_pPrevious.data());
        delete m_pBar.data();
        // Loading a volume may ask how to render it on a slow GPU (answered Yes: the quality
        // stays); any other box is a fault of the step that brought it.
        for (const QString& strText : m_oBoxes.texts())
            EXPECT_TRUE(strText.startsWith(QLatin1String("Current rendering speed"))) << strText.toStdString();
        ProgramWithPluginsTest::TearDown();
    }

    /// A press and a release of the window system's pointer on the bar's Abort, through the main
    /// window, as a user clicks it.
    void clickAbort()
    {
        auto* pCancel = m_pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel"));
        ASSERT_NE(pCancel, nullptr);
        ASSERT_TRUE(pCancel->isVisible() && pCancel->isEnabled());
        const QPoint oAt = pCancel->mapTo(m_pMain, pCancel->rect().center());
        ASSERT_EQ(m_pMain->childAt(oAt), pCancel);
        QTest::mouseMove(m_pMain->windowHandle(), oAt);
        QTest::mouseClick(m_pMain->windowHandle(), Qt::LeftButton, Qt::NoModifier, oAt);
    }

    /// A click of the window system's pointer at \a oAt of \a pWidget, through its window.
    static void clickThroughWindow(QWidget* pWidget, const QPoint& oAt)
    {
        QWidget* pTop = pWidget->window();
        const QPoint oWindowAt = pWidget->mapTo(pTop, oAt);
        QTest::mouseMove(pTop->windowHandle(), oWindowAt);
        QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, Qt::NoModifier, oWindowAt);
    }

    /// \a nNotches notches of the mouse wheel (down when positive) with the pointer over the middle
    /// of \a pWidget, as the window system hands them to the program: to the widget's window, which
    /// passes them to the widget under the pointer there.
    static void wheelThroughWindow(QWidget* pWidget, int nNotches = 1)
    {
        QWidget* pTop = pWidget->window();
        const QPoint oAt = pWidget->mapTo(pTop, pWidget->rect().center());
        for (int n = 0; n < std::abs(nNotches); ++n) {
            QWheelEvent oWheel(QPointF(oAt), QPointF(pTop->mapToGlobal(oAt)), QPoint(),
                               QPoint(0, nNotches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                               false);
            QApplication::sendEvent(pTop->windowHandle(), &oWheel);
        }
    }

    static constexpr Qt::DropActions kDragActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    static QList<QUrl> urlsOf(const QStringList& lstFiles)
    {
        QList<QUrl> lstUrls;
        for (const QString& strFile : lstFiles)
            lstUrls << QUrl::fromLocalFile(strFile);
        return lstUrls;
    }

    /// The first half of a drag of the files \a lstFiles from a file manager (one drag of their
    /// URLs), as the window system hands it to the program: it enters \a pWidget's window and
    /// moves over the middle of \a pWidget, where the user holds it, and the window passes each to
    /// the widget under the pointer. Whether the widget took the drag.
    static bool dragFilesOverWindow(QWidget* pWidget, const QStringList& lstFiles)
    {
        QWidget* pTop = pWidget->window();
        QWindow* pWindow = pTop->windowHandle();
        const QPoint oAt = pWidget->mapTo(pTop, pWidget->rect().center());
        QMimeData oData;
        oData.setUrls(urlsOf(lstFiles));
        QDragEnterEvent oEnter(oAt, kDragActions, &oData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pWindow, &oEnter);
        QDragMoveEvent oMove(oAt, kDragActions, &oData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pWindow, &oMove);
        return oEnter.isAccepted();
    }

    /// The second half: the drag held over the middle of \a pWidget is dropped there. Whether the
    /// drop was taken.
    static bool dropDraggedFiles(QWidget* pWidget, const QStringList& lstFiles)
    {
        QWidget* pTop = pWidget->window();
        QWindow* pWindow = pTop->windowHandle();
        const QPoint oAt = pWidget->mapTo(pTop, pWidget->rect().center());
        QMimeData oData;
        oData.setUrls(urlsOf(lstFiles));
        QDropEvent oDrop(QPointF(oAt), kDragActions, &oData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pWindow, &oDrop);
        return oDrop.isAccepted();
    }

    /// Writes the CT series \a strName (\a nSize axial DICOM pictures of \a nSize × 60 pixels, as
    /// the generator's `--ctseries` writes them) into a folder of its own; its files, in order.
    QStringList writeSeries(const QString& strName, int nSize = 128)
    {
        const QString strFolder = m_oDir.filePath(strName);
        hxacqgen::CTSeriesSpec oSpec;
        oSpec.nSize = nSize;
        if (hxacqgen::writeCTSeries(strFolder, oSpec) <= 0)
            return {};
        QStringList lstFiles;
        for (const QString& strFile : QDir(strFolder).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            lstFiles << strFolder + QLatin1Char('/') + strFile;
        return lstFiles;
    }

    /// Loads the volume of \a lstFiles into the current sequence through the palette, as the
    /// browse dialog's Load does; whether it was loaded.
    bool loadThroughThePalette(const QStringList& lstFiles)
    {
        bool bLoaded = false;
        QMetaObject::invokeMethod(m_pPalette, "onLoadVolumeData", Q_RETURN_ARG(bool, bLoaded), Q_ARG(QStringList, lstFiles),
                                  Q_ARG(int, -1), Q_ARG(int, -1));
        return bLoaded;
    }

    /// The tool palette on the screen with the multimodality palette open in it, as the user
    /// opens it, so that clicks through the window system reach its controls.
    void showPalette()
    {
        CHXSToolPalette* pTools = getApp()->getToolPalette();
        ASSERT_NE(pTools, nullptr);
        if (!pTools->isVisible())
            pTools->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pTools, 10000));
        pTools->expandPalette(m_pPalette);
        ASSERT_TRUE(apptest::waitFor([this] { return m_pPalette->isVisible(); }, 10000)) << "the palette is not shown";
    }

    /// Shows the palette's tab \a strTitle as a click on its title in the tab bar does: the titles
    /// are wider than the palette, so the bar's arrows bring the title into sight first.
    void clickTab(const QString& strTitle)
    {
        QTabBar* pBar = m_pTabs->tabBar();
        int nTab = -1;
        for (int i = 0; i < pBar->count(); ++i)
            if (pBar->tabText(i) == strTitle)
                nTab = i;
        ASSERT_GE(nTab, 0) << strTitle.toStdString();
        for (int nClicks = 0; nClicks < 2 * pBar->count(); ++nClicks) {
            const QPoint oAt = pBar->tabRect(nTab).center();
            if (pBar->rect().contains(oAt) && !pBar->childAt(oAt))
                break;
            auto* pArrow = pBar->findChild<QWidget*>(oAt.x() < 0 ? QStringLiteral("ScrollLeftButton")
                                                                 : QStringLiteral("ScrollRightButton"));
            ASSERT_NE(pArrow, nullptr);
            clickThroughWindow(pArrow, pArrow->rect().center());
        }
        const QPoint oAt = pBar->tabRect(nTab).center();
        ASSERT_TRUE(pBar->rect().contains(oAt) && !pBar->childAt(oAt)) << "the title stays out of sight";
        clickThroughWindow(pBar, oAt);
    }

    /// The push button of the operation \a pszName in the Operations tab's grid.
    QPushButton* operationButton(const char* pszName) const
    {
        for (QPushButton* pButton : m_pOperations->findChildren<QPushButton*>())
            if (pButton->text().remove(QLatin1Char('&')) == QLatin1String(pszName))
                return pButton;
        return nullptr;
    }
    /// The combo box in column \a nColumn of the operation \a pszName's row of the grid.
    QComboBox* operationBox(const char* pszName, int nColumn) const
    {
        QPushButton* pButton = operationButton(pszName);
        auto* pGrid = qobject_cast<QGridLayout*>(m_pOperations->layout()->itemAt(0)->layout());
        if (!pButton || !pGrid)
            return nullptr;
        int nRow = -1, nCol = -1, nRows = 0, nCols = 0;
        pGrid->getItemPosition(pGrid->indexOf(pButton), &nRow, &nCol, &nRows, &nCols);
        QLayoutItem* pItem = pGrid->itemAtPosition(nRow, nColumn);
        return pItem ? qobject_cast<QComboBox*>(pItem->widget()) : nullptr;
    }
    QPushButton* tabButton(const char* pszName) const
    {
        return m_pOperations->findChild<QPushButton*>(QLatin1String(pszName));
    }
    template <typename T>
    T* processControl(const char* pszName) const
    {
        return m_pProcess->findChild<T*>(QLatin1String(pszName));
    }

    /// The lines of the Operations tab's script list.
    QStringList listed() const
    {
        QStringList lstItems;
        for (int i = 0; i < m_pList->count(); ++i)
            lstItems << m_pList->item(i)->text();
        return lstItems;
    }

    /// Writes the CT sequence \a strName (\a nSize square pictures, \a nSlices of them), opens its
    /// record as File > Open does, with its volume loaded, and makes its window the active one;
    /// null (the test failed) otherwise.
    CHXSSequenceDataset* openCT(const QString& strName, int nSize, int nSlices)
    {
        hxacqgen::CTSeriesSpec oSpec;
        oSpec.nSize = nSize;
        oSpec.nSlices = nSlices;
        const QString strFolder = hxacqgen::writeCTSequence(m_oDir.path(), strName, oSpec);
        EXPECT_FALSE(strFolder.isEmpty());
        CHXSSequenceDataset* pSequence = openRecord(strFolder);
        EXPECT_NE(pSequence, nullptr);
        if (!pSequence)
            return nullptr;
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        EXPECT_NE(pWindow, nullptr);
        if (!pWindow)
            return nullptr;
        activate(pWindow);
        showPalette();
        EXPECT_EQ(multimodalSequence(), pSequence->getSequenceID());
        EXPECT_NE(nodeOf(pSequence), nullptr) << "the CT volume was not loaded";
        return nodeOf(pSequence) ? pSequence : nullptr;
    }
    static C3DVolumeData* nodeOf(CHXSSequenceDataset* pSequence)
    {
        C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
        auto* pNode = pManager ? dynamic_cast<C3DVolumeData*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
        return pNode && pNode->isValid() ? pNode : nullptr;
    }
    static std::vector<unsigned char> voxelsOf(C3DVolumeData* pNode)
    {
        if (!pNode || !pNode->getVolumeData())
            return {};
        const size_t n = size_t(pNode->getWidth()) * size_t(pNode->getHeight()) * size_t(pNode->getDepth());
        return std::vector<unsigned char>(pNode->getVolumeData(), pNode->getVolumeData() + n);
    }
    static std::vector<unsigned char> voxelsOf(CHXSSequenceDataset* pSequence) { return voxelsOf(nodeOf(pSequence)); }

    hxtest::ModalBoxCloser m_oBoxes{QMessageBox::Yes, true};
    QPointer<CHXSStatusProgressBar> m_pPrevious;
    QPointer<CHXSStatusProgressBar> m_pBar;
    QWidget* m_pMain = nullptr;
    QWidget* m_pPalette = nullptr;
    QWidget* m_pOperations = nullptr;
    QWidget* m_pProcess = nullptr;
    QTabWidget* m_pTabs = nullptr;
    QListWidget* m_pList = nullptr;
};

/// Runs its action once, at the \a nTurn-th turn of the event loop in which \a working holds: a
/// step that serves its events while it works serves the watch's among them.
class WhileWorking {
public:
    WhileWorking(std::function<bool()> working, std::function<void()> action, int nTurn = 1)
    {
        m_oWatch.setInterval(1);
        QObject::connect(&m_oWatch, &QTimer::timeout,
                         [this, working = std::move(working), action = std::move(action), nTurn] {
                             if (m_bDone || !working() || ++m_nTurns < nTurn)
                                 return;
                             m_bDone = true;
                             action();
                         });
        m_oWatch.start();
    }
    bool done() const { return m_bDone; }

private:
    QTimer m_oWatch;
    int m_nTurns = 0;
    bool m_bDone = false;
};

/// Runs its actions, one a turn, at the turns of event serving (hxtoolkit::processEvents) in which
/// \a working holds, from the \a nTurn-th on: a step that serves its events while it works serves
/// them there, and a user acting then acts at such a turn.
class AtTurns {
public:
    AtTurns(std::function<bool()> working, std::vector<std::function<void()>> lstActions, int nTurn = 1)
        : m_working(std::move(working)), m_lstActions(std::move(lstActions)), m_nFirst(nTurn)
    {
        hxtoolkit::setEventTurnHook([this] {
            if (m_nDone >= int(m_lstActions.size()) || !m_working() || ++m_nTurns < m_nFirst)
                return;
            m_lstActions[size_t(m_nDone++)]();
        });
    }
    ~AtTurns() { hxtoolkit::setEventTurnHook({}); }
    AtTurns(const AtTurns&) = delete;
    AtTurns& operator=(const AtTurns&) = delete;
    /// Whether every action ran.
    bool done() const { return m_nDone == int(m_lstActions.size()); }

private:
    std::function<bool()> m_working;
    std::vector<std::function<void()>> m_lstActions;
    int m_nFirst;
    int m_nTurns = 0;
    int m_nDone = 0;
};

} // namespace apptest
