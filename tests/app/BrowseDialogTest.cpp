// The dataset browser in a real event loop: its forms and connections, a generated folder tree
// scanned through the real browse thread from File > Browse, sorting, loading an entry into a
// real image window with the row marked, Abort in the middle of a scan, and a saved column list
// that is in use again after a restart.

#include "AppTestSupport.h"
#include "GraphTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "browse/HXSBrowseColumnLists.h"
#include "browse/HXSBrowseConfigurationDlg.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "browse/HXSThumbnailLoader.h"
#include "browse/HXSThumbnailView.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseLabelSet.h"
#include "browse/model/PLBrowseManager.h"
#include "mainmenu/HXSMainMenu.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLBrowseInfo.h"
#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HxTest.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

/// Click numbers of the generated tree.
const QStringList kGroupClicks = {QStringLiteral("BRD20240101120000"), QStringLiteral("BRD20240101120500"),
                                  QStringLiteral("BRD20240101121000")};
const QStringList kSequenceClicks = {QStringLiteral("BRS20240102100000"), QStringLiteral("BRS20240102100500")};

hxacqgen::AcquisitionSpec spec(const QString& strClick)
{
    hxacqgen::AcquisitionSpec oSpec;
    oSpec.strClickNumber = strClick;
    oSpec.nSize = 32;
    oSpec.strUserID = QStringLiteral("BRD");
    // The tests give each record the label set of their own.
    oSpec.bLabelSet = false;
    return oSpec;
}

/// The label section an acquisition station writes; records without one are not listed.
const QByteArray kLabels = "*** User Label Name Set:\tHelvix Universal\r\nUser:\tjd\r\nGroup:\tG1\r\n"
                           "Experiment:\tE7\r\n\r\n";

void appendLabels(const QString& strRecord)
{
    QFile oFile(strRecord);
    ASSERT_TRUE(oFile.open(QIODevice::Append));
    oFile.write(kLabels);
}

/// The texts of column \a nColumn of the top-level rows, in row order.
QStringList columnTexts(QStandardItemModel* pModel, int nColumn)
{
    QStringList lstTexts;
    for (int nRow = 0; nRow < pModel->rowCount(); ++nRow)
        lstTexts << (pModel->item(nRow, nColumn) ? pModel->item(nRow, nColumn)->text().trimmed() : QString());
    return lstTexts;
}

QStringList headerTexts(QStandardItemModel* pModel)
{
    QStringList lstTexts;
    for (int nColumn = 0; nColumn < pModel->columnCount(); ++nColumn)
        lstTexts << (pModel->horizontalHeaderItem(nColumn) ? pModel->horizontalHeaderItem(nColumn)->text().trimmed()
                                                          : QString());
    return lstTexts;
}

/// The top-level row whose first cell reads \a strText (trimmed); -1 when none.
int rowOf(QStandardItemModel* pModel, const QString& strText)
{
    return columnTexts(pModel, 0).indexOf(strText);
}

/// The top-level row whose entry's record path is \a strPath (cleaned); -1 when none.
int rowOfPath(QStandardItemModel* pModel, const QString& strPath)
{
    for (int nRow = 0; nRow < pModel->rowCount(); ++nRow) {
        auto* pItem = static_cast<CHXSBrowseTreeItem*>(pModel->item(nRow, 0));
        if (pItem && pItem->getBrowseInfo() && QDir::cleanPath(pItem->getBrowseInfo()->getDatasetPath()) == QDir::cleanPath(strPath))
            return nRow;
    }
    return -1;
}

class BrowseDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        m_strRoot = m_oDir.path() + QStringLiteral("/tree");
        for (const QString& strClick : kGroupClicks)
            appendLabels(hxacqgen::writeAcquisition(m_strRoot + QStringLiteral("/Group1"), spec(strClick))
                         + QStringLiteral("/ClickInfo.txt"));
        QList<hxacqgen::AcquisitionSpec> lstMembers;
        for (const QString& strClick : kSequenceClicks)
            lstMembers << spec(strClick);
        const QString strSequence = hxacqgen::writeSequence(m_strRoot, QStringLiteral("BRSeq"), lstMembers);
        appendLabels(strSequence + QStringLiteral("/SequenceInfo.txt"));
        for (const QString& strClick : kSequenceClicks)
            appendLabels(strSequence + QLatin1Char('/') + strClick + QStringLiteral("/ClickInfo.txt"));
        QDir().mkpath(m_strRoot + QStringLiteral("/Empty"));
        const QString strRoot = m_strRoot;
        CHXSBrowseDlgBase::setFolderChooser([strRoot](QWidget*, const QString&, const QString&) { return strRoot; });
    }
    void TearDown() override
    {
        CHXSBrowseDlgBase::setFolderChooser(nullptr);
        apptest::closeAllDataWindows();
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
    }

    /// Browses the tree through File > Browse and waits until the end of the scan is handled.
    CHXSBrowseDlg* browseFromMenu()
    {
        CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
        pDialog->hide();
        QMetaObject::invokeMethod(getApp()->getMainMenu(), "browse", Qt::DirectConnection);
        EXPECT_TRUE(apptest::waitFor([pDialog]() { return !pDialog->isBrowsing() && pDialog->abortButton()->isHidden(); }));
        QCoreApplication::processEvents();
        return pDialog;
    }

    /// Writes 1500 acquisitions with click numbers starting \a strPrefix into the other folder, so
    /// that a scan of it still runs when its first progress arrives, and ticks "Add to List", as the
    /// user does, so that the rows listed before stay while the scan adds to them.
    QCheckBox* prepareLongScanAddingTo(CHXSBrowseDlg* pDialog, const QString& strPrefix)
    {
        for (int n = 0; n < 1500; ++n) {
            hxacqgen::AcquisitionSpec oSpec = spec(strPrefix + QStringLiteral("202401011%1").arg(n, 5, 10, QLatin1Char('0')));
            hxtest::writeFile(m_oOther.path() + QStringLiteral("/G%1/%2/ClickInfo.txt").arg(n / 50).arg(oSpec.strClickNumber),
                              hxacqgen::clickInfoText(oSpec) + kLabels);
        }
        QCheckBox* pAddToList = pDialog->form()->m_pAccumulateCheckBox;
        if (!pAddToList->isChecked())
            pAddToList->click();
        return pAddToList;
    }
    /// Browses the other folder through the dialog's Browse button and waits until the end of the
    /// scan is handled.
    void browseOtherFolder(CHXSBrowseDlg* pDialog)
    {
        const QString strOther = m_oOther.path();
        CHXSBrowseDlgBase::setFolderChooser([strOther](QWidget*, const QString&, const QString&) { return strOther; });
        pDialog->form()->m_pBrowseButton->click();
        ASSERT_TRUE(apptest::waitFor([pDialog]() { return !pDialog->isBrowsing() && pDialog->abortButton()->isHidden(); },
                                     60000));
        QCoreApplication::processEvents();
    }

    /// Makes \a strUser (added when new) the active user.
    static void activateUser(const QString& strUser)
    {
        CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
        if (pUsers->getUserIndex(strUser) < 0)
            pUsers->addUser(strUser, QString());
        pUsers->setActiveUser(static_cast<unsigned>(pUsers->getUserIndex(strUser)));
    }
    /// A restart: the preferences read again from disk, then \a strUser active again.
    static void restartAs(const QString& strUser)
    {
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        CHXPreference::loadPreferences();
        activateUser(strUser);
    }
    /// Browses, through the Browse button, another folder that holds only the acquisition
    /// \a strClick; gives the first-column texts of the rows afterwards, sorted.
    QStringList browseOtherFolder(CHXSBrowseDlg* pDialog, const QString& strClick)
    {
        appendLabels(hxacqgen::writeAcquisition(m_oOther.path(), spec(strClick)) + QStringLiteral("/ClickInfo.txt"));
        const QString strOther = m_oOther.path();
        CHXSBrowseDlgBase::setFolderChooser([strOther](QWidget*, const QString&, const QString&) { return strOther; });
        pDialog->form()->m_pBrowseButton->click();
        EXPECT_TRUE(apptest::waitFor([pDialog]() { return !pDialog->isBrowsing() && pDialog->abortButton()->isHidden(); }));
        QCoreApplication::processEvents();
        QStringList lstRows = columnTexts(pDialog->browseListModel(), 0);
        std::sort(lstRows.begin(), lstRows.end());
        return lstRows;
    }
    /// Writes the sequence "BRFluo" of two fluorescent acquisitions (excitation DsRed, emission
    /// GFP, the filters of the batch browser's filter test) into the tree; gives its folder.
    QString writeFluorescentSequence()
    {
        QList<hxacqgen::AcquisitionSpec> lstMembers;
        for (const QString& strClick : {QStringLiteral("BRF20240104100000"), QStringLiteral("BRF20240104100500")}) {
            hxacqgen::AcquisitionSpec oSpec = spec(strClick);
            oSpec.bFluorescent = true;
            lstMembers << oSpec;
        }
        const QString strFluo = hxacqgen::writeSequence(m_strRoot, QStringLiteral("BRFluo"), lstMembers);
        appendLabels(strFluo + QStringLiteral("/SequenceInfo.txt"));
        for (const auto& oMember : lstMembers)
            appendLabels(strFluo + QLatin1Char('/') + oMember.strClickNumber + QStringLiteral("/ClickInfo.txt"));
        return strFluo;
    }
    /// Shows \a oDialog and browses the tree in it, waiting for the end of the scan.
    void browseShown(CHXSBrowseDlgBase& oDialog)
    {
        oDialog.show();
        oDialog.browse(m_strRoot);
        // A scan that ended before browse() began to wait leaves all its events queued, the start
        // among them, with the abort button still hidden from the last scan: they are handled
        // first, so the scan's end (which reloads the saved lists) is in before the button is read.
        QCoreApplication::sendPostedEvents(&oDialog);
        ASSERT_TRUE(apptest::waitFor([&]() { return oDialog.abortButton()->isHidden(); }));
    }

    QTemporaryDir m_oDir;
    QTemporaryDir m_oOther;
    QString m_strRoot;
};

TEST(BrowseDialogForms, Construction_NamesTextsAndTheBatchDifferences)
{
    CHXSBrowseDlg oPlain;
    CHXSSpumBrowseDlg oBatch;
    CHXSBrowseDlg oNamed(nullptr, "MyBrowser");
    EXPECT_EQ(oPlain.objectName(), QStringLiteral("CHXSBrowseDlg"));
    EXPECT_EQ(oBatch.objectName(), QStringLiteral("CHXSSpumBrowseDlg"));
    EXPECT_EQ(oNamed.objectName(), QStringLiteral("MyBrowser"));
    EXPECT_EQ(oPlain.windowTitle(), QString::fromUtf8("Helvix\u2122 Browser"));
    EXPECT_EQ(oBatch.windowTitle(), QStringLiteral("Select Spectral Unmixing Datasets for Batch Processing"));
    EXPECT_EQ(oPlain.form()->m_pRemoveButton->shortcut(), QKeySequence(QStringLiteral("Shift+R")));
    EXPECT_EQ(oPlain.form()->m_pResizePreviewButton->shortcut(), QKeySequence(QStringLiteral("Alt+R")));
    EXPECT_TRUE(oPlain.form()->m_pLoadAsGroupButton->shortcut().isEmpty());
    EXPECT_EQ(oPlain.form()->label->size(), QSize(30, 16));
    EXPECT_EQ(oPlain.form()->m_pLBrowseList->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(oPlain.form()->m_pLBrowseList->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_LE(oPlain.form()->m_pCloseButton->maximumWidth(), 70);
    EXPECT_FALSE(oPlain.form()->m_pLoadButton->isEnabled());
    EXPECT_FALSE(oPlain.form()->m_pConfigureButton->isEnabled());
    EXPECT_EQ(oPlain.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Default"));

    // The batch form: the heading, Unmix, and the hidden controls that still exist.
    EXPECT_EQ(oBatch.form()->m_pLabelSetLabel->text(), QStringLiteral("Select Sequences for Spectral Unmixing "));
    EXPECT_EQ(oBatch.form()->m_pUnmixButton->text(), QStringLiteral("&Unmix"));
    for (QWidget* pHidden : {static_cast<QWidget*>(oBatch.form()->m_pLoadButton),
                             static_cast<QWidget*>(oBatch.form()->m_pRemoveButton),
                             static_cast<QWidget*>(oBatch.form()->m_pLabelCombo),
                             static_cast<QWidget*>(oBatch.form()->m_pGLFrame)})
        EXPECT_TRUE(pHidden->isHidden()) << pHidden->objectName().toStdString();
    EXPECT_TRUE(oBatch.isBatchBrowser());
    EXPECT_FALSE(oPlain.isBatchBrowser());
}

TEST(BrowseDialogEvents, ProgressKeysAndEmptyLoad)
{
    apptest::ensureProgramWindows();
    CHXSBrowseDlg oDialog;
    oDialog.show();
    // The start takes the seven browse controls away; the loading buttons follow the selection.
    oDialog.form()->m_pLoadAsGroupButton->setEnabled(true);
    CHXSBrowseStartEvent oStart(QString{});
    QCoreApplication::sendEvent(&oDialog, &oStart);
    for (QWidget* pWidget : {static_cast<QWidget*>(oDialog.form()->m_pBrowseButton),
                             static_cast<QWidget*>(oDialog.form()->m_pRemoveButton),
                             static_cast<QWidget*>(oDialog.form()->m_pConfigureButton)})
        EXPECT_FALSE(pWidget->isEnabled()) << pWidget->objectName().toStdString();
    EXPECT_TRUE(oDialog.form()->m_pLoadAsGroupButton->isEnabled());
    // Progress: one step per event, 0 to 100, then 0 again; the status row names the folder.
    for (int n = 0; n < 102; ++n) {
        CHXSBrowseProgressEvent oProgress;
        oProgress.setProgressStatus(QStringLiteral("/data/group"));
        QCoreApplication::sendEvent(&oDialog, &oProgress);
        if (n == 100) {
            EXPECT_EQ(oDialog.progressBar()->value(), 100);
        }
    }
    EXPECT_EQ(oDialog.progressBar()->value(), 0) << "the 102nd progress event";
    EXPECT_TRUE(oDialog.statusLabel()->text().startsWith(QStringLiteral("Searching ")));
    EXPECT_FALSE(oDialog.form()->m_pBrowseButton->isEnabled());
    EXPECT_FALSE(CHXUtilityFns::canClose());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    CHXSBrowseEndEvent oEnd(QString{});
    QCoreApplication::sendEvent(&oDialog, &oEnd);
    EXPECT_TRUE(CHXUtilityFns::canClose());
    EXPECT_TRUE(oDialog.form()->m_pBrowseButton->isEnabled());
    EXPECT_TRUE(oDialog.progressBar()->isHidden());

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The busy cursor and the closing block are taken once per scan, and a dialog that goes
    // before its scan's end gives both back.
    {
        auto* pGone = new CHXSBrowseDlg;
        for (int n = 0; n < 2; ++n) {
            CHXSBrowseStartEvent oAgain(QString{});
            QCoreApplication::sendEvent(pGone, &oAgain);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_FALSE(CHXUtilityFns::canClose());
        delete pGone;
        EXPECT_TRUE(CHXUtilityFns::canClose());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Escape never closes the dialog; Shift switches multi-column sorting on, its release off.
    QKeyEvent oEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&oDialog, &oEscape);
    EXPECT_TRUE(oDialog.isVisible());
    QKeyEvent oShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&oDialog, &oShift);
    EXPECT_TRUE(oDialog.browseListModel()->isMultiSortEnabled());
    QKeyEvent oRelease(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&oDialog, &oRelease);
    EXPECT_FALSE(oDialog.browseListModel()->isMultiSortEnabled());

    // Load with nothing selected says so.
    QString strText;
    apptest::answerNextMessageBox(0, &strText);
    oDialog.onClickLoadButton();
    EXPECT_EQ(strText, QStringLiteral("No Dataset is selected."));
}

TEST_F(BrowseDialog, BrowseFromMenu_ListsTheTreeSortsLoadsAndMarksTheLoadedRow)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    ASSERT_TRUE(pDialog->isVisible());
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();

    // Three acquisitions and one sequence with its two members; the empty folder adds nothing.
    QStringList lstExpected = kGroupClicks;
    lstExpected << QStringLiteral("BRSeq");
    QStringList lstFirst = columnTexts(pModel, 0);
    std::sort(lstFirst.begin(), lstFirst.end());
    std::sort(lstExpected.begin(), lstExpected.end());
    EXPECT_EQ(lstFirst, lstExpected);
    const int nSequenceRow = rowOf(pModel, QStringLiteral("BRSeq"));
    ASSERT_GE(nSequenceRow, 0);
    QStandardItem* pSequence = pModel->item(nSequenceRow, 0);
    ASSERT_EQ(pSequence->rowCount(), 2);
    EXPECT_EQ(pSequence->child(0, 0)->text(), kSequenceClicks.at(0) + QStringLiteral("  "));

    // The end of the scan: idle controls, the label sets offered, the sequence ID never shown.
    EXPECT_TRUE(pDialog->form()->m_pBrowseButton->isEnabled());
    EXPECT_TRUE(pDialog->form()->m_pConfigureButton->isEnabled());
    EXPECT_TRUE(pDialog->statusLabel()->text().isEmpty());
    EXPECT_EQ(pDialog->form()->m_pLabelCombo->itemText(0), QStringLiteral("All"));
    EXPECT_GE(pDialog->form()->m_pLabelCombo->count(), 2);
    EXPECT_FALSE(headerTexts(pModel).contains(QStringLiteral("Sequence ID")));
    EXPECT_EQ(headerTexts(pModel).value(0), QStringLiteral("Click Number"));

    // Sorted by the first column: a click on its header sorts descending, another ascending.
    QHeaderView* pHeader = pDialog->browseList()->header();
    pHeader->setSortIndicator(0, Qt::DescendingOrder);
    QStringList lstDescending = columnTexts(pModel, 0);
    EXPECT_TRUE(std::is_sorted(lstDescending.rbegin(), lstDescending.rend())) << lstDescending.join(',').toStdString();
    pHeader->setSortIndicator(0, Qt::AscendingOrder);
    QStringList lstAscending = columnTexts(pModel, 0);
    EXPECT_TRUE(std::is_sorted(lstAscending.begin(), lstAscending.end())) << lstAscending.join(',').toStdString();

    // Select the first acquisition and press Load: a real image window opens and its row is marked.
    const int nRow = rowOf(pModel, kGroupClicks.at(0));
    ASSERT_GE(nRow, 0);
    pDialog->browseList()->setCurrentIndex(pModel->index(nRow, 0));
    pDialog->browseList()->selectionModel()->select(pModel->index(nRow, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(pDialog->form()->m_pLoadButton->isEnabled());
    EXPECT_EQ(pDialog->statusLabel()->text(),
              QStringLiteral("Location: ") + QDir::cleanPath(m_strRoot + QStringLiteral("/Group1/") + kGroupClicks.at(0))
                  + QStringLiteral("/ClickInfo.txt"));
    pDialog->form()->m_pLoadButton->click();
    CHXSDataset* pDataset = CHXSDataset::getDataset(kGroupClicks.at(0));
    ASSERT_NE(pDataset, nullptr);
    EXPECT_NE(CHXSImageWindow::getImageWindow(pDataset), nullptr);
    QCoreApplication::processEvents();
    const int nLoadedRow = rowOf(pModel, kGroupClicks.at(0));
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(nLoadedRow, 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(1)), 0)));
    EXPECT_TRUE(pDialog->browseManager()->loadedDatasets().contains(
        pDialog->browseListModel()->item(nLoadedRow, 0) ? QDir::cleanPath(m_strRoot + QStringLiteral("/Group1/") +
                                                                         kGroupClicks.at(0) + QStringLiteral("/ClickInfo.txt"))
                                                        : QString()));

    // Closing the window takes the mark away.
    apptest::closeAllDataWindows();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(0)), 0)));
    pDialog->hide();
}

// The browser's Load of an acquisition that is open already, answered Yes: the load closes the
// open window itself and reads the acquisition again into a new one, as File > Open does, though
// the Load holds closing back while its rows load. No other box comes (no "could not be loaded").
TEST_F(BrowseDialog, LoadOfAnOpenAcquisition_AnsweredYes_ReadsItAgainIntoANewWindow)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    ASSERT_TRUE(pDialog->isVisible());
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const QString strClick = kGroupClicks.at(0);
    const auto selectRow = [&] {
        const int nRow = rowOf(pModel, strClick);
        ASSERT_GE(nRow, 0);
        pDialog->browseList()->setCurrentIndex(pModel->index(nRow, 0));
        pDialog->browseList()->selectionModel()->select(pModel->index(nRow, 0),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    selectRow();
    pDialog->form()->m_pLoadButton->click();
    const QPointer<CHXSImageWindow> pFirst = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    ASSERT_FALSE(pFirst.isNull());
    QCoreApplication::processEvents();

    selectRow();
    QStringList lstBoxes;
    {
        hxtest::ModalBoxCloser oAnswers(QMessageBox::Yes, true);
        pDialog->form()->m_pLoadButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        lstBoxes = oAnswers.texts();
    }
    EXPECT_EQ(lstBoxes, QStringList(QStringLiteral("The dataset, %1 is already loaded. Do you want to reload its contents?")
                                        .arg(strClick)));
    EXPECT_TRUE(pFirst.isNull()) << "the open window stayed";
    CHXSImageWindow* pSecond = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    ASSERT_NE(pSecond, nullptr) << "the acquisition was not read again";
    EXPECT_EQ(getApp()->getWorkSpace()->count(false), 1);
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, strClick), 0)));
    EXPECT_TRUE(CHXUtilityFns::canClose()) << "the Load left closing held back";
    pDialog->hide();
}

TEST_F(BrowseDialog, GeneratedSamples_ListedWithTheLabelsTheGeneratorWrites)
{
    // The samples a newcomer generates, as hxacqgen writes them: no label set added by the test.
    hxacqgen::AcquisitionSpec oLumin;
    oLumin.strClickNumber = QStringLiteral("SMP20250101090000");
    hxacqgen::AcquisitionSpec oFluor = oLumin;
    oFluor.strClickNumber = QStringLiteral("SMP20250101090500");
    oFluor.bFluorescent = true;
    ASSERT_FALSE(hxacqgen::writeAcquisition(m_oOther.path(), oLumin).isEmpty());
    ASSERT_FALSE(hxacqgen::writeAcquisition(m_oOther.path(), oFluor).isEmpty());
    ASSERT_FALSE(hxacqgen::writeMultiViewSequence(m_oOther.path(), QStringLiteral("SMPTurn"), oLumin, 3).isEmpty());

    CHXSBrowseDlg* pDialog = browseFromMenu();
    const QString strOther = m_oOther.path();
    CHXSBrowseDlgBase::setFolderChooser([strOther](QWidget*, const QString&, const QString&) { return strOther; });
    pDialog->form()->m_pBrowseButton->click();
    ASSERT_TRUE(apptest::waitFor([pDialog]() { return !pDialog->isBrowsing() && pDialog->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QStringList lstRows = columnTexts(pModel, 0);
    std::sort(lstRows.begin(), lstRows.end());
    EXPECT_EQ(lstRows, (QStringList{QStringLiteral("SMP20250101090000"), QStringLiteral("SMP20250101090500"),
                                    QStringLiteral("SMPTurn")}));
    const int nSequence = rowOf(pModel, QStringLiteral("SMPTurn"));
    ASSERT_GE(nSequence, 0);
    EXPECT_EQ(pModel->item(nSequence, 0)->rowCount(), 3) << "every view of the multi-view sequence";
    // The label set the generator writes is offered, with the user's entries in its columns.
    bool bOffered = false;
    for (int i = 0; i < pDialog->form()->m_pLabelCombo->count(); ++i)
        bOffered = bOffered || pDialog->form()->m_pLabelCombo->itemText(i) == QLatin1String("Helvix Universal");
    EXPECT_TRUE(bOffered);
    const int nExperiment = headerTexts(pModel).indexOf(QStringLiteral("Experiment"));
    ASSERT_GE(nExperiment, 0) << headerTexts(pModel).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(columnTexts(pModel, nExperiment).value(rowOf(pModel, QStringLiteral("SMP20250101090000"))),
              QStringLiteral("Generated sample"));
}

TEST_F(BrowseDialog, Selection_ShowsTheFolderPictureOrNoPreview)
{
    const QString strFolder = m_strRoot + QStringLiteral("/Group1/") + kGroupClicks.at(0);
    QImage oPicture(40, 30, QImage::Format_RGB32);
    oPicture.fill(Qt::blue);
    ASSERT_TRUE(oPicture.save(strFolder + QLatin1Char('/') + kGroupClicks.at(0) + QStringLiteral(".PNG"), "PNG"));
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    ASSERT_TRUE(apptest::waitFor([pDialog]() { return !pDialog->thumbnailLoader()->isRunning(); }));
    auto select = [&](const QString& strClick) {
        const QModelIndex index = pModel->index(rowOf(pModel, strClick), 0);
        pDialog->browseList()->setCurrentIndex(index);
        pDialog->browseList()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect
                                                                   | QItemSelectionModel::Rows);
    };
    select(kGroupClicks.at(0));
    EXPECT_TRUE(pDialog->thumbnailView()->hasImage());
    EXPECT_FALSE(pDialog->thumbnailView()->isShowingMessage());
    EXPECT_EQ(pDialog->form()->m_pDatasetLabel->text(), kGroupClicks.at(0));
    select(kGroupClicks.at(1));
    EXPECT_TRUE(pDialog->thumbnailView()->isShowingMessage());
    EXPECT_EQ(pDialog->thumbnailView()->message(), QStringLiteral("No Preview available"));
    pDialog->hide();
}

TEST_F(BrowseDialog, BrowseAgainWithARowSelected_TheOldRowsGoBeforeTheirEntries)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    // Dropping the selected row moves the selection, and the selection handler reads the rows
    // still listed: none of them may hold an entry that is already freed.
    const QModelIndex oSelected = pModel->index(rowOf(pModel, kGroupClicks.at(1)), 0);
    pDialog->browseList()->setCurrentIndex(oSelected);
    pDialog->browseList()->selectionModel()->select(oSelected,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pDialog = browseFromMenu();
    EXPECT_EQ(pDialog->getBrowsedClicks().keys(), kGroupClicks);
    pDialog->hide();
}

TEST_F(BrowseDialog, RemoveAndBrowsedClicks_LoadedRowsStayAndSequencesAreNotOffered)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();

    // The browsed acquisitions by click number; the sequence and its members are not offered.
    const QMap<QString, QString> oClicks = pDialog->getBrowsedClicks();
    EXPECT_EQ(oClicks.keys(), kGroupClicks);
    EXPECT_EQ(oClicks.value(kGroupClicks.at(1)),
              QDir::cleanPath(m_strRoot + QStringLiteral("/Group1/") + kGroupClicks.at(1)) + QStringLiteral("/ClickInfo.txt"));

    // Remove with a loaded and an unloaded acquisition selected: only the unloaded one goes.
    ASSERT_EQ(pDialog->load(pModel->index(rowOf(pModel, kGroupClicks.at(0)), 0)), HXS_NO_PROBLEM);
    QCoreApplication::processEvents();
    QItemSelectionModel* pSelection = pDialog->browseList()->selectionModel();
    pSelection->clearSelection();
    for (int n : {0, 1})
        pSelection->select(pModel->index(rowOf(pModel, kGroupClicks.at(n)), 0),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    pDialog->form()->m_pRemoveButton->click();
    EXPECT_GE(rowOf(pModel, kGroupClicks.at(0)), 0);
    EXPECT_LT(rowOf(pModel, kGroupClicks.at(1)), 0);
    EXPECT_GE(rowOf(pModel, kGroupClicks.at(2)), 0);
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(0)), 0)));
    EXPECT_FALSE(pDialog->getBrowsedClicks().contains(kGroupClicks.at(1)));
    pDialog->hide();
}

TEST_F(BrowseDialog, RemoveOfSeveralRows_EventsRunBetweenThemAndASecondRemoveIsRefused)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QItemSelectionModel* pSelection = pDialog->browseList()->selectionModel();
    pSelection->clearSelection();
    for (int n : {1, 2})
        pSelection->select(pModel->index(rowOf(pModel, kGroupClicks.at(n)), 0),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int nRows = pModel->rowCount();
    // The window stays responsive between the removed rows; a Remove clicked meanwhile changes
    // nothing of its own.
    int nRowsSeen = -1;
    int nRowsAfterSecond = -1;
    QTimer::singleShot(0, pDialog, [&]() {
        nRowsSeen = pModel->rowCount();
        pDialog->onRemoveButtonClicked();
        nRowsAfterSecond = pModel->rowCount();
    });
    pDialog->form()->m_pRemoveButton->click();
    EXPECT_EQ(nRowsSeen, nRows - 1) << "events ran after the first removed row";
    EXPECT_EQ(nRowsAfterSecond, nRowsSeen);
    EXPECT_EQ(pModel->rowCount(), nRows - 2);
    EXPECT_LT(rowOf(pModel, kGroupClicks.at(1)), 0);
    EXPECT_LT(rowOf(pModel, kGroupClicks.at(2)), 0);
    EXPECT_GE(rowOf(pModel, kGroupClicks.at(0)), 0);
    pDialog->hide();
}

TEST_F(BrowseDialog, FreshBrowse_KeepsTheLoadedEntryAndDropsTheOthers)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const int nRow = rowOf(pModel, kGroupClicks.at(1));
    ASSERT_GE(nRow, 0);
    ASSERT_EQ(pDialog->load(pModel->index(nRow, 2)), HXS_NO_PROBLEM);
    QCoreApplication::processEvents();

    // Browse a folder that holds none of the listed entries: only the loaded one stays.
    EXPECT_EQ(browseOtherFolder(pDialog, QStringLiteral("BRO20240103090000")),
              QStringList({QStringLiteral("BRD20240101120500"), QStringLiteral("BRO20240103090000")}));
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(1)), 0)));
    pDialog->hide();
}

TEST_F(BrowseDialog, LoadAsGroup_TwoSelectedAcquisitionsBecomeOneSequenceAndBothRowsAreMarked)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QItemSelectionModel* pSelection = pDialog->browseList()->selectionModel();
    pSelection->clearSelection();
    for (int n : {0, 2}) {
        const int nRow = rowOf(pModel, kGroupClicks.at(n));
        ASSERT_GE(nRow, 0);
        pSelection->select(pModel->index(nRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ASSERT_TRUE(pDialog->form()->m_pLoadAsGroupButton->isEnabled());
    const QStringList lstBefore = CHXSSequenceDataset::loadedSequenceList();
    pDialog->form()->m_pLoadAsGroupButton->click();
    QCoreApplication::processEvents();
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    ASSERT_EQ(lstSequences.size(), lstBefore.size() + 1);
    CHXSSequenceDataset* pNew = nullptr;
    for (CHXSSequenceDataset* pSequence : lstSequences) {
        if (!lstBefore.contains(pSequence->getSequenceName()))
            pNew = pSequence;
    }
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->getDatasetCount(), 2);
    // Members of a loaded sequence are loaded datasets: both rows are marked, the third is not.
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(0)), 0)));
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(2)), 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(1)), 0)));

    // Closing the sequence's window takes both marks away.
    apptest::closeAllDataWindows();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(0)), 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(2)), 0)));
    pDialog->hide();
}

/// On the dialog's first progress event of a running scan, selects the listed acquisitions
/// \a lstClicks and clicks Load As Group, then aborts the scan.
class LoadAsGroupOnFirstProgress : public QObject {
public:
    LoadAsGroupOnFirstProgress(CHXSBrowseDlg* pDialog, QStringList lstClicks)
        : m_pDialog(pDialog)
        , m_lstClicks(std::move(lstClicks))
    {
        pDialog->installEventFilter(this);
    }
    bool m_bClicked = false;
    bool m_bEnabled = false;
    int m_nSequencesAfter = -1;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (m_bClicked || pEvent->type() != QEvent::Type(BROWSE_PROGRESS_EVENT) || !m_pDialog->isBrowsing())
            return false;
        m_bClicked = true;
        CHXSBrowseListItemModel* pModel = m_pDialog->browseListModel();
        QItemSelectionModel* pSelection = m_pDialog->browseList()->selectionModel();
        pSelection->clearSelection();
        for (const QString& strClick : qAsConst(m_lstClicks)) {
            const int nRow = rowOf(pModel, strClick);
            if (nRow >= 0)
                pSelection->select(pModel->index(nRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        m_bEnabled = m_pDialog->form()->m_pLoadAsGroupButton->isEnabled();
        m_pDialog->form()->m_pLoadAsGroupButton->click();
        m_nSequencesAfter = CHXSSequenceDataset::loadedSequences().size();
        m_pDialog->abortButton()->click();
        return false;
    }

private:
    CHXSBrowseDlg* m_pDialog;
    QStringList m_lstClicks;
};

// Load As Group works while a scan adds to the list: the two acquisitions selected during the
// scan become one sequence at once, as they do when no scan runs.
TEST_F(BrowseDialog, LoadAsGroup_WhileAScanAddsToTheList_MakesTheSequence)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    ASSERT_GE(rowOf(pDialog->browseListModel(), kGroupClicks.at(0)), 0);
    QCheckBox* pAddToList = prepareLongScanAddingTo(pDialog, QStringLiteral("BRL"));
    const int nBefore = CHXSSequenceDataset::loadedSequences().size();
    LoadAsGroupOnFirstProgress oClick(pDialog, {kGroupClicks.at(0), kGroupClicks.at(2)});
    ASSERT_NO_FATAL_FAILURE(browseOtherFolder(pDialog));
    ASSERT_TRUE(oClick.m_bClicked) << "no progress arrived while the scan ran";
    EXPECT_TRUE(oClick.m_bEnabled) << "Load As Group was off during the scan";
    EXPECT_EQ(oClick.m_nSequencesAfter, nBefore + 1);
    CHXSSequenceDataset* pNew = nullptr;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence->getDatasetCount() == 2)
            pNew = pSequence;
    ASSERT_NE(pNew, nullptr);
    pAddToList->click();
    apptest::closeAllDataWindows();
    pDialog->hide();
}

/// On the dialog's first progress event of a running scan, selects every listed row, notes whether
/// Remove is offered, asks for Remove as its click does and notes the rows left, then aborts.
class RemoveOnFirstProgress : public QObject {
public:
    explicit RemoveOnFirstProgress(CHXSBrowseDlg* pDialog) : m_pDialog(pDialog) { pDialog->installEventFilter(this); }
    bool m_bDone = false;
    bool m_bRemoveEnabled = true;
    int m_nRows = -1;
    int m_nRowsAfter = -1;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (m_bDone || pEvent->type() != QEvent::Type(BROWSE_PROGRESS_EVENT) || !m_pDialog->isBrowsing())
            return false;
        m_bDone = true;
        m_nRows = m_pDialog->browseListModel()->rowCount();
        m_pDialog->browseList()->selectAll();
        m_bRemoveEnabled = m_pDialog->form()->m_pRemoveButton->isEnabled();
        m_pDialog->onRemoveButtonClicked();
        m_nRowsAfter = m_pDialog->browseListModel()->rowCount();
        m_pDialog->abortButton()->click();
        return false;
    }

private:
    CHXSBrowseDlg* m_pDialog;
};

// While a scan adds to the list, Remove stays off whatever rows the user selects, and a Remove
// asked for meanwhile removes nothing, since the scan is still filing the entries the rows stand
// for; once the scan has ended Remove is offered again.
TEST_F(BrowseDialog, Remove_WhileAScanAddsToTheList_OffAndRemovesNothing)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    ASSERT_GE(rowOf(pDialog->browseListModel(), kGroupClicks.at(0)), 0);
    QCheckBox* pAddToList = prepareLongScanAddingTo(pDialog, QStringLiteral("BRR"));
    RemoveOnFirstProgress oRemove(pDialog);
    ASSERT_NO_FATAL_FAILURE(browseOtherFolder(pDialog));
    ASSERT_TRUE(oRemove.m_bDone) << "no progress arrived while the scan ran";
    ASSERT_GT(oRemove.m_nRows, 0) << "no rows were listed while the scan ran";
    EXPECT_FALSE(oRemove.m_bRemoveEnabled) << "Remove was offered during the scan";
    EXPECT_EQ(oRemove.m_nRowsAfter, oRemove.m_nRows) << "Remove took rows out during the scan";
    EXPECT_GE(rowOf(pDialog->browseListModel(), kGroupClicks.at(0)), 0);
    EXPECT_TRUE(pDialog->form()->m_pRemoveButton->isEnabled());
    pAddToList->click();
    pDialog->hide();
}

TEST_F(BrowseDialog, BatchBrowser_BrowseSwitchesBatchModeOnAndCloseSwitchesItOff)
{
    CHXSSpumBrowseDlg* pBatch = getApp()->getSpumBrowseDialog();
    ASSERT_NE(pBatch, nullptr);
    EXPECT_EQ(getApp()->getSpumBrowseDialog(), pBatch) << "made once";
    // Both browsers are top-level windows of their own with a title bar, known to the workspace.
    for (QDialog* pBrowser : {static_cast<QDialog*>(getApp()->getBrowseDialog()), static_cast<QDialog*>(pBatch)}) {
        EXPECT_EQ(pBrowser->parentWidget(), nullptr);
        EXPECT_EQ(pBrowser->windowType(), Qt::Window);
        // Title, minimise, maximise and close buttons (Qt adds the system menu that carries them).
        for (const Qt::WindowType eHint : {Qt::WindowTitleHint, Qt::WindowMinimizeButtonHint,
                                           Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(pBrowser->windowFlags().testFlag(eHint)) << std::hex << int(eHint);
        EXPECT_EQ(pBrowser->windowFlags() & ~Qt::WindowSystemMenuHint,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        EXPECT_TRUE(getApp()->getWorkSpace()->getTBDlgList()->contains(pBrowser));
    }
    CHXUtilityFns::setSpumBatchStatus(false);
    getApp()->setSpumBatchStatus(false);
    pBatch->show();
    pBatch->form()->m_pBrowseButton->click();
    ASSERT_TRUE(apptest::waitFor([pBatch]() { return !pBatch->isBrowsing() && pBatch->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_TRUE(getApp()->getSpumBatchStatus());
    // In batch mode single acquisitions are not listed (sequences only, by the batch filters).
    for (const QString& strClick : kGroupClicks)
        EXPECT_FALSE(columnTexts(pBatch->browseListModel(), 0).contains(strClick));
    // Closing the batch browser also puts a shown tool palette away.
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    pPalette->show();
    pBatch->form()->m_pCloseButton->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pBatch->isVisible());
    EXPECT_FALSE(pPalette->isVisible());
    EXPECT_FALSE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_FALSE(getApp()->getSpumBatchStatus());

    // A cancelled chooser switches batch mode off again.
    CHXSBrowseDlgBase::setFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    pBatch->show();
    pBatch->form()->m_pBrowseButton->click();
    EXPECT_FALSE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_FALSE(getApp()->getSpumBatchStatus());
    pBatch->hide();
}

/// Runs an action on the dialog's first progress event of a running scan, then presses Abort.
class ActOnFirstProgress : public QObject {
public:
    ActOnFirstProgress(CHXSBrowseDlgBase* pDialog, std::function<void()> action)
        : m_pDialog(pDialog), m_action(std::move(action))
    {
        pDialog->installEventFilter(this);
    }
    bool m_bDone = false;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (m_bDone || pEvent->type() != QEvent::Type(BROWSE_PROGRESS_EVENT) || !m_pDialog->isBrowsing())
            return false;
        m_bDone = true;
        m_action();
        m_pDialog->abortButton()->click();
        return false;
    }

private:
    CHXSBrowseDlgBase* m_pDialog;
    std::function<void()> m_action;
};

// The batch browser's Close pressed while its scan runs: the window stays for the scan, and so
// does batch mode, with the tool palette as it was; the scan goes on in batch mode. Once the scan
// has ended, Close leaves batch mode and closes.
TEST_F(BrowseDialog, BatchBrowser_CloseDuringAScan_RefusedAndBatchModeStaysOn)
{
    CHXSSpumBrowseDlg* pBatch = getApp()->getSpumBrowseDialog();
    ASSERT_NE(pBatch, nullptr);
    CHXUtilityFns::setSpumBatchStatus(false);
    getApp()->setSpumBatchStatus(false);
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    apptest::LogCapture oLog;
    pBatch->show();
    bool bVisible = false;
    bool bBatchStatus = false;
    bool bAppBatchStatus = false;
    bool bPaletteShown = false;
    ActOnFirstProgress oClose(pBatch, [&] {
        pPalette->show();
        pBatch->form()->m_pCloseButton->click();
        bVisible = pBatch->isVisible() && pBatch->isBrowsing();
        bBatchStatus = CHXUtilityFns::getSpumBatchStatus();
        bAppBatchStatus = getApp()->getSpumBatchStatus();
        bPaletteShown = pPalette->isVisible();
    });
    pBatch->form()->m_pBrowseButton->click();
    ASSERT_TRUE(apptest::waitFor([pBatch]() { return !pBatch->isBrowsing() && pBatch->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(oClose.m_bDone) << "no progress arrived while the scan ran";
    EXPECT_TRUE(bVisible) << "the batch browser closed under its scan";
    EXPECT_TRUE(bBatchStatus) << "a refused close left batch mode";
    EXPECT_TRUE(bAppBatchStatus) << "a refused close switched the application's batch flag off";
    EXPECT_TRUE(bPaletteShown) << "a refused close put the tool palette away";
    EXPECT_TRUE(pBatch->isVisible());
    EXPECT_TRUE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_TRUE(getApp()->getSpumBatchStatus());
    EXPECT_EQ(oLog.messages(QStringLiteral("Warning"))
                  .count(QStringLiteral("Close is refused while the browse scan works: press it again once it has ended.")),
              1)
        << oLog.messages().join(QLatin1Char('\n')).toStdString();

    // The scan over, Close is taken and leaves batch mode.
    pBatch->form()->m_pCloseButton->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pBatch->isVisible());
    EXPECT_FALSE(pPalette->isVisible());
    EXPECT_FALSE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_FALSE(getApp()->getSpumBatchStatus());
}

/// Presses Abort on the dialog's first progress event, after trying Remove while the scan runs.
class AbortOnFirstProgress : public QObject {
public:
    explicit AbortOnFirstProgress(CHXSBrowseDlg* pDialog) : m_pDialog(pDialog) { pDialog->installEventFilter(this); }
    bool m_bPressed = false;
    bool m_bRemoveRefused = false;
    bool m_bCloseRefused = false;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (m_bPressed || pEvent->type() != QEvent::Type(BROWSE_PROGRESS_EVENT) || !m_pDialog->isBrowsing())
            return false;
        // While the scan runs, Remove is off and refuses even when called.
        const int nRows = m_pDialog->browseListModel()->rowCount();
        m_pDialog->browseList()->selectAll();
        m_pDialog->onRemoveButtonClicked();
        m_bRemoveRefused = !m_pDialog->form()->m_pRemoveButton->isEnabled()
                           && m_pDialog->browseListModel()->rowCount() == nRows;
        // Closing is refused too: the window stays while its scan runs.
        m_pDialog->close();
        m_bCloseRefused = m_pDialog->isVisible() && m_pDialog->isBrowsing();
        m_pDialog->abortButton()->click();
        m_bPressed = true;
        return false;
    }

private:
    CHXSBrowseDlg* m_pDialog;
};

TEST_F(BrowseDialog, AbortMidScan_EndsEarlyAndTheDialogIsIdleAgain)
{
    // Many records in many folders, so that the scan is still running when Abort is pressed.
    constexpr int kRecords = 3000;
    QTemporaryDir oMany;
    for (int n = 0; n < kRecords; ++n) {
        hxacqgen::AcquisitionSpec oSpec = spec(QStringLiteral("BRA202401011%1").arg(n, 5, 10, QLatin1Char('0')));
        hxtest::writeFile(oMany.path() + QStringLiteral("/G%1/%2/ClickInfo.txt").arg(n / 50).arg(oSpec.strClickNumber),
                          hxacqgen::clickInfoText(oSpec) + kLabels);
    }
    CHXSBrowseDlg oDialog;
    oDialog.show();
    AbortOnFirstProgress oAbort(&oDialog);
    EXPECT_EQ(oDialog.browse(oMany.path()), HXS_NO_PROBLEM);
    ASSERT_TRUE(apptest::waitFor([&]() { return oDialog.abortButton()->isHidden(); }));
    EXPECT_TRUE(oAbort.m_bPressed);
    EXPECT_TRUE(oAbort.m_bRemoveRefused);
    EXPECT_TRUE(oAbort.m_bCloseRefused);
    EXPECT_LT(oDialog.browseListModel()->rowCount(), kRecords);
    EXPECT_TRUE(oDialog.form()->m_pBrowseButton->isEnabled());
    EXPECT_TRUE(oDialog.form()->m_pRemoveButton->isEnabled());
    EXPECT_TRUE(oDialog.progressBar()->isHidden());
    EXPECT_TRUE(oDialog.statusLabel()->text().isEmpty());
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

TEST_F(BrowseDialog, SavedColumnList_InUseAgainAfterARestart)
{
    CHXPreference::loadPreferences();
    activateUser(QStringLiteral("BRU"));
    {
        CHXSBrowseDlg oDialog;
        browseShown(oDialog);
        oDialog.onSaveConfigDlg({QStringLiteral("Date and Time"), QStringLiteral("Binning")}, QStringLiteral("Mine"));
        EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Mine"));
        oDialog.onUserSavedListComboActivate(QStringLiteral("Mine"));
        EXPECT_EQ(oDialog.shownColumns(), QStringList({QStringLiteral("Date and Time"), QStringLiteral("Binning")}));
        // Closing remembers the list in use; the program writes the preferences at exit.
        oDialog.close();
        ASSERT_EQ(CHXPreference::getActiveUser()->saveData(), HXS_NO_PROBLEM);
    }
    // A restart: the preferences read again from disk, a new dialog, a new browse.
    restartAs(QStringLiteral("BRU"));
    CHXSBrowseDlg oAgain;
    browseShown(oAgain);
    EXPECT_EQ(oAgain.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(oAgain.shownColumns(), QStringList({QStringLiteral("Date and Time"), QStringLiteral("Binning")}));
}

/// In a child process of the test: the user BRE made active in a program-data folder of its own,
/// \a change made to the column lists in the program's browser, then File > Exit. Tells on the
/// standard error whether the user's preference file held what \a holds looks for before and
/// after the exit, and ends the process (the exit has ended the program).
[[noreturn]] void changeListsThenFileExit(const std::function<void(CHXSBrowseDlg*)>& change,
                                          const std::function<bool(const QByteArray&)>& holds)
{
    apptest::ScopedSupportRoot root;
    CHXPreference::loadPreferences();
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(QStringLiteral("BRE"), QString());
    pUsers->setActiveUser(static_cast<unsigned>(pUsers->getUserIndex(QStringLiteral("BRE"))));
    const QString strUserFile = CHXPreference::getActiveUser()->getUserFilePath();
    change(getApp()->getBrowseDialog());
    const bool bBefore = holds(hxtest::readFile(strUserFile));
    apptest::whenModalShown([](QWidget* pWidget) {
        std::fprintf(stderr, "a box came up at the exit: %s\n", qPrintable(pWidget->windowTitle()));
        std::_Exit(5);
    });
    QAction* pExit = CHXUtilityFns::getAction(QStringLiteral("Exit"));
    if (!pExit) {
        std::fprintf(stderr, "no File > Exit\n");
        std::_Exit(4);
    }
    pExit->trigger();
    const bool bAfter = holds(hxtest::readFile(strUserFile));
    std::fprintf(stderr, "before the exit: %s; after the exit: %s\n", bBefore ? "in the file" : "not in the file",
                 bAfter ? "in the file" : "not in the file");
    std::fflush(stderr);
    std::_Exit(0);
}

// A saved column list is not lost at the program's exit: File > Exit writes the user's
// preferences with it. The exit ends the program, so it runs in a child process that runs this
// test alone.
TEST_F(BrowseDialog, SavedColumnList_FileExit_IsInThePreferenceFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto save = [](CHXSBrowseDlg* pBrowser) {
        pBrowser->onSaveConfigDlg({QStringLiteral("Binning"), QStringLiteral("Date and Time")}, QStringLiteral("Mine"));
    };
    const auto holds = [](const QByteArray& file) { return file.contains("User List Name 1:\tMine\nList 1:\t30,29\n"); };
    EXPECT_EXIT(changeListsThenFileExit(save, holds), testing::ExitedWithCode(0),
                "before the exit: not in the file; after the exit: in the file");
}

// A delete in the browser's column configuration is not lost at the program's exit either: the
// preference file keeps the deleted list until File > Exit writes the user's preferences, which
// then hold the other list renumbered and the deleted one no more.
TEST_F(BrowseDialog, DeletedColumnList_FileExit_GoneFromThePreferenceFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto remove = [this](CHXSBrowseDlg* pBrowser) {
        pBrowser->onSaveConfigDlg({QStringLiteral("Binning"), QStringLiteral("Date and Time")}, QStringLiteral("Mine"));
        pBrowser->onSaveConfigDlg({QStringLiteral("Date and Time")}, QStringLiteral("Other"));
        // The two lists in the preference file, as an earlier session left them.
        if (CHXPreference::getActiveUser()->saveData() != HXS_NO_PROBLEM) {
            std::fprintf(stderr, "the preferences could not be saved\n");
            std::_Exit(3);
        }
        // File > Browse, Configure, "Mine" chosen and deleted, the configuration closed.
        browseFromMenu();
        pBrowser->form()->m_pConfigureButton->click();
        CHXSBrowseConfigurationDlg* pConfig = pBrowser->configDialog();
        QComboBox* pLists = pConfig ? pConfig->m_pMeasurementTypesCB : nullptr;
        const int nMine = pLists ? pLists->findText(QStringLiteral("Mine")) : -1;
        if (nMine < 0) {
            std::fprintf(stderr, "no list Mine to choose\n");
            std::_Exit(3);
        }
        pLists->setCurrentIndex(nMine);
        emit pLists->textActivated(QStringLiteral("Mine"));
        pConfig->m_pDeleteButton->click();
        pConfig->m_pCloseButton->click();
        const QStringList lstLeft = browsecolumns::savedNames(CHXPreference::getActiveUser());
        if (lstLeft != QStringList({QStringLiteral("Other")}) || pLists->findText(QStringLiteral("Mine")) >= 0
            || pBrowser->form()->m_pUserSavedListCB->findText(QStringLiteral("Mine")) >= 0) {
            std::fprintf(stderr, "the delete left %s\n", qPrintable(lstLeft.join(QLatin1Char(','))));
            std::_Exit(3);
        }
    };
    const auto holds = [](const QByteArray& file) {
        return file.contains("*** User Saved Browse List:\t\r\nUser List Name 1:\tOther\nList 1:\t29\n")
               && !file.contains("Mine") && !file.contains("User List Name 2");
    };
    EXPECT_EXIT(changeListsThenFileExit(remove, holds), testing::ExitedWithCode(0),
                "before the exit: not in the file; after the exit: in the file");
}

TEST_F(BrowseDialog, ConfigureButton_ChosenColumnsSavedAndShownAgainAfterARestart)
{
    CHXPreference::loadPreferences();
    activateUser(QStringLiteral("BRC"));
    const QStringList lstChosen = {QStringLiteral("Binning"), QStringLiteral("Date and Time")};
    {
        CHXSBrowseDlg oDialog;
        browseShown(oDialog);
        ASSERT_TRUE(oDialog.form()->m_pConfigureButton->isEnabled());
        oDialog.form()->m_pConfigureButton->click();
        CHXSBrowseConfigurationDlg* pConfig = oDialog.configDialog();
        ASSERT_NE(pConfig, nullptr);
        EXPECT_TRUE(pConfig->isVisible());
        EXPECT_EQ(pConfig->parent(), &oDialog);
        // Filled from the browse list: what it shows, and the rest of its columns.
        const QStringList lstShown = oDialog.shownColumns();
        ASSERT_FALSE(lstShown.isEmpty());
        QStringList lstSelected;
        for (int n = 0; n < pConfig->m_pSelectListBox->count(); ++n)
            lstSelected << pConfig->m_pSelectListBox->item(n)->text();
        EXPECT_EQ(lstSelected, lstShown);
        for (int n = 0; n < pConfig->m_pAvailableListBox->count(); ++n)
            EXPECT_FALSE(lstShown.contains(pConfig->m_pAvailableListBox->item(n)->text()));

        // Everything removed leaves the click-number column; two columns added, then swapped.
        pConfig->m_pSelectListBox->selectAll();
        pConfig->m_pRemoveButton->click();
        EXPECT_TRUE(oDialog.shownColumns().isEmpty());
        EXPECT_FALSE(oDialog.browseList()->isColumnHidden(0));
        for (const QString& strLabel : {lstChosen.at(1), lstChosen.at(0)}) {
            const auto lstFound = pConfig->m_pAvailableListBox->findItems(strLabel, Qt::MatchExactly);
            ASSERT_EQ(lstFound.size(), 1) << strLabel.toStdString();
            emit pConfig->m_pAvailableListBox->itemDoubleClicked(lstFound.first());
        }
        EXPECT_EQ(oDialog.shownColumns(), QStringList({lstChosen.at(1), lstChosen.at(0)}));
        pConfig->m_pSelectListBox->clearSelection();
        pConfig->m_pSelectListBox->item(1)->setSelected(true);
        EXPECT_TRUE(pConfig->m_pMoveUpButton->isEnabled());
        pConfig->m_pMoveUpButton->click();
        EXPECT_EQ(oDialog.shownColumns(), lstChosen);

        // Saved under a name: offered by the browser at once and kept in the user's preferences;
        // the preference file is not written for it.
        const QString strUserFile = CHXPreference::getActiveUser()->getUserFilePath();
        const QByteArray before = hxtest::readFile(strUserFile);
        pConfig->m_pUserDefListNameTextEdit->setText(QStringLiteral("Mine"));
        EXPECT_EQ(pConfig->m_pSaveButton->text(), QStringLiteral("Save"));
        pConfig->m_pSaveButton->click();
        EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Mine"));
        EXPECT_EQ(pConfig->m_pMeasurementTypesCB->currentText(), QStringLiteral("Mine"));
        EXPECT_EQ(browsecolumns::listTextForName(CHXPreference::getActiveUser(), QStringLiteral("Mine")),
                  QStringLiteral("30,29"));
        EXPECT_EQ(hxtest::readFile(strUserFile), before) << "the save wrote the preference file";

        pConfig->m_pCloseButton->click();
        EXPECT_FALSE(pConfig->isVisible());
        EXPECT_EQ(oDialog.savedAvailableList().size(), pConfig->m_pAvailableListBox->count());
        oDialog.close();
        // The program's own log-out saves the user's preferences: the list is in the file, and the
        // same user chosen again at the log-in prompt has it.
        ASSERT_TRUE(apptest::logOutAndChoose(QStringLiteral("BRC")));
        ASSERT_EQ(CHXPreference::getActiveUserName(), QStringLiteral("BRC"));
        EXPECT_TRUE(hxtest::readFile(strUserFile).contains("User List Name 1:\tMine\nList 1:\t30,29\n"));
    }
    restartAs(QStringLiteral("BRC"));
    CHXSBrowseDlg oAgain;
    browseShown(oAgain);
    EXPECT_EQ(oAgain.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(oAgain.shownColumns(), lstChosen);
    oAgain.form()->m_pConfigureButton->click();
    CHXSBrowseConfigurationDlg* pConfig = oAgain.configDialog();
    ASSERT_NE(pConfig, nullptr);
    EXPECT_EQ(pConfig->m_pMeasurementTypesCB->currentText(), QStringLiteral("Mine"));
    ASSERT_EQ(pConfig->m_pSelectListBox->count(), 2);
    EXPECT_EQ(pConfig->m_pSelectListBox->item(0)->text(), lstChosen.at(0));
    // Choosing "Default" in the configuration dialog gives the browsing arrangement back.
    pConfig->onUserListTypeChange(QStringLiteral("Default"));
    EXPECT_EQ(oAgain.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Default"));
    EXPECT_GT(oAgain.shownColumns().size(), 2);
    pConfig->hide();
}

TEST_F(BrowseDialog, BrowseButton_QuickScanKeepsTheColumnListTheUserChose)
{
    CHXPreference::loadPreferences();
    activateUser(QStringLiteral("BRQ"));
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    ASSERT_EQ(browsecolumns::saveList(pUser, {QStringLiteral("Group")}, QStringLiteral("Stored")), HXS_NO_PROBLEM);
    ASSERT_EQ(browsecolumns::saveList(pUser, {QStringLiteral("Binning")}, QStringLiteral("Chosen")), HXS_NO_PROBLEM);
    browsecolumns::savedListSection(pUser)->addKeyValue(QStringLiteral("User Saved Name"), QStringLiteral("Stored"));
    CHXSBrowseDlg oDialog;
    browseShown(oDialog);
    ASSERT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Stored"));

    // The user picks the other list, then browses again, many times: a scan that ends before the
    // dialog begins to wait for it is handled as a longer one, the chosen list stays.
    QComboBox* pLists = oDialog.form()->m_pUserSavedListCB;
    pLists->setCurrentIndex(pLists->findText(QStringLiteral("Chosen")));
    emit pLists->textActivated(QStringLiteral("Chosen"));
    ASSERT_EQ(oDialog.shownColumns(), QStringList({QStringLiteral("Binning")}));
    const QString strRoot = m_strRoot;
    CHXSBrowseDlgBase::setFolderChooser([strRoot](QWidget*, const QString&, const QString&) { return strRoot; });
    for (int nRound = 0; nRound < 40; ++nRound) {
        SCOPED_TRACE(nRound);
        oDialog.form()->m_pBrowseButton->click();
        // The scan's end is handled before the click returns.
        EXPECT_TRUE(oDialog.abortButton()->isHidden());
        QCoreApplication::processEvents();
        EXPECT_EQ(pLists->currentText(), QStringLiteral("Chosen"));
        EXPECT_EQ(oDialog.shownColumns(), QStringList({QStringLiteral("Binning")}));
        if (HasFailure())
            break;
    }
}

TEST_F(BrowseDialog, ActiveUserChange_IgnoredWhileHiddenFollowedWhileMinimised)
{
    CHXPreference::loadPreferences();
    const struct {
        QString user, list, label;
    } users[] = {{"BRX", "Alist", "Group"}, {"BRY", "Blist", "Experiment"}};
    for (const auto& u : users) {
        activateUser(u.user);
        CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
        ASSERT_EQ(browsecolumns::saveList(pUser, {u.label}, u.list), HXS_NO_PROBLEM);
        browsecolumns::savedListSection(pUser)->addKeyValue(QStringLiteral("User Saved Name"), u.list);
    }
    activateUser(users[0].user);
    CHXSBrowseDlg oDialog;
    browseShown(oDialog);
    EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), users[0].list);
    EXPECT_EQ(oDialog.shownColumns(), QStringList({users[0].label}));

    activateUser(users[1].user);
    oDialog.hide();
    emit CHXPreference::getSignalHandler()->activeUserChanged();
    EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), users[0].list);
    EXPECT_EQ(oDialog.shownColumns(), QStringList({users[0].label}));

    oDialog.showMinimized();
    ASSERT_TRUE(oDialog.isMinimized());
    emit CHXPreference::getSignalHandler()->activeUserChanged();
    EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), users[1].list);
    EXPECT_EQ(oDialog.shownColumns(), QStringList({users[1].label}));
    EXPECT_FALSE(oDialog.form()->m_pUserSavedListCB->findText(users[0].list) >= 0);
}

TEST_F(BrowseDialog, DicomEntry_AnExportedAcquisitionIsListedLoadedAndMarked)
{
    // The program's own DICOM export of one generated acquisition, placed inside the tree.
    const QString strClick = kGroupClicks.at(0);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(m_strRoot + QStringLiteral("/Group1/") + strClick + QStringLiteral("/ClickInfo.txt"),
                                                true, nullptr),
              HXS_NO_PROBLEM);
    const QString strTarget = m_strRoot + QStringLiteral("/Dicom");
    ASSERT_TRUE(QDir().mkpath(strTarget));
    {
        graphtest::ModalScript oScript;
        oScript.saveAs(strTarget, QString());
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "exportDcm", Qt::DirectConnection));
        EXPECT_TRUE(oScript.done());
    }
    const QString strFile = strTarget + QLatin1Char('/') + strClick + QLatin1Char('/') + strClick + QStringLiteral(".dcm");
    ASSERT_TRUE(QFileInfo::exists(strFile));
    apptest::closeAllDataWindows();

    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const int nDicom = rowOfPath(pModel, strFile);
    ASSERT_GE(nDicom, 0) << columnTexts(pModel, 0).join(',').toStdString();
    const QString strRecord = m_strRoot + QStringLiteral("/Group1/") + strClick + QStringLiteral("/ClickInfo.txt");
    ASSERT_GE(rowOfPath(pModel, strRecord), 0);

    pDialog->browseList()->selectionModel()->select(pModel->index(nDicom, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(pDialog->form()->m_pLoadButton->isEnabled());
    pDialog->form()->m_pLoadButton->click();
    QCoreApplication::processEvents();
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
    ASSERT_NE(pDataset, nullptr);
    EXPECT_NE(CHXSImageWindow::getImageWindow(pDataset), nullptr);
    // Only the DICOM row is marked: the folder record of the same acquisition is another file.
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strFile), 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strRecord), 0)));
    pDialog->hide();
}

// A record the walk found under a file name of another case is marked once its acquisition is
// loaded, and the mark goes with the acquisition.
TEST_F(BrowseDialog, RecordNamedInAnotherCase_MarkedWhileLoaded)
{
    const QString strFolder = m_strRoot + QStringLiteral("/Group1/") + kGroupClicks.at(1);
    ASSERT_TRUE(QFile::rename(strFolder + QStringLiteral("/ClickInfo.txt"), strFolder + QStringLiteral("/clickinfo.txt")));
    const QString strRecord = QDir::cleanPath(strFolder + QStringLiteral("/clickinfo.txt"));
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const int nRow = rowOfPath(pModel, strRecord);
    ASSERT_GE(nRow, 0) << columnTexts(pModel, 0).join(',').toStdString();
    pDialog->browseList()->selectionModel()->select(pModel->index(nRow, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pDialog->form()->m_pLoadButton->click();
    QCoreApplication::processEvents();
    ASSERT_NE(CHXSDataset::getDataset(kGroupClicks.at(1)), nullptr);
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strRecord), 0)));
    EXPECT_TRUE(pDialog->isBrowseListItemAlreadyLoaded(
        static_cast<CHXSBrowseTreeItem*>(pModel->item(rowOfPath(pModel, strRecord), 0))));
    apptest::closeAllDataWindows();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strRecord), 0)));
    pDialog->hide();
}

TEST_F(BrowseDialog, SaveAs_TheMarkMovesToTheSavedCopy)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const QString strClick = kGroupClicks.at(1);
    const QString strOld = m_strRoot + QStringLiteral("/Group1/") + strClick + QStringLiteral("/ClickInfo.txt");
    ASSERT_EQ(pDialog->load(pModel->index(rowOfPath(pModel, strOld), 0)), HXS_NO_PROBLEM);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strOld), 0)));

    const QString strTarget = m_strRoot + QStringLiteral("/Saved");
    ASSERT_TRUE(QDir().mkpath(strTarget));
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->showWindow(pWindow, false);
    {
        graphtest::ModalScript oScript;
        oScript.saveAs(strTarget, QString());
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "saveAs", Qt::DirectConnection));
        EXPECT_TRUE(oScript.done());
    }
    const QString strNew = strTarget + QLatin1Char('/') + strClick + QStringLiteral("/ClickInfo.txt");
    ASSERT_TRUE(QFileInfo::exists(strNew));
    // The listed row names the former place: its mark goes at once.
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strOld), 0)));

    // Browsed again, the saved copy is the marked one.
    pDialog->form()->m_pBrowseButton->click();
    ASSERT_TRUE(apptest::waitFor([pDialog]() { return !pDialog->isBrowsing() && pDialog->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    ASSERT_GE(rowOfPath(pModel, strNew), 0);
    ASSERT_GE(rowOfPath(pModel, strOld), 0);
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strNew), 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pModel->item(rowOfPath(pModel, strOld), 0)));
    pDialog->hide();
}

// A folder the user may not read, chosen through File > Browse or through the browser's Browse
// button, gives the standard status box and nothing else: from the menu the browser stays hidden,
// and the rows listed before stay, where a fresh browse of it would drop the rows not loaded and
// then list nothing without a word.
TEST_F(BrowseDialog, UnreadableFolder_StatusBoxShownAndTheListStaysAsItWas)
{
    const QString strLocked = m_oOther.path() + QStringLiteral("/Locked");
    appendLabels(hxacqgen::writeAcquisition(strLocked, spec(QStringLiteral("BRL20240105090000")))
                 + QStringLiteral("/ClickInfo.txt"));
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const QStringList lstRows = columnTexts(pModel, 0);
    ASSERT_FALSE(lstRows.isEmpty());
    CHXSBrowseDlgBase::setFolderChooser([strLocked](QWidget*, const QString&, const QString&) { return strLocked; });
    ASSERT_TRUE(QFile::setPermissions(strLocked, QFileDevice::Permissions()));
    struct ModesBack {
        QString strFolder;
        ~ModesBack()
        {
            QFile::setPermissions(strFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    } oModesBack{strLocked};
    for (const bool bFromMenu : {true, false}) {
        SCOPED_TRACE(bFromMenu ? "File > Browse" : "the Browse button");
        // The folder's mode holds also for a test that runs as root.
        hxtest::EnforcedFileModes oModes;
        if (!oModes.isActive())
            GTEST_SKIP() << "root passes over the folder's mode here (its capabilities cannot be given up), so no "
                            "folder is unreadable";
        ASSERT_FALSE(QFileInfo(strLocked).isReadable());
        hxtest::ModalBoxCloser oBoxes;
        if (bFromMenu) {
            pDialog->hide();
            QMetaObject::invokeMethod(getApp()->getMainMenu(), "browse", Qt::DirectConnection);
        } else {
            pDialog->show();
            pDialog->form()->m_pBrowseButton->click();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(oBoxes.texts(), QStringList(QStringLiteral(" Read permissions not enabled for the specified Folder or File.")));
        EXPECT_EQ(pDialog->isVisible(), !bFromMenu);
        EXPECT_FALSE(pDialog->isBrowsing());
        EXPECT_EQ(columnTexts(pModel, 0), lstRows);
    }
    pDialog->hide();
}

TEST_F(BrowseDialog, BrowseCommand_BrowserUpAlready_BackAtItsPlaceWithoutANewScan)
{
    QAction* pCopy = CHXUtilityFns::getAction(QStringLiteral("Copy"));
    ASSERT_NE(pCopy, nullptr);
    pCopy->setEnabled(false);
    CHXSBrowseDlg* pDialog = browseFromMenu();
    ASSERT_TRUE(pDialog->isVisible());
    EXPECT_TRUE(pCopy->isEnabled()) << "a browsed list can be copied";
    const int nRows = pDialog->browseListModel()->rowCount();
    ASSERT_GT(nRows, 0);

    for (bool bMinimised : {false, true}) {
        pDialog->move(300, 240);
        if (bMinimised)
            pDialog->showMinimized();
        pCopy->setEnabled(false);
        int nChooser = 0;
        CHXSBrowseDlgBase::setFolderChooser([&nChooser](QWidget*, const QString&, const QString&) {
            ++nChooser;
            return QString();
        });
        QMetaObject::invokeMethod(getApp()->getMainMenu(), "browse", Qt::DirectConnection);
        EXPECT_EQ(nChooser, 0) << "no new folder is asked for";
        EXPECT_FALSE(pDialog->isBrowsing());
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_FALSE(pDialog->isMinimized());
        EXPECT_EQ(pDialog->pos(), QPoint(0, 70)) << bMinimised;
        EXPECT_EQ(pDialog->browseListModel()->rowCount(), nRows);
        EXPECT_TRUE(pCopy->isEnabled()) << "the list shown again can be copied; minimised: " << bMinimised;
    }

    // While input is disabled or loading is not allowed the command does nothing.
    pDialog->hide();
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    for (int nCase = 0; nCase < 2; ++nCase) {
        int nChooser = 0;
        CHXSBrowseDlgBase::setFolderChooser([&nChooser](QWidget*, const QString&, const QString&) {
            ++nChooser;
            return QString();
        });
        if (nCase == 0)
            CHXProcess::setDisableUserInteraction(true);
        else
            pMenu->allowLoad(false);
        QMetaObject::invokeMethod(pMenu, "browse", Qt::DirectConnection);
        CHXProcess::setDisableUserInteraction(false);
        pMenu->allowLoad(true);
        EXPECT_EQ(nChooser, 0) << nCase;
        EXPECT_FALSE(pDialog->isVisible()) << nCase;
    }
}

TEST_F(BrowseDialog, BatchBrowser_ListsSequencesOfTheChosenFiltersAndUnmixLoadsAndStarts)
{
    // A sequence of fluorescent acquisitions (excitation DsRed, emission GFP) beside the tree's
    // luminescent one and its single acquisitions.
    writeFluorescentSequence();

    // The unmixing plug-in's request: filters set, batch mode on, the batch browser browsing.
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    QSignalSpy oStarted(pMenu, SIGNAL(signalStartUnmixing()));
    CHXUtilityFns::setSpumBatchProcessingCount(0);
    pMenu->onLoadBrowseDlg({QStringLiteral("DsRed")}, {QStringLiteral("GFP")});
    CHXSSpumBrowseDlg* pBatch = getApp()->getSpumBrowseDialog();
    ASSERT_TRUE(apptest::waitFor([pBatch]() { return !pBatch->isBrowsing() && pBatch->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pBatch->isVisible());
    EXPECT_TRUE(getApp()->getSpumBatchStatus());
    CHXSBrowseListItemModel* pModel = pBatch->browseListModel();
    EXPECT_EQ(columnTexts(pModel, 0), QStringList({QStringLiteral("BRFluo")}));
    ASSERT_EQ(pModel->rowCount(), 1);

    // Unmix loads the chosen sequence and starts the batch.
    const int nSequences = CHXSSequenceDataset::loadedSequences().size();
    pBatch->browseList()->selectionModel()->select(pModel->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pBatch->form()->m_pUnmixButton->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(oStarted.count(), 1);
    // The load ends batch mode; the count of Unmix runs stays for the next one.
    EXPECT_FALSE(getApp()->getSpumBatchStatus());
    EXPECT_EQ(CHXUtilityFns::getSpumBatchProcessingCount(), 1);
    EXPECT_EQ(CHXSSequenceDataset::loadedSequences().size(), nSequences + 1);
    EXPECT_TRUE(pBatch->isRowMarked(pModel->item(0, 0)));

    pBatch->form()->m_pCloseButton->click();
    EXPECT_FALSE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_FALSE(getApp()->getSpumBatchStatus());
    CHXUtilityFns::setSpumBatchProcessingCount(0);
}

/// Counts the one-entry events a browser receives, and the rows its list holds when the end of
/// its scan arrives (before the browser handles it).
class BrowseEventsSeen : public QObject {
public:
    explicit BrowseEventsSeen(CHXSBrowseDlgBase* pDialog) : m_pDialog(pDialog) { pDialog->installEventFilter(this); }
    int m_nEntries = 0;
    int m_nRowsAtEnd = -1;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Type(BROWSE_ONE_FILE_EVENT))
            ++m_nEntries;
        else if (pEvent->type() == QEvent::Type(BROWSE_END_EVENT))
            m_nRowsAtEnd = m_pDialog->browseListModel()->rowCount();
        return false;
    }

private:
    CHXSBrowseDlgBase* m_pDialog;
};

// File > Browse while the batch browser has the batch status on: the plain browser's walk, in
// batch mode as the status gives, hands what it finds to the plain browser, entry by entry as the
// walk finds them, and the batch browser receives and gains nothing. A row holds an entry of the
// registry of its own browser's walk: a Remove or a new browse in the plain browser frees the
// plain browser's entries and leaves the batch browser's row as it was, its entry still its own.
TEST_F(BrowseDialog, PlainBrowseWhileBatchStatusOn_EntriesListedInThePlainBrowserOnly)
{
    const QString strRecord = QDir::cleanPath(writeFluorescentSequence() + QStringLiteral("/SequenceInfo.txt"));
    getApp()->getMainMenu()->onLoadBrowseDlg({QStringLiteral("DsRed")}, {QStringLiteral("GFP")});
    CHXSSpumBrowseDlg* pBatch = getApp()->getSpumBrowseDialog();
    ASSERT_TRUE(apptest::waitFor([pBatch]() { return !pBatch->isBrowsing() && pBatch->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(getApp()->getSpumBatchStatus());
    CHXSBrowseListItemModel* pBatchModel = pBatch->browseListModel();
    ASSERT_EQ(columnTexts(pBatchModel, 0), QStringList({QStringLiteral("BRFluo")}));
    // The batch browser's row, chosen: the location its entry gives.
    const auto chooseRow = [](CHXSBrowseDlgBase* pDialog, int nRow) {
        const QModelIndex oIndex = pDialog->browseListModel()->index(nRow, 0);
        pDialog->browseList()->setCurrentIndex(oIndex);
        pDialog->browseList()->selectionModel()->select(oIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return pDialog->statusLabel()->text();
    };
    const QString strBatchLocation = chooseRow(pBatch, 0);
    ASSERT_EQ(strBatchLocation, QStringLiteral("Location: ") + strRecord);
    const auto entryOf = [](CHXSBrowseDlgBase* pDialog, int nRow) {
        auto* pItem = static_cast<CHXSBrowseTreeItem*>(pDialog->browseListModel()->item(nRow, 0));
        return pItem ? pItem->getBrowseInfo() : nullptr;
    };
    const auto expectBatchRowAsItWas = [&]() {
        ASSERT_EQ(pBatchModel->rowCount(), 1);
        EXPECT_EQ(rowOfPath(pBatchModel, strRecord), 0);
        EXPECT_TRUE(pBatch->browseManager()->isListed(entryOf(pBatch, 0)));
        EXPECT_EQ(chooseRow(pBatch, 0), strBatchLocation);
    };

    // A second browse of the plain browser frees the entries of its first.
    CHXSBrowseDlg* pPlain = nullptr;
    for (const char* pszRound : {"first browse", "second browse"}) {
        SCOPED_TRACE(pszRound);
        BrowseEventsSeen oToPlain(getApp()->getBrowseDialog());
        BrowseEventsSeen oToBatch(pBatch);
        pPlain = browseFromMenu();
        ASSERT_TRUE(pPlain->isVisible());
        EXPECT_EQ(oToPlain.m_nEntries, 1);
        EXPECT_EQ(oToPlain.m_nRowsAtEnd, 1) << "the entry was not listed when the walk found it";
        EXPECT_EQ(oToBatch.m_nEntries, 0);
        EXPECT_TRUE(getApp()->getSpumBatchStatus());
        ASSERT_EQ(columnTexts(pPlain->browseListModel(), 0), QStringList({QStringLiteral("BRFluo")}));
        EXPECT_EQ(rowOfPath(pPlain->browseListModel(), strRecord), 0);
        EXPECT_TRUE(pPlain->browseManager()->isListed(entryOf(pPlain, 0)));
        EXPECT_FALSE(pBatch->browseManager()->isListed(entryOf(pPlain, 0)));
        expectBatchRowAsItWas();
    }
    // Remove in the plain browser frees its entry.
    chooseRow(pPlain, 0);
    pPlain->form()->m_pRemoveButton->click();
    EXPECT_EQ(pPlain->browseListModel()->rowCount(), 0);
    expectBatchRowAsItWas();

    pPlain->hide();
    pBatch->form()->m_pCloseButton->click();
    EXPECT_FALSE(CHXUtilityFns::getSpumBatchStatus());
    EXPECT_FALSE(getApp()->getSpumBatchStatus());
}

} // namespace

namespace {

/// A bare acquisition record of label set \a strSet with the given label lines and, optionally,
/// the filter and illumination lines of its luminescent section.
QByteArray labelledRecord(const QString& strClick, const QString& strSet, const QStringList& lstLabels, bool bFilters)
{
    QString strText = QStringLiteral("*** ClickNumber:\t%1\n\n*** User Input:\t\nUser ID:\tRB\n\n"
                                     "*** User Label Name Set:\t%2\n").arg(strClick, strSet);
    for (const QString& strLine : lstLabels)
        strText += strLine + QLatin1Char('\n');
    strText += QStringLiteral("\n*** luminescent image:\t\nAcquisition Seconds:\t3660681600\nBinning Factor:\t4\n");
    if (bFilters)
        strText += QStringLiteral("Emission filter:\t660\nExcitation filter:\t605\nImage Subtype:\tFL x-spot\n");
    return strText.toLatin1();
}

void writeRecord(const QString& strPath, const QByteArray& oBytes)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile oFile(strPath);
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    oFile.write(oBytes);
}

/// Header texts in the order the view shows them, hidden columns left out.
QStringList visibleHeaders(QTreeView* pView, QStandardItemModel* pModel)
{
    QStringList lstTexts;
    QHeaderView* pHeader = pView->header();
    for (int nVisual = 0; nVisual < pHeader->count(); ++nVisual) {
        const int nLogical = pHeader->logicalIndex(nVisual);
        if (!pHeader->isSectionHidden(nLogical))
            lstTexts << pModel->horizontalHeaderItem(nLogical)->text();
    }
    return lstTexts;
}

} // namespace

TEST_F(BrowseDialog, Rebuild_EmptyColumnsSweptFiltersForwardRepeatedLabelsStarred)
{
    // Three label sets that each name a "User" label; only set A has a (blank) "Comment"; one
    // record of set C carries the filter and illumination lines.
    const QString strRoot = m_oDir.path() + QStringLiteral("/labelled");
    writeRecord(strRoot + QStringLiteral("/a/ClickInfo.txt"),
                labelledRecord(QStringLiteral("RBA"), QStringLiteral("Set A"),
                               {QStringLiteral("User:\tua"), QStringLiteral("Comment:\t ")}, false));
    writeRecord(strRoot + QStringLiteral("/b/ClickInfo.txt"),
                labelledRecord(QStringLiteral("RBB"), QStringLiteral("Set B"),
                               {QStringLiteral("Mouse:\tm1"), QStringLiteral("User:\tub")}, false));
    writeRecord(strRoot + QStringLiteral("/c/ClickInfo.txt"),
                labelledRecord(QStringLiteral("RBC"), QStringLiteral("Set C"), {QStringLiteral("User:\tuc")}, true));

    CHXSBrowseDlg oDialog;
    EXPECT_EQ(oDialog.getColumnIndexForText(QStringLiteral("Click Number")), -1) << "an empty list has no columns";
    oDialog.show();
    oDialog.browse(strRoot);
    ASSERT_TRUE(apptest::waitFor([&]() { return oDialog.abortButton()->isHidden(); }));
    CHXSBrowseListItemModel* pModel = oDialog.browseListModel();
    ASSERT_EQ(pModel->rowCount(), 3);
    QComboBox* pLabels = oDialog.form()->m_pLabelCombo;
    ASSERT_EQ(pLabels->currentText(), QStringLiteral("All"));

    const QStringList lstHeaders = visibleHeaders(oDialog.browseList(), pModel);
    // The filter and illumination columns stand right after the click number.
    ASSERT_GE(lstHeaders.size(), 4);
    EXPECT_EQ(lstHeaders.mid(0, 4), QStringList({QStringLiteral("Click Number"), QStringLiteral("EX Filter"),
                                                 QStringLiteral("EM Filter"), QStringLiteral("Illumination Mode")}))
        << lstHeaders.join(',').toStdString();
    // Each set's "User" has a column of its own, told apart by stars.
    EXPECT_EQ(lstHeaders.filter(QRegularExpression(QStringLiteral("^User\\**$"))),
              QStringList({QStringLiteral("User"), QStringLiteral("User*"), QStringLiteral("User**")}))
        << lstHeaders.join(',').toStdString();
    // A label that no entry fills is swept away; one an entry fills stays.
    EXPECT_FALSE(lstHeaders.contains(QStringLiteral("Comment")));
    EXPECT_TRUE(lstHeaders.contains(QStringLiteral("Mouse")));
    EXPECT_FALSE(lstHeaders.contains(QStringLiteral("Sequence ID")));
    // Columns are found by their exact header text.
    EXPECT_EQ(oDialog.getColumnIndexForText(QStringLiteral("Click Number")), 0);
    EXPECT_EQ(oDialog.getColumnIndexForText(QStringLiteral("click number")), -1);
    EXPECT_EQ(oDialog.getColumnIndexForText(QStringLiteral("User*")), headerTexts(pModel).indexOf(QStringLiteral("User*")));
    // The values stand under their own headers.
    const int nRow = rowOf(pModel, QStringLiteral("RBC"));
    ASSERT_GE(nRow, 0);
    const int nIllumination = headerTexts(pModel).indexOf(QStringLiteral("Illumination Mode"));
    ASSERT_GE(nIllumination, 0);
    EXPECT_EQ(pModel->item(nRow, nIllumination)->text().trimmed(), QStringLiteral("Transillumination"));
    const int nUserB = headerTexts(pModel).indexOf(QStringLiteral("User*"));
    ASSERT_GE(nUserB, 0);
    EXPECT_EQ(pModel->item(rowOf(pModel, QStringLiteral("RBB")), nUserB)->text().trimmed(), QStringLiteral("ub"));

    // One label set chosen: its entry and columns only, no stars.
    const int nSetB = pLabels->findText(QStringLiteral("Set B"));
    ASSERT_GT(nSetB, 0);
    pLabels->setCurrentIndex(nSetB);
    QMetaObject::invokeMethod(pLabels, "activated", Qt::DirectConnection, Q_ARG(int, nSetB));
    QCoreApplication::processEvents();
    EXPECT_EQ(columnTexts(pModel, 0), QStringList({QStringLiteral("RBB")}));
    const QStringList lstSetB = visibleHeaders(oDialog.browseList(), pModel);
    EXPECT_TRUE(lstSetB.contains(QStringLiteral("User"))) << lstSetB.join(',').toStdString();
    EXPECT_TRUE(lstSetB.contains(QStringLiteral("Mouse")));
    EXPECT_FALSE(lstSetB.contains(QStringLiteral("User*")));
    EXPECT_FALSE(lstSetB.contains(QStringLiteral("EX Filter")));
    oDialog.close();
}

TEST_F(BrowseDialog, LoadSequenceWithItsMembersSelected_LoadedOnceThenRemoveAllResetsTheLabelSets)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QItemSelectionModel* pSelection = pDialog->browseList()->selectionModel();
    const int nSequenceRow = rowOf(pModel, QStringLiteral("BRSeq"));
    ASSERT_GE(nSequenceRow, 0);
    QStandardItem* pSequence = pModel->item(nSequenceRow, 0);
    ASSERT_EQ(pSequence->rowCount(), 2);
    pDialog->browseList()->expand(pSequence->index());

    // The sequence row and both member rows: the sequence is loaded once, its members not alone.
    pSelection->clearSelection();
    for (const QModelIndex& index : {pSequence->index(), pSequence->child(0, 0)->index(), pSequence->child(1, 0)->index()})
        pSelection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int nSequences = CHXSSequenceDataset::loadedSequences().size();
    QList<CHXSDataset*> lstBefore;
    CHXSDataset::getAllLoadedDatasets(lstBefore);
    pDialog->form()->m_pLoadButton->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(CHXSSequenceDataset::loadedSequences().size(), nSequences + 1);
    QList<CHXSDataset*> lstAfter;
    CHXSDataset::getAllLoadedDatasets(lstAfter);
    EXPECT_EQ(lstAfter.size(), lstBefore.size() + 2);
    for (CHXSDataset* pDataset : qAsConst(lstAfter)) {
        if (!lstBefore.contains(pDataset)) {
            EXPECT_TRUE(pDataset->isPartOfSequence()) << pDataset->getClickNumber().toStdString();
        }
    }
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, QStringLiteral("BRSeq")), 0)));
    apptest::closeAllDataWindows();
    QCoreApplication::processEvents();

    // Every row removed while "All" is shown: the label sets start again and cannot be chosen.
    pSelection->clearSelection();
    for (int nRow = 0; nRow < pModel->rowCount(); ++nRow)
        pSelection->select(pModel->index(nRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(pDialog->form()->m_pLabelCombo->currentText(), QStringLiteral("All"));
    pDialog->form()->m_pRemoveButton->click();
    EXPECT_EQ(pModel->rowCount(), 0);
    EXPECT_FALSE(pDialog->form()->m_pLabelCombo->isEnabled());
    EXPECT_FALSE(pDialog->form()->m_pLoadButton->isEnabled());
    EXPECT_FALSE(pDialog->form()->m_pConfigureButton->isEnabled());
    EXPECT_EQ(pDialog->browseManager()->getDataSetCount(), 1u);
    EXPECT_EQ(pDialog->browseManager()->operator[](0)->getCount(), 0);
    EXPECT_TRUE(pDialog->getBrowsedClicks().isEmpty());
    pDialog->hide();
}

TEST_F(BrowseDialog, PreviewKeysWalkTheRowsAndWrap_PropertiesDescribeTheSequence)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QTreeView* pList = pDialog->browseList();
    QItemSelectionModel* pSelection = pList->selectionModel();
    const int nRows = pModel->rowCount();
    ASSERT_EQ(nRows, 4);
    // Put the sequence in the middle, so that the wrap and the expanded row are told apart.
    pList->header()->setSortIndicator(0, Qt::AscendingOrder);
    const int nSequence = rowOf(pModel, QStringLiteral("BRSeq"));
    ASSERT_EQ(nSequence, 3) << "the sequence sorts after the acquisitions";
    QStandardItem* pSequence = pModel->item(nSequence, 0);
    ASSERT_EQ(pSequence->rowCount(), 2);

    auto press = [&](int nKey) {
        QKeyEvent oKey(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(pDialog->thumbnailView(), &oKey);
    };
    auto current = [&]() { return pModel->itemFromIndex(pList->currentIndex().siblingAtColumn(0)); };
    auto selected = [&](QStandardItem* pItem) { return pSelection->isSelected(pItem->index()); };

    // No current row: the first row becomes current, then Up wraps to the last (collapsed) row.
    pList->collapseAll();
    pSelection->clearSelection();
    pList->setCurrentIndex(QModelIndex());
    pSelection->clearSelection();
    press(Qt::Key_Up);
    EXPECT_EQ(current(), pSequence);
    EXPECT_TRUE(selected(pSequence));
    EXPECT_FALSE(selected(pModel->item(0, 0)));
    // Down from the last row wraps to the first.
    press(Qt::Key_Down);
    EXPECT_EQ(current(), pModel->item(0, 0));
    EXPECT_FALSE(selected(pSequence));

    // An expanded sequence is walked through its members.
    pList->expand(pSequence->index());
    press(Qt::Key_Up);
    EXPECT_EQ(current(), pSequence->child(1, 0)) << "up from the first row lands on the last member";
    press(Qt::Key_Up);
    EXPECT_EQ(current(), pSequence->child(0, 0));
    press(Qt::Key_Up);
    EXPECT_EQ(current(), pSequence);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), pSequence->child(0, 0));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), pModel->item(0, 0)) << "down after the last member wraps to the first row";
    EXPECT_TRUE(selected(pModel->item(0, 0)));
    // Another key is left to the dialog: nothing moves.
    press(Qt::Key_Left);
    EXPECT_EQ(current(), pModel->item(0, 0));

    // Properties of the sequence: name, kind, member count and record path.
    pList->setCurrentIndex(pSequence->index());
    QString strText;
    apptest::answerNextMessageBox(0, &strText);
    pDialog->onClickProperties();
    EXPECT_EQ(strText, QStringLiteral("Click No\t: BRSeq\nDataset Type\t: Sequence Dataset.\nNo.of clicks\t: 2\nLocation\t: ")
                           + static_cast<CHXSBrowseTreeItem*>(pSequence)->getBrowseInfo()->getDatasetPath()
                           + QLatin1Char('\n'));

    // With the preview closed, a selection change names the folder but shows no new picture.
    pDialog->form()->m_pPreviewButton->click();
    ASSERT_TRUE(pDialog->form()->m_pPreviewButton->isChecked());
    pDialog->thumbnailView()->showMessage(QStringLiteral("unchanged"));
    pList->setCurrentIndex(pModel->index(0, 0));
    pSelection->select(pModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(pDialog->form()->m_pDatasetLabel->text(), pModel->item(0, 0)->text().trimmed());
    EXPECT_EQ(pDialog->thumbnailView()->message(), QStringLiteral("unchanged"));
    pDialog->form()->m_pPreviewButton->click();
    EXPECT_FALSE(pDialog->thumbnailView()->isShowingMessage()
                 && pDialog->thumbnailView()->message() == QStringLiteral("unchanged"))
        << "opening the preview shows the selected row's picture";
    pDialog->hide();
}

TEST_F(BrowseDialog, FreshBrowse_ASequenceWithALoadedMemberStaysWhole)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QStandardItem* pSequence = pModel->item(rowOf(pModel, QStringLiteral("BRSeq")), 0);
    ASSERT_NE(pSequence, nullptr);
    ASSERT_EQ(pSequence->rowCount(), 2);
    // One member loaded on its own: its child row is marked, the sequence row is not.
    ASSERT_EQ(pDialog->load(pSequence->child(1, 0)->index()), HXS_NO_PROBLEM);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pDialog->isRowMarked(pSequence->child(1, 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pSequence));

    // Browse a folder that holds none of the listed entries: the sequence stays with both
    // members, the loaded one still marked; the others are gone.
    EXPECT_EQ(browseOtherFolder(pDialog, QStringLiteral("BRO20240105090000")),
              QStringList({QStringLiteral("BRO20240105090000"), QStringLiteral("BRSeq")}));
    pSequence = pModel->item(rowOf(pModel, QStringLiteral("BRSeq")), 0);
    ASSERT_NE(pSequence, nullptr);
    ASSERT_EQ(pSequence->rowCount(), 2);
    EXPECT_EQ(pSequence->child(1, 0)->text().trimmed(), kSequenceClicks.at(1));
    EXPECT_TRUE(pDialog->isRowMarked(pSequence->child(1, 0)));
    EXPECT_FALSE(pDialog->isRowMarked(pSequence->child(0, 0)));
    pDialog->hide();
}

TEST_F(BrowseDialog, HeaderClickFarRight_JumpsLeftAndBackAfterAMoment)
{
    CHXSBrowseDlg oDialog;
    browseShown(oDialog);
    QTreeView* pList = oDialog.browseList();
    QHeaderView* pHeader = pList->header();
    for (int nColumn = 0; nColumn < pHeader->count(); ++nColumn)
        pHeader->resizeSection(nColumn, 400);
    QCoreApplication::processEvents();
    QScrollBar* pBar = pList->horizontalScrollBar();
    ASSERT_GT(pBar->maximum(), 1000);
    auto click = [&](int nLogical) { QMetaObject::invokeMethod(pHeader, "sectionClicked", Q_ARG(int, nLogical)); };

    // Scrolled a little: nothing moves.
    pBar->setSliderPosition(100);
    click(2);
    EXPECT_EQ(pBar->sliderPosition(), 100);
    // Scrolled far: a click on the first column moves nothing, on another one jumps to the left
    // edge and, a moment later, back.
    const int nFar = pBar->maximum() - 10;
    pBar->setSliderPosition(nFar);
    ASSERT_LE(pList->columnViewportPosition(0), -150);
    click(0);
    EXPECT_EQ(pBar->sliderPosition(), nFar);
    click(2);
    EXPECT_EQ(pBar->sliderPosition(), 0);
    EXPECT_TRUE(apptest::waitFor([&]() { return pBar->sliderPosition() == nFar; }));
    oDialog.close();
}

TEST_F(BrowseDialog, SavedListsSharedByBothBrowsers_OfferedAfterTheOthersNextBrowse)
{
    CHXPreference::loadPreferences();
    activateUser(QStringLiteral("BRS"));
    CHXSBrowseDlg oPlain;
    CHXSSpumBrowseDlg oBatch;
    browseShown(oPlain);
    browseShown(oBatch);
    oPlain.onSaveConfigDlg({QStringLiteral("Binning")}, QStringLiteral("From Plain"));
    EXPECT_LT(oBatch.form()->m_pUserSavedListCB->findText(QStringLiteral("From Plain")), 0);
    browseShown(oBatch);
    EXPECT_GE(oBatch.form()->m_pUserSavedListCB->findText(QStringLiteral("From Plain")), 0);

    oBatch.onSaveConfigDlg({QStringLiteral("Exposure")}, QStringLiteral("From Batch"));
    EXPECT_LT(oPlain.form()->m_pUserSavedListCB->findText(QStringLiteral("From Batch")), 0);
    browseShown(oPlain);
    EXPECT_GE(oPlain.form()->m_pUserSavedListCB->findText(QStringLiteral("From Batch")), 0);
    EXPECT_EQ(oPlain.getColumnNamesForSavedListName(QStringLiteral("From Batch")), QStringList({QStringLiteral("Exposure")}));
    oPlain.close();
    oBatch.close();
    CHXUtilityFns::setSpumBatchStatus(false);
    getApp()->setSpumBatchStatus(false);
}

TEST_F(BrowseDialog, RemoveDuringALoad_RefusedUntilTheLoadEnds)
{
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QItemSelectionModel* pSelection = pDialog->browseList()->selectionModel();
    pSelection->clearSelection();
    for (int n : {0, 1})
        pSelection->select(pModel->index(rowOf(pModel, kGroupClicks.at(n)), 0),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A Remove that arrives while Load is still going through its rows (it processes events
    // between them) changes nothing; both chosen acquisitions are loaded.
    const int nRows = pModel->rowCount();
    int nRowsAfterRemove = -1;
    bool bDuringLoad = false;
    QTimer::singleShot(0, pDialog, [&]() {
        bDuringLoad = !CHXUtilityFns::canClose();
        pDialog->onRemoveButtonClicked();
        nRowsAfterRemove = pModel->rowCount();
    });
    pDialog->form()->m_pLoadButton->click();
    EXPECT_TRUE(bDuringLoad) << "the Remove came while Load went through its rows";
    EXPECT_EQ(nRowsAfterRemove, nRows);
    EXPECT_NE(CHXSDataset::getDataset(kGroupClicks.at(0)), nullptr);
    EXPECT_NE(CHXSDataset::getDataset(kGroupClicks.at(1)), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(1)), 0)));
    pDialog->hide();
}

namespace {

/// The row walks that serve events between their rows.
enum class RowWalk { Load, Remove };
/// What asks for the list to be rebuilt meanwhile.
enum class RebuildAsked { LabelSet, ActiveUser, DefaultColumns, LabelSetAndActiveUser };

struct WalkRebuildCase {
    const char* pszName;
    RowWalk eWalk;
    RebuildAsked eAsked;
};

class BrowseRebuildDuringAWalk : public BrowseDialog, public ::testing::WithParamInterface<WalkRebuildCase> {};

// A label set chosen, the active user changed or the default columns chosen while the browser's
// Load or Remove goes through its selected rows (serving events between them, and the user's input
// while a sequence row loads): the list is not rebuilt under the walk, which then takes every row
// that was selected, and it is rebuilt once, as asked, when the walk has ended.
TEST_P(BrowseRebuildDuringAWalk, RebuildAskedWhileTheRowsAreWalked_EveryRowTakenThenRebuiltOnce)
{
    const WalkRebuildCase& oCase = GetParam();
    CHXSBrowseDlg* pDialog = browseFromMenu();
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    QItemSelectionModel* pSelection = pDialog->browseList()->selectionModel();
    QComboBox* pLabels = pDialog->form()->m_pLabelCombo;
    ASSERT_GE(pLabels->count(), 2);
    // All label sets shown, as after the first browse (the browser keeps the label set chosen).
    pLabels->setCurrentIndex(0);
    // The list's resets that one rebuild makes.
    QSignalSpy oResets(pModel, &QAbstractItemModel::modelReset);
    pDialog->updateBrowseListBox();
    const int nOneRebuild = oResets.count();
    ASSERT_GT(nOneRebuild, 0);
    oResets.clear();

    // The Load takes a sequence first, during whose load the user's input is served, then two
    // acquisitions; the Remove three acquisitions, none loaded.
    pSelection->clearSelection();
    QStringList lstRows;
    if (oCase.eWalk == RowWalk::Load)
        lstRows << QStringLiteral("BRSeq") << kGroupClicks.at(0) << kGroupClicks.at(1);
    else
        lstRows = kGroupClicks;
    for (const QString& strRow : qAsConst(lstRows))
        pSelection->select(pModel->index(rowOf(pModel, strRow), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int nSequences = CHXSSequenceDataset::loadedSequences().size();

    bool bAsked = false;
    int nResetsUnderTheWalk = -1;
    QTimer oUser;
    oUser.setInterval(0);
    QObject::connect(&oUser, &QTimer::timeout, [&] {
        // Input is served during the Load only while its sequence row loads.
        if (bAsked || (oCase.eWalk == RowWalk::Load && CHXProcess::getDisableUserInteraction()))
            return;
        bAsked = true;
        if (oCase.eAsked == RebuildAsked::LabelSet || oCase.eAsked == RebuildAsked::LabelSetAndActiveUser)
            QTest::keyClick(pLabels, Qt::Key_Down);
        if (oCase.eAsked == RebuildAsked::ActiveUser || oCase.eAsked == RebuildAsked::LabelSetAndActiveUser)
            emit CHXPreference::getSignalHandler()->activeUserChanged();
        if (oCase.eAsked == RebuildAsked::DefaultColumns)
            emit pDialog->form()->m_pUserSavedListCB->textActivated(QStringLiteral("Default"));
        nResetsUnderTheWalk = oResets.count();
    });
    oUser.start();
    // Boxes only: the sequence's progress dialog is the load's own.
    hxtest::ModalBoxCloser oBoxes(QMessageBox::NoButton, true);
    if (oCase.eWalk == RowWalk::Load)
        pDialog->form()->m_pLoadButton->click();
    else
        pDialog->form()->m_pRemoveButton->click();
    oUser.stop();
    ASSERT_TRUE(bAsked) << "no turn of the walk served the user";
    EXPECT_EQ(nResetsUnderTheWalk, 0) << "the list was rebuilt under the walk";
    EXPECT_EQ(oResets.count(), nOneRebuild) << "not rebuilt once after the walk";
    if (oCase.eAsked == RebuildAsked::LabelSet || oCase.eAsked == RebuildAsked::LabelSetAndActiveUser) {
        EXPECT_EQ(pLabels->currentIndex(), 1);
    }
    QCoreApplication::processEvents();
    if (oCase.eWalk == RowWalk::Load) {
        EXPECT_EQ(CHXSSequenceDataset::loadedSequences().size(), nSequences + 1);
        for (int n : {0, 1}) {
            EXPECT_NE(CHXSDataset::getDataset(kGroupClicks.at(n)), nullptr) << n;
            EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, kGroupClicks.at(n)), 0))) << n;
        }
        EXPECT_TRUE(pDialog->isRowMarked(pModel->item(rowOf(pModel, QStringLiteral("BRSeq")), 0)));
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QLatin1Char('\n')).toStdString();
    } else {
        for (const QString& strClick : kGroupClicks)
            EXPECT_LT(rowOf(pModel, strClick), 0) << strClick.toStdString();
        EXPECT_EQ(columnTexts(pModel, 0), QStringList(QStringLiteral("BRSeq")));
    }
    apptest::closeAllDataWindows();
    pDialog->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Walks, BrowseRebuildDuringAWalk,
    ::testing::Values(WalkRebuildCase{"LoadLabelSet", RowWalk::Load, RebuildAsked::LabelSet},
                      WalkRebuildCase{"LoadActiveUser", RowWalk::Load, RebuildAsked::ActiveUser},
                      WalkRebuildCase{"LoadDefaultColumns", RowWalk::Load, RebuildAsked::DefaultColumns},
                      WalkRebuildCase{"LoadLabelSetAndActiveUser", RowWalk::Load, RebuildAsked::LabelSetAndActiveUser},
                      WalkRebuildCase{"RemoveLabelSet", RowWalk::Remove, RebuildAsked::LabelSet},
                      WalkRebuildCase{"RemoveActiveUser", RowWalk::Remove, RebuildAsked::ActiveUser},
                      WalkRebuildCase{"RemoveDefaultColumns", RowWalk::Remove, RebuildAsked::DefaultColumns},
                      WalkRebuildCase{"RemoveLabelSetAndActiveUser", RowWalk::Remove,
                                      RebuildAsked::LabelSetAndActiveUser}),
    [](const ::testing::TestParamInfo<WalkRebuildCase>& info) { return std::string(info.param.pszName); });

// A label set chosen, another user made active, or the default columns chosen with the column
// dialog open, while Remove goes through its rows with a saved column list in use: the list is
// rebuilt after the walk, and what each asker does after a rebuild is made on the rebuilt list: the
// columns of the saved list in use then (the user's own, or the new user's) stay shown, and the
// column dialog shows the default columns the browser now shows.
TEST_F(BrowseDialog, RebuildAskedDuringARemove_RebuiltAfterItWithTheSavedColumnListInUse)
{
    const QStringList lstMine = {QStringLiteral("Date and Time"), QStringLiteral("Binning")};
    const QStringList lstTheirs = {QStringLiteral("Group"), QStringLiteral("Binning")};
    CHXPreference::loadPreferences();
    activateUser(QStringLiteral("BRV"));
    CPLPreferenceUser* pOther = CHXPreference::getActiveUser();
    ASSERT_EQ(browsecolumns::saveList(pOther, lstTheirs, QStringLiteral("Theirs")), HXS_NO_PROBLEM);
    browsecolumns::savedListSection(pOther)->addKeyValue(QStringLiteral("User Saved Name"), QStringLiteral("Theirs"));
    for (const RebuildAsked eAsked : {RebuildAsked::LabelSet, RebuildAsked::ActiveUser, RebuildAsked::DefaultColumns}) {
        const bool bLabelSet = eAsked == RebuildAsked::LabelSet;
        SCOPED_TRACE(bLabelSet                                ? "a label set chosen"
                     : eAsked == RebuildAsked::ActiveUser ? "another user made active"
                                                          : "the default columns chosen");
        activateUser(QStringLiteral("BRU"));
        CHXSBrowseDlg oDialog;
        browseShown(oDialog);
        oDialog.onSaveConfigDlg(lstMine, QStringLiteral("Mine"));
        oDialog.onUserSavedListComboActivate(QStringLiteral("Mine"));
        ASSERT_EQ(oDialog.shownColumns(), lstMine);
        QComboBox* pLabels = oDialog.form()->m_pLabelCombo;
        ASSERT_GE(pLabels->count(), 2);
        ASSERT_EQ(pLabels->currentIndex(), 0);
        oDialog.form()->m_pConfigureButton->click();
        CHXSBrowseConfigurationDlg* pConfig = oDialog.configDialog();
        ASSERT_NE(pConfig, nullptr);
        CHXSBrowseListItemModel* pModel = oDialog.browseListModel();
        QItemSelectionModel* pSelection = oDialog.browseList()->selectionModel();
        pSelection->clearSelection();
        for (const QString& strClick : kGroupClicks)
            pSelection->select(pModel->index(rowOf(pModel, strClick), 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);

        bool bAsked = false;
        QTimer oUser;
        oUser.setInterval(0);
        QObject::connect(&oUser, &QTimer::timeout, [&] {
            if (bAsked)
                return;
            bAsked = true;
            if (eAsked == RebuildAsked::LabelSet) {
                QTest::keyClick(pLabels, Qt::Key_Down);
            } else if (eAsked == RebuildAsked::ActiveUser) {
                activateUser(QStringLiteral("BRV"));
                emit CHXPreference::getSignalHandler()->activeUserChanged();
            } else {
                QComboBox* pLists = oDialog.form()->m_pUserSavedListCB;
                pLists->setCurrentIndex(pLists->findText(QStringLiteral("Default")));
                emit pLists->textActivated(QStringLiteral("Default"));
            }
        });
        oUser.start();
        oDialog.form()->m_pRemoveButton->click();
        oUser.stop();
        ASSERT_TRUE(bAsked) << "no turn of the walk served the user";
        EXPECT_EQ(pLabels->currentIndex(), bLabelSet ? 1 : 0);
        for (const QString& strClick : kGroupClicks)
            EXPECT_LT(rowOf(pModel, strClick), 0) << strClick.toStdString();
        if (eAsked == RebuildAsked::DefaultColumns) {
            EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(), QStringLiteral("Default"));
            EXPECT_GT(oDialog.shownColumns().size(), lstMine.size());
            QStringList lstSelected;
            for (int n = 0; n < pConfig->m_pSelectListBox->count(); ++n)
                lstSelected << pConfig->m_pSelectListBox->item(n)->text();
            EXPECT_EQ(lstSelected, oDialog.shownColumns());
        } else {
            EXPECT_EQ(oDialog.form()->m_pUserSavedListCB->currentText(),
                      bLabelSet ? QStringLiteral("Mine") : QStringLiteral("Theirs"));
            EXPECT_EQ(oDialog.shownColumns(), bLabelSet ? lstMine : lstTheirs);
        }
        pConfig->hide();
    }
}

// Unmix pressed again while the batch browser's Load, started by the first Unmix, goes through its
// rows (the user's input is served while its sequence loads): the Load refuses, and so does this
// Unmix, whole: it neither counts nor starts a batch, and the log says why. The first Unmix loads
// its sequence, leaves batch mode and starts the batch, once.
TEST_F(BrowseDialog, BatchBrowser_UnmixWhileItsLoadGoesThroughTheRows_RefusedWithTheReasonLogged)
{
    writeFluorescentSequence();
    apptest::LogCapture oLog;
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    QSignalSpy oStarted(pMenu, SIGNAL(signalStartUnmixing()));
    CHXUtilityFns::setSpumBatchProcessingCount(0);
    CHXUtilityFns::setSpumBatchNewFolderStatus(false);
    pMenu->onLoadBrowseDlg({QStringLiteral("DsRed")}, {QStringLiteral("GFP")});
    CHXSSpumBrowseDlg* pBatch = getApp()->getSpumBrowseDialog();
    ASSERT_TRUE(apptest::waitFor([pBatch]() { return !pBatch->isBrowsing() && pBatch->abortButton()->isHidden(); }));
    QCoreApplication::processEvents();
    CHXSBrowseListItemModel* pModel = pBatch->browseListModel();
    ASSERT_EQ(columnTexts(pModel, 0), QStringList({QStringLiteral("BRFluo")}));
    pBatch->browseList()->selectionModel()->select(pModel->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int nSequences = CHXSSequenceDataset::loadedSequences().size();

    bool bPressed = false;
    int nCountAfter = -1;
    bool bNewFolderAfter = true;
    int nStartedAfter = -1;
    QTimer oUser;
    oUser.setInterval(0);
    QObject::connect(&oUser, &QTimer::timeout, [&] {
        if (bPressed || CHXUtilityFns::canClose() || CHXProcess::getDisableUserInteraction())
            return;
        bPressed = true;
        pBatch->form()->m_pUnmixButton->click();
        nCountAfter = CHXUtilityFns::getSpumBatchProcessingCount();
        bNewFolderAfter = CHXUtilityFns::getSpumBatchNewFolderStatus();
        nStartedAfter = oStarted.count();
    });
    oUser.start();
    pBatch->form()->m_pUnmixButton->click();
    oUser.stop();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bPressed) << "no turn of the Load served the user";
    EXPECT_EQ(nCountAfter, 1) << "the refused Unmix counted";
    EXPECT_FALSE(bNewFolderAfter) << "the refused Unmix asked for a new folder";
    EXPECT_EQ(nStartedAfter, 0) << "the refused Unmix started a batch";
    EXPECT_EQ(oStarted.count(), 1);
    EXPECT_EQ(CHXUtilityFns::getSpumBatchProcessingCount(), 1);
    EXPECT_FALSE(getApp()->getSpumBatchStatus());
    EXPECT_EQ(CHXSSequenceDataset::loadedSequences().size(), nSequences + 1);
    EXPECT_EQ(oLog.messages(QStringLiteral("Warning"))
                  .count(QStringLiteral("Unmix is refused while the browser's Load works: press it again once it has ended.")),
              1)
        << oLog.messages().join(QLatin1Char('\n')).toStdString();
    pBatch->form()->m_pCloseButton->click();
    CHXUtilityFns::setSpumBatchProcessingCount(0);
    apptest::closeAllDataWindows();
}

/// The roads by which the user reads an open acquisition again from the browser's list or the
/// File menu.
enum class ReloadRoad { FileOpen, Load, DoubleClick };

struct ReloadCase {
    const char* pszName;
    ReloadRoad eRoad;
    /// The question "reload its contents?" answered once the scan has ended (it came up while the
    /// scan ran), not at once.
    bool bAnsweredAfterTheEnd;
};

/// On the dialog's first progress event of a running scan, reloads the acquisition \a strClick by
/// \a eRoad, as the user does; the reload's question is answered Yes, at once or once the scan's
/// end has been handled, and every other box is noted and closed. For an answer given at once, the
/// scan's end event is held back until the answer is in, so that the scan still works then however
/// fast it reads the folder.
class ReloadOnFirstProgress : public QObject {
public:
    ReloadOnFirstProgress(CHXSBrowseDlg* pDialog, const QString& strClick, const QString& strRecord,
                          const ReloadCase& oCase)
        : m_pDialog(pDialog), m_strClick(strClick), m_strRecord(strRecord), m_oCase(oCase)
    {
        pDialog->installEventFilter(this);
        m_oAnswers.setInterval(5);
        QObject::connect(&m_oAnswers, &QTimer::timeout, [this] { answer(); });
        m_oAnswers.start();
    }
    bool m_bDone = false;
    /// Whether the scan still worked (between its first event and its last) when the question was
    /// answered.
    bool m_bScanningAtTheAnswer = false;
    QStringList m_lstBoxes;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Type(BROWSE_END_EVENT) && m_bDone && !m_bAnswered
            && !m_oCase.bAnsweredAfterTheEnd) {
            m_bEndHeld = true;
            m_strEnd = static_cast<CHXSBrowseEndEvent*>(pEvent)->getEndMessage();
            return true;
        }
        if (m_bDone || pEvent->type() != QEvent::Type(BROWSE_PROGRESS_EVENT) || !m_pDialog->isBrowsing())
            return false;
        m_bDone = true;
        CHXSBrowseListItemModel* pModel = m_pDialog->browseListModel();
        const QModelIndex oRow = pModel->index(rowOf(pModel, m_strClick), 0);
        switch (m_oCase.eRoad) {
        case ReloadRoad::FileOpen:
            QMetaObject::invokeMethod(getApp()->getMainMenu(), "open", Qt::DirectConnection);
            break;
        case ReloadRoad::Load:
            m_pDialog->browseList()->setCurrentIndex(oRow);
            m_pDialog->browseList()->selectionModel()->select(oRow, QItemSelectionModel::ClearAndSelect
                                                                        | QItemSelectionModel::Rows);
            m_pDialog->form()->m_pLoadButton->click();
            break;
        case ReloadRoad::DoubleClick:
            // The list's double click on the row, which the dialog takes as a load of that row.
            emit m_pDialog->browseList()->doubleClicked(oRow);
            break;
        }
        return false;
    }

private:
    void answer()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pChooser = qobject_cast<QFileDialog*>(pModal)) {
            if (pChooser->isVisible()) {
                pChooser->selectFile(m_strRecord);
                QMetaObject::invokeMethod(pChooser, "accept", Qt::DirectConnection);
            }
            return;
        }
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        if (!pBox || !pBox->isVisible())
            return;
        const bool bQuestion = pBox->text().contains(QLatin1String("Do you want to reload its contents?"));
        if (bQuestion) {
            // The browser's Load walks its rows before the scan's end is handled: its question is
            // answered once the scan's thread has ended, while the end waits for the Load.
            const bool bThreadRunning = m_pDialog->browseManager() && m_pDialog->browseManager()->isRunning();
            const bool bEnded = !m_pDialog->isBrowsing() && m_pDialog->abortButton()->isHidden();
            if (m_oCase.bAnsweredAfterTheEnd
                && (m_oCase.eRoad == ReloadRoad::Load ? bThreadRunning : !bEnded))
                return;
            m_bScanningAtTheAnswer = !m_pDialog->abortButton()->isHidden();
        }
        m_lstBoxes << pBox->text();
        if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes))
            pYes->click();
        else if (!pBox->buttons().isEmpty())
            pBox->buttons().first()->click();
        if (bQuestion) {
            m_bAnswered = true;
            if (m_bEndHeld)
                QCoreApplication::postEvent(m_pDialog, new CHXSBrowseEndEvent(m_strEnd));
        }
    }

    CHXSBrowseDlg* m_pDialog;
    QString m_strClick;
    QString m_strRecord;
    ReloadCase m_oCase;
    QTimer m_oAnswers;
    bool m_bAnswered = false;
    bool m_bEndHeld = false;
    QString m_strEnd;
};

class BrowseReload : public BrowseDialog, public ::testing::WithParamInterface<ReloadCase> {};

// An open acquisition read again, answered Yes, while a scan of the browser holds closing back
// (from its first event to its last) is refused, and the activity log tells which step held it,
// where the boxes of File > Open and of the browser's Load send the user; the window stays as it
// was. A Yes given once the scan has ended, while the question came up during it, reads the
// acquisition again into a new window.
TEST_P(BrowseReload, ReloadDuringAScan_RefusedWithTheScanNamedInTheLog_TakenWhenAnsweredAfterItsEnd)
{
    const ReloadCase& oCase = GetParam();
    apptest::LogCapture oLog;
    CHXSBrowseDlg* pDialog = browseFromMenu();
    ASSERT_TRUE(pDialog->isVisible());
    CHXSBrowseListItemModel* pModel = pDialog->browseListModel();
    const QString strClick = kGroupClicks.at(0);
    const int nRow = rowOf(pModel, strClick);
    ASSERT_GE(nRow, 0);
    pDialog->browseList()->setCurrentIndex(pModel->index(nRow, 0));
    pDialog->browseList()->selectionModel()->select(pModel->index(nRow, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pDialog->form()->m_pLoadButton->click();
    const QPointer<CHXSImageWindow> pFirst = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    ASSERT_FALSE(pFirst.isNull());
    QCoreApplication::processEvents();

    QCheckBox* pAddToList = prepareLongScanAddingTo(pDialog, QStringLiteral("BRQ"));
    const QString strRecord = m_strRoot + QStringLiteral("/Group1/") + strClick + QStringLiteral("/ClickInfo.txt");
    QStringList lstBoxes;
    bool bScanningAtTheAnswer = false;
    {
        ReloadOnFirstProgress oReload(pDialog, strClick, strRecord, oCase);
        ASSERT_NO_FATAL_FAILURE(browseOtherFolder(pDialog));
        ASSERT_TRUE(oReload.m_bDone) << "no progress arrived while the scan ran";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        lstBoxes = oReload.m_lstBoxes;
        bScanningAtTheAnswer = oReload.m_bScanningAtTheAnswer;
    }
    const QString strQuestion =
        QStringLiteral("The dataset, %1 is already loaded. Do you want to reload its contents?").arg(strClick);
    ASSERT_FALSE(lstBoxes.isEmpty()) << "the reload asked nothing";
    EXPECT_EQ(lstBoxes.first(), strQuestion);
    const QString strRefused =
        QStringLiteral("The dataset, %1 is not reloaded while the browse scan works: load it again once it has ended.")
            .arg(strClick);
    const QStringList lstWarnings = oLog.messages(QStringLiteral("Warning"));
    CHXSImageWindow* pNow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    if (oCase.bAnsweredAfterTheEnd && oCase.eRoad == ReloadRoad::Load) {
        // The scan's end waited for the Load: the scan still held the window when the question was
        // answered, and the reload was refused with the scan named.
        EXPECT_TRUE(bScanningAtTheAnswer) << "the scan's end came while the Load's question was up";
        EXPECT_FALSE(pFirst.isNull()) << "the window was closed under the scan";
        EXPECT_EQ(lstWarnings.count(strRefused), 1) << lstWarnings.join(QLatin1Char('\n')).toStdString();
    } else if (oCase.bAnsweredAfterTheEnd) {
        EXPECT_FALSE(bScanningAtTheAnswer) << "the scan still worked when the question was answered";
        EXPECT_TRUE(pFirst.isNull()) << "the open window stayed: the reload was refused";
        EXPECT_NE(pNow, nullptr) << "the acquisition was not read again";
        EXPECT_FALSE(lstWarnings.contains(strRefused)) << lstWarnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lstBoxes, QStringList(strQuestion)) << "a box said the reload failed";
    } else {
        ASSERT_TRUE(bScanningAtTheAnswer) << "the scan had ended before the answer: nothing to refuse";
        EXPECT_FALSE(pFirst.isNull()) << "the window was closed under the scan";
        EXPECT_EQ(pNow, pFirst.data()) << "the acquisition was read again under the scan";
        EXPECT_EQ(lstWarnings.count(strRefused), 1) << lstWarnings.join(QLatin1Char('\n')).toStdString();
        // The box each road shows for a refused load, which sends the user to the log.
        QStringList lstExpected{strQuestion};
        if (oCase.eRoad == ReloadRoad::FileOpen)
            lstExpected << QStringLiteral(" Process Aborted.");
        else if (oCase.eRoad == ReloadRoad::Load)
            lstExpected << QStringLiteral("One or more dataset(s) could not be loaded.\nPlease see log for details.");
        EXPECT_EQ(lstBoxes, lstExpected);
    }
    EXPECT_EQ(getApp()->getWorkSpace()->count(false), 1);
    EXPECT_TRUE(CHXUtilityFns::canQuit()) << "the scan left the program's end held back";
    pAddToList->click();
    apptest::closeAllDataWindows();
    pDialog->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BrowseReload,
    ::testing::Values(ReloadCase{"FileOpen", ReloadRoad::FileOpen, false}, ReloadCase{"Load", ReloadRoad::Load, false},
                      ReloadCase{"DoubleClick", ReloadRoad::DoubleClick, false},
                      ReloadCase{"FileOpenAnsweredAfterTheEnd", ReloadRoad::FileOpen, true},
                      ReloadCase{"LoadAnsweredAfterTheEnd", ReloadRoad::Load, true},
                      ReloadCase{"DoubleClickAnsweredAfterTheEnd", ReloadRoad::DoubleClick, true}),
    [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.pszName); });

} // namespace
