// Sequence thumbnail view: ROI editing on the thumbnail under the mouse, the two ROI menus, the
// acquisition tooltip, the double click that opens a member window and the unit lines drawn
// under the colour bar.
#include <GL/glew.h>

#include "hxcore/sequencewindow/HXSSequenceView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxcore/views/ViewDrawing_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

using hxviews::viewPreferences;

// While this is null, menus open with exec, which blocks until they close. A hook set here
// receives the menu instead, and popup returns as soon as the hook does.
void (*CHXSSequenceView::s_pfnPopupHook)(QMenu* pMenu) = nullptr;

namespace {

// Gives an empty string for a null section, so callers need not test for one.
QString sectionValue(CPLSection* pSection, const char* pszKey)
{
    QString strValue;
    if (pSection)
        pSection->getValue(QLatin1String(pszKey), &strValue);
    return strValue;
}

} // namespace

CHXSSequenceView::CHXSSequenceView(QWidget* pParent, const char* pszName)
    : CHXSMultiImageView(pParent, pszName)
{
    setObjectName(QStringLiteral("CHXSSequenceView"));
    // Without tracking, Qt sends move events only while a button is down, and hovering would
    // neither set the tooltip nor the current name.
    setMouseTracking(true);
    m_bDrawCrop = true;

    // Both menus are children of the view, which destroys them. The slots compare the stored
    // action pointers, not the texts, because the refresh methods change some of the texts.
    m_pGeneralMenu = new QMenu(this);
    m_pCopyAllAction = m_pGeneralMenu->addAction(QStringLiteral("Copy All ROIs"));
    m_pPasteAction = m_pGeneralMenu->addAction(QStringLiteral("Paste ROI"));
    m_pHideTagsAction = m_pGeneralMenu->addAction(QStringLiteral("Hide ROI Tags"));
    m_pDeleteAllAction = m_pGeneralMenu->addAction(QStringLiteral("Delete All ROIs"));
    m_pSortAction = m_pGeneralMenu->addAction(QStringLiteral("Sort ROIs"));

    m_pROIMenu = new QMenu(this);
    m_pROICopyAction = m_pROIMenu->addAction(QStringLiteral("Copy ROI"));
    m_pROICopyAllAction = m_pROIMenu->addAction(QStringLiteral("Copy All ROIs"));
    m_pROIPasteAction = m_pROIMenu->addAction(QStringLiteral("Paste ROI"));
    m_pROIMenu->addSeparator();
    m_pROIHideTagAction = m_pROIMenu->addAction(QStringLiteral("Hide ROI Tag"));
    m_pROIHideRelatedAction = m_pROIMenu->addAction(QStringLiteral("Hide Related ROI Tags"));
    m_pROIMenu->addSeparator();
    m_pROIDeleteAction = m_pROIMenu->addAction(QStringLiteral("Delete ROI"));
    m_pROIDeleteAllAction = m_pROIMenu->addAction(QStringLiteral("Delete All ROIs"));
    m_pROIMenu->addSeparator();
    m_pROIPropertiesAction = m_pROIMenu->addAction(QStringLiteral("ROI Properties"));

    connect(m_pGeneralMenu, SIGNAL(triggered(QAction*)), this, SLOT(onPopupMenu(QAction*)));
    connect(m_pROIMenu, SIGNAL(triggered(QAction*)), this, SLOT(onROIPopupMenu(QAction*)));
}

CHXSSequenceView::~CHXSSequenceView() = default;

// ---- Helpers -------------------------------------------------------------------------------------

int CHXSSequenceView::sequenceDatasetCount() const
{
    CHXSSequenceDataset* pSequence = m_pSequenceWindow ? m_pSequenceWindow->getSequenceDataset() : nullptr;
    return pSequence ? pSequence->getDatasetCount() : 0;
}

// A returned record has a non-null dataset, so callers read pDataset without a test. Any index may
// be passed: one outside the thumbnail list gives null.
tagSThumbnailImage* CHXSSequenceView::datasetRecord(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_lstThumbnails.count())
        return nullptr;
    tagSThumbnailImage* pRecord = m_lstThumbnails[nIndex];
    return pRecord && pRecord->pDataset ? pRecord : nullptr;
}

int CHXSSequenceView::indexAt(const QPoint& pos)
{
    // The shift is the negative height of the details strip, for example 520 - 600 = -80. Without
    // the strip both fields are 0 and the position is used as it is.
    const int nShift = int(m_fDetailsY - m_fDetailsTop);
    return imageIndexAtPosition(pos.x(), pos.y() + nShift);
}

// Sets the GL viewport and projection to those of one thumbnail. The press, release and move
// handlers call it before they pass the event to that thumbnail's ROI manager.
void CHXSSequenceView::useThumbnailSpace(tagSThumbnailImage* pRecord)
{
    makeCurrent();
    const tag_hxscord& vp = pRecord->roiViewport;
    createGlViewport(int(vp.x1), int(vp.y1), int(vp.x2), int(vp.y2));
    // roiSpace holds two corners, unlike m_objectExtent, which holds an origin and a size. The y
    // bounds are passed in reverse order, as in updateImageUnits.
    const tag_hxscord& b = pRecord->roiSpace;
    createGlOrtho(b.x1, b.x2, b.y2, b.y1);
}

void CHXSSequenceView::popup(QMenu* pMenu, const QPoint& globalPos)
{
    if (s_pfnPopupHook)
        s_pfnPopupHook(pMenu);
    else
        pMenu->exec(globalPos);
}

// Called by both menu slots after they delete ROIs, so that the window can follow the change. It
// does nothing for a view without a window.
void CHXSSequenceView::afterROIDeletion()
{
    if (m_pSequenceWindow)
        m_pSequenceWindow->updateForScannedIDDataset();
}

// ---- Mouse ---------------------------------------------------------------------------------------

void CHXSSequenceView::mousePressEvent(QMouseEvent* pEvent)
{
    // Outside paintGL the view's GL context need not be current, and the GL calls below need it.
    makeCurrent();
    const int nIndex = indexAt(pEvent->pos());
    if (nIndex < 0 || nIndex >= m_lstThumbnails.count()) {
        deselectThumbnails();
        update();
        return;
    }
    tagSThumbnailImage* pRecord = datasetRecord(nIndex);
    // The thumbnail list and the sequence can differ in length; a thumbnail with no dataset behind
    // it takes no selection and no ROI input.
    if (!pRecord || nIndex >= sequenceDatasetCount()) {
        update();
        return;
    }
    // The release handler and the menu actions work on this thumbnail, even if the mouse has moved
    // to another one by then.
    m_nPressedIndex = nIndex;
    const QString strClick = pRecord->pDataset->getClickNumber();
    // A press toggles the selection: a selected thumbnail is deselected, another one selected.
    if (isSelected(strClick))
        deselectThumbnail(strClick);
    else
        selectThumbnail(strClick, m_bControlHeld);

    useThumbnailSpace(pRecord);
    const double x = pEvent->x();
    // Qt counts y from the top, while the ROI manager is given y from the bottom: with a height of
    // 600, a press at y = 150 becomes 450.
    const double y = m_nWinHeight - pEvent->y();
    CROIManager* pManager = pRecord->pDataset->roiManager();
    if (pManager && pEvent->button() == Qt::LeftButton) {
        // Set for any left press on a thumbnail that has a ROI manager. Until the release it keeps
        // the move handler from resetting the cursor and building tooltips.
        m_bLeftDrag = true;
        pManager->roiLeftMouseDown(x, y, m_pQuadric, pRecord->roiViewport, pRecord->roiSpace, this, 0, m_bShiftHeld);
    } else if (pManager && pEvent->button() == Qt::RightButton) {
        const bool bOnROI =
            pManager->roiRightMouseDown(x, y, m_pQuadric, pRecord->roiViewport, pRecord->roiSpace, this, 0);
        // Scheduled before the menu opens, because exec does not return until the menu closes; the
        // menu's own event loop can then deliver the repaint.
        update();
        // The manager's answer chooses the menu: the one for a single ROI, or the general one for
        // the thumbnail. Texts and enabled states are refreshed just before opening, as they
        // depend on the current ROIs and clipboard.
        if (bOnROI) {
            refreshROIMenu();
            popup(m_pROIMenu, pEvent->globalPos());
        } else {
            refreshGeneralMenu();
            popup(m_pGeneralMenu, pEvent->globalPos());
        }
    }
    update();
}

void CHXSSequenceView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    setCursor(Qt::ArrowCursor);
    makeCurrent();
    const int nIndex = indexAt(pEvent->pos());
    if (nIndex < 0)
        deselectThumbnails();
    // The release always ends the drag on the thumbnail that was pressed, wherever the mouse is.
    tagSThumbnailImage* pRecord = datasetRecord(m_nPressedIndex);
    if (pRecord && m_nPressedIndex < sequenceDatasetCount() && pEvent->button() == Qt::LeftButton) {
        m_bLeftDrag = false;
        // The projection may have been left on another thumbnail by a move event, so it is set
        // again for the pressed one.
        useThumbnailSpace(pRecord);
        if (CROIManager* pManager = pRecord->pDataset->roiManager())
            pManager->roiLeftMouseUp(pEvent->x(), m_nWinHeight - pEvent->y(), m_pQuadric, pRecord->roiViewport,
                                     pRecord->roiSpace, this, 0);
    }
    update();
}

void CHXSSequenceView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int nIndex = indexAt(pEvent->pos());
    if (nIndex < 0 || nIndex >= sequenceDatasetCount() || !m_pSequenceWindow)
        return;
    // Both sizes start at 0, and the window is resized only when both come back positive;
    // otherwise it keeps its size.
    int nWidth = 0, nHeight = 0;
    CHXPreference::getWindowsPreferredSize(nWidth, nHeight, true);
    if (nWidth > 0 && nHeight > 0)
        m_pSequenceWindow->resize(nWidth, nHeight);
    m_pSequenceWindow->show();
    tagSThumbnailImage* pRecord = datasetRecord(nIndex);
    CROIManager* pManager = pRecord ? pRecord->pDataset->roiManager() : nullptr;
    // A left double click belongs to the selected ROI if the thumbnail has one. Without a selected
    // ROI, or with another button, the member's image window is opened.
    if (pEvent->button() == Qt::LeftButton && pManager && pManager->getSelectedROI()) {
        pManager->roiLeftDoubleClick(pEvent->x(), pEvent->y());
        return;
    }
    m_pSequenceWindow->displayChildWindow(nIndex, false);
}

void CHXSSequenceView::mouseMoveEvent(QMouseEvent* pEvent)
{
    makeCurrent();
    const int nIndex = indexAt(pEvent->pos());
    CHXSSequenceDataset* pSequence = m_pSequenceWindow ? m_pSequenceWindow->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    // Over empty space the tooltip and the name are cleared, so those of the last thumbnail do not
    // linger.
    if (nIndex < 0 || nIndex >= pSequence->getDatasetCount()) {
        setToolTip(QString());
        setCurrentName(QString());
        update();
        return;
    }
    CHXSDataset* pDataset = (*pSequence)[unsigned(nIndex)];
    setCurrentName(pDataset ? pDataset->getClickNumber() : QString());
    if (tagSThumbnailImage* pRecord = datasetRecord(nIndex)) {
        useThumbnailSpace(pRecord);
        // 0 means that no ROI cursor is wanted, which is also the case without a ROI manager. The
        // arrow is then restored, except during a drag.
        int nCursor = 0;
        if (CROIManager* pManager = pRecord->pDataset->roiManager()) {
            if (pManager->roiLeftMouseMove(pEvent->x(), m_nWinHeight - pEvent->y(), m_pQuadric, pRecord->roiViewport,
                                           pRecord->roiSpace, this, nCursor))
                update();
        }
        if (nCursor == 0 && !m_bLeftDrag)
            setCursor(Qt::ArrowCursor);
        if (m_bLeftDrag)
            return; // no tooltip while dragging
    }
    if (!pDataset)
        return;
    // For these three types the acquisition values are read from the luminescent image: with an
    // overlay active, both the image and its section are looked up as HXS_IMAGE_LUMINESCENT.
    tag_eimagetype eType = pDataset->getActiveImage();
    if (eType == HXS_IMAGE_OVERLAY || eType == HXS_IMAGE_SATURATION_MAP || eType == HXS_IMAGE_WORKING_LUMINESCENT)
        eType = HXS_IMAGE_LUMINESCENT;
    CHXSImageDetails* pImage = pDataset->getImage(eType);
    if (!pImage)
        return;
    CPLSection* pSection = pImage->getImageInfoForType(eType);
    QMap<QString, QString> values;
    // The keys are used verbatim to query the section and again as map keys. Each of the seven is
    // inserted even when its value is empty, so the tooltip code finds them all.
    for (const char* pszKey : {"EM Gain", "Excitation filter", "Emission filter", "Filter", "Imaging Angle", "FL x-spot",
                               "FL y-spot"})
        values.insert(QLatin1String(pszKey), sectionValue(pSection, pszKey));
    setToolTip(hxsequence::thumbnailToolTip(values, pDataset->isMultiViewDataset()));
    update();
}

// ---- Keys ----------------------------------------------------------------------------------------

void CHXSSequenceView::keyPressEvent(QKeyEvent* pEvent)
{
    CHXSMultiImageView::keyPressEvent(pEvent);
    const int nKey = pEvent->key();
    // The key goes through the window instead of the pressed thumbnail's manager, so it works
    // without a preceding press. removeROIObjects takes the string by pointer, hence the local
    // variable.
    if (nKey == Qt::Key_Delete && m_pSequenceWindow) {
        QString strSelected = QStringLiteral("Selected");
        m_pSequenceWindow->removeROIObjects(&strSelected, true);
    }
    // Remembered for mousePressEvent, which passes the state on to the ROI manager. Key events
    // reach the view only while it has the keyboard focus.
    if (nKey == Qt::Key_Shift)
        m_bShiftHeld = true;
    else if (nKey == Qt::Key_Control)
        m_bControlHeld = true;
    // Stays empty for every key but the four arrows, which skips the loop below.
    QString strDirection;
    switch (nKey) {
    case Qt::Key_Left: strDirection = QStringLiteral("Left"); break;
    case Qt::Key_Up: strDirection = QStringLiteral("Up"); break;
    case Qt::Key_Right: strDirection = QStringLiteral("Right"); break;
    case Qt::Key_Down: strDirection = QStringLiteral("Down"); break;
    default: break;
    }
    CHXSSequenceDataset* pSequence = m_pSequenceWindow ? m_pSequenceWindow->getSequenceDataset() : nullptr;
    if (!strDirection.isEmpty() && pSequence) {
        // An arrow key goes to the ROI manager of each member, not only of the pressed one.
        // Dataset and thumbnail are paired by index, so the shorter list sets the limit: 5
        // datasets with 3 thumbnails give 3 rounds.
        const int n = std::min(pSequence->getDatasetCount(), int(m_lstThumbnails.count()));
        for (int i = 0; i < n; ++i) {
            CHXSDataset* pDataset = (*pSequence)[unsigned(i)];
            tagSThumbnailImage* pRecord = m_lstThumbnails[i];
            if (pDataset && pRecord && pDataset->roiManager())
                pDataset->roiManager()->roiKeyPressOnSeqView(strDirection, pRecord->roiViewport, pRecord->roiSpace);
        }
    }
    update();
}

void CHXSSequenceView::keyReleaseEvent(QKeyEvent* pEvent)
{
    m_bShiftHeld = false;
    CHXSMultiImageView::keyReleaseEvent(pEvent);
}

// ---- Menus ---------------------------------------------------------------------------------------

void CHXSSequenceView::refreshGeneralMenu()
{
    tagSThumbnailImage* pRecord = datasetRecord(m_nPressedIndex);
    CROIManager* pManager = pRecord ? pRecord->pDataset->roiManager() : nullptr;
    bool bPaste = false;
    m_pPasteAction->setText(hxsequence::pasteROIMenuText(CROIManager::getCopiedROIListCount(), &bPaste));
    // Pasting depends on the shared clipboard alone, so it can be enabled on a thumbnail that has
    // no ROIs yet.
    m_pPasteAction->setEnabled(CROIManager::getROIClipboardStatus());
    // A missing manager counts as no ROIs: copy, hide, delete and sort are then disabled, and the
    // tag entry reads "Hide ROI Tags".
    const bool bAny = pManager && pManager->roiCount() > 0;
    m_pHideTagsAction->setText(pManager && !pManager->getROITagsVisible() ? QStringLiteral("Show ROI Tags")
                                                                          : QStringLiteral("Hide ROI Tags"));
    m_pCopyAllAction->setEnabled(bAny);
    m_pHideTagsAction->setEnabled(bAny);
    m_pDeleteAllAction->setEnabled(bAny);
    // Offered only while the manager reports its ROIs as unsorted.
    m_pSortAction->setEnabled(pManager && !pManager->isSortedROIs());
}

void CHXSSequenceView::refreshROIMenu()
{
    tagSThumbnailImage* pRecord = datasetRecord(m_nPressedIndex);
    CROIManager* pManager = pRecord ? pRecord->pDataset->roiManager() : nullptr;
    // Both tag entries take their wording from the selected ROI. onROIPopupMenu toggles from the
    // same state, so the text and the effect agree; change them together.
    const bool bVisible = !pManager || pManager->getSelectedROITagsVisible();
    m_pROIHideTagAction->setText(bVisible ? QStringLiteral("Hide ROI Tag") : QStringLiteral("Show ROI Tag"));
    m_pROIHideRelatedAction->setText(bVisible ? QStringLiteral("Hide Related ROI Tags")
                                              : QStringLiteral("Show Related ROI Tags"));
    bool bPaste = false;
    m_pROIPasteAction->setText(hxsequence::pasteROIMenuText(CROIManager::getCopiedROIListCount(), &bPaste));
    m_pROIPasteAction->setEnabled(CROIManager::getROIClipboardStatus());
}

void CHXSSequenceView::onPopupMenu(QAction* pAction)
{
    // Looked up again from the index instead of kept from the press, so a record that has gone
    // since then gives null and the action is dropped.
    tagSThumbnailImage* pRecord = datasetRecord(m_nPressedIndex);
    CROIManager* pManager = pRecord ? pRecord->pDataset->roiManager() : nullptr;
    if (!pManager || !pAction)
        return;
    if (pAction == m_pCopyAllAction) {
        pManager->copyAllROIObjects();
    } else if (pAction == m_pPasteAction) {
        pManager->pasteROIObject(true);
    } else if (pAction == m_pHideTagsAction) {
        pManager->setROITagsVisible(!pManager->getROITagsVisible());
    } else if (pAction == m_pDeleteAllAction) {
        pManager->removeAllROIObjects();
        afterROIDeletion();
    } else if (pAction == m_pSortAction) {
        pManager->sortROIObjectsFromLeftToRight();
    }
    update();
}

void CHXSSequenceView::onROIPopupMenu(QAction* pAction)
{
    tagSThumbnailImage* pRecord = datasetRecord(m_nPressedIndex);
    CROIManager* pManager = pRecord ? pRecord->pDataset->roiManager() : nullptr;
    if (!pManager || !pAction)
        return;
    if (pAction == m_pROICopyAction) {
        pManager->copyROIObject();
    } else if (pAction == m_pROICopyAllAction) {
        pManager->copyAllROIObjects();
    } else if (pAction == m_pROIPasteAction) {
        pManager->pasteROIObject(true);
    } else if (pAction == m_pROIHideTagAction) {
        pManager->setSelectedROITagsVisible(!pManager->getSelectedROITagsVisible());
    } else if (pAction == m_pROIHideRelatedAction) {
        // The related tags get the opposite of the selected ROI's state, not of their own. If the
        // selected tag is visible, all related ones are hidden, even where they were mixed before.
        pManager->setRelatedROITagsVisible(!pManager->getSelectedROITagsVisible());
    } else if (pAction == m_pROIDeleteAction) {
        pManager->removeROIObject();
        afterROIDeletion();
    } else if (pAction == m_pROIDeleteAllAction) {
        pManager->removeAllROIObjects();
        afterROIDeletion();
    } else if (pAction == m_pROIPropertiesAction) {
        pManager->showROIPropertiesDialog();
    }
    update();
}

// ---- Layout and drawing --------------------------------------------------------------------------

void CHXSSequenceView::showHideSequenceInfo(bool)
{
    m_bShowDetails = false;
    onLayoutChange();
    update();
}

void CHXSSequenceView::onLayoutChange()
{
    // Window height, font metrics and bar width are set before the base class makes the layout,
    // which works from them.
    m_nWinHeight = height();
    // Qt accepts only point sizes above 0: a preference of 9 gives 10, and one of -1 gives 0,
    // which is raised to 1.
    m_oFont.setPointSize(std::max(1, viewPreferences().m_n2DTextSize + 1));
    // QFontMetrics is a snapshot of the font and does not follow later changes, so it is made anew
    // after the size is set.
    m_oFontMetrics = QFontMetrics(m_oFont);
    // The trailing spaces in the measured text add a margin. Small fonts still get a band of 100
    // pixels.
    m_nColorBarWidth = std::max(100, m_oFontMetrics.horizontalAdvance(QStringLiteral("Radiant Efficiency   ")));
    if (m_bShowDetails) {
        m_fDetailsX = 0.0f;
        // The strip takes five text lines at the bottom: with a height of 600 and lines of 16
        // pixels it starts at 520, and the thumbnails keep the 520 pixels above it.
        m_fDetailsY = float(height() - 5 * m_oFontMetrics.height());
        m_fDetailsWidth = float(width());
        m_fDetailsTop = float(height());
        m_nWinHeight = int(m_fDetailsY);
    } else {
        m_fDetailsX = m_fDetailsY = m_fDetailsWidth = m_fDetailsTop = 0.0f;
    }
    CHXSMultiImageView::onLayoutChange();
    // The band of the width above holds the radiant-efficiency unit only while the window's inset
    // of 5 object units is a few pixels; with few thumbnails in a wide window it is many, and the
    // unit or the Color Scale box ran into the view's right edge. The band then gets the width
    // they need, and the layout is made again with it.
    const int nTexts = colourScaleTextsWidth();
    // The texts are measured only after the first pass, because the measurement uses the object
    // extent. The band can only grow here, and the layout is repeated once at most, so this cannot
    // loop.
    if (m_bColorBarShown && nTexts > m_nColorBarWidth) {
        m_nColorBarWidth = nTexts;
        CHXSMultiImageView::onLayoutChange();
    }
    // Comes last so that the window places its tags by the final band width and extent.
    if (m_pSequenceWindow)
        m_pSequenceWindow->setColorBarAndMinMaxTagPositons();
    update();
}

int CHXSSequenceView::colourScaleTextsWidth() const
{
    // Object units are pixels in the film strip; in the grids a window pixel is W / OW of them.
    const double dInset = m_objectExtent.x2 > 0.0f ? 5.0 * m_nWinWidth / m_objectExtent.x2 : 5.0;
    int nWidest = 0;
    // Only the first two tags stand in the band, and hidden ones need no room. An inset of 15 and
    // a widest tag of 120 give 15 + 120 + 4 = 139 pixels.
    for (int i = 0; i < 2 && i < m_lstTextTags.count(); ++i)
        if (m_lstTextTags[i] && m_lstTextTags[i]->m_bVisible)
            nWidest = std::max(nWidest, m_lstTextTags[i]->m_nWidth);
    // A pixel for the rounding to window pixels, one for the box's frame right of its width, and
    // two before the band's edge.
    return int(std::ceil(dInset)) + nWidest + 4;
}

void CHXSSequenceView::updateImageUnits(tag_edisplayunit eUnit)
{
    CHXSSequenceDataset* pSequence = m_pSequenceWindow ? m_pSequenceWindow->getSequenceDataset() : nullptr;
    // The unit can change before the view has a valid GL context; the label below is then still
    // updated, only the GL state is left alone.
    if (context() && isValid()) {
        makeCurrent();
        createGlViewport(0, 0, m_nWinWidth, m_nWinHeight);
        const tag_hxscord& e = m_objectExtent;
        // x2 and y2 are sizes here, so the far bounds are sums. Passing the larger y first puts
        // the origin at the top, with y growing downwards.
        createGlOrtho(e.x1, e.x1 + e.x2, e.y1 + e.y2, e.y1);
    }
    if (m_lstTextTags.count() < 2 || !m_lstTextTags[1])
        return;
    m_lstTextTags[1]->m_lstLines =
        QStringList{hxsequence::unitLabelText(int(eUnit), pSequence && pSequence->isTransFluorescentSequence())};
    // The new text changes the tag's size, which colourScaleTextsWidth and renderImageUnits read,
    // so it must be calculated again after the lines are replaced.
    m_lstTextTags[1]->calculateSize();
}

void CHXSSequenceView::renderImageUnits()
{
    if (m_lstTextTags.count() < 2 || !m_lstTextTags[1] || !m_lstTextTags[1]->m_bVisible)
        return;
    CHXSSequenceDataset* pSequence = m_pSequenceWindow ? m_pSequenceWindow->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    const tag_edisplayunit eUnit = pSequence->getActiveUnit();
    // Only these two units have extra lines under the tag.
    if (eUnit != HXS_UNIT_RADIANCE && eUnit != HXS_UNIT_RADIANT_EFFICIENCY)
        return;
    CHXSTextTag* pTag = m_lstTextTags[1];
    double h = 0.0, dTagHeight = 0.0;
    // renderText takes its position in object units, while the font and the tag are measured in
    // pixels, so both heights are converted first.
    convertWindowToObjectHeight(m_oFontMetrics.height(), h);
    convertWindowToObjectHeight(pTag->m_nHeight, dTagHeight);
    // The text starts half a line below the tag: with m_dY = 10, a tag height of 6 and h = 4 it is
    // 10 + 6 + 2 = 18.
    const double y0 = pTag->m_dY + dTagHeight + 0.5 * h;
    const double x = pTag->m_dX;
    const QColor text = viewPreferences().m_o2DViewTextColor;
    // renderText draws in the current GL colour, so this has to come before the calls below.
    glColor3f(text.redF(), text.greenF(), text.blueF());
    if (eUnit == HXS_UNIT_RADIANCE) {
        renderText(x, y0, 0.0, QStringLiteral(" (p/sec/cm²/sr)"), m_oFont);
        return;
    }
    // The fraction is built from four texts drawn over each other, aligned by their leading
    // spaces: numerator, fraction bar, brackets and denominator. With y0 = 18 and h = 4 they lie
    // at 18, 18.4 (18.6 for trans-illumination), 20 and 22. The denominator is mW for
    // trans-illumination and µW/cm² otherwise.
    const bool bTrans = pSequence->isTransIlluminationSequence();
    renderText(x, y0, 0.0, QStringLiteral("   p/sec/cm²/sr"), m_oFont);
    renderText(x, y0 + (bTrans ? 0.15 : 0.1) * h, 0.0, QStringLiteral("  __________"), m_oFont);
    renderText(x, y0 + 0.5 * h, 0.0, QStringLiteral(" (                   )"), m_oFont);
    renderText(x, y0 + h, 0.0, bTrans ? QStringLiteral("        mW") : QStringLiteral("        µW/cm²"), m_oFont);
}

void CHXSSequenceView::paintSequenceInfoBackground()
{
    // The details strip is not offered (its flag never becomes true), so there is nothing to draw.
}

void CHXSSequenceView::paintGL()
{
    // A window whose sequence is gone leaves nothing to paint; a view without any window is still
    // painted.
    if (m_pSequenceWindow && !m_pSequenceWindow->getSequenceDataset())
        return;
    m_oFont.setPointSize(std::max(1, viewPreferences().m_n2DTextSize + 1));
    // The window's two tags (the colour scale and the units) belong to the colour bar: where the
    // layout shows no bar (a view under 250 pixels either way) they would stand over the
    // thumbnails, placed in a band the layout did not keep, so they are left out as the film
    // strip's drawing leaves them out. The flag itself stays the window's.
    const bool bDrawTextTags = m_bDrawTextTags;
    m_bDrawTextTags = bDrawTextTags && m_bColorBarShown;
    paintThumbnails();
    m_bDrawTextTags = bDrawTextTags;
    // The base names itself while painting; the ROI labels and the managers tell the views apart
    // by that name.
    setObjectName(QStringLiteral("CHXSSequenceView"));
    if (m_bShowDetails)
        paintSequenceInfoBackground();
    // Runs last, when the thumbnails of this frame have been drawn and the flag and name are
    // restored.
    servePendingCapture();
}
