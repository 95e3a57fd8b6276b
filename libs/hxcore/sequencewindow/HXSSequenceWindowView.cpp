// Sequence window: the thumbnail container of the "Sequence View" tab, the colour bar with its
// units and min/max tags, the thumbnails of the members and the display settings applied to one
// thumbnail.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QTextBrowser>

#include <cmath>

namespace {
// A Qt type selector also matches subclasses, so the rule reaches a QTextBrowser. It leaves only a
// thin line at the bottom edge.
const char* const kBoxStyle =
    "QTextEdit{ border-bottom: 1px solid black;border-top: 0px;border-right: 0px;border-left: 0px;}";

// Gives both label widgets the same look and limits. They start hidden, and since Qt layouts
// reserve no room for hidden widgets, the strip stays collapsed until one is shown.
void styleInfoWidget(QWidget* pWidget)
{
    pWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pWidget->setMinimumSize(50, 50);
    // 16777215 is Qt's own maximum widget size, so the width is unlimited while the height stays
    // between 50 and 110.
    pWidget->setMaximumSize(16777215, 110);
    pWidget->setStyleSheet(QLatin1String(kBoxStyle));
    pWidget->hide();
}
} // namespace

// Builds the strip above the thumbnails, with the info box first and the editable label after it.
// Both widgets belong to pParent and are handed back through the pointers, which must not be null.
// The returned layout has no parent yet, so the caller has to add it to one.
QHBoxLayout* CHXSSequenceWindow::createLabelStrip(QWidget* pParent, CHXImageInfoEdit** ppEdit, QTextBrowser** ppBox,
                                                  const QString& strEditName, const QString& strBoxName)
{
    auto* pStrip = new QHBoxLayout;
    pStrip->setSpacing(0);
    auto* pEdit = new CHXImageInfoEdit(pParent);
    pEdit->setObjectName(strEditName);
    pEdit->setFrameShape(QFrame::NoFrame);
    styleInfoWidget(pEdit);
    QPalette palette = pEdit->palette();
    palette.setBrush(QPalette::Base, QBrush(Qt::white));
    palette.setBrush(QPalette::Window, QBrush(Qt::white));
    pEdit->setPalette(palette);
    pEdit->setChildWnd(this);

    auto* pBox = new QTextBrowser(pParent);
    pBox->setObjectName(strBoxName);
    pBox->setFrameShape(QFrame::NoFrame);
    pBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleInfoWidget(pBox);

    pStrip->addWidget(pBox);
    pStrip->addWidget(pEdit);
    *ppEdit = pEdit;
    *ppBox = pBox;
    return pStrip;
}

// Builds the container once. Later calls return the same one and ignore pParent, so the view and
// its tags are not created twice.
QWidget* CHXSSequenceWindow::createSequenceView(QWidget* pParent)
{
    if (m_pSequenceView)
        return m_pViewContainer;
    m_pViewContainer = new QWidget(pParent);
    auto* pGrid = new QGridLayout(m_pViewContainer);
    pGrid->addLayout(createLabelStrip(m_pViewContainer, &m_pSeqLabelEdit, &m_pSeqInfoBox,
                                      QStringLiteral("m_pSeqLabelEdit"), QStringLiteral("m_pSeqInfoBox")),
                     0, 0);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->setVerticalSpacing(0);

    m_pSequenceView = new CHXSSequenceView(m_pViewContainer, "CHXSSequenceView");
    m_pSequenceView->setSequenceWindow(this);
    m_pSequenceView->setFocusPolicy(Qt::ClickFocus);
    // Needs m_pSequenceView to be set, as it returns at once without a view. With no sequence it
    // also does nothing, and the view is still placed in the grid.
    setupSequenceView();
    m_pSequenceView->setObjectName(QStringLiteral("CHXSSequenceView"));
    pGrid->addWidget(m_pSequenceView, 1, 0);
    return m_pViewContainer;
}

// Can be called again for the same view: tags and colour bar are added only if they are not there
// yet. Returns false, with nothing changed, while the sequence or the view is missing.
bool CHXSSequenceWindow::setupSequenceView()
{
    if (!m_pSequence || !m_pSequenceView)
        return false;
    m_pSequenceView->m_bShowLabels = true;
    // Held by reference, so that the appends reach the view's own list and not a copy.
    QList<CHXSTextTag*>& tags = m_pSequenceView->textTags();
    if (!tags.contains(m_pMinMaxTag))
        tags.append(m_pMinMaxTag);
    if (!m_pSequenceView->getColorbars().contains(m_pColorBar))
        m_pSequenceView->addColorbar(m_pColorBar);
    if (!tags.contains(m_pUnitsTag))
        tags.append(m_pUnitsTag);
    setColorBarAndMinMaxTagPositons();
    updateSortedClickNumbersList();
    // Counts are whole numbers; the other units are shown with exponents. showUnitInThumbnails
    // keeps the two flags in step when the unit changes later.
    const bool bCounts = m_pSequence->getActiveUnit() == HXS_UNIT_COUNTS;
    m_pSequenceView->m_bIntegerRange = bCounts;
    m_pSequenceView->m_bExponentRange = !bCounts;
    SLayoutControl* pLayout = m_pSequence->getToolInfo()->getLayout();
    pLayout->bColorBar = true;
    pLayout->bScaleMinMax = true;
    emit updateLayoutTools(pLayout);
    return true;
}

// Places bar, units tag and min/max tag together, because each takes room from the same strip.
// Needed again after anything that changes the strip or the tags, such as adding or removing a
// thumbnail. All four objects must exist, or nothing moves.
void CHXSSequenceWindow::setColorBarAndMinMaxTagPositons()
{
    if (!m_pSequenceView || !m_pColorBar || !m_pUnitsTag || !m_pMinMaxTag)
        return;
    const tag_hxscord strip = m_pSequenceView->getColorBarArea();
    double dUnits = 0.0, dMinMax = 0.0;
    // Tag heights are in window units while the strip is in object coordinates, so they are
    // converted before the two are combined.
    m_pSequenceView->convertWindowToObjectHeight(m_pUnitsTag->m_nHeight, dUnits);
    m_pSequenceView->convertWindowToObjectHeight(m_pMinMaxTag->m_nHeight, dMinMax);
    // The layout rule itself lives in colorBarPlacement. value(0) yields an empty text when the
    // units tag has no lines, where plain indexing would be out of range.
    const hxsequence::SColorBarPlacement p = hxsequence::colorBarPlacement(
        strip.x1, strip.y1, strip.y2, dUnits, dMinMax, m_pUnitsTag->m_bVisible, m_pMinMaxTag->m_bVisible,
        m_pUnitsTag->m_lstLines.value(0));
    m_pColorBar->x = p.fBarX;
    m_pColorBar->y = p.fBarY;
    m_pColorBar->height = p.fBarHeight;
    m_pUnitsTag->m_dX = p.fUnitsX;
    m_pUnitsTag->m_dY = p.fUnitsY;
    m_pMinMaxTag->m_dX = p.fMinMaxX;
    m_pMinMaxTag->m_dY = p.fMinMaxY;
}

void CHXSSequenceWindow::updateSortedClickNumbersList()
{
    if (!m_pSequence || !m_pSequenceView)
        return;
    // Both orders are rebuilt on every call, whichever is in use. Only the matching one is passed
    // on, to sequence and view alike so that they agree; for another sort type, such as "Default",
    // neither gets a list from here.
    m_lstTimeSortedClicks = createTimeSortedClickNumbersList();
    createUserIdSortedClickNumbersList();
    if (m_strThumbnailSortType == QLatin1String("Time Stamp")) {
        m_pSequence->setSortedClickNumbersList(m_lstTimeSortedClicks);
        m_pSequenceView->setSortedDatasetList(m_lstTimeSortedClicks);
    } else if (m_strThumbnailSortType == QLatin1String("User ID")) {
        m_pSequence->setSortedClickNumbersList(m_lstUserIdSortedClicks);
        m_pSequenceView->setSortedDatasetList(m_lstUserIdSortedClicks);
    }
}

// ---- Thumbnails ------------------------------------------------------------------------------------

ESTATUS CHXSSequenceWindow::addThumbnailImage(CHXSDataset* pDataset)
{
    // Missing arguments give the same code as a failed allocation, so a caller cannot tell them
    // apart.
    if (!pDataset || !m_pSequenceView)
        return HXS_OUT_OF_MEMORY;
    tagSThumbnailImage* pRecord = m_pSequenceView->addThumbnailImage(pDataset, HXS_IMAGE_OVERLAY);
    if (!pRecord)
        return HXS_OUT_OF_MEMORY;
    updateSortedClickNumbersList();
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // During loading only the new thumbnail is refreshed. Refreshing all of them each time would
    // take 1+2+...+20 = 210 updates for 20 members instead of 20.
    if (m_pSequence && CHXPreference::isSequenceLoading(m_pSequence)) {
        updateCurrentSettingsTo(pRecord, false);
        // An overlay left without its RGB buffer is reported as out of memory, but the thumbnail
        // stays and the steps below still run.
        if (pRecord->eImageType == HXS_IMAGE_OVERLAY && pRecord->pImage && !pRecord->pImage->isGLRgbBuf())
            eStatus = HXS_OUT_OF_MEMORY;
    } else {
        updateCurrentSettingsToAllImages(false);
    }
    setColorBarAndMinMaxTagPositons();
    // The menu goes back to "Default" after an addition. The entry is found by its visible text,
    // so renaming it would leave no entry ticked.
    if (m_pSortMenu)
        for (QAction* pAction : m_pSortMenu->actions())
            pAction->setChecked(pAction->text() == QLatin1String("Default"));
    onSelChangeSortType(nullptr);
    updateSequenceView();
    return eStatus;
}

ESTATUS CHXSSequenceWindow::removeThumbnailImage(CHXSDataset* pDataset)
{
    if (!pDataset || !m_pSequenceView)
        return HXS_OUT_OF_MEMORY;
    // A dataset without a thumbnail that can be removed has its own code, and the remaining
    // thumbnails are not refreshed.
    if (!m_pSequenceView->removeThumbnailImage(pDataset))
        return HXS_REMOVE_FAILED;
    setColorBarAndMinMaxTagPositons();
    updateSortedClickNumbersList();
    // The display settings are applied again to the thumbnails that remain, after the sort lists
    // have dropped the removed member.
    updateCurrentSettingsToAllImages(false);
    updateSequenceView();
    return HXS_NO_PROBLEM;
}

void CHXSSequenceWindow::swapThumbnails(int nFirst, int nSecond)
{
    if (m_pSequenceView)
        m_pSequenceView->swapThumbnails(nFirst, nSecond);
    // Follows the swap, so that the sort lists are built from the new arrangement before the
    // redraw.
    updateSortedClickNumbersList();
    updateSequenceView();
}

