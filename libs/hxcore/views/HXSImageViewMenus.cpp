// Dataset image view: the view menu (tags, comments, ROI-wide commands, zoom, crop) and the ROI
// menu (commands on the selected ROI, its associations and locks), built once and refreshed just
// before they pop up.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSTag.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

using namespace hxviews;

namespace {
// This prefix and the next serve two ends: rebuildAssociations puts them before a ROI name, and
// onROIPopupMenu finds the command by them and cuts them off to get the name back. Captions and
// recognition therefore change together.
const QString kSetBkgPrefix = QStringLiteral("Set Bkg ROI to ");
const QString kSetSubPrefix = QStringLiteral("Set Subject ROI to ");
// These endings begin with a space because they are appended straight to a finished caption, as in
// "Delete ROI from Sequence".
const QString kToSequence = QStringLiteral(" to Sequence");
const QString kInSequence = QStringLiteral(" in Sequence");
const QString kFromSequence = QStringLiteral(" from Sequence");
} // namespace

void CHXSImageView::buildMenus()
{
    // The view menu has to be built first, because the ROI menu takes over three of its actions:
    // copy all, copy all to sequence and delete all. Being the same objects, they show the same
    // text and state in both menus, and both handlers have a branch for them.
    m_pViewMenu = new QMenu(this);
    m_pInsertTagItem = m_pViewMenu->addAction(QStringLiteral("Insert Tag"));
    m_pInsertCommentItem = m_pViewMenu->addAction(QStringLiteral("Insert Comment"));
    m_pViewMenu->addSeparator();
    m_pRemoveTagItem = m_pViewMenu->addAction(QStringLiteral("Remove Tag"));
    m_pRemoveCommentItem = m_pViewMenu->addAction(QStringLiteral("Remove Comment"));
    m_pRemoveAllTagsItem = m_pViewMenu->addAction(QStringLiteral("Remove All Tags"));
    m_pRemoveAllCommentsItem = m_pViewMenu->addAction(QStringLiteral("Remove All Comments"));
    for (QAction* a : {m_pRemoveTagItem, m_pRemoveCommentItem, m_pRemoveAllTagsItem, m_pRemoveAllCommentsItem})
        a->setEnabled(false);
    m_pViewMenu->addSeparator();
    m_pCopyAllROIsItem = m_pViewMenu->addAction(QStringLiteral("Copy All ROIs"));
    m_pCopyAllROIsToSeqItem = m_pViewMenu->addAction(QStringLiteral("Copy All ROIs to Sequence"));
    // Items that make sense just for a sequence start hidden; the refresh before a popup shows
    // them when the ROI commands apply to the sequence.
    m_pCopyAllROIsToSeqItem->setVisible(false);
    m_pViewMenu->addSeparator();
    m_pPasteROIItem = m_pViewMenu->addAction(QStringLiteral("Paste ROI"));
    m_pPasteROIItem->setEnabled(false);
    m_pHideROITagsItem = m_pViewMenu->addAction(QStringLiteral("Hide ROI Tags"));
    m_pDeleteAllROIsItem = m_pViewMenu->addAction(QStringLiteral("Delete All ROIs"));
    m_pDeleteAllROIsItem->setEnabled(false);
    m_pSortROIsItem = m_pViewMenu->addAction(QStringLiteral("Sort ROIs"));
    m_pSortROIsItem->setEnabled(false);
    m_pSortROIsInSeqItem = m_pViewMenu->addAction(QStringLiteral("Sort ROIs In Sequence"));
    m_pSortROIsInSeqItem->setEnabled(false);
    m_pViewMenu->addSeparator();
    m_pZoomAreaItem = m_pViewMenu->addAction(QStringLiteral("Zoom Area"));
    m_pZoomAreaItem->setCheckable(true);
    m_pZoomInItem = m_pViewMenu->addAction(QStringLiteral("Zoom In"));
    m_pZoomOutItem = m_pViewMenu->addAction(QStringLiteral("Zoom Out"));
    m_pResetZoomItem = m_pViewMenu->addAction(QStringLiteral("Reset Zoom"));
    m_pApplyCropItem = m_pViewMenu->addAction(QStringLiteral("Apply Crop to Sequence"));
    m_pClearCropItem = m_pViewMenu->addAction(QStringLiteral("Clear Crop from Sequence"));
    m_pConvertCropItem = m_pViewMenu->addAction(QStringLiteral("Convert CROP to subject ROI"));
    m_pConvertCropItem->setEnabled(m_bCropShown);
    // The item for hiding the image message is created when there is a message text at the time
    // the menus are built. Its caption carries the kind of message.
    if (!m_sImageMessage.strText.isEmpty()) {
        m_pViewMenu->addSeparator();
        m_pMessageItem = m_pViewMenu->addAction(QStringLiteral("Hide ") + m_sImageMessage.strKind);
    }
    connect(m_pViewMenu, &QMenu::triggered, this, &CHXSImageView::onTagInsert);

    m_pROIMenu = new QMenu(this);
    m_pROIMenu->setCursor(Qt::ArrowCursor);
    // Collapsible separators matter here because many items are hidden at times; neighbouring
    // lines would otherwise pile up with nothing between them.
    m_pROIMenu->setSeparatorsCollapsible(true);
    m_pResizeItem = m_pROIMenu->addAction(QStringLiteral("Resize"));
    m_pRotateItem = m_pROIMenu->addAction(QStringLiteral("Rotate"));
    m_pROIMenu->addSeparator();
    m_pCopyROIItem = m_pROIMenu->addAction(QStringLiteral("Copy ROI"));
    m_pROIMenu->addAction(m_pCopyAllROIsItem);
    m_pROIMenu->addSeparator();
    m_pCopyROIToSeqItem = m_pROIMenu->addAction(QStringLiteral("Copy ROI to Sequence"));
    m_pCopyROIToSeqItem->setVisible(false);
    m_pROIMenu->addAction(m_pCopyAllROIsToSeqItem);
    m_pROIMenu->addSeparator();
    m_pROIPasteItem = m_pROIMenu->addAction(QStringLiteral("Paste ROI"));
    m_pROIPasteItem->setEnabled(false);
    m_pDuplicateROIItem = m_pROIMenu->addAction(QStringLiteral("Duplicate ROI"));
    m_pConvertToCropItem = m_pROIMenu->addAction(QStringLiteral("Convert to crop"));
    m_pConvertToCropItem->setVisible(false);
    m_pROIMenu->addSeparator();
    // The word after the prefix is passed on like a ROI name, so choosing this item sends "none"
    // to roiCommand.
    m_pBkgNoneItem = m_pROIMenu->addAction(kSetBkgPrefix + QStringLiteral("none"));
    m_pBkgSubMenu = new QMenu(QStringLiteral("More Bkg ROIs..."), m_pROIMenu);
    m_pBkgSubMenu->setSeparatorsCollapsible(true);
    // The action returned for the submenu is kept for two reasons: its visibility shows or hides
    // the whole submenu, and rebuildAssociations inserts the direct entries in front of it.
    m_pBkgSubMenuItem = m_pROIMenu->addMenu(m_pBkgSubMenu);
    m_pBkgSeparator = m_pROIMenu->addSeparator();
    m_pSubNoneItem = m_pROIMenu->addAction(kSetSubPrefix + QStringLiteral("none"));
    m_pSubSubMenu = new QMenu(QStringLiteral("More Subject ROIs..."), m_pROIMenu);
    m_pSubSubMenu->setSeparatorsCollapsible(true);
    m_pSubSubMenuItem = m_pROIMenu->addMenu(m_pSubSubMenu);
    m_pSubSeparator = m_pROIMenu->addSeparator();
    m_pHideROITagItem = m_pROIMenu->addAction(QStringLiteral("Hide ROI Tag"));
    m_pROIMenu->addSeparator();
    m_pDeleteROIItem = m_pROIMenu->addAction(QStringLiteral("Delete ROI"));
    m_pROIMenu->addAction(m_pDeleteAllROIsItem);
    m_pROIMenu->addSeparator();
    m_pPropertiesItem = m_pROIMenu->addAction(QStringLiteral("Properties..."));
    m_pLockPositionItem = m_pROIMenu->addAction(QStringLiteral("Lock Position"));
    m_pLockSizeItem = m_pROIMenu->addAction(QStringLiteral("Lock Size"));
    // The association entries stay hidden until a refresh finds a selected ROI that can have them.
    for (QAction* a : {m_pBkgNoneItem, m_pBkgSubMenuItem, m_pSubNoneItem, m_pSubSubMenuItem})
        a->setVisible(false);
    connect(m_pROIMenu, &QMenu::triggered, this, &CHXSImageView::onROIPopupMenu);
    connect(m_pBkgSubMenu, &QMenu::triggered, this, &CHXSImageView::onBkgROISubMenu);
    connect(m_pSubSubMenu, &QMenu::triggered, this, &CHXSImageView::onSubROISubMenu);
}

// ---- Right press -------------------------------------------------------------------------------------

void CHXSImageView::prepareViewMenu(QMouseEvent* pEvent, const tag_hxspt& pressView)
{
    // The crop commands for a sequence need both a dataset that belongs to one and a crop on
    // display. Converting the crop to a ROI needs just the crop.
    const bool bSequence = m_pDataset && m_pDataset->isPartOfSequence();
    if (bSequence && m_bCropShown) {
        m_pApplyCropItem->setVisible(true);
        m_pClearCropItem->setVisible(true);
    } else {
        m_pApplyCropItem->setVisible(false);
        m_pClearCropItem->setVisible(false);
    }
    m_pConvertCropItem->setVisible(m_bCropShown);
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    // The pick is made after the viewport has been set to the image area, and its result is kept
    // because enableTagItems decides by it which remove commands to offer.
    m_nLastPick = doTagSelection(pEvent);
    int wx = 0, wy = 0;
    eventWindowPos(pEvent, wx, wy);
    // The viewport holds origin and size, so the far edges are sums. A press outside the image
    // opens no menu, though the pick above has already been stored by then.
    const tag_hxscord& vp = m_imageViewport;
    if (!(wx >= vp.x1 && wx <= vp.x1 + vp.x2 && wy >= vp.y1 && wy <= vp.y1 + vp.y2))
        return;
    // A ROI under the pointer takes priority and gets its own menu, refreshed just before it
    // opens. The tag and zoom items are not touched on this path.
    if (roiRightMouseDown(wx, wy)) {
        updateROIMenuItems();
        m_pROIMenu->popup(pEvent->globalPos());
        return;
    }
    enableTagItems();
    updateROIMenuItemsForRightClick();
    // The check mark is taken from the state of the tool each time, as the zoom mode can be
    // changed without going through this menu. Reset is offered as soon as either zoom factor
    // differs from 1.
    m_pZoomAreaItem->setChecked(toolZoomByRect());
    m_pResetZoomItem->setEnabled(m_fZoomFactorX != 1.0f || m_fZoomFactorY != 1.0f);
    m_fRightClickX = pressView.x;
    m_fRightClickY = pressView.y;
    // popup returns at once and does not wait for a choice, so the positions stored after it are
    // in place when the chosen command is handled. They are kept because the pointer has moved on
    // by then.
    m_pViewMenu->popup(pEvent->globalPos());
    m_fRightClickViewX = float(m_dPointerX);
    m_fRightClickViewY = float(m_dPointerY);
}

void CHXSImageView::enableTagItems()
{
    const QList<QAction*> items = {m_pRemoveTagItem, m_pRemoveAllTagsItem, m_pRemoveCommentItem,
                                   m_pRemoveAllCommentsItem};
    bool bPlain = false, bComment = false;
    // The tag used for the image message is not counted, nor are null entries, so a view showing
    // nothing but its message offers no remove commands. The modify flag tells a comment from a
    // plain tag.
    for (CHXSTag* pTag : qAsConst(m_lstTags)) {
        if (!pTag || pTag == m_pMessageTag)
            continue;
        (pTag->getModifyFlag() ? bComment : bPlain) = true;
    }
    if (!bPlain && !bComment) {
        for (QAction* a : items)
            a->setEnabled(false);
        return;
    }
    // Picked numbers start at PickFirstTag, so subtracting it gives the index in the list. The
    // index counts just when the last pick hit a tag and still lies inside the list; otherwise the
    // press is treated as beside the tags.
    const int nIndex = m_nPickedTag - PickFirstTag;
    CHXSTag* pHit = m_nLastPick == PickTag && nIndex >= 0 && nIndex < m_lstTags.count() ? m_lstTags[nIndex] : nullptr;
    if (pHit && pHit != m_pMessageTag) {
        // On a tag the commands are limited to its own kind. A press on a comment enables both
        // comment commands and disables both tag commands, even if plain tags exist elsewhere in
        // the image.
        const bool bIsComment = pHit->getModifyFlag();
        m_pRemoveCommentItem->setEnabled(bIsComment);
        m_pRemoveAllCommentsItem->setEnabled(bIsComment);
        m_pRemoveTagItem->setEnabled(!bIsComment);
        m_pRemoveAllTagsItem->setEnabled(!bIsComment);
    } else {
        // Away from the tags there is no single one to remove, so just the commands for all of a
        // kind remain, each enabled if that kind exists.
        m_pRemoveAllTagsItem->setEnabled(bPlain);
        m_pRemoveAllCommentsItem->setEnabled(bComment);
        m_pRemoveTagItem->setEnabled(false);
        m_pRemoveCommentItem->setEnabled(false);
    }
}

// ---- Refreshes -----------------------------------------------------------------------------------------

void CHXSImageView::updateROIMenuItems()
{
    const RoiMenuState st = roiMenuState();
    QString strPaste = st.nCopied >= 2 ? QStringLiteral("Paste ROIs") : QStringLiteral("Paste ROI");
    QString strDuplicate = QStringLiteral("Duplicate ROI");
    QString strDelete = QStringLiteral("Delete ROI");
    QString strDeleteAll = QStringLiteral("Delete All ROIs");
    // Sequence items are hidden first and shown again below if the commands apply to the sequence,
    // so nothing stays visible from an earlier press.
    m_pCopyROIToSeqItem->setVisible(false);
    m_pCopyAllROIsToSeqItem->setVisible(false);
    if (st.bApplyToSequence) {
        m_pCopyROIToSeqItem->setVisible(true);
        m_pCopyAllROIsToSeqItem->setVisible(true);
        strPaste += kToSequence;
        strDuplicate += kInSequence;
        strDelete += kFromSequence;
        strDeleteAll += kFromSequence;
    }
    // The caption names what the next click will do, so visible tags give "Hide". The two lock
    // captions further down follow the same rule.
    m_pHideROITagItem->setText(st.bSelectedTagsVisible ? QStringLiteral("Hide ROI Tag") : QStringLiteral("Show ROI Tag"));
    m_pPasteROIItem->setText(strPaste);
    m_pPasteROIItem->setEnabled(st.bClipboard);
    m_pLockPositionItem->setText(st.bPositionLocked ? QStringLiteral("Unlock Position") : QStringLiteral("Lock Position"));
    m_pLockSizeItem->setText(st.bSizeLocked ? QStringLiteral("Unlock Size") : QStringLiteral("Lock Size"));
    m_pDuplicateROIItem->setText(strDuplicate);
    m_pDeleteROIItem->setText(strDelete);
    m_pDeleteAllROIsItem->setText(strDeleteAll);
    // Resize and Rotate exclude each other: the rotation state decides which is offered, as a
    // switch to the other mode. A locked position blocks both and the size lock too, while the
    // position lock itself stays available so that it can be undone.
    m_pResizeItem->setEnabled(!st.bPositionLocked && st.bRotation);
    m_pRotateItem->setEnabled(!st.bPositionLocked && !st.bRotation);
    m_pLockSizeItem->setEnabled(!st.bPositionLocked);
    updateBkgROIMenuItems();
    updateSubROIMenuItems();
    // These restrictions must follow the general rules above, since they overrule them. An
    // unlocked contour ROI outside rotation mode first gets Rotate enabled and loses it here. A
    // subject ROI cannot be rotated, but it is the kind that can become a crop.
    if (st.bSubjectSelected)
        m_pRotateItem->setEnabled(false);
    m_pConvertToCropItem->setVisible(st.bSubjectSelected);
    if (st.bContourSelected) {
        m_pRotateItem->setEnabled(false);
        m_pLockSizeItem->setEnabled(false);
        m_pResizeItem->setEnabled(false);
    }
}

void CHXSImageView::updateROIMenuItemsForRightClick()
{
    const RoiMenuState st = roiMenuState();
    const int n = st.nCount;
    // The plural depends on the number of ROIs on the clipboard, not on how many are in the image.
    // With three copied and the sequence mode on, the caption becomes "Paste ROIs to Sequence".
    QString strPaste = st.nCopied >= 2 ? QStringLiteral("Paste ROIs") : QStringLiteral("Paste ROI");
    QString strDeleteAll = QStringLiteral("Delete All ROIs");
    m_pHideROITagsItem->setText(st.bAllTagsVisible ? QStringLiteral("Hide ROI Tags") : QStringLiteral("Show ROI Tags"));
    m_pCopyAllROIsToSeqItem->setVisible(false);
    const bool bKinetic = m_pDataset && m_pDataset->IsKineticData();
    // Sorting is pointless for ROIs already in order and is not offered for kinetic data.
    const bool bSortEnabled = !(st.bSorted || bKinetic);
    m_pSortROIsItem->setEnabled(bSortEnabled);
    m_pSortROIsInSeqItem->setEnabled(bSortEnabled);
    // Both sort items are hidden and one of them is then shown, so the menu has a single sort
    // command that fits the mode.
    m_pSortROIsItem->setVisible(false);
    m_pSortROIsInSeqItem->setVisible(false);
    if (st.bApplyToSequence) {
        m_pCopyAllROIsToSeqItem->setVisible(true);
        strPaste += kToSequence;
        strDeleteAll += kFromSequence;
        // For a sequence, the order across the sequence replaces the value set from the single
        // image a few lines above.
        m_pSortROIsInSeqItem->setEnabled(!st.bSequenceSorted);
        m_pSortROIsInSeqItem->setVisible(true);
    } else {
        m_pSortROIsItem->setVisible(true);
    }
    m_pPasteROIItem->setText(strPaste);
    m_pPasteROIItem->setEnabled(st.bClipboard);
    m_pDeleteAllROIsItem->setText(strDeleteAll);
    // Commands on all ROIs need at least one ROI. Paste depends on the clipboard instead and can
    // be used in an image that has none.
    m_pDeleteAllROIsItem->setEnabled(n > 0);
    m_pCopyAllROIsItem->setEnabled(n > 0);
    m_pCopyAllROIsToSeqItem->setEnabled(n > 0);
    m_pHideROITagsItem->setEnabled(n > 0);
}

namespace {
// Background and subject entries are rebuilt by the same steps. lstItems is a reference to the
// view's own list, which remembers the actions inserted last time so that this call can take them
// out again.
void rebuildAssociations(QMenu* pMenu, QList<QAction*>& lstItems, QMenu* pSubMenu, QAction* pNone, QAction* pSubItem,
                         QAction* pSeparator, const QString& strPrefix, const QStringList& names, bool bShow)
{
    // Taking an action out of a menu does not delete it, so both are done here; otherwise old
    // entries would pile up with each refresh. The list is cleared straight afterwards, as its
    // pointers are no longer valid.
    for (QAction* a : qAsConst(lstItems)) {
        pMenu->removeAction(a);
        delete a;
    }
    lstItems.clear();
    pSubMenu->clear();
    pNone->setVisible(false);
    pSubItem->setVisible(false);
    if (!bShow) {
        pSeparator->setVisible(false);
        return;
    }
    for (int i = 0; i < names.count(); ++i) {
        // The first three names go directly into the menu with the prefix, the rest into the
        // submenu as bare names. With five names the menu shows three entries and "More..." holds
        // two.
        if (i < 3) {
            auto* pItem = new QAction(strPrefix + names[i], pMenu);
            // Inserting in front of the submenu's entry keeps the names in their order, after
            // "none" and before the submenu.
            pMenu->insertAction(pSubItem, pItem);
            lstItems.append(pItem);
        } else {
            pSubMenu->addAction(names[i]);
        }
    }
    // With no names at all, "none" is still offered, so an existing association can be removed.
    pSeparator->setVisible(true);
    pNone->setVisible(true);
    pSubItem->setVisible(names.count() > 3);
}
} // namespace

void CHXSImageView::updateBkgROIMenuItems()
{
    // The state is read afresh here, so the method does not depend on its caller's copy.
    // Associations are offered for measurement and mirror ROIs; for other selections the whole
    // group disappears, its separator included.
    const RoiMenuState st = roiMenuState();
    rebuildAssociations(m_pROIMenu, m_lstBkgItems, m_pBkgSubMenu, m_pBkgNoneItem, m_pBkgSubMenuItem, m_pBkgSeparator,
                        kSetBkgPrefix, st.lstBkgNames, st.bMeasurementSelected || st.bMirrorSelected);
}

void CHXSImageView::updateSubROIMenuItems()
{
    const RoiMenuState st = roiMenuState();
    rebuildAssociations(m_pROIMenu, m_lstSubItems, m_pSubSubMenu, m_pSubNoneItem, m_pSubSubMenuItem, m_pSubSeparator,
                        kSetSubPrefix, st.lstSubjectNames, st.bMeasurementSelected || st.bMirrorSelected);
}

// ---- Commands -------------------------------------------------------------------------------------------

void CHXSImageView::onROIPopupMenu(QAction* pAction)
{
    if (!pAction)
        return;
    const QString strText = pAction->text();
    // The association entries are made anew at each refresh and have no members to compare with,
    // so they are recognised by their text, before the fixed items. "Set Bkg ROI to Bkg 1" leaves
    // "Bkg 1" as the name; the text is copied because remove changes it in place.
    if (strText.contains(kSetBkgPrefix)) {
        roiCommand(RoiSetBackground, QString(strText).remove(kSetBkgPrefix));
    } else if (strText.contains(kSetSubPrefix)) {
        roiCommand(RoiSetSubject, QString(strText).remove(kSetSubPrefix));
    } else if (pAction == m_pResizeItem) {
        roiCommand(RoiResize);
    } else if (pAction == m_pRotateItem) {
        roiCommand(RoiRotate);
    } else if (pAction == m_pCopyROIItem) {
        roiCommand(RoiCopy);
    } else if (pAction == m_pCopyAllROIsItem) {
        roiCommand(RoiCopyAll);
    } else if (pAction == m_pCopyROIToSeqItem) {
        roiCommand(RoiCopyToSequence);
    } else if (pAction == m_pCopyAllROIsToSeqItem) {
        roiCommand(RoiCopyAllToSequence);
    } else if (pAction == m_pDuplicateROIItem) {
        roiCommand(RoiDuplicate);
    } else if (pAction == m_pConvertToCropItem) {
        // This one does not go through roiCommand, since the crop rectangle belongs to the view
        // and the ROI is just its source.
        convertSelectedROIToCrop();
    } else if (pAction == m_pHideROITagItem) {
        roiCommand(RoiToggleSelectedTags);
    } else if (pAction == m_pDeleteROIItem) {
        roiCommand(RoiDelete);
    } else if (pAction == m_pDeleteAllROIsItem) {
        roiCommand(RoiDeleteAll);
    } else if (pAction == m_pPropertiesItem) {
        roiCommand(RoiProperties);
    } else if (pAction == m_pLockPositionItem) {
        roiCommand(RoiLockPosition);
    } else if (pAction == m_pLockSizeItem) {
        roiCommand(RoiLockSize);
    }
    update();
}

void CHXSImageView::onBkgROISubMenu(QAction* pAction)
{
    // Submenu entries carry the bare ROI name, so the text can be passed on as it is, without
    // cutting off a prefix. The subject submenu works the same way.
    if (pAction)
        roiCommand(RoiSetBackground, pAction->text());
    update();
}

void CHXSImageView::onSubROISubMenu(QAction* pAction)
{
    if (pAction)
        roiCommand(RoiSetSubject, pAction->text());
    update();
}

void CHXSImageView::onTagInsert(QAction* pAction)
{
    // Pending mouse work is dropped before anything else, even when no action is given. The press
    // that led to the menu must not go on as a drag, a comment insertion or a half-drawn zoom
    // rectangle.
    m_bLeftButton = false;
    m_bCommentInsert = false;
    if (toolZoomByRect()) {
        m_bZoomAreaDrawing = false;
        m_zoomAreaRect = tag_hxscord();
    }
    if (!pAction)
        return;
    if (pAction == m_pInsertTagItem) {
        insertTagAtRightClick();
    } else if (pAction == m_pInsertCommentItem) {
        insertCommentAtRightClick();
    } else if (pAction == m_pRemoveTagItem || pAction == m_pRemoveCommentItem) {
        // Both single remove commands share a method, because enableTagItems has enabled just the
        // one that fits the tag under the pointer.
        removePickedTag();
    } else if (pAction == m_pRemoveAllTagsItem) {
        // The argument has the meaning of the modify flag in enableTagItems: false for plain tags,
        // true for comments.
        removeAllTagsOfKind(false);
    } else if (pAction == m_pRemoveAllCommentsItem) {
        removeAllTagsOfKind(true);
    } else if (pAction == m_pCopyAllROIsItem) {
        roiCommand(RoiCopyAll);
    } else if (pAction == m_pCopyAllROIsToSeqItem) {
        roiCommand(RoiCopyAllToSequence);
    } else if (pAction == m_pPasteROIItem) {
        roiCommand(RoiPaste);
    } else if (pAction == m_pHideROITagsItem) {
        roiCommand(RoiToggleAllTags);
    } else if (pAction == m_pDeleteAllROIsItem) {
        roiCommand(RoiDeleteAll);
    } else if (pAction == m_pSortROIsItem) {
        roiCommand(RoiSort);
    } else if (pAction == m_pSortROIsInSeqItem) {
        roiCommand(RoiSortInSequence);
    } else if (pAction == m_pZoomAreaItem) {
        // The tool is not switched here; the signal asks for the opposite of its present state,
        // and the check mark is read back from the tool when the menu next opens.
        emit ClickZoomByRect(!toolZoomByRect());
    } else if (pAction == m_pZoomInItem) {
        onZoomIn();
    } else if (pAction == m_pZoomOutItem) {
        onZoomOut();
    } else if (pAction == m_pResetZoomItem) {
        resetView();
    } else if (pAction == m_pApplyCropItem || pAction == m_pClearCropItem) {
        CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
        // Applying and clearing use the same sequence call and differ in the rectangle they pass;
        // Apply first reads the dataset's crop into it. Without a sequence neither does anything.
        if (pSequence) {
            tag_hxscord rect;
            if (pAction == m_pApplyCropItem)
                m_pDataset->getCropRect(rect.x1, rect.y1, rect.x2, rect.y2);
            pSequence->applyCropToSequence(rect);
        }
    } else if (pAction == m_pConvertCropItem) {
        convertCropToSubjectROI();
    } else if (pAction == m_pMessageItem) {
        // The flag is flipped before the caption is set, so the text already offers the reverse
        // step: a message that has just been hidden gives "Show".
        m_bMessageShown = !m_bMessageShown;
        m_pMessageItem->setText((m_bMessageShown ? QStringLiteral("Hide ") : QStringLiteral("Show "))
                                + m_sImageMessage.strKind);
        update();
    }
}

// ---- Crop and ROI conversions -------------------------------------------------------------------------------

void CHXSImageView::storeCropInDataset()
{
    // The vertical fractions are turned round, as the dataset counts y from the opposite edge. A
    // crop of (0.1, 0.2, 0.6, 0.7) becomes (0.1, 0.8, 0.6, 0.3).
    const tag_hxscord n = normaliseCropRect(m_cropRect);
    tag_hxscord fractions{n.x1, 1.0f - n.y1, n.x2, 1.0f - n.y2};
    // This has to come before the dataset call, which passes on the members of m_normalisedCrop
    // and not the local fractions.
    setNormalisedCropRect(fractions);
    if (m_pDataset)
        m_pDataset->setCropRect(m_normalisedCrop.x1, m_normalisedCrop.y1, m_normalisedCrop.x2, m_normalisedCrop.y2);
}

void CHXSImageView::convertSelectedROIToCrop()
{
    emit updateCropButtonState(true);
    CROIBase* pROI = roiMenuState().pSelected;
    if (pROI) {
        // An earlier crop is taken off the display before the new one is measured, so a ROI that
        // proves too small leaves no crop behind.
        m_bCropShown = false;
        m_cropRect = tag_hxscord();
        double corners[8] = {0};
        pROI->getRectCoords(corners);
        double rx = 1.0, ry = 1.0;
        getViewRatio(rx, ry);
        // The corner array holds x and y in turn; indices 0, 1 and 4, 5 are the first and the
        // third corner, which lie opposite each other. Multiplying by the view ratio brings ROI
        // coordinates into view coordinates: with a ratio of 2, an x of 100 becomes 200.
        m_cropRect = tag_hxscord{float(corners[0] * rx), float(corners[1] * ry), float(corners[4] * rx),
                                 float(corners[5] * ry)};
        // One side longer than 5 view units is enough for a crop. Otherwise the rectangle is
        // emptied again and the ROI stays.
        if (std::fabs(m_cropRect.x2 - m_cropRect.x1) > 5.0f || std::fabs(m_cropRect.y2 - m_cropRect.y1) > 5.0f) {
            // The crop is stored before the ROI is deleted, so the ROI disappears only once its
            // rectangle has been taken over. pROI must not be used after the delete command.
            storeCropInDataset();
            roiCommand(RoiDelete);
            m_bCropShown = true;
            m_bNewCrop = false;
            m_pConvertCropItem->setEnabled(true);
            updateDistanceOrCropCoords();
        } else {
            m_cropRect = tag_hxscord();
        }
    }
    update();
}

void CHXSImageView::convertCropToSubjectROI()
{
    initFreeDraw();
    // The type is set for the time of the creation and returned to 0 at the end. The same value is
    // passed to roiCreateCircleRect below, so the two have to be changed together.
    m_nFreeDrawROIType = 0x1000002;
    double rx = 1.0, ry = 1.0;
    getViewRatio(rx, ry);
    // The corners in the order the user made them become the rectangle's left-bottom and
    // right-top corners.
    const double x1 = std::min(m_cropRect.x1, m_cropRect.x2) / rx, x2 = std::max(m_cropRect.x1, m_cropRect.x2) / rx;
    // Dividing by the view ratio is the reverse of convertSelectedROIToCrop: a view position of
    // 200 with a ratio of 2 gives 100 in ROI coordinates. The results are kept in locals because
    // m_cropRect is emptied before the ROI is created.
    const double y1 = std::min(m_cropRect.y1, m_cropRect.y2) / ry, y2 = std::max(m_cropRect.y1, m_cropRect.y2) / ry;
    m_dFreeDrawX1 = x1;
    m_dFreeDrawY1 = y1;
    m_dFreeDrawX2 = x2;
    m_dFreeDrawY2 = y2;
    m_bCropShown = false;
    m_cropRect = tag_hxscord();
    // Four zeros take the crop out of the dataset as well, so the area does not remain both a crop
    // and a ROI.
    if (m_pDataset)
        m_pDataset->setCropRect(0, 0, 0, 0);
    roiCreateCircleRect(0x1000002, x1, y1, x2, y2);
    // With the crop gone there is nothing left to convert; the item is enabled again when a ROI is
    // next turned into a crop.
    m_pConvertCropItem->setEnabled(false);
    m_nFreeDrawROIType = 0;
    update();
}
