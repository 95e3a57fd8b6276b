// Selection, preview and the loading commands of the browse dialogs.

#include "browse/HXSBrowseDlgBase.h"

#include "browse/HXSBrowseCopy.h"
#include "browse/HXSThumbnailLoader.h"
#include "browse/HXSThumbnailView.h"
#include "browse/model/PLBrowseManager.h"
#include "browse/model/PLBrowseSequenceInfo.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxformats/records/PLBrowseInfo.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace {

// Without a log object the text is dropped silently, so callers need no check of their own.
void logWarning(const QString& strText)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), 2, false);
}

// Cuts off the last path component and makes the rest absolute and clean:
// /data/run1/../run2/click.dcm gives /data/run2. Different spellings of one folder thus compare
// equal, which the thumbnail lookup depends on. A path without a slash gives an empty string.
QString folderNameOf(const QString& strPath)
{
    const QString strFolder = strPath.section(QLatin1Char('/'), 0, -2);
    return strFolder.isEmpty() ? strFolder : QDir::cleanPath(QFileInfo(strFolder).absoluteFilePath());
}

} // namespace

// ---- Selection and preview -----------------------------------------------------------------------

CHXSBrowseTreeItem* CHXSBrowseDlgBase::getFirstColumnItem(QStandardItem* pItem)
{
    if (!pItem)
        return nullptr;
    // A top-level item reports no parent, so its row has to be reached through the invisible root.
    // Callers may pass a cell of whichever column was clicked and still get the item that holds
    // the row's browse info.
    QStandardItem* pParent = pItem->parent() ? pItem->parent() : m_pBrowseListModel->invisibleRootItem();
    return static_cast<CHXSBrowseTreeItem*>(pParent->child(pItem->row(), 0));
}

// Counts selected cells, not rows: one row selected across four columns counts as 4.
// onSelectionChanged() uses it as a test for zero.
int CHXSBrowseDlgBase::getSelectedFolderCount()
{
    return m_pLBrowseList->selectionModel()->selectedIndexes().size();
}

// Decides from the click info embedded in a DICOM file. A file that is not DICOM gives false; for
// a DICOM file whose click info cannot be read, the caller's bUnreadableCounts is the answer.
bool CHXSBrowseDlgBase::isKineticDicom(const QString& strPath, bool bUnreadableCounts)
{
    if (!CDicomImporter::isDicom(strPath))
        return false;
    CDicomImporter oImporter;
    if (oImporter.initDicomImporter(strPath) != 0 || !oImporter.isDicom(true))
        return bUnreadableCounts;
    const int nSize = oImporter.getClickInfoSize();
    // The size comes from the file's content and is checked before memory is reserved for it. A
    // 1000-byte file that claims 5000 bytes of click info is treated as unreadable.
    if (nSize <= 0 || nSize >= QFileInfo(strPath).size())
        return bUnreadableCounts;
    // One byte more than the click info, because the parser is given a plain character pointer and
    // needs a terminator even when the info fills all nSize bytes.
    QByteArray oBuffer(nSize + 1, '\0');
    if (oImporter.getClickInfo(oBuffer.data()) != HXS_NO_PROBLEM)
        return bUnreadableCounts;
    // The terminator is written again after getClickInfo() has had the buffer.
    oBuffer[nSize] = '\0';
    CPLClickInfo oRecord;
    QString strType;
    oRecord.obtainValueFromClickInfoFile(oBuffer.data(), QStringLiteral("ClickInfoType"), &strType);
    // A record without a type leaves strType empty and so counts as not Kinetic, whatever
    // bUnreadableCounts says.
    return strType.contains(QLatin1String("Kinetic"), Qt::CaseInsensitive);
}

// Sets the command buttons, the status label and the preview after a change of selection. It walks
// the tree on two levels, since the signal's arguments describe just what changed and not the
// whole selection.
void CHXSBrowseDlgBase::onSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    bool bFound = false;
    int nClicks = 0;
    bool bAllKinetic = true;
    QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
    // A single selected row that is not Kinetic, or has no browse info, clears the flag for the
    // whole selection. Passing true makes an unreadable DICOM file count as Kinetic here. The test
    // may open the dataset's file, so large selections cost time.
    auto test = [&](CHXSBrowseTreeItem* pItem) {
        if (!pItem || !pItem->getBrowseInfo() || !isKineticDicom(pItem->getBrowseInfo()->getDatasetPath(), true))
            bAllKinetic = false;
    };
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        if (!pFirst)
            continue;
        if (pFirst->hasChildren() && !selected.contains(pFirst->index())) {
            for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild) {
                auto* pChild = static_cast<CHXSBrowseTreeItem*>(pFirst->child(nChild, 0));
                if (pChild && pSelection->isSelected(pChild->index())) {
                    bFound = true;
                    test(pChild);
                    if (!pChild->hasChildren())
                        ++nClicks;
                }
            }
        } else if (pSelection->isSelected(pFirst->index())) {
            bFound = true;
            test(pFirst);
            if (!pFirst->hasChildren())
                ++nClicks;
        }
    }
    // Remove is offered only outside a scan, in step with onRemoveButtonClicked(), which refuses
    // while one runs. Load has no such limit.
    const bool bIdle = !isBrowsing();
    if (bFound) {
        m_pLoadButton->setEnabled(true);
        m_pRemoveButton->setEnabled(bIdle);
        // Grouping needs at least two selected rows without children, and at least one selected
        // row that is not Kinetic. Two Kinetic files give nClicks 2 and bAllKinetic true, so the
        // button is disabled and the log says why; one Kinetic and one ordinary file enable it.
        m_pLoadAsGroupButton->setEnabled(nClicks > 1 && !bAllKinetic);
        if (nClicks > 1 && bAllKinetic)
            logWarning(QStringLiteral("Load As Group for Kinetic Dicom disabled."));
    } else {
        // The walk looks at first-column cells alone. If other cells are still selected, Load and
        // Remove keep the state they had.
        if (getSelectedFolderCount() == 0) {
            m_pLoadButton->setEnabled(false);
            m_pRemoveButton->setEnabled(false);
        }
        m_pLoadAsGroupButton->setEnabled(false);
    }
    // The location shown belongs to the current row, which with several rows selected is one of
    // them at most.
    const QModelIndex oCurrent = m_pLBrowseList->currentIndex();
    if (oCurrent.isValid()) {
        CHXSBrowseTreeItem* pFirst = getFirstColumnItem(m_pBrowseListModel->itemFromIndex(oCurrent));
        if (pFirst && pFirst->getBrowseInfo())
            m_pStatusLabel->setText(QStringLiteral("Location: ") + pFirst->getBrowseInfo()->getDatasetPath());
    }
    showThumbnail(nullptr);
    m_pLBrowseList->viewport()->update();
}

// Shows the preview for an item, or for the current one when given null. An item that is not
// selected gives way to the first selected top-level row; if there is none, the item itself is
// used.
void CHXSBrowseDlgBase::showThumbnail(QStandardItem* pItem)
{
    QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
    if (!pItem)
        pItem = m_pBrowseListModel->itemFromIndex(m_pLBrowseList->currentIndex());
    if (!pItem)
        return;
    if (!pSelection->isSelected(pItem->index())) {
        QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
        for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
            QStandardItem* pFirst = pRoot->child(nRow, 0);
            if (pFirst && pSelection->isSelected(pFirst->index())) {
                pItem = pFirst;
                break;
            }
        }
    }
    CHXSBrowseTreeItem* pFirst = getFirstColumnItem(pItem);
    if (!pFirst || !pFirst->getBrowseInfo())
        return;
    // The cache is keyed by the folder's absolute path; the label shows the folder's name.
    const QString strFolder = folderNameOf(pFirst->getBrowseInfo()->getDatasetPath());
    m_pDatasetLabel->setText(strFolder.section(QLatin1Char('/'), -1));
    // The button is checked while the preview is hidden. The folder name above has been updated by
    // then, and onPreviewButtonClicked() calls again for the image once the pane is visible.
    if (m_pPreviewButton->isChecked())
        return;
    sThumbnailInfo* pInfo = m_pThumbnailLoader->getThumbnailInfo(strFolder);
    if (pInfo && pInfo->m_pImage) {
        m_pThumbnailView->setImage(pInfo->m_pImage);
        // Growing by one pixel and shrinking back ends at the same size but takes the view through
        // a resize with the new image.
        m_pThumbnailView->resize(m_pThumbnailView->width() + 1, m_pThumbnailView->height() + 1);
        m_pThumbnailView->resize(m_pThumbnailView->width() - 1, m_pThumbnailView->height() - 1);
    } else {
        m_pThumbnailView->showMessage(QStringLiteral("No Preview available"));
    }
}

// Expects the folder in the form folderNameOf() gives, absolute and clean; otherwise no row
// matches. The first matching top-level row is handed on, and showThumbnail() prefers a selected
// top-level row to an unselected one, so a late thumbnail does not replace the preview of the
// selected row.
void CHXSBrowseDlgBase::onThumbnailLoaded(QString strFolder)
{
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        if (pFirst && pFirst->getBrowseInfo() && folderNameOf(pFirst->getBrowseInfo()->getDatasetPath()) == strFolder) {
            showThumbnail(pFirst);
            return;
        }
    }
}

// A checked button means the preview pane is hidden, and its text names what the next click will
// do.
void CHXSBrowseDlgBase::onPreviewButtonClicked()
{
    if (m_pPreviewButton->isChecked()) {
        m_pHorizontalSplitter->widget(0)->hide();
        m_pPreviewButton->setText(tr("Show &Preview"));
    } else {
        m_pHorizontalSplitter->widget(0)->show();
        // The image is asked for again because showThumbnail() skips it while the button is
        // checked, and the selection may have moved in the meantime.
        showThumbnail(nullptr);
        m_pPreviewButton->setText(tr("Close &Preview"));
    }
}

// The counterpart of the preview button for the other splitter pane: checked means the browse list
// is hidden.
void CHXSBrowseDlgBase::onResizePreviewButtonClicked()
{
    if (m_pResizePreviewButton->isChecked()) {
        m_pHorizontalSplitter->widget(1)->hide();
        m_pResizePreviewButton->setText(tr("Show B&rowse View"));
    } else {
        m_pHorizontalSplitter->widget(1)->show();
        m_pLBrowseList->viewport()->update();
        showThumbnail(nullptr);
        m_pResizePreviewButton->setText(tr("Hide B&rowse View"));
    }
}

void CHXSBrowseDlgBase::onSplitterMoved(int nPos, int)
{
    showThumbnail(nullptr);
    // Hiding the browse list is offered while the splitter stands no further than half the
    // dialog's width: at width 800, position 400 enables the button and 401 disables it.
    m_pResizePreviewButton->setEnabled(nPos <= width() / 2);
}

// A resize can arrive before the model exists, hence the check. The two combo boxes are used
// without one, so they have to be created before the first resize event. Their open popups are
// closed instead of being left at the old place.
void CHXSBrowseDlgBase::resizeEvent(QResizeEvent* pEvent)
{
    if (m_pBrowseListModel)
        showThumbnail(nullptr);
    m_pLabelCombo->hidePopup();
    m_pUserSavedListCB->hidePopup();
    QDialog::resizeEvent(pEvent);
}

// Moves through the rows with Up and Down as they appear on screen, entering expanded rows and
// wrapping around at both ends. Other keys are ignored and passed on.
void CHXSBrowseDlgBase::onKeyPressed(QKeyEvent* pEvent)
{
    QStandardItem* pCurrent = m_pBrowseListModel->itemFromIndex(m_pLBrowseList->currentIndex());
    // Without a current row the first one becomes current and the key is then applied from there,
    // so Down goes to the second row.
    if (!pCurrent && m_pBrowseListModel->rowCount() > 0) {
        m_pLBrowseList->setCurrentIndex(m_pBrowseListModel->index(0, 0));
        pCurrent = m_pBrowseListModel->item(0, 0);
    }
    if (!pCurrent)
        return;
    pCurrent = getFirstColumnItem(pCurrent);
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    QStandardItem* pFrom = pCurrent;
    QStandardItem* pTarget = nullptr;
    const int nRows = pRoot->rowCount();
    if (pEvent->key() == Qt::Key_Up) {
        if (QStandardItem* pParent = pCurrent->parent()) {
            // Up from a child goes to the child above it, and from the first child to its parent.
            pTarget = pCurrent->row() > 0 ? pParent->child(pCurrent->row() - 1, 0) : pParent;
        } else {
            // Adding nRows keeps the remainder from going negative: with 5 rows, Up from row 0
            // gives (0 - 1 + 5) % 5 = 4, the last row. nRows cannot be 0 here, as a current item
            // exists.
            QStandardItem* pAbove = pRoot->child((pCurrent->row() - 1 + nRows) % nRows, 0);
            if (pAbove && m_pLBrowseList->isExpanded(pAbove->index()) && pAbove->rowCount() > 0) {
                pTarget = pAbove->child(pAbove->rowCount() - 1, 0);
                pFrom = pAbove;
            } else {
                pTarget = pAbove;
            }
        }
    } else if (pEvent->key() == Qt::Key_Down) {
        if (QStandardItem* pParent = pCurrent->parent()) {
            // Down from the last child leaves the group for the next top-level row, or for row 0
            // when the parent is the last one.
            pTarget = pCurrent->row() + 1 < pParent->rowCount() ? pParent->child(pCurrent->row() + 1, 0)
                                                                : pRoot->child((pParent->row() + 1) % nRows, 0);
        } else if (m_pLBrowseList->isExpanded(pCurrent->index()) && pCurrent->rowCount() > 0) {
            pTarget = pCurrent->child(0, 0);
        } else {
            pTarget = pRoot->child((pCurrent->row() + 1) % nRows, 0);
        }
    } else {
        pEvent->ignore();
        return;
    }
    if (!pTarget)
        return;
    // The current index and the selection are set separately; the Rows flag extends the selection
    // change to whole rows. The preview comes last because showThumbnail() checks what is
    // selected.
    m_pLBrowseList->setCurrentIndex(pTarget->index());
    QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
    pSelection->select(pFrom->index(), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    pSelection->select(pTarget->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    showThumbnail(nullptr);
}

// ---- Context menus, copy, properties -------------------------------------------------------------

void CHXSBrowseDlgBase::onRightButtonClicked(QPoint oPos)
{
    // A click on the empty area below the rows gives an invalid index and opens no menu.
    const QModelIndex index = m_pLBrowseList->indexAt(oPos);
    if (!index.isValid() || !m_pBrowseListModel->itemFromIndex(index))
        return;
    createPopupMenu();
    m_pPopupMenu->popup(QCursor::pos());
}

// The menu is built on the first right click and reused, so later calls return at once.
void CHXSBrowseDlgBase::createPopupMenu()
{
    if (m_pPopupMenu)
        return;
    m_pPopupMenu = new QMenu(this);
    m_pPopupMenu->addAction(tr("&Load"), this, SLOT(onClickLoadButton()));
    m_pPopupMenu->addSeparator();
    m_pPopupMenu->addAction(tr("&Copy"), this, SLOT(onClickCopyButton()), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_pPopupMenu->addSeparator();
    QAction* pProperties = m_pPopupMenu->addAction(tr("&Properties"), this, SLOT(onClickProperties()));
    // As the menu is reused, the state of Properties is worked out anew each time it opens.
    // Selected rows are counted on both levels, and the entry is enabled for exactly one.
    connect(m_pPopupMenu, &QMenu::aboutToShow, this, [this, pProperties]() {
        int nCount = 0;
        QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
        QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
        for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
            QStandardItem* pFirst = pRoot->child(nRow, 0);
            if (!pFirst)
                continue;
            if (pSelection->isSelected(pFirst->index()))
                ++nCount;
            for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild) {
                if (pFirst->child(nChild, 0) && pSelection->isSelected(pFirst->child(nChild, 0)->index()))
                    ++nCount;
            }
        }
        pProperties->setEnabled(nCount == 1);
    });
}

void CHXSBrowseDlgBase::onClickCopyButton()
{
    QApplication::clipboard()->setText(browseCopyText(m_pLBrowseList), QClipboard::Clipboard);
}

void CHXSBrowseDlgBase::onClickProperties()
{
    // The properties shown are those of the current row; the selection is not consulted here.
    CHXSBrowseTreeItem* pFirst = getFirstColumnItem(m_pBrowseListModel->itemFromIndex(m_pLBrowseList->currentIndex()));
    CPLBrowseInfo* pInfo = pFirst ? pFirst->getBrowseInfo() : nullptr;
    if (!pInfo)
        return;
    // Type 1 is a sequence and type 2 a single click. For another type the name and the type stay
    // blank, but the location is still shown.
    int nType = -1;
    pInfo->getType(&nType);
    QString strText = QStringLiteral("Click No\t: ");
    if (nType == 1 || nType == 2)
        strText += pInfo->getDatasetName();
    strText += QStringLiteral("\nDataset Type\t: ");
    if (nType == 1)
        strText += QStringLiteral("Sequence Dataset.");
    else if (nType == 2)
        strText += QStringLiteral("Single Click Dataset.");
    strText += QLatin1Char('\n');
    // The cast to CPLBrowseSequenceInfo is valid for type 1 alone, so the number of clicks has to
    // stay behind this test.
    if (nType == 1)
        strText += QStringLiteral("No.of clicks\t: %1\n").arg(static_cast<CPLBrowseSequenceInfo*>(pInfo)->getNumDatasets());
    strText += QStringLiteral("Location\t: ") + pInfo->getDatasetPath() + QLatin1Char('\n');
    CHXSMessageBox::information(this, QStringLiteral("Properties"), strText, QString(), QString(), QString(), 0, -1);
}

void CHXSBrowseDlgBase::onClickStatusLabel(const QPoint&)
{
    auto* pMenu = new QMenu(m_pStatusLabel);
    // A new menu is made for each click, and this attribute deletes it when it closes; otherwise
    // they would pile up under the label until the dialog goes.
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->addAction(tr("Copy"), this, SLOT(onClickCopy()));
    pMenu->popup(QCursor::pos());
}

void CHXSBrowseDlgBase::onClickCopy()
{
    QApplication::clipboard()->setText(m_pStatusLabel->text(), QClipboard::Clipboard);
}

// Second half of onColumnClicked(), run by its timer: returns to the position remembered before
// the jump to the start.
void CHXSBrowseDlgBase::shotResetSliderPos()
{
    m_pLBrowseList->horizontalScrollBar()->setSliderPosition(m_iSliderPos);
}

// ---- Loading -------------------------------------------------------------------------------------

ESTATUS CHXSBrowseDlgBase::loadPath(const QString& strPath)
{
    CHXSApplication* pApp = getApp();
    // Without an application or main menu the load is reported as failed, so the Load command
    // counts the row among those that could not be loaded.
    if (!pApp || !pApp->getMainMenu())
        return HXS_INVALID_ARGUMENT;
    return pApp->getMainMenu()->loadFile(strPath, true, nullptr);
}

void CHXSBrowseDlgBase::createSequenceOf(const QStringList& lstPaths)
{
    if (CHXSApplication* pApp = getApp()) {
        if (pApp->getMainMenu())
            pApp->getMainMenu()->createSequence(lstPaths, true, QString());
    }
}

// With Load and the browser's Remove as arguments the entry reads: Load is refused while the
// browser's Remove works: press it again once it has ended.
void CHXSBrowseDlgBase::logRefusal(const QString& strCommand, const QString& strStep)
{
    postLogEntry(tr("%1 is refused while %2 works: press it again once it has ended.").arg(strCommand, strStep), 2);
}

// Returns true, after logging the refusal, when a row loop is running; the caller then has to
// return without touching the rows. Those loops process events between rows, so a second command
// can arrive in the middle of one.
bool CHXSBrowseDlgBase::refusedWhileRowsWalk(const QString& strCommand)
{
    if (!m_bRowLoopRunning)
        return false;
    logRefusal(strCommand, m_strRowLoop);
    return true;
}

// Marks the start of a loop over rows that lets events through. There is a single flag and name,
// so loops must not be nested, and each start needs its endRowLoop().
void CHXSBrowseDlgBase::beginRowLoop(const QString& strName)
{
    m_bRowLoopRunning = true;
    m_strRowLoop = strName;
}

void CHXSBrowseDlgBase::endRowLoop()
{
    m_bRowLoopRunning = false;
    m_strRowLoop.clear();
    // Called after the flag is cleared, so that a rebuild run from here no longer finds the loop
    // marked as running.
    rebuildAskedDuringTheWalk();
}

// The main menu ends batch mode when there is one. Otherwise the two status flags, in the utility
// functions and in the application, are reset directly.
void CHXSBrowseDlgBase::leaveBatchMode()
{
    CHXSApplication* pApp = getApp();
    if (pApp && pApp->getMainMenu()) {
        pApp->getMainMenu()->disableSpumBatchProcessing();
    } else {
        CHXUtilityFns::setSpumBatchStatus(false);
        if (pApp)
            pApp->setSpumBatchStatus(false);
    }
}

// Accepts an index in whichever column and loads the dataset of its row. An invalid index, or one
// from a model that is not a QStandardItemModel, fails the cast and returns an error.
int CHXSBrowseDlgBase::load(const QModelIndex& index)
{
    auto* pModel = qobject_cast<const QStandardItemModel*>(index.model());
    if (!pModel)
        return HXS_INVALID_ARGUMENT;
    QStandardItem* pItem = pModel->itemFromIndex(index);
    CHXSBrowseTreeItem* pFirst = getFirstColumnItem(pItem);
    if (!pFirst || !pFirst->getBrowseInfo())
        return HXS_INVALID_ARGUMENT;
    return loadPath(pFirst->getBrowseInfo()->getDatasetPath());
}

// Loads the selected rows one after another. The close hold, the working step, the row loop and
// the block on user interaction are all opened near the start and released further down, so a
// return added between them would leave them in force.
void CHXSBrowseDlgBase::onClickLoadButton()
{
    if (refusedWhileRowsWalk(tr("Load")))
        return;
    // A command's hold: a row that reloads an acquisition already open closes its window itself.
    CHXUtilityFns::setCommandCanClose(false);
    const quint64 nStep = hxtoolkit::beginWorkingStep(tr("the browser's Load"), true);
    bool bNothingSelected = true;
    bool bAllLoaded = true;
    CHXProcess::disableUserInteraction(true);
    QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
    // Rows held by persistent index: the handlers that run while events are processed may
    // rebuild marks, and a load may close the dialog's rows' datasets.
    QList<QPersistentModelIndex> lstRows;
    for (const QModelIndex& index : pSelection->selectedRows(0))
        lstRows << QPersistentModelIndex(index);
    beginRowLoop(tr("the browser's Load"));
    for (const QPersistentModelIndex& oRow : qAsConst(lstRows)) {
        // A row that disappeared while events were processed is passed over.
        if (!oRow.isValid())
            continue;
        auto* pItem = static_cast<CHXSBrowseTreeItem*>(m_pBrowseListModel->itemFromIndex(oRow));
        if (!pItem)
            continue;
        int nType = -1;
        if (pItem->getBrowseInfo())
            pItem->getBrowseInfo()->getType(&nType);
        const bool bSequence = nType == 1;
        // User interaction is allowed again while a sequence loads and blocked afterwards; both
        // calls hang on the same bSequence, so they stay paired.
        if (bSequence)
            CHXProcess::disableUserInteraction(false);
        // A child whose parent is selected as well is not loaded on its own, so a sequence and its
        // clicks selected together give one load. It still counts as a selection for the message
        // below.
        if (!(pItem->parent() && pSelection->isSelected(pItem->parent()->index()))) {
            if (load(oRow) != HXS_NO_PROBLEM)
                bAllLoaded = false;
            hxtoolkit::processEvents();
        }
        if (bSequence)
            CHXProcess::disableUserInteraction(true);
        bNothingSelected = false;
    }
    // The loop is ended before the message boxes open, because they process events too and
    // commands would still be refused while one is showing.
    endRowLoop();
    CHXProcess::disableUserInteraction(false);
    if (isBatchBrowser())
        leaveBatchMode();
    if (bNothingSelected)
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), QStringLiteral("No Dataset is selected."),
                                    QString(), QString(), QString(), 0, -1);
    else if (!bAllLoaded)
        CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                QStringLiteral("One or more dataset(s) could not be loaded.\nPlease see log for details."),
                                QStringLiteral("&OK"), QString(), QString(), 0, -1);
    hxtoolkit::endWorkingStep(nStep);
    CHXUtilityFns::setCommandCanClose(true);
}

// A double click bypasses the Load button, so it needs the same refusal during a row loop.
void CHXSBrowseDlgBase::onDblClickListView(const QModelIndex& index)
{
    if (refusedWhileRowsWalk(tr("Load")))
        return;
    load(index);
}

void CHXSBrowseDlgBase::onLoadAsGroupButtonClicked()
{
    // The paths are copied from the rows before anything is loaded, and a running scan only adds
    // rows: the command may run while the scan goes on. It waits only for a load of its own.
    if (refusedWhileRowsWalk(tr("Load As Group")))
        return;
    // Closing is held off until the last line of this method; a return added in between would have
    // to release it.
    CHXUtilityFns::setCanClose(false);
    QStringList lstPaths;
    bool bAnySelected = false;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        if (!pFirst)
            continue;
        // A row with children contributes through its selected children; whether the row itself is
        // selected is not looked at here.
        if (pFirst->hasChildren()) {
            for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild) {
                auto* pChild = static_cast<CHXSBrowseTreeItem*>(pFirst->child(nChild, 0));
                if (!pChild || !pSelection->isSelected(pChild->index()))
                    continue;
                bAnySelected = true;
                if (pChild->getBrowseInfo() && !pChild->getBrowseInfo()->getDatasetPath().isEmpty())
                    lstPaths << pChild->getBrowseInfo()->getDatasetPath();
            }
            continue;
        }
        if (!pSelection->isSelected(pFirst->index()))
            continue;
        bAnySelected = true;
        CPLBrowseInfo* pInfo = pFirst->getBrowseInfo();
        const QString strPath = pInfo ? pInfo->getDatasetPath() : QString();
        if (strPath.isEmpty())
            continue;
        int nType = -1;
        pInfo->getType(&nType);
        // The type test stands before the cast, and && evaluates from left to right, so just a
        // type 1 entry is treated as sequence info.
        if (strPath.contains(QLatin1String("SequenceInfo.txt")) && nType == 1
            && static_cast<CPLBrowseSequenceInfo*>(pInfo)->is3DSceneSequence())
            logWarning(QStringLiteral("Load As Group for 3D scene sequence disabled for ") + strPath);
        else if (isKineticDicom(strPath))
            logWarning(QStringLiteral("Load As Group for Kinetic Dicom disabled for ") + strPath);
        else
            lstPaths << strPath;
    }
    // The wait cursor is taken back before a message box can open and is set again for the
    // sequence alone.
    CHXUtilityFns::restoreCursor();
    // The flag is separate from the list of paths: if rows were selected but each was turned down
    // above, no box claims that nothing is selected, and the log entries are the answer.
    if (!bAnySelected) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), QStringLiteral("No Dataset is selected."),
                                    QString(), QString(), QString(), 0, -1);
    } else if (!lstPaths.isEmpty()) {
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        createSequenceOf(lstPaths);
        CHXUtilityFns::restoreCursor();
    }
    CHXUtilityFns::setCanClose(true);
}

void CHXSBrowseDlgBase::onRemoveButtonClicked()
{
    // Entries belong to the scan's registry while it runs: refused until it ends.
    if (isBrowsing() || refusedWhileRowsWalk(tr("Remove")))
        return;
    QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    QList<QPersistentModelIndex> lstRows;
    // Only top-level rows are collected. A selected child is not removed by itself; it goes with
    // its parent.
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        QStandardItem* pFirst = pRoot->child(nRow, 0);
        if (pFirst && pSelection->isSelected(pFirst->index()))
            lstRows << QPersistentModelIndex(pFirst->index());
    }
    // Events are processed after each removed row; model-changing commands refuse meanwhile.
    beginRowLoop(tr("the browser's Remove"));
    int nRemoved = 0;
    for (const QPersistentModelIndex& oRow : qAsConst(lstRows)) {
        if (!oRow.isValid())
            continue;
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(m_pBrowseListModel->itemFromIndex(oRow));
        if (!pFirst || !pFirst->getBrowseInfo())
            continue;
        // Entries that are loaded stay in the list, and a sequence stays as soon as one of its
        // children is loaded.
        const bool bKeep = pFirst->hasChildren() ? (isBrowseListItemAlreadyLoaded(pFirst) || anyChildLoaded(pFirst))
                                                 : isBrowseListItemAlreadyLoaded(pFirst);
        if (bKeep)
            continue;
        // Path and kind are copied before removeEntry(), so the failure message does not depend on
        // the entry afterwards.
        const QString strPath = pFirst->getBrowseInfo()->getDatasetPath();
        const bool bSequence = pFirst->hasChildren();
        if (removeEntry(pFirst->getBrowseInfo(), nRemoved) == HXS_SUCCESS) {
            // No selection signal goes out while the row disappears, which keeps handlers from
            // running on a half-changed list. The earlier block state is put back instead of
            // simply unblocking.
            const bool bBlocked = pSelection->blockSignals(true);
            // The persistent index follows earlier removals: of rows 2 and 4, the second is at row
            // 3 once the first is gone.
            pRoot->removeRow(oRow.row());
            pSelection->blockSignals(bBlocked);
            ++nRemoved;
            hxtoolkit::processEvents();
        } else {
            qDebug() << (bSequence ? QStringLiteral("SequenceInfo Removal Failed: %1")
                                   : QStringLiteral("ClickInfo Removal Failed: %1"))
                            .arg(strPath);
        }
    }
    endRowLoop();
    highlightLoadedDatasets();
    showThumbnail(nullptr);
    // When the list has become empty, the dialog returns to its state without data: commands off,
    // loader stopped, thumbnails dropped.
    if (m_pBrowseListModel->rowCount() == 0) {
        // The manager's data is reset only when the filter is All. Under another label an empty
        // list says nothing about entries with different labels, so they are kept.
        if (m_pLabelCombo->currentText().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0) {
            m_pBrowseManager->clearData();
            m_pBrowseManager->initialLoad();
            m_pLabelCombo->setEnabled(false);
        }
        // The delegate's list holds indexes into the model, so it is emptied before the model is
        // cleared. Clearing also removes the columns and header items.
        m_pItemDelegate->clearCustomColorIndexList();
        m_pBrowseListModel->clear();
        m_pRemoveButton->setEnabled(false);
        m_pLoadButton->setEnabled(false);
        m_pLoadAsGroupButton->setEnabled(false);
        m_pConfigureButton->setEnabled(false);
        m_pThumbnailLoader->stop();
        m_pThumbnailLoader->destroy(QStringList());
        m_pThumbnailView->showMessage(QStringLiteral(" "));
        m_pThumbnailLoader->emitFirstThumb();
        m_pUserSavedListCB->setEnabled(false);
        if (!isBatchBrowser())
            m_pStatusLabel->setText(QString());
    }
}

// Collects the single clicks on the top level as name and path. Sequences and their children are
// left out, and of two rows with the same name the later one replaces the earlier.
QMap<QString, QString> CHXSBrowseDlgBase::getBrowsedClicks()
{
    QMap<QString, QString> oClicks;
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        CPLBrowseInfo* pInfo = pFirst ? pFirst->getBrowseInfo() : nullptr;
        int nType = -1;
        if (!pInfo || pInfo->getType(&nType) != HXS_NO_PROBLEM || nType != 2)
            continue;
        const QString strPath = pInfo->getDatasetPath();
        // A row without a path has nothing to offer.
        if (strPath.isEmpty())
            continue;
        // A DICOM file is offered only if it opens, carries click info and is not Kinetic. The
        // suffix test is case-sensitive; paths with another ending are taken without being opened.
        if (strPath.endsWith(QLatin1String(".dcm"))) {
            CDicomImporter oImporter;
            if (oImporter.initDicomImporter(strPath) != 0 || !oImporter.isDicom(true) || oImporter.getClickInfoSize() <= 0)
                continue;
            if (isKineticDicom(strPath))
                continue;
        }
        oClicks.insert(pInfo->getDatasetName(), strPath);
    }
    return oClicks;
}

// ---- Accepting and closing -----------------------------------------------------------------------

void CHXSBrowseDlgBase::accept()
{
    // While a scan runs the request is dropped and the dialog stays open.
    if (isBrowsing())
        return;
    QDialog::accept();
    hide();
    CHXSApplication* pApp = getApp();
    // With no window left in the workspace there is nothing to copy, so the main menu's copy entry
    // is disabled.
    if (pApp && pApp->getWorkSpace() && pApp->getWorkSpace()->count(false) <= 0 && pApp->getMainMenu())
        pApp->getMainMenu()->enableMenuItemCopy(false);
}

void CHXSBrowseDlgBase::onClickCloseButton()
{
    // A close the dialog refuses changes nothing: the batch browser stays in batch mode.
    if (refusesClose()) {
        logRefusal(tr("Close"), tr("the browse scan"));
        return;
    }
    // Batch mode is left before close(), and only once the refusal above is ruled out.
    if (isBatchBrowser())
        leaveBatchMode();
    close();
}

void CHXSBrowseDlgBase::onAppClosing(bool bClosing)
{
    // The state is only recorded here; this slot closes nothing itself.
    m_bAppClosing = bClosing;
}

void CHXSBrowseDlgBase::onClickAccButton()
{
    m_bAccumulate = m_pAccumulateCheckBox->isChecked();
}
