// The dataset browser's scan of a folder of acquisitions, started by its Browse button, with the
// user's clicks on rows and a key given through the X server while it scans: they are served while
// the scan goes on, on the rows as they stood when they were given, also at the turns the scan's
// end serves before it moves its rows; meanwhile closing and the Window menu's Close and Close All
// stay held and the seven browse controls off. After the list has been rebuilt and sorted at the
// scan's end, the row the user chose is still the one selected, wherever the rebuild put it, so
// that Load opens that acquisition and no other.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSBrowseDlgBase.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseManager.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLBrowseInfo.h"
#include "hxtest/HxTest.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtest/WindowSystemInput.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QHeaderView>

#include <functional>
#include <memory>

namespace {

/// Enough acquisitions for the scan to go on long after the user's input was given at its first
/// rows, however slow the machine: the fault, input left unserved until the scan's end, shows
/// with a few hundred.
constexpr int kLongScan = 1000;
/// A scan whose end moves its rows within a slice of the event loop's time: the input served
/// before the rows move comes at turns of the scan's own, whatever the scan's length.
constexpr int kShortScan = 60;
constexpr int kPerFolder = 50;

QString clickNumber(int n)
{
    return QStringLiteral("BSI2024010%1").arg(n, 6, 10, QLatin1Char('0'));
}

/// The entry of the first cell of \a index's row.
CPLBrowseInfo* entryOf(CHXSBrowseDlg* pDialog, const QModelIndex& index)
{
    auto* pItem = static_cast<CHXSBrowseTreeItem*>(
        pDialog->browseListModel()->itemFromIndex(index.sibling(index.row(), 0)));
    return pItem ? pItem->getBrowseInfo() : nullptr;
}

/// The entries of the selected rows.
QList<CPLBrowseInfo*> selectedEntries(CHXSBrowseDlg* pDialog)
{
    QList<CPLBrowseInfo*> lstEntries;
    for (const QModelIndex& index : pDialog->browseList()->selectionModel()->selectedRows(0))
        lstEntries << entryOf(pDialog, index);
    return lstEntries;
}

/// Sees the scan's start and end events reach the dialog.
class ScanEventsSeen : public QObject {
public:
    explicit ScanEventsSeen(QObject* pDialog) { pDialog->installEventFilter(this); }
    bool m_bStartSeen = false;
    bool m_bEndSeen = false;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Type(BROWSE_START_EVENT))
            m_bStartSeen = true;
        if (pEvent->type() == QEvent::Type(BROWSE_END_EVENT))
            m_bEndSeen = true;
        return false;
    }
};

/// Calls its check whenever the user's click or key reaches a widget of the program.
class InputSeen : public QObject {
public:
    explicit InputSeen(std::function<void()> check) : m_check(std::move(check)) { qApp->installEventFilter(this); }
    ~InputSeen() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched->isWidgetType()
            && (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::KeyPress))
            m_check();
        return false;
    }

private:
    std::function<void()> m_check;
};

/// Sees whether the rows a list shows have been painted since they last moved (the list emptied
/// and filled again, or sorted).
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QTreeView* pList) : m_pViewport(pList->viewport())
    {
        m_pViewport->installEventFilter(this);
        QAbstractItemModel* pModel = pList->model();
        QObject::connect(pModel, &QAbstractItemModel::modelReset, this, [this] { m_bPainted = false; });
        QObject::connect(pModel, &QAbstractItemModel::layoutChanged, this, [this] { m_bPainted = false; });
    }
    bool m_bPainted = false;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == m_pViewport && pEvent->type() == QEvent::Paint)
            m_bPainted = true;
        return false;
    }

private:
    QWidget* m_pViewport;
};

class BrowseScanInput : public apptest::ProgramWindowsTest {
protected:
    /// Writes the folder of \a nAcquisitions acquisitions that the browser's folder chooser gives.
    /// The walk takes its folders by name, G00 first, and lists the acquisitions as it finds them;
    /// every second one carries a label set of its own. The list rebuilt at the end shows the
    /// label sets one after the other: the rows of the scan's start move.
    void writeScannedFolder(int nAcquisitions)
    {
        m_strRoot = m_oDir.path() + QStringLiteral("/scanned");
        for (int n = 0; n < nAcquisitions; ++n) {
            const int nGroup = n / kPerFolder;
            hxacqgen::AcquisitionSpec oSpec;
            oSpec.strClickNumber = clickNumber(nAcquisitions - (nGroup + 1) * kPerFolder + n % kPerFolder);
            oSpec.nSize = 8;
            oSpec.bLabelSet = n % 2 == 0;
            const QString strGroup = m_strRoot + QStringLiteral("/G%1").arg(nGroup, 2, 10, QLatin1Char('0'));
            const QString strRecord =
                strGroup + QLatin1Char('/') + oSpec.strClickNumber + QStringLiteral("/ClickInfo.txt");
            // The first folder's acquisitions can be opened (the user loads one of them); the
            // others are records only, which is all the scan reads.
            if (nGroup == 0)
                ASSERT_FALSE(hxacqgen::writeAcquisition(strGroup, oSpec).isEmpty());
            else
                hxtest::writeFile(strRecord, hxacqgen::clickInfoText(oSpec));
            if (!oSpec.bLabelSet) {
                QFile oRecord(strRecord);
                ASSERT_TRUE(oRecord.open(QIODevice::Append));
                oRecord.write("*** User Label Name Set:\tScan Input Set\r\nUser:\tjd\r\nProject:\tP7\r\n\r\n");
            }
        }
        const QString strRoot = m_strRoot;
        CHXSBrowseDlgBase::setFolderChooser([strRoot](QWidget*, const QString&, const QString&) { return strRoot; });
    }
    void TearDown() override
    {
        hxtoolkit::setEventTurnHook({});
        CHXSBrowseDlgBase::setFolderChooser(nullptr);
        if (CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog())
            pDialog->hide();
        apptest::ProgramWindowsTest::TearDown();
    }

    /// An acquisition of another folder open and active, and the browser up and active, as the
    /// user's click on it makes it: the window manager hands a click on a window that is not
    /// active to the program only once it has made it active, which takes its time on a busy
    /// machine. The browser.
    CHXSBrowseDlg* browserUpBesideAnAcquisition()
    {
        CHXSImageWindow* pOther =
            apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("BSO20240101000001"), 16, true);
        EXPECT_NE(pOther, nullptr);
        if (!pOther)
            return nullptr;
        getApp()->getWorkSpace()->setActiveChildWindow(pOther);
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        pDialog->showNormal();
        pDialog->raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pDialog, 10000));
        EXPECT_TRUE(hxtest::clickAsTheUser(pDialog->statusLabel()));
        const bool bActive = apptest::waitFor([pDialog] { return QApplication::activeWindow() == pDialog; }, 30000);
        EXPECT_TRUE(bActive) << "the browser did not become the active window";
        m_pStart = std::make_unique<ScanEventsSeen>(pDialog);
        return bActive ? pDialog : nullptr;
    }
    /// Whether the scan is on: from its first event, its start, until its end has taken Abort
    /// away.
    bool scanning(CHXSBrowseDlg* pDialog) const
    {
        return m_pStart && m_pStart->m_bStartSeen && pDialog->abortButton()->isVisible();
    }
    /// What the scan should hold and does not now: closing, the Window menu's Close and Close
    /// All (set as the menu opens), the seven browse controls.
    static QStringList notHeld(CHXSBrowseDlg* pDialog)
    {
        QStringList lstNotHeld;
        if (CHXUtilityFns::canClose())
            lstNotHeld << QStringLiteral("closing");
        for (QWidget* pControl : {static_cast<QWidget*>(pDialog->form()->m_pBrowseButton),
                                  static_cast<QWidget*>(pDialog->form()->m_pAccumulateCheckBox),
                                  static_cast<QWidget*>(pDialog->form()->m_pLabelCombo),
                                  static_cast<QWidget*>(pDialog->form()->m_pResizePreviewButton),
                                  static_cast<QWidget*>(pDialog->form()->m_pRemoveButton),
                                  static_cast<QWidget*>(pDialog->form()->m_pConfigureButton),
                                  static_cast<QWidget*>(pDialog->form()->m_pUserSavedListCB)}) {
            if (pControl->isEnabled())
                lstNotHeld << pControl->objectName();
        }
        // The menu sets Close and Close All while a data window is active.
        QAction* pWindowMenu = CHXUtilityFns::getAction(QStringLiteral("Window"));
        QAction* pClose = CHXUtilityFns::getAction(QStringLiteral("Close"));
        QAction* pCloseAll = CHXUtilityFns::getAction(QStringLiteral("Close All"));
        if (!getApp()->getActiveChildWindow() || !pWindowMenu || !pWindowMenu->menu() || !pClose || !pCloseAll) {
            lstNotHeld << QStringLiteral("(no active data window or no Window menu)");
            return lstNotHeld;
        }
        QMetaObject::invokeMethod(pWindowMenu->menu(), "aboutToShow", Qt::DirectConnection);
        if (pClose->isEnabled() || pCloseAll->isEnabled())
            lstNotHeld << QStringLiteral("Window > Close or Close All");
        return lstNotHeld;
    }

    QString m_strRoot;
    std::unique_ptr<ScanEventsSeen> m_pStart;
};

} // namespace

// An acquisition of another folder is open, the browser is up and active. Its Browse button scans
// a folder of 1,000 acquisitions; once its first rows are listed, the user clicks the second row
// and then presses Down, both through the X server. Each is served while the scan still runs (the
// rows change selection at once), and whenever the user's input is served or the rows change
// during the scan, the program may not close, the Window menu offers no Close or Close All and the
// seven browse controls are off. At the end the list is rebuilt label set by label set and sorted,
// which moves the row the key selected: it is still the row selected, and Load opens its
// acquisition, not the one now listed where the user's key left the selection.
TEST_F(BrowseScanInput, ClickAndKeyWhileItScans_ServedMeanwhileAndLoadOpensTheRowChosen)
{
    ASSERT_NO_FATAL_FAILURE(writeScannedFolder(kLongScan));
    CHXSBrowseDlg* pDialog = browserUpBesideAnAcquisition();
    ASSERT_NE(pDialog, nullptr);
    auto scanning = [&] { return this->scanning(pDialog); };
    // What the scan holds, checked whenever the user's input is served during it, whenever its
    // rows change and at every turn of its end.
    int nChecks = 0;
    QStringList lstNotHeld;
    auto checkHeld = [&] {
        if (!scanning())
            return;
        ++nChecks;
        lstNotHeld << notHeld(pDialog);
    };
    InputSeen oInput(checkHeld);

    // The user's click on the second row once three rows are listed, then, once the click has
    // been served, Down. They are given where the scan adds its rows: the browse thread's events
    // stream in meanwhile, so that no timer of the test fires before the thread has ended (the
    // test's timer gives them at a turn of the scan's end when no row came at the right time).
    int nStage = 0;
    bool bInStep = false;
    CPLBrowseInfo* pClicked = nullptr;
    CPLBrowseInfo* pChosen = nullptr;
    bool bClickGiven = false;
    bool bClickServedScanning = false;
    bool bKeyGiven = false;
    bool bKeyServedScanning = false;
    QStringList lstActedElsewhere;
    QTreeView* pList = pDialog->browseList();
    auto step = [&] {
        checkHeld();
        // The helpers that give the input serve events themselves.
        if (bInStep || !scanning())
            return;
        bInStep = true;
        if (nStage == 0 && pList->model()->rowCount() >= 3) {
            const QModelIndex oRow = pList->model()->index(1, 0);
            pClicked = entryOf(pDialog, oRow);
            nStage = 1;
            bClickGiven = hxtest::clickAsTheUserAt(pList->viewport(), pList->visualRect(oRow).center());
        } else if (nStage == 2) {
            // Down goes to the row below the current one as the list shows it now.
            const QModelIndex oCurrent = pList->currentIndex();
            pChosen = entryOf(pDialog, oCurrent.sibling(oCurrent.row() + 1, 0));
            nStage = 3;
            bKeyGiven = hxtest::typeKeysAsTheUser(pDialog, QStringLiteral("Down"));
        }
        bInStep = false;
    };
    const QMetaObject::Connection oSelectionSeen =
        QObject::connect(pList->selectionModel(), &QItemSelectionModel::selectionChanged, [&] {
            const QList<CPLBrowseInfo*> lstSelected = selectedEntries(pDialog);
            if (nStage == 1) {
                if (lstSelected != QList<CPLBrowseInfo*>{pClicked})
                    lstActedElsewhere << QStringLiteral("the click");
                bClickServedScanning = scanning();
                nStage = 2;
            } else if (nStage == 3 && lstSelected != QList<CPLBrowseInfo*>{pClicked}) {
                if (lstSelected != QList<CPLBrowseInfo*>{pChosen})
                    lstActedElsewhere << QStringLiteral("the key");
                bKeyServedScanning = scanning();
                nStage = 4;
            }
            checkHeld();
        });
    // The list's model is the same object all along: the rebuild empties and refills it.
    const QMetaObject::Connection oRowsSeen =
        QObject::connect(pDialog->browseListModel(), &QAbstractItemModel::rowsInserted, step);
    QTimer oTurns;
    QObject::connect(&oTurns, &QTimer::timeout, step);
    oTurns.start(0);
    pDialog->form()->m_pBrowseButton->click();
    ASSERT_TRUE(apptest::waitFor([&] { return !pDialog->isBrowsing() && !scanning(); }, 120000))
        << "the scan never ended";
    oTurns.stop();
    QObject::disconnect(oRowsSeen);
    QObject::disconnect(oSelectionSeen);

    ASSERT_EQ(pDialog->browseListModel()->rowCount(), kLongScan);
    EXPECT_GT(nChecks, kLongScan) << "the scan's holds were hardly seen: " << nChecks << " times";
    EXPECT_TRUE(lstNotHeld.isEmpty())
        << "not held during the scan: " << lstNotHeld.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(bClickGiven) << "the click did not reach the program";
    ASSERT_NE(pClicked, nullptr);
    EXPECT_TRUE(bClickServedScanning) << "the click on the second row was not served while the scan ran";
    ASSERT_TRUE(bKeyGiven) << "the key did not reach the program";
    EXPECT_TRUE(bKeyServedScanning) << "the key was not served while the scan ran";
    EXPECT_TRUE(lstActedElsewhere.isEmpty())
        << lstActedElsewhere.join(QStringLiteral(", ")).toStdString() << " selected another row than the one under it";
    ASSERT_NE(pChosen, nullptr);

    // The rebuild moved the rows: the chosen one is still the one selected and current.
    EXPECT_EQ(selectedEntries(pDialog), QList<CPLBrowseInfo*>{pChosen});
    EXPECT_EQ(entryOf(pDialog, pDialog->browseList()->currentIndex()), pChosen);
    QAbstractItemModel* pModel = pDialog->browseList()->model();
    CPLBrowseInfo* pNowAtThatRow = entryOf(pDialog, pModel->index(2, 0));
    ASSERT_NE(pNowAtThatRow, pChosen) << "the rebuild at the end did not move the row chosen: the test shows nothing";
    const QString strChosen = pChosen->getDatasetName();
    const QString strNowAtThatRow = pNowAtThatRow ? pNowAtThatRow->getDatasetName() : QString();

    hxtest::ModalBoxCloser oBoxes;
    pDialog->form()->m_pLoadButton->click();
    EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_NE(CHXSDataset::getDataset(strChosen), nullptr) << "Load did not open " << strChosen.toStdString();
    EXPECT_EQ(CHXSDataset::getDataset(strNowAtThatRow), nullptr)
        << "Load opened " << strNowAtThatRow.toStdString() << ", listed where the selection was when the scan ran";
}

// A scan of 60 acquisitions, once for each turn the scan's end serves right before it moves the
// rows shown: before the rebuilt list is put in, and before it is sorted. At that turn the user
// clicks a row the list shows through the X server (the second row, or one in the middle of the
// rebuilt list, below the one selected). The click comes on rows painted as they stand, it selects
// the row under it as the list stood when it was given, the things the scan holds are held at that
// turn, and that row is the one selected at the end, wherever the rebuild and the sort put it.
TEST_F(BrowseScanInput, ClickAtTheTurnBeforeTheRowsMove_SelectsTheRowShownThen)
{
    ASSERT_NO_FATAL_FAILURE(writeScannedFolder(kShortScan));
    CHXSBrowseDlg* pDialog = browserUpBesideAnAcquisition();
    ASSERT_NE(pDialog, nullptr);
    QTreeView* pList = pDialog->browseList();
    const struct {
        const char* pszTurn;
        int nTurn;  ///< of the end's turns with its rows shown
    } aCases[] = {{"before the rebuilt list", 0}, {"before the sort", 1}};
    for (const auto& oCase : aCases) {
        SCOPED_TRACE(oCase.pszTurn);
        m_pStart = std::make_unique<ScanEventsSeen>(pDialog);
        CPLBrowseInfo* pUnder = nullptr;  // the row's entry when the click was given
        bool bGiven = false;
        bool bPainted = false;            // the rows clicked had been painted as they stood
        QStringList lstNotHeld;
        QList<CPLBrowseInfo*> lstAfter;   // the selection once the turn had served the click
        int nTurns = 0;
        bool bInHook = false;
        PaintSeen oPaints(pList);
        hxtoolkit::setEventTurnHook([&] {
            // The turns of the scan's end with its rows shown.
            if (bInHook || !scanning(pDialog) || !m_pStart->m_bEndSeen || pList->model()->rowCount() < 4)
                return;
            if (nTurns++ != oCase.nTurn)
                return;
            bInHook = true;
            QModelIndex oRow = pList->model()->index(1, 0);
            if (oCase.nTurn > 0) {
                oRow = pList->indexAt(pList->viewport()->rect().center());
                oRow = oRow.sibling(oRow.row(), 0);
                if (selectedEntries(pDialog).contains(entryOf(pDialog, oRow)))
                    oRow = oRow.sibling(oRow.row() + 1, 0);
            }
            pUnder = entryOf(pDialog, oRow);
            lstNotHeld = notHeld(pDialog);
            bPainted = oPaints.m_bPainted;
            bGiven = hxtest::clickAsTheUserAt(pList->viewport(), pList->visualRect(oRow).center());
            bInHook = false;
        });
        const QMetaObject::Connection oSelectionSeen =
            QObject::connect(pList->selectionModel(), &QItemSelectionModel::selectionChanged, [&] {
                if (bGiven && lstAfter.isEmpty())
                    lstAfter = selectedEntries(pDialog);
            });
        pDialog->form()->m_pBrowseButton->click();
        ASSERT_TRUE(apptest::waitFor([&] { return !pDialog->isBrowsing() && !scanning(pDialog); }, 120000))
            << "the scan never ended";
        hxtoolkit::setEventTurnHook({});
        QObject::disconnect(oSelectionSeen);

        ASSERT_EQ(pDialog->browseListModel()->rowCount(), kShortScan);
        ASSERT_GT(nTurns, oCase.nTurn) << "the scan's end served no such turn with its rows shown";
        ASSERT_TRUE(bGiven) << "the click did not reach the program";
        EXPECT_TRUE(bPainted) << "the click came on rows the user had not seen yet";
        EXPECT_EQ(lstAfter, QList<CPLBrowseInfo*>{pUnder})
            << "the click selected another row than the one it was given on";
        EXPECT_TRUE(lstNotHeld.isEmpty())
            << "not held at that turn: " << lstNotHeld.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(selectedEntries(pDialog), QList<CPLBrowseInfo*>{pUnder});
        // The rebuilt list put the row elsewhere: the click came before the rows moved.
        if (oCase.nTurn == 0) {
            EXPECT_NE(entryOf(pDialog, pList->model()->index(1, 0)), pUnder);
        }
    }
}
