#include "hxcore/widgets/HXSScrollView.h"

#include "PaletteIcons_p.h"
#include "hxcore/widgets/HXSPalette.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

using hxpalette::EPaletteIcon;

namespace {

constexpr int kPaletteWidth = 305;

// Holds back repaints and signals of the view for one bulk operation and marks updates as not
// allowed meanwhile; everything is restored on every way out.
class BulkGuard {
public:
    BulkGuard(CHXSScrollView* pView, bool& bAllowed)
        : m_pView(pView)
        , m_bAllowed(bAllowed)
    {
        m_bAllowed = false;
        m_pView->setUpdatesEnabled(false);
        m_bWasBlocked = m_pView->blockSignals(true);
    }
    ~BulkGuard()
    {
        m_bAllowed = true;
        m_pView->setUpdatesEnabled(true);
        m_pView->blockSignals(m_bWasBlocked);
    }
    BulkGuard(const BulkGuard&) = delete;
    BulkGuard& operator=(const BulkGuard&) = delete;

private:
    CHXSScrollView* m_pView;
    bool& m_bAllowed;
    bool m_bWasBlocked = false;
};

} // namespace

CHXSScrollView::CHXSScrollView(QWidget* pParent)
    : QScrollArea(pParent)
{
}

CHXSScrollView::~CHXSScrollView() = default;

ESTATUS CHXSScrollView::initInstance()
{
    m_pInnerWidget = new QWidget(parentWidget());
    m_pLayout = new QVBoxLayout(m_pInnerWidget);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    setWidgetResizable(true);
    setWidget(m_pInnerWidget);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedWidth(315);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSScrollView::createToggleButtons()
{
    auto* pHolder = new QWidget(this);
    pHolder->setFixedSize(18, 45);
    auto* pLayout = new QVBoxLayout(pHolder);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pCollapseAllButton = new QToolButton(pHolder);
    m_pCollapseAllButton->setMaximumWidth(15);
    m_pCollapseAllButton->setIcon(QIcon(hxpalette::paletteIcon(EPaletteIcon::CollapseAll)));
    m_pCollapseAllButton->setIconSize(QSize(11, 11));
    m_pCollapseAllButton->setToolTip(tr("Collapse All"));
    m_pExpandAllButton = new QToolButton(pHolder);
    m_pExpandAllButton->setMaximumWidth(15);
    m_pExpandAllButton->setIcon(QIcon(hxpalette::paletteIcon(EPaletteIcon::ExpandAll)));
    m_pExpandAllButton->setIconSize(QSize(11, 11));
    m_pExpandAllButton->setToolTip(tr("Expand All"));
    pLayout->addWidget(m_pCollapseAllButton, 0);
    pLayout->addWidget(m_pExpandAllButton, 0);
    addScrollBarWidget(pHolder, Qt::AlignTop);
    connect(m_pExpandAllButton, &QToolButton::clicked, this, &CHXSScrollView::expandAll);
    connect(m_pCollapseAllButton, &QToolButton::clicked, this, &CHXSScrollView::collapseAll);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSScrollView::addPalette(QWidget* pContent, const QString& strCaption)
{
    return insertPalette(pContent, strCaption, 0);
}

ESTATUS CHXSScrollView::insertPalette(QWidget* pContent, const QString& strCaption, int nPosition)
{
    if (!pContent)
        return HXS_INVALID_POINTER;
    if (!m_pLayout)
        return HXS_OUT_OF_MEMORY;
    auto* pPalette = new CHXSPalette(parentWidget(), pContent, strCaption.toLatin1().constData(), strCaption);
    const int nStatus = pPalette->initPalette();
    connect(pPalette, &CHXSPalette::adjustToolPalette, this, &CHXSScrollView::adjustToolPalette);
    if (nPosition == 0) {
        place(pPalette);
    } else {
        // A palette filed under a position not reached yet waits, out of sight; a later palette
        // filed under the same position replaces it.
        pPalette->hide();
        m_mapPalettes.insert(nPosition, pPalette);
        flushWaiting();
    }
    adjustPaletteSizes();
    return static_cast<ESTATUS>(nStatus);
}

void CHXSScrollView::place(CHXSPalette* pPalette)
{
    if (CHXSPalette* pWaiting = m_mapPalettes.value(m_nNextPosition, nullptr))
        pWaiting->hide();
    m_mapPalettes.insert(m_nNextPosition, pPalette);
    append(pPalette);
}

void CHXSScrollView::append(CHXSPalette* pPalette)
{
    // Before anything the owner appended to the layout (a spacer that keeps the stack on top).
    m_pLayout->insertWidget(m_lstPalettes.size(), pPalette);
    pPalette->setHidden(false);
    m_lstPalettes.append(pPalette);
    ++m_nNextPosition;
}

void CHXSScrollView::flushWaiting()
{
    for (auto it = m_mapPalettes.constBegin(); it != m_mapPalettes.constEnd(); ++it)
        if (it.key() == m_nNextPosition && !m_lstPalettes.contains(it.value()))
            append(it.value());
}

void CHXSScrollView::updatePalettes()
{
    placeWaitingPalettes();
    hideAll(-1);
}

int CHXSScrollView::placeWaitingPalettes()
{
    // A walk covers as many positions from the next one on as the next position plus the palettes
    // filed, never the largest number or beyond: it places, in position order, the waiting
    // palettes it meets there, and leaves the next position after the positions it covered, so that
    // a palette filed far beyond the stack waits for a later walk. The positions between two filed
    // ones hold nothing, so the walk goes from one filed position to the next at once: its cost
    // follows the palettes filed, not the positions covered, which about double at every walk.
    const qint64 nEnd = qMin<qint64>(qint64(m_nNextPosition) * 2 + m_mapPalettes.size(),
                                     std::numeric_limits<int>::max());
    int nLookups = 0;
    qint64 nPosition = m_nNextPosition;
    while (nPosition < nEnd) {
        // Looked up anew at every step: a placement lays the stack out again, and the map is read as
        // it is then.
        ++nLookups;
        const auto it = m_mapPalettes.lowerBound(int(nPosition));
        if (it == m_mapPalettes.end() || it.key() >= nEnd)
            break;
        nPosition = qint64(it.key()) + 1;
        CHXSPalette* pPalette = it.value();
        if (pPalette && !m_lstPalettes.contains(pPalette)) {
            m_nNextPosition = it.key();
            append(pPalette);
            adjustPaletteSizes();
        }
    }
    m_nNextPosition = int(nEnd);
    return nLookups;
}

CHXSPalette* CHXSScrollView::paletteOf(QWidget* pContent) const
{
    if (!pContent)
        return nullptr;
    for (CHXSPalette* pPalette : m_lstPalettes)
        if (pPalette->getContent() == pContent)
            return pPalette;
    return nullptr;
}

ESTATUS CHXSScrollView::removePalette(QWidget* pContent)
{
    CHXSPalette* pPalette = paletteOf(pContent);
    if (!pPalette) {
        // A palette still waiting for its position.
        for (CHXSPalette* pWaiting : qAsConst(m_mapPalettes)) {
            if (pWaiting && pWaiting->getContent() == pContent)
                pPalette = pWaiting;
        }
    }
    if (!pPalette)
        return HXS_MATCH_NOT_FOUND;
    m_pLayout->removeWidget(pPalette);
    m_lstPalettes.removeOne(pPalette);
    // Nor is it placed later: the caller may delete it once it is out.
    for (auto it = m_mapPalettes.begin(); it != m_mapPalettes.end();) {
        if (it.value() == pPalette)
            it = m_mapPalettes.erase(it);
        else
            ++it;
    }
    emit adjustToolPaletteSize();
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSScrollView::removePalette(int nIndex)
{
    if (nIndex == 0)
        return HXS_INVALID_ARGUMENT;
    if (nIndex > m_lstPalettes.size())
        return HXS_WRONG_INFORMATION;
    if (nIndex < 0)
        return HXS_INVALID_ARGUMENT;
    return removePalette(m_lstPalettes.at(nIndex - 1)->getContent());
}

int CHXSScrollView::getIndex(QWidget* pContent) const
{
    CHXSPalette* pPalette = paletteOf(pContent);
    return pPalette ? m_lstPalettes.indexOf(pPalette) : -1;
}

QWidget* CHXSScrollView::getPaletteAtIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_lstPalettes.size())
        return nullptr;
    return m_lstPalettes.at(nIndex)->getContent();
}

void CHXSScrollView::showPalette(QWidget* pContent)
{
    if (CHXSPalette* pPalette = paletteOf(pContent))
        pPalette->show();
}

void CHXSScrollView::hidePalette(QWidget* pContent)
{
    if (CHXSPalette* pPalette = paletteOf(pContent))
        pPalette->hide();
}

void CHXSScrollView::expandPalette(QWidget* pContent)
{
    CHXSPalette* pPalette = paletteOf(pContent);
    if (pPalette && !pPalette->isExpanded())
        pPalette->toggle(true, true);
}

void CHXSScrollView::collapsePalette(QWidget* pContent)
{
    CHXSPalette* pPalette = paletteOf(pContent);
    if (pPalette && pPalette->isExpanded())
        pPalette->toggle(false, true);
}

void CHXSScrollView::showAll(int nFirst)
{
    for (int i = qMax(0, nFirst); i < m_lstPalettes.size(); ++i)
        m_lstPalettes.at(i)->show();
}

void CHXSScrollView::hideAll(int nFirst)
{
    for (int i = qMax(0, nFirst); i < m_lstPalettes.size(); ++i)
        m_lstPalettes.at(i)->hide();
}

bool CHXSScrollView::allCollapsed() const
{
    for (CHXSPalette* pPalette : m_lstPalettes)
        if (!pPalette->isHidden() && pPalette->isExpanded())
            return false;
    return true;
}

void CHXSScrollView::adjustPaletteSizes()
{
    if (!m_bUpdateAllowed)
        return;
    const BulkGuard guard(this, m_bUpdateAllowed);
    for (CHXSPalette* pPalette : qAsConst(m_lstPalettes))
        pPalette->adjustWidth(kPaletteWidth);
}

void CHXSScrollView::toggleAll(bool bExpand)
{
    if (!m_bUpdateAllowed)
        return;
    bool bChanged = false;
    {
        const BulkGuard guard(this, m_bUpdateAllowed);
        for (CHXSPalette* pPalette : qAsConst(m_lstPalettes)) {
            if (!pPalette->isHidden() && pPalette->isExpanded() != bExpand) {
                pPalette->toggle(bExpand, false);
                bChanged = true;
            }
        }
    }
    if (bChanged)
        emit adjustToolPaletteSize();
}

void CHXSScrollView::expandAll()
{
    toggleAll(true);
}

void CHXSScrollView::collapseAll()
{
    toggleAll(false);
}

void CHXSScrollView::adjustToolPalette()
{
    emit adjustToolPaletteSize();
}

void CHXSScrollView::resizeEvent(QResizeEvent* pEvent)
{
    QScrollArea::resizeEvent(pEvent);
    if (pEvent->size() != pEvent->oldSize() && isVisible()) {
        adjustPaletteSizes();
        emit adjustToolPaletteSize();
    }
}
